#pragma once
// TfrmXlsSQL: the option dialog of the Excel output. It loads its controls
// from the options and writes them back on "開始".
#include <QDialog>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QButtonGroup;
class QPushButton;
class QSpinBox;

namespace kx {

class TfrmXlsSQL : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXlsSQL(QWidget* parent = nullptr);
  QLineEdit* txtSaveFile = nullptr;
  QPushButton* btnSaveFile = nullptr;
  QLineEdit* txtSheet = nullptr;
  QLineEdit* txtFormFile = nullptr;
  QPushButton* btnFormFile = nullptr;
  QComboBox* cmbColumn = nullptr;
  QSpinBox* txtRow = nullptr;
  QButtonGroup* rdoExcel = nullptr;
  QButtonGroup* rdoExcelTitle = nullptr;
  QCheckBox* chkRefresh = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  void btnSaveFileClick();
  void btnFormFileClick();
  void btnOkClick();
};

}  // namespace kx
