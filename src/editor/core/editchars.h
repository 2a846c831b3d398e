#pragma once
// Character tests and small string helpers of the editor: East Asian widths,
// surrogate pairs, combining marks, leading blanks.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace kx {

// East Asian width classes, numbered as stored.
enum TEastAsianWidth { eawN = 0, eawF = 1, eawH = 2, eawW = 3, eawNa = 4, eawA = 5 };

inline bool IsHighSurrogate(QChar c) { return c.unicode() >= 0xD800 && c.unicode() <= 0xDBFF; }
inline bool IsLowSurrogate(QChar c) { return c.unicode() >= 0xDC00 && c.unicode() <= 0xDFFF; }
// 1 high surrogate, 2 low surrogate, 0 otherwise (also outside the text);
// Index is 0-based.
int SurrogateKind(QStringView s, int index);

// The code points of S, each surrogate pair joined; unpaired halves dropped.
// No terminating 0 (the vector's size is the count).
std::vector<char32_t> WideToUCS4(QStringView s);

int EastAsianWidthOf(char32_t cp);
// True when the code point takes two columns.
inline bool IsWideCodePoint(char32_t cp, bool ambiguousAsWide) {
  if (cp < 0x1100) {
    // Fast path: below U+1100 only ambiguous characters can be wide.
    if (cp < 0xA1 || !ambiguousAsWide) return false;
  }
  int w = EastAsianWidthOf(cp);
  return w == eawF || w == eawW || (w == eawA && ambiguousAsWide);
}
// Index is 1-based in code points.
bool IsWideCharAt(QStringView s, int index, bool ambiguousAsWide);
bool IsCombiningChar(char32_t cp);

bool IsMultiByteCharSet(int charSet);
bool IsMultiByteLocale(int lcid);

// 1-based; NUL outside.
QChar CharAt(QStringView s, int index);
int CountChar(QStringView s, QChar c, int count);
// -1 for empty; blanks counted, U+30FB "@" counts 2.
int LeadingBlankWidth(QStringView s);
QString TrimLeadingBlanks(const QString& s);
// Splits at CR LF, LF or a lone CR; a final line break adds no empty line;
// an empty text gives no lines.
QStringList SplitTextLines(QStringView text);

}  // namespace kx
