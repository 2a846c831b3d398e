#include "platform/db/sim/sql/grouping.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>
#include <algorithm>

namespace kx::db::sim::sql {

namespace groupingdetail {

using Sets = std::vector<std::vector<int>>;

void tooMany(size_t limit) {
  throw NotHandled{QStringLiteral("GROUP BY of more than %1 grouping sets").arg(limit), true};
}

// ROLLUP(a, b, c): (a, b, c), (a, b), (a), ()
Sets rollup(const Sets& lists) {
  Sets out;
  for (size_t n = lists.size() + 1; n-- > 0;) {
    std::vector<int> s;
    for (size_t k = 0; k < n; ++k) s.insert(s.end(), lists[k].begin(), lists[k].end());
    out.push_back(std::move(s));
  }
  return out;
}

// CUBE(a, b): (a, b), (a), (b), () -- every combination, the fullest first
Sets cube(const Sets& lists, size_t limit) {
  if (lists.size() >= 31 || (size_t(1) << lists.size()) > limit) tooMany(limit);
  const size_t n = lists.size();
  Sets out;
  for (size_t m = (size_t(1) << n); m-- > 0;) {
    std::vector<int> s;
    for (size_t k = 0; k < n; ++k)
      if (m & (size_t(1) << (n - 1 - k))) s.insert(s.end(), lists[k].begin(), lists[k].end());
    out.push_back(std::move(s));
  }
  return out;
}

Sets setsOf(const GroupingElement& e, size_t limit) {
  switch (e.kind) {
    case GroupingElement::Plain: return Sets{e.lists.empty() ? std::vector<int>{} : e.lists[0]};
    case GroupingElement::Rollup: return rollup(e.lists);
    case GroupingElement::Cube: return cube(e.lists, limit);
    case GroupingElement::Sets: {
      Sets out;
      for (const GroupingElement& m : e.members) {
        Sets s = setsOf(m, limit);
        out.insert(out.end(), s.begin(), s.end());
        if (out.size() > limit) tooMany(limit);
      }
      return out;
    }
  }
  return {};
}

[[noreturn]] void err(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }

bool isSubquery(const Expr& e) { return e.kind == EK::Subquery || e.kind == EK::Exists; }

}  // namespace groupingdetail


std::vector<std::vector<int>> expandGroupings(const std::vector<GroupingElement>& elems, size_t limit) {
  groupingdetail::Sets out{std::vector<int>{}};
  for (const GroupingElement& e : elems) {
    const groupingdetail::Sets add = groupingdetail::setsOf(e, limit);
    if (out.size() * add.size() > limit) groupingdetail::tooMany(limit);
    groupingdetail::Sets next;
    for (const auto& a : out)
      for (const auto& b : add) {
        std::vector<int> s = a;
        s.insert(s.end(), b.begin(), b.end());
        next.push_back(std::move(s));
      }
    out = std::move(next);
  }
  return out;
}

bool isGroupingFunction(const QString& n) {
  return n == QLatin1String("GROUPING") || n == QLatin1String("GROUPING_ID") || n == QLatin1String("GROUP_ID");
}

bool holdsAggregate(const Expr& e) {
  if (e.aggregate) return true;
  if (groupingdetail::isSubquery(e)) return false;
  for (const auto& a : e.args) if (a && holdsAggregate(*a)) return true;
  return false;
}

bool holdsNestedAggregate(const Expr& e) {
  if (groupingdetail::isSubquery(e)) return false;
  if (e.aggregate)
    for (const auto& a : e.args) if (a && holdsAggregate(*a)) return true;
  for (const auto& a : e.args) if (a && holdsNestedAggregate(*a)) return true;
  return false;
}

void checkGroupedBlock(const Block& b, const std::vector<OrderItem>* order, const std::function<QString(const Expr&)>& key) {
  if (b.groupBy.size() > 1000) groupingdetail::err(962, QStringLiteral("too many group-by or order-by expressions"), b.groupBy[1000]->pos);
  QSet<QString> keys;
  for (const auto& g : b.groupBy) keys.insert(key(*g));
  std::vector<const Expr*> shown;   // the select list and ORDER BY
  for (const SelectItem& it : b.items) if (it.expr) shown.push_back(it.expr.get());
  if (order)
    for (const OrderItem& o : *order) if (o.expr && o.selectItem < 0) shown.push_back(o.expr.get());

  // GROUPING's argument must match an expression of the GROUP BY clause (GROUPING)
  std::function<void(const Expr&)> args = [&](const Expr& e) {
    if (groupingdetail::isSubquery(e)) return;
    if (e.kind == EK::Call && e.aggregate && isGroupingFunction(e.text)) {
      for (const auto& a : e.args)
        if (!keys.contains(key(*a))) groupingdetail::err(979, QStringLiteral("not a GROUP BY expression"), a->pos);
      return;
    }
    for (const auto& a : e.args) if (a) args(*a);
  };
  for (const Expr* e : shown) args(*e);
  if (b.having) args(*b.having);

  // Nested aggregates make one group of the groups: the select list holds
  // aggregates of them only (not a single-group group function otherwise),
  // and what those aggregate is each group's own value.
  bool nested = false;
  for (const Expr* e : shown) nested = nested || holdsNestedAggregate(*e);
  if (!nested) return;
  std::function<void(const Expr&)> perGroup = [&](const Expr& e) {
    if (keys.contains(key(e)) || e.aggregate || groupingdetail::isSubquery(e)) return;
    if (e.kind == EK::Name && e.pseudo.isEmpty() && e.scopeDepth == 0) groupingdetail::err(979, QStringLiteral("not a GROUP BY expression"), e.pos);
    for (const auto& a : e.args) if (a) perGroup(*a);
  };
  std::function<void(const Expr&)> top = [&](const Expr& e) {
    if (groupingdetail::isSubquery(e)) return;
    if (e.aggregate) {
      bool holds = false;
      for (const auto& a : e.args) holds = holds || (a && holdsAggregate(*a));
      if (!holds) groupingdetail::err(937, QStringLiteral("not a single-group group function"), e.pos);
      for (const auto& a : e.args) if (a) perGroup(*a);
      return;
    }
    if (e.kind == EK::Name && e.pseudo.isEmpty() && e.scopeDepth == 0)
      groupingdetail::err(937, QStringLiteral("not a single-group group function"), e.pos);
    for (const auto& a : e.args) if (a) top(*a);
  };
  for (const Expr* e : shown) top(*e);
}

namespace groupingdetail {

bool queryUses(const Query& q);
bool exprUses(const Expr& e) {
  if (e.kind == EK::Call && isGroupingFunction(e.text) && e.parts.isEmpty()) return true;
  if (e.aggregate)
    for (const auto& a : e.args) if (a && holdsAggregate(*a)) return true;
  for (const auto& a : e.args) if (a && exprUses(*a)) return true;
  return e.sub && queryUses(*e.sub);
}
bool refUses(const TableRef& r) {
  return (r.left && refUses(*r.left)) || (r.right && refUses(*r.right)) || (r.on && exprUses(*r.on)) || (r.sub && queryUses(*r.sub));
}
bool queryUses(const Query& q) {
  for (const Cte& c : q.with) if (c.query && queryUses(*c.query)) return true;
  if ((q.left && queryUses(*q.left)) || (q.right && queryUses(*q.right))) return true;
  for (const OrderItem& o : q.orderBy) if (o.expr && exprUses(*o.expr)) return true;
  if (!q.block) return false;
  const Block& b = *q.block;
  if (!b.groupingSets.empty()) return true;
  for (const SelectItem& it : b.items) if (it.expr && exprUses(*it.expr)) return true;
  for (const auto& r : b.from) if (refUses(*r)) return true;
  for (const Expr* x : {b.where.get(), b.having.get()}) if (x && exprUses(*x)) return true;
  return false;
}

}  // namespace groupingdetail

bool usesGroupingExtensions(const Statement& s) {
  if (s.query && groupingdetail::queryUses(*s.query)) return true;
  for (const Expr* x : {s.where.get()}) if (x && groupingdetail::exprUses(*x)) return true;
  for (const auto& v : s.values) if (v && groupingdetail::exprUses(*v)) return true;
  for (const SetItem& it : s.set) if (it.value && groupingdetail::exprUses(*it.value)) return true;
  return false;
}

}  // namespace kx::db::sim::sql
