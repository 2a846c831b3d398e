// TIMESTAMP keeps its fraction of a second: TO_TIMESTAMP with FF/FFn and X,
// TO_CHAR with FF1..FF9, comparisons, the type and milliseconds a fetch
// reads; TO_DATE refuses FF as Oracle does (ORA-01821).
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {
const char* const kTs = "TO_TIMESTAMP('2020-01-02 03:04:05.123456', 'YYYY-MM-DD HH24:MI:SS.FF6')";
}

TEST_F(SampleDb, TimestampFractions) {
  struct Case { QString sql; const char* want; };
  const QString ts = QString::fromUtf8(kTs);
  const Case cases[] = {
      {QStringLiteral("SELECT TO_CHAR(%1, 'HH24:MI:SS.FF3') FROM DUAL").arg(ts), "03:04:05.123"},
      {QStringLiteral("SELECT TO_CHAR(%1, 'SS.FF6') FROM DUAL").arg(ts), "05.123456"},
      {QStringLiteral("SELECT TO_CHAR(%1, 'FF9') FROM DUAL").arg(ts), "123456000"},
      {QStringLiteral("SELECT TO_CHAR(%1, 'FF1') FROM DUAL").arg(ts), "1"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP('05,25', 'SSXFF'), 'SSXFF2') FROM DUAL"), "<error>"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP('2020-01-02 03:04:05.25', 'YYYY-MM-DD HH24:MI:SSXFF'), 'SSXFF2') FROM DUAL"), "05.25"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP('2020-01-02 03:04:05.1234', 'YYYY-MM-DD HH24:MI:SS.FF2'), 'FF') FROM DUAL"), "<ORA-01830>"},
      {QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE TO_TIMESTAMP('2020-01-02 03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF') > "
                      "TO_TIMESTAMP('2020-01-02 03:04:05.45', 'YYYY-MM-DD HH24:MI:SS.FF')"), "1"},
      {QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE TO_TIMESTAMP('2020-01-02 03:04:05.500', 'YYYY-MM-DD HH24:MI:SS.FF') = "
                      "TO_TIMESTAMP('2020-01-02 03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF')"), "1"},
      {QStringLiteral("SELECT TO_CHAR(TO_DATE('2020-01-02 03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF'), 'SS') FROM DUAL"), "<ORA-01821>"},
  };
  for (const Case& c : cases) {
    QString got;
    try {
      got = one(c.sql);
    } catch (const EOCINativeException& e) {
      got = e.code() == 1821 || e.code() == 1830 ? QStringLiteral("<ORA-0%1>").arg(e.code()) : QStringLiteral("<error>");
    }
    EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.sql.toStdString();
  }
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT %1 T, SYSTIMESTAMP S FROM DUAL").arg(ts));
  q.open();
  EXPECT_EQ(q.field(0).dataType(), FieldType::ftOraTimeStamp);
  EXPECT_EQ(q.field(1).dataType(), FieldType::ftOraTimeStamp);
  EXPECT_EQ(q.field(0).asDateTime().time(), QTime(3, 4, 5, 123));
}

// Each field of a date out of its range, or text that does not fit the
// format, gets the message Oracle gives for it.
TEST_F(SampleDb, DateConversionErrors) {
  struct Case { const char* text; const char* format; int ora; };
  const Case cases[] = {
      {"2024-13-01", "YYYY-MM-DD", 1843}, {"01-JUX-24", "DD-MON-RR", 1843}, {"2024-06-32", "YYYY-MM-DD", 1847},
      {"2024-02-30", "YYYY-MM-DD", 1839}, {"2024-06-01 24:00", "YYYY-MM-DD HH24:MI", 1850}, {"2024-06-01 13:00", "YYYY-MM-DD HH:MI", 1849},
      {"2024-06-01 10:60", "YYYY-MM-DD HH24:MI", 1851}, {"2024-06-01 10:00:61", "YYYY-MM-DD HH24:MI:SS", 1852},
      {"2024-06-01 10", "YYYY-MM-DD", 1830}, {"2024-06", "YYYY-MM-DD", 1840}, {"2024-AB-01", "YYYY-MM-DD", 1858},
  };
  for (const Case& c : cases) {
    try {
      one(QStringLiteral("SELECT TO_DATE('%1', '%2') FROM DUAL").arg(QString::fromUtf8(c.text), QString::fromUtf8(c.format)));
      ADD_FAILURE() << c.text << " converted";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), c.ora) << c.text << " / " << c.format << ": " << e.message().toStdString();
    }
  }
}
