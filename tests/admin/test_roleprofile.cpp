// The role and profile editors on "<SAMPLE>" as SYSTEM, read back from the
// dictionary (DBA_ROLES.PASSWORD_REQUIRED, DBA_ROLE_PRIVS, DBA_PROFILES).
#include <gtest/gtest.h>

#include <QListWidget>

#include "admin/privpanels.h"
#include "admin/profileeditor.h"
#include "admin/roleeditor.h"
#include "admin/usereditor.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "platform/ui/kxui.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using kx::test::Responder;

class AdminRoleProfile : public kx::test::AdminFixture {
 protected:
  // Index of the first item whose label matches text, or -1.
  static int row(TkxCheckListBox* b, const QString& text) {
    for (int i = 0; i < b->count(); ++i)
      if (b->item(i)->text() == text) return i;
    return -1;
  }
};

TEST_F(AdminRoleProfile, PasswordRoleGrantedToAUser) {
  tryExec("DROP USER U5 CASCADE");
  tryExec("DROP ROLE R1");
  obj->ExecuteSQL("CREATE USER U5 IDENTIFIED BY abc");
  TfrmRole* r = open<TfrmRole>(otRole, "");
  ASSERT_NE(r, nullptr);
  // A new role starts without a password, and the password fields are disabled.
  EXPECT_TRUE(r->rdoPassNo()->isChecked());
  EXPECT_FALSE(r->txtPassword1()->isEnabled());
  r->txtName()->setText("R1");
  r->rdoPassYes()->click();
  ASSERT_TRUE(r->txtPassword1()->isEnabled());
  r->txtPassword1()->setText("rpw");
  r->txtPassword2()->setText("rpw");
  // ToggleL on a row marks that privilege to be granted.
  r->privs()->chkSys()->ToggleL(row(r->privs()->chkSys(), "CREATE SESSION"));
  server->clearLog();
  r->Compile();
  // The password is masked as ******** in the logged statement.
  EXPECT_EQ(ddl(), (QStringList{"CREATE ROLE R1\nIDENTIFIED BY ********", "GRANT CREATE SESSION TO R1"}));
  EXPECT_EQ(lookup("SELECT PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE = 'R1'"), "YES");
  EXPECT_FALSE(r->IsNew());
  EXPECT_TRUE(r->rdoPassYes()->isChecked());
  // Once saved, the password field holds kPasswordPlaceholder instead of the real password.
  EXPECT_EQ(r->txtPassword1()->text(), kPasswordPlaceholder);

  // The user editor lists R1 among its roles because the role now exists.
  TfrmUser* u = open<TfrmUser>(otUser2, "U5");
  ASSERT_NE(u, nullptr);
  const int r1 = row(u->privs()->chkRole(), "R1");
  ASSERT_GE(r1, 0);
  u->privs()->chkRole()->ToggleL(r1);
  server->clearLog();
  u->Compile();
  EXPECT_EQ(ddl(), QStringList{"GRANT R1 TO U5"});
  EXPECT_EQ(lookup("SELECT GRANTED_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'U5'"), "R1");

  // A password role asks for the password again whatever changed.
  r->privs()->chkSys()->ToggleL(row(r->privs()->chkSys(), "CREATE TABLE"));
  Responder::instance().message("パスワードを入力して下さい。");
  server->clearLog();
  EXPECT_THROW(r->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
  obj->ExecuteSQL("DROP USER U5 CASCADE");
  obj->ExecuteSQL("DROP ROLE R1");
}

TEST_F(AdminRoleProfile, RoleAuthenticationAndPrivilegeChanges) {
  tryExec("DROP ROLE R2");
  tryExec("DROP ROLE R3");
  obj->ExecuteSQL("CREATE ROLE R2 NOT IDENTIFIED");
  obj->ExecuteSQL("CREATE ROLE R3");
  TfrmRole* r2 = open<TfrmRole>(otRole, "R2");
  ASSERT_NE(r2, nullptr);
  EXPECT_TRUE(r2->rdoPassNo()->isChecked());
  EXPECT_FALSE(r2->txtPassword1()->isEnabled());
  // Switching an existing NOT IDENTIFIED role to a password sends only ALTER ROLE.
  r2->rdoPassYes()->click();
  r2->txtPassword1()->setText("X1");
  r2->txtPassword2()->setText("X1");
  server->clearLog();
  r2->Compile();
  EXPECT_EQ(ddl(), QStringList{"ALTER ROLE R2\nIDENTIFIED BY ********"});
  EXPECT_EQ(lookup("SELECT PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE = 'R2'"), "YES");
  // Its source page carries the placeholder, which is refused as no password.
  r2->pagObject()->setCurrentWidget(r2->tabSource());
  // The generated source shows the placeholder as IDENTIFIED BY with a quoted run of spaces.
  ASSERT_TRUE(r2->txtSQL()->Lines().contains("IDENTIFIED BY \"          \""));
  server->clearLog();
  Responder::instance().message("パスワード（IDENTIFIED BY句）を入力してください。");
  EXPECT_THROW(r2->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());

  TfrmRole* r3 = open<TfrmRole>(otRole, "R3");
  ASSERT_NE(r3, nullptr);
  const int ct = row(r3->privs()->chkSys(), "CREATE TABLE");
  // ToggleL and then ToggleR on the same row give one grant WITH ADMIN OPTION.
  r3->privs()->chkSys()->ToggleL(ct);
  r3->privs()->chkSys()->ToggleR(ct);
  server->clearLog();
  r3->Compile();
  EXPECT_EQ(ddl(), QStringList{"GRANT CREATE TABLE TO R3 WITH ADMIN OPTION"});
  EXPECT_EQ(lookup("SELECT ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = 'R3'"), "YES");
  // Only the admin option taken away: revoked and granted again without it.
  r3->privs()->chkSys()->ToggleR(ct);
  server->clearLog();
  r3->Compile();
  EXPECT_EQ(ddl(), (QStringList{"REVOKE CREATE TABLE FROM R3", "GRANT CREATE TABLE TO R3"}));
  EXPECT_EQ(lookup("SELECT ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = 'R3'"), "NO");
  // Re-created from its source page only once the loss of its grants is agreed.
  r3->pagObject()->setCurrentWidget(r3->tabSource());
  server->clearLog();
  Responder::instance().message("他のユーザーやロールへの付与は失われます", ui::IDNO);
  EXPECT_THROW(r3->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
  obj->ExecuteSQL("DROP ROLE R2");
  obj->ExecuteSQL("DROP ROLE R3");
}

TEST_F(AdminRoleProfile, RevokingObjectPrivilegesStopsAtTheFirstFailure) {
  tryExec("DROP USER U10 CASCADE");
  obj->ExecuteSQL("CREATE USER U10 IDENTIFIED BY abc");
  for (const char* t : {"DEPT", "EMP", "SALGRADE"})
    obj->ExecuteSQL(QString("GRANT SELECT ON SCOTT.%1 TO U10").arg(t));
  TfrmUser* u = open<TfrmUser>(otUser2, "U10");
  ASSERT_NE(u, nullptr);
  QListWidget* l = u->privs()->lstObj();
  // One row per object privilege, in the order DEPT, EMP, SALGRADE, each labeled "privilege ON
  // owner.object".
  ASSERT_EQ(l->count(), 3);
  EXPECT_EQ(l->item(1)->text(), "SELECT ON SCOTT.EMP");
  for (int i = 0; i < 3; ++i) l->item(i)->setSelected(true);
  server->injectError("^REVOKE SELECT ON SCOTT\\.EMP", 1927, "cannot REVOKE privileges you did not grant");
  // With the second check box ticked, each REVOKE ends in FORCE.
  Responder::instance().messageWithChecks("オブジェクト権限を取り消しますか？", {false, true}, ui::IDYES);
  server->clearLog();
  // The EMP failure is thrown after DEPT's revoke succeeds, so SALGRADE is never tried.
  EXPECT_THROW(u->privs()->popRevokeClick(), std::exception);
  EXPECT_EQ(ddl(), (QStringList{"REVOKE SELECT ON SCOTT.DEPT FROM U10 FORCE", "REVOKE SELECT ON SCOTT.EMP FROM U10 FORCE"}));
  // The list is reloaded even after the failure, and the editor is left unmodified.
  ASSERT_EQ(l->count(), 2);  // reloaded: the first is gone, the failing one and the third stay
  EXPECT_EQ(l->item(0)->text(), "SELECT ON SCOTT.EMP");
  EXPECT_EQ(l->item(1)->text(), "SELECT ON SCOTT.SALGRADE");
  EXPECT_FALSE(u->Modified());
  obj->ExecuteSQL("DROP USER U10 CASCADE");
}

TEST_F(AdminRoleProfile, ProfileCreatedAndAltered) {
  tryExec("DROP PROFILE P1");
  TfrmProfile* p = open<TfrmProfile>(otProfile, "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->windowTitle(), "PROFILE - 新規");
  p->txtName()->setText("P1");
  // Limits are set by their index in the editor.
  p->limit(3)->setCurrentText("30");        // IDLE_TIME
  // PRIVATE_SGA is entered in KB and sent with a K suffix: 64 gives PRIVATE_SGA 64K.
  p->limit(kProfilePrivateSGA)->setCurrentText("64");
  p->limit(kProfileVerifyFunction)->setCurrentText("NULL");
  server->clearLog();
  p->Compile();
  // One CREATE statement with one limit per line; the order of the lines is not checked, only that
  // they are there.
  const QStringList sent = ddl();
  ASSERT_EQ(sent.size(), 1);
  const QStringList lines = sent.first().split('\n');
  EXPECT_EQ(lines.first(), "CREATE PROFILE P1 LIMIT");
  EXPECT_TRUE(lines.contains("IDLE_TIME 30"));
  EXPECT_TRUE(lines.contains("PRIVATE_SGA 64K"));
  EXPECT_TRUE(lines.contains("PASSWORD_VERIFY_FUNCTION NULL"));
  EXPECT_EQ(lookup("SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P1' AND RESOURCE_NAME = 'IDLE_TIME'"), "30");
  // DBA_PROFILES keeps PRIVATE_SGA in bytes; the editor shows KB.
  EXPECT_EQ(lookup("SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P1' AND RESOURCE_NAME = 'PRIVATE_SGA'"), "65536");
  EXPECT_FALSE(p->IsNew());
  // On reload the editor turns 65536 bytes back into 64.
  EXPECT_EQ(p->limit(kProfilePrivateSGA)->currentText(), "64");

  p->limit(3)->setCurrentText("45");
  server->clearLog();
  p->Compile();
  // Altering sends only the changed limit.
  EXPECT_EQ(ddl(), QStringList{"ALTER PROFILE P1 LIMIT\nIDLE_TIME 45"});
  EXPECT_EQ(lookup("SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P1' AND RESOURCE_NAME = 'IDLE_TIME'"), "45");

  // An emptied limit of an existing profile: a warning naming it, nothing sent.
  p->limit(2)->setCurrentText("");
  server->clearLog();
  // The warning names the emptied resource, and Compile aborts.
  Responder::instance().message("CONNECT_TIME");
  EXPECT_THROW(p->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
  // Nothing changed: said so, nothing sent.
  p->limit(2)->setCurrentText(p->limit(2)->SaveValue);
  Responder::instance().message("変更箇所が見つかりませんでした。");
  // With nothing changed, Compile shows a message and returns without throwing or sending
  // anything.
  p->Compile();
  EXPECT_TRUE(ddl().isEmpty());

  // The single check box in the delete dialog is left unchecked, so a plain DROP PROFILE is sent.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  p->actDeleteExecute();
  EXPECT_EQ(ddl(), QStringList{"DROP PROFILE P1"});
  EXPECT_EQ(lookup("SELECT PROFILE FROM DBA_PROFILES WHERE PROFILE = 'P1'"), "");
}

}  // namespace
