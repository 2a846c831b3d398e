#pragma once
// TfrmTrace: the trace file viewer. Shows a server trace file as text and,
// on the 整形出力 page, the report TKPROF makes of it; keeps the TKPROF
// options and, per database, the folder of the last trace file.
#include "app/kxforms.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kx {
class TfrmObject;
class TkxNumEdit;
class TkxStrEdit;
}  // namespace kx

namespace kx::monitor {

struct TkprofSettings;

class TfrmTrace : public TkxForm {
  Q_OBJECT
 public:
  // The viewer of a session's trace file; nullptr when one of that caption
  // was open (it comes forward).
  static TfrmTrace* ShowWindow(TfrmObject* owner, int SID, int Serial);
  // The viewer of a named file.
  static TfrmTrace* ShowWindow(TfrmObject* owner, const QString& FileName);

  QWidget* pnlPersonalColor = nullptr;
  TkxStrEdit* txtTraceFile = nullptr;
  QToolButton* btnTraceFile = nullptr;
  QTabWidget* pagTrace = nullptr;
  QWidget *tabLog = nullptr, *tabTKPROF = nullptr, *tabOption = nullptr;
  QPlainTextEdit *txtLog = nullptr, *txtTKPROF = nullptr;
  QCheckBox *chkTKPROF = nullptr, *chkPlan = nullptr, *chkAggregate = nullptr, *chkSys = nullptr;
  QRadioButton *rdoCurrentUser = nullptr, *rdoSelectUser = nullptr;
  TkxStrEdit *txtUserID = nullptr, *txtPass = nullptr, *txtPlanTable = nullptr, *txtTracePgm = nullptr;
  TkxNumEdit* txtPrint = nullptr;
  QListWidget *lstSelect = nullptr, *lstAll = nullptr;
  QToolButton *btnIns = nullptr, *btnDel = nullptr, *btnTracePgm = nullptr;
  QAction *actRefresh = nullptr, *actExit = nullptr;

  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void pagTraceChange();
  void chkTKPROFClick();
  void chkPlanClick();
  void btnInsClick();
  void btnDelClick();
  // The TKPROF settings the controls hold.
  TkprofSettings Settings() const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TfrmTrace(TfrmObject* owner, const QString& caption);
  void build();
  void putOptions();
  void takeOptions();
  void lookUpTool();
  void loadLog(bool quiet);
  void runTkprof();
  bool traceMissing();
  QString database() const;

  TfrmObject* FOwner = nullptr;
  bool FLoading = false;
};

}  // namespace kx::monitor
