// The synonym editor on "<SAMPLE>": loading private and public synonyms,
// replacing a synonym without dropping it, a preset new synonym, the open
// action and its refusal for remote targets.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editors/objects/registereditors.h"
#include "editors/objects/syneditor.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class SynEditor : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterEditors();
    kxOption.ShowDDL = false;
    kxOption.CloseDDL = true;
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    server = db::sim::Server::sample();
    server->clearLog();
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
  }
  QStringList ddl() const {
    QStringList out;
    for (const QString& s : server->statements())
      if (!s.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) out << QString(s).replace("\r\n", "\n").trimmed();
    return out;
  }

  TfrmObject* obj = nullptr;
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(SynEditor, PrivateSynonymLoadsAndIsReplacedNotDropped) {
  auto* w = qobject_cast<TfrmSynonym*>(obj->OpenObject(otSynonym, "SCOTT", "EMPLOYEE", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->chkPublic()->isChecked());
  EXPECT_EQ(w->cmbTableOwner()->currentText(), "SCOTT");
  EXPECT_EQ(w->cmbTableName()->currentText(), "EMP");
  EXPECT_EQ(w->cmbType()->currentText(), "TABLE");
  EXPECT_FALSE(w->Modified());
  w->cmbTableName()->setCurrentText("DEPT");
  server->script("^CREATE OR REPLACE SYNONYM", db::sim::Response::affectedRows(0));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE SYNONYM SCOTT.EMPLOYEE\n FOR SCOTT.DEPT"});
}

TEST_F(SynEditor, PublicSynonymHasNoSchemaInItsStatements) {
  auto* w = qobject_cast<TfrmSynonym*>(obj->OpenObject(otSynonym, "PUBLIC", "DEPARTMENTS_ALL", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->chkPublic()->isChecked());
  EXPECT_FALSE(w->chkPublic()->isEnabled());
  EXPECT_FALSE(w->cmbSchema()->isEnabled());
  w->cmbTableName()->setCurrentText("EMP");
  server->script("^CREATE OR REPLACE PUBLIC SYNONYM", db::sim::Response::affectedRows(0));
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE OR REPLACE PUBLIC SYNONYM DEPARTMENTS_ALL\n FOR SCOTT.EMP"});
  server->script("^DROP PUBLIC SYNONYM", db::sim::Response::affectedRows(0));
  Responder::instance().message("オブジェクトを削除しますか？", kx::ui::IDYES).message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(ddl().last(), "DROP PUBLIC SYNONYM DEPARTMENTS_ALL");
}

TEST_F(SynEditor, PresetNewSynonymNeedsATargetAndIsReadyToCreate) {
  TfrmSynonym* w = TfrmSynonym::Open(obj, "SCOTT", "", 0, "SCOTT", "BONUS", "TABLE");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_TRUE(w->Modified());
  EXPECT_EQ(w->txtName()->text(), "BONUS");
  w->cmbTableName()->setCurrentText("");
  Responder::instance().message("オブジェクト名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(SynEditor, OpenActionFollowsLocalTargetsOnly) {
  auto* w = qobject_cast<TfrmSynonym*>(obj->OpenObject(otSynonym, "SCOTT", "EMPLOYEE", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->cmbDBLink()->setCurrentText("REMOTE");
  w->SetModified(false);
  Responder::instance().message("参照オブジェクトを開くことは出来ません。");
  w->actOpenExecute();
}

TEST_F(SynEditor, ScriptOutput) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otSynonym, "PUBLIC", "DEPARTMENTS_ALL", buf, QString(), QString());
  EXPECT_TRUE(QString::fromUtf8(buf.data()).startsWith("CREATE OR REPLACE PUBLIC SYNONYM DEPARTMENTS_ALL\r\n FOR "))
      << buf.data().toStdString();
}

}  // namespace
