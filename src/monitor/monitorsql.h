#pragma once
// The widget-free side of the session and lock monitors and the trace file
// viewer: the statements they send by server version, the command-name
// table, the session commands' statements, the alert-log scan for
// deadlocks, the TKPROF argument vector and the list text written to the
// clipboard. The windows fill these from their controls.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace kx::monitor {

// --- session list ----------------------------------------------------------

// The name of a COMMAND code of V$SESSION: "" for 0, the code's digits for
// a code without a name.
QString CommandName(int code);
QString CommandName(const QString& codeText);
// PROGRAM reduced to the text after its last "\" or ":".
QString ProgramName(const QString& program);
// The session id as the lists show it: right-justified in 8 characters.
QString FormatSid(const QString& sid);
// The statement of the session list for the two filter buttons.
QString SessionListSQL(bool user, bool background);
inline const char* const kInstanceSQL = "SELECT INSTANCE_NAME FROM V$INSTANCE";

// --- statistics, cursors, objects in use -----------------------------------

// Versions 9 and 10 read names and texts record by record.
bool UsesLookupForm(int dbVer);
QString StatSQL(int dbVer);
QString CursorSQL(int dbVer);
inline const char* const kStatNameSQL = "SELECT CLASS, NAME FROM V$STATNAME WHERE STATISTIC# = :STATISTIC#";
inline const char* const kCursorTextSQL =
    "SELECT SQL_TEXT SQL_TEXT FROM V$SQLTEXT WHERE HASH_VALUE = :HASH_VALUE "
    "ORDER BY ADDRESS, HASH_VALUE, COMMAND_TYPE, PIECE";
inline const char* const kObjectIdSQL =
    "SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE";
inline const char* const kSessionTmLockSQL = "SELECT ID1 FROM V$LOCK WHERE SID = :SID AND TYPE = 'TM'";
// showSys / showPublic: the buttons that add SYS's and PUBLIC's objects.
QString AccessSQL(int dbVer, bool showSys, bool showPublic);
// Which columns of AccessSQL's result hold what.
enum class AccessForm { Old, Lookup, Joined };
AccessForm AccessFormOf(int dbVer);

// One row of the cursor page per cursor: the pieces of V$SQLTEXT joined in
// the order they come, a new row whenever ADDRESS or HASH_VALUE changes.
class CursorTextJoiner {
 public:
  void add(const QString& address, const QString& hashValue, const QString& piece);
  const QStringList& texts() const { return texts_; }

 private:
  QString key_;
  bool any_ = false;
  QStringList texts_;
};

// The increment of a statistic against the previous reading of the same
// session; empty on the first reading after the session changed.
class StatDelta {
 public:
  // Starts a reading of the session (a different session forgets the last one).
  void begin(const QString& sid);
  QString delta(const QString& statistic, const QString& value);
  void end();

 private:
  QString sid_, readingSid_;
  QHash<QString, QString> last_, current_;
};

// --- session commands --------------------------------------------------------

// An id or serial number that is not a whole number never reaches a statement.
class EBadSessionId : public std::runtime_error {
 public:
  EBadSessionId() : std::runtime_error("bad session id") {}
};
bool IsWholeNumber(const QString& text);
// ALTER SYSTEM KILL SESSION '123,4567' [IMMEDIATE] or, on the managed cloud,
// the RDSADMIN block. Raises EBadSessionId.
QString KillStatement(const QString& sid, const QString& serial, int dbVer, int acsPoint);
QString CancelSQLStatement(const QString& sid, const QString& serial);
QString TraceSwitchBlock(const QString& sid, const QString& serial, bool on);
inline constexpr int kCancelSQLVersion = 180000;

// What the kill needs of its window: the main connection's statement, the
// SYSDBA trace connection's (it opens the connection), and its closing.
struct KillServices {
  std::function<void(const QString&)> execMain;
  std::function<void(const QString&)> execTrace;
  std::function<void()> closeTrace;
};
// Asks, runs, retries as SYSDBA when the user agrees, and tells the user what
// failed. True when the list is to be read again.
bool KillSession(const QString& sid, const QString& serial, int dbVer, int acsPoint, const KillServices& s);
// Switches SQL trace: on the main connection, else (after asking) on the
// SYSDBA connection. True when it was switched.
bool SwitchTrace(const QString& sid, const QString& serial, bool on, const KillServices& s);

// --- lock list -----------------------------------------------------------------

QString LockListSQL(bool user, bool background);

// --- deadlock history ----------------------------------------------------------

struct TDeadLockItem {
  QString FDate;
  QString FPath;
};
// Appends one item per line holding "ORA-00060: Deadlock": the line before it
// as the date (empty on a file's first line), the text after "More info in
// file " as the path, ".trc." read as ".trc".
void ScanAlertLogLines(const QStringList& lines, QList<TDeadLockItem>& items);
// Every "*.log" of the folder (found without regard to case), in name order.
// escape is polled before each file; false when it stopped the scan.
bool ScanAlertLogFolder(const QString& folder, QList<TDeadLockItem>& items, const std::function<bool()>& escape);
// The text of a log file: by its byte-order mark, else UTF-8 when it is
// valid, else the ANSI code page; empty when it cannot be read.
QString ReadLogText(const QString& path);
// The folder of a database in a "database=folder" list; empty when none.
QString FolderOf(const QStringList& list, const QString& database);
void SetFolderOf(QStringList& list, const QString& database, const QString& folder);

// --- TKPROF ----------------------------------------------------------------------

// The 23 sort entries: label padded to 40 display columns, then the key in six.
const QStringList& SortEntries();
QString SortKeyOf(const QString& entry);
// Display columns of a text: half-width characters 1, others 2.
int DisplayWidth(const QString& text);

struct TkprofSettings {
  QString program;
  QString traceFile;      // as typed
  QString outputFile;
  bool plan = true;
  QString userId;         // empty: the window's own connection
  QString password;
  QString database;       // the connection's "Database"
  QString connectString;  // of the window's own connection
  QString planTable;
  QString print;
  bool aggregate = true;
  bool sys = false;
  QStringList sortEntries;
};
// temp folder (ending in "/") + the trace file's name with ".prf".
QString TkprofOutputFile(const QString& tempDir, const QString& traceFile);
// The arguments after the program. withExplain false leaves explain= and
// table= out whatever the settings say.
QStringList TkprofArguments(const TkprofSettings& s, bool withExplain);
// Whether the arguments would carry a password (explain=).
bool TkprofNeedsExplain(const TkprofSettings& s);
// Replaces every NUL byte of the file by a blank, in place; false when the
// file cannot be opened.
bool ReplaceNulBytes(const QString& path);
// The folder part of a path, up to and including its last "/" (or "\").
QString FolderPart(const QString& path);

// --- list output -----------------------------------------------------------------

// Heading line (when asked) and one line per row, values joined by the
// separator unquoted, every line ended by CR LF.
QString ListText(const QStringList& headings, const QList<QStringList>& rows, const QString& separator,
                 bool withHeadings);
// dir + prefix + YYYYMMDD + ext in lower case, made unique.
QString ExcelProposal(const QString& dir, const QString& prefix, const QString& ext, const QDate& date);

}  // namespace kx::monitor
