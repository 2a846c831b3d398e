// Functions of the store that the front-end's generated SQL calls.
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/gendml.h"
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

// kx_eval(key, p1, p2, ...): the value of a statement of its own, with
// ?1, ?2, ... the values of the row that calls it. A correlated subquery
// nested deeper than the store's parser reads in one text runs so, each
// level parsed alone. The statement is prepared once per run of the one
// that calls it (kept as the text argument's auxiliary data).
void finalizeStatement(void* p) { sqlite3_finalize(static_cast<sqlite3_stmt*>(p)); }

void evalStep(sqlite3_context* c, int n, sqlite3_value** v) {
  sqlite3* db = sqlite3_context_db_handle(c);
  auto* st = static_cast<sqlite3_stmt*>(sqlite3_get_auxdata(c, 0));
  const bool fresh = st == nullptr;
  if (fresh) {
    auto* nested = static_cast<NestedStatements*>(sqlite3_user_data(c));
    const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    const auto found = nested ? nested->texts.constFind(key) : QHash<QString, QString>::const_iterator();
    if (!nested || found == nested->texts.constEnd()) {
      sqlite3_result_error(c, "ORA-03001: unimplemented feature (a nested subquery this session has not prepared)", -1);
      return;
    }
    QString text = found.value();
    // the session's own view of the tables (its temporary rows, a consistent read)
    try {
      if (nested->rewrite) text = nested->rewrite(text);
    } catch (const std::exception& e) {
      sqlite3_result_error(c, e.what(), -1);
      return;
    }
    const QByteArray utf = text.toUtf8();
    if (sqlite3_prepare_v2(db, utf.constData(), int(utf.size()), &st, nullptr) != SQLITE_OK) {
      sqlite3_result_error(c, sqlite3_errmsg(db), -1);
      sqlite3_finalize(st);
      return;
    }
  }
  auto* nested = static_cast<NestedStatements*>(sqlite3_user_data(c));
  // the same values met again in this statement: the answer found before
  QByteArray memo;
  if (nested) {
    for (int k = 0; k < n; ++k) {
      const int type = sqlite3_value_type(v[k]);
      memo += char(type);
      if (type == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(v[k]);
        memo.append(reinterpret_cast<const char*>(&x), sizeof x);
      } else if (type == SQLITE_FLOAT) {
        const double x = sqlite3_value_double(v[k]);
        memo.append(reinterpret_cast<const char*>(&x), sizeof x);
      } else if (type != SQLITE_NULL) {
        const void* b = type == SQLITE_BLOB ? sqlite3_value_blob(v[k]) : static_cast<const void*>(sqlite3_value_text(v[k]));
        const int len = sqlite3_value_bytes(v[k]);
        memo.append(reinterpret_cast<const char*>(&len), sizeof len);
        memo.append(static_cast<const char*>(b), len);
      }
    }
    const auto known = nested->results.constFind(memo);
    if (known != nested->results.constEnd()) {
      sqlite3_result_value(c, known.value());
      if (fresh) sqlite3_set_auxdata(c, 0, st, finalizeStatement);
      return;
    }
  }
  for (int k = 1; k < n; ++k) sqlite3_bind_value(st, k, v[k]);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    sqlite3_value* r = sqlite3_column_value(st, 0);
    sqlite3_result_value(c, r);
    if (nested && nested->results.size() < 200000) {
      if (sqlite3_value* kept = sqlite3_value_dup(r)) nested->results.insert(memo, kept);
    }
  } else if (rc == SQLITE_DONE) {
    sqlite3_result_null(c);
  } else {
    const QByteArray msg = sqlite3_errmsg(db);
    sqlite3_result_error(c, msg.constData(), -1);
    if (rc == SQLITE_INTERRUPT || rc == SQLITE_NOMEM) sqlite3_result_error_code(c, rc);
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // kept for the next row (SQLite finalizes it when it cannot keep it)
  if (fresh) sqlite3_set_auxdata(c, 0, st, finalizeStatement);
}

// kx_rowcount(0): 1, 2, 3, ... on each call at one place of a statement's
// run (ROWNUM of the rows an UPDATE changes, in the order it changes them).
void rowCount(sqlite3_context* c, int, sqlite3_value**) {
  auto* n = static_cast<sqlite3_int64*>(sqlite3_get_auxdata(c, 0));
  if (n) {
    sqlite3_result_int64(c, ++*n);
    return;
  }
  auto* first = static_cast<sqlite3_int64*>(sqlite3_malloc64(sizeof(sqlite3_int64)));
  if (!first) { sqlite3_result_error_nomem(c); return; }
  *first = 1;
  sqlite3_result_int64(c, 1);
  sqlite3_set_auxdata(c, 0, first, sqlite3_free);
}

// kx_casttext(text, n, flags): CAST of text to VARCHAR2(n) or CHAR(n)
// (flags 1: padded with blanks); n counts bytes, or characters with flags
// 2; longer text is ORA-25137, '' is NULL.
void castText(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const int len = sqlite3_value_bytes(v[0]);
  const sqlite3_int64 n = sqlite3_value_int64(v[1]);
  const int flags = sqlite3_value_int(v[2]);
  if (len == 0) { sqlite3_result_null(c); return; }
  sqlite3_int64 size = len;
  if (flags & 2) {
    // UTF-8: each character starts with a byte that is not a continuation byte
    size = 0;
    for (int k = 0; k < len; ++k) if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) ++size;
  }
  if (size > n) { sqlite3_result_error(c, "ORA-25137: Data value out of range", -1); return; }
  if (!(flags & 1) || size == n) { sqlite3_result_text(c, p, len, SQLITE_TRANSIENT); return; }
  std::string out(p, size_t(len));
  out.append(size_t(n - size), ' ');
  sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace sqlfuncsdetail

void NestedStatements::newStatement() {
  for (sqlite3_value* v : std::as_const(results)) sqlite3_value_free(v);
  results.clear();
}

void registerFrontEndFunctions(sqlite3* db, NestedStatements* nested) {
  registerMergeFunctions(db);
  gendml::registerViewCheckFunctions(db);
  sqlite3_create_function_v2(db, "kx_rowcount", 1, SQLITE_UTF8, nullptr, sqlfuncsdetail::rowCount, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_eval", -1, SQLITE_UTF8, nested, sqlfuncsdetail::evalStep, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_single", 1, SQLITE_UTF8, nullptr, nullptr, sqlfuncsdetail::singleStep, sqlfuncsdetail::singleFinal, nullptr);
  sqlite3_create_function_v2(db, "kx_rowlimit", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::rowLimit, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_rowshare", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::rowShare, nullptr, nullptr, nullptr);
  registerHierarchyFunctions(db);
  registerRowidFunctions(db);
  sqlite3_create_function_v2(db, "kx_casttext", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlfuncsdetail::castText, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim::sql
