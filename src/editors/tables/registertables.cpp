/*
 * Registers the table editor first, then the index and constraint editors.
 */
#include "editors/tables/registertables.h"

namespace kx::tables {

void RegisterEditors() {
  RegisterTableEditor();
  RegisterIndexConstraintEditors();
}

}  // namespace kx::tables
