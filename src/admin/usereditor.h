/*
 * Declares TfrmUser, the editor form for one user, built on TfrmAdminEditor and plugged into it by
 * overriding its hooks for querying, showing a row, building CREATE, ALTER and DROP statements,
 * checking input and scripts, and deleting. Open and GetScript are the static entry points, taking
 * the object-list window that owns the connection and the user's name. Its widgets are held in
 * private F-prefixed fields and handed out through read-only accessors. Loaded returns the
 * definition held in FLoaded, while Current builds one on demand.
 */
#pragma once
// The user editor: authentication, tablespaces, profile, lock and expiry,
// quotas per tablespace, and the privilege panels.
#include "admin/admineditor.h"
#include "admin/adminddl.h"

class QGroupBox;
class QLabel;

namespace kx {
class TkxCheckBox;
class TkxComboBox;
class TkxRadioButton;
class TkxStrEdit;
class TkxStringGrid;
}  // namespace kx

namespace kx::admin {

class TfraPrivPanels;

// Each widget accessor returns the stored pointer, so it is null until the form's setup assigns
// it.
class TfrmUser : public TfrmAdminEditor {
  Q_OBJECT
 public:
  static TfrmUser* Open(IObjectListWindow* owner, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream);

  // Computed on each call, unlike Loaded, which returns the stored FLoaded by reference.
  UserDefinition Current() const;
  const UserDefinition& Loaded() const { return FLoaded; }
  bool FQuota() const { return FFQuota; }
  QString OSPrm() const { return FOSPrm; }

  TkxRadioButton* rdoPassYes() const { return FrdoPassYes; }
  TkxRadioButton* rdoExternally() const { return FrdoExternally; }
  TkxRadioButton* rdoGlobally() const { return FrdoGlobally; }
  TkxStrEdit* txtPassword1() const { return FtxtPassword1; }
  TkxStrEdit* txtPassword2() const { return FtxtPassword2; }
  TkxStrEdit* txtExternalName() const { return FtxtExternalName; }
  TkxComboBox* cmbDefault() const { return FcmbDefault; }
  TkxComboBox* cmbTemporary() const { return FcmbTemporary; }
  TkxComboBox* cmbProfile() const { return FcmbProfile; }
  TkxCheckBox* chkSchemaLimited() const { return FchkSchemaLimited; }
  TkxCheckBox* chkLock() const { return FchkLock; }
  TkxCheckBox* chkPass() const { return FchkPass; }
  TkxStringGrid* grdTBS() const { return FgrdTBS; }
  TfraPrivPanels* privs() const { return Fprivs; }

  void rdoPassClick();

  explicit TfrmUser(IObjectListWindow* owner, QWidget* parent = nullptr);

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
  QList<DeleteOption> DeleteOptions() const override;

 private:
  void buildDefine();
  void loadQuotas();
  void applyAuthView();

  TkxRadioButton* FrdoPassYes = nullptr;
  TkxRadioButton* FrdoExternally = nullptr;
  TkxRadioButton* FrdoGlobally = nullptr;
  QLabel* FlblPassword1 = nullptr;
  QLabel* FlblPassword2 = nullptr;
  QLabel* FlblExternalName = nullptr;
  TkxStrEdit* FtxtPassword1 = nullptr;
  TkxStrEdit* FtxtPassword2 = nullptr;
  TkxStrEdit* FtxtExternalName = nullptr;
  TkxComboBox* FcmbDefault = nullptr;
  TkxComboBox* FcmbTemporary = nullptr;
  TkxComboBox* FcmbProfile = nullptr;
  TkxCheckBox* FchkSchemaLimited = nullptr;
  TkxCheckBox* FchkLock = nullptr;
  TkxCheckBox* FchkPass = nullptr;
  TkxStringGrid* FgrdTBS = nullptr;
  TfraPrivPanels* Fprivs = nullptr;
  // Held by value and exposed by const reference through Loaded.
  UserDefinition FLoaded;
  // Starts true until the form sets it otherwise.
  bool FFQuota = true;
  QString FOSPrm;
  // Starts at -1 before any user is shown.
  int FUserId = -1;
};

}  // namespace kx::admin
