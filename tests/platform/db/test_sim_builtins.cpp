// Blocks made only of calls to built-in procedures, run without PL/SQL: the
// packages as SYS objects, named and positional notation, binds, Oracle's
// PLS- errors for unknown subprograms and arguments, everything else still
// refused; DBMS_SESSION.SLEEP and DBMS_LOCK.SLEEP end early on cancel.
// Expected values from the PL/SQL Language Reference (subprogram calls) and
// the PL/SQL Packages and Types Reference (DBMS_SESSION, DBMS_LOCK).
#include "simfixture.h"
#include <QElapsedTimer>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

// SYS owns the packages, and PUBLIC may execute them.
TEST_F(SampleDb, BuiltinPackagesAreSysObjects) {
  for (const char* p : {"DBMS_SCHEDULER", "DBMS_CREDENTIAL", "DBMS_LOCK", "DBMS_SESSION", "DBMS_OUTPUT", "DBMS_RANDOM", "DBMS_UTILITY", "DBMS_DEBUG"}) {
    const QString name = QString::fromUtf8(p);
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = 'SYS' AND OBJECT_NAME = '%1' AND OBJECT_TYPE = 'PACKAGE'").arg(name)),
              QStringLiteral("VALID")) << p;
    EXPECT_EQ(one(QStringLiteral("SELECT PRIVILEGE FROM ALL_TAB_PRIVS WHERE GRANTEE = 'PUBLIC' AND TABLE_SCHEMA = 'SYS' AND TABLE_NAME = '%1'").arg(name)),
              QStringLiteral("EXECUTE")) << p;
  }
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM ALL_PROCEDURES WHERE OWNER = 'SYS' AND OBJECT_NAME = 'DBMS_SCHEDULER' AND PROCEDURE_NAME = 'CREATE_JOB'")),
            QStringLiteral("1"));
  // DBMS_RANDOM.VALUE is overloaded (no arguments; LOW and HIGH): one row per overload
  EXPECT_EQ(column(QStringLiteral("SELECT OVERLOAD FROM ALL_PROCEDURES WHERE OWNER = 'SYS' AND OBJECT_NAME = 'DBMS_RANDOM' AND PROCEDURE_NAME = 'VALUE' ORDER BY 1")),
            QStringList({"1", "2"}));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM ALL_PROCEDURES WHERE OWNER = 'SYS' AND OBJECT_NAME = 'DBMS_OUTPUT' AND PROCEDURE_NAME = 'PUT_LINE'")),
            QStringLiteral("1"));
}

// What the block may hold, and what it answers.
TEST_F(SampleDb, BuiltinCallBlocks) {
  struct Case { const char* block; const char* want; };
  const Case cases[] = {
      // named, positional and mixed notation; names in any case; several calls
      {"BEGIN dbms_scheduler.create_schedule(schedule_name => 'S1', repeat_interval => 'FREQ=DAILY'); END;", "ok"},
      {"BEGIN SYS.DBMS_SCHEDULER.CREATE_SCHEDULE('S2', NULL, 'FREQ=HOURLY'); DBMS_SCHEDULER.DROP_SCHEDULE('S1'); END;", "ok"},
      {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE('S3', repeat_interval => 'FREQ=' || 'WEEKLY', start_date => SYSTIMESTAMP + 1); END;", "ok"},
      // a name the package lacks, arguments no overload takes
      {"BEGIN DBMS_SCHEDULER.NO_SUCH_CALL; END;", "ORA-06550 PLS-00302"},
      {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'S4', repeat => 'FREQ=DAILY'); END;", "ORA-06550 PLS-00306"},
      {"BEGIN DBMS_SCHEDULER.DROP_SCHEDULE; END;", "ORA-06550 PLS-00306"},
      // anything else makes it an ordinary block: compiled first, so an
      // undeclared name (PLS-00201) stops it before any call runs
      {"BEGIN DBMS_SCHEDULER.DROP_SCHEDULE('S2'); X := 1; END;", "ORA-06550"},
      {"BEGIN NULL; END;", "ok"},
      {"BEGIN MY_PACKAGE.RUN; END;", "ORA-06550"},
      // the error names the block's line; the calls before it stay done
      {"BEGIN\n  DBMS_SCHEDULER.DROP_SCHEDULE('S2');\n  DBMS_SCHEDULER.DROP_SCHEDULE('S2');\nEND;", "ORA-27476 line 3"},
  };
  for (const Case& c : cases) {
    QString got = QStringLiteral("ok");
    try {
      run(QString::fromUtf8(c.block));
    } catch (const EOCINativeException& e) {
      got = QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
      if (e.message().contains(QLatin1String("PLS-00302"))) got += QStringLiteral(" PLS-00302");
      if (e.message().contains(QLatin1String("PLS-00306"))) got += QStringLiteral(" PLS-00306");
      if (e.message().contains(QLatin1String("ORA-06512: at line 3"))) got += QStringLiteral(" line 3");
    }
    EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.block;
  }
  EXPECT_EQ(column(QStringLiteral("SELECT SCHEDULE_NAME || ' ' || REPEAT_INTERVAL FROM USER_SCHEDULER_SCHEDULES WHERE SCHEDULE_NAME LIKE 'S_' ORDER BY 1")),
            QStringList({"S3 FREQ=WEEKLY"}));
}

// Binds reach the procedure as values.
TEST_F(SampleDb, BuiltinCallWithBinds) {
  Query q(&conn);
  q.setSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => :N, repeat_interval => :R, comments => :C); END;"));
  q.paramByName(QStringLiteral("N")).setAsString(QStringLiteral("BOUND"));
  q.paramByName(QStringLiteral("R")).setAsString(QStringLiteral("FREQ=MINUTELY;INTERVAL=15"));
  q.paramByName(QStringLiteral("C")).setAsString(QStringLiteral("it's bound"));
  q.execute();
  EXPECT_EQ(rows(QStringLiteral("SELECT REPEAT_INTERVAL, COMMENTS FROM USER_SCHEDULER_SCHEDULES WHERE SCHEDULE_NAME = 'BOUND'")),
            QStringList({"FREQ=MINUTELY;INTERVAL=15|it's bound"}));
}

// A sleep returns after its time, and a cancelled one at once with ORA-01013.
TEST_F(SampleDb, SleepEndsOnCancel) {
  run(QStringLiteral("BEGIN DBMS_LOCK.SLEEP(0.05); DBMS_SESSION.SLEEP(0); END;"));
  int code = 0;
  QElapsedTimer took;
  took.start();
  std::thread sleeper([&] { code = errorOf(QStringLiteral("BEGIN DBMS_SESSION.SLEEP(600); END;")); });
  // the call is under way once the server logged it
  for (int i = 0; i < 2000; ++i) {
    bool logged = false;
    for (const auto& l : server->log()) logged = logged || l.sql.contains(QLatin1String("SLEEP(600)"));
    if (logged) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  conn.cancelCall();
  sleeper.join();
  EXPECT_EQ(code, 1013);
  EXPECT_LT(took.elapsed(), 60000);
  // the session goes on
  EXPECT_EQ(one(QStringLiteral("SELECT DUMMY FROM DUAL")), QStringLiteral("X"));
}

// A password bound to the call is kept out of the log as one written in it.
TEST_F(SampleDb, BoundCredentialPasswordIsMasked) {
  if (server->settings().versionNumber() < 12010000) GTEST_SKIP() << "DBMS_CREDENTIAL";
  server->clearLog();
  Query q(&conn);
  q.setSQL(QStringLiteral("BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'BOUND', username => :U, password => :PW); END;"));
  q.paramByName(QStringLiteral("U")).setAsString(QStringLiteral("batch"));
  q.paramByName(QStringLiteral("PW")).setAsString(QStringLiteral("Bound#Secret9"));
  q.execute();
  bool seen = false;
  for (const auto& l : server->log()) {
    if (!l.sql.contains(QLatin1String("BOUND"))) continue;
    seen = true;
    for (const auto& b : l.binds) {
      EXPECT_NE(b.second, QStringLiteral("Bound#Secret9")) << b.first.toStdString();
      if (b.first.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) { EXPECT_EQ(b.second, QStringLiteral("batch")); }
    }
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(one(QStringLiteral("SELECT USERNAME FROM USER_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'BOUND'")), QStringLiteral("batch"));
}

// An OUT parameter reaches its bind: DBMS_SCHEDULER.EVALUATE_CALENDAR_STRING
// gives the first run strictly after return_date_after, in the start date's zone.
TEST_F(SampleDb, BuiltinOutParameterReachesItsBind) {
  struct Case { const char* after; const char* want; };
  const Case cases[] = {
      {"2030-01-01 09:00:00 +09:00", "2030-01-02 06:00:00 +09:00"},
      {"2030-01-02 06:00:00 +09:00", "2030-01-03 06:00:00 +09:00"},
      {"2030-01-02 20:59:59 +00:00", "2030-01-03 06:00:00 +09:00"},   // 05:59:59 in Tokyo
  };
  for (const Case& c : cases) {
    Query q(&conn);
    q.setSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.EVALUATE_CALENDAR_STRING('FREQ=DAILY;BYHOUR=6', "
                            "TO_TIMESTAMP_TZ('2030-01-01 09:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
                            "TO_TIMESTAMP_TZ(:AFTER, 'YYYY-MM-DD HH24:MI:SS TZR'), :NEXT); END;"));
    q.paramByName(QStringLiteral("AFTER")).setAsString(QString::fromUtf8(c.after));
    q.paramByName(QStringLiteral("NEXT")).setParamType(ParamType::ptOutput);
    q.paramByName(QStringLiteral("NEXT")).setDataType(FieldType::ftWideString);
    q.paramByName(QStringLiteral("NEXT")).setSize(64);
    q.execute();
    EXPECT_EQ(q.paramByName(QStringLiteral("NEXT")).asString(), QString::fromUtf8(c.want)) << c.after;
  }
  // an OUT parameter takes a variable, not a value
  EXPECT_EQ(errorOf(QStringLiteral("BEGIN DBMS_SCHEDULER.EVALUATE_CALENDAR_STRING('FREQ=DAILY', SYSTIMESTAMP, SYSTIMESTAMP, NULL); END;")), 6550);
}
