// The stand-in driver's sessions and cursors, shared by its sources.
#pragma once
#include "platform/db/dberror.h"
#include <memory>
#include "platform/db/driver.h"
#include "platform/db/rowstore.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/cursorcache.h"
#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/sim/instance/redolog.h"
#include "platform/db/sim/instance/rollback.h"
#include "platform/db/sim/instance/pluggable.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/sql/simstatements.h"
#include "platform/db/sim/plsql/interp.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/sim/packages/blockrun.h"
#include "platform/db/sim/packages/plbridge.h"
#include "platform/db/sim/sql/frontend.h"
#include "platform/db/sim/sql/storecatalog.h"
#include "platform/db/sim/store/lockstmt.h"
#include "platform/db/sim/store/storefile.h"
#include "platform/db/sim/store/txn.h"
#include <QDateTime>
#include <QDir>
#include <QThread>
#include <thread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <charconv>
#include <limits>
#include <cstring>
#include <map>

namespace kx::db::sim::simdrv {

[[noreturn]] inline void ora(int code, const QString& text, int offset = -1, const QString& sql = {}) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), offset, sql);
}

// What the stand-in does not run fails with one code of Oracle's own.
[[noreturn]] inline void refuse(const QString& construct, const QString& sql) {
  ora(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(construct), -1, sql);
}

// a name as a quoted identifier of the store
QString sqlQuote(const QString& n);
StatementKind classify(const QString& sql);
QString bindText(const QVariant& v);
// Oracle type text -> field description
void describeType(const QString& declIn, drv::ColumnDesc& c);
void simReloadChangedSchemas(sqlite3* db);
// "SCHEMA.TABLE" a translated INSERT, UPDATE, DELETE or MERGE changes.
QString dmlTarget(const QString& translated);
// Finds where an identifier occurs in the statement, for the error offset.
int offsetOf(const QString& sql, const QString& ident);

class SimLob : public drv::LobLocator {
 public:
  SimLob(QByteArray data, bool chars) : data_(std::move(data)), chars_(chars) {}
  bool isCharacter() const override { return chars_; }
  qint64 length() override { return chars_ ? QString::fromUtf8(data_).size() : data_.size(); }
  QByteArray readAll() override { return data_; }
 private:
  QByteArray data_;
  bool chars_;
};

class SimSession;

// A DML statement a PL/SQL call prepared once (see SimSession::prepared_).
struct PreparedDml {
  QString text, sql, returningBind, target;
  QStringList bindOrder, columnTypes;
  sqlite3_stmt* stmt = nullptr;
  stmt::Classified cls;
};

class SimCursor : public drv::Cursor {
 public:
  explicit SimCursor(SimSession* s) : s_(s) {}
  ~SimCursor() override { close(); }
  StatementKind prepare(const QString& sql) override {
    close();
    sql_ = sql;
    kind_ = classify(sql);
    return kind_;
  }
  drv::ExecResult execute(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) override;
  // Array DML on a table with row triggers: one execution per row.
  drv::ExecResult executeRows(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt);
  const std::vector<drv::ColumnDesc>& columns() override { return cols_; }
  int fetch(RowStore& into, int maxRows) override;
  void close() override {
    dropStmt();
    scripted_.clear();
    cols_.clear();
    pending_ = false;
    done_ = true;
  }

 private:
  enum Conv { cText, cDecimal, cFloat, cDate, cBytes, cRowId, cClob, cBlob };
  void addOther(RowStore& into, sqlite3_value* v, int t, int column);
  void describe();
  void bindAll(const QStringList& order, const std::vector<drv::BindValue>& binds, int iteration);
  [[noreturn]] void fail(int rc, const QString& message = {});   // message: the store's, taken before other calls
  void runNative(const QString& sql);
  // The step of an INSERT into `target` failed with `raw`: whether a key it
  // meant to write is held by another open transaction (the store then has
  // the conflict to wait for).
  bool heldKey(const QString& raw, const QString& target, const QStringList& bindOrder, const std::vector<drv::BindValue>& binds, int iteration);
  void waitForRows(std::unique_lock<std::recursive_mutex>& g, const QString& text, const DialectContext& ctx,
                   const std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, const stmt::ForUpdate& fu);
  struct WaitRule {
    qint64 limitMs = 0;
    int code = 0;      // 54: NOWAIT, 30006: WAIT n, 0: the stand-in's own limit
  };
  WaitRule defaultWait() const;
  // A block of calls to built-in procedures only (packages/blockrun.h); false when it is not one.
  bool runBuiltins(std::unique_lock<std::recursive_mutex>& g, std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt);
  bool quiet_ = false;   // an expression such a block evaluates: not a statement of its own in the log
  void lockTables(std::unique_lock<std::recursive_mutex>& g);
  void setTransaction();
  // true when a REF CURSOR out bind came back open: its rows are this cursor's result
  bool runPlsql(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, std::unique_lock<std::recursive_mutex>* g = nullptr);
  // A procedure or function just created is compiled as its first call would
  // be: the compiler's errors go to DBA_ERRORS and the unit is INVALID.
  void checkCreatedUnit(drv::ExecResult& res);
  void resultFromCursor(const pl::CursorState& c);
  bool registerStoredFunction(const QString& name);
  // pkg.f(...), schema.f(...) and schema.pkg.f(...) resolved as Oracle does and
  // written as one-word calls the store answers through the PL/SQL runtime
  QString qualifiedCalls(const QString& text);
  bool registerCall(const QString& word, const QString& callee);
  // Triggers on a table, fired around a DML statement.
  struct TriggerDef {
    QString owner, name, timing;       // timing: BEFORE, AFTER
    bool row = false;
    QString refNew = QStringLiteral("NEW"), refOld = QStringLiteral("OLD");
    QString when, body;
    QString event;                     // the event it fires for when a statement is several (MERGE); empty: the statement's
  };
  std::vector<TriggerDef> triggersOn(const QString& target, const QString& event, const QString& text, QStringList& setColumns);

 public:
  // A table's enabled triggers as the dictionary lists them.
  struct TriggerRow {
    TriggerDef t;
    QString type, events, action;
    bool invalid = false;   // its last compile had errors
  };

 private:
  std::vector<TriggerRow> triggerRows(const QString& target);
  std::vector<TriggerDef> triggersOf(const std::vector<TriggerRow>& rows, const QString& event, const QString& text, QStringList& setColumns);
  void fireTrigger(const TriggerDef& t, const QString& target, const QString& event, const QStringList& setColumns,
                   const store::SessionStore::RowChange* row);
  // The table's lock in a mode that lets the statement on: waits for it, then takes it.
  void takeTable(std::unique_lock<std::recursive_mutex>& g, const QString& table, int mode, WaitRule rule);
  void waitUntilFree(std::unique_lock<std::recursive_mutex>& g, const std::function<int()>& holderNow, const QString& table, int tmMode,
                     WaitRule rule);

  SimSession* s_;
  QString sql_;
  StatementKind kind_ = StatementKind::skUnknown;
  sqlite3_stmt* stmt_ = nullptr;
  // stmt_ is the session's prepared statement (given back, not finalized), kept under this key
  PreparedDml lent_;
  QString borrowedKey_;
  bool borrowed_ = false;
  quint64 borrowedGen_ = 0;
  // stmt_ is one of the session's kept queries (cursorcache.h), given back under keptKey_
  bool kept_ = false;
  QString keptKey_;
  quint64 keptGen_ = 0;
  // a client's cursor may outlive its session (a connection closed under an
  // open query): the statement is then finalized, not given back
  std::weak_ptr<const bool> keptSession_;
  // The session's kept query for this statement and its binds, or null; key
  // is left empty when the statement is not one to keep.
  CursorCache::Entry* keptQuery(const stmt::Classified& cls, const std::vector<drv::BindValue>& binds, QString& key,
                                CursorCache::Basis& basis);
  void takeKept(CursorCache::Entry& e, const QString& key, Translated& tr);
  void keepQuery(const QString& key, const CursorCache::Basis& basis, const QString& text, const Translated& tr);
  // the columns of a kept query as described at its first run
  bool describeKept();
  void keepDescription();
  void dropStmt();
  bool pending_ = false;   // a stepped row waits
  bool done_ = true;
  bool deferLobs_ = false;
  int timeoutMs_ = 0;
  std::vector<drv::ColumnDesc> cols_;
  std::vector<Conv> conv_;
  std::vector<qint64> rowidObjects_;   // per column: the data object number a cRowId column's rows belong to
  std::vector<QVariantList> scripted_;
  size_t scriptedPos_ = 0;
  QString translated_;
  QStringList columnTypes_;
};

class SimSession : public drv::Session {
 public:
  SimSession(std::shared_ptr<Server> srv, const QString& user, bool sysdba) : srv_(std::move(srv)) {
    Server::Impl* d = srv_->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    fns_.srv = d;
    Server::Impl::Ctx& ctx = fns_.ctx;
    ctx.user = user;
    ctx.schema = user;
    ctx.userId = d->userIds.count(user) ? d->userIds[user] : 0;
    ctx.sid = d->nextSid++;
    ctx.sysdba = sysdba;
    ctx.timeZone = tz::osZone();   // the client's zone, as a session starts
    gen_ = d->generation;
    conn_ = d->openConnection(&fns_);
    // a statement stops when its call is cancelled or runs past its timeout
    sqlite3_progress_handler(conn_, 1000, &SimSession::progress, this);
    attached_ = int(d->schemaOrder.size());
    privs::sessionStarted(d, ctx);   // the roles enabled at logon
    store_ = std::make_unique<store::SessionStore>(d, conn_, ctx.sid);
    // a nested statement the front-end runs row by row reads as its statement does
    fns_.nested.rewrite = [this](const QString& q) { return store().readConsistent(mapTempTables(q), false); };
    ++d->sessions;
    d->exec(QStringLiteral("INSERT INTO V$SESSION (SID, \"SERIAL#\", \"USER#\", USERNAME, STATUS, SERVER, SCHEMANAME, OSUSER, MACHINE, TERMINAL, PROGRAM, TYPE, LOGON_TIME) "
                           "VALUES (%1, 1, %2, '%3', 'INACTIVE', 'DEDICATED', '%3', 'kx', 'kxclient', 'kxclient', 'kestrix', 'USER', '%4')")
                .arg(ctx.sid).arg(ctx.userId).arg(QString(user).replace(u'\'', QStringLiteral("''")),
                                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    // what the instance's views show of the session, and what kills it
    live_.sid = ctx.sid;
    live_.stats.logons = 1;
    live_.inCall = [this] { return calls_.load() > 0; };
    live_.endTransaction = [this] {
      try {
        finish(false);
      } catch (...) {
        this->d()->locks.releaseAll(fns_.ctx.sid);
      }
    };
    live_.interrupt = [this] { this->d()->locks.changed.notify_all(); };
    live_.holdsTempRows = [this](const QString& key) {
      if (!tempMade_.count(key)) return false;
      const QString sql = QStringLiteral("SELECT 1 FROM temp.%1 LIMIT 1").arg(sqlQuote(instance::tempCopyName(fns_.ctx.sid, key.section(u'.', 0, 0), key.section(u'.', 1))));
      sqlite3_stmt* st = nullptr;
      bool rows = false;
      if (sqlite3_prepare_v2(conn_, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) rows = sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
      return rows;
    };
    live_.truncateTemp = [this](const QString& key) {
      if (!tempMade_.count(key)) return;
      const QString sql = QStringLiteral("DELETE FROM temp.%1").arg(sqlQuote(instance::tempCopyName(fns_.ctx.sid, key.section(u'.', 0, 0), key.section(u'.', 1))));
      sqlite3_exec(conn_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    };
    d->live.sessions[ctx.sid] = &live_;
  }
  ~SimSession() override {
    Server::Impl* d = srv_->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    --d->sessions;
    privs::sessionEnded(d, fns_.ctx.sid);
    // a session that ends without COMMIT loses its work
    if (!sqlite3_get_autocommit(conn_)) sqlite3_exec(conn_, "ROLLBACK", nullptr, nullptr, nullptr);
    try {
      store_->rollback();
    } catch (...) {
      // the images stay in the store: its next opening writes them back
      d->locks.releaseAll(fns_.ctx.sid);
    }
    d->locks.waits.erase(fns_.ctx.sid);
    store_.reset();
    forgetPrepared();
    cursors_.clear();
    for (sqlite3_stmt* m : marks_) sqlite3_finalize(m);
    sqlite3_close_v2(conn_);   // cursors still open keep it until they finish
    try {
      instance::sessionGone(d, fns_.ctx.sid);
    } catch (...) {
      d->live.sessions.erase(fns_.ctx.sid);
    }
  }
  std::unique_ptr<drv::Cursor> newCursor() override { return std::make_unique<SimCursor>(this); }
  void commit() override {
    auto g = enter();
    ++live_.stats.userCalls;
    ++live_.stats.userCommits;
    finish(true);
    log(QStringLiteral("COMMIT"), StatementKind::skOther, {});
  }
  void rollback() override {
    auto g = enter();
    ++live_.stats.userCalls;
    ++live_.stats.userRollbacks;
    finish(false);
    log(QStringLiteral("ROLLBACK"), StatementKind::skOther, {});
  }
  bool ping() override {
    std::lock_guard<std::recursive_mutex> g(d()->mu);
    return gen_ == d()->generation && !live_.killed;
  }
  // From another thread: the running statement stops (ORA-01013), and so
  // does a wait for a locked row. Outside a call there is nothing to stop.
  void cancel() override {
    if (calls_.load() > 0) {
      cancelled_.store(true);
      d()->locks.changed.notify_all();
    }
  }
  bool cancelRequested() const { return cancelled_.load(std::memory_order_relaxed); }
  bool cancelled() const { return cancelRequested(); }

  // One call of this session (an execute or a fetch), with its timeout.
  class CallScope {
   public:
    CallScope(SimSession& s, int timeoutMs) : s_(s) {
      if (s_.calls_.fetch_add(1) == 0) {
        s_.cancelled_.store(false);
        s_.until_ = timeoutMs > 0 ? QDateTime::currentMSecsSinceEpoch() + timeoutMs : 0;
      }
    }
    ~CallScope() {
      if (s_.calls_.fetch_sub(1) == 1) {
        s_.until_ = 0;
        s_.cancelled_.store(false);
      }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
   private:
    SimSession& s_;
  };
  QString serverVersion() override {
    const ServerSettings& s = srv_->settings();
    return s.versionNumber() >= 18000000 ? s.versionFull : s.version;
  }

  Server::Impl* d() const { return srv_->impl(); }
  sqlite3* conn() const { return conn_; }
  // Locks the server for one call of this session.
  std::unique_lock<std::recursive_mutex> enter() {
    std::unique_lock<std::recursive_mutex> g(d()->mu);
    if (gen_ != d()->generation) ora(3113, QStringLiteral("end-of-file on communication channel"));
    if (live_.killed) {
      // killed while between calls: the next call learns it, later ones find no session
      if (killReported_) ora(1012, QStringLiteral("not logged on"));
      killReported_ = true;
      try {
        instance::sessionGone(d(), fns_.ctx.sid);
      } catch (...) {
      }
      ora(28, QStringLiteral("your session has been killed"));
    }
    // a schema file cannot be attached inside a transaction
    if (attached_ < int(d()->schemaOrder.size())) flushBatch();
    d()->attachMissing(conn_, attached_);
    return g;
  }
  instance::LiveSession& live() { return live_; }
  // Killed while its call waited: the transaction goes, the call ends with ORA-00028.
  [[noreturn]] void killedInCall(const QString& sql) {
    live_.endTransaction();
    killReported_ = true;
    try {
      instance::sessionGone(d(), fns_.ctx.sid);
    } catch (...) {
    }
    ora(28, QStringLiteral("your session has been killed"), -1, sql);
  }
  // Returns the entry's id: the ring may drop it while a statement waits.
  quint64 log(const QString& sql, StatementKind k, const std::vector<drv::BindValue>& binds) {
    if (recursive_ > 0) return 0;   // SQL a PL/SQL block runs is not what the client sent
    LoggedStatement l;
    l.sessionId = fns_.ctx.sid;
    l.user = fns_.ctx.user;
    l.sql = sql;
    l.kind = k;
    for (const auto& b : binds) {
      if (!b.array.empty()) {
        QStringList xs;
        for (const auto& v : b.array) xs << bindText(v);
        l.binds.push_back({b.name, u'[' + xs.join(QStringLiteral(", ")) + u']'});
      } else {
        l.binds.push_back({b.name, bindText(b.value)});
      }
    }
    d()->addLog(std::move(l));
    return d()->logIds.back();
  }
  sql::NestedStatements& nested() { return fns_.nested; }
  const Server::Impl::Ctx& ctx() const { return fns_.ctx; }
  Server::Impl::Ctx& ctx() { return fns_.ctx; }

  // The DML statements of one PL/SQL call share one SQLite transaction of
  // the session's connection (each statement a savepoint in it) instead of
  // committing one by one. It is committed before anything else ends or
  // starts a transaction there, before the server's lock is let go (a wait),
  // and when the client's call ends; Oracle's transaction is unaffected
  // (the row images are written inside it as before).
  void openBatch() {
    if (batchOpen_ && !sqlite3_get_autocommit(conn_)) return;
    // what a statement left open on the connection (the plan table) ends first
    flushBatch(true);
    if (sqlite3_exec(conn_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("The stand-in server could not begin: %1").arg(QString::fromUtf8(sqlite3_errmsg(conn_))), EDbError::Unsupported);
    batchOpen_ = true;
  }
  bool batchOpen() const { return batchOpen_ && !sqlite3_get_autocommit(conn_); }
  // Commits the shared transaction; `any`: also what else is open on the connection.
  void flushBatch(bool any = false) {
    const bool ours = batchOpen_;
    batchOpen_ = false;
    if ((!ours && !any) || sqlite3_get_autocommit(conn_)) return;
    const bool failed = ours && d()->failStoreCommits > 0 && d()->failStoreCommits-- > 0;
    if (failed || sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      const QString m = failed ? QString::fromLatin1(sqlite3_errstr(SQLITE_FULL)) : QString::fromUtf8(sqlite3_errmsg(conn_));
      sqlite3_exec(conn_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw EDbError(QStringLiteral("The stand-in server could not commit: %1").arg(m), EDbError::Unsupported);
    }
  }
  // A statement's savepoint inside that transaction: 0 SAVEPOINT, 1 RELEASE,
  // 2 ROLLBACK TO (each prepared once); SQLite's result code.
  int statementMark(int which) {
    static const char* const kText[] = {"SAVEPOINT \"kx$stmt\"", "RELEASE \"kx$stmt\"", "ROLLBACK TO \"kx$stmt\""};
    sqlite3_stmt*& st = marks_[which];
    if (!st && sqlite3_prepare_v2(conn_, kText[which], -1, &st, nullptr) != SQLITE_OK) return sqlite3_errcode(conn_);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  // Before the server's lock is let go: others may then change the store,
  // so the statements prepared for this call are prepared again.
  void beforeUnlock() {
    flushBatch();
    forgetChecked();
  }

  // Ends the transaction: its changes stay or are written back, its locks go.
  void finish(bool commit) {
    flushBatch();
    if (!sqlite3_get_autocommit(conn_)) {
      // what a statement left open on the session's own connection (the plan table)
      if (sqlite3_exec(conn_, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK && commit) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(conn_));
        throw EDbError(QStringLiteral("The stand-in server could not commit: %1").arg(m), EDbError::Unsupported);
      }
    }
    if (commit) store_->commit();
    else store_->rollback();
    // the rows of ON COMMIT DELETE ROWS tables end with the transaction
    for (const auto& [key, gen] : tempMade_) {
      const auto t = d()->live.tempTables.find(key);
      if (t == d()->live.tempTables.end() || t->second.preserveRows) continue;
      const QString sql = QStringLiteral("DELETE FROM temp.%1").arg(sqlQuote(instance::tempCopyName(fns_.ctx.sid, key.section(u'.', 0, 0), key.section(u'.', 1))));
      sqlite3_exec(conn_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
  }
  // A statement names global temporary tables: it reads and changes the session's own rows.
  QString mapTempTables(const QString& sql) {
    if (d()->live.tempTables.empty()) return sql;
    QString out = sql;
    for (const auto& [key, t] : d()->live.tempTables) {
      const QString owner = key.section(u'.', 0, 0), table = key.section(u'.', 1);
      const QString quoted = sqlQuote(owner) + u'.' + sqlQuote(table);
      if (!out.contains(quoted)) continue;
      if (!instance::ensureTempCopy(d(), conn_, fns_.ctx.sid, key, tempMade_[key])) continue;
      out.replace(quoted, QStringLiteral("temp.") + sqlQuote(instance::tempCopyName(fns_.ctx.sid, owner, table)));
    }
    return out;
  }
  store::SessionStore& store() { return *store_; }
  // What PL/SQL keeps in this session: package state, DBMS_OUTPUT's buffer.
  pl::SessionState& plState() {
    if (!pl_) pl_ = std::make_unique<pl::SessionState>();
    return *pl_;
  }
  bool pastDeadline() const { return until_ && QDateTime::currentMSecsSinceEpoch() > until_; }
  int recursive_ = 0;   // statements a PL/SQL block runs are under way
  int triggerDepth_ = 0;
  QString mutating_;    // the table a row trigger fires for: its SQL may not read it
  int inQuery_ = 0;     // a stored function called by a statement is running
  // qualified stored functions statements call ("OWNER"."PKG"."F") and the
  // one-word names the store's SQL calls them by
  QHash<QString, QString> sqlFunctionNames_;
  // The front-end's checks of the statements one PL/SQL call runs (a loop
  // runs the same text again and again); they hold while no DDL runs.
  QHash<QString, sql::FrontResult> frontChecked_;
  QHash<QString, std::vector<SimCursor::TriggerRow>> triggerRows_;   // ... and the triggers of the tables they change
  void forgetChecked() {
    frontChecked_.clear();
    triggerRows_.clear();
    forgetPrepared();
  }
  // A DML statement of a PL/SQL call prepared once for the call: its
  // translation, the store's statement with the privileges already checked,
  // the table it changes. Dropped with the checks above (DDL, GRANT, REVOKE,
  // COMMIT, any statement other than a query or DML, a wait that lets other
  // sessions run) and when the client's call ends.
  using Prepared = PreparedDml;
  QHash<QString, Prepared> prepared_;
  quint64 preparedGen_ = 0;   // a statement lent out is given back only into the same generation
  void forgetPrepared() {
    for (auto& p : prepared_) sqlite3_finalize(p.stmt);
    prepared_.clear();
    ++preparedGen_;
  }
  quint64 frontEpoch_ = 0;
  QString frontSchema_;
  CursorCache cursors_;   // the session's queries kept parsed and prepared
  const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);   // gone with the session
  // What a statement's text alone decides (its kind, V$SESSION.COMMAND), by text.
  struct TextFacts {
    stmt::Classified cls;
    int command = 0;
  };
  QHash<QString, TextFacts> textFacts_;
  const TextFacts& factsOf(const QString& sql) {
    auto it = textFacts_.constFind(sql);
    if (it == textFacts_.constEnd()) {
      if (textFacts_.size() >= 256) textFacts_.clear();
      it = textFacts_.insert(sql, TextFacts{stmt::classifyStatement(sql), instance::commandType(sql)});
    }
    return *it;
  }
  stmt::Classified classified(const QString& sql) { return factsOf(sql).cls; }
  int commandOf(const QString& sql) { return factsOf(sql).command; }
  bool batchOpen_ = false;   // the connection's open SQLite transaction is the PL/SQL call's
  sqlite3_stmt* marks_[3] = {nullptr, nullptr, nullptr};

 private:
  static int progress(void* p) {
    auto* self = static_cast<SimSession*>(p);
    if (self->cancelled_.load(std::memory_order_relaxed)) return 1;
    return self->until_ && QDateTime::currentMSecsSinceEpoch() > self->until_ ? 1 : 0;
  }

  std::shared_ptr<Server> srv_;
  Server::Impl::FnData fns_;
  std::atomic<int> calls_{0};
  std::atomic<bool> cancelled_{false};
  qint64 until_ = 0;   // the running call's deadline; 0: none
  sqlite3* conn_ = nullptr;
  int attached_ = 0;
  int gen_ = 0;
  std::unique_ptr<store::SessionStore> store_;
  std::unique_ptr<pl::SessionState> pl_;
  instance::LiveSession live_;
  bool killReported_ = false;
  std::map<QString, quint64> tempMade_;   // global temporary tables with rows on this connection, by "OWNER.TABLE"
};

}  // namespace kx::db::sim::simdrv
