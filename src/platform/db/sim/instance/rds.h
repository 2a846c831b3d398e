#pragma once
// The managed cloud's file utilities as a SELECT reads them:
// TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(dir)) and
// TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE(dir, file)) over the local
// folder of the directory object, on a server set to the managed-cloud
// access point only.
#include "platform/db/driver.h"
#include "platform/db/sim/simimpl.h"
#include <QString>
#include <vector>

namespace kx::db::sim::instance {

// The statement with each such call replaced by the table its rows were put
// in; the statement unchanged when it has none. Errors as Oracle gives them.
QString rdsFileCalls(Server::Impl* d, const QString& user, const QString& text, const std::vector<drv::BindValue>& binds, const QString& sql);

}  // namespace kx::db::sim::instance
