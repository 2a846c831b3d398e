// The object list's rows and view: texts per cell, the sort rules of the
// report lists, the selection across sorts and refills, the keys a user
// presses in the list.
#include <QApplication>
#include <QDate>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/objactionlogic.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/listviewcompare.h"

namespace kx {
namespace {

QStringList objListCaptions(const TObjectListModel& m) {
  QStringList out;
  for (int r = 0; r < m.RowCount(); ++r) out << m.Text(r, 0);
  return out;
}

TEST(ObjListModel, CellsReadAndWriteByColumn) {
  TObjectListModel m;
  m.SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ"), QStringLiteral("タイプ"), QStringLiteral("表領域")},
               {false, false, false, false});
  m.AddRow(45, {QStringLiteral("EMP"), QStringLiteral("SCOTT"), QString(), QStringLiteral("表領域")});
  m.AddRow(47, {QStringLiteral("V")});
  m.CommitRows();
  ASSERT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.CellCount(0), 4);
  EXPECT_EQ(m.Text(0, 0), QStringLiteral("EMP"));
  EXPECT_EQ(m.Text(0, 2), QString());
  EXPECT_EQ(m.Text(0, 3), QStringLiteral("表領域"));
  EXPECT_EQ(m.Text(0, 9), QString());
  EXPECT_EQ(m.Text(1, 0), QStringLiteral("V"));
  EXPECT_EQ(m.Text(1, 1), QString());
  // A row without the cell shows nothing there.
  EXPECT_FALSE(m.data(m.index(1, 1), Qt::DisplayRole).isValid());
  m.SetText(0, 2, QStringLiteral("TABLE"));
  m.SetText(0, 0, QStringLiteral("EMP2"));
  EXPECT_EQ(m.Texts(0), (QStringList{QStringLiteral("EMP2"), QStringLiteral("SCOTT"), QStringLiteral("TABLE"),
                                     QStringLiteral("表領域")}));
  // The other row is untouched by the edits.
  EXPECT_EQ(m.Texts(1), QStringList{QStringLiteral("V")});
  m.SetText(1, 2, QStringLiteral("VIEW"));
  EXPECT_EQ(m.Texts(1), (QStringList{QStringLiteral("V"), QString(), QStringLiteral("VIEW")}));
  m.SetImage(0, 46);
  EXPECT_EQ(m.Image(0), 46);
  EXPECT_EQ(m.data(m.index(0, 0), Qt::UserRole).toInt(), 46);
  // A separator inside a text cannot split a cell.
  m.SetText(0, 1, QStringLiteral("A") + QChar(0x1F) + QStringLiteral("B"));
  EXPECT_EQ(m.Text(0, 1), QStringLiteral("A B"));
  EXPECT_EQ(m.Text(0, 2), QStringLiteral("TABLE"));
  m.SetText(0, 1, QStringLiteral("表") + QChar(0x1F) + QStringLiteral("B"));
  EXPECT_EQ(m.Text(0, 1), QStringLiteral("表 B"));
  EXPECT_EQ(m.CellCount(0), 4);
  EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("表領域"));
  // Rows and cells out of range read as nothing and are not written.
  EXPECT_EQ(m.Text(5, 0), QString());
  EXPECT_EQ(m.Image(-1), -1);
  m.SetText(7, 0, QStringLiteral("X"));
  EXPECT_EQ(m.RowCount(), 2);
}

// Dates go into the list as the fetched row's text shows them: the time
// only when there is one, years beyond 1..9999 left to the slower path.
TEST(ObjListModel, DatesAppendAsTheListShowsThem) {
  struct Case {
    qint64 ms;
    const char* text;   // nullptr: not appended
  };
  const Case cases[] = {
      {0, "1970/01/01"},
      {1, "1970/01/01 00:00:00"},
      {-1, "1969/12/31 23:59:59"},
      {345859200000LL, "1980/12/17"},
      {345902400000LL, "1980/12/17 12:00:00"},
      {253402300799000LL, "9999/12/31 23:59:59"},
      {-62135596800000LL, "0001/01/01"},
      {253402300800000LL, nullptr},
      {-62135596800001LL, nullptr},
      // Leap days of the 400-year rule, and the days either side of them.
      {951782400000LL, "2000/02/29"},
      {951868800000LL, "2000/03/01"},
      {-2203891200000LL, "1900/03/01"},
      {1709251199000LL, "2024/02/29 23:59:59"},
      {-62130499200000LL, "0001/03/01"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    const bool done = TObjectListModel::AppendDateUtf8(c.ms, out);
    EXPECT_EQ(done, c.text != nullptr) << c.ms;
    EXPECT_EQ(out, std::string("x") + (c.text ? c.text : "")) << c.ms;
  }
}

// Dates in a row each come out as their own, whether the one before was the
// same instant, the same day at another time, or one the list cannot show.
TEST(ObjListModel, RepeatedAndAlternatingDatesAppendTheirOwnText) {
  struct Case {
    qint64 ms;
    const char* text;   // nullptr: not appended
  };
  const Case cases[] = {
      {345859200000LL, "1980/12/17"},
      {345859200000LL, "1980/12/17"},
      {345859200001LL, "1980/12/17 00:00:00"},   // one millisecond on: the time shows
      {345859200001LL, "1980/12/17 00:00:00"},
      {345902400000LL, "1980/12/17 12:00:00"},
      {345859200000LL, "1980/12/17"},
      {253402300800000LL, nullptr},               // year 10000
      {253402300800000LL, nullptr},
      {345902400000LL, "1980/12/17 12:00:00"},
      {-1, "1969/12/31 23:59:59"},
      {0, "1970/01/01"},
      {0, "1970/01/01"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    const bool done = TObjectListModel::AppendDateUtf8(c.ms, out);
    EXPECT_EQ(done, c.text != nullptr) << c.ms;
    EXPECT_EQ(out, std::string("x") + (c.text ? c.text : "")) << c.ms;
  }
}

// Every day of the calendar the list can show comes out as QDate names it:
// a day every 97 from year 1 to 9999 and each day around the turns of the
// centuries.
TEST(ObjListModel, DatesAgreeWithTheCalendarAcrossTheYears) {
  const qint64 first = QDate(1, 1, 1).toJulianDay(), last = QDate(9999, 12, 31).toJulianDay();
  std::vector<qint64> days;
  for (qint64 j = first; j <= last; j += 97) days.push_back(j);
  for (int y = 100; y <= 9900; y += 100)
    for (int k = -2; k <= 2; ++k) days.push_back(QDate(y, 3, 1).toJulianDay() + k);
  days.push_back(last);
  for (qint64 j : days) {
    std::string out;
    ASSERT_TRUE(TObjectListModel::AppendDateUtf8((j - 2440588) * 86400000, out)) << j;
    EXPECT_EQ(out, QDate::fromJulianDay(j).toString(QStringLiteral("yyyy/MM/dd")).toStdString()) << j;
  }
}

TEST(ObjListModel, RowsShowOnlyWhenCommitted) {
  TObjectListModel m;
  m.SetColumns({QStringLiteral("名前")}, {false});
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  for (int i = 0; i < 5; ++i) m.AddRow(58, {QString::number(i)});
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.PendingRows(), 5);
  m.CommitRows();
  m.CommitRows();  // nothing new: no signal
  EXPECT_EQ(m.rowCount(), 5);
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 4);
  m.AddRow(58, {QStringLiteral("5")});
  m.CommitRows();
  ASSERT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 5);
  EXPECT_EQ(inserted[1][2].toInt(), 5);
  // New columns empty the list.
  m.SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ")}, {false, false});
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.columnCount(), 2);
}

TEST(ObjListModel, IndexOnlyForShownRowsAndColumns) {
  TObjectListModel m;
  m.SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ")}, {false, false});
  m.AddRow(45, {QStringLiteral("EMP"), QStringLiteral("SCOTT")});
  m.AddRow(45, {QStringLiteral("DEPT"), QStringLiteral("SCOTT")});
  m.CommitRows();
  m.AddRow(45, {QStringLiteral("BONUS"), QStringLiteral("SCOTT")});  // not yet shown
  struct Case {
    int row, column;
    bool valid;
  };
  const Case cases[] = {
      {0, 0, true}, {1, 1, true},
      {2, 0, false},   // added but not committed: the view must not see it
      {0, 2, false},   // past the last column
      {-1, 0, false}, {0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    const QModelIndex i = m.index(c.row, c.column);
    EXPECT_EQ(i.isValid(), c.valid);
    if (c.valid) {
      EXPECT_EQ(i.row(), c.row);
      EXPECT_EQ(i.column(), c.column);
      EXPECT_EQ(i.model(), &m);
    }
  }
  // A flat list: no row has children.
  EXPECT_FALSE(m.index(0, 0, m.index(0, 0)).isValid());
}

// The order the report lists always gave: a stable sort by the locale's
// collation, or by number for right-aligned columns, reversed for negative
// sort columns with equal rows kept in their order.
QStringList objListReferenceOrder(const QList<QStringList>& rows, int sortColumn, bool numeric) {
  QList<QStringList> sorted = rows;
  const int c = std::abs(sortColumn) - 1;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const QStringList& a, const QStringList& b) {
    const QString& x = sortColumn < 0 ? b[c] : a[c];
    const QString& y = sortColumn < 0 ? a[c] : b[c];
    return (numeric ? CompareNumberTexts(x, y) : QString::localeAwareCompare(x, y)) < 0;
  });
  QStringList out;
  for (const QStringList& r : sorted) out << r[0];
  return out;
}

TEST(ObjListModel, SortsAsTheReportListsCompare) {
  // caption, a text column, a number column
  const QList<QStringList> rows = {
      {QStringLiteral("emp"), QStringLiteral("b"), QStringLiteral("1,000")},
      {QStringLiteral("EMP_2"), QStringLiteral("B"), QStringLiteral("999")},
      {QStringLiteral("Dept"), QStringLiteral("a"), QStringLiteral("")},
      {QStringLiteral("_X"), QStringLiteral("c"), QStringLiteral("-5")},
      {QStringLiteral("表"), QStringLiteral("b"), QStringLiteral("1.001")},
      {QStringLiteral("bonus"), QStringLiteral("b"), QStringLiteral("1.004")},
      {QStringLiteral("SALGRADE"), QStringLiteral("a"), QStringLiteral("abc")},
      {QStringLiteral("emp10"), QStringLiteral("d"), QStringLiteral("12345678901234567890123")},
      {QStringLiteral("emp9"), QStringLiteral("d"), QStringLiteral("0.0")},
  };
  struct Case {
    int sortColumn;
    QStringList expected;  // empty: the reference order
  };
  const Case cases[] = {
      {1, {}}, {-1, {}}, {2, {}}, {-2, {}}, {3, {}}, {-3, {}},
      // Fixed by the number rules alone: no number counts as 0, values within
      // 0.005 are equal and keep their order, big values compare exactly.
      {3, {QStringLiteral("_X"), QStringLiteral("Dept"), QStringLiteral("SALGRADE"), QStringLiteral("emp9"),
           QStringLiteral("表"), QStringLiteral("bonus"), QStringLiteral("EMP_2"), QStringLiteral("emp"),
           QStringLiteral("emp10")}},
      {-3, {QStringLiteral("emp10"), QStringLiteral("emp"), QStringLiteral("EMP_2"), QStringLiteral("表"),
            QStringLiteral("bonus"), QStringLiteral("Dept"), QStringLiteral("SALGRADE"), QStringLiteral("emp9"),
            QStringLiteral("_X")}},
      // No sort column, or one past the columns: the fill's order.
      {0, {}}, {4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sortColumn);
    TObjectListModel m;
    m.SetColumns({QStringLiteral("名前"), QStringLiteral("種類"), QStringLiteral("件数")}, {false, false, true});
    for (const QStringList& r : rows) m.AddRow(45, r);
    m.CommitRows();
    QStringList expected = c.expected;
    if (expected.isEmpty()) {
      if (c.sortColumn == 0 || std::abs(c.sortColumn) > 3) {
        for (const QStringList& r : rows) expected << r[0];
      } else {
        expected = objListReferenceOrder(rows, c.sortColumn, std::abs(c.sortColumn) == 3);
      }
    }
    m.Sort(c.sortColumn);
    EXPECT_EQ(objListCaptions(m), expected);
    // Rows already in order stay as they are.
    m.Sort(c.sortColumn);
    EXPECT_EQ(objListCaptions(m), expected);
    // The image and the other cells travel with their row.
    for (int r = 0; r < m.RowCount(); ++r) {
      const auto at = std::find_if(rows.begin(), rows.end(), [&](const QStringList& x) { return x[0] == m.Text(r, 0); });
      ASSERT_NE(at, rows.end());
      EXPECT_EQ(m.Texts(r), *at);
    }
  }
}

TEST(ObjListModel, DragCarriesOwnerDotNameOncePerRow) {
  TObjectListModel m;
  m.SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ")}, {false, false});
  m.AddRow(45, {QStringLiteral("EMP"), QStringLiteral("SCOTT")});
  m.AddRow(47, {QStringLiteral("V"), QStringLiteral("HR")});
  m.AddRow(45, {QStringLiteral("DEPT"), QStringLiteral("SCOTT")});
  m.CommitRows();
  EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsDragEnabled);
  std::unique_ptr<QMimeData> d(m.mimeData({m.index(2, 1), m.index(0, 0), m.index(0, 1), m.index(2, 0)}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text(), QStringLiteral("SCOTT.EMP\r\nSCOTT.DEPT"));
}

TEST(ObjListModel, OnlyTheChosenCaptionIsEditable) {
  TObjectListModel m;
  m.SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ")}, {false, false});
  m.AddRow(45, {QStringLiteral("EMP"), QStringLiteral("SCOTT")});
  m.AddRow(45, {QStringLiteral("DEPT"), QStringLiteral("SCOTT")});
  m.CommitRows();
  QList<std::pair<int, QString>> edited;
  m.OnCaptionEdited = [&](int row, const QString& text) { edited << std::make_pair(row, text); };
  EXPECT_FALSE(m.flags(m.index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(m.index(1, 0), QStringLiteral("X"), Qt::EditRole));
  m.SetEditableRow(1);
  EXPECT_TRUE(m.flags(m.index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(m.index(1, 1), QStringLiteral("HR"), Qt::EditRole));
  EXPECT_TRUE(m.setData(m.index(1, 0), QStringLiteral("DEPT"), Qt::EditRole));  // unchanged: no rename
  EXPECT_TRUE(edited.isEmpty());
  EXPECT_TRUE(m.setData(m.index(1, 0), QStringLiteral("DEPT2"), Qt::EditRole));
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited[0], std::make_pair(1, QStringLiteral("DEPT2")));
  EXPECT_EQ(m.Text(1, 0), QStringLiteral("DEPT2"));
  EXPECT_EQ(m.Text(0, 0), QStringLiteral("EMP"));
  // The editable row follows its row through a sort and a removal.
  m.Sort(-1);
  EXPECT_EQ(m.EditableRow(), 1);
  m.Sort(1);
  EXPECT_EQ(m.EditableRow(), 0);
  m.RemoveRow(0);
  EXPECT_EQ(m.EditableRow(), -1);
}

class ObjListView : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<TObjectListView>();
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fill({"EMP", "DEPT", "BONUS", "SALGRADE", "ACCOUNTS"});
  }
  void fill(std::initializer_list<const char*> names) {
    view->SetColumns({QStringLiteral("名前"), QStringLiteral("スキーマ"), QStringLiteral("件数")}, {false, false, true});
    int n = 0;
    for (const char* name : names)
      view->Model()->AddRow(45, {QString::fromLatin1(name), QStringLiteral("SCOTT"), QString::number(++n * 10)});
    view->Model()->CommitRows();
  }
  QStringList captions() const {
    QStringList out;
    for (int r = 0; r < view->RowCount(); ++r) out << view->RowText(r, 0);
    return out;
  }
  QStringList selected() const {
    QStringList out;
    for (int r : view->SelectedRows()) out << view->RowText(r, 0);
    return out;
  }
  std::unique_ptr<TObjectListView> view;
};

TEST_F(ObjListView, SelectionAndCurrentRowFollowTheirRowsThroughSorts) {
  view->SetCurrentRow(view->FindRow(QStringLiteral("SALGRADE")));  // selects it, as a click would
  view->SetRowSelected(view->FindRow(QStringLiteral("DEPT")), true);
  view->SetSortColumn(0);
  view->ColumnClick(0);  // ascending by caption
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("ACCOUNTS"), QStringLiteral("BONUS"), QStringLiteral("DEPT"),
                                     QStringLiteral("EMP"), QStringLiteral("SALGRADE")}));
  EXPECT_EQ(selected(), (QStringList{QStringLiteral("DEPT"), QStringLiteral("SALGRADE")}));
  EXPECT_EQ(view->RowText(view->CurrentRow(), 0), QStringLiteral("SALGRADE"));
  view->ColumnClick(0);  // the second click: descending
  EXPECT_EQ(view->SortColumn(), -1);
  EXPECT_EQ(captions().first(), QStringLiteral("SALGRADE"));
  EXPECT_EQ(selected(), (QStringList{QStringLiteral("SALGRADE"), QStringLiteral("DEPT")}));
  EXPECT_EQ(view->RowText(view->CurrentRow(), 0), QStringLiteral("SALGRADE"));
  view->ColumnClick(2);  // by number, descending never carries over
  EXPECT_EQ(view->SortColumn(), 3);
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("EMP"), QStringLiteral("DEPT"), QStringLiteral("BONUS"),
                                     QStringLiteral("SALGRADE"), QStringLiteral("ACCOUNTS")}));
  EXPECT_EQ(view->SelectedCount(), 2);
  // A refill drops the selection and the current row.
  fill({"EMP", "DEPT"});
  EXPECT_EQ(view->SelectedCount(), 0);
  EXPECT_TRUE(view->SelectedRows().isEmpty());
  EXPECT_EQ(view->CurrentRow(), -1);
}

TEST_F(ObjListView, NextSelectedRowWrapsAndSkipsTheRowItLeaves) {
  struct Case {
    QList<int> selected;
    int after;
    int expected;
  };
  const Case cases[] = {
      {{}, -1, -1},        {{2}, -1, 2},       {{2}, 2, -1},       {{2}, 3, 2},
      {{0, 3}, 0, 3},      {{0, 3}, 3, 0},     {{1, 2, 3}, 1, 2},  {{1, 2, 3}, 3, 1},
      {{0, 1, 2, 3, 4}, 4, 0}, {{0, 4}, 1, 4},
  };
  for (const Case& c : cases) {
    QStringList trace;
    for (int r : c.selected) trace << QString::number(r);
    SCOPED_TRACE(QString(trace.join(QLatin1Char(',')) + QStringLiteral(" after ") + QString::number(c.after)).toStdString());
    view->clearSelection();
    for (int r : c.selected) view->SetRowSelected(r, true);
    EXPECT_EQ(view->SelectedCount(), c.selected.size());
    EXPECT_EQ(view->SelectedRows(), c.selected);
    EXPECT_EQ(view->NextSelectedRow(c.after), c.expected);
  }
}

TEST_F(ObjListView, CellSelectionCountsEachRowOnce) {
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  QItemSelection s;
  s.select(view->model()->index(1, 0), view->model()->index(3, 0));
  s.select(view->model()->index(2, 1), view->model()->index(4, 2));
  view->selectionModel()->select(s, QItemSelectionModel::Select);
  EXPECT_EQ(view->SelectedRows(), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(view->SelectedCount(), 4);
  EXPECT_TRUE(view->IsRowSelected(4));
  EXPECT_FALSE(view->IsRowSelected(0));
}

TEST_F(ObjListView, RemovingARowKeepsTheOthersSelected) {
  for (const char* n : {"EMP", "BONUS", "ACCOUNTS"}) view->SetRowSelected(view->FindRow(QString::fromLatin1(n)), true);
  view->RemoveRow(view->FindRow(QStringLiteral("BONUS")));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("EMP"), QStringLiteral("DEPT"), QStringLiteral("SALGRADE"),
                                     QStringLiteral("ACCOUNTS")}));
  EXPECT_EQ(selected(), (QStringList{QStringLiteral("EMP"), QStringLiteral("ACCOUNTS")}));
}

TEST_F(ObjListView, KeysSelectAllAndCopyTheCaptions) {
  view->resize(400, 300);
  view->show();
  QApplication::setActiveWindow(view.get());
  view->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));  // nothing selected: nothing copied
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->SelectedCount(), 5);
  view->SetRowSelected(1, false);
  QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("EMP\r\nBONUS\r\nSALGRADE\r\nACCOUNTS"));
  // Down moves the current row; Shift+Down extends the selection.
  view->clearSelection();
  view->SetCurrentRow(0);
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_EQ(view->CurrentRow(), 1);
  QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(selected(), (QStringList{QStringLiteral("DEPT"), QStringLiteral("BONUS")}));
}

TEST_F(ObjListView, AClickOnARowSelectsItAndAHeaderClickSorts) {
  view->resize(400, 300);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const QRect r = view->visualRect(view->model()->index(2, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  EXPECT_EQ(selected(), QStringList{QStringLiteral("BONUS")});
  EXPECT_EQ(view->CurrentRow(), 2);
  const int x = view->header()->sectionViewportPosition(0) + 5;
  view->SetSortColumn(0);
  QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, view->header()->height() / 2));
  EXPECT_EQ(view->SortColumn(), 1);
  EXPECT_EQ(captions().first(), QStringLiteral("ACCOUNTS"));
  EXPECT_EQ(selected(), QStringList{QStringLiteral("BONUS")});
}

// The fragmentation column: ratio → bar length, colour and percentage; the
// red threshold is the rebuild option, the percentage rounds halves to even.
TEST(ObjListFragment, BarFromTheCellsRatio) {
  struct Case {
    const char* text;
    int width, redFrom;
    bool valid;
    int length;
    bool red;
    const char* label;
  };
  const Case cases[] = {
      {"0", 100, 20, true, 0, false, "0%"},
      {"0.19", 100, 20, true, 19, false, "19%"},
      {"0.2", 100, 20, true, 20, true, "20%"},
      {"0.125", 100, 20, true, 12, false, "12%"},   // 12.5 goes to 12
      {"0.135", 100, 14, true, 13, true, "14%"},  // cut for the bar, rounded for the text and colour
      {"0.57", 37, 20, true, 21, true, "57%"},      // 21.09 pixels, cut
      {"1", 80, 101, true, 80, false, "100%"},
      {"", 100, 20, false, 0, false, ""},
      {"abc", 100, 20, false, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const objact::FragmentBar b = objact::FragmentBarOf(QString::fromLatin1(c.text), c.width, c.redFrom);
    EXPECT_EQ(b.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(b.length, c.length);
    EXPECT_EQ(b.red, c.red);
    EXPECT_EQ(b.text, QString::fromLatin1(c.label));
  }
}

// Drawn in the list: a red bar over a high ratio, a blue one over a low, the
// rest of the cell silver; a cell that is no number is announced once.
TEST(ObjListFragment, ListDrawsTheBarsAndAnnouncesTextItCannotDraw) {
  TObjectListView view;
  view.resize(600, 200);
  view.SetColumns({QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"), QStringLiteral("断片化割合")}, {false, false, false});
  view.Model()->AddRow(46, {QStringLiteral("PK_EMP"), QStringLiteral("SCOTT"), QStringLiteral("0.50")});
  view.Model()->AddRow(46, {QStringLiteral("PK_DEPT"), QStringLiteral("SCOTT"), QStringLiteral("0.10")});
  view.Model()->CommitRows();
  view.header()->resizeSection(2, 200);
  ASSERT_EQ(view.FragmentColumn(), 2);
  view.SetFragmentDisplay(true, 20);
  view.show();
  QSignalSpy invalid(&view, &TObjectListView::FragmentCellInvalid);
  auto pixelIn = [&](int row, double at) {
    const QRect r = view.visualRect(view.Model()->index(row, 2));
    const QImage img = view.viewport()->grab().toImage();
    return img.pixelColor(r.left() + int(r.width() * at), r.center().y());
  };
  EXPECT_EQ(pixelIn(0, 0.1), QColor(Qt::red));
  EXPECT_EQ(pixelIn(1, 0.05), QColor(Qt::blue));
  EXPECT_EQ(pixelIn(1, 0.3), QColor(0xC0, 0xC0, 0xC0));
  QCoreApplication::processEvents();
  EXPECT_EQ(invalid.count(), 0);
  // KX_SHOTS names a folder for a picture of the bars (looked at by hand)
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) view.grab().save(shots + "/fragment-bars.png");

  view.SetRowText(1, 2, QStringLiteral("使用中"));
  view.viewport()->grab();
  view.viewport()->grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(invalid.count(), 1);

  // off: the texts are drawn as they are
  view.SetFragmentDisplay(false, 20);
  EXPECT_NE(pixelIn(0, 0.1), QColor(Qt::red));
}

}  // namespace
}  // namespace kx
