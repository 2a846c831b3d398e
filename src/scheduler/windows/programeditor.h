/*
 * Declares the program editor window. Its widgets are public fields created by the constructor,
 * and the window is shown through Open. The protected overrides are the editor framework's hooks
 * for loading, validating and generating create and alter statements, and the private helpers
 * serve them. The two flags at the end carry state between calls: Reload, NoChangeReloads and
 * CompileSucceeded set FReadFlg, and ShowDefine acts on both flags and then clears them.
 */
#pragma once
// TfrmJobProgram: the scheduler program editor. Type and action (a block or
// script, a stored or remote procedure, an executable), switch and comment,
// and the argument definitions; create, change attribute by attribute and
// drop through the scheduler model's calls.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/jobeditor.h"

class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;

namespace kx {
class TkxStringGrid;
class TkxCheckBox;
class TkxRadioButton;
}  // namespace kx

namespace kx::sched {

class TfrmJobProgram : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // Returns nullptr when this owner and name is already open and was brought forward.
  static TfrmJobProgram* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void Reload(QObject* sender = nullptr) override;
  void actDeleteExecute() override;
  void actArgInsertExecute();
  void actArgDeleteExecute();
  void actArgUpExecute();
  void actArgDownExecute();

  // The record the create and alter requests are built from (new, or from
  // the snapshots).
  TProgramInf CurrentProgram(bool fromSnapshots) const;

  TkxComboBox* cmbType = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  TkxStrEdit* txtComment = nullptr;
  QWidget *pnlPLSQL = nullptr, *pnlObject = nullptr, *pnlFile = nullptr, *pnlProcedure = nullptr,
          *pnlRemoto = nullptr;
  TfraMemo* fraPLSQL = nullptr;
  TkxRadioButton *rdoProcedure = nullptr, *rdoPackage = nullptr, *rdoRemote = nullptr;
  QLabel* lblObjPackage = nullptr;
  TJobDropCombo *cmbObjSchema = nullptr, *cmbObjPackage = nullptr, *cmbObjObject = nullptr;
  TkxStrEdit *txtRemote = nullptr, *txtFile = nullptr;
  QToolButton* btnFile = nullptr;
  QWidget* tabArgument = nullptr;
  QWidget *pnlArgProcedure = nullptr, *pnlArgRemoto = nullptr, *pnlArgExecutable = nullptr;
  QLabel* lblArgObjPackage = nullptr;
  TkxStrEdit *txtArgObjSchema = nullptr, *txtArgObjPackage = nullptr, *txtArgObjObject = nullptr,
             *txtArgRemote = nullptr, *txtArgFile = nullptr;
  QToolBar* tolInsDel = nullptr;
  TkxStringGrid* grdArgument = nullptr;
  QAction *actArgInsert = nullptr, *actArgDelete = nullptr, *actArgUp = nullptr, *actArgDown = nullptr;

 protected:
  explicit TfrmJobProgram(IObjectListWindow* connection, QWidget* parent = nullptr);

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
  void showActionPanel();
  void showArgumentHeader();
  void rebuildArguments();
  void finishGrid(int added);
  void selectCell(int col, int row);
  JobProcKind procKind(bool snapshot) const;
  bool actionChanged() const;
  QList<JobArgRow> takenRows() const;
  int storedArgumentCount() const;
  int dbVerEx() const;

  // Starts true so the first ShowDefine loads from the database; ShowDefine clears it.
  bool FReadFlg = true;
  // Set by user edits to the type or action controls outside loading. ShowDefine then rebuilds the
  // argument grid, and CheckInput then runs a page change.
  bool FTypeChange = false;
};

}  // namespace kx::sched
