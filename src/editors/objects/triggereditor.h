#pragma once
// The trigger editor: firing conditions above the body, the compile errors
// below it. A trigger is created or replaced (never dropped first); the
// script runs as statements, then the trigger's compile errors are listed
// and a double-click on one moves the caret to it.
#include "editors/tables/editorskeleton.h"
#include "editors/objects/triggerddl.h"

class QGroupBox;
class QListWidget;
class QToolButton;

namespace kx {
class TkxCheckBox;
class TkxRadioButton;
class TfraMemo;
}  // namespace kx

namespace kx::objeditors {

class TfrmTrigger : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // tableName presets the table of a new trigger.
  static TfrmTrigger* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                           const QString& tableName = {});
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  void Compile(QObject* sender = nullptr) override;
  void lstErrorDblClick();
  // The column picker for UPDATE OF.
  void btnFieldClick();

  TriggerDefinition Current() const;
  int HeaderCount() const { return FHeaderCount; }

  TkxComboBox* cmbTableOwner() const { return FcmbTableOwner; }
  TkxComboBox* cmbTableName() const { return FcmbTableName; }
  TkxRadioButton* rdoBefore() const { return FrdoBefore; }
  TkxRadioButton* rdoAfter() const { return FrdoAfter; }
  TkxRadioButton* rdoInstead() const { return FrdoInstead; }
  TkxCheckBox* chkInsert() const { return FchkInsert; }
  TkxCheckBox* chkDelete() const { return FchkDelete; }
  TkxCheckBox* chkUpdate() const { return FchkUpdate; }
  TkxStrEdit* txtUpdCol() const { return FtxtUpdCol; }
  TkxStrEdit* txtOld() const { return FtxtOld; }
  TkxStrEdit* txtNew() const { return FtxtNew; }
  TkxCheckBox* chkRow() const { return FchkRow; }
  TkxStrEdit* txtWhen() const { return FtxtWhen; }
  TEditor* txtBody() const { return FtxtBody; }
  QListWidget* lstError() const { return FlstError; }
  QToolButton* btnField() const { return FbtnField; }

 protected:
  explicit TfrmTrigger(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildSourcePage(QStringList& s) override;
  void BuildDrop(QStringList&) override {}
  void BuildLoadedCreate(QStringList& s) override { BuildCreate(s); }
  bool DropsBeforeCreate() const override { return false; }
  QString DeleteStatement() const override;
  void IsNewChanged() override;
  void PageShown() override;

 private:
  void buildDefine();
  void chkUpdateClick();
  void chkRowClick();
  bool ShowError();
  bool existsNow();

  QGroupBox* FgrpHead = nullptr;
  TkxComboBox* FcmbTableOwner = nullptr;
  TkxComboBox* FcmbTableName = nullptr;
  TkxRadioButton* FrdoBefore = nullptr;
  TkxRadioButton* FrdoAfter = nullptr;
  TkxRadioButton* FrdoInstead = nullptr;
  TkxCheckBox* FchkInsert = nullptr;
  TkxCheckBox* FchkDelete = nullptr;
  TkxCheckBox* FchkUpdate = nullptr;
  TkxStrEdit* FtxtUpdCol = nullptr;
  QWidget* FlblUpdCol = nullptr;
  TkxStrEdit* FtxtOld = nullptr;
  TkxStrEdit* FtxtNew = nullptr;
  TkxCheckBox* FchkRow = nullptr;
  TkxStrEdit* FtxtWhen = nullptr;
  QWidget* FlblWhen = nullptr;
  TEditor* FtxtBody = nullptr;
  TfraMemo* FfraBodyMemo = nullptr;
  QListWidget* FlstError = nullptr;
  QToolButton* FbtnField = nullptr;
  int FHeaderCount = 0;
};

}  // namespace kx::objeditors
