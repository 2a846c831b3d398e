// The rollback segment editor (manual and automatic undo) and the object
// privilege window on "<SAMPLE>" as SYSTEM.
#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>

#include "admin/adminddl.h"
#include "admin/grantwindow.h"
#include "admin/rbseditor.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "platform/ui/kxui.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using kx::test::Responder;
using db::sim::Response;

// Tests on a database that uses manual undo management, where rollback segments can be changed.
class RbsEditor : public kx::test::ManualUndoFixture {
 protected:
  // The segment RBS1, made and brought online as a DBA would.
  void rbs1() {
    // Storage values the editor is expected to read back: 1M extents, MAXEXTENTS 100 and OPTIMAL
    // 4M.
    obj->ExecuteSQL("CREATE ROLLBACK SEGMENT RBS1 TABLESPACE RBS STORAGE (INITIAL 1M NEXT 1M MINEXTENTS 2 MAXEXTENTS 100 OPTIMAL 4M)");
    obj->ExecuteSQL("ALTER ROLLBACK SEGMENT RBS1 ONLINE");
    // The log is cleared so ddl() shows only what the editor sends.
    server->clearLog();
  }
};

TEST_F(RbsEditor, ManualUndoChangesShrinksAndDrops) {
  // The rest of the test needs manual undo management.
  ASSERT_EQ(lookup("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'undo_management'"), "MANUAL");
  // A second tablespace with uniform extents, for moving the segment.
  obj->ExecuteSQL("CREATE TABLESPACE RBS_B DATAFILE '/u01/app/oracle/oradata/ORCL/rbs02.dbf' SIZE 50M "
                  "EXTENT MANAGEMENT LOCAL UNIFORM SIZE 1M");
  rbs1();
  TfrmRBS* w = open<TfrmRBS>(otRollbackSegment, "RBS1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "ROLLBACK SEGMENT - RBS1 @ " + obj->DatabaseName());
  EXPECT_FALSE(w->chkPublic()->isChecked());
  EXPECT_TRUE(w->chkOnline()->isChecked());
  // INITIAL 1M is shown as the number 1 with the unit MB.
  EXPECT_EQ(w->txtInit()->text(), "1");
  EXPECT_EQ(w->cmbInit()->currentText(), "MB");
  EXPECT_EQ(w->txtOptimal()->text(), "4");
  // Shrink is offered for a saved segment that is online.
  EXPECT_TRUE(w->actShrink()->isEnabled());

  w->txtMax()->setText("200");
  // Editing any field disables shrink until the changes are saved.
  EXPECT_FALSE(w->actShrink()->isEnabled());  // not over unsaved changes
  server->clearLog();
  w->Compile();
  // An alter sends only the changed storage clause.
  EXPECT_EQ(ddl(), QStringList{"ALTER ROLLBACK SEGMENT RBS1\nSTORAGE( MAXEXTENTS 200)"});
  EXPECT_EQ(lookup("SELECT MAX_EXTENTS FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS1'"), "200");

  // another tablespace: made again there, online as before
  w->cmbTBS()->setCurrentText("RBS_B");
  server->clearLog();
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"ALTER ROLLBACK SEGMENT RBS1 OFFLINE", "DROP ROLLBACK SEGMENT RBS1",
                                "CREATE ROLLBACK SEGMENT RBS1\nTABLESPACE RBS_B\n"
                                "STORAGE(INITIAL 1M NEXT 1M MINEXTENTS 2 MAXEXTENTS 200 OPTIMAL 4M)",
                                "ALTER ROLLBACK SEGMENT RBS1 ONLINE"}));
  EXPECT_EQ(lookup("SELECT TABLESPACE_NAME || ' ' || STATUS FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS1'"), "RBS_B ONLINE");
  // OPTIMAL 4M survives the re-creation: 4 × 1048576 = 4194304 bytes.
  EXPECT_EQ(lookup("SELECT R.OPTSIZE FROM V$ROLLSTAT R, V$ROLLNAME N WHERE R.USN = N.USN AND N.NAME = 'RBS1'"), "4194304");

  server->clearLog();
  // The shrink confirmation is answered Yes.
  Responder::instance().message("最適サイズに縮小しますか？", ui::IDYES);
  w->actShrink()->trigger();
  EXPECT_EQ(ddl(), QStringList{"ALTER ROLLBACK SEGMENT RBS1 SHRINK"});

  // only an offline segment can be dropped
  w->chkOnline()->setChecked(false);
  server->clearLog();
  w->Compile();
  // Clearing Online sends only the OFFLINE statement.
  EXPECT_EQ(ddl(), QStringList{"ALTER ROLLBACK SEGMENT RBS1 OFFLINE"});
  server->clearLog();
  Responder::instance().message("オブジェクトを削除しますか？", ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  // Delete is called directly after the segment has gone offline.
  w->actDeleteExecute();
  EXPECT_EQ(ddl(), QStringList{"DROP ROLLBACK SEGMENT RBS1"});
  EXPECT_EQ(lookup("SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS1'"), "0");
}

TEST_F(RbsEditor, NewSegmentWithUnits) {
  TfrmRBS* w = open<TfrmRBS>(otRollbackSegment, "");
  ASSERT_NE(w, nullptr);
  // A new segment has nothing to shrink.
  EXPECT_FALSE(w->actShrink()->isEnabled());
  w->txtName()->setText("RBS2");
  w->cmbTBS()->setCurrentText("RBS");
  w->txtInit()->setText("2");
  w->cmbInit()->setCurrentText("MB");
  // A size with no unit chosen is sent without a suffix, meaning bytes.
  w->txtNext()->setText("512");  // no unit: bytes
  w->chkOnline()->setChecked(true);
  server->clearLog();
  w->Compile();
  // Only the storage values that were filled in appear in STORAGE, and ONLINE follows as a
  // separate statement.
  EXPECT_EQ(ddl(), (QStringList{"CREATE ROLLBACK SEGMENT RBS2\nTABLESPACE RBS\nSTORAGE(INITIAL 2M NEXT 512)",
                                "ALTER ROLLBACK SEGMENT RBS2 ONLINE"}));
  // 2M reads back as 2 × 1048576 = 2097152 bytes, and 512 stays 512.
  EXPECT_EQ(lookup("SELECT INITIAL_EXTENT || ' ' || NEXT_EXTENT || ' ' || STATUS FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS2'"),
            "2097152 512 ONLINE");
}

TEST_F(RbsEditor, CreateInAnAutoallocateTablespaceShowsOraclesError) {
  TfrmRBS* w = open<TfrmRBS>(otRollbackSegment, "");
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("RBS3");
  w->cmbTBS()->setCurrentText("USERS");
  server->clearLog();
  // execUser is closed before the compile, and its lastLog is read afterwards.
  execUser.close();
  // The editor reports that the changes were not saved.
  Responder::instance().message("変更は保存されていません");
  w->Compile();
  EXPECT_TRUE(execUser.lastLog().join("\n").contains("ORA-25151")) << execUser.lastLog().join("\n").toStdString();
  // The failed create leaves the editor in new-object mode, and no segment exists.
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(lookup("SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS3'"), "0");
}

// The sample runs automatic undo: SYSTEM's segment is shown, nothing changes.
class RbsEditorAutoUndo : public kx::test::AdminFixture {};

TEST_F(RbsEditorAutoUndo, AutomaticUndoOnlyShows) {
  TfrmRBS* w = open<TfrmRBS>(otRollbackSegment, "SYSTEM");
  ASSERT_NE(w, nullptr);
  // The editor detects automatic undo and shows the segment read-only.
  EXPECT_TRUE(w->UndoAuto());
  EXPECT_FALSE(w->chkPublic()->isChecked());
  EXPECT_TRUE(w->chkOnline()->isChecked());
  EXPECT_EQ(w->txtOptimal()->text(), "");
  // The initial extent is shown as 112 with the unit KB.
  EXPECT_EQ(w->txtInit()->text(), "112");
  EXPECT_EQ(w->cmbInit()->currentText(), "KB");
  w->chkOnline()->setChecked(false);
  // Under automatic undo, clearing Online does not count as a change, so compile, delete and
  // shrink stay disabled.
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  EXPECT_FALSE(w->actDelete()->isEnabled());
  EXPECT_FALSE(w->actShrink()->isEnabled());
  server->clearLog();
  // Calling shrink directly still sends nothing.
  w->actShrinkExecute();
  EXPECT_TRUE(ddl().isEmpty());
}

class GrantWindow : public kx::test::AdminFixture {
 protected:
  // Searches column 0 of n's direct children; a null n gives nullptr.
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  // Shows the owner's objects of the type and selects the named ones.
  void select(const QString& type, const QStringList& names, const QString& owner = "SCOTT") {
    QTreeWidgetItem* scott = nullptr;
    for (int i = 0; i < obj->lstTree()->topLevelItemCount() && !scott; ++i)
      scott = child(obj->lstTree()->topLevelItem(i), owner);
    ASSERT_NE(scott, nullptr);
    // The owner's child labels are gathered only for the failure message below.
    QStringList kinds;
    for (int i = 0; i < scott->childCount(); ++i) kinds << scott->child(i)->text(0);
    ASSERT_NE(child(scott, type), nullptr) << kinds.join(",").toStdString();
    obj->lstTree()->setCurrentItem(child(scott, type));
    obj->lstObject()->clearSelection();
    for (const QString& n : names) {
      int row = -1;
      for (int i = 0; i < obj->lstObject()->RowCount(); ++i)
        if (obj->lstObject()->RowText(i, 0) == n) row = i;
      ASSERT_GE(row, 0) << n.toStdString();
      obj->lstObject()->SetRowSelected(row, true);
    }
  }
  // Index of the privilege in GrantLines(), which is also its row in the check list; -1 if the
  // privilege is not there.
  static int line(const char* privilege) {
    for (int i = 0; i < GrantLines().size(); ++i)
      if (GrantLines()[i].privilege == QLatin1String(privilege)) return i;
    return -1;
  }
  // Answers the grant confirmation Yes and expects the success message, then compiles.
  void run(TfrmGrant* w) {
    Responder::instance().message("権限を付与しますか？", ui::IDYES);
    Responder::instance().message("権限を付与しました。");
    w->Compile();
  }
};

TEST_F(GrantWindow, GrantsAndRevokesOnTheSelection) {
  tryExec("DROP USER U6 CASCADE");
  obj->ExecuteSQL("CREATE USER U6 IDENTIFIED BY abc");
  select("TABLE", {"EMP"});
  // The grant tool opens the window for the selected objects, and Find returns the window open on
  // this connection.
  ASSERT_TRUE(RunObjectListTool("actGrant", ObjectListToolCall{obj, obj->SelectedObjects(), QString(), 0, QString()}));
  TfrmGrant* w = TfrmGrant::Find(obj);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "権限付与 - SYSTEM @ " + obj->DatabaseName());
  // Running is disabled until a grantee is chosen.
  EXPECT_FALSE(w->actExec()->isEnabled());
  ASSERT_TRUE(w->SelectGrantee("U6"));
  EXPECT_TRUE(w->actExec()->isEnabled());
  TkxCheckListBox* c = w->chkGrant();
  // For a table, SELECT can be checked but EXECUTE and READ cannot.
  EXPECT_TRUE(c->GetItemEnabledL(line("SELECT")));
  EXPECT_FALSE(c->GetItemEnabledL(line("EXECUTE")));
  EXPECT_FALSE(c->GetItemEnabledL(line("READ")));
  c->ToggleL(line("SELECT"));
  EXPECT_TRUE(w->Modified());
  server->clearLog();
  run(w);
  EXPECT_EQ(ddl(), QStringList{"GRANT SELECT ON SCOTT.EMP TO U6"});
  EXPECT_EQ(lookup("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'U6' AND TABLE_NAME = 'EMP'"), "SELECT");
  // After the grant the state is read back from the dictionary, so SELECT shows checked and
  // nothing is pending.
  EXPECT_EQ(c->GetStateL(line("SELECT")), cbChecked);
  EXPECT_FALSE(w->Modified());

  select("PROCEDURE", {"RAISE_SAL"});
  // The window reads the new selection only when GetSelectedObjects and then ShowGrant are called
  // in this order.
  w->GetSelectedObjects();
  w->ShowGrant();
  EXPECT_TRUE(c->GetItemEnabledL(line("EXECUTE")));
  EXPECT_FALSE(c->GetItemEnabledL(line("SELECT")));
  c->ToggleL(line("EXECUTE"));
  server->clearLog();
  run(w);
  EXPECT_EQ(ddl(), QStringList{"GRANT EXECUTE ON SCOTT.RAISE_SAL TO U6"});
  // The grant list shows one row per grantee and privilege held on the selected object.
  ASSERT_EQ(w->lstGrant()->topLevelItemCount(), 1);
  QTreeWidgetItem* g = w->lstGrant()->topLevelItem(0);
  EXPECT_EQ(g->text(0), "U6");
  EXPECT_EQ(g->text(1), "EXECUTE");
  g->setSelected(true);
  server->clearLog();
  // The revoke dialog's two check boxes are both left unchecked, so the REVOKE carries no extra
  // clause; compare the FORCE sent when the second box is ticked in the user test.
  Responder::instance().messageWithChecks("オブジェクト権限を取り消しますか？", {false, false}, ui::IDYES);
  Responder::instance().message("権限を取り消しました。");
  w->popRevokeClick();
  EXPECT_EQ(ddl(), QStringList{"REVOKE EXECUTE ON SCOTT.RAISE_SAL FROM U6"});
  EXPECT_EQ(w->lstGrant()->topLevelItemCount(), 0);
  EXPECT_EQ(lookup("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'U6' AND TABLE_NAME = 'RAISE_SAL'"), "");

  // SELECT held on one of two tables: grayed; unchecking revokes on both,
  // and the table where nothing is held (ORA-01927) is passed over.
  select("TABLE", {"DEPT", "EMP"});
  w->GetSelectedObjects();
  w->ShowGrant();
  // SELECT is held on EMP but not on DEPT, so its box starts grayed.
  ASSERT_EQ(c->GetStateL(line("SELECT")), cbGrayed);
  c->ToggleL(line("SELECT"));  // grayed -> checked
  c->ToggleL(line("SELECT"));  // checked -> unchecked
  // Revoking SELECT on DEPT fails with ORA-01927.
  server->injectError("^REVOKE SELECT ON SCOTT\\.DEPT ", 1927, "cannot REVOKE privileges you did not grant");
  server->clearLog();
  run(w);
  // Both revokes are sent in selection order; the DEPT failure is passed over and EMP is still
  // revoked.
  EXPECT_EQ(ddl(), (QStringList{"REVOKE SELECT ON SCOTT.DEPT FROM U6", "REVOKE SELECT ON SCOTT.EMP FROM U6"}));
  EXPECT_EQ(lookup("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'U6'"), "");
  // After the reload nothing is held on either table, so the box shows unchecked.
  EXPECT_EQ(c->GetStateL(line("SELECT")), cbUnchecked);
  obj->ExecuteSQL("DROP USER U6 CASCADE");
}

}  // namespace
