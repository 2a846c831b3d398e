// The workspace: time from the click on an object type holding 100,000
// objects in the object list window's tree to the filled list, with the
// memory the list takes, beside a plain SQLite read of the same rows into
// memory (the floor any fill over the stand-in stands on); and start-up of
// the main window up to the logon dialog.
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
#include <sqlite3.h>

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

// The same 100,000 rows (the list's seven texts per object) read with SQLite
// alone from an in-memory table into QStrings: what the fill costs without
// the stand-in's dialect and without the list.
sqlite3* rawDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d,
                 "CREATE TABLE OBJ(OBJECT_TYPE TEXT, OBJECT_NAME TEXT, OWNER TEXT, T2 TEXT, STATUS TEXT, "
                 "CREATED TEXT, CHANGED TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO OBJ VALUES('SEQUENCE', ?, 'SCOTT', 'SEQUENCE', ' ', ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kObjects; ++i) {
      const QByteArray name = QStringLiteral("SEQ_%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
      sqlite3_bind_text(ins, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, "2024/01/01 00:00:00", -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, "2024/01/01 00:00:00", -1, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

int rawRead() {
  std::vector<QStringList> out;
  out.reserve(kObjects);
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(rawDb(),
                     "SELECT * FROM OBJ WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'SEQUENCE' AND OBJECT_NAME LIKE '%'",
                     -1, &sel, nullptr);
  while (sqlite3_step(sel) == SQLITE_ROW) {
    QStringList r;
    for (int c = 0; c < 7; ++c)
      r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, c)), sqlite3_column_bytes(sel, c));
    out.push_back(std::move(r));
  }
  sqlite3_finalize(sel);
  benchmark::DoNotOptimize(out.data());
  return int(out.size());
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
  qint64 rawNs = 0;
  for (int k = 0; k < 2; ++k) {
    QElapsedTimer t;
    t.start();
    rawRead();
    const qint64 ns = t.nsecsElapsed();
    rawNs = k == 0 ? ns : std::min(rawNs, ns);
  }
  long long bytes = 0;
  int rows = 0;
  qint64 clickNs = 0;
  int clicks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f->lstTree()->setCurrentItem(other);  // a small list, so the next click refills
    QCoreApplication::processEvents();
    const long long before = heapInUse();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    f->lstTree()->setCurrentItem(seqs);
    QCoreApplication::processEvents();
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
