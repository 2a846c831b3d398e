// Fetching a million rows of ten columns from the stand-in server through
// the data-access layer, against reading the same rows from SQLite directly.
// Prints rows per second, nanoseconds per field and the peak memory.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QFile>

#include "benchmem.h"
#include <cstdio>

using namespace kx::db;

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 10;

const char* kFill =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
    "SELECT x, 'name' || x, 'some longer text ' || (x % 977), (x % 100000) / 100.0, "
    "printf('%04d-%02d-%02d 12:34:56', 2000 + x % 20, 1 + x % 12, 1 + x % 28), "
    "CASE x % 3 WHEN 0 THEN 'A' WHEN 1 THEN 'B' ELSE NULL END, x * 7, 'x', x % 30000, 'code' || (x % 50) FROM c";

const char* kCreate =
    "(ID NUMBER(10), NAME VARCHAR2(20), TEXT VARCHAR2(40), AMOUNT NUMBER(12,2), DAY DATE, "
    "FLAG VARCHAR2(1), BIG NUMBER, NOTE VARCHAR2(10), SMALL NUMBER(5), CODE VARCHAR2(15))";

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
                 {QStringLiteral("TEXT"), QStringLiteral("VARCHAR2(40)")}, {QStringLiteral("AMOUNT"), QStringLiteral("NUMBER(12,2)")},
                 {QStringLiteral("DAY"), QStringLiteral("DATE")}, {QStringLiteral("FLAG"), QStringLiteral("VARCHAR2(1)")},
                 {QStringLiteral("BIG"), QStringLiteral("NUMBER")}, {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(10)")},
                 {QStringLiteral("SMALL"), QStringLiteral("NUMBER(5)")}, {QStringLiteral("CODE"), QStringLiteral("VARCHAR2(15)")}};
    srv->addTable(t);
    srv->execNative(QStringLiteral("INSERT INTO \"BENCH\".\"BIG\" ") + QString::fromLatin1(kFill));
    sim::Server::registerDatabase(QStringLiteral("BENCHDB"), srv);
    return srv;
  }();
  return s;
}

sqlite3* direct() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, (std::string("CREATE TABLE BIG ") + kCreate).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(d, (std::string("INSERT INTO BIG ") + kFill).c_str(), nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void report(benchmark::State& state, qint64 rows) {
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["ns_per_field"] = benchmark::Counter(double(rows) * kCols, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}

// Through the layer: open, fetch every row into the row store, read every field.
void BM_LayerFetchAndRead(benchmark::State& state) {
  server();
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHDB"));
  c.open();
  qint64 rows = 0;
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    q.options().rowsetSize = 1000;
    q.setSQL(QStringLiteral("SELECT ID, NAME, TEXT, AMOUNT, DAY, FLAG, BIG, NOTE, SMALL, CODE FROM BIG"));
    q.open();
    qint64 sum = 0;
    for (; !q.eof(); q.next()) {
      sum += q.field(0).asLargeInt();
      sum += q.field(1).asString().size();
      sum += q.field(2).asString().size();
      sum += q.field(3).asDecimal().size();
      sum += q.field(4).asDateTime().date().day();
      sum += q.field(5).isNull() ? 0 : 1;
      sum += q.field(6).asLargeInt();
      sum += q.field(7).asString().size();
      sum += q.field(8).asInteger();
      sum += q.field(9).asString().size();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    if (q.recNo() != kRows) state.SkipWithError("row count");
  }
  report(state, rows);
}

// Through the layer, fetch only: what the grid pays before it shows a row.
void BM_LayerFetchAll(benchmark::State& state) {
  server();
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHDB"));
  c.open();
  qint64 rows = 0;
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    q.options().rowsetSize = 1000;
    q.setSQL(QStringLiteral("SELECT * FROM BIG"));
    q.open();
    rows += q.recordCount();
  }
  report(state, rows);
}

// The same rows read from SQLite directly, each field converted to a value.
void BM_SqliteDirect(benchmark::State& state) {
  sqlite3* db = direct();
  qint64 rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, TEXT, AMOUNT, DAY, FLAG, BIG, NOTE, SMALL, CODE FROM BIG", -1, &st, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < kCols; ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER: sum += sqlite3_column_int64(st, i); break;
          case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, i)); break;
          case SQLITE_TEXT: sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i)[0] & 1); break;
          default: break;
        }
      }
      ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
  }
  report(state, rows);
}

}  // namespace

BENCHMARK(BM_SqliteDirect)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerFetchAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerFetchAndRead)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("peak memory (VmHWM): %.1f MB\n", double(peakKb()) / 1024.0);
  benchmark::Shutdown();
  return 0;
}
