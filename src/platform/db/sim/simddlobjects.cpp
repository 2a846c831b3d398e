// Views, sequences, synonyms and the other schema objects.
#include "platform/db/dberror.h"
#include "platform/db/sim/simddlimpl.h"

namespace kx::db::sim::ddl {

bool objectStatement(Work&, Reader&) { return false; }

}  // namespace kx::db::sim::ddl
