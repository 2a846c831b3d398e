/*
 * Tests the record clipboard format and the row grid over T_GRID. BuildClipText joins fields with
 * tabs and records with CR LF, quoting values that hold quotes, tabs or line breaks. ParseClipText
 * reads that format back, and IsRecordClipText tells record text from plain text. DBGridFixture
 * adds two checks to the shared table setup: dml reduces the server log to each statement's verb
 * and bind values, and serverRows reads committed rows on a second session. Together they show
 * what the grid sent and what was committed.
 */
#include <gtest/gtest.h>

#include "dbgrid_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "controls/recordclip.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

namespace {

TEST(RecordClip, QuotingAndLineEnds) {
  // A single record gets no trailing line end, while two or more each end with CR LF. Inside a
  // quoted value a quote is doubled and CR LF becomes LF.
  struct Case {
    QList<QStringList> records;
    QString text;
  } cases[] = {
      {{{"B"}}, "B"},
      {{{"A", "B", "C"}, {"A", "B", "C"}}, "A\tB\tC\r\nA\tB\tC\r\n"},
      {{{"x\"y"}}, "\"x\"\"y\""},
      {{{"l1\r\nl2"}}, "\"l1\nl2\""},
      {{{"a\tb", "c"}}, "\"a\tb\"\tc"},
      {{{"", "z"}, {"q", ""}}, "\tz\r\nq\t\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildClipText(c.records), c.text);
}

TEST(RecordClip, PasteReadsBackWhatCopyWrites) {
  const QList<QStringList> records = {
      {"1", "plain", "tab\there"},
      {"2", "quote \" inside", "two\nlines"},
      {"3", "\"starts with quote", ""},
      {"4", "", "trailing \"\""},
  };
  EXPECT_EQ(ParseClipText(BuildClipText(records)), records);
  // A lone record read back without a line end still parses to the same fields.
  EXPECT_EQ(ParseClipText(BuildClipText({records[1]})), QList<QStringList>{records[1]});
}

TEST(RecordClip, ParsingForeignText) {
  struct Case {
    QString text;
    QList<QStringList> records;
  } cases[] = {
      {"1\t2", {{"1", "2"}}},
      {"1\t2\n3\t4\n", {{"1", "2"}, {"3", "4"}}},
      {"1\t2\r\n", {{"1", "2"}}},
      {"\"ab\"junk\tc", {{"ab", "c"}}},  // after the closing quote: dropped
      {"a\"b\tc", {{"a\"b", "c"}}},      // a quote inside an unquoted value is text
      {"\"t\tl\nx\"\t2", {{"t\tl\nx", "2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseClipText(c.text), c.records) << c.text.toStdString();
  // Record text needs a tab or a CR LF; a lone LF is not enough.
  EXPECT_FALSE(IsRecordClipText("one line"));
  EXPECT_FALSE(IsRecordClipText("lone\nLF"));
  EXPECT_TRUE(IsRecordClipText("a\tb"));
  EXPECT_TRUE(IsRecordClipText("a\r\nb"));
}

class DBGridFixture : public test::GridOnTable {
 protected:
  // Keeps only INSERT, UPDATE and DELETE statements, each reduced to its first word and its
  // comma-joined bind values. Only the SQL is upper-cased, so bind text such as "zed" keeps its
  // case.
  QStringList dml() {
    QStringList r;
    for (const auto& s : server->log()) {
      const QString sql = s.sql.trimmed().toUpper();
      if (sql.startsWith("INSERT") || sql.startsWith("UPDATE") || sql.startsWith("DELETE")) {
        QStringList binds;
        for (const auto& b : s.binds) binds << b.second;
        r << sql.section(' ', 0, 0) + " " + binds.join(",");
      }
    }
    return r;
  }
  // A null NOTE concatenates as empty text, so record 2 reads "2|B|".
  QStringList serverRows() { return committed("SELECT ID || '|' || NAME || '|' || NOTE FROM T_GRID ORDER BY ID"); }
};

TEST_F(DBGridFixture, ShowsRowsAndTheColumnGridShowsThemAsColumns) {
  QAbstractItemModel* m = grid.model();
  ASSERT_EQ(m->rowCount(), 3);
  ASSERT_EQ(m->columnCount(), 3);
  EXPECT_EQ(m->index(1, 1).data().toString(), "B");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "NOTE");

  // The column grid transposes the same model: row f is a field and column r is a record.
  TkxDBGridH h;
  h.SetDataModel(grid.DataModel());
  QAbstractItemModel* hm = h.model();
  ASSERT_EQ(hm->rowCount(), 3);     // fields
  ASSERT_EQ(hm->columnCount(), 3);  // records
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 3; ++f) EXPECT_EQ(hm->index(f, r).data().toString(), m->index(r, f).data().toString());
  EXPECT_EQ(hm->headerData(1, Qt::Vertical).toString(), "NAME");  // titles at the left
  h.SetCurrent(2, 0);
  h.setFocus();
  // SetCurrent takes the record and then the field, so Enter moves from field 0 to field 1 of
  // record 2.
  QTest::keyClick(&h, Qt::Key_Return);  // Enter goes to the next field: down
  EXPECT_EQ(h.SelectedField(), 1);
  EXPECT_EQ(h.CurrentRecord(), 2);
}

TEST_F(DBGridFixture, EditedCellIsPostedAndCommittedWithTheOption) {
  grid.SetCurrent(1, 1);
  // Typing opens the editor with "z" already in it, so "ed" makes "zed".
  QTest::keyClick(&grid, Qt::Key_Z);  // typing opens the editor
  ASSERT_TRUE(grid.EditorMode());
  QTest::keyClicks(focused(), "ed");
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "zed");
  EXPECT_EQ(grid.SelectedField(), 2);  // Enter moved to the next field
  // One UPDATE is sent, and it is committed because the fixture turned UpdateToCommit on.
  ASSERT_EQ(dml().size(), 1);
  EXPECT_TRUE(dml()[0].startsWith("UPDATE")) << dml()[0].toStdString();
  EXPECT_TRUE(dml()[0].contains("zed"));
  EXPECT_FALSE(conn.autoCommit());  // the bracket ends off
  EXPECT_FALSE(conn.inTransaction());
  EXPECT_EQ(serverRows()[1], "2|zed|");
}

TEST_F(DBGridFixture, EnterInTheLastFieldDoesNotWrap) {
  // Field 2 is the last one, so Enter has nowhere to go.
  grid.SetCurrent(0, 2);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.SelectedField(), 2);
  EXPECT_EQ(grid.CurrentRecord(), 0);
}

TEST_F(DBGridFixture, PastedClipboardTextInsertsOneRecordPerLine) {
  // Two records, one with a quoted line break and one with doubled quotes. Ctrl+V in the cell
  // editor inserts them as records instead of pasting into the cell.
  QApplication::clipboard()->setText("4\tD\t\"two\nlines\"\r\n5\tE\t\"x \"\"q\"\"\"\r\n");
  grid.SetCurrent(0, 1);
  QTest::keyClick(&grid, Qt::Key_F2);
  ASSERT_TRUE(grid.EditorMode());
  QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dml().filter("INSERT").size(), 2);
  EXPECT_EQ(serverRows(), (QStringList{"1|A|first", "2|B|", "3|C|third", "4|D|two\nlines", "5|E|x \"q\""}));
  EXPECT_EQ(grid.model()->rowCount(), 5);
  EXPECT_FALSE(conn.inTransaction());
}

TEST_F(DBGridFixture, PasteFailingPartWayLeavesNoRecordBehind) {
  // The second record repeats a key the table has.
  const QString text = "4\tD\tok\r\n1\tE\tbad\r\n6\tF\tnever\r\n";
  // The duplicate ID 1 makes the second insert fail. The first insert is not committed either, and
  // the grid still shows 3 rows.
  EXPECT_THROW(grid.PasteRecords(text), std::exception);
  EXPECT_EQ(serverRows(), (QStringList{"1|A|first", "2|B|", "3|C|third"}));
  EXPECT_EQ(grid.model()->rowCount(), 3);
  EXPECT_FALSE(conn.autoCommit());
}

TEST_F(DBGridFixture, CopiedRecordsPasteBackUnchanged) {
  db::Query* qq = q.get();
  grid.SetCurrent(0, 2);
  qq->setRecNo(1);
  // Writes a tab and quotes into record 0's NOTE, so the copy has to quote that value and double
  // its inner quotes.
  grid.PostCell(grid.model()->index(0, 2), "tab\tand \"quote\"");
  grid.SelectRecord(0, true);
  grid.SelectRecord(2, true);
  const QString copied = grid.CopyText();
  EXPECT_EQ(copied, "1\tA\t\"tab\tand \"\"quote\"\"\"\r\n3\tC\tthird\r\n");
  // Into the same fields of a table that has room for them.
  server->execNative("DELETE FROM T_GRID");
  q->close();
  q->open();
  grid.DataModel()->Reload();
  ASSERT_EQ(grid.PasteRecords(copied), 2);
  EXPECT_EQ(serverRows(), (QStringList{"1|A|tab\tand \"quote\"", "3|C|third"}));
}

TEST_F(DBGridFixture, CopyOfOneCellIsTheValueUnquoted) {
  grid.SetCurrent(0, 2);
  // A single cell is copied as plain text, even when it holds a quote.
  grid.PostCell(grid.model()->index(0, 2), "x\"y");
  grid.SetCurrent(0, 2);
  grid.CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "x\"y");
  // A block of one record and fields 1..2.
  grid.selectionModel()->select(QItemSelection(grid.model()->index(1, 1), grid.model()->index(1, 2)),
                                QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(grid.FieldStart(), 1);
  EXPECT_EQ(grid.FieldEnd(), 2);
  // Record 1's NOTE is null, so the block is "B" and an empty field, with no line end for a single
  // record.
  EXPECT_EQ(grid.CopyText(), "B\t");
}

TEST_F(DBGridFixture, DeleteAsksFirst) {
  struct Case {
    QList<int> selected;
    const char* question;
    int answer;
    QStringList remaining;
  } cases[] = {
      {{0, 2}, "選択されたレコードをすべて削除してよいですか？", kx::ui::IDCANCEL, {"1|A|first", "2|B|", "3|C|third"}},
      {{}, "レコードを削除しますか？", kx::ui::IDOK, {"1|A|first", "3|C|third"}},
      {{0, 1}, "選択されたレコードをすべて削除してよいですか？", kx::ui::IDOK, {}},
  };
  // The cases run in turn on the same table. The second deletes current record 1 (ID 2), and the
  // third deletes the two rows that remain. The Responder queues the expected question and answer,
  // and verify checks that it was asked.
  for (const Case& c : cases) {
    grid.SetCurrent(1, 0);
    grid.clearSelection();
    for (int r : c.selected) grid.SelectRecord(r, true);
    Responder::instance().message(QString::fromUtf8(c.question), c.answer);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(serverRows(), c.remaining) << c.question;
    EXPECT_EQ(grid.model()->rowCount(), c.remaining.size());
    Responder::instance().verify();
  }
  EXPECT_FALSE(conn.autoCommit());
}

TEST_F(DBGridFixture, DeleteWithoutConfirmationOptionAsksNothing) {
  // Without dgConfirmDelete no message is queued, and Ctrl+Delete removes the current record at
  // once.
  grid.SetOptions(kDefaultDBGridOptions & ~dgConfirmDelete);
  grid.SetCurrent(0, 0);
  QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(serverRows(), (QStringList{"2|B|", "3|C|third"}));
}

TEST_F(DBGridFixture, CutInTheCellEditorCutsTextOnly) {
  grid.SelectRecord(0, true);
  grid.SelectRecord(1, true);
  grid.SetCurrent(2, 1);
  QTest::keyClick(&grid, Qt::Key_F2);
  auto* ed = qobject_cast<QLineEdit*>(focused());
  ASSERT_TRUE(ed);
  ed->selectAll();
  // Ctrl+X cuts only the editor's text. The two selected records stay, and no DML is sent.
  QTest::keyClick(ed, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "C");
  EXPECT_EQ(ed->text(), "");
  EXPECT_TRUE(dml().isEmpty());
  EXPECT_EQ(serverRows().size(), 3);
}

TEST_F(DBGridFixture, ReadOnlyGridAndResultsRefuseEdits) {
  grid.SetReadOnly(true);
  EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
  // A read-only grid also refuses pasted records and reports 0 inserted.
  EXPECT_EQ(grid.PasteRecords("9\tZ\tz"), 0);
  grid.SetReadOnly(false);
  db::Query joined(&conn);
  joined.setExpansion(false);
  joined.setSQL("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
  joined.open();
  // A join result is not editable, and the model gives a non-empty reason for it.
  grid.SetDataSource(&joined);
  EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(grid.DataModel()->ReadOnlyReason(0).isEmpty());
  // The grid goes back to q before the local query is destroyed.
  grid.SetDataSource(q.get());
}

TEST_F(DBGridFixture, RowsAreFetchedAsTheViewNeedsThem) {
  // Inserts IDs 10 to 2000, which is 1991 rows, so with the 3 sample rows there are 1994.
  server->execNative(
      "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO T_GRID (ID, NAME) SELECT i, 'N' || i FROM n");
  q->close();
  q->open();
  grid.SetDataSource(q.get());
  const int first = grid.model()->rowCount();
  // Only part of the rows are fetched at first. FetchAll loads the rest, and the last row by ID is
  // N2000.
  EXPECT_LT(first, 1994);
  grid.DataModel()->FetchAll();
  EXPECT_EQ(grid.model()->rowCount(), 1994);
  EXPECT_EQ(grid.model()->index(1993, 1).data().toString(), "N2000");
}

}  // namespace
