#pragma once
// Connections of the data-access layer, configured by the framework's
// parameter list ("User_Name=", "Password=", "Database=", "AuthMode=", ...).
// A connection runs one server call at a time; a worker thread that runs
// its own statements opens a connection of its own. Calls made on the UI
// thread run on the connection's worker thread while the UI waits (see
// callwait.h), so a call site reads the same on every thread.
#include "platform/db/dbtypes.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace kx::db {

namespace drv { class Session; }

// The parameter list: lines "Name=Value", names compared without regard to
// case, kept in the order they were added. Known names: User_Name, Password,
// Database ("<LOCAL>" for no network alias, "<SAMPLE>" for the stand-in
// server with its sample schema), AuthMode (Normal, SysDBA, SysOper, Default),
// OSAuthent (Yes/No), CharacterSet, MetadefSchema, Instance, MonitorBy.
class ConnectionParams {
 public:
  QString value(const QString& name) const;       // empty when absent
  bool contains(const QString& name) const;
  void setValue(const QString& name, const QString& value);  // replaces or appends
  void add(const QString& line);                  // "Name=Value" appended as given
  void remove(const QString& name);
  void clear() { lines_.clear(); }
  int count() const { return int(lines_.size()); }
  const QStringList& lines() const { return lines_; }
  void setLines(const QStringList& lines) { lines_ = lines; }
  // The list with the password value masked, for anything shown or logged.
  QStringList maskedLines() const;

 private:
  int indexOf(const QString& name) const;
  QStringList lines_;
};

// One bound value as the trace shows it.
struct TraceBind {
  QString name;
  QString type;      // field type name
  QString dir;       // "IN", "OUT", "IN/OUT", "RESULT"
  QString value;     // text form; "(null)" for null, LOB sizes for LOBs
};

// What the monitor link receives. Passwords never reach it: connect
// passwords are not part of any event and IDENTIFIED BY operands in
// statement texts are masked.
struct TraceEvent {
  enum Kind { Connect, Disconnect, Prepare, Execute, Open, Fetch, Commit, Rollback, Savepoint, Error, Reconnect };
  Kind kind = Execute;
  int connectionId = 0;
  QString text;                 // statement text (masked) or a short message
  std::vector<TraceBind> binds;
  qint64 rows = -1;             // rows affected or fetched, where known
  int errorCode = 0;
};
using TraceHook = std::function<void(const TraceEvent&)>;

// Replaces the operands of IDENTIFIED BY (and of PASSWORD= style connect
// strings) with "********". Comments and string literals are respected.
QString maskPasswords(const QString& sql);

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ConnectionParams& params();
  const ConnectionParams& params() const;

  // Connects with the parameter list. Raises EOCINativeException for the
  // server's refusals (ORA-01017, ORA-12154, ORA-01031, ...), EDbError for
  // a parameter list it cannot use. AfterConnect runs after each connect.
  void open();
  // Disconnects. Rows a query already fetched stay readable; fetching more
  // or running anything raises EDbError (not connected).
  void close();
  bool connected() const;
  // Asks the server whether the session is still there (no reconnect). A
  // session serving another call is there: true without asking.
  bool ping();
  // Stops the statement or fetch running on this connection; callable from
  // another thread (the Escape poll). The call fails with ORA-01013.
  void cancelCall();

  void setAutoCommit(bool on);
  bool autoCommit() const;
  // When on, a statement that finds the session gone reconnects, runs
  // AfterConnect and then Restored, and retries the statement once.
  void setAutoReconnect(bool on);
  bool autoReconnect() const;
  void setAfterConnect(std::function<void(Connection&)> fn);
  void setOnRestored(std::function<void(Connection&)> fn);
  // Data type mapping rule: LONG (huge memo) columns come as wide memos.
  void setMapHugeMemoToWideMemo(bool on);
  bool mapHugeMemoToWideMemo() const;

  // Transactions. Statements run through queries also work ("COMMIT",
  // "SAVEPOINT X", "ROLLBACK WORK TO X").
  void commit();
  void rollback();
  void savepoint(const QString& name);
  void rollbackToSavepoint(const QString& name);
  bool inTransaction() const;   // DML ran since the last commit or rollback
  // A statement that ran: a savepoint remembers whether DML was pending
  // then, and a rollback to it brings that state back.
  void noteSavepointStatement(const QString& sql);

  // The monitor link: every statement and its binds, masked.
  void setTrace(TraceHook hook);
  bool tracing() const;
  void trace(TraceEvent ev) const;   // used by queries of this connection

  // Identity of this connection within the process (trace events carry it).
  int id() const;
  // The server's version banner as the driver read it at connect ("19.3.0.0.0").
  QString serverVersion() const;

  // Runs one server call of this connection: on its worker thread when the
  // calling thread has a call waiter (the UI thread), else right here. Calls
  // made inside fn on this connection run inside it. While a call runs, a
  // call from elsewhere raises EDbError (Busy) instead of waiting.
  void runCall(const std::function<void()>& fn);
  // The same, always right here: for calls made while windows are being
  // torn down (a logoff), where no event may be handled.
  void runCallHere(const std::function<void()>& fn);
  // A call of this connection is running (on any thread).
  bool callRunning() const;
  // Whether a call made now on this thread would run on the worker.
  bool callsOnWorker() const;

  // Driver side; for queries and drivers only.
  drv::Session* session() const;
  // Runs fn as one call (runCall); on a lost session with auto-reconnect on,
  // reconnects and runs it again once. Queries wrap their server calls in it.
  void withReconnect(const std::function<void()>& fn);
  void noteDml();   // a DML ran: a transaction is open unless auto-commit

 private:
  void runCallOn(const std::function<void()>& fn, bool mayWait);
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kx::db
