// The editor options: colour entries, reserved words, ranges and the
// shortcut keys as tables, and the dialog driven as a user would (Cancel
// keeps everything, OK applies to the program and its open editors).
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/mainwin.h"
#include "common/kxoption.h"
#include "editor/editoroption.h"
#include "editor/framemo.h"
#include "editor/editoroptionlogic.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "platform/ui/modal.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::Responder;

int entryOf(const char* name) { return edopt::ColorEntryIndex(QString::fromUtf8(name)); }

TEST(EditorOptionLogic, ColourEntriesReadAndWriteTheirSettings) {
  ASSERT_EQ(edopt::ColorEntries().size(), 16u);
  TkxEditorSettings s;
  // 未指定 of the background: 検索一致文字 stores yellow, コメント no colour.
  edopt::TColorView v = edopt::ShowColorItem(s, entryOf("検索一致文字"));
  EXPECT_FALSE(v.ShowStyleBox);
  v.BackNone = true;
  edopt::ApplyColorItem(s, entryOf("検索一致文字"), v);
  EXPECT_EQ(s.Hit.BkColor, 0x00FFFF);
  v = edopt::ShowColorItem(s, entryOf("コメント"));
  EXPECT_TRUE(v.ShowStyleBox && v.ShowForeNone && v.ShowBackNone && !v.ShowVisible);
  EXPECT_TRUE(v.BackNone);
  v.ForeNone = true;
  v.Bold = true;
  edopt::ApplyColorItem(s, entryOf("コメント"), v);
  EXPECT_EQ(s.Comment.Color, clNone);
  EXPECT_TRUE(s.Comment.Bold);
  // A mark hidden keeps its colour; shown with 未指定 it has none.
  v = edopt::ShowColorItem(s, entryOf("TAB文字記号"));
  EXPECT_TRUE(v.ShowVisible && !v.ShowBack && !v.ShowStyleBox);
  v.Visible = false;
  v.Fore = 0x123456;
  edopt::ApplyColorItem(s, entryOf("TAB文字記号"), v);
  EXPECT_FALSE(s.TABVisible);
  EXPECT_EQ(s.TABColor, 0xC0C0C0);
  v.Visible = true;
  v.ForeNone = true;
  edopt::ApplyColorItem(s, entryOf("TAB文字記号"), v);
  EXPECT_TRUE(s.TABVisible);
  EXPECT_EQ(s.TABColor, clNone);
  // The ruler's colours go to the line-number bar too.
  v = edopt::ShowColorItem(s, entryOf("ルーラー"));
  v.Fore = 0x0000FF;
  v.BackNone = true;
  edopt::ApplyColorItem(s, entryOf("ルーラー"), v);
  EXPECT_EQ(s.LBarColor, 0x0000FF);
  EXPECT_EQ(s.LBarBkColor, clNone);
  v = edopt::ShowColorItem(s, entryOf("基本色"));
  EXPECT_TRUE(v.ShowFore && v.ShowBack && !v.ShowForeNone && !v.ShowVisible);
  v.Back = 0x101010;
  edopt::ApplyColorItem(s, entryOf("基本色"), v);
  EXPECT_EQ(s.Color, 0x101010);
}

TEST(EditorOptionLogic, ReservedWordsNeverEmpty) {
  struct Case {
    QString memo;
    QStringList words;
  } cases[] = {
      {"\n\n  SELECT  \nFROM", {"SELECT", "FROM"}},
      {"A\n\nB\n\n\n\nC\n", {"A", "B", "C"}},
      {"A\r\n\r\nB", {"A", "B"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(edopt::ReservedWordsFromMemo(c.memo), c.words) << c.memo.toStdString();
  EXPECT_EQ(edopt::ReservedWordWithBlank("SELECT\n  ORDER BY  \nFROM X"), "ORDER BY");
  EXPECT_EQ(edopt::ReservedWordWithBlank("  SELECT  \nFROM"), "");
}

TEST(EditorOptionLogic, RangesAndFonts) {
  EXPECT_EQ(edopt::WrapWidthOnOk(25, 20), 25);
  EXPECT_EQ(edopt::WrapWidthOnOk(200, 2500), 2000);
  EXPECT_EQ(edopt::WrapWidthOnOk(200, 120), 120);
  EXPECT_EQ(edopt::RulerRangeIndex(8), 1);
  EXPECT_EQ(edopt::RulerRangeIndex(12), 0);
  int v = 0;
  EXPECT_TRUE(edopt::DelayTimeValid("abc", v));  // no number counts as 200
  EXPECT_EQ(v, 200);
  EXPECT_FALSE(edopt::DelayTimeValid("5200", v));
  EXPECT_TRUE(edopt::DelayTimeValid("800", v));
  EXPECT_EQ(edopt::FontList({"Sans", "@Mono", "Mono", "Serif Mono"}, {false, true, true, true}),
            QStringList({"Mono", "Serif Mono", "MS UI Gothic"}));
}

TEST(EditorOptionLogic, KeysTheShortcutPageTakes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    edopt::TKeyCapture result;
    QString text;
  } cases[] = {
      {Qt::Key_S, Qt::NoModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_S, Qt::ControlModifier, edopt::TKeyCapture::Take, "Ctrl+S"},
      {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, edopt::TKeyCapture::Take, "Shift+Ctrl+I"},
      {Qt::Key_5, Qt::AltModifier | Qt::ControlModifier, edopt::TKeyCapture::Take, "Ctrl+Alt+5"},
      {Qt::Key_F1, Qt::NoModifier, edopt::TKeyCapture::Take, "F1"},
      {Qt::Key_F10, Qt::ShiftModifier, edopt::TKeyCapture::Take, "Shift+F10"},
      {Qt::Key_Minus, Qt::ControlModifier, edopt::TKeyCapture::Take, "Ctrl+-"},
      {Qt::Key_Space, Qt::ControlModifier, edopt::TKeyCapture::Clear, ""},
      {Qt::Key_F11, Qt::NoModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_F12, Qt::ControlModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_Return, Qt::ControlModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_Delete, Qt::NoModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_Left, Qt::ControlModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_Slash, Qt::ControlModifier, edopt::TKeyCapture::Ignore, ""},
      {Qt::Key_Control, Qt::ControlModifier, edopt::TKeyCapture::Ignore, ""},
  };
  for (const Case& c : cases) {
    QString text;
    EXPECT_EQ(edopt::CaptureKey(c.key, c.mods, text), c.result) << c.text.toStdString() << " " << c.key;
    EXPECT_EQ(text, c.text);
  }
  int actions = 0;
  for (const auto& g : edopt::ShortCutGroups()) actions += int(g.Actions.size());
  EXPECT_EQ(actions, 83);
}

TEST(EditorOptionLogic, ThePropertySetTakesTheSettings) {
  TkxEditorSettings s;
  s.TabSize = 8;
  s.MarginTop = 7;
  s.RulerVisible = false;
  s.Reserve.Color = 0x0000FF;
  TEditorProp p;
  edopt::EditorSettingsToProp(s, {"FOO", "BAR"}, p);
  EXPECT_EQ(p.Caret.TabSpaceCount(), 8);
  EXPECT_EQ(p.Margin.Top(), 7);
  EXPECT_FALSE(p.Ruler.Visible());
  EXPECT_EQ(p.ReserveWordList, QStringList({"BAR", "FOO"}));  // the editor keeps them sorted
  // An editor given the set shows what the settings say.
  TkxMemo m;
  p.AssignTo(m);
  EXPECT_EQ(m.Caret().TabSpaceCount(), 8);
  EXPECT_EQ(m.ReserveWordList(), QStringList({"BAR", "FOO"}));
}

// --- The dialog ---------------------------------------------------------------------

class EditorOption : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<test::FreshStore>();
    main = std::make_unique<TfrmMain>();
    savedSettings = EditorSettings;
    savedWords = ReservedWords;
    savedFormat = SQLFormatOption;
    savedDot = CodeAssistCallOfDot;
    savedDelay = CodeAssistDelayTime;
  }
  void TearDown() override {
    main.reset();
    EditorSettings = savedSettings;
    ReservedWords = savedWords;
    SQLFormatOption = savedFormat;
    CodeAssistCallOfDot = savedDot;
    CodeAssistDelayTime = savedDelay;
    ShortCuts = DefaultShortCuts();
    store.reset();
  }
  // Runs the dialog with the user's actions; returns ShowWindow's result.
  bool run(std::function<void(TfrmEditorOption&)> user) {
    Responder::instance().dialog("frmEditorOption", [user](QDialog& d) {
      auto& dlg = static_cast<TfrmEditorOption&>(d);
      user(dlg);
      return dlg.result();
    });
    return TfrmEditorOption::ShowWindow();
  }
  static void keyOn(TfrmEditorOption& d, const char* action, int key, Qt::KeyboardModifiers mods) {
    QTreeWidgetItem* n = d.ActionNode(QString::fromLatin1(action));
    ASSERT_NE(n, nullptr) << action;
    d.lstShortCut->setCurrentItem(n);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(d.lstShortCut, &release);
  }

  std::unique_ptr<test::FreshStore> store;
  std::unique_ptr<TfrmMain> main;
  TkxEditorSettings savedSettings;
  QStringList savedWords;
  TSQLFormatOption savedFormat;
  bool savedDot = true;
  int savedDelay = 800;
};

TEST_F(EditorOption, CancelChangesNothing) {
  const TkxEditorSettings before = EditorSettings;
  const QKeySequence copy = main->Action("actEditCopy")->shortcut();
  EXPECT_FALSE(run([](TfrmEditorOption& d) {
    d.spnTabSize->setValue(8);
    d.chkRulerVisible->setChecked(false);
    d.rdoItemReturn->button(1)->setChecked(true);
    d.rdoItemReturn->button(0)->setChecked(true);
    d.txtReserve->setPlainText("ONLY");
    keyOn(d, "actEditCopy", Qt::Key_Space, Qt::NoModifier);
    d.btnCancel->click();
  }));
  EXPECT_EQ(EditorSettings, before);
  EXPECT_EQ(SQLFormatOption, savedFormat);
  EXPECT_EQ(ReservedWords, savedWords);
  EXPECT_EQ(main->Action("actEditCopy")->shortcut(), copy);
}

TEST_F(EditorOption, OkAppliesToTheProgramAndItsEditorsKeepingUndo) {
  TfraMemo frame;
  TkxMemo open;
  open.SetText("x");
  open.SetRowCol(0, 1);
  QTest::keyClicks(&open, "y");
  ASSERT_TRUE(open.CanUndo());
  EXPECT_TRUE(run([](TfrmEditorOption& d) {
    EXPECT_EQ(d.pagEditor->currentWidget(), d.tabBasic);
    d.spnTabSize->setValue(8);
    d.spnFontSize->setValue(14);
    d.rdoRulerRange->button(1)->setChecked(true);
    d.pagEditor->setCurrentWidget(d.tabColor);
    d.lstColors->setCurrentRow(entryOf("検索一致文字"));
    EXPECT_EQ(d.grpColor->title(), "検索一致文字");
    d.chkSameColorBC->setChecked(true);
    d.pagEditor->setCurrentWidget(d.tabGeneral);
    d.chkCodeAssistCallOfDot->setChecked(false);
    d.spnCodeAssistDelayTime->setValue(1000);
    d.pagEditor->setCurrentWidget(d.tabSqlFormat);
    d.rdoItemReturn->button(1)->setChecked(true);
    EXPECT_FALSE(d.grpCommaPos->isEnabled());
    EXPECT_FALSE(d.grpAndPos->isEnabled());
    d.rdoItemReturn->button(0)->setChecked(true);
    EXPECT_TRUE(d.grpCommaPos->isEnabled());
    d.rdoReserveTran->button(1)->setChecked(true);
    d.txtReserve->setPlainText("\n\n  SELECT  \nFROM\n\nWHERE\n");
    d.btnOkClick();
  }));
  EXPECT_EQ(EditorSettings.TabSize, 8);
  EXPECT_EQ(EditorSettings.FontSize, 14);
  EXPECT_EQ(EditorSettings.RulerSize, 8);
  EXPECT_EQ(EditorSettings.Hit.BkColor, 0x00FFFF);
  EXPECT_FALSE(CodeAssistCallOfDot);
  EXPECT_EQ(CodeAssistDelayTime, 1000);
  EXPECT_EQ(SQLFormatOption.ReserveTrans, 1);
  EXPECT_EQ(ReservedWords, QStringList({"SELECT", "FROM", "WHERE"}));
  // The open editor took the settings and kept its undo history.
  EXPECT_EQ(open.Caret().TabSpaceCount(), 8);
  EXPECT_EQ(open.font().pointSize(), 14);
  EXPECT_FALSE(open.CodeAssistCallOfDot);
  EXPECT_EQ(open.ReserveWordList(), QStringList({"FROM", "SELECT", "WHERE"}));
  EXPECT_TRUE(open.CanUndo());
  EXPECT_EQ(prpEditor().Caret.TabSpaceCount(), 8);
  // An editor frame's font box follows its editor.
  EXPECT_EQ(frame.txtSQL()->font().pointSize(), 14);
  EXPECT_EQ(frame.spnFontSize->value(), 14);
}

TEST_F(EditorOption, AFontNotOfferedBecomesTheFirstOffered) {
  EditorSettings.FontName = "No Such Font";
  QString first;
  EXPECT_TRUE(run([&first](TfrmEditorOption& d) {
    first = d.lstFontName->itemText(0);
    EXPECT_EQ(d.lstFontName->currentIndex(), 0);
    d.btnOkClick();
  }));
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(EditorSettings.FontName, first);
}

TEST_F(EditorOption, OkRefusesBadInputAndStaysOpen) {
  EXPECT_TRUE(run([](TfrmEditorOption& d) {
    d.spnCodeAssistDelayTime->setValue(5200);
    Responder::instance().message("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。");
    d.btnOkClick();
    EXPECT_EQ(d.pagEditor->currentWidget(), d.tabGeneral);
    EXPECT_EQ(d.result(), 0);
    d.spnCodeAssistDelayTime->setValue(400);
    d.txtReserve->setPlainText("SELECT\n ORDER BY \nFROM");
    Responder::instance().message("予約語に空白が含まれているため登録できません。(ORDER BY)");
    d.btnOkClick();
    EXPECT_EQ(d.pagEditor->currentWidget(), d.tabReserve);
    EXPECT_EQ(d.result(), 0);
    d.txtReserve->setPlainText("SELECT\nFROM");
    d.btnOkClick();
  }));
  EXPECT_EQ(CodeAssistDelayTime, 400);
}

TEST_F(EditorOption, ShortcutKeys) {
  EXPECT_TRUE(run([](TfrmEditorOption& d) {
    QTreeWidgetItem* sql = d.ActionNode("actViewSQL");
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(TfrmEditorOption::NodeShortCut(sql), "Ctrl+S");
    EXPECT_EQ(sql->text(0), "SQL実行(&S)");
    // S alone does nothing; Ctrl+S on its own action is no duplicate.
    keyOn(d, "actViewSQL", Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(TfrmEditorOption::NodeShortCut(sql), "Ctrl+S");
    keyOn(d, "actViewSQL", Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TfrmEditorOption::NodeShortCut(sql), "Ctrl+S");
    // Elsewhere it is.
    Responder::instance().message("同じショートカットが既に存在しています。");
    keyOn(d, "actDBCommit", Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TfrmEditorOption::NodeShortCut(d.ActionNode("actDBCommit")), "");
    // Clearing Ctrl+C frees it for another action in the same dialog.
    keyOn(d, "actEditCopy", Qt::Key_Space, Qt::NoModifier);
    keyOn(d, "actDBCommit", Qt::Key_C, Qt::ControlModifier);
    keyOn(d, "actDBRollback", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    keyOn(d, "actEditFindClear", Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(TfrmEditorOption::NodeShortCut(d.ActionNode("actEditFindClear")), "");
    d.btnOkClick();
  }));
  EXPECT_EQ(main->Action("actEditCopy")->shortcut(), QKeySequence());
  EXPECT_EQ(main->Action("actDBCommit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(main->Action("actDBRollback")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  auto stored = [](const char* name) {
    for (const auto& c : ShortCuts)
      if (c.Name == QLatin1String(name)) return c.Text;
    return QStringLiteral("?");
  };
  EXPECT_EQ(stored("EditCopy"), "");
  EXPECT_EQ(stored("DBCommit"), "Ctrl+C");
  EXPECT_EQ(stored("DBRollback"), "Shift+Ctrl+R");
}

}  // namespace
}  // namespace kx
