/*
 * Hooks the monitoring windows into the application. Three windows register themselves through
 * their own calls. Eight main-window actions get openers keyed by action name, and four
 * object-list tools get handlers. Each opener and handler does nothing when it receives no current
 * window or owner, so an action fired with no object list is ignored. Otherwise it opens its
 * window on that list, and the analyze tool also passes on the list's chosen items.
 */
#include "monitor/registerwindows.h"

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "monitor/fanalyze.h"
#include "monitor/fdb.h"
#include "monitor/fdbtest.h"
#include "monitor/findexadviser.h"
#include "monitor/finmemorymng.h"
#include "monitor/fperform.h"
#include "monitor/fstatspack.h"
#include "monitor/flock.h"
#include "monitor/fsession.h"
#include "monitor/fsqlcatch.h"
#include "monitor/fsqlcrud.h"
#include "monitor/fsqlmonitor.h"

namespace kx::monitor {

// The first three calls leave the registration of the performance, Statspack and database test
// windows to those windows' own functions.
void RegisterWindows() {
  RegisterPerformWindow();
  RegisterStatsPackWindow();
  RegisterDBTestWindow();
  app::RegisterOpener(QStringLiteral("actAdminSession"), [](IObjectListWindow* current) {
    if (current) TfrmSession::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminLock"), [](IObjectListWindow* current) {
    if (current) TfrmLock::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actViewSQLCatch"), [](IObjectListWindow* current) {
    if (current) TfrmSQLCatch::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actViewSQLCRUD"), [](IObjectListWindow* current) {
    if (current) TfrmSQLCRUD::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actToolIndexAdviser"), [](IObjectListWindow* current) {
    // Unlike the other openers, the index adviser is made with Create rather than shown through
    // ShowWindow.
    if (current) TfrmIndexAdviser::Create(current);
  });
  app::RegisterOpener(QStringLiteral("actViewSQLMonitor"), [](IObjectListWindow* current) {
    if (current) TfrmSQLMonitor::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminDatabase"), [](IObjectListWindow* current) {
    if (current) TfrmDB::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminInMemory"), [](IObjectListWindow* current) {
    if (current) TfrmInMemoryMng::ShowWindow(current);
  });
  // The object-list tools receive the list as call.owner, so the database, session and lock
  // windows can be reached both from main-window actions and from the list's tools.
  RegisterObjectListTool(QStringLiteral("actDatabase"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmDB::ShowWindow(call.owner);
  });
  RegisterObjectListTool(QStringLiteral("actAnalyze"), [](const ObjectListToolCall& call) {
    // Only this tool hands the list's selected items on, so the analyze window starts with them.
    if (call.owner) TfrmAnalyze::ShowWindow(call.owner, call.items);
  });
  RegisterObjectListTool(QStringLiteral("actSession"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmSession::ShowWindow(call.owner);
  });
  RegisterObjectListTool(QStringLiteral("actLock"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmLock::ShowWindow(call.owner);
  });
}

}  // namespace kx::monitor
