#pragma once
// TfrmUserCommand: the editor of the user commands, one document each in the
// common data folder. Closing it rebuilds the command menus.
#include <QDialog>

class QAction;
class QCheckBox;
class QKeySequenceEdit;
class QListWidget;
class QPlainTextEdit;

namespace kx {
class TkxNumEdit;
class TkxStrEdit;
}  // namespace kx

namespace kx::tools {

class TfrmUserCommand : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUserCommand(QWidget* parent = nullptr);
  ~TfrmUserCommand() override;
  // Shows the editor modally, then rebuilds the main window's command menus.
  static void ShowWindow();

  QAction *actSave = nullptr, *actAdd = nullptr, *actDelete = nullptr, *actRefresh = nullptr, *actExit = nullptr;
  QListWidget* lstCommand = nullptr;
  TkxStrEdit* txtName = nullptr;
  TkxNumEdit* txtSeq = nullptr;
  QKeySequenceEdit* hotCommand = nullptr;
  QCheckBox *chkDialog = nullptr, *chkSQLWindow = nullptr, *chkError = nullptr;
  QPlainTextEdit* txtSQL = nullptr;

  // False when the first command could not be shown.
  bool LoadCommandList();
  void SortCommandList();
  bool LoadCommand();
  bool SaveCommand();
  void lstCommandClick();
  void actAddExecute();
  void actDeleteExecute();
  void actRefreshExecute();
  void updateActions();
  bool Modified() const { return FModified; }
  int ShortCutValue() const;
  void SetShortCutValue(int code);

 protected:
  void done(int r) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool askSaveOnClose();
  void setModified() {
    FModified = true;
    updateActions();
  }
  QString folder() const;
  int FBIndex = -1;
  bool FModified = false;
  bool FLoading = false;
  QString FLoadedName;
};

}  // namespace kx::tools
