// A table made, filled and re-created through the editor on a server that
// applies the DDL: the rows, the index and the grant are there afterwards;
// with a failure injected at each statement of the re-creation no row is
// ever lost and the backup's name is reported.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/tables/table_fixture.h"
#include "editors/tables/table_print.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

class TableRoundTrip : public kx::test::TableEditorFixture {
 protected:
  QString version() const override { return QStringLiteral("19.0.0.0.0"); }

  QStringList column(const QString& sql) {
    db::Query q(&obj->dbsMain());
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).asString();
      out << r.join("|");
    }
    return out;
  }
  static void type(TfrmTable* w, int col, int r, const QString& text) { w->grdColumn()->StoreEditText(col, r, text); }

  // T_RT with a key, an index, a grant and three rows, made through the editor.
  void makeTable() {
    TfrmTable* w = open("");
    ASSERT_NE(w, nullptr);
    w->txtName()->setText("T_RT");
    type(w, tgcName, 1, "ID");
    type(w, tgcType, 1, "NUMBER");
    type(w, tgcKey, 1, "1");
    type(w, tgcName, 2, "NAME");
    type(w, tgcType, 2, "VARCHAR2");
    type(w, tgcSize, 2, "20");
    type(w, tgcName, 3, "QTY");
    type(w, tgcType, 3, "NUMBER");
    type(w, tgcSize, 3, "5");
    w->Compile();
    ASSERT_FALSE(w->IsNew()) << "the CREATE did not succeed";
    obj->ExecuteSQL("CREATE INDEX SCOTT.T_RT_NAME_IX ON SCOTT.T_RT (NAME)");
    try {
      obj->ExecuteSQL("GRANT SELECT ON SCOTT.T_RT TO ALLEN");
      grantApplied = true;
    } catch (const db::EDbError&) {
      // Grants are applied by another part of the stand-in: the dictionary
      // row stands for the grant, the GRANT statement is answered.
      server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "ALLEN"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "T_RT"},
                                          {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}});
      accept("^GRANT ");
    }
    obj->ExecuteSQL("INSERT INTO SCOTT.T_RT (ID, NAME, QTY) VALUES (1, 'one', 10)");
    obj->ExecuteSQL("INSERT INTO SCOTT.T_RT (ID, NAME, QTY) VALUES (2, 'two', 20)");
    obj->ExecuteSQL("INSERT INTO SCOTT.T_RT (ID, NAME, QTY) VALUES (3, 'it''s', NULL)");
    obj->ExecuteSQL("COMMIT");
    w->close();
  }
  // The editor of T_RT with a change that needs a re-creation: a new column
  // before NAME and QTY's type widened.
  TfrmTable* openChanged() {
    TfrmTable* w = open("T_RT");
    if (!w) return nullptr;
    w->grdColumn()->SetCurrent(tgcName, 2);
    w->btnColInsertClick();
    type(w, tgcName, 2, "NOTE");
    type(w, tgcType, 2, "VARCHAR2");
    type(w, tgcSize, 2, "30");
    type(w, tgcSize, 4, "9");
    server->clearLog();
    return w;
  }
  QStringList rows(const QString& table) {
    return column("SELECT ID, NAME, QTY FROM SCOTT." + table + " ORDER BY ID");
  }
  QStringList backups() {
    return column("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME LIKE 'T_RT\\_%' ESCAPE '\\'");
  }

  bool grantApplied = false;
  const QStringList expectedRows{"1|one|10", "2|two|20", "3|it's|"};
};

TEST_F(TableRoundTrip, RowsIndexAndGrantSurviveTheReCreation) {
  makeTable();
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsCreate());
  w->Compile();
  if (qEnvironmentVariableIsSet("KX_DEBUG_RT"))
    for (const QString& st : server->statements()) std::cerr << st.left(400).toStdString() << "\n----\n";
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(rows("T_RT"), expectedRows);
  EXPECT_EQ(column("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION FROM ALL_TAB_COLUMNS WHERE OWNER = 'SCOTT' "
                   "AND TABLE_NAME = 'T_RT' ORDER BY COLUMN_ID"),
            (QStringList{"ID|NUMBER|22|", "NOTE|VARCHAR2|30|", "NAME|VARCHAR2|20|", "QTY|NUMBER|22|9"}));
  EXPECT_EQ(column("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = 'SCOTT' AND TABLE_NAME = 'T_RT' ORDER BY 1"),
            (QStringList{"PK_T_RT", "T_RT_NAME_IX"}));
  if (grantApplied)
    EXPECT_EQ(column("SELECT GRANTEE, PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = 'SCOTT' AND TABLE_NAME = 'T_RT'"),
              QStringList{"ALLEN|SELECT"});
  else
    EXPECT_TRUE(ddl().contains("GRANT SELECT ON SCOTT.T_RT TO ALLEN"));
  EXPECT_TRUE(backups().isEmpty());  // dropped once the rows were back
  // The segment keeps its size: 65536 bytes are 64K, not another unit.
  bool sized = false;
  for (const QString& st : server->statements())
    if (st.startsWith("CREATE TABLE SCOTT.T_RT\r\n")) sized = st.contains("INITIAL 64K ");
  EXPECT_TRUE(sized);
}

class TableRoundTripFailure : public TableRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(TableRoundTripFailure, NoRowIsLost) {
  const char* patterns[] = {"^CREATE TABLE SCOTT\\.T_RT_\\d", "^DROP TABLE SCOTT\\.T_RT\\s", "^CREATE TABLE SCOTT\\.T_RT\\s",
                            "^INSERT INTO SCOTT\\.T_RT\\s", "^COMMIT\\s*$", "^CREATE INDEX", "^GRANT "};
  makeTable();
  TfrmTable* w = openChanged();
  ASSERT_NE(w, nullptr);
  // The injected failure comes before any scripted answer.
  server->clearScripts();
  server->injectError(patterns[GetParam()], 1652, "unable to extend temp segment by 128 in tablespace TEMP");
  scriptDictionaryGaps(*server);
  if (!grantApplied) accept("^GRANT ");
  QTimer t;
  closeOnFailure(t);
  const bool backupKept = GetParam() >= 1 && GetParam() <= 4;
  if (backupKept) Responder::instance().message("退避したデータはテーブル SCOTT.T_RT_");
  Responder::instance().message("スクリプトの実行中にエラーが発生しました。");
  w->Compile();
  t.stop();
  const QStringList b = backups();
  if (backupKept) {
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(rows(b[0]), expectedRows);  // the rows wait in the named backup
  } else {
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(rows("T_RT"), expectedRows);
  }
}

INSTANTIATE_TEST_SUITE_P(EachStatement, TableRoundTripFailure, ::testing::Range(0, 7));

}  // namespace
