#pragma once
// The generator's calls that are more than a name and its arguments:
// LISTAGG ... WITHIN GROUP on the store's ordered aggregate, and calls of
// the schema's stored functions.
#include "platform/db/sim/sql/ast.h"
#include <functional>

namespace kx::db::sim::sql {
struct Catalog;
}

namespace kx::db::sim::sql::gendetail {

struct FuncGen {
  // An operand as the generator writes it.
  using ValueOf = std::function<QString(const Expr&)>;
  // LISTAGG([DISTINCT] measure [, delimiter]) WITHIN GROUP (ORDER BY ...) as
  // an aggregate: the measure's values as text (NULLs and '' left out), in
  // the clause's order, joined by the delimiter; ORA-01489 past 4000 bytes.
  static QString listagg(const Expr& e, const ValueOf& value);
  // A stored function of the schema: called by its name, which the session
  // hands to the PL/SQL runtime on first use; a text result of '' is NULL.
  static QString stored(const Expr& e, const ValueOf& value);
  // A name no column, alias or pseudo-column of the statement has: made a
  // call of the schema's stored function of that name when one may be
  // called without arguments (all its parameters defaulted), typed by its
  // RETURN clause; false when there is none.
  static bool bareCall(Expr& e, const Catalog& cat);
};

}  // namespace kx::db::sim::sql::gendetail
