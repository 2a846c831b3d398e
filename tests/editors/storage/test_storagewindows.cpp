// The storage frame's dialogs driven through the modal seam: external
// partition, hybrid partitioning, blockchain table and a partition's
// In-Memory settings, and what the frame writes from them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/storagemodel.h"
#include "platform/ui/kxui.h"
#include "storage_host_fixture.h"
#include "storage_print.h"

namespace {

using kx::test::Responder;
using namespace kx;

// Types into a grid cell the way a user would: it makes the cell current, switches on editor mode
// and lets pending events run before fetching the in-place editor. Because the function returns
// void, the ASSERT there ends only this helper and not the calling test.
void WinTypeCell(TkxStringGrid* g, int col, int row, const QString& text) {
  g->SetCurrent(col, row);
  g->SetEditorMode(true);
  QApplication::processEvents();
  TkxInplaceEditor* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  // Selecting all first means the keys replace whatever the cell held instead of being appended to
  // it.
  ed->selectAll();
  QTest::keyClicks(ed, text);
  // Return commits the edit, and the grid sees it as typed input rather than a value set directly
  // with SetCells.
  QTest::keyClick(ed, Qt::Key_Return);
  QApplication::processEvents();
}

// Looks up a dialog widget by its object name. A missing widget is reported with its name as a
// non-fatal failure, and the null pointer is still returned to the caller.
template <class T>
T* Child(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Returns the dialog's result as read right after the click. The responder callbacks hand this
// value back as the modal result, so a dialog that refuses its OK, such as the blockchain dialog
// answered No, yields 0.
int ClickOk(QDialog& d) {
  Child<QPushButton>(d, "btnOk")->click();
  return d.result();
}

// Adds the directory DIR1 to the storage frame fixture, both created on the simulated server and
// granted to SCOTT. The hybrid and external-partition dialogs pick DIR1 in cmbDefDir.
class StorageWindows : public kx::test::StorageFrameFixture {
 protected:
  void SetUp() override {
    StorageFrameFixture::SetUp();
    kxOption.ShowStorageSource = true;
    server->addDirectory("DIR1", "/tmp/kx_dir1");
    GrantDirectory("DIR1");
  }
  // A directory shows to those it is granted to.
  void GrantDirectory(const char* dir) {
    // The grant row names the directory in TABLE_NAME, with SYS as both owner and grantor and READ
    // as the privilege.
    server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "SCOTT"}, {"OWNER", "SYS"}, {"TABLE_NAME", dir}, {"GRANTOR", "SYS"},
                                        {"PRIVILEGE", "READ"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}});
  }
  // Builds a new table T range partitioned on ID: P1 gets bound 10, and P2 gets a name but no
  // bound. The expected sources show P2 written as VALUES LESS THAN (MAXVALUE).
  TfraStorage* NewRangeTable() {
    auto* h = NewHost(45, true);
    TfraStorage* f = h->fra;
    f->Init("SCOTT", "T", true);
    f->Save();
    // The item is found by its text. If the wording changes, findText returns -1 and
    // setCurrentIndex(-1) leaves no item selected.
    f->cmbStorageType()->setCurrentIndex(f->cmbStorageType()->findText("レンジパーティション"));
    f->txtPartItem()->setText("ID");
    // Grid row 0 holds the headings, column 0 the partition name and column 1 its bound. Other
    // tests use column 6 as the external cell and column 7 as the In-Memory cell.
    WinTypeCell(f->grdPartition(), 0, 1, "P1");
    WinTypeCell(f->grdPartition(), 1, 1, "10");
    WinTypeCell(f->grdPartition(), 0, 2, "P2");
    return f;
  }
  // An existing hybrid table SCOTT.H, range partitioned on ID: P1 internal,
  // P2 external in DIR1 with b.csv, loader driver, reject limit unlimited.
  void ScriptHybridTable() {
  // An existing hybrid table whose partition P2 is external.
  Rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"NO", "YES"}});
  // The first argument of each Rows call is matched against the SQL text as a regular expression,
  // which is why whitespace is written as \\s+.
  Rows("FROM ALL_PART_TABLES", {"PARTITIONING_TYPE", "SUBPARTITIONING_TYPE"}, {{"RANGE", "NONE"}});
  Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {{"ID"}});
  Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  // P1 carries ordinary storage values in USERS. P2 has HYBRID YES, a MAXVALUE bound and empty
  // storage fields, and the frame turns this into the "使用" marker in P2's external cell.
  Rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN", {"PARTITION_NAME", "HIGH_VALUE", "PCT_FREE", "PCT_USED", "INI_TRANS",
                                                   "MAX_TRANS", "HYBRID", "INMEMORY", "TABLESPACE_NAME", "I", "N",
                                                   "MIN_EXTENT", "MAX_EXTENT", "PCT_INCREASE", "FREELISTS",
                                                   "FREELIST_GROUPS", "BUFFER_POOL"},
       {{"P1", "10", "10", "40", "1", "255", "NO", "DISABLED", "USERS", "64", "", "1", "", "", "", "", "DEFAULT"},
        {"P2", "MAXVALUE", "", "", "", "", "YES", "DISABLED", "", "", "", "", "", "", "", "", ""}});
  // This is P2's external location, b.csv in DIR1. It is fetched with the partition name passed as
  // a bind.
  Rows("ALL_XTERNAL_TAB_PARTITIONS", {"DEFAULT_DIRECTORY_NAME", "DIRECTORY_NAME", "LOCATION"},
       {{"DIR1", "DIR1", "b.csv"}});
  Rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME", "SUBPARTITION_NAME", "HIGH_VALUE", "INMEMORY", "TABLESPACE_NAME"},
       {});
  Rows("FROM ALL_PART_INDEXES", {"LOCALITY"}, {});
  // The table-level external attributes give the ORACLE_LOADER driver in DIR1, which the hybrid
  // dialog later shows as its current values. REJECT_LIMIT is given in lower case.
  Rows("FROM\\s+ALL_EXTERNAL_TABLES\\s+T\\s+WHERE",
       {"TYPE_OWNER", "TYPE_NAME", "DEFAULT_DIRECTORY_OWNER", "DEFAULT_DIRECTORY_NAME", "REJECT_LIMIT", "ACCESS_TYPE",
        "ACCESS_PARAMETERS", "PROPERTY", "LOCATION", "DIRECTORY_OWNER", "DIRECTORY_NAME"},
       {{"SYS", "ORACLE_LOADER", "SYS", "DIR1", "unlimited", "CLOB", "", "", "", "", ""}});
  }
  // The scripted rows must be registered before Init and ShowDefine, because those calls send the
  // queries. Save then follows the load.
  TfraStorage* LoadHybrid() {
    ScriptHybridTable();
    auto* h = NewHost(45, false);
    TfraStorage* f = h->fra;
    f->Init("SCOTT", "H", false);
    f->ShowDefine();
    f->Save();
    return f;
  }
  // Switches hybrid partitioning on with the loader driver and DIR1.
  void HybridOn(TfraStorage* f) {
    // Registers the answer for the next frmHybridPartition dialog, so it must come before
    // btnHybridClick opens that dialog.
    Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
      Child<QCheckBox>(d, "chkHybridUsed")->setChecked(true);
      Child<QComboBox>(d, "cmbDriverType")->setCurrentText("ORACLE_LOADER");
      Child<QComboBox>(d, "cmbDefDir")->setCurrentText("DIR1");
      // Ticking chkUnlimited is what produces the "REJECT LIMIT UNLIMITED" line in the generated
      // source.
      Child<QCheckBox>(d, "chkUnlimited")->setChecked(true);
      return ClickOk(d);
    });
    f->btnHybridClick();
  }
};

TEST_F(StorageWindows, ExternalPartitionOfANewHybridTable) {
  TfraStorage* f = NewRangeTable();
  TkxStringGrid* g = f->grdPartition();
  // Without hybrid partitioning the external cell is read-only.
  g->SetCurrent(6, 2);
  EXPECT_FALSE(g->CanEdit());
  HybridOn(f);
  EXPECT_TRUE(f->IsHybrid());
  QStringList items;
  // Once hybrid is on, the storage types shrink to range and list only. The blockchain test shows
  // the full list of four for comparison.
  for (int i = 0; i < f->cmbStorageType()->count(); ++i) items << f->cmbStorageType()->itemText(i);
  EXPECT_EQ(items, (QStringList{"レンジパーティション", "リストパーティション"}));
  EXPECT_EQ(f->cmbStorageType()->currentText(), "レンジパーティション");

  // Column 6, row 2 is P2's external cell, and it becomes editable only after hybrid is switched
  // on.
  g->SetCurrent(6, 2);
  EXPECT_TRUE(g->CanEdit());
  Responder::instance().dialog("frmExternalPartition", [](QDialog& d) {
    Child<QComboBox>(d, "cmbDefDir")->setCurrentText("DIR1");
    auto* loc = Child<TkxStringGrid>(d, "grdLocation");
    WinTypeCell(loc, 0, 1, "DIR1");
    WinTypeCell(loc, 1, 1, "a.csv");
    WinTypeCell(loc, 1, 2, "b.csv");
    EXPECT_EQ(loc->RowCount(), 4);  // a new empty row after each typed one
    return ClickOk(d);
  });
  // The dialog opens for the current cell, which is P2's external cell made current just above.
  f->EditExternalPartition();
  EXPECT_EQ(g->Cells(6, 2), "使用");

  QStringList s;
  f->GetSourceCreate(s);
  // The table-level attributes from the hybrid dialog come first, then NOCACHE and the partitions.
  // P2 is followed by its EXTERNAL line: the first location keeps its DIR1: prefix, and b.csv,
  // typed without a directory, is written bare.
  EXPECT_EQ(s, (QStringList{"EXTERNAL PARTITION ATTRIBUTES", "(", "\tTYPE ORACLE_LOADER", "\tDEFAULT DIRECTORY DIR1",
                            "\tREJECT LIMIT UNLIMITED", ")", "NOCACHE", "PARTITION BY RANGE(ID)", "(",
                            "    PARTITION P1 VALUES LESS THAN (10),", "    PARTITION P2 VALUES LESS THAN (MAXVALUE)",
                            "\t\tEXTERNAL DEFAULT DIRECTORY DIR1 LOCATION(DIR1:'a.csv', 'b.csv')", ")"}));
}

TEST_F(StorageWindows, ExternalPartitionCancelAndEmptyOk) {
  TfraStorage* f = NewRangeTable();
  HybridOn(f);
  TkxStringGrid* g = f->grdPartition();
  // Row 1 is P1 of a new table, so making it external is allowed here.
  g->SetCurrent(6, 1);
  Responder::instance().dialog("frmExternalPartition", [](QDialog& d) {
    Child<QComboBox>(d, "cmbDefDir")->setCurrentText("DIR1");
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->EditExternalPartition();
  EXPECT_EQ(g->Cells(6, 1), "");  // nothing confirmed, nothing written
  // OK with nothing entered still writes "未使用". That is distinct from the empty string left after
  // Cancel, which means nothing was ever confirmed.
  Responder::instance().dialog("frmExternalPartition", [](QDialog& d) { return ClickOk(d); });
  f->EditExternalPartition();
  EXPECT_EQ(g->Cells(6, 1), "未使用");
}

TEST_F(StorageWindows, HybridCancelAfterOkKeepsTheConfirmedChange) {
  TfraStorage* f = NewRangeTable();
  HybridOn(f);
  // This second dialog clears the directory and then cancels. The source still starts with the
  // attributes of the earlier OK, with DIR1 as the default directory.
  Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
    Child<QComboBox>(d, "cmbDefDir")->setCurrentText("");
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->btnHybridClick();
  EXPECT_TRUE(f->IsHybrid());
  QStringList s;
  f->GetSourceCreate(s);
  // The indexes follow the layout EXTERNAL PARTITION ATTRIBUTES, "(", TYPE and DEFAULT DIRECTORY,
  // so s[3] is the directory line.
  ASSERT_GE(s.size(), 4);
  EXPECT_EQ(s[0], "EXTERNAL PARTITION ATTRIBUTES");
  EXPECT_EQ(s[3], "\tDEFAULT DIRECTORY DIR1");
}

TEST_F(StorageWindows, HybridOnlyForRangeOrListOfAnExistingTable) {
  auto* h = NewHost(45, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "T", false);
  // This is an existing table T switched to hash partitioning, a storage type that the hybrid
  // dialog refuses.
  f->cmbStorageType()->setCurrentIndex(f->cmbStorageType()->findText("ハッシュパーティション"));
  Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
    // The expected message is registered inside the dialog before the box is ticked. Ticking it
    // raises that message, and the box reverts to unchecked.
    Responder::instance().message("ハイブリッド・パーティションが使用できない格納方法が選択されている為");
    auto* chk = Child<QCheckBox>(d, "chkHybridUsed");
    chk->setChecked(true);
    EXPECT_FALSE(chk->isChecked());
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->btnHybridClick();
  EXPECT_FALSE(f->IsHybrid());
}

TEST_F(StorageWindows, HybridOffAsksBeforeClearingExternalPartitions) {
  TfraStorage* f = NewRangeTable();
  HybridOn(f);
  f->grdPartition()->SetCurrent(6, 2);
  Responder::instance().dialog("frmExternalPartition", [](QDialog& d) {
    // This gives P2 a single location row holding b.csv, so there is an external setting for the
    // switch-off to clear.
    WinTypeCell(Child<TkxStringGrid>(d, "grdLocation"), 1, 1, "b.csv");
    return ClickOk(d);
  });
  f->EditExternalPartition();
  // No: the box stays checked.
  Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
    Responder::instance().message("外部パーティションの設定はクリアされます。", kx::ui::IDNO);
    auto* chk = Child<QCheckBox>(d, "chkHybridUsed");
    chk->setChecked(false);
    EXPECT_TRUE(chk->isChecked());
    // Answered Yes, the second untick sticks and the external settings are dropped.
    Responder::instance().message("外部パーティションの設定はクリアされます。", kx::ui::IDYES);
    chk->setChecked(false);
    EXPECT_FALSE(chk->isChecked());
    return ClickOk(d);
  });
  f->btnHybridClick();
  EXPECT_FALSE(f->IsHybrid());
  // The external cell returns to the empty string, not to "未使用".
  EXPECT_EQ(f->grdPartition()->Cells(6, 2), "");
  QStringList s;
  f->GetSourceCreate(s);
  EXPECT_FALSE(s.join("\n").contains("EXTERNAL")) << s.join("|").toStdString();
}

TEST_F(StorageWindows, ClearingAnExistingExternalPartitionAsksBeforeDropping) {
  TfraStorage* f = LoadHybrid();
  EXPECT_TRUE(f->IsHybrid());
  EXPECT_EQ(f->Model().hypt.tEXPTInf.bUnlimited, true);  // "unlimited" in any case
  EXPECT_EQ(f->grdPartition()->Cells(6, 2), "使用");
  // The partition name went to the server as a bind.
  bool bound = false;
  // Scans every logged statement for the external-locations query and looks for a bind equal to
  // P2.
  for (const auto& st : server->log())
    if (st.sql.contains("ALL_XTERNAL_TAB_PARTITIONS"))
      for (const auto& b : st.binds) bound = bound || b.second == "P2";
  EXPECT_TRUE(bound);

  // An existing internal partition cannot become external.
  f->grdPartition()->SetCurrent(6, 1);
  // No dialog is registered here. The frame answers with this message and does not open the
  // external-partition dialog for P1, which already exists.
  Responder::instance().message("既存のパーティションは外部パーティションに変更できません。");
  f->EditExternalPartition();

  f->grdPartition()->SetCurrent(6, 2);
  Responder::instance().dialog("frmExternalPartition", [](QDialog& d) {
    // Index 0 of the directory combo, together with blanking both location cells, leaves P2 with
    // no external setting.
    Child<QComboBox>(d, "cmbDefDir")->setCurrentIndex(0);
    auto* loc = Child<TkxStringGrid>(d, "grdLocation");
    loc->SetCells(0, 1, "");
    loc->SetCells(1, 1, "");
    return ClickOk(d);
  });
  f->EditExternalPartition();
  EXPECT_EQ(f->grdPartition()->Cells(6, 2), "未使用");
  // Turning P2 internal does not recreate the table. Instead, Check later asks whether the
  // partition may be dropped.
  EXPECT_FALSE(f->IsCreate());
  // The check asks; No stops the compile and nothing is dropped.
  Responder::instance().message("パーティションのデータは失われます。", kx::ui::IDNO);
  // Answered No, Check throws EAbort, and the ALTER source that follows contains no DROP
  // PARTITION.
  EXPECT_THROW(f->Check(), EAbort);
  QStringList none;
  f->GetSourceAlterP(none);
  EXPECT_FALSE(none.join("\n").contains("DROP PARTITION")) << none.join("|").toStdString();
  Responder::instance().message("パーティションのデータは失われます。", kx::ui::IDYES);
  f->Check();
  QStringList s;
  f->GetSourceAlterP(s);
  // Answered Yes, the ALTER source holds exactly the drop statement followed by the "/"
  // terminator.
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.H DROP PARTITION P2", "/"}));
}

TEST_F(StorageWindows, ExistingHybridTableAltersItsDirectoryAndRecreatesForANewDriver) {
  server->addDirectory("DIR2", "/tmp/kx_dir2");
  GrantDirectory("DIR2");
  TfraStorage* f = LoadHybrid();
  EXPECT_EQ(f->cmbStorageType()->count(), 2);  // range and list only
  // Each call checks that the dialog opens showing the confirmed state, ticked and ORACLE_LOADER,
  // before it changes the directory and driver. The inner callback copies dir and driver.
  auto change = [&](const QString& dir, const QString& driver) {
    Responder::instance().dialog("frmHybridPartition", [=](QDialog& d) {
      EXPECT_TRUE(Child<QCheckBox>(d, "chkHybridUsed")->isChecked());
      EXPECT_EQ(Child<QComboBox>(d, "cmbDriverType")->currentText(), "ORACLE_LOADER");
      Child<QComboBox>(d, "cmbDefDir")->setCurrentText(dir);
      Child<QComboBox>(d, "cmbDriverType")->setCurrentText(driver);
      return ClickOk(d);
    });
    f->btnHybridClick();
  };
  // Keeping the same driver and moving only the directory gives an ALTER of the default directory,
  // and the table is not recreated.
  change("DIR2", "ORACLE_LOADER");
  EXPECT_FALSE(f->IsCreate());
  QStringList s;
  f->GetSourceAlterP(s);
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.H", "DEFAULT DIRECTORY DIR2", "/"}));
  // Cancel keeps what the OK confirmed.
  Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->btnHybridClick();
  s.clear();
  f->GetSourceAlterP(s);
  EXPECT_EQ(s, (QStringList{"ALTER TABLE SCOTT.H", "DEFAULT DIRECTORY DIR2", "/"}));
  // Another driver needs the table created again.
  Responder::instance().dialog("frmHybridPartition", [](QDialog& d) {
    // Only the driver changes here. The directory stays at DIR2, as confirmed earlier.
    Child<QComboBox>(d, "cmbDriverType")->setCurrentText("ORACLE_DATAPUMP");
    return ClickOk(d);
  });
  f->btnHybridClick();
  EXPECT_TRUE(f->IsCreate());
  s.clear();
  f->GetSourceCreate(s);
  // QStringList::value returns an empty string when the index is out of range, so a source that is
  // too short fails the comparison instead of crashing.
  EXPECT_EQ(s.value(2), "\tTYPE ORACLE_DATAPUMP");
}

// This fixture builds its own server reporting version 21, registered as KX21, and logs on as
// SCOTT there. It calls ObjListFixture::SetUp directly, so the parent SetUp methods are skipped
// and DIR1 is neither added nor granted.
class StorageWindows21 : public StorageWindows {
 protected:
  void SetUp() override {
    kx::test::ObjListFixture::SetUp();
    db::sim::ServerSettings st;
    st.version = "21.0.0.0.0";
    st.versionFull = "21.3.0.0.0";
    server = db::sim::makeSampleServer(st);
    db::sim::Server::registerDatabase("KX21", server);
    obj = LogonAs({"SCOTT", "TIGER", "KX21"});
    ASSERT_NE(obj, nullptr);
    kxOption.ShowStorageSource = true;
  }
  // The inherited teardown runs first, and only then is KX21 unregistered.
  void TearDown() override {
    StorageWindows::TearDown();
    db::sim::Server::unregisterDatabase("KX21");
  }
  // Fills the blockchain dialog with the use tick, the drop and delete retentions as text, and
  // LOCKED, then clicks OK. It returns IsBlockChain as read afterwards, and passing used as false
  // switches blockchain off.
  bool BlockChainDialog(TfraStorage* f, const QString& drop, const QString& del, bool locked, bool used = true) {
    Responder::instance().dialog("frmBlockChain", [=](QDialog& d) {
      Child<QCheckBox>(d, "chkBlockChainUsed")->setChecked(used);
      Child<QLineEdit>(d, "txtBlockChainDrop")->setText(drop);
      Child<QLineEdit>(d, "txtBlockChainDelete")->setText(del);
      Child<QCheckBox>(d, "chkLocked")->setChecked(locked);
      return ClickOk(d);
    });
    f->btnBlockChainClick();
    return f->IsBlockChain();
  }
};

TEST_F(StorageWindows21, BlockChainClausesOfANewTable) {
  auto* h = NewHost(45, true);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "BC", true);
  // The blockchain button is visible on this version 21 host.
  EXPECT_TRUE(f->btnBlockChain()->isVisibleTo(h));
  // An empty drop retention asks first; No keeps the dialog open.
  Responder::instance().dialog("frmBlockChain", [](QDialog& d) {
    Child<QCheckBox>(d, "chkBlockChainUsed")->setChecked(true);
    Responder::instance().message("テーブルのDROPに対する制約がnullです.", kx::ui::IDNO);
    Child<QPushButton>(d, "btnOk")->click();
    // A result of 0 means the No kept the dialog open. The next OK is answered Yes and accepts it.
    EXPECT_EQ(d.result(), 0);
    Responder::instance().message("テーブルのDROPに対する制約がnullです.", kx::ui::IDYES);
    return ClickOk(d);
  });
  f->btnBlockChainClick();
  ASSERT_TRUE(f->IsBlockChain());
  QStringList items;
  for (int i = 0; i < f->cmbStorageType()->count(); ++i) items << f->cmbStorageType()->itemText(i);
  // With blockchain on, all four storage types are offered, with standard first.
  EXPECT_EQ(items, (QStringList{"標準", "レンジパーティション", "リストパーティション", "ハッシュパーティション"}));
  QStringList s;
  f->GetSourceCreate(s);
  ASSERT_GE(s.size(), 3);
  // Empty retentions produce bare NO DROP and NO DELETE lines, followed by the SHA2_512 hashing
  // line with version v1.
  EXPECT_EQ(s.mid(0, 3), (QStringList{"NO DROP", "NO DELETE", "HASHING USING \"SHA2_512\" VERSION \"v1\""}));

  EXPECT_TRUE(BlockChainDialog(f, "16", "20", true));
  s.clear();
  f->GetSourceCreate(s);
  // As a worked example, drop "16", delete "20" and LOCKED give the drop line with 16 DAYS IDLE
  // and the delete line with 20 DAYS AFTER INSERT LOCKED.
  EXPECT_EQ(s.mid(0, 2), (QStringList{"NO DROP UNTIL 16 DAYS IDLE", "NO DELETE UNTIL 20 DAYS AFTER INSERT LOCKED"}));
  // Cancel after that OK keeps it.
  Responder::instance().dialog("frmBlockChain", [](QDialog& d) {
    Child<QLineEdit>(d, "txtBlockChainDrop")->setText("99");
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->btnBlockChainClick();
  s.clear();
  f->GetSourceCreate(s);
  EXPECT_EQ(s.value(0), "NO DROP UNTIL 16 DAYS IDLE");
  EXPECT_TRUE(f->IsCreate());
}

TEST_F(StorageWindows21, BlockChainOnAnExistingTable) {
  Rows("FROM ALL_BLOCKCHAIN_TABLES\\s+WHERE", {"BLOCKCHAIN"}, {{"YES"}});
  Rows("^SELECT EXTERNAL", {"EXTERNAL", "HYBRID"}, {{"NO", "NO"}});
  Rows("FROM ALL_PART_TABLES", {"PARTITIONING_TYPE", "SUBPARTITIONING_TYPE"}, {});
  Rows("ALL_PART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("ALL_SUBPART_KEY_COLUMNS", {"COLUMN_NAME"}, {});
  Rows("FROM ALL_TAB_PARTITIONS\\s+A LEFT JOIN", {"PARTITION_NAME"}, {});
  Rows("ALL_TAB_SUBPARTITIONS", {"PARTITION_NAME"}, {});
  // These rows give a row retention of 20 that is not locked, a table inactivity retention of 16
  // and SHA2_512. They match the values the dialog is given below.
  Rows("ALL_BLOCKCHAIN_TABLES\\s+T",
       {"ROW_RETENTION", "ROW_RETENTION_LOCKED", "TABLE_INACTIVITY_RETENTION", "HASH_ALGORITHM"},
       {{"20", "NO", "16", "SHA2_512"}});
  auto* h = NewHost(45, false);
  TfraStorage* f = h->fra;
  f->Init("SCOTT", "BC", false);
  // The segment with tablespace USERS is handed over before ShowDefine loads the definition.
  StorageSegment seg;
  seg.tablespace = "USERS";
  f->SetSegment(seg);
  f->ShowDefine();
  f->Save();
  EXPECT_TRUE(f->IsBlockChain());
  EXPECT_EQ(f->cmbStorageType()->currentText(), "標準");
  // No version column is scripted, yet the model holds v1.
  EXPECT_EQ(f->Model().bct.sVersion, "v1");
  // OK without edits: nothing to alter.
  EXPECT_FALSE(f->IsCreate());
  // The same 16 and 20 without LOCKED match the loaded values. GetSourceAlterN therefore stays
  // empty.
  EXPECT_TRUE(BlockChainDialog(f, "16", "20", false));
  QStringList n;
  f->GetSourceAlterN(n);
  EXPECT_TRUE(n.isEmpty()) << n.join("|").toStdString();
  EXPECT_FALSE(f->IsCreate());
  // Only LOCKED switched on: the NO DELETE line inside the host's ALTER.
  EXPECT_TRUE(BlockChainDialog(f, "16", "20", true));
  n.clear();
  f->GetSourceAlterN(n);
  EXPECT_EQ(n, QStringList{"NO DELETE UNTIL 20 DAYS AFTER INSERT LOCKED"});
  EXPECT_FALSE(f->IsCreate());
  // Switched off: the table is created again.
  BlockChainDialog(f, "16", "20", false, false);
  EXPECT_FALSE(f->IsBlockChain());
  EXPECT_TRUE(f->IsCreate());
}

TEST_F(StorageWindows, PartitionInMemoryThroughItsDialog) {
  TfraStorage* f = NewRangeTable();
  TkxStringGrid* g = f->grdPartition();
  // Column 7, row 1 is P1's In-Memory cell, and EditPartitionInMemory works on the grid's current
  // cell.
  g->SetCurrent(7, 1);
  Responder::instance().dialog("frmInmemory", [](QDialog& d) {
    Child<QCheckBox>(d, "chkTBLUse")->setChecked(true);
    Child<QComboBox>(d, "cmbTBLComp")->setCurrentText("FOR QUERY LOW");
    Child<QComboBox>(d, "cmbTBLPriority")->setCurrentText("HIGH");
    return ClickOk(d);
  });
  f->EditPartitionInMemory(g);
  EXPECT_EQ(g->Cells(7, 1), "使用");
  QStringList s;
  f->GetSourceCreate(s);
  // The comma that ends P1's clause moves off the bound line to the last In-Memory line, "PRIORITY
  // HIGH,". P1 has no comma on its bound line.
  EXPECT_EQ(s.mid(3, 4), (QStringList{"    PARTITION P1 VALUES LESS THAN (10)", "        INMEMORY",
                                      "            MEMCOMPRESS FOR QUERY LOW", "            PRIORITY HIGH,"}));
}

}  // namespace

namespace {

TEST_F(StorageWindows, DialogScreenshots) {
  const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
  // Screenshots are written only when KX_SHOT_DIR names a directory. Otherwise the test is
  // skipped.
  if (dir.isEmpty()) GTEST_SKIP() << "KX_SHOT_DIR not set";
  TfraStorage* f = NewRangeTable();
  // Builds a callback for each file. The callback shows the dialog, saves a grab of it and
  // cancels, so the frame's state is left as it was.
  auto shot = [dir](const QString& file) {
    return [dir, file](QDialog& d) {
      d.show();
      QApplication::processEvents();
      EXPECT_TRUE(d.grab().save(dir + "/" + file));
      Child<QPushButton>(d, "btnCancel")->click();
      return d.result();
    };
  };
  // The hybrid dialog is handled inline because the box is ticked before the grab.
  Responder::instance().dialog("frmHybridPartition", [dir](QDialog& d) {
    Child<QCheckBox>(d, "chkHybridUsed")->setChecked(true);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(dir + "/hybrid_dialog.png"));
    Child<QPushButton>(d, "btnCancel")->click();
    return d.result();
  });
  f->btnHybridClick();
  Responder::instance().dialog("frmBlockChain", shot("blockchain_dialog.png"));
  f->btnBlockChainClick();
  // The In-Memory cell must be current before the dialog is opened.
  f->grdPartition()->SetCurrent(7, 1);
  Responder::instance().dialog("frmInmemory", shot("inmemory_dialog.png"));
  f->EditPartitionInMemory(f->grdPartition());
}

}  // namespace
