#include "platform/db/sim/sql/resolver.h"
#include "platform/db/sim/sql/grouping.h"
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/genfunc.h"
#include "platform/db/sim/sql/gensel.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sim/sql/parser.h"
#include <QHash>
#include <QSet>
#include <map>

namespace kx::db::sim::sql {

namespace resolvedetail {

enum Result : unsigned char { RNum, RChar, RDate, RTs, RRaw, RRowid, RArg1, RArg2, RCoalesce, RDecode, RRound, RBool, RUnknown };
enum Flag : unsigned char { FPlain = 0, FAgg = 1, FAnalyticOnly = 2, FHier = 4 };

struct Fn {
  int minArgs, maxArgs;   // maxArgs -1: any number
  Result r;
  unsigned char flags;
};

const QHash<QString, Fn>& functions() {
  static const QHash<QString, Fn> f = [] {
    QHash<QString, Fn> m;
    auto add = [&](std::initializer_list<const char*> names, int lo, int hi, Result r, unsigned char fl = FPlain) {
      for (const char* n : names) m.insert(QString::fromLatin1(n), Fn{lo, hi, r, fl});
    };
    add({"ABS", "ACOS", "ASIN", "ATAN", "CEIL", "COS", "COSH", "EXP", "FLOOR", "LN", "SIGN", "SIN", "SINH", "SQRT", "TAN", "TANH",
         "ASCII", "LENGTH", "LENGTHB", "VSIZE"}, 1, 1, RNum);
    add({"ATAN2", "BITAND", "LOG", "MOD", "POWER", "REMAINDER", "MONTHS_BETWEEN"}, 2, 2, RNum);
    add({"WIDTH_BUCKET"}, 4, 4, RNum);
    add({"INSTR", "INSTRB"}, 2, 4, RNum);
    add({"REGEXP_INSTR"}, 2, 7, RNum);
    add({"REGEXP_COUNT"}, 2, 4, RNum);
    add({"TO_NUMBER"}, 1, 3, RNum);
    add({"ORA_HASH"}, 1, 3, RNum);
    add({"ROUND", "TRUNC"}, 1, 2, RRound);
    add({"CHR", "INITCAP", "LOWER", "UPPER", "SOUNDEX", "RAWTOHEX", "USERENV"}, 1, 1, RChar);
    add({"CONCAT"}, 2, 2, RChar);
    add({"LPAD", "RPAD", "REPLACE", "SUBSTR", "SUBSTRB"}, 2, 3, RChar);
    add({"LTRIM", "RTRIM", "NLS_UPPER", "NLS_LOWER"}, 1, 2, RChar);
    add({"TRANSLATE"}, 3, 3, RChar);
    add({"REGEXP_SUBSTR", "REGEXP_REPLACE"}, 2, 6, RChar);
    add({"TO_CHAR"}, 1, 3, RChar);
    add({"DUMP"}, 1, 4, RChar);
    add({"SYS_CONTEXT"}, 2, 3, RChar);
    add({"TO_DATE"}, 1, 3, RDate);
    add({"ADD_MONTHS", "NEXT_DAY"}, 2, 2, RDate);
    add({"LAST_DAY"}, 1, 1, RDate);
    add({"TO_TIMESTAMP"}, 1, 3, RTs);
    add({"TO_TIMESTAMP_TZ"}, 1, 3, RTs);
    add({"HEXTORAW"}, 1, 1, RRaw);
    add({"CHARTOROWID"}, 1, 1, RRowid);
    add({"ROWIDTOCHAR"}, 1, 1, RChar);
    add({"SYS_GUID"}, 0, 0, RRaw);
    add({"NVL", "NULLIF"}, 2, 2, RArg1);
    add({"NVL2"}, 3, 3, RArg2);
    add({"COALESCE"}, 2, -1, RCoalesce);
    add({"DECODE"}, 3, -1, RDecode);
    add({"GREATEST", "LEAST"}, 1, -1, RArg1);
    add({"REGEXP_LIKE"}, 2, 3, RBool);
    add({"LNNVL"}, 1, 1, RBool);
    add({"COUNT", "SUM", "AVG", "STDDEV", "VARIANCE"}, 1, 1, RNum, FAgg);
    add({"MIN", "MAX", "MEDIAN"}, 1, 1, RArg1, FAgg);
    add({"LISTAGG"}, 1, 2, RChar, FAgg);
    add({"GROUPING"}, 1, 1, RNum, FAgg);
    add({"GROUPING_ID"}, 1, -1, RNum, FAgg);
    add({"GROUP_ID"}, 0, 0, RNum, FAgg);
    add({"ROW_NUMBER", "RANK", "DENSE_RANK", "CUME_DIST", "PERCENT_RANK"}, 0, 0, RNum, FAnalyticOnly);
    add({"NTILE", "RATIO_TO_REPORT"}, 1, 1, RNum, FAnalyticOnly);
    add({"LAG", "LEAD"}, 1, 3, RArg1, FAnalyticOnly);
    add({"FIRST_VALUE", "LAST_VALUE"}, 1, 1, RArg1, FAnalyticOnly);
    add({"SYS_CONNECT_BY_PATH"}, 2, 2, RChar, FHier);
    return m;
  }();
  return f;
}

// SQLite's own functions that Oracle does not have: an invalid identifier there.
bool storeOnlyFunction(const QString& n) {
  static const QSet<QString> s = {QStringLiteral("IFNULL"), QStringLiteral("IIF"), QStringLiteral("GROUP_CONCAT"), QStringLiteral("TOTAL"),
                                  QStringLiteral("PRINTF"), QStringLiteral("FORMAT"), QStringLiteral("RANDOM"), QStringLiteral("RANDOMBLOB"),
                                  QStringLiteral("ZEROBLOB"), QStringLiteral("UNICODE"), QStringLiteral("HEX"), QStringLiteral("UNHEX"),
                                  QStringLiteral("QUOTE"), QStringLiteral("TYPEOF"), QStringLiteral("LIKELIHOOD"), QStringLiteral("LIKELY"),
                                  QStringLiteral("UNLIKELY"), QStringLiteral("GLOB"), QStringLiteral("JULIANDAY"), QStringLiteral("STRFTIME"),
                                  QStringLiteral("DATETIME"), QStringLiteral("TIME"), QStringLiteral("CHANGES"), QStringLiteral("LAST_INSERT_ROWID"),
                                  QStringLiteral("TOTAL_CHANGES"), QStringLiteral("SQLITE_VERSION"), QStringLiteral("OCTET_LENGTH"),
                                  QStringLiteral("CONCAT_WS"), QStringLiteral("SUBSTRING"), QStringLiteral("UNIXEPOCH"), QStringLiteral("LTRIMX")};
  return s.contains(n);
}

// Pseudo-columns and functions written without parentheses.
Type pseudoType(const QString& n, bool& known) {
  known = true;
  if (n == QLatin1String("ROWNUM") || n == QLatin1String("LEVEL") || n == QLatin1String("UID") ||
      n == QLatin1String("CONNECT_BY_ISLEAF") || n == QLatin1String("CONNECT_BY_ISCYCLE") || n == QLatin1String("ORA_ROWSCN"))
    return Type::of(Type::Number);
  if (n == QLatin1String("SYSDATE") || n == QLatin1String("CURRENT_DATE")) return Type::of(Type::Date);
  if (n == QLatin1String("SYSTIMESTAMP") || n == QLatin1String("CURRENT_TIMESTAMP") || n == QLatin1String("LOCALTIMESTAMP"))
    return Type::of(Type::Timestamp);
  if (n == QLatin1String("USER") || n == QLatin1String("SESSIONTIMEZONE") || n == QLatin1String("DBTIMEZONE")) {
    Type t = Type::of(Type::Varchar2);
    t.length = 128;
    return t;
  }
  if (n == QLatin1String("ROWID")) return Type::of(Type::Rowid);
  known = false;
  return {};
}

enum class Clause : unsigned char { Select, Where, From, GroupBy, Having, OrderBy, Connect, Values, Set, Returning };

struct Scope;
struct Leaf {
  TableRef* ref = nullptr;
  QSet<QString> usingCols;   // columns this table shares through USING or NATURAL
  QSet<QString> naturalCols{};  // ... through NATURAL
};
struct Scope {
  Scope* parent = nullptr;
  std::vector<Leaf> leaves;
  QSet<QString> coalesced;   // USING and NATURAL columns: named without a qualifier
  Block* block = nullptr;
  bool hierarchical = false;
};

struct CteScope {
  CteScope* parent = nullptr;
  const std::vector<Cte>* ctes = nullptr;
};

class Resolver {
 public:
  explicit Resolver(const Catalog& c) : cat_(c) {}

  void statement(Statement& s) {
    switch (s.kind) {
      case Statement::Combined:   // resolveCompound resolves the statements it holds
        break;
      case Statement::Select:
        query(*s.query, nullptr, true);
        break;
      case Statement::Insert: {
        Scope sc;
        table(*s.target, sc, nullptr);
        const TableRef& t = *s.target;
        std::vector<ColumnInfo> cols;
        QSet<QString> seen;
        if (s.columns.isEmpty()) {
          cols = t.columns;
        } else {
          for (const QString& c : s.columns) {
            if (seen.contains(c)) err(957, QStringLiteral("duplicate column name"), t.pos);
            seen.insert(c);
            cols.push_back(columnOf(t, c, QStringList{c}, t.pos));
          }
        }
        const bool anyCols = t.columns.empty();
        if (s.query) {
          query(*s.query, nullptr, true);
          if (!anyCols) counts(int(s.query->columns.size()), int(cols.size()), s.query->pos);
        } else {
          if (!anyCols) counts(int(s.values.size()), int(cols.size()), t.pos);
          for (auto& v : s.values) {
            if (v->pseudo == QLatin1String("DEFAULT")) continue;
            expr(*v, sc, Clause::Values);
          }
        }
        returning(s, sc);
        break;
      }
      case Statement::Update: {
        Scope sc;
        table(*s.target, sc, nullptr);
        sc.leaves.push_back(Leaf{s.target.get(), {}});
        for (SetItem& it : s.set) {
          for (const QString& c : it.columns) columnOf(*s.target, c, QStringList{c}, s.target->pos);
          if (it.isDefault) {
            if (cat_.columnDefault && !it.columns.isEmpty()) it.storeDefault = cat_.columnDefault(s.target->owner, s.target->table, it.columns[0]);
            continue;
          }
          if (it.columns.size() > 1 || it.value->kind == EK::Subquery) {
            if (it.value->kind != EK::Subquery) err(907, QStringLiteral("missing right parenthesis"), it.value->pos);
            query(*it.value->sub, &sc, false);
            if (it.columns.size() > 1) counts(int(it.value->sub->columns.size()), int(it.columns.size()), it.value->pos);
            else if (it.value->sub->columns.size() != 1) err(913, QStringLiteral("too many values"), it.value->pos);
            it.value->type = it.value->sub->columns.empty() ? Type{} : it.value->sub->columns[0].type;
            continue;
          }
          expr(*it.value, sc, Clause::Set);
        }
        if (s.where) condition(*s.where, sc, Clause::Where);
        returning(s, sc);
        break;
      }
      case Statement::Delete: {
        Scope sc;
        table(*s.target, sc, nullptr);
        sc.leaves.push_back(Leaf{s.target.get(), {}});
        if (s.where) condition(*s.where, sc, Clause::Where);
        returning(s, sc);
        break;
      }
    }
  }

 private:
  const Catalog& cat_;
  CteScope* ctes_ = nullptr;
  QSet<const Cte*> resolving_;   // WITH queries being resolved: a name of one of them in its own query is recursive

  [[noreturn]] static void err(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }
  [[noreturn]] static void refuse(const QString& what) { throw NotHandled{what, true}; }
  [[noreturn]] static void notMine(const QString& what) { throw NotHandled{what, false}; }
  // the hierarchical pseudo-columns, operators and functions belong to a query block with CONNECT BY
  [[noreturn]] static void noConnectBy(int pos) { err(1788, QStringLiteral("CONNECT BY clause required in this query block"), pos); }

  static void counts(int have, int want, int pos) {
    if (have > want) err(913, QStringLiteral("too many values"), pos);
    if (have < want) err(947, QStringLiteral("not enough values"), pos);
  }

  void returning(Statement& s, Scope& sc) {
    if (!s.target) return;
    Scope r;
    r.leaves.push_back(Leaf{s.target.get(), {}});
    for (auto& e : s.returning) expr(*e, r, Clause::Returning);
  }

  // ---- tables
  const Cte* findCte(const QString& name) const {
    for (CteScope* c = ctes_; c; c = c->parent)
      for (const Cte& x : *c->ctes) if (x.name == name) return &x;
    return nullptr;
  }

  // A WITH query naming itself: a UNION ALL whose first branch (the
  // initialization branch) gives its columns' types (SQL Language
  // Reference, "Recursive subquery factoring").
  static void recursiveRef(const Cte& c, TableRef& t) {
    if (c.columns.isEmpty()) err(32039, QStringLiteral("recursive WITH clause must have column alias list"), t.pos);
    const Query& q = *c.query;
    if (q.block || !q.right || q.setOp != QLatin1String("UNION") || !q.all) err(32040, QStringLiteral("recursive WITH clause must use a UNION ALL operation"), t.pos);
    if (q.left->columns.empty()) err(32043, QStringLiteral("recursive WITH clause needs an initialization branch"), t.pos);
    if (q.left->columns.size() != size_t(c.columns.size()))
      err(32038, QStringLiteral("number of WITH clause column names does not match number of elements in select list"), t.pos);
    t.columns = q.left->columns;
    for (int k = 0; k < c.columns.size(); ++k) t.columns[size_t(k)].name = c.columns[k];
  }

  // Resolves a FROM item (and the tables under a join) into sc.
  void table(TableRef& t, Scope& sc, Scope* outer) {
    switch (t.kind) {
      case TableRef::Table: {
        if (t.schema.isEmpty()) {
          if (const Cte* c = findCte(t.name)) {
            t.cte = true;
            if (resolving_.contains(c)) return recursiveRef(*c, t);
            t.columns = c->query->columns;
            if (t.columns.empty()) {
              // a WITH query naming itself (recursive) or one not resolved yet: its column list, types unknown
              if (c->columns.isEmpty()) err(32039, QStringLiteral("recursive WITH clause must have column alias list"), t.pos);
              for (const QString& n : c->columns) t.columns.push_back(ColumnInfo{n, Type{}, {}});
              return;
            }
            if (!c->columns.isEmpty()) {
              if (c->columns.size() != qsizetype(t.columns.size()))
                err(32038, QStringLiteral("number of WITH clause column names does not match number of elements in select list"), t.pos);
              for (int k = 0; k < c->columns.size(); ++k) t.columns[size_t(k)].name = c->columns[k];
            }
            return;
          }
        }
        if (!cat_.findTable || !cat_.findTable(t.schema, t.name, t)) err(942, QStringLiteral("table or view does not exist"), t.namePos);
        return;
      }
      case TableRef::Subquery:
        // an inline view sees the tables around its query block, not its siblings
        query(*t.sub, outer, false);
        t.columns = t.sub->columns;
        return;
      case TableRef::Join:
        break;
    }
    notMine(QStringLiteral("join"));
  }

  void fromItem(TableRef& t, Scope& sc, Scope* outer) {
    if (t.kind != TableRef::Join) {
      table(t, sc, outer);
      sc.leaves.push_back(Leaf{&t, {}});
      return;
    }
    const size_t firstLeft = sc.leaves.size();
    fromItem(*t.left, sc, outer);
    const size_t firstRight = sc.leaves.size();
    fromItem(*t.right, sc, outer);
    QStringList shared = t.usingCols;
    if (t.natural) {
      for (size_t r = firstRight; r < sc.leaves.size(); ++r)
        for (const ColumnInfo& c : sc.leaves[r].ref->columns)
          for (size_t l = firstLeft; l < firstRight; ++l)
            for (const ColumnInfo& lc : sc.leaves[l].ref->columns)
              if (lc.name == c.name && !shared.contains(c.name)) shared << c.name;
    }
    for (const QString& c : shared) {
      bool left = false, right = false;
      for (size_t k = firstLeft; k < sc.leaves.size(); ++k) {
        Leaf& lf = sc.leaves[k];
        bool has = lf.ref->columns.empty();
        for (const ColumnInfo& x : lf.ref->columns) if (x.name == c) has = true;
        if (!has) continue;
        (k < firstRight ? left : right) = true;
        lf.usingCols.insert(c);
        if (t.natural) lf.naturalCols.insert(c);
      }
      if (!left || !right) err(904, QStringLiteral("\"%1\": invalid identifier").arg(c), t.pos);
      sc.coalesced.insert(c);
    }
    // the columns a NATURAL join matches on, for what runs it
    if (t.natural) t.usingCols = shared;
    if (t.on) {
      // ON sees the tables joined so far
      condition(*t.on, sc, Clause::From);
    }
  }

  // ---- queries
  void query(Query& q, Scope* outer, bool top) {
    CteScope cs;
    if (!q.with.empty()) {
      cs.parent = ctes_;
      cs.ctes = &q.with;
      ctes_ = &cs;
      for (size_t k = 0; k < q.with.size(); ++k) {
        // a WITH query sees the ones before it (and itself, recursively)
        resolving_.insert(&q.with[k]);
        query(*q.with[k].query, outer, false);
        resolving_.remove(&q.with[k]);
        if (!q.with[k].columns.isEmpty() && qsizetype(q.with[k].query->columns.size()) != q.with[k].columns.size())
          err(32038, QStringLiteral("number of WITH clause column names does not match number of elements in select list"), q.pos);
      }
    }
    struct Restore { CteScope*& r; CteScope* v; ~Restore() { r = v; } } restore{ctes_, q.with.empty() ? ctes_ : cs.parent};
    if (q.block) {
      Scope sc;
      sc.parent = outer;
      block(*q.block, sc, outer);
      // * and t.* were expanded into columns by block()
      q.columns = blockColumns_;
      orderBy(q, &sc, q.block.get());
      if (q.block->distinct || q.block->grouped) checkGroupedOrder(q, *q.block);
      q.block->orderBy = &q.orderBy;
      if (q.block->grouped) checkGroupedBlock(*q.block, &q.orderBy, [](const Expr& e) { return key(e); });
      // NEXTVAL draws once per row of a plain query only
      if (q.block->distinct || q.block->grouped || !q.orderBy.empty()) noSequence(q);
    } else {
      query(*q.left, outer, false);
      if (q.right) {
        query(*q.right, outer, false);
        setOperation(q);
        noSequence(*q.left);
        noSequence(*q.right);
      } else {
        q.columns = q.left->columns;
      }
      orderBy(q, nullptr, nullptr);
    }
    // the row limiting clause came with 12c; before it OFFSET and FETCH end the statement
    if ((q.offset || q.hasFetch) && cat_.version > 0 && cat_.version < 12010000)
      err(933, QStringLiteral("SQL command not properly ended"), q.offset ? q.offset->pos : q.fetch ? q.fetch->pos : q.pos);
    if (q.offset) { Scope none; none.parent = outer; expr(*q.offset, none, Clause::OrderBy); }
    if (q.fetch) { Scope none; none.parent = outer; expr(*q.fetch, none, Clause::OrderBy); }
    if (q.columns.size() > 1000) err(1792, QStringLiteral("maximum number of columns in a table or view is 1000"), q.pos);
    (void)top;
  }

  void setOperation(Query& q) {
    const auto& a = q.left->columns;
    const auto& b = q.right->columns;
    if (a.size() != b.size()) err(1789, QStringLiteral("query block has incorrect number of result columns"), q.right->pos);
    q.columns = a;
    for (size_t k = 0; k < a.size(); ++k) {
      const Type& x = a[k].type;
      const Type& y = b[k].type;
      if (!x.known()) { q.columns[k].type = y; continue; }
      if (!y.known()) continue;
      if (family(x) != family(y)) err(1790, QStringLiteral("expression must have same datatype as corresponding expression"), q.right->pos);
      // text: CHAR of one length stays CHAR of it; CHAR of two lengths, or any
      // VARCHAR2, gives VARCHAR2 of the larger length
      const bool text = (x.kind == Type::Char || x.kind == Type::Varchar2) && (y.kind == Type::Char || y.kind == Type::Varchar2);
      if (!text) continue;
      Type t = x;
      t.literal = false;
      t.length = std::max(x.length, y.length);
      if (!(x.kind == Type::Char && y.kind == Type::Char && x.length == y.length)) t.kind = Type::Varchar2;
      q.columns[k].type = t;
    }
  }

  static int family(const Type& t) {
    switch (t.kind) {
      case Type::Number: return 1;
      case Type::Varchar2: case Type::Char: return 2;
      case Type::Date: return 3;
      case Type::Timestamp: return 4;
      case Type::Clob: return 5;
      case Type::Raw: return 6;
      case Type::Blob: return 7;
      case Type::Long: return 8;
      case Type::Rowid: return 9;
      case Type::Interval: return 10;
      case Type::Bool: return 11;
      default: return 0;
    }
  }

  std::vector<ColumnInfo> blockColumns_;

  void block(Block& b, Scope& sc, Scope* outer) {
    sc.block = &b;
    sc.hierarchical = b.connectBy != nullptr;
    for (auto& f : b.from) fromItem(*f, sc, outer);
    // the select list (expanded stars give the columns)
    std::vector<ColumnInfo> cols;
    for (SelectItem& it : b.items) {
      if (it.star) {
        bool found = false;
        for (const Leaf& lf : sc.leaves) {
          if (!it.starQualifier.isEmpty() && !leafNamed(*lf.ref, it.starQualifier)) continue;
          found = true;
          if (lf.ref->columns.empty()) notMine(QStringLiteral("* of a table of unknown columns"));
          for (const ColumnInfo& c : lf.ref->columns) {
            // a USING column shows once, from the join
            if (it.starQualifier.isEmpty() && lf.usingCols.contains(c.name)) {
              bool dup = false;
              for (const ColumnInfo& x : cols) if (x.name == c.name) dup = true;
              if (dup) continue;
            }
            cols.push_back(c);
          }
        }
        if (!found) err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(it.starQualifier)), it.pos);
        continue;
      }
      expr(*it.expr, sc, Clause::Select);
      if (it.alias.isEmpty()) {
        if (it.expr->kind == EK::Name && it.expr->pseudo.isEmpty()) it.name = it.expr->column.isEmpty() ? it.expr->parts.back() : it.expr->column;
        else if (it.expr->kind == EK::Name) it.name = it.expr->pseudo;
        else if (it.expr->kind == EK::SeqValue) it.name = it.expr->text;   // seq.NEXTVAL is the column NEXTVAL
        else it.name = it.text.isEmpty() ? exprText(*it.expr) : it.text;
      } else {
        it.name = it.alias;
      }
      cols.push_back(ColumnInfo{it.name, it.expr->type, {}});
    }
    if (b.where) condition(*b.where, sc, Clause::Where);
    if (b.startWith) condition(*b.startWith, sc, Clause::Connect);
    if (b.connectBy) condition(*b.connectBy, sc, Clause::Connect);
    for (auto& g : b.groupBy) expr(*g, sc, Clause::GroupBy);
    if (b.having) condition(*b.having, sc, Clause::Having);
    bool agg = b.hasGroupBy || (b.having != nullptr);
    for (const SelectItem& it : b.items) if (it.expr && containsAggregate(*it.expr)) agg = true;
    b.grouped = agg;
    if (agg) {
      QSet<QString> keys;
      for (auto& g : b.groupBy) keys.insert(key(*g));
      const int code = b.hasGroupBy ? 979 : 937;
      for (const SelectItem& it : b.items) {
        if (it.star) err(code, notGroupText(code), it.pos);
        grouped(*it.expr, keys, code);
      }
      if (b.having) grouped(*b.having, keys, b.hasGroupBy ? 979 : 937);
    }
    blockColumns_ = cols;
  }

  static QString notGroupText(int code) {
    return code == 937 ? QStringLiteral("not a single-group group function") : QStringLiteral("not a GROUP BY expression");
  }

  // Every column of this block outside an aggregate must be a grouping expression.
  void grouped(const Expr& e, const QSet<QString>& keys, int code) {
    if (keys.contains(key(e))) return;
    if (e.aggregate) return;
    switch (e.kind) {
      case EK::Name:
        if (!e.pseudo.isEmpty()) {
          // SYSDATE, USER and the like are the same on every row
          if (e.pseudo == QLatin1String("ROWNUM") || e.pseudo == QLatin1String("ROWID") || e.pseudo == QLatin1String("LEVEL") ||
              e.pseudo.startsWith(QLatin1String("CONNECT_BY_")) || e.pseudo == QLatin1String("ORA_ROWSCN"))
            err(code, notGroupText(code), e.pos);
          return;
        }
        if (e.scopeDepth == 0) err(code, notGroupText(code), e.pos);
        return;
      case EK::Subquery: case EK::Exists: case EK::InSub:
        // a subquery's own tables are its business; the left side of IN is ours
        if (e.kind == EK::InSub) grouped(*e.args[0], keys, code);
        return;
      default:
        break;
    }
    for (const auto& a : e.args) if (a) grouped(*a, keys, code);
    if (e.over) {
      for (const auto& p : e.over->partition) grouped(*p, keys, code);
      for (const auto& o : e.over->order) grouped(*o.expr, keys, code);
    }
  }

  static bool containsAggregate(const Expr& e) {
    if (e.aggregate) return true;
    if (e.kind == EK::Subquery || e.kind == EK::Exists) return false;
    for (const auto& a : e.args) if (a && containsAggregate(*a)) return true;
    return false;
  }

  // ORDER BY of a query: names of the select list, positions, or expressions.
  void orderBy(Query& q, Scope* sc, Block* b) {
    orderItems(q, sc, b);
    for (const OrderItem& o : q.orderBy) checkSortKeyType(o.expr->type, o.expr->pos);
  }
  void orderItems(Query& q, Scope* sc, Block* b) {
    for (OrderItem& o : q.orderBy) {
      Expr& e = *o.expr;
      if (e.kind == EK::Number && !e.text.contains(u'.') && !e.text.contains(u'e') && !e.text.contains(u'E')) {
        bool ok = false;
        const int n = e.text.toInt(&ok);
        if (!ok || n < 1 || n > int(q.columns.size())) err(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), e.pos);
        o.position = n;
        o.selectItem = n - 1;
        e.type = q.columns[size_t(n - 1)].type;
        continue;
      }
      if (e.kind == EK::Name && e.parts.size() == 1) {
        int found = -1, count = 0;
        for (size_t k = 0; k < q.columns.size(); ++k)
          if (q.columns[k].name == e.parts[0]) { if (found < 0) found = int(k); ++count; }
        if (b) {
          // only aliases and plain column names of the list count here
          count = 0;
          found = -1;
          int col = 0;
          for (const SelectItem& it : b->items) {
            if (it.star) { col = -100000; continue; }
            if (it.name == e.parts[0] && (!it.alias.isEmpty() || it.expr->kind == EK::Name)) {
              if (found < 0) found = col;
              ++count;
            }
            ++col;
          }
          if (found < 0) count = 0;
        }
        if (count > 1 && b) {
          // the same column twice is no ambiguity; two aliases are
          int aliases = 0;
          for (const SelectItem& it : b->items) if (!it.star && it.name == e.parts[0] && !it.alias.isEmpty()) ++aliases;
          if (aliases > 1 || count - aliases > 0) {
            if (aliases >= 1 && count > 1) err(960, QStringLiteral("ambiguous column naming in select list"), e.pos);
          }
        }
        if (count >= 1 && found >= 0) {
          o.selectItem = found;
          e.type = q.columns[size_t(found)].type;
          e.column = e.parts[0];
          e.scopeDepth = 0;
          continue;
        }
      }
      if (!b) {
        // a compound query orders by its own columns only
        if (e.kind == EK::Name && e.parts.size() == 1) err(904, QStringLiteral("\"%1\": invalid identifier").arg(e.parts[0]), e.pos);
        err(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), e.pos);
      }
      expr(e, *sc, Clause::OrderBy);
      // an expression equal to a select item names that item
      const QString k = key(e);
      int col = 0;
      for (const SelectItem& it : b->items) {
        if (it.star) break;
        if (key(*it.expr) == k) { o.selectItem = col; break; }
        ++col;
      }
    }
  }

  void checkGroupedOrder(Query& q, Block& b) {
    QSet<QString> keys;
    for (auto& g : b.groupBy) keys.insert(key(*g));
    for (OrderItem& o : q.orderBy) {
      if (o.selectItem >= 0) continue;
      if (b.distinct) err(1791, QStringLiteral("not a SELECTed expression"), o.expr->pos);
      grouped(*o.expr, keys, b.hasGroupBy ? 979 : 937);
    }
  }

  // ---- names
  static QString quotedParts(const QStringList& parts) {
    QStringList q;
    for (const QString& p : parts) q << u'"' + p + u'"';
    return q.join(u'.');
  }
  static bool leafNamed(const TableRef& t, const QStringList& qual) {
    if (qual.size() == 1) {
      if (!t.alias.isEmpty()) return t.alias == qual[0];
      return t.kind == TableRef::Table && t.name == qual[0];
    }
    if (qual.size() == 2) {
      if (!t.alias.isEmpty() || t.kind != TableRef::Table) return false;
      const QString owner = t.schema.isEmpty() ? t.owner : t.schema;
      return owner == qual[0] && t.name == qual[1];
    }
    return false;
  }
  static int findColumn(const TableRef& t, const QString& c, int& count) {
    count = 0;
    int at = -1;
    for (size_t k = 0; k < t.columns.size(); ++k)
      if (t.columns[k].name == c) { if (at < 0) at = int(k); ++count; }
    return at;
  }
  ColumnInfo columnOf(const TableRef& t, const QString& c, const QStringList& shown, int pos) {
    if (t.columns.empty()) return ColumnInfo{c, Type{}, {}};
    int count = 0;
    const int at = findColumn(t, c, count);
    if (at < 0) err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(shown)), pos);
    return t.columns[size_t(at)];
  }

  void name(Expr& e, Scope& sc, Clause cl) {
    const QStringList& p = e.parts;
    if (p.size() == 1) {
      const QString& c = p[0];
      int depth = 0;
      for (Scope* s = &sc; s; s = s->parent, ++depth) {
        int matches = 0, leafAt = -1, colAt = -1;
        for (size_t k = 0; k < s->leaves.size(); ++k) {
          const TableRef& t = *s->leaves[k].ref;
          int n = 0;
          const int at = findColumn(t, c, n);
          if (n > 1) {
            err(918, QStringLiteral("column ambiguously defined"), e.pos);
          }
          if (at >= 0) {
            if (leafAt < 0) { leafAt = int(k); colAt = at; }
            ++matches;
          }
        }
        if (matches > 1 && !s->coalesced.contains(c)) err(918, QStringLiteral("column ambiguously defined"), e.pos);
        if (matches >= 1) {
          e.scopeDepth = depth;
          e.tableIndex = leafAt;
          e.ref = s->leaves[size_t(leafAt)].ref;
          e.column = c;
          e.type = s->leaves[size_t(leafAt)].ref->columns[size_t(colAt)].type;
          return;
        }
      }
      // no table shows it: a pseudo-column
      bool known = false;
      const Type t = e.quoted[0] ? Type{} : pseudoType(c, known);
      if (known) {
        e.pseudo = c;
        e.type = t;
        e.scopeDepth = 0;
        if ((c == QLatin1String("CONNECT_BY_ISLEAF") || c == QLatin1String("CONNECT_BY_ISCYCLE") || c == QLatin1String("LEVEL")) &&
            !sc.hierarchical)
          noConnectBy(e.pos);
        if (c == QLatin1String("ROWID") && sc.leaves.size() != 1) {
          if (sc.leaves.empty()) err(904, QStringLiteral("\"ROWID\": invalid identifier"), e.pos);
          err(918, QStringLiteral("column ambiguously defined"), e.pos);
        }
        if (c == QLatin1String("ROWID") && sc.leaves[0].ref->kind != TableRef::Table) err(904, QStringLiteral("\"ROWID\": invalid identifier"), e.pos);
        if (c == QLatin1String("ROWID")) e.ref = sc.leaves[0].ref;
        return;
      }
      // a table with unknown columns may hold it
      for (Scope* s = &sc; s; s = s->parent)
        for (const Leaf& lf : s->leaves) if (lf.ref->columns.empty()) { e.scopeDepth = 0; return; }
      // no column, alias or pseudo-column: a stored function callable without arguments
      if (gendetail::FuncGen::bareCall(e, cat_)) return;
      err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(p)), e.pos);
    }
    // t.c or s.t.c: the innermost block that has the table
    const QStringList qual = p.mid(0, p.size() - 1);
    const QString& c = p.back();
    int depth = 0;
    for (Scope* s = &sc; s; s = s->parent, ++depth) {
      for (size_t k = 0; k < s->leaves.size(); ++k) {
        const Leaf& lf = s->leaves[k];
        if (!leafNamed(*lf.ref, qual)) continue;
        if (c == QLatin1String("ROWID") && !e.quoted.back()) {
          if (lf.ref->kind != TableRef::Table) err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(p)), e.pos);
          e.pseudo = c;
          e.type = Type::of(Type::Rowid);
          e.scopeDepth = depth;
          e.tableIndex = int(k);
          e.ref = lf.ref;
          return;
        }
        if (lf.naturalCols.contains(c)) err(25155, QStringLiteral("column used in NATURAL join cannot have qualifier"), e.pos);
        if (lf.usingCols.contains(c)) err(25154, QStringLiteral("column part of USING clause cannot have qualifier"), e.pos);
        if (lf.ref->columns.empty()) { e.scopeDepth = depth; e.tableIndex = int(k); e.ref = lf.ref; e.column = c; return; }
        int n = 0;
        const int at = findColumn(*lf.ref, c, n);
        if (n > 1) err(918, QStringLiteral("column ambiguously defined"), e.pos);
        if (at < 0) err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(p)), e.pos);
        e.scopeDepth = depth;
        e.tableIndex = int(k);
        e.ref = lf.ref;
        e.column = c;
        e.type = lf.ref->columns[size_t(at)].type;
        return;
      }
    }
    (void)cl;
    err(904, QStringLiteral("%1: invalid identifier").arg(quotedParts(p)), e.pos);
  }

  // ---- expressions
  void condition(Expr& e, Scope& sc, Clause cl) {
    expr(e, sc, cl);
  }

  [[noreturn]] static void inconsistent(const Type& expected, const Type& got, int pos) {
    err(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeFamilyName(expected), typeFamilyName(got)), pos);
  }

  // Whether Oracle converts between the two for a comparison or an argument.
  static bool comparable(const Type& a, const Type& b) {
    if (!a.known() || !b.known()) return true;
    const int fa = family(a), fb = family(b);
    if (fa == fb) return true;
    auto charLike = [](const Type& t) { return t.kind == Type::Varchar2 || t.kind == Type::Char; };
    // text converts to a number, a date, a timestamp, a raw or a rowid; a number and a date never meet
    if (charLike(a) || charLike(b)) {
      const Type& o = charLike(a) ? b : a;
      return o.kind == Type::Number || o.kind == Type::Date || o.kind == Type::Timestamp || o.kind == Type::Raw ||
             o.kind == Type::Rowid || o.kind == Type::Clob || o.kind == Type::Interval;
    }
    if (a.isDatetime() && b.isDatetime()) return true;
    return false;
  }

  void compare(const Expr& l, const Expr& r, int pos) {
    if (l.type.kind == Type::Clob || r.type.kind == Type::Clob || l.type.kind == Type::Blob || r.type.kind == Type::Blob) {
      const Type& lob = (l.type.kind == Type::Clob || l.type.kind == Type::Blob) ? l.type : r.type;
      if (lob.kind == Type::Blob || !(l.type.isChar() || r.type.isChar()) || lob.kind == Type::Clob)
        err(932, QStringLiteral("inconsistent datatypes: expected - got %1").arg(typeFamilyName(lob)), pos);
    }
    if (!comparable(l.type, r.type)) inconsistent(l.type, r.type, pos);
  }

  void sequenceCheck(Expr& e, Clause cl) {
    if (cl == Clause::Select || cl == Clause::Values || cl == Clause::Set) return;
    err(2287, QStringLiteral("sequence number not allowed here"), e.pos);
  }

  void subquery(Query& q, Scope& sc) {
    // NEXTVAL is not allowed in a subquery
    query(q, &sc, false);
    noSequence(q);
  }
  static void noSequenceIn(const Expr& e) {
    if (e.kind == EK::SeqValue) err(2287, QStringLiteral("sequence number not allowed here"), e.pos);
    for (const auto& a : e.args) if (a) noSequenceIn(*a);
  }
  static void noSequence(const Query& q) {
    if (q.block) {
      for (const SelectItem& it : q.block->items) if (it.expr) noSequenceIn(*it.expr);
    }
    if (q.left) noSequence(*q.left);
    if (q.right) noSequence(*q.right);
  }

  // Datetime/interval arithmetic (SQL Language Reference, "Datetime/Interval
  // Arithmetic"): a datetime plus or minus an interval keeps the datetime's
  // type, intervals add to intervals of their kind and scale by numbers;
  // every other mix is ORA-30081.
  static void intervalArith(Expr& e, const Type& a, const Type& b, bool da, bool db) {
    const bool ia = a.kind == Type::Interval, ib = b.kind == Type::Interval;
    const bool add = e.text == QLatin1String("+"), sub = e.text == QLatin1String("-");
    const bool mul = e.text == QLatin1String("*"), div = e.text == QLatin1String("/");
    auto numberLike = [](const Type& t) { return t.isNumeric() || t.kind == Type::Varchar2 || t.kind == Type::Char; };
    if (!a.known() || !b.known()) {
      // a NULL or an operand of no known type: the interval's type, checked when it runs
      e.type = ia && (add || sub || mul || div) && !db ? a : ib && !da && (add || mul) ? b : da ? a : db ? b : Type();
      return;
    }
    if (da && ib && (add || sub)) { e.type = a; return; }
    if (ia && db && add) { e.type = b; return; }
    if (ia && ib && (add || sub) && (a.length == 0 || b.length == 0 || a.length == b.length)) {
      e.type = Type::of(Type::Interval);
      e.type.length = a.length;
      return;
    }
    if (ia && !ib && (mul || div) && numberLike(b)) { e.type = a; return; }
    if (ib && !ia && mul && numberLike(a)) { e.type = b; return; }
    err(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"), e.pos);
  }

  void expr(Expr& e, Scope& sc, Clause cl) {
    switch (e.kind) {
      case EK::Number: {
        e.type = Type::of(Type::Number);
        return;
      }
      case EK::String:
        e.type = Type::of(Type::Char);
        e.type.literal = true;
        e.type.length = int(e.text.toUtf8().size());
        return;
      case EK::Null:
        e.type = Type::of(Type::Null);
        return;
      case EK::Bind: {
        e.type = Type{};
        const auto ib = cat_.intervalBinds.constFind(e.text.toUpper());
        if (ib != cat_.intervalBinds.constEnd()) {
          e.type = Type::of(Type::Interval);
          e.type.length = ib.value();
        }
        if (cat_.dateBinds.contains(e.text.toUpper())) e.type = Type::of(Type::Date);
        return;
      }
      case EK::Name:
        name(e, sc, cl);
        return;
      case EK::Star:
        return;
      case EK::Neg:
        expr(*e.args[0], sc, cl);
        // an interval's sign turns and its type stays
        if (e.args[0]->type.kind == Type::Interval) {
          e.type = e.args[0]->type;
          return;
        }
        if (e.args[0]->type.known() && !(e.args[0]->type.isNumeric() || e.args[0]->type.isChar()))
          inconsistent(Type::of(Type::Number), e.args[0]->type, e.pos);
        e.type = Type::of(Type::Number);
        return;
      case EK::Arith: {
        expr(*e.args[0], sc, cl);
        expr(*e.args[1], sc, cl);
        const Type& a = e.args[0]->type;
        const Type& b = e.args[1]->type;
        const bool da = a.isDatetime(), db = b.isDatetime();
        if (a.kind == Type::Interval || b.kind == Type::Interval) {
          intervalArith(e, a, b, da, db);
          return;
        }
        if (da || db) {
          if (e.text == QLatin1String("+") && da && db) err(975, QStringLiteral("date + date not allowed"), e.pos);
          if (e.text == QLatin1String("*") || e.text == QLatin1String("/")) inconsistent(Type::of(Type::Number), da ? a : b, e.pos);
          if (e.text == QLatin1String("-") && !da && db) inconsistent(Type::of(Type::Number), b, e.pos);
          if (da && db) {
            e.type = Type::of(Type::Number);
            if (a.kind == Type::Timestamp || b.kind == Type::Timestamp) { e.type = Type::of(Type::Interval); e.type.length = 2; }
            return;
          }
          e.type = da ? a : b;
          if (e.type.kind == Type::Timestamp) e.type = Type::of(Type::Date);
          return;
        }
        for (const Type* t : {&a, &b})
          if (t->known() && !(t->isNumeric() || t->kind == Type::Varchar2 || t->kind == Type::Char || t->kind == Type::Interval))
            inconsistent(Type::of(Type::Number), *t, e.pos);
        e.type = Type::of(Type::Number);
        return;
      }
      case EK::Concat: {
        expr(*e.args[0], sc, cl);
        expr(*e.args[1], sc, cl);
        for (const auto& a : e.args)
          if (a->type.kind == Type::Blob) inconsistent(Type::of(Type::Char), a->type, e.pos);
        e.type = Type::of(Type::Varchar2);
        e.type.length = 4000;
        if (e.args[0]->type.kind == Type::Clob || e.args[1]->type.kind == Type::Clob) e.type = Type::of(Type::Clob);
        return;
      }
      case EK::Call:
        call(e, sc, cl);
        return;
      case EK::Case:
        caseExpr(e, sc, cl);
        return;
      case EK::Subquery:
        subquery(*e.sub, sc);
        if (e.sub->columns.size() != 1) err(e.sub->columns.size() > 1 ? 913 : 904, e.sub->columns.size() > 1 ? QStringLiteral("too many values") : QStringLiteral("invalid identifier"), e.pos);
        e.type = e.sub->columns[0].type;
        return;
      case EK::Exists:
        subquery(*e.sub, sc);
        e.type = Type::of(Type::Bool);
        return;
      case EK::Compare: {
        for (auto& a : e.args) expr(*a, sc, cl);
        if (e.sub) {
          subquery(*e.sub, sc);
          const size_t want = e.args[0]->kind == EK::List ? e.args[0]->args.size() : 1;
          counts(int(e.sub->columns.size()), int(want), e.pos);
          if (want == 1) {
            Expr probe;
            probe.type = e.sub->columns[0].type;
            compare(*e.args[0], probe, e.pos);
          }
        } else {
          const Expr& l = *e.args[0];
          for (size_t k = 1; k < e.args.size(); ++k) {
            const Expr& r = *e.args[k];
            if (l.kind == EK::List || r.kind == EK::List) {
              if (l.kind != EK::List || r.kind != EK::List) err(920, QStringLiteral("invalid relational operator"), e.pos);
              counts(int(r.args.size()), int(l.args.size()), e.pos);
              for (size_t m = 0; m < l.args.size(); ++m) compare(*l.args[m], *r.args[m], e.pos);
              continue;
            }
            compare(l, r, e.pos);
          }
        }
        e.type = Type::of(Type::Bool);
        return;
      }
      case EK::InList: {
        for (auto& a : e.args) expr(*a, sc, cl);
        const Expr& l = *e.args[0];
        for (size_t k = 1; k < e.args.size(); ++k) {
          const Expr& r = *e.args[k];
          if (l.kind == EK::List) {
            if (r.kind != EK::List) err(920, QStringLiteral("invalid relational operator"), r.pos);
            counts(int(r.args.size()), int(l.args.size()), r.pos);
            for (size_t m = 0; m < l.args.size(); ++m) compare(*l.args[m], *r.args[m], r.pos);
          } else {
            if (r.kind == EK::List) err(920, QStringLiteral("invalid relational operator"), r.pos);
            compare(l, r, r.pos);
          }
        }
        e.type = Type::of(Type::Bool);
        return;
      }
      case EK::InSub: {
        expr(*e.args[0], sc, cl);
        subquery(*e.sub, sc);
        const Expr& l = *e.args[0];
        const size_t want = l.kind == EK::List ? l.args.size() : 1;
        counts(int(e.sub->columns.size()), int(want), e.pos);
        if (want == 1) {
          Expr probe;
          probe.type = e.sub->columns[0].type;
          compare(l, probe, e.pos);
        } else {
          for (size_t m = 0; m < want; ++m) {
            Expr probe;
            probe.type = e.sub->columns[m].type;
            compare(*l.args[m], probe, e.pos);
          }
        }
        e.type = Type::of(Type::Bool);
        return;
      }
      case EK::List:
        for (auto& a : e.args) expr(*a, sc, cl);
        return;
      case EK::Between:
        for (auto& a : e.args) expr(*a, sc, cl);
        compare(*e.args[0], *e.args[1], e.pos);
        compare(*e.args[0], *e.args[2], e.pos);
        e.type = Type::of(Type::Bool);
        return;
      case EK::Like:
        for (auto& a : e.args) {
          expr(*a, sc, cl);
          if (a->type.kind == Type::Date || a->type.kind == Type::Blob) {
            // LIKE converts its operands to text; a date does convert, by NLS_DATE_FORMAT
          }
        }
        e.type = Type::of(Type::Bool);
        return;
      case EK::IsNull:
        expr(*e.args[0], sc, cl);
        e.type = Type::of(Type::Bool);
        return;
      case EK::Not: case EK::And: case EK::Or:
        for (auto& a : e.args) expr(*a, sc, cl);
        e.type = Type::of(Type::Bool);
        return;
      case EK::Prior:
        if (!sc.hierarchical) noConnectBy(e.pos);
        expr(*e.args[0], sc, cl);
        e.type = e.args[0]->type;
        return;
      case EK::ConnectByRoot:
        if (!sc.hierarchical) noConnectBy(e.pos);
        expr(*e.args[0], sc, cl);
        e.type = e.args[0]->type;
        return;
      case EK::DateLit:
        e.type = Type::of(Type::Date);
        return;
      case EK::TimestampLit:
        e.type = Type::of(Type::Timestamp);
        return;
      case EK::IntervalLit: {
        e.type = Type::of(Type::Interval);
        IntervalValue v;
        if (intervalFromText(e.text, v)) {
          // length tells the two kinds apart: 1 YEAR TO MONTH, 2 DAY TO SECOND
          e.type.length = v.yearMonth ? 1 : 2;
          e.type.precision = v.lead;
          e.type.scale = v.frac;
        }
        return;
      }
      case EK::Cast:
        expr(*e.args[0], sc, cl);
        if (!comparable(e.args[0]->type, e.castType) && e.args[0]->type.kind != Type::Null)
          err(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(typeFamilyName(e.castType), typeFamilyName(e.args[0]->type)), e.pos);
        e.type = e.castType;
        return;
      case EK::SeqValue:
        sequenceCheck(e, cl);
        if (e.parts.size() == 1 && !cat_.schema.isEmpty()) {
          e.parts.prepend(cat_.schema);
          e.quoted.insert(e.quoted.begin(), true);
        }
        if (e.parts.size() > 2) err(2289, QStringLiteral("sequence does not exist"), e.pos);
        e.type = Type::of(Type::Number);
        return;
      case EK::Extract:
        expr(*e.args[0], sc, cl);
        if (e.args[0]->type.known() && !e.args[0]->type.isDatetime() && e.args[0]->type.kind != Type::Interval)
          inconsistent(Type::of(Type::Date), e.args[0]->type, e.pos);
        e.type = Type::of(Type::Number);
        if (e.text == QLatin1String("TIMEZONE_REGION") || e.text == QLatin1String("TIMEZONE_ABBR")) {
          e.type = Type::of(Type::Varchar2);
          e.type.length = 64;
        }
        return;
      case EK::Trim:
        for (auto& a : e.args) expr(*a, sc, cl);
        e.type = Type::of(Type::Varchar2);
        e.type.length = 4000;
        return;
    }
  }

  static bool isConditionKind(const Expr& e) { return e.type.kind == Type::Bool; }

  void caseExpr(Expr& e, Scope& sc, Clause cl) {
    const bool simple = e.text == QLatin1String("SIMPLE");
    for (auto& a : e.args) expr(*a, sc, cl);
    std::vector<const Expr*> results;
    const size_t first = simple ? 1 : 0;
    for (size_t k = first; k + 1 < e.args.size(); k += 2) {
      if (simple) {
        const Expr& operand = *e.args[0];
        const Expr& when = *e.args[k];
        if (operand.type.known() && when.type.known() && family(operand.type) != family(when.type))
          inconsistent(operand.type, when.type, when.pos);
      }
      results.push_back(e.args[k + 1].get());
    }
    if (e.hasElse) results.push_back(e.args.back().get());
    const Expr* lead = nullptr;
    for (const Expr* r : results) {
      if (!r->type.known()) continue;
      if (!lead) { lead = r; continue; }
      if (family(lead->type) != family(r->type)) inconsistent(lead->type, r->type, r->pos);
    }
    e.type = lead ? lead->type : Type::of(Type::Varchar2);
    if (e.type.kind == Type::Char && e.type.literal) { e.type.kind = Type::Char; }
  }

  void call(Expr& e, Scope& sc, Clause cl) {
    if (!e.parts.isEmpty()) {
      // package.function or schema.function: a stored routine of unknown type
      for (auto& a : e.args) expr(*a, sc, cl);
      e.type = Type{};
      return;
    }
    const auto& fns = functions();
    const auto it = fns.find(e.text);
    if (it == fns.end()) {
      if (cat_.routineExists && cat_.routineExists(e.text)) {
        for (auto& a : e.args) expr(*a, sc, cl);
        e.type = Type{};
        Catalog::StoredFunction f;
        if (!e.distinct && !e.over && !e.withinGroup && cat_.storedFunction && cat_.storedFunction(e.text, f)) {
          if (int(e.args.size()) < f.minArgs || int(e.args.size()) > f.maxArgs)
            err(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(e.text), e.pos);
          e.type = f.result;
          e.stored = true;
        }
        return;
      }
      if (storeOnlyFunction(e.text)) err(904, QStringLiteral("\"%1\": invalid identifier").arg(e.text), e.pos);
      notMine(QStringLiteral("the function ") + e.text);
    }
    const Fn& fn = it.value();
    const int n = int(e.args.size());
    const bool star = n == 1 && e.args[0]->kind == EK::Star;
    if (star && e.text != QLatin1String("COUNT")) err(936, QStringLiteral("missing expression"), e.pos);
    if (n < fn.minArgs || (fn.maxArgs >= 0 && n > fn.maxArgs)) err(909, QStringLiteral("invalid number of arguments"), e.pos);
    if (e.distinct && !(fn.flags & FAgg)) err(30482, QStringLiteral("DISTINCT option not allowed for this function"), e.pos);
    if (e.distinct && e.text == QLatin1String("LISTAGG") && cat_.version && cat_.version < 19000000) refuse(QStringLiteral("LISTAGG (DISTINCT ...)"));
    const bool analytic = e.over != nullptr;
    if (fn.flags & FAnalyticOnly) {
      if (!analytic) err(30484, QStringLiteral("missing window specification for this function"), e.pos);
      // ranking and offset functions number rows in an order they must be given
      if (e.over->order.empty() && e.text != QLatin1String("FIRST_VALUE") && e.text != QLatin1String("LAST_VALUE") &&
          e.text != QLatin1String("RATIO_TO_REPORT"))
        err(30485, QStringLiteral("missing ORDER BY expression in the window specification"), e.pos);
    }
    // DISTINCT aggregates and RATIO_TO_REPORT take a partition only (their pages)
    if (analytic && !e.over->order.empty() && (e.distinct || e.text == QLatin1String("RATIO_TO_REPORT")))
      err(30487, QStringLiteral("ORDER BY not allowed here"), e.pos);
    if (analytic && !(fn.flags & (FAgg | FAnalyticOnly))) err(30484, QStringLiteral("missing window specification for this function"), e.pos);
    if (fn.flags & FHier) {
      if (!sc.hierarchical) noConnectBy(e.pos);
    }
    if (isGroupingFunction(e.text) && (!sc.block || !sc.block->hasGroupBy))
      err(30481, QStringLiteral("GROUPING, GROUPING_ID, and GROUP_ID cannot be used without GROUP BY"), e.pos);
    if ((fn.flags & FAgg) && !analytic) {
      if (cl == Clause::Where || cl == Clause::GroupBy || cl == Clause::From || cl == Clause::Connect || cl == Clause::Values ||
          cl == Clause::Set || cl == Clause::Returning)
        err(934, QStringLiteral("group function is not allowed here"), e.pos);
      e.aggregate = true;
    }
    if (analytic) {
      if (cl != Clause::Select && cl != Clause::OrderBy) err(30483, QStringLiteral("window  functions are not allowed here"), e.pos);
      e.analytic = true;
    }
    for (auto& a : e.args) {
      if (a->kind == EK::Star) continue;
      expr(*a, sc, cl);
      if (e.aggregate && containsAggregate(*a)) {
        if (sc.block && !sc.block->hasGroupBy) err(978, QStringLiteral("nested group function without GROUP BY"), a->pos);
        // one level of nesting, over the groups of the select list
        if (holdsNestedAggregate(*a) || cl == Clause::Having)
          err(935, QStringLiteral("group function is nested too deeply"), a->pos);
      }
      if ((e.aggregate || e.analytic) && containsAnalytic(*a)) err(30483, QStringLiteral("window  functions are not allowed here"), a->pos);
      if (a->type.kind == Type::Bool && !(fn.r == RBool && e.text == QLatin1String("LNNVL")))
        err(920, QStringLiteral("invalid relational operator"), a->pos);
    }
    if (e.text == QLatin1String("LNNVL") && e.args[0]->type.kind != Type::Bool) err(920, QStringLiteral("invalid relational operator"), e.pos);
    if (e.withinGroup) {
      for (auto& o : *e.withinGroup) expr(*o.expr, sc, cl);
    }
    if (e.over) {
      for (auto& p : e.over->partition) expr(*p, sc, Clause::Select);
      for (auto& o : e.over->order) expr(*o.expr, sc, Clause::Select);
    }
    auto arg = [&](int k) -> const Type& { return e.args[size_t(k)]->type; };
    switch (fn.r) {
      case RNum: e.type = Type::of(Type::Number); break;
      case RChar: e.type = Type::of(Type::Varchar2); e.type.length = 4000; break;
      case RDate: e.type = Type::of(Type::Date); break;
      case RTs: e.type = Type::of(Type::Timestamp); break;
      case RRaw: e.type = Type::of(Type::Raw); break;
      case RRowid: e.type = Type::of(Type::Rowid); break;
      case RBool: e.type = Type::of(Type::Bool); break;
      case RUnknown: e.type = Type{}; break;
      case RRound:
        e.type = arg(0).isDatetime() ? Type::of(Type::Date) : Type::of(Type::Number);
        break;
      case RArg1:
        e.type = arg(0);
        if (e.type.kind == Type::Null && n > 1) e.type = arg(1);
        if (e.type.kind == Type::Char && e.type.literal && (e.text == QLatin1String("NVL") || e.text == QLatin1String("GREATEST") ||
                                                            e.text == QLatin1String("LEAST")))
          e.type.kind = Type::Varchar2;
        break;
      case RArg2:
        e.type = arg(1).kind == Type::Null ? arg(2) : arg(1);
        break;
      case RCoalesce: {
        const Expr* lead = nullptr;
        for (const auto& a : e.args) {
          if (!a->type.known()) continue;
          if (!lead) { lead = a.get(); continue; }
          if (family(lead->type) != family(a->type)) inconsistent(lead->type, a->type, a->pos);
        }
        e.type = lead ? lead->type : Type{};
        break;
      }
      case RDecode:
        e.type = arg(2).kind == Type::Null ? Type::of(Type::Varchar2) : arg(2);
        if (e.type.kind == Type::Char && e.type.literal) e.type.kind = Type::Varchar2;
        break;
    }
  }

  static bool containsAnalytic(const Expr& e) {
    if (e.analytic) return true;
    if (e.kind == EK::Subquery || e.kind == EK::Exists) return false;
    for (const auto& a : e.args) if (a && containsAnalytic(*a)) return true;
    return false;
  }

 public:
  // A canonical text of a resolved expression: equal texts, equal expressions.
  static QString key(const Expr& e) {
    QString k = QString::number(int(e.kind)) + u'[';
    switch (e.kind) {
      case EK::Name:
        if (!e.pseudo.isEmpty()) k += u'P' + e.pseudo;
        else k += QStringLiteral("%1:%2:%3").arg(e.scopeDepth).arg(e.tableIndex).arg(e.column.isEmpty() ? e.parts.join(u'.') : e.column);
        break;
      case EK::Subquery: case EK::Exists: case EK::InSub:
        k += QString::number(quintptr(e.sub.get()));
        break;
      default:
        k += e.text + u'|' + e.parts.join(u'.') + (e.distinct ? u'D' : u'-') + (e.negated ? u'N' : u'-') + e.quant;
        break;
    }
    for (const auto& a : e.args) k += a ? key(*a) : QStringLiteral("_");
    return k + u']';
  }

  // The name Oracle gives a column of an expression: its text, upper case, without blanks.
  static QString exprText(const Expr& e) {
    switch (e.kind) {
      case EK::Number: return e.text;
      case EK::String: return u'\'' + e.text + u'\'';
      case EK::Null: return QStringLiteral("NULL");
      case EK::Bind: return u':' + e.text;
      case EK::Name: return e.parts.join(u'.');
      case EK::Star: return QStringLiteral("*");
      case EK::Neg: return u'-' + exprText(*e.args[0]);
      case EK::Arith: return exprText(*e.args[0]) + e.text + exprText(*e.args[1]);
      case EK::Concat: return exprText(*e.args[0]) + QStringLiteral("||") + exprText(*e.args[1]);
      case EK::Call: {
        QStringList a;
        for (const auto& x : e.args) a << exprText(*x);
        QString head = e.parts.isEmpty() ? e.text : e.parts.join(u'.') + u'.' + e.text;
        return head + u'(' + (e.distinct ? QStringLiteral("DISTINCT") : QString()) + a.join(u',') + u')';
      }
      case EK::SeqValue: return e.parts.join(u'.') + u'.' + e.text;
      default: return QStringLiteral("EXPR");
    }
  }
};

}  // namespace resolvedetail

QString exprKey(const Expr& e) { return resolvedetail::Resolver::key(e); }

bool isBuiltinFunction(const QString& name) { return resolvedetail::functions().contains(name); }

void resolveStatement(Statement& s, const Catalog& cat) {
  if (s.kind == Statement::Combined) return resolveCompound(s, cat);
  resolvedetail::Resolver r(cat);
  r.statement(s);
}

}  // namespace kx::db::sim::sql
