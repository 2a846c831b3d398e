// Fetching a million rows of ten columns through the `oracle` driver over the
// fake client library, beside the same rows through the stand-in's own
// driver: the difference per field is what the OCI path costs (the driver's
// define buffers and conversions, plus the fake library's copying into
// them). The array-fetch size is the parameter: 1, 100 and 1000 rows.
#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>
#include <QFile>
#include <cstdio>

using namespace kx::db;

namespace {

// The fill in benchServer counts up to the same 1000000, and the check after each fetch compares
// recNo with this constant, so the two must change together.
constexpr int kBenchRows = 1000000;
constexpr int kBenchCols = 10;

// Reads the VmHWM line of /proc/self/status, the process's peak resident size in kB. For "VmHWM:
// 123456 kB", mid(6) drops the label, trimming leaves "123456 kB" and the first space-separated
// token gives 123456. The result is -1 when the file cannot be opened or has no such line.
long benchPeakKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The function-local static fills and registers the server once, as BENCHDB, the name the
// connection's Database parameter gives. Every benchmark and every argument then reads the same
// table.
void benchServer() {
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
                 {QStringLiteral("TEXT"), QStringLiteral("VARCHAR2(40)")}, {QStringLiteral("AMOUNT"), QStringLiteral("NUMBER(12,2)")},
                 {QStringLiteral("DAY"), QStringLiteral("DATE")}, {QStringLiteral("FLAG"), QStringLiteral("VARCHAR2(1)")},
                 {QStringLiteral("BIG"), QStringLiteral("NUMBER")}, {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(10)")},
                 {QStringLiteral("SMALL"), QStringLiteral("NUMBER(5)")}, {QStringLiteral("CODE"), QStringLiteral("VARCHAR2(15)")}};
    srv->addTable(t);
    // x runs from 1 to 1000000. FLAG is NULL when x % 3 is 2, so row 2 has a NULL flag and row 3
    // has 'A'.
    srv->execNative(QStringLiteral(
        "INSERT INTO \"BENCH\".\"BIG\" "
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
        "SELECT x, 'name' || x, 'some longer text ' || (x % 977), (x % 100000) / 100.0, "
        "printf('%04d-%02d-%02d 12:34:56', 2000 + x % 20, 1 + x % 12, 1 + x % 28), "
        "CASE x % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'B' ELSE NULL END, x * 7, 'x', x % 30000, 'code' || (x % 50) FROM c"));
    sim::Server::registerDatabase(QStringLiteral("BENCHDB"), srv);
    return srv;
  }();
}

// Opens, fetches every row with the given array size and reads every field.
void fetchThrough(benchmark::State& state, const QString& driver) {
#ifndef KX_FAKE_OCI_LIBRARY
  // Without the fake library the oracle case stops here, before the server is built or any driver
  // is preferred.
  if (driver == QLatin1String("oracle")) {
    state.SkipWithError("the fake client library is built with the tests");
    return;
  }
#else
  // The client library is named before preferDriver and open, which come next.
  oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
#endif
  benchServer();
  // The preference holds for the connection opened next; it is cleared after the loop so the other
  // benchmark starts without it.
  drv::preferDriver(driver);
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHDB"));
  c.open();
  qint64 rows = 0;
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    // The benchmark's argument (1, 100 or 1000) is the array-fetch size.
    q.options().rowsetSize = int(state.range(0));
    q.setSQL(QStringLiteral("SELECT ID, NAME, TEXT, AMOUNT, DAY, FLAG, BIG, NOTE, SMALL, CODE FROM BIG"));
    q.open();
    qint64 sum = 0;
    // Each field is converted to a string, decimal or date, and sum keeps the reads from being
    // optimized away.
    for (; !q.eof(); q.next()) {
      sum += q.field(0).asLargeInt();
      sum += q.field(1).asString().size();
      sum += q.field(2).asString().size();
      sum += q.field(3).asDecimal().size();
      sum += q.field(4).asDateTime().date().day();
      // FLAG is NULL on every third row, so only its null state is read.
      sum += q.field(5).isNull() ? 0 : 1;
      sum += q.field(6).asLargeInt();
      sum += q.field(7).asString().size();
      sum += q.field(8).asInteger();
      sum += q.field(9).asString().size();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    // After eof, recNo must equal the row count filled; otherwise the run is marked as an error.
    if (q.recNo() != kBenchRows) state.SkipWithError("row count");
  }
  drv::preferDriver(QString());
  // rows adds up over iterations. With kIsRate|kInvert the field counter becomes elapsed time
  // divided by fields read.
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["ns_per_field"] = benchmark::Counter(double(rows) * kBenchCols, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_MB"] = double(benchPeakKb()) / 1024.0;
}

void BM_SimDriverFetch(benchmark::State& state) { fetchThrough(state, QStringLiteral("sim")); }
void BM_OracleDriverFetch(benchmark::State& state) { fetchThrough(state, QStringLiteral("oracle")); }

}  // namespace

// With a single iteration, each array size fetches the million rows exactly once.
BENCHMARK(BM_SimDriverFetch)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OracleDriverFetch)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
