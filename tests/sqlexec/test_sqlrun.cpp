// Cutting the SQL window's text into statements, the REM and semicolon
// rules, and the run state.
#include <gtest/gtest.h>

#include "sqlexec/sqlrun.h"

using namespace kx::sqlexec;

namespace {

struct SendCase {
  const char* text;
  const char* sent;
};

class StatementToSendTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(StatementToSendTest, SemicolonRule) {
  const auto& c = GetParam();
  EXPECT_EQ(StatementToSend(QString::fromUtf8(c.text)), QString::fromUtf8(c.sent));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementToSendTest,
    ::testing::Values(
        SendCase{"SELECT * FROM DUAL;", "SELECT * FROM DUAL"},
        SendCase{"DELETE FROM T;", "DELETE FROM T"},
        SendCase{"COMMIT;", "COMMIT"},
        SendCase{"TRUNCATE TABLE T;", "TRUNCATE TABLE T"},
        SendCase{"CREATE TABLE T (X NUMBER);", "CREATE TABLE T (X NUMBER)"},
        // "TYPE" as a column name does not make the table a program unit.
        SendCase{"CREATE TABLE T (ID NUMBER, TYPE CHAR(1));", "CREATE TABLE T (ID NUMBER, TYPE CHAR(1))"},
        SendCase{"CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;",
                 "CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;"},
        SendCase{"CREATE OR REPLACE\r\nPROCEDURE P IS\r\nBEGIN\r\n  NULL;\r\nEND;",
                 "CREATE OR REPLACE\r\nPROCEDURE P IS\r\nBEGIN\r\n  NULL;\r\nEND;"},
        SendCase{"create or replace editionable package body K is end;", "create or replace editionable package body K is end;"},
        SendCase{"CREATE TRIGGER TR BEFORE INSERT ON T FOR EACH ROW BEGIN :NEW.X := 1; END;",
                 "CREATE TRIGGER TR BEFORE INSERT ON T FOR EACH ROW BEGIN :NEW.X := 1; END;"},
        SendCase{"CREATE OR REPLACE VIEW V AS SELECT 1 X FROM DUAL;", "CREATE OR REPLACE VIEW V AS SELECT 1 X FROM DUAL"},
        SendCase{"BEGIN :X := 1; END;", "BEGIN :X := 1; END;"},
        SendCase{"DECLARE N NUMBER; BEGIN NULL; END;", "DECLARE N NUMBER; BEGIN NULL; END;"},
        SendCase{"-- note\nUPDATE T SET X = 1;", "-- note\nUPDATE T SET X = 1"},
        SendCase{"EXPLAIN PLAN FOR SELECT 1 FROM DUAL;", "EXPLAIN PLAN FOR SELECT 1 FROM DUAL"},
        SendCase{"  SELECT 1 FROM DUAL;;  ", "SELECT 1 FROM DUAL;"},
        SendCase{"WITH A AS (SELECT 1 X FROM DUAL) SELECT * FROM A;", "WITH A AS (SELECT 1 X FROM DUAL) SELECT * FROM A"}));

TEST(BindCreation, NotForCreateStatements) {
  EXPECT_FALSE(CreatesBindParams(QStringLiteral("CREATE TRIGGER TR BEFORE UPDATE ON T FOR EACH ROW BEGIN :NEW.A := :OLD.A; END;")));
  EXPECT_FALSE(CreatesBindParams(QStringLiteral("  -- x\n create or replace trigger tr ...")));
  EXPECT_TRUE(CreatesBindParams(QStringLiteral("SELECT * FROM DUAL WHERE DUMMY = :X")));
  EXPECT_TRUE(CreatesBindParams(QStringLiteral("BEGIN :X := 1; END;")));
}

TEST(SplitStatements, SlashLinesAndLineNumbers) {
  const QStringList lines = {"SELECT 1 FROM DUAL", " / ", "SELECT 2 FROM DUAL", "/", "", "SELECT 3 FROM DUAL"};
  const auto chunks = SplitStatements(lines);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].lines, QStringList{"SELECT 1 FROM DUAL"});
  EXPECT_EQ(chunks[0].startLine, 0);
  EXPECT_EQ(chunks[0].endLine, 1);
  EXPECT_EQ(chunks[1].startLine, 2);
  EXPECT_EQ(chunks[1].endLine, 3);
  EXPECT_EQ(chunks[2].lines, (QStringList{"", "SELECT 3 FROM DUAL"}));
  EXPECT_EQ(chunks[2].startLine, 4);
  EXPECT_EQ(chunks[2].endLine, 5);
}

TEST(SplitStatements, OnlySlashesGiveEmptyChunks) {
  const auto chunks = SplitStatements({"/", "", "/"});
  for (const auto& p : chunks) {
    QStringList l = p.lines;
    TrimStatementLines(l);
    EXPECT_TRUE(l.isEmpty());
  }
}

TEST(SplitStatements, SlashInsideLineIsNotASeparator) {
  const auto chunks = SplitStatements({"SELECT 4 / 2 FROM DUAL", "/x"});
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].lines.size(), 2);
}

TEST(SplitSelection, ChunksBetweenLineBreaks) {
  EXPECT_EQ(SplitSelectionLines("A\r\nB\r\n"), (QStringList{"A", "B", ""}));
  EXPECT_EQ(SplitSelectionLines("A"), QStringList{"A"});
}

struct TrimCase {
  QStringList in;
  QStringList out;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, DropsBlankAndRemLines) {
  QStringList l = GetParam().in;
  TrimStatementLines(l);
  EXPECT_EQ(l, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(
        TrimCase{{"REM a comment", "rem", "", "UPDATE T SET A = 1", "REMARK", ""}, {"UPDATE T SET A = 1"}},
        TrimCase{{"REMOVE", "SELECT 1 FROM DUAL"}, {"REMOVE", "SELECT 1 FROM DUAL"}},
        TrimCase{{"REMARKS x", "COMMIT"}, {"REMARKS x", "COMMIT"}},
        TrimCase{{"SELECT\t1", "FROM\tDUAL"}, {"SELECT 1", "FROM DUAL"}},
        TrimCase{{"UPDATE T", "SET A =\t1"}, {"UPDATE T", "SET A =\t1"}},
        TrimCase{{"UPDATE T SET A = 1", "REM x", "WHERE B = 2"}, {"UPDATE T SET A = 1", "REM x", "WHERE B = 2"}},
        TrimCase{{"", "  ", "\t"}, {}}));

TEST(RunState, ResultPagesAndFrames) {
  RunState s;
  EXPECT_TRUE(s.UsesBuiltinFrame());
  EXPECT_EQ(s.NextQueryPage(), -1);   // the built-in page "結果"
  s.isSelect = true;
  EXPECT_FALSE(s.UsesBuiltinFrame());
  EXPECT_EQ(s.NextQueryPage(), 1);
  EXPECT_EQ(s.NextQueryPage(), 2);
  EXPECT_EQ(ResultPageCaption(0), QStringLiteral("結果"));
  EXPECT_EQ(ResultPageCaption(1), QStringLiteral("結果2"));
  EXPECT_EQ(ResultPageCaption(2), QStringLiteral("結果3"));
}

TEST(RunState, CheckBoxOnlyWhileLinesFollow) {
  EXPECT_TRUE(RunState::OffersCheck(1, 5));
  EXPECT_FALSE(RunState::OffersCheck(4, 5));
}

TEST(RunState, Messages) {
  EXPECT_EQ(FormatElapsed(3723004), QStringLiteral("01:02:03.004"));
  EXPECT_EQ(ElapsedMessage(5), QStringLiteral("処理時間(HH:MM:SS.Ms)：00:00:00.005"));
  EXPECT_EQ(ExecutedMessage(3), QStringLiteral(" SQLを実行しました。\r\n(対象：3 レコード )"));
}

TEST(Classify, Kinds) {
  EXPECT_EQ(ClassifyStatement(" \n-- only a comment\n"), SqlClass::Empty);
  EXPECT_EQ(ClassifyStatement("(SELECT 1 FROM DUAL)"), SqlClass::Query);
  EXPECT_EQ(ClassifyStatement("create type t as object (a number);"), SqlClass::PlsqlUnit);
  EXPECT_EQ(ClassifyStatement("CREATE INDEX I ON T(TYPE);"), SqlClass::Plain);
}

}  // namespace
