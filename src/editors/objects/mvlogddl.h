#pragma once
// Materialized view log statements without widgets: the CREATE with its
// key items, filter columns and new-values clause, and the dictionary reads.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

struct MViewLogDefinition {
  // Below 12.2.0.1: 0 PRIMARY KEY, 1 ROWID, 2 both, -1 none.
  int keyIndex = 0;
  // From 12.2.0.1: OBJECT ID, PRIMARY KEY, ROWID, SEQUENCE, COMMIT SCN.
  bool objectId = false, primaryKey = false, rowid = false, sequence = false, commitScn = false;
  QString filterColumns;  // comma separated, as written
  bool newValues = false;
};

// Binds :OWNER (master owner) and :NAME (master table).
QString MViewLogQuerySQL(int dbVer, int dbVerEx, bool dbaMode);
// The log's filter columns: binds :OWNER, :NAME (master) and :LOGTABLE;
// each column once, primary-key columns left out.
QString MViewLogFilterColumnsSQL();

// qualifiedTable: schema prefix + quoted master table; storage: the frame's lines.
QStringList MViewLogCreateScript(const QString& qualifiedTable, const MViewLogDefinition& d, int dbVer,
                                 int dbVerEx, const QStringList& storage = {});
QString MViewLogDropStatement(const QString& schema, const QString& table);
// The log page: the log rows with their master rows, or the raw log table.
QString MViewLogRowsSQL(const QString& owner, const QString& logTable, const QString& table);
QString MViewLogRawSQL(const QString& owner, const QString& logTable);

}  // namespace kx::objeditors
