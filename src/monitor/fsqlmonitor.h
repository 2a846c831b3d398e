#pragma once
// TfrmSQLMonitor: the real-time SQL monitor. The monitored executions of the
// connection (V$ALL_SQL_MONITOR), newest first or as a top ten by plan cost
// or bytes, narrowed by a filter; below, the plan of the selected execution
// as a tree (V$ALL_SQL_PLAN). The list can refresh itself on a timer.
#include <memory>

#include "monitor/monitorform.h"
#include "monitor/sqlmonitorsql.h"

class QCheckBox;
class QMenu;
class QSplitter;
class QTimer;
class QTreeWidget;

namespace kx::db {
class Query;
}

namespace kx::monitor {

struct TPlanID {
  QString SQL_ID, PLAN_HASH_VALUE, FULL_PLAN_HASH_VALUE;
};

class TfrmSQLMonitor : public TfrmMonitor {
  Q_OBJECT
 public:
  static TfrmSQLMonitor* ShowWindow(IObjectListWindow* owner);
  ~TfrmSQLMonitor() override;

  enum { colSid, colFetches, colCPU, colElapsed, colDisk, colStart, colProgram, colUser, colSQL, colExecId, colSqlId,
         colPlanHash, colFullPlanHash };

  TkxListView* lstSQLList = nullptr;
  QTreeWidget* lstPlan = nullptr;
  QCheckBox *chkExplain = nullptr, *chkAutoRefresh = nullptr;
  QComboBox* cmbInterval = nullptr;
  QToolButton* btnFilter = nullptr;
  QTimer* tmrRefreshSQLList = nullptr;
  QSplitter* spl1 = nullptr;
  QAction *actToolRefresh = nullptr, *actToolExit = nullptr, *actCopySQLList = nullptr, *actExcelSQLList = nullptr,
          *actSQLListCopySQL = nullptr, *actSQLListReport = nullptr, *actSQLListIndexAdviser = nullptr;
  QMenu* popSQLList = nullptr;

  TSQLMonitorFilter FFilter;
  QString FSQLExecID;

  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void RefreshSQLList();
  void LoadPlan(const TPlanID& plan);
  void btnFilterClick();
  void tmrRefreshSQLListTimer() { RefreshSQLList(); }
  void chkAutoRefreshClick();
  void actSQLListReportExecute();
  void UpdateActions();

 protected:
  void Bound() override;

 private:
  explicit TfrmSQLMonitor(IObjectListWindow* owner);
  void build();
  void keepRecentServers();
  void lstSQLListSelectItem();

  std::unique_ptr<db::Query> FqrySQLList, FqryExplan, FqryReport;
};

}  // namespace kx::monitor
