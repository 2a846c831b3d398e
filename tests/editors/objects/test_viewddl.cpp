// View scripts and the data page's statement without widgets.
#include <gtest/gtest.h>

#include "editors/objects/viewddl.h"

using namespace kx::objeditors;

namespace {

TEST(ViewDdl, TwentyColumnListLines) {
  QStringList names;
  for (int i = 0; i < 20; ++i) names << QStringLiteral("COLUMN%1").arg(char('A' + i)) + "X";
  ASSERT_EQ(names[0].size(), 8);
  const QStringList lines = ViewColumnListLines(names);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].size(), 77);
  EXPECT_EQ(lines[1].size(), 76);
  EXPECT_EQ(lines[2].size(), 40);
  EXPECT_TRUE(lines[0].startsWith("    (COLUMNAX,COLUMNBX,"));
  EXPECT_TRUE(lines[1].startsWith("    COLUMNIX,"));
  EXPECT_TRUE(lines[2].endsWith("COLUMNTX)"));
  // Never cut after the last name.
  EXPECT_EQ(ViewColumnListLines(names.mid(0, 8)).size(), 1);
  EXPECT_EQ(ViewColumnListLines({"A"}), QStringList{"    (A)"});
}

TEST(ViewDdl, CreateScriptWithListAndComments) {
  ViewScriptInput in;
  in.qualifiedName = "SCOTT.V";
  in.columnList = true;
  in.columns = QStringList{"EMPNO", "Ename", "DNAME"};
  in.text = "SELECT E.EMPNO, E.ENAME, D.DNAME\r\nFROM EMP E, DEPT D";
  in.comment = "社員と部門";
  in.columnComments = {{"EMPNO", "番号", false}, {"Ename", "O'Neil", false}, {"DNAME", " ", false}};
  EXPECT_EQ(ViewCreateScript(in),
            (QStringList{"CREATE OR REPLACE VIEW SCOTT.V", "    (EMPNO,\"Ename\",DNAME)", "AS",
                         "SELECT E.EMPNO, E.ENAME, D.DNAME", "FROM EMP E, DEPT D", "/",
                         "COMMENT ON TABLE SCOTT.V IS '社員と部門'", "/", "COMMENT ON COLUMN SCOTT.V.EMPNO IS '番号'",
                         "/", "COMMENT ON COLUMN SCOTT.V.\"Ename\" IS 'O''Neil'", "/"}));
  in.force = true;
  in.columnList = false;
  EXPECT_EQ(ViewCreateScript(in).first(), "CREATE OR REPLACE FORCE VIEW SCOTT.V AS");
}

TEST(ViewDdl, ChangedCommentsOnlyAndTheCompileScript) {
  ViewScriptInput in;
  in.qualifiedName = "SCOTT.V";
  in.columnComments = {{"EMPNO", "", true}, {"ENAME", "x", false}};
  const QStringList comments = ViewCommentScript(in);
  EXPECT_EQ(comments, (QStringList{"COMMENT ON COLUMN SCOTT.V.EMPNO IS ''", "/"}));
  const QStringList triggers{"CREATE OR REPLACE TRIGGER SCOTT.V_IO", "INSTEAD OF INSERT ", "ON SCOTT.V",
                             "BEGIN", "  NULL;", "END;", "/", ""};
  EXPECT_EQ(ViewCompileScript(comments, triggers),
            (QStringList{"COMMENT ON COLUMN SCOTT.V.EMPNO IS ''", "/", "CREATE OR REPLACE TRIGGER SCOTT.V_IO",
                         "INSTEAD OF INSERT ", "ON SCOTT.V", "BEGIN", "  NULL;", "END;", "/"}));
  // A typed script loses its trailing "/" and ";".
  EXPECT_EQ(ViewCompileScript({"REM x", "CREATE VIEW A.B AS", "SELECT\t1 FROM DUAL;", "", "/", ""}, {}),
            (QStringList{"CREATE VIEW A.B AS", "SELECT\t1 FROM DUAL"}));
  EXPECT_EQ(ViewCompileScript({"select\ta", "from\tb;"}, {}), (QStringList{"select a", "from b"}));
  EXPECT_TRUE(ViewCompileScript({" ", "REM"}, triggers).mid(0, 1) == QStringList{"CREATE OR REPLACE TRIGGER SCOTT.V_IO"});
}

TEST(ViewDdl, TemplateAndRenames) {
  QStringList t = ViewTemplate("SCOTT.V1");
  EXPECT_EQ(t, (QStringList{"CREATE VIEW SCOTT.V1 AS", "SELECT"}));
  EXPECT_TRUE(ViewRenameInTemplate(t, "SCOTT.", "HR."));
  EXPECT_TRUE(ViewRenameInTemplate(t, ".V1", ".V2"));
  EXPECT_EQ(t.first(), "CREATE VIEW HR.V2 AS");
  EXPECT_FALSE(ViewRenameInTemplate(t, "NOPE.", "X."));
}

TEST(ViewDdl, QueriesByVersion) {
  EXPECT_EQ(ViewTextQuerySQL(120100, "SCOTT", "O'V"),
            "SELECT TEXT FROM ALL_VIEWS WHERE OWNER = 'SCOTT' AND VIEW_NAME = 'O''V'");
  EXPECT_TRUE(ViewTextQuerySQL(110200, "SCOTT", "V").endsWith("OWNER = :OWNER AND VIEW_NAME = :NAME"));
  EXPECT_TRUE(ViewColumnsQuerySQL(110200).contains("FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B "));
  EXPECT_TRUE(ViewColumnsQuerySQL(110200).contains("AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID"));
  EXPECT_TRUE(ViewColumnsQuerySQL(100200).contains("'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS A, "));
}

std::vector<ViewWhereRow> viewRows() {
  return {{"EMPNO", "NUMBER"}, {"ENAME", "VARCHAR2"}, {"HIREDATE", "DATE"}, {"JOB", "VARCHAR2"}};
}

TEST(ViewDdl, DataStatementAndSortCells) {
  std::vector<ViewWhereRow> rows = viewRows();
  rows[0].sort = "2";
  rows[1].sort = "1 desc";
  rows[2].sort = "x";
  rows[0].lower = "7000";
  rows[0].upper = "7999";
  rows[3].ne = "'CLERK'";
  const QString sql = ViewDataSQL("SCOTT", "EMP_V", {"EMPNO", "ENAME", "HIREDATE", "JOB"}, rows, "");
  EXPECT_EQ(sql, "SELECT \"EMPNO\", \"ENAME\", \"HIREDATE\", \"JOB\" FROM \"SCOTT\".\"EMP_V\" WHERE EMPNO BETWEEN "
                 "7000 AND 7999 AND JOB <> 'CLERK'  ORDER BY ENAME DESC,EMPNO");
  EXPECT_EQ(rows[0].sort, "2");
  EXPECT_EQ(rows[1].sort, "1 DESC");
  EXPECT_EQ(rows[2].sort, "");
}

TEST(ViewDdl, BoundsFreeConditionAndQuoting) {
  std::vector<ViewWhereRow> rows = viewRows();
  rows[0].lower = "1";
  EXPECT_EQ(ViewDataSQL("S", "V", {"EMPNO"}, rows, ""), "SELECT \"EMPNO\" FROM \"S\".\"V\" WHERE EMPNO >= 1 ");
  rows[0].lower.clear();
  rows[0].upper = "9";
  EXPECT_EQ(ViewDataSQL("S", "V", {"EMPNO"}, rows, "DEPTNO = 10"),
            "SELECT \"EMPNO\" FROM \"S\".\"V\" WHERE EMPNO <= 9  AND DEPTNO = 10");
  rows = viewRows();
  EXPECT_EQ(ViewDataSQL("S", "V", {"EMPNO"}, rows, "DEPTNO = 10"), "SELECT \"EMPNO\" FROM \"S\".\"V\" WHERE DEPTNO = 10");
  rows[1].eq = "ABC";
  rows[1].like = "'A%'";
  rows[2].eq = "TO_DATE('2020-01-01','YYYY-MM-DD')";
  rows[2].lower = "2020-01-01";
  rows[0].eq = "5";
  ViewAutoQuote(rows);
  EXPECT_EQ(rows[1].eq, "'ABC'");
  EXPECT_EQ(rows[1].like, "'A%'");
  EXPECT_EQ(rows[2].eq, "TO_DATE('2020-01-01','YYYY-MM-DD')");
  EXPECT_EQ(rows[2].lower, "'2020-01-01'");
  EXPECT_EQ(rows[0].eq, "5");
  EXPECT_TRUE(ViewRowLimitValid(""));
  EXPECT_TRUE(ViewRowLimitValid("100"));
  EXPECT_FALSE(ViewRowLimitValid("0"));
  EXPECT_FALSE(ViewRowLimitValid("abc"));
}

TEST(ViewDdl, ConditionsFollowTheirColumn) {
  std::vector<ViewWhereRow> old = viewRows();
  old[1].eq = "'X'";
  old[3].sort = "1";
  const auto now = ViewCarryConditions(old, {"JOB", "ENAME", "NEWCOL"}, {"VARCHAR2", "VARCHAR2", "NUMBER"});
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].sort, "1");
  EXPECT_EQ(now[1].eq, "'X'");
  EXPECT_EQ(now[2].eq, "");
  EXPECT_EQ(now[2].dataType, "NUMBER");
}

}  // namespace
