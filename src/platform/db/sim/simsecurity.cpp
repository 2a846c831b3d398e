#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simddl.h"

namespace kx::db::sim {

const char* const kDictSecurity = R"(
)";

namespace ddl {

bool applySecurityDdl(Call&) { return false; }

}  // namespace ddl
}  // namespace kx::db::sim
