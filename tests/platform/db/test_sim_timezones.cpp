// The session's clock and zones: SESSIONTIMEZONE, DBTIMEZONE, CURRENT_DATE in
// the session's zone, SYSTIMESTAMP with its zone, TO_TIMESTAMP_TZ and the
// TZH/TZM/TZR masks. Expected values from the SQL Language Reference
// (Datetime Functions, Format Models) and the Globalization Support Guide.
#include "simfixture.h"
#include <QRegularExpression>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {
QString errorText(const EOCINativeException& e) { return QStringLiteral("<ORA-%1>").arg(e.code(), 5, 10, QLatin1Char('0')); }
}  // namespace

// "SESSIONTIMEZONE returns the time zone of the current session ... a time
// zone offset or a time zone region name, depending on how the user specified
// the session time zone value in the most recent ALTER SESSION statement."
TEST_F(SampleDb, SessionTimeZoneFollowsAlterSession) {
  struct Case { const char* set; const char* want; };
  const Case cases[] = {
      {"'+09:00'", "+09:00"}, {"'-05:00'", "-05:00"}, {"'+5:30'", "+05:30"}, {"'Asia/Tokyo'", "Asia/Tokyo"},
      {"'+15:00'", "<ORA-01874>"}, {"'Mars/Olympus'", "<ORA-01882>"},
  };
  for (const Case& c : cases) {
    QString got;
    try {
      run(QStringLiteral("ALTER SESSION SET TIME_ZONE = %1").arg(QString::fromUtf8(c.set)));
      got = one(QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL"));
    } catch (const EOCINativeException& e) {
      got = errorText(e);
    }
    EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.set;
  }
  // the database's zone is an offset or a region whatever the session sets
  const QString db = one(QStringLiteral("SELECT DBTIMEZONE FROM DUAL"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^([+-]\\d\\d:\\d\\d|[A-Za-z_/]+)$")).match(db).hasMatch()) << db.toStdString();
}

// "CURRENT_DATE returns the current date in the session time zone": with
// the time of day, in whichever zone the session has.
TEST_F(SampleDb, CurrentDateIsTheSessionsClock) {
  struct Case { const char* zone; int offsetMinutes; };
  const Case cases[] = {{"+00:00", 0}, {"+09:00", 540}, {"-05:30", -330}};
  for (const Case& c : cases) {
    run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '%1'").arg(QString::fromUtf8(c.zone)));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(c.offsetMinutes * 60);
    const QStringList both = rows(QStringLiteral("SELECT TO_CHAR(CURRENT_DATE, 'YYYY/MM/DD HH24:MI:SS'), TO_CHAR(CURRENT_DATE + 0, 'HH24:MI:SS') FROM DUAL"))
                                 .value(0).split(u'|');
    const QString got = both.value(0);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(c.offsetMinutes * 60);
    const QDateTime shown = QDateTime::fromString(got, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    ASSERT_TRUE(shown.isValid()) << got.toStdString();
    const QDateTime asUtc(shown.date(), shown.time(), Qt::UTC);
    const QDateTime lo(before.date(), before.time().addMSecs(-before.time().msec()), Qt::UTC);
    EXPECT_GE(asUtc, lo.addSecs(-1)) << c.zone << " " << got.toStdString();
    EXPECT_LE(asUtc, QDateTime(after.date(), after.time(), Qt::UTC).addSecs(1)) << c.zone << " " << got.toStdString();
    EXPECT_EQ(both.value(1), got.mid(11, 8)) << c.zone;   // date arithmetic keeps the time of day
  }
}

// TO_TIMESTAMP_TZ keeps the zone the text gives (else the session's); TO_CHAR
// writes it through TZH, TZM and TZR.
TEST_F(SampleDb, TimestampWithTimeZoneMasks) {
  run(QStringLiteral("ALTER SESSION SET TIME_ZONE = '-07:00'"));
  const QString ts = QStringLiteral("TO_TIMESTAMP_TZ('2024/01/02 03:04:05 +09:00','YYYY/MM/DD HH24:MI:SS TZR')");
  struct Case { QString sql; const char* want; };
  const Case cases[] = {
      {QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL").arg(ts), "2024-01-02 03:04:05 +09:00"},
      {QStringLiteral("SELECT TO_CHAR(%1, 'TZH:TZM') FROM DUAL").arg(ts), "+09:00"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-06-01 10:00:00 -3:30', 'YYYY-MM-DD HH24:MI:SS TZH:TZM'), 'TZR') FROM DUAL"), "-03:30"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'HH24:MI TZR') FROM DUAL"), "03:04 -07:00"},
      // a region shows in capitals, and its offset is the one in force then
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2000-03-28 08:00:00 America/Los_Angeles', 'YYYY-MM-DD HH24:MI:SS TZR'), 'TZR TZH:TZM') FROM DUAL"),
       "AMERICA/LOS_ANGELES -08:00"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2000-07-28 08:00:00 America/Los_Angeles', 'YYYY-MM-DD HH24:MI:SS TZR'), 'TZH:TZM') FROM DUAL"), "-07:00"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-01-02 03:04:05.25 +01:00', 'YYYY-MM-DD HH24:MI:SS.FF TZR')) FROM DUAL"),
       "02-JAN-24 03.04.05.250000 AM +01:00"},
      {QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-01-02 03:04:05 Nowhere/City', 'YYYY-MM-DD HH24:MI:SS TZR')) FROM DUAL"), "<ORA-01882>"},
      // a DATE has no zone to write
      {QStringLiteral("SELECT TO_CHAR(SYSDATE, 'TZR') FROM DUAL"), "<ORA-01821>"},
      // EXTRACT answers in UTC for a value with a zone, and gives the zone's own fields
      {QStringLiteral("SELECT EXTRACT(HOUR FROM %1) || ' ' || EXTRACT(DAY FROM %1) FROM DUAL").arg(ts), "18 1"},
      {QStringLiteral("SELECT EXTRACT(TIMEZONE_HOUR FROM %1) || ':' || EXTRACT(TIMEZONE_MINUTE FROM %1) FROM DUAL").arg(ts), "9:0"},
      {QStringLiteral("SELECT EXTRACT(TIMEZONE_REGION FROM TO_TIMESTAMP_TZ('1999-01-01 10:00:00 -08:00', 'YYYY-MM-DD HH24:MI:SS TZH:TZM')) FROM DUAL"),
       "UNKNOWN"},
      {QStringLiteral("SELECT EXTRACT(TIMEZONE_HOUR FROM SYSDATE) FROM DUAL"), "<ORA-30076>"},
  };
  for (const Case& c : cases) {
    QString got;
    try {
      got = one(c.sql);
    } catch (const EOCINativeException& e) {
      got = errorText(e);
    }
    EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.sql.toStdString();
  }
}

// SYSTIMESTAMP carries the fraction and the zone; without a model TO_CHAR
// uses NLS_TIMESTAMP_TZ_FORMAT, AMERICA's 'DD-MON-RR HH.MI.SSXFF AM TZR'
// unless the session sets another.
TEST_F(SampleDb, SystimestampTextHasTimeAndZone) {
  const QString plain = one(QStringLiteral("SELECT TO_CHAR(SYSTIMESTAMP) FROM DUAL"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-[A-Z]{3}-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{6} [AP]M [+-]\\d\\d:\\d\\d$")).match(plain).hasMatch())
      << plain.toStdString();
  const QString masked = one(QStringLiteral("SELECT TO_CHAR(SYSTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d$")).match(masked).hasMatch()) << masked.toStdString();
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF3 TZH:TZM'"));
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-01-02 03:04:05.5 +09:00', 'YYYY-MM-DD HH24:MI:SS.FF TZR')) FROM DUAL")),
            QStringLiteral("2024-01-02 03:04:05.500 +09:00"));
  // and the session's own format reads text back
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2024-01-02 03:04:05.500 +09:00'), 'DD HH24 TZR') FROM DUAL")),
            QStringLiteral("02 03 +09:00"));
}
