#pragma once
// The generator's query shapes beyond one block's own columns: result
// columns that repeat a name, sort keys by the key's type, and the errors
// Oracle gives for keys no query may sort by.
#include "platform/db/sim/sql/ast.h"

namespace kx::db::sim::sql {

// ORA-00997 for a LONG sort key, ORA-00932 for a LOB (SqlError).
void checkSortKeyType(const Type& t, int pos);

namespace gendetail {

struct SelGen {
  // Whether two result columns share a name: the store renames the second
  // when a query reads them from a subquery, so the generator names them by
  // position inside and gives the client Oracle's names at the top.
  static bool repeats(const std::vector<ColumnInfo>& cols);
  // "SELECT <from>."kx$c1" AS "NAME1", ... FROM (<sql>) AS <from>"
  static QString renamed(const QString& sql, const QString& from, const std::vector<ColumnInfo>& cols);
  // Each result column read from `from` by its position name, with Oracle's name.
  static QStringList renamedColumns(const QString& from, const std::vector<ColumnInfo>& cols);
  // The select list of a query reading the result from `from`: by position
  // with Oracle's names (`renamed`), else by the result's own `names`.
  static QString shownColumns(const QString& from, bool renamed, const std::vector<ColumnInfo>& cols, const QStringList& names);
  // A block's select list `items` ("value AS name") read again from the
  // subquery `from` by its `names`; names the list repeats go by position in
  // between (items renamed in place) and by their own names after.
  static QStringList throughSubquery(QStringList& items, const QStringList& names, const QString& from);
  // Whether a UNION ALL's left query is a UNION ALL itself, which the store
  // may read as one flat compound (set operators go left to right).
  static bool unionAllChain(const Query& qu);
  // How each result column is described to the client where the store's
  // own declaration does not say it (empty: the store tells).
  static QStringList columnTypes(const Query& qu);
  // The store's sort key for `v` of type `ty` with the item's direction and
  // NULLS placement; the older path (NotHandled) for a type the generator
  // does not sort by. A ROWID sorts only as a table's row number
  // (`rowNumber`): rows in the order they were stored.
  static QString sortKey(const QString& v, const Type& ty, const OrderItem& o, bool rowNumber);
};

}  // namespace gendetail
}  // namespace kx::db::sim::sql
