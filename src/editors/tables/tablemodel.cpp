/*
 * Grid row numbers map to rows[row - 1], because row 0 is the title row, and rows always ends with
 * the entry row that Clear leaves and AddRow inserts in front of. Reads of a row or column out of
 * range give an empty string, 0 or false, and writes to one do nothing. Save copies every row's
 * cells so that SavedCell, ChangedCell and IsChanged compare against that snapshot.
 */
#include "editors/tables/tablemodel.h"

#include "common/kxutils.h"

namespace kx::tables {

QString TableColumns::Cell(int col, int row) const {
  // The last valid row, rows.size(), is the entry row (RowCount() - 1), so the entry row can be
  // read and written too.
  if (row < 1 || row > rows.size() || col < 0 || col >= tgcCount) return QString();
  return rows[row - 1].cells.value(col);
}

void TableColumns::SetCell(int col, int row, const QString& text) {
  if (row < 1 || row > rows.size() || col < 0 || col >= tgcCount) return;
  rows[row - 1].cells[col] = text;
}

int TableColumns::LoadPos(int row) const {
  if (row < 1 || row > rows.size()) return 0;
  return rows[row - 1].loadPos;
}

bool TableColumns::Identity(int row) const {
  if (row < 1 || row > rows.size()) return false;
  return rows[row - 1].identity;
}

void TableColumns::Clear() {
  rows.clear();
  rows.append(TableColumnRow{});
}

int TableColumns::AddRow(const QStringList& cells, int loadPos, bool identity) {
  TableColumnRow r;
  for (int c = 0; c < tgcCount; ++c) r.cells[c] = cells.value(c);
  r.loadPos = loadPos;
  r.identity = identity;
  // Inserting at size - 1 keeps the entry row last. For example, after Clear the list holds only
  // the entry row, the new row goes to index 0 and grid row 1 is returned.
  rows.insert(rows.size() - 1, r);
  return int(rows.size()) - 1;
}

void TableColumns::Save() {
  saved.clear();
  for (const TableColumnRow& r : rows) saved.append(r.cells);
}

QString TableColumns::SavedCell(int col, int row) const {
  if (row < 1 || row > saved.size()) return QString();
  return saved[row - 1].value(col);
}

bool TableColumns::IsChanged() const {
  // A different row count, such as an added column, counts as a change without comparing cells.
  // Otherwise every cell of every row is compared, the entry row included.
  if (saved.size() != rows.size()) return true;
  for (int i = 0; i < rows.size(); ++i)
    for (int c = 0; c < tgcCount; ++c)
      if (rows[i].cells.value(c) != saved[i].value(c)) return true;
  return false;
}

const TableTreeEntry* TableTree::PrimaryKey() const {
  for (const TableTreeEntry& e : entries)
    if (e.root == ttConstraint && e.Kind() == QLatin1String("PRIMARY KEY")) return &e;
  return nullptr;
}

QList<const TableTreeEntry*> TableTree::Of(TableTreeRoot root) const {
  QList<const TableTreeEntry*> out;
  for (const TableTreeEntry& e : entries)
    if (e.root == root) out.append(&e);
  return out;
}

QString TableContext::Prefix(const QString& schema, const QString& compare) const {
  // A set callback decides alone. The default ignores compare and qualifies any schema that is not
  // blank.
  if (schemaPrefix) return schemaPrefix(schema, compare);
  if (schema.trimmed().isEmpty()) return QString();
  return QuoteName(schema) + QStringLiteral(".");
}

}  // namespace kx::tables
