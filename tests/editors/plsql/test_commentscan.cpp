// The comment check's scanner and rows: quotes, block comments across
// lines, line comments, numbering and the row of a program without comments.
#include <gtest/gtest.h>

#include "common/objtypes.h"
#include "editors/plsql/commentscan.h"

namespace {

using namespace kx;
using namespace kx::plsql;

// The listed lines of one program (1-based numbers as text).
QStringList listed(const QStringList& lines, bool zeroBase = false) {
  // Each line gets a newline and its 1-based number as text, so {"a", "b"} becomes ("1", "a\n")
  // and ("2", "b\n"), the pairs CommentRows reads.
  QList<QPair<QString, QString>> src;
  for (int i = 0; i < lines.size(); ++i) src << qMakePair(QString::number(i + 1), lines[i] + "\n");
  QStringList out;
  for (const CommentRow& r : CommentRows({"P1", "SCOTT", "PROCEDURE", otProcedure}, src, zeroBase))
    out << r.lineCell;
  return out;
}

// Each case gives its lines and the line cells expected, "-" being the single row of a program
// with no comment.
TEST(CommentScan, WhichLinesHoldComments) {
  struct Case {
    const char* what;
    QStringList lines;
    QStringList rows;
  };
  const QList<Case> cases = {
      {"a line comment and a block comment on one line", {"x := 1; -- one", "y := 2; /* two */", "z := 3;"}, {"1", "2"}},
      {"-- and /* inside a literal or a quoted name do not count",
       {"x := '-- no';", "y := '/* no */';", "\"A--B\" := 1;", "\"C/*D\" := 2;"},
       {"-"}},
      {"a literal open at the end of a line runs on", {"x := 'abc", "-- still text'", "y := 1; -- yes"}, {"3"}},
      {"every line of an open block comment, its closing line too",
       {"BEGIN /* start", "  inside", "*/", "NULL;"},
       {"1", "2", "3"}},
      {"*/ alone outside a block comment is code", {"x := 1 */ 2;"}, {"-"}},
      {"a line comment ends with its line", {"-- note", "NULL;"}, {"1"}},
      {"a quote inside a block comment does not open a literal", {"/* it's */", "x := 1; -- yes"}, {"1", "2"}},
      {"a quote inside a line comment does not carry", {"-- it's", "x := 'a'; -- yes", "y := 1;"}, {"1", "2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.lines), c.rows) << c.what;
}

TEST(CommentScan, RowsOfAProgram) {
  const QList<QPair<QString, QString>> src = {
      {"1", "PROCEDURE P1 IS\n"}, {"2", "BEGIN -- start\n"}, {"3", "  /* open\n"}, {"4", "  */ NULL;\n"}, {"5", "END;"}};
  const QList<CommentRow> rows = CommentRows({"P1", "SCOTT", "PROCEDURE", otProcedure}, src, false);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].nameCell, "P1");
  EXPECT_EQ(rows[0].typeCell, "PROCEDURE");
  EXPECT_EQ(rows[0].text, "BEGIN -- start");
  EXPECT_EQ(rows[0].startState, csCode);
  // Only the first row carries the name and type cells, while owner and object type stay on every
  // row.
  EXPECT_EQ(rows[1].nameCell, "");
  EXPECT_EQ(rows[1].typeCell, "");
  EXPECT_EQ(rows[2].lineCell, "4");
  EXPECT_EQ(rows[2].startState, csBlock);
  EXPECT_EQ(rows[2].owner, "SCOTT");
  EXPECT_EQ(rows[2].objType, otProcedure);

  // Numbers as a line-number bar counting from 0 shows them.
  EXPECT_EQ(listed({"x := 1;", "-- a", "-- b"}, true), (QStringList{"1", "2"}));

  // No comment: one row with "-"; a LINE that is not a number shows 0.
  const QList<CommentRow> none = CommentRows({"T1", "SCOTT", "TABLE", otTable}, {}, false);
  // An empty source still gives exactly one row, flagged noComment.
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0].lineCell, "-");
  EXPECT_EQ(none[0].text, "（コメントはありません）");
  EXPECT_TRUE(none[0].noComment);
  EXPECT_EQ(CommentRows({"P", "S", "PROCEDURE", otProcedure}, {{"x", "-- c"}}, false).value(0).lineCell, "0");
}

TEST(CommentScan, ABlockLeftOpenDoesNotCarryIntoTheNextProgram) {
  // Each listed call is its own CommentRows run, so "-" from the second shows the unclosed block
  // of the first left no state behind.
  EXPECT_EQ(listed({"/* never closed", "x"}), (QStringList{"1", "2"}));
  EXPECT_EQ(listed({"x := 1;", "y := 2;"}), QStringList{"-"});
}

TEST(CommentScan, ColouredCharacters) {
  auto marks = [](const QString& line, int start) {
    QString out;
    // Start is the scan state at the line's first character; each flag prints as 'c' for comment
    // or '.' otherwise.
    for (bool b : CommentMask(line, start)) out += b ? 'c' : '.';
    return out;
  };
  EXPECT_EQ(marks("x:=1;--n", csCode), ".....ccc");
  EXPECT_EQ(marks("a/*b*/c", csCode), ".ccccc.");
  EXPECT_EQ(marks("b*/c--d", csBlock), "ccc.ccc");
  EXPECT_EQ(marks("'--'x", csCode), ".....");
  EXPECT_EQ(marks("still", csBlock), "ccccc");
}

}  // namespace
