#pragma once
// The runner's reads after a run, apart from its window: the DBMS_OUTPUT
// lines of the session and the rows of a table function's query.
#include <QStringList>

#include "editors/plsql/runnerlogic.h"

namespace kx::db {
class Connection;
class Query;
}  // namespace kx::db

namespace kx::plsql {

// DBMS_OUTPUT.GET_LINE until its status is not 0; an error ends the list.
QStringList ReadOutputLines(db::Connection& c);
// The open result's field names and rows as text, from the first row.
TableRows ReadTableRows(db::Query& q);

}  // namespace kx::plsql
