/*
 * Declares the role editor window, a TfrmAdminEditor subclass. It fills in the base editor's hooks
 * for the load query, showing a row, before-start and after-load steps, building create, alter and
 * drop statements, input and script checks, and the delete statement. Static entry points open an
 * editor or write a named role's script to a stream.
 */
#pragma once
// The role editor: how the role is enabled, and the privilege panels.
#include "admin/admineditor.h"
#include "admin/adminddl.h"

namespace kx {
class TkxRadioButton;
class TkxStrEdit;
}  // namespace kx

namespace kx::admin {

class TfraPrivPanels;

class TfrmRole : public TfrmAdminEditor {
  Q_OBJECT
 public:
  static TfrmRole* Open(IObjectListWindow* owner, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream);
  explicit TfrmRole(IObjectListWindow* owner, QWidget* parent = nullptr);

  // Returns a RoleDefinition by value; it is kept separate from FLoaded, the stored definition.
  RoleDefinition Current() const;
  TkxRadioButton* rdoPassNo() const { return FrdoPassNo; }
  TkxRadioButton* rdoPassYes() const { return FrdoPassYes; }
  TkxRadioButton* rdoExternally() const { return FrdoExternally; }
  TkxRadioButton* rdoGlobally() const { return FrdoGlobally; }
  TkxStrEdit* txtPassword1() const { return FtxtPassword1; }
  TkxStrEdit* txtPassword2() const { return FtxtPassword2; }
  TfraPrivPanels* privs() const { return Fprivs; }
  void rdoPassClick();

 protected:
  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BeforeStart() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void CheckInput() override;
  void CheckScript(const QStringList& script, bool onSource) override;
  QString DeleteStatement() const override;

 private:
  // Every control pointer starts null, so its accessor returns null until the editor assigns the
  // widget.
  TkxRadioButton* FrdoPassNo = nullptr;
  TkxRadioButton* FrdoPassYes = nullptr;
  TkxRadioButton* FrdoExternally = nullptr;
  TkxRadioButton* FrdoGlobally = nullptr;
  TkxStrEdit* FtxtPassword1 = nullptr;
  TkxStrEdit* FtxtPassword2 = nullptr;
  TfraPrivPanels* Fprivs = nullptr;
  RoleDefinition FLoaded;
};

}  // namespace kx::admin
