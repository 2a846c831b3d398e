// Keyboard macros: the file format and its checks as tables, and recording
// in one editor, saving, loading in another and playing after the user agreed.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <QStatusBar>

#include "app/mainwin.h"
#include "editor/core/macrofile.h"
#include "editor/kxmemo.h"
#include "editor/macrolist.h"
#include "platform/ui/modal.h"
#include "qtprint.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using macrofile::TKeyMacroData;

// A key-down record for A formats as one line of six quoted decimal fields ending in CR LF. A
// negative field keeps its sign, and parsing both lines gives back the same records.
TEST(MacroFile, TheKeyDownOfAIsOneLine) {
  TKeyMacroData a{macrofile::kKeyDown, 65, macrofile::KeyDataOf(65, 1, false), 0, 0, 0};
  EXPECT_EQ(macrofile::Format({a}), QByteArray("\"48384\",\"65\",\"1966081\",\"0\",\"0\",\"0\"\r\n"));
  TKeyMacroData neg{macrofile::kChar, 97, -1073741823, 128, 1, 129};
  const QByteArray two = macrofile::Format({a, neg});
  EXPECT_TRUE(two.endsWith("\"48386\",\"97\",\"-1073741823\",\"128\",\"1\",\"129\"\r\n"));
  const auto back = macrofile::Parse(two);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(back.Records, (std::vector<TKeyMacroData>{a, neg}));
}

TEST(MacroFile, CommaListSplit) {
  struct Case {
    QString line;
    QStringList fields;
  } cases[] = {
      {"\"1\",\"2\"", {"1", "2"}},
      {"1, 2 3", {"1", "2", "3"}},
      {"1,,2", {"1", "", "2"}},
      {"1,2,", {"1", "2", ""}},
      {"\"a\"\"b\",c", {"a\"b", "c"}},
      {"  \"x y\"  ,z", {"x y", "z"}},
  };
  // Fields split at commas or blanks. Quotes are removed, with a doubled quote kept as one. Empty
  // fields, even a trailing one, are kept, and blanks around a quoted field are dropped.
  for (const Case& c : cases) EXPECT_EQ(macrofile::SplitCommaText(c.line), c.fields) << c.line.toStdString();
}

TEST(MacroFile, AFileOfAnotherShapeIsRejectedWithTheReason) {
  struct Case {
    QByteArray text;
    bool ok;
    int records;
    QString error;
  } cases[] = {
      {"\"48384\",\"65\",\"1966081\",\"0\",\"0\",\"0\"\r\n", true, 1, ""},
      {"48384,65,1966081,0,0,0\n48386 97 1 0 0 0\r", true, 2, ""},     // unquoted, blanks, LF and CR
      {"\"$BD00\",\"0x41\",\"+1\",\"-0\",\"0\",\"0\"\r\n", true, 1, ""},  // hexadecimal forms and signs
      {"\xEF\xBB\xBF\"48384\",\"65\",\"1\",\"0\",\"0\",\"0\"\r\n", true, 1, ""},
      {"", true, 0, ""},
      {"\"48384\",\"65\",\"1966081\",\"0\",\"0\"\r\n", false, 0, "1行目: 値が6個ではありません（5個）。"},
      {"48384,65,1,0,0,0\r\n\"48384\",,\"1\",\"0\",\"0\",\"0\"\r\n", false, 0, "2行目: 2番目の値が空です。"},
      {"48384,65,1,0,0,A\r\n", false, 0, "1行目: 6番目の値「A」が整数ではありません。"},
      {"48384,65,1,0,0,0,\r\n", false, 0, "1行目: 値が6個ではありません（7個）。"},
      {"48384,6.5,1,0,0,0\r\n", false, 0, "1行目: 2番目の値「6.5」が整数ではありません。"},
  };
  // Unquoted fields, LF or CR line ends, $ and 0x hexadecimal and signs are accepted, and empty
  // input is accepted with zero records. A bad line rejects the whole file, with no records and a
  // message naming the line and the field.
  for (const Case& c : cases) {
    const auto r = macrofile::Parse(c.text);
    EXPECT_EQ(r.Ok, c.ok) << c.text.toStdString();
    EXPECT_EQ(int(r.Records.size()), c.records) << c.text.toStdString();
    EXPECT_EQ(r.Error, c.error) << c.text.toStdString();
  }
  // A last line without a line end still parses, and the hexadecimal fields read as the decimal
  // values shown.
  const auto hex = macrofile::Parse("\"$BD00\",\"0x41\",\"+1\",\"-0\",\"0\",\"0\"");
  ASSERT_TRUE(hex.Ok);
  EXPECT_EQ(hex.Records.at(0).Msg, 48384u);
  EXPECT_EQ(hex.Records.at(0).CharCode, 65);
}

TEST(MacroFile, KeysAndTheirCodes) {
  struct Case {
    int qt, vk;
  } cases[] = {{Qt::Key_A, 0x41}, {Qt::Key_5, 0x35}, {Qt::Key_F3, 0x72}, {Qt::Key_Return, 0x0D},
               {Qt::Key_Left, 0x25}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Minus, 0xBD}};
  // Each code maps both ways. A Qt key with no code, such as Key_Exclam, gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(macrofile::VirtualKeyOfQtKey(c.qt), c.vk);
    EXPECT_EQ(macrofile::QtKeyOfVirtualKey(c.vk), c.qt);
  }
  EXPECT_EQ(macrofile::VirtualKeyOfQtKey(Qt::Key_Exclam), 0);
}

struct MacroFixture : ::testing::Test {
  TkxMacroList list;
  // Members are destroyed in reverse order, so both editors go before list and other.
  TkxMacroList other;  // outlives the editors that point at it
  TkxMemo first, second;
  QTemporaryDir dir;
  void SetUp() override {
    // Both editors start on one shared list, so what first records, second plays.
    first.MacroList = &list;
    second.MacroList = &list;
    first.resize(400, 200);
    second.resize(400, 200);
    first.show();
    second.show();
  }
  void type(TkxMemo& m, const QString& keys) { QTest::keyClicks(&m, keys); }
  QString write(const QByteArray& data) { return test::writeFile(dir.path() + "/m.kxmcr", data); }
};

TEST_F(MacroFixture, RecordSaveLoadConfirmAndPlayInAnotherEditor) {
  first.BeginMacroRec();
  EXPECT_EQ(first.MacroStatus(), msRecording);
  type(first, "abc");
  first.EndMacroRec();
  EXPECT_EQ(first.Text(), "abc");
  EXPECT_EQ(list.Status(), msWaiting);
  // Recording "abc" gives six events.
  ASSERT_EQ(list.Count(), 6);  // each letter: the key going down and its character
  const QString path = dir.path() + "/abc.kxmcr";
  first.SaveMacroFile(path);
  const QByteArray file = test::readFile(path);
  EXPECT_EQ(file.count("\r\n"), 6);
  EXPECT_TRUE(file.startsWith("\"48384\",\"65\",\"1966081\",\"0\",\"0\",\"0\"\r\n\"48386\",\"97\","));

  // A new macro replaces the recorded one.
  second.MacroList = &other;
  // Loading into the other list replaces the macro that list held with the file's six events.
  ASSERT_TRUE(second.LoadMacroFile(path));
  EXPECT_EQ(other.Events(), list.Events());
  second.SetText("x");
  second.SetRowCol(0, 1);
  // Declining plays nothing and asks again next time.
  test::Responder::instance().message("ファイルから読み込んだキーマクロ", ui::IDNO);
  // A loaded macro asks before it plays. IDNO plays nothing and leaves the macro to ask again.
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "x");
  test::Responder::instance().message("ファイルから読み込んだキーマクロ（6件のキー操作）", ui::IDYES);
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "xabc");
  // Once agreed, it plays without asking.
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "xabcabc");
  EXPECT_EQ(other.Status(), msWaiting);
  // the editor outlives this list: it must not look at it when it goes
  second.MacroList = &list;
}

TEST_F(MacroFixture, ARecordedMacroPlaysWithoutAQuestion) {
  first.BeginMacroRec();
  type(first, "ab");
  QTest::keyClick(&first, Qt::Key_Return);
  type(first, "c");
  first.EndMacroRec();
  // A recorded macro, unlike a loaded one, plays at once. The recorded Return becomes a line
  // break.
  second.ExecMacro();
  EXPECT_EQ(second.Lines(), QStringList({"ab", "c"}));
  // Caret keys play back in order inside the one update.
  first.BeginMacroRec();
  QTest::keyClick(&first, Qt::Key_Up);
  QTest::keyClick(&first, Qt::Key_End);
  type(first, "x");
  QTest::keyClick(&first, Qt::Key_Down);
  QTest::keyClick(&first, Qt::Key_Home);
  type(first, "y");
  first.EndMacroRec();
  second.ExecMacro();
  EXPECT_EQ(second.Lines(), QStringList({"abx", "yc"}));
}

TEST_F(MacroFixture, ARejectedFileLeavesNoMacro) {
  first.BeginMacroRec();
  type(first, "a");
  first.EndMacroRec();
  // A rejected file clears the list and keeps it waiting with no events, and the reason is kept
  // for MacroLoadError.
  EXPECT_FALSE(first.LoadMacroFile(write("48384,65,1,0,0\r\n")));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Status(), msWaiting);
  EXPECT_EQ(first.MacroLoadError(), "1行目: 値が6個ではありません（5個）。");
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "");
  // An empty file is no macro either.
  EXPECT_FALSE(first.LoadMacroFile(write("")));
  // A missing file fails as well.
  EXPECT_FALSE(first.LoadMacroFile(dir.path() + "/missing.kxmcr"));
}

TEST_F(MacroFixture, LoadingWhileRecordingAppendsTheFile) {
  const QString path = write(macrofile::Format({{macrofile::kChar, 'z', 1, 0, 0, 0}}));
  first.BeginMacroRec();
  type(first, "a");
  // Loading while recording ends the recording and appends the file. The two events for "a" plus
  // one loaded event make three, and because of the loaded part playback asks first.
  ASSERT_TRUE(first.LoadMacroFile(path));
  EXPECT_EQ(list.Status(), msWaiting);
  EXPECT_EQ(list.Count(), 3);
  test::Responder::instance().message("ファイルから読み込んだキーマクロ", ui::IDYES);
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "az");
}

TEST_F(MacroFixture, CancellingARecordingForgetsIt) {
  first.BeginMacroRec();
  type(first, "a");
  // CancelRec drops the events and the status both.
  list.CancelRec();
  EXPECT_EQ(list.Status(), msNone);
  EXPECT_EQ(list.Count(), 0);
  // Starting again while recording keeps what was recorded.
  first.BeginMacroRec();
  type(first, "b");
  first.BeginMacroRec();
  EXPECT_EQ(list.Count(), 2);
}

// Two editors sit in the main window's status bar and share one list. Focus must really be on the
// first editor, so that the window's shortcut handling sees the key.
TEST(MacroShortcuts, ACommandsShortcutIsRecordedAndFiresAgain) {
  test::FreshStore store;
  TfrmMain main;
  TkxMacroList list;
  auto* first = new TkxMemo;
  auto* second = new TkxMemo;
  for (TkxMemo* m : {first, second}) {
    m->MacroList = &list;
    main.statusBar()->addWidget(m);
  }
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QApplication::setActiveWindow(&main);
  first->SetText("ab");
  first->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), first);
  first->BeginMacroRec();
  // The indent command's shortcut: the command indents, the editor never sees the key.
  QTest::keyClick(first, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  first->EndMacroRec();
  const QString indented = first->Text();
  ASSERT_NE(indented, "ab");
  // Ctrl and Shift going down, then I with both held.
  ASSERT_EQ(list.Count(), 3);
  // The third event carries 'I' with both the Ctrl and Shift flags marked down.
  EXPECT_EQ(list.Events().at(2).CharCode, 'I');
  EXPECT_EQ(list.Events().at(2).Ctrl, macrofile::kKeyIsDown);
  EXPECT_EQ(list.Events().at(2).Shift, macrofile::kKeyIsDown);
  second->SetText("ab");
  second->ExecMacro();
  EXPECT_EQ(second->Text(), indented);
}

}  // namespace
}  // namespace kx
