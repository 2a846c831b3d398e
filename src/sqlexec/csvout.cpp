#include "sqlexec/csvout.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "common/fileutils.h"
#include "platform/db/query.h"

namespace kx {

bool CsvNeedsQuoting(const QString& value) {
  for (QChar c : value) {
    switch (c.unicode()) {
      case u',': case u'"': case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case 0x3000:
        return true;
      default:
        break;
    }
  }
  return false;
}

QString CsvValue(const QString& value, int quotation, bool quoteAsText) {
  const bool quote = quotation == 0 || (quotation == 1 && quoteAsText) || (quotation == 2 && CsvNeedsQuoting(value));
  if (!quote) return value;
  return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

namespace {

// CsvNeedsQuoting over UTF-8 bytes: the ASCII characters, or U+3000
// (E3 80 80). One table look-up a byte.
struct QuoteBytes {
  bool hit[256] = {};
  constexpr QuoteBytes() {
    for (unsigned char c : {',', '"', ' ', '\t', '\n', '\v', '\f', '\r', '\xE3'}) hit[c] = true;
  }
};
constexpr QuoteBytes kQuoteBytes;

bool CsvBytesNeedQuoting(const char* p, size_t n) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (!kQuoteBytes.hit[b[i]]) continue;
    if (b[i] != 0xE3) return true;
    if (i + 2 < n && b[i + 1] == 0x80 && b[i + 2] == 0x80) return true;
  }
  return false;
}

// Encloses out[from..] in double quotes, doubling the quotes inside.
void CsvQuoteTail(std::string& out, size_t from) {
  const size_t n = out.size() - from;
  size_t quotes = 0;
  for (size_t i = from; i < out.size(); ++i) quotes += out[i] == '"';
  out.resize(out.size() + 2 + quotes);
  char* d = out.data();
  // back to front, so the value moves within the buffer
  size_t w = out.size() - 1;
  d[w--] = '"';
  for (size_t i = from + n; i-- > from;) {
    d[w--] = d[i];
    if (d[i] == '"') d[w--] = '"';
  }
  d[w] = '"';
}

}  // namespace

TOutputResult WriteResultCsv(db::Query& q, const QList<TOutputField>& fields, const TCsvSettings& s,
                             const QString& path, const TOutputProgress& progress) {
  auto failed = [](const QString& why) { return EFileError(why); };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  const std::string eol = s.LineBreak == 0 ? "\r\n" : "\n";
  // One buffer of UTF-8 reused for the whole file: cells go into it straight
  // from the fetched rows; other encodings are converted a block at a time.
  constexpr size_t kBlock = 1 << 20;
  std::string pending;
  pending.reserve(kBlock + 4096);
  auto flush = [&] {
    if (pending.empty()) return;
    if (s.Enc == text::Encoding::Utf8) {
      if (file.write(pending.data(), qint64(pending.size())) != qint64(pending.size())) throw failed(file.errorString());
    } else {
      const QByteArray bytes = text::encode(QString::fromUtf8(pending.data(), qsizetype(pending.size())), s.Enc, false);
      if (file.write(bytes) != bytes.size()) throw failed(file.errorString());
    }
    pending.clear();
  };
  if (s.Header) {
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0) pending += ',';
      const QByteArray t = CsvValue(fields[i].Title, 0, true).toUtf8();
      pending.append(t.constData(), size_t(t.size()));
    }
    pending += eol;
  }
  // The columns (references stay valid while the query is open), and the
  // kinds whose text is made apart (binary as hex, large objects empty).
  std::vector<int> at(size_t(fields.size()));
  std::vector<db::Field*> cols(size_t(fields.size()));
  std::vector<char> direct(size_t(fields.size()));
  for (int i = 0; i < fields.size(); ++i) {
    at[size_t(i)] = fields[i].Field;
    cols[size_t(i)] = &q.field(fields[i].Field);
    switch (cols[size_t(i)]->dataType()) {
      case db::FieldType::ftMemo: case db::FieldType::ftWideMemo: case db::FieldType::ftOraBlob:
      case db::FieldType::ftOraClob: case db::FieldType::ftBytes: case db::FieldType::ftVarBytes:
        direct[size_t(i)] = 0;
        break;
      default:
        direct[size_t(i)] = 1;
    }
  }
  TOutputResult r;
  try {
    r = WalkResult(q, progress, 1024, [&](int) {
      // The stored cells straight into the buffer: text that is well-formed
      // UTF-8, decimal digits and integers; anything else through its cell text.
      const db::RowStore::Cell* cells = q.browseCells();
      for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) pending += ',';
        const size_t from = pending.size();
        bool done = false, number = false;
        if (cells && direct[size_t(i)]) {
          const db::RowStore::Cell& c = cells[at[size_t(i)]];
          switch (c.kind) {
            case db::RowStore::kNull:
              done = true;
              break;
            case db::RowStore::kText:
              if (db::WellFormedUtf8(c.data, c.len)) {
                pending.append(c.data, c.len);
                done = true;
              }
              break;
            case db::RowStore::kDecimal:
              done = number = std::all_of(c.data, c.data + c.len, [](char b) { return uchar(b) < 0x80; });
              if (done) pending.append(c.data, c.len);
              break;
            case db::RowStore::kInt: {
              char buf[24];
              const auto e = std::to_chars(buf, buf + sizeof buf, c.toInt());
              pending.append(buf, size_t(e.ptr - buf));
              done = number = true;
              break;
            }
            default:
              break;
          }
        }
        db::Field& f = *cols[size_t(i)];
        if (!done && (!direct[size_t(i)] || !f.appendUtf8(pending))) {
          const QByteArray t = ResultCellText(f).toUtf8();
          pending.append(t.constData(), size_t(t.size()));
        }
        // a number's digits, sign and point never need quotes
        const bool quote = s.Quotation == 0 || (s.Quotation == 1 && fields[i].QuoteAsText) ||
                           (s.Quotation == 2 && !number &&
                            CsvBytesNeedQuoting(pending.data() + from, pending.size() - from));
        if (quote) CsvQuoteTail(pending, from);
      }
      pending += eol;
      if (pending.size() >= kBlock) flush();
    });
    flush();
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) throw failed(file.errorString());
  return r;
}

}  // namespace kx
