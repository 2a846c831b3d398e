// The administration windows over large grants: the user editor loading a
// user who holds 300 roles, 250 system privileges and 2,000 object
// privileges (target 0.5 s), and the object privilege window reloading over
// 1,000 selected tables (target 2 s). Figures only; nothing is asserted.
#include <benchmark/benchmark.h>

#include "benchenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "admin/grantwindow.h"
#include "admin/registeradmin.h"
#include "admin/storage.h"
#include "admin/usereditor.h"
#include "admin/userlist.h"
#include "controls/listview.h"
#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "app/objlistview.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "platform/db/sim/simserver.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace {

using kx::db::sim::Response;
const QString kDb = QStringLiteral("BENCH_ADMIN");
constexpr int kRoles = 300, kSysPrivs = 250, kObjGrants = 2000, kTables = 1000;

class AdminResponder : public kx::ui::ModalResponder {
 public:
  int respond(kx::ui::ModalRequest& r) override {
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog && r.dialogName == QLatin1String("frmLogon") && r.dialog) {
      return kx::bench::AnswerLogon(*r.dialog, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), kDb);
    }
    if (r.kind == kx::ui::ModalRequest::Kind::Dialog) return QDialog::Rejected;
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.text));
    return kx::ui::IDOK;
  }
};

// The server: user BIG with its grants, 1,000 tables of SCOTT. The system
// privilege list and the quota tables are played as Oracle answers them.
std::shared_ptr<kx::db::sim::Server> adminServer() {
  static std::shared_ptr<kx::db::sim::Server> server = [] {
    auto s = kx::db::sim::makeSampleServer();
    s->execNative(QStringLiteral("BEGIN"));
    std::vector<QVariantList> privs;
    for (int i = 0; i < kSysPrivs; ++i) privs.push_back({QStringLiteral("SYS PRIV %1").arg(i, 3, 10, QLatin1Char('0'))});
    s->script(QStringLiteral("FROM SYSTEM_PRIVILEGE_MAP"), Response::rowsOf({QStringLiteral("NAME")}, privs));
    s->script(QStringLiteral("FROM SYS\\.TS\\$ TS"),
              Response::rowsOf({QStringLiteral("NAME"), QStringLiteral("MAXKB"), QStringLiteral("USEDKB")},
                               {{QStringLiteral("USERS"), 10240, 0}}));
    s->insertRow(QStringLiteral("DBA_USERS"),
                 {{QStringLiteral("USERNAME"), QStringLiteral("BIG")}, {QStringLiteral("USER_ID"), 9001},
                  {QStringLiteral("ACCOUNT_STATUS"), QStringLiteral("OPEN")},
                  {QStringLiteral("DEFAULT_TABLESPACE"), QStringLiteral("USERS")},
                  {QStringLiteral("TEMPORARY_TABLESPACE"), QStringLiteral("TEMP")},
                  {QStringLiteral("CREATED"), QStringLiteral("2024-01-01 00:00:00")},
                  {QStringLiteral("PROFILE"), QStringLiteral("DEFAULT")},
                  {QStringLiteral("AUTHENTICATION_TYPE"), QStringLiteral("PASSWORD")}});
    for (int i = 0; i < kRoles; ++i) {
      const QString role = QStringLiteral("ROLE_%1").arg(i, 3, 10, QLatin1Char('0'));
      s->insertRow(QStringLiteral("DBA_ROLES"), {{QStringLiteral("ROLE"), role}, {QStringLiteral("PASSWORD_REQUIRED"), QStringLiteral("NO")}});
      s->insertRow(QStringLiteral("DBA_ROLE_PRIVS"), {{QStringLiteral("GRANTEE"), QStringLiteral("BIG")},
                                                     {QStringLiteral("GRANTED_ROLE"), role},
                                                     {QStringLiteral("ADMIN_OPTION"), i % 2 ? QStringLiteral("YES") : QStringLiteral("NO")}});
    }
    for (int i = 0; i < kSysPrivs; ++i)
      s->insertRow(QStringLiteral("DBA_SYS_PRIVS"),
                   {{QStringLiteral("GRANTEE"), QStringLiteral("BIG")},
                    {QStringLiteral("PRIVILEGE"), QStringLiteral("SYS PRIV %1").arg(i, 3, 10, QLatin1Char('0'))},
                    {QStringLiteral("ADMIN_OPTION"), QStringLiteral("NO")}});
    for (int i = 0; i < kObjGrants; ++i)
      s->insertRow(QStringLiteral("DBA_TAB_PRIVS"),
                   {{QStringLiteral("GRANTEE"), QStringLiteral("BIG")}, {QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                    {QStringLiteral("TABLE_NAME"), QStringLiteral("GT_%1").arg(i / 2, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("GRANTOR"), QStringLiteral("SCOTT")},
                    {QStringLiteral("PRIVILEGE"), i % 2 ? QStringLiteral("SELECT") : QStringLiteral("UPDATE")},
                    {QStringLiteral("GRANTABLE"), QStringLiteral("NO")}, {QStringLiteral("TYPE"), QStringLiteral("TABLE")}});
    for (int i = 0; i < kTables; ++i) {
      kx::db::sim::TableDef t;
      t.owner = QStringLiteral("SCOTT");
      t.name = QStringLiteral("GT_%1").arg(i, 4, 10, QLatin1Char('0'));
      t.columns.emplace_back(QStringLiteral("ID"), QStringLiteral("NUMBER"));
      s->addTable(t);
    }
    s->execNative(QStringLiteral("COMMIT"));
    kx::db::sim::Server::registerDatabase(kDb, s);
    return s;
  }();
  return server;
}

kx::TfrmObject* logon() {
  if (!kx::TfrmLogon::ShowWindow()) return nullptr;
  return kx::TfrmLogon::LastCreated();
}

void BM_UserEditorLoadsALargeGrantee(benchmark::State& state) {
  adminServer();
  kx::admin::RegisterAdminEditors();
  auto main = std::make_unique<kx::TfrmMain>();
  kx::TfrmObject* f = logon();
  if (!f) {
    state.SkipWithError("logon failed");
    return;
  }
  for (auto _ : state) {
    kx::admin::TfrmUser* w = kx::admin::TfrmUser::Open(f, QStringLiteral("BIG"), 0);
    if (!w) {
      state.SkipWithError("no window");
      return;
    }
    state.PauseTiming();
    w->SetModified(false);
    w->actExitExecute();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["target_ms"] = 500;
}
BENCHMARK(BM_UserEditorLoadsALargeGrantee)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrantWindowReloadsOverManyObjects(benchmark::State& state) {
  adminServer();
  auto main = std::make_unique<kx::TfrmMain>();
  kx::TfrmObject* f = logon();
  if (!f) {
    state.SkipWithError("logon failed");
    return;
  }
  QTreeWidgetItem* scott = nullptr;
  for (int i = 0; i < f->lstTree()->topLevelItemCount() && !scott; ++i)
    for (int j = 0; j < f->lstTree()->topLevelItem(i)->childCount(); ++j)
      if (f->lstTree()->topLevelItem(i)->child(j)->text(0) == QLatin1String("SCOTT"))
        scott = f->lstTree()->topLevelItem(i)->child(j);
  for (int j = 0; scott && j < scott->childCount(); ++j)
    if (scott->child(j)->text(0) == QLatin1String("TABLE")) f->lstTree()->setCurrentItem(scott->child(j));
  int selected = 0;
  for (int i = 0; i < f->lstObject()->RowCount(); ++i)
    if (f->lstObject()->RowText(i, 0).startsWith(QLatin1String("GT_"))) {
      f->lstObject()->SetRowSelected(i, true);
      ++selected;
    }
  kx::admin::TfrmGrant* w = kx::admin::TfrmGrant::Create(f);
  if (!w || !w->SelectGrantee(QStringLiteral("BIG"))) {
    state.SkipWithError("no window or grantee");
    return;
  }
  for (auto _ : state) {
    w->GetSelectedObjects();
    w->ShowGrant();
  }
  state.counters["objects"] = selected;
  state.counters["grants_listed"] = w->lstGrant()->topLevelItemCount();
  state.counters["target_ms"] = 2000;
}
BENCHMARK(BM_GrantWindowReloadsOverManyObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

// The user list over 10,000 users (the list statement is played; target
// 1 s for the fill and sort), and the clipboard text of 10,000 selected
// rows (target 0.5 s).
constexpr int kListUsers = 10000;

void BM_UserListFillsAndSortsManyUsers(benchmark::State& state) {
  auto server = adminServer();
  std::vector<QVariantList> rows;
  for (int i = 0; i < kListUsers; ++i)
    rows.push_back({QStringLiteral("U%1").arg((i * 7919) % kListUsers, 5, 10, QLatin1Char('0')), QStringLiteral("USERS"),
                    QStringLiteral("TEMP"), QStringLiteral("DEFAULT"), QStringLiteral("2024/01/01 00:00:00"),
                    i % 10 ? QStringLiteral("OPEN") : QStringLiteral("LOCKED")});
  server->script(QStringLiteral("FROM DBA_USERS$"),
                 Response::rowsOf({QStringLiteral("USERNAME"), QStringLiteral("DEFAULT_TABLESPACE"),
                                   QStringLiteral("TEMPORARY_TABLESPACE"), QStringLiteral("PROFILE"),
                                   QStringLiteral("CREATED"), QStringLiteral("ACCOUNT_STATUS")},
                                  rows));
  kx::admin::RegisterAdminEditors();
  auto main = std::make_unique<kx::TfrmMain>();
  kx::TfrmObject* f = logon();
  if (!f) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::kxOption.Progress = false;
  kx::admin::TfrmUserList* w = kx::admin::TfrmUserList::ShowWindow(f);
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  for (auto _ : state) w->Reload(w);
  state.counters["rows"] = w->lstObject->topLevelItemCount();
  state.counters["target_ms"] = 1000;

  // The clipboard output of every row, as the action runs it.
  kx::kxOption.PasteDialog = false;
  kx::kxOption.PasteCompDialog = false;
  w->lstObject->selectAll();
  QElapsedTimer t;
  t.start();
  w->ClipboardOutput();
  state.counters["clipboard_ms"] = double(t.nsecsElapsed()) / 1e6;
  state.counters["clipboard_target_ms"] = 500;
  delete w;
}
BENCHMARK(BM_UserListFillsAndSortsManyUsers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The storage window's data file page over 5,000 files (the page's statement
// is played; target 1 s for the fill, the cells and the sort).
constexpr int kDataFiles = 5000;

void BM_StorageWindowFillsManyDataFiles(benchmark::State& state) {
  auto server = adminServer();
  std::vector<QVariantList> rows;
  for (int i = 0; i < kDataFiles; ++i)
    rows.push_back({QStringLiteral("/u01/oradata/ORCL/f%1.dbf").arg((i * 7919) % kDataFiles, 5, 10, QLatin1Char('0')),
                    QStringLiteral("TS%1").arg(i % 50), 104857600.0 + i * 8192, i % 3 ? 0.0 : 34359721984.0,
                    i % 7 ? QVariant(52428800.0 - i) : QVariant(), QStringLiteral("ONLINE"), QStringLiteral("PERMANENT")});
  server->script(QStringLiteral("FROM DBA_DATA_FILES D LEFT JOIN DBA_FREE_SPACE S"),
                 Response::rowsOf({QStringLiteral("FILE_NAME"), QStringLiteral("TABLESPACE_NAME"), QStringLiteral("BYTES"),
                                   QStringLiteral("MAXBYTES"), QStringLiteral("FREE"), QStringLiteral("STATUS"),
                                   QStringLiteral("CONTENTS")},
                                  rows));
  kx::admin::RegisterAdminEditors();
  auto main = std::make_unique<kx::TfrmMain>();
  kx::TfrmObject* f = logon();
  if (!f) {
    state.SkipWithError("logon failed");
    return;
  }
  kx::kxOption.Progress = false;
  kx::admin::TfrmStorage* w = kx::admin::TfrmStorage::ShowWindow(f);
  if (!w) {
    state.SkipWithError("no window");
    return;
  }
  w->pagStorage->setCurrentWidget(w->tabFile);
  for (auto _ : state) w->Reload(w);
  state.counters["rows"] = w->lstObject->topLevelItemCount();
  state.counters["target_ms"] = 1000;
  delete w;
}
BENCHMARK(BM_StorageWindowFillsManyDataFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A private settings store and folders: the run never touches the user's.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kxbench-XXXXXX"));
  kx::bench::IsolateEnvironment(root);

  kx::ui::KxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  static AdminResponder responder;
  kx::ui::setResponder(&responder);
  kx::app::RegisterWindows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kx::ui::setResponder(nullptr);
  kx::regstore::close();
  return 0;
}
