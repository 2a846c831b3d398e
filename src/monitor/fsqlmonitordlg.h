#pragma once
// TfrmSQLMonitorDlg: the filter of the real-time SQL monitor — a minimum
// elapsed time, the executing users, words of the statement text, a top ten
// by plan cost or bytes, and plans with a full table scan.
#include <QDialog>

#include "monitor/sqlmonitorsql.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace kx {
class TfrmObject;
}

namespace kx::monitor {

class TfrmSQLMonitorDlg : public QDialog {
  Q_OBJECT
 public:
  // The edited filter after OK; the filter as it was otherwise.
  static TSQLMonitorFilter ShowWindow(QWidget* owner, TfrmObject* connection, const TSQLMonitorFilter& filter);

  QCheckBox* chkElapsed = nullptr;
  QSpinBox* txtElapsed = nullptr;
  QListWidget* chkUsers = nullptr;
  QPlainTextEdit* txtSearchWords = nullptr;
  QCheckBox* chkTop10 = nullptr;
  QRadioButton *rdoTop10Cost = nullptr, *rdoTop10Byte = nullptr;
  QCheckBox* chkAccessFull = nullptr;

  void LoadFilter(const QString& loginUser);
  void SetControlsEnabled();
  void btnOKClick();
  TSQLMonitorFilter FFilter;

 private:
  explicit TfrmSQLMonitorDlg(QWidget* owner);
};

}  // namespace kx::monitor
