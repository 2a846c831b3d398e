#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/kxfolders.h"

using namespace kx;

TEST(Folders, ProgramFolderIsTheExecutablesFolderWithSlash) {
  const struct { const char* exe; const char* folder; } cases[] = {
      {"/opt/app/kestrix", "/opt/app/"}, {"/kestrix", "/"}, {"kestrix", "./"}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(folders::programFolderOf(QString::fromLatin1(c.exe)), QString::fromLatin1(c.folder)) << c.exe;
}

TEST(Folders, DocumentsFallBackToTheProgramFolder) {
  EXPECT_EQ(folders::documentsFolderOf(QStringLiteral("/home/u/文書"), QStringLiteral("/opt/app/")),
            QStringLiteral("/home/u/文書/"));
  EXPECT_EQ(folders::documentsFolderOf(QStringLiteral("/home/u/Documents/"), QStringLiteral("/opt/app/")),
            QStringLiteral("/home/u/Documents/"));
  EXPECT_EQ(folders::documentsFolderOf(QString(), QStringLiteral("/opt/app/")), QStringLiteral("/opt/app/"));
}

TEST(Folders, CommonDataFolderLivesUnderTheDataHome) {
  EXPECT_EQ(folders::commonDataFolderOf(QStringLiteral("/home/u/.local/share"), QStringLiteral("/opt/app/")),
            QStringLiteral("/home/u/.local/share/kestrix/"));
  EXPECT_EQ(folders::commonDataFolderOf(QString(), QStringLiteral("/opt/app/")), QStringLiteral("/opt/app/"));
}

TEST(Folders, FixedAtStartUpAndPrivate) {
  folders::reset();
  const QString data = CommonDataFolder();
  EXPECT_EQ(data, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/kestrix/"));
  const QFileInfo fi(data);
  ASSERT_TRUE(fi.isDir());
  EXPECT_EQ(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  EXPECT_TRUE(ProgramFolder().endsWith('/'));
  EXPECT_EQ(QDir(ProgramFolder()), QDir(QCoreApplication::applicationDirPath()));
  const QString docs = DocumentsFolder();
  EXPECT_TRUE(docs.endsWith('/'));
  EXPECT_TRUE(QFileInfo(docs).isDir());
}

TEST(Folders, WindowsVersionTest) {
  const struct { int major, minor; bool atLeast, exactly6; } cases[] = {
      {6, 1, true, true}, {6, 3, true, true}, {10, 0, true, false}, {5, 1, false, false}};
  for (const auto& c : cases) {
    TOSVersionInfo v;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    EXPECT_EQ(IsWindowsNT6(v, true), c.atLeast) << c.major << "." << c.minor;
    EXPECT_EQ(IsWindowsNT6(v, false), c.exactly6) << c.major << "." << c.minor;
  }
  EXPECT_TRUE(IsWindowsNT6(true));
}
