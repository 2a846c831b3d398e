#pragma once
// TfrmJob: the scheduler job editor. The definition page (type, action,
// class, run time, style, switches, comment) and the argument page; create,
// change attribute by attribute, run, stop and drop through the scheduler
// model's calls.
#include <QComboBox>
#include <functional>

#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditlogic.h"
#include "controls/kxedits.h"

class QGroupBox;
class QLabel;
class QToolButton;
class QToolBar;

namespace kx {
class TkxStringGrid;
class TkxCheckBox;
class TkxRadioButton;
}  // namespace kx

namespace kx::sched {

// A combo box that refills its items each time it drops down.
class TJobDropCombo : public TkxComboBox {
  Q_OBJECT
 public:
  explicit TJobDropCombo(QWidget* parent = nullptr) : TkxComboBox(parent) {}
  std::function<QStringList()> OnDropDown;
  void showPopup() override;
};

// The look-ups behind the scheduler editors' drop-down lists, on the
// connection of the window.
QStringList JobLookupUsers(TfrmObject* o);
QStringList JobLookupObjects(TfrmObject* o, const QString& schema, const QString& type);
QStringList JobLookupNames(TfrmObject* o, const QString& sql, const QStringList& binds);
// The procedures of a package (subprograms without a function result).
QStringList JobLookupPackageProcedures(TfrmObject* o, const QString& schema, const QString& package);

class TfrmJob : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The window for the job (nullptr when one was already open: it comes
  // forward). An empty name opens a new job of the owner.
  static TfrmJob* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void Reload(QObject* sender = nullptr) override;
  void actDeleteExecute() override;
  void actRunExecute();
  void actStopExecute();
  void actArgInsertExecute();
  void actArgDeleteExecute();
  void actArgUpExecute();
  void actArgDownExecute();

  // The records the create and alter requests are built from (new, old).
  TJobInf CurrentJob(bool fromSnapshots) const;
  JobArgMode ArgMode() const;

  QLabel* lblState = nullptr;
  QLabel* lblArgNum = nullptr;
  TkxComboBox* cmbType = nullptr;
  TkxComboBox* cmbClsSchema = nullptr;
  TJobDropCombo* cmbClsObject = nullptr;
  TkxComboBox* cmbRunTimeType = nullptr;
  QLabel *lblRepeat = nullptr, *lblStDate = nullptr, *lblEdDate = nullptr, *lblCond = nullptr;
  TkxStrEdit *txtRepeat = nullptr, *txtStDate = nullptr, *txtEdDate = nullptr, *txtCond = nullptr;
  QGroupBox *grpQue = nullptr, *grpFileWatcher = nullptr, *grpSchedule = nullptr;
  TJobDropCombo *cmbQueSchema = nullptr, *cmbQueObject = nullptr, *cmbAgent = nullptr;
  TJobDropCombo *cmbFilSchema = nullptr, *cmbFilObject = nullptr, *cmbSchSchema = nullptr, *cmbSchObject = nullptr;
  QLabel* lblStyle = nullptr;
  TkxComboBox* cmbStyle = nullptr;
  TkxCheckBox *chkEnabled = nullptr, *chkAutoDrop = nullptr;
  TkxStrEdit* txtComment = nullptr;
  QWidget *pnlPLSQL = nullptr, *pnlObject = nullptr, *pnlFile = nullptr, *pnlProcedure = nullptr,
          *pnlRemoto = nullptr;
  QGroupBox* grpOption = nullptr;
  TfraMemo* fraPLSQL = nullptr;
  TkxRadioButton *rdoProcedure = nullptr, *rdoPackage = nullptr, *rdoRemote = nullptr, *rdoName = nullptr;
  QLabel* lblObjPackage = nullptr;
  TJobDropCombo *cmbObjSchema = nullptr, *cmbObjPackage = nullptr, *cmbObjObject = nullptr;
  TkxStrEdit *txtRemote = nullptr, *txtFile = nullptr;
  QToolButton* btnFile = nullptr;
  QWidget* tabArgument = nullptr;
  TkxStrEdit* txtFncName = nullptr;
  QToolBar* tolInsDel = nullptr;
  TkxStringGrid* grdArgument = nullptr;
  QAction *actRun = nullptr, *actStop = nullptr;
  QAction *actArgInsert = nullptr, *actArgDelete = nullptr, *actArgUp = nullptr, *actArgDown = nullptr;
  int L_iGridColName = -1, L_iGridColType = -1, L_iGridColDefault = -1, L_iGridColValue = -1;

 protected:
  explicit TfrmJob(IObjectListWindow* connection, QWidget* parent = nullptr);

  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;
  bool NoChangeReloads() const override;
  void CompileSucceeded() override { FReadFlg = true; }
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  void BeforeStart() override;

 private:
  void buildDefine();
  void buildArgumentPage();
  void ClearDefine();
  void loadDefinition();
  void SetRunTimeControls();
  void showActionPanel();
  void setPackageRow(bool shown);
  void OnTypeChange();
  void RadioClick(TkxRadioButton* sender);
  void btnFileClick();
  void rebuildArguments();
  void finishGrid(int added);
  void grdArgumentSelectCell(int col, int row);
  bool actionChangedFromSnapshot() const;
  JobProcKind procKind(bool snapshot) const;
  QList<JobArgRow> gridRows() const;
  JobProcName splitProcedureName(const QString& action) const;
  void appendCall(QStringList& s, int kind, const TJobStructure& job) const;
  int dbVerEx() const;
  QStringList users() const;
  QStringList objectsOf(const QString& schema, const QString& type) const;
  QStringList namesOf(const QString& sql, const QStringList& binds) const;

  bool FReadFlg = true;
  bool FTypeChange = false;
  JobArgMode FGridMode = amNone;
};

}  // namespace kx::sched
