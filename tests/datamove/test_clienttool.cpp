// The shared rules of the client program windows and the classic export's
// parameter file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datamove/clienttool.h"
#include "support/testenv.h"

using namespace kx::datamove;

namespace {

ExpSettings tablesExport(const QString& dir) {
  ExpSettings s;
  s.mode = 2;
  s.expFile = dir + QStringLiteral("/EXPDAT.DMP");
  s.bufSize = QStringLiteral("4096");
  s.recSize = QStringLiteral("1024");
  s.selected = {{QStringLiteral("SCOTT"), QStringLiteral("EMP")}, {QStringLiteral("SCOTT"), QStringLiteral("MixedT")}};
  return s;
}

TEST(ExpParameterFile, TablesModeWithDefaults) {
  QTemporaryDir dir;
  const QStringList lines = ExpParameterLines(tablesExport(dir.path()), false);
  const QStringList expected{QStringLiteral("FILE=\"") + dir.path() + QStringLiteral("/EXPDAT.DMP\""),
                             "BUFFER=4096", "RECORDLENGTH=1024", "COMPRESS=Y", "GRANTS=Y", "INDEXES=Y", "ROWS=Y",
                             "CONSTRAINTS=Y", "RECORD=Y", "CONSISTENT=N", "STATISTICS=NONE", "TABLES=(",
                             "\"SCOTT.EMP\"", ",", "\"SCOTT\".\"MixedT\"", ")"};
  EXPECT_EQ(lines, expected);
}

TEST(ExpParameterFile, Variants) {
  QTemporaryDir dir;
  ExpSettings users = tablesExport(dir.path());
  users.mode = 1;
  users.selected = {{QStringLiteral("SCOTT"), {}}, {QStringLiteral(" hr "), {}}};
  users.bufSize.clear();        // emptied: no BUFFER line
  users.recSize = QStringLiteral("0");
  users.incType = 2;
  users.statics = 2;
  users.log = true;
  users.logFile = QStringLiteral("/no/such/folder/EXP.LOG");  // a missing folder leaves the name alone
  const QStringList l = ExpParameterLines(users, true);
  EXPECT_EQ(l.value(1), QStringLiteral("LOG=\"EXP.LOG\""));
  EXPECT_FALSE(l.join('\n').contains(QLatin1String("BUFFER")));
  EXPECT_FALSE(l.join('\n').contains(QLatin1String("RECORDLENGTH")));
  EXPECT_TRUE(l.contains(QStringLiteral("INCTYPE=CUMULATIVE")));
  EXPECT_TRUE(l.contains(QStringLiteral("STATISTICS=COMPUTE")));
  // With lower-case names every user line carries escaped double quotes.
  EXPECT_EQ(l.mid(l.indexOf(QStringLiteral("OWNER=("))),
            (QStringList{"OWNER=(", "\\\"SCOTT\\\"", ",", "\\\"hr\\\"", ")"}));

  ExpSettings bad = tablesExport(dir.path());
  bad.bufSize = QStringLiteral("4k");  // no number: the number lines end here
  const QStringList b = ExpParameterLines(bad, false);
  EXPECT_EQ(b.value(1), QStringLiteral("COMPRESS=Y"));

  ExpSettings whole = tablesExport(dir.path());
  whole.mode = 0;
  whole.selected.clear();
  EXPECT_EQ(ExpParameterLines(whole, false).last(), QStringLiteral("FULL=Y"));

  ExpSettings ts = whole;
  ts.mode = 3;
  ts.selected = {{QStringLiteral("USERS"), {}}};
  EXPECT_EQ(ExpParameterLines(ts, false).mid(11), (QStringList{"TABLESPACES=(", "\"USERS\"", ")"}));

  ExpSettings noOwner = whole;
  noOwner.mode = 2;
  noOwner.selected = {{QString(), QStringLiteral("Tab")}};
  EXPECT_EQ(ExpParameterLines(noOwner, false).mid(11), (QStringList{"TABLES=(", "\"Tab\"", ")"}));
}

TEST(ExpdpParameterFile, BoxesOffNoDirectoryNoLogAndFreeLines) {
  ExpdpSettings s;
  s.mode = 1;
  s.file = QStringLiteral("EXPDPDAT.DMP");
  s.grants = s.indexes = s.rows = s.constraints = false;
  s.selected = {{QStringLiteral("SCOTT"), {}}};
  s.parameters = QStringLiteral("PARALLEL=2\n\nCOMPRESSION=ALL");
  EXPECT_EQ(ExpdpParameterLines(s, false),
            (QStringList{"DUMPFILE=\"EXPDPDAT.DMP\"", "NOLOGFILE=YES", "EXCLUDE=GRANT", "EXCLUDE=INDEX",
                         "CONTENT=METADATA_ONLY", "EXCLUDE=CONSTRAINT", "SCHEMAS=(", "\"SCOTT\"", ")", "PARALLEL=2",
                         "", "COMPRESSION=ALL"}));
  s.dirObj = QStringLiteral("DATA_PUMP_DIR");
  s.log = true;
  s.logDirObj = QStringLiteral("LOG_DIR");
  s.logFile = QStringLiteral("EXPDP.LOG");
  s.rows = true;
  s.parameters.clear();
  const QStringList l = ExpdpParameterLines(s, false);
  EXPECT_EQ(l.value(0), QStringLiteral("DUMPFILE=\"DATA_PUMP_DIR:EXPDPDAT.DMP\""));
  EXPECT_EQ(l.value(1), QStringLiteral("LOGFILE=\"LOG_DIR:EXPDP.LOG\""));
  EXPECT_TRUE(l.contains(QStringLiteral("CONTENT=ALL")));
  EXPECT_EQ(l.last(), QStringLiteral(")"));
}

TEST(ClientTools, LogonOfAGivenUserTrimsAsEachProgramDoes) {
  // Export trims password and database, import user and password, the loader all three.
  EXPECT_EQ(GivenUserLogon(ClientTool::Exp, QStringLiteral(" u "), QStringLiteral(" p "), QStringLiteral(" db ")),
            QStringLiteral(" u /p@db"));
  EXPECT_EQ(GivenUserLogon(ClientTool::Imp, QStringLiteral(" u "), QStringLiteral(" p "), QStringLiteral(" db ")),
            QStringLiteral("u/p@ db "));
  EXPECT_EQ(GivenUserLogon(ClientTool::Loader, QStringLiteral(" u "), QStringLiteral(" p "), QStringLiteral(" db ")),
            QStringLiteral("u/p@db"));
  // A quote in the password is marked so the runner hands it over on standard input.
  EXPECT_EQ(GivenUserLogon(ClientTool::Exp, QStringLiteral("u"), QStringLiteral("a'b"), QStringLiteral("db")),
            QStringLiteral("u/\"a'b\"@db"));
}

TEST(ClientTools, VerdictOfACapturedRun) {
  EXPECT_EQ(CapturedRunVerdict(ClientTool::Exp, QStringLiteral("/x/exp"), true, false, 0).message,
            QStringLiteral("エクスポートを完了しました。"));
  EXPECT_TRUE(CapturedRunVerdict(ClientTool::Imp, QStringLiteral("/x/imp"), true, false, 0).ok);
  const RunVerdict failed = CapturedRunVerdict(ClientTool::Exp, QStringLiteral("/x/exp"), true, false, 1);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.message.contains(QLatin1String("1"))) << failed.message.toStdString();
  EXPECT_EQ(CapturedRunVerdict(ClientTool::Exp, QStringLiteral("/x/exp"), false, false, -1).message,
            QStringLiteral("/x/exp の実行に失敗しました。"));
  EXPECT_EQ(StartMessage(ClientTool::Exp),
            QStringLiteral("エクスポートを開始しました。\r\n終了確認はセッション情報画面で行って下さい。"));
}

TEST(ClientTools, ParameterFileIsWrittenWithCrLfAndItsFolder) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/a/b/");
  QString error;
  ASSERT_TRUE(WriteParameterFile(folder, QStringLiteral("EXP.PRM"), {"FULL=Y", "ROWS=N"}, QString(), &error))
      << error.toStdString();
  EXPECT_EQ(kx::test::readFile(folder + QStringLiteral("EXP.PRM")), QByteArray("FULL=Y\r\nROWS=N\r\n"));
  // A folder that cannot be made is reported, nothing written.
  QFile blocker(dir.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(WriteParameterFile(dir.path() + QStringLiteral("/file/sub/"), QStringLiteral("EXP.PRM"), {"X"},
                                  QString(), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(ClientTools, DefaultProgramFromTheOracleHome) {
  QTemporaryDir home;
  QDir().mkpath(home.path() + QStringLiteral("/bin"));
  const QString exp80 = home.path() + QStringLiteral("/bin/exp80");
  QFile f(exp80);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", "/nonexistent");
  EXPECT_EQ(DefaultProgram(ClientTool::Exp, QStringLiteral("/gone/exp"), home.path()), exp80);
  EXPECT_EQ(DefaultProgram(ClientTool::Exp, exp80, QString()), exp80);  // an existing file stays
  EXPECT_EQ(DefaultProgram(ClientTool::Imp, QStringLiteral("/gone/imp"), home.path()), QStringLiteral("/gone/imp"));
  qputenv("PATH", oldPath);
}

}  // namespace
