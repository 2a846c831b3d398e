// Functions of the store that the front-end's generated SQL calls.
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/hierarchy.h"
#include <sqlite3.h>

namespace kx::db::sim::sql {

namespace sqlfuncsdetail {

// kx_single(x): the value of the one row of a scalar subquery; a second
// row is ORA-01427. SQLite's aggregate memory holds a pointer to a copy.
struct Single {
  sqlite3_value* v;
  sqlite3_int64 rows;
};

void singleStep(sqlite3_context* c, int, sqlite3_value** v) {
  auto* s = static_cast<Single*>(sqlite3_aggregate_context(c, sizeof(Single)));
  if (!s) { sqlite3_result_error_nomem(c); return; }
  if (++s->rows > 1) {
    sqlite3_result_error(c, "ORA-01427: single-row subquery returns more than one row", -1);
    return;
  }
  s->v = sqlite3_value_dup(v[0]);
}

void singleFinal(sqlite3_context* c) {
  auto* s = static_cast<Single*>(sqlite3_aggregate_context(c, 0));
  if (!s || s->rows == 0) { sqlite3_result_null(c); return; }
  if (s->rows > 1) {
    sqlite3_result_error(c, "ORA-01427: single-row subquery returns more than one row", -1);
  } else if (s->v) {
    sqlite3_result_value(c, s->v);
  } else {
    sqlite3_result_null(c);
  }
  sqlite3_value_free(s->v);
  s->v = nullptr;
}

}  // namespace sqlfuncsdetail

void registerFrontEndFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "kx_single", 1, SQLITE_UTF8, nullptr, nullptr, sqlfuncsdetail::singleStep, sqlfuncsdetail::singleFinal, nullptr);
  registerHierarchyFunctions(db);
}

}  // namespace kx::db::sim::sql
