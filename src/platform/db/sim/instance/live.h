#pragma once
// The instance as its monitors see it: the sessions and what each is doing,
// the locks they hold and wait for, statistics counted as calls happen, and
// ALTER SYSTEM KILL SESSION. The dynamic views of live state (V$SESSION's
// live columns, V$LOCK, V$TRANSACTION, V$LOCKED_OBJECT, V$SESSTAT, V$SYSSTAT)
// are stored tables written again from this state just before a statement
// that names them runs; every call holds the server's lock, so what a query
// reads is the state at its start.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <functional>
#include <map>

struct sqlite3;

namespace kx::db::sim::instance {

// What the stand-in counts of a session, by V$STATNAME's names.
struct Counters {
  qint64 userCommits = 0;      // user commits
  qint64 userRollbacks = 0;    // user rollbacks
  qint64 userCalls = 0;        // user calls
  qint64 executes = 0;         // execute count
  qint64 parses = 0;           // parse count (total)
  qint64 cursorsOpened = 0;    // opened cursors cumulative
  qint64 logons = 0;           // logons cumulative
};

// A user session as the instance knows it. Its driver session fills the
// hooks; everything is read and changed under the server's lock.
struct LiveSession {
  int sid = 0;
  int serial = 1;
  std::function<bool()> inCall;          // a call of the session runs now
  std::function<void()> endTransaction;  // rolls its transaction back (the session is not in a call)
  std::function<void()> interrupt;       // wakes its running call (a lock wait) to notice the kill
  int command = 0;                       // V$SESSION.COMMAND of the last statement parsed
  QString sqlText;                       // that statement
  bool killed = false;                   // marked by ALTER SYSTEM KILL SESSION
  Counters stats;
  int cursorsOpen = 0;                   // opened cursors current
  QStringList cursors;                   // texts of its open and cached cursors, the newest last
  std::function<bool(const QString&)> holdsTempRows;   // rows of "OWNER.TABLE", a global temporary table
  std::function<void(const QString&)> truncateTemp;    // its rows of that table go (TRUNCATE)
};

// A global temporary table: the definition lives in the owner's schema,
// each session's rows in a table of its own connection.
struct TempTable {
  bool preserveRows = false;   // ON COMMIT PRESERVE ROWS (else DELETE ROWS)
  quint64 gen = 0;             // moves when the table is made again
  int seedSid = 0;             // the session whose CREATE ... AS rows wait in the definition
};

// A statement of the shared SQL area (V$SQL, V$SQLAREA, V$SQLTEXT).
struct SharedSql {
  QString sqlId;
  quint32 hash = 0;
  qint64 address = 0;
  int commandType = 0;
  qint64 executions = 0;
  qint64 parseCalls = 0;
  qint64 parsingUserId = 0;
  QString parsingSchema;
  QString firstLoad;                     // YYYY-MM-DD/HH24:MI:SS
  qint64 lastActiveMs = 0;
  quint64 order = 0;                     // the oldest goes first when the area is full
};

struct State {
  std::map<int, LiveSession*> sessions;  // by SID
  Counters ended;                        // the counts of sessions that have ended
  qint64 rowLockWaits = 0;               // waits for a row another transaction holds
  qint64 rowLockWaitMs = 0;
  qint64 tableLockWaits = 0;             // waits for a table lock
  qint64 tableLockWaitMs = 0;
  std::map<QString, qint64> rowLockWaitsBy;   // the same by "OWNER.TABLE"
  std::map<QString, TempTable> tempTables;    // by "OWNER.TABLE"
  std::map<QString, SharedSql> sqlArea;       // by statement text
  std::map<quint64, QString> sqlByUse;        // the same by last use, the oldest first
  quint64 sqlOrder = 0;
  quint64 tempGen = 0;
};

// V$SESSION.COMMAND of a statement (0 when Oracle's list has no number for it).
int commandType(const QString& sql);
// A session parses and runs a statement: the shared SQL area and the
// session's cursors learn it.
void statementRun(Server::Impl* d, LiveSession& s, const QString& sql, qint64 userId, const QString& schema);
// Oracle's SQL_ID and hash value of a statement's text.
QString sqlIdOf(const QString& sql, quint32* hash = nullptr);
// Writes the live views the statement names again from the instance's state.
void refreshViews(Server::Impl* d, const QString& sql);
// The instance starts (a new store or one opened again): the background
// processes' sessions (V$SESSION rows with TYPE BACKGROUND), SYS.OBJ$, the
// global temporary tables.
void startInstance(Server::Impl* d);
// ALTER SYSTEM the stand-in runs; false when it is a form it does not.
// `self` is the SID of the session running it.
bool alterSystem(Server::Impl* d, const QString& user, int self, const QString& sql);
// ALTER SYSTEM SET of one value (instance/parameters.cpp); false for other forms.
bool alterSystemSet(Server::Impl* d, const QString& user, const QString& sql);
// V$SPPARAMETER of a new store: every parameter, none specified.
void fillParameterFile(Server::Impl* d);
// A session leaves V$SESSION (its end, or its kill reported to it).
void sessionGone(Server::Impl* d, int sid);

// Global temporary tables (instance/temptables.cpp).
void tempTableCreated(Server::Impl* d, const QString& owner, const QString& table, bool preserveRows, int creatorSid);
void tempTableDropped(Server::Impl* d, const QString& owner, const QString& table);
// ORA-14452 while a session has rows in the table.
void requireTempTableFree(Server::Impl* d, const QString& owner, const QString& table);
bool isTempTable(Server::Impl* d, const QString& owner, const QString& table);
// The name of a session's own rows of a table on its connection.
QString tempCopyName(int sid, const QString& owner, const QString& table);
// Makes the session's table of rows on its connection when missing (or of an
// older definition); false when the definition cannot be read.
bool ensureTempCopy(Server::Impl* d, sqlite3* conn, int sid, const QString& key, quint64& madeGen);

}  // namespace kx::db::sim::instance
