// Round trips on "<SAMPLE>" where the stand-in applies the DDL itself:
// each editor's change is read back from the dictionary, and a failure
// injected into a CREATE after its DROP leaves a clear message.
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/dblinkeditor.h"
#include "editors/objects/fileobjeditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/triggereditor.h"
#include "editors/objects/vieweditor.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ObjEdApplied : public kx::test::ObjEdFixture {
 protected:
  QString one(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    const QString v = q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
    q.close();
    return v;
  }
};

TEST_F(ObjEdApplied, DirectoryPathReadBack) {
  // changing a directory needs CREATE ANY DIRECTORY: a DBA does it
  TfrmObject* dba = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
  ASSERT_NE(dba, nullptr);
  auto* w = qobject_cast<TfrmFileObject*>(dba->OpenObject(otDirectory, "SYS", "DATA_PUMP_DIR", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtFileName()->setText("/u03/dpdump/");
  w->Compile();
  EXPECT_EQ(one("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = 'DATA_PUMP_DIR'"), "/u03/dpdump/");
  EXPECT_EQ(w->txtFileName()->text(), "/u03/dpdump/");
  // The sample is shared by the whole run: put it back.
  dba->ExecuteSQL("CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR AS '/u01/app/oracle/admin/orcl/dpdump/'");
}

TEST_F(ObjEdApplied, NewViewCreatedCommentedAndDropped) {
  auto* w = qobject_cast<TfrmView*>(obj->OpenObject(otView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("DEPT_V");
  w->txtNameExit(false);
  w->txtSQL()->SetText("CREATE VIEW SCOTT.DEPT_V AS\nSELECT DEPTNO, DNAME FROM DEPT\n/\nCOMMENT ON TABLE SCOTT.DEPT_V IS '部門'\n/");
  w->Compile();
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(one("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'DEPT_V'"), "部門");
  EXPECT_EQ(one("SELECT COUNT(*) FROM SCOTT.DEPT_V"), "4");
  Responder::instance().message("オブジェクトを削除しますか？", kx::ui::IDYES).message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(one("SELECT COUNT(*) FROM ALL_VIEWS WHERE OWNER = 'SCOTT' AND VIEW_NAME = 'DEPT_V'"), "0");
}

TEST_F(ObjEdApplied, LinkRecreatedAndAFailedCreateShowsTheOldDefinition) {
  auto* w = qobject_cast<TfrmDBLink*>(obj->OpenObject(otDBLink, "SCOTT", "REMOTE.EXAMPLE.COM", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtPassword()->setText("Pw1");
  w->txtUsing()->setText("REMOTE2");
  w->Compile();
  EXPECT_EQ(one("SELECT HOST FROM ALL_DB_LINKS WHERE OWNER = 'SCOTT' AND DB_LINK = 'REMOTE.EXAMPLE.COM'"), "REMOTE2");
  // The CREATE after the DROP fails: the message holds the dropped definition.
  w->txtPassword()->setText("Pw2");
  w->txtUsing()->setText("REMOTE3");
  server->injectError("^CREATE DATABASE LINK", 2082, "a loopback database link must have a connection qualifier");
  execUser.close();
  Responder::instance().message("削除前の定義:\n\nCREATE DATABASE LINK REMOTE.EXAMPLE.COM\nCONNECT TO SCOTT\n"
                                "IDENTIFIED BY \"          \"\nUSING 'REMOTE2'");
  w->Compile();
  EXPECT_TRUE(execUser.lastLog().contains("ORA-02082: a loopback database link must have a connection qualifier"))
      << execUser.lastLog().join("\n").toStdString();
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(one("SELECT COUNT(*) FROM ALL_DB_LINKS WHERE DB_LINK = 'REMOTE.EXAMPLE.COM'"), "0");
  // The sample is shared by the whole run: put the link back as it was.
  obj->ExecuteSQL("CREATE DATABASE LINK REMOTE.EXAMPLE.COM CONNECT TO SCOTT IDENTIFIED BY \"tiger\" USING 'remote'");
}

TEST_F(ObjEdApplied, TriggerCreatedReadBackAndDropped) {
  auto* w = qobject_cast<TfrmTrigger*>(obj->OpenObject(otTrigger, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("DEPT_BI");
  w->cmbTableName()->setCurrentText("DEPT");
  w->chkInsert()->setChecked(true);
  w->chkRow()->setChecked(true);
  w->txtBody()->SetText("BEGIN\n  :NEW.DNAME := UPPER(:NEW.DNAME);\nEND;");
  Responder::instance().message("コンパイルは正常に終了しました。");
  w->Compile();
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(one("SELECT TRIGGERING_EVENT FROM ALL_TRIGGERS WHERE OWNER = 'SCOTT' AND TRIGGER_NAME = 'DEPT_BI'"),
            "INSERT");
  EXPECT_TRUE(w->chkRow()->isChecked());  // reloaded from the dictionary
  Responder::instance().message("オブジェクトを削除しますか？", kx::ui::IDYES).message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(one("SELECT COUNT(*) FROM ALL_TRIGGERS WHERE OWNER = 'SCOTT' AND TRIGGER_NAME = 'DEPT_BI'"), "0");
}

}  // namespace
