#include "platform/db/sim/instance/live.h"
#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/store/locks.h"
#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/sim/instance/redolog.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <tuple>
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
TABLE V$EVENT_NAME
  EVENT# NUMBER
  EVENT_ID NUMBER @10010000
  NAME VARCHAR2(64)
  PARAMETER1 VARCHAR2(64)
  PARAMETER2 VARCHAR2(64)
  PARAMETER3 VARCHAR2(64)
  WAIT_CLASS_ID NUMBER @10010000
  WAIT_CLASS# NUMBER @10010000
  WAIT_CLASS VARCHAR2(64) @10010000
  CON_ID NUMBER @12010000
TABLE V$SYSTEM_EVENT
  EVENT VARCHAR2(64)
  TOTAL_WAITS NUMBER
  TOTAL_TIMEOUTS NUMBER
  TIME_WAITED NUMBER
  AVERAGE_WAIT NUMBER
  TIME_WAITED_MICRO NUMBER @10010000
  EVENT_ID NUMBER @10010000
  WAIT_CLASS_ID NUMBER @10010000
  WAIT_CLASS# NUMBER @10010000
  WAIT_CLASS VARCHAR2(64) @10010000
  CON_ID NUMBER @12010000
TABLE V$SEGMENT_STATISTICS
  OWNER VARCHAR2(128)
  OBJECT_NAME VARCHAR2(128)
  SUBOBJECT_NAME VARCHAR2(128)
  TABLESPACE_NAME VARCHAR2(30)
  TS# NUMBER
  OBJ# NUMBER
  DATAOBJ# NUMBER
  OBJECT_TYPE VARCHAR2(18)
  STATISTIC_NAME VARCHAR2(64)
  STATISTIC# NUMBER
  VALUE NUMBER
  CON_ID NUMBER @12010000
TABLE V$SQL
  SQL_TEXT VARCHAR2(1000)
  SQL_FULLTEXT CLOB @10010000
  SQL_ID VARCHAR2(13) @10010000
  SHARABLE_MEM NUMBER
  PERSISTENT_MEM NUMBER
  RUNTIME_MEM NUMBER
  SORTS NUMBER
  LOADED_VERSIONS NUMBER
  OPEN_VERSIONS NUMBER
  USERS_OPENING NUMBER
  FETCHES NUMBER
  EXECUTIONS NUMBER
  USERS_EXECUTING NUMBER
  LOADS NUMBER
  FIRST_LOAD_TIME VARCHAR2(19)
  INVALIDATIONS NUMBER
  PARSE_CALLS NUMBER
  DISK_READS NUMBER
  BUFFER_GETS NUMBER
  ROWS_PROCESSED NUMBER
  COMMAND_TYPE NUMBER
  OPTIMIZER_MODE VARCHAR2(10)
  OPTIMIZER_COST NUMBER
  PARSING_USER_ID NUMBER
  PARSING_SCHEMA_ID NUMBER
  PARSING_SCHEMA_NAME VARCHAR2(128) @10010000
  ADDRESS RAW(8)
  HASH_VALUE NUMBER
  PLAN_HASH_VALUE NUMBER
  CHILD_NUMBER NUMBER
  MODULE VARCHAR2(64)
  ACTION VARCHAR2(64)
  CPU_TIME NUMBER
  ELAPSED_TIME NUMBER
  LAST_LOAD_TIME VARCHAR2(19)
  LAST_ACTIVE_TIME DATE @10010000
  CON_ID NUMBER @12010000
TABLE V$SQLAREA
  SQL_TEXT VARCHAR2(1000)
  SQL_FULLTEXT CLOB @10010000
  SQL_ID VARCHAR2(13) @10010000
  SHARABLE_MEM NUMBER
  PERSISTENT_MEM NUMBER
  RUNTIME_MEM NUMBER
  SORTS NUMBER
  VERSION_COUNT NUMBER
  LOADED_VERSIONS NUMBER
  OPEN_VERSIONS NUMBER
  USERS_OPENING NUMBER
  FETCHES NUMBER
  EXECUTIONS NUMBER
  USERS_EXECUTING NUMBER
  LOADS NUMBER
  FIRST_LOAD_TIME VARCHAR2(19)
  INVALIDATIONS NUMBER
  PARSE_CALLS NUMBER
  DISK_READS NUMBER
  BUFFER_GETS NUMBER
  ROWS_PROCESSED NUMBER
  COMMAND_TYPE NUMBER
  OPTIMIZER_MODE VARCHAR2(10)
  PARSING_USER_ID NUMBER
  PARSING_SCHEMA_ID NUMBER
  PARSING_SCHEMA_NAME VARCHAR2(128) @10010000
  ADDRESS RAW(8)
  HASH_VALUE NUMBER
  PLAN_HASH_VALUE NUMBER
  MODULE VARCHAR2(64)
  ACTION VARCHAR2(64)
  CPU_TIME NUMBER
  ELAPSED_TIME NUMBER
  LAST_LOAD_TIME DATE @10010000
  LAST_ACTIVE_TIME DATE @10010000
  CON_ID NUMBER @12010000
TABLE V$SQLTEXT
  ADDRESS RAW(8)
  HASH_VALUE NUMBER
  SQL_ID VARCHAR2(13) @10010000
  COMMAND_TYPE NUMBER
  PIECE NUMBER
  SQL_TEXT VARCHAR2(64)
  CON_ID NUMBER @12010000
TABLE V$OPEN_CURSOR
  SADDR RAW(8)
  SID NUMBER
  USER_NAME VARCHAR2(128)
  ADDRESS RAW(8)
  HASH_VALUE NUMBER
  SQL_ID VARCHAR2(13) @10010000
  SQL_TEXT VARCHAR2(60)
  LAST_SQL_ACTIVE_TIME DATE @11010000
  CURSOR_TYPE VARCHAR2(64) @11020000
  CON_ID NUMBER @12010000
TABLE V$ACCESS
  SID NUMBER
  OWNER VARCHAR2(64)
  OBJECT VARCHAR2(1000)
  TYPE VARCHAR2(24)
  CON_ID NUMBER @12010000
TABLE V$SPPARAMETER
  SID VARCHAR2(80)
  NAME VARCHAR2(80)
  TYPE VARCHAR2(11)
  VALUE VARCHAR2(255)
  DISPLAY_VALUE VARCHAR2(255)
  ISSPECIFIED VARCHAR2(6)
  ORDINAL NUMBER
  UPDATE_COMMENT VARCHAR2(255)
  CON_ID NUMBER @12010000
TABLE V$SGA
  NAME VARCHAR2(20)
  VALUE NUMBER
  CON_ID NUMBER @12010000
TABLE V$SGASTAT
  POOL VARCHAR2(26)
  NAME VARCHAR2(26)
  BYTES NUMBER
  CON_ID NUMBER @12010000
TABLE V$PGASTAT
  NAME VARCHAR2(64)
  VALUE NUMBER
  UNIT VARCHAR2(12)
  CON_ID NUMBER @12010000
TABLE V$LIBRARYCACHE
  NAMESPACE VARCHAR2(64)
  GETS NUMBER
  GETHITS NUMBER
  GETHITRATIO NUMBER
  PINS NUMBER
  PINHITS NUMBER
  PINHITRATIO NUMBER
  RELOADS NUMBER
  INVALIDATIONS NUMBER
  DLM_LOCK_REQUESTS NUMBER
  DLM_PIN_REQUESTS NUMBER
  DLM_PIN_RELEASES NUMBER
  DLM_INVALIDATION_REQUESTS NUMBER
  DLM_INVALIDATIONS NUMBER
  CON_ID NUMBER @12010000
TABLE V$ROWCACHE
  CACHE# NUMBER
  TYPE VARCHAR2(11)
  SUBORDINATE# NUMBER
  PARAMETER VARCHAR2(32)
  COUNT NUMBER
  USAGE NUMBER
  FIXED NUMBER
  GETS NUMBER
  GETMISSES NUMBER
  SCANS NUMBER
  SCANMISSES NUMBER
  SCANCOMPLETES NUMBER
  MODIFICATIONS NUMBER
  FLUSHES NUMBER
  DLM_REQUESTS NUMBER
  DLM_CONFLICTS NUMBER
  DLM_RELEASES NUMBER
  CON_ID NUMBER @12010000
TABLE V$SHARED_POOL_ADVICE
  SHARED_POOL_SIZE_FOR_ESTIMATE NUMBER
  SHARED_POOL_SIZE_FACTOR NUMBER
  ESTD_LC_SIZE NUMBER
  ESTD_LC_MEMORY_OBJECTS NUMBER
  ESTD_LC_TIME_SAVED NUMBER
  ESTD_LC_TIME_SAVED_FACTOR NUMBER
  ESTD_LC_LOAD_TIME NUMBER @10020000
  ESTD_LC_LOAD_TIME_FACTOR NUMBER @10020000
  ESTD_LC_MEMORY_OBJECT_HITS NUMBER
  CON_ID NUMBER @12010000
TABLE V$DB_CACHE_ADVICE
  ID NUMBER
  NAME VARCHAR2(20)
  BLOCK_SIZE NUMBER
  ADVICE_STATUS VARCHAR2(3)
  SIZE_FOR_ESTIMATE NUMBER
  SIZE_FACTOR NUMBER
  BUFFERS_FOR_ESTIMATE NUMBER
  ESTD_PHYSICAL_READ_FACTOR NUMBER
  ESTD_PHYSICAL_READS NUMBER
  ESTD_PHYSICAL_READ_TIME NUMBER @10010000
  ESTD_PCT_OF_DB_TIME_FOR_READS NUMBER @10010000
  ESTD_CLUSTER_READS NUMBER @10010000
  ESTD_CLUSTER_READ_TIME NUMBER @10010000
  CON_ID NUMBER @12010000
TABLE V$PGA_TARGET_ADVICE
  PGA_TARGET_FOR_ESTIMATE NUMBER
  PGA_TARGET_FACTOR NUMBER
  ADVICE_STATUS VARCHAR2(3)
  BYTES_PROCESSED NUMBER
  ESTD_TIME NUMBER @11010000
  ESTD_EXTRA_BYTES_RW NUMBER
  ESTD_PGA_CACHE_HIT_PERCENTAGE NUMBER
  ESTD_OVERALLOC_COUNT NUMBER
  CON_ID NUMBER @12010000
TABLE SYSTEM_PRIVILEGE_MAP
  NAME VARCHAR2(40) NOT NULL
  PROPERTY NUMBER NOT NULL
TABLE V$SYSSTAT
  STATISTIC# NUMBER
  NAME VARCHAR2(64)
  CLASS NUMBER
  VALUE NUMBER
  STAT_ID NUMBER @10010000
  CON_ID NUMBER @12010000
TABLE V$SQL_MONITOR @11010000
  KEY NUMBER
  REPORT_ID NUMBER @12010000
  STATUS VARCHAR2(19)
  USER# NUMBER
  USERNAME VARCHAR2(128)
  MODULE VARCHAR2(64)
  ACTION VARCHAR2(64)
  SERVICE_NAME VARCHAR2(64)
  CLIENT_IDENTIFIER VARCHAR2(64)
  CLIENT_INFO VARCHAR2(64)
  PROGRAM VARCHAR2(84)
  PLSQL_ENTRY_OBJECT_ID NUMBER
  PLSQL_ENTRY_SUBPROGRAM_ID NUMBER
  PLSQL_OBJECT_ID NUMBER
  PLSQL_SUBPROGRAM_ID NUMBER
  FIRST_REFRESH_TIME DATE
  LAST_REFRESH_TIME DATE
  REFRESH_COUNT NUMBER
  SID NUMBER
  PROCESS_NAME VARCHAR2(5)
  SQL_ID VARCHAR2(13)
  SQL_TEXT VARCHAR2(2000)
  IS_FULL_SQLTEXT VARCHAR2(1)
  SQL_EXEC_START DATE
  SQL_EXEC_ID NUMBER
  SQL_PLAN_HASH_VALUE NUMBER
  SQL_FULL_PLAN_HASH_VALUE NUMBER @12010000
  EXACT_MATCHING_SIGNATURE NUMBER
  FORCE_MATCHING_SIGNATURE NUMBER
  SQL_CHILD_ADDRESS RAW(8)
  SESSION_SERIAL# NUMBER
  PX_IS_CROSS_INSTANCE VARCHAR2(1)
  PX_MAXDOP NUMBER
  PX_MAXDOP_INSTANCES NUMBER
  PX_SERVERS_REQUESTED NUMBER
  PX_SERVERS_ALLOCATED NUMBER
  PX_SERVER# NUMBER
  PX_SERVER_GROUP NUMBER
  PX_SERVER_SET NUMBER
  PX_QCINST_ID NUMBER
  PX_QCSID NUMBER
  ERROR_NUMBER VARCHAR2(40)
  ERROR_FACILITY VARCHAR2(4)
  ERROR_MESSAGE VARCHAR2(256)
  ELAPSED_TIME NUMBER
  QUEUING_TIME NUMBER
  CPU_TIME NUMBER
  FETCHES NUMBER
  BUFFER_GETS NUMBER
  DISK_READS NUMBER
  DIRECT_WRITES NUMBER
  IO_INTERCONNECT_BYTES NUMBER
  PHYSICAL_READ_REQUESTS NUMBER
  PHYSICAL_READ_BYTES NUMBER
  PHYSICAL_WRITE_REQUESTS NUMBER
  PHYSICAL_WRITE_BYTES NUMBER
  APPLICATION_WAIT_TIME NUMBER
  CONCURRENCY_WAIT_TIME NUMBER
  CLUSTER_WAIT_TIME NUMBER
  USER_IO_WAIT_TIME NUMBER
  PLSQL_EXEC_TIME NUMBER
  JAVA_EXEC_TIME NUMBER
  CON_ID NUMBER @12010000
TABLE V$SQL_PLAN
  ADDRESS RAW(8)
  HASH_VALUE NUMBER
  SQL_ID VARCHAR2(13)
  PLAN_HASH_VALUE NUMBER
  FULL_PLAN_HASH_VALUE NUMBER @12010000
  CHILD_ADDRESS RAW(8)
  CHILD_NUMBER NUMBER
  TIMESTAMP DATE
  OPERATION VARCHAR2(120)
  OPTIONS VARCHAR2(120)
  OBJECT_NODE VARCHAR2(160)
  OBJECT# NUMBER
  OBJECT_OWNER VARCHAR2(128)
  OBJECT_NAME VARCHAR2(128)
  OBJECT_ALIAS VARCHAR2(261)
  OBJECT_TYPE VARCHAR2(80)
  OPTIMIZER VARCHAR2(80)
  ID NUMBER
  PARENT_ID NUMBER
  DEPTH NUMBER
  POSITION NUMBER
  SEARCH_COLUMNS NUMBER
  COST NUMBER
  CARDINALITY NUMBER
  BYTES NUMBER
  OTHER_TAG VARCHAR2(140)
  PARTITION_START VARCHAR2(256)
  PARTITION_STOP VARCHAR2(256)
  PARTITION_ID NUMBER
  OTHER VARCHAR2(4000)
  DISTRIBUTION VARCHAR2(80)
  CPU_COST NUMBER
  IO_COST NUMBER
  TEMP_SPACE NUMBER
  ACCESS_PREDICATES VARCHAR2(4000)
  FILTER_PREDICATES VARCHAR2(4000)
  PROJECTION VARCHAR2(4000)
  TIME NUMBER
  QBLOCK_NAME VARCHAR2(128)
  REMARKS VARCHAR2(4000)
  CON_ID NUMBER @12010000
TABLE KX_RDS_FILES
  FILENAME VARCHAR2(4000)
  TYPE VARCHAR2(9)
  FILESIZE NUMBER
  MTIME DATE
TABLE KX_RDS_TEXT
  TEXT VARCHAR2(4000)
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
  // The same at the next parameter, counting from 1 after each run.
  LiveStmt& ni(qint64 v) { return i(next_++, v); }
  LiveStmt& nt(const QString& v) { return t(next_++, v); }
  LiveStmt& naddr(qint64 v) { return addr(next_++, v); }
  bool step() { return sqlite3_step(st_) == SQLITE_ROW; }
  void run() {
    sqlite3_step(st_);
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    next_ = 1;
  }
  qint64 int64(int c) const { return sqlite3_column_int64(st_, c); }
  QString text(int c) const {
    const auto* p = sqlite3_column_text(st_, c);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
  }
  void reset() { sqlite3_reset(st_); sqlite3_clear_bindings(st_); }

 private:
  sqlite3_stmt* st_ = nullptr;
  int next_ = 1;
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

// The wait events the stand-in knows: the enqueues the performance windows
// total, and the idle waits of its sessions. Only events waited for show in
// V$SYSTEM_EVENT.
struct LiveEvent {
  const char* name;
  const char* p1;
  const char* p2;
  const char* p3;
  const char* waitClass;
};
const LiveEvent kLiveEvents[] = {
    {"enq: TX - row lock contention", "name|mode", "usn<<16 | slot", "sequence", "Application"},
    {"enq: TM - contention", "name|mode", "object #", "table/partition", "Application"},
    {"enq: RO - contention", "name|mode", "2", "0", "Application"},
    {"enq: RO - fast object reuse", "name|mode", "2", "0", "Application"},
    {"enq: KO - fast object checkpoint", "name|mode", "2", "0", "Application"},
    {"enq: PW - flush prewarm buffers", "name|mode", "0", "0", "Application"},
    {"SQL*Net message to client", "driver id", "#bytes", "", "Network"},
    {"SQL*Net message from client", "driver id", "#bytes", "", "Idle"},
    {"rdbms ipc message", "timeout", "", "", "Idle"},
};

qint64 liveWaitClassId(const QString& c) { return qHash(c) & 0x7fffffff; }
int liveWaitClassNo(const QString& c) {
  return c == QLatin1String("Application") ? 1 : c == QLatin1String("Network") ? 7 : c == QLatin1String("Idle") ? 6 : 0;
}

void liveRefreshSystemEvents(Server::Impl* d) {
  d->exec(QStringLiteral("DELETE FROM main.V$SYSTEM_EVENT"));
  const bool v10 = d->ver >= 10010000, v12 = d->ver >= 12010000;
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$SYSTEM_EVENT (EVENT, TOTAL_WAITS, TOTAL_TIMEOUTS, TIME_WAITED, AVERAGE_WAIT, TIME_WAITED_MICRO, "
                            "EVENT_ID, WAIT_CLASS_ID, \"WAIT_CLASS#\", WAIT_CLASS, CON_ID) VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0)"
                    : v10 ? "INSERT INTO main.V$SYSTEM_EVENT (EVENT, TOTAL_WAITS, TOTAL_TIMEOUTS, TIME_WAITED, AVERAGE_WAIT, TIME_WAITED_MICRO, "
                            "EVENT_ID, WAIT_CLASS_ID, \"WAIT_CLASS#\", WAIT_CLASS) VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                          : "INSERT INTO main.V$SYSTEM_EVENT (EVENT, TOTAL_WAITS, TOTAL_TIMEOUTS, TIME_WAITED, AVERAGE_WAIT) VALUES (?1, ?2, 0, ?3, ?4)");
  auto add = [&](const LiveEvent& e, qint64 waits, qint64 waitedMs) {
    if (waits <= 0) return;
    const QString name = QLatin1String(e.name), cls = QLatin1String(e.waitClass);
    // TIME_WAITED and AVERAGE_WAIT in hundredths of a second
    ins.t(1, name).i(2, waits).i(3, waitedMs / 10).i(4, waitedMs / 10 / waits);
    if (v10) ins.i(5, waitedMs * 1000).i(6, qHash(name) & 0x7fffffff).i(7, liveWaitClassId(cls)).i(8, liveWaitClassNo(cls)).t(9, cls);
    ins.run();
  };
  add(kLiveEvents[0], d->live.rowLockWaits, d->live.rowLockWaitMs);
  add(kLiveEvents[1], d->live.tableLockWaits, d->live.tableLockWaitMs);
}

void liveRefreshSegmentStatistics(Server::Impl* d) {
  d->exec(QStringLiteral("DELETE FROM main.V$SEGMENT_STATISTICS"));
  static const char* const names[] = {"logical reads", "buffer busy waits", "db block changes", "physical reads", "physical writes",
                                      "physical reads direct", "physical writes direct", "ITL waits", "row lock waits", "space used",
                                      "space allocated", "segment scans"};
  const bool v12 = d->ver >= 12010000;
  // every table and index with storage (not temporary, not external), with its space where a segment is recorded
  // tablespace names repeat in every container: the number is the one of the server's own container
  const int con = !v12 ? 0 : d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0;
  const QByteArray segSql = QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, O.SUBOBJECT_NAME, COALESCE(T.TABLESPACE_NAME, I.TABLESPACE_NAME), O.OBJECT_TYPE, "
                       "O.OBJECT_ID, O.DATA_OBJECT_ID, (SELECT \"TS#\" FROM main.V$TABLESPACE V WHERE V.NAME = COALESCE(T.TABLESPACE_NAME, I.TABLESPACE_NAME)%1), "
                       "(SELECT SUM(S.BYTES) FROM main.DBA_SEGMENTS S WHERE S.OWNER = O.OWNER AND S.SEGMENT_NAME = O.OBJECT_NAME "
                       "AND S.SEGMENT_TYPE = O.OBJECT_TYPE) FROM main.DBA_OBJECTS O "
                       "LEFT JOIN main.DBA_TABLES T ON O.OBJECT_TYPE = 'TABLE' AND T.OWNER = O.OWNER AND T.TABLE_NAME = O.OBJECT_NAME "
                       "LEFT JOIN main.DBA_INDEXES I ON O.OBJECT_TYPE = 'INDEX' AND I.OWNER = O.OWNER AND I.INDEX_NAME = O.OBJECT_NAME "
                       "WHERE O.OBJECT_TYPE IN ('TABLE', 'INDEX') AND O.SUBOBJECT_NAME IS NULL AND COALESCE(O.TEMPORARY, 'N') = 'N' "
                       "AND COALESCE(T.TABLESPACE_NAME, I.TABLESPACE_NAME) IS NOT NULL")
                                .arg(v12 ? QStringLiteral(" AND V.CON_ID = %1").arg(con) : QString())
                                .toUtf8();
  LiveStmt segs(d->db, segSql.constData());
  LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$SEGMENT_STATISTICS (OWNER, OBJECT_NAME, SUBOBJECT_NAME, TABLESPACE_NAME, \"TS#\", \"OBJ#\", \"DATAOBJ#\", "
                            "OBJECT_TYPE, STATISTIC_NAME, \"STATISTIC#\", VALUE, CON_ID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
                          : "INSERT INTO main.V$SEGMENT_STATISTICS (OWNER, OBJECT_NAME, SUBOBJECT_NAME, TABLESPACE_NAME, \"TS#\", \"OBJ#\", \"DATAOBJ#\", "
                            "OBJECT_TYPE, STATISTIC_NAME, \"STATISTIC#\", VALUE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  while (segs.step()) {
    const QString owner = segs.text(0), name = segs.text(1), type = segs.text(4);
    int n = 0;
    for (const char* st : names) {
      const QString stat = QLatin1String(st);
      qint64 value = 0;
      if (stat == QLatin1String("row lock waits") && type == QLatin1String("TABLE")) {
        const auto w = d->live.rowLockWaitsBy.find(owner + u'.' + name);
        if (w != d->live.rowLockWaitsBy.end()) value = w->second;
      } else if (stat == QLatin1String("space allocated")) {
        value = segs.int64(8);
      }
      ins.t(1, owner).t(2, name).t(3, segs.text(2)).t(4, segs.text(3)).i(5, segs.int64(7)).i(6, segs.int64(5)).i(7, segs.int64(6)).t(8, type);
      ins.t(9, stat).i(10, n++).i(11, value);
      if (v12) ins.i(12, con);
      ins.run();
    }
  }
}

// Optional columns of a view by the release they came in.
QString liveCols(Server::Impl* d, const QStringList& always, const std::vector<std::pair<const char*, int>>& later) {
  QStringList c = always;
  for (const auto& [name, since] : later)
    if (d->ver >= since) c << QLatin1String(name);
  return c.join(QStringLiteral(", "));
}

void liveRefreshSqlArea(Server::Impl* d, bool sql, bool area, bool text) {
  if (sql) d->exec(QStringLiteral("DELETE FROM main.V$SQL"));
  if (area) d->exec(QStringLiteral("DELETE FROM main.V$SQLAREA"));
  if (text) d->exec(QStringLiteral("DELETE FROM main.V$SQLTEXT"));
  // sessions with the statement open now
  std::map<QString, int> opening;
  for (const auto& [sid, s] : d->live.sessions)
    for (const QString& c : s->cursors) ++opening[c];
  const QStringList common = {QStringLiteral("SQL_TEXT"), QStringLiteral("SHARABLE_MEM"), QStringLiteral("PERSISTENT_MEM"), QStringLiteral("RUNTIME_MEM"),
                              QStringLiteral("SORTS"), QStringLiteral("LOADED_VERSIONS"), QStringLiteral("OPEN_VERSIONS"), QStringLiteral("USERS_OPENING"),
                              QStringLiteral("FETCHES"), QStringLiteral("EXECUTIONS"), QStringLiteral("USERS_EXECUTING"), QStringLiteral("LOADS"),
                              QStringLiteral("FIRST_LOAD_TIME"), QStringLiteral("INVALIDATIONS"), QStringLiteral("PARSE_CALLS"), QStringLiteral("DISK_READS"),
                              QStringLiteral("BUFFER_GETS"), QStringLiteral("ROWS_PROCESSED"), QStringLiteral("COMMAND_TYPE"), QStringLiteral("OPTIMIZER_MODE"),
                              QStringLiteral("PARSING_USER_ID"), QStringLiteral("PARSING_SCHEMA_ID"), QStringLiteral("ADDRESS"), QStringLiteral("HASH_VALUE"),
                              QStringLiteral("PLAN_HASH_VALUE"), QStringLiteral("CPU_TIME"), QStringLiteral("ELAPSED_TIME")};
  const std::vector<std::pair<const char*, int>> later = {{"SQL_FULLTEXT", 10010000}, {"SQL_ID", 10010000}, {"PARSING_SCHEMA_NAME", 10010000},
                                                          {"LAST_ACTIVE_TIME", 10010000}, {"CON_ID", 12010000}};
  auto insertSql = [&](const char* view, const QStringList& extra) -> QString {
    QStringList cols = common + extra;
    QStringList ph;
    const QString all = liveCols(d, cols, later);
    for (int i = 0; i < all.count(u',') + 1; ++i) ph << QStringLiteral("?%1").arg(i + 1);
    return QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)").arg(QLatin1String(view), all, ph.join(QStringLiteral(", ")));
  };
  const QString sqlIns = insertSql("V$SQL", {QStringLiteral("CHILD_NUMBER"), QStringLiteral("LAST_LOAD_TIME")});
  const QString areaIns = insertSql("V$SQLAREA", {QStringLiteral("VERSION_COUNT")});
  std::unique_ptr<LiveStmt> si, ai;
  if (sql) si = std::make_unique<LiveStmt>(d->db, sqlIns.toUtf8().constData());
  if (area) ai = std::make_unique<LiveStmt>(d->db, areaIns.toUtf8().constData());
  std::unique_ptr<LiveStmt> ti;
  if (text)
    ti = std::make_unique<LiveStmt>(d->db, (QStringLiteral("INSERT INTO main.V$SQLTEXT (%1) VALUES (?1, ?2, ?3, ?4, ?5%2)")
                                               .arg(liveCols(d, {QStringLiteral("ADDRESS"), QStringLiteral("HASH_VALUE"), QStringLiteral("COMMAND_TYPE"),
                                                                 QStringLiteral("PIECE"), QStringLiteral("SQL_TEXT")},
                                                             {{"SQL_ID", 10010000}, {"CON_ID", 12010000}}),
                                                    QString(d->ver >= 10010000 ? QStringLiteral(", ?6") : QString()) +
                                                        (d->ver >= 12010000 ? QStringLiteral(", 0") : QString())))
                                                  .toUtf8()
                                                  .constData());
  for (const auto& area : d->live.sqlArea) {
    // named references: lambdas may not capture structured bindings (C++20 as clang reads it)
    const auto& txt = area.first;
    const auto& e = area.second;
    auto fill = [&](LiveStmt& st, const QVariantList& extra) {
      st.nt(txt.left(1000)).ni(12000 + txt.size()).ni(4000).ni(8000).ni(0).ni(1);
      const int open = opening.count(txt) ? opening[txt] : 0;
      st.ni(open > 0 ? 1 : 0).ni(open).ni(0).ni(e.executions).ni(0).ni(1).nt(e.firstLoad).ni(0);
      st.ni(e.parseCalls).ni(0).ni(0).ni(0).ni(e.commandType).nt(QStringLiteral("ALL_ROWS"));
      st.ni(e.parsingUserId).ni(e.parsingUserId).naddr(e.address).ni(e.hash).ni(0).ni(0).ni(0);
      for (const QVariant& v : extra) {
        if (v.typeId() == QMetaType::QString) st.nt(v.toString());
        else st.ni(v.toLongLong());
      }
      if (d->ver >= 10010000) {
        st.nt(txt).nt(e.sqlId).nt(e.parsingSchema);
        st.nt(QDateTime::fromMSecsSinceEpoch(e.lastActiveMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
      }
      if (d->ver >= 12010000) st.ni(0);
      st.run();
    };
    if (si) fill(*si, {qint64(0), e.firstLoad});
    if (ai) fill(*ai, {qint64(1)});
    if (ti) {
      // 64-byte pieces; a character is never split between two
      const QByteArray all = txt.toUtf8();
      int piece = 0, at = 0;
      while (at < all.size()) {
        int end = std::min<int>(at + 64, all.size());
        while (end < all.size() && end > at && (uchar(all[end]) & 0xC0) == 0x80) --end;
        ti->addr(1, e.address).i(2, e.hash).i(3, e.commandType).i(4, piece++).t(5, QString::fromUtf8(all.mid(at, end - at)));
        if (d->ver >= 10010000) ti->t(6, e.sqlId);
        ti->run();
        at = end;
      }
    }
  }
}

// The objects a statement names: what it reads, and the table it changes.
QStringList liveStatementObjects(const QString& sql) {
  QStringList refs = queryReferences(sql);
  static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|MERGE\\s+INTO)\\s+((?:\"[^\"]+\"|\\w+)(?:\\s*\\.\\s*(?:\"[^\"]+\"|\\w+))?)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = target.match(sql);
  if (m.hasMatch()) {
    QStringList parts;
    for (QString p : m.captured(1).split(u'.')) {
      p = p.trimmed();
      parts << (p.startsWith(u'"') ? p.mid(1, p.size() - 2) : p.toUpper());
    }
    const QString t = parts.join(u'.');
    if (!refs.contains(t)) refs.prepend(t);
  }
  return refs;
}

void liveRefreshCursors(Server::Impl* d, bool cursors, bool access) {
  if (cursors) d->exec(QStringLiteral("DELETE FROM main.V$OPEN_CURSOR"));
  if (access) d->exec(QStringLiteral("DELETE FROM main.V$ACCESS"));
  std::unique_ptr<LiveStmt> ci, ai;
  if (cursors) {
    const QString cols = liveCols(d, {QStringLiteral("SADDR"), QStringLiteral("SID"), QStringLiteral("USER_NAME"), QStringLiteral("ADDRESS"),
                                      QStringLiteral("HASH_VALUE"), QStringLiteral("SQL_TEXT")},
                                  {{"SQL_ID", 10010000}, {"LAST_SQL_ACTIVE_TIME", 11010000}, {"CURSOR_TYPE", 11020000}, {"CON_ID", 12010000}});
    QStringList ph;
    for (int i = 0; i <= cols.count(u','); ++i) ph << QStringLiteral("?%1").arg(i + 1);
    ci = std::make_unique<LiveStmt>(d->db, QStringLiteral("INSERT INTO main.V$OPEN_CURSOR (%1) VALUES (%2)").arg(cols, ph.join(QStringLiteral(", "))).toUtf8().constData());
  }
  if (access)
    ai = std::make_unique<LiveStmt>(d->db, d->ver >= 12010000 ? "INSERT INTO main.V$ACCESS (SID, OWNER, OBJECT, TYPE, CON_ID) SELECT ?1, ?2, ?3, ?4, 0 "
                                                                "WHERE NOT EXISTS (SELECT 1 FROM main.V$ACCESS WHERE SID = ?1 AND OWNER = ?2 AND OBJECT = ?3)"
                                                              : "INSERT INTO main.V$ACCESS (SID, OWNER, OBJECT, TYPE) SELECT ?1, ?2, ?3, ?4 "
                                                                "WHERE NOT EXISTS (SELECT 1 FROM main.V$ACCESS WHERE SID = ?1 AND OWNER = ?2 AND OBJECT = ?3)");
  LiveStmt user(d->db, "SELECT USERNAME, SCHEMANAME FROM main.V$SESSION WHERE SID = ?1");
  LiveStmt kind(d->db, "SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME IS NULL AND OBJECT_TYPE IN "
                       "('TABLE', 'VIEW', 'SYNONYM', 'SEQUENCE', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE') "
                       "ORDER BY CASE OBJECT_TYPE WHEN 'TABLE' THEN 0 WHEN 'VIEW' THEN 1 ELSE 2 END LIMIT 1");
  for (const auto& [sid, s] : d->live.sessions) {
    user.i(1, sid);
    const bool found = user.step();
    const QString name = found ? user.text(0) : QString(), schema = found ? user.text(1) : QString();
    user.reset();
    for (const QString& c : s->cursors) {
      const auto e = d->live.sqlArea.find(c);
      if (e == d->live.sqlArea.end()) continue;
      if (ci) {
        ci->naddr(liveSessionAddr(sid)).ni(sid).nt(name).naddr(e->second.address).ni(e->second.hash).nt(c.left(60));
        if (d->ver >= 10010000) ci->nt(e->second.sqlId);
        if (d->ver >= 11010000) ci->nt(QDateTime::fromMSecsSinceEpoch(e->second.lastActiveMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (d->ver >= 11020000) ci->nt(c == s->cursors.last() ? QStringLiteral("OPEN") : QStringLiteral("SESSION CURSOR CACHED"));
        if (d->ver >= 12010000) ci->ni(0);
        ci->run();
      }
      if (ai) {
        for (const QString& ref : liveStatementObjects(c)) {
          QString owner = ref.contains(u'.') ? ref.section(u'.', 0, 0) : schema;
          const QString object = ref.contains(u'.') ? ref.section(u'.', 1) : ref;
          kind.t(1, owner).t(2, object);
          QString type = kind.step() ? kind.text(0) : QString();
          kind.reset();
          if (type.isEmpty() && !ref.contains(u'.')) {
            owner = QStringLiteral("PUBLIC");
            kind.t(1, owner).t(2, object);
            type = kind.step() ? kind.text(0) : QString();
            kind.reset();
          }
          if (type.isEmpty()) continue;
          ai->i(1, sid).t(2, owner).t(3, object).t(4, type);
          ai->run();
        }
      }
    }
  }
}

// A parameter's value as the instance runs with it.
qint64 liveParameter(Server::Impl* d, const char* name, qint64 fallback) {
  LiveStmt st(d->db, "SELECT VALUE FROM main.V$SYSTEM_PARAMETER WHERE NAME = ?1");
  st.t(1, QLatin1String(name));
  bool ok = false;
  const qint64 v = st.step() ? st.text(0).toLongLong(&ok) : 0;
  return ok ? v : fallback;
}

// The memory of an idle instance of the server's settings: the SGA within
// sga_target in 16 MB granules, its pools' free memory, the PGA target.
void liveRefreshMemory(Server::Impl* d, bool sga, bool sgastat, bool pga) {
  const bool v12 = d->ver >= 12010000;
  const qint64 granule = 16LL << 20;
  const qint64 target = liveParameter(d, "sga_target", 1610612736);
  const qint64 fixed = 8897416, redo = 7880704;
  const qint64 large = std::max<qint64>(liveParameter(d, "large_pool_size", 0), granule);
  const qint64 java = std::max<qint64>(liveParameter(d, "java_pool_size", 0), granule);
  const qint64 shared = std::max<qint64>(liveParameter(d, "shared_pool_size", 0), 24 * granule);
  const qint64 variable = shared + large + java;
  const qint64 buffers = std::max<qint64>((target - fixed - redo - variable) / granule * granule, granule);
  if (sga) {
    d->exec(QStringLiteral("DELETE FROM main.V$SGA"));
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$SGA (NAME, VALUE, CON_ID) VALUES (?1, ?2, 0)" : "INSERT INTO main.V$SGA (NAME, VALUE) VALUES (?1, ?2)");
    for (const auto& [n, v] : std::vector<std::pair<const char*, qint64>>{
             {"Fixed Size", fixed}, {"Variable Size", variable}, {"Database Buffers", buffers}, {"Redo Buffers", redo}}) {
      ins.t(1, QLatin1String(n)).i(2, v);
      ins.run();
    }
  }
  if (sgastat) {
    d->exec(QStringLiteral("DELETE FROM main.V$SGASTAT"));
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$SGASTAT (POOL, NAME, BYTES, CON_ID) VALUES (?1, ?2, ?3, 0)"
                            : "INSERT INTO main.V$SGASTAT (POOL, NAME, BYTES) VALUES (?1, ?2, ?3)");
    const qint64 used = 2 * granule + 8 * (1LL << 20) + 6 * granule;   // library cache, row cache, SQL area
    const std::vector<std::tuple<const char*, const char*, qint64>> rows = {
        {nullptr, "fixed_sga", fixed}, {nullptr, "buffer_cache", buffers}, {nullptr, "log_buffer", redo},
        {"shared pool", "library cache", 2 * granule}, {"shared pool", "row cache", 8LL << 20}, {"shared pool", "SQLA", 6 * granule},
        {"shared pool", "free memory", shared - used}, {"large pool", "free memory", large}, {"java pool", "free memory", java}};
    for (const auto& [pool, n, v] : rows) {
      if (pool) ins.t(1, QLatin1String(pool));
      else ins.null(1);
      ins.t(2, QLatin1String(n)).i(3, v);
      ins.run();
    }
  }
  if (pga) {
    d->exec(QStringLiteral("DELETE FROM main.V$PGASTAT"));
    const qint64 pgaTarget = liveParameter(d, "pga_aggregate_target", 536870912);
    const qint64 processes = qint64(d->live.sessions.size()) + 7;   // and the background processes
    const qint64 inuse = processes * 2 * (1LL << 20), allocated = processes * 3 * (1LL << 20);
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$PGASTAT (NAME, VALUE, UNIT, CON_ID) VALUES (?1, ?2, ?3, 0)"
                            : "INSERT INTO main.V$PGASTAT (NAME, VALUE, UNIT) VALUES (?1, ?2, ?3)");
    const std::vector<std::tuple<const char*, qint64, const char*>> rows = {
        {"aggregate PGA target parameter", pgaTarget, "bytes"},
        {"aggregate PGA auto target", pgaTarget - allocated, "bytes"},
        {"global memory bound", std::min<qint64>(pgaTarget / 5, 1LL << 30), "bytes"},
        {"total PGA inuse", inuse, "bytes"},
        {"total PGA allocated", allocated, "bytes"},
        {"maximum PGA allocated", allocated, "bytes"},
        {"total freeable PGA memory", 0, "bytes"},
        {"process count", processes, nullptr},
        {"max processes count", processes, nullptr},
        {"PGA memory freed back to OS", 0, "bytes"},
        {"total PGA used for auto workareas", 0, "bytes"},
        {"over allocation count", 0, nullptr},
        {"bytes processed", 0, "bytes"},
        {"extra bytes read/written", 0, "bytes"},
        {"cache hit percentage", 100, "percent"}};
    for (const auto& [n, v, unit] : rows) {
      ins.t(1, QLatin1String(n)).i(2, v);
      if (unit) ins.t(3, QLatin1String(unit));
      else ins.null(3);
      ins.run();
    }
  }
}

// The library cache by namespace: the SQL area's pins are the statements run,
// the rest of an idle instance; the row cache's caches, none missed.
void liveRefreshCaches(Server::Impl* d, bool library, bool rows) {
  const bool v12 = d->ver >= 12010000;
  if (library) {
    d->exec(QStringLiteral("DELETE FROM main.V$LIBRARYCACHE"));
    qint64 pins = 0;
    for (const auto& [t, e] : d->live.sqlArea) pins += e.executions;
    const qint64 misses = qint64(d->live.sqlArea.size());
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$LIBRARYCACHE (NAMESPACE, GETS, GETHITS, GETHITRATIO, PINS, PINHITS, PINHITRATIO, RELOADS, INVALIDATIONS, "
                              "DLM_LOCK_REQUESTS, DLM_PIN_REQUESTS, DLM_PIN_RELEASES, DLM_INVALIDATION_REQUESTS, DLM_INVALIDATIONS, CON_ID) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, 0, 0, 0, 0, 0, 0)"
                            : "INSERT INTO main.V$LIBRARYCACHE (NAMESPACE, GETS, GETHITS, GETHITRATIO, PINS, PINHITS, PINHITRATIO, RELOADS, INVALIDATIONS, "
                              "DLM_LOCK_REQUESTS, DLM_PIN_REQUESTS, DLM_PIN_RELEASES, DLM_INVALIDATION_REQUESTS, DLM_INVALIDATIONS) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, 0, 0, 0, 0, 0)");
    for (const char* ns : {"SQL AREA", "TABLE/PROCEDURE", "BODY", "TRIGGER", "INDEX", "CLUSTER", "DIRECTORY", "QUEUE", "RULESET"}) {
      const bool area = !strcmp(ns, "SQL AREA");
      const qint64 p = area ? pins : 0, hits = area ? std::max<qint64>(pins - misses, 0) : 0;
      ins.t(1, QLatin1String(ns)).i(2, p).i(3, hits).t(4, p ? QString::number(double(hits) / double(p), 'g', 10) : QStringLiteral("1"));
      ins.i(5, p).i(6, hits).t(7, p ? QString::number(double(hits) / double(p), 'g', 10) : QStringLiteral("1"));
      ins.run();
    }
  }
  if (rows) {
    d->exec(QStringLiteral("DELETE FROM main.V$ROWCACHE"));
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$ROWCACHE (\"CACHE#\", TYPE, PARAMETER, COUNT, USAGE, FIXED, GETS, GETMISSES, SCANS, SCANMISSES, "
                              "SCANCOMPLETES, MODIFICATIONS, FLUSHES, DLM_REQUESTS, DLM_CONFLICTS, DLM_RELEASES, CON_ID) "
                              "VALUES (?1, 'PARENT', ?2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"
                            : "INSERT INTO main.V$ROWCACHE (\"CACHE#\", TYPE, PARAMETER, COUNT, USAGE, FIXED, GETS, GETMISSES, SCANS, SCANMISSES, "
                              "SCANCOMPLETES, MODIFICATIONS, FLUSHES, DLM_REQUESTS, DLM_CONFLICTS, DLM_RELEASES) "
                              "VALUES (?1, 'PARENT', ?2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    int n = 0;
    for (const char* c : {"dc_tablespaces", "dc_free_extents", "dc_segments", "dc_rollback_segments", "dc_used_extents", "dc_sequences",
                          "dc_objects", "dc_users", "dc_histogram_defs", "dc_profiles", "dc_global_oids", "dc_table_scns"}) {
      ins.i(1, n++).t(2, QLatin1String(c));
      ins.run();
    }
  }
}

}  // namespace

QString sqlIdOf(const QString& sql, quint32* hash) {
  // the last eight bytes of the MD5 of the text and a zero byte, as two
  // little-endian words, written in base 32
  QByteArray bytes = sql.toUtf8();
  bytes.append('\0');
  const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
  auto word = [&](int at) {
    return quint32(uchar(md5[at])) | quint32(uchar(md5[at + 1])) << 8 | quint32(uchar(md5[at + 2])) << 16 | quint32(uchar(md5[at + 3])) << 24;
  };
  const quint32 hi = word(8), lo = word(12);
  if (hash) *hash = lo;
  quint64 n = (quint64(hi) << 32) | lo;
  static const char alphabet[] = "0123456789abcdfghjkmnpqrstuvwxyz";
  QString out(13, u'0');
  for (int i = 12; i >= 0; --i) {
    out[i] = QLatin1Char(alphabet[n & 31]);
    n >>= 5;
  }
  return out;
}

void statementRun(Server::Impl* d, LiveSession& s, const QString& sql, qint64 userId, const QString& schema) {
  constexpr size_t kAreaSize = 5000;      // statements the shared area keeps
  constexpr int kSessionCursors = 50;     // session_cached_cursors
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  auto it = d->live.sqlArea.find(sql);
  if (it == d->live.sqlArea.end()) {
    if (d->live.sqlArea.size() >= kAreaSize && !d->live.sqlByUse.empty()) {
      // the statement unused longest leaves the area
      d->live.sqlArea.erase(d->live.sqlByUse.begin()->second);
      d->live.sqlByUse.erase(d->live.sqlByUse.begin());
    }
    SharedSql e;
    e.sqlId = sqlIdOf(sql, &e.hash);
    e.address = 0x4C000000LL + qint64(++d->live.sqlOrder) * 0x40;
    e.commandType = commandType(sql);
    e.parsingUserId = userId;
    e.parsingSchema = schema;
    e.firstLoad = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd/HH:mm:ss"));
    it = d->live.sqlArea.emplace(sql, e).first;
  }
  ++it->second.executions;
  ++it->second.parseCalls;
  it->second.lastActiveMs = now;
  if (it->second.order) d->live.sqlByUse.erase(it->second.order);
  it->second.order = ++d->live.sqlOrder;
  d->live.sqlByUse.emplace(it->second.order, sql);
  s.cursors.removeAll(sql);
  s.cursors << sql;
  if (s.cursors.size() > kSessionCursors) s.cursors.removeFirst();
  s.cursorsOpen = int(s.cursors.size());
  ++s.stats.cursorsOpened;
}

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
  // a plain character search first: most statements name no view of live state
  if (!sql.contains(u'$') || !sql.contains(QLatin1String("V$"), Qt::CaseInsensitive)) return;
  const bool session = liveNames(sql, "V$SESSION") || liveNames(sql, "V$LOCKED_OBJECT");
  const bool lock = liveNames(sql, "V$LOCK") && (sql.contains(QRegularExpression(QStringLiteral("V\\$LOCK\\b(?!ED)"), QRegularExpression::CaseInsensitiveOption)));
  const bool tx = liveNames(sql, "V$TRANSACTION");
  const bool locked = liveNames(sql, "V$LOCKED_OBJECT");
  const bool sesstat = liveNames(sql, "V$SESSTAT") || liveNames(sql, "V$MYSTAT");
  const bool sysstat = liveNames(sql, "V$SYSSTAT");
  const bool events = liveNames(sql, "V$SYSTEM_EVENT");
  const bool segments = liveNames(sql, "V$SEGMENT_STATISTICS");
  const bool vsql = sql.contains(QRegularExpression(QStringLiteral("V\\$SQL\\b"), QRegularExpression::CaseInsensitiveOption));
  const bool area = liveNames(sql, "V$SQLAREA");
  const bool text = liveNames(sql, "V$SQLTEXT");
  const bool cursors = liveNames(sql, "V$OPEN_CURSOR");
  const bool access = liveNames(sql, "V$ACCESS");
  const bool sga = sql.contains(QRegularExpression(QStringLiteral("V\\$SGA\\b"), QRegularExpression::CaseInsensitiveOption));
  const bool sgastat = liveNames(sql, "V$SGASTAT");
  const bool pga = liveNames(sql, "V$PGASTAT");
  const bool library = liveNames(sql, "V$LIBRARYCACHE");
  const bool rowcache = liveNames(sql, "V$ROWCACHE");
  if (!(session || lock || tx || locked || sesstat || sysstat || events || segments || vsql || area || text || cursors || access || sga || sgastat ||
        pga || library || rowcache))
    return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  d->exec(QStringLiteral("BEGIN"));
  try {
    if (session) liveRefreshSessions(d, now);
    if (lock) liveRefreshLocks(d, now);
    if (tx) liveRefreshTransactions(d);
    if (locked) liveRefreshLockedObjects(d);
    if (sesstat) liveRefreshSesstat(d);
    if (sysstat) liveRefreshSysstat(d);
    if (events) liveRefreshSystemEvents(d);
    if (segments) liveRefreshSegmentStatistics(d);
    if (vsql || area || text) liveRefreshSqlArea(d, vsql, area, text);
    if (cursors || access) liveRefreshCursors(d, cursors, access);
    if (sga || sgastat || pga) liveRefreshMemory(d, sga, sgastat, pga);
    if (library || rowcache) liveRefreshCaches(d, library, rowcache);
    d->exec(QStringLiteral("COMMIT"));
  } catch (...) {
    sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void startInstance(Server::Impl* d) {
  fillParameterFile(d);
  // the system privileges by name (the DBA role is created with each) and the administrative ones
  d->exec(QStringLiteral("DELETE FROM main.SYSTEM_PRIVILEGE_MAP"));
  d->exec(QStringLiteral("INSERT INTO main.SYSTEM_PRIVILEGE_MAP (NAME, PROPERTY) SELECT DISTINCT PRIVILEGE, 0 FROM main.DBA_SYS_PRIVS WHERE GRANTEE = 'DBA'"));
  for (const char* admin : {"SYSDBA", "SYSOPER", "SYSBACKUP", "SYSDG", "SYSKM"}) {
    const bool from12 = strcmp(admin, "SYSDBA") != 0 && strcmp(admin, "SYSOPER") != 0;
    if (from12 && d->ver < 12010000) continue;
    d->exec(QStringLiteral("INSERT INTO main.SYSTEM_PRIVILEGE_MAP (NAME, PROPERTY) VALUES ('%1', 0)").arg(QLatin1String(admin)));
  }
  // the wait events by name
  d->exec(QStringLiteral("DELETE FROM main.V$EVENT_NAME"));
  {
    const bool v10 = d->ver >= 10010000, v12 = d->ver >= 12010000;
    LiveStmt ins(d->db, v12 ? "INSERT INTO main.V$EVENT_NAME (\"EVENT#\", EVENT_ID, NAME, PARAMETER1, PARAMETER2, PARAMETER3, WAIT_CLASS_ID, "
                              "\"WAIT_CLASS#\", WAIT_CLASS, CON_ID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0)"
                      : v10 ? "INSERT INTO main.V$EVENT_NAME (\"EVENT#\", EVENT_ID, NAME, PARAMETER1, PARAMETER2, PARAMETER3, WAIT_CLASS_ID, "
                              "\"WAIT_CLASS#\", WAIT_CLASS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                            : "INSERT INTO main.V$EVENT_NAME (\"EVENT#\", NAME, PARAMETER1, PARAMETER2, PARAMETER3) VALUES (?1, ?3, ?4, ?5, ?6)");
    int n = 0;
    for (const LiveEvent& e : kLiveEvents) {
      const QString cls = QLatin1String(e.waitClass);
      ins.i(1, n++).i(2, qHash(QLatin1String(e.name)) & 0x7fffffff).t(3, QLatin1String(e.name)).t(4, QLatin1String(e.p1)).t(5, QLatin1String(e.p2));
      ins.t(6, QLatin1String(e.p3)).i(7, liveWaitClassId(cls)).i(8, liveWaitClassNo(cls)).t(9, cls);
      ins.run();
    }
  }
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
  // SYS's tablespace and quota tables, as far as the user editor reads them:
  // the numbers of V$TABLESPACE in the server's own container, ONLINE$ 1
  // online, 2 offline, 4 read only; MAXBLOCKS -1 for no limit, as in DBA_TS_QUOTAS
  {
    const QString own = d->ver < 12010000 ? QString()
                        : QStringLiteral(" AND V.CON_ID = %1").arg(d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0);
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"TS$\""));
    d->exec(QStringLiteral("CREATE VIEW main.\"TS$\" AS SELECT V.\"TS#\" AS \"TS#\", V.NAME AS NAME, CASE T.STATUS WHEN 'OFFLINE' THEN 2 "
                           "WHEN 'READ ONLY' THEN 4 ELSE 1 END AS \"ONLINE$\", COALESCE(T.BLOCK_SIZE, 8192) AS BLOCKSIZE FROM main.V$TABLESPACE V "
                           "LEFT JOIN main.DBA_TABLESPACES T ON T.TABLESPACE_NAME = V.NAME WHERE 1 = 1%1")
                .arg(own));
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"TSQ$\""));
    d->exec(QStringLiteral("CREATE VIEW main.\"TSQ$\" AS SELECT V.\"TS#\" AS \"TS#\", U.USER_ID AS \"USER#\", Q.MAX_BLOCKS AS MAXBLOCKS, "
                           "Q.BLOCKS AS BLOCKS FROM main.DBA_TS_QUOTAS Q JOIN main.DBA_USERS U ON U.USERNAME = Q.USERNAME "
                           "JOIN main.V$TABLESPACE V ON V.NAME = Q.TABLESPACE_NAME%1%2")
                .arg(own, d->ver >= 10010000 ? QStringLiteral(" WHERE COALESCE(Q.DROPPED, 'NO') = 'NO'") : QString()));
    d->mainTables.insert(QStringLiteral("TS$"));
    d->mainTables.insert(QStringLiteral("TSQ$"));
  }
  // the monitor's views for everyone (from 19c): a SYSDBA session sees every
  // monitored statement, any other only those its user's sessions ran, and
  // the plans of those statements
  if (d->ver >= 19000000) {
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"V$ALL_SQL_MONITOR\""));
    d->exec(QStringLiteral("CREATE VIEW main.\"V$ALL_SQL_MONITOR\" AS SELECT * FROM main.\"V$SQL_MONITOR\" "
                           "WHERE SYS_CONTEXT('USERENV', 'ISDBA') = 'TRUE' OR USERNAME = kx_user()"));
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"V$ALL_SQL_PLAN\""));
    d->exec(QStringLiteral("CREATE VIEW main.\"V$ALL_SQL_PLAN\" AS SELECT * FROM main.\"V$SQL_PLAN\" "
                           "WHERE SYS_CONTEXT('USERENV', 'ISDBA') = 'TRUE' OR SQL_ID IN (SELECT M.SQL_ID FROM main.\"V$ALL_SQL_MONITOR\" M)"));
    d->mainTables.insert(QStringLiteral("V$ALL_SQL_MONITOR"));
    d->mainTables.insert(QStringLiteral("V$ALL_SQL_PLAN"));
  }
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
  startRedoAndInMemory(d);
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
  if (alterSystemSet(d, user, sql)) return true;
  if (switchLogfile(d, user, sql)) return true;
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
