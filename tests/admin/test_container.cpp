// The container database window and the pluggable database dialog: their
// statements and checks, and both windows on a container-mode stand-in.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "admin/container.h"
#include "admin/containerlists.h"
#include "admin/pdbdialog.h"
#include "admin/registeradmin.h"
#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"

namespace {

// The container window and any PDB dialog left open, closed without questions.
template <class W>
void closeWindows(QPointer<W>& w) {
  // close lets the window run its own closing, and delete then frees it. A QPointer already
  // cleared deletes null.
  if (w) w->close();
  delete w.data();
  // The dialogs are gathered into QPointers first, so one destroyed along with another is skipped
  // rather than deleted twice.
  QList<QPointer<TfrmPdb>> dialogs;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* p = qobject_cast<TfrmPdb*>(top)) dialogs << p;
  for (const QPointer<TfrmPdb>& p : dialogs) {
    // Marked unmodified, the dialog is destroyed without asking about its input.
    if (p) p->SetModified(false);
    delete p.data();
  }
}

using namespace kx;
using namespace kx::admin;
using db::sim::Response;
using kx::test::Responder;

TEST(ContainerSql, Statements) {
  // PdbOpenSQL takes the name, the mode, a restricted flag and a force flag. Each flag fills its
  // own slot, so an unset RESTRICTED leaves two spaces before FORCE. Names that are not plain
  // identifiers are quoted, and a quote in the unplug path is doubled. PdbTotalSize divides bytes
  // by 1073741824 to two places (3221225472 gives 3.00 GB) and shows dashes whenever its flag is
  // true. PdbFileSize divides by the chosen unit and groups thousands: 5242880 bytes in KB is
  // 5,120.00.
  struct Case {
    QString got, want;
  } cases[] = {
      {PdbOpenSQL("PDB1", "READ ONLY", false, true), "ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY  FORCE"},
      {PdbOpenSQL("PDB2", "UPGRADE", true, false), "ALTER PLUGGABLE DATABASE PDB2 OPEN UPGRADE RESTRICTED"},
      {PdbCloseSQL("PDB1", true), "ALTER PLUGGABLE DATABASE PDB1 CLOSE IMMEDIATE"},
      {PdbCloseSQL("pdb-1", false), "ALTER PLUGGABLE DATABASE \"pdb-1\" CLOSE"},
      {PdbDropSQL("PDB1", false), "DROP PLUGGABLE DATABASE PDB1 KEEP DATAFILES"},
      {PdbDropSQL("PDB1", true), "DROP PLUGGABLE DATABASE PDB1 INCLUDING DATAFILES"},
      {PdbUnplugSQL("PDB 1", "/tmp/o'k.xml"), "ALTER PLUGGABLE DATABASE \"PDB 1\" UNPLUG INTO '/tmp/o''k.xml'"},
      {PdbTotalSize("0", true), "-------"},
      {PdbTotalSize("0", false), "0.00 GB"},
      {PdbTotalSize("", true), "-------"},
      {PdbTotalSize("3221225472", false), "3.00 GB"},
      {PdbTotalSize("1288490188800", true), "1200.00 GB"},
      {PdbGuidText(QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f9")), "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
      {PdbFileSize("1099511627776", "TB"), "1.00"},
      {PdbFileSize("5242880", "KB"), "5,120.00"},
      {PdbFileSize("1234567", "B"), "1,234,567"},
      {PdbFileSize("", "MB"), "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // Sixteen bytes always give 32 digits, two per byte.
  EXPECT_EQ(PdbGuidText(QByteArray(16, '\x7f')).size(), 32);
  // The open mode is matched without regard to case, and both open modes map to psOpen.
  EXPECT_EQ(PdbStateImage("read write"), psOpen);
  EXPECT_EQ(PdbStateImage("READ ONLY"), psOpen);
  EXPECT_EQ(PdbStateImage("MIGRATE"), psMigrate);
  EXPECT_EQ(PdbStateImage("MOUNTED"), psMounted);
}

TEST(ContainerSql, ColumnsAndRowsByVersion) {
  struct Case {
    int verEx, columns, infoRows;
    bool logging;
  } cases[] = {{12010001, 7, 10, false}, {12010002, 7, 13, true}, {12020001, 13, 13, true}, {19000000, 13, 13, true}};
  // Columns grow from 7 to 13 at 12020001, and property rows from 10 to 13 at 12010002. The
  // snapshot parent column comes with 12010002 and IS_PROXY_PDB with 12020001. Before that, the
  // list query puts NULL LOGGING in place of the column.
  for (const Case& c : cases) {
    EXPECT_EQ(PdbListColumns(c.verEx).size(), c.columns) << c.verEx;
    EXPECT_EQ(PdbInfoRows(c.verEx).size(), c.infoRows) << c.verEx;
    // DBA_PDBS has LOGGING from 12.1.0.2 only.
    const QString q = PdbListQuery(c.verEx);
    EXPECT_EQ(q.contains("DP.LOGGING"), c.logging) << c.verEx;
    EXPECT_EQ(q.contains("NULL LOGGING"), !c.logging) << c.verEx;
    EXPECT_EQ(q.contains("VP.SNAPSHOT_PARENT_CON_ID"), c.verEx >= 12010002);
    EXPECT_EQ(q.contains("DP.IS_PROXY_PDB"), c.verEx >= 12020001);
    EXPECT_EQ(PdbInfoQuery(c.verEx).contains("SNAPSHOT_PARENT_CON_ID"), c.verEx >= 12010002);
  }
  // Each property row's first field is its number as text, so the last one equals the row count.
  EXPECT_EQ(PdbInfoRows(12010002).last().first, "13");
  EXPECT_EQ(PdbInfoRows(12010001).last().first, "10");
  // With true, the file query is limited to one PDB bound as :DB_NAME; with false, it takes every
  // file that has a PDB name.
  EXPECT_TRUE(PdbDataFileQuery(true).contains("NVL( PDB1.NAME , '' ) = :DB_NAME"));
  EXPECT_TRUE(PdbDataFileQuery(false).contains("NVL( PDB2.NAME , '' ) IS NOT NULL"));
}

// A valid input for a PDB from the seed. Each case below changes only what it tests.
PdbCreateInput seedInput() {
  PdbCreateInput in;
  in.name = "PDB2";
  in.adminUser = "PDBADMIN";
  in.password1 = in.password2 = "Secret#1";
  in.createDir = "/u02/oradata";
  return in;
}

TEST(PdbSource, Statements) {
  // PdbCreateSource indents by the given width: clause lines by 4, items inside a clause by 8. The
  // ADMIN USER and IDENTIFIED BY lines appear only from the seed, and a blank default tablespace
  // is left out.
  struct Case {
    const char* what;
    std::function<void(PdbCreateInput&)> change;
    QStringList want;
  } cases[] = {
      {"from the seed", [](PdbCreateInput&) {},
       {"CREATE PLUGGABLE DATABASE PDB2", "    ADMIN USER PDBADMIN", "    IDENTIFIED BY \"Secret#1\""}},
      {"blank default tablespace", [](PdbCreateInput& in) { in.defaultTablespace = "   "; },
       {"CREATE PLUGGABLE DATABASE PDB2", "    ADMIN USER PDBADMIN", "    IDENTIFIED BY \"Secret#1\""}},
      {"default tablespace and the temporary limit",
       [](PdbCreateInput& in) {
         // Either limit brings the whole STORAGE clause, with the unset one as UNLIMITED. 500 in
         // MB becomes 500M.
         in.defaultTablespace = "USERS";
         in.limitTemp = true;
         in.tempSize = "500";
         in.tempUnit = "MB";
       },
       {"CREATE PLUGGABLE DATABASE PDB2", "    ADMIN USER PDBADMIN", "    IDENTIFIED BY \"Secret#1\"",
        "    DEFAULT TABLESPACE USERS", "    STORAGE (", "        MAXSIZE UNLIMITED", "        MAX_SHARED_TEMP_SIZE 500M",
        "    )"}},
      {"total limit in bytes",
       [](PdbCreateInput& in) {
         // A clone starts with FROM and has no admin lines. Bytes add no unit letter, so 1000 B is
         // MAXSIZE 1000.
         in.mode = ppClone;
         in.sourcePdb = "PDB1";
         in.limitTotal = true;
         in.totalSize = "1000";
         in.totalUnit = "B";
       },
       {"CREATE PLUGGABLE DATABASE PDB2", "    FROM PDB1", "    STORAGE (", "        MAXSIZE 1000",
        "        MAX_SHARED_TEMP_SIZE UNLIMITED", "    )"}},
      {"clone over a link, files renamed",
       [](PdbCreateInput& in) {
         // The link follows the source after @. Each file pair is two quoted lines, and pairs are
         // split by a lone comma line.
         in.mode = ppClone;
         in.sourcePdb = "PDB1";
         in.dbLink = "REMOTE.EXAMPLE.COM";
         in.convertFiles = true;
         in.fileRows = {{"/u01/a/system01.dbf", "/u01/a/system01_CLONE.dbf"}, {"/u01/a/temp01.dbf", "/u01/b/t.dbf"}};
       },
       {"CREATE PLUGGABLE DATABASE PDB2", "    FROM PDB1@REMOTE.EXAMPLE.COM", "    FILE_NAME_CONVERT=(",
        "        '/u01/a/system01.dbf',", "        '/u01/a/system01_CLONE.dbf'", "        ,",
        "        '/u01/a/temp01.dbf',", "        '/u01/b/t.dbf'", "    )"}},
      {"proxy with a port",
       [](PdbCreateInput& in) {
         // PORT= goes on the FROM line only when a port is given.
         in.mode = ppProxy;
         in.refDbName = "PDB9";
         in.proxyLink = "LNK";
         in.port = "1521";
       },
       {"CREATE PLUGGABLE DATABASE PDB2 AS PROXY", "    FROM PDB9@LNK PORT=1521"}},
      {"proxy without a port",
       [](PdbCreateInput& in) {
         in.mode = ppProxy;
         in.refDbName = "PDB9";
         in.proxyLink = "LNK";
       },
       {"CREATE PLUGGABLE DATABASE PDB2 AS PROXY", "    FROM PDB9@LNK"}},
      {"plug-in: path pairs, never FILE_NAME_CONVERT",
       [](PdbCreateInput& in) {
         // Blank pairs are skipped. A plug-in ignores the file rows, even with convertFiles set.
         in.mode = ppPlugin;
         in.xmlFile = "/tmp/pdb9.xml";
         in.convertPaths = true;
         in.pathRows = {{"/a", "/b"}, {"", ""}, {"/c", "/d"}, {"/e", "/f"}, {"", ""}};
         in.convertFiles = true;
         in.fileRows = {{"/x", "/y"}};
       },
       {"CREATE PLUGGABLE DATABASE PDB2", "    USING '/tmp/pdb9.xml'", "    SOURCE_FILE_NAME_CONVERT=(", "        '/a',",
        "        '/b'", "        ,", "        '/c',", "        '/d'", "        ,", "        '/e',", "        '/f'", "    )"}},
  };
  for (const Case& c : cases) {
    PdbCreateInput in = seedInput();
    c.change(in);
    EXPECT_EQ(PdbCreateSource(in, 4), c.want) << c.what;
  }
  // TB gives T and B nothing, as in the STORAGE sizes.
  EXPECT_EQ(PdbSizeUnitLetter("TB"), "T");
  EXPECT_EQ(PdbSizeUnitLetter("B"), "");
}

TEST(PdbSource, EveryInputCheck) {
  // CheckPdbInput gives the message and the object name of the control to focus for the first
  // failing check. Each case breaks one field of the valid seedInput.
  struct Case {
    std::function<void(PdbCreateInput&)> change;
    QString message, control;
  } cases[] = {
      {[](PdbCreateInput& in) { in.name = "  "; }, "名前を入力して下さい。", "txtName"},
      {[](PdbCreateInput& in) { in.adminUser = ""; }, "管理者ユーザー名を入力して下さい。", "txtUser"},
      {[](PdbCreateInput& in) { in.password1 = " "; }, "パスワードを入力して下さい。", "txtPassword1"},
      {[](PdbCreateInput& in) { in.password2 = ""; }, "パスワードを入力して下さい。", "txtPassword2"},
      {[](PdbCreateInput& in) { in.password2 = "secret#1"; }, "パスワードが一致しません。", "txtPassword2"},
      {[](PdbCreateInput& in) { in.mode = ppClone; }, "ソースPDBを入力して下さい。", "cmbSourcePdb"},
      {[](PdbCreateInput& in) { in.mode = ppPlugin; }, "XMLファイルを入力して下さい。", "txtXmlFile"},
      {[](PdbCreateInput& in) {
         // A path grid holding only blank rows counts as empty.
         in.mode = ppPlugin;
         in.xmlFile = "a.xml";
         in.convertPaths = true;
         in.pathRows = {{"", ""}};
       },
       "DBFファイルの定義パス変換を入力して下さい。", "grdDefChangePath"},
      {[](PdbCreateInput& in) {
         // A half-filled row fails, even when a blank row follows it.
         in.mode = ppPlugin;
         in.xmlFile = "a.xml";
         in.convertPaths = true;
         in.pathRows = {{"/a", ""}, {"", ""}};
       },
       "DBFファイルの定義パス変換を入力して下さい。", "grdDefChangePath"},
      {[](PdbCreateInput& in) { in.mode = ppProxy; }, "DBリンクを選択してください。", "cmbDbLinkProxy"},
      {[](PdbCreateInput& in) {
         in.mode = ppProxy;
         in.proxyLink = "L";
         in.refDbName = " ";
       },
       "参照先DB名を選択してください。", "txtRefDbName"},
      {[](PdbCreateInput& in) { in.createDir = "   "; }, "PDB作成場所を入力して下さい。", "txtCreateDir"},
      {[](PdbCreateInput& in) {
         // A size of 0 fails like an empty one, as does the negative size below.
         in.limitTotal = true;
         in.totalSize = "0";
       },
       "合計サイズを入力して下さい。", "txtSizeLimitTotal"},
      {[](PdbCreateInput& in) {
         in.limitTemp = true;
         in.tempSize = "-5";
       },
       "一時表領域サイズを入力して下さい。", "txtSizeLimitTemp"},
      {[](PdbCreateInput& in) {
         // In seed mode, a file row without its new name fails.
         in.convertFiles = true;
         in.fileRows = {{"/a", "/b"}, {"/c", ""}};
       },
       "ファイル名変換を入力して下さい。", "grdFiles"},
      {[](PdbCreateInput& in) {
         // One filled pair followed by blank rows passes: blank rows are skipped, not counted as
         // missing.
         in.mode = ppPlugin;
         in.xmlFile = "a.xml";
         in.convertPaths = true;
         in.pathRows = {{"/a", "/b"}, {"", ""}, {"", ""}};
       },
       "", ""},
  };
  for (const Case& c : cases) {
    PdbCreateInput in = seedInput();
    c.change(in);
    const PdbInputCheck got = CheckPdbInput(in);
    EXPECT_EQ(got.message, c.message) << c.control.toStdString();
    EXPECT_EQ(got.control, c.control);
  }
  // ok() holds for the untouched input.
  EXPECT_TRUE(CheckPdbInput(seedInput()).ok());
}

// PdbCloneFileName puts _CLONE before the last extension of the file name only. A dot in a folder
// name is not an extension, only the final .dbf of x.dbf.dbf counts, backslash paths behave alike,
// and a name starting with a dot gets the suffix at its end.
TEST(PdbSource, CloneFileNames) {
  struct Case {
    QString in, want;
  } cases[] = {
      {"/u01/oradata/pdbseed/system01.dbf", "/u01/oradata/pdbseed/system01_CLONE.dbf"},
      {"/u01/data.v2/system01", "/u01/data.v2/system01_CLONE"},
      {"/u01/a/x.dbf.dbf", "/u01/a/x.dbf_CLONE.dbf"},
      {"C:\\ora.d\\users01.dbf", "C:\\ora.d\\users01_CLONE.dbf"},
      {"/u01/a/.hidden", "/u01/a/.hidden_CLONE"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdbCloneFileName(c.in), c.want);
}

// A container database on 19c logged on as SYSTEM, with answers played as
// Oracle gives them for what the stand-in never shows: an open PDB of zero
// size, a PDB mounted with 0 bytes beside others, exact GUIDs and sizes, and
// the statements answered without the stand-in's rules (ContainerLive below
// runs the same windows on the stand-in's own containers).
class Container : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    saved = kxOption;
    admin::RegisterAdminEditors();
    // A container server of its own, registered as CDB1, with a user holding DBA to log on with.
    db::sim::ServerSettings s;
    s.version = "19.0.0.0.0";
    s.versionFull = "19.3.0.0.0";
    s.kind = db::sim::DbKind::Container;
    server = std::make_shared<db::sim::Server>(s);
    db::sim::UserDef u;
    u.name = "KX_CDBA";
    u.password = "pw";
    server->addUser(u);
    server->grantRole("KX_CDBA", "DBA");
    db::sim::Server::registerDatabase("CDB1", server);
    // Each script matches statements by regular expression and plays a fixed answer. The tree's
    // query gets the seed, an open PDB1 and a mounted PDB2.
    server->script("^SELECT NAME, OPEN_MODE FROM V\\$PDBS ORDER BY CON_ID",
                   Response::rowsOf({"NAME", "OPEN_MODE"},
                                    {{"PDB$SEED", "READ ONLY"}, {"PDB1", "READ WRITE"}, {"PDB2", "MOUNTED"}}));
    QStringList cols{"CON_ID", "DBID", "CON_UID", "GUID", "NAME", "OPEN_MODE", "RESTRICTED", "OPEN_TIME", "CREATE_SCN",
                     "TOTAL_SIZE", "LOGGING", "BLOCK_SIZE", "RECOVERY_STATUS", "SNAPSHOT_PARENT_CON_ID", "FORCE_LOGGING",
                     "FORCE_NOLOGGING", "APPLICATION_ROOT", "APPLICATION_PDB", "APPLICATION_SEED", "IS_PROXY_PDB"};
    // In the list rows the seed's 838860800 bytes show as 0.78 GB, PDB1 open with 0 bytes as 0.00
    // GB, and PDB2 mounted as dashes.
    server->script("FROM V\\$PDBS VP , DBA_PDBS DP",
                   Response::rowsOf(cols, {{2, 11, 11, QByteArray::fromHex("00112233445566778899aabbccddeeff"), "PDB$SEED",
                                            "READ ONLY", "NO", "2026-12-14 09:00:00", 1594143, 838860800, "LOGGING", 8192,
                                            "ENABLED", QVariant(), "NO", "NO", "NO", "NO", "NO", "NO"},
                                           {3, 12, 12, QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f9"), "PDB1",
                                            "READ WRITE", "NO", "2026-12-14 09:00:05", 2100000, 0, "LOGGING", 8192,
                                            "ENABLED", QVariant(), "NO", "NO", "NO", "NO", "NO", "NO"},
                                           {4, 13, 13, QByteArray::fromHex("ffeeddccbbaa99887766554433221100"), "PDB2",
                                            "MOUNTED", "NO", QVariant(), 2200000, 0, "LOGGING", 8192, "ENABLED",
                                            QVariant(), "NO", "NO", "NO", "NO", "NO", "NO"}}));
    // The single-PDB query takes the first ten columns plus three more. PDB1's size here,
    // 1288490188 bytes, is about 1.19999 of 1073741824, shown as 1.20 GB.
    server->script("FROM V\\$PDBS WHERE 0 = 0 AND NAME = :DB_NAME",
                   Response::rowsOf(cols.mid(0, 10) + QStringList{"BLOCK_SIZE", "RECOVERY_STATUS", "SNAPSHOT_PARENT_CON_ID"},
                                    {{3, 12, 12, QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f9"), "PDB1", "READ WRITE",
                                      "NO", "2026-12-14 09:00:05", 2100000, 1288490188, 8192, "ENABLED", QVariant()}}));
    server->script("^SELECT OPEN_MODE , RESTRICTED FROM V\\$PDBS",
                   Response::rowsOf({"OPEN_MODE", "RESTRICTED"}, {{"READ WRITE", "NO"}}));
    // PDB1's two files; 283115520 bytes is exactly 270 MB.
    server->script("FROM V\\$DATAFILE_HEADER VDH",
                   Response::rowsOf({"F_FILE_NO", "F_FILE_NAME", "CON_ID", "F_PDB_NAME", "F_TBS_NAME", "STATUS", "ENABLED",
                                     "F_FILE_SIZE", "CREATION_TIME"},
                                    {{9, "/u01/oradata/CDB1/pdb1/system01.dbf", 3, "PDB1", "SYSTEM", "SYSTEM", "READ WRITE",
                                      283115520, QDateTime(QDate(2026, 12, 1), QTime(10, 20, 30))},
                                     {3, "/u01/oradata/CDB1/pdb1/temp01.dbf", 3, "PDB1", "TEMP", "ONLINE", "READ WRITE",
                                      37748736, QDateTime(QDate(2026, 12, 1), QTime(10, 21, 0))}}));
    // The changing statements are answered with no rows affected instead of being carried out, so
    // PDB2 stays mounted whatever the actions send.
    server->script("^ALTER PLUGGABLE DATABASE|^DROP PLUGGABLE DATABASE \\S+ INCLUDING", Response::affectedRows(0));
    server->script("^DROP PLUGGABLE DATABASE \\S+ KEEP", Response::affectedRows(0), 1);
    obj = LogonAs({"KX_CDBA", "pw", "CDB1"});
    ASSERT_NE(obj, nullptr);
    // The full version 19.3.0.0.0 comes out as 19030000.
    ASSERT_EQ(obj->DBVerEx(), 19030000);
    // The statement log starts after the logon, so changes() sees only what the test does.
    server->clearLog();
  }
  void TearDown() override {
    // The windows go first, while the connection they use is still open.
    closeWindows(w);
    // Puts back the normal script runner that PdbCreatedFromTheSeed replaces.
    SetDdlScriptRunner(nullptr);
    if (server) server->clearScripts();
    db::sim::Server::unregisterDatabase("CDB1");
    ObjListFixture::TearDown();
    kxOption = saved;
  }
  TfrmContainer* openWindow() {
    w = TfrmContainer::ShowWindow(obj);
    if (w) w->resize(1100, 500);
    return w;
  }
  // The root is the one top-level item, and the PDBs are its children. The root itself is also
  // matched by name.
  QTreeWidgetItem* node(const QString& name) const {
    QTreeWidgetItem* root = w->lstDbTree->topLevelItem(0);
    if (root && root->text(0) == name) return root;
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
  }
  // Matches on column 1, the PDB name in the root's list.
  QTreeWidgetItem* listRow(const QString& pdb) const {
    for (int i = 0; i < w->lstDbInfo->topLevelItemCount(); ++i)
      if (w->lstDbInfo->topLevelItem(i)->text(1) == pdb) return w->lstDbInfo->topLevelItem(i);
    return nullptr;
  }
  // The statements other than dictionary reads.
  QStringList changes() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) out << s.trimmed();
    return out;
  }
  // Answers the open/mode dialog: expects its caption, picks the mode and box.
  void answerOpen(const QString& caption, const QString& mode, bool restricted, QStringList* offered = nullptr) {
    // Registers a handler for the dialog named dlgPdbOpen, run when an action shows it. The lambda
    // copies the offered pointer, so that list must outlive the action it answers.
    Responder::instance().dialog("dlgPdbOpen", [=](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), caption);
      auto* c = d.findChild<QComboBox*>("cmbOpenMode");
      if (offered)
        for (int i = 0; i < c->count(); ++i) *offered << c->itemText(i);
      c->setCurrentText(mode);
      d.findChild<QCheckBox*>("chkRestricted")->setChecked(restricted);
      d.findChild<QPushButton*>("btnOK")->click();
      return d.result();
    });
  }
  TkxOption saved;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
  QPointer<TfrmContainer> w;
};

TEST_F(Container, TreeListAndDetails) {
  ASSERT_NE(openWindow(), nullptr);
  // The caption is the fixed title joined with the connection key.
  EXPECT_EQ(w->windowTitle(), "コンテナDB情報 - " + obj->ConnectionKey());
  // A second call returns nullptr while the window is open.
  EXPECT_EQ(TfrmContainer::ShowWindow(obj), nullptr);
  ASSERT_NE(node("CDB1"), nullptr);
  // Each node keeps its state in Qt::UserRole: psRoot for the root, psOpen for the read-only seed
  // and read-write PDB1, psMounted for PDB2.
  EXPECT_EQ(node("CDB1")->data(0, Qt::UserRole).toInt(), psRoot);
  EXPECT_EQ(node("PDB$SEED")->data(0, Qt::UserRole).toInt(), psOpen);
  EXPECT_EQ(node("PDB1")->data(0, Qt::UserRole).toInt(), psOpen);
  EXPECT_EQ(node("PDB2")->data(0, Qt::UserRole).toInt(), psMounted);
  // The root's PDB list: 13 columns on 19c.
  EXPECT_EQ(w->lstDbInfo->columnCount(), 13);
  ASSERT_NE(listRow("PDB2"), nullptr);
  EXPECT_EQ(listRow("PDB2")->text(5), "-------");
  EXPECT_EQ(listRow("PDB1")->text(5), "0.00 GB");
  EXPECT_EQ(listRow("PDB$SEED")->text(5), "0.78 GB");
  EXPECT_EQ(listRow("PDB1")->text(6), "LOGGING");
  // The root is the target: the state-bound actions are off.
  w->UpdateActions();
  for (QAction* a : {w->actOpenPdb, w->actClosePdb, w->actChangePdbMode, w->actUnPlugPdb, w->actDeletePdb})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(w->actCreateProxyPdb->isEnabled());
  EXPECT_TRUE(w->actOutputExcel->isEnabled());

  // One PDB: its properties, GUID as 32 hex digits, 13 rows.
  w->lstDbTree->setCurrentItem(node("PDB1"));
  // Selecting a PDB replaces the list with its property rows, one per PdbInfoRows entry.
  ASSERT_EQ(w->lstDbInfo->topLevelItemCount(), 13);
  EXPECT_EQ(w->lstDbInfo->topLevelItem(3)->text(2), "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  EXPECT_EQ(w->lstDbInfo->topLevelItem(9)->text(2), "1.20 GB");
  EXPECT_EQ(w->lstDbInfo->topLevelItem(10)->text(2), "8192 Byte");
  // The row number in column 0 is padded to two characters.
  EXPECT_EQ(w->lstDbInfo->topLevelItem(0)->text(0), " 1");
  bool bound = false;
  // The property query carries the name as a bind, not written into the text.
  for (const QString& s : server->statements()) bound = bound || s.contains("NAME = :DB_NAME");
  EXPECT_TRUE(bound);

  // Its files, in MB.
  w->pagContainer->setCurrentWidget(w->tabDataFile);
  w->cmbSize->setCurrentText("MB");
  // ShowSelected reloads the files in the unit now chosen: 283115520 bytes in MB is 270.00.
  w->ShowSelected();
  ASSERT_EQ(w->lstDataFile->topLevelItemCount(), 2);
  EXPECT_EQ(w->lstDataFile->topLevelItem(0)->text(0), "/u01/oradata/CDB1/pdb1/system01.dbf");
  EXPECT_EQ(w->lstDataFile->topLevelItem(0)->text(3), "270.00");
  EXPECT_EQ(w->lstDataFile->topLevelItem(0)->text(6), "2026/12/01 10:20:30");

  // A reload keeps the node last shown.
  w->Reload(w);
  EXPECT_EQ(w->lstDbTree->currentItem()->text(0), "PDB1");
}

TEST_F(Container, OpenCloseModeUnplugAndDrop) {
  ASSERT_NE(openWindow(), nullptr);
  // Open the mounted PDB2 from its list row: UPGRADE is offered, no FORCE.
  listRow("PDB2")->setSelected(true);
  EXPECT_EQ(w->GetTargetName(), "PDB2");
  ASSERT_TRUE(w->actOpenPdb->isEnabled());
  QStringList offered;
  answerOpen("PDBのオープン - PDB2", "READ WRITE", false, &offered);
  Responder::instance().message("プラガブルDBをオープンしました。");
  w->actOpenPdb->trigger();
  // A mounted PDB is offered UPGRADE, and opening it from mounted sends no FORCE.
  EXPECT_EQ(offered, (QStringList{"READ WRITE", "READ ONLY", "UPGRADE"}));
  EXPECT_EQ(changes(), QStringList{"ALTER PLUGGABLE DATABASE PDB2 OPEN READ WRITE"});

  // Change the open PDB1 to READ ONLY: FORCE follows.
  w->lstDbTree->setCurrentItem(node("PDB1"));
  // Clearing the log leaves changes() with only this step.
  server->clearLog();
  ASSERT_TRUE(w->actChangePdbMode->isEnabled());
  answerOpen("PDBのモード変更 - PDB1", "READ ONLY", false);
  Responder::instance().message("プラガブルDBのモードを変更しました。");
  w->actChangePdbMode->trigger();
  // Changing an open PDB's mode reopens it with FORCE. RESTRICTED is off, so two spaces come
  // before FORCE.
  EXPECT_EQ(changes(), QStringList{"ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY  FORCE"});

  // Close at once.
  w->lstDbTree->setCurrentItem(node("PDB1"));
  server->clearLog();
  // The ticked box in the question picks CLOSE IMMEDIATE.
  Responder::instance().messageWithChecks("PDB1 をクローズしますか？", {true}, ui::IDYES);
  Responder::instance().message("プラガブルDBをクローズしました。");
  w->actClosePdb->trigger();
  EXPECT_EQ(changes(), QStringList{"ALTER PLUGGABLE DATABASE PDB1 CLOSE IMMEDIATE"});

  // Unplug the mounted one and drop it, keeping its files.
  w->lstDbTree->setCurrentItem(node("PDB2"));
  server->clearLog();
  // The unplug dialog proposes UNPLUG_ plus the name plus .xml and has the drop box ticked. OK
  // then sends the unplug and a drop that keeps the files.
  Responder::instance().dialog("dlgPdbUnplug", [](QDialog& d) {
    EXPECT_EQ(d.findChild<QLineEdit*>("txtOutputXml")->text(), "UNPLUG_PDB2.xml");
    EXPECT_TRUE(d.findChild<QCheckBox*>("chkDropPdb")->isChecked());
    d.findChild<QPushButton*>("btnOK")->click();
    return d.result();
  });
  Responder::instance().message("プラガブルDBをアンプラグしました。");
  w->actUnPlugPdb->trigger();
  EXPECT_EQ(changes(), (QStringList{"ALTER PLUGGABLE DATABASE PDB2 UNPLUG INTO 'UNPLUG_PDB2.xml'",
                                    "DROP PLUGGABLE DATABASE PDB2 KEEP DATAFILES"}));

  // Drop with its files; a failing drop shows the server's error and no message.
  w->lstDbTree->setCurrentItem(node("PDB2"));
  server->clearLog();
  // Ticked here, the box drops the data files too.
  Responder::instance().messageWithChecks("PDB2 を削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("プラガブルDBが削除されました。");
  w->actDeletePdb->trigger();
  EXPECT_EQ(changes(), QStringList{"DROP PLUGGABLE DATABASE PDB2 INCLUDING DATAFILES"});

  // A newer script for the KEEP form answers with a server error.
  server->script("^DROP PLUGGABLE DATABASE PDB2 KEEP",
                 Response::error(65025, "Pluggable database PDB2 is not closed on all instances."));
  w->lstDbTree->setCurrentItem(node("PDB2"));
  QString error;
  // An action's error reaches the application's error handler. This one keeps an EDbError's
  // message and swallows anything else.
  ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      error = ex.message();
    } catch (...) {
    }
  });
  // Unticked, the drop keeps its files and meets the scripted error. No success message is
  // registered, so none may be shown.
  Responder::instance().messageWithChecks("PDB2 を削除しますか？", {false}, ui::IDYES);
  w->actDeletePdb->trigger();
  // The default handler is back before anything is asserted.
  ui::KxApplication::setErrorHandler(nullptr);
  EXPECT_TRUE(error.startsWith("ORA-65025")) << error.toStdString();
}

TEST_F(Container, PdbCreatedFromTheSeed) {
  // V$PARAMETER gives no row here, so the destination set back after the create is empty.
  server->script("^ALTER SESSION SET DB_CREATE_FILE_DEST", Response::affectedRows(0));
  server->script("FROM V\\$PARAMETER WHERE UPPER\\(NAME\\) = 'DB_CREATE_FILE_DEST'", Response::rowsOf({"NAME", "VALUE"}, {}));
  // Both spellings of the seed file query, with and without a leading space, get the seed's two
  // files.
  server->script("^SELECT VDF.NAME FILE_NAME|^ SELECT VDF.NAME FILE_NAME",
                 Response::rowsOf({"FILE_NAME"}, {{"/u01/oradata/CDB1/pdbseed/system01.dbf"},
                                                  {"/u01/oradata/CDB1/pdbseed/temp01.dbf"}}));
  ASSERT_NE(openWindow(), nullptr);
  w->actCreatePdb->trigger();
  // The dialog is a top-level widget; the last TfrmPdb found is taken.
  TfrmPdb* d = nullptr;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* p = qobject_cast<TfrmPdb*>(top)) d = p;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "プラガブルDB - 新規");
  // Seed mode shows the normal tab and hides the clone tab, and the proxy port starts at 1521.
  EXPECT_TRUE(d->pagPdb->isTabVisible(d->pagPdb->indexOf(d->tabNomal)));
  EXPECT_FALSE(d->pagPdb->isTabVisible(d->pagPdb->indexOf(d->tabClone)));
  EXPECT_EQ(d->txtPortProxy->text(), "1521");

  // Nothing typed: the first check.
  Responder::instance().message("名前を入力して下さい。");
  // With nothing typed, the name check fails first and nothing runs.
  d->actCompile->trigger();
  d->txtName->setText("PDB3");
  d->txtUser->setText("PDBADMIN");
  d->txtPassword1->setText("Pw#3x");
  d->txtPassword2->setText("Pw#3x");
  Responder::instance().message("PDB作成場所を入力して下さい。");
  // With the name and passwords filled, the create folder is the next check to fail, and its page
  // is brought forward.
  d->actCompile->trigger();
  EXPECT_EQ(d->pagPdb->currentWidget(), d->tabStorage);
  // The spaces around the folder are trimmed before it reaches ALTER SESSION.
  d->txtCreateDir->setText("  /u02/oradata  ");
  // The seed's files, each with its clone's name.
  d->cmbFileConv->setCurrentIndex(1);
  d->cmbFileConvSelect();
  ASSERT_EQ(d->grdFiles->rowCount(), 2);
  EXPECT_EQ(d->grdFiles->item(0, 1)->text(), "/u01/oradata/CDB1/pdbseed/system01_CLONE.dbf");
  // Back at index 0, the script gets no FILE_NAME_CONVERT.
  d->cmbFileConv->setCurrentIndex(0);

  // The source page never shows the password.
  d->pagPdb->setCurrentWidget(d->tabSource);
  // The source page leaves the typed password out, though the script that runs carries it.
  EXPECT_FALSE(d->txtSQL->toPlainText().contains("Pw#3x"));
  EXPECT_TRUE(d->txtSQL->toPlainText().startsWith("CREATE PLUGGABLE DATABASE PDB3\n    ADMIN USER PDBADMIN\n"));

  // A failing CREATE keeps the dialog and its input.
  QStringList ran;
  // Replaces the script runner. Returning 1 makes the create count as failed.
  SetDdlScriptRunner([&](TfrmObject*, const QStringList& script, const QString&, const QString&) {
    ran = script;
    return 1;
  });
  server->clearLog();
  Responder::instance().messageWithChecks("PDB3 を作成します。よろしいですか？", {false}, ui::IDYES);
  d->actCompile->trigger();
  EXPECT_EQ(ran, (QStringList{"CREATE PLUGGABLE DATABASE PDB3", "    ADMIN USER PDBADMIN", "    IDENTIFIED BY \"Pw#3x\""}));
  // The session destination is set to the chosen folder before the script and set back after it,
  // even when the create fails.
  EXPECT_EQ(changes(), (QStringList{"ALTER SESSION SET DB_CREATE_FILE_DEST = '/u02/oradata'",
                                    "ALTER SESSION SET DB_CREATE_FILE_DEST = ''"}));
  // There is no success message, and the dialog stays with its input.
  EXPECT_FALSE(Responder::instance().shown().join("|").contains("を作成しました。"));
  ASSERT_FALSE(QPointer<TfrmPdb>(d).isNull());

  // Then it runs, opened afterwards: the message without the note, the dialog closes.
  QPointer<TfrmPdb> guard(d);
  // Returning 0 lets the create succeed.
  SetDdlScriptRunner([&](TfrmObject*, const QStringList& script, const QString&, const QString&) {
    ran = script;
    return 0;
  });
  // The ticked box adds an OPEN after the create, each statement followed by "/".
  Responder::instance().messageWithChecks("PDB3 を作成します。よろしいですか？", {true}, ui::IDYES);
  Responder::instance().message("PDB3 を作成しました。");
  d->actCompile->trigger();
  EXPECT_EQ(ran.mid(3), (QStringList{"/", "ALTER PLUGGABLE DATABASE PDB3 OPEN", "/"}));
  EXPECT_EQ(ran.value(2), "    IDENTIFIED BY \"Pw#3x\"");  // edited text kept, the password as typed
  EXPECT_FALSE(Responder::instance().shown().join("|").contains("DB_CREATE_FILE_DEST」の"));
  // Lets a pending close run before the dialog is checked.
  QApplication::processEvents();
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(Container, OpenedFromTheMainWindow) {
  // Running the opener twice still leaves one container window for the connection.
  app::RunOpener("actAdminCDB", obj);
  app::RunOpener("actAdminCDB", obj);
  int found = 0;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* f = qobject_cast<TfrmContainer*>(top)) {
      ++found;
      // Kept in w so that TearDown closes it.
      w = f;
    }
  EXPECT_EQ(found, 1);
}

// The windows at their designed sizes; with KX_SHOT_DIR set they are written there.
TEST_F(Container, Screenshots) {
  const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
  // Sizes the frame as AdminShots::check does, but checks only that an image was grabbed.
  auto shot = [&](QWidget* win, QSize size, const char* file) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(win->parentWidget()) ? win->parentWidget() : win;
    frame->resize(size);
    frame->show();
    QApplication::processEvents();
    const QImage image = win->grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (!dir.isEmpty()) image.save(dir + "/" + file);
  };
  ASSERT_NE(openWindow(), nullptr);
  listRow("PDB1")->setSelected(true);
  shot(w, QSize(1000, 420), "container.png");
  w->lstDbTree->setCurrentItem(node("PDB1"));
  w->pagContainer->setCurrentWidget(w->tabDataFile);
  shot(w, QSize(1000, 420), "container-files.png");
  // With a destination in V$PARAMETER, the dialog reads that value when it is created.
  server->script("FROM V\\$PARAMETER WHERE UPPER\\(NAME\\) = 'DB_CREATE_FILE_DEST'",
                 Response::rowsOf({"NAME", "VALUE"}, {{"db_create_file_dest", "/u02/oradata"}}));
  // Created directly in seed mode with no source name.
  TfrmPdb* d = TfrmPdb::Create(obj, QString(), ppNomal);
  ASSERT_NE(d, nullptr);
  d->txtName->setText("PDB3");
  d->txtUser->setText("PDBADMIN");
  shot(d, QSize(761, 485), "pdb.png");
  d->pagPdb->setCurrentWidget(d->tabStorage);
  shot(d, QSize(761, 485), "pdb-storage.png");
}

// The same windows on a container-mode stand-in, nothing played: the tree and
// list read the seed and the installer's PDB, a PDB made from the seed
// through the dialog is opened, changed, closed, unplugged and dropped, and
// each step is read back from the server's views. Logged on AS SYSDBA, as
// Oracle asks of whoever opens, closes, unplugs or drops a PDB.
class ContainerLive : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    saved = kxOption;
    admin::RegisterAdminEditors();
    db::sim::ServerSettings s;
    s.version = "19.0.0.0.0";
    s.versionFull = "19.3.0.0.0";
    s.kind = db::sim::DbKind::Container;
    s.sysPassword = "Kx-Sys-9";
    // A sample server in container mode, with the SYS password set for the logon below.
    server = db::sim::makeSampleServer(s);
    db::sim::Server::registerDatabase("CDB2", server);
    // The logon dialog is answered with the mode box at index 1 and SYS's credentials.
    Responder::instance().dialog("frmLogon", [](QDialog& d) {
      d.findChild<QComboBox*>("cmbMode")->setCurrentIndex(1);
      return kx::test::FillLogon(d, {"SYS", "Kx-Sys-9", "CDB2"});
    });
    // ShowWindow reports whether the logon worked, and LastCreated is the window it opened.
    ASSERT_TRUE(TfrmLogon::ShowWindow());
    obj = TfrmLogon::LastCreated();
    ASSERT_NE(obj, nullptr);
    server->clearLog();
  }
  void TearDown() override {
    closeWindows(w);
    ui::KxApplication::setErrorHandler(nullptr);
    db::sim::Server::unregisterDatabase("CDB2");
    ObjListFixture::TearDown();
    kxOption = saved;
  }
  // A row of the server's answer, fields joined by "|" (NULL as "-").
  QString ask(const QString& sql) {
    // A separate connection as SYSTEM in normal mode reads the server's views apart from the
    // window's SYS session.
    db::Connection c;
    c.params().add("User_Name=SYSTEM");
    c.params().add("Password=MANAGER");
    c.params().add("Database=CDB2");
    c.params().add("AuthMode=Normal");
    c.open();
    db::Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
      QStringList f;
      // NULL becomes "-", so an empty value and a NULL differ in the joined text.
      for (int i = 0; i < q.fieldCount(); ++i) f << (q.field(i).isNull() ? QString("-") : q.field(i).asString());
      rows << f.join('|');
    }
    return rows.join(';');
  }
  QTreeWidgetItem* node(const QString& name) const {
    QTreeWidgetItem* root = w->lstDbTree->topLevelItem(0);
    if (root && root->text(0) == name) return root;
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
  }
  QStringList children() const {
    QStringList out;
    QTreeWidgetItem* root = w->lstDbTree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) out << root->child(i)->text(0);
    return out;
  }
  QTreeWidgetItem* listRow(const QString& pdb) const {
    for (int i = 0; i < w->lstDbInfo->topLevelItemCount(); ++i)
      if (w->lstDbInfo->topLevelItem(i)->text(1) == pdb) return w->lstDbInfo->topLevelItem(i);
    return nullptr;
  }
  void select(const QString& name) {
    // Also calls ShowSelected, so the lists show the chosen node before the next check.
    w->lstDbTree->setCurrentItem(node(name));
    w->ShowSelected();
  }
  void answerOpen(const QString& mode, bool restricted, QStringList* offered = nullptr) {
    Responder::instance().dialog("dlgPdbOpen", [=](QDialog& d) {
      auto* c = d.findChild<QComboBox*>("cmbOpenMode");
      for (int i = 0; offered && i < c->count(); ++i) *offered << c->itemText(i);
      c->setCurrentText(mode);
      d.findChild<QCheckBox*>("chkRestricted")->setChecked(restricted);
      d.findChild<QPushButton*>("btnOK")->click();
      return d.result();
    });
  }
  // The PDB dialog filled for a PDB from the seed, placed under `dest`.
  TfrmPdb* newPdbDialog(const QString& name, const QString& dest) {
    // Triggers the create action and takes the dialog it opened, or returns nullptr when none
    // appeared.
    w->actCreatePdb->trigger();
    TfrmPdb* d = nullptr;
    for (QWidget* top : QApplication::allWidgets())
      if (auto* p = qobject_cast<TfrmPdb*>(top)) d = p;
    if (!d) return nullptr;
    d->txtName->setText(name);
    d->txtUser->setText("PDBADMIN");
    d->txtPassword1->setText("Pdb#Adm1n");
    d->txtPassword2->setText("Pdb#Adm1n");
    d->txtCreateDir->setText(dest);
    return d;
  }
  TkxOption saved;
  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
  QPointer<TfrmContainer> w;
};

TEST_F(ContainerLive, TheSeedAPdbFromItAndItsLife) {
  w = TfrmContainer::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->resize(1100, 500);
  // the root, the seed open read only and the installer's PDB
  EXPECT_EQ(node("CDB2")->data(0, Qt::UserRole).toInt(), psRoot);
  // The sample container starts with the seed and ORCLPDB1 only.
  EXPECT_EQ(children(), (QStringList{"PDB$SEED", "ORCLPDB1"}));
  EXPECT_EQ(node("PDB$SEED")->data(0, Qt::UserRole).toInt(), psOpen);
  ASSERT_EQ(w->lstDbInfo->topLevelItemCount(), 2);
  // Column 0 of the list is the container id, 2 for the seed.
  EXPECT_EQ(listRow("PDB$SEED")->text(0), "2");
  EXPECT_EQ(listRow("PDB$SEED")->text(2), "READ ONLY");
  EXPECT_TRUE(listRow("PDB$SEED")->text(5).endsWith(" GB"));
  EXPECT_NE(listRow("PDB$SEED")->text(5), "0.00 GB");
  EXPECT_EQ(listRow("ORCLPDB1")->text(6), "LOGGING");
  // the seed's own properties: 13 rows on 19c, its GUID as 32 digits, not a snapshot clone
  select("PDB$SEED");
  ASSERT_EQ(w->lstDbInfo->topLevelItemCount(), 13);
  EXPECT_EQ(w->lstDbInfo->topLevelItem(0)->text(2), "2");
  EXPECT_EQ(w->lstDbInfo->topLevelItem(3)->text(2).size(), 32);
  // The GUID text equals the server's own RAWTOHEX of the raw value.
  EXPECT_EQ(w->lstDbInfo->topLevelItem(3)->text(2), ask("SELECT RAWTOHEX(GUID) FROM V$PDBS WHERE CON_ID = 2"));
  EXPECT_EQ(w->lstDbInfo->topLevelItem(10)->text(2), "8192 Byte");
  // The snapshot parent row reads 0 for a PDB that is not a snapshot clone.
  EXPECT_EQ(w->lstDbInfo->topLevelItem(12)->text(2), "0");
  // the seed's files, from V$DATAFILE_HEADER and V$TEMPFILE, in bytes
  w->pagContainer->setCurrentWidget(w->tabDataFile);
  w->cmbSize->setCurrentText("B");
  w->ShowSelected();
  ASSERT_EQ(w->lstDataFile->topLevelItemCount(), 4);
  QStringList seedFiles, spaces;
  for (int i = 0; i < 4; ++i) {
    // Sizes in bytes carry thousands separators, removed before comparing with BYTES.
    seedFiles << w->lstDataFile->topLevelItem(i)->text(0) + '|' + w->lstDataFile->topLevelItem(i)->text(3).remove(',');
    spaces << w->lstDataFile->topLevelItem(i)->text(2);
  }
  // ordered by container and file number, data and temporary files alike
  EXPECT_EQ(seedFiles.join(';'), ask("SELECT NAME, BYTES FROM (SELECT \"FILE#\" N, NAME, BYTES FROM V$DATAFILE WHERE CON_ID = 2 UNION ALL "
                                     "SELECT \"FILE#\", NAME, BYTES FROM V$TEMPFILE WHERE CON_ID = 2) ORDER BY N"));
  spaces.sort();
  EXPECT_EQ(spaces, (QStringList{"SYSAUX", "SYSTEM", "TEMP", "UNDOTBS1"}));
  // all PDBs' files: the root's own never appear
  select("CDB2");
  // The root's file list holds every PDB's files but none of the root's.
  EXPECT_EQ(w->lstDataFile->topLevelItemCount(), 9);
  w->pagContainer->setCurrentWidget(w->tabDB);

  // a PDB from the seed through the dialog, its files under the chosen folder
  TfrmPdb* d = newPdbDialog("PDB2", "/u01/app/oracle/oradata");
  ASSERT_NE(d, nullptr);
  QPointer<TfrmPdb> guard(d);
  // Unticked, the PDB is created without being opened, so it stays MOUNTED with status NEW.
  Responder::instance().messageWithChecks("PDB2 を作成します。よろしいですか？", {false}, ui::IDYES);
  Responder::instance().message("PDB2 を作成しました。");
  d->actCompile->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
  EXPECT_EQ(ask("SELECT NAME, OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB2'"), "PDB2|MOUNTED");
  EXPECT_EQ(ask("SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'"), "NEW");
  // the session's destination went back to the value read when the dialog opened
  QStringList sets;
  // Two sets: the chosen folder before the create, then the empty value read when the dialog
  // opened.
  for (const QString& s : server->statements())
    if (s.startsWith("ALTER SESSION SET DB_CREATE_FILE_DEST")) sets << s;
  EXPECT_EQ(sets, (QStringList{"ALTER SESSION SET DB_CREATE_FILE_DEST = '/u01/app/oracle/oradata'",
                               "ALTER SESSION SET DB_CREATE_FILE_DEST = ''"}));
  // not in the tree until 最新
  EXPECT_EQ(children(), (QStringList{"PDB$SEED", "ORCLPDB1"}));
  // Only the refresh action reads the tree again.
  w->actRefresh->trigger();
  EXPECT_EQ(children(), (QStringList{"PDB$SEED", "ORCLPDB1", "PDB2"}));
  EXPECT_EQ(node("PDB2")->data(0, Qt::UserRole).toInt(), psMounted);
  ASSERT_NE(listRow("PDB2"), nullptr);
  EXPECT_EQ(listRow("PDB2")->text(2), "MOUNTED");
  EXPECT_EQ(listRow("PDB2")->text(5), "-------");
  select("PDB2");
  w->pagContainer->setCurrentWidget(w->tabDataFile);
  w->ShowSelected();
  ASSERT_EQ(w->lstDataFile->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    // The new files lie under the chosen folder, in its ORCL subfolder.
    EXPECT_TRUE(w->lstDataFile->topLevelItem(i)->text(0).startsWith("/u01/app/oracle/oradata/ORCL/")) << i;
    EXPECT_EQ(w->lstDataFile->topLevelItem(i)->text(1), "PDB2");
  }
  w->pagContainer->setCurrentWidget(w->tabDB);

  // open it: READ WRITE, then READ ONLY with FORCE
  select("PDB2");
  ASSERT_TRUE(w->actOpenPdb->isEnabled());
  QStringList offered;
  answerOpen("READ WRITE", false, &offered);
  Responder::instance().message("プラガブルDBをオープンしました。");
  w->actOpenPdb->trigger();
  EXPECT_EQ(offered, (QStringList{"READ WRITE", "READ ONLY", "UPGRADE"}));
  // Opening read write turns the status from NEW to NORMAL.
  EXPECT_EQ(ask("SELECT OPEN_MODE, RESTRICTED FROM V$PDBS WHERE NAME = 'PDB2'"), "READ WRITE|NO");
  EXPECT_EQ(ask("SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'"), "NORMAL");
  EXPECT_EQ(node("PDB2")->data(0, Qt::UserRole).toInt(), psOpen);
  select("PDB2");
  // With restricted ticked, the mode change reads back as YES.
  answerOpen("READ ONLY", true);
  Responder::instance().message("プラガブルDBのモードを変更しました。");
  w->actChangePdbMode->trigger();
  EXPECT_EQ(ask("SELECT OPEN_MODE, RESTRICTED FROM V$PDBS WHERE NAME = 'PDB2'"), "READ ONLY|YES");
  select("PDB2");
  // Property rows 5, 6 and 9 hold the open mode, the restricted flag and the size; once open, the
  // size is no longer dashes.
  EXPECT_EQ(w->lstDbInfo->topLevelItem(5)->text(2), "READ ONLY");
  EXPECT_EQ(w->lstDbInfo->topLevelItem(6)->text(2), "YES");
  EXPECT_NE(w->lstDbInfo->topLevelItem(9)->text(2), "-------");

  // close at once
  Responder::instance().messageWithChecks("PDB2 をクローズしますか？", {true}, ui::IDYES);
  Responder::instance().message("プラガブルDBをクローズしました。");
  w->actClosePdb->trigger();
  // Once closed, the PDB has no restricted value and a total size of 0.
  EXPECT_EQ(ask("SELECT OPEN_MODE, RESTRICTED, TOTAL_SIZE FROM V$PDBS WHERE NAME = 'PDB2'"), "MOUNTED|-|0");
  EXPECT_EQ(node("PDB2")->data(0, Qt::UserRole).toInt(), psMounted);

  // dropping it keeping its files: Oracle refuses before an unplug
  select("PDB2");
  QString error;
  ui::KxApplication::setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& ex) {
      error = ex.message();
    } catch (...) {
    }
  });
  // The server refuses a drop that keeps the files before an unplug, and the PDB stays.
  Responder::instance().messageWithChecks("PDB2 を削除しますか？", {false}, ui::IDYES);
  w->actDeletePdb->trigger();
  EXPECT_TRUE(error.startsWith("ORA-65179")) << error.toStdString();
  EXPECT_EQ(ask("SELECT COUNT(*) FROM V$PDBS WHERE NAME = 'PDB2'"), "1");

  // unplug with the drop: the manifest is written, the PDB and its files go
  select("PDB2");
  // Only the manifest path is changed. The drop box keeps its tick, so the unplug also drops the
  // PDB.
  Responder::instance().dialog("dlgPdbUnplug", [](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("txtOutputXml")->setText("/u01/app/oracle/oradata/UNPLUG_PDB2.xml");
    dlg.findChild<QPushButton*>("btnOK")->click();
    return dlg.result();
  });
  Responder::instance().message("プラガブルDBをアンプラグしました。");
  w->actUnPlugPdb->trigger();
  EXPECT_EQ(ask("SELECT COUNT(*) FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'"), "0");
  // No data file is left outside containers 1, 2 and 3, so PDB2's files are gone.
  EXPECT_EQ(ask("SELECT COUNT(*) FROM CDB_DATA_FILES WHERE CON_ID NOT IN (1, 2, 3)"), "0");
  EXPECT_EQ(children(), (QStringList{"PDB$SEED", "ORCLPDB1"}));

  // the installer's PDB closed and dropped with its files
  select("ORCLPDB1");
  // Unticked, this is a normal close rather than IMMEDIATE.
  Responder::instance().messageWithChecks("ORCLPDB1 をクローズしますか？", {false}, ui::IDYES);
  Responder::instance().message("プラガブルDBをクローズしました。");
  w->actClosePdb->trigger();
  select("ORCLPDB1");
  Responder::instance().messageWithChecks("ORCLPDB1 を削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("プラガブルDBが削除されました。");
  w->actDeletePdb->trigger();
  EXPECT_EQ(children(), QStringList{"PDB$SEED"});
  // Left in V$DATAFILE: the root with four data files and the seed with three.
  EXPECT_EQ(ask("SELECT CON_ID, COUNT(*) FROM V$DATAFILE GROUP BY CON_ID ORDER BY CON_ID"), "1|4;2|3");
  // the seed is never closed or dropped
  select("PDB$SEED");
  // The seed's open and drop actions stay off.
  EXPECT_FALSE(w->actDeletePdb->isEnabled());
  EXPECT_FALSE(w->actOpenPdb->isEnabled());
}

// The source list of a clone holds the PDBs open read only, the seed never.
TEST_F(ContainerLive, CloneOfAReadOnlyPdb) {
  w = TfrmContainer::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  // While no PDB is read only, asking for a clone shows this message and returns no dialog.
  Responder::instance().message("READ ONLYモードでOPENしているプラガブルDBが存在しません。");
  EXPECT_EQ(TfrmPdb::Create(obj, "ORCLPDB1", ppClone), nullptr);
  select("ORCLPDB1");
  answerOpen("READ ONLY", false);
  Responder::instance().message("プラガブルDBのモードを変更しました。");
  w->actChangePdbMode->trigger();
  // ORCLPDB1 is now the only source offered, and the seed is not listed although it is read only
  // too.
  TfrmPdb* d = TfrmPdb::Create(obj, "ORCLPDB1", ppClone);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->cmbSourcePdb->count(), 1);
  EXPECT_EQ(d->cmbSourcePdb->currentText(), "ORCLPDB1");
  d->txtName->setText("PDB3");
  d->txtCreateDir->setText("/u01/app/oracle/oradata");
  // the source's files listed with their clones' names
  d->cmbFileConv->setCurrentIndex(1);
  d->cmbFileConvSelect();
  // The grid lists each of the source's files with its _CLONE name.
  ASSERT_EQ(d->grdFiles->rowCount(), 5);
  EXPECT_TRUE(d->grdFiles->item(0, 1)->text().endsWith("_CLONE.dbf"));
  QPointer<TfrmPdb> guard(d);
  // Ticked, so the clone is opened after creation, and it reads back READ WRITE.
  Responder::instance().messageWithChecks("PDB3 を作成します。よろしいですか？", {true}, ui::IDYES);
  Responder::instance().message("PDB3 を作成しました。");
  d->actCompile->trigger();
  EXPECT_EQ(ask("SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB3'"), "READ WRITE");
  // its files are the source's with _CLONE before the extension, in the same folders
  EXPECT_EQ(ask("SELECT COUNT(*) FROM V$DATAFILE F, V$PDBS P WHERE F.CON_ID = P.CON_ID AND P.NAME = 'PDB3' "
                "AND F.NAME LIKE '/u01/app/oracle/oradata/ORCL/ORCLPDB1/%\\_CLONE.dbf' ESCAPE '\\'"),
            "4");
}

// The container window and the dialog on the stand-in; with KX_SHOT_DIR set they are written there.
TEST_F(ContainerLive, Screenshots) {
  const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
  auto shot = [&](QWidget* win, QSize size, const char* file) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(win->parentWidget()) ? win->parentWidget() : win;
    frame->resize(size);
    frame->show();
    QApplication::processEvents();
    const QImage image = win->grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (!dir.isEmpty()) image.save(dir + "/" + file);
  };
  w = TfrmContainer::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  TfrmPdb* d = newPdbDialog("PDB2", "/u01/app/oracle/oradata");
  ASSERT_NE(d, nullptr);
  shot(d, QSize(761, 485), "live-pdb.png");
  d->pagPdb->setCurrentWidget(d->tabStorage);
  d->cmbFileConv->setCurrentIndex(1);
  d->cmbFileConvSelect();
  shot(d, QSize(761, 485), "live-pdb-storage.png");
  d->cmbFileConv->setCurrentIndex(0);
  Responder::instance().messageWithChecks("PDB2 を作成します。よろしいですか？", {false}, ui::IDYES);
  Responder::instance().message("PDB2 を作成しました。");
  // Created without opening; the refresh then adds PDB2 to the tree before the shot.
  d->actCompile->trigger();
  w->actRefresh->trigger();
  shot(w, QSize(1000, 420), "live-container.png");
  select("PDB2");
  w->pagContainer->setCurrentWidget(w->tabDataFile);
  w->cmbSize->setCurrentText("MB");
  w->ShowSelected();
  shot(w, QSize(1000, 420), "live-container-files.png");
}

}  // namespace
