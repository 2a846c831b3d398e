// The tablespace editor opened from the object list as a user would: load,
// new tablespace with two files, an ALTER, the drop that looks at the
// segments first, the In-Memory default, and a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/tbseditor.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "storage_print.h"

namespace {

using kx::test::Responder;
using namespace kx;

// Uses the same typing steps as a user, so the grid handles the input as typed through its
// in-place editor.
void TbsTypeCell(TkxStringGrid* g, int col, int row, const QString& text) {
  g->SetCurrent(col, row);
  g->SetEditorMode(true);
  QApplication::processEvents();
  TkxInplaceEditor* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  ed->selectAll();
  QTest::keyClicks(ed, text);
  QTest::keyClick(ed, Qt::Key_Return);
  QApplication::processEvents();
}

// Registers the storage editors, sets the DDL options and builds a sample server KXTBS holding one
// locally managed tablespace, KXDATA.
class TbsEditor : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterStorageEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase("KXTBS", server);
    // As a worked example, BLOCK_SIZE 8192 shows as "8" KB, and with ALLOCATION_TYPE UNIFORM the
    // NEXT_EXTENT of 2097152 shows as "2" MB.
    server->insertRow("DBA_TABLESPACES", {{"TABLESPACE_NAME", "KXDATA"},
                                          {"BLOCK_SIZE", 8192},
                                          {"INITIAL_EXTENT", 65536},
                                          {"NEXT_EXTENT", 2097152},
                                          {"MIN_EXTENTS", 1},
                                          {"MAX_EXTENTS", 2147483645},
                                          {"PCT_INCREASE", QVariant()},
                                          {"MIN_EXTLEN", 65536},
                                          {"STATUS", "ONLINE"},
                                          {"CONTENTS", "PERMANENT"},
                                          {"LOGGING", "LOGGING"},
                                          {"EXTENT_MANAGEMENT", "LOCAL"},
                                          {"ALLOCATION_TYPE", "UNIFORM"},
                                          {"SEGMENT_SPACE_MANAGEMENT", "AUTO"}});
    obj = LogonAs({"SYSTEM", "MANAGER", "KXTBS"});
    // If the SYSTEM logon fails, SCOTT is tried, and only a null result from both fails the test.
    if (!obj) obj = LogonAs({"SCOTT", "TIGER", "KXTBS"});
    ASSERT_NE(obj, nullptr);
    // The stand-in keeps no data files or segments yet: Oracle's rows.
    server->script("FROM DBA_DATA_FILES D, DBA_TABLESPACES T",
                   db::sim::Response::rowsOf({"FILE_NAME", "FREE", "SIZE", "STATUS", "INC", "MAXEXT", "MAX", "AUTO"},
                                             {{"/u01/users01.dbf", 51200, 102400, "ONLINE", 10240, 0, 34359721984.0, "YES"},
                                              {"/u01/users02.dbf", 0, 0, "ONLINE", 0, 0, 0, "NO"}}));
    // Clearing the log keeps the logon queries out of the log checks and out of ddl().
    server->clearLog();
  }
  void TearDown() override {
    // Clears the modified flag of every open tablespace window before the object list fixture
    // tears down.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TfrmTBS*>(w)) t->SetModified(false);
    ObjListFixture::TearDown();
    server->clearScripts();
    db::sim::Server::unregisterDatabase("KXTBS");
  }
  // Returns null whenever OpenObject does not give back a TfrmTBS, and a second open of the same
  // tablespace shows this.
  TfrmTBS* open(const QString& name, int mode = omDefine) {
    return qobject_cast<TfrmTBS*>(obj->OpenObject(otTablespace, QString(), name, mode, false, 0));
  }
  // Collects every statement other than a SELECT, in the order sent, with CRLF turned into LF and
  // the text trimmed.
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) out << QString(s).replace("\r\n", "\n").trimmed();
    return out;
  }
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(TbsEditor, LoadsAnExistingTablespaceFromTheObjectList) {
  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "TABLESPACE - KXDATA @ " + obj->DatabaseName());
  EXPECT_EQ(open("KXDATA"), nullptr);  // one window per tablespace
  EXPECT_EQ(w->cmbType()->currentIndex(), 0);
  EXPECT_TRUE(w->chkOnline()->isChecked());
  EXPECT_EQ(w->txtBlockSize()->text(), "8");
  EXPECT_EQ(w->cmbBlockSize()->currentText(), "KB");
  EXPECT_EQ(w->cmbExtManagement()->currentIndex(), 1);
  EXPECT_EQ(w->txtLocalSize()->text(), "2");  // uniform 2 MB
  EXPECT_EQ(w->cmbLocalSize()->currentText(), "MB");
  TkxStringGrid* g = w->grdFile();
  // The four rows are the heading, the two data files and a blank row for a new file.
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(0, 1), "/u01/users01.dbf");
  // A SIZE of 102400 shows as 100, and an INC of 10240 shows as 10. This matches "SIZE 100M ...
  // NEXT 10M" in the script output.
  EXPECT_EQ(g->Cells(1, 1), "100");
  EXPECT_EQ(g->Cells(2, 1), "1");
  EXPECT_EQ(g->Cells(3, 1), "10");
  // A MAX of 34359721984 is shown as UNLIMITED.
  EXPECT_EQ(g->Cells(4, 1), "UNLIMITED");
  EXPECT_EQ(g->Cells(6, 1), "500");
  EXPECT_EQ(g->Cells(6, 2), "0");  // a 0 KB file
  EXPECT_FALSE(w->Modified());
  // The tablespace name reaches the server as a bind.
  for (const auto& st : server->log()) EXPECT_FALSE(st.sql.contains("'KXDATA'")) << st.sql.toStdString();

  // Read only: one ALTER.
  ASSERT_TRUE(w->chkReadOnly()->isEnabled());
  w->chkReadOnly()->setChecked(true);
  EXPECT_TRUE(w->Modified());
  // The ALTER is scripted to succeed, affecting 0 rows, before Compile sends it.
  server->script("^ALTER TABLESPACE", db::sim::Response::affectedRows(0));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE KXDATA READ ONLY"});
}

TEST_F(TbsEditor, NewTablespaceWithTwoFiles) {
  TfrmTBS* w = open("");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "TABLESPACE - 新規");
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabSource())));
  // Nothing typed yet.
  w->txtName()->setText("TS1");
  // Each message is registered before the Compile that raises it. The refusal then surfaces as
  // EAbort.
  Responder::instance().message("データファイルを１つ以上指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  TkxStringGrid* g = w->grdFile();
  TbsTypeCell(g, 1, 1, "100");
  Responder::instance().message("データファイル名を指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  // After the missing-name refusal, the grid's current column is the name column.
  EXPECT_EQ(g->Col(), 0);
  TbsTypeCell(g, 0, 1, "D:\\ORA\\TS1_01.DBF");
  TbsTypeCell(g, 0, 2, "D:\\ORA\\TS1_02.DBF");
  TbsTypeCell(g, 1, 2, "50");
  // Column 2 of the second file is set directly with SetCells. Only that file's clause carries
  // AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED.
  g->SetCells(2, 2, "1");
  TbsTypeCell(g, 3, 2, "10");
  w->txtBlockSize()->setText("8");
  w->cmbBlockSize()->setCurrentText("KB");
  w->cmbExtManagement()->setCurrentIndex(1);
  w->cmbSegManagement()->setCurrentIndex(0);
  server->script("^CREATE TABLESPACE", db::sim::Response::affectedRows(0));
  // The TS1 row is inserted before Compile, so the tablespace can be found after the CREATE. The
  // window then stops being new and takes the title of TS1.
  server->insertRow("DBA_TABLESPACES", {{"TABLESPACE_NAME", "TS1"},
                                        {"BLOCK_SIZE", 8192},
                                        {"MIN_EXTENTS", 1},
                                        {"STATUS", "ONLINE"},
                                        {"CONTENTS", "PERMANENT"},
                                        {"LOGGING", "LOGGING"},
                                        {"EXTENT_MANAGEMENT", "LOCAL"},
                                        {"ALLOCATION_TYPE", "SYSTEM"},
                                        {"SEGMENT_SPACE_MANAGEMENT", "AUTO"}});
  w->Compile();
  const QStringList sent = ddl();
  ASSERT_EQ(sent.size(), 1);
  // Sizes of 100 and 50 become 100M and 50M, and the file clauses are joined by " ,\n" plus an
  // indent. A block size of 8 KB gives BLOCKSIZE 8K, and segment index 0 gives AUTO.
  EXPECT_EQ(sent[0], "CREATE TABLESPACE TS1\nDATAFILE 'D:\\ORA\\TS1_01.DBF' SIZE 100M REUSE ,\n"
                     "         'D:\\ORA\\TS1_02.DBF' SIZE 50M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED\n"
                     "LOGGING\nONLINE\nBLOCKSIZE 8K\nEXTENT MANAGEMENT LOCAL AUTOALLOCATE\nSEGMENT SPACE MANAGEMENT AUTO");
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "TABLESPACE - TS1 @ " + obj->DatabaseName());
}

TEST_F(TbsEditor, DropLooksAtTheSegmentsFirstAndNeverGoesOffline) {
  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  // The segment count is scripted as 3, so the drop confirmation reports 3 segments.
  server->script("FROM DBA_SEGMENTS WHERE TABLESPACE_NAME", db::sim::Response::rowsOf({"N"}, {{3}}));
  // Segments and no INCLUDING CONTENTS: the user is told, nothing runs.
  Responder::instance().messageWithChecks("3 個のセグメント", {false, true}, kx::ui::IDYES);
  Responder::instance().message("INCLUDING CONTENTS オプションを指定して下さい。");
  w->actDeleteExecute();
  EXPECT_TRUE(ddl().isEmpty()) << ddl().join("|").toStdString();
  // With INCLUDING CONTENTS and CASCADE CONSTRAINTS.
  server->script("^DROP TABLESPACE", db::sim::Response::affectedRows(0));
  // Ticking both boxes adds INCLUDING CONTENTS and CASCADE CONSTRAINTS to the single DROP
  // statement.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, true}, kx::ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(ddl(), QStringList{"DROP TABLESPACE KXDATA INCLUDING CONTENTS CASCADE CONSTRAINTS"});
}

TEST_F(TbsEditor, EmptyTablespaceDropsWithoutOptionsAndAFailureKeepsTheWindow) {
  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  server->script("FROM DBA_SEGMENTS WHERE TABLESPACE_NAME", db::sim::Response::rowsOf({"N"}, {{0}}));
  server->script("^DROP TABLESPACE", db::sim::Response::error(1549, "tablespace not empty, use INCLUDING CONTENTS option"));
  // With a segment count of 0, the confirmation is answered with an empty list of ticks. The DROP
  // carries no options.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {}, kx::ui::IDYES);
  // The scripted ORA-1549 error is still raised out of actDeleteExecute after the DROP has been
  // sent.
  EXPECT_ANY_THROW(w->actDeleteExecute());
  EXPECT_EQ(ddl(), QStringList{"DROP TABLESPACE KXDATA"});
  EXPECT_TRUE(w->isVisible() || !w->isHidden());
  for (const QString& s : ddl()) EXPECT_FALSE(s.contains("OFFLINE"));
}

TEST_F(TbsEditor, ContentsListAndItsDrop) {
  server->script("FROM DBA_SEGMENTS A", db::sim::Response::rowsOf({"SEGMENT_NAME", "OWNER", "SEGMENT_TYPE", "BYTES"},
                                                                   {{"EMP", "SCOTT", "TABLE", 65536},
                                                                    {"PK_EMP", "SCOTT", "INDEX", 65536}}));
  // Opening with omCross shows the contents page, listing the scripted segments.
  TfrmTBS* w = open("KXDATA", omCross);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabContents());
  TkxListView* l = w->lstObject();
  ASSERT_EQ(l->topLevelItemCount(), 2);
  EXPECT_EQ(l->topLevelItem(0)->text(0), "EMP");
  // Each item keeps its object type in Qt::UserRole on column 0.
  EXPECT_EQ(l->topLevelItem(0)->data(0, Qt::UserRole).toInt(), otTable);
  // 65536 bytes show as "64", padded, which is why the text is trimmed.
  EXPECT_EQ(l->topLevelItem(0)->text(3).trimmed(), "64");
  // Index first: it fails while the table holds its key, the table goes, the
  // second pass finds the index gone with the table.
  l->topLevelItem(0)->setSelected(true);
  l->topLevelItem(1)->setSelected(true);
  kxOption.DelErr = false;
  server->script("^DROP INDEX", db::sim::Response::error(1418, "specified index does not exist"));
  server->script("^DROP TABLE", db::sim::Response::affectedRows(0));
  // The three ticks answer the confirmation, and the third one sets DelErr. The scripted DROP
  // INDEX error does not stop the list from emptying.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true, false, true}, kx::ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->popDelClick();
  EXPECT_EQ(l->topLevelItemCount(), 0);
  EXPECT_TRUE(kxOption.DelErr);  // the tick is written back
  EXPECT_EQ(ddl(), (QStringList{"DROP TABLE SCOTT.EMP PURGE", "DROP INDEX SCOTT.PK_EMP"}));
  // Resets the option so later tests start with DelErr off.
  kxOption.DelErr = false;
}

TEST_F(TbsEditor, TablespaceEditorScreenshot) {
  const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "KX_SHOT_DIR not set";
  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  // The fixed size gives the screenshot the same dimensions on every run.
  w->resize(760, 480);
  w->show();
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + "/tablespace_editor.png"));
}

}  // namespace

#include <QBuffer>

namespace {

TEST_F(TbsEditor, ScriptOutputCoalesceAndThePageChangeQuestion) {
  // The object list's script output goes through the registered writer.
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  // The script goes through the object list into the buffer, with CRLF line ends, as the expected
  // strings show.
  obj->OutputScript(otTablespace, QString(), "KXDATA", buf);
  const QString script = QString::fromUtf8(buf.data());
  EXPECT_TRUE(script.startsWith("CREATE TABLESPACE KXDATA\r\nDATAFILE '/u01/users01.dbf' SIZE 100M REUSE AUTOEXTEND ON NEXT 10M"))
      << script.toStdString();
  // UNIFORM allocation with a 2097152-byte extent is written as UNIFORM SIZE 2M.
  EXPECT_TRUE(script.contains("EXTENT MANAGEMENT LOCAL UNIFORM SIZE 2M\r\n")) << script.toStdString();

  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  // The $ anchors the pattern at the end, so only a statement ending in COALESCE matches.
  server->script("COALESCE$", db::sim::Response::affectedRows(0));
  Responder::instance().message("未使用領域を結合しますか？", kx::ui::IDYES);
  w->actCoalesceExecute();
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE KXDATA COALESCE"});

  // A modified window asks before another page loads; Cancel stays.
  w->txtMin()->setText("2");
  ASSERT_TRUE(w->Modified());
  // Cancel keeps both the define page and the edit. The page change does not happen.
  Responder::instance().message("情報が変更されています。コンパイルしますか？", kx::ui::IDCANCEL);
  w->pagObject()->setCurrentWidget(w->tabSource());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabDefine());
  EXPECT_EQ(w->txtMin()->text(), "2");
  // No: the edit is dropped and the source page shows the stored definition.
  Responder::instance().message("情報が変更されています。コンパイルしますか？", kx::ui::IDNO);
  w->pagObject()->setCurrentWidget(w->tabSource());
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  // The source page opens on the stored definition, starting with CREATE TABLESPACE KXDATA, and
  // the window is no longer modified.
  EXPECT_EQ(w->txtSQL()->Lines().value(0), "CREATE TABLESPACE KXDATA");
  EXPECT_FALSE(w->Modified());
}

}  // namespace

namespace {

TEST_F(TbsEditor, ManagedCloudFilesHaveNoNamesAndNoNewRow) {
  // G_nAcsPoint is set to 1 for this test only and is reset to 0 at its end.
  obj->G_nAcsPoint = 1;
  TfrmTBS* w = open("KXDATA");
  ASSERT_NE(w, nullptr);
  TkxStringGrid* g = w->grdFile();
  // The two files show without a blank row, and typing a size adds no row either.
  EXPECT_EQ(g->RowCount(), 3);  // the two files, no blank row
  g->SetCurrent(0, 1);
  EXPECT_FALSE(g->CanEdit());
  g->SetCurrent(1, 2);
  EXPECT_TRUE(g->CanEdit());
  TbsTypeCell(g, 1, 2, "20");
  EXPECT_EQ(g->RowCount(), 3);
  server->script("^ALTER TABLESPACE", db::sim::Response::affectedRows(0));
  w->Compile();
  // With no file names, the size change is sent as a single RESIZE 20M on the tablespace.
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE KXDATA RESIZE 20M"});
  obj->G_nAcsPoint = 0;
}

}  // namespace
