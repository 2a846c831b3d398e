// Blocks that mix their own variables and statements with calls to the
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
  if (qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle")) GTEST_SKIP() << "cancel of a call in progress";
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
}
