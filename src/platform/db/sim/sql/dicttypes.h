#pragma once
// The Oracle types of the dictionary's views' columns, for the columns whose
// type the store's declaration does not carry (a view's computed column).
#include "platform/db/sim/sql/ast.h"
#include <vector>

namespace kx::db::sim::sql {

// Gives each column of the dictionary view or table `view` of no known type
// its Oracle type, as the dictionary's descriptions or the Database
// Reference give it; columns neither tells of stay unknown.
void typeDictionaryColumns(const QString& view, std::vector<ColumnInfo>& columns);

}  // namespace kx::db::sim::sql
