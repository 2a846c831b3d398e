// Dates, timestamps and intervals in expressions, as the front-end's own
// generator runs them: arithmetic, a datetime written into text by ||, binds
// and literals naming a time zone compared with datetimes, and the type each
// result is described as to the client. Every expected answer is Oracle's,
// from the SQL Language Reference (the section is in each row's comment).
#include "simfixture.h"
#include "frontcatalog.h"
#include "platform/db/sim/sql/frontend.h"

using namespace kx::db;
using kx::db::test::SampleDb;
using kx::db::test::answer;

namespace {

using DatetimeExprs = SampleDb;

struct ExprCase {
  const char* expr;     // an expression on DUAL
  const char* format;   // TO_CHAR's model for its value, or null to read it as it is
  const char* want;     // the value, or "ORA-nnnnn"
  FieldType type;       // what the client is told the column is
};

// The expression's value (through TO_CHAR with the model, if any) and the
// type its column is described as.
void checkExprs(Connection& conn, const ExprCase* cases, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const ExprCase& c = cases[k];
    const QString expr = QString::fromUtf8(c.expr);
    SCOPED_TRACE(c.expr);
    const QString shown = c.format ? QStringLiteral("TO_CHAR(%1, '%2')").arg(expr, QString::fromUtf8(c.format)) : expr;
    EXPECT_EQ(answer([&] { return kx::db::test::rowsOn(conn, QStringLiteral("SELECT %1 FROM DUAL").arg(shown), QStringLiteral("~")).join(u','); }),
              QString::fromUtf8(c.want));
    if (QByteArray(c.want).startsWith("ORA-")) continue;
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT %1 FROM DUAL").arg(expr));
    q.open();
    EXPECT_EQ(q.field(0).dataType(), c.type) << q.field(0).oraTypeName().toStdString();
    // the generator writes it itself: the older translation never sees it
    EXPECT_EQ(kx::db::test::notGenerated(QStringLiteral("SELECT %1 FROM DUAL").arg(expr)), std::string());
  }
}

}  // namespace

// Datetime/Interval Arithmetic: a number added to or subtracted from a DATE
// is a number of days (a fraction is part of a day) and the result is a
// DATE; a DATE minus a DATE is the NUMBER of days between them; a TIMESTAMP
// in arithmetic with a number is converted to a DATE first, so the result is
// a DATE; TIMESTAMP minus TIMESTAMP is an INTERVAL DAY TO SECOND; a datetime
// plus an interval keeps the datetime's type. Implicit Data Conversion:
// character data in arithmetic with a date is converted to a NUMBER.
TEST_F(DatetimeExprs, ArithmeticOfDatesTimestampsAndNumbers) {
  const char* const dt = "YYYY-MM-DD HH24:MI:SS";
  const FieldType date = FieldType::ftDateTime, number = FieldType::ftFMTBcd, ts = FieldType::ftOraTimeStamp;
  const ExprCase cases[] = {
      // "Datetime/Interval Arithmetic": DATE + NUMBER, NUMBER + DATE, DATE - NUMBER are DATEs, days
      {"DATE '2020-01-31' + 1", dt, "2020-02-01 00:00:00", date},
      {"1 + DATE '2020-01-31'", dt, "2020-02-01 00:00:00", date},
      {"DATE '2020-03-01' - 1", dt, "2020-02-29 00:00:00", date},
      {"DATE '2020-01-01' + 1/24", dt, "2020-01-01 01:00:00", date},
      {"DATE '2020-01-01' - 1.5", dt, "2019-12-30 12:00:00", date},
      // ... DATE - DATE is a NUMBER of days, with the fraction of a day
      {"DATE '2020-03-01' - DATE '2020-01-01'", nullptr, "60", number},
      {"TO_DATE('2020-01-02 12:00', 'YYYY-MM-DD HH24:MI') - DATE '2020-01-01'", nullptr, "1.5", number},
      {"(DATE '2020-01-01' + 10) - DATE '2020-01-01'", nullptr, "10", number},
      // ... TIMESTAMP with a NUMBER: converted to a DATE, the result a DATE
      {"TIMESTAMP '2020-01-01 10:00:00' + 1", dt, "2020-01-02 10:00:00", date},
      {"TIMESTAMP '2020-01-01 10:00:00.25' - 0.5", dt, "2019-12-31 22:00:00", date},
      // ... TIMESTAMP - TIMESTAMP is an interval, not a number of days
      {"EXTRACT(HOUR FROM (TIMESTAMP '2020-01-02 00:00:00' - TIMESTAMP '2020-01-01 12:00:00'))", nullptr, "12", number},
      {"(TIMESTAMP '2020-01-02 00:00:00' - TIMESTAMP '2020-01-01 12:00:00') * 2 + DATE '2020-01-01'", dt, "2020-01-02 00:00:00", date},
      // ... a TIMESTAMP plus an interval stays a TIMESTAMP
      {"TIMESTAMP '2020-01-01 10:00:00' + INTERVAL '90' MINUTE", dt, "2020-01-01 11:30:00", ts},
      {"(TIMESTAMP '2020-01-01 10:00:00' + INTERVAL '1' DAY) + 1", dt, "2020-01-03 10:00:00", date},
      // NULL in arithmetic is NULL; the type stays the date's
      {"DATE '2020-01-01' + NULL", nullptr, "~", date},
      // "Implicit Data Conversion": text added to a date is a number of days (ORA-01722 when it is none)
      {"DATE '2020-01-01' + '2'", dt, "2020-01-03 00:00:00", date},
      {"DATE '2020-01-01' + 'x'", dt, "ORA-01722", date},
      // "Datetime/Interval Arithmetic": a date plus a month that day lacks
      {"DATE '2020-01-31' + INTERVAL '1' MONTH", dt, "ORA-01839", date},
  };
  checkExprs(conn, cases, std::size(cases));
}

// A datetime meeting a number in arithmetic of SYSDATE and of a table's
// DATE column ("Datetime/Interval Arithmetic"); the sample's hire dates.
TEST_F(DatetimeExprs, ColumnsAndSysdateInArithmetic) {
  EXPECT_EQ(one(QStringLiteral("SELECT TRUNC(SYSDATE) + 1 - TRUNC(SYSDATE) FROM DUAL")), QStringLiteral("1"));
  // KING was hired 17-NOV-81, MILLER 23-JAN-82: 67 days apart
  EXPECT_EQ(one(QStringLiteral("SELECT M.HIREDATE - K.HIREDATE FROM EMP M, EMP K WHERE M.ENAME = 'MILLER' AND K.ENAME = 'KING'")),
            QStringLiteral("67"));
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP WHERE HIREDATE + 30 > DATE '1987-01-01' ORDER BY ENAME")),
            (QStringList{"ADAMS", "SCOTT"}));
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(HIREDATE - 17, 'YYYY-MM-DD') FROM EMP WHERE ENAME = 'KING'")), QStringLiteral("1981-10-31"));
  // Data Type Comparison Rules, "Date Values": IN compares dates as dates (JAMES and FORD share a day;
  // WARD was hired two days after ALLEN)
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP WHERE HIREDATE IN (SELECT HIREDATE FROM EMP WHERE ENAME = 'FORD') ORDER BY ENAME")),
            (QStringList{"FORD", "JAMES"}));
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP WHERE HIREDATE - 2 NOT IN (SELECT HIREDATE FROM EMP WHERE DEPTNO <> 20) AND DEPTNO = 30 "
                                  "ORDER BY ENAME")),
            (QStringList{"ALLEN", "BLAKE", "JAMES", "MARTIN", "TURNER"}));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT HIREDATE + 1, SYSDATE - HIREDATE FROM EMP WHERE ENAME = 'KING'"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftDateTime);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftFMTBcd);
}

// Implicit Data Conversion: a DATE written into text (||) is converted by
// NLS_DATE_FORMAT, a TIMESTAMP by NLS_TIMESTAMP_FORMAT; the result is
// VARCHAR2 ("Concatenation Operator").
TEST_F(DatetimeExprs, DatesInConcatenationFollowTheSessionFormats) {
  const FieldType text = FieldType::ftString;
  const ExprCase defaults[] = {
      // AMERICA's NLS_DATE_FORMAT is DD-MON-RR
      {"'D=' || DATE '2020-01-31'", nullptr, "D=31-JAN-20", text},
      {"(DATE '2020-01-31' + 1) || '.'", nullptr, "01-FEB-20.", text},
  };
  checkExprs(conn, defaults, std::size(defaults));
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME || ' ' || HIREDATE FROM EMP WHERE ENAME = 'KING'")), QStringLiteral("KING 17-NOV-81"));
  run(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD'"));
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF3'"));
  const ExprCase set[] = {
      {"'D=' || (DATE '2020-01-31' + 1)", nullptr, "D=2020/02/01", text},
      {"'T=' || TIMESTAMP '2020-01-31 10:20:30.5'", nullptr, "T=2020-01-31 10:20:30.500", text},
      {"'T=' || (TIMESTAMP '2020-01-31 10:20:30' + INTERVAL '2' SECOND)", nullptr, "T=2020-01-31 10:20:32.000", text},
  };
  checkExprs(conn, set, std::size(set));
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME || ' ' || HIREDATE FROM EMP WHERE ENAME = 'KING'")), QStringLiteral("KING 1981/11/17"));
}

// Data Type Comparison Rules ("Date Values") and Implicit Data Conversion: a
// bind given as a date is a DATE (in comparisons and arithmetic); a bind
// given as text is converted by NLS_DATE_FORMAT where it meets a date.
TEST_F(DatetimeExprs, BindsMeetingDates) {
  struct Case {
    const char* sql;
    QVariant value;
    const char* want;
  };
  const QDateTime jan82(QDate(1982, 1, 1), QTime(0, 0));
  const Case cases[] = {
      // three of the sample's hire dates are after 1 January 1982
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D", jan82, "3"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D", QStringLiteral("01-JAN-82"), "3"},
      {"SELECT COUNT(*) FROM EMP WHERE :D < HIREDATE", QStringLiteral("01-JAN-82"), "3"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D", QStringLiteral("KING"), "ORA-01858"},
      // a date bind in arithmetic: DATE + NUMBER, DATE - DATE
      {"SELECT TO_CHAR(:D + 1, 'YYYY-MM-DD') FROM DUAL", jan82, "1982-01-02"},
      {"SELECT MILLER.HIREDATE - :D FROM EMP MILLER WHERE ENAME = 'MILLER'", jan82, "22"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE BETWEEN :D - 31 AND :D", jan82, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(answer([&] {
                Query q(&conn);
                q.setSQL(QString::fromUtf8(c.sql));
                if (c.value.typeId() == QMetaType::QDateTime) q.paramByName(QStringLiteral("D")).setAsDateTime(c.value.toDateTime());
                else q.paramByName(QStringLiteral("D")).setAsString(c.value.toString());
                q.open();
                return q.field(0).asString();
              }),
              QString::fromUtf8(c.want));
  }
  // described as Oracle describes a DATE bind plus a number
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT :D + 1 FROM DUAL"));
  q.paramByName(QStringLiteral("D")).setAsDateTime(jan82);
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftDateTime);
  // the generator takes a bind compared with a date itself
  using namespace kx::db::sim::sql;
  Catalog cat = kx::db::test::sampleCatalog();
  EXPECT_TRUE(runFrontEnd(QStringLiteral("SELECT 1 FROM DUAL WHERE SYSDATE > :D"), cat).generated);
  cat.dateBinds.insert(QStringLiteral("D"));
  EXPECT_TRUE(runFrontEnd(QStringLiteral("SELECT :D - SYSDATE FROM DUAL WHERE SYSDATE > :D"), cat).generated);
}

// Literals ("Datetime Literals"): a TIMESTAMP literal may name a time zone;
// Datetime Data Types: two TIMESTAMP WITH TIME ZONE values are the same when
// they are the same instant in UTC, whatever their zones; a TIMESTAMP is
// compared with one in the session's time zone.
TEST_F(DatetimeExprs, TimestampLiteralsNamingAZone) {
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"));
  const char* const cases[][2] = {
      {"SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '1999-04-15 8:00:00 -8:00' = TIMESTAMP '1999-04-15 11:00:00 -5:00'", "1"},
      // 16:00 UTC is later than 15:00 UTC though its wall-clock time is earlier
      {"SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '1999-04-15 8:00:00 -8:00' > TIMESTAMP '1999-04-15 11:00:00 -4:00'", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '1999-04-15 16:00:00' = TIMESTAMP '1999-04-15 8:00:00 -8:00'", "1"},
      {"SELECT TO_CHAR(TIMESTAMP '1999-04-15 8:00:00 -8:00', 'YYYY-MM-DD HH24:MI TZH:TZM') FROM DUAL", "1999-04-15 08:00 -08:00"},
      {"SELECT TO_CHAR(TIMESTAMP '1999-04-15 8:00:00.5 -8:00' + INTERVAL '1' HOUR, 'HH24:MI:SS.FF1 TZH:TZM') FROM DUAL", "09:00:00.5 -08:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c[0])); }), QString::fromUtf8(c[1]));
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromUtf8(c[0])), std::string());
  }
  // a TIMESTAMP column against a literal naming a zone: the column's value in the session's zone
  run(QStringLiteral("CREATE TABLE TSZ (ID NUMBER, T TIMESTAMP)"));
  run(QStringLiteral("INSERT INTO TSZ VALUES (1, TIMESTAMP '1999-04-15 16:00:00')"));
  run(QStringLiteral("INSERT INTO TSZ VALUES (2, TIMESTAMP '1999-04-15 17:00:00')"));
  EXPECT_EQ(answer([&] { return one(QStringLiteral("SELECT ID FROM TSZ WHERE T = TIMESTAMP '1999-04-15 8:00:00 -8:00'")); }), QStringLiteral("1"));
  EXPECT_EQ(answer([&] { return one(QStringLiteral("SELECT COUNT(*) FROM TSZ WHERE T > TIMESTAMP '1999-04-15 12:30:00 -4:00'")); }), QStringLiteral("1"));
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '-08:00'"));
  EXPECT_EQ(answer([&] { return one(QStringLiteral("SELECT ID FROM TSZ WHERE T = TIMESTAMP '1999-04-15 16:00:00 -8:00'")); }), QStringLiteral("1"));
}

// A table's TIMESTAMP and TIMESTAMP WITH TIME ZONE columns in expressions
// ("Datetime/Interval Arithmetic": a TIMESTAMP plus an interval is a
// TIMESTAMP; Implicit Data Conversion: a TIMESTAMP written into text takes
// NLS_TIMESTAMP_FORMAT; Datetime Data Types: TIMESTAMP WITH TIME ZONE values
// compare by instant, a TIMESTAMP taken in the session's time zone).
TEST_F(DatetimeExprs, TimestampColumnsOfBothKinds) {
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"));
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF3'"));
  run(QStringLiteral("CREATE TABLE TSK (ID NUMBER, T TIMESTAMP(3), Z TIMESTAMP WITH TIME ZONE)"));
  run(QStringLiteral("INSERT INTO TSK VALUES (1, TIMESTAMP '2020-01-31 10:00:00', TIMESTAMP '2020-01-31 10:00:00 +09:00')"));
  run(QStringLiteral("INSERT INTO TSK VALUES (2, TIMESTAMP '2020-01-31 01:00:00.25', TIMESTAMP '2020-01-31 01:00:00 +00:00')"));
  struct Case {
    const char* sql;
    const char* want;
  };
  const Case cases[] = {
      {"SELECT TO_CHAR(T + INTERVAL '1' HOUR, 'YYYY-MM-DD HH24:MI:SS.FF2') FROM TSK WHERE ID = 2", "2020-01-31 02:00:00.25"},
      {"SELECT 'T=' || T FROM TSK WHERE ID = 1", "T=2020-01-31 10:00:00.000"},
      {"SELECT 'T=' || (T + INTERVAL '1' SECOND) FROM TSK WHERE ID = 2", "T=2020-01-31 01:00:01.250"},
      // 10:00 at +09:00 is 01:00 UTC: the same instant as the second row's
      {"SELECT COUNT(*) FROM TSK A, TSK B WHERE A.ID = 1 AND B.ID = 2 AND A.Z = TIMESTAMP '2020-01-31 01:00:00'", "1"},
      {"SELECT ID FROM TSK WHERE Z < TIMESTAMP '2020-01-31 05:00:00 +00:00' ORDER BY ID", "1"},
      {"SELECT ID FROM TSK WHERE T > Z + INTERVAL '1' SECOND", "1"},
      // Data Type Comparison Rules / Implicit Data Conversion: text meets a TIMESTAMP as a TIMESTAMP of NLS_TIMESTAMP_FORMAT
      {"SELECT ID FROM TSK WHERE T = '2020-01-31 01:00:00.250'", "2"},
      {"SELECT ID FROM TSK WHERE '2020-01-31 01:00:00.1' < T AND T < '2020-01-31 01:00:00.3'", "2"},
      // Error Messages, ORA-01858: the text has no number where the model's MM needs one
      {"SELECT ID FROM TSK WHERE T > '31-JAN-20'", "ORA-01858"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want));
  }
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT T + INTERVAL '1' DAY, T + 1, T - T FROM TSK WHERE ID = 1"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftOraTimeStamp);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftDateTime);
  EXPECT_EQ(q.field(2).dataType(), FieldType::ftOraInterval);
}

// CAST: the result has the type named ("CAST"): CHAR as CHAR, NCHAR and
// NVARCHAR2 as national character types ("NCHAR Data Type", "NVARCHAR2 Data Type").
TEST_F(DatetimeExprs, CastToNationalCharacterTypesIsDescribedAsSuch) {
  struct Case {
    const char* sql;
    FieldType type;
    const char* name;
  };
  const Case cases[] = {
      {"SELECT CAST('ab' AS NCHAR(5)) FROM DUAL", FieldType::ftFixedWideChar, "NCHAR"},
      {"SELECT CAST('ab' AS NVARCHAR2(5)) FROM DUAL", FieldType::ftWideString, "NVARCHAR2"},
      {"SELECT CAST(ENAME AS NVARCHAR2(20)) FROM EMP WHERE ENAME = 'KING'", FieldType::ftWideString, "NVARCHAR2"},
      {"SELECT CAST('ab' AS CHAR(5)) FROM DUAL", FieldType::ftFixedChar, "CHAR"},
      {"SELECT CAST(7 AS VARCHAR2(5)) FROM DUAL", FieldType::ftString, "VARCHAR2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(c.sql));
    q.open();
    EXPECT_EQ(q.field(0).dataType(), c.type);
    EXPECT_EQ(q.field(0).oraTypeName(), QString::fromUtf8(c.name));
  }
}

// CAST between datetimes and text (SQL Language Reference, "CAST", the
// table of built-in types: a datetime casts to a datetime or to CHAR and
// VARCHAR2, text to a datetime, a NUMBER never to a datetime nor a datetime
// to a NUMBER). Text is read and written in the session's default formats
// ("Format Models": NLS_DATE_FORMAT, NLS_TIMESTAMP_FORMAT); a DATE keeps no
// fraction and no zone.
TEST_F(DatetimeExprs, CastBetweenDatetimesAndText) {
  const char* const dt = "YYYY-MM-DD HH24:MI:SS";
  const FieldType date = FieldType::ftDateTime, number = FieldType::ftFMTBcd, text = FieldType::ftString;
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF3'"));
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS TZH:TZM'"));
  const ExprCase cases[] = {
      // "CAST": TIMESTAMP to DATE is allowed; the result is a DATE, read to the second
      {"CAST(TIMESTAMP '2020-01-02 03:04:05' AS DATE)", dt, "2020-01-02 03:04:05", date},
      {"CAST(TIMESTAMP '2020-01-02 03:04:05' AS DATE) + 1", dt, "2020-01-03 03:04:05", date},
      // ... and in "Datetime/Interval Arithmetic" a DATE minus a DATE is a NUMBER of days
      {"CAST(TIMESTAMP '2020-01-02 12:00:00' AS DATE) - DATE '2020-01-01'", nullptr, "1.5", number},
      {"ROUND((CAST(LOCALTIMESTAMP AS DATE) - CURRENT_DATE) * 24)", nullptr, "0", number},
      {"DATE '2020-01-03' - CAST(TIMESTAMP '2020-01-01 00:00:00' AS DATE)", nullptr, "2", number},
      // ... TIMESTAMP WITH TIME ZONE to DATE: its date and time, the zone dropped
      // (ODP.NET, OracleTimeStampTZ.ToOracleDate: "the time zone information ... is truncated")
      {"CAST(TIMESTAMP '2020-01-02 03:04:05 +09:00' AS DATE)", dt, "2020-01-02 03:04:05", date},
      {"CAST(DATE '2020-01-02' AS DATE)", dt, "2020-01-02 00:00:00", date},
      // ... text to DATE by NLS_DATE_FORMAT (DD-MON-RR for AMERICA); ORA-01858 where DD needs a digit
      {"CAST('02-JAN-20' AS DATE)", dt, "2020-01-02 00:00:00", date},
      {"CAST('KING' AS DATE)", dt, "ORA-01858", date},
      // ... a TIMESTAMP to text as NLS_TIMESTAMP_FORMAT writes it; CHAR pads with blanks;
      // Error Messages, ORA-25137: the value does not fit the length named
      {"CAST(TIMESTAMP '2020-01-31 10:20:30.5' AS VARCHAR2(40))", nullptr, "2020-01-31 10:20:30.500", text},
      {"CAST(TIMESTAMP '2020-01-31 10:20:30.5' AS CHAR(25)) || '|'", nullptr, "2020-01-31 10:20:30.500  |", text},
      {"CAST(TIMESTAMP '2020-01-31 10:20:30.5' AS VARCHAR2(10))", nullptr, "ORA-25137", text},
      // ... one with a zone as NLS_TIMESTAMP_TZ_FORMAT writes it
      {"CAST(TIMESTAMP '2020-01-31 10:20:30 +09:00' AS VARCHAR2(40))", nullptr, "2020-01-31 10:20:30 +09:00", text},
      // ... NUMBER and datetimes do not cast to each other: ORA-00932
      {"CAST(1 AS DATE)", nullptr, "ORA-00932", date},
      {"CAST(DATE '2020-01-02' AS NUMBER)", nullptr, "ORA-00932", number},
      {"CAST(LOCALTIMESTAMP AS NUMBER)", nullptr, "ORA-00932", number},
  };
  checkExprs(conn, cases, std::size(cases));
  // a table's TIMESTAMP and TIMESTAMP WITH TIME ZONE columns, NULL staying NULL ("CAST")
  run(QStringLiteral("CREATE TABLE TSC (ID NUMBER, T TIMESTAMP, Z TIMESTAMP WITH TIME ZONE)"));
  run(QStringLiteral("INSERT INTO TSC VALUES (1, TIMESTAMP '2020-01-31 10:00:00', TIMESTAMP '2020-01-31 10:00:00 +09:00')"));
  run(QStringLiteral("INSERT INTO TSC VALUES (2, NULL, NULL)"));
  EXPECT_EQ(column(QStringLiteral("SELECT ID || ':' || TO_CHAR(CAST(T AS DATE), 'YYYY-MM-DD HH24:MI:SS') || ':' || "
                                  "TO_CHAR(CAST(Z AS DATE), 'YYYY-MM-DD HH24:MI:SS') FROM TSC ORDER BY ID")),
            (QStringList{"1:2020-01-31 10:00:00:2020-01-31 10:00:00", "2::"}));
  EXPECT_EQ(one(QStringLiteral("SELECT CAST(Z AS DATE) - CAST(T AS DATE) FROM TSC WHERE ID = 1")), QStringLiteral("0"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM TSC WHERE CAST(T AS DATE) = DATE '2020-01-31' + 10/24")), QStringLiteral("1"));
}

// A bind the client gives as an interval is an interval also in a correlated
// subquery nested deep enough to run as a statement of its own for each row
// ("Datetime/Interval Arithmetic"; text that reads like one is a NUMBER's
// text in arithmetic: ORA-01722).
TEST_F(DatetimeExprs, IntervalBindsInDeeplyNestedSubqueries) {
  // hired on or after 1 January 1982 (MILLER, SCOTT, ADAMS): five years on, after 1987
  const char* const deep =
      "SELECT COUNT(*) FROM EMP E WHERE EXISTS (SELECT 1 FROM DEPT A WHERE EXISTS (SELECT 1 FROM DEPT B WHERE EXISTS "
      "(SELECT 1 FROM DEPT C WHERE EXISTS (SELECT 1 FROM DEPT D WHERE D.DEPTNO = E.DEPTNO AND E.HIREDATE + :V > DATE '1987-01-01'))))";
  const char* const shallow = "SELECT COUNT(*) FROM EMP E WHERE E.HIREDATE + :V > DATE '1987-01-01'";
  auto count = [&](const char* sql, FieldType type) {
    return answer([&] {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(sql));
      q.params().add(QStringLiteral("V"), type, ParamType::ptInput).setValue(QStringLiteral("+05-00"));
      q.open();
      return q.field(0).asString();
    });
  };
  if (qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle")) GTEST_SKIP() << "the OCI driver sends an interval as text";
  EXPECT_EQ(count(shallow, FieldType::ftOraInterval), QStringLiteral("3"));
  EXPECT_EQ(count(deep, FieldType::ftOraInterval), QStringLiteral("3"));
  EXPECT_EQ(count(deep, FieldType::ftString), QStringLiteral("ORA-01722"));
}

// The statements above with a table's DATE column run through the
// front-end's own generator, not the older translation.
TEST(DatetimeExprsGenerator, TakesDateColumnsInArithmeticTextBindsAndSubqueries) {
  using namespace kx::db::sim::sql;
  Catalog cat = kx::db::test::sampleCatalog();
  const auto base = cat.findTable;
  cat.findTable = [base](const QString& schema, const QString& name, TableRef& out) {
    if (!base(schema, name, out)) return false;
    if (name == QLatin1String("EMP")) out.columns.push_back({QStringLiteral("HIREDATE"), parseTypeText(QStringLiteral("DATE")), {}});
    return true;
  };
  cat.intervalBinds.insert(QStringLiteral("V"), 1);
  cat.dateBinds.insert(QStringLiteral("A"));
  for (const char* sql : {
           "SELECT ENAME FROM EMP WHERE HIREDATE + 30 > DATE '1987-01-01'",
           "SELECT M.HIREDATE - K.HIREDATE, SYSDATE - M.HIREDATE FROM EMP M, EMP K WHERE M.ENAME = 'MILLER' AND K.ENAME = 'KING'",
           "SELECT ENAME || ' ' || HIREDATE FROM EMP",
           "SELECT COUNT(*) FROM EMP WHERE HIREDATE > :D AND :D < HIREDATE",
           "SELECT COUNT(*) FROM EMP WHERE HIREDATE BETWEEN :A - 31 AND :B",
           "SELECT ENAME FROM EMP WHERE HIREDATE IN (SELECT HIREDATE FROM EMP WHERE ENAME = 'FORD')",
           "SELECT COUNT(*) FROM EMP E WHERE EXISTS (SELECT 1 FROM DEPT A WHERE EXISTS (SELECT 1 FROM DEPT B WHERE EXISTS "
           "(SELECT 1 FROM DEPT C WHERE EXISTS (SELECT 1 FROM DEPT D WHERE D.DEPTNO = E.DEPTNO AND E.HIREDATE + :V > DATE '1987-01-01'))))",
       }) {
    SCOPED_TRACE(sql);
    try {
      const FrontResult r = runFrontEnd(QString::fromLatin1(sql), cat);
      EXPECT_TRUE(r.generated) << r.why.toStdString();
    } catch (const SqlError& e) {
      ADD_FAILURE() << "ORA-" << e.code << ": " << e.text.toStdString();
    }
  }
}
