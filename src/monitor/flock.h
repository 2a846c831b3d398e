#pragma once
// TfrmLock: the lock monitor. Every lock of the instance with its session,
// the locked table, the held and requested modes; blockers and waiters are
// marked, a session can be ended, and a lower pane lists the deadlocks the
// alert logs report.
#include <memory>

#include "monitor/monitorform.h"

class QMenu;
class QSplitter;

namespace kx::db {
class Query;
}

namespace kx::monitor {

class TfrmLock : public TfrmMonitor {
  Q_OBJECT
 public:
  static TfrmLock* ShowWindow(IObjectListWindow* owner);
  ~TfrmLock() override;

  // Columns of the lock list; the last two hold BLOCK and SERIAL#.
  enum {
    colSid, colStatus, colInstance, colUser, colOSUser, colProgram, colCommand, colObject, colOwner, colType,
    colHeld, colRequest, colTime, colBlock, colSerial
  };
  static constexpr int kWrittenColumns = 13;

  TkxListView* lstLock = nullptr;
  TkxListView* lstDeadLock = nullptr;
  QSplitter* splLock = nullptr;
  QWidget* pnlDeadLock = nullptr;
  QToolButton *btnUser = nullptr, *btnBG = nullptr, *btnDeadLock = nullptr;
  QAction *actKill = nullptr, *actRefresh = nullptr, *actExit = nullptr, *actTraceView = nullptr,
          *actSelectFolder = nullptr;
  QAction *actOutputClipboard = nullptr, *actOutputExcel = nullptr, *actClipboardDeadLock = nullptr,
          *actExcelDeadLock = nullptr;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void ShowDeadLockData();
  void btnDeadLockClick();
  void actKillExecute();
  void actSelectFolderExecute();
  void actTraceViewExecute();
  void UpdateActions();

 protected:
  void Bound() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  explicit TfrmLock(IObjectListWindow* owner);
  void build();
  QString chooseFolder(const QString& start);

  std::unique_ptr<db::Query> FqryLock;
};

}  // namespace kx::monitor
