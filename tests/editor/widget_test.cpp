// The editor control driven as a user drives it: keys, the mouse, the
// clipboard, undo and redo, search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "editor/editor.h"
#include "platform/ui/kxui.h"
#include "qtprint.h"

namespace kx {
namespace {

struct EditorFixture : ::testing::Test {
  std::unique_ptr<TEditor> ed;
  void SetUp() override {
    ed = std::make_unique<TEditor>();
    ed->resize(600, 300);
    ed->show();
    ed->setFocus();
  }
  QPoint At(int row, int col) const {
    return QPoint(ed->LeftMargin() + (col - ed->TopCol()) * ed->ColWidth() + 1,
                  ed->TopMargin() + (row - ed->TopRow()) * ed->RowHeight() + 2);
  }
  void Keys(const QString& s) { QTest::keyClicks(ed.get(), s); }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(ed.get(), k, m); }
  void Click(int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(ed->viewport(), Qt::LeftButton, m, At(row, col));
  }
};

TEST_F(EditorFixture, TypingEnterAndBackspace) {
  Keys("select a from t");
  Key(Qt::Key_Return);
  Keys("where x = 1");
  EXPECT_EQ(ed->Text(), "select a from t\r\nwhere x = 1");
  EXPECT_EQ(ed->Row(), 1);
  EXPECT_EQ(ed->Col(), 11);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ed->Text(), "select a from t\r\nwhere x =");
  Key(Qt::Key_Home);
  Key(Qt::Key_Backspace);  // joins with the line above
  EXPECT_EQ(ed->Text(), "select a from twhere x =");
  EXPECT_EQ(ed->Col(), 15);
  Key(Qt::Key_Return);
  EXPECT_EQ(ed->Text(), "select a from t\r\nwhere x =");
  // Auto indent keeps the blanks of the line.
  ed->SetText("  abc");
  ed->SetRowCol(0, 3);
  Key(Qt::Key_Return);
  EXPECT_EQ(ed->Text(), "  a\r\n  bc");
  EXPECT_EQ(ed->Row(), 1);
  EXPECT_EQ(ed->Col(), 2);
}

TEST_F(EditorFixture, SurrogatePairIsOneCharacter) {
  const QString pair = QString::fromUtf16(u"\U00020BB7");
  ed->SetText("a" + pair + "b");
  ed->SetRowCol(0, 1);
  Key(Qt::Key_Right);
  EXPECT_EQ(ed->Col(), 3);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ed->Text(), "ab");
  ed->SetText("a" + pair + "b");
  ed->SetRowCol(0, 1);
  Key(Qt::Key_Delete);
  EXPECT_EQ(ed->Text(), "ab");
}

TEST_F(EditorFixture, ShiftSelectionUndoRedo) {
  ed->SetText("select a from t\r\nwhere x = 1");
  ed->SetRowCol(1, 0);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_TRUE(ed->Selected());
  EXPECT_EQ(ed->SelText(), "where x = 1");
  EXPECT_EQ(ed->SelStart(), 17);
  EXPECT_EQ(ed->SelLength(), 11);
  Keys("or");
  EXPECT_EQ(ed->Text(), "select a from t\r\nor");
  // Every keystroke is one step.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), "select a from t\r\no");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), "select a from t\r\nwhere x = 1");
  EXPECT_EQ(ed->Row(), 1);
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), "select a from t\r\nor");
  // Shift+Up selects back over the line break.
  ed->SetRowCol(1, 5);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(ed->SelText(), "t a from t\r\nor");
}

TEST_F(EditorFixture, SelStartAndSelLengthOffsets) {
  ed->SetText("ab\r\ncd");
  ed->SetRowCol(1, 1);
  EXPECT_EQ(ed->SelStart(), 5);
  ed->SetSelStart(4);
  EXPECT_EQ(ed->Row(), 1);
  EXPECT_EQ(ed->Col(), 0);
  ed->SetSelStart(99);
  EXPECT_EQ(ed->Col(), 2);
  ed->SetSelStart(1);
  ed->SetSelLength(3);
  EXPECT_EQ(ed->SelText(), "b\r\n");
  EXPECT_EQ(ed->SelLength(), 3);
  ed->SelectAll();
  EXPECT_EQ(ed->SelText(), "ab\r\ncd");
}

TEST_F(EditorFixture, AltBoxSelectionCopyAndBoxPaste) {
  ed->SetText("abcdef\r\ngh\r\nijklmn\r\n");
  ed->SetRowCol(0, 1);
  Key(Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(ed->SelectionMode(), smBox);
  EXPECT_EQ(ed->SelText(), "bc\r\nh\r\n");
  EXPECT_EQ(ed->SelLength(), 7);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(kEditorBoxClipboardFormat)));
  EXPECT_EQ(mime->text(), "bc\r\nh\r\n");
  // The next selection without Alt is a line selection again.
  Key(Qt::Key_Home);
  EXPECT_FALSE(ed->Selected());
  ed->SetRowCol(2, 3);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), "abcdef\r\ngh\r\nijkbclmn\r\n   h\r\n");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), "abcdef\r\ngh\r\nijklmn\r\n");
  // A box paste over rows of different lengths.
  ed->SetText("abcdef\r\ngh\r\ng");
  QApplication::clipboard()->clear();
  ed->SetRowCol(0, 2);
  ed->SetSelTextBox("12\r\n34");
  EXPECT_EQ(ed->Text(), "ab12cdef\r\ngh34\r\ng");
  ed->SetText("abcdef\r\ng");
  ed->SetRowCol(0, 2);
  ed->SetSelTextBox("12\r\n34");
  EXPECT_EQ(ed->Text(), "ab12cdef\r\ng 34\r\n");
}

TEST_F(EditorFixture, MouseClickShiftClickAndDrag) {
  ed->SetText("select a from t\r\nwhere x = 1\r\norder by 1");
  Click(1, 2);
  EXPECT_EQ(ed->Row(), 1);
  EXPECT_EQ(ed->Col(), 2);
  Click(2, 5, Qt::ShiftModifier);
  EXPECT_TRUE(ed->Selected());
  EXPECT_EQ(ed->SelText(), "ere x = 1\r\norder");
  // Dragging with the button held selects.
  QTest::mousePress(ed->viewport(), Qt::LeftButton, {}, At(0, 0));
  QTest::mouseMove(ed->viewport(), At(0, 6));
  QTest::mouseRelease(ed->viewport(), Qt::LeftButton, {}, At(0, 6));
  EXPECT_EQ(ed->SelText(), "select");
  // Dragging the selection moves it.
  QTest::mousePress(ed->viewport(), Qt::LeftButton, {}, At(0, 2));
  QTest::mouseMove(ed->viewport(), At(0, 10));
  QTest::mouseMove(ed->viewport(), At(0, 15));
  QTest::mouseRelease(ed->viewport(), Qt::LeftButton, {}, At(0, 15));
  EXPECT_EQ(ed->RowString(0), " a from tselect");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed->RowString(0), "select a from t");
  // A click in the line-number bar selects the whole row.
  ed->Leftbar().SetVisible(true);
  QTest::mouseClick(ed->viewport(), Qt::LeftButton, {}, QPoint(3, At(1, 0).y()));
  EXPECT_EQ(ed->SelText(), "where x = 1\r\n");
}

TEST_F(EditorFixture, SearchForwardBackwardAndHitText) {
  ed->SetText("select a from t\r\nselect b from u\r\n");
  EXPECT_TRUE(ed->Search("FROM", sfrDown));
  EXPECT_EQ(ed->SelText(), "from");
  EXPECT_EQ(ed->SelStart(), 9);
  EXPECT_TRUE(ed->Search("from", sfrDown));
  EXPECT_EQ(ed->SelStart(), 26);
  EXPECT_FALSE(ed->Search("from", sfrDown));
  EXPECT_EQ(ed->SelStart(), 26);
  EXPECT_TRUE(ed->Search("from", 0));
  EXPECT_EQ(ed->SelStart(), 9);
  EXPECT_FALSE(ed->Search("from", 0));
  EXPECT_FALSE(ed->Search("", sfrDown));
  // Backward from the empty line after the final line break.
  ed->CleanSelection();
  ed->SetRowCol(2, 0);
  EXPECT_TRUE(ed->Search("select", 0));
  EXPECT_EQ(ed->Row(), 1);
}

TEST_F(EditorFixture, CopyWithoutSelectionLeavesClipboard) {
  QApplication::clipboard()->setText("keep");
  ed->SetText("abc");
  Key(Qt::Key_C, Qt::ControlModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "keep");
  EXPECT_EQ(ed->Text(), "abc");
}

TEST_F(EditorFixture, OverwriteAndFreeCaret) {
  ed->SetText("abcd");
  ed->SetRowCol(0, 1);
  ed->SetOverWrite(true);
  Keys("XY");
  EXPECT_EQ(ed->Text(), "aXYd");
  ed->SetText("abcd");
  ed->SetRowCol(0, 1);
  Keys("XYZW");
  EXPECT_EQ(ed->Text(), "aXYZW");
  ed->SetOverWrite(false);
  ed->SetText("abc");
  ed->SetRowCol(0, 6);
  Keys("x");
  EXPECT_EQ(ed->Text(), "abc   x");
  EXPECT_EQ(ed->Col(), 7);
}

// Code assist goes to the owner window with the caret's position.
struct AssistTarget : QObject {
  int count = 0;
  QPoint at;
  bool event(QEvent* e) override {
    if (e->type() == ui::WM_CODEASSIST) {
      auto* m = static_cast<ui::MessageEvent*>(e);
      ++count;
      at = QPoint(int(m->wParam), int(m->lParam));
      return true;
    }
    return QObject::event(e);
  }
};

TEST_F(EditorFixture, CodeAssistRequests) {
  AssistTarget t;
  ed->SetCodeAssistTarget(&t);
  ed->CodeAssistCallOfDot = true;
  Keys("emp.");
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.at, ed->CaretPixelPos());
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(ed->Text(), "emp.");
  ed->SetReadOnly(true);
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(t.count, 2);
  Key(Qt::Key_F6);
  EXPECT_EQ(t.count, 3);
}

TEST_F(EditorFixture, IndentAndCommentToggle) {
  ed->SetText("a\r\n  --b\r\n");
  ed->SetRowCol(0, 0);
  ed->StartSelection();
  ed->SetRowCol(1, 5);
  ed->UpdateSelection();
  ed->SelCommentOut();
  EXPECT_EQ(ed->Text(), "--a\r\n--  --b\r\n");
  ed->SelCommentOut();
  EXPECT_EQ(ed->Text(), "a\r\n  --b\r\n");
  ed->CleanSelection();
  ed->SetText("x\r\n");
  ed->SelCommentOut();
  EXPECT_EQ(ed->Text(), "--x\r\n");
  // Tab on two rows indents both; Shift+Tab takes it back.
  ed->Caret().SoftTab = true;
  ed->Caret().SetTabSpaceCount(4);
  ed->SetText("a\r\nb\r\nc");
  ed->SetRowCol(0, 0);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Tab);
  EXPECT_EQ(ed->Text(), "    a\r\n    b\r\nc");
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(ed->Text(), "a\r\nb\r\nc");
}

TEST_F(EditorFixture, RowMarks) {
  ed->SetText("a\r\nb\r\nc\r\nd\r\ne\r\nf");
  ed->PutRowMark(1, 3);
  ed->PutRowMark(5, 3);
  EXPECT_EQ(ed->GetListRowMarks(1), 0);
  EXPECT_EQ(ed->GetListRowMarks(5), 1 << 3);
  ed->PutRowMark(2, 12);
  ed->PutRowMark(4, 12);
  EXPECT_EQ(ed->GetListRowMarks(2), 1 << 12);
  ed->GotoRowMark(3);
  EXPECT_EQ(ed->Row(), 5);
  EXPECT_EQ(ed->GetLineNumberCount(), 6);
  ed->SetText("a\r\n");
  EXPECT_EQ(ed->GetLineNumberCount(), 2);
}

TEST_F(EditorFixture, WordUnderPoint) {
  ed->SetText("SELECT name FROM t");
  EXPECT_EQ(ed->WordFromPos(At(0, 8)), "name");
  ed->SelectWordFromPos(At(0, 8));
  EXPECT_EQ(ed->SelText(), "name");
  EXPECT_EQ(ed->Col(), 11);
  EXPECT_EQ(ed->WordFromPos(At(0, 30)), "");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(EditorFixture, WordWrapLinesAndRows) {
  ed->WrapOption().SetWrapByte(20);
  ed->SetWordWrap(true);
  ed->SetText(QString(45, 'a') + "\r\nshort");
  EXPECT_EQ(ed->ListCount(), 4);
  EXPECT_EQ(ed->LineCount(), 2);
  EXPECT_EQ(ed->Lines(), (QStringList{QString(45, 'a'), "short"}));
  EXPECT_EQ(ed->RowToLines(3), 1);
  EXPECT_EQ(ed->LinesToRow(1), 3);
  // Typing in the second row of the wrapped line re-wraps only that line.
  ed->SetRowCol(1, 0);
  Keys("XY");
  EXPECT_EQ(ed->Line(0), QString(20, 'a') + "XY" + QString(25, 'a'));
  EXPECT_EQ(ed->RowString(1), "XY" + QString(18, 'a'));
  EXPECT_EQ(ed->Row(), 1);
  EXPECT_EQ(ed->Col(), 2);
  // Backspace at column 0 of a continuation row removes the last character above.
  ed->SetRowCol(1, 0);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ed->Line(0), QString(19, 'a') + "XY" + QString(25, 'a'));
  ed->PutLine(1, "changed");
  EXPECT_EQ(ed->Lines().value(1), "changed");
  ed->SetWordWrap(false);
  EXPECT_EQ(ed->ListCount(), 2);
}

TEST_F(EditorFixture, LinesAdapter) {
  ed->SetText("a");
  EXPECT_EQ(ed->AddLine("b"), 1);
  EXPECT_EQ(ed->Text(), "a\r\nb");
  ed->InsertLine(0, "z");
  EXPECT_EQ(ed->Text(), "z\r\na\r\nb");
  ed->DeleteLine(1);
  EXPECT_EQ(ed->Text(), "z\r\nb");
  ed->SetText("only");
  ed->DeleteLine(0);
  EXPECT_EQ(ed->ListCount(), 0);
  EXPECT_EQ(ed->Text(), "");
  ed->SetText("x\r\n");
  EXPECT_EQ(ed->AddLine("y"), 1);
  EXPECT_EQ(ed->Text(), "x\r\ny\r\n");
  EXPECT_TRUE(ed->CanUndo());
}

TEST_F(EditorFixture, EditControlOperations) {
  ed->SetText("ab\r\ncd\r\nef");
  EXPECT_EQ(ed->LineFromChar(5), 1);
  EXPECT_EQ(ed->LineFromChar(99), 2);
  EXPECT_EQ(ed->LineIndex(2), 8);
  EXPECT_EQ(ed->LineIndex(3), -1);
  EXPECT_EQ(ed->LineLength(8), 2);
  EXPECT_EQ(ed->GetTextLen(), 10);
  EXPECT_EQ(ed->PosFromChar(5), At(1, 1) - QPoint(1, 2));
  EXPECT_EQ(ed->CharFromPos(At(1, 1)), 5);
  ed->ReplaceSel("X");
  EXPECT_EQ(ed->Text(), "Xab\r\ncd\r\nef");
}

TEST_F(EditorFixture, TwoViewsOfOneText) {
  TEditor other;
  other.resize(300, 200);
  ed->SetText("shared");
  other.ExchangeList(ed.get());
  EXPECT_EQ(other.Text(), "shared");
  other.SetRowCol(0, 6);
  other.PutStringToLine("!");
  EXPECT_EQ(ed->Text(), "shared!");
}

TEST_F(EditorFixture, TabsAndCaretColumns) {
  ed->SetText("a\tb");
  ed->SetRowCol(0, 3);  // inside the tab: back to the tab's column
  EXPECT_EQ(ed->Col(), 1);
  Key(Qt::Key_Right);
  EXPECT_EQ(ed->Col(), 8);
  ed->SetText(QString::fromUtf16(u"あい"));
  ed->SetRowCol(0, 1);
  EXPECT_EQ(ed->Col(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(ed->Col(), 2);
}

}  // namespace
}  // namespace kx

#include "editor/editorprop.h"

namespace kx {
namespace {

TEST_F(EditorFixture, PropertySetOntoEditors) {
  TEditorProp prop;
  int colour = 0, hit = 0;
  prop.OnColorChange = [&] { ++colour; };
  prop.OnHitStyleChange = [&] { ++hit; };
  ed->SetColor(0x00FF00);
  ed->SetHitStyle(hsDraw);
  prop.Assign(*ed);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(prop.HitStyle(), hsDraw);
  prop.SetScrollBars(prop.ScrollBars());
  // Word wrap on with a new width re-wraps an unwrapped editor once, with that width.
  ed->SetText(QString(50, 'a'));
  prop.WrapOption.SetWrapByte(20);
  prop.SetWordWrap(true);
  prop.AssignTo(*ed);
  EXPECT_EQ(ed->ListCount(), 3);
  // Applying the same settings again keeps the undo history.
  Keys("x");
  ASSERT_TRUE(ed->CanUndo());
  prop.Caret.SetTabSpaceCount(4);
  prop.AssignTo(*ed);
  EXPECT_TRUE(ed->CanUndo());
  EXPECT_EQ(ed->Caret().TabSpaceCount(), 4);
  // A set copied to another set takes the file extensions too.
  TEditorProp other;
  prop.FileExtList = {"sql"};
  other.Assign(prop);
  EXPECT_EQ(other.FileExtList, QStringList{"sql"});
}

}  // namespace
}  // namespace kx

#include <QTimer>

namespace kx {
namespace {

TEST_F(EditorFixture, CodeAssistDelayDroppedWhenTheCaretMoves) {
  AssistTarget t;
  ed->SetCodeAssistTarget(&t);
  ed->CodeAssistCallOfDot = true;
  ed->CodeAssistDelayShow = true;
  ed->CodeAssistDelayTime = 300;
  ed->SetText("emp");
  ed->SetRowCol(0, 3);
  QTimer::singleShot(30, ed.get(), [this] { QTest::keyClick(ed.get(), Qt::Key_Left); });
  Keys(".");
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(ed->Text(), "emp.");
  ed->SetRowCol(0, 4);
  Keys(".");
  EXPECT_EQ(t.count, 1);
}

TEST_F(EditorFixture, BackspaceUnindentsToTheLineAbove) {
  ed->Caret().BackSpaceUnIndent = true;
  ed->SetText("    x\r\n        ");
  ed->SetRowCol(1, 8);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(ed->Col(), 4);
  EXPECT_EQ(ed->RowString(1), "    ");
  // Shift+Enter opens a line above with the line's indentation.
  ed->SetText("  abc");
  ed->SetRowCol(0, 4);
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(ed->Text(), "  \r\n  abc");
  EXPECT_EQ(ed->Row(), 0);
  EXPECT_EQ(ed->Col(), 2);
  // Shift+Enter with a selection changes nothing.
  ed->SelectAll();
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(ed->Text(), "  \r\n  abc");
}

}  // namespace
}  // namespace kx
