// What the worker hand-off costs: server calls made on the UI thread run on
// the connection's worker while the UI thread waits. 100,000 calls of the
// smallest kind (a ping), single-row statements
// against the stand-in server, on the UI thread through the worker and right
// where they are made, and a million-row fetch both ways. Prints the
// hand-off's cost per statement and per call.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <cstdio>

using namespace kx::db;

namespace {

constexpr int kCalls = 100000;
constexpr int kStatements = 10000;
constexpr int kRows = 1000000;

std::shared_ptr<sim::Server> server() {
  static std::shared_ptr<sim::Server> s = [] {
    auto srv = std::make_shared<sim::Server>();
    sim::UserDef u;
    u.name = QStringLiteral("BENCH");
    u.password = QStringLiteral("bench");
    srv->addUser(u);
    sim::TableDef t;
    t.owner = QStringLiteral("BENCH");
    t.name = QStringLiteral("BIG");
    t.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(10)")}, {QStringLiteral("NAME"), QStringLiteral("VARCHAR2(20)")},
                 {QStringLiteral("AMOUNT"), QStringLiteral("NUMBER(12,2)")}};
    srv->addTable(t);
    srv->execNative(QStringLiteral("INSERT INTO \"BENCH\".\"BIG\" WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                   "WHERE x < %1) SELECT x, 'name' || x, (x % 100000) / 100.0 FROM c").arg(kRows));
    sim::Server::registerDatabase(QStringLiteral("CALLSDB"), srv);
    return srv;
  }();
  return s;
}

void logon(Connection& c) {
  server();
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=CALLSDB"));
  c.open();
}

double g_nsPingDirect = 0, g_nsPingWorker = 0;

// The smallest server call: the hand-off is nearly all of it.
void pings(benchmark::State& state, bool worker);

// Calls made here go through the worker, or not.
struct Handoff {
  explicit Handoff(bool on) {
    if (on) kx::ui::installCallWaiter();
    else kx::ui::uninstallCallWaiter();
  }
  ~Handoff() { kx::ui::installCallWaiter(); }
};

double g_nsDirect = 0, g_nsWorker = 0;

void singleRows(benchmark::State& state, bool worker) {
  Connection c;
  logon(c);
  Handoff h(worker);
  if (c.callsOnWorker() != worker) state.SkipWithError("wrong path");
  Query q(&c);
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(QStringLiteral("SELECT :ID FROM DUAL"));
  qint64 n = 0, sum = 0;
  QElapsedTimer clock;
  clock.start();
  for (auto _ : state) {
    for (int i = 0; i < kStatements; ++i) {
      q.close();
      q.paramByName(QStringLiteral("ID")).setAsInteger(i);
      q.open();   // two calls: the execute and the first fetch
      sum += q.field(0).asString().size();
      ++n;
    }
  }
  benchmark::DoNotOptimize(sum);
  const double ns = double(clock.nsecsElapsed()) / double(n);
  (worker ? g_nsWorker : g_nsDirect) = ns;
  state.counters["us_per_statement"] = ns / 1000.0;
}

void pings(benchmark::State& state, bool worker) {
  Connection c;
  logon(c);
  Handoff h(worker);
  if (c.callsOnWorker() != worker) state.SkipWithError("wrong path");
  qint64 n = 0, alive = 0;
  QElapsedTimer clock;
  clock.start();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) alive += c.ping() ? 1 : 0;
    n += kCalls;
  }
  benchmark::DoNotOptimize(alive);
  const double ns = double(clock.nsecsElapsed()) / double(n);
  (worker ? g_nsPingWorker : g_nsPingDirect) = ns;
  state.counters["us_per_call"] = ns / 1000.0;
}

void BM_PingDirect(benchmark::State& state) { pings(state, false); }
void BM_PingThroughWorker(benchmark::State& state) { pings(state, true); }
void BM_SingleRowDirect(benchmark::State& state) { singleRows(state, false); }
void BM_SingleRowThroughWorker(benchmark::State& state) { singleRows(state, true); }

void fetchAll(benchmark::State& state, bool worker) {
  Connection c;
  logon(c);
  Handoff h(worker);
  qint64 rows = 0;
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    q.options().rowsetSize = 1000;
    q.setSQL(QStringLiteral("SELECT ID, NAME, AMOUNT FROM BIG"));
    q.open();
    q.fetchAll();
    rows += q.fetchedCount();
    if (q.fetchedCount() != kRows) state.SkipWithError("row count");
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void BM_FetchAllDirect(benchmark::State& state) { fetchAll(state, false); }
void BM_FetchAllThroughWorker(benchmark::State& state) { fetchAll(state, true); }

}  // namespace

BENCHMARK(BM_PingDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingThroughWorker)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRowDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRowThroughWorker)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAllDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAllThroughWorker)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_nsPingDirect > 0 && g_nsPingWorker > 0)
    std::printf("\n%d calls (ping): %.2f us direct, %.2f us through the worker: hand-off %.2f us a call\n", kCalls,
                g_nsPingDirect / 1000.0, g_nsPingWorker / 1000.0, (g_nsPingWorker - g_nsPingDirect) / 1000.0);
  if (g_nsDirect > 0 && g_nsWorker > 0) {
    const double perStatement = (g_nsWorker - g_nsDirect) / 1000.0;
    std::printf("\n%d single-row statements: %.2f us direct, %.2f us through the worker\n", kStatements,
                g_nsDirect / 1000.0, g_nsWorker / 1000.0);
    std::printf("hand-off: %.2f us a statement, %.2f us a call (two calls a statement)\n", perStatement, perStatement / 2);
  }
  return 0;
}
