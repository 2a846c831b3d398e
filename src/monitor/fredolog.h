#pragma once
// TfrmRedoLog: the modal dialog that adds a redo log group or a member to a
// group. On the managed cloud only a group's size is entered and the
// service's package adds it.
#include <QDialog>

#include "monitor/dbinfosql.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kx {
class TfrmObject;
}

namespace kx::monitor {

class TfrmRedoLog : public QDialog {
  Q_OBJECT
 public:
  // Add-group mode; true when the statement ran.
  static bool ShowWindow(TfrmObject* AOwner);
  // Add-member mode for group `Group`.
  static bool ShowWindow(TfrmObject* AOwner, int Group);

  TfrmRedoLog(TfrmObject* owner, int mode, int group);

  TfrmObject* OwnerForm = nullptr;
  int FMode = 1;
  QLineEdit *txtGroup = nullptr, *txtThread = nullptr, *txtFileName = nullptr, *txtSize = nullptr;
  QComboBox* cmbSize = nullptr;
  QCheckBox* chkReuse = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr;

  void btnOkClick();
  TRedoLogInput Input() const;
};

}  // namespace kx::monitor
