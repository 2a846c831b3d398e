// NUMBER values of up to 38 digits as Oracle keeps them: stored, bound,
// computed, compared, sorted and aggregated without a binary double in
// between. The answers follow Oracle's NUMBER semantics (38 significant
// digits, exponent -130..125, rounding half away from zero to the scale,
// ORA-01438 beyond the precision).
#include "simfixture.h"
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/db/sim/sql/simnumber.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct NumberCase {
  const char* sql;
  const char* answer;   // the rows, columns joined by "|", rows by ","
  int error = 0;        // ORA- code expected instead; -1: the stand-in's refusal (ORA-03001)
};

class Numbers : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE VIEW"));
  }
  QString rows(const QString& sql) {
    return test::rowsOn(conn, sql).join(u',');
  }
  void check(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
      const QString sql = QString::fromUtf8(c.sql);
      try {
        const QString got = sql.startsWith(QLatin1String("SELECT")) ? rows(sql) : (run(sql), QStringLiteral("<done>"));
        if (c.error) ADD_FAILURE() << c.sql << " answered " << got.toStdString() << " instead of ORA-" << c.error;
        else EXPECT_EQ(got, QString::fromUtf8(c.answer)) << c.sql;
      } catch (const EOCINativeException& e) {
        if (c.error) EXPECT_EQ(e.code(), c.error == -1 ? 3001 : c.error) << c.sql << ": " << e.message().toStdString();
        else ADD_FAILURE() << c.sql << " failed: " << e.message().toStdString();
      } catch (const EDbError& e) {
        if (c.error == -1) EXPECT_EQ(e.kind(), EDbError::Unsupported) << c.sql << ": " << e.message().toStdString();
        else ADD_FAILURE() << c.sql << " failed: " << e.message().toStdString();
      }
    }
  }
  // ID 1..9: large and small values, some only the exact form holds
  void fill() {
    run(QStringLiteral("CREATE TABLE NUMS (ID NUMBER(3), N NUMBER, W NUMBER(38))"));
    const char* rowsSql[] = {
        "INSERT INTO NUMS VALUES (1, 12345678901234567890123, 12345678901234567890123)",
        "INSERT INTO NUMS VALUES (2, 1234567890.123456789012, NULL)",
        "INSERT INTO NUMS VALUES (3, -0.000000000000000000000000000000000000001, NULL)",
        "INSERT INTO NUMS VALUES (4, 99999999999999999999999999999999999999, 99999999999999999999999999999999999999)",
        "INSERT INTO NUMS VALUES (5, -12345678901234567890123, -12345678901234567890123)",
        "INSERT INTO NUMS VALUES (6, 12345678901234567890122, 12345678901234567890122)",
        "INSERT INTO NUMS VALUES (7, 1, 1)",
        "INSERT INTO NUMS VALUES (8, 0.1, 0)",
        "INSERT INTO NUMS VALUES (9, NULL, NULL)",
    };
    for (const char* s : rowsSql) run(QString::fromUtf8(s));
  }
};

}  // namespace

TEST_F(Numbers, ValuesReadBackAsStored) {
  fill();
  check({
      {"SELECT N, W FROM NUMS WHERE ID = 1", "12345678901234567890123|12345678901234567890123"},
      {"SELECT N FROM NUMS WHERE ID = 2", "1234567890.123456789012"},
      {"SELECT TO_CHAR(N) FROM NUMS WHERE ID = 3", "-.000000000000000000000000000000000000001"},
      {"SELECT N, W FROM NUMS WHERE ID = 4", "99999999999999999999999999999999999999|99999999999999999999999999999999999999"},
      {"SELECT N FROM NUMS WHERE ID = 5", "-12345678901234567890123"},
      {"SELECT TO_CHAR(N) FROM NUMS WHERE ID = 8", ".1"},
      // a large value that is no int64 is written out in full
      {"SELECT 10000000000000000000000 FROM DUAL", "10000000000000000000000"},
      {"SELECT 'N=' || N FROM NUMS WHERE ID = 1", "N=12345678901234567890123"},
      {"SELECT LENGTH(TO_CHAR(N)) FROM NUMS WHERE ID = 4", "38"},
      {"SELECT LENGTH(N), SUBSTR(N, 1, 5) FROM NUMS WHERE ID = 1", "23|12345"},
      {"SELECT DECODE(N, 12345678901234567890122, 'A', 12345678901234567890123, 'B') FROM NUMS WHERE ID = 1", "B"},
      {"SELECT NVL(N, 0) FROM NUMS WHERE ID = 5", "-12345678901234567890123"},
      {"SELECT SYSDATE + N FROM NUMS WHERE ID = 1", nullptr, 1841},
      {"SELECT TO_CHAR(N, '99999999999999999999999') FROM NUMS WHERE ID = 1", " 12345678901234567890123"},
      {"SELECT TO_CHAR(N, 'FM9999999999.999999999999') FROM NUMS WHERE ID = 2", "1234567890.123456789012"},
      {"SELECT TO_CHAR(N, '9.99EEEE') FROM NUMS WHERE ID = 5", "-1.23E+22"},
  });
}

TEST_F(Numbers, ArithmeticIsExact) {
  fill();
  check({
      {"SELECT 12345678901234567890123 + 1 FROM DUAL", "12345678901234567890124"},
      {"SELECT N + 1, N - 1 FROM NUMS WHERE ID = 1", "12345678901234567890124|12345678901234567890122"},
      {"SELECT N * 2 FROM NUMS WHERE ID = 1", "24691357802469135780246"},
      {"SELECT -N FROM NUMS WHERE ID = 1", "-12345678901234567890123"},
      {"SELECT N - N FROM NUMS WHERE ID = 1", "0"},
      {"SELECT TO_CHAR(N * 10) FROM NUMS WHERE ID = 2", "12345678901.23456789012"},
      {"SELECT TO_CHAR(N / 10) FROM NUMS WHERE ID = 1", "1234567890123456789012.3"},
      {"SELECT TO_CHAR(N + 1) FROM NUMS WHERE ID = 4", "100000000000000000000000000000000000000"},
      {"SELECT TO_CHAR(N + N) FROM NUMS WHERE ID = 3", "-.000000000000000000000000000000000000002"},
      {"SELECT TO_CHAR(1234567890123456789 * 1234567890123456789) FROM DUAL", "1524157875323883675019051998750190521"},
      {"SELECT TO_CHAR(0.1 + 0.2) FROM DUAL", ".3"},
      // digits across eighteen-digit boundaries, zeros inside
      {"SELECT TO_CHAR(100000000000000000000000000000000001 - 0.5) FROM DUAL", "100000000000000000000000000000000000.5"},
      {"SELECT TO_CHAR(-1000000000000000000.000000000000000001 * 1) FROM DUAL", "-1000000000000000000.000000000000000001"},
      {"SELECT TO_CHAR(1000000000000000000 * 1000000000000000000 + 1) FROM DUAL", "1000000000000000000000000000000000001"},
      {"SELECT TO_CHAR(N + 0.1) FROM NUMS WHERE ID = 1", "12345678901234567890123.1"},
      {"SELECT TO_CHAR(TO_NUMBER('12345678901234567890123') + 1) FROM DUAL", "12345678901234567890124"},
      {"SELECT ABS(N) FROM NUMS WHERE ID = 5", "12345678901234567890123"},
      {"SELECT SIGN(N), CEIL(N), FLOOR(N) FROM NUMS WHERE ID = 3", "-1|0|-1"},
      {"SELECT TO_CHAR(ROUND(N, -20)), TO_CHAR(TRUNC(N, -21)) FROM NUMS WHERE ID = 1", "12300000000000000000000|12000000000000000000000"},
      {"SELECT TO_CHAR(ROUND(N, 9)) FROM NUMS WHERE ID = 2", "1234567890.123456789"},
      {"SELECT TO_CHAR(MOD(N, 1000)) FROM NUMS WHERE ID = 1", "123"},
      {"SELECT TO_CHAR(MOD(N, 1000)) FROM NUMS WHERE ID = 5", "-123"},
      {"SELECT GREATEST(N, 12345678901234567890122) FROM NUMS WHERE ID = 1", "12345678901234567890123"},
      {"SELECT LEAST(N, 12345678901234567890124) FROM NUMS WHERE ID = 1", "12345678901234567890123"},
      // beyond NUMBER's range
      {"SELECT 1E125 * 10 FROM DUAL", nullptr, 1426},
      {"SELECT N / 0 FROM NUMS WHERE ID = 1", nullptr, 1476},
      // functions of doubles refuse what a double cannot hold
      {"SELECT SQRT(N) FROM NUMS WHERE ID = 1", nullptr, 3001},
      {"SELECT SQRT(-4) FROM DUAL", nullptr, 1428},
  });
}

TEST_F(Numbers, ComparisonsAreExact) {
  fill();
  check({
      {"SELECT ID FROM NUMS WHERE N = 12345678901234567890123", "1"},
      {"SELECT ID FROM NUMS WHERE W = 12345678901234567890123", "1"},
      {"SELECT ID FROM NUMS WHERE N <> 12345678901234567890123 AND N > 100 ORDER BY ID", "2,4,6"},
      {"SELECT ID FROM NUMS WHERE N > 12345678901234567890122 ORDER BY ID", "1,4"},
      {"SELECT ID FROM NUMS WHERE N >= 12345678901234567890122 ORDER BY ID", "1,4,6"},
      {"SELECT ID FROM NUMS WHERE N < 0 ORDER BY ID", "3,5"},
      {"SELECT ID FROM NUMS WHERE N < -12345678901234567890122", "5"},
      {"SELECT ID FROM NUMS WHERE N > 0 AND N < 1 ORDER BY ID", "8"},
      {"SELECT ID FROM NUMS WHERE N BETWEEN 12345678901234567890122 AND 12345678901234567890123 ORDER BY ID", "1,6"},
      {"SELECT ID FROM NUMS WHERE N NOT BETWEEN -1 AND 12345678901234567890122 ORDER BY ID", "1,4,5"},
      {"SELECT ID FROM NUMS WHERE N IN (12345678901234567890122, 1) ORDER BY ID", "6,7"},
      {"SELECT ID FROM NUMS WHERE N = 1234567890.123456789012", "2"},
      {"SELECT ID FROM NUMS WHERE N = -0.000000000000000000000000000000000000001", "3"},
      // text compared with a number becomes the number
      {"SELECT ID FROM NUMS WHERE N = '12345678901234567890123'", "1"},
      {"SELECT ID FROM NUMS WHERE N > '12345678901234567890122' ORDER BY ID", "1,4"},
      {"SELECT COUNT(*) FROM NUMS A, NUMS B WHERE A.N = B.W", "5"},
      {"SELECT CASE WHEN N > 12345678901234567890122 THEN 'Y' ELSE 'N' END FROM NUMS WHERE ID = 1", "Y"},
      {"SELECT ID FROM NUMS WHERE N + 1 > 12345678901234567890123 ORDER BY ID", "1,4"},
      {"SELECT ID FROM NUMS WHERE -N > 12345678901234567890122", "5"},
      {"SELECT COUNT(*) FROM NUMS A JOIN NUMS B ON A.N < B.N WHERE A.ID IN (1, 5, 6) AND B.ID IN (1, 5, 6)", "3"},
      {"SELECT ID FROM NUMS WHERE N = (SELECT MAX(N) FROM NUMS WHERE N < 0)", "3"},
      {"SELECT ID FROM NUMS A WHERE EXISTS (SELECT 1 FROM NUMS B WHERE B.N > A.N AND B.ID = 1) ORDER BY ID", "2,3,5,6,7,8"},
      // an ordinary table in the same session keeps its answers
      {"SELECT COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2", "4"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL > 2000", "6"},
      {"SELECT ENAME FROM EMP WHERE SAL BETWEEN 2900 AND 3000 ORDER BY ENAME", "FORD,JONES,SCOTT"},
  });
}

TEST_F(Numbers, SortsAndAggregatesAreExact) {
  fill();
  run(QStringLiteral("INSERT INTO NUMS VALUES (10, 12345678901234567890123, NULL)"));
  check({
      {"SELECT ID FROM NUMS WHERE ID < 10 ORDER BY N", "5,3,8,7,2,6,1,4,9"},
      {"SELECT ID FROM NUMS WHERE ID < 10 ORDER BY N DESC", "9,4,1,6,2,7,8,3,5"},
      {"SELECT ID, N FROM NUMS WHERE ID IN (1, 5, 6) ORDER BY 2", "5|-12345678901234567890123,6|12345678901234567890122,1|12345678901234567890123"},
      {"SELECT ID, N AS V FROM NUMS WHERE ID IN (1, 5, 6) ORDER BY V DESC", "1|12345678901234567890123,6|12345678901234567890122,5|-12345678901234567890123"},
      {"SELECT ID FROM NUMS WHERE ID IN (1, 6, 7) ORDER BY N + 0", "7,6,1"},
      {"SELECT MIN(N), MAX(N) FROM NUMS", "-12345678901234567890123|99999999999999999999999999999999999999"},
      {"SELECT MAX(N) FROM NUMS WHERE N < 12345678901234567890123", "12345678901234567890122"},
      {"SELECT SUM(N) FROM NUMS WHERE ID IN (1, 6)", "24691357802469135780245"},
      {"SELECT SUM(N) FROM NUMS WHERE ID IN (1, 5)", "0"},
      {"SELECT TO_CHAR(AVG(N)) FROM NUMS WHERE ID IN (1, 6)", "12345678901234567890122.5"},
      {"SELECT TO_CHAR(SUM(N)) FROM NUMS WHERE ID IN (2, 8)", "1234567890.223456789012"},
      {"SELECT COUNT(DISTINCT N) FROM NUMS", "8"},
      {"SELECT N, COUNT(*) FROM NUMS GROUP BY N HAVING COUNT(*) > 1", "12345678901234567890123|2"},
      {"SELECT COUNT(*) FROM (SELECT N FROM NUMS WHERE ID IN (1, 6, 10) UNION SELECT 12345678901234567890123 FROM DUAL)", "2"},
      {"SELECT ID, SUM(N) OVER (ORDER BY ID) FROM NUMS WHERE ID IN (1, 6) ORDER BY ID", "1|12345678901234567890123,6|24691357802469135780245"},
      // the first row's NULL does not make the rest unreadable
      {"SELECT N * 1 FROM NUMS WHERE ID IN (9, 1) ORDER BY ID DESC", ",12345678901234567890123"},
      {"SELECT LISTAGG(ID, ';') WITHIN GROUP (ORDER BY N) FROM NUMS WHERE ID IN (1, 5, 6)", "5;6;1"},
      {"SELECT ID, MAX(N) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM NUMS WHERE ID IN (1, 6, 7) ORDER BY ID",
       "1|12345678901234567890123,6|12345678901234567890123,7|12345678901234567890122"},
      {"SELECT ID, COUNT(*) OVER (ORDER BY N RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) FROM NUMS WHERE ID IN (1, 6) ORDER BY ID", nullptr, -1},
      {"SELECT ID, MIN(N) OVER (PARTITION BY SIGN(N)) FROM NUMS WHERE ID IN (1, 5, 6, 7) ORDER BY ID",
       "1|1,5|-12345678901234567890123,6|1,7|1"},
      // ALL compares exactly with every row of the subquery
      {"SELECT ID FROM NUMS WHERE N > ALL (SELECT N FROM NUMS WHERE ID = 6) ORDER BY ID", "1,4,10"},
      {"SELECT * FROM NUMS WHERE ID IN (1, 5, 7) ORDER BY 2", "5|-12345678901234567890123|-12345678901234567890123,7|1|1,1|12345678901234567890123|12345678901234567890123"},
      {"SELECT A.* FROM NUMS A WHERE ID IN (1, 5, 7) ORDER BY 3 DESC", "1|12345678901234567890123|12345678901234567890123,7|1|1,5|-12345678901234567890123|-12345678901234567890123"},
      {"SELECT * FROM NUMS A, DEPT D WHERE A.ID = 1 AND D.DEPTNO = 10 ORDER BY 2", "1|12345678901234567890123|12345678901234567890123|10|ACCOUNTING|NEW YORK"},
      {"SELECT ID, N FROM (SELECT * FROM NUMS WHERE ID IN (1, 5, 7)) ORDER BY N", "5|-12345678901234567890123,7|1,1|12345678901234567890123"},
      {"SELECT N FROM NUMS WHERE ID = 1 UNION SELECT N FROM NUMS WHERE ID IN (5, 6) ORDER BY 1 DESC",
       "12345678901234567890123,12345678901234567890122,-12345678901234567890123"},
      {"SELECT ID, N X FROM NUMS WHERE ID = 6 UNION ALL SELECT ID, N FROM NUMS WHERE ID IN (1, 5, 7) ORDER BY X",
       "5|-12345678901234567890123,7|1,6|12345678901234567890122,1|12345678901234567890123"},
  });
}

TEST_F(Numbers, PrecisionAndScaleRoundOrRefuse) {
  run(QStringLiteral("CREATE TABLE NUMP (A NUMBER(38), B NUMBER(38,2), C NUMBER(5,2))"));
  check({
      {"INSERT INTO NUMP (B) VALUES (123456789012345678901234567890123456.789)", "<done>"},
      {"SELECT TO_CHAR(B) FROM NUMP WHERE B IS NOT NULL", "123456789012345678901234567890123456.79"},
      {"INSERT INTO NUMP (A) VALUES (12345678901234567890123.5)", "<done>"},
      {"SELECT A FROM NUMP WHERE A IS NOT NULL", "12345678901234567890124"},
      {"INSERT INTO NUMP (A) VALUES (123456789012345678901234567890123456789)", nullptr, 1438},
      {"INSERT INTO NUMP (B) VALUES (1234567890123456789012345678901234567)", nullptr, 1438},
      {"INSERT INTO NUMP (C) VALUES (999.995)", nullptr, 1438},
      {"INSERT INTO NUMP (C) VALUES (-999.994)", "<done>"},
      {"SELECT TO_CHAR(C) FROM NUMP WHERE C IS NOT NULL", "-999.99"},
      {"UPDATE NUMP SET A = A * 10 WHERE A IS NOT NULL", "<done>"},
      {"SELECT A FROM NUMP WHERE A IS NOT NULL", "123456789012345678901240"},
      {"UPDATE NUMP SET A = A * 1000000000000000 WHERE A IS NOT NULL", nullptr, 1438},
  });
}

// A negative scale rounds to tens, hundreds...: NUMBER(5,-2) keeps up to
// seven digits, the last two zero.
TEST_F(Numbers, NegativeScaleRoundsLeftOfThePoint) {
  run(QStringLiteral("CREATE TABLE NUMN (N NUMBER(5,-2))"));
  check({
      {"SELECT DATA_PRECISION || ',' || DATA_SCALE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'NUMN'", "5,-2"},
      {"INSERT INTO NUMN VALUES (1234567)", "<done>"},
      {"INSERT INTO NUMN VALUES (-151)", "<done>"},
      {"SELECT N FROM NUMN ORDER BY N", "-200,1234600"},
      {"INSERT INTO NUMN VALUES (9999951)", nullptr, 1438},
  });
}

TEST_F(Numbers, BindsKeepEveryDigit) {
  fill();
  {
    Query q(&conn);
    q.setSQL(QStringLiteral("INSERT INTO NUMS (ID, N) VALUES (:ID, :N)"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(20);
    q.paramByName(QStringLiteral("N")).setAsFMTBcd(QStringLiteral("-98765432109876543210987654321.123456789"));
    q.execute();
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT N FROM NUMS WHERE ID = 20")), QStringLiteral("-98765432109876543210987654321.123456789"));
  // a number bind and a text bind are both compared as the number
  for (const bool asText : {false, true}) {
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT ID FROM NUMS WHERE N >= :LO AND N = :EQ ORDER BY ID"));
    if (asText) {
      q.paramByName(QStringLiteral("LO")).setAsString(QStringLiteral("12345678901234567890122"));
      q.paramByName(QStringLiteral("EQ")).setAsString(QStringLiteral("12345678901234567890123"));
    } else {
      q.paramByName(QStringLiteral("LO")).setAsFMTBcd(QStringLiteral("12345678901234567890122"));
      q.paramByName(QStringLiteral("EQ")).setAsFMTBcd(QStringLiteral("12345678901234567890123"));
    }
    q.open();
    ASSERT_FALSE(q.eof()) << (asText ? "text" : "number");
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("1"));
    q.next();
    EXPECT_TRUE(q.eof());
  }
  // a bind into NUMBER(38) with a value of 39 digits
  Query q(&conn);
  q.setSQL(QStringLiteral("UPDATE NUMS SET W = :W WHERE ID = 7"));
  q.paramByName(QStringLiteral("W")).setAsFMTBcd(QStringLiteral("123456789012345678901234567890123456789"));
  try {
    q.execute();
    ADD_FAILURE() << "a value of 39 digits went into NUMBER(38)";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1438);
  }
}

// A view's query and a CHECK constraint are kept and run on values that
// come later: they compare exactly too.
TEST_F(Numbers, KeptQueriesAndConstraintsCompareExactly) {
  check({
      {"CREATE TABLE NUMK (N NUMBER CHECK (N < 100))", "<done>"},
      {"CREATE VIEW NUMV AS SELECT N FROM NUMK WHERE N > -100 ORDER BY N", "<done>"},
      {"INSERT INTO NUMK VALUES (-12345678901234567890123)", "<done>"},
      {"INSERT INTO NUMK VALUES (-12.5)", "<done>"},
      {"INSERT INTO NUMK VALUES (-0.0000000000000000000012345678901234567)", "<done>"},
      {"INSERT INTO NUMK VALUES (12345678901234567890123)", nullptr, 2290},
      {"SELECT N FROM NUMV", "-12.5,-0.0000000000000000000012345678901234567"},
  });
}

TEST_F(Numbers, ExactValuesSurviveCopiesAndTextColumns) {
  fill();
  check({
      {"CREATE TABLE NUMC (N NUMBER, V VARCHAR2(60))", "<done>"},
      {"INSERT INTO NUMC (N, V) SELECT N, N FROM NUMS WHERE ID IN (1, 2, 3)", "<done>"},
      {"SELECT N, V FROM NUMC ORDER BY N",
       "-0.000000000000000000000000000000000000001|-.000000000000000000000000000000000000001,"
       "1234567890.123456789012|1234567890.123456789012,12345678901234567890123|12345678901234567890123"},
      {"UPDATE NUMC SET N = V WHERE N > 1", "<done>"},
      {"SELECT COUNT(*) FROM NUMC A, NUMS B WHERE A.N = B.N", "3"},
  });
}

// A store reopened after a restart still sorts and compares its exact values
// exactly, though no statement of the new run wrote one.
TEST(NumbersInAStore, ExactValuesSortRightAfterReopening) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  auto runIn = [](const std::shared_ptr<sim::Server>& server, const QString& name, const QStringList& script, const QString& query) {
    sim::Server::registerDatabase(name, server);
    Connection c;
    test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    QStringList out;
    {
      Query q(&c);
      q.setExpansion(false);
      for (const QString& s : script) {
        q.setSQL(s);
        q.execute();
      }
      if (!query.isEmpty()) {
        q.setSQL(query);
        q.open();
        for (; !q.eof(); q.next()) out << q.field(0).asString();
      }
    }
    c.close();
    sim::Server::unregisterDatabase(name);
    return out.join(u',');
  };
  runIn(sim::makeSampleServer(st), QStringLiteral("NUMSTORE1"),
        {QStringLiteral("CREATE TABLE NUMS (ID NUMBER, N NUMBER)"), QStringLiteral("INSERT INTO NUMS VALUES (1, 12345678901234567890123)"),
         QStringLiteral("INSERT INTO NUMS VALUES (2, -12345678901234567890123)"), QStringLiteral("INSERT INTO NUMS VALUES (3, 5)"),
         QStringLiteral("INSERT INTO NUMS VALUES (4, 12345678901234567890122)"), QStringLiteral("COMMIT")},
        {});
  auto server = sim::makeSampleServer(st);
  ASSERT_TRUE(server->reopened());
  EXPECT_EQ(runIn(server, QStringLiteral("NUMSTORE2"), {}, QStringLiteral("SELECT ID FROM NUMS ORDER BY N")), QStringLiteral("2,3,4,1"));
  EXPECT_EQ(runIn(server, QStringLiteral("NUMSTORE3"), {}, QStringLiteral("SELECT MIN(N) FROM NUMS")), QStringLiteral("-12345678901234567890123"));
}

namespace {

std::string realText(double v, int scaleHint) {
  char buf[kx::db::sim::kRealTextMax];
  return std::string(buf, size_t(kx::db::sim::simRealDecimalText(v, scaleHint, buf)));
}

}  // namespace

// A REAL fetched from a NUMBER column reads as the shortest decimal that
// reads back as the same double, written out; the column's scale only makes
// that quicker, never different.
TEST(RealDecimalText, TheColumnScaleGivesTheSameTextAsTheGeneralSearch) {
  const struct { double v; int scale; const char* text; } cases[] = {
      {1234.56, 2, "1234.56"}, {-1234.5, 2, "-1234.5"}, {0.5, 2, "0.5"}, {-0.25, 2, "-0.25"},
      {100000, 2, "100000"}, {0.0001, 4, "0.0001"}, {0.0001, 9, "0.0001"}, {1e-7, 9, "0.0000001"},
      {12, 0, "12"}, {999999999999999.0, 0, "999999999999999"}, {99999999999.99, 2, "99999999999.99"},
      {0.1 + 0.2, 2, "0.30000000000000004"},  // more digits than the scale: the general search
      {1.0 / 3, 5, "0.3333333333333333"}, {1e22, 2, "10000000000000000000000"}, {1e15, 2, "1000000000000000"},
      {0.0, 2, "0"}, {123.456, -127, "123.456"}, {123.456, 40, "123.456"}};
  for (const auto& c : cases) {
    EXPECT_EQ(realText(c.v, c.scale), c.text) << c.v << " scale " << c.scale;
    EXPECT_EQ(realText(c.v, -1), c.text) << c.v;
  }
  // Values of a NUMBER(p,s) column stored as doubles, and doubles next to
  // them: every scale gives the general search's text, which reads back as
  // the same double.
  std::mt19937_64 rnd(35);
  for (int i = 0; i < 200000; ++i) {
    const int scale = int(rnd() % 10);
    const long long digits = (long long)(rnd() % 1000000000000000ull) * (rnd() % 2 ? 1 : -1);
    double v = double(digits) / std::pow(10.0, double(rnd() % 16));
    if (i % 3 == 0) v = std::nextafter(v, i % 2 ? 1e300 : -1e300);
    const std::string general = realText(v, -1);
    ASSERT_EQ(realText(v, scale), general) << v << " scale " << scale;
    ASSERT_EQ(std::strtod(general.c_str(), nullptr), v) << general;
  }
}
