// Reading what a dump holds: a classic export dump and a Data Pump SQL file
// of 512 MB each, scanned block by block from disk. Prints MB/s and the
// peak memory of the process.
#include <benchmark/benchmark.h>

#include <QFile>

#include "benchmem.h"
#include <QTemporaryDir>
#include <cstdio>

#include "datamove/impdata.h"

using namespace kx::datamove;

namespace {

constexpr qint64 kSize = 512LL * 1024 * 1024;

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
  return path;
}

void scan(benchmark::State& state, bool sqlFile) {
  QTemporaryDir dir;
  const QString path = sqlFile ? makeFile(dir, "dump.sql", QByteArray(300, '-') + "\n",
                                          "CREATE TABLE \"SCOTT\".\"T")
                               : makeFile(dir, "dump.dmp", QByteArray(300, 'x') + "\n", "TABLE \"T");
  qint64 names = 0;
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

}  // namespace

BENCHMARK_MAIN();
