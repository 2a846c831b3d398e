#pragma once
// Windows of other subsystems that the main window opens, registered
// explicitly at start-up (RegisterWindows in entry.cpp) rather than by static
// initialisers. A command whose window is not registered does nothing.
#include <QString>
#include <QStringList>
#include <functional>

namespace kx {

class IObjectListWindow;

// The arguments of TfrmLogon::ShowWindow.
struct LogonParams {
  QString DBName;
  QString UserID;
  QString Password;
  int Mode = 0;          // 0 NORMAL, 1 SYSDBA, 2 SYSOPER
  QString CharSet;
  bool OS = false;
  bool AutoPass = false;
  int AcsPoint = 0;      // 0 ordinary server, 1 managed cloud service
};

namespace app {

using LogonHandler = std::function<bool(const LogonParams&)>;
// The logon dialog's entry (TfrmLogon::ShowWindow); returns the previous one.
LogonHandler SetLogonHandler(LogonHandler handler);
bool CallLogon(const LogonParams& params);
bool HasLogonHandler();

// Openers of the main window's commands, by action name ("actViewSQL", ...).
// The argument is the current object list window (nullptr for commands that
// need no connection). An opener may end with the silent abort.
using WindowOpener = std::function<void(IObjectListWindow* current)>;
void RegisterOpener(const QString& actionName, WindowOpener opener);
void UnregisterOpener(const QString& actionName);
bool HasOpener(const QString& actionName);
// Runs the opener; false when none is registered.
bool RunOpener(const QString& actionName, IObjectListWindow* current);
// The commands of the main window that open a window, and which of them still
// have no opener.
QStringList OpenerActions();
QStringList MissingOpeners();

// The performance window's automatic save for a connection (TfrmPerform.AutoSave);
// raises EAbort when the user cancels. Not registered: nothing is due.
using AutoSaveHandler = std::function<void(IObjectListWindow* current)>;
void SetPerformAutoSave(AutoSaveHandler handler);
void RunPerformAutoSave(IObjectListWindow* current);

// The stored-program runner (TfrmExecProc) for an object of a connection.
using ExecProcHandler = std::function<void(IObjectListWindow* owner, const QString& schema,
                                           const QString& name, int objectType)>;
void SetExecProcHandler(ExecProcHandler handler);
bool RunExecProc(IObjectListWindow* owner, const QString& schema, const QString& name, int objectType);

// The tables-and-columns window (TfrmField.ShowWindow) on an owner and table.
using FieldWindowHandler = std::function<void(IObjectListWindow* owner, const QString& schema,
                                              const QString& table)>;
void SetFieldWindowHandler(FieldWindowHandler handler);
bool RunFieldWindow(IObjectListWindow* owner, const QString& schema, const QString& table);

// The test-data generator (TfrmDataGenerate.ShowWindow) on an owner and a
// table or view.
using DataGenerateHandler = std::function<void(IObjectListWindow* owner, const QString& schema,
                                               const QString& name)>;
void SetDataGenerateHandler(DataGenerateHandler handler);
bool HasDataGenerate();
bool RunDataGenerate(IObjectListWindow* owner, const QString& schema, const QString& name);

// Called once at start-up: registers every window that exists in this build.
void RegisterWindows();

}  // namespace app
}  // namespace kx
