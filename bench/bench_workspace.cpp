// The workspace: time from the click on an object type holding 100,000
// objects in the object list window's tree to the filled list, with the
// memory the list takes, beside a plain SQLite read of the same rows from
// the stand-in's own store (the floor any fill over the stand-in stands on;
// the ratio is printed by CPU time and by wall time); and start-up of the
// main window up to the logon dialog.
//
// Instruction counts (the machine's load does not move them): run under
//   valgrind --tool=callgrind --instr-atstart=no bench_workspace --benchmark_filter=Click
// the second raw read and the first click are dumped on their own ("raw_read",
// "click"), the stand-in's worker thread counted with the window's.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <malloc.h>
#include <time.h>
#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <memory>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxoption.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace {

constexpr int kObjects = 100000;
const QString kDb = QStringLiteral("BENCH_WS");

// Bytes the heap holds for the program now (freed blocks do not count, so a
// list filled where a bigger one was freed is still measured in full). Large
// blocks are mapped apart from the heap proper and count too.
long long heapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<long long>(mi.uordblks + mi.hblkhd);
}

// Answers the logon dialog: fills it and connects, or cancels it after
// noting that it was about to show. Message boxes are counted and closed.
class BenchResponder : public kx::ui::ModalResponder {
 public:
  bool connect = true;
  int logonShown = 0;
  int messages = 0;
  int respond(kx::ui::ModalRequest& r) override {
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog && r.dialogName == QLatin1String("frmLogon") && r.dialog) {
      ++logonShown;
      if (!connect) return QDialog::Rejected;
      return kx::bench::AnswerLogon(*r.dialog, QStringLiteral("SCOTT"), QStringLiteral("TIGER"), kDb);
    }
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog) return QDialog::Rejected;
    ++messages;
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.text));
    return kx::ui::IDOK;
  }
};

BenchResponder& responder() {
  static BenchResponder r;
  return r;
}

QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
  for (int i = 0; n && i < n->childCount(); ++i)
    if (n->child(i)->text(0) == text) return n->child(i);
  return nullptr;
}

// The stand-in with 100,000 sequences of SCOTT, built once.
std::shared_ptr<kx::db::sim::Server> bigServer() {
  static std::shared_ptr<kx::db::sim::Server> server = [] {
    QElapsedTimer t;
    t.start();
    auto s = kx::db::sim::makeSampleServer();
    s->execNative(QStringLiteral("BEGIN"));
    for (int i = 0; i < kObjects; ++i) s->addSequence(QStringLiteral("SCOTT"), QStringLiteral("SEQ_%1").arg(i, 6, 10, QLatin1Char('0')));
    s->execNative(QStringLiteral("COMMIT"));
    kx::db::sim::Server::registerDatabase(kDb, s);
    std::fprintf(stderr, "stand-in with %d sequences built in %lld ms\n", kObjects, t.elapsed());
    return s;
  }();
  return server;
}

// The same rows read with SQLite alone: the list's seven columns of SCOTT's
// sequences, straight from the stand-in's own store file (the same table,
// pages and journal mode, opened without SQLite's call lock as the stand-in
// opens it, values read in place), texts into QStrings and dates kept as the
// numbers they are stored as. What the fill costs without the stand-in's
// dialect, the data-access layer and the list.
sqlite3* rawDb() {
  static sqlite3* db = [] {
    const QByteArray path = (bigServer()->impl()->dir + QStringLiteral("/main.db")).toUtf8();
    sqlite3* d = nullptr;
    if (sqlite3_open_v2(path.constData(), &d, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      std::fprintf(stderr, "the store file could not be opened: %s\n", path.constData());
    sqlite3_exec(d, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

struct RawRow {
  QStringList texts;
  qint64 created = 0, changed = 0;
};

double valueNumber(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_INTEGER ? double(sqlite3_value_int64(v)) : sqlite3_value_double(v);
}

int rawRead() {
  std::vector<RawRow> out;
  out.reserve(kObjects);
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(rawDb(),
                     "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER, OBJECT_TYPE, STATUS, CREATED, LAST_DDL_TIME FROM DBA_OBJECTS "
                     "WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'SEQUENCE' AND OBJECT_NAME LIKE '%'",
                     -1, &sel, nullptr);
  while (sqlite3_step(sel) == SQLITE_ROW) {
    RawRow r;
    r.texts.reserve(5);
    for (int c = 0; c < 5; ++c) {
      sqlite3_value* v = sqlite3_column_value(sel, c);
      r.texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
    for (int c = 5; c < 7; ++c) {
      sqlite3_value* v = sqlite3_column_value(sel, c);
      // A date stored as text is read as its text; a number stays a number.
      if (sqlite3_value_type(v) == SQLITE_TEXT)
        r.texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      else
        (c == 5 ? r.created : r.changed) = qint64(valueNumber(v));
    }
    out.push_back(std::move(r));
  }
  sqlite3_finalize(sel);
  benchmark::DoNotOptimize(out.data());
  return int(out.size());
}

// CPU time of the whole process: the stand-in answers on a worker thread,
// and on a loaded machine wall time says more about the neighbours.
qint64 processCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_RawSqliteReadOfTheSameRows(benchmark::State& state) {
  rawDb();
  int rows = 0;
  for (auto _ : state) rows = rawRead();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_RawSqliteReadOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ClickTypeToFilledList(benchmark::State& state) {
  bigServer();
  auto main = std::make_unique<kx::TfrmMain>();
  // Shown, so that the list lays out and paints its rows as on a desktop.
  main->resize(1200, 800);
  main->show();
  // The logon's own first list stays small: the view keeps the room of its
  // largest layout, which the first measured click must pay for.
  kx::kxOption.ShowLevel1 = false;
  responder().connect = true;
  if (!kx::TfrmLogon::ShowWindow()) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::TfrmObject* f = kx::TfrmLogon::LastCreated();
  QTreeWidgetItem* me = child(f->lstTree()->topLevelItem(0), QStringLiteral("SCOTT"));
  QTreeWidgetItem* seqs = child(me, QStringLiteral("SEQUENCE"));
  QTreeWidgetItem* other = child(me, QStringLiteral("VIEW"));
  if (!seqs || !other) {
    state.SkipWithError("tree lacks SCOTT's SEQUENCE or VIEW");
    return;
  }
  // The raw read of the same rows, timed in the same run: the ratio shows
  // what the stand-in and the list add whatever the machine's load.
  qint64 rawNs = 0, rawCpuNs = 0;
  for (int k = 0; k < 3; ++k) {
    QElapsedTimer t;
    t.start();
    const qint64 cpu0 = processCpuNs();
    if (k == 1) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
    }
    rawRead();
    if (k == 1) {
      CALLGRIND_DUMP_STATS_AT("raw_read");
      CALLGRIND_STOP_INSTRUMENTATION;
    }
    const qint64 cpu = processCpuNs() - cpu0;
    const qint64 ns = t.nsecsElapsed();
    // the first read pays for loading the store's pages; the list's first click does not
    if (k == 0) continue;
    rawNs = k == 1 ? ns : std::min(rawNs, ns);
    rawCpuNs = k == 1 ? cpu : std::min(rawCpuNs, cpu);
  }
  long long bytes = 0;
  int rows = 0;
  qint64 clickNs = 0, clickCpuNs = 0;
  int clicks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f->lstTree()->setCurrentItem(other);  // a small list, so the next click refills
    QCoreApplication::processEvents();
    const long long before = heapInUse();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    const qint64 cpu0 = processCpuNs();
    if (clicks == 0) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
    }
    f->lstTree()->setCurrentItem(seqs);
    QCoreApplication::processEvents();
    if (clicks == 0) {
      CALLGRIND_DUMP_STATS_AT("click");
      CALLGRIND_STOP_INSTRUMENTATION;
    }
    clickCpuNs += processCpuNs() - cpu0;
    clickNs += t.nsecsElapsed();
    ++clicks;
    state.PauseTiming();
    rows = f->lstObject()->RowCount();
    f->lstObject()->doItemsLayout();  // counted whether or not a paint laid the rows out yet
    bytes = std::max(bytes, heapInUse() - before);
    state.ResumeTiming();
  }
  // The sample's own sequence comes on top of the added ones.
  if (rows < kObjects) {
    std::fprintf(stderr, "the list holds %d rows\n", rows);
    state.SkipWithError("the list does not hold every object");
  }
  state.counters["rows"] = rows;
  state.counters["list_MB"] = double(bytes) / (1024.0 * 1024.0);
  state.counters["bytes_per_row"] = rows ? double(bytes) / rows : 0.0;
  state.counters["raw_sqlite_ms"] = double(rawNs) / 1e6;
  state.counters["x_raw_sqlite"] = clicks && rawNs ? double(clickNs) / clicks / double(rawNs) : 0.0;
  state.counters["raw_sqlite_cpu_ms"] = double(rawCpuNs) / 1e6;
  state.counters["x_raw_sqlite_cpu"] = clicks && rawCpuNs ? double(clickCpuNs) / clicks / double(rawCpuNs) : 0.0;
  std::fprintf(stderr, "filled list: %.1f ms CPU a click, %.2fx the raw read's %.1f ms CPU (wall %.2fx)\n",
               clicks ? double(clickCpuNs) / clicks / 1e6 : 0.0, state.counters["x_raw_sqlite_cpu"].value,
               double(rawCpuNs) / 1e6, state.counters["x_raw_sqlite"].value);
  main.reset();
}
BENCHMARK(BM_ClickTypeToFilledList)->Unit(benchmark::kMillisecond)->Iterations(2);


void BM_StartupToLogonDialog(benchmark::State& state) {
  responder().connect = false;
  for (auto _ : state) {
    const int shown = responder().logonShown;
    auto main = std::make_unique<kx::TfrmMain>();
    main->show();
    QElapsedTimer guard;
    guard.start();
    while (responder().logonShown == shown && guard.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (responder().logonShown == shown) {
      state.SkipWithError("the logon dialog never showed");
      break;
    }
    state.PauseTiming();
    main.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToLogonDialog)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A private settings store and folders: the run never touches the user's.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);

  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kx::ui::setResponder(&responder());
  kx::app::RegisterWindows();  // the main window's logon action opens the dialog
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  std::fprintf(stderr, "logon dialogs answered: %d, other messages: %d\n", responder().logonShown, responder().messages);
  kx::regstore::close();
  return 0;
}
