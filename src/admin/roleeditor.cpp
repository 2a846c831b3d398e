/*
 * Builds the role editor: an authentication group with four radio buttons and two password boxes
 * sits above a TfraPrivPanels privilege frame. ShowRow sets the radios from PASSWORD_REQUIRED and
 * loads the grantee's privileges, and AfterLoad saves the baseline and snapshots Current() into
 * FLoaded. The CREATE script combines the role with its roles, system privileges and object
 * privileges; ALTER covers the role and its role and system privilege changes only. CheckInput
 * checks the passwords on the define page, and CheckScript refuses an empty IDENTIFIED BY and asks
 * before an existing role is recreated from source.
 */
#include "admin/roleeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "admin/privpanels.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

}  // namespace

TfrmRole::TfrmRole(IObjectListWindow* owner, QWidget* parent) : TfrmAdminEditor(owner, AdminKind(QStringLiteral("ROLE"), QStringLiteral("ROLE"), otRole), parent) {
  BuildFrame();
  resize(933, 406);
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);
  auto* grp = new QGroupBox(QStringLiteral("認証方法"), page);
  grp->setObjectName(QStringLiteral("grpAuth"));
  auto* g = new QGridLayout(grp);
  auto radio = [grp](const QString& text, const char* name) {
    auto* r = new TkxRadioButton(text, grp);
    r->setObjectName(QLatin1String(name));
    return r;
  };
  FrdoPassNo = radio(QStringLiteral("無し"), "rdoPassNo");
  FrdoPassYes = radio(QStringLiteral("パスワード認証"), "rdoPassYes");
  FrdoExternally = radio(QStringLiteral("外部認証"), "rdoExternally");
  FrdoGlobally = radio(QStringLiteral("グローバル認証"), "rdoGlobally");
  FrdoPassNo->setChecked(true);
  // Password boxes are upper-cased, masked and disabled until the password radio is chosen.
  auto pass = [grp](const char* name) {
    auto* e = new TkxStrEdit(grp);
    e->setObjectName(QLatin1String(name));
    e->SetCharCase(ecUpperCase);
    e->setEchoMode(QLineEdit::Password);
    e->setEnabled(false);
    return e;
  };
  FtxtPassword1 = pass("txtPassword1");
  FtxtPassword2 = pass("txtPassword2");
  g->addWidget(FrdoPassNo, 0, 0);
  g->addWidget(FrdoPassYes, 1, 0);
  g->addWidget(new QLabel(QStringLiteral("パスワード"), grp), 1, 1);
  g->addWidget(FtxtPassword1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("(確認入力)"), grp), 1, 3);
  g->addWidget(FtxtPassword2, 1, 4);
  g->addWidget(FrdoExternally, 2, 0);
  g->addWidget(FrdoGlobally, 3, 0);
  g->setColumnStretch(5, 1);
  v->addWidget(grp);

  Fprivs = new TfraPrivPanels(page);
  Fprivs->setObjectName(QStringLiteral("pnlBottom"));
  // The panel's callbacks run statements through the owner link, reload object grants for the
  // current name, give the quoted grantee and open a role editor on a double click.
  Fprivs->ExecuteSQL = [this](const QString& sql) { OwnerLink()->ExecuteSQL(sql); };
  Fprivs->ReloadObjGrant = [this] { Fprivs->ShowObjGrant(Connection(), DBVer(), NameText()); };
  Fprivs->Grantee = [this] { return QuotedName(); };
  Fprivs->OpenRole = [this](const QString& role) {
    if (TfrmObject* o = OwnerForm()) o->OpenObject(otRole, QString(), role, kxOption.OpenMode, false, 0);
  };
  // Any change in the panel marks the editor as modified by the user.
  connect(Fprivs, &TfraPrivPanels::changed, this, [this] { SetModifiedByUser(); });
  v->addWidget(Fprivs, 1);

  WatchChanges(FtxtPassword1);
  WatchChanges(FtxtPassword2);
  // Each radio click re-sets the enabled state of the password boxes and marks the editor
  // modified.
  for (TkxRadioButton* r : {FrdoPassNo, FrdoPassYes, FrdoExternally, FrdoGlobally})
    connect(r, &QAbstractButton::clicked, this, [this] { rdoPassClick(); });
  // Called after the callbacks are set; the item lists are filled from the connection here, once.
  Fprivs->FillItemLists(Connection());
}

TfrmRole* TfrmRole::Open(IObjectListWindow* owner, const QString& name, int openMode) {
  return OpenEditor<TfrmRole>(owner, QStringLiteral("ROLE"), name, openMode);
}

void TfrmRole::GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream) {
  ScriptEditor<TfrmRole>(owner, name, stream);
}

// The global authentication radio is shown only when DBVer() is at least 80000.
void TfrmRole::BeforeStart() { FrdoGlobally->setVisible(DBVer() >= 80000); }

void TfrmRole::rdoPassClick() {
  FtxtPassword1->setEnabled(FrdoPassYes->isChecked());
  FtxtPassword2->setEnabled(FrdoPassYes->isChecked());
  SetModifiedByUser();
}

QString TfrmRole::QuerySQL() const {
  return QStringLiteral("SELECT PASSWORD_REQUIRED from DBA_ROLES WHERE ROLE = :NAME");
}

void TfrmRole::ShowRow(db::Query& q) {
  // Both boxes get the same placeholder, so a loaded password role passes the match check in
  // CheckInput without the stored password.
  FtxtPassword1->setText(kPasswordPlaceholder);
  FtxtPassword2->setText(kPasswordPlaceholder);
  // Exactly one radio is ticked for each RoleAuth value.
  const RoleAuth a = RoleAuthFromDictionary(q.field(0).asString());
  FrdoPassYes->setChecked(a == RoleAuth::Password);
  FrdoExternally->setChecked(a == RoleAuth::External);
  FrdoGlobally->setChecked(a == RoleAuth::Global);
  FrdoPassNo->setChecked(a == RoleAuth::None);
  // Privileges are loaded inside ShowRow, so they are in place before AfterLoad saves the panel
  // baseline.
  Fprivs->LoadGrantee(Connection(), DBVer(), NameText());
}

void TfrmRole::AfterLoad() {
  // The enabled state of the boxes is set again here because ShowRow set the radios in code, not
  // by a click.
  FtxtPassword1->setEnabled(FrdoPassYes->isChecked());
  FtxtPassword2->setEnabled(FrdoPassYes->isChecked());
  for (TkxRadioButton* r : {FrdoPassNo, FrdoPassYes, FrdoExternally, FrdoGlobally}) r->Save();
  FtxtPassword1->Save();
  FtxtPassword2->Save();
  Fprivs->Save();
  FLoaded = Current();
}

RoleDefinition TfrmRole::Current() const {
  RoleDefinition r;
  r.name = NameText();
  // The radios are tested in this order; when none is ticked, the role falls back to
  // RoleAuth::None.
  r.auth = FrdoPassYes->isChecked()      ? RoleAuth::Password
           : FrdoExternally->isChecked() ? RoleAuth::External
           : FrdoGlobally->isChecked()   ? RoleAuth::Global
                                         : RoleAuth::None;
  r.password = FtxtPassword1->text();
  return r;
}

void TfrmRole::BuildCreate(QStringList& s) {
  s << RoleCreateScript(Current());
  // Object privileges are scripted only in CREATE; ALTER leaves them out because the panel revokes
  // them at once.
  s << PrivCreateScript(Fprivs->Roles(), Fprivs->SysPrivs(), Fprivs->ObjPrivs(), QuotedName());
}

void TfrmRole::BuildAlter(QStringList& s) {
  s << RoleAlterScript(Current(), FLoaded);
  s << PrivAlterScript(Fprivs->Roles(), Fprivs->SysPrivs(), QuotedName());
}

void TfrmRole::BuildDrop(QStringList& s) { s << QStringLiteral("DROP ROLE ") + QuotedName() << QStringLiteral("/"); }

QString TfrmRole::DeleteStatement() const { return QStringLiteral("DROP ROLE ") + QuotedName(); }

void TfrmRole::CheckInput() {
  // The password checks run only on the define page with password authentication chosen; for
  // example, boxes holding ABC and ABD are refused at the second box.
  if (pagObject()->currentWidget() != tabDefine() || !FrdoPassYes->isChecked()) return;
  if (FtxtPassword1->IsNull()) Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword1);
  if (FtxtPassword2->IsNull()) Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword2);
  if (FtxtPassword1->text() != FtxtPassword2->text())
    Refuse(QStringLiteral("パスワードが一致しません。"), FtxtPassword2);
}

void TfrmRole::CheckScript(const QStringList& script, bool onSource) {
  if (!onSource) return;
  if (HasEmptyIdentifiedBy(script)) {
    AppMessageBox(QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"), ui::MB_ICONWARNING);
    // Before Abort, the editor is marked as not new and the page change handler runs.
    SetIsNew(false);
    pagObjectChange();
    Abort();
  }
  // Dropping a role takes it from every user and role it was granted to.
  if (!IsNew() &&
      AppMessageBox(QStringLiteral("ロール ") + NameText() +
                        QStringLiteral(" を削除してから作成し直します。他のユーザーやロールへの付与は失われます。"
                                       "よろしいですか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    Abort();
}

}  // namespace kx::admin
