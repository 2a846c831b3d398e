#pragma once
// Storage types of the storage frame, their captions, the lists offered per
// host and server version, and the small text routines the DDL builders share.
#include <QString>
#include <QStringList>

namespace kx {

enum class TStorageType {
  ptNormal,
  ptRange,
  ptList,
  ptHash,
  ptRangeRange,
  ptRangeList,
  ptRangeHash,
  ptListRange,
  ptListList,
  ptListHash,
  ptLocal,
  ptCluster,
  ptTemp,
  ptIndexOrganized,
  ptExternal
};

enum class TMakeStorageType { eNORMAL, eHYBRIDPARTITION, eBLOCKCHAIN };

// The page the frame shows for a storage type.
enum class StoragePage { Default, Partition, Cluster, Temporary, External };

QString StorageTypeCaption(TStorageType type);
// Unknown captions (and "標準") read as ptNormal.
TStorageType StorageTypeFromCaption(const QString& caption);

bool IsSingleLevelPartitioning(TStorageType type);
bool IsCompositePartitioning(TStorageType type);
// Single-level, composite or local.
bool IsPartitionedStorage(TStorageType type);
bool IsRangeMethod(TStorageType type);     // RANGE partitions at the top level
bool IsListMethod(TStorageType type);      // LIST partitions at the top level
StoragePage StoragePageOf(TStorageType type);

// The storage-type list of a host at its first load. `basePartitioned` tells
// whether an index or constraint host's base table is partitioned.
QStringList StorageTypeList(int objType, int dbVer, bool basePartitioned);
// The list of a table in one of its three shapes.
QStringList MakeStorageTypeList(TMakeStorageType kind, int dbVer);

// Dictionary PARTITIONING_TYPE / SUBPARTITIONING_TYPE to a storage type;
// `unmatched` comes back when the scheme is none of range, list, hash.
TStorageType MapPartitioningType(const QString& partitioningType, const QString& subpartitioningType,
                                 TStorageType unmatched = TStorageType::ptNormal);

// An In-Memory clause text split into lines: empty lines dropped, the
// INMEMORY / NO INMEMORY line as it is, every other line four blanks deeper.
QStringList SplitInMemoryClause(const QString& text);

// The clause text of a partition's In-Memory settings as the dictionary
// spells them (lines end with CR LF between them). Settings that are not
// specified, or NULL, are left out.
QString InMemorySqlFromSettings(const QString& comp, const QString& pri, const QString& dis, const QString& dup);

// The bound a new partition row starts with: MAXVALUE for range, DEFAULT for
// list partitioning, nothing otherwise.
QString DefaultPartitionBound(TStorageType type);

// Unit letter of a size combo ("TB", "GB", "MB", "KB", "B" by index).
QString StorageUnitLetter(int unitIndex);

}  // namespace kx
