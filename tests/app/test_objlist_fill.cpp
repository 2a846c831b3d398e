// Filling the object list with many rows: every row arrives with its texts
// and type, in the order the list's own sort gives, in batches.
#include <QIcon>
#include <QTreeWidget>

#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "common/kxoption.h"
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
  static QStringList captions(TObjectListView* l) {
    QStringList out;
    for (int i = 0; i < l->RowCount(); ++i) out << l->RowText(i, 0);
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
    TObjectListView* l = f->lstObject();
    ASSERT_EQ(l->RowCount(), 1301);  // with the sample's own EMP_SEQ
    const QStringList filled = captions(l);
    // In the locale's collation, as the list always compared its captions.
    for (int i = 1; i < filled.size(); ++i)
      ASSERT_LE(QString::localeAwareCompare(filled[i - 1], filled[i]), 0) << filled[i - 1].toStdString() << " before "
                                                                          << filled[i].toStdString();
    l->SortItems();
    EXPECT_EQ(captions(l), filled);
    // Descending after a click on the caption's header, and back.
    l->ColumnClick(0);
    QStringList reversed = filled;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(captions(l), reversed);
    EXPECT_EQ(l->RowText(0, 1), QStringLiteral("SCOTT"));
    EXPECT_EQ(l->RowText(0, 2), QStringLiteral("SEQUENCE"));
    EXPECT_EQ(l->RowImage(0), 58);
    const QModelIndex first = l->model()->index(0, 0);
    EXPECT_EQ(l->model()->data(first, Qt::UserRole).toInt(), 58);
    EXPECT_FALSE(l->model()->data(first, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_LE(l->Model()->CellCount(0), l->ColumnCount());
    f->close();
  }
}

}  // namespace
}  // namespace kx
