// Typing in the SQL window itself on a long script: one key as the user
// presses it (the window's handlers, the idle action updates and the repaint
// of the screen included), in an empty window and at the end of a text of
// about 5 MB and 50 MB.
// The script is the file named by KX_BENCH_SQL when set, else a generated
// Oracle script of the size.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "app/apphooks.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

namespace {

const QString kDb = QStringLiteral("BENCH_SQLWIN");

const char* const kStatements[] = {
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

QTemporaryDir& scriptDir() {
  static QTemporaryDir d;
  return d;
}

QString script(qint64 bytes) {
  if (!qEnvironmentVariableIsEmpty("KX_BENCH_SQL")) return qEnvironmentVariable("KX_BENCH_SQL");
  const QString path = scriptDir().filePath(QStringLiteral("script%1.sql").arg(bytes >> 20));
  if (QFile::exists(path)) return path;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  QByteArray chunk;
  for (int i = 0; chunk.size() < (1 << 20); ++i) chunk += kStatements[i % std::size(kStatements)];
  for (qint64 written = 0; written < bytes; written += chunk.size()) f.write(chunk);
  return path;
}

// Answers the logon dialog for the stand-in; anything else is counted.
class Responder : public kx::ui::ModalResponder {
 public:
  int messages = 0;
  int respond(kx::ui::ModalRequest& r) override {
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog && r.dialogName == QLatin1String("frmLogon") && r.dialog) {
      return kx::bench::AnswerLogon(*r.dialog, QStringLiteral("SCOTT"), QStringLiteral("TIGER"), kDb);
    }
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog) return QDialog::Rejected;
    ++messages;
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.text));
    return kx::ui::IDOK;
  }
};

Responder& responder() {
  static Responder r;
  return r;
}

void BM_SqlWindowKeystroke(benchmark::State& state) {
  static std::shared_ptr<kx::db::sim::Server> server = [] {
    auto s = kx::db::sim::makeSampleServer();
    kx::db::sim::Server::registerDatabase(kDb, s);
    return s;
  }();
  // 0: an empty window, the cost every key pays whatever the text.
  const QString path = state.range(0) > 0 ? script(qint64(state.range(0)) << 20) : QString();
  auto main = std::make_unique<kx::TfrmMain>();
  main->resize(1200, 800);
  main->show();
  if (!kx::TfrmLogon::ShowWindow()) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::TfrmObject* list = kx::TfrmLogon::LastCreated();
  kx::sqlexec::TfrmSQL* w = kx::sqlexec::TfrmSQL::ShowWindow(list);
  if (!w) {
    state.SkipWithError("no SQL window");
    return;
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
  kx::sqlexec::TSqlMemo* ed = w->txtSQL();
  QElapsedTimer load;
  load.start();
  if (!path.isEmpty()) ed->LoadFromFile(path);
  const qint64 loadMs = load.elapsed();
  ed->setFocus();
  ed->SetRow(ed->ListCount());
  ed->SetCol(ed->RowWidth(ed->Row()));
  QCoreApplication::processEvents();  // the end of the text is on the screen
  int n = 0;
  for (auto _ : state) {
    QTest::keyClick(ed, ++n % 60 == 0 ? Qt::Key_Space : Qt::Key_X);
    QCoreApplication::processEvents();  // the idle updates and the repaint the key asked for
  }
  state.counters["rows"] = ed->ListCount();
  state.counters["load_ms"] = double(loadMs);
  ed->SetModified(false);
  main.reset();
  QCoreApplication::processEvents();
}
BENCHMARK(BM_SqlWindowKeystroke)->Arg(0)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A private settings store and folders: the run never touches the user's.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kx::ui::setResponder(&responder());
  kx::app::RegisterWindows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  if (responder().messages) std::fprintf(stderr, "unexpected messages: %d\n", responder().messages);
  kx::regstore::close();
  return 0;
}
