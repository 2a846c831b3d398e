#pragma once
// The stand-in's SQL front-end as the driver calls it: a statement is
// parsed, every name resolved against the session's dictionary and every
// expression typed, and Oracle's errors raised before anything runs.
#include "platform/db/sim/sql/parser.h"
#include "platform/db/sim/sql/resolver.h"
#include "platform/db/sim/sql/codegen.h"




namespace kx::db::sim::sql {

enum class Outcome {
  Checked,    // parsed and resolved: Oracle raises nothing before it runs
  Elsewhere   // a form the front-end does not take yet: the older translation runs it
};

// Raises SqlError for Oracle's errors and NotHandled{refuse = true} for what
// the stand-in does not run; returns Elsewhere with `why` set otherwise.
Outcome checkStatement(const QString& sql, const Catalog& cat, QString* why = nullptr);

struct FrontResult {
  Outcome outcome = Outcome::Elsewhere;
  bool generated = false;   // gen holds the store's SQL for the statement
  Generated gen;
  QString why;              // what sent it elsewhere, or kept it from being generated
};
// The same, and the store's SQL for the statement kinds that run through the
// front-end (INSERT ... VALUES, UPDATE, DELETE and queries of one table so far).
FrontResult runFrontEnd(const QString& sql, const Catalog& cat);

}  // namespace kx::db::sim::sql
