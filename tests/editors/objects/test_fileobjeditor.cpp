// Directory, library and Java class windows on "<SAMPLE>": loaded from the
// object list, replaced without a DROP, new objects created, the checks.
#include <QBuffer>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/fileobjeditor.h"
#include "editors/objects/objed_fixture.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class FileObjEditor : public kx::test::ObjEdFixture {};

TEST_F(FileObjEditor, DirectoryIsReplacedNeverDropped) {
  auto* w = qobject_cast<TfrmFileObject*>(obj->OpenObject(otDirectory, "SYS", "DATA_PUMP_DIR", 1, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pagObject()->currentWidget(), w->tabDefine());  // always the definition page
  EXPECT_EQ(w->windowTitle(), "DIRECTORY - DATA_PUMP_DIR @ " + obj->DatabaseName());
  EXPECT_EQ(w->txtFileName()->text(), "/u01/app/oracle/admin/orcl/dpdump/");
  w->txtFileName()->setText("/u02/dp'dump");
  accept("^CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE DIRECTORY DATA_PUMP_DIR\nAS '/u02/dp''dump'"});
}

TEST_F(FileObjEditor, NewDirectoryNeedsItsPath) {
  auto* w = qobject_cast<TfrmFileObject*>(obj->OpenObject(otDirectory, "", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  w->txtName()->setText("LOAD_DIR");
  Responder::instance().message("外部ディレクトリ名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtFileName()->setText("/u01/load");
  accept("^CREATE DIRECTORY LOAD_DIR");
  server->script("FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME",
                 db::sim::Response::rowsOf({"DIRECTORY_PATH"}, {{"/u01/load"}}));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE DIRECTORY LOAD_DIR\nAS '/u01/load'"});
  EXPECT_FALSE(w->IsNew());
}

TEST_F(FileObjEditor, LibraryLoadsByLiteralAndIsReplaced) {
  server->script("FROM ALL_LIBRARIES WHERE OWNER = 'SCOTT' AND LIBRARY_NAME = 'EXTLIB'",
                 db::sim::Response::rowsOf({"FILE_SPEC"}, {{"/u01/lib/libext.so"}}), -1);
  auto* w = qobject_cast<TfrmFileObject*>(obj->OpenObject(otLibrary, "SCOTT", "EXTLIB", 1, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtSQL()->Lines(),
            (QStringList{"CREATE OR REPLACE LIBRARY SCOTT.EXTLIB", "AS '/u01/lib/libext.so'", "/"}));
  accept("^CREATE OR REPLACE LIBRARY SCOTT\\.EXTLIB");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE LIBRARY SCOTT.EXTLIB\nAS '/u01/lib/libext.so'"});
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
