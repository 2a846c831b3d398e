// The cluster editor on "<SAMPLE>" (a cluster made for each test and read
// from the stand-in's dictionary): CACHE alone is altered, a key change drops and
// creates, a new index cluster needs a key, the tables page.
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/clustereditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/storage/storagehost.h"

#include <QBuffer>
#include <QLineEdit>

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ClusterEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    obj->ExecuteSQL("CREATE CLUSTER SCOTT.EMP_DEPT (DEPTNO NUMBER(2)) SIZE 2048 TABLESPACE USERS");
    server->clearLog();
  }
  void TearDown() override {
    for (const char* c : {"EMP_DEPT", "C1"}) {
      try {
        obj->ExecuteSQL(QStringLiteral("DROP CLUSTER SCOTT.") + c + QStringLiteral(" INCLUDING TABLES"));
      } catch (const std::exception&) {
        // not there
      }
    }
    ObjEdFixture::TearDown();
  }
  TfrmCluster* open(int mode = 0) {
    return qobject_cast<TfrmCluster*>(obj->OpenObject(otCluster, "SCOTT", "EMP_DEPT", mode, false, 0));
  }
};

TEST_F(ClusterEditor, CacheAloneIsAltered) {
  TfrmCluster* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->rdoIndex()->isChecked());
  EXPECT_EQ(w->txtSize()->text(), "2");
  EXPECT_EQ(w->cmbSize()->currentText(), "KB");
  ASSERT_GE(w->grdColumn()->rowCount(), 2);  // the key and the entry row
  EXPECT_EQ(w->grdColumn()->item(0, 0)->text(), "DEPTNO");
  EXPECT_EQ(w->grdColumn()->item(0, 2)->text(), "2,0");
  EXPECT_FALSE(w->Modified());
  w->chkCache()->setChecked(true);
  accept("^ALTER CLUSTER SCOTT\\.EMP_DEPT");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER CLUSTER SCOTT.EMP_DEPT\nCACHE"});
}

TEST_F(ClusterEditor, KeyChangeDropsAndCreates) {
  kxOption.ShowStorageSource = true;
  TfrmCluster* w = open();
  ASSERT_NE(w, nullptr);
  w->SetKeyRow(1, {"DNAME", "VARCHAR2", "14"});
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 2) << got.join(" | ").toStdString();
  EXPECT_EQ(got[1], "CREATE CLUSTER SCOTT.EMP_DEPT\n(\n    DEPTNO                         NUMBER(2,0),\n"
                    "    DNAME                          VARCHAR2(14)\n)\nINDEX\nSIZE 2K\nPCTFREE 10\nPCTUSED 40\nINITRANS 2\n"
                    "MAXTRANS 255\nTABLESPACE USERS\nSTORAGE(INITIAL 64K MINEXTENTS 1 MAXEXTENTS 2147483645 "
                    "BUFFER_POOL DEFAULT)\nNOCACHE");
  // The new key is read back.
  EXPECT_EQ(w->grdColumn()->item(1, 0)->text(), "DNAME");
  EXPECT_EQ(w->grdColumn()->item(1, 2)->text(), "14");
}

TEST_F(ClusterEditor, NewClusterNeedsAKey) {
  auto* w = qobject_cast<TfrmCluster*>(obj->OpenObject(otCluster, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabTable())));
  w->txtName()->setText("C1");
  Responder::instance().message("クラスタキー列を１つ以上指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->SetKeyRow(0, {"ID", "RAW", ""});
  Responder::instance().message("列の長さを指定して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->SetKeyRow(0, {"ID", "NUMBER", ""});
  w->rdoHash()->setChecked(true);
  w->txtHashKey()->setText("100");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE CLUSTER SCOTT.C1\n(\n    ID                             NUMBER\n)\nHASHKEYS 100\nNOCACHE"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_TRUE(w->rdoHash()->isChecked());  // reloaded
  EXPECT_EQ(w->txtHashKey()->text(), "100");
}

TEST_F(ClusterEditor, StoragePageChangeIsAltered) {
  kxOption.ShowStorageSource = true;
  TfrmCluster* w = open();
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabStorage());
  auto* pctFree = w->fraStorage()->findChild<QLineEdit*>("txtPctFree");
  ASSERT_NE(pctFree, nullptr);
  pctFree->setText("20");
  accept("^ALTER CLUSTER SCOTT\\.EMP_DEPT");
  w->Compile();
  ASSERT_EQ(ddl().size(), 1) << ddl().join(" | ").toStdString();
  EXPECT_TRUE(ddl()[0].startsWith("ALTER CLUSTER SCOTT.EMP_DEPT\n")) << ddl()[0].toStdString();
  EXPECT_TRUE(ddl()[0].contains("PCTFREE 20")) << ddl()[0].toStdString();
}

TEST_F(ClusterEditor, TablesPageListsTheClusteredTables) {
  obj->ExecuteSQL("CREATE TABLE SCOTT.EMP2 (DNO NUMBER(2), ENAME VARCHAR2(10)) CLUSTER SCOTT.EMP_DEPT (DNO)");
  obj->ExecuteSQL("CREATE TABLE SCOTT.DEPT2 (DEPTNO NUMBER(2), DNAME VARCHAR2(14)) CLUSTER SCOTT.EMP_DEPT (DEPTNO)");
  TfrmCluster* w = open();
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabTable());
  ASSERT_EQ(w->lstTable()->topLevelItemCount(), 2);
  EXPECT_EQ(w->lstTable()->topLevelItem(0)->text(0), "DEPT2");
  EXPECT_EQ(w->lstTable()->topLevelItem(1)->text(0), "EMP2");
  EXPECT_EQ(w->lstTable()->topLevelItem(1)->text(1), "DNO");
  EXPECT_EQ(w->lstTable()->topLevelItem(1)->text(2), "DEPTNO");
}

TEST_F(ClusterEditor, ADbaSeesTheTablesOfAnotherOwnersCluster) {
  obj->ExecuteSQL("CREATE TABLE SCOTT.EMP2 (DNO NUMBER(2)) CLUSTER SCOTT.EMP_DEPT (DNO)");
  TfrmObject* dba = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
  ASSERT_NE(dba, nullptr);
  ASSERT_TRUE(dba->DBAMODE());
  auto* w = qobject_cast<TfrmCluster*>(dba->OpenObject(otCluster, "SCOTT", "EMP_DEPT", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabTable());
  ASSERT_EQ(w->lstTable()->topLevelItemCount(), 1);  // SYSTEM's own clusters hold none
  EXPECT_EQ(w->lstTable()->topLevelItem(0)->text(0), "EMP2");
}

TEST_F(ClusterEditor, ScriptOutputWithoutAWindow) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otCluster, "SCOTT", "EMP_DEPT", buf, QString(), QString());
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.startsWith("CREATE CLUSTER EMP_DEPT\r\n(\r\n    DEPTNO ")) << text.toStdString();
  EXPECT_TRUE(text.contains("\r\nINDEX\r\nSIZE 2K\r\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("/\r\n"));
}

}  // namespace
