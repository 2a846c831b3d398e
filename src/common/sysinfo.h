#pragma once
// Read-only facts about the machine for the support information, the
// explanation of a failed client-library load and the notice check. Every
// query gives a default instead of raising. (The bitness of a program file
// is GetDllBitness / GetExeBitness of oraclient.h.)
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QUrl;

namespace kx {

// The version string of a file, or `def`. Shared libraries carry their
// version in the name (libclntsh.so.19.1): FileVersion (3) and
// ProductVersion (10) give it; other keys and other files give `def`.
QString GetFileVersionString(const QString& fileName, int keyIndex, const QString& def);

// The system's product name (PRETTY_NAME of os-release), or `def`.
QString GetWindowsProductName(const QString& def);
// False: a Linux system has no workstation/server editions.
bool IsWindowsServer();

// 0 bitness of the system, 1 build (kernel patch level), 2 major, 3 minor,
// 4 product name ("Unknown"), 5 "Linux", 6 service pack "0.0", 7 and 8 "0",
// 9 major.minor.build; other kinds an empty text.
QString GetOSInfo(int kind, const QString& def);

// "有効" for an ordinary user (privileges are always separated), "有効 かつ
// 管理者実行" when the process runs as root.
QString GetUACStatus();
QString UACStatusText(int state);

// "Administrator" for root and members of sudo, wheel or admin; "Guests"
// for a user in guest groups only; else "Users". `def` when unreadable.
QString GetUserGroupName(const QString& def);
QString UserGroupNameFor(unsigned uid, const QStringList& groups, const QString& def);

// Total physical memory in megabytes; 0 when unknown.
double GetPhysicalMemoryMB();

// True when the system reports a connection to the Internet (or, with no
// network information available, an interface that is up with an address).
bool IsInternetConnected();

struct TWebFileInfo {
  QDateTime LastModified;  // local time; invalid when unknown
  qint64 ContentLength = 0;
};

// Asks the server for the file's Last-Modified and Content-Length without
// waiting: `done` runs on the caller's thread when the answer arrives, on
// failure or after `timeoutMs` (with a zero record for both of the last two).
// The request bypasses every cache. Nothing runs when `context` is gone.
void GetWebFileInfo(const QUrl& url, int timeoutMs, QObject* context, std::function<void(TWebFileInfo)> done);

// The record of a response's header values (either missing gives zero).
TWebFileInfo WebFileInfoFromHeaders(const QByteArray& lastModified, const QByteArray& contentLength);

}  // namespace kx
