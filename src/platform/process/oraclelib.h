#pragma once
// The Oracle client library on this machine: where it is, its version and
// its bitness, and the error to report when it cannot be loaded. Window-free,
// so the data-access layer's loader can use it as well as the discovery.
#include <QString>
#include <QStringList>

namespace kx::oraclient {

// a.b.c.d.e packed as a*100000000 + b*1000000 + c*10000 + d*100 + e; parts
// that are missing or not numbers count as 0, parts after the fifth are ignored.
qint64 PackVersion(const QString& text);

// libclntsh.so of a home (lib/, then the home itself; a versioned file when
// no unversioned link exists), found without regard to case. Empty when none.
QString FindOciLibrary(const QString& home);

// Where the client is: the given home, else ORACLE_HOME, else the first
// folder of LD_LIBRARY_PATH holding libclntsh.so (its parent when that folder
// is a lib/ folder). library is empty when no file was found.
struct ClientLocation {
  QString home;
  QString library;
};
ClientLocation LocateClient(const QString& home);

// The version text of a library file, "19.1" for libclntsh.so.19.1: from its
// name after following links, from a versioned file beside it, else from the
// library itself (which then stays loaded). A bare name is looked up by the
// system's loader. Empty when none can be had.
QString LibraryVersionText(const QString& path);

// "64ビット", "32ビット" or "Unknown", from the ELF class of the file.
QString GetDllBitness(const QString& fileName);
QString GetExeBitness(const QString& fileName);
// The running program's own file.
QString ProgramFileName();

// The error to report when the client library cannot be loaded: 1334 (client
// and program differ in bitness) or 1309, with its text. namedFiles are the
// library files the loader tried.
struct ClientLoadError {
  int code = 0;
  QString message;
};
ClientLoadError ClientLoadErrorFor(const QStringList& namedFiles, const QString& ociPath,
                                   const QString& programFile);

// The message of a missing library or one without a version.
QString VersionMessage();

}  // namespace kx::oraclient
