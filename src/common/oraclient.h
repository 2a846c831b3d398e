#pragma once
// Finding the Oracle client: its home, the OCI library and its version, the
// tnsnames.ora file and the net service names it lists.
#include <QString>
#include <QStringList>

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

// The window-free core, for the data-access layer and the tests.

// libclntsh.so of a home (lib/, then the home itself; a versioned file when
// no unversioned link exists), found without regard to case. Empty when none.
QString FindOciLibrary(const QString& home);

// The version text of a library file, "19.1" for libclntsh.so.19.1: from its
// name after following links, from a versioned file beside it, else from the
// library itself. Empty when none can be had.
QString LibraryVersionText(const QString& path);

// "64ビット", "32ビット" or "Unknown", from the ELF class of the file.
QString GetDllBitness(const QString& fileName);
QString GetExeBitness(const QString& fileName);
// The running program's own file.
QString ProgramFileName();

// The error the data-access layer reports when it cannot load the client
// library: 1334 (bitness mismatch) or 1309, with its text. namedFiles are the
// library files the layer tried.
struct ClientLoadError {
  int code = 0;
  QString message;
};
ClientLoadError ClientLoadErrorFor(const QStringList& namedFiles, const QString& ociPath,
                                   const QString& programFile);

QString VersionMessage();        // the message of a missing or version-less library
QString InternalErrorMessage();  // the message of an extra ")" in tnsnames.ora

// Clears every result and the home, as at start before the option is copied.
void ResetDiscovery();

}  // namespace oraclient
}  // namespace kx
