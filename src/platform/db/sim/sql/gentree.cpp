#include "platform/db/sim/sql/gentree.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>
#include <algorithm>
#include <functional>

namespace kx::db::sim::sql::gendetail {

namespace {
[[noreturn]] void notMine(const QString& what) { throw NotHandled{what, false}; }
}  // namespace

// Whether the generator takes the query: tables of schemas, views and the
// dictionary's views of known column types, inline views and WITH queries; no hierarchy,
// analytic functions, sequences or row pseudo-columns.
void TreeFacts::supported(const Query& qu, bool top) {
  for (const Cte& c : qu.with) supported(*c.query, false);
  if (!top && (!qu.orderBy.empty() || qu.offset || qu.hasFetch)) notMine(QStringLiteral("ORDER BY or FETCH in a subquery"));
  if (!qu.block) {
    if (qu.left) supported(*qu.left, false);
    if (qu.right) supported(*qu.right, false);
    return;
  }
  const Block& b = *qu.block;
  for (const Expr* x : {b.startWith.get(), b.connectBy.get()}) if (x) plainOnly(*x);
  std::function<void(const TableRef&)> leaves = [&](const TableRef& r) {
    if (r.kind == TableRef::Join) {
      if (r.on) plainOnly(*r.on);
      leaves(*r.left);
      leaves(*r.right);
      return;
    }
    if (r.kind == TableRef::Subquery) {
      // an ordered inline view: its order numbers the rows of the block that
      // reads it (the top-N form) and is theirs where that block keeps it
      const bool ordered = !r.sub->orderBy.empty() && !r.sub->offset && !r.sub->hasFetch;
      supported(*r.sub, ordered);
      return;
    }
    if (r.kind != TableRef::Table || r.columns.empty()) notMine(QStringLiteral("a query of this table"));
    // the dictionary's views are read as any view: by their columns' Oracle types
    if (r.view || r.cte || r.dictionary)
      for (const ColumnInfo& c : r.columns)
        if (!c.type.known()) notMine(QStringLiteral("a view of columns of unknown type"));
  };
  for (const auto& f : b.from) leaves(*f);
  if (b.from.empty()) notMine(QStringLiteral("a query without a table"));
  for (const SelectItem& it : b.items)
    if (it.expr && hasOuterMark(*it.expr)) throw SqlError{30563, QStringLiteral("outer join operator (+) is not allowed here"), it.expr->pos};
  for (const OrderItem& o : qu.orderBy)
    if (o.expr && hasOuterMark(*o.expr)) throw SqlError{30563, QStringLiteral("outer join operator (+) is not allowed here"), o.expr->pos};
  for (const SelectItem& it : b.items) if (it.expr) plainOnly(*it.expr);
  if (b.where) {
    // (+) marks the WHERE clause's conditions: the joins they make, or Oracle's error
    outerJoins(b);
    plainOnly(*b.where, true);
  }
  for (const auto& g : b.groupBy) plainOnly(*g);
  if (b.having) plainOnly(*b.having);
  for (const OrderItem& o : qu.orderBy) if (o.expr && o.selectItem < 0) plainOnly(*o.expr);
}

// The values of the session and the clock written without parentheses:
// the same in every row of a statement.
bool TreeFacts::sessionValue(const QString& pseudo) {
  static const QSet<QString> s = {QStringLiteral("SYSDATE"), QStringLiteral("USER"), QStringLiteral("UID"), QStringLiteral("SYSTIMESTAMP"),
                                  QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP"),
                                  QStringLiteral("SESSIONTIMEZONE"), QStringLiteral("DBTIMEZONE")};
  return s.contains(pseudo);
}

// What queries through here take: subqueries and aggregates, but no
// analytic functions, sequences or row pseudo-columns.
void TreeFacts::plainOnly(const Expr& e, bool marks) {
  if (e.outerJoin && !marks) notMine(QStringLiteral("(+)"));
  switch (e.kind) {
    case EK::SeqValue:
      // where a query may draw a number the resolver has checked
      break;
    case EK::Name:
      // (the hierarchical pseudo-columns the resolver has checked belong to a block with CONNECT BY)
      if (!e.pseudo.isEmpty() && !sessionValue(e.pseudo) && e.pseudo != QLatin1String("ROWNUM") && e.pseudo != QLatin1String("LEVEL") &&
          e.pseudo != QLatin1String("CONNECT_BY_ISLEAF") && e.pseudo != QLatin1String("CONNECT_BY_ISCYCLE") && !tableRowid(e))
        notMine(e.pseudo);
      break;
    case EK::Call:
      if (e.withinGroup) {
        // LISTAGG as an aggregate; as an analytic function it is not taken here
        if (e.over || e.text != QLatin1String("LISTAGG") || !e.parts.isEmpty()) notMine(QStringLiteral("WITHIN GROUP"));
        for (const OrderItem& o : *e.withinGroup) if (o.expr) plainOnly(*o.expr, marks);
      }
      break;
    default:
      break;
  }
  if (e.sub) supported(*e.sub, false);
  for (const auto& a : e.args) if (a) plainOnly(*a, marks);
}

std::vector<const TableRef*> TreeFacts::leavesOf(const Block& b) {
  std::vector<const TableRef*> out;
  std::function<void(const TableRef&)> walk = [&](const TableRef& r) {
    if (r.kind == TableRef::Join) { walk(*r.left); walk(*r.right); return; }
    out.push_back(&r);
  };
  for (const auto& f : b.from) walk(*f);
  return out;
}

bool TreeFacts::namesOwnColumn(const Expr& e, const Block& b) {
  const std::vector<const TableRef*> own = leavesOf(b);
  std::function<bool(const Expr&)> walk = [&](const Expr& x) -> bool {
    if (x.kind == EK::Name && x.ref && std::find(own.begin(), own.end(), x.ref) != own.end()) return true;
    for (const auto& a : x.args) if (a && walk(*a)) return true;
    return false;
  };
  return walk(e);
}

// ---- ROWNUM
bool TreeFacts::hasRownum(const Expr& e) {
  if (e.kind == EK::Name && e.pseudo == QLatin1String("ROWNUM")) return true;
  for (const auto& a : e.args) if (a && hasRownum(*a)) return true;
  return false;
}

// A condition on ROWNUM and values alone (no column, no subquery).
bool TreeFacts::rownumOnly(const Expr& e) {
  if (e.sub) return false;
  if (e.kind == EK::Name && e.pseudo != QLatin1String("ROWNUM")) return false;
  if (e.kind == EK::Call && e.over) return false;
  for (const auto& a : e.args) if (a && !rownumOnly(*a)) return false;
  return true;
}

void TreeFacts::conjuncts(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == EK::And) {
    conjuncts(*e.args[0], out);
    conjuncts(*e.args[1], out);
    return;
  }
  out.push_back(&e);
}

bool TreeFacts::blockUsesRownum(const Block& b) {
  for (const SelectItem& it : b.items) if (it.expr && hasRownum(*it.expr)) return true;
  return b.where && hasRownum(*b.where);
}

bool TreeFacts::rownumFilter(const Block& b) {
  if (!b.where) return false;
  std::vector<const Expr*> c;
  conjuncts(*b.where, c);
  for (const Expr* x : c) if (hasRownum(*x)) return true;
  return false;
}

// Whether the block names a column of an enclosing query (anywhere in it).
bool TreeFacts::outerName(const Expr& e) {
  if (e.kind == EK::Name && e.pseudo.isEmpty() && e.scopeDepth > 0) return true;
  for (const auto& a : e.args) if (a && outerName(*a)) return true;
  if (e.sub && outerNameIn(*e.sub)) return true;
  return false;
}

bool TreeFacts::outerNameIn(const Query& qu) {
  if (!qu.block) return (qu.left && outerNameIn(*qu.left)) || (qu.right && outerNameIn(*qu.right));
  return correlated(*qu.block);
}

bool TreeFacts::correlated(const Block& b) {
  for (const SelectItem& it : b.items) if (it.expr && outerName(*it.expr)) return true;
  if (b.where && outerName(*b.where)) return true;
  std::function<bool(const TableRef&)> from = [&](const TableRef& r) -> bool {
    if (r.kind == TableRef::Join) return from(*r.left) || from(*r.right) || (r.on && outerName(*r.on));
    return r.kind == TableRef::Subquery && outerNameIn(*r.sub);
  };
  for (const auto& f : b.from) if (from(*f)) return true;
  return false;
}

bool TreeFacts::exprDraws(const Expr& e) {
  if (e.kind == EK::SeqValue) return true;
  for (const auto& a : e.args) if (a && exprDraws(*a)) return true;
  return false;
}

bool TreeFacts::drawsNumbers(const Block& b) {
  for (const SelectItem& it : b.items) if (it.expr && exprDraws(*it.expr)) return true;
  return false;
}

bool TreeFacts::exprHasAnalytic(const Expr& e) {
  if (e.over) return true;
  for (const auto& a : e.args) if (a && exprHasAnalytic(*a)) return true;
  return false;
}

bool TreeFacts::hasAnalytic(const Block& b) {
  for (const SelectItem& it : b.items) if (it.expr && exprHasAnalytic(*it.expr)) return true;
  return false;
}

bool TreeFacts::hasColumn(const TableRef& t, const QString& c) {
  if (t.kind == TableRef::Join) return hasColumn(*t.left, c) || hasColumn(*t.right, c);
  for (const ColumnInfo& x : t.columns) if (x.name == c) return true;
  return false;
}

Type TreeFacts::columnType(const TableRef& t, const QString& c) {
  if (t.kind == TableRef::Join) return hasColumn(*t.left, c) ? columnType(*t.left, c) : columnType(*t.right, c);
  for (const ColumnInfo& x : t.columns) if (x.name == c) return x.type;
  return {};
}

void TreeFacts::leavesWith(const TableRef& t, const QString& c, std::vector<const TableRef*>& out) {
  if (t.kind == TableRef::Join) { leavesWith(*t.left, c, out); leavesWith(*t.right, c, out); return; }
  if (hasColumn(t, c)) out.push_back(&t);
}

// A text value that can never be '' in the store (so needs no turning of
// '' into NULL): a non-empty literal, NULL, a number, text joined to a
// non-empty literal, DECODE whose results are all such, TO_CHAR of a date
// by a format that writes digits.
bool TreeFacts::neverEmpty(const Expr& e) {
  switch (e.kind) {
    case EK::String: return !e.text.isEmpty();
    case EK::Null: case EK::Number: return true;
    case EK::Concat:
      for (const auto& a : e.args) if (a && a->kind == EK::String && !a->text.isEmpty()) return true;
      return false;
    case EK::Call:
      if (!e.parts.isEmpty() || e.over || e.withinGroup) return false;
      if (e.text == QLatin1String("DECODE") && e.args.size() >= 3) {
        for (size_t k = 2; k < e.args.size(); k += 2) if (!neverEmpty(*e.args[k])) return false;
        return e.args.size() % 2 == 1 || neverEmpty(*e.args.back());
      }
      if (e.text == QLatin1String("TO_CHAR") && e.args.size() == 2 && e.args[0]->type.kind == Type::Date && e.args[1]->kind == EK::String) {
        const QString f = e.args[1]->text.toUpper();
        return f.contains(QLatin1String("YYYY")) || f.contains(QLatin1String("DD")) || f.contains(QLatin1String("HH")) || f.contains(QLatin1String("MI"));
      }
      return false;
    default:
      return false;
  }
}

bool TreeFacts::tableRowid(const Expr& e) {
  return e.kind == EK::Name && e.pseudo == QLatin1String("ROWID") && e.ref && e.ref->kind == TableRef::Table && !e.ref->dictionary;
}

void eachExpr(const Expr& e, const std::function<void(const Expr&)>& f) {
  f(e);
  for (const auto& a : e.args) if (a) eachExpr(*a, f);
  if (e.sub) eachExpr(*e.sub, f);
  if (e.over) {
    for (const auto& p : e.over->partition) eachExpr(*p, f);
    for (const OrderItem& o : e.over->order) if (o.expr) eachExpr(*o.expr, f);
  }
  if (e.withinGroup) for (const OrderItem& o : *e.withinGroup) if (o.expr) eachExpr(*o.expr, f);
}
static void eachRef(const TableRef& r, const std::function<void(const Expr&)>& f) {
  if (r.left) eachRef(*r.left, f);
  if (r.right) eachRef(*r.right, f);
  if (r.on) eachExpr(*r.on, f);
  if (r.sub) eachExpr(*r.sub, f);
}
void eachExpr(const Query& q, const std::function<void(const Expr&)>& f) {
  for (const Cte& c : q.with) eachExpr(*c.query, f);
  if (q.left) eachExpr(*q.left, f);
  if (q.right) eachExpr(*q.right, f);
  for (const OrderItem& o : q.orderBy) if (o.expr) eachExpr(*o.expr, f);
  if (q.offset) eachExpr(*q.offset, f);
  if (q.fetch) eachExpr(*q.fetch, f);
  if (!q.block) return;
  const Block& b = *q.block;
  for (const SelectItem& it : b.items) if (it.expr) eachExpr(*it.expr, f);
  for (const auto& r : b.from) eachRef(*r, f);
  for (const Expr* x : {b.where.get(), b.startWith.get(), b.connectBy.get(), b.having.get()}) if (x) eachExpr(*x, f);
  for (const auto& g : b.groupBy) eachExpr(*g, f);
}

}  // namespace kx::db::sim::sql::gendetail
