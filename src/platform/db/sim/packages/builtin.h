#pragma once
// The built-in packages the stand-in answers natively (DBMS_SCHEDULER,
// DBMS_CREDENTIAL, DBMS_SESSION, DBMS_LOCK): a registry of their procedures
// with their formal parameters, called with arguments in positional and
// named notation. SYS owns the packages; EXECUTE on them is granted to PUBLIC.
#include "platform/db/sim/simimpl.h"
#include <functional>
#include <vector>

struct sqlite3;

namespace kx::db::sim::pkg {

struct Value {
  enum Kind { Null, Text, Number, Boolean, Timestamp, TimestampTz, Interval };
  Kind kind = Null;
  QString text;        // the value as the store keeps it (numbers as text, TRUE/FALSE as "TRUE"/"FALSE")
  bool isNull() const { return kind == Null; }
  static Value null() { return {}; }
  static Value of(Kind k, const QString& t) { Value v; v.kind = k; v.text = t; return v; }
  static Value boolean(bool b) { return of(Boolean, b ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }
};

struct Param {
  QString name;        // upper case
  bool out = false;    // OUT or IN OUT
  bool required = false;
  Value def;           // the default of an optional IN parameter
};

// The arguments of one call, one per formal parameter in order.
class Args {
 public:
  Args(const std::vector<Param>& params, std::vector<Value> values, std::vector<bool> given)
      : params_(params), v_(std::move(values)), given_(std::move(given)) {}
  const Value& operator[](const char* name) const;
  Value& out(const char* name);
  bool given(const char* name) const;      // written in the call (NULL counts)
  bool has(const char* name) const;        // a parameter of this overload
  QString text(const char* name) const { return (*this)[name].text; }
  bool isNull(const char* name) const { return (*this)[name].isNull(); }
  // TRUE/FALSE; ORA-06550 style error when the value is not BOOLEAN
  bool flag(const char* name) const;
  const std::vector<Value>& values() const { return v_; }
 private:
  int index(const char* name) const;
  const std::vector<Param>& params_;
  std::vector<Value> v_;
  std::vector<bool> given_;
};

// What a procedure may use of the calling session.
struct Session {
  Server::Impl* d;
  Server::Impl::Ctx& ctx;
  sqlite3* conn;                              // the session's own connection
  std::function<void(bool)> finish;           // ends the session's transaction (true: COMMIT)
  std::function<bool(qint64 ms)> wait;        // waits with the server unlocked; false when cancelled
  std::function<void()> cancelledError;       // raises ORA-01013
};

using Procedure = std::function<void(Session&, Args&)>;

struct Entry {
  QString package, name;
  std::vector<Param> params;
  Procedure run;
};

// Adds a procedure; later entries of the same name are overloads tried in order.
void add(const QString& package, const QString& name, std::vector<Param> params, Procedure run);
bool isPackage(const QString& package);
// A package's constant (DBMS_SCHEDULER.LOGGING_FULL).
void addConstant(const QString& package, const QString& name, const Value& v);
bool constant(const QString& package, const QString& name, Value& out);
QStringList packageNames();
QStringList procedureNames(const QString& package);

struct CallArg {
  QString name;        // upper case; empty: positional
  Value value;
  QString bind;        // the bind the value came from (OUT values go back to it)
  bool out = false;    // set by call(): the parameter is OUT or IN OUT
};
// Calls PACKAGE.PROCEDURE: PLS-00302 for a name the package lacks, PLS-00306
// for arguments that fit no overload (both as ORA-06550), else the
// procedure's own Oracle error. OUT values are written into the arguments.
void call(Session& s, const QString& package, const QString& procedure, std::vector<CallArg>& args);

// The packages as SYS objects: DBA_OBJECTS and DBA_PROCEDURES rows and
// EXECUTE to PUBLIC; made once, also in a store of an older program.
void seedDictionary(Server::Impl& d);

// The registry is filled once by these (each package's own file).
void registerScheduler();
void registerSleep();
void registerAppInfo();

[[noreturn]] void raise(int code, const QString& text);

}  // namespace kx::db::sim::pkg
