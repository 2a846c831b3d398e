#include "platform/db/sim/sql/gendml.h"
#include "platform/db/sim/sql/parser.h"

namespace kx::db::sim::sql::gendml {

namespace {

QString quoted(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

bool marked(const Expr& e) {
  if (e.kind == EK::Name && e.outerJoin) return true;
  for (const auto& a : e.args) if (a && marked(*a)) return true;
  return false;
}

[[noreturn]] void notAllowedHere(const Expr& e) { throw SqlError{30563, QStringLiteral("outer join operator (+) is not allowed here"), e.pos}; }

void query(const Query& q);

// the queries an expression holds
void expr(const Expr& e) {
  if (e.sub) query(*e.sub);
  for (const auto& a : e.args) if (a) expr(*a);
}

void from(const TableRef& t) {
  if (t.sub) query(*t.sub);
  if (t.left) from(*t.left);
  if (t.right) from(*t.right);
  if (t.on) expr(*t.on);
}

// Error Messages, ORA-30563: (+) is not allowed in a select list or ORDER BY
void query(const Query& q) {
  for (const Cte& c : q.with) if (c.query) query(*c.query);
  if (q.left) query(*q.left);
  if (q.right) query(*q.right);
  for (const OrderItem& o : q.orderBy) {
    if (o.expr && marked(*o.expr)) notAllowedHere(*o.expr);
    if (o.expr) expr(*o.expr);
  }
  if (!q.block) return;
  const Block& b = *q.block;
  for (const SelectItem& it : b.items) {
    if (!it.expr) continue;
    if (marked(*it.expr)) notAllowedHere(*it.expr);
    expr(*it.expr);
  }
  for (const auto& f : b.from) if (f) from(*f);
  if (b.where) expr(*b.where);
  if (b.having) expr(*b.having);
  for (const auto& g : b.groupBy) if (g) expr(*g);
}

}  // namespace

void checkOuterMarks(const Statement& s) {
  if (s.query) query(*s.query);
  for (const auto& v : s.values) if (v) expr(*v);
  for (const SetItem& it : s.set) if (it.value) expr(*it.value);
  if (s.where) expr(*s.where);
  for (const auto& r : s.returning) if (r) expr(*r);
}

QStringList setAssignments(const SetItem& it, const QString& rows, const StoredFn& stored) {
  QStringList out;
  if (it.isDefault) {
    // the column's default as an INSERT that leaves the column out takes it;
    // NULL when it has none (UPDATE, update_set_clause: DEFAULT)
    for (const QString& c : it.columns)
      out << quoted(c) + QStringLiteral(" = ") + (it.storeDefault.isEmpty() ? QStringLiteral("NULL") : u'(' + it.storeDefault + u')');
    return out;
  }
  // (c1, c2, ...) = (subquery): each column from its place in the one row the
  // subquery returns; no row sets them NULL, a second row is ORA-01427
  for (int k = 0; k < it.columns.size(); ++k) {
    const QString v = QStringLiteral("(SELECT kx_single(\"kx$s\".\"kx$c%1\") FROM (%2) AS \"kx$s\")").arg(k + 1).arg(rows);
    out << quoted(it.columns[k]) + QStringLiteral(" = ") + stored(it.columns[k], v);
  }
  return out;
}

}  // namespace kx::db::sim::sql::gendml
