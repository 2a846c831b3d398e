#include <gtest/gtest.h>

#include "support/testenv.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/fileutils.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"

using namespace kx;

namespace {
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

void writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QStringList numbered(const QString& prefix, int n) {
  QStringList l;
  for (int i = 0; i < n; ++i) l << prefix + QString::number(i);
  return l;
}
}  // namespace

TEST(FileNames, RemoveInvalidFileChars) {
  EXPECT_EQ(RemoveInvalidFileChars(QStringLiteral("SCOTT.A/B:C")), QStringLiteral("SCOTT.ABC"));
  EXPECT_EQ(RemoveInvalidFileChars(QStringLiteral("a*b?c\\d<e>f\"g|h")), QStringLiteral("abcdefgh"));
  EXPECT_EQ(RemoveInvalidFileChars(QStringLiteral("社員 表")), QStringLiteral("社員 表"));
}

TEST(FileNames, UniqueNameNumbersFromOneAndNeverReusesAName) {
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/list.xls");
  EXPECT_EQ(GetUniqueFileName(base), base);
  touch(base);
  touch(dir.path() + QStringLiteral("/list01.xls"));
  EXPECT_EQ(GetUniqueFileName(base), dir.path() + QStringLiteral("/list02.xls"));
  const QString plain = dir.path() + QStringLiteral("/README");
  touch(plain);
  EXPECT_EQ(GetUniqueFileName(plain), dir.path() + QStringLiteral("/README01"));
  // A dot in a folder name is not the extension.
  QDir().mkpath(dir.path() + QStringLiteral("/v1.2"));
  const QString inDotted = dir.path() + QStringLiteral("/v1.2/out");
  touch(inDotted);
  EXPECT_EQ(GetUniqueFileName(inDotted), dir.path() + QStringLiteral("/v1.2/out01"));
  // All of 01..99 and 100 taken: 100 is not handed out again.
  for (int n = 2; n <= 100; ++n) touch(dir.path() + QStringLiteral("/list%1.xls").arg(n, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(GetUniqueFileName(base), dir.path() + QStringLiteral("/list101.xls"));
}

TEST(FileNames, KnownExtensions) {
  struct Case {
    const char* name;
    bool known;
  } cases[] = {{"report.XLSX", true}, {"data.tsv", false}, {"noext", false},  {"a.b/c", false},
               {"x.kxmcr", true},     {"y.Sql", true},     {"z.tar.gz", false}, {"dot.", false}};
  for (const auto& c : cases) EXPECT_EQ(IsKnownFileExt(QString::fromUtf8(c.name)), c.known) << c.name;
}

TEST(FileEncoding, OptionNumbersAndConversion) {
  EXPECT_EQ(GetFileEncoding(0), text::Encoding::Ansi);
  EXPECT_EQ(GetFileEncoding(3), text::Encoding::Utf16LE);
  EXPECT_EQ(GetFileEncoding(9), text::Encoding::Ansi);
  const QString text = QStringLiteral("表 😀 한");
  EXPECT_EQ(ConvertToFileEncoding(text, 0), QStringLiteral("表 ? ?"));
  EXPECT_EQ(ConvertToFileEncoding(text, 7), QStringLiteral("表 ? ?"));
  // Unicode encodings hold every character: nothing goes through the ANSI code page.
  for (int e : {1, 2, 3, 4}) EXPECT_EQ(ConvertToFileEncoding(text, e), text) << e;
  const int saved = kxOption.Encoding;
  kxOption.Encoding = 0;
  EXPECT_EQ(GetFileEncoding(), text::Encoding::Ansi);
  EXPECT_EQ(ConvertToFileEncoding(text), QStringLiteral("表 ? ?"));
  kxOption.Encoding = saved;
}

TEST(WhereHistory, LoadsNonEmptyKeysInOrder) {
  QTemporaryDir dir;
  const QString file = WhereHistoryFileName(dir.path(), QStringLiteral("SCOTT"), QStringLiteral("EMP"));
  EXPECT_EQ(file, dir.path() + QStringLiteral("/SCOTT.EMP.ini"));
  writeAll(file, "[OTHER]\n00=no\n[WHERE]\n05=C = 3\n00=A = 1\n01=B = 2\n02=\n25=ignored\n");
  QStringList l{QStringLiteral("stale")};
  LoadWhereHistory(dir.path(), QStringLiteral("SCOTT"), QStringLiteral("EMP"), l);
  EXPECT_EQ(l, (QStringList{QStringLiteral("A = 1"), QStringLiteral("B = 2"), QStringLiteral("C = 3")}));
}

TEST(WhereHistory, EmptyObjectNameClearsAndTouchesNoFile) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/work");
  QStringList l{QStringLiteral("x")};
  LoadWhereHistory(folder, QStringLiteral("SCOTT"), QString(), l);
  EXPECT_TRUE(l.isEmpty());
  EXPECT_FALSE(QDir(folder).exists());
}

TEST(WhereHistory, SavingFewerConditionsLeavesNoStaleOnes) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/a/b");  // created with its parents
  SaveWhereHistory(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"), numbered(QStringLiteral("OLD = "), 25));
  QStringList l;
  LoadWhereHistory(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"), l);
  EXPECT_EQ(l, numbered(QStringLiteral("OLD = "), 20));
  SaveWhereHistory(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"), numbered(QStringLiteral("NEW = "), 5));
  LoadWhereHistory(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"), l);
  EXPECT_EQ(l, numbered(QStringLiteral("NEW = "), 5));
}

// The work folder and what the program writes there are the user's only,
// whatever the file mode mask; a folder left by an older build is tightened.
TEST(WhereHistory, FolderAndFileAreTheUsersOnly) {
  QTemporaryDir dir;
  const mode_t oldMask = ::umask(022);
  const QString folder = dir.path() + QStringLiteral("/data/temp");
  SaveWhereHistory(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"), {QStringLiteral("SAL > 0")});
  const QString file = WhereHistoryFileName(folder, QStringLiteral("SCOTT"), QStringLiteral("EMP"));
  const QString old = dir.path() + QStringLiteral("/old");
  ASSERT_TRUE(QDir().mkpath(old));
  touch(old + QStringLiteral("/SQLLOG1.SQL"));
  ::umask(oldMask);
  auto mode = [](const QString& p) {
    struct stat sb{};
    return ::stat(QFile::encodeName(p).constData(), &sb) == 0 ? int(sb.st_mode & 0777) : -1;
  };
  EXPECT_EQ(mode(dir.path() + QStringLiteral("/data")), 0700);
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(file), 0600);
  EXPECT_EQ(mode(old), 0755);
  TightenPrivateFolder(old);
  EXPECT_EQ(mode(old), 0700);
  EXPECT_EQ(mode(old + QStringLiteral("/SQLLOG1.SQL")), 0600);
}

TEST(WhereHistory, ConditionsKeepLineBreaksQuotesAndUnicode) {
  QTemporaryDir dir;
  const QStringList conds{QStringLiteral("A = 1\nAND B = 'x'"), QStringLiteral("\"COL\" = \"COL2\""),
                          QStringLiteral("  lead and trail  "), QStringLiteral("NAME LIKE '%\\_%' ESCAPE '\\'"),
                          QStringLiteral("名前 = '山田'"), QStringLiteral("X = '[WHERE]'")};
  SaveWhereHistory(dir.path(), QStringLiteral("Scott"), QStringLiteral("社員/表"), conds);
  QStringList l;
  LoadWhereHistory(dir.path(), QStringLiteral("Scott"), QStringLiteral("社員/表"), l);
  EXPECT_EQ(l, conds);
  const QString file = WhereHistoryFileName(dir.path(), QStringLiteral("Scott"), QStringLiteral("社員/表"));
  EXPECT_EQ(file, dir.path() + QStringLiteral("/Scott.社員表.ini"));
  EXPECT_TRUE(kx::test::readFile(file).contains("名前 = '山田'"));  // UTF-8 on disk
}

TEST(WhereHistory, OtherSectionsSurviveASave) {
  QTemporaryDir dir;
  const QString file = WhereHistoryFileName(dir.path(), QStringLiteral("S"), QStringLiteral("T"));
  writeAll(file, "[KEEP]\nA=1\n[WHERE]\n00=old\n03=older\n");
  SaveWhereHistory(dir.path(), QStringLiteral("S"), QStringLiteral("T"), {QStringLiteral("new")});
  const QByteArray data = kx::test::readFile(file);
  EXPECT_TRUE(data.contains("[KEEP]\nA=1\n"));
  EXPECT_FALSE(data.contains("older"));
}

TEST(WhereHistory, NamesNeverLeaveTheFolder) {
  QTemporaryDir dir;
  const QString f = WhereHistoryFileName(dir.path(), QStringLiteral(".."), QStringLiteral("../../etc/passwd"));
  EXPECT_TRUE(f.startsWith(dir.path() + QLatin1Char('/')));
  EXPECT_FALSE(f.mid(dir.path().size() + 1).contains(QLatin1Char('/')));
  const QString longName(300, QChar(0x8868));
  const QString g = WhereHistoryFileName(dir.path(), QStringLiteral("S"), longName);
  EXPECT_LE(QFileInfo(g).fileName().toUtf8().size(), 255);
  SaveWhereHistory(dir.path(), QStringLiteral("S"), longName, {QStringLiteral("A = 1")});
  QStringList l;
  LoadWhereHistory(dir.path(), QStringLiteral("S"), longName, l);
  EXPECT_EQ(l, QStringList{QStringLiteral("A = 1")});
}

TEST(WhereHistory, WriteFailureRaises) {
  QTemporaryDir dir;
  const QString blocker = dir.path() + QStringLiteral("/file");
  touch(blocker);
  EXPECT_THROW(SaveWhereHistory(blocker + QStringLiteral("/sub"), QStringLiteral("S"), QStringLiteral("T"), {QStringLiteral("x")}),
               EFileError);
}
