// The program's SQL editor and its code-assist popup, driven as a user
// drives them; code assist end to end against the stand-in's sample schema.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "editor/codeassistpopup.h"
#include "editor/kxmemo.h"
#include "editor/macrolist.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sqltext/codeassist.h"
#include "support/responder.h"

namespace kx {
namespace {

// The window an editor asks for code assist: answers as the editor frame does.
class MemoAssistHost : public QWidget {
 public:
  // The editor that ShowCodeAssist fills. The fixture sets it before showing the host, and event
  // reads it only when a query is present.
  TkxMemo* memo = nullptr;
  // In MemoFixture this stays null, so requests are only counted. MemoSampleFixture points it at a
  // query on the sample database so that a request opens a real popup.
  db::Query* query = nullptr;
  // Counts every code-assist message, including the ones ignored for lack of a query. Tests read
  // it to see whether the editor asked again, for example after a dot.
  int requests = 0;

 protected:
  // The message's wParam and lParam reach ShowCodeAssist as two ints. The message is consumed
  // whether or not a popup was shown, and every other event goes on to QWidget.
  bool event(QEvent* e) override {
    if (e->type() == ui::WM_CODEASSIST) {
      ++requests;
      if (query) {
        auto* m = static_cast<ui::MessageEvent*>(e);
        // The schema name SCOTT matches the user that MemoSampleFixture logs in as.
        ShowCodeAssist(*memo, this, *query, QStringLiteral("SCOTT"), 190000, false, int(m->wParam), int(m->lParam));
      }
      return true;
    }
    return QWidget::event(e);
  }
};

// A 700 by 400 host with an editor filling it, shown and focused so that key clicks reach the
// editor. The right-edge arithmetic in PopupNearTheRightEdgeMovesLeft depends on this 700.
struct MemoFixture : ::testing::Test {
  std::unique_ptr<MemoAssistHost> host;
  TkxMemo* memo = nullptr;
  void SetUp() override {
    host = std::make_unique<MemoAssistHost>();
    host->resize(700, 400);
    memo = new TkxMemo(host.get());
    memo->setGeometry(0, 0, 700, 400);
    host->memo = memo;
    host->show();
    memo->setFocus();
  }
  void TearDown() override {
    // Closing the popup first stores its size in the editor's CASize. The posted deferred
    // deletions are then flushed while the host and its editor still exist.
    memo->CloseCodeAssist();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.reset();
  }
  // Maps a text row and column to a viewport point. It subtracts the scrolled-off TopRow and
  // TopCol and adds the margins, and the +2 puts the point inside the row rather than on its top
  // edge. For row 0, column 3, unscrolled, x is LeftMargin + 3 * ColWidth.
  QPoint At(int row, int col) const {
    return QPoint(memo->LeftMargin() + (col - memo->TopCol()) * memo->ColWidth(),
                  memo->TopMargin() + (row - memo->TopRow()) * memo->RowHeight() + 2);
  }
  // Builds a popup directly at (10,10), without a request through the host. Its two columns take
  // the editor's remembered widths. Caption, sub-item and image lists are kept parallel, one entry
  // per name. A non-empty typed text is set as the buffer before ShowItems, so only the matching
  // names are listed.
  TkxCodeAssist* Popup(const QStringList& names, const QString& typed = QString()) {
    auto* p = static_cast<TkxCodeAssist*>(memo->CreateCodeAssist(host.get(), 10, 10));
    p->AddColumn("name", memo->CodeAssistColumnWidth(0), true);
    p->AddColumn("kind", memo->CodeAssistColumnWidth(1), true);
    for (const QString& n : names) {
      p->CaptionList() << n;
      p->SubItemList() << "TABLE";
      p->ImageList().push_back(-1);
    }
    if (!typed.isEmpty()) p->SetBuffer(typed);
    p->ShowItems();
    p->ShowAndFocus();
    return p;
  }
  // Reads the first column of the rows loaded in the tree. This can be fewer than MatchCount while
  // rows are loaded lazily.
  QStringList Rows(TkxCodeAssist* p) const {
    QStringList r;
    for (int i = 0; i < p->topLevelItemCount(); ++i) r << p->topLevelItem(i)->text(0);
    return r;
  }
};

TEST_F(MemoFixture, SavedTextAndEmptiness) {
  memo->SetText("select 1 from dual");
  EXPECT_TRUE(memo->IsChanged());
  memo->Save();
  EXPECT_FALSE(memo->IsChanged());
  QTest::keyClicks(memo, "x");
  EXPECT_TRUE(memo->IsChanged());
  EXPECT_FALSE(memo->IsNull());
  // The text holds only blanks, tabs and CR LF, which IsNull treats as empty even though the text
  // is not.
  memo->SetText("  \r\n\t \r\n");
  EXPECT_TRUE(memo->IsNull());
}

TEST_F(MemoFixture, TokenAtTheCaret) {
  const struct {
    const char* text;
    int col;
    const char* token;
  } cases[] = {
      {"select * from SCOTT.", 20, "SCOTT."},
      {"select * from SCOTT.", 0, ""},
      {"select count(", 13, ""},
      {"x = .", 5, "."},
      {"'a.csv'.", 8, "."},
  };
  // The column is the caret boundary. Column 0 and a caret right after "(" give no token, while a
  // dot after a blank or after a quote gives just ".".
  for (const auto& c : cases) {
    memo->SetText(c.text);
    memo->SetRowCol(0, c.col);
    EXPECT_EQ(memo->GetCodeAssistToken(), QString::fromUtf8(c.token)) << c.text;
  }
}

TEST_F(MemoFixture, DoubleClickSelectsTheDelimitedWord) {
  memo->SetText("a.b+c");
  // Column 3 is right after b, and "." and "+" delimit it, so only b is selected.
  memo->SelectFromPos(At(0, 3), false, false);
  EXPECT_EQ(memo->TEditor::SelText(), "b");
  memo->CleanSelection();
  memo->SelectFromPos(At(0, 2), true, true);  // right after the dot
  EXPECT_FALSE(memo->TEditor::Selected());
}

TEST_F(MemoFixture, JumpClampsAndPlacesTheCaret) {
  QStringList lines;
  for (int i = 1; i <= 30; ++i) lines << QString("line %1").arg(i);
  memo->SetText(lines.join("\r\n"));
  // Jump takes a 1-based line number and clamps it. Jump(1) gives row 0, Jump(500) on 30 lines
  // gives the last row 29 at column 0, and Jump(15) gives row 14.
  memo->Jump(1);
  EXPECT_EQ(memo->Row(), 0);
  memo->Jump(500);
  EXPECT_EQ(memo->Row(), 29);
  EXPECT_EQ(memo->Col(), 0);
  memo->Jump(15);
  EXPECT_EQ(memo->Row(), 14);
  EXPECT_EQ(memo->FirstLineNumber(), 1);
}

TEST_F(MemoFixture, BookmarksToggleAndMove) {
  QStringList lines;
  for (int i = 0; i < 12; ++i) lines << QString("l%1").arg(i);
  memo->SetText(lines.join("\r\n"));
  EXPECT_FALSE(memo->UsingRowMark());
  // Marks 0 to 9 are handed out in order to rows 0 to 9. The eleventh row, 10, takes mark 0 from
  // row 0. GetListRowMarks returns a bit mask, hence 1 for mark 0 and 1 << 5 for mark 5.
  for (int r = 0; r < 11; ++r) {
    memo->SetRowCol(r, 1);
    memo->SetRowMark();
  }
  EXPECT_TRUE(memo->UsingRowMark());
  EXPECT_EQ(memo->GetListRowMarks(0), 0);  // number 0 moved to row 10
  EXPECT_EQ(memo->GetListRowMarks(10), 1);
  EXPECT_EQ(memo->GetListRowMarks(5), 1 << 5);
  memo->SetRowCol(5, 0);
  memo->SetRowMark();  // frees 5
  EXPECT_EQ(memo->GetListRowMarks(5), 0);
  // The number freed on row 5 is reused first, so row 11 gets mark 5 rather than another.
  memo->SetRowCol(11, 0);
  memo->SetRowMark();
  EXPECT_EQ(memo->GetListRowMarks(11), 1 << 5);
  // From row 4, column 2, NextRowMark skips the freed row 5 and lands on row 6 at column 0.
  // PrevRowMark then finds row 4's own mark.
  memo->SetRowCol(4, 2);
  memo->NextRowMark();
  EXPECT_EQ(memo->Row(), 6);
  EXPECT_EQ(memo->Col(), 0);
  memo->PrevRowMark();
  EXPECT_EQ(memo->Row(), 4);
  memo->SetRowCol(0, 0);
  // Row 0 lost its mark to row 10, so there is no mark above and the search does not wrap.
  memo->PrevRowMark();  // nothing above: stays
  EXPECT_EQ(memo->Row(), 0);
}

TEST_F(MemoFixture, UndoAndRedoRespectReadOnly) {
  QTest::keyClicks(memo, "ab");
  memo->SetReadOnly(true);
  // Read only blocks Undo, so "ab" stays.
  memo->Undo();
  EXPECT_EQ(memo->Text(), "ab");
  memo->SetReadOnly(false);
  memo->Undo();
  EXPECT_NE(memo->Text(), "ab");
  memo->SetReadOnly(true);
  // Redo is blocked under read only as well, so the undone text is not brought back.
  memo->Redo();
  EXPECT_NE(memo->Text(), "ab");
}

TEST_F(MemoFixture, PopupFiltersAsTheUserTypes) {
  memo->SetText("select * from em");
  memo->SetRowCol(0, 16);
  // Only names starting with "em" are listed, case ignored and in list order, and the first one is
  // focused.
  auto* p = Popup({"EMP", "EMPLOYEES", "DEPT"}, "em");
  EXPECT_EQ(Rows(p), (QStringList{"EMP", "EMPLOYEES"}));
  EXPECT_EQ(p->currentItem()->text(0), "EMP");
  // Keys typed in the popup also reach the editor and narrow the list: p keeps both names, l
  // leaves only EMPLOYEES.
  QTest::keyClick(p, Qt::Key_P);
  EXPECT_EQ(Rows(p), (QStringList{"EMP", "EMPLOYEES"}));
  QTest::keyClick(p, Qt::Key_L);
  EXPECT_EQ(Rows(p), (QStringList{"EMPLOYEES"}));
  EXPECT_EQ(memo->Text(), "select * from empl");  // the editor got the letters too
  // Return replaces the typed "empl" with the focused caption and closes the popup.
  QTest::keyClick(p, Qt::Key_Return);
  EXPECT_EQ(memo->Text(), "select * from EMPLOYEES");
  EXPECT_EQ(memo->CodeAssist(), nullptr);
}

TEST_F(MemoFixture, PopupLoadsRowsLazily) {
  QStringList names;
  // The zero-padded format gives names T000 to T249, in sorted order.
  for (int i = 0; i < 250; ++i) names << QString("T%1").arg(i, 3, 10, QChar('0'));
  auto* p = Popup(names);
  // Only the first 100 rows are loaded, while MatchCount counts all 250. PageDown loads 8 more,
  // Down one more, and End loads the rest.
  EXPECT_EQ(p->topLevelItemCount(), 100);
  EXPECT_EQ(p->MatchCount(), 250);
  QTest::keyClick(p, Qt::Key_PageDown);
  EXPECT_EQ(p->topLevelItemCount(), 108);
  QTest::keyClick(p, Qt::Key_Down);
  EXPECT_EQ(p->topLevelItemCount(), 109);
  QTest::keyClick(p, Qt::Key_End);
  EXPECT_EQ(p->topLevelItemCount(), 250);
}

TEST_F(MemoFixture, AcceptReplacesTheWholeWordAroundTheCaret) {
  memo->SetText("select EMP from t");
  // Accepting replaces the whole word around the caret, both EM on its left and P on its right,
  // instead of inserting at the caret.
  memo->SetRowCol(0, 9);  // between M and P
  auto* p = Popup({"EMPLOYEES", "DEPT"});
  p->AcceptFocused();
  EXPECT_EQ(memo->Text(), "select EMPLOYEES from t");
}

TEST_F(MemoFixture, DotAcceptsAndAsksAgain) {
  // With CodeAssistCallOfDot set, a period typed in the popup accepts the focused SCOTT, adds the
  // dot and sends one new request. The host has no query here, so it only counts that request.
  memo->CodeAssistCallOfDot = true;
  memo->SetText("from ");
  memo->SetRowCol(0, 5);
  auto* p = Popup({"SCOTT", "SYS"});
  QTest::keyClick(p, Qt::Key_Period);
  EXPECT_EQ(memo->Text(), "from SCOTT.");
  EXPECT_EQ(host->requests, 1);  // the dot asked for code assist again
}

TEST_F(MemoFixture, EscapeAndBackspaceClose) {
  memo->SetText("from x");
  memo->SetRowCol(0, 6);
  auto* p = Popup({"EMP", "DEPT"});
  // Escape closes the popup without touching the text.
  QTest::keyClick(p, Qt::Key_Escape);
  EXPECT_EQ(memo->CodeAssist(), nullptr);
  EXPECT_EQ(memo->Text(), "from x");
  p = Popup({"EMP", "DEPT"});
  // Backspace closes the popup and also deletes the character left of the caret, the x.
  QTest::keyClick(p, Qt::Key_Backspace);
  EXPECT_EQ(memo->CodeAssist(), nullptr);
  EXPECT_EQ(memo->Text(), "from ");
}

TEST_F(MemoFixture, CandidatesGoInAsOracleReadsThem) {
  memo->SetReserveWordList({"where"});
  auto* p = Popup({"x"});
  p->SetReservedWords({"SELECT", "sysdate"});
  // Mixed case, hyphens and blanks get double quotes, an inner quote is doubled, and all-upper
  // names, "*" and reserved words of either list go in as they are. SetUseLowerName changes none
  // of these results.
  for (bool lower : {false, true}) {
    p->SetUseLowerName(lower);
    EXPECT_EQ(p->InsertText("Emp_Data"), "\"Emp_Data\"") << lower;
    EXPECT_EQ(p->InsertText("EMP"), "EMP") << lower;
    EXPECT_EQ(p->InsertText("MY-TABLE"), "\"MY-TABLE\"") << lower;
    EXPECT_EQ(p->InsertText("A B"), "\"A B\"") << lower;
    EXPECT_EQ(p->InsertText("sysdate"), "sysdate") << lower;
    EXPECT_EQ(p->InsertText("O\"X"), "\"O\"\"X\"") << lower;
    EXPECT_EQ(p->InsertText("*"), "*") << lower;
    EXPECT_EQ(p->InsertText("where"), "where") << lower;  // the editor's own reserved words
  }
}

TEST_F(MemoFixture, PopupSizeIsRememberedPerEditor) {
  auto* p = Popup({"EMP", "DEPT"});
  // A new popup starts at 400 by 200.
  EXPECT_EQ(p->size(), QSize(400, 200));
  p->resize(320, 180);
  p->setColumnWidth(0, 150);
  // Closing saves the popup's size and column widths into this editor's CASize, and the next popup
  // of the same editor reuses them.
  memo->CloseCodeAssist();
  EXPECT_EQ(memo->CASize.Width, 320);
  EXPECT_EQ(memo->CASize.Height, 180);
  EXPECT_EQ(memo->CASize.ColumnWidth.at(0), 150);
  p = Popup({"EMP", "DEPT"});
  EXPECT_EQ(p->size(), QSize(320, 180));
  EXPECT_EQ(p->columnWidth(0), 150);
  TkxMemo other;
  // CASize belongs to each editor, so a separate editor still starts at the default width.
  EXPECT_EQ(other.CASize.Width, 400);
}

TEST_F(MemoFixture, PopupNearTheRightEdgeMovesLeft) {
  auto* p = static_cast<TkxCodeAssist*>(memo->CreateCodeAssist(host.get(), 600, 10));
  // 600 + 400 - 700 + 30 = 330 pixels too far right.
  EXPECT_EQ(p->x(), 600 - 330);
  // Straight from CreateCodeAssist the height is 150. The 200 in PopupSizeIsRememberedPerEditor is
  // measured after ShowItems and ShowAndFocus.
  EXPECT_EQ(p->height(), 150);
}

TEST_F(MemoFixture, ScrollingClosesThePopup) {
  QStringList lines;
  // 100 lines make the text taller than the 400-pixel editor, so the page step really scrolls.
  for (int i = 0; i < 100; ++i) lines << "x";
  memo->SetText(lines.join("\r\n"));
  Popup({"EMP", "DEPT"});
  QTest::keyClick(memo->CodeAssistPopup(), Qt::Key_E);  // typed on: the popup stays
  EXPECT_NE(memo->CodeAssist(), nullptr);
  memo->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(memo->CodeAssist(), nullptr);
}

TEST_F(MemoFixture, ClickAndRightButtonCloseThePopup) {
  memo->SetText("select 1 from dual");
  auto* p = Popup({"EMP", "DEPT"});
  p->resize(300, 160);
  // A right click closes the popup and still saves the size it was given.
  QTest::mouseClick(memo->viewport(), Qt::RightButton, Qt::NoModifier, At(0, 2));
  EXPECT_EQ(memo->CodeAssist(), nullptr);
  EXPECT_EQ(memo->CASize.Width, 300);
  Popup({"EMP", "DEPT"});
  // A left click closes the popup without changing the text.
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 4));
  EXPECT_EQ(memo->CodeAssist(), nullptr);
  EXPECT_EQ(memo->Text(), "select 1 from dual");
}

TEST_F(MemoFixture, FocusResetsTheSelectionMode) {
  memo->DefaultSelectMode = smLine;
  // SetBoxSelection turns on both box mode and the KeyDownAltKey flag, and a focus-out turns both
  // off again.
  memo->SetBoxSelection(true);
  EXPECT_TRUE(memo->BoxSelection());
  EXPECT_TRUE(memo->KeyDownAltKey);
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(memo, &out);
  EXPECT_FALSE(memo->BoxSelection());
  EXPECT_FALSE(memo->KeyDownAltKey);
}

TEST_F(MemoFixture, CaseChangeOfTheSelection) {
  memo->SetText("select ename\r\nfrom emp");
  // Start 7 and length 11 cover "ename\r\nfrom": 5 + 2 + 4, so the CR LF counts as two characters.
  memo->TEditor::SetSelStart(7);
  memo->TEditor::SetSelLength(11);
  memo->SelUpperCase();
  EXPECT_EQ(memo->Text(), "select ENAME\r\nFROM emp");
  // The case change keeps the selection length.
  EXPECT_EQ(memo->TEditor::SelLength(), 11);
  memo->SelLowerCase();
  EXPECT_EQ(memo->Text(), "select ename\r\nfrom emp");
  // Read only blocks the case change, so the lower-case text stays.
  memo->SetReadOnly(true);
  memo->SelUpperCase();
  EXPECT_EQ(memo->Text(), "select ename\r\nfrom emp");
}

TEST_F(MemoFixture, MacroRecordedInOneEditorPlaysInAnother) {
  memo->BeginMacroRec();
  EXPECT_EQ(memo->MacroStatus(), int(msRecording));
  QTest::keyClicks(memo, "abc");
  memo->EndMacroRec();
  EXPECT_EQ(memo->Text(), "abc");
  EXPECT_EQ(memo->MacroStatus(), int(msWaiting));
  TkxMemo second(host.get());
  // The second editor plays back what the first recorded, without any recording of its own, and
  // playing leaves the first editor's text alone.
  second.ExecMacro();
  EXPECT_EQ(second.Text(), "abc");
  EXPECT_EQ(memo->Text(), "abc");
}

// --- Search -------------------------------------------------------------------

TEST_F(MemoFixture, FindAgainWrapsOnlyWhenAsked) {
  memo->SetText("abc\r\nxyz\r\nqqq");
  // "abc" lies only on row 0 and the caret is on row 2. Here a hit returns 6 and a miss returns 7.
  memo->SetRowCol(2, 0);
  memo->SearchValue = "abc";
  memo->NotFindMsg = true;
  // The responder expects one message box containing the search text, and pending() dropping to 0
  // shows it was shown.
  test::Responder::instance().message(QStringLiteral("「abc」"));
  EXPECT_EQ(memo->NextSearchResult(), 7);
  EXPECT_EQ(test::Responder::instance().pending(), 0);
  memo->NotFindMsg = false;
  EXPECT_EQ(memo->NextSearchResult(), 7);  // and no message
  memo->Research = true;
  // Research makes the search wrap, so it finds row 0.
  EXPECT_EQ(memo->NextSearchResult(), 6);
  EXPECT_EQ(memo->Row(), 0);
  memo->SearchValue.clear();
  // An empty search value finds nothing.
  EXPECT_EQ(memo->NextSearchResult(), 7);
}

// Replacing "a" with "aa" over "aaa" gives six a's, so each inserted text is passed over and not
// searched again.
TEST_F(MemoFixture, ReplaceAllDoesNotFindTheReplacementAgain) {
  memo->SetText("aaa");
  // When the replace dialog opens, the responder fills its boxes by object name and clicks Replace
  // All.
  test::Responder::instance().dialog("frmEditReplace", [](QDialog& d) {
    d.findChild<QComboBox*>("cmbSearch")->setEditText("a");
    d.findChild<QComboBox*>("cmbReplace")->setEditText("aa");
    d.findChild<QPushButton*>("btnAllReplace")->click();
    return d.result();
  });
  memo->ShowReplaceDialog();
  EXPECT_EQ(memo->Text(), "aaaaaa");
}

TEST_F(MemoFixture, FindDialogCancelKeepsTheSearchText) {
  memo->SetText("one two one");
  memo->SearchValue = "two";
  test::Responder::instance().dialog("frmEditSearch", [](QDialog& d) {
    d.findChild<QComboBox*>("cmbSearch")->setEditText("zzz");
    d.findChild<QPushButton*>("btnCancel")->click();
    return d.result();
  });
  // Cancel leaves SearchValue as it was, even though the box was edited.
  memo->ShowSearchDialog();
  EXPECT_EQ(memo->SearchValue, "two");
  test::Responder::instance().dialog("frmEditSearch", [](QDialog& d) {
    d.findChild<QComboBox*>("cmbSearch")->setEditText("one");
    d.findChild<QCheckBox*>("chkMatchCase")->setChecked(false);
    d.findChild<QCheckBox*>("chkWholeWord")->setChecked(false);
    d.findChild<QPushButton*>("btnFindNext")->click();
    return d.result();
  });
  // Find Next stores the new text and selects the first hit, so the next search selects the second
  // "one" at offset 8.
  memo->ShowSearchDialog();
  EXPECT_EQ(memo->SearchValue, "one");
  EXPECT_EQ(memo->HitText(), "one");  // every occurrence highlighted
  EXPECT_EQ(memo->NextSearchResult(), 6);
  EXPECT_EQ(memo->TEditor::SelStart(), 8);
}

TEST_F(MemoFixture, FindAgainWithARegularExpressionAndWholeWords) {
  memo->SetText("select empno,\r\n  emp.ename from emp");
  memo->SearchValue = "e[a-z]+o";
  memo->SearchOptions = sfrRegExp;
  // The regular expression first matches "empno" at offset 7, length 5.
  EXPECT_EQ(memo->NextSearchResult(), 6);
  EXPECT_EQ(memo->TEditor::SelStart(), 7);
  EXPECT_EQ(memo->TEditor::SelLength(), 5);
  memo->SetRowCol(0, 0);
  memo->SearchValue = "emp";
  memo->SearchOptions = sfrWholeWord;
  EXPECT_EQ(memo->NextSearchResult(), 6);
  EXPECT_EQ(memo->Row(), 1);  // empno is no whole word; emp before the dot is
  EXPECT_EQ(memo->NextSearchResult(), 6);
  // Row 0 "select empno," is 13 characters plus CR LF, so 15. On row 1 the last "emp" starts 17
  // characters in, after "  emp.ename from ".
  EXPECT_EQ(memo->TEditor::SelStart(), 15 + 17);
  // No whole-word "emp" is left, and the search does not wrap.
  EXPECT_EQ(memo->NextSearchResult(), 7);
}

// --- Code assist on the sample schema ---------------------------------------------

struct MemoSampleFixture : MemoFixture {
  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
  std::unique_ptr<db::Query> query;
  // Registers a sample server under a name and logs in to it as SCOTT/TIGER. The host gets a
  // query, so code-assist requests open popups filled from that schema. CodeAssistCallOfDot makes
  // a typed dot ask for code assist.
  void SetUp() override {
    MemoFixture::SetUp();
    server = db::sim::makeSampleServer();
    name = QStringLiteral("EDFRAME_SAMPLE");
    db::sim::Server::registerDatabase(name, server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=") + name);
    conn.open();
    query = std::make_unique<db::Query>(&conn);
    host->query = query.get();
    memo->CodeAssistCallOfDot = true;
  }
  void TearDown() override {
    // The base closes the popup and drops the host first. Then the query goes before the
    // connection it runs on, and the database is unregistered last.
    MemoFixture::TearDown();
    query.reset();
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
};

TEST_F(MemoSampleFixture, TypingTableDotListsItsColumns) {
  // Typing the dot sends exactly one request. The popup lists "*" and then EMP's columns in table
  // order.
  QTest::keyClicks(memo, "select * from EMP where EMP.");
  auto* p = memo->CodeAssistPopup();
  ASSERT_EQ(host->requests, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->CaptionList(),
            (QStringList{"*", "EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}));
  QTest::keyClicks(p, "sa");
  EXPECT_EQ(Rows(p), QStringList{"SAL"});
  QTest::keyClick(p, Qt::Key_Return);
  EXPECT_EQ(memo->Text(), "select * from EMP where EMP.SAL");
}

TEST_F(MemoSampleFixture, TypedQualifiersOpenTheRightCandidates) {
  const struct {
    const char* typed;
    QStringList has;
    const char* absent;
  } cases[] = {
      {"select * from EMP e where e.", {"EMPNO", "DEPTNO"}, "DNAME"},     // an alias
      {"select * from SCOTT.", {"EMP", "DEPT"}, "EMPNO"},                   // a schema
      {"select d. from DEPT d", {"DNAME", "LOC"}, "ENAME"},                 // alias declared later
  };
  for (const auto& c : cases) {
    memo->CloseCodeAssist();
    QString typed = QString::fromUtf8(c.typed);
    // The text after the dot is put in first with the caret at 0, and then the part up to the dot
    // is typed. A later " from DEPT d" is therefore present when the dot asks.
    const int dot = int(typed.indexOf(QLatin1Char('.')));
    // Type up to and including the dot, then put the rest after the caret.
    memo->SetText(typed.mid(dot + 1));
    memo->SetRowCol(0, 0);
    QTest::keyClicks(memo, typed.left(dot + 1));
    auto* p = memo->CodeAssistPopup();
    ASSERT_NE(p, nullptr) << c.typed;
    for (const QString& n : c.has) EXPECT_TRUE(p->CaptionList().contains(n)) << c.typed << " " << n.toStdString();
    EXPECT_FALSE(p->CaptionList().contains(QString::fromUtf8(c.absent))) << c.typed;
  }
}

}  // namespace
}  // namespace kx
