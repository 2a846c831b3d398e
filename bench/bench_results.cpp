// The outputs of a result of 1,000,000 rows x 10 columns: a CSV file and an
// .xlsx workbook, written from a fully fetched result. Prints the time and
// the memory the output adds on top of the fetched rows (sampled while it
// runs), which must not grow with the row count. The floor of the CSV is a
// plain loop writing the same bytes; the summary prints the writer against it,
// and beside it the same loop also reading the stored rows, which the writer
// must and the floor does not.
//
// Instruction counts: run under
//   valgrind --tool=callgrind --instr-atstart=no bench_results --benchmark_filter='Csv.*/100000$'
// only the timed parts are instrumented (the rows are fetched outside), each
// case dumped on its own.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/csvout.h"
#include "sqlexec/excelout.h"

namespace {

constexpr int kCols = 10;

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// What the process spent so far beyond instructions: kernel time and the
// page faults served (a first touch of fresh memory, a file page).
struct Spent {
  double userMs = 0, sysMs = 0;
  long faults = 0;
  static Spent now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec) * 1e-3,
            double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) * 1e-3, u.ru_minflt + u.ru_majflt};
  }
  Spent operator-(const Spent& o) const { return {userMs - o.userMs, sysMs - o.sysMs, faults - o.faults}; }
  Spent& operator+=(const Spent& o) {
    userMs += o.userMs, sysMs += o.sysMs, faults += o.faults;
    return *this;
  }
};

// CPU milliseconds and file bytes of each case, for the summary.
struct Figure {
  double ms = 0;
  qint64 bytes = 0;
  Spent spent;  // a run's user and kernel time and page faults
};
std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> f;
  return f;
}

long residentKbNow() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

struct OutputSource {
  std::shared_ptr<kx::db::sim::Server> server;
  kx::db::Connection conn;
  explicit OutputSource(int rows) {
    server = kx::db::sim::makeSampleServer();
    kx::db::sim::TableDef t;
    t.owner = QStringLiteral("SCOTT");
    t.name = QStringLiteral("BIG_OUT");
    for (int c = 1; c <= kCols; ++c)
      t.columns.push_back({QStringLiteral("C%1").arg(c), c <= 2 ? QStringLiteral("NUMBER(10)") : QStringLiteral("VARCHAR2(20)")});
    server->addTable(t);
    QString cols = QStringLiteral("i, i * 7");
    for (int c = 3; c <= kCols; ++c) cols += QStringLiteral(", 'v%1_' || i").arg(c);
    server->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO BIG_OUT SELECT %2 FROM n")
                           .arg(rows)
                           .arg(cols));
    const QString name = QStringLiteral("BENCH_OUT_%1").arg(rows);
    kx::db::sim::Server::registerDatabase(name, server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=") + name);
    conn.open();
  }
  std::unique_ptr<kx::db::Query> open() {
    auto q = std::make_unique<kx::db::Query>(&conn);
    q->setExpansion(false);
    q->options().rowsetSize = 500;
    q->setSQL(QStringLiteral("SELECT * FROM BIG_OUT"));
    q->open();
    q->fetchAll();
    return q;
  }
};

OutputSource& source(int rows) {
  static std::map<int, std::unique_ptr<OutputSource>> sources;
  auto& s = sources[rows];
  if (!s) s = std::make_unique<OutputSource>(rows);
  return *s;
}

QList<kx::TOutputField> allFields(kx::db::Query& q) {
  QList<kx::TOutputField> f;
  for (int i = 0; i < q.fieldCount(); ++i) {
    kx::TOutputField o;
    o.Field = i;
    o.Title = q.field(i).fieldName();
    o.QuoteAsText = kx::db::isCharType(q.field(i).dataType());
    f << o;
  }
  return f;
}

void BM_CsvOutput(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto q = source(rows).open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.csv"));
  long base = 0, peak = 0;
  double ms = 0;
  Spent spent;
  for (auto _ : state) {
    base = residentKbNow();
    peak = base;
    kx::TCsvSettings s;
    s.Quotation = 2;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    const double t0 = cpuMs();
    const Spent s0 = Spent::now();
    int calls = 0;
    const auto r = kx::WriteResultCsv(*q, allFields(*q), s, path, [&](int, int) {
      // every 16th report: reading /proc costs as much as writing the rows
      if (calls++ % 16 == 0) peak = std::max(peak, residentKbNow());
      return true;
    });
    ms += cpuMs() - t0;
    spent += Spent::now() - s0;
    CALLGRIND_DUMP_STATS_AT("csv_writer");
    CALLGRIND_STOP_INSTRUMENTATION;
    benchmark::DoNotOptimize(r.Records);
  }
  figures()["csv/" + std::to_string(rows)] = {ms / double(state.iterations()), QFileInfo(path).size(), spent};
  state.counters["rows"] = rows;
  state.counters["added_MB"] = double(peak - base) / 1024.0;
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1048576.0;
}
BENCHMARK(BM_CsvOutput)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor's bytes of row i at buf + n, a buffer of kFloorBuf bytes with
// at least 512 left; returns the new length.
constexpr size_t kFloorBuf = size_t(1) << 20;
[[gnu::always_inline]] inline size_t FloorRow(char* buf, size_t n, long long i) {
  n = size_t(std::to_chars(buf + n, buf + kFloorBuf, i).ptr - buf);
  buf[n++] = ',';
  n = size_t(std::to_chars(buf + n, buf + kFloorBuf, i * 7).ptr - buf);
  for (int c = 3; c <= kCols; ++c) {
    buf[n++] = ',';
    buf[n++] = 'v';
    n = size_t(std::to_chars(buf + n, buf + kFloorBuf, c).ptr - buf);
    buf[n++] = '_';
    n = size_t(std::to_chars(buf + n, buf + kFloorBuf, i).ptr - buf);
  }
  buf[n++] = '\r';
  buf[n++] = '\n';
  return n;
}

// The floor: the same bytes made by a plain loop into one buffer and written
// to a file in the same folder.
void BM_CsvFloor(benchmark::State& state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QByteArray path = dir.filePath(QStringLiteral("floor.csv")).toLocal8Bit();
  double ms = 0;
  Spent spent;
  for (auto _ : state) {
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    const double t0 = cpuMs();
    const Spent s0 = Spent::now();
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f) {
      state.SkipWithError("cannot write");
      return;
    }
    static char buf[kFloorBuf];
    size_t n = 0;
    for (int c = 1; c <= kCols; ++c) n += size_t(std::snprintf(buf + n, 16, c > 1 ? ",\"C%d\"" : "\"C%d\"", c));
    buf[n++] = '\r';
    buf[n++] = '\n';
    for (long long i = 1; i <= rows; ++i) {
      if (n > sizeof buf - 512) {
        std::fwrite(buf, 1, n, f);
        n = 0;
      }
      n = FloorRow(buf, n, i);
    }
    std::fwrite(buf, 1, n, f);
    std::fclose(f);
    ms += cpuMs() - t0;
    spent += Spent::now() - s0;
    CALLGRIND_DUMP_STATS_AT("csv_floor");
    CALLGRIND_STOP_INSTRUMENTATION;
  }
  spent = {spent.userMs / double(state.iterations()), spent.sysMs / double(state.iterations()),
           long(double(spent.faults) / double(state.iterations()))};
  figures()["floor/" + std::to_string(rows)] = {ms / double(state.iterations()), QFileInfo(QString::fromLocal8Bit(path)).size(), spent};
  state.counters["rows"] = rows;
}
BENCHMARK(BM_CsvFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Not the yardstick, only to explain it: the floor's loop that also reads
// every stored row's cells from memory in order (as the writer must; the
// floor makes its bytes from registers), summing their lengths.
void BM_CsvFloorReadingRows(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto q = source(rows).open();
  q->first();
  const kx::db::RowStore* store = q->browseStore();
  if (!store || store->rowCount() != rows) {
    state.SkipWithError("no stored rows");
    return;
  }
  std::vector<kx::db::RowStore::Cell> cells(size_t(store->columnCount()));
  QTemporaryDir dir;
  const QByteArray path = dir.filePath(QStringLiteral("floor_rows.csv")).toLocal8Bit();
  double ms = 0;
  uint64_t read = 0;
  for (auto _ : state) {
    const double t0 = cpuMs();
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f) {
      state.SkipWithError("cannot write");
      return;
    }
    static char buf[kFloorBuf];
    size_t n = 0;
    for (int c = 1; c <= kCols; ++c) n += size_t(std::snprintf(buf + n, 16, c > 1 ? ",\"C%d\"" : "\"C%d\"", c));
    buf[n++] = '\r';
    buf[n++] = '\n';
    for (long long i = 1; i <= rows; ++i) {
      store->decode(int(i - 1), cells.data());
      for (const auto& c : cells) read += c.len + uint8_t(c.data[0]);
      if (n > sizeof buf - 512) {
        std::fwrite(buf, 1, n, f);
        n = 0;
      }
      n = FloorRow(buf, n, i);
    }
    std::fwrite(buf, 1, n, f);
    std::fclose(f);
    ms += cpuMs() - t0;
  }
  benchmark::DoNotOptimize(read);
  figures()["floorrows/" + std::to_string(rows)] = {ms / double(state.iterations()), 0, {}};
  state.counters["rows"] = rows;
}
BENCHMARK(BM_CsvFloorReadingRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XlsxOutput(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto q = source(rows).open();
  QTemporaryDir dir;
  kx::TExcelSettings s;
  s.File = dir.filePath(QStringLiteral("out.xlsx"));
  long base = 0, peak = 0;
  double ms = 0;
  for (auto _ : state) {
    base = residentKbNow();
    peak = base;
    const double t0 = cpuMs();
    const auto r = kx::WriteResultWorkbook(*q, allFields(*q), s, [&](int, int) {
      peak = std::max(peak, residentKbNow());
      return true;
    });
    ms += cpuMs() - t0;
    benchmark::DoNotOptimize(r.Records);
  }
  state.counters["cpu_ms"] = ms / double(state.iterations());
  state.counters["rows"] = rows;
  state.counters["added_MB"] = double(peak - base) / 1024.0;
  state.counters["file_MB"] = double(QFileInfo(s.File).size()) / 1048576.0;
}
BENCHMARK(BM_XlsxOutput)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* rows : {"100000", "1000000"}) {
    auto& f = figures();
    const auto w = f.find(std::string("csv/") + rows), fl = f.find(std::string("floor/") + rows);
    if (w == f.end() || fl == f.end()) continue;
    std::printf("CSV of %s rows: writer %.0f ms CPU, floor (a plain loop, same bytes%s) %.0f ms CPU: %.2fx the floor\n",
                rows, w->second.ms, w->second.bytes == fl->second.bytes ? "" : ", SIZES DIFFER", fl->second.ms,
                fl->second.ms > 0 ? w->second.ms / fl->second.ms : 0.0);
    if (const auto fr = f.find(std::string("floorrows/") + rows); fr != f.end() && fr->second.ms > 0)
      std::printf("  (to explain it, not a yardstick: the floor's loop also reading the stored rows, each row's cells\n"
                  "   decoded before its bytes are made, %.0f ms CPU)\n",
                  fr->second.ms);
    const Spent& a = w->second.spent;
    const Spent& b = fl->second.spent;
    std::printf("  writer: user %.0f ms, kernel %.0f ms, %ld page faults; floor: user %.0f ms, kernel %.0f ms, %ld page faults\n",
                a.userMs, a.sysMs, a.faults, b.userMs, b.sysMs, b.faults);
  }
  return 0;
}
