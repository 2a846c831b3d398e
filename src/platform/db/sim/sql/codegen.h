#pragma once
// The front-end's generator: a resolved statement as the store's SQL, every
// operation with Oracle's meaning (comparisons by the data types' rules,
// '' as NULL in string results, scalar subqueries of one row at most).
#include "platform/db/sim/sql/ast.h"

struct sqlite3;

namespace kx::db::sim::sql {

struct Generated {
  QString sql;               // the store's text, binds as ?N
  QStringList bindOrder;     // the bind name of ?1, ?2, ... (as the statement names it)
  QStringList columnTypes;   // a query's result: "NUMBER", "VARCHAR2", "DATE", or empty (the store tells)
};

// Raises NotHandled (parser.h) for what it does not generate yet.
Generated generateStatement(const Statement& s);

// The store's functions the generated SQL calls, on a new connection.
void registerFrontEndFunctions(sqlite3* db);

}  // namespace kx::db::sim::sql
