// Statspack's snapshot levels and block per server version, the section
// table, what SQL*Plus reads for each run, and the report's text.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "monitor/statspackrun.h"

using namespace kx::monitor::statspack;

namespace {

// The levels offered grow with the version: 80100 offers two, 90001 three, and 90200 and later
// five.
TEST(StatspackSnap, LevelsAndBlockByVersion) {
  struct Case {
    int dbVer;
    QStringList levels;
  } cases[] = {
      {80100, {"LEVEL0", "LEVEL5 (既定値)"}},
      {90001, {"LEVEL0", "LEVEL5 (既定値)", "LEVEL6"}},
      {90200, {"LEVEL0", "LEVEL5 (既定値)", "LEVEL6", "LEVEL7", "LEVEL10"}},
      {190000, {"LEVEL0", "LEVEL5 (既定値)", "LEVEL6", "LEVEL7", "LEVEL10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapLevels(c.dbVer), c.levels) << c.dbVer;
  // The list index maps to the level number: index 1, the default, is level 5, and index 4 is
  // level 10.
  EXPECT_EQ(SnapLevelNumber(0), 0);
  EXPECT_EQ(SnapLevelNumber(1), 5);
  EXPECT_EQ(SnapLevelNumber(2), 6);
  EXPECT_EQ(SnapLevelNumber(3), 7);
  EXPECT_EQ(SnapLevelNumber(4), 10);
  // From 90000 on, the block keeps snap's result in RET; at 80100, snap is called as a procedure.
  // Every line ends in CRLF.
  EXPECT_EQ(SnapBlock(190000, 5),
            QStringLiteral("DECLARE\r\n    RET INTEGER;\r\nBEGIN\r\n    RET := statspack.snap(5);\r\nEND;\r\n"));
  EXPECT_EQ(SnapBlock(90000, 10).count(QStringLiteral("    RET := statspack.snap(10);\r\n")), 1);
  EXPECT_EQ(SnapBlock(80100, 5), QStringLiteral("BEGIN\r\n    statspack.snap(5);\r\nEND;\r\n"));
}

TEST(StatspackSnap, SectionTable) {
  QStringList names, texts;
  // Names and texts are parallel lists of 75 entries each. A name starting with a blank repeats a
  // heading's name, either just after it or just before it, and shares its text.
  GetSectionTable(names, texts);
  EXPECT_EQ(names.size(), 75);
  EXPECT_EQ(texts.size(), 75);
  EXPECT_EQ(names.first(), QStringLiteral("DataBase"));
  const qsizetype wait = names.indexOf(QStringLiteral("Wait Events"));
  ASSERT_GE(wait, 0);
  EXPECT_EQ(names.at(wait + 1), QStringLiteral(" Wait Events"));
  const qsizetype io = names.indexOf(QStringLiteral("IO Stat by Function - summary"));
  ASSERT_GE(io, 1);
  EXPECT_EQ(names.at(io - 1), QStringLiteral(" IO Stat by Function - summary"));
  EXPECT_EQ(texts.at(io - 1), texts.at(io));
  EXPECT_EQ(names.last(), QStringLiteral(" init.ora Parameters"));
}

TEST(StatspackRun, InputLines) {
  // The script path is quoted after @, then the begin id, the end id, the report-file line exactly
  // as given, and EXIT.
  EXPECT_EQ(ReportInput(QStringLiteral("/o/rdbms/admin/spreport.sql"), 7, 12, QStringLiteral("\"/tmp/R.LST\"")),
            QStringLiteral("@\"/o/rdbms/admin/spreport.sql\"\n7\n12\n\"/tmp/R.LST\"\nEXIT\n"));
  // A purge passes the same id as both the begin and the end of its range.
  EXPECT_EQ(PurgeInput(QStringLiteral("/O/SPPURGE.SQL"), QStringLiteral("42")),
            QStringLiteral("@\"/O/SPPURGE.SQL\"\n42\n42\nEXIT\n"));
  // Truncation answers its single prompt with an empty line.
  EXPECT_EQ(TruncateInput(QStringLiteral("/O/SPTRUNC.SQL")), QStringLiteral("@\"/O/SPTRUNC.SQL\"\n\nEXIT\n"));
  int b = 0, e = 0;
  // Reversed ids are put in order, so 12,7 gives begin 7 and end 12. Equal ids or a negative id
  // are refused.
  EXPECT_TRUE(ReportRange(12, 7, &b, &e));
  EXPECT_EQ(b, 7);
  EXPECT_EQ(e, 12);
  EXPECT_FALSE(ReportRange(7, 7, &b, &e));
  EXPECT_FALSE(ReportRange(-1, 7, &b, &e));
}

TEST(StatspackRun, ReportFileLineByVersion) {
  QTemporaryDir dir;
  const QString report = dir.path() + QStringLiteral("/new folder/Report.lst");
  // From 100000 on, the report path is sent quoted.
  EXPECT_EQ(ReportFileLine(report, 100000), QLatin1Char('"') + report + QLatin1Char('"'));
  // Before 10.0 the folder (made first) and the name as typed.
  EXPECT_EQ(ReportFileLine(report, 90200), report);
  // The older form creates the missing folder, whose name contains a space, before the path is
  // used.
  EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/new folder")).isDir());
}

TEST(StatspackRun, ReportTextAndScriptNames) {
  // Each form feed becomes a space, and line ends are kept.
  EXPECT_EQ(ReportText(QByteArray("a\fb\r\n")), QStringLiteral("a b\r\n"));
  // A leading UTF-8 byte-order mark is dropped before the text is read.
  EXPECT_EQ(ReportText(QByteArray("\xEF\xBB\xBF") + QStringLiteral("負荷\f").toUtf8()), QStringLiteral("負荷 "));
  // Not UTF-8: the Japanese code page.
  EXPECT_EQ(ReportText(QByteArray("\x95\x89\x89\xD7")), QStringLiteral("負荷"));
  // Only the file name is compared, ignoring case, so spreport.sql matches SPREPORT.SQL.
  EXPECT_TRUE(IsScriptNamed(QStringLiteral("/x/spreport.sql"), {QStringLiteral("SPREPORT.SQL")}));
  EXPECT_FALSE(IsScriptNamed(QStringLiteral("/x/myreport.sql"), {QStringLiteral("SPREPORT.SQL")}));
}

}  // namespace
