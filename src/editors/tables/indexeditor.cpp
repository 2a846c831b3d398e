#include "editors/tables/indexeditor.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "common/fileutils.h"
#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/printdlg.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/storagehost.h"
#include "editors/tables/indexstorage.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::tables {

namespace {
const char* const kIndexKinds[] = {"テーブル索引", "クラスタ索引", "ファンクション索引"};

QStringList indexListItems(const QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}
}  // namespace

TfrmIndex::TfrmIndex(IObjectListWindow* owner)
    : TfrmKeyEditor(owner, Kind{QStringLiteral("INDEX"), QStringLiteral("INDEX"), 46, true, QStringLiteral("frmIndex")}) {
  BuildKeyFrame();
  resize(690, 384);
  buildDefine();
  fraStorage()->SetBaseTableSource([this](QString& owner, QString& table) {
    owner = FcmbTableOwner->currentText().trimmed();
    table = FcmbTableName->currentText().trimmed();
  });
}

void TfrmIndex::buildDefine() {
  FactSave = AddAction("actSave", QStringLiteral("ファイル保存(&S)"), QStringLiteral("スクリプトをファイルに保存します。"),
                       [this] { actSaveExecute(); });
  FactPrint = AddAction("actPrint", QStringLiteral("印刷(&P)"), QStringLiteral("スクリプトを印刷します。"),
                        [this] { actPrintExecute(); });
  tolCmd()->insertAction(actDelete(), FactPrint);
  tolCmd()->insertAction(actDelete(), FactSave);

  auto* v = new QVBoxLayout(tabDefine());
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("タイプ"), tabDefine()), 0, 0);
  FcmbIndexType = new TkxComboBox(tabDefine());
  FcmbIndexType->setObjectName(QStringLiteral("cmbIndexType"));
  top->addWidget(FcmbIndexType, 0, 1);
  auto* boxes = new QHBoxLayout;
  FchkUnique = new TkxCheckBox(QStringLiteral("重複不可"), tabDefine());
  FchkUnique->setObjectName(QStringLiteral("chkUnique"));
  FchkBitmap = new TkxCheckBox(QStringLiteral("ビットマップ"), tabDefine());
  FchkBitmap->setObjectName(QStringLiteral("chkBitmap"));
  FchkReverse = new TkxCheckBox(QStringLiteral("逆キー"), tabDefine());
  FchkReverse->setObjectName(QStringLiteral("chkReverse"));
  FchkVisibility = new TkxCheckBox(QStringLiteral("可視"), tabDefine());
  FchkVisibility->setObjectName(QStringLiteral("chkVisibility"));
  FchkVisibility->setChecked(true);
  FchkVisibility->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(FchkUnique), static_cast<QWidget*>(FchkBitmap),
                     static_cast<QWidget*>(FchkReverse), static_cast<QWidget*>(FchkVisibility)})
    boxes->addWidget(w);
  boxes->addStretch(1);
  top->addLayout(boxes, 0, 2);
  FlblTableName = new QLabel(QStringLiteral("テーブル"), tabDefine());
  FlblTableName->setObjectName(QStringLiteral("lblTableName"));
  top->addWidget(FlblTableName, 1, 0);
  auto* tbl = new QHBoxLayout;
  FcmbTableOwner = new TkxComboBox(tabDefine());
  FcmbTableOwner->setObjectName(QStringLiteral("cmbTableOwner"));
  FcmbTableOwner->SetEditable(true);
  FcmbTableOwner->SetCharCase(ecUpperCase);
  FcmbTableOwner->setMinimumWidth(140);
  FcmbTableName = new TkxComboBox(tabDefine());
  FcmbTableName->setObjectName(QStringLiteral("cmbTableName"));
  FcmbTableName->SetEditable(true);
  FcmbTableName->SetCharCase(ecUpperCase);
  FcmbTableName->setMinimumWidth(220);
  tbl->addWidget(FcmbTableOwner);
  tbl->addWidget(new QLabel(QStringLiteral("."), tabDefine()));
  tbl->addWidget(FcmbTableName);
  tbl->addStretch(1);
  top->addLayout(tbl, 1, 1, 1, 2);
  top->setColumnStretch(2, 1);
  v->addLayout(top);

  FpagIndexType = new QStackedWidget(tabDefine());
  FpagIndexType->setObjectName(QStringLiteral("pagIndexType"));
  FtabNormal = new QWidget;
  FtabNormal->setObjectName(QStringLiteral("tabNormal"));
  auto* g = new QGridLayout(FtabNormal);
  g->setContentsMargins(0, 0, 0, 0);
  g->addWidget(new QLabel(QStringLiteral("インデックスの列"), FtabNormal), 0, 0);
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel(QStringLiteral("テーブルの列"), FtabNormal));
  FtxtTFind = new TkxStrEdit(FtabNormal);
  FtxtTFind->setObjectName(QStringLiteral("txtTFind"));
  findRow->addWidget(FtxtTFind, 1);
  auto* btnTFind = new QToolButton(FtabNormal);
  btnTFind->setObjectName(QStringLiteral("btnTFind"));
  btnTFind->setText(QStringLiteral("検索"));
  btnTFind->setToolTip(QStringLiteral("テーブルの列項目を検索"));
  findRow->addWidget(btnTFind);
  g->addLayout(findRow, 0, 2);
  FlstIdxCol = new QListWidget(FtabNormal);
  FlstIdxCol->setObjectName(QStringLiteral("lstIdxCol"));
  FlstIdxCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstTabCol = new QListWidget(FtabNormal);
  FlstTabCol->setObjectName(QStringLiteral("lstTabCol"));
  FlstTabCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* btns = new QVBoxLayout;
  auto* btnIns = new QToolButton(FtabNormal);
  btnIns->setObjectName(QStringLiteral("btnIns"));
  btnIns->setText(QStringLiteral("←"));
  btnIns->setToolTip(QStringLiteral("追加"));
  auto* btnDel = new QToolButton(FtabNormal);
  btnDel->setObjectName(QStringLiteral("btnDel"));
  btnDel->setText(QStringLiteral("→"));
  btnDel->setToolTip(QStringLiteral("削除"));
  btns->addStretch(1);
  btns->addWidget(btnIns);
  btns->addWidget(btnDel);
  btns->addStretch(1);
  g->addWidget(FlstIdxCol, 1, 0);
  g->addLayout(btns, 1, 1);
  g->addWidget(FlstTabCol, 1, 2);
  FpagIndexType->addWidget(FtabNormal);
  FtabCluster = new QWidget;
  FtabCluster->setObjectName(QStringLiteral("tabCluster"));
  FpagIndexType->addWidget(FtabCluster);
  FtabFunc = new QWidget;
  FtabFunc->setObjectName(QStringLiteral("tabFunc"));
  auto* fl = new QVBoxLayout(FtabFunc);
  fl->setContentsMargins(0, 0, 0, 0);
  FfraFuncMemo = new TfraMemo(FtabFunc, this);
  FfraFuncMemo->setObjectName(QStringLiteral("fraFuncMemo"));
  FtxtFunc = FfraFuncMemo->txtSQL();
  fl->addWidget(FfraFuncMemo);
  FpagIndexType->addWidget(FtabFunc);
  FtabDomain = new QWidget;
  FtabDomain->setObjectName(QStringLiteral("tabDomain"));
  FpagIndexType->addWidget(FtabDomain);
  v->addWidget(FpagIndexType, 1);

  fillKinds();
  connect(FcmbIndexType, &QComboBox::activated, this, [this](int) { ui::guarded([this] { cmbIndexTypeSelect(true); }); });
  connect(FchkUnique, &QAbstractButton::clicked, this, [this] { chkUniqueClick(); });
  connect(FchkBitmap, &QAbstractButton::clicked, this, [this] { chkBitmapClick(); });
  WatchChanges(FchkReverse, true);
  WatchChanges(FchkVisibility, true);
  WatchChanges(FcmbTableOwner);
  WatchChanges(FcmbTableName);
  connect(FtxtFunc, &TEditor::Changed, this, [this] { SetModifiedByUser(); });
  connect(FcmbTableName->lineEdit(), &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { cmbTableNameExit(); }); });
  connect(FcmbTableName, &QComboBox::activated, this, [this](int) { ui::guarded([this] { cmbTableNameExit(); }); });
  connect(FcmbTableOwner->lineEdit(), &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { cmbTableOwnerExit(); }); });
  connect(FcmbTableOwner, &QComboBox::activated, this, [this](int) { ui::guarded([this] { cmbTableOwnerExit(); }); });
  connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
  connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
  connect(FlstTabCol, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(FlstIdxCol, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
  connect(btnTFind, &QToolButton::clicked, this, [this] { btnTFindClick(); });
  connect(FtxtTFind, &QLineEdit::returnPressed, this, [this] { btnTFindClick(); });
}

void TfrmIndex::fillKinds() {
  const bool was = Loading();
  SetLoading(true);
  FcmbIndexType->clear();
  for (int i = 0; i < 3; ++i) FcmbIndexType->addItem(QString::fromUtf8(kIndexKinds[i]), i);
  FcmbIndexType->setCurrentIndex(0);
  SetLoading(was);
}

TfrmIndex* TfrmIndex::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                           const QString& tableName) {
  if (BringForward(QStringLiteral("INDEX"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmIndex> w(new TfrmIndex(owner));
  w->FTableName = tableName;
  w->Start(schema, name, openMode);
  TfrmIndex* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmIndex::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmIndex> w(new TfrmIndex(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

QStringList TfrmIndex::ScriptLines(IObjectListWindow* owner, const QString& schema, const QString& name) {
  std::unique_ptr<TfrmIndex> w(new TfrmIndex(owner));
  w->StartScript(schema, name);
  QStringList lines = w->txtSQL()->Lines();
  DeleteBlankLines(lines);
  return lines;
}

int TfrmIndex::GetIndexType() const {
  return FcmbIndexType->currentIndex() < 0 ? 0 : FcmbIndexType->currentData().toInt();
}

IndexDef TfrmIndex::CurrentDef() const {
  IndexDef d;
  d.schema = SchemaText();
  d.name = NameText();
  d.kind = GetIndexType();
  d.unique = FchkUnique->isChecked();
  d.bitmap = FchkBitmap->isChecked();
  d.reverse = FchkReverse->isChecked();
  d.visible = FchkVisibility->isChecked();
  d.tableOwner = FcmbTableOwner->currentText().trimmed();
  d.tableName = FcmbTableName->currentText().trimmed();
  d.columns = indexListItems(FlstIdxCol);
  d.expressions = FtxtFunc->Lines().join(QLatin1Char('\n'));
  if (d.kind == ikFunction) {
    d.indexTypeOwner = FLoaded.indexTypeOwner;
    d.indexTypeName = FLoaded.indexTypeName;
    d.parameters = FLoaded.parameters;
  }
  return d;
}

IndexDdlContext TfrmIndex::ddlContext() const {
  IndexDdlContext c;
  c.dbVer = DBVer();
  c.indexPrefix = GetSchemaPrefix(SchemaText());
  c.tablePrefix = GetSchemaPrefix(FcmbTableOwner->currentText().trimmed(), SchemaText());
  return c;
}

void TfrmIndex::ShowTabCol() {
  FTabColOwner = FcmbTableOwner->currentText().trimmed();
  FTabColName = FcmbTableName->currentText().trimmed();
  auto q = NewQuery(IndexTabColSQL());
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(FTabColOwner);
  q->paramByName(QStringLiteral("NAME")).setAsWideString(FTabColName);
  q->open();
  FlstTabCol->clear();
  while (!q->eof()) {
    FlstTabCol->addItem(q->field(0).asString());
    q->next();
  }
  q->close();
  FlstIdxCol->clear();
}

void TfrmIndex::ShowDefine() {
  ui::WaitCursor wait;
  SetLoading(true);
  struct Done {
    TfrmIndex* w;
    ~Done() {
      w->SetLoading(false);
      w->SetModified(false);
      w->UpdateActions();
      w->updateOutputActions();
    }
  } done{this};
  const int ver = DBVer();
  auto reset = [this] {
    fillKinds();
    FchkUnique->setChecked(false);
    FchkBitmap->setChecked(false);
    FchkReverse->setChecked(false);
    FchkVisibility->setChecked(true);
    FcmbTableOwner->setCurrentText(SchemaText());
    FcmbTableName->setCurrentText(FTableName);
    FlstIdxCol->clear();
    FtxtFunc->SetText(QString());
  };
  FLoaded = IndexDef();
  if (IsNew()) {
    reset();
    ShowTabCol();
    fraStorage()->Init(SchemaText(), NameText(), true);
    fraStorage()->ShowDefine();
  } else {
    const bool userForm = !DBAMode() && OwnerLink() && OwnerLink()->UserName() == SchemaText();
    auto q = NewQuery(IndexQuerySQL(ver, DBAMode(), userForm));
    if (!userForm) q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
    q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
    q->open();
    if (q->eof()) {
      q->close();
      if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
      Abort();
    }
    reset();
    auto f = [&q](int i) { return q->field(i).asString(); };
    const QString indexType = f(2);
    FcmbIndexType->setCurrentIndex(IndexKindOf(f(1), indexType));
    FchkUnique->setChecked(f(0) == QStringLiteral("UNIQUE"));
    FchkBitmap->setChecked(IndexTypeIsBitmap(indexType));
    FchkReverse->setChecked(IndexTypeIsReverse(indexType));
    FcmbTableOwner->setCurrentText(f(3));
    FcmbTableName->setCurrentText(f(4));
    const KeyStorageRow row{f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), f(13), f(14), f(15), f(16), f(17), f(18)};
    fraStorage()->Init(SchemaText(), NameText(), false);
    fraStorage()->SetSegment(KeyStorageSegment(row));
    fraStorage()->ShowDefine();
    fraStorage()->ShowLocalPartInit();
    if (IndexHasVisibility(ver)) FchkVisibility->setChecked(f(19) == QStringLiteral("VISIBLE"));
    if (indexType.contains(QStringLiteral("DOMAIN"))) {
      FLoaded.indexTypeOwner = f(20).trimmed();
      FLoaded.indexTypeName = f(21).trimmed();
      FLoaded.parameters = f(22);
    }
    q->close();
    ShowTabCol();
    const int kind = GetIndexType();
    if (kind == ikTable || kind == ikFunction) {
      auto c = NewQuery(IndexIdxColSQL());
      c->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
      c->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
      c->open();
      QStringList names;
      while (!c->eof()) {
        names << c->field(0).asString();
        c->next();
      }
      c->close();
      if (kind == ikTable) {
        FlstIdxCol->addItems(names);
      } else {
        QStringList lines;
        for (const QString& n : names) {
          if (!n.contains(QStringLiteral("SYS_NC"))) {
            lines << QStringLiteral("\"") + n + QStringLiteral("\"");
            continue;
          }
          auto e = NewQuery(IndexIdxExpSQL());
          e->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
          e->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
          e->paramByName(QStringLiteral("COLUMN_NAME")).setAsWideString(n);
          e->open();
          if (!e->eof())
            lines << e->field(0).asString() +
                         (e->field(1).asString() == QStringLiteral("DESC") ? QStringLiteral(" DESC") : QString());
          e->close();
        }
        FtxtFunc->SetText(lines.join(QLatin1Char('\n')));
      }
    }
  }
  fraStorage()->Init(SchemaText(), NameText(), IsNew());
  FchkVisibility->setVisible(IndexHasVisibility(ver));
  cmbIndexTypeSelect(false);
  fraStorage()->Save();
  const IndexDef now = CurrentDef();
  if (IsNew()) {
    FLoaded = now;
  } else {
    const IndexDef domain = FLoaded;
    FLoaded = now;
    FLoaded.indexTypeOwner = domain.indexTypeOwner;
    FLoaded.indexTypeName = domain.indexTypeName;
    FLoaded.parameters = domain.parameters;
  }
  FtxtFunc->EditorUndoObj().Clear();
  FillSource(true);
}

void TfrmIndex::cmbIndexTypeSelect(bool bySender) {
  setUpdatesEnabled(false);
  struct Unfreeze {
    QWidget* w;
    ~Unfreeze() { w->setUpdatesEnabled(true); }
  } unfreeze{this};
  if (bySender) FcmbTableName->setCurrentText(QString());
  const int kind = GetIndexType();
  FlblTableName->setText(kind == ikCluster ? QStringLiteral("クラスタ") : QStringLiteral("テーブル"));
  FpagIndexType->setCurrentWidget(kind == ikCluster ? FtabCluster : kind == ikFunction ? FtabFunc : FtabNormal);
  if (kind == ikFunction && SourceMode == smShow) FfraFuncMemo->ShowData();
  const bool keys = kind != ikCluster;
  FchkUnique->setEnabled(keys);
  FchkBitmap->setEnabled(keys);
  FchkReverse->setEnabled(keys);
  SetModifiedByUser();
}

void TfrmIndex::chkUniqueClick() {
  if (FchkUnique->isChecked()) FchkBitmap->setChecked(false);
  SetModifiedByUser();
}

void TfrmIndex::chkBitmapClick() {
  if (FchkBitmap->isChecked()) FchkUnique->setChecked(false);
  SetModifiedByUser();
}

void TfrmIndex::cmbTableNameExit() {
  const QString owner = FcmbTableOwner->currentText().trimmed();
  const QString table = FcmbTableName->currentText().trimmed();
  if (table != FTabColName && !owner.isEmpty() && !table.isEmpty()) ShowTabCol();
}

void TfrmIndex::cmbTableOwnerExit() {
  const QString owner = FcmbTableOwner->currentText().trimmed();
  const QString table = FcmbTableName->currentText().trimmed();
  if (owner != FTabColOwner && !owner.isEmpty() && table.isEmpty()) ShowTabCol();
}

void TfrmIndex::btnInsClick() {
  const QStringList have = indexListItems(FlstIdxCol);
  for (int i = 0; i < FlstTabCol->count(); ++i) {
    QListWidgetItem* it = FlstTabCol->item(i);
    if (!it->isSelected() || have.contains(it->text()) || !FlstIdxCol->findItems(it->text(), Qt::MatchExactly).isEmpty())
      continue;
    FlstIdxCol->addItem(it->text());
    SetModifiedByUser();
  }
}

void TfrmIndex::btnDelClick() {
  for (int i = FlstIdxCol->count() - 1; i >= 0; --i) {
    if (!FlstIdxCol->item(i)->isSelected()) continue;
    delete FlstIdxCol->takeItem(i);
    SetModifiedByUser();
  }
}

void TfrmIndex::btnTFindClick() { FindInListBox(FtxtTFind, FlstTabCol); }

bool TfrmIndex::IsCreate() const {
  if (IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource()) return true;
  return IndexNeedsCreate(FLoaded, CurrentDef(), fraStorage()->IsCreate());
}

void TfrmIndex::CheckInput() {
  if (pagObject()->currentWidget() == tabDefine()) {
    if (FcmbTableName->IsNull()) {
      AppMessageBox(FlblTableName->text() + QStringLiteral("名を入力して下さい。"), ui::MB_ICONWARNING);
      FcmbTableName->setFocus();
      Abort();
    }
    if (GetIndexType() == ikTable && FlstIdxCol->count() == 0) {
      AppMessageBox(QStringLiteral("インデックス列を指定して下さい。"), ui::MB_ICONWARNING);
      FlstIdxCol->setFocus();
      Abort();
    }
    if (GetIndexType() == ikFunction && TrimWhite(FtxtFunc->Text()).isEmpty()) {
      AppMessageBox(QStringLiteral("式列を指定して下さい。"), ui::MB_ICONWARNING);
      FtxtFunc->setFocus();
      Abort();
    }
  }
  if (pagObject()->currentWidget() == tabStorage()) fraStorage()->Check();
}

void TfrmIndex::BuildCreate(QStringList& s) {
  const StorageModel m = DdlStorage();
  s << IndexCreateScript(CurrentDef(), ddlContext(), &m);
}

void TfrmIndex::BuildAlter(QStringList& s) {
  const StorageModel m = DdlStorage();
  s << IndexAlterScript(FLoaded, CurrentDef(), ddlContext(), &m);
}

void TfrmIndex::BuildDrop(QStringList& s) { s << IndexDropScript(CurrentDef()); }

void TfrmIndex::BuildLoadedCreate(QStringList& s) {
  IndexDdlContext c = ddlContext();
  c.indexPrefix = QuoteName(FLoaded.schema) + QStringLiteral(".");
  c.tablePrefix = QuoteName(FLoaded.tableOwner) + QStringLiteral(".");
  s << IndexCreateScript(FLoaded, c, nullptr);
}

QString TfrmIndex::DeleteStatement() const {
  return QStringLiteral("DROP INDEX ") + QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
}

void TfrmIndex::updateOutputActions() {
  const bool ok = !Modified() && !IsNew();
  FactSave->setEnabled(ok);
  FactPrint->setEnabled(ok);
}

void TfrmIndex::actSaveExecute() { SaveScriptAs(); }

void TfrmIndex::actPrintExecute() { PrintScript(); }

}  // namespace kx::tables
