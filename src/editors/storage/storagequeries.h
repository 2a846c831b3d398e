#pragma once
// Dictionary queries the storage frame loads with. Parameters are bound by
// position: :OWNER (the schema) and :NAME (the segment's table or index name)
// unless a function says otherwise.
#include <QString>

namespace kx {

// True when the segment is an index (index and constraint hosts).
bool StorageHostIsIndex(int objType);

QString StoragePartHeaderSql(int objType);
QString StoragePartitionSql(int objType, int dbVerEx);
QString StorageSubPartitionSql(int objType, int dbVerEx);
QString StoragePartItemSql();
QString StorageSubPartItemSql();
QString StorageColumnSql(int dbVer);  // :OWNER, :TABLENAME (the cluster)
QString StorageIdxPartSql();
// The overflow segment of an index-organized table; the index is matched
// with the table's owner too.
QString StorageIotOverflowSql();
QString StorageIotTypeSql();
QString StorageBlockChainSql();  // :SCHEMA_NAME, :TABLE_NAME
QString StorageExternalHybridSql(int dbVerEx);
// One partition's (or subpartition's) In-Memory settings: :OWNER, :NAME
// (the segment's table), :PTNAME[, :SUBPTNAME].
QString StoragePartitionInMemorySql(bool subpartition);
// One partition's default directory and locations: :OWNER, :NAME, :PTNAME.
QString StoragePartitionExternalSql();

}  // namespace kx
