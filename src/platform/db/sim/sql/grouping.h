#pragma once
// GROUP BY's extensions in the front-end: ROLLUP, CUBE and GROUPING SETS
// (and their concatenations) read into the grouping sets they stand for,
// the checks Oracle makes of GROUPING, GROUPING_ID, GROUP_ID and of
// nested aggregate functions.
#include "platform/db/sim/sql/ast.h"
#include <functional>

namespace kx::db::sim::sql {

// One element of a GROUP BY clause as written.
struct GroupingElement {
  enum Kind : unsigned char { Plain, Rollup, Cube, Sets } kind = Plain;
  // Plain: one composite (indexes into the block's groupBy; empty for ());
  // Rollup and Cube: their composites in order
  std::vector<std::vector<int>> lists;
  std::vector<GroupingElement> members;   // Sets: each a Plain composite, a ROLLUP or a CUBE
};

// The grouping sets a GROUP BY clause stands for, each as indexes into the
// block's groupBy: the elements' sets crossed left to right (a
// concatenated grouping), duplicates kept. Raises NotHandled past `limit` sets.
std::vector<std::vector<int>> expandGroupings(const std::vector<GroupingElement>& elems, size_t limit);

// GROUPING, GROUPING_ID and GROUP_ID (upper-case name).
bool isGroupingFunction(const QString& name);

// Checks of a resolved grouped block: at most 1,000 GROUP BY expressions; GROUPING's and GROUPING_ID's arguments
// are expressions of the GROUP BY clause; with a nested aggregate in the
// select list (or ORDER BY) every value there is an aggregate of the groups'
// values. `key` gives an expression's canonical text. Raises SqlError.
void checkGroupedBlock(const Block& b, const std::vector<OrderItem>* order, const std::function<QString(const Expr&)>& key);

// Whether an expression holds an aggregate (not looking into subqueries), and
// whether it holds one that holds another.
bool holdsAggregate(const Expr& e);
bool holdsNestedAggregate(const Expr& e);

// Whether a statement groups by ROLLUP, CUBE or GROUPING SETS, calls a
// grouping function or nests aggregates: forms the older translation cannot
// run, so what the generator does not take is refused by name.
bool usesGroupingExtensions(const Statement& s);

}  // namespace kx::db::sim::sql
