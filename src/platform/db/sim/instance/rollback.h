#pragma once
// Rollback segments under manual undo: CREATE, ALTER and DROP ROLLBACK
// SEGMENT with DBA_ROLLBACK_SEGS, DBA_SEGMENTS, V$ROLLSTAT and V$ROLLNAME.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <functional>

namespace kx::db::sim::instance {

// Runs a rollback segment statement; false when the statement is not one.
// `finish` ends the session's transaction first, as any DDL does.
bool rollbackSegmentDdl(Server::Impl* d, const QString& user, const QString& sql, const std::function<void(bool)>& finish);
// The SYSTEM rollback segment's segment and statistics rows, once per store.
void rollbackSegmentsStart(Server::Impl* d);

}  // namespace kx::db::sim::instance
