#pragma once
// The stand-in's SQL front-end as the driver calls it: a statement is
// parsed, every name resolved against the session's dictionary and every
// expression typed, and Oracle's errors raised before anything runs.
#include "platform/db/sim/sql/parser.h"
#include "platform/db/sim/sql/resolver.h"




namespace kx::db::sim::sql {

enum class Outcome {
  Checked,    // parsed and resolved: Oracle raises nothing before it runs
  Elsewhere   // a form the front-end does not take yet: the older translation runs it
};

// Raises SqlError for Oracle's errors and NotHandled{refuse = true} for what
// the stand-in does not run; returns Elsewhere with `why` set otherwise.
Outcome checkStatement(const QString& sql, const Catalog& cat, QString* why = nullptr);

}  // namespace kx::db::sim::sql
