#include "editors/objects/mvieweditor.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/objects/heldgrants.h"
#include "editors/objects/wherepanel.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {

TfrmMView::TfrmMView(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("SNAP"), otMView}, parent) {
  BuildFrame();
  const int verEx = owner ? owner->DBVerEx() : 0;
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  auto* grp = new QGroupBox(page);
  auto* f = new QFormLayout(grp);
  auto* top = new QHBoxLayout;
  FcmbType = new TkxComboBox(grp);
  FcmbType->setObjectName(QStringLiteral("cmbType"));
  FcmbType->addItems({QStringLiteral("完全(COMPLETE)"), QStringLiteral("高速(FAST)"), QStringLiteral("強制(FORCE)")});
  FcmbType->setCurrentIndex(0);
  FchkUpdate = new TkxCheckBox(QStringLiteral("変更可能"), grp);
  FchkUpdate->setObjectName(QStringLiteral("chkUpdate"));
  top->addWidget(FcmbType);
  top->addWidget(FchkUpdate);
  top->addStretch();
  f->addRow(QStringLiteral("更新方法"), top);
  auto* modes = new QHBoxLayout;
  FrdoCommit = new TkxRadioButton(QStringLiteral("自動"), grp);
  FrdoCommit->setObjectName(QStringLiteral("rdoCommit"));
  FrdoDemand = new TkxRadioButton(QStringLiteral("手動"), grp);
  FrdoDemand->setObjectName(QStringLiteral("rdoDemand"));
  FrdoStatement = new TkxRadioButton(QStringLiteral("文レベル"), grp);
  FrdoStatement->setObjectName(QStringLiteral("rdoStatement"));
  FchkQueryComputation = new TkxCheckBox(QStringLiteral("リアルタイム"), grp);
  FchkQueryComputation->setObjectName(QStringLiteral("chkQueryComputation"));
  FrdoCommit->setChecked(true);
  FrdoStatement->setEnabled(false);
  modes->addWidget(FrdoCommit);
  modes->addWidget(FrdoDemand);
  modes->addWidget(FrdoStatement);
  modes->addWidget(FchkQueryComputation);
  modes->addStretch();
  f->addRow(QStringLiteral("更新属性"), modes);
  FrdoStatement->setVisible(verEx >= 12020001);
  FchkQueryComputation->setVisible(verEx >= 12020001);
  FtxtStartDate = new TkxStrEdit(grp);
  FtxtStartDate->setObjectName(QStringLiteral("txtStartDate"));
  FtxtNextDate = new TkxStrEdit(grp);
  FtxtNextDate->setObjectName(QStringLiteral("txtNextDate"));
  FtxtStartDate->setEnabled(false);
  FtxtNextDate->setEnabled(false);
  f->addRow(QStringLiteral("開始日時"), FtxtStartDate);
  f->addRow(QStringLiteral("次回日時"), FtxtNextDate);
  v->addWidget(grp);
  auto* query = new TfraMemo(page, this);
  query->setObjectName(QStringLiteral("fraQueryMemo"));
  FtxtQuery = query->txtSQL();
  FtxtQuery->setObjectName(QStringLiteral("txtQuery"));
  v->addWidget(query, 1);

  FtabData = new QWidget;
  FtabData->setObjectName(QStringLiteral("tabData"));
  auto* dl = new QVBoxLayout(FtabData);
  dl->setContentsMargins(0, 0, 0, 0);
  auto* spl = new QSplitter(Qt::Vertical, FtabData);
  spl->setObjectName(QStringLiteral("splWhere"));
  FpnlWhere = new TfraWherePanel(spl, [this] { pagObjectChange(); });
  connect(FpnlWhere->btnExecSQL(), &QToolButton::clicked, this,
          [this] { ui::guarded([this] { FpnlWhere->btnExecSQLClick(SchemaText(), NameText()); }); });
  FfraData = new TfraData(this, this);
  FfraData->setObjectName(QStringLiteral("fraData"));
  spl->addWidget(FpnlWhere);
  spl->addWidget(FfraData);
  spl->setStretchFactor(1, 1);
  dl->addWidget(spl);
  // The rows of a materialized view are not edited here.
  if (FfraData->btnUpdate) {
    FfraData->btnUpdate->setChecked(false);
    FfraData->btnUpdate->setEnabled(false);
  }
  FtabStorage = new QWidget;
  FtabStorage->setObjectName(QStringLiteral("tabStorage"));
  {
    auto* sl = new QVBoxLayout(FtabStorage);
    sl->setContentsMargins(0, 0, 0, 0);
    FfraStorage = new TfraStorage(this, FtabStorage);
    FfraStorage->setObjectName(QStringLiteral("fraStorage"));
    sl->addWidget(FfraStorage);
  }
  FtabInMemory = new QWidget;
  FtabInMemory->setObjectName(QStringLiteral("tabInMemory"));
  {
    auto* il = new QVBoxLayout(FtabInMemory);
    il->setContentsMargins(0, 0, 0, 0);
    auto* sa = new QScrollArea(FtabInMemory);
    sa->setFrameShape(QFrame::NoFrame);
    sa->setWidgetResizable(true);
    FfraInMemory = new TfraInMemory(this, sa);
    sa->setWidget(FfraInMemory);
    il->addWidget(sa);
    FfraInMemory->SetSourcePageActive([this] { return pagObject()->currentWidget() == tabSource(); });
    FfraInMemory->SetNameSource([this](QString& schema, QString& name) {
      schema = SchemaText();
      name = NameText();
    });
    // The frame sets Modified itself; the tool bar follows.
    auto follow = [this] {
      if (!Loading()) UpdateActions();
    };
    for (QAbstractButton* b : FfraInMemory->findChildren<QAbstractButton*>())
      connect(b, &QAbstractButton::clicked, this, follow);
    for (QComboBox* c : FfraInMemory->findChildren<QComboBox*>())
      connect(c, &QComboBox::activated, this, follow);
    TkxStringGrid* g = FfraInMemory->grdColumn();
    g->OnSetEditText = [prev = g->OnSetEditText, follow](TkxStringGrid* grid, int c, int r, const QString& v) {
      if (prev) prev(grid, c, r, v);
      follow();
    };
    g->OnSelectListItems = [prev = g->OnSelectListItems, follow](TkxStringGrid* grid, int c, int r, int i) {
      if (prev) prev(grid, c, r, i);
      follow();
    };
  }
  pagObject()->addTab(FtabData, QStringLiteral("データ"));
  pagObject()->addTab(FtabStorage, QStringLiteral("領域情報"));
  AddGrantPage();
  pagObject()->addTab(FtabInMemory, QStringLiteral("IM列ストア"));
  pagObject()->setTabVisible(pagObject()->indexOf(FtabInMemory), verEx >= 12010002);

  for (QWidget* w : std::initializer_list<QWidget*>{FcmbType, FchkUpdate, FrdoCommit, FrdoDemand, FrdoStatement,
                                                    FchkQueryComputation, FtxtStartDate, FtxtNextDate})
    WatchChanges(w);
  for (QWidget* w : std::initializer_list<QWidget*>{FcmbType, FrdoCommit, FrdoDemand, FrdoStatement}) {
    if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::currentIndexChanged, this, [this] { OnChange(); });
    if (auto* b = qobject_cast<QAbstractButton*>(w)) connect(b, &QAbstractButton::toggled, this, [this] { OnChange(); });
  }
  connect(FtxtQuery, &TEditor::Changed, this, [this] { SetModifiedByUser(); });

  FactMVRefresh = AddAction("actMVRefresh", QStringLiteral("更新(&F)"),
                            QStringLiteral("更新|MATERIALIZED VIEWを更新します。"), [this] { actMVRefreshExecute(); });
  InsertToolAction(FactMVRefresh);
}

void TfrmMView::OnChange() {
  const bool schedule = FrdoDemand->isChecked() || FrdoStatement->isChecked();
  FtxtStartDate->setEnabled(schedule);
  FtxtNextDate->setEnabled(schedule);
  FchkQueryComputation->setEnabled(FrdoDemand->isChecked());
  if (FcmbType->currentIndex() == 1) {
    FrdoStatement->setEnabled(true);
  } else {
    if (FrdoStatement->isChecked()) FrdoCommit->setChecked(true);
    FrdoStatement->setEnabled(false);
  }
}

MViewFormats TfrmMView::formats() const {
  MViewFormats f;
  if (!kxOption.DateFormat.isEmpty()) f.dateFormat = kxOption.DateFormat;
  if (!kxOption.TimeOracle.isEmpty()) f.timeOracle = kxOption.TimeOracle;
  return f;
}

MViewDefinition TfrmMView::Current() const {
  MViewDefinition d;
  d.method = FcmbType->currentIndex() == 1   ? MViewMethod::Fast
             : FcmbType->currentIndex() == 2 ? MViewMethod::Force
                                             : MViewMethod::Complete;
  d.mode = FrdoCommit->isChecked()      ? MViewMode::Commit
           : FrdoDemand->isChecked()    ? MViewMode::Demand
           : FrdoStatement->isChecked() ? MViewMode::Statement
                                        : MViewMode::None;
  d.forUpdate = FchkUpdate->isChecked();
  d.queryComputation = FchkQueryComputation->isChecked();
  d.startDate = FtxtStartDate->text();
  d.nextDate = FtxtNextDate->text();
  d.query = FtxtQuery->Lines();
  return d;
}

QString TfrmMView::RowLimitText() const { return FpnlWhere->RowLimitText(); }

QString TfrmMView::QuerySQL() const {
  return MViewQuerySQL(OwnerLink() ? OwnerLink()->DBVer() : 0, OwnerLink() ? OwnerLink()->DBVerEx() : 0);
}

void TfrmMView::ShowRow(db::Query& q) {
  const QString method = q.field(0).asString();
  if (method == QLatin1String("COMPLETE")) FcmbType->setCurrentIndex(0);
  if (method == QLatin1String("FAST")) FcmbType->setCurrentIndex(1);
  if (method == QLatin1String("FORCE")) FcmbType->setCurrentIndex(2);
  const QString mode = q.field(1).asString();
  // NEVER leaves no mode selected.
  FrdoCommit->setAutoExclusive(false);
  FrdoDemand->setAutoExclusive(false);
  FrdoStatement->setAutoExclusive(false);
  FrdoCommit->setChecked(mode == QLatin1String("COMMIT"));
  FrdoDemand->setChecked(mode == QLatin1String("DEMAND"));
  FrdoStatement->setChecked(mode == QLatin1String("STATEMENT"));
  FrdoCommit->setAutoExclusive(true);
  FrdoDemand->setAutoExclusive(true);
  FrdoStatement->setAutoExclusive(true);
  FchkUpdate->setChecked(q.field(2).asString() == QLatin1String("Y"));
  QString query = q.field(4).asString();
  query.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  FtxtQuery->SetText(query);
  StorageSegment seg;
  seg.cluster = q.field(5).asString();
  seg.pctFree = q.field(6).asString();
  seg.pctUsed = q.field(7).asString();
  seg.iniTrans = q.field(8).asString();
  seg.maxTrans = q.field(9).asString();
  seg.tablespace = q.field(10).asString();
  seg.initialBytes = q.field(11).asString();
  seg.nextBytes = q.field(12).asString();
  seg.minExtents = q.field(13).asString();
  seg.maxExtents = q.field(14).asString();
  seg.pctIncrease = q.field(15).asString();
  seg.logging = q.field(16).asString().trimmed() == QLatin1String("YES");
  seg.cache = q.field(17).asString().trimmed() == QLatin1String("Y");
  seg.compress = q.field(18).asString().trimmed() == QLatin1String("ENABLED");
  FfraStorage->SetSegment(seg);
  if (OwnerLink() && OwnerLink()->DBVerEx() >= 12020001)
    FchkQueryComputation->setChecked(q.field(19).asString() == QLatin1String("Y"));
  FtxtStartDate->clear();
  FtxtNextDate->clear();
  db::Query s(Connection());
  s.setExpansion(false);
  s.options().paramCreate = true;
  s.setSQL(MViewScheduleQuerySQL());
  BindQuery(s);
  s.open();
  if (!s.eof()) {
    FtxtStartDate->setText(s.field(0).asString().trimmed());
    FtxtNextDate->setText(s.field(1).asString().trimmed());
  }
  s.close();
  FfraStorage->ShowDefine();
  OnChange();
}

void TfrmMView::LoadDefinition() {
  FfraStorage->Init(SchemaText(), NameText(), false);
  TfrmObjectEditor::LoadDefinition();
}

bool TfrmMView::InMemoryShown() const { return pagObject()->isTabVisible(pagObject()->indexOf(FtabInMemory)); }

void TfrmMView::ShowInMemory() {
  FfraInMemory->ShowData(TObjectType::MVIEW, SchemaText(), NameText(), QString(), QString(), GTIMPTInf{}, IsNew());
}

void TfrmMView::AfterLoad() {
  if (IsNew()) {
    FfraStorage->Init(SchemaText(), NameText(), true);
    FfraStorage->ShowDefine();
  }
  FfraStorage->Save();
  FLoaded = Current();
  // The In-Memory settings are read for their page and for the script.
  QWidget* page = pagObject()->currentWidget();
  if (InMemoryShown() && (page == FtabInMemory || page == tabSource() || SourceMode == smText)) ShowInMemory();
  if (IsNew()) return;
  QStringList names, types;
  db::Query c(Connection());
  c.setExpansion(false);
  c.options().paramCreate = true;
  c.setSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = "
                          ":TABLENAME ORDER BY COLUMN_ID"));
  c.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  c.paramByName(QStringLiteral("TABLENAME")).setAsWideString(NameText());
  c.open();
  for (; !c.eof(); c.next()) {
    names << c.field(0).asString();
    types << c.field(1).asString();
  }
  c.close();
  FpnlWhere->SetColumns(names, types);
}

QStringList TfrmMView::storageLines() {
  QStringList s;
  FfraStorage->GetSourceCreate(s);
  return s;
}

bool TfrmMView::IsCreate() const {
  return IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource() ||
         const_cast<TfraStorage*>(FfraStorage)->IsCreate() || MViewNeedsCreate(FLoaded, Current());
}

void TfrmMView::BuildCreate(QStringList& s) {
  const MViewDefinition d = Current();
  QStringList inMemory;
  if (InMemoryShown()) {
    FfraInMemory->SetIsNewObj(true);
    FfraInMemory->SetIsForce(true);
    if (!IsNew() && IsCreate()) FfraInMemory->SetIsDropCreate(true);
    FfraInMemory->GetSource(inMemory);
    FfraInMemory->SetIsNewObj(IsNew());
    FfraInMemory->SetIsForce(false);
  }
  s << MViewCreateScript(GetSchemaPrefix(SchemaText()) + QuoteName(NameText()), d,
                         OwnerLink() ? OwnerLink()->DBVerEx() : 0, formats(), inMemory, storageLines());
}

void TfrmMView::BuildLoadedCreate(QStringList& s) {
  s << MViewCreateScript(QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText()), FLoaded,
                         OwnerLink() ? OwnerLink()->DBVerEx() : 0, formats(), {}, storageLines());
}

void TfrmMView::BuildAlter(QStringList& s) {
  QStringList storage;
  FfraStorage->GetSourceAlterN(storage);
  // Rows already stored change their compression only when moved.
  const StorageFlag& compressFlag = FfraStorage->Model().chkCompress;
  const int compress =
      compressFlag.visible && compressFlag.IsChanged() ? (compressFlag.checked ? 1 : -1) : 0;
  s << MViewAlterScript(QStringLiteral("ALTER MATERIALIZED VIEW ") + QuoteName(SchemaText()) + QLatin1Char('.') +
                            QuoteName(NameText()),
                        FLoaded, Current(), OwnerLink() ? OwnerLink()->DBVerEx() : 0, formats(), storage,
                        compress);
  FfraStorage->GetSourceAlterP(s);
  if (InMemoryShown()) FfraInMemory->GetSource(s);
}

void TfrmMView::BuildDrop(QStringList& s) { s << DeleteStatement() << QStringLiteral("/"); }

void TfrmMView::BuildGrants(QStringList& s) { s << HeldGrantsScript(*this); }

QString TfrmMView::DeleteStatement() const {
  return QStringLiteral("DROP MATERIALIZED VIEW ") + QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText());
}

void TfrmMView::CheckInput() {
  QWidget* page = pagObject()->currentWidget();
  if (page == FtabStorage) FfraStorage->Check();
  if (page == tabDefine()) CheckDefine();
  if (InMemoryShown() && (FfraInMemory->IsChange() || !IsNew())) {
    ui::WaitCursor wait;
    // The settings are checked on their page, which stays in front when
    // they are wrong.
    if (page != FtabInMemory) ShowInMemory();
    try {
      FfraInMemory->Check();
    } catch (...) {
      if (page != FtabInMemory) pagObject()->setCurrentWidget(FtabInMemory);
      throw;
    }
    // A new object's definition is checked whichever page compiles it.
    if (IsNew() && page != tabDefine()) CheckDefine();
  }
}

void TfrmMView::CheckDefine() {
  if ((!FtxtStartDate->IsNull() || !FtxtNextDate->IsNull()) && FtxtStartDate->IsNull() &&
      (FrdoDemand->isChecked() || FrdoStatement->isChecked())) {
    AppMessageBox(QStringLiteral("開始日時が指定されていません。"), ui::MB_ICONWARNING);
    FtxtQuery->setFocus();
    Abort();
  }
  if (TrimWhite(FtxtQuery->Lines().join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("問合せを入力して下さい。"), ui::MB_ICONWARNING);
    FtxtQuery->setFocus();
    Abort();
  }
}

void TfrmMView::IsNewChanged() {
  for (QWidget* t : {FtabData, tabGrant()}) pagObject()->setTabVisible(pagObject()->indexOf(t), !IsNew());
}

void TfrmMView::UpdateEditorActions() {
  if (FactMVRefresh) FactMVRefresh->setEnabled(FrdoDemand->isChecked() && !Modified() && !IsNew());
  if (actDelete()) actDelete()->setEnabled(!IsNew() && pagObject()->currentWidget() != FtabData);
}

void TfrmMView::PageShown() {
  if (pagObject()->currentWidget() != FtabData) return;
  SetModified(false);
  const QString sql = FpnlWhere->GetDataSQL(SchemaText(), NameText());
  FfraData->SetTableName(SchemaText() + QStringLiteral(".") + NameText());
  FfraData->SetSQL(sql);
  if (sql.isEmpty()) return;
  FfraData->qryData->setConnection(Connection());
  FfraData->Prepare();
  if (!FpnlWhere->SetBindParams(*FfraData->qryData)) Abort();
  FfraData->Open();
}

void TfrmMView::CompileSucceeded() {
  FpnlWhere->ShowFld().clear();
  if (InMemoryShown()) FfraInMemory->SetSave(true);
}

void TfrmMView::actMVRefreshExecute() {
  if (IsNew() || Modified() || !Connection()) return;
  {
    ui::WaitCursor wait;
    db::Query q(Connection());
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL(MViewRefreshCall());
    q.paramByName(QStringLiteral("LIST")).setAsWideString(QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText()));
    q.execute();
  }
  AppMessageBox(QStringLiteral("更新しました。"), ui::MB_ICONINFORMATION);
}

TfrmMView* TfrmMView::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                           int defTopRecord) {
  if (BringForward(QStringLiteral("MATERIALIZED VIEW"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmMView> w(new TfrmMView(owner));
  if (defTopRecord > 0) w->FpnlWhere->txtRecord()->setText(QString::number(defTopRecord));
  w->FpnlWhere->LoadHistory(schema, name);
  w->Start(schema, name, openMode);
  if (openMode == 2 && !name.isEmpty()) w->pagObject()->setCurrentWidget(w->FtabData);
  TfrmMView* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmMView::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmMView> w(new TfrmMView(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
