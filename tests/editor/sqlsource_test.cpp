// SQL turned into program string statements and back, by the built-in rules.
#include <gtest/gtest.h>

#include "editor/core/sqlsource.h"

namespace kx::sqlsource {
namespace {

const TSourceRule& SourceRuleNamed(const char* name) {
  for (const auto& r : BuiltInRules())
    if (r.Name == QString::fromUtf8(name)) return r;
  ADD_FAILURE() << name;
  return BuiltInRules().front();
}

TEST(SqlSource, BuiltInRulesInListOrder) {
  QStringList names;
  for (const auto& r : BuiltInRules()) names << r.Name;
  EXPECT_EQ(names, (QStringList{"Java、C++", "Java（StringBuilder）", "VB.net", "VB.net（StringBuilder）", "C#",
                                "C#（StringBuilder）", "Delphi、Pascal", "Delphi（TString）", "Ruby", "Perl", "PHP"}));
}

TEST(SqlSource, ToSourceTable) {
  const struct {
    const char* rule;
    const char* sql;
    const char* source;
  } cases[] = {
      {"Delphi、Pascal", "SELECT 'A' FROM T", "sql := sql + ' SELECT ''A'' FROM T';"},
      {"Java、C++", "SELECT \"C\" FROM T", "sql = sql + \" SELECT \\\"C\\\" FROM T\";"},
      {"Java、C++", "WHERE A LIKE 'x\\%'", "sql = sql + \" WHERE A LIKE 'x\\\\%'\";"},
      {"VB.net", "SELECT \"C\"", "sql = sql & \" SELECT \"\"C\"\"\""},  // no line end text
      {"Java（StringBuilder）", "SELECT 1", "sb.Append(\"SELECT 1\");"},  // no head blank
      {"Perl", "SELECT 1", "$sql = $sql . \" SELECT 1\";"},
      // Every line already starts with a blank: none added.
      {"Delphi、Pascal", " SELECT 1\r\n FROM T", "sql := sql + ' SELECT 1';\r\nsql := sql + ' FROM T';"},
      // One line without: all get one.
      {"Delphi、Pascal", "SELECT 1\r\n FROM T", "sql := sql + ' SELECT 1';\r\nsql := sql + '  FROM T';"},
      // A final line break stays a final line break.
      {"C#", "SELECT 1\r\n", "sql = sql + \" SELECT 1\";\r\n"},
      {"Delphi、Pascal", "A\r\n\r\nB", "sql := sql + ' A';\r\nsql := sql + ' ';\r\nsql := sql + ' B';"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SqlToSource(QString::fromUtf8(c.sql), SourceRuleNamed(c.rule)), QString::fromUtf8(c.source))
        << c.rule << ": " << c.sql;
}

TEST(SqlSource, BackToSqlTable) {
  const struct {
    const char* rule;
    const char* source;
    const char* sql;
  } cases[] = {
      // The head blank stays.
      {"Delphi、Pascal", "sql := sql + ' SELECT ''A'' FROM T';", " SELECT 'A' FROM T"},
      {"Java、C++", "sql = sql + \" SELECT \\\"C\\\" FROM T\";", " SELECT \"C\" FROM T"},
      {"Java、C++", "sql = sql + \" x\\\\y\";", " x\\y"},
      {"VB.net", "sql = sql & \" SELECT \"\"C\"\"\"", " SELECT \"C\""},
      // A line without the mark stays whole.
      {"Delphi、Pascal", "// note", "// note"},
      {"Delphi、Pascal", "a := 'x';\r\nb := 'y';\r\n", "x\r\ny\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SourceToSql(QString::fromUtf8(c.source), SourceRuleNamed(c.rule)), QString::fromUtf8(c.sql))
        << c.rule << ": " << c.source;
  TSourceRule noMark = SourceRuleNamed("Delphi、Pascal");
  noMark.StrChar.clear();
  EXPECT_EQ(SourceToSql("a := 'x';", noMark), "a := 'x';");
}

TEST(SqlSource, RoundTripKeepsTheTextBehindTheHeadBlank) {
  for (const auto& rule : BuiltInRules()) {
    const QString sql = QStringLiteral("SELECT 'a\"b\\c', \"Col\" FROM T\r\nWHERE X = 'it''s'");
    const QString back = SourceToSql(SqlToSource(sql, rule), rule);
    QString expected = sql;
    if (rule.HdSpaceOn) expected = QStringLiteral(" SELECT 'a\"b\\c', \"Col\" FROM T\r\n WHERE X = 'it''s'");
    EXPECT_EQ(back, expected) << rule.Name.toStdString();
  }
}

TEST(SqlSource, SelectionWidensToWholeLines) {
  const QString text = QStringLiteral("ab\r\ncdef\r\ngh");
  const struct {
    int start, length, wStart, wLength;
  } cases[] = {
      {5, 2, 4, 4},    // part of one line: that whole line
      {1, 4, 0, 8},    // across a line break
      {0, 4, 0, 4},    // ending with the line break: kept
      {11, 1, 10, 2},  // the last line
  };
  for (const auto& c : cases) {
    int s = c.start, l = c.length;
    WidenToLines(text, s, l);
    EXPECT_EQ(s, c.wStart) << c.start << "+" << c.length;
    EXPECT_EQ(l, c.wLength) << c.start << "+" << c.length;
  }
}

}  // namespace
}  // namespace kx::sqlsource
