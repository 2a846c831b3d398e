// Pairing two places' object lists of 10,000 objects each (target: well
// under 0.5 s) and normalising generated DDL.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/xlsx/xlsxbook.h"
#include "tools/compare.h"
#include "tools/matrix.h"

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

// A 300 x 2,000 matrix: 300 selected objects, each depending on 2,000
// objects met in scattered order (targets: built < 2 s, written < 5 s).
DependencyMatrix benchMatrix() {
  DependencyMatrix m;
  for (int r = 0; r < 300; ++r) {
    QList<DependencyMatrix::Dep> deps;
    deps.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
      const int k = (i * 7919 + r) % 2000;
      deps << DependencyMatrix::Dep{QStringLiteral("OWNER%1").arg(k % 7), QStringLiteral("OBJ_%1").arg(k, 5, 10, QLatin1Char('0')), 45 + k % 3};
    }
    m.addObjectRow(QStringLiteral("SCOTT"), QStringLiteral("SEL_%1").arg(r), 47, deps);
  }
  m.finish();
  return m;
}

void BM_MatrixBuild(benchmark::State& state) {
  for (auto _ : state) {
    DependencyMatrix m = benchMatrix();
    if (m.colCount() != 2002 || m.rowCount() != 302) state.SkipWithError("wrong matrix");
  }
}
BENCHMARK(BM_MatrixBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MatrixWrite(benchmark::State& state) {
  const DependencyMatrix m = benchMatrix();
  QTemporaryDir dir;
  for (auto _ : state) {
    auto sheet = kx::xlsx::CreateWorkbook(dir.path() + "/m.xlsx", QString(), true);
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.colCount(); ++c)
        if (!m.cell(c, r).isEmpty()) sheet->WriteText(r, c, m.cell(c, r));
    sheet->Save();
  }
}
BENCHMARK(BM_MatrixWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
