// The support information: the PATH lines, the connection sections and the
// saved file. V$VERSION is the stand-in's: from 18c BANNER, BANNER_FULL with
// its two-line banner, BANNER_LEGACY and CON_ID; before 18c BANNER alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/sim/simserver.h"
#include "platform/text/encoding.h"
#include "tools/support.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

TEST(SupportText, PathLines) {
  struct Case {
    const char* path;
    QStringList lines;
  } cases[] = {
      {"/usr/bin:/bin:/opt/Oracle/bin", {"/usr/bin", "/bin", "/opt/oracle/bin"}},
      {"/usr/bin:/bin:/opt/oracle/bin:", {"/usr/bin", "/bin", "/opt/oracle/bin"}},
      {"/usr/bin::/bin", {"/usr/bin", "", "/bin"}},
      {"/Only/One", {"/only/one"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SupportPathLines(c.path), c.lines);
  }
  // With no connection the section is a blank line, a header, the not-connected line, a blank line
  // and a two-line note, whose second line starts with an ideographic space.
  EXPECT_EQ(SupportConnectionLines({}),
            (QStringList{"", "【接続情報】", "現在データベースに接続していません。", "",
                         "※KXサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、",
                         "\u3000接続情報を表示していただければ幸いです。"}));
}

// Each test registers a fresh sample server under a new SUPPORT_n name. The counter is static, so
// names never repeat within one run.
class SupportWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOption = kxOption;
    server = db::sim::makeSampleServer();
    dbName = QStringLiteral("SUPPORT_%1").arg(++counter);
    db::sim::Server::registerDatabase(dbName, server);
  }
  void TearDown() override {
    kxOption = savedOption;
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString dbName;
  TkxOption savedOption;
};

TEST_F(SupportWindow, TwoConnectionsNumberedWithTheirBanners) {
  // The full banner is two lines joined by a newline and is expected as one list entry indented by
  // four spaces.
  const QString full = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\nVersion 19.3.0.0.0";
  ASSERT_NE(LogonAs({"SCOTT", "TIGER", dbName}), nullptr);
  ASSERT_NE(LogonAs({"SYSTEM", "MANAGER", dbName}), nullptr);
  const QStringList text = TfrmSupport::BuildText();
  // Sections are numbered in logon order. From each header, +1 is the user, +4 the privilege, +6
  // the destination, +8 the server character set, +9 the version label and +10 the banner.
  const int one = text.indexOf("【接続情報1】"), two = text.indexOf("【接続情報2】");
  ASSERT_GE(one, 0);
  ASSERT_GT(two, one);
  EXPECT_EQ(text[one + 1], "ユーザー名         ：SCOTT");
  EXPECT_EQ(text[one + 4], "ユーザー権限       ：DBA未満");
  EXPECT_EQ(text[one + 6], "接続先             ：通常接続");
  EXPECT_EQ(text[one + 9], "Oracleバージョン   ：");
  EXPECT_EQ(text[one + 10], "    " + full);
  EXPECT_EQ(text[two + 1], "ユーザー名         ：SYSTEM");
  EXPECT_EQ(text[two + 4], "ユーザー権限       ：DBA以上");
  EXPECT_TRUE(text[one + 8].startsWith("サーバー文字コード ：NLS_CHARACTERSET = ")) << text[one + 8].toStdString();
  EXPECT_FALSE(text[one + 8].contains("Unknown")) << text[one + 8].toStdString();
  EXPECT_TRUE(text.contains("【PATH環境変数】"));
  EXPECT_FALSE(text.contains("現在データベースに接続していません。"));

  // Shown, copied and saved; the file reads back as shown.
  QTemporaryDir dir;
  kxOption.FileDir = dir.path() + "/";
  // The shown text, the clipboard and the saved file must all equal the lines built above. The
  // save is answered with dir/support, and the file is then read from support.txt.
  Responder::instance().dialog("frmSupport", [&](QDialog& d) {
    auto& w = static_cast<TfrmSupport&>(d);
    EXPECT_EQ(w.txtSupport->toPlainText(), text.join('\n'));
    Responder::instance().message("クリップボードに出力しました。");
    w.actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), text.join('\n'));
    Responder::instance().file(dir.path() + "/support");
    Responder::instance().message("ファイルに出力しました。");
    w.actSaveFile->trigger();
    const QString shots = qEnvironmentVariable("KX_SHOTS");
    if (!shots.isEmpty()) d.grab().save(shots + "/support.png");
    return int(QDialog::Accepted);
  });
  TfrmSupport::ShowWindow();
  const QString saved = text::decode(test::readFile(dir.path() + "/support.txt"), text::Encoding::Ansi);
  // Written with CR LF line ends (the two-line banner included), in the ANSI code page.
  const QString expected = text.join('\n').replace("\n", "\r\n") + "\r\n";
  EXPECT_EQ(saved, expected);
  // Saving leaves the remembered folder as it was.
  EXPECT_EQ(kxOption.FileDir, dir.path() + "/");
}

TEST_F(SupportWindow, OneColumnVersionGivesUnknown) {
  db::sim::ServerSettings old;
  // With no full version, the server's V$VERSION has a single BANNER column. It is re-registered
  // under a new name after unregistering the old one.
  old.version = "11.2.0.4.0";
  old.versionFull.clear();
  db::sim::Server::unregisterDatabase(dbName);
  server = db::sim::makeSampleServer(old);
  dbName = QStringLiteral("SUPPORT_%1").arg(++counter);
  db::sim::Server::registerDatabase(dbName, server);
  TfrmObject* o = LogonAs({"SCOTT", "TIGER", dbName});
  ASSERT_NE(o, nullptr);
  // No banners are read, so the version line reads Unknown.
  EXPECT_TRUE(ReadSupportConnection(o).banners.isEmpty());
  const QStringList text = TfrmSupport::BuildText();
  const int one = text.indexOf("【接続情報1】");
  ASSERT_GE(one, 0);
  EXPECT_EQ(text[one + 10], "    Unknown");
}

}  // namespace
