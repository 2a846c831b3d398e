// "Select all" of the main window over the data grids: every record of the
// result, fetched to the end, in both grid orientations; a cell being edited
// takes the first press when its text is only partly selected.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "app/mainwin.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

// Larger than the rowset of 20 records that grid() asks for, so a freshly opened grid holds only
// part of the result and select-all has to fetch the rest; the first test asserts that gap before
// pressing.
constexpr int kRows = 300;

class GridSelectAll : public ::testing::Test {
 protected:
  // The simulated server is registered under kDb before conn.open(), because the connection finds
  // it only through its Database parameter. The window is exposed and made active last, so focus()
  // can move keyboard focus into it.
  void SetUp() override {
    store = std::make_unique<test::FreshStore>();
    server = db::sim::makeSampleServer();
    db::sim::TableDef t;
    t.owner = "SCOTT";
    t.name = "T_SEL";
    t.columns = {{"ID", "NUMBER(5)", false}, {"NAME", "VARCHAR2(30)"}, {"NOTE", "VARCHAR2(30)"}};
    t.pkName = "T_SEL_PK";
    t.primaryKey = {"ID"};
    // Row i holds ID i and NAME name<i>, so the second record has NAME name2, the text that the
    // editing test expects in its cell.
    for (int i = 1; i <= kRows; ++i) t.rows.push_back({i, QStringLiteral("name%1").arg(i), QStringLiteral("note")});
    server->addTable(t);
    db::sim::Server::registerDatabase(kDb, server);
    conn.params().add("User_Name=SCOTT");
    conn.params().add("Password=TIGER");
    conn.params().add("Database=" + kDb);
    conn.open();
    main = std::make_unique<TfrmMain>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QApplication::setActiveWindow(main.get());
  }
  void TearDown() override {
    // Grids belong to the main window through its status bar and outlive the queries cleared next,
    // so each is detached from its query first.
    for (TkxDBGrid* g : grids) g->SetDataSource(nullptr);
    queries.clear();
    main.reset();
    conn.close();
    db::sim::Server::unregisterDatabase(kDb);
    store.reset();
  }
  // A grid on the main window over `sql`, fetched a few records at a time.
  template <class Grid>
  Grid* grid(const QString& sql) {
    auto q = std::make_unique<db::Query>(&conn);
    q->setExpansion(false);
    q->options().rowsetSize = 20;
    q->setSQL(sql);
    q->open();
    auto* g = new Grid;
    g->SetDataSource(q.get());
    queries.push_back(std::move(q));
    grids << g;
    g->setMinimumSize(400, 200);
    // Adding the grid to the status bar gives the main window ownership, so TearDown never deletes
    // grids itself. processEvents lets the grid lay out and take its first records.
    main->statusBar()->addWidget(g);
    QApplication::processEvents();
    return g;
  }
  void focus(QWidget* w) {
    w->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w);
    // Refreshes the enabled state of actEditSelectAll for the widget now focused, which
    // selectAll() then asserts.
    main->UpdateActions();
  }
  void selectAll() {
    QAction* a = main->Action(QStringLiteral("actEditSelectAll"));
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
  }
  // Indices 0 to n-1 in ascending order, e.g. upTo(3) is {0, 1, 2}. A comparison against it
  // demands every record, in order, with no gaps.
  static QList<int> upTo(int n) {
    QList<int> l;
    for (int i = 0; i < n; ++i) l << i;
    return l;
  }

  const QString kDb = QStringLiteral("WS_SELALL");
  std::unique_ptr<test::FreshStore> store;
  std::shared_ptr<db::sim::Server> server;
  db::Connection conn;
  std::vector<std::unique_ptr<db::Query>> queries;
  QList<TkxDBGrid*> grids;
  std::unique_ptr<TfrmMain> main;
};

TEST_F(GridSelectAll, RowGridSelectsEveryRecordToTheEndAndEveryColumn) {
  auto* g = grid<TkxDBGridV>(QStringLiteral("SELECT ID, NAME, NOTE FROM T_SEL ORDER BY ID"));
  ASSERT_LT(g->model()->rowCount(), kRows);  // only the first records are fetched yet
  focus(g);
  selectAll();
  EXPECT_EQ(g->model()->rowCount(), kRows);
  EXPECT_EQ(g->SelectedRows(), upTo(kRows));
  // ColStart and ColEnd are inclusive: 0 to 2 covers ID, NAME and NOTE.
  EXPECT_EQ(g->ColStart(), 0);
  EXPECT_EQ(g->ColEnd(), 2);
}

// In the column grid, records run across: the records are the selected columns, and rows 0 to 1
// span the two fields ID and NAME.
TEST_F(GridSelectAll, ColumnGridSelectsEveryRecordAndEveryRow) {
  auto* g = grid<TkxDBGridH>(QStringLiteral("SELECT ID, NAME FROM T_SEL ORDER BY ID"));
  focus(g);
  selectAll();
  EXPECT_EQ(g->SelectedCols(), upTo(kRows));
  EXPECT_EQ(g->RowStart(), 0);
  EXPECT_EQ(g->RowEnd(), 1);
}

TEST_F(GridSelectAll, EmptyResultSelectsNothing) {
  auto* g = grid<TkxDBGridV>(QStringLiteral("SELECT ID, NAME FROM T_SEL WHERE ID < 0"));
  focus(g);
  selectAll();
  EXPECT_TRUE(g->SelectedRows().isEmpty());
}

TEST_F(GridSelectAll, EditedCellTakesTheFirstPressUnlessWhollySelected) {
  struct Case {
    int selStart, selLength;
    bool recordsAtFirstPress;
  } cases[] = {
      {0, 0, false},  // caret only
      {1, 2, false},  // the middle
      {0, 3, false},  // the start, not the whole text
      {0, 5, true},   // the whole text ("name2")
  };
  auto* g = grid<TkxDBGridV>(QStringLiteral("SELECT ID, NAME, NOTE FROM T_SEL ORDER BY ID"));
  for (const Case& c : cases) {
    // Labels each case as selStart*10 + selLength, e.g. 12 for {1, 2} and 5 for {0, 5}.
    SCOPED_TRACE(c.selStart * 10 + c.selLength);
    g->clearSelection();
    focus(g);
    g->SetCurrent(1, 1);
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->text(), QStringLiteral("name2"));
    e->setSelection(c.selStart, c.selLength);
    main->UpdateActions();
    selectAll();
    // Only the whole text, 0 to 5 of name2, lets the first press reach the records. A partial
    // selection is widened to the whole text by the first press, and the second press then selects
    // every record.
    if (c.recordsAtFirstPress) {
      EXPECT_EQ(g->SelectedRows(), upTo(kRows));
    } else {
      EXPECT_TRUE(g->SelectedRows().isEmpty());
      EXPECT_EQ(e->selectedText(), QStringLiteral("name2"));
      selectAll();
      EXPECT_EQ(g->SelectedRows(), upTo(kRows));
    }
    EXPECT_EQ(e->text(), QStringLiteral("name2"));  // the cell text is untouched
    // Escape leaves the editor, and the events that close it run before the next case reopens it.
    QTest::keyClick(e, Qt::Key_Escape);
    QApplication::processEvents();
  }
}

}  // namespace
}  // namespace kx
