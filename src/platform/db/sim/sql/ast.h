#pragma once
// The syntax tree of the stand-in's SQL front-end: what the parser builds,
// the resolver names and types, and the generator turns into the store's
// SQL. Expressions carry their Oracle type once resolved, so anything that
// evaluates them (a query, a PL/SQL block) reads one typed tree.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kx::db::sim::sql {

// An Oracle data type as the rules of conversion and comparison see it.
struct Type {
  enum Kind : unsigned char {
    Unknown,    // not known to the front-end (a stored function, a view column of no declared type)
    Null,       // the NULL literal: takes any type
    Number,     // NUMBER, FLOAT, INTEGER, BINARY_FLOAT/DOUBLE
    Varchar2,   // VARCHAR2, NVARCHAR2: non-padded comparison
    Char,       // CHAR, NCHAR, and text literals: blank-padded comparison between them
    Date,
    Timestamp,
    Interval,
    Raw,
    Clob,
    Blob,
    Long,
    Rowid,
    Bool        // a condition
  };
  Kind kind = Unknown;
  int length = 0;             // characters or bytes of a character type
  bool literal = false;       // a text literal (CHAR for comparison, no declared length)
  bool inChars = false;       // the length counts characters (NCHAR, NVARCHAR2, CHAR(n CHAR)), not bytes
  int precision = -1, scale = -1;
  signed char zone = -1;      // a TIMESTAMP as declared: 1 WITH TIME ZONE, 0 without, -1 not known (or LOCAL)

  static Type of(Kind k) { Type t; t.kind = k; return t; }
  bool known() const { return kind != Unknown && kind != Null; }
  bool isChar() const { return kind == Varchar2 || kind == Char || kind == Clob || kind == Long; }
  bool isNumeric() const { return kind == Number; }
  bool isDatetime() const { return kind == Date || kind == Timestamp; }
};

// Oracle's name of a type family in messages ("NUMBER", "CHAR", "DATE").
QString typeFamilyName(const Type& t);
// A type as the dictionary writes it ("VARCHAR2(10)", "NUMBER(7,2)", "DATE").
Type parseTypeText(const QString& text);

struct Query;

enum class EK : unsigned char {
  Number,        // text: the literal as written
  String,        // text: the value (quotes removed, '' undone)
  Null,
  Bind,          // text: the bind's name (upper case unless quoted)
  Name,          // parts: [schema.][table.]column, or a pseudo-column (ROWNUM, LEVEL, SYSDATE, USER, ...)
  Star,          // COUNT(*)
  Neg,           // args[0]
  Arith,         // text: + - * /; args[0], args[1]
  Concat,        // args[0] || args[1]
  Call,          // text: the function's name, parts: a qualified name's parts; args
  Case,          // simple: args[0] the operand then WHEN/THEN pairs; else last when hasElse
  Subquery,      // sub: a scalar subquery
  Exists,        // sub
  Compare,       // text: = <> < > <= >=; args[0] op args[1]; quant ANY/ALL with a list or subquery on the right
  InList,        // args[0] IN (args[1..])
  InSub,         // args[0] IN (sub); args[0] may be a List
  List,          // (a, b, ...): the left side of a multi-column IN or comparison
  Between,       // args[0] BETWEEN args[1] AND args[2]
  Like,          // args[0] LIKE args[1] [ESCAPE args[2]]
  IsNull,        // args[0] IS [NOT] NULL
  Not, And, Or,  // conditions
  Prior,         // PRIOR args[0]
  ConnectByRoot, // CONNECT_BY_ROOT args[0]
  DateLit,       // DATE 'YYYY-MM-DD'
  TimestampLit,  // TIMESTAMP '...'
  IntervalLit,   // INTERVAL '...' unit [TO unit]: text the whole literal
  Cast,          // CAST(args[0] AS castType)
  SeqValue,      // parts: [schema.]sequence, text NEXTVAL or CURRVAL
  Extract,       // text: the field; args[0]
  Trim           // text: LEADING/TRAILING/BOTH; args[0] the source, args[1] the character if given
};

struct WindowSpec;
struct OrderItem;

struct Expr {
  EK kind = EK::Null;
  int pos = 0;                       // offset in the statement text
  QString text;
  QStringList parts;                 // names as written: upper case unless quoted
  std::vector<bool> quoted;          // per part
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<Query> sub;
  bool negated = false;              // NOT IN, NOT LIKE, NOT BETWEEN, IS NOT NULL, NOT EXISTS
  bool distinct = false;             // COUNT(DISTINCT x)
  bool hasElse = false;              // CASE ... ELSE
  bool outerJoin = false;            // col(+)
  QString quant;                     // ANY, ALL (SOME is ANY)
  Type castType;                     // CAST's target
  QString castText;                  // ... as written
  std::unique_ptr<WindowSpec> over;  // an analytic function's OVER (...)
  std::unique_ptr<std::vector<OrderItem>> withinGroup;   // LISTAGG ... WITHIN GROUP (ORDER BY ...)

  // filled by the resolver
  Type type;
  bool aggregate = false;            // an aggregate call (not analytic)
  bool analytic = false;
  int scopeDepth = -1;               // a column: how many query blocks out it was found (0: this one)
  int tableIndex = -1;               // ... which table of that block
  const struct TableRef* ref = nullptr;   // ... that table (or the one table a ROWID is of)
  QString column;                    // ... its stored name
  QString pseudo;                    // a pseudo-column's name (ROWID, ROWNUM, LEVEL, SYSDATE, ...)
  bool stored = false;               // a call of a stored function of the schema, typed by its RETURN clause
};
using ExprPtr = std::unique_ptr<Expr>;

struct OrderItem {
  ExprPtr expr;
  bool desc = false;
  int nulls = 0;                     // 0 default, 1 FIRST, 2 LAST
  int position = 0;                  // ORDER BY n: the select item it names (1-based), resolved
  int selectItem = -1;               // an alias or position naming a select item (0-based)
};

struct WindowSpec {
  std::vector<ExprPtr> partition;
  std::vector<OrderItem> order;
  QString frame;                     // ROWS/RANGE ... as written (upper case words)
};

struct ColumnInfo {
  QString name;
  Type type;
  QString storeSpec;                 // how the store keeps a table's column ("V|B|10", "N|7|2", ...)
};

struct TableRef {
  enum Kind : unsigned char { Table, Subquery, Join } kind = Table;
  int pos = 0;
  // Table
  QString schema, name;
  bool schemaQuoted = false, nameQuoted = false;
  int namePos = 0;                   // where the table's own name starts
  // Subquery
  std::unique_ptr<Query> sub;
  // Table and Subquery
  QString alias;
  bool aliasQuoted = false;
  // Join
  std::unique_ptr<TableRef> left, right;
  enum JoinType : unsigned char { Inner, Left, Right, Full, Cross } join = Inner;
  bool natural = false;
  ExprPtr on;
  QStringList usingCols;

  // filled by the resolver
  QString owner, table;              // the stored table a Table reads
  bool dictionary = false;           // a dictionary view or DUAL
  bool view = false;                 // a view of a schema
  bool cte = false;                  // a WITH query's name
  std::vector<ColumnInfo> columns;   // what the reference shows
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct SelectItem {
  ExprPtr expr;                      // null for * and t.*
  bool star = false;
  QStringList starQualifier;         // t.* or s.t.*
  QString alias;
  bool aliasQuoted = false;
  int pos = 0;
  QString text;                      // the expression's text as Oracle names its column ("SAL*12")
  QString name;                      // the result column's name (resolver)
};

struct Block {
  int pos = 0;
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<TableRefPtr> from;
  ExprPtr where;
  ExprPtr startWith, connectBy;
  bool nocycle = false;
  bool hasGroupBy = false;
  std::vector<ExprPtr> groupBy;
  // ROLLUP, CUBE, GROUPING SETS: each grouping set as indexes into groupBy
  // (empty for a plain GROUP BY of all of groupBy)
  std::vector<std::vector<int>> groupingSets;
  ExprPtr having;
  // resolver
  bool grouped = false;              // GROUP BY or an aggregate
  const std::vector<OrderItem>* orderBy = nullptr;   // the ORDER BY of the query this block is
};

struct Cte {
  QString name;
  QStringList columns;
  std::unique_ptr<Query> query;
};

struct Query {
  int pos = 0;
  std::vector<Cte> with;
  std::unique_ptr<Block> block;      // a query block, or
  std::unique_ptr<Query> left, right;   // a set operation
  QString setOp;                     // UNION, INTERSECT, MINUS
  bool all = false;
  std::vector<OrderItem> orderBy;
  bool siblings = false;
  ExprPtr offset, fetch;
  bool hasFetch = false;             // FETCH (no count: one row)
  bool fetchPercent = false, withTies = false;

  // resolver: the result columns
  std::vector<ColumnInfo> columns;
};
using QueryPtr = std::unique_ptr<Query>;

struct SetItem {
  QStringList columns;               // col, or (c1, c2) = (subquery)
  ExprPtr value;                     // an expression, or a Subquery for the list form
  bool isDefault = false;
  QString storeDefault;              // resolver: DEFAULT's value as the store writes the column's default (empty: none)
};

struct Compound;

struct Statement {
  // Combined: a MERGE or a multitable INSERT, run as the statements it holds (compound.h)
  enum Kind : unsigned char { Select, Insert, Update, Delete, Combined } kind = Select;
  QueryPtr query;                    // SELECT, or INSERT ... SELECT
  TableRefPtr target;                // INSERT INTO / UPDATE / DELETE FROM
  QStringList columns;               // INSERT's column list
  std::vector<ExprPtr> values;       // INSERT ... VALUES (...): DEFAULT as a Name "DEFAULT" with pseudo set
  std::vector<SetItem> set;          // UPDATE ... SET
  ExprPtr where;
  std::vector<ExprPtr> returning;    // RETURNING ... INTO
  QStringList returningInto;
  std::shared_ptr<struct Compound> compound;
};

}  // namespace kx::db::sim::sql
