// A query run again with the same text reuses what the session parsed and
// prepared before, as Oracle reuses a shared cursor: each case runs one
// text, changes what it depends on (the table, a grant, a role, a session
// setting, the parsing schema, the binds), then runs the very same text
// again and expects Oracle's answer for the state it is now in.
#include "simfixture.h"
#include <atomic>
#include <map>
#include <thread>

using namespace kx::db;

namespace {

class KeptCursors : public test::StepsDb {
 protected:
  KeptCursors() : StepsDb("KC") {}
};

}  // namespace

// DDL invalidates the cursors that depend on the object (SQL Language
// Reference, DROP TABLE: "Oracle Database invalidates ... dependent
// objects"; Error Messages, ORA-00942: table or view does not exist).
TEST_F(KeptCursors, SeeTheTableDroppedAndMadeAgain) {
  steps({
      {"SCOTT", "CREATE TABLE KC (A NUMBER)", {}},
      {"SCOTT", "INSERT INTO KC VALUES (1)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "SELECT * FROM KC", {"1"}},
      {"SCOTT", "SELECT * FROM KC", {"1"}},
      {"SCOTT", "DROP TABLE KC PURGE", {}},
      {"SCOTT", "SELECT * FROM KC", {}, 942},
      // made again with other columns: SELECT * names the new ones
      {"SCOTT", "CREATE TABLE KC (B VARCHAR2(5), C NUMBER)", {}},
      {"SCOTT", "INSERT INTO KC VALUES ('x', 2)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "SELECT * FROM KC", {"x|2"}},
      // dropped by another session while this one keeps its cursor
      {"SCOTT", "SELECT C FROM KC", {"2"}},
      {"SYSTEM", "DROP TABLE SCOTT.KC PURGE", {}},
      {"SCOTT", "SELECT C FROM KC", {}, 942},
      // a view replaced: its new query answers (CREATE OR REPLACE VIEW)
      {"SYSTEM", "GRANT CREATE VIEW TO SCOTT", {}},
      {"SCOTT", "CREATE VIEW KV AS SELECT ENAME FROM EMP WHERE EMPNO = 7369", {}},
      {"SCOTT", "SELECT * FROM KV", {"SMITH"}},
      {"SCOTT", "CREATE OR REPLACE VIEW KV AS SELECT ENAME FROM EMP WHERE EMPNO = 7499", {}},
      {"SCOTT", "SELECT * FROM KV", {"ALLEN"}},
  });
}

// Revoking a privilege reaches the grantee's next execution. Error
// Messages: ORA-00942 when the user holds no privilege on the object at
// all, ORA-01031 (insufficient privileges) when it is seen through another
// privilege. Database Reference, ALL_OBJECTS: "objects accessible to the
// current user".
TEST_F(KeptCursors, SeeARevokedPrivilege) {
  steps({
      {"SCOTT", "GRANT SELECT, INSERT ON EMP TO HR", {}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {"14"}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {"14"}},
      {"HR", "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP'", {"EMP"}},
      {"SCOTT", "REVOKE SELECT ON EMP FROM HR", {}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {}, 1031},   // INSERT left: seen, not readable
      {"HR", "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP'", {"EMP"}},
      {"SCOTT", "REVOKE INSERT ON EMP FROM HR", {}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {}, 942},
      {"HR", "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP'", {}},
      // a system privilege granted and revoked by another session (SELECT ANY TABLE)
      {"SYSTEM", "GRANT SELECT ANY TABLE TO HR", {}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {"14"}},
      {"SYSTEM", "REVOKE SELECT ANY TABLE FROM HR", {}},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", {}, 942},
  });
}

// SET ROLE NONE disables the session's roles at once (SQL Language
// Reference, SET ROLE): what the query read through the role is gone.
TEST_F(KeptCursors, SeeRolesDisabled) {
  steps({
      {"SYSTEM", "CREATE ROLE KC_READER", {}},
      {"SCOTT", "GRANT SELECT ON DEPT TO KC_READER", {}},
      {"SYSTEM", "GRANT KC_READER TO HR", {}},
  });
  sessions.erase(QStringLiteral("HR"));   // the role is enabled at the next logon
  steps({
      {"HR", "SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 10", {"ACCOUNTING"}},
      {"HR", "SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 10", {"ACCOUNTING"}},
      {"HR", "SET ROLE NONE", {}},
      {"HR", "SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 10", {}, 942},
      {"HR", "SET ROLE ALL", {}},
      {"HR", "SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 10", {"ACCOUNTING"}},
  });
}

// TO_CHAR of a date without a format model takes the session's
// NLS_DATE_FORMAT (SQL Language Reference, TO_CHAR (datetime)); ALTER
// SESSION changes it for the next execution of the same text.
TEST_F(KeptCursors, SeeAChangedDateFormat) {
  steps({
      {"SCOTT", "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", {}},
      {"SCOTT", "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7369", {"1980-12-17"}},
      {"SCOTT", "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7369", {"1980-12-17"}},
      {"SCOTT", "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'", {}},
      {"SCOTT", "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7369", {"17/12/1980"}},
      // the date as text, compared as text
      {"SCOTT", "SELECT ENAME FROM EMP WHERE TO_CHAR(HIREDATE) = '17/12/1980'", {"SMITH"}},
      {"SCOTT", "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", {}},
      {"SCOTT", "SELECT ENAME FROM EMP WHERE TO_CHAR(HIREDATE) = '17/12/1980'", {}},
      {"SCOTT", "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7369", {"1980-12-17"}},
  });
}

// An unqualified name resolves in the parsing schema: the same text from
// another user, or after ALTER SESSION SET CURRENT_SCHEMA, reads that
// schema's table (SQL Language Reference, ALTER SESSION, CURRENT_SCHEMA).
TEST_F(KeptCursors, SameTextResolvesInEachUsersSchema) {
  steps({
      {"SCOTT", "CREATE TABLE KC (V VARCHAR2(10))", {}},
      {"SCOTT", "INSERT INTO KC VALUES ('scott')", {}},
      {"SCOTT", "COMMIT", {}},
      {"SYSTEM", "CREATE TABLE HR.KC (V VARCHAR2(10))", {}},
      {"SYSTEM", "INSERT INTO HR.KC VALUES ('hr')", {}},
      {"SYSTEM", "COMMIT", {}},
      {"SCOTT", "SELECT V FROM KC", {"scott"}},
      {"HR", "SELECT V FROM KC", {"hr"}},
      {"SCOTT", "SELECT V FROM KC", {"scott"}},
      {"SYSTEM", "GRANT SELECT ON HR.KC TO SCOTT", {}},
      {"SCOTT", "ALTER SESSION SET CURRENT_SCHEMA = HR", {}},
      {"SCOTT", "SELECT V FROM KC", {"hr"}},
      {"SCOTT", "ALTER SESSION SET CURRENT_SCHEMA = SCOTT", {}},
      {"SCOTT", "SELECT V FROM KC", {"scott"}},
  });
}

// A bind's value is read at each execution; the statement text stays one.
TEST_F(KeptCursors, BindsOfDifferentValues) {
  struct Case {
    QVariant value;
    QStringList rows;
  };
  // the classic EMP rows (SQL Language Reference examples)
  const Case cases[] = {
      {7369, {"SMITH"}},
      {7499, {"ALLEN"}},
      {QVariant(QMetaType(QMetaType::Int)), {}},   // NULL: = finds no row
      {QStringLiteral("7839"), {"KING"}},           // text converted to NUMBER
      {1, {}},
      {7369.0, {"SMITH"}},
  };
  Connection& c = as(QStringLiteral("SCOTT"));
  for (int round = 0; round < 2; ++round)
    for (const Case& k : cases) {
      SCOPED_TRACE(k.value.toString().toStdString());
      Query q(&c);
      q.setSQL(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = :N"));
      q.paramByName(QStringLiteral("N")).setValue(k.value);
      q.open();
      QStringList got;
      for (; !q.eof(); q.next()) got << q.field(0).asString();
      EXPECT_EQ(got, k.rows);
    }
}

// The same text with a text bind and with a date bind: the text is
// converted by NLS_DATE_FORMAT (SQL Language Reference, Implicit Data
// Conversion: text compared with a DATE becomes a DATE), the date compared
// as it is; three of the classic EMP rows were hired after 1 January 1982.
TEST_F(KeptCursors, TextAndDateBindsOfTheSameText) {
  struct Case {
    QVariant value;
    const char* count;
  };
  const Case cases[] = {
      {QStringLiteral("01-JAN-82"), "3"},
      {QDateTime(QDate(1982, 1, 1), QTime(0, 0)), "3"},
      {QStringLiteral("01-JAN-81"), "13"},
      {QDateTime(QDate(1981, 1, 1), QTime(0, 0)), "13"},
      {QStringLiteral("01-JAN-82"), "3"},
  };
  Connection& c = as(QStringLiteral("SCOTT"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value.toString().toStdString());
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D"));
    if (k.value.typeId() == QMetaType::QDateTime) q.paramByName(QStringLiteral("D")).setAsDateTime(k.value.toDateTime());
    else q.paramByName(QStringLiteral("D")).setAsString(k.value.toString());
    q.open();
    EXPECT_EQ(q.field(0).asString(), QString::fromLatin1(k.count));
  }
}

// What a run counts starts afresh each run of the kept statement: NEXTVAL
// gives the next number each time it is run (SQL Language Reference,
// Sequence Pseudocolumns; CREATE SEQUENCE starts at 1 and increments by 1
// by default), ROWNUM numbers each run's rows from 1 (ROWNUM Pseudocolumn).
TEST_F(KeptCursors, EachRunCountsAfresh) {
  steps({
      {"SCOTT", "CREATE SEQUENCE KC_SEQ", {}},
      {"SCOTT", "SELECT KC_SEQ.NEXTVAL FROM DUAL", {"1"}},
      {"SCOTT", "SELECT KC_SEQ.NEXTVAL FROM DUAL", {"2"}},
      {"SCOTT", "SELECT KC_SEQ.NEXTVAL FROM DUAL", {"3"}},
      {"SCOTT", "SELECT KC_SEQ.CURRVAL FROM DUAL", {"3"}},
      // the ORDER BY in a subquery, ROWNUM above it (ROWNUM Pseudocolumn)
      {"SCOTT", "SELECT DNAME FROM (SELECT DNAME FROM DEPT ORDER BY DEPTNO) WHERE ROWNUM <= 2", {"ACCOUNTING", "RESEARCH"}},
      {"SCOTT", "SELECT DNAME FROM (SELECT DNAME FROM DEPT ORDER BY DEPTNO) WHERE ROWNUM <= 2", {"ACCOUNTING", "RESEARCH"}},
      {"SCOTT", "SELECT ROWNUM, DNAME FROM (SELECT DNAME FROM DEPT ORDER BY DEPTNO)", {"1|ACCOUNTING", "2|RESEARCH", "3|SALES", "4|OPERATIONS"}},
      {"SCOTT", "SELECT ROWNUM, DNAME FROM (SELECT DNAME FROM DEPT ORDER BY DEPTNO)", {"1|ACCOUNTING", "2|RESEARCH", "3|SALES", "4|OPERATIONS"}},
  });
}

// Two open queries of one session with the same text each read all their
// rows; a query closed early leaves nothing behind for the next.
TEST_F(KeptCursors, TwoOpenQueriesOfTheSameText) {
  Connection& c = as(QStringLiteral("SCOTT"));
  const QString sql = QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO");
  Query a(&c), b(&c);
  for (Query* q : {&a, &b}) {
    q->setExpansion(false);
    q->setSQL(sql);
    q->open();
  }
  int na = 0, nb = 0;
  QString lastA, lastB;
  for (; !a.eof(); a.next()) ++na, lastA = a.field(0).asString();
  for (; !b.eof(); b.next()) ++nb, lastB = b.field(0).asString();
  EXPECT_EQ(na, 14);
  EXPECT_EQ(nb, 14);
  EXPECT_EQ(lastA, QStringLiteral("7934"));
  EXPECT_EQ(lastB, QStringLiteral("7934"));
  a.close();
  b.close();
  EXPECT_EQ(test::rowsOn(c, sql).size(), 14);
  EXPECT_EQ(test::rowsOn(c, sql).value(0), QStringLiteral("7369"));
}

// Sessions of the instance run the same text at once while a third changes
// the table's definition and grants; every answer is one of the states the
// table was in, and errors are Oracle's for the state it was in.
TEST_F(KeptCursors, SessionsRunTheSameTextAtOnce) {
  steps({
      {"SCOTT", "CREATE TABLE KC (A NUMBER)", {}},
      {"SCOTT", "INSERT INTO KC VALUES (1)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "GRANT SELECT ON KC TO HR", {}},
  });
  as(QStringLiteral("HR"));
  as(QStringLiteral("SYSTEM"));
  std::atomic<bool> changed{false};
  std::atomic<int> wrong{0}, answered{0}, changeFailed{0};
  // readers go on until the changes end and read once more after: on a busy
  // machine the first drop may come before they start, and all their reads
  // between it and the next create would find no table
  auto reader = [&](const QString& user) {
    Connection& c = *sessions[user];
    for (int k = 0, last = 0; !last; ++k) {
      last = k >= 150 && changed;
      try {
        const QStringList r = test::rowsOn(c, QStringLiteral("SELECT A FROM SCOTT.KC"));
        // the first table, the new one before or after its row
        if (r != QStringList{"1"} && r != QStringList{"2"} && !r.isEmpty()) ++wrong;
        ++answered;
      } catch (const EOCINativeException& e) {
        // between the drop and the new table: not there
        if (e.code() != 942) ++wrong;
      }
    }
  };
  std::thread t1(reader, QStringLiteral("SCOTT")), t2(reader, QStringLiteral("HR"));
  std::thread changer([&] {
    Connection& c = *sessions[QStringLiteral("SYSTEM")];
    for (int k = 0; k < 10; ++k) {
      for (const char* sql : {"DROP TABLE SCOTT.KC PURGE", "CREATE TABLE SCOTT.KC (A NUMBER)", "INSERT INTO SCOTT.KC VALUES (2)", "COMMIT",
                              "GRANT SELECT ON SCOTT.KC TO HR"})
        if (test::errorOn(c, QString::fromLatin1(sql)) != 0) ++changeFailed;
    }
    changed = true;
  });
  changer.join();
  t1.join();
  t2.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(changeFailed.load(), 0);
  EXPECT_GT(answered.load(), 0);
  // afterwards both read the table as it is now
  EXPECT_EQ(test::rowsOn(as(QStringLiteral("SCOTT")), QStringLiteral("SELECT A FROM SCOTT.KC")), QStringList{"2"});
  EXPECT_EQ(test::rowsOn(as(QStringLiteral("HR")), QStringLiteral("SELECT A FROM SCOTT.KC")), QStringList{"2"});
}

// A connection closed under a query still open on a kept statement: the
// query is closed afterwards without reaching the session that is gone
// (run under the sanitizer build, a use of the freed session is an error).
TEST_F(KeptCursors, AQueryOpenWhenItsConnectionClosesEndsSafely) {
  Connection& c = as(QStringLiteral("SCOTT"));
  const QString sql = QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO");
  EXPECT_EQ(test::rowsOn(c, sql).size(), 14);
  {
    Query q(&c);
    q.options().rowsetSize = 2;
    q.setSQL(sql);
    q.open();   // the statement kept by the first run, not yet read to its end
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("7369"));
    c.close();
  }
  EXPECT_FALSE(c.connected());
  // a new session of the same connection starts with nothing kept
  c.open();
  EXPECT_EQ(test::rowsOn(c, sql).size(), 14);
}
