// Logging on with operating-system authentication: the stand-in maps such a
// logon to OPS$KX when the server has that user (identified externally).
#include <QTreeWidget>

#include "app/savedconn.h"
#include "common/kxreg.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::LogonInput;
using test::Responder;

const QString kOsDb = QStringLiteral("KXOSAUTH");
const QString kOsUser = QStringLiteral("OPS$KX");

// SetUp adds OPS$KX with no password to a sample server and registers that server under KXOSAUTH;
// TearDown unregisters it after the fixture's own teardown.
class OsLogon : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    server = db::sim::makeSampleServer();
    db::sim::UserDef u;
    u.name = kOsUser;  // no password: only an operating-system logon reaches it
    server->addUser(u);
    db::sim::Server::registerDatabase(kOsDb, server);
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(kOsDb);
  }
  // Builds a logon input with OS authentication on and no user or password; save asks for the
  // connection to be saved.
  static LogonInput os(const QString& database, bool save = false) {
    LogonInput in;
    in.database = database;
    in.os = true;
    in.save = save;
    return in;
  }
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(OsLogon, OpensTheObjectListAsTheMappedUser) {
  TfrmObject* f = LogonAs(os(kOsDb));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->UserName(), kOsUser);
  EXPECT_EQ(f->DatabaseName(), kOsDb);
  EXPECT_GT(f->MYSID(), 0);
  EXPECT_FALSE(f->DBAMODE());
  EXPECT_EQ(main->ObjectWindows().size(), 1);
  // The background connection was opened without any password parameter.
  EXPECT_EQ(f->dbsBG().params().value(QStringLiteral("Password")), QString());
  // Every statement of the logon ran as the mapped user.
  const auto log = server->log();
  ASSERT_FALSE(log.empty());
  // The server logs the user of every statement, and each one must be the mapped user.
  for (const auto& s : log) EXPECT_EQ(s.user, kOsUser) << s.sql.toStdString();
}

TEST_F(OsLogon, CheckingTheBoxDropsTheTypedUserAndPassword) {
  bool userEnabled = true, passwordEnabled = true, okEnabled = false;
  QString user, password;
  // SCOTT and TIGER are typed before the box is checked. Checking the box must then empty and
  // disable both fields, while OK stays enabled even with no user.
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    auto* txtUser = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"));
    auto* txtPassword = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    txtUser->setText(QStringLiteral("SCOTT"));
    txtPassword->setText(QStringLiteral("TIGER"));
    d.findChild<QCheckBox*>(QStringLiteral("chkOS"))->setChecked(true);
    userEnabled = txtUser->isEnabled();
    passwordEnabled = txtPassword->isEnabled();
    user = txtUser->text();
    password = txtPassword->text();
    okEnabled = d.findChild<QPushButton*>(QStringLiteral("btnOk"))->isEnabled();
    d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->setEditText(kOsDb);
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return d.result();
  });
  ASSERT_TRUE(TfrmLogon::ShowWindow());
  EXPECT_FALSE(userEnabled);
  EXPECT_FALSE(passwordEnabled);
  EXPECT_TRUE(user.isEmpty());
  EXPECT_TRUE(password.isEmpty());
  EXPECT_TRUE(okEnabled);
  ASSERT_NE(TfrmLogon::LastCreated(), nullptr);
  // The window created by this logon reports the mapped user, not the SCOTT that was typed.
  EXPECT_EQ(TfrmLogon::LastCreated()->UserName(), kOsUser);
}

TEST_F(OsLogon, ServerWithoutTheMappedUserRefusesAndTheDialogComesBackChecked) {
  // The ordinary sample has no OPS$KX.
  bool osAgain = false;
  // First the dialog is filled for an OS logon to the sample server, and the ORA-01017 message is
  // acknowledged. The dialog then reopens; its handler records whether the box is still checked
  // and cancels.
  Responder::instance()
      .dialog(QStringLiteral("frmLogon"), [](QDialog& d) { return test::FillLogon(d, os(QStringLiteral("<SAMPLE>"))); })
      .message(QStringLiteral("ORA-01017"), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
        osAgain = d.findChild<QCheckBox*>(QStringLiteral("chkOS"))->isChecked();
        d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return d.result();
      });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(osAgain);
  EXPECT_TRUE(main->ObjectWindows().isEmpty());
  EXPECT_TRUE(TfrmObject::Instances().isEmpty());
}

TEST_F(OsLogon, TheMappedUserCannotLogOnWithAPassword) {
  // Identified externally: neither an empty nor any other password opens it.
  for (const QString& password : {QString(), QStringLiteral("x")}) {
    db::Connection c;
    c.params().add(QStringLiteral("User_Name=") + kOsUser);
    c.params().add(QStringLiteral("Password=") + password);
    c.params().add(QStringLiteral("Database=") + kOsDb);
    try {
      c.open();
      // Reaching this line means the open succeeded, which fails the test.
      ADD_FAILURE() << "logged on with password '" << password.toStdString() << "'";
    } catch (const db::EOCINativeException& e) {
      EXPECT_EQ(e.code(), 1017) << e.what();
    }
  }
}

TEST_F(OsLogon, SavedOsConnectionReopensWithTheBoxChecked) {
  ASSERT_NE(LogonAs(os(kOsDb, true)), nullptr);
  const QList<savedconn::SavedConnection> saved = savedconn::LoadList();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(saved.first().osAuth());
  EXPECT_TRUE(saved.first().UserID.isEmpty());
  EXPECT_EQ(saved.first().Database, kOsDb);
  // An OS-authenticated entry keeps no password, so nothing is stored in the keyring.
  EXPECT_EQ(keyring->keyring().count(), 0);  // nothing secret to keep

  // The next dialog opens with the last logon: OS authentication, no user;
  // picking the saved item after unchecking checks the box again.
  bool osAtOpen = false, osAfterPick = false;
  QString userAtOpen = QStringLiteral("?");
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    auto* chk = d.findChild<QCheckBox*>(QStringLiteral("chkOS"));
    osAtOpen = chk->isChecked();
    userAtOpen = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->text();
    chk->setChecked(false);
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstUserID"));
    // Clearing the current item first makes picking item 0 a real change, so the list's change
    // handling runs even if item 0 was already current.
    list->setCurrentItem(nullptr);
    list->setCurrentItem(list->topLevelItem(0));
    osAfterPick = chk->isChecked();
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return d.result();
  });
  ASSERT_TRUE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(osAtOpen);
  EXPECT_TRUE(userAtOpen.isEmpty());
  // Picking the saved OS entry checks the box again after it was unchecked by hand.
  EXPECT_TRUE(osAfterPick);
  ASSERT_NE(TfrmLogon::LastCreated(), nullptr);
  EXPECT_EQ(TfrmLogon::LastCreated()->UserName(), kOsUser);
}

}  // namespace
}  // namespace kx
