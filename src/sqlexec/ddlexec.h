#pragma once
// The DDL execution window: runs a generated script block by block on one
// connection, logs each block and its outcome, and counts the failures.
// The main window is disabled while it is open. Callers run the script with
// ExecuteAndWait, which returns only when the window is gone and tells them
// whether every block ran and succeeded; they save and reload only then.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace kx {
class IObjectListWindow;
}

namespace kx::sqlexec {

class TSqlMemo;
class DdlBlockRun;

struct TDDLExecResult {
  bool completed = false;   // the script ran to its end
  int failures = 0;         // failed blocks of the whole run (resumptions included)
  bool ok() const { return completed && failures == 0; }
};

class TfrmDDLExec : public QWidget {
  Q_OBJECT
 public:
  // Opens the window and runs the script. Returns the number of failed
  // blocks when the script ran to its end; ends with the silent cancel
  // (EAbort) when a failure stopped it with the stop box ticked, or the
  // user agreed to stop. ASQL is the caller's list: consumed lines leave
  // its front, and it must live until WaitProc returns.
  static int ShowWindow(IObjectListWindow* AOwner, QStringList& ASQL, bool forceStopOnError = false);
  // Returns when no execution window is open any more (waits on its
  // destruction; no polling).
  static void WaitProc();
  // Who answers the window while WaitProc waits, in place of the person at
  // the screen (tests install one to read the log and close or resume the
  // window as a user would; empty: the real user). It runs each time the
  // window waits. One that neither closes nor resumes the window ends the
  // run as a close would (without the stop question), so no wait outlives
  // it. Returns the one installed before.
  using User = std::function<void(TfrmDDLExec&)>;
  static User SetUser(User user);
  // ShowWindow, then WaitProc however it ended.
  static TDDLExecResult ExecuteAndWait(IObjectListWindow* AOwner, QStringList& ASQL);
  // The same with the stop box ticked and locked and no resumption: the run
  // ends at the first failure (a caller that must know which statements ran
  // counts the blocks left in ASQL).
  static TDDLExecResult ExecuteAndWait(IObjectListWindow* AOwner, QStringList& ASQL, bool forceStopOnError);
  // The open window, if any (one at a time).
  static TfrmDDLExec* Instance();
  // The outcome as it stands (updated by resumed runs).
  static TDDLExecResult LastResult();

  ~TfrmDDLExec() override;

  TSqlMemo* txtLog() const { return FtxtLog; }
  QCheckBox* chkErrorStop() const { return FchkErrorStop; }
  QPushButton* btnOK() const { return FbtnOK; }
  QPushButton* btnCancel() const { return FbtnCancel; }
  bool EndProc() const { return FEndProc; }
  bool Closed() const { return FClosed; }
  // The run stopped on a failure and can go on (継続 is enabled).
  bool Halted() const;
  // The log as the window shows it.
  QStringList LogLines() const;

 signals:
  // The window closed; it is freed later.
  void finished();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TfrmDDLExec(IObjectListWindow* AOwner, QStringList& ASQL, QWidget* parent);
  // Runs until the end or a stop; raises EAbort on a stop.
  void RunScript();
  void btnOKClick();
  void AddLog(const QString& line);
  void LoadLayout();
  void SaveLayout();
  // Ends the run and closes without asking (a stand-in user that left the
  // window waiting).
  void CloseUnasked();

  IObjectListWindow* FOwner;
  QStringList& FSQL;
  bool FEndProc = false;
  bool FCancel = false;
  bool FRunning = false;
  bool FClosed = false;
  bool FForceStop = false;
  int FRuns = 0;  // runs started (the first and every resumption)
  TSqlMemo* FtxtLog = nullptr;
  QCheckBox* FchkErrorStop = nullptr;
  QPushButton* FbtnOK = nullptr;
  QPushButton* FbtnCancel = nullptr;
  std::unique_ptr<DdlBlockRun> FRun;
};

// The road of an editor's Compile: the preview (when the option shows it),
// then the execution window, waiting until it is gone. True only when the
// user started the run and every block ran without failure; callers save
// the new source, clear IsNew and reload only then.
bool PreviewAndExecuteDDL(IObjectListWindow* owner, QStringList& sql, const QString& schema,
                          const QString& objName);

}  // namespace kx::sqlexec
