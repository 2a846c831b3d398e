#pragma once
// Saved connections: the last logon's values and the user-ordered list of
// connections in the settings store (key DATABASE), their passwords in the
// keyring, and the connection list file ("kx_connections.xml") that carries
// them between machines.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::savedconn {

// Button-face colour, the default identification colour.
constexpr quint32 kDefaultColor = 0xFF00000F;

struct SavedConnection {
  QString UserID;
  QString Database;
  QString Comment;
  QString Password;           // plain text, in memory only
  int Mode = 0;               // 0 NORMAL, 1 SYSDBA, 2 SYSOPER
  QString OS = QStringLiteral("0");  // "-1" OS authentication, anything but "0" counts as on
  QString CharSet = QStringLiteral("UTF-8");
  int AccessPoint = 0;
  quint32 ForegroundColor = 0;
  quint32 BackgroundColor = kDefaultColor;
  QString KeyName;            // sub-key under DATABASE ("DB000"); empty before it is stored

  bool osAuth() const { return OS != QLatin1String("0"); }
  // Same connection: user exactly, database without regard to case.
  bool sameAs(const QString& user, const QString& database) const;
};

struct LastLogon {
  bool exists = false;
  QString UserID, Database, Comment;
  QString OS = QStringLiteral("0");
  QString CharSet = QStringLiteral("UTF-8");
  int AccessPoint = 0;
  quint32 ForegroundColor = 0;
  quint32 BackgroundColor = kDefaultColor;
};

// "\Software\Quellmark\KXO21\DATABASE".
QString DatabaseKey();

// The list in its stored order: the names of "Sort" that still exist, then the
// other sub-keys in store order. Passwords come from the keyring (a password
// an older build left in the store moves to the keyring on the way).
QList<SavedConnection> LoadList();
// The order of the list as "Sort".
void WriteSort(const QList<SavedConnection>& list);

LastLogon ReadLastLogon();
void WriteLastLogon(const LastLogon& v);

// The first of DB000, DB001, ... that is not in `used` (compared without regard to case).
QString FirstFreeKeyName(const QStringList& used);
QStringList StoredKeyNames();

// Writes a connection under its KeyName (created when missing). The password
// goes to the keyring; false when the keyring could not take it (the rest is
// written all the same). writePassword false leaves the stored password alone.
// An empty KeyName takes the first free one (returned in keyName). The
// store's part is one transaction.
bool WriteConnection(const SavedConnection& c, bool writePassword = true, QString* keyName = nullptr);
// Removes the sub-key and its keyring entry.
void DeleteConnection(const QString& keyName);

// Keyring entries of saved connections.
QString PasswordKey(const QString& keyName);
QString ReadPassword(const QString& keyName);

// --- the connection list file ---------------------------------------------

// Writes the file in list order; passwords scrambled, or empty when
// withPasswords is false. Returns false and the reason when it cannot write.
bool WriteListFile(const QString& path, const QList<SavedConnection>& list, bool withPasswords,
                   QString* error = nullptr);

enum class ReadStatus { Ok, NotXml, Unsupported, IoError };
// Reads the connections of a file (passwords unscrambled; KeyName empty).
ReadStatus ReadListFile(const QString& path, QList<SavedConnection>* out);

// Merges connections into the store: one that matches a saved connection
// (user exactly, database without regard to case, among `existing`) is
// overwritten when `overwrite`, else left alone; others get new sub-keys.
// Returns the number written. Raises the store's error on a failed write.
int MergeIntoStore(const QList<SavedConnection>& incoming, const QList<SavedConnection>& existing,
                   bool overwrite);

// Whether a name has a file extension known to the program; else ".xml" is added.
QString WithXmlExtension(const QString& path);

}  // namespace kx::savedconn
