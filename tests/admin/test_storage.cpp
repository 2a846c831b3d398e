// The storage window on "<SAMPLE>" as SYSTEM, and its cells and statements.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "admin/storage.h"
#include "admin/storagelists.h"
#include "app/apphooks.h"
#include "app/frmobject.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "editors/objects/registereditors.h"
#include "editors/storage/tbseditor.h"
#include "platform/db/dberror.h"
#include "platform/ui/kxui.h"
#include "platform/xlsx/xlsxbook.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using db::sim::Response;
using kx::test::Responder;

// RollbackCells turns a segment size and high-water mark, both in bytes, into a used cell in the
// chosen unit and a ratio string. The ratio is capped at 1 and is 0 when there is no size. For
// example, 524288 bytes in KB is 524288 / 1024 = 512.0, and 524288 / 1048576 gives the ratio 0.5.
// A mark of 2097152 prints 2,048.0 but the ratio stays at "1". KB cells are right-aligned to nine
// characters.
TEST(StorageCells, RollbackSegmentsAndDataFiles) {
  struct Rbs {
    const char* what;
    double size, hwm;
    QString used, ratio;
  } rbs[] = {
      {"no V$ROLLSTAT row", 1048576, 0, "      0.0", "0"},
      {"half used", 1048576, 524288, "    512.0", "0.5"},
      {"high-water mark above the size: a full bar", 1048576, 2097152, "  2,048.0", "1"},
      {"no size", 0, 0, "      0.0", "0"},
  };
  for (const Rbs& c : rbs) {
    // The unit is passed as its combo-box text, the same "KB" the window shows by default.
    const RollbackFigures f = RollbackCells(c.size, c.hwm, "KB");
    EXPECT_EQ(f.used, c.used) << c.what;
    EXPECT_EQ(f.ratio, c.ratio) << c.what;
  }
  // DataFileCells takes size, maximum and free in bytes. A maximum of 0 makes the size stand as
  // the maximum. The used cell is size minus free. The ratio is used over size, not over the
  // maximum: in the autoextending case 1048576 - 262144 = 786432 gives 768.0 KB, and 786432 /
  // 1048576 = 0.75. In the case with more free than size, the used cell prints the difference as
  // it is while the ratio is held at 0.
  struct File {
    const char* what;
    double size, maximum, free;
    QString maxCell, usedCell, ratio;
  } files[] = {
      {"no free extent: all used", 2097152, 0, 0, "  2,048.0", "  2,048.0", "1"},
      {"more free than size: never negative", 1048576, 0, 2097152, "  1,024.0", " -1,024.0", "0"},
      {"autoextending: its maximum", 1048576, 4194304, 262144, "  4,096.0", "    768.0", "0.75"},
      {"empty size", 0, 0, 0, "      0.0", "      0.0", "0"},
  };
  for (const File& c : files) {
    const TablespaceFigures f = DataFileCells(c.size, c.maximum, c.free, "KB");
    EXPECT_EQ(f.maximum, c.maxCell) << c.what;
    EXPECT_EQ(f.used, c.usedCell) << c.what;
    EXPECT_EQ(f.ratio, c.ratio) << c.what;
  }
}

// StorageAlertCell answers whether a cell is drawn red. In these cases only tag 7 on the rollback
// segment page with a nonzero number does. A zero, an empty text or a non-number stays plain, as
// does tag 8 or the same tag on the tablespace page.
TEST(StorageCells, WaitsInRed) {
  struct Case {
    int page, tag;
    QString text;
    bool red;
  } cases[] = {
      {spRollbackSegments, 7, "3", true},   {spRollbackSegments, 7, "0", false},
      {spRollbackSegments, 7, "", false},   {spRollbackSegments, 7, "x", false},
      {spRollbackSegments, 8, "5", false},  // the status column never
      {spTablespaces, 7, "5", false},
  };
  // The tag and the text go into the failure message, since the cases have no description of their
  // own.
  for (const Case& c : cases) EXPECT_EQ(StorageAlertCell(c.page, c.tag, c.text), c.red) << c.tag << " " << c.text.toStdString();
}

// Names are quoted only when not all upper-case ("Ts1" becomes "\"Ts1\""). Single quotes in a file
// path are doubled. A data file drop is an ALTER TABLESPACE, and its spacing is matched exactly.
// For tablespaces the two flags are including-contents and cascade-constraints: cascade alone
// gives a plain DROP. The flags leave the text for the other pages unchanged.
TEST(StorageSql, Actions) {
  struct Case {
    QString got, want;
  } cases[] = {
      {StorageStatusSQL(spDataFiles, "/u01/o'b.dbf", false), "ALTER DATABASE DATAFILE '/u01/o''b.dbf' OFFLINE"},
      {StorageStatusSQL(spTablespaces, "USERS", true), "ALTER TABLESPACE USERS ONLINE"},
      {StorageStatusSQL(spTablespaces, "Ts1", false), "ALTER TABLESPACE \"Ts1\" OFFLINE"},
      {StorageStatusSQL(spRollbackSegments, "RBS1", true), "ALTER ROLLBACK SEGMENT RBS1 ONLINE"},
      {RollbackShrinkSQL("RBS1"), "ALTER ROLLBACK SEGMENT RBS1 SHRINK"},
      {StorageDropSQL(spDataFiles, "/u01/u2.dbf", "USERS", true, true), "ALTER TABLESPACE  USERS DROP DATAFILE'/u01/u2.dbf'"},
      {StorageDropSQL(spTablespaces, "TS1", "", false, true), "DROP TABLESPACE TS1"},
      {StorageDropSQL(spTablespaces, "TS1", "", true, false), "DROP TABLESPACE TS1 INCLUDING CONTENTS"},
      {StorageDropSQL(spTablespaces, "TS1", "", true, true), "DROP TABLESPACE TS1 INCLUDING CONTENTS CASCADE CONSTRAINTS"},
      {StorageDropSQL(spTablespaces, "Ts1", "", false, false), "DROP TABLESPACE \"Ts1\""},
      {StorageDropSQL(spRollbackSegments, "RBS1", "", true, true), "DROP ROLLBACK SEGMENT RBS1"},
      {StorageDropSQL(spDirectories, "DIR1", "", true, true), "DROP DIRECTORY DIR1"},
      {StorageExcelPrefix(spDataFiles), "STORAGE_FILE_"},
      {StorageColumnKey(spRollbackSegments), "RBS"},
  };
  // Each got string is built when the array is initialised, so every call above has already run
  // before the first comparison.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // These counts cover columns hidden by default as well as the shown ones; the tablespace page
  // shows only eight of its 21 until the column menu adds more, such as CONTENTS.
  EXPECT_EQ(StorageColumns(spTablespaces).size(), 21);
  EXPECT_EQ(StorageColumns(spRollbackSegments).size(), 14);
  EXPECT_EQ(StorageColumns(spDataFiles).size(), 8);
  EXPECT_EQ(StorageColumns(spDirectories).size(), 2);
  // Below 8.1 the data files come with their own status and no temporary files.
  EXPECT_TRUE(DataFileListQuery(80000).contains("INNER JOIN V$DATAFILE V ON D.FILE_NAME = V.NAME"));
  // The version argument is numeric, 80000 for 8.0 and 80100 for 8.1.
  EXPECT_FALSE(DataFileListQuery(80000).contains("UNION ALL"));
  // From 8.1 the temporary files are added with a UNION ALL. Their fifth field, the free bytes, is
  // size minus BYTES_USED, with NVL taking a missing figure as 0. This matches the size, maximum
  // and free order that DataFileCells takes.
  EXPECT_TRUE(DataFileListQuery(80100).contains("UNION ALL SELECT D.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, "
                                                 "D.BYTES - NVL(S.BYTES_USED, 0), T.STATUS, T.CONTENTS FROM DBA_TEMP_FILES D"));
}

// The window tests run against the sample server through AdminFixture; w holds the one storage
// window a test opens.
class Storage : public kx::test::AdminFixture {
 protected:
  void SetUp() override {
    kx::test::AdminFixture::SetUp();
    // Both editor sets are registered, so that opening a data file or pressing New can bring up a
    // TfrmTBS tablespace editor.
    RegisterStorageEditors();
    objeditors::RegisterEditors();
    // dir ends in a slash, so that file names are appended to it directly when the data files are
    // created and looked up.
    dir = QDir::tempPath() + "/kx_storage_test/";
    // Objects of an earlier interrupted run are dropped before the test, so that CREATE TABLESPACE
    // KX_TS1 and CREATE DIRECTORY do not clash.
    dropTestObjects();
    // The log is cleared so that ddl() and statements() hold only what the test itself causes.
    server->clearLog();
  }
  // Closing the window writes its column layout, which the next window reads, so the close comes
  // before the delete. Editors are first gathered into QPointers and only then deleted: deleting
  // one may delete another, and a QPointer to a deleted widget reads null, and delete on null does
  // nothing.
  void TearDown() override {
    if (w) w->close();
    delete w;
    QList<QPointer<TfrmTBS>> editors;
    for (QWidget* top : QApplication::allWidgets())
      if (auto* e = qobject_cast<TfrmTBS*>(top)) editors << e;
    for (const QPointer<TfrmTBS>& e : editors) delete e.data();
    dropTestObjects();
    kx::test::AdminFixture::TearDown();
  }
  void dropTestObjects() {
    // The same three objects are dropped before and after each test.
    tryExec("DROP TABLESPACE KX_TS1");
    tryExec("DROP DIRECTORY KX_D1");
    tryExec("DROP DIRECTORY KX_D2");
  }
  TfrmStorage* openWindow() {
    // ShowWindow returns null when a storage window is already open on the connection. In that
    // case w is null and the size and focus steps are skipped.
    w = TfrmStorage::ShowWindow(obj);
    if (w) {
      w->resize(1200, 400);
      w->setFocus();
    }
    return w;
  }
  // This searches column 0 of the top-level rows and returns null when no row has that name; names
  // are unique per page in these tests.
  QTreeWidgetItem* row(const QString& name) const {
    for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i)
      if (w->lstObject->topLevelItem(i)->text(0) == name) return w->lstObject->topLevelItem(i);
    return nullptr;
  }
  QString cell(const QString& name, const QString& caption) const {
    QTreeWidgetItem* it = row(name);
    for (int c = 0; it && c < w->lstObject->columnCount(); ++c)
      if (w->lstObject->headerItem()->text(c) == caption) return it->text(c);
    return "<none>";
  }
  // These are the visible column captions in display order; a hidden column is absent from the
  // list.
  QStringList captions() const {
    QStringList out;
    for (int c = 0; c < w->lstObject->columnCount(); ++c) out << w->lstObject->headerItem()->text(c);
    return out;
  }
  // The selection is cleared first, so the actions see exactly these rows. A name with no row is
  // skipped without notice.
  void select(const QStringList& ns) {
    w->lstObject->clearSelection();
    for (const QString& n : ns)
      if (QTreeWidgetItem* it = row(n)) it->setSelected(true);
  }
  // The column menu's entries carry the column captions as their text; null is returned when no
  // entry matches.
  QAction* columnEntry(const QString& caption) const {
    for (QAction* a : w->mnuColList->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }
  // The tablespace KX_TS1 with two files of 2 MB and 1 MB.
  void makeTablespace() {
    obj->ExecuteSQL("CREATE TABLESPACE KX_TS1 DATAFILE '" + dir + "kx_ts1a.dbf' SIZE 2M");
    obj->ExecuteSQL("ALTER TABLESPACE KX_TS1 ADD DATAFILE '" + dir + "kx_ts1b.dbf' SIZE 1M");
    server->clearLog();
  }
  // The handler records the message of a database error, or "other" for any other exception, and
  // the result stays empty if nothing reaches the handler. The handler captures error by
  // reference, so it is removed before the function returns.
  QString captureError(const std::function<void()>& fn) {
    QString error;
    ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const db::EDbError& ex) {
        error = ex.message();
      } catch (...) {
        error = "other";
      }
    });
    fn();
    ui::KxApplication::setErrorHandler(nullptr);
    return error;
  }
  QString dir;
  // Because w is a QPointer, it reads null once the window is deleted in a test, and TearDown's
  // check then skips it.
  QPointer<TfrmStorage> w;
};

TEST_F(Storage, FourPagesWithSizesInTheChosenUnit) {
  ASSERT_NE(openWindow(), nullptr);
  // The title joins the window name with the connection key.
  EXPECT_EQ(w->windowTitle(), "表領域情報 - " + obj->ConnectionKey());
  // A second ShowWindow on the same connection opens nothing and returns null.
  EXPECT_EQ(TfrmStorage::ShowWindow(obj), nullptr);  // one per connection
  // KB is the starting unit, so the first cells below are in KB.
  EXPECT_EQ(w->cmbSize->currentText(), "KB");
  EXPECT_EQ(captions(), (QStringList{"領域名", "サイズ", "最大値", "使用済", "使用率", "未使用", "IM列ストア", "状態"}));
  for (const char* ts : {"SYSTEM", "SYSAUX", "UNDOTBS1", "TEMP", "USERS"}) EXPECT_NE(row(ts), nullptr) << ts;
  // USERS: one 5 MB file, a fifth in use, autoextending without limit.
  EXPECT_EQ(cell("USERS", "サイズ"), "  5,120.0");
  // A 5 MB file is 5242880 bytes, or 5242880 / 1024 = 5120.0 in KB.
  EXPECT_EQ(cell("USERS", "状態"), "ONLINE");
  const double ratio = cell("USERS", "使用率").toDouble();
  EXPECT_GT(ratio, 0.0);
  EXPECT_LT(ratio, 1.0);
  EXPECT_GT(cell("USERS", "最大値").remove(',').toDouble(), 5120.0);
  // The temporary tablespace: nothing in use.
  EXPECT_EQ(cell("TEMP", "使用済"), "      0.0");
  // A temporary tablespace with nothing in use prints a used cell of 0.0 and a ratio of "0", as in
  // the zero cases of TablespaceCells.
  EXPECT_EQ(cell("TEMP", "使用率"), "0");
  // Sorted by name.
  QStringList names;
  // Column 0 holds the tablespace name, so this reads the names in display order.
  for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i) names << w->lstObject->topLevelItem(i)->text(0);
  QStringList sorted = names;
  sorted.sort();
  // The displayed order must already equal the sorted order.
  EXPECT_EQ(names, sorted);

  // Another unit reloads the list.
  w->cmbSize->setCurrentText("MB");
  // Reload is called after each unit change, and the cells are rebuilt from bytes: 5242880 bytes
  // is 5.0 MB, and in B it prints whole with grouping and no decimal.
  w->Reload(w);
  EXPECT_EQ(cell("USERS", "サイズ"), "      5.0");
  w->cmbSize->setCurrentText("B");
  w->Reload(w);
  EXPECT_EQ(cell("USERS", "サイズ"), "5,242,880");

  // Data files, temporary ones included, each with its tablespace.
  w->pagStorage->setCurrentWidget(w->tabFile);
  // This page shows eight captions, matching StorageColumns(spDataFiles).
  EXPECT_EQ(captions(), (QStringList{"ファイル名", "表領域名", "サイズ", "最大値", "使用済", "使用率", "未使用", "状態"}));
  QString users, temp;
  // The files are found by name suffix, because their folders depend on the server.
  for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = w->lstObject->topLevelItem(i);
    if (it->text(0).endsWith("/users01.dbf")) users = it->text(0);
    if (it->text(0).endsWith("/temp01.dbf")) temp = it->text(0);
  }
  ASSERT_FALSE(users.isEmpty());
  ASSERT_FALSE(temp.isEmpty());
  // RowTablespace reads the tablespace of a data file row, the value the 表領域名 column shows.
  EXPECT_EQ(TfrmStorage::RowTablespace(row(users)), "USERS");
  EXPECT_EQ(cell(users, "サイズ"), "5,242,880");
  EXPECT_EQ(cell(temp, "表領域名"), "TEMP");
  // The unit chosen on the tablespace page still holds here, so the zero prints as "0"
  // right-aligned to nine characters with no decimal.
  EXPECT_EQ(cell(temp, "使用済"), "        0");

  // Directories.
  w->pagStorage->setCurrentWidget(w->tabDir);
  // The directory page has only its two columns.
  EXPECT_EQ(captions(), (QStringList{"ディレクトリ名", "ディレクトリパス"}));
  EXPECT_EQ(cell("DATA_PUMP_DIR", "ディレクトリパス"), "/u01/app/oracle/admin/orcl/dpdump/");
}

// The same window on a sample server of manual undo.
class StorageManualUndo : public Storage {
 protected:
  // This is set in the constructor because gtest builds the fixture before SetUp, so
  // AdminFixture::SetUp already sees a server with manual undo.
  StorageManualUndo() { manualUndo = true; }
};

TEST_F(StorageManualUndo, RollbackSegmentPage) {
  // RBS1 is brought online and RBS2 is left offline, so the page shows both statuses.
  obj->ExecuteSQL("CREATE PUBLIC ROLLBACK SEGMENT RBS1 TABLESPACE RBS STORAGE (INITIAL 512K NEXT 512K MINEXTENTS 2)");
  obj->ExecuteSQL("ALTER ROLLBACK SEGMENT RBS1 ONLINE");
  obj->ExecuteSQL("CREATE PUBLIC ROLLBACK SEGMENT RBS2 TABLESPACE RBS STORAGE (INITIAL 512K NEXT 512K MINEXTENTS 2)");
  // RBS1 has worked: its high-water mark above its size, header gets and waits
  // (figures an idle stand-in does not count)
  server->execNative("UPDATE main.V$ROLLSTAT SET HWMSIZE = 4194304, GETS = 40, WAITS = 3 "
                     "WHERE USN = (SELECT SEGMENT_ID FROM main.DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS1')");
  // The window opens only after V$ROLLSTAT has been changed, so its first load reads the new
  // figures.
  ASSERT_NE(openWindow(), nullptr);
  w->pagStorage->setCurrentWidget(w->tabRBS);
  EXPECT_EQ(captions(), (QStringList{"領域名", "所有者", "表領域名", "サイズ", "使用済", "使用率", "取得回数", "待機回数", "状態"}));
  EXPECT_EQ(cell("RBS1", "所有者"), "PUBLIC");
  EXPECT_EQ(cell("RBS1", "表領域名"), "RBS");
  // The high-water mark of 4194304 bytes is 4,096.0 KB. It lies above the segment size, so the
  // ratio is capped at "1", as in the RollbackCells case.
  EXPECT_EQ(cell("RBS1", "使用済"), "  4,096.0");
  EXPECT_EQ(cell("RBS1", "使用率"), "1");
  EXPECT_EQ(cell("RBS1", "取得回数"), "40");
  EXPECT_EQ(cell("RBS1", "待機回数"), "3");
  EXPECT_EQ(cell("RBS1", "状態"), "ONLINE");
  // RBS2 has no gets figure, so its used cell is 0.0 and its gets cell is empty rather than 0.
  EXPECT_EQ(cell("RBS2", "使用済"), "      0.0");
  EXPECT_EQ(cell("RBS2", "取得回数"), "");
  EXPECT_EQ(cell("RBS2", "状態"), "OFFLINE");
  EXPECT_EQ(cell("SYSTEM", "状態"), "ONLINE");
  // Shrink is disabled with nothing selected and enabled by selecting the offline RBS2, so here it
  // follows the selection and not the status.
  EXPECT_FALSE(w->actShrink->isEnabled());
  select({"RBS2"});
  EXPECT_TRUE(w->actShrink->isEnabled());
}

// On the default server, with automatic undo, the rollback segment page lists SYSTEM, but every
// changing action on it stops at a warning.
TEST_F(Storage, RollbackSegmentPageUnderAutomaticUndo) {
  ASSERT_NE(openWindow(), nullptr);
  w->pagStorage->setCurrentWidget(w->tabRBS);
  EXPECT_EQ(cell("SYSTEM", "所有者"), "SYS");
  EXPECT_EQ(cell("SYSTEM", "状態"), "ONLINE");
  select({"SYSTEM"});

  // Automatic undo management: the changing actions warn and send nothing.
  ASSERT_EQ(lookup("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'undo_management'"), "AUTO");
  // The log is cleared after the parameter lookup, so ddl() covers only the five actions.
  server->clearLog();
  const QString warning =
      "初期化パラメータ「UNDO_MANAGEMENT」の設定値が「AUTO」となっている為、ロールバック・セグメントは使用できません。";
  // The warning is queued before each trigger because each action shows its own copy. New is
  // included, so even creating is refused.
  for (QAction* a : {w->actOnline, w->actOffline, w->actShrink, w->actDelete, w->actNew}) {
    Responder::instance().message(warning);
    a->trigger();
  }
  // The statements are joined into the failure message, to show what was sent if anything was.
  EXPECT_TRUE(ddl().isEmpty()) << ddl().join("; ").toStdString();
  EXPECT_NE(row("SYSTEM"), nullptr);
}

// Hiding a column removes it from the list and keeps the other cells. The layout, including column
// widths, is saved on close and restored when the window opens again.
TEST_F(Storage, HiddenColumnsKeepTheirCellsAndSurviveARestart) {
  ASSERT_NE(openWindow(), nullptr);
  const QString maximum = cell("USERS", "最大値");
  QAction* size = columnEntry("サイズ");
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->isChecked());
  // The name column's entry is disabled, so that column cannot be hidden.
  EXPECT_FALSE(columnEntry("領域名")->isEnabled());
  EXPECT_FALSE(columnEntry("CONTENTS")->isChecked());
  // Triggering a checked entry unchecks it and hides its column.
  size->trigger();
  EXPECT_FALSE(captions().contains("サイズ"));
  // Once サイズ is gone, 最大値 still shows the same text, so the cells shift with their columns.
  EXPECT_EQ(cell("USERS", "最大値"), maximum);
  EXPECT_EQ(cell("USERS", "状態"), "ONLINE");
  // CONTENTS is one of the columns hidden by default; showing it fills it straight away, with
  // TEMPORARY for TEMP.
  columnEntry("CONTENTS")->trigger();
  EXPECT_EQ(cell("TEMP", "CONTENTS"), "TEMPORARY");
  w->lstObject->setColumnWidth(0, 230);

  // Closing writes the layout; a new window reads it.
  w->close();
  // The window is deleted so that openWindow is not refused as a second window on the connection.
  delete w;
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_FALSE(captions().contains("サイズ"));
  EXPECT_TRUE(captions().contains("CONTENTS"));
  // The width is kept for column 0, the name column that cannot be hidden.
  EXPECT_EQ(w->lstObject->columnWidth(0), 230);
  EXPECT_FALSE(columnEntry("サイズ")->isChecked());
  // The default layout is restored, because TearDown closes this window and writes the layout
  // again for the tests that follow.
  columnEntry("サイズ")->trigger();
  columnEntry("CONTENTS")->trigger();
  EXPECT_TRUE(captions().contains("サイズ"));
}

TEST_F(Storage, OfflineOnlineAndADataFileDropped) {
  // KX_TS1 is created with two files, so that one file can be dropped before the last one is
  // refused.
  makeTablespace();
  ASSERT_NE(openWindow(), nullptr);
  select({"KX_TS1"});
  w->actOffline->trigger();
  // Exactly one statement is sent, and the row's status is refreshed from the server afterwards.
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE KX_TS1 OFFLINE"});
  EXPECT_EQ(cell("KX_TS1", "状態"), "OFFLINE");
  // The row is selected again before the next action, so that it works on KX_TS1 alone.
  select({"KX_TS1"});
  server->clearLog();
  w->actOnline->trigger();
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE KX_TS1 ONLINE"});
  EXPECT_EQ(cell("KX_TS1", "状態"), "ONLINE");

  w->pagStorage->setCurrentWidget(w->tabFile);
  // Both names are built from dir, as makeTablespace created them.
  const QString first = dir + "kx_ts1a.dbf", second = dir + "kx_ts1b.dbf";
  ASSERT_NE(row(second), nullptr);
  // Without media recovery a data file cannot go offline (ORA-01145); the list stays.
  select({second});
  // The database error reaches the application's error handler, and captureError returns its
  // message.
  EXPECT_TRUE(captureError([&] { w->actOffline->trigger(); }).startsWith("ORA-01145"));
  // The failed action leaves the list as loaded, with the file still ONLINE.
  EXPECT_EQ(cell(second, "状態"), "ONLINE");

  select({second});
  server->clearLog();
  // DelErr is set to false before the confirmation. For a data file the confirmation carries one
  // check, answered unticked.
  kxOption.DelErr = false;
  // Messages are queued in the order the action shows them: first the confirmation, then the
  // completion notice.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDelete->trigger();
  // The exact text of StorageDropSQL for data files, with a doubled space and no space before the
  // quote.
  EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE  KX_TS1 DROP DATAFILE'" + second + "'"});
  EXPECT_EQ(row(second), nullptr);
  // The dictionary confirms the drop: one file is left in KX_TS1.
  EXPECT_EQ(lookup("SELECT COUNT(*) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'KX_TS1'"), "1");

  // The only file left cannot go (ORA-03261): the error, no completion message.
  select({first});
  // The check is ticked this time. With one selected row there is nothing to continue to, so the
  // error is still raised.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  // The failure shows no completion message. The file stays in the list and stays selected, so the
  // action can be repeated.
  EXPECT_TRUE(captureError([&] { w->actDelete->trigger(); }).startsWith("ORA-03261"));
  ASSERT_NE(row(first), nullptr);
  EXPECT_TRUE(row(first)->isSelected());

  // Only CASCADE CONSTRAINTS ticked: a plain DROP TABLESPACE.
  w->pagStorage->setCurrentWidget(w->tabTBS);
  // The tablespace page has its own selection, so KX_TS1 is selected here again.
  select({"KX_TS1"});
  server->clearLog();
  // Three checks: with the contents check off, the cascade tick adds nothing, as in the
  // StorageDropSQL case with false, true.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {false, false, true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDelete->trigger();
  EXPECT_EQ(ddl(), QStringList{"DROP TABLESPACE KX_TS1"});
  // The dropped tablespace leaves the list without a separate reload.
  EXPECT_EQ(row("KX_TS1"), nullptr);
}

TEST_F(Storage, DropIgnoringErrorsRetriesAndReportsTheFailure) {
  // Two directories are created before the window loads, so both appear as rows.
  obj->ExecuteSQL("CREATE DIRECTORY KX_D1 AS '/tmp/kx_d1'");
  obj->ExecuteSQL("CREATE DIRECTORY KX_D2 AS '/tmp/kx_d2'");
  ASSERT_NE(openWindow(), nullptr);
  w->pagStorage->setCurrentWidget(w->tabDir);
  // KX_D1 goes behind the window's back: dropping it fails.
  obj->ExecuteSQL("DROP DIRECTORY KX_D1");
  // KX_D1 is still listed, because the window's list is not refreshed by the DROP above.
  select({"KX_D1", "KX_D2"});
  server->clearLog();
  // With the check ticked, the drop goes on past KX_D1's failure, drops KX_D2, then tries KX_D1
  // once more. Only after that retry fails is the error raised, as the three logged statements
  // show.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  const QString error = captureError([&] { w->actDelete->trigger(); });
  EXPECT_TRUE(error.startsWith("ORA-04043")) << error.toStdString();
  EXPECT_EQ(ddl(), (QStringList{"DROP DIRECTORY KX_D1", "DROP DIRECTORY KX_D2", "DROP DIRECTORY KX_D1"}));
  // No completion message is shown when any row failed.
  EXPECT_FALSE(Responder::instance().shown().contains("オブジェクトが削除されました。"));
  EXPECT_EQ(row("KX_D2"), nullptr);
  ASSERT_NE(row("KX_D1"), nullptr);
  // The failed row stays and is still selected; the dropped one is removed.
  EXPECT_TRUE(row("KX_D1")->isSelected());
  // The Delete key with nothing selected does nothing.
  w->lstObject->clearSelection();
  server->clearLog();
  // A Delete key press on the list acts like the delete action. With nothing selected, not even a
  // query reaches the server.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(w->lstObject, &del);
  EXPECT_TRUE(server->statements().isEmpty());
}

// A script is written to one file from the data file page, and then per object into type folders
// with grants in a separate folder.
TEST_F(Storage, ScriptsWriteATablespaceOnceAndDirectoryGrants) {
  makeTablespace();
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  // The global script options are saved here and restored before the file checks, so a failing
  // ASSERT cannot leave them changed for later tests.
  const TScriptOption savedScript = ScriptOption;
  ScriptOption.OneScript = true;
  ScriptOption.Dir = false;
  ScriptOption.Grant = true;
  ScriptOption.GrantMode = 0;
  const QString one = out.path() + "/all.sql";
  // The dialog hook is replaced with a function that writes the destination path and returns true,
  // so no dialog is shown and the script goes on.
  SetScriptOptionDialog([&](TfrmObject*, QString& dest, QString&) {
    dest = one;
    return true;
  });
  ASSERT_NE(openWindow(), nullptr);
  // Both files of KX_TS1 and one of USERS: each tablespace once.
  w->pagStorage->setCurrentWidget(w->tabFile);
  // Two files of KX_TS1 and the USERS file are selected, so KX_TS1 appears in the selection twice.
  QStringList files{dir + "kx_ts1a.dbf", dir + "kx_ts1b.dbf"};
  for (int i = 0; i < w->lstObject->topLevelItemCount(); ++i)
    if (w->lstObject->topLevelItem(i)->text(0).endsWith("/users01.dbf")) files << w->lstObject->topLevelItem(i)->text(0);
  select(files);
  Responder::instance().message("スクリプトが出力されました。");
  // The completion message is queued just before, because the action shows it.
  w->actScript->trigger();
  QFile f(one);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  f.close();
  // Two selected files of one tablespace still give a single CREATE TABLESPACE.
  EXPECT_EQ(text.count("CREATE TABLESPACE KX_TS1"), 1) << text.toStdString();
  EXPECT_EQ(text.count("CREATE TABLESPACE USERS"), 1);
  // The selection is cleared once the script is written.
  EXPECT_TRUE(w->lstObject->selectedItems().isEmpty());

  // Directories in type folders, grants in their own folder.
  ScriptOption.OneScript = false;
  ScriptOption.Dir = true;
  ScriptOption.GrantMode = 1;
  // In folder mode the destination is a folder path ending in a slash.
  SetScriptOptionDialog([&](TfrmObject*, QString& dest, QString&) {
    dest = out.path() + "/";
    return true;
  });
  w->pagStorage->setCurrentWidget(w->tabDir);
  select({"DATA_PUMP_DIR"});
  Responder::instance().message("スクリプトが出力されました。");
  w->actScript->trigger();
  // The hook and the options are reset before the file checks, for the same reason as the saved
  // copy above.
  SetScriptOptionDialog(nullptr);
  ScriptOption = savedScript;
  // The per-object layout is DIRECTORY/<name>.SQL for the statement and GRANT/<name>.SQL for its
  // grants.
  QFile script(out.path() + "/DIRECTORY/DATA_PUMP_DIR.SQL");
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString ddlText = QString::fromUtf8(script.readAll());
  EXPECT_TRUE(ddlText.contains("CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR")) << ddlText.toStdString();
  QFile grants(out.path() + "/GRANT/DATA_PUMP_DIR.SQL");
  ASSERT_TRUE(grants.open(QIODevice::ReadOnly));
  const QString g = QString::fromUtf8(grants.readAll());
  // Each grant ends with CR LF, a slash line and CR LF again.
  EXPECT_TRUE(g.contains("GRANT READ ON DIRECTORY DATA_PUMP_DIR TO SCOTT\r\n/\r\n")) << g.toStdString();
  EXPECT_FALSE(g.contains("\"%\""));
}

// The selected rows go to a spreadsheet file and to the clipboard, and the choices made on the way
// are kept.
TEST_F(Storage, ExcelAndClipboardOfTheSelectedRows) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  // The options set the output folder and extension, and the clipboard dialog is set to appear.
  kxOption.ExcelDir = out.path() + "/";
  kxOption.ExcelExt = ".XLSX";
  kxOption.PasteDialog = true;
  kxOption.PasteCompDialog = false;
  kxOption.PasteColumn = 0;
  ASSERT_NE(openWindow(), nullptr);
  w->pagStorage->setCurrentWidget(w->tabDir);
  select({"DATA_PUMP_DIR"});
  // The file responder answers the save dialog with a name that has no extension; the sheet read
  // back ends in .xlsx.
  Responder::instance().file(out.path() + "/dirs");
  Responder::instance().message("ファイルに出力しました。");
  w->actOutputExcel->trigger();
  const auto cells = xlsx::ReadSheet(out.path() + "/dirs.xlsx");
  EXPECT_EQ(cells.value("A1").text, "ディレクトリ名");
  EXPECT_EQ(cells.value("B1").text, "ディレクトリパス");
  EXPECT_EQ(cells.value("A2").text, "DATA_PUMP_DIR");
  EXPECT_EQ(cells.value("B2").text, "/u01/app/oracle/admin/orcl/dpdump/");
  // Only the heading row and the one selected row are written.
  EXPECT_FALSE(cells.contains("A3"));

  // A blank file name is refused with a request for a name, and nothing is written.
  Responder::instance().file(out.path() + "/ .xlsx");
  Responder::instance().message("ファイル名を入力して下さい。");
  w->actOutputExcel->trigger();

  // A folder already sits at the target path, so the write fails and the window shows the message
  // queued next.
  QDir(out.path()).mkpath("taken.xlsx/inner");
  Responder::instance().file(out.path() + "/taken.xlsx");
  Responder::instance().message("Microsoft Excel が必要です。");
  w->actOutputExcel->trigger();

  // The clipboard: comma-separated without a heading; the choice is kept.
  w->pagStorage->setCurrentWidget(w->tabTBS);
  // The unit switches to MB, and the list is reloaded so the cells are rebuilt.
  w->cmbSize->setCurrentText("MB");
  w->Reload(w);
  select({"USERS"});
  // The clipboard dialog's two checks are answered unticked and ticked. The answer ends in
  // PasteColumn 1, which shows the choice is stored in the options.
  Responder::instance().messageWithChecks("結果をクリップボードにコピーしますか？", {false, true}, ui::IDYES);
  w->actOutputClipboard->trigger();
  const QString clip = QApplication::clipboard()->text();
  // Cells are copied as displayed, padding included, and joined with commas.
  EXPECT_TRUE(clip.startsWith("USERS,      5.0,")) << clip.toStdString();
  EXPECT_TRUE(clip.endsWith(",ONLINE\r\n"));
  // A single CR LF means one row and no heading line.
  EXPECT_EQ(clip.count("\r\n"), 1);
  EXPECT_EQ(kxOption.PasteColumn, 1);
}

TEST_F(Storage, NoDictionaryAccessWarnsAndKeepsTheColumns) {
  // Every statement containing this text fails with error 942, so the tablespace page cannot load.
  server->script("FROM DBA_TABLESPACES D", Response::error(942, "table or view does not exist"));
  Responder::instance().message("権限が不足している為、情報を表示する事が出来ません。");
  ASSERT_NE(openWindow(), nullptr);
  EXPECT_EQ(w->lstObject->topLevelItemCount(), 0);
  // The eight default columns stay, with no rows under them.
  EXPECT_EQ(w->lstObject->columnCount(), 8);
  // Delete stays disabled with an empty list.
  EXPECT_FALSE(w->actDelete->isEnabled());
}

TEST_F(Storage, OpeningDataFilesOfOneTablespaceOpensItsEditorOnce) {
  makeTablespace();
  ASSERT_NE(openWindow(), nullptr);
  w->pagStorage->setCurrentWidget(w->tabFile);
  // Both files belong to KX_TS1.
  const QString a = dir + "kx_ts1a.dbf", b = dir + "kx_ts1b.dbf";
  select({a, b});
  w->lstObject->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return on the list opens the selected rows, walking them in order. The second file's
  // tablespace already has an open editor, so no second editor is opened.
  QApplication::sendEvent(w->lstObject, &enter);
  int editors = 0;
  for (QWidget* top : QApplication::allWidgets())
    if (qobject_cast<TfrmTBS*>(top)) ++editors;
  EXPECT_EQ(editors, 1);
  // Each opened row is deselected as it is walked; the walk ended at b, which stays selected.
  EXPECT_FALSE(row(a)->isSelected());
  EXPECT_TRUE(row(b)->isSelected());  // the walk ended at the open editor

  // New on the data file page: an empty tablespace editor.
  w->actNew->trigger();
  QStringList titles;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* e = qobject_cast<TfrmTBS*>(top)) titles << e->windowTitle();
  // New adds a second, empty tablespace editor, even from the data file page.
  EXPECT_EQ(titles.size(), 2);
}

TEST_F(Storage, OpenedFromTheMainWindowAndTheObjectList) {
  // Two passes, one per way of opening; each way is used twice.
  for (int i = 0; i < 2; ++i) {
    if (i == 0) {
      app::RunOpener("actAdminStorage", obj);
      // The second call finds the window open and opens nothing more.
      app::RunOpener("actAdminStorage", obj);
    } else {
      ObjectListToolCall c;
      c.owner = obj;
      RunObjectListTool("actStorage", c);
      RunObjectListTool("actStorage", c);
    }
    QList<TkxForm*> found;
    for (QWidget* top : QApplication::allWidgets())
      if (auto* f = qobject_cast<TfrmStorage*>(top)) found << f;
    EXPECT_EQ(found.size(), 1);
    // The window is deleted between the passes, so the second pass starts with no window open.
    for (TkxForm* f : found) delete f;
  }
}

}  // namespace
