#pragma once
// The online redo log as the control file describes it (V$LOG, V$LOGFILE)
// with the statements that change it, the In-Memory area's pools
// (V$INMEMORY_AREA) and the CDB_ views of a container's dictionary.
#include "platform/db/sim/simserver.h"
#include <QString>

namespace kx::db::sim {
extern const char* const kDictRedoInMemory;   // their dictionary (instance/redolog.cpp)
}

namespace kx::db::sim::instance {

// At instance start: three redo log groups when the store has none, the
// In-Memory pools from inmemory_size, the CDB_ views.
void startRedoAndInMemory(Server::Impl* d);
// ALTER DATABASE ADD LOGFILE ... / ADD LOGFILE MEMBER ... / DROP LOGFILE
// GROUP n / DROP LOGFILE MEMBER '...'; false for any other ALTER DATABASE.
bool alterDatabaseLog(Server::Impl* d, const QString& user, const QString& sql);
// ALTER SYSTEM SWITCH LOGFILE; false for any other ALTER SYSTEM.
bool switchLogfile(Server::Impl* d, const QString& user, const QString& sql);

}  // namespace kx::db::sim::instance
