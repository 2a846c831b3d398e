#pragma once
// The Oracle client library, loaded at run time. Nothing here needs the
// library to build or to start: the first logon to a real database loads
// it, and a machine without a client still runs on the stand-in.
#include "platform/db/oracle/ocidefs.h"
#include <QString>
#include <QStringList>

namespace kx::db::oci {

// The Oracle home of the options; its lib/ is searched first.
void setClientHome(const QString& home);
// A library file to load instead of searching (an installation that
// keeps it elsewhere; the tests' fake client library).
void setClientLibrary(const QString& path);
// Forgets a loaded library's table so the next use loads again with the
// current settings (the library itself stays mapped: unloading a client
// library is not safe).
void resetClient();

// Where the library is looked for, in order: the configured file, the
// home's lib/ (option, ORACLE_HOME), LD_LIBRARY_PATH, the usual Instant
// Client folders. Files that exist only.
QStringList clientCandidates();

// The entry points, loading the library on first use. Raises EDbError with
// the client-discovery message (1334 with both bitness texts, or 1309) when
// no library can be loaded, and the version message when it lacks an entry.
const Api& client();
// The loaded library's file and its version ("19.3.0.0.0"); empty before.
QString clientPath();
QString clientVersion();

}  // namespace kx::db::oci
