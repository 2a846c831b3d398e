// The row grid over a result of 1,000,000 rows x 10 columns: time to the
// first paint, time to scroll to the last row, and memory per cell.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>

#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 10;

long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

struct BigResult {
  std::shared_ptr<kx::db::sim::Server> server;
  kx::db::Connection conn;
  BigResult() {
    server = kx::db::sim::makeSampleServer();
    kx::db::sim::TableDef t;
    t.owner = QStringLiteral("SCOTT");
    t.name = QStringLiteral("BIG");
    for (int c = 1; c <= kCols; ++c)
      t.columns.push_back({QStringLiteral("C%1").arg(c), c == 1 ? QStringLiteral("NUMBER(10)") : QStringLiteral("VARCHAR2(20)")});
    t.pkName = QStringLiteral("BIG_PK");
    t.primaryKey = {QStringLiteral("C1")};
    server->addTable(t);
    QString cols = QStringLiteral("i");
    for (int c = 2; c <= kCols; ++c) cols += QStringLiteral(", 'v%1_' || i").arg(c);
    server->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO BIG SELECT %2 FROM n")
                           .arg(kRows)
                           .arg(cols));
    kx::db::sim::Server::registerDatabase(QStringLiteral("BENCH_GRID"), server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=BENCH_GRID"));
    conn.open();
  }
  std::unique_ptr<kx::db::Query> open() {
    auto q = std::make_unique<kx::db::Query>(&conn);
    q->setExpansion(false);
    q->options().rowsetSize = 500;
    q->setSQL(QStringLiteral("SELECT * FROM BIG ORDER BY C1"));
    q->open();
    return q;
  }
};

BigResult& big() {
  static BigResult b;
  return b;
}

void BM_FirstPaint(benchmark::State& state) {
  BigResult& b = big();
  for (auto _ : state) {
    auto q = b.open();
    kx::TkxDBGridV grid;
    grid.resize(1200, 800);
    grid.SetDataSource(q.get());
    grid.show();
    benchmark::DoNotOptimize(grid.grab());
    grid.SetDataSource(nullptr);
  }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollToLastRow(benchmark::State& state) {
  BigResult& b = big();
  long kbPerRun = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const long before = residentKb();
    auto q = b.open();
    kx::TkxDBGridV grid;
    grid.resize(1200, 800);
    grid.SetDataSource(q.get());
    grid.show();
    grid.grab();
    state.ResumeTiming();
    grid.DataModel()->FetchAll();
    grid.scrollToBottom();
    grid.SetCurrent(kRows - 1, 0);
    benchmark::DoNotOptimize(grid.grab());
    state.PauseTiming();
    if (grid.model()->rowCount() != kRows) state.SkipWithError("not every row arrived");
    kbPerRun = residentKb() - before;
    grid.SetDataSource(nullptr);
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
  state.counters["bytes_per_cell"] = double(kbPerRun) * 1024.0 / (double(kRows) * kCols);
}
BENCHMARK(BM_ScrollToLastRow)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  big();  // the result's table is built once, outside the timings
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
