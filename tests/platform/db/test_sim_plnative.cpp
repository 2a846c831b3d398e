// PL/SQL blocks beyond the basics: RETURNING INTO, and blocks that mix their
// own variables and statements with calls to the
// server's built-in packages (DBMS_SCHEDULER, DBMS_SESSION, DBMS_LOCK): the
// calls run inside the PL/SQL block as any other subprogram call. Expected
// values from the PL/SQL Packages and Types Reference (DBMS_SCHEDULER:
// CREATE_JOB, EVALUATE_CALENDAR_STRING, the LOGGING_ constants) and the
// PL/SQL Language Reference (SQLCODE, unhandled exceptions).
#include "simfixture.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <atomic>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

// Runs a block whose result goes to the text bind :R; "ORA-nnnnn" on error
// (with " line N" when the error names that line of the block).
QString resultOf(Connection& conn, const QString& block) {
  Query q(&conn);
  q.setSQL(block);
  if (block.contains(QLatin1String(":R"))) {
    q.paramByName(QStringLiteral("R")).setParamType(ParamType::ptOutput);
    q.paramByName(QStringLiteral("R")).setDataType(FieldType::ftWideString);
    q.paramByName(QStringLiteral("R")).setSize(400);
  }
  try {
    q.execute();
  } catch (const EOCINativeException& e) {
    QString got = QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
    static const QRegularExpression line(QStringLiteral("ORA-06512: at line (\\d+)"));
    const auto m = line.match(e.message());
    if (m.hasMatch()) got += QStringLiteral(" line ") + m.captured(1);
    if (e.message().contains(QLatin1String("PLS-00306"))) got += QStringLiteral(" PLS-00306");
    return got;
  }
  return block.contains(QLatin1String(":R")) ? q.paramByName(QStringLiteral("R")).asString() : QStringLiteral("ok");
}

}  // namespace

TEST_F(SampleDb, BlocksMixVariablesAndPackageCalls) {
  struct Case { const char* block; const char* want; };
  const Case cases[] = {
      // a loop and a variable build the names; CREATE_JOB makes disabled jobs
      {"DECLARE n VARCHAR2(30) := 'NIGHTLY_'; BEGIN FOR i IN 1 .. 3 LOOP "
       "DBMS_SCHEDULER.CREATE_JOB(job_name => n || i, job_type => 'PLSQL_BLOCK', job_action => 'BEGIN NULL; END;', "
       "repeat_interval => 'FREQ=DAILY'); END LOOP; :R := 'made'; END;",
       "made"},
      // an OUT parameter goes to a variable (the zone's local time kept, as a
      // TIMESTAMP WITH TIME ZONE assigned to a TIMESTAMP keeps it)
      {"DECLARE d TIMESTAMP; BEGIN DBMS_SCHEDULER.EVALUATE_CALENDAR_STRING('FREQ=DAILY;BYHOUR=6', "
       "TO_TIMESTAMP_TZ('2030-01-01 09:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
       "TO_TIMESTAMP_TZ('2030-01-02 06:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), d); "
       ":R := TO_CHAR(d, 'YYYY-MM-DD HH24:MI:SS'); END;",
       "2030-01-03 06:00:00"},
      // the package's constants are values
      {"DECLARE lvl PLS_INTEGER := DBMS_SCHEDULER.LOGGING_FULL; BEGIN :R := lvl || '/' || DBMS_SCHEDULER.LOGGING_OFF; END;", "256/32"},
      // the call's error is an ordinary exception: handled, SQLCODE is its number
      {"BEGIN DBMS_SCHEDULER.DROP_SCHEDULE('NO_SUCH_SCHEDULE'); :R := 'dropped'; "
       "EXCEPTION WHEN OTHERS THEN :R := SQLCODE; END;",
       "-27476"},
      // unhandled, it reaches the client with the block's line
      {"DECLARE x NUMBER := 1;\nBEGIN\n  x := x + 1;\n  DBMS_SCHEDULER.DROP_SCHEDULE('NO_SUCH_SCHEDULE');\nEND;", "ORA-27476 line 4"},
      // a record is no argument of the procedure
      {"DECLARE r DEPT%ROWTYPE; BEGIN DBMS_SCHEDULER.DROP_SCHEDULE(r); END;", "ORA-06550 PLS-00306"},
      // ... and no handler takes the compiler's error
      {"DECLARE r DEPT%ROWTYPE; BEGIN DBMS_SCHEDULER.DROP_SCHEDULE(r); EXCEPTION WHEN OTHERS THEN :R := 'handled'; END;", "ORA-06550 PLS-00306"},
      // a procedure used as a function
      {"DECLARE x VARCHAR2(10); BEGIN x := DBMS_SCHEDULER.DROP_SCHEDULE('S'); END;", "ORA-06550"},
      // the sleeps take a variable
      {"DECLARE s NUMBER := 0.01; BEGIN FOR i IN 1 .. 2 LOOP DBMS_LOCK.SLEEP(s); DBMS_SESSION.SLEEP(s / 2); END LOOP; :R := 'slept'; END;",
       "slept"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultOf(conn, QString::fromUtf8(c.block)), QString::fromUtf8(c.want)) << c.block;
  EXPECT_EQ(rows(QStringLiteral("SELECT JOB_NAME, ENABLED, REPEAT_INTERVAL FROM USER_SCHEDULER_JOBS WHERE JOB_NAME LIKE 'NIGHTLY%' ORDER BY 1")),
            QStringList({"NIGHTLY_1|FALSE|FREQ=DAILY", "NIGHTLY_2|FALSE|FREQ=DAILY", "NIGHTLY_3|FALSE|FREQ=DAILY"}));
}

// A job's life from one block reading the dictionary between the calls.
TEST_F(SampleDb, SchedulerCallsSeeTheirOwnWorkInsideABlock) {
  const QString got = resultOf(conn, QStringLiteral(
      "DECLARE\n"
      "  e VARCHAR2(20);\n"
      "  n NUMBER;\n"
      "BEGIN\n"
      "  DBMS_SCHEDULER.CREATE_JOB(job_name => 'LIFE_JOB', job_type => 'PLSQL_BLOCK', job_action => 'BEGIN NULL; END;',\n"
      "                            repeat_interval => 'FREQ=DAILY');\n"
      "  SELECT ENABLED INTO e FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'LIFE_JOB';\n"
      "  DBMS_SCHEDULER.ENABLE('LIFE_JOB');\n"
      "  SELECT e || '>' || ENABLED INTO e FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'LIFE_JOB';\n"
      "  DBMS_SCHEDULER.DROP_JOB('LIFE_JOB');\n"
      "  SELECT COUNT(*) INTO n FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'LIFE_JOB';\n"
      "  :R := e || ' ' || n;\n"
      "END;"));
  EXPECT_EQ(got, QStringLiteral("FALSE>TRUE 0"));
}

// A sleep inside a block ends on cancel, and other sessions are served meanwhile.
TEST_F(SampleDb, SleepInsideABlockLeavesTheServerFree) {
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  std::atomic<int> code{-1};
  std::thread sleeper([&] { code = errorOf(QStringLiteral("DECLARE s NUMBER := 600; BEGIN s := s + 0; DBMS_SESSION.SLEEP(s); END;")); });
  for (int i = 0; i < 2000; ++i) {
    bool logged = false;
    for (const auto& l : server->log()) logged = logged || l.sql.contains(QLatin1String("SLEEP(s)"));
    if (logged) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // the sleeping call does not hold the server
  Query q(&other);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("14"));
  EXPECT_EQ(code.load(), -1);
  conn.cancelCall();
  sleeper.join();
  EXPECT_EQ(code.load(), 1013);
  other.close();
}

// A block that never ends on its own (a loop with no exit) stops on cancel
// with ORA-01013, and the session runs the next statement.
TEST_F(SampleDb, EndlessLoopInABlockEndsOnCancel) {
  std::atomic<bool> ended{false};
  std::atomic<int> code{-1};
  std::thread looper([&] {
    code = errorOf(QStringLiteral("DECLARE n PLS_INTEGER := 0; BEGIN LOOP n := MOD(n + 1, 1000); END LOOP; END;"));
    ended = true;
  });
  // a break outside a call stops nothing: repeated until the call ends
  while (!ended) {
    conn.cancelCall();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  looper.join();
  EXPECT_EQ(code.load(), 1013);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
}

// DBMS_APPLICATION_INFO: what a session registers shows in its own V$SESSION
// row only, cut to 48 bytes of module, 32 of action and 64 of client
// information, and reads back through READ_MODULE / READ_CLIENT_INFO.
TEST_F(SampleDb, ApplicationInfoShowsInTheSessionRow) {
  const QString me = QStringLiteral("SELECT MODULE || '|' || ACTION || '|' || CLIENT_INFO FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')");
  run(QStringLiteral("BEGIN DBMS_APPLICATION_INFO.SET_MODULE(module_name => 'add_employee', action_name => 'insert into emp'); "
                     "DBMS_APPLICATION_INFO.SET_CLIENT_INFO('kestrix'); END;"));
  EXPECT_EQ(one(me), QStringLiteral("add_employee|insert into emp|kestrix"));
  // read back inside a block with its own variables
  EXPECT_EQ(resultOf(conn, QStringLiteral("DECLARE m VARCHAR2(48); a VARCHAR2(32); c VARCHAR2(64); BEGIN "
                                          "DBMS_APPLICATION_INFO.SET_ACTION('update emp'); DBMS_APPLICATION_INFO.READ_MODULE(m, a); "
                                          "DBMS_APPLICATION_INFO.READ_CLIENT_INFO(c); :R := m || '/' || a || '/' || c; END;")),
            QStringLiteral("add_employee/update emp/kestrix"));
  // longer names are cut
  const QString longName = QString(60, u'M');
  run(QStringLiteral("BEGIN DBMS_APPLICATION_INFO.SET_MODULE('%1', '%2'); DBMS_APPLICATION_INFO.SET_CLIENT_INFO('%3'); END;")
          .arg(longName, QString(40, u'A'), QString(70, u'C')));
  EXPECT_EQ(one(me), QString(48, u'M') + u'|' + QString(32, u'A') + u'|' + QString(64, u'C'));
  // NULL clears; another session's row is its own
  run(QStringLiteral("BEGIN DBMS_APPLICATION_INFO.SET_MODULE(NULL, NULL); END;"));
  EXPECT_EQ(one(me), QStringLiteral("||") + QString(64, u'C'));
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&other);
  q.setSQL(me);
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("||"));
  other.close();
  // both parameters of SET_MODULE are needed
  EXPECT_EQ(resultOf(conn, QStringLiteral("BEGIN DBMS_APPLICATION_INFO.SET_MODULE('x'); END;")), QStringLiteral("ORA-06550 PLS-00306"));
  // what the package has but the stand-in does not keep is refused by name
  EXPECT_EQ(resultOf(conn, QStringLiteral("DECLARE r BINARY_INTEGER; s BINARY_INTEGER; BEGIN "
                                          "DBMS_APPLICATION_INFO.SET_SESSION_LONGOPS(r, s, 'load', 0, 0, 1, 10); END;")).left(9),
            QStringLiteral("ORA-03001"));
}

// DML ... RETURNING ... INTO (PL/SQL Language Reference, RETURNING INTO
// clause): the values of the changed row after the change (after its
// triggers too), a deleted row's values before it went, NULL when no row
// changed, ORA-01422 for more than one row.
TEST_F(SampleDb, ReturningInto) {
  struct Case { const char* block; const char* want; };
  const Case cases[] = {
      {"DECLARE n EMP.ENAME%TYPE; s EMP.SAL%TYPE; BEGIN UPDATE EMP SET SAL = SAL * 1.1 WHERE EMPNO = 7369 RETURNING ENAME, SAL INTO n, s; "
       ":R := n || ' ' || s || ' ' || SQL%ROWCOUNT; END;",
       "SMITH 880 1"},
      // a record takes the whole list
      {"DECLARE TYPE r_t IS RECORD (n EMP.ENAME%TYPE, s EMP.SAL%TYPE); r r_t; BEGIN "
       "UPDATE EMP SET SAL = SAL + 100 WHERE EMPNO = 7499 RETURNING ENAME, SAL INTO r; :R := r.n || ' ' || r.s; END;",
       "ALLEN 1700"},
      // expressions, an alias and a variable in them
      {"DECLARE f NUMBER := 2; v NUMBER; BEGIN UPDATE EMP e SET e.COMM = 10 WHERE e.EMPNO = 7900 RETURNING e.COMM * f INTO v; :R := v; END;", "20"},
      {"DECLARE d NUMBER; l DEPT.LOC%TYPE; BEGIN INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'PLANNING', 'KYOTO') "
       "RETURNING DEPTNO * 2, LOWER(LOC) INTO d, l; :R := d || ' ' || l; END;",
       "100 kyoto"},
      // the row as stored: EMP_BIU has upper-cased the name
      {"DECLARE n EMP.ENAME%TYPE; BEGIN INSERT INTO EMP (EMPNO, ENAME, DEPTNO) VALUES (9001, 'lower', 10) RETURNING ENAME INTO n; :R := n; END;",
       "LOWER"},
      {"DECLARE n EMP.ENAME%TYPE; BEGIN DELETE FROM EMP WHERE EMPNO = 7934 RETURNING ENAME INTO n; :R := n || ' ' || SQL%ROWCOUNT; END;", "MILLER 1"},
      {"DECLARE n EMP.ENAME%TYPE := 'X'; BEGIN UPDATE EMP SET SAL = 0 WHERE EMPNO = -1 RETURNING ENAME INTO n; "
       ":R := NVL(n, 'null') || ' ' || SQL%ROWCOUNT; END;",
       "null 0"},
      {"DECLARE n EMP.ENAME%TYPE; BEGIN\n  UPDATE EMP SET SAL = 1 WHERE DEPTNO = 10 RETURNING ENAME INTO n;\nEND;", "ORA-01422 line 2"},
      {"DECLARE TYPE t IS TABLE OF NUMBER; v t; BEGIN UPDATE EMP SET SAL = SAL RETURNING SAL BULK COLLECT INTO v; END;", "ORA-03001"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultOf(conn, QString::fromUtf8(c.block)), QString::fromUtf8(c.want)) << c.block;
  // the rows ORA-01422 stopped stayed as they were (MILLER deleted, 9001 added above)
  EXPECT_EQ(rows(QStringLiteral("SELECT EMPNO, SAL FROM EMP WHERE DEPTNO = 10 ORDER BY EMPNO")), QStringList({"7782|2450", "7839|5000", "9001|"}));
}

// BULK COLLECT INTO (PL/SQL Language Reference, "Bulk SQL and Bulk
// Binding"): a query's rows into collections from index 1, no NO_DATA_FOUND
// for none; FETCH ... LIMIT in batches, %NOTFOUND once a batch came short.
TEST_F(SampleDb, BulkCollect) {
  struct Case { const char* block; const char* want; };
  const Case cases[] = {
      {"DECLARE TYPE nt IS TABLE OF EMP.ENAME%TYPE; TYPE st IS TABLE OF EMP.SAL%TYPE INDEX BY PLS_INTEGER; n nt; s st; BEGIN "
       "SELECT ENAME, SAL BULK COLLECT INTO n, s FROM EMP WHERE DEPTNO = 10 ORDER BY EMPNO; "
       ":R := n.COUNT || ' ' || n(1) || ' ' || s(3) || ' ' || SQL%ROWCOUNT; END;",
       "3 CLARK 1300 3"},
      // a collection of records takes whole rows
      {"DECLARE TYPE rt IS TABLE OF DEPT%ROWTYPE; r rt; BEGIN SELECT * BULK COLLECT INTO r FROM DEPT ORDER BY DEPTNO; "
       ":R := r.COUNT || ' ' || r(2).DNAME || ' ' || r(4).LOC; END;",
       "4 RESEARCH BOSTON"},
      // no rows: an empty collection, not NO_DATA_FOUND
      {"DECLARE TYPE nt IS TABLE OF NUMBER; n nt := nt(7, 8); BEGIN SELECT SAL BULK COLLECT INTO n FROM EMP WHERE 1 = 0; "
       ":R := n.COUNT || ' ' || SQL%ROWCOUNT; END;",
       "0 0"},
      // batches of 5 over 14 rows: 5, 5, 4; the short batch sets %NOTFOUND
      {"DECLARE CURSOR c IS SELECT EMPNO FROM EMP ORDER BY EMPNO; TYPE nt IS TABLE OF NUMBER; n nt; out VARCHAR2(100); BEGIN OPEN c; "
       "LOOP FETCH c BULK COLLECT INTO n LIMIT 5; out := out || n.COUNT || CASE WHEN c%NOTFOUND THEN 'x' END || ','; EXIT WHEN c%NOTFOUND; END LOOP; "
       ":R := out || c%ROWCOUNT || ' ' || n(1); CLOSE c; END;",
       "5,5,4x,14 7876"},
      {"DECLARE TYPE va IS VARRAY(3) OF NUMBER; v va; BEGIN SELECT SAL BULK COLLECT INTO v FROM EMP; END;", "ORA-22165 line 1"},
      {"DECLARE n NUMBER; BEGIN SELECT SAL BULK COLLECT INTO n FROM EMP; END;", "ORA-06550"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultOf(conn, QString::fromUtf8(c.block)), QString::fromUtf8(c.want)) << c.block;
}

// FORALL (PL/SQL Language Reference, FORALL statement): the DML once per
// index with the collections' elements bound; SQL%ROWCOUNT the total.
TEST_F(SampleDb, Forall) {
  struct Case { const char* block; const char* want; };
  const Case cases[] = {
      {"DECLARE TYPE nt IS TABLE OF NUMBER; d nt := nt(10, 20, 30); BEGIN FORALL i IN 1 .. d.COUNT UPDATE EMP SET SAL = SAL + 1 WHERE DEPTNO = d(i); "
       ":R := SQL%ROWCOUNT; END;",
       "14"},
      {"DECLARE TYPE nt IS TABLE OF NUMBER; TYPE st IS TABLE OF VARCHAR2(14); n nt := nt(60, 70); s st := st('X', 'Y'); BEGIN "
       "FORALL j IN 1 .. 2 INSERT INTO DEPT (DEPTNO, DNAME) VALUES (n(j), s(j)); :R := SQL%ROWCOUNT; END;",
       "2"},
      // an empty range runs nothing
      {"DECLARE TYPE nt IS TABLE OF NUMBER; d nt := nt(); BEGIN FORALL i IN 1 .. d.COUNT DELETE FROM EMP WHERE EMPNO = d(i); :R := NVL(SQL%ROWCOUNT, 0); END;",
       "0"},
      {"DECLARE TYPE nt IS TABLE OF NUMBER; d nt := nt(1); BEGIN FORALL i IN INDICES OF d DELETE FROM EMP WHERE EMPNO = d(i); END;", "ORA-03001"},
      {"DECLARE TYPE nt IS TABLE OF NUMBER; d nt := nt(1); BEGIN FORALL i IN 1 .. 1 SAVE EXCEPTIONS DELETE FROM EMP WHERE EMPNO = d(i); END;",
       "ORA-03001"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultOf(conn, QString::fromUtf8(c.block)), QString::fromUtf8(c.want)) << c.block;
  EXPECT_EQ(column(QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO IN (60, 70) ORDER BY DEPTNO")), QStringList({"X", "Y"}));
  EXPECT_EQ(one(QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29039"));   // 29025 and one more each for 14 rows
}
