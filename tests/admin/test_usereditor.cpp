// The user editor on "<SAMPLE>" as SYSTEM: created, changed, locked and
// dropped with the dictionary read back; failures, checks and passwords.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "admin/privpanels.h"
#include "admin/usereditor.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;
using kx::test::Responder;

// The fixture adds helpers that find entries in the user editor's check lists and quota grid, and
// that read back the history files.
class UserEditor : public kx::test::AdminFixture {
 protected:
  // It returns the index of the item with that text, or -1.
  static int row(TkxCheckListBox* b, const QString& text) {
    for (int i = 0; i < b->count(); ++i)
      if (b->item(i)->text() == text) return i;
    return -1;
  }
  // Row 0 is the grid heading, so the search starts at row 1; it returns -1 when the tablespace is
  // missing.
  static int gridRow(TkxStringGrid* g, const QString& tbs) {
    for (int r = 1; r < g->RowCount(); ++r)
      if (g->Cells(0, r) == tbs) return r;
    return -1;
  }
  // Compile that the editor may cancel (a check refused).
  static bool compile(TfrmUser* w) {
    try {
      w->Compile();
      return true;
    } catch (const EAbort&) {
      return false;
    }
  }
  // Every file under the folder, with its text.
  static QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) out << QString::fromUtf8(f.readAll());
    }
    return out;
  }
};

TEST_F(UserEditor, CreatedChangedLockedAndDropped) {
  tryExec("DROP USER U1 CASCADE");
  tryExec("DROP PROFILE APP_PROF");
  // The profile is created beforehand, so the editor can offer it later.
  obj->ExecuteSQL("CREATE PROFILE APP_PROF LIMIT IDLE_TIME 10");
  // An empty name opens the editor for a new user.
  TfrmUser* w = open<TfrmUser>(otUser2, "");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "USER - 新規");
  EXPECT_TRUE(w->rdoPassYes()->isChecked());
  // The default tablespace combo must list USERS, and the quota grid must have it on row 2, the
  // row the quota is typed into below.
  ASSERT_EQ(gridRow(w->grdTBS(), "USERS"), 2);
  EXPECT_TRUE(w->FQuota());

  w->txtName()->setText("U1");
  w->txtPassword1()->setText("pw1secret");
  w->txtPassword2()->setText("pw1secret");
  w->cmbDefault()->setCurrentText("USERS");
  // Column 1, row 2 is the quota for USERS.
  w->grdTBS()->StoreEditText(1, 2, "10M");
  // The left check of an entry grants it.
  w->privs()->chkRole()->ToggleL(row(w->privs()->chkRole(), "CONNECT"));
  w->privs()->chkSys()->ToggleL(row(w->privs()->chkSys(), "CREATE SESSION"));
  server->clearLog();
  w->Compile();
  // The password is masked in the logged statements; the logon below shows the typed text was what
  // actually ran. The role name is quoted while the system privilege is not.
  EXPECT_EQ(ddl(), (QStringList{"CREATE USER U1\nIDENTIFIED BY ********\nDEFAULT TABLESPACE USERS\nQUOTA 10M ON USERS",
                                "GRANT \"CONNECT\" TO U1", "GRANT CREATE SESSION TO U1"}));
  // After a successful create the editor switches to the existing user, with a new title and the
  // placeholder in the password field.
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "USER - U1 @ " + obj->DatabaseName());
  EXPECT_EQ(w->txtPassword1()->text(), kPasswordPlaceholder);
  // The reload asks only how the user authenticates, never for a hash.
  EXPECT_TRUE(server->statements().join("\n").contains(
      "CASE WHEN PASSWORD IN ('EXTERNAL', 'GLOBAL') THEN PASSWORD END AS PASSWORD"));
  // DEFAULT_TABLESPACE is read back from the dictionary.
  EXPECT_EQ(lookup("SELECT DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'U1'"), "USERS");
  // DBA_TS_QUOTAS.MAX_BYTES: the quota in bytes.
  EXPECT_EQ(lookup("SELECT MAX_BYTES FROM DBA_TS_QUOTAS WHERE USERNAME = 'U1' AND TABLESPACE_NAME = 'USERS'"),
            "10485760");
  // The role and the system privilege are each read back from their dictionary views.
  EXPECT_EQ(lookup("SELECT GRANTED_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'U1'"), "CONNECT");
  EXPECT_EQ(lookup("SELECT PRIVILEGE FROM DBA_SYS_PRIVS WHERE GRANTEE = 'U1'"), "CREATE SESSION");
  // The typed password ran as typed: the new user logs on with it.
  TfrmObject* asU1 = LogonAs({"U1", "pw1secret", "<SAMPLE>"});
  // The logon succeeding is what proves the password ran unmasked.
  ASSERT_NE(asU1, nullptr);
  asU1->close();

  server->clearLog();
  w->cmbProfile()->setCurrentText("APP_PROF");
  w->Compile();
  // Only the changed clause is sent in an ALTER USER.
  EXPECT_EQ(ddl(), QStringList{"ALTER USER U1\nPROFILE APP_PROF"});
  EXPECT_EQ(lookup("SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'U1'"), "APP_PROF");

  server->clearLog();
  w->chkLock()->setChecked(true);
  w->Compile();
  // Locking is sent on its own as ACCOUNT LOCK, and the reload keeps the box checked and the
  // editor unmodified.
  EXPECT_EQ(ddl(), QStringList{"ALTER USER U1\nACCOUNT LOCK"});
  EXPECT_TRUE(lookup("SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'U1'").contains("LOCKED"));
  EXPECT_TRUE(w->chkLock()->isChecked());
  EXPECT_FALSE(w->Modified());

  server->clearLog();
  // The ticked check adds CASCADE to DROP USER.
  Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {true}, ui::IDYES);
  Responder::instance().message("オブジェクトが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(ddl(), QStringList{"DROP USER U1 CASCADE"});
  EXPECT_EQ(lookup("SELECT USERNAME FROM DBA_USERS WHERE USERNAME = 'U1'"), "");
  // The profile is dropped last, once no user refers to it.
  obj->ExecuteSQL("DROP PROFILE APP_PROF");
}

TEST_F(UserEditor, FailedCreateStaysNewWithItsInput) {
  QTemporaryDir history;
  // History files are turned on, to show that a failed create writes none.
  kxOption.SaveBeforeSrc = kxOption.SaveAfterSrc = true;
  kxOption.SaveBeforeSrcDir = kxOption.SaveAfterSrcDir = history.path() + "/";
  TfrmUser* w = open<TfrmUser>(otUser2, "");
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("U2");
  w->txtPassword1()->setText("pw2");
  w->txtPassword2()->setText("pw2");
  // Any statement starting with CREATE USER fails with error 1031.
  server->injectError("^CREATE USER", 1031, "insufficient privileges");
  execUser.close();
  // The "not saved" notice is queued because the failed compile shows it.
  Responder::instance().message("変更は保存されていません");
  w->Compile();
  // The server's error appears in the execution log.
  EXPECT_TRUE(execUser.lastLog().join("\n").contains("ORA-01031"));
  // On failure the editor stays new, keeps its title and input, and stays modified.
  EXPECT_TRUE(w->IsNew());
  EXPECT_EQ(w->windowTitle(), "USER - 新規");
  EXPECT_EQ(w->txtName()->text(), "U2");
  EXPECT_EQ(w->txtPassword1()->text(), "pw2");
  EXPECT_TRUE(w->Modified());
  // No before or after history file is written.
  EXPECT_TRUE(filesUnder(history.path()).isEmpty());
  EXPECT_EQ(lookup("SELECT USERNAME FROM DBA_USERS WHERE USERNAME = 'U2'"), "");
}

TEST_F(UserEditor, TypedPasswordAppearsInNoPreviewLogOrHistory) {
  tryExec("DROP USER U3 CASCADE");
  // U3 exists already, so this compile is an ALTER that changes only the password.
  obj->ExecuteSQL("CREATE USER U3 IDENTIFIED BY abc DEFAULT TABLESPACE USERS");
  obj->ExecuteSQL("GRANT CREATE SESSION TO U3");
  QTemporaryDir history;
  kxOption.SaveBeforeSrc = kxOption.SaveAfterSrc = true;
  kxOption.SaveBeforeSrcDir = history.path() + "/before/";
  kxOption.SaveAfterSrcDir = history.path() + "/after/";
  // ShowDDL opens the preview before anything runs, and CloseDDL false keeps it open.
  kxOption.ShowDDL = true;
  kxOption.CloseDDL = false;
  const QString secret = "Zz9-secret";
  TfrmUser* w = open<TfrmUser>(otUser2, "U3");
  ASSERT_NE(w, nullptr);
  // An existing user's password field starts as the placeholder, never the stored value.
  EXPECT_EQ(w->txtPassword1()->text(), kPasswordPlaceholder);
  w->txtPassword1()->setText(secret);
  w->txtPassword2()->setText(secret);
  QString preview;
  // The preview dialog's text is captured, and the dialog is accepted so the statement runs.
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  execUser.close();
  server->clearLog();
  w->Compile();
  // The preview masks the password and ends the statement with a slash line.
  EXPECT_EQ(preview, "ALTER USER U3\nIDENTIFIED BY ********\n/");
  ASSERT_FALSE(execUser.lastLog().isEmpty());
  EXPECT_FALSE(execUser.lastLog().join("\n").contains(secret));
  EXPECT_TRUE(execUser.lastLog().join("\n").contains("IDENTIFIED BY ********"));
  // Neither the execution log nor the server's statement log holds the typed text.
  EXPECT_FALSE(server->statements().join("\n").contains(secret));
  const QStringList files = filesUnder(history.path());
  // One file is written before and one after, and both hold the user's script in its CREATE USER
  // form.
  EXPECT_EQ(files.size(), 2);  // before and after
  for (const QString& f : files) {
    EXPECT_FALSE(f.contains(secret));
    EXPECT_TRUE(f.contains("CREATE USER U3")) << f.toStdString();
  }
  // The new password works for a logon, though it was never shown.
  TfrmObject* asU3 = LogonAs({"U3", secret, "<SAMPLE>"});
  ASSERT_NE(asU3, nullptr);
  asU3->close();
  obj->ExecuteSQL("DROP USER U3 CASCADE");
}

TEST_F(UserEditor, ChecksStopBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::function<void(TfrmUser*)> input;
    const char* message;
  };
  // Each case is an input, and the message its check shows before anything is sent. For the quota
  // case the expected text is only USERS, the tablespace whose quota is refused.
  const QList<Case> cases{
      {"no password", [](TfrmUser* w) { w->txtName()->setText("U9"); }, "パスワードを入力して下さい。"},
      {"confirmation differs",
       [](TfrmUser* w) {
         w->txtName()->setText("U9");
         w->txtPassword1()->setText("a1");
         w->txtPassword2()->setText("a2");
       },
       "パスワードが一致しません。"},
      {"quota not a size",
       [](TfrmUser* w) {
         w->txtName()->setText("U9");
         w->txtPassword1()->setText("a1");
         w->txtPassword2()->setText("a1");
         w->grdTBS()->StoreEditText(1, 2, "1.5M");
       },
       "USERS"},
      {"global without external name",
       [](TfrmUser* w) {
         w->txtName()->setText("U9");
         w->rdoGlobally()->click();
       },
       "外部名を入力して下さい。"},
      {"schema-only with expiry",
       [](TfrmUser* w) {
         w->txtName()->setText("U9");
         w->chkSchemaLimited()->setChecked(true);
         w->chkPass()->setChecked(true);
       },
       "スキーマ限定アカウントの場合パスワード期限切れの設定はできません。"},
      {"no name", [](TfrmUser*) {}, "名前を入力して下さい。"},
  };
  // The schema-only case needs a server at version 18 or later.
  ASSERT_GE(obj->DBVer(), 180000);
  for (const Case& c : cases) {
    TfrmUser* w = open<TfrmUser>(otUser2, "");
    ASSERT_NE(w, nullptr);
    c.input(w);
    server->clearLog();
    Responder::instance().message(c.message);
    EXPECT_FALSE(compile(w)) << c.what;
    EXPECT_TRUE(ddl().isEmpty()) << c.what;
    EXPECT_TRUE(w->IsNew()) << c.what;
    // Every queued message must have been shown.
    Responder::instance().verify();
    // The editor is marked unmodified, so exiting asks nothing.
    w->SetModified(false);
    w->actExitExecute();
  }
}

TEST_F(UserEditor, PasswordFileAndUnlimitedTablespaceOnLoad) {
  tryExec("DROP USER U4 CASCADE");
  obj->ExecuteSQL("CREATE USER U4 IDENTIFIED BY abc DEFAULT TABLESPACE USERS");
  obj->ExecuteSQL("GRANT UNLIMITED TABLESPACE TO U4");
  // V$PWFILE_USERS (Database Reference): one row per password-file user.
  server->script("FROM V\\$PWFILE_USERS",
                 db::sim::Response::rowsOf({"USERNAME", "SYSDBA", "SYSOPER", "SYSASM"}, {{"U4", "TRUE", "FALSE", "FALSE"}}));
  TfrmUser* w = open<TfrmUser>(otUser2, "U4");
  ASSERT_NE(w, nullptr);
  const int sysdba = row(w->privs()->chkSys(), "SYSDBA");
  ASSERT_GE(sysdba, 0);
  // Both checks are set: the grant on the left and the admin option on the right.
  EXPECT_TRUE(w->privs()->chkSys()->GetCheckedL(sysdba));
  EXPECT_TRUE(w->privs()->chkSys()->GetCheckedR(sysdba));
  // The password-file privilege is drawn in red.
  EXPECT_EQ(w->privs()->chkSys()->item(sysdba)->foreground().color(), QColor(Qt::red));
  // With UNLIMITED TABLESPACE granted, quotas are off and every grid row reads UNLIMITED.
  EXPECT_FALSE(w->FQuota());
  EXPECT_EQ(w->grdTBS()->Cells(1, 1), "UNLIMITED");
  EXPECT_EQ(w->grdTBS()->Cells(1, 2), "UNLIMITED");

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // GetScript writes a user's script to any open device, here a memory buffer.
  TfrmUser::GetScript(obj, "U4", out);
  const QString script = QString::fromUtf8(out.data());
  // The script carries a quoted blank password, since the real one is never read.
  EXPECT_TRUE(script.contains("IDENTIFIED BY \"          \"\r\n"));
  EXPECT_TRUE(script.contains("GRANT SYSDBA TO U4 WITH ADMIN OPTION"));
  EXPECT_TRUE(script.contains("GRANT UNLIMITED TABLESPACE TO U4"));
  // Quotas are left out of the script because unlimited tablespace is granted.
  EXPECT_FALSE(script.contains("QUOTA"));

  // The source page: the placeholder password is refused, nothing runs.
  w->pagObject()->setCurrentWidget(w->tabSource());
  // The source page holds the same script, placeholder included.
  ASSERT_TRUE(w->txtSQL()->Lines().join("\n").contains("IDENTIFIED BY \"          \""));
  server->clearLog();
  // Compiling with the placeholder still in place is refused before anything runs.
  Responder::instance().message("パスワード（IDENTIFIED BY句）を入力してください。");
  EXPECT_FALSE(compile(w));
  EXPECT_TRUE(ddl().isEmpty());
  // A typed password: the drop and re-create is asked first; No sends nothing.
  QStringList text = w->txtSQL()->Lines();
  for (QString& l : text) l.replace("IDENTIFIED BY \"          \"", "IDENTIFIED BY \"n3w\"");
  w->txtSQL()->SetText(text.join("\n"));
  // A changed password on the source page means the user is dropped and created again. The
  // question is answered No, and nothing is sent.
  Responder::instance().message("を削除してから作成し直します", ui::IDNO);
  EXPECT_FALSE(compile(w));
  EXPECT_TRUE(ddl().isEmpty());
  obj->ExecuteSQL("DROP USER U4 CASCADE");
}

TEST_F(UserEditor, OsPrefixGoesInFrontOnce) {
  // The scripted os_authent_prefix value is the prefix that external authentication puts in front
  // of the name.
  server->script("os_authent_prefix", db::sim::Response::rowsOf({"VALUE"}, {{"OPS$"}}));
  TfrmUser* w = open<TfrmUser>(otUser2, "");
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("JOE");
  w->rdoExternally()->click();
  // Choosing external authentication puts the prefix in front of the name.
  EXPECT_EQ(w->txtName()->text(), "OPS$JOE");
  w->rdoPassYes()->click();
  w->rdoExternally()->click();
  // Switching back to password and then to external again does not add a second prefix.
  EXPECT_EQ(w->txtName()->text(), "OPS$JOE");
  // Under external authentication the password field is disabled.
  EXPECT_FALSE(w->txtPassword1()->isEnabled());
  // Without the prefix the user is asked first; No sends nothing.
  w->txtName()->setText("ANN");
  server->clearLog();
  // A name without the prefix leads to a question; the answer No cancels the compile.
  Responder::instance().message("名前の先頭に\"OPS$\"がありません。このまま作成しますか？", ui::IDNO);
  EXPECT_FALSE(compile(w));
  EXPECT_TRUE(ddl().isEmpty());
}

}  // namespace
