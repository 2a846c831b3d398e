#pragma once
// The token-group rewriter behind translate(), shared by its sources:
// dialect.cpp (tree, words, literals, blocks), dialecthier.cpp (START WITH /
// CONNECT BY) and dialectexpr.cpp (stores, names, arithmetic, exact
// comparisons and sorts, concatenation).
#include "platform/db/sim/sql/dialect.h"
#include "platform/db/sqllex.h"
#include <QSet>
#include <map>

namespace kx::db::sim::dialectx {

using lex::Tok;

struct N {
  Tok kind = Tok::Ident;
  QString text;          // identifiers upper-cased (unless quoted)
  bool group = false;    // "(" kids ")"
  bool interval = false; // a text literal holding an INTERVAL literal's value: written typed
  std::vector<N> kids;
};

using Ns = std::vector<N>;

inline bool kw(const N& n, const char* w) { return !n.group && n.kind == Tok::Ident && n.text == QLatin1String(w); }
inline bool op(const N& n, const char* o) { return !n.group && n.kind == Tok::Op && n.text == QLatin1String(o); }
inline N mk(Tok k, const QString& t) { N n; n.kind = k; n.text = t; return n; }
inline N ident(const QString& t) { return mk(Tok::Ident, t); }
inline N opn(const QString& t) { return mk(Tok::Op, t); }
inline N grp(Ns kids) { N n; n.group = true; n.kids = std::move(kids); return n; }

inline const QSet<QString>& keywords() {
  static const QSet<QString> k = {
      QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"),
      QStringLiteral("NOT"), QStringLiteral("AS"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("WHEN"),
      QStringLiteral("END"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("IS"),
      QStringLiteral("BETWEEN"), QStringLiteral("ON"), QStringLiteral("BY"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
      QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"), QStringLiteral("ESCAPE"),
      QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"), QStringLiteral("RETURNING"), QStringLiteral("USING"),
      QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"), QStringLiteral("OUTER"),
      QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("EXCEPT"), QStringLiteral("MINUS"), QStringLiteral("INTERSECT"),
      QStringLiteral("WITH"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("NULLS"), QStringLiteral("LIMIT"),
      QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("PRIOR"), QStringLiteral("EXISTS"), QStringLiteral("ANY"),
      QStringLiteral("SOME"), QStringLiteral("FOR"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT")};
  return k;
}

inline bool isKeyword(const N& n) { return !n.group && n.kind == Tok::Ident && keywords().contains(n.text); }

struct Tx {
  const DialectContext& ctx;
  QStringList binds;
  QSet<QString> cteNames;
  QStringList columnTypes;
  bool typesDone = false;
  bool userTables = false;   // the statement names a table of a schema
  bool exactLiterals = false;  // a literal only the exact form of a number keeps
  bool strictExact = false;    // such numbers may meet: what cannot be made exact is refused
  bool intervals = false;      // an INTERVAL literal: its comparisons go by length, not by text

  [[noreturn]] void fail(const QString& what) { throw ETranslate{what}; }

  // ---- building the tree
  Ns build(const QString& src);

  // ---- emitting
  static void emitTo(const Ns& ns, QString& out);

  // An integer literal SQLite reads as an int64; any other goes through kx_num.
  static bool exactLiteral(const QString& t);

  // ---- pass A: words, literals, binds
  void words(Ns& ns);

  // ---- a text literal compared with a column (or a call): Oracle converts
  // the text to the column's type. A DATE column cannot be told apart here,
  // so the literal goes through kx_datecmp(column, literal), which converts it by
  // NLS_DATE_FORMAT when the column's value is a DATE (ORA-01861 when it
  // does not match) and leaves it as it is otherwise.
  static bool isCmpOp(const N& n);
  // text with no digit is no date in any format the program meets; leaving
  // it alone keeps SQLite's index on the column usable
  static bool isLit(const N& n);
  static bool isNamePart(const N& n) { return !n.group && (n.kind == Tok::QIdent || (n.kind == Tok::Ident && !isKeyword(n))); }
  // where a predicate operand may start or end: the edge of the list or a keyword
  static bool edgeAt(const Ns& ns, long k);
  // a call whose value may be a DATE (TRUNC(d), ADD_MONTHS(d, 1)); not one
  // that must run once per row
  static bool isCallName(const N& n);
  // [a.]b.c or f(...) ending at e (inclusive): its first index, or -1
  static long chainStart(const Ns& ns, long e);
  // [a.]b.c or f(...) starting at b: its last index, or -1
  static long chainEnd(const Ns& ns, long b);
  // a ROWID is never a date
  static bool rowidAt(const Ns& ns, long e) { return e >= 0 && kw(ns[size_t(e)], "ROWID"); }
  static N dateCmp(const Ns& ns, long b, long e, const N& lit);
  // a literal with a digit, or a bind that holds text
  bool dateOperand(const N& n) const;
  void dateLiterals(Ns& ns);

  // ---- table references
  void qualify(Ns& item, bool addAlias = true);
  static QString unq(const QString& s) { return s.startsWith(u'"') ? s.mid(1, s.size() - 2) : s; }
  static QString quoteId(const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

  void ctes(const Ns& ns);

  // ---- pass B: blocks
  void blocks(Ns& ns);

  // INSERT ... SELECT: the rows pass through kx_store as VALUES do, by
  // position: WITH "kx$i"("kx$1", ...) AS (the query) SELECT kx_store(...)
  void insertSelectChecks(Ns& ns);

  void block(Ns& b, bool compound);

  // ---- hierarchical queries: START WITH / CONNECT BY as a recursive
  // common table expression. The rows of the one table are numbered in
  // the order they are stored ("kx$rn"); the recursion expands the deepest
  // row first, so the rows come out depth first ("kx$ord") with siblings in
  // ORDER SIBLINGS BY order, and the work per row added does not grow with
  // the rows before it.
  struct Hier {
    N alias;                      // the table's alias token
    std::vector<std::pair<Ns, Ns>> paths;   // SYS_CONNECT_BY_PATH(expr, sep)
    std::vector<Ns> roots;        // CONNECT_BY_ROOT expr
    bool leaf = false, cycle = false;
  };
  static bool sameName(const N& a, const N& b);
  static Ns colRef(const N& alias, const QString& quotedCol) { return {alias, opn(QStringLiteral(".")), mk(Tok::QIdent, quotedCol)}; }
  static Ns colRef(const N& alias, const N& col) { return {alias, opn(QStringLiteral(".")), col}; }

  // LEVEL, CONNECT_BY_ISLEAF/ISCYCLE, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT
  // in the select list, WHERE, GROUP BY, ORDER BY: columns of the row.
  void pseudo(Ns& ns, Hier& h);

  // A condition or expression of the CONNECT BY about a child row (its
  // columns under childAlias) and its parent (PRIOR, under priorAlias).
  Ns rewriteCond(const Ns& ns, const N& alias, const N& child, const N& prior, const Ns& level);

  static void subst(Ns& ns, const std::map<QString, Ns>& m);

  void hierarchical(Ns& b, size_t sel, size_t from, bool compound);

  // pseudo-columns left over belong to no hierarchical query
  void noHierarchy(const Ns& ns);

  // Values written by INSERT ... VALUES and UPDATE ... SET pass through
  // kx_store, which keeps them as the column's type does or raises
  // Oracle's error (ORA-12899, 01438, 01722, 01861).
  void storeChecks(Ns& b);

  void qualifyAt(Ns& b, size_t i);

  void qualifyAnsi(Ns& it);

  // ---- expression columns named as Oracle names them: the text of the
  // expression in upper case without blanks ("COUNT(*)", "SAL*12")
  static void plainText(const Ns& ns, QString& out);
  // The type an expression declares by its outermost function or literal.
  static QString declaredType(const Ns& item);

  void nameColumns(Ns& ns, bool top = true);

  // ---- NULLs sort last ascending and first descending, as Oracle's default
  void nullOrder(Ns& ns);

  // ---- arithmetic: + - * / as exact decimal (and date) functions
  bool startsTerm(const Ns& ns, size_t i) const;
  // end of one operand (a unary sign, a name chain, a call, a literal, CASE ... END, a group)
  size_t operandEnd(const Ns& ns, size_t i);
  static bool arithOp(const N& n) { return op(n, "+") || op(n, "-") || op(n, "*") || op(n, "/"); }

  void arith(Ns& ns);
  // An INTERVAL column met by arithmetic, a sign or EXTRACT is read through
  // kx_ival(): the store's functions take only values typed INTERVAL as intervals.
  void intervalColumns(Ns& ns);
  void typeIntervalOperands(Ns& ns, const QSet<QString>& names);

  // ---- a sign in front of a value: kx_neg, which keeps exact numbers exact
  static bool valueBefore(const Ns& out);
  void unaryMinus(Ns& ns);

  // ---- exact comparisons and sorts of numbers: a statement that may meet
  // a number only the exact form holds compares with kx_cmp, sorts by
  // kx_nkey and takes MIN/MAX with kx_min/kx_max
  static bool mayMakeExact(const Ns& ns);
  // a comparison operand ending at e: its first index, or -1
  static long termStartAt(const Ns& ns, long e);
  // a comparison operand starting at b: one past its end, or 0
  static size_t termEndAt(const Ns& ns, size_t b);
  static bool edgeBefore(const Ns& ns, long k);
  static bool edgeAfter(const Ns& ns, size_t k);
  // text that may hold a number only the exact form keeps
  bool exactText(const N& n) const;
  static N cmpCall(const Ns& a, const Ns& b);
  // a text literal holding an interval's stored text
  static bool intervalLiteral(const N& n);
  void exactCompare(Ns& ns);
  // MIN(x)/MAX(x), also over a window
  static void exactExtremes(Ns& ns);
  // A compound query's ORDER BY may only name its columns: the query becomes
  // a subquery sorted by kx_nkey of the columns, named as its first member
  // names them.
  static void compoundOrder(Ns& ns, size_t at, bool strict);

  // ORDER BY keys by kx_nkey; a position names the select list's item.
  void exactOrder(Ns& ns, bool strict);

  // ---- pass C: "||" as a concatenation that treats NULL as empty
  size_t termEnd(const Ns& ns, size_t i);

  void concat(Ns& ns);
};

}  // namespace kx::db::sim::dialectx
