#pragma once
// The keyring: saved passwords live here, never in the settings store.
// Calls are synchronous (they wait for the keyring, at most the time-out)
// and may be made from the UI thread.
#include <QString>
#include <memory>

namespace kx::secrets {

enum class Status {
  Ok,
  NotFound,     // read or delete of a secret that is not there
  Unavailable,  // no keyring on this desktop (or it did not answer in time)
  Failed,       // the keyring refused or failed
};

struct Result {
  Status status = Status::Ok;
  QString value;  // the secret, for a successful read
  QString error;  // the keyring's own words when something went wrong
  bool ok() const { return status == Status::Ok; }
};

constexpr int DefaultTimeoutMs = 5000;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Result read(const QString& service, const QString& key, int timeoutMs) = 0;
  virtual Result write(const QString& service, const QString& key, const QString& secret,
                       int timeoutMs) = 0;
  virtual Result remove(const QString& service, const QString& key, int timeoutMs) = 0;
};

// Keeps secrets in memory only; tests install it. With available false it
// behaves like a desktop without a keyring.
class MemoryBackend : public Backend {
 public:
  explicit MemoryBackend(bool available = true);
  ~MemoryBackend() override;
  Result read(const QString& service, const QString& key, int timeoutMs) override;
  Result write(const QString& service, const QString& key, const QString& secret,
               int timeoutMs) override;
  Result remove(const QString& service, const QString& key, int timeoutMs) override;
  void setAvailable(bool available);
  int count() const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

// The desktop keyring through QtKeychain (Secret Service); never falls back
// to a plain-text file.
std::unique_ptr<Backend> makeKeychainBackend();

// The backend in use: the desktop keyring unless one was installed. The
// environment variable KX_KEYRING chooses another at first use: "memory"
// (kept for the run only) or "none" (no keyring).
Backend& backend();
// Installs a backend (nullptr returns to the default); returns the previous one.
std::unique_ptr<Backend> installBackend(std::unique_ptr<Backend> b);
// Changes whenever another backend is installed; callers that remember what
// the keyring holds compare it.
int backendGeneration();

// Service name of the program's entries.
QString defaultService();

Result readSecret(const QString& key, int timeoutMs = DefaultTimeoutMs);
Result writeSecret(const QString& key, const QString& secret, int timeoutMs = DefaultTimeoutMs);
Result deleteSecret(const QString& key, int timeoutMs = DefaultTimeoutMs);

// A test installs the in-memory keyring for its lifetime.
class ScopedMemoryKeyring {
 public:
  explicit ScopedMemoryKeyring(bool available = true);
  ~ScopedMemoryKeyring();
  MemoryBackend& keyring() { return *mem_; }

 private:
  MemoryBackend* mem_;
  std::unique_ptr<Backend> previous_;
};

}  // namespace kx::secrets
