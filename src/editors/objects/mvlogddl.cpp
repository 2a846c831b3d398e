#include "editors/objects/mvlogddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString MViewLogQuerySQL(int dbVer, int dbVerEx, bool dbaMode) {
  QString s = QStringLiteral("SELECT A.LOG_TABLE, ");
  s += dbVer >= 80000 ? QStringLiteral("A.ROWIDS, A.PRIMARY_KEY, A.FILTER_COLUMNS, ")
                      : QStringLiteral("' ' ROWIDS, ' ' REFRESH_METHOD, ' ' FILTER_COLUMNS, ");
  s += QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
                      "B.NEXT_EXTENT, ");
  s += QStringLiteral("B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ");
  s += dbVer >= 80000 ? QStringLiteral("B.LOGGING, ") : QStringLiteral("' ' LOGGING, ");
  s += QStringLiteral("B.CACHE , ");
  s += dbVerEx >= 12020001
           ? QStringLiteral("A.OBJECT_ID, A.SEQUENCE, A.COMMIT_SCN_BASED , A.INCLUDE_NEW_VALUES ")
           : QStringLiteral("' ' OBJECT_ID, ' ' SEQUENCE, ' ' COMMIT_SCN_BASED, ' ' INCLUDE_NEW_VALUES ");
  s += dbaMode ? QStringLiteral("FROM DBA_MVIEW_LOGS A, ALL_TABLES B ") : QStringLiteral("FROM ALL_MVIEW_LOGS A, ALL_TABLES B ");
  s += QStringLiteral("WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME AND A.LOG_OWNER = B.OWNER AND "
                      "A.LOG_TABLE = B.TABLE_NAME");
  return s;
}

QString MViewLogFilterColumnsSQL() {
  // The log table holds the master's filter columns besides its own $$
  // columns; the key columns are there for the key, not as filters.
  return QStringLiteral(
      "SELECT L.COLUMN_NAME FROM ALL_TAB_COLUMNS L, ALL_TAB_COLUMNS M "
      "WHERE L.OWNER = :OWNER AND L.TABLE_NAME = :LOGTABLE "
      "AND M.OWNER = :OWNER AND M.TABLE_NAME = :NAME AND M.COLUMN_NAME = L.COLUMN_NAME "
      "AND NOT EXISTS (SELECT 1 FROM ALL_CONSTRAINTS K, ALL_CONS_COLUMNS KC "
      "WHERE K.OWNER = :OWNER AND K.TABLE_NAME = :NAME AND K.CONSTRAINT_TYPE = 'P' "
      "AND KC.OWNER = K.OWNER AND KC.CONSTRAINT_NAME = K.CONSTRAINT_NAME AND KC.COLUMN_NAME = L.COLUMN_NAME) "
      "ORDER BY M.COLUMN_ID");
}

QStringList MViewLogCreateScript(const QString& qualifiedTable, const MViewLogDefinition& d, int dbVer,
                                 int dbVerEx, const QStringList& storage) {
  QStringList s;
  s << QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ") + qualifiedTable;
  s << storage;
  if (dbVer >= 80000) {
    if (dbVerEx < 12020001) {
      if (d.keyIndex == 0) s << QStringLiteral("WITH PRIMARY KEY");
      if (d.keyIndex == 1) s << QStringLiteral("WITH ROWID");
      if (d.keyIndex == 2) s << QStringLiteral("WITH PRIMARY KEY, ROWID");
    } else {
      QStringList items;
      if (d.objectId) items << QStringLiteral("OBJECT ID");
      if (d.primaryKey) items << QStringLiteral("PRIMARY KEY");
      if (d.rowid) items << QStringLiteral("ROWID");
      if (d.sequence) items << QStringLiteral("SEQUENCE");
      if (d.commitScn) items << QStringLiteral("COMMIT SCN");
      if (!items.isEmpty()) {
        s << QStringLiteral("WITH ") + items.join(QStringLiteral(", "));
        if (!d.filterColumns.trimmed().isEmpty()) s << QStringLiteral("(") + d.filterColumns + QStringLiteral(")");
      }
      s << (d.newValues ? QStringLiteral("INCLUDING NEW VALUES") : QStringLiteral("EXCLUDING NEW VALUES"));
    }
  }
  s << QStringLiteral("/");
  return s;
}

QString MViewLogDropStatement(const QString& schema, const QString& table) {
  return QStringLiteral("DROP MATERIALIZED VIEW LOG ON ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(table);
}

QString MViewLogRowsSQL(const QString& owner, const QString& logTable, const QString& table) {
  return QStringLiteral("SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM ") + QuoteName(owner) +
         QLatin1Char('.') + QuoteName(logTable) + QStringLiteral(" A, ") + QuoteName(owner) + QLatin1Char('.') +
         QuoteName(table) + QStringLiteral(" B WHERE A.M_ROW$$ = B.ROWID(+)");
}

QString MViewLogRawSQL(const QString& owner, const QString& logTable) {
  return QStringLiteral("SELECT * FROM ") + QuoteName(owner) + QLatin1Char('.') + QuoteName(logTable);
}

}  // namespace kx::objeditors
