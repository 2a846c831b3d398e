#pragma once
#include <string>
// Queries and commands: SQL text with optional macro, escape and parameter
// expansion, named and positional binds, fetch forward over a compact row
// store, fields with the framework's types, and editing of single-table
// results posted back by ROWID.
#include "platform/db/dbtypes.h"
#include "platform/db/rowstore.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kx::db {

class Connection;
class Query;

// One parameter. Values are kept as QVariant: QString for strings and exact
// decimals (text), qint64/int for integers, double, QDateTime, QByteArray for
// raw and BLOB data. With an array size above 0 each row has its own value.
class Param {
 public:
  explicit Param(const QString& name = {}) : name_(name) {}

  const QString& name() const { return name_; }
  FieldType dataType() const { return type_; }
  void setDataType(FieldType t) { type_ = t; }
  ParamType paramType() const { return dir_; }
  void setParamType(ParamType p) { dir_ = p; }
  int size() const { return size_; }
  void setSize(int n) { size_ = n; }
  // Sent in the national character set: the target is an NCHAR,
  // NVARCHAR2 or NCLOB column (text outside the database character set
  // survives only this way).
  bool national() const { return national_; }
  void setNational(bool on) { national_ = on; }

  bool isNull() const;
  QVariant value() const;
  void setValue(const QVariant& v);   // keeps the data type when set
  void clear();                       // null

  void setAsString(const QString& s);
  void setAsWideString(const QString& s, int size = 0);
  void setAsInteger(int v);
  void setAsLargeInt(qint64 v);
  void setAsFloat(double v);
  void setAsFMTBcd(const QString& decimalText);
  void setAsDateTime(const QDateTime& v);
  void setAsBytes(const QByteArray& v);    // RAW
  void setAsClob(const QString& s);
  void setAsBlob(const QByteArray& v);

  QString asString() const;
  int asInteger() const;
  qint64 asLargeInt() const;
  double asFloat() const;
  QDateTime asDateTime() const;
  QByteArray asBytes() const;

  // Parameter arrays for array DML.
  int arraySize() const { return int(values_.size()); }
  void setArraySize(int n);
  QVariant valueAt(int row) const;
  void setValueAt(int row, const QVariant& v);

 private:
  QString name_;
  FieldType type_ = FieldType::ftUnknown;
  ParamType dir_ = ParamType::ptInput;
  int size_ = 0;
  bool national_ = false;
  QVariant value_;
  std::vector<QVariant> values_;
};

class Params {
 public:
  int count() const { return int(items_.size()); }
  Param& operator[](int i) { return *items_.at(size_t(i)); }
  const Param& operator[](int i) const { return *items_.at(size_t(i)); }
  Param* findParam(const QString& name);               // case-insensitive
  Param& paramByName(const QString& name);             // raises EDbError when absent
  Param& add(const QString& name, FieldType t = FieldType::ftUnknown, ParamType dir = ParamType::ptInput);
  void clear() { items_.clear(); }
  void setArraySize(int n);
  int arraySize() const;

 private:
  std::vector<std::unique_ptr<Param>> items_;
};

// A column of the open result. References stay valid while the query is open.
// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF):
// what QString::fromUtf8 reads back to the same bytes.
bool WellFormedUtf8(const char* p, size_t n);

class Field {
 public:
  const QString& fieldName() const;
  int index() const { return index_; }
  FieldType dataType() const;
  QString dataTypeName() const { return fieldTypeName(dataType()); }
  QString oraTypeName() const;   // "VARCHAR2", "NUMBER", "DATE", ...
  // Bytes for character columns, or characters while ReportCharColumnSize
  // was on when the result opened; digits for NUMBER; 0 when not relevant.
  int size() const;
  int precision() const;
  int scale() const;
  int charSize() const;          // always in characters
  bool required() const;         // NOT NULL

  // The readers below take the stored cell of the current row in place
  // while browsing (inlined: a writer of many rows calls them for each
  // cell); any other case goes through the query.
  bool isNull() const {
    if (const RowStore::Cell* r = *current_) return r[index_].kind == RowStore::kNull;
    return isNullOther();
  }
  QVariant value() const;
  QString asString() const;      // display text; "" for null
  int asInteger() const { return int(asLargeInt()); }
  qint64 asLargeInt() const {
    if (const RowStore::Cell* r = *current_) {
      const RowStore::Cell& c = r[index_];
      if (c.kind == RowStore::kInt) return c.toInt();
      if (c.kind == RowStore::kNull) return 0;
    }
    return asLargeIntOther();
  }
  double asFloat() const {
    if (const RowStore::Cell* r = *current_) {
      const RowStore::Cell& c = r[index_];
      if (c.kind == RowStore::kScaled) return c.scaledDouble();
      if (c.kind == RowStore::kInt) return double(c.toInt());
      if (c.kind == RowStore::kNull) return 0;
    }
    return asFloatOther();
  }
  QString asDecimal() const;     // exact decimal text
  // The date and clock time as stored (Oracle dates have no zone); the
  // result is marked Qt::UTC so no local-time conversion touches it.
  QDateTime asDateTime() const;
  QByteArray asBytes() const;    // raw data; UTF-8 for character data
  // Appends asString() as UTF-8 to out straight from the fetched row when
  // that needs no conversion (text, exact numbers, NULL); false (out
  // unchanged) otherwise. Writers of large results use it to skip strings.
  bool appendUtf8(std::string& out) const;
  // Reads in place from the fetched row, without making a string (while
  // browsing; a view stays valid until the query moves, changes or closes).
  // bytesView: the stored bytes of character data (UTF-8 as fetched, not
  // checked), of an exact number held as its digits, or of RAW data; true
  // with an empty view for NULL. False (out unchanged) for a value held
  // otherwise (an integer, a float, a date, a large object) and while
  // editing: read those with asLargeInt, asFloat, asDateParts or asString.
  bool bytesView(QByteArrayView& out) const {
    if (const RowStore::Cell* r = *current_) {
      const RowStore::Cell& c = r[index_];
      // text, digits or bytes: the kinds 1, 4 and 6
      if ((0x52u >> c.kind) & 1) {
        out = c.bytes();
        return true;
      }
      if (c.kind == RowStore::kNull) {
        out = {};
        return true;
      }
    }
    return bytesViewOther(out);
  }
  // The date and time as stored, in parts; invalid for NULL, and for a
  // value that is not a date.
  DateParts asDateParts() const {
    if (const RowStore::Cell* r = *current_) {
      const RowStore::Cell& c = r[index_];
      if (c.kind == RowStore::kDateTime) return c.dateParts();
      if (c.kind == RowStore::kNull) return {};
    }
    return asDatePartsOther();
  }

  // Editing (the query must be in edit or insert state).
  bool readOnly() const;
  QString readOnlyReason() const;   // empty when the column can be changed
  void setValue(const QVariant& v);
  void setAsString(const QString& s);
  void setNull();
  // Origin: "OWNER.TABLE.COLUMN" when the column comes straight from a table.
  QString origin() const;

 private:
  friend class Query;
  Field(Query* q, int index, const RowStore::Cell* const* current) : q_(q), index_(index), current_(current) {}
  bool isNullOther() const;
  qint64 asLargeIntOther() const;
  double asFloatOther() const;
  bool bytesViewOther(QByteArrayView& out) const;
  DateParts asDatePartsOther() const;
  Query* q_;
  int index_;
  // The query's decoded cells of the current row while browsing, null
  // otherwise (the query clears it whenever it moves, edits or changes).
  const RowStore::Cell* const* current_;
};

enum class DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class UpdateKind { ukInsert, ukModify, ukDelete };

// A pending edit: its kind, the row as read, the values to write.
struct JournalEntry {
  UpdateKind kind = UpdateKind::ukModify;
  QString rowId;                   // ROWID of the row (empty for inserts)
  std::vector<QVariant> oldRow;    // one entry per field; empty for inserts
  std::vector<QVariant> newRow;    // one entry per field; empty for deletes
  std::vector<bool> changed;       // which fields the edit set
};

struct QueryOptions {
  bool macroCreate = true;
  bool macroExpand = true;
  bool escapeExpand = true;
  bool paramCreate = true;   // ":NAME" markers create parameters
  bool deferLobs = false;    // LOB values are read when accessed, not with the rows
  int rowsetSize = 50;
  int commandTimeoutMs = 0;  // 0: no limit
  bool readOnly = false;
  // Rows already passed by next() are let go when the next rowset is
  // fetched: memory stays one rowset however long the result; the query
  // cannot go back (first, prior, setRecNo within the rows kept only).
  bool forwardOnly = false;
};

class Query {
 public:
  explicit Query(Connection* conn = nullptr);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void setConnection(Connection* conn);
  Connection* connection() const;

  QueryOptions& options();
  // Switches macro creation and expansion, escape expansion and parameter
  // creation together; off means the text reaches the server unchanged.
  void setExpansion(bool on);

  // Setting the text closes the query and, with parameter creation on,
  // rebuilds the parameter list (values of names kept are kept).
  void setSQL(const QString& sql);
  const QString& sql() const;
  Params& params();
  Param& paramByName(const QString& name) { return params().paramByName(name); }
  // Macros ("&NAME" and "!NAME"), substituted when macro expansion is on.
  void setMacro(const QString& name, const QString& value);
  // The text as it goes to the server after expansion.
  QString expandedSQL() const;

  void prepare();
  bool prepared() const;
  StatementKind kind();        // prepares when needed

  // A statement that returns rows. Raises for one that does not.
  void open();
  // Any statement; a SELECT's rows are discarded. With arraySize > 0 the
  // parameter arrays run as array DML; on a failing row rowsAffected() holds
  // the rows done before it and the exception carries the row index.
  void execute(int arraySize = 0);
  // open() for a select, execute() for anything else.
  void run();
  qint64 rowsAffected() const;
  // Success with information: the code (24344) and its text; 0 when none.
  int infoCode() const;
  QString infoText() const;

  void close();
  bool active() const;
  DataSetState state() const;
  void cancel();        // of an edit or insert

  // Navigation over the fetched rows; rows are fetched on demand.
  void first();
  bool next();          // false at the end (eof() then true)
  void prior();
  void last();          // fetches all
  bool eof() const;
  bool bof() const;
  bool isEmpty();
  int recNo() const;    // 1-based, 0 when no row
  void setRecNo(int n);
  int recordCount();    // fetches all, then counts
  int fetchedCount() const;
  void fetchAll();

  int fieldCount() const;
  Field& field(int i);
  // The stored cells of the current row, one per field, while browsing (null
  // otherwise): for writers that turn every cell of many rows into bytes.
  // Valid until the query moves or changes.
  const RowStore::Cell* browseCells();
  // The stored rows while browsing (null otherwise), row n - 1 holding
  // record n: for writers that walk many records without moving to each.
  // Valid until the query moves to another state or changes.
  const RowStore* browseStore() const;
  Field* findField(const QString& name);
  Field& fieldByName(const QString& name);   // raises EDbError when absent
  QStringList fieldNames() const;

  // Editing. A result can be edited when it comes from one table with its
  // ROWID (or the table's primary key) in the select list.
  bool canModify();
  QString readOnlyReason();   // why not, empty when it can
  QString updateTableName();  // "OWNER.TABLE"
  void edit();
  void insert();
  void append() { insert(); }
  void deleteRecord();
  void post();
  // With cached updates on, posts go to the journal until applyUpdates.
  void setCachedUpdates(bool on);
  bool cachedUpdates() const;
  const std::vector<JournalEntry>& journal() const;
  int applyUpdates();         // returns the number of rows written
  void cancelUpdates();

  struct Impl;
  Impl* impl() const { return d.get(); }

 private:
  friend class Field;
  std::unique_ptr<Impl> d;
};

}  // namespace kx::db
