// Pictures of the database information window and the In-Memory manager
// for a person to look at: written only when KX_SHOTS names a folder. The
// checks guard what the pictures show.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

#include "monitor/dbinfosql.h"
#include "monitor/fdb.h"
#include "monitor/finmemorymng.h"
#include "monitor_fixture.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using db::sim::Response;

namespace {

// The fixture logs on to the simulated server that MonitorFixture provides, scripts the answers to
// single statements, opens a window and checks what it shows. Pictures are saved only when
// KX_SHOTS names a folder; the checks run either way.
class DbInfoShots : public kx::test::MonitorFixture {
 protected:
  // This is read once for each test. When it is empty, save() returns at once, so no picture is
  // written but every EXPECT still runs.
  QString shots = qEnvironmentVariable("KX_SHOTS");
  void save(QWidget* w, const char* name) {
    if (shots.isEmpty()) return;
    // The parent is grabbed so the frame around the window is in the picture. A widget with no
    // parent is grabbed on its own.
    QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
    frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
  }
  // The SQL is escaped and anchored at both ends, so the scripted answer is given only to exactly
  // this statement, never to a longer one that contains it.
  static QString exact(const char* sql) {
    return QLatin1Char('^') + QRegularExpression::escape(QLatin1String(sql)) + QLatin1Char('$');
  }
};

TEST_F(DbInfoShots, SgaBoardMemoryPageAndRedoTree) {
  // figures of a working instance: one indicator in each colour
  server->script(exact(kLibraryCacheSQL), Response::rowsOf({"P", "R"}, {{1254332, 10432}}));
  server->script(exact(kRowCacheSQL), Response::rowsOf({"G", "M"}, {{887421, 43122}}));
  server->script(exact(kBufferReadsSQL), Response::rowsOf({"L", "P"}, {{98234511, 2231234}}));
  // 152 retries is past the yellow bound of 100 that RedoRetriesColour keeps, so the redo panel is
  // expected to show red.
  server->script(exact(kRedoRetriesSQL), Response::rowsOf({"V"}, {{152}}));
  TfrmObject* obj = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  ASSERT_NE(obj, nullptr);
  TfrmDB* w = TfrmDB::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->parentWidget()->resize(900, 640);
  w->show();
  EXPECT_EQ(w->pnlLCRate->text(), QStringLiteral("99.17%"));
  EXPECT_EQ(w->pnlRedoRetries->property("indicator").toInt(), int(TIndicatorColour::Red));
  save(w, "dbinfo_sga.png");
  w->pagDB->setCurrentWidget(w->tabMemory);
  // The button with id 2 in rdoKind is clicked; the shared pool size field must then show a value.
  w->rdoKind->button(2)->click();
  EXPECT_FALSE(w->txtSharedPoolSize->text().isEmpty());
  save(w, "dbinfo_memory.png");
  w->pagDB->setCurrentWidget(w->tabLogFile);
  EXPECT_EQ(w->lstLogFile->topLevelItemCount(), 3);
  save(w, "dbinfo_redo.png");
  w->pagDB->setCurrentWidget(w->tabParam);
  save(w, "dbinfo_param.png");
}

TEST_F(DbInfoShots, InMemoryPoolListWithBars) {
  // The simulated view is updated directly. For the 1MB pool, 1107296256 used of 1711276032
  // allocated is 64.705...%, shown as "64.71 %" in the first row.
  server->execNative(QStringLiteral("UPDATE main.V$INMEMORY_AREA SET ALLOC_BYTES = 1711276032, USED_BYTES = 1107296256, POPULATE_STATUS = 'DONE' WHERE POOL = '1MB POOL'"));
  server->execNative(QStringLiteral("UPDATE main.V$INMEMORY_AREA SET ALLOC_BYTES = 419430400, USED_BYTES = 41943040, POPULATE_STATUS = 'DONE' WHERE POOL = '64KB POOL'"));
  TfrmObject* obj = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  ASSERT_NE(obj, nullptr);
  TfrmInMemoryMng* w = TfrmInMemoryMng::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->parentWidget()->resize(1140, 600);
  w->show();
  ASSERT_EQ(w->lstDbInfo->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstDbInfo->topLevelItem(0)->text(4), QStringLiteral("64.71 %"));
  save(w, "inmemory_pools.png");
}

}  // namespace
