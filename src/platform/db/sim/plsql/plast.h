#pragma once
// The tree the stand-in's PL/SQL parser builds and its runtime walks.
// Names are resolved on first use and the answer kept in the node: a node
// always sits in the same scope, so the answer never changes.
#include "platform/db/sim/plsql/plvalue.h"
#include <QHash>
#include <QSet>
#include <memory>
#include <utility>
#include <vector>

namespace kx::db::sim::pl {

struct Ex;
struct Stmt;
struct Block;
struct SubDecl;
struct CursorDecl;
using ExP = std::unique_ptr<Ex>;
using StmtP = std::unique_ptr<Stmt>;

// A type as written, resolved when its block is entered.
struct TypeRef {
  TypeSpec spec;                 // a built-in type
  QStringList path;              // otherwise a name: t, t.c%TYPE, pkg.t ...
  QString attr;                  // "" , "TYPE", "ROWTYPE"
  bool resolved = false;
  int line = 0, col = 0;
};

// What a name stands for, found once.
struct Resolved {
  enum Kind : unsigned char {
    None, Local, Global, Bind, Cursor, Exception, SqlCode, SqlErrm, Builtin, SqlFunction, Stored, LocalSub, CollMethod, PkgCursor
  } kind = None;
  int up = 0;                    // Local: how many frames out
  int slot = 0;
  struct PackageState* pkg = nullptr;   // Global: the package's state
  QStringList fields;            // record fields after the variable
  QString text;                  // Builtin: "PACKAGE.PROC"; SqlFunction: its name; CollMethod: the method
  std::vector<SubDecl*> subs;    // LocalSub: the overloads
  struct Unit* unit = nullptr;   // Stored: the unit
  int exceptionId = 0;
  CursorDecl* cursor = nullptr;
  struct VarDecl* var = nullptr;         // Local / Global: its declaration
  struct ExceptionDecl* exc = nullptr;
  struct Frame* frameOf = nullptr;       // only while checking
  struct TypeDecl* tdecl = nullptr;      // a collection type's constructor
};

struct Arg {
  QString name;                  // named notation: name => value
  ExP e;
};

struct SqlText;

enum class XK : unsigned char { Lit, Name, Bind, Un, Bin, Concat, Cmp, And, Or, Not, IsNull, Like, Between, In, Case, Attr, SqlAttr };

struct Ex {
  XK k = XK::Lit;
  int line = 0, col = 0;
  Value lit;
  QString op;                    // Bin: + - * / **; Cmp: = <> < > <= >=; Un: -; Attr: FOUND ...
  QStringList parts;             // Name: a.b.c (upper case unless quoted)
  bool call = false;             // Name with (args)
  std::vector<Arg> args;
  QStringList after;             // Name: fields after the (args): v(i).f
  std::vector<ExP> kids;
  bool neg = false;              // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
  bool hasElse = false;
  bool simpleCase = false;
  QString src;                   // Name with (args): the call as written, for SQL to evaluate
  bool rawArgs = false;          // ... arguments in a form only SQL reads (CAST(x AS t), EXTRACT(y FROM d))
  Resolved res;
  std::unique_ptr<SqlText> viaSql;   // a function SQL evaluates: SELECT <src> FROM DUAL
};

// One SQL statement of the block: its text, and where variables go in it.
struct SqlText {
  QString text;                  // as written, from its first word to before ";"
  int line = 0, col = 0;
  int offset = 0;                // where it starts in the unit's source
  bool compiled = false;
  QString sql;                   // with variables as :KX1, :KX2 ...
  std::vector<ExP> binds;        // their values, in order
  // where each :KXn stands in `sql` and where its name stood in `text`, and
  // the same just after both: an offset in `sql` maps back to the source
  std::vector<std::pair<int, int>> marks;
};

enum class SK : unsigned char {
  Null, Assign, Call, If, Case, Loop, While, ForNum, ForCursor, Exit, Continue, Return, Raise, Block, Sql, SelectInto,
  Open, Fetch, Close, ExecImmediate, Commit, Rollback, Savepoint, Goto
};

struct Stmt {
  SK k = SK::Null;
  int line = 0, col = 0;
  ExP target;                    // Assign: the target; FETCH ... INTO: unused
  ExP e;                         // Assign's value, a condition, RETURN's value, EXIT WHEN, a call, CASE's selector
  std::vector<ExP> conds;        // IF/ELSIF conditions; CASE WHEN values
  std::vector<std::vector<StmtP>> bodies;   // IF branches (+ ELSE last when hasElse), loop body in [0]
  bool hasElse = false;
  QString label;                 // loops: its label; EXIT/CONTINUE: the label named
  QString var;                   // FOR's index or record
  bool reverse = false;
  bool forall = false;           // FORALL: a ForNum whose body is one DML statement
  ExP lo, hi;                    // FOR bounds
  std::unique_ptr<Block> block;  // nested block; FOR loops: the scope holding the index
  std::unique_ptr<SqlText> sql;  // SQL, SELECT INTO, cursor FOR over a query
  std::vector<ExP> into;         // SELECT INTO, FETCH INTO, EXECUTE IMMEDIATE INTO
  std::vector<std::pair<int, ExP>> usingArgs;   // EXECUTE IMMEDIATE USING: mode (0 IN, 1 OUT, 2 IN OUT), value
  QString name;                  // RAISE's exception, cursor name, savepoint
  std::vector<Arg> cursorArgs;
  Resolved res;                  // RAISE / OPEN / FETCH / CLOSE: what the name is
  // INSERT/UPDATE/DELETE ... RETURNING exprs INTO targets (`into`): the
  // expressions, and the queries that read them by ROWID
  bool bulk = false;             // SELECT / FETCH ... BULK COLLECT INTO
  ExP limit;                     // FETCH ... LIMIT
  QString retExprs;
  QString retVerb;
  std::unique_ptr<SqlText> retPre;     // UPDATE/DELETE: ROWID (DELETE: and the values) of the rows it will change
  std::unique_ptr<SqlText> retPost;    // INSERT/UPDATE: the values of one row, its ROWID a marker
};

struct VarDecl {
  QString name;
  TypeRef type;
  bool constant = false;
  ExP init;
  int slot = 0;
  int line = 0, col = 0;
  bool isParam = false;
  // its declaration failed to compile: a use of it is this error (empty: none)
  QString brokenUse;
};

struct Param {
  QString name;
  int mode = 0;                  // 0 IN, 1 OUT, 2 IN OUT
  TypeRef type;
  ExP def;
};

struct CursorDecl {
  QString name;
  std::vector<Param> params;
  std::unique_ptr<SqlText> query;
  std::unique_ptr<Block> scope;  // holds the parameters while the query is compiled and opened
  int slot = 0;                  // its state's place in the frame
  TypeRef rowtype;               // RETURN rowtype, if given
  bool scopePrepared = false;
  bool described = false;
  bool broken = false;           // its query failed to compile: it has no columns
  std::vector<SqlColumn> columns;
};

struct TypeDecl {
  QString name;
  TypeSpec spec;
  // RECORD fields / collection element as written
  std::vector<std::pair<QString, TypeRef>> fields;
  TypeRef elem;
  bool resolved = false;
};

struct SubDecl {
  QString name;
  bool function = false;
  std::vector<Param> params;
  TypeRef ret;
  std::unique_ptr<Block> body;   // null: a forward or spec declaration
  SubDecl* impl = nullptr;       // a spec's body (packages)
  int line = 0, col = 0;
  struct Unit* unit = nullptr;
  bool checked = false;
};

struct ExceptionDecl {
  QString name;
  int id = 0;
  int code = 0;                  // PRAGMA EXCEPTION_INIT
};

struct Decl {
  enum Kind : unsigned char { Var, Exception, Cursor, Type, Sub } kind = Var;
  VarDecl* var = nullptr;
  ExceptionDecl* exc = nullptr;
  CursorDecl* cursor = nullptr;
  TypeDecl* type = nullptr;
  std::vector<SubDecl*> subs;
};

struct Handler {
  std::vector<QString> names;    // OTHERS, NO_DATA_FOUND, user exceptions
  std::vector<Resolved> res;
  std::vector<StmtP> body;
  int line = 0;
};

struct Block {
  std::vector<std::unique_ptr<VarDecl>> vars;
  std::vector<std::unique_ptr<ExceptionDecl>> excs;
  std::vector<std::unique_ptr<CursorDecl>> cursors;
  std::vector<std::unique_ptr<TypeDecl>> types;
  std::vector<std::unique_ptr<SubDecl>> subs;
  std::vector<QString> order;    // declarations in the order written (elaboration order)
  QHash<QString, Decl> names;
  std::vector<StmtP> body;
  std::vector<Handler> handlers;
  bool hasBody = false;
  int vals = 0;                 // values a frame of this block holds (variables, then cursors)
  Block* parent = nullptr;       // the enclosing scope
  SubDecl* sub = nullptr;        // the subprogram whose outermost block this is
  QString label;
  int line = 0;
  bool prepared = false;
};

// A compiled unit: an anonymous block, a standalone subprogram, or a package (spec and body).
struct Unit {
  QString owner, name, kind;     // kind: "BLOCK", "PROCEDURE", "FUNCTION", "PACKAGE"
  QString source;                // the text its lines count in
  QString bodySource;
  std::unique_ptr<Block> top;    // an anonymous block; a package: its header's and body's declarations
  std::unique_ptr<SubDecl> sub;  // a standalone subprogram
  QSet<QString> specNames;       // a package: what its header declares
  QString label() const { return owner.isEmpty() ? QString() : owner + u'.' + name; }
  std::vector<std::unique_ptr<Unit>> keep;   // units parsed inside (package bodies)
};

}  // namespace kx::db::sim::pl
