#include "editors/objects/dblinkeditor.h"

#include <QAction>
#include <QFormLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {

TfrmDBLink::TfrmDBLink(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("DATABASE LINK"), QStringLiteral("DBLINK"), otDBLink}, parent) {
  BuildFrame();
  buildDefine();
}

void TfrmDBLink::buildDefine() {
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  FchkPublic = new TkxCheckBox(QStringLiteral("パブリック"), page);
  FchkPublic->setObjectName(QStringLiteral("chkPublic"));
  FcmbUser = new TkxComboBox(page);
  FcmbUser->setObjectName(QStringLiteral("cmbUser"));
  FcmbUser->SetEditable(true);
  FcmbUser->SetCharCase(ecUpperCase);
  FcmbUser->setMinimumWidth(220);
  FtxtPassword = new TkxStrEdit(page);
  FtxtPassword->setObjectName(QStringLiteral("txtPassword"));
  // The password keeps its case: the server compares it exactly.
  FtxtPassword->setEchoMode(QLineEdit::Password);
  FtxtPassword->setMinimumWidth(220);
  FtxtUsing = new TkxStrEdit(page);
  FtxtUsing->setObjectName(QStringLiteral("txtUsing"));
  FtxtUsing->SetCharCase(ecUpperCase);
  FtxtUsing->setMinimumWidth(320);
  f->addRow(QString(), FchkPublic);
  f->addRow(QStringLiteral("ユーザーＩＤ"), FcmbUser);
  f->addRow(QStringLiteral("パスワード"), FtxtPassword);
  f->addRow(QStringLiteral("データベース"), FtxtUsing);
  for (QWidget* w : {static_cast<QWidget*>(FcmbUser), static_cast<QWidget*>(FtxtPassword),
                     static_cast<QWidget*>(FtxtUsing)})
    WatchChanges(w);
  connect(FchkPublic, &QAbstractButton::clicked, this, [this] { chkPublicClick(); });

  FactOpen = AddAction("actOpen", QStringLiteral("接続(&O)"),
                       QStringLiteral("データベースリンクの接続チェックを行います。|データベースリンクの接続チェックを行います。"),
                       [this] { actOpenExecute(); });
  InsertToolAction(FactOpen);
}

void TfrmDBLink::UpdateEditorActions() {
  if (FactOpen) FactOpen->setEnabled(!IsNew() && !Modified());
}

void TfrmDBLink::chkPublicClick() {
  cmbSchema()->setEnabled(!FchkPublic->isChecked());
  cmbSchema()->setCurrentText(FchkPublic->isChecked() ? QStringLiteral("PUBLIC") : loginUser());
  SetModifiedByUser();
}

DbLinkDefinition TfrmDBLink::Current() const {
  DbLinkDefinition d;
  d.isPublic = FchkPublic->isChecked();
  d.name = NameText();
  d.user = FcmbUser->currentText().trimmed();
  d.password = FtxtPassword->text();
  d.usingText = FtxtUsing->text().trimmed();
  return d;
}

QString TfrmDBLink::QuerySQL() const { return DbLinkQuerySQL(OwnerLink() && OwnerLink()->DBAMODE()); }

void TfrmDBLink::ShowRow(db::Query& q) {
  FcmbUser->setCurrentText(q.field(0).asString());
  FtxtPassword->setText(DbLinkPasswordPlaceholder());
  FtxtUsing->setText(q.field(1).asString());
}

void TfrmDBLink::AfterLoad() {
  FchkPublic->setChecked(SchemaText() == QLatin1String("PUBLIC"));
  cmbSchema()->setEnabled(!FchkPublic->isChecked());
  FLoaded = Current();
  if (FcmbUser->count() == 0 && SourceMode != smText) {
    if (TfrmObject* o = OwnerForm()) {
      QStringList users;
      o->GetUser(users, false);
      users << QStringLiteral("CURRENT_USER");
      const QString t = FcmbUser->currentText();
      FcmbUser->addItems(users);
      FcmbUser->setCurrentText(t);
    }
  }
}

void TfrmDBLink::IsNewChanged() {
  FchkPublic->setEnabled(IsNew());
}

void TfrmDBLink::BuildCreate(QStringList& s) { s << DbLinkCreateScript(Current(), false); }
void TfrmDBLink::BuildSourcePage(QStringList& s) { s << DbLinkCreateScript(Current(), true); }
void TfrmDBLink::BuildLoadedCreate(QStringList& s) { s << DbLinkCreateScript(FLoaded, true); }

void TfrmDBLink::BuildDrop(QStringList& s) {
  s << DbLinkDropStatement(SchemaText() == QLatin1String("PUBLIC"), NameText()) << QStringLiteral("/");
}

QString TfrmDBLink::DeleteStatement() const {
  return DbLinkDropStatement(SchemaText() == QLatin1String("PUBLIC"), NameText());
}

QString TfrmDBLink::loginUser() {
  if (FLoginUser.isEmpty()) {
    if (TfrmObject* o = OwnerForm()) {
      try {
        FLoginUser = o->GetMyUserName();
      } catch (const std::exception&) {
        FLoginUser = o->UserName().toUpper();
      }
    }
  }
  return FLoginUser;
}

bool TfrmDBLink::ownerCheck() {
  const QString schema = SchemaText();
  if (schema == QLatin1String("PUBLIC") || schema == loginUser()) return true;
  AppMessageBox(QStringLiteral("他ユーザー所有のデータベースリンクは変更できません。"), ui::MB_ICONWARNING);
  return false;
}

void TfrmDBLink::Compile(QObject* sender) {
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (!ownerCheck()) Abort();
  TfrmObjectEditor::Compile(sender);
}

void TfrmDBLink::CheckInput() {
  const bool onSource = pagObject()->currentWidget() == tabSource();
  if (!DbLinkNameValid(NameText())) {
    AppMessageBox(QStringLiteral("データベースリンク名には英字で始まる英数字・_・$・#と区切りの「.」だけが使用できます。"),
                  ui::MB_ICONWARNING);
    txtName()->setFocus();
    Abort();
  }
  if (!onSource) {
    if (DbLinkNeedsPassword(FcmbUser->currentText()) && FtxtPassword->IsNull()) {
      AppMessageBox(QStringLiteral("パスワードを入力して下さい。"), ui::MB_ICONWARNING);
      FtxtPassword->setFocus();
      Abort();
    }
    const QString problem = DbLinkPasswordProblem(FtxtPassword->text());
    if (!problem.isEmpty()) {
      AppMessageBox(problem, ui::MB_ICONWARNING);
      FtxtPassword->setFocus();
      Abort();
    }
  } else if (!DbLinkScriptHasPasswords(txtSQL()->Lines())) {
    AppMessageBox(QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"), ui::MB_ICONWARNING);
    pagObjectChange();
    Abort();
  }
}

void TfrmDBLink::CompileSucceeded() {
  if (!IsNew()) {
    cmbSchema()->setCurrentText(FchkPublic->isChecked() ? QStringLiteral("PUBLIC") : loginUser());
    return;
  }
  IObjectListWindow* o = OwnerLink();
  if (o && o->DBVer() < 110000) {
    CloseAfterCompile();
    return;
  }
  if (!NameText().contains(QLatin1Char('.'))) {
    // The server appends its database domain to a new link's name.
    try {
      QString domain;
      db::Query& q = OwnerForm()->OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_domain'"));
      if (!q.eof()) domain = q.field(0).asString();
      q.close();
      const QString typed = NameText();
      const QString upper = DbLinkStoredName(typed, QString());
      if (upper != typed)
        AppMessageBox(QStringLiteral("名前に小文字が含まれた為、大文字に変換しました。"), ui::MB_ICONWARNING);
      txtName()->SetCharCase(ecUpperCase);
      txtName()->setText(DbLinkStoredName(typed, domain));
    } catch (const std::exception&) {
      AppMessageBox(QStringLiteral("ドメイン名が追加された為、一度終了します。"), ui::MB_ICONINFORMATION);
      CloseAfterCompile();
      return;
    }
  }
  cmbSchema()->setCurrentText(FchkPublic->isChecked() ? QStringLiteral("PUBLIC") : loginUser());
}

void TfrmDBLink::actDeleteExecute() {
  if (IsNew()) return;
  // A DROP names no schema: it would act on the login user's own link.
  if (!ownerCheck()) return;
  TfrmObjectEditor::actDeleteExecute();
}

void TfrmDBLink::actOpenExecute() {
  if (IsNew() || Modified() || !OwnerForm()) return;
  try {
    ui::WaitCursor wait;
    db::Query& q = OwnerForm()->OpenSQL(DbLinkTestSQL(NameText()));
    q.close();
  } catch (const db::EDbError& e) {
    AppMessageBox(QStringLiteral("下記エラーにより接続できません。\r\n\r\n") + e.message(), ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(QStringLiteral("接続可能です。"), ui::MB_ICONINFORMATION);
}

TfrmDBLink* TfrmDBLink::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode) {
  if (BringForward(QStringLiteral("DATABASE LINK"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmDBLink> w(new TfrmDBLink(owner));
  w->FchkPublic->setChecked(schema == QLatin1String("PUBLIC"));
  w->Start(schema, name, openMode);
  TfrmDBLink* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmDBLink::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmDBLink> w(new TfrmDBLink(owner));
  w->FchkPublic->setChecked(schema == QLatin1String("PUBLIC"));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
