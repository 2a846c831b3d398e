#include "editors/objects/triggereditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/fieldlist.h"

#include <QToolButton>

namespace kx::objeditors {

TfrmTrigger::TfrmTrigger(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("TRIGGER"), QStringLiteral("TRIGGER"), otTrigger}, parent) {
  BuildFrame();
  buildDefine();
}

void TfrmTrigger::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(4, 4, 4, 4);
  FgrpHead = new QGroupBox(QStringLiteral("起動条件"), page);
  FgrpHead->setObjectName(QStringLiteral("grpHead"));
  auto* g = new QGridLayout(FgrpHead);
  auto combo = [this](const char* name) {
    auto* c = new TkxComboBox(FgrpHead);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(180);
    return c;
  };
  auto edit = [this](const char* name) {
    auto* e = new TkxStrEdit(FgrpHead);
    e->setObjectName(QLatin1String(name));
    e->SetCharCase(ecUpperCase);
    return e;
  };
  FcmbTableOwner = combo("cmbTableOwner");
  FcmbTableName = combo("cmbTableName");
  g->addWidget(new QLabel(QStringLiteral("スキーマ"), FgrpHead), 0, 0);
  g->addWidget(FcmbTableOwner, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("テーブル"), FgrpHead), 0, 2);
  g->addWidget(FcmbTableName, 0, 3, 1, 3);

  FrdoBefore = new TkxRadioButton(QStringLiteral("前"), FgrpHead);
  FrdoBefore->setObjectName(QStringLiteral("rdoBefore"));
  FrdoAfter = new TkxRadioButton(QStringLiteral("後"), FgrpHead);
  FrdoAfter->setObjectName(QStringLiteral("rdoAfter"));
  FrdoInstead = new TkxRadioButton(QStringLiteral("代替"), FgrpHead);
  FrdoInstead->setObjectName(QStringLiteral("rdoInstead"));
  FrdoBefore->setChecked(true);
  auto* timing = new QHBoxLayout;
  timing->addWidget(FrdoBefore);
  timing->addWidget(FrdoAfter);
  timing->addWidget(FrdoInstead);
  timing->addStretch();
  g->addWidget(new QLabel(QStringLiteral("タイミング"), FgrpHead), 1, 0);
  g->addLayout(timing, 1, 1);
  FchkInsert = new TkxCheckBox(QStringLiteral("INSERT"), FgrpHead);
  FchkInsert->setObjectName(QStringLiteral("chkInsert"));
  FchkDelete = new TkxCheckBox(QStringLiteral("DELETE"), FgrpHead);
  FchkDelete->setObjectName(QStringLiteral("chkDelete"));
  FchkUpdate = new TkxCheckBox(QStringLiteral("UPDATE"), FgrpHead);
  FchkUpdate->setObjectName(QStringLiteral("chkUpdate"));
  auto* events = new QHBoxLayout;
  events->addWidget(FchkInsert);
  events->addWidget(FchkDelete);
  events->addWidget(FchkUpdate);
  events->addStretch();
  g->addLayout(events, 1, 2, 1, 4);

  auto* lblUpd = new QLabel(QStringLiteral("変更列"), FgrpHead);
  lblUpd->setObjectName(QStringLiteral("lblUpdCol"));
  FlblUpdCol = lblUpd;
  FtxtUpdCol = edit("txtUpdCol");
  FbtnField = new QToolButton(FgrpHead);
  FbtnField->setObjectName(QStringLiteral("btnField"));
  FbtnField->setText(QStringLiteral("..."));
  FbtnField->setToolTip(QStringLiteral("項目一覧"));
  FbtnField->setEnabled(false);
  auto* upd = new QHBoxLayout;
  upd->addWidget(FtxtUpdCol, 1);
  upd->addWidget(FbtnField);
  g->addWidget(lblUpd, 2, 0);
  g->addLayout(upd, 2, 1, 1, 5);
  connect(FbtnField, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFieldClick(); }); });

  FtxtOld = edit("txtOld");
  FtxtNew = edit("txtNew");
  FchkRow = new TkxCheckBox(QStringLiteral("行トリガー"), FgrpHead);
  FchkRow->setObjectName(QStringLiteral("chkRow"));
  g->addWidget(new QLabel(QStringLiteral("相関名"), FgrpHead), 3, 0);
  auto* refs = new QHBoxLayout;
  refs->addWidget(new QLabel(QStringLiteral("旧"), FgrpHead));
  refs->addWidget(FtxtOld);
  refs->addWidget(new QLabel(QStringLiteral("新"), FgrpHead));
  refs->addWidget(FtxtNew);
  refs->addWidget(FchkRow);
  g->addLayout(refs, 3, 1, 1, 5);

  auto* lblWhen = new QLabel(QStringLiteral("制限"), FgrpHead);
  lblWhen->setObjectName(QStringLiteral("lblWhen"));
  FlblWhen = lblWhen;
  // The condition keeps the case of its string literals.
  FtxtWhen = new TkxStrEdit(FgrpHead);
  FtxtWhen->setObjectName(QStringLiteral("txtWhen"));
  g->addWidget(lblWhen, 4, 0);
  g->addWidget(FtxtWhen, 4, 1, 1, 5);
  g->setColumnStretch(5, 1);
  v->addWidget(FgrpHead);

  auto* body = FfraBodyMemo = new TfraMemo(page, this);
  body->setObjectName(QStringLiteral("fraBodyMemo"));
  FtxtBody = body->txtSQL();
  FtxtBody->setObjectName(QStringLiteral("txtBody"));
  v->addWidget(body, 1);

  AddCrossPage();

  // Below the pages, so the errors stay in view on the source page too.
  FlstError = new QListWidget(this);
  FlstError->setObjectName(QStringLiteral("lstError"));
  FlstError->setVisible(false);
  layout()->addWidget(FlstError);
  connect(FlstError, &QListWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { lstErrorDblClick(); }); });

  FtxtUpdCol->setEnabled(false);
  FlblUpdCol->setEnabled(false);
  FtxtWhen->setEnabled(false);
  FlblWhen->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{FcmbTableOwner, FcmbTableName, FrdoBefore, FrdoAfter, FrdoInstead,
                                                    FchkInsert, FchkDelete, FtxtUpdCol, FtxtOld, FtxtNew, FtxtWhen})
    WatchChanges(w);
  connect(FtxtBody, &TEditor::Changed, this, [this] { SetModifiedByUser(); });
  connect(FchkUpdate, &QAbstractButton::toggled, this, [this] { chkUpdateClick(); });
  connect(FchkRow, &QAbstractButton::toggled, this, [this] { chkRowClick(); });
  connect(FtxtWhen, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString up = TriggerUpperOutsideLiterals(t);
    if (up != t) {
      const int pos = FtxtWhen->cursorPosition();
      FtxtWhen->setText(up);
      FtxtWhen->setCursorPosition(pos);
    }
  });
}

void TfrmTrigger::chkUpdateClick() {
  const bool on = FchkUpdate->isChecked();
  FtxtUpdCol->setEnabled(on);
  FlblUpdCol->setEnabled(on);
  FbtnField->setEnabled(on);
  SetModifiedByUser();
}

void TfrmTrigger::chkRowClick() {
  const bool on = FchkRow->isChecked();
  FtxtWhen->setEnabled(on);
  FlblWhen->setEnabled(on);
  SetModifiedByUser();
}

TriggerDefinition TfrmTrigger::Current() const {
  TriggerDefinition d;
  d.isNew = IsNew();
  d.qualifiedName = GetSchemaPrefix(SchemaText()) + QuoteName(NameText());
  d.timing = FrdoBefore->isChecked()    ? TriggerTiming::Before
             : FrdoAfter->isChecked()   ? TriggerTiming::After
             : FrdoInstead->isChecked() ? TriggerTiming::InsteadOf
                                        : TriggerTiming::None;
  d.onInsert = FchkInsert->isChecked();
  d.onDelete = FchkDelete->isChecked();
  d.onUpdate = FchkUpdate->isChecked();
  d.updateColumns = FtxtUpdCol->text();
  d.oldName = FtxtOld->text();
  d.newName = FtxtNew->text();
  d.forEachRow = FchkRow->isChecked();
  d.when = FtxtWhen->text();
  d.qualifiedTable = GetSchemaPrefix(FcmbTableOwner->currentText().trimmed(), SchemaText()) +
                     QuoteName(FcmbTableName->currentText().trimmed());
  d.body = FtxtBody->Lines();
  return d;
}

QString TfrmTrigger::QuerySQL() const { return TriggerQuerySQL(); }

void TfrmTrigger::ShowRow(db::Query& q) {
  TriggerRow row;
  row.triggerType = q.fieldByName(QStringLiteral("TRIGGER_TYPE")).asString();
  row.event = q.fieldByName(QStringLiteral("TRIGGERING_EVENT")).asString();
  row.tableOwner = q.fieldByName(QStringLiteral("TABLE_OWNER")).asString();
  row.tableName = q.fieldByName(QStringLiteral("TABLE_NAME")).asString();
  row.referencing = q.fieldByName(QStringLiteral("REFERENCING_NAMES")).asString();
  row.when = q.fieldByName(QStringLiteral("WHEN_CLAUSE")).asString();
  row.body = q.fieldByName(QStringLiteral("TRIGGER_BODY")).asString();
  row.actionType = q.fieldByName(QStringLiteral("ACTION_TYPE")).asString();
  TriggerDefinition d;
  d.body = FtxtBody->Lines();
  TriggerFromRow(row, d);
  FrdoBefore->setChecked(d.timing == TriggerTiming::Before);
  FrdoAfter->setChecked(d.timing == TriggerTiming::After);
  FrdoInstead->setChecked(d.timing == TriggerTiming::InsteadOf);
  FchkInsert->setChecked(d.onInsert);
  FchkDelete->setChecked(d.onDelete);
  FchkUpdate->setChecked(d.onUpdate);
  if (d.onUpdate) {
    db::Query c(Connection());
    c.setExpansion(false);
    c.options().paramCreate = true;
    c.setSQL(TriggerColumnsQuerySQL());
    BindQuery(c);
    c.open();
    QStringList cols;
    for (; !c.eof(); c.next()) cols << c.fieldByName(QStringLiteral("COLUMN_NAME")).asString();
    c.close();
    FtxtUpdCol->setText(TriggerUpdateColumnsText(cols));
  }
  FcmbTableOwner->setCurrentText(row.tableOwner);
  FcmbTableName->setCurrentText(row.tableName);
  FtxtOld->setText(d.oldName);
  FtxtNew->setText(d.newName);
  FchkRow->setChecked(d.forEachRow);
  if (d.forEachRow) FtxtWhen->setText(d.when);
  FtxtBody->SetText(d.body.join(QLatin1Char('\n')));
  FtxtBody->EditorUndoObj().Clear();
  FtxtBody->SetRowCol(0, 0);
}

void TfrmTrigger::AfterLoad() {
  FHeaderCount = 0;
  if (SourceMode != smText) ShowError();
}

void TfrmTrigger::BuildCreate(QStringList& s) { s << TriggerCreateScript(Current(), &FHeaderCount); }
void TfrmTrigger::BuildSourcePage(QStringList& s) { BuildCreate(s); }

QString TfrmTrigger::DeleteStatement() const {
  return QStringLiteral("DROP TRIGGER ") + QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
}

void TfrmTrigger::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabCross()), !IsNew());
}

void TfrmTrigger::PageShown() {
  if (pagObject()->currentWidget() == tabDefine() && SourceMode != smText) FfraBodyMemo->ShowData();
}

bool TfrmTrigger::ShowError() {
  FlstError->clear();
  FlstError->setVisible(false);
  if (!Connection()) return false;
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(TriggerErrorsQuerySQL());
  BindQuery(q);
  q.open();
  bool listed = false;
  for (; !q.eof(); q.next()) {
    const QString text = q.fieldByName(QStringLiteral("TEXT")).asString();
    if (text == QLatin1String("PL/SQL: Statement ignored")) continue;
    FlstError->addItem(TriggerErrorItem(q.fieldByName(QStringLiteral("LINE")).asInteger(),
                                        q.fieldByName(QStringLiteral("POSITION")).asInteger(), text));
    listed = true;
  }
  q.close();
  if (listed) {
    FlstError->setMaximumHeight(qMax(60, height() / 3));
    FlstError->setVisible(true);
  }
  return listed;
}

void TfrmTrigger::lstErrorDblClick() {
  QListWidgetItem* item = FlstError->currentItem();
  if (!item) return;
  int line = 0, pos = 0;
  TriggerParseErrorItem(item->text(), &line, &pos);
  TEditor* target = pagObject()->currentWidget() == tabDefine() ? FtxtBody : txtSQL();
  int row = 0, col = 0;
  TriggerErrorCaret(target->Lines(), line, pos, FHeaderCount, &row, &col);
  target->setFocus();
  target->SetRowCol(row, col);
}

void TfrmTrigger::btnFieldClick() {
  QStringList items;
  const QStringList parts = FtxtUpdCol->text().split(QLatin1Char(','));
  for (int i = 0; i < parts.size(); ++i) {
    const QString t = parts[i].trimmed();
    if (i + 1 < parts.size() || !t.isEmpty()) items << t;
  }
  const QString before = items.join(QLatin1Char(','));
  sqlexec::TfrmFieldList::ShowWindow(OwnerForm(), FcmbTableOwner->currentText().trimmed(),
                                     FcmbTableName->currentText().trimmed(), items);
  if (items.join(QLatin1Char(',')) == before) return;
  QStringList quoted;
  for (const QString& c : items) quoted << QuoteName(c);
  const QString text = quoted.join(QStringLiteral(", "));
  if (!text.isEmpty() && text != FtxtUpdCol->text()) FtxtUpdCol->setText(text);
}

bool TfrmTrigger::existsNow() {
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(TriggerExistsSQL());
  BindQuery(q);
  q.open();
  const bool found = !q.eof();
  q.close();
  return found;
}

void TfrmTrigger::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (txtName()->IsNull()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    txtName()->setFocus();
    Abort();
  }
  if (SchemaText().isEmpty()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    cmbSchema()->setFocus();
    Abort();
  }
  const bool onDefine = pagObject()->currentWidget() == tabDefine();
  const bool onSource = pagObject()->currentWidget() == tabSource();
  if (onDefine) {
    if (FcmbTableName->IsNull()) {
      AppMessageBox(QStringLiteral("テーブル名を入力して下さい。"), ui::MB_ICONWARNING);
      FcmbTableName->setFocus();
      Abort();
    }
    if (!FchkInsert->isChecked() && !FchkUpdate->isChecked() && !FchkDelete->isChecked()) {
      AppMessageBox(QStringLiteral("トリガーの起動タイミングを指定して下さい。"), ui::MB_ICONWARNING);
      FchkInsert->setFocus();
      Abort();
    }
  }
  QStringList script;
  if (onSource)
    script = txtSQL()->Lines();
  else
    BuildCreate(script);
  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    return;
  }
  if (!onSource && !sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;
  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (!IsNew()) o->SaveBeforeSource(SchemaText(), NameText(), otTrigger);
  o->ExecuteSQL(script, false);
  if (ShowError()) {
    AppMessageBox(QStringLiteral("コンパイルエラーが発生しました。"), ui::MB_ICONWARNING);
    if (IsNew() && existsNow()) {
      SetIsNew(false);
      pagObjectChange();
    }
    return;
  }
  AppMessageBox(QStringLiteral("コンパイルは正常に終了しました。"), ui::MB_ICONINFORMATION);
  o->SaveAfterSource(SchemaText(), NameText(), otTrigger);
  SetIsNew(false);
  pagObjectChange();
}

TfrmTrigger* TfrmTrigger::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                               const QString& tableName) {
  if (BringForward(QStringLiteral("TRIGGER"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmTrigger> w(new TfrmTrigger(owner));
  if (name.isEmpty()) {
    w->FcmbTableOwner->setCurrentText(schema);
    w->FcmbTableName->setCurrentText(tableName);
    w->FtxtBody->SetText(QStringLiteral("BEGIN\n  NULL;\nEND;"));
  }
  w->Start(schema, name, openMode);
  // The cross-reference page (omCross = 3).
  if (openMode == 3 && !name.isEmpty()) w->pagObject()->setCurrentWidget(w->tabCross());
  if (name.isEmpty() && w->OwnerForm()) {
    QStringList users;
    w->OwnerForm()->GetUser(users, false);
    w->FcmbTableOwner->addItems(users);
    w->FcmbTableOwner->setCurrentText(schema);
  }
  w->SetModified(false);
  TfrmTrigger* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmTrigger::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmTrigger> w(new TfrmTrigger(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
