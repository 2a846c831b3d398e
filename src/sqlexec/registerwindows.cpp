/*
 * Hooks the SQL, field and script windows into the main window's commands; each command opens its
 * window for the current object-list window and does nothing without one.
 */
#include "sqlexec/registerwindows.h"

#include "app/apphooks.h"
#include "app/objectlink.h"
#include "sqlexec/fieldwindow.h"
#include "sqlexec/scriptwindow.h"
#include "sqlexec/sqlwindow.h"

namespace kx::sqlexec {

void RegisterWindows() {
  app::RegisterOpener(QStringLiteral("actViewSQL"), [](IObjectListWindow* current) {
    if (current) TfrmSQL::ShowWindow(current);
  });
  // The field window opened from elsewhere receives the schema and table to show.
  app::SetFieldWindowHandler([](IObjectListWindow* owner, const QString& schema, const QString& table) {
    TfrmField::ShowWindow(owner, schema, table);
  });
  // the main window's command (it names the table itself) is offered once the window exists
  app::RegisterOpener(QStringLiteral("actViewField"), [](IObjectListWindow* current) {
    if (current) TfrmField::ShowWindow(current, QString(), QString());
  });
  app::RegisterOpener(QStringLiteral("actViewScript"), [](IObjectListWindow* current) {
    if (current) TfrmExecScript::ShowWindow(current);
  });
}

}  // namespace kx::sqlexec
