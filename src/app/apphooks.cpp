#include "app/apphooks.h"

#include <QHash>

namespace kx::app {

namespace {
LogonHandler& logonHandler() {
  static LogonHandler h;
  return h;
}
QHash<QString, WindowOpener>& openers() {
  static QHash<QString, WindowOpener> m;
  return m;
}
AutoSaveHandler& autoSave() {
  static AutoSaveHandler h;
  return h;
}
}  // namespace

LogonHandler SetLogonHandler(LogonHandler handler) {
  LogonHandler old = std::move(logonHandler());
  logonHandler() = std::move(handler);
  return old;
}

bool CallLogon(const LogonParams& params) {
  if (!logonHandler()) return false;
  return logonHandler()(params);
}

bool HasLogonHandler() { return static_cast<bool>(logonHandler()); }

void RegisterOpener(const QString& actionName, WindowOpener opener) {
  openers().insert(actionName, std::move(opener));
}

void UnregisterOpener(const QString& actionName) { openers().remove(actionName); }

bool HasOpener(const QString& actionName) { return openers().contains(actionName); }

bool RunOpener(const QString& actionName, IObjectListWindow* current) {
  auto it = openers().find(actionName);
  if (it == openers().end() || !*it) return false;
  WindowOpener fn = *it;  // the opener may re-register while it runs
  fn(current);
  return true;
}

QStringList OpenerActions() {
  return {QStringLiteral("actViewSQL"),        QStringLiteral("actViewScript"),
          QStringLiteral("actViewField"),      QStringLiteral("actViewTemplate"),
          QStringLiteral("actViewComp"),       QStringLiteral("actViewSQLCatch"),
          QStringLiteral("actViewSQLCRUD"),    QStringLiteral("actViewSQLMonitor"),
          QStringLiteral("actAdminUser"),      QStringLiteral("actAdminStorage"),
          QStringLiteral("actAdminSession"),   QStringLiteral("actAdminLock"),
          QStringLiteral("actAdminJob"),       QStringLiteral("actAdminDatabase"),
          QStringLiteral("actAdminCDB"),       QStringLiteral("actAdminInMemory"),
          QStringLiteral("actAdminPerform"),   QStringLiteral("actAdminDustBox"),
          QStringLiteral("actAdminExport"),    QStringLiteral("actAdminExportdp"),
          QStringLiteral("actAdminImport"),    QStringLiteral("actAdminImportdp"),
          QStringLiteral("actAdminLoad"),      QStringLiteral("actAdminStatsPack"),
          QStringLiteral("actToolCommandSetup"), QStringLiteral("actToolReportSetup"),
          QStringLiteral("actToolIndexAdviser"), QStringLiteral("actToolDBTest"),
          QStringLiteral("actToolOption"),     QStringLiteral("actToolEditorOption"),
          QStringLiteral("actToolScriptOption"), QStringLiteral("actHelpSupport")};
}

QStringList MissingOpeners() {
  QStringList out;
  for (const QString& a : OpenerActions())
    if (!HasOpener(a)) out << a;
  return out;
}

void SetPerformAutoSave(AutoSaveHandler handler) { autoSave() = std::move(handler); }

void RunPerformAutoSave(IObjectListWindow* current) {
  if (autoSave()) autoSave()(current);
}

namespace {
ExecProcHandler& execProc() {
  static ExecProcHandler h;
  return h;
}
}  // namespace

void SetExecProcHandler(ExecProcHandler handler) { execProc() = std::move(handler); }

bool RunExecProc(IObjectListWindow* owner, const QString& schema, const QString& name, int objectType) {
  if (!execProc()) return false;
  execProc()(owner, schema, name, objectType);
  return true;
}

namespace {
FieldWindowHandler& fieldWindow() {
  static FieldWindowHandler h;
  return h;
}
}  // namespace

void SetFieldWindowHandler(FieldWindowHandler handler) { fieldWindow() = std::move(handler); }

bool RunFieldWindow(IObjectListWindow* owner, const QString& schema, const QString& table) {
  if (!fieldWindow()) return false;
  fieldWindow()(owner, schema, table);
  return true;
}

namespace {
DataGenerateHandler& dataGenerate() {
  static DataGenerateHandler h;
  return h;
}
}  // namespace

void SetDataGenerateHandler(DataGenerateHandler handler) { dataGenerate() = std::move(handler); }
bool HasDataGenerate() { return bool(dataGenerate()); }

bool RunDataGenerate(IObjectListWindow* owner, const QString& schema, const QString& name) {
  if (!dataGenerate()) return false;
  dataGenerate()(owner, schema, name);
  return true;
}

}  // namespace kx::app
