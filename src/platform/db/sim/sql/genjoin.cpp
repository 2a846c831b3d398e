#include "platform/db/sim/sql/gentree.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>
#include <algorithm>
#include <functional>

namespace kx::db::sim::sql::gendetail {

namespace {

[[noreturn]] void oracle(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }

// Where a condition marks columns with (+): the tables they are of, and
// whether a mark stands under OR or IN or beside a subquery.
struct Marks {
  std::vector<const TableRef*> tables;
  const Expr* first = nullptr;
  const Expr* inOrIn = nullptr;
  bool subquery = false;
};

void marksIn(const Expr& e, Marks& m, bool underOrIn) {
  if (e.kind == EK::Name && e.outerJoin) {
    if (!m.first) m.first = &e;
    if (underOrIn && !m.inOrIn) m.inOrIn = &e;
    if (e.ref && std::find(m.tables.begin(), m.tables.end(), e.ref) == m.tables.end()) m.tables.push_back(e.ref);
  }
  if (e.sub) m.subquery = true;
  const bool orIn = underOrIn || e.kind == EK::Or || e.kind == EK::InList || e.kind == EK::InSub;
  for (const auto& a : e.args) if (a) marksIn(*a, m, orIn);
}

// The block's own tables a condition names.
void tablesIn(const Expr& e, const std::vector<const TableRef*>& own, QSet<const TableRef*>& out) {
  if (e.kind == EK::Name && e.ref && e.scopeDepth == 0 && std::find(own.begin(), own.end(), e.ref) != own.end()) out.insert(e.ref);
  for (const auto& a : e.args) if (a) tablesIn(*a, own, out);
}

}  // namespace

bool TreeFacts::hasOuterMark(const Expr& e) {
  if (e.kind == EK::Name && e.outerJoin) return true;
  for (const auto& a : e.args) if (a && hasOuterMark(*a)) return true;
  return false;
}

// The outer joins the (+) marks of a block's WHERE clause make (SQL Language
// Reference, Joins, Outer Joins): each condition marking a table's columns
// joins that table to the tables the condition names, the rows of the
// others kept where it has none. Oracle's restrictions on the operator give
// its errors: a condition marking two tables (ORA-01468), a mark under OR or
// IN (ORA-01719), a marked column compared with a subquery (ORA-01799), two
// tables joined outer to each other (ORA-01416), (+) beside an ANSI join
// (ORA-25156).
OuterJoins TreeFacts::outerJoins(const Block& b) {
  OuterJoins plan;
  if (!b.where) return plan;
  std::vector<const Expr*> conds;
  conjuncts(*b.where, conds);
  std::vector<Marks> marks(conds.size());
  bool any = false;
  for (size_t k = 0; k < conds.size(); ++k) {
    marksIn(*conds[k], marks[k], false);
    any = any || marks[k].first;
  }
  if (!any) return plan;
  for (const auto& f : b.from)
    if (f->kind == TableRef::Join) oracle(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"), marks[0].first ? marks[0].first->pos : b.where->pos);
  const std::vector<const TableRef*> own = leavesOf(b);
  std::vector<const TableRef*> outer;
  QHash<const TableRef*, QSet<const TableRef*>> partners;
  for (size_t k = 0; k < conds.size(); ++k) {
    const Marks& m = marks[k];
    if (!m.first) {
      plan.where.push_back(conds[k]);
      continue;
    }
    if (m.inOrIn) oracle(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"), m.inOrIn->pos);
    if (m.tables.size() > 1) oracle(1468, QStringLiteral("a predicate may reference only one outer-joined table"), m.first->pos);
    if (m.subquery) oracle(1799, QStringLiteral("a column may not be outer-joined to a subquery"), m.first->pos);
    const TableRef* t = m.tables.empty() ? nullptr : m.tables[0];
    // a column of an enclosing query marked: nothing of this block to join
    if (!t || std::find(own.begin(), own.end(), t) == own.end()) throw NotHandled{QStringLiteral("(+) on a column of an enclosing query"), false};
    if (std::find(outer.begin(), outer.end(), t) == outer.end()) outer.push_back(t);
    plan.on[t].push_back(conds[k]);
    QSet<const TableRef*> named;
    tablesIn(*conds[k], own, named);
    named.remove(t);
    partners[t].unite(named);
  }
  for (const TableRef* t : outer)
    for (const TableRef* p : partners.value(t))
      if (p != t && partners.value(p).contains(t))
        oracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"), plan.on[t].front()->pos);
  // the tables no mark names first, in the order of the FROM clause; then each
  // outer-joined table once the tables its conditions name are in
  for (const TableRef* t : own)
    if (std::find(outer.begin(), outer.end(), t) == outer.end()) plan.inner.push_back(t);
  if (plan.inner.empty()) {
    // every table marked, none joined to another: the marks join nothing
    const TableRef* first = outer.front();
    plan.inner.push_back(first);
    for (const Expr* c : plan.on[first]) plan.where.push_back(c);
    plan.on.remove(first);
    outer.erase(outer.begin());
  }
  QSet<const TableRef*> placed(plan.inner.begin(), plan.inner.end());
  while (!outer.empty()) {
    auto next = std::find_if(outer.begin(), outer.end(), [&](const TableRef* t) {
      for (const TableRef* p : partners.value(t)) if (!placed.contains(p)) return false;
      return true;
    });
    // a longer ring of tables each joined outer to the next
    if (next == outer.end()) oracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"), plan.on[outer.front()].front()->pos);
    plan.outer.push_back(*next);
    placed.insert(*next);
    outer.erase(next);
  }
  return plan;
}

}  // namespace kx::db::sim::sql::gendetail
