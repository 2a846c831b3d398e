#include "editors/objects/clustereditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/storage/storagehost.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {
namespace {

QString clustereditorText(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  return it ? it->text() : QString();
}

}  // namespace

TfrmCluster::TfrmCluster(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("CLUSTER"), QStringLiteral("CLUSTER"), otCluster}, parent) {
  BuildFrame();
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  auto* f = new QFormLayout;
  auto* kind = new QHBoxLayout;
  FrdoIndex = new TkxRadioButton(QStringLiteral("索引"), page);
  FrdoIndex->setObjectName(QStringLiteral("rdoIndex"));
  FrdoHash = new TkxRadioButton(QStringLiteral("ハッシュ"), page);
  FrdoHash->setObjectName(QStringLiteral("rdoHash"));
  FrdoIndex->setChecked(true);
  kind->addWidget(FrdoIndex);
  kind->addWidget(FrdoHash);
  kind->addStretch();
  f->addRow(QString(), kind);
  FtxtHashKey = new TkxNumEdit(page);
  FtxtHashKey->setObjectName(QStringLiteral("txtHashKey"));
  FtxtHashis = new TkxStrEdit(page);
  FtxtHashis->setObjectName(QStringLiteral("txtHashis"));
  FtxtHashis->SetCharCase(ecUpperCase);
  f->addRow(QStringLiteral("ハッシュキー値"), FtxtHashKey);
  f->addRow(QStringLiteral("ハッシュ関数"), FtxtHashis);
  auto* size = new QHBoxLayout;
  FtxtSize = new TkxNumEdit(page);
  FtxtSize->setObjectName(QStringLiteral("txtSize"));
  FcmbSize = new TkxComboBox(page);
  FcmbSize->setObjectName(QStringLiteral("cmbSize"));
  FcmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
                      QStringLiteral("B")});
  FcmbSize->setCurrentIndex(-1);
  FchkCache = new TkxCheckBox(QStringLiteral("キャッシュ"), page);
  FchkCache->setObjectName(QStringLiteral("chkCache"));
  size->addWidget(FtxtSize);
  size->addWidget(FcmbSize);
  size->addWidget(FchkCache);
  size->addStretch();
  f->addRow(QStringLiteral("サイズ"), size);
  v->addLayout(f);
  FgrdColumn = new QTableWidget(0, 3, page);
  FgrdColumn->setObjectName(QStringLiteral("grdColumn"));
  FgrdColumn->setHorizontalHeaderLabels({QStringLiteral("クラスタキー列名"), QStringLiteral("型"), QStringLiteral("長さ")});
  FgrdColumn->verticalHeader()->setVisible(false);
  FgrdColumn->setColumnWidth(0, 294);
  FgrdColumn->setColumnWidth(1, 100);
  FgrdColumn->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(FgrdColumn, 1);
  FtxtHashKey->setEnabled(false);
  FtxtHashis->setEnabled(false);
  connect(FrdoHash, &QAbstractButton::toggled, this, [this](bool on) {
    FtxtHashKey->setEnabled(on);
    FtxtHashis->setEnabled(on);
    SetModifiedByUser();
  });
  for (QWidget* w : std::initializer_list<QWidget*>{FtxtHashKey, FtxtHashis, FtxtSize, FcmbSize, FchkCache}) WatchChanges(w);
  connect(FgrdColumn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (FFilling) return;
    FFilling = true;
    // A type that takes no size clears the size; the entry row grows the grid.
    static const QStringList kSized{QStringLiteral("CHAR"), QStringLiteral("FLOAT"), QStringLiteral("NCHAR"),
                                    QStringLiteral("NUMBER"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"),
                                    QStringLiteral("VARCHAR2")};
    if (it->column() == 1 && !kSized.contains(it->text().trimmed().toUpper()) && FgrdColumn->item(it->row(), 2))
      FgrdColumn->item(it->row(), 2)->setText(QString());
    FFilling = false;
    ensureEntryRow();
    SetModifiedByUser();
  });

  FtabStorage = new QWidget;
  FtabStorage->setObjectName(QStringLiteral("tabStorage"));
  auto* sl = new QVBoxLayout(FtabStorage);
  sl->setContentsMargins(0, 0, 0, 0);
  FfraStorage = new TfraStorage(this, FtabStorage);
  FfraStorage->setObjectName(QStringLiteral("fraStorage"));
  sl->addWidget(FfraStorage);
  FtabTable = new QWidget;
  FtabTable->setObjectName(QStringLiteral("tabTable"));
  auto* tl = new QVBoxLayout(FtabTable);
  FlstTable = new QTreeWidget(FtabTable);
  FlstTable->setObjectName(QStringLiteral("lstTable"));
  FlstTable->setHeaderLabels({QStringLiteral("テーブル名"), QStringLiteral("テーブル列名"), QStringLiteral("クラスタ列名")});
  FlstTable->setRootIsDecorated(false);
  FlstTable->setColumnWidth(0, 200);
  FlstTable->setColumnWidth(1, 120);
  tl->addWidget(FlstTable);
  pagObject()->addTab(FtabStorage, QStringLiteral("領域情報"));
  pagObject()->addTab(FtabTable, QStringLiteral("テーブル"));
  ensureEntryRow();
}

void TfrmCluster::ensureEntryRow() {
  const int n = FgrdColumn->rowCount();
  if (n > 0 && clustereditorText(FgrdColumn, n - 1, 0).isEmpty() && clustereditorText(FgrdColumn, n - 1, 1).isEmpty() &&
      clustereditorText(FgrdColumn, n - 1, 2).isEmpty())
    return;
  const bool f = FFilling;
  FFilling = true;
  FgrdColumn->insertRow(n);
  for (int c = 0; c < 3; ++c) FgrdColumn->setItem(n, c, new QTableWidgetItem);
  FFilling = f;
}

void TfrmCluster::SetKeyRow(int row, const ClusterKeyColumn& c) {
  while (FgrdColumn->rowCount() <= row) {
    FgrdColumn->insertRow(FgrdColumn->rowCount());
    for (int col = 0; col < 3; ++col) FgrdColumn->setItem(FgrdColumn->rowCount() - 1, col, new QTableWidgetItem);
  }
  FgrdColumn->item(row, 0)->setText(c.name);
  FgrdColumn->item(row, 1)->setText(c.type);
  FgrdColumn->item(row, 2)->setText(c.size);
}

std::vector<ClusterKeyColumn> TfrmCluster::keyRows() const {
  std::vector<ClusterKeyColumn> rows;
  for (int r = 0; r < FgrdColumn->rowCount(); ++r)
    rows.push_back({clustereditorText(FgrdColumn, r, 0).trimmed(), clustereditorText(FgrdColumn, r, 1).trimmed(),
                    clustereditorText(FgrdColumn, r, 2).trimmed()});
  return rows;
}

ClusterDefinition TfrmCluster::Current() const {
  ClusterDefinition d;
  d.hash = FrdoHash->isChecked();
  d.hashKeys = FtxtHashKey->text().trimmed();
  d.hashIs = FtxtHashis->text().trimmed();
  d.size = FtxtSize->text().trimmed();
  d.sizeUnit = FcmbSize->currentText();
  d.cache = FchkCache->isChecked();
  for (const ClusterKeyColumn& c : keyRows())
    if (!c.name.isEmpty()) d.columns.push_back(c);
  return d;
}

QString TfrmCluster::QuerySQL() const { return ClusterQuerySQL(OwnerLink() ? OwnerLink()->DBVer() : 0); }

void TfrmCluster::ShowRow(db::Query& q) {
  const bool hash = q.field(0).asString() == QLatin1String("HASH");
  FrdoHash->setChecked(hash);
  FrdoIndex->setChecked(!hash);
  FtxtHashKey->clear();
  FtxtHashis->clear();
  if (hash) {
    FtxtHashKey->setText(q.field(1).asString());
    db::Query h(Connection());
    h.setExpansion(false);
    h.options().paramCreate = true;
    h.setSQL(ClusterHashQuerySQL());
    BindQuery(h);
    h.open();
    if (!h.eof()) FtxtHashis->setText(h.field(0).asString().trimmed());
    h.close();
  }
  SetSizeWithUnit(q.field(2).asString(), FtxtSize, FcmbSize);
  FchkCache->setChecked(q.field(3).asString().trimmed() == QLatin1String("Y"));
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
  seg.freeLists = q.field(14).asString();
  seg.freeListGroups = q.field(15).asString();
  seg.bufferPool = q.field(16).asString().trimmed();
  seg.cache = FchkCache->isChecked();
  FfraStorage->SetSegment(seg);
  FfraStorage->ShowDefine();
  // Key columns: the cluster's columns.
  QString semantics;
  {
    db::Query s(Connection());
    semantics = GetNLSLengthSemantics(s);
  }
  FFilling = true;
  FgrdColumn->setRowCount(0);
  FFilling = false;
  db::Query c(Connection());
  c.setExpansion(false);
  c.options().paramCreate = true;
  c.setSQL(ClusterColumnsQuerySQL(OwnerLink() ? OwnerLink()->DBVer() : 0));
  BindQuery(c);
  c.open();
  int row = 0;
  for (; !c.eof(); c.next(), ++row)
    SetKeyRow(row, {c.field(0).asString(), c.field(1).asString(),
                    GetColumnSizeText(c.field(1).asString(), c.field(2).value(), c.field(3).value(), c.field(4).value(),
                                      c.field(5).value(), c.field(6).asString(), semantics)});
  c.close();
  ensureEntryRow();
}

void TfrmCluster::LoadDefinition() {
  FfraStorage->Init(SchemaText(), NameText(), false);
  TfrmObjectEditor::LoadDefinition();
}

void TfrmCluster::AfterLoad() {
  if (IsNew()) {
    FfraStorage->Init(SchemaText(), NameText(), true);
    FfraStorage->ShowDefine();
  }
  FfraStorage->Save();
  FLoaded = Current();
  if (IsNew()) ensureEntryRow();
}

QStringList TfrmCluster::storageLines() {
  QStringList s;
  FfraStorage->GetSourceCreate(s);
  return s;
}

bool TfrmCluster::IsCreate() const {
  return IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource() ||
         const_cast<TfraStorage*>(FfraStorage)->IsCreate() || ClusterNeedsCreate(FLoaded, Current());
}

void TfrmCluster::BuildCreate(QStringList& s) {
  s << ClusterCreateScript(GetSchemaPrefix(SchemaText()) + QuoteName(NameText()), Current(), storageLines(),
                           SourceMode != smText || ScriptOption.CacheLog);
}

void TfrmCluster::BuildLoadedCreate(QStringList& s) {
  s << ClusterCreateScript(QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText()), FLoaded, storageLines());
}

QStringList TfrmCluster::storageAlter() {
  QStringList s;
  FfraStorage->GetSourceAlterN(s);
  return s;
}

void TfrmCluster::BuildAlter(QStringList& s) {
  s << ClusterAlterScript(QStringLiteral("ALTER CLUSTER ") + QuoteName(SchemaText()) + QLatin1Char('.') +
                              QuoteName(NameText()),
                          FLoaded, Current(), storageAlter());
}

void TfrmCluster::BuildDrop(QStringList& s) { s << DeleteStatement() << QStringLiteral("/"); }

QString TfrmCluster::DeleteStatement() const {
  return QStringLiteral("DROP CLUSTER ") + QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText());
}

void TfrmCluster::CheckInput() {
  if (pagObject()->currentWidget() == FtabStorage) FfraStorage->Check();
  if (pagObject()->currentWidget() != tabDefine()) return;
  int row = 0, col = 0;
  const QString problem = ClusterCheckColumns(keyRows(), &row, &col);
  if (problem.isEmpty()) return;
  AppMessageBox(problem, ui::MB_ICONWARNING);
  FgrdColumn->setFocus();
  FgrdColumn->setCurrentCell(row, col);
  Abort();
}

QList<TfrmObjectEditor::DeleteOption> TfrmCluster::DeleteOptions() const {
  return {{QStringLiteral("INCLUDING TABLES オプション"), QStringLiteral(" INCLUDING TABLES")},
          {QStringLiteral("CASCADE CONSTRAINTS オプション"), QStringLiteral(" CASCADE CONSTRAINTS")}};
}

void TfrmCluster::IsNewChanged() {
  for (QWidget* t : {tabSource(), FtabTable}) pagObject()->setTabVisible(pagObject()->indexOf(t), !IsNew());
}

void TfrmCluster::PageShown() {
  if (pagObject()->currentWidget() != FtabTable) return;
  ui::WaitCursor wait;
  FlstTable->clear();
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(ClusterTablesQuerySQL(OwnerLink() && OwnerLink()->DBAMODE()));
  BindQuery(q);
  q.open();
  for (; !q.eof(); q.next())
    FlstTable->addTopLevelItem(new QTreeWidgetItem(
        QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()}));
  q.close();
  FlstTable->sortItems(0, Qt::AscendingOrder);
}

TfrmCluster* TfrmCluster::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode) {
  if (BringForward(QStringLiteral("CLUSTER"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmCluster> w(new TfrmCluster(owner));
  w->Start(schema, name, openMode);
  TfrmCluster* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmCluster::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmCluster> w(new TfrmCluster(owner));
  try {
    w->StartScript(schema, name);
  } catch (const std::exception&) {
    // A cluster that cannot be read writes no script.
    Abort();
  }
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
