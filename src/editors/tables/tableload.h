#pragma once
// Reading a table's definition from the data dictionary into the table
// editor's model: the query texts by server version, the table attributes,
// the column grid, the constraint, index and trigger tree, LOB and nested
// table storage, and what a compile reads before it re-creates a table
// (referencing foreign keys, privileges, the old columns). Every value
// reaches the server as a bind.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "editors/tables/tableddl.h"
#include "editors/tables/tablemodel.h"

namespace kx::db {
class Connection;
class Query;
}  // namespace kx::db

namespace kx::tables {

struct TableQueryTexts {
  QString table, objectTable, column, const1, const2, idxExp, const3, nested, constRef, lob;
};
TableQueryTexts TableQuerySQL(int dbVer, int dbVerEx, bool dbaMode);

// The default cell of a column: "ON NULL " and the trimmed default, or the
// identity clause; "NULL" gives an empty cell.
QString TableIdentityClause(const QString& generationType, const QString& identityOptions, int dbVer);
QString TableDefaultCell(const QString& defaultOnNull, const QString& dataDefault, const QString& generationType,
                         const QString& identityOptions, int dbVer);

// The row of the table attributes query, by field.
struct TableAttributes {
  QStringList fields;  // 0 comment .. 21 compression, as the query reads them
  QString typeSchema, typeName;  // object tables
  QString Field(int i) const { return fields.value(i); }
};

class TableLoader {
 public:
  TableLoader(db::Connection* conn, const TableContext& ctx, bool dbaMode);
  ~TableLoader();

  const TableQueryTexts& Texts() const { return texts_; }
  // False when the table is in neither ALL_TABLES nor ALL_OBJECT_TABLES.
  bool LoadAttributes(const QString& schema, const QString& name, TableAttributes& a);
  // Columns in column order into the grid (entry row last); sets nestedFlag.
  void LoadColumns(const QString& schema, const QString& name, const QString& lengthSemantics, TableModel& m);
  // The tree and the key columns (unquoted, in key order).
  void LoadTree(const QString& schema, const QString& name, TableModel& m, QStringList& primary);
  void LoadLobs(const QString& schema, const QString& name, TableModel& m);
  void LoadNested(const QString& schema, const QString& name, TableModel& m);

  // Foreign keys of any table that reference this table (owner, name).
  QList<QPair<QString, QString>> ReferencingKeys(const QString& schema, const QString& name);
  QList<TableGrant> Grants(const QString& schema, const QString& name);
  // The table's visible columns (name, column id).
  QList<QPair<QString, int>> OldColumns(const QString& schema, const QString& name);
  bool HasLongColumn(const QString& schema, const QString& name);
  // SELECT COUNT(*) of a table.
  qint64 CountRows(const QString& schema, const QString& name);

 private:
  db::Query& Open(const QString& sql, const QStringList& names, const QStringList& values);
  db::Connection* conn_;
  TableContext ctx_;
  bool dba_;
  TableQueryTexts texts_;
  db::Query* q_;
  db::Query* q2_;
};

}  // namespace kx::tables
