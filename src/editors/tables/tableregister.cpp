#include "editors/tables/registertables.h"

namespace kx::tables {

void RegisterTableEditor() {}

}  // namespace kx::tables
