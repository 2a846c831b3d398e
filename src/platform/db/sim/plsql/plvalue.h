#pragma once
// Values and declared types of the stand-in's PL/SQL runtime.
#include "platform/db/sim/sql/simnumber.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace kx::db::sim::pl {

struct Record;
struct Collection;
struct RecordType;
struct CollType;
struct CursorState;

struct Value {
  enum K : unsigned char { Null, Num, Str, Date, Bool, Bytes, Rec, Coll, Cur };
  K k = Null;
  bool b = false;
  bool stamp = false;                  // Date: a TIMESTAMP (its difference is an interval)
  bool interval = false;               // Str: an INTERVAL's text; text of a character type is never one
  SimDecimal n;
  qint64 ms = 0;                       // Date: milliseconds since the epoch, no zone
  QString s;
  QByteArray raw;
  std::shared_ptr<Record> rec;
  std::shared_ptr<Collection> coll;    // null: an atomically null collection
  // Cur: the work area a cursor variable points at; copies point at the same one
  std::shared_ptr<CursorState> cur;

  bool isNull() const { return k == Null; }
  static Value num(const SimDecimal& d) { Value v; v.k = Num; v.n = d; return v; }
  static Value integer(qint64 i) { Value v; v.k = Num; v.n.mant = i; v.n.scale = 0; return v; }
  static Value str(const QString& s) { Value v; if (!s.isEmpty()) { v.k = Str; v.s = s; } return v; }
  static Value boolean(bool b) { Value v; v.k = Bool; v.b = b; return v; }
  static Value date(qint64 ms) { Value v; v.k = Date; v.ms = ms; return v; }
  static Value timestamp(qint64 ms) { Value v = date(ms); v.stamp = true; return v; }
  static Value ofInterval(const QString& text) { Value v = str(text); v.interval = v.k == Str; return v; }
  // A copy that shares nothing with this one (records and collections are values).
  Value deep() const;
};

// A declared type: what an assignment converts to and checks.
struct TypeSpec {
  enum B : unsigned char { Any, Number, PlsInt, Varchar2, Char, Date, Timestamp, Boolean, Raw, Clob, Record, Collection, RefCursor,
                          IntervalYM, IntervalDS };   // intervals: values held as the text Oracle shows ("+02 00:00:00")
  B b = Any;
  int len = 0;                         // characters (or bytes) of a character type; 0: unlimited
  int prec = -1, scale = -1;           // NUMBER(p,s); an interval's leading and fractional precision
  bool notNull = false;
  bool positive = false, natural = false;   // POSITIVE, NATURAL subtypes
  bool asFetched = false;              // an interval column of a query: a value keeps the precisions it came with
  std::shared_ptr<RecordType> rec;
  std::shared_ptr<CollType> coll;
  QString name;                        // a named type's name, for messages

  static TypeSpec of(B b) { TypeSpec t; t.b = b; return t; }
};

// A column of a query's result.
struct SqlColumn {
  QString name;
  TypeSpec type;
  QString decl;                        // the column's SQL type as the server describes it ("NUMBER(4)")
};

struct RecordType {
  QStringList names;
  std::vector<TypeSpec> types;
  int indexOf(const QString& n) const { return names.indexOf(n); }
};

struct CollType {
  enum Kind : unsigned char { Assoc, Nested, Varray } kind = Assoc;
  TypeSpec elem;
  bool strKey = false;                 // INDEX BY VARCHAR2
  int limit = 0;                       // VARRAY(n)
};

struct Record {
  std::shared_ptr<RecordType> type;
  std::vector<Value> fields;
};

struct Collection {
  std::shared_ptr<CollType> type;
  std::map<qint64, Value> byInt;
  std::map<QString, Value> byStr;
  qint64 extent = 0;                   // nested tables and varrays: elements made so far
  int count() const { return int(type && type->strKey ? byStr.size() : byInt.size()); }
};

// An error as Oracle reports it: the code, the message ("ORA-01403: no data
// found"), the lines of the calls it left (ORA-06512 ...), and the user
// exception it is (0: an Oracle error).
struct PlError {
  int code = 0;
  QString message;
  QStringList stack;
  int userException = 0;
  QString exceptionName;   // a user exception's declared name, for messages
  bool debugSeen = false;  // a debugger was told of it already
  // an error Oracle's compiler gives (PLS- as ORA-06550) found only when the
  // statement runs: no handler takes it and it names no ORA-06512 lines
  bool compileTime = false;
};

[[noreturn]] void raiseOra(int code, const QString& text);
// ORA-06502 with its detail ("character string buffer too small").
[[noreturn]] void valueError(const QString& detail);
[[noreturn]] void refusePl(const QString& construct);

// Conversions PL/SQL does implicitly.
SimDecimal toNumber(const Value& v);
bool toBool(const Value& v);   // a non-null BOOLEAN
QString numberText(const SimDecimal& d);
// Text of a value as TO_CHAR with the session's date format writes it.
QString toText(const Value& v, const QString& dateFormat);
// The value converted and checked for a declared type.
Value assignTo(const TypeSpec& t, const Value& v, const QString& dateFormat);
// Comparison of two non-null values: <0, 0, >0; CHAR rules when both are blank-padded.
int compareValues(const Value& a, const Value& b, bool blankPadded);
// The default value of a declared type (NULL, or an empty record).
Value initialValue(const TypeSpec& t);
// Oracle's date text in the format model (the common elements of TO_CHAR).
QString formatDate(qint64 ms, const QString& format);
// Text -> date by a format model; on failure `error` gets Oracle's code for
// why (ORA-01858, 01840, 01843, 01830, ... ; 01861 otherwise).
bool parseDate(const QString& text, const QString& format, qint64& ms, int* error = nullptr);
// The text of one of those codes.
QString dateErrorText(int code);

}  // namespace kx::db::sim::pl
