#pragma once
// The stand-in's PL/SQL runtime: runs anonymous blocks and CALL, and the
// stored procedures, functions and packages they call. SQL inside runs
// through the server's ordinary statement path (the Host) with the
// variables as binds.
#include "platform/db/sim/plsql/plast.h"
#include <map>

namespace kx::db::sim::pl {

struct SqlResult {
  qint64 rows = 0;
  QString rowid;                       // an INSERT ending "RETURNING ROWID INTO :KXROWID": the new row's
  std::vector<SqlColumn> cols;
  std::vector<std::vector<Value>> data;
};

// An open cursor's work area: an explicit cursor's, or the one a cursor
// variable points at.
struct CursorState {
  bool open = false;
  SqlResult rows;                  // fetched when opened: the query sees the data as it was then
  size_t pos = 0;
  qint64 count = 0;
  bool found = false;
  bool fetched = false;
  bool forUpdate = false;          // its query locks rows: a fetch after the transaction ends is out of sequence
  quint64 transaction = 0;         // SessionState::transactionsEnded when it was opened
};

struct StoredInfo {
  bool found = false;
  QString owner, name, type, status;   // type: PROCEDURE, FUNCTION, PACKAGE, ...
};

// DBMS_OUTPUT's buffer of one session.
struct OutputBuffer {
  bool enabled = false;
  qint64 limit = 20000;                // bytes; 0: no limit
  QStringList lines;
  QString partial;                     // PUT without a line end yet
  qint64 used = 0;
  bool readSince = false;              // a GET happened: the next PUT clears what is left
};

struct Frame;
struct BuiltinArg;
struct DebugChannel;

struct PackageState {
  QString key;                         // OWNER.NAME
  QString stamp;                       // the sources it was built from
  std::unique_ptr<Unit> unit;
  std::unique_ptr<Frame> frame;
  bool initialized = false;
  bool bodyInvalid = false;            // its body has errors: a use of the package fails at run
};

// What the runtime keeps per session between calls.
struct SessionState {
  SessionState();
  ~SessionState();
  OutputBuffer out;
  std::map<QString, std::unique_ptr<PackageState>> packages;
  std::map<QString, std::pair<QString, std::unique_ptr<Unit>>> units;   // stored subprograms: key -> (source, unit)
  std::vector<std::unique_ptr<Unit>> retired;                           // replaced while they may still run
  QString lastBacktrace;
  int callDepth = 0;                   // calls under way (a trigger's block inside a block)
  quint64 transactionsEnded = 0;       // COMMITs and ROLLBACKs the runtime has run in this session
  // DBMS_DEBUG: as a target (INITIALIZE, DEBUG_ON) and as a debugger (ATTACH_SESSION)
  std::shared_ptr<DebugChannel> debugTarget;
  bool debugOn = false;
  std::shared_ptr<DebugChannel> debugAttached;
  qint64 debugTimeout = 3600;          // DBMS_DEBUG.DEFAULT_TIMEOUT, seconds
  // DBMS_RANDOM's generator: seeded from the clock until SEED or INITIALIZE
  quint64 randomState = 0;
  bool randomSeeded = false;
};

// What the compiler finds wrong with a static SQL statement (code 0: nothing).
struct SqlProblem {
  int code = 0;
  QString text;        // the message without its "ORA-nnnnn: "
  int pos = -1;        // where in the statement's text
  int columns = -1;    // a query's result columns
};

class Host {
 public:
  virtual ~Host() = default;
  // One statement with binds :KX1, :KX2 ... in order; a query keeps at most
  // maxRows rows (-1: all). Raises PlError with the server's error.
  virtual SqlResult exec(const QString& sql, const std::vector<Value>& binds, int maxRows) = 0;
  virtual bool stopRequested() = 0;
  virtual QString currentSchema() = 0;
  virtual void setCurrentSchema(const QString& schema) = 0;
  virtual QString dateFormat() = 0;
  // A schema object by name; owner empty: the current schema, then a public synonym.
  virtual StoredInfo findStored(const QString& owner, const QString& name) = 0;
  virtual QString storedSource(const QString& owner, const QString& name, const QString& type) = 0;
  // Compiles an INVALID unit again; false when it stays invalid.
  virtual bool recompile(const QString& owner, const QString& name, const QString& type) = 0;
  // VALID or INVALID of a stored object of the type ("PACKAGE BODY"); empty when there is none
  virtual QString storedStatus(const QString& owner, const QString& name, const QString& type) {
    (void)owner, (void)name, (void)type;
    return QString();
  }
  // The columns of a table or view (empty: none by that name).
  virtual std::vector<SqlColumn> tableColumns(const QString& owner, const QString& table) = 0;
  // The result columns of a query as the SQL front-end types them, named
  // as `schema` sees them; false when it cannot tell without running it.
  virtual bool describeQuery(const QString& sql, const QString& schema, std::vector<SqlColumn>& out) {
    (void)sql; (void)schema; (void)out;
    return false;
  }
  // A static SQL statement of a unit owned by `owner` as its compiler sees
  // it: names resolved in the owner's schema with the owner's own
  // privileges (roles do not count), the unit's variables as the binds
  // :KX1, :KX2 ... of their declared types (`binds`, Any where not known).
  // False when it cannot tell before the statement runs.
  virtual bool checkStaticSql(const QString& sql, const QString& owner, const std::vector<TypeSpec>& binds, SqlProblem& out) {
    (void)sql; (void)owner; (void)binds; (void)out;
    return false;
  }
  virtual bool mayExecute(const QString& owner, const QString& name) = 0;
  virtual void savepoint(const QString& name) = 0;
  virtual void rollbackTo(const QString& name) = 0;
  virtual SessionState& state() = 0;
  // A procedure of the server's own packages (DBMS_SCHEDULER, DBMS_LOCK, ...):
  // false when the server has no such package. `committed` is set when the
  // procedure ended the transaction.
  virtual bool callNative(const QString& package, const QString& procedure, std::vector<BuiltinArg>& args, bool& committed) {
    (void)package; (void)procedure; (void)args; (void)committed;
    return false;
  }
  // Waits up to ms or until another session wakes it, with the server free
  // meanwhile; false when the call is cancelled.
  virtual bool waitFor(qint64 ms) { (void)ms; return !stopRequested(); }
  // Whether waitFor lets other sessions run (a call from the client, not a
  // trigger's or a query's nested run).
  virtual bool canWait() { return false; }
  // Wakes the sessions waiting in waitFor.
  virtual void wake() {}
  // Whether the server answers the package itself.
  virtual bool nativePackage(const QString& package) { (void)package; return false; }
  // A constant of one of those packages (DBMS_SCHEDULER.LOGGING_FULL).
  virtual bool nativeConstant(const QString& package, const QString& name, Value& out) {
    (void)package; (void)name; (void)out;
    return false;
  }
};

struct HostBind {
  QString name;                        // upper case unless quoted
  Value value;
  bool out = false;                    // the block may change it
  bool in = true;
  int size = 0;                        // out text: the room the caller gave (0: unlimited)
};

// Runs an anonymous block or CALL. Host binds are read and written by name.
// An error the block does not handle undoes the call's work and is raised
// as PlError with its ORA-06512 lines in `stack`.
void runAnonymous(Host& host, const QString& text, std::vector<HostBind>& binds);

// A trigger's action: its block with :NEW and :OLD as record binds named
// NEW and OLD; INSERTING, UPDATING and DELETING answer for `event`.
struct TriggerRun {
  QString owner, name;                 // for the ORA-06512 lines
  QString event;                       // INSERT, UPDATE, DELETE
  QStringList updateColumns;           // the columns an UPDATE sets
};
void runTrigger(Host& host, const QString& text, std::vector<HostBind>& binds, const TriggerRun& t);
// A stored function called by a SQL statement: no savepoint of its own (the
// statement is atomic), and its errors go to the statement.
void runInQuery(Host& host, const QString& text, std::vector<HostBind>& binds);
// Compiles a stored procedure or function (or, `kind` "PACKAGE BODY", a
// package's subprograms) as its first call would, without running it: false
// with the compiler's error (ORA-06550 and its PLS- lines) when it has one.
// Constructs the stand-in refuses are left for the call.
bool checkStoredUnit(Host& host, const QString& owner, const QString& name, PlError& error, const QString& kind = QString());

// Every SYS package subprogram the runtime does not build in itself goes
// through here; today each is refused naming it.
struct BuiltinArg {
  Value value;
  Value* out = nullptr;                // OUT / IN OUT: where the value goes
  TypeSpec outType;
  QString name;                        // named notation
};
class Interp;
Value callBuiltin(Interp& in, const QString& package, const QString& procedure, std::vector<BuiltinArg>& args, bool& isFunction);

// The SYS packages the runtime answers itself, for the dictionary: each
// package with its subprograms and how many overloads each has.
struct RuntimeSubprogram {
  const char* name;
  int overloads;
};
struct RuntimePackage {
  const char* name;
  std::vector<RuntimeSubprogram> subprograms;
};
const std::vector<RuntimePackage>& runtimePackages();

}  // namespace kx::db::sim::pl
