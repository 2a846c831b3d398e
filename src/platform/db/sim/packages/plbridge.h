#pragma once
// Calls from the PL/SQL runtime into the native package registry: the
// runtime's values converted to the registry's and back.
#include "platform/db/sim/packages/builtin.h"
#include "platform/db/sim/plsql/interp.h"

namespace kx::db::sim::pkg {

// Calls PACKAGE.PROCEDURE with the runtime's arguments; OUT values are
// assigned to their variables. Errors are raised as the runtime's PlError.
void callFromPl(Session& s, const QString& package, const QString& procedure, std::vector<pl::BuiltinArg>& args);

// A registry value as the runtime holds it.
pl::Value plValueOf(const Value& v);
// A runtime value as a registry argument; PLS-00306 for a record or a collection.
Value valueOfPl(const pl::Value& v, const QString& procedure);

}  // namespace kx::db::sim::pkg
