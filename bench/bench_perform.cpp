// The performance window's long paths: 3,000 statistics laid out beside ten
// snapshot files and matched by key (with increments) in the real window; an
// I/O list of 100,000 segment rows read and listed; a 50 MB Statspack report
// decoded with its form feeds replaced and put into the viewer. Prints the
// times; nothing here asserts one.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "benchmem.h"
#include "controls/listview.h"
#include "editor/kxmemo.h"
#include "monitor/fperform.h"
#include "monitor/performdata.h"
#include "monitor/statspackrun.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

using namespace kx;
using namespace kx::monitor;

namespace {

QString sysKey(int i) { return QString::asprintf("%4d", i) + QStringLiteral("statistic number %1").arg(i); }

void BM_SnapshotsLaidOutAndMatched(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  std::vector<QVariantList> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back({i, 1 << (i % 8), QStringLiteral("statistic number %1").arg(i), i * 10});
  server->script(QStringLiteral("FROM V\\$SYSSTAT$"),
                 db::sim::Response::rowsOf({"STATISTIC#", "CLASS", "NAME", "VALUE"}, rows));
  // Ten snapshots, each listing the statistics in another order.
  QDir(perform::SnapshotFolder()).removeRecursively();
  for (int f = 0; f < 10; ++f) {
    QList<perform::KeyValue> lines;
    for (int i = 0; i < 3000; ++i) {
      const int k = (i * 7 + f * 13) % 3000;
      lines.append({sysKey(k), QString::number(k * 10 - f)});
    }
    QString error;
    perform::WriteSnapshot(perform::SnapshotFolder(), QStringLiteral("SYSSTAT"), QStringLiteral("BENCHDB"),
                           QDateTime(QDate(2026, 12, 1 + f), QTime(9, 0)), lines, &error);
  }
  int columns = 0, count = 0;
  {
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmPerform* w = TfrmPerform::ShowWindow(obj);
    w->txtLogCount->setValue(10);
    w->chkInc->setChecked(true);
    for (auto _ : state) {
      w->Reload(w);
      columns = w->lstSysStat->columnCount();
      count = w->lstSysStat->topLevelItemCount();
    }
    w->close();
  }
  state.counters["rows"] = count;
  state.counters["columns"] = columns;
  QDir(perform::SnapshotFolder()).removeRecursively();
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_SnapshotsLaidOutAndMatched)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SegmentRowsListed(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  std::vector<QVariantList> rows;
  rows.reserve(100000);
  for (int i = 0; i < 100000; ++i)
    rows.push_back({QStringLiteral("APP.TABLE_%1").arg(i / 11), QStringLiteral("TABLE"), QStringLiteral("USERS"),
                    perform::SegStatNames().at(i % 11), i});
  server->script(QStringLiteral("FROM V\\$SEGMENT_STATISTICS"),
                 db::sim::Response::rowsOf({"NAME", "OBJECT_TYPE", "TABLESPACE_NAME", "STATISTIC_NAME", "VALUE"}, rows));
  int count = 0;
  {
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmPerform* w = TfrmPerform::ShowWindow(obj);
    w->rdoGrouping->button(2)->setChecked(true);
    {
      const QSignalBlocker block(w->pagStat);
      w->pagStat->setCurrentIndex(perform::pgSegStat);
    }
    for (auto _ : state) {
      w->Reload(w);
      count = w->lstSegStat->topLevelItemCount();
    }
    w->close();
  }
  state.counters["rows"] = count;
  state.counters["peak_MB"] = peakKb() / 1024.0;
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_SegmentRowsListed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportLoaded(benchmark::State& state) {
  QByteArray page;
  for (int i = 0; page.size() < 64 * 1024; ++i)
    page += "Load Profile              Per Second       Per Transaction    Per Exec    Per Call\n"
            "~~~~~~~~~~~~      ------------------  ----------------- ----------- -----------\n"
            "      DB time(s):                0.0                0.1        0.00        0.01\n";
  QByteArray report;
  report.reserve(50 * 1024 * 1024 + page.size());
  while (report.size() < 50 * 1024 * 1024) {
    report += page;
    report += '\f';
  }
  TkxMemo viewer;
  viewer.SetReadOnly(true);
  qsizetype chars = 0;
  for (auto _ : state) {
    const QString text = statspack::ReportText(report);
    viewer.SetText(text);
    chars = text.size();
  }
  state.counters["MB"] = double(report.size()) / (1024 * 1024);
  state.counters["chars"] = double(chars);
  state.counters["peak_MB"] = peakKb() / 1024.0;
}
BENCHMARK(BM_ReportLoaded)->Unit(benchmark::kMillisecond)->Iterations(3);

// No dialog is expected; any shown is counted and reported.
class Responder : public ui::ModalResponder {
 public:
  int shown = 0;
  int respond(ui::ModalRequest& r) override {
    ++shown;
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(r.text));
    return r.kind == ui::ModalRequest::Kind::Dialog ? 0 : ui::IDOK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);
  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Responder responder;
  kx::ui::setResponder(&responder);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  kx::regstore::close();
  return responder.shown ? 1 : 0;
}
