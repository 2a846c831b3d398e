// The stored-program runner's result: 10,000 DBMS_OUTPUT lines read back
// through GET_LINE as the runner reads them, and a 5,000-row result listed
// like a table function's rows, each made into the result text (target:
// within 1 s each). Prints the times; asserts nothing.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "editors/plsql/runnerio.h"
#include "editors/plsql/runnerlogic.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

using namespace kx;
using namespace kx::plsql;

namespace {

db::Connection& conn() {
  static db::Connection* c = [] {
    auto srv = db::sim::makeSampleServer();
    // the rows a table function would return
    db::sim::TableDef t;
    t.owner = QStringLiteral("SCOTT");
    t.name = QStringLiteral("BENCH_ROWS");
    t.columns.push_back({QStringLiteral("ID"), QStringLiteral("NUMBER(10)")});
    t.columns.push_back({QStringLiteral("NAME"), QStringLiteral("VARCHAR2(30)")});
    t.columns.push_back({QStringLiteral("AT"), QStringLiteral("DATE")});
    srv->addTable(t);
    srv->execNative(QStringLiteral("INSERT INTO \"SCOTT\".\"BENCH_ROWS\" WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                   "FROM c WHERE x < 5000) SELECT x, 'name ' || x, '2026-12-14 10:00:00' FROM c"));
    db::sim::Server::registerDatabase(QStringLiteral("BENCHRUN"), srv);
    auto* x = new db::Connection;
    x->params().add(QStringLiteral("User_Name=SCOTT"));
    x->params().add(QStringLiteral("Password=TIGER"));
    x->params().add(QStringLiteral("Database=BENCHRUN"));
    x->params().add(QStringLiteral("AuthMode=Normal"));
    x->open();
    return x;
  }();
  return *c;
}

void run(const QString& sql) {
  db::Query q(&conn());
  q.setExpansion(false);
  q.setSQL(sql);
  q.execute();
}

ParamTree functionTree(const QString& resultType) {
  ParamTree t;
  auto r = std::make_unique<ParamNode>();
  r->name = QStringLiteral("RESULT");
  r->typeEntry = resultType;
  r->image = imgResult;
  t.addRoot(std::move(r));
  auto a = std::make_unique<ParamNode>();
  a->name = QStringLiteral("P_N");
  a->typeEntry = QStringLiteral("NUMBER");
  t.addRoot(std::move(a));
  return t;
}

void BM_OutputLines10000(benchmark::State& state) {
  const ParamTree tree = functionTree(QStringLiteral("NUMBER"));
  for (auto _ : state) {
    state.PauseTiming();
    run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    run(QStringLiteral("BEGIN FOR I IN 1 .. 10000 LOOP DBMS_OUTPUT.PUT_LINE('line ' || I || ' of the program''s output'); "
                       "END LOOP; END;"));
    state.ResumeTiming();
    const QStringList out = ReadOutputLines(conn());
    const QStringList text = ResultLines(
        tree, [](int i) -> std::optional<QVariant> { return i == 0 ? std::optional(QVariant(42.0)) : std::nullopt; }, {},
        out, {});
    if (out.size() != 10000) state.SkipWithError("not every line came back");
    benchmark::DoNotOptimize(text.join(QLatin1Char('\n')));
  }
}
BENCHMARK(BM_OutputLines10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableRows5000(benchmark::State& state) {
  const ParamTree tree = functionTree(QStringLiteral("TABLE"));
  for (auto _ : state) {
    db::Query q(&conn());
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT * FROM BENCH_ROWS"));
    q.open();
    const TableRows rows = ReadTableRows(q);
    const QStringList text = ResultLines(tree, nullptr, rows, {}, {});
    if (rows.rows.size() != 5000) state.SkipWithError("not every row came back");
    benchmark::DoNotOptimize(text.join(QLatin1Char('\n')));
  }
}
BENCHMARK(BM_TableRows5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
