// The walk's state lives with the statement, on the constant first argument
// of each call (SQLite keeps a function's data for a constant argument for
// the whole execution). The recursion extracts rows deepest first, so when
// a row is expanded its ancestors are exactly the path walked so far: the
// path is cut back to the row's level and the row pushed, which keeps the
// loop check constant in time per child.
//
// CONNECT_BY_ISCYCLE under NOCYCLE: every row the walk adds is numbered on
// the connection (kx_cbid), the loop check notes the number of a row whose
// child it cut, and the row's mark is read (kx_cbcyc) once the walk has
// gone past the row's children.
#include "platform/db/sim/sql/hierarchy.h"
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kx::db::sim::sql {

namespace hierdetail {

std::atomic<qint64> rowCap{25000000};

struct Walk {
  std::vector<qint64> path;                 // the row numbers of the ancestors, root first
  std::unordered_map<qint64, int> onPath;   // how often a row number is on the path
};

template <typename T>
T* stateOf(sqlite3_context* c) {
  auto* s = static_cast<T*>(sqlite3_get_auxdata(c, 0));
  if (s) return s;
  sqlite3_set_auxdata(c, 0, new T(), [](void* p) { delete static_cast<T*>(p); });
  return static_cast<T*>(sqlite3_get_auxdata(c, 0));
}

// What the functions of one connection share across their calls.
struct Shared {
  qint64 nextId = 0;
  std::unordered_set<qint64> cyclic;   // rows a child was cut under, until their mark is read
};

const char* const kNoMemory = "ORA-30009: Not enough memory for CONNECT BY operation";

// kx_cbwalk(0, parentLevel, parentRow, childRow, nocycle, parentId): 1 when
// the child may be added under the parent; 0 when it is one of the parent's
// ancestors (or the parent itself) under NOCYCLE, the parent then marked
// (parentId, 0: no mark asked); ORA-01436 for that loop otherwise.
void walk(sqlite3_context* c, int, sqlite3_value** v) {
  Walk* w = stateOf<Walk>(c);
  if (!w) {
    sqlite3_result_error(c, kNoMemory, -1);
    return;
  }
  const qint64 level = sqlite3_value_int64(v[1]);
  const qint64 parent = sqlite3_value_int64(v[2]);
  const qint64 child = sqlite3_value_int64(v[3]);
  // the path up to the parent's level, ending with the parent
  const size_t keep = size_t(std::max<qint64>(level, 1) - 1);
  if (w->path.size() < keep) {
    // the parent's ancestors were never expanded here: nothing to compare with
    sqlite3_result_int(c, 1);
    return;
  }
  auto popTo = [w](size_t n) {
    while (w->path.size() > n) {
      auto it = w->onPath.find(w->path.back());
      if (it != w->onPath.end() && --it->second == 0) w->onPath.erase(it);
      w->path.pop_back();
    }
  };
  if (w->path.size() > keep && w->path[keep] == parent) {
    popTo(keep + 1);
  } else {
    popTo(keep);
    w->path.push_back(parent);
    ++w->onPath[parent];
  }
  if (w->onPath.count(child)) {
    if (sqlite3_value_int(v[4])) {
      if (const qint64 id = sqlite3_value_int64(v[5])) static_cast<Shared*>(sqlite3_user_data(c))->cyclic.insert(id);
      sqlite3_result_int(c, 0);
      return;
    }
    sqlite3_result_error(c, "ORA-01436: CONNECT BY loop in user data", -1);
    return;
  }
  sqlite3_result_int(c, 1);
}

// kx_cbcap(0, childRow): 1 for each row the recursion adds; ORA-30009 past the cap.
void cap(sqlite3_context* c, int, sqlite3_value**) {
  qint64* n = stateOf<qint64>(c);
  if (!n || ++*n > rowCap.load(std::memory_order_relaxed)) {
    sqlite3_result_error(c, kNoMemory, -1);
    return;
  }
  sqlite3_result_int(c, 1);
}

// kx_cbseq(0): 1, 2, 3, ... in the order the rows are read: their place depth first.
void seq(sqlite3_context* c, int, sqlite3_value**) {
  qint64* n = stateOf<qint64>(c);
  if (!n) {
    sqlite3_result_error(c, kNoMemory, -1);
    return;
  }
  sqlite3_result_int64(c, ++*n);
}

// kx_cbleaf(nextLevel, level): 1 when the row after this one in the
// depth-first order is no child of it.
void leaf(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_int(c, 1); return; }
  sqlite3_result_int(c, sqlite3_value_int64(v[0]) <= sqlite3_value_int64(v[1]) ? 1 : 0);
}

// kx_cbid(): a number for each row the walk adds, unique on the connection.
void rowId(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int64(c, ++static_cast<Shared*>(sqlite3_user_data(c))->nextId); }

// kx_cbcyc(rowId, nextRowId): CONNECT_BY_ISCYCLE of the row, read once the
// next row has been reached (the second argument only makes the caller wait
// for it), or the walk has ended.
void cycleMark(sqlite3_context* c, int, sqlite3_value** v) {
  auto& cyclic = static_cast<Shared*>(sqlite3_user_data(c))->cyclic;
  sqlite3_result_int(c, cyclic.erase(sqlite3_value_int64(v[0])) ? 1 : 0);
}

// kx_cbsep(separator, value): the value of a row for SYS_CONNECT_BY_PATH,
// which may not hold the separator.
void pathValue(sqlite3_context* c, int, sqlite3_value** v) {
  const int n = sqlite3_value_bytes(v[0]);
  const char* sep = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const char* x = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
  if (sep && x && n > 0 && std::string_view(x, size_t(sqlite3_value_bytes(v[1]))).find(std::string_view(sep, size_t(n))) != std::string_view::npos) {
    sqlite3_result_error(c, "ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have separator as part of column value", -1);
    return;
  }
  sqlite3_result_value(c, v[1]);
}

// kx_cbnocycle(): CONNECT_BY_ISCYCLE in a query without NOCYCLE.
void noCycle(sqlite3_context* c, int, sqlite3_value**) {
  sqlite3_result_error(c, "ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn", -1);
}

}  // namespace hierdetail

qint64 setHierarchyRowCap(qint64 rows) { return hierdetail::rowCap.exchange(rows); }
qint64 hierarchyRowCap() { return hierdetail::rowCap.load(); }

void registerHierarchyFunctions(sqlite3* db) {
  auto* shared = new hierdetail::Shared;
  sqlite3_create_function_v2(db, "kx_cbwalk", 6, SQLITE_UTF8, shared, hierdetail::walk, nullptr, nullptr,
                             [](void* p) { delete static_cast<hierdetail::Shared*>(p); });
  sqlite3_create_function_v2(db, "kx_cbid", 0, SQLITE_UTF8, shared, hierdetail::rowId, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbcyc", 2, SQLITE_UTF8, shared, hierdetail::cycleMark, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbnocycle", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hierdetail::noCycle, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbcap", 2, SQLITE_UTF8, nullptr, hierdetail::cap, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbseq", 1, SQLITE_UTF8, nullptr, hierdetail::seq, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbsep", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hierdetail::pathValue, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cbleaf", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hierdetail::leaf, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim::sql
