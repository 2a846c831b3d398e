#pragma once
// TfrmContainer: a container database as a tree of its pluggable databases,
// their list and properties and the files of one or all of them; opens,
// closes, changes the open mode of, unplugs and drops them, and hands
// creation to the pluggable database dialog.
#include "admin/containerlists.h"
#include "app/kxforms.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {
class TkxListView;
}

namespace kx::admin {

// The option records of the open and unplug dialogs.
struct TPdbOpenOption {
  QString sOpenMode;
  bool bRestricted = false;
};
struct TUnPlugOption {
  QString sOutPutXML;
  bool bDropPdb = true;
};

class TfrmContainer : public TkxForm {
  Q_OBJECT
 public:
  static TfrmContainer* ShowWindow(IObjectListWindow* owner);
  explicit TfrmContainer(QObject* owner, QWidget* parent = nullptr);
  static QString CaptionFor(IObjectListWindow* owner);

  QToolBar* tolCmd = nullptr;
  QTreeWidget* lstDbTree = nullptr;
  QTabWidget* pagContainer = nullptr;
  QWidget *tabDB = nullptr, *tabDataFile = nullptr;
  TkxListView* lstDbInfo = nullptr;
  TkxListView* lstDataFile = nullptr;
  QComboBox* cmbSize = nullptr;
  QComboBox* cmbDBName = nullptr;
  QMenu* popDbTree = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actCreatePdb = nullptr, *actRefresh = nullptr, *actOutput = nullptr, *actOutputExcel = nullptr,
          *actOutputClipboard = nullptr, *actExit = nullptr, *actChangePdbMode = nullptr, *actOpenPdb = nullptr,
          *actClosePdb = nullptr, *actPlugInPdb = nullptr, *actUnPlugPdb = nullptr, *actDeletePdb = nullptr,
          *actClonePdb = nullptr, *actCreateProxyPdb = nullptr;

  // The PDB the actions act on: the selected row of the PDB list, else the tree node.
  QString GetTargetName() const;
  int GetTargetImage() const;

  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbDBNameChange();
  void ShowDbTree();
  void ShowSelected();
  void UpdateActions();
  void OpenPdb();
  void ChangePdbMode();
  void ClosePdb();
  void DeletePdb();
  void UnPlugPdb();
  void ExcelOutput();
  void ClipboardOutput();

  // The dialogs of open/mode change and unplug (objectName "dlgPdbOpen", "dlgPdbUnplug").
  bool ShowOpenDialog(const QString& name, TPdbOpenOption& option);
  bool ShowUnPlugDialog(const QString& name, TUnPlugOption& option);

 private:
  void ShowPdbList();
  void ShowPdbInfo(const QString& name);
  void ShowDataFile(const QString& name);  // empty: every PDB
  TkxListView* visibleList() const;
  void createPdb(int mode, const QString& name);
  QString L_sLastSelPdb;
};

}  // namespace kx::admin
