#pragma once
// Reading the user-command and report documents for the Tool menu.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

namespace kx::app {

struct UserMenuEntry {
  QString Name;   // file name without extension
  QString Path;
  int Seq = 0;
  int ShortCut = 0;
  int Tag = 0;    // commands: SEQ; reports: 0 or OUTPUTTYPE + 1
};

// The document of the user command of that name, found as the menu finds
// it: the folder and the extension without regard to case, the name exactly
// or else without regard to case. Empty when there is none.
QString FindUserCommandFile(const QString& commonFolder, const QString& name);
// The commands in menu order, the reports in name order.
QList<UserMenuEntry> ReadUserCommands(const QString& commonFolder);
QList<UserMenuEntry> ReadReports(const QString& commonFolder);
// The report item table's lookup of a report kind key word (0: the first kind
// or unknown). Registered by the report subsystem.
void SetReportKindLookup(std::function<int(const QString&)> fn);
// A stored shortcut code (key + 8192 Shift, 16384 Ctrl, 32768 Alt).
QKeySequence ShortCutToKey(int code);

}  // namespace kx::app
