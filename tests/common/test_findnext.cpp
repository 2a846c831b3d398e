#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "common/findnext.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "support/responder.h"
#include "support/testenv.h"

using namespace kx;
using kx::test::Responder;

namespace {

const char* kNotFound = "検索対象が見つかりませんでした。";

TEST(FindNext, TextTestUpperCasesAsciiOnly) {
  struct Case {
    const char *entry, *text;
    bool match;
  } cases[] = {
      {"ABC", "abc", true}, {"xabcx", "ABC", true}, {"ＡＢＣ", "ａ", false}, {"ａ", "ａ", true}, {"abd", "abc", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTextMatches(QString::fromUtf8(c.entry), QString::fromUtf8(c.text)), c.match) << c.entry;
}

TEST(FindNext, PassesWrapAndIncludeTheSelectedEntry) {
  auto in = [](std::initializer_list<int> hits) {
    return [hits](int i) { return std::find(hits.begin(), hits.end(), i) != hits.end(); };
  };
  EXPECT_EQ(FindNextIndex(5, 4, in({0})), 0);       // from the last entry back to the first
  EXPECT_EQ(FindNextIndex(5, 2, in({2})), 2);       // the only hit is the selected entry
  EXPECT_EQ(FindNextIndex(5, 2, in({1, 3})), 3);
  EXPECT_EQ(FindNextIndex(5, -1, in({4})), 4);
  EXPECT_EQ(FindNextIndex(5, -1, in({})), -1);
}

struct ListFixture : ::testing::Test {
  QLineEdit edit;
  QListWidget list;
  void SetUp() override {
    list.addItems({"abc", "DEF", "xabcx", "ghi"});
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
};

TEST_F(ListFixture, SelectsTheNextHitAndWraps) {
  edit.setText("ABC");
  list.setCurrentRow(0);
  FindInListBox(&edit, &list);
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(list.selectedItems().size(), 1);
  FindInListBox(&edit, &list);
  EXPECT_EQ(list.currentRow(), 0);
}

TEST_F(ListFixture, NothingFoundSaysSoAndEmptyTextDoesNothing) {
  edit.setText("");
  FindInListBox(&edit, &list);  // no message
  edit.setText("zzz");
  Responder::instance().message(QString::fromUtf8(kNotFound));
  FindInListBox(&edit, &list);
}

TEST(FindNext, ListViewSearchesSubItemsAndSurvivesShortItems) {
  QLineEdit edit;
  QTreeWidget view;
  view.setColumnCount(3);
  new QTreeWidgetItem(&view, QStringList{"EMP"});                      // no sub-items
  new QTreeWidgetItem(&view, QStringList{"DEPT", "SCOTT"});            // fewer than the columns
  new QTreeWidgetItem(&view, QStringList{"BONUS", "SCOTT", "TABLE"});
  edit.setText("table");
  FindInListView(&edit, &view);
  EXPECT_EQ(view.indexOfTopLevelItem(view.currentItem()), 2);
  edit.setText("scott");
  FindInListView(&edit, &view);
  EXPECT_EQ(view.indexOfTopLevelItem(view.currentItem()), 1);
  QTreeWidget empty;
  empty.setColumnCount(0);
  Responder::instance().message(QString::fromUtf8(kNotFound));
  FindInListView(&edit, &empty);
}

TEST(FindNext, SqlLogSearchReadsTheStatementFilesOfItsTab) {
  const QString dir = kx::test::tempRoot() + "/sqllog/";
  QDir().mkpath(dir);
  const QString savedTemp = kxOption.TempDir;
  kxOption.TempDir = dir;
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile f(dir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("H1.SQL", "select 1\nfrom dual");
  write("F3.SQL", "SELECT *\nFROM EMPLOYEES_ARCHIVE");
  SQLHistoryList = QStringList{"H0.SQL", "H1.SQL"};
  SQLFavoriteList = QStringList{"F0.SQL", "F1.SQL", "F2.SQL", "F3.SQL=favourite"};
  QLineEdit edit;
  QTreeWidget view;
  view.setColumnCount(2);
  for (int i = 0; i < 4; ++i) new QTreeWidgetItem(&view, QStringList{QString("fav %1").arg(i), "x"});
  edit.setText("employees_archive");
  FindInSQLLogView(&edit, &view, 2);  // more favourites than history entries
  EXPECT_EQ(view.indexOfTopLevelItem(view.currentItem()), 3);
  edit.setText("FROM DUAL");
  Responder::instance().message(QString::fromUtf8(kNotFound));
  FindInSQLLogView(&edit, &view, 2);  // the history files are not read on this tab
  FindInSQLLogView(&edit, &view, 1);
  EXPECT_EQ(view.indexOfTopLevelItem(view.currentItem()), 1);
  kxOption.TempDir = savedTemp;
  SQLHistoryList.clear();
  SQLFavoriteList.clear();
}

struct FakeGrid : FindGridAccess {
  QStringList cells;
  int selected = -1;
  bool editing = true;
  int FindRowCount() const override { return cells.size(); }
  QString FindCell(int, int row) const override { return cells[row]; }
  void FindSelect(int, int row) override { selected = row; }
  void FindStopEditing() override { editing = false; }
};

TEST(FindNext, GridColumnWrapsToTheHeaderRowAndStopsEditing) {
  FakeGrid g;
  g.cells = {"NAME", "alpha", "beta", "gamma"};
  QLineEdit edit;
  edit.setText("name");
  FindInGridColumn(&edit, &g, 0, 3);  // StartRow is the last row: the whole column from row 0
  EXPECT_EQ(g.selected, 0);
  EXPECT_FALSE(g.editing);
  g.editing = true;
  edit.setText("zzz");
  Responder::instance().message(QString::fromUtf8(kNotFound));
  FindInGridColumn(&edit, &g, 0, 1);
  EXPECT_FALSE(g.editing);
}

}  // namespace
