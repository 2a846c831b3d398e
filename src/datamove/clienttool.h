#pragma once
// What the export, import and loader windows share, without widgets: each
// window's identity, its client program's default path, the logon of a run,
// the parameter file, and the lines of the classic export's parameter file.
#include <QString>
#include <QStringList>

namespace kx::datamove {

enum class ClientTool { Exp, Expdp, Imp, Impdp, Loader };

struct ClientToolSpec {
  QString title;            // caption title
  int icon;                 // image of the main window's image list
  QStringList candidates;   // default programs, in order
  QString parFile;          // in the temporary-files folder
  bool nlsLang;             // the window has the NLS_LANG box
  bool trimUser, trimPass, trimDatabase;  // parts of a given user's logon that are trimmed
  QString startLine;        // first line of the background start message
  QString completion;       // after a captured run that ended well
  bool ruleB;               // loader: the log file replaces non-empty output
  QString layoutKey;        // under GUI\ of the product key
  int presetWidth;          // 0: none
};

const ClientToolSpec& Spec(ClientTool tool);

// The background start message: its first line, a line break and where to
// look for the end.
QString StartMessage(ClientTool tool);

// The program box's text when it names an existing file; otherwise the first
// default program found in the Oracle home (bin/, the home itself, PATH);
// otherwise the text unchanged.
QString DefaultProgram(ClientTool tool, const QString& current, const QString& oracleHome);

// user/password@database of a user typed in the window, its parts trimmed as
// the window's table says. A password with a quote is marked so the runner
// hands it over on standard input.
QString GivenUserLogon(ClientTool tool, const QString& user, const QString& password, const QString& database);

// Writes the lines (each ended by CR LF) into folder + name, creating the
// folder with its parents. The logon never goes into this file.
bool WriteParameterFile(const QString& folder, const QString& name, const QStringList& lines,
                        const QString& nlsLang, QString* error);

// What a captured run's result says: the completion message, a warning with
// the exit code, or the start failure (program text + " の実行に失敗しました。").
struct RunVerdict {
  bool ok = false;
  QString message;
};
RunVerdict CapturedRunVerdict(ClientTool tool, const QString& programText, bool started, bool crashed, int exitCode);

// The file parameter of the classic programs: the folder as it is (absolute,
// with a trailing "/") when it exists, else nothing, then the name as typed,
// all in double quotes.
QString QuotedFileParameter(const QString& path);

// The classic export's settings, as the window holds them.
struct ExpSettings {
  int mode = -1;            // 0 database, 1 users, 2 tables, 3 tablespaces
  QString expFile;
  bool log = false;
  QString logFile;          // as typed
  QString bufSize;          // the number boxes' texts
  QString recSize;
  bool compress = true, grants = true, indexes = true, rows = true, constraints = true;
  int incType = 0;          // 0 none, 1 complete, 2 cumulative, 3 incremental
  bool record = true;
  bool consistent = false;
  int statics = 0;          // 0 none, 1 estimate, 2 compute
  // Selected entries: caption (user, owner or tablespace) and, for tables, the name.
  QList<QPair<QString, QString>> selected;
};

// The objects block of an export: FULL=Y, the users (under usersHead:
// "OWNER=(" or "SCHEMAS=("), TABLES=( or TABLESPACES=(.
QStringList ExportModeLines(int mode, const QList<QPair<QString, QString>>& selected, bool useLowerName,
                            const QString& usersHead);

// The Data Pump export's settings.
struct ExpdpSettings {
  int mode = -1;
  QString dirObj, file;
  bool log = false;
  QString logDirObj, logFile;
  bool grants = true, indexes = true, rows = true, constraints = true;
  QString parameters;       // further lines, as typed
  QList<QPair<QString, QString>> selected;
};

// The lines of EXPDP.PRM.
QStringList ExpdpParameterLines(const ExpdpSettings& s, bool useLowerName);

// The lines of EXP.PRM.
QStringList ExpParameterLines(const ExpSettings& s, bool useLowerName);

// Every line followed by CR LF.
QString JoinLinesCrLf(const QStringList& lines);

// The text of a number box as an integer; false when it is no number.
bool NumberBoxValue(const QString& text, int* value);

}  // namespace kx::datamove
