#pragma once
// TfrmCSVSQL ("CSV出力"): the option dialog of the CSV output. It loads its
// controls from the options and writes them back on "開始".
#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QButtonGroup;
class QPushButton;
class QSpinBox;

namespace kx {

// What the output dialogs share.
namespace outdlg {
QButtonGroup* Radios(QWidget* parent, QVBoxLayout* lay, const QString& caption, const QStringList& items, int index,
                     const QString& name);
QString FolderOf(const QString& path);
// The file-name and folder checks; false keeps the dialog open.
bool CheckFile(QLineEdit* edit, unsigned icon);
bool ConfirmOverwrite(const QString& path);
QPushButton* Browse(QWidget* parent, QHBoxLayout* row);
// The "read again first" box, then the 開始 / キャンセル row (Cancel rejects).
QCheckBox* RefreshBox(QWidget* parent, QVBoxLayout* lay, bool checked);
QPushButton* StartCancelRow(QDialog* dlg, QVBoxLayout* lay, QPushButton** cancel);
}  // namespace outdlg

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

}  // namespace kx
