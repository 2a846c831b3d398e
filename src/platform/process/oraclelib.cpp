/*
 * Locates the Oracle client shared library, reads its version and ELF class, and builds the error
 * to report when loading fails. LocateClient picks a home from the argument, from ORACLE_HOME, or
 * from the first LD_LIBRARY_PATH folder holding libclntsh.so. FindOciLibrary then searches that
 * home without regard to case, and falls back to the highest versioned libclntsh.so.N file.
 * LibraryVersionText prefers a version taken from a file name, after following links. Only as a
 * last resort does it dlopen the library and call OCIClientVersion, which leaves the library
 * loaded. ClientLoadErrorFor compares the ELF class of the library with that of the program to
 * choose between its two error codes.
 */
#include "platform/process/oraclelib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <dlfcn.h>
#include <link.h>

#include "platform/process/toolprocess.h"

namespace kx::oraclient {

namespace {

const char* const kLibName = "libclntsh.so";

// Chops every trailing slash but keeps a lone "/", so the root still names a folder:
// "/opt/oracle//" becomes "/opt/oracle".
QString withoutTrailingSlash(QString s) {
  while (s.size() > 1 && s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}

// Matches the whole name, ignoring case: "libclntsh.so.19.1" gives "19.1", while "libclntsh.so" or
// "libclntsh.so.19.x" gives empty. The expression is static, so it is compiled once.
QString versionFromFileName(const QString& fileName) {
  static const QRegularExpression re(QStringLiteral("^libclntsh\\.so\\.(\\d+(?:\\.\\d+)*)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(fileName);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The versioned library files of a folder, highest version first.
QStringList versionedLibraries(const QString& folder) {
  QStringList found;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
  for (const QString& n : names)
    if (!versionFromFileName(n).isEmpty()) found << n;
  // Sorts by packed number, not by text, so "libclntsh.so.11.1" comes before "libclntsh.so.9.2",
  // whereas a descending text sort would put the 9 first.
  std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
    return PackVersion(versionFromFileName(a)) > PackVersion(versionFromFileName(b));
  });
  return found;
}

// Asks the library itself. A client library stays loaded: the data-access
// layer loads it later anyway, and unloading it is not safe.
QString reportedVersion(const QString& pathOrName, QString* loadedPath) {
  // A bare name is resolved by the system loader's search, and a name with a slash is opened as
  // given. RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* h = ::dlopen(QFile::encodeName(pathOrName).constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!h) return QString();
  // dlinfo's link map gives the file the loader actually opened, which lets LibraryVersionText
  // turn a bare name into a real path.
  if (loadedPath) {
    link_map* lm = nullptr;
    if (::dlinfo(h, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name)
      *loadedPath = QFile::decodeName(lm->l_name);
  }
  using Fn = void (*)(int*, int*, int*, int*, int*);
  auto fn = reinterpret_cast<Fn>(::dlsym(h, "OCIClientVersion"));
  if (!fn) {
    ::dlclose(h);  // not a client library: nothing will use it
    return QString();
  }
  // Zeroed so that any part the function leaves unset reads as 0; the results 19, 3, 0, 0, 0 give
  // "19.3.0.0.0".
  int v[5] = {0, 0, 0, 0, 0};
  fn(&v[0], &v[1], &v[2], &v[3], &v[4]);
  return QStringLiteral("%1.%2.%3.%4.%5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]);
}

// Reads only the first five bytes: the ELF magic, then the class byte, where 1 means 32-bit and 2
// means 64-bit. Short, unreadable or non-ELF files give "Unknown".
QString elfBitness(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("Unknown");
  const QByteArray h = f.read(5);
  if (h.size() < 5 || !h.startsWith("\x7f" "ELF")) return QStringLiteral("Unknown");
  if (h[4] == 1) return QStringLiteral("32ビット");
  if (h[4] == 2) return QStringLiteral("64ビット");
  return QStringLiteral("Unknown");
}

}  // namespace

// Gives each of the five parts two decimal digits, so parts are expected to be below 100. For
// example, "19.3" gives 1903000000, and "12.x.5" gives 1200050000 because "x" counts as 0.
qint64 PackVersion(const QString& text) {
  qint64 result = 0;
  QString rest = text;
  for (int i = 0; i < 5; ++i) {
    // Multiplies even after the text runs out, so "19" still packs to 1900000000 rather than 19.
    result *= 100;
    if (!rest.isEmpty()) {
      const qsizetype dot = rest.indexOf(QLatin1Char('.'));
      const QString part = (dot < 0 ? rest : rest.left(dot)).trimmed();
      rest = dot < 0 ? QString() : rest.mid(dot + 1);
      bool ok = false;
      const int n = part.toInt(&ok);
      if (ok) result += n;
    }
  }
  return result;
}

// Works in two passes. First it looks for the unversioned name in lib/, then in the home itself.
// Only when neither exists does it take the highest versioned file, again trying lib/ before the
// home.
QString FindOciLibrary(const QString& home) {
  if (home.isEmpty()) return QString();
  const QString lib = QString::fromLatin1(kLibName);
  for (const QString& rel : QStringList{QStringLiteral("lib/") + lib, lib}) {
    const QString p = process::FindPathNoCase(home, rel);
    if (!p.isEmpty() && QFileInfo(p).isFile()) return p;
  }
  for (const QString& sub : QStringList{QStringLiteral("lib"), QString()}) {
    // An empty entry stands for the home folder itself.
    const QString folder = sub.isEmpty() ? home : process::FindPathNoCase(home, sub);
    if (folder.isEmpty()) continue;
    const QStringList v = versionedLibraries(folder);
    if (!v.isEmpty()) return folder + QLatin1Char('/') + v.first();
  }
  return QString();
}

QString LibraryVersionText(const QString& path) {
  // A name without a slash goes to dlopen. When the loader reports the file it opened, that path
  // is tried first, so a version taken from a file name wins over the library's own report.
  if (!path.contains(QLatin1Char('/'))) {
    QString loaded;
    const QString reported = reportedVersion(path, &loaded);
    if (!loaded.isEmpty() && loaded.contains(QLatin1Char('/'))) {
      const QString v = LibraryVersionText(loaded);
      if (!v.isEmpty()) return v;
    }
    return reported;
  }
  const QFileInfo fi(path);
  if (!fi.exists()) return QString();
  // canonicalFilePath follows symbolic links, so a libclntsh.so link to libclntsh.so.19.1 yields
  // "19.1"; the link's own name is tried next.
  QString v = versionFromFileName(QFileInfo(fi.canonicalFilePath()).fileName());
  if (v.isEmpty()) v = versionFromFileName(fi.fileName());
  // Only an unversioned libclntsh.so borrows the version of the highest versioned file in its
  // folder.
  if (v.isEmpty() && fi.fileName().compare(QString::fromLatin1(kLibName), Qt::CaseInsensitive) == 0) {
    const QStringList beside = versionedLibraries(fi.absolutePath());
    if (!beside.isEmpty()) v = versionFromFileName(beside.first());
  }
  if (v.isEmpty()) v = reportedVersion(fi.absoluteFilePath(), nullptr);
  return v;
}

QString GetDllBitness(const QString& fileName) { return elfBitness(fileName); }
QString GetExeBitness(const QString& fileName) { return elfBitness(fileName); }

QString ProgramFileName() {
  if (QCoreApplication::instance()) {
    const QString p = QCoreApplication::applicationFilePath();
    if (!p.isEmpty()) return p;
  }
  // /proc/self/exe is the Linux link to the running executable; it is used when no
  // QCoreApplication exists or it gives no path.
  return QStringLiteral("/proc/self/exe");
}

ClientLoadError ClientLoadErrorFor(const QStringList& namedFiles, const QString& ociPath,
                                   const QString& programFile) {
  bool allExist = true;
  for (const QString& f : namedFiles)
    if (!QFileInfo::exists(f)) allExist = false;
  const QString client = GetDllBitness(ociPath);
  const QString self = GetExeBitness(programFile);
  const QString unknown = QStringLiteral("Unknown");
  ClientLoadError e;
  // The bitness error is chosen when every named file exists, or when both classes are known and
  // differ. An empty namedFiles list counts as all existing.
  if (allExist || (client != self && client != unknown && self != unknown)) {
    e.code = 1334;
    e.message = QStringLiteral("OracleクライアントとQM Kestrixのbit数が一致していません。\r\n"
                               "Oracleクライアント：%1\r\nQM Kestrix：%2")
                    .arg(client, self);
  } else {
    e.code = 1309;
    e.message = QStringLiteral("OCI.DLLの読込みに失敗しました。\r\n"
                               "Oracleクライアントがインストールされているかご確認ください。");
  }
  return e;
}

QString VersionMessage() {
  return QStringLiteral("OCI.DLL のバージョンが無効であるか、読込みに失敗しました。\r\n"
                        "Oracleクライアントがインストールされているかご確認ください。");
}

ClientLocation LocateClient(const QString& home) {
  ClientLocation loc;
  loc.home = withoutTrailingSlash(home.trimmed());
  // Each fallback is taken only when the previous source was empty after trimming and slash
  // removal.
  if (loc.home.isEmpty()) loc.home = withoutTrailingSlash(qEnvironmentVariable("ORACLE_HOME").trimmed());
  if (loc.home.isEmpty()) {
    const QStringList dirs = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'));
    for (const QString& entry : dirs) {
      const QString dir = withoutTrailingSlash(entry.trimmed());
      if (dir.isEmpty()) continue;
      const QString lib = process::FindPathNoCase(dir, QString::fromLatin1(kLibName));
      if (lib.isEmpty() || !QFileInfo(lib).isFile()) continue;
      loc.library = lib;
      // A full client keeps the library in <home>/lib; an Instant Client in its home.
      const QFileInfo folder(dir);
      // For example, LD_LIBRARY_PATH=/u01/client/lib gives the home /u01/client, while
      // /opt/instantclient stays the home. The first usable folder wins.
      loc.home = folder.fileName().compare(QLatin1String("lib"), Qt::CaseInsensitive) == 0
                     ? withoutTrailingSlash(folder.absolutePath())
                     : dir;
      return loc;
    }
  }
  loc.library = FindOciLibrary(loc.home);
  return loc;
}

}  // namespace kx::oraclient
