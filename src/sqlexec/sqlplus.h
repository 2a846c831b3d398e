#pragma once
// Handing the SQL window's text to SQL*Plus. The program starts as
// "sqlplus /nolog" from an argument vector; the logon goes to its standard
// input as CONNECT, followed by "@" and the script file, so no password ever
// appears on a command line. The script lives in the per-user temporary
// folder, created afresh for the user alone (0600).
#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace kx::sqlexec {

struct SqlPlusLogon {
  QString user;
  QString password;
  QString database;
  QString authMode;   // "SYSDBA", "SYSOPER" or anything else
  bool osAuth = false;
  bool lowerName = false;
};

// The logon as SQL*Plus reads it: user/password[@database][ AS mode];
// "/" in place of user and password with operating-system authentication;
// no "@" part for "<LOCAL>". Empty with *error set when a part would break
// the CONNECT line (a line break).
QString SqlPlusLogonText(const SqlPlusLogon& logon, QString* error = nullptr);

// The script: the option text's lines, then (when the run action is enabled)
// the statement lines, whose last non-blank line gets ";" unless it ends in
// ";" or "/". *write tells whether a script file is to be written at all.
QStringList BuildSqlPlusScript(const QString& optionText, const QStringList& lines, bool runEnabled,
                               bool* write);

// Writes the script as "SQLPLUS.SQL" in the folder (created 0700 when
// missing): the old file is removed and the new one created exclusively,
// 0600, in the ANSI code page with CR LF line ends.
bool WriteSqlPlusScript(const QString& folder, const QStringList& lines, QString* path, QString* error);

// What goes to standard input: the CONNECT line and, with a script, "@" and
// its path quoted.
QByteArray SqlPlusInput(const QString& logonText, const QString& scriptPath);

// The program: the option's path when it names a file, else sqlplus of the
// Oracle home or PATH. Empty when none is found.
QString FindSqlPlusProgram(const QString& optionPath);

// Starts the program with "/nolog" and the input; does not wait for it. The
// process object frees itself when the program ends. Null with *error set
// when it could not start.
QProcess* StartSqlPlus(const QString& program, const QByteArray& input, QString* error);

}  // namespace kx::sqlexec
