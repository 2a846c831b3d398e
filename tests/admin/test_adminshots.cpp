// The administration windows at their designed sizes: every caption fits,
// held-with-admin-option lines are red. With KX_SHOT_DIR set the windows are
// also written there as PNG files to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "admin/dustbox.h"
#include "admin/grantwindow.h"
#include "admin/privpanels.h"
#include "admin/profileeditor.h"
#include "admin/rbseditor.h"
#include "admin/storage.h"
#include "admin/roleeditor.h"
#include "admin/usereditor.h"
#include "admin/userlist.h"
#include "app/objlistview.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/treeview.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;

// Each test logs on through AdminFixture and opens one window, then check sizes and grabs it.
class AdminShots : public kx::test::AdminFixture {
 protected:
  // Lays the window out at its size and checks that no caption is cut.
  void check(QWidget* w, QSize size, const char* file) {
    // An editor inside an MDI subwindow is sized through that frame, any other window through
    // itself.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->resize(size);
    frame->show();
    QApplication::processEvents();
    // Grabbing renders the widget and lays it out, so the widths read below are final.
    const QImage shot = w->grab().toImage();  // lays the window out first
    EXPECT_FALSE(shot.isNull());
    // A visible label narrower than its minimum size hint would show cut text. Hidden and empty
    // labels are skipped, and the buttons below are checked the same way.
    for (QLabel* l : w->findChildren<QLabel*>()) {
      if (l->isVisibleTo(w) && !l->text().isEmpty()) {
        EXPECT_GE(l->width(), l->minimumSizeHint().width()) << file << ": " << l->text().toStdString();
      }
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (b->isVisibleTo(w) && !b->text().isEmpty()) {
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << file << ": " << b->text().toStdString();
      }
    }
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    // Nothing is written unless KX_SHOT_DIR is set.
    if (!dir.isEmpty()) shot.save(dir + "/" + file);
  }
};

TEST_F(AdminShots, UserEditorShowsAdminOptionsInRed) {
  // Drops a U7 left from an earlier run; the error when none exists is ignored.
  tryExec("DROP USER U7 CASCADE");
  obj->ExecuteSQL("CREATE USER U7 IDENTIFIED BY abc DEFAULT TABLESPACE USERS");
  obj->ExecuteSQL("GRANT CONNECT TO U7 WITH ADMIN OPTION");
  obj->ExecuteSQL("GRANT CREATE SESSION TO U7 WITH ADMIN OPTION");
  obj->ExecuteSQL("GRANT CREATE TABLE TO U7");
  obj->ExecuteSQL("GRANT SELECT ON SCOTT.EMP TO U7 WITH GRANT OPTION");
  obj->ExecuteSQL("GRANT UPDATE ON SCOTT.DEPT TO U7");
  TfrmUser* w = open<TfrmUser>(otUser2, "U7");
  ASSERT_NE(w, nullptr);
  TfraPrivPanels* p = w->privs();
  // Gives the foreground of the first item with that text, or an invalid color when none matches.
  auto color = [](QListWidget* l, const QString& text) {
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == text) return l->item(i)->foreground().color();
    return QColor();
  };
  // Roles and system privileges held WITH ADMIN OPTION are red, as are object privileges held WITH
  // GRANT OPTION; plain grants are not.
  EXPECT_EQ(color(p->chkRole(), "CONNECT"), QColor(Qt::red));
  EXPECT_EQ(color(p->chkSys(), "CREATE SESSION"), QColor(Qt::red));
  EXPECT_NE(color(p->chkSys(), "CREATE TABLE"), QColor(Qt::red));
  EXPECT_EQ(color(p->lstObj(), "SELECT ON SCOTT.EMP"), QColor(Qt::red));
  EXPECT_NE(color(p->lstObj(), "UPDATE ON SCOTT.DEPT"), QColor(Qt::red));
  check(w, QSize(933, 590), "admin-user.png");
  // The editor is closed before the user it shows is dropped.
  w->actExitExecute();
  obj->ExecuteSQL("DROP USER U7 CASCADE");
}

TEST_F(AdminShots, ProfileEditorFitsItsLimits) {
  TfrmProfile* w = open<TfrmProfile>(otProfile, "DEFAULT");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->grpPassword()->isVisibleTo(w));
  check(w, QSize(760, 560), "admin-profile.png");
}

TEST_F(AdminShots, RoleAndRollbackSegmentEditors) {
  TfrmRole* r = open<TfrmRole>(otRole, "DBA");
  ASSERT_NE(r, nullptr);
  // DBA has no password, so the no-password choice is checked.
  EXPECT_TRUE(r->rdoPassNo()->isChecked());
  check(r, QSize(933, 406), "admin-role.png");
  TfrmRBS* b = open<TfrmRBS>(otRollbackSegment, "SYSTEM");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->UndoAuto());  // the sample runs automatic undo
  // The SYSTEM segment has no optimal size, so the box is empty.
  EXPECT_EQ(b->cmbOptimal()->currentText(), "");
  check(b, QSize(720, 330), "admin-rbs.png");
}

TEST_F(AdminShots, ObjectPrivilegeWindow) {
  tryExec("DROP USER U8 CASCADE");
  obj->ExecuteSQL("CREATE USER U8 IDENTIFIED BY abc");
  obj->ExecuteSQL("GRANT SELECT ON SCOTT.EMP TO U8 WITH GRANT OPTION");
  QTreeWidgetItem* scott = nullptr;
  // Looks for SCOTT among the children of each top-level node of the object tree, stopping at the
  // first match.
  for (int i = 0; i < obj->lstTree()->topLevelItemCount() && !scott; ++i)
    for (int j = 0; j < obj->lstTree()->topLevelItem(i)->childCount(); ++j)
      if (obj->lstTree()->topLevelItem(i)->child(j)->text(0) == "SCOTT") scott = obj->lstTree()->topLevelItem(i)->child(j);
  ASSERT_NE(scott, nullptr);
  for (int j = 0; j < scott->childCount(); ++j)
    if (scott->child(j)->text(0) == "TABLE") obj->lstTree()->setCurrentItem(scott->child(j));
  for (int i = 0; i < obj->lstObject()->RowCount(); ++i)
    if (obj->lstObject()->RowText(i, 0) == "EMP" || obj->lstObject()->RowText(i, 0) == "DEPT")
      obj->lstObject()->SetRowSelected(i, true);
  // The grant window works on the objects selected in the list.
  TfrmGrant* w = TfrmGrant::Create(obj);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->SelectGrantee("U8"));
  EXPECT_EQ(w->chkGrant()->GetStateL(7), cbGrayed);  // SELECT on one of two tables
  check(w, QSize(760, 560), "admin-grant.png");
  w->close();
  obj->ExecuteSQL("DROP USER U8 CASCADE");
}

TEST_F(AdminShots, RecycleBin) {
  tryExec("DROP TABLE SCOTT.KX_SHOT1 PURGE");
  obj->ExecuteSQL("CREATE TABLE SCOTT.KX_SHOT1 (A NUMBER)");
  obj->ExecuteSQL("CREATE INDEX SCOTT.KX_SHOT1_I ON SCOTT.KX_SHOT1 (A)");
  // The dropped table and its index both go to the recycle bin, hence at least two rows.
  obj->ExecuteSQL("DROP TABLE SCOTT.KX_SHOT1");
  TfrmDustBox* w = TfrmDustBox::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->lstDustBox->topLevelItemCount(), 2);
  w->lstDustBox->topLevelItem(0)->setSelected(true);
  check(w, QSize(760, 330), "dustbox.png");
  w->close();
  // Empties the bin. The PURGE TABLE after it may find nothing, so its error is ignored.
  obj->ExecuteSQL("PURGE RECYCLEBIN");
  tryExec("PURGE TABLE SCOTT.KX_SHOT1");
}

TEST_F(AdminShots, UserList) {
  tryExec("DROP USER KX_LOCKED CASCADE");
  // A locked account gives the list a row in the locked state beside the others.
  obj->ExecuteSQL("CREATE USER KX_LOCKED IDENTIFIED BY abc ACCOUNT LOCK");
  TfrmUserList* w = TfrmUserList::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->lstObject->topLevelItemCount(), 2);
  w->lstObject->topLevelItem(0)->setSelected(true);
  check(w, QSize(1000, 360), "userlist.png");
  // The profile tab is checked at the same size as the user tab.
  w->pagUsrList->setCurrentWidget(w->tabProfile);
  check(w, QSize(1000, 360), "userlist-profiles.png");
  w->close();
  tryExec("DROP USER KX_LOCKED CASCADE");
}

TEST_F(AdminShots, StorageWindow) {
  TfrmStorage* w = TfrmStorage::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->lstObject->topLevelItemCount(), 5);
  w->lstObject->topLevelItem(1)->setSelected(true);
  check(w, QSize(1000, 330), "storage.png");
  // Each tab is grabbed and checked in turn.
  w->pagStorage->setCurrentWidget(w->tabFile);
  check(w, QSize(1000, 330), "storage-files.png");
  w->pagStorage->setCurrentWidget(w->tabDir);
  check(w, QSize(1000, 330), "storage-dirs.png");
  w->close();
}

}  // namespace
