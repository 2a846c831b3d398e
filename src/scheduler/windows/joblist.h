#pragma once
// TfrmJobList: the scheduler objects of one connection, one tab per kind,
// with a name filter per tab; opens their editors, drops, runs, stops,
// enables and disables the selected objects in one call, copies the list or
// writes it to a workbook.
#include <QList>
#include <QString>

#include "app/kxforms.h"
#include "scheduler/windows/joblistlogic.h"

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
}  // namespace kx

namespace kx::sched {

class TfrmJobList : public TkxForm {
  Q_OBJECT
 public:
  // Opens the list for the connection, or brings its open one forward
  // (nullptr then).
  static TfrmJobList* Create(IObjectListWindow* owner);
  ~TfrmJobList() override;

  QTabWidget* pagJobList = nullptr;
  QToolBar* tolCmd = nullptr;
  QComboBox* cmbDBName = nullptr;
  QMenu* mnuObject = nullptr;
  QMenu* popOutput = nullptr;
  QAction *actNew = nullptr, *actOpen = nullptr, *actDelete = nullptr, *actRun = nullptr, *actStop = nullptr,
          *actRefresh = nullptr, *actShowHist = nullptr, *actExit = nullptr, *actEnable = nullptr,
          *actDisable = nullptr, *actOutput = nullptr, *actOutputExcel = nullptr, *actOutputClipboard = nullptr;

  // The tab of a kind, its list and its find box.
  QWidget* Tab(int kind) const;
  TkxListView* List(int kind) const;
  TkxStrEdit* FindBox(int kind) const;
  int ActiveKind() const;
  TkxListView* ActiveList() const;
  // The schema the lists show: the session's user as the server names it.
  QString SessionUser() const { return FUser; }

  void Reload(QObject* sender = nullptr) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  void cmbDBNameChange();
  void btnFindClick();
  void UpdateActions();
  void actNewExecute();
  void actOpenExecute();
  void actDeleteExecute();
  void actRunExecute();
  void actStopExecute();
  void actEnableExecute();
  void actDisableExecute();
  void actShowHistExecute();
  void actOutputClipboardExecute();
  void actOutputExcelExecute();

 protected:
  explicit TfrmJobList(IObjectListWindow* owner);
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct TabControls {
    int kind = 0;
    QWidget* tab = nullptr;
    TkxListView* list = nullptr;
    TkxStrEdit* find = nullptr;
    QToolButton* findButton = nullptr;
  };
  const TabControls* active() const;
  QList<QTreeWidgetItem*> selectedInOrder() const;
  // Fills the request with the selected rows; false when Escape ended the
  // walk (nothing is sent then).
  bool gather(TJobStructure& job, int kind) const;
  void runRequest(int request, const TJobStructure& job);
  void applyTabVisibility();
  int dbVerEx() const;
  void readSessionUser();

  QList<TabControls> FTabs;
  QString FUser;
  bool FShown = false;
};

}  // namespace kx::sched
