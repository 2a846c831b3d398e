// The storage frame driven as a user would, in a host window on "<SAMPLE>":
// choosing a storage type, typing partitions, checks, the dictionary load and
// the ALTER and move statements of a changed partition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QGroupBox>

#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/storagemodel.h"
#include "platform/ui/kxui.h"
#include "storage_host_fixture.h"
#include "storage_print.h"
#include "support/testenv.h"

namespace {

using kx::test::Responder;
using namespace kx;

// Types a value into a grid cell through its cell editor and confirms it.
void FraTypeCell(TkxStringGrid* g, int col, int row, const QString& text) {
  // The cell is made current and its editor opened. Pending events are processed before the editor
  // is fetched, and the editor must exist or the test stops.
  g->SetCurrent(col, row);
  g->SetEditorMode(true);
  QApplication::processEvents();
  TkxInplaceEditor* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  // Selecting all first makes the typed text replace the cell's value instead of adding to it.
  ed->selectAll();
  QTest::keyClicks(ed, text);
  // Return commits the edit. The tests check its effects right after this call, such as
  // upper-casing, a default bound and a new empty row.
  QTest::keyClick(ed, Qt::Key_Return);
  QApplication::processEvents();
}

void FraChoose(TfraStorage* f, const QString& caption) {
  // The item is found by its caption. A caption that is not offered for this host and server
  // version fails the test here rather than silently choosing nothing.
  const int i = f->cmbStorageType()->findText(caption);
  ASSERT_GE(i, 0) << caption.toStdString();
  // Changing the current index runs the frame's reaction to a user's choice: switching pages and
  // marking the host modified.
  f->cmbStorageType()->setCurrentIndex(i);
}

class StorageFrame : public kx::test::StorageFrameFixture {
 protected:
  void SetUp() override {
    StorageFrameFixture::SetUp();
    // Global options are set before every test so that results do not depend on what other tests
    // left behind.
    kxOption.ShowStorageSource = true;
    kxOption.flgCallFromTbl = false;
  }
  // The dictionary of SCOTT.SALES, range partitioned on ID with P1 (< 10) in
  // USERS and P2 (< MAXVALUE) in USERS, as Oracle's views give it.
  void ScriptSales() {
    // Each Rows call answers any statement that matches the regular expression. Column lists
    // follow the select lists the frame sends, and every value is given as text.
    Rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"NO", "NO"}});
    Rows("FROM ALL_PART_TABLES", {"PARTITIONING_TYPE", "SUBPARTITIONING_TYPE"}, {{"RANGE", "NONE"}});
    Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {{"ID"}});
    Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
    // Partition rows: P1 has bound 10, P2 has bound MAXVALUE, both are in USERS with PCTFREE 10
    // and PCTUSED 40.
    Rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN",
         {"PARTITION_NAME", "HIGH_VALUE", "PCT_FREE", "PCT_USED", "INI_TRANS", "MAX_TRANS", "HYBRID", "INMEMORY",
          "TABLESPACE_NAME", "I", "N", "MIN_EXTENT", "MAX_EXTENT", "PCT_INCREASE", "FREELISTS", "FREELIST_GROUPS",
          "BUFFER_POOL"},
         {{"P1", "10", "10", "40", "1", "255", "NO", "DISABLED", "USERS", "64", "1024", "1", "2147483645", "", "1",
           "1", "DEFAULT"},
          {"P2", "MAXVALUE", "10", "40", "1", "255", "NO", "DISABLED", "USERS", "64", "1024", "1", "2147483645", "",
           "1", "1", "DEFAULT"}});
    // Empty results mean the table has no subpartitions and no partitioned indexes.
    Rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME", "SUBPARTITION_NAME", "HIGH_VALUE", "INMEMORY", "TABLESPACE_NAME"},
         {});
    Rows("FROM ALL_PART_INDEXES", {"LOCALITY"}, {});
  }
  TfraStorage* LoadSales() {
    ScriptSales();
    // The host is opened for an existing object (isNew false), so the frame reads the dictionary
    // rows scripted above.
    auto* h = NewHost(45, false);
    TfraStorage* f = h->fra;
    // Every load in this file uses the same order: Init, then SetSegment with the segment
    // attributes, then ShowDefine to read and fill the pages, then Save to record the loaded
    // state. Later changes are judged against that state by IsCreate and Modified.
    f->Init("SCOTT", "SALES", false);
    StorageSegment seg;
    seg.logging = true;
    f->SetSegment(seg);
    f->ShowDefine();
    f->Save();
    // Filling the controls during the load marks the host modified, so the flag is cleared to make
    // later checks see only the test's own edits.
    h->SetModified(false);
    return f;
  }
};

TEST_F(StorageFrame, TypeListsPerHostAndVersionFromFixture) {
  // Each fixture line reads "hostType version flag: item | item | ...". Blank lines and lines
  // starting with '#' are skipped.
  QFile file(kx::test::fixture("storage/typelists.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int cases = 0;
  for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const int colon = line.indexOf(':');
    const QStringList key = line.left(colon).split(' ', Qt::SkipEmptyParts);
    const QStringList expected = line.mid(colon + 1).trimmed().split(" | ");
    // key[2] == "1" is the boolean third argument. The expected list is split on " | ", so
    // captions must not contain that separator.
    EXPECT_EQ(StorageTypeList(key[0].toInt(), key[1].toInt(), key[2] == "1"), expected) << line.toStdString();
    ++cases;
  }
  // At least 20 checked lines guard against a missing or truncated fixture passing with no cases.
  EXPECT_GE(cases, 20);
  // The frame of a table on the 19c sample offers the 19c row of the fixture.
  auto* h = NewHost(45, true);
  h->fra->Init("SCOTT", "T", true);
  QStringList items;
  for (int i = 0; i < h->fra->cmbStorageType()->count(); ++i) items << h->fra->cmbStorageType()->itemText(i);
  // The combo of a real frame must match the list computed for the server version of the logged-on
  // sample connection.
  EXPECT_EQ(items, StorageTypeList(45, obj->DBVer(), false));
  EXPECT_EQ(h->fra->cmbStorageType()->currentText(), "標準");
  EXPECT_EQ(h->fra->ActivePage(), h->fra->tabDefault());
  // A cluster host has no storage-type choice.
  auto* c = NewHost(59, true);
  c->fra->Init("SCOTT", "C", true);
  // The check uses isVisibleTo(c) because the host window is never shown.
  EXPECT_FALSE(c->fra->findChild<QWidget*>("pnlStorageType")->isVisibleTo(c));
}

TEST_F(StorageFrame, NewRangePartitionedTableTypedAsAUser) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  // Saving before the choice makes the choice count as a change, so Modified is true afterwards.
  f->Save();
  FraChoose(f, "レンジパーティション");
  EXPECT_EQ(f->ActivePage(), f->tabPartition());
  EXPECT_TRUE(h->Modified());
  EXPECT_TRUE(f->btnHybrid()->isVisibleTo(h));  // range on 19c
  QTest::keyClicks(f->txtPartItem(), "id");
  // A key column typed in lower case is stored in upper case.
  EXPECT_EQ(f->txtPartItem()->text(), "ID");
  TkxStringGrid* g = f->grdPartition();
  // A new grid holds the header row and one empty row.
  ASSERT_EQ(g->RowCount(), 2);
  FraTypeCell(g, 0, 1, "p1");
  EXPECT_EQ(g->Cells(0, 1), "P1");
  // Naming a row fills in MAXVALUE as its bound and appends an empty row, so the user can keep
  // typing.
  EXPECT_EQ(g->Cells(1, 1), "MAXVALUE");  // a new row's default bound
  EXPECT_EQ(g->RowCount(), 3);            // and a new empty row below it
  FraTypeCell(g, 1, 1, "10");
  FraTypeCell(g, 0, 2, "P2");
  EXPECT_EQ(g->Cells(1, 2), "MAXVALUE");
  // Check throws EAbort when the input is incomplete (see the next test), so passing here means
  // the grid is complete.
  f->Check();
  QStringList s;
  f->GetSourceCreate(s);
  // NOCACHE comes first, and a comma separates partitions with none after the last. No TABLESPACE
  // line is written because that cell was left empty.
  EXPECT_EQ(s, (QStringList{"NOCACHE", "PARTITION BY RANGE(ID)", "(", "    PARTITION P1 VALUES LESS THAN (10),",
                            "    PARTITION P2 VALUES LESS THAN (MAXVALUE)", ")"}));
  EXPECT_TRUE(f->IsCreate());
}

TEST_F(StorageFrame, ListPartitionRowStartsWithDefault) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  FraChoose(f, "リストパーティション");
  // List partitioning renames the bound column and defaults a new row's bound to DEFAULT instead
  // of MAXVALUE.
  EXPECT_EQ(f->grdPartition()->horizontalHeaderItem(1)->text(), "値リスト");
  FraTypeCell(f->grdPartition(), 0, 1, "PA");
  EXPECT_EQ(f->grdPartition()->Cells(1, 1), "DEFAULT");
}

TEST_F(StorageFrame, ChecksWarnFocusAndAbort) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  FraChoose(f, "レンジパーティション");
  // Each queued message answers the warning dialog that the next Check raises. The checks run in
  // order: key column, then at least one partition, then a name for each row.
  Responder::instance().message("パーティション列名を指定して下さい。");
  EXPECT_THROW(f->Check(), EAbort);
  f->txtPartItem()->setText("ID");
  Responder::instance().message("パーティションを１つ以上指定して下さい。");
  EXPECT_THROW(f->Check(), EAbort);
  // A bound without a name: the name cell of that row is focused.
  FraTypeCell(f->grdPartition(), 1, 1, "10");
  Responder::instance().message("パーティション名を指定して下さい。");
  EXPECT_THROW(f->Check(), EAbort);
  // After the warning, focus moves to the name cell (column 0) of the row at fault.
  EXPECT_EQ(f->grdPartition()->Row(), 1);
  EXPECT_EQ(f->grdPartition()->Col(), 0);
  // Index-organized threshold: 1 and 50 pass, 51 does not.
  FraChoose(f, "索引構成表");
  // Ticking overflow enables the threshold edit, which Check then validates.
  f->chkOverFlow()->setChecked(true);
  EXPECT_TRUE(f->txtPctThreshold()->isEnabled());
  // The bounds 1 and 50 and an empty value are accepted; 51 is not.
  for (const char* ok : {"1", "50", ""}) {
    f->txtPctThreshold()->setText(ok);
    EXPECT_NO_THROW(f->Check()) << ok;
  }
  f->txtPctThreshold()->setText("51");
  Responder::instance().message("しきい値は1～50%の範囲で指定して下さい。");
  EXPECT_THROW(f->Check(), EAbort);
}

TEST_F(StorageFrame, LoadsPartitionsWithBindsAndAltersAMovedPartition) {
  TfraStorage* f = LoadSales();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "レンジパーティション");
  EXPECT_EQ(f->ActivePage(), f->tabPartition());
  EXPECT_EQ(f->txtPartItem()->text(), "ID");
  TkxStringGrid* g = f->grdPartition();
  // Four rows: header, P1, P2 and the trailing empty row.
  ASSERT_EQ(g->RowCount(), 4);  // header, P1, P2 and the empty row
  EXPECT_EQ(g->Cells(0, 1), "P1");
  EXPECT_EQ(g->Cells(1, 2), "MAXVALUE");
  EXPECT_EQ(g->Cells(8, 2), "USERS");
  EXPECT_EQ(g->Cells(6, 1), "未使用");
  EXPECT_EQ(g->Cells(0, 3), "");
  // Nothing has changed since Save, so no re-create is needed.
  EXPECT_FALSE(f->IsCreate());
  // Names reach the server as binds, never in the text.
  bool sawPartitionRead = false;
  // No statement may carry the table name as a literal. The partition read must carry both owner
  // and table among its bind values.
  for (const auto& st : server->log()) {
    EXPECT_FALSE(st.sql.contains("'SALES'")) << st.sql.toStdString();
    if (!st.sql.contains("ALL_TAB_PARTITIONS")) continue;
    sawPartitionRead = true;
    QStringList values;
    for (const auto& b : st.binds) values << b.second;
    EXPECT_TRUE(values.contains("SCOTT"));
    EXPECT_TRUE(values.contains("SALES"));
  }
  EXPECT_TRUE(sawPartitionRead);

  QStringList none;
  // An unchanged grid produces no ALTER statements.
  f->GetSourceAlterP(none);
  EXPECT_TRUE(none.isEmpty()) << none.join("|").toStdString();

  // Rename P1 to P9 and move it to USERS2: two statements.
  FraTypeCell(g, 0, 1, "P9");
  FraTypeCell(g, 8, 1, "USERS2");
  EXPECT_FALSE(f->IsCreate());
  QStringList s;
  f->GetSourceAlterP(s);
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.SALES RENAME PARTITION P1 TO P9", "/",
                            "ALTER TABLE SCOTT.SALES MOVE PARTITION P9 TABLESPACE USERS2", "/"}));
  // Typing a new partition is a re-create (a row was added).
  FraTypeCell(g, 0, 3, "P3");
  EXPECT_TRUE(f->IsCreate());
}

TEST_F(StorageFrame, MoveScriptOfOnePartitionsPctFree) {
  TfraStorage* f = LoadSales();
  // Column 2 of row 2 is P2's PCTFREE. Passing false to GetSourceAlterM gives a MOVE that lists
  // only that partition and its changed value.
  FraTypeCell(f->grdPartition(), 2, 2, "20");
  QStringList s;
  f->GetSourceAlterM(s, false);
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.SALES MOVE", "PARTITION P2", "        PCTFREE 20", "/"}));
}

TEST_F(StorageFrame, ChoosingTheLoadedTypeAgainReloadsThePartitions) {
  TfraStorage* f = LoadSales();
  // Switching away from the loaded type empties the typed partitions and the key.
  FraChoose(f, "ハッシュパーティション");
  EXPECT_EQ(f->grdPartition()->Cells(0, 1), "");  // the typed partitions are dropped
  EXPECT_EQ(f->txtPartItem()->text(), "");
  // Choosing the loaded type again reloads the dictionary values, so IsCreate goes back to false.
  FraChoose(f, "レンジパーティション");
  EXPECT_EQ(f->grdPartition()->Cells(0, 1), "P1");
  EXPECT_EQ(f->txtPartItem()->text(), "ID");
  EXPECT_FALSE(f->IsCreate());
}

TEST_F(StorageFrame, HashPartitionCellsAreShadedExceptNameAndTablespace) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  FraChoose(f, "ハッシュパーティション");
  TkxStringGrid* g = f->grdPartition();
  // For hash partitioning only the name (column 0) and tablespace (column 8) cells can be edited;
  // column 2 cannot.
  g->SetCurrent(2, 1);
  EXPECT_FALSE(g->CanEdit());
  g->SetCurrent(8, 1);
  EXPECT_TRUE(g->CanEdit());
  g->SetCurrent(0, 1);
  EXPECT_TRUE(g->CanEdit());
}

TEST_F(StorageFrame, PartitionGridScreenshot) {
  const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
  // The test runs only when KX_SHOT_DIR names a directory, and it writes a PNG of the host window
  // there.
  if (dir.isEmpty()) GTEST_SKIP() << "KX_SHOT_DIR not set";
  TfraStorage* f = LoadSales();
  ASSERT_EQ(f->ActivePage(), f->tabPartition());
  host->show();
  QApplication::processEvents();
  EXPECT_TRUE(host->grab().save(dir + "/storage_partition_grid.png"));
}

}  // namespace

// The frame's part of creating a partitioned table on "<SAMPLE>" and moving
// one partition: the host's statement head, the frame's clauses, run through
// the DDL execution window. The stand-in does not apply partitioning DDL yet,
// so the statements are scripted and the dictionary read back is scripted.
#include "sqlexec/ddlexec.h"

namespace {

TEST_F(StorageFrame, CreatePartitionedTableAndMoveOnePartitionOnSample) {
  // DDL-window options are set explicitly so this run does not depend on options left by other
  // tests.
  kxOption.ShowDDL = false;
  kxOption.CloseDDL = true;
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "SALES", true);
  FraChoose(f, "レンジパーティション");
  f->txtPartItem()->setText("ID");
  FraTypeCell(f->grdPartition(), 0, 1, "P1");
  FraTypeCell(f->grdPartition(), 1, 1, "10");
  FraTypeCell(f->grdPartition(), 8, 1, "USERS");
  FraTypeCell(f->grdPartition(), 0, 2, "P2");
  FraTypeCell(f->grdPartition(), 8, 2, "USERS");
  f->Check();
  // The host supplies the statement head, and the frame appends its clauses after the closing
  // parenthesis.
  QStringList script{"CREATE TABLE SCOTT.SALES", "(", "    ID NUMBER", ")"};
  f->GetSourceCreate(script);
  script << "/";
  // The simulated server does not apply partitioning DDL here, so one matching CREATE is scripted
  // to succeed.
  server->script("^CREATE TABLE SCOTT\\.SALES", db::sim::Response::affectedRows(0), 1);
  ASSERT_TRUE(sqlexec::TfrmDDLExec::ExecuteAndWait(obj, script).ok());
  QStringList sent;
  // Only statements that are not SELECT are kept, with CRLF turned into LF. The whole script
  // reaches the server as one statement without its "/", with each TABLESPACE on a line of its
  // own.
  for (const QString& s : server->statements())
    if (!s.startsWith("SELECT")) sent << QString(s).replace("\r\n", "\n").trimmed();
  EXPECT_EQ(sent, QStringList{"CREATE TABLE SCOTT.SALES\n(\n    ID NUMBER\n)\nNOCACHE\nPARTITION BY RANGE(ID)\n(\n"
                              "    PARTITION P1 VALUES LESS THAN (10)\n        TABLESPACE USERS,\n"
                              "    PARTITION P2 VALUES LESS THAN (MAXVALUE)\n        TABLESPACE USERS\n)"});

  // Read back as Oracle's dictionary gives it, then P2 moves to USERS2.
  server->clearLog();
  // LoadSales scripts the dictionary again, so this frame sees P2 in USERS before the move.
  TfraStorage* g = LoadSales();
  FraTypeCell(g->grdPartition(), 8, 2, "USERS2");
  QStringList alter;
  g->GetSourceAlterP(alter);
  EXPECT_EQ(alter, (QStringList{"ALTER TABLE SCOTT.SALES MOVE PARTITION P2 TABLESPACE USERS2", "/"}));
  // The MOVE is scripted once, like the CREATE above.
  server->script("^ALTER TABLE SCOTT\\.SALES MOVE PARTITION", db::sim::Response::affectedRows(0), 1);
  ASSERT_TRUE(sqlexec::TfrmDDLExec::ExecuteAndWait(obj, alter).ok());
  QStringList moved;
  for (const QString& s : server->statements())
    if (s.startsWith("ALTER")) moved << s.trimmed();
  EXPECT_EQ(moved, QStringList{"ALTER TABLE SCOTT.SALES MOVE PARTITION P2 TABLESPACE USERS2"});
}

}  // namespace

#include <QListWidget>

namespace {

TEST_F(StorageFrame, CompositeRangeHashWithSubpartitions) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  FraChoose(f, "レンジ・ハッシュパーティション");
  // Composite types show the subpartition panel.
  EXPECT_TRUE(f->pnlSubPartition()->isVisibleTo(h));
  f->txtPartItem()->setText("ID");
  f->txtSubPartItem()->setText("CODE");
  FraTypeCell(f->grdPartition(), 0, 1, "P1");
  FraTypeCell(f->grdPartition(), 1, 1, "10");
  FraTypeCell(f->grdPartition(), 0, 2, "P2");
  // Row 3 repeats P1. The pick list of the subpartition grid's partition column offers each name
  // once.
  FraTypeCell(f->grdPartition(), 0, 3, "P1");  // a repeated name is offered once
  TkxStringGrid* s = f->grdSubPartition();
  QStringList names;
  s->OnGetPickListitems(0, 1, names);
  EXPECT_EQ(names, (QStringList{"P1", "P2"}));
  // Hash subpartitions take no bound.
  s->SetCurrent(2, 1);
  EXPECT_FALSE(s->CanEdit());
  FraTypeCell(s, 0, 1, "P1");
  FraTypeCell(s, 1, 1, "sp1");
  EXPECT_EQ(s->Cells(1, 1), "SP1");
  // Unlike the partition grid, a named subpartition gets no default bound.
  EXPECT_EQ(s->Cells(2, 1), "");  // no default bound in the subpartition grid
  FraTypeCell(s, 0, 2, "P1");
  FraTypeCell(s, 1, 2, "SP2");
  FraTypeCell(s, 4, 2, "USERS");
  // The third partition row was typed twice; empty its name again.
  f->grdPartition()->SetCells(0, 3, "");
  f->grdPartition()->SetCells(1, 3, "");
  QStringList out;
  f->GetSourceCreate(out);
  // P1 gets a nested subpartition list, and only SP2 has a TABLESPACE line. P2 has no
  // subpartitions, so it gets no parentheses.
  EXPECT_EQ(out, (QStringList{"NOCACHE", "PARTITION BY RANGE(ID)", "SUBPARTITION BY HASH(CODE)", "(",
                              "    PARTITION P1 VALUES LESS THAN (10)", "        (",
                              "            SUBPARTITION SP1,", "            SUBPARTITION SP2",
                              "                TABLESPACE USERS",
                              "        ),", "    PARTITION P2 VALUES LESS THAN (MAXVALUE)", ")"}));
}

TEST_F(StorageFrame, IndexHostTakesLocalPartitionsFromItsTable) {
  // These rows describe the index's base table: range partitioned on ID with P1 and P2.
  Rows("FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME",
       {"PARTITIONING_TYPE", "SUBPARTITIONING_TYPE"}, {{"RANGE", "NONE"}});
  Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {{"ID"}});
  Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("SELECT PARTITION_NAME, HIGH_VALUE FROM ALL_TAB_PARTITIONS", {"PARTITION_NAME", "HIGH_VALUE"},
       {{"P1", "10"}, {"P2", "MAXVALUE"}});
  // Host type 46 is an index host here. The callback tells the frame which table's partitions to
  // take.
  auto* h = NewHost(46, true);
  TfraStorage* f = h->fra;
  f->SetBaseTableSource([](QString& owner, QString& table) {
    owner = "SCOTT";
    table = "SALES";
  });
  f->Init("SCOTT", "SALES_I", true);
  // BaseMode reports the base table's partitioning as read through the callback.
  EXPECT_EQ(f->BaseMode(), TStorageType::ptRange);
  FraChoose(f, "ローカルパーティション");
  // A local index takes its key and partitions from the table, so the key edit and the insert
  // button are disabled.
  EXPECT_FALSE(f->txtPartItem()->isEnabled());
  EXPECT_FALSE(f->btnPartIns()->isEnabled());
  EXPECT_EQ(f->txtPartItem()->text(), "ID");
  // Three rows: the header and the two table partitions, with no empty row added.
  ASSERT_EQ(f->grdPartition()->RowCount(), 3);  // no empty row after local partitions
  f->grdPartition()->SetCurrent(1, 1);
  EXPECT_FALSE(f->grdPartition()->CanEdit());  // the bound is the table's
  f->grdPartition()->SetCurrent(3, 1);
  EXPECT_FALSE(f->grdPartition()->CanEdit());  // no PCTUSED for an index
  QStringList out;
  f->GetSourceCreate(out);
  // The LOCAL clause lists partition names only.
  EXPECT_EQ(out, (QStringList{"LOCAL (", "    PARTITION P1,", "    PARTITION P2", ")"}));
  // A global range partitioning of the index.
  FraChoose(f, "レンジパーティション");
  f->txtPartItem()->setText("ID");
  FraTypeCell(f->grdPartition(), 0, 1, "P1");
  out.clear();
  f->GetSourceCreate(out);
  // On an index host, a range partitioning of its own is written as GLOBAL.
  EXPECT_EQ(out.value(0), "GLOBAL PARTITION BY RANGE(ID)");
}

TEST_F(StorageFrame, KeyColumnsChosenInTheColumnList) {
  auto* h = NewHost(45, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "EMP", false);
  FraChoose(f, "レンジパーティション");
  // The handler runs when the column-list dialog opens. It ticks two columns and presses OK, and
  // the dialog's result is returned to the frame.
  Responder::instance().dialog("frmFieldList", [](QDialog& d) {
    auto* l = d.findChild<QListWidget*>("lstField");
    EXPECT_GE(l->count(), 8);
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == "DEPTNO" || l->item(i)->text() == "EMPNO") l->item(i)->setCheckState(Qt::Checked);
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  f->btnField()->click();
  // The checked columns are joined with ", " in list order, so EMPNO comes before DEPTNO.
  EXPECT_EQ(f->txtPartItem()->text(), "EMPNO, DEPTNO");
  // Choosing nothing keeps the edit.
  Responder::instance().dialog("frmFieldList", [](QDialog& d) {
    auto* l = d.findChild<QListWidget*>("lstField");
    for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(Qt::Unchecked);
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  f->btnField()->click();
  EXPECT_EQ(f->txtPartItem()->text(), "EMPNO, DEPTNO");
}

TEST_F(StorageFrame, DialogCellsTakeNoTyping) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  FraChoose(f, "レンジパーティション");
  FraTypeCell(f->grdPartition(), 0, 1, "P1");
  // Column 7 takes no typed text, so the cell stays empty.
  FraTypeCell(f->grdPartition(), 7, 1, "x");
  EXPECT_EQ(f->grdPartition()->Cells(7, 1), "");
  // Deleting with only the header and one row left does nothing but marks the host.
  auto* n = NewHost(45, true);
  n->fra->Init("SCOTT", "T2", true);
  FraChoose(n->fra, "ハッシュパーティション");
  n->SetModified(false);
  // With only the header and one row left, delete removes nothing but still marks the host
  // modified.
  n->fra->btnPartDel()->click();
  EXPECT_EQ(n->fra->grdPartition()->RowCount(), 2);
  EXPECT_TRUE(n->Modified());
}

}  // namespace

namespace {

TEST_F(StorageFrame, TablespaceListIsReadWhenItDropsDown) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  f->cmbTBS()->setCurrentText("MYTBS");
  h->SetModified(false);
  // The tablespace list is read when the list drops down. It replaces the items but keeps the
  // typed text and leaves the modified flag clear.
  f->cmbTBS()->showPopup();
  QStringList items;
  for (int i = 0; i < f->cmbTBS()->count(); ++i) items << f->cmbTBS()->itemText(i);
  f->cmbTBS()->hidePopup();
  EXPECT_TRUE(items.contains("USERS")) << items.join(",").toStdString();
  EXPECT_EQ(f->cmbTBS()->currentText(), "MYTBS");  // the typed name stays
  EXPECT_FALSE(h->Modified());
}

}  // namespace

namespace {

// Dictionary rows of an unpartitioned table.
void FraPlainTable(kx::test::StorageFrameFixture* fx, std::shared_ptr<db::sim::Server> server) {
  // Each pattern is scripted with the server's default count. Empty partition results make the
  // table read as unpartitioned.
  auto rows = [&](const QString& p, const QStringList& c, std::vector<QVariantList> r) {
    server->script(p, db::sim::Response::rowsOf(c, std::move(r)));
  };
  rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"NO", "NO"}});
  rows("FROM ALL_PART_TABLES", {"PARTITIONING_TYPE", "SUBPARTITIONING_TYPE"}, {});
  rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN", {"PARTITION_NAME"}, {});
  rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME"}, {});
  (void)fx;
}

TEST_F(StorageFrame, IndexOrganizedTableWithOverflowLoadsWithItsOwner) {
  FraPlainTable(this, server);
  // IOT_OVERFLOW makes the frame read an overflow segment as well as the index segment.
  Rows("SELECT IOT_TYPE FROM ALL_TABLES", {"IOT_TYPE"}, {{"IOT_OVERFLOW"}});
  // The overflow row gives threshold 50 in USERS2, and the next row gives the index segment in
  // USERS.
  Rows("A.PCT_THRESHOLD", {"PCT_THRESHOLD", "TABLESPACE_NAME", "PCT_FREE", "PCT_USED", "INI_TRANS", "MAX_TRANS",
                           "INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "FREELISTS",
                           "FREELIST_GROUPS", "BUFFER_POOL"},
       {{"50", "USERS2", "10", "40", "1", "255", "65536", "1048576", "1", "", "", "", "", "DEFAULT"}});
  Rows("FROM ALL_INDEXES A WHERE A.OWNER = :OWNER", {"TABLESPACE_NAME", "PCT_FREE", "INI_TRANS", "MAX_TRANS",
                                                     "INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS",
                                                     "PCT_INCREASE", "FREELISTS", "FREELIST_GROUPS", "BUFFER_POOL",
                                                     "LOGGING"},
       {{"USERS", "10", "2", "255", "65536", "1048576", "1", "", "", "", "", "DEFAULT", "YES"}});
  auto* h = NewHost(45, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "IOT1", false);
  StorageSegment seg;
  // Only isIOT is set on the segment; the rest of the shown state comes from the scripted rows.
  seg.isIOT = true;
  f->SetSegment(seg);
  f->ShowDefine();
  f->Save();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "索引構成表");
  EXPECT_TRUE(f->chkOverFlow()->isChecked());
  EXPECT_TRUE(f->grpOverFlow()->isVisibleTo(h));
  // The overflow tablespace goes to cmbIOTTBS and the index tablespace to cmbTBS.
  EXPECT_EQ(f->cmbIOTTBS()->currentText(), "USERS2");
  EXPECT_EQ(f->cmbTBS()->currentText(), "USERS");
  EXPECT_EQ(f->txtPctThreshold()->text(), "50");
  EXPECT_FALSE(f->IsCreate());
  // The overflow segment is matched on the owner too, and bound.
  bool sawOverflow = false;
  // The overflow read must filter on A.OWNER and bind both owner and table name.
  for (const auto& st : server->log()) {
    if (!st.sql.contains("A.PCT_THRESHOLD")) continue;
    sawOverflow = true;
    EXPECT_TRUE(st.sql.contains("A.OWNER")) << st.sql.toStdString();
    QStringList values;
    for (const auto& b : st.binds) values << b.second;
    EXPECT_TRUE(values.contains("SCOTT") && values.contains("IOT1"));
  }
  EXPECT_TRUE(sawOverflow);
  QStringList s;
  f->GetSourceCreate(s);
  EXPECT_EQ(s.value(0), "ORGANIZATION INDEX");
  EXPECT_TRUE(s.contains("PCTTHRESHOLD 50"));
  EXPECT_TRUE(s.contains("OVERFLOW"));
  EXPECT_TRUE(s.contains("TABLESPACE USERS2"));
  // A changed threshold needs a re-create.
  f->txtPctThreshold()->setText("51");
  EXPECT_TRUE(f->IsCreate());
}

TEST_F(StorageFrame, TemporaryAndClusterPages) {
  FraPlainTable(this, server);
  auto* h = NewHost(45, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "GTT", false);
  StorageSegment seg;
  // A session duration selects the temporary page and its session option, which produces ON COMMIT
  // PRESERVE ROWS.
  seg.duration = "SYS$SESSION";
  f->SetSegment(seg);
  f->ShowDefine();
  f->Save();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "一時表");
  EXPECT_EQ(f->ActivePage(), f->tabTemporary());
  EXPECT_TRUE(f->rdoSession()->isChecked());
  QStringList s;
  f->GetSourceCreate(s);
  EXPECT_EQ(s, (QStringList{"ON COMMIT PRESERVE ROWS", "NOCACHE", "DISABLE ROW MOVEMENT"}));

  // A table in a cluster: its columns on the cluster key are named.
  Rows("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME",
       {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "CHAR_LENGTH", "CHAR_USED"},
       {{"DEPT_ID", "NUMBER", 22, 4, 0, 0, ""}});
  auto* c = NewHost(45, false);
  // The CLUSTER clause takes its column names from this callback, not from the column rows
  // scripted above.
  c->fra->SetClusterTableColumns([] { return QStringList{"DEPTNO"}; });
  c->fra->Init("SCOTT", "EMP_C", false);
  StorageSegment cs;
  cs.cluster = "C1";
  cs.tablespace = "USERS";  // a clustered table reports its cluster's tablespace
  c->fra->SetSegment(cs);
  c->fra->ShowDefine();
  c->fra->Save();
  EXPECT_EQ(c->fra->ActivePage(), c->fra->tabCluster());
  ASSERT_EQ(c->fra->lstColumn()->topLevelItemCount(), 1);
  EXPECT_EQ(c->fra->lstColumn()->topLevelItem(0)->text(2), "4,0");
  s.clear();
  c->fra->GetSourceCreate(s);
  EXPECT_EQ(s.value(0), "CLUSTER C1 (DEPTNO)");
}

}  // namespace

namespace {

TEST_F(StorageFrame, ShowDefineOfANewTableKeepsTheChoiceAndReadsNothing) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", true);
  // For a new table, ShowDefine keeps the current choice and the key as they are. The log check
  // below confirms that nothing containing PART was sent.
  f->ShowDefine();  // first load of a new table
  EXPECT_EQ(f->cmbStorageType()->currentText(), "標準");
  FraChoose(f, "ハッシュパーティション");
  f->txtPartItem()->setText("ID");
  f->ShowDefine();  // a host's reload of the still new table
  EXPECT_EQ(f->cmbStorageType()->currentText(), "ハッシュパーティション");
  EXPECT_EQ(f->txtPartItem()->text(), "ID");
  for (const auto& st : server->log()) EXPECT_FALSE(st.sql.contains("PART")) << st.sql.toStdString();
}

}  // namespace

namespace {

// An external-table page standing in for the table editors' frame.
struct FraFakeExternalPage : IStorageExternalPage {
  // The widget is created without a parent. IsDropCreate is always false, and the projection ALTER
  // is emitted only when GetSourceAlterPJCol is called with forced true.
  QWidget* w = new QWidget;  // parented into the frame
  bool prepared = false;
  GTEXPTInf inf;
  QString table;
  QWidget* Widget() override { return w; }
  bool Prepared() const override { return prepared; }
  void Prepare() override { prepared = true; }
  void SetInf(const GTEXPTInf& i) override { inf = i; }
  void ShowData(const QString&, const QString& t) override { table = t; }
  bool IsDropCreate() const override { return false; }
  void GetSourceCreate(QStringList& s) override { s << "ORGANIZATION EXTERNAL" << "(" << ")"; }
  void GetSourceAlter(QStringList& s) override { s << "ALTER TABLE SCOTT.X DEFAULT DIRECTORY D2" << "/"; }
  void GetSourceAlterPJCol(QStringList& s, bool forced) override {
    if (forced) s << "ALTER TABLE SCOTT.X PROJECT COLUMN REFERENCED";
  }
};

TEST_F(StorageFrame, ExternalTableLoadsItsLocationsIntoTheExternalPage) {
  FraFakeExternalPage* page = nullptr;
  // The factory is installed before NewHost because the host's construction asks it for the page,
  // and it is reset right after so later hosts do not use it.
  SetStorageExternalPageFactory([&page](TkxForm*, QWidget*) {
    page = new FraFakeExternalPage;
    return page;
  });
  Rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"YES", "NO"}});
  Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN", {"PARTITION_NAME"}, {});
  Rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME"}, {});
  // Two location rows from the same table. The second has an empty directory name.
  Rows("FROM\\s+ALL_EXTERNAL_TABLES\\s+T\\s+LEFT JOIN",
       {"TYPE_OWNER", "TYPE_NAME", "DEFAULT_DIRECTORY_OWNER", "DEFAULT_DIRECTORY_NAME", "REJECT_LIMIT", "ACCESS_TYPE",
        "ACCESS_PARAMETERS", "PROPERTY", "LOCATION", "DIRECTORY_OWNER", "DIRECTORY_NAME"},
       {{"SYS", "ORACLE_LOADER", "SYS", "D1", "10", "CLOB", "FIELDS TERMINATED BY ','", "REFERENCED", "a.csv", "SYS",
         "D1"},
        {"SYS", "ORACLE_LOADER", "SYS", "D1", "10", "CLOB", "FIELDS TERMINATED BY ','", "REFERENCED", "b.csv", "SYS",
         ""}});
  auto* h = NewHost(45, false);
  SetStorageExternalPageFactory({});
  ASSERT_NE(page, nullptr);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "X", false);
  f->ShowDefine();
  f->Save();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "外部表");
  EXPECT_EQ(f->ActivePage(), f->tabExternal());
  EXPECT_TRUE(page->prepared);
  EXPECT_EQ(page->table, "X");
  // Each joined row becomes one location entry. REJECT_LIMIT 10 is a limit, not unlimited.
  ASSERT_EQ(page->inf.wLocationInf.size(), 2);
  EXPECT_EQ(page->inf.wLocationInf[1].sLocation, "b.csv");
  EXPECT_EQ(page->inf.sLimit, "10");
  EXPECT_FALSE(page->inf.bUnlimited);
  EXPECT_EQ(page->inf.sPJCol, "REFERENCED");
  QStringList s;
  f->GetSourceCreate(s);
  // The frame writes the page's create clause, then "/", then the projection ALTER, which the page
  // emits only when called with forced true.
  EXPECT_EQ(s, (QStringList{"ORGANIZATION EXTERNAL", "(", ")", "/", "ALTER TABLE SCOTT.X PROJECT COLUMN REFERENCED"}));
  s.clear();
  // GetSourceAlterE returns what the page's GetSourceAlter writes.
  f->GetSourceAlterE(s);
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.X DEFAULT DIRECTORY D2", "/"}));
}

TEST_F(StorageFrame, ExternalTableWithoutLocationsHasAnEmptyList) {
  FraFakeExternalPage* page = nullptr;
  SetStorageExternalPageFactory([&page](TkxForm*, QWidget*) {
    page = new FraFakeExternalPage;
    return page;
  });
  Rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"YES", "NO"}});
  Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN", {"PARTITION_NAME"}, {});
  Rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME"}, {});
  // The outer join gives one row with a NULL location.
  Rows("FROM\\s+ALL_EXTERNAL_TABLES\\s+T\\s+LEFT JOIN",
       {"TYPE_OWNER", "TYPE_NAME", "DEFAULT_DIRECTORY_OWNER", "DEFAULT_DIRECTORY_NAME", "REJECT_LIMIT", "ACCESS_TYPE",
        "ACCESS_PARAMETERS", "PROPERTY", "LOCATION", "DIRECTORY_OWNER", "DIRECTORY_NAME"},
       {{"SYS", "ORACLE_DATAPUMP", "SYS", "D1", "UNLIMITED", "BLOB", QVariant(), "ALL", QVariant(), QVariant(),
         QVariant()}});
  auto* h = NewHost(45, false);
  SetStorageExternalPageFactory({});
  h->fra->Init("SCOTT", "X", false);
  h->fra->ShowDefine();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->inf.bUsed);
  EXPECT_TRUE(page->inf.bUnlimited);
  EXPECT_TRUE(page->inf.wLocationInf.isEmpty());
}

}  // namespace

namespace {

// The whole road on the stand-in's own dictionary: a partitioned table
// created from the frame's clauses, read back into a fresh frame, one
// partition moved to another tablespace and read back again.
TEST_F(StorageFrame, PartitionedTableRoundTripOnTheStandIn) {
  kxOption.ShowDDL = false;
  kxOption.CloseDDL = true;
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "KX_PSALES", true);
  FraChoose(f, "レンジパーティション");
  f->txtPartItem()->setText("ID");
  FraTypeCell(f->grdPartition(), 0, 1, "P1");
  FraTypeCell(f->grdPartition(), 1, 1, "10");
  FraTypeCell(f->grdPartition(), 8, 1, "USERS");
  FraTypeCell(f->grdPartition(), 0, 2, "P2");
  FraTypeCell(f->grdPartition(), 8, 2, "USERS");
  f->Check();
  QStringList script{"CREATE TABLE SCOTT.KX_PSALES", "(", "    ID NUMBER", ")"};
  f->GetSourceCreate(script);
  script << "/";
  // Nothing is scripted here: the simulated server applies this CREATE and the MOVE below to its
  // own dictionary.
  ASSERT_TRUE(sqlexec::TfrmDDLExec::ExecuteAndWait(obj, script).ok());

  // Each call opens a fresh host for the existing table. NewHost replaces the held host, so the
  // frame from an earlier call must not be used after the next one.
  auto load = [&]() {
    auto* g = NewHost(45, false);
    g->fra->Init("SCOTT", "KX_PSALES", false);
    StorageSegment seg;
    // An empty segment leaves every value shown to the dictionary read.
    g->fra->SetSegment(seg);
    g->fra->ShowDefine();
    g->fra->Save();
    return g->fra;
  };
  TfraStorage* r = load();
  EXPECT_EQ(r->cmbStorageType()->currentText(), "レンジパーティション");
  EXPECT_EQ(r->txtPartItem()->text(), "ID");
  ASSERT_EQ(r->grdPartition()->RowCount(), 4);
  EXPECT_EQ(r->grdPartition()->Cells(0, 1), "P1");
  EXPECT_EQ(r->grdPartition()->Cells(1, 1), "10");
  EXPECT_EQ(r->grdPartition()->Cells(1, 2), "MAXVALUE");
  EXPECT_EQ(r->grdPartition()->Cells(8, 2), "USERS");
  EXPECT_FALSE(r->IsCreate());

  FraTypeCell(r->grdPartition(), 8, 2, "SYSAUX");
  QStringList alter;
  r->GetSourceAlterP(alter);
  ASSERT_EQ(alter, (QStringList{"ALTER TABLE SCOTT.KX_PSALES MOVE PARTITION P2 TABLESPACE SYSAUX", "/"}));
  ASSERT_TRUE(sqlexec::TfrmDDLExec::ExecuteAndWait(obj, alter).ok());
  TfraStorage* again = load();
  EXPECT_EQ(again->grdPartition()->Cells(8, 2), "SYSAUX");
  // P1 stays in USERS; only P2 moved.
  EXPECT_EQ(again->grdPartition()->Cells(8, 1), "USERS");
  // The table is dropped so it does not remain in the simulated dictionary for other tests.
  obj->ExecuteSQL("DROP TABLE SCOTT.KX_PSALES PURGE");
}

}  // namespace

namespace {

TEST_F(StorageFrame, IndexOnATemporaryTableShowsItsStorageReadOnly) {
  auto* h = NewHost(46, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "PK_EMP", false);
  // With no tablespace on the segment, the index shows the temporary-table type and the whole
  // frame is disabled.
  StorageSegment seg;  // an index of a temporary table has no tablespace
  f->SetSegment(seg);
  f->ShowDefine();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "一時表");
  EXPECT_FALSE(f->isEnabled());
}

}  // namespace

namespace {

TEST_F(StorageFrame, TypingTheLoadedValueBackLeavesTheHostUnmodified) {
  TfraStorage* f = LoadSales();
  // Typing PCTFREE back to its loaded value 10 does not mark the host; only a different value, 20,
  // does.
  FraTypeCell(f->grdPartition(), 2, 1, "10");  // PCTFREE as loaded
  EXPECT_FALSE(host->Modified());
  FraTypeCell(f->grdPartition(), 2, 1, "20");
  EXPECT_TRUE(host->Modified());
}

}  // namespace
