// The SQL*Plus hand-off against a fake sqlplus on PATH that records its
// arguments and its standard input.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/text/encoding.h"
#include "sqlexec/sqlplus.h"

using namespace kx::sqlexec;

namespace {

TEST(SqlPlusLogonText, Forms) {
  SqlPlusLogon l{"SCOTT", "TIGER", "ORCL", "SYSDBA"};
  EXPECT_EQ(SqlPlusLogonText(l), QStringLiteral("SCOTT/TIGER@ORCL AS SYSDBA"));
  l.authMode = "SysOper";
  EXPECT_EQ(SqlPlusLogonText(l), QStringLiteral("SCOTT/TIGER@ORCL AS SYSOPER"));
  l.authMode = "Normal";
  l.database = "<LOCAL>";
  EXPECT_EQ(SqlPlusLogonText(l), QStringLiteral("SCOTT/TIGER"));
  l.database = "ORCL";
  l.osAuth = true;
  EXPECT_EQ(SqlPlusLogonText(l), QStringLiteral("/@ORCL"));
  l.osAuth = false;
  l.lowerName = true;
  l.user = "scott";
  EXPECT_EQ(SqlPlusLogonText(l), QStringLiteral("\"scott\"/TIGER@ORCL"));
  l.password = "a\nHOST rm";
  QString err;
  EXPECT_TRUE(SqlPlusLogonText(l, &err).isEmpty());
  EXPECT_FALSE(err.isEmpty());
}

TEST(SqlPlusScript, SemicolonOnTheLastNonBlankLine) {
  bool write = false;
  EXPECT_EQ(BuildSqlPlusScript("", {"SELECT * FROM DUAL"}, true, &write), QStringList{"SELECT * FROM DUAL;"});
  EXPECT_TRUE(write);
  EXPECT_EQ(BuildSqlPlusScript("", {"SELECT 1 FROM DUAL", "", " "}, true, &write),
            (QStringList{"SELECT 1 FROM DUAL;", "", " "}));
  EXPECT_EQ(BuildSqlPlusScript("", {"BEGIN NULL; END;", "/"}, true, &write), (QStringList{"BEGIN NULL; END;", "/"}));
  EXPECT_EQ(BuildSqlPlusScript("SET ECHO ON\r\nSET TIMING ON", {}, false, &write),
            (QStringList{"SET ECHO ON", "SET TIMING ON"}));
  EXPECT_TRUE(write);
  EXPECT_TRUE(BuildSqlPlusScript("", {}, false, &write).isEmpty());
  EXPECT_FALSE(write);
}

class FakeSqlPlus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bin.isValid());
    program = bin.path() + "/sqlplus";
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\ncat > \"$(dirname \"$0\")/stdin.txt\"\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
  }
  void TearDown() override { qputenv("PATH", oldPath); }
  QString readFile(const QString& name) {
    QFile f(bin.path() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString("<missing>");
  }
  QTemporaryDir bin, temp;
  QString program;
  QByteArray oldPath;
};

TEST_F(FakeSqlPlus, PasswordOnlyOnStandardInput) {
  const QString found = FindSqlPlusProgram(QString());
  ASSERT_EQ(QFileInfo(found).canonicalFilePath(), QFileInfo(program).canonicalFilePath());

  const QString folder = temp.path() + "/kx/";
  bool write = false;
  const QStringList script = BuildSqlPlusScript("", {"SELECT * FROM EMP"}, true, &write);
  QString path, err;
  ASSERT_TRUE(WriteSqlPlusScript(folder, script, &path, &err)) << err.toStdString();
  EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
  QFile sf(path);
  ASSERT_TRUE(sf.open(QIODevice::ReadOnly));
  EXPECT_EQ(sf.readAll(), QByteArray("SELECT * FROM EMP;\r\n"));

  SqlPlusLogon l{"SCOTT", "TIGER", "ORCL", "SYSDBA"};
  QProcess* p = StartSqlPlus(found, SqlPlusInput(SqlPlusLogonText(l), path), &err);
  ASSERT_NE(p, nullptr) << err.toStdString();
  ASSERT_TRUE(p->waitForFinished(10000));
  EXPECT_EQ(readFile("argv.txt"), QStringLiteral("/nolog\n"));
  EXPECT_EQ(readFile("stdin.txt"),
            QStringLiteral("CONNECT SCOTT/TIGER@ORCL AS SYSDBA\n@\"") + path + QStringLiteral("\"\n"));
  EXPECT_FALSE(readFile("argv.txt").contains("TIGER"));
}

TEST_F(FakeSqlPlus, ScriptIsRewrittenNotFollowedThroughALink) {
  const QString folder = temp.path() + "/kx2/";
  QString path, err;
  ASSERT_TRUE(WriteSqlPlusScript(folder, {"A;"}, &path, &err));
  const QString target = temp.path() + "/victim.txt";
  QFile::remove(path);
  ASSERT_TRUE(QFile::link(target, path));
  ASSERT_TRUE(WriteSqlPlusScript(folder, {"B;"}, &path, &err));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST_F(FakeSqlPlus, NoScriptMeansConnectOnly) {
  EXPECT_EQ(SqlPlusInput("SCOTT/TIGER", QString()), QByteArray("CONNECT SCOTT/TIGER\n"));
}

}  // namespace
