#include "editors/tables/consteditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/storagehost.h"
#include "editors/tables/indexstorage.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::tables {

namespace {
const char* const kConstTypes[] = {"PRIMARY KEY", "UNIQUE KEY", "FOREIGN KEY", "CHECK"};

QStringList constListItems(const QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

QToolButton* constButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  return b;
}
}  // namespace

TfrmConst::TfrmConst(IObjectListWindow* owner)
    : TfrmKeyEditor(owner, Kind{QStringLiteral("CONSTRAINT"), QStringLiteral("CONST"), 66, false, QStringLiteral("frmConst")}) {
  BuildKeyFrame();
  resize(720, 406);
  buildDefine();
  fraStorage()->SetBaseTableSource([this](QString& owner, QString& table) {
    owner = SchemaText();
    table = FcmbTableName->currentText().trimmed();
  });
}

QRadioButton* TfrmConst::rdoDeleteAction(int i) const {
  return qobject_cast<QRadioButton*>(FrdoDeleteAction->button(i));
}

void TfrmConst::buildDefine() {
  auto* v = new QVBoxLayout(tabDefine());
  FpnlObj = new QWidget(tabDefine());
  FpnlObj->setObjectName(QStringLiteral("pnlObj"));
  auto* top = new QHBoxLayout(FpnlObj);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(new QLabel(QStringLiteral("テーブル"), FpnlObj));
  FcmbTableName = new TkxComboBox(FpnlObj);
  FcmbTableName->setObjectName(QStringLiteral("cmbTableName"));
  FcmbTableName->SetEditable(true);
  FcmbTableName->SetCharCase(ecUpperCase);
  FcmbTableName->setMinimumWidth(200);
  top->addWidget(FcmbTableName);
  top->addWidget(new QLabel(QStringLiteral("タイプ"), FpnlObj));
  FcmbConstType = new TkxComboBox(FpnlObj);
  FcmbConstType->setObjectName(QStringLiteral("cmbConstType"));
  for (int i = 0; i < 4; ++i) FcmbConstType->addItem(QLatin1String(kConstTypes[i]), i);
  top->addWidget(FcmbConstType);
  top->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(FpnlObj, 1);
  FchkEnabled = new TkxCheckBox(QStringLiteral("有効"), tabDefine());
  FchkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  FchkEnabled->setChecked(true);
  row->addWidget(FchkEnabled);
  v->addLayout(row);

  FpagType = new QStackedWidget(tabDefine());
  FpagType->setObjectName(QStringLiteral("pagType"));
  // Primary and unique keys share one pair of column lists.
  FtabKey = new QWidget;
  FtabKey->setObjectName(QStringLiteral("tabPrimary"));
  auto* g = new QGridLayout(FtabKey);
  g->setContentsMargins(0, 0, 0, 0);
  g->addWidget(new QLabel(QStringLiteral("インデックスの列"), FtabKey), 0, 0);
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel(QStringLiteral("テーブルの列"), FtabKey));
  FtxtTFind = new TkxStrEdit(FtabKey);
  FtxtTFind->setObjectName(QStringLiteral("txtTFind"));
  findRow->addWidget(FtxtTFind, 1);
  QToolButton* btnTFind = constButton(FtabKey, "btnTFind", QStringLiteral("検索"), QStringLiteral("テーブルの列項目を検索"));
  findRow->addWidget(btnTFind);
  g->addLayout(findRow, 0, 2);
  FlstIdxCol = new QListWidget(FtabKey);
  FlstIdxCol->setObjectName(QStringLiteral("lstIdxCol"));
  FlstIdxCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstTabCol = new QListWidget(FtabKey);
  FlstTabCol->setObjectName(QStringLiteral("lstTabCol"));
  FlstTabCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* btns = new QVBoxLayout;
  QToolButton* btnInsAll = constButton(FtabKey, "btnInsAll", QStringLiteral("≪"), QStringLiteral("全て追加"));
  QToolButton* btnIns = constButton(FtabKey, "btnIns", QStringLiteral("←"), QStringLiteral("追加"));
  QToolButton* btnDel = constButton(FtabKey, "btnDel", QStringLiteral("→"), QStringLiteral("削除"));
  QToolButton* btnDelAll = constButton(FtabKey, "btnDelAll", QStringLiteral("≫"), QStringLiteral("全て削除"));
  btns->addStretch(1);
  for (QToolButton* b : {btnInsAll, btnIns, btnDel, btnDelAll}) btns->addWidget(b);
  btns->addStretch(1);
  g->addWidget(FlstIdxCol, 1, 0);
  g->addLayout(btns, 1, 1);
  g->addWidget(FlstTabCol, 1, 2);
  FpagType->addWidget(FtabKey);

  FtabForeign = new QWidget;
  FtabForeign->setObjectName(QStringLiteral("tabForeign"));
  auto* fg = new QGridLayout(FtabForeign);
  fg->setContentsMargins(0, 0, 0, 0);
  auto refCombo = [this](const char* name) {
    auto* c = new TkxComboBox(FtabForeign);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    c->setMaxVisibleItems(20);
    c->setMinimumWidth(160);
    return c;
  };
  FcmbRefSchema = refCombo("cmbRefSchema");
  FcmbRefTable = refCombo("cmbRefTable");
  FcmbRefIndex = refCombo("cmbRefIndex");
  fg->addWidget(new QLabel(QStringLiteral("スキーマ"), FtabForeign), 0, 0);
  fg->addWidget(FcmbRefSchema, 0, 1);
  fg->addWidget(new QLabel(QStringLiteral("テーブル"), FtabForeign), 1, 0);
  fg->addWidget(FcmbRefTable, 1, 1);
  fg->addWidget(new QLabel(QStringLiteral("インデックス"), FtabForeign), 2, 0);
  fg->addWidget(FcmbRefIndex, 2, 1);
  auto* grpDel = new QGroupBox(QStringLiteral("親の削除時のアクション"), FtabForeign);
  grpDel->setObjectName(QStringLiteral("rdoDeleteAction"));
  auto* dl = new QVBoxLayout(grpDel);
  FrdoDeleteAction = new QButtonGroup(this);
  const QString actions[] = {QStringLiteral("連鎖(CASCADE)"), QStringLiteral("NULL(SET NULL)"),
                             QStringLiteral("何もしない(NO ACTION)")};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(actions[i], grpDel);
    FrdoDeleteAction->addButton(r, i);
    dl->addWidget(r);
  }
  FrdoDeleteAction->button(0)->setChecked(true);
  fg->addWidget(grpDel, 0, 2, 3, 1);
  FgrdForeign = new QTableWidget(1, 2, FtabForeign);
  FgrdForeign->setObjectName(QStringLiteral("grdForeign"));
  FgrdForeign->setHorizontalHeaderLabels({QStringLiteral("参照先項目名"), QStringLiteral("テーブル項目名")});
  FgrdForeign->horizontalHeader()->setDefaultSectionSize(200);
  FgrdForeign->verticalHeader()->setVisible(false);
  FgrdForeign->verticalHeader()->setDefaultSectionSize(22);
  fg->addWidget(FgrdForeign, 3, 0, 1, 3);
  fg->setRowStretch(3, 1);
  FpagType->addWidget(FtabForeign);

  FtabCheck = new QWidget;
  FtabCheck->setObjectName(QStringLiteral("tabCheck"));
  auto* cl = new QVBoxLayout(FtabCheck);
  cl->setContentsMargins(0, 0, 0, 0);
  FfraMemo = new TfraMemo(FtabCheck, this);
  FfraMemo->setObjectName(QStringLiteral("fraMemo"));
  FtxtCheck = FfraMemo->txtSQL();
  cl->addWidget(FfraMemo);
  FpagType->addWidget(FtabCheck);
  v->addWidget(FpagType, 1);

  connect(FcmbConstType, &QComboBox::activated, this, [this](int) { ui::guarded([this] { cmbConstTypeChange(true); }); });
  WatchChanges(FchkEnabled, true);
  WatchChanges(FcmbTableName);
  WatchChanges(FcmbRefSchema);
  WatchChanges(FcmbRefTable);
  WatchChanges(FcmbRefIndex);
  connect(FrdoDeleteAction, &QButtonGroup::idClicked, this, [this](int) { SetModifiedByUser(); });
  connect(FtxtCheck, &TEditor::Changed, this, [this] { SetModifiedByUser(); });
  connect(FcmbTableName->lineEdit(), &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { cmbTableNameExit(); }); });
  for (TkxComboBox* c : {FcmbRefSchema, FcmbRefTable, FcmbRefIndex}) {
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { cmbRefSchemaExit(); }); });
    connect(c, &QComboBox::activated, this, [this](int) { ui::guarded([this] { cmbRefSchemaExit(); }); });
  }
  connect(btnInsAll, &QToolButton::clicked, this, [this] { btnInsAllClick(); });
  connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
  connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
  connect(btnDelAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
  connect(FlstTabCol, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(FlstIdxCol, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
  connect(btnTFind, &QToolButton::clicked, this, [this] { FindInListBox(FtxtTFind, FlstTabCol); });
  connect(FtxtTFind, &QLineEdit::returnPressed, this, [this] { FindInListBox(FtxtTFind, FlstTabCol); });
}

TfrmConst* TfrmConst::Open(IObjectListWindow* owner, const QString& schema, const QString& name,
                           const QString& tableName) {
  if (BringForward(QStringLiteral("CONSTRAINT"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmConst> w(new TfrmConst(owner));
  w->FTableName = tableName;
  w->Start(schema, name, omDefine);
  TfrmConst* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmConst::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmConst> w(new TfrmConst(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

QStringList TfrmConst::GetStorageScript(IObjectListWindow* owner, bool scriptMode, const QString& schema,
                                        const QString& name) {
  std::unique_ptr<TfrmConst> w(new TfrmConst(owner));
  w->StartScript(schema, name);
  if (!scriptMode) w->SourceMode = smShow;
  const int type = w->CurrentDef().type;
  if (type != ckPrimary && type != ckUnique) return {};
  QStringList s;
  w->BuildCreate(s);
  DeleteBlankLines(s);
  return ConstUsingIndexLines(s);
}

void TfrmConst::IsNewChanged() { FpnlObj->setEnabled(IsNew()); }

ConstDef TfrmConst::CurrentDef() const {
  ConstDef d;
  d.schema = SchemaText();
  d.name = NameText();
  d.table = FcmbTableName->currentText().trimmed();
  d.type = FcmbConstType->currentIndex();
  d.enabled = FchkEnabled->isChecked();
  if (d.type == ckPrimary || d.type == ckUnique) d.columns = constListItems(FlstIdxCol);
  if (d.type == ckForeign) {
    d.refSchema = FcmbRefSchema->currentText().trimmed();
    d.refTable = FcmbRefTable->currentText().trimmed();
    d.refKey = FcmbRefIndex->currentText().trimmed();
    for (int r = 0; r < FgrdForeign->rowCount(); ++r) {
      QTableWidgetItem* ref = FgrdForeign->item(r, 0);
      if (!ref || ref->text().isEmpty()) continue;
      auto* combo = qobject_cast<QComboBox*>(FgrdForeign->cellWidget(r, 1));
      d.fkColumns << qMakePair(ref->text(), combo ? combo->currentText() : QString());
    }
    d.deleteAction = FrdoDeleteAction->checkedId();
  }
  if (d.type == ckCheck) d.condition = FtxtCheck->Lines().join(QLatin1Char('\n'));
  return d;
}

void TfrmConst::SetForeignColumn(int row, const QString& column) {
  if (auto* combo = qobject_cast<QComboBox*>(FgrdForeign->cellWidget(row, 1))) combo->setCurrentText(column);
}

void TfrmConst::ShowTabCol() {
  FTabColName = FcmbTableName->currentText().trimmed();
  auto q = NewQuery(QStringLiteral(
      "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"));
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(FTabColName);
  q->open();
  FlstTabCol->clear();
  while (!q->eof()) {
    FlstTabCol->addItem(q->field(0).asString());
    q->next();
  }
  q->close();
}

void TfrmConst::ShowConsCol() {
  FlstIdxCol->clear();
  if (IsNew()) return;
  auto q = NewQuery(ConstConsColSQL());
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  q->open();
  while (!q->eof()) {
    FlstIdxCol->addItem(q->field(2).asString());
    q->next();
  }
  q->close();
}

void TfrmConst::fillForeignGrid(const QStringList& refColumns) {
  const QStringList tableColumns = QStringList{QString()} + constListItems(FlstTabCol);
  FgrdForeign->clearContents();
  FgrdForeign->setRowCount(std::max<int>(1, int(refColumns.size())));
  for (int r = 0; r < FgrdForeign->rowCount(); ++r) {
    auto* ref = new QTableWidgetItem(refColumns.value(r));
    ref->setFlags(Qt::ItemIsEnabled);
    ref->setBackground(palette().button());
    FgrdForeign->setItem(r, 0, ref);
    if (refColumns.value(r).isEmpty()) continue;
    auto* combo = new QComboBox(FgrdForeign);
    combo->addItems(tableColumns);
    combo->setCurrentIndex(0);
    connect(combo, &QComboBox::currentTextChanged, this, [this] { SetModifiedByUser(); });
    FgrdForeign->setCellWidget(r, 1, combo);
  }
}

void TfrmConst::ShowDefine() {
  ui::WaitCursor wait;
  SetLoading(true);
  struct Done {
    TfrmConst* w;
    ~Done() {
      w->SetLoading(false);
      w->SetModified(false);
      w->UpdateActions();
    }
  } done{this};
  const int ver = DBVer();
  if (IsNew()) {
    fraStorage()->Init(SchemaText(), NameText(), true);
    if (FcmbConstType->currentIndex() < 0) FcmbConstType->setCurrentIndex(0);
    if (FcmbRefSchema->currentText().isEmpty()) FcmbRefSchema->setCurrentText(SchemaText());
    if (FcmbTableName->currentText().isEmpty()) FcmbTableName->setCurrentText(FTableName);
  } else {
    auto q = NewQuery(ConstQuerySQL(ver, SchemaText(), NameText()));
    if (!ConstQueryUsesLiterals(ver)) {
      q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
      q->paramByName(QStringLiteral("CONST")).setAsWideString(NameText());
    }
    q->open();
    if (q->eof()) {
      q->close();
      if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
      Abort();
    }
    auto f = [&q](int i) { return q->field(i).asString(); };
    FlstIdxCol->clear();
    FlstTabCol->clear();
    FcmbTableName->setCurrentText(f(0));
    fraStorage()->Init(SchemaText(), NameText(), false);
    const QString type = f(1);
    const QString condition = f(2), rOwner = f(3), rName = f(4), deleteRule = f(5), status = f(6);
    q->close();
    FtxtCheck->SetText(QString());
    if (type == QStringLiteral("C")) FtxtCheck->SetText(condition);
    if (type == QStringLiteral("U") || type == QStringLiteral("P")) {
      auto ix = NewQuery(ConstIndexSQL(ver, DBAMode()));
      ix->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
      ix->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
      ix->open();
      if (!ix->eof()) {
        auto g = [&ix](int i) { return ix->field(i).asString(); };
        fraStorage()->SetSegment(KeyStorageSegment(
            KeyStorageRow{g(0), g(1), g(2), g(3), g(4), g(5), g(6), g(7), g(8), g(9), g(10), g(11), g(12), g(13)}));
      }
      ix->close();
      fraStorage()->ShowDefine();
      fraStorage()->ShowLocalPartInit();
    }
    if (type == QStringLiteral("R")) {
      FcmbRefSchema->setCurrentText(rOwner);
      FcmbRefIndex->setCurrentText(rName);
      FrdoDeleteAction->button(ConstDeleteActionOf(deleteRule))->setChecked(true);
      QStringList refCols;
      auto rc = NewQuery(ConstConsColSQL());
      rc->paramByName(QStringLiteral("OWNER")).setAsWideString(rOwner);
      rc->paramByName(QStringLiteral("NAME")).setAsWideString(rName);
      rc->open();
      while (!rc->eof()) {
        FcmbRefTable->setCurrentText(rc->field(1).asString());
        refCols << rc->field(2).asString();
        rc->next();
      }
      rc->close();
      ShowTabCol();
      fillForeignGrid(refCols);
      auto own = NewQuery(ConstOwnFkColSQL());
      own->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
      own->paramByName(QStringLiteral("NAME")).setAsWideString(FcmbTableName->currentText().trimmed());
      own->paramByName(QStringLiteral("CONST")).setAsWideString(NameText());
      own->open();
      int row = 0;
      while (!own->eof()) {
        SetForeignColumn(row++, own->field(0).asString());
        own->next();
      }
      own->close();
    }
    FcmbConstType->setCurrentIndex(ConstKindOf(type));
    FchkEnabled->setChecked(status == QStringLiteral("ENABLED"));
  }
  if (IsNew()) fraStorage()->ShowDefine();
  cmbConstTypeChange(false);
  fraStorage()->Save();
  ShowTabCol();
  if (FcmbConstType->currentIndex() == ckPrimary || FcmbConstType->currentIndex() == ckUnique) ShowConsCol();
  FLoaded = CurrentDef();
  FLoadedStorage = storageLines();
  FillSource(true);
}

void TfrmConst::cmbConstTypeChange(bool bySender) {
  setUpdatesEnabled(false);
  struct Unfreeze {
    QWidget* w;
    ~Unfreeze() { w->setUpdatesEnabled(true); }
  } unfreeze{this};
  const int t = FcmbConstType->currentIndex();
  if (t == ckPrimary || t == ckUnique) {
    FpagType->setCurrentWidget(FtabKey);
    FtabKey->setObjectName(t == ckPrimary ? QStringLiteral("tabPrimary") : QStringLiteral("tabUnique"));
    if (bySender) {
      ShowTabCol();
      ShowConsCol();
    }
  } else if (t == ckForeign) {
    FpagType->setCurrentWidget(FtabForeign);
  } else if (t == ckCheck) {
    FpagType->setCurrentWidget(FtabCheck);
    if (SourceMode == smShow) FfraMemo->ShowData();
  }
  pagObject()->setTabVisible(pagObject()->indexOf(tabStorage()), t == ckPrimary || t == ckUnique);
  SetModifiedByUser();
}

void TfrmConst::cmbTableNameExit() {
  const QString table = FcmbTableName->currentText().trimmed();
  if (table != FTabColName && !SchemaText().isEmpty() && !table.isEmpty()) {
    ShowTabCol();
    ShowConsCol();
  }
}

void TfrmConst::cmbRefSchemaExit() {
  const QString owner = FcmbRefSchema->currentText().trimmed();
  const QString key = FcmbRefIndex->currentText().trimmed();
  if (owner.isEmpty() || key.isEmpty()) return;
  QStringList cols;
  auto q = NewQuery(ConstConsColSQL());
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
  q->paramByName(QStringLiteral("NAME")).setAsWideString(key);
  q->open();
  while (!q->eof()) {
    cols << q->field(2).asString();
    q->next();
  }
  q->close();
  fillForeignGrid(cols);
  SetModifiedByUser();
}

void TfrmConst::btnInsAllClick() {
  for (int i = 0; i < FlstTabCol->count(); ++i) {
    const QString c = FlstTabCol->item(i)->text();
    if (!FlstIdxCol->findItems(c, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) continue;
    FlstIdxCol->addItem(c);
    SetModifiedByUser();
  }
}

void TfrmConst::btnInsClick() {
  for (int i = 0; i < FlstTabCol->count(); ++i) {
    QListWidgetItem* it = FlstTabCol->item(i);
    if (!it->isSelected() || !FlstIdxCol->findItems(it->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
      continue;
    FlstIdxCol->addItem(it->text());
    SetModifiedByUser();
  }
}

void TfrmConst::btnDelClick() {
  for (int i = FlstIdxCol->count() - 1; i >= 0; --i) {
    if (!FlstIdxCol->item(i)->isSelected()) continue;
    delete FlstIdxCol->takeItem(i);
    SetModifiedByUser();
  }
}

void TfrmConst::btnDelAllClick() {
  FlstIdxCol->clear();
  SetModifiedByUser();
}

ConstDdlContext TfrmConst::ddlContext() const {
  ConstDdlContext c;
  c.tablePrefix = GetSchemaPrefix(SchemaText());
  c.refPrefix = GetSchemaPrefix(FcmbRefSchema->currentText().trimmed(), SchemaText());
  if (SourceMode == smText)
    c.usingIndex = ScriptOption.Pct || ScriptOption.Trn || ScriptOption.TBS || ScriptOption.Storage || ScriptOption.CacheLog;
  else
    c.usingIndex = kxOption.ShowStorageSource;
  return c;
}

QStringList TfrmConst::storageLines() const {
  QStringList s;
  DdlStorage().GetSourceCreate(s);
  return s;
}

bool TfrmConst::IsCreate() const {
  if (IsNew() || SourceMode == smText) return true;
  // Only the enabled state changed: ENABLE / DISABLE CONSTRAINT.
  ConstDef now = CurrentDef();
  now.enabled = FLoaded.enabled;
  return !(now == FLoaded && storageLines() == FLoadedStorage);
}

void TfrmConst::BuildCreate(QStringList& s) {
  const StorageModel m = DdlStorage();
  s << ConstAddScript(CurrentDef(), ddlContext(), &m);
}

void TfrmConst::BuildAlter(QStringList& s) {
  const ConstDef now = CurrentDef();
  if (now.enabled != FLoaded.enabled) s << ConstStatusScript(now);
}

void TfrmConst::BuildDrop(QStringList& s) { s << ConstDropScript(FLoaded); }

void TfrmConst::BuildLoadedCreate(QStringList& s) {
  ConstDdlContext c;
  c.tablePrefix = QuoteName(FLoaded.schema) + QStringLiteral(".");
  c.refPrefix = QuoteName(FLoaded.refSchema.isEmpty() ? FLoaded.schema : FLoaded.refSchema) + QStringLiteral(".");
  c.usingIndex = false;
  s << ConstAddScript(FLoaded, c, nullptr);
}

void TfrmConst::CheckInput() {
  auto fail = [](const QString& text, QWidget* focus) {
    AppMessageBox(text, ui::MB_ICONWARNING);
    focus->setFocus();
    Abort();
  };
  const int t = FcmbConstType->currentIndex();
  if (FcmbTableName->IsNull()) fail(QStringLiteral("テーブルを設定して下さい。"), FcmbTableName);
  if (t == ckForeign) {
    if (FcmbRefSchema->IsNull()) fail(QStringLiteral("スキーマを設定して下さい。"), FcmbRefSchema);
    if (FcmbRefTable->IsNull()) fail(QStringLiteral("親テーブルを設定して下さい。"), FcmbRefTable);
    if (FcmbRefIndex->IsNull()) fail(QStringLiteral("インデックスを設定して下さい。"), FcmbRefIndex);
  }
  CheckNameAndSchema();
  if ((t == ckPrimary || t == ckUnique) && FlstIdxCol->count() == 0)
    fail(QStringLiteral("列を指定して下さい。"), FlstIdxCol);
  if (t == ckPrimary || t == ckUnique) fraStorage()->Check();
}

QString TfrmConst::DeleteStatement() const {
  return QStringLiteral("ALTER TABLE ") + QuoteName(SchemaText()) + QStringLiteral(".") +
         QuoteName(FcmbTableName->currentText().trimmed()) + QStringLiteral(" DROP CONSTRAINT ") + QuoteName(NameText());
}

}  // namespace kx::tables
