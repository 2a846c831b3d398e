#pragma once
// Running the Oracle client's console programs (exp, imp, expdp, impdp,
// sqlldr, tkprof, sqlplus) with their output shown line by line, and the
// connect strings they log on with.
#include <QString>
#include <QStringList>

namespace kx {

namespace db { class Connection; }

// What the runner needs of the output editor.
class TConsoleOutput {
 public:
  virtual ~TConsoleOutput() = default;
  // Appends a last line and puts the caret at its start.
  virtual void AddLine(const QString& line) = 0;
  // Draws pending repaints at once; no other window is served during a run.
  virtual void Repaint() {}
};

struct TConsoleCommand {
  QString Program;           // "exp", "sqlplus", ...: the Oracle home's bin/, else PATH; or a path
  QStringList Arguments;     // never credentials; for sqlplus only its options (-S, -L, ...)
  // user/password@database [AS mode], as GetConnectString gives it. It goes
  // into a parameter file only the user can read ("userid=", passed as
  // "parfile=<file>" and removed after the run) or, for sqlplus, which is
  // started with /nolog, as a CONNECT on its standard input.
  QString ConnectString;
  QStringList ParFileLines;  // further parameter-file lines (not sqlplus)
  QString Input;             // sqlplus: what follows the CONNECT on standard input
  QString WorkingDirectory;  // empty: the current folder
};

struct TConsoleResult {
  bool Started = false;
  bool Crashed = false;  // ended by a signal
  int ExitCode = -1;
  QString Error;         // why the program did not start
};

// Starts the program and waits for its end, passing every line of its
// standard output and standard error (the last one also without a line end)
// to Output as it completes. NlsLang, when not blank, is the child's NLS_LANG
// and picks the character set of its output. True when the program started.
bool ExecConsoleTool(const TConsoleCommand& Command, TConsoleOutput* Output, const QString& NlsLang,
                     TConsoleResult* Result = nullptr);

// Starts the program in the background and returns at once: its output is
// dropped, and the private parameter file with the logon is removed when the
// program ends. False with *Error set when it could not be started.
bool StartConsoleTool(const TConsoleCommand& Command, const QString& NlsLang, QString* Error = nullptr);

// user/password@database from the parameter list "User_Name=", "Password=",
// "Database=", "AuthMode=": the user in double quotes when UseLowerLogin is
// on, " AS <mode>" unless the mode is Normal. For "<LOCAL>" the "@<LOCAL>"
// stays; the runner removes it.
QString GetConnectString(const QStringList& Params, bool UseLowerLogin);
QString GetConnectString(const QStringList& Params);  // UseLowerLogin from the options
QString GetConnectString(const db::Connection& Connection);

// The folder as it is (absolute, ending with "/") when it exists, else empty:
// arguments reach the programs unsplit, so no short form is needed.
QString GetShortPathDir(const QString& Folder);

}  // namespace kx
