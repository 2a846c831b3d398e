#include "common/scramble.h"

#include <QRandomGenerator>

#include "platform/text/encoding.h"

namespace kx {
namespace {
// 16 printable characters, no letters, digits, blanks or quotes.
const char kTable[] = "!#$%&()*+-./:<>?";
constexpr int kPadTo = 64;

QChar tableChar(int pos) { return QLatin1Char(kTable[pos & 15]); }

// Table position plus 1; 0 for a character not in the table.
int tablePos1(QChar c) {
  for (int i = 0; i < 16; ++i)
    if (c == QLatin1Char(kTable[i])) return i + 1;
  return 0;
}

QChar randomChar() { return tableChar(static_cast<int>(QRandomGenerator::global()->bounded(16))); }

bool isBlankByte(char b) { return static_cast<uchar>(b) <= 0x20; }
}  // namespace

QString ScramblePassword(const QByteArray& password) {
  if (password.isEmpty()) return QString();
  // Padding is NUL rather than blank, so the end of the password is known and
  // blanks at either end survive; older readers strip NULs like blanks. A
  // long password that begins or ends with a blank gets one NUL to say so.
  QByteArray p = password;
  if (p.size() < kPadTo) p.append(QByteArray(kPadTo - p.size(), '\0'));
  else if (isBlankByte(p.front()) || isBlankByte(p.back())) p.append('\0');
  const int n = static_cast<int>(p.size());
  const int k = static_cast<int>(QRandomGenerator::global()->bounded(16)) + 1;
  QString front;
  QString back;
  front.reserve(n);
  back.reserve(n);
  for (int i = 1; i <= n; ++i) {
    const int c = static_cast<uchar>(p[i - 1]);
    front.prepend(tableChar((c / 16) + k + i));
    back.append(tableChar((c % 16) + k + i));
  }
  return randomChar() + front + tableChar(k - 1) + randomChar() + back + randomChar();
}

QByteArray UnscramblePassword(const QString& s) {
  const int len = static_cast<int>(s.size());
  if (len < 6) return QByteArray();
  const int m = len / 2;
  const int k = tablePos1(s[m - 1]);
  QByteArray out;
  out.reserve(m);
  for (int i = 1; i <= m - 2; ++i) {
    const int h = tablePos1(s[m - i - 1]);
    const int l = (m + i + 1 <= len) ? tablePos1(s[m + i]) : 0;
    out.append(static_cast<char>(((h - k - i + 4095) % 16) * 16 + ((l - k - i + 4095) % 16)));
  }
  if (!out.isEmpty() && out.back() == '\0') {
    // Written with NUL padding: the password is everything before it.
    int e = static_cast<int>(out.size());
    while (e > 0 && out[e - 1] == '\0') --e;
    out.truncate(e);
    return out;
  }
  int b = 0, e = static_cast<int>(out.size());
  while (b < e && isBlankByte(out[b])) ++b;
  while (e > b && isBlankByte(out[e - 1])) --e;
  return out.mid(b, e - b);
}

namespace {
// Marks a password kept as UTF-8 because the ANSI code page cannot hold it.
const QByteArray kUtf8Mark("\0\x01", 2);
}  // namespace

QString ScramblePasswordText(const QString& password) {
  bool lossless = true;
  const QByteArray ansi = text::toAnsi(password, &lossless);
  if (lossless) return ScramblePassword(ansi);
  return ScramblePassword(password.toUtf8() + kUtf8Mark);
}

QString UnscramblePasswordText(const QString& scrambled) {
  const QByteArray bytes = UnscramblePassword(scrambled);
  if (bytes.endsWith(kUtf8Mark)) return QString::fromUtf8(bytes.left(bytes.size() - kUtf8Mark.size()));
  return text::fromAnsi(bytes);
}

}  // namespace kx
