#pragma once
// TfrmJobStep: one step of a scheduler chain: what it runs (a program, an
// event schedule or another chain), its credential and destination, and its
// five switches. Type and target are fixed once the step exists.
#include "scheduler/windows/chainparteditor.h"

class QGroupBox;

namespace kx {
class TkxCheckBox;
class TkxComboBox;
}  // namespace kx

namespace kx::sched {

class TJobDropCombo;

class TfrmJobStep : public TfrmChainPartEditor {
  Q_OBJECT
 public:
  static TfrmJobStep* Open(IObjectListWindow* connection, const QString& chainOwner, const QString& chain,
                           const QString& name, int openMode);

  void actDeleteExecute() override;
  TChainStepInf CurrentStep(bool fromSnapshots) const;

  TkxComboBox* cmbStepType = nullptr;
  QGroupBox* grpProgram = nullptr;
  TJobDropCombo* cmbProgramSchema = nullptr;
  TJobDropCombo* cmbProgramObject = nullptr;
  TkxCheckBox* chkSkip = nullptr;
  TkxCheckBox* chkPause = nullptr;
  TkxCheckBox* chkPauseBefore = nullptr;
  TkxCheckBox* chkRestartOnRecovery = nullptr;
  TkxCheckBox* chkRestartOnFailure = nullptr;
  QGroupBox* grpCredentioal = nullptr;
  TJobDropCombo* cmbCreSchema = nullptr;
  TJobDropCombo* cmbCreObject = nullptr;
  QGroupBox* grpDestination = nullptr;
  TJobDropCombo* cmbDesSchema = nullptr;
  TJobDropCombo* cmbDesObject = nullptr;

 protected:
  TfrmJobStep(IObjectListWindow* connection, const QString& chain, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void BindQuery(db::Query& q) override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;
  void IsNewChanged() override;
  void BeforeStart() override;

 private:
  void cmbStepTypeChange();
  QStringList targetNames() const;
  QString FLoadedType;  // the type as loaded (the old side of an alter)
};

}  // namespace kx::sched
