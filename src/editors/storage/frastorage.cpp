// The storage frame: controls over the widget-free model. The controls hold
// what the user sees; before every question (check, change detection, DDL)
// their state is copied into the model, which owns the snapshot.
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/oraclient.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/storagecells.h"
#include "editors/storage/storagedialogs.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/storagequeries.h"
#include "editors/storage/storagewindows.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

StorageExternalPageFactory& FraStorageExternalFactory() {
  static StorageExternalPageFactory f;
  return f;
}

const char* const kFraStorageUnits[] = {"TB", "GB", "MB", "KB", "B"};

// Binds parameters by name; ANSI strings for an old client unless `wide`.
void FraStorageBind(db::Query& q, const QList<QPair<QString, QString>>& values, bool wide) {
  // ansi is true only when the caller did not ask for wide strings and OCIVersion is known
  // (nonzero) and below 900000000. Otherwise every value is bound as a wide string. A name with no
  // matching parameter in the statement is skipped, so callers may pass binds that a given SQL
  // text does not use.
  const bool ansi = !wide && OCIVersion != 0 && OCIVersion < 900000000;
  for (const auto& v : values) {
    db::Param* p = q.params().findParam(v.first);
    if (!p) continue;
    if (ansi)
      p->setAsString(v.second);
    else
      p->setAsWideString(v.second);
  }
}

// A query on the host's connection, closed when it goes out of scope.
struct FraStorageQuery {
  // With no owner form the query gets a null connection. paramCreate is set so that setSQL creates
  // parameters from the statement's named placeholders, which FraStorageBind then finds by name.
  explicit FraStorageQuery(TfrmObject* owner) : q(owner ? &owner->dbsMain() : nullptr) {
    q.options().paramCreate = true;
  }
  // The dataset is closed when this object dies, so a Query& returned by open must not be used
  // after its FraStorageQuery goes out of scope.
  ~FraStorageQuery() { q.close(); }
  db::Query& open(const QString& sql, const QList<QPair<QString, QString>>& values, bool wide = false) {
    // Closing first lets one object be reopened with a new statement. The previous dataset and
    // parameters are dropped before the new SQL is set and bound.
    q.close();
    q.setSQL(sql);
    FraStorageBind(q, values, wide);
    q.open();
    return q;
  }
  db::Query q;
};

// NULL fields become empty text, so callers compare against literals such as "YES" or "ENABLED"
// without a separate null test.
QString FraStorageText(db::Field& f) { return f.isNull() ? QString() : f.asString(); }

// A combo whose list is read from the dictionary each time it drops down.
class FraStorageLookupCombo : public TkxComboBox {
 public:
  using TkxComboBox::TkxComboBox;
  // items is called on every drop-down, so the list always reflects the dictionary at that moment.
  // When it is unset, the combo shows whatever items it already holds.
  std::function<QStringList()> items;
  void showPopup() override {
    if (items) {
      const QString text = currentText();
      // Signals stay blocked while the list is cleared and refilled, so the handler Watch
      // connected to currentTextChanged does not mark the host modified just because the list was
      // opened. The text is then put back: findText gives -1 when the old text is not in the new
      // list, and for an editable combo setEditText restores the typed value anyway.
      const bool old = blockSignals(true);
      clear();
      addItems(items());
      setCurrentIndex(findText(text));
      if (isEditable()) setEditText(text);
      blockSignals(old);
    }
    TkxComboBox::showPopup();
  }
};

}  // namespace

// Replaces the function-local factory. Build calls the factory once per frame, so only frames
// built after this call get the new page; a frame built with no factory shows a placeholder label.
void SetStorageExternalPageFactory(StorageExternalPageFactory factory) {
  FraStorageExternalFactory() = std::move(factory);
}

// Private state of the frame. m is the widget-free model that Sync fills from the controls. The
// flags and records below hold what the dictionary readers loaded and what the dialogs returned.
struct TfraStorage::Impl {
  // A page object that is itself a QWidget is not deleted here. A page that is not a widget is
  // owned by this struct and deleted with it.
  ~Impl() {
    if (extPage && !dynamic_cast<QWidget*>(extPage)) delete extPage;
  }
  TfraStorage* self = nullptr;
  TkxForm* host = nullptr;
  StorageModel m;
  // Set by the first Init. Later calls to Init only update schema, object name and the new-object
  // flag, and skip building the type list.
  bool inited = false;
  // While true, Modified and TypeChanged return at once, so filling controls from code neither
  // marks the host modified nor resets partitions. Every setter saves and restores the old value
  // rather than clearing it, so an outer suppression survives nested calls.
  bool eventPass = false;
  // Set by ShowDefine from the dictionary. When true, the loaded type becomes ptExternal and
  // ShowExternalTable fills ext.
  bool external = false;  // L_bExternal
  // Value bound as :NAME in the dictionary reads. Init copies it from objectName, and SetTableName
  // can later change it without touching m.objectName.
  QString tableName;
  // Set by SetSegment or SetIsIOT. ShowDefine reads it only when the tablespace combo is empty, to
  // choose between index-organized and temporary.
  bool isIOT = false;
  // Fills the owner and name of the table an index host is built on. BaseTable clears both names
  // first, so an unset callback yields empty strings.
  std::function<void(QString&, QString&)> baseTable;
  std::function<QStringList()> clusterTableColumns;
  // External-table record filled by ShowExternalTable. TypeChanged hands it to the external page
  // each time that page becomes current.
  GTEXPTObjInf ext;         // L_wEXPTObjInf
  // Copy of m.hypt taken in Save. btnHybridClick compares the dialog's result with it to decide
  // between a CREATE and an ALTER.
  GTEXPTObjInf hyptSaved;   // the hybrid attributes as loaded
  IStorageExternalPage* extPage = nullptr;
  // Cluster whose columns were last listed. eventFilter relists on focus-out only when the text
  // differs from it, so leaving the combo does not requery each time.
  QString clusterBound;     // cluster name last listed

  // Controls.
  QWidget* pnlStorageType = nullptr;
  TkxComboBox* cmbStorageType = nullptr;
  TkxCheckBox *chkCache = nullptr, *chkLogging = nullptr, *chkRowMovement = nullptr, *chkCompress = nullptr;
  QToolButton *btnHybrid = nullptr, *btnBlockChain = nullptr;
  // One page per storage kind. TypeChanged selects a page with setCurrentWidget, so the order in
  // which pages are added does not matter.
  QStackedWidget* pag = nullptr;
  QWidget *tabDefault = nullptr, *tabPartition = nullptr, *tabCluster = nullptr, *tabTemporary = nullptr,
          *tabExternal = nullptr;
  TkxNumEdit *txtPctFree = nullptr, *txtPctUsed = nullptr, *txtTrnInit = nullptr, *txtTrnMax = nullptr,
             *txtInit = nullptr, *txtNext = nullptr, *txtPctInc = nullptr, *txtMin = nullptr, *txtMax = nullptr,
             *txtList = nullptr, *txtListG = nullptr, *txtPctThreshold = nullptr;
  TkxComboBox *cmbTBS = nullptr, *cmbInit = nullptr, *cmbNext = nullptr, *cmbBufPool = nullptr;
  QLabel *lblPctUsed = nullptr, *lblPctUsed2 = nullptr, *lblList = nullptr, *lblListG = nullptr,
         *lblBufPool = nullptr, *lblPctThreshold = nullptr, *lblPctThreshold2 = nullptr, *lblTBS = nullptr;
  TkxCheckBox *chkMapping = nullptr, *chkOverFlow = nullptr;
  QGroupBox* grpOverFlow = nullptr;
  TkxNumEdit *txtIOTPctFree = nullptr, *txtIOTPctUsed = nullptr, *txtIOTTrnInit = nullptr, *txtIOTTrnMax = nullptr,
             *txtIOTInit = nullptr, *txtIOTNext = nullptr, *txtIOTPctInc = nullptr, *txtIOTMin = nullptr,
             *txtIOTMax = nullptr, *txtIOTList = nullptr, *txtIOTListG = nullptr;
  TkxComboBox *cmbIOTTBS = nullptr, *cmbIOTInit = nullptr, *cmbIOTNext = nullptr, *cmbIOTBufPool = nullptr;
  TkxStrEdit *txtPartItem = nullptr, *txtSubPartItem = nullptr;
  // Row 0 of each grid is its header, and data rows start at 1. Objects(0, r) holds the row's
  // 1-based load position; the external and in-memory columns' Objects hold shared records edited
  // through dialogs.
  TkxStringGrid *grdPartition = nullptr, *grdSubPartition = nullptr;
  QSplitter* splPartition = nullptr;
  QWidget *pnlPartition = nullptr, *pnlSubPartition = nullptr;
  QToolButton *btnField = nullptr, *btnPartIns = nullptr, *btnPartDel = nullptr, *btnSubField = nullptr,
              *btnSubPartIns = nullptr, *btnSubPartDel = nullptr;
  TkxComboBox* cmbCluster = nullptr;
  QTreeWidget* lstColumn = nullptr;
  TkxRadioButton *rdoTransaction = nullptr, *rdoSession = nullptr;

  // Owner is null when there is no host or the host has no owner form. DBVer and DBVerEx then fall
  // back to the values last stored in the model context by RefreshContext.
  TfrmObject* Owner() const { return host ? host->OwnerForm() : nullptr; }
  int DBVer() const { return Owner() ? Owner()->DBVer() : m.ctx.dbVer; }
  int DBVerEx() const { return Owner() ? Owner()->DBVerEx() : m.ctx.dbVerEx; }
  int ObjType() const { return m.ctx.objType; }
  // IsTable and IsIndexHost give names to these object-type codes. Other checks in this file
  // compare the raw codes from host->ObjType() directly.
  bool IsTable() const { return ObjType() == 45; }
  bool IsIndexHost() const { return ObjType() == 46 || ObjType() == 66; }
  bool NewObj() const { return m.newObj; }

  void Build();
  QWidget* BuildDefaultPage();
  QWidget* BuildPartitionPage();
  QWidget* BuildClusterPage();
  QWidget* BuildTemporaryPage();
  TkxNumEdit* Num(const char* name, int maxLen = 0);
  TkxComboBox* Units(const char* name);
  void Modified();
  void Watch(QWidget* w);

  void RefreshContext();
  void Sync();
  void SyncGrid(TkxStringGrid* g, StorageGrid& mg, int imCol, int extCol);
  void ApplyVisibility();
  void FillTypeCombo();
  void SelectTypeCaption(const QString& caption);
  void TypeChanged(bool bySender);
  void ResetPartitions();
  void ClearGrid(TkxStringGrid* g);
  bool CellReadOnly(bool sub, int col, bool forShade) const;
  void Shade(TkxStringGrid* g);
  void AppendEmptyRow(TkxStringGrid* g);
  void ChkOverFlowClick();
  void ShowClusterColumns();
  void ShowExternalTable(const QString& sqlTable);
  void ShowHybridPartition();
  void ShowBlockChain();
  void ShowPartitionInMemory(const QString& part, const QString& sub, GTIMPTInf& inf);
  void ShowPartitionExternal(const QString& part, GTEXPTInf& inf);
  TStorageType GetTablePartitionType(const QString& owner, const QString& table);
  // Both names are cleared before the callback runs, so a missing callback, or one that leaves
  // them alone, yields empty names. Init tests for that to skip reading the base table's
  // partitioning.
  void BaseTable(QString& owner, QString& table) const {
    owner.clear();
    table.clear();
    if (baseTable) baseTable(owner, table);
  }
  void ClearExternalPartitions();
  // The current cells' editing follows the rules after a change of type or mode.
  void RefreshEditable() {
    // Only the current cell of each grid is updated here. Shade recolours the rest of the grid
    // separately.
    grdPartition->SetCanEdit(!CellReadOnly(false, grdPartition->Col(), false));
    grdSubPartition->SetCanEdit(!CellReadOnly(true, grdSubPartition->Col(), false));
  }
  void WriteCellAgain(TkxStringGrid* g, int col, int row, const QString& text);
  void Focus(const StorageCheckResult& r);
  void CheckAbort(const StorageCheckResult& r);
};

// ---- construction ----

TkxNumEdit* TfraStorage::Impl::Num(const char* name, int maxLen) {
  // A maxLen of 0 leaves the length unlimited. Every edit built here is passed to Watch, so typing
  // into it marks the host modified unless eventPass is set.
  auto* e = new TkxNumEdit(self);
  e->setObjectName(QString::fromLatin1(name));
  if (maxLen > 0) e->setMaxLength(maxLen);
  e->setMaximumWidth(90);
  Watch(e);
  return e;
}

TkxComboBox* TfraStorage::Impl::Units(const char* name) {
  auto* c = new TkxComboBox(self);
  c->setObjectName(QString::fromLatin1(name));
  // Each unit combo stores its index in the model, because Sync keeps the index as well as the
  // text for these combos. The order of kFraStorageUnits is therefore part of the state the model
  // reads.
  for (const char* u : kFraStorageUnits) c->addItem(QString::fromLatin1(u));
  // No unit is selected until a loader or the user picks one.
  c->setCurrentIndex(-1);
  Watch(c);
  return c;
}

// changed is emitted even without a host, so a frame used on its own still reports edits.
void TfraStorage::Impl::Modified() {
  if (eventPass) return;
  if (host) host->SetModified(true);
  emit self->changed();
}

void TfraStorage::Impl::Watch(QWidget* w) {
  // Only line edits, combos and buttons are connected; any other widget type is ignored without
  // error. Each connection goes through Modified, so eventPass governs them all.
  if (auto* e = qobject_cast<QLineEdit*>(w))
    QObject::connect(e, &QLineEdit::textChanged, self, [this] { Modified(); });
  else if (auto* c = qobject_cast<QComboBox*>(w))
    QObject::connect(c, &QComboBox::currentTextChanged, self, [this] { Modified(); });
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    QObject::connect(b, &QAbstractButton::toggled, self, [this] { Modified(); });
}

QWidget* TfraStorage::Impl::BuildDefaultPage() {
  auto* page = new QWidget(self);
  page->setObjectName(QStringLiteral("tabDefault"));
  auto* g = new QGridLayout(page);
  // Object names matter: Focus finds the control to focus by the field name carried in a check
  // result.
  auto label = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, page);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  // Lays the given widgets out in a row with zero margins and a trailing stretch, so each grid row
  // stays left-aligned.
  auto row = [&](std::initializer_list<QWidget*> ws) {
    auto* box = new QWidget(page);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : ws) h->addWidget(w);
    h->addStretch();
    return box;
  };
  txtPctFree = Num("txtPctFree", 3);
  txtPctUsed = Num("txtPctUsed", 3);
  lblPctUsed = label("lblPctUsed", QStringLiteral("使用"));
  lblPctUsed2 = label("lblPctUsed2", QStringLiteral("%"));
  g->addWidget(label("lblPct", QStringLiteral("領域用途")), 0, 0);
  g->addWidget(row({label("lblPctFree", QStringLiteral("空き")), txtPctFree, label("lblPctFree2", QStringLiteral("%")),
                    lblPctUsed, txtPctUsed, lblPctUsed2}),
               0, 1);
  txtTrnInit = Num("txtTrnInit", 3);
  txtTrnMax = Num("txtTrnMax", 3);
  g->addWidget(label("lblTrnInit", QStringLiteral("ﾄﾗﾝ数　初期")), 1, 0);
  g->addWidget(row({txtTrnInit, label("lblTrnMax", QStringLiteral("最大")), txtTrnMax}), 1, 1);
  // Each drop-down asks the owner form for its tablespaces. Without an owner the list is empty,
  // but the user can still type a name into the editable combo.
  auto* tbs = new FraStorageLookupCombo(page);
  tbs->items = [this] {
    QStringList l;
    if (Owner()) Owner()->GetTBS(l);
    return l;
  };
  cmbTBS = tbs;
  cmbTBS->setObjectName(QStringLiteral("cmbTBS"));
  cmbTBS->SetEditable(true);
  // Entry is upper-cased as the user types.
  cmbTBS->SetCharCase(ecUpperCase);
  cmbTBS->setMinimumWidth(200);
  Watch(cmbTBS);
  lblTBS = label("lblTBS", QStringLiteral("表領域"));
  g->addWidget(lblTBS, 2, 0);
  g->addWidget(row({cmbTBS}), 2, 1);
  txtInit = Num("txtInit");
  cmbInit = Units("cmbInit");
  txtNext = Num("txtNext");
  cmbNext = Units("cmbNext");
  txtPctInc = Num("txtPctInc", 3);
  g->addWidget(label("lblSize", QStringLiteral("ｴｸｽﾃﾝﾄｻｲｽﾞ")), 3, 0);
  g->addWidget(row({label("lblInit", QStringLiteral("初期")), txtInit, cmbInit, label("lblNext", QStringLiteral("　追加")),
                    txtNext, cmbNext, label("lblPctInc", QStringLiteral("増加率")), txtPctInc,
                    label("lblPctInc2", QStringLiteral("%"))}),
               3, 1);
  txtMin = Num("txtMin");
  txtMax = Num("txtMax");
  g->addWidget(label("lblSuu", QStringLiteral("ｴｸｽﾃﾝﾄ数")), 4, 0);
  g->addWidget(row({label("lblMin", QStringLiteral("初期")), txtMin, label("lblMax", QStringLiteral("　最大")), txtMax}), 4,
               1);
  txtList = Num("txtList");
  txtListG = Num("txtListG");
  lblList = label("lblList", QStringLiteral("空きﾘｽﾄ数"));
  lblListG = label("lblListG", QStringLiteral("ｸﾞﾙｰﾌﾟ"));
  g->addWidget(lblList, 5, 0);
  g->addWidget(row({txtList, lblListG, txtListG}), 5, 1);
  cmbBufPool = new TkxComboBox(page);
  cmbBufPool->setObjectName(QStringLiteral("cmbBufPool"));
  // The same three items are listed in the partition grid's buffer-pool drop list, which copies
  // them from this combo.
  cmbBufPool->addItems({QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT")});
  cmbBufPool->setCurrentIndex(-1);
  Watch(cmbBufPool);
  lblBufPool = label("lblBufPool", QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ"));
  g->addWidget(lblBufPool, 6, 0);
  g->addWidget(row({cmbBufPool}), 6, 1);

  chkMapping = new TkxCheckBox(QStringLiteral("マッピング表"), page);
  chkMapping->setObjectName(QStringLiteral("chkMapping"));
  Watch(chkMapping);
  chkOverFlow = new TkxCheckBox(QStringLiteral("オーバーフロー記憶域あり"), page);
  chkOverFlow->setObjectName(QStringLiteral("chkOverFlow"));
  QObject::connect(chkOverFlow, &QCheckBox::toggled, self, [this] { ChkOverFlowClick(); });
  lblPctThreshold = label("lblPctThreshold", QStringLiteral("しきい値"));
  txtPctThreshold = Num("txtPctThreshold", 2);
  // The threshold starts disabled. ChkOverFlowClick enables it together with the overflow group's
  // edits and combos.
  txtPctThreshold->setEnabled(false);
  lblPctThreshold2 = label("lblPctThreshold2", QStringLiteral("%"));
  // Row 7 spans both grid columns.
  g->addWidget(row({chkMapping, chkOverFlow, lblPctThreshold, txtPctThreshold, lblPctThreshold2}), 7, 0, 1, 2);

  grpOverFlow = new QGroupBox(QStringLiteral("オーバフロー記憶域"), page);
  grpOverFlow->setObjectName(QStringLiteral("grpOverFlow"));
  auto* og = new QGridLayout(grpOverFlow);
  txtIOTPctFree = Num("txtIOTPctFree", 3);
  txtIOTPctUsed = Num("txtIOTPctUsed", 3);
  txtIOTTrnInit = Num("txtIOTTrnInit", 3);
  txtIOTTrnMax = Num("txtIOTTrnMax", 3);
  auto* iotTbs = new FraStorageLookupCombo(grpOverFlow);
  iotTbs->items = [this] {
    QStringList l;
    if (Owner()) Owner()->GetTBS(l);
    return l;
  };
  cmbIOTTBS = iotTbs;
  cmbIOTTBS->setObjectName(QStringLiteral("cmbIOTTBS"));
  cmbIOTTBS->SetEditable(true);
  cmbIOTTBS->SetCharCase(ecUpperCase);
  cmbIOTTBS->setMinimumWidth(200);
  Watch(cmbIOTTBS);
  txtIOTInit = Num("txtIOTInit");
  cmbIOTInit = Units("cmbIOTInit");
  txtIOTNext = Num("txtIOTNext");
  cmbIOTNext = Units("cmbIOTNext");
  txtIOTPctInc = Num("txtIOTPctInc", 3);
  txtIOTMin = Num("txtIOTMin");
  txtIOTMax = Num("txtIOTMax");
  txtIOTList = Num("txtIOTList");
  txtIOTListG = Num("txtIOTListG");
  cmbIOTBufPool = new TkxComboBox(grpOverFlow);
  cmbIOTBufPool->setObjectName(QStringLiteral("cmbIOTBufPool"));
  cmbIOTBufPool->addItems({QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT")});
  cmbIOTBufPool->setCurrentIndex(-1);
  Watch(cmbIOTBufPool);
  og->addWidget(new QLabel(QStringLiteral("領域用途"), grpOverFlow), 0, 0);
  // Labels created without a parent here are reparented when row() adds them to its layout.
  og->addWidget(row({new QLabel(QStringLiteral("空き"), grpOverFlow), txtIOTPctFree, new QLabel(QStringLiteral("%")),
                     new QLabel(QStringLiteral("使用")), txtIOTPctUsed, new QLabel(QStringLiteral("%"))}),
                0, 1);
  og->addWidget(new QLabel(QStringLiteral("ﾄﾗﾝ数　初期"), grpOverFlow), 1, 0);
  og->addWidget(row({txtIOTTrnInit, new QLabel(QStringLiteral("最大")), txtIOTTrnMax}), 1, 1);
  og->addWidget(new QLabel(QStringLiteral("表領域"), grpOverFlow), 2, 0);
  og->addWidget(row({cmbIOTTBS}), 2, 1);
  og->addWidget(new QLabel(QStringLiteral("ｴｸｽﾃﾝﾄｻｲｽﾞ"), grpOverFlow), 3, 0);
  og->addWidget(row({new QLabel(QStringLiteral("初期")), txtIOTInit, cmbIOTInit, new QLabel(QStringLiteral("　追加")),
                     txtIOTNext, cmbIOTNext, new QLabel(QStringLiteral("増加率")), txtIOTPctInc,
                     new QLabel(QStringLiteral("%"))}),
                3, 1);
  og->addWidget(new QLabel(QStringLiteral("ｴｸｽﾃﾝﾄ数"), grpOverFlow), 4, 0);
  og->addWidget(row({new QLabel(QStringLiteral("初期")), txtIOTMin, new QLabel(QStringLiteral("　最大")), txtIOTMax}), 4, 1);
  og->addWidget(new QLabel(QStringLiteral("空きﾘｽﾄ数"), grpOverFlow), 5, 0);
  og->addWidget(row({txtIOTList, new QLabel(QStringLiteral("ｸﾞﾙｰﾌﾟ")), txtIOTListG}), 5, 1);
  og->addWidget(new QLabel(QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ"), grpOverFlow), 6, 0);
  og->addWidget(row({cmbIOTBufPool}), 6, 1);
  // Every line edit and combo inside the overflow group starts disabled. Labels keep their enabled
  // state, and ChkOverFlowClick applies the same filter when the box is toggled.
  for (QWidget* w : grpOverFlow->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->setEnabled(false);
  g->addWidget(grpOverFlow, 8, 0, 1, 2);
  // The empty stretch row 9 keeps the content at the top, and column 1 takes the extra width.
  g->setRowStretch(9, 1);
  g->setColumnStretch(1, 1);
  return page;
}

QWidget* TfraStorage::Impl::BuildPartitionPage() {
  auto* page = new QWidget(self);
  page->setObjectName(QStringLiteral("tabPartition"));
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  splPartition = new QSplitter(Qt::Vertical, page);
  splPartition->setObjectName(QStringLiteral("splPartition"));
  v->addWidget(splPartition);
  // Builds the header (key columns, field list, insert, delete) and grid for partitions or, with
  // sub true, subpartitions. sub also chooses the object names and the Impl members that receive
  // the widgets.
  auto panel = [&](bool sub) {
    auto* pnl = new QWidget(splPartition);
    pnl->setObjectName(sub ? QStringLiteral("pnlSubPartition") : QStringLiteral("pnlPartition"));
    auto* pv = new QVBoxLayout(pnl);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(pnl);
    header->setObjectName(sub ? QStringLiteral("pnlSubPartitionHeader") : QStringLiteral("pnlPartitionHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(2, 2, 2, 2);
    h->addWidget(new QLabel(QStringLiteral(" 項目名"), header));
    auto* item = new TkxStrEdit(header);
    item->setObjectName(sub ? QStringLiteral("txtSubPartItem") : QStringLiteral("txtPartItem"));
    item->SetCharCase(ecUpperCase);
    Watch(item);
    h->addWidget(item, 1);
    auto* bar = new QToolBar(header);
    bar->setObjectName(sub ? QStringLiteral("ToolBar1") : QStringLiteral("tolField"));
    auto button = [&](const char* name, const QString& hint, const std::function<void()>& run) {
      auto* b = new QToolButton(bar);
      b->setObjectName(QString::fromLatin1(name));
      b->setText(hint);
      b->setToolTip(hint);
      bar->addWidget(b);
      // Each button forwards to a TfraStorage slot with the panel's sub flag, so one set of
      // handlers serves both grids.
      QObject::connect(b, &QToolButton::clicked, self, run);
      return b;
    };
    QToolButton* f = button(sub ? "btnSubField" : "btnField", QStringLiteral("項目一覧"),
                            [this, sub] { self->btnFieldClick(sub); });
    QToolButton* ins = button(sub ? "btnSubPartIns" : "btnPartIns", QStringLiteral("パーティションの追加"),
                              [this, sub] { self->btnPartInsClick(sub); });
    QToolButton* del = button(sub ? "btnSubPartDel" : "btnPartDel", QStringLiteral("パーティションの削除"),
                              [this, sub] { self->btnPartDelClick(sub); });
    h->addWidget(bar);
    pv->addWidget(header);
    auto* grid = new TkxStringGrid(pnl);
    grid->setObjectName(sub ? QStringLiteral("grdSubPartition") : QStringLiteral("grdPartition"));
    pv->addWidget(grid, 1);
    if (sub) {
      pnlSubPartition = pnl;
      txtSubPartItem = item;
      btnSubField = f;
      btnSubPartIns = ins;
      btnSubPartDel = del;
      grdSubPartition = grid;
    } else {
      pnlPartition = pnl;
      txtPartItem = item;
      btnField = f;
      btnPartIns = ins;
      btnPartDel = del;
      grdPartition = grid;
    }
  };
  panel(false);
  panel(true);

  struct ColDef {
    const char* header;
    int width;
    TkxGridEditStyle style;
  };
  const ColDef partCols[] = {{"パーティション名", 303, geSimple}, {"上限値", 194, geSimple},
                             {"PCTFREE", 64, geSimple},         {"PCTUSED", 64, geSimple},
                             {"INITRANS", 64, geSimple},        {"MAXTRANS", 64, geSimple},
                             {"外部パーティション", 131, geEllipsis}, {"IM列ストア", 77, geEllipsis},
                             {"表領域", 149, gePickList},       {"初期ｻｲｽﾞ", 64, geSimple},
                             {"追加ｻｲｽﾞ", 64, geSimple},        {"初期数", 64, geSimple},
                             {"最大数", 64, geSimple},          {"増加率", 72, geSimple},
                             {"空きﾘｽﾄ", 75, geSimple},         {"空きｸﾞﾙｰﾌﾟ", 73, geSimple},
                             {"ﾊﾞｯﾌｧﾌﾟｰﾙ", 73, geDropList}};
  const ColDef subCols[] = {{"パーティション名", 140, gePickList},
                            {"サブパーティション名", 167, geSimple},
                            {"上限値", 114, geSimple},
                            {"IM列ストア", 76, geEllipsis},
                            {"表領域", 153, gePickList}};
  // SetRowCount(2) leaves the header row plus one empty data row, the smallest shape the rest of
  // the file expects.
  auto setup = [&](TkxStringGrid* g, const ColDef* cols, int n) {
    g->SetColCount(n);
    QStringList headers;
    for (int i = 0; i < n; ++i) headers << QString::fromUtf8(cols[i].header);
    g->SetHeader(headers);
    for (int i = 0; i < n; ++i) {
      g->setColumnWidth(i, cols[i].width);
      g->SetEditStyles(i, cols[i].style);
    }
    g->SetGridMode(geAccess);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->SetRowCount(2);
  };
  setup(grdPartition, partCols, spcPartColCount);
  setup(grdSubPartition, subCols, sscSubColCount);

  for (TkxStringGrid* g : {grdPartition, grdSubPartition}) {
    const bool sub = g == grdSubPartition;
    // Whether a cell can be edited depends on its column and the current storage type, as decided
    // by CellReadOnly.
    g->OnSelectCell = [this, sub](TkxStringGrid* grid, int col, int) {
      grid->SetCanEdit(!CellReadOnly(sub, col, false));
    };
    // The grid raises its select-cell event only on focus; a move of the
    // current cell decides editing too.
    QObject::connect(g, &QTableWidget::currentCellChanged, self, [this, g, sub](int, int col, int, int) {
      if (col >= 0) g->SetCanEdit(!CellReadOnly(sub, col, false));
    });
    // Name columns are upper-cased as the user types unless the host uses lower-case names.
    // setText moves the cursor to the end, so its position is saved and put back.
    g->OnShowEditor = [this, sub](TkxStringGrid*, int col, int, TkxInplaceEditor* ed) {
      if (!ed) return;
      const bool nameCol = sub ? (col == sscPartition || col == sscName) : col == spcName;
      if (nameCol && !(host && host->UseLowerName()))
        QObject::connect(ed, &QLineEdit::textEdited, ed, [ed](const QString& t) {
          const QString up = t.toUpper();
          if (up != t) {
            const int pos = ed->cursorPosition();
            ed->setText(up);
            ed->setCursorPosition(pos);
          }
        });
      // Cells edited through their dialog take no typing.
      const TStorageType t = m.ActiveStorageType();
      bool guarded = false;
      // The external column is locked to typing for range and list partitioning. The in-memory
      // columns are locked for single-level and composite types. These cells are edited through
      // OnEditButtonClick instead.
      if (!sub && col == spcExternal) guarded = t == TStorageType::ptRange || t == TStorageType::ptList;
      if (!sub && col == spcInMemory) guarded = IsSingleLevelPartitioning(t) || IsCompositePartitioning(t);
      if (sub && col == sscInMemory) guarded = IsCompositePartitioning(t);
      if (guarded) ed->setReadOnly(true);
    };
    g->OnSetEditText = [this, sub](TkxStringGrid* grid, int col, int row, const QString& value) {
      // Typing into the last row, which is always the empty trailing row, appends a new empty row,
      // so there is always a blank line for the next entry. In the partition grid an empty bound
      // is first filled with the default bound for the current type.
      if (!value.isEmpty() && row == grid->RowCount() - 1) {
        if (!sub && grid->Cells(spcBound, row).isEmpty())
          grid->SetCells(spcBound, row, DefaultPartitionBound(m.ActiveStorageType()));
        AppendEmptyRow(grid);
      }
      // A value typed back to what was loaded leaves an unmodified host so.
      if ((host && host->Modified()) || grid->IsChanged()) Modified();
    };
    // The ellipsis button opens the external-partition dialog for the partition grid's external
    // column, or the in-memory dialog for either grid's in-memory column. Other columns do
    // nothing.
    g->OnEditButtonClick = [this, sub](TkxStringGrid* grid) {
      if (!sub && grid->Col() == spcExternal)
        self->EditExternalPartition();
      else if ((!sub && grid->Col() == spcInMemory) || (sub && grid->Col() == sscInMemory))
        self->EditPartitionInMemory(grid);
    };
    // Row 0 is the header and gets no list. In the subpartition grid the partition column lists
    // the distinct, non-blank partition names currently in the partition grid, in order.
    g->OnGetPickListitems = [this, sub](int col, int row, QStringList& items) {
      items.clear();
      if (row < 1) return;
      if ((!sub && col == spcTablespace) || (sub && col == sscTablespace)) {
        if (Owner()) Owner()->GetTBS(items);
      } else if (!sub && col == spcBufferPool) {
        for (int i = 0; i < cmbBufPool->count(); ++i) items << cmbBufPool->itemText(i);
      } else if (sub && col == sscPartition) {
        for (int r = 1; r < grdPartition->RowCount(); ++r) {
          const QString n = grdPartition->Cells(spcName, r);
          if (!n.trimmed().isEmpty() && !items.contains(n)) items << n;
        }
      }
    };
  }
  return page;
}

QWidget* TfraStorage::Impl::BuildClusterPage() {
  auto* page = new QWidget(self);
  page->setObjectName(QStringLiteral("tabCluster"));
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("クラスタ"), page));
  auto* cluster = new FraStorageLookupCombo(page);
  // Lists the clusters in m.schema on each drop-down.
  cluster->items = [this] {
    QStringList l;
    if (Owner()) Owner()->GetObject(l, m.schema, QStringLiteral("CLUSTER"));
    return l;
  };
  cmbCluster = cluster;
  cmbCluster->setObjectName(QStringLiteral("cmbCluster"));
  cmbCluster->SetEditable(true);
  cmbCluster->SetCharCase(ecUpperCase);
  cmbCluster->setMinimumWidth(200);
  Watch(cmbCluster);
  top->addWidget(cmbCluster);
  top->addStretch();
  v->addLayout(top);
  lstColumn = new QTreeWidget(page);
  lstColumn->setObjectName(QStringLiteral("lstColumn"));
  lstColumn->setRootIsDecorated(false);
  lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstColumn->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"), QString()});
  lstColumn->setColumnWidth(0, 200);
  lstColumn->setColumnWidth(1, 100);
  lstColumn->setColumnWidth(2, 91);
  v->addWidget(lstColumn, 1);
  // Leaving the combo lists the chosen cluster's columns.
  cmbCluster->installEventFilter(self);
  // Choosing an item lists its columns at once; eventFilter handles text typed and then left.
  QObject::connect(cmbCluster, QOverload<int>::of(&QComboBox::activated), self, [this] { ShowClusterColumns(); });
  return page;
}

QWidget* TfraStorage::Impl::BuildTemporaryPage() {
  auto* page = new QWidget(self);
  page->setObjectName(QStringLiteral("tabTemporary"));
  auto* v = new QVBoxLayout(page);
  auto* grp = new QGroupBox(QStringLiteral("データ保持期間"), page);
  grp->setObjectName(QStringLiteral("grpOnCommit"));
  auto* gv = new QVBoxLayout(grp);
  rdoTransaction = new TkxRadioButton(QStringLiteral("コミット後にデータ削除"), grp);
  rdoTransaction->setObjectName(QStringLiteral("rdoTransaction"));
  rdoSession = new TkxRadioButton(QStringLiteral("セッション終了後にデータ削除"), grp);
  rdoSession->setObjectName(QStringLiteral("rdoSession"));
  // Transaction is the default. Only rdoTransaction is watched: the two buttons share a group box,
  // so checking one unchecks the other and the single toggled connection sees both changes.
  rdoTransaction->setChecked(true);
  Watch(rdoTransaction);
  gv->addWidget(rdoTransaction);
  gv->addWidget(rdoSession);
  v->addWidget(grp);
  v->addStretch();
  return page;
}

void TfraStorage::Impl::Build() {
  QFont f(QStringLiteral("ＭＳ ゴシック"));
  f.setPixelSize(13);
  self->setFont(f);
  auto* v = new QVBoxLayout(self);
  v->setContentsMargins(0, 0, 0, 0);
  pnlStorageType = new QWidget(self);
  pnlStorageType->setObjectName(QStringLiteral("pnlStorageType"));
  auto* h = new QHBoxLayout(pnlStorageType);
  h->setContentsMargins(4, 2, 4, 2);
  auto* lbl = new QLabel(QStringLiteral("格納方法"), pnlStorageType);
  lbl->setObjectName(QStringLiteral("lblStorageType"));
  h->addWidget(lbl);
  cmbStorageType = new TkxComboBox(pnlStorageType);
  cmbStorageType->setObjectName(QStringLiteral("cmbStorageType"));
  cmbStorageType->setMaxVisibleItems(20);
  cmbStorageType->setMinimumWidth(240);
  h->addWidget(cmbStorageType);
  auto check = [&](const char* name, const QString& text) {
    auto* c = new TkxCheckBox(text, pnlStorageType);
    c->setObjectName(QString::fromLatin1(name));
    Watch(c);
    h->addWidget(c);
    return c;
  };
  chkCache = check("chkCache", QStringLiteral("キャッシュ"));
  chkLogging = check("chkLogging", QStringLiteral("REDOに記録"));
  // Logging starts checked. Compress starts hidden until the model's visibility rules show it.
  chkLogging->setChecked(true);
  chkRowMovement = check("chkRowMovement", QStringLiteral("行移動"));
  chkCompress = check("chkCompress", QStringLiteral("圧縮"));
  chkCompress->setVisible(false);
  btnHybrid = new QToolButton(pnlStorageType);
  btnHybrid->setObjectName(QStringLiteral("btnHybrid"));
  btnHybrid->setText(QStringLiteral("ハイブリッド"));
  btnBlockChain = new QToolButton(pnlStorageType);
  btnBlockChain->setObjectName(QStringLiteral("btnBlockChain"));
  btnBlockChain->setText(QStringLiteral("ブロックチェーン"));
  h->addWidget(btnHybrid);
  h->addWidget(btnBlockChain);
  h->addStretch();
  // Both buttons start hidden; TypeChanged shows them for the types and versions that allow them.
  btnHybrid->setVisible(false);
  btnBlockChain->setVisible(false);
  QObject::connect(btnHybrid, &QToolButton::clicked, self, [this] { self->btnHybridClick(); });
  QObject::connect(btnBlockChain, &QToolButton::clicked, self, [this] { self->btnBlockChainClick(); });
  // A user choice reaches TypeChanged with bySender true. Changes made from code go through
  // FillTypeCombo or SelectTypeCaption, which set eventPass so TypeChanged returns early.
  QObject::connect(cmbStorageType, QOverload<int>::of(&QComboBox::currentIndexChanged), self,
                   [this] { TypeChanged(true); });
  v->addWidget(pnlStorageType);

  pag = new QStackedWidget(self);
  pag->setObjectName(QStringLiteral("pagStorage"));
  tabDefault = BuildDefaultPage();
  tabPartition = BuildPartitionPage();
  tabCluster = BuildClusterPage();
  tabTemporary = BuildTemporaryPage();
  tabExternal = new QWidget(self);
  tabExternal->setObjectName(QStringLiteral("tabExternal"));
  auto* ev = new QVBoxLayout(tabExternal);
  ev->setContentsMargins(0, 0, 0, 0);
  // The factory may return null. The page then shows a placeholder label, and TypeChanged and Sync
  // check extPage before using it.
  if (FraStorageExternalFactory()) extPage = FraStorageExternalFactory()(host, tabExternal);
  if (extPage)
    ev->addWidget(extPage->Widget());
  else
    ev->addWidget(new QLabel(QStringLiteral("外部表"), tabExternal));
  for (QWidget* p : {tabDefault, tabPartition, tabCluster, tabTemporary, tabExternal}) pag->addWidget(p);
  pag->setCurrentWidget(tabDefault);
  v->addWidget(pag, 1);
  // The subpartition panel stays hidden until a composite type, or a local type on a composite
  // base, is chosen.
  pnlSubPartition->setVisible(false);
}

// ---- model sync ----

void TfraStorage::Impl::RefreshContext() {
  // Copies the host's object type, source mode and name case, the owner's versions, the options
  // and the base table into the model context. Sync, Init and ShowDefine call it first so the
  // model's rules see current values.
  StorageHostContext& c = m.ctx;
  if (host) {
    c.objType = host->ObjType();
    // When called from a table, this also sets the host's SourceMode to smShow, so the call
    // changes host state as well as reading it.
    if (kxOption.flgCallFromTbl) host->SourceMode = smShow;
    c.sourceMode = host->SourceMode == smText ? StorageSourceMode::smText : StorageSourceMode::smShow;
    c.useLowerName = host->UseLowerName();
  }
  if (Owner()) {
    c.dbVer = Owner()->DBVer();
    c.dbVerEx = Owner()->DBVerEx();
  }
  c.showStorageSource = kxOption.ShowStorageSource;
  c.callFromTable = kxOption.flgCallFromTbl;
  c.groups.Pct = ScriptOption.Pct;
  c.groups.Trn = ScriptOption.Trn;
  c.groups.TBS = ScriptOption.TBS;
  c.groups.Storage = ScriptOption.Storage;
  c.groups.CacheLog = ScriptOption.CacheLog;
  // The base table is asked for again on every refresh, so a changed base table reaches the model
  // at the next Sync.
  QString o, t;
  BaseTable(o, t);
  c.baseOwner = o;
  c.baseTable = t;
}

// Rebuilds the model grid from rows 1 onward. Each row takes the model's column count, which may
// differ from the grid's. loadPos comes from Objects(0, r); a row added after loading has no value
// there, and toInt gives 0. A column index of -1 skips that record.
void TfraStorage::Impl::SyncGrid(TkxStringGrid* g, StorageGrid& mg, int imCol, int extCol) {
  mg.rows.clear();
  for (int r = 1; r < g->RowCount(); ++r) {
    StorageGridRow row;
    for (int c = 0; c < mg.Cols(); ++c) row.cells << g->Cells(c, r);
    row.loadPos = g->Objects(0, r).toInt();
    if (extCol >= 0) row.ext = g->Objects(extCol, r).value<StorageExtCell>();
    if (imCol >= 0) row.im = g->Objects(imCol, r).value<StorageImCell>();
    mg.rows << row;
  }
}

// Copies every control into the model on each call. Lists and external fields are cleared first so
// nothing stale survives. Every question put to the model (check, change detection, DDL) calls
// this first.
void TfraStorage::Impl::Sync() {
  RefreshContext();
  auto text = [](StorageValue& v, QLineEdit* e) {
    v.text = e->text();
    v.index = -1;
  };
  // The index is kept only where position matters (storage type, units, buffer pool). Free-text
  // combos store -1.
  auto combo = [](StorageValue& v, QComboBox* c, bool indexMatters) {
    v.text = c->currentText();
    v.index = indexMatters ? c->currentIndex() : -1;
  };
  combo(m.storageType, cmbStorageType, true);
  m.typeList.clear();
  for (int i = 0; i < cmbStorageType->count(); ++i) m.typeList << cmbStorageType->itemText(i);
  m.chkCache.checked = chkCache->isChecked();
  m.chkLogging.checked = chkLogging->isChecked();
  m.chkRowMovement.checked = chkRowMovement->isChecked();
  m.chkCompress.checked = chkCompress->isChecked();
  m.chkMapping.checked = chkMapping->isChecked();
  m.chkOverFlow.checked = chkOverFlow->isChecked();
  m.rdoTransaction.checked = rdoTransaction->isChecked();
  m.rdoSession.checked = rdoSession->isChecked();
  text(m.txtPctFree, txtPctFree);
  text(m.txtPctUsed, txtPctUsed);
  text(m.txtTrnInit, txtTrnInit);
  text(m.txtTrnMax, txtTrnMax);
  combo(m.cmbTBS, cmbTBS, false);
  text(m.txtInit, txtInit);
  combo(m.cmbInit, cmbInit, true);
  text(m.txtNext, txtNext);
  combo(m.cmbNext, cmbNext, true);
  text(m.txtPctInc, txtPctInc);
  text(m.txtMin, txtMin);
  text(m.txtMax, txtMax);
  text(m.txtList, txtList);
  text(m.txtListG, txtListG);
  combo(m.cmbBufPool, cmbBufPool, true);
  text(m.txtPctThreshold, txtPctThreshold);
  text(m.txtIOTPctFree, txtIOTPctFree);
  text(m.txtIOTPctUsed, txtIOTPctUsed);
  text(m.txtIOTTrnInit, txtIOTTrnInit);
  text(m.txtIOTTrnMax, txtIOTTrnMax);
  combo(m.cmbIOTTBS, cmbIOTTBS, false);
  text(m.txtIOTInit, txtIOTInit);
  combo(m.cmbIOTInit, cmbIOTInit, true);
  text(m.txtIOTNext, txtIOTNext);
  combo(m.cmbIOTNext, cmbIOTNext, true);
  text(m.txtIOTPctInc, txtIOTPctInc);
  text(m.txtIOTMin, txtIOTMin);
  text(m.txtIOTMax, txtIOTMax);
  text(m.txtIOTList, txtIOTList);
  text(m.txtIOTListG, txtIOTListG);
  combo(m.cmbIOTBufPool, cmbIOTBufPool, true);
  text(m.txtPartItem, txtPartItem);
  text(m.txtSubPartItem, txtSubPartItem);
  combo(m.cmbCluster, cmbCluster, false);
  SyncGrid(grdPartition, m.grdPartition, spcInMemory, spcExternal);
  SyncGrid(grdSubPartition, m.grdSubPartition, sscInMemory, -1);
  m.clusterColumns.clear();
  for (int i = 0; i < lstColumn->topLevelItemCount(); ++i) m.clusterColumns << lstColumn->topLevelItem(i)->text(0);
  m.clusterTableColumns = clusterTableColumns ? clusterTableColumns() : QStringList();
  // Runs after every state above is copied, since the visibility rules read those states.
  m.ApplyVisibility();
  // External table page.
  m.externalCreate.clear();
  m.externalPJColForced.clear();
  m.externalAlter.clear();
  m.externalAlterPJCol.clear();
  m.externalDropCreate = false;
  // The external page's SQL is gathered only while it is prepared and is the active page, so
  // otherwise these fields stay empty. The second GetSourceAlterPJCol call with false fills the
  // non-forced list.
  if (extPage && extPage->Prepared() && m.ActivePage() == StoragePage::External) {
    extPage->GetSourceCreate(m.externalCreate);
    extPage->GetSourceAlterPJCol(m.externalPJColForced, true);
    extPage->GetSourceAlter(m.externalAlter);
    extPage->GetSourceAlterPJCol(m.externalAlterPJCol, false);
    m.externalDropCreate = extPage->IsDropCreate();
  }
  // The hybrid attributes block of a CREATE comes from the record itself.
  m.sqlHybridCreate = m.hybrid ? HybridAttributesCreate(m.hypt.tEXPTInf, m.ctx.useLowerName) : QStringList();
}

// Reads only the model's visible flags, so m.ApplyVisibility must run first. Init, TypeChanged and
// MakeStorageType call the two in that order.
void TfraStorage::Impl::ApplyVisibility() {
  // Visibility follows the model's rules for host, version and type.
  chkCache->setVisible(m.chkCache.visible);
  chkRowMovement->setVisible(m.chkRowMovement.visible);
  chkLogging->setVisible(m.chkLogging.visible);
  chkCompress->setVisible(m.chkCompress.visible);
  chkMapping->setVisible(m.chkMapping.visible);
  chkOverFlow->setVisible(m.chkOverFlow.visible);
  // The overflow group follows the overflow check box's visibility.
  grpOverFlow->setVisible(m.chkOverFlow.visible);
  for (QWidget* w : std::initializer_list<QWidget*>{lblPctThreshold, txtPctThreshold, lblPctThreshold2})
    w->setVisible(m.txtPctThreshold.visible);
  for (QWidget* w : std::initializer_list<QWidget*>{lblPctUsed, txtPctUsed, lblPctUsed2}) w->setVisible(m.txtPctUsed.visible);
  lblList->setVisible(m.txtList.visible);
  txtList->setVisible(m.txtList.visible);
  lblListG->setVisible(m.txtListG.visible);
  txtListG->setVisible(m.txtListG.visible);
  lblBufPool->setVisible(m.cmbBufPool.visible);
  cmbBufPool->setVisible(m.cmbBufPool.visible);
}

// Refills the type combo from m.typeList and selects m.storageType.text. A caption missing from
// the list gives index -1, leaving nothing selected. eventPass keeps the clear and refill from
// reaching TypeChanged.
void TfraStorage::Impl::FillTypeCombo() {
  const bool old = eventPass;
  eventPass = true;
  cmbStorageType->clear();
  cmbStorageType->addItems(m.typeList);
  const int at = static_cast<int>(m.typeList.indexOf(m.storageType.text));
  cmbStorageType->setCurrentIndex(at);
  eventPass = old;
}

void TfraStorage::Impl::SelectTypeCaption(const QString& caption) {
  const bool old = eventPass;
  eventPass = true;
  cmbStorageType->setCurrentIndex(cmbStorageType->findText(caption));
  eventPass = old;
}

// After Clear, row 1's objects are reset explicitly. It is the one data row kept, and a stale load
// position or record there would reach SyncGrid.
void TfraStorage::Impl::ClearGrid(TkxStringGrid* g) {
  g->Clear();
  for (int c = 0; c < g->ColCount(); ++c) g->SetObjects(c, 1, QVariant());
  g->SetRowCount(2);
}

// Appends at index RowCount with empty cells and no objects. Shade then colours the new row's
// read-only cells.
void TfraStorage::Impl::AppendEmptyRow(TkxStringGrid* g) {
  const int row = g->RowCount();
  g->SetRowCount(row + 1);
  for (int c = 0; c < g->ColCount(); ++c) {
    g->SetCells(c, row, QString());
    g->SetObjects(c, row, QVariant());
  }
  Shade(g);
}

// Clears key columns and both grids under eventPass, so the reset marks nothing modified.
void TfraStorage::Impl::ResetPartitions() {
  const bool old = eventPass;
  eventPass = true;
  txtPartItem->clear();
  ClearGrid(grdPartition);
  txtSubPartItem->clear();
  ClearGrid(grdSubPartition);
  eventPass = old;
}

// Examples of the rules: with hash partitioning only the main grid's name and tablespace columns
// are editable, and a local type locks the bound column in both grids. The external column needs
// DBVerEx of at least 19000000 and the hybrid flag. The in-memory columns need DBVerEx of at least
// 12010002 and object type 45 or 61. Index hosts lock PCTUSED.
bool TfraStorage::Impl::CellReadOnly(bool sub, int col, bool forShade) const {
  const TStorageType t = m.ActiveStorageType();
  const int ot = ObjType();
  const bool imAllowed = DBVerEx() >= 12010002 && (ot == 45 || ot == 61);
  if (!sub) {
    if (col == spcExternal) return !(DBVerEx() >= 19000000 && m.hybrid);
    if (col == spcInMemory) return !imAllowed;
    if (IsIndexHost() && col == spcPctUsed) return true;
    if ((ot == 61 || ot == 62) && (col == spcFreeLists || col == spcFreeListGroups || col == spcBufferPool)) return true;
    if (t == TStorageType::ptHash && col != spcName && col != spcTablespace) return true;
    if (t == TStorageType::ptLocal && col == spcBound) return true;
    return false;
  }
  if (col == sscInMemory) return !imAllowed;
  if ((t == TStorageType::ptRangeHash || t == TStorageType::ptListHash) && col != sscPartition && col != sscName &&
      col != sscTablespace)
    return true;
  if (t == TStorageType::ptLocal && col == sscBound) return true;
  (void)forShade;
  return false;
}

// Grid row r is table row r - 1, since the header row is not a table row. A missing item is
// created so its background can be set. Editable cells get their background cleared, so a cell
// that becomes editable after a type change loses the shading.
void TfraStorage::Impl::Shade(TkxStringGrid* g) {
  const bool sub = g == grdSubPartition;
  const QBrush shaded = self->palette().brush(QPalette::Button);
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      QTableWidgetItem* it = g->item(r - 1, c);
      if (!it) {
        it = new QTableWidgetItem;
        g->setItem(r - 1, c, it);
      }
      it->setData(Qt::BackgroundRole, CellReadOnly(sub, c, true) ? QVariant(shaded) : QVariant());
    }
}

// bySender is true for a user choice. On a switch to a partitioned type the partitions are reset;
// if the user returns to the loaded caption of an existing object, ShowDefine reloads from the
// dictionary and ends by calling this with false, so this call returns. Otherwise the page is
// chosen, then headers, local and composite panels, model text, visibility, shading and
// editability follow.
void TfraStorage::Impl::TypeChanged(bool bySender) {
  if (eventPass) return;
  const TStorageType t = StorageTypeFromCaption(cmbStorageType->currentText());
  const int ot = ObjType();
  // The header is reset on every call and renamed only for list partitioning, so it never keeps
  // the list label after a switch.
  grdPartition->horizontalHeaderItem(spcBound)->setText(QStringLiteral("上限値"));
  for (QWidget* w : std::initializer_list<QWidget*>{txtPartItem, btnPartIns, btnPartDel, btnField, btnSubField,
                                                    txtSubPartItem, btnSubPartIns, btnSubPartDel})
    w->setEnabled(true);
  // Hybrid needs range or list, DBVerEx above 18999999 and object type 45. Block chain needs one
  // of four types, DBVer above 209999 and the same object type.
  btnHybrid->setVisible((t == TStorageType::ptRange || t == TStorageType::ptList) && DBVerEx() > 18999999 && ot == 45);
  btnBlockChain->setVisible((t == TStorageType::ptNormal || t == TStorageType::ptRange || t == TStorageType::ptList ||
                             t == TStorageType::ptHash) &&
                            DBVer() > 209999 && ot == 45);
  pnlSubPartition->setVisible(false);
  if (bySender && IsPartitionedStorage(t)) {
    ResetPartitions();
    // Back at the loaded type: the stored partitions come again.
    if (cmbStorageType->currentText() == m.storageType.savedText && !NewObj()) {
      self->ShowDefine();
      return;
    }
  }
  switch (t) {
    case TStorageType::ptNormal:
    case TStorageType::ptIndexOrganized:
      pag->setCurrentWidget(tabDefault);
      break;
    case TStorageType::ptCluster:
      pag->setCurrentWidget(tabCluster);
      break;
    case TStorageType::ptTemp:
      pag->setCurrentWidget(tabTemporary);
      break;
    case TStorageType::ptExternal:
      pag->setCurrentWidget(tabExternal);
      if (extPage) {
        // The page is prepared once, but SetInf and ShowData run on every switch, so it always
        // shows the current ext record.
        if (!extPage->Prepared()) extPage->Prepare();
        extPage->SetInf(ext.tEXPTInf);
        extPage->ShowData(m.schema, m.objectName);
      }
      break;
    default:
      pag->setCurrentWidget(tabPartition);
      break;
  }
  if (t == TStorageType::ptList) grdPartition->horizontalHeaderItem(spcBound)->setText(QStringLiteral("値リスト"));
  if (t == TStorageType::ptLocal) {
    // A local type with no first partition name fills the grids from the base table. The
    // key-column controls are disabled because local partitions follow the base table's.
    if (grdPartition->Cells(spcName, 1).isEmpty()) self->ShowLocalPartInit();
    for (QWidget* w : std::initializer_list<QWidget*>{txtPartItem, btnPartIns, btnPartDel, btnField})
      w->setEnabled(false);
    if (IsCompositePartitioning(m.baseMode)) {
      pnlSubPartition->setVisible(true);
      for (QWidget* w : std::initializer_list<QWidget*>{txtSubPartItem, btnSubPartIns, btnSubPartDel, btnSubField})
        w->setEnabled(false);
    }
  }
  if (IsCompositePartitioning(t)) {
    pnlSubPartition->setVisible(true);
    // Gives the two panels equal halves of the splitter's current height; for example 400 px
    // becomes 200 and 200.
    const int h = splPartition->height();
    splPartition->setSizes({h / 2, h / 2});
  }
  // The model learns the caption only after the page has been chosen. Modified is raised only for
  // a user choice, so a switch made from code marks nothing.
  m.storageType.text = cmbStorageType->currentText();
  m.ApplyVisibility();
  ApplyVisibility();
  Shade(grdPartition);
  Shade(grdSubPartition);
  RefreshEditable();
  if (bySender) Modified();
}

// Enables or disables the threshold and every edit and combo in the overflow group together.
// ShowDefine also calls this while eventPass is set, and Modified then does nothing.
void TfraStorage::Impl::ChkOverFlowClick() {
  const bool on = chkOverFlow->isChecked();
  txtPctThreshold->setEnabled(on);
  for (QWidget* w : grpOverFlow->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->setEnabled(on);
  Modified();
}

// Writes an empty value and then the text, so the cell goes through a change even when the new
// text equals the old; for example "使用" written again after a dialog.
void TfraStorage::Impl::WriteCellAgain(TkxStringGrid* g, int col, int row, const QString& text) {
  g->StoreEditText(col, row, QString());
  g->StoreEditText(col, row, text);
}

void TfraStorage::Impl::Focus(const StorageCheckResult& r) {
  // The control is found by the object name in r.field. In a grid the cell is selected only for a
  // data row (row > 0), with a negative column clamped to 0.
  QWidget* w = self->findChild<QWidget*>(r.field);
  if (!w) return;
  w->setFocus();
  if (auto* g = qobject_cast<TkxStringGrid*>(w); g && r.row > 0) g->SetCurrent(qMax(0, r.col), r.row);
}

// ---- dictionary readers ----

TStorageType TfraStorage::Impl::GetTablePartitionType(const QString& owner, const QString& table) {
  // With no owner, or no row in ALL_PART_TABLES, the result is ptNormal. The owner's VerStr
  // chooses between the SUBPARTITIONING_TYPE column and a literal blank for that column.
  if (!Owner()) return TStorageType::ptNormal;
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(QStringLiteral("SELECT PARTITIONING_TYPE,") +
                             Owner()->VerStr(92000, QStringLiteral("SUBPARTITIONING_TYPE"),
                                             QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
                             QStringLiteral(" FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                         {{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), table}});
  if (q.eof()) return TStorageType::ptNormal;
  return MapPartitioningType(FraStorageText(q.field(0)), FraStorageText(q.field(1)));
}

void TfraStorage::Impl::ShowClusterColumns() {
  lstColumn->clear();
  const QString cluster = cmbCluster->currentText().trimmed();
  // Recorded before the early return, so an empty name also counts as listed. The list is cleared
  // first, so an empty name leaves no columns.
  clusterBound = cluster;
  if (!Owner() || cluster.isEmpty()) return;
  ui::WaitCursor wait;
  // The length-semantics setting is read once, before the column query, and passed to every size
  // text built below.
  FraStorageQuery sem(Owner());
  QString semantics;
  {
    semantics = GetNLSLengthSemantics(sem.q);
  }
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(StorageColumnSql(DBVer()),
                         {{QStringLiteral("OWNER"), m.schema}, {QStringLiteral("TABLENAME"), cluster}});
  while (!q.eof()) {
    auto* item = new QTreeWidgetItem(lstColumn);
    item->setText(0, FraStorageText(q.field(0)));
    item->setText(1, FraStorageText(q.field(1)));
    item->setText(2, GetColumnSizeText(FraStorageText(q.field(1)), q.field(2).value(), q.field(3).value(),
                                       q.field(4).value(), q.field(5).value(), FraStorageText(q.field(6)), semantics));
    q.next();
  }
  // During ShowDefine eventPass is set, so listing the columns there marks nothing modified.
  Modified();
}

void TfraStorage::Impl::ShowExternalTable(const QString&) {
  // The record is reset before the owner check, so without an owner ext ends up empty rather than
  // stale.
  ext = GTEXPTObjInf();
  if (!Owner()) return;
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(
      QStringLiteral("SELECT T.TYPE_OWNER, T.TYPE_NAME, T.DEFAULT_DIRECTORY_OWNER, T.DEFAULT_DIRECTORY_NAME, "
                     "T.REJECT_LIMIT, T.ACCESS_TYPE, T.ACCESS_PARAMETERS, T.PROPERTY, L.LOCATION, L.DIRECTORY_OWNER, "
                     "L.DIRECTORY_NAME FROM   ALL_EXTERNAL_TABLES         T "
                     "LEFT JOIN ALL_EXTERNAL_LOCATIONS   L ON T.OWNER = L.OWNER AND T.TABLE_NAME = L.TABLE_NAME "
                     "WHERE  T.OWNER       = :OWNER AND    T.TABLE_NAME  = :NAME"),
      {{QStringLiteral("OWNER"), m.schema}, {QStringLiteral("NAME"), tableName}}, true);
  // The left join gives one row per location, and every row repeats the table's fields. For
  // example, three locations give three rows: the scalar fields are written three times with the
  // same values and three locations are appended.
  while (!q.eof()) {
    GTEXPTInf& i = ext.tEXPTInf;
    ext.bChanged = false;
    i.bUsed = true;
    i.sDefDir = FraStorageText(q.field(3));
    const QString limit = FraStorageText(q.field(4));
    i.bUnlimited = limit.toUpper() == QStringLiteral("UNLIMITED");
    if (!i.bUnlimited) i.sLimit = limit;
    i.sDriverType = i.sDriverTypeSave = FraStorageText(q.field(1));
    i.bUsedCLOB = false;
    i.sParam = FraStorageText(q.field(6));
    i.sPJCol = FraStorageText(q.field(7));
    // A table without locations comes back with one NULL location.
    if (!q.field(8).isNull())
      i.wLocationInf.append(GTEXPTLocationInf{FraStorageText(q.field(10)), FraStorageText(q.field(8))});
    q.next();
  }
}

// Uses the same column layout as the external query, with blank literals for the location columns
// and no join, and fills m.hypt instead of ext. sPJCol and locations are left empty.
void TfraStorage::Impl::ShowHybridPartition() {
  m.hypt = GTEXPTObjInf();
  if (!Owner()) return;
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(
      QStringLiteral("SELECT T.TYPE_OWNER, T.TYPE_NAME, T.DEFAULT_DIRECTORY_OWNER, T.DEFAULT_DIRECTORY_NAME, "
                     "T.REJECT_LIMIT, T.ACCESS_TYPE, T.ACCESS_PARAMETERS, '' AS PROPERTY, '' AS LOCATION, "
                     "'' AS DIRECTORY_OWNER, '' AS DIRECTORY_NAME FROM   ALL_EXTERNAL_TABLES         T "
                     "WHERE  T.OWNER       = :OWNER AND    T.TABLE_NAME  = :NAME"),
      {{QStringLiteral("OWNER"), m.schema}, {QStringLiteral("NAME"), tableName}}, true);
  while (!q.eof()) {
    GTEXPTInf& i = m.hypt.tEXPTInf;
    m.hypt.bChanged = false;
    i.bUsed = true;
    i.sDefDir = FraStorageText(q.field(3));
    const QString limit = FraStorageText(q.field(4));
    i.bUnlimited = limit.toUpper() == QStringLiteral("UNLIMITED");
    if (!i.bUnlimited) i.sLimit = limit;
    i.sDriverType = i.sDriverTypeSave = FraStorageText(q.field(1));
    i.bUsedCLOB = false;
    i.sParam = FraStorageText(q.field(6));
    q.next();
  }
}

void TfraStorage::Impl::ShowBlockChain() {
  if (!Owner()) return;
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(QStringLiteral("SELECT T.ROW_RETENTION, T.ROW_RETENTION_LOCKED, T.TABLE_INACTIVITY_RETENTION, "
                                        "T.HASH_ALGORITHM FROM   ALL_BLOCKCHAIN_TABLES      T "
                                        "WHERE  T.SCHEMA_NAME = :SCHEMA AND    T.TABLE_NAME  = :NAME"),
                         {{QStringLiteral("SCHEMA"), m.schema}, {QStringLiteral("NAME"), tableName}}, true);
  // With no row the block-chain record keeps whatever it held before this call.
  if (q.eof()) return;
  m.bct.bCreate = m.bct.bChanged = false;
  m.bct.bUsed = true;
  m.bct.sRowRetent = FraStorageText(q.field(0));
  m.bct.bLocked = FraStorageText(q.field(1)) == QStringLiteral("YES");
  m.bct.sTableInactive = FraStorageText(q.field(2));
  m.bct.sHashAlg = FraStorageText(q.field(3));
}

void TfraStorage::Impl::ShowPartitionInMemory(const QString& part, const QString& sub, GTIMPTInf& inf) {
  FraStorageQuery fq(Owner());
  QList<QPair<QString, QString>> binds{{QStringLiteral("OWNER"), m.schema},
                                       {QStringLiteral("NAME"), tableName},
                                       {QStringLiteral("PTNAME"), part}};
  // The subpartition name is bound only for a subpartition, and the SQL is chosen to match. A
  // blank sub means partition level.
  if (!sub.isEmpty()) binds << QPair<QString, QString>{QStringLiteral("SUBPTNAME"), sub};
  db::Query& q = fq.open(StoragePartitionInMemorySql(!sub.isEmpty()), binds, true);
  // With no row the record keeps its defaults apart from bUsed, which the caller already set.
  if (q.eof()) return;
  inf.sComp = FraStorageText(q.field(0));
  inf.sPri = FraStorageText(q.field(1));
  inf.sDis = FraStorageText(q.field(2));
  inf.sDup = FraStorageText(q.field(3));
  // The SQL text is rebuilt from the four settings just read.
  inf.sSQL = InMemorySqlFromSettings(inf.sComp, inf.sPri, inf.sDis, inf.sDup);
}

void TfraStorage::Impl::ShowPartitionExternal(const QString& part, GTEXPTInf& inf) {
  FraStorageQuery fq(Owner());
  db::Query& q = fq.open(StoragePartitionExternalSql(),
                         {{QStringLiteral("OWNER"), m.schema},
                          {QStringLiteral("NAME"), tableName},
                          {QStringLiteral("PTNAME"), part}},
                         true);
  // Each row adds one location to inf. Whether the third field is NULL is passed separately, since
  // FraStorageText turns NULL into empty text.
  while (!q.eof()) {
    AddExternalLocationRow(inf, FraStorageText(q.field(0)), FraStorageText(q.field(1)), FraStorageText(q.field(2)),
                           q.field(2).isNull());
    q.next();
  }
}

// Each row marked "使用" gets a fresh record flagged as changed and an empty cell, so the model sees
// those external partitions as removed. Other rows are left as they are.
void TfraStorage::Impl::ClearExternalPartitions() {
  for (int r = 1; r < grdPartition->RowCount(); ++r) {
    if (grdPartition->Cells(spcExternal, r) != QStringLiteral("使用")) continue;
    auto rec = std::make_shared<GTEXPTObjInf>();
    rec->bChanged = true;
    grdPartition->SetObjects(spcExternal, r, QVariant::fromValue(rec));
    grdPartition->SetCells(spcExternal, r, QString());
  }
}

void TfraStorage::Impl::CheckAbort(const StorageCheckResult& r) {
  // Shows the model's message, focuses the field it names, then calls Abort.
  AppMessageBox(r.message, ui::MB_ICONWARNING);
  Focus(r);
  Abort();
}

// ---- TfraStorage ----

TfraStorage::TfraStorage(TkxForm* host, QWidget* parent) : QWidget(parent ? parent : host), d(new Impl) {
  // Build runs after self and host are set, because the widgets it creates and the external
  // factory use both. The parent defaults to the host.
  d->self = this;
  d->host = host;
  setObjectName(QStringLiteral("fraStorage"));
  d->Build();
  d->m.bct = BCTInf();
}

TfraStorage::~TfraStorage() = default;

bool TfraStorage::eventFilter(QObject* o, QEvent* e) {
  // Only focus-out from the cluster combo is handled, and only a non-empty name that differs from
  // the last one listed triggers a query. The event is always passed on.
  if (o == d->cmbCluster && e->type() == QEvent::FocusOut) {
    const QString t = d->cmbCluster->currentText().trimmed();
    if (!t.isEmpty() && t != d->clusterBound) d->ShowClusterColumns();
  }
  return QWidget::eventFilter(o, e);
}

void TfraStorage::Init(const QString& schema, const QString& objectName, bool newObj) {
  // These four values are updated on every call, even after the first, so a later Init can
  // retarget the same frame.
  d->m.schema = schema;
  d->m.objectName = objectName;
  d->tableName = objectName;
  d->m.newObj = newObj;
  if (d->inited) return;
  d->inited = true;
  d->RefreshContext();
  const int ot = d->ObjType();
  bool basePartitioned = false;
  // For an index host the base table's partitioning sets m.baseMode and whether the base is
  // partitioned. That decides which captions StorageTypeList offers.
  if (d->IsIndexHost()) {
    QString o, t;
    d->BaseTable(o, t);
    if (!o.isEmpty() && !t.isEmpty()) {
      d->m.baseMode = d->GetTablePartitionType(o, t);
      basePartitioned = IsSingleLevelPartitioning(d->m.baseMode) || IsCompositePartitioning(d->m.baseMode);
    }
  }
  d->m.typeList = StorageTypeList(ot, d->DBVer(), basePartitioned);
  // The first caption is the default; value(0) gives an empty string when the list is empty.
  d->m.storageType.text = d->m.typeList.value(0);
  d->FillTypeCombo();
  // Object type 59 hides the type panel. ShowDefine also skips the dictionary reads for this type.
  if (ot == 59) d->pnlStorageType->setVisible(false);
  d->m.ApplyVisibility();
  d->ApplyVisibility();
  // Chooses the page for the default type without resetting partitions or marking the host
  // modified.
  d->TypeChanged(false);
}

void TfraStorage::SetSegment(const StorageSegment& s) {
  const bool old = d->eventPass;
  // All fields are set under eventPass, so loading a segment does not mark the host modified.
  d->eventPass = true;
  d->cmbTBS->setCurrentText(s.tablespace);
  d->txtPctFree->setText(s.pctFree);
  d->txtPctUsed->setText(s.pctUsed);
  d->txtTrnInit->setText(s.iniTrans);
  d->txtTrnMax->setText(s.maxTrans);
  SetSizeWithUnit(s.initialBytes, d->txtInit, d->cmbInit);
  SetSizeWithUnit(s.nextBytes, d->txtNext, d->cmbNext);
  d->txtMin->setText(s.minExtents);
  d->txtMax->setText(s.maxExtents);
  d->txtPctInc->setText(s.pctIncrease);
  d->txtList->setText(s.freeLists);
  d->txtListG->setText(s.freeListGroups);
  // Trailing blanks are trimmed before the lookup. An unknown pool gives index -1, leaving nothing
  // selected.
  d->cmbBufPool->setCurrentIndex(d->cmbBufPool->findText(s.bufferPool.trimmed()));
  d->chkLogging->setChecked(s.logging);
  d->chkCache->setChecked(s.cache);
  if (d->IsTable()) {
    d->cmbCluster->setCurrentText(s.cluster);
    d->chkRowMovement->setChecked(s.rowMovement);
    d->isIOT = s.isIOT;
    if (d->m.chkCompress.visible) d->chkCompress->setChecked(s.compress);
    // Only "SYS$SESSION" selects the session button. Any other value, empty included, selects
    // transaction.
    d->rdoSession->setChecked(s.duration.trimmed() == QStringLiteral("SYS$SESSION"));
    d->rdoTransaction->setChecked(s.duration.trimmed() != QStringLiteral("SYS$SESSION"));
  }
  d->eventPass = old;
}

void TfraStorage::ShowDefine() {
  // Reads the dictionary in this order: block-chain flag, external/hybrid flags, partition header,
  // key columns, partitions, subpartitions, local-index test, cluster, then IOT or temporary
  // detection and the extra records. It then selects the caption of the type found and calls
  // TypeChanged(false).
  Impl& x = *d;
  // A new object has nothing in the dictionary; what the user chose stays
  // (reading would find no tablespace and take the table for a temporary one).
  if (x.m.newObj) {
    x.TypeChanged(false);
    return;
  }
  ui::WaitCursor wait;
  x.RefreshContext();
  const int ot = x.ObjType();
  const int ver = x.DBVer(), verEx = x.DBVerEx();
  TfrmObject* owner = x.Owner();
  const bool oldPass = x.eventPass;
  x.eventPass = true;
  // Puts eventPass back on any exit from this method, including one through an exception.
  struct Restore {
    Impl& x;
    bool old;
    ~Restore() { x.eventPass = old; }
  } restore{x, oldPass};
  TStorageType type = TStorageType::ptNormal;
  const QList<QPair<QString, QString>> binds{{QStringLiteral("OWNER"), x.m.schema},
                                             {QStringLiteral("NAME"), x.tableName}};
  // Object type 45 above version 209999 only. m.blockChain is changed only when a row comes back.
  if (owner && ot == 45 && ver > 209999) {
    FraStorageQuery fq(owner);
    db::Query& q = fq.open(StorageBlockChainSql(), {{QStringLiteral("SCHEMA_NAME"), x.m.schema},
                                                    {QStringLiteral("TABLE_NAME"), x.tableName}},
                           true);
    if (!q.eof()) x.m.blockChain = FraStorageText(q.field(0)) == QStringLiteral("YES");
  }
  // The reads are gated by version: key columns and partitions above 79999; external, hybrid and
  // partition header above 80099; subpartitions above 91999.
  if (owner && ot != 59) {
    if (ver > 79999) {
      if (ver > 80099) {
        x.external = false;
        x.m.hybrid = false;
        if (ot == 45 && ver > 99999) {
          FraStorageQuery fq(owner);
          db::Query& q = fq.open(StorageExternalHybridSql(verEx), binds);
          if (!q.eof()) {
            x.external = FraStorageText(q.field(0)).toUpper() == QStringLiteral("YES");
            x.m.hybrid = FraStorageText(q.field(1)).toUpper() == QStringLiteral("YES");
          }
        }
        if (x.external) {
          type = TStorageType::ptExternal;
        } else {
          FraStorageQuery fq(owner);
          db::Query& q = fq.open(StoragePartHeaderSql(ot), binds);
          // The current type is passed as a fallback for partitioning values that do not map.
          if (!q.eof()) type = MapPartitioningType(FraStorageText(q.field(0)), FraStorageText(q.field(1)), type);
        }
      }
      // Key columns.
      x.txtPartItem->clear();
      {
        // Any key-column row turns ptNormal into ptRange. For example, at a version between 80000
        // and 80099 there is no header read, so a table with key columns loads as range.
        FraStorageQuery fq(owner);
        db::Query& q = fq.open(StoragePartItemSql(), binds);
        QString keys;
        while (!q.eof()) {
          if (type == TStorageType::ptNormal) type = TStorageType::ptRange;
          if (!keys.isEmpty()) keys += QStringLiteral(", ");
          keys += QuoteName(FraStorageText(q.field(0)), x.host && x.host->UseLowerName());
          q.next();
        }
        x.txtPartItem->setText(keys);
      }
      // Partitions.
      x.ClearGrid(x.grdPartition);
      {
        FraStorageQuery fq(owner);
        db::Query& q = fq.open(StoragePartitionSql(ot, verEx), binds);
        // Rows are buffered and the query is closed before the per-row reads. Those reads open
        // queries of their own, and they run only after this one has closed.
        QList<QStringList> rows;
        while (!q.eof()) {
          QStringList cells;
          for (int j = 0; j < spcPartColCount; ++j) cells << FraStorageText(q.field(j));
          rows << cells;
          q.next();
        }
        q.close();
        // Data rows start at 1. Objects(0, i) = i stores the load position that SyncGrid reads
        // back as loadPos. Every row gets an external and an in-memory record even when unused,
        // and its cell shows "使用" or "未使用".
        int i = 1;
        for (const QStringList& cells : rows) {
          if (type == TStorageType::ptNormal) type = TStorageType::ptRange;
          x.grdPartition->SetRowCount(i + 1);
          for (int j = 0; j < spcPartColCount; ++j) x.grdPartition->SetCells(j, i, cells[j]);
          auto extRec = std::make_shared<GTEXPTObjInf>();
          if (cells[spcExternal] == QStringLiteral("YES")) {
            extRec->tEXPTInf.bUsed = true;
            x.ShowPartitionExternal(cells[spcName], extRec->tEXPTInf);
            x.grdPartition->SetCells(spcExternal, i, QStringLiteral("使用"));
          } else {
            x.grdPartition->SetCells(spcExternal, i, QStringLiteral("未使用"));
          }
          x.grdPartition->SetObjects(spcExternal, i, QVariant::fromValue(extRec));
          auto imRec = std::make_shared<GTIMPTObjInf>();
          if (cells[spcInMemory] == QStringLiteral("ENABLED")) {
            imRec->tIMPTInf.bUsed = true;
            x.ShowPartitionInMemory(cells[spcName], QString(), imRec->tIMPTInf);
            x.grdPartition->SetCells(spcInMemory, i, QStringLiteral("使用"));
          } else {
            x.grdPartition->SetCells(spcInMemory, i, QStringLiteral("未使用"));
          }
          x.grdPartition->SetObjects(spcInMemory, i, QVariant::fromValue(imRec));
          x.grdPartition->SetObjects(0, i, i);
          ++i;
        }
        // Appends the trailing empty row. With no partitions i stays 1, leaving the header plus
        // one blank row.
        x.grdPartition->SetRowCount(i + 1);
        for (int c = 0; c < spcPartColCount; ++c) {
          x.grdPartition->SetCells(c, i, QString());
          x.grdPartition->SetObjects(c, i, QVariant());
        }
      }
      // The subpartition grid is filled the same way, with in-memory records only and load
      // positions in Objects(0, i).
      if (ver > 91999) {
        x.txtSubPartItem->clear();
        {
          FraStorageQuery fq(owner);
          db::Query& q = fq.open(StorageSubPartItemSql(), binds);
          QString keys;
          while (!q.eof()) {
            if (!keys.isEmpty()) keys += QStringLiteral(", ");
            keys += QuoteName(FraStorageText(q.field(0)), x.host && x.host->UseLowerName());
            q.next();
          }
          x.txtSubPartItem->setText(keys);
        }
        x.ClearGrid(x.grdSubPartition);
        FraStorageQuery fq(owner);
        db::Query& q = fq.open(StorageSubPartitionSql(ot, verEx), binds);
        QList<QStringList> rows;
        while (!q.eof()) {
          QStringList cells;
          for (int j = 0; j < sscSubColCount; ++j) cells << FraStorageText(q.field(j));
          rows << cells;
          q.next();
        }
        q.close();
        int i = 1;
        for (const QStringList& cells : rows) {
          x.grdSubPartition->SetRowCount(i + 1);
          for (int j = 0; j < sscSubColCount; ++j) x.grdSubPartition->SetCells(j, i, cells[j]);
          auto imRec = std::make_shared<GTIMPTObjInf>();
          if (cells[sscInMemory] == QStringLiteral("ENABLED")) {
            imRec->tIMPTInf.bUsed = true;
            x.ShowPartitionInMemory(cells[sscPartition], cells[sscName], imRec->tIMPTInf);
            x.grdSubPartition->SetCells(sscInMemory, i, QStringLiteral("使用"));
          } else {
            x.grdSubPartition->SetCells(sscInMemory, i, QStringLiteral("未使用"));
          }
          x.grdSubPartition->SetObjects(sscInMemory, i, QVariant::fromValue(imRec));
          x.grdSubPartition->SetObjects(0, i, i);
          ++i;
        }
        x.grdSubPartition->SetRowCount(i + 1);
        for (int c = 0; c < sscSubColCount; ++c) {
          x.grdSubPartition->SetCells(c, i, QString());
          x.grdSubPartition->SetObjects(c, i, QVariant());
        }
      }
      // For a partitioned type a "LOCAL" result means ptLocal. If no partitions were loaded, the
      // local caption is selected at once so that ShowLocalPartInit, which checks the combo's
      // caption, goes on to fill the grids from the base table.
      if (IsSingleLevelPartitioning(type) || IsCompositePartitioning(type)) {
        FraStorageQuery fq(owner);
        db::Query& q = fq.open(StorageIdxPartSql(), binds);
        if (!q.eof() && FraStorageText(q.field(0)).trimmed().toUpper() == QStringLiteral("LOCAL")) {
          type = TStorageType::ptLocal;
          if (x.grdPartition->Cells(spcName, 1).isEmpty()) {
            x.m.storageType.text = StorageTypeCaption(type);
            x.SelectTypeCaption(StorageTypeCaption(type));
            ShowLocalPartInit();
          }
        }
      }
    }
    // A cluster set by SetSegment overrides every type found so far.
    if (!x.cmbCluster->currentText().trimmed().isEmpty()) {
      type = TStorageType::ptCluster;
      x.ShowClusterColumns();
    }
    // An empty tablespace on a non-partitioned type means index-organized when isIOT is set, else
    // temporary above version 80099. This is why ShowDefine returns early for a new object: it has
    // no tablespace yet.
    if (x.cmbTBS->currentText().trimmed().isEmpty() &&
        (type == TStorageType::ptNormal || type == TStorageType::ptCluster || type == TStorageType::ptTemp ||
         type == TStorageType::ptIndexOrganized)) {
      if (x.isIOT) {
        type = TStorageType::ptIndexOrganized;
        FraStorageQuery fq(owner);
        db::Query& q = fq.open(StorageIotTypeSql(), binds);
        while (!q.eof()) {
          const QString iotType = FraStorageText(q.field(0));
          // A mapping row checks the mapping box. An overflow row checks the overflow box and
          // loads the overflow segment into the overflow controls.
          if (iotType == QStringLiteral("IOT_MAPPING")) x.chkMapping->setChecked(true);
          if (iotType == QStringLiteral("IOT_OVERFLOW")) {
            x.chkOverFlow->setChecked(true);
            x.ChkOverFlowClick();
            FraStorageQuery oq(owner);
            db::Query& o = oq.open(StorageIotOverflowSql(), binds);
            if (!o.eof()) {
              x.txtPctThreshold->setText(FraStorageText(o.field(0)));
              x.cmbIOTTBS->setCurrentText(FraStorageText(o.field(1)));
              x.txtIOTPctFree->setText(FraStorageText(o.field(2)));
              x.txtIOTPctUsed->setText(FraStorageText(o.field(3)));
              x.txtIOTTrnInit->setText(FraStorageText(o.field(4)));
              x.txtIOTTrnMax->setText(FraStorageText(o.field(5)));
              SetSizeWithUnit(FraStorageText(o.field(6)), x.txtIOTInit, x.cmbIOTInit);
              SetSizeWithUnit(FraStorageText(o.field(7)), x.txtIOTNext, x.cmbIOTNext);
              x.txtIOTMin->setText(FraStorageText(o.field(8)));
              x.txtIOTMax->setText(FraStorageText(o.field(9)));
              x.txtIOTPctInc->setText(FraStorageText(o.field(10)));
              x.txtIOTList->setText(FraStorageText(o.field(11)));
              x.txtIOTListG->setText(FraStorageText(o.field(12)));
              x.cmbIOTBufPool->setCurrentIndex(x.cmbIOTBufPool->findText(FraStorageText(o.field(13))));
            }
          }
          q.next();
        }
        q.close();
        FraStorageQuery iq(owner);
        // The IOT's top segment, read from ALL_INDEXES, fills the main segment controls.
        db::Query& s = iq.open(
            QStringLiteral("SELECT A.TABLESPACE_NAME, A.PCT_FREE, A.INI_TRANS, A.MAX_TRANS, A.INITIAL_EXTENT, "
                           "A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE, A.FREELISTS, "
                           "A.FREELIST_GROUPS, A.BUFFER_POOL, A.LOGGING FROM ALL_INDEXES A WHERE A.OWNER = :OWNER "
                           "AND A.TABLE_NAME = :NAME AND A.INDEX_TYPE = 'IOT - TOP'"),
            binds);
        if (!s.eof()) {
          x.cmbTBS->setCurrentText(FraStorageText(s.field(0)));
          x.txtPctFree->setText(FraStorageText(s.field(1)));
          x.txtTrnInit->setText(FraStorageText(s.field(2)));
          x.txtTrnMax->setText(FraStorageText(s.field(3)));
          SetSizeWithUnit(FraStorageText(s.field(4)), x.txtInit, x.cmbInit);
          SetSizeWithUnit(FraStorageText(s.field(5)), x.txtNext, x.cmbNext);
          x.txtMin->setText(FraStorageText(s.field(6)));
          x.txtMax->setText(FraStorageText(s.field(7)));
          x.txtPctInc->setText(FraStorageText(s.field(8)));
          x.txtList->setText(FraStorageText(s.field(9)));
          x.txtListG->setText(FraStorageText(s.field(10)));
          x.cmbBufPool->setCurrentIndex(x.cmbBufPool->findText(FraStorageText(s.field(11))));
          x.chkLogging->setChecked(FraStorageText(s.field(12)) == QStringLiteral("YES"));
        }
      } else if (ver > 80099) {
        type = TStorageType::ptTemp;
        // For an index host found to be temporary, the caption is added to the model list and the
        // combo under eventPass, and the whole frame is disabled.
        if (x.IsIndexHost()) {
          const QString cap = StorageTypeCaption(TStorageType::ptTemp);
          if (!x.m.typeList.contains(cap)) x.m.typeList << cap;
          x.eventPass = true;
          x.cmbStorageType->addItem(cap);
          setEnabled(false);
        }
      }
    }
    // At most one extra record is read: external into ext, hybrid range or list into m.hypt, or
    // block chain into m.bct.
    if (type == TStorageType::ptExternal)
      x.ShowExternalTable(x.tableName);
    else if ((type == TStorageType::ptRange || type == TStorageType::ptList) && x.m.hybrid)
      x.ShowHybridPartition();
    else if ((type == TStorageType::ptNormal || type == TStorageType::ptRange || type == TStorageType::ptList ||
              type == TStorageType::ptHash) &&
             x.m.blockChain && ver > 209999)
      x.ShowBlockChain();
  }
  // For object type 45 the caption list is rebuilt for hybrid or block chain. Both flags set, or
  // neither, gives the normal list.
  if (ot == 45) {
    x.m.storageType.text = StorageTypeCaption(type);
    if (x.m.hybrid && !x.m.blockChain)
      MakeStorageType(TMakeStorageType::eHYBRIDPARTITION);
    else if (x.m.blockChain && !x.m.hybrid)
      MakeStorageType(TMakeStorageType::eBLOCKCHAIN);
    else
      MakeStorageType(TMakeStorageType::eNORMAL);
  }
  // Set again after MakeStorageType, which takes the caption from the combo and refills it. This
  // selects the loaded type in the rebuilt list.
  x.m.storageType.text = StorageTypeCaption(type);
  x.SelectTypeCaption(StorageTypeCaption(type));
  // TypeChanged returns at once under eventPass, so it is cleared for this call. Restore then puts
  // back the value held on entry.
  x.eventPass = false;
  x.TypeChanged(false);
}

void TfraStorage::ShowLocalPartInit() {
  Impl& x = *d;
  // Runs only while the combo shows the local caption and an owner exists. The grids are filled
  // from the base table's partitions.
  if (StorageTypeFromCaption(x.cmbStorageType->currentText()) != TStorageType::ptLocal || !x.Owner()) return;
  ui::WaitCursor wait;
  QString owner, table;
  x.BaseTable(owner, table);
  const QList<QPair<QString, QString>> binds{{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), table}};
  const bool lower = x.host && x.host->UseLowerName();
  auto keys = [&](const QString& sql) {
    FraStorageQuery fq(x.Owner());
    db::Query& q = fq.open(sql, binds);
    QString k;
    while (!q.eof()) {
      if (!k.isEmpty()) k += QStringLiteral(", ");
      k += QuoteName(FraStorageText(q.field(0)), lower);
      q.next();
    }
    return k;
  };
  const bool old = x.eventPass;
  x.eventPass = true;
  x.txtPartItem->clear();
  x.txtSubPartItem->clear();
  x.txtPartItem->setText(keys(StoragePartItemSql()));
  x.ClearGrid(x.grdPartition);
  {
    FraStorageQuery fq(x.Owner());
    db::Query& q = fq.open(QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE FROM ALL_TAB_PARTITIONS "
                                          "WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY PARTITION_POSITION"),
                           binds);
    int i = 1;
    while (!q.eof()) {
      // Rows grow one at a time. After the loop the count is i, so no trailing empty row is added;
      // for example, three partitions give rows 1 to 3 and a count of 4. With none the count is 2.
      // Objects(0, i) is cleared, so these rows have load position 0.
      x.grdPartition->SetRowCount(qMax(i + 1, 2));
      x.grdPartition->SetCells(spcName, i, FraStorageText(q.field(0)));
      x.grdPartition->SetCells(spcBound, i, FraStorageText(q.field(1)).trimmed());
      x.grdPartition->SetObjects(0, i, QVariant());
      ++i;
      q.next();
    }
    x.grdPartition->SetRowCount(qMax(i, 2));
  }
  // Subpartition key columns are always read, but the subpartition grid is filled only for a
  // composite base.
  x.txtSubPartItem->setText(keys(StorageSubPartItemSql()));
  if (IsCompositePartitioning(x.m.baseMode)) {
    x.ClearGrid(x.grdSubPartition);
    FraStorageQuery fq(x.Owner());
    db::Query& q = fq.open(
        QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME "
                       "FROM ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B WHERE A.TABLE_OWNER = :OWNER "
                       "AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER AND B.TABLE_NAME = :NAME "
                       "AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION"),
        binds);
    int i = 1;
    while (!q.eof()) {
      x.grdSubPartition->SetRowCount(qMax(i + 1, 2));
      x.grdSubPartition->SetCells(sscPartition, i, FraStorageText(q.field(0)));
      x.grdSubPartition->SetCells(sscName, i, FraStorageText(q.field(1)));
      x.grdSubPartition->SetCells(sscBound, i, FraStorageText(q.field(2)).trimmed());
      x.grdSubPartition->SetObjects(0, i, QVariant());
      ++i;
      q.next();
    }
    x.grdSubPartition->SetRowCount(qMax(i, 2));
  }
  x.eventPass = old;
  x.Shade(x.grdPartition);
  x.Shade(x.grdSubPartition);
}

void TfraStorage::Check() {
  // The controls are copied once. Each confirmation is recorded in the model, and the loop asks
  // again, so one check may raise several questions in turn.
  d->Sync();
  for (;;) {
    const StorageCheckResult r = d->m.Check();
    if (r.ok) return;
    if (r.askToConfirm) {
      // Yes sets dropExternalConfirmed and checks again. No focuses the field and aborts.
      if (AppMessageBox(r.message, ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::IDYES) {
        d->m.dropExternalConfirmed = true;
        continue;
      }
      d->Focus(r);
      Abort();
    }
    // Any other failure shows its message, focuses its field and aborts.
    d->CheckAbort(r);
  }
}

void TfraStorage::Save() {
  // The confirmation is reset before saving, so a later Check asks again. hyptSaved and each
  // grid's saved state become the baseline for later change tests.
  d->Sync();
  d->m.dropExternalConfirmed = false;
  d->m.Save();
  d->hyptSaved = d->m.hypt;
  for (TkxStringGrid* g : {d->grdPartition, d->grdSubPartition}) g->Save();
}

bool TfraStorage::IsCreate() {
  // Like every query to the model below, this copies the controls first, so the answer reflects
  // what is on screen.
  d->Sync();
  return d->m.IsCreate();
}

void TfraStorage::GetSourceCreate(QStringList& source) {
  ui::WaitCursor wait;
  d->Sync();
  d->m.GetSourceCreate(source);
}

void TfraStorage::GetSourceAlterN(QStringList& source) {
  d->Sync();
  d->m.GetSourceAlterN(source);
}

void TfraStorage::GetSourceAlterP(QStringList& source) {
  ui::WaitCursor wait;
  d->Sync();
  d->m.GetSourceAlterP(source);
}

void TfraStorage::GetSourceAlterM(QStringList& source, bool moveOnline) {
  ui::WaitCursor wait;
  d->Sync();
  d->m.GetSourceAlterM(source, moveOnline);
}

void TfraStorage::GetSourceAlterE(QStringList& source) {
  d->Sync();
  d->m.GetSourceAlterE(source);
}

void TfraStorage::GetSourceAlterEPJCol(QStringList& source) {
  d->Sync();
  d->m.GetSourceAlterEPJCol(source);
}

void TfraStorage::MakeStorageType(TMakeStorageType kind) {
  Impl& x = *d;
  // The model rebuilds its type list for kind. FillTypeCombo then reselects the combo's current
  // caption if it is still listed, else clears the selection.
  x.m.storageType.text = x.cmbStorageType->currentText();
  x.m.MakeStorageType(kind);
  x.FillTypeCombo();
  x.m.ApplyVisibility();
  x.ApplyVisibility();
  x.Shade(x.grdPartition);
  x.RefreshEditable();
}

void TfraStorage::InitObjInf() {
  // Resets the external and hybrid records to their defaults.
  d->ext = GTEXPTObjInf();
  d->m.hypt = GTEXPTObjInf();
}

// Reads the combo, not the model, so it is current without a Sync.
TStorageType TfraStorage::ActiveStorageType() const { return StorageTypeFromCaption(d->cmbStorageType->currentText()); }
bool TfraStorage::IsHybrid() const { return d->m.hybrid; }
bool TfraStorage::IsBlockChain() const { return d->m.blockChain; }
bool TfraStorage::IsChangeHybrid() {
  d->Sync();
  return d->m.IsChangeHybrid();
}

QString TfraStorage::TableName() const { return d->tableName; }
void TfraStorage::SetTableName(const QString& name) { d->tableName = name; }
TStorageType TfraStorage::BaseMode() const { return d->m.baseMode; }
void TfraStorage::SetIsIOT(bool iot) { d->isIOT = iot; }
void TfraStorage::SetBaseTableSource(std::function<void(QString&, QString&)> source) { d->baseTable = std::move(source); }
void TfraStorage::SetClusterTableColumns(std::function<QStringList()> source) {
  d->clusterTableColumns = std::move(source);
}

const StorageModel& TfraStorage::Model() {
  // Copies the controls first. The reference lives as long as the frame.
  d->Sync();
  return d->m;
}

// ---- buttons and cells ----

void TfraStorage::btnHybridClick() {
  Impl& x = *d;
  // Cancelling the dialog changes nothing. bCreate is set for a new object, when bUsed differs
  // from the saved state, or when the driver type changed; for example, loaded driver A changed to
  // B gives bCreate, and then the ALTER list stays empty.
  QStringList sql = x.m.sqlHybridAlter;
  if (!TfrmHybridPartition::ShowWindow(x.host, this, x.m.schema, x.m.objectName, x.m.hypt, sql)) return;
  // Measured against the load, so a second OK keeps what the first confirmed.
  const GTEXPTInf& now = x.m.hypt.tEXPTInf;
  x.m.hypt.bCreate = x.NewObj() || now.bUsed != x.hyptSaved.tEXPTInf.bUsed ||
                     (now.bUsed && now.sDriverType != now.sDriverTypeSave);
  x.m.sqlHybridAlter = x.m.hypt.bCreate ? QStringList()
                                        : HybridAttributesAlter(now, x.hyptSaved.tEXPTInf, x.m.schema, x.m.objectName,
                                                                x.host && x.host->UseLowerName());
  // Hybrid in use selects the hybrid list and clears block chain. Block chain in use selects its
  // list and drops external and hybrid data, keeping bCreate. Neither selects the normal list and
  // clears external partitions.
  if (x.m.hypt.tEXPTInf.bUsed) {
    MakeStorageType(TMakeStorageType::eHYBRIDPARTITION);
    x.m.blockChain = false;
    x.m.bct = BCTInf();
  } else if (x.m.bct.bUsed) {
    MakeStorageType(TMakeStorageType::eBLOCKCHAIN);
    x.external = false;
    x.m.hybrid = false;
    x.ext = GTEXPTObjInf();
    const bool create = x.m.hypt.bCreate;
    x.m.hypt = GTEXPTObjInf();
    x.m.hypt.bCreate = create;
  } else {
    MakeStorageType(TMakeStorageType::eNORMAL);
    x.ClearExternalPartitions();
  }
  // Every external cell is rewritten so the grid sees a change, and shading follows the new rules.
  for (int r = 1; r < x.grdPartition->RowCount(); ++r)
    x.WriteCellAgain(x.grdPartition, spcExternal, r, x.grdPartition->Cells(spcExternal, r));
  x.Shade(x.grdPartition);
  x.Modified();
}

void TfraStorage::btnBlockChainClick() {
  Impl& x = *d;
  // The SQL the dialog returns is kept only in this local. The same three-way choice as
  // btnHybridClick follows the dialog.
  QStringList sql;
  if (!TfrmBlockChain::ShowWindow(x.host, this, x.m.schema, x.m.objectName, x.m.bct, sql)) return;
  // Measured against the load, so a second OK keeps what the first confirmed.
  x.m.bct.bCreate = x.NewObj() || x.m.bct.bUsed != x.m.bctSaved.bUsed;
  if (x.m.hypt.tEXPTInf.bUsed) {
    MakeStorageType(TMakeStorageType::eHYBRIDPARTITION);
    x.m.blockChain = false;
    x.m.bct = BCTInf();
  } else if (x.m.bct.bUsed) {
    MakeStorageType(TMakeStorageType::eBLOCKCHAIN);
    x.m.hybrid = false;
    x.external = false;
    x.ext = GTEXPTObjInf();
    x.m.hypt = GTEXPTObjInf();
  } else {
    // Switched off: the table is created again without the clauses; the
    // record keeps the fact until the next load.
    MakeStorageType(TMakeStorageType::eNORMAL);
  }
  x.Modified();
}

void TfraStorage::EditExternalPartition() {
  Impl& x = *d;
  TkxStringGrid* g = x.grdPartition;
  // Nothing happens on the header row or while the column is read-only for the current type.
  const int row = g->Row();
  if (row < 1) return;
  if (x.CellReadOnly(false, spcExternal, false)) return;
  const StorageExtCell cur = g->Objects(spcExternal, row).value<StorageExtCell>();
  QString savedTbs;
  // A row beyond the saved rows has no saved tablespace, so a newly added row passes the test
  // below.
  if (row < g->SaveRowCount()) savedTbs = g->GetSaveCells(spcTablespace, row);
  // Sync runs before the test, so storageType.IsChanged sees the combo's current caption.
  x.Sync();
  if (!x.NewObj() && !x.m.storageType.IsChanged() && cur && !savedTbs.trimmed().isEmpty() &&
      g->Objects(0, row).toInt() != 0) {
    AppMessageBox(QStringLiteral("既存のパーティションは外部パーティションに変更できません。"), ui::MB_ICONWARNING);
    return;
  }
  // The dialog edits a copy. Only on OK is a new shared record stored, marked as changed, so
  // cancel leaves the cell's record untouched.
  GTEXPTObjInf work = cur ? *cur : GTEXPTObjInf();
  if (!TfrmExternalPartition::ShowWindow(x.host, x.m.schema, x.m.objectName, work.tEXPTInf)) return;
  work.bChanged = true;
  g->SetObjects(spcExternal, row, QVariant::fromValue(std::make_shared<GTEXPTObjInf>(work)));
  x.WriteCellAgain(g, spcExternal, row, work.tEXPTInf.bUsed ? QStringLiteral("使用") : QStringLiteral("未使用"));
  x.Modified();
}

void TfraStorage::EditPartitionInMemory(TkxStringGrid* sender) {
  Impl& x = *d;
  const bool sub = sender == x.grdSubPartition;
  const int row = sender->Row();
  if (row < 1) return;
  if (x.CellReadOnly(sub, sub ? int(sscInMemory) : int(spcInMemory), false)) return;
  const TStorageType t = ActiveStorageType();
  QString part, subName;
  // Single-level takes the main grid's current row. Composite takes the sender's row, and in the
  // subpartition grid also the subpartition name. Other types pass empty names.
  if (IsSingleLevelPartitioning(t)) {
    part = x.grdPartition->Cells(spcName, x.grdPartition->Row());
  } else if (IsCompositePartitioning(t)) {
    if (sub) {
      part = sender->Cells(sscPartition, row);
      subName = sender->Cells(sscName, row);
    } else {
      part = sender->Cells(spcName, row);
    }
  }
  const int col = sub ? int(sscInMemory) : int(spcInMemory);
  const StorageImCell cur = sender->Objects(col, row).value<StorageImCell>();
  GTIMPTObjInf work = cur ? *cur : GTIMPTObjInf();
  // The new flag comes from the host when there is one, else from the model.
  if (!TfrmInmemory::ShowWindow(x.host, x.ObjType(), x.m.schema, x.m.objectName, part, subName,
                                x.host ? x.host->IsNew() : x.NewObj(), work.tIMPTInf))
    return;
  work.bChanged = true;
  sender->SetObjects(col, row, QVariant::fromValue(std::make_shared<GTIMPTObjInf>(work)));
  x.WriteCellAgain(sender, col, row, work.tIMPTInf.bUsed ? QStringLiteral("使用") : QStringLiteral("未使用"));
  x.Modified();
}

void TfraStorage::btnPartInsClick(bool sub) {
  TkxStringGrid* g = sub ? d->grdSubPartition : d->grdPartition;
  g->setFocus();
  // Inserts at the current row, never above row 1. The new row's cells and objects are cleared, so
  // its load position is 0.
  const int at = qMax(1, g->Row());
  g->InsertRow(at);
  for (int c = 0; c < g->ColCount(); ++c) {
    g->SetCells(c, at, QString());
    g->SetObjects(c, at, QVariant());
  }
  d->Shade(g);
  d->Modified();
}

void TfraStorage::btnPartDelClick(bool sub) {
  TkxStringGrid* g = sub ? d->grdSubPartition : d->grdPartition;
  // The grid keeps at least two rows, the header and one data row.
  if (g->RowCount() > 2) {
    g->setFocus();
    g->DeleteRow(g->Row());
  }
  // Sets the host modified and emits changed directly, without the eventPass check that Modified
  // applies.
  if (d->host) d->host->SetModified(true);
  emit changed();
}

void TfraStorage::btnFieldClick(bool sub) {
  Impl& x = *d;
  TkxStrEdit* edit = sub ? x.txtSubPartItem : x.txtPartItem;
  // For an index host the columns are those of the base table.
  QString owner = x.m.schema, table = x.tableName;
  if (x.IsIndexHost()) x.BaseTable(owner, table);
  QStringList names;
  // Names are split on commas and trimmed, and a trailing empty name is dropped. For example, "A,
  // B," gives [A, B], and empty text gives an empty list.
  for (const QString& n : edit->text().split(QChar(','))) names << n.trimmed();
  if (!names.isEmpty() && names.last().isEmpty()) names.removeLast();
  QStringList chosen = names;
  // Cancel, or the same selection, leaves the text as it is.
  if (!StorageChooseColumns(x.host, owner, table, chosen) || chosen == names) return;
  QStringList quoted;
  for (const QString& n : chosen) quoted << QuoteName(n, x.host && x.host->UseLowerName());
  const QString text = quoted.join(QStringLiteral(", "));
  // An empty result is never written, so clearing every choice in the dialog leaves the old text.
  if (!text.isEmpty() && text != edit->text()) edit->setText(text);
}

// ---- controls ----

TkxComboBox* TfraStorage::cmbStorageType() const { return d->cmbStorageType; }
// These accessors return the widgets Build created. They are children of the frame and live as
// long as it does.
TkxCheckBox* TfraStorage::chkCache() const { return d->chkCache; }
TkxCheckBox* TfraStorage::chkLogging() const { return d->chkLogging; }
TkxCheckBox* TfraStorage::chkRowMovement() const { return d->chkRowMovement; }
TkxCheckBox* TfraStorage::chkCompress() const { return d->chkCompress; }
QToolButton* TfraStorage::btnHybrid() const { return d->btnHybrid; }
QToolButton* TfraStorage::btnBlockChain() const { return d->btnBlockChain; }
QStackedWidget* TfraStorage::pagStorage() const { return d->pag; }
QWidget* TfraStorage::tabDefault() const { return d->tabDefault; }
QWidget* TfraStorage::tabPartition() const { return d->tabPartition; }
QWidget* TfraStorage::tabCluster() const { return d->tabCluster; }
QWidget* TfraStorage::tabTemporary() const { return d->tabTemporary; }
QWidget* TfraStorage::tabExternal() const { return d->tabExternal; }
TkxNumEdit* TfraStorage::txtPctFree() const { return d->txtPctFree; }
TkxNumEdit* TfraStorage::txtPctUsed() const { return d->txtPctUsed; }
TkxNumEdit* TfraStorage::txtTrnInit() const { return d->txtTrnInit; }
TkxNumEdit* TfraStorage::txtTrnMax() const { return d->txtTrnMax; }
TkxComboBox* TfraStorage::cmbTBS() const { return d->cmbTBS; }
TkxNumEdit* TfraStorage::txtInit() const { return d->txtInit; }
TkxComboBox* TfraStorage::cmbInit() const { return d->cmbInit; }
TkxNumEdit* TfraStorage::txtNext() const { return d->txtNext; }
TkxComboBox* TfraStorage::cmbNext() const { return d->cmbNext; }
TkxNumEdit* TfraStorage::txtPctInc() const { return d->txtPctInc; }
TkxNumEdit* TfraStorage::txtMin() const { return d->txtMin; }
TkxNumEdit* TfraStorage::txtMax() const { return d->txtMax; }
TkxNumEdit* TfraStorage::txtList() const { return d->txtList; }
TkxNumEdit* TfraStorage::txtListG() const { return d->txtListG; }
TkxComboBox* TfraStorage::cmbBufPool() const { return d->cmbBufPool; }
TkxCheckBox* TfraStorage::chkMapping() const { return d->chkMapping; }
TkxCheckBox* TfraStorage::chkOverFlow() const { return d->chkOverFlow; }
TkxNumEdit* TfraStorage::txtPctThreshold() const { return d->txtPctThreshold; }
QGroupBox* TfraStorage::grpOverFlow() const { return d->grpOverFlow; }
TkxComboBox* TfraStorage::cmbIOTTBS() const { return d->cmbIOTTBS; }
TkxStrEdit* TfraStorage::txtPartItem() const { return d->txtPartItem; }
TkxStrEdit* TfraStorage::txtSubPartItem() const { return d->txtSubPartItem; }
TkxStringGrid* TfraStorage::grdPartition() const { return d->grdPartition; }
TkxStringGrid* TfraStorage::grdSubPartition() const { return d->grdSubPartition; }
QWidget* TfraStorage::pnlSubPartition() const { return d->pnlSubPartition; }
QToolButton* TfraStorage::btnField() const { return d->btnField; }
QToolButton* TfraStorage::btnPartIns() const { return d->btnPartIns; }
QToolButton* TfraStorage::btnPartDel() const { return d->btnPartDel; }
QToolButton* TfraStorage::btnSubField() const { return d->btnSubField; }
QToolButton* TfraStorage::btnSubPartIns() const { return d->btnSubPartIns; }
QToolButton* TfraStorage::btnSubPartDel() const { return d->btnSubPartDel; }
TkxComboBox* TfraStorage::cmbCluster() const { return d->cmbCluster; }
QTreeWidget* TfraStorage::lstColumn() const { return d->lstColumn; }
TkxRadioButton* TfraStorage::rdoTransaction() const { return d->rdoTransaction; }
TkxRadioButton* TfraStorage::rdoSession() const { return d->rdoSession; }
// Returns whichever page TypeChanged last made current.
QWidget* TfraStorage::ActivePage() const { return d->pag->currentWidget(); }

}  // namespace kx
