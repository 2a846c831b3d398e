#pragma once
// The logon dialog's window: saved connections above, the logon fields below.
#include <QDialog>

#include "app/savedconn.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kx {

class TkxListView;

class TfrmLogonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLogonDlg(QWidget* parent = nullptr);

  TkxListView* lstUserID = nullptr;
  QCheckBox* chkOS = nullptr;
  QLineEdit* txtUserID = nullptr;
  QLineEdit* txtPassword = nullptr;
  QComboBox* cmbDatabase = nullptr;
  QLineEdit* txtComment = nullptr;
  QComboBox* cmbMode = nullptr;
  QComboBox* cmbCharacterSet = nullptr;
  QComboBox* cmbAccessPoint = nullptr;
  QComboBox* cbxPersonalColor = nullptr;
  QCheckBox* chkSave = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QAction *actOk, *actCancel, *actUp, *actDown, *actDel, *actImport, *actWrite, *actRead;

  // The identification colour selected (0x00BBGGRR or the button-face colour).
  quint32 SelectedColor() const;
  void SelectColor(quint32 color);
  void SelectCharSet(const QString& charSet);
  // The saved connections and the net service names; fills the fields from a
  // saved connection that matches the user and database now typed.
  void LoadList();
  // Stores the order, the last logon (after a logon) and, when asked, the
  // connection. False when a password could not go to the keyring.
  bool SaveList(bool afterLogon);
  QList<savedconn::SavedConnection> Items() const;
  void FillFromItem(int row);
  // The row of the entry the user picked; -1 when none is selected.
  int SelectedRow() const;
  void LoadLayout();
  void SaveLayout();
  void UpdateActions();

  void actOkExecute();
  void actUpExecute();
  void actDownExecute();
  void actDelExecute();
  void actWriteExecute();
  void actReadExecute();
  void actImportExecute();

  // Where typing goes first: the first of user, password and database that
  // is still empty (user and password only without OS authentication), or
  // the connect button when all are filled.
  QWidget* FirstEmptyField() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void chkOSClick();
  void colorChosen(int index);
  QList<savedconn::SavedConnection> items_;
  int lastColorIndex_ = 1;
};

// The character sets offered, in list order.
QStringList LogonCharacterSets();

}  // namespace kx
