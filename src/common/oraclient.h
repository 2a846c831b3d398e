#pragma once
// Finding the Oracle client: its home, the OCI library and its version, the
// tnsnames.ora file and the net service names it lists.
#include <QString>
#include <QStringList>

#include "platform/process/oraclelib.h"

namespace kx {

// Shared results of the discovery; only this unit writes them.
extern QString OracleHomeDir;    // seeded from the option OracleHome at start-up
extern QString OracleHomeKey;    // always empty here: homes do not come from a registry
extern QString OCIPath;          // path of libclntsh.so, or the bare name for the loader's search
extern bool LocalDBRegistered;   // a local database without network alias (ORACLE_SID or TWO_TASK set)
extern qint64 OCIVersion;        // a*100000000 + b*1000000 + c*10000 + d*100 + e; 0 until known
extern QString TNSNamesPath;

// Runs the discovery, then lists "<LOCAL>" (when a local database is
// available) and the aliases of tnsnames.ora. Shows the version message or
// the internal-error message and cancels silently (EAbort) on failure.
void GetTnsNames(QStringList& Names);
void FindOracleClient();
// Home: OracleHomeDir when set, else ORACLE_HOME, else the first folder of
// LD_LIBRARY_PATH that holds libclntsh.so. The library: the home's lib/, then
// the home itself (an Instant Client), else the bare name.
void FindOracleHome();
// Version from the library's file name (libclntsh.so.NN.M, after following
// links), else from what the library reports. A missing library shows the
// message and cancels silently.
void ReadOCIVersion();
qint64 ParseVersionNumber(const QString& Text);
// The option's home network/admin, then TNS_ADMIN, then the home's network/admin.
void FindTNSNamesFile();

namespace oraclient {

// The window-free part (library, version, bitness, load errors) is in
// platform/process/oraclelib.h.

// The message of an extra ")" in tnsnames.ora.
QString InternalErrorMessage();

// Clears every result and the home, as at start before the option is copied.
void ResetDiscovery();

}  // namespace oraclient
}  // namespace kx
