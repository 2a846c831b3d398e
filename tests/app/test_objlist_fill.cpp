// Filling the object list with many rows: every row arrives with its texts
// and type, in the order the list's own sort gives, in batches.
#include <QTreeWidget>

#include "app/objlistitem.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "controls/treeview.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

class ObjListFill : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOptions = kxOption;
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(QStringLiteral("FILLDB"), server);
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(QStringLiteral("FILLDB"));
    kxOption = savedOptions;
  }
  TfrmObject* scott() { return LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("FILLDB")}); }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; n && i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  static QStringList captions(TkxListView* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(0);
    return out;
  }
  TkxOption savedOptions;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(ObjListFill, ManyRowsComeInTheListsOwnSortOrderWithTheirTexts) {
  // Names whose byte order differs from the list's collation, over several batches.
  for (int i = 1300; i > 0; --i)
    server->addSequence(QStringLiteral("SCOTT"), (i % 3 ? QStringLiteral("S_") : QStringLiteral("s")) +
                                                     QString::number(i * 7919 % 10007));
  for (const bool progress : {true, false}) {
    SCOPED_TRACE(progress);
    kxOption.Progress = progress;
    TfrmObject* f = scott();
    ASSERT_NE(f, nullptr);
    QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
    f->lstTree()->setCurrentItem(child(me, QStringLiteral("SEQUENCE")));
    TkxListView* l = f->lstObject();
    ASSERT_EQ(l->topLevelItemCount(), 1301);  // with the sample's own EMP_SEQ
    const QStringList filled = captions(l);
    l->SortItems();
    EXPECT_EQ(captions(l), filled);
    // Descending after a click on the caption's header, and back.
    l->ColumnClick(0);
    QStringList reversed = filled;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(captions(l), reversed);
    QTreeWidgetItem* it = l->topLevelItem(0);
    EXPECT_EQ(it->text(1), QStringLiteral("SCOTT"));
    EXPECT_EQ(it->text(2), QStringLiteral("SEQUENCE"));
    EXPECT_EQ(it->data(0, Qt::UserRole).toInt(), 58);
    EXPECT_FALSE(it->icon(0).isNull());
    EXPECT_LE(it->columnCount(), l->columnCount());
    f->close();
  }
}

TEST(ObjListItem, TextsReadAndWriteByColumn) {
  TObjectListItem it(45);
  it.SetTexts({QStringLiteral("EMP"), QStringLiteral("SCOTT"), QString(), QStringLiteral("表領域")});
  EXPECT_EQ(it.CellCount(), 4);
  EXPECT_EQ(it.text(0), QStringLiteral("EMP"));
  EXPECT_EQ(it.text(2), QString());
  EXPECT_EQ(it.text(3), QStringLiteral("表領域"));
  EXPECT_EQ(it.text(9), QString());
  it.setText(2, QStringLiteral("TABLE"));
  it.setText(0, QStringLiteral("EMP2"));
  EXPECT_EQ(it.Texts(), (QStringList{QStringLiteral("EMP2"), QStringLiteral("SCOTT"), QStringLiteral("TABLE"),
                                     QStringLiteral("表領域")}));
  it.setData(0, Qt::UserRole, 47);
  EXPECT_EQ(it.ImageIndex(), 47);
  // A separator inside a text cannot split a cell.
  it.setText(1, QStringLiteral("A") + QChar(0x1F) + QStringLiteral("B"));
  EXPECT_EQ(it.text(1), QStringLiteral("A B"));
  EXPECT_EQ(it.text(2), QStringLiteral("TABLE"));
  std::unique_ptr<QTreeWidgetItem> c(it.clone());
  EXPECT_EQ(c->text(3), QStringLiteral("表領域"));
  EXPECT_EQ(c->data(0, Qt::UserRole).toInt(), 47);
}

}  // namespace
}  // namespace kx
