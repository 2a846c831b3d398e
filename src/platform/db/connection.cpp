#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include <atomic>
#include <mutex>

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

// ---- connection

namespace {
std::atomic<int> g_nextId{1};
}

struct Connection::Impl {
  ConnectionParams params;
  std::unique_ptr<drv::Session> session;
  bool autoCommit = false;
  bool autoReconnect = false;
  bool mapHugeMemo = false;
  bool inTx = false;
  std::function<void(Connection&)> afterConnect, restored;
  TraceHook trace;
  int id = g_nextId++;
  QString version;
};

Connection::Connection() : d(new Impl) {}
Connection::~Connection() {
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
    d->session = drvr->connect(spec);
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
  try {
    if (d->inTx) d->session->rollback();
  } catch (...) {
  }
  d->session.reset();
  d->inTx = false;
  TraceEvent ev;
  ev.kind = TraceEvent::Disconnect;
  ev.connectionId = d->id;
  trace(ev);
}

bool Connection::connected() const { return d->session != nullptr; }

void Connection::cancelCall() {
  if (d->session) d->session->cancel();
}

bool Connection::ping() {
  if (!d->session) return false;
  try {
    return d->session->ping();
  } catch (...) {
    return false;
  }
}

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
  auto cur = c.session()->newCursor();
  cur->prepare(sql);
  std::vector<drv::BindValue> none;
  cur->execute(none, {});
  cur->close();
}

void Connection::commit() {
  if (!d->session) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  TraceEvent ev;
  ev.kind = TraceEvent::Commit;
  ev.connectionId = d->id;
  ev.text = QStringLiteral("COMMIT");
  trace(ev);
  d->session->commit();
  d->inTx = false;
}

void Connection::rollback() {
  if (!d->session) throw EDbError(QStringLiteral("データベースに接続されていません。"), EDbError::NotConnected);
  TraceEvent ev;
  ev.kind = TraceEvent::Rollback;
  ev.connectionId = d->id;
  ev.text = QStringLiteral("ROLLBACK");
  trace(ev);
  d->session->rollback();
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
}

void Connection::rollbackToSavepoint(const QString& name) {
  const QString sql = QStringLiteral("ROLLBACK WORK TO ") + name;
  TraceEvent ev;
  ev.kind = TraceEvent::Rollback;
  ev.connectionId = d->id;
  ev.text = sql;
  trace(ev);
  runSimple(*this, sql);
}

bool Connection::inTransaction() const { return d->inTx; }
void Connection::noteDml() { if (!d->autoCommit) d->inTx = true; }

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
    fn();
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
    d->session.reset();
    d->inTx = false;
    open();
    if (d->restored) d->restored(*this);
    if (hadTx) throw;
    fn();
  }
}

}  // namespace kx::db
