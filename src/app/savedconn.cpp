/*
 * Keeps saved connections in the settings store under the DATABASE key, one sub-key per
 * connection, with a "Sort" value for their order and the last logon's values on the key itself.
 * Each password lives in the keyring under PasswordKey of its sub-key name. LoadList reads the
 * order and the sub-keys, and moves any password still in the store into the keyring.
 * WriteConnection, WriteSort and WriteLastLogon each write inside a RegistryBatch that is
 * committed only after all values are written. WriteListFile and ReadListFile carry the list as
 * XML with scrambled passwords, and MergeIntoStore writes what was read back through
 * WriteConnection, matching entries with sameAs.
 */
#include "app/savedconn.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "platform/registry/registry.h"

#include "common/kxreg.h"
#include "common/scramble.h"
#include "platform/secrets/secrets.h"

namespace kx::savedconn {
namespace {

// Parses the trimmed text as a decimal int. Text that does not parse, including empty text, gives
// def, so " 12 " yields 12 and "x" yields def.
int toInt(const QString& s, int def = 0) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  return ok ? v : def;
}

// Fills one connection from a sub-key the caller has already opened. Each missing value takes the
// same default as a fresh SavedConnection, and Password is left empty for the caller to take from
// the keyring.
SavedConnection readKey(TkxRegistry& reg, const QString& name) {
  SavedConnection c;
  c.KeyName = name;
  c.UserID = reg.GetString(QStringLiteral("UserID"), QString());
  c.Database = reg.GetString(QStringLiteral("Database"), QString());
  c.Comment = reg.GetString(QStringLiteral("Comment"), QString());
  c.Mode = reg.GetInteger(QStringLiteral("Mode"), 0);
  c.OS = reg.GetString(QStringLiteral("OS"), QStringLiteral("0"));
  c.CharSet = reg.GetString(QStringLiteral("CharSet"), QStringLiteral("UTF-8"));
  c.AccessPoint = reg.GetInteger(QStringLiteral("AccessPoint"), 0);
  c.ForegroundColor = static_cast<quint32>(reg.GetInteger(QStringLiteral("ForegroundColor"), 0));
  c.BackgroundColor =
      static_cast<quint32>(reg.GetInteger(QStringLiteral("BackgroundColor"), static_cast<int>(kDefaultColor)));
  return c;
}

}  // namespace

// User IDs must match exactly, while databases ignore case: "scott"/"ORCL" matches "scott"/"orcl"
// but not "SCOTT"/"orcl".
bool SavedConnection::sameAs(const QString& user, const QString& database) const {
  return UserID == user && Database.compare(database, Qt::CaseInsensitive) == 0;
}

QString DatabaseKey() { return kProductKey + QStringLiteral("\\DATABASE"); }

// Upper-cased so that "db000" and "DB000", which FirstFreeKeyName and LoadList treat as the same
// name, share one keyring entry.
QString PasswordKey(const QString& keyName) {
  return QStringLiteral("connection/") + keyName.toUpper();
}

// Any failed keyring read, including a missing entry, gives an empty password, so callers cannot
// tell a missing secret from an empty one.
QString ReadPassword(const QString& keyName) {
  const secrets::Result r = secrets::readSecret(PasswordKey(keyName));
  return r.ok() ? r.value : QString();
}

QStringList StoredKeyNames() {
  TkxRegistry reg;
  if (!reg.OpenKeyReadOnly(DatabaseKey())) return {};
  return reg.GetKeyNames();
}

QList<SavedConnection> LoadList() {
  QList<SavedConnection> out;
  QStringList names;
  QStringList sort;
  {
    TkxRegistry reg;
    if (!reg.OpenKeyReadOnly(DatabaseKey())) return out;
    names = reg.GetKeyNames();
    // Without a "Sort" value the default is the sub-key names themselves, so the list comes out in
    // store order.
    sort = reg.GetStrings(QStringLiteral("Sort"), names);
  }
  // Walk "Sort" backwards: a name of a sub-key that is gone is dropped.
  QStringList ordered;
  // Example: sub-keys [DB000, DB001, DB002] and Sort [DB002, DBX, DB000]. DB000 is taken first,
  // DBX is skipped, DB002 is prepended, and DB001 is appended last, giving [DB002, DB000, DB001].
  // Because each found name is removed, a name listed twice in Sort keeps only its last position.
  for (int i = sort.size() - 1; i >= 0; --i) {
    int found = -1;
    for (int j = 0; j < names.size(); ++j)
      if (names[j].compare(sort[i].trimmed(), Qt::CaseInsensitive) == 0) found = j;
    if (found < 0) continue;
    ordered.prepend(names[found]);
    names.removeAt(found);
  }
  ordered += names;
  for (const QString& name : ordered) {
    SavedConnection c;
    QString legacy;
    try {
      TkxRegistry reg;
      // A sub-key that vanished after the names were listed is skipped rather than loaded with
      // defaults.
      if (!reg.OpenKeyReadOnly(DatabaseKey() + QLatin1Char('\\') + name)) continue;
      c = readKey(reg, name);
      legacy = reg.GetString(QStringLiteral("Password"), QString());
    } catch (const std::exception&) {
      continue;  // a key that cannot be read is left out, the others load
    }
    // A password already in the keyring wins over one still in the store; the store's copy is
    // unscrambled only when the keyring has none.
    c.Password = ReadPassword(name);
    if (!legacy.isEmpty()) {
      // A password an older build kept in the store moves to the keyring.
      if (c.Password.isEmpty()) c.Password = UnscramblePasswordText(legacy);
      // The store's copy is deleted only after the keyring took the password, so after a failed
      // keyring write the move is tried again on the next load. A failed delete is ignored because
      // the keyring already holds the value.
      if (secrets::writeSecret(PasswordKey(name), c.Password).ok()) {
        try {
          TkxRegistry w;
          if (w.OpenKey(DatabaseKey() + QLatin1Char('\\') + name, false))
            w.DeleteValue(QStringLiteral("Password"));
        } catch (const std::exception&) {
        }
      }
    }
    out << c;
  }
  return out;
}

// Stores the order as the list's KeyName values. An entry whose KeyName is still empty goes in as
// an empty name, which matches no sub-key in LoadList and is dropped there.
void WriteSort(const QList<SavedConnection>& list) {
  RegistryBatch batch;
  TkxRegistry reg;
  if (!reg.OpenKey(DatabaseKey(), true)) throw ERegistryException(QStringLiteral("DATABASE"));
  QStringList names;
  for (const auto& c : list) names << c.KeyName;
  reg.WriteStrings(QStringLiteral("Sort"), names);
  batch.commit();
}

// exists is true whenever the DATABASE key opens, even if none of these values was ever written;
// then each field keeps its default.
LastLogon ReadLastLogon() {
  LastLogon v;
  TkxRegistry reg;
  if (!reg.OpenKeyReadOnly(DatabaseKey())) return v;
  v.exists = true;
  v.UserID = reg.GetString(QStringLiteral("UserID"), QString());
  v.Database = reg.GetString(QStringLiteral("Database"), QString());
  v.Comment = reg.GetString(QStringLiteral("Comment"), QString());
  v.OS = reg.GetString(QStringLiteral("OS"), QStringLiteral("0"));
  v.CharSet = reg.GetString(QStringLiteral("CharSet"), QStringLiteral("UTF-8"));
  v.AccessPoint = reg.GetInteger(QStringLiteral("AccessPoint"), 0);
  v.ForegroundColor = static_cast<quint32>(reg.GetInteger(QStringLiteral("ForegroundColor"), 0));
  v.BackgroundColor =
      static_cast<quint32>(reg.GetInteger(QStringLiteral("BackgroundColor"), static_cast<int>(kDefaultColor)));
  return v;
}

void WriteLastLogon(const LastLogon& v) {
  RegistryBatch batch;
  TkxRegistry reg;
  if (!reg.OpenKey(DatabaseKey(), true)) throw ERegistryException(QStringLiteral("DATABASE"));
  reg.WriteString(QStringLiteral("UserID"), v.UserID);
  reg.WriteString(QStringLiteral("Database"), v.Database);
  reg.WriteString(QStringLiteral("OS"), v.OS);
  reg.WriteString(QStringLiteral("CharSet"), v.CharSet);
  reg.WriteInteger(QStringLiteral("AccessPoint"), v.AccessPoint);
  reg.WriteInteger(QStringLiteral("ForegroundColor"), static_cast<int>(v.ForegroundColor));
  reg.WriteInteger(QStringLiteral("BackgroundColor"), static_cast<int>(v.BackgroundColor));
  batch.commit();
}

// Counts up from zero with at least three digits, so used ["DB000", "db001"] gives "DB002". Past
// 999 the name grows to four digits, such as "DB1000".
QString FirstFreeKeyName(const QStringList& used) {
  for (int i = 0;; ++i) {
    const QString name = QStringLiteral("DB%1").arg(i, 3, 10, QLatin1Char('0'));
    if (!used.contains(name, Qt::CaseInsensitive)) return name;
  }
}

bool WriteConnection(const SavedConnection& entry, bool writePassword, QString* keyName) {
  // Works on a copy so that an empty KeyName can be filled in without touching the caller's entry.
  SavedConnection c = entry;
  {
    // One transaction per entry: a crash or another program saving at the
    // same time never leaves an entry mixed or half written, and a new
    // entry's key is chosen where no one else can take it meanwhile.
    RegistryBatch batch;
    if (c.KeyName.isEmpty()) c.KeyName = FirstFreeKeyName(StoredKeyNames());
    TkxRegistry reg;
    if (!reg.OpenKey(DatabaseKey() + QLatin1Char('\\') + c.KeyName, true))
      throw ERegistryException(c.KeyName);
    reg.WriteString(QStringLiteral("UserID"), c.UserID);
    reg.WriteString(QStringLiteral("Database"), c.Database);
    reg.WriteString(QStringLiteral("Comment"), c.Comment);
    reg.WriteInteger(QStringLiteral("Mode"), c.Mode);
    reg.WriteString(QStringLiteral("OS"), c.OS);
    reg.WriteString(QStringLiteral("CharSet"), c.CharSet);
    reg.WriteInteger(QStringLiteral("AccessPoint"), c.AccessPoint);
    reg.WriteInteger(QStringLiteral("ForegroundColor"), static_cast<int>(c.ForegroundColor));
    reg.WriteInteger(QStringLiteral("BackgroundColor"), static_cast<int>(c.BackgroundColor));
    // Clears any password an older build left in the store, so the keyring stays the only place it
    // is kept.
    if (reg.ValueExists(QStringLiteral("Password"))) reg.DeleteValue(QStringLiteral("Password"));
    reg.CloseKey();
    batch.commit();
  }
  bool saved = true;
  // The keyring is written only after the store's part has committed. An empty password deletes
  // the keyring entry and still counts as saved, so only a failed keyring write returns false.
  if (writePassword) {
    if (c.Password.isEmpty())
      secrets::deleteSecret(PasswordKey(c.KeyName));
    else
      saved = secrets::writeSecret(PasswordKey(c.KeyName), c.Password).ok();
  }
  if (keyName) *keyName = c.KeyName;
  return saved;
}

void DeleteConnection(const QString& keyName) {
  // With an empty name the path would be the DATABASE key itself plus a trailing separator, so
  // nothing is removed.
  if (keyName.isEmpty()) return;
  TkxRegistry reg;
  reg.DeleteKey(DatabaseKey() + QLatin1Char('\\') + keyName);
  // The keyring entry is removed even when the sub-key did not exist.
  secrets::deleteSecret(PasswordKey(keyName));
}

bool WriteListFile(const QString& path, const QList<SavedConnection>& list, bool withPasswords,
                   QString* error) {
  // QSaveFile writes to a temporary file and replaces path only on commit, so a failure anywhere
  // below leaves an earlier file as it was.
  QSaveFile f(path);
  // The list may carry scrambled passwords: only its owner may read it.
  if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
    if (error) *error = f.errorString();
    return false;
  }
  QXmlStreamWriter w(&f);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("KXCON"));
  w.writeAttribute(QStringLiteral("KXCON-EDITION"), QStringLiteral("KXO"));
  w.writeAttribute(QStringLiteral("KXCON-VERSION"), QStringLiteral("1.0"));
  for (int i = 0; i < list.size(); ++i) {
    const SavedConnection& c = list[i];
    w.writeStartElement(QStringLiteral("CONDEF"));
    // CONDB holds the entry's position in list, not its KeyName; ReadListFile does not read it
    // back.
    w.writeAttribute(QStringLiteral("CONDB"), QString::number(i));
    w.writeAttribute(QStringLiteral("CONUSERID"), c.UserID);
    w.writeAttribute(QStringLiteral("CONDATABASE"), c.Database);
    w.writeAttribute(QStringLiteral("CONCOMMENT"), c.Comment);
    w.writeAttribute(QStringLiteral("CONPASSWORD"),
                     withPasswords ? ScramblePasswordText(c.Password) : QString());
    w.writeAttribute(QStringLiteral("CONMODE"), QString::number(c.Mode));
    w.writeAttribute(QStringLiteral("CONOS"), c.OS);
    w.writeAttribute(QStringLiteral("CONCHARSET"), c.CharSet);
    w.writeAttribute(QStringLiteral("CONACCESSPOINT"), QString::number(c.AccessPoint));
    // Colours are written as signed ints, and ReadListFile casts them back to quint32, keeping the
    // same 32 bits.
    w.writeAttribute(QStringLiteral("CONFGCOLOR"), QString::number(static_cast<int>(c.ForegroundColor)));
    w.writeAttribute(QStringLiteral("CONBGCOLOR"), QString::number(static_cast<int>(c.BackgroundColor)));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  // A stream error and a failed commit both report f's error text. An uncommitted QSaveFile
  // discards its temporary file when f goes out of scope.
  if (w.hasError() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

ReadStatus ReadListFile(const QString& path, QList<SavedConnection>* out) {
  // A connection list is small; a file far beyond any real list, or nested
  // deeper than its two levels allow, is refused before it can stall the window.
  constexpr qint64 kMaxListFileSize = 16 * 1024 * 1024;
  constexpr int kMaxDepth = 16;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ReadStatus::IoError;
  // An oversized file is reported as not being a list at all, not as a read error.
  if (f.size() > kMaxListFileSize) return ReadStatus::NotXml;
  QXmlStreamReader r(&f);
  QList<SavedConnection> found;
  bool rootSeen = false;
  bool supported = true;
  int depth = 0;
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType t = r.readNext();
    // Each end tag lowers depth by one to undo the rise at its start tag, so depth is the nesting
    // level of the current element: 1 for the root, 2 for a CONDEF.
    if (t == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (t != QXmlStreamReader::StartElement) continue;
    if (++depth > kMaxDepth) return ReadStatus::NotXml;
    const QXmlStreamAttributes a = r.attributes();
    // The root decides support: name KXCON, edition KXO and a version of at most 1.0. A missing or
    // non-finite version becomes 99.9, which is above 1.0, so such a file reads as Unsupported.
    if (depth == 1) {
      rootSeen = true;
      bool ok = false;
      double version = a.value(QStringLiteral("KXCON-VERSION")).trimmed().toDouble(&ok);
      if (!ok || !std::isfinite(version)) version = 99.9;
      supported = r.name() == QLatin1String("KXCON") && a.value(QStringLiteral("KXCON-EDITION")) == QLatin1String("KXO") &&
                  version <= 1.0;
      continue;
    }
    // Only CONDEF elements directly under the root become connections; other elements and anything
    // deeper are passed over.
    if (depth != 2 || r.name() != QLatin1String("CONDEF")) continue;
    SavedConnection c;
    c.UserID = a.value(QStringLiteral("CONUSERID")).toString();
    c.Database = a.value(QStringLiteral("CONDATABASE")).toString();
    c.Comment = a.value(QStringLiteral("CONCOMMENT")).toString();
    c.Password = UnscramblePasswordText(a.value(QStringLiteral("CONPASSWORD")).toString());
    c.Mode = toInt(a.value(QStringLiteral("CONMODE")).toString());
    // OS falls back to "0" only when the attribute is absent, while a missing CONCHARSET gives an
    // empty CharSet rather than UTF-8.
    c.OS = a.hasAttribute(QStringLiteral("CONOS")) ? a.value(QStringLiteral("CONOS")).toString() : QStringLiteral("0");
    c.CharSet = a.value(QStringLiteral("CONCHARSET")).toString();
    c.AccessPoint = toInt(a.value(QStringLiteral("CONACCESSPOINT")).toString());
    c.ForegroundColor = static_cast<quint32>(toInt(a.value(QStringLiteral("CONFGCOLOR")).toString()));
    c.BackgroundColor = static_cast<quint32>(
        toInt(a.value(QStringLiteral("CONBGCOLOR")).toString(), static_cast<int>(kDefaultColor)));
    found.append(c);
  }
  // Entries collect in found and reach out only when the whole file parsed and is supported, so
  // out is unchanged on any other status. A file with no element at all is NotXml.
  if (r.hasError() || !rootSeen) return ReadStatus::NotXml;
  if (!supported) return ReadStatus::Unsupported;
  out->append(found);
  return ReadStatus::Ok;
}

// existing is searched as given and is not updated as entries are written. Two incoming entries
// for the same user and database that match nothing there therefore each get a new sub-key.
int MergeIntoStore(const QList<SavedConnection>& incoming, const QList<SavedConnection>& existing,
                   bool overwrite) {
  int written = 0;
  for (const SavedConnection& in : incoming) {
    const SavedConnection* match = nullptr;
    for (const auto& e : existing)
      if (e.sameAs(in.UserID, in.Database)) {
        match = &e;
        break;
      }
    SavedConnection c = in;
    // A match keeps its sub-key and its stored spelling of user and database; every other field
    // comes from the incoming entry.
    if (match) {
      if (!overwrite) continue;
      // Its user and database stay as they are.
      c.KeyName = match->KeyName;
      c.UserID = match->UserID;
      c.Database = match->Database;
    } else {
      // Clearing KeyName makes WriteConnection pick the first free sub-key name, whatever name the
      // incoming entry carried.
      c.KeyName.clear();
    }
    // A file written without passwords does not wipe the password kept here.
    WriteConnection(c, !(match && c.Password.isEmpty()));
    // The count includes entries whose password the keyring refused; skipped matches are not
    // counted.
    ++written;
  }
  return written;
}

// Adds ".xml" only when the name has no suffix at all: "list" becomes "list.xml", while "list.txt"
// is kept as given.
QString WithXmlExtension(const QString& path) {
  if (QFileInfo(path).suffix().isEmpty()) return path + QStringLiteral(".xml");
  return path;
}

}  // namespace kx::savedconn
