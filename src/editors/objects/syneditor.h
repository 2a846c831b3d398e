#pragma once
// The synonym editor: public flag, target owner, type, name and database
// link. A change replaces the synonym (CREATE OR REPLACE), so it is never
// dropped first.
#include "editors/tables/editorskeleton.h"
#include "editors/objects/synddl.h"

namespace kx {
class TkxCheckBox;
}

namespace kx::objeditors {

class TfrmSynonym : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The window (nullptr when one was already open: it comes to the front).
  // The target presets fill a new synonym and mark it modified.
  static TfrmSynonym* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                           const QString& tableSchema = {}, const QString& tableName = {},
                           const QString& objectType = {});
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  // Opens the editor of the object the synonym points to.
  void actOpenExecute();

  SynonymDefinition Current() const;
  TkxCheckBox* chkPublic() const { return FchkPublic; }
  TkxComboBox* cmbTableOwner() const { return FcmbTableOwner; }
  TkxComboBox* cmbType() const { return FcmbType; }
  TkxComboBox* cmbTableName() const { return FcmbTableName; }
  TkxComboBox* cmbDBLink() const { return FcmbDBLink; }
  QAction* actOpen() const { return FactOpen; }

 protected:
  explicit TfrmSynonym(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void BindQuery(db::Query& q) override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool DropsBeforeCreate() const override { return false; }
  void CheckInput() override;
  QString DeleteStatement() const override;
  void CompileSucceeded() override;
  void IsNewChanged() override;

 private:
  void buildDefine();
  void chkPublicClick();

  TkxCheckBox* FchkPublic = nullptr;
  TkxComboBox* FcmbTableOwner = nullptr;
  TkxComboBox* FcmbType = nullptr;
  TkxComboBox* FcmbTableName = nullptr;
  TkxComboBox* FcmbDBLink = nullptr;
  QAction* FactOpen = nullptr;
};

}  // namespace kx::objeditors
