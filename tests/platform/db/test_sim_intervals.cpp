// INTERVAL literals in SQL and PL/SQL: the value and type each qualifier
// gives, the literal's errors, and datetime/interval arithmetic with its
// errors. Expected values from the SQL Language Reference ("Interval
// Literals", "Datetime/Interval Arithmetic", EXTRACT) and Oracle's error
// messages; SCOTT's sample data.
#include "simfixture.h"
#include <functional>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

using kx::db::test::answer;
using kx::db::test::blockAnswer;

using Intervals = SampleDb;

struct SqlCase {
  const char* sql;
  const char* want;   // the first column, or "ORA-nnnnn"
};

}  // namespace

// Each qualifier's value as Oracle shows it: DAY TO SECOND with the
// literal's leading precision and, where SECOND is named, its fractional
// precision (rounded); YEAR TO MONTH as years-months.
TEST_F(Intervals, LiteralsShowTheirValue) {
  const SqlCase cases[] = {
      {"SELECT INTERVAL '2' DAY FROM DUAL", "+02 00:00:00"},
      {"SELECT INTERVAL '1-6' YEAR TO MONTH FROM DUAL", "+01-06"},
      {"SELECT INTERVAL '10:30' HOUR TO MINUTE FROM DUAL", "+00 10:30:00"},
      {"SELECT INTERVAL '123-2' YEAR(3) TO MONTH FROM DUAL", "+123-02"},
      {"SELECT INTERVAL '400' DAY(3) FROM DUAL", "+400 00:00:00"},
      {"SELECT INTERVAL '4 5:12:10.222' DAY TO SECOND(3) FROM DUAL", "+04 05:12:10.222"},
      {"SELECT INTERVAL '90' SECOND FROM DUAL", "+00 00:01:30.000000"},
      {"SELECT INTERVAL '30.12345' SECOND(2,4) FROM DUAL", "+00 00:00:30.1235"},
      {"SELECT INTERVAL '25' HOUR FROM DUAL", "+01 01:00:00"},
      {"SELECT INTERVAL '-1-6' YEAR TO MONTH FROM DUAL", "-01-06"},
      // the leading field takes no more digits than its precision
      {"SELECT INTERVAL '400' DAY FROM DUAL", "ORA-01873"},
      {"SELECT INTERVAL '2021' YEAR(3) FROM DUAL", "ORA-01873"},
      // the trailing fields keep to their ranges
      {"SELECT INTERVAL '0:90' MINUTE TO SECOND FROM DUAL", "ORA-01852"},
      {"SELECT INTERVAL '4 25' DAY TO HOUR FROM DUAL", "ORA-01850"},
      {"SELECT INTERVAL '1:60' HOUR TO MINUTE FROM DUAL", "ORA-01851"},
      // text that is not of the qualifier's form
      {"SELECT INTERVAL 'abc' DAY FROM DUAL", "ORA-01867"},
      {"SELECT INTERVAL '1 2' HOUR FROM DUAL", "ORA-01867"},
  };
  for (const SqlCase& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT INTERVAL '2' DAY D, INTERVAL '1-6' YEAR TO MONTH Y FROM DUAL"));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftOraInterval);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftOraInterval);
}

// A datetime plus or minus an interval keeps its type; YEAR TO MONTH moves
// the month and keeps the day, so a day the month lacks is ORA-01839 (the
// Reference's own examples); intervals add to intervals of their kind and
// scale by numbers; the other mixes are ORA-30081.
TEST_F(Intervals, DatetimeArithmetic) {
  const SqlCase cases[] = {
      {"SELECT TO_CHAR(DATE '2024-01-31' + INTERVAL '1' DAY, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-02-01 00:00:00"},
      {"SELECT TO_CHAR(TO_DATE('2024-01-15 10:00', 'YYYY-MM-DD HH24:MI') + INTERVAL '10:30' HOUR TO MINUTE, 'YYYY-MM-DD HH24:MI') FROM DUAL",
       "2024-01-15 20:30"},
      {"SELECT TO_CHAR(DATE '2024-01-15' - INTERVAL '1-6' YEAR TO MONTH, 'YYYY-MM-DD') FROM DUAL", "2022-07-15"},
      {"SELECT TO_CHAR(INTERVAL '2' DAY + DATE '2024-02-28', 'YYYY-MM-DD') FROM DUAL", "2024-03-01"},
      {"SELECT TO_CHAR(DATE '2004-08-31' + INTERVAL '1' MONTH, 'YYYY-MM-DD') FROM DUAL", "ORA-01839"},
      {"SELECT TO_CHAR(DATE '2004-02-29' + INTERVAL '1' YEAR, 'YYYY-MM-DD') FROM DUAL", "ORA-01839"},
      {"SELECT TO_CHAR(DATE '2004-01-31' + INTERVAL '1' YEAR, 'YYYY-MM-DD') FROM DUAL", "2005-01-31"},
      // a TIMESTAMP keeps its fraction
      {"SELECT TO_CHAR(TO_TIMESTAMP('2024-01-01 00:00:00.50', 'YYYY-MM-DD HH24:MI:SS.FF') + INTERVAL '1.25' SECOND, 'HH24:MI:SS.FF2') FROM DUAL",
       "00:00:01.75"},
      {"SELECT TO_CHAR(TIMESTAMP '2024-03-31 10:00:00.5' - INTERVAL '1' MONTH, 'YYYY-MM-DD HH24:MI:SS.FF1') FROM DUAL", "ORA-01839"},
      {"SELECT TO_CHAR(TIMESTAMP '2024-03-29 10:00:00.5' - INTERVAL '1' MONTH, 'YYYY-MM-DD HH24:MI:SS.FF1') FROM DUAL", "2024-02-29 10:00:00.5"},
      // intervals compare by their length
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '1' DAY > INTERVAL '23' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '400' DAY(3) > INTERVAL '2' DAY", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '-2' DAY < INTERVAL '-1' DAY", "1"},
      // in a condition: hired after a year before 1982-01-01 (all but SMITH)
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > DATE '1982-01-01' - INTERVAL '1' YEAR", "13"},
      // fields of intervals, of sums, of products and of a TIMESTAMP difference
      {"SELECT EXTRACT(DAY FROM INTERVAL '4 5:12' DAY TO MINUTE) FROM DUAL", "4"},
      {"SELECT EXTRACT(MINUTE FROM INTERVAL '4 5:12' DAY TO MINUTE) FROM DUAL", "12"},
      {"SELECT EXTRACT(MONTH FROM INTERVAL '1-6' YEAR TO MONTH) FROM DUAL", "6"},
      {"SELECT EXTRACT(DAY FROM INTERVAL '20' DAY - INTERVAL '240' HOUR(3)) FROM DUAL", "10"},
      {"SELECT INTERVAL '240' HOUR FROM DUAL", "ORA-01873"},
      {"SELECT EXTRACT(HOUR FROM INTERVAL '20' HOUR + INTERVAL '10' HOUR) FROM DUAL", "6"},
      {"SELECT EXTRACT(HOUR FROM INTERVAL '1' DAY / 2) FROM DUAL", "12"},
      {"SELECT EXTRACT(DAY FROM 3 * INTERVAL '2' DAY) FROM DUAL", "6"},
      {"SELECT EXTRACT(YEAR FROM INTERVAL '1-6' YEAR TO MONTH * 2) FROM DUAL", "3"},
      {"SELECT EXTRACT(HOUR FROM TO_TIMESTAMP('2024-01-03 00:00:00.25', 'YYYY-MM-DD HH24:MI:SS.FF') - "
       "TO_TIMESTAMP('2024-01-01 12:00:00.25', 'YYYY-MM-DD HH24:MI:SS.FF')) FROM DUAL", "12"},
      {"SELECT EXTRACT(SECOND FROM TO_TIMESTAMP('2024-01-01 00:00:01.5', 'YYYY-MM-DD HH24:MI:SS.FF') - "
       "TO_TIMESTAMP('2024-01-01 00:00:00.25', 'YYYY-MM-DD HH24:MI:SS.FF')) FROM DUAL", "1.25"},
      {"SELECT EXTRACT(YEAR FROM INTERVAL '2' DAY) FROM DUAL", "ORA-30076"},
      // no interval with a number added, nor mixed kinds, nor an interval less a date
      {"SELECT INTERVAL '1' DAY + 1 FROM DUAL", "ORA-30081"},
      {"SELECT 1 - INTERVAL '1' DAY FROM DUAL", "ORA-30081"},
      {"SELECT INTERVAL '1' YEAR + INTERVAL '1' DAY FROM DUAL", "ORA-30081"},
      {"SELECT INTERVAL '1' DAY - SYSDATE FROM DUAL", "ORA-30081"},
      {"SELECT INTERVAL '1' DAY * INTERVAL '1' DAY FROM DUAL", "ORA-30081"},
      {"SELECT INTERVAL '1' DAY / 0 FROM DUAL", "ORA-01476"},
      // a product beyond nine digits of days
      {"SELECT INTERVAL '999999999' DAY(9) * 100000 FROM DUAL", "ORA-01873"},
  };
  for (const SqlCase& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
}

// In PL/SQL: literals, INTERVAL variables shown with their declared
// precisions, DATE arithmetic, and a mix the compiler rejects.
TEST_F(Intervals, InPlsql) {
  struct Case { const char* body; const char* want; };
  const Case cases[] = {
      {"DECLARE d DATE := DATE '2024-01-31'; BEGIN :R := TO_CHAR(d + INTERVAL '1' DAY, 'YYYY-MM-DD'); END;", "2024-02-01"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '2' DAY; BEGIN :R := TO_CHAR(DATE '2024-01-01' - i, 'YYYY-MM-DD'); END;", "2023-12-30"},
      {"DECLARE i INTERVAL DAY TO SECOND; BEGIN i := INTERVAL '10:30' HOUR TO MINUTE; :R := i; END;", "+00 10:30:00.000000"},
      {"DECLARE i INTERVAL DAY(3) TO SECOND(0); BEGIN i := INTERVAL '400' DAY(3); :R := i; END;", "+400 00:00:00"},
      {"DECLARE y INTERVAL YEAR TO MONTH := INTERVAL '1-6' YEAR TO MONTH; BEGIN :R := y; END;", "+01-06"},
      {"DECLARE y INTERVAL YEAR TO MONTH := INTERVAL '1' MONTH; BEGIN :R := TO_CHAR(DATE '2004-08-31' + y, 'YYYY-MM-DD'); END;", "ORA-01839"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '1' DAY; n NUMBER; BEGIN n := i + 1; END;", "ORA-06550"},
  };
  for (const Case& c : cases) {
    const QString got = answer([&] {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(c.body));
      const bool result = QString::fromUtf8(c.body).contains(QLatin1String(":R"));
      if (result) q.params().add(QStringLiteral("R"), FieldType::ftString, ParamType::ptOutput).setSize(100);
      q.execute();
      return q.params().count() ? q.paramByName(QStringLiteral("R")).asString() : QString();
    });
    EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.body;
  }
}

namespace {


}  // namespace

// A unary minus turns an interval's sign (in SQL and in PL/SQL, of a
// literal and of a variable) and keeps it an interval: it adds to a date as
// the interval it negates subtracts, and its fields come out negative (SQL
// Language Reference, "Datetime/Interval Arithmetic" and EXTRACT).
TEST_F(Intervals, UnaryMinusOfAnInterval) {
  const SqlCase cases[] = {
      {"SELECT TO_CHAR(DATE '2024-03-01' + -INTERVAL '1' DAY, 'YYYY-MM-DD') FROM DUAL", "2024-02-29"},
      {"SELECT TO_CHAR(DATE '2024-03-31' + -INTERVAL '1' MONTH, 'YYYY-MM-DD') FROM DUAL", "ORA-01839"},
      {"SELECT TO_CHAR(DATE '2024-03-15' - -INTERVAL '1-1' YEAR TO MONTH, 'YYYY-MM-DD') FROM DUAL", "2025-04-15"},
      {"SELECT EXTRACT(HOUR FROM -INTERVAL '5' HOUR) FROM DUAL", "-5"},
      {"SELECT EXTRACT(MONTH FROM -INTERVAL '1-6' YEAR TO MONTH) FROM DUAL", "-6"},
      {"SELECT EXTRACT(DAY FROM -(INTERVAL '2' DAY + INTERVAL '1' DAY)) FROM DUAL", "-3"},
      {"SELECT COUNT(*) FROM DUAL WHERE -INTERVAL '1' DAY < INTERVAL '1' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE -INTERVAL '-2' DAY = INTERVAL '48' HOUR", "1"},
      // a date still takes no sign
      {"SELECT -SYSDATE FROM DUAL", "ORA-00932"},
  };
  for (const SqlCase& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
  struct Case { const char* body; const char* want; };
  const Case blocks[] = {
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '2 3:00:00' DAY TO SECOND; j INTERVAL DAY TO SECOND; BEGIN j := -i; :R := j; END;",
       "-02 03:00:00.000000"},
      {"DECLARE y INTERVAL YEAR TO MONTH; BEGIN y := -INTERVAL '1-6' YEAR TO MONTH; :R := y; END;", "-01-06"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '1' DAY; BEGIN :R := TO_CHAR(DATE '2024-03-01' + -i, 'YYYY-MM-DD'); END;", "2024-02-29"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '-1' DAY; BEGIN IF -i > INTERVAL '23' HOUR THEN :R := 'longer'; END IF; END;", "longer"},
      // a date takes no sign: the compiler's error
      {"DECLARE d DATE := SYSDATE; BEGIN :R := TO_CHAR(-d); END;", "ORA-06550"},
  };
  for (const Case& c : blocks) EXPECT_EQ(blockAnswer(conn, c.body), QString::fromUtf8(c.want)) << c.body;
}

// In PL/SQL the difference of two TIMESTAMPs, or of a DATE and a TIMESTAMP,
// is an INTERVAL DAY TO SECOND and that of two DATEs a number of days; a
// TIMESTAMP plus or minus an interval stays a TIMESTAMP, plus a number it
// becomes a DATE (SQL Language Reference, "Datetime/Interval Arithmetic",
// the matrix of datetime arithmetic; PL/SQL Language Reference, TIMESTAMP).
TEST_F(Intervals, TimestampDifferencesInPlsql) {
  struct Case { const char* body; const char* want; };
  const Case cases[] = {
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-02 03:04:05.5'; b TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00'; d INTERVAL DAY TO SECOND;\n"
       "BEGIN d := a - b; :R := d; END;", "+01 03:04:05.500000"},
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-02 03:04:05.5'; b TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00'; d INTERVAL DAY TO SECOND;\n"
       "BEGIN d := b - a; :R := d; END;", "-01 03:04:05.500000"},
      {"DECLARE a DATE := DATE '2024-01-03'; b DATE := TO_DATE('2024-01-01 12:00', 'YYYY-MM-DD HH24:MI'); BEGIN :R := TO_CHAR(a - b); END;", "1.5"},
      // a DATE with a TIMESTAMP, either way round
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-01 12:00:00'; b DATE := DATE '2024-01-01'; d INTERVAL DAY TO SECOND;\n"
       "BEGIN d := a - b; :R := d; END;", "+00 12:00:00.000000"},
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-01 12:00:00'; b DATE := DATE '2024-01-01'; d INTERVAL DAY TO SECOND;\n"
       "BEGIN d := b - a; :R := d; END;", "-00 12:00:00.000000"},
      // plus an interval it stays a TIMESTAMP; plus a number it is a DATE
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00'; d INTERVAL DAY TO SECOND;\n"
       "BEGIN d := (a + INTERVAL '90' MINUTE) - a; :R := d; END;", "+00 01:30:00.000000"},
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00'; BEGIN :R := TO_CHAR((a + 1) - (a + 2)); END;", "-1"},
      // the difference compares with intervals by length
      {"DECLARE a TIMESTAMP := TIMESTAMP '2024-01-02 00:00:00'; b TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00';\n"
       "BEGIN IF a - b > INTERVAL '2' HOUR THEN :R := 'more'; ELSE :R := 'less'; END IF; END;", "more"},
      // a TIMESTAMP a query returns is one too
      {"DECLARE d INTERVAL DAY TO SECOND; BEGIN\n"
       "  FOR r IN (SELECT TO_TIMESTAMP('2024-01-01 06:00:00', 'YYYY-MM-DD HH24:MI:SS') T FROM DUAL) LOOP\n"
       "    d := r.T - TIMESTAMP '2024-01-01 00:00:00';\n  END LOOP;\n  :R := d;\nEND;", "+00 06:00:00.000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(blockAnswer(conn, c.body), QString::fromUtf8(c.want)) << c.body;
}

// Two intervals compare by their length, not by their text, whatever their
// precisions: results of arithmetic (sums, products, TIMESTAMP differences)
// and, in statements the older translation runs (one with PERCENT_RANK
// here), literals too (SQL Language Reference, "Interval Data Types").
TEST_F(Intervals, ComparedByLengthWhateverTheirPrecisions) {
  const SqlCase cases[] = {
      {"SELECT COUNT(*) FROM (SELECT PERCENT_RANK() OVER (ORDER BY SAL) P FROM EMP) WHERE INTERVAL '1' DAY > INTERVAL '2' HOUR", "14"},
      {"SELECT COUNT(*) FROM (SELECT PERCENT_RANK() OVER (ORDER BY SAL) P FROM EMP) WHERE INTERVAL '24' HOUR = INTERVAL '1' DAY", "14"},
      {"SELECT COUNT(*) FROM (SELECT PERCENT_RANK() OVER (ORDER BY SAL) P FROM EMP) WHERE INTERVAL '-1' DAY < INTERVAL '1' HOUR", "14"},
      {"SELECT COUNT(*) FROM (SELECT PERCENT_RANK() OVER (ORDER BY SAL) P FROM EMP) WHERE INTERVAL '1-0' YEAR TO MONTH * 2 > INTERVAL '13' MONTH",
       "14"},
      {"SELECT COUNT(*) FROM (SELECT PERCENT_RANK() OVER (ORDER BY SAL) P FROM EMP)\n"
       "WHERE INTERVAL '1' DAY / 2 BETWEEN INTERVAL '11' HOUR AND INTERVAL '13' HOUR", "14"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '1' DAY + INTERVAL '0' HOUR > INTERVAL '2' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '12' HOUR * 2 = INTERVAL '1' DAY", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '12' HOUR * 2 <> INTERVAL '1' DAY", "0"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '-1' DAY * 2 < INTERVAL '1' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '1' DAY / 2 BETWEEN INTERVAL '11' HOUR AND INTERVAL '13' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '1-0' YEAR TO MONTH * 2 >= INTERVAL '13' MONTH", "1"},
      // TIMESTAMPs without a fraction are still TIMESTAMPs: their difference is an interval
      {"SELECT COUNT(*) FROM DUAL WHERE TO_TIMESTAMP('2024-01-02', 'YYYY-MM-DD') - TO_TIMESTAMP('2024-01-01', 'YYYY-MM-DD') = INTERVAL '1' DAY", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE TO_TIMESTAMP('2024-01-02', 'YYYY-MM-DD') - DATE '2024-01-01' > INTERVAL '2' HOUR", "1"},
      {"SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '2024-01-02 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' = INTERVAL '24' HOUR", "1"},
      {"SELECT EXTRACT(MINUTE FROM TIMESTAMP '2024-01-01 00:30:00' - TIMESTAMP '2024-01-01 00:00:00') FROM DUAL", "30"},
      {"SELECT EXTRACT(HOUR FROM DATE '2024-01-01' - TO_TIMESTAMP('2024-01-01 06:00:00', 'YYYY-MM-DD HH24:MI:SS')) FROM DUAL", "-6"},
      {"SELECT COUNT(*) FROM EMP WHERE INTERVAL '1' DAY * DEPTNO / 10 > INTERVAL '2' DAY", "6"},
  };
  for (const SqlCase& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
}

// A product or quotient of an interval and a number is exact to the
// nanosecond, however large: a double keeps only 15 to 17 digits.
TEST_F(Intervals, ProductsAreExact) {
  const SqlCase cases[] = {
      {"SELECT COUNT(*) FROM DUAL WHERE EXTRACT(SECOND FROM INTERVAL '100000000 00:00:00.000000001' DAY(9) TO SECOND(9) * 3) = 0.000000003", "1"},
      {"SELECT EXTRACT(DAY FROM INTERVAL '100000000 00:00:00.000000001' DAY(9) TO SECOND(9) * 3) FROM DUAL", "300000000"},
      {"SELECT COUNT(*) FROM DUAL WHERE EXTRACT(SECOND FROM INTERVAL '100000000 00:00:00.000000003' DAY(9) TO SECOND(9) / 3) = 0.000000001", "1"},
      {"SELECT EXTRACT(HOUR FROM INTERVAL '100000000 00:00:00.000000003' DAY(9) TO SECOND(9) / 3) FROM DUAL", "8"},
      // 123456789.012345678 seconds: 1428 days 21:33:09.012345678
      {"SELECT COUNT(*) FROM DUAL WHERE EXTRACT(SECOND FROM INTERVAL '0.000000001' SECOND(2,9) * 123456789012345678) = 9.012345678", "1"},
      {"SELECT EXTRACT(DAY FROM 123456789012345678 * INTERVAL '0.000000001' SECOND(2,9)) FROM DUAL", "1428"},
      {"SELECT INTERVAL '999999999' DAY(9) * 1.000000002 FROM DUAL", "ORA-01873"},
  };
  for (const SqlCase& c : cases) EXPECT_EQ(answer([&] { return one(QString::fromUtf8(c.sql)); }), QString::fromUtf8(c.want)) << c.sql;
  EXPECT_EQ(blockAnswer(conn, "DECLARE i INTERVAL DAY(9) TO SECOND(9) := INTERVAL '0.000000001' SECOND(2,9); j INTERVAL DAY(9) TO SECOND(9);\n"
                              "BEGIN j := i * 123456789012345678; :R := j; END;"),
            QStringLiteral("+000001428 21:33:09.012345678"));
  EXPECT_EQ(blockAnswer(conn, "DECLARE i INTERVAL DAY(9) TO SECOND(9) := INTERVAL '100000000 00:00:00.000000003' DAY(9) TO SECOND(9);\n"
                              "j INTERVAL DAY(9) TO SECOND(9); BEGIN j := i / 3; :R := j; END;"),
            QStringLiteral("+033333333 08:00:00.000000001"));
}

namespace {

// "equal", "less" or "greater" for A and B after `decls` and `init`; or the error.
QString order(Connection& conn, const char* decls, const char* init = "") {
  const QString body = QStringLiteral("DECLARE %1\nBEGIN\n  %2\n  IF a = b THEN :R := 'equal'; ELSIF a < b THEN :R := 'less'; ELSE :R := 'greater'; END IF;\nEND;")
                           .arg(QString::fromUtf8(decls), QString::fromUtf8(init));
  return blockAnswer(conn, body.toUtf8().constData());
}

}  // namespace

// What decides a comparison is the values' types, not what their text looks
// like: character values compare as text even when they hold an interval's
// text, intervals by their length; a year-month interval with a day-second
// one is an error (SQL Language Reference, "Data Type Comparison Rules";
// PL/SQL Language Reference, "Comparison Operators").
TEST_F(Intervals, ComparedByTypeNotByTheLookOfTheirText) {
  struct Case { const char* decls; const char* init; const char* want; };
  const Case cases[] = {
      // VARCHAR2 text that looks like intervals
      {"a VARCHAR2(20) := '+01-02'; b VARCHAR2(20) := '+1-02';", "", "less"},
      {"a VARCHAR2(20) := '+01 00:00:00'; b VARCHAR2(20) := '+00 24:00:00';", "", "greater"},
      {"a VARCHAR2(20) := '+9 00:00:00'; b VARCHAR2(20) := '+10 00:00:00';", "", "greater"},
      {"a VARCHAR2(20) := '+01-02'; b VARCHAR2(20) := '+00 01:00:00';", "", "greater"},
      {"a VARCHAR2(20) := '-1-00'; b VARCHAR2(20) := '+0-01';", "", "greater"},
      // an interval assigned to a character variable is text from then on
      {"i INTERVAL DAY(2) TO SECOND(0) := INTERVAL '1' DAY; j INTERVAL DAY(3) TO SECOND(0) := INTERVAL '1' DAY;\n"
       "a VARCHAR2(30); b VARCHAR2(30);", "a := i; b := j;", "greater"},
      {"y INTERVAL YEAR(2) TO MONTH := INTERVAL '1' YEAR; z INTERVAL YEAR(3) TO MONTH := INTERVAL '12' MONTH;\n"
       "a VARCHAR2(30); b VARCHAR2(30);\nFUNCTION t(v VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN v; END;", "a := t(y); b := z;", "greater"},
      // intervals, of either kind, by length whatever their precisions
      {"a INTERVAL DAY TO SECOND := INTERVAL '1' DAY; b INTERVAL DAY(3) TO SECOND(0) := INTERVAL '24' HOUR;", "", "equal"},
      {"a INTERVAL DAY TO SECOND := INTERVAL '9' DAY; b INTERVAL DAY(3) TO SECOND := INTERVAL '10' DAY;", "", "less"},
      {"a INTERVAL DAY TO SECOND := INTERVAL '-1' DAY; b INTERVAL DAY TO SECOND := INTERVAL '1' SECOND;", "", "less"},
      {"a INTERVAL YEAR TO MONTH := INTERVAL '1-2' YEAR TO MONTH; b INTERVAL YEAR(3) TO MONTH := INTERVAL '14' MONTH;", "", "equal"},
      {"a INTERVAL YEAR TO MONTH := INTERVAL '1-0' YEAR TO MONTH; b INTERVAL YEAR TO MONTH := INTERVAL '11' MONTH;", "", "greater"},
      // a year-month with a day-second interval: no comparison between them
      {"a INTERVAL YEAR TO MONTH := INTERVAL '1-2' YEAR TO MONTH; b INTERVAL DAY TO SECOND := INTERVAL '1' HOUR;", "", "ORA-06550"},
      // elements, fields, parameters and function results declared INTERVAL are intervals
      {"TYPE t IS TABLE OF INTERVAL DAY TO SECOND INDEX BY PLS_INTEGER; c t; a INTERVAL DAY TO SECOND; b INTERVAL DAY TO SECOND;",
       "c(1) := INTERVAL '1' DAY; c(2) := INTERVAL '24' HOUR; a := c(1); b := c(2);", "equal"},
      {"TYPE t IS TABLE OF INTERVAL DAY TO SECOND INDEX BY PLS_INTEGER; c t; a VARCHAR2(30); b VARCHAR2(30);",
       "c(1) := INTERVAL '1' DAY; c(2) := INTERVAL '24' HOUR; IF c(1) = c(2) THEN a := 'same'; b := 'same'; END IF;", "equal"},
      {"TYPE t IS TABLE OF VARCHAR2(30) INDEX BY PLS_INTEGER; c t; a VARCHAR2(30); b VARCHAR2(30);",
       "c(1) := '+01-02'; c(2) := '+1-02'; IF c(1) = c(2) THEN a := 'same'; b := 'same'; ELSE a := 'x'; b := 'y'; END IF;", "less"},
      {"TYPE r IS RECORD (d INTERVAL DAY TO SECOND, s VARCHAR2(30)); x r; y r; a VARCHAR2(10); b VARCHAR2(10);",
       "x.d := INTERVAL '1' DAY; y.d := INTERVAL '24' HOUR; x.s := '+01-02'; y.s := '+1-02';\n"
       "  a := CASE WHEN x.d = y.d THEN 'same' ELSE 'diff' END || CASE WHEN x.s = y.s THEN 'same' ELSE 'diff' END; b := 'samediff';", "equal"},
      {"a INTERVAL DAY TO SECOND; b INTERVAL DAY TO SECOND := INTERVAL '24' HOUR;\n"
       "FUNCTION f(p INTERVAL DAY TO SECOND) RETURN INTERVAL DAY TO SECOND IS BEGIN RETURN p; END;", "a := f(INTERVAL '1' DAY);", "equal"},
      {"a VARCHAR2(30); b VARCHAR2(30) := '+01 00:00:00';\n"
       "FUNCTION f(p VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN p; END;", "a := f('+1 00:00:00');", "greater"},
      // a query's interval column is an interval; fetched into text, it is text
      {"a INTERVAL DAY TO SECOND; b INTERVAL DAY TO SECOND := INTERVAL '24' HOUR;",
       "FOR r IN (SELECT INTERVAL '1' DAY D FROM DUAL) LOOP IF r.D = b THEN a := r.D; END IF; END LOOP;", "equal"},
      {"a VARCHAR2(30); b VARCHAR2(30) := '+00 24:00:00';", "SELECT INTERVAL '1' DAY INTO a FROM DUAL;", "greater"},
  };
  for (const Case& c : cases) EXPECT_EQ(order(conn, c.decls, c.init), QString::fromUtf8(c.want)) << c.decls << "\n" << c.init;
}

// A unary minus turns an interval's sign; text that only looks like an
// interval is converted to a number first, which fails as any such text
// does: VALUE_ERROR (PL/SQL Language Reference, "Predefined Exceptions").
TEST_F(Intervals, SignOfTextIsANumbersSign) {
  struct Case { const char* body; const char* want; };
  const Case cases[] = {
      {"DECLARE v VARCHAR2(20) := '+01-02'; BEGIN :R := TO_CHAR(-v); END;", "ORA-06502"},
      {"DECLARE v VARCHAR2(20) := '+01 00:00:00'; BEGIN :R := TO_CHAR(-v); END;", "ORA-06502"},
      {"DECLARE v VARCHAR2(20) := '+12'; BEGIN :R := TO_CHAR(-v); END;", "-12"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '1' DAY; v VARCHAR2(30); BEGIN v := i; :R := TO_CHAR(-v); END;", "ORA-06502"},
      {"DECLARE v VARCHAR2(20) := '+00 01:00:00'; BEGIN :R := TO_CHAR(DATE '2024-01-01' + v, 'YYYY-MM-DD HH24:MI'); END;", "ORA-06502"},
      {"DECLARE y INTERVAL YEAR TO MONTH := INTERVAL '1-2' YEAR TO MONTH; BEGIN :R := -y; END;", "-01-02"},
      {"DECLARE i INTERVAL DAY TO SECOND := INTERVAL '1' DAY; BEGIN IF -i < INTERVAL '-23' HOUR THEN :R := 'shorter'; END IF; END;", "shorter"},
  };
  for (const Case& c : cases) EXPECT_EQ(blockAnswer(conn, c.body), QString::fromUtf8(c.want)) << c.body;
}

// A table's INTERVAL column read into a %ROWTYPE record or a cursor loop's
// record stays an interval, keeping its column's precisions; its VARCHAR2
// column stays text, whatever it holds.
TEST_F(Intervals, TableColumnsKeepTheirTypes) {
  run(QStringLiteral("CREATE TABLE IVT (ID NUMBER, D INTERVAL DAY(3) TO SECOND(0), S VARCHAR2(30))"));
  run(QStringLiteral("INSERT INTO IVT VALUES (1, INTERVAL '1' DAY, '+01-02')"));
  run(QStringLiteral("INSERT INTO IVT VALUES (2, INTERVAL '24' HOUR, '+1-02')"));
  struct Case { const char* body; const char* want; };
  const Case cases[] = {
      {"DECLARE x IVT%ROWTYPE; y IVT%ROWTYPE; BEGIN SELECT * INTO x FROM IVT WHERE ID = 1; SELECT * INTO y FROM IVT WHERE ID = 2;\n"
       "  :R := CASE WHEN x.D = y.D THEN 'same' ELSE 'diff' END || ' ' || CASE WHEN x.S = y.S THEN 'same' ELSE 'diff' END || ' ' || x.D; END;",
       "same diff +001 00:00:00"},
      {"DECLARE n NUMBER := 0; BEGIN FOR r IN (SELECT D, S FROM IVT) LOOP IF r.D = INTERVAL '1440' MINUTE(4) THEN n := n + 1; END IF;\n"
       "  IF r.S = '+1-02' THEN n := n + 10; END IF; END LOOP; :R := n; END;", "12"},
      {"DECLARE CURSOR c IS SELECT D FROM IVT ORDER BY ID; a IVT.D%TYPE; b IVT.D%TYPE; BEGIN OPEN c; FETCH c INTO a; FETCH c INTO b; CLOSE c;\n"
       "  :R := CASE WHEN a = b THEN 'same' ELSE 'diff' END; END;", "same"},
  };
  for (const Case& c : cases) EXPECT_EQ(blockAnswer(conn, c.body), QString::fromUtf8(c.want)) << c.body;
}
