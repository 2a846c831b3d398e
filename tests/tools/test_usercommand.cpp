// The user command editor: the documents it writes and reads, the order of
// its list, and the names it refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "app/mainwin.h"
#include "app/test_objlist_fixture.h"
#include "app/usermenus.h"
#include "common/kxfolders.h"
#include "controls/kxedits.h"
#include "tools/usercmddoc.h"
#include "tools/usercommand.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

TEST(UserCommandDoc, OrderAndNames) {
  QList<QPair<QString, int>> e{{"B", 2}, {"C", 1}, {"A", 2}};
  SortCommandEntries(e);
  EXPECT_EQ(e, (QList<QPair<QString, int>>{{"C", 1}, {"B", 2}, {"A", 2}}));
  struct Case {
    const char* name;
    bool slashAndDots;
    const char* error;
  } cases[] = {
      {"A\\B", true, "コマンド名に「\\」記号は使用できません。"},
      {"../x", true, "コマンド名に「/」記号は使用できません。"},
      {"..", true, "コマンド名に「..」は使用できません。"},
      {".", true, "コマンド名に「.」は使用できません。"},
      {"A.B", true, ""},
      {"..", false, ""},
      {"a/b", false, "コマンド名に「/」記号は使用できません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DocumentNameError(QString::fromUtf8(c.name), "コマンド名", c.slashAndDots), QString::fromUtf8(c.error));
  }
}

class UserCommandWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    folder = CommonDataFolder() + "usercmd/";
    QDir(folder).removeRecursively();
    QDir(CommonDataFolder() + "USERCMD/").removeRecursively();
  }
  void TearDown() override {
    QDir(folder).removeRecursively();
    ObjListFixture::TearDown();
  }
  void writeCmd(const QString& name, const QByteArray& body) {
    QDir().mkpath(folder);
    QFile f(folder + name + ".cmd");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
  }
  QStringList listed(TfrmUserCommand& w) {
    QStringList out;
    for (int i = 0; i < w.lstCommand->count(); ++i) out << w.lstCommand->item(i)->text();
    return out;
  }
  QString folder;
};

TEST_F(UserCommandWindow, WritesReadsAndOrders) {
  writeCmd("B", "<KXDOC KXDOC-VERSION=\"2\"><USERCMD SEQ=\"2\" SQL=\"b\"/></KXDOC>");
  writeCmd("C", "<KXDOC KXDOC-VERSION=\"2\"><USERCMD SEQ=\"1\" SQL=\"c\" DIALOG=\"2\" ERROR=\"x\"/></KXDOC>");
  writeCmd("A", "<KXDOC KXDOC-VERSION=\"2\"><USERCMD SEQ=\"2\" SQL=\"a\"/></KXDOC>");
  TfrmUserCommand w(main.get());
  ASSERT_TRUE(w.LoadCommandList());
  EXPECT_EQ(listed(w), (QStringList{"C", "B", "A"}));
  // Flag 2 is ticked, a text is not.
  EXPECT_EQ(w.txtName->text(), "C");
  EXPECT_TRUE(w.chkDialog->isChecked());
  EXPECT_FALSE(w.chkError->isChecked());
  EXPECT_FALSE(w.actSave->isEnabled());
  EXPECT_FALSE(w.actAdd->isEnabled());

  // A new command typed in lower case, several lines of SQL, Ctrl+Shift+F5.
  w.txtName->clear();
  w.txtName->setFocus();
  QTest::keyClicks(w.txtName, "newcmd");
  EXPECT_EQ(w.txtName->text(), "NEWCMD");
  w.txtSeq->setText("0");
  w.SetShortCutValue(24692);
  w.txtSQL->setPlainText("SELECT *\nFROM &OWNER..&NAME\n  WHERE 1 = 1");
  EXPECT_TRUE(w.Modified());
  // The name differs from the loaded one: only "追加" saves.
  EXPECT_FALSE(w.actSave->isEnabled());
  w.actAdd->trigger();
  // Name order A, B, C, NEWCMD, then the exchange pass by SEQ.
  EXPECT_EQ(listed(w), (QStringList{"NEWCMD", "C", "A", "B"}));
  const QString text = QString::fromUtf8(test::readFile(folder + "NEWCMD.cmd"));
  EXPECT_TRUE(text.startsWith("<KXDOC KXDOC-VERSION=\"2\">\n  <USERCMD SEQ=\"0\" NAME=\"NEWCMD\" SHORTCUT=\"24692\" DIALOG=\"1\" "
                              "SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"SELECT *&#13;&#10;FROM &amp;OWNER..&amp;NAME&#13;&#10;  WHERE 1 = 1\"/>"))
      << text.toStdString();
  // The menu reads what the editor wrote.
  const auto menu = app::ReadUserCommands(CommonDataFolder());
  ASSERT_EQ(menu.size(), 4);
  EXPECT_EQ(menu[0].Name, "NEWCMD");
  EXPECT_EQ(menu[0].ShortCut, 24692);
  // Shown again: the same text, lines and all.
  EXPECT_TRUE(w.chkDialog->isChecked());  // kept from the command shown before
  w.lstCommand->setCurrentRow(1);
  w.lstCommandClick();
  w.lstCommand->setCurrentRow(0);
  w.lstCommandClick();
  EXPECT_EQ(w.txtSQL->toPlainText(), "SELECT *\nFROM &OWNER..&NAME\n  WHERE 1 = 1");
  EXPECT_EQ(w.ShortCutValue(), 24692);
  EXPECT_FALSE(w.Modified());
}

TEST_F(UserCommandWindow, RefusedNamesAndBrokenDocuments) {
  writeCmd("A", "not xml");
  writeCmd("B", "<KXDOC KXDOC-VERSION=\"3\"><USERCMD SEQ=\"1\" SQL=\"b\"/></KXDOC>");
  // The broken first command shows its message; the window opens all the same.
  Responder::instance().message("指定されたファイルの形式を認識できません。");
  bool opened = false;
  Responder::instance().dialog("frmUserCommand", [&](QDialog& d) {
    opened = true;
    auto& w = static_cast<TfrmUserCommand&>(d);
    EXPECT_EQ(listed(w), (QStringList{"A", "B"}));
    // It can be deleted.
    Responder::instance().message("選択中のコマンドを削除しますか？", ui::IDYES);
    Responder::instance().message("このバージョンのファイルには対応していません。");
    w.actDelete->trigger();
    EXPECT_EQ(listed(w), QStringList{"B"});
    const QString shots = qEnvironmentVariable("KX_SHOTS");
    if (!shots.isEmpty()) d.grab().save(shots + "/usercommand.png");
    // Names that would leave the folder are refused; nothing is written.
    for (const char* bad : {"..", "X/Y", "X\\Y"}) {
      w.txtName->setText(bad);
      w.txtSQL->setPlainText("SELECT 1 FROM DUAL");
      Responder::instance().message("コマンド名に「");
      EXPECT_FALSE(w.SaveCommand());
    }
    w.txtName->setText("OK");
    w.txtSQL->setPlainText("  ");
    Responder::instance().message("ＳＱＬ文を入力して下さい。");
    EXPECT_FALSE(w.SaveCommand());
    // Closing with changes asks; No closes without saving.
    Responder::instance().message("情報が変更されています。登録しますか？", ui::IDNO);
    w.reject();
    return w.result();
  });
  TfrmUserCommand::ShowWindow();
  EXPECT_TRUE(opened);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"B.cmd"});
  EXPECT_FALSE(QFile::exists(CommonDataFolder() + "X/Y.cmd"));
}

}  // namespace
