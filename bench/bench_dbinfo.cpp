// The database information window's and the In-Memory manager's long
// paths: 100,000 In-Memory segments with exact-decimal sizes read and
// listed in the real window, the same list written to a workbook, and
// 5,000 initialization parameters filtered by the find text. Prints the
// times; nothing here asserts one.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "benchmem.h"
#include "controls/listview.h"
#include "monitor/fdb.h"
#include "monitor/finmemorymng.h"
#include "monitor/listoutput.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

using namespace kx;
using namespace kx::monitor;

namespace {

// 100,000 populated segments; sizes beyond 2^53 so that only exact decimals keep them
void addSegments(db::sim::Server& s) {
  // The sizes are built as text: for x = 3, INMEMORY_SIZE is '9007199254740993' || 3, giving
  // 90071992547409933, which is above 2^53 = 9007199254740992.
  s.execNative(QStringLiteral(
      "INSERT INTO main.V$IM_SEGMENTS (OWNER, SEGMENT_NAME, PARTITION_NAME, SEGMENT_TYPE, TABLESPACE_NAME, INMEMORY_SIZE, "
      "BYTES, BYTES_NOT_POPULATED, POPULATE_STATUS, INMEMORY_PRIORITY, INMEMORY_COMPRESSION, CON_ID) "
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
      "SELECT 'SCOTT', 'SEG_' || x, NULL, 'TABLE', 'USERS', '9007199254740993' || (x % 10), '18014398509481985' || (x % 7), "
      "x * 1024, 'COMPLETED', 'NONE', 'FOR QUERY LOW', 0 FROM c"));
}

// Each benchmark builds its own sample server and registers it as BENCHDB, then unregisters it at
// the end so the next one can register again.
void BM_InMemorySegmentList(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  addSegments(*server);
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  QTemporaryDir dir;
  {
    // The main window lives in an inner scope, so it and the windows opened through it are
    // destroyed before the database is unregistered.
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmInMemoryMng* w = TfrmInMemoryMng::ShowWindow(obj);
    // Reload is timed with the segments tab current; rows is then read from the segments list
    // after the last reload.
    w->pagInMemoryMng->setCurrentWidget(w->tabImSegment);
    int rows = 0;
    for (auto _ : state) {
      w->Reload(w);
      rows = w->lstImSegment->topLevelItemCount();
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakKb() / 1024.0;
    w->close();
  }
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_InMemorySegmentList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InMemorySegmentsToWorkbook(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  addSegments(*server);
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  QTemporaryDir dir;
  {
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmInMemoryMng* w = TfrmInMemoryMng::ShowWindow(obj);
    w->pagInMemoryMng->setCurrentWidget(w->tabImSegment);
    for (auto _ : state)
      WriteListWorkbook(dir.path() + QStringLiteral("/IM_SEGM.xlsx"), w->lstImSegment, w->lstImSegment->columnCount());
    state.counters["bytes"] = double(QFileInfo(dir.path() + QStringLiteral("/IM_SEGM.xlsx")).size());
    state.counters["peak_MB"] = peakKb() / 1024.0;
    w->close();
  }
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_InMemorySegmentsToWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParameterFilter(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  // 5,000 parameters in all
  server->execNative(QStringLiteral(
      "INSERT INTO main.V$PARAMETER (NUM, NAME, TYPE, VALUE, ISSYS_MODIFIABLE) "
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000 - (SELECT COUNT(*) FROM main.V$PARAMETER)) "
      "SELECT 10000 + x, CASE WHEN x % 10 = 0 THEN '_sga_hidden_' ELSE '_kx_param_' END || x, 3, x, 'IMMEDIATE' FROM c"));
  // The recursion stops at 5000 minus the rows V$PARAMETER already has, so the view ends with
  // 5,000 rows; for example, 4,700 are added to 300. Every tenth name, such as '_sga_hidden_10',
  // begins '_sga_hidden_'.
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  {
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmDB* w = TfrmDB::ShowWindow(obj);
    // The find text is set before the tab is chosen and before any reload, so each timed Reload
    // lists only the filtered parameters.
    w->txtFind->setText(QStringLiteral("SGA"));
    w->pagDB->setCurrentWidget(w->tabParam);
    int rows = 0;
    for (auto _ : state) {
      w->Reload(w);
      rows = w->lstParameter->topLevelItemCount();
    }
    state.counters["listed"] = rows;
    w->close();
  }
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_ParameterFilter)->Unit(benchmark::kMillisecond)->Iterations(10);

// No dialog is expected; any shown is counted and reported.
class Responder : public ui::ModalResponder {
 public:
  // The number of dialogs answered; main returns 1 when it is not zero.
  int shown = 0;
  // Logs the dialog's text, then answers 0 for a Dialog request and IDOK for any other kind.
  int respond(ui::ModalRequest& r) override {
    ++shown;
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(r.text));
    return r.kind == ui::ModalRequest::Kind::Dialog ? 0 : ui::IDOK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Falls back to the offscreen platform when none is set; this must happen before the application
  // object is created.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Unknown command-line arguments end the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Responder responder;
  // The responder is installed before any benchmark runs, so a dialog is answered and counted
  // rather than waiting for input.
  kx::ui::setResponder(&responder);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The responder is removed before it goes out of scope at the end of main.
  kx::ui::setResponder(nullptr);
  kx::regstore::close();
  return responder.shown ? 1 : 0;
}
