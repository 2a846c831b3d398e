#pragma once
// TfrmDBTest: the database load test. A command list runs once in each of
// many sessions started one after another, each a worker thread with its own
// connection; a chart shows the completed sessions and the lock waits over
// time, and for a DBA the workload statistics the server gathered meanwhile.
#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

#include "monitor/dbtestrun.h"
#include "monitor/monitorform.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

class QChartView;
class QLineSeries;

namespace kx::db {
class Query;
}

namespace kx::monitor {

class TDBTestWorker;

class TfrmDBTest : public TfrmMonitor {
  Q_OBJECT
 public:
  static TfrmDBTest* ShowWindow(IObjectListWindow* owner);
  ~TfrmDBTest() override;

  QTabWidget* pagDBTest = nullptr;
  QWidget *tabSetting = nullptr, *tabResult = nullptr, *pnlSQL = nullptr, *pnlExec = nullptr, *pnlCancel = nullptr;
  QSpinBox *txtSesCount = nullptr, *spnTime = nullptr;
  QButtonGroup* rdoUserID = nullptr;
  QLineEdit *txtUserID = nullptr, *txtPassword = nullptr;
  QLabel *lblUserID = nullptr, *lblPassword = nullptr;
  QCheckBox* chkError = nullptr;
  QTableWidget* grdCommand = nullptr;
  QToolButton *btnInsert = nullptr, *btnDelete = nullptr, *btnTrace = nullptr, *btnClear = nullptr;
  QPlainTextEdit* txtLog = nullptr;
  QProgressBar* pgsProc = nullptr;
  QPushButton* btnCancel = nullptr;
  QChartView* chtPerform = nullptr;
  QLineSeries *series0 = nullptr, *series1 = nullptr;
  TkxListView* lstStat = nullptr;
  QWidget* pnlStat = nullptr;
  QAction *actExec = nullptr, *actOutput = nullptr, *actExit = nullptr, *mnuOutputScript = nullptr,
          *mnuOutputExcel = nullptr;
  QMenu* popOutput = nullptr;
  QTimer *TimerSession = nullptr, *TimerStat = nullptr;

  dbtest::TDBTestRun FRun;
  // The millisecond clock of the run (tests put their own).
  std::function<quint32()> Clock;

  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  // The command list: rows 1..n-1 of the grid (the last row is for input).
  QStringList Commands() const;
  void SetCommands(const QStringList& commands);
  void Renumber();
  void grdCommandSetEditText(int row);
  // The ellipsis of a command cell: the long-text editor for that command.
  void grdCommandEditButtonClick(int row);
  void btnInsertClick();
  void btnDeleteClick();
  void btnClearClick();
  void btnTraceClick();
  // Inserts the commands of a script or trace file above the current row.
  void ImportFile(const QString& path);
  void mnuOutputScriptClick();
  void mnuOutputExcelClick();
  void rdoUserIDClick();
  void UpdateActions();

  void actExecExecute();
  void TimerSessionTimer();
  void TimerStatTimer();
  void btnCancelClick();
  void ShowProgress();
  void ShowSystemStats();
  qint64 GetTotalWait();
  // Cancels the run and waits until every worker has ended.
  void StopWorkers();
  int RunningWorkers() const;

 protected:
  bool CanCloseForm() override;

 private:
  explicit TfrmDBTest(IObjectListWindow* owner);
  void build();
  void SetAllEnabled(bool enabled);
  void startWorker(int index, int generation);
  void workerError(int generation, const QString& text);
  void workerDone(int generation);
  friend class TDBTestWorker;

  std::unique_ptr<db::Query> qryStat;
  QList<TDBTestWorker*> FThreads;
  // The run whose workers may go on (-1: none), and the workers not yet ended.
  std::shared_ptr<std::atomic<int>> FGeneration, FUnfinished;
  bool FStatsShown = true;
};

void RegisterDBTestWindow();

}  // namespace kx::monitor
