/*
 * Declares the editor window for a scheduler database destination, built on the shared object
 * editor. The public widgets hold the agent schema and object, the connect text, the switch and
 * the comment. The protected overrides supply the load query, the row display, a hook after
 * loading, the blank state for a new object and the create and alter statements.
 * CurrentDestination gathers those fields into one TDBConnectInf record.
 */
#pragma once
// TfrmJobDBConnect: the scheduler database destination editor: the agent
// (an external destination), the connect information, the switch and a
// comment.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"
#include "scheduler/windows/jobeditor.h"

class QLabel;

namespace kx {
class TkxCheckBox;
}

namespace kx::sched {

class TfrmJobDBConnect : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobDBConnect* Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode);

  void actDeleteExecute() override;
  TDBConnectInf CurrentDestination(bool fromSnapshots) const;

  QLabel* lblAgtSchema = nullptr;
  TJobDropCombo *cmbAgtSchema = nullptr, *cmbAgtObject = nullptr;
  TkxStrEdit* txtConnect = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobDBConnect(IObjectListWindow* connection, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  // A new destination is saved with a create and an existing one with an alter. No drop comes
  // before the create, and the base delete statement is left empty.
  bool IsCreate() const override { return IsNew(); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override { return QString(); }
  void CheckInput() override;
  void IsNewChanged() override;
  void BeforeStart() override;

 private:
  bool agentOwners() const;  // destinations named with their owner (12.1.0.2 on)
  int dbVerEx() const;
};

}  // namespace kx::sched
