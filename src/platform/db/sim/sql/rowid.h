#pragma once
// Oracle's extended ROWID text for the store's row numbers: OOOOOOFFFBBBBBBRRR
// in base 64 (data object number, relative file, block, row in the block).
// The store keeps its own integer row number; the text is made from it and
// the table's data object number, and read back to it, at the edges.
#include <QString>

struct sqlite3;

namespace kx::db::sim::sql {

QString rowidText(qint64 dataObject, qint64 rowNumber);
// False when the text is no extended ROWID (ORA-01410 then).
bool rowidParts(const QString& text, qint64& dataObject, qint64& rowNumber);
// The data object number of owner.table, 0 when the store has no such table.
qint64 dataObjectOf(sqlite3* db, const QString& owner, const QString& table);
// kx_rowid(owner, table, n) -> text; kx_rowidnum(owner, table, text) -> the
// row number, NULL for a ROWID of another object, ORA-01410 for no ROWID;
// kx_chartorowid(text) -> the text checked.
void registerRowidFunctions(sqlite3* db);

}  // namespace kx::db::sim::sql
