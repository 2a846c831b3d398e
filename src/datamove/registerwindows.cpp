#include "datamove/registerwindows.h"

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "datamove/fdatagen.h"
#include "datamove/fexp.h"
#include "datamove/fexpdp.h"
#include "datamove/fimp.h"
#include "datamove/fimpdp.h"
#include "datamove/floader.h"

namespace kx::datamove {

void RegisterWindows() {
  // The main window exports the connection's own user.
  app::RegisterOpener(QStringLiteral("actAdminExport"), [](IObjectListWindow* current) {
    if (current) TfrmExp::ShowWindow(current, 1, current->UserName());
  });
  app::RegisterOpener(QStringLiteral("actAdminExportdp"), [](IObjectListWindow* current) {
    if (current) TfrmExpdp::ShowWindow(current, 1, current->UserName());
  });
  RegisterObjectListTool(QStringLiteral("actExportdp"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmExpdp::ShowWindow(call.owner, call.mode, call.itemList);
  });
  app::RegisterOpener(QStringLiteral("actAdminImport"), [](IObjectListWindow* current) {
    if (current) TfrmImp::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminImportdp"), [](IObjectListWindow* current) {
    if (current) TfrmImpdp::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminLoad"), [](IObjectListWindow* current) {
    if (current) TfrmLoader::ShowWindow(current, QString());
  });
  RegisterObjectListTool(QStringLiteral("actLoad"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmLoader::ShowWindow(call.owner, call.itemList);
  });
  app::SetDataGenerateHandler([](IObjectListWindow* owner, const QString& schema, const QString& name) {
    TfrmDataGenerate::ShowWindow(owner, schema, name);
  });
  // The object list exports its selection (tables, or users of its tree).
  RegisterObjectListTool(QStringLiteral("actExport"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmExp::ShowWindow(call.owner, call.mode, call.itemList);
  });
}

}  // namespace kx::datamove
