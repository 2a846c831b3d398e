#pragma once
// TfrmTraceExec: switches SQL trace on or off for the whole instance or for
// the sessions picked from a list, on the connection window's SYSDBA trace
// connection, which it closes again when it ends.
#include <QDialog>

class QPushButton;
class QRadioButton;
class QToolButton;

namespace kx {
class TfrmObject;
class TkxListView;
}  // namespace kx

namespace kx::monitor {

// Whether the whole-instance choice can do anything: start it while the
// parameter sql_trace reads FALSE, stop it while it reads TRUE; never below 10.0.
bool TraceAllEnabled(int execMode, const QString& sqlTraceValue, int dbVer);

class TfrmTraceExec : public QDialog {
  Q_OBJECT
 public:
  enum { emStart = 1, emStop = 2 };
  // Runs the whole dialog; execMode 1 starts tracing, 2 stops it.
  static void ShowWindow(TfrmObject* owner, int execMode);

  QRadioButton* rdoTraceAll = nullptr;
  QRadioButton* rdoTraceSession = nullptr;
  QToolButton *btnUser = nullptr, *btnBG = nullptr;
  TkxListView* lstSession = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

  void ShowSessionList();
  void btnOkClick();

 private:
  TfrmTraceExec(TfrmObject* owner, int execMode);
  TfrmObject* FOwner;
  int FExecMode;
};

}  // namespace kx::monitor
