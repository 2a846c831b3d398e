#include "editors/objects/syneditor.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {
namespace {

TkxComboBox* syneditorCombo(QWidget* parent, const char* name) {
  auto* c = new TkxComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->SetEditable(true);
  c->SetCharCase(ecUpperCase);
  c->setMinimumWidth(260);
  return c;
}

}  // namespace

TfrmSynonym::TfrmSynonym(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("SYNONYM"), QStringLiteral("SYNONYM"), otSynonym}, parent) {
  BuildFrame();
  buildDefine();
}

void TfrmSynonym::buildDefine() {
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  FchkPublic = new TkxCheckBox(QStringLiteral("パブリック"), page);
  FchkPublic->setObjectName(QStringLiteral("chkPublic"));
  FcmbTableOwner = syneditorCombo(page, "cmbTableOwner");
  FcmbType = syneditorCombo(page, "cmbType");
  FcmbType->addItems(SynonymTargetTypes(OwnerLink() ? OwnerLink()->DBVer() : 0));
  FcmbTableName = syneditorCombo(page, "cmbTableName");
  FcmbDBLink = syneditorCombo(page, "cmbDBLink");
  f->addRow(QString(), FchkPublic);
  f->addRow(QStringLiteral("スキーマ"), FcmbTableOwner);
  f->addRow(QStringLiteral("タイプ"), FcmbType);
  f->addRow(QStringLiteral("オブジェクト"), FcmbTableName);
  f->addRow(QStringLiteral("ＤＢリンク"), FcmbDBLink);
  for (QWidget* w : {FcmbTableOwner, FcmbType, FcmbTableName, FcmbDBLink}) WatchChanges(w);
  connect(FchkPublic, &QAbstractButton::clicked, this, [this] { chkPublicClick(); });

  FactOpen = AddAction("actOpen", QStringLiteral("参照(&O)"),
                       QStringLiteral("シノニムの実態を表示します。|シノニムの実態を表示します。"),
                       [this] { actOpenExecute(); });
  InsertToolAction(FactOpen);
}

void TfrmSynonym::chkPublicClick() {
  cmbSchema()->setEnabled(!FchkPublic->isChecked());
  if (FchkPublic->isChecked())
    cmbSchema()->setCurrentText(QStringLiteral("PUBLIC"));
  else if (OwnerLink())
    cmbSchema()->setCurrentText(OwnerLink()->UserName());
  SetModifiedByUser();
}

SynonymDefinition TfrmSynonym::Current() const {
  SynonymDefinition d;
  d.isPublic = FchkPublic->isChecked();
  d.schema = SchemaText();
  d.name = NameText();
  d.targetOwner = FcmbTableOwner->currentText().trimmed();
  d.targetName = FcmbTableName->currentText().trimmed();
  d.dbLink = FcmbDBLink->currentText().trimmed();
  return d;
}

QString TfrmSynonym::QuerySQL() const { return SynonymQuerySQL(OwnerLink() && OwnerLink()->DBAMODE()); }

void TfrmSynonym::BindQuery(db::Query& q) {
  q.paramByName(QStringLiteral("AOWNER")).setAsWideString(SchemaText());
  q.paramByName(QStringLiteral("ANAME")).setAsWideString(NameText());
}

void TfrmSynonym::ShowRow(db::Query& q) {
  FcmbTableOwner->setCurrentText(q.field(0).asString());
  FcmbTableName->setCurrentText(q.field(1).asString());
  FcmbDBLink->setCurrentText(q.field(2).asString());
  // The target's type, when it is a local object of a listed type.
  FcmbType->setCurrentIndex(-1);
  FcmbType->setCurrentText(QString());
  db::Query t(Connection());
  t.setExpansion(false);
  t.options().paramCreate = true;
  t.setSQL(SynonymTargetTypeSQL());
  t.paramByName(QStringLiteral("AOWNER")).setAsWideString(FcmbTableOwner->currentText());
  t.paramByName(QStringLiteral("ANAME")).setAsWideString(FcmbTableName->currentText());
  t.open();
  for (; !t.eof(); t.next()) {
    const int i = FcmbType->findText(t.field(0).asString());
    if (i >= 0) {
      FcmbType->setCurrentIndex(i);
      break;
    }
  }
  t.close();
}

void TfrmSynonym::AfterLoad() {
  FchkPublic->setChecked(SchemaText() == QLatin1String("PUBLIC"));
  cmbSchema()->setEnabled(!FchkPublic->isChecked());
  FactOpen->setEnabled(!IsNew());
}

void TfrmSynonym::IsNewChanged() {
  FchkPublic->setEnabled(IsNew());
  if (FactOpen) FactOpen->setEnabled(!IsNew() && !Modified());
}

void TfrmSynonym::BuildCreate(QStringList& s) {
  const SynonymDefinition d = Current();
  s << SynonymCreateScript(d, GetSchemaPrefix(d.schema), GetSchemaPrefix(d.targetOwner, d.schema));
}

void TfrmSynonym::BuildLoadedCreate(QStringList& s) { BuildCreate(s); }

void TfrmSynonym::BuildDrop(QStringList& s) {
  s << SynonymDropStatement(SchemaText(), NameText()) << QStringLiteral("/");
}

void TfrmSynonym::CheckInput() {
  if (pagObject()->currentWidget() == tabDefine() && FcmbTableName->currentText().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("オブジェクト名を入力して下さい。"), ui::MB_ICONWARNING);
    FcmbTableName->setFocus();
    Abort();
  }
}

QString TfrmSynonym::DeleteStatement() const { return SynonymDropStatement(SchemaText(), NameText()); }

void TfrmSynonym::CompileSucceeded() {
  if (FchkPublic->isChecked()) cmbSchema()->setCurrentText(QStringLiteral("PUBLIC"));
}

void TfrmSynonym::actOpenExecute() {
  if (IsNew() || Modified()) return;
  if (!FcmbDBLink->currentText().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("データベースリンクを使用したシノニムについては、\r\n参照オブジェクトを開くことは出来ません。"),
                  ui::MB_ICONWARNING);
    return;
  }
  const int code = GetObjectTypeNo(FcmbType->currentText());
  if (code < 0 || !OwnerLink()) return;
  OwnerLink()->OpenObject(code, FcmbTableOwner->currentText(), FcmbTableName->currentText(), kxOption.OpenMode, false,
                          0);
}

TfrmSynonym* TfrmSynonym::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                               const QString& tableSchema, const QString& tableName, const QString& objectType) {
  if (BringForward(QStringLiteral("SYNONYM"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmSynonym> w(new TfrmSynonym(owner));
  w->Start(schema, name, openMode);
  if (name.isEmpty() && !tableName.isEmpty()) {
    w->txtName()->setText(tableName);
    w->FcmbTableOwner->setCurrentText(tableSchema);
    w->FcmbTableName->setCurrentText(tableName);
    w->FcmbType->setCurrentText(objectType);
    w->SetModifiedByUser();
  }
  TfrmSynonym* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmSynonym::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name,
                            QIODevice& stream) {
  std::unique_ptr<TfrmSynonym> w(new TfrmSynonym(owner));
  w->FchkPublic->setChecked(schema == QLatin1String("PUBLIC"));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
