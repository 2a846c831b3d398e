// The object list window as a user meets it: the find box, the selection in
// the status bar, dragging rows out, the size of the first window.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QComboBox>
#include <QHeaderView>
#include <QApplication>
#include <QClipboard>
#include <QAction>

#include "common/kxoption.h"
#include "common/objtypes.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

class ObjListUi : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    kxOption = savedOptions;
  }
  TfrmObject* scott() { return LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")}); }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  static QStringList names(TfrmObject* f) {
    QStringList out;
    for (int i = 0; i < f->lstObject()->RowCount(); ++i) out << f->lstObject()->RowText(i, 0);
    return out;
  }
  TkxOption savedOptions;
};

TEST_F(ObjListUi, FindBoxTakesTypedNamesInUpperCase) {
  kxOption.Find = true;
  kxOption.FindAuto = true;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->lstTree()->setCurrentItem(child(child(f->lstTree()->topLevelItem(0), QStringLiteral("HR")), QStringLiteral("TABLE")));
  QLineEdit* e = f->cmbFind()->lineEdit();
  QTest::keyClicks(e, QStringLiteral("reg"));
  EXPECT_EQ(e->text(), QStringLiteral("REG"));
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_EQ(names(f), QStringList{QStringLiteral("REGIONS")});
  // Typing in the middle keeps the cursor where it was.
  e->setCursorPosition(1);
  QTest::keyClicks(e, QStringLiteral("x"));
  EXPECT_EQ(e->text(), QStringLiteral("RXEG"));
  EXPECT_EQ(e->cursorPosition(), 2);
}

TEST_F(ObjListUi, FindBoxKeepsCaseWithLowerCaseNames) {
  kxOption.Find = true;
  kxOption.UseLowerName = true;
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  QLineEdit* e = f->cmbFind()->lineEdit();
  QTest::keyClicks(e, QStringLiteral("reg"));
  EXPECT_EQ(e->text(), QStringLiteral("reg"));
}

TEST_F(ObjListUi, StatusBarShowsTheSelection) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->lstTree()->setCurrentItem(child(child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT")), QStringLiteral("TABLE")));
  const int n = f->lstObject()->RowCount();
  ASSERT_GE(n, 3);
  EXPECT_EQ(main->StatusText(2), QString::number(n) + QStringLiteral("個のオブジェクトがあります。"));
  for (int i = 0; i < 3; ++i) f->lstObject()->SetRowSelected(i, true);
  EXPECT_EQ(main->StatusText(2), QString::number(n) + QStringLiteral("個中 3個のオブジェクトを選択中。"));
  f->lstObject()->clearSelection();
  EXPECT_EQ(main->StatusText(2), QString::number(n) + QStringLiteral("個のオブジェクトがあります。"));
}

TEST_F(ObjListUi, RowsAreADragSourceOnly) {
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  TObjectListView* l = f->lstObject();
  EXPECT_TRUE(l->dragEnabled());
  EXPECT_EQ(l->dragDropMode(), QAbstractItemView::DragOnly);
  EXPECT_FALSE(l->acceptDrops());
  ASSERT_GT(l->RowCount(), 0);
  const QModelIndex index = l->model()->index(0, 0);
  EXPECT_TRUE(l->model()->flags(index) & Qt::ItemIsDragEnabled);
  std::unique_ptr<QMimeData> data(l->model()->mimeData({index}));
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->formats().isEmpty());
}

TEST_F(ObjListUi, MouseAndKeysDriveTheListAsAUserWould) {
  QStringList opened;
  ObjectEditorEntry e;
  e.open = [&](TfrmObject*, const QString& schema, const QString& name, int mode, bool, int) -> QWidget* {
    opened << QStringLiteral("%1.%2/%3").arg(schema, name).arg(mode);
    return nullptr;
  };
  RegisterObjectEditor(otTable, e);
  const auto unregister = qScopeGuard([] { UnregisterObjectEditor(otTable); });
  kxOption.OpenMode = omData;
  main->resize(1400, 900);
  main->show();
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  f->lstTree()->setCurrentItem(child(child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT")), QStringLiteral("TABLE")));
  TObjectListView* l = f->lstObject();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(l));
  QApplication::setActiveWindow(main.get());
  l->setFocus();
  const QStringList listed = names(f);
  ASSERT_GE(listed.size(), 3);
  const int n = int(listed.size());
  auto rowCentre = [l](int row) { return l->visualRect(l->model()->index(row, 0)).center(); };
  // A click selects one row, Ctrl+click adds another; the status bar counts them.
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
  EXPECT_EQ(l->SelectedRows(), (QList<int>{0, 2}));
  EXPECT_EQ(main->StatusText(2), QString::number(n) + QStringLiteral("個中 2個のオブジェクトを選択中。"));
  EXPECT_TRUE(f->Action(QStringLiteral("actOpen"))->isEnabled());  // the click updated the actions
  // Enter opens the selected objects in list order, in the default open mode.
  QTest::keyClick(l, Qt::Key_Return);
  EXPECT_EQ(opened, (QStringList{QStringLiteral("SCOTT.%1/2").arg(listed[0]), QStringLiteral("SCOTT.%1/2").arg(listed[2])}));
  // A double click opens the row clicked.
  opened.clear();
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
  QTest::mouseRelease(l->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
  EXPECT_EQ(opened, QStringList{QStringLiteral("SCOTT.%1/2").arg(listed[1])});
  // Ctrl+C copies the selected objects (names to the clipboard, objects for a paste).
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
  QApplication::clipboard()->clear();
  QTest::keyClick(l, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), listed[1]);
  ASSERT_EQ(CopiedObjects().size(), 1);
  EXPECT_EQ(CopiedObjects().first().ObjectName, listed[1]);
  // Delete asks first; "No" drops nothing and keeps the row.
  Responder::instance().messageWithChecks(QStringLiteral("オブジェクトを削除しますか？"), {}, ui::IDNO);
  QTest::keyClick(l, Qt::Key_Delete);
  EXPECT_EQ(names(f), listed);
  // A click on a header sorts by that column; the second click reverses.
  l->SetSortColumn(0);
  const int x = l->header()->sectionViewportPosition(0) + 5;
  QTest::mouseClick(l->header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, l->header()->height() / 2));
  QTest::mouseClick(l->header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, l->header()->height() / 2));
  QStringList reversed = names(f);
  QStringList sorted = reversed;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
  std::reverse(sorted.begin(), sorted.end());
  EXPECT_EQ(reversed, sorted);
  EXPECT_EQ(l->SortColumn(), -1);
  // The selection stayed on its object.
  EXPECT_EQ(l->SelectedCount(), 1);
  EXPECT_EQ(l->RowText(l->SelectedRows().first(), 0), listed[1]);
  f->close();
}

TEST_F(ObjListUi, FirstWindowOpensAtAUsableSize) {
  main->resize(1400, 900);
  main->show();
  TfrmObject* f = scott();
  ASSERT_NE(f, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  ASSERT_NE(sub, nullptr);
  const QSize area = main->MdiArea()->viewport()->size();
  EXPECT_GE(sub->width(), std::min(area.width(), 760));
  EXPECT_GE(sub->height(), std::min(area.height(), 480));
  EXPECT_LE(sub->width(), area.width());
  EXPECT_LE(sub->height(), area.height());
}

}  // namespace
}  // namespace kx
