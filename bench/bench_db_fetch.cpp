// Fetching a million rows of ten columns from the stand-in server through
// the data-access layer, against reading the same rows from SQLite directly
// (the floor: a file-backed database in the same kind of folder and journal
// mode as the stand-in's; a second floor opens it as the stand-in opens its
// store, without SQLite's lock around each call). Prints rows per second,
// nanoseconds per field and the peak memory. Run without a filter, each benchmark runs in a process of
// its own, so that its peak memory is its own, and a summary prints each
// against the floor.
//
// Instruction counts: run under
//   KX_FETCH_ROWS=100000 valgrind --tool=callgrind --instr-atstart=no bench_db_fetch --benchmark_filter=...
// only the timed loops are instrumented (the tables are filled outside);
// each case's loop is dumped on its own, named after the case.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <valgrind/callgrind.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchmem.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace kx::db;

namespace {

constexpr int kCols = 10;

// KX_FETCH_ROWS sets a smaller result for a profiler's run (default a million).
const int kRows = [] {
  const int n = qEnvironmentVariableIntValue("KX_FETCH_ROWS");
  return n > 0 ? n : 1000000;
}();

const std::string kFill =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(kRows) + ") "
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
    srv->execNative(QStringLiteral("INSERT INTO \"BENCH\".\"BIG\" ") + QString::fromStdString(kFill));
    sim::Server::registerDatabase(QStringLiteral("BENCHDB"), srv);
    return srv;
  }();
  return s;
}

// The timed loop alone instrumented under callgrind.
struct Instrumented {
  const char* name;
  explicit Instrumented(const char* n) : name(n) {
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
  }
  ~Instrumented() {
    CALLGRIND_DUMP_STATS_AT(name);
    CALLGRIND_STOP_INSTRUMENTATION;
  }
};

// Where a benchmark run in its own process writes its figures.
FILE* gSummary = nullptr;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long rssKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// One line for the summary: CPU nanoseconds a field, peak memory, and the
// memory the rows took (the peak over what the process held before).
void summarize(const char* name, qint64 rows, double cpu, long rssBeforeKb, double ownMB = 0) {
  if (!gSummary || rows <= 0) return;
  std::fprintf(gSummary, "%s %.2f %.1f %.1f %.1f\n", name, cpu * 1e9 / double(rows * kCols), double(peakKb()) / 1024.0,
               double(peakKb() - rssBeforeKb) / 1024.0, ownMB);
  std::fflush(gSummary);
}

// noMutex: opened as the stand-in opens its store (SQLITE_OPEN_NOMUTEX: no
// lock around each call) and read as its fetch reads; otherwise SQLite's
// default, serialized mode, read through the column calls.
sqlite3* direct(bool noMutex) {
  static QTemporaryDir dir(
      (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/kxbench-XXXXXX"));
  static sqlite3* db = [noMutex] {
    sqlite3* d = nullptr;
    sqlite3_open_v2(dir.filePath(QStringLiteral("big.db")).toUtf8().constData(), &d,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (noMutex ? SQLITE_OPEN_NOMUTEX : 0), nullptr);
    sqlite3_exec(d, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(d, (std::string("CREATE TABLE BIG ") + kCreate).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(d, ("INSERT INTO BIG " + kFill).c_str(), nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void report(benchmark::State& state, qint64 rows) {
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["ns_per_field"] = benchmark::Counter(double(rows) * kCols, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}

// Through the layer: open, fetch every row into the row store, read every
// field; strings: each as the string reads give it (a QString of every text
// and decimal, a QDateTime of every date), as the program once read them.
void layerFetchAndRead(benchmark::State& state, bool strings) {
  server();
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHDB"));
  c.open();
  qint64 rows = 0;
  const long before = rssKb();
  const double cpu0 = cpuSeconds();
  {
    const Instrumented timed(strings ? "layer_fetch_read_strings" : "layer_fetch_and_read");
    for (auto _ : state) {
      Query q(&c);
      q.setExpansion(false);
      q.options().rowsetSize = 1000;
      q.setSQL(QStringLiteral("SELECT ID, NAME, TEXT, AMOUNT, DAY, FLAG, BIG, NOTE, SMALL, CODE FROM BIG"));
      q.open();
      // Each field read as the writers of large results read it (CSV, the
      // workbook): text as its stored UTF-8, numbers and dates decoded in
      // place. The grid makes strings only of the cells it paints.
      Field* f[kCols];
      for (int i = 0; i < kCols; ++i) f[i] = &q.field(i);
      auto text = [](Field* x) -> qint64 {
        QByteArrayView v;
        if (!x->bytesView(v)) return -1;
        return v.size() + (v.isEmpty() ? 0 : v.front() & 1);
      };
      qint64 sum = 0;
      for (; strings && !q.eof(); q.next()) {
        sum += f[0]->asLargeInt();
        sum += f[1]->asString().size();
        sum += f[2]->asString().size();
        sum += f[3]->asDecimal().size();
        sum += f[4]->asDateTime().date().day();
        sum += f[5]->isNull() ? 0 : 1;
        sum += f[6]->asLargeInt();
        sum += f[7]->asString().size();
        sum += f[8]->asInteger();
        sum += f[9]->asString().size();
        ++rows;
      }
      for (; !q.eof(); q.next()) {
        sum += f[0]->asLargeInt();
        sum += text(f[1]);
        sum += text(f[2]);
        sum += qint64(f[3]->asFloat());
        sum += f[4]->asDateParts().day;
        sum += text(f[5]);
        sum += f[6]->asLargeInt();
        sum += text(f[7]);
        sum += f[8]->asInteger();
        sum += text(f[9]);
        ++rows;
      }
      benchmark::DoNotOptimize(sum);
      if (q.recNo() != kRows) state.SkipWithError("row count");
    }
  }
  report(state, rows);
  summarize(strings ? "layer_fetch_read_strings" : "layer_fetch_and_read", rows, cpuSeconds() - cpu0, before);
}
void BM_LayerFetchAndRead(benchmark::State& state) { layerFetchAndRead(state, false); }
void BM_LayerFetchAndReadStrings(benchmark::State& state) { layerFetchAndRead(state, true); }

// Through the layer, fetch only: what the grid pays before it shows a row.
void BM_LayerFetchAll(benchmark::State& state) {
  server();
  Connection c;
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=BENCHDB"));
  c.open();
  qint64 rows = 0;
  const long before = rssKb();
  const double cpu0 = cpuSeconds();
  {
    const Instrumented timed("layer_fetch_all");
    for (auto _ : state) {
      Query q(&c);
      q.setExpansion(false);
      q.options().rowsetSize = 1000;
      q.setSQL(QStringLiteral("SELECT * FROM BIG"));
      q.open();
      rows += q.recordCount();
    }
  }
  report(state, rows);
  summarize("layer_fetch_all", rows, cpuSeconds() - cpu0, before);
}

// The same rows read from SQLite directly, each field converted to a value.
void sqliteDirect(benchmark::State& state, bool noMutex) {
  sqlite3* db = direct(noMutex);
  qint64 rows = 0;
  qint64 own = 0;  // the rows' own bytes: text as stored, eight a number
  const long before = rssKb();
  const double cpu0 = cpuSeconds();
  {
    const Instrumented timed(noMutex ? "sqlite_floor_nomutex" : "sqlite_floor");
    for (auto _ : state) {
      own = 0;
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT ID, NAME, TEXT, AMOUNT, DAY, FLAG, BIG, NOTE, SMALL, CODE FROM BIG", -1, &st, nullptr);
      qint64 sum = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < kCols; ++i) {
          if (noMutex) {
            // without the call lock each value can be read in place, as the
            // stand-in's fetch reads it
            sqlite3_value* v = sqlite3_column_value(st, i);
            switch (sqlite3_value_type(v)) {
              case SQLITE_INTEGER: sum += sqlite3_value_int64(v); own += 8; break;
              case SQLITE_FLOAT: sum += qint64(sqlite3_value_double(v)); own += 8; break;
              case SQLITE_TEXT: {
                const int n = sqlite3_value_bytes(v);
                sum += n + (sqlite3_value_text(v)[0] & 1);
                own += n;
                break;
              }
              default: break;
            }
            continue;
          }
          switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(st, i); own += 8; break;
            case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, i)); own += 8; break;
            case SQLITE_TEXT: {
              const int n = sqlite3_column_bytes(st, i);
              sum += n + (sqlite3_column_text(st, i)[0] & 1);
              own += n;
              break;
            }
            default: break;
          }
        }
        ++rows;
      }
      sqlite3_finalize(st);
      benchmark::DoNotOptimize(sum);
    }
  }
  report(state, rows);
  state.counters["rows_own_MB"] = double(own) / 1048576.0;
  summarize(noMutex ? "sqlite_floor_nomutex" : "sqlite_floor", rows, cpuSeconds() - cpu0, before, double(own) / 1048576.0);
}
void BM_SqliteDirect(benchmark::State& state) { sqliteDirect(state, false); }
void BM_SqliteDirectNoMutex(benchmark::State& state) { sqliteDirect(state, true); }

BENCHMARK(BM_SqliteDirect)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteDirectNoMutex)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerFetchAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerFetchAndRead)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerFetchAndReadStrings)->Unit(benchmark::kMillisecond)->Iterations(2);

// Runs one benchmark in a child process; its summary line comes back
// through a pipe.
std::string runChild(int argc, char** argv, const char* name) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    gSummary = fdopen(fds[1], "w");
    std::vector<char*> args(argv, argv + argc);
    std::string filter = std::string("--benchmark_filter=^") + name + "/";
    args.push_back(filter.data());
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fclose(gSummary);
    // exit, not _exit: the stores in /dev/shm go with the static objects
    std::exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(k));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered |= std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
  if (filtered) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak memory (VmHWM): %.1f MB\n", double(peakKb()) / 1024.0);
    benchmark::Shutdown();
    return 0;
  }
  struct Line { char name[64]; double ns, peak, taken, own; };
  std::vector<Line> lines;
  for (const char* name : {"BM_SqliteDirect", "BM_SqliteDirectNoMutex", "BM_LayerFetchAll", "BM_LayerFetchAndRead",
                           "BM_LayerFetchAndReadStrings"}) {
    const std::string out = runChild(argc, argv, name);
    Line l{};
    if (std::sscanf(out.c_str(), "%63s %lf %lf %lf %lf", l.name, &l.ns, &l.peak, &l.taken, &l.own) == 5) lines.push_back(l);
  }
  if (lines.empty() || std::strcmp(lines[0].name, "sqlite_floor") != 0) return 1;
  const Line& floor = lines[0];
  const Line* bare = lines.size() > 1 && std::strcmp(lines[1].name, "sqlite_floor_nomutex") == 0 ? &lines[1] : nullptr;
  std::printf("\nfloor: SQLite reading the rows, %.2f ns CPU a field (%.2f ns opened without its call lock, as the "
              "stand-in opens and reads its store); the rows' own size %.1f MB\n",
              floor.ns, bare ? bare->ns : 0.0, floor.own);
  for (const Line& l : lines)
    std::printf("%-22s %7.2f ns a field  %5.2fx the floor (%5.2fx without the lock)  peak %6.1f MB  fetch took %6.1f MB (%.2fx the rows)\n",
                l.name, l.ns, l.ns / floor.ns, bare ? l.ns / bare->ns : 0.0, l.peak, l.taken,
                floor.own > 0 ? l.taken / floor.own : 0.0);
  return 0;
}
