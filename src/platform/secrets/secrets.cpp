/*
 * Sends the program's secret reads, writes and deletes under one service name to a single
 * process-wide backend. That backend is chosen from KX_KEYRING on first use, and installBackend
 * can replace it, which also bumps a generation counter. MemoryBackend keeps entries in a
 * mutex-guarded hash and can act as a desktop without a keyring. ScopedMemoryKeyring installs one
 * and restores the previous backend when it is destroyed.
 */
#include "platform/secrets/secrets.h"

#include <QHash>
#include <QMutex>

namespace kx::secrets {

struct MemoryBackend::Data {
  mutable QMutex mutex;
  QHash<QString, QString> values;
  bool available = true;
};

namespace {
// The NUL separator keeps pairs apart: service "ab" with key "c" and service "a" with key "bc"
// both concatenate to "abc", but here they give different hash keys.
QString memKey(const QString& service, const QString& key) { return service + QChar(0) + key; }

Result unavailable() {
  Result r;
  r.status = Status::Unavailable;
  r.error = QStringLiteral("キーリングを利用できません。");
  return r;
}

QMutex g_mutex;
std::unique_ptr<Backend> g_backend;
int g_generation = 0;

// The value is lowercased, so "Memory" and "NONE" also match; unset or any other value gives the
// desktop keyring.
std::unique_ptr<Backend> makeDefault() {
  const QString choice = qEnvironmentVariable("KX_KEYRING").toLower();
  if (choice == QLatin1String("memory")) return std::make_unique<MemoryBackend>(true);
  if (choice == QLatin1String("none")) return std::make_unique<MemoryBackend>(false);
  return makeKeychainBackend();
}
}  // namespace

MemoryBackend::MemoryBackend(bool available) : d_(std::make_unique<Data>()) {
  d_->available = available;
}
MemoryBackend::~MemoryBackend() = default;

Result MemoryBackend::read(const QString& service, const QString& key, int) {
  QMutexLocker l(&d_->mutex);
  if (!d_->available) return unavailable();
  Result r;
  auto it = d_->values.constFind(memKey(service, key));
  if (it == d_->values.constEnd()) {
    r.status = Status::NotFound;
    return r;
  }
  r.value = *it;
  return r;
}

Result MemoryBackend::write(const QString& service, const QString& key, const QString& secret, int) {
  QMutexLocker l(&d_->mutex);
  if (!d_->available) return unavailable();
  d_->values.insert(memKey(service, key), secret);
  return Result{};
}

Result MemoryBackend::remove(const QString& service, const QString& key, int) {
  QMutexLocker l(&d_->mutex);
  if (!d_->available) return unavailable();
  Result r;
  // QHash::remove returns how many entries went, so zero means the secret was absent.
  if (d_->values.remove(memKey(service, key)) == 0) r.status = Status::NotFound;
  return r;
}

void MemoryBackend::setAvailable(bool available) {
  QMutexLocker l(&d_->mutex);
  d_->available = available;
}

int MemoryBackend::count() const {
  QMutexLocker l(&d_->mutex);
  return int(d_->values.size());
}

Backend& backend() {
  QMutexLocker l(&g_mutex);
  // Created lazily under g_mutex, so two first callers on different threads still build only one
  // default.
  if (!g_backend) g_backend = makeDefault();
  return *g_backend;
}

int backendGeneration() {
  QMutexLocker l(&g_mutex);
  return g_generation;
}

std::unique_ptr<Backend> installBackend(std::unique_ptr<Backend> b) {
  QMutexLocker l(&g_mutex);
  std::unique_ptr<Backend> old = std::move(g_backend);
  g_backend = std::move(b);
  // Bumped even when nullptr is installed; the next backend() call then builds a fresh default.
  ++g_generation;
  return old;
}

QString defaultService() { return QStringLiteral("Kestrix"); }

Result readSecret(const QString& key, int timeoutMs) {
  return backend().read(defaultService(), key, timeoutMs);
}
Result writeSecret(const QString& key, const QString& secret, int timeoutMs) {
  return backend().write(defaultService(), key, secret, timeoutMs);
}
Result deleteSecret(const QString& key, int timeoutMs) {
  return backend().remove(defaultService(), key, timeoutMs);
}

ScopedMemoryKeyring::ScopedMemoryKeyring(bool available) {
  auto mem = std::make_unique<MemoryBackend>(available);
  mem_ = mem.get();
  previous_ = installBackend(std::move(mem));
}

// Also hands back and frees this scope's MemoryBackend, so keyring() must not be used after
// destruction.
ScopedMemoryKeyring::~ScopedMemoryKeyring() { installBackend(std::move(previous_)); }

}  // namespace kx::secrets
