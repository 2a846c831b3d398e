#pragma once
// SQL text turned into program statements that build the same text as a
// string (one statement per line), and such statements turned back into SQL.
// A rule says how a line starts and ends, which character marks a string
// and which texts are escaped.
#include <QString>
#include <array>
#include <vector>

namespace kx::sqlsource {

struct TSourceRule {
  QString Name;
  QString RowSt, RowEd, StrChar;
  bool HdSpaceOn = false;
  std::array<QString, 3> Before, After;
};

// The eleven built-in rules in list order (Java/C++ first, PHP last).
const std::vector<TSourceRule>& BuiltInRules();

// Text with CR LF line breaks; a text ending with a line break gives a
// result ending with one.
QString SqlToSource(const QString& text, const TSourceRule& rule);
QString SourceToSql(const QString& text, const TSourceRule& rule);

// Widens a selection (offsets count CR LF as two characters) to whole lines:
// the start back to its line's start, the end on to the end of the line that
// holds the last selected character (a selection ending with a line break
// keeps its end).
void WidenToLines(const QString& text, int& start, int& length);

}  // namespace kx::sqlsource
