#pragma once
// Static SQL of a stored unit as Oracle's compiler checks it when the unit
// is created or compiled: resolved by the SQL front-end in the owner's
// schema, with only the privileges granted to the owner directly (roles do
// not count in a stored unit), the unit's variables standing as binds.
#include "platform/db/sim/plsql/interp.h"

struct sqlite3;

namespace kx::db::sim::pl {

// impl: the server's inside (Server::Impl*); conn: the session's connection;
// owner empty: an anonymous block, named as the session names things (its
// privileges are checked when it runs). False when the front-end cannot tell
// before the statement runs; otherwise out.code is the error found (0: none).
bool checkStaticSqlInStore(void* impl, sqlite3* conn, const QString& sql, const QString& owner, const QString& sessionSchema,
                           const std::vector<TypeSpec>& binds, SqlProblem& out);

}  // namespace kx::db::sim::pl
