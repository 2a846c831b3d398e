#include "editors/tables/indexstorage.h"

namespace kx {

StorageSegment KeyStorageSegment(const KeyStorageRow& r) {
  StorageSegment s;
  s.tablespace = r.tablespace.trimmed();
  s.pctFree = r.pctFree.trimmed();
  s.iniTrans = r.iniTrans.trimmed();
  s.maxTrans = r.maxTrans.trimmed();
  s.initialBytes = r.initial.trimmed();
  s.nextBytes = r.next.trimmed();
  s.minExtents = r.minExtents.trimmed();
  s.maxExtents = r.maxExtents.trimmed();
  s.pctIncrease = r.pctIncrease.trimmed();
  s.freeLists = r.freeLists.trimmed();
  s.freeListGroups = r.freeListGroups.trimmed();
  s.bufferPool = r.bufferPool.trimmed();
  s.logging = r.logging.trimmed() == QStringLiteral("YES");
  s.duration = r.duration.trimmed();
  return s;
}

}  // namespace kx
