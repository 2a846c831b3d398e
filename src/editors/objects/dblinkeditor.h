#pragma once
// The database link editor: public flag, CONNECT TO user (or CURRENT_USER)
// with its password, USING connect string, and the connection test. A link
// is never altered: a change drops and creates it, so its password must be
// typed again. Only the login user's own links and public links change.
#include "editors/objects/dblinkddl.h"
#include "editors/tables/editorskeleton.h"

namespace kx {
class TkxCheckBox;
}

namespace kx::objeditors {

class TfrmDBLink : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmDBLink* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  void Compile(QObject* sender = nullptr) override;
  // The connection test.
  void actOpenExecute();
  void actDeleteExecute() override;

  DbLinkDefinition Current() const;
  TkxCheckBox* chkPublic() const { return FchkPublic; }
  TkxComboBox* cmbUser() const { return FcmbUser; }
  TkxStrEdit* txtPassword() const { return FtxtPassword; }
  TkxStrEdit* txtUsing() const { return FtxtUsing; }
  QAction* actOpen() const { return FactOpen; }

 protected:
  explicit TfrmDBLink(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildSourcePage(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  void CheckInput() override;
  QString DeleteStatement() const override;
  void CompileSucceeded() override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;

 private:
  void buildDefine();
  void chkPublicClick();
  // The login user (USER of the session); empty when it cannot be read.
  QString loginUser();
  // True when the link is the login user's own or public; warns otherwise.
  bool ownerCheck();

  TkxCheckBox* FchkPublic = nullptr;
  TkxComboBox* FcmbUser = nullptr;
  TkxStrEdit* FtxtPassword = nullptr;
  TkxStrEdit* FtxtUsing = nullptr;
  QAction* FactOpen = nullptr;
  DbLinkDefinition FLoaded;
  QString FLoginUser;
};

}  // namespace kx::objeditors
