// Logging on: the logon dialog driven as a user would, the command-line
// logon, validation, errors and the values remembered for the next logon.
#include <QTreeWidget>

#include "app/frmlogon.h"
#include "app/savedconn.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::LogonInput;
using test::Responder;

class Logon : public test::ObjListFixture {};

TEST_F(Logon, DialogOpensTheObjectListOfTheConnection) {
  TfrmObject* f = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("オブジェクトリスト - SCOTT @ <SAMPLE>"));
  ASSERT_EQ(main->ObjectWindows().size(), 1);
  EXPECT_EQ(main->ObjectWindows().first(), static_cast<IObjectListWindow*>(f));
  EXPECT_EQ(main->CurrentForm(), f);
  EXPECT_EQ(f->UserName(), QStringLiteral("SCOTT"));
  EXPECT_EQ(f->DatabaseName(), QStringLiteral("<SAMPLE>"));
  EXPECT_GT(f->MYSID(), 0);
  EXPECT_EQ(f->DBVer(), 190300);  // the sample answers VERSION_FULL 19.3.0.0.0
  EXPECT_EQ(f->DBVerEx(), 19030000);
  EXPECT_FALSE(f->DBAMODE());
}

TEST_F(Logon, SecondLogonAddsASecondWindowAndSession) {
  TfrmObject* a = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  TfrmObject* b = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(main->ObjectWindows().size(), 2);
  EXPECT_EQ(main->ConnectionCount(), 2);
  EXPECT_NE(a->MYSID(), b->MYSID());
  EXPECT_EQ(main->CurrentForm(), b);
}

TEST_F(Logon, WrongPasswordShowsTheServerTextAndReopensTheDialog) {
  QString userShownAgain;
  Responder::instance()
      .dialog(QStringLiteral("frmLogon"),
              [](QDialog& d) {
                return test::FillLogon(d, {QStringLiteral("SCOTT"), QStringLiteral("LION"), QStringLiteral("<SAMPLE>")});
              })
      .message(QStringLiteral("ORA-01017"), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
        userShownAgain = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->text();
        d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return d.result();
      });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_EQ(userShownAgain, QStringLiteral("SCOTT"));
  EXPECT_TRUE(main->ObjectWindows().isEmpty());
  EXPECT_TRUE(TfrmObject::Instances().isEmpty());
}

TEST_F(Logon, CommandLineLogsOnWithoutTheDialog) {
  // "/U=scott/TIGER@<SAMPLE>" (the stand-in's passwords are case-sensitive, as
  // Oracle's are): the caption keeps the name as typed, the connection takes
  // the server's spelling.
  ASSERT_TRUE(TfrmLogon::ShowWindow(QStringLiteral("<SAMPLE>"), QStringLiteral("scott"), QStringLiteral("TIGER"), 0,
                                    QString(), false, true, 0));
  TfrmObject* f = TfrmLogon::LastCreated();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("オブジェクトリスト - scott @ <SAMPLE>"));
  EXPECT_EQ(f->UserName(), QStringLiteral("SCOTT"));
  EXPECT_EQ(main->cmbDBName()->itemText(0), QStringLiteral("SCOTT @ <SAMPLE>"));
}

TEST_F(Logon, FailedCommandLineLogonShowsTheDialogWithItsValues) {
  QString user, db;
  Responder::instance()
      .message(QStringLiteral("ORA-01017"), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
        user = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->text();
        db = d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->currentText();
        d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("TIGER"));
        d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        return d.result();
      });
  EXPECT_TRUE(TfrmLogon::ShowWindow(QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("WRONG"), 0,
                                    QString(), false, true, 0));
  EXPECT_EQ(user, QStringLiteral("SCOTT"));
  EXPECT_EQ(db, QStringLiteral("<SAMPLE>"));
  EXPECT_EQ(main->ObjectWindows().size(), 1);
}

TEST_F(Logon, BlankUserIsRefusedAndTheDialogStays) {
  bool stillOpen = false;
  Responder::instance()
      .dialog(QStringLiteral("frmLogon"),
              [&](QDialog& d) {
                test::FillLogon(d, {QStringLiteral("   "), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
                stillOpen = d.result() != QDialog::Accepted;
                d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                return d.result();
              })
      .message(QStringLiteral("ユーザー名を入力して下さい。"), ui::IDOK);
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(stillOpen);
}

TEST_F(Logon, ConnectNeedsUserAndPasswordUnlessOsAuthentication) {
  TfrmLogonDlg d;
  d.txtUserID->setText(QStringLiteral("SCOTT"));
  d.txtPassword->clear();
  EXPECT_FALSE(d.btnOk->isEnabled());
  d.txtPassword->setText(QStringLiteral("x"));
  EXPECT_TRUE(d.btnOk->isEnabled());
  d.chkOS->setChecked(true);
  EXPECT_TRUE(d.txtUserID->text().isEmpty());
  EXPECT_TRUE(d.txtPassword->text().isEmpty());
  EXPECT_FALSE(d.txtUserID->isEnabled());
  EXPECT_TRUE(d.btnOk->isEnabled());
}

TEST_F(Logon, NextDialogOpensWithTheLastLogon) {
  ASSERT_NE(LogonAs({QStringLiteral("HR"), QStringLiteral("HR"), QStringLiteral("<SAMPLE>")}), nullptr);
  QString user, db, charset;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    user = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->text();
    db = d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->currentText();
    charset = d.findChild<QComboBox*>(QStringLiteral("cmbCharacterSet"))->currentText();
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_EQ(user, QStringLiteral("HR"));
  EXPECT_EQ(db, QStringLiteral("<SAMPLE>"));
  EXPECT_EQ(charset, QStringLiteral("UTF8"));
}

TEST_F(Logon, StoredCharSetUtfWithHyphenKeepsTheFirstEntry) {
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(savedconn::DatabaseKey(), true));
    reg.WriteString(QStringLiteral("UserID"), QStringLiteral("SCOTT"));
    reg.WriteString(QStringLiteral("CharSet"), QStringLiteral("UTF-8"));
    reg.WriteString(QStringLiteral("OS"), QStringLiteral("0"));
  }
  QString charset;
  bool os = true;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    charset = d.findChild<QComboBox*>(QStringLiteral("cmbCharacterSet"))->currentText();
    os = d.findChild<QCheckBox*>(QStringLiteral("chkOS"))->isChecked();
    return int(QDialog::Rejected);
  });
  TfrmLogon::ShowWindow();
  EXPECT_EQ(charset, QStringLiteral("UTF8"));
  EXPECT_FALSE(os);
}

TEST_F(Logon, SavedConnectionSurvivesARestartWithItsPasswordInTheKeyring) {
  ASSERT_NE(LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>"), true}), nullptr);
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(savedconn::DatabaseKey() + QStringLiteral("\\DB000")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("UserID")), QStringLiteral("SCOTT"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
  }
  EXPECT_EQ(keyring->keyring().count(), 1);
  // A new run: the store is read again; the dialog offers the connection
  // and fills its password when it is picked.
  main.reset();
  main = std::make_unique<TfrmMain>();
  QStringList listed;
  QString atOpen, password;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstUserID"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      listed << list->topLevelItem(i)->text(0) + QLatin1Char('@') + list->topLevelItem(i)->text(1);
    // The last logon matches the saved connection: its password is filled in.
    atOpen = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text();
    d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->clear();
    list->setCurrentItem(nullptr);
    list->setCurrentItem(list->topLevelItem(0));
    password = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text();
    return int(QDialog::Rejected);
  });
  TfrmLogon::ShowWindow();
  EXPECT_EQ(listed, QStringList{QStringLiteral("SCOTT@<SAMPLE>")});
  EXPECT_EQ(atOpen, QStringLiteral("TIGER"));
  EXPECT_EQ(password, QStringLiteral("TIGER"));
}

TEST_F(Logon, WithoutTheSaveBoxNoConnectionIsStored) {
  ASSERT_NE(LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>"), false}), nullptr);
  EXPECT_TRUE(savedconn::StoredKeyNames().isEmpty());
  EXPECT_EQ(keyring->keyring().count(), 0);
}

TEST_F(Logon, WithoutAKeyringThePasswordIsNotSavedAndTheUserIsTold) {
  keyring->keyring().setAvailable(false);
  Responder::instance().dialog(QStringLiteral("frmLogon"), [](QDialog& d) {
    return test::FillLogon(d, {QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>"), true});
  });
  Responder::instance().message(QStringLiteral("パスワードは保存されませんでした"), ui::IDOK);
  ASSERT_TRUE(TfrmLogon::ShowWindow());
  const auto list = savedconn::LoadList();
  ASSERT_EQ(list.size(), 1);
  EXPECT_TRUE(list[0].Password.isEmpty());
}

TEST_F(Logon, DeleteKeyRemovesTheSavedConnectionAtOnce) {
  savedconn::SavedConnection c;
  c.UserID = QStringLiteral("HR");
  c.Database = QStringLiteral("<SAMPLE>");
  c.Password = QStringLiteral("HR");
  c.KeyName = QStringLiteral("DB000");
  savedconn::WriteConnection(c);
  TfrmLogonDlg d;
  d.LoadList();
  ASSERT_EQ(d.lstUserID->topLevelItemCount(), 1);
  d.lstUserID->setCurrentItem(d.lstUserID->topLevelItem(0));
  d.actDel->trigger();
  EXPECT_EQ(d.lstUserID->topLevelItemCount(), 0);
  EXPECT_TRUE(savedconn::StoredKeyNames().isEmpty());
  EXPECT_EQ(keyring->keyring().count(), 0);
}

}  // namespace
}  // namespace kx

