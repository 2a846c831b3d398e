// The monitors' long paths: alert logs of 100 MB (10 files, 2,000
// deadlocks) scanned for deadlocks; a session list of 5,000 rows read,
// filled and sorted in the real window; a lock list of 20,000 rows written
// to a workbook. Prints the times; nothing here asserts one.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <cstdio>

#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "benchmem.h"
#include "controls/listview.h"
#include "monitor/flock.h"
#include "monitor/fsession.h"
#include "monitor/listoutput.h"
#include "monitor/monitorsql.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

using namespace kx;
using namespace kx::monitor;

namespace {

void BM_AlertLogScan(benchmark::State& state) {
  QTemporaryDir dir;
  // ten files of 10 MB, 200 deadlocks each among ordinary alert-log lines
  QByteArray filler;
  for (int i = 0; filler.size() < 40 * 1024; ++i)
    filler += "Thread 1 advanced to log sequence " + QByteArray::number(i) +
              " (LGWR switch)\n  Current log# 2 seq# 1234 mem# 0: /u01/oradata/ORCL/redo02.log\n";
  for (int f = 0; f < 10; ++f) {
    QFile out(dir.path() + QStringLiteral("/alert_%1.log").arg(f));
    out.open(QIODevice::WriteOnly);
    qint64 size = 0;
    for (int d = 0; size < 10LL * 1024 * 1024; ++d) {
      QByteArray block = filler;
      if (d < 200)
        block += "Mon Dec 11 10:15:02 2023\nORA-00060: Deadlock detected. More info in file "
                 "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_" +
                 QByteArray::number(f * 1000 + d) + ".trc.\n";
      out.write(block);
      size += block.size();
    }
  }
  qsizetype found = 0;
  for (auto _ : state) {
    QList<TDeadLockItem> items;
    ScanAlertLogFolder(dir.path(), items, {});
    found = items.size();
  }
  state.counters["deadlocks"] = double(found);
  state.counters["peak_MB"] = peakKb() / 1024.0;
}
BENCHMARK(BM_AlertLogScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SessionListFillAndSort(benchmark::State& state) {
  auto server = db::sim::makeSampleServer();
  db::sim::Server::registerDatabase(QStringLiteral("BENCHDB"), server);
  std::vector<QVariantList> rows;
  for (int i = 0; i < 5000; ++i)
    rows.push_back({(i * 7919) % 5000 + 1, i % 3 ? "INACTIVE" : "ACTIVE", "SCOTT", "SCOTT", "scott", "host",
                    "C:\\app\\bin\\client.exe", i, i % 100});
  server->script(QStringLiteral("FROM V\\$SESSION WHERE TYPE = 'USER'$"),
                 db::sim::Response::rowsOf({"SID", "STATUS", "USERNAME", "SCHEMANAME", "OSUSER", "MACHINE", "PROGRAM",
                                            "SERIAL#", "COMMAND"},
                                           rows));
  {
    TfrmMain main;
    TfrmObject* obj = Logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("BENCHDB"), 0, {}, 0);
    TfrmSession* w = TfrmSession::ShowWindow(obj);
    int count = 0;
    for (auto _ : state) {
      w->Reload(w);
      count = w->lstSession->topLevelItemCount();
    }
    state.counters["rows"] = count;
  }
  db::sim::Server::unregisterDatabase(QStringLiteral("BENCHDB"));
}
BENCHMARK(BM_SessionListFillAndSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LockListToWorkbook(benchmark::State& state) {
  QTemporaryDir dir;
  TkxListView list;
  list.setColumnCount(15);
  QStringList heads{"ｾｯｼｮﾝID", "状態", "ｲﾝｽﾀﾝｽ名", "ユーザー", "OSユーザー", "実行プログラム", "実行コマンド",
                    "オブジェクト名", "所有者", "タイプ", "保持ﾛｯｸ", "要求ﾛｯｸ", "経過時間", "シリアルNo", ""};
  list.setHeaderLabels(heads);
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < 20000; ++i) {
    auto* it = new QTreeWidgetItem;
    const QStringList v{FormatSid(QString::number(i % 900 + 1)), "INACTIVE", "orcl", "SCOTT", "scott",
                        "sqlplus@host (TNS V1-V3)", "UPDATE", "EMP", "SCOTT", "表ﾛｯｸ", "行排他", "", QString::number(i),
                        "0", QString::number(i)};
    for (int c = 0; c < v.size(); ++c) it->setText(c, v.at(c));
    items << it;
  }
  list.addTopLevelItems(items);
  for (auto _ : state) WriteListWorkbook(dir.path() + QStringLiteral("/LOCK_INFO.xlsx"), &list, 13);
  state.counters["peak_MB"] = peakKb() / 1024.0;
}
BENCHMARK(BM_LockListToWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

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
  // A private settings store and folders: the run never touches the user's.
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
