// The tables-and-columns window's skeletons and the query designer's model:
// design to SQL, SQL to design, and round trips between them.
#include <gtest/gtest.h>

#include <QMap>

#include "sqlexec/fieldskeleton.h"
#include "sqlexec/querydesign.h"

using namespace kx;
using namespace kx::sqlexec;

namespace {

// --- skeletons ----------------------------------------------------------------

TEST(FieldSkeleton, StatementsBeforeFormatting) {
  EXPECT_EQ(FieldInsertSkeleton("", "EMP", {"EMPNO", "ENAME"}),
            "INSERT INTO EMP (EMPNO,ENAME) VALUES()");
  EXPECT_EQ(FieldInsertSkeleton("", "EMP", {}), "INSERT INTO EMP VALUES()");
  EXPECT_EQ(FieldUpdateSkeleton("", "EMP", {"EMPNO", "ENAME"}),
            "UPDATE EMP SET\r\nEMPNO= ,\r\nENAME= ");
  EXPECT_EQ(FieldSelectSkeleton("", {{"DEPT", "D"}, {"EMP", "E"}}, {"DEPT.DNAME", "EMP.ENAME"}),
            "SELECT D.DNAME,E.ENAME FROM DEPT D,EMP E");
  EXPECT_EQ(FieldSelectSkeleton("", {{"EMP", ""}}, {}), "SELECT * FROM EMP");
  EXPECT_EQ(FieldSelectSkeleton("", {{"EMP", ""}}, {"ENAME", "SAL"}), "SELECT ENAME,SAL FROM EMP");
  EXPECT_EQ(FieldSelectSkeleton("SCOTT.", {{"EMP", ""}}, {}), "SELECT * FROM SCOTT.EMP");
}

TEST(FieldSkeleton, NamesAreQuotedWhereTheyMustBe) {
  EXPECT_EQ(FieldInsertSkeleton("", "My Tab", {"a b"}), "INSERT INTO \"My Tab\" (\"a b\") VALUES()");
  EXPECT_EQ(FieldUpdateSkeleton("", "EMP", {"x\"y"}), "UPDATE EMP SET\r\n\"x\"\"y\"= ");
  EXPECT_EQ(FieldTableNames({"EMP", "Dept"}), "EMP,\"Dept\"");
  // An alias cleared by the user: the column alone.
  EXPECT_EQ(FieldColumnList({"EMP.ENAME", "DEPT.DNAME"}, {{"EMP", ""}, {"DEPT", "d"}}),
            "ENAME,d.DNAME");
  // A caption whose head is no chosen table goes through quoting whole.
  EXPECT_EQ(FieldColumnList({"DEPT.DNAME"}, {{"EMP", "e"}}), "DEPT.DNAME");
  EXPECT_EQ(FieldColumnList({"a b"}, {{"EMP", "e"}}), "\"a b\"");
}

TEST(FieldSkeleton, OwnerPrefixOnlyForAnotherSchema) {
  EXPECT_EQ(FieldOwnerPrefix("SCOTT", "SCOTT"), "");
  EXPECT_EQ(FieldOwnerPrefix("SCOTT", "scott"), "SCOTT.");
  EXPECT_EQ(FieldOwnerPrefix("HR", "SCOTT"), "HR.");
  EXPECT_EQ(FieldOwnerPrefix("Mixed", "SCOTT"), "\"Mixed\".");
  EXPECT_EQ(FieldColumnCaption("EMP", "ENAME", true), "EMP.ENAME");
  EXPECT_EQ(FieldColumnCaption("EMP", "ENAME", false), "ENAME");
}

// --- designer model -------------------------------------------------------------

DesignColumns SampleColumns(const QString& owner, const QString& name) {
  static const QMap<QString, QStringList> cols = {
      {"EMP", {"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}},
      {"DEPT", {"DEPTNO", "DNAME", "LOC"}},
      {"BONUS", {"ENAME", "JOB", "SAL", "COMM"}},
  };
  DesignColumns out;
  if (owner.isEmpty()) return out;  // inline views: nothing known here
  out.Columns = cols.value(name);
  for (const QString& c : out.Columns) out.Keys.push_back(c == "EMPNO" || (name == "DEPT" && c == "DEPTNO"));
  return out;
}

struct DesignFixture : ::testing::Test {
  QueryDesign d;
  void SetUp() override {
    d.SetUserName("SCOTT");
    d.SetColumnLoader(SampleColumns);
  }
  int Row(const QString& item) {
    for (int i = 0; i < int(d.Rows.size()); ++i)
      if (d.Rows[i][dcItem] == item) return i;
    return -1;
  }
  DesignRow& Add(const QString& item) {
    d.Rows.back()[dcItem] = item;
    d.Rows.emplace_back();
    return d.Rows[d.Rows.size() - 2];
  }
};

TEST_F(DesignFixture, WorkedExampleGivesTheRawLines) {
  ASSERT_EQ(d.AddTable("EMP"), 0);
  ASSERT_EQ(d.AddTable("DEPT"), 1);
  const int j = d.AddJoin(0, "DEPTNO", 1, "DEPTNO");
  ASSERT_EQ(j, 0);
  d.Joins[j].JoinType = jtLeftOuter;
  DesignRow& r1 = Add("a.ENAME");
  r1[dcDisplay] = "1";
  r1[dcDirection] = "昇順";
  r1[dcPosition] = "1";
  DesignRow& r2 = Add("b.DNAME");
  r2[dcDisplay] = "1";
  r2[dcAlias] = "DNAME_J";
  DesignRow& r3 = Add("a.SAL");
  r3[dcCondition] = "> 1000";
  const QStringList expected = {"SELECT",    "  a.ENAME,", "  b.DNAME DNAME_J",
                                "FROM",      "  EMP a,",   "  DEPT b",
                                "WHERE",     "  a.DEPTNO = b.DEPTNO(+) AND ", "  a.SAL > 1000",
                                "ORDER BY a.ENAME"};
  EXPECT_EQ(d.DesignToSQLLines(), expected);
}

TEST_F(DesignFixture, BoxesGetLetterAliasesAndKeyMarks) {
  for (int i = 0; i < 26; ++i) d.AddTable("EMP");
  EXPECT_EQ(d.Tables[0].Alias(), "a");
  EXPECT_EQ(d.Tables[25].Alias(), "z");
  EXPECT_EQ(d.NewAlias(), "aa");
  EXPECT_EQ(d.Tables[0].Items.first(), "*");
  EXPECT_TRUE(d.Tables[0].IsKey(d.Tables[0].Items.indexOf("EMPNO")));
  EXPECT_FALSE(d.Tables[0].IsKey(d.Tables[0].Items.indexOf("ENAME")));
  // Other kinds: no alias, no star item.
  QueryDesign u;
  u.SetUserName("SCOTT");
  u.SetColumnLoader(SampleColumns);
  u.SetSQLType(sqltUpdate);
  u.AddTable("EMP");
  EXPECT_EQ(u.Tables[0].AliasText, "");
  EXPECT_EQ(u.Tables[0].Items.first(), "EMPNO");
  EXPECT_EQ(u.GetRefName(0), "");
}

TEST_F(DesignFixture, AliasAfterAzWrapsToThreeLetters) {
  QueryDesign x;  // without a loader boxes stay empty and nameless
  for (int i = 0; i < 26 + 26; ++i) x.AddTable("T");
  EXPECT_EQ(x.Tables[26].Alias(), "aa");
  EXPECT_EQ(x.Tables[27].Alias(), "ab");
  EXPECT_EQ(x.Tables.back().Alias(), "az");
  EXPECT_EQ(x.NewAlias(), "aaa");
}

TEST_F(DesignFixture, SchemaPrefixAndTableReference) {
  d.AddTable("EMP");
  d.AddTable("HR.EMP");
  d.AddTable("scott.EMP");
  d.AddTable("DEPT", "DEPT");
  EXPECT_EQ(d.TableReference(0), "EMP a");
  EXPECT_EQ(d.TableReference(1), "HR.EMP b");
  EXPECT_EQ(d.TableReference(2), "\"scott\".EMP c");  // differs in case from the user
  EXPECT_EQ(d.TableReference(3), "DEPT");              // alias equal to the name
}

TEST_F(DesignFixture, RemovingABoxTakesItsJoinsAndRows) {
  d.AddTable("EMP");
  d.AddTable("DEPT");
  d.AddJoin(0, "DEPTNO", 1, "DEPTNO");
  d.AddColumnsToGrid(0, {1, 2});
  d.AddColumnsToGrid(1, {2});
  ASSERT_EQ(d.Rows.size(), 4u);
  d.RemoveTable(0);
  EXPECT_TRUE(d.Joins.empty());
  ASSERT_EQ(d.Rows.size(), 2u);
  EXPECT_EQ(d.Rows[0][dcItem], "b.DNAME");
  EXPECT_FALSE(d.Rows.back().InUse());
}

TEST_F(DesignFixture, RenamingAnAliasRewritesItemsAndConditions) {
  d.AddTable("EMP");
  d.AddColumnsToGrid(0, {0, 2});
  d.Rows[1][dcCondition] = "= A.SAL";
  d.RenameAlias(0, "");
  EXPECT_EQ(d.Rows[0][dcItem], "EMP.*");
  EXPECT_EQ(d.Rows[1][dcItem], "EMP.ENAME");
  EXPECT_EQ(d.Rows[1][dcCondition], "= EMP.SAL");
}

TEST_F(DesignFixture, JoinsNeedTwoBoxesAndRealColumns) {
  d.AddTable("EMP");
  d.AddTable("DEPT");
  EXPECT_EQ(d.AddJoin(0, "*", 1, "DEPTNO"), -1);
  EXPECT_EQ(d.AddJoin(0, "DEPTNO", 1, "*"), -1);
  EXPECT_EQ(d.AddJoin(0, "DEPTNO", 0, "DEPTNO"), -1);
  EXPECT_TRUE(d.Joins.empty());
  EXPECT_EQ(ConnectLabel(ctGT, jtInner, true), " < ");
  EXPECT_EQ(ConnectLabel(ctEQ, jtLeftOuter, false), " =(+)");
  EXPECT_EQ(ConnectLabel(ctEQ, jtLeftOuter, true), "(+)= ");
  EXPECT_EQ(ConnectLabel(ctLE, jtRightOuter, false), "(+)<= ");
}

TEST_F(DesignFixture, JoinsWithoutConditionsLeaveNoDanglingAnd) {
  d.AddTable("EMP");
  d.AddTable("DEPT");
  d.AddJoin(0, "DEPTNO", 1, "DEPTNO");
  const QStringList lines = d.DesignToSQLLines();
  EXPECT_EQ(lines.last(), "  a.DEPTNO = b.DEPTNO");
}

TEST_F(DesignFixture, OrConditionsAreEnclosedWhenCombined) {
  d.AddTable("EMP");
  Add("a.JOB")[dcCondition] = "= 'CLERK' OR a.JOB = 'MANAGER'";
  EXPECT_EQ(d.DesignToSQLLines().last(), "  a.JOB = 'CLERK' OR a.JOB = 'MANAGER'");
  Add("a.SAL")[dcCondition] = "> 1000";
  const QStringList lines = d.DesignToSQLLines();
  EXPECT_EQ(lines.mid(lines.size() - 2),
            QStringList({"  (a.JOB = 'CLERK' OR a.JOB = 'MANAGER') AND ", "  a.SAL > 1000"}));
  // An OR inside parentheses or a literal is not top level.
  d.Rows[0][dcCondition] = "IN (SELECT 1 FROM DUAL WHERE 1 = 1 OR 2 = 2)";
  d.Rows[1][dcCondition] = "= 'A OR B'";
  const QStringList l2 = d.DesignToSQLLines();
  EXPECT_EQ(l2.mid(l2.size() - 2),
            QStringList({"  a.JOB IN (SELECT 1 FROM DUAL WHERE 1 = 1 OR 2 = 2) AND ",
                         "  a.SAL = 'A OR B'"}));
}

TEST_F(DesignFixture, OrderByKeysAndRenumbering) {
  d.AddTable("EMP");
  Add("a.ENAME")[dcPosition] = "2";
  Add("a.SAL")[dcDirection] = "降順";
  Add("a.JOB")[dcPosition] = "1";
  EXPECT_EQ(d.DesignToSQLLines().last(), "ORDER BY a.JOB,a.ENAME,a.SAL DESC");
  EXPECT_EQ(d.Rows[0][dcPosition], "2");
  EXPECT_EQ(d.Rows[1][dcPosition], "3");
  EXPECT_EQ(d.Rows[2][dcPosition], "1");
  EXPECT_EQ(d.Rows[0][dcDirection], "昇順");
  EXPECT_EQ(d.Rows[2][dcDirection], "昇順");
  EXPECT_EQ(d.Rows[1][dcDirection], "降順");
  // "1a" counts as 1; 100000 compares as text and comes before 20000.
  d.Rows[0][dcPosition] = "20000";
  d.Rows[1][dcPosition] = "100000";
  d.Rows[2][dcPosition] = "1a";
  EXPECT_EQ(d.DesignToSQLLines().last(), "ORDER BY a.JOB,a.SAL DESC,a.ENAME");
}

TEST_F(DesignFixture, AggregatesGroupByAndHaving) {
  d.AddTable("EMP");
  DesignRow& g = Add("a.DEPTNO");
  g[dcDisplay] = "1";
  g[dcGrouping] = "GROUP BY";
  DesignRow& c = Add("a.EMPNO");
  c[dcDisplay] = "1";
  c[dcGrouping] = "COUNT";
  c[dcCondition] = "> 2";
  DesignRow& w = Add("a.SAL");
  w[dcCondition] = "> 10";
  DesignRow& h = Add("SUM(a.SAL)");
  h[dcGrouping] = "HAVING";
  h[dcCondition] = "< 9000";
  const QStringList expected = {"SELECT", "  a.DEPTNO,", "  COUNT(a.EMPNO)", "FROM", "  EMP a",
                                "WHERE", "  a.EMPNO > 2 AND ", "  a.SAL > 10", "GROUP BY a.DEPTNO",
                                "HAVING", "  SUM(a.SAL) < 9000"};
  EXPECT_EQ(d.DesignToSQLLines(), expected);
}

TEST_F(DesignFixture, InsertUpdateDeleteLines) {
  d.SetSQLType(sqltInsert);
  d.AddTable("EMP");
  Add("EMPNO")[dcAlias] = "1";
  Add("ENAME")[dcAlias] = "'X'";
  Add("JOB");
  EXPECT_EQ(d.DesignToSQLLines(),
            QStringList({"INSERT INTO EMP", "  (EMPNO, ENAME)", "  VALUES(1, 'X')"}));
  d.SetSQLType(sqltUpdate);
  EXPECT_TRUE(d.Tables.empty());  // a new kind starts a new design
  d.AddTable("HR.EMP");
  Add("SAL")[dcAlias] = "SAL * 2";
  Add("COMM");
  Add("EMPNO")[dcCondition] = "= 7369";
  EXPECT_EQ(d.DesignToSQLLines(),
            QStringList({"UPDATE HR.EMP SET", "  SAL = SAL * 2", "WHERE", "  EMPNO = 7369"}));
  d.SetSQLType(sqltDelete);
  d.AddTable("EMP");
  EXPECT_EQ(d.DesignToSQLLines(), QStringList({"DELETE FROM EMP"}));
}

TEST_F(DesignFixture, SelectWithoutBoxesOrWithoutRows) {
  Add("SYSDATE")[dcDisplay] = "1";
  EXPECT_EQ(d.DesignToSQLLines(), QStringList({"SELECT", "  SYSDATE"}));
  QueryDesign e;
  e.SetUserName("SCOTT");
  e.SetColumnLoader(SampleColumns);
  e.AddTable("EMP");
  EXPECT_EQ(e.DesignToSQLLines(), QStringList({"SELECT", "FROM", "  EMP a"}));
}

// --- SQL to design ------------------------------------------------------------------

TEST_F(DesignFixture, GroupByAndCountComeBack) {
  d.SQLToDesign("SELECT e.ENAME, COUNT(*) FROM EMP e GROUP BY e.ENAME");
  ASSERT_EQ(d.Tables.size(), 1u);
  EXPECT_EQ(d.Tables[0].Alias(), "e");
  ASSERT_EQ(d.Rows.size(), 3u);
  EXPECT_EQ(d.Rows[0][dcItem], "e.ENAME");
  EXPECT_EQ(d.Rows[0][dcGrouping], "GROUP BY");
  EXPECT_EQ(d.Rows[1][dcItem], "*");
  EXPECT_EQ(d.Rows[1][dcGrouping], "COUNT");
  EXPECT_TRUE(d.Rows[0].Displayed() && d.Rows[1].Displayed());
  EXPECT_FALSE(d.Rows[2].InUse());
}

TEST_F(DesignFixture, WhereJoinsKeepTheirKinds) {
  struct Case {
    const char* where;
    TkxSQLBuildConnectType type;
    TkxSQLBuildJoinType join;
  };
  const Case cases[] = {
      {"a.DEPTNO = b.DEPTNO(+)", ctEQ, jtLeftOuter},
      {"a.DEPTNO(+) = b.DEPTNO", ctEQ, jtRightOuter},
      {"a.DEPTNO <> b.DEPTNO", ctNE, jtInner},
      {"a.DEPTNO >= b.DEPTNO", ctGE, jtInner},
  };
  for (const Case& c : cases) {
    d.SQLToDesign(QString("SELECT a.ENAME FROM EMP a, DEPT b WHERE ") + c.where);
    ASSERT_EQ(d.Joins.size(), 1u) << c.where;
    EXPECT_EQ(d.Joins[0].From, 0) << c.where;
    EXPECT_EQ(d.Joins[0].FromColumn, "DEPTNO");
    EXPECT_EQ(d.Joins[0].ConnectType, c.type) << c.where;
    EXPECT_EQ(d.Joins[0].JoinType, c.join) << c.where;
  }
}

TEST_F(DesignFixture, AnsiOuterJoinsStayOuter) {
  d.SQLToDesign("SELECT e.ENAME FROM EMP e LEFT JOIN DEPT d ON e.DEPTNO = d.DEPTNO");
  ASSERT_EQ(d.Tables.size(), 2u);
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtLeftOuter);
  d.SQLToDesign("SELECT e.ENAME FROM EMP e LEFT OUTER JOIN DEPT d ON d.DEPTNO = e.DEPTNO");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtRightOuter);  // From is the optional side here
  d.SQLToDesign("SELECT e.ENAME FROM EMP e RIGHT JOIN DEPT d ON e.DEPTNO = d.DEPTNO");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtRightOuter);
  d.SQLToDesign("SELECT e.ENAME FROM EMP e INNER JOIN DEPT d ON e.DEPTNO = d.DEPTNO");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtInner);
}

// A chain of joins keeps every table; each ON condition stays its own.
TEST_F(DesignFixture, EveryJoinedTableBecomesABox) {
  d.SQLToDesign("SELECT e.ENAME, s.GRADE FROM EMP e JOIN DEPT d ON d.DEPTNO = e.DEPTNO "
                "JOIN SALGRADE s ON e.SAL BETWEEN s.LOSAL AND s.HISAL");
  ASSERT_EQ(d.Tables.size(), 3u);
  EXPECT_EQ(d.Tables[2].TableName, "SALGRADE");
  EXPECT_EQ(d.Tables[2].Alias(), "s");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].FromColumn, "DEPTNO");
  ASSERT_GE(Row("e.SAL"), 0);
  EXPECT_EQ(d.Rows[Row("e.SAL")][dcCondition], "BETWEEN s.LOSAL AND s.HISAL");
  d.SQLToDesign("SELECT e.ENAME FROM EMP e LEFT JOIN DEPT d ON e.DEPTNO = d.DEPTNO "
                "LEFT OUTER JOIN BONUS b ON b.ENAME = e.ENAME WHERE e.SAL > 1000");
  ASSERT_EQ(d.Tables.size(), 3u);
  ASSERT_EQ(d.Joins.size(), 2u);
  EXPECT_EQ(d.Joins[0].JoinType, jtLeftOuter);
  EXPECT_EQ(d.Joins[1].ToColumn, "ENAME");
  ASSERT_GE(Row("e.SAL"), 0);
  EXPECT_EQ(d.Rows[Row("e.SAL")][dcCondition], "> 1000");
  d.SQLToDesign("SELECT e.ENAME FROM EMP e JOIN DEPT d USING (DEPTNO) CROSS JOIN BONUS b");
  ASSERT_EQ(d.Tables.size(), 3u);
  EXPECT_EQ(d.Tables[1].Alias(), "d");
  EXPECT_EQ(d.Tables[2].Alias(), "b");
}

TEST_F(DesignFixture, OnConditionsAndWhereConditionsStaySeparate) {
  d.SQLToDesign("SELECT e.ENAME FROM EMP e LEFT JOIN DEPT d ON e.DEPTNO = d.DEPTNO WHERE e.SAL > 1000");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtLeftOuter);
  EXPECT_EQ(d.Rows[Row("e.SAL")][dcCondition], "> 1000");
  d.SQLToDesign("SELECT e.ENAME FROM EMP e JOIN DEPT d ON e.DEPTNO = d.DEPTNO WHERE e.SAL > 1 OR e.COMM > 0");
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Rows[Row("e.SAL")][dcCondition], "> 1 OR e.COMM > 0");
  const QStringList lines = d.DesignToSQLLines();
  EXPECT_TRUE(lines.contains("  (e.SAL > 1 OR e.COMM > 0)")) << lines.join("|").toStdString();
}

TEST_F(DesignFixture, ConditionsFindTheirRows) {
  d.SQLToDesign("SELECT a.ENAME, a.SAL FROM EMP a WHERE a.SAL BETWEEN 1 AND 5");
  EXPECT_EQ(d.Rows[Row("a.SAL")][dcCondition], "BETWEEN 1 AND 5");
  d.SQLToDesign("SELECT a.ENAME FROM EMP a WHERE a.SAL BETWEEN 1 AND 5 AND a.JOB = 'X'");
  EXPECT_EQ(d.Rows[Row("a.SAL")][dcCondition], "BETWEEN 1 AND 5");
  EXPECT_FALSE(d.Rows[Row("a.SAL")].Displayed());
  EXPECT_EQ(d.Rows[Row("a.JOB")][dcCondition], "= 'X'");
  d.SQLToDesign("SELECT a.X FROM EMP a WHERE a.X = 1 OR a.Y = 2");
  EXPECT_EQ(d.Rows[Row("a.X")][dcCondition], "= 1 OR a.Y = 2");
  d.SQLToDesign("SELECT a.ENAME FROM EMP a WHERE a.SAL * 2 > 10");
  EXPECT_EQ(d.Rows[Row("")][dcCondition], "a.SAL * 2 > 10");
  d.SQLToDesign("SELECT (A + B) FROM DUAL");
  EXPECT_EQ(d.Rows[0][dcItem], "A + B");
  EXPECT_EQ(d.Rows[0][dcGrouping], "");
  d.SQLToDesign("SELECT a.ENAME FROM EMP a ORDER BY a.SAL DESC, a.ENAME");
  EXPECT_EQ(d.Rows[Row("a.SAL")][dcDirection], "降順");
  EXPECT_EQ(d.Rows[Row("a.SAL")][dcPosition], "1");
  EXPECT_EQ(d.Rows[Row("a.ENAME")][dcDirection], "昇順");
  EXPECT_EQ(d.Rows[Row("a.ENAME")][dcPosition], "2");
}

TEST_F(DesignFixture, MixedAndOrStaysOneCondition) {
  d.SQLToDesign("SELECT a.ENAME FROM EMP a WHERE a.SAL > 1 OR a.SAL < 0 AND a.JOB = 'X'");
  const int r = Row("");
  ASSERT_GE(r, 0);
  EXPECT_EQ(d.Rows[r][dcCondition], "(a.SAL > 1 OR a.SAL < 0 AND a.JOB = 'X')");
}

TEST_F(DesignFixture, TextAfterSemicolonAndCommentsIsIgnored) {
  d.SQLToDesign("-- list\r\nSELECT a.ENAME FROM EMP a; DELETE FROM DEPT");
  EXPECT_EQ(d.SQLType(), sqltSelect);
  ASSERT_EQ(d.Tables.size(), 1u);
  EXPECT_EQ(d.Tables[0].TableName, "EMP");
}

TEST_F(DesignFixture, UnrepresentableStatementLeavesAnEmptyDesign) {
  d.SQLToDesign("SELECT a.ENAME FROM EMP a");
  try {
    d.SQLToDesign("SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL");
    FAIL() << "no error";
  } catch (const EDesignParseError& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(DesignParseErrorMessage));
  }
  EXPECT_TRUE(d.Tables.empty());
  ASSERT_EQ(d.Rows.size(), 1u);
  EXPECT_FALSE(d.Rows[0].InUse());
}

// --- round trips ------------------------------------------------------------------

TEST_F(DesignFixture, RoundTripsAreStable) {
  const char* const statements[] = {
      "SELECT a.ENAME, b.DNAME FROM EMP a, DEPT b WHERE a.DEPTNO = b.DEPTNO",
      "SELECT a.ENAME, b.DNAME FROM EMP a, DEPT b WHERE a.DEPTNO = b.DEPTNO(+) AND a.SAL > 1000",
      "SELECT a.ENAME, b.DNAME FROM EMP a, DEPT b WHERE a.DEPTNO(+) = b.DEPTNO",
      "SELECT e.ENAME FROM EMP e LEFT JOIN DEPT d ON e.DEPTNO = d.DEPTNO",
      "SELECT e.ENAME FROM EMP e JOIN DEPT d ON e.DEPTNO = d.DEPTNO WHERE e.SAL > 1 OR e.COMM > 0",
      "SELECT a.ENAME FROM EMP a WHERE (a.JOB = 'CLERK' OR a.JOB = 'MANAGER') AND a.SAL > 1000",
      "SELECT a.ENAME FROM EMP a WHERE a.JOB = 'CLERK' OR a.JOB = 'MANAGER'",
      "SELECT a.ENAME FROM EMP a WHERE a.SAL > 1 OR a.SAL < 0 AND a.JOB = 'X'",
      "SELECT a.DEPTNO, COUNT(*) FROM EMP a GROUP BY a.DEPTNO HAVING COUNT(*) > 2",
      "SELECT a.ENAME, a.SAL FROM EMP a ORDER BY a.SAL DESC, a.ENAME",
  };
  for (const char* s : statements) {
    d.SQLToDesign(s);
    const size_t joins = d.Joins.size();
    const TkxSQLBuildJoinType kind = joins ? d.Joins[0].JoinType : jtInner;
    const QString first = d.DesignToSQL();
    d.SQLToDesign(first);
    EXPECT_EQ(d.Joins.size(), joins) << s;
    if (joins) {
      EXPECT_EQ(d.Joins[0].JoinType, kind) << s;
    }
    const QString second = d.DesignToSQL();
    EXPECT_EQ(first, second) << s;
    d.SQLToDesign(second);
    EXPECT_EQ(d.DesignToSQL(), second) << s;
  }
}

TEST_F(DesignFixture, RoundTripKeepsTheMeaningOfOr) {
  d.SQLToDesign("SELECT a.ENAME FROM EMP a WHERE (a.JOB = 'CLERK' OR a.JOB = 'MANAGER') AND a.SAL > 1000");
  const QStringList lines = d.DesignToSQLLines();
  EXPECT_TRUE(lines.contains("  (a.JOB = 'CLERK' OR a.JOB = 'MANAGER') AND ")) << lines.join("|").toStdString();
  d.SQLToDesign("SELECT a.ENAME FROM EMP a WHERE a.SAL > 1 OR a.SAL < 0 AND a.JOB = 'X'");
  EXPECT_EQ(d.DesignToSQLLines().last(), "  (a.SAL > 1 OR a.SAL < 0 AND a.JOB = 'X')");
}

}  // namespace

namespace {

TEST(DesignGrid, CellsThatEachKindEdits) {
  struct Case {
    TkxSQLType type;
    const char* editable;  // columns 0..6
    const char* grey;
    const char* header;
  };
  const Case cases[] = {
      {sqltSelect, "1101111", "0000000", "別名"},
      {sqltCreateView, "1101111", "0000000", "別名"},
      {sqltInsert, "1100000", "0011111", "値"},
      {sqltUpdate, "1100001", "0011110", "値"},
      {sqltDelete, "1000001", "0111110", "値"},
      {sqltNone, "1000000", "0111111", "値"},
  };
  for (const Case& c : cases) {
    for (int col = 0; col < dcCount; ++col) {
      EXPECT_EQ(DesignColumnEditable(c.type, col), c.editable[col] == '1') << int(c.type) << "/" << col;
      EXPECT_EQ(DesignColumnGrey(c.type, col), c.grey[col] == '1') << int(c.type) << "/" << col;
    }
    EXPECT_EQ(DesignAliasHeader(c.type), QString::fromUtf8(c.header));
  }
}

TEST(DesignGrid, EditsKeepAnEmptyLastRowAndPairSortCells) {
  QueryDesign d;
  d.Rows[0][dcItem] = "a.ENAME";
  d.CellEdited(0, dcItem);
  ASSERT_EQ(d.Rows.size(), 2u);
  EXPECT_TRUE(d.Rows[0].Displayed());
  EXPECT_FALSE(d.Rows[1].InUse());
  d.Rows[0][dcDirection] = "昇順";
  d.Rows[0][dcPosition] = "1";
  d.Rows[0][dcDirection] = "";
  d.CellEdited(0, dcDirection);
  EXPECT_EQ(d.Rows[0][dcPosition], "");
  d.Rows[0][dcDirection] = "降順";
  d.Rows[0][dcPosition] = " ";
  d.CellEdited(0, dcPosition);
  EXPECT_EQ(d.Rows[0][dcDirection], "");
  EXPECT_EQ(d.Rows.size(), 2u);
  // UPDATE rows are not displayed.
  QueryDesign u;
  u.SetSQLType(sqltUpdate);
  u.Rows[0][dcAlias] = "1";
  u.CellEdited(0, dcAlias);
  EXPECT_EQ(u.Rows.size(), 2u);
  EXPECT_FALSE(u.Rows[0].Displayed());
}

TEST(DesignGrid, NewBoxesStepRightThenDown) {
  const DesignRect def{16, 16, 120, 100};
  std::vector<DesignRect> boxes;
  std::vector<DesignRect> placed;
  for (int i = 0; i < 4; ++i) {
    const DesignRect r = PlaceDesignBox(boxes, def, 400);
    boxes.push_back(r);
    placed.push_back(r);
  }
  EXPECT_EQ(placed[0].Left, 16);
  EXPECT_EQ(placed[1].Left, 166);
  EXPECT_EQ(placed[2].Left, 316);
  EXPECT_EQ(placed[3].Left, 16);  // 466 is beyond the width
  EXPECT_EQ(placed[3].Top, 192);
  // A box moved away frees its place.
  boxes[0].Left = 600;
  EXPECT_EQ(PlaceDesignBox(boxes, def, 400).Left, 16);
}

TEST(DesignGrid, PickListOfItems) {
  QueryDesign d;
  d.SetUserName("SCOTT");
  d.SetColumnLoader([](const QString&, const QString& name) {
    DesignColumns c;
    c.Columns = name == "EMP" ? QStringList{"EMPNO", "Ename"} : QStringList{"DEPTNO"};
    return c;
  });
  d.AddTable("EMP");
  d.AddTable("DEPT");
  EXPECT_EQ(d.PickColumns(), (QStringList{"a.*", "a.EMPNO", "a.\"Ename\"", "b.*", "b.DEPTNO"}));
  d.AddColumnsToGrid(0, {0, 1, 2});
  ASSERT_EQ(d.Rows.size(), 4u);
  EXPECT_EQ(d.Rows[0][dcItem], "a.*");
  EXPECT_EQ(d.Rows[2][dcItem], "a.\"Ename\"");
  EXPECT_TRUE(d.Rows[2].Displayed());
  EXPECT_FALSE(d.Rows[3].InUse());
}

}  // namespace

namespace {

struct OtherKinds : DesignFixture {};

TEST_F(OtherKinds, StatementsOfEveryKindComeBackTheSame) {
  struct Case {
    const char* sql;
    TkxSQLType type;
  };
  const Case cases[] = {
      {"CREATE VIEW V_EMP AS SELECT a.ENAME FROM EMP a WHERE a.SAL > 1000", sqltCreateView},
      {"INSERT INTO EMP (EMPNO, ENAME) VALUES (1, 'X')", sqltInsert},
      {"UPDATE EMP SET SAL = SAL * 2, COMM = 0 WHERE EMPNO = 7369", sqltUpdate},
      {"DELETE FROM EMP WHERE DEPTNO = 10", sqltDelete},
  };
  for (const Case& c : cases) {
    d.SQLToDesign(c.sql);
    EXPECT_EQ(d.SQLType(), c.type) << c.sql;
    ASSERT_EQ(d.Tables.size(), 1u) << c.sql;
    const QString first = d.DesignToSQL();
    d.SQLToDesign(first);
    EXPECT_EQ(d.DesignToSQL(), first) << c.sql;
  }
  d.SQLToDesign(cases[0].sql);
  EXPECT_EQ(d.ViewName, "V_EMP");
  EXPECT_EQ(d.DesignToSQLLines().first(), "CREATE VIEW V_EMP AS ");
  d.SQLToDesign(cases[1].sql);
  EXPECT_EQ(d.DesignToSQLLines(),
            QStringList({"INSERT INTO EMP", "  (EMPNO, ENAME)", "  VALUES(1, 'X')"}));
  d.SQLToDesign(cases[2].sql);
  EXPECT_EQ(d.DesignToSQLLines(), QStringList({"UPDATE EMP SET", "  SAL = SAL * 2,", "  COMM = 0",
                                               "WHERE", "  EMPNO = 7369"}));
}

TEST_F(OtherKinds, QuotedNamesAreLookedUpWithoutQuotes) {
  d.SQLToDesign("SELECT a.\"ENAME\" FROM \"EMP\" a WHERE a.\"SAL\" > 1");
  ASSERT_EQ(d.Tables.size(), 1u);
  EXPECT_EQ(d.Tables[0].TableName, "EMP");
  EXPECT_EQ(d.Tables[0].Items.size(), 9);  // "*" and the columns
  const int r = Row("a.\"SAL\"");
  ASSERT_GE(r, 0);
  EXPECT_EQ(d.Rows[r][dcCondition], "> 1");
}

}  // namespace
