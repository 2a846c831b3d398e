#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simddl.h"

namespace kx::db::sim {

const char* const kDictTableDdl = R"(
)";

namespace ddl {

bool applyTableDdl(Call&) { return false; }

}  // namespace ddl
}  // namespace kx::db::sim
