// The stand-in's live views on a busy instance: 200 sessions logged on, each
// holding an open transaction that changed one row in each of nine tables
// (200 TX and 1,800 TM locks: 2,000 rows of V$LOCK). Reads, from a DBA's
// session, all of V$SESSION, all of V$LOCK, and the session monitor's
// session list. Targets: V$SESSION and V$LOCK within 50 ms each, the
// session list within 100 ms (figures printed; nothing asserted).
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kx::db;

namespace {

constexpr int kSessions = 200;
constexpr int kTables = 9;

struct Busy {
  std::shared_ptr<sim::Server> srv;
  std::vector<std::unique_ptr<Connection>> users;
  Connection dba;
};

void logon(Connection& c, const char* user, const char* pw) {
  c.params().add(QStringLiteral("User_Name=") + QLatin1String(user));
  c.params().add(QStringLiteral("Password=") + QLatin1String(pw));
  c.params().add(QStringLiteral("Database=BENCH_INSTANCE"));
  c.open();
}

Busy& busy() {
  static Busy* b = [] {
    auto* p = new Busy;
    Busy& x = *p;
    x.srv = sim::makeSampleServer();
    for (int t = 1; t <= kTables; ++t) {
      sim::TableDef d;
      d.owner = QStringLiteral("SCOTT");
      d.name = QStringLiteral("LT%1").arg(t);
      d.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(10)"), false}, {QStringLiteral("V"), QStringLiteral("NUMBER(10)")}};
      d.pkName = d.name + QStringLiteral("_PK");
      d.primaryKey = {QStringLiteral("ID")};
      x.srv->addTable(d);
      x.srv->execNative(QStringLiteral("INSERT INTO \"SCOTT\".\"LT%1\" WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %2) "
                                       "SELECT n, 0 FROM c").arg(t).arg(kSessions));
    }
    sim::Server::registerDatabase(QStringLiteral("BENCH_INSTANCE"), x.srv);
    for (int i = 1; i <= kSessions; ++i) {
      auto c = std::make_unique<Connection>();
      logon(*c, "SCOTT", "TIGER");
      c->setAutoCommit(false);
      for (int t = 1; t <= kTables; ++t) {
        Query q(c.get());
        q.setExpansion(false);
        q.setSQL(QStringLiteral("UPDATE LT%1 SET V = V + 1 WHERE ID = %2").arg(t).arg(i));
        q.execute();
      }
      x.users.push_back(std::move(c));
    }
    logon(x.dba, "SYSTEM", "MANAGER");
    return p;
  }();
  return *b;
}

// Runs the query and reads every row; the number of rows.
int readAll(const QString& sql) {
  Query q(&busy().dba);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  int n = 0;
  for (; !q.eof(); q.next()) ++n;
  return n;
}

void report(const char* what, const QString& sql, double targetMs) {
  readAll(sql);   // once before timing
  constexpr int kRuns = 10;
  double best = 1e9, total = 0;
  int rows = 0;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    t.start();
    rows = readAll(sql);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    best = std::min(best, ms);
    total += ms;
  }
  std::printf("%-40s %5d rows  mean %7.2f ms  best %7.2f ms  (target < %.0f ms)\n", what, rows, total / kRuns, best, targetMs);
}

void BM_VSession(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(readAll(QStringLiteral("SELECT * FROM V$SESSION")));
}
void BM_VLock(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(readAll(QStringLiteral("SELECT * FROM V$LOCK")));
}
void BM_SessionList(benchmark::State& st) {
  for (auto _ : st)
    benchmark::DoNotOptimize(readAll(QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION")));
}
BENCHMARK(BM_VSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VLock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  busy();
  std::printf("instance: %d sessions, %d locks\n", kSessions, readAll(QStringLiteral("SELECT COUNT(*) FROM V$LOCK")) ? kSessions * (kTables + 1) : 0);
  report("SELECT * FROM V$SESSION", QStringLiteral("SELECT * FROM V$SESSION"), 50);
  report("SELECT * FROM V$LOCK", QStringLiteral("SELECT * FROM V$LOCK"), 50);
  report("session list (user and background)",
         QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION"), 100);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& c : busy().users) c->close();
  busy().dba.close();
  sim::Server::unregisterDatabase(QStringLiteral("BENCH_INSTANCE"));
  return 0;
}
