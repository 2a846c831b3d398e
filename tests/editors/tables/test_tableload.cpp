// Loading a table's definition from the stand-in's dictionary into the
// table editor's model, by server version.
#include <gtest/gtest.h>

#include "editors/tables/tableload.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

#include "editors/tables/table_print.h"

namespace {

using namespace kx;
using namespace kx::tables;

class TableLoad : public ::testing::Test {
 protected:
  // Both version and versionFull get the same string, so the simulated server reports e.g.
  // "10.2.0.4.0" for each; start() must run before any loader call, since it opens conn.
  void start(const QString& version) {
    db::sim::ServerSettings st;
    st.version = version;
    st.versionFull = version;
    server = db::sim::makeSampleServer(st);
    // The shared counter gives each test its own database name (TL_1, TL_2, ...), so a
    // registration from an earlier test in the same process cannot collide with this one.
    name = QStringLiteral("TL_%1").arg(++counter());
    db::sim::Server::registerDatabase(name, server);
    conn.params().add("User_Name=SCOTT");
    conn.params().add("Password=TIGER");
    conn.params().add("Database=" + name);
    conn.params().add("AuthMode=Normal");
    conn.open();
  }
  void TearDown() override {
    conn.close();
    // name stays empty when a test never calls start(), as in the query-text test, so there is
    // nothing to unregister then.
    if (!name.isEmpty()) db::sim::Server::unregisterDatabase(name);
  }
  // A function-local static keeps one counter across every fixture instance in the process.
  static int& counter() {
    static int n = 0;
    return n;
  }
  // dbVerEx is dbVer times 100, e.g. 100204 gives 10020400, the same pairing the tests pass to
  // TableQuerySQL.
  TableContext ctx(int dbVer) {
    TableContext c;
    c.dbVer = dbVer;
    c.dbVerEx = dbVer * 100;
    return c;
  }
  // Reads all tgcCount cells of grid row r in column order, so a whole row compares as one list.
  static QStringList rowOf(const TableModel& m, int r) {
    QStringList s;
    for (int c = 0; c < tgcCount; ++c) s << m.columns.Cell(c, r);
    return s;
  }
  // Flattens each entry as root:name[sub joined by ;]image, e.g. "0:PK_EMP[PRIMARY
  // KEY;(EMPNO);ENABLED]66"; in these expectations root 0 holds constraints, 1 indexes and 2
  // triggers.
  static QStringList treeOf(const TableModel& m) {
    QStringList s;
    for (const TableTreeEntry& e : m.tree.entries)
      s << QString::number(e.root) + ":" + e.name + "[" + e.sub.join(";") + "]" + QString::number(e.image);
    return s;
  }

  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
};

TEST_F(TableLoad, EmpOnTenTwoFromTheDictionary) {
  start("10.2.0.4.0");
  // The extra trigger gives the trigger branch two entries, EMP_AUDIT then EMP_BIU, next to the
  // sample's own trigger.
  server->addTrigger("SCOTT", "EMP_AUDIT", "EMP", "AFTER EACH ROW", "INSERT", "BEGIN NULL; END;");
  TableLoader l(&conn, ctx(100204), false);
  TableAttributes a;
  ASSERT_TRUE(l.LoadAttributes("SCOTT", "EMP", a));
  EXPECT_EQ(a.Field(0), "社員");
  EXPECT_EQ(a.Field(6), "USERS");
  // EMP yields no type name, so typeName stays empty.
  EXPECT_TRUE(a.typeName.isEmpty());

  TableModel m;
  m.ctx = ctx(100204);
  m.schema = "SCOTT";
  m.name = "EMP";
  l.LoadColumns("SCOTT", "EMP", "BYTE", m);
  ASSERT_EQ(m.columns.RowCount(), 10);  // title, eight columns, entry row
  // NUMBER(4,0) shows its size as "4,0", the key cell "1" marks EMPNO as the first primary-key
  // column, and the last cell carries the column comment.
  EXPECT_EQ(rowOf(m, 1), (QStringList{"", "EMPNO", "NUMBER", "4,0", "1", "", "社員番号"}));
  EXPECT_EQ(rowOf(m, 2), (QStringList{"", "ENAME", "VARCHAR2", "10", "", "", "社員名"}));
  EXPECT_EQ(rowOf(m, 6), (QStringList{"", "SAL", "NUMBER", "7,2", "", "", ""}));
  // QStringList(tgcCount) is tgcCount empty strings, so the entry row must be blank in every cell.
  EXPECT_EQ(rowOf(m, 9), QStringList(tgcCount));
  // LoadPos keeps each loaded row's position in the table; the entry row came from no column and
  // reads 0.
  EXPECT_EQ(m.columns.LoadPos(1), 1);
  EXPECT_EQ(m.columns.LoadPos(8), 8);
  EXPECT_EQ(m.columns.LoadPos(9), 0);

  QStringList primary;
  // Besides filling the tree, LoadTree returns the primary-key column names through primary.
  l.LoadTree("SCOTT", "EMP", m, primary);
  EXPECT_EQ(primary, QStringList{"EMPNO"});
  // The key's own index is not listed; on 10.2 indexes show ENABLED.
  EXPECT_EQ(treeOf(m), (QStringList{"0:PK_EMP[PRIMARY KEY;(EMPNO);ENABLED]66",
                                    "0:FK_DEPTNO[FOREIGN KEY;(DEPTNO) REFERENCES SCOTT.DEPT (DEPTNO);ENABLED;SCOTT]66",
                                    "1:EMP_ENAME_IX[NONUNIQUE INDEX;ENAME;ENABLED;SCOTT]46",
                                    "2:EMP_AUDIT[TRIGGER;;ENABLED;SCOTT]57", "2:EMP_BIU[TRIGGER;;ENABLED;SCOTT]57"}));

  // What a compile reads before it re-creates.
  EXPECT_EQ(l.ReferencingKeys("SCOTT", "DEPT"), (QList<QPair<QString, QString>>{{"SCOTT", "FK_DEPTNO"}}));
  EXPECT_FALSE(l.HasLongColumn("SCOTT", "EMP"));
  // Each column comes paired with its column id, in id order.
  EXPECT_EQ(l.OldColumns("SCOTT", "DEPT"), (QList<QPair<QString, int>>{{"DEPTNO", 1}, {"DNAME", 2}, {"LOC", 3}}));
  EXPECT_EQ(l.CountRows("SCOTT", "DEPT"), 4);
}

// A name carrying a quote finds no table, and it must reach the dictionary only as a bind value,
// never spliced into the SQL text.
TEST_F(TableLoad, MissingTableIsNotFoundAndNamesAreBound) {
  start("10.2.0.4.0");
  TableLoader l(&conn, ctx(100204), false);
  TableAttributes a;
  EXPECT_FALSE(l.LoadAttributes("SCOTT", "X' OR '1'='1", a));
  bool bound = false;
  // Every logged statement on ALL_TABLES must lack the quoted fragment, and at least one of them
  // must carry the whole name among its binds.
  for (const auto& s : server->log())
    if (s.sql.contains("ALL_TABLES")) {
      EXPECT_FALSE(s.sql.contains("X'"));
      for (const auto& b : s.binds) bound = bound || b.second == "X' OR '1'='1";
    }
  EXPECT_TRUE(bound);
}

TEST_F(TableLoad, UniqueAndCheckConstraintsAndQuotedColumns) {
  start("10.2.0.4.0");
  db::sim::TableDef t;
  t.owner = "SCOTT";
  t.name = "T1";
  // Each entry gives name, type, nullable and an optional default; Code is mixed case, which is
  // why the constraint text below quotes it.
  t.columns = {{"ID", "NUMBER(5)", false}, {"Code", "VARCHAR2(5)", true, "'A'"}, {"QTY", "NUMBER", true}};
  t.pkName = "T1_PK";
  t.primaryKey = {"ID"};
  t.uniques = {{"T1_UK", {"Code"}, true}};
  t.checks = {{"T1_QTY_CK", "QTY > 0"}};
  server->addTable(t);
  TableLoader l(&conn, ctx(100204), false);
  TableModel m;
  m.ctx = ctx(100204);
  l.LoadColumns("SCOTT", "T1", "BYTE", m);
  // Code's default 'A' lands in the default cell as written, and its size shows as plain "5".
  EXPECT_EQ(rowOf(m, 2), (QStringList{"", "Code", "VARCHAR2", "5", "", "'A'", ""}));
  QStringList primary;
  l.LoadTree("SCOTT", "T1", m, primary);
  const QStringList tree = treeOf(m);
  // The primary key comes first in the tree; the other constraints are only checked for presence.
  EXPECT_EQ(tree.value(0), "0:T1_PK[PRIMARY KEY;(ID);ENABLED]66");
  EXPECT_TRUE(tree.contains("0:T1_QTY_CK[CHECK;(QTY > 0);ENABLED]66")) << tree.join("\n").toStdString();
  EXPECT_TRUE(tree.contains("0:T1_UK[UNIQUE;(\"Code\");ENABLED]66")) << tree.join("\n").toStdString();
  // The unique key's index lists the name unquoted, so it shows as an index too.
  EXPECT_TRUE(tree.contains("1:T1_UK[UNIQUE INDEX;Code;ENABLED;SCOTT]46")) << tree.join("\n").toStdString();
  // The NOT NULL of ID is the mandatory cell, not a constraint entry.
  for (const QString& e : tree) EXPECT_FALSE(e.contains("IS NOT NULL")) << e.toStdString();
}

// Only query texts are built here, with no server: each version selects which dictionary views and
// columns the SQL reads, e.g. 9020003 adds A.COMPRESSION where 9020002 selects an empty literal,
// and true as the third argument turns the LOB query to DBA_ views.
TEST_F(TableLoad, ColumnQueryFollowsTheServerVersion) {
  const TableQueryTexts t10 = TableQuerySQL(100204, 10020400, false);
  EXPECT_TRUE(t10.column.contains("FROM ALL_TAB_COLUMNS A, ALL_COL_COMMENTS B WHERE"));
  EXPECT_TRUE(t10.column.contains("'NO' VIRTUAL_COLUMN, 'NO' DEFAULT_ON_NULL"));
  EXPECT_FALSE(t10.column.contains("HIDDEN_COLUMN"));
  const TableQueryTexts t12 = TableQuerySQL(120100, 12010002, false);
  EXPECT_TRUE(t12.column.contains("FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B, ALL_TAB_IDENTITY_COLS C WHERE"));
  EXPECT_TRUE(t12.column.contains("AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID"));
  EXPECT_TRUE(TableQuerySQL(90202, 9020002, false).table.contains(", ''FROM ALL_TABLES"));
  EXPECT_TRUE(TableQuerySQL(90203, 9020003, false).table.contains(", A.COMPRESSION FROM ALL_TABLES"));
  EXPECT_TRUE(TableQuerySQL(210000, 21000000, true).lob.contains("DBA_SEGMENTS B , DBA_JSON_COLUMNS J WHERE"));
  EXPECT_TRUE(TableQuerySQL(190000, 19000000, false).lob.contains("FROM ALL_LOBS A, USER_SEGMENTS B WHERE"));
  EXPECT_TRUE(t10.const2.contains("INDEX_TYPE ,' ' VISIBILITY FROM"));
}

// At 180000 the identity clause ends with NOSCALE NOKEEP, while at 120100 those two options are
// left out; SESSION_FLAG N adds nothing, and in opts2 CACHE_SIZE 0 becomes NOCACHE and EXTEND_FLAG
// Y becomes EXTEND.
TEST(TableDefaultCell, IdentityClauseByVersion) {
  const QString opts =
      "START WITH: 100, INCREMENT BY: 1, MAX_VALUE: 9999999999999999999999999999, MIN_VALUE: 1, CYCLE_FLAG: N, "
      "CACHE_SIZE: 20, ORDER_FLAG: N, SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N";
  EXPECT_EQ(TableDefaultCell("NO", "", "ALWAYS", opts, 180000),
            "GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 1 MAXVALUE 9999999999999999999999999999 MINVALUE 1 "
            "NOCYCLE CACHE 20 NOORDER NOSCALE NOKEEP)");
  EXPECT_EQ(TableDefaultCell("NO", "", "ALWAYS", opts, 120100),
            "GENERATED ALWAYS AS IDENTITY (START WITH 100 INCREMENT BY 1 MAXVALUE 9999999999999999999999999999 MINVALUE 1 "
            "NOCYCLE CACHE 20 NOORDER)");
  const QString opts2 =
      "START WITH: 1, INCREMENT BY: 2, MAX_VALUE: 99, MIN_VALUE: 1, CYCLE_FLAG: Y, CACHE_SIZE: 0, ORDER_FLAG: Y, "
      "SCALE_FLAG: Y, EXTEND_FLAG: Y, SESSION_FLAG: N, KEEP_VALUE: Y";
  EXPECT_EQ(TableDefaultCell("YES", "", "BY DEFAULT", opts2, 190000),
            "GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 1 INCREMENT BY 2 MAXVALUE 99 MINVALUE 1 CYCLE NOCACHE ORDER "
            "SCALE EXTEND KEEP)");
  // Without a generation type, "YES" prefixes ON NULL to the trimmed default (" 0 " gives "ON NULL
  // 0"), a default that trims to NULL gives an empty cell, and a trailing newline is trimmed away.
  EXPECT_EQ(TableDefaultCell("YES", " 0 ", "", "", 190000), "ON NULL 0");
  EXPECT_EQ(TableDefaultCell("NO", "NULL ", "", "", 190000), "");
  EXPECT_EQ(TableDefaultCell("NO", "SYSDATE\n", "", "", 110000), "SYSDATE");
}

TEST_F(TableLoad, IdentityColumnOnEighteen) {
  start("18.0.0.0.0");
  // The stand-in's dictionary has no ALL_TAB_IDENTITY_COLS: the row is the
  // one Oracle returns for an identity column.
  server->script("ALL_TAB_IDENTITY_COLS",
                 db::sim::Response::rowsOf({"COLUMN_NAME", "DATA_TYPE", "DATA_TYPE_OWNER", "DATA_LENGTH", "DATA_PRECISION",
                                            "DATA_SCALE", "NN", "DATA_DEFAULT", "COMMENTS", "CHAR_LENGTH", "CHAR_USED",
                                            "VIRTUAL_COLUMN", "DEFAULT_ON_NULL", "GENERATION_TYPE", "IDENTITY_OPTIONS"},
                                           {{"ID", "NUMBER", QVariant(), 22, QVariant(), 0, "1", "\"SCOTT\".\"ISEQ$$_1\".nextval",
                                             QVariant(), 0, QVariant(), "NO", "NO", "ALWAYS",
                                             "START WITH: 1, INCREMENT BY: 1, MAX_VALUE: 9999999999999999999999999999, "
                                             "MIN_VALUE: 1, CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N, SCALE_FLAG: N, "
                                             "EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N"},
                                            {"TOTAL", "VIRTUAL", QVariant(), 22, QVariant(), QVariant(), "", "ID * 2", QVariant(),
                                             0, QVariant(), "YES", "NO", QVariant(), QVariant()}}));
  TableLoader l(&conn, ctx(180000), false);
  TableModel m;
  m.ctx = ctx(180000);
  l.LoadColumns("SCOTT", "T", "BYTE", m);
  // ID's sequence-based DATA_DEFAULT is replaced by the clause built from GENERATION_TYPE and
  // IDENTITY_OPTIONS; NN "1" becomes the mandatory cell and the null precision leaves the size
  // empty.
  EXPECT_EQ(rowOf(m, 1), (QStringList{"", "ID", "NUMBER", "", "1",
                                      "GENERATED ALWAYS AS IDENTITY (START WITH 1 INCREMENT BY 1 MAXVALUE "
                                      "9999999999999999999999999999 MINVALUE 1 NOCYCLE CACHE 20 NOORDER NOSCALE NOKEEP)",
                                      ""}));
  EXPECT_TRUE(m.columns.Identity(1));
  // VIRTUAL_COLUMN YES shows VIRTUAL as the type and the expression in the default cell.
  EXPECT_EQ(rowOf(m, 2), (QStringList{"", "TOTAL", "VIRTUAL", "", "", "ID * 2", ""}));
  EXPECT_FALSE(m.columns.Identity(2));
  // The CREATE script writes the clause straight after the type.
  m.schema = "SCOTT";
  m.name = "T";
  QStringList s;
  GetSourceCreate(m, s);
  // The third script line holds ID followed by 29 spaces of padding, then the type and the
  // identity clause on the same line.
  EXPECT_TRUE(s.value(2).startsWith("    ID" + QString(29, ' ') + "NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 1"))
      << s.join("\n").toStdString();
}

}  // namespace

namespace {

// Here the server itself creates the identity, defaulted and virtual columns; the test is skipped
// when the server rejects the CREATE.
TEST_F(TableLoad, IdentityColumnMadeByTheServer) {
  start("18.0.0.0.0");
  {
    kx::db::Query q(&conn);
    q.setExpansion(false);
    q.setSQL("CREATE TABLE SCOTT.T_IDENT (ID NUMBER GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 100), "
             "NAME VARCHAR2(10) DEFAULT 'x', TWICE AS (ID * 2) VIRTUAL)");
    try {
      q.execute();
    } catch (const kx::db::EDbError& e) {
      GTEST_SKIP() << "the stand-in refuses identity columns: " << e.message().toStdString();
    }
  }
  TableLoader l(&conn, ctx(180000), false);
  TableModel m;
  m.ctx = ctx(180000);
  l.LoadColumns("SCOTT", "T_IDENT", "BYTE", m);
  // Five rows: the title, three columns and the entry row.
  ASSERT_EQ(m.columns.RowCount(), 5);
  EXPECT_TRUE(m.columns.Cell(tgcDefault, 1).startsWith("GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 100 INCREMENT BY 1 "))
      << m.columns.Cell(tgcDefault, 1).toStdString();
  EXPECT_TRUE(m.columns.Cell(tgcDefault, 1).endsWith(" NOCYCLE CACHE 20 NOORDER NOSCALE NOKEEP)"))
      << m.columns.Cell(tgcDefault, 1).toStdString();
  EXPECT_TRUE(m.columns.Identity(1));
  EXPECT_EQ(m.columns.Cell(tgcDefault, 2), "'x'");
  EXPECT_EQ(m.columns.Cell(tgcType, 3), "VIRTUAL");
  // The expression reads back in the server's stored form, "ID"*2, not as typed.
  EXPECT_EQ(m.columns.Cell(tgcDefault, 3), "\"ID\"*2");  // as Oracle keeps the expression
}

}  // namespace
