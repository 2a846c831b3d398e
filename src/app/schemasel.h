#pragma once
// Two small dialogs of the object list window: the users the tree shows when
// its filter is the configured list, and the options of the object search.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kx {

class TfrmObject;

// "表示ユーザー設定": the choice is stored per database ("Schema" under
// OBJECTTREE\<database>), one user per line.
class TfrmProject : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProject(QWidget* parent = nullptr);
  // True when the user confirmed and the choice was stored.
  static bool ShowWindow(TfrmObject* AOwner, const QString& ProjectName = QString());

  QListWidget* chkUserList = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  void btnOkClick();
  QStringList Checked() const;
};

// "GREP": the text to look for, which objects and whether case matters.
class TfrmGrep : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmGrep(QWidget* parent = nullptr);
  // True when the search was started; then the three values hold the choice
  // (the text upper-cased unless case matters).
  static bool ShowWindow(QString& GrepWord, int& Mode, bool& CharCase);

  QLineEdit* txtGrepWord = nullptr;
  QButtonGroup* rdoObject = nullptr;
  QCheckBox* chkCharCase = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  void btnOkClick();
};

}  // namespace kx
