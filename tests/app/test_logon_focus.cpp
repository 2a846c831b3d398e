// The logon dialog with the focus moving as a user moves it: the list of
// saved connections taking the focus never changes the fields; only picking
// an entry does. Offscreen windows get no focus by themselves, so each test
// activates the dialog and puts the focus on the list explicitly.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "app/frmlogon.h"
#include "app/savedconn.h"
#include "controls/listview.h"
#include "platform/db/sim/simserver.h"
#include "test_objlist_fixture.h"

namespace kx {
namespace {

using test::LogonInput;
using test::Responder;

struct Fields {
  QString user, password, database;
  bool os = false;
};

Fields fieldsOf(QDialog& d) {
  Fields f;
  f.user = d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->text();
  f.password = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text();
  f.database = d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->currentText();
  f.os = d.findChild<QCheckBox*>(QStringLiteral("chkOS"))->isChecked();
  return f;
}

// Shows and activates the dialog and tabs into the list.
bool focusList(QDialog& d) {
  d.show();
  QApplication::setActiveWindow(&d);
  auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstUserID"));
  list->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  return list->hasFocus();
}

class LogonFocus : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    server = db::sim::Server::sample();
    // Two saved connections other than the one the tests log on with.
    save(QStringLiteral("DB000"), QStringLiteral("HR"), QStringLiteral("<SAMPLE>"), QStringLiteral("HR"));
    save(QStringLiteral("DB001"), QStringLiteral("SYSTEM"), QStringLiteral("ORCL"), QString());
  }
  static void save(const QString& key, const QString& user, const QString& db, const QString& password) {
    savedconn::SavedConnection c;
    c.KeyName = key;
    c.UserID = user;
    c.Database = db;
    c.Password = password;
    savedconn::WriteConnection(c);
  }
  std::shared_ptr<db::sim::Server> server;
};

TEST_F(LogonFocus, FocusOnTheListKeepsWhatTheUserTyped) {
  Fields after;
  bool focused = false;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->setText(QStringLiteral("SCOTT"));
    d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("TIGER"));
    d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->setEditText(QStringLiteral("<SAMPLE>"));
    focused = focusList(d);
    after = fieldsOf(d);
    // Nothing is picked, so Delete removes nothing.
    QTest::keyClick(d.findChild<QTreeWidget*>(QStringLiteral("lstUserID")), Qt::Key_Delete);
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return d.result();
  });
  ASSERT_TRUE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(focused);
  EXPECT_EQ(after.user, QStringLiteral("SCOTT"));
  EXPECT_EQ(after.password, QStringLiteral("TIGER"));
  EXPECT_EQ(after.database, QStringLiteral("<SAMPLE>"));
  EXPECT_EQ(TfrmLogon::LastCreated()->UserName(), QStringLiteral("SCOTT"));
  EXPECT_EQ(savedconn::StoredKeyNames().size(), 2);
}

TEST_F(LogonFocus, PickingAnEntryFillsTheFields) {
  Fields after;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    focusList(d);
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstUserID"));
    QTest::keyClick(list, Qt::Key_Down);  // moves onto the second entry and selects it
    after = fieldsOf(d);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_FALSE(after.user.isEmpty());
  EXPECT_TRUE(after.user == QStringLiteral("HR") || after.user == QStringLiteral("SYSTEM"));
}

TEST_F(LogonFocus, AFailedLogonComesBackWithTheValuesEntered) {
  Fields again;
  bool focused = false;
  Responder::instance()
      .dialog(QStringLiteral("frmLogon"),
              [](QDialog& d) {
                return test::FillLogon(d, {QStringLiteral("SCOTT"), QStringLiteral("LION"), QStringLiteral("<SAMPLE>")});
              })
      .message(QStringLiteral("ORA-01017"), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
        focused = focusList(d);
        again = fieldsOf(d);
        return int(QDialog::Rejected);
      });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(focused);
  EXPECT_EQ(again.user, QStringLiteral("SCOTT"));
  EXPECT_EQ(again.password, QStringLiteral("LION"));
  EXPECT_EQ(again.database, QStringLiteral("<SAMPLE>"));
}

TEST_F(LogonFocus, TheNextStartShowsTheLastLogon) {
  ASSERT_NE(LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")}), nullptr);
  main.reset();
  main = std::make_unique<TfrmMain>();
  Fields shown;
  Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
    focusList(d);
    shown = fieldsOf(d);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_EQ(shown.user, QStringLiteral("SCOTT"));
  EXPECT_EQ(shown.database, QStringLiteral("<SAMPLE>"));
}

TEST_F(LogonFocus, AFailedOsLogonComesBackChecked) {
  Fields again;
  Responder::instance()
      .dialog(QStringLiteral("frmLogon"),
              [](QDialog& d) {
                LogonInput in;
                in.database = QStringLiteral("<SAMPLE>");  // the sample has no externally identified user
                in.os = true;
                return test::FillLogon(d, in);
              })
      .message(QStringLiteral("ORA-"), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
        focusList(d);
        again = fieldsOf(d);
        return int(QDialog::Rejected);
      });
  EXPECT_FALSE(TfrmLogon::ShowWindow());
  EXPECT_TRUE(again.os);
  EXPECT_TRUE(again.user.isEmpty());
  EXPECT_EQ(again.database, QStringLiteral("<SAMPLE>"));
}

// Typing goes to the first field still empty, whatever the tab order says.
TEST_F(LogonFocus, TheFirstEmptyFieldTakesTheFocus) {
  struct Case {
    QString database, user, password;
    bool os;
    QString focused;
  };
  const Case cases[] = {
      {QString(), QString(), QString(), false, QStringLiteral("txtUserID")},
      {QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QString(), false, QStringLiteral("txtPassword")},
      {QString(), QStringLiteral("SCOTT"), QStringLiteral("TIGER"), false, QStringLiteral("cmbDatabase")},
      {QString(), QString(), QString(), true, QStringLiteral("cmbDatabase")},
      {QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"), false, QStringLiteral("btnOk")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focused.toStdString());
    QString focused;
    Responder::instance().dialog(QStringLiteral("frmLogon"), [&](QDialog& d) {
      QApplication::setActiveWindow(&d);
      QCoreApplication::processEvents();
      if (QWidget* w = QApplication::focusWidget()) {
        // an editable combo box shows its focus in its line edit
        while (w && w->objectName().isEmpty()) w = w->parentWidget();
        focused = w ? w->objectName() : QString();
      }
      if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty())
        d.grab().save(shots + "/logon-focus-" + c.focused + ".png");
      return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow(c.database, c.user, c.password, 0, QString(), c.os));
    EXPECT_EQ(focused, c.focused);
  }
}

TEST_F(LogonFocus, TheDatabaseIsTypedInUpperCase) {
  TfrmLogonDlg d;
  d.show();
  QApplication::setActiveWindow(&d);
  d.cmbDatabase->setEditText(QString());
  d.cmbDatabase->lineEdit()->setFocus();
  QTest::keyClicks(d.cmbDatabase->lineEdit(), QStringLiteral("orcl"));
  EXPECT_EQ(d.cmbDatabase->currentText(), QStringLiteral("ORCL"));
}

}  // namespace
}  // namespace kx
