// The stored-program tools on large inputs: 50,000 ALL_SOURCE rows turned
// into the editor's CREATE OR REPLACE text and put into the editor; the
// comment scan of 200 programs of 2,500 lines; the template tree of 5,000
// templates with references, filtered by a word.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/objtypes.h"
#include "editor/editor.h"
#include "editors/plsql/commentscan.h"
#include "editors/plsql/sourcetext.h"
#include "editors/plsql/templatedata.h"

namespace {

QStringList BenchSourceRows(int lines, const QString& name) {
  static const char* const body[] = {
      "  PROCEDURE STEP_%1(P_ID IN NUMBER) IS  -- one step\n",
      "    V_TOTAL NUMBER := 0; /* running total\n",
      "       kept per call */\n",
      "  BEGIN\n",
      "    SELECT SUM(SAL) INTO V_TOTAL FROM EMP WHERE DEPTNO = P_ID AND ENAME <> '--x';\n",
      "    DBMS_OUTPUT.PUT_LINE('total: ' || V_TOTAL);\n",
      "  END STEP_%1;\n",
  };
  QStringList rows;
  rows.reserve(lines);
  rows << QStringLiteral("PACKAGE BODY     %1 IS\n").arg(name);
  for (int i = 1; i < lines - 1; ++i) {
    const QString line = QString::fromLatin1(body[i % 7]);
    rows << (line.contains(QLatin1String("%1")) ? line.arg(i / 7) : line);
  }
  rows << QStringLiteral("END %1;").arg(name);
  return rows;
}

void BM_SourceRowsToEditorText(benchmark::State& state) {
  const QStringList rows = BenchSourceRows(50000, QStringLiteral("BIG_PKG"));
  kx::TEditor ed;
  ed.resize(1000, 700);
  kx::plsql::SourceLoad load;
  load.objType = kx::otPackageBody;
  load.schema = QStringLiteral("APP");
  load.name = QStringLiteral("BIG_PKG");
  load.qualifier = QStringLiteral("APP.");
  for (auto _ : state) {
    const QStringList lines = kx::plsql::SourceStatement(rows, load);
    ed.BeginUpdate();
    ed.SetText(lines.join(QLatin1Char('\n')));
    ed.EndUpdate();
    benchmark::DoNotOptimize(ed.LineCount());
  }
  state.counters["lines"] = double(ed.LineCount());
}
BENCHMARK(BM_SourceRowsToEditorText)->Unit(benchmark::kMillisecond);

void BM_CommentScan(benchmark::State& state) {
  QList<QPair<QString, QString>> source;
  const QStringList rows = BenchSourceRows(2500, QStringLiteral("P"));
  for (int i = 0; i < rows.size(); ++i) source << qMakePair(QString::number(i + 1), rows[i]);
  qint64 listed = 0;
  for (auto _ : state) {
    listed = 0;
    for (int p = 0; p < 200; ++p)
      listed += kx::plsql::CommentRows({QStringLiteral("P%1").arg(p), QStringLiteral("APP"),
                                        QStringLiteral("PACKAGE BODY"), kx::otPackageBody},
                                       source, false)
                    .size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["rows"] = double(listed);
}
BENCHMARK(BM_CommentScan)->Unit(benchmark::kMillisecond);

void BM_TemplateFilter(benchmark::State& state) {
  QStringList lines;
  for (int t = 0; t < 5000; ++t) {
    if (t % 50 == 0) lines << QStringLiteral("%%%group %1").arg(t / 50);
    lines << QStringLiteral("【 TEMPLATE %1 】 sample").arg(t);
    lines << QStringLiteral("SELECT * FROM T%1 WHERE ID = :ID;").arg(t);
    lines << (t % 3 == 0 ? QStringLiteral("FOR R IN C LOOP <template %1> END LOOP;").arg((t * 7 + 1) % 5000)
                         : QStringLiteral("-- see <TEMPLATE %1> and <TEMPLATE %2>").arg((t + 1) % 5000).arg(t / 2));
  }
  kx::plsql::TemplateData d;
  qsizetype kept = 0;
  for (auto _ : state) {
    d.SetLines(lines);
    const auto nodes = d.Tree(QStringLiteral("LOOP"));
    kept = nodes.size();
    benchmark::DoNotOptimize(kx::plsql::TemplateData::SelectedNode(nodes, QStringLiteral("LOOP")));
  }
  state.counters["nodes"] = double(kept);
}
BENCHMARK(BM_TemplateFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
