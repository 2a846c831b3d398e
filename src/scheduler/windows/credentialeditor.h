#pragma once
// TfrmJobCredentials: the scheduler credential editor: user name, password
// (never read back: "****" stands for the stored one), database role,
// Windows domain, the enabled switch from 12.1.0.2, and a comment.
#include "editors/tables/editorskeleton.h"
#include "scheduler/model/kxjob.h"

namespace kx {
class TkxCheckBox;
class TkxComboBox;
class TkxStrEdit;
}  // namespace kx

namespace kx::sched {

class TfrmJobCredentials : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmJobCredentials* Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                  int openMode);

  void actDeleteExecute() override;
  TCredentialInf CurrentCredential(bool fromSnapshots) const;

  TkxStrEdit* txtUserName = nullptr;
  TkxStrEdit* txtPassword = nullptr;
  TkxComboBox* cmbDBRole = nullptr;
  TkxStrEdit* txtWinDomain = nullptr;
  TkxCheckBox* chkEnabled = nullptr;
  TkxStrEdit* txtComment = nullptr;

 protected:
  explicit TfrmJobCredentials(IObjectListWindow* connection, QWidget* parent = nullptr);
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildSourcePage(QStringList& s) override;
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
