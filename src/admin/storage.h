#pragma once
// TfrmStorage: the tablespaces, rollback segments, data files and directories
// of one connection on four pages, with their sizes in a chosen unit and
// usage bars; opens their editors, switches them online or offline, shrinks,
// drops and scripts them, and copies the list out.
#include <QList>

#include "admin/storagelists.h"
#include "app/kxforms.h"

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;

namespace kx {
class TkxListView;
}

namespace kx::admin {

class TfrmStorage : public TkxForm {
  Q_OBJECT
 public:
  // Opens the window for the connection, or brings its open one forward
  // (nullptr then).
  static TfrmStorage* ShowWindow(IObjectListWindow* owner);
  explicit TfrmStorage(QObject* owner, QWidget* parent = nullptr);
  static QString CaptionFor(IObjectListWindow* owner);

  QToolBar* tolCmd = nullptr;
  QComboBox* cmbSize = nullptr;
  QComboBox* cmbDBName = nullptr;
  QTabWidget* pagStorage = nullptr;
  QWidget *tabTBS = nullptr, *tabRBS = nullptr, *tabFile = nullptr, *tabDir = nullptr;
  TkxListView* lstObject = nullptr;
  QMenu* mnuObject = nullptr;
  QMenu* mnuColList = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actNew = nullptr, *actOpen = nullptr, *actOutput = nullptr, *actOutputExcel = nullptr,
          *actOutputClipboard = nullptr, *actScript = nullptr, *actOnline = nullptr, *actOffline = nullptr,
          *actShrink = nullptr, *actRefresh = nullptr, *actDelete = nullptr, *actExit = nullptr;

  // The image of the active page (69, 70, 71, 72).
  int PageKind() const;
  // The column table of a page, as the window keeps it.
  QList<StorageColumn>& Columns(int page);
  // The tag of a list column.
  int ColumnTag(int column) const;
  // The tablespace of a data file row.
  static QString RowTablespace(const QTreeWidgetItem* item);

  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbDBNameChange();
  void UpdateActions();
  void NewObject();
  void OpenSelected();
  void ChangeStatus(bool online);
  void ShrinkSelected();
  void DeleteSelected();
  void ScriptOutput();
  void ExcelOutput();
  void ClipboardOutput();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QList<QTreeWidgetItem*> selectedInOrder() const;
  void storeColumnWidths();
  void placeList();
  bool undoManagedAutomatically();
  void fillRow(QTreeWidgetItem* it, int page, const QStringList& fields, const QString& unit);
  QList<StorageColumn> FTBSCol, FRBSCol, FFILECol, FDIRCol;
  QList<int> FColTags;
  int FPage = spTablespaces;
  bool FShown = false;
};

}  // namespace kx::admin
