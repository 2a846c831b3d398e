// The credential editor on "<SAMPLE>" as SCOTT: a credential created,
// reopened, changed and dropped; its password reaches the server but no
// preview, execution log or statement log (PL/SQL Packages and Types
// Reference: DBMS_CREDENTIAL.CREATE_CREDENTIAL, UPDATE_CREDENTIAL).
#include <gtest/gtest.h>

#include "app/entry.h"
#include "sched_editor_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/credentialeditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

// Logs in as SCOTT and gives the base fixture a forced drop of SCOTT.KX_CRED1, so a credential
// left over from another run cannot block the create; what the trailing true switches on is
// decided by SchedEditorFixture.
class CredentialEditor : public test::SchedEditorFixture {
 protected:
  CredentialEditor()
      : SchedEditorFixture("SCOTT", "TIGER",
        "BEGIN DBMS_CREDENTIAL.DROP_CREDENTIAL('SCOTT.KX_CRED1', force => TRUE); END;", true) {}
  // Runs one compile and returns all the text a user could read about it: the preview dialog's
  // text, captured and then accepted so the compile goes on, joined to execUser's last log. If no
  // preview dialog opens, the preview part stays empty and only the log is returned.
  QString compileSeen(TfrmJobCredentials* w) {
    QString preview;
    Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
      preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
      return int(QDialog::Accepted);
    });
    execUser.close();
    w->Compile();
    return preview + "\n" + execUser.lastLog().join("\n");
  }
};

TEST_F(CredentialEditor, PasswordRunsButIsNeverShown) {
  if (obj->DBVerEx() < 12010002) GTEST_SKIP() << "the sample server predates DBMS_CREDENTIAL";
  const QString secret = "Kx-s3cret-1";
  // An empty object name opens a new, unsaved credential in schema SCOTT.
  TfrmJobCredentials* w = TfrmJobCredentials::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("KX_CRED1");
  // The responder is armed before the compile. With a name but no user name, the compile shows
  // this prompt and stops with EAbort, so nothing is sent.
  Responder::instance().message("ユーザー名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtUserName->setText("batch");
  w->txtPassword->setText(secret);
  w->txtComment->setText("kx");
  // Clearing the log first leaves statements() holding only what this compile sends.
  server->clearLog();
  const QString seen = compileSeen(w);
  // After a successful create, the window edits the existing credential; the alters below depend
  // on this.
  ASSERT_FALSE(w->IsNew());
  EXPECT_TRUE(seen.contains("CREATE_CREDENTIAL")) << seen.toStdString();
  EXPECT_FALSE(seen.contains(secret)) << seen.toStdString();
  // The preview and the execution log are text inside the application, while statements() is what
  // reached the simulated server, so each is checked on its own.
  EXPECT_FALSE(server->statements().join("\n").contains(secret));
  EXPECT_EQ(row("SELECT USERNAME, COMMENTS FROM ALL_CREDENTIALS WHERE OWNER = 'SCOTT' AND CREDENTIAL_NAME = 'KX_CRED1'"),
            "batch|kx");
  // Loaded back: the stored password stands as "****"; left alone it is not sent.
  EXPECT_EQ(w->txtPassword->text(), "****");
  // Only the comment changes here, so the alter must touch the comments and never mention the
  // password.
  w->txtComment->setText("changed");
  const QString alter = compileSeen(w);
  // Either the quoted attribute name or the lowercase parameter counts as naming the comments.
  EXPECT_TRUE(alter.contains("'COMMENTS'") || alter.contains("comments")) << alter.toStdString();
  EXPECT_FALSE(alter.contains("PASSWORD", Qt::CaseInsensitive)) << alter.toStdString();
  EXPECT_EQ(row("SELECT COMMENTS FROM ALL_CREDENTIALS WHERE CREDENTIAL_NAME = 'KX_CRED1'"), "changed");
  // A new password is sent, masked wherever it is shown.
  w->txtPassword->setText("Kx-other-2");
  // The log is cleared again so only the password change is inspected.
  server->clearLog();
  const QString changed = compileSeen(w);
  EXPECT_TRUE(changed.contains("PASSWORD", Qt::CaseInsensitive)) << changed.toStdString();
  EXPECT_FALSE(changed.contains("Kx-other-2")) << changed.toStdString();
  EXPECT_FALSE(server->statements().join("\n").contains("Kx-other-2"));
  // The delete confirmation is answered Yes, with its one check box left unchecked; the message
  // after it reports the drop.
  Responder::instance().messageWithChecks("資格証明を削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("資格証明が削除されました。");
  w->actDeleteExecute();
  // A count of 0 shows that the drop reached the server.
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_CREDENTIALS WHERE CREDENTIAL_NAME = 'KX_CRED1'"), "0");
}

}  // namespace
}  // namespace kx::sched
