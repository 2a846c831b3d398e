// Sessions of the stand-in side by side, step by step, as Oracle Database
// Concepts ("Data Concurrency and Consistency") shows them: read committed
// reads, row locks and the waits they cause, deadlocks, DDL and LOCK TABLE
// against open transactions.
#include "simfixture.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/store/lockstmt.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <chrono>
#include <future>
#include <map>

using namespace kx::db;

namespace {

// A statement's outcome as a step states it: a query's rows ("A,B;C,D",
// "(null)" for null), "ok n" for a change of n rows, "ok" for the rest, or
// "ORA-nnnnn".
QString outcomeOf(Connection& c, const QString& sql) {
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
        rows << f.join(u',');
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

// One step: session s runs sql and gets `expect`. "waits": the statement
// does not end (it runs on); a later step with no sql gives what it ends
// with, or "waits" again while it still has not.
struct Step {
  int s;
  const char* sql;
  const char* expect;
};

class ConcurrentSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ServerSettings st;
    st.lockWaitMs = 20000;
    server = sim::makeSampleServer(st);
    addEmployees();
    name = QStringLiteral("CONC_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    for (auto& c : conns) {
      test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
      c.setAutoCommit(false);
    }
  }
  void TearDown() override {
    for (auto& [s, f] : pending) f.wait();
    for (auto& c : conns) c.close();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }

  // The rows of the guide's examples
  void addEmployees() {
    sim::TableDef t;
    t.owner = QStringLiteral("SCOTT");
    t.name = QStringLiteral("EMPLOYEES");
    t.columns = {{QStringLiteral("EMPLOYEE_ID"), QStringLiteral("NUMBER(6)"), false},
                 {QStringLiteral("LAST_NAME"), QStringLiteral("VARCHAR2(25)"), false},
                 {QStringLiteral("EMAIL"), QStringLiteral("VARCHAR2(25)")},
                 {QStringLiteral("HIRE_DATE"), QStringLiteral("DATE")},
                 {QStringLiteral("JOB_ID"), QStringLiteral("VARCHAR2(10)")},
                 {QStringLiteral("SALARY"), QStringLiteral("NUMBER(8,2)")}};
    t.pkName = QStringLiteral("EMP_EMP_ID_PK");
    t.primaryKey = {QStringLiteral("EMPLOYEE_ID")};
    t.rows = {{100, QStringLiteral("King"), QStringLiteral("SKING"), QStringLiteral("2003-06-17 00:00:00"), QStringLiteral("AD_PRES"), 24000},
              {101, QStringLiteral("Kochhar"), QStringLiteral("NKOCHHAR"), QStringLiteral("2005-09-21 00:00:00"), QStringLiteral("AD_VP"), 17000},
              {167, QStringLiteral("Banda"), QStringLiteral("ABANDA"), QStringLiteral("2008-04-21 00:00:00"), QStringLiteral("SA_REP"), 6200},
              {170, QStringLiteral("Greene"), QStringLiteral("DGREENE"), QStringLiteral("2007-03-19 00:00:00"), QStringLiteral("SA_REP"), 9500}};
    server->addTable(t);
  }

  void play(const std::vector<Step>& steps) {
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& st = steps[k];
      SCOPED_TRACE(QStringLiteral("step %1, session %2: %3").arg(k + 1).arg(st.s + 1).arg(QString::fromUtf8(st.sql ? st.sql : "(its statement)")).toStdString());
      const QString expect = QString::fromUtf8(st.expect);
      if (!st.sql) {
        auto it = pending.find(st.s);
        ASSERT_NE(it, pending.end()) << "no statement of this session runs";
        if (expect == QLatin1String("waits")) {
          EXPECT_EQ(it->second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "it ended";
          continue;
        }
        ASSERT_EQ(it->second.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "it still waits";
        EXPECT_EQ(it->second.get(), expect);
        pending.erase(it);
        continue;
      }
      Connection& c = conns[size_t(st.s)];
      const QString sql = QString::fromUtf8(st.sql);
      if (expect == QLatin1String("waits")) {
        pending[st.s] = std::async(std::launch::async, [&c, sql] { return outcomeOf(c, sql); });
        EXPECT_EQ(pending[st.s].wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "it did not wait";
        continue;
      }
      EXPECT_EQ(outcomeOf(c, sql), expect);
    }
  }

  std::vector<sim::store::LockRow> locks() {
    sim::Server::Impl* d = server->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    return d->locks.lockRows(QDateTime::currentMSecsSinceEpoch());
  }
  int sidOf(int s) {
    return outcomeOf(conns[size_t(s)], QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL")).toInt();
  }

  std::shared_ptr<sim::Server> server;
  QString name;
  std::array<Connection, 3> conns;
  std::map<int, std::future<QString>> pending;
};

}  // namespace

// Concepts, "Read Committed Isolation Level": conflicting writes and lost
// updates in a read committed transaction.
TEST_F(ConcurrentSessions, ReadCommittedConflictingWrites) {
  const char* q = "SELECT LAST_NAME, SALARY FROM EMPLOYEES WHERE LAST_NAME IN ('Banda', 'Greene', 'Hintz') ORDER BY LAST_NAME";
  play({
      {0, q, "Banda,6200;Greene,9500"},
      {0, "UPDATE EMPLOYEES SET SALARY = 7000 WHERE LAST_NAME = 'Banda'", "ok 1"},
      {1, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "ok"},
      {1, q, "Banda,6200;Greene,9500"},
      {1, "UPDATE EMPLOYEES SET SALARY = 9900 WHERE LAST_NAME = 'Greene'", "ok 1"},
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME, EMAIL, HIRE_DATE, JOB_ID) VALUES (210, 'Hintz', 'JHINTZ', SYSDATE, 'SH_CLERK')", "ok 1"},
      {0, q, "Banda,7000;Greene,9500;Hintz,(null)"},
      {1, "UPDATE EMPLOYEES SET SALARY = 6300 WHERE LAST_NAME = 'Banda'", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ok 1"},
      {1, q, "Banda,6300;Greene,9900;Hintz,(null)"},
      {1, "COMMIT", "ok"},
      {0, q, "Banda,6300;Greene,9900;Hintz,(null)"},
  });
}

// Concepts, "Deadlocks": each session holds a row the other wants; one
// statement gets ORA-00060 and is rolled back, its transaction goes on.
TEST_F(ConcurrentSessions, DeadlockRollsBackOneStatement) {
  play({
      {0, "UPDATE EMPLOYEES SET SALARY = SALARY * 1.1 WHERE EMPLOYEE_ID = 100", "ok 1"},
      {1, "UPDATE EMPLOYEES SET SALARY = SALARY * 1.1 WHERE EMPLOYEE_ID = 101", "ok 1"},
      {0, "UPDATE EMPLOYEES SET SALARY = SALARY * 1.1 WHERE EMPLOYEE_ID = 101", "waits"},
      {1, "UPDATE EMPLOYEES SET SALARY = SALARY * 1.1 WHERE EMPLOYEE_ID = 100", "waits"},
      {0, nullptr, "ORA-00060"},
      {1, nullptr, "waits"},
      // the update made before the deadlock stays
      {0, "SELECT SALARY FROM EMPLOYEES WHERE EMPLOYEE_ID IN (100, 101) ORDER BY EMPLOYEE_ID", "26400;17000"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ok 1"},
      {1, "COMMIT", "ok"},
      {2, "SELECT SALARY FROM EMPLOYEES WHERE EMPLOYEE_ID IN (100, 101) ORDER BY EMPLOYEE_ID", "29040;18700"},
  });
}

// Concepts, "Row Locks (TX)": rows of one table changed by two
// transactions; a row another holds is waited for, then changed as it was
// committed, or as it was before when the holder rolls back.
TEST_F(ConcurrentSessions, RowLocksOfTwoAndThreeSessions) {
  play({
      {0, "UPDATE EMP SET SAL = SAL + 100 WHERE EMPNO = 7369", "ok 1"},
      {1, "UPDATE EMP SET SAL = SAL + 100 WHERE EMPNO = 7499", "ok 1"},
      {1, "SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO", "800;1700"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO", "900;1600"},
      {1, "UPDATE EMP SET SAL = SAL + 10 WHERE EMPNO = 7369", "waits"},
      {2, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7369", "waits"},
      {0, "COMMIT", "ok"},
      // the first to wait goes first; the third now waits for the second
      {1, nullptr, "ok 1"},
      {2, nullptr, "waits"},
      {1, "SELECT SAL FROM EMP WHERE EMPNO = 7369", "910"},
      {1, "ROLLBACK", "ok"},
      {2, nullptr, "ok 1"},
      {2, "COMMIT", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO", "901;1600"},
  });
}

// A waiter's statement finds its rows again when the holder commits: a row
// no longer matching is left alone (write consistency).
TEST_F(ConcurrentSessions, WaiterReadsTheRowAgainAfterTheCommit) {
  play({
      {0, "UPDATE EMP SET DEPTNO = 30 WHERE EMPNO = 7369", "ok 1"},
      {1, "UPDATE EMP SET COMM = 1 WHERE DEPTNO = 20", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ok 4"},
      {1, "SELECT COMM FROM EMP WHERE EMPNO = 7369", "(null)"},
      {1, "ROLLBACK", "ok"},
  });
}

// A key another transaction's row had when committed is kept for it until
// it ends: an insert of that key waits, then goes on or fails as the holder
// commits or rolls back.
TEST_F(ConcurrentSessions, KeyAnotherTransactionFreedIsWaitedFor) {
  play({
      {0, "UPDATE EMPLOYEES SET EMPLOYEE_ID = 300 WHERE EMPLOYEE_ID = 167", "ok 1"},
      {1, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (167, 'Ozer')", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ok 1"},
      {1, "COMMIT", "ok"},
      {0, "UPDATE EMPLOYEES SET EMPLOYEE_ID = 301 WHERE EMPLOYEE_ID = 170", "ok 1"},
      {1, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (170, 'Vishney')", "waits"},
      {0, "ROLLBACK", "ok"},
      {1, nullptr, "ORA-00001"},
      {2, "SELECT LAST_NAME FROM EMPLOYEES WHERE EMPLOYEE_ID IN (167, 170, 300) ORDER BY EMPLOYEE_ID", "Ozer;Greene;Banda"},
  });
}

// A key another open transaction inserted is that transaction's until it
// ends: an insert of the same key waits, then fails if it committed and goes
// in if it rolled back (Concepts, "Locks and Deadlocks": row locks of a
// unique key). A key committed rows hold fails at once.
TEST_F(ConcurrentSessions, InsertOfAKeyAnotherTransactionInsertedWaits) {
  play({
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (210, 'Hintz')", "ok 1"},
      {1, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (210, 'Ozer')", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ORA-00001"},
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (211, 'Vishney')", "ok 1"},
      {1, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) SELECT 211, 'Bloom' FROM DUAL", "waits"},
      {0, "ROLLBACK", "ok"},
      {1, nullptr, "ok 1"},
      // a key the other transaction moved a row to is held the same way
      {0, "UPDATE EMPLOYEES SET EMPLOYEE_ID = 212 WHERE EMPLOYEE_ID = 170", "ok 1"},
      {2, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (212, 'Tucker')", "waits"},
      {0, "ROLLBACK", "ok"},
      {2, nullptr, "ok 1"},
      // committed keys fail at once, whatever else is open
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (213, 'King')", "ok 1"},
      {1, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (100, 'Again')", "ORA-00001"},
      {1, "COMMIT", "ok"},
      {2, "COMMIT", "ok"},
      {0, "COMMIT", "ok"},
      {0, "SELECT EMPLOYEE_ID || LAST_NAME FROM EMPLOYEES WHERE EMPLOYEE_ID >= 170 ORDER BY 1",
       "170Greene;210Hintz;211Bloom;212Tucker;213King"},
  });
}

// An array insert meeting a key another open transaction holds waits at
// that row as a single insert does; when the holder commits the array stops
// there with ORA-00001 and keeps the rows before it (OCI: the error names the
// failing iteration), when it rolls back every row goes in.
TEST_F(ConcurrentSessions, ArrayInsertOfAHeldKeyWaits) {
  auto arrayInsert = [](Connection& c, std::vector<int> ids) {
    Query q(&c);
    q.setSQL(QStringLiteral("INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (:ID, :NAME)"));
    q.params().setArraySize(int(ids.size()));
    for (int i = 0; i < int(ids.size()); ++i) {
      q.paramByName(QStringLiteral("ID")).setValueAt(i, ids[size_t(i)]);
      q.paramByName(QStringLiteral("NAME")).setValueAt(i, QStringLiteral("N%1").arg(ids[size_t(i)]));
    }
    try {
      q.execute(int(ids.size()));
      return QStringLiteral("ok %1").arg(q.rowsAffected());
    } catch (const EOCINativeException& e) {
      return QStringLiteral("ORA-%1 at %2, %3 in").arg(e.code(), 5, 10, QLatin1Char('0')).arg(e.rowIndex()).arg(q.rowsAffected());
    }
  };
  auto startArray = [&](int s, std::vector<int> ids) {
    Connection& c = conns[size_t(s)];
    pending[s] = std::async(std::launch::async, [&c, ids, arrayInsert] { return arrayInsert(c, ids); });
    EXPECT_EQ(pending[s].wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "it did not wait";
  };
  play({{0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (221, 'Held')", "ok 1"}});
  startArray(1, {220, 221, 222});
  play({
      {0, "COMMIT", "ok"},
      {1, nullptr, "ORA-00001 at 1, 1 in"},
      {1, "COMMIT", "ok"},
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME) VALUES (231, 'Held')", "ok 1"},
  });
  startArray(1, {230, 231, 232});
  play({
      {0, "ROLLBACK", "ok"},
      {1, nullptr, "ok 3"},
      {1, "COMMIT", "ok"},
      {2, "SELECT EMPLOYEE_ID || LAST_NAME FROM EMPLOYEES WHERE EMPLOYEE_ID >= 220 ORDER BY 1",
       "220N220;221Held;230N230;231N231;232N232"},
  });
}

// A child of a parent row another transaction inserted waits for it: the
// parent's key is that transaction's until it ends.
TEST_F(ConcurrentSessions, ChildOfAnUncommittedParentWaits) {
  play({
      {0, "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'TRAINING', 'TOKYO')", "ok 1"},
      {1, "INSERT INTO EMP (EMPNO, ENAME, DEPTNO) VALUES (8001, 'SATO', 50)", "waits"},
      {0, "ROLLBACK", "ok"},
      {1, nullptr, "ORA-02291"},
      {0, "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (60, 'SALES', 'OSAKA')", "ok 1"},
      {1, "INSERT INTO EMP (EMPNO, ENAME, DEPTNO) VALUES (8002, 'ITO', 60)", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ok 1"},
      {1, "COMMIT", "ok"},
      {2, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (50, 60)", "1"},
  });
}

// NOWAIT, WAIT n and FOR UPDATE against a held row; cancel ends a wait.
TEST_F(ConcurrentSessions, WaitsEndByNowaitTimeoutAndCancel) {
  play({
      {0, "SELECT ENAME FROM EMP WHERE EMPNO = 7788 FOR UPDATE", "SCOTT"},
      {1, "SELECT ENAME FROM EMP WHERE EMPNO = 7788 FOR UPDATE NOWAIT", "ORA-00054"},
      {1, "SELECT ENAME FROM EMP WHERE EMPNO = 7788 FOR UPDATE WAIT 1", "ORA-30006"},
      {1, "SELECT ENAME FROM EMP WHERE EMPNO = 7839 FOR UPDATE NOWAIT", "KING"},
  });
  play({{2, "UPDATE EMP SET SAL = 0 WHERE EMPNO = 7788", "waits"}});
  conns[2].cancelCall();
  play({
      {2, nullptr, "ORA-01013"},
      {2, "SELECT SAL FROM EMP WHERE EMPNO = 7788", "3000"},
      {0, "COMMIT", "ok"},
      {2, "UPDATE EMP SET SAL = 0 WHERE EMPNO = 7788", "ok 1"},
  });
}

// A row lock met inside a PL/SQL block waits as the statement would; a
// cancel ends it with ORA-01013, the block's earlier change is undone with
// the call, and the session goes on (its next statements, the same update
// once the holder commits).
TEST_F(ConcurrentSessions, LockWaitInsideABlockEndsOnCancel) {
  play({
      {0, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7788", "ok 1"},
      {2, "BEGIN\n  UPDATE EMP SET COMM = 5 WHERE EMPNO = 7839;\n  UPDATE EMP SET SAL = 0 WHERE EMPNO = 7788;\nEND;", "waits"},
  });
  conns[2].cancelCall();
  play({
      {2, nullptr, "ORA-01013"},
      {2, "SELECT COMM, SAL FROM EMP WHERE EMPNO IN (7839, 7788) ORDER BY EMPNO", "(null),3000;(null),5000"},
      {0, "COMMIT", "ok"},
      {2, "BEGIN\n  UPDATE EMP SET COMM = 5 WHERE EMPNO = 7839;\n  UPDATE EMP SET SAL = 0 WHERE EMPNO = 7788;\nEND;", "ok"},
      {2, "SELECT COMM, SAL FROM EMP WHERE EMPNO IN (7839, 7788) ORDER BY EMPNO", "(null),0;5,5000"},
  });
}

// DDL commits its own session's work and waits for no one; it fails with
// ORA-00054 on a table another transaction holds, and only on that one.
TEST_F(ConcurrentSessions, DdlAgainstAnOpenTransaction) {
  play({
      {0, "UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 10", "ok 1"},
      {1, "CREATE TABLE X (A NUMBER)", "ok"},
      {1, "ALTER TABLE DEPT ADD (MANAGER NUMBER)", "ORA-00054"},
      {1, "TRUNCATE TABLE BONUS", "ok"},
      {1, "CREATE INDEX DEPT_LOC ON DEPT (LOC)", "ORA-00054"},
      {1, "ALTER TABLE SALGRADE ADD (NOTE VARCHAR2(10))", "ok"},
      {0, "SELECT LOC FROM DEPT WHERE DEPTNO = 10", "KYOTO"},
      {0, "COMMIT", "ok"},
      {1, "ALTER TABLE DEPT ADD (MANAGER NUMBER)", "ok"},
      {1, "SELECT LOC FROM DEPT WHERE DEPTNO = 10", "KYOTO"},
  });
}

// LOCK TABLE in each mode against the others, and against DML.
TEST_F(ConcurrentSessions, LockTableModes) {
  play({
      {0, "LOCK TABLE EMP IN SHARE MODE", "ok"},
      {1, "LOCK TABLE EMP IN SHARE MODE NOWAIT", "ok"},
      {2, "LOCK TABLE EMP IN ROW EXCLUSIVE MODE NOWAIT", "ORA-00054"},
      {2, "LOCK TABLE EMP IN EXCLUSIVE MODE WAIT 1", "ORA-30006"},
      {2, "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369", "waits"},
      {0, "COMMIT", "ok"},
      {2, nullptr, "waits"},
      {1, "ROLLBACK", "ok"},
      {2, nullptr, "ok 1"},
      {0, "LOCK TABLE EMP IN ROW SHARE MODE NOWAIT", "ok"},
      {1, "LOCK TABLE EMP IN EXCLUSIVE MODE NOWAIT", "ORA-00054"},
      {1, "LOCK TABLE DEPT IN EXCLUSIVE MODE NOWAIT", "ok"},
      {0, "SELECT COUNT(*) FROM DEPT", "4"},
      {0, "UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10", "waits"},
      {1, "COMMIT", "ok"},
      {0, nullptr, "ok 1"},
      {0, "LOCK TABLE NO_SUCH IN SHARE MODE", "ORA-00942"},
      {0, "LOCK TABLE EMP IN FUNNY MODE", "ORA-00905"},
  });
}

// A query inside DDL reads as any query does: what was committed when it
// started, never another transaction's changes (Concepts, "Statement-Level
// Read Consistency").
TEST_F(ConcurrentSessions, CreateTableAsSelectReadsCommittedRows) {
  play({
      {0, "UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 10", "ok 1"},
      {0, "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'NEW', 'NARA')", "ok 1"},
      {0, "DELETE FROM DEPT WHERE DEPTNO = 40", "ok 1"},
      {1, "CREATE TABLE DEPT_COPY AS SELECT DEPTNO, LOC FROM DEPT", "ok"},
      {1, "SELECT DEPTNO || LOC FROM DEPT_COPY ORDER BY DEPTNO", "10NEW YORK;20DALLAS;30CHICAGO;40BOSTON"},
      // its own session's changes it sees
      {0, "CREATE TABLE MINE AS SELECT DEPTNO, LOC FROM DEPT WHERE DEPTNO IN (10, 40, 50)", "ok"},
      {0, "SELECT DEPTNO || LOC FROM MINE ORDER BY DEPTNO", "10KYOTO;50NARA"},
  });
}

// Concepts, "Serializable Isolation Level": a serializable transaction
// reads what was committed when it began plus its own changes; changing a
// row another transaction changed and committed since fails with ORA-08177,
// and the transaction begun again goes through.
TEST_F(ConcurrentSessions, SerializableTransactions) {
  const char* q = "SELECT LAST_NAME, SALARY FROM EMPLOYEES WHERE LAST_NAME IN ('Banda', 'Greene', 'Hintz') ORDER BY LAST_NAME";
  play({
      {0, q, "Banda,6200;Greene,9500"},
      {0, "UPDATE EMPLOYEES SET SALARY = 7000 WHERE LAST_NAME = 'Banda'", "ok 1"},
      {1, "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "ok"},
      {1, q, "Banda,6200;Greene,9500"},
      {1, "UPDATE EMPLOYEES SET SALARY = 9900 WHERE LAST_NAME = 'Greene'", "ok 1"},
      {0, "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME, EMAIL, HIRE_DATE, JOB_ID) VALUES (210, 'Hintz', 'JHINTZ', SYSDATE, 'SH_CLERK')", "ok 1"},
      {0, "COMMIT", "ok"},
      {0, q, "Banda,7000;Greene,9500;Hintz,(null)"},
      // the commit after it began is not there for it; its own change is
      {1, q, "Banda,6200;Greene,9900"},
      {1, "COMMIT", "ok"},
      {0, q, "Banda,7000;Greene,9900;Hintz,(null)"},
      {0, "UPDATE EMPLOYEES SET SALARY = 7100 WHERE LAST_NAME = 'Hintz'", "ok 1"},
      {1, "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "ok"},
      {1, "UPDATE EMPLOYEES SET SALARY = 7200 WHERE LAST_NAME = 'Hintz'", "waits"},
      {0, "COMMIT", "ok"},
      {1, nullptr, "ORA-08177"},
      {1, "ROLLBACK", "ok"},
      {1, "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "ok"},
      {1, q, "Banda,7000;Greene,9900;Hintz,7100"},
      {1, "UPDATE EMPLOYEES SET SALARY = 7200 WHERE LAST_NAME = 'Hintz'", "ok 1"},
      {1, "COMMIT", "ok"},
      {2, q, "Banda,7000;Greene,9900;Hintz,7200"},
  });
}

// ALTER SESSION SET ISOLATION_LEVEL makes each transaction of the session
// serializable from its first statement. Rows it reads as changed since it
// began (whatever they hold now) cannot be changed or locked; the failing
// statement alone is undone.
TEST_F(ConcurrentSessions, SerializableSessionsAndTheRowsTheyMeet) {
  play({
      {0, "ALTER SESSION SET ISOLATION_LEVEL = SERIALIZABLE", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO = 7788", "3000"},
      {1, "UPDATE EMP SET SAL = 3100 WHERE EMPNO = 7788", "ok 1"},
      {1, "COMMIT", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO = 7788", "3000"},
      {0, "UPDATE EMP SET COMM = 5 WHERE EMPNO = 7839", "ok 1"},
      {0, "SELECT ENAME FROM EMP WHERE EMPNO = 7788 FOR UPDATE", "ORA-08177"},
      {0, "UPDATE EMP SET COMM = 1 WHERE EMPNO = 7788", "ORA-08177"},
      // the row as the transaction reads it matches, as it is now it does not
      {0, "UPDATE EMP SET COMM = 2 WHERE SAL = 3000", "ORA-08177"},
      {0, "DELETE FROM EMP WHERE EMPNO = 7788", "ORA-08177"},
      // a join reads both tables as of the same moment
      {1, "UPDATE DEPT SET LOC = 'KOBE' WHERE DEPTNO = 20", "ok 1"},
      {1, "COMMIT", "ok"},
      {0, "SELECT E.SAL, D.LOC FROM EMP E, DEPT D WHERE D.DEPTNO = E.DEPTNO AND E.EMPNO = 7788", "3000,DALLAS"},
      {0, "SELECT COMM FROM EMP WHERE EMPNO IN (7788, 7839) ORDER BY EMPNO", "(null);5"},
      {0, "COMMIT", "ok"},
      // the next transaction begins after those commits
      {0, "SELECT E.SAL, D.LOC FROM EMP E, DEPT D WHERE D.DEPTNO = E.DEPTNO AND E.EMPNO = 7788", "3100,KOBE"},
      {0, "UPDATE EMP SET COMM = 1 WHERE EMPNO = 7788", "ok 1"},
      {0, "COMMIT", "ok"},
      {0, "ALTER SESSION SET ISOLATION_LEVEL = READ_COMMITTED", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO = 7369", "800"},
      {1, "UPDATE EMP SET SAL = 850 WHERE EMPNO = 7369", "ok 1"},
      {1, "COMMIT", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO = 7369", "850"},
  });
}

// Concepts, "Read-Only Isolation Level": the transaction sees what was
// committed when it began, whatever others commit since (also a session
// that commits each statement); INSERT, UPDATE and DELETE fail with
// ORA-01456; SET TRANSACTION comes first or fails with ORA-01453; a table
// DDL changed since cannot be read (ORA-01466).
TEST_F(ConcurrentSessions, ReadOnlyTransactions) {
  conns[2].setAutoCommit(true);
  play({
      {0, "SET TRANSACTION READ ONLY", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO = 7369", "800"},
      {1, "UPDATE EMP SET SAL = 900 WHERE EMPNO = 7369", "ok 1"},
      {1, "DELETE FROM EMP WHERE EMPNO = 7499", "ok 1"},
      {1, "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'TRAINING', 'TOKYO')", "ok 1"},
      {1, "COMMIT", "ok"},
      {2, "UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7900", "ok 1"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7900) ORDER BY EMPNO", "800;950"},
      {0, "SELECT COUNT(*) FROM EMP", "14"},
      {0, "SELECT COUNT(*) FROM DEPT", "4"},
      {0, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7369", "ORA-01456"},
      {0, "INSERT INTO BONUS (ENAME) VALUES ('X')", "ORA-01456"},
      {0, "DELETE FROM SALGRADE", "ORA-01456"},
      {0, "SET TRANSACTION READ WRITE", "ORA-01453"},
      {1, "ALTER TABLE SALGRADE ADD (NOTE VARCHAR2(10))", "ok"},
      {0, "SELECT COUNT(*) FROM SALGRADE", "ORA-01466"},
      {0, "SELECT COUNT(*) FROM EMP", "14"},
      {0, "COMMIT", "ok"},
      {0, "SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7900) ORDER BY EMPNO", "900;1000"},
      {0, "SELECT COUNT(*) FROM EMP", "13"},
      {0, "SELECT COUNT(*) FROM SALGRADE", "5"},
      {0, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7369", "ok 1"},
      {0, "ROLLBACK", "ok"},
  });
  EXPECT_TRUE(locks().empty()) << "a session committing each statement keeps no transaction open";
}

// A hierarchical query reads the committed tree, its own session's changes
// included, as any query does.
TEST_F(ConcurrentSessions, HierarchicalQueryReadsCommittedRows) {
  const char* tree = "SELECT ENAME FROM EMP START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR";
  play({
      {0, "UPDATE EMP SET MGR = 7839 WHERE EMPNO = 7369", "ok 1"},
      {1, tree, "JONES;SCOTT;ADAMS;FORD;SMITH"},
      {0, tree, "JONES;SCOTT;ADAMS;FORD"},
      {2, "SET TRANSACTION READ ONLY", "ok"},
      {0, "COMMIT", "ok"},
      {1, tree, "JONES;SCOTT;ADAMS;FORD"},
      {2, tree, "JONES;SCOTT;ADAMS;FORD;SMITH"},
  });
}

// SET TRANSACTION begins the transaction: a second one, or one after a
// change, fails with ORA-01453.
TEST_F(ConcurrentSessions, SetTransactionComesFirst) {
  play({
      {0, "ALTER SESSION SET ISOLATION_LEVEL = READ_COMMITTED", "ok"},
      {0, "SET TRANSACTION READ WRITE", "ok"},
      {0, "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "ORA-01453"},
      {0, "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369", "ok 1"},
      {0, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "ORA-01453"},
      {0, "COMMIT", "ok"},
      {0, "SET TRANSACTION NAME 'nightly'", "ok"},
      {0, "SET TRANSACTION READ ONLY", "ORA-01453"},
      {0, "ROLLBACK", "ok"},
      {0, "SET TRANSACTION READ ONLY", "ok"},
      {0, "SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE", "ORA-03001"},
      {0, "COMMIT", "ok"},
  });
}

// The lock state the instance views show: TM per table in its mode, TX per
// transaction, the waiter's request, the holder's BLOCK.
TEST_F(ConcurrentSessions, LockStateShowsHoldersAndWaiters) {
  const int s1 = sidOf(0), s2 = sidOf(1);
  play({
      {0, "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369", "ok 1"},
      {1, "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369", "waits"},
  });
  const auto rows = locks();
  auto find = [&](int sid, const char* type, bool request) -> const sim::store::LockRow* {
    for (const auto& r : rows)
      if (r.sid == sid && r.type == QLatin1String(type) && (request ? r.request != 0 : r.lmode != 0)) return &r;
    return nullptr;
  };
  const auto* tm1 = find(s1, "TM", false);
  ASSERT_TRUE(tm1);
  EXPECT_EQ(tm1->lmode, 3);
  EXPECT_EQ(tm1->table, QStringLiteral("EMP"));
  const auto* tx1 = find(s1, "TX", false);
  ASSERT_TRUE(tx1);
  EXPECT_EQ(tx1->lmode, 6);
  EXPECT_EQ(tx1->block, 1);
  const auto* tm2 = find(s2, "TM", false);
  ASSERT_TRUE(tm2);
  EXPECT_EQ(tm2->lmode, 3);
  const auto* want = find(s2, "TX", true);
  ASSERT_TRUE(want);
  EXPECT_EQ(want->request, 6);
  EXPECT_EQ(want->id1, tx1->id1);
  EXPECT_EQ(want->id2, tx1->id2);
  EXPECT_FALSE(find(s2, "TX", false)) << "a waiter has changed nothing yet";
  play({{0, "COMMIT", "ok"}, {1, nullptr, "ok 1"}, {1, "COMMIT", "ok"}});
  EXPECT_TRUE(locks().empty());
}

// Oracle's table lock compatibility (SQL Language Reference, LOCK TABLE).
TEST(TableLocks, CompatibilityMatrix) {
  using namespace sim::store;
  const int modes[] = {TmRowShare, TmRowExclusive, TmShare, TmShareRowExclusive, TmExclusive};
  // rows: held; columns: requested (RS, RX, S, SRX, X)
  const bool allowed[5][5] = {
      {true, true, true, true, false},
      {true, true, false, false, false},
      {true, false, true, false, false},
      {true, false, false, false, false},
      {false, false, false, false, false},
  };
  for (int h = 0; h < 5; ++h)
    for (int r = 0; r < 5; ++r) EXPECT_EQ(tmCompatible(modes[h], modes[r]), allowed[h][r]) << "held " << modes[h] << " requested " << modes[r];
  EXPECT_EQ(tmConverted(TmRowExclusive, TmShare), TmShareRowExclusive);
  EXPECT_EQ(tmConverted(TmShare, TmExclusive), TmExclusive);
}

TEST(TableLocks, LockTableStatements) {
  using namespace sim::store;
  struct Case {
    const char* sql;
    int mode;
    LockTableStmt::Wait wait;
    int seconds;
    int error;
  } cases[] = {
      {"LOCK TABLE emp IN ROW SHARE MODE", TmRowShare, LockTableStmt::Default, 0, 0},
      {"lock table scott.emp, dept in share update mode nowait", TmRowShare, LockTableStmt::NoWait, 0, 0},
      {"LOCK TABLE emp IN ROW EXCLUSIVE MODE WAIT 5", TmRowExclusive, LockTableStmt::Seconds, 5, 0},
      {"LOCK TABLE emp IN SHARE MODE", TmShare, LockTableStmt::Default, 0, 0},
      {"LOCK TABLE \"emp\" IN SHARE ROW EXCLUSIVE MODE;", TmShareRowExclusive, LockTableStmt::Default, 0, 0},
      {"LOCK TABLE emp IN EXCLUSIVE MODE NOWAIT", TmExclusive, LockTableStmt::NoWait, 0, 0},
      {"LOCK TABLE emp IN EXCLUSIVE", 0, LockTableStmt::Default, 0, 905},
      {"LOCK TABLE IN SHARE MODE", 0, LockTableStmt::Default, 0, 903},
      {"LOCK TABLE emp IN SHARE MODE NOWAIT extra", 0, LockTableStmt::Default, 0, 933},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    LockTableStmt st;
    int code = 0;
    QString text, refused;
    const bool ok = parseLockTable(QString::fromUtf8(c.sql), st, code, text, refused);
    EXPECT_EQ(ok, c.error == 0);
    if (!ok) { EXPECT_EQ(code, c.error); continue; }
    EXPECT_EQ(st.mode, c.mode);
    EXPECT_EQ(st.wait, c.wait);
    EXPECT_EQ(st.seconds, c.seconds);
  }
  LockTableStmt st;
  int code = 0;
  QString text, refused;
  EXPECT_TRUE(parseLockTable(QStringLiteral("lock table scott.emp, \"dept\" in share mode"), st, code, text, refused));
  ASSERT_EQ(st.tables.size(), 2u);
  EXPECT_EQ(st.tables[0].owner, QStringLiteral("SCOTT"));
  EXPECT_EQ(st.tables[0].name, QStringLiteral("EMP"));
  EXPECT_EQ(st.tables[1].name, QStringLiteral("dept"));
  EXPECT_FALSE(parseLockTable(QStringLiteral("LOCK TABLE emp PARTITION (p1) IN SHARE MODE"), st, code, text, refused));
  EXPECT_FALSE(refused.isEmpty());
}

// A sequence's number is handed out only once its high-water mark is kept:
// while the dictionary file cannot be written, NEXTVAL fails (the recursive
// statement's error) instead of giving a number the next run would give
// again; every number given stays given after a restart.
TEST(SequenceInAStore, NumberIsKeptBeforeItIsGiven) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  const QString next = QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM DUAL");
  QString first;
  {
    auto server = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("SEQSTORE1"), server);
    Connection c;
    test::logonTo(c, QStringLiteral("SEQSTORE1"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    first = outcomeOf(c, next);
    ASSERT_FALSE(first.startsWith(QLatin1String("ORA-"))) << first.toStdString();
    // another writer holds the dictionary file
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((st.storeFolder + QStringLiteral("/main.db")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(outcomeOf(c, next), QStringLiteral("ORA-00604"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(outcomeOf(c, next), QString::number(first.toLongLong() + 1));
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("SEQSTORE1"));
  }
  auto server = sim::makeSampleServer(st);
  ASSERT_TRUE(server->reopened());
  sim::Server::registerDatabase(QStringLiteral("SEQSTORE2"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("SEQSTORE2"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_EQ(outcomeOf(c, next), QString::number(first.toLongLong() + 2));
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("SEQSTORE2"));
}
