#pragma once
// TfrmJobAttributeMsg: asks which steps of one chain get a new attribute
// value, which attribute and which value. Chain mode (sqlAlterChainStep)
// works on a defined chain's steps, running mode (sqlAlterRunChainStep) on a
// running chain job's steps. It only collects the choice: the caller reads
// Choice() after a Yes and builds and runs the call itself.
//
// Use: construct with the calling window, set L_sOwnerName and L_sChainName
// (chain mode) or L_sJobName (running mode) and L_sSQLType, call ShowData
// with the steps to preselect (one per line), run it through ui::execDialog;
// the result is ui::IDYES, ui::IDNO or ui::IDCANCEL.
#include <QDialog>
#include <QList>

#include "scheduler/model/kxjob.h"
#include "scheduler/windows/historylogic.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kx {
class TfrmObject;
class TkxComboBox;
class TkxForm;
class TkxListView;
class TkxStrEdit;
}  // namespace kx

namespace kx::sched {

class TJobDropCombo;

class TfrmJobAttributeMsg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmJobAttributeMsg(TkxForm* owner);

  QString L_sOwnerName;
  QString L_sChainName;
  QString L_sJobName;
  int L_sSQLType = sqlAlterChainStep;

  // Prepares the dialog for its mode and fills the step lists; the steps
  // named (one per line) start chosen.
  void ShowData(const QString& i_SelectStepList);
  // What the user chose (read after a Yes).
  JobStepAttributeChoice Choice() const;
  // The chosen attribute (rdoChangeAttr's item index).
  int ItemIndex() const;
  void SetItemIndex(int index);

  void btnInsAllClick();
  void btnInsClick();
  void btnDelClick();
  void btnDelAllClick();
  void btnFindClick();
  void btnYesClick();

  QLabel* lblMsg = nullptr;
  QGroupBox* rdoChangeAttr = nullptr;
  QList<QRadioButton*> rdoItems;
  TkxComboBox* cmbAttrValue = nullptr;
  QLabel *lblAttrSchema = nullptr, *lblAttrObject = nullptr, *lblAttrStateValue = nullptr, *lblErrorCode = nullptr;
  TJobDropCombo *cmbAttrSchema = nullptr, *cmbAttrObject = nullptr;
  TkxComboBox* cmbAttrStateValue = nullptr;
  TkxStrEdit* txtErrorCode = nullptr;
  TkxListView *lstSelect = nullptr, *lstAll = nullptr;
  TkxStrEdit* txtFind = nullptr;
  QToolButton *btnFind = nullptr, *btnInsAll = nullptr, *btnIns = nullptr, *btnDel = nullptr, *btnDelAll = nullptr;
  QPushButton *btnYes = nullptr, *btnNo = nullptr, *btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool runningMode() const { return L_sSQLType == sqlAlterRunChainStep; }
  void rdoChangeAttrClick();
  void moveItems(TkxListView* from, TkxListView* to, bool all);

  TfrmObject* fOwnerForm = nullptr;
  QButtonGroup* FGroup = nullptr;
  int FDBVerEx = 0;
};

}  // namespace kx::sched
