// The tables-and-columns window on "<SAMPLE>": lists, find boxes, key marks
// and the names and skeletons it puts on the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>

#include "support/testenv.h"
#include "app/apphooks.h"
#include "app/test_objlist_fixture.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "sqlexec/fieldwindow.h"
#include "sqlexec/registerwindows.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

class FieldWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    RegisterWindows();
    ASSERT_TRUE(app::RunFieldWindow(obj, QString(), "EMP"));
    w = TfrmField::FieldWindow(obj);
    ASSERT_NE(w, nullptr);
  }
  void select(QListWidget* l, const QStringList& names) {
    l->clearSelection();
    for (int i = 0; i < l->count(); ++i)
      if (names.contains(l->item(i)->text())) l->item(i)->setSelected(true);
  }
  void selectColumns(const QStringList& captions) {
    w->lstColumn->clearSelection();
    for (int i = 0; i < w->lstColumn->topLevelItemCount(); ++i)
      if (captions.contains(w->lstColumn->topLevelItem(i)->text(0))) w->lstColumn->topLevelItem(i)->setSelected(true);
  }
  QTreeWidgetItem* column(const QString& caption) {
    for (int i = 0; i < w->lstColumn->topLevelItemCount(); ++i)
      if (w->lstColumn->topLevelItem(i)->text(0) == caption) return w->lstColumn->topLevelItem(i);
    return nullptr;
  }
  // The clipboard without blanks (the layout is the user's formatter setting).
  std::string clip() const {
    return QApplication::clipboard()->text().remove(QRegularExpression("\\s")).toUpper().toStdString();
  }
  TfrmObject* obj = nullptr;
  TfrmField* w = nullptr;
};

TEST_F(FieldWindow, OpensOnTheNamedTableWithItsColumnsAndKey) {
  EXPECT_EQ(w->cmbOwner->currentText(), "SCOTT");
  ASSERT_TRUE(w->lstTable->currentItem());
  EXPECT_EQ(w->lstTable->currentItem()->text(), "EMP");
  ASSERT_NE(column("EMPNO"), nullptr);
  EXPECT_EQ(column("EMPNO")->text(1), "NUMBER(4,0)");  // precision and scale as the dictionary has them
  EXPECT_FALSE(column("EMPNO")->icon(0).isNull());  // key column
  EXPECT_TRUE(column("ENAME")->icon(0).isNull());
  EXPECT_EQ(column("ENAME")->text(1), "VARCHAR2(10)");
  // a second open of the same connection reuses the window
  ASSERT_TRUE(app::RunFieldWindow(obj, QString(), "DEPT"));
  EXPECT_EQ(TfrmField::FieldWindow(obj), w);
  EXPECT_EQ(w->lstTable->currentItem()->text(), "DEPT");
}

TEST_F(FieldWindow, SkeletonsOfOneTable) {
  select(w->lstTable, {"EMP"});
  selectColumns({"EMPNO", "ENAME"});
  w->mnuCopySelectClick();
  EXPECT_EQ(clip(), "SELECTEMPNO,ENAMEFROMEMP");
  w->mnuCopyInsertClick();
  EXPECT_EQ(clip(), "INSERTINTOEMP(EMPNO,ENAME)VALUES()");
  w->mnuCopyUpdateClick();
  EXPECT_EQ(clip(), "UPDATEEMPSETEMPNO=,ENAME=");
  selectColumns({});
  w->mnuCopySelectClick();
  EXPECT_EQ(clip(), "SELECT*FROMEMP");
}

TEST_F(FieldWindow, SeveralTablesAskAliasesAndDisableInsertAndUpdate) {
  select(w->lstTable, {"DEPT", "EMP"});
  EXPECT_FALSE(w->mnuCopyInsert->isEnabled());
  EXPECT_FALSE(w->mnuCopyUpdate->isEnabled());
  ASSERT_NE(column("DEPT.DNAME"), nullptr);
  // KX_SHOTS names a folder for a picture of the window (looked at by hand)
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) w->grab().save(shots + "/fieldwindow.png");
  // with both tables listed, EMP's DEPTNO is no key of EMP
  EXPECT_TRUE(column("EMP.DEPTNO")->icon(0).isNull());
  EXPECT_FALSE(column("DEPT.DEPTNO")->icon(0).isNull());
  selectColumns({"DEPT.DNAME", "EMP.ENAME"});
  Responder::instance().input("DEPT の別名を指定して下さい。", "D").input("EMP の別名を指定して下さい。", " E\t");
  w->mnuCopySelectClick();
  EXPECT_EQ(clip(), "SELECTD.DNAME,E.ENAMEFROMDEPTD,EMPE");
  // Cancel on an alias copies nothing
  QApplication::clipboard()->setText("unchanged");
  Responder::instance().input("DEPT の別名を指定して下さい。", "D", false);
  w->mnuCopySelectClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
}

TEST_F(FieldWindow, FindBoxAndTypeButtons) {
  w->txtFindTable->setText("EM");
  w->ShowTables();
  QStringList names;
  for (int i = 0; i < w->lstTable->count(); ++i) names << w->lstTable->item(i)->text();
  EXPECT_TRUE(names.contains("EMP"));
  EXPECT_FALSE(names.contains("DEPT"));
  w->txtFindTable->clear();
  // the last pressed kind cannot be released
  w->btnView->click();
  w->btnSynonym->click();
  EXPECT_TRUE(w->btnTable->isChecked());
  w->btnTable->click();
  EXPECT_TRUE(w->btnTable->isChecked());
  EXPECT_GT(w->lstTable->count(), 0);
}

TEST_F(FieldWindow, MainWindowCommandOpensItOnTheSelectedTable) {
  QAction* a = main->findChild<QAction*>("actViewField");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isEnabled());
  w->hide();
  a->trigger();
  EXPECT_TRUE(w->isVisible());
}

TEST_F(FieldWindow, CopyFromTheTableListJoinsTheNames) {
  select(w->lstTable, {"EMP", "DEPT"});
  w->mnuCopyClick();
  EXPECT_EQ(clip(), "DEPT,EMP");
}

}  // namespace
