// Date values read as text: the list's "yyyy/MM/dd hh:mm:ss", the time left
// out at midnight, years padded to four digits.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

using DateText = SampleDb;

TEST_F(DateText, DatesReadAsTextInTheListsFormat) {
  struct Case {
    const char* stored;
    const char* text;
  };
  const Case cases[] = {
      {"2024-01-02 03:04:05", "2024/01/02 03:04:05"},
      {"2024-12-31 23:59:59", "2024/12/31 23:59:59"},
      {"1999-07-08 00:00:00", "1999/07/08"},
      {"2000-02-29 00:00:01", "2000/02/29 00:00:01"},
      {"0099-03-04 10:00:00", "0099/03/04 10:00:00"},
      {"0001-01-01 00:00:00", "0001/01/01"},
      {"9999-12-31 12:30:00", "9999/12/31 12:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(QLatin1String(c.stored)));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QString::fromLatin1(c.text));
  }
}

TEST_F(DateText, StoredDatesAndTimestampsFormatByTheirModel) {
  struct Case {
    const char* expr;
    const char* text;
  };
  const Case cases[] = {
      {"TO_CHAR(TO_DATE('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY\"年\"MM')", "2024年01"},
      {"TO_CHAR(TO_TIMESTAMP('2024-01-02 03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF'), 'SS.FF2')", "05.50"},
      {"TO_CHAR(TO_TIMESTAMP('2024-01-02 03:04:05.123456789', 'YYYY-MM-DD HH24:MI:SS.FF'), 'MI:SS.FF3')",
       "04:05.123"},
      // Numeric elements keep their width unless FM is on.
      {"TO_CHAR(TO_DATE('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'DDD J SSSSS YYY')", "002 2460312 11045 024"},
      {"TO_CHAR(TO_DATE('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'FMDD/MM HH24')", "2/1 3"},
      {"TO_CHAR(TO_DATE('0005-11-30 13:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY-MM-DD HH12 AM')", "0005-11-30 01 PM"},
      // Text that only looks like a date is a character value.
      {"TO_CHAR('2024-01-02 03:04:0x')", "2024-01-02 03:04:0x"},
      {"TO_CHAR('2024-01-02T03:04:05')", "2024-01-02T03:04:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expr)));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QString::fromUtf8(c.text));
  }
}
