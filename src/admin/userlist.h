#pragma once
// TfrmUserList: the users, profiles and roles of one connection on three
// pages; opens their editors, drops them, expires, locks and unlocks
// accounts and hands users to the export windows.
#include "app/kxforms.h"

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace kx {
class TkxListView;
class TkxStrEdit;
}

namespace kx::admin {

class TfrmUserList : public TkxForm {
  Q_OBJECT
 public:
  // Opens the window for the connection, or brings its open one forward
  // (nullptr then).
  static TfrmUserList* ShowWindow(IObjectListWindow* owner);
  explicit TfrmUserList(QObject* owner, QWidget* parent = nullptr);
  static QString CaptionFor(IObjectListWindow* owner);

  QTabWidget* pagUsrList = nullptr;
  QWidget *tabUser = nullptr, *tabProfile = nullptr, *tabRole = nullptr;
  QWidget* pnlFind = nullptr;
  QToolButton* btnFind = nullptr;
  TkxStrEdit* txtFind = nullptr;
  TkxListView* lstObject = nullptr;
  QToolBar* tolCmd = nullptr;
  QComboBox* cmbDBName = nullptr;
  QMenu* mnuObject = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actNew = nullptr, *actOpen = nullptr, *actScript = nullptr, *actOutputExcel = nullptr, *actOutputClipboard = nullptr, *actOutput = nullptr, *actDelete = nullptr, *actExpire = nullptr, *actLock = nullptr,
          *actUnlock = nullptr, *actExport = nullptr, *actExportdp = nullptr, *actRefresh = nullptr,
          *actExit = nullptr;

  // The image of the active page (3 users, 67 profiles, 68 roles).
  int PageKind() const;
  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbDBNameChange();
  void pagUsrListChange();
  void btnFindClick();
  void UpdateActions();
  void NewObject();
  void OpenSelected();
  void DeleteSelected();
  void AccountChange(int action);  // AccountAction
  void Export(bool dataPump);
  void ScriptOutput();
  void ExcelOutput();
  void ClipboardOutput();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QList<QTreeWidgetItem*> selectedInOrder() const;
  bool FShown = false;
};

}  // namespace kx::admin
