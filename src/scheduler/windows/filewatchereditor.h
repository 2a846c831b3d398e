/*
 * Declares the file watcher editor, a TfrmObjectEditor whose public widgets hold the watcher's
 * fields. Its protected overrides plug loading, blanking, copying, input checks and create/alter
 * building into the base editor. CurrentWatcher turns either the live or the saved values into a
 * TFileWatcherInf. Windows are made only through Open, because the constructor is protected.
 */
#pragma once
// TfrmJobFileWatcher: the scheduler file watcher editor: directory and file
// pattern, credential, destination, minimum size with its unit, the
// steady-state period (or none), the switch and a comment.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditor.h"

class QLabel;
class QToolButton;

namespace kx {
class TkxCheckBox;
class TkxNumEdit;
}  // namespace kx

namespace kx::sched {

class TfrmJobFileWatcher : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobFileWatcher* Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                  int openMode);

  void actDeleteExecute() override;
  // With fromSnapshots true, the values saved by AfterLoad are read instead of the live controls.
  TFileWatcherInf CurrentWatcher(bool fromSnapshots) const;

  TkxStrEdit* txtDirPath = nullptr;
  QToolButton* btnDirPath = nullptr;
  TkxStrEdit* txtFile = nullptr;
  TJobDropCombo *cmbCreSchema = nullptr, *cmbCreObject = nullptr, *cmbDesSchema = nullptr, *cmbDesObject = nullptr;
  QLabel* lblDesSchema = nullptr;
  TkxNumEdit* txtFileMinSize = nullptr;
  TkxComboBox* cmbFileMinSize = nullptr;
  TkxStrEdit* txtFilePeriodValue = nullptr;
  QLabel* lblFilePeriodNull = nullptr;
  // Checked means a steady-state period is set. Unchecked means the period is null and
  // txtFilePeriodValue is hidden.
  TkxCheckBox* chkFilePeriod = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobFileWatcher(IObjectListWindow* connection, QWidget* parent = nullptr);
  QString QuerySQL() const override;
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
  void showPeriod();
  int dbVerEx() const;
};

}  // namespace kx::sched
