#include "common/kxfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kx {

QString RegOracleHome;
bool UseCharColumnSize = false;
QStringList SQLHistoryList;
QStringList SQLFavoriteList;

namespace {

struct Folders {
  bool ready = false;
  QString program;
  QString documents;
  QString commonData;
};

Folders& state() {
  static Folders f;
  return f;
}

QString withSlash(const QString& p) {
  if (p.isEmpty() || p.endsWith(QLatin1Char('/'))) return p;
  return p + QLatin1Char('/');
}

}  // namespace

bool MakePrivateFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  QStringList missing;
  QString at = QDir::cleanPath(QDir(folder).absolutePath());
  while (!at.isEmpty() && !QFileInfo(at).exists()) {
    missing.prepend(at);
    const int cut = at.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0) break;
    at = at.left(cut);
  }
  if (!QDir().mkpath(folder)) return false;
  for (const QString& made : missing)
    QFile::setPermissions(made, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

void KeepFilePrivate(const QString& path) {
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TightenPrivateFolder(const QString& folder) {
  const QFileInfo fi(folder);
  if (!fi.isDir() || fi.isSymLink()) return;
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QDir d(folder);
  for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
    QFile::setPermissions(f.filePath(), f.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                          QFileDevice::WriteUser | QFileDevice::ExeUser));
}

namespace folders {

QString programFolderOf(const QString& exePath) {
  if (exePath.isEmpty()) return QString();
  const int cut = exePath.lastIndexOf(QLatin1Char('/'));
  return withSlash(cut < 0 ? QStringLiteral(".") : exePath.left(cut + 1));
}

QString documentsFolderOf(const QString& desktopDocuments, const QString& programFolder) {
  const QString d = desktopDocuments.trimmed();
  return d.isEmpty() ? programFolder : withSlash(d);
}

QString commonDataFolderOf(const QString& dataHome, const QString& programFolder) {
  if (dataHome.isEmpty()) return programFolder;
  return withSlash(dataHome) + QStringLiteral("kestrix/");
}

void reset() { state() = Folders{}; }

}  // namespace folders

void InitCommonUnit() {
  Folders& f = state();
  if (f.ready) return;
  const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  f.program = folders::programFolderOf(exe);

  // XDG documents; QStandardPaths answers the home folder when none is configured,
  // which is not a documents folder.
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty() || QDir(docs) == QDir::home()) docs.clear();
  f.documents = folders::documentsFolderOf(docs, f.program);
  QDir().mkpath(f.documents);

  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
    const QString home = QDir::homePath();
    dataHome = home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
  }
  f.commonData = folders::commonDataFolderOf(dataHome, f.program);
  if (f.commonData != f.program) {
    QDir().mkpath(f.commonData);
    // Work files (SQL history, tool parameter files) may hold what the user typed.
    QFile::setPermissions(f.commonData, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Older builds made these two with the default modes.
    TightenPrivateFolder(f.commonData + QStringLiteral("temp"));
    TightenPrivateFolder(f.commonData + QStringLiteral("sample"));
  }
  f.ready = true;
}

QString ProgramFolder() {
  InitCommonUnit();
  return state().program;
}

QString DocumentsFolder() {
  InitCommonUnit();
  return state().documents;
}

QString CommonDataFolder() {
  InitCommonUnit();
  return state().commonData;
}

const TOSVersionInfo& WindowsVersion() {
  static const TOSVersionInfo v{10, 0, 19045, 2, QString()};
  return v;
}

bool IsWindowsNT6(const TOSVersionInfo& v, bool AtLeast) {
  return AtLeast ? v.dwMajorVersion > 5 : v.dwMajorVersion == 6;
}

bool IsWindowsNT6(bool AtLeast) { return IsWindowsNT6(WindowsVersion(), AtLeast); }

}  // namespace kx
