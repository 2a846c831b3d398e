/*
 * Edits a database user: it lays out the definition page, loads the user's row, quotas and
 * password-file privileges, checks the input and turns the form into CREATE, ALTER and DROP
 * scripts. BeforeStart fills the lists and hides controls the server version lacks; QuerySQL and
 * ShowRow load the row, and AfterLoad reads quotas and records each control's value with Save().
 * AfterLoad also keeps a snapshot in FLoaded, and BuildAlter diffs Current() against it. FFQuota
 * is shared state: AfterLoad sets it, the grid's cell handler reads it to allow quota edits, and
 * Current() passes it on. CheckInput and CheckScript stop a save by Refuse or Abort.
 */
#include "admin/usereditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "admin/privpanels.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

// The combos are editable, so a value can be typed as well as picked, and typed text is forced to
// upper case.
TkxComboBox* usereditorCombo(QWidget* parent, const char* name) {
  auto* c = new TkxComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->SetEditable(true);
  c->SetCharCase(ecUpperCase);
  c->setMaxVisibleItems(20);
  c->setMinimumWidth(180);
  return c;
}

// The outer joins on TSQ$ keep every listed tablespace, with null quota columns where the user has
// none. Sizes are turned from blocks into kilobytes, and a MAXBLOCKS of -1 passes through as -1.
// loadQuotas binds -1 as the id for a new user.
const QString UserQuotaSQL = QStringLiteral(
    "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), Q.BLOCKS * TS.BLOCKSIZE / 1024 "
    "FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) AND :USERID = Q.USER#(+) ORDER BY "
    "TS.NAME");

}  // namespace

// The frame and definition page are built first so that Fprivs exists before FillItemLists runs.
TfrmUser::TfrmUser(IObjectListWindow* owner, QWidget* parent) : TfrmAdminEditor(owner, AdminKind(QStringLiteral("USER"), QStringLiteral("USER"), otUser2), parent) {
  BuildFrame();
  buildDefine();
  resize(933, 590);
  // The lists of every role and system privilege, and the OS prefix.
  Fprivs->FillItemLists(Connection());
  // The OS authentication prefix is read once; any failure leaves it empty, which turns off the
  // automatic prefixing in rdoPassClick.
  try {
    auto q = NewQuery(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'os_authent_prefix'"));
    q->open();
    if (!q->eof()) FOSPrm = q->field(0).asString();
    q->close();
  } catch (const std::exception&) {
    FOSPrm.clear();
  }
}

TfrmUser* TfrmUser::Open(IObjectListWindow* owner, const QString& name, int openMode) {
  return OpenEditor<TfrmUser>(owner, QStringLiteral("USER"), name, openMode);
}

void TfrmUser::GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream) {
  ScriptEditor<TfrmUser>(owner, name, stream);
}

void TfrmUser::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);
  auto* top = new QWidget(page);
  auto* g = new QGridLayout(top);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(8);

  auto* grp = new QGroupBox(QStringLiteral("認証方法"), top);
  grp->setObjectName(QStringLiteral("grpAuth"));
  auto* gl = new QHBoxLayout(grp);
  FrdoPassYes = new TkxRadioButton(QStringLiteral("パスワード認証"), grp);
  FrdoPassYes->setObjectName(QStringLiteral("rdoPassYes"));
  FrdoExternally = new TkxRadioButton(QStringLiteral("OS認証"), grp);
  FrdoExternally->setObjectName(QStringLiteral("rdoExternally"));
  FrdoGlobally = new TkxRadioButton(QStringLiteral("グローバル認証"), grp);
  FrdoGlobally->setObjectName(QStringLiteral("rdoGlobally"));
  FrdoPassYes->setChecked(true);
  gl->addWidget(FrdoPassYes);
  gl->addWidget(FrdoExternally);
  gl->addWidget(FrdoGlobally);
  gl->addStretch(1);
  int row = 0;
  g->addWidget(grp, row++, 0, 1, 2);

  auto label = [top](const QString& text, const char* name) {
    auto* l = new QLabel(text, top);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  FlblPassword1 = label(QStringLiteral("パスワード"), "lblPassword1");
  FtxtPassword1 = new TkxStrEdit(top);
  FtxtPassword1->setObjectName(QStringLiteral("txtPassword1"));
  FtxtPassword1->setEchoMode(QLineEdit::Password);
  FlblExternalName = label(QStringLiteral("外部名"), "lblExternalName");
  FtxtExternalName = new TkxStrEdit(top);
  FtxtExternalName->setObjectName(QStringLiteral("txtExternalName"));
  FtxtExternalName->SetCharCase(ecUpperCase);
  // The password row and the external-name row share the same two grid cells, and applyAuthView
  // shows only one pair at a time.
  g->addWidget(FlblPassword1, row, 0);
  g->addWidget(FtxtPassword1, row, 1);
  g->addWidget(FlblExternalName, row, 0);
  g->addWidget(FtxtExternalName, row++, 1);
  FlblPassword2 = label(QStringLiteral("(確認入力)"), "lblPassword2");
  FtxtPassword2 = new TkxStrEdit(top);
  FtxtPassword2->setObjectName(QStringLiteral("txtPassword2"));
  FtxtPassword2->setEchoMode(QLineEdit::Password);
  g->addWidget(FlblPassword2, row, 0);
  g->addWidget(FtxtPassword2, row++, 1);

  FcmbDefault = usereditorCombo(top, "cmbDefault");
  FcmbTemporary = usereditorCombo(top, "cmbTemporary");
  FcmbProfile = usereditorCombo(top, "cmbProfile");
  g->addWidget(label(QStringLiteral("デフォルト表領域"), "lblDefault"), row, 0);
  g->addWidget(FcmbDefault, row++, 1);
  g->addWidget(label(QStringLiteral("テンポラリ表領域"), "lblTemporary"), row, 0);
  g->addWidget(FcmbTemporary, row++, 1);
  g->addWidget(label(QStringLiteral("プロファイル"), "lblProfile"), row, 0);
  g->addWidget(FcmbProfile, row++, 1);

  FchkSchemaLimited = new TkxCheckBox(QStringLiteral("スキーマ限定アカウント"), top);
  FchkSchemaLimited->setObjectName(QStringLiteral("chkSchemaLimited"));
  FchkLock = new TkxCheckBox(QStringLiteral("アカウントをロックする"), top);
  FchkLock->setObjectName(QStringLiteral("chkLock"));
  FchkPass = new TkxCheckBox(QStringLiteral("パスワードを期限切れにする"), top);
  FchkPass->setObjectName(QStringLiteral("chkPass"));
  auto* checks = new QHBoxLayout;
  checks->addWidget(FchkSchemaLimited);
  checks->addWidget(FchkLock);
  checks->addWidget(FchkPass);
  checks->addStretch(1);
  g->addLayout(checks, row++, 0, 1, 2);
  g->setRowStretch(row, 1);

  // Row 0 is the header and data starts at row 1; the two starting rows give one blank data row.
  // Only column 1 has a pick list, and its sole entry is UNLIMITED.
  FgrdTBS = new TkxStringGrid(top);
  FgrdTBS->setObjectName(QStringLiteral("grdTBS"));
  FgrdTBS->SetColCount(3);
  FgrdTBS->SetHeader({QStringLiteral("表領域名"), QStringLiteral("サイズ(KB)"), QStringLiteral("使用量(KB)")});
  FgrdTBS->setColumnWidth(0, 123);
  FgrdTBS->setColumnWidth(1, 81);
  FgrdTBS->setColumnWidth(2, 80);
  FgrdTBS->SetRowCount(2);
  FgrdTBS->SetGridMode(geAccess);
  FgrdTBS->SetEditStyles(1, gePickList);
  FgrdTBS->SetCanEdit(false);
  FgrdTBS->OnGetPickListitems = [](int, int, QStringList& items) { items = QStringList{QStringLiteral("UNLIMITED")}; };
  FgrdTBS->OnSelectCell = [this](TkxStringGrid* grid, int col, int) {
    // Only the quota column, and only while quotas may be set.
    const bool on = col == 1 && FFQuota;
    if (!on) grid->SetEditorMode(false);
    grid->SetCanEdit(on);
  };
  // Any edit marks the editor as user-modified when it already was modified or the grid reports a
  // change from its saved cells.
  FgrdTBS->OnSetEditText = [this](TkxStringGrid* grid, int, int, const QString&) {
    if (Modified() || grid->IsChanged()) SetModifiedByUser();
  };
  // The grid spans column 2 down every row of the left-hand fields and takes any spare width.
  g->addWidget(FgrdTBS, 0, 2, row + 1, 1);
  g->setColumnStretch(2, 1);

  Fprivs = new TfraPrivPanels(page);
  // The panels run statements, reload object grants, get the quoted grantee and open a role
  // through these callbacks into this editor and its owner.
  Fprivs->ExecuteSQL = [this](const QString& sql) { OwnerLink()->ExecuteSQL(sql); };
  Fprivs->ReloadObjGrant = [this] { Fprivs->ShowObjGrant(Connection(), DBVer(), NameText()); };
  Fprivs->Grantee = [this] { return QuotedName(); };
  Fprivs->OpenRole = [this](const QString& role) {
    if (TfrmObject* o = OwnerForm()) o->OpenObject(otRole, QString(), role, kxOption.OpenMode, false, 0);
  };
  connect(Fprivs, &TfraPrivPanels::changed, this, [this] { SetModifiedByUser(); });

  auto* split = new QSplitter(Qt::Vertical, page);
  split->addWidget(top);
  split->addWidget(Fprivs);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  v->addWidget(split);

  // Text fields, combos and check boxes are change-tracked through WatchChanges, while the radio
  // buttons go through rdoPassClick so the view and name prefix update before the editor is marked
  // modified.
  for (QWidget* w : {static_cast<QWidget*>(FtxtPassword1), static_cast<QWidget*>(FtxtPassword2),
                     static_cast<QWidget*>(FtxtExternalName), static_cast<QWidget*>(FcmbDefault),
                     static_cast<QWidget*>(FcmbTemporary), static_cast<QWidget*>(FcmbProfile),
                     static_cast<QWidget*>(FchkSchemaLimited), static_cast<QWidget*>(FchkLock),
                     static_cast<QWidget*>(FchkPass)})
    WatchChanges(w);
  for (TkxRadioButton* r : {FrdoPassYes, FrdoExternally, FrdoGlobally})
    connect(r, &QAbstractButton::clicked, this, [this] { rdoPassClick(); });
  // Run once so the starting choice, password authentication, shows the password rows and hides
  // the external name.
  applyAuthView();
}

void TfrmUser::BeforeStart() {
  // Controls the server cannot use are hidden: schema-only accounts below 180000, and global
  // authentication, locking and expiry below 80000.
  FchkSchemaLimited->setVisible(DBVer() >= 180000);
  const bool v8 = DBVer() >= 80000;
  FrdoGlobally->setVisible(v8);
  FchkLock->setVisible(v8);
  FchkPass->setVisible(v8);
  if (TfrmObject* o = OwnerForm()) {
    QStringList tbs, profiles;
    o->GetTBS(tbs);
    o->GetProfile(profiles);
    // The lists are filled while SetLoading is on, then set to no selection, so a new user starts
    // with every combo blank.
    SetLoading(true);
    FcmbDefault->addItems(tbs);
    FcmbTemporary->addItems(tbs);
    FcmbProfile->addItems(profiles);
    for (TkxComboBox* c : {FcmbDefault, FcmbTemporary, FcmbProfile}) c->setCurrentIndex(-1);
    SetLoading(false);
  }
}

// The password edits are enabled only for password authentication, so under OS authentication they
// stay visible but disabled. Under global authentication they are hidden and the external name
// takes their place.
void TfrmUser::applyAuthView() {
  const bool pass = FrdoPassYes->isChecked();
  const bool global = FrdoGlobally->isChecked();
  FtxtPassword1->setEnabled(pass);
  FtxtPassword2->setEnabled(pass);
  FlblPassword1->setVisible(!global);
  FtxtPassword1->setVisible(!global);
  FlblPassword2->setVisible(!global);
  FtxtPassword2->setVisible(!global);
  FlblExternalName->setVisible(global);
  FtxtExternalName->setVisible(global);
}

void TfrmUser::rdoPassClick() {
  // The prefix test is a case-insensitive contains anywhere in the name, so a name already holding
  // the prefix is left alone and a second click adds nothing; prefix P and name X become PX.
  applyAuthView();
  // A new OS-authenticated user's name carries the prefix once.
  if (pnlName()->isEnabled() && FrdoExternally->isChecked() && !FOSPrm.isEmpty() &&
      !NameText().contains(FOSPrm, Qt::CaseInsensitive))
    txtName()->setText(FOSPrm + txtName()->text());
  SetModifiedByUser();
}

QString TfrmUser::QuerySQL() const {
  // The password column gives only how the user authenticates: no hash
  // reaches the client.
  const QString pass = QStringLiteral("CASE WHEN PASSWORD IN ('EXTERNAL', 'GLOBAL') THEN PASSWORD END AS PASSWORD");
  // From 110200 the query also returns AUTHENTICATION_TYPE, which ShowRow looks up with findField.
  // Below 80000 the external name and status are blank literals, so the same field names exist in
  // every form.
  if (DBVer() >= 110200)
    return QStringLiteral("SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, ") + pass +
           QStringLiteral(", EXTERNAL_NAME, ACCOUNT_STATUS, AUTHENTICATION_TYPE FROM DBA_USERS WHERE USERNAME = :NAME");
  return QStringLiteral("SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, ") + pass +
         (DBVer() >= 80000 ? QStringLiteral(", EXTERNAL_NAME, ACCOUNT_STATUS ")
                           : QStringLiteral(", ' ' EXTERNAL_NAME, ' ' ACCOUNT_STATUS ")) +
         QStringLiteral("FROM DBA_USERS WHERE USERNAME = :NAME");
}

void TfrmUser::ShowRow(db::Query& q) {
  // Both edits show the placeholder, since the query never returns a stored password.
  FtxtPassword1->setText(kPasswordPlaceholder);
  FtxtPassword2->setText(kPasswordPlaceholder);
  bool ok = false;
  // A USER_ID that does not parse becomes -1, the same id loadQuotas binds for a new user.
  FUserId = q.fieldByName(QStringLiteral("USER_ID")).asString().toInt(&ok);
  if (!ok) FUserId = -1;
  FcmbDefault->setCurrentText(q.fieldByName(QStringLiteral("DEFAULT_TABLESPACE")).asString());
  FcmbTemporary->setCurrentText(q.fieldByName(QStringLiteral("TEMPORARY_TABLESPACE")).asString());
  FcmbProfile->setCurrentText(q.fieldByName(QStringLiteral("PROFILE")).asString());
  QString kind = q.fieldByName(QStringLiteral("PASSWORD")).asString();
  QString authType;
  // This field is present only in the 110200-and-later query; otherwise findField gives null and
  // kind keeps the password column's value.
  if (db::Field* f = q.findField(QStringLiteral("AUTHENTICATION_TYPE"))) {
    authType = f->asString();
    // From 11.2 the password column is empty for every kind of user.
    if (authType == QLatin1String("EXTERNAL") || authType == QLatin1String("GLOBAL")) kind = authType;
  }
  FrdoExternally->setChecked(kind == QLatin1String("EXTERNAL"));
  FrdoGlobally->setChecked(kind == QLatin1String("GLOBAL"));
  // Exactly one radio ends up checked: any value other than EXTERNAL or GLOBAL, an empty one
  // included, means password authentication.
  FrdoPassYes->setChecked(kind != QLatin1String("EXTERNAL") && kind != QLatin1String("GLOBAL"));
  FtxtExternalName->setText(q.fieldByName(QStringLiteral("EXTERNAL_NAME")).asString().trimmed());
  const QString status = q.fieldByName(QStringLiteral("ACCOUNT_STATUS")).asString();
  FchkLock->setChecked(status.contains(QLatin1String("LOCKED")));
  FchkPass->setChecked(status.contains(QLatin1String("EXPIRED")));
  // An already expired password cannot be unset here, so its box is disabled while it is checked.
  FchkPass->setEnabled(!FchkPass->isChecked());
  FchkSchemaLimited->setChecked(false);
  // A schema-only account is inferred from an authentication type containing NONE on an unlocked
  // account, and the placeholders are then cleared.
  if (DBVer() >= 180000 && authType.contains(QLatin1String("NONE")) && !FchkLock->isChecked()) {
    FchkSchemaLimited->setChecked(true);
    FtxtPassword1->clear();
    FtxtPassword2->clear();
  }
  applyAuthView();
  Fprivs->LoadGrantee(Connection(), DBVer(), NameText());
  // Password-file privileges (SYSDBA, SYSOPER, ...) are held with admin option.
  try {
    auto pw = NewQuery(QStringLiteral("SELECT * FROM V$PWFILE_USERS WHERE USERNAME = :NAME"));
    BindQuery(*pw);
    pw->open();
    // Each column whose value is exactly TRUE is passed to TickBoth under its column name; if no
    // row comes back, nothing is ticked.
    if (!pw->eof())
      for (int i = 0; i < pw->fieldCount(); ++i)
        if (pw->field(i).asString() == QLatin1String("TRUE")) Fprivs->TickBoth(pw->field(i).fieldName());
    pw->close();
  } catch (const db::EDbError&) {
    // No password file to read: nothing to tick.
  }
}

void TfrmUser::loadQuotas() {
  auto q = NewQuery(UserQuotaSQL);
  q->paramByName(QStringLiteral("USERID")).setAsInteger(IsNew() ? -1 : FUserId);
  QList<QStringList> rows;
  try {
    q->open();
    while (!q->eof()) {
      rows << QStringList{q->field(0).asString(), QuotaCellText(q->field(1).asString()),
                          q->field(2).asString() == QLatin1String("0") ? QString() : q->field(2).asString()};
      q->next();
    }
    q->close();
  } catch (const db::EDbError& e) {
    // Only ORA-00942 is absorbed here; any other database error propagates to the caller.
    if (!QString::fromUtf8(e.what()).contains(QLatin1String("ORA-00942"))) throw;
    // No access to the quota tables: the grid goes.
    FgrdTBS->hide();
    rows.clear();
  }
  // Row 0 is the header, so n tablespaces need n+1 rows, with at least 2; for example, 5
  // tablespaces give 6 rows. Row 1 is cleared first because an empty list writes nothing below.
  FgrdTBS->SetRowCount(qMax(2, int(rows.size()) + 1));
  for (int c = 0; c < 3; ++c) FgrdTBS->SetCells(c, 1, QString());
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c) FgrdTBS->SetCells(c, r + 1, rows[r][c]);
}

void TfrmUser::AfterLoad() {
  if (IsNew()) {
    FUserId = -1;
  }
  loadQuotas();
  // When UNLIMITED TABLESPACE is held, every named row shows UNLIMITED and FFQuota is false, so
  // OnSelectCell keeps the grid read-only. Otherwise quotas are editable only when row 1 holds a
  // tablespace.
  if (Fprivs->HoldsSys(QStringLiteral("UNLIMITED TABLESPACE"))) {
    FFQuota = false;
    for (int r = 1; r < FgrdTBS->RowCount(); ++r)
      if (!FgrdTBS->Cells(0, r).isEmpty()) FgrdTBS->SetCells(1, r, QStringLiteral("UNLIMITED"));
  } else {
    FFQuota = !FgrdTBS->Cells(0, 1).isEmpty();
  }
  // Saving comes after the quota cells are written, so the filled-in UNLIMITED values count as
  // loaded rather than changed. FLoaded keeps the whole definition for BuildAlter.
  FrdoPassYes->Save();
  FrdoExternally->Save();
  FrdoGlobally->Save();
  for (TkxStrEdit* e : {FtxtPassword1, FtxtPassword2, FtxtExternalName}) e->Save();
  for (TkxCheckBox* c : {FchkLock, FchkPass, FchkSchemaLimited}) c->Save();
  for (TkxComboBox* c : {FcmbDefault, FcmbTemporary, FcmbProfile}) c->Save();
  FgrdTBS->Save();
  Fprivs->Save();
  FLoaded = Current();
}

UserDefinition TfrmUser::Current() const {
  UserDefinition u;
  u.name = NameText();
  u.auth = FrdoExternally->isChecked() ? UserAuth::External
           : FrdoGlobally->isChecked() ? UserAuth::Global
                                       : UserAuth::Password;
  u.password = FtxtPassword1->text();
  u.externalName = FtxtExternalName->text();
  // The schema-only flag counts only on servers at 180000 and above, even if the box is ticked.
  u.schemaOnly = DBVer() >= 180000 && FchkSchemaLimited->isChecked();
  u.defaultTbs = FcmbDefault->currentText();
  u.temporaryTbs = FcmbTemporary->currentText();
  u.profile = FcmbProfile->currentText();
  u.lock = FchkLock->isChecked();
  u.expire = FchkPass->isChecked();
  u.quotaEditable = FFQuota;
  // Quotas are collected while the grid is shown or the source is in text mode; rows with an empty
  // tablespace name are skipped.
  if (!FgrdTBS->isHidden() || SourceMode == smText)
    for (int r = 1; r < FgrdTBS->RowCount(); ++r)
      if (!FgrdTBS->Cells(0, r).isEmpty()) u.quotas << QuotaRow{FgrdTBS->Cells(0, r), FgrdTBS->Cells(1, r)};
  return u;
}

void TfrmUser::BuildCreate(QStringList& s) {
  // The create script is the user statement followed by the grants of roles, system privileges and
  // object privileges.
  s << UserCreateScript(Current());
  s << PrivCreateScript(Fprivs->Roles(), Fprivs->SysPrivs(), Fprivs->ObjPrivs(), QuotedName());
}

void TfrmUser::BuildAlter(QStringList& s) {
  // The alter script diffs against the FLoaded snapshot; only roles and system privileges are
  // passed to PrivAlterScript.
  s << UserAlterScript(Current(), FLoaded);
  s << PrivAlterScript(Fprivs->Roles(), Fprivs->SysPrivs(), QuotedName());
}

void TfrmUser::BuildDrop(QStringList& s) { s << QStringLiteral("DROP USER ") + QuotedName() << QStringLiteral("/"); }

QString TfrmUser::DeleteStatement() const { return QStringLiteral("DROP USER ") + QuotedName(); }

QList<TfrmObjectEditor::DeleteOption> TfrmUser::DeleteOptions() const {
  return {DeleteOption{QStringLiteral("CASCADE オプション"), QStringLiteral(" CASCADE")}};
}

void TfrmUser::CheckInput() {
  // Nothing is checked unless the definition page is current.
  if (pagObject()->currentWidget() != tabDefine()) return;
  const bool schemaOnly = FchkSchemaLimited->isChecked() && DBVer() >= 180000;
  // For a new user both edits must be filled and match. For an existing user the first checks fire
  // only on a changed edit, but the block under !IsNew() also refuses empty or differing text
  // without regard to change.
  if (FrdoPassYes->isChecked() && !schemaOnly) {
    const QString p1 = FtxtPassword1->text();
    const QString p2 = FtxtPassword2->text();
    if (FtxtPassword1->IsNull() && (IsNew() || FtxtPassword1->IsChanged()))
      Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword1);
    if (FtxtPassword2->IsNull() && (IsNew() || FtxtPassword2->IsChanged()))
      Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword2);
    if (p1 != p2 && (IsNew() || FtxtPassword1->IsChanged() || FtxtPassword2->IsChanged()))
      Refuse(QStringLiteral("パスワードが一致しません。"), FtxtPassword2);
    if (!IsNew()) {
      if (p1.isEmpty()) Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword1);
      if (p2.isEmpty()) Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword2);
      if (p1 != p2) Refuse(QStringLiteral("パスワードが一致しません。"), FtxtPassword2);
    }
    // A password switched on for a user who had none must be typed.
    if (!IsNew() && FrdoPassYes->IsChanged() && !FtxtPassword1->IsChanged())
      Refuse(QStringLiteral("パスワードを入力して下さい。"), FtxtPassword1);
  }
  // This applies to schema-only accounts whichever authentication radio is chosen.
  if (schemaOnly && FchkPass->isChecked())
    Refuse(QStringLiteral("スキーマ限定アカウントの場合パスワード期限切れの設定はできません。"), FchkSchemaLimited);
  if (FrdoGlobally->isChecked() && !schemaOnly && FtxtExternalName->IsNull())
    Refuse(QStringLiteral("外部名を入力して下さい。"), FtxtExternalName);
  // Quota cells are sent as typed: refuse what the server cannot read.
  if (!FgrdTBS->isHidden())
    for (int r = 1; r < FgrdTBS->RowCount(); ++r) {
      QString warning;
      // Only rows with a tablespace name are checked, matching Current(). The failing cell is made
      // current before the refusal, and CheckQuotaCell supplies the message.
      if (!FgrdTBS->Cells(0, r).isEmpty() && !CheckQuotaCell(FgrdTBS->Cells(1, r), FgrdTBS->Cells(0, r), &warning)) {
        FgrdTBS->SetCurrent(1, r);
        Refuse(warning, FgrdTBS);
      }
    }
  if (FrdoExternally->isChecked() && !schemaOnly) {
    QString prefix;
    {
      // The prefix is read again here from V$SYSTEM_PARAMETER rather than taken from FOSPrm; a
      // null or empty value skips the check.
      auto q = NewQuery(QStringLiteral("SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'os_authent_prefix'"));
      q->open();
      if (!q->eof() && !q->field(0).isNull()) prefix = q->field(0).asString();
      q->close();
    }
    if (!prefix.isEmpty()) {
      // Below 110000 the prefix is upper-cased before the comparison. startsWith here is
      // case-sensitive, unlike the contains test in rdoPassClick.
      if (DBVer() < 110000) prefix = prefix.toUpper();
      if (!NameText().startsWith(prefix) &&
          AppMessageBox(QStringLiteral("名前の先頭に\"") + prefix +
                            QStringLiteral("\"がありません。このまま作成しますか？"),
                        ui::MB_ICONWARNING | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES) {
        // Any answer but Yes aborts, and focus moves to the name only for a new user.
        if (IsNew()) txtName()->setFocus();
        Abort();
      }
    }
  }
}

void TfrmUser::CheckScript(const QStringList& script, bool onSource) {
  // Only scripts run from the source view are checked.
  if (!onSource) return;
  // An IDENTIFIED BY clause without a password aborts, after the editor is marked not new and
  // pagObjectChange runs.
  if (HasEmptyIdentifiedBy(script)) {
    AppMessageBox(QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"), ui::MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    Abort();
  }
  // For an existing user, running the source script asks for confirmation, and any answer but Yes
  // aborts.
  if (!IsNew() &&
      AppMessageBox(QStringLiteral("ユーザー ") + NameText() +
                        QStringLiteral(" を削除してから作成し直します。よろしいですか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    Abort();
}

}  // namespace kx::admin
