#pragma once
// TfrmJobHistory: the scheduler chains running now on one connection (stop
// whole chains or single steps, change attributes of running steps) and the
// job log narrowed by search conditions. One window per connection.
#include <QList>
#include <memory>
#include <QString>

#include "app/kxforms.h"
#include "scheduler/windows/historylogic.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimeEdit;
class QToolBar;

namespace kx {
class TkxListView;
class TkxStrEdit;
class TkxComboBox;
class TkxCheckBox;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::sched {

class TfrmJobHistory : public TkxForm {
  Q_OBJECT
 public:
  // Opens the history of the connection, or brings its open one forward
  // (nullptr then).
  static TfrmJobHistory* Create(IObjectListWindow* owner);
  ~TfrmJobHistory() override;

  void Reload(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void DBChange(QObject* sender) override;

  void prcJobStop(QAction* i_TargetAction);
  void actlstChangeAttributeExecute();
  // What the log page's search area holds now.
  JobHistorySearch Search() const;

  QToolBar* tolCmd = nullptr;
  QComboBox* cmbDBName = nullptr;
  QWidget* pnlPersonalColor = nullptr;
  QTabWidget* pagObject = nullptr;
  QWidget *tabRunning = nullptr, *tabLog = nullptr;
  TkxListView *lstRunning = nullptr, *lstLog = nullptr;
  QScrollArea* scbLogFind = nullptr;
  QSplitter* splFind = nullptr;
  QMenu* mnuObject = nullptr;
  QAction *actRefresh = nullptr, *actExit = nullptr, *actlstChangeAttribute = nullptr, *actStopChain = nullptr,
          *actStopStep = nullptr;
  TkxComboBox* cmbFindSchema = nullptr;
  TkxStrEdit *txtJobName = nullptr, *txtJobSubName = nullptr, *txtError = nullptr, *txtRecord = nullptr;
  TkxCheckBox *chkJobSubNameNull = nullptr, *chkStatusScceeded = nullptr, *chkStatusFailed = nullptr,
              *chkStatusStopped = nullptr, *chkErrorNull = nullptr;
  TkxCheckBox *chkReqFromDate = nullptr, *chkReqToDate = nullptr, *chkReqDateNull = nullptr;
  TkxCheckBox *chkActualFromDate = nullptr, *chkActualToDate = nullptr, *chkActualDateNull = nullptr;
  QDateEdit *dtpReqFromDate = nullptr, *dtpReqToDate = nullptr, *dtpActualFromDate = nullptr,
            *dtpActualToDate = nullptr;
  QTimeEdit *dtpReqFromTime = nullptr, *dtpReqToTime = nullptr, *dtpActualFromTime = nullptr,
            *dtpActualToTime = nullptr;
  QPushButton* btnFind = nullptr;

  static constexpr int L_SPLITTER_TOP = 253;

 protected:
  explicit TfrmJobHistory(IObjectListWindow* owner);
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildSearchArea(QWidget* area);
  void cmbDBNameChange();
  void loadRunning();
  void loadLog();
  void updateActions();
  void updateSearchControls();
  JobRunningRow runningRow(int index) const;
  QString captionUser() const;
  int dbVerEx() const;

  // Positions of the shown columns (by query column name).
  QList<JobHistoryColumn> FRunningColumns, FLogColumns;
  std::unique_ptr<db::Query> qryList;
  bool FShown = false;
};

}  // namespace kx::sched
