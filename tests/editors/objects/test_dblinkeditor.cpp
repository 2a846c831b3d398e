// The database link editor on "<SAMPLE>": the loaded link shows no password
// anywhere, a re-create needs the password again and sends it quoted, the
// owner rule, a new link picks up the database domain, the connection test.
#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/dblinkeditor.h"
#include "editors/objects/objed_fixture.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class DbLinkEditor : public kx::test::ObjEdFixture {
 protected:
  TfrmDBLink* open(int mode = 0) {
    return qobject_cast<TfrmDBLink*>(obj->OpenObject(otDBLink, "SCOTT", "REMOTE.EXAMPLE.COM", mode, false, 0));
  }
};

TEST_F(DbLinkEditor, LoadedLinkIsMaskedAndNeedsItsPasswordAgain) {
  TfrmDBLink* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "DATABASE LINK - SCOTT.REMOTE.EXAMPLE.COM @ " + obj->DatabaseName());
  EXPECT_EQ(w->cmbUser()->currentText(), "SCOTT");
  EXPECT_EQ(w->txtPassword()->text(), QString(10, ' '));
  EXPECT_EQ(w->txtPassword()->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(w->Modified());
  EXPECT_TRUE(w->actOpen()->isEnabled());

  // Definition page: the placeholder is no password.
  w->txtUsing()->setText("REMOTE2");
  Responder::instance().message("パスワードを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
  EXPECT_FALSE(w->actOpen()->isEnabled());  // no test over pending edits

  // The password keeps its case, is quoted when sent and masked in the log.
  w->txtPassword()->setText("Tiger#1");
  accept("^DROP DATABASE LINK REMOTE\\.EXAMPLE\\.COM\\s*$");
  accept("^CREATE DATABASE LINK REMOTE\\.EXAMPLE\\.COM\\s+CONNECT TO SCOTT\\s+IDENTIFIED BY \"Tiger#1\"\\s+USING 'REMOTE2'");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 2) << got.join(" | ").toStdString();
  EXPECT_EQ(got[0], "DROP DATABASE LINK REMOTE.EXAMPLE.COM");
  EXPECT_FALSE(got[1].contains("Tiger#1")) << got[1].toStdString();
  EXPECT_FALSE(w->Modified());
}

TEST_F(DbLinkEditor, SourcePageShowsBlanksAndRunsOnlyWithATypedPassword) {
  TfrmDBLink* w = open(1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  EXPECT_EQ(w->txtSQL()->Lines(), (QStringList{"CREATE DATABASE LINK REMOTE.EXAMPLE.COM", "CONNECT TO SCOTT",
                                               "IDENTIFIED BY \"          \"", "USING 'REMOTE'", "/"}));
  Responder::instance().message("パスワード（IDENTIFIED BY句）を入力してください。");
  EXPECT_THROW(w->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());

  QStringList lines = w->txtSQL()->Lines();
  lines[2] = "IDENTIFIED BY \"pw2\"";
  w->txtSQL()->SetText(lines.join("\n"));
  // The preview shows the script without the password.
  kxOption.ShowDDL = true;
  QString previewed;
  Responder::instance().dialog("frmDDLPreview", [&previewed](QDialog& d) {
    previewed = d.findChild<sqlexec::TSqlMemo*>("txtLog")->Lines().join("\n");
    return int(QDialog::Accepted);
  });
  accept("^DROP DATABASE LINK");
  accept("IDENTIFIED BY \"pw2\"");
  w->Compile();
  EXPECT_FALSE(previewed.contains("pw2")) << previewed.toStdString();
  EXPECT_TRUE(previewed.contains("CREATE DATABASE LINK REMOTE.EXAMPLE.COM"));
  EXPECT_EQ(ddl().size(), 2);
  // Reloaded: the source page is masked again.
  EXPECT_EQ(w->txtSQL()->Lines()[2], "IDENTIFIED BY \"          \"");
}

TEST_F(DbLinkEditor, OtherUsersPrivateLinksCannotChange) {
  server->addDbLink("HR", "HRLINK", "HR", "hrdb");
  // another user's private link shows to a DBA (DBA_DB_LINKS); ALL_DB_LINKS
  // holds only one's own and the public ones
  TfrmObject* dba = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
  ASSERT_NE(dba, nullptr);
  auto* w = qobject_cast<TfrmDBLink*>(dba->OpenObject(otDBLink, "HR", "HRLINK", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtUsing()->text(), "HRDB");
  w->txtPassword()->setText("x");
  Responder::instance().message("他ユーザー所有のデータベースリンクは変更できません。");
  EXPECT_THROW(w->Compile(), EAbort);
  Responder::instance().message("他ユーザー所有のデータベースリンクは変更できません。");
  w->actDeleteExecute();
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(DbLinkEditor, NewLinkTakesTheDomainAndReloads) {
  auto* w = qobject_cast<TfrmDBLink*>(obj->OpenObject(otDBLink, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsNew());
  EXPECT_TRUE(w->chkPublic()->isEnabled());
  w->txtName()->setText("SALES");
  w->cmbUser()->setCurrentText("CURRENT_USER");
  w->txtUsing()->setText("SALESDB");
  accept("^CREATE DATABASE LINK SALES\\s+CONNECT TO CURRENT_USER\\s+USING 'SALESDB'");
  server->script("FROM V\\$PARAMETER WHERE NAME = 'db_domain'", db::sim::Response::rowsOf({"VALUE"}, {{"example.com"}}));
  server->script("FROM ALL_DB_LINKS", db::sim::Response::rowsOf({"USERNAME", "HOST"}, {{"", "SALESDB"}}));
  w->Compile();
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(w->txtName()->text(), "SALES.EXAMPLE.COM");
  EXPECT_EQ(w->windowTitle(), "DATABASE LINK - SCOTT.SALES.EXAMPLE.COM @ " + obj->DatabaseName());
}

TEST_F(DbLinkEditor, QuotedOrOddNamesAreRefused) {
  auto* w = qobject_cast<TfrmDBLink*>(obj->OpenObject(otDBLink, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("A B");
  Responder::instance().message("データベースリンク名には");
  EXPECT_THROW(w->Compile(), EAbort);
  EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(DbLinkEditor, ConnectionTestReportsTheServerError) {
  TfrmDBLink* w = open();
  ASSERT_NE(w, nullptr);
  server->injectError("FROM DUAL@REMOTE\\.EXAMPLE\\.COM", 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
  Responder::instance().message("下記エラーにより接続できません。\r\n\r\nORA-12154");
  w->actOpenExecute();
  server->clearScripts();
  server->script("FROM DUAL@REMOTE\\.EXAMPLE\\.COM", db::sim::Response::rowsOf({"COUNT(*)"}, {{1}}));
  Responder::instance().message("接続可能です。");
  w->actOpenExecute();
}

TEST_F(DbLinkEditor, ScriptOutputIsMasked) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otDBLink, "SCOTT", "REMOTE.EXAMPLE.COM", buf, QString(), QString());
  EXPECT_EQ(QString::fromUtf8(buf.data()),
            "CREATE DATABASE LINK REMOTE.EXAMPLE.COM\r\nCONNECT TO SCOTT\r\nIDENTIFIED BY \"          \"\r\n"
            "USING 'REMOTE'\r\n/\r\n");
}

}  // namespace
