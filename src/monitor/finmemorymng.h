#pragma once
// TfrmInMemoryMng: the In-Memory manager. For one connection: the pools of
// the In-Memory area with their use, the In-Memory parameters, the
// populated segments with their sizes and compression, the compression
// units, and the objects that carry an In-Memory setting; a parameter can
// be changed, settings removed, objects opened and every list written out.
#include "monitor/dbinfosql.h"
#include "monitor/monitorform.h"

class QLineEdit;
class QMenu;
class QTabWidget;

namespace kx::monitor {

class TfrmInMemoryMng : public TfrmMonitor {
  Q_OBJECT
 public:
  static TfrmInMemoryMng* ShowWindow(IObjectListWindow* owner);
  ~TfrmInMemoryMng() override;

  QAction *actRefresh = nullptr, *actOutput = nullptr, *actOutputExcel = nullptr, *actOutputClipboard = nullptr,
          *actExit = nullptr, *actChangeParams = nullptr, *actOpenObjects = nullptr, *actImCancellation = nullptr;
  QComboBox* cmbSize = nullptr;
  QTabWidget* pagInMemoryMng = nullptr;
  QWidget *tabDB = nullptr, *tabImSegment = nullptr, *tabObjComp = nullptr, *tabIMCU = nullptr, *tabImObjects = nullptr;
  TkxListView *lstDbInfo = nullptr, *lstImParam = nullptr, *lstImSegment = nullptr, *lstImObjComp = nullptr,
              *lstImcu = nullptr, *lstImObject = nullptr;
  QWidget* pnlFind = nullptr;
  QLineEdit* txtFind = nullptr;
  QToolButton* btnFind = nullptr;

  // The type code and the PDB name a row carries beyond its columns.
  static constexpr int kTypeRole = Qt::UserRole + 1;
  static constexpr int kPdbRole = Qt::UserRole + 2;
  static constexpr int kParamTypeRole = Qt::UserRole + 3;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  bool CheckInMemoryArea();
  bool IsMaterializedView(const QString& owner, const QString& objectName);
  void ShowInMemoryArea();
  void ShowParameters();
  void ShowSegments();
  void ShowCompression();
  void ShowImcu();
  void ShowObjectSettings();
  void ChangeParameter();
  void CancelInMemory();
  void OpenSelectedObjects();
  QString GetNoInMemorySQL(const QTreeWidgetItem* row);
  // The list of the active object page; nullptr on the first page.
  TkxListView* ActiveObjectList() const;
  // The list the outputs write: the parameter list on the first page.
  TkxListView* OutputList() const;
  void actOutputClipboardExecute();
  void actOutputExcelExecute();
  void UpdateActions();

 protected:
  void Bound() override {}
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  explicit TfrmInMemoryMng(IObjectListWindow* owner);
  void build();
  void pageChanged();
  void applyPdbColumn(TkxListView* list, int position);
  void loadSegmentList(TkxListView* list, bool compression);
  QString findBind() const;
  bool FOk = false;
  bool FCreating = true;
};

}  // namespace kx::monitor
