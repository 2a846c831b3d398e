#include "editors/objects/mvlogeditor.h"

#include <QFormLayout>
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
#include "controls/kxdbgrid.h"
#include "controls/kxedits.h"
#include "editors/storage/storagehost.h"
#include "editor/editor.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {

TfrmMViewlog::TfrmMViewlog(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("MATERIALIZED VIEW LOG"), QStringLiteral("MVIEWLOG"), otMViewLog},
                       parent) {
  BuildFrame();
  const int ver = owner ? owner->DBVer() : 0;
  const int verEx = owner ? owner->DBVerEx() : 0;
  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  auto combo = [page](const char* name) {
    auto* c = new TkxComboBox(page);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMinimumWidth(240);
    return c;
  };
  FcmbTableOwner = combo("cmbTableOwner");
  FcmbTableName = combo("cmbTableName");
  f->addRow(QStringLiteral("スキーマ"), FcmbTableOwner);
  f->addRow(QStringLiteral("テーブル"), FcmbTableName);
  FcmbKey = new TkxComboBox(page);
  FcmbKey->setObjectName(QStringLiteral("cmbKey"));
  FcmbKey->addItems({QStringLiteral("PRIMARY KEY"), QStringLiteral("ROWID"), QStringLiteral("PRIMARY KEY, ROWID")});
  FcmbKey->setCurrentIndex(-1);
  FchkKey = new QListWidget(page);
  FchkKey->setObjectName(QStringLiteral("chkKey"));
  for (const char* item : {"OBJECT ID", "PRIMARY KEY", "ROWID", "SEQUENCE", "COMMIT SCN"}) {
    auto* it = new QListWidgetItem(QLatin1String(item), FchkKey);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  FchkKey->setMaximumHeight(110);
  FtxtKeyColumn = new TkxStrEdit(page);
  FtxtKeyColumn->setObjectName(QStringLiteral("txtKeyColumn"));
  FchkNewValues = new TkxCheckBox(QStringLiteral("新しい値を保存する"), page);
  FchkNewValues->setObjectName(QStringLiteral("chkNewValues"));
  if (ver >= 80000 && verEx < 12020001) f->addRow(QStringLiteral("キー記録"), FcmbKey);
  if (verEx >= 12020001) {
    f->addRow(QStringLiteral("キー記録"), FchkKey);
    f->addRow(QStringLiteral("記録列"), FtxtKeyColumn);
    f->addRow(QString(), FchkNewValues);
  }
  FcmbKey->setVisible(ver >= 80000 && verEx < 12020001);
  FchkKey->setVisible(verEx >= 12020001);
  FtxtKeyColumn->setVisible(verEx >= 12020001);
  FchkNewValues->setVisible(verEx >= 12020001);
  for (QWidget* w : std::initializer_list<QWidget*>{FcmbTableOwner, FcmbTableName, FcmbKey, FtxtKeyColumn, FchkNewValues})
    WatchChanges(w);
  connect(FchkKey, &QListWidget::itemChanged, this, [this] { SetModifiedByUser(); });
  // The log is named by its master table: no name of its own.
  txtName()->parentWidget()->setVisible(false);

  FtabLog = new QWidget;
  FtabLog->setObjectName(QStringLiteral("tabLog"));
  auto* ll = new QVBoxLayout(FtabLog);
  ll->setContentsMargins(0, 0, 0, 0);
  FgrdLog = new TkxDBGridV(FtabLog);
  FgrdLog->setObjectName(QStringLiteral("grdLog"));
  ll->addWidget(FgrdLog);
  FtabStorage = new QWidget;
  FtabStorage->setObjectName(QStringLiteral("tabStorage"));
  auto* sl = new QVBoxLayout(FtabStorage);
  sl->setContentsMargins(0, 0, 0, 0);
  FfraStorage = new TfraStorage(this, FtabStorage);
  FfraStorage->setObjectName(QStringLiteral("fraStorage"));
  sl->addWidget(FfraStorage);
  pagObject()->addTab(FtabLog, QStringLiteral("ログ"));
  pagObject()->addTab(FtabStorage, QStringLiteral("領域情報"));
}

TfrmMViewlog::~TfrmMViewlog() {
  if (FgrdLog) FgrdLog->SetDataSource(nullptr);
}

void TfrmMViewlog::setKeyItem(int i, bool on) { FchkKey->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
bool TfrmMViewlog::keyItem(int i) const { return FchkKey->item(i)->checkState() == Qt::Checked; }

MViewLogDefinition TfrmMViewlog::Current() const {
  MViewLogDefinition d;
  d.keyIndex = FcmbKey->currentIndex();
  d.objectId = keyItem(0);
  d.primaryKey = keyItem(1);
  d.rowid = keyItem(2);
  d.sequence = keyItem(3);
  d.commitScn = keyItem(4);
  d.filterColumns = FtxtKeyColumn->text();
  d.newValues = FchkNewValues->isChecked();
  return d;
}

QString TfrmMViewlog::QuerySQL() const {
  return MViewLogQuerySQL(OwnerLink() ? OwnerLink()->DBVer() : 0, OwnerLink() ? OwnerLink()->DBVerEx() : 0,
                          OwnerLink() && OwnerLink()->DBAMODE());
}

void TfrmMViewlog::BindQuery(db::Query& q) {
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(FcmbTableOwner->currentText().trimmed());
  q.paramByName(QStringLiteral("NAME")).setAsWideString(FcmbTableName->currentText().trimmed());
}

void TfrmMViewlog::ShowRow(db::Query& q) {
  FLogTable = q.field(0).asString();
  StorageSegment seg;
  seg.pctFree = q.field(4).asString();
  seg.pctUsed = q.field(5).asString();
  seg.iniTrans = q.field(6).asString();
  seg.maxTrans = q.field(7).asString();
  seg.tablespace = q.field(8).asString();
  seg.initialBytes = q.field(9).asString();
  seg.nextBytes = q.field(10).asString();
  seg.minExtents = q.field(11).asString();
  seg.maxExtents = q.field(12).asString();
  seg.pctIncrease = q.field(13).asString();
  seg.logging = q.field(14).asString().trimmed() == QLatin1String("YES");
  seg.cache = q.field(15).asString().trimmed() == QLatin1String("Y");
  FfraStorage->SetSegment(seg);
  FfraStorage->SetTableName(FLogTable);
  FfraStorage->ShowDefine();
  const bool rowids = q.field(1).asString() == QLatin1String("YES");
  const bool pk = q.field(2).asString() == QLatin1String("YES");
  const int verEx = OwnerLink() ? OwnerLink()->DBVerEx() : 0;
  if (verEx < 12020001) {
    FcmbKey->setCurrentIndex(pk && !rowids ? 0 : rowids && !pk ? 1 : rowids && pk ? 2 : -1);
    return;
  }
  setKeyItem(0, q.field(16).asString() == QLatin1String("YES"));
  setKeyItem(1, pk);
  setKeyItem(2, rowids);
  setKeyItem(3, q.field(17).asString() == QLatin1String("YES"));
  setKeyItem(4, q.field(18).asString() == QLatin1String("YES"));
  FchkNewValues->setChecked(q.field(19).asString() == QLatin1String("YES"));
  // The filter columns, from the loaded log table.
  db::Query c(Connection());
  c.setExpansion(false);
  c.options().paramCreate = true;
  c.setSQL(MViewLogFilterColumnsSQL());
  BindQuery(c);
  c.paramByName(QStringLiteral("LOGTABLE")).setAsWideString(FLogTable);
  c.open();
  QStringList cols;
  for (; !c.eof(); c.next()) cols << QuoteName(c.field(0).asString());
  c.close();
  FtxtKeyColumn->setText(cols.join(QLatin1Char(',')));
}

void TfrmMViewlog::LoadDefinition() {
  FfraStorage->Init(FcmbTableOwner->currentText().trimmed(), FcmbTableName->currentText().trimmed(), false);
  TfrmObjectEditor::LoadDefinition();
}

bool TfrmMViewlog::IsCreate() const {
  const MViewLogDefinition now = Current();
  const bool keys = now.keyIndex != FLoaded.keyIndex || now.objectId != FLoaded.objectId ||
                    now.primaryKey != FLoaded.primaryKey || now.rowid != FLoaded.rowid ||
                    now.sequence != FLoaded.sequence || now.commitScn != FLoaded.commitScn ||
                    now.filterColumns != FLoaded.filterColumns || now.newValues != FLoaded.newValues;
  return IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource() || keys ||
         FcmbTableOwner->currentText().trimmed() != FSchema || FcmbTableName->currentText().trimmed() != FObjName ||
         const_cast<TfraStorage*>(FfraStorage)->IsCreate();
}

void TfrmMViewlog::BuildAlter(QStringList& s) {
  QStringList list;
  FfraStorage->GetSourceAlterN(list);
  if (!list.isEmpty())
    s << QStringLiteral("ALTER MATERIALIZED VIEW LOG ON ") + QuoteName(FcmbTableOwner->currentText().trimmed()) +
             QLatin1Char('.') + QuoteName(FcmbTableName->currentText().trimmed())
      << list << QStringLiteral("/");
  FfraStorage->GetSourceAlterP(s);
}

void TfrmMViewlog::CheckInput() {
  if (pagObject()->currentWidget() == FtabStorage) FfraStorage->Check();
}

void TfrmMViewlog::AfterLoad() {
  if (IsNew()) {
    FfraStorage->Init(FcmbTableOwner->currentText().trimmed(), FcmbTableName->currentText().trimmed(), true);
    FfraStorage->ShowDefine();
  }
  FfraStorage->Save();
  if (IsNew() && FcmbKey->currentIndex() < 0) FcmbKey->setCurrentIndex(0);
  FLoaded = Current();
}

void TfrmMViewlog::BuildCreate(QStringList& s) {
  QStringList storage;
  FfraStorage->GetSourceCreate(storage);
  s << MViewLogCreateScript(GetSchemaPrefix(FcmbTableOwner->currentText().trimmed()) +
                                QuoteName(FcmbTableName->currentText().trimmed()),
                            Current(), OwnerLink() ? OwnerLink()->DBVer() : 0, OwnerLink() ? OwnerLink()->DBVerEx() : 0,
                            storage);
}

void TfrmMViewlog::BuildLoadedCreate(QStringList& s) {
  QStringList storage;
  FfraStorage->GetSourceCreate(storage);
  s << MViewLogCreateScript(QuoteName(FSchema) + QLatin1Char('.') + QuoteName(FObjName), FLoaded,
                            OwnerLink() ? OwnerLink()->DBVer() : 0, OwnerLink() ? OwnerLink()->DBVerEx() : 0, storage);
}

void TfrmMViewlog::BuildDrop(QStringList& s) { s << DeleteStatement() << QStringLiteral("/"); }

QString TfrmMViewlog::DeleteStatement() const { return MViewLogDropStatement(FSchema, FObjName); }

void TfrmMViewlog::Compile(QObject* sender) {
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (FcmbTableOwner->IsNull()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    FcmbTableOwner->setFocus();
    Abort();
  }
  if (FcmbTableName->IsNull()) {
    AppMessageBox(QStringLiteral("テーブル名を入力して下さい。"), ui::MB_ICONWARNING);
    FcmbTableName->setFocus();
    Abort();
  }
  // The skeleton names the object by schema and name: the master table.
  cmbSchema()->setCurrentText(FcmbTableOwner->currentText().trimmed());
  txtName()->setText(FcmbTableName->currentText().trimmed());
  TfrmObjectEditor::Compile(sender);
}

void TfrmMViewlog::CompileSucceeded() {
  FSchema = FcmbTableOwner->currentText().trimmed();
  FObjName = FcmbTableName->currentText().trimmed();
}

void TfrmMViewlog::IsNewChanged() {
  for (QWidget* t : {tabSource(), FtabLog}) pagObject()->setTabVisible(pagObject()->indexOf(t), !IsNew());
  if (!IsNew()) {
    const QString db = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
    setWindowTitle(QStringLiteral("MATERIALIZED VIEW LOG - ") + FSchema + QLatin1Char('.') + FObjName +
                   QStringLiteral(" @ ") + db);
  }
}

void TfrmMViewlog::UpdateEditorActions() {
  if (actDelete()) actDelete()->setEnabled(!IsNew() && pagObject()->currentWidget() != FtabLog);
}

void TfrmMViewlog::PageShown() {
  if (pagObject()->currentWidget() != FtabLog) return;
  SetModified(false);
  FgrdLog->SetDataSource(nullptr);
  FqryLog = std::make_unique<db::Query>(Connection());
  FqryLog->setExpansion(false);
  const QString owner = FcmbTableOwner->currentText().trimmed();
  try {
    FqryLog->setSQL(MViewLogRowsSQL(owner, FLogTable, FcmbTableName->currentText().trimmed()));
    FqryLog->open();
  } catch (const db::EDbError&) {
    // A log without ROWID has no M_ROW$$: the raw log table instead.
    FqryLog->close();
    FqryLog->setSQL(MViewLogRawSQL(owner, FLogTable));
    FqryLog->open();
  }
  FgrdLog->SetReadOnly(true);
  FgrdLog->SetDataSource(FqryLog.get());
}

TfrmMViewlog* TfrmMViewlog::Open(IObjectListWindow* owner, const QString& schema, const QString& table, int openMode) {
  if (BringForward(QStringLiteral("MATERIALIZED VIEW LOG"), owner, schema, table)) return nullptr;
  std::unique_ptr<TfrmMViewlog> w(new TfrmMViewlog(owner));
  w->FSchema = schema;
  w->FObjName = table;
  w->FcmbTableOwner->setCurrentText(schema);
  w->FcmbTableName->setCurrentText(table);
  w->Start(schema, table, openMode == 2 ? 0 : openMode);
  if (openMode == 2 && !table.isEmpty()) w->pagObject()->setCurrentWidget(w->FtabLog);
  TfrmMViewlog* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmMViewlog::GetScript(IObjectListWindow* owner, const QString& schema, const QString& table, QIODevice& stream) {
  std::unique_ptr<TfrmMViewlog> w(new TfrmMViewlog(owner));
  w->FSchema = schema;
  w->FObjName = table;
  w->FcmbTableOwner->setCurrentText(schema);
  w->FcmbTableName->setCurrentText(table);
  w->StartScript(schema, table);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
