#include "platform/db/sim/sql/gendml.h"
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/parser.h"
#include <sqlite3.h>
#include <vector>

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

// ---- DML on a view: the view's column references turned into its table's
struct Remap {
  const TableRef* from = nullptr;
  const TableRef* to = nullptr;
  const std::vector<QString>* base = nullptr;   // the table's column under each view column ("" for an expression)
  const std::vector<ColumnInfo>* viewColumns = nullptr;
  const std::vector<int>* itemOf = nullptr;     // each view column's select item (-1 under a *)
  const QString* viewText = nullptr;
  const Catalog* cat = nullptr;
  bool plain = false;                           // the same columns under another reference

  void query(Query& q) {
    for (Cte& c : q.with) if (c.query) query(*c.query);
    if (q.left) query(*q.left);
    if (q.right) query(*q.right);
    for (OrderItem& o : q.orderBy) if (o.expr) expr(*o.expr);
    if (q.offset) expr(*q.offset);
    if (q.fetch) expr(*q.fetch);
    if (!q.block) return;
    Block& b = *q.block;
    for (SelectItem& it : b.items) if (it.expr) expr(*it.expr);
    for (auto& f : b.from) if (f) table(*f);
    for (ExprPtr* e : {&b.where, &b.startWith, &b.connectBy, &b.having}) if (*e) expr(**e);
    for (auto& g : b.groupBy) if (g) expr(*g);
  }
  void table(TableRef& t) {
    if (t.sub) query(*t.sub);
    if (t.left) table(*t.left);
    if (t.right) table(*t.right);
    if (t.on) expr(*t.on);
  }
  void expr(Expr& e) {
    if (e.ref == from && plain) {
      e.ref = to;
    } else if (e.ref == from) {
      if (!e.pseudo.isEmpty() || e.kind != EK::Name) throw NotHandled{QStringLiteral("this pseudo-column of a view in DML"), false};
      size_t k = 0;
      while (k < viewColumns->size() && (*viewColumns)[k].name != e.column) ++k;
      if (k >= base->size()) throw NotHandled{QStringLiteral("DML on this view"), false};
      if ((*base)[k].isEmpty()) {
        // an expression of the view read by the statement: the view's expression
        // itself, from a fresh reading of the view, over the table
        const int item = (*itemOf)[k];
        if (item < 0) throw NotHandled{QStringLiteral("DML on this view"), false};
        Statement fresh = parseStatement(*viewText);
        resolveStatement(fresh, *cat);
        Block& fb = *fresh.query->block;
        ExprPtr x = std::move(fb.items[size_t(item)].expr);
        Remap again{fb.from[0].get(), to};
        again.plain = true;
        again.expr(*x);
        e = std::move(*x);
        return;
      }
      e.ref = to;
      e.column = (*base)[k];
    }
    if (e.sub) query(*e.sub);
    for (auto& a : e.args) if (a) expr(*a);
    if (e.over) {
      for (auto& p : e.over->partition) if (p) expr(*p);
      for (OrderItem& o : e.over->order) if (o.expr) expr(*o.expr);
    }
    if (e.withinGroup) for (OrderItem& o : *e.withinGroup) if (o.expr) expr(*o.expr);
  }
};

bool hasAnalyticOrRownum(const Expr& e) {
  if (e.analytic || e.pseudo == QLatin1String("ROWNUM")) return true;
  for (const auto& a : e.args) if (a && hasAnalyticOrRownum(*a)) return true;
  return false;
}

[[noreturn]] void notLegal() { throw SqlError{1732, QStringLiteral("data manipulation operation not legal on this view"), 0}; }
[[noreturn]] void virtualColumn(int pos) { throw SqlError{1733, QStringLiteral("virtual column not allowed here"), pos}; }

}  // namespace

void onViewsTable(Statement& s, Statement& view, const Catalog& cat) {
  TableRef& t = *s.target;
  QString text;
  int option = 0;
  if (!cat.viewSource || !cat.viewSource(t.owner, t.table, text, option)) throw NotHandled{QStringLiteral("DML on this view"), false};
  // Error Messages, ORA-42399: no DML on a view created WITH READ ONLY
  if (option == 1) throw SqlError{42399, QStringLiteral("cannot perform a DML operation on a read-only view"), t.pos};
  // the view's names as its owner's
  if (t.owner != cat.schema) throw NotHandled{QStringLiteral("DML on another schema's view"), false};
  view = parseStatement(text);
  if (view.kind != Statement::Select) throw NotHandled{QStringLiteral("DML on this view"), false};
  resolveStatement(view, cat);
  Query& q = *view.query;
  // Notes on Updatable Views: no set operator, DISTINCT, aggregate or
  // analytic function, GROUP BY, ORDER BY, CONNECT BY or START WITH, and no
  // subquery in the select list
  if (!q.block || !q.orderBy.empty() || q.offset || q.hasFetch) notLegal();
  if (!q.with.empty()) throw NotHandled{QStringLiteral("DML on a view with a WITH clause"), false};
  Block& b = *q.block;
  if (b.distinct || b.grouped || b.hasGroupBy || b.having || b.connectBy || b.startWith) notLegal();
  for (const SelectItem& it : b.items)
    if (it.expr && (it.expr->aggregate || hasAnalyticOrRownum(*it.expr) || it.expr->kind == EK::Subquery)) notLegal();
  if (b.from.size() != 1 || b.from[0]->kind != TableRef::Table) throw NotHandled{QStringLiteral("DML on a join view"), false};
  if (b.from[0]->view || b.from[0]->dictionary || b.from[0]->cte || b.from[0]->columns.empty())
    throw NotHandled{QStringLiteral("DML on a view of a view"), false};
  if (b.where && hasAnalyticOrRownum(*b.where)) throw NotHandled{QStringLiteral("DML on a view that numbers its rows"), false};
  // each view column's table column, or none for an expression
  std::vector<QString> base;
  std::vector<int> itemOf;
  for (const SelectItem& it : b.items) {
    if (it.star) {
      for (const ColumnInfo& c : b.from[0]->columns) {
        base.push_back(c.name);
        itemOf.push_back(-1);
      }
      continue;
    }
    const Expr& e = *it.expr;
    itemOf.push_back(int(&it - b.items.data()));
    base.push_back(e.kind == EK::Name && e.pseudo.isEmpty() && e.scopeDepth == 0 && e.ref == b.from[0].get() ? e.column : QString());
  }
  if (base.size() != t.columns.size()) throw NotHandled{QStringLiteral("DML on this view"), false};
  auto baseOf = [&](const QString& c) {
    for (size_t k = 0; k < t.columns.size(); ++k)
      if (t.columns[k].name == c) return base[k];
    return QString();
  };
  // INSERT and UPDATE name only columns of the table: an expression of the
  // view is ORA-01733 virtual column not allowed here
  if (s.kind == Statement::Insert) {
    QStringList cols = s.columns;
    if (cols.isEmpty()) for (const ColumnInfo& c : t.columns) cols << c.name;
    QStringList mapped;
    for (const QString& c : cols) {
      const QString m = baseOf(c);
      if (m.isEmpty()) virtualColumn(t.pos);
      mapped << m;
    }
    s.columns = mapped;
  }
  for (SetItem& it : s.set)
    for (QString& c : it.columns) {
      const QString m = baseOf(c);
      if (m.isEmpty()) virtualColumn(t.pos);
      c = m;
    }
  // the table stands where the view stood; the statement's rows are the view's
  TableRefPtr table = std::move(b.from[0]);
  Remap r{&t, table.get(), &base, &t.columns, &itemOf, &text, &cat};
  for (auto& v : s.values) if (v) r.expr(*v);
  for (SetItem& it : s.set) if (it.value) r.expr(*it.value);
  if (s.where) r.expr(*s.where);
  for (auto& e : s.returning) if (e) r.expr(*e);
  if (s.query) r.query(*s.query);
  if (b.where && s.kind != Statement::Insert) {
    if (s.where) {
      auto both = std::make_unique<Expr>();
      both->kind = EK::And;
      both->type = Type::of(Type::Bool);
      both->args.push_back(std::move(b.where));
      both->args.push_back(std::move(s.where));
      s.where = std::move(both);
    } else {
      s.where = std::move(b.where);
    }
  }
  // the view's own reference stays alive beside its query for what still names it
  view.target = std::move(s.target);
  s.target = std::move(table);
}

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

namespace {

// The counts of a view's rows taken before each INSERT or UPDATE through it
// WITH CHECK OPTION; a statement a trigger runs inside another takes and
// gives back its own above the outer one's.
struct ViewCounts {
  std::vector<sqlite3_int64> before;
};

// kx_viewchk(n): keeps the count before the change. kx_viewchk(n, added):
// the count after it; fewer than the kept count and the rows the statement
// added is a row written outside the view.
void viewCheck(sqlite3_context* c, int argc, sqlite3_value** v) {
  auto* m = static_cast<ViewCounts*>(sqlite3_user_data(c));
  const sqlite3_int64 n = sqlite3_value_int64(v[0]);
  if (argc == 1) {
    m->before.push_back(n);
    sqlite3_result_int64(c, n);
    return;
  }
  if (m->before.empty()) {
    sqlite3_result_error(c, "ORA-00600: internal error code, arguments: [kx_viewchk]", -1);
    return;
  }
  const sqlite3_int64 was = m->before.back();
  m->before.pop_back();
  // Error Messages, ORA-01402: view WITH CHECK OPTION where-clause violation
  if (n - was < sqlite3_value_int64(v[1])) {
    sqlite3_result_error(c, "ORA-01402: view WITH CHECK OPTION where-clause violation", -1);
    return;
  }
  sqlite3_result_int(c, 1);
}

}  // namespace

void registerViewCheckFunctions(sqlite3* db) {
  auto* m = new ViewCounts;
  sqlite3_create_function_v2(db, "kx_viewchk", -1, SQLITE_UTF8, m, viewCheck, nullptr, nullptr, [](void* p) { delete static_cast<ViewCounts*>(p); });
}

void addViewCheck(const Statement& s, const Statement& view, const Catalog& cat, Generated& gen) {
  if (s.kind != Statement::Insert && s.kind != Statement::Update) return;
  if (!view.target || !s.target) return;
  QString text;
  int option = 0;
  if (!cat.viewSource || !cat.viewSource(view.target->owner, view.target->table, text, option) || option != 2) return;
  // the rows the view shows, counted over its table before and after the
  // change: an UPDATE changes only rows the view shows, so a row it moves
  // out leaves fewer; an INSERT must add to the view every row it adds to
  // the table (SQL Language Reference, CREATE VIEW, WITH CHECK OPTION)
  Statement fresh = parseStatement(text);
  resolveStatement(fresh, cat);
  Statement count = parseStatement(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(s.target->owner) + u'.' + quoted(s.target->table));
  resolveStatement(count, cat);
  Block& vb = *fresh.query->block;
  Block& cb = *count.query->block;
  if (vb.where) {
    Remap r{vb.from[0].get(), cb.from[0].get()};
    r.plain = true;
    r.expr(*vb.where);
    cb.where = std::move(vb.where);
  }
  const Generated g = generateStatement(count);
  for (const auto& n : g.nested) gen.nested << n;
  gen.before.push_back({QStringLiteral("SELECT kx_viewchk((%1))").arg(g.sql), g.bindOrder, false});
  const QString added = s.kind == Statement::Insert ? QStringLiteral("changes()") : QStringLiteral("0");
  gen.after.push_back({QStringLiteral("SELECT kx_viewchk((%1), %2)").arg(g.sql, added), g.bindOrder, false});
}

}  // namespace kx::db::sim::sql::gendml
