// A hierarchical query block is evaluated as the SQL Language Reference's
// "Hierarchical Queries" orders it: the FROM clause's join (with the WHERE
// clause's join conditions) first, then the roots by START WITH, their
// children by CONNECT BY, and the WHERE clause's other conditions last, on
// the rows the walk made.
//
// The rows of the FROM clause ("kx$cbN") are read where they are when they
// are one table's (numbered by rowid); a view's, an inline view's or a
// join's are numbered in a copy first. The recursion ("kx$cwN") takes the
// deepest row first, siblings by ORDER SIBLINGS BY and then in the order
// they were read, so rows come out depth first as they are made and each
// row's ancestors are the path walked so far (hierarchy.cpp's loop check
// relies on that). The block reads the walk under `alias`: a single
// table's rows keep its alias and column names; a join's columns are
// renamed "kx$<table>$<column>".
#include "platform/db/sim/sql/genhier.h"
#include "platform/db/sim/sql/gentree.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>
#include <algorithm>
#include <functional>

namespace kx::db::sim::sql::gendetail {

namespace hiergen {

[[noreturn]] void notMine(const QString& what) { throw NotHandled{what, false}; }

QString q(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

bool isPseudo(const Expr& e, const char* name) { return e.kind == EK::Name && e.pseudo == QLatin1String(name); }
bool isPath(const Expr& e) { return e.kind == EK::Call && e.parts.isEmpty() && e.text == QLatin1String("SYS_CONNECT_BY_PATH") && !e.over; }
bool hierNode(const Expr& e) {
  return isPseudo(e, "LEVEL") || isPseudo(e, "CONNECT_BY_ISLEAF") || isPseudo(e, "CONNECT_BY_ISCYCLE") || e.kind == EK::Prior ||
         e.kind == EK::ConnectByRoot || isPath(e);
}

// The block's own hierarchical operators and pseudo-columns (not its subqueries').
void ownHier(const Expr& e, std::vector<const Expr*>& out) {
  if (hierNode(e)) {
    out.push_back(&e);
    // CONNECT_BY_ROOT and SYS_CONNECT_BY_PATH are written once for the row; PRIOR's operand is the parent's
    return;
  }
  for (const auto& a : e.args) if (a) ownHier(*a, out);
}

bool hasHier(const Expr& e) {
  std::vector<const Expr*> v;
  ownHier(e, v);
  return !v.empty();
}

bool hasRownumIn(const Expr& e) {
  if (isPseudo(e, "ROWNUM")) return true;
  for (const auto& a : e.args) if (a && hasRownumIn(*a)) return true;
  return false;
}

void conjunctsOf(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == EK::And) {
    conjunctsOf(*e.args[0], out);
    conjunctsOf(*e.args[1], out);
    return;
  }
  out.push_back(&e);
}

void leavesOf(const TableRef& r, std::vector<const TableRef*>& out) {
  if (r.kind == TableRef::Join) {
    if (r.natural || !r.usingCols.isEmpty()) notMine(QStringLiteral("a join of USING or NATURAL with CONNECT BY"));
    leavesOf(*r.left, out);
    leavesOf(*r.right, out);
    return;
  }
  out.push_back(&r);
}

HierRows walkRows(const Block& b, const std::vector<OrderItem>* order, bool siblings, const HierHooks& h, int serial) {
  QHash<const Expr*, QString>& fixed = *h.fixed;
  std::vector<const TableRef*> leaves;
  for (const auto& f : b.from) leavesOf(*f, leaves);
  const bool single = leaves.size() == 1 && b.from.size() == 1;
  const TableRef* one = single ? leaves[0] : nullptr;
  const bool stored = one && one->kind == TableRef::Table && !one->dictionary && !one->view && !one->cte;
  const QString H = single ? h.alias(*one) : QStringLiteral("\"kx$ch%1\"").arg(serial);
  const QString P = QStringLiteral("\"kx$p\""), Q = QStringLiteral("\"kx$q\"");
  const QString base = QStringLiteral("\"kx$cb%1\"").arg(serial), walk = QStringLiteral("\"kx$cw%1\"").arg(serial);
  const auto leafIndex = [&](const TableRef* t) { return int(std::find(leaves.begin(), leaves.end(), t) - leaves.begin()); };
  if (!single)
    for (const SelectItem& it : b.items) if (it.star) notMine(QStringLiteral("* in a hierarchical query of a join"));

  // a column of the FROM clause's rows as the walk keeps it, on the row `row`
  const auto column = [&](const Expr& e, const QString& row) -> QString {
    if (e.pseudo == QLatin1String("ROWID")) {
      if (!stored) notMine(QStringLiteral("ROWID in this hierarchical query"));
      return QStringLiteral("kx_rowid('%1', '%2', %3.\"kx$cbn\")").arg(QString(e.ref->owner).replace(u'\'', QStringLiteral("''")),
                                                                       QString(e.ref->table).replace(u'\'', QStringLiteral("''")), row);
    }
    if (single) return row + u'.' + q(e.column);
    return row + u'.' + q(QStringLiteral("kx$%1$%2").arg(leafIndex(e.ref)).arg(e.column));
  };
  const auto ownColumn = [&](const Expr& e) {
    if (e.kind != EK::Name || !e.ref || leafIndex(e.ref) >= int(leaves.size())) return false;
    return e.pseudo.isEmpty() ? !e.column.isEmpty() : e.pseudo == QLatin1String("ROWID");
  };
  // every column of the block's tables named in `e` (subqueries too), read on `row`
  const auto mapColumns = [&](const Expr& e, const QString& row) {
    eachExpr(e, [&](const Expr& x) { if (ownColumn(x)) fixed.insert(&x, column(x, row)); });
  };

  // ---- the FROM clause's rows
  QStringList fromItems;
  for (const auto& f : b.from) fromItems << h.fromItem(*f);
  std::vector<const Expr*> joinConds;
  if (!single && b.where) {
    // the WHERE clause's join conditions are applied before the walk
    std::vector<const Expr*> all;
    conjunctsOf(*b.where, all);
    for (const Expr* c : all) {
      if (hasHier(*c) || hasRownumIn(*c) || c->sub) continue;
      QSet<int> named;
      bool other = false;
      eachExpr(*c, [&](const Expr& x) {
        if (x.kind == EK::Name && x.pseudo.isEmpty() && x.ref) {
          const int k = leafIndex(x.ref);
          if (k < int(leaves.size())) named.insert(k); else other = true;
        }
        if (x.sub || x.outerJoin) other = true;
      });
      if (named.size() >= 2 && !other) joinConds.push_back(c);
    }
  }
  QString baseSql;
  if (single) {
    baseSql = stored ? QStringLiteral("NOT MATERIALIZED (SELECT %1.*, %1.rowid AS \"kx$cbn\" FROM %2)").arg(H, fromItems[0])
                     : QStringLiteral("MATERIALIZED (SELECT %1.*, ROW_NUMBER() OVER () AS \"kx$cbn\" FROM %2)").arg(H, fromItems[0]);
  } else {
    QStringList cols;
    for (size_t k = 0; k < leaves.size(); ++k)
      for (const ColumnInfo& c : leaves[k]->columns) cols << h.alias(*leaves[k]) + u'.' + q(c.name) + QStringLiteral(" AS ") + q(QStringLiteral("kx$%1$%2").arg(k).arg(c.name));
    if (cols.isEmpty()) notMine(QStringLiteral("a join of tables of unknown columns"));
    QStringList w;
    for (const Expr* c : joinConds) w << h.cond(*c);
    baseSql = QStringLiteral("MATERIALIZED (SELECT %1, ROW_NUMBER() OVER () AS \"kx$cbn\" FROM %2%3)")
                  .arg(cols.join(QStringLiteral(", ")), fromItems.join(QStringLiteral(", ")),
                       w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND ")));
  }

  // ---- the block's expressions: its columns on the walk's rows
  std::vector<const Expr*> roots;   // every expression of the block written on the walk's rows
  for (const SelectItem& it : b.items) if (it.expr) roots.push_back(it.expr.get());
  for (const Expr* x : {b.where.get(), b.having.get(), b.startWith.get(), b.connectBy.get()}) if (x) roots.push_back(x);
  for (const auto& g : b.groupBy) roots.push_back(g.get());
  if (order) for (const OrderItem& o : *order) if (o.expr) roots.push_back(o.expr.get());
  for (const Expr* r : roots) mapColumns(*r, H);
  for (const Expr* x : {b.startWith.get(), b.connectBy.get()})
    if (x && hasRownumIn(*x)) notMine(QStringLiteral("ROWNUM in START WITH or CONNECT BY"));

  // ---- the hierarchical operators and pseudo-columns
  QStringList anchorX, recX, finalX;
  bool leaf = false, cycle = false, prior = false;
  const bool nocycle = b.nocycle;
  // in CONNECT BY, LEVEL is the child's; in START WITH, a root's
  if (b.startWith) {
    std::vector<const Expr*> v;
    ownHier(*b.startWith, v);
    for (const Expr* e : v) {
      if (isPath(*e)) throw SqlError{30002, QStringLiteral("SYS_CONNECT_BY_PATH function is not allowed here"), e->pos};
      if (!isPseudo(*e, "LEVEL")) notMine(QStringLiteral("this operator in START WITH"));
      fixed.insert(e, QStringLiteral("1"));
    }
  }
  {
    std::vector<const Expr*> v;
    ownHier(*b.connectBy, v);
    for (const Expr* e : v) {
      if (isPseudo(*e, "LEVEL")) {
        fixed.insert(e, QStringLiteral("(%1.\"kx$lv\" + 1)").arg(P));
      } else if (e->kind == EK::Prior) {
        // the parent's value: its columns read on the parent's row
        if (hasHier(*e->args[0])) notMine(QStringLiteral("PRIOR of this expression"));
        mapColumns(*e->args[0], P);
        fixed.insert(e, h.value(*e->args[0]));
        mapColumns(*e->args[0], H);
        prior = true;
      } else {
        if (isPath(*e)) throw SqlError{30002, QStringLiteral("SYS_CONNECT_BY_PATH function is not allowed here"), e->pos};
        notMine(QStringLiteral("this operator in CONNECT BY"));
      }
    }
  }
  std::vector<const Expr*> others;
  for (const Expr* x : {b.where.get(), b.having.get()}) if (x) ownHier(*x, others);
  for (const auto& g : b.groupBy) ownHier(*g, others);
  // Error Messages, ORA-30002: the function is taken in the select list and ORDER BY only
  for (const Expr* e : others) if (isPath(*e)) throw SqlError{30002, QStringLiteral("SYS_CONNECT_BY_PATH function is not allowed here"), e->pos};
  for (const SelectItem& it : b.items) if (it.expr) ownHier(*it.expr, others);
  if (order && !siblings) for (const OrderItem& o : *order) if (o.expr) ownHier(*o.expr, others);
  int paths = 0, rootCols = 0;
  for (const Expr* e : others) {
    if (isPseudo(*e, "LEVEL")) {
      fixed.insert(e, H + QStringLiteral(".\"kx$lv\""));
    } else if (isPseudo(*e, "CONNECT_BY_ISLEAF")) {
      leaf = true;
      fixed.insert(e, H + QStringLiteral(".\"kx$leaf\""));
    } else if (isPseudo(*e, "CONNECT_BY_ISCYCLE")) {
      if (!nocycle) throw SqlError{30930, QStringLiteral("NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"), e->pos};
      cycle = true;
      fixed.insert(e, H + QStringLiteral(".\"kx$cyc\""));
    } else if (e->kind == EK::ConnectByRoot) {
      // the root's value, carried down from it
      if (hasHier(*e->args[0])) notMine(QStringLiteral("CONNECT_BY_ROOT of this expression"));
      const QString col = QStringLiteral("\"kx$r%1\"").arg(++rootCols);
      anchorX << h.value(*e->args[0]) + QStringLiteral(" AS ") + col;
      recX << P + u'.' + col;
      fixed.insert(e, H + u'.' + col);
    } else if (isPath(*e)) {
      // the separator and the value of each row from the root down to this one
      if (e->args.size() != 2 || hasHier(*e->args[0]) || hasHier(*e->args[1])) notMine(QStringLiteral("SYS_CONNECT_BY_PATH of this expression"));
      const QString col = QStringLiteral("\"kx$p%1\"").arg(++paths);
      const QString sep = h.text(*e->args[1]), x = h.text(*e->args[0]);
      anchorX << QStringLiteral("kx_concat(%1, kx_cbsep(%1, %2)) AS %3").arg(sep, x, col);
      recX << QStringLiteral("kx_concat(kx_concat(%1.%2, %3), kx_cbsep(%3, %4))").arg(P, col, sep, x);
      fixed.insert(e, QStringLiteral("NULLIF(%1.%2, '')").arg(H, col));
    } else {
      notMine(QStringLiteral("PRIOR outside CONNECT BY"));
    }
  }
  // CONNECT_BY_ISCYCLE: each row numbered (hierarchy.cpp marks the row whose child the loop check cut)
  const bool cyclePath = cycle && nocycle;
  if (cyclePath) {
    anchorX.prepend(QStringLiteral("kx_cbid() AS \"kx$iid\""));
    recX.prepend(QStringLiteral("kx_cbid() AS \"kx$iid\""));
  }

  // ---- the siblings' order: keys of the rows, worked out as each row is made
  QString queueOrder = QStringLiteral("ORDER BY \"kx$lv\" DESC");
  if (siblings && order) {
    int k = 0;
    for (const OrderItem& o : *order) {
      const Expr* key = o.expr.get();
      if (o.selectItem >= 0) {
        if (size_t(o.selectItem) >= b.items.size() || b.items[size_t(o.selectItem)].star) notMine(QStringLiteral("this ORDER SIBLINGS BY key"));
        key = b.items[size_t(o.selectItem)].expr.get();
      }
      if (!key || hasHier(*key) || hasRownumIn(*key)) notMine(QStringLiteral("this ORDER SIBLINGS BY key"));
      mapColumns(*key, H);
      QString v = h.value(*key);
      if (key->type.isNumeric()) v = QStringLiteral("kx_nkey(%1)").arg(v);
      else if (!(key->type.kind == Type::Varchar2 || key->type.kind == Type::Char || key->type.kind == Type::Date)) notMine(QStringLiteral("ORDER SIBLINGS BY of this type"));
      const QString col = QStringLiteral("\"kx$k%1\"").arg(++k);
      anchorX << v + QStringLiteral(" AS ") + col;
      recX << v + QStringLiteral(" AS ") + col;
      // NULLs last ascending and first descending
      const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
      queueOrder += QStringLiteral(", ") + col + (o.desc ? QStringLiteral(" DESC") : QString()) + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
  }
  // (a LIMIT keeps the store from dropping the order when the query around it sorts)
  queueOrder += QStringLiteral(", \"kx$cbn\" LIMIT -1");

  // ---- the walk
  const QString start = b.startWith ? QStringLiteral(" WHERE ") + h.cond(*b.startWith) : QString();
  QString on = h.cond(*b.connectBy);
  if (prior) {
    // the child among the ancestors of the row expanded: ORA-01436, or cut under NOCYCLE
    on += QStringLiteral(" AND kx_cbwalk(0, %1.\"kx$lv\", %1.\"kx$cbn\", %2.\"kx$cbn\", %3, %4)")
              .arg(P, H, nocycle ? QStringLiteral("1") : QStringLiteral("0"), cyclePath ? P + QStringLiteral(".\"kx$iid\"") : QStringLiteral("0"));
  }
  // a runaway hierarchy ends with ORA-30009 instead of filling memory (counted per child added)
  on += QStringLiteral(" AND kx_cbcap(0, %1.\"kx$cbn\")").arg(H);
  // the value of the next row depth first: a frame of that row alone lets the rows out one behind the walk
  const auto next = [&](const QString& x) { return QStringLiteral("FIRST_VALUE(%1) OVER (ROWS BETWEEN 1 FOLLOWING AND 1 FOLLOWING)").arg(x); };
  if (leaf) finalX << QStringLiteral("kx_cbleaf(%1, %2.\"kx$lv\") AS \"kx$leaf\"").arg(next(Q + QStringLiteral(".\"kx$lv\"")), Q);
  if (cycle) finalX << QStringLiteral("kx_cbcyc(%1.\"kx$iid\", %2) AS \"kx$cyc\"").arg(Q, next(Q + QStringLiteral(".\"kx$iid\"")));
  const auto extra = [](const QStringList& x) { return x.isEmpty() ? QString() : QStringLiteral(", ") + x.join(QStringLiteral(", ")); };
  HierRows r;
  r.alias = H;
  // (written by joining: the conditions' text may hold anything)
  r.from = QStringLiteral("(WITH RECURSIVE ") + base + QStringLiteral(" AS ") + baseSql + QStringLiteral(", ") + walk + QStringLiteral(" AS (SELECT ") + H +
           QStringLiteral(".*, 1 AS \"kx$lv\"") + extra(anchorX) + QStringLiteral(" FROM ") + base + QStringLiteral(" AS ") + H + start +
           QStringLiteral(" UNION ALL SELECT ") + H + QStringLiteral(".*, ") + P + QStringLiteral(".\"kx$lv\" + 1") + extra(recX) + QStringLiteral(" FROM ") + walk +
           QStringLiteral(" AS ") + P + QStringLiteral(" JOIN ") + base + QStringLiteral(" AS ") + H + QStringLiteral(" ON ") + on + u' ' + queueOrder +
           QStringLiteral(") SELECT ") + Q + QStringLiteral(".*, kx_cbseq(0) AS \"kx$ord\"") + extra(finalX) + QStringLiteral(" FROM ") + walk +
           QStringLiteral(" AS ") + Q + QStringLiteral(") AS ") + H;
  return r;
}

bool selfNaming(const Cte& c) {
  if (c.query->block || !c.query->right) return false;
  const auto self = [&](const TableRef& r) { return r.kind == TableRef::Table && r.cte && r.schema.isEmpty() && r.name == c.name; };
  int direct = 0, anywhere = 0;
  const Query& rq = *c.query->right;
  std::function<void(const Query&, bool)> count = [&](const Query& qu, bool top) {
    for (const Cte& w : qu.with) count(*w.query, false);
    if (qu.left) count(*qu.left, false);
    if (qu.right) count(*qu.right, false);
    if (!qu.block) return;
    std::function<void(const TableRef&)> ref = [&](const TableRef& r) {
      if (r.left) ref(*r.left);
      if (r.right) ref(*r.right);
      if (r.sub) count(*r.sub, false);
      if (self(r)) { ++anywhere; if (top) ++direct; }
    };
    for (const auto& f : qu.block->from) ref(*f);
    eachExpr(qu, [&](const Expr& e) { if (e.sub) count(*e.sub, false); });
  };
  count(rq, true);
  if (anywhere == 0) return false;
  const int pos = rq.pos;
  // Error Messages: ORA-32042, ORA-32490, ORA-32486
  if (!rq.block || direct == 0)
    throw SqlError{32042, QStringLiteral("recursive WITH clause must reference itself directly in one of the UNION ALL branches"), pos};
  if (anywhere > 1) throw SqlError{32490, QStringLiteral("recursive query name referenced more than once in recursive branch of recursive WITH clause element"), pos};
  const Block& b = *rq.block;
  bool unsupported = b.distinct || b.grouped || !b.groupBy.empty() || b.having || b.connectBy || !rq.orderBy.empty() || rq.offset || rq.hasFetch;
  for (const SelectItem& it : b.items)
    if (it.expr) eachExpr(*it.expr, [&](const Expr& e) { if (e.aggregate || e.analytic || e.over) unsupported = true; });
  if (unsupported) throw SqlError{32486, QStringLiteral("unsupported operation in recursive branch of recursive WITH clause"), pos};
  return true;
}

}  // namespace hiergen

HierRows hierarchicalRows(const Block& b, const std::vector<OrderItem>* order, bool siblings, const HierHooks& h, int serial) {
  return hiergen::walkRows(b, order, siblings, h, serial);
}

bool recursiveWith(const Cte& c) { return hiergen::selfNaming(c); }

}  // namespace kx::db::sim::sql::gendetail
