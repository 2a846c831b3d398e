#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "controls/listerror.h"
#include "common/findnext.h"
#include "controls/stringgrid.h"

using namespace kx;

namespace {

struct GridFixture : ::testing::Test {
  TkxStringGrid grid;
  QStringList events;
  void SetUp() override {
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetHeader({"A", "B", "C", "D"});
    grid.SetEditStyles(1, geCheckBox);
    grid.SetEditStyles(2, geViewCheckBox);
    grid.OnBeforeSetEditText = [this](TkxStringGrid*, int c, int r, const QString& v) {
      events << QStringLiteral("before %1,%2=%3").arg(c).arg(r).arg(v);
    };
    grid.OnSetEditText = [this](TkxStringGrid*, int c, int r, const QString& v) {
      events << QStringLiteral("set %1,%2=%3").arg(c).arg(r).arg(v);
    };
    grid.resize(500, 300);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
  }
  QWidget* focused() { return QApplication::focusWidget(); }
};

TEST_F(GridFixture, SpaceAndLettersToggleCheckCellsButNotViewCells) {
  grid.SetCurrent(1, 2);
  QTest::keyClick(&grid, Qt::Key_Space);
  EXPECT_TRUE(grid.GetChecked(1, 2));
  EXPECT_EQ(grid.Cells(1, 2), "1");
  EXPECT_EQ(events, (QStringList{"before 1,2=1", "set 1,2=1"}));
  QTest::keyClick(&grid, Qt::Key_X);
  EXPECT_FALSE(grid.GetChecked(1, 2));
  EXPECT_EQ(grid.Cells(1, 2), "");

  grid.SetCells(2, 2, "1");
  grid.SetCurrent(2, 2);
  events.clear();
  QTest::keyClick(&grid, Qt::Key_Space);
  EXPECT_EQ(grid.Cells(2, 2), "1");
  EXPECT_TRUE(events.isEmpty());
  EXPECT_FALSE(grid.EditorMode());
}

TEST_F(GridFixture, CheckedNeedsExactlyOneAndACheckColumn) {
  grid.SetCells(1, 1, "01");
  EXPECT_FALSE(grid.GetChecked(1, 1));
  grid.SetCells(0, 1, "1");
  EXPECT_FALSE(grid.GetChecked(0, 1));
  grid.SetChecked(0, 1, false);
  EXPECT_EQ(grid.Cells(0, 1), "1");
  EXPECT_TRUE(events.isEmpty());
  grid.SetChecked(2, 1, true);  // programs may set view cells
  EXPECT_TRUE(grid.GetChecked(2, 1));
}

// Only a press on the check cell itself toggles it: the column titles and the
// blank space below the rows are no check box, whatever cell is current.
TEST_F(GridFixture, ClickOnHeaderOrBlankSpaceLeavesTheCurrentCheckCell) {
  grid.SetCurrent(1, 3);
  QHeaderView* h = grid.horizontalHeader();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(3) + 5, 5));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 3));
  EXPECT_FALSE(grid.GetChecked(1, 3));
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridFixture, ClickOnCheckCellTogglesIt) {
  const QRect r = grid.visualRect(grid.model()->index(0, 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(grid.GetChecked(1, 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_FALSE(grid.GetChecked(1, 1));
}

// The select-cell handler decides for each cell that becomes current whether
// it takes typing: a read-only cell where the focus arrived must not leave
// every other cell closed to the mouse and F2.
TEST_F(GridFixture, EachCurrentCellDecidesWhetherItTakesTyping) {
  grid.OnSelectCell = [](TkxStringGrid* g, int c, int) { g->SetCanEdit(c != 1 && c != 3); };
  auto cell = [this](int col, int row) { return grid.visualRect(grid.model()->index(row - 1, col)).center(); };
  grid.clearFocus();
  grid.SetCurrent(1, 1);
  grid.setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(grid.CanEdit());

  // The events of a double-click as the window system delivers them (the
  // synthesis from two presses depends on what earlier tests clicked).
  for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
    const QPoint p = cell(0, 2);
    QMouseEvent e(t, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &e);
  }
  QApplication::processEvents();
  EXPECT_EQ(grid.Col(), 0);
  EXPECT_TRUE(grid.EditorMode()) << "double-click";
  grid.SetEditorMode(false);

  grid.SetCurrent(3, 2);
  QTest::keyClick(&grid, Qt::Key_F2);
  EXPECT_FALSE(grid.EditorMode());
  grid.SetCurrent(0, 3);
  QTest::keyClick(&grid, Qt::Key_F2);
  EXPECT_TRUE(grid.EditorMode()) << "F2";
  grid.SetEditorMode(false);

  // With the editor always shown, a click on an editable cell opens it, and
  // one on a read-only cell neither opens it nor stores anything.
  grid.SetGridMode(geAccess);
  grid.SetCurrent(1, 1);
  ASSERT_FALSE(grid.CanEdit());
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell(0, 3));
  QApplication::processEvents();
  EXPECT_TRUE(grid.EditorMode()) << "click";
  events.clear();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell(3, 3));
  QApplication::processEvents();
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_TRUE(events.isEmpty()) << events.join(u'|').toStdString();
}

TEST_F(GridFixture, AccessModeEnterMovesRightAndStopsAtLastColumn) {
  grid.SetEditStyles(1, geSimple);
  grid.SetEditStyles(2, geSimple);
  grid.SetGridMode(geAccess);
  grid.SetCurrent(0, 1);
  grid.SetEditorMode(true);
  QApplication::processEvents();
  ASSERT_TRUE(grid.InplaceEditor());
  QTest::keyClicks(focused(), "ab");
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(grid.Cells(0, 1), "ab");
  EXPECT_EQ(grid.Col(), 1);

  grid.SetCurrent(3, 1);
  QApplication::processEvents();
  ASSERT_TRUE(grid.EditorMode());  // the editor opens in every current cell
  QTest::keyClicks(focused(), "z");
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Cells(3, 1), "z");
}

TEST_F(GridFixture, AccessModeArrowsLeaveAWhollySelectedCell) {
  grid.SetGridMode(geAccess);
  grid.SetCells(0, 1, "abc");
  grid.SetCurrent(0, 1);
  grid.SetEditorMode(true);
  QApplication::processEvents();
  auto* ed = grid.InplaceEditor();
  ASSERT_TRUE(ed);
  ed->setCursorPosition(1);  // caret inside the text: the arrow moves the caret
  QTest::keyClick(ed, Qt::Key_Right);
  EXPECT_EQ(grid.Col(), 0);
  EXPECT_EQ(ed->cursorPosition(), 2);
  ed->selectAll();
  ed->setText("abcd");
  ed->selectAll();
  QTest::keyClick(ed, Qt::Key_Right);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Cells(0, 1), "abcd");
}

TEST_F(GridFixture, ExcelModeEnterMovesDownAndShiftEnterStopsAtRowOne) {
  grid.SetGridMode(geExcel);
  grid.SetCurrent(0, 1);
  QTest::keyClick(&grid, Qt::Key_X);  // typing opens the editor
  QApplication::processEvents();
  ASSERT_TRUE(grid.EditorMode());
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(grid.Cells(0, 1), "x");
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_FALSE(grid.EditorMode());

  grid.SetCurrent(0, 1);
  QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(grid.Row(), 1);
  grid.SetCurrent(0, 3);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.Row(), 3);  // last row: no move
}

TEST_F(GridFixture, PickListCompletesTheTypedPrefix) {
  grid.SetEditStyles(3, gePickList);
  grid.OnGetPickListitems = [](int, int, QStringList& items) { items << "Stop" << "start"; };
  grid.SetCurrent(3, 1);
  QTest::keyClick(&grid, Qt::Key_F2);
  QApplication::processEvents();
  auto* ed = grid.InplaceEditor();
  ASSERT_TRUE(ed);
  QTest::keyClick(ed, Qt::Key_S);
  EXPECT_EQ(ed->text(), "Stop");
  EXPECT_EQ(ed->selectionStart(), 1);
  EXPECT_EQ(ed->selectedText(), "top");
  QTest::keyClick(ed, Qt::Key_T);
  QTest::keyClick(ed, Qt::Key_A);
  EXPECT_EQ(ed->text(), "start");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(grid.Cells(3, 1), "start");
}

TEST_F(GridFixture, DropListTakesOnlyListValues) {
  grid.SetEditStyles(3, geDropList);
  grid.OnGetPickListitems = [](int, int, QStringList& items) { items << "YES" << "NO"; };
  int selected = -1;
  grid.OnSelectListItems = [&](TkxStringGrid*, int, int, int idx) { selected = idx; };
  grid.SetCurrent(3, 2);
  QTest::keyClick(&grid, Qt::Key_F2);
  QApplication::processEvents();
  auto* ed = grid.InplaceEditor();
  ASSERT_TRUE(ed);
  QTest::keyClick(ed, Qt::Key_Q);
  EXPECT_EQ(ed->text(), "");
  QTest::keyClick(ed, Qt::Key_Down);
  ASSERT_TRUE(ed->ListVisible());
  ed->List()->setCurrentRow(1);
  QTest::keyClick(ed->List(), Qt::Key_Return);
  EXPECT_EQ(ed->text(), "NO");
  EXPECT_EQ(selected, 1);
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(grid.Cells(3, 2), "NO");
}

TEST_F(GridFixture, CopyPutsTheCurrentCellOnTheClipboard) {
  grid.SetCells(0, 2, "value");
  grid.SetCurrent(0, 2);
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "value");
}

TEST(StringGrid, SavedCopyTracksRowsAndCells) {
  TkxStringGrid g;
  g.SetColCount(3);
  g.SetRowCount(4);
  EXPECT_TRUE(g.IsChanged());  // nothing saved yet
  for (int r = 1; r < 4; ++r)
    for (int c = 0; c < 3; ++c) g.SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
  g.Save();
  EXPECT_FALSE(g.IsChanged());
  EXPECT_EQ(g.SaveRowCount(), 4);
  g.InsertRow(2);
  g.DeleteRow(2);
  EXPECT_FALSE(g.IsChanged());
  g.SetCells(1, 2, "x");
  EXPECT_TRUE(g.IsChanged());
  EXPECT_TRUE(g.GetIsChangedRow(2));
  EXPECT_FALSE(g.GetIsChangedRow(1));
  EXPECT_TRUE(g.GetIsChangedCell(1, 2));
  EXPECT_FALSE(g.GetIsChangedCell(0, 2));
  EXPECT_EQ(g.GetSaveCells(1, 2), "12");
  EXPECT_EQ(g.GetSaveCols(0), (QStringList{"", "01", "02", "03"}));
  g.SetCells(1, 2, "12");
  g.DeleteRow(3);
  EXPECT_TRUE(g.IsChanged());
  EXPECT_TRUE(g.GetIsChangedRow(3));
  EXPECT_TRUE(g.GetIsChangedCol(0));  // row count differs
}

TEST(StringGrid, SavedCellOutsideTheSavedRowRaisesTheListError) {
  TkxStringGrid g;
  g.SetColCount(2);
  g.SetRowCount(2);
  g.Save();
  g.SetColCount(4);
  EXPECT_TRUE(g.GetIsChangedCol(3));
  EXPECT_FALSE(g.GetIsChangedCell(3, 1));
  try {
    g.GetSaveCells(3, 1);
    FAIL() << "no error";
  } catch (const EListIndexError& e) {
    EXPECT_EQ(e.message(), "リストのインデックスが範囲を超えています (3)");
  }
  EXPECT_THROW(g.GetSaveRows(5), EListIndexError);
}

TEST(StringGrid, NullTestTrimsControlCharacters) {
  TkxStringGrid g;
  g.SetCells(0, 1, " \t\r\n ");
  EXPECT_TRUE(g.GetIsNull(0, 1));
  g.SetCells(0, 1, QStringLiteral("　"));  // a full-width space is text
  EXPECT_FALSE(g.GetIsNull(0, 1));
}

TEST(StringGrid, InsertColKeepsStylesWithPositions) {
  TkxStringGrid g;
  g.SetColCount(3);
  g.SetRowCount(2);
  g.SetEditStyles(0, geCheckBox);
  g.SetEditStyles(1, gePickList);
  g.SetCells(0, 1, "1");
  g.SetCells(1, 1, "b");
  g.InsertCol(0);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.GetEditStyles(0), geCheckBox);
  EXPECT_EQ(g.GetEditStyles(1), gePickList);
  EXPECT_EQ(g.GetEditStyles(2), geSimple);
  EXPECT_EQ(g.GetEditStyles(3), geSimple);
  EXPECT_EQ(g.Cells(0, 1), "");
  EXPECT_EQ(g.Cells(1, 1), "1");
  EXPECT_EQ(g.Cells(2, 1), "b");
  EXPECT_EQ(g.Col(), 0);
  EXPECT_EQ(g.GetEditStyles(9), geSimple);
  g.SetEditStyles(9, geCheckBox);  // ignored
  g.SetColCount(2);
  EXPECT_EQ(g.GetEditStyles(1), gePickList);
  EXPECT_EQ(g.GetEditStyles(2), geSimple);
}

TEST(StringGrid, ClearLeavesOneEmptyDataRow) {
  TkxStringGrid g;
  g.SetColCount(2);
  g.SetRowCount(11);
  g.SetHeader({"H1", "H2"});
  for (int r = 1; r < 11; ++r) g.SetCells(1, r, "v");
  g.SetObjects(0, 1, 42);
  g.SetCurrent(1, 7);
  g.Clear();
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cells(1, 1), "");
  EXPECT_EQ(g.Objects(0, 1).toInt(), 42);
  EXPECT_EQ(g.Header(), (QStringList{"H1", "H2"}));
  EXPECT_EQ(g.Col(), 0);
  EXPECT_EQ(g.Row(), 1);
}

TEST(StringGrid, MoveRowCarriesTextsAndObjects) {
  TkxStringGrid g;
  g.SetColCount(1);
  g.SetRowCount(4);
  g.SetCells(0, 1, "a");
  g.SetCells(0, 2, "b");
  g.SetCells(0, 3, "c");
  g.SetObjects(0, 1, 7);
  g.MoveRow(1, 3);
  EXPECT_EQ(g.Cells(0, 1), "b");
  EXPECT_EQ(g.Cells(0, 2), "c");
  EXPECT_EQ(g.Cells(0, 3), "a");
  EXPECT_EQ(g.Objects(0, 3).toInt(), 7);
}

TEST(StringGrid, ScrollTargetsInWholeRows) {
  struct Case {
    GridScroll req;
    int top, fixed, count, visible, expected;
  } cases[] = {
      {GridScroll::PageDown, 5, 1, 30, 10, 10}, {GridScroll::PageUp, 6, 1, 30, 10, 1},
      {GridScroll::PageDown, 18, 1, 30, 10, 20}, {GridScroll::LineUp, 1, 1, 30, 10, 1},
      {GridScroll::LineDown, 20, 1, 30, 10, 20}, {GridScroll::LineDown, 4, 1, 30, 10, 5},
      {GridScroll::Top, 9, 1, 30, 10, 1},        {GridScroll::Bottom, 3, 1, 30, 10, 20},
      {GridScroll::EndScroll, 7, 1, 30, 10, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridScrollTarget(c.req, c.top, c.fixed, c.count, c.visible), c.expected)
        << int(c.req) << " from " << c.top;
  EXPECT_EQ(GridScrollTarget(GridScroll::Thumb, 3, 1, 100000, 10, 0x12345), 0x2345);
}

}  // namespace

namespace {

TEST(StringGridFind, FindInGridColumnSelectsTheCellAndEndsEditing) {
  TkxStringGrid g;
  g.SetColCount(2);
  g.SetRowCount(4);
  g.SetHeader({"NAME", "TYPE"});
  g.SetCells(1, 1, "number");
  g.SetCells(1, 2, "varchar2");
  g.SetCells(1, 3, "NUMBER");
  QLineEdit edit;
  edit.setText("Number");
  g.SetCurrent(1, 1);
  FindInGridColumn(&edit, &g, 1, g.Row());
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_FALSE(g.CanEdit());
  EXPECT_FALSE(g.EditorMode());
  FindInGridColumn(&edit, &g, 1, g.Row());
  EXPECT_EQ(g.Row(), 1);
}

}  // namespace
