// Functions of the store that the front-end's generated SQL calls.
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/hierarchy.h"
#include "platform/db/sim/sql/rowid.h"
#include <QString>
#include <sqlite3.h>
#include <cmath>
#include <string>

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

// kx_rowlimit(n): a row limit's count or offset as Oracle takes it: the
// fraction cut off, a negative number 0, NULL kept (no row then).
double limitOf(sqlite3_context* c, sqlite3_value* v, bool& null) {
  null = false;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: null = true; return 0;
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: {
      bool ok = false;
      const double d = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))).trimmed().toDouble(&ok);
      if (!ok) { sqlite3_result_error(c, "ORA-01722: invalid number", -1); null = true; return 0; }
      return d;
    }
  }
}

void rowLimit(sqlite3_context* c, int, sqlite3_value** v) {
  bool null = false;
  const double d = limitOf(c, v[0], null);
  if (null) { if (sqlite3_value_type(v[0]) == SQLITE_NULL) sqlite3_result_null(c); return; }
  sqlite3_result_int64(c, d <= 0 ? 0 : d >= 9e18 ? sqlite3_int64(9e18) : sqlite3_int64(d));
}

// kx_rowshare(percent, rows): PERCENT of the rows, rounded up.
void rowShare(sqlite3_context* c, int, sqlite3_value** v) {
  bool null = false;
  const double p = limitOf(c, v[0], null);
  if (null) { if (sqlite3_value_type(v[0]) == SQLITE_NULL) sqlite3_result_null(c); return; }
  const double rows = double(sqlite3_value_int64(v[1]));
  const double n = p <= 0 ? 0 : std::ceil(p * rows / 100.0 - 1e-9);
  sqlite3_result_int64(c, n >= 9e18 ? sqlite3_int64(9e18) : sqlite3_int64(n));
}

// kx_casttext(text, bytes, padded): CAST of text to VARCHAR2(n) or CHAR(n)
// (padded with blanks); text longer than n bytes is ORA-25137, '' is NULL.
void castText(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const int len = sqlite3_value_bytes(v[0]);
  const sqlite3_int64 n = sqlite3_value_int64(v[1]);
  if (len == 0) { sqlite3_result_null(c); return; }
  if (len > n) { sqlite3_result_error(c, "ORA-25137: Data value out of range", -1); return; }
  if (!sqlite3_value_int(v[2]) || len == n) { sqlite3_result_value(c, v[0]); return; }
  std::string out(p, size_t(len));
  out.append(size_t(n - len), ' ');
  sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace sqlfuncsdetail

void registerFrontEndFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "kx_single", 1, SQLITE_UTF8, nullptr, nullptr, sqlfuncsdetail::singleStep, sqlfuncsdetail::singleFinal, nullptr);
  sqlite3_create_function_v2(db, "kx_rowlimit", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::rowLimit, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_rowshare", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::rowShare, nullptr, nullptr, nullptr);
  registerHierarchyFunctions(db);
  registerRowidFunctions(db);
  sqlite3_create_function_v2(db, "kx_casttext", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::castText, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim::sql
