#pragma once
// The segment attributes of an index's dictionary row (index editor, and
// the index of a constraint's key) as the storage frame takes them.
#include <QString>

#include "editors/storage/storagehost.h"

namespace kx {

struct KeyStorageRow {
  QString pctFree, iniTrans, maxTrans, tablespace, initial, next, minExtents, maxExtents, pctIncrease, freeLists,
      freeListGroups, bufferPool, logging, duration;
};

StorageSegment KeyStorageSegment(const KeyStorageRow& row);

}  // namespace kx
