// Date values read as text: the list's "yyyy/MM/dd hh:mm:ss", the time left
// out at midnight, years padded to four digits.
#include "simfixture.h"
#include "platform/db/sim/sql/simfuncs.h"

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

// TO_TIMESTAMP without a model reads the text in the session's
// NLS_TIMESTAMP_FORMAT (SQL Language Reference, TO_TIMESTAMP: "If you omit
// fmt, then char must be in the default format of the TIMESTAMP data type,
// which is determined by the NLS_TIMESTAMP_FORMAT initialization parameter"),
// not in its NLS_DATE_FORMAT.
TEST_F(DateText, TimestampWithoutAModelTakesTheSessionsTimestampFormat) {
  struct Case {
    const char* dateFormat;
    const char* timestampFormat;
    const char* text;
    const char* shown;   // TO_CHAR(..., 'YYYY-MM-DD HH24:MI:SS.FF3')
  };
  const Case cases[] = {
      // Oracle's default formats (Database Reference, NLS_DATE_FORMAT and NLS_TIMESTAMP_FORMAT)
      {"DD-MON-RR", "DD-MON-RR HH.MI.SSXFF AM", "02-JAN-24 03.04.05.500000 PM", "2024-01-02 15:04:05.500"},
      {"DD-MON-RR", "YYYY-MM-DD HH24:MI:SS.FF", "2024-01-02 03:04:05.25", "2024-01-02 03:04:05.250"},
      // the date format does not matter when it differs from the timestamp's
      {"YYYY/MM/DD", "DD.MM.YYYY HH24:MI:SSXFF", "31.12.1999 23:59:58.125", "1999-12-31 23:59:58.125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Query a(&conn);
    a.setSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = '%1'").arg(QLatin1String(c.dateFormat)));
    a.execute();
    a.setSQL(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = '%1'").arg(QLatin1String(c.timestampFormat)));
    a.execute();
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP('%1'), 'YYYY-MM-DD HH24:MI:SS.FF3') FROM DUAL").arg(QLatin1String(c.text)));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QString::fromLatin1(c.shown));
  }
}

// TO_CHAR without a model writes a DATE by NLS_DATE_FORMAT and a TIMESTAMP
// by NLS_TIMESTAMP_FORMAT (SQL Language Reference, TO_CHAR (datetime): "If
// you omit fmt, then date is converted to a VARCHAR2 value as follows: DATE
// values are converted to values in the default date format. TIMESTAMP ...
// values are converted to values in the default timestamp format").
TEST_F(DateText, ToCharWithoutAModelTakesTheFormatOfTheValuesType) {
  run(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD-MON-RR'"));
  run(QStringLiteral("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS'"));
  run(QStringLiteral("CREATE TABLE TOCHAR_T (D DATE, T TIMESTAMP)"));
  run(QStringLiteral("INSERT INTO TOCHAR_T VALUES (DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05')"));
  const struct {
    const char* expr;
    const char* text;
  } cases[] = {
      {"TO_CHAR(D)", "02-JAN-24"},
      {"TO_CHAR(T)", "2024-01-02 03:04:05"},   // no fraction: still a TIMESTAMP
      {"TO_CHAR(TIMESTAMP '2024-05-06 07:08:09')", "2024-05-06 07:08:09"},
      {"TO_CHAR(D + 1)", "03-JAN-24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM TOCHAR_T").arg(QLatin1String(c.expr))), QStringList{QString::fromLatin1(c.text)});
  }
}

// TO_DATE and TO_CHAR by models of fixed digit elements take a byte-level
// reader; the full format-model reader must give the same answer (value or
// error) for every input, one row at a time and many rows in one statement.
TEST_F(DateText, FixedDigitModelsAnswerAsTheFullReader) {
  struct Case {
    const char* text;   // nullptr: NULL
    const char* model;
    const char* expected;   // the answer when known from Oracle's rules ("" not checked)
  };
  const Case cases[] = {
      {"2024-01-15:10:20:30", "yyyy-mm-dd:hh24:mi:ss", "2024/01/15 10:20:30"},
      {"2024-01-15:10:20:30", "YYYY-MM-DD:HH24:MI:SS", "2024/01/15 10:20:30"},
      {"0001-01-01:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "0001/01/01"},
      {"9999-12-31:23:59:59", "YYYY-MM-DD:HH24:MI:SS", "9999/12/31 23:59:59"},
      {"2000-02-29:12:00:00", "YYYY-MM-DD:HH24:MI:SS", "2000/02/29 12:00:00"},
      {"1900-02-29:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01839"},
      {"2023-04-31 00:00:00", "YYYY-MM-DD HH24:MI:SS", "ORA-01839"},
      {"2024-13-01:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01843"},
      {"2024-00-10:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01843"},
      {"2024-01-32:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01847"},
      {"2024-01-00:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01847"},
      {"2024-01-15:24:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01850"},
      {"2024-01-15:10:60:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01851"},
      {"2024-01-15:10:20:60", "YYYY-MM-DD:HH24:MI:SS", "ORA-01852"},
      {"0000-00-00:00:00:00", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01-15:10:20:30x", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01-15:10:20:30   ", "YYYY-MM-DD:HH24:MI:SS", "2024/01/15 10:20:30"},
      {"2024-1-5:1:2:3", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024/01/15 10.20.30", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024年01-15:10:20:30", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"２０２４-01-15:10:20:30", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"20240115", "YYYYMMDD", "2024/01/15"},
      {"2024011", "YYYYMMDD", ""},
      {"15.01.2024", "DD.MM.YYYY", "2024/01/15"},
      {"10:20", "HH24:MI", ""},
      {"01/15/2024 23:59", "MM/DD/YYYY HH24:MI", "2024/01/15 23:59:00"},
      {"-2024-01-15", "YYYY-MM-DD", ""},
      {"", "YYYY-MM-DD", ""},
      {nullptr, "YYYY-MM-DD:HH24:MI:SS", "<null>"},
      {"2024-01-15", "YYYY-MON-DD", ""},
      {"2024-01-15 10", "YYYY-MM-DD HH", ""},
      // The stored date's own shape (four digits, then pairs, one separator between each) is read
      // and written by position: the day of the month checked by the calendar (SQL Language
      // Reference, Datetime Format Models: ORA-01839 for a day the month does not have).
      {"2024-02-29:23:59:59", "YYYY-MM-DD:HH24:MI:SS", "2024/02/29 23:59:59"},
      {"2023-02-29:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01839"},
      {"2100-02-29:00:00:00", "YYYY-MM-DD:HH24:MI:SS", "ORA-01839"},
      {"2024-04-30 00:00:01", "YYYY-MM-DD HH24:MI:SS", "2024/04/30 00:00:01"},
      {"2024-06-31 00:00:00", "YYYY-MM-DD HH24:MI:SS", "ORA-01839"},
      {"1999.12.31/23-59-59", "YYYY.MM.DD/HH24-MI-SS", "1999/12/31 23:59:59"},
      {"2024-01-15:10:20:3a", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01-15:10:2030", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01-15:10:20:301", "YYYY-MM-DD:HH24:MI:SS", ""},
      {"2024-01-15:10:20:30", "YYYY-MM-DD:HH24:MI", ""},
      {"2024-01-15:10:20:30", "DD-MM-YYYY:HH24:MI:SS", ""},
      {"0000-01-15:10:20:30", "YYYY-MM-DD:HH24:MI:SS", ""},
  };
  auto lit = [](const char* t) {
    return t ? u'\'' + QString::fromUtf8(t).replace(u'\'', QStringLiteral("''")) + u'\'' : QStringLiteral("NULL");
  };
  // The date, and the date written back by its own model and by the changed
  // column's model of the object list.
  auto answer = [&](const Case& c) -> QString {
    const QString d = QStringLiteral("TO_DATE(%1, %2)").arg(lit(c.text), lit(c.model));
    try {
      return rows(QStringLiteral("SELECT %1, TO_CHAR(%1, %2), TO_CHAR(%1, 'YYYY-MM-DD:HH24:MI:SS') FROM DUAL").arg(d, lit(c.model)),
                  QStringLiteral("<null>"))
          .join(u'\n');
    } catch (const kx::db::EOCINativeException& e) {
      return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
    }
  };
  QStringList good;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 / %2").arg(lit(c.text), QString::fromUtf8(c.model)).toStdString());
    const QString quick = answer(c);
    kx::db::sim::simSetQuickDateModels(false);
    const QString full = answer(c);
    kx::db::sim::simSetQuickDateModels(true);
    EXPECT_EQ(quick, full);
    if (*c.expected) { EXPECT_EQ(quick.section(u'|', 0, 0), QString::fromUtf8(c.expected)); }
    if (!quick.startsWith(QLatin1String("ORA-")) && c.text) good << QStringLiteral("%1, %2").arg(lit(c.text), lit(c.model));
  }
  // Rows of one statement with one model: the model read once serves them all.
  const QString many = QStringLiteral("SELECT T, TO_CHAR(TO_DATE(T, 'YYYY-MM-DD:HH24:MI:SS'), 'YYYY/MM/DD HH24:MI:SS') FROM (%1)")
                           .arg(QStringLiteral("SELECT '2024-01-15:10:20:30' T FROM DUAL UNION ALL SELECT '0001-01-01:00:00:00' FROM DUAL "
                                               "UNION ALL SELECT '2000-02-29:23:59:59' FROM DUAL UNION ALL SELECT NULL FROM DUAL "
                                               "UNION ALL SELECT '9999-12-31:00:00:01' FROM DUAL"));
  const QStringList quickRows = rows(many, QStringLiteral("<null>"));
  kx::db::sim::simSetQuickDateModels(false);
  const QStringList fullRows = rows(many, QStringLiteral("<null>"));
  kx::db::sim::simSetQuickDateModels(true);
  EXPECT_EQ(quickRows, fullRows);
  EXPECT_EQ(quickRows, (QStringList{QStringLiteral("2024-01-15:10:20:30|2024/01/15 10:20:30"), QStringLiteral("0001-01-01:00:00:00|0001/01/01 00:00:00"),
                                    QStringLiteral("2000-02-29:23:59:59|2000/02/29 23:59:59"), QStringLiteral("<null>|<null>"),
                                    QStringLiteral("9999-12-31:00:00:01|9999/12/31 00:00:01")}));
  // The model itself from a column: not a constant, read again on every row.
  if (!good.isEmpty()) {
    run(QStringLiteral("CREATE TABLE DATE_TEXTS (T VARCHAR2(40), M VARCHAR2(40))"));
    for (const QString& g : good) run(QStringLiteral("INSERT INTO DATE_TEXTS VALUES (%1)").arg(g));
    const QString byColumn = QStringLiteral("SELECT TO_CHAR(TO_DATE(T, M), M) FROM DATE_TEXTS");
    const QStringList q1 = rows(byColumn, QStringLiteral("<null>"));
    kx::db::sim::simSetQuickDateModels(false);
    const QStringList q2 = rows(byColumn, QStringLiteral("<null>"));
    kx::db::sim::simSetQuickDateModels(true);
    EXPECT_EQ(q1, q2);
    EXPECT_EQ(q1.size(), good.size());
  }
}
