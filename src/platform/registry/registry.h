#pragma once
// The settings store with the registry's semantics, on one SQLite file
// ($XDG_CONFIG_HOME/kestrix/registry.db). Keys and value names compare
// without regard to case; each write is one transaction.
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QDateTime>
#include <stdexcept>

namespace kx {

class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& msg) : std::runtime_error(msg.toStdString()) {}
};

enum class RegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

enum class RegRoot { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

constexpr quint32 KEY_ALL_ACCESS = 0xF003F;
constexpr quint32 KEY_READ = 0x20019;

// Location of the store. Empty path means the default location.
namespace regstore {
QString path();
void setPath(const QString& path);  // closes the open store; tests use it
void close();
// Opens the store and checks it: empty when usable, else a message naming
// the file. A damaged file is left as it is.
QString check();
// Keeps this run's settings in memory only (after a damaged store).
void useMemory();
}  // namespace regstore

// Groups the writes of its lifetime into one transaction: all of them reach
// the store at commit(), none when the batch ends without it. Other threads
// of the process wait until it ends. Batches nest; the outermost decides.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  void commit();
 private:
  bool committed_ = false;
};

class TRegistry {
 public:
  explicit TRegistry(RegRoot root = RegRoot::HKEY_CURRENT_USER, quint32 access = KEY_ALL_ACCESS);
  virtual ~TRegistry();

  RegRoot RootKey() const { return root_; }
  void SetRootKey(RegRoot root);
  quint32 Access() const { return access_; }
  void SetAccess(quint32 access) { access_ = access; }
  // The open key's path without a leading backslash; empty when none is open.
  QString CurrentPath() const { return current_; }
  bool HasCurrentKey() const { return open_; }

  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  bool CreateKey(const QString& key);
  bool KeyExists(const QString& key) const;
  bool DeleteKey(const QString& key);
  bool HasSubKeys() const;
  QStringList GetKeyNames() const;   // sub-keys of the current key, alphabetical
  QStringList GetValueNames() const; // values of the current key, alphabetical

  bool ValueExists(const QString& name) const;
  bool DeleteValue(const QString& name);
  RegDataType GetDataType(const QString& name) const;
  int GetDataSize(const QString& name) const;  // -1 when missing

  // Readers raise ERegistryException when the value is missing or of another kind.
  int ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const;
  QString ReadString(const QString& name) const;  // empty when missing
  double ReadFloat(const QString& name) const;
  double ReadDateTime(const QString& name) const { return ReadFloat(name); }
  qint64 ReadCurrency(const QString& name) const;
  QByteArray ReadBinaryData(const QString& name) const;

  void WriteInteger(const QString& name, int value);
  void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteString(const QString& name, const QString& value);
  void WriteFloat(const QString& name, double value);
  void WriteDateTime(const QString& name, double value) { WriteFloat(name, value); }
  void WriteDate(const QString& name, double value) { WriteFloat(name, value); }
  void WriteTime(const QString& name, double value) { WriteFloat(name, value); }
  void WriteCurrency(const QString& name, qint64 value);
  void WriteBinaryData(const QString& name, const QByteArray& data);

  // Date-times as the platform keeps them: days since 1899-12-30, time as fraction.
  static double toOleDate(const QDateTime& dt);
  static QDateTime fromOleDate(double value);

 private:
  QString resolve(const QString& key) const;
  void requireWritable() const;
  bool readRaw(const QString& name, int* type, QByteArray* data) const;
  void writeRaw(const QString& name, int type, const QByteArray& data);

  RegRoot root_;
  quint32 access_;
  QString current_;
  bool open_ = false;
  bool readOnly_ = false;
};

}  // namespace kx
