#pragma once
// TfrmScriptOption: the script output options dialog. Before a script run
// ("スクリプト出力", OK "開始") it also edits the connection's script name
// table; from the main menu ("スクリプト出力オプション") only the options.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QToolButton;
class QPushButton;
class QGroupBox;

namespace kx {
class IObjectListWindow;
class TkxComboBox;
class TkxStrEdit;
}  // namespace kx

namespace kx::tools {

// The output path as stored: with one file per object a folder, ending in
// "/"; an empty path stays empty (the default folder).
QString StoredScriptPath(const QString& text, bool oneScript);

class TfrmScriptOption : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmScriptOption(IObjectListWindow* owner, QWidget* parent = nullptr);
  ~TfrmScriptOption() override;

  // The pre-run form: true on "開始" with the output path and name table.
  static bool ShowWindow(IObjectListWindow* owner, QString& path, QString& nameTable);
  // The main-menu form: true on OK.
  static bool ShowWindow();

  IObjectListWindow* OwnerForm = nullptr;
  QCheckBox *chkOneScript = nullptr, *chkDir = nullptr, *chkSameName = nullptr;
  QLabel* lblNameTable = nullptr;
  TkxComboBox* cmbNameTable = nullptr;
  QToolButton* btnNameTable = nullptr;
  QLabel* lblDir = nullptr;
  TkxStrEdit* txtDir = nullptr;
  QToolButton* btnDialog = nullptr;
  QButtonGroup* rdoOwner = nullptr;
  QCheckBox *chkIndex = nullptr, *chkInsert = nullptr;
  QButtonGroup* rdoInsert = nullptr;
  QGroupBox* grpInsert = nullptr;
  QCheckBox *chkListPct = nullptr, *chkListTrn = nullptr, *chkListTBS = nullptr, *chkListStorage = nullptr,
            *chkListCacheLog = nullptr, *chkListViewCol = nullptr, *chkListViewForce = nullptr;
  QCheckBox* chkGrant = nullptr;
  QButtonGroup* rdoGrant = nullptr;
  QGroupBox* grpGrant = nullptr;
  QCheckBox* chkNullLine = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

  void LoadOption();
  void SaveOption();
  void chkOneScriptClick();
  void chkInsertClick();
  void chkGrantClick();
  void cmbNameTableChange();
  void btnNameTableClick();
  void btnDialogClick();
  void btnOkClick();

 private:
  QString database() const;
};

}  // namespace kx::tools
