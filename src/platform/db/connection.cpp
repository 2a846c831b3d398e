#include "platform/db/connection.h"

#include <QRegularExpression>
#include "platform/db/callwait.h"
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kx::db {

// ---- parameter list

int ConnectionParams::indexOf(const QString& name) const {
  for (int i = 0; i < lines_.size(); ++i) {
    const QString& l = lines_[i];
    const int eq = l.indexOf(u'=');
    const QString n = (eq < 0 ? l : l.left(eq)).trimmed();
    if (n.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString ConnectionParams::value(const QString& name) const {
  const int i = indexOf(name);
  if (i < 0) return {};
  const QString& l = lines_[i];
  const int eq = l.indexOf(u'=');
  return eq < 0 ? QString() : l.mid(eq + 1);
}

bool ConnectionParams::contains(const QString& name) const { return indexOf(name) >= 0; }

void ConnectionParams::setValue(const QString& name, const QString& value) {
  const int i = indexOf(name);
  const QString line = name + u'=' + value;
  if (i < 0) lines_ << line;
  else lines_[i] = line;
}

void ConnectionParams::add(const QString& line) { lines_ << line; }

void ConnectionParams::remove(const QString& name) {
  for (int i = indexOf(name); i >= 0; i = indexOf(name)) lines_.removeAt(i);
}

QStringList ConnectionParams::maskedLines() const {
  QStringList out;
  for (const QString& l : lines_) {
    const int eq = l.indexOf(u'=');
    if (eq >= 0 && l.left(eq).trimmed().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
      out << l.left(eq + 1) + QStringLiteral("********");
    else
      out << l;
  }
  return out;
}

// ---- driver registry

namespace drv {
namespace {
std::mutex& regMutex() { static std::mutex m; return m; }
std::vector<std::shared_ptr<Driver>>& drivers() { static std::vector<std::shared_ptr<Driver>> d; return d; }
}
void ensureSimDriver();      // sim/simdriver.cpp
void ensureOracleDriver();   // oracle/ocidriver.cpp
namespace {
QString& preferredDriver() { static QString n; return n; }
void ensureDrivers() {
  ensureSimDriver();
  ensureOracleDriver();
}
}  // namespace

void registerDriver(std::shared_ptr<Driver> d) {
  std::lock_guard<std::mutex> g(regMutex());
  drivers().push_back(std::move(d));
}
void unregisterDriver(const Driver* d) {
  std::lock_guard<std::mutex> g(regMutex());
  auto& v = drivers();
  for (auto it = v.begin(); it != v.end(); ++it) if (it->get() == d) { v.erase(it); return; }
}
Driver* driverNamed(const QString& name) {
  ensureDrivers();
  std::lock_guard<std::mutex> g(regMutex());
  for (auto& d : drivers()) if (d->name() == name) return d.get();
  return nullptr;
}
void preferDriver(const QString& name) {
  ensureDrivers();
  std::lock_guard<std::mutex> g(regMutex());
  preferredDriver() = name;
}
Driver* findDriver(const QString& database) {
  ensureDrivers();
  std::lock_guard<std::mutex> g(regMutex());
  if (!preferredDriver().isEmpty())
    for (auto& d : drivers()) if (d->name() == preferredDriver()) return d.get();
  for (auto& d : drivers()) if (d->handles(database)) return d.get();
  return nullptr;
}
}  // namespace drv

// ---- calls and their workers

namespace {
std::atomic<int> g_nextId{1};

// The connection whose call this thread is running, so calls made inside it
// (a reconnect's AfterConnect, a trace hook) run inside it.
thread_local const void* t_callOf = nullptr;

struct CallOfScope {
  const void* saved;
  explicit CallOfScope(const void* c) : saved(t_callOf) { t_callOf = c; }
  ~CallOfScope() { t_callOf = saved; }
};

std::atomic<CallWaiter*> g_waiter{nullptr};
std::atomic<std::thread::id> g_waiterThread{};

// No PAUSE: on virtual machines a vCPU that keeps pausing is taken off
// its core, and the hand-off then waits for it to come back.
inline void cpuRelax() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// Spins until done() or the time is up; true when done.
template <class F>
bool spinUntil(F done, std::chrono::microseconds limit) {
  if (done()) return true;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (int i = 1;; ++i) {
    cpuRelax();
    if (done()) return true;
    if ((i & 63) == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

// Short calls end while the caller spins, and back-to-back calls find the
// worker awake: the hand-off then costs no sleep and no wake-up.
constexpr std::chrono::microseconds kWorkerSpin{200};
constexpr std::chrono::microseconds kCallerSpin{200};
// Before the caller opens an event loop: calls this short never see one, so
// focus changes, timers and queued work of its windows never run in the
// middle of the handler that made the call. Long enough for ordinary calls
// on a loaded machine, short enough that a window stays responsive.
constexpr std::chrono::milliseconds kCallerBlock{150};
}  // namespace

void setCallWaiter(CallWaiter* waiter) {
  g_waiterThread.store(std::this_thread::get_id());
  g_waiter.store(waiter);
}

CallWaiter* callWaiterHere() {
  CallWaiter* w = g_waiter.load(std::memory_order_acquire);
  return w && g_waiterThread.load(std::memory_order_relaxed) == std::this_thread::get_id() ? w : nullptr;
}

PendingCall::PendingCall(Connection& conn) : conn_(conn), started_(std::chrono::steady_clock::now()) {}

PendingCall::~PendingCall() {
  // the worker's last touch is under the lock
  std::lock_guard<std::mutex> g(mu_);
}

qint64 PendingCall::elapsedMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

void PendingCall::cancel() {
  if (finished() || cancelled_.exchange(true)) return;
  conn_.cancelCall();
}

void PendingCall::onFinished(std::function<void()> wake) {
  std::unique_lock<std::mutex> g(mu_);
  if (finished()) {
    g.unlock();
    if (wake) wake();
    return;
  }
  wake_ = std::move(wake);
}

bool PendingCall::waitFor(std::chrono::microseconds spin, std::chrono::milliseconds block) {
  if (spinUntil([this] { return finished(); }, spin)) return true;
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, block, [this] { return finished(); });
}

void PendingCall::finish() {
  std::lock_guard<std::mutex> g(mu_);
  finished_.store(true, std::memory_order_release);
  cv_.notify_all();
  if (wake_) wake_();
}

namespace {
struct CallJob {
  const std::function<void()>* fn = nullptr;
  PendingCall* call = nullptr;
  std::exception_ptr error;
};

// The thread a connection's calls run on while the UI thread waits. It
// starts with the first such call and ends with the connection.
class CallWorker {
 public:
  explicit CallWorker(const void* owner) : owner_(owner) {}
  ~CallWorker() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> g(mu_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

  void submit(CallJob* job) {
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    next_.store(job);
    if (sleeping_.load()) {
      std::lock_guard<std::mutex> g(mu_);
      cv_.notify_one();
    }
  }

 private:
  void loop() {
    for (;;) {
      CallJob* job = nullptr;
      if (spinUntil([&] { return next_.load(std::memory_order_acquire) != nullptr; }, kWorkerSpin)) {
        job = next_.exchange(nullptr);
      } else {
        std::unique_lock<std::mutex> g(mu_);
        sleeping_.store(true);
        cv_.wait(g, [&] { return stop_ || next_.load() != nullptr; });
        sleeping_.store(false);
        job = next_.exchange(nullptr);
        if (!job && stop_) return;
      }
      if (!job) continue;
      {
        CallOfScope scope(owner_);
        try {
          (*job->fn)();
        } catch (...) {
          job->error = std::current_exception();
        }
      }
      // the caller may go on (and free the job) from here
      job->call->finish();
    }
  }

  const void* owner_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<CallJob*> next_{nullptr};
  std::atomic<bool> sleeping_{false};
  bool stop_ = false;
};
}  // namespace

// ---- connection

struct Connection::Impl {
  ConnectionParams params;
  std::unique_ptr<drv::Session> session;
  bool autoCommit = false;
  bool autoReconnect = false;
  bool mapHugeMemo = false;
  bool inTx = false;
  QHash<QString, bool> savepointTx;  // savepoint name -> DML pending when it was set
  std::function<void(Connection&)> afterConnect, restored;
  TraceHook trace;
  int id = g_nextId++;
  QString version;

  void setSession(std::unique_ptr<drv::Session> s) {
    std::unique_ptr<drv::Session> old;
    {
      std::lock_guard<std::mutex> g(sessionMu);
      old = std::move(session);
      session = std::move(s);
    }
    // a logoff waits for the server: not under the lock
  }
  std::atomic<bool> busy{false};
  // Guards the session pointer against cancelCall from another thread.
  std::mutex sessionMu;
  // last member: it stops before anything a call may use goes
  std::unique_ptr<CallWorker> worker;
};

Connection::Connection() : d(new Impl) {}
Connection::~Connection() {
  if (d->busy.load() && t_callOf != d.get()) cancelCall();
  try { close(); } catch (...) {}
}

ConnectionParams& Connection::params() { return d->params; }
const ConnectionParams& Connection::params() const { return d->params; }

static drv::ConnectSpec specOf(const ConnectionParams& p) {
  drv::ConnectSpec s;
  s.user = p.value(QStringLiteral("User_Name"));
  s.password = p.value(QStringLiteral("Password"));
  s.database = p.value(QStringLiteral("Database"));
  s.mode = authModeFromText(p.value(QStringLiteral("AuthMode")));
  if (s.mode == AuthMode::Default) s.mode = AuthMode::Normal;
  s.osAuth = p.value(QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
  s.charset = p.value(QStringLiteral("CharacterSet"));
  s.instance = p.value(QStringLiteral("Instance"));
  return s;
}

void Connection::open() {
  if (d->session) return;
  drv::ConnectSpec spec = specOf(d->params);
  drv::Driver* drvr = drv::findDriver(spec.database);
  if (!drvr)
    throw EDbError(QStringLiteral("Oracle クライアントライブラリが読み込まれていないため、データベース \"%1\" に接続できません。")
                       .arg(spec.database),
                   EDbError::ClientLibraryMissing);
  if (spec.database == QLatin1String("<LOCAL>")) spec.database.clear();
  TraceEvent ev;
  ev.kind = TraceEvent::Connect;
  ev.connectionId = d->id;
  ev.text = QStringLiteral("Connect %1@%2 (%3)").arg(spec.user, d->params.value(QStringLiteral("Database")), authModeText(spec.mode));
  trace(ev);
  try {
    std::unique_ptr<drv::Session> opened;
    runCall([&] { opened = drvr->connect(spec); });
    d->setSession(std::move(opened));
  } catch (const EOCINativeException& e) {
    TraceEvent er;
    er.kind = TraceEvent::Error;
    er.connectionId = d->id;
    er.text = e.message();
    er.errorCode = e.code();
    trace(er);
    throw;
  }
  d->version = d->session->serverVersion();
  d->inTx = false;
  if (d->afterConnect) d->afterConnect(*this);
}

void Connection::close() {
  if (!d->session) return;
  // closing comes with windows going away: no events meanwhile
  runCallHere([&] {
    try {
      if (d->inTx) d->session->rollback();
    } catch (...) {
    }
    d->setSession(nullptr);
  });
  d->inTx = false;
  TraceEvent ev;
  ev.kind = TraceEvent::Disconnect;
  ev.connectionId = d->id;
  trace(ev);
}

bool Connection::connected() const { return d->session != nullptr; }

void Connection::cancelCall() {
  std::lock_guard<std::mutex> g(d->sessionMu);
  if (d->session) d->session->cancel();
}

bool Connection::ping() {
  if (!d->session) return false;
  if (d->busy.load() && t_callOf != d.get()) return true;
  try {
    bool alive = false;
    runCall([&] { alive = d->session && d->session->ping(); });
    return alive;
  } catch (const EDbError& e) {
    return e.kind() == EDbError::Busy;
  } catch (...) {
    return false;
  }
}

void Connection::runCall(const std::function<void()>& fn) { runCallOn(fn, true); }
void Connection::runCallHere(const std::function<void()>& fn) { runCallOn(fn, false); }

void Connection::runCallOn(const std::function<void()>& fn, bool mayWait) {
  if (t_callOf == d.get()) {
    fn();
    return;
  }
  bool idle = false;
  if (!d->busy.compare_exchange_strong(idle, true))
    throw EDbError(QStringLiteral("この接続では別の SQL を実行中です。終わってからやり直してください。"), EDbError::Busy);
  struct Release {
    std::atomic<bool>& busy;
    ~Release() { busy.store(false); }
  } release{d->busy};
  CallWaiter* waiter = mayWait ? callWaiterHere() : nullptr;
  if (!waiter) {
    CallOfScope scope(d.get());
    fn();
    return;
  }
  if (!d->worker) d->worker = std::make_unique<CallWorker>(d.get());
  PendingCall call(*this);
  CallJob job;
  job.fn = &fn;
  job.call = &call;
  d->worker->submit(&job);
  if (!call.waitFor(kCallerSpin, kCallerBlock)) waiter->wait(call);
  // a waiter returns only at the end; make sure of it all the same
  while (!call.waitFor(kCallerSpin, std::chrono::milliseconds(100))) {}
  if (job.error) std::rethrow_exception(job.error);
}

bool Connection::callRunning() const { return d->busy.load(); }

bool Connection::callsOnWorker() const { return t_callOf != d.get() && callWaiterHere() != nullptr; }

void Connection::setAutoCommit(bool on) { d->autoCommit = on; }
bool Connection::autoCommit() const { return d->autoCommit; }
void Connection::setAutoReconnect(bool on) { d->autoReconnect = on; }
bool Connection::autoReconnect() const { return d->autoReconnect; }
void Connection::setAfterConnect(std::function<void(Connection&)> fn) { d->afterConnect = std::move(fn); }
void Connection::setOnRestored(std::function<void(Connection&)> fn) { d->restored = std::move(fn); }
void Connection::setMapHugeMemoToWideMemo(bool on) { d->mapHugeMemo = on; }
bool Connection::mapHugeMemoToWideMemo() const { return d->mapHugeMemo; }

static void runSimple(Connection& c, const QString& sql) {
  if (!c.session()) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  c.runCall([&] {
    auto cur = c.session()->newCursor();
    cur->prepare(sql);
    std::vector<drv::BindValue> none;
    cur->execute(none, {});
    cur->close();
  });
}

void Connection::commit() {
  if (!d->session) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  TraceEvent ev;
  ev.kind = TraceEvent::Commit;
  ev.connectionId = d->id;
  ev.text = QStringLiteral("COMMIT");
  trace(ev);
  runCall([&] { d->session->commit(); });
  d->inTx = false;
}

void Connection::rollback() {
  if (!d->session) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  TraceEvent ev;
  ev.kind = TraceEvent::Rollback;
  ev.connectionId = d->id;
  ev.text = QStringLiteral("ROLLBACK");
  trace(ev);
  runCall([&] { d->session->rollback(); });
  d->inTx = false;
}

void Connection::savepoint(const QString& name) {
  const QString sql = QStringLiteral("SAVEPOINT ") + name;
  TraceEvent ev;
  ev.kind = TraceEvent::Savepoint;
  ev.connectionId = d->id;
  ev.text = sql;
  trace(ev);
  runSimple(*this, sql);
  noteSavepointStatement(sql);
}

void Connection::rollbackToSavepoint(const QString& name) {
  const QString sql = QStringLiteral("ROLLBACK WORK TO ") + name;
  TraceEvent ev;
  ev.kind = TraceEvent::Rollback;
  ev.connectionId = d->id;
  ev.text = sql;
  trace(ev);
  runSimple(*this, sql);
  noteSavepointStatement(sql);
}

bool Connection::inTransaction() const { return d->inTx; }
void Connection::noteDml() { if (!d->autoCommit) d->inTx = true; }

void Connection::noteSavepointStatement(const QString& sql) {
  static const QRegularExpression set(QStringLiteral("^\\s*SAVEPOINT\\s+(\\w+)\\s*;?\\s*$"),
                                      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression back(
      QStringLiteral("^\\s*ROLLBACK(?:\\s+WORK)?\\s+TO(?:\\s+SAVEPOINT)?\\s+(\\w+)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  if (QRegularExpressionMatch m = set.match(sql); m.hasMatch()) {
    d->savepointTx[m.captured(1).toUpper()] = d->inTx;
  } else if (QRegularExpressionMatch r = back.match(sql); r.hasMatch()) {
    const auto it = d->savepointTx.constFind(r.captured(1).toUpper());
    if (it != d->savepointTx.constEnd() && !it.value()) d->inTx = false;
  }
}

void Connection::setTrace(TraceHook hook) { d->trace = std::move(hook); }
bool Connection::tracing() const { return bool(d->trace); }
void Connection::trace(TraceEvent ev) const {
  if (!d->trace) return;
  ev.text = maskPasswords(ev.text);
  if (ev.connectionId == 0) ev.connectionId = d->id;
  d->trace(ev);
}

int Connection::id() const { return d->id; }
QString Connection::serverVersion() const { return d->version; }
drv::Session* Connection::session() const { return d->session.get(); }

void Connection::withReconnect(const std::function<void()>& fn) {
  if (!d->session) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  try {
    runCall(fn);
  } catch (const EOCINativeException& e) {
    if (!d->autoReconnect || !EOCINativeException::isConnectionLost(e.code())) throw;
    TraceEvent ev;
    ev.kind = TraceEvent::Reconnect;
    ev.connectionId = d->id;
    ev.text = e.message();
    ev.errorCode = e.code();
    trace(ev);
    // Work of an open transaction died with the session: reconnect, but let
    // the caller know instead of running the statement alone again.
    const bool hadTx = d->inTx;
    runCall([&] { d->setSession(nullptr); });
    d->inTx = false;
    open();
    if (d->restored) d->restored(*this);
    if (hadTx) throw;
    runCall(fn);
  }
}

}  // namespace kx::db
