/*
 * Tests of the main window's edit actions, run against FakeEditor, a widget that implements
 * IEditorCommands with plain fields the tests set and read. The EditActions fixture places the
 * editor and a QLineEdit in the status bar. Each test focuses one of them and calls UpdateActions,
 * so that enabling follows the focused widget before any action is checked or triggered. Modal
 * prompts are answered ahead of time through the Responder queue. The tests cover enabling, saving
 * and recording macros, case and width conversion, line jumps, SQL formatting and box selection.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/editorlink.h"
#include "app/mainwin.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::Responder;

// A stand-in for the program's editor: a text with a selection.
class FakeEditor : public QWidget, public IEditorCommands {
 public:
  // Strong focus lets setFocus give the widget focus; the fixture's focus() asserts that it did.
  FakeEditor() { setFocusPolicy(Qt::StrongFocus); }
  bool ReadOnly() const override { return readOnly; }
  bool BoxSelection() const override { return box; }
  void SetBoxSelection(bool b) override { box = b; }
  bool Selected() const override { return selLen > 0; }
  QString Text() const override { return text; }
  QString SelText() const override { return text.mid(selStart, selLen); }
  int SelStart() const override { return selStart; }
  void SetSelStart(int p) override { selStart = p; }
  int SelLength() const override { return selLen; }
  void SetSelLength(int l) override { selLen = l; }
  // Records where the replaced text started and what it was, then moves the caret past the new
  // text and clears the selection; replacing 9 characters at 10 with 12 characters leaves selStart
  // 22.
  void ReplaceSel(const QString& t) override {
    lastReplaceStart = selStart;
    lastReplaced = text.mid(selStart, selLen);
    text.replace(selStart, selLen, t);
    selStart += t.size();
    selLen = 0;
    ++replaces;
  }
  // Longest line after splitting on '\n'; a '\r' stays in the count, so "ab\r\ncd" gives 3.
  int MaxLineLength() const override {
    int m = 0;
    for (const QString& l : text.split('\n')) m = std::max<int>(m, l.size());
    return m;
  }
  // Plain editing commands only log their names, so tests check calls.last().
  void Undo() override { calls << "Undo"; }
  void Redo() override { calls << "Redo"; }
  void Cut() override { calls << "Cut"; }
  void Copy() override { calls << "Copy"; }
  void Paste() override { calls << "Paste"; }
  void Clear() override { calls << "Clear"; }
  void SelectAll() override {
    selStart = 0;
    selLen = text.size();
  }
  void ShowSearchDialog() override { calls << "Find"; }
  void ShowReplaceDialog() override { calls << "Replace"; }
  void NextSearch() override {}
  void PrevSearch() override {}
  void ClearSearch() override {}
  void SelTabIndent() override {}
  void SelTabUnIndent() override {}
  void SelCommentOut() override {}
  int FirstLineNumber() const override { return firstLine; }
  int GetLineNumberCount() const override { return lineCount; }
  void Jump(int line) override { jumped = line; }
  int MacroStatus() const override { return macro; }
  int MacroCount() const override { return macroCount; }
  // Recording sets status 1 and ending it sets 2; macroCount is set only by the tests.
  void BeginMacroRec() override { macro = 1; }
  void EndMacroRec() override { macro = 2; }
  void ExecMacro() override { calls << "ExecMacro"; }
  // Logs the target path, which the macro save test compares.
  void SaveMacroFile(const QString& path) override { calls << "Save " + path; }
  bool LoadMacroFile(const QString&) override { return false; }

  bool readOnly = false, box = false;
  QString text;
  // lastReplaceStart stays -1 until the first ReplaceSel.
  int selStart = 0, selLen = 0, replaces = 0, lastReplaceStart = -1;
  QString lastReplaced;
  int firstLine = 1, lineCount = 10, jumped = -1;
  int macro = 0, macroCount = 0;
  QStringList calls;
};

class EditActions : public ::testing::Test {
 protected:
  // The store is created before the window, so the window reads a fresh store. The window is
  // exposed and activated before any test moves focus.
  void SetUp() override {
    store = std::make_unique<test::FreshStore>();
    main = std::make_unique<TfrmMain>();
    ed = new FakeEditor;
    edit = new QLineEdit;
    main->statusBar()->addWidget(ed);
    main->statusBar()->addWidget(edit);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QApplication::setActiveWindow(main.get());
  }
  void focus(QWidget* w) {
    w->setFocus();
    // Lets the focus change arrive before the assert; UpdateActions then recomputes enabling for
    // that widget.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w);
    main->UpdateActions();
  }
  // Actions are looked up by object name.
  bool on(const char* n) { return main->Action(QString::fromLatin1(n))->isEnabled(); }
  void run(const char* n) { main->Action(QString::fromLatin1(n))->trigger(); }

  std::unique_ptr<test::FreshStore> store;
  std::unique_ptr<TfrmMain> main;
  FakeEditor* ed = nullptr;
  QLineEdit* edit = nullptr;
};

TEST_F(EditActions, EnablingForReadOnlyEditorAndEditBox) {
  // With a read-only editor and a selection, actions that change text turn off, while copy,
  // search, jump and select-mode stay on.
  const char* const off[] = {"actEditUndo", "actEditRedo", "actEditCut", "actEditDelete", "actEditPaste",
                             "actEditReplace", "actEditFormat", "actEditIndentF", "actEditIndentR",
                             "actEditComment", "actEditUpperCase", "actEditZenToHan", "actEditJumpDefine",
                             "actEditMacroRec", "actEditMacroExec", "actEditMacroSave", "actEditMacroLoad"};
  const char* const stay[] = {"actEditCopy", "actEditSelectAll", "actEditFind", "actEditFindNext",
                              "actEditFindPrev", "actEditFindClear", "actEditJump", "actEditSelectMode"};
  ed->readOnly = true;
  ed->text = "select 1 from dual";
  ed->selLen = 6;
  focus(ed);
  for (const char* n : off) EXPECT_FALSE(on(n)) << n;
  for (const char* n : stay) EXPECT_TRUE(on(n)) << n;

  // In a line edit, generic editing stays on and editor-only features turn off.
  focus(edit);
  for (const char* n : {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditDelete",
                        "actEditSelectAll", "actEditUpperCase", "actEditHanToZen", "actEditJumpDefine"})
    EXPECT_TRUE(on(n)) << n;
  for (const char* n : {"actEditFind", "actEditReplace", "actEditJump", "actEditFormat", "actEditIndentF",
                        "actEditComment", "actEditMacroRec", "actEditMacroExec"})
    EXPECT_FALSE(on(n)) << n;
}

// Trace: the first dialog picks "m" with filter 0, giving m.kxmcr. That file exists, and No
// refuses to overwrite it. The dialog comes back, and "m" with filter 1 gives m.txt, which is
// written and confirmed.
TEST_F(EditActions, MacroSaveAsksAboutTheFileItWrites) {
  QTemporaryDir dir;
  test::writeFile(dir.path() + "/m.kxmcr", "old");
  ed->text = "x";
  ed->macro = 2;
  ed->macroCount = 3;
  focus(ed);
  const QString folder = dir.path();
  // Builds a reply that fills in the path and the filter index. The dialog must not confirm
  // overwrites itself, because the action asks on its own.
  auto choose = [folder](const QString& name, int filter) {
    return [=](ui::ModalRequest& r) {
      EXPECT_FALSE(r.confirmOverwrite);
      r.value = folder + "/" + name;
      r.itemIndex = filter;
      return int(ui::IDOK);
    };
  };
  test::Responder::instance()
      .any(ui::ModalRequest::Kind::FileDialog, "", choose("m", 0))
      .message("m.kxmcr は既に存在します。", ui::IDNO)
      .any(ui::ModalRequest::Kind::FileDialog, "", choose("m", 1))
      .message("ファイルを出力しました。");
  run("actEditMacroSave");
  EXPECT_EQ(ed->calls.last(), "Save " + dir.path() + "/m.txt");
}

TEST_F(EditActions, MacroCaptionFollowsTheRecorder) {
  ed->text = "x";
  focus(ed);
  // The first trigger starts recording, so the caption switches and the exec action stays off
  // during recording.
  run("actEditMacroRec");
  main->UpdateActions();
  EXPECT_EQ(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録終了"));
  EXPECT_FALSE(on("actEditMacroExec"));
  // The second trigger ends recording; with recorded steps present, exec turns on.
  run("actEditMacroRec");
  ed->macroCount = 3;
  main->UpdateActions();
  EXPECT_EQ(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録開始"));
  EXPECT_TRUE(on("actEditMacroExec"));
  run("actEditMacroExec");
  EXPECT_EQ(ed->calls.last(), QStringLiteral("ExecMacro"));
}

TEST_F(EditActions, ConversionLimitAndSelectionKept) {
  // 100000 characters is the largest selection converted, and the selection is kept afterwards.
  ed->text = QString(100001, QLatin1Char('a'));
  ed->selStart = 0;
  ed->selLen = 100000;
  focus(ed);
  run("actEditUpperCase");
  EXPECT_EQ(ed->text.left(100000), QString(100000, QLatin1Char('A')));
  EXPECT_EQ(ed->selStart, 0);
  EXPECT_EQ(ed->selLen, 100000);
  // One character over the limit is refused with a message, and the text stays upper-case.
  ed->selLen = 100001;
  Responder::instance().message("変換する文字列は100000文字以内にしてください。");
  run("actEditLowerCase");
  EXPECT_EQ(ed->text.left(3), QStringLiteral("AAA"));
  // Width conversion works on the selected part only and keeps its start and length.
  ed->text = "ｱｲｳ";
  ed->selStart = 1;
  ed->selLen = 2;
  run("actEditHanToZen");
  EXPECT_EQ(ed->selStart, 1);
  EXPECT_EQ(ed->selLen, 2);
  EXPECT_EQ(ed->text.mid(1), QStringLiteral("イウ"));
  // In box selection mode, case conversion does nothing.
  ed->box = true;
  ed->text = "abc";
  ed->selStart = 0;
  ed->selLen = 3;
  run("actEditUpperCase");
  EXPECT_EQ(ed->text, QStringLiteral("abc"));  // nothing in box mode
}

TEST_F(EditActions, LineJumpRange) {
  ed->text = "x";
  focus(ed);
  const struct {
    int first;
    const char* answer;
    int jumped;
  } rows[] = {{1, " 5 ", 5}, {1, "10", 10}, {1, "11", -1}, {1, "0", -1}, {0, "0", 0}, {1, "abc", -1}, {1, "", -1}};
  for (const auto& r : rows) {
    ed->firstLine = r.first;
    ed->jumped = -1;
    Responder::instance().input("指定行", QString::fromLatin1(r.answer));
    // The not-found message, quoting the trimmed answer, is expected only for rows that must not
    // jump.
    if (r.jumped < 0)
      Responder::instance().message(QStringLiteral("指定行 ") + QString::fromLatin1(r.answer).trimmed() +
                                    QStringLiteral(" は見つかりませんでした。"));
    run("actEditJump");
    EXPECT_EQ(ed->jumped, r.jumped) << r.answer;
  }
}

TEST_F(EditActions, FormatStartsAtTheLineOfTheSelection) {
  // The selection 14..19 lies on the second line. Formatting widens it back to the start of that
  // line at 10, so the replaced text is the 9 characters from 10 to 19.
  ed->text = "select a\r\nfrom t where x = 1";
  ed->selStart = 14;  // "t where...": the second line starts at offset 10 (line break counts two)
  ed->selLen = 5;
  focus(ed);
  EXPECT_TRUE(on("actEditFormat"));
  run("actEditFormat");
  EXPECT_EQ(ed->replaces, 1);
  EXPECT_TRUE(ed->text.startsWith("select a\r\n")) << ed->text.toStdString();
  EXPECT_EQ(ed->lastReplaceStart, 10);
  EXPECT_EQ(ed->lastReplaced, QStringLiteral("from t wh"));
  // Any line over 10000 characters is refused with a message, and the text is left unchanged.
  ed->text = QString(10001, QLatin1Char('x'));
  ed->selLen = 0;
  Responder::instance().message("1行の文字数が10000文字を超えているため、整形できません。");
  run("actEditFormat");
  EXPECT_EQ(ed->text.size(), 10001);
}

TEST_F(EditActions, SelectModeToggles) {
  ed->text = "abc";
  focus(ed);
  // Each trigger flips box mode; after UpdateActions, the action's checked state shows it.
  run("actEditSelectMode");
  EXPECT_TRUE(ed->box);
  main->UpdateActions();
  EXPECT_TRUE(main->Action("actEditSelectMode")->isChecked());
  run("actEditSelectMode");
  EXPECT_FALSE(ed->box);
}

}  // namespace
}  // namespace kx
