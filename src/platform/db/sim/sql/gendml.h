#pragma once
// UPDATE's SET items other than `column = expression`, as the store's SQL:
// a column set to its default, and a list of columns set from the one row
// of a subquery.
#include "platform/db/sim/sql/ast.h"
#include "platform/db/sim/sql/resolver.h"
#include <functional>

struct sqlite3;

namespace kx::db::sim::sql { struct Generated; }

namespace kx::db::sim::sql::gendml {

// How a value is written into a column of the target (its store form).
using StoredFn = std::function<QString(const QString& column, const QString& valueSql)>;

// The assignments of one SET item. `rows` is the subquery's text, its
// columns named "kx$c1", "kx$c2", ... (empty for `column = DEFAULT`).
QStringList setAssignments(const SetItem& it, const QString& rows, const StoredFn& stored);

// Raises ORA-30563 for (+) in the select list or ORDER BY of any query the
// statement holds (subqueries of its values, conditions and SET lists).
void checkOuterMarks(const Statement& s);

// A DML statement on a view of one table turned into the same statement on
// that table (SQL Language Reference, CREATE VIEW, Notes on Updatable
// Views): the view's columns as the table's, its WHERE clause joined to the
// statement's. `view` keeps the view's query the statement then points
// into. Raises Oracle's errors for views no DML may change, NotHandled for
// the forms not taken here.
void onViewsTable(Statement& s, Statement& view, const Catalog& cat);

// INSERT and UPDATE through a view created WITH CHECK OPTION: statements
// run in the change's step before and after it that raise ORA-01402 when a
// row written is not one the view shows. Nothing for other statements.
void addViewCheck(const Statement& s, const Statement& view, const Catalog& cat, Generated& gen);

// The store function those statements call.
void registerViewCheckFunctions(sqlite3* db);

}  // namespace kx::db::sim::sql::gendml
