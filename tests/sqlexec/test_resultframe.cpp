/*
 * Drives the result grid frame, TfraData, against the simulated server through a fake host whose
 * kind, row limit, column comments and types, and server version each test sets. The tests cover
 * sorting by title clicks, which rewrites the statement, column figures, and cell edits, insert,
 * delete and paste with and without immediate commit. They also cover output to the clipboard, CSV
 * and Excel with Escape stopping it, the long-text, LOB and date editors, and the column-width
 * file kept for the table editor. The frame's questions and dialogs are answered through
 * Responder, which each test loads with the expected messages and dialog handlers before the
 * action that raises them. SetUp puts the global kxOption into one known state because the frame
 * reads those options and the tests change them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "support/testenv.h"
#include "editor/editor.h"
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QLabel>
#include <QPushButton>

#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/resultcopy.h"
#include "platform/xlsx/xlsxbook.h"
#include "result_fixture.h"
#include "sqlexec/csvoutdlg.h"
#include "sqlexec/exceloutdlg.h"
#include "sqlexec/lobdlg.h"
#include "sqlexec/longtextdlg.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/resultframesql.h"
#include "sqlexec/resultframewidths.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

namespace {

// A host of a chosen kind with a column list.
class ResultFakeHost : public IResultHost {
 public:
  // Each field feeds the matching override below, so a test sets the host's answers by assigning
  // them before opening the frame.
  TResultHostKind kind = TResultHostKind::hkSQL;
  QString limit;
  QMap<QString, QString> comments, types;
  int dbver = 190000;
  int rereads = 0;
  TResultHostKind ResultHostKind() const override { return kind; }
  QString RowLimitText() const override { return limit; }
  QString ColumnComment(const QString& c) const override { return comments.value(c); }
  QString ColumnDataType(const QString& c) const override { return types.value(c); }
  // Counts rereads so a test can check that the frame asked for exactly one after a write.
  void RereadResult() override { ++rereads; }
  int HostDBVer() const override { return dbver; }
};

// A window that is its frames' host, as the object editors are: the host
// part is gone while the window frees its children.
class ResultHostWindow : public QWidget, public IResultHost {
 public:
  // The flag is set in the derived destructor, before QWidget's own destructor frees the children,
  // so any ResultHostKind call a dying frame makes from then on is counted.
  ~ResultHostWindow() override { destroyed = true; }
  TResultHostKind ResultHostKind() const override {
    if (destroyed) ++askedWhenGone;
    return TResultHostKind::hkTable;
  }
  // Static so the counts can still be read after the window has been deleted.
  static inline bool destroyed = false;
  static inline int askedWhenGone = 0;
};

class ResultFrame : public test::ResultOnServer {
 protected:
  void SetUp() override {
    ResultOnServer::SetUp();
    // kxOption is global and the tests change it, so every option a test relies on is set again
    // here: immediate commit and edit mode on, the copy question off, column-name titles for each
    // output, and a temp folder inside the test's own directory.
    kxOption.UpdateToCommit = true;
    kxOption.UpdateMode = true;
    kxOption.PasteCompDialog = true;
    kxOption.PasteDialog = false;
    kxOption.PasteColumn = 0;
    kxOption.PasteTitle = tmColumnName;
    kxOption.CSVTitle = tmColumnName;
    kxOption.ExcelTitle = tmColumnName;
    kxOption.ExcelMode = 0;
    kxOption.ShowNull = true;
    kxOption.TempDir = dir.path() + "/temp/";
    // The frame has no parent and takes the fake host, so a test steers it by changing host before
    // openFrame.
    frame = std::make_unique<TfraData>(nullptr, &host);
    frame->qryData->setConnection(&conn);
    frame->resize(900, 500);
    frame->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    ResultOnServer::TearDown();
  }
  // The table name is set before the SQL, then Prepare and Open run, and pending events are
  // processed before the test looks at the grid.
  void openFrame(const QString& sql, const QString& table = {}) {
    frame->SetTableName(table);
    frame->SetSQL(sql);
    frame->Prepare();
    frame->Open();
    QApplication::processEvents();
  }
  int field(const QString& name) { return frame->qryData->fieldByName(name).index(); }
  // Reads one column of every fetched record, addressing records by number from 1 to recordCount
  // after moving to the last one; the query is left on its last record.
  QStringList column(const QString& name) {
    QStringList out;
    db::Query& q = *frame->qryData;
    q.last();
    for (int r = 1; r <= q.recordCount(); ++r) {
      q.setRecNo(r);
      out << q.fieldByName(name).asString();
    }
    return out;
  }
  // True when any statement logged since the last clear contains the text.
  bool logged(const QString& text) {
    for (const auto& s : server->log())
      if (s.sql.contains(text)) return true;
    return false;
  }

  QTemporaryDir dir;
  ResultFakeHost host;
  std::unique_ptr<TfraData> frame;
};

TEST_F(ResultFrame, TitleClicksSortAndKeepBindValues) {
  frame->SetSQL("SELECT EMPNO, ENAME, SAL FROM EMP WHERE DEPTNO = :D");
  frame->Prepare();
  // The bind is set between Prepare and Open; DEPTNO 10 gives three rows.
  frame->qryData->paramByName("D").setAsInteger(10);
  frame->Open();
  EXPECT_EQ(frame->qryData->recordCount(), 3);
  // Title index 1 is the second field, so the order clause names column 2, appended on a new line
  // to the statement as written.
  frame->TitleClick(1);
  EXPECT_TRUE(frame->qryData->sql().endsWith("\r\n ORDER BY 2"));
  EXPECT_EQ(column("ENAME"), (QStringList{"CLARK", "KING", "MILLER"}));
  // A second click on the same title turns the order descending, and a third turns it back to
  // ascending.
  frame->TitleClick(1);
  EXPECT_TRUE(frame->qryData->sql().endsWith(" ORDER BY 2 DESC"));
  EXPECT_EQ(column("ENAME"), (QStringList{"MILLER", "KING", "CLARK"}));
  frame->TitleClick(1);
  EXPECT_TRUE(frame->qryData->sql().endsWith(" ORDER BY 2"));
  // Clicking another title replaces the clause rather than adding to it, and the bind value 10
  // still holds across each reopen, as the three SAL values show.
  frame->TitleClick(2);
  EXPECT_TRUE(frame->qryData->sql().endsWith(" ORDER BY 3"));
  EXPECT_EQ(column("SAL"), (QStringList{"1300", "2450", "5000"}));
  // New SQL drops the remembered sort column.
  frame->SetSQL("SELECT * FROM DEPT");
  EXPECT_TRUE(frame->SortColumn().isEmpty());
}

TEST_F(ResultFrame, TableEditorLimitsTheSortedRows) {
  host.kind = TResultHostKind::hkTable;
  host.limit = "3";
  frame->SetSQL("SELECT T.*, ROWID FROM SCOTT.EMP T");
  frame->Prepare();
  frame->Open();
  // In the table editor the sorted statement is wrapped so ROWNUM counts after the ORDER BY: the
  // limit 3 gives the three lowest EMPNO values, not three arbitrary rows sorted.
  frame->TitleClick(0);
  EXPECT_EQ(frame->qryData->sql(), "SELECT * FROM (SELECT T.*, ROWID FROM SCOTT.EMP T\r\n ORDER BY 1\r\n) WHERE ROWNUM <= 3");
  EXPECT_EQ(column("EMPNO"), (QStringList{"7369", "7499", "7521"}));
  // the ROWID column is hidden and never written
  EXPECT_TRUE(frame->grdData1->isColumnHidden(frame->qryData->fieldCount() - 1));
  EXPECT_EQ(frame->OutputFields(false).size(), frame->qryData->fieldCount() - 1);
}

TEST_F(ResultFrame, ColumnFiguresOverTheWholeStatement) {
  openFrame("SELECT * FROM EMP");
  // The server computes the figure over the whole statement wrapped as a subquery, not over the
  // fetched rows, and the frame announces the result in a message.
  frame->SetSelectedColumnField(field("ENAME"));
  Responder::instance().message("\"ENAME\"列の件数 = 14");
  frame->ColumnFigure(TColumnFigure::cfCount);
  EXPECT_TRUE(logged("SELECT COUNT(ENAME) FROM (SELECT * FROM EMP)"));
  frame->SetSelectedColumnField(field("COMM"));
  Responder::instance().message("\"COMM\"列の最大 = 1400");
  frame->ColumnFigure(TColumnFigure::cfMax);
  // On an empty result the frame says so and aborts with EAbort.
  openFrame("SELECT * FROM EMP WHERE EMPNO < 0");
  frame->SetSelectedColumnField(field("SAL"));
  Responder::instance().message("レコードがありません");
  EXPECT_THROW(frame->ColumnFigure(TColumnFigure::cfMin), EAbort);
  openFrame("SELECT * FROM EMP");
  frame->SetSelectedColumnField(field("ENAME"));
  // A server error on the SUM statement ends in a message rather than an exception.
  server->injectError("SUM", 1722, "invalid number");
  Responder::instance().message("集計情報を求めることができません。");
  frame->ColumnFigure(TColumnFigure::cfSum);
}

TEST_F(ResultFrame, EditModeOnAResultThatCannotBeUpdated) {
  openFrame("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
  // Turning on edit mode for a join is refused: the button is unchecked again and insert stays
  // disabled.
  frame->btnUpdate->setChecked(true);
  Responder::instance().message("この結果セットには書き込み出来ません。");
  frame->btnUpdateClick();
  EXPECT_FALSE(frame->btnUpdate->isChecked());
  EXPECT_FALSE(frame->btnIns->isEnabled());
}

TEST_F(ResultFrame, CellEditsAreReadBackWithAndWithoutImmediateCommit) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  ASSERT_TRUE(frame->btnIns->isEnabled());
  // With UpdateToCommit on, the edit is committed at once and no transaction is left open.
  frame->grdData1->PostCell(frame->grdData1->IndexOf(0, 1), "changed");
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID = 1"), QStringList{"changed"});
  EXPECT_FALSE(conn.inTransaction());
  // without immediate commit the change waits in the session's transaction
  kxOption.UpdateToCommit = false;
  frame->grdData1->PostCell(frame->grdData1->IndexOf(0, 1), "pending");
  EXPECT_TRUE(conn.inTransaction());
  conn.rollback();
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID = 1"), QStringList{"changed"});
}

TEST_F(ResultFrame, InsertAsksForTheValuesAndStoresTheRecord) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  Responder::instance().dialog("frmInsertRecord", [](QDialog& d) {
    d.findChild<QLineEdit*>("ID")->setText("9");
    d.findChild<QLineEdit*>("NAME")->setText("new one");
    return int(QDialog::Accepted);
  });
  frame->btnInsClick();
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID = 9"), QStringList{"new one"});
  // Cancelling the form stores nothing: six rows are the five at the start plus ID 9.
  Responder::instance().dialog("frmInsertRecord", [](QDialog&) { return int(QDialog::Rejected); });
  frame->btnInsClick();
  EXPECT_EQ(committed("SELECT COUNT(*) FROM T_OUT"), QStringList{"6"});
}

TEST_F(ResultFrame, DeleteAsksRemovesTheSelectedRecordsAndRestoresAutoCommit) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  conn.setAutoCommit(false);
  // Records 0, 2 and 3 are IDs 1, 3 and 4, so Cancel keeps all five rows and an accepted delete
  // leaves 2 and 5.
  frame->grdData1->SelectRecord(0, true);
  frame->grdData1->SelectRecord(2, true);
  frame->grdData1->SelectRecord(3, true);
  ASSERT_EQ(frame->grdData1->SelectedRecords(), (QList<int>{0, 2, 3}));
  Responder::instance().message("レコードを削除しますか？", ui::IDCANCEL);
  frame->btnDelClick();
  EXPECT_EQ(committed("SELECT ID FROM T_OUT ORDER BY ID"), (QStringList{"1", "2", "3", "4", "5"}));
  Responder::instance().message("レコードを削除しますか？", ui::IDOK);
  frame->btnDelClick();
  EXPECT_EQ(committed("SELECT ID FROM T_OUT ORDER BY ID"), (QStringList{"2", "5"}));
  EXPECT_EQ(frame->qryData->recordCount(), 2);
  // Auto-commit, switched off before the delete, is off again afterwards although the delete was
  // committed.
  EXPECT_FALSE(conn.autoCommit());
  // with immediate commit off the delete waits in the session's transaction
  kxOption.UpdateToCommit = false;
  conn.setAutoCommit(false);
  // Row 0 is now ID 2; with immediate commit off its delete stays open and the rollback brings it
  // back.
  frame->grdData1->SetCurrent(0, 0);
  Responder::instance().message("レコードを削除しますか？", ui::IDOK);
  frame->btnDelClick();
  EXPECT_TRUE(conn.inTransaction());
  conn.rollback();
  EXPECT_EQ(committed("SELECT ID FROM T_OUT ORDER BY ID"), (QStringList{"2", "5"}));
}

TEST_F(ResultFrame, DeleteNeverCommitsOtherWorkOfTheSession) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  conn.setAutoCommit(false);
  // A second query on the same connection leaves an uncommitted update in the session before the
  // delete.
  db::Query other(&conn);
  other.setExpansion(false);
  other.setSQL("UPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 10");
  other.execute();
  frame->grdData1->SetCurrent(4, 0);
  Responder::instance().message("レコードを削除しますか？", ui::IDOK);
  frame->btnDelClick();
  EXPECT_TRUE(conn.inTransaction());
  // The rollback undoes both the update and the delete of the record at row 4, so the delete
  // committed neither.
  conn.rollback();
  EXPECT_EQ(committed("SELECT LOC FROM DEPT WHERE DEPTNO = 10"), QStringList{"NEW YORK"});
  EXPECT_EQ(committed("SELECT COUNT(*) FROM T_OUT"), QStringList{"5"});
}

TEST_F(ResultFrame, PasteOfRecordsIsAllOrNothing) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  // Each clipboard line becomes a record with tabs separating its fields, so two lines add IDs 10
  // and 11.
  frame->grdData1->SetCurrent(0, 1);
  QApplication::clipboard()->setText("10\tten\r\n11\televen\r\n");
  frame->mnuPasteClick();
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID >= 10 ORDER BY ID"), (QStringList{"ten", "eleven"}));
  // the second record breaks the primary key: nothing of the paste stays
  QApplication::clipboard()->setText("20\ttwenty\r\n1\tdup\r\n21\tlost\r\n");
  // The paste raises, ID 20, written before the failing line, is gone, ID 21 after it never
  // arrives, and ID 1 keeps its value.
  EXPECT_ANY_THROW(frame->mnuPasteClick());
  EXPECT_EQ(committed("SELECT COUNT(*) FROM T_OUT WHERE ID IN (20, 21)"), QStringList{"0"});
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID = 1"), QStringList{"A"});
}

TEST_F(ResultFrame, CopyButtonTakesTheWholeResult) {
  openFrame("SELECT ID, NAME, R, C FROM T_OUT ORDER BY ID");
  // A record is selected, yet the copy still holds every row, headed by the column names.
  frame->grdData1->SelectRecord(1, true);
  Responder::instance().message("クリップボードに出力しました。");
  frame->btnCopyClick();
  // Fields are tab separated and rows end in CRLF; a field holding a line break or a quote is
  // quoted with the inner quote doubled, while 1,5 stays bare because commas do not force quotes
  // here.
  EXPECT_EQ(QApplication::clipboard()->text(),
            "ID\tNAME\tR\tC\r\n1\tA\t0AFF\t\r\n2\t\t\t\r\n3\t\"x\ny\"\t\t\r\n4\t\"a\"\"b\"\t\t\r\n5\t1,5\t\t\r\n");
  // the question with its boxes: comma separated, no header
  kxOption.PasteDialog = true;
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {false, true}, ui::IDYES);
  Responder::instance().message("クリップボードに出力しました。");
  frame->btnCopyClick();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("1,A,0AFF,\r\n"));
  // The accepted question's choice is kept in kxOption.PasteColumn.
  EXPECT_EQ(kxOption.PasteColumn, 1);
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {true, false}, ui::IDNO);
  frame->btnCopyClick();
  // Answering NO leaves the stored choice at 1 although the boxes differ.
  EXPECT_EQ(kxOption.PasteColumn, 1);
}

TEST_F(ResultFrame, CommentTitlesAreFoundByColumnName) {
  host.kind = TResultHostKind::hkTable;
  // Comments come from the host by column name, so NAME takes its comment though it is the first
  // field; ID, having none, keeps its name, and ROWID is left out.
  host.comments = {{"NAME", "名前"}};
  openFrame("SELECT NAME, ID, ROWID FROM T_OUT ORDER BY ID", "SCOTT.T_OUT");
  const auto f = frame->OutputFields(true);
  ASSERT_EQ(f.size(), 2);
  EXPECT_EQ(f[0].Title, "名前");
  EXPECT_EQ(f[1].Title, "ID");
}

TEST_F(ResultFrame, CsvButtonWritesTheChosenFile) {
  openFrame("SELECT ID, NAME FROM T_OUT WHERE ID <= 2 ORDER BY ID", "T_OUT");
  kxOption.CSVDir = dir.path() + "/";
  const QString path = dir.path() + "/T_OUT.csv";
  kxOption.CSVQuotation = 1;
  kxOption.CSVLineBreak = 1;
  kxOption.Encoding = 2;
  QString proposed;
  // The handler records the file name the form proposes, then presses OK as a user would.
  Responder::instance().dialog("frmCSVSQL", [&](QDialog& d) {
    auto& c = static_cast<TfrmCSVSQL&>(d);
    proposed = c.txtSaveFile->text();
    c.btnOkClick();
    return c.result();
  });
  Responder::instance().message("CSVを出力しました。");
  frame->btnCSVClick();
  EXPECT_EQ(proposed, path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // With these settings text is quoted and numbers are not, lines end in LF, and the empty NAME of
  // ID 2 is written as two quotes.
  EXPECT_EQ(f.readAll(), "\"ID\",\"NAME\"\n1,\"A\"\n2,\"\"\n");
  f.close();
  // the next proposal is numbered; a folder alone is refused
  Responder::instance().dialog("frmCSVSQL", [&](QDialog& d) {
    auto& c = static_cast<TfrmCSVSQL&>(d);
    proposed = c.txtSaveFile->text();
    // A folder alone and a bare file name are each refused with a message, and the handler then
    // cancels.
    c.txtSaveFile->setText(dir.path() + "/");
    c.btnOkClick();
    c.txtSaveFile->setText("nofolder.csv");
    c.btnOkClick();
    return int(QDialog::Rejected);
  });
  Responder::instance().message("ファイル名を入力して下さい。");
  Responder::instance().message("指定されたフォルダは存在しないか、無効です。");
  frame->btnCSVClick();
  // T_OUT.csv now exists, so the proposal gets the number 01.
  EXPECT_EQ(proposed, dir.path() + "/T_OUT01.csv");
}

TEST_F(ResultFrame, EscapeStopsAnOutputAndSaysSo) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID", "T_OUT");
  kxOption.CSVDir = dir.path() + "/";
  kxOption.CSVTitle = tmColumnName;
  kxOption.CSVQuotation = 0;
  kxOption.CSVLineBreak = 0;
  // an Escape pressed before the output started does not stop it
  kx::test::postEscapeKey(frame.get());
  QCoreApplication::processEvents();
  Responder::instance().dialog("frmCSVSQL", [](QDialog& d) {
    static_cast<TfrmCSVSQL&>(d).btnOkClick();
    return d.result();
  });
  Responder::instance().message("CSVを出力しました。");
  frame->btnCSVClick();
  // The last message must be the success one, not the stop notice, so the early key was not held
  // over.
  EXPECT_FALSE(Responder::instance().shown().last().contains("中断"));
  // one pressed while it runs stops it: the header and nothing more
  Responder::instance().dialog("frmCSVSQL", [](QDialog& d) {
    static_cast<TfrmCSVSQL&>(d).btnOkClick();
    return d.result();
  });
  Responder::instance().message("中断しました");
  // the key arrives while events run during the walk
  QTimer escape;
  // sent while the output's poll delivers the timer
  QObject::connect(&escape, &QTimer::timeout, [this] { kx::test::sendEscapeKey(frame.get()); });
  escape.start(0);
  frame->btnCSVClick();
  QFile f(dir.path() + "/T_OUT01.csv");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Only the header line, ending in CRLF under these settings, was written before the stop.
  EXPECT_EQ(f.readAll(), "\"ID\",\"NAME\"\r\n");
  Responder::instance().message("中断しました");
  // The timer is still running, so the clipboard copy is stopped the same way, leaving only the
  // header.
  frame->btnCopyClick();
  escape.stop();
  EXPECT_EQ(QApplication::clipboard()->text(), "ID\tNAME\r\n");
}

TEST_F(ResultFrame, ExcelButtonWritesAWorkbook) {
  openFrame("SELECT ENAME, SAL, HIREDATE FROM EMP ORDER BY EMPNO", "EMP");
  kxOption.ExcelDir = dir.path() + "/";
  kxOption.ExcelDialog = false;
  kxOption.ExcelMode = 0;
  Responder::instance().dialog("frmXlsSQL", [&](QDialog& d) {
    auto& x = static_cast<TfrmXlsSQL&>(d);
    // The first OK, on an .xls name, is refused with a message and the form stays open for the
    // second try.
    x.txtSaveFile->setText(dir.path() + "/old.xls");
    x.btnOkClick();
    x.txtSaveFile->setText(dir.path() + "/emp.xlsx");
    // Column index 1 and row 3 put the header at B3 and the data from B4, so the fourteenth
    // employee, MILLER, lands on row 4 + 13 = 17.
    x.cmbColumn->setCurrentIndex(1);
    x.txtRow->setValue(3);
    x.btnOkClick();
    return x.result();
  });
  Responder::instance().message("xls 形式のファイルには出力できません。");
  Responder::instance().message("ファイルに出力しました。");
  frame->btnExcelClick();
  const auto cells = xlsx::ReadSheet(dir.path() + "/emp.xlsx");
  EXPECT_EQ(cells["B3"].text, "ENAME");
  EXPECT_EQ(cells["B4"].text, "SMITH");
  // Numbers and dates are written as number cells, not text.
  EXPECT_EQ(cells["C4"].kind, xlsx::CellValue::Number);
  EXPECT_EQ(cells["C4"].text, "800");
  EXPECT_EQ(cells["D4"].kind, xlsx::CellValue::Number);
  EXPECT_EQ(cells["B17"].text, "MILLER");
  // The chosen position is kept zero-based: column B as 1 and row 3 as 2.
  EXPECT_EQ(kxOption.ExcelLeft, 1);
  EXPECT_EQ(kxOption.ExcelTop, 2);
}

TEST_F(ResultFrame, LongTextDialogEditsATextCell) {
  openFrame("SELECT ID, NAME FROM T_OUT ORDER BY ID");
  frame->grdData1->SetCurrent(0, 1);
  // The memo form opens on the cell's text, A, without the JSON button in the SQL host; result 1
  // with the text marked modified writes it back.
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    auto& m = static_cast<TfrmMemo&>(d);
    EXPECT_EQ(m.txtComment->Text(), "A");
    EXPECT_FALSE(m.btnJsonShaping->isVisibleTo(&m));
    m.txtComment->SetText("long\ntext");
    m.txtComment->SetModified(true);
    return 1;
  });
  frame->grdData1EditButtonClick();
  EXPECT_EQ(committed("SELECT NAME FROM T_OUT WHERE ID = 1"), QStringList{"long\ntext"});
  // read-only result: OK disabled, nothing written
  frame->btnUpdate->setChecked(false);
  frame->btnUpdateClick();
  frame->grdData1->SetCurrent(0, 1);
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    auto& m = static_cast<TfrmMemo&>(d);
    EXPECT_FALSE(m.btnOk->isEnabled());
    EXPECT_TRUE(m.txtComment->ReadOnly());
    return 2;
  });
  frame->grdData1EditButtonClick();
}

TEST_F(ResultFrame, DatePickerEditsADateCell) {
  kxOption.DateFormat = "yyyy/MM/dd";
  openFrame("SELECT ID, D FROM T_OUT ORDER BY ID");
  frame->grdData1->SetCurrent(0, 1);
  // The picker's format gains a time part because the cell's value has one, here 03:04:05.
  frame->grdData1EditButtonClick();
  ASSERT_TRUE(frame->dtpInputDate->isVisible());
  EXPECT_EQ(frame->dtpInputDate->displayFormat(), "yyyy/MM/dd HH:mm:ss");
  EXPECT_EQ(frame->dtpInputDate->date(), QDate(2024, 1, 2));
  EXPECT_EQ(frame->dtpInputDate->time(), QTime(3, 4, 5));
  frame->dtpInputDate->setDateTime(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
  // Finishing the edit hides the picker and stores the chosen date and time.
  emit frame->dtpInputDate->editingFinished();
  EXPECT_FALSE(frame->dtpInputDate->isVisible());
  EXPECT_EQ(committed("SELECT ID FROM T_OUT WHERE D = TO_DATE('2025-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS')"),
            QStringList{"1"});
  // an empty cell starts at today, midnight, with the date format alone
  frame->grdData1->SetCurrent(1, 1);
  frame->grdData1EditButtonClick();
  ASSERT_TRUE(frame->dtpInputDate->isVisible());
  EXPECT_EQ(frame->dtpInputDate->displayFormat(), "yyyy/MM/dd");
  EXPECT_EQ(frame->dtpInputDate->date(), QDate::currentDate());
  EXPECT_EQ(frame->dtpInputDate->time(), QTime(0, 0));
  frame->dtpInputDate->hide();
  // read-only results get no picker
  frame->btnUpdate->setChecked(false);
  frame->btnUpdateClick();
  frame->grdData1->SetCurrent(0, 1);
  frame->grdData1EditButtonClick();
  EXPECT_FALSE(frame->dtpInputDate->isVisible());
}

TEST_F(ResultFrame, JsonButtonOnlyForJsonColumnsOfTheTableEditorFromVersion21) {
  host.kind = TResultHostKind::hkTable;
  host.types = {{"NAME", "JSON"}};
  // For the same JSON column, version 210000 shows the button and 190000 does not; the global
  // switch is cleared again after each dialog.
  for (int ver : {210000, 190000}) {
    host.dbver = ver;
    openFrame("SELECT ID, NAME, ROWID FROM T_OUT ORDER BY ID", "SCOTT.T_OUT");
    frame->grdData1->SetCurrent(0, 1);
    bool shown = false;
    Responder::instance().dialog("frmMemo", [&](QDialog& d) {
      shown = static_cast<TfrmMemo&>(d).btnJsonShaping->isVisibleTo(&d);
      return 2;
    });
    frame->grdData1EditButtonClick();
    EXPECT_EQ(shown, ver >= 210000);
    EXPECT_FALSE(ShowJsonShapingButton);
  }
}

TEST_F(ResultFrame, LobDialogIsReadOnlyInTheSqlWindowAndWritesInTheTableEditor) {
  openFrame("SELECT ID, C FROM T_OUT ORDER BY ID");
  frame->grdData1->SetCurrent(0, 1);
  // In the SQL host a CLOB opens on the text page with OK disabled.
  Responder::instance().dialog("frmLob", [](QDialog& d) {
    auto& l = static_cast<TfrmLob&>(d);
    EXPECT_EQ(l.pagData->currentIndex(), TfrmLob::tabText);
    EXPECT_EQ(l.txtData->Text(), "long text");
    EXPECT_FALSE(l.btnOk->isEnabled());
    return int(QDialog::Rejected);
  });
  frame->grdData1EditButtonClick();

  host.kind = TResultHostKind::hkTable;
  // With the table host and ROWID selected, OK is enabled and an accepted edit is written back.
  openFrame("SELECT ID, C, ROWID FROM T_OUT ORDER BY ID", "SCOTT.T_OUT");
  frame->grdData1->SetCurrent(0, 1);
  Responder::instance().dialog("frmLob", [](QDialog& d) {
    auto& l = static_cast<TfrmLob&>(d);
    EXPECT_TRUE(l.btnOk->isEnabled());
    l.txtData->SetText("new clob");
    l.txtData->SetModified(true);
    // an edit survives a visit to another page
    l.pagData->setCurrentIndex(TfrmLob::tabBinary);
    return int(QDialog::Accepted);
  });
  frame->grdData1EditButtonClick();
  EXPECT_EQ(committed("SELECT C FROM T_OUT WHERE ID = 1"), QStringList{"new clob"});
}

TEST_F(ResultFrame, ClobOfAVersion9ServerIsWrittenInPiecesUnderOneSavepoint) {
  host.kind = TResultHostKind::hkTable;
  // With this host version the CLOB is first emptied by one UPDATE and then filled by repeated
  // DBMS_LOB.WRITEAPPEND blocks.
  host.dbver = 90201;
  openFrame("SELECT ID, C, ROWID FROM T_OUT ORDER BY ID", "SCOTT.T_OUT");
  const QString rowId = frame->qryData->field(2).asString();
  frame->grdData1->SetCurrent(0, 1);
  // The log is cleared after opening so that only the write's statements are checked.
  server->clearLog();
  // the stand-in has no LOB locators: it answers the two statements as Oracle would
  server->script("EMPTY_CLOB\\(\\)", db::sim::Response::affectedRows(1));
  server->script("DBMS_LOB\\.WRITEAPPEND", db::sim::Response::affectedRows(1));
  Responder::instance().dialog("frmLob", [](QDialog& d) {
    auto& l = static_cast<TfrmLob&>(d);
    EXPECT_TRUE(l.lblComment->isVisibleTo(&l));
    l.txtData->SetText(QString(12500, u'x'));  // 25,000 bytes
    l.txtData->SetModified(true);
    return int(QDialog::Accepted);
  });
  frame->grdData1EditButtonClick();
  // Each block binds the piece length as a and the ROWID as c; after the single UPDATE, the 12,500
  // characters go as 5120 + 5120 + 2260.
  QStringList writes;
  for (const auto& e : server->log()) {
    if (e.sql.startsWith("UPDATE")) {
      EXPECT_EQ(e.sql, "UPDATE SCOTT.T_OUT SET C = EMPTY_CLOB() WHERE ROWID = :c");
      writes << "update";
    }
    if (e.sql.startsWith("DECLARE")) {
      EXPECT_TRUE(e.sql.contains("SELECT C INTO CLOB_COL FROM SCOTT.T_OUT  WHERE ROWID = :c FOR UPDATE NOWAIT;"));
      for (const auto& b : e.binds)
        if (b.first.compare("a", Qt::CaseInsensitive) == 0) writes << b.second;
        else if (b.first.compare("c", Qt::CaseInsensitive) == 0) { EXPECT_EQ(b.second, rowId); }
    }
  }
  EXPECT_EQ(writes, (QStringList{"update", "5120", "5120", "2260"}));
  // After the write the host is asked once to reread the result, and no transaction remains open.
  EXPECT_EQ(host.rereads, 1);
  EXPECT_FALSE(conn.inTransaction());
}

// TfrmMemo::ShowWindow edits the string in place, returning 1 when accepted and 2 for results 2
// and 0; the identity and JSON buttons follow global switches, which the test turns off again.
TEST(LongTextDialog, CaretIdentityJsonAndResults) {
  QString text = "abc";
  ShowIdentityButton = true;
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    auto& m = static_cast<TfrmMemo&>(d);
    EXPECT_TRUE(m.btnIdentity->isVisibleTo(&m));
    EXPECT_FALSE(m.btnJsonShaping->isVisibleTo(&m));
    EXPECT_EQ(m.txtComment->SelStart(), 3);  // the caret starts at the end
    m.txtComment->SetSelStart(1);
    m.txtComment->SetSelLength(1);
    // The identity button replaces the selection, here the b at position 1, with GENERATED AS
    // IDENTITY.
    m.btnIdentityClick();
    return 1;
  });
  EXPECT_EQ(TfrmMemo::ShowWindow(text, false), 1);
  ShowIdentityButton = false;
  EXPECT_EQ(text, "aGENERATED AS IDENTITYc");
  // Cancel, and a window closed otherwise, leave the text as it was
  for (int result : {2, 0}) {
    Responder::instance().dialog("frmMemo", [result](QDialog& d) {
      static_cast<TfrmMemo&>(d).txtComment->SetText("other");
      return result;
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text, false), 2);
    EXPECT_EQ(text, "aGENERATED AS IDENTITYc");
  }
  ShowJsonShapingButton = true;
  QString json = "{\"a\":[1,2]}";
  Responder::instance().dialog("frmMemo", [](QDialog& d) {
    auto& m = static_cast<TfrmMemo&>(d);
    EXPECT_TRUE(m.btnJsonShaping->isVisibleTo(&m));
    // Shaping rewrites the JSON with four-space indents and each array item on its own line.
    m.btnJsonShapingClick();
    return 1;
  });
  EXPECT_EQ(TfrmMemo::ShowWindow(json, false), 1);
  ShowJsonShapingButton = false;
  EXPECT_EQ(json, "{\n    \"a\": [\n        1,\n        2\n    ]\n}");
}

TEST(LobDialog, HexDumpAndFirstPage) {
  // Bytes are shown as upper-case hex, sixteen per line; 20 bytes give one full line and a
  // four-byte line with no trailing break.
  EXPECT_EQ(LobHexDump(QByteArray::fromHex("000102030405060708090A0B0C0D0E0F10111213")),
            "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n10 11 12 13");
  // Exactly 32 bytes end in a line break, so splitting gives two lines and an empty third.
  EXPECT_EQ(LobHexDump(QByteArray(32, '\xFF')).split('\n').size(), 3);
  EXPECT_EQ(LobHexDump(QByteArray(32, '\xFF')).split('\n').last(), "");
  EXPECT_EQ(LobHexDump({}), "");
  // The first page follows the data's leading bytes for BMP and JPEG, then the text flag; empty
  // data opens on the text page.
  EXPECT_EQ(LobFirstPage("BM1234", false), TfrmLob::tabBMPImage);
  EXPECT_EQ(LobFirstPage(QByteArray::fromHex("FFD8FFE0"), false), TfrmLob::tabJpegImage);
  EXPECT_EQ(LobFirstPage("abc", true), TfrmLob::tabText);
  EXPECT_EQ(LobFirstPage("abc", false), TfrmLob::tabBinary);
  EXPECT_EQ(LobFirstPage({}, false), TfrmLob::tabText);
}

TEST_F(ResultFrame, ColumnWidthsOfTheTableEditorSurviveAReopen) {
  host.kind = TResultHostKind::hkTable;
  // The width file sits in the temp folder under a name built from the table; a [WHERE] section
  // written first must survive the save.
  const QString file = ColumnWidthFileName(kxOption.TempDir, "SCOTT.T_OUT");
  QDir().mkpath(kxOption.TempDir);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[WHERE]\r\n00=ID = 1\r\n");
  }
  openFrame("SELECT ID, NAME, ROWID FROM T_OUT", "SCOTT.T_OUT");
  frame->grdData1->setColumnWidth(1, 333);
  // Closing the data writes the widths for the table host.
  frame->CloseData();
  const TColumnWidths w = LoadColumnWidths(file);
  EXPECT_EQ(w.Width("NAME"), 333);
  // a work file of the user's own
  EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The file is rewritten as UTF-8 with a BOM, keeping the existing section ahead of the new width
  // section.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[WHERE]\r\n00=ID = 1\r\n[COLWIDTH_V]\r\n"));
  // Reopening reads the saved width back into the grid.
  frame->Prepare();
  frame->Open();
  EXPECT_EQ(frame->grdData1->columnWidth(1), 333);
  // other hosts neither read nor write the file
  host.kind = TResultHostKind::hkSQL;
  frame->grdData1->setColumnWidth(1, 50);
  frame->CloseData();
  EXPECT_EQ(LoadColumnWidths(file).Width("NAME"), 333);
}

// The table editor's data page keeps its column widths when its window is
// closed with the data open.
TEST_F(ResultFrame, WidthsAreKeptWhenTheHostWindowIsFreed) {
  const QString file = ColumnWidthFileName(kxOption.TempDir, "SCOTT.T_OUT");
  QDir().mkpath(kxOption.TempDir);
  // The frame is the window's child and has the window as host, so deleting the window frees the
  // frame, which must then save its widths without asking the host anything.
  auto* window = new ResultHostWindow;
  auto* f = new TfraData(window, window);
  f->qryData->setConnection(&conn);
  window->resize(800, 400);
  window->show();
  f->SetTableName("SCOTT.T_OUT");
  f->SetSQL("SELECT ID, NAME, ROWID FROM T_OUT");
  f->Prepare();
  f->Open();
  f->grdData1->setColumnWidth(1, 321);
  // Every window shares these statics, so they are reset right before this delete.
  ResultHostWindow::destroyed = false;
  ResultHostWindow::askedWhenGone = 0;
  delete window;
  EXPECT_EQ(ResultHostWindow::askedWhenGone, 0);
  EXPECT_EQ(LoadColumnWidths(file).Width("NAME"), 321);
}

// The date picker open on a frame that is freed: nothing runs on the frame
// on its way out, and the picked value is not written.
TEST_F(ResultFrame, AnOpenDatePickerGoesWithItsFrame) {
  openFrame("SELECT ID, D FROM T_OUT ORDER BY ID");
  QApplication::setActiveWindow(frame.get());
  frame->activateWindow();
  frame->grdData1->SetCurrent(0, 1);
  frame->grdData1EditButtonClick();
  ASSERT_TRUE(frame->dtpInputDate->isVisible());
  // The picker holds focus and a changed value when the frame is freed, yet the stored date must
  // stay the original.
  frame->dtpInputDate->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(frame->dtpInputDate->hasFocus());
  frame->dtpInputDate->setDateTime(QDateTime(QDate(2030, 3, 4), QTime(5, 6, 7)));
  frame.reset();
  EXPECT_EQ(committed("SELECT TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM T_OUT WHERE ID = 1"),
            QStringList{"2024-01-02 03:04:05"});
}

// A date cell takes what the grid shows, or text in the session's format;
// either way the cell shows what was stored.
TEST_F(ResultFrame, DateCellsTakeTheShownFormAndShowWhatIsStored) {
  openFrame("SELECT ID, D FROM T_OUT ORDER BY ID");
  // Each case types text into a zero-based row, so the row's ID is row + 1, and gives the value
  // stored and the value the grid then shows.
  const struct {
    int row;
    const char* typed;
    const char* stored;
    const char* shown;
  } cases[] = {
      {1, "2024/01/15", "2024-01-15 00:00:00", "2024/01/15"},
      {2, "2024/01/15 10:20:30", "2024-01-15 10:20:30", "2024/01/15 10:20:30"},
      {3, "15-JAN-24", "2024-01-15 00:00:00", "2024/01/15"},
      {4, "2023-12-31", "2023-12-31 00:00:00", "2023/12/31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    frame->grdData1->PostCell(frame->grdData1->IndexOf(c.row, 1), c.typed);
    EXPECT_EQ(committed(QStringLiteral("SELECT TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM T_OUT WHERE ID = %1")
                            .arg(c.row + 1)),
              QStringList{c.stored});
    // The grid shows what the server stored, in the grid's own form, whatever form was typed.
    EXPECT_EQ(frame->grdData1->model()->index(c.row, 1).data().toString(), QString(c.shown));
  }
  // Screenshots are saved only when KX_SHOTS names a folder.
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty())
    frame->grab().save(shots + "/date-cells.png");
  // text the server cannot read is refused and the cell keeps its value
  Responder::instance().message("ORA-");
  // Month 13 cannot be read: the server's ORA- error is shown, and row 1 keeps the date its case
  // stored above.
  frame->grdData1->PostCell(frame->grdData1->IndexOf(1, 1), "2024/13/45");
  EXPECT_EQ(committed("SELECT TO_CHAR(D, 'YYYY-MM-DD') FROM T_OUT WHERE ID = 2"), QStringList{"2024-01-15"});
  EXPECT_EQ(frame->grdData1->model()->index(1, 1).data().toString(), "2024/01/15");
}

// The insert form takes dates as the grid or the date editor shows them and
// stays open with what was typed when the server refuses a value.
TEST_F(ResultFrame, InsertFormTakesShownDatesAndStaysOpenOnAnError) {
  // The date format is day.month.year here, so both that form and year/month/day text are tried.
  kxOption.DateFormat = "dd.MM.yyyy";
  openFrame("SELECT ID, NAME, D FROM T_OUT ORDER BY ID");
  QString keptId, keptName;
  // The handlers run in order: the first record fails on its date, the error is shown, and the
  // form reopens with what was typed before the second handler fixes the date.
  Responder::instance()
      .dialog("frmInsertRecord",
              [](QDialog& d) {
                d.findChild<QLineEdit*>("ID")->setText("10");
                d.findChild<QLineEdit*>("NAME")->setText("ten");
                d.findChild<QLineEdit*>("D")->setText("2024/13/45");
                return int(QDialog::Accepted);
              })
      .message("ORA-")
      .dialog("frmInsertRecord", [&](QDialog& d) {
        keptId = d.findChild<QLineEdit*>("ID")->text();
        keptName = d.findChild<QLineEdit*>("NAME")->text();
        if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty())
          d.grab().save(shots + "/insert-kept.png");
        d.findChild<QLineEdit*>("D")->setText("2024/01/15");
        return int(QDialog::Accepted);
      });
  frame->btnInsClick();
  EXPECT_EQ(keptId, "10");
  EXPECT_EQ(keptName, "ten");
  EXPECT_EQ(committed("SELECT TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM T_OUT WHERE ID = 10"),
            QStringList{"2024-01-15 00:00:00"});
  // the date editor's form, with and without the time
  Responder::instance().dialog("frmInsertRecord", [](QDialog& d) {
    d.findChild<QLineEdit*>("ID")->setText("11");
    d.findChild<QLineEdit*>("D")->setText("16.01.2024 08:09:10");
    return int(QDialog::Accepted);
  });
  frame->btnInsClick();
  Responder::instance().dialog("frmInsertRecord", [](QDialog& d) {
    d.findChild<QLineEdit*>("ID")->setText("12");
    d.findChild<QLineEdit*>("D")->setText("17.01.2024");
    return int(QDialog::Accepted);
  });
  frame->btnInsClick();
  EXPECT_EQ(committed("SELECT TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM T_OUT WHERE ID IN (11, 12) ORDER BY ID"),
            (QStringList{"2024-01-16 08:09:10", "2024-01-17 00:00:00"}));
}

}  // namespace
