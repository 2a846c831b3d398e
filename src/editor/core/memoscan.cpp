/*
 * Plain-string scans behind the SQL editor. They cover the delimiter test, the token that code
 * completion completes, the word a double click selects, the span an accepted candidate replaces,
 * prefix filtering of candidate names, and bookmark bookkeeping over per-row bit masks. Each
 * function works on its arguments alone; all of them except FilterCandidates rest on
 * IsMemoDelimiter.
 */
#include "editor/core/memoscan.h"

namespace kx::memoscan {

bool IsMemoDelimiter(QChar c) {
  switch (c.unicode()) {
    case ' ': case '(': case ')': case '%': case ';': case '.': case ',': case '+': case '-': case '<':
    case '>': case '{': case '}': case '[': case ']': case '"': case '\'': case '\r': case '\n': case '\t':
      return true;
    default:
      return false;
  }
}

QString CodeAssistToken(const QString& line, int i) {
  if (line.isEmpty() || i >= line.size()) return QString();
  const QChar b = i >= 0 ? line.at(i) : QChar();
  const QChar a = i >= 1 ? line.at(i - 1) : QChar();
  const QChar dot = QLatin1Char('.');
  // A dot at the start of a line, or right after a blank or a control character, is a token on its
  // own. This lets completion open with no name typed.
  if ((a.isNull() || a.isSpace() || a.category() == QChar::Other_Control) && b == dot) return QStringLiteral(".");
  // On a line that contains 'csv' in any letter case, a dot after a quote or after another dot is
  // also a lone token.
  if (line.toLower().contains(QLatin1String("csv")) &&
      (a == QLatin1Char('"') || a == QLatin1Char('\'') || a == dot) && b == dot)
    return QStringLiteral(".");
  if (b.isNull()) return QString();
  if (b != dot && IsMemoDelimiter(b)) return QString();
  int s = i;
  while (s > 0) {
    const QChar c = line.at(s - 1);
    // The walk leftwards passes over word characters, dots and double quotes. For 'select
    // SCOTT.EM' with i = 14, it stops at the blank and returns 'SCOTT.EM'.
    if (IsMemoDelimiter(c) && c != dot && c != QLatin1Char('"')) break;
    --s;
  }
  return line.mid(s, i - s + 1);
}

bool WordAtBoundary(const QString& line, int boundary, int& start, int& length) {
  start = length = 0;
  // A boundary at 0, or at or past the last character, gives no word.
  if (line.isEmpty() || boundary <= 0 || boundary >= line.size()) return false;
  if (IsMemoDelimiter(line.at(boundary - 1))) return false;
  // The word grows from the character left of the boundary, in both directions, until it meets a
  // delimiter.
  int s = boundary - 1, e = boundary - 1;
  while (s > 0 && !IsMemoDelimiter(line.at(s - 1))) --s;
  while (e + 1 < line.size() && !IsMemoDelimiter(line.at(e + 1))) ++e;
  start = s;
  length = e - s + 1;
  return true;
}

void CandidateSpan(const QString& line, int caret, int& left, int& right) {
  auto stop = [](QChar c) { return c != QLatin1Char('"') && IsMemoDelimiter(c); };
  // An out-of-range caret, -1 included, becomes the end of the line.
  if (caret < 0 || caret > line.size()) caret = line.size();
  right = 0;
  while (caret + right < line.size() && !stop(line.at(caret + right))) ++right;
  left = 0;
  while (caret - left > 0 && !stop(line.at(caret - left - 1))) ++left;
}

std::vector<int> FilterCandidates(const QStringList& names, const QString& prefix) {
  std::vector<int> r;
  // An empty prefix keeps every name.
  const QString p = prefix.toUpper();
  for (int i = 0; i < names.size(); ++i)
    if (p.isEmpty() || names.at(i).toUpper().startsWith(p)) r.push_back(i);
  return r;
}

namespace {
constexpr unsigned short kMemoBookmarkBits = 0x3FF;
}

BookmarkToggle ToggleBookmark(const std::vector<unsigned short>& rowMarks, int row) {
  BookmarkToggle t;
  if (row < 0 || row >= int(rowMarks.size())) return t;
  // Bits 0..9 of a row's mask are its bookmarks. Higher bits are ignored.
  const unsigned short here = rowMarks[size_t(row)] & kMemoBookmarkBits;
  if (here) {
    // The lowest bookmark on the row is the one removed.
    for (int n = 0; n <= 9; ++n)
      if (here & (1u << n)) return {n, false};
  }
  unsigned short used = 0;
  // The union over all rows shows which numbers are already in use.
  for (unsigned short m : rowMarks) used |= m & kMemoBookmarkBits;
  for (int n = 0; n <= 9; ++n)
    if (!(used & (1u << n))) return {n, true};
  return {0, true};
}

int NextBookmarkRow(const std::vector<unsigned short>& rowMarks, int row) {
  for (int r = row + 1; r < int(rowMarks.size()); ++r)
    if (rowMarks[size_t(r)] & kMemoBookmarkBits) return r;
  return -1;
}

int PrevBookmarkRow(const std::vector<unsigned short>& rowMarks, int row) {
  // The start is clamped, so a row past the end searches from the last row.
  for (int r = std::min(row, int(rowMarks.size())) - 1; r >= 0; --r)
    if (rowMarks[size_t(r)] & kMemoBookmarkBits) return r;
  return -1;
}

}  // namespace kx::memoscan
