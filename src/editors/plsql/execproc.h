#pragma once
// TfrmExecProc: runs a stored program (procedure, function, package member)
// with values the user types into its parameter tree, and shows the values
// after the run, a table function's rows and the DBMS_OUTPUT lines. A debug
// run executes the call on a worker thread in the user's own session while
// the debugger window steps it through DBMS_DEBUG on the background session.
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <memory>

#include "app/kxforms.h"
#include "editors/plsql/runnerlogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace kx {
class TkxTreeView;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::plsql {

class TfrmDebug;
class TfrmExecProc;

// The worker of a debug run: executes the prepared call in the target
// session. Everything it must show is kept for the end handler, which runs
// on the UI thread after the thread body has returned.
class TtrdExec : public QThread {
  Q_OBJECT
 public:
  TtrdExec(TfrmExecProc* OwnerForm, db::Query* Query, bool CanOpen);

  // What the end handler shows, in order, before the result text.
  QString warningText;   // the block caught an error
  QString errorText;     // the call failed (ORA-06543 gives the end message)
  bool debugEnded = false;

 protected:
  void run() override;

 private:
  TfrmExecProc* FOwner;
  db::Query* FQuery;
  bool FCanOpen;
};

class TfrmExecProc : public TkxForm {
  Q_OBJECT
 public:
  // The runner for the program; an open one for the same program and
  // database is brought forward instead (nullptr then).
  static TfrmExecProc* Open(IObjectListWindow* owner, const QString& Schema, const QString& ObjectName,
                            int ObjectType);
  static QString CaptionFor(IObjectListWindow* owner, const QString& Schema, const QString& ObjectName);
  ~TfrmExecProc() override;

  double DebugVersion() const { return FMajor + FMinor / 10.0; }
  TExecStatus ExecStatus = esEndComplite;
  QStringList L_DebugErrors;

  void LoadParameters();
  void btnExecClick();
  void btnDebugClick();
  void ShowResult();
  // The current value of the in-place editor goes into its node.
  void CommitEditor();
  // Selects a node (by its absolute index) and types a value, as the user would.
  void SetParamValue(int absoluteIndex, const QString& value);

  const ParamTree& Tree() const { return FTree; }
  QComboBox* cmbObj() const { return FcmbObj; }
  QWidget* pnlObj() const { return FpnlObj; }
  TkxTreeView* lstParam() const { return FlstParam; }
  QLineEdit* txtParam() const { return FtxtParam; }
  QPlainTextEdit* txtOutput() const { return FtxtOutput; }
  QToolButton* btnExec() const { return FbtnExec; }
  QToolButton* btnDebug() const { return FbtnDebug; }
  QToolButton* btnExit() const { return FbtnExit; }
  TfrmDebug* Debugger() const { return FDebug; }
  TtrdExec* Worker() const { return FWorker; }
  const CallPlan& LastPlan() const { return FPlan; }
  QString SchemaText() const { return FSchema; }
  QString NameText() const { return FName; }
  QString SubProgramText() const;
  TfrmObject* Owner() const { return FOwnerObj; }

  void LoadLayout() override;
  void SaveLayout() override;

 protected:
  TfrmExecProc(QObject* owner, const QString& Schema, const QString& ObjectName, int ObjectType);
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // A debug run's worker uses the window's statement until it ends.
  bool CanCloseForm() override { return !FWorker; }

 private:
  friend class TtrdExec;
  void buildControls();
  void LoadSubPrograms();
  void ProbeDebug();
  void lstParamChange(QTreeWidgetItem* item);
  void placeEditor();
  void fillTree();
  // Prepares qryExec from the plan; false (with the warning shown) when a value cannot be bound.
  bool PrepareCall(bool debug);
  // The statement and binds only (FPlan); false with the warning shown.
  bool PlanCall(bool debug);
  void CompileForDebug(bool recompile, bool dependents);
  QString SetPlscopeSettings(const QString& value);
  void WorkerEnded();
  void reopenMain();

  TfrmObject* FOwnerObj = nullptr;
  int FObjType = 0;
  QString FSchema, FName;
  int FMajor = 0, FMinor = 0;
  ParamTree FTree;
  QList<SubProgram> FSubPrograms;
  QHash<QTreeWidgetItem*, ParamNode*> FNodes;
  QTreeWidgetItem* FPreNode = nullptr;
  CallPlan FPlan;
  std::unique_ptr<db::Query> FqryExec;
  TfrmDebug* FDebug = nullptr;
  TtrdExec* FWorker = nullptr;
  bool FShown = false;

  QToolBar* FtolCmd = nullptr;
  QToolButton *FbtnExec = nullptr, *FbtnDebug = nullptr, *FbtnExit = nullptr;
  QWidget* FpnlPersonalColor = nullptr;
  QComboBox* FcmbSchema = nullptr;
  QLineEdit* FtxtName = nullptr;
  QWidget* FpnlObj = nullptr;
  QComboBox* FcmbObj = nullptr;
  TkxTreeView* FlstParam = nullptr;
  QLineEdit* FtxtParam = nullptr;
  QSplitter* Fspl1 = nullptr;
  QPlainTextEdit* FtxtOutput = nullptr;
};

// Registers the runner with the object list, the workspace pane and the
// source editor.
void RegisterRunner();

}  // namespace kx::plsql
