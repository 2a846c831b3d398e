// The desktop keyring through QtKeychain. Its jobs are asynchronous; each
// call here waits for its job in a local event loop, bounded by a time-out.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "platform/secrets/secrets.h"

namespace kx::secrets {
namespace {

// Without a session bus there is no Secret Service; asking would only wait
// for the time-out (or start a bus of its own).
bool sessionBusLikely() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

Result runJob(QKeychain::Job* job, int timeoutMs, bool isRead) {
  Result r;
  if (!QCoreApplication::instance() || !sessionBusLikely()) {
    delete job;
    r.status = Status::Unavailable;
    r.error = QStringLiteral("キーリングを利用できません。");
    return r;
  }
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  QEventLoop loop;
  bool finished = false;
  auto conn = QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
    finished = true;
    loop.quit();
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs);
  job->start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  QObject::disconnect(conn);
  if (!finished) {
    // The job lives on until the keyring answers, then removes itself.
    job->setAutoDelete(true);
    r.status = Status::Unavailable;
    r.error = QStringLiteral("キーリングが応答しません。");
    return r;
  }
  switch (job->error()) {
    case QKeychain::NoError:
      if (isRead) r.value = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
      break;
    case QKeychain::EntryNotFound:
      r.status = Status::NotFound;
      break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      r.status = Status::Unavailable;
      r.error = job->errorString();
      break;
    default:
      r.status = Status::Failed;
      r.error = job->errorString();
      break;
  }
  job->deleteLater();
  return r;
}

class KeychainBackend : public Backend {
 public:
  Result read(const QString& service, const QString& key, int timeoutMs) override {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    return runJob(job, timeoutMs, true);
  }
  Result write(const QString& service, const QString& key, const QString& secret,
               int timeoutMs) override {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, timeoutMs, false);
  }
  Result remove(const QString& service, const QString& key, int timeoutMs) override {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return runJob(job, timeoutMs, false);
  }
};

}  // namespace

std::unique_ptr<Backend> makeKeychainBackend() { return std::make_unique<KeychainBackend>(); }

}  // namespace kx::secrets
