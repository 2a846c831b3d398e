// The statement log, the monitor trace, server errors and reconnection.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

using Trace = SampleDb;

TEST_F(Trace, StatementLogHasEveryStatementWithItsBinds) {
  server->clearLog();
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = :D AND JOB = :J"));
  q.paramByName(QStringLiteral("D")).setAsInteger(30);
  q.paramByName(QStringLiteral("J")).clear();
  q.open();
  q.close();
  q.setExpansion(false);
  server->script(QStringLiteral("^CREATE TABLE X"), sim::Response::affectedRows(0));
  q.setSQL(QStringLiteral("CREATE TABLE X (A NUMBER)"));
  q.execute();
  const auto log = server->log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sql, QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = :D AND JOB = :J"));
  ASSERT_EQ(log[0].binds.size(), 2u);
  EXPECT_EQ(log[0].binds[0], std::make_pair(QStringLiteral("D"), QStringLiteral("30")));
  EXPECT_EQ(log[0].binds[1], std::make_pair(QStringLiteral("J"), QStringLiteral("(null)")));
  EXPECT_EQ(log[0].user, QStringLiteral("SCOTT"));
  EXPECT_EQ(log[1].kind, StatementKind::skDDL);
}

TEST_F(Trace, InjectedErrorArrivesWithTextAndOffset) {
  server->injectError(QStringLiteral("FROM\\s+NO_SUCH"), 942, QStringLiteral("table or view does not exist"), 14);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  try {
    q.open();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(e.offset(), 14);
    EXPECT_STREQ(e.className(), "EOCINativeException");
  }
  EXPECT_EQ(server->log().back().errorCode, 942);
  // used once: the same text now reaches the store, which does not know it either
  try {
    q.open();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(e.offset(), 14);
  }
}

TEST_F(Trace, StoreErrorsBecomeServerErrors) {
  struct Case { const char* sql; int code; int offset; };
  const Case cases[] = {
      {"SELECT ENAMEX FROM EMP", 904, 7},
      {"SELECT * FROM HR.NO_TABLE", 942, 17},
      {"INSERT INTO DEPT (DEPTNO) VALUES (10)", 1, -1},
      {"INSERT INTO EMP (ENAME) VALUES ('X')", 1400, -1},
      {"SELECT DEPTNO FROM EMP, DEPT", 918, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(k.sql));
    try {
      q.run();
      ADD_FAILURE() << "no error";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), k.code) << e.message().toStdString();
      if (k.offset >= 0) {
        EXPECT_EQ(e.offset(), k.offset);
      }
    }
  }
  // what the stand-in cannot run is said plainly, never answered wrongly
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ENAME FROM EMP@REMOTE.EXAMPLE.COM"));
  try {
    q.open();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 3001) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("database link"), Qt::CaseInsensitive)) << e.message().toStdString();
  }
}

TEST_F(Trace, CompileWithErrorsIsSuccessWithInformation) {
  server->script(QStringLiteral("^CREATE OR REPLACE PROCEDURE BAD"),
                 sim::Response::error(24344, QStringLiteral("success with compilation error")));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE BAD IS BEGIN NULL END;"));
  EXPECT_NO_THROW(q.execute());
  EXPECT_EQ(q.infoCode(), 24344);
  EXPECT_EQ(q.infoText(), QStringLiteral("ORA-24344: success with compilation error"));
}

TEST_F(Trace, PasswordsNeverReachTheTrace) {
  std::vector<TraceEvent> events;
  Connection c;
  c.setTrace([&](const TraceEvent& e) { events.push_back(e); });
  kx::db::test::logonTo(c, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  Query q(&c);
  q.setExpansion(false);
  server->script(QStringLiteral("^(ALTER USER|CREATE DATABASE LINK)"), sim::Response::affectedRows(0));
  q.setSQL(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY \"N3w-Secret\" ACCOUNT UNLOCK"));
  q.execute();
  q.setSQL(QStringLiteral("CREATE DATABASE LINK L CONNECT TO SCOTT IDENTIFIED BY tiger2 USING 'x'"));
  q.execute();
  Query b(&c);
  b.setSQL(QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USERNAME = :U"));
  b.paramByName(QStringLiteral("U")).setAsString(QStringLiteral("SCOTT"));
  b.open();
  bool sawBind = false, sawAlter = false;
  for (const TraceEvent& e : events) {
    EXPECT_FALSE(e.text.contains(QStringLiteral("MANAGER"))) << e.text.toStdString();
    EXPECT_FALSE(e.text.contains(QStringLiteral("N3w-Secret"))) << e.text.toStdString();
    EXPECT_FALSE(e.text.contains(QStringLiteral("tiger2"))) << e.text.toStdString();
    if (e.text.startsWith(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY ********"))) sawAlter = true;
    for (const TraceBind& tb : e.binds) if (tb.name == QLatin1String("U") && tb.value == QLatin1String("SCOTT")) sawBind = true;
  }
  EXPECT_TRUE(sawAlter);
  EXPECT_TRUE(sawBind);
  // the server's own statement log masks them too
  for (const QString& st : server->statements()) {
    EXPECT_FALSE(st.contains(QStringLiteral("N3w-Secret"))) << st.toStdString();
    EXPECT_FALSE(st.contains(QStringLiteral("tiger2"))) << st.toStdString();
  }
  EXPECT_EQ(c.params().maskedLines().join(u'\n').contains(QStringLiteral("MANAGER")), false);
}

TEST(MaskPasswords, Forms) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"CREATE USER A IDENTIFIED BY pw", "CREATE USER A IDENTIFIED BY ********"},
      {"alter user a identified by \"p w\" replace old", "alter user a identified by ******** replace ********"},
      {"ALTER USER A IDENTIFIED BY VALUES 'S:ABC'", "ALTER USER A IDENTIFIED BY VALUES ********"},
      {"SELECT 'IDENTIFIED BY x' FROM DUAL", "SELECT 'IDENTIFIED BY x' FROM DUAL"},
      {"CONNECT scott/tiger@orcl", "CONNECT scott/********@orcl"},
      {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
      {"CONNECT / AS SYSDBA", "CONNECT / AS SYSDBA"},
  };
  for (const Case& k : cases) EXPECT_EQ(maskPasswords(QString::fromUtf8(k.in)), QString::fromUtf8(k.out)) << k.in;
}

// Passwords in the places scripts really hold them: statement text in a
// literal, operands that are not one word, SQL*Plus commands on later lines.
TEST(MaskPasswords, ScriptsAndDynamicStatements) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"BEGIN EXECUTE IMMEDIATE 'ALTER USER x IDENTIFIED BY s'; END;",
       "BEGIN EXECUTE IMMEDIATE 'ALTER USER x IDENTIFIED BY ********'; END;"},
      {"BEGIN EXECUTE IMMEDIATE q'[CREATE USER x IDENTIFIED BY s3cret]'; END;",
       "BEGIN EXECUTE IMMEDIATE q'[CREATE USER x IDENTIFIED BY ********]'; END;"},
      {"l := 'CREATE USER ' || u || ' IDENTIFIED BY s3cret';", "l := 'CREATE USER ' || u || ' IDENTIFIED BY ********';"},
      {"DBMS_SQL.PARSE(c, 'ALTER USER x IDENTIFIED BY \"p''w\"', 1);",
       "DBMS_SQL.PARSE(c, 'ALTER USER x IDENTIFIED BY ********', 1);"},
      {"ALTER USER x IDENTIFIED BY 1abc", "ALTER USER x IDENTIFIED BY ********"},
      {"ALTER USER x IDENTIFIED BY ab-cd;", "ALTER USER x IDENTIFIED BY ********;"},
      {"ALTER USER x IDENTIFIED BY 12-34-x REPLACE old-1", "ALTER USER x IDENTIFIED BY ******** REPLACE ********"},
      {"SET ECHO ON\nCONNECT u/p@db\nSELECT 1 FROM DUAL;", "SET ECHO ON\nCONNECT u/********@db\nSELECT 1 FROM DUAL;"},
      {"SET ECHO ON\r\n  conn u/p-1\r\nSELECT 1 FROM DUAL;", "SET ECHO ON\r\n  conn u/********\r\nSELECT 1 FROM DUAL;"},
      {"SELECT 'x' FROM DUAL WHERE 'CONNECT u/p' IS NOT NULL", "SELECT 'x' FROM DUAL WHERE 'CONNECT u/********' IS NOT NULL"},
      {"SELECT 'IDENTIFIED BY x' || 'a' FROM DUAL", "SELECT 'IDENTIFIED BY ********' || 'a' FROM DUAL"},
      // scheduler credentials: named, positional, and the PASSWORD attribute
      {"BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'C', username => 'u', password => 'p,w', enabled => TRUE); END;",
       "BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'C', username => 'u', password => ********, enabled => TRUE); END;"},
      {"BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('C', 'u', 'pw' || :x, 'SYSDBA'); END;",
       "BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('C', 'u', ********, 'SYSDBA'); END;"},
      {"DBMS_CREDENTIAL.UPDATE_CREDENTIAL(credential_name => 'C', attribute => 'PASSWORD', value => 'pw');",
       "DBMS_CREDENTIAL.UPDATE_CREDENTIAL(credential_name => 'C', attribute => 'PASSWORD', value => ********);"},
      {"DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'password', 'pw')", "DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'password', ********)"},
      {"DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'USERNAME', 'scott')", "DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'USERNAME', 'scott')"},
  };
  for (const Case& k : cases) EXPECT_EQ(maskPasswords(QString::fromUtf8(k.in)), QString::fromUtf8(k.out)) << k.in;
}

TEST_F(Trace, AutomaticReconnect) {
  int connects = 0, restored = 0;
  Connection c;
  c.setAfterConnect([&](Connection&) { ++connects; });
  c.setOnRestored([&](Connection&) { ++restored; });
  kx::db::test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_EQ(connects, 1);
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM DEPT"));
  server->killSessions();
  try {
    q.open();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 3113);
  }
  c.setAutoReconnect(true);
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 4);
  EXPECT_EQ(connects, 2);
  EXPECT_EQ(restored, 1);
  // work of an open transaction is not silently redone alone
  Query u(&c);
  u.setExpansion(false);
  u.setSQL(QStringLiteral("UPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 10"));
  u.execute();
  server->killSessions();
  u.setSQL(QStringLiteral("UPDATE DEPT SET LOC = 'Y' WHERE DEPTNO = 20"));
  EXPECT_THROW(u.execute(), EOCINativeException);
  EXPECT_EQ(restored, 2);
  EXPECT_TRUE(c.connected());
}

TEST(ConnectionParams, ReadBackByName) {
  Connection c;
  c.params().add(QStringLiteral("User_Name=scott"));
  c.params().add(QStringLiteral("Password=TIGER"));
  c.params().add(QStringLiteral("Database=<LOCAL>"));
  c.params().add(QStringLiteral("AuthMode=Default"));
  c.params().setValue(QStringLiteral("authmode"), QStringLiteral("SysDBA"));
  c.params().add(QStringLiteral("Instance=orcl"));
  EXPECT_EQ(c.params().value(QStringLiteral("AUTHMODE")), QStringLiteral("SysDBA"));
  EXPECT_EQ(c.params().value(QStringLiteral("Instance")), QStringLiteral("orcl"));
  EXPECT_EQ(c.params().value(QStringLiteral("CharacterSet")), QString());
  EXPECT_EQ(c.params().count(), 5);
  EXPECT_EQ(c.params().maskedLines().value(1), QStringLiteral("Password=********"));
  EXPECT_EQ(authModeFromText(QStringLiteral("sysoper")), AuthMode::SysOper);
}

TEST_F(Trace, ScriptedRowsAnswerAStatement) {
  server->script(QStringLiteral("FROM\\s+V\\$SQL_MONITOR"),
                 sim::Response::rowsOf({QStringLiteral("SQL_ID"), QStringLiteral("ELAPSED")},
                                       {{QStringLiteral("abc123"), 1500}, {QStringLiteral("def456"), QVariant()}}),
                 1);
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT SQL_ID, ELAPSED FROM V$SQL_MONITOR"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftString);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftFMTBcd);
  EXPECT_EQ(q.recordCount(), 2);
  q.first();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("abc123"));
  EXPECT_EQ(q.field(1).asInteger(), 1500);
  q.next();
  EXPECT_TRUE(q.field(1).isNull());
  EXPECT_TRUE(server->log().back().scripted);
  // once used up, the view is unknown to the stand-in like any other
  q.close();
  EXPECT_THROW(q.open(), EOCINativeException);
}

TEST_F(Trace, ClosedConnectionRefusesWork) {
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 2;
  q.setSQL(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO"));
  q.open();
  conn.close();
  EXPECT_EQ(q.field(0).asInteger(), 7369);   // fetched rows stay readable
  q.next();
  try {
    q.next();   // needs the next rowset
    q.next();
    ADD_FAILURE() << "fetched without a connection";
  } catch (const EDbError& e) {
    EXPECT_EQ(e.kind(), EDbError::NotConnected);
  }
  Query r(&conn);
  r.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
  EXPECT_THROW(r.open(), EDbError);
}
