#pragma once
// Program folders and the process-wide state every window shares. Folders
// end with "/".
#include <QString>
#include <QStringList>

namespace kx {

// Folder of the executable.
QString ProgramFolder();
// The user's documents folder; the program folder when the desktop names none.
QString DocumentsFolder();
// Per-user data folder of the program ($XDG_DATA_HOME/kestrix/, mode 0700): report
// definitions, user commands, generator settings, the matrix form, temp/.
QString CommonDataFolder();

// Oracle home read from the machine settings before the options are loaded.
extern QString RegOracleHome;

// While true the data-access layer reports character column sizes of the
// result being opened in characters rather than bytes.
extern bool UseCharColumnSize;

// The SQL window's statement history and favourites.
extern QStringList SQLHistoryList;
extern QStringList SQLFavoriteList;

struct TOSVersionInfo {
  int dwMajorVersion = 0;
  int dwMinorVersion = 0;
  int dwBuildNumber = 0;
  int dwPlatformId = 0;
  QString szCSDVersion;
};

// The version the program answers for the platform (as a current Windows would).
const TOSVersionInfo& WindowsVersion();
bool IsWindowsNT6(bool AtLeast);
bool IsWindowsNT6(const TOSVersionInfo& v, bool AtLeast);

// Makes the folder with each missing parent as mode 0700 (the user's work
// files: histories, column widths, the sample database). An existing folder
// keeps its mode. False when it cannot be made.
bool MakePrivateFolder(const QString& folder);
// Leaves a file the program wrote for the user readable by the user only.
void KeepFilePrivate(const QString& path);
// The folder as 0700 and the files directly in it as the user's only (a
// folder an older build made with the default modes).
void TightenPrivateFolder(const QString& folder);

// Fixes the folders; run once at start-up before the main window exists.
// The folder functions also run it on first use.
void InitCommonUnit();

namespace folders {
// The rules behind the folders, for a given answer of the desktop.
QString programFolderOf(const QString& exePath);
QString documentsFolderOf(const QString& desktopDocuments, const QString& programFolder);
QString commonDataFolderOf(const QString& dataHome, const QString& programFolder);
// Forgets the fixed folders so that the next use computes them again (tests).
void reset();
}  // namespace folders

}  // namespace kx
