#pragma once
// The generator's hierarchical query blocks (START WITH / CONNECT BY): the
// rows of the FROM clause (joined first), walked depth first by the store's
// recursion with the loop check, row cap and marks of hierarchy.cpp, as one
// FROM item the rest of the block (WHERE, grouping, the select list) reads.
#include "platform/db/sim/sql/ast.h"
#include <QHash>
#include <functional>
#include <vector>

namespace kx::db::sim::sql::gendetail {

// What the generator lends the writer.
struct HierHooks {
  std::function<QString(const Expr&)> value, cond, text;   // text: an operand of ||
  std::function<QString(const TableRef&)> fromItem;        // a FROM item under its own alias
  std::function<QString(const TableRef&)> alias;
  QHash<const Expr*, QString>* fixed = nullptr;            // expressions standing for a value already written
};

struct HierRows {
  QString from;    // the FROM item
  QString alias;   // the alias its rows go by
};

// The walk's rows of block `b`; `order` the query's ORDER BY (the siblings'
// order when `siblings`). The block's hierarchical operators and
// pseudo-columns, and its columns where the walk renames them, are entered
// in hooks.fixed for the block's own writing.
HierRows hierarchicalRows(const Block& b, const std::vector<OrderItem>* order, bool siblings, const HierHooks& h, int serial);

// Whether WITH query `c` names itself (recursive subquery factoring): then
// its query is a UNION ALL of an initialization branch and a recursive
// query block the store runs as its own recursion. Raises Oracle's errors
// for what the recursive branch may not hold.
bool recursiveWith(const Cte& c);

}  // namespace kx::db::sim::sql::gendetail
