#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simddl.h"

namespace kx::db::sim {

const char* const kDictPlsql = R"(
)";

namespace ddl {

bool applyPlsqlDdl(Call&) { return false; }

}  // namespace ddl
}  // namespace kx::db::sim
