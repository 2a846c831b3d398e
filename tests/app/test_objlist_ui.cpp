// The object list window as a user meets it: the find box, the selection in
// the status bar, dragging rows out, the size of the first window.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QComboBox>

#include "common/kxoption.h"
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
