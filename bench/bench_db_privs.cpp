// The cost of privileges on the stand-in: reading ALL_OBJECTS, which shows
// each row only to those who may see it, by a user holding a few grants
// and by a DBA, against DBA_OBJECTS with no filter; and a query of another
// schema's table, checked against the session's grants.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>

using namespace kx::db;

namespace {

constexpr int kObjects = 20000;

std::shared_ptr<sim::Server> privServer() {
  static std::shared_ptr<sim::Server> s = [] {
    auto srv = sim::makeSampleServer();
    // many objects of another schema in the dictionary, one in ten granted to HR
    srv->execNative(QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
        "INSERT INTO main.DBA_OBJECTS (OWNER, OBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, TIMESTAMP, STATUS, "
        "TEMPORARY, GENERATED, SECONDARY) SELECT 'SCOTT', 'T' || x, 900000 + x, 900000 + x, 'TABLE', '2024-01-01 00:00:00', "
        "'2024-01-01 00:00:00', '2024-01-01:00:00:00', 'VALID', 'N', 'N', 'N' FROM c").arg(kObjects));
    srv->execNative(QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 10 UNION ALL SELECT x + 10 FROM c WHERE x < %1) "
        "INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY) "
        "SELECT 'HR', 'SCOTT', 'T' || x, 'SCOTT', 'SELECT', 'NO', 'NO' FROM c").arg(kObjects));
    sim::Server::registerDatabase(QStringLiteral("PRIVBENCH"), srv);
    return srv;
  }();
  return s;
}

void logon(Connection& c, const char* user, const char* pw) {
  privServer();
  c.params().add(QStringLiteral("User_Name=") + QLatin1String(user));
  c.params().add(QStringLiteral("Password=") + QLatin1String(pw));
  c.params().add(QStringLiteral("Database=PRIVBENCH"));
  c.params().add(QStringLiteral("AuthMode=Normal"));
  c.open();
}

void countRows(benchmark::State& state, const char* user, const char* pw, const char* sql) {
  Connection c;
  logon(c, user, pw);
  qint64 n = 0;
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QString::fromLatin1(sql));
    q.open();
    n = q.field(0).asString().toLongLong();
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows_seen"] = double(n);
  state.counters["rows_per_s"] = benchmark::Counter(double(kObjects) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AllObjectsByGrantee(benchmark::State& state) {
  countRows(state, "HR", "HR", "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SCOTT'");
}
void BM_AllObjectsByDba(benchmark::State& state) {
  countRows(state, "SYSTEM", "MANAGER", "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SCOTT'");
}
void BM_DbaObjectsUnfiltered(benchmark::State& state) {
  countRows(state, "SYSTEM", "MANAGER", "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'SCOTT'");
}
// one statement's check: parse, privileges, a row of another schema
void BM_GrantedTableQuery(benchmark::State& state) {
  countRows(state, "SCOTT", "TIGER", "SELECT COUNT(*) FROM HR.REGIONS WHERE REGION_ID = 1");
}

BENCHMARK(BM_AllObjectsByGrantee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllObjectsByDba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaObjectsUnfiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrantedTableQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
