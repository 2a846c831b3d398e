#include "tools/registerwindows.h"

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "app/usermenus.h"
#include "tools/comp.h"
#include "tools/matrixwin.h"
#include "tools/xlssetup.h"
#include "tools/support.h"
#include "tools/usercommand.h"
#include "tools/optiondlg.h"
#include "tools/scriptoption.h"
#include "tools/xlsitems.h"

namespace kx::tools {

void RegisterWindows() {
  // The report menus learn a definition's kind from the item table.
  app::SetReportKindLookup([](const QString& key) -> int {
    const int row = GetXlsItemIndex(key, 1);
    return row <= 3 ? row : 0;
  });
  // Each use opens a new comparison on the current connection.
  app::RegisterOpener(QStringLiteral("actViewComp"), [](IObjectListWindow* current) {
    if (current) TfrmComp::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actToolCommandSetup"), [](IObjectListWindow*) { TfrmUserCommand::ShowWindow(); });
  app::RegisterOpener(QStringLiteral("actHelpSupport"), [](IObjectListWindow*) { TfrmSupport::ShowWindow(); });
  app::RegisterOpener(QStringLiteral("actToolReportSetup"), [](IObjectListWindow*) { TfrmXLSSetup::ShowWindow(); });
  // The object list's matrix of its selection.
  RegisterObjectListTool(QStringLiteral("actMatrix"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmMatrix::ShowWindow(call.owner);
  });
  app::RegisterOpener(QStringLiteral("actToolOption"), [](IObjectListWindow*) { TfrmOption::ShowWindow(); });
  app::RegisterOpener(QStringLiteral("actToolScriptOption"), [](IObjectListWindow*) { TfrmScriptOption::ShowWindow(); });
  // The script runs of the object list ask for their options first.
  SetScriptOptionDialog([](TfrmObject* owner, QString& destination, QString& nameTable) {
    return TfrmScriptOption::ShowWindow(owner, destination, nameTable);
  });
}

}  // namespace kx::tools
