#include "editors/tables/registertables.h"

namespace kx::tables {

void RegisterIndexConstraintEditors() {}

}  // namespace kx::tables
