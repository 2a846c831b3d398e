// A MERGE or multitable INSERT as the store's statements that run it in
// one step. MERGE: the target rows the update clause changes are marked
// first (a row marked twice is ORA-30926), the UPDATE changes the marked
// rows, the INSERT takes the source rows no target row matched (the ON
// columns are never updated, so the UPDATE leaves the matches as they
// were), and the DELETE removes marked rows that pass DELETE WHERE with
// their new values. Rows merged count the updated and inserted rows.
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/parser.h"
#include <sqlite3.h>
#include <string>
#include <unordered_set>

namespace kx::db::sim::sql {

namespace mergegen {

QString lit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

Generated part(const Statement& st, const QString& of) {
  try {
    return generateStatement(st);
  } catch (const NotHandled& n) {
    // the older translation runs no part of these: refused by name
    throw NotHandled{n.what + QStringLiteral(" in ") + of, true};
  }
}

void keepNested(Generated& out, const Generated& g) {
  for (const auto& n : g.nested) out.nested << n;
}

// The target rows a MERGE's update clause changes, by their ROWID text.
struct Marks {
  std::unordered_set<std::string> rows;
};

void mark(sqlite3_context* c, int, sqlite3_value** v) {
  auto* m = static_cast<Marks*>(sqlite3_user_data(c));
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
    m->rows.clear();
    sqlite3_result_null(c);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  if (!m->rows.emplace(p, size_t(sqlite3_value_bytes(v[0]))).second) {
    sqlite3_result_error(c, "ORA-30926: unable to get a stable set of rows in the source tables", -1);
    return;
  }
  sqlite3_result_int(c, 1);
}

void kept(sqlite3_context* c, int, sqlite3_value** v) {
  auto* m = static_cast<Marks*>(sqlite3_user_data(c));
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
    sqlite3_result_int(c, 0);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  sqlite3_result_int(c, m->rows.count(std::string(p, size_t(sqlite3_value_bytes(v[0])))) ? 1 : 0);
}

}  // namespace mergegen

void registerMergeFunctions(sqlite3* db) {
  using namespace mergegen;
  auto* m = new Marks;
  sqlite3_create_function_v2(db, "kx_merge_mark", 1, SQLITE_UTF8, m, mark, nullptr, nullptr, [](void* p) { delete static_cast<Marks*>(p); });
  sqlite3_create_function_v2(db, "kx_merge_kept", 1, SQLITE_UTF8, m, kept, nullptr, nullptr, nullptr);
}

Generated generateCompound(const Statement& s) {
  using namespace mergegen;
  const Compound& c = *s.compound;
  Generated out;
  if (c.kind != Compound::Merge) {
    const QString of = QStringLiteral("a multitable INSERT");
    for (size_t k = 0; k < c.inserts.size(); ++k) {
      Generated g = part(c.inserts[k], of);
      keepNested(out, g);
      if (k == 0) {
        out.sql = g.sql;
        out.bindOrder = g.bindOrder;
      } else {
        out.after.push_back({g.sql, g.bindOrder, true});
      }
    }
    return out;
  }
  const QString of = QStringLiteral("MERGE");
  if (c.hasUpdate) out.events << QStringLiteral("UPDATE");
  if (c.hasDelete) out.events << QStringLiteral("DELETE");
  if (c.hasInsert) out.events << QStringLiteral("INSERT");
  out.setColumns = c.setColumns;
  if (!c.hasUpdate) {
    Generated g = part(c.insert, of);
    keepNested(out, g);
    out.sql = g.sql;
    out.bindOrder = g.bindOrder;
    return out;
  }
  const TableRef& t = *c.matched.query->block->from[0];
  const QString isKept = QStringLiteral("kx_merge_kept(kx_rowid(%1, %2, rowid))").arg(lit(t.owner), lit(t.table));
  Generated m = part(c.matched, of);
  keepNested(out, m);
  out.before.push_back({QStringLiteral("SELECT kx_merge_mark(NULL)"), {}, false});
  out.before.push_back({QStringLiteral("WITH \"kx$m\"(\"r\") AS (%1) SELECT kx_merge_mark(\"r\") FROM \"kx$m\"").arg(m.sql), m.bindOrder, false});
  // the UPDATE is written without a WHERE clause: the marked rows are its rows
  Generated u = part(c.update, of);
  keepNested(out, u);
  out.sql = u.sql + QStringLiteral(" WHERE ") + isKept;
  out.bindOrder = u.bindOrder;
  if (c.hasInsert) {
    Generated i = part(c.insert, of);
    keepNested(out, i);
    out.after.push_back({i.sql, i.bindOrder, true});
  }
  if (c.hasDelete) {
    // deleted rows were counted as updated
    Generated d = part(c.del, of);
    keepNested(out, d);
    out.after.push_back({d.sql + QStringLiteral(" AND ") + isKept, d.bindOrder, false});
  }
  return out;
}

}  // namespace kx::db::sim::sql
