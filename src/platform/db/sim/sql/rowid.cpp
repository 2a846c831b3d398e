#include "platform/db/sim/sql/rowid.h"
#include <sqlite3.h>
#include <cstring>

namespace kx::db::sim::sql {

namespace rowiddetail {

const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The store's row numbers split into a block and a slot within it.
constexpr int kSlotBits = 8;
// The relative file number every row shows: the stand-in keeps one file per schema.
constexpr qint64 kFile = 4;

void put(QString& out, qint64 v, int width) {
  for (int i = width - 1; i >= 0; --i) out += QLatin1Char(kDigits[(v >> (6 * i)) & 63]);
}

bool take(const QString& s, int from, int width, qint64& v) {
  v = 0;
  for (int i = from; i < from + width; ++i) {
    const char16_t ch = s.at(i).unicode();
    const char* p = ch < 128 && ch ? std::strchr(kDigits, char(ch)) : nullptr;
    if (!p) return false;
    v = (v << 6) | qint64(p - kDigits);
  }
  return true;
}

QString textOf(sqlite3_value* v) {
  const auto* p = sqlite3_value_text(v);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : QString();
}

// The table's data object number, kept with the statement while the names stay the same.
qint64 objectArg(sqlite3_context* c, sqlite3_value** v) {
  if (auto* known = static_cast<qint64*>(sqlite3_get_auxdata(c, 1))) return *known;
  const qint64 id = dataObjectOf(sqlite3_context_db_handle(c), textOf(v[0]), textOf(v[1]));
  sqlite3_set_auxdata(c, 1, new qint64(id), [](void* p) { delete static_cast<qint64*>(p); });
  return id;
}

void rowidFn(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[2]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  const QByteArray t = rowidText(objectArg(c, v), sqlite3_value_int64(v[2])).toLatin1();
  sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
}

void rowidNumFn(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[2]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  qint64 obj = 0, n = 0;
  if (!rowidParts(textOf(v[2]), obj, n)) { sqlite3_result_error(c, "ORA-01410: invalid ROWID", -1); return; }
  // the older translation does not know the table: the row number alone then
  if (sqlite3_value_type(v[0]) != SQLITE_NULL && obj != objectArg(c, v)) { sqlite3_result_null(c); return; }
  sqlite3_result_int64(c, n);
}

void charToRowidFn(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  const QString s = textOf(v[0]);
  qint64 obj = 0, n = 0;
  if (!rowidParts(s, obj, n)) { sqlite3_result_error(c, "ORA-01410: invalid ROWID", -1); return; }
  const QByteArray t = s.toLatin1();
  sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
}

}  // namespace rowiddetail

QString rowidText(qint64 dataObject, qint64 rowNumber) {
  QString out;
  out.reserve(18);
  rowiddetail::put(out, dataObject, 6);
  rowiddetail::put(out, rowiddetail::kFile, 3);
  rowiddetail::put(out, rowNumber >> rowiddetail::kSlotBits, 6);
  rowiddetail::put(out, rowNumber & ((1 << rowiddetail::kSlotBits) - 1), 3);
  return out;
}

bool rowidParts(const QString& text, qint64& dataObject, qint64& rowNumber) {
  qint64 file = 0, block = 0, slot = 0;
  if (text.size() != 18 || !rowiddetail::take(text, 0, 6, dataObject) || !rowiddetail::take(text, 6, 3, file) || !rowiddetail::take(text, 9, 6, block) || !rowiddetail::take(text, 15, 3, slot))
    return false;
  // only the slots a block of the store holds
  if (slot >> rowiddetail::kSlotBits) {
    rowNumber = -1;
    return true;
  }
  rowNumber = (block << rowiddetail::kSlotBits) | slot;
  return true;
}

qint64 dataObjectOf(sqlite3* db, const QString& owner, const QString& table) {
  sqlite3_stmt* st = nullptr;
  qint64 id = 0;
  if (sqlite3_prepare_v2(db, "SELECT COALESCE(DATA_OBJECT_ID, OBJECT_ID) FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 "
                             "AND OBJECT_TYPE = 'TABLE'", -1, &st, nullptr) == SQLITE_OK) {
    const QByteArray o = owner.toUtf8(), t = table.toUtf8();
    sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) id = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return id;
}

void registerRowidFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "kx_rowid", 3, SQLITE_UTF8, nullptr, rowiddetail::rowidFn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_rowidnum", 3, SQLITE_UTF8, nullptr, rowiddetail::rowidNumFn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_chartorowid", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rowiddetail::charToRowidFn, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim::sql
