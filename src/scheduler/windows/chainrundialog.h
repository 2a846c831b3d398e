#pragma once
// TfrmJobRunMsg: the question before a chain is started, with how it starts:
// chosen steps, or from the middle with given step states. It reads the
// chain's step names itself; the caller reads the rest after it closes.
// RunChainAsked is the whole road of both callers (chain window, job list).
#include <QDialog>
#include <QList>
#include <QStringList>

#include "scheduler/model/kxjob.h"
#include "scheduler/windows/chainlogic.h"

class QLabel;
class QRadioButton;
class QGroupBox;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

namespace kx {
class IObjectListWindow;
class TkxComboBox;
class TkxListView;
class TkxNumEdit;
class TkxStrEdit;
class TkxStringGrid;
}  // namespace kx

namespace kx::sched {

class TfrmJobRunMsg : public QDialog {
  Q_OBJECT
 public:
  // The step query runs on the connection's main session.
  TfrmJobRunMsg(IObjectListWindow* connection, QWidget* parent = nullptr);

  QString L_sOwnerName;
  QString L_sChainName;
  const QStringList L_sStateList{QString(), QStringLiteral("SUCCEEDED"), QStringLiteral("FAILED")};

  // Fills the dialog for L_sOwnerName / L_sChainName (once).
  void ShowData();
  // 0 "指定したチェーン・ステップを実行する", 1 "チェーンを途中から開始する".
  int RunType() const;
  void SetRunType(int index);
  // The grid's data rows as the caller reads them.
  QList<ChainRunRow> GridRows() const;
  // The start steps of the chosen steps, in list order.
  QStringList SelectedSteps() const;
  // What the caller sends, from the controls (after Yes).
  TRunChainOption RunOption() const;

  void btnYesClick();
  void btnInsClick();
  void btnInsAllClick();
  void btnDelClick();
  void btnDelAllClick();
  void btnFindClick();
  void btnAllStateClick();
  void btnAllErrNoClick();

  QLabel* lblMsg = nullptr;
  QRadioButton* rdoSpecify = nullptr;
  QRadioButton* rdoMiddle = nullptr;
  TkxStrEdit* txtJobName = nullptr;
  QWidget* pnlSpecify = nullptr;
  QWidget* pnlMiddle = nullptr;
  TkxListView* lstSelect = nullptr;
  TkxListView* lstAll = nullptr;
  TkxStrEdit* txtFind = nullptr;
  QToolButton* btnFind = nullptr;
  QPushButton *btnInsAll = nullptr, *btnIns = nullptr, *btnDel = nullptr, *btnDelAll = nullptr;
  TkxComboBox* cmbState = nullptr;
  QPushButton* btnAllState = nullptr;
  TkxNumEdit* txtErrNo = nullptr;
  QPushButton* btnAllErrNo = nullptr;
  TkxStringGrid* grdSelect = nullptr;
  QPushButton *btnYes = nullptr, *btnNo = nullptr, *btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void rdoRunTypeClick();
  // Moves the chosen (or all) items of `from` to `to`, last to first, then
  // sorts `to`.
  static void moveItems(TkxListView* from, TkxListView* to, bool all);

  IObjectListWindow* FConnection;
};

// Asks with the run dialog and, on Yes, runs the chain on the connection;
// reports a failed run with the server's text and a started one. Returns the
// dialog's answer (ui::IDYES, IDNO or IDCANCEL).
int RunChainAsked(IObjectListWindow* connection, QWidget* parent, const QString& owner, const QString& chain);

}  // namespace kx::sched
