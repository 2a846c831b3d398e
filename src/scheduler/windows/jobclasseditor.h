/*
 * Declares the job class editor window, built on TfrmObjectEditor; callers outside the class
 * hierarchy create it through Open, because the constructor is protected. The overrides supply the
 * load query, fill and snapshot the fields, check the log history and build the CREATE and ALTER
 * blocks. Deletion runs through actDeleteExecute, and DeleteStatement returns an empty string.
 */
#pragma once
// TfrmJobClass: the scheduler job class editor (owner SYS): resource
// consumer group, service, logging level, log history and comment.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"

namespace kx {
class TkxComboBox;
class TkxNumEdit;
class TkxStrEdit;
}  // namespace kx

namespace kx::sched {

class TfrmJobClass : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobClass* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void actDeleteExecute() override;
  // true reads the values snapshotted after the load, and false reads the fields as they are now.
  TJobClassInf CurrentClass(bool fromSnapshots) const;

  TkxStrEdit* txtResource = nullptr;
  TkxStrEdit* txtService = nullptr;
  TkxComboBox* cmbLogLevel = nullptr;
  TkxNumEdit* txtLogHistory = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobClass(IObjectListWindow* connection, QWidget* parent = nullptr);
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
  int dbVerEx() const;
};

}  // namespace kx::sched
