#pragma once
// The word and token scans of the program's SQL editor and its code-assist
// popup, on plain strings so that tables of cases test them.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kx::memoscan {

// The editor's own twenty word delimiters (blank, brackets, quotes, the
// arithmetic and comparison signs, ".", ",", ";", "%", CR, LF and tab).
// Everything else, double-width characters included, is a word character.
bool IsMemoDelimiter(QChar c);

// The text that code completion completes. `i` is the index of the character
// just left of the caret (-1 at the start of the line). A dotted or quoted
// name (SCOTT.EMP.) stays one token.
QString CodeAssistToken(const QString& line, int i);

// The word that a double click selects: `boundary` is the caret boundary
// nearest to the point. False when the character left of it is a delimiter
// or there is none.
bool WordAtBoundary(const QString& line, int boundary, int& start, int& length);

// The word around the caret that an accepted candidate replaces: `left`
// characters before the caret and `right` after it ("." is a delimiter here,
// the double quote is not). A caret of -1 stands for the end of the line.
void CandidateSpan(const QString& line, int caret, int& left, int& right);

// Candidates whose name begins with `prefix`, letter case ignored; indexes
// into `names`, in order.
std::vector<int> FilterCandidates(const QStringList& names, const QString& prefix);

// Bookmarks 0..9 on rows, one bit each per row. The toggle on `row`: removes
// the lowest bookmark on it, or puts the lowest free number (0 when all ten
// are in use, which moves bookmark 0 there). Returns the number touched.
struct BookmarkToggle {
  int mark = -1;
  bool put = false;
};
BookmarkToggle ToggleBookmark(const std::vector<unsigned short>& rowMarks, int row);
// The nearest row after (before) `row` that carries a bookmark 0..9; -1 none.
int NextBookmarkRow(const std::vector<unsigned short>& rowMarks, int row);
int PrevBookmarkRow(const std::vector<unsigned short>& rowMarks, int row);

}  // namespace kx::memoscan
