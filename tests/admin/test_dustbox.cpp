// The recycle bin window on "<SAMPLE>" as SYSTEM, and its statements.
#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QTreeWidget>

#include "admin/adminlists.h"
#include "admin/dustbox.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/ui/kxui.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using db::sim::Response;
using kx::test::Responder;

// Recycle-bin names are system generated and must be quoted whole
// (SQL Language Reference, PURGE and FLASHBACK TABLE).
TEST(RecycleBinSql, Statements) {
  // Each case computes its statement when the array is built, so a throwing builder fails the test
  // before any comparison runs.
  struct Case {
    QString got, want;
  } cases[] = {
      {RecycleBinPurgeSQL(45, "SCOTT", "BIN$ANbliLHaSiu02xI+zbvDvQ==$0"),
       "PURGE TABLE SCOTT.\"BIN$ANbliLHaSiu02xI+zbvDvQ==$0\""},
      {RecycleBinPurgeSQL(46, "SCOTT", "BIN$ANbliLHaSiu02xI+zbvDvQ==$0"),
       "PURGE INDEX SCOTT.\"BIN$ANbliLHaSiu02xI+zbvDvQ==$0\""},
      {RecycleBinPurgeSQL(-1, "SCOTT", "BIN$x==$0"), ""},   // LOB segment
      {RecycleBinPurgeSQL(57, "SCOTT", "BIN$x==$0"), ""},   // trigger
      {RecycleBinPurgeSQL(45, "Mixed", "BIN$a\"b==$0"), "PURGE TABLE \"Mixed\".\"BIN$a\"\"b==$0\""},
      // the chosen row, by its recycle-bin name
      {RecycleBinRestoreSQL("SCOTT", "BIN$ANbliLHaSiu02xI+zbvDvQ==$0"),
       "FLASHBACK TABLE SCOTT.\"BIN$ANbliLHaSiu02xI+zbvDvQ==$0\" TO BEFORE DROP"},
      {RecycleBinEmptySQL("SysDBA"), "PURGE DBA_RECYCLEBIN"},
      {RecycleBinEmptySQL("SysOper"), "PURGE DBA_RECYCLEBIN"},
      {RecycleBinEmptySQL("Normal"), "PURGE RECYCLEBIN"},
      {RecycleBinEmptySQL(""), "PURGE RECYCLEBIN"},
      {RecycleBinQuery(true),
       "SELECT ORIGINAL_NAME, OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
       "CAN_UNDROP, CAN_PURGE, SPACE FROM DBA_RECYCLEBIN"},
      {RecycleBinQuery(false),
       "SELECT ORIGINAL_NAME, '' OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
       "CAN_UNDROP, CAN_PURGE, SPACE FROM USER_RECYCLEBIN"},
  };
  // Every case is checked even after a mismatch, since EXPECT_EQ does not stop the loop.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each test drives one recycle-bin window held in w; openWindow must run before row, select or any
// use of w.
class DustBox : public kx::test::AdminFixture {
 protected:
  // w is a QPointer, so it is already null if the window deleted itself; close and delete then do
  // nothing.
  void TearDown() override {
    if (w) w->close();
    // The window is closed and freed before the fixture's own teardown runs.
    delete w;
    kx::test::AdminFixture::TearDown();
  }
  // ShowWindow returns nullptr when a window for this connection already exists, so w is null and
  // the size and focus steps are skipped.
  TfrmDustBox* openWindow() {
    w = TfrmDustBox::ShowWindow(obj);
    if (w) {
      w->resize(1100, 300);
      w->setFocus();
    }
    return w;
  }
  // Matches column 2, the recycle-bin object name, which stays unique when the same table was
  // dropped twice; returns nullptr when no row matches, which the tests use to check that a row
  // was removed.
  QTreeWidgetItem* row(const QString& binName) const {
    for (int i = 0; i < w->lstDustBox->topLevelItemCount(); ++i)
      if (w->lstDustBox->topLevelItem(i)->text(2) == binName) return w->lstDustBox->topLevelItem(i);
    return nullptr;
  }
  // Clears first so the selection is exactly the given items; the window's action states follow
  // the selection.
  void select(std::initializer_list<QTreeWidgetItem*> items) {
    w->lstDustBox->clearSelection();
    for (QTreeWidgetItem* it : items) it->setSelected(true);
  }
  // Matches on the original name and TYPE = 'TABLE', so it gives one answer only while a single
  // dropped version of that table is in the bin.
  QString binOf(const QString& original) {
    return lookup("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = :1 AND TYPE = 'TABLE'",
                  {original});
  }
  QPointer<TfrmDustBox> w;
};

TEST_F(DustBox, TwoVersionsRestoreTheChosenRowPurgeAndEmpty) {
  tryExec("DROP TABLE SCOTT.KX_BIN1 PURGE");
  obj->ExecuteSQL("CREATE TABLE SCOTT.KX_BIN1 (A NUMBER)");
  obj->ExecuteSQL("DROP TABLE SCOTT.KX_BIN1");
  // Read right after the first drop, while only one KX_BIN1 version is in the bin.
  const QString older = binOf("KX_BIN1");
  obj->ExecuteSQL("CREATE TABLE SCOTT.KX_BIN1 (B VARCHAR2(10), C DATE)");
  obj->ExecuteSQL("CREATE INDEX SCOTT.KX_BIN1_I ON SCOTT.KX_BIN1 (B)");
  obj->ExecuteSQL("DROP TABLE SCOTT.KX_BIN1");
  ASSERT_FALSE(older.isEmpty());
  // With both versions dropped, the newer one is the table row whose bin name differs from the
  // older one.
  const QString newer =
      lookup("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = 'KX_BIN1' "
             "AND TYPE = 'TABLE' AND OBJECT_NAME <> :1",
             {older});
  // The index was dropped together with the second table version.
  const QString index =
      lookup("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = 'KX_BIN1_I'");
  ASSERT_FALSE(newer.isEmpty());
  ASSERT_FALSE(index.isEmpty());

  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(w->windowTitle(), "ごみ箱 - " + obj->ConnectionKey());
  // A second ShowWindow for the same connection opens nothing and returns nullptr.
  EXPECT_EQ(TfrmDustBox::ShowWindow(obj), nullptr);  // the open one comes forward
  QTreeWidgetItem* oldRow = row(older);
  QTreeWidgetItem* idxRow = row(index);
  ASSERT_NE(oldRow, nullptr);
  ASSERT_NE(idxRow, nullptr);
  // Column 0 holds the original name, column 1 the owner and column 4 the type.
  EXPECT_EQ(oldRow->text(0), "KX_BIN1");
  EXPECT_EQ(oldRow->text(1), "SCOTT");
  EXPECT_EQ(oldRow->text(4), "TABLE");
  EXPECT_EQ(idxRow->text(4), "INDEX");
  // Emptying the bin is offered because the list is not empty.
  EXPECT_TRUE(w->actAllPurge->isEnabled());

  // Nothing selected: neither restore nor purge.
  w->lstDustBox->clearSelection();
  EXPECT_FALSE(w->actFlashBack->isEnabled());
  EXPECT_FALSE(w->actPurge->isEnabled());
  // An index first: purge only.
  select({idxRow});
  // An index row cannot be restored, so only purge is offered.
  EXPECT_FALSE(w->actFlashBack->isEnabled());
  EXPECT_TRUE(w->actPurge->isEnabled());

  // The older version, chosen by its row, is the one restored. The stand-in
  // does not restore yet: the statement is answered as Oracle would.
  server->script("^FLASHBACK TABLE", Response::affectedRows(0));
  select({oldRow});
  ASSERT_TRUE(w->actFlashBack->isEnabled());
  // The log is cleared so ddl() returns only what the restore sends.
  server->clearLog();
  // The confirmation is answered Yes, and the success message is expected next.
  Responder::instance().message("オブジェクトを復元しますか？", ui::IDYES);
  Responder::instance().message("オブジェクトが復元されました。");
  w->actFlashBack->trigger();
  // The statement names the older version by its bin name rather than by KX_BIN1, so the selected
  // row, not the newest drop, is the one restored.
  EXPECT_EQ(ddl(), QStringList{"FLASHBACK TABLE SCOTT.\"" + older + "\" TO BEFORE DROP"});
  // Scripted replies are removed so the purges below reach the server.
  server->clearScripts();

  // No on the question runs nothing.
  select({row(newer)});
  server->clearLog();
  Responder::instance().message("オブジェクトをごみ箱から削除しますか？", ui::IDNO);
  w->actPurge->trigger();
  // Answering No to the confirmation sends no statement.
  EXPECT_TRUE(ddl().isEmpty());

  // The newer version with its index: purging the table takes the index
  // (Oracle answers ORA-38307 for the index then), and both are gone.
  select({row(newer), row(index)});
  server->clearLog();
  Responder::instance().message("オブジェクトをごみ箱から削除しますか？", ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actPurge->trigger();
  // One statement per selected row, in selection order: the table first, then its index.
  EXPECT_EQ(ddl(), (QStringList{"PURGE TABLE SCOTT.\"" + newer + "\"", "PURGE INDEX SCOTT.\"" + index + "\""}));
  // After the purges the list is reloaded, and neither row is listed any more.
  EXPECT_EQ(row(newer), nullptr);
  EXPECT_EQ(row(index), nullptr);
  // Purging the newer version leaves the older version's row listed.
  ASSERT_NE(row(older), nullptr);

  // Emptying on a normal logon empties SYSTEM's own bin only; SCOTT's
  // older version stays listed.
  server->clearLog();
  Responder::instance().message("ごみ箱にあるオブジェクトをすべて削除します。よろしいですか？", ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actAllPurge->trigger();
  // RecycleBinEmptySQL gives the plain PURGE RECYCLEBIN here, the form it returns for a "Normal"
  // or empty privilege.
  EXPECT_EQ(ddl(), QStringList{"PURGE RECYCLEBIN"});
  // The reload after emptying still lists SCOTT's older version.
  EXPECT_NE(row(older), nullptr);

  // The purge runs outside the window, so it is reloaded by hand to see the change.
  obj->ExecuteSQL("PURGE TABLE SCOTT.\"" + older + "\"");
  w->Reload(w);
  EXPECT_EQ(row(older), nullptr);
}

TEST_F(DustBox, FailingPurgeStopsAndKeepsTheList) {
  tryExec("DROP TABLE SCOTT.KX_BIN2 PURGE");
  obj->ExecuteSQL("CREATE TABLE SCOTT.KX_BIN2 (A NUMBER)");
  obj->ExecuteSQL("DROP TABLE SCOTT.KX_BIN2");
  ASSERT_NE(openWindow(), nullptr);
  QTreeWidgetItem* it = nullptr;
  // Found by original name in column 0, and the last match wins.
  for (int i = 0; i < w->lstDustBox->topLevelItemCount(); ++i)
    if (w->lstDustBox->topLevelItem(i)->text(0) == "KX_BIN2") it = w->lstDustBox->topLevelItem(i);
  ASSERT_NE(it, nullptr);
  select({it});
  // Any PURGE TABLE now fails with ORA-38307.
  server->script("^PURGE TABLE", Response::error(38307, "object not in RECYCLE BIN"));
  Responder::instance().message("オブジェクトをごみ箱から削除しますか？", ui::IDYES);
  QString error;
  // The handler stores the database error's message, or "other" for any other exception, so the
  // test can inspect the failure.
  ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      error = ex.message();
    } catch (...) {
      error = "other";
    }
  });
  w->actPurge->trigger();
  // The handler is reset so later tests do not write into this local string.
  ui::KxApplication::setErrorHandler(nullptr);
  EXPECT_TRUE(error.startsWith("ORA-38307")) << error.toStdString();
  // No success message, the entry still listed.
  EXPECT_FALSE(Responder::instance().shown().contains("オブジェクトが削除されました。"));
  bool listed = false;
  for (int i = 0; i < w->lstDustBox->topLevelItemCount(); ++i)
    listed |= w->lstDustBox->topLevelItem(i)->text(0) == "KX_BIN2";
  EXPECT_TRUE(listed);
  // Purging through the connection after the scripted error is removed; tryExec ignores the
  // failure if the table is already gone.
  server->clearScripts();
  obj->ExecuteSQL("PURGE RECYCLEBIN");
  tryExec("PURGE TABLE SCOTT.KX_BIN2");
}

TEST_F(DustBox, NoDictionaryAccessWarnsAndEmptyBinDisablesEmptying) {
  // The pattern ends with $, so only statements ending in FROM DBA_RECYCLEBIN fail with ORA-00942,
  // which is the listing query that RecycleBinQuery(true) builds.
  server->script("FROM DBA_RECYCLEBIN$", Response::error(942, "table or view does not exist"));
  Responder::instance().message("権限が不足している為、情報を表示する事が出来ません。");
  ASSERT_NE(openWindow(), nullptr);
  // The failed listing leaves the list empty, so every action is disabled.
  EXPECT_EQ(w->lstDustBox->topLevelItemCount(), 0);
  EXPECT_FALSE(w->actAllPurge->isEnabled());
  EXPECT_FALSE(w->actFlashBack->isEnabled());
  EXPECT_FALSE(w->actPurge->isEnabled());
}

}  // namespace
