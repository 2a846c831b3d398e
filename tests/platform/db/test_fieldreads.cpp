// Typed reads of fetched fields: numbers read straight from the stored cell
// give what the text of the value gives, and UTF-8 appends equal the text.
#include <cmath>
#include <string>

#include "simfixture.h"

namespace kx::db::test {
namespace {

class FieldReads : public SampleDb {};

TEST_F(FieldReads, NumbersFromTheCellMatchTheirText) {
  struct Case {
    const char* expr;
    qint64 whole;
    double real;
  } cases[] = {
      {"12", 12, 12.0},
      {"-7", -7, -7.0},
      {"0", 0, 0.0},
      {"1.5", 2, 1.5},
      {"-2.5", -3, -2.5},
      {"9007199254740993", 9007199254740993LL, 9007199254740992.0},
      {"CAST(NULL AS NUMBER)", 0, 0.0},
      {"EMPNO", 7369, 7369.0},
      {"SAL / 3", 267, 800.0 / 3},
  };
  for (const Case& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT %1 FROM EMP WHERE EMPNO = 7369").arg(QLatin1String(c.expr)));
    q.open();
    ASSERT_FALSE(q.eof()) << c.expr;
    EXPECT_EQ(q.field(0).asLargeInt(), c.whole) << c.expr;
    EXPECT_NEAR(q.field(0).asFloat(), c.real, std::abs(c.real) * 1e-15) << c.expr;
    EXPECT_EQ(q.field(0).asInteger(), int(c.whole)) << c.expr;
  }
}

TEST_F(FieldReads, Utf8AppendsEqualTheText) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, SAL / 3, COMM, '全角　ｶﾅ\"x', HIREDATE FROM EMP ORDER BY EMPNO"));
  q.open();
  int rows = 0;
  for (; !q.eof(); q.next(), ++rows) {
    for (int i = 0; i < q.fieldCount(); ++i) {
      std::string out = "prefix";
      if (q.field(i).appendUtf8(out)) EXPECT_EQ(out, "prefix" + q.field(i).asString().toStdString()) << i;
      else EXPECT_EQ(out, "prefix") << i;
    }
    // a date's text is made apart
    std::string date;
    EXPECT_FALSE(q.field(5).appendUtf8(date));
  }
  EXPECT_EQ(rows, 14);
}

TEST_F(FieldReads, DatesReadBackAcrossLeapYearsAndTheCalendarsEnds) {
  run(QStringLiteral("CREATE TABLE DAYS (N NUMBER, D DATE)"));
  const char* days[] = {"0001-01-01 00:00:00", "1600-02-29 12:00:00", "1900-02-28 23:59:59", "1900-03-01 00:00:00",
                        "1969-12-31 23:59:59", "1970-01-01 00:00:00", "2000-02-29 06:07:08", "2023-03-01 00:00:01",
                        "2024-02-29 00:00:00", "2024-12-31 23:59:59", "9999-12-31 23:59:59"};
  int n = 0;
  for (const char* d : days)
    run(QStringLiteral("INSERT INTO DAYS VALUES (%1, TO_DATE('%2', 'YYYY-MM-DD HH24:MI:SS'))").arg(++n).arg(QLatin1String(d)));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT D FROM DAYS ORDER BY N"));
  q.open();
  for (const char* d : days) {
    ASSERT_FALSE(q.eof()) << d;
    const QDateTime want(QDate::fromString(QString::fromLatin1(d).left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(QString::fromLatin1(d).mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
    ASSERT_TRUE(want.isValid()) << d;
    EXPECT_EQ(q.field(0).asDateTime(), want) << d;
    q.next();
  }
  EXPECT_TRUE(q.eof());
}

// What the in-place reads give against what the string reads give, for
// every kind a column holds: the view is the text's UTF-8, a date's parts
// are its QDateTime's, a decimal's float is its text read as a number.
TEST_F(FieldReads, InPlaceReadsAgreeWithTheStringReads) {
  run(QStringLiteral("CREATE TABLE KINDS (N NUMBER, T VARCHAR2(4000), M NVARCHAR2(100), X NUMBER(38,9), R RAW(16), D DATE)"));
  struct Case {
    const char* values;    // the row inserted, N first
    const char* text;      // T as text (UTF-8); nullptr for NULL
    const char* decimal;   // X as text; nullptr for NULL
    const char* date;      // D as the grid shows it; nullptr for NULL
    // X as the row holds it: its digits (read in place), an integer, or
    // (the stand-in's own fetch) a whole number and its places, which
    // through the Oracle client arrives as digits
    enum Held { kDigits, kWhole, kScaled } held;
  } cases[] = {
      {"1, NULL, NULL, NULL, NULL, NULL", nullptr, nullptr, nullptr, Case::kDigits},
      {"2, 'a', 'b', 0, HEXTORAW('00'), TO_DATE('2024-02-29', 'YYYY-MM-DD')", "a", "0", "2024/02/29", Case::kWhole},
      {"3, '全角　ｶﾅ\"x,', '𠮷野家', -12345678901234567890.123456789, HEXTORAW('FF80'), "
       "TO_DATE('1969-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS')",
       "全角　ｶﾅ\"x,", "-12345678901234567890.123456789", "1969/12/31 23:59:59", Case::kDigits},
      {"4, RPAD('long ', 1500, 'é'), 'c', 0.000000001, NULL, TO_DATE('0001-01-01 00:00:01', 'YYYY-MM-DD HH24:MI:SS')",
       nullptr /* built below */, "0.000000001", "0001/01/01 00:00:01", Case::kScaled},
      {"5, ' ', ' ', 99999999999999999999999999999.999999999, NULL, TO_DATE('9999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS')",
       " ", "99999999999999999999999999999.999999999", "9999/12/31 23:59:59", Case::kDigits},
      // up to 10^15 units of the scale: held as a whole number and its places
      {"6, 'd', 'e', 123456789012.345, NULL, NULL", "d", "123456789012.345", nullptr, Case::kDigits},  // past 10^15 units
      {"7, 'f', 'g', -0.1, NULL, NULL", "f", "-0.1", nullptr, Case::kScaled},
      {"8, 'h', 'i', 999999999999999, NULL, NULL", "h", "999999999999999", nullptr, Case::kWhole},
      {"9, 'j', 'k', 0.000000123456789, NULL, NULL", "j", "0.000000123", nullptr, Case::kScaled},  // nine places kept
      {"10, 'l', 'm', 2.50, NULL, NULL", "l", "2.5", nullptr, Case::kScaled},
  };
  for (const Case& c : cases) run(QStringLiteral("INSERT INTO KINDS VALUES (%1)").arg(QString::fromUtf8(c.values)));
  const bool overClient = qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle");
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT N, T, M, X, R, D, N * 2 FROM KINDS ORDER BY N"));
  q.open();
  for (const Case& c : cases) {
    ASSERT_FALSE(q.eof());
    const int n = q.field(0).asInteger();
    SCOPED_TRACE(n);
    QByteArrayView v("unset");
    // text and national text: the stored UTF-8, equal to the text's
    for (int col : {1, 2}) {
      ASSERT_TRUE(q.field(col).bytesView(v));
      EXPECT_EQ(QByteArray(v.data(), v.size()), q.field(col).asString().toUtf8());
      EXPECT_EQ(v.isEmpty(), q.field(col).isNull());
    }
    if (n == 4) {
      ASSERT_TRUE(q.field(1).bytesView(v));
      EXPECT_EQ(QString::fromUtf8(v.data(), v.size()), QStringLiteral("long ") + QString(1495, QChar(0xE9)));
    } else if (c.text) {
      ASSERT_TRUE(q.field(1).bytesView(v));
      EXPECT_EQ(QByteArray(v.data(), v.size()), QByteArray(c.text));
    }
    // an exact decimal: its digits in place when the row holds them, else
    // its text made on reading; read as a number it is its text's number
    const QByteArray decimal(c.decimal ? c.decimal : "");
    const bool digits = c.held == Case::kDigits || (c.held == Case::kScaled && overClient);
    EXPECT_EQ(q.field(3).bytesView(v), digits);
    if (digits) {
      EXPECT_EQ(QByteArray(v.data(), v.size()), decimal);
    }
    std::string u;
    if (!digits || c.decimal) {
      EXPECT_TRUE(q.field(3).appendUtf8(u));
      EXPECT_EQ(QByteArray::fromStdString(u), decimal);
    }
    EXPECT_EQ(q.field(3).asDecimal(), QString::fromLatin1(decimal));
    EXPECT_EQ(q.field(3).asString(), QString::fromLatin1(decimal));
    EXPECT_EQ(q.field(3).value().toString(), QString::fromLatin1(decimal));
    EXPECT_EQ(q.field(3).asFloat(), decimal.toDouble());
    if (std::abs(decimal.toDouble()) < 1e18) {
      EXPECT_EQ(q.field(3).asLargeInt(), qint64(std::llround(decimal.toDouble())));
    }
    // RAW: its bytes
    ASSERT_TRUE(q.field(4).bytesView(v));
    EXPECT_EQ(QByteArray(v.data(), v.size()), q.field(4).asBytes());
    // a date: its parts, and the grid's text of it
    const DateParts d = q.field(5).asDateParts();
    const QDateTime dt = q.field(5).asDateTime();
    EXPECT_EQ(d.isValid(), dt.isValid());
    if (dt.isValid()) {
      EXPECT_EQ(QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second, d.msec), Qt::UTC), dt);
    }
    EXPECT_EQ(q.field(5).asString(), QString::fromLatin1(c.date ? c.date : ""));
    // numbers held as numbers are no bytes: read through the typed reads
    EXPECT_FALSE(q.field(6).bytesView(v));
    EXPECT_EQ(q.field(6).asLargeInt(), 2 * n);
    EXPECT_EQ(q.field(5).bytesView(v), q.field(5).isNull());
    q.next();
  }
  EXPECT_TRUE(q.eof());
}

// While a row is edited the in-place reads have no stored row to read.
TEST_F(FieldReads, InPlaceReadsRefuseWhileEditing) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, ENAME, HIREDATE FROM EMP WHERE EMPNO = 7369"));
  q.open();
  QByteArrayView v;
  ASSERT_TRUE(q.field(1).bytesView(v));
  EXPECT_EQ(QByteArray(v.data(), v.size()), QByteArray("SMITH"));
  q.edit();
  q.field(1).setAsString(QStringLiteral("JONES"));
  EXPECT_FALSE(q.field(1).bytesView(v));
  // the date still reads, through the edited values
  EXPECT_EQ(q.field(2).asDateParts().year, 1980);
  q.cancel();
  ASSERT_TRUE(q.field(1).bytesView(v));
  EXPECT_EQ(QByteArray(v.data(), v.size()), QByteArray("SMITH"));
}

// The typed reads take the current row's cells in place: after every move,
// edit or change of the rows they read the row the query is on, not the
// one read before. EMP is the demonstration table of the SQL Language
// Reference's examples (SCOTT's schema): by EMPNO, SMITH (7369, no COMM),
// ALLEN (7499, COMM 300), WARD (7521, 500), JONES (7566, none), MARTIN
// (7654, 1400), ... MILLER (7934, none).
TEST_F(FieldReads, TypedReadsFollowTheQueryAcrossMovesAndEdits) {
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 2;  // moves that fetch the next rows too
  q.setSQL(QStringLiteral("SELECT ROWID, EMPNO, ENAME, COMM FROM EMP ORDER BY EMPNO"));
  struct Step {
    const char* what;
    void (*act)(Query&);
    qint64 empno;
    const char* ename;
    qint64 comm;  // -1: NULL
  } steps[] = {
      {"open", [](Query& x) { x.open(); }, 7369, "SMITH", -1},
      {"next", [](Query& x) { x.next(); }, 7499, "ALLEN", 300},
      {"next into the next rowset", [](Query& x) { x.next(); }, 7521, "WARD", 500},
      {"prior", [](Query& x) { x.prior(); }, 7499, "ALLEN", 300},
      {"first", [](Query& x) { x.first(); }, 7369, "SMITH", -1},
      {"last", [](Query& x) { x.last(); }, 7934, "MILLER", -1},
      {"record 4", [](Query& x) { x.setRecNo(4); }, 7566, "JONES", -1},
      {"an edit posted",
       [](Query& x) {
         x.edit();
         x.fieldByName(QStringLiteral("ENAME")).setAsString(QStringLiteral("JONEZ"));
         x.fieldByName(QStringLiteral("COMM")).setValue(77);
         x.post();
       },
       7566, "JONEZ", 77},
      {"an edit cancelled",
       [](Query& x) {
         x.edit();
         x.fieldByName(QStringLiteral("ENAME")).setAsString(QStringLiteral("NOBODY"));
         x.cancel();
       },
       7566, "JONEZ", 77},
      {"the row deleted", [](Query& x) { x.deleteRecord(); }, 7654, "MARTIN", 1400},
      {"closed and opened again",
       [](Query& x) {
         x.close();
         x.open();
       },
       7369, "SMITH", -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(q);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(1).asLargeInt(), s.empno);
    EXPECT_EQ(q.field(1).asInteger(), int(s.empno));
    EXPECT_EQ(q.field(1).asFloat(), double(s.empno));
    QByteArrayView v;
    ASSERT_TRUE(q.field(2).bytesView(v));
    EXPECT_EQ(QByteArray(v.data(), v.size()), QByteArray(s.ename));
    EXPECT_EQ(q.field(3).isNull(), s.comm < 0);
    EXPECT_EQ(q.field(3).asLargeInt(), s.comm < 0 ? 0 : s.comm);
  }
  // forward only: each rowset lets the last go, the reads follow
  Query f(&conn);
  f.setExpansion(false);
  f.options().rowsetSize = 3;
  f.options().forwardOnly = true;
  f.setSQL(QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO IN (7369, 7499, 7521, 7654, 7934) ORDER BY EMPNO"));
  f.open();
  std::vector<qint64> seen;
  for (; !f.eof(); f.next()) seen.push_back(f.field(0).asLargeInt());
  EXPECT_EQ(seen, (std::vector<qint64>{7369, 7499, 7521, 7654, 7934}));
}

}  // namespace
}  // namespace kx::db::test
