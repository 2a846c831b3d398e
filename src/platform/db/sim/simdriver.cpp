// The stand-in's driver: sessions and cursors over a Server.
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/rowstore.h"
#include "platform/db/sqllex.h"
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

namespace kx::db::sim {

namespace {

std::mutex& dbMutex() { static std::mutex m; return m; }

// DDL runs on the server's own connection, so a session's connection may
// still hold the table layouts from before it. SQLite notices that when a
// statement runs, but not when one fails to prepare against the old layout
// (an INSERT without a column list): reading each schema's catalogue makes
// the connection check its schemas and load the changed ones.
void simReloadChangedSchemas(sqlite3* db) {
  QStringList names;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  for (const QString& n : names) {
    if (n == QLatin1String("temp")) continue;
    const QByteArray q =
        QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master LIMIT 1").arg(QString(n).replace(u'"', QStringLiteral("\"\""))).toUtf8();
    sqlite3_exec(db, q.constData(), nullptr, nullptr, nullptr);
  }
}
QString sqlQuote(const QString& n) { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
std::map<QString, std::shared_ptr<Server>>& databases() { static std::map<QString, std::shared_ptr<Server>> m; return m; }

[[noreturn]] void ora(int code, const QString& text, int offset = -1, const QString& sql = {}) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), offset, sql);
}

// What the stand-in does not run fails with one code of Oracle's own.
[[noreturn]] void refuse(const QString& construct, const QString& sql) {
  ora(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(construct), -1, sql);
}

StatementKind classify(const QString& sql) {
  const QString k = lex::firstKeyword(sql);
  if (k == QLatin1String("SELECT") || k == QLatin1String("WITH")) return StatementKind::skSelect;
  if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE"))
    return StatementKind::skDML;
  if (k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE") || k == QLatin1String("CALL")) return StatementKind::skPLSQL;
  static const QSet<QString> ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"), QStringLiteral("TRUNCATE"),
                                    QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("COMMENT"), QStringLiteral("RENAME"),
                                    QStringLiteral("ANALYZE"), QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
                                    QStringLiteral("FLASHBACK"), QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE")};
  if (ddl.contains(k)) return StatementKind::skDDL;
  return StatementKind::skOther;
}

QString bindText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("(null)");
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex().toUpper());
  return v.toString();
}

// Oracle type text -> field description
void describeType(const QString& declIn, drv::ColumnDesc& c) {
  const QString decl = declIn.toUpper().trimmed();
  auto num = [&](int which) -> int {
    const int a = decl.indexOf(u'('), b = decl.indexOf(u')');
    if (a < 0 || b < a) return -1;
    const QStringList parts = decl.mid(a + 1, b - a - 1).split(u',');
    if (which >= parts.size()) return -1;
    QString p = parts[which].trimmed();
    p = p.section(u' ', 0, 0);
    bool ok = false;
    const int n = p.toInt(&ok);
    return ok ? n : -1;
  };
  QString base = decl.section(u'(', 0, 0).trimmed();
  bool charSem = false;
  if (base.endsWith(QLatin1String("_CHAR"))) { base.chop(5); charSem = true; }
  if (base.endsWith(QLatin1String("_TZ")) || base.endsWith(QLatin1String("_LTZ"))) base = base.section(u'_', 0, 0);
  c.oraType = base;
  if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")) {
    const int n = std::max(1, num(0));
    const bool chars = charSem || decl.contains(QLatin1String(" CHAR)"));
    c.type = base == QLatin1String("CHAR") ? FieldType::ftFixedChar : FieldType::ftString;
    c.byteSize = chars ? n * 4 : n;
    c.charSize = n;
  } else if (base == QLatin1String("NVARCHAR2") || base == QLatin1String("NCHAR")) {
    const int n = std::max(1, num(0));
    c.type = base == QLatin1String("NCHAR") ? FieldType::ftFixedWideChar : FieldType::ftWideString;
    c.byteSize = n * 2;
    c.charSize = n;
  } else if (base == QLatin1String("NUMBER") || base == QLatin1String("INTEGER")) {
    c.type = FieldType::ftFMTBcd;
    c.oraType = QStringLiteral("NUMBER");
    c.precision = num(0) < 0 ? 38 : num(0);
    c.scale = num(1) < 0 ? (num(0) < 0 && base == QLatin1String("NUMBER") ? 0 : 0) : num(1);
  } else if (base == QLatin1String("FLOAT") || base == QLatin1String("BINARY_FLOAT") || base == QLatin1String("BINARY_DOUBLE")) {
    c.type = FieldType::ftFloat;
  } else if (base == QLatin1String("DATE")) {
    c.type = FieldType::ftDateTime;
  } else if (base.startsWith(QLatin1String("TIMESTAMP"))) {
    c.type = FieldType::ftOraTimeStamp;
    c.oraType = QStringLiteral("TIMESTAMP");
  } else if (base.startsWith(QLatin1String("INTERVAL"))) {
    c.type = FieldType::ftOraInterval;
  } else if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB")) {
    c.type = FieldType::ftOraClob;
  } else if (base == QLatin1String("BLOB")) {
    c.type = FieldType::ftOraBlob;
  } else if (base == QLatin1String("LONG")) {
    c.type = FieldType::ftMemo;
  } else if (base == QLatin1String("LONG RAW")) {
    c.type = FieldType::ftBlob;
  } else if (base == QLatin1String("RAW")) {
    c.type = FieldType::ftVarBytes;
    c.byteSize = std::max(1, num(0));
  } else if (base == QLatin1String("ROWID")) {
    c.type = FieldType::ftString;
    c.byteSize = c.charSize = 18;
  } else {
    c.type = FieldType::ftString;
    c.byteSize = c.charSize = 4000;
    c.oraType = QStringLiteral("VARCHAR2");
  }
}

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
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    scripted_.clear();
    cols_.clear();
    pending_ = false;
    done_ = true;
  }

 private:
  enum Conv { cText, cDecimal, cFloat, cDate, cBytes, cRowId, cClob, cBlob };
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
  };
  std::vector<TriggerDef> triggersOn(const QString& target, const QString& event, const QString& text, QStringList& setColumns);

 public:
  // A table's enabled triggers as the dictionary lists them.
  struct TriggerRow {
    TriggerDef t;
    QString type, events, action;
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
  bool pending_ = false;   // a stepped row waits
  bool done_ = true;
  bool deferLobs_ = false;
  int timeoutMs_ = 0;
  std::vector<drv::ColumnDesc> cols_;
  std::vector<Conv> conv_;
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
  const Server::Impl::Ctx& ctx() const { return fns_.ctx; }
  Server::Impl::Ctx& ctx() { return fns_.ctx; }

  // Ends the transaction: its changes stay or are written back, its locks go.
  void finish(bool commit) {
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
  }
  quint64 frontEpoch_ = 0;
  QString frontSchema_;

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

// "SCHEMA.TABLE" a translated INSERT, UPDATE, DELETE or MERGE changes.
QString dmlTarget(const QString& translated) {
  static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|UPDATE|DELETE\\s+FROM|MERGE\\s+INTO)\\s+"
                                                        "\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = target.match(translated);
  if (!m.hasMatch()) return {};
  const QString schema = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  if (schema == QLatin1String("main") || schema == QLatin1String("temp")) return {};
  return schema + u'.' + m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// Finds where an identifier occurs in the statement, for the error offset.
int offsetOf(const QString& sql, const QString& ident) {
  for (const auto& t : lex::tokenize(sql)) {
    if ((t.kind == lex::Tok::Ident || t.kind == lex::Tok::QIdent) &&
        t.text(sql).remove(u'"').compare(ident, Qt::CaseInsensitive) == 0)
      return t.pos;
  }
  return -1;
}

void SimCursor::fail(int rc, const QString& message) {
  Server::Impl* d = s_->d();
  const QString msg = message.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(s_->conn())) : message;
  if (rc == SQLITE_INTERRUPT || msg == QLatin1String("interrupted"))
    ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || msg.startsWith(QLatin1String("database is locked"))) {
    // a query of this session still open reads the store as it was when it began
    refuse(QStringLiteral("changing rows while a query of the same session that began before another session's commit is still open"), sql_);
  }
  if (msg.startsWith(QLatin1String("ORA-"))) {
    const int code = msg.mid(4, 5).toInt();
    throw EOCINativeException(code, msg, -1, sql_);
  }
  if (msg.startsWith(QLatin1String("no such table: "))) {
    // a view whose query no longer compiles (a table of it was dropped) has errors
    for (const QString& ref : instance::queryReferences(sql_)) {
      const QString owner = ref.contains(u'.') ? ref.section(u'.', 0, 0) : s_->ctx().schema;
      const QString name = ref.contains(u'.') ? ref.section(u'.', 1) : ref;
      sqlite3_stmt* st = nullptr;
      bool invalid = false;
      if (sqlite3_prepare_v2(s_->conn(), "SELECT 1 FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'VIEW' AND STATUS = 'INVALID'",
                             -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray o = owner.toUtf8(), n = name.toUtf8();
        sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        invalid = sqlite3_step(st) == SQLITE_ROW;
      }
      sqlite3_finalize(st);
      if (invalid) ora(4063, QStringLiteral("view \"%1.%2\" has errors").arg(owner, name), -1, sql_);
    }
    const QString t = msg.mid(15).section(u'.', -1);
    ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, t), sql_);
  }
  if (msg.startsWith(QLatin1String("no such column: "))) {
    const QStringList parts = msg.mid(16).split(u'.');
    QStringList quoted;
    for (const QString& p : parts) quoted << u'"' + p + u'"';
    ora(904, quoted.join(u'.') + QStringLiteral(": invalid identifier"), offsetOf(sql_, parts.last()), sql_);
  }
  if (msg.startsWith(QLatin1String("ambiguous column name: "))) ora(918, QStringLiteral("column ambiguously defined"), offsetOf(sql_, msg.mid(23).section(u'.', -1)), sql_);
  // the schema of the statement's target table
  auto targetOwner = [this]() -> QString {
    static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|DELETE)\\s+\"((?:[^\"]|\"\")+)\"\\."),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = target.match(translated_);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : s_->ctx().user;
  };
  if (msg.startsWith(QLatin1String("UNIQUE constraint failed")) || msg.startsWith(QLatin1String("PRIMARY KEY must be unique"))) {
    // "T.A, T.B": the key whose columns these are
    QString table;
    QStringList failed;
    for (const QString& part : msg.section(u':', 1).trimmed().split(QStringLiteral(", "))) {
      table = part.section(u'.', 0, 0);
      failed << part.section(u'.', 1);
    }
    failed.sort();
    const QString wanted = targetOwner();
    QString owner = wanted, cons = QStringLiteral("SYS_C0000000");
    std::vector<std::pair<QString, QString>> keys;
    std::map<std::pair<QString, QString>, QStringList> columns;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->conn(), "SELECT C.OWNER, C.CONSTRAINT_NAME, CC.COLUMN_NAME FROM main.DBA_CONSTRAINTS C JOIN main.DBA_CONS_COLUMNS CC "
                                   "ON CC.OWNER = C.OWNER AND CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME WHERE C.TABLE_NAME = ?1 AND C.CONSTRAINT_TYPE IN ('P','U') "
                                   "AND C.STATUS = 'ENABLED' ORDER BY C.CONSTRAINT_TYPE, C.CONSTRAINT_NAME", -1, &st, nullptr);
    const QByteArray tb = table.toUtf8();
    sqlite3_bind_text(st, 1, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::pair<QString, QString> k{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))};
      if (!columns.count(k)) keys.push_back(k);
      columns[k] << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    int best = -1;
    for (const auto& k : keys) {
      QStringList c = columns[k];
      c.sort();
      const int score = (c == failed ? 2 : 0) + (k.first == wanted ? 1 : 0);
      if (score > best) { best = score; owner = k.first; cons = k.second; }
    }
    ora(1, QStringLiteral("unique constraint (%1.%2) violated").arg(owner, cons), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("NOT NULL constraint failed: "))) {
    const QString tc = msg.mid(28);
    if (lex::firstKeyword(sql_) == QLatin1String("UPDATE"))
      ora(1407, QStringLiteral("cannot update (\"%1\".\"%2\".\"%3\") to NULL").arg(targetOwner(), tc.section(u'.', 0, 0), tc.section(u'.', 1)), -1, sql_);
    ora(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")").arg(targetOwner(), tc.section(u'.', 0, 0), tc.section(u'.', 1)), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) {
    // SQLite does not say which: the target table's references, or the
    // references to it when rows of a parent go
    const QString verb = lex::firstKeyword(sql_);
    static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|DELETE)\\s+\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = target.match(translated_);
    const bool parent = verb == QLatin1String("DELETE");
    QString cons;
    if (m.hasMatch()) {
      sqlite3_stmt* st = nullptr;
      const char* q = parent
          ? "SELECT C.OWNER, C.CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS C, main.DBA_CONSTRAINTS P WHERE C.CONSTRAINT_TYPE = 'R' "
            "AND C.R_OWNER = P.OWNER AND C.R_CONSTRAINT_NAME = P.CONSTRAINT_NAME AND P.OWNER = ?1 AND P.TABLE_NAME = ?2"
          : "SELECT OWNER, CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R' AND OWNER = ?1 AND TABLE_NAME = ?2";
      if (sqlite3_prepare_v2(s_->conn(), q, -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray o = m.captured(1).toUtf8(), t = m.captured(2).toUtf8();
        sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
          cons = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u'.' +
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
      }
    }
    if (parent) ora(2292, QStringLiteral("integrity constraint (%1) violated - child record found").arg(cons), -1, sql_);
    ora(2291, QStringLiteral("integrity constraint (%1) violated - parent key not found").arg(cons), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("CHECK constraint failed: "))) {
    const QString name = msg.mid(25).trimmed();
    QString owner = s_->ctx().user;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s_->conn(), "SELECT OWNER FROM main.DBA_CONSTRAINTS WHERE CONSTRAINT_NAME = ?1 AND CONSTRAINT_TYPE = 'C'", -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray n = name.toUtf8();
      sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) owner = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    ora(2290, QStringLiteral("check constraint (%1.%2) violated").arg(owner, name), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("cannot modify ")) && msg.endsWith(QLatin1String(" because it is a view"))) {
    // the dictionary changes only through DDL; other views are not updatable here
    const QString v = msg.mid(14).section(u' ', 0, 0);
    if (d->mainTables.contains(v)) {
      if (!privs::isPublicDictionaryView(v) && !privs::canReadDictionary(d, s_->ctx().user)) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, v), sql_);
      ora(1031, QStringLiteral("insufficient privileges"), -1, sql_);
    }
    ora(1732, QStringLiteral("data manipulation operation not legal on this view"), -1, sql_);
  }
  {
    // INSERT ... SELECT whose query gives another number of columns
    static const QRegularExpression count(QStringLiteral("^table kx\\$i has (\\d+) values for (\\d+) columns"));
    const auto m = count.match(msg);
    if (m.hasMatch()) {
      if (m.captured(1).toInt() > m.captured(2).toInt()) ora(913, QStringLiteral("too many values"), -1, sql_);
      ora(947, QStringLiteral("not enough values"), -1, sql_);
    }
  }
  if (msg.startsWith(QLatin1String("no such savepoint")))
    ora(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(msg.section(u':', 1).trimmed()), -1, sql_);
  throw EDbError(QStringLiteral("The stand-in server cannot run this statement (%1): %2").arg(msg, sql_.left(500)), EDbError::Unsupported);
}

void SimCursor::runNative(const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(s_->conn(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    fail(SQLITE_ERROR);
  }
}

bool SimCursor::heldKey(const QString& raw, const QString& target, const QStringList& bindOrder, const std::vector<drv::BindValue>& binds, int iteration) {
  if (target.isEmpty() || !raw.startsWith(QLatin1String("UNIQUE constraint failed: "))) return false;
  const QString schema = target.section(u'.', 0, 0), name = target.section(u'.', 1);
  QStringList cols;
  for (const QString& part : raw.section(u':', 1).trimmed().split(QStringLiteral(", "))) {
    if (part.section(u'.', 0, 0) != name) return false;
    cols << part.section(u'.', 1);
  }
  Server::Impl* d = s_->d();
  if (!d->locks.othersPending(target, s_->ctx().sid)) return false;
  // the statement again, into a table of the same columns and no keys: the rows it meant to write
  const QString text = QString::fromUtf8(sqlite3_sql(stmt_));
  if (text.contains(QLatin1String("kx_nextval"), Qt::CaseInsensitive)) return false;   // a second run would draw new numbers
  static const QRegularExpression into(QStringLiteral("^(\\s*INSERT\\s+INTO\\s+)\"(?:[^\"]|\"\")+\"\\.\"(?:[^\"]|\"\")+\""),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto m = into.match(text);
  if (!m.hasMatch()) return false;
  const QString probe = QStringLiteral("kx$probe");
  runNative(QStringLiteral("DROP TABLE IF EXISTS temp.\"kx$probe\""));
  runNative(QStringLiteral("CREATE TEMP TABLE \"kx$probe\" AS SELECT * FROM \"%1\".\"%2\" WHERE 0")
                .arg(QString(schema).replace(u'"', QStringLiteral("\"\"")), QString(name).replace(u'"', QStringLiteral("\"\""))));
  const QString probeSql = m.captured(1) + QStringLiteral("temp.\"kx$probe\"") + text.mid(m.capturedEnd());
  sqlite3_stmt* mine = stmt_;
  sqlite3_stmt* other = nullptr;
  const QByteArray ps = probeSql.toUtf8();
  bool held = false;
  if (sqlite3_prepare_v2(s_->conn(), ps.constData(), ps.size(), &other, nullptr) == SQLITE_OK) {
    stmt_ = other;
    try {
      bindAll(bindOrder, binds, iteration);
      if (sqlite3_step(other) == SQLITE_DONE) held = s_->store().heldKeyConflict(schema, name, cols, probe);
    } catch (...) {
    }
    stmt_ = mine;
  }
  sqlite3_finalize(other);
  return held;
}

void SimCursor::bindAll(const QStringList& order, const std::vector<drv::BindValue>& binds, int iteration) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  for (int i = 0; i < order.size(); ++i) {
    const drv::BindValue* b = nullptr;
    for (const auto& x : binds) if (x.name.compare(order[i], Qt::CaseInsensitive) == 0) { b = &x; break; }
    if (!b) ora(1008, QStringLiteral("not all variables bound"), -1, sql_);
    const QVariant v = iteration >= 0 ? (iteration < int(b->array.size()) ? b->array[size_t(iteration)] : QVariant()) : b->value;
    const int n = i + 1;
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) sqlite3_bind_null(stmt_, n);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool)
      sqlite3_bind_int64(stmt_, n, v.toLongLong());
    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) sqlite3_bind_double(stmt_, n, v.toDouble());
    else if (v.typeId() == QMetaType::QDateTime) {
      const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::QByteArray) {
      const QByteArray t = v.toByteArray();
      if (b->type == FieldType::ftOraClob || b->type == FieldType::ftMemo || b->type == FieldType::ftWideMemo)
        sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
      else
        sqlite3_bind_blob(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    } else {
      const QByteArray t = v.toString().toUtf8();
      SimDecimal d;
      if ((b->type == FieldType::ftFMTBcd || b->type == FieldType::ftBCD) && simDecimalParse(v.toString(), d)) {
        // a NUMBER given as text: kept to its last digit, as the column keeps it
        if (d.scale == 0 && d.mant >= std::numeric_limits<qint64>::min() && d.mant <= std::numeric_limits<qint64>::max()) {
          sqlite3_bind_int64(stmt_, n, qint64(d.mant));
        } else if (simDecimalIsNative(d)) {
          sqlite3_bind_double(stmt_, n, simDecimalToDouble(d));
        } else {
          const QByteArray k = simDecimalKey(d);
          sqlite3_bind_blob(stmt_, n, k.constData(), k.size(), SQLITE_TRANSIENT);
        }
        continue;
      }
      sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
  }
}

// Applies the settings of ALTER SESSION the stand-in honours; any other
// is refused before any is applied.
void applyAlterSession(SimSession* s, const QString& sql) {
  std::vector<stmt::SessionSetting> sets;
  QString what;
  if (!stmt::parseAlterSession(sql, sets, what)) refuse(what, sql);
  Server::Impl* d = s->d();
  for (const auto& st : sets) {
    if (st.name == QLatin1String("NLS_DATE_FORMAT") || st.name == QLatin1String("CURRENT_SCHEMA") ||
        st.name == QLatin1String("NLS_TIMESTAMP_FORMAT") || st.name == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT") ||
        st.name == QLatin1String("DB_CREATE_FILE_DEST"))
      continue;
    if (st.name == QLatin1String("TIME_ZONE")) {
      // LOCAL, DBTIMEZONE, an offset or a region
      QString z;
      if (st.value == QLatin1String("LOCAL") || st.value == QLatin1String("DBTIMEZONE") || tz::normalizeZone(st.value, z)) continue;
      const bool offset = st.value.startsWith(u'+') || st.value.startsWith(u'-');
      if (offset) ora(1874, QStringLiteral("time zone hour must be between -15 and 15"), -1, sql);
      ora(1882, QStringLiteral("timezone region not found"), -1, sql);
    }
    if (st.name == QLatin1String("NLS_LENGTH_SEMANTICS")) {
      if (st.value.compare(QLatin1String("BYTE"), Qt::CaseInsensitive) != 0 && st.value.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) != 0)
        ora(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"), -1, sql);
      continue;
    }
    if (st.name == QLatin1String("ISOLATION_LEVEL")) {
      // statement-level read consistency is what every transaction here has
      if (st.value.compare(QLatin1String("READ_COMMITTED"), Qt::CaseInsensitive) == 0) continue;
      if (st.value.compare(QLatin1String("SERIALIZABLE"), Qt::CaseInsensitive) == 0) refuse(QStringLiteral("ALTER SESSION SET ISOLATION_LEVEL = SERIALIZABLE"), sql);
    }
    refuse(QStringLiteral("ALTER SESSION SET ") + st.name, sql);
  }
  for (const auto& st : sets) {
    if (st.name == QLatin1String("CURRENT_SCHEMA") && !d->users.count(st.value))
      ora(1435, QStringLiteral("user does not exist"), -1, sql);
  }
  Server::Impl::Ctx& c = s->ctx();
  for (const auto& st : sets) {
    if (st.name == QLatin1String("NLS_DATE_FORMAT")) c.nlsDateFormat = st.value;
    else if (st.name == QLatin1String("NLS_LENGTH_SEMANTICS")) c.nlsLengthSemantics = st.value.toUpper();
    else if (st.name == QLatin1String("CURRENT_SCHEMA")) c.schema = st.value;
    else if (st.name == QLatin1String("NLS_TIMESTAMP_FORMAT")) c.nlsTimestampFormat = st.value;
    else if (st.name == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT")) c.nlsTimestampTzFormat = st.value;
    else if (instance::setSessionParameter(d, c, st.name, st.value, sql)) continue;
    else if (st.name == QLatin1String("TIME_ZONE")) {
      if (st.value == QLatin1String("LOCAL")) c.timeZone = tz::osZone();
      else if (st.value == QLatin1String("DBTIMEZONE")) c.timeZone = d->dbTimeZone.isEmpty() ? tz::osZone() : d->dbTimeZone;
      else tz::normalizeZone(st.value, c.timeZone);
    }
  }
}

drv::ExecResult SimCursor::executeRows(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  drv::ExecResult total;
  const bool wasQuiet = quiet_;
  struct Restore {
    bool& q;
    bool v;
    ~Restore() { q = v; }
  } restore{quiet_, wasQuiet};
  quiet_ = true;   // the array statement is already in the log
  drv::ExecOptions one = opt;
  one.iterations = 0;
  for (int it = 0; it < opt.iterations; ++it) {
    std::vector<drv::BindValue> row = binds;
    for (auto& b : row) {
      if (!b.array.empty()) b.value = it < int(b.array.size()) ? b.array[size_t(it)] : QVariant();
      b.array.clear();
    }
    try {
      total.rowsAffected += execute(row, one).rowsAffected;
    } catch (EOCINativeException& e) {
      e.setRowIndex(it);
      throw;
    }
  }
  return total;
}

drv::ExecResult SimCursor::execute(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  auto g = s_->enter();
  Server::Impl* d = s_->d();
  privs::SessionScope privScope(d, s_->ctx());   // the privileges of this session
  sqlite3* db = s_->conn();
  if (stmt_) { sqlite3_finalize(stmt_); stmt_ = nullptr; }
  cols_.clear();
  scripted_.clear();
  scriptedPos_ = 0;
  pending_ = false;
  done_ = true;
  deferLobs_ = opt.deferLobs;
  timeoutMs_ = opt.timeoutMs;
  SimSession::CallScope callScope(*s_, opt.timeoutMs);
  if (!quiet_) {
    // statements a PL/SQL unit runs are the unit's, not the session's own
    instance::LiveSession& live = s_->live();
    ++live.stats.userCalls;
    ++live.stats.executes;
    ++live.stats.parses;
    live.command = instance::commandType(sql_);
    live.sqlText = sql_;
    instance::statementRun(d, live, sql_, s_->ctx().userId, s_->ctx().schema);
  }
  const quint64 entryId = quiet_ ? 0 : s_->log(sql_, kind_, binds);
  auto entry = [d, entryId]() -> LoggedStatement* {
    for (size_t i = d->logIds.size(); i-- > 0;)
      if (d->logIds[i] == entryId) return &d->log[i];
    return nullptr;
  };
  drv::ExecResult res;
  auto setError = [&](int code) { if (LoggedStatement* e = entry()) e->errorCode = code; };
  try {
    const stmt::Classified cls = stmt::classifyStatement(sql_);
    // a scripted answer comes first
    if (const Server::Impl::Script* sc = d->matchScript(sql_)) {
      if (LoggedStatement* e = entry()) e->scripted = true;
      const Response r = sc->r;
      if (r.hold) {
        // the call stays in until the test lets it go; the server is free meanwhile
        const int id = sc->id;
        ++d->heldCalls[id];
        d->holdChanged.notify_all();
        while (!d->releasedHolds.count(id) && !s_->cancelled())
          d->holdChanged.wait_for(g, std::chrono::milliseconds(50));
        --d->heldCalls[id];
        if (!d->releasedHolds.count(id)) {
          ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
        }
      }
      // DDL the script lets succeed ends the transaction, as on the server
      if (cls.verb == stmt::Verb::Ddl && r.kind != Response::Error) s_->finish(true);
      switch (r.kind) {
        case Response::Error:
          if (r.code == 24344) {   // success with compilation errors
            res.infoCode = r.code;
            res.infoText = EOCINativeException::format(r.code, r.text);
            return res;
          }
          ora(r.code, r.text, r.offset, sql_);
        case Response::OutBinds:
          // an out bind the script does not answer is NULL, never the old value
          for (auto& b : binds)
            if (b.dir == ParamType::ptOutput || b.dir == ParamType::ptResult) b.value = QVariant();
          for (const auto& ob : r.outBinds)
            for (auto& b : binds)
              if (b.name.compare(ob.first, Qt::CaseInsensitive) == 0) b.value = ob.second;
          res.rowsAffected = r.affected;
          return res;
        case Response::Affected:
          res.rowsAffected = r.affected;
          return res;
        case Response::Rows: {
          for (int i = 0; i < r.columns.size(); ++i) {
            drv::ColumnDesc c;
            c.name = r.columns[i].toUpper();
            QString t = r.columnTypes.value(i);
            if (t.isEmpty()) {
              QVariant sample;
              for (const auto& row : r.rows) if (!row.value(i).isNull()) { sample = row.value(i); break; }
              const int id = sample.typeId();
              t = (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double) ? QStringLiteral("NUMBER")
                  : id == QMetaType::QDateTime ? QStringLiteral("DATE")
                  : id == QMetaType::QByteArray ? QStringLiteral("RAW(2000)") : QStringLiteral("VARCHAR2(4000)");
            }
            describeType(t, c);
            cols_.push_back(c);
          }
          scripted_ = r.rows;
          done_ = r.rows.empty();  // a scripted empty result fetches nothing
          res.hasRows = true;
          return res;
        }
      }
    }
    if (cls.verb == stmt::Verb::Plsql) {
      // blocks made only of calls to the built-in packages (the scheduler's)
      // run on their own; everything else goes to the interpreter
      if (!runBuiltins(g, binds, opt)) res.hasRows = runPlsql(binds, opt, &g);
      return res;
    }
    switch (cls.verb) {
      case stmt::Verb::Invalid: ora(900, QStringLiteral("invalid SQL statement"), 0, sql_);
      case stmt::Verb::Ddl: case stmt::Verb::Plsql: case stmt::Verb::Refused: {
        if (cls.verb == stmt::Verb::Refused && cls.construct == QLatin1String("LOCK TABLE")) {
          lockTables(g);
          if (opt.autoCommit) s_->finish(true);
          return res;
        }
        if (cls.verb == stmt::Verb::Refused && cls.construct == QLatin1String("SET TRANSACTION")) {
          setTransaction();
          return res;
        }
        if (cls.construct == QLatin1String("ALTER SYSTEM") && instance::alterSystem(d, s_->ctx().user, s_->ctx().sid, sql_)) return res;
        if (cls.construct == QLatin1String("ALTER DATABASE") && instance::alterDatabaseLog(d, s_->ctx().user, sql_)) return res;
        if (instance::rollbackSegmentDdl(d, s_->ctx().user, sql_, [this](bool commit) { s_->finish(commit); })) return res;
        if (instance::pluggableDdl(d, s_->ctx(), sql_, [this](bool commit) { s_->finish(commit); })) return res;
        ddl::Call call{d, s_->ctx(), sql_, cls, db, res, [this](bool commit) { s_->finish(commit); }, opt.autoCommit,
                       [this](const QString& q) { return s_->store().readConsistent(q, false); }};
        // plan rows belong to the session's transaction, as Oracle's do
        call.inStatement = [this, &opt](const std::function<void()>& body) {
          if (!sqlite3_get_autocommit(s_->conn())) runNative(QStringLiteral("COMMIT"));
          runNative(QStringLiteral("BEGIN"));
          s_->store().beginCapture(!opt.autoCommit);
          try {
            body();
          } catch (...) {
            s_->store().endCapture();
            sqlite3_exec(s_->conn(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
          }
          s_->store().endCapture();
          s_->store().keep();
          runNative(QStringLiteral("COMMIT"));
        };
        if (ddl::applyTableDdl(call) || ddl::applySecurityDdl(call) || ddl::applyPlsqlDdl(call)) return res;
        refuse(cls.construct, sql_);
      }
      case stmt::Verb::AlterSession: applyAlterSession(s_, sql_); return res;
      case stmt::Verb::Commit:
        ++s_->live().stats.userCommits;
        s_->finish(true);
        return res;
      case stmt::Verb::Rollback: case stmt::Verb::Savepoint: {
        QStringList words;
        for (const auto& t : lex::tokenize(sql_)) if (t.kind == lex::Tok::Ident || t.kind == lex::Tok::QIdent) words << t.text(sql_).remove(u'"').toUpper();
        if (cls.verb == stmt::Verb::Savepoint) {
          s_->store().savepoint(words.value(1));
          return res;
        }
        const int to = words.indexOf(QStringLiteral("TO"));
        if (to >= 0) {
          QString sp = words.value(to + 1) == QLatin1String("SAVEPOINT") ? words.value(to + 2) : words.value(to + 1);
          if (!s_->store().rollbackTo(sp))
            ora(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(sp), -1, sql_);
        } else {
          ++s_->live().stats.userRollbacks;
          s_->finish(false);
        }
        return res;
      }
      case stmt::Verb::Select: case stmt::Verb::Dml: break;
    }
    // SELECT and DML run on the store
    QString text = sql_;
    QString returningBind;
    stmt::ForUpdate forUpdate;
    if (cls.verb == stmt::Verb::Dml) {
      static const QRegularExpression ret(QStringLiteral("\\s+RETURNING\\s+ROWID\\s+INTO\\s+:(\\w+)\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
      const auto m = ret.match(text);
      if (m.hasMatch()) {
        returningBind = m.captured(1).toUpper();
        text = text.left(int(m.capturedStart()));
      }
    } else {
      forUpdate = stmt::splitForUpdate(text);
      if (forUpdate.present) text = forUpdate.body;
    }
    text = qualifiedCalls(text);
    DialectContext ctx;
    ctx.user = s_->ctx().schema;
    ctx.isDictionary = [d](const QString& n) { return d->mainTables.contains(n); };
    const QString schema = s_->ctx().schema;
    ctx.resolve = [d, schema](const QString& n, QString& table) { return d->ownerOf(n, table, schema); };
    sqlite3* sconn = s_->conn();
    ctx.columnsOf = [sconn](const QString& owner, const QString& table) {
      std::vector<StoreColumn> out;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(sconn, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED "
                                    "FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID", -1, &st, nullptr) != SQLITE_OK)
        return out;
      const QByteArray o = owner.toUtf8(), t = table.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
      auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
      while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({txt(0), simStoreSpec(txt(1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), sqlite3_column_type(st, 3) != SQLITE_NULL,
                                            sqlite3_column_int(st, 4), sqlite3_column_type(st, 4) != SQLITE_NULL, sqlite3_column_int(st, 5), txt(6))});
      sqlite3_finalize(st);
      return out;
    };
    ctx.textBind = [&binds](const QString& name) {
      for (const auto& b : binds) {
        if (b.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        const QVariant& v = b.array.empty() ? b.value : b.array.front();
        return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
      }
      return false;
    };
    // numbers only the exact form keeps, stored or bound
    ctx.exactNumbers = d->exactNumbers;
    auto exactText = [](const QVariant& v) {
      if (v.typeId() != QMetaType::QString) return false;
      SimDecimal dec;
      return simDecimalParse(v.toString(), dec) && !simDecimalIsNative(dec);
    };
    for (const auto& b : binds) {
      if (exactText(b.value)) ctx.exactBinds = true;
      for (const QVariant& v : b.array) if (exactText(v)) { ctx.exactBinds = true; break; }
    }
    ctx.exactTextBind = [&binds, exactText](const QString& name) {
      for (const auto& b : binds) {
        if (b.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD) return false;   // bound as the number itself
        return exactText(b.array.empty() ? b.value : b.array.front());
      }
      return false;
    };
    // Oracle's checks before anything runs: names, types, grouping, limits
    sql::FrontResult front;
    const bool reuse = s_->recursive_ > 0;
    if (reuse && (s_->frontEpoch_ != d->storeEpoch || s_->frontSchema_ != schema)) {
      s_->forgetChecked();
      s_->frontEpoch_ = d->storeEpoch;
      s_->frontSchema_ = schema;
    }
    const auto checked = reuse ? s_->frontChecked_.constFind(text) : s_->frontChecked_.constEnd();
    if (checked != s_->frontChecked_.constEnd()) {
      front = *checked;
    } else {
      try {
        front = sql::runFrontEnd(text, sql::storeCatalog(d, sconn, schema));
      } catch (const sql::SqlError& e) {
        ora(e.code, e.text, e.pos, sql_);
      } catch (const sql::NotHandled& n) {
        refuse(n.what, sql_);
      }
      if (reuse && s_->frontChecked_.size() < 1000) s_->frontChecked_.insert(text, front);
    }
    Translated tr;
    if (front.generated) {
      tr.sql = front.gen.sql;
      tr.bindOrder = front.gen.bindOrder;
      tr.columnTypes = front.gen.columnTypes;
    } else {
      // kinds and forms the front-end does not generate yet take the older translation
      try {
        tr = translate(text, ctx);
      } catch (const ETranslate& e) {
        refuse(e.what, sql_);
      }
    }
    tr.sql = s_->mapTempTables(tr.sql);
    translated_ = tr.sql;
    columnTypes_ = tr.columnTypes;
    // the views of live state the statement reads show the instance as it is now
    instance::refreshViews(d, tr.sql);
    instance::sessionParameterView(d, s_->ctx(), tr.sql);
    const QByteArray utf = tr.sql.toUtf8();
    for (int attempt = 0;; ++attempt) {
      // what the statement reads and changes, against the session user's privileges
      privs::AccessCheck access(d, db, s_->ctx().user, sql_, tr.sql);
      const int prc = sqlite3_prepare_v2(db, utf.constData(), utf.size(), &stmt_, nullptr);
      if (prc != SQLITE_OK && attempt < 8) {
        // a stored function the statement calls: the PL/SQL runtime answers it
        const QString m = QString::fromUtf8(sqlite3_errmsg(db));
        if (m.startsWith(QLatin1String("no such function: ")) && registerStoredFunction(m.mid(18).trimmed())) {
          access.stop();
          continue;
        }
      }
      if (prc != SQLITE_OK && attempt == 0 && sqlite3_get_autocommit(db)) {
        access.stop();
        simReloadChangedSchemas(db);
        continue;
      }
      access.check();
      if (prc != SQLITE_OK) fail(SQLITE_ERROR);
      break;
    }
    // rows other transactions changed are read as they were committed
    {
      const QString consistent = s_->store().readConsistent(tr.sql, cls.verb == stmt::Verb::Dml);
      if (consistent != tr.sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        const QByteArray c = consistent.toUtf8();
        if (sqlite3_prepare_v2(db, c.constData(), c.size(), &stmt_, nullptr) != SQLITE_OK) fail(SQLITE_ERROR);
      }
    }
    // the table's lock, then rows another session holds (before any is locked the
    // privileges were checked): wait for them, or fail as Oracle does
    const QString target = cls.verb == stmt::Verb::Dml ? dmlTarget(tr.sql) : QString();
    if (!target.isEmpty()) takeTable(g, target, store::TmRowExclusive, defaultWait());
    const QString fk = lex::firstKeyword(text);
    if (forUpdate.present || fk == QLatin1String("UPDATE") || fk == QLatin1String("DELETE"))
      waitForRows(g, text, ctx, binds, opt, forUpdate);
    if (cls.verb == stmt::Verb::Select) {
      bindAll(tr.bindOrder, binds, -1);
      const int rc = sqlite3_step(stmt_);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
      pending_ = rc == SQLITE_ROW;
      done_ = !pending_;
      describe();
      res.hasRows = true;
      return res;
    }
    // DML: each statement one transaction of the store
    // what a statement left open on the session's connection (the plan table) ends first
    if (!sqlite3_get_autocommit(db)) runNative(QStringLiteral("COMMIT"));
    const int iters = std::max(1, opt.iterations);
    qint64 lastRowid = 0;
    // the table's triggers: the statement and what they do are undone together
    QStringList setColumns;
    const std::vector<TriggerDef> trg = target.isEmpty() ? std::vector<TriggerDef>{} : triggersOn(target, fk, text, setColumns);
    const bool rowTriggers = std::any_of(trg.begin(), trg.end(), [](const TriggerDef& t) { return t.row; });
    std::vector<store::SessionStore::RowChange> changes;
    auto freeChanges = [&changes] {
      for (auto& c : changes)
        for (sqlite3_value* v : c.old) sqlite3_value_free(v);
      changes.clear();
    };
    struct FreeAtEnd {
      std::function<void()> f;
      ~FreeAtEnd() { f(); }
    } freeAtEnd{freeChanges};
    const QString trgSave = QStringLiteral("KX$TRG%1").arg(s_->triggerDepth_ + 1);
    if (!trg.empty()) {
      if (opt.iterations > 0) {
        // Row triggers fire per row, so the array runs as one execution per
        // row; statement triggers would fire once for the whole array.
        if (std::any_of(trg.begin(), trg.end(), [](const TriggerDef& t) { return !t.row; }))
          refuse(QStringLiteral("array DML on a table with statement triggers"), sql_);
        if (stmt_) { sqlite3_finalize(stmt_); stmt_ = nullptr; }
        return executeRows(binds, opt);
      }
      s_->store().savepoint(trgSave);
      ++s_->triggerDepth_;
    }
    struct TriggerLevel {
      SimSession* s;
      bool on;
      ~TriggerLevel() { if (on) --s->triggerDepth_; }
    } trgLevel{s_, !trg.empty()};
    try {
    for (const TriggerDef& t : trg)
      if (t.timing == QLatin1String("BEFORE") && !t.row) fireTrigger(t, target, fk, setColumns, nullptr);
    for (;;) {
      res.rowsAffected = 0;
      freeChanges();
      runNative(QStringLiteral("BEGIN"));
      s_->store().beginCapture(!opt.autoCommit || !trg.empty());
      if (rowTriggers) s_->store().logRows(&changes);
      try {
        for (int it = 0; it < iters; ++it) {
          bindAll(tr.bindOrder, binds, opt.iterations > 0 ? it : -1);
          // a failing row of an array is undone alone: the rows before it stay
          const size_t mark = s_->store().mark();
          if (opt.iterations > 0) runNative(QStringLiteral("SAVEPOINT \"kx$row\""));
          const int rc = sqlite3_step(stmt_);
          if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // a key another open transaction holds: wait for it below, as for a
            // row; an array starts again from its first row after the wait
            const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
            if (fk == QLatin1String("INSERT") && heldKey(raw, target, tr.bindOrder, binds, opt.iterations > 0 ? it : -1)) break;
            try {
              fail(rc, raw);
            } catch (EOCINativeException& e) {
              if (opt.iterations > 0) {
                e.setRowIndex(it);
                if (it > 0 && !s_->store().conflict()) {
                  sqlite3_reset(stmt_);
                  runNative(QStringLiteral("ROLLBACK TO \"kx$row\""));
                  runNative(QStringLiteral("RELEASE \"kx$row\""));
                  s_->store().dropSince(mark);
                  s_->store().endCapture();
                  s_->store().keep();
                  runNative(QStringLiteral("COMMIT"));
                }
              }
              throw;
            }
          }
          if (opt.iterations > 0) runNative(QStringLiteral("RELEASE \"kx$row\""));
          res.rowsAffected += sqlite3_changes(db);
          lastRowid = sqlite3_last_insert_rowid(db);
          if (s_->store().conflict()) break;
        }
        s_->store().endCapture();
        if (!s_->store().conflict()) s_->store().checkKeys();
        if (const store::Conflict* c = s_->store().conflict()) {
          // a row another transaction holds: the statement is undone, waits, and starts again
          const store::Conflict met = *c;
          sqlite3_reset(stmt_);
          runNative(QStringLiteral("ROLLBACK"));
          Server::Impl* dd = d;
          const int me = s_->ctx().sid;
          waitUntilFree(g, [dd, met, me] { return dd->locks.rowHolder(met.table, met.rowid, me); }, met.table, 0, defaultWait());
          continue;
        }
        s_->store().keep();
        s_->store().logRows(nullptr);
        sqlite3_reset(stmt_);
        runNative(QStringLiteral("COMMIT"));
      } catch (...) {
        s_->store().logRows(nullptr);
        s_->store().endCapture();
        if (stmt_) sqlite3_reset(stmt_);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
      break;
    }
    // row triggers see each changed row; then the statement's AFTER triggers
    if (rowTriggers) {
      for (const auto& c : changes) {
        if (c.table != target) continue;
        for (const TriggerDef& t : trg)
          if (t.row && t.timing == QLatin1String("BEFORE")) fireTrigger(t, target, fk, setColumns, &c);
        for (const TriggerDef& t : trg)
          if (t.row && t.timing == QLatin1String("AFTER")) fireTrigger(t, target, fk, setColumns, &c);
      }
    }
    for (const TriggerDef& t : trg)
      if (t.timing == QLatin1String("AFTER") && !t.row) fireTrigger(t, target, fk, setColumns, nullptr);
    } catch (...) {
      s_->store().logRows(nullptr);
      if (!trg.empty()) s_->store().rollbackTo(trgSave);
      throw;
    }
    if (!returningBind.isEmpty())
      for (auto& b : binds)
        if (b.name.compare(returningBind, Qt::CaseInsensitive) == 0) b.value = QString::number(lastRowid);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    if (opt.autoCommit) s_->finish(true);
    return res;
  } catch (const EOCINativeException& e) {
    setError(e.code());
    if (stmt_) { sqlite3_finalize(stmt_); stmt_ = nullptr; }
    throw;
  } catch (const EDbError&) {
    setError(-1);
    if (stmt_) { sqlite3_finalize(stmt_); stmt_ = nullptr; }
    throw;
  }
}

// The PL/SQL runtime's view of a session: its statements run on nested
// cursors of the session (not logged: the client did not send them).
class SimPlHost : public pl::Host {
 public:
  explicit SimPlHost(SimSession* s) : s_(s) {}

  pl::SqlResult exec(const QString& sql, const std::vector<pl::Value>& vals, int maxRows) override {
    if (!s_->mutating_.isEmpty()) {
      // a row trigger (or what it calls) may not read or change its own table
      const QString table = s_->mutating_.mid(s_->mutating_.indexOf(u'.') + 1);
      for (const auto& t : lex::tokenize(sql)) {
        if (t.kind != lex::Tok::Ident && t.kind != lex::Tok::QIdent) continue;
        const QString w = t.kind == lex::Tok::QIdent ? t.text(sql).mid(1, t.len - 2) : t.text(sql).toUpper();
        if (w == table) {
          pl::PlError pe;
          pe.code = 4091;
          pe.message = QStringLiteral("ORA-04091: table %1 is mutating, trigger/function may not see it").arg(s_->mutating_);
          throw pe;
        }
      }
    }
    if (s_->inQuery_ > 0) {
      const QString k = lex::firstKeyword(sql);
      pl::PlError pe;
      if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE")) {
        pe.code = 14551;
        pe.message = QStringLiteral("ORA-14551: cannot perform a DML operation inside a query");
        throw pe;
      }
      if (k != QLatin1String("SELECT") && k != QLatin1String("WITH")) {
        pe.code = 14552;
        pe.message = QStringLiteral("ORA-14552: cannot perform a DDL, commit or rollback inside a query or DML");
        throw pe;
      }
    }
    {
      // DDL (or anything else) a block runs may change what the statements' names are
      const QString k = lex::firstKeyword(sql);
      if (k != QLatin1String("SELECT") && k != QLatin1String("WITH") && k != QLatin1String("INSERT") && k != QLatin1String("UPDATE") &&
          k != QLatin1String("DELETE") && k != QLatin1String("MERGE"))
        s_->forgetChecked();
    }
    std::vector<drv::BindValue> binds;
    for (size_t i = 0; i < vals.size(); ++i) {
      drv::BindValue b;
      b.name = QStringLiteral("KX%1").arg(i + 1);
      const pl::Value& v = vals[i];
      switch (v.k) {
        case pl::Value::Num:
          b.type = FieldType::ftFMTBcd;
          b.value = simDecimalText(v.n, false);
          break;
        case pl::Value::Str: b.type = FieldType::ftString; b.value = v.s; break;
        case pl::Value::Date:
          b.type = FieldType::ftDateTime;
          b.value = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC);
          break;
        case pl::Value::Bytes: b.type = FieldType::ftVarBytes; b.value = v.raw; break;
        default: b.type = FieldType::ftString; break;
      }
      binds.push_back(std::move(b));
    }
    // the runtime's RETURNING INTO reads the new row by its ROWID
    const bool wantRowid = sql.endsWith(QLatin1String(" RETURNING ROWID INTO :KXROWID"));
    if (wantRowid) {
      drv::BindValue b;
      b.name = QStringLiteral("KXROWID");
      b.type = FieldType::ftString;
      binds.push_back(std::move(b));
    }
    ++s_->recursive_;
    struct Leave {
      SimSession* s;
      ~Leave() { --s->recursive_; }
    } leave{s_};
    try {
      auto cur = s_->newCursor();
      cur->prepare(sql);
      drv::ExecOptions opt;
      const drv::ExecResult er = cur->execute(binds, opt);
      pl::SqlResult out;
      out.rows = er.rowsAffected;
      if (wantRowid) out.rowid = binds.back().value.toLongLong();
      if (!er.hasRows) return out;
      for (const auto& c : cur->columns()) {
        pl::SqlColumn sc;
        sc.name = c.name;
        const QString t = c.oraType.toUpper();
        sc.decl = c.oraType;
        if (t == QLatin1String("NUMBER") && c.precision > 0 && c.precision < 38)
          sc.decl = c.scale > 0 ? QStringLiteral("NUMBER(%1,%2)").arg(c.precision).arg(c.scale) : QStringLiteral("NUMBER(%1)").arg(c.precision);
        else if (t == QLatin1String("NUMBER") && c.scale > 0)
          sc.decl = QStringLiteral("NUMBER(38,%1)").arg(c.scale);
        else if (t.contains(QLatin1String("CHAR")) || t == QLatin1String("RAW"))
          sc.decl = QStringLiteral("%1(%2)").arg(t).arg(c.charSize > 0 ? c.charSize : c.byteSize);
        if (t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT") || t.startsWith(QLatin1String("BINARY_"))) {
          sc.type.b = pl::TypeSpec::Number;
          if (c.precision > 0) { sc.type.prec = c.precision; sc.type.scale = c.scale; }
        } else if (t == QLatin1String("DATE")) {
          sc.type.b = pl::TypeSpec::Date;
        } else if (t.startsWith(QLatin1String("TIMESTAMP"))) {
          sc.type.b = pl::TypeSpec::Timestamp;
        } else if (t == QLatin1String("CHAR") || t == QLatin1String("NCHAR")) {
          sc.type.b = pl::TypeSpec::Char;
          sc.type.len = c.charSize > 0 ? c.charSize : c.byteSize;
        } else if (t == QLatin1String("RAW")) {
          sc.type.b = pl::TypeSpec::Raw;
        } else if (t.contains(QLatin1String("LOB")) || t == QLatin1String("LONG")) {
          sc.type.b = pl::TypeSpec::Clob;
        } else {
          sc.type.b = pl::TypeSpec::Varchar2;
          sc.type.len = c.charSize > 0 ? c.charSize : c.byteSize;
        }
        out.cols.push_back(sc);
      }
      if (maxRows == 0) return out;
      RowStore rs(int(out.cols.size()));
      for (;;) {
        const int want = maxRows < 0 ? 1000 : maxRows - rs.rowCount();
        if (want <= 0) break;
        if (cur->fetch(rs, want) <= 0) break;
      }
      std::vector<RowStore::Cell> cells(out.cols.size());
      for (int r = 0; r < rs.rowCount(); ++r) {
        rs.decode(r, cells.data());
        std::vector<pl::Value> row;
        row.reserve(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
          const RowStore::Cell& cell = cells[c];
          pl::Value v;
          switch (cell.kind) {
            case RowStore::kNull: break;
            case RowStore::kText: v = pl::Value::str(QString::fromUtf8(cell.data, int(cell.len))); break;
            case RowStore::kInt: v = pl::Value::integer(cell.toInt()); break;
            case RowStore::kDouble: {
              SimDecimal d;
              simDecimalParse(QString::number(cell.toDouble(), 'g', 15), d);
              v = pl::Value::num(d);
              break;
            }
            case RowStore::kDecimal: {
              SimDecimal d;
              simDecimalParse(QString::fromLatin1(cell.data, int(cell.len)), d);
              v = pl::Value::num(d);
              break;
            }
            case RowStore::kDateTime: v = pl::Value::date(cell.toInt()); break;
            case RowStore::kBytes: v.k = pl::Value::Bytes; v.raw = QByteArray(cell.data, int(cell.len)); break;
            case RowStore::kLob: {
              drv::LobLocator* lob = rs.lob(cell.lobIndex());
              if (lob->isCharacter()) v = pl::Value::str(QString::fromUtf8(lob->readAll()));
              else { v.k = pl::Value::Bytes; v.raw = lob->readAll(); }
              break;
            }
          }
          if (out.cols[c].type.b == pl::TypeSpec::Number && v.k == pl::Value::Str) {
            SimDecimal d;
            if (simDecimalParse(v.s, d)) v = pl::Value::num(d);
          }
          row.push_back(std::move(v));
        }
        out.data.push_back(std::move(row));
      }
      return out;
    } catch (const EOCINativeException& e) {
      pl::PlError pe;
      pe.code = e.code();
      pe.message = e.message();
      throw pe;
    } catch (const EDbError& e) {
      pl::PlError pe;
      pe.code = 3001;
      pe.message = e.message().startsWith(QLatin1String("ORA-"))
                       ? e.message()
                       : QStringLiteral("ORA-03001: unimplemented feature: %1").arg(e.message());
      throw pe;
    }
  }
  bool stopRequested() override { return s_->cancelled() || s_->pastDeadline(); }
  QString currentSchema() override { return s_->ctx().schema; }
  void setCurrentSchema(const QString& schema) override { s_->ctx().schema = schema; }
  QString dateFormat() override { return s_->ctx().nlsDateFormat; }

  pl::StoredInfo findStored(const QString& owner, const QString& name) override {
    pl::StoredInfo si;
    auto look = [&](const QString& o, const QString& n) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(s_->d()->db,
                         "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, STATUS FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 "
                         "AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE', 'SYNONYM')",
                         -1, &st, nullptr);
      const QByteArray ob = o.toUtf8(), nb = n.toUtf8();
      sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
      bool found = false;
      while (sqlite3_step(st) == SQLITE_ROW) {
        auto txt = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        si.found = found = true;
        si.owner = txt(0);
        si.name = txt(1);
        si.type = txt(2);
        si.status = txt(3);
        if (si.type != QLatin1String("SYNONYM")) break;
      }
      sqlite3_finalize(st);
      return found;
    };
    auto viaSynonym = [&](int depth) {
      while (si.found && si.type == QLatin1String("SYNONYM") && depth-- > 0) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s_->d()->db, "SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL",
                           -1, &st, nullptr);
        const QByteArray ob = si.owner.toUtf8(), nb = si.name.toUtf8();
        sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
        QString o, n;
        if (sqlite3_step(st) == SQLITE_ROW) {
          o = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
          n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        si = pl::StoredInfo();
        if (o.isEmpty() || !look(o, n)) return;
      }
    };
    if (!owner.isEmpty()) {
      look(owner, name);
      viaSynonym(8);
      return si;
    }
    if (look(s_->ctx().schema, name)) {
      viaSynonym(8);
      return si;
    }
    if (look(QStringLiteral("PUBLIC"), name)) viaSynonym(8);
    return si;
  }

  QString storedSource(const QString& owner, const QString& name, const QString& type) override {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->d()->db, "SELECT TEXT FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 ORDER BY LINE", -1, &st, nullptr);
    const QByteArray ob = owner.toUtf8(), nb = name.toUtf8(), tb = type.toUtf8();
    sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    QString out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* p = sqlite3_column_text(st, 0);
      if (p) out += QString::fromUtf8(reinterpret_cast<const char*>(p));
    }
    sqlite3_finalize(st);
    return out;
  }

  bool recompile(const QString& owner, const QString& name, const QString& type) override {
    try {
      exec(QStringLiteral("ALTER %1 \"%2\".\"%3\" COMPILE").arg(type, owner, name), {}, -1);
    } catch (const pl::PlError&) {
    }
    return findStored(owner, name).status == QLatin1String("VALID");
  }

  std::vector<pl::SqlColumn> tableColumns(const QString& owner, const QString& table) override {
    std::vector<pl::SqlColumn> out;
    QString o = owner, t = table;
    if (o.isEmpty()) {
      o = s_->d()->ownerOf(table, t, s_->ctx().schema);
      if (o.isEmpty()) { o = s_->ctx().schema; t = table; }
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s_->conn(), "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH "
                                       "FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID",
                           -1, &st, nullptr) != SQLITE_OK)
      return out;
    const QByteArray ob = o.toUtf8(), tb = t.toUtf8();
    sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
      pl::SqlColumn c;
      c.name = txt(0);
      const QString dt = txt(1).toUpper();
      if (dt == QLatin1String("NUMBER") || dt == QLatin1String("FLOAT")) {
        c.type.b = pl::TypeSpec::Number;
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
          c.type.prec = sqlite3_column_int(st, 3);
          c.type.scale = sqlite3_column_type(st, 4) != SQLITE_NULL ? sqlite3_column_int(st, 4) : 0;
        }
      } else if (dt == QLatin1String("DATE")) {
        c.type.b = pl::TypeSpec::Date;
      } else if (dt.startsWith(QLatin1String("TIMESTAMP"))) {
        c.type.b = pl::TypeSpec::Timestamp;
      } else if (dt == QLatin1String("CHAR") || dt == QLatin1String("NCHAR")) {
        c.type.b = pl::TypeSpec::Char;
        c.type.len = sqlite3_column_int(st, 5);
      } else if (dt == QLatin1String("RAW")) {
        c.type.b = pl::TypeSpec::Raw;
      } else if (dt.contains(QLatin1String("LOB")) || dt == QLatin1String("LONG")) {
        c.type.b = pl::TypeSpec::Clob;
      } else {
        c.type.b = pl::TypeSpec::Varchar2;
        c.type.len = sqlite3_column_int(st, 5) > 0 ? sqlite3_column_int(st, 5) : sqlite3_column_int(st, 2);
      }
      out.push_back(c);
    }
    sqlite3_finalize(st);
    return out;
  }

  bool mayExecute(const QString& owner, const QString& name) override {
    return privs::mayAccess(s_->d(), s_->ctx().user, owner, name, QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE"));
  }
  void savepoint(const QString& name) override { s_->store().savepoint(name); }
  void rollbackTo(const QString& name) override { s_->store().rollbackTo(name); }
  pl::SessionState& state() override { return s_->plState(); }
  bool callNative(const QString& package, const QString& procedure, std::vector<pl::BuiltinArg>& args, bool& committed) override {
    if (!pkg::isPackage(package)) return false;
    pkg::Session ps{s_->d(), s_->ctx(), s_->conn(), [this, &committed](bool commit) { s_->finish(commit); committed = true; },
                    [this](qint64 ms) { return waitUnlocked(ms); },
                    [] { pl::raiseOra(1013, QStringLiteral("user requested cancel of current operation")); }};
    pkg::callFromPl(ps, package, procedure, args);
    return true;
  }
  bool nativePackage(const QString& package) override { return pkg::isPackage(package); }
  bool nativeConstant(const QString& package, const QString& name, pl::Value& out) override {
    pkg::Value v;
    if (!pkg::constant(package, name, v)) return false;
    out = pkg::plValueOf(v);
    return true;
  }
  // Waits up to ms (or until another session changes something) with the
  // server unlocked when the call's lock is known; false when cancelled.
  bool waitUnlocked(qint64 ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!s_->cancelled() && std::chrono::steady_clock::now() < until) {
      if (lock_) s_->d()->locks.changed.wait_until(*lock_, until);
      else std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(), std::chrono::milliseconds(10)));
    }
    return !s_->cancelled();
  }
  bool waitFor(qint64 ms) override {
    if (s_->cancelled()) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (lock_) s_->d()->locks.changed.wait_until(*lock_, until);
    else std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(ms, 10)));
    return !s_->cancelled();
  }
  bool canWait() override { return lock_ != nullptr; }
  void wake() override { s_->d()->locks.changed.notify_all(); }
  std::unique_lock<std::recursive_mutex>* lock_ = nullptr;   // the client call's hold on the server

 private:
  SimSession* s_;
};

namespace {

// A value as the store keeps it, read as the column's type.
pl::Value plValueOf(sqlite3_value* v, const pl::TypeSpec& t) {
  if (!v) return {};
  const int k = sqlite3_value_type(v);
  if (k == SQLITE_NULL) return {};
  if (t.b == pl::TypeSpec::Number || t.b == pl::TypeSpec::PlsInt) {
    SimDecimal d;
    if (simDecimalOf(v, d)) return pl::Value::num(d);
    return {};
  }
  if (k == SQLITE_BLOB) {
    pl::Value r;
    r.k = pl::Value::Bytes;
    r.raw = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    return r;
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  if (t.b == pl::TypeSpec::Date || t.b == pl::TypeSpec::Timestamp) {
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return dt.isValid() ? pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch()) : pl::Value();
  }
  if (k == SQLITE_INTEGER || k == SQLITE_FLOAT) {
    SimDecimal d;
    if (simDecimalOf(v, d)) return pl::Value::str(simDecimalText(d, true));
  }
  return pl::Value::str(text);
}

// The value written back into a column of the store.
void bindStored(sqlite3_stmt* st, int n, const pl::Value& v) {
  switch (v.k) {
    case pl::Value::Null: sqlite3_bind_null(st, n); break;
    case pl::Value::Num:
      if (v.n.scale == 0 && v.n.mant >= std::numeric_limits<qint64>::min() && v.n.mant <= std::numeric_limits<qint64>::max()) {
        sqlite3_bind_int64(st, n, qint64(v.n.mant));
      } else if (simDecimalIsNative(v.n)) {
        sqlite3_bind_double(st, n, simDecimalToDouble(v.n));
      } else {
        const QByteArray k = simDecimalKey(v.n);
        sqlite3_bind_blob(st, n, k.constData(), k.size(), SQLITE_TRANSIENT);
      }
      break;
    case pl::Value::Date: {
      const QByteArray t = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_bind_text(st, n, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    case pl::Value::Bytes: sqlite3_bind_blob(st, n, v.raw.constData(), v.raw.size(), SQLITE_TRANSIENT); break;
    default: {
      const QByteArray t = v.s.toUtf8();
      sqlite3_bind_text(st, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
  }
}

QString sqlQuoted(const QString& n) { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace

std::vector<SimCursor::TriggerDef> SimCursor::triggersOn(const QString& target, const QString& event, const QString& text, QStringList& setColumns) {
  std::vector<TriggerDef> out;
  // a PL/SQL call's statements read them once per table while no DDL runs
  const bool reuse = s_->recursive_ > 0 && s_->frontEpoch_ == s_->d()->storeEpoch;
  const auto known = reuse ? s_->triggerRows_.constFind(target) : s_->triggerRows_.constEnd();
  std::vector<TriggerRow> rows;
  if (known != s_->triggerRows_.constEnd()) {
    rows = *known;
  } else {
    rows = triggerRows(target);
    if (reuse) s_->triggerRows_.insert(target, rows);
  }
  return triggersOf(rows, event, text, setColumns);
}

std::vector<SimCursor::TriggerRow> SimCursor::triggerRows(const QString& target) {
  const int dot = int(target.indexOf(u'.'));
  const QByteArray owner = target.left(dot).toUtf8(), table = target.mid(dot + 1).toUtf8();
  std::vector<TriggerRow> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s_->d()->db,
                         "SELECT OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, REFERENCING_NAMES, WHEN_CLAUSE, TRIGGER_BODY, ACTION_TYPE "
                         "FROM main.DBA_TRIGGERS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND STATUS = 'ENABLED' AND BASE_OBJECT_TYPE = 'TABLE' "
                         "ORDER BY rowid",
                         -1, &st, nullptr) != SQLITE_OK)
    return rows;
  sqlite3_bind_text(st, 1, owner.constData(), owner.size(), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, table.constData(), table.size(), SQLITE_TRANSIENT);
  auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
  while (sqlite3_step(st) == SQLITE_ROW) {
    TriggerRow r;
    r.t.owner = txt(0);
    r.t.name = txt(1);
    r.type = txt(2);
    r.events = txt(3);
    const QString refs = txt(4);
    static const QRegularExpression refRe(QStringLiteral("NEW AS (\\S+) OLD AS (\\S+)"));
    const auto m = refRe.match(refs);
    if (m.hasMatch()) { r.t.refNew = m.captured(1).toUpper(); r.t.refOld = m.captured(2).toUpper(); }
    r.t.when = txt(5);
    r.t.body = txt(6);
    r.action = txt(7);
    rows.push_back(r);
  }
  sqlite3_finalize(st);
  return rows;
}

std::vector<SimCursor::TriggerDef> SimCursor::triggersOf(const std::vector<TriggerRow>& rows, const QString& event, const QString& text,
                                                         QStringList& setColumns) {
  std::vector<TriggerDef> out;
  if (rows.empty()) return out;
  if (event == QLatin1String("MERGE")) refuse(QStringLiteral("MERGE on a table with triggers"), sql_);
  // the columns an UPDATE sets: names before "=" at the top level of its SET list
  if (event == QLatin1String("UPDATE")) {
    int depth = 0;
    bool inSet = false;
    QString prev;
    for (const auto& t : lex::tokenize(text)) {
      if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
      const QString w = t.text(text);
      if (t.kind == lex::Tok::Op && w == QLatin1String("(")) ++depth;
      if (t.kind == lex::Tok::Op && w == QLatin1String(")")) --depth;
      if (depth == 0 && t.kind == lex::Tok::Ident && w.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0) inSet = true;
      if (depth == 0 && t.kind == lex::Tok::Ident && w.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) inSet = false;
      if (inSet && depth == 0 && t.kind == lex::Tok::Op && w == QLatin1String("=") && !prev.isEmpty()) setColumns << prev;
      prev = (t.kind == lex::Tok::Ident) ? w.toUpper() : t.kind == lex::Tok::QIdent ? w.mid(1, w.size() - 2) : QString();
    }
  }
  for (TriggerRow r : rows) {
    if (!r.events.split(QStringLiteral(" OR ")).contains(event)) continue;
    if (r.type == QLatin1String("COMPOUND")) refuse(QStringLiteral("compound triggers"), sql_);
    if (r.action == QLatin1String("CALL")) refuse(QStringLiteral("CALL triggers"), sql_);
    if (r.type.startsWith(QLatin1String("INSTEAD"))) continue;
    r.t.timing = r.type.startsWith(QLatin1String("BEFORE")) ? QStringLiteral("BEFORE") : QStringLiteral("AFTER");
    r.t.row = r.type.endsWith(QLatin1String("EACH ROW"));
    if (event == QLatin1String("UPDATE")) {
      // UPDATE OF c1, c2: only when the statement sets one of them
      sqlite3_stmt* cs = nullptr;
      sqlite3_prepare_v2(s_->d()->db, "SELECT COLUMN_NAME FROM main.DBA_TRIGGER_COLS WHERE TRIGGER_OWNER = ?1 AND TRIGGER_NAME = ?2 AND COLUMN_LIST = 'YES'",
                         -1, &cs, nullptr);
      QStringList listed;
      if (cs) {
        const QByteArray o = r.t.owner.toUtf8(), n = r.t.name.toUtf8();
        sqlite3_bind_text(cs, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(cs, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(cs) == SQLITE_ROW) listed << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cs, 0)));
        sqlite3_finalize(cs);
      }
      bool hit = listed.isEmpty();
      for (const QString& c : listed) hit = hit || setColumns.contains(c);
      if (!hit) continue;
    }
    out.push_back(r.t);
  }
  return out;
}

void SimCursor::fireTrigger(const TriggerDef& t, const QString& target, const QString& event, const QStringList& setColumns,
                            const store::SessionStore::RowChange* row) {
  if (s_->triggerDepth_ > 32) ora(36, QStringLiteral("maximum number of recursive SQL levels (50) exceeded"), -1, sql_);
  SimPlHost host(s_);
  const int dot = int(target.indexOf(u'.'));
  const QString owner = target.left(dot), table = target.mid(dot + 1);
  std::vector<pl::HostBind> binds;
  std::vector<pl::SqlColumn> cols;
  pl::Value newRec, oldRec;
  if (row) {
    cols = host.tableColumns(owner, table);
    auto rt = std::make_shared<pl::RecordType>();
    for (const auto& c : cols) {
      rt->names << c.name;
      rt->types.push_back(c.type);
    }
    auto empty = [&] {
      pl::Value v;
      v.k = pl::Value::Rec;
      v.rec = std::make_shared<pl::Record>();
      v.rec->type = rt;
      v.rec->fields.resize(cols.size());
      return v;
    };
    newRec = empty();
    oldRec = empty();
    for (size_t i = 0; i < cols.size() && i < row->old.size(); ++i) oldRec.rec->fields[i] = plValueOf(row->old[i], cols[i].type);
    if (row->op != SQLITE_DELETE) {
      sqlite3_stmt* st = nullptr;
      const QString q = QStringLiteral("SELECT * FROM %1.%2 WHERE rowid = ?1").arg(sqlQuoted(owner), sqlQuoted(table));
      const QByteArray qb = q.toUtf8();
      if (sqlite3_prepare_v2(s_->conn(), qb.constData(), qb.size(), &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, row->rowid);
        if (sqlite3_step(st) == SQLITE_ROW)
          for (int i = 0; i < int(cols.size()) && i < sqlite3_column_count(st); ++i)
            newRec.rec->fields[size_t(i)] = plValueOf(sqlite3_column_value(st, i), cols[size_t(i)].type);
      }
      sqlite3_finalize(st);
    }
    pl::HostBind nb;
    nb.name = t.refNew;
    nb.value = newRec.deep();
    nb.out = true;
    binds.push_back(nb);
    pl::HostBind ob;
    ob.name = t.refOld;
    ob.value = oldRec;
    binds.push_back(ob);
  }
  QString block = t.body.trimmed();
  if (!t.when.isEmpty()) {
    // WHEN names the rows without a colon
    QString when;
    int last = 0;
    const QString w = t.when;
    const auto toks = lex::tokenize(w);
    for (size_t i = 0; i < toks.size(); ++i) {
      const auto& k = toks[i];
      if (k.kind != lex::Tok::Ident) continue;
      const QString up = k.text(w).toUpper();
      if ((up == t.refNew || up == t.refOld) && i + 1 < toks.size() && toks[i + 1].kind == lex::Tok::Op && toks[i + 1].text(w) == QLatin1String(".")) {
        when += w.mid(last, k.pos - last) + u':' + up;
        last = k.pos + k.len;
      }
    }
    when += w.mid(last);
    block = QStringLiteral("BEGIN IF ") + when + QStringLiteral(" THEN ") + block + QStringLiteral(" END IF; END;");
  }
  pl::TriggerRun run;
  run.owner = t.owner;
  run.name = t.name;
  run.event = event;
  run.updateColumns = setColumns;
  const QString mutatingWas = s_->mutating_;
  if (row) s_->mutating_ = target;
  try {
    pl::runTrigger(host, block, binds, run);
  } catch (const pl::PlError& e) {
    s_->mutating_ = mutatingWas;
    QString text = e.message;
    for (const QString& l : e.stack) text += u'\n' + l;
    text += QStringLiteral("\nORA-04088: error during execution of trigger '%1.%2'").arg(t.owner, t.name);
    throw EOCINativeException(e.code, text, -1, sql_);
  }
  s_->mutating_ = mutatingWas;
  // what a BEFORE row trigger set in :NEW goes into the row
  if (!row || t.timing != QLatin1String("BEFORE") || row->op == SQLITE_DELETE) return;
  const pl::Value& after = binds[0].value;
  QStringList sets;
  std::vector<const pl::Value*> vals;
  for (size_t i = 0; i < cols.size(); ++i) {
    const pl::Value& a = after.rec->fields[i];
    const pl::Value& b = newRec.rec->fields[i];
    const bool same = (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a.k == b.k && pl::compareValues(a, b, false) == 0);
    if (same) continue;
    sets << sqlQuoted(cols[i].name) + QStringLiteral(" = ?%1").arg(vals.size() + 1);
    vals.push_back(&a);
  }
  if (sets.isEmpty()) return;
  const QString q = QStringLiteral("UPDATE %1.%2 SET %3 WHERE rowid = ?%4").arg(sqlQuoted(owner), sqlQuoted(table), sets.join(QStringLiteral(", "))).arg(vals.size() + 1);
  sqlite3* db = s_->conn();
  runNative(QStringLiteral("BEGIN"));
  s_->store().beginCapture(true);
  sqlite3_stmt* st = nullptr;
  const QByteArray qb = q.toUtf8();
  int rc = sqlite3_prepare_v2(db, qb.constData(), qb.size(), &st, nullptr);
  if (rc == SQLITE_OK) {
    for (size_t i = 0; i < vals.size(); ++i) bindStored(st, int(i) + 1, *vals[i]);
    sqlite3_bind_int64(st, int(vals.size()) + 1, row->rowid);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  s_->store().endCapture();
  if (rc != SQLITE_DONE) {
    const QString m = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw EDbError(QStringLiteral("The stand-in server could not apply the trigger's :NEW values: %1").arg(m), EDbError::Unsupported);
  }
  s_->store().keep();
  runNative(QStringLiteral("COMMIT"));
}

// A stored function called from SQL: SQLite calls this with the
// arguments; the PL/SQL runtime runs the function in the calling session.
void plFunctionInSql(sqlite3_context* c, int argc, sqlite3_value** argv) {
  auto* fn = static_cast<std::pair<SimSession*, QString>*>(sqlite3_user_data(c));
  SimSession* s = fn->first;
  std::vector<pl::HostBind> binds;
  pl::HostBind r;
  r.name = QStringLiteral("R");
  r.out = true;
  r.in = false;
  binds.push_back(r);
  QStringList marks;
  for (int i = 0; i < argc; ++i) {
    pl::HostBind b;
    b.name = QStringLiteral("A%1").arg(i + 1);
    sqlite3_value* v = argv[i];
    const int k = sqlite3_value_type(v);
    SimDecimal d;
    if (k == SQLITE_NULL) {
    } else if ((k == SQLITE_INTEGER || k == SQLITE_FLOAT || k == SQLITE_BLOB) && simDecimalOf(v, d)) {
      b.value = pl::Value::num(d);
    } else if (k == SQLITE_BLOB) {
      b.value.k = pl::Value::Bytes;
      b.value.raw = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    } else {
      const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      static const QRegularExpression stored(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
      if (stored.match(t).hasMatch()) {
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        b.value = pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
      } else {
        b.value = pl::Value::str(t);
      }
    }
    marks << u':' + b.name;
    binds.push_back(b);
  }
  const QString block = QStringLiteral("BEGIN :R := %1(%2); END;").arg(fn->second, marks.join(QStringLiteral(", ")));
  SimPlHost host(s);
  ++s->inQuery_;
  try {
    pl::runInQuery(host, block, binds);
  } catch (const pl::PlError& e) {
    --s->inQuery_;
    // the query treats NO_DATA_FOUND from a function as no value
    if (e.code == 1403 && !e.userException) {
      sqlite3_result_null(c);
      return;
    }
    QString text = e.message;
    // a unit that does not compile is reported as SQL reports it
    static const QRegularExpression invalidUnit(QStringLiteral("PLS-00905: object (?:[^.\\s]+\\.)?(\\S+) is invalid"));
    const auto bad = invalidUnit.match(text);
    if (e.code == 6550 && bad.hasMatch()) {
      const QByteArray t = QStringLiteral("ORA-06575: Package or function %1 is in an invalid state").arg(bad.captured(1)).toUtf8();
      sqlite3_result_error(c, t.constData(), t.size());
      return;
    }
    // the block around the call is the stand-in's own: its line is not shown
    for (const QString& l : e.stack)
      if (!l.startsWith(QLatin1String("ORA-06512: at line "))) text += u'\n' + l;
    const QByteArray m = text.toUtf8();
    sqlite3_result_error(c, m.constData(), m.size());
    return;
  } catch (const EDbError& e) {
    --s->inQuery_;
    const QByteArray m = e.message().toUtf8();
    sqlite3_result_error(c, m.constData(), m.size());
    return;
  }
  --s->inQuery_;
  const pl::Value& v = binds[0].value;
  switch (v.k) {
    case pl::Value::Null: sqlite3_result_null(c); break;
    case pl::Value::Num: simDecimalResult(c, v.n); break;
    case pl::Value::Date: {
      const QByteArray t = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    case pl::Value::Bytes: sqlite3_result_blob(c, v.raw.constData(), v.raw.size(), SQLITE_TRANSIENT); break;
    case pl::Value::Str: {
      const QByteArray t = v.s.toUtf8();
      sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    default: sqlite3_result_error(c, "ORA-00902: invalid datatype", -1); break;
  }
}

bool SimCursor::registerStoredFunction(const QString& name) {
  SimPlHost host(s_);
  const pl::StoredInfo si = host.findStored(QString(), name.toUpper());
  if (!si.found || si.type != QLatin1String("FUNCTION")) return false;
  return registerCall(name, QStringLiteral("\"%1\".\"%2\"").arg(si.owner, si.name));
}

bool SimCursor::registerCall(const QString& word, const QString& callee) {
  // one per connection and name; it lives as long as the connection
  static std::mutex keep;
  static std::vector<std::unique_ptr<std::pair<SimSession*, QString>>> owned;
  std::lock_guard<std::mutex> g(keep);
  owned.push_back(std::make_unique<std::pair<SimSession*, QString>>(s_, callee));
  const QByteArray n = word.toUtf8();
  return sqlite3_create_function_v2(s_->conn(), n.constData(), -1, SQLITE_UTF8, owned.back().get(), plFunctionInSql, nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

// Oracle reads X.F(...) as a function F of the package X in the current
// schema when there is one, else as the top-level function F of the schema
// X; S.P.F(...) is the function F of the package P of the schema S. A name
// that resolves to none of these is left to the statement's own checks
// (the built-in packages among them).
QString SimCursor::qualifiedCalls(const QString& text) {
  const auto toks = lex::tokenize(text);
  std::vector<const lex::Token*> sig;
  for (const auto& t : toks)
    if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) sig.push_back(&t);
  auto isName = [&](size_t i) { return i < sig.size() && (sig[i]->kind == lex::Tok::Ident || sig[i]->kind == lex::Tok::QIdent); };
  auto isOp = [&](size_t i, const char* o) { return i < sig.size() && sig[i]->kind == lex::Tok::Op && sig[i]->text(text) == QLatin1String(o); };
  auto word = [&](size_t i) {
    const QString w = sig[i]->text(text);
    return sig[i]->kind == lex::Tok::QIdent ? w.mid(1, w.size() - 2) : w.toUpper();
  };
  SimPlHost host(s_);
  auto isUser = [&](const QString& n) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->d()->db, "SELECT 1 FROM main.DBA_USERS WHERE USERNAME = ?1", -1, &st, nullptr);
    const QByteArray nb = n.toUtf8();
    sqlite3_bind_text(st, 1, nb.constData(), nb.size(), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  };
  // whether the package's specification declares a function of that name
  auto packageFunction = [&](const pl::StoredInfo& si, const QString& f) {
    try {
      pl::Unit u;
      pl::parsePackage(u, host.storedSource(si.owner, si.name, QStringLiteral("PACKAGE")), QString());
      auto it = u.top->names.constFind(f);
      if (it == u.top->names.constEnd() || it->kind != pl::Decl::Sub) return false;
      for (const pl::SubDecl* sd : it->subs)
        if (sd->function) return true;
    } catch (const pl::PlError&) {
      // a specification that does not compile: the call reports the package invalid
      return true;
    }
    return false;
  };
  auto invalid = [&](const QStringList& parts, int pos) {
    QStringList q;
    for (const QString& p : parts) q << u'"' + p + u'"';
    ora(904, QStringLiteral("%1: invalid identifier").arg(q.join(u'.')), pos, sql_);
  };
  QString out;
  int last = 0;
  for (size_t i = 0; i < sig.size(); ++i) {
    if (!isName(i) || (i > 0 && isOp(i - 1, "."))) continue;
    size_t j = i;
    QStringList parts{word(i)};
    while (isOp(j + 1, ".") && isName(j + 2) && parts.size() < 4) {
      parts << word(j + 2);
      j += 2;
    }
    if (parts.size() < 2 || parts.size() > 3 || !isOp(j + 1, "(")) continue;
    if (isOp(j + 2, "+") && isOp(j + 3, ")")) continue;   // an outer-join column, t.c(+)
    if (i > 0 && sig[i - 1]->kind == lex::Tok::Ident) {
      // a table and its column list: INSERT INTO s.t (...)
      const QString before = sig[i - 1]->text(text).toUpper();
      if (before == QLatin1String("INTO") || before == QLatin1String("FROM") || before == QLatin1String("JOIN") || before == QLatin1String("UPDATE"))
        continue;
    }
    QString callee;
    if (parts.size() == 2) {
      const pl::StoredInfo pkg = host.findStored(QString(), parts[0]);
      if (pkg.found && pkg.type == QLatin1String("PACKAGE") && pkg.owner != QLatin1String("SYS")) {
        if (!packageFunction(pkg, parts[1])) invalid(parts, sig[i]->pos);
        callee = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(pkg.owner, pkg.name, parts[1]);
      } else if (!pkg.found && isUser(parts[0]) && parts[0] != QLatin1String("SYS")) {
        const pl::StoredInfo fn = host.findStored(parts[0], parts[1]);
        if (!fn.found || fn.type != QLatin1String("FUNCTION")) invalid(parts, sig[i]->pos);
        callee = QStringLiteral("\"%1\".\"%2\"").arg(fn.owner, fn.name);
      } else if (!pkg.found && !parts[0].startsWith(QLatin1String("DBMS_")) && !parts[0].startsWith(QLatin1String("UTL_")) &&
                 !parts[0].startsWith(QLatin1String("SYS")) && !parts[0].startsWith(QLatin1String("OWA"))) {
        // neither a package nor a schema
        invalid(parts, sig[i]->pos);
      }
    } else if (isUser(parts[0]) && parts[0] != QLatin1String("SYS")) {
      const pl::StoredInfo pkg = host.findStored(parts[0], parts[1]);
      if (!pkg.found || pkg.type != QLatin1String("PACKAGE") || !packageFunction(pkg, parts[2])) invalid(parts, sig[i]->pos);
      callee = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(pkg.owner, pkg.name, parts[2]);
    }
    if (callee.isEmpty()) continue;
    QString& w = s_->sqlFunctionNames_[callee];
    if (w.isEmpty()) {
      w = QStringLiteral("KX_SQLFN%1").arg(s_->sqlFunctionNames_.size());
      registerCall(w, callee);
    }
    out += text.mid(last, sig[i]->pos - last) + w;
    last = sig[j]->pos + sig[j]->len;
    i = j;
  }
  if (last == 0) return text;
  return out + text.mid(last);
}

// A block or CALL: run by the PL/SQL runtime with the caller's binds; an
// error it does not handle reaches the client with its ORA-06512 lines.
bool SimCursor::runPlsql(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, std::unique_lock<std::recursive_mutex>* g) {
  std::vector<pl::HostBind> hb;
  for (const auto& b : binds) {
    pl::HostBind h;
    h.name = b.name.startsWith(u'"') ? b.name.mid(1, b.name.size() - 2) : b.name.toUpper();
    h.in = b.dir != ParamType::ptOutput && b.dir != ParamType::ptResult && b.type != FieldType::ftCursor;
    h.out = b.dir != ParamType::ptInput;
    h.size = b.size;
    const QVariant& v = b.value;
    if (h.in && !v.isNull()) {
      switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
          h.value = pl::Value::integer(v.toLongLong());
          break;
        case QMetaType::Double: case QMetaType::Float: {
          SimDecimal d;
          simDecimalParse(QString::number(v.toDouble(), 'g', 15), d);
          h.value = pl::Value::num(d);
          break;
        }
        case QMetaType::Bool: h.value = pl::Value::boolean(v.toBool()); break;
        case QMetaType::QDateTime: {
          QDateTime dt = v.toDateTime();
          h.value = pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
          break;
        }
        case QMetaType::QDate: h.value = pl::Value::date(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()); break;
        case QMetaType::QByteArray: h.value.k = pl::Value::Bytes; h.value.raw = v.toByteArray(); break;
        default: {
          const QString s = v.toString();
          SimDecimal d;
          const bool numeric = b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD || b.type == FieldType::ftFloat ||
                               b.type == FieldType::ftInteger || b.type == FieldType::ftSmallint || b.type == FieldType::ftLargeint;
          if (numeric && simDecimalParse(s, d)) h.value = pl::Value::num(d);
          else h.value = pl::Value::str(s);
        }
      }
    }
    hb.push_back(std::move(h));
  }
  SimPlHost host(s_);
  host.lock_ = g;
  s_->forgetChecked();
  try {
    pl::runAnonymous(host, sql_, hb);
  } catch (const pl::PlError& e) {
    QString text = e.message;
    for (const QString& l : e.stack) text += u'\n' + l;
    throw EOCINativeException(e.code, text, -1, sql_);
  }
  bool rows = false;
  bool closedCursor = false;
  for (size_t i = 0; i < binds.size() && i < hb.size(); ++i) {
    drv::BindValue& b = binds[i];
    if (b.dir == ParamType::ptInput) continue;
    const pl::Value& v = hb[i].value;
    if (b.type == FieldType::ftCursor) {
      b.value = QVariant();
      b.cursor.reset();
      const bool open = v.k == pl::Value::Cur && v.cur && v.cur->open;
      if (opt.cursorsApart) {
        // each cursor a result of its own, as a client's statement handle
        if (open) {
          auto own = std::make_shared<SimCursor>(s_);
          own->kind_ = StatementKind::skSelect;
          own->resultFromCursor(*v.cur);
          b.cursor = std::move(own);
        }
        continue;
      }
      // the first open cursor is the result the client fetches
      if (open) {
        if (!rows) resultFromCursor(*v.cur);
        rows = true;
      } else {
        closedCursor = true;
      }
      continue;
    }
    switch (v.k) {
      case pl::Value::Null: b.value = QVariant(); break;
      case pl::Value::Num:
        if (b.type == FieldType::ftString || b.type == FieldType::ftWideString || b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD) {
          b.value = simDecimalText(v.n, b.type != FieldType::ftFMTBcd && b.type != FieldType::ftBCD);
        } else if (v.n.scale == 0 && v.n.mant >= std::numeric_limits<qint64>::min() && v.n.mant <= std::numeric_limits<qint64>::max()) {
          b.value = qlonglong(v.n.mant);
        } else {
          b.value = simDecimalToDouble(v.n);
        }
        break;
      case pl::Value::Str: b.value = v.s; break;
      case pl::Value::Date: b.value = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC); break;
      case pl::Value::Bool: b.value = v.b; break;
      case pl::Value::Bytes: b.value = v.raw; break;
      default: b.value = QVariant(); break;
    }
  }
  if (opt.autoCommit) s_->finish(true);
  // a cursor bind the block left unopened has no result to describe, as with OCI
  if (!rows && closedCursor) ora(24338, QStringLiteral("statement handle not executed"), -1, sql_);
  return rows;
}

// The rows an open cursor variable has left, as a result set of this cursor.
void SimCursor::resultFromCursor(const pl::CursorState& c) {
  for (const pl::SqlColumn& sc : c.rows.cols) {
    drv::ColumnDesc cd;
    describeType(sc.decl.isEmpty() ? QStringLiteral("VARCHAR2(4000)") : sc.decl, cd);
    cd.name = sc.name;
    cols_.push_back(cd);
  }
  for (size_t r = c.pos; r < c.rows.data.size(); ++r) {
    QVariantList row;
    for (const pl::Value& v : c.rows.data[r]) {
      switch (v.k) {
        case pl::Value::Num: row << simDecimalText(v.n, false); break;
        case pl::Value::Str: row << v.s; break;
        case pl::Value::Date: row << QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC); break;
        case pl::Value::Bytes: row << v.raw; break;
        default: row << QVariant(); break;
      }
    }
    scripted_.push_back(std::move(row));
  }
  scriptedPos_ = 0;
  done_ = scripted_.empty();
}

bool SimCursor::runBuiltins(std::unique_lock<std::recursive_mutex>& g, std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  pkg::Session ps{s_->d(), s_->ctx(), s_->conn(), [this](bool commit) { s_->finish(commit); },
                  [this, &g](qint64 ms) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                    while (!s_->cancelled() && std::chrono::steady_clock::now() < until) s_->d()->locks.changed.wait_until(g, until);
                    return !s_->cancelled();
                  },
                  [this] { ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_); }};
  pkg::BlockHooks hooks;
  hooks.bind = [&binds](const QString& name) -> QVariant* {
    for (auto& b : binds)
      if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b.value;
    return nullptr;
  };
  hooks.evaluate = [this, &binds, &opt](const QString& expr) -> pkg::Value {
    SimCursor c(s_);
    c.quiet_ = true;
    c.prepare(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM DUAL"));
    std::vector<drv::BindValue> used = binds;
    c.execute(used, opt);
    if (!c.stmt_ || !c.pending_ || sqlite3_column_type(c.stmt_, 0) == SQLITE_NULL) return pkg::Value::null();
    const QString t = c.cols_.empty() ? QString() : c.cols_[0].oraType;
    if (simIsNumberValue(sqlite3_column_value(c.stmt_, 0))) return pkg::Value::of(pkg::Value::Number, simNumberText(sqlite3_column_value(c.stmt_, 0)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(c.stmt_, 0)));
    QString dateText, zone;
    if (tz::split(text, dateText, zone)) return pkg::Value::of(pkg::Value::TimestampTz, text);
    if (t == QLatin1String("DATE") || t == QLatin1String("TIMESTAMP")) return pkg::Value::of(pkg::Value::Timestamp, text);
    return pkg::Value::of(sqlite3_column_type(c.stmt_, 0) == SQLITE_TEXT ? pkg::Value::Text : pkg::Value::Number, text);
  };
  return pkg::runBuiltinBlock(ps, sql_, hooks);
}

// How long a statement waits for a lock, and how it gives up.
SimCursor::WaitRule SimCursor::defaultWait() const {
  return WaitRule{qint64(std::max(0, s_->d()->settings.lockWaitMs)), 0};
}

// Waits while holderNow() names a session holding what the statement needs;
// gives up with Oracle's error for the wait, on cancel, or when chosen to
// break a deadlock. The server's lock is released while it sleeps.
void SimCursor::waitUntilFree(std::unique_lock<std::recursive_mutex>& g, const std::function<int()>& holderNow, const QString& table, int tmMode,
                              WaitRule rule) {
  Server::Impl* d = s_->d();
  store::LockState& L = d->locks;
  const int me = s_->ctx().sid;
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  struct Leave {
    Server::Impl* d;
    int sid;
    ~Leave() {
      store::LockState& l = d->locks;
      const auto w = l.waits.find(sid);
      if (w == l.waits.end()) return;
      // the time waited, for V$SYSTEM_EVENT
      if (w->second.sinceMs) {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch() - w->second.sinceMs;
        (w->second.tmMode ? d->live.tableLockWaitMs : d->live.rowLockWaitMs) += ms;
      }
      l.waits.erase(w);
      l.changed.notify_all();
    }
  } leave{d, me};
  for (;;) {
    int holder = holderNow();
    // one that came earlier for the same holder goes first, as Oracle's queue has it
    if (!holder && L.earlierWaiter(me)) holder = L.waits[me].holder;
    if (!holder) return;
    if (s_->live().killed) s_->killedInCall(sql_);
    if (s_->cancelled()) ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
    const auto w = L.waits.find(me);
    if (w != L.waits.end() && w->second.victim) ora(60, QStringLiteral("deadlock detected while waiting for resource"), -1, sql_);
    const qint64 waited = QDateTime::currentMSecsSinceEpoch() - started;
    // no limit of the stand-in's own: the wait lasts until the holder ends or the call is cancelled
    const bool limited = rule.code != 0 || rule.limitMs > 0;
    if (limited && waited >= rule.limitMs) {
      if (rule.code == 54) ora(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"), -1, sql_);
      if (rule.code == 30006) ora(30006, QStringLiteral("resource busy; acquire with WAIT timeout expired"), -1, sql_);
      refuse(QStringLiteral("waiting more than %1 ms for a row locked by session %2").arg(rule.limitMs).arg(holder), sql_);
    }
    store::LockState::Wait& wt = L.waits[me];
    if (!wt.sinceMs) {
      wt.sinceMs = QDateTime::currentMSecsSinceEpoch();
      wt.seq = L.nextWait++;
      if (tmMode == 0) {
        ++d->live.rowLockWaits;
        ++d->live.rowLockWaitsBy[table];
      } else {
        ++d->live.tableLockWaits;
      }
    }
    wt.holder = holder;
    wt.table = table;
    wt.tmMode = tmMode;
    L.closesCycle(me, holder);
    if (L.waits[me].victim) continue;
    L.changed.wait_for(g, std::chrono::milliseconds(limited ? std::clamp<qint64>(rule.limitMs - waited, 1, 100) : 100));
  }
}

void SimCursor::takeTable(std::unique_lock<std::recursive_mutex>& g, const QString& table, int mode, WaitRule rule) {
  Server::Impl* d = s_->d();
  const int me = s_->ctx().sid;
  auto wanted = [d, table, me, mode] {
    const auto t = d->locks.tables.find(table);
    int held = 0;
    if (t != d->locks.tables.end()) {
      const auto m = t->second.find(me);
      if (m != t->second.end()) held = m->second.mode;
    }
    return store::tmConverted(held, mode);
  };
  waitUntilFree(g, [d, table, me, wanted] { return d->locks.tmConflict(table, wanted(), me); }, table, mode, rule);
  s_->store().lockTable(table, mode);
}

// LOCK TABLE: each table's lock in the mode asked, held to the end of the transaction.
void SimCursor::lockTables(std::unique_lock<std::recursive_mutex>& g) {
  Server::Impl* d = s_->d();
  store::LockTableStmt st;
  int code = 0;
  QString text, refused;
  if (!store::parseLockTable(sql_, st, code, text, refused)) {
    if (!refused.isEmpty()) refuse(refused, sql_);
    ora(code, text, -1, sql_);
  }
  const QString user = s_->ctx().user;
  std::vector<QString> keys;
  for (const auto& n : st.tables) {
    QString owner = n.owner, table = n.name;
    if (owner.isEmpty()) owner = d->ownerOf(n.name, table, s_->ctx().schema);
    if (owner.isEmpty() || !d->schemas.contains(owner) || !d->hasTable(owner, table)) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, n.name), sql_);
    {
      sqlite3_stmt* q = nullptr;
      const QString kind = QStringLiteral("SELECT type FROM \"%1\".sqlite_master WHERE name = ?1").arg(QString(owner).replace(u'"', QStringLiteral("\"\"")));
      bool view = false;
      if (sqlite3_prepare_v2(d->db, kind.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(q, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        view = sqlite3_step(q) == SQLITE_ROW && QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) == QLatin1String("view");
        sqlite3_finalize(q);
      }
      if (view) refuse(QStringLiteral("LOCK TABLE of a view"), sql_);
    }
    // the own schema's tables, LOCK ANY TABLE, or any object privilege on the table
    if (owner != user && user != QLatin1String("SYS") && !privs::hasSystemPrivilege(d, user, QStringLiteral("LOCK ANY TABLE"))) {
      bool ok = false;
      for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"})
        ok = ok || privs::mayAccess(d, user, owner, table, QString::fromLatin1(p));
      if (!ok) {
        if (!privs::canSee(d, user, owner, table, QStringLiteral("TABLE"))) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, n.name), sql_);
        ora(1031, QStringLiteral("insufficient privileges"), -1, sql_);
      }
    }
    keys.push_back(owner + u'.' + table);
  }
  const WaitRule rule = st.wait == store::LockTableStmt::NoWait ? WaitRule{0, 54}
                        : st.wait == store::LockTableStmt::Seconds ? WaitRule{qint64(st.seconds) * 1000, 30006}
                        : defaultWait();
  for (const QString& k : keys) takeTable(g, k, st.mode, rule);
}

// SET TRANSACTION: read committed, as every transaction of the stand-in reads.
void SimCursor::setTransaction() {
  store::SetTransactionStmt st;
  QString refused;
  if (!store::parseSetTransaction(sql_, st, refused)) refuse(refused.isEmpty() ? QStringLiteral("SET TRANSACTION") : refused, sql_);
  if (s_->store().inTransaction()) ora(1453, QStringLiteral("SET TRANSACTION must be first statement of transaction"), -1, sql_);
  if (st.readOnly) refuse(QStringLiteral("SET TRANSACTION READ ONLY"), sql_);
  if (st.serializable) refuse(QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"), sql_);
}

// Finds the rows the statement is about to change or lock, as the
// statement's read sees them; while another session holds one of them the
// statement waits, or fails at once with NOWAIT. FOR UPDATE then takes the
// rows for this session.
void SimCursor::waitForRows(std::unique_lock<std::recursive_mutex>& g, const QString& text, const DialectContext& ctx,
                            const std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, const stmt::ForUpdate& fu) {
  Server::Impl* d = s_->d();
  QString why;
  const QString probe = stmt::rowProbe(text, why);
  if (probe.isEmpty()) {
    if (fu.present) refuse(why, sql_);
    return;
  }
  Translated tr;
  try {
    tr = translate(probe, ctx);
  } catch (const ETranslate& e) {
    if (fu.present) refuse(e.what, sql_);
    return;
  }
  static const QRegularExpression target(QStringLiteral("FROM\\s+\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""));
  const auto m = target.match(tr.sql);
  if (!m.hasMatch()) {
    if (fu.present) refuse(QStringLiteral("FOR UPDATE of a dictionary view"), sql_);
    return;
  }
  const QString table = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) + u'.' +
                        m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  const int me = s_->ctx().sid;
  auto othersHoldRows = [d, &table, me] {
    const auto t = d->locks.rows.find(table);
    if (t == d->locks.rows.end()) return false;
    for (const auto& [rid, sid] : t->second) if (sid != me) return true;
    return false;
  };
  if (!fu.present && !othersHoldRows()) return;
  if (fu.wait == stmt::ForUpdate::SkipLocked) refuse(QStringLiteral("FOR UPDATE SKIP LOCKED"), sql_);
  const WaitRule rule = fu.wait == stmt::ForUpdate::NoWait ? WaitRule{0, 54}
                        : fu.wait == stmt::ForUpdate::Seconds ? WaitRule{qint64(fu.seconds) * 1000, 30006}
                        : defaultWait();
  if (fu.present && !opt.autoCommit) takeTable(g, table, store::TmRowExclusive, rule);
  const QString consistent = s_->store().readConsistent(tr.sql, false);
  std::vector<qint64> rows;
  auto holderNow = [&]() -> int {
    rows.clear();
    int holder = 0;
    sqlite3_stmt* st = nullptr;
    const QByteArray utf = consistent.toUtf8();
    if (sqlite3_prepare_v2(s_->conn(), utf.constData(), utf.size(), &st, nullptr) != SQLITE_OK) {
      if (fu.present) fail(SQLITE_ERROR);
      return 0;
    }
    std::swap(st, stmt_);
    bindAll(tr.bindOrder, binds, opt.iterations > 0 ? 0 : -1);
    std::swap(st, stmt_);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const qint64 r = sqlite3_column_int64(st, 0);
      rows.push_back(r);
      if (!holder) holder = d->locks.rowHolder(table, r, me);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(rc);
    return holder;
  };
  waitUntilFree(g, holderNow, table, 0, rule);
  if (fu.present && !opt.autoCommit) s_->store().lockRows(table, rows);
}

void SimCursor::describe() {
  const int n = sqlite3_column_count(stmt_);
  cols_.clear();
  conv_.clear();
  for (int i = 0; i < n; ++i) {
    drv::ColumnDesc c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
    const char* decl = sqlite3_column_decltype(stmt_, i);
    const char* tab = sqlite3_column_table_name(stmt_, i);
    const char* org = sqlite3_column_origin_name(stmt_, i);
    const char* dbn = sqlite3_column_database_name(stmt_, i);
    Conv cv = cText;
    const QString declared = columnTypes_.value(i);
    if (decl) {
      describeType(QString::fromUtf8(decl), c);
    } else if (!declared.isEmpty()) {
      describeType(declared == QLatin1String("VARCHAR2") ? declared + QStringLiteral("(4000)") : declared, c);
    } else if (c.name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0 || (org && strcmp(org, "rowid") == 0)) {
      describeType(QStringLiteral("ROWID"), c);
      c.name = QStringLiteral("ROWID");
      cv = cRowId;
    } else {
      // an expression: its first value tells the type; dates are stored as
      // "YYYY-MM-DD HH:MI:SS" text
      const int t = pending_ ? sqlite3_column_type(stmt_, i) : SQLITE_NULL;
      bool isDate = false;
      if (t == SQLITE_TEXT && sqlite3_column_bytes(stmt_, i) == 19) {
        static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        isDate = re.match(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)))).hasMatch();
      }
      describeType(isDate ? QStringLiteral("DATE")
                   : t == SQLITE_INTEGER || t == SQLITE_FLOAT ? QStringLiteral("NUMBER")
                   : t == SQLITE_BLOB && simIsExactNumber(sqlite3_column_blob(stmt_, i), sqlite3_column_bytes(stmt_, i)) ? QStringLiteral("NUMBER")
                   : t == SQLITE_BLOB ? QStringLiteral("RAW(2000)") : QStringLiteral("VARCHAR2(4000)"), c);
    }
    if (tab && org && dbn && strcmp(dbn, "main") != 0) {
      c.baseOwner = QString::fromUtf8(dbn);
      c.baseTable = QString::fromUtf8(tab);
      c.baseColumn = QString::fromUtf8(org);
    }
    if (cv != cRowId) {
      switch (c.type) {
        case FieldType::ftFMTBcd: cv = cDecimal; break;
        case FieldType::ftFloat: cv = cFloat; break;
        case FieldType::ftDateTime: case FieldType::ftOraTimeStamp: cv = cDate; break;
        case FieldType::ftVarBytes: case FieldType::ftBytes: case FieldType::ftBlob: cv = cBytes; break;
        case FieldType::ftOraClob: cv = cClob; break;
        case FieldType::ftOraBlob: cv = cBlob; break;
        default: cv = cText;
      }
    }
    cols_.push_back(c);
    conv_.push_back(cv);
  }
}

namespace {
// "YYYY-MM-DD HH:MM:SS" -> msecs since the epoch, read as UTC
bool fastDate(const char* p, int n, qint64& out) {
  if (n < 10) return false;
  auto dg = [&](int i, int k) { int v = 0; for (int j = 0; j < k; ++j) { if (p[i + j] < '0' || p[i + j] > '9') return -1; v = v * 10 + (p[i + j] - '0'); } return v; };
  const int Y = dg(0, 4), M = dg(5, 2), D = dg(8, 2);
  int h = 0, mi = 0, s = 0;
  if (Y < 0 || M < 1 || D < 1) return false;
  if (n >= 19) { h = dg(11, 2); mi = dg(14, 2); s = dg(17, 2); if (h < 0 || mi < 0 || s < 0) return false; }
  const qint64 days = QDate(Y, M, D).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
  out = (days * 86400 + h * 3600 + mi * 60 + s) * 1000;
  // a TIMESTAMP's fraction: its milliseconds
  if (n > 20 && p[19] == '.') {
    int msv = 0, k = 0;
    for (; k < 3; ++k) msv = msv * 10 + (20 + k < n && p[20 + k] >= '0' && p[20 + k] <= '9' ? p[20 + k] - '0' : 0);
    out += msv;
  }
  return true;
}
}  // namespace

int SimCursor::fetch(RowStore& into, int maxRows) {
  if (done_) return 0;
  int got = 0;
  // A scripted answer may hold no rows at all.
  if (!scripted_.empty() || !stmt_) {
    while (got < maxRows && scriptedPos_ < scripted_.size()) {
      const QVariantList& r = scripted_[scriptedPos_++];
      into.beginRow();
      for (int i = 0; i < int(cols_.size()); ++i) {
        const QVariant v = r.value(i);
        if (!v.isValid() || v.isNull()) { into.addNull(); continue; }
        switch (cols_[size_t(i)].type) {
          case FieldType::ftFMTBcd: { const QByteArray b = v.toString().toLatin1(); into.addDecimal(b.constData(), uint32_t(b.size())); break; }
          case FieldType::ftFloat: into.addDouble(v.toDouble()); break;
          case FieldType::ftDateTime: case FieldType::ftOraTimeStamp: {
            QDateTime dt;
            if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
            else simStoredDate(v.toString(), dt);
            into.addDateTime(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
            break;
          }
          case FieldType::ftVarBytes: case FieldType::ftOraBlob: case FieldType::ftBlob: { const QByteArray b = v.toByteArray(); into.addBytes(b.constData(), uint32_t(b.size())); break; }
          default: into.addText(v.toString());
        }
      }
      into.endRow();
      ++got;
    }
    if (scriptedPos_ >= scripted_.size()) done_ = true;
    return got;
  }
  auto g = s_->enter();
  privs::SessionScope privScope(s_->d(), s_->ctx());
  SimSession::CallScope callScope(*s_, timeoutMs_);
  ++s_->live().stats.userCalls;
  const int n = int(cols_.size());
  while (got < maxRows) {
    if (!pending_) {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_DONE) { done_ = true; break; }
      if (rc != SQLITE_ROW) fail(rc);
    }
    pending_ = false;
    into.beginRow();
    for (int i = 0; i < n; ++i) {
      const int t = sqlite3_column_type(stmt_, i);
      if (t == SQLITE_NULL) { into.addNull(); continue; }
      switch (conv_[size_t(i)]) {
        case cDecimal:
          if (t == SQLITE_INTEGER) into.addInt(sqlite3_column_int64(stmt_, i));
          else if (t == SQLITE_FLOAT) {
            // shortest text that reads back as the same double
            char buf[40];
            const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(stmt_, i));
            const uint32_t len = uint32_t(r.ptr - buf);
            SimDecimal d;
            if (std::memchr(buf, 'e', len) && simDecimalParse(QString::fromLatin1(buf, int(len)), d)) {
              // 1e+22 is written out, as Oracle's client shows a NUMBER
              const QByteArray b = simDecimalText(d, false).toLatin1();
              into.addDecimal(b.constData(), uint32_t(b.size()));
            } else {
              into.addDecimal(buf, len);
            }
          } else if (t == SQLITE_BLOB) {
            // a number only the exact form holds
            SimDecimal d;
            if (simDecimalFromKey(sqlite3_column_blob(stmt_, i), sqlite3_column_bytes(stmt_, i), d)) {
              const QByteArray b = simDecimalText(d, false).toLatin1();
              into.addDecimal(b.constData(), uint32_t(b.size()));
            } else {
              // digits the dictionary keeps as bytes, beyond SQLite's numeric conversions
              into.addDecimal(static_cast<const char*>(sqlite3_column_blob(stmt_, i)), uint32_t(sqlite3_column_bytes(stmt_, i)));
            }
          } else {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            into.addDecimal(p, uint32_t(sqlite3_column_bytes(stmt_, i)));
          }
          break;
        case cFloat: into.addDouble(sqlite3_column_double(stmt_, i)); break;
        case cDate: {
          const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
          qint64 ms = 0;
          if (fastDate(p, sqlite3_column_bytes(stmt_, i), ms)) into.addDateTime(ms);
          else into.addNull();
          break;
        }
        case cBytes: {
          const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
          into.addBytes(p, uint32_t(sqlite3_column_bytes(stmt_, i)));
          break;
        }
        case cRowId: {
          char buf[24];
          const int len = snprintf(buf, sizeof buf, "%lld", static_cast<long long>(sqlite3_column_int64(stmt_, i)));
          into.addText(buf, uint32_t(len));
          break;
        }
        case cClob: case cBlob: {
          const bool chars = conv_[size_t(i)] == cClob;
          const char* p = chars ? reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)) : static_cast<const char*>(sqlite3_column_blob(stmt_, i));
          const int len = sqlite3_column_bytes(stmt_, i);
          if (deferLobs_) into.addLob(std::make_shared<SimLob>(QByteArray(p, len), chars));
          else if (chars) into.addText(p, uint32_t(len));
          else into.addBytes(p, uint32_t(len));
          break;
        }
        default: {
          SimDecimal d;
          if (t == SQLITE_BLOB && simDecimalFromKey(sqlite3_column_blob(stmt_, i), sqlite3_column_bytes(stmt_, i), d)) {
            // a number in a column its first row took for text
            const QByteArray b = simDecimalText(d, true).toLatin1();
            into.addText(b.constData(), uint32_t(b.size()));
            break;
          }
          const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
          into.addText(p, uint32_t(sqlite3_column_bytes(stmt_, i)));
        }
      }
    }
    into.endRow();
    ++got;
  }
  return got;
}

class SimDriver : public drv::Driver {
 public:
  QString name() const override { return QStringLiteral("sim"); }
  bool handles(const QString& database) const override { return bool(Server::find(database)); }
  std::unique_ptr<drv::Session> connect(const drv::ConnectSpec& spec) override {
    std::shared_ptr<Server> srv = Server::find(spec.database);
    if (!srv) ora(12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    Server::Impl* d = srv->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    QString user = spec.user;
    if (user.startsWith(u'"') && user.endsWith(u'"') && user.size() >= 2) user = user.mid(1, user.size() - 2);
    else user = user.toUpper();
    const bool sysdba = spec.mode == AuthMode::SysDBA || spec.mode == AuthMode::SysOper;
    if (spec.osAuth || user.isEmpty()) {
      // operating-system logon: the OS user maps to OPS$KX when it exists
      user = QStringLiteral("OPS$KX");
      if (!d->users.count(user)) ora(1017, QStringLiteral("invalid username/password; logon denied"));
    } else {
      auto it = d->users.find(user);
      if (it == d->users.end() || !simPasswordMatches(it->second.password, spec.password))
        ora(1017, QStringLiteral("invalid username/password; logon denied"));
      // SYS connects with the administrative privilege only
      if (user == QLatin1String("SYS") && !sysdba) ora(28009, QStringLiteral("connection as SYS should be as SYSDBA or SYSOPER"));
      if (it->second.accountStatus.contains(QLatin1String("LOCKED"))) ora(28000, QStringLiteral("The account is locked."));
      if (it->second.accountStatus.contains(QLatin1String("EXPIRED"))) ora(28001, QStringLiteral("the password has expired"));
    }
    if (sysdba && !d->users[user].sysdba) ora(1031, QStringLiteral("insufficient privileges"));
    if (!sysdba && !privs::hasSystemPrivilege(d, user, QStringLiteral("CREATE SESSION")))
      ora(1045, QStringLiteral("user %1 lacks CREATE SESSION privilege; logon denied").arg(user));
    // AS SYSDBA the session is SYS
    return std::make_unique<SimSession>(srv, spec.mode == AuthMode::SysDBA ? QStringLiteral("SYS") : spec.mode == AuthMode::SysOper ? QStringLiteral("PUBLIC") : user, sysdba);
  }
};

}  // namespace

namespace {
struct SampleHome {
  QString folder;
  bool reset = false;
  QString sysPassword;
};
SampleHome& sampleHome() { static SampleHome h; return h; }
}  // namespace

void Server::useSampleFolder(const QString& folder, bool reset) {
  std::lock_guard<std::mutex> g(dbMutex());
  sampleHome() = SampleHome{folder, false, sampleHome().sysPassword};
  QDir dir(folder);
  if (reset && !folder.isEmpty() && dir.exists() &&
      !dir.entryList({QStringLiteral("main.db*"), QStringLiteral("s_*.db*")}, QDir::Files).isEmpty()) {
    // the old store is kept aside whole, never deleted; not while another program holds it
    const int held = store::holdFolder(folder);
    if (held < 0) return;
    try {
      simSetStoreAside(folder);
    } catch (const EDbError&) {
      // what stays is reported when the store is opened
    }
    store::releaseFolder(held);
  }
}

void Server::useSampleSysPassword(const QString& password) {
  std::lock_guard<std::mutex> g(dbMutex());
  sampleHome().sysPassword = password;
}

std::shared_ptr<Server> Server::sample() {
  static std::shared_ptr<Server> s;
  static std::once_flag once;
  // The sample behaves like the classic demo database: "scott/tiger" in any case.
  std::call_once(once, [] {
    ServerSettings st;
    st.caseSensitiveLogon = false;
    SampleHome home;
    {
      std::lock_guard<std::mutex> g(dbMutex());
      home = sampleHome();
    }
    if (!home.folder.isEmpty()) st.storeFolder = home.folder;
    st.sysPassword = home.sysPassword;
    s = makeSampleServer(st);
  });
  return s;
}

void Server::registerDatabase(const QString& name, std::shared_ptr<Server> server) {
  std::lock_guard<std::mutex> g(dbMutex());
  databases()[name.toUpper()] = std::move(server);
}

void Server::unregisterDatabase(const QString& name) {
  std::lock_guard<std::mutex> g(dbMutex());
  databases().erase(name.toUpper());
}

std::shared_ptr<Server> Server::find(const QString& name) {
  if (name.compare(QLatin1String("<SAMPLE>"), Qt::CaseInsensitive) == 0) {
    {
      std::lock_guard<std::mutex> g(dbMutex());
      auto it = databases().find(QStringLiteral("<SAMPLE>"));
      if (it != databases().end()) return it->second;
    }
    return sample();
  }
  std::lock_guard<std::mutex> g(dbMutex());
  auto it = databases().find(name.toUpper());
  return it == databases().end() ? nullptr : it->second;
}

}  // namespace kx::db::sim

namespace kx::db::drv {
void ensureSimDriver() {
  static std::once_flag once;
  std::call_once(once, [] { registerDriver(std::make_shared<sim::SimDriver>()); });
}
}  // namespace kx::db::drv
