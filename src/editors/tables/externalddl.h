#pragma once
// The external-table attributes as statements, without widgets: the
// ORGANIZATION EXTERNAL / EXTERNAL PARTITION ATTRIBUTES clause, the ALTER
// TABLE of what changed, the PROJECT COLUMN statement and the re-create test.
#include <QString>
#include <QStringList>

#include "common/ctrlsettings.h"
#include "editors/tables/locationddl.h"

namespace kx::tables {

// The driver types offered on a server (ORACLE_HDFS and ORACLE_HIVE from 18).
QStringList ExternalDriverTypes(int dbVerEx);

// The clause of a CREATE TABLE (no "/"). `cur` holds what the controls show.
QStringList ExternalCreateClause(TActionType mode, const GTEXPTInf& cur, bool useLowerName = false);
// ALTER TABLE with the changed default directory, access parameters,
// locations and reject limit, then "/"; nothing when none of them changed.
QStringList ExternalAlter(TActionType mode, const QString& schema, const QString& table, const GTEXPTInf& cur,
                          const GTEXPTInf& saved, bool locationsChanged, bool useLowerName = false);
// The PROJECT COLUMN statement (no "/"): when the choice changed and is set,
// or, forced (a new table), when it is neither empty nor ALL.
QStringList ExternalProjectColumn(const QString& schema, const QString& table, const GTEXPTInf& cur,
                                  const GTEXPTInf& saved, bool forced, bool useLowerName = false);
// A changed access driver needs the table dropped and created again.
bool ExternalDropCreate(const GTEXPTInf& cur, const GTEXPTInf& saved);

}  // namespace kx::tables
