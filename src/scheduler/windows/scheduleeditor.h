#pragma once
// TfrmJobSchedule: the scheduler schedule editor. A repeat interval, an
// event queue with its condition, or a file watcher with its condition;
// start and end dates and a comment. Create, change attribute by attribute
// and drop through the scheduler model's calls.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditor.h"

class QGroupBox;
class QLabel;

namespace kx::sched {

class TfrmJobSchedule : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobSchedule* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void actDeleteExecute() override;
  // The record of the controls (or of their snapshots).
  TScheduleInf CurrentSchedule(bool fromSnapshots) const;

  TkxComboBox* cmbRunTimeType = nullptr;
  QLabel *lblRepeat = nullptr, *lblStDate = nullptr, *lblEdDate = nullptr, *lblCond = nullptr;
  TkxStrEdit *txtRepeat = nullptr, *txtStDate = nullptr, *txtEdDate = nullptr, *txtCond = nullptr;
  QGroupBox *grpQue = nullptr, *grpFileWatcher = nullptr;
  TJobDropCombo *cmbQueSchema = nullptr, *cmbQueObject = nullptr, *cmbAgent = nullptr, *cmbFilSchema = nullptr,
                *cmbFilObject = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobSchedule(IObjectListWindow* connection, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;
  void IsNewChanged() override;
  void BeforeStart() override;
  void ShowDefine() override;

 private:
  void buildDefine();
  void ClearDefine();
  void SetRunTimeControls();
  int dbVerEx() const;
};

}  // namespace kx::sched
