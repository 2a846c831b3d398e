// The stand-in's PL/SQL runtime: a loop of 1,000,000 iterations with
// arithmetic and an assignment, and a cursor FOR loop over 100,000 rows
// inserting each into another table. Prints the times; asserts nothing.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>

using namespace kx::db;

namespace {

constexpr int kRows = 100000;

Connection& conn() {
  static Connection* c = [] {
    auto srv = std::make_shared<sim::Server>();
    sim::UserDef u;
    u.name = QStringLiteral("BENCH");
    u.password = QStringLiteral("bench");
    srv->addUser(u);
    for (const char* n : {"SRC", "DST"}) {
      sim::TableDef t;
      t.owner = QStringLiteral("BENCH");
      t.name = QString::fromLatin1(n);
      t.columns.push_back({QStringLiteral("ID"), QStringLiteral("NUMBER(10)")});
      t.columns.push_back({QStringLiteral("NAME"), QStringLiteral("VARCHAR2(20)")});
      srv->addTable(t);
    }
    srv->execNative(QStringLiteral("INSERT INTO \"BENCH\".\"SRC\" WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                   "SELECT x, 'n' || x FROM c").arg(kRows));
    sim::Server::registerDatabase(QStringLiteral("BENCHPL"), srv);
    auto* x = new Connection;
    x->params().add(QStringLiteral("User_Name=BENCH"));
    x->params().add(QStringLiteral("Password=bench"));
    x->params().add(QStringLiteral("Database=BENCHPL"));
    x->params().add(QStringLiteral("AuthMode=Normal"));
    x->open();
    return x;
  }();
  return *c;
}

void runBlock(const QString& block) {
  Query q(&conn());
  q.setExpansion(false);
  q.setSQL(block);
  q.execute();
}

void BM_Loop_Million(benchmark::State& state) {
  conn();
  const QString block = QStringLiteral(
      "DECLARE\n  x NUMBER := 0;\n  y NUMBER;\nBEGIN\n  FOR i IN 1..1000000 LOOP\n    y := i * 2 + 1;\n    x := x + y - i;\n  END LOOP;\nEND;");
  for (auto _ : state) runBlock(block);
}
BENCHMARK(BM_Loop_Million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CursorLoop_InsertRows(benchmark::State& state) {
  conn();
  const QString block = QStringLiteral(
      "BEGIN\n  FOR r IN (SELECT ID, NAME FROM SRC WHERE ID <= %1) LOOP\n    INSERT INTO DST (ID, NAME) VALUES (r.ID, r.NAME);\n  END LOOP;\nEND;")
                            .arg(state.range(0));
  for (auto _ : state) {
    runBlock(block);
    state.PauseTiming();
    runBlock(QStringLiteral("BEGIN DELETE FROM DST; COMMIT; END;"));
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_CursorLoop_InsertRows)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(10000)->Arg(kRows);

}  // namespace

BENCHMARK_MAIN();
