#pragma once
// A main window and helpers to log on to the stand-in server through the
// logon dialog, for the object list and logon tests.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/frmobject.h"
#include "app/logon.h"
#include "app/mainwin.h"
#include "platform/secrets/secrets.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx::test {

struct LogonInput {
  QString user, password, database;
  bool save = false;
  bool os = false;
};

// Fills the logon dialog and presses "接続"; the dialog's result is returned.
inline int FillLogon(QDialog& d, const LogonInput& in) {
  auto* os = d.findChild<QCheckBox*>(QStringLiteral("chkOS"));
  os->setChecked(in.os);
  if (!in.os) {
    d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->setText(in.user);
    d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(in.password);
  }
  d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->setEditText(in.database);
  d.findChild<QCheckBox*>(QStringLiteral("chkSave"))->setChecked(in.save);
  d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
  return d.result();
}

class ObjListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<FreshStore>();
    keyring = std::make_unique<secrets::ScopedMemoryKeyring>();
    main = std::make_unique<TfrmMain>();
  }
  void TearDown() override {
    main.reset();
    keyring.reset();
    store.reset();
  }
  // Logs on through the dialog; the new window or nullptr.
  TfrmObject* LogonAs(const LogonInput& in) {
    Responder::instance().dialog(QStringLiteral("frmLogon"), [in](QDialog& d) { return FillLogon(d, in); });
    if (!TfrmLogon::ShowWindow()) return nullptr;
    return TfrmLogon::LastCreated();
  }

  std::unique_ptr<FreshStore> store;
  std::unique_ptr<secrets::ScopedMemoryKeyring> keyring;
  std::unique_ptr<TfrmMain> main;
};

}  // namespace kx::test
