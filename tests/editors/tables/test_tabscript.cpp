// Rows as INSERT statements: literals by kind, line wrapping, virtual
// columns, data files; read from the stand-in.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QBuffer>
#include <QDir>

#include "app/frmobject.h"
#include "common/kxoption.h"
#include "editors/tables/registertables.h"
#include "editors/tables/tabscript.h"
#include "platform/ui/kxui.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

TEST(TabScript, InsertStatementsAndWrapping) {
  const QList<TabScriptColumn> three{{"A"}, {"B"}, {"C"}};
  EXPECT_EQ(TabScriptInsert("S.T", three, {"1", "'it''s'", "null"}),
            (QStringList{"INSERT INTO S.T VALUES(1,'it''s',null)", "/"}));
  // A virtual column: an explicit list without it, and no value for it.
  const QList<TabScriptColumn> v{{"A"}, {"V", true}, {"b"}};
  EXPECT_EQ(TabScriptInsert("S.T", v, {"1", "2"}), (QStringList{"INSERT INTO S.T(A,\"b\") VALUES(1,2)", "/"}));
  EXPECT_EQ(TabScriptColumnList(three), "");
  // A line that passes 70 characters continues on the next one; a value is never split.
  const QString long60 = "'" + QString(58, 'x') + "'";
  EXPECT_EQ(TabScriptInsert("S.T", three, {long60, "2", "3"}),
            (QStringList{"INSERT INTO S.T VALUES(" + long60 + ",", "2,3)", "/"}));
  EXPECT_EQ(TabScriptInsert("S.T", {{"A"}}, {long60}), (QStringList{"INSERT INTO S.T VALUES(" + long60, ")", "/"}));
}

TEST(TabScript, OracleMasksFromDisplayFormats) {
  struct Case {
    QString display, mask;
  } cases[] = {{"yyyy/MM/dd", "YYYY/MM/DD"}, {"yy-M-d", "YY-MM-DD"}, {"dd.MM.yyyy", "DD.MM.YYYY"}};
  for (const Case& c : cases) EXPECT_EQ(OracleDateMask(c.display), c.mask) << c.display.toStdString();
}

TEST(TabScript, DataFilesStayInsideTheOutputFolder) {
  TabScriptOptions o;
  o.path = "/out/";
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "");
  o.insertMode = 1;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "/out/DATA/SCOTT/EMP.SQL");
  o.tree1 = true;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "/out/SCOTT/DATA/EMP.SQL");
  EXPECT_TRUE(TabScriptDataFile(o, "..", "../../etc/passwd").startsWith("/out/"));
  o.insertMode = 2;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "/out/_DATA.SQL");
  o.dir = true;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "/out/SCOTT/_DATA.SQL");
  o.tree1 = false;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "/out/TABLE/_DATA.SQL");
  o.oneScript = true;
  EXPECT_EQ(TabScriptDataFile(o, "SCOTT", "EMP"), "");
}

class TabScriptRows : public kx::test::TablesFixture {
 protected:
  void SetUp() override {
    TablesFixture::SetUp();
    db::sim::TableDef t;
    t.owner = "SCOTT";
    t.name = "KINDS";
    t.columns = {{"N", "NUMBER(4)", true, {}, {}},     {"S", "VARCHAR2(20)", true, {}, {}},
                 {"R", "RAW(4)", true, {}, {}},        {"D", "DATE", true, {}, {}},
                 {"C", "CLOB", true, {}, {}},          {"B", "BLOB", true, {}, {}}};
    t.rows = {{1, "it's", QByteArray("\x0A\xFF", 2), QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "text",
               QByteArray("\x01\x02", 2)},
              {2, QVariant(), QVariant(), QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)), "", QVariant()}};
    server->addTable(t);
    obj = Logon();
    ASSERT_NE(obj, nullptr);
  }
  QList<TabScriptColumn> cols{{"N"}, {"S"}, {"R"}, {"D"}, {"C"}, {"B"}};
  TfrmObject* obj = nullptr;
};

TEST_F(TabScriptRows, EveryKindAsItsLiteral) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  TabScriptOptions o;
  EXPECT_EQ(WriteTableRows(obj->dbsMain(), "SCOTT", "KINDS", "SCOTT.KINDS", cols, b, o), 2);
  EXPECT_EQ(QString::fromUtf8(b.data()),
            "INSERT INTO SCOTT.KINDS VALUES(1,'it''s',HEXTORAW('0AFF'),to_date('2024/03/01', 'YYYY/MM/DD'),\r\n"
            "'text',HEXTORAW('0102'))\r\n/\r\n"
            "INSERT INTO SCOTT.KINDS VALUES(2,null,null,to_date('2024/03/01 13:05:09', 'YYYY/MM/DD HH24:MI:SS'),\r\n"
            "EMPTY_CLOB(),null)\r\n/\r\n");
}

TEST_F(TabScriptRows, ALobTooLongForALiteralIsRefusedNotNulled) {
  db::sim::TableDef t;
  t.owner = "SCOTT";
  t.name = "BIGLOB";
  t.columns = {{"N", "NUMBER(4)", true, {}, {}}, {"B", "BLOB", true, {}, {}}};
  t.rows = {{1, QByteArray(3000, '\x01')}};
  server->addTable(t);
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  Responder::instance().message("列 B の値 (3000 バイト) は INSERT 文のリテラルに出力できません");
  EXPECT_THROW(WriteTableRows(obj->dbsMain(), "SCOTT", "BIGLOB", "SCOTT.BIGLOB", {{"N"}, {"B"}}, b, TabScriptOptions()),
               EAbort);
}

TEST_F(TabScriptRows, SharedDataFileCollectsTablesInTurn) {
  TabScriptOptions o;
  o.insertMode = 2;
  o.path = kx::test::tempRoot() + "/tabscript_" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "/";
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  WriteTableRows(obj->dbsMain(), "SCOTT", "DEPT", "DEPT", {{"DEPTNO"}, {"DNAME"}, {"LOC"}}, b, o);
  WriteTableRows(obj->dbsMain(), "SCOTT", "KINDS", "KINDS", cols, b, o);
  EXPECT_TRUE(b.data().isEmpty());
  const QString text = QString::fromUtf8(kx::test::readFile(o.path + "_DATA.SQL"));
  EXPECT_TRUE(text.startsWith("INSERT INTO DEPT VALUES(10,'ACCOUNTING','NEW YORK')\r\n/\r\n"));
  EXPECT_GT(text.indexOf("INSERT INTO KINDS"), text.indexOf("INSERT INTO DEPT VALUES(40"));
  QDir(o.path).removeRecursively();
}

TEST_F(TabScriptRows, IndexScriptsFollowInOrderAndAFailingOneIsLeftOut) {
  RegisterEditors();
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  const TScriptOption keep = ScriptOption;
  ScriptOption = TScriptOption();
  ScriptOption.Owner = 0;
  ScriptOption.Pct = ScriptOption.Trn = ScriptOption.Storage = ScriptOption.CacheLog = ScriptOption.TBS = false;
  WriteIndexScripts(obj, {{"SCOTT", "EMP_ENAME_IX"}, {"SCOTT", "GONE_IX"}, {"SCOTT", "PK_EMP"}}, b);
  ScriptOption = keep;
  EXPECT_EQ(QString::fromUtf8(b.data()),
            "CREATE INDEX SCOTT.EMP_ENAME_IX\r\nON SCOTT.EMP\r\n(ENAME)\r\nVISIBLE\r\n/\r\n"
            "CREATE UNIQUE INDEX SCOTT.PK_EMP\r\nON SCOTT.EMP\r\n(EMPNO)\r\nVISIBLE\r\n/\r\n");
}

}  // namespace
