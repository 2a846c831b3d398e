// Snapshot files of the performance window byte for byte, their names and
// time headings, history matched by row key, increments, the statements and
// the automatic-save rule, without a window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "monitor/performdata.h"

using namespace kx::monitor::perform;

namespace {

// Builds exact expected bytes from integers, so that marks and line ends are spelled out byte by
// byte.
QByteArray bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int c : b) out += char(c);
  return out;
}

// Creates an empty file. The ASSERT only ends this helper, not the calling test.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The file starts with a UTF-8 mark, and each row is written as key, TAB, value, CRLF.
TEST(PerformSnapshot, BytesOfOneSystemRow) {
  const QByteArray got = SnapshotBytes({{QStringLiteral("   9session logical reads"), QStringLiteral("12345")}});
  QByteArray want = bytes({0xEF, 0xBB, 0xBF});
  want += "   9session logical reads";
  want += bytes({0x09});
  want += "12345";
  want += bytes({0x0D, 0x0A});
  EXPECT_EQ(got, want);
}

// An empty list writes only the mark, and reading the mark alone gives no rows.
TEST(PerformSnapshot, EmptyListIsTheMarkAlone) {
  EXPECT_EQ(SnapshotBytes({}), bytes({0xEF, 0xBB, 0xBF}));
  EXPECT_TRUE(ParseSnapshot(bytes({0xEF, 0xBB, 0xBF})).isEmpty());
}

TEST(PerformSnapshot, ReadsBackWhatItWrote) {
  const QList<KeyValue> rows = {{QStringLiteral("shared poolfree memory"), QStringLiteral("1048576")},
                                {QStringLiteral("buffer_cache"), QStringLiteral("")},
                                {QStringLiteral("キー\tのタブ"), QStringLiteral("7")}};
  // An empty value survives the round trip.
  const QList<KeyValue> back = ParseSnapshot(SnapshotBytes(rows));
  ASSERT_EQ(back.size(), 3);
  EXPECT_EQ(back.at(0), rows.at(0));
  EXPECT_EQ(back.at(1), rows.at(1));
  // Split at the first TAB: the rest belongs to the value.
  EXPECT_EQ(back.at(2).first, QStringLiteral("キー"));
  EXPECT_EQ(back.at(2).second, QStringLiteral("のタブ\t7"));
}

TEST(PerformSnapshot, CorruptLinesAreSkipped) {
  // Lines without a TAB are dropped, including the control bytes and the trailing bytes after the
  // last CRLF, so only "name\t5" is left.
  const QList<KeyValue> back = ParseSnapshot(QByteArray("garbage without tab\r\n\x01\x02\r\nname\t5\r\n\xFF\xFE"));
  ASSERT_EQ(back.size(), 1);
  EXPECT_EQ(back.at(0), KeyValue(QStringLiteral("name"), QStringLiteral("5")));
}

TEST(PerformSnapshot, NamesAndTimeHeadings) {
  struct Case {
    const char* database;
    const char* file;
    const char* heading;
  } cases[] = {
      {"ORCL", "SYSSTATORCL202312111015.log", "23/12/11 10:15"},
      {"ORCL", "SYSSTATORCL20231211101501.log", "23/12/11 10:15"},
      {"db:1/x", "SGASTATdb1x202401020304.log", "24/01/02 03:04"},
  };
  // The name is kind + database + yyyyMMddHHmm, and the heading is yy/MM/dd HH:mm. A two-digit
  // counter after the minutes is ignored, and the database "db:1/x" appears in the name as "db1x".
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameToDate(QString::fromUtf8(c.file), QString::fromUtf8(c.database)), QString::fromUtf8(c.heading))
        << c.file;
  }
  // Seconds are dropped (10:15:42 becomes 1015), and the colon, slash and asterisk are removed
  // from the database name.
  EXPECT_EQ(SnapshotFileName(QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"),
                             QDateTime(QDate(2023, 12, 11), QTime(10, 15, 42))),
            QStringLiteral("SYSSTATORCL202312111015.log"));
  EXPECT_EQ(SnapshotFileName(QStringLiteral("PGASTAT"), QStringLiteral("a:b/c*d"),
                             QDateTime(QDate(2023, 1, 2), QTime(3, 4))),
            QStringLiteral("PGASTATabcd202301020304.log"));
}

TEST(PerformSnapshot, KindsAndClasses) {
  // Only the segment kind uses the second argument, picking one of three names for 0, 1 and 2;
  // SYSSTAT ignores the 2 it is given.
  EXPECT_EQ(SnapshotKind(pgSysStat, 2), QStringLiteral("SYSSTAT"));
  EXPECT_EQ(SnapshotKind(pgSGAStat, 0), QStringLiteral("SGASTAT"));
  EXPECT_EQ(SnapshotKind(pgPGAStat, 0), QStringLiteral("PGASTAT"));
  EXPECT_EQ(SnapshotKind(pgSegStat, 0), QStringLiteral("SEGSTAL"));
  EXPECT_EQ(SnapshotKind(pgSegStat, 1), QStringLiteral("SEGSTSP"));
  EXPECT_EQ(SnapshotKind(pgSegStat, 2), QStringLiteral("SEGSTOB"));
  struct Case {
    qint64 cls;
    const char* words;
  } cases[] = {{0, ""}, {1, "USER "}, {9, "USER CACHE "}, {8, "CACHE "}, {40, "CACHE ORAC "}, {64, "SQL "},
               {128, "DEBUG "}, {255, "USER REDO ENQ CACHE OS ORAC SQL DEBUG "}};
  // One word per set bit, each followed by a blank, in order of rising bit: 1 is USER, 8 is CACHE,
  // 32 is ORAC, 64 is SQL and 128 is DEBUG. So 40 = 8 + 32 gives "CACHE ORAC ".
  for (const Case& c : cases) EXPECT_EQ(DecodeStatClass(c.cls), QString::fromUtf8(c.words)) << c.cls;
}

TEST(PerformSnapshot, TwoSavesInOneMinuteAndTheListOfADatabase) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/stat/");
  const QDateTime at(QDate(2023, 12, 11), QTime(10, 15));
  QString error;
  // The folder does not exist yet and is created by the first write. The second write in the same
  // minute gets the counter 01 instead of overwriting the first file.
  const QString a = WriteSnapshot(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"), at, {}, &error);
  const QString b = WriteSnapshot(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"), at, {}, &error);
  EXPECT_TRUE(a.endsWith(QStringLiteral("/SYSSTATORCL202312111015.log"))) << a.toStdString();
  EXPECT_TRUE(b.endsWith(QStringLiteral("/SYSSTATORCL20231211101501.log"))) << b.toStdString();
  // Files of a database whose name starts the same, and of other kinds, are not ORCL's.
  touch(folder + QStringLiteral("SYSSTATORCL2202312111016.log"));
  touch(folder + QStringLiteral("SGASTATORCL202312111016.log"));
  touch(folder + QStringLiteral("SYSSTATORCL202312111016.txt"));
  touch(folder + QStringLiteral("SYSSTATORCL202312090800.log"));
  // Only ORCL's SYSSTAT .log files are listed, oldest first. The ORCL2 file is left out here
  // although its name starts with ORCL.
  EXPECT_EQ(SnapshotFiles(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL")),
            QStringList({QStringLiteral("SYSSTATORCL202312090800.log"), QStringLiteral("SYSSTATORCL202312111015.log"),
                         QStringLiteral("SYSSTATORCL20231211101501.log")}));
  // History lists the newest files first and is limited to the given count, so a count of 0 gives
  // nothing.
  EXPECT_EQ(HistoryFiles(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"), 2),
            QStringList({QStringLiteral("SYSSTATORCL20231211101501.log"), QStringLiteral("SYSSTATORCL202312111015.log")}));
  EXPECT_TRUE(HistoryFiles(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"), 0).isEmpty());
  EXPECT_EQ(SnapshotFiles(folder, QStringLiteral("SYSSTAT"), QStringLiteral("ORCL2")),
            QStringList({QStringLiteral("SYSSTATORCL2202312111016.log")}));
}

TEST(PerformSnapshot, DatabaseWithColonAndSlashSavesAndReadsBack) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/stat/");
  const QString db = QStringLiteral("host:1521/orcl");
  QString error;
  const QString p = WriteSnapshot(folder, QStringLiteral("PGASTAT"), db, QDateTime(QDate(2024, 3, 4), QTime(5, 6)),
                                  {{QStringLiteral("over allocation count"), QStringLiteral("3")}}, &error);
  ASSERT_FALSE(p.isEmpty()) << error.toStdString();
  // The slash in the database name does not make a subfolder: the file lands directly in the
  // folder.
  EXPECT_EQ(QFileInfo(p).dir().absolutePath(), QDir(folder).absolutePath());
  const QStringList files = SnapshotFiles(folder, QStringLiteral("PGASTAT"), db);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(FileNameToDate(files.at(0), db), QStringLiteral("24/03/04 05:06"));
  QFile f(folder + files.at(0));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(ParseSnapshot(f.readAll()), QList<KeyValue>({{QStringLiteral("over allocation count"), QStringLiteral("3")}}));
}

TEST(PerformSnapshot, UnwritableFolderReportsAnError) {
  QTemporaryDir dir;
  // A file in place of the folder makes the write fail, giving an empty path and a filled error
  // text.
  touch(dir.path() + QStringLiteral("/stat"));  // a file where the folder should be
  QString error;
  EXPECT_TRUE(WriteSnapshot(dir.path() + QStringLiteral("/stat/"), QStringLiteral("SYSSTAT"), QStringLiteral("X"),
                            QDateTime::currentDateTime(), {}, &error)
                  .isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

TEST(PerformHistory, MatchedByKeyWhateverTheOrder) {
  const QStringList keys = {QStringLiteral("   1a"), QStringLiteral("   2b"), QStringLiteral("   3c")};
  // Same count as the rows but the server's order changed: still by key.
  EXPECT_EQ(PlaceHistory(keys, {{QStringLiteral("   3c"), QStringLiteral("30")},
                                {QStringLiteral("   1a"), QStringLiteral("10")},
                                {QStringLiteral("   2b"), QStringLiteral("20")}}),
            QStringList({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
  // A line of a vanished row is skipped; a new row stays empty.
  EXPECT_EQ(PlaceHistory(keys, {{QStringLiteral("   9z"), QStringLiteral("99")}, {QStringLiteral("   2b"), QStringLiteral("5")}}),
            QStringList({QString(), QStringLiteral("5"), QString()}));
  // Two rows of one key: the first gets the value.
  EXPECT_EQ(PlaceHistory({QStringLiteral("k"), QStringLiteral("k")}, {{QStringLiteral("k"), QStringLiteral("1")}}),
            QStringList({QStringLiteral("1"), QString()}));
}

// Each row becomes its value minus the next row's value, and the last row stays as it is. E.g.
// 130, 100, 60 becomes 30, 40, 60.
TEST(PerformHistory, Increments) {
  struct Case {
    QList<QStringList> in;
    QList<QStringList> out;
  } cases[] = {
      {{{"130"}, {"100"}, {"60"}}, {{"30"}, {"40"}, {"60"}}},
      // An empty cell counts 0: a statistic new since the snapshot shows its full value.
      {{{"130"}, {""}, {"60"}}, {{"130"}, {"-60"}, {"60"}}},
      {{{"7"}, {"x"}}, {{"7"}, {"x"}}},
      {{{"5"}}, {{"5"}}},
      {{{"9000000000"}, {"1"}}, {{"8999999999"}, {"1"}}},
  };
  for (Case& c : cases) {
    ApplyIncrements(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(PerformStatements, SegmentStatisticsByGrouping) {
  const QStringList two = {QStringLiteral("logical reads"), QStringLiteral("row lock waits")};
  const QString where = QStringLiteral(
      "FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE :NAME AND TABLESPACE_NAME LIKE :TBS "
      "AND STATISTIC_NAME IN ('logical reads','row lock waits') ");
  // Grouping 0 sums by statistic, 1 by tablespace and statistic, and 2 lists each object with no
  // sum. The statistic names are quoted into the IN list.
  EXPECT_EQ(SegStatSQL(0, two), QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, "
                                               "SUM(VALUE) ") + where + QStringLiteral("GROUP BY STATISTIC_NAME"));
  EXPECT_EQ(SegStatSQL(1, two), QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, "
                                               "SUM(VALUE) ") + where +
                                    QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME"));
  EXPECT_EQ(SegStatSQL(2, two), QStringLiteral("SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                                               "STATISTIC_NAME, VALUE ") + where);
  // No names gives an empty statement, and a quote inside a name is doubled.
  EXPECT_TRUE(SegStatSQL(0, {}).isEmpty());
  EXPECT_EQ(SegStatSQL(2, {QStringLiteral("it's")}).count(QStringLiteral("'it''s'")), 1);
  EXPECT_EQ(SegStatNames().size(), 11);
}

TEST(PerformStatements, ExplanationKeys) {
  QStringList keys, texts;
  // Keys and texts come back as two parallel lists of equal length.
  GetItemDescTable(keys, texts);
  EXPECT_EQ(keys.size(), 17);
  EXPECT_EQ(texts.size(), 17);
  EXPECT_TRUE(keys.contains(QStringLiteral("consistent gets")));
  EXPECT_FALSE(keys.contains(QStringLiteral("consistents gets")));
  EXPECT_TRUE(keys.contains(QStringLiteral("physical reads")));
}

// The mode values are local constants here. Times are day counts with fractions. Saving is due
// only in save mode with the DBA flag, and a last save of 0 counts as never saved. The cases put
// the threshold between 29 and 31 elapsed days; with 0 days, 0.1 days is already due.
TEST(PerformAutoSave, WhenItIsDue) {
  const int pmSave = 0, pmNone = 1;
  const double now = 45000.5;
  struct Case {
    int mode;
    bool dba;
    double last;
    int days;
    bool due;
  } cases[] = {
      {pmNone, true, 0, 30, false},        {pmSave, false, 0, 30, false},
      {pmSave, true, now - 29, 30, false}, {pmSave, true, now - 31, 30, true},
      {pmSave, true, 0, 30, true},         {pmSave, true, now - 0.1, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoSaveDue(c.mode, c.dba, now, c.last, c.days), c.due) << c.last;
  // The question text differs for a file that was saved before and for a last value of 0.
  EXPECT_EQ(AutoSaveQuestion(now - 31, 30),
            QStringLiteral("前回の自動保存から30日以上が経過しています。\r\n現在のパフォーマンス情報を保存しますか？"));
  EXPECT_EQ(AutoSaveQuestion(0, 30),
            QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n現在のパフォーマンス情報を保存しますか？"));
}

TEST(PerformExcel, PrefixesAndThePgaSheet) {
  EXPECT_EQ(ExcelPrefix(pgSysStat), QStringLiteral("DBSTAT"));
  EXPECT_EQ(ExcelPrefix(pgSGAStat), QStringLiteral("SGASTAT"));
  EXPECT_EQ(ExcelPrefix(pgPGAStat), QStringLiteral("PGASTAT"));
  EXPECT_EQ(ExcelPrefix(pgSegStat), QStringLiteral("IOSTAT"));
  // With the flag true the leading column is dropped and an empty column is added at the end. With
  // it false the columns stay, and a CRLF inside a cell becomes a blank.
  const QList<QStringList> pga =
      ExcelBlock({"", "項目名", "現在値", "23/12/11 10:15"}, {{"", "over allocation count", "3", "1"}}, true);
  EXPECT_EQ(pga, QList<QStringList>({{"項目名", "現在値", "23/12/11 10:15", ""}, {"over allocation count", "3", "1", ""}}));
  const QList<QStringList> sys = ExcelBlock({"No.", "項目名"}, {{"   1", "a\r\nb"}}, false);
  EXPECT_EQ(sys, QList<QStringList>({{"No.", "項目名"}, {"   1", "a b"}}));
}

}  // namespace
