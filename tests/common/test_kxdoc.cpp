// The document framing: what every reader accepts and refuses, and what the
// writer produces.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/kxdoc.h"

using namespace kx;

namespace {

QByteArray docWithVersion(const char* versionAttr) {
  return QByteArray("<KXDOC") + versionAttr + "><USERCMD SEQ=\"7\"/></KXDOC>";
}

struct VersionCase {
  const char* attr;  // the root's attribute text
  bool accepted;     // by a reader counting an unreadable version as 99.9
  bool acceptedAt0;  // by the command menu (counts it as 0)
};

TEST(KxDoc, VersionTable) {
  const VersionCase cases[] = {
      {" KXDOC-VERSION=\"2\"", true, true},    {" KXDOC-VERSION=\"2.0\"", true, true},
      {" KXDOC-VERSION=\"1\"", true, true},    {" KXDOC-VERSION=\"2.5\"", false, false},
      {" KXDOC-VERSION=\"3\"", false, false},  {" KXDOC-VERSION=\"abc\"", false, true},
      {"", false, true},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.attr);
    const kxdoc::Document strict = kxdoc::Parse(docWithVersion(c.attr), QStringLiteral("USERCMD"));
    EXPECT_EQ(strict.ok(), c.accepted);
    if (!c.accepted) EXPECT_EQ(strict.message(), "このバージョンのファイルには対応していません。");
    else EXPECT_EQ(strict.first().intValue("SEQ"), 7);
    EXPECT_EQ(kxdoc::Parse(docWithVersion(c.attr), QStringLiteral("USERCMD"), 0).ok(), c.acceptedAt0);
  }
}

TEST(KxDoc, RootParseAndContentRules) {
  struct Case {
    QByteArray text;
    kxdoc::Status status;
    int contents;
  } cases[] = {
      {"<kxdoc KXDOC-VERSION=\"2\"><USERCMD/></kxdoc>", kxdoc::Status::Unsupported, 0},
      {"<OTHER KXDOC-VERSION=\"2\"><USERCMD/></OTHER>", kxdoc::Status::Unsupported, 0},
      {"<KXDOC KXDOC-VERSION=\"2\"><USERCMD>", kxdoc::Status::ParseError, 0},
      {"not xml", kxdoc::Status::ParseError, 0},
      {"", kxdoc::Status::ParseError, 0},
      // An entity is never expanded: a document type declaration is refused.
      {"<!DOCTYPE KXDOC [<!ENTITY x \"y\">]><KXDOC KXDOC-VERSION=\"2\"><USERCMD SQL=\"&x;\"/></KXDOC>",
       kxdoc::Status::ParseError, 0},
      // Declaration, comments and other indentation change nothing.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<KXDOC KXDOC-VERSION=\"2\">\n\t<!-- x --><USERCMD/>"
       "<USERCMD/></KXDOC>",
       kxdoc::Status::Ok, 2},
      {"<KXDOC KXDOC-VERSION=\"2\"><OTHER SEQ=\"1\"/></KXDOC>", kxdoc::Status::Ok, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.constData());
    const kxdoc::Document d = kxdoc::Parse(c.text, QStringLiteral("USERCMD"));
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.contents.size(), c.contents);
  }
  // Only other elements: every field reads as its default.
  EXPECT_EQ(kxdoc::Parse("<KXDOC KXDOC-VERSION=\"2\"><OTHER SEQ=\"1\"/></KXDOC>", "USERCMD").first().intValue("SEQ"), 0);
  EXPECT_EQ(kxdoc::Read(QStringLiteral("/nonexistent/x.cmd"), "USERCMD").message(),
            "指定されたファイルの形式を認識できません。");
}

TEST(KxDoc, WriterFormAndRoundTrip) {
  kxdoc::Element c(QStringLiteral("USERCMD"));
  const QString sql = QStringLiteral("SELECT '<a>' \"x\" & 1\r\nFROM DUAL\n\tWHERE 1 = 1");
  c.set("SEQ", -3).set("SQL", sql);
  c.add("ITEM").set("NAME", "A");
  EXPECT_EQ(kxdoc::Serialize(c),
            "<KXDOC KXDOC-VERSION=\"2\">\n"
            "  <USERCMD SEQ=\"-3\" SQL=\"SELECT '&lt;a&gt;' &quot;x&quot; &amp; 1&#13;&#10;FROM DUAL&#10;&#9;WHERE 1 = 1\">\n"
            "    <ITEM NAME=\"A\"/>\n"
            "  </USERCMD>\n"
            "</KXDOC>\n");
  QTemporaryDir dir;
  const QString path = dir.path() + "/a/b/usercmd/X.cmd";
  QString error;
  ASSERT_TRUE(kxdoc::Write(path, c, &error)) << error.toStdString();
  const kxdoc::Document d = kxdoc::Read(path, "USERCMD");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.version, 2);
  EXPECT_EQ(d.first().value("SQL"), sql);
  EXPECT_EQ(d.first().intValue("SEQ"), -3);
  ASSERT_EQ(d.first().children.size(), 1);
  EXPECT_EQ(d.first().children[0].value("NAME"), "A");
  // A folder that cannot be made is reported, not passed over.
  QFile blocker(dir.path() + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(kxdoc::Write(dir.path() + "/file/usercmd/X.cmd", c, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(KxDoc, FoldersAndNamesIgnoreCase) {
  QTemporaryDir dir;
  const QString base = dir.path() + "/";
  QDir().mkpath(base + "usercmd/sub.cmd");
  auto touch = [](const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch(base + "usercmd/X.cmd");
  touch(base + "usercmd/a.b.CMD");
  touch(base + "usercmd/.hidden.cmd");
  touch(base + "usercmd/note.txt");
  const QString folder = kxdoc::FindFolder(base, "USERCMD");
  EXPECT_EQ(folder, base + "usercmd");
  EXPECT_EQ(kxdoc::WriteFolder(base, "USERCMD"), base + "usercmd/");
  EXPECT_EQ(kxdoc::WriteFolder(base, "datagen"), base + "datagen/");
  QStringList names;
  for (const QString& p : kxdoc::List(folder, "cmd")) names << kxdoc::DocumentName(p);
  names.sort();
  EXPECT_EQ(names, (QStringList{"X", "a.b"}));
  EXPECT_EQ(kxdoc::FindFile(folder, "x", "cmd"), base + "usercmd/X.cmd");
  EXPECT_EQ(kxdoc::FindFile(folder, "sub", "cmd"), "");
}

}  // namespace

namespace {
TEST(KxDoc, FoldersDifferingInCaseAreOneFolder) {
  QTemporaryDir dir;
  const QString base = dir.path() + "/";
  for (const char* p : {"usercmd/A.cmd", "USERCMD/B.cmd"}) {
    QDir().mkpath(QFileInfo(base + p).absolutePath());
    QFile f(base + p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList names;
  for (const QString& p : kxdoc::ListDocuments(base, "USERCMD", "cmd")) names << kxdoc::DocumentName(p);
  names.sort();
  EXPECT_EQ(names, (QStringList{"A", "B"}));
  EXPECT_EQ(kxdoc::FindDocument(base, "UserCmd", "a", "cmd"), base + "usercmd/A.cmd");
}
}  // namespace
