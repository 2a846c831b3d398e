#include "sqlexec/registerwindows.h"

#include "app/apphooks.h"
#include "app/objectlink.h"
#include "sqlexec/scriptwindow.h"
#include "sqlexec/sqlwindow.h"

namespace kx::sqlexec {

void RegisterWindows() {
  app::RegisterOpener(QStringLiteral("actViewSQL"), [](IObjectListWindow* current) {
    if (current) TfrmSQL::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actViewScript"), [](IObjectListWindow* current) {
    if (current) TfrmExecScript::ShowWindow(current);
  });
}

}  // namespace kx::sqlexec
