// The materialized view log editor on "<SAMPLE>" (the stand-in answers for
// a log it does not have yet): key items and filter columns read from the
// loaded log table, a change drops and creates the log of the master.
#include <QListWidget>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/mvlogeditor.h"
#include "editors/objects/objed_fixture.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class MViewLogEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    server->script("FROM ALL_MVIEW_LOGS A, ALL_TABLES B", db::sim::Response::rowsOf(
        {"LOG_TABLE", "ROWIDS", "PRIMARY_KEY", "FILTER_COLUMNS", "PCT_FREE", "PCT_USED", "INI_TRANS", "MAX_TRANS",
         "TABLESPACE_NAME", "INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "LOGGING",
         "CACHE", "OBJECT_ID", "SEQUENCE", "COMMIT_SCN_BASED", "INCLUDE_NEW_VALUES"},
        {{"MLOG$_EMP", "YES", "YES", "YES", 60, 30, 1, 255, "USERS", 65536, QVariant(), 1, 2147483645, QVariant(),
          "YES", "N", "NO", "YES", "NO", "YES"}}), -1);
    // The storage frame's partition read needs views the stand-in lacks.
    server->script("FROM ALL_TAB_PARTITIONS", db::sim::Response::rowsOf({"PARTITION_NAME"}, {}), -1);
    server->script("L.TABLE_NAME = :LOGTABLE", db::sim::Response::rowsOf({"COLUMN_NAME"}, {{"SAL"}, {"COMM"}}), -1);
  }
};

TEST_F(MViewLogEditor, LoadsFrom12201AndRecreates) {
  if (obj->DBVerEx() < 12020001) GTEST_SKIP() << "sample server below 12.2.0.1";
  auto* w = qobject_cast<TfrmMViewlog*>(obj->OpenObject(otMViewLog, "SCOTT", "EMP", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.EMP @ " + obj->DatabaseName());
  EXPECT_EQ(w->LogTable(), "MLOG$_EMP");
  EXPECT_EQ(w->chkKey()->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(w->chkKey()->item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(w->chkKey()->item(3)->checkState(), Qt::Checked);
  EXPECT_EQ(w->chkKey()->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(w->txtKeyColumn()->text(), "SAL,COMM");
  EXPECT_TRUE(w->chkNewValues()->isChecked());
  EXPECT_FALSE(w->Modified());
  // The filter-column query was bound with the loaded log table.
  bool bound = false;
  for (const QString& s : server->statements()) bound = bound || s.contains(":LOGTABLE");
  EXPECT_TRUE(bound);
  w->chkNewValues()->setChecked(false);
  accept("^DROP MATERIALIZED VIEW LOG ON SCOTT\\.EMP");
  accept("^CREATE MATERIALIZED VIEW LOG ON SCOTT\\.EMP");
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"DROP MATERIALIZED VIEW LOG ON SCOTT.EMP",
                                "CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP\n"
                                "WITH PRIMARY KEY, ROWID, SEQUENCE\n(SAL,COMM)\nEXCLUDING NEW VALUES"}));
}

TEST_F(MViewLogEditor, NewLogNeedsItsTable) {
  auto* w = qobject_cast<TfrmMViewlog*>(obj->OpenObject(otMViewLog, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabLog())));
  w->cmbTableName()->setCurrentText("");
  Responder::instance().message("テーブル名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbTableName()->setCurrentText("DEPT");
  if (obj->DBVerEx() >= 12020001) w->chkKey()->item(1)->setCheckState(Qt::Checked);
  accept("^CREATE MATERIALIZED VIEW LOG ON SCOTT\\.DEPT");
  w->Compile();
  ASSERT_EQ(ddl().size(), 1);
  EXPECT_TRUE(ddl()[0].startsWith("CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT\nWITH PRIMARY KEY")) << ddl()[0].toStdString();
  EXPECT_EQ(w->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.DEPT @ " + obj->DatabaseName());
}

}  // namespace
