#pragma once
// TfrmPerform: instance-wide statistics of a connection (system, SGA, PGA
// and segment I/O) beside the newest saved snapshots of the same list, as
// saved or as increments; saves and deletes snapshots, writes the active list
// to a workbook, and performs the automatic save at disconnect and exit.
#include <QIcon>
#include <QStringList>
#include <memory>

#include "monitor/monitorform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace kx::db {
class Query;
}

namespace kx::monitor {

class TfrmPerform : public TfrmMonitor {
  Q_OBJECT
 public:
  // Opens the window for the connection or brings its open one forward.
  static TfrmPerform* ShowWindow(IObjectListWindow* owner);
  // The open window of the connection, nullptr when none.
  static TfrmPerform* Find(IObjectListWindow* owner);
  // The automatic save (EAbort when the user cancels).
  static void AutoSave(IObjectListWindow* owner);
  ~TfrmPerform() override;

  QAction *actRefresh = nullptr, *actLog = nullptr, *actSave = nullptr, *actDelete = nullptr, *actOutput = nullptr,
          *actExcel = nullptr, *actExit = nullptr;
  QMenu *popLog = nullptr, *popOutput = nullptr;
  QSpinBox* txtLogCount = nullptr;
  QCheckBox* chkInc = nullptr;
  QTabWidget* pagStat = nullptr;
  QWidget *tabSysStat = nullptr, *tabSGASTAT = nullptr, *tabPGAStat = nullptr, *tabSegStat = nullptr;
  QWidget* pnlFind = nullptr;
  QLineEdit* txtFind = nullptr;
  QWidget* pnlSegStat = nullptr;
  QListWidget* chkShowColumn = nullptr;
  QComboBox *cmbSchema = nullptr, *cmbObjectName = nullptr, *cmbTableSpace = nullptr;
  QButtonGroup* rdoGrouping = nullptr;
  TkxListView *lstSysStat = nullptr, *lstSGAStat = nullptr, *lstPGAStat = nullptr, *lstSegStat = nullptr;

  QStringList ItemList, DescList;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  // Saves the active list as a snapshot; false when nothing was saved.
  bool SaveExecute(bool autoSave);
  void actDeleteExecute();
  void actExcelExecute();
  QString FileNameToDate(const QString& fileName) const;
  // The list of a page and its first history column.
  TkxListView* PageList(int page) const;
  static int FirstHistoryColumn(int page);
  int Grouping() const;
  // The explanation of a list row (its mark key), empty when none.
  QString HintFor(int page, const QTreeWidgetItem* item) const;

 protected:
  bool CanCloseForm() override;

 private:
  explicit TfrmPerform(IObjectListWindow* owner);
  void build();
  QWidget* buildSegPanel();
  void fillPage(int page);
  void fillSegPage();
  void layoutHistory(TkxListView* list, int page, const QString& kind, QStringList* files);
  void fillHistory(TkxListView* list, int page, const QStringList& files, const QList<QTreeWidgetItem*>& items);
  static QString RowKey(int page, const QTreeWidgetItem* item);
  QString MarkKey(int page, const QTreeWidgetItem* item) const;
  void ShowMark(QTreeWidgetItem* item, const QString& name);
  void ShowHint(TkxListView* list, const QString& name);

  std::unique_ptr<db::Query> qryStat;
  QIcon FMark;
  int FShowHintTime = 0;
  bool FHintTimeSet = false;
};

// Registers actAdminPerform and the automatic save.
void RegisterPerformWindow();

}  // namespace kx::monitor
