// The session's values, LISTAGG, the internal tables' and V$DATAFILE_HEADER's
// typed columns and binds meeting dates, as the front-end's own generator
// runs them. Every expected answer is Oracle's, from the SQL Language
// Reference, the Database Reference or Error Messages (cited per row).
#include "simfixture.h"
#include "frontcatalog.h"
#include "platform/db/sim/sql/frontend.h"
#include <QDateTime>

using namespace kx::db;
using kx::db::test::SampleDb;
using kx::db::test::answer;

namespace {

using GenFuncs = SampleDb;

struct Answer {
  const char* sql;
  const char* want;   // rows joined by ",", fields by "|", NULL "~"; or "ORA-nnnnn"
};

QString answerOf(Connection& conn, const char* sql) {
  return answer([&] { return kx::db::test::rowsOn(conn, QString::fromUtf8(sql), QStringLiteral("~")).join(u','); });
}

void expectAnswers(Connection& conn, const Answer* cases, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(cases[k].sql);
    EXPECT_EQ(answerOf(conn, cases[k].sql), QString::fromUtf8(cases[k].want));
  }
}

FieldType typeOf(Connection& conn, const QString& sql) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  return q.field(0).dataType();
}

}  // namespace

// Values of the session written without parentheses are the generator's:
// the older translation never sees them, and each has its function's type.
TEST_F(GenFuncs, SessionValuesHaveTheirFunctionsTypes) {
  struct Case {
    const char* expr;
    FieldType type;
  };
  const Case cases[] = {
      // CURRENT_DATE: "The return type is DATE"
      {"CURRENT_DATE", FieldType::ftDateTime},
      {"CURRENT_DATE + 0", FieldType::ftDateTime},
      // Datetime/Interval Arithmetic: a TIMESTAMP (SYSTIMESTAMP) with a number is a DATE
      {"SYSTIMESTAMP + 1", FieldType::ftDateTime},
      // UID: "returns an integer"
      {"UID", FieldType::ftFMTBcd},
      // SESSIONTIMEZONE, DBTIMEZONE: "a character type in the format '[+|-]TZH:TZM' or a region name"
      {"SESSIONTIMEZONE", FieldType::ftString},
      {"DBTIMEZONE", FieldType::ftString},
      // USER: VARCHAR2
      {"USER", FieldType::ftString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expr));
    EXPECT_EQ(kx::db::test::notGenerated(sql), std::string());
    EXPECT_EQ(typeOf(conn, sql), c.type);
  }
  for (const char* sql : {"SELECT TO_CHAR(SYSTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL", "SELECT LOCALTIMESTAMP FROM DUAL",
                          "SELECT CURRENT_TIMESTAMP FROM DUAL", "SELECT 1 FROM DUAL WHERE CURRENT_DATE > SYSDATE - 2"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromUtf8(sql)), std::string());
  }
}

// Their values: UID is the session user's number (UID; Database Reference
// USER_USERS.USER_ID); SESSIONTIMEZONE is the zone ALTER SESSION set;
// CURRENT_DATE and LOCALTIMESTAMP are the date and time in the session's
// zone, CURRENT_TIMESTAMP and SYSTIMESTAMP the same instant in their zones
// (Datetime Data Types: values with a zone compare as instants).
TEST_F(GenFuncs, SessionValuesFollowTheSessionsZone) {
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+09:00'"));
  const Answer cases[] = {
      {"SELECT COUNT(*) FROM USER_USERS WHERE USER_ID = UID", "1"},
      {"SELECT SESSIONTIMEZONE FROM DUAL", "+09:00"},
      {"SELECT CASE WHEN SYSTIMESTAMP - CURRENT_TIMESTAMP < INTERVAL '1' MINUTE AND CURRENT_TIMESTAMP - SYSTIMESTAMP < INTERVAL '1' MINUTE "
       "THEN 'same' ELSE 'apart' END FROM DUAL",
       "same"},
      {"SELECT TO_CHAR(CURRENT_TIMESTAMP, 'TZH:TZM') FROM DUAL", "+09:00"},
      {"SELECT CASE WHEN LOCALTIMESTAMP - CURRENT_DATE < INTERVAL '1' MINUTE AND CURRENT_DATE - LOCALTIMESTAMP < INTERVAL '1' MINUTE "
       "THEN 'same' ELSE 'apart' END FROM DUAL",
       "same"},
  };
  expectAnswers(conn, cases, std::size(cases));
  // CURRENT_DATE "in the session time zone": twelve hours apart between +09:00 and -03:00
  const QString model = QStringLiteral("SELECT TO_CHAR(CURRENT_DATE, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL");
  const QDateTime east = QDateTime::fromString(one(model), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '-03:00'"));
  const QDateTime west = QDateTime::fromString(one(model), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(east.isValid() && west.isValid());
  EXPECT_NEAR(double(west.secsTo(east)), 12.0 * 3600, 120.0);
  EXPECT_EQ(one(QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")), QStringLiteral("-03:00"));
}

// LISTAGG (SQL Language Reference, LISTAGG): NULLs in the measure are left
// out ('' is NULL: "Nulls"), the values in the WITHIN GROUP order (numbers by
// value, dates by time), a date joined as text by NLS_DATE_FORMAT (Implicit
// Data Conversion), NULL for a group of no value, "The return data type is
// ... VARCHAR2"; ORA-01489 past the VARCHAR2 limit (Error Messages).
TEST_F(GenFuncs, ListaggOnTheGenerator) {
  const Answer cases[] = {
      // SUBSTR('KING', 5) is '' and so NULL: left out
      {"SELECT LISTAGG(SUBSTR(ENAME, 5), ',') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE DEPTNO = 10", "K,ER"},
      // 800 < 1100 < 2975 < 3000 by value (Numeric Values), not as text
      {"SELECT LISTAGG(SAL, ',') WITHIN GROUP (ORDER BY SAL) FROM EMP WHERE DEPTNO = 20", "800,1100,2975,3000,3000"},
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY SAL DESC, EMPNO) FROM EMP WHERE DEPTNO = 20", "SCOTT,FORD,JONES,ADAMS,SMITH"},
      // dates by time (Date Values), written by DD-MON-RR
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY HIREDATE DESC) FROM EMP WHERE DEPTNO = 20", "ADAMS,SCOTT,FORD,JONES,SMITH"},
      {"SELECT LISTAGG(HIREDATE, ' ') WITHIN GROUP (ORDER BY HIREDATE) FROM EMP WHERE DEPTNO = 10", "09-JUN-81 17-NOV-81 23-JAN-82"},
      // a delimiter that is NULL ('' is NULL) joins without one
      {"SELECT LISTAGG(ENAME, '') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE DEPTNO = 10", "CLARKKINGMILLER"},
      // an aggregate beside a column not grouped: ORA-00937 not a single-group group function
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME), ENAME FROM EMP", "ORA-00937"},
      // no row, no value: NULL
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE COMM > 5000", "~"},
      // in an inline view of groups outer-joined to DEPT: departments without a row get NULL
      {"SELECT D.DNAME, E.NAMES FROM DEPT D LEFT JOIN (SELECT DEPTNO, LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) NAMES FROM EMP "
       "WHERE DEPTNO = 10 GROUP BY DEPTNO) E ON E.DEPTNO = D.DEPTNO ORDER BY D.DEPTNO",
       "ACCOUNTING|CLARK,KING,MILLER,RESEARCH|~,SALES|~,OPERATIONS|~"},
      // ORA-01489: result of string concatenation is too long (14 x 500 bytes and the commas)
      {"SELECT LISTAGG(RPAD(ENAME, 500, '.'), ',') WITHIN GROUP (ORDER BY EMPNO) FROM EMP", "ORA-01489"},
  };
  expectAnswers(conn, cases, std::size(cases));
  EXPECT_EQ(typeOf(conn, QStringLiteral("SELECT LISTAGG(SAL, ',') WITHIN GROUP (ORDER BY SAL) FROM EMP")), FieldType::ftString);
  for (const char* sql : {"SELECT LISTAGG(SAL, ',') WITHIN GROUP (ORDER BY SAL DESC NULLS LAST) FROM EMP",
                          "SELECT DEPTNO, LISTAGG(DISTINCT JOB, ',') WITHIN GROUP (ORDER BY JOB) FROM EMP GROUP BY DEPTNO"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromUtf8(sql)), std::string());
  }
}

// Columns the dictionary's descriptions do not give: V$DATAFILE_HEADER's as
// the Database Reference types them (FORMAT, FILE# NUMBER; STATUS, NAME
// VARCHAR2), SYS.TS$ and SYS.TSQ$ numbers and names. A text compared with a
// NUMBER is converted to a number, a VARCHAR2 compared with a number too
// (SQL Language Reference, Implicit Data Conversion): ORA-01722 when the
// text is none.
TEST_F(GenFuncs, InternalTablesAndHeaderViewCompareByTheirTypes) {
  Connection sys;
  test::logonTo(sys, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  struct Same {
    const char* sql;
    const char* like;   // a query that must answer the same
  };
  const Same same[] = {
      // FORMAT "10 - indicates Oracle Version 10" (and later)
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER WHERE FORMAT = '10'", "SELECT COUNT(*) FROM V$DATAFILE"},
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER WHERE FILE# >= '1' AND RECOVER = 'NO'", "SELECT COUNT(*) FROM V$DATAFILE"},
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER H, V$DATAFILE F WHERE H.FILE# = F.FILE# AND H.NAME = F.NAME", "SELECT COUNT(*) FROM V$DATAFILE"},
      {"SELECT COUNT(*) FROM SYS.TS$ WHERE TS# >= '0' AND BLOCKSIZE > '512'", "SELECT COUNT(*) FROM SYS.TS$"},
      {"SELECT COUNT(*) FROM SYS.TS$ T WHERE T.NAME = 'USERS' AND ONLINE$ IN ('1', '2', '4')", "SELECT COUNT(*) FROM SYS.TS$ WHERE NAME = 'USERS'"},
  };
  for (const Same& s : same) {
    SCOPED_TRACE(s.sql);
    const QString like = answerOf(sys, s.like);
    EXPECT_NE(like, QStringLiteral("0"));
    EXPECT_EQ(answerOf(sys, s.sql), like);
  }
  const Answer cases[] = {
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER WHERE STATUS = 1", "ORA-01722"},
      {"SELECT COUNT(*) FROM SYS.TS$ WHERE NAME > 0", "ORA-01722"},
      {"SELECT COUNT(*) FROM SYS.TS$ WHERE BLOCKSIZE = 'x'", "ORA-01722"},
      // ... and a NUMBER against a DATE is refused before any row is read
      {"SELECT COUNT(*) FROM SYS.TSQ$ WHERE MAXBLOCKS = DATE '2020-01-01'", "ORA-00932"},
      // a DATE column against a number: ORA-00932 inconsistent datatypes
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER WHERE CREATION_TIME = 1", "ORA-00932"},
  };
  expectAnswers(sys, cases, std::size(cases));
  sys.close();
}

// A bind compared with a DATE is read as the client sent it (Implicit Data
// Conversion: text by NLS_DATE_FORMAT; there is no implicit conversion from
// NUMBER to DATE): a number is ORA-00932 inconsistent datatypes, expected
// DATE got NUMBER (Error Messages).
TEST_F(GenFuncs, NumberBindAgainstADateIsInconsistent) {
  struct Case {
    const char* sql;
    QVariant value;
    const char* want;
  };
  const Case cases[] = {
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D", 5, "ORA-00932"},
      {"SELECT COUNT(*) FROM EMP WHERE :D <= HIREDATE", 2.5, "ORA-00932"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE = :D", 19870419, "ORA-00932"},
      // text by DD-MON-RR: SCOTT and ADAMS were hired in 1987
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D", QStringLiteral("01-JAN-87"), "2"},
      // a number in date arithmetic is a number of days (Datetime/Interval Arithmetic)
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE + :D > DATE '1987-05-01'", 30, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(answer([&] {
                Query q(&conn);
                q.setSQL(QString::fromUtf8(c.sql));
                if (c.value.typeId() == QMetaType::Int) q.paramByName(QStringLiteral("D")).setAsInteger(c.value.toInt());
                else if (c.value.typeId() == QMetaType::Double) q.paramByName(QStringLiteral("D")).setAsFloat(c.value.toDouble());
                else q.paramByName(QStringLiteral("D")).setAsString(c.value.toString());
                q.open();
                return q.field(0).asString();
              }),
              QString::fromUtf8(c.want));
  }
}

// A stored function called from SQL takes the type its RETURN clause
// declares (PL/SQL Language Reference, "Invoking Stored PL/SQL Functions
// from SQL Statements"), so comparisons and conversions follow the SQL
// Language Reference's rules for that type (Implicit Data Conversion; Data
// Type Comparison Rules); a call of the wrong number of arguments is
// ORA-06553 PLS-306 (Error Messages); a name that is neither a built-in
// nor a stored function is ORA-00904 invalid identifier; a function that
// changes data is ORA-14551 when a query calls it.
TEST_F(GenFuncs, StoredFunctionsTakeTheirDeclaredReturnType) {
  for (const char* ddl : {
           "CREATE OR REPLACE FUNCTION KXF_LEN(P VARCHAR2) RETURN NUMBER IS BEGIN RETURN LENGTH(P); END;",
           "CREATE OR REPLACE FUNCTION KXF_TXT(P VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN P; END;",
           "CREATE OR REPLACE FUNCTION KXF_DAY RETURN DATE IS BEGIN RETURN DATE '2020-02-28'; END;",
           "CREATE OR REPLACE FUNCTION KXF_ADD(A NUMBER, B NUMBER DEFAULT 10) RETURN NUMBER IS BEGIN RETURN A + B; END;",
           "CREATE OR REPLACE FUNCTION KXF_DML RETURN NUMBER IS BEGIN DELETE FROM BONUS; RETURN 1; END;",
       })
    run(QString::fromUtf8(ddl));
  const Answer cases[] = {
      // NUMBER against text: the text becomes a number; MARTIN, MILLER and TURNER have six letters
      {"SELECT ENAME FROM EMP WHERE KXF_LEN(ENAME) = '6' ORDER BY ENAME", "MARTIN,MILLER,TURNER"},
      {"SELECT COUNT(*) FROM EMP WHERE KXF_LEN(ENAME) < '10'", "14"},
      // VARCHAR2 against a number: the text becomes a number, ORA-01722 when it is none
      {"SELECT COUNT(*) FROM DUAL WHERE KXF_TXT('x') = 1", "ORA-01722"},
      {"SELECT COUNT(*) FROM DUAL WHERE KXF_TXT('01') = 1", "1"},
      // DATE against text: the text read by NLS_DATE_FORMAT (DD-MON-RR); DATE + 1 is the next day
      {"SELECT COUNT(*) FROM DUAL WHERE KXF_DAY() = '28-FEB-20'", "1"},
      {"SELECT TO_CHAR(KXF_DAY() + 1, 'YYYY-MM-DD') FROM DUAL", "2020-02-29"},
      // a DATE is no NUMBER: ORA-00932 inconsistent datatypes
      {"SELECT COUNT(*) FROM DUAL WHERE KXF_DAY() = 5", "ORA-00932"},
      // arguments with a default may be left out
      {"SELECT KXF_ADD(1) FROM DUAL", "11"},
      {"SELECT KXF_ADD(1, 2) FROM DUAL", "3"},
      {"SELECT KXF_ADD() FROM DUAL", "ORA-06553"},
      {"SELECT KXF_ADD(1, 2, 3) FROM DUAL", "ORA-06553"},
      {"SELECT COUNT(*) FROM EMP WHERE KXF_LEN() = 1", "ORA-06553"},
      {"SELECT KXF_NO_SUCH_FUNCTION(1) FROM DUAL", "ORA-00904"},
      {"SELECT KXF_DML() FROM DUAL", "ORA-14551"},
  };
  expectAnswers(conn, cases, std::size(cases));
  EXPECT_EQ(typeOf(conn, QStringLiteral("SELECT KXF_DAY() FROM DUAL")), FieldType::ftDateTime);
  EXPECT_EQ(typeOf(conn, QStringLiteral("SELECT KXF_LEN('abc') FROM DUAL")), FieldType::ftFMTBcd);
  // the generator writes the call itself when the catalog knows the function's RETURN type
  using namespace kx::db::sim::sql;
  Catalog cat = kx::db::test::sampleCatalog();
  cat.routineExists = [](const QString& n) { return n == QLatin1String("KXF_LEN"); };
  cat.storedFunction = [](const QString& n, Catalog::StoredFunction& f) {
    if (n != QLatin1String("KXF_LEN")) return false;
    f.result = Type::of(Type::Number);
    f.minArgs = f.maxArgs = 1;
    return true;
  };
  const FrontResult r = runFrontEnd(QStringLiteral("SELECT ENAME FROM EMP WHERE KXF_LEN(ENAME) = '6'"), cat);
  EXPECT_TRUE(r.generated) << r.why.toStdString();
  try {
    runFrontEnd(QStringLiteral("SELECT KXF_LEN(ENAME, 1) FROM EMP"), cat);
    ADD_FAILURE() << "two arguments taken";
  } catch (const SqlError& e) {
    EXPECT_EQ(e.code, 6553);
    EXPECT_EQ(e.text.toStdString(), "PLS-306: wrong number or types of arguments in call to 'KXF_LEN'");
  }
}

// The same for a package's function and a schema-qualified one (PL/SQL
// Language Reference, "Invoking Stored PL/SQL Functions from SQL
// Statements"), and DBMS_RANDOM's (PL/SQL Packages and Types Reference:
// VALUE returns NUMBER, STRING VARCHAR2).
TEST_F(GenFuncs, QualifiedFunctionsTakeTheirDeclaredReturnType) {
  for (const char* ddl : {
           "CREATE OR REPLACE FUNCTION KXF_LEN(P VARCHAR2) RETURN NUMBER IS BEGIN RETURN LENGTH(P); END;",
           "CREATE OR REPLACE PACKAGE KXP AS FUNCTION LEN2(P VARCHAR2) RETURN NUMBER; FUNCTION UP(P VARCHAR2) RETURN VARCHAR2; END;",
           "CREATE OR REPLACE PACKAGE BODY KXP AS FUNCTION LEN2(P VARCHAR2) RETURN NUMBER IS BEGIN RETURN LENGTH(P); END; "
           "FUNCTION UP(P VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN UPPER(P); END; END;",
       })
    run(QString::fromUtf8(ddl));
  const Answer cases[] = {
      // NUMBER against text: the text becomes a number
      {"SELECT ENAME FROM EMP WHERE KXP.LEN2(ENAME) = '6' ORDER BY ENAME", "MARTIN,MILLER,TURNER"},
      {"SELECT ENAME FROM EMP WHERE SCOTT.KXF_LEN(ENAME) = '6' ORDER BY ENAME", "MARTIN,MILLER,TURNER"},
      {"SELECT COUNT(*) FROM EMP WHERE KXP.LEN2(ENAME) > '5'", "3"},
      // VARCHAR2 against a number: ORA-01722 for a text that is no number
      {"SELECT COUNT(*) FROM DUAL WHERE KXP.UP('x') = 1", "ORA-01722"},
      {"SELECT KXP.LEN2() FROM DUAL", "ORA-06553"},
      {"SELECT SCOTT.KXF_LEN('a', 'b') FROM DUAL", "ORA-06553"},
      // a number of 50 or more is greater than the number 6 (the text '6' converted)
      {"SELECT COUNT(*) FROM DUAL WHERE DBMS_RANDOM.VALUE(50, 60) > '6'", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE DBMS_RANDOM.STRING('U', 3) = 5", "ORA-01722"},
  };
  expectAnswers(conn, cases, std::size(cases));
}

// A stored function whose parameters all have defaults is called without
// brackets too, bare, package- or schema-qualified (SQL Language Reference,
// "About User-Defined Functions": the optional expression list), typed by
// its RETURN clause; a column of the name takes precedence over it ("Name
// Precedence" there: "SELECT new_sal FROM new_emps" and "SELECT
// new_emps.new_sal FROM new_emps" read the column, "SELECT hr.new_sal FROM
// new_emps" the function).
TEST_F(GenFuncs, FunctionsWithoutArgumentsAreCalledWithoutBrackets) {
  for (const char* ddl : {
           "CREATE OR REPLACE FUNCTION KXF_NOARG RETURN NUMBER IS BEGIN RETURN 42; END;",
           "CREATE OR REPLACE FUNCTION KXF_DEFS(A NUMBER DEFAULT 5) RETURN NUMBER IS BEGIN RETURN A * 2; END;",
           "CREATE OR REPLACE FUNCTION KXF_NEED(A NUMBER) RETURN NUMBER IS BEGIN RETURN A; END;",
           "CREATE OR REPLACE FUNCTION KXF_WHEN RETURN DATE IS BEGIN RETURN DATE '2020-02-28'; END;",
           "CREATE OR REPLACE PACKAGE KXP_NA AS FUNCTION ANSWER RETURN NUMBER; FUNCTION TWICE(N NUMBER) RETURN NUMBER; END;",
           "CREATE OR REPLACE PACKAGE BODY KXP_NA AS FUNCTION ANSWER RETURN NUMBER IS BEGIN RETURN 42; END; "
           "FUNCTION TWICE(N NUMBER) RETURN NUMBER IS BEGIN RETURN 2 * N; END; END;",
           "CREATE OR REPLACE FUNCTION KXF_USE RETURN NUMBER IS V NUMBER; BEGIN SELECT KXF_NOARG + 1 INTO V FROM DUAL; RETURN V; END;",
           "CREATE TABLE KXT_NOARG (KXF_NOARG NUMBER)",
           "INSERT INTO KXT_NOARG VALUES (7)",
       })
    run(QString::fromUtf8(ddl));
  const Answer cases[] = {
      // User-Defined Functions: the expression list may be left out
      {"SELECT KXF_NOARG FROM DUAL", "42"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL > KXF_NOARG * 100", "1"},
      // every parameter defaulted (PL/SQL Language Reference, "Formal Parameters with Default Values")
      {"SELECT KXF_DEFS FROM DUAL", "10"},
      // typed by its RETURN clause: DATE + 1 is the next day; a DATE is no NUMBER (ORA-00932)
      {"SELECT TO_CHAR(KXF_WHEN + 1, 'YYYY-MM-DD') FROM DUAL", "2020-02-29"},
      {"SELECT COUNT(*) FROM DUAL WHERE KXF_WHEN = 5", "ORA-00932"},
      // package.function and schema.function, schema.package.function
      {"SELECT KXP_NA.ANSWER FROM DUAL", "42"},
      {"SELECT SCOTT.KXF_NOARG + 1 FROM DUAL", "43"},
      {"SELECT SCOTT.KXP_NA.ANSWER FROM DUAL", "42"},
      // Name Precedence: the column, bare or table-qualified, wins; schema-qualified is the function
      {"SELECT KXF_NOARG FROM KXT_NOARG", "7"},
      {"SELECT T.KXF_NOARG FROM KXT_NOARG T", "7"},
      {"SELECT SCOTT.KXF_NOARG FROM KXT_NOARG", "42"},
      // an ORDER BY alias names the select list's column (SQL Language Reference, SELECT: order_by_clause)
      {"SELECT DEPTNO AS KXF_NOARG FROM DEPT ORDER BY KXF_NOARG DESC", "40,30,20,10"},
      // static SQL of a stored function resolves the same way
      {"SELECT KXF_USE() FROM DUAL", "43"},
      // a parameter without a default must be given: no function of no arguments by that name
      {"SELECT KXF_NEED FROM DUAL", "ORA-00904"},
      {"SELECT KXP_NA.TWICE FROM DUAL", "ORA-00904"},
      {"SELECT KXF_NO_SUCH FROM DUAL", "ORA-00904"},
  };
  expectAnswers(conn, cases, std::size(cases));
  EXPECT_EQ(typeOf(conn, QStringLiteral("SELECT KXF_WHEN FROM DUAL")), FieldType::ftDateTime);
  // in DML too (About User-Defined Functions: the VALUES clause of INSERT,
  // the SET clause of UPDATE): VALUES sees no column of the table, so the
  // name is the function (42 + 1); in SET the column wins (7 + 1, 43 + 1)
  run(QStringLiteral("INSERT INTO KXT_NOARG VALUES (KXF_NOARG + 1)"));
  run(QStringLiteral("UPDATE KXT_NOARG SET KXF_NOARG = KXF_NOARG + 1"));
  EXPECT_EQ(answerOf(conn, "SELECT KXF_NOARG FROM KXT_NOARG ORDER BY 1"), QStringLiteral("8,44"));
}

// LISTAGG's DISTINCT came with 19c: the 18c syntax (SQL Language Reference
// 18c, LISTAGG: "LISTAGG( [ ALL ] measure_expr ...") has none, so a server of
// an older release refuses it by name rather than answer; 19c removes the
// duplicates (SQL Language Reference 19c, LISTAGG).
TEST(GenFuncsRelease, ListaggDistinctFrom19c) {
  struct Case {
    const char* version;
    const char* want;
  };
  for (const Case c : {Case{"18.0.0.0.0", "ORA-03001"}, Case{"19.0.0.0.0", "ANALYST,CLERK,MANAGER,PRESIDENT,SALESMAN"}}) {
    SCOPED_TRACE(c.version);
    sim::ServerSettings s;
    s.version = QString::fromUtf8(c.version);
    const auto server = sim::makeSampleServer(s);
    const QString name = QStringLiteral("GENFN_%1").arg(QString::fromUtf8(c.version).left(2));
    sim::Server::registerDatabase(name, server);
    {
      Connection conn;
      test::logonTo(conn, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
      EXPECT_EQ(answerOf(conn, "SELECT LISTAGG(DISTINCT JOB, ',') WITHIN GROUP (ORDER BY JOB) FROM EMP"), QString::fromUtf8(c.want));
      EXPECT_EQ(answerOf(conn, "SELECT LISTAGG(JOB, ',') WITHIN GROUP (ORDER BY JOB) FROM EMP WHERE DEPTNO = 10"), QStringLiteral("CLERK,MANAGER,PRESIDENT"));
      conn.close();
    }
    sim::Server::unregisterDatabase(name);
  }
}
