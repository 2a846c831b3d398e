// Reading what a dump holds: a classic export dump and a Data Pump SQL file
// of 512 MB each (made under the temporary folder and removed after),
// scanned block by block from disk; prints MB/s and the peak memory of the
// process (target: 200 MB/s within 64 MB). Unloading 1,000,000 rows of eight
// columns from the stand-in into a loader data file (target < 15 s); prints
// the peak memory the unload added over the loaded server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "benchmem.h"
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "datamove/impdata.h"
#include "datamove/loaderdata.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

using namespace kx::datamove;

namespace {

constexpr qint64 kSize = 512LL * 1024 * 1024;

long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Starts the peak-memory figure again from what the process holds now.
void resetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A file of kSize bytes: the pattern repeated, a numbered name line in each.
QString makeFile(const QTemporaryDir& dir, const char* name, const QByteArray& filler, const QByteArray& line) {
  const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QByteArray block;
  int n = 0;
  // Oracle's DDL leaves a blank after the table name.
  while (block.size() < 1024 * 1024) block += filler + line + QByteArray::number(n++ % 5000) + "\" \n";
  for (qint64 written = 0; written < kSize; written += block.size()) f.write(block);
  // Out of the page cache, so the scan reads the disk.
  f.flush();
  ::fdatasync(f.handle());
  ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
  return path;
}

void scan(benchmark::State& state, bool sqlFile) {
  QTemporaryDir dir;
  // The SQL file: forty lines of a stored unit's source between table lines.
  QByteArray source;
  for (int i = 0; i < 40; ++i) source += "    v_total := v_total + p_amount * " + QByteArray::number(i) + "; -- running sum\n";
  const QString path = sqlFile ? makeFile(dir, "dump.sql", source,
                                          "CREATE TABLE \"SCOTT\".\"T")
                               : makeFile(dir, "dump.dmp", QByteArray(300, 'x') + "\n", "TABLE \"T");
  qint64 names = 0;
  resetPeak();
  for (auto _ : state) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const DumpContent c = sqlFile ? ScanSqlFileTables(f) : ScanClassicDump(f);
    names = c.tables.size();
  }
  state.SetBytesProcessed(state.iterations() * kSize);
  state.counters["tables"] = double(names);
  state.counters["peak_MB"] = peakKb() / 1024.0;
}

void BM_ClassicDumpScan(benchmark::State& state) { scan(state, false); }
void BM_SqlFileScan(benchmark::State& state) { scan(state, true); }

BENCHMARK(BM_ClassicDumpScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqlFileScan)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kUnloadRows = 1000000;

void BM_UnloadMillionRows(benchmark::State& state) {
  auto server = kx::db::sim::makeSampleServer();
  kx::db::sim::TableDef t;
  t.owner = QStringLiteral("SCOTT");
  t.name = QStringLiteral("BIG_UNLOAD");
  t.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(10)")},   {QStringLiteral("AMOUNT"), QStringLiteral("NUMBER(12,2)")},
               {QStringLiteral("NAME"), QStringLiteral("VARCHAR2(30)")}, {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(40)")},
               {QStringLiteral("CODE"), QStringLiteral("CHAR(8)")},      {QStringLiteral("BORN"), QStringLiteral("DATE")},
               {QStringLiteral("FLAG"), QStringLiteral("VARCHAR2(1)")},  {QStringLiteral("BIG"), QStringLiteral("NUMBER")}};
  server->addTable(t);
  // Names, notes with a comma and a double quote now and then, padded
  // codes, dates, NULLs in a third of the flags and 20-digit numbers.
  server->execNative(QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
      "INSERT INTO \"SCOTT\".\"BIG_UNLOAD\" SELECT i, (i % 100000) / 100.0, 'name ' || i, "
      "CASE i % 10 WHEN 0 THEN 'a \"quoted\", note ' || i ELSE 'note ' || (i % 977) END, printf('%-8s', 'C' || (i % 5000)), "
      "printf('%04d-%02d-%02d 12:34:56', 2000 + i % 20, 1 + i % 12, 1 + i % 28), "
      "CASE i % 3 WHEN 0 THEN NULL ELSE 'Y' END, '1234567890' || printf('%010d', i) FROM n")
                         .arg(kUnloadRows));
  kx::db::sim::Server::registerDatabase(QStringLiteral("BENCH_UNLOAD"), server);
  kx::db::Connection conn;
  conn.params().add(QStringLiteral("User_Name=SCOTT"));
  conn.params().add(QStringLiteral("Password=TIGER"));
  conn.params().add(QStringLiteral("Database=BENCH_UNLOAD"));
  conn.open();
  const kx::datamove::LoaderTable table = kx::datamove::BuildLoaderTable(
      QStringLiteral("SCOTT"), QStringLiteral("BIG_UNLOAD"),
      {{"ID", "NUMBER", false, 1}, {"AMOUNT", "NUMBER", false, 2}, {"NAME", "VARCHAR2", false, 3},
       {"NOTE", "VARCHAR2", false, 4}, {"CODE", "CHAR", false, 5}, {"BORN", "DATE", false, 6},
       {"FLAG", "VARCHAR2", false, 7}, {"BIG", "NUMBER", false, 8}},
      2);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("SCOTT.BIG_UNLOAD.DAT"));
  long base = 0, peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    base = residentKb();
    resetPeak();
    const double c0 = cpuSeconds();
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // as the loader window reads a table
    kx::db::Query q(&conn);
    q.setExpansion(false);
    q.options().rowsetSize = 1000;
    q.options().forwardOnly = true;
    q.setSQL(kx::datamove::LoaderDataQuery(QStringLiteral("SCOTT"), QStringLiteral("BIG_UNLOAD"), table.selectList));
    q.open();
    benchmark::DoNotOptimize(kx::datamove::WriteLoaderData(q, table, kx::text::Encoding::Utf8, out));
    q.close();
    out.close();
    cpu += cpuSeconds() - c0;
    peak = peakKb();
  }
  state.counters["rows"] = kUnloadRows;
  state.counters["cpu_s"] = cpu / double(state.iterations());
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1048576.0;
  state.counters["base_MB"] = double(base) / 1024.0;
  state.counters["peak_MB"] = double(peak) / 1024.0;
  state.counters["added_MB"] = double(peak - base) / 1024.0;
  state.counters["target_s"] = 15;
  conn.close();
  kx::db::sim::Server::unregisterDatabase(QStringLiteral("BENCH_UNLOAD"));
}
BENCHMARK(BM_UnloadMillionRows)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
