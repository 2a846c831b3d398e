// Directory, library and Java class windows on "<SAMPLE>": loaded from the
// object list, replaced without a DROP, new objects created, the checks.
#include <QBuffer>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/fileobjeditor.h"
#include "editors/objects/objed_fixture.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class FileObjEditor : public kx::test::ObjEdFixture {
 protected:
  // Directories and libraries need system privileges SCOTT's roles do not
  // give: a DBA works with them, as on Oracle.
  TfrmObject* dba() {
    if (!dbaWindow) dbaWindow = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
    return dbaWindow;
  }
  QString one(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    const QString v = q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
    q.close();
    return v;
  }
  TfrmObject* dbaWindow = nullptr;
};

TEST_F(FileObjEditor, DirectoryIsReplacedNeverDropped) {
  ASSERT_NE(dba(), nullptr);
  server->clearLog();
  auto* w = qobject_cast<TfrmFileObject*>(dba()->OpenObject(otDirectory, "SYS", "DATA_PUMP_DIR", 1, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabDefine());  // always the definition page
  EXPECT_EQ(w->windowTitle(), "DIRECTORY - DATA_PUMP_DIR @ " + dba()->DatabaseName());
  EXPECT_EQ(w->txtFileName()->text(), "/u01/app/oracle/admin/orcl/dpdump/");
  w->txtFileName()->setText("/u02/dp'dump");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR\nAS '/u02/dp''dump'"});
  EXPECT_EQ(one("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = 'DATA_PUMP_DIR'"), "/u02/dp'dump");
  // The sample is shared by the whole run: put it back.
  dba()->ExecuteSQL("CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR AS '/u01/app/oracle/admin/orcl/dpdump/'");
}

TEST_F(FileObjEditor, NewDirectoryNeedsItsPath) {
  ASSERT_NE(dba(), nullptr);
  server->clearLog();
  auto* w = qobject_cast<TfrmFileObject*>(dba()->OpenObject(otDirectory, "", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  w->txtName()->setText("LOAD_DIR");
  Responder::instance().message("外部ディレクトリ名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtFileName()->setText("/u01/load");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE DIRECTORY LOAD_DIR\nAS '/u01/load'"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->txtFileName()->text(), "/u01/load");  // reloaded
  dba()->ExecuteSQL("DROP DIRECTORY LOAD_DIR");
}

TEST_F(FileObjEditor, LibraryLoadsByLiteralAndIsReplaced) {
  ASSERT_NE(dba(), nullptr);
  dba()->ExecuteSQL("GRANT CREATE LIBRARY TO SCOTT");
  obj->ExecuteSQL("CREATE LIBRARY SCOTT.EXTLIB AS '/u01/lib/libext.so'");
  struct Undo {
    TfrmObject* scott;
    TfrmObject* dba;
    ~Undo() {
      scott->ExecuteSQL("DROP LIBRARY SCOTT.EXTLIB");
      dba->ExecuteSQL("REVOKE CREATE LIBRARY FROM SCOTT");
    }
  } undo{obj, dba()};
  server->clearLog();
  auto* w = qobject_cast<TfrmFileObject*>(obj->OpenObject(otLibrary, "SCOTT", "EXTLIB", 1, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtSQL()->Lines(),
            (QStringList{"CREATE OR REPLACE LIBRARY SCOTT.EXTLIB", "AS '/u01/lib/libext.so'", "/"}));
  w->txtSQL()->SetText("CREATE OR REPLACE LIBRARY SCOTT.EXTLIB\nAS '/u01/lib/libext2.so'\n/");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE LIBRARY SCOTT.EXTLIB\nAS '/u01/lib/libext2.so'"});
  EXPECT_EQ(one("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = 'SCOTT' AND LIBRARY_NAME = 'EXTLIB'"),
            "/u01/lib/libext2.so");
}

TEST_F(FileObjEditor, NewJavaClassFromAFile) {
  auto* w = qobject_cast<TfrmFileObject*>(obj->OpenObject(otJavaClass, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabGrant())));
  w->txtName()->setText("Hello");
  Responder::instance().message("ディレクトリ名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbDirectory()->setCurrentText("DATA_PUMP_DIR");
  Responder::instance().message("外部ファイル名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtFileName()->setText("Hello.class");
  w->chkCompile()->setChecked(true);
  accept("^CREATE AND COMPILE JAVA CLASS SCHEMA SCOTT");
  server->script("OBJECT_TYPE = 'JAVA CLASS'", db::sim::Response::rowsOf({"FILE_NAME"}, {{QVariant()}}));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE AND COMPILE JAVA CLASS SCHEMA SCOTT\nUSING BFILE (DATA_PUMP_DIR, 'Hello.class')"});
  EXPECT_FALSE(w->IsNew());
}

}  // namespace
