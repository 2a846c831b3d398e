#pragma once
// A private settings store, keyring and folders for a window benchmark: the
// run never touches the user's own.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>

#include "platform/registry/registry.h"

namespace kx::bench {

inline void IsolateEnvironment(const QTemporaryDir& root) {
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString p = root.path() + QLatin1Char('/') + QString::fromLatin1(v).toLower();
    QDir().mkpath(p);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(v, p.toUtf8());
  }
  qputenv("HOME", (root.path() + QStringLiteral("/home")).toUtf8());
  qputenv("KX_KEYRING", "memory");
  QDir().mkpath(root.path() + QStringLiteral("/home"));
  regstore::setPath(root.path() + QStringLiteral("/registry.db"));
}

// Logs on through the logon dialog as a user would; returns the dialog's result.
inline int AnswerLogon(QDialog& d, const QString& user, const QString& password, const QString& database) {
  d.findChild<QCheckBox*>(QStringLiteral("chkOS"))->setChecked(false);
  d.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->setText(user);
  d.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(password);
  d.findChild<QComboBox*>(QStringLiteral("cmbDatabase"))->setEditText(database);
  d.findChild<QCheckBox*>(QStringLiteral("chkSave"))->setChecked(false);
  d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
  return d.result();
}

}  // namespace kx::bench
