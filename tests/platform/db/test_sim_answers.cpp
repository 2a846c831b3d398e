// Statements and the answers Oracle gives to them on SCOTT's sample
// schema (results of the classic EMP/DEPT data and examples of Oracle's SQL
// Language Reference), or the error Oracle, or the stand-in's refusal,
// raises. The stand-in must give these answers or fail, never another one.
#include "simfixture.h"
#include <QByteArray>
#include <QtGlobal>
#include <ctime>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct AnswerCase {
  const char* sql;
  const char* answer;   // first column of the first row, as text
  int error = 0;        // ORA- code expected instead
};

class Answers : public SampleDb {
 protected:
  void check(const std::vector<AnswerCase>& cases) {
    for (const AnswerCase& c : cases) {
      const QString sql = QString::fromUtf8(c.sql);
      try {
        QString got;
        if (sql.startsWith(QLatin1String("SELECT"))) {
          got = one(sql);
        } else {
          Query q(&conn);
          q.setExpansion(false);
          q.setSQL(sql);
          q.execute();
          got = QStringLiteral("<done>");
        }
        if (c.error) ADD_FAILURE() << c.sql << " answered " << got.toStdString() << " instead of ORA-" << c.error;
        else EXPECT_EQ(got, QString::fromUtf8(c.answer)) << c.sql;
      } catch (const EOCINativeException& e) {
        if (c.error) EXPECT_EQ(e.code(), c.error) << c.sql << ": " << e.message().toStdString();
        else ADD_FAILURE() << c.sql << " failed: " << e.message().toStdString();
      } catch (const EDbError& e) {
        ADD_FAILURE() << c.sql << " failed: " << e.message().toStdString();
      }
    }
  }
  qint64 affected(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
    return q.rowsAffected();
  }
};

}  // namespace

TEST_F(Answers, ConditionsAndRownum) {
  check({
      // AND binds tighter than OR: dept 10 (3) and the clerks of dept 20 (2)
      {"SELECT COUNT(*) FROM EMP WHERE DEPTNO = 10 OR DEPTNO = 20 AND JOB = 'CLERK'", "5"},
      {"SELECT COUNT(*) FROM EMP WHERE (DEPTNO = 10 OR DEPTNO = 20) AND JOB = 'CLERK'", "3"},
      {"SELECT COUNT(*) FROM EMP WHERE CASE WHEN SAL > 2000 AND DEPTNO = 20 THEN 1 END = 1", "3"},
      // ROWNUM counts rows before aggregation
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM <= 5", "5"},
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM < 5", "4"},
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM = 1", "1"},
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM = 2", "0"},
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM > 1", "0"},
      {"SELECT COUNT(*) FROM EMP WHERE ROWNUM > 0", "14"},
      {"SELECT MAX(SAL) FROM EMP WHERE ROWNUM <= 2", "1600"},
      {"SELECT COUNT(*) FROM (SELECT DNAME FROM DEPT UNION ALL SELECT ENAME FROM EMP WHERE ROWNUM <= 2)", "6"},
  });
  // DISTINCT after the ROWNUM filter: the first three rows hold two departments
  EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT DEPTNO FROM EMP WHERE ROWNUM <= 3")).size(), 2);
  // ORDER BY sorts the rows ROWNUM let through
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP WHERE ROWNUM <= 3 ORDER BY ENAME")),
            (QStringList{"ALLEN", "SMITH", "WARD"}));
  EXPECT_EQ(column(QStringLiteral("SELECT DNAME FROM DEPT UNION ALL SELECT ENAME FROM EMP WHERE ROWNUM <= 2")).size(), 6);
  // the same condition inside the subquery of an UPDATE
  EXPECT_EQ(affected(QStringLiteral("UPDATE EMP SET COMM = COMM WHERE EMPNO IN (SELECT EMPNO FROM EMP WHERE DEPTNO = 10 OR DEPTNO = 20 AND JOB = 'CLERK')")), 5);
}

TEST_F(Answers, NumbersAreExactDecimals) {
  check({
      {"SELECT TO_CHAR(7 / 2) FROM DUAL", "3.5"},
      {"SELECT TO_CHAR(0.1 + 0.2) FROM DUAL", ".3"},
      {"SELECT TO_CHAR(0.5) FROM DUAL", ".5"},
      {"SELECT TO_CHAR(-0.5) FROM DUAL", "-.5"},
      {"SELECT TO_CHAR(1 / 4) FROM DUAL", ".25"},
      {"SELECT TO_CHAR(SAL * 1.1) FROM EMP WHERE EMPNO = 7369", "880"},
      {"SELECT TO_CHAR(SAL * 12 + NVL(COMM, 0)) FROM EMP WHERE EMPNO = 7499", "19500"},
      {"SELECT TO_CHAR(3 - 2 - 1) FROM DUAL", "0"},
      {"SELECT TO_CHAR(2 + 3 * 4) FROM DUAL", "14"},
      {"SELECT TO_CHAR((2 + 3) * 4) FROM DUAL", "20"},
      {"SELECT TO_CHAR(-SAL + 1) FROM EMP WHERE EMPNO = 7369", "-799"},
      {"SELECT 'N=' || 0.25 FROM DUAL", "N=.25"},
      {"SELECT SUM(SAL) FROM EMP", "29025"},
      {"SELECT 1 / 0 FROM DUAL", nullptr, 1476},
      {"SELECT 'A' + 1 FROM DUAL", nullptr, 1722},
  });
}

TEST_F(Answers, NullsSortLastAscendingAndFirstDescending) {
  const QStringList asc = column(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY COMM"));
  ASSERT_EQ(asc.size(), 6);
  EXPECT_EQ(asc.mid(0, 4), (QStringList{"TURNER", "ALLEN", "WARD", "MARTIN"}));
  EXPECT_TRUE(asc.mid(4).contains("BLAKE") && asc.mid(4).contains("JAMES"));
  const QStringList desc = column(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY COMM DESC"));
  ASSERT_EQ(desc.size(), 6);
  EXPECT_TRUE(desc.mid(0, 2).contains("BLAKE") && desc.mid(0, 2).contains("JAMES"));
  EXPECT_EQ(desc.mid(2), (QStringList{"MARTIN", "WARD", "ALLEN", "TURNER"}));
  const QStringList first = column(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY COMM NULLS FIRST, ENAME"));
  EXPECT_EQ(first, (QStringList{"BLAKE", "JAMES", "TURNER", "ALLEN", "WARD", "MARTIN"}));
  const QStringList last = column(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY COMM DESC NULLS LAST, ENAME"));
  EXPECT_EQ(last, (QStringList{"MARTIN", "WARD", "ALLEN", "TURNER", "BLAKE", "JAMES"}));
}

TEST_F(Answers, DatesAndFormatModels) {
  check({
      {"SELECT TO_CHAR(HIREDATE + 1, 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1980-12-18"},
      {"SELECT TO_CHAR(HIREDATE - 17, 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1980-11-30"},
      {"SELECT TO_CHAR(HIREDATE + 0.5, 'YYYY-MM-DD HH24:MI:SS') FROM EMP WHERE EMPNO = 7369", "1980-12-17 12:00:00"},
      {"SELECT HIREDATE - TO_DATE('1980-12-01', 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "16"},
      {"SELECT TO_CHAR(TO_DATE('2020-01-01 12:00', 'YYYY-MM-DD HH24:MI') - TO_DATE('2020-01-01', 'YYYY-MM-DD')) FROM DUAL", ".5"},
      {"SELECT TO_CHAR(HIREDATE, 'FMMonth DD, YYYY') FROM EMP WHERE EMPNO = 7369", "December 17, 1980"},
      {"SELECT TO_CHAR(HIREDATE, 'DAY') FROM EMP WHERE EMPNO = 7369", "WEDNESDAY"},
      {"SELECT TO_CHAR(HIREDATE, 'Dy') FROM EMP WHERE EMPNO = 7369", "Wed"},
      {"SELECT TO_CHAR(HIREDATE, 'MONTH') || '|' FROM EMP WHERE EMPNO = 7369", "DECEMBER |"},
      {"SELECT TO_CHAR(HIREDATE, 'fmmonth') FROM EMP WHERE EMPNO = 7369", "december"},
      {"SELECT TO_CHAR(HIREDATE, 'Q') FROM EMP WHERE EMPNO = 7369", "4"},
      {"SELECT TO_CHAR(HIREDATE, 'J') FROM EMP WHERE EMPNO = 7369", "2444591"},
      {"SELECT TO_CHAR(TO_DATE('1970-01-01', 'YYYY-MM-DD'), 'J') FROM DUAL", "2440588"},
      {"SELECT TO_CHAR(HIREDATE, 'D') FROM EMP WHERE EMPNO = 7369", "4"},
      {"SELECT TO_CHAR(TO_DATE('2020-01-01 13:05', 'YYYY-MM-DD HH24:MI'), 'HH:MI PM') FROM DUAL", "01:05 PM"},
      {"SELECT TO_CHAR(HIREDATE, 'XYZ') FROM EMP WHERE EMPNO = 7369", nullptr, 1821},
      // number format models
      // the result is one longer than the model: room for the sign
      {"SELECT TO_CHAR(1234.5, '99,999.00') FROM DUAL", "  1,234.50"},
      {"SELECT TO_CHAR(-0.2, '99.99') FROM DUAL", "  -.20"},
      {"SELECT TO_CHAR(42, 'FM00000') FROM DUAL", "00042"},
      {"SELECT TO_CHAR(121.976, '99.99EEEE') FROM DUAL", "  1.22E+02"},
      {"SELECT TO_CHAR(0.75, '999.99') FROM DUAL", "    .75"},
      {"SELECT TO_CHAR(0.75, '990.99') FROM DUAL", "   0.75"},
      {"SELECT TO_CHAR(0.66, 'FM99.99') FROM DUAL", ".66"},
      {"SELECT TO_CHAR(666.66, '99.99') FROM DUAL", "######"},
      {"SELECT TO_CHAR(9, 'FM99.99') FROM DUAL", "9."},
      {"SELECT TO_CHAR(1, 'FM9999.9900') FROM DUAL", "1.0000"},
      {"SELECT TO_CHAR(12, '0999') FROM DUAL", " 0012"},
      {"SELECT TO_CHAR(-12345, '999999MI') FROM DUAL", " 12345-"},
      {"SELECT TO_CHAR(3040, 'S999999') FROM DUAL", "  +3040"},
      {"SELECT TO_CHAR(123.45, '$9999.9') FROM DUAL", "  $123.5"},
      {"SELECT TO_CHAR(12, '9Q9') FROM DUAL", nullptr, 1481},
  });
}

TEST_F(Answers, ColumnsAreNamedAndTypedAsOracleDescribesThem) {
  struct NameCase { const char* sql; const char* name; const char* type; };
  const NameCase cases[] = {
      {"SELECT COUNT(*) FROM EMP", "COUNT(*)", "NUMBER"},
      {"SELECT sal * 12 FROM EMP", "SAL*12", ""},
      {"SELECT EMP_SEQ.NEXTVAL FROM DUAL", "NEXTVAL", ""},
      {"SELECT USER FROM DUAL", "USER", "VARCHAR2"},
      {"SELECT TO_CHAR(HIREDATE, 'YYYYMMDDHH24MISS') FROM EMP", "TO_CHAR(HIREDATE,'YYYYMMDDHH24MISS')", "VARCHAR2"},
      {"SELECT NULLIF(1, 1) FROM DUAL", "NULLIF(1,1)", "NUMBER"},
      {"SELECT SAL * 12 ANNUAL FROM EMP", "ANNUAL", ""},
      {"SELECT ENAME FROM EMP", "ENAME", "VARCHAR2"},
  };
  for (const NameCase& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(c.sql));
    q.open();
    ASSERT_GE(q.fieldCount(), 1) << c.sql;
    EXPECT_EQ(q.field(0).fieldName(), QString::fromUtf8(c.name)) << c.sql;
    if (*c.type) {
      EXPECT_EQ(q.field(0).oraTypeName(), QString::fromUtf8(c.type)) << c.sql;
    }
  }
  // a time of day written by TO_CHAR stays text with its time
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(HIREDATE, 'YYYY-MM-DD HH24:MI:SS') FROM EMP WHERE EMPNO = 7369")),
            QStringLiteral("1980-12-17 00:00:00"));
}

TEST_F(Answers, StatementsTheStandInDoesNotRunFailLoudly) {
  check({
      {"SELEC * FROM EMP", nullptr, 900},
      {"FOO", nullptr, 900},
      {"CREATE OPERATOR OP1 BINDING (NUMBER) RETURN NUMBER USING F1", nullptr, 3001},
      {"DROP OPERATOR OP1", nullptr, 3001},
      {"BEGIN GOTO L1; END;", nullptr, 3001},
      {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END;", nullptr, 3001},
      {"LOCK TABLE EMP PARTITION (P1) IN EXCLUSIVE MODE", nullptr, 3001},
      {"EXPLAIN PLAN FOR CREATE INDEX EMP_X ON EMP (JOB)", nullptr, 3001},
      {"SET TRANSACTION USE ROLLBACK SEGMENT RBS1", nullptr, 3001},
      {"ALTER SESSION SET SQL_TRACE = TRUE", nullptr, 3001},
      {"ALTER SESSION SET CURRENT_SCHEMA = NOBODY", nullptr, 1435},
  });
  try {
    affected(QStringLiteral("CREATE OPERATOR OP1 BINDING (NUMBER) RETURN NUMBER USING F1"));
    ADD_FAILURE() << "accepted";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("ORA-03001: unimplemented feature: CREATE OPERATOR is not supported by the stand-in server"));
  }
  // nothing happened: the operator is not there
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'OP1'")), QStringLiteral("0"));
}

TEST_F(Answers, SessionSettingsThatApply) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD'"));
  q.execute();
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7369")), QStringLiteral("1980/12/17"));
  // another schema's table needs its owner's grant
  {
    Connection hr;
    test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
    Query g(&hr);
    g.setExpansion(false);
    g.setSQL(QStringLiteral("GRANT SELECT ON REGIONS TO SCOTT"));
    g.execute();
  }
  q.setSQL(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = HR"));
  q.execute();
  // names resolve in HR; the session user stays SCOTT
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM REGIONS")), QStringLiteral("4"));
  EXPECT_EQ(one(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL")), QStringLiteral("HR"));
  EXPECT_EQ(one(QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("SCOTT"));
  q.setSQL(QStringLiteral("ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR"));
  EXPECT_NO_THROW(q.execute());
}

TEST_F(Answers, SequencesKeepTheirBounds) {
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("S3"), 1, QStringLiteral("3"), 1, 1, false);
  server->addSequence(QStringLiteral("SCOTT"), QStringLiteral("C3"), 1, QStringLiteral("3"), 1, 2, true);
  check({
      {"SELECT EMP_SEQ.CURRVAL FROM DUAL", nullptr, 8002},
      {"SELECT EMP_SEQ.NEXTVAL FROM DUAL", "8000"},
      {"SELECT EMP_SEQ.CURRVAL FROM DUAL", "8000"},
      {"SELECT S3.NEXTVAL FROM DUAL", "1"},
      {"SELECT S3.NEXTVAL FROM DUAL", "2"},
      {"SELECT S3.NEXTVAL FROM DUAL", "3"},
      {"SELECT S3.NEXTVAL FROM DUAL", nullptr, 8004},
      {"SELECT C3.NEXTVAL FROM DUAL", "2"},
      {"SELECT C3.NEXTVAL FROM DUAL", "3"},
      {"SELECT C3.NEXTVAL FROM DUAL", "1"},
  });
}

TEST_F(Answers, UnansweredOutBindIsNeverTheOldValue) {
  server->script(QStringLiteral("^BEGIN GET_IT"), sim::Response::outs({{QStringLiteral("B"), 7}}));
  Query q(&conn);
  q.setSQL(QStringLiteral("BEGIN GET_IT(:A, :B); END;"));
  q.paramByName(QStringLiteral("A")).setParamType(ParamType::ptOutput);
  q.paramByName(QStringLiteral("A")).setAsString(QStringLiteral("old"));
  q.paramByName(QStringLiteral("B")).setParamType(ParamType::ptOutput);
  q.execute();
  EXPECT_TRUE(q.paramByName(QStringLiteral("A")).isNull());
  EXPECT_EQ(q.paramByName(QStringLiteral("B")).asInteger(), 7);
}

TEST_F(Answers, DataIsKeptAsTheColumnTypeSays) {
  check({
      {"INSERT INTO EMP (EMPNO, ENAME) VALUES (9000, 'ABCDEFGHIJK')", nullptr, 12899},
      {"UPDATE EMP SET ENAME = 'ABCDEFGHIJKL' WHERE EMPNO = 7369", nullptr, 12899},
      {"INSERT INTO EMP (EMPNO, SAL) VALUES (9001, 123456.78)", nullptr, 1438},
      {"INSERT INTO EMP (EMPNO, SAL) VALUES (9003, 'abc')", nullptr, 1722},
      {"INSERT INTO EMP (EMPNO, DEPTNO) VALUES (9006, 99)", nullptr, 2291},
      {"DELETE FROM DEPT WHERE DEPTNO = 10", nullptr, 2292},
      {"INSERT INTO DOCS (ID) VALUES (-1)", nullptr, 2290},
      {"INSERT INTO EMP (ENAME) VALUES ('X')", nullptr, 1400},
      // NUMBER(7,2) rounds to its scale; text in a DATE column reads by NLS_DATE_FORMAT
      {"INSERT INTO EMP (EMPNO, SAL, HIREDATE) VALUES (9002, 1234.567, '17-DEC-80')", "<done>"},
      {"SELECT TO_CHAR(SAL) FROM EMP WHERE EMPNO = 9002", "1234.57"},
      {"SELECT TO_CHAR(HIREDATE, 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 9002", "1980-12-17"},
      {"UPDATE EMP SET SAL = SAL * 1.1 WHERE EMPNO = 9002", "<done>"},
      {"SELECT TO_CHAR(SAL) FROM EMP WHERE EMPNO = 9002", "1358.03"},
      {"INSERT INTO DOCS (ID, NOTE) VALUES (1, 'あいうえおかきくけこさしすせそたちつてと')", "<done>"},
      {"INSERT INTO DOCS (ID, NOTE) VALUES (2, 'あいうえおかきくけこさしすせそたちつてとな')", nullptr, 12899},
      {"SELECT TO_CHAR(LENGTH(NOTE)) FROM DOCS WHERE ID = 1", "20"},
  });
  bool sawText = false;
  try {
    affected(QStringLiteral("INSERT INTO EMP (EMPNO, ENAME) VALUES (9000, 'ABCDEFGHIJK')"));
  } catch (const EOCINativeException& e) {
    sawText = true;
    EXPECT_EQ(e.message(), QStringLiteral("ORA-12899: value too large for column \"SCOTT\".\"EMP\".\"ENAME\" (actual: 11, maximum: 10)"));
  }
  EXPECT_TRUE(sawText);
  try {
    affected(QStringLiteral("DELETE FROM DEPT WHERE DEPTNO = 10"));
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("ORA-02292: integrity constraint (SCOTT.FK_DEPTNO) violated - child record found"));
  }
  Connection hr;
  kx::db::test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  Query q(&hr);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("INSERT INTO COUNTRIES (COUNTRY_ID, COUNTRY_NAME, REGION_ID) VALUES ('F', 'France', 1)"));
  q.execute();
  q.setSQL(QStringLiteral("SELECT '[' || COUNTRY_ID || ']' FROM COUNTRIES WHERE COUNTRY_NAME = 'France'"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("[F ]"));   // CHAR is blank-padded
}

TEST_F(Answers, FunctionsAnswerAsOraclesReferenceShows) {
  check({
      // the examples of Oracle's SQL Language Reference
      {"SELECT TO_CHAR(ROUND(TO_DATE('27-OCT-92', 'DD-MON-YY'), 'YEAR'), 'YYYY-MM-DD') FROM DUAL", "1993-01-01"},
      {"SELECT TO_CHAR(TRUNC(TO_DATE('27-OCT-92', 'DD-MON-YY'), 'YEAR'), 'YYYY-MM-DD') FROM DUAL", "1992-01-01"},
      {"SELECT TO_CHAR(ROUND(MONTHS_BETWEEN(TO_DATE('02-02-1995', 'MM-DD-YYYY'), TO_DATE('01-01-1995', 'MM-DD-YYYY')), 8)) FROM DUAL", "1.03225806"},
      {"SELECT TO_CHAR(NEXT_DAY(TO_DATE('15-OCT-2009', 'DD-MON-YYYY'), 'TUESDAY'), 'YYYY-MM-DD') FROM DUAL", "2009-10-20"},
      {"SELECT TO_CHAR(ROUND(15.193, 1)) FROM DUAL", "15.2"},
      {"SELECT TO_CHAR(ROUND(15.193, -1)) FROM DUAL", "20"},
      {"SELECT TO_CHAR(TRUNC(15.79, 1)) FROM DUAL", "15.7"},
      {"SELECT TO_CHAR(TRUNC(15.79, -1)) FROM DUAL", "10"},
      {"SELECT REPLACE('JACK and JUE', 'J', 'BL') FROM DUAL", "BLACK and BLUE"},
      {"SELECT CHR(67) || CHR(65) || CHR(84) FROM DUAL", "CAT"},
      {"SELECT INITCAP('the soap') FROM DUAL", "The Soap"},
      {"SELECT TO_CHAR(INSTR('CORPORATE FLOOR', 'OR', 3, 2)) FROM DUAL", "14"},
      {"SELECT TO_CHAR(INSTR('CORPORATE FLOOR', 'OR', -3, 2)) FROM DUAL", "2"},
      {"SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') FROM DUAL", ", Redwood Shores,"},
      {"SELECT REGEXP_REPLACE('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ') FROM DUAL", "500 Oracle Parkway, Redwood Shores, CA"},
      {"SELECT TO_CHAR(REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6)) FROM DUAL", "37"},
      {"SELECT TO_CHAR(REGEXP_COUNT('123123123123123', '123', 3, 'i')) FROM DUAL", "4"},
      {"SELECT COUNT(*) FROM EMP WHERE REGEXP_LIKE(ENAME, '^J')", "2"},
      // dates by their units
      {"SELECT TO_CHAR(TRUNC(HIREDATE, 'MM'), 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1980-12-01"},
      {"SELECT TO_CHAR(TRUNC(HIREDATE, 'Q'), 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1980-10-01"},
      {"SELECT TO_CHAR(ROUND(HIREDATE, 'MM'), 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1981-01-01"},
      {"SELECT TO_CHAR(ADD_MONTHS(HIREDATE, 1), 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369", "1981-01-17"},
      {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('2020-01-31', 'YYYY-MM-DD'), 1), 'YYYY-MM-DD') FROM DUAL", "2020-02-29"},
      {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('2020-02-29', 'YYYY-MM-DD'), 1), 'YYYY-MM-DD') FROM DUAL", "2020-03-31"},
      {"SELECT TO_CHAR(LAST_DAY(TO_DATE('2020-02-10', 'YYYY-MM-DD')), 'YYYY-MM-DD') FROM DUAL", "2020-02-29"},
      {"SELECT TO_CHAR(TRUNC(HIREDATE, 'ZZ')) FROM EMP WHERE EMPNO = 7369", nullptr, 1821},
      {"SELECT TO_CHAR(EXTRACT(YEAR FROM HIREDATE)) FROM EMP WHERE EMPNO = 7369", "1980"},
      {"SELECT TO_CHAR(EXTRACT(MONTH FROM HIREDATE) + 1) FROM EMP WHERE EMPNO = 7369", "13"},
      {"SELECT COUNT(*) FROM EMP WHERE EXTRACT(YEAR FROM HIREDATE) = 1981", "10"},
      // every letter has a case, not only ASCII
      {"SELECT UPPER('àéü ａｂｃ') FROM DUAL", "ÀÉÜ ＡＢＣ"},
      {"SELECT LOWER('ÀÉÜ ＡＢＣ') FROM DUAL", "àéü ａｂｃ"},
      // two-argument REPLACE removes; the database character set is AL32UTF8
      {"SELECT REPLACE('abcb', 'b') FROM DUAL", "ac"},
      {"SELECT TO_CHAR(ASCII('A')) FROM DUAL", "65"},
      {"SELECT TO_CHAR(ASCII('あ')) FROM DUAL", "14909826"},
      {"SELECT CHR(14909826) FROM DUAL", "あ"},
      {"SELECT RAWTOHEX(HEXTORAW('7d')) FROM DUAL", "7D"},
      {"SELECT HEXTORAW('XYZ') FROM DUAL", nullptr, 1465},
      // padding counts display columns: a wide character takes two
      {"SELECT LPAD('あ', 5, '*') FROM DUAL", "***あ"},
      {"SELECT RPAD('ab', 4, 'xy') FROM DUAL", "abxy"},
      {"SELECT USERENV('NO_SUCH') FROM DUAL", nullptr, 2003},
  });
  EXPECT_EQ(one(QStringLiteral("SELECT USERENV('LANGUAGE') FROM DUAL")),
            one(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'LANGUAGE') FROM DUAL")));
}

// A DATE column compared with text: Oracle converts the text to a DATE by the
// session's NLS_DATE_FORMAT. Counts from the classic EMP hire dates.
TEST_F(Answers, TextComparedWithADateColumnIsConvertedToADate) {
  // default DD-MON-RR
  check({
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > '01-JUN-81'", "9"},
      {"SELECT COUNT(*) FROM EMP WHERE '01-JUN-81' < HIREDATE", "9"},
      {"SELECT COUNT(*) FROM EMP E WHERE E.HIREDATE > '01-JUN-81'", "9"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE = '03-DEC-81'", "2"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE <> '03-DEC-81'", "12"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE <= '09-JUN-81'", "6"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE BETWEEN '01-JAN-82' AND '31-DEC-87'", "3"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE NOT BETWEEN '01-JAN-82' AND '31-DEC-87'", "11"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE IN ('03-DEC-81', '17-NOV-81')", "3"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE NOT IN ('03-DEC-81', '17-NOV-81')", "11"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > '01-JUN-81' AND DEPTNO = 10", "3"},
      {"SELECT MIN(ENAME) FROM EMP WHERE HIREDATE = '23-JAN-82'", "MILLER"},
      {"SELECT COUNT(*) FROM EMP WHERE TRUNC(HIREDATE, 'MM') = '01-DEC-81'", "2"},
      {"SELECT COUNT(*) FROM EMP WHERE '01-JAN-82' <= ADD_MONTHS(HIREDATE, 1)", "5"},
      {"SELECT COUNT(*) FROM EMP WHERE TO_CHAR(HIREDATE, 'YYYY') = '1981'", "10"},
      // text compared with text stays text
      {"SELECT COUNT(*) FROM EMP WHERE ENAME > 'M1'", "6"},
  });
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"));
  q.execute();
  check({
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > '1981-06-01'", "9"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE = '1981-12-03'", "2"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE <= '1981-06-09'", "6"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE >= '1987-04-19'", "2"},
      // a letter where the format wants the month's digits
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > '1981-JUN-01'", nullptr, 1858},
  });
  // text the session's format cannot read is refused, not compared as text
  for (const char* sql : {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > '01-JUN-81'",
                          "SELECT COUNT(*) FROM EMP WHERE HIREDATE IN ('1981-12-03', '3 DEC 1981')"}) {
    try {
      ADD_FAILURE() << sql << " answered " << one(QString::fromUtf8(sql)).toStdString();
    } catch (const EOCINativeException& e) {
      EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01"))) << sql << ": " << e.message().toStdString();
    }
  }
}

TEST_F(Answers, ToDateWantsDigitsWhereTheFormatHasNumbers) {
  check({
      {"SELECT TO_CHAR(TO_DATE('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-02-29 23:59:58"},
      {"SELECT TO_DATE('2024-AB-01', 'YYYY-MM-DD') FROM DUAL", nullptr, 1858},
      {"SELECT TO_DATE('2024-06-X1', 'YYYY-MM-DD') FROM DUAL", nullptr, 1858},
      {"SELECT TO_DATE('12/O5/2024 10:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", nullptr, 1858},
      {"SELECT TO_DATE('2024-06-01 10:xx', 'YYYY-MM-DD HH24:MI') FROM DUAL", nullptr, 1858},
      {"UPDATE EMP SET HIREDATE = 'XX-JUN-81' WHERE EMPNO = 7369", nullptr, 1858},
  });
  // nothing was stored by the refused UPDATE
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(HIREDATE, 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7369")), QStringLiteral("1980-12-17"));
}

// Models of digits only are read and written on the values' bytes; the
// answers stay Oracle's, as do those of every other model beside them.
TEST_F(Answers, DigitDateModelsAnswerAsTheFullReader) {
  check({
      {"SELECT TO_CHAR(HIREDATE, 'yyyy-mm-dd:hh24:mi:ss') FROM EMP WHERE EMPNO = 7369", "1980-12-17:00:00:00"},
      {"SELECT TO_CHAR(TO_DATE('0099-01-02', 'YYYY-MM-DD'), 'YYYY/MM/DD') FROM DUAL", "0099/01/02"},
      {"SELECT TO_CHAR(HIREDATE, 'DDD') FROM EMP WHERE EMPNO = 7369", "352"},
      {"SELECT TO_CHAR(HIREDATE, 'MON-YYYY') FROM EMP WHERE EMPNO = 7369", "DEC-1980"},
      {"SELECT TO_CHAR(HIREDATE, 'SSSSS') FROM EMP WHERE EMPNO = 7369", "00000"},
      {"SELECT TO_CHAR(TO_DATE('2024-6-1 7:5:3', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-06-01 07:05:03"},
      // punctuation in the text need not be the model's
      {"SELECT TO_CHAR(TO_DATE('2024/06/01', 'YYYY-MM-DD'), 'DD.MM.YYYY') FROM DUAL", "01.06.2024"},
      {"SELECT TO_CHAR(TO_DATE('2024-06-01   ', 'YYYY-MM-DD'), 'YYYY-MM-DD') FROM DUAL", "2024-06-01"},
      {"SELECT TO_DATE('2024-02-30', 'YYYY-MM-DD') FROM DUAL", nullptr, 1839},
      {"SELECT TO_DATE('2024-13-01', 'YYYY-MM-DD') FROM DUAL", nullptr, 1843},
      {"SELECT TO_DATE('2024-06-01 24:00:00', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", nullptr, 1850},
      {"SELECT TO_DATE('2024-06-01 10:60', 'YYYY-MM-DD HH24:MI') FROM DUAL", nullptr, 1851},
      {"SELECT TO_DATE('2024-06-01x', 'YYYY-MM-DD') FROM DUAL", nullptr, 1830},
      {"SELECT TO_DATE('2024-06', 'YYYY-MM-DD') FROM DUAL", nullptr, 1840},
      // texts by the database character set's binary order
      {"SELECT GREATEST('abc', 'abd') FROM DUAL", "abd"},
      {"SELECT GREATEST('ab', 'abc') FROM DUAL", "abc"},
      {"SELECT GREATEST('z', '\xC3\xA9') FROM DUAL", "\xC3\xA9"},
      {"SELECT LEAST('B', 'a') FROM DUAL", "B"},
      {"SELECT DECODE('x', 'x', 'yes', 'no') FROM DUAL", "yes"},
      {"SELECT DECODE('x', 'X', 'yes', 'no') FROM DUAL", "no"},
  });
}

// A DATE has no time zone: a midnight that the machine's local clock skips
// (Sao Paulo moved its clocks from 00:00 to 01:00 on 2018-11-04) stays as it is.
TEST_F(Answers, DatesDoNotDependOnTheLocalTimeZone) {
  const QByteArray oldTz = qgetenv("TZ");
  const bool hadTz = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "America/Sao_Paulo");
  tzset();
  check({
      {"SELECT TO_CHAR(TO_DATE('2018-11-04', 'YYYY-MM-DD'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2018-11-04 00:00:00"},
      {"SELECT TO_CHAR(TO_DATE('2018-11-04 00:30', 'YYYY-MM-DD HH24:MI'), 'DD-MON-YYYY HH24:MI') FROM DUAL", "04-NOV-2018 00:30"},
      {"SELECT TO_CHAR(TO_DATE('2018-11-03', 'YYYY-MM-DD') + 1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2018-11-04 00:00:00"},
      {"SELECT TO_CHAR(TRUNC(TO_DATE('2018-11-04 10:00', 'YYYY-MM-DD HH24:MI')), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2018-11-04 00:00:00"},
  });
  if (hadTz) qputenv("TZ", oldTz);
  else qunsetenv("TZ");
  tzset();
}

namespace {

// A held answer keeps its session in the call while other sessions work;
// released, it answers as scripted; cancelled, it ends with ORA-01013.
TEST_F(Answers, HeldAnswerKeepsItsSessionInTheCall) {
  const int id = server->script(QStringLiteral("^BEGIN HOLD_ME"),
                                sim::Response::outs({{QStringLiteral("R"), QStringLiteral("done")}}).held(), 1);
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  QString result;
  std::thread worker([&] {
    Query q(&conn);
    q.setSQL(QStringLiteral("BEGIN HOLD_ME(:R); END;"));
    q.paramByName(QStringLiteral("R")).setParamType(ParamType::ptOutput);
    q.execute();
    result = q.paramByName(QStringLiteral("R")).asString();
  });
  ASSERT_TRUE(server->waitHeld(id, 5000));
  EXPECT_EQ(server->heldCount(id), 1);
  // the server answers the other session meanwhile
  Query o(&other);
  o.setSQL(QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 10"));
  o.open();
  EXPECT_EQ(o.field(0).asString(), QStringLiteral("ACCOUNTING"));
  EXPECT_TRUE(result.isEmpty());
  server->release(id);
  worker.join();
  EXPECT_EQ(result, QStringLiteral("done"));
  EXPECT_EQ(server->heldCount(id), 0);
  other.close();
}

TEST_F(Answers, HeldAnswerEndsWhenTheCallIsCancelled) {
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const int id2 = server->script(QStringLiteral("^BEGIN HOLD_ME"), sim::Response::affectedRows(0).held(), 1);
  int code = 0;
  std::thread second([&] {
    try {
      Query q(&other);
      q.setSQL(QStringLiteral("BEGIN HOLD_ME(NULL); END;"));
      q.execute();
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
  });
  ASSERT_TRUE(server->waitHeld(id2, 5000));
  other.cancelCall();
  second.join();
  EXPECT_EQ(code, 1013);
  other.close();
}

}  // namespace
