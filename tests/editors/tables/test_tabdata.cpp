// The table data page's SELECT: columns, conditions, free text, sort cells.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include "editors/tables/tabdatasql.h"

namespace {

using namespace kx::tables;

// Two shown columns and two condition rows. Cell 0 of a row names the column that the row's
// conditions and sort key refer to. The type list spells the timestamp column as lower-case b, yet
// the expected SQL still wraps shown field B in TO_CHAR.
TabDataInput ab() {
  TabDataInput in;
  in.schema = "S";
  in.table = "T";
  in.showFields = {"A", "B"};
  in.columns = {{"A", "VARCHAR2(10)"}, {"b", "TIMESTAMP(6)"}};
  in.where.resize(2);
  in.where[0].cells[0] = "A";
  in.where[1].cells[0] = "B";
  return in;
}

// Worked example. Cell 1 of row A gives "A = 'X' ", and the free text follows after "AND", which
// is where the double blank comes from. Row B's sort cell "desc" has no digits, so it becomes the
// only key and is rewritten in place as "1 DESC". ROWID is appended because whereCopy is not set.
TEST(TabDataSql, TheWorkedExample) {
  TabDataInput in = ab();
  in.where[0].cells[1] = "'X'";
  in.where[1].cells[6] = "desc";
  in.freeWhere = "ROWNUM < 100";
  EXPECT_EQ(TabDataSelect(in),
            "SELECT \"A\", TO_CHAR(\"B\", 'YYYY/MM/DD HH24:MI:SS.FF') \"B\", ROWID FROM \"S\".\"T\" WHERE A = 'X'  "
            "AND ROWNUM < 100 ORDER BY B DESC");
  EXPECT_EQ(in.where[1].cells[6], "1 DESC");
}

// The sort key is the number in cell 6. Y (1) comes before X (2 desc), and X's desc comes out as
// DESC. A cell with neither digits nor DESC is cleared and skipped. A row with no sort cell, like
// W, stays out of ORDER BY.
TEST(TabDataSql, SortCellsOrderAndRenumber) {
  TabDataInput in;
  in.schema = "S";
  in.table = "T";
  in.showFields = {"X", "Y", "Z", "W"};
  in.where.resize(4);
  const char* names[] = {"X", "Y", "Z", "W"};
  for (int i = 0; i < 4; ++i) in.where[i].cells[0] = names[i];
  in.where[0].cells[6] = "2 desc";
  in.where[1].cells[6] = "1";
  in.where[2].cells[6] = "abc";  // letters only: emptied and ignored
  EXPECT_TRUE(TabDataSelect(in).endsWith("FROM \"S\".\"T\" ORDER BY Y,X DESC"));
  EXPECT_EQ(in.where[0].cells[6], "2 DESC");
  EXPECT_EQ(in.where[1].cells[6], "1");
  EXPECT_EQ(in.where[2].cells[6], "");
  // On the second run W's bare DESC sorts as key 0, ahead of Y's 1 and X's 5. X loses DESC because
  // its cell was replaced by a bare "5".
  in.where[3].cells[6] = "DESC";  // no digits: key 0, first
  in.where[0].cells[6] = "5";
  EXPECT_TRUE(TabDataSelect(in).endsWith(" ORDER BY W DESC,Y,X"));
}

// Cell 2 gives <>, cells 3 and 4 together give BETWEEN, and cell 5 gives LIKE. Conditions are
// joined with AND and the clause keeps a trailing blank. With whereCopy set, no ROWID is selected.
TEST(TabDataSql, ConditionsBetweenCopyAndConversions) {
  TabDataInput in = ab();
  in.where[0].cells[3] = "'A'";
  in.where[0].cells[4] = "'M'";
  in.where[0].cells[2] = "'C'";
  in.where[1].cells[5] = "'20%'";
  in.whereCopy = true;
  EXPECT_EQ(TabDataSelect(in),
            "SELECT \"A\", TO_CHAR(\"B\", 'YYYY/MM/DD HH24:MI:SS.FF') \"B\" FROM \"S\".\"T\" WHERE A <> 'C' AND "
            "A BETWEEN 'A' AND 'M' AND B LIKE '20%' ");
  TabDataInput c;
  c.schema = "S";
  c.table = "T";
  // The lower-case name is quoted in the WHERE clause, while upper-case names stay bare there. A
  // row with only cell 4 set gives <=.
  c.showFields = {"DOC", "J", "lower"};
  c.columns = {{"DOC", "CLOB"}, {"J", "JSON"}, {"lower", "NUMBER"}};
  c.clobToChar = true;
  // At dbVerEx 21000000 with clobToChar set, the CLOB is wrapped in TO_CHAR and the JSON column in
  // JSON_SERIALIZE. At 19000000 without clobToChar, neither wrapper appears.
  c.dbVerEx = 21000000;
  c.where.resize(1);
  c.where[0].cells[0] = "lower";
  c.where[0].cells[4] = "5";
  EXPECT_EQ(TabDataSelect(c), "SELECT TO_CHAR(\"DOC\") \"DOC\", JSON_SERIALIZE(\"J\") \"J\", \"lower\", ROWID FROM "
                              "\"S\".\"T\" WHERE \"lower\" <= 5 ");
  c.dbVerEx = 19000000;
  c.clobToChar = false;
  c.where[0].cells[4].clear();
  // With no condition cell left, both WHERE and the trailing blank disappear.
  EXPECT_EQ(TabDataSelect(c), "SELECT \"DOC\", \"J\", \"lower\", ROWID FROM \"S\".\"T\"");
}

TEST(TabDataSql, RowLimitAndHistory) {
  // An empty limit passes. Otherwise only a positive whole number passes, so 0, 1.5 and abc are
  // refused.
  for (const char* ok : {"", "1", "100"}) EXPECT_TRUE(TabDataRowLimitValid(ok)) << ok;
  for (const char* bad : {"0", "1.5", "abc"}) EXPECT_FALSE(TabDataRowLimitValid(bad)) << bad;
  // The new text goes first, and an entry equal to it apart from case is removed ("B = 2" goes for
  // "b = 2"). The list is then cut to the given count, which is why "3" falls off the second list.
  EXPECT_EQ(TabDataHistory({"a = 1", "B = 2", "c = 3"}, "b = 2", 3), (QStringList{"b = 2", "a = 1", "c = 3"}));
  EXPECT_EQ(TabDataHistory({"1", "2", "3"}, "4", 3), (QStringList{"4", "1", "2"}));
}

}  // namespace

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "editors/tables/tabdatapage.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace {

using kx::test::Responder;

// Uses the logged-on session. Grid cells build the statement, unknown bind variables are asked for
// through grdParam, and the SQL button copies the statement.
class TabDataPage : public kx::test::TablesFixture {};

TEST_F(TabDataPage, RunsTheBuiltStatementWithBindValuesAndCopiesIt) {
  kx::TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  kx::TfraTabData page(obj);
  page.SetTable("SCOTT", "EMP", {{"EMPNO", "NUMBER(4)"}, {"ENAME", "VARCHAR2(10)"}, {"SAL", "NUMBER(7,2)"},
                                 {"DEPTNO", "NUMBER(2)"}});
  // Rows follow the order given to SetTable, counted from 0, so row 3 is DEPTNO and row 2 is SAL.
  // Column 1 holds the equals value and column 6 the sort key.
  page.grdWhere()->item(3, 1)->setText("20");
  page.grdWhere()->item(2, 6)->setText("1 desc");
  server->clearLog();
  page.Run();
  EXPECT_EQ(server->statements().value(0),
            "SELECT \"EMPNO\", \"ENAME\", \"SAL\", \"DEPTNO\", ROWID FROM \"SCOTT\".\"EMP\" WHERE DEPTNO = 20  ORDER BY SAL DESC");
  EXPECT_EQ(page.grdWhere()->item(2, 6)->text(), "1 DESC");
  ASSERT_TRUE(page.fraData()->qryData->active());
  // The query for DEPTNO = 20 returns five rows.
  EXPECT_EQ(page.fraData()->qryData->recordCount(), 5);

  // A bind variable: the first run asks for its value, the next one runs.
  page.cmbWhere()->setEditText("SAL > :MINSAL");
  // The first run with an unseen bind variable lists its name in grdParam and aborts with EAbort.
  // The next run takes the value from column 1 of that row.
  EXPECT_THROW(page.Run(), kx::EAbort);
  EXPECT_EQ(page.grdParam()->rowCount(), 1);
  EXPECT_EQ(page.grdParam()->item(0, 0)->text(), "MINSAL");
  page.grdParam()->item(0, 1)->setText("2000");
  page.Run();
  EXPECT_EQ(page.fraData()->qryData->recordCount(), 3);
  // After a successful run the condition text heads the cmbWhere history.
  EXPECT_EQ(page.cmbWhere()->itemText(0), "SAL > :MINSAL");

  // Each Responder message is set before the call that shows the matching box. A row limit of 0
  // fails the check, so the button aborts.
  page.txtRecord()->setText("0");
  Responder::instance().message("表示件数には1以上の整数を入力して下さい。");
  EXPECT_THROW(page.btnExecSQLClick(), kx::EAbort);
  page.txtRecord()->clear();
  Responder::instance().message("クリップボードに出力しました。");
  page.btnExecSQLClick();
  // The copied statement has no ROWID, leaves :MINSAL unbound, and joins the grid condition and
  // the free text with "AND".
  EXPECT_EQ(QApplication::clipboard()->text(),
            "SELECT \"EMPNO\", \"ENAME\", \"SAL\", \"DEPTNO\" FROM \"SCOTT\".\"EMP\" WHERE DEPTNO = 20  AND SAL > :MINSAL "
            "ORDER BY SAL DESC");
}

}  // namespace
