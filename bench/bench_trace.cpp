// Trace reading at scale: 200 MB of trace files (400,000 cursor blocks of
// 50,000 distinct statements) read with merging into one capture list, and
// the literal remover over 100,000 statements. Prints the times; asserts
// nothing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include "monitor/sqlmonitorsql.h"
#include "monitor/tracefile.h"

using namespace kx::monitor;

namespace {

constexpr int kBlocks = 400000;
constexpr int kDistinct = 50000;
constexpr int kFiles = 8;

QString statement(int n) {
  return QStringLiteral("SELECT E.EMPNO, E.ENAME, E.JOB, E.MGR, E.HIREDATE, E.SAL, E.COMM, D.DNAME, D.LOC\n"
                        "  FROM EMP E, DEPT D\n"
                        " WHERE E.DEPTNO = D.DEPTNO AND E.EMPNO = %1 AND E.ENAME LIKE 'NAME_%2%'\n"
                        " ORDER BY E.EMPNO")
      .arg(n)
      .arg(n % 977);
}

// The folder of trace files, written once per run.
QString traceFolder() {
  static QTemporaryDir dir;
  static bool written = false;
  if (!written) {
    written = true;
    const int perFile = kBlocks / kFiles;
    int block = 0;
    for (int f = 0; f < kFiles; ++f) {
      QFile out(dir.filePath(QStringLiteral("orcl_ora_%1.trc").arg(1000 + f)));
      if (!out.open(QIODevice::WriteOnly)) break;
      QByteArray text = QStringLiteral("/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_%1.trc\n"
                                       "*** SESSION ID:(%2.77) 2026-12-14 10:00:00.000\n")
                            .arg(1000 + f)
                            .arg(30 + f)
                            .toUtf8();
      for (int i = 0; i < perFile; ++i, ++block) {
        const int cursor = 140000 + block % 50;
        const QByteArray c = QByteArray::number(cursor);
        text += "=====================\nPARSING IN CURSOR #" + c +
                " len=200 dep=0 uid=84 oct=3 lid=84 tim=817263512 hv=4019332 ad='7ff0a1b2' sqlid='9babjv8yq8ru3'\n" +
                statement(block % kDistinct).toUtf8() +
                "\nEND OF STMT\n"
                "PARSE #" + c + ":c=120,e=133,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,plh=3956160932,tim=817263512\n"
                "EXEC #" + c + ":c=40,e=41,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=3956160932,tim=817263600\n"
                "FETCH #" + c + ":c=61,e=60,p=2,cr=7,cu=0,mis=0,r=1,dep=0,og=1,plh=3956160932,tim=817263700\n"
                "WAIT #" + c + ": nam='SQL*Net message to client' ela= 2 tim=817263800\n"
                "CLOSE #" + c + ":c=0,e=2,dep=0,type=3,tim=817263900\n";
      }
      out.write(text);
    }
  }
  return dir.path();
}

void BM_CaptureReading(benchmark::State& state) {
  const QStringList files = TraceFilesSince(traceFolder(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  qint64 bytes = 0;
  for (const QString& f : files) bytes += QFileInfo(f).size();
  for (auto _ : state) {
    TTraceList list;
    for (const QString& f : files) ReadTraceFile(f, list, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), true);
    benchmark::DoNotOptimize(list.Count());
    state.counters["statements"] = list.Count();
  }
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_CaptureReading)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoveLiterals(benchmark::State& state) {
  QStringList texts;
  for (int i = 0; i < 100000; ++i) texts << statement(i);
  for (auto _ : state) {
    qsizetype total = 0;
    for (const QString& t : texts) {
      QString s = t;
      RemoveLiterals(s);
      total += s.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RemoveLiterals)->Unit(benchmark::kMillisecond);

// A plan of 10,000 rows into the monitor's tree widget: the parents by
// level, then the nodes, then everything expanded.
void BM_PlanTree(benchmark::State& state) {
  std::vector<int> levels;
  for (int i = 0; i < 10000; ++i) levels.push_back(i == 0 ? 0 : 1 + (i * 7) % 12);
  QTreeWidget tree;
  tree.setColumnCount(4);
  for (auto _ : state) {
    tree.clear();
    const std::vector<int> parents = PlanParents(levels);
    std::vector<QTreeWidgetItem*> nodes(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      QTreeWidgetItem* parent = parents[i] >= 0 ? nodes[size_t(parents[i])] : nullptr;
      auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
      node->setText(0, QStringLiteral("TABLE ACCESS FULL"));
      node->setText(1, QStringLiteral("SCOTT.EMP"));
      node->setText(2, QString::number(i));
      node->setText(3, QString::number(i * 8));
      nodes[i] = node;
    }
    tree.expandAll();
    benchmark::DoNotOptimize(tree.topLevelItemCount());
  }
}
BENCHMARK(BM_PlanTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
