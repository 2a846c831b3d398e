#pragma once
// TfrmJobGroup: the scheduler group editor. The type (database or external
// destinations, or windows), the ordered member list picked from the
// candidates with a credential stamped on each destination, the switch and a
// comment; create, change the members as whole lists and drop through the
// scheduler model's calls.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditor.h"

class QGroupBox;
class QLabel;
class QToolButton;
class QTreeWidgetItem;

namespace kx {
class TkxCheckBox;
class TkxListView;
}  // namespace kx

namespace kx::sched {

class TfrmJobGroup : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobGroup* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void actDeleteExecute() override;
  // The record of the create and the new side of an alter, from the controls.
  TGroupInf CurrentGroup() const;

  // The two-list buttons, as the user clicks them.
  void btnInsAllClick();
  void btnInsClick();
  void btnDelClick();
  void btnDelAllClick();
  void btnUpTopClick();
  void btnUpClick();
  void btnDownClick();
  void btnDownLastClick();

  TkxComboBox* cmbType = nullptr;
  QGroupBox* grpCredentials = nullptr;
  TJobDropCombo *cmbCreSchema = nullptr, *cmbCreObject = nullptr;
  TkxStrEdit *txtAllFind = nullptr, *txtSelFind = nullptr;
  QToolButton *btnAllFind = nullptr, *btnSelFind = nullptr;
  TkxListView *lstAll = nullptr, *lstSelect = nullptr;
  QToolButton *btnInsAll = nullptr, *btnIns = nullptr, *btnDel = nullptr, *btnDelAll = nullptr;
  QToolButton *btnUpTop = nullptr, *btnUp = nullptr, *btnDown = nullptr, *btnDownLast = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobGroup(IObjectListWindow* connection, QWidget* parent = nullptr);
  void ShowDefine() override;
  void LoadDefinition() override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;
  void CompileSucceeded() override;
  void IsNewChanged() override;
  void BeforeStart() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void typeChanged();
  void LoadCandidates();
  void addMember(const QString& credOwner, const QString& credName, const QString& owner, const QString& name);
  void insertFrom(const QList<QTreeWidgetItem*>& candidates);
  void reorder(const QList<int>& order);
  QList<bool> memberSelection() const;
  bool windowGroupRule() const;
  int dbVerEx() const;

  QString L_sSchema;
  // Where each value sits in an item: -1 the caption, n >= 0 sub-item n.
  int L_iListColAllOwner = -1, L_iListColAllName = 0;
  int L_iListColSelCreOwner = -1, L_iListColSelCreName = 0, L_iListColSelOwner = 1, L_iListColSelName = 2;
};

}  // namespace kx::sched
