#include "platform/db/sim/sql/gengroup.h"
#include "platform/db/sim/sql/gentree.h"
#include "platform/db/sim/sql/grouping.h"
#include "platform/db/sim/sql/parser.h"
#include "platform/db/sim/sql/resolver.h"
#include <QSet>
#include <algorithm>

namespace kx::db::sim::sql::gendetail {

namespace groupgen {

[[noreturn]] void refuse(const QString& what) { throw NotHandled{what, true}; }

bool isGroupingCall(const Expr& e) { return e.kind == EK::Call && e.aggregate && isGroupingFunction(e.text); }

bool usesGroupingCall(const Expr& e) {
  if (isGroupingCall(e)) return true;
  if (e.kind == EK::Subquery || e.kind == EK::Exists) return false;
  for (const auto& a : e.args) if (a && usesGroupingCall(*a)) return true;
  if (e.over) {
    for (const auto& p : e.over->partition) if (usesGroupingCall(*p)) return true;
    for (const OrderItem& o : e.over->order) if (o.expr && usesGroupingCall(*o.expr)) return true;
  }
  return false;
}

// The expressions of the select list and ORDER BY.
std::vector<const Expr*> shown(const Block& b) {
  std::vector<const Expr*> out;
  for (const SelectItem& it : b.items) if (it.expr) out.push_back(it.expr.get());
  if (b.orderBy)
    for (const OrderItem& o : *b.orderBy) if (o.expr) out.push_back(o.expr.get());
  return out;
}


}  // namespace groupgen

bool GroupLevels::needed(const Block& b) {
  if (!b.grouped) return false;
  if (!b.groupingSets.empty()) return true;
  for (const Expr* e : groupgen::shown(b))
    if (holdsNestedAggregate(*e) || groupgen::usesGroupingCall(*e)) return true;
  return b.having && groupgen::usesGroupingCall(*b.having);
}

GroupLevels::GroupLevels(const Block& b, int id) : b_(b), alias_(QStringLiteral("\"kx$g%1\"").arg(id)), leaves_(TreeFacts::leavesOf(b)) {
  std::vector<int> keyOfGroupBy;
  for (const auto& g : b.groupBy) {
    const QString k = exprKey(*g);
    auto it = keyIndex_.constFind(k);
    if (it == keyIndex_.constEnd()) {
      it = keyIndex_.insert(k, int(keys_.size()));
      keys_.push_back(g.get());
    }
    keyOfGroupBy.push_back(it.value());
  }
  std::vector<std::vector<int>> sets = b.groupingSets;
  if (sets.empty()) {
    sets.emplace_back();
    for (size_t k = 0; k < b.groupBy.size(); ++k) sets.back().push_back(int(k));
  }
  QList<std::vector<bool>> seen;
  for (const auto& s : sets) {
    std::vector<bool> in(keys_.size(), false);
    for (const int g : s) in[size_t(keyOfGroupBy[size_t(g)])] = true;
    // GROUP_ID: the duplicates of a grouping set numbered from 0
    groupId_.push_back(int(seen.count(in)));
    seen << in;
    in_.push_back(std::move(in));
  }
  for (const Expr* e : groupgen::shown(b)) nested_ = nested_ || holdsNestedAggregate(*e);
  for (const Expr* e : groupgen::shown(b)) mapOuter(*e, false);
  if (b.having) mapHaving(*b.having);
}

QString GroupLevels::column(const char* prefix, size_t k) const {
  return alias_ + QStringLiteral(".\"kx$%1%2\"").arg(QLatin1String(prefix)).arg(k + 1);
}

int GroupLevels::keyOf(const Expr& e) const { return keyIndex_.value(exprKey(e), -1); }

void GroupLevels::mapOuter(const Expr& e, bool insideOuter) {
  if (outer_.contains(&e)) return;
  if (groupgen::isGroupingCall(e)) {
    outer_.insert(&e, column("x", fns_.size()));
    fns_.push_back(&e);
    return;
  }
  if (e.aggregate) {
    bool holds = false;
    for (const auto& a : e.args) holds = holds || (a && holdsAggregate(*a));
    if (nested_ && !insideOuter && holds) {
      // an aggregate of the groups: written over the grouped rows
      for (const auto& a : e.args) if (a) mapOuter(*a, true);
      return;
    }
    const QString k = exprKey(e);
    int at = aggIndex_.value(k, -1);
    if (at < 0) {
      at = int(aggs_.size());
      aggIndex_.insert(k, at);
      aggs_.push_back(&e);
    }
    outer_.insert(&e, column("a", size_t(at)));
    return;
  }
  const int key = keyOf(e);
  if (key >= 0) {
    outer_.insert(&e, column("k", size_t(key)));
    return;
  }
  if (e.sub) mapSubquery(*e.sub);
  if (e.kind == EK::Name && e.pseudo.isEmpty() && std::find(leaves_.begin(), leaves_.end(), e.ref) != leaves_.end())
    groupgen::refuse(QStringLiteral("this grouped query"));
  for (const auto& a : e.args) if (a) mapOuter(*a, insideOuter);
  if (e.over) {
    for (const auto& p : e.over->partition) mapOuter(*p, insideOuter);
    for (const OrderItem& o : e.over->order) if (o.expr) mapOuter(*o.expr, insideOuter);
  }
}

// A subquery of the select list naming the block's columns: each is the
// grouping expression of that column, read from the grouped rows.
void GroupLevels::mapSubquery(const Query& q) {
  eachExpr(q, [&](const Expr& x) {
    if (x.kind != EK::Name || !x.pseudo.isEmpty() || std::find(leaves_.begin(), leaves_.end(), x.ref) == leaves_.end()) return;
    for (size_t k = 0; k < keys_.size(); ++k) {
      const Expr& g = *keys_[k];
      if (g.kind == EK::Name && g.pseudo.isEmpty() && g.ref == x.ref && g.column == x.column) {
        outer_.insert(&x, column("k", k));
        return;
      }
    }
    groupgen::refuse(QStringLiteral("a subquery naming a column of a query with ROLLUP, CUBE, GROUPING SETS or nested aggregates outside its grouping expressions"));
  });
}

void GroupLevels::mapHaving(const Expr& e) {
  if (groupgen::isGroupingCall(e)) {
    havingFns_.push_back(&e);
    return;
  }
  if (e.aggregate) return;
  const int key = keyOf(e);
  if (key >= 0) {
    havingKeys_.emplace_back(&e, key);
    return;
  }
  if (e.sub) {
    bool names = false;
    eachExpr(*e.sub, [&](const Expr& x) {
      names = names || (x.kind == EK::Name && std::find(leaves_.begin(), leaves_.end(), x.ref) != leaves_.end());
    });
    if (names && b_.groupingSets.size() > 1) groupgen::refuse(QStringLiteral("a subquery in HAVING naming a column of a query with ROLLUP, CUBE or GROUPING SETS"));
  }
  for (const auto& a : e.args) if (a) mapHaving(*a);
}

QString GroupLevels::constant(const Expr& fn, size_t set) const {
  if (fn.text == QLatin1String("GROUP_ID")) return QString::number(groupId_[set]);
  // GROUPING: 1 where the set leaves the expression out (a superaggregate row);
  // GROUPING_ID: those bits, the first argument's the highest
  qint64 bits = 0;
  for (const auto& a : fn.args) {
    const int k = keyOf(*a);
    bits = bits * 2 + (k >= 0 && in_[set][size_t(k)] ? 0 : 1);
  }
  return QString::number(bits);
}

QString GroupLevels::rows(const Writer& w, const QStringList& from, const std::vector<const Expr*>& where, bool numbered) const {
  if (numbered) groupgen::refuse(QStringLiteral("ROWNUM with ROLLUP, CUBE, GROUPING SETS or nested aggregates"));
  for (auto it = outer_.constBegin(); it != outer_.constEnd(); ++it) w.fixed->remove(it.key());
  QStringList conds;
  for (const Expr* c : where) conds << w.cond(*c);
  const QString whereSql = conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
  QStringList keyValue;
  for (const Expr* k : keys_) keyValue << w.value(*k);
  QStringList aggValue;
  for (const Expr* a : aggs_) aggValue << w.value(*a);
  QStringList branches;
  for (size_t s = 0; s < in_.size(); ++s) {
    QStringList cols, group;
    for (size_t k = 0; k < keys_.size(); ++k) {
      cols << (in_[s][k] ? keyValue[int(k)] : QStringLiteral("NULL")) + QStringLiteral(" AS \"kx$k%1\"").arg(k + 1);
      // a constant is a value to group by, never a position of the select list
      if (in_[s][k]) group << (keys_[k]->kind == EK::Number ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(keyValue[int(k)]) : keyValue[int(k)]);
    }
    for (size_t a = 0; a < aggs_.size(); ++a) cols << aggValue[int(a)] + QStringLiteral(" AS \"kx$a%1\"").arg(a + 1);
    for (size_t f = 0; f < fns_.size(); ++f) cols << constant(*fns_[f], s) + QStringLiteral(" AS \"kx$x%1\"").arg(f + 1);
    // an aggregate always: the empty grouping set is one row
    cols << QStringLiteral("COUNT(*) AS \"kx$n\"");
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from.join(QStringLiteral(", ")) + whereSql;
    if (!group.isEmpty()) sql += QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
    if (b_.having) {
      // HAVING holds for each grouping's rows: the keys it leaves out are NULL there
      QHash<const Expr*, QString> fix;
      for (const auto& [node, key] : havingKeys_) if (!in_[s][size_t(key)]) fix.insert(node, QStringLiteral("NULL"));
      for (const Expr* f : havingFns_) fix.insert(f, constant(*f, s));
      w.fixed->insert(fix);
      const QString c = w.cond(*b_.having);
      for (auto it = fix.constBegin(); it != fix.constEnd(); ++it) w.fixed->remove(it.key());
      sql += QStringLiteral(" HAVING ") + (group.isEmpty() ? QStringLiteral("COUNT(*) >= 0 AND ") : QString()) + c;
    }
    branches << sql;
  }
  w.fixed->insert(outer_);
  return u'(' + branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AS ") + alias_;
}

GroupLevels* GroupLevelsCache::of(const Block& b, QHash<const Expr*, QString>& fixed) {
  if (!GroupLevels::needed(b)) return nullptr;
  auto& l = levels[&b];
  if (!l) l = std::make_unique<GroupLevels>(b, int(levels.size()));
  fixed.insert(l->outer());
  return l.get();
}

}  // namespace kx::db::sim::sql::gendetail
