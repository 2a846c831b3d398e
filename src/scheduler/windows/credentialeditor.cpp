/*
 * Edits one scheduler credential through the TfrmObjectEditor hooks it overrides: ShowDefine
 * resets the form, ShowRow fills it, and AfterLoad snapshots each control into its SaveValue.
 * CurrentCredential reads either the live controls or those snapshots, so BuildAlter gets both the
 * new and the old credential, while BuildCreate and the masked source page use only the live one.
 * The stored password is never shown; the box holds a fixed mask instead. The enabled switch and
 * the password rule depend on the version from dbVerEx.
 */
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/credentialeditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <memory>

#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::sched {
namespace {

// What the password box holds for the stored password, which is never read.
const QString kStoredPassword = QStringLiteral("****");

}  // namespace

// Returns nullptr when BringForward reports the credential as already handled. If Start leaves by
// an exception, the unique_ptr deletes the window before it is shown; ownership passes to
// ShowChild only after Start returns.
TfrmJobCredentials* TfrmJobCredentials::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                             int openMode) {
  if (BringForward(QStringLiteral("CREDENTIAL"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJobCredentials> w(new TfrmJobCredentials(connection));
  w->Start(owner, name, openMode);
  TfrmJobCredentials* out = w.release();
  ShowChild(out);
  return out;
}

// The Kind for the base is built by a lambda called in place, before the body runs; the edit
// helper makes each text box and registers it with WatchChanges.
TfrmJobCredentials::TfrmJobCredentials(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("CREDENTIAL");
        k.layoutKey = QStringLiteral("JOBCREDENTIALS");
        k.objType = 165;
        k.formName = QStringLiteral("frmJobCredentials");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(760, 320);
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  auto edit = [this, page](const char* name) {
    auto* e = new TkxStrEdit(page);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };
  txtUserName = edit("txtUserName");
  txtPassword = edit("txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  cmbDBRole = new TkxComboBox(page);
  cmbDBRole->setObjectName(QStringLiteral("cmbDBRole"));
  cmbDBRole->SetEditable(false);
  // Index 0 is the empty role; ShowRow relies on SYSDBA being at 1 and SYSOPER at 2.
  cmbDBRole->addItems({QString(), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
  WatchChanges(cmbDBRole);
  txtWinDomain = edit("txtWinDomain");
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), page);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  txtComment = edit("txtComment");
  f->addRow(new QLabel(QStringLiteral("ユーザー名"), page), txtUserName);
  f->addRow(new QLabel(QStringLiteral("パスワード"), page), txtPassword);
  f->addRow(new QLabel(QStringLiteral("データベース・ロール"), page), cmbDBRole);
  f->addRow(new QLabel(QStringLiteral("Windowsドメイン"), page), txtWinDomain);
  f->addRow(QString(), chkEnabled);
  f->addRow(new QLabel(QStringLiteral("コメント"), page), txtComment);
}

// Without an owner link the version reads as 0, so the enabled switch stays hidden and the
// password stays required.
int TfrmJobCredentials::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

void TfrmJobCredentials::BeforeStart() { cmbSchema()->setEnabled(false); }

void TfrmJobCredentials::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

QString TfrmJobCredentials::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelCredentials, TJobStructure(), dbVerEx());
  return sql;
}

void TfrmJobCredentials::ShowDefine() {
  // The Done guard calls SetLoading(false) when the method leaves, also if the base ShowDefine
  // throws.
  SetLoading(true);
  struct Done {
    TfrmJobCredentials* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  txtUserName->clear();
  txtPassword->clear();
  cmbDBRole->setCurrentIndex(0);
  txtWinDomain->clear();
  // The switch is shown only when the version is above 12010001.
  chkEnabled->setVisible(dbVerEx() > 12010001);
  chkEnabled->setChecked(false);
  txtComment->clear();
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobCredentials::ShowRow(db::Query& q) {
  txtUserName->setText(q.field(2).asString());
  // The password column is not read; the box gets the fixed mask, which AfterLoad then saves as
  // its snapshot.
  txtPassword->setText(kStoredPassword);
  const QString role = q.field(3).asString();
  // Any role other than the two listed falls to index 0, the empty entry.
  cmbDBRole->setCurrentIndex(role == QLatin1String("SYSDBA") ? 1 : role == QLatin1String("SYSOPER") ? 2 : 0);
  txtWinDomain->setText(q.field(4).asString());
  if (dbVerEx() > 12010001) chkEnabled->setChecked(q.field(5).asString() == QLatin1String("TRUE"));
  txtComment->setText(q.field(6).asString());
}

void TfrmJobCredentials::AfterLoad() {
  // These snapshots are what CurrentCredential(true) returns as the old values.
  for (TkxStrEdit* e : {txtUserName, txtPassword, txtWinDomain, txtComment}) e->Save();
  cmbDBRole->Save();
  chkEnabled->Save();
}

void TfrmJobCredentials::CheckInput() {
  QWidget* focus = nullptr;
  QString message;
  if (txtUserName->IsNull()) {
    message = QStringLiteral("ユーザー名を入力して下さい。");
    focus = txtUserName;
  } else if (dbVerEx() < 12010002 && txtPassword->IsNull()) {
    message = QStringLiteral("パスワードを入力して下さい。");
    focus = txtPassword;
  }
  if (!focus) return;
  AppMessageBox(message, ui::MB_ICONWARNING);
  focus->setFocus();
  Abort();
}

TCredentialInf TfrmJobCredentials::CurrentCredential(bool old) const {
  TCredentialInf c;
  c.sSchema = SchemaText();
  c.sObject = NameText();
  c.sUserName = old ? txtUserName->SaveValue : txtUserName->text();
  c.sPassword = old ? txtPassword->SaveValue : txtPassword->text();
  c.sDBRole = old ? cmbDBRole->SaveValue : cmbDBRole->currentText();
  c.sWinDomain = old ? txtWinDomain->SaveValue : txtWinDomain->text();
  const bool shown = dbVerEx() > 12010001;
  // When the version hides the switch, bEnabled is false whatever the box holds.
  c.bEnabled = shown && (old ? chkEnabled->SaveValue == Qt::Checked : chkEnabled->isChecked());
  c.sComment = old ? txtComment->SaveValue : txtComment->text();
  return c;
}

void TfrmJobCredentials::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.CredentialsInf.push_back(CurrentCredential(false));
  AppendJobBlock(s, sqlCreateCredentials, job, dbVerEx());
}

void TfrmJobCredentials::BuildSourcePage(QStringList& s) {
  // What is shown never holds the password.
  QStringList script;
  // The script is joined into one text so maskPasswords sees it whole, then split back into lines.
  BuildCreate(script);
  s << db::maskPasswords(script.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}

void TfrmJobCredentials::BuildAlter(QStringList& s) {
  TJobStructure job;
  job.CredentialsInf.push_back(CurrentCredential(false));
  // The old copy comes from the AfterLoad snapshots, giving AppendJobBlock the values from before
  // and after the edit.
  job.CredentialsInfOld.push_back(CurrentCredential(true));
  AppendJobBlock(s, sqlAlterCredentials, job, dbVerEx(), true);
}

void TfrmJobCredentials::actDeleteExecute() {
  DropJobObject(this, QStringLiteral("資格証明"), sqlDropCredentials, dbVerEx(), true, &TJobStructure::CredentialsInf);
}

}  // namespace kx::sched
