// Pairing two places' object lists of 10,000 objects each (target: well
// under 0.5 s) and normalising generated DDL.
#include <benchmark/benchmark.h>

#include "tools/compare.h"

using namespace kx::tools;

namespace {

QList<CompEntry> compPlace(const QString& owner, int n, int offset) {
  QList<CompEntry> list;
  list.reserve(n);
  static const char* types[] = {"TABLE", "INDEX", "VIEW", "PACKAGE", "SEQUENCE"};
  for (int i = 0; i < n; ++i)
    list << CompEntry{owner, QStringLiteral("OBJ_%1").arg(i + offset, 6, 10, QLatin1Char('0')), QString::fromLatin1(types[i % 5])};
  return list;
}

void BM_PairTenThousand(benchmark::State& state) {
  // 9,000 pairs, 1,000 objects only on each side.
  const QList<CompEntry> one = compPlace("SCOTT", 10000, 0), two = compPlace("HR", 10000, 1000);
  for (auto _ : state) {
    CompPairing p = PairObjects(one, two, false);
    benchmark::DoNotOptimize(p);
    if (p.pairs.size() != 9000 || p.only1.size() != 1000 || p.only2.size() != 1000) state.SkipWithError("wrong pairing");
  }
}
BENCHMARK(BM_PairTenThousand)->Unit(benchmark::kMillisecond);

void BM_StripSchema(benchmark::State& state) {
  QString ddl;
  for (int i = 0; i < 2000; ++i)
    ddl += QStringLiteral("CREATE OR REPLACE VIEW SCOTT.V%1 AS SELECT THRESHOLD, 'SCOTT.X' FROM SCOTT.T%1 -- SCOTT.Y\r\n").arg(i);
  for (auto _ : state) benchmark::DoNotOptimize(StripSchema(QStringLiteral("SCOTT"), ddl));
  state.SetBytesProcessed(state.iterations() * ddl.size() * 2);
}
BENCHMARK(BM_StripSchema)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
