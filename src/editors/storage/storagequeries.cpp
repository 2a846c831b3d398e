/*
 * Builds the dictionary SELECT texts the storage frame loads with; each function only returns SQL,
 * and binding and running are left to the caller. An index host reads the ALL_IND_* views and a
 * table host the ALL_TAB_* views. The server version number chooses between real columns and
 * constant values, so every variant of a query returns the same number of columns in the same
 * order. The partition and subpartition queries list their columns in the order of the
 * StoragePartCol and StorageSubCol grid columns, with the initial and next extents divided by
 * 1024.
 */
#include "editors/storage/storagequeries.h"

namespace kx {

// Object types 46 and 66 are the only values read as an index segment; every other value, an
// unknown one included, is treated as a table.
bool StorageHostIsIndex(int objType) { return objType == 46 || objType == 66; }

QString StoragePartHeaderSql(int objType) {
  // Both variants return PARTITIONING_TYPE and SUBPARTITIONING_TYPE, the pair that
  // MapPartitioningType turns into a storage type.
  return StorageHostIsIndex(objType)
             ? QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES "
                              "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
             : QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_TABLES "
                              "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

QString StoragePartitionSql(int objType, int dbVerEx) {
  // The index variant has no PCT_USED, FREELIST_GROUPS, external or In-Memory source here, so
  // constant blanks and 'DISABLED' fill those positions and the 17 columns line up with the table
  // variant and with the grid.
  if (StorageHostIsIndex(objType))
    return QStringLiteral(
        "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, 'DISABLED' EXPART, "
        "'DISABLED' INMEMORY, TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, "
        "PCT_INCREASE, FREELISTS, ' ' FREELIST_GROUPS, BUFFER_POOL FROM ALL_IND_PARTITIONS "
        "WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY PARTITION_POSITION");
  // From 19000000 on, HYBRID comes from a left join to the partition locations: a partition with
  // any location row reads YES and the others NO. Below that, every row reads NO.
  const bool hybrid = dbVerEx >= 19000000;
  QString sql = QStringLiteral("SELECT A.PARTITION_NAME, A.HIGH_VALUE, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, ");
  sql += hybrid ? QStringLiteral("CASE WHEN B.LOCATION IS NULL THEN 'NO' ELSE 'YES' END AS HYBRID, ")
                : QStringLiteral("'NO'        AS HYBRID, ");
  // INMEMORY is read from 12010002 on; earlier servers get the constant 'DISABLED' in that
  // position.
  sql += dbVerEx >= 12010002 ? QStringLiteral("A.INMEMORY, ") : QStringLiteral("'DISABLED'  AS INMEMORY, ");
  sql += QStringLiteral(
      "A.TABLESPACE_NAME, A.INITIAL_EXTENT / 1024, A.NEXT_EXTENT / 1024, A.MIN_EXTENT, A.MAX_EXTENT, "
      "A.PCT_INCREASE, A.FREELISTS, A.FREELIST_GROUPS, A.BUFFER_POOL FROM ALL_TAB_PARTITIONS      A");
  // The joined subquery uses DISTINCT, so a partition with several locations still yields one row;
  // it repeats the :OWNER and :NAME binds.
  if (hybrid)
    sql += QStringLiteral(
        " LEFT JOIN (SELECT  DISTINCT OWNER, TABLE_NAME, PARTITION_NAME, 'YES'         AS LOCATION "
        "FROM    ALL_XTERNAL_LOC_PARTITIONS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME) B "
        "ON A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.PARTITION_NAME = B.PARTITION_NAME");
  // Rows come in partition position order, which is the order the grid rows are loaded in.
  sql += QStringLiteral(" WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME ORDER BY A.PARTITION_POSITION");
  return sql;
}

// Each subpartition is joined to its parent partition so that rows sort by partition position
// first and subpartition position second; the index variant has no In-Memory source and returns
// 'DISABLED'.
QString StorageSubPartitionSql(int objType, int dbVerEx) {
  if (StorageHostIsIndex(objType))
    return QStringLiteral(
        "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, 'DISABLED'  AS INMEMORY, B.TABLESPACE_NAME "
        "FROM ALL_IND_PARTITIONS      A, ALL_IND_SUBPARTITIONS   B "
        "WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME "
        "AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
  return QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, ") +
         (dbVerEx >= 12010002 ? QStringLiteral("B.INMEMORY, ") : QStringLiteral("'DISABLED'  AS INMEMORY, ")) +
         QStringLiteral(
             "B.TABLESPACE_NAME FROM ALL_TAB_PARTITIONS      A, ALL_TAB_SUBPARTITIONS   B "
             "WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER AND B.TABLE_NAME = :NAME "
             "AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
}

// Key columns in key position order; :NAME is the table or index name, as for the other queries.
QString StoragePartItemSql() {
  return QStringLiteral(
      "SELECT COLUMN_NAME FROM SYS.ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY COLUMN_POSITION");
}

QString StorageSubPartItemSql() {
  return QStringLiteral(
      "SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY COLUMN_POSITION");
}

// Unlike the dbVerEx thresholds, dbVer is compared with 90000 here. Older servers have no
// CHAR_LENGTH or CHAR_USED, so DATA_LENGTH and the constant 'B' take those two positions and every
// column reads as byte length.
QString StorageColumnSql(int dbVer) {
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
         (dbVer >= 90000 ? QStringLiteral("CHAR_LENGTH, CHAR_USED ") : QStringLiteral("DATA_LENGTH, 'B' CHAR_USED ")) +
         QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
}

// Returns the LOCALITY of a partitioned index; no row comes back for an index that is not
// partitioned.
QString StorageIdxPartSql() {
  return QStringLiteral("SELECT LOCALITY FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
}

// Finds the overflow row as the ALL_TABLES row whose IOT_NAME is the host, paired with the host's
// top index. Unlike the partition queries, the extent sizes are not divided by 1024.
QString StorageIotOverflowSql() {
  return QStringLiteral(
      "SELECT A.PCT_THRESHOLD ,B.TABLESPACE_NAME ,B.PCT_FREE ,B.PCT_USED ,B.INI_TRANS ,B.MAX_TRANS ,B.INITIAL_EXTENT "
      ",B.NEXT_EXTENT ,B.MIN_EXTENTS ,B.MAX_EXTENTS ,B.PCT_INCREASE ,B.FREELISTS ,B.FREELIST_GROUPS ,B.BUFFER_POOL "
      "FROM ALL_INDEXES A, ALL_TABLES B WHERE A.TABLE_NAME = B.IOT_NAME AND   A.OWNER      = B.OWNER "
      "AND   B.OWNER      = :OWNER AND   B.IOT_NAME   = :NAME AND   A.INDEX_TYPE = 'IOT - TOP'");
}

// Any ALL_TABLES row whose IOT_NAME is the host yields its IOT_TYPE; if there is no row, the table
// has no such segment.
QString StorageIotTypeSql() {
  return QStringLiteral("SELECT IOT_TYPE FROM ALL_TABLES WHERE OWNER = :OWNER AND IOT_NAME = :NAME");
}

// Always returns exactly one row, because COUNT(*) turns presence into YES or NO; a table that is
// not listed therefore reads NO instead of giving an empty result.
QString StorageBlockChainSql() {
  return QStringLiteral(
      "SELECT CASE WHEN COUNT(*) = 0 THEN 'NO' ELSE 'YES' END AS BLOCKCHAIN FROM ALL_BLOCKCHAIN_TABLES "
      "WHERE SCHEMA_NAME = :SCHEMA_NAME AND TABLE_NAME = :TABLE_NAME");
}

// Below 18000000 only membership in ALL_EXTERNAL_TABLES is checked and HYBRID is fixed at NO. From
// 18000000 on, the EXTERNAL column of ALL_TABLES is read, and the HYBRID column as well from
// 19000000 on.
QString StorageExternalHybridSql(int dbVerEx) {
  if (dbVerEx < 18000000)
    return QStringLiteral(
        "SELECT CASE WHEN COUNT(*) = 0 THEN 'NO' ELSE 'YES' END AS EXTERNAL, 'NO'       AS HYBRID "
        "FROM   ALL_EXTERNAL_TABLES WHERE  OWNER       = :OWNER AND    TABLE_NAME  = :NAME");
  return QStringLiteral("SELECT EXTERNAL, ") +
         (dbVerEx < 19000000 ? QStringLiteral("'NO'        AS HYBRID ") : QStringLiteral("HYBRID ")) +
         QStringLiteral("FROM   ALL_TABLES WHERE  OWNER       = :OWNER AND    TABLE_NAME  = :NAME");
}

// Both variants select the same four columns, in the order of InMemorySqlFromSettings' arguments.
// The subpartition variant appends the :SUBPTNAME filter, so the caller binds one more value.
QString StoragePartitionInMemorySql(bool subpartition) {
  QString sql = QStringLiteral(
                    "SELECT INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, INMEMORY_DUPLICATE FROM ") +
                (subpartition ? QStringLiteral("ALL_TAB_SUBPARTITIONS") : QStringLiteral("ALL_TAB_PARTITIONS")) +
                QStringLiteral(
                    " WHERE  TABLE_OWNER       = :OWNER AND    TABLE_NAME        = :NAME "
                    "AND    PARTITION_NAME    = :PTNAME");
  if (subpartition) sql += QStringLiteral(" AND    SUBPARTITION_NAME = :SUBPTNAME");
  return sql;
}

// This is an inner join: a partition without location rows returns nothing at all. A partition
// with several locations returns one row each, with the default directory repeated on every row.
QString StoragePartitionExternalSql() {
  return QStringLiteral(
      "SELECT TAB.DEFAULT_DIRECTORY_NAME, LOC.DIRECTORY_NAME, LOC.LOCATION "
      "FROM   ALL_XTERNAL_TAB_PARTITIONS        TAB "
      "INNER JOIN ALL_XTERNAL_LOC_PARTITIONS    LOC "
      "ON TAB.TABLE_OWNER = LOC.OWNER AND TAB.TABLE_NAME = LOC.TABLE_NAME AND TAB.PARTITION_NAME = LOC.PARTITION_NAME "
      "WHERE TAB.TABLE_OWNER = :OWNER AND TAB.TABLE_NAME = :NAME AND TAB.PARTITION_NAME = :PTNAME");
}

}  // namespace kx
