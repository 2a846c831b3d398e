#pragma once
// What the store's SQL for a hierarchical query (START WITH / CONNECT BY)
// calls while it walks the tree depth first: the loop check against the
// ancestors of the row being expanded, the runaway guard, and the leaf mark.
#include <QtGlobal>

struct sqlite3;

namespace kx::db::sim::sql {

// Rows a hierarchical query may add below its roots before it ends with
// ORA-30009; the previous cap is returned. The default leaves room for an
// EMP-shaped tree of several million rows.
qint64 setHierarchyRowCap(qint64 rows);
qint64 hierarchyRowCap();

void registerHierarchyFunctions(sqlite3* db);

}  // namespace kx::db::sim::sql
