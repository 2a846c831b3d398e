#pragma once
// What the generator asks of a resolved statement's tree before it writes
// anything: which forms it takes, where ROWNUM, sequences, analytic
// functions and outer columns appear, and which tables a block reads.
#include "platform/db/sim/sql/ast.h"
#include <QHash>
#include <vector>
#include <functional>

namespace kx::db::sim::sql::gendetail {

// A block's outer joins written with (+): its FROM clause as the tables no
// mark names (`inner`, comma-joined) and then each marked table (`outer`,
// in an order where every table its conditions name comes first) joined
// by its marked conditions (`on`); `where` the block's other conditions.
struct OuterJoins {
  std::vector<const TableRef*> inner, outer;
  QHash<const TableRef*, std::vector<const Expr*>> on;
  std::vector<const Expr*> where;
  bool any() const { return !outer.empty() || !on.isEmpty(); }
};

struct TreeFacts {
  static void supported(const Query& qu, bool top);
  static void plainOnly(const Expr& e, bool marks = false);
  static std::vector<const TableRef*> leavesOf(const Block& b);
  static bool namesOwnColumn(const Expr& e, const Block& b);
  static bool hasRownum(const Expr& e);
  static bool rownumOnly(const Expr& e);
  static void conjuncts(const Expr& e, std::vector<const Expr*>& out);
  static bool blockUsesRownum(const Block& b);
  static bool rownumFilter(const Block& b);
  static bool outerName(const Expr& e);
  static bool outerNameIn(const Query& qu);
  static bool correlated(const Block& b);
  static bool exprDraws(const Expr& e);
  static bool drawsNumbers(const Block& b);
  static bool exprHasAnalytic(const Expr& e);
  static bool hasAnalytic(const Block& b);
  static bool hasColumn(const TableRef& t, const QString& c);
  static Type columnType(const TableRef& t, const QString& c);
  static void leavesWith(const TableRef& t, const QString& c, std::vector<const TableRef*>& out);
  static bool tableRowid(const Expr& e);
  static bool sessionValue(const QString& pseudo);
  static bool hasOuterMark(const Expr& e);
  static bool neverEmpty(const Expr& e);
  // Raises Oracle's errors for marks its rules forbid (SqlError).
  static OuterJoins outerJoins(const Block& b);
};

// Every expression of a query or an expression, its subqueries' included
// (window clauses and WITHIN GROUP keys too).
void eachExpr(const Query& q, const std::function<void(const Expr&)>& f);
void eachExpr(const Expr& e, const std::function<void(const Expr&)>& f);

}  // namespace kx::db::sim::sql::gendetail
