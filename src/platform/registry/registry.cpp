/*
 * Emulates a Windows-style registry on top of a SQLite file that every instance of the program
 * shares. Keys live in reg_keys and values in reg_values, each indexed by a lower-cased path, so
 * lookups ignore case while the stored spelling is kept for display. HKEY_LOCAL_MACHINE is not
 * stored. It shows a fixed SOFTWARE\ORACLE key whose values come from ORACLE_HOME and TNS_ADMIN,
 * and it accepts no writes. One connection, opened lazily by db(), is shared under a recursive
 * mutex. Each write runs in its own IMMEDIATE transaction through Txn, unless a RegistryBatch is
 * active; in that case the batch's transaction covers every write until the batch commits or is
 * destroyed.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace kx {
namespace {

// The type codes stored in reg_values.type; GetDataType maps them to RegDataType.
enum : int { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

// Recursive: a batch holds it for its whole length while its writes take it again.
QRecursiveMutex g_mutex;
// Empty means the default path; setPath and useMemory change it and drop the open handle.
QString g_pathOverride;
// Opened on first use by db(). close, setPath, useMemory and a failed check reset it to null, so
// the next access reopens the store.
sqlite3* g_db = nullptr;
// The number of live RegistryBatch objects. While it is non-zero, Txn joins the outer transaction
// instead of starting its own.
int g_batchDepth = 0;

QString defaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // For example, with XDG_CONFIG_HOME unset and the home /home/u, the store is
  // /home/u/.config/kestrix/registry.db.
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/kestrix/registry.db");
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  // Any SQLite failure becomes an ERegistryException, after the error text SQLite allocated is
  // freed.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    QString msg = QString::fromUtf8(err ? err : "sqlite error");
    sqlite3_free(err);
    throw ERegistryException(QStringLiteral("設定ストアにアクセスできません: ") + msg);
  }
}

const char* const kMemoryStore = ":memory:";

// The store holds personal settings: its folder and file are the user's only.
void makePrivate(const QString& p) {
  // The in-memory store has no file or folder to protect.
  if (p == QLatin1String(kMemoryStore)) return;
  const QFileInfo fi(p);
  const QString dir = fi.absolutePath();
  // Only a folder created here, or the default store's own folder, is set to 0700. An existing
  // folder chosen through setPath keeps its mode.
  const bool ownFolder = !QFileInfo::exists(dir) || QFileInfo(defaultPath()).absolutePath() == dir;
  QDir().mkpath(dir);
  if (ownFolder) QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The file is created empty before SQLite opens it, so its 0600 mode is in place before any data
  // is written.
  if (!QFileInfo::exists(p)) {
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.close();
  }
  QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
}

// Every caller in this file already holds g_mutex; db() takes no lock of its own.
sqlite3* db() {
  if (g_db) return g_db;
  const QString p = g_pathOverride.isEmpty() ? defaultPath() : g_pathOverride;
  makePrivate(p);
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(p.toUtf8().constData(), &h,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    QString msg = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
    sqlite3_close(h);
    throw ERegistryException(QStringLiteral("設定ストアを開けません: ") + p + QStringLiteral(" (") + msg + ')');
  }
  // A store that opens but cannot be set up (a damaged file) is closed
  // again: the next attempt starts from scratch and no handle is left open.
  try {
    // A ten-second busy timeout lets one instance wait for another's IMMEDIATE lock instead of
    // failing at once.
    sqlite3_busy_timeout(h, 10000);
    exec(h, "PRAGMA journal_mode=WAL;");
    exec(h, "PRAGMA synchronous=FULL;");
    // The primary keys on path_lc and on (key_lc, name_lc) are what let INSERT OR IGNORE and the
    // ON CONFLICT upsert match keys and names regardless of case.
    exec(h,
         "CREATE TABLE IF NOT EXISTS reg_keys(path_lc TEXT PRIMARY KEY, path TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS reg_values(key_lc TEXT NOT NULL, name_lc TEXT NOT NULL,"
         " name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB,"
         " PRIMARY KEY(key_lc, name_lc));");
  } catch (const ERegistryException&) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_close(h);
    throw ERegistryException(QStringLiteral("設定ストアを開けません: ") + p + QStringLiteral(" (") + msg + ')');
  }
  g_db = h;
  return g_db;
}

// Prepares the statement on the shared connection and finalizes it in the destructor, so the
// statement is released even when a step throws.
class Stmt {
 public:
  Stmt(const char* sql) {
    if (sqlite3_prepare_v2(db(), sql, -1, &s_, nullptr) != SQLITE_OK) {
      const QString msg = QString::fromUtf8(sqlite3_errmsg(db()));
      sqlite3_finalize(s_);
      s_ = nullptr;
      throw ERegistryException(QStringLiteral("設定ストアにアクセスできません: ") + msg);
    }
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt& bind(int i, const QString& v) {
    QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because u is destroyed when
    // bind returns.
    sqlite3_bind_text(s_, i, u.constData(), u.size(), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, int v) { sqlite3_bind_int(s_, i, v); return *this; }
  Stmt& bindBlob(int i, const QByteArray& v) {
    sqlite3_bind_blob(s_, i, v.constData(), v.size(), SQLITE_TRANSIENT);
    return *this;
  }
  // Returns true for each row and false when the statement is done. Any other result throws,
  // worded as a read or a write failure depending on sqlite3_stmt_readonly.
  bool step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db()));
    throw ERegistryException((sqlite3_stmt_readonly(s_) ? QStringLiteral("設定ストアの読み込みに失敗しました: ")
                                                        : QStringLiteral("設定ストアの書き込みに失敗しました: ")) +
                             msg);
  }
  QString text(int c) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, c)),
                             sqlite3_column_bytes(s_, c));
  }
  int integer(int c) const { return sqlite3_column_int(s_, c); }
  QByteArray blob(int c) const {
    const void* p = sqlite3_column_blob(s_, c);
    return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s_, c));
  }
 private:
  sqlite3_stmt* s_ = nullptr;
};

// One write = one transaction; IMMEDIATE so two instances serialise cleanly.
// Inside a batch the writes join the batch's transaction.
class Txn {
 public:
  // own_ is fixed at construction. Inside a batch, neither BEGIN nor COMMIT is issued, so the
  // batch decides the outcome. Without commit(), the destructor rolls back, which undoes a
  // multi-statement write whose later step threw.
  Txn() : own_(g_batchDepth == 0) { if (own_) exec(db(), "BEGIN IMMEDIATE;"); }
  void commit() { if (own_) exec(db(), "COMMIT;"); done_ = true; }
  ~Txn() {
    if (own_ && !done_) sqlite3_exec(db(), "ROLLBACK;", nullptr, nullptr, nullptr);
  }
 private:
  bool own_;
  bool done_ = false;
};

QString normalize(const QString& path) {
  // Empty parts are dropped, so leading, trailing and doubled backslashes vanish: "\Software\\Kx\"
  // becomes "Software\Kx".
  QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('\\'));
}

// All key and name matching goes through this lower-casing, and the _lc columns store its result.
QString lc(const QString& s) { return s.toLower(); }

// HKEY_LOCAL_MACHINE: read-only facts from the environment.
struct MachineValue { QString key; QString name; QString value; };
QList<MachineValue> machineValues() {
  // Rebuilt on every read, so environment changes show up. Unset or empty variables give no value.
  QList<MachineValue> v;
  const QString home = qEnvironmentVariable("ORACLE_HOME");
  if (!home.isEmpty()) v.append({QStringLiteral("SOFTWARE\\ORACLE"), QStringLiteral("ORACLE_HOME"), home});
  const QString tns = qEnvironmentVariable("TNS_ADMIN");
  if (!tns.isEmpty()) v.append({QStringLiteral("SOFTWARE\\ORACLE"), QStringLiteral("TNS_ADMIN"), tns});
  return v;
}

bool machineKeyExists(const QString& key) {
  const QString k = lc(key);
  // Under the machine root, only the root itself, SOFTWARE and SOFTWARE\ORACLE exist, compared
  // without regard to case.
  if (k.isEmpty() || k == QLatin1String("software") || k == QLatin1String("software\\oracle")) return true;
  return false;
}

}  // namespace

namespace regstore {
QString path() {
  QMutexLocker l(&g_mutex);
  return g_pathOverride.isEmpty() ? defaultPath() : g_pathOverride;
}
void setPath(const QString& p) {
  QMutexLocker l(&g_mutex);
  // Closing before the path changes makes the next db() open the new store.
  if (g_db) { sqlite3_close(g_db); g_db = nullptr; }
  g_pathOverride = p;
}
void close() {
  QMutexLocker l(&g_mutex);
  if (g_db) { sqlite3_close(g_db); g_db = nullptr; }
}
QString check() {
  QMutexLocker l(&g_mutex);
  try {
    sqlite3* h = db();
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(h, "PRAGMA quick_check;", -1, &st, nullptr) != SQLITE_OK) {
      result = QString::fromUtf8(sqlite3_errmsg(h));
    } else {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (r != QLatin1String("ok")) result = r;
      } else {
        result = QString::fromUtf8(sqlite3_errmsg(h));
      }
    }
    sqlite3_finalize(st);
    if (!result.isEmpty()) {
      // Closing means the next access opens the store afresh instead of reusing this connection.
      sqlite3_close(g_db);
      g_db = nullptr;
      return QStringLiteral("設定ストアが壊れています: ") + path() + QStringLiteral(" (") + result + ')';
    }
    return QString();
  } catch (const ERegistryException& e) {
    return QString::fromUtf8(e.what());
  }
}
void useMemory() {
  QMutexLocker l(&g_mutex);
  if (g_db) { sqlite3_close(g_db); g_db = nullptr; }
  // ":memory:" gives a store that lives only as long as the connection.
  g_pathOverride = QString::fromLatin1(kMemoryStore);
}
}  // namespace regstore

// Locks the mutex for the batch's whole life, so other threads' registry calls wait until the
// batch ends. Only the outermost batch begins the transaction. If BEGIN fails, the lock is
// released before rethrowing, because no destructor runs for a constructor that throws.
RegistryBatch::RegistryBatch() {
  g_mutex.lock();
  if (g_batchDepth == 0) {
    try {
      exec(db(), "BEGIN IMMEDIATE;");
    } catch (...) {
      g_mutex.unlock();
      throw;
    }
  }
  // Raised only after BEGIN has succeeded, so a failed batch never counts as active.
  ++g_batchDepth;
}

void RegistryBatch::commit() {
  if (committed_) return;
  // Only the outermost batch commits. A nested commit only marks itself, so its writes stand or
  // fall with the outer transaction.
  if (g_batchDepth == 1) exec(db(), "COMMIT;");
  committed_ = true;
}

RegistryBatch::~RegistryBatch() {
  --g_batchDepth;
  // Only the outermost uncommitted batch rolls back; a nested batch left uncommitted undoes
  // nothing. The g_db test skips the rollback when the connection was closed in the meantime.
  if (g_batchDepth == 0 && !committed_ && g_db)
    sqlite3_exec(g_db, "ROLLBACK;", nullptr, nullptr, nullptr);
  g_mutex.unlock();
}

TRegistry::TRegistry(RegRoot root, quint32 access) : root_(root), access_(access) {}
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(RegRoot root) {
  // The open key is closed first, so its path does not carry over to the other root.
  CloseKey();
  root_ = root;
}

QString TRegistry::resolve(const QString& key) const {
  // A leading backslash, or no open key, makes the path absolute; otherwise it is appended to the
  // open key. With "Software\Kx" open, "Forms" resolves to "Software\Kx\Forms" and "" to the open
  // key itself.
  if (key.startsWith(QLatin1Char('\\')) || !open_) return normalize(key);
  const QString rel = normalize(key);
  if (current_.isEmpty()) return rel;
  if (rel.isEmpty()) return current_;
  return current_ + QLatin1Char('\\') + rel;
}

void TRegistry::requireWritable() const {
  // Writes are refused under the machine root, for a key opened read-only, and when neither bit of
  // 0x6 is set in access_. Beyond that, a key must be open.
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE || readOnly_ || (access_ & 0x6) == 0)
    throw ERegistryException(QStringLiteral("レジストリキーに書き込めません: ") + current_);
  if (!open_) throw ERegistryException(QStringLiteral("レジストリキーが開かれていません"));
}

bool TRegistry::KeyExists(const QString& key) const {
  const QString p = resolve(key);
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE) return machineKeyExists(p);
  // The empty path is the root key, which always exists.
  if (p.isEmpty()) return true;
  QMutexLocker l(&g_mutex);
  Stmt s("SELECT 1 FROM reg_keys WHERE path_lc=?");
  s.bind(1, lc(p));
  return s.step();
}

bool TRegistry::CreateKey(const QString& key) {
  const QString p = resolve(key);
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE) return machineKeyExists(p);
  if (p.isEmpty()) return true;
  QMutexLocker l(&g_mutex);
  Txn t;
  // Every ancestor is inserted as well, so "A\B\C" adds "A", "A\B" and "A\B\C" and GetKeyNames can
  // list each level. OR IGNORE keeps the first spelling of keys that already exist, and all the
  // inserts commit together.
  const QStringList parts = p.split(QLatin1Char('\\'));
  QString acc;
  for (const QString& part : parts) {
    acc = acc.isEmpty() ? part : acc + QLatin1Char('\\') + part;
    Stmt s("INSERT OR IGNORE INTO reg_keys(path_lc, path) VALUES(?, ?)");
    s.bind(1, lc(acc)).bind(2, acc);
    s.step();
  }
  t.commit();
  return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const QString p = resolve(key);
  // The leading backslash makes KeyExists and CreateKey treat the already resolved path as
  // absolute, so it is not resolved against the open key a second time.
  bool ok = KeyExists(p.isEmpty() ? QStringLiteral("\\") : QLatin1Char('\\') + p);
  // A missing key is created only under HKEY_CURRENT_USER and only when access_ has one of the 0x6
  // bits.
  if (!ok && canCreate && root_ == RegRoot::HKEY_CURRENT_USER && (access_ & 0x6)) {
    ok = CreateKey(QLatin1Char('\\') + p);
  }
  if (!ok) return false;
  // Keep the stored spelling of the key.
  current_ = p;
  // Opening "software\kx" when "Software\Kx" is stored sets current_ to "Software\Kx".
  if (root_ == RegRoot::HKEY_CURRENT_USER && !p.isEmpty()) {
    QMutexLocker l(&g_mutex);
    Stmt s("SELECT path FROM reg_keys WHERE path_lc=?");
    s.bind(1, lc(p));
    if (s.step()) current_ = s.text(0);
  }
  open_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  // Unlike OpenKey, this never creates the key, and it keeps the spelling as given rather than the
  // stored one.
  const QString p = resolve(key);
  if (!KeyExists(QLatin1Char('\\') + p)) return false;
  current_ = p;
  open_ = true;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  current_.clear();
  open_ = false;
  readOnly_ = false;
}

bool TRegistry::DeleteKey(const QString& key) {
  const QString p = resolve(key);
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE || p.isEmpty()) return false;
  if (!KeyExists(QLatin1Char('\\') + p)) return false;
  const QString k = lc(p);
  // Subkeys are selected as a range. With k = "a\b", every path_lc from "a\b\" up to, but not
  // including, "a\b]" starts with "a\b\", so a sibling such as "a\bc" is left alone.
  const QString lo = k + QLatin1Char('\\');
  const QString hi = k + QLatin1Char(']');  // ']' follows '\' in code order
  QMutexLocker l(&g_mutex);
  Txn t;
  { Stmt s("DELETE FROM reg_keys WHERE path_lc=? OR (path_lc>=? AND path_lc<?)");
    s.bind(1, k).bind(2, lo).bind(3, hi); s.step(); }
  { Stmt s("DELETE FROM reg_values WHERE key_lc=? OR (key_lc>=? AND key_lc<?)");
    s.bind(1, k).bind(2, lo).bind(3, hi); s.step(); }
  t.commit();
  // The open key is closed when it was the deleted key or lay beneath it.
  if (open_ && (lc(current_) == k || lc(current_).startsWith(lo))) CloseKey();
  return true;
}

QStringList TRegistry::GetKeyNames() const {
  QStringList out;
  if (!open_) return out;
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE) {
    const QString k = lc(current_);
    if (k.isEmpty()) out << QStringLiteral("SOFTWARE");
    else if (k == QLatin1String("software")) out << QStringLiteral("ORACLE");
    return out;
  }
  const QString k = lc(current_);
  QMutexLocker l(&g_mutex);
  if (k.isEmpty()) {
    // At the root, the top-level keys are those whose path contains no backslash.
    Stmt s("SELECT path FROM reg_keys WHERE instr(path_lc, '\\')=0 ORDER BY path_lc");
    while (s.step()) out << s.text(0);
    return out;
  }
  Stmt s("SELECT path FROM reg_keys WHERE path_lc>=? AND path_lc<? ORDER BY path_lc");
  s.bind(1, k + QLatin1Char('\\')).bind(2, k + QLatin1Char(']'));
  // Strips "<current>\" from each descendant; only rows with no further backslash are direct
  // children. Under "A", the rows "A\B" and "A\B\C" give just "B".
  const int skip = current_.size() + 1;
  while (s.step()) {
    const QString rest = s.text(0).mid(skip);
    if (!rest.contains(QLatin1Char('\\'))) out << rest;
  }
  return out;
}

bool TRegistry::HasSubKeys() const { return !GetKeyNames().isEmpty(); }

QStringList TRegistry::GetValueNames() const {
  QStringList out;
  if (!open_) return out;
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE) {
    for (const auto& v : machineValues())
      if (lc(v.key) == lc(current_)) out << v.name;
    return out;
  }
  QMutexLocker l(&g_mutex);
  Stmt s("SELECT name FROM reg_values WHERE key_lc=? ORDER BY name_lc");
  s.bind(1, lc(current_));
  while (s.step()) out << s.text(0);
  return out;
}

bool TRegistry::readRaw(const QString& name, int* type, QByteArray* data) const {
  if (!open_) return false;
  if (root_ == RegRoot::HKEY_LOCAL_MACHINE) {
    for (const auto& v : machineValues()) {
      if (lc(v.key) == lc(current_) && lc(v.name) == lc(name)) {
        *type = REG_SZ;
        *data = v.value.toUtf8();
        return true;
      }
    }
    return false;
  }
  QMutexLocker l(&g_mutex);
  Stmt s("SELECT type, data FROM reg_values WHERE key_lc=? AND name_lc=?");
  s.bind(1, lc(current_)).bind(2, lc(name));
  if (!s.step()) return false;
  *type = s.integer(0);
  *data = s.blob(1);
  return true;
}

void TRegistry::writeRaw(const QString& name, int type, const QByteArray& data) {
  requireWritable();
  QMutexLocker l(&g_mutex);
  Txn t;
  // The key may have been deleted by another instance since it was opened.
  { Stmt k("INSERT OR IGNORE INTO reg_keys(path_lc, path) VALUES(?, ?)");
    // The root key has no key row, so this insert is skipped there and the value is stored under
    // the empty key.
    k.bind(1, lc(current_)).bind(2, current_); if (!current_.isEmpty()) k.step(); }
  // The upsert keeps the first spelling of the value name and replaces only the type and the data.
  Stmt s("INSERT INTO reg_values(key_lc, name_lc, name, type, data) VALUES(?, ?, ?, ?, ?) "
         "ON CONFLICT(key_lc, name_lc) DO UPDATE SET type=excluded.type, data=excluded.data");
  s.bind(1, lc(current_)).bind(2, lc(name)).bind(3, name).bind(4, type).bindBlob(5, data);
  s.step();
  t.commit();
}

bool TRegistry::ValueExists(const QString& name) const {
  int t;
  QByteArray d;
  return readRaw(name, &t, &d);
}

bool TRegistry::DeleteValue(const QString& name) {
  requireWritable();
  QMutexLocker l(&g_mutex);
  Stmt s("DELETE FROM reg_values WHERE key_lc=? AND name_lc=?");
  s.bind(1, lc(current_)).bind(2, lc(name));
  s.step();
  // sqlite3_changes counts the rows of the last statement on the connection, so the result is true
  // only when a value was actually deleted.
  return sqlite3_changes(db()) > 0;
}

RegDataType TRegistry::GetDataType(const QString& name) const {
  int t = 0;
  QByteArray d;
  if (!readRaw(name, &t, &d)) return RegDataType::rdUnknown;
  switch (t) {
    case REG_SZ: return RegDataType::rdString;
    case REG_EXPAND_SZ: return RegDataType::rdExpandString;
    case REG_DWORD: return RegDataType::rdInteger;
    case REG_BINARY: return RegDataType::rdBinary;
    default: return RegDataType::rdUnknown;
  }
}

int TRegistry::GetDataSize(const QString& name) const {
  int t = 0;
  QByteArray d;
  if (!readRaw(name, &t, &d)) return -1;
  // Strings report their size as UTF-16 with a terminator, so "abc" gives 8. Other types report
  // their stored byte count, and a missing value reports -1.
  if (t == REG_SZ || t == REG_EXPAND_SZ) return (QString::fromUtf8(d).size() + 1) * 2;
  return d.size();
}

int TRegistry::ReadInteger(const QString& name) const {
  int t = 0;
  QByteArray d;
  // A missing value, a type other than REG_DWORD, or any size other than 4 bytes throws.
  if (!readRaw(name, &t, &d) || t != REG_DWORD || d.size() != 4)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return qFromLittleEndian<qint32>(d.constData());
}

bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

QString TRegistry::ReadString(const QString& name) const {
  int t = 0;
  QByteArray d;
  // A missing string returns empty instead of throwing; only a value of the wrong type throws.
  if (!readRaw(name, &t, &d)) return QString();
  if (t != REG_SZ && t != REG_EXPAND_SZ)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return QString::fromUtf8(d);
}

double TRegistry::ReadFloat(const QString& name) const {
  int t = 0;
  QByteArray d;
  if (!readRaw(name, &t, &d) || t != REG_BINARY || d.size() != 8)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  double v;
  // The 8 bytes are copied in host byte order, exactly as WriteFloat stored them. ReadCurrency
  // instead decodes little-endian, so any 8-byte binary value reads as either.
  std::memcpy(&v, d.constData(), 8);
  return v;
}

qint64 TRegistry::ReadCurrency(const QString& name) const {
  int t = 0;
  QByteArray d;
  if (!readRaw(name, &t, &d) || t != REG_BINARY || d.size() != 8)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return qFromLittleEndian<qint64>(d.constData());
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
  int t = 0;
  QByteArray d;
  if (!readRaw(name, &t, &d) || t != REG_BINARY)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return d;
}

void TRegistry::WriteInteger(const QString& name, int value) {
  QByteArray d(4, '\0');
  qToLittleEndian<qint32>(value, d.data());
  writeRaw(name, REG_DWORD, d);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  writeRaw(name, REG_SZ, value.toUtf8());
}

void TRegistry::WriteFloat(const QString& name, double value) {
  QByteArray d(8, '\0');
  std::memcpy(d.data(), &value, 8);
  writeRaw(name, REG_BINARY, d);
}

void TRegistry::WriteCurrency(const QString& name, qint64 value) {
  QByteArray d(8, '\0');
  qToLittleEndian<qint64>(value, d.data());
  writeRaw(name, REG_BINARY, d);
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& data) {
  writeRaw(name, REG_BINARY, data);
}

double TRegistry::toOleDate(const QDateTime& dt) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  // Counts days from 1899-12-30 with the time of day as the fraction. Only the date and time are
  // used, without the zone, so no offset is applied.
  const qint64 ms = epoch.msecsTo(QDateTime(dt.date(), dt.time()));
  // Negative dates keep the time as a positive fraction, as the platform does.
  const double days = std::floor(ms / 86400000.0);
  const double frac = (ms - days * 86400000.0) / 86400000.0;
  // For example, 1899-12-29 06:00 gives ms = -64800000, days = -1 and frac = 0.25, so the result
  // is -1.25.
  return days >= 0 ? days + frac : days - frac;
}

QDateTime TRegistry::fromOleDate(double value) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  // The whole part counts days, and the absolute fraction is always added as time forward. So
  // -1.25 gives -1 day plus 6 hours, 1899-12-29 06:00, with the fraction rounded to whole
  // milliseconds.
  const double days = std::trunc(value);
  const double frac = std::fabs(value - days);
  const qint64 ms = static_cast<qint64>(days) * 86400000LL + std::llround(frac * 86400000.0);
  return epoch.addMSecs(ms);
}

}  // namespace kx
