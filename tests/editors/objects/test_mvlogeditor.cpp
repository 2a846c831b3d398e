// The materialized view log editor on "<SAMPLE>" (logs made for each test
// and read from the stand-in's dictionary): key items and filter columns read from the
// loaded log table, a change drops and creates the log of the master.
#include <QListWidget>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/mvlogeditor.h"
#include "editors/objects/objed_fixture.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class MViewLogEditor : public kx::test::ObjEdFixture {
 protected:
  void TearDown() override {
    for (const char* t : {"EMP", "DEPT"}) {
      try {
        obj->ExecuteSQL(QStringLiteral("DROP MATERIALIZED VIEW LOG ON SCOTT.") + t);
      } catch (const std::exception&) {
        // not there
      }
    }
    ObjEdFixture::TearDown();
  }
};

TEST_F(MViewLogEditor, LoadsFrom12201AndRecreates) {
  if (obj->DBVerEx() < 12020001) GTEST_SKIP() << "sample server below 12.2.0.1";
  obj->ExecuteSQL("CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP WITH PRIMARY KEY, ROWID, SEQUENCE (SAL, COMM) "
                  "INCLUDING NEW VALUES");
  server->clearLog();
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
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"DROP MATERIALIZED VIEW LOG ON SCOTT.EMP",
                                "CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP\n"
                                "WITH PRIMARY KEY, ROWID, SEQUENCE\n(SAL,COMM)\nEXCLUDING NEW VALUES"}));
  db::Query& q = obj->OpenSQL("SELECT INCLUDE_NEW_VALUES, FILTER_COLUMNS FROM ALL_MVIEW_LOGS WHERE LOG_OWNER = 'SCOTT' "
                              "AND MASTER = 'EMP'");
  EXPECT_EQ(q.field(0).asString() + "|" + q.field(1).asString(), "NO|YES");
  q.close();
  EXPECT_FALSE(w->chkNewValues()->isChecked());  // reloaded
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
  w->Compile();
  ASSERT_EQ(ddl().size(), 1);
  EXPECT_TRUE(ddl()[0].startsWith("CREATE MATERIALIZED VIEW LOG ON SCOTT.DEPT\nWITH PRIMARY KEY")) << ddl()[0].toStdString();
  EXPECT_EQ(w->windowTitle(), "MATERIALIZED VIEW LOG - SCOTT.DEPT @ " + obj->DatabaseName());
}

}  // namespace
