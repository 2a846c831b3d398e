#include "platform/db/sim/instance/live.h"
#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/simprivs.h"
#include "platform/db/sim/store/locks.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim {

// The views of live state, with Oracle Database Reference's columns.
const char* const kDictInstance = R"(
TABLE V$LOCK
  ADDR RAW(8)
  KADDR RAW(8)
  SID NUMBER
  TYPE VARCHAR2(2)
  ID1 NUMBER
  ID2 NUMBER
  LMODE NUMBER
  REQUEST NUMBER
  CTIME NUMBER
  BLOCK NUMBER
  CON_ID NUMBER @12010000
TABLE V$TRANSACTION
  ADDR RAW(8)
  XIDUSN NUMBER
  XIDSLOT NUMBER
  XIDSQN NUMBER
  UBAFIL NUMBER
  UBABLK NUMBER
  UBASQN NUMBER
  UBAREC NUMBER
  STATUS VARCHAR2(16)
  START_TIME VARCHAR2(20)
  START_SCNB NUMBER
  START_SCNW NUMBER
  START_UEXT NUMBER
  START_UBAFIL NUMBER
  START_UBABLK NUMBER
  START_UBASQN NUMBER
  START_UBAREC NUMBER
  SES_ADDR RAW(8)
  FLAG NUMBER
  SPACE VARCHAR2(3)
  RECURSIVE VARCHAR2(3)
  NOUNDO VARCHAR2(3)
  PTX VARCHAR2(3)
  NAME VARCHAR2(256)
  LOG_IO NUMBER
  PHY_IO NUMBER
  CR_GET NUMBER
  CR_CHANGE NUMBER
  START_DATE DATE
  DSCN_BASE NUMBER
  DSCN_WRAP NUMBER
  START_SCN NUMBER
  DEPENDENT_SCN NUMBER
  XID RAW(8)
  PRV_XIDUSN NUMBER
  PRV_XIDSLT NUMBER
  PRV_XIDSQN NUMBER
  PTX_XIDUSN NUMBER
  PTX_XIDSLT NUMBER
  PTX_XIDSQN NUMBER
  USED_UBLK NUMBER
  USED_UREC NUMBER
  CON_ID NUMBER @12010000
TABLE V$LOCKED_OBJECT
  XIDUSN NUMBER
  XIDSLOT NUMBER
  XIDSQN NUMBER
  OBJECT_ID NUMBER
  SESSION_ID NUMBER
  ORACLE_USERNAME VARCHAR2(128)
  OS_USER_NAME VARCHAR2(128)
  PROCESS VARCHAR2(24)
  LOCKED_MODE NUMBER
  CON_ID NUMBER @12010000
TABLE V$SYSSTAT
  STATISTIC# NUMBER
  NAME VARCHAR2(64)
  CLASS NUMBER
  VALUE NUMBER
  STAT_ID NUMBER @10010000
  CON_ID NUMBER @12010000
)";

namespace instance {

namespace {

[[noreturn]] void liveError(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

// One prepared statement on the server's connection, stepped with its binds.
class LiveStmt {
 public:
  LiveStmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("The stand-in server could not read its instance views: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))),
                     EDbError::Unsupported);
  }
  ~LiveStmt() { sqlite3_finalize(st_); }
  LiveStmt(const LiveStmt&) = delete;
  LiveStmt& operator=(const LiveStmt&) = delete;
  LiveStmt& i(int n, qint64 v) { sqlite3_bind_int64(st_, n, v); return *this; }
  LiveStmt& t(int n, const QString& v) {
    if (v.isNull()) { sqlite3_bind_null(st_, n); return *this; }
    const QByteArray b = v.toUtf8();
    sqlite3_bind_text(st_, n, b.constData(), b.size(), SQLITE_TRANSIENT);
    return *this;
  }
  // An address as the other views keep theirs: the hex digits as bytes.
  LiveStmt& addr(int n, qint64 v) {
    const QByteArray b = QStringLiteral("%1").arg(v, 16, 16, QLatin1Char('0')).toUpper().toLatin1();
    sqlite3_bind_blob(st_, n, b.constData(), b.size(), SQLITE_TRANSIENT);
    return *this;
  }
  LiveStmt& null(int n) { sqlite3_bind_null(st_, n); return *this; }
  bool step() { return sqlite3_step(st_) == SQLITE_ROW; }
  void run() {
    sqlite3_step(st_);
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  qint64 int64(int c) const { return sqlite3_column_int64(st_, c); }
  QString text(int c) const {
    const auto* p = sqlite3_column_text(st_, c);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
  }
  void reset() { sqlite3_reset(st_); sqlite3_clear_bindings(st_); }

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Addresses of the state objects the views join on.
qint64 liveSessionAddr(int sid) { return 0x7F000000LL + sid * 0x1000LL; }
qint64 liveTxAddr(qint64 xid) { return 0x6E000000LL + xid * 0x100LL; }
qint64 liveLockAddr(int n) { return 0x5D000000LL + n * 0x20LL; }

bool liveNames(const QString& sql, const char* view) {
  return sql.contains(QLatin1String(view), Qt::CaseInsensitive);
}

// The object id of each "OWNER.TABLE" as DBA_OBJECTS has it.
class LiveObjectIds {
 public:
  explicit LiveObjectIds(sqlite3* db) : st_(db, "SELECT OBJECT_ID FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 "
                                            "AND OBJECT_TYPE = 'TABLE' AND SUBOBJECT_NAME IS NULL") {}
  qint64 of(const QString& owner, const QString& table) {
    const QString key = owner + u'.' + table;
    const auto it = ids_.find(key);
    if (it != ids_.end()) return it->second;
    st_.t(1, owner).t(2, table);
    const qint64 id = st_.step() ? st_.int64(0) : 0;
    st_.reset();
    ids_[key] = id;
    return id;
  }

 private:
  LiveStmt st_;
  std::map<QString, qint64> ids_;
};

void liveRefreshSessions(Server::Impl* d, qint64 now) {
  const store::LockState& L = d->locks;
  LiveStmt up(d->db, "UPDATE main.V$SESSION SET SADDR = ?2, STATUS = ?3, COMMAND = ?4, TADDR = ?5, LOCKWAIT = ?6, EVENT = ?7, "
                 "WAIT_CLASS = ?8, STATE = ?9, SECONDS_IN_WAIT = ?10 WHERE SID = ?1");
  for (const auto& [sid, s] : d->live.sessions) {
    up.i(1, sid).addr(2, liveSessionAddr(sid));
    const bool active = s->inCall && s->inCall();
    up.t(3, s->killed ? QStringLiteral("KILLED") : active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
    up.i(4, s->command);
    const auto tx = L.txs.find(sid);
    if (tx != L.txs.end()) {
      // V$TRANSACTION.ADDR: kept in the same form, so the two join
      up.addr(5, liveTxAddr(tx->second.xid));
    } else {
      up.null(5);
    }
    const auto w = L.waits.find(sid);
    if (w != L.waits.end()) {
      up.addr(6, liveLockAddr(sid));
      up.t(7, w->second.tmMode ? QStringLiteral("enq: TM - contention") : QStringLiteral("enq: TX - row lock contention"));
      up.t(8, QStringLiteral("Application")).t(9, QStringLiteral("WAITING")).i(10, (now - w->second.sinceMs) / 1000);
    } else if (active) {
      up.null(6).t(7, QStringLiteral("SQL*Net message to client")).t(8, QStringLiteral("Network")).t(9, QStringLiteral("WAITED SHORT TIME")).i(10, 0);
    } else {
      up.null(6).t(7, QStringLiteral("SQL*Net message from client")).t(8, QStringLiteral("Idle")).t(9, QStringLiteral("WAITING")).i(10, 0);
    }
    up.run();
  }
}

void liveRefreshLocks(Server::Impl* d, qint64 now) {
  const bool v12 = d->ver >= 12010000;
  d->exec(QStringLiteral("DELETE FROM main.V$LOCK"));
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$LOCK (ADDR, KADDR, SID, TYPE, ID1, ID2, LMODE, REQUEST, CTIME, BLOCK, CON_ID) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0)"
                      : "INSERT INTO main.V$LOCK (ADDR, KADDR, SID, TYPE, ID1, ID2, LMODE, REQUEST, CTIME, BLOCK) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  LiveObjectIds ids(d->db);
  int n = 0;
  for (const store::LockRow& r : d->locks.lockRows(now)) {
    ++n;
    ins.addr(1, liveLockAddr(n)).addr(2, liveLockAddr(n) + 0x10).i(3, r.sid).t(4, r.type);
    // TM: the table's object id and 0; TX: the undo segment and slot, and the sequence
    ins.i(5, r.type == QLatin1String("TM") ? ids.of(r.owner, r.table) : r.id1).i(6, r.type == QLatin1String("TM") ? 0 : r.id2);
    ins.i(7, r.lmode).i(8, r.request).i(9, r.ctime).i(10, r.block);
    ins.run();
  }
}

void liveRefreshTransactions(Server::Impl* d) {
  const bool v12 = d->ver >= 12010000;
  d->exec(QStringLiteral("DELETE FROM main.V$TRANSACTION"));
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$TRANSACTION (ADDR, XIDUSN, XIDSLOT, XIDSQN, STATUS, START_TIME, START_DATE, SES_ADDR, "
                        "USED_UBLK, USED_UREC, SPACE, RECURSIVE, NOUNDO, PTX, FLAG, CON_ID) "
                        "VALUES (?1, ?2, ?3, ?4, 'ACTIVE', ?5, ?6, ?7, ?8, ?9, 'NO', 'NO', 'NO', 'NO', 3587, 0)"
                      : "INSERT INTO main.V$TRANSACTION (ADDR, XIDUSN, XIDSLOT, XIDSQN, STATUS, START_TIME, START_DATE, SES_ADDR, "
                        "USED_UBLK, USED_UREC, SPACE, RECURSIVE, NOUNDO, PTX, FLAG) "
                        "VALUES (?1, ?2, ?3, ?4, 'ACTIVE', ?5, ?6, ?7, ?8, ?9, 'NO', 'NO', 'NO', 'NO', 3587)");
  for (const store::TxRow& r : d->locks.txRows()) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(r.startMs);
    ins.addr(1, liveTxAddr(r.xid)).i(2, r.xidusn).i(3, r.xidslot).i(4, r.xidsqn);
    // START_TIME is text in the form MM/DD/YY HH24:MI:SS
    ins.t(5, start.toString(QStringLiteral("MM/dd/yy HH:mm:ss"))).t(6, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ins.addr(7, liveSessionAddr(r.sid)).i(8, r.usedRows > 0 ? 1 : 0).i(9, r.usedRows);
    ins.run();
  }
}

void liveRefreshLockedObjects(Server::Impl* d) {
  const bool v12 = d->ver >= 12010000;
  d->exec(QStringLiteral("DELETE FROM main.V$LOCKED_OBJECT"));
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$LOCKED_OBJECT (XIDUSN, XIDSLOT, XIDSQN, OBJECT_ID, SESSION_ID, ORACLE_USERNAME, OS_USER_NAME, "
                        "PROCESS, LOCKED_MODE, CON_ID) SELECT ?1, ?2, ?3, ?4, ?5, USERNAME, OSUSER, PROCESS, ?6, 0 FROM main.V$SESSION WHERE SID = ?5"
                      : "INSERT INTO main.V$LOCKED_OBJECT (XIDUSN, XIDSLOT, XIDSQN, OBJECT_ID, SESSION_ID, ORACLE_USERNAME, OS_USER_NAME, "
                        "PROCESS, LOCKED_MODE) SELECT ?1, ?2, ?3, ?4, ?5, USERNAME, OSUSER, PROCESS, ?6 FROM main.V$SESSION WHERE SID = ?5");
  LiveObjectIds ids(d->db);
  std::map<int, store::TxRow> txs;
  for (const store::TxRow& r : d->locks.txRows()) txs[r.sid] = r;
  for (const store::LockedObjectRow& r : d->locks.lockedObjects()) {
    const store::TxRow tx = txs.count(r.sid) ? txs[r.sid] : store::TxRow{};
    ins.i(1, tx.xidusn).i(2, tx.xidslot).i(3, tx.xidsqn).i(4, ids.of(r.owner, r.table)).i(5, r.sid).i(6, r.mode);
    ins.run();
  }
}

// The counted statistics of a session, by V$STATNAME's name.
std::map<QString, qint64> liveCounted(const Counters& c, int cursorsOpen, bool current) {
  return {{QStringLiteral("user commits"), c.userCommits},
          {QStringLiteral("user rollbacks"), c.userRollbacks},
          {QStringLiteral("user calls"), c.userCalls},
          {QStringLiteral("execute count"), c.executes},
          {QStringLiteral("parse count (total)"), c.parses},
          {QStringLiteral("opened cursors cumulative"), c.cursorsOpened},
          {QStringLiteral("opened cursors current"), cursorsOpen},
          {QStringLiteral("logons cumulative"), c.logons},
          {QStringLiteral("logons current"), current ? 1 : 0}};
}

std::map<QString, qint64> liveStatNumbers(Server::Impl* d) {
  std::map<QString, qint64> out;
  LiveStmt st(d->db, "SELECT NAME, \"STATISTIC#\" FROM main.V$STATNAME");
  while (st.step()) out[st.text(0)] = st.int64(1);
  return out;
}

void liveRefreshSesstat(Server::Impl* d) {
  const auto numbers = liveStatNumbers(d);
  LiveStmt up(d->db, "UPDATE main.V$SESSTAT SET VALUE = ?3 WHERE SID = ?1 AND \"STATISTIC#\" = ?2");
  for (const auto& [sid, s] : d->live.sessions) {
    for (const auto& [name, value] : liveCounted(s->stats, s->cursorsOpen, true)) {
      const auto n = numbers.find(name);
      if (n == numbers.end()) continue;
      up.i(1, sid).i(2, n->second).i(3, value);
      up.run();
    }
  }
}

void liveRefreshSysstat(Server::Impl* d) {
  Counters total = d->live.ended;
  qint64 open = 0, current = 0;
  for (const auto& [sid, s] : d->live.sessions) {
    total.userCommits += s->stats.userCommits;
    total.userRollbacks += s->stats.userRollbacks;
    total.userCalls += s->stats.userCalls;
    total.executes += s->stats.executes;
    total.parses += s->stats.parses;
    total.cursorsOpened += s->stats.cursorsOpened;
    total.logons += s->stats.logons;
    open += s->cursorsOpen;
    if (!s->killed) ++current;
  }
  auto values = liveCounted(total, int(open), false);
  values[QStringLiteral("logons current")] = current;
  d->exec(QStringLiteral("DELETE FROM main.V$SYSSTAT"));
  const bool v10 = d->ver >= 10010000, v12 = d->ver >= 12010000;
  LiveStmt src(d->db, v10 ? "SELECT \"STATISTIC#\", NAME, CLASS, STAT_ID FROM main.V$STATNAME ORDER BY 1"
                      : "SELECT \"STATISTIC#\", NAME, CLASS, NULL FROM main.V$STATNAME ORDER BY 1");
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$SYSSTAT (\"STATISTIC#\", NAME, CLASS, VALUE, STAT_ID, CON_ID) VALUES (?1, ?2, ?3, ?4, ?5, 0)"
                : v10 ? "INSERT INTO main.V$SYSSTAT (\"STATISTIC#\", NAME, CLASS, VALUE, STAT_ID) VALUES (?1, ?2, ?3, ?4, ?5)"
                      : "INSERT INTO main.V$SYSSTAT (\"STATISTIC#\", NAME, CLASS, VALUE) VALUES (?1, ?2, ?3, ?4)");
  while (src.step()) {
    const QString name = src.text(1);
    const auto v = values.find(name);
    ins.i(1, src.int64(0)).t(2, name).i(3, src.int64(2)).i(4, v == values.end() ? 0 : v->second);
    if (v10) ins.i(5, src.int64(3));
    ins.run();
  }
}

}  // namespace

int commandType(const QString& sql) {
  const auto toks = lex::tokenize(sql);
  QStringList w;
  for (const auto& t : toks) {
    if (t.kind != lex::Tok::Ident) {
      if (w.isEmpty() && t.kind == lex::Tok::Op && t.text(sql) == QLatin1String("(")) continue;
      break;
    }
    w << t.text(sql).toUpper();
    if (w.size() == 4) break;
  }
  const QString a = w.value(0), b = w.value(1) == QLatin1String("OR") ? w.value(3) : w.value(1);
  // Oracle Database Reference, V$SESSION.COMMAND
  static const std::map<QString, int> single = {
      {QStringLiteral("INSERT"), 2}, {QStringLiteral("SELECT"), 3}, {QStringLiteral("WITH"), 3}, {QStringLiteral("UPDATE"), 6},
      {QStringLiteral("DELETE"), 7}, {QStringLiteral("LOCK"), 26}, {QStringLiteral("COMMIT"), 44}, {QStringLiteral("ROLLBACK"), 45},
      {QStringLiteral("SAVEPOINT"), 46}, {QStringLiteral("BEGIN"), 47}, {QStringLiteral("DECLARE"), 47}, {QStringLiteral("EXPLAIN"), 50},
      {QStringLiteral("CALL"), 170}, {QStringLiteral("MERGE"), 189}, {QStringLiteral("GRANT"), 17}, {QStringLiteral("REVOKE"), 18},
      {QStringLiteral("TRUNCATE"), 85}, {QStringLiteral("COMMENT"), 29}, {QStringLiteral("RENAME"), 28}};
  static const std::map<QString, int> pairs = {
      {QStringLiteral("CREATE TABLE"), 1}, {QStringLiteral("CREATE CLUSTER"), 4}, {QStringLiteral("ALTER CLUSTER"), 5},
      {QStringLiteral("DROP CLUSTER"), 8}, {QStringLiteral("CREATE INDEX"), 9}, {QStringLiteral("CREATE UNIQUE"), 9},
      {QStringLiteral("DROP INDEX"), 10}, {QStringLiteral("ALTER INDEX"), 11}, {QStringLiteral("DROP TABLE"), 12},
      {QStringLiteral("CREATE SEQUENCE"), 13}, {QStringLiteral("ALTER SEQUENCE"), 14}, {QStringLiteral("ALTER TABLE"), 15},
      {QStringLiteral("DROP SEQUENCE"), 16}, {QStringLiteral("CREATE SYNONYM"), 19}, {QStringLiteral("DROP SYNONYM"), 20},
      {QStringLiteral("CREATE VIEW"), 21}, {QStringLiteral("DROP VIEW"), 22}, {QStringLiteral("CREATE USER"), 51},
      {QStringLiteral("ALTER USER"), 43}, {QStringLiteral("DROP USER"), 53}, {QStringLiteral("ALTER SESSION"), 42},
      {QStringLiteral("ALTER SYSTEM"), 49}, {QStringLiteral("SET TRANSACTION"), 48}, {QStringLiteral("CREATE ROLE"), 52},
      {QStringLiteral("SET ROLE"), 55}, {QStringLiteral("CREATE PROCEDURE"), 24}, {QStringLiteral("CREATE TRIGGER"), 59},
      {QStringLiteral("CREATE FUNCTION"), 91}, {QStringLiteral("CREATE PACKAGE"), 94}};
  const auto p = pairs.find(a + u' ' + b);
  if (p != pairs.end()) return p->second;
  const auto s = single.find(a);
  return s == single.end() ? 0 : s->second;
}

void refreshViews(Server::Impl* d, const QString& sql) {
  if (!sql.contains(QLatin1String("V$"), Qt::CaseInsensitive)) return;
  const bool session = liveNames(sql, "V$SESSION") || liveNames(sql, "V$LOCKED_OBJECT");
  const bool lock = liveNames(sql, "V$LOCK") && (sql.contains(QRegularExpression(QStringLiteral("V\\$LOCK\\b(?!ED)"), QRegularExpression::CaseInsensitiveOption)));
  const bool tx = liveNames(sql, "V$TRANSACTION");
  const bool locked = liveNames(sql, "V$LOCKED_OBJECT");
  const bool sesstat = liveNames(sql, "V$SESSTAT") || liveNames(sql, "V$MYSTAT");
  const bool sysstat = liveNames(sql, "V$SYSSTAT");
  if (!(session || lock || tx || locked || sesstat || sysstat)) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  d->exec(QStringLiteral("BEGIN"));
  try {
    if (session) liveRefreshSessions(d, now);
    if (lock) liveRefreshLocks(d, now);
    if (tx) liveRefreshTransactions(d);
    if (locked) liveRefreshLockedObjects(d);
    if (sesstat) liveRefreshSesstat(d);
    if (sysstat) liveRefreshSysstat(d);
    d->exec(QStringLiteral("COMMIT"));
  } catch (...) {
    sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void startInstance(Server::Impl* d) {
  // the global temporary tables of the store
  d->live.tempTables.clear();
  {
    LiveStmt t(d->db, "SELECT OWNER, TABLE_NAME, DURATION FROM main.DBA_TABLES WHERE TEMPORARY = 'Y'");
    while (t.step()) {
      TempTable& x = d->live.tempTables[t.text(0) + u'.' + t.text(1)];
      x.preserveRows = t.text(2) == QLatin1String("SYS$SESSION");
      x.gen = ++d->live.tempGen;
    }
  }
  // SYS's object table, as far as the lock monitors read it: numbers and names as DBA_OBJECTS and DBA_USERS give them
  d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"OBJ$\""));
  d->exec(QStringLiteral("CREATE VIEW main.\"OBJ$\" AS SELECT O.OBJECT_ID AS \"OBJ#\", O.DATA_OBJECT_ID AS \"DATAOBJ#\", U.USER_ID AS \"OWNER#\", "
                         "O.OBJECT_NAME AS NAME, O.SUBOBJECT_NAME AS SUBNAME FROM main.DBA_OBJECTS O JOIN main.DBA_USERS U ON U.USERNAME = O.OWNER"));
  d->mainTables.insert(QStringLiteral("OBJ$"));
  // a few of the instance's background processes, each with its session
  static const char* const procs[] = {"PMON", "PSP0", "DBW0", "LGWR", "CKPT", "SMON", "RECO"};
  int sid = 1;
  for (const char* p : procs) {
    d->exec(QStringLiteral("INSERT INTO main.V$SESSION (SID, \"SERIAL#\", \"USER#\", USERNAME, COMMAND, STATUS, SERVER, SCHEMANAME, OSUSER, "
                           "PROCESS, MACHINE, PROGRAM, TYPE, LOGON_TIME, EVENT, WAIT_CLASS, STATE) "
                           "VALUES (%1, 1, 0, NULL, 0, 'ACTIVE', 'DEDICATED', 'SYS', 'oracle', '%2', '%3', 'oracle@%3 (%4)', 'BACKGROUND', "
                           "datetime('now', 'localtime'), 'rdbms ipc message', 'Idle', 'WAITING')")
                .arg(sid)
                .arg(1000 + sid)
                .arg(QString(d->settings.hostName).replace(u'\'', QStringLiteral("''")), QLatin1String(p)));
    d->exec(QStringLiteral("UPDATE main.V$PROCESS SET %1BACKGROUND = '1', PROGRAM = 'oracle@%2 (%3)' WHERE PID = %4")
                .arg(d->ver >= 11010000 ? QStringLiteral("PNAME = '%1', ").arg(QLatin1String(p)) : QString(),
                     QString(d->settings.hostName).replace(u'\'', QStringLiteral("''")), QLatin1String(p))
                .arg(sid + 10));
    ++sid;
  }
}

void sessionGone(Server::Impl* d, int sid) {
  const auto it = d->live.sessions.find(sid);
  if (it != d->live.sessions.end()) {
    const Counters& c = it->second->stats;
    Counters& e = d->live.ended;
    e.userCommits += c.userCommits;
    e.userRollbacks += c.userRollbacks;
    e.userCalls += c.userCalls;
    e.executes += c.executes;
    e.parses += c.parses;
    e.cursorsOpened += c.cursorsOpened;
    e.logons += c.logons;
    d->live.sessions.erase(it);
  }
  d->exec(QStringLiteral("DELETE FROM main.V$SESSION WHERE SID = %1").arg(sid));
}

bool alterSystem(Server::Impl* d, const QString& user, int self, const QString& sql) {
  static const QRegularExpression kill(QStringLiteral("^\\s*ALTER\\s+SYSTEM\\s+KILL\\s+SESSION\\s+'([^']*)'\\s*(IMMEDIATE|NOREPLAY|FORCE)?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto m = kill.match(sql);
  if (!m.hasMatch()) return false;
  privs::requireSystemPrivilege(d, user, QStringLiteral("ALTER SYSTEM"), sql);
  // 'sid, serial#' with an optional ', @instance'
  static const QRegularExpression ids(QStringLiteral("^\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*@\\s*(\\d+)\\s*)?$"));
  const auto im = ids.match(m.captured(1));
  if (!im.hasMatch()) liveError(26, QStringLiteral("missing or invalid session ID"), sql);
  const int sid = im.captured(1).toInt();
  const int serial = im.captured(2).toInt();
  if (im.hasCaptured(3) && im.captured(3).toInt() != 1) liveError(30, QStringLiteral("User session ID does not exist."), sql);
  if (sid == self) {
    const auto me = d->live.sessions.find(sid);
    if (me != d->live.sessions.end() && me->second->serial == serial) liveError(27, QStringLiteral("cannot kill current session"), sql);
  }
  const auto it = d->live.sessions.find(sid);
  if (it == d->live.sessions.end() || it->second->serial != serial) {
    // a background process's session is not a user session
    LiveStmt bg(d->db, "SELECT 1 FROM main.V$SESSION WHERE SID = ?1 AND \"SERIAL#\" = ?2 AND TYPE = 'BACKGROUND'");
    bg.i(1, sid).i(2, serial);
    if (bg.step()) liveError(29, QStringLiteral("session is not a user session"), sql);
    liveError(30, QStringLiteral("User session ID does not exist."), sql);
  }
  LiveSession* s = it->second;
  if (s->killed) return true;
  s->killed = true;
  if (s->inCall && s->inCall()) {
    // its call (a wait for a lock) ends with ORA-00028 and rolls back there
    if (s->interrupt) s->interrupt();
  } else if (s->endTransaction) {
    s->endTransaction();
  }
  d->locks.changed.notify_all();
  return true;
}

}  // namespace instance
}  // namespace kx::db::sim
