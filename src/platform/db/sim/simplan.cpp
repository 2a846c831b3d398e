// EXPLAIN PLAN in the stand-in.
#include "platform/db/sim/simddl.h"

namespace kx::db::sim::ddl {

bool applyExplainPlan(Call&) { return false; }

}  // namespace kx::db::sim::ddl
