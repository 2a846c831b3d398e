// The stand-in's SQL path against SQLite run directly on the same rows:
// the object-list query, a join of four tables of 100,000 rows, a GROUP BY
// over 1,000,000 rows, a DELETE through the front-end's generator, the
// hierarchical row generator on DUAL (up to 1,000,000 rows), a tree of
// 20,000 rows and an EMP-shaped hierarchy of 8,000,000 rows (its memory).
// Prints the times; asserts nothing.
//
// The floor is SQLite run directly on a database laid out as the stand-in
// lays out its store: a main file with the tables in an attached file, both
// in WAL mode with synchronous NORMAL, opened without a mutex, the default
// page and cache sizes. (A floor held in memory reads no pages at all: it
// showed the scans of the 1,000,000-row table about twice as slow through
// the stand-in as they are on equal terms.) Each Layer case prints its
// floor (floor_cpu_ms, the process's CPU time a run) and the ratio of its
// own CPU time to it (ratio_cpu).
//
// Instruction counts: run under
//   valgrind --tool=callgrind --instr-atstart=no bench_sim_sql --benchmark_filter=...
// only the timed loops are instrumented (the tables are filled outside);
// each case's loop is dumped on its own, named after the case.
#include "app/objqueries.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/db/sim/sql/frontend.h"
#include "benchmem.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <valgrind/callgrind.h>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <string>

using namespace kx::db;

namespace {

constexpr int kJoinRows = 100000;
constexpr int kGroupRows = 1000000;
constexpr int kTreeRows = 20000;

std::string fill(const char* table, int rows, const char* select) {
  return std::string("INSERT INTO ") + table + " WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         std::to_string(rows) + ") SELECT " + select + " FROM c";
}

struct Shape {
  const char* name;
  std::vector<std::pair<const char*, const char*>> cols;
  int rows;
  const char* select;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> s = {
      {"A", {{"ID", "NUMBER(10)"}, {"GRP", "NUMBER(5)"}, {"NAME", "VARCHAR2(20)"}}, kJoinRows, "x, x % 100, 'a' || x"},
      {"B", {{"ID", "NUMBER(10)"}, {"A_ID", "NUMBER(10)"}, {"V", "NUMBER(10)"}}, kJoinRows, "x, 1 + (x * 7) % 100000, x % 13"},
      {"C", {{"ID", "NUMBER(10)"}, {"B_ID", "NUMBER(10)"}, {"W", "NUMBER(10)"}}, kJoinRows, "x, 1 + (x * 11) % 100000, x % 17"},
      {"D", {{"ID", "NUMBER(10)"}, {"C_ID", "NUMBER(10)"}, {"X", "NUMBER(10)"}}, kJoinRows, "x, 1 + (x * 13) % 100000, x % 19"},
      {"G", {{"ID", "NUMBER(10)"}, {"K", "NUMBER(5)"}, {"AMOUNT", "NUMBER(12,2)"}}, kGroupRows, "x, x % 1000, (x % 10000) / 100.0"},
      // a tree: row 1 the root, five children to a row
      {"H", {{"ID", "NUMBER(10)"}, {"PARENT", "NUMBER(10)"}, {"NAME", "VARCHAR2(20)"}}, kTreeRows,
       "x, CASE WHEN x = 1 THEN NULL ELSE (x + 3) / 5 END, 'n' || x"},
  };
  return s;
}

std::shared_ptr<sim::Server> server() {
  static std::shared_ptr<sim::Server> s = [] {
    auto srv = std::make_shared<sim::Server>();
    sim::UserDef u;
    u.name = QStringLiteral("BENCH");
    u.password = QStringLiteral("bench");
    srv->addUser(u);
    for (const Shape& sh : shapes()) {
      sim::TableDef t;
      t.owner = QStringLiteral("BENCH");
      t.name = QString::fromLatin1(sh.name);
      for (const auto& c : sh.cols) t.columns.push_back({QString::fromLatin1(c.first), QString::fromLatin1(c.second)});
      srv->addTable(t);
      srv->execNative(QString::fromStdString(fill((std::string("\"BENCH\".\"") + sh.name + "\"").c_str(), sh.rows, sh.select)));
    }
    sim::Server::registerDatabase(QStringLiteral("BENCHSQL"), srv);
    return srv;
  }();
  return s;
}

void execOrDie(sqlite3* d, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(d, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    fprintf(stderr, "floor: %s: %s\n", sql.c_str(), err ? err : "?");
    std::abort();
  }
}

// The floor's database, laid out and opened as the store's (see the top).
sqlite3* direct() {
  static QTemporaryDir dir;
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    const QByteArray mainFile = QDir(dir.path()).filePath(QStringLiteral("main.db")).toUtf8();
    const QByteArray tables = QDir(dir.path()).filePath(QStringLiteral("tables.db")).toUtf8();
    sqlite3_open_v2(mainFile.constData(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    for (const char* p : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA temp_store = MEMORY"}) execOrDie(d, p);
    execOrDie(d, "ATTACH DATABASE '" + tables.toStdString() + "' AS T");
    execOrDie(d, "PRAGMA T.journal_mode = WAL");
    execOrDie(d, "PRAGMA T.synchronous = NORMAL");
    for (const Shape& sh : shapes()) {
      std::string create = std::string("CREATE TABLE T.") + sh.name + " (";
      for (size_t k = 0; k < sh.cols.size(); ++k) create += std::string(k ? ", " : "") + sh.cols[k].first + " NUMERIC";
      execOrDie(d, create + ")");
      execOrDie(d, fill((std::string("T.") + sh.name).c_str(), sh.rows, sh.select));
    }
    return d;
  }();
  return db;
}

Connection& conn() {
  static Connection* c = [] {
    server();
    auto* x = new Connection;
    x->params().add(QStringLiteral("User_Name=BENCH"));
    x->params().add(QStringLiteral("Password=bench"));
    x->params().add(QStringLiteral("Database=BENCHSQL"));
    x->params().add(QStringLiteral("AuthMode=Normal"));
    x->open();
    return x;
  }();
  return *c;
}

qint64 runLayer(const QString& sql) {
  Query q(&conn());
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  qint64 n = 0;
  for (; !q.eof(); q.next()) {
    for (int f = 0; f < q.fieldCount(); ++f) n += q.field(f).asString().size();
  }
  return n;
}

// The process's CPU time: the stand-in's calls run on its worker thread.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
// ... and the part of it spent in the kernel (page reads of the files).
double sysMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3;
}

qint64 runDirect(const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(direct(), sql, -1, &st, nullptr);
  qint64 n = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int f = 0; f < sqlite3_column_count(st); ++f) n += sqlite3_column_bytes(st, f);
  sqlite3_finalize(st);
  return n;
}

const char* kJoin =
    "SELECT A.GRP, COUNT(*), SUM(D.X) FROM A, B, C, D WHERE B.A_ID = A.ID AND C.B_ID = B.ID AND D.C_ID = C.ID AND A.GRP < 50 GROUP BY A.GRP";
const char* kGroup = "SELECT K, COUNT(*), SUM(AMOUNT) FROM G GROUP BY K";
const char* kObjects =
    "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS, CREATED, LAST_DDL_TIME FROM ALL_OBJECTS WHERE OWNER = 'BENCH' "
    "AND OBJECT_TYPE IN ('TABLE', 'VIEW') ORDER BY OBJECT_NAME";

// The timed loop, the only part instrumented under callgrind; the CPU
// milliseconds a run.
template <typename F>
double timedLoop(benchmark::State& state, const char* name, F run) {
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  const double c0 = cpuMs(), s0 = sysMs();
  for (auto _ : state) run();
  const double c1 = cpuMs(), s1 = sysMs();
  CALLGRIND_DUMP_STATS_AT(name);
  CALLGRIND_STOP_INSTRUMENTATION;
  state.counters["sys_ms"] = (s1 - s0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  return (c1 - c0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// The floor's CPU milliseconds for a statement (the mean of three runs, as
// the case's own figure is a mean).
double floorMs(const char* sql) {
  const double c0 = cpuMs();
  for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(runDirect(sql));
  return (cpuMs() - c0) / 3;
}

void report(benchmark::State& state, double layerMs, const char* sql) {
  const double floor = floorMs(sql);
  state.counters["layer_cpu_ms"] = layerMs;
  state.counters["floor_cpu_ms"] = floor;
  state.counters["ratio_cpu"] = floor > 0 ? layerMs / floor : 0;
}

// The floor's dictionary: the rows the stand-in's ALL_OBJECTS shows the
// user, in a table of the floor's database.
void objectFloor() {
  static const bool made = [] {
    Query q(&conn());
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, STATUS, TO_CHAR(CREATED, 'YYYY-MM-DD HH24:MI:SS'), "
                            "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD HH24:MI:SS') FROM ALL_OBJECTS"));
    q.open();
    execOrDie(direct(), "CREATE TABLE T.ALL_OBJECTS (OWNER TEXT, OBJECT_NAME TEXT, OBJECT_TYPE TEXT, STATUS TEXT, CREATED TEXT, LAST_DDL_TIME TEXT)");
    execOrDie(direct(), "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(direct(), "INSERT INTO T.ALL_OBJECTS VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &st, nullptr);
    for (; !q.eof(); q.next()) {
      for (int f = 0; f < 6; ++f) {
        const QByteArray v = q.field(f).asString().toUtf8();
        sqlite3_bind_text(st, f + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    execOrDie(direct(), "COMMIT");
    return true;
  }();
  (void)made;
}

void BM_ObjectList_Layer(benchmark::State& state) {
  const QString sql = QString::fromLatin1(kObjects);
  conn();   // the rows are made once, outside the timing
  objectFloor();
  report(state, timedLoop(state, "BM_ObjectList_Layer", [&] { benchmark::DoNotOptimize(runLayer(sql)); }), kObjects);
}
BENCHMARK(BM_ObjectList_Layer)->Unit(benchmark::kMillisecond);

// The same query as a text the session has not run before (each run's text
// differs by a comment): checked, translated and prepared every time, as a
// hard parse is on the server. BM_ObjectList_Layer runs one text again and
// again, so it reuses the session's kept statement.
void BM_ObjectList_LayerNewText(benchmark::State& state) {
  conn();
  objectFloor();
  // the runner calls the case several times: numbering on across the calls
  // keeps every text new (a text run in an earlier call is a kept cursor)
  static int n = 0;
  report(state, timedLoop(state, "BM_ObjectList_LayerNewText", [&] {
    benchmark::DoNotOptimize(runLayer(QString::fromLatin1(kObjects) + QStringLiteral(" /* %1 */").arg(++n)));
  }), kObjects);
}
BENCHMARK(BM_ObjectList_LayerNewText)->Unit(benchmark::kMillisecond);

void BM_ObjectList_Direct(benchmark::State& state) {
  conn();
  objectFloor();
  timedLoop(state, "BM_ObjectList_Direct", [] { benchmark::DoNotOptimize(runDirect(kObjects)); });
}
BENCHMARK(BM_ObjectList_Direct)->Unit(benchmark::kMillisecond);

// The object list's own query for every type, as the window writes it for a
// 19c server outside DBA mode with every owner shown: a UNION ALL of the
// dictionary's views whose branches repeat a column name (OBJECT_TYPE).
// Floor: every object row read from the floor's copy of ALL_OBJECTS.
const char* kAllTypesFloor = "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER, OBJECT_TYPE, STATUS, CREATED, LAST_DDL_TIME FROM T.ALL_OBJECTS";
void BM_ObjectList_AllTypes_Layer(benchmark::State& state) {
  kx::objlist::QueryInput in;
  in.typeText = QStringLiteral("%");
  in.ownerCondition = kx::objlist::OwnerCondition(QStringLiteral("%"), 0, {});
  in.nameFilter = QStringLiteral("%");
  in.userName = QStringLiteral("BENCH");
  in.DBVer = 190000;
  in.DBVerEx = 19000000;
  const QString sql = kx::objlist::BuildObjectListQuery(in).sql;
  conn();
  objectFloor();
  {
    Query q(&conn());
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    int rows = 0;
    for (; !q.eof(); q.next()) ++rows;
    state.counters["rows"] = rows;
  }
  report(state, timedLoop(state, "BM_ObjectList_AllTypes_Layer", [&] { benchmark::DoNotOptimize(runLayer(sql)); }), kAllTypesFloor);
}
BENCHMARK(BM_ObjectList_AllTypes_Layer)->Unit(benchmark::kMillisecond);

// The front-end alone (parse, resolve, type) on the object-list query.
void BM_ObjectList_FrontEndOnly(benchmark::State& state) {
  sim::sql::Catalog cat;
  cat.findTable = [](const QString&, const QString& name, sim::sql::TableRef& out) {
    out.owner = QStringLiteral("SYS");
    out.table = name;
    out.dictionary = true;
    for (const char* c : {"OWNER", "OBJECT_NAME", "OBJECT_TYPE", "STATUS", "CREATED", "LAST_DDL_TIME", "OBJECT_ID"})
      out.columns.push_back({QString::fromLatin1(c), sim::sql::parseTypeText(QStringLiteral("VARCHAR2(128)")), {}});
    return true;
  };
  const QString sql = QString::fromLatin1(kObjects);
  for (auto _ : state) benchmark::DoNotOptimize(sim::sql::runFrontEnd(sql, cat).outcome);
}
BENCHMARK(BM_ObjectList_FrontEndOnly)->Unit(benchmark::kMicrosecond);

void BM_Join4_Layer(benchmark::State& state) {
  conn();
  direct();
  report(state, timedLoop(state, "BM_Join4_Layer", [] { benchmark::DoNotOptimize(runLayer(QString::fromLatin1(kJoin))); }), kJoin);
}
BENCHMARK(BM_Join4_Layer)->Unit(benchmark::kMillisecond);

void BM_Join4_Direct(benchmark::State& state) {
  direct();
  timedLoop(state, "BM_Join4_Direct", [] { benchmark::DoNotOptimize(runDirect(kJoin)); });
}
BENCHMARK(BM_Join4_Direct)->Unit(benchmark::kMillisecond);

void BM_GroupBy1M_Layer(benchmark::State& state) {
  conn();
  direct();
  report(state, timedLoop(state, "BM_GroupBy1M_Layer", [] { benchmark::DoNotOptimize(runLayer(QString::fromLatin1(kGroup))); }), kGroup);
}
BENCHMARK(BM_GroupBy1M_Layer)->Unit(benchmark::kMillisecond);

void BM_GroupBy1M_Direct(benchmark::State& state) {
  direct();
  timedLoop(state, "BM_GroupBy1M_Direct", [] { benchmark::DoNotOptimize(runDirect(kGroup)); });
}
BENCHMARK(BM_GroupBy1M_Direct)->Unit(benchmark::kMillisecond);

// A DELETE through the generator, undone each time.
void BM_Delete_Layer(benchmark::State& state) {
  Connection& c = conn();
  c.setAutoCommit(false);
  for (auto _ : state) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("DELETE FROM B WHERE V = 3 AND A_ID IN (SELECT ID FROM A WHERE GRP < 10)"));
    q.execute();
    benchmark::DoNotOptimize(q.rowsAffected());
    c.rollback();
  }
}
BENCHMARK(BM_Delete_Layer)->Unit(benchmark::kMillisecond);

void BM_Delete_Direct(benchmark::State& state) {
  direct();
  for (auto _ : state) {
    sqlite3_exec(direct(), "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(direct(), "DELETE FROM B WHERE V = 3 AND A_ID IN (SELECT ID FROM A WHERE GRP < 10)", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sqlite3_changes(direct()));
    sqlite3_exec(direct(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}
BENCHMARK(BM_Delete_Direct)->Unit(benchmark::kMillisecond);

// Rows generated by CONNECT BY LEVEL on DUAL (the argument: how many).
void BM_ConnectByLevel(benchmark::State& state) {
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT LEVEL L FROM DUAL CONNECT BY LEVEL <= %1)").arg(state.range(0));
  conn();
  state.counters["cpu_ms"] = timedLoop(state, "BM_ConnectByLevel", [&] { benchmark::DoNotOptimize(runLayer(sql)); });
  state.counters["rows_per_s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConnectByLevel)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectByLevel)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole tree of 20,000 rows, fetched, with its path and leaf marks.
void BM_ConnectByTree(benchmark::State& state) {
  const QString sql = QStringLiteral(
      "SELECT ID, LEVEL, SYS_CONNECT_BY_PATH(NAME, '/'), CONNECT_BY_ISLEAF FROM H START WITH PARENT IS NULL CONNECT BY PRIOR ID = PARENT");
  conn();
  for (auto _ : state) benchmark::DoNotOptimize(runLayer(sql));
  state.counters["rows_per_s"] = benchmark::Counter(double(kTreeRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConnectByTree)->Unit(benchmark::kMillisecond);

// The resident memory now (kB), and the peak counted again from here.
long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}
void resetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// An EMP-shaped hierarchy of 8,000,000 rows (KX_BENCH_HIER_ROWS another
// count): one president, five reports to each employee. The figures: the
// time and the memory above the loaded server to the first row, and to the
// last; a walk that held the whole result before its first row would show
// its full memory at the first row already. Argument 0: no index on MGR
// (the store builds one for the statement); 1: with the index; 2: with the
// index, and CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE (NOCYCLE), which are
// known one row behind the walk.
void BM_ConnectByEmpHierarchy(benchmark::State& state) {
  const int rows = qEnvironmentVariableIsSet("KX_BENCH_HIER_ROWS") ? qEnvironmentVariableIntValue("KX_BENCH_HIER_ROWS") : 8000000;
  static std::shared_ptr<sim::Server> srv = [rows] {
    auto s = std::make_shared<sim::Server>();
    sim::UserDef u;
    u.name = QStringLiteral("BENCH");
    u.password = QStringLiteral("bench");
    s->addUser(u);
    sim::TableDef t;
    t.owner = QStringLiteral("BENCH");
    t.name = QStringLiteral("EMP8");
    for (const char* c : {"EMPNO", "MGR", "SAL", "DEPTNO"}) t.columns.push_back({QString::fromLatin1(c), QStringLiteral("NUMBER(10)")});
    t.columns.push_back({QStringLiteral("ENAME"), QStringLiteral("VARCHAR2(20)")});
    s->addTable(t);
    s->execNative(QString::fromStdString(fill("\"BENCH\".\"EMP8\"", rows,
                                              "x, CASE WHEN x = 1 THEN NULL ELSE (x + 3) / 5 END, 800 + x % 4200, 10 * (1 + x % 4), 'E' || x")));
    sim::Server::registerDatabase(QStringLiteral("BENCHHIER"), s);
    return s;
  }();
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHHIER"));
  c.params().add(QStringLiteral("AuthMode=Normal"));
  c.open();
  if (state.range(0) >= 1) {
    Query ix(&c);
    ix.setSQL(QStringLiteral("CREATE INDEX EMP8_MGR ON EMP8 (MGR)"));
    try {
      ix.execute();
    } catch (const EOCINativeException&) {
      // made by an earlier run of this case
    }
  }
  const QString sql = state.range(0) == 2 ? QStringLiteral(
                                                "SELECT EMPNO, ENAME, LEVEL, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE FROM EMP8 START WITH MGR IS NULL "
                                                "CONNECT BY NOCYCLE PRIOR EMPNO = MGR")
                                          : QStringLiteral("SELECT EMPNO, ENAME, LEVEL FROM EMP8 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR");
  for (auto _ : state) {
    const long base = residentKb();
    resetPeak();
    QElapsedTimer t;
    t.start();
    Query q(&c);
    q.setExpansion(false);
    q.options().forwardOnly = true;
    q.setSQL(sql);
    q.open();
    const double firstMs = double(t.nsecsElapsed()) / 1e6;
    const long firstKb = peakKb() - base;
    qint64 n = 0;
    for (; !q.eof(); q.next()) ++n;
    state.counters["rows"] = double(n);
    state.counters["first_row_ms"] = firstMs;
    state.counters["peak_MB_at_first_row"] = double(firstKb) / 1024;
    state.counters["peak_MB_at_last_row"] = double(peakKb() - base) / 1024;
  }
}
BENCHMARK(BM_ConnectByEmpHierarchy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
