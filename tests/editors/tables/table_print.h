#pragma once
// Readable failures for Qt strings in the table editor tests: the folder's
// fixture header defines them once for the whole test program.
#include "editors/tables/tablesfixture.h"
