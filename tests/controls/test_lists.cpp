/*
 * Tests the list-type controls: the check list with a left and a right box per item and their
 * click callbacks, numeric text comparison and header sorting in the list view, copying captions
 * to the clipboard, tree-node lookup, sub-item drawing and clicks in the tree, and the status bar
 * ignoring status tips. CheckListFixture fills three items, logs each left or right click callback
 * into clicks, and shows the box so mouse clicks at computed points hit either check column.
 * ListViewFixture builds three rows with a right-aligned numeric column and reads the row order of
 * one column to check sorting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMainWindow>
#include <QSet>
#include <QStatusTipEvent>
#include <QTest>

#include "controls/checklistbox.h"
#include "controls/listview.h"
#include "controls/statusbar.h"
#include "controls/treeview.h"

using namespace kx;

namespace {

// Each test gets a freshly shown three-item box with an empty click log.
struct CheckListFixture : ::testing::Test {
  TkxCheckListBox box;
  QStringList clicks;
  void SetUp() override {
    box.addItems({"SELECT", "INSERT", "UPDATE"});
    // The callbacks append "L" or "R", so tests can check both which boxes fired and in what
    // order.
    box.OnClickCheckL = [this](TkxCheckListBox*) { clicks << "L"; };
    box.OnClickCheckR = [this](TkxCheckListBox*) { clicks << "R"; };
    box.resize(300, 200);
    box.show();
    QApplication::processEvents();
  }
  // Clicks the middle of the left check column at cw/2 or the right one at cw + cw/2, vertically
  // centred on the item; with a column width of 16 the x offsets are 8 and 24.
  void click(int index, bool right) {
    const QRect r = box.visualItemRect(box.item(index));
    const int cw = TkxCheckListBox::CheckColumnWidth();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(r.left() + (right ? cw + cw / 2 : cw / 2), r.center().y()));
  }
};

// Checking the right box also checks the left one, and unchecking the left box also unchecks the
// right one; the clicked box's callback fires first, then the coupled box's.
TEST_F(CheckListFixture, RightBoxChecksLeftAndLeftBoxUnchecksRight) {
  click(0, true);
  EXPECT_TRUE(box.GetCheckedR(0));
  EXPECT_TRUE(box.GetCheckedL(0));
  EXPECT_EQ(clicks, (QStringList{"R", "L"}));
  clicks.clear();
  click(0, false);
  EXPECT_FALSE(box.GetCheckedL(0));
  EXPECT_FALSE(box.GetCheckedR(0));
  EXPECT_EQ(clicks, (QStringList{"L", "R"}));
}

// With AllowGrayed the left box goes from unchecked to grayed, which is not checked, and then to
// checked; the grayed step leaves the unchecked right box as it was.
TEST_F(CheckListFixture, GrayedCycleLeavesAnUncheckedRightBoxAlone) {
  box.AllowGrayed = true;
  click(1, false);
  EXPECT_EQ(box.GetStateL(1), cbGrayed);
  EXPECT_EQ(box.GetStateR(1), cbUnchecked);
  EXPECT_FALSE(box.GetCheckedL(1));
  click(1, false);
  EXPECT_EQ(box.GetStateL(1), cbChecked);
  // A grayed box is not checked: clearing it changes nothing.
  box.SetStateR(1, cbGrayed);
  box.SetCheckedR(1, false);
  EXPECT_EQ(box.GetStateR(1), cbGrayed);
}

// A disabled right box ignores the click entirely: no state change, no coupling, no callback, and
// the left box stays enabled.
TEST_F(CheckListFixture, DisabledRightBoxIgnoresClicks) {
  box.SetItemEnabledR(2, false);
  click(2, true);
  EXPECT_EQ(box.GetStateR(2), cbUnchecked);
  EXPECT_EQ(box.GetStateL(2), cbUnchecked);
  EXPECT_TRUE(clicks.isEmpty());
  EXPECT_TRUE(box.GetItemEnabledL(2));
}

// Setters neither call the callbacks nor apply the left-right coupling.
TEST_F(CheckListFixture, SettersRaiseNothingAndDoNotCouple) {
  box.SetCheckedR(0, true);
  EXPECT_TRUE(box.GetCheckedR(0));
  EXPECT_FALSE(box.GetCheckedL(0));
  EXPECT_TRUE(clicks.isEmpty());
}

// With no current row Space changes nothing; with row 1 current it checks that row's left box and
// fires only the left callback.
TEST_F(CheckListFixture, SpaceTogglesTheLeftBoxOfTheCurrentItem) {
  box.setFocus();
  box.setCurrentRow(-1);
  QTest::keyClick(&box, Qt::Key_Space);
  for (int i = 0; i < box.count(); ++i) EXPECT_EQ(box.GetStateL(i), cbUnchecked);
  box.setCurrentRow(1);
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_TRUE(box.GetCheckedL(1));
  EXPECT_EQ(clicks, QStringList{"L"});
}

TEST_F(CheckListFixture, SavedStatesDetectChanges) {
  box.Save();
  click(0, false);
  click(0, false);
  EXPECT_FALSE(box.IsChanged());
  click(1, true);
  click(1, true);  // the right box cycles back, the left box stays checked
  EXPECT_TRUE(box.GetCheckedL(1));
  EXPECT_TRUE(box.IsChanged());
  EXPECT_TRUE(box.GetIsChangedLines(1));
  EXPECT_FALSE(box.GetIsChangedLines(0));
  box.Save();
  // An added item has no saved state and counts as changed; GetIsChangedLines(-1) also reports
  // true here.
  box.addItem("DELETE");
  EXPECT_TRUE(box.IsChanged());
  EXPECT_TRUE(box.GetIsChangedLines(3));
  EXPECT_TRUE(box.GetIsChangedLines(-1));
  // Enabled flags are not compared.
  box.Save();
  box.SetItemEnabledL(0, false);
  EXPECT_FALSE(box.IsChanged());
}

// Out-of-range reads return unchecked, while an out-of-range write throws.
TEST_F(CheckListFixture, ItemDataAndBadIndexes) {
  box.SetItemData(2, 77);
  EXPECT_EQ(box.ItemData(2), 77);
  EXPECT_EQ(box.GetStateL(10), cbUnchecked);
  EXPECT_THROW(box.SetCheckedL(10, true), std::exception);
}

// ---------------------------------------------------------------- list view

TEST(NumberTexts, CompareAsNumbersOfAnySize) {
  // CompareNumberTexts returns -1, 0 or 1, ignores grouping commas, handles any number of digits,
  // treats non-numeric text as 0, and compares fractions only to two decimals: 1.001 and 1.004 are
  // equal while 1.007 is greater, and 0.005 equals 0 while 0.0051 is greater.
  struct Case {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"999", "1,000", -1},
      {"1,000", "1,001", -1},
      {"1.001", "1.004", 0},
      {"1.001", "1.007", -1},
      {"abc", "0", 0},
      {"-5", "3", -1},
      {"9999999999999999999999999999", "9999999999999999999999999998", 1},
      {"9,999,999,999,999,999,999,999,999,999", "1,000,000,000,000,000,000,000,000,000", 1},
      {"4294967296", "4294967295", 1},
      {"21474836480", "1", 1},  // overflowed a 32-bit difference before
      {"-9999999999999999999999999999", "1", -1},
      {"12345678901234567890123456789012345678901", "12345678901234567890123456789012345678900", 1},
      {"0.005", "0", 0},
      {"0.0051", "0", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareNumberTexts(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
}

// Row order after construction is b, a, c; the SIZE column holds grouped numbers that sort
// differently as text and as values.
struct ListViewFixture : ::testing::Test {
  TkxListView view;
  void SetUp() override {
    view.setColumnCount(3);
    view.setHeaderLabels({"NAME", "SIZE", "OWNER"});
    view.SetColumnAlignment(1, Qt::AlignRight);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    add({"b", "1,000", "X"});
    add({"a", "999", "Y"});
    // The third row has no OWNER text.
    add({"c", "1,001"});
  }
  // The view takes ownership of the item through the parent argument.
  void add(const QStringList& texts) { new QTreeWidgetItem(&view, texts); }
  QStringList order(int col) {
    QStringList r;
    for (int i = 0; i < view.topLevelItemCount(); ++i) r << view.topLevelItem(i)->text(col);
    return r;
  }
};

// Each ColumnClick also calls OnColumnClick with the column; on the SIZE column 999 sorts before
// 1,000, as numbers rather than text.
TEST_F(ListViewFixture, HeaderClicksToggleAndSortNumbersAsNumbers) {
  QList<int> clicked;
  view.OnColumnClick = [&](TkxListView*, int c) { clicked << c; };
  view.ColumnClick(0);  // the sort column starts at 1: the first click sorts descending
  EXPECT_EQ(order(0), (QStringList{"c", "b", "a"}));
  view.ColumnClick(1);
  EXPECT_EQ(order(1), (QStringList{"999", "1,000", "1,001"}));
  view.ColumnClick(1);
  EXPECT_EQ(order(1), (QStringList{"1,001", "1,000", "999"}));
  view.ColumnClick(2);  // an item without that sub-item sorts as empty
  EXPECT_EQ(order(2), (QStringList{"", "X", "Y"}));
  EXPECT_EQ(clicked, (QList<int>{0, 1, 1, 2}));
}

// The handler receives the comparison result by reference and negates it; the preset sort column
// and the click together give c, b, a.
TEST_F(ListViewFixture, CompareHandlerMayChangeTheResult) {
  view.OnCompare = [](TkxListView*, QTreeWidgetItem*, QTreeWidgetItem*, int, int& r) { r = -r; };
  view.SetSortColumn(0);
  view.ColumnClick(0);
  EXPECT_EQ(order(0), (QStringList{"c", "b", "a"}));
}

// With no selection the clipboard is left untouched; otherwise the first-column texts of the
// selected rows are joined with CRLF in row order.
TEST_F(ListViewFixture, CopyTakesSelectedCaptions) {
  QApplication::clipboard()->setText("unchanged");
  view.CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
  view.topLevelItem(0)->setSelected(true);
  view.topLevelItem(2)->setSelected(true);
  view.CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "b\r\nc");
  view.SelectAll();
  EXPECT_EQ(view.selectedItems().size(), 3);
}

// FindName matches case-insensitively but does not match full-width letters; when recursing it
// searches a node's children before its next sibling, so "target" under first is found before the
// sibling "TARGET".
TEST(TreeView, FindNameSearchesDepthFirstWhenRecursing) {
  TkxTreeView tree;
  auto* root = new TkxTreeNode(&tree);
  auto* first = new TkxTreeNode(root);
  first->SetText("first");
  auto* grand = new TkxTreeNode(first);
  grand->SetText("target");
  auto* second = new TkxTreeNode(root);
  second->SetText("TARGET");
  int tag = 0;
  second->Data = &tag;
  EXPECT_EQ(root->FindName("Target", true), grand);
  EXPECT_EQ(root->FindName("target", false), second);
  EXPECT_EQ(root->FindName("none", true), nullptr);
  EXPECT_EQ(root->FindData(&tag, false), second);
  EXPECT_EQ(root->FindName(QStringLiteral("ＴＡＲＧＥＴ"), true), nullptr);
}

// SetSubItems stores the texts and SubItems returns them unchanged.
TEST(TreeView, SubItemsAndClickBelowTheLastNode) {
  TkxTreeView tree;
  tree.setColumnCount(3);
  auto* n = new TkxTreeNode(&tree);
  n->SetText("node");
  n->SetSubItems({"s0", "s1", "s2"});
  EXPECT_EQ(n->SubItems(), (QStringList{"s0", "s1", "s2"}));
  QSet<int> drawn;
  // The handler records every drawn index and asks for default drawing of every sub-item except
  // index 0.
  tree.OnCustomDrawSubItem = [&](TkxTreeView*, TkxTreeNode*, int index, QPainter*, const QRect&, bool& def) {
    drawn << index;
    def = index != 0;
  };
  tree.resize(300, 300);
  tree.show();
  QApplication::processEvents();
  tree.grab();
  EXPECT_EQ(drawn, (QSet<int>{0, 1}));  // three sections: only sub-items 0 and 1
  tree.setCurrentItem(n);
  // A click in the empty area below the last node clears the selection.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(10, 250));
  EXPECT_TRUE(tree.selectedItems().isEmpty());
  const QRect r = tree.visualItemRect(n);
  // A click inside column 2 of the node's row makes that node current.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(tree.header()->sectionPosition(2) + 5, r.center().y()));
  EXPECT_EQ(tree.currentItem(), n);
}

// A status tip sent to the main window leaves the bar's message empty, while showMessage still
// sets it.
TEST(StatusBar, HintsNeverReachIt) {
  QMainWindow w;
  auto* bar = new TkxStatusBar(&w);
  w.setStatusBar(bar);
  QStatusTipEvent tip("hint text");
  QApplication::sendEvent(&w, &tip);
  EXPECT_EQ(bar->currentMessage(), "");
  bar->showMessage("own text");
  EXPECT_EQ(bar->currentMessage(), "own text");
}

}  // namespace
