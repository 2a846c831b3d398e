#pragma once
// TfrmSession: the session monitor. The sessions of the instance above,
// the selected session's statistics, open cursors and objects in use below;
// commands end a session, cancel its SQL, switch its SQL trace and open its
// trace file; every list goes to the clipboard or to a workbook.
#include <memory>

#include "monitor/monitorform.h"

class QMenu;
class QSplitter;
class QTabWidget;

namespace kx {
class TkxStrEdit;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::monitor {

class TfrmSession : public TfrmMonitor {
  Q_OBJECT
 public:
  // Opens the monitor of the connection window's connection, or brings the
  // open one forward (nullptr then).
  static TfrmSession* ShowWindow(IObjectListWindow* owner);
  ~TfrmSession() override;

  // Columns of the session list.
  enum { colSid, colStatus, colInstance, colUser, colSchema, colOSUser, colMachine, colProgram, colSerial, colCommand };

  TkxListView* lstSession = nullptr;
  QSplitter* spl1 = nullptr;
  QTabWidget* pagSession = nullptr;
  QWidget *tabStat = nullptr, *tabCursor = nullptr, *tabAccess = nullptr;
  TkxStrEdit* txtFind = nullptr;
  QToolButton* btnFind = nullptr;
  TkxListView *lstStat = nullptr, *lstCursor = nullptr, *lstAccess = nullptr;
  QToolButton *btnUser = nullptr, *btnBG = nullptr, *btnLock = nullptr, *btnSys = nullptr, *btnPublic = nullptr;
  QAction *actKill = nullptr, *actRefresh = nullptr, *actExit = nullptr;
  QAction *actSQLCancel = nullptr, *actTraceOn = nullptr, *actTraceOff = nullptr, *actTraceView = nullptr;
  QAction *actClipboardSList = nullptr, *actExcelSList = nullptr, *actClipboardSDetail = nullptr,
          *actExcelSDetail = nullptr;
  QAction* mnuOpen = nullptr;
  QMenu* popSession = nullptr;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void ShowStat();
  void ShowCursor();
  void ShowAccess();
  void pagSessionChange();
  void actKillExecute();
  void actSQLCancelExecute();
  void actTraceOnExecute() { traceSwitch(true); }
  void actTraceOffExecute() { traceSwitch(false); }
  void actTraceViewExecute();
  void mnuOpenClick();
  // Availability of the actions (the selection and the lists' rows).
  void UpdateActions();
  // The detail list of the active page.
  TkxListView* DetailList() const;

 protected:
  void Bound() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  explicit TfrmSession(IObjectListWindow* owner);
  void build();
  void traceSwitch(bool on);
  QString selectedSid() const;
  QString selectedSerial() const;

  std::unique_ptr<db::Query> FqrySession, FqryStat, FqryCursor, FqryAccess;
  StatDelta FStatDelta;
};

}  // namespace kx::monitor
