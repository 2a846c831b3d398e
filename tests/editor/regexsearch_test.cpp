// Searching with regular expressions and for whole words bounded by the
// editor's delimiters.
#include <gtest/gtest.h>

#include "editor/core/textsearch.h"

namespace kx {
namespace {

TEST(RegexSearch, Table) {
  const struct {
    const char* text;
    const char* pattern;
    TSearchOptions opt;
    int start, length;  // in
    int fStart, fLength;  // out; -1 not found
  } cases[] = {
      {"select empno, ename from emp", "e[a-z]+o", sfrDown, 0, 0, 7, 5},
      {"select empno, ename from emp", "EMP\\b", sfrDown, 0, 0, 25, 3},           // caseless
      {"select empno, ename from emp", "EMP\\b", sfrDown | sfrMatchCase, 0, 0, -1, 0},
      {"select empno, ename from emp", "e\\w+", sfrDown, 7, 5, 14, 5},           // skips the current hit
      {"select empno, ename from emp", "e\\w+", 0, 14, 0, 7, 5},                  // up: last before the start
      {"select empno, ename from emp", "e\\w+", 0, 7, 0, 1, 5},                   // "elect"
      {"select empno, ename from emp", "emp", sfrDown | sfrWholeWord, 0, 0, 25, 3},  // not inside empno
      {"a.emp+emp_x", "emp", sfrDown | sfrWholeWord, 0, 0, 2, 3},                  // "." and "+" delimit
      {"emp_x", "emp", sfrDown | sfrWholeWord, 0, 0, -1, 0},                       // "_" does not
      {"line1\r\nline2", "^line2$", sfrDown, 0, 0, 7, 5},                          // lines are lines
      {"社員 表", "社.", sfrDown, 0, 0, 0, 2},
      {"abc", "x*", sfrDown, 0, 0, -1, 0},                                         // empty matches do not count
      {"abc", "(", sfrDown, 0, 0, -1, 0},                                          // bad pattern
  };
  for (const auto& c : cases) {
    TSearchInfo info{c.start, c.length};
    const bool found = SearchText(QString::fromUtf8(c.text), info, QString::fromUtf8(c.pattern), c.opt | sfrRegExp);
    EXPECT_EQ(found, c.fStart >= 0) << c.text << " / " << c.pattern;
    if (found) {
      EXPECT_EQ(info.Start, c.fStart) << c.text << " / " << c.pattern;
      EXPECT_EQ(info.Length, c.fLength) << c.text << " / " << c.pattern;
    }
  }
}

TEST(RegexSearch, BadPatternSaysWhy) {
  TSearchInfo info;
  QString error;
  EXPECT_FALSE(SearchRegExp(u"abc", info, u"a(b", sfrDown, TColumnRules::DefaultDelimiters(), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(WholeWordSearch, EditorDelimitersBoundWords) {
  const struct {
    const char* text;
    const char* word;
    int fStart;
  } cases[] = {
      {"x = emp_no + emp", "emp", 13},
      {"(emp)", "emp", 1},
      {"empemp emp", "emp", 7},
      {"emp", "emp", 0},
      {"emps", "emp", -1},
  };
  for (const auto& c : cases) {
    TSearchInfo info;
    const bool found = SearchText(QString::fromUtf8(c.text), info, QString::fromUtf8(c.word), sfrDown | sfrWholeWord);
    EXPECT_EQ(found, c.fStart >= 0) << c.text;
    if (found) {
      EXPECT_EQ(info.Start, c.fStart) << c.text;
    }
  }
}

}  // namespace
}  // namespace kx
