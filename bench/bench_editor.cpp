// The editor control on a large script: opening and colouring it, typing at
// the end of a long text, painting a screen. The script is the file named by
// KX_BENCH_SQL when set (so a peer editor can be measured on the same file),
// else a generated Oracle script of about 50 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "common/kxoption.h"
#include "editor/editor.h"
#include "editor/editorsettings.h"

namespace {

const char* const kBenchStatements[] = {
    "select e.empno, e.ename, d.dname, nvl(e.comm, 0) comm from emp e, dept d\r\n"
    " where e.deptno = d.deptno and e.sal between 1000 and 5000 order by e.ename, d.dname desc;\r\n",
    "update emp set sal = sal * 1.1, comm = null where deptno in (10, 20) and job <> 'PRESIDENT';\r\n",
    "insert into emp (empno, ename, job, sal, deptno) values (7369, 'SMITH', 'CLERK', 800, 20);\r\n",
    "-- a comment line\r\n/* a block\r\n   comment */\r\n",
    "create or replace procedure raise_sal(p_empno in number, p_pct in number) is\r\nbegin\r\n"
    "  for r in (select empno from emp where empno = p_empno) loop\r\n"
    "    update emp set sal = sal * (1 + p_pct / 100) where empno = r.empno;\r\n  end loop;\r\n"
    "exception\r\n  when others then\r\n    raise;\r\nend;\r\n/\r\n",
};

long BenchResidentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

QTemporaryDir& BenchDir() {
  static QTemporaryDir d;
  return d;
}

// The script file: KX_BENCH_SQL, or one generated of about the given size.
QString BenchScript(qint64 bytes, const QString& name) {
  if (!qEnvironmentVariableIsEmpty("KX_BENCH_SQL")) return qEnvironmentVariable("KX_BENCH_SQL");
  QString path = BenchDir().filePath(name);
  if (QFile::exists(path)) return path;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  QByteArray chunk;
  for (int i = 0; chunk.size() < (1 << 20); ++i) chunk += kBenchStatements[i % std::size(kBenchStatements)];
  for (qint64 written = 0; written < bytes; written += chunk.size()) f.write(chunk);
  return path;
}

void BenchSetUp(kx::TEditor& ed) {
  kx::TkxEditorSettings s;
  ed.resize(1200, 800);
  kx::ApplyEditorSettings(ed, s);
  ed.Speed().InitBracketsFull = true;
}

void BM_OpenAndColour50MB(benchmark::State& state) {
  const QString path = BenchScript(50ll << 20, QStringLiteral("script50.sql"));
  const qint64 size = QFileInfo(path).size();
  long kb = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    long before = BenchResidentKb();
    auto ed = std::make_unique<kx::TEditor>();
    BenchSetUp(*ed);
    state.ResumeTiming();
    ed->LoadFromFile(path);
    state.PauseTiming();
    // Memory freed by an earlier run stays with the process: the first run counts.
    kb = std::max(kb, BenchResidentKb() - before);
    rows = ed->ListCount();
    ed.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["file_MB"] = double(size) / (1 << 20);
  state.counters["memory_x_file"] = size > 0 ? double(kb) * 1024.0 / double(size) : 0;
}
BENCHMARK(BM_OpenAndColour50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// Opening with the colouring state of the first two screens only (the
// default): the rest is parsed as it is shown.
void BM_Open50MB(benchmark::State& state) {
  const QString path = BenchScript(50ll << 20, QStringLiteral("script50.sql"));
  for (auto _ : state) {
    state.PauseTiming();
    auto ed = std::make_unique<kx::TEditor>();
    BenchSetUp(*ed);
    ed->Speed().InitBracketsFull = false;
    state.ResumeTiming();
    ed->LoadFromFile(path);
    state.PauseTiming();
    ed.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// One keystroke at the end of a text of about 1.2 million lines, as typed.
void BM_TypeAtEndOfLongText(benchmark::State& state) {
  const QString path = BenchScript(50ll << 20, QStringLiteral("script50.sql"));
  kx::TEditor ed;
  BenchSetUp(ed);
  ed.LoadFromFile(path);
  ed.show();
  ed.setFocus();
  ed.SetRow(ed.ListCount());
  ed.SetCol(ed.RowWidth(ed.Row()));
  QImage screen(ed.viewport()->size(), QImage::Format_RGB32);
  ed.viewport()->render(&screen);  // the user sees the end of the text
  int n = 0;
  for (auto _ : state) {
    ed.PutStringToLine(QStringLiteral("x"));
    if (++n % 80 == 0) ed.PutStringToLine(QStringLiteral(" "));
  }
  state.counters["rows"] = ed.ListCount();
}
BENCHMARK(BM_TypeAtEndOfLongText)->Unit(benchmark::kMicrosecond);

void BM_PaintScreen(benchmark::State& state) {
  const QString path = BenchScript(50ll << 20, QStringLiteral("script50.sql"));
  kx::TEditor ed;
  BenchSetUp(ed);
  ed.Leftbar().SetVisible(true);
  ed.Ruler().SetVisible(true);
  ed.LoadFromFile(path);
  ed.show();
  ed.SetTopRow(ed.ListCount() / 2);
  QImage screen(ed.viewport()->size(), QImage::Format_RGB32);
  ed.viewport()->render(&screen);
  for (auto _ : state) ed.viewport()->render(&screen);
  state.counters["visible_rows"] = ed.RowCount();
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
