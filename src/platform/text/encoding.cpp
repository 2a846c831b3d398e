#include "platform/text/encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace kx::text {
namespace {

// One conversion through iconv. Text goes in and out as UTF-16LE so that
// the caller deals in QString only. `skipIn` tells how many input bytes to
// step over at an invalid sequence; `replacement` is what the output gets.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Returns false when some input had to be replaced.
  template <typename SkipFn>
  bool run(const QByteArray& in, QByteArray& out, const QByteArray& replacement, SkipFn skip) {
    bool clean = true;
    out.clear();
    out.reserve(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buf[4096];
    for (;;) {
      char* outPtr = buf;
      size_t outLeft = sizeof buf;
      const bool flushing = inLeft == 0;
      const size_t rc = flushing ? iconv(cd_, nullptr, nullptr, &outPtr, &outLeft)
                                 : iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buf, static_cast<int>(outPtr - buf));
      if (rc != static_cast<size_t>(-1)) {
        if (flushing) break;
        continue;
      }
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (an incomplete sequence at the end): replace and go on.
      clean = false;
      // Emit what the state holds, then the replacement in the target.
      outPtr = buf;
      outLeft = sizeof buf;
      iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
      out.append(buf, static_cast<int>(outPtr - buf));
      out.append(replacement);
      const size_t step = std::min(inLeft, static_cast<size_t>(skip(inPtr, inLeft)));
      inPtr += step;
      inLeft -= step;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return clean;
  }

 private:
  iconv_t cd_;
};

QByteArray utf16le(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString fromUtf16le(const QByteArray& bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// Steps over one UTF-16LE character (a surrogate pair counts as one).
size_t skipUtf16Char(const char* p, size_t left) {
  if (left >= 4) {
    const ushort hi = static_cast<uchar>(p[0]) | (static_cast<uchar>(p[1]) << 8);
    const ushort lo = static_cast<uchar>(p[2]) | (static_cast<uchar>(p[3]) << 8);
    if (QChar::isHighSurrogate(hi) && QChar::isLowSurrogate(lo)) return 4;
  }
  return 2;
}

const QByteArray kReplacementLE("\xFD\xFF", 2);

}  // namespace

Encoding encodingFromOption(int value) {
  switch (value) {
    case 1: return Encoding::Utf7;
    case 2: return Encoding::Utf8;
    case 3: return Encoding::Utf16LE;
    case 4: return Encoding::Utf16BE;
    default: return Encoding::Ansi;
  }
}

bool isAnsiLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

QByteArray toAnsi(const QString& text, bool* lossless) {
  QByteArray out;
  bool clean = true;
  if (!text.isEmpty()) {
    Iconv cv("CP932", "UTF-16LE");
    if (cv.ok()) {
      clean = cv.run(utf16le(text), out, QByteArray("?"), skipUtf16Char);
    } else {
      // No CP932 converter: keep ASCII, the rest becomes the default character.
      for (QChar c : text) {
        clean = clean && c.unicode() < 0x80;
        out.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
      }
    }
  }
  if (lossless) *lossless = clean;
  return out;
}

QString fromAnsi(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  Iconv cv("UTF-16LE", "CP932");
  if (!cv.ok()) return QString::fromLatin1(bytes);
  QByteArray out;
  cv.run(bytes, out, kReplacementLE, [](const char* p, size_t left) -> size_t {
    // A lead byte with a following byte that makes no character: drop both,
    // as the code page would; a stray single byte: drop it alone.
    if (left >= 2 && isAnsiLeadByte(static_cast<uchar>(p[0]))) return 2;
    return 1;
  });
  return fromUtf16le(out);
}

QByteArray toUtf7(const QString& text) {
  if (text.isEmpty()) return QByteArray();
  Iconv cv("UTF-7", "UTF-16LE");
  QByteArray out;
  if (cv.ok()) cv.run(utf16le(text), out, QByteArray("?"), skipUtf16Char);
  return out;
}

QString fromUtf7(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  Iconv cv("UTF-16LE", "UTF-7");
  QByteArray out;
  if (!cv.ok()) return QString::fromLatin1(bytes);
  cv.run(bytes, out, kReplacementLE, [](const char*, size_t) -> size_t { return 1; });
  return fromUtf16le(out);
}

QByteArray byteOrderMark(Encoding e) {
  switch (e) {
    case Encoding::Utf8: return QByteArray("\xEF\xBB\xBF");
    case Encoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case Encoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case Encoding::Utf7: return QByteArray("+/v8-");
    case Encoding::Ansi: break;
  }
  return QByteArray();
}

QByteArray encode(const QString& text, Encoding e, bool withBom) {
  switch (e) {
    case Encoding::Ansi: return toAnsi(text);
    case Encoding::Utf7:
      // The mark's bits run on into the first character, so it is encoded
      // together with the text.
      return withBom ? toUtf7(QChar(0xFEFF) + text) : toUtf7(text);
    case Encoding::Utf8: {
      QStringEncoder enc(QStringConverter::Utf8, withBom ? QStringConverter::Flag::WriteBom
                                                         : QStringConverter::Flag::Default);
      return enc.encode(text);
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      QStringEncoder enc(e == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         withBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
      return enc.encode(text);
    }
  }
  return QByteArray();
}

bool detectBom(const QByteArray& b, Encoding* e, int* len) {
  auto hit = [&](Encoding enc, int n) {
    if (e) *e = enc;
    if (len) *len = n;
    return true;
  };
  if (b.startsWith("\xEF\xBB\xBF")) return hit(Encoding::Utf8, 3);
  if (b.startsWith(QByteArray("\xFF\xFE", 2))) return hit(Encoding::Utf16LE, 2);
  if (b.startsWith(QByteArray("\xFE\xFF", 2))) return hit(Encoding::Utf16BE, 2);
  if (b.size() >= 4 && b.startsWith("+/v") && QByteArray("89+/").contains(b[3]))
    return hit(Encoding::Utf7, 0);  // the mark shares bits with the text; decoded away
  return false;
}

QString decode(const QByteArray& bytes, Encoding e) {
  int bomLen = 0;
  Encoding found = e;
  QByteArray body = bytes;
  if (detectBom(bytes, &found, &bomLen)) {
    e = found;
    body = bytes.mid(bomLen);
  }
  switch (e) {
    case Encoding::Ansi: return fromAnsi(body);
    case Encoding::Utf7: {
      QString s = fromUtf7(body);
      if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
      return s;
    }
    case Encoding::Utf8: {
      QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
      return dec.decode(body);
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      QStringDecoder dec(e == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
      return dec.decode(body);
    }
  }
  return QString();
}

}  // namespace kx::text
