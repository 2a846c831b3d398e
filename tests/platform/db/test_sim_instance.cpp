// The stand-in's live instance as an administrator sees it from another
// session: V$SESSION, V$LOCK, V$TRANSACTION and V$LOCKED_OBJECT while one
// SCOTT session holds a row another waits for, ALTER SYSTEM KILL SESSION and
// what the killed session meets next, counted statistics. Expected values
// follow Oracle Database Reference (V$SESSION, V$LOCK, V$TRANSACTION,
// V$LOCKED_OBJECT, V$SESSTAT, statistics descriptions), Oracle Database
// Administrator's Guide ("Terminating Sessions") and Error Messages.
#include "simfixture.h"
#include <chrono>
#include <future>

using namespace kx::db;

namespace {

// A statement's outcome: a query's rows (fields joined by "|", rows by ";"),
// "ok n" for a change of n rows, "ok" for the rest, or "ORA-nnnnn".
QString outcome(Connection& c, const QString& sql) {
  try {
    if (sql == QLatin1String("COMMIT")) { c.commit(); return QStringLiteral("ok"); }
    if (sql == QLatin1String("ROLLBACK")) { c.rollback(); return QStringLiteral("ok"); }
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    const QString verb = sql.section(u' ', 0, 0).toUpper();
    if (verb == QLatin1String("SELECT")) {
      q.open();
      QStringList rows;
      for (; !q.eof(); q.next()) {
        QStringList f;
        for (int i = 0; i < q.fieldCount(); ++i) f << (q.field(i).isNull() ? QStringLiteral("(null)") : q.field(i).asString());
        rows << f.join(u'|');
      }
      return rows.join(u';');
    }
    q.execute();
    if (verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE") || verb == QLatin1String("INSERT"))
      return QStringLiteral("ok %1").arg(q.rowsAffected());
    return QStringLiteral("ok");
  } catch (const EOCINativeException& e) {
    return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
  }
}

class LiveInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    server = sim::makeSampleServer();
    name = QStringLiteral("INST_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    test::logonTo(holder, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    test::logonTo(waiter, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    test::logonTo(admin, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    holder.setAutoCommit(false);
    waiter.setAutoCommit(false);
    a = sidOf(holder);
    b = sidOf(waiter);
    me = sidOf(admin);
  }
  void TearDown() override {
    if (pending.valid()) pending.wait();
    holder.close();
    waiter.close();
    admin.close();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }
  static QString sidOf(Connection& c) { return outcome(c, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL")); }
  QString sys(const QString& sql) { return outcome(admin, QString(sql).replace(QLatin1String(":A"), a).replace(QLatin1String(":B"), b)); }

  // The waiter's UPDATE of the row the holder changed, left waiting.
  void holdAndWait() {
    ASSERT_EQ(outcome(holder, QStringLiteral("UPDATE EMP SET SAL = 9999 WHERE EMPNO = 7369")), QStringLiteral("ok 1"));
    pending = std::async(std::launch::async, [this] { return outcome(waiter, QStringLiteral("UPDATE EMP SET COMM = 5 WHERE EMPNO = 7369")); });
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "the second UPDATE did not wait";
    // the wait is in place once the waiter asks for the holder's transaction
    for (int i = 0; i < 100 && sys(QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = :B AND REQUEST > 0")) != QLatin1String("1"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  std::shared_ptr<sim::Server> server;
  QString name, a, b, me;
  Connection holder, waiter, admin;
  std::future<QString> pending;
};

TEST_F(LiveInstance, AHolderAndItsWaiterSeenFromSystem) {
  holdAndWait();
  // a session is ACTIVE while it makes a call (the waiter, and SYSTEM reading), INACTIVE between calls;
  // COMMAND: 6 UPDATE, 3 SELECT
  const struct {
    const char* sql;
    const char* expect;
  } cases[] = {
      {"SELECT SID, STATUS, COMMAND, TYPE FROM V$SESSION WHERE USERNAME = 'SCOTT' ORDER BY SID",
       ":A|INACTIVE|6|USER;:B|ACTIVE|6|USER"},
      {"SELECT STATUS, COMMAND FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')", "ACTIVE|3"},
      // the waiter waits on the holder's row: the enqueue event of a row lock
      {"SELECT EVENT, STATE FROM V$SESSION WHERE SID = :B", "enq: TX - row lock contention|WAITING"},
      // background processes are sessions without a user name
      {"SELECT COUNT(*) FROM V$SESSION WHERE TYPE = 'BACKGROUND' AND USERNAME IS NULL AND PROGRAM LIKE '%(PMON)'", "1"},
      // TM on EMP in row exclusive mode for both; the holder's TX exclusive and blocking, the waiter requesting it
      {"SELECT SID, TYPE, LMODE, REQUEST, BLOCK FROM V$LOCK WHERE SID IN (:A, :B) ORDER BY TYPE, SID",
       ":A|TM|3|0|0;:B|TM|3|0|0;:A|TX|6|0|1;:B|TX|0|6|0"},
      {"SELECT COUNT(*) FROM V$LOCK L, DBA_OBJECTS O WHERE L.TYPE = 'TM' AND L.ID1 = O.OBJECT_ID AND L.ID2 = 0 "
       "AND O.OWNER = 'SCOTT' AND O.OBJECT_NAME = 'EMP' AND O.OBJECT_TYPE = 'TABLE'",
       "2"},
      // the usual blocker query: the lock one holds with BLOCK 1 is the one the other requests
      {"SELECT L1.SID, L2.SID FROM V$LOCK L1, V$LOCK L2 WHERE L1.BLOCK = 1 AND L2.REQUEST > 0 AND L1.ID1 = L2.ID1 AND L1.ID2 = L2.ID2",
       ":A|:B"},
      // the holder's transaction, joined to its session both ways; one row changed, one undo record
      {"SELECT S.SID, T.STATUS, T.USED_UREC FROM V$SESSION S, V$TRANSACTION T WHERE S.SADDR = T.SES_ADDR AND S.TADDR = T.ADDR "
       "AND S.USERNAME = 'SCOTT'",
       ":A|ACTIVE|1"},
      {"SELECT L.SESSION_ID, L.ORACLE_USERNAME, L.LOCKED_MODE FROM V$LOCKED_OBJECT L, DBA_OBJECTS O WHERE L.OBJECT_ID = O.OBJECT_ID "
       "AND O.OBJECT_NAME = 'EMP' ORDER BY 1",
       ":A|SCOTT|3;:B|SCOTT|3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(sys(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expect).replace(QLatin1String(":A"), a).replace(QLatin1String(":B"), b));
  }
  EXPECT_EQ(outcome(holder, QStringLiteral("ROLLBACK")), QStringLiteral("ok"));
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(pending.get(), QStringLiteral("ok 1"));
  // the holder's transaction has ended: its locks are gone, the waiter's stay until it ends
  EXPECT_EQ(sys(QStringLiteral("SELECT SID, TYPE, LMODE, REQUEST, BLOCK FROM V$LOCK WHERE SID IN (:A, :B) ORDER BY TYPE")),
            QStringLiteral("%1|TM|3|0|0;%1|TX|6|0|0").arg(b));
}

TEST_F(LiveInstance, KillingTheHolderLetsTheWaiterFinish) {
  holdAndWait();
  const QString serial = sys(QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = :A"));
  EXPECT_EQ(sys(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2' IMMEDIATE").arg(a, serial)), QStringLiteral("ok"));
  // the waiter goes on at once: the holder's transaction was rolled back and its locks freed
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the waiter still waits";
  EXPECT_EQ(pending.get(), QStringLiteral("ok 1"));
  EXPECT_EQ(outcome(waiter, QStringLiteral("COMMIT")), QStringLiteral("ok"));
  // an inactive session killed shows KILLED until its next call
  EXPECT_EQ(sys(QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = :A")), QStringLiteral("KILLED"));
  EXPECT_EQ(sys(QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = :A")), QStringLiteral("0"));
  // its next call learns it; later ones find no session
  EXPECT_EQ(outcome(holder, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("ORA-00028"));
  EXPECT_EQ(outcome(holder, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("ORA-01012"));
  EXPECT_EQ(sys(QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE SID = :A")), QStringLiteral("0"));
  // the holder's change is gone, the waiter's kept
  EXPECT_EQ(sys(QStringLiteral("SELECT SAL, COMM FROM SCOTT.EMP WHERE EMPNO = 7369")), QStringLiteral("800|5"));
}

TEST_F(LiveInstance, KillSessionErrors) {
  const QString bg = sys(QStringLiteral("SELECT SID || ',' || SERIAL# FROM V$SESSION WHERE PROGRAM LIKE '%(PMON)'"));
  const struct {
    bool asScott;
    QString target;
    const char* expect;
  } cases[] = {
      {true, a + QStringLiteral(",1"), "ORA-01031"},          // ALTER SYSTEM privilege
      {false, me + QStringLiteral(",1"), "ORA-00027"},        // cannot kill current session
      {false, QStringLiteral("9999,1"), "ORA-00030"},         // User session ID does not exist.
      {false, a + QStringLiteral(",77"), "ORA-00030"},        // the SID with another serial number
      {false, QStringLiteral("x"), "ORA-00026"},              // missing or invalid session ID
      {false, bg, "ORA-00029"},                               // session is not a user session
  };
  for (const auto& c : cases) {
    const QString sql = QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(c.target);
    SCOPED_TRACE(sql.toStdString());
    EXPECT_EQ(outcome(c.asScott ? waiter : admin, sql), QString::fromUtf8(c.expect));
  }
  // nothing was killed
  EXPECT_EQ(outcome(holder, QStringLiteral("SELECT COUNT(*) FROM DUAL")), QStringLiteral("1"));
}

TEST_F(LiveInstance, KillingTheWaiterEndsItsCall) {
  holdAndWait();
  EXPECT_EQ(sys(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,1'").arg(b)), QStringLiteral("ok"));
  // an active session gets ORA-00028 in the call it is making
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(pending.get(), QStringLiteral("ORA-00028"));
  EXPECT_EQ(sys(QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = :B")), QStringLiteral("0"));
  EXPECT_EQ(sys(QStringLiteral("SELECT BLOCK FROM V$LOCK WHERE SID = :A AND TYPE = 'TX'")), QStringLiteral("0"));
  EXPECT_EQ(outcome(holder, QStringLiteral("COMMIT")), QStringLiteral("ok"));
  EXPECT_EQ(sys(QStringLiteral("SELECT SAL, COMM FROM SCOTT.EMP WHERE EMPNO = 7369")), QStringLiteral("9999|(null)"));
}

TEST_F(LiveInstance, ALockWaitLastsUntilTheHolderEnds) {
  holdAndWait();
  // longer than any limit of the stand-in's own: Oracle waits for the holder
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(2500)), std::future_status::timeout) << "the wait gave up";
  EXPECT_EQ(outcome(holder, QStringLiteral("COMMIT")), QStringLiteral("ok"));
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(pending.get(), QStringLiteral("ok 1"));
  // the wait is counted: the instance's wait event (V$SYSTEM_EVENT, as the load test totals the
  // enqueue events) and the table's segment statistic (V$SEGMENT_STATISTICS 'row lock waits')
  EXPECT_EQ(sys(QStringLiteral("SELECT SUM(TOTAL_WAITS) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = N.NAME AND N.NAME IN "
                               "('enq: PW - flush prewarm buffers', 'enq: RO - contention', 'enq: RO - fast object reuse', "
                               "'enq: KO - fast object checkpoint', 'enq: TM - contention', 'enq: TX - row lock contention')")),
            QStringLiteral("1"));
  // TIME_WAITED in hundredths of a second: the wait lasted more than 2.5 s
  EXPECT_EQ(sys(QStringLiteral("SELECT WAIT_CLASS FROM V$SYSTEM_EVENT WHERE EVENT = 'enq: TX - row lock contention' AND TIME_WAITED >= 250")),
            QStringLiteral("Application"));
  EXPECT_EQ(sys(QStringLiteral("SELECT OBJECT_TYPE, VALUE FROM V$SEGMENT_STATISTICS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP' "
                               "AND STATISTIC_NAME = 'row lock waits'")),
            QStringLiteral("TABLE|1"));
}

TEST_F(LiveInstance, CountedStatistics) {
  auto stat = [this](const char* view, const QString& name, const QString& sid) {
    const QString where = sid.isEmpty() ? QString() : QStringLiteral(" AND S.SID = ") + sid;
    return sys(QStringLiteral("SELECT S.VALUE FROM %1 S, V$STATNAME N WHERE S.STATISTIC# = N.STATISTIC# AND N.NAME = '%2'%3")
                   .arg(QLatin1String(view), name, where))
        .toLongLong();
  };
  const qint64 sysCommits = stat("V$SYSSTAT", QStringLiteral("user commits"), {});
  const qint64 sysRollbacks = stat("V$SYSSTAT", QStringLiteral("user rollbacks"), {});
  const qint64 calls = stat("V$SESSTAT", QStringLiteral("user calls"), a);
  const qint64 executes = stat("V$SESSTAT", QStringLiteral("execute count"), a);
  ASSERT_EQ(outcome(holder, QStringLiteral("UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369")), QStringLiteral("ok 1"));
  ASSERT_EQ(outcome(holder, QStringLiteral("COMMIT")), QStringLiteral("ok"));
  ASSERT_EQ(outcome(holder, QStringLiteral("COMMIT")), QStringLiteral("ok"));
  ASSERT_EQ(outcome(holder, QStringLiteral("ROLLBACK")), QStringLiteral("ok"));
  const struct {
    const char* view;
    const char* name;
    bool ofSession;
    qint64 expect;
  } cases[] = {
      {"V$SESSTAT", "user commits", true, 2},
      {"V$SESSTAT", "user rollbacks", true, 1},
      {"V$SESSTAT", "logons current", true, 1},
      {"V$SYSSTAT", "user commits", false, sysCommits + 2},
      {"V$SYSSTAT", "user rollbacks", false, sysRollbacks + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.view), QLatin1String(c.name)).toStdString());
    EXPECT_EQ(stat(c.view, QString::fromUtf8(c.name), c.ofSession ? a : QString()), c.expect);
  }
  // four calls and one execution more; the counts only grow
  EXPECT_GE(stat("V$SESSTAT", QStringLiteral("user calls"), a), calls + 4);
  EXPECT_GE(stat("V$SESSTAT", QStringLiteral("execute count"), a), executes + 1);
}

}  // namespace

namespace {

// Global temporary tables (SQL Language Reference, CREATE TABLE: GLOBAL
// TEMPORARY, ON COMMIT): each session sees only its own rows; DELETE ROWS
// ends them at each commit, PRESERVE ROWS with the session; the rows of
// CREATE ... AS belong to the creating session; DDL on a table a session has
// rows in gives ORA-14452; TRUNCATE removes only the session's rows.
TEST_F(LiveInstance, GlobalTemporaryTablesKeepRowsPerSession) {
  Connection& s1 = holder;
  Connection& s2 = waiter;
  const struct {
    Connection* c;
    const char* sql;
    const char* expect;
  } steps[] = {
      {&s1, "CREATE GLOBAL TEMPORARY TABLE GT_D (A NUMBER) ON COMMIT DELETE ROWS", "ok"},
      {&s1, "CREATE GLOBAL TEMPORARY TABLE GT_P ON COMMIT PRESERVE ROWS AS SELECT EMPNO FROM EMP WHERE DEPTNO = 10", "ok"},
      {&s1, "SELECT TABLE_NAME, TEMPORARY, DURATION FROM USER_TABLES WHERE TABLE_NAME LIKE 'GT%' ORDER BY 1", "GT_D|Y|SYS$TRANSACTION;GT_P|Y|SYS$SESSION"},
      {&s1, "INSERT INTO GT_D VALUES (1)", "ok 1"},
      {&s2, "INSERT INTO GT_D SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL", "ok 2"},
      {&s1, "SELECT A FROM GT_D", "1"},
      {&s2, "SELECT A FROM GT_D ORDER BY A", "2;3"},
      {&s2, "UPDATE GT_D SET A = A * 10", "ok 2"},
      {&s1, "SELECT A FROM GT_D", "1"},
      // s2's DDL commits its own transaction first: its rows go, s1's keep the table in use
      {&s2, "DROP TABLE GT_D", "ORA-14452"},
      {&s2, "SELECT COUNT(*) FROM GT_D", "0"},
      {&s1, "COMMIT", "ok"},
      {&s1, "SELECT COUNT(*) FROM GT_D", "0"},
      {&s1, "SELECT COUNT(*) FROM GT_P", "3"},
      {&s2, "SELECT COUNT(*) FROM GT_P", "0"},
      {&s1, "INSERT INTO GT_P VALUES (1)", "ok 1"},
      {&s1, "ROLLBACK", "ok"},
      {&s1, "SELECT COUNT(*) FROM GT_P", "3"},
      {&s1, "INSERT INTO GT_P VALUES (2)", "ok 1"},
      {&s1, "COMMIT", "ok"},
      {&s1, "SELECT COUNT(*) FROM GT_P", "4"},
      {&s2, "DROP TABLE GT_P", "ORA-14452"},
      {&s1, "TRUNCATE TABLE GT_P", "ok"},
      {&s1, "SELECT COUNT(*) FROM GT_P", "0"},
      {&s2, "DROP TABLE GT_P", "ok"},
      {&s2, "DROP TABLE GT_D", "ok"},
      {&s1, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'GT%'", "0"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(outcome(*st.c, QString::fromUtf8(st.sql)), QString::fromUtf8(st.expect));
  }
}

}  // namespace

namespace {

// The shared SQL area and a session's cursors as the Reference describes
// them: V$SQL counts executions and parse calls of each statement, with the
// command type and the parsing schema; V$OPEN_CURSOR lists a session's
// cursors with the first 60 characters; V$SQLTEXT gives the text in pieces
// of 64 bytes in PIECE order; V$ACCESS the objects the session's cursors use.
TEST_F(LiveInstance, SharedSqlAndTheSessionsCursors) {
  const QString q = QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7839");
  ASSERT_EQ(outcome(holder, q), QStringLiteral("KING"));
  ASSERT_EQ(outcome(holder, q), QStringLiteral("KING"));
  ASSERT_EQ(outcome(holder, QStringLiteral("UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10")), QStringLiteral("ok 1"));
  // a text longer than one piece, with a three-byte character across the 64th byte
  const QString longText = QStringLiteral("SELECT COUNT(*) FROM EMP WHERE ENAME <> '%1東京' AND JOB IS NOT NULL").arg(QString(60 - 38, u'X'));
  ASSERT_EQ(outcome(holder, longText), QStringLiteral("14"));
  const struct {
    QString sql;
    QString expect;
  } cases[] = {
      {QStringLiteral("SELECT EXECUTIONS, PARSE_CALLS, COMMAND_TYPE, PARSING_SCHEMA_NAME FROM V$SQL WHERE SQL_TEXT = '%1'").arg(q), QStringLiteral("2|2|3|SCOTT")},
      {QStringLiteral("SELECT COMMAND_TYPE, VERSION_COUNT FROM V$SQLAREA WHERE SQL_TEXT LIKE 'UPDATE DEPT SET LOC%'"), QStringLiteral("6|1")},
      {QStringLiteral("SELECT COUNT(*) FROM V$OPEN_CURSOR C, V$SQL S WHERE C.SID = :A AND C.SQL_ID = S.SQL_ID AND C.HASH_VALUE = S.HASH_VALUE "
                      "AND C.ADDRESS = S.ADDRESS AND S.SQL_TEXT = '%1' AND C.SQL_TEXT = '%2'").arg(q, q.left(60)),
       QStringLiteral("1")},
      {QStringLiteral("SELECT COUNT(*) FROM V$OPEN_CURSOR WHERE SID = :A AND SQL_TEXT = '%1'").arg(QString(longText.left(60)).replace(u'\'', QStringLiteral("''"))), QStringLiteral("1")},
      {QStringLiteral("SELECT OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :A AND OBJECT IN ('EMP', 'DEPT') ORDER BY OBJECT"),
       QStringLiteral("SCOTT|DEPT|TABLE;SCOTT|EMP|TABLE")},
      {QStringLiteral("SELECT COUNT(*), MAX(LENGTHB(T.SQL_TEXT)) FROM V$SQLTEXT T, V$SQL S WHERE T.ADDRESS = S.ADDRESS AND T.HASH_VALUE = S.HASH_VALUE "
                      "AND S.SQL_TEXT LIKE 'SELECT COUNT(*) FROM EMP WHERE ENAME <> ''XX%'"),
       QStringLiteral("2|63")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.toStdString());
    EXPECT_EQ(sys(c.sql), c.expect);
  }
  // the pieces put together in PIECE order are the statement
  Query pieces(&admin);
  pieces.setExpansion(false);
  pieces.setSQL(QStringLiteral("SELECT T.SQL_TEXT FROM V$SQLTEXT T, V$SQL S WHERE T.SQL_ID = S.SQL_ID AND S.SQL_TEXT LIKE 'SELECT COUNT(*) FROM EMP WHERE ENAME%' "
                               "ORDER BY T.PIECE"));
  pieces.open();
  QString joined;
  for (; !pieces.eof(); pieces.next()) joined += pieces.field(0).asString();
  EXPECT_EQ(joined, longText);
}

}  // namespace
