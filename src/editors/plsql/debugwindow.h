#pragma once
// TfrmDebug: steps a stored program that the runner executes in the user's
// session, through DBMS_DEBUG on the background session of the same logon:
// the current unit's source with the execution line and breakpoints, the
// call stack and runtime information, and a grid of watched variables.
#include <QWidget>
#include <memory>

#include "editors/plsql/debuglogic.h"

class QAction;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolBar;

namespace kx {
class TfrmObject;
class TkxMemo;
class TkxStringGrid;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::plsql {

class TfrmExecProc;

class TfrmDebug : public QWidget {
  Q_OBJECT
 public:
  // The debugger of a run; nullptr (after the warning) when the background
  // session cannot be connected.
  static TfrmDebug* Create(TfrmExecProc* AOwner, TfrmObject* OwnerForm, const QString& Serial,
                           const QString& SubPrgName);
  ~TfrmDebug() override;

  void ContinueProgram(int BreakFlag);
  // The runner ends the window once its worker has ended.
  void AllowClose() { FAllowClose = true; }

  // Breakpoints and values (the caret line of the source editor).
  void actSetBreakPointExecute();
  void actDeleteBreakPointExecute();
  void actAbortExecute();
  void ReadBreakpoints();
  void MarkBreakpoints();
  void DeleteUnitBreakpoints();
  int GetVariableValue(const QString& Frame, const QString& Name, QString& Value);
  int SetVariableValue(const QString& Frame, const QString& Name, const QString& Value);
  void LoadVariables();
  // A cell edited by the user (the edit has ended); `row` counts the data
  // rows from 0.
  void grdVariableSetEditText(int row, int col);
  // The frame column's drop-down: the package bodies on the call stack.
  QStringList FramePickList() const;

  const TRInfo& RInfo() const { return FRInfo; }
  const TDepthList& Depth() const { return FDepth; }
  const TBreakpoints& ServerBreakpoints() const { return L_wBreakpoints; }
  TkxMemo* txtSource() const { return FtxtSource; }
  QPlainTextEdit* txtLog() const { return FtxtLog; }
  TkxStringGrid* grdVariable() const { return FgrdVariable; }
  QAction* action(const QString& name) const;

 protected:
  TfrmDebug(TfrmExecProc* AOwner, TfrmObject* OwnerForm, const QString& Serial, const QString& SubPrgName);
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormShow();
  void LoadSource(const QString& Owner, const QString& Name);
  void setMark(int line, unsigned short bit, bool on);
  void refreshWatches();
  void ReadLayout();
  void WriteLayout();
  void tmrKeepAliveTimer();
  BreakKey caretKey() const;
  double DebugVersion() const;
  void runBlock(const QString& sql);
  void appendEntryRow();
  QString cell(int row, int col) const;
  void setCell(int row, int col, const QString& text);

  TfrmExecProc* FRunner;
  TfrmObject* FOwner;
  QString FSerial, FSubPrgName;
  TRInfo FRInfo;
  BreakList FBreak;
  TDepthList FDepth;
  TBreakpoints L_wBreakpoints;
  bool FAllowClose = false;
  bool FShownOnce = false;
  bool FFilling = false;
  std::unique_ptr<db::Query> FqryDebug;

  QToolBar* FtolCmd = nullptr;
  QToolBar* FtolBreakPoint = nullptr;
  TkxMemo* FtxtSource = nullptr;
  TkxStringGrid* FgrdVariable = nullptr;
  QPlainTextEdit* FtxtLog = nullptr;
  QSplitter* Fspl1 = nullptr;
  QSplitter* Fspl2 = nullptr;
  QWidget* FpnlPersonalColor = nullptr;
  QTimer* FtmrKeepAlive = nullptr;
  QList<QAction*> FActions;
};

}  // namespace kx::plsql
