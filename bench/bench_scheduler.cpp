// The scheduler list over 10,000 jobs (the list statement is played as
// Oracle answers it): the job tab filled and sorted (target 1 s), a find
// that keeps a tenth of them (target 1 s), and the workbook of all 10,000
// rows (target 2 s). The job history's log page over 20,000 runs seeded in
// the stand-in's job log: filled without a limit (target 1.5 s) and with a
// limit of 100 (target 0.3 s). Figures only; nothing is asserted.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QDateTime>
#include <QDialog>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobhistory.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/registerscheduler.h"

namespace {

using kx::db::sim::Response;
const QString kDb = QStringLiteral("BENCH_SCHED");
const QString kLogDb = QStringLiteral("BENCH_SCHEDLOG");
constexpr int kJobs = 10000;
constexpr int kLogRuns = 20000;
QString g_logonDb = kDb;
QString g_workbook;

class SchedResponder : public kx::ui::ModalResponder {
 public:
  int respond(kx::ui::ModalRequest& r) override {
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog && r.dialogName == QLatin1String("frmLogon") && r.dialog)
      return kx::bench::AnswerLogon(*r.dialog, QStringLiteral("SCOTT"), QStringLiteral("TIGER"), g_logonDb);
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog) return QDialog::Rejected;
    if (r.kind == kx::ui::ModalRequest::Kind::FileDialog) {
      r.value = g_workbook;
      return kx::ui::IDOK;
    }
    return kx::ui::IDOK;
  }
};

std::shared_ptr<kx::db::sim::Server> schedServer() {
  static std::shared_ptr<kx::db::sim::Server> server = [] {
    auto s = kx::db::sim::makeSampleServer();
    std::vector<QVariantList> rows;
    rows.reserve(kJobs);
    for (int i = 0; i < kJobs; ++i) {
      const QString name = QStringLiteral("JOB_%1").arg((i * 7919) % kJobs, 5, 10, QLatin1Char('0'));
      rows.push_back({QStringLiteral("SCOTT"), name, QStringLiteral("REGULAR"), QVariant(), QVariant(),
                      QStringLiteral("PLSQL_BLOCK"), QStringLiteral("BEGIN NULL; END;"), 0, QVariant(), QVariant(),
                      QStringLiteral("2026-12-14 02:00:00"), QStringLiteral("FREQ=DAILY;BYHOUR=2"), QVariant(),
                      QStringLiteral("DEFAULT_JOB_CLASS"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
                      QStringLiteral("SCHEDULED"), QStringLiteral("job %1\r\nsecond line").arg(i)});
    }
    s->script(QStringLiteral("FROM   ALL_SCHEDULER_JOBS"),
              Response::rowsOf({"OWNER", "JOB_NAME", "JOB_STYLE", "PROGRAM_OWNER", "PROGRAM_NAME", "JOB_TYPE",
                                "JOB_ACTION", "NUMBER_OF_ARGUMENTS", "SCHEDULE_OWNER", "SCHEDULE_NAME", "START_DATE",
                                "REPEAT_INTERVAL", "END_DATE", "JOB_CLASS", "ENABLED", "AUTO_DROP", "STATE",
                                "COMMENTS"},
                               rows));
    kx::db::sim::Server::registerDatabase(kDb, s);
    return s;
  }();
  return server;
}

void BM_JobListFillsFindsAndWritesManyJobs(benchmark::State& state) {
  schedServer();
  kx::sched::RegisterSchedulerWindows();
  auto main = std::make_unique<kx::TfrmMain>();
  if (!kx::TfrmLogon::ShowWindow()) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::TfrmObject* f = kx::TfrmLogon::LastCreated();
  kx::sched::TfrmJobList* w = kx::sched::TfrmJobList::Create(f);
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  kx::TkxListView* list = w->List(kx::sched::jkJob);
  for (auto _ : state) w->Reload(w);
  state.counters["rows"] = list->topLevelItemCount();
  state.counters["target_ms"] = 1000;

  // A find keeping the names with "1" in the thousands place.
  QElapsedTimer t;
  t.start();
  w->FindBox(kx::sched::jkJob)->setText(QStringLiteral("JOB_01"));
  w->btnFindClick();
  state.counters["find_ms"] = double(t.nsecsElapsed()) / 1e6;
  state.counters["find_rows"] = list->topLevelItemCount();
  state.counters["find_target_ms"] = 1000;

  // The workbook of every row.
  w->FindBox(kx::sched::jkJob)->clear();
  w->btnFindClick();
  list->selectAll();
  QTemporaryDir dir;
  g_workbook = dir.path() + QStringLiteral("/jobs.xlsx");
  t.restart();
  w->actOutputExcelExecute();
  state.counters["xlsx_ms"] = double(t.nsecsElapsed()) / 1e6;
  state.counters["xlsx_target_ms"] = 2000;
  state.counters["xlsx_written"] = QFile::exists(g_workbook) ? 1 : 0;
  delete w;
}
BENCHMARK(BM_JobListFillsFindsAndWritesManyJobs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stand-in's job log with 20,000 runs of the last week, 30 seconds apart.
std::shared_ptr<kx::db::sim::Server> logServer() {
  static std::shared_ptr<kx::db::sim::Server> server = [] {
    auto s = kx::db::sim::makeSampleServer();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kLogRuns; ++i) {
      const QString at = now.addSecs(-30 * (i + 1)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      const QString job = QStringLiteral("LOGJOB_%1").arg(i % 500, 3, 10, QLatin1Char('0'));
      const QString status = i % 7 == 0 ? QStringLiteral("FAILED") : QStringLiteral("SUCCEEDED");
      s->insertRow(QStringLiteral("DBA_SCHEDULER_JOB_LOG"),
                   {{"LOG_ID", 100000 + i}, {"LOG_DATE", at}, {"OWNER", "SCOTT"}, {"JOB_NAME", job},
                    {"JOB_CLASS", "DEFAULT_JOB_CLASS"}, {"OPERATION", "RUN"}, {"STATUS", status}, {"USER_NAME", "SCOTT"}});
      s->insertRow(QStringLiteral("DBA_SCHEDULER_JOB_RUN_DETAILS"),
                   {{"LOG_ID", 100000 + i}, {"LOG_DATE", at}, {"OWNER", "SCOTT"}, {"JOB_NAME", job}, {"STATUS", status},
                    {"ERROR#", i % 7 == 0 ? 27369 : 0}, {"REQ_START_DATE", at}, {"ACTUAL_START_DATE", at},
                    {"INSTANCE_ID", 1}, {"SESSION_ID", QStringLiteral("%1,1").arg(i % 300)}});
    }
    kx::db::sim::Server::registerDatabase(kLogDb, s);
    return s;
  }();
  return server;
}

void BM_JobHistoryLogPage(benchmark::State& state) {
  logServer();
  kx::sched::RegisterSchedulerWindows();
  g_logonDb = kLogDb;
  auto main = std::make_unique<kx::TfrmMain>();
  const bool logged = kx::TfrmLogon::ShowWindow();
  g_logonDb = kDb;
  if (!logged) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::TfrmObject* f = kx::TfrmLogon::LastCreated();
  kx::sched::TfrmJobHistory* w = kx::sched::TfrmJobHistory::Create(f);
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  w->txtRecord->clear();
  w->pagObject->setCurrentWidget(w->tabLog);
  for (auto _ : state) w->Reload(w);
  state.counters["rows"] = w->lstLog->topLevelItemCount();
  state.counters["target_ms"] = 1500;

  w->txtRecord->setText(QStringLiteral("100"));
  QElapsedTimer t;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    t.restart();
    w->Reload(w);
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
  }
  state.counters["limit100_ms"] = best;
  state.counters["limit100_rows"] = w->lstLog->topLevelItemCount();
  state.counters["limit100_target_ms"] = 300;
  delete w;
}
BENCHMARK(BM_JobHistoryLogPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  static SchedResponder responder;
  kx::ui::setResponder(&responder);
  kx::app::RegisterWindows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  kx::regstore::close();
  return 0;
}
