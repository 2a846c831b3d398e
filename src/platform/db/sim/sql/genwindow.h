#pragma once
// The generator's analytic functions: f(...) OVER (PARTITION BY ... ORDER BY
// ... frame) on the store's window functions of the same meaning.
#include "platform/db/sim/sql/ast.h"
#include <functional>

namespace kx::db::sim::sql::gendetail {

// A NUMBER the store holds as an int64 or a double (codegen.cpp).
bool nativeNumber(const Expr& e);

struct WindowGen {
  using Writer = std::function<QString(const Expr&)>;
  // The window function call; `value` writes an argument, `number` an
  // operand of arithmetic. Oracle's errors as SqlError, forms the generator
  // does not write as NotHandled.
  static QString analytic(const Expr& e, const Writer& value, const Writer& number);
  // A sort key of a value: numbers by value whatever form the store keeps
  // them in; text and dates as they are.
  static QString sortKey(const Expr& e, const QString& v);
};

}  // namespace kx::db::sim::sql::gendetail
