#pragma once
// The driver interface under the layer. It follows the shape of the Oracle
// call interface so the OCI driver maps one to one: a Session is a service
// context with its server and session handles; a Cursor a statement handle
// (prepare = OCIStmtPrepare2 + OCI_ATTR_STMT_TYPE, binds = OCIBindByName /
// OCIBindByPos with indicator arrays, execute = OCIStmtExecute with
// iterations for array DML, columns = OCIParamGet on the described
// statement, fetch = OCIDefineByPos buffers + OCIStmtFetch2 copied into the
// row store); a LobLocator an OCILobLocator read with OCILobRead2.
// Drivers raise EOCINativeException for server errors and EDbError for
// their own failures.
#include "platform/db/dbtypes.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace kx::db {
class RowStore;
}

namespace kx::db::drv {

struct ConnectSpec {
  QString user;
  QString password;
  QString database;     // network alias; "" for the local database
  AuthMode mode = AuthMode::Normal;
  bool osAuth = false;
  QString charset;
  QString instance;
};

struct ColumnDesc {
  QString name;
  FieldType type = FieldType::ftString;
  QString oraType;        // "VARCHAR2", "NUMBER", "DATE", "CLOB", "ROWID", ...
  int byteSize = 0;       // character columns: size in bytes
  int charSize = 0;       // character columns: size in characters
  int precision = 0;
  int scale = 0;
  bool nullable = true;
  // A type the driver cannot read (object types, BFILE, cursors, ...):
  // every row shows the type's name instead of a value.
  bool placeholderOnly = false;
  // Where the column comes from, when it is a plain column of a table;
  // empty otherwise (an expression, a constant).
  QString baseOwner, baseTable, baseColumn;
};

class Cursor;

// One bind of a statement execution. Named binds carry the name without
// the colon; every occurrence of a name in the text takes this one value.
struct BindValue {
  QString name;
  FieldType type = FieldType::ftString;
  ParamType dir = ParamType::ptInput;
  int size = 0;                    // maximum size of out values
  bool national = false;           // text for an NCHAR, NVARCHAR2 or NCLOB target
  QVariant value;                  // in value; receives the out value
  std::vector<QVariant> array;     // array DML: one value per iteration
  // A REF CURSOR bind the call left open, when ExecOptions::cursorsApart
  // asks for it: a result of its own, described and fetched as a query.
  std::shared_ptr<Cursor> cursor;
};

struct ExecOptions {
  int iterations = 0;        // 0: a single execution; n: array DML of n rows
  bool autoCommit = false;
  bool deferLobs = false;
  int timeoutMs = 0;
  // Each REF CURSOR bind comes back in its BindValue::cursor (none when the
  // call left it unopened) instead of the first open one being this
  // cursor's own result.
  bool cursorsApart = false;
};

struct ExecResult {
  qint64 rowsAffected = 0;
  int infoCode = 0;          // success with information (24344)
  QString infoText;
  bool hasRows = false;      // a result set follows (fetch)
};

class LobLocator {
 public:
  virtual ~LobLocator() = default;
  virtual bool isCharacter() const = 0;
  virtual qint64 length() = 0;       // characters or bytes
  virtual QByteArray readAll() = 0;  // UTF-8 for character LOBs
};

class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual StatementKind prepare(const QString& sql) = 0;
  // Runs the prepared statement; out binds are written back into binds.
  virtual ExecResult execute(std::vector<BindValue>& binds, const ExecOptions& opt) = 0;
  // Describes the result of an executed select.
  virtual const std::vector<ColumnDesc>& columns() = 0;
  // Appends up to maxRows rows to into; returns how many, 0 at the end.
  virtual int fetch(RowStore& into, int maxRows) = 0;
  virtual void close() = 0;
  virtual void cancel() {}
};

class Session {
 public:
  virtual ~Session() = default;
  virtual std::unique_ptr<Cursor> newCursor() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool ping() = 0;
  virtual QString serverVersion() = 0;
  // Stops the call running on this session (from another thread); the
  // call then fails with ORA-01013.
  virtual void cancel() {}
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual QString name() const = 0;
  // Whether this driver serves the database name of a parameter list.
  virtual bool handles(const QString& database) const = 0;
  virtual std::unique_ptr<Session> connect(const ConnectSpec& spec) = 0;
};

// Drivers are asked in the order of registration. The stand-in is always
// there and serves only "<SAMPLE>" and the names registered with it; any
// other database goes to the Oracle client (the `oracle` driver).
void registerDriver(std::shared_ptr<Driver> d);
void unregisterDriver(const Driver* d);
Driver* findDriver(const QString& database);
// The driver of that name ("sim", "oracle"); null when none.
Driver* driverNamed(const QString& name);
// While set, every database goes to the driver of that name (the tests run
// the layer's suite through the Oracle client this way); "" restores the
// usual choice.
void preferDriver(const QString& name);

}  // namespace kx::db::drv
