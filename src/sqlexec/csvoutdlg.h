#pragma once
// TfrmCSVSQL ("CSV出力") and TfrmXlsSQL (the Excel output settings): the
// option dialogs of the result outputs. Both load their controls from the
// options and write them back on "開始".
#include <QDialog>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QButtonGroup;
class QPushButton;
class QSpinBox;

namespace kx {

class TfrmCSVSQL : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCSVSQL(QWidget* parent = nullptr);
  QLineEdit* txtSaveFile = nullptr;
  QPushButton* btnSaveFile = nullptr;
  QComboBox* cmbEncoding = nullptr;
  QComboBox* cmbLineBreak = nullptr;
  QButtonGroup* rdoTitleIndex = nullptr;
  QButtonGroup* rdoQuotation = nullptr;
  QCheckBox* chkRefresh = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  void btnSaveFileClick();
  void btnOkClick();
};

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
