/*
 * The table editor window: it builds the column grid, the constraint tree and the data, storage,
 * grant, cross and in-memory pages, loads a table's definition through TableLoader into a
 * TableModel and pushes that model into the widgets. CurrentModel reverses the path, gathering the
 * widgets into a fresh TableModel for the script functions of tableddl.h. The grid keeps row 0 as
 * its header and its last row as a blank entry row, and ShowDefine records the saved comment,
 * saved grid rows and tree as the baseline that edits are compared against. The tree's commands
 * run a statement, then reload the tree with ShowConst. GetScript drives a hidden window to write
 * a table's script.
 */
#include "editors/tables/tableeditor.h"

#include "app/apphooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/ctrlsettings.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/findnext.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/printdlg.h"
#include "controls/stringgrid.h"
#include "editors/tables/tabreport.h"
#include "platform/ui/modal.h"
#include "controls/treeview.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/tables/crossframe.h"
#include "editors/tables/grantframe.h"
#include "editors/tables/tabdatapage.h"
#include "editors/tables/tabscript.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "editors/tables/tableddl.h"
#include "editors/tables/tableload.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/longtextdlg.h"

namespace kx::tables {
namespace {

// The types whose size cell can be edited. For any other type grdColumnSetEditText clears the size
// and OnSelectCell refuses the editor. The list is built once, on the first call.
const QStringList& tableSizedTypes() {
  static const QStringList t{QStringLiteral("CHAR"),   QStringLiteral("FLOAT"),     QStringLiteral("NCHAR"),
                             QStringLiteral("NUMBER"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"),
                             QStringLiteral("VARCHAR2")};
  return t;
}

}  // namespace


// buildWindow creates every widget and action here, so the member pointers are set once the
// constructor returns.
TfrmTable::TfrmTable(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("TABLE"), QStringLiteral("TABLE"), 45, true, QStringLiteral("frmTable")},
                       parent) {
  buildWindow();
}

// The storage frame's model; FfraStorage exists only after buildLowerPages has run.
const StorageModel& TfrmTable::storage() const { return FfraStorage->Model(); }

TfrmTable::~TfrmTable() = default;

// qobject_cast returns null both when no editor is open for the table and when the open one is not
// a TfrmTable.
TfrmTable* TfrmTable::FindOpen(IObjectListWindow* owner, const QString& schema, const QString& name) {
  return qobject_cast<TfrmTable*>(TfrmObjectEditor::FindOpen(QStringLiteral("TABLE"), owner, schema, name));
}

// Returns nullptr when an editor for the table already exists and is brought forward. Otherwise
// the unique_ptr owns the new window until Start returns, so an exception in Start deletes it;
// after release ShowChild takes the window.
TfrmTable* TfrmTable::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                           int defTopRecord) {
  if (BringForward(QStringLiteral("TABLE"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmTable> w(new TfrmTable(owner));
  // BeforeStart copies a positive value into the data page's record box.
  w->FDefTopRecord = defTopRecord;
  w->Start(schema, name, openMode);
  TfrmTable* out = w.release();
  ShowChild(out);
  return out;
}

// Drives a hidden window: StartScript loads the table, the CREATE text goes to the stream, then
// rows and index scripts follow when the script options ask for them. The window is destroyed on
// return. A copy target is used only when both the new schema and the new name are given.
void TfrmTable::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream,
                          const QString& newSchema, const QString& newName) {
  std::unique_ptr<TfrmTable> w(new TfrmTable(owner));
  if (!newSchema.isEmpty() && !newName.isEmpty()) {
    w->CopySchema = newSchema;
    w->CopyTable = newName;
    w->CopyIndex = ScriptOption.Index;
  }
  w->StartScript(schema, name);
  QStringList lines;
  TableModel m = w->CurrentModel();
  GetSourceCreate(m, lines);
  // Blank lines are dropped, and the trailing CRLF is added only to non-empty text, so an empty
  // CREATE writes nothing at all.
  DeleteBlankLines(lines);
  QString text = lines.join(QStringLiteral("\r\n"));
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  stream.write(text::encode(text, GetFileEncoding()));

  // Rows are written only when the window has a connection to read them from.
  if (ScriptOption.Insert && w->Connection()) {
    QList<TabScriptColumn> cols;
    // Rows 1 to RowCount-2 skip the header row and the blank entry row. A nameless row is skipped,
    // and a type cell of "VIRTUAL" marks the column as virtual.
    for (int r = 1; r < m.columns.RowCount() - 1; ++r)
      if (!m.columns.IsBlank(tgcName, r))
        cols.append({m.columns.Cell(tgcName, r), m.columns.Cell(tgcType, r) == QLatin1String("VIRTUAL")});
    // The INSERT target is the copy's name for a copy, but the rows are still read from the source
    // schema.name below.
    const QString target = m.IsCopy() ? w->GetSchemaPrefix(m.copySchema) + QuoteName(m.copyTable)
                                      : w->GetSchemaPrefix(schema) + QuoteName(name);
    TabScriptOptions o;
    o.insertMode = ScriptOption.InsertMode;
    o.oneScript = ScriptOption.OneScript;
    o.dir = ScriptOption.Dir;
    o.path = ScriptOption.Path;
    // tree1 follows the owner form's button when that form and its button exist, and stays at its
    // default otherwise.
    if (TfrmObject* of = w->OwnerForm()) o.tree1 = of->btnTree1() && of->btnTree1()->isChecked();
    o.dateFormat = kxOption.DateFormat;
    WriteTableRows(*w->Connection(), schema, name, target, cols, stream, o);
  }
  if (ScriptOption.Index) {
    QList<QPair<QString, QString>> indexes;
    // Each index entry of the loaded tree passes as (owner, name).
    for (const TableTreeEntry* e : m.tree.Of(ttIndex)) indexes.append({e->Owner(), e->name});
    WriteIndexScripts(owner, indexes, stream);
  }
  kxOption.flgCallFromTbl = false;
}

// A snapshot of the version numbers, the source mode and the options at the time of the call. The
// schemaPrefix lambda captures this, so the context must not outlive the window.
TableContext TfrmTable::context() const {
  TableContext c;
  if (IObjectListWindow* o = OwnerLink()) {
    c.dbVer = o->DBVer();
    c.dbVerEx = o->DBVerEx();
  }
  c.textMode = SourceMode == smText;
  c.sourcePageShown = pagObject()->currentWidget() == tabSource();
  c.showStorageSource = kxOption.ShowStorageSource;
  c.purgeTable = kxOption.PurgeTable;
  c.schemaPrefix = [this](const QString& s, const QString& cmp) { return GetSchemaPrefix(s, cmp); };
  return c;
}

// ---------------------------------------------------------------------------
// Layout

void TfrmTable::buildWindow() {
  // The actions are made before buildDefine because its column toolbar adds FactColUp and
  // FactColDown. FbtnOutput, created in AddToolButtons, must already exist where its menu is
  // filled below.
  BuildFrame();
  resize(860, 600);
  FactPrint = AddAction("actPrint", QStringLiteral("印刷(&P)"), QString(), [this] { actPrintExecute(); });
  FactSave = AddAction("actSave", QStringLiteral("ファイル保存(&S)"), QString(), [this] { actSaveExecute(); });
  FactColUp = AddAction("actColUp", QStringLiteral("↑"), QString(), [this] { actColUpExecute(); });
  FactColUp->setToolTip(QStringLiteral("上へ移動"));
  FactColDown = AddAction("actColDown", QStringLiteral("↓"), QString(), [this] { actColDownExecute(); });
  FactColDown->setToolTip(QStringLiteral("下へ移動"));
  FbtnOutput->menu()->addAction(FactPrint);
  FbtnOutput->menu()->addAction(FactSave);
  // Appends one item per readable TABLE report definition after Print and Save.
  SetReportList(FbtnOutput->menu());

  buildDefine();
  // Its palette would otherwise make the whole window at least its height.
  fraMemo()->setMinimumSize(200, 150);
  buildLowerPages();
  // Any edit of the table comment marks the window modified.
  connect(FtxtComment, &QLineEdit::textChanged, this, [this] { SetModifiedByUser(); });
}

// InstantPopup makes a click on the output button open its menu at once; SetReportList and
// buildWindow fill that menu later.
void TfrmTable::AddToolButtons() {
  FactMove = AddAction("actMove", QStringLiteral("移動(&M)"), QString(), [this] { actMoveExecute(); });
  FactDataGenerate = AddAction("actDataGenerate", QStringLiteral("生成(&W)"), QString(),
                               [this] { app::RunDataGenerate(OwnerLink(), SchemaText(), NameText()); });
  tolCmd()->addAction(FactMove);
  tolCmd()->addAction(FactDataGenerate);
  FbtnOutput = new QToolButton(tolCmd());
  FbtnOutput->setObjectName(QStringLiteral("btnOutput"));
  FbtnOutput->setText(QStringLiteral("出力(&P)"));
  FbtnOutput->setPopupMode(QToolButton::InstantPopup);
  auto* popOutput = new QMenu(FbtnOutput);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  FbtnOutput->setMenu(popOutput);
  tolCmd()->addWidget(FbtnOutput);
}

// A top bar with the comment box, the column tools and the name search, above a vertical splitter
// that holds the column grid and the constraint tree.
void TfrmTable::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(2, 2, 2, 2);
  auto* top = new QWidget(page);
  top->setObjectName(QStringLiteral("pnlComment"));
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(new QLabel(QStringLiteral("コメント"), top));
  FtxtComment = new TkxStrEdit(top);
  FtxtComment->setObjectName(QStringLiteral("txtComment"));
  tl->addWidget(FtxtComment, 1);
  auto* colBar = new QToolBar(top);
  colBar->setObjectName(QStringLiteral("tolColumn"));
  auto* addCol = colBar->addAction(QStringLiteral("＋"), this, [this] { ui::guarded([this] { btnColInsertClick(); }); });
  addCol->setToolTip(QStringLiteral("列の追加"));
  auto* delCol = colBar->addAction(QStringLiteral("－"), this, [this] { ui::guarded([this] { btnColDeleteClick(); }); });
  delCol->setToolTip(QStringLiteral("列の削除"));
  colBar->addAction(FactColUp);
  colBar->addAction(FactColDown);
  tl->addWidget(colBar);
  FtxtFind = new TkxStrEdit(top);
  FtxtFind->setObjectName(QStringLiteral("txtFind"));
  FtxtFind->setMaximumWidth(160);
  tl->addWidget(FtxtFind);
  auto* findBar = new QToolBar(top);
  auto* find = findBar->addAction(QStringLiteral("検索"), this, [this] { ui::guarded([this] { btnFindClick(); }); });
  find->setToolTip(QStringLiteral("項目名を検索"));
  // Enter in the search box runs the same search as the button.
  connect(FtxtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { btnFindClick(); }); });
  tl->addWidget(findBar);
  v->addWidget(top);

  Fspl1 = new QSplitter(Qt::Vertical, page);
  Fspl1->setObjectName(QStringLiteral("spl1"));
  FgrdColumn = new TkxStringGrid(Fspl1);
  FgrdColumn->setObjectName(QStringLiteral("grdColumn"));
  // The seven widths below follow the seven header captions in order: key, name, type, size, not
  // null, default, comment.
  FgrdColumn->SetColCount(tgcCount);
  FgrdColumn->SetHeader({QStringLiteral("主キー"), QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"),
                         QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント")});
  FgrdColumn->SetGridMode(geAccess);
  FgrdColumn->SetEditStyles(tgcKey, geCheckBox);
  FgrdColumn->SetEditStyles(tgcType, gePickList);
  FgrdColumn->SetEditStyles(tgcNotNull, geCheckBox);
  FgrdColumn->SetEditStyles(tgcDefault, geEllipsis);
  FgrdColumn->SetEditStyles(tgcComment, geEllipsis);
  const int widths[] = {50, 180, 120, 70, 40, 180, 200};
  for (int c = 0; c < tgcCount; ++c) FgrdColumn->setColumnWidth(c, widths[c]);
  // Two rows: the header and the blank entry row that grows the grid when typed into.
  FgrdColumn->SetRowCount(2);
  FgrdColumn->OnSetEditText = [this](TkxStringGrid*, int c, int r, const QString& value) {
    ui::guarded([&] { grdColumnSetEditText(c, r, value); });
  };
  // The type pick list is fetched from the owner form on first use and cached in FDataType. An
  // empty answer is asked for again on the next open.
  FgrdColumn->OnGetPickListitems = [this](int c, int, QStringList& items) {
    if (c != tgcType) return;
    if (FDataType.isEmpty())
      if (TfrmObject* o = OwnerForm()) o->GetDataType(FDataType, 45);
    items = FDataType;
  };
  // setText moves the cursor to the end, so its position is saved and put back after upper-casing.
  // For example, typing "a" in the middle of "ID" keeps the cursor just after the new "A".
  FgrdColumn->OnShowEditor = [this](TkxStringGrid*, int c, int, TkxInplaceEditor* ed) {
    // Names and types are typed in upper case unless lower-case names are on.
    if ((c == tgcName || c == tgcType) && !kxOption.UseLowerName) {
      QObject::connect(ed, &QLineEdit::textEdited, ed, [ed](const QString& t) {
        if (t != t.toUpper()) {
          const int pos = ed->cursorPosition();
          ed->setText(t.toUpper());
          ed->setCursorPosition(pos);
        }
      });
    }
  };
  // Only the default and comment cells open the memo window. The text is stored only when the
  // window returns 1 and the text changed.
  FgrdColumn->OnEditButtonClick = [this](TkxStringGrid* g) {
    ui::guarded([this, g] {
      const int c = g->Col(), r = g->Row();
      if (c != tgcDefault && c != tgcComment) return;
      QString text = g->Cells(c, r);
      const QString before = text;
      const QString type = g->Cells(tgcType, r);
      // The identity button is offered only for a NUMBER or FLOAT default from version value
      // 120000, matching the types IsIdentityDefault accepts.
      ShowIdentityButton = c == tgcDefault && OwnerLink() && OwnerLink()->DBVer() >= 120000 &&
                                    (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT"));
      // Off's destructor clears ShowIdentityButton when the lambda leaves, on a normal return and
      // on an exception alike, so the flag never lingers for a later memo window.
      struct Off {
        ~Off() { ShowIdentityButton = false; }
      } off;
      if (TfrmMemo::ShowWindow(text, false) == 1 && text != before) g->StoreEditText(c, r, text);
    });
  };
  FgrdColumn->OnSelectCell = [this](TkxStringGrid* g, int c, int r) {
    // Check boxes toggle without an editor; the size only for sized types.
    bool canEdit = c != tgcKey && c != tgcNotNull;
    // A row without a name cannot be given a type yet.
    if (c == tgcType && g->Cells(tgcName, r).isEmpty()) canEdit = false;
    if (c == tgcSize && !tableSizedTypes().contains(g->Cells(tgcType, r))) canEdit = false;
    g->SetCanEdit(canEdit);
  };

  // The lower splitter pane, holding the tree of constraints, indexes and triggers.
  FpnlConst = new QWidget(Fspl1);
  FpnlConst->setObjectName(QStringLiteral("pnlConst"));
  auto* cl = new QVBoxLayout(FpnlConst);
  cl->setContentsMargins(0, 0, 0, 0);
  FlstConst = new TkxTreeView(FpnlConst);
  FlstConst->setObjectName(QStringLiteral("lstConst"));
  FlstConst->setColumnCount(4);
  FlstConst->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ"), QStringLiteral("パラメータ"), QStringLiteral("状態")});
  FlstConst->setColumnWidth(0, 180);
  FlstConst->setColumnWidth(1, 120);
  FlstConst->setColumnWidth(2, 300);
  FlstConst->setColumnWidth(3, 80);
  FlstConst->setContextMenuPolicy(Qt::CustomContextMenu);
  cl->addWidget(FlstConst);
  auto* popConst = new QMenu(FlstConst);
  popConst->setObjectName(QStringLiteral("popConst"));
  FmnuConstOpen = popConst->addAction(QStringLiteral("開く(&O)"), this, [this] { ui::guarded([this] { mnuConstOpenClick(); }); });
  FmnuConstDelete = popConst->addAction(QStringLiteral("削除(&D)"), this, [this] { ui::guarded([this] { mnuConstDeleteClick(); }); });
  FmnuConstNew = popConst->addAction(QStringLiteral("新規作成(&N)"), this, [this] { ui::guarded([this] { mnuConstNewClick(); }); });
  popConst->addSeparator();
  FmnuConstEnable = popConst->addAction(QStringLiteral("有効にする(&E)"), this, [this] { ui::guarded([this] { mnuConstEnableClick(); }); });
  FmnuConstDisable = popConst->addAction(QStringLiteral("無効にする(&S)"), this, [this] { ui::guarded([this] { mnuConstDisableClick(); }); });
  // A right-click first selects the item under the cursor, so popConstPopup enables the menu items
  // for that item and not for the previous one.
  connect(FlstConst, &QWidget::customContextMenuRequested, this, [this, popConst](const QPoint& p) {
    if (QTreeWidgetItem* it = FlstConst->itemAt(p)) FlstConst->setCurrentItem(it);
    popConstPopup();
    popConst->popup(FlstConst->viewport()->mapToGlobal(p));
  });
  connect(FlstConst, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { mnuConstOpenClick(); }); });
  Fspl1->addWidget(FgrdColumn);
  Fspl1->addWidget(FpnlConst);
  // The grid takes two thirds of the splitter's height and the constraint panel one third.
  Fspl1->setStretchFactor(0, 2);
  Fspl1->setStretchFactor(1, 1);
  v->addWidget(Fspl1, 1);
}

void TfrmTable::buildLowerPages() {
  auto page = [](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
  };
  // A frame taller than the window scrolls inside its page instead of
  // stretching the whole window.
  auto scrolled = [](QWidget* pageWidget, QWidget* frame) {
    auto* sa = new QScrollArea(pageWidget);
    sa->setFrameShape(QFrame::NoFrame);
    sa->setWidgetResizable(true);
    sa->setWidget(frame);
    pageWidget->layout()->addWidget(sa);
  };
  FtabData = page("tabData");
  FfraTabData = new TfraTabData(OwnerForm() ? OwnerForm() : nullptr, FtabData);
  FtabData->layout()->addWidget(FfraTabData);
  FtabStorage = page("tabStorage");
  FfraStorage = new TfraStorage(this, FtabStorage);
  scrolled(FtabStorage, FfraStorage);
  // Storage edits made while loading are not the user's, so they do not mark the window modified.
  connect(FfraStorage, &TfraStorage::changed, this, [this] {
    if (!Loading()) SetModifiedByUser();
  });
  pagObject()->addTab(FtabData, QStringLiteral("データ"));
  pagObject()->addTab(FtabStorage, QStringLiteral("領域情報"));
  AddGrantPage(true);
  AddCrossPage();
  FtabInMemory = page("tabInMemory");
  FfraInMemory = new TfraInMemory(this, FtabInMemory);
  scrolled(FtabInMemory, FfraInMemory);
  // These callbacks read the window's current state each time they are called, not a copy made
  // here.
  FfraInMemory->SetSourcePageActive([this] { return pagObject()->currentWidget() == tabSource(); });
  FfraInMemory->SetNameSource([this](QString& schema, QString& name) {
    schema = SchemaText();
    name = NameText();
  });
  FfraInMemory->SetColumnSource([this] {
    QList<QStringList> rows;
    // Gives one list per column row, without the header and entry rows, holding the cells from the
    // name column to the last, so the key box is left out.
    for (int r = 1; r < FgrdColumn->RowCount() - 1; ++r) {
      QStringList row;
      for (int c = tgcName; c < tgcCount; ++c) row << FgrdColumn->Cells(c, r);
      rows << row;
    }
    return rows;
  });
  pagObject()->addTab(FtabInMemory, QStringLiteral("IM列ストア"));
}

// ---------------------------------------------------------------------------
// Construction and load

void TfrmTable::BeforeStart() {
  // The in-memory tab is shown only when the owner reports a DBVerEx of at least 12010002.
  if (FDefTopRecord > 0) FfraTabData->txtRecord()->setText(QString::number(FDefTopRecord));
  kxOption.flgCallFromTbl = false;
  if (IObjectListWindow* o = OwnerLink())
    pagObject()->setTabVisible(pagObject()->indexOf(FtabInMemory), o->DBVerEx() >= 12010002);
}

// Any open mode not listed starts on the definition page.
QWidget* TfrmTable::FirstPage(int openMode) const {
  switch (openMode) {
    case omSource: return tabSource();
    case omData: return FtabData;
    case omCross: return tabCross();
    case omGrant: return tabGrant();
    default: return tabDefine();
  }
}

// A new table has no rows, grants or cross references yet, so those pages are hidden until it
// exists.
void TfrmTable::IsNewChanged() {
  for (QWidget* t : {FtabData, tabGrant(), tabCross()}) pagObject()->setTabVisible(pagObject()->indexOf(t), !IsNew());
}

// Copies the attribute fields by position into a storage segment. Fields 0 (the comment), 17 and
// 18 are not taken here. Flags compare exact texts: for example, Field(15) == "YES" gives logging,
// and any other text leaves it off.
void TfrmTable::writeAttributes(const TableAttributes& a) {
  StorageSegment seg;
  seg.cluster = a.Field(1);
  seg.pctFree = a.Field(2);
  seg.pctUsed = a.Field(3);
  seg.iniTrans = a.Field(4);
  seg.maxTrans = a.Field(5);
  seg.tablespace = a.Field(6);
  seg.initialBytes = a.Field(7);
  seg.nextBytes = a.Field(8);
  seg.minExtents = a.Field(9);
  seg.maxExtents = a.Field(10);
  seg.pctIncrease = a.Field(11);
  seg.freeLists = a.Field(12).trimmed();
  seg.freeListGroups = a.Field(13).trimmed();
  seg.bufferPool = a.Field(14).trimmed();
  seg.logging = a.Field(15) == QLatin1String("YES");
  seg.cache = a.Field(16).trimmed() == QLatin1String("Y");
  seg.rowMovement = a.Field(19) == QLatin1String("ENABLED");
  seg.isIOT = a.Field(20) == QLatin1String("IOT");
  seg.compress = a.Field(21) == QLatin1String("ENABLED");
  // An object table's field 17 is its type owner: its rows end with the transaction.
  seg.duration = a.typeName.isEmpty() ? a.Field(17) : QString();
  FfraStorage->SetSegment(seg);
  FfraStorage->SetIsIOT(seg.isIOT);
}

// Loads the attributes, columns, tree and, when needed, the source into the widgets and resets the
// saved baseline. Done's destructor ends loading, clears the modified flag and updates the actions
// on every way out, including the early return in text mode and any exception.
void TfrmTable::ShowDefine() {
  ui::WaitCursor wait;
  SetLoading(true);
  struct Done {
    TfrmTable* w;
    ~Done() {
      w->SetLoading(false);
      w->SetModified(false);
      w->UpdateActions();
    }
  } done{this};
  FNestedFlag = false;
  const QString schema = SchemaText(), name = NameText();
  FfraStorage->Init(schema, name, IsNew());
  TableContext ctx = context();
  // The loader also gets the owner's DBA mode flag; without an owner the flag is false.
  TableLoader loader(Connection(), ctx, OwnerLink() && OwnerLink()->DBAMODE());
  TableModel m;
  m.ctx = ctx;
  m.schema = schema;
  m.name = name;
  m.isNew = IsNew();
  FWarnings.clear();
  if (!IsNew()) {
    TableAttributes a;
    // When the attributes cannot be read, the message is shown unless the window is in text mode,
    // and Abort follows in both cases.
    if (!loader.LoadAttributes(schema, name, a)) {
      if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
      Abort();
    }
    FTypeSchema = a.typeSchema;
    FTypeName = a.typeName;
    FtxtComment->setText(a.Field(0));
    writeAttributes(a);
    FfraStorage->ShowDefine();
    QString semantics;
    {
      db::Query q(Connection());
      // The length semantics are read in their own scope, so the query is finished before the
      // columns are loaded with that value.
      semantics = GetNLSLengthSemantics(q);
    }
    loader.LoadColumns(schema, name, semantics, m);
    // Kept for the source build below, which loads nested tables only when this flag is set.
    FNestedFlag = m.nestedFlag;
  } else {
    FtxtComment->setText(QString());
    m.columns.Clear();
    FfraStorage->ShowDefine();
  }
  QStringList primary;
  // The tree is loaded for a new table too. The primary key's column names come back in primary.
  loader.LoadTree(schema, name, m, primary);
  FTree = m.tree;
  FPrimary = primary;
  for (int r = 1; r < m.columns.RowCount() - 1; ++r)
    if (FPrimary.contains(m.columns.Cell(tgcName, r))) m.columns.SetCell(tgcKey, r, QStringLiteral("1"));
  setGridFromModel(m);
  fillTree();
  // The comment, storage, grid and row snapshots taken here are the baseline. grdColumnSetEditText
  // compares edits with FSavedRows, and copyGridToModel hands those rows to the ALTER script as
  // the saved state.
  FtxtComment->Save();
  FSavedComment = FtxtComment->text();
  FfraStorage->Save();
  FgrdColumn->Save();
  FSavedRows.clear();
  for (const TableColumnRow& r : m.columns.rows) FSavedRows.append(r.cells);

  // The in-memory frame is filled only when its tab can be seen or the window is in text mode, the
  // same test CurrentModel uses.
  if (pagObject()->isTabVisible(pagObject()->indexOf(FtabInMemory)) || SourceMode == smText)
    FfraInMemory->ShowData(TObjectType::TABLE, schema, name, QString(), QString(), GTIMPTInf{}, IsNew());
  FLobs.clear();
  FNested.clear();
  // The source is built only when it will be seen or in text mode. LOBs and nested tables are
  // loaded only for an existing table with dbVer of at least 80000, into a side model, and kept in
  // members so that CurrentModel carries them.
  if (pagObject()->currentWidget() == tabSource() || SourceMode == smText) {
    if (!IsNew() && ctx.dbVer >= 80000) {
      TableModel lm;
      loader.LoadLobs(schema, name, lm);
      FLobs = lm.lobs;
      if (FNestedFlag) {
        loader.LoadNested(schema, name, lm);
        FNested = lm.nested;
      }
    }
    QStringList s;
    // Warnings about parts left out of the CREATE collect in FWarnings.
    GetSourceCreate(CurrentModel(), s, &FWarnings);
    txtSQL()->SetText(s.join(QLatin1Char('\n')));
    // Clearing the undo history keeps the loaded text from being undone into an empty editor; the
    // cursor goes to the start.
    txtSQL()->EditorUndoObj().Clear();
    txtSQL()->SetRowCol(0, 0);
  }
  // Text mode needs no grant or cross data.
  if (SourceMode == smText) return;
  if (pagObject()->currentWidget() == tabGrant()) fraGrant()->ShowData(schema, name);
  if (pagObject()->currentWidget() == tabCross()) fraCross()->ShowData(schema, name);
}

// The data page queries with the grid's current column names and types, so the query follows
// columns added or renamed but not yet saved.
void TfrmTable::PageShown() {
  QWidget* page = pagObject()->currentWidget();
  if (page == FtabData && !IsNew()) {
    QList<TabDataColumn> cols;
    for (int r = 1; r < FgrdColumn->RowCount() - 1; ++r)
      if (!FgrdColumn->Cells(tgcName, r).isEmpty())
        cols.append({FgrdColumn->Cells(tgcName, r), FgrdColumn->Cells(tgcType, r)});
    FfraTabData->SetTable(SchemaText(), NameText(), cols);
    FfraTabData->Run();
  }
}

// For a CREATE script the frame is told, for this one call, that the object is new and forced. The
// window's real IsNew state and force off are then restored, so later ALTER scripts are
// unaffected.
void TfrmTable::inMemorySource(QStringList& lines, bool create) {
  if (create) {
    FfraInMemory->SetIsNewObj(true);
    FfraInMemory->SetIsForce(true);
  }
  FfraInMemory->GetSource(lines);
  if (create) {
    FfraInMemory->SetIsNewObj(IsNew());
    FfraInMemory->SetIsForce(false);
  }
}

// Row 0, the header, is left as it is. The load position goes into the name cell's object, with 0
// as an empty value, and the identity flag into the default cell's object, present only when true.
void TfrmTable::setGridFromModel(const TableModel& m) {
  const int rows = m.columns.RowCount();
  FgrdColumn->SetRowCount(rows);
  for (int r = 1; r < rows; ++r) {
    for (int c = 0; c < tgcCount; ++c) FgrdColumn->SetCells(c, r, m.columns.Cell(c, r));
    FgrdColumn->SetObjects(tgcName, r, m.columns.LoadPos(r) ? QVariant(m.columns.LoadPos(r)) : QVariant());
    FgrdColumn->SetObjects(tgcDefault, r, m.columns.Identity(r) ? QVariant(true) : QVariant());
  }
}

// Takes every grid row from 1 to the entry row. An empty object reads as load position 0 and
// identity false, so an inserted row counts as a new column.
void TfrmTable::copyGridToModel(TableModel& m) const {
  m.columns.rows.clear();
  for (int r = 1; r < FgrdColumn->RowCount(); ++r) {
    TableColumnRow row;
    for (int c = 0; c < tgcCount; ++c) row.cells[c] = FgrdColumn->Cells(c, r);
    row.loadPos = FgrdColumn->Objects(tgcName, r).toInt();
    row.identity = FgrdColumn->Objects(tgcDefault, r).toBool();
    m.columns.rows.append(row);
  }
  m.columns.saved = FSavedRows;
}

// A fresh model on every call. m.frame points into the storage frame and the inMemory callback
// captures this, so the model is valid only while the window lives.
TableModel TfrmTable::CurrentModel() const {
  TableModel m;
  m.ctx = context();
  m.schema = SchemaText();
  m.name = NameText();
  m.isNew = IsNew();
  m.typeSchema = FTypeSchema;
  m.typeName = FTypeName;
  m.comment = FtxtComment->text();
  m.savedComment = FSavedComment;
  m.copySchema = CopySchema;
  m.copyTable = CopyTable;
  m.copyIndex = CopyIndex;
  copyGridToModel(m);
  m.tree = FTree;
  const StorageModel& st = storage();
  m.storage.storageType = st.storageType.text;
  m.storage.savedStorageType = st.storageType.savedText;
  m.storage.blockChain = st.blockChain;
  m.storage.tbsNull = st.cmbTBS.IsNull();
  m.storage.compressChanged = st.chkCompress.IsChanged();
  m.storage.compressChecked = st.chkCompress.checked;
  m.frame = &st;
  if (pagObject()->isTabVisible(pagObject()->indexOf(FtabInMemory)) || SourceMode == smText)
    m.inMemory = [this](QStringList& lines, bool create) { const_cast<TfrmTable*>(this)->inMemorySource(lines, create); };
  m.nestedFlag = FNestedFlag;
  m.lobs = FLobs;
  m.nested = FNested;
  return m;
}

// Three roots in a fixed order: constraints, indexes, triggers. Each entry's root field indexes
// this array, so it must be 0, 1 or 2, and mnuConstNewClick relies on the same order.
void TfrmTable::fillTree() {
  FlstConst->clear();
  auto* roots = new TkxTreeNode*[3];
  const QString names[3] = {QStringLiteral("CONSTRAINT"), QStringLiteral("INDEX"), QStringLiteral("TRIGGER")};
  const int images[3] = {kTableImgConstraint, kTableImgIndex, kTableImgTrigger};
  for (int i = 0; i < 3; ++i) {
    roots[i] = new TkxTreeNode(FlstConst);
    roots[i]->SetText(names[i]);
    roots[i]->setIcon(0, app::MainImage(images[i]));
  }
  for (int i = 0; i < FTree.entries.size(); ++i) {
    const TableTreeEntry& e = FTree.entries[i];
    auto* n = new TkxTreeNode(roots[e.root]);
    n->SetText(e.name);
    n->SetSubItems(e.sub);
    n->setIcon(0, app::MainImage(e.image));
    // The entry's position in FTree.entries is stored so that selectedEntry can find it again
    // after a click.
    n->setData(0, Qt::UserRole, i);
  }
  for (int i = 0; i < 3; ++i) roots[i]->setExpanded(true);
  // Only the pointer array is freed; the nodes belong to the tree widget.
  delete[] roots;
}

// Reloads only the tree and the primary key, leaving the grid and any unsaved edits alone; used
// after a tree statement.
void TfrmTable::ShowConst() {
  TableLoader loader(Connection(), context(), OwnerLink() && OwnerLink()->DBAMODE());
  TableModel m;
  m.isNew = IsNew();
  QStringList primary;
  loader.LoadTree(SchemaText(), NameText(), m, primary);
  FTree = m.tree;
  FPrimary = primary;
  fillTree();
}

// ---------------------------------------------------------------------------
// Pages, revert, layout

void TfrmTable::ChangesDiscarded() { FfraStorage->InitObjInf(); }

// May be called before the widgets exist; it then does nothing. Print, Save and data generation
// need an existing and unmodified table.
void TfrmTable::UpdateEditorActions() {
  if (!FactMove || !FgrdColumn || !FfraStorage) return;
  actDelete()->setEnabled(!IsNew() && pagObject()->currentWidget() != FtabData);
  FactDataGenerate->setEnabled(!IsNew() && !Modified() && app::HasDataGenerate());
  FactPrint->setEnabled(!Modified() && !IsNew());
  FactSave->setEnabled(!Modified() && !IsNew());
  {
    const StorageModel& st = storage();
    QWidget* inner = FfraStorage->ActivePage();
    const TStorageType t = FfraStorage->ActiveStorageType();
    // A move applies only to storage edits: the window must be modified on the storage page with
    // the storage type unchanged, not on the cluster, temporary or external page, not for a
    // blockchain table, and not for a range or list partitioning with a hybrid change.
    FactMove->setEnabled(Modified() && pagObject()->currentWidget() == FtabStorage && !st.storageType.IsChanged() &&
                         inner != FfraStorage->tabCluster() && inner != FfraStorage->tabTemporary() &&
                         inner != FfraStorage->tabExternal() && !FfraStorage->IsBlockChain() &&
                         !((t == TStorageType::ptRange || t == TStorageType::ptList) && FfraStorage->IsChangeHybrid()));
  }
  const int row = FgrdColumn->Row();
  // With five rows (header, three columns, entry row), up is enabled on rows 2 and 3 and down on
  // rows below 3.
  FactColUp->setEnabled(row > 1 && row < FgrdColumn->RowCount() - 1);
  FactColDown->setEnabled(row < FgrdColumn->RowCount() - 2);
}

void TfrmTable::resizeEvent(QResizeEvent* e) {
  TkxForm::resizeEvent(e);
  // The comment column takes what the other columns leave.
  int rest = FgrdColumn->viewport()->width();
  for (int c = 0; c < tgcComment; ++c) rest -= FgrdColumn->columnWidth(c);
  // The comment column gets what is left minus 25, but at least 120. For a 900-pixel viewport the
  // other columns' default 640 pixels leave 260, so it gets 235.
  FgrdColumn->setColumnWidth(tgcComment, rest - 25 < 0 ? 120 : qMax(120, rest - 25));
}

// The constraint panel keeps its saved height, and the grid gets the rest, at least 50. With a
// saved height of 150 and a splitter 400 high, the sizes become 250 and 150. An unsized splitter
// is treated as 400 high.
void TfrmTable::LoadLayout() {
  TfrmObjectEditor::LoadLayout();
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TABLE"), true)) {
    const int h = r.GetInteger(QStringLiteral("ConstHeight"), -1);
    if (h > 0 && Fspl1) {
      const int total = Fspl1->height() > 0 ? Fspl1->height() : 400;
      Fspl1->setSizes({qMax(50, total - h), h});
    }
    r.CloseKey();
  }
}

void TfrmTable::SaveLayout() {
  TfrmObjectEditor::SaveLayout();
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TABLE"), true)) {
    // The constraint panel's height is read back by LoadLayout as ConstHeight.
    r.WriteInteger(QStringLiteral("ConstHeight"), FpnlConst->height());
    r.CloseKey();
  }
}

// ---------------------------------------------------------------------------
// Column grid

void TfrmTable::grdColumnSetEditText(int col, int row, const QString& value) {
  // Events raised while the model is being written into the grid are ignored.
  if (Loading()) return;
  const int last = FgrdColumn->RowCount() - 1;
  // Typing into the entry row turns it into a new column without a load position and appends a
  // fresh empty entry row.
  if (row == last && !value.isEmpty()) {
    // The entry row becomes a new column; a new entry row follows.
    FgrdColumn->SetObjects(tgcName, row, QVariant());
    FgrdColumn->SetRowCount(FgrdColumn->RowCount() + 1);
    for (int c = 0; c < tgcCount; ++c) FgrdColumn->SetCells(c, FgrdColumn->RowCount() - 1, QString());
  }
  // Choosing a type outside the sized types clears the size; for example, DATE empties a size of
  // 10.
  if (col == tgcType && !tableSizedTypes().contains(value)) FgrdColumn->SetCells(tgcSize, row, QString());
  // A key column must be mandatory: checking the key checks not null, and unchecking not null on a
  // key row checks it again.
  if (col == tgcKey && value == QLatin1String("1")) FgrdColumn->SetCells(tgcNotNull, row, QStringLiteral("1"));
  if (col == tgcNotNull && value != QLatin1String("1") && FgrdColumn->Cells(tgcKey, row) == QLatin1String("1"))
    FgrdColumn->SetCells(tgcNotNull, row, QStringLiteral("1"));
  // From 12.0 a DEFAULT ON NULL column is mandatory by its default: its box stays as it is.
  if (col == tgcNotNull && OwnerLink() && OwnerLink()->DBVer() >= 120000 && IsOnNullDefault(FgrdColumn->Cells(tgcDefault, row)))
    FgrdColumn->SetCells(tgcNotNull, row, value == QLatin1String("1") ? QString() : QStringLiteral("1"));
  // Grid row r is saved row r-1, compared by position. Rows beyond the saved ones compare with an
  // empty text; for example, typing "ID" into row 4 when three rows were saved marks the window
  // modified. A change back to the saved text does not clear the flag.
  const QString saved = row - 1 < FSavedRows.size() ? FSavedRows[row - 1].value(col) : QString();
  if (FgrdColumn->Cells(col, row) != saved) SetModifiedByUser();
}

// On the header or with no current row the column goes in at row 1. The empty object marks it as a
// new column, and the cursor moves to its name cell.
void TfrmTable::btnColInsertClick() {
  const int row = qMax(1, FgrdColumn->Row());
  FgrdColumn->InsertRow(row);
  for (int c = 0; c < tgcCount; ++c) FgrdColumn->SetCells(c, row, QString());
  FgrdColumn->SetObjects(tgcName, row, QVariant());
  FgrdColumn->SetCurrent(tgcName, row);
  FgrdColumn->setFocus();
  SetModifiedByUser();
}

// The header and the entry row cannot be deleted.
void TfrmTable::btnColDeleteClick() {
  const int row = FgrdColumn->Row();
  if (row < 1 || row >= FgrdColumn->RowCount() - 1) return;
  FgrdColumn->DeleteRow(row);
  SetModifiedByUser();
}

// Only column rows below the first move up; the header and the entry row never move.
void TfrmTable::actColUpExecute() {
  const int row = FgrdColumn->Row();
  if (!(row > 1 && row < FgrdColumn->RowCount() - 1)) return;
  FgrdColumn->MoveRow(row, row - 1);
  FgrdColumn->SetCurrent(FgrdColumn->Col(), row - 1);
  SetModifiedByUser();
}

void TfrmTable::actColDownExecute() {
  const int row = FgrdColumn->Row();
  // A column row moves down only while another column row lies below it, so the entry row stays
  // last.
  if (!(row >= 1 && row < FgrdColumn->RowCount() - 2)) return;
  FgrdColumn->MoveRow(row, row + 1);
  FgrdColumn->SetCurrent(FgrdColumn->Col(), row + 1);
  SetModifiedByUser();
}

// Searches the name column for the search box's text, starting from the current row.
void TfrmTable::btnFindClick() { FindInGridColumn(FtxtFind, FgrdColumn, tgcName, FgrdColumn->Row()); }

// ---------------------------------------------------------------------------
// Commands

QString TfrmTable::DeleteStatement() const {
  return QStringLiteral("DROP TABLE ") + QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
}

// Each option pairs a caption with its clause text. PURGE is offered only from version value
// 100000.
QList<TfrmObjectEditor::DeleteOption> TfrmTable::DeleteOptions() const {
  QList<DeleteOption> options{{QStringLiteral("CASCADE CONSTRAINTS オプション"), QStringLiteral(" CASCADE CONSTRAINTS")}};
  if (DBVer() >= 100000) options.append({QStringLiteral("PURGE オプション"), QStringLiteral(" PURGE")});
  return options;
}

void TfrmTable::BuildCreate(QStringList& s) { GetSourceCreate(CurrentModel(), s); }

// Asks for the move options, takes the storage frame's move script, adds index rebuilds as chosen
// or confirmed, shows a preview and runs the script, then reloads the pages.
void TfrmTable::actMoveExecute() {
  QDialog d(this);
  d.setObjectName(QStringLiteral("frmMoveOption"));
  d.setWindowTitle(ui::applicationTitle());
  d.resize(360, 230);
  auto* v = new QVBoxLayout(&d);
  v->addWidget(new QLabel(QStringLiteral("移動オプションを選択してください\r\n\r\n").trimmed(), &d));
  auto* chkMoveOnline = new QCheckBox(QStringLiteral("オンラインで移動する"), &d);
  chkMoveOnline->setObjectName(QStringLiteral("chkMoveOnline"));
  // Online moving is offered only for an index-organized table; for any other table the box is
  // hidden and its state is ignored.
  const bool iot = storage().storageType.text == StorageTypeCaption(TStorageType::ptIndexOrganized);
  chkMoveOnline->setVisible(iot);
  v->addWidget(chkMoveOnline);
  auto* lblIndexMove = new QLabel(QStringLiteral("インデックスの再構築"), &d);
  lblIndexMove->setObjectName(QStringLiteral("lblIndexMove"));
  v->addWidget(lblIndexMove);
  QRadioButton* radios[3];
  const QString captions[3] = {QStringLiteral("移動する(非オンライン)"), QStringLiteral("移動する(オンライン)"),
                               QStringLiteral("移動しない")};
  for (int i = 0; i < 3; ++i) {
    radios[i] = new QRadioButton(captions[i], &d);
    radios[i]->setObjectName(QStringLiteral("CmbIndexMove") + QString::number(i));
  }
  // The radios are listed in reverse, with "do not rebuild" first and checked by default.
  for (int i : {2, 1, 0}) v->addWidget(radios[i]);
  radios[2]->setChecked(true);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  v->addWidget(bb);
  if (ui::execDialog(d) != QDialog::Accepted) return;
  const bool online = iot && chkMoveOnline->isChecked();
  QStringList script;
  FfraStorage->GetSourceAlterM(script, online);
  if (script.isEmpty()) {
    AppMessageBox(QStringLiteral("移動と同時に変更できる箇所が見つかりませんでした。"), ui::MB_ICONINFORMATION);
    return;
  }
  // Every statement of the script must end with a "/" line.
  if (script.last() != QLatin1String("/")) script << QStringLiteral("/");
  // 0 rebuilds offline, 1 rebuilds online, -1 rebuilds nothing.
  int rebuild = radios[0]->isChecked() ? 0 : radios[1]->isChecked() ? 1 : -1;
  // Every index of the table, those of its keys too: a move leaves them unusable.
  QStringList indexes;
  {
    db::Query q(Connection());
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL(QStringLiteral("SELECT OWNER, INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                            "ORDER BY INDEX_NAME"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
    q.paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
    q.open();
    // Each index name is written as quoted owner.name, ready for ALTER INDEX.
    for (; !q.eof(); q.next()) indexes << QuoteName(q.field(0).asString()) + QStringLiteral(".") + QuoteName(q.field(1).asString());
    q.close();
  }
  // When no rebuild was chosen, the move is offline and the table has indexes, the user is asked
  // once more; Yes selects an offline rebuild.
  if (rebuild < 0 && !online && !indexes.isEmpty() &&
      AppMessageBox(QStringLiteral("移動したテーブルのインデックスは使用できなくなります(UNUSABLE)。\nインデックスを再構築しますか？"),
                    ui::MB_ICONWARNING | ui::MB_YESNO) == ui::IDYES)
    rebuild = 0;
  if (rebuild >= 0)
    for (const QString& ix : indexes)
      script << QStringLiteral("ALTER INDEX ") + ix + QStringLiteral(" REBUILD") + (rebuild == 1 ? QStringLiteral(" ONLINE") : QString())
             << QStringLiteral("/");
  // Nothing runs when the preview is cancelled.
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;
  sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script);
  pagObjectChange();
}

void TfrmTable::actSaveExecute() { SaveScriptAs(); }

void TfrmTable::actPrintExecute() { PrintScript(); }

// ---------------------------------------------------------------------------
// The tree's commands

const TableTreeEntry* TfrmTable::selectedEntry() const {
  QTreeWidgetItem* it = FlstConst->currentItem();
  if (!it || !it->parent()) return nullptr;
  const int i = it->data(0, Qt::UserRole).toInt();
  return i >= 0 && i < FTree.entries.size() ? &FTree.entries[i] : nullptr;
}

// Every item starts disabled. New needs any item, a root or an entry; Open and Delete need an
// entry. Index visibility needs version value 110000, and constraints and triggers are judged by
// their ENABLED or DISABLED status.
void TfrmTable::popConstPopup() {
  for (QAction* a : {FmnuConstOpen, FmnuConstDelete, FmnuConstNew, FmnuConstEnable, FmnuConstDisable}) a->setEnabled(false);
  if (IsNew()) return;
  QTreeWidgetItem* it = FlstConst->currentItem();
  if (!it) return;
  FmnuConstNew->setEnabled(true);
  const TableTreeEntry* e = selectedEntry();
  if (!e) return;
  FmnuConstOpen->setEnabled(true);
  FmnuConstDelete->setEnabled(true);
  const bool index = e->root == ttIndex;
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  if (index) {
    FmnuConstEnable->setEnabled(ver >= 110000 && e->Status() != QLatin1String("VISIBLE"));
    FmnuConstDisable->setEnabled(ver >= 110000 && e->Status() != QLatin1String("INVISIBLE"));
  } else {
    FmnuConstEnable->setEnabled(e->Status() != QLatin1String("ENABLED"));
    FmnuConstDisable->setEnabled(e->Status() != QLatin1String("DISABLED"));
  }
}

// Indexes and triggers are opened under their own owner, and constraints under the table's schema.
void TfrmTable::mnuConstOpenClick() {
  const TableTreeEntry* e = selectedEntry();
  if (IsNew() || !e || !OwnerLink()) return;
  if (e->root == ttIndex)
    OwnerLink()->OpenObject(46, e->Owner(), e->name, kxOption.OpenMode, false, 0);
  else if (e->root == ttTrigger)
    OwnerLink()->OpenObject(57, e->Owner(), e->name, kxOption.OpenMode, false, 0);
  else
    OwnerLink()->OpenObject(66, SchemaText(), e->name, kxOption.OpenMode, false, 0);
}

void TfrmTable::mnuConstNewClick() {
  QTreeWidgetItem* it = FlstConst->currentItem();
  if (IsNew() || !it || !OwnerLink()) return;
  // The top-level position of the item's root picks the kind of the new object: position 1,
  // position 2 or any other.
  QTreeWidgetItem* root = it->parent() ? it->parent() : it;
  const int idx = FlstConst->indexOfTopLevelItem(root);
  OwnerLink()->NewObject(idx == 1 ? 46 : idx == 2 ? 57 : 66);
}

// defaultNo makes No the default button. After the statement the done message, if any, is shown
// and the tree is reloaded.
void TfrmTable::runTreeStatement(const QString& question, const QString& sql, const QString& done, bool defaultNo) {
  if (AppMessageBox(question, ui::MB_ICONQUESTION | ui::MB_YESNO | (defaultNo ? ui::MB_DEFBUTTON2 : 0u)) != ui::IDYES)
    return;
  {
    ui::WaitCursor wait;
    OwnerLink()->ExecuteSQL(sql);
  }
  if (!done.isEmpty()) AppMessageBox(done, ui::MB_ICONINFORMATION);
  ShowConst();
}

void TfrmTable::mnuConstDeleteClick() {
  const TableTreeEntry* e = selectedEntry();
  if (!IsNew() && e) {
    // The entry is copied because ShowConst replaces FTree during runTreeStatement, leaving the
    // pointer e invalid.
    const TableTreeEntry entry = *e;
    const QString table = QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
    if (entry.root == ttIndex)
      runTreeStatement(QStringLiteral("インデックスを削除しますか？"),
                       QStringLiteral("DROP INDEX ") + QuoteName(entry.Owner()) + QStringLiteral(".") + QuoteName(entry.name),
                       QStringLiteral("インデックスが削除されました。"), true);
    else if (entry.root == ttTrigger)
      runTreeStatement(QStringLiteral("トリガーを削除しますか？"),
                       QStringLiteral("DROP TRIGGER ") + QuoteName(entry.Owner()) + QStringLiteral(".") + QuoteName(entry.name),
                       QStringLiteral("トリガーが削除されました。"), true);
    else
      runTreeStatement(QStringLiteral("制約を削除しますか？"),
                       QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP CONSTRAINT ") + QuoteName(entry.name),
                       QStringLiteral("制約が削除されました。"), true);
  }
  // Reload runs whether or not anything was deleted.
  Reload();
}

void TfrmTable::mnuConstEnableClick() { setEntryEnabled(true); }

void TfrmTable::mnuConstDisableClick() { setEntryEnabled(false); }

void TfrmTable::setEntryEnabled(bool on) {
  const TableTreeEntry* e = selectedEntry();
  if (IsNew() || !e) return;
  // Copied for the same reason as in mnuConstDeleteClick: the tree reload replaces FTree.
  const TableTreeEntry entry = *e;
  const QString table = QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
  const QString obj = QuoteName(entry.Owner()) + QStringLiteral(".") + QuoteName(entry.name);
  const QString verb = on ? QStringLiteral("有効") : QStringLiteral("無効");
  if (entry.root == ttIndex) {
    // Only a visible index is made invisible, and the other way round.
    if (entry.image != (on ? kTableImgIndexInvisible : kTableImgIndex)) return;
    runTreeStatement(QStringLiteral("インデックスを") + verb + QStringLiteral("にしますか？"),
                     QStringLiteral("ALTER INDEX ") + obj + (on ? QStringLiteral(" VISIBLE") : QStringLiteral(" INVISIBLE")),
                     QString(), false);
  } else if (entry.root == ttTrigger) {
    runTreeStatement(QStringLiteral("トリガーを") + verb + QStringLiteral("にしますか？"),
                     QStringLiteral("ALTER TRIGGER ") + obj + (on ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE")),
                     QString(), false);
  } else {
    runTreeStatement(QStringLiteral("制約を") + verb + QStringLiteral("にしますか？"),
                     QStringLiteral("ALTER TABLE ") + table + (on ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE")) +
                         QStringLiteral(" CONSTRAINT ") + QuoteName(entry.name),
                     QString(), false);
  }
}

void TfrmTable::SetReportList(QMenu* menu) {
  const QDir dir(TabReportFolder());
  QStringList names;
  // Report definitions are the .def files of the report folder, taken in name order by their base
  // names.
  for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.def")}, QDir::Files, QDir::Name)) names << f.completeBaseName();
  for (const QString& name : names) {
    TabReportDef def;
    QString error;
    // a definition that cannot be read, or of another kind, gets no item
    if (!ReadTabReportDef(dir.filePath(name + QStringLiteral(".def")), &def, &error) || def.type != QLatin1String("TABLE"))
      continue;
    QAction* a = menu->addAction(app::ActionImage(44), name);
    a->setObjectName(QStringLiteral("report:") + name);
    // Each item captures its own report name for ReportClick.
    connect(a, &QAction::triggered, this, [this, name] { ui::guarded([this, name] { ReportClick(name); }); });
  }
}

void TfrmTable::ReportClick(const QString& repName) {
  if (repName.isEmpty()) return;
  const QString table = txtName()->text().trimmed();
  // The extension comes from the options in lower case, or ".xlsx" when none is set, and the
  // proposed name is made unique within the last Excel folder.
  const QString ext = kxOption.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : kxOption.ExcelExt.toLower();
  const QString proposed = GetUniqueFileName(QDir(kxOption.ExcelDir).filePath(table + ext));
  QString path = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                     QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (path.isEmpty()) return;
  // A path without a known extension gets the default one appended.
  if (!IsKnownFileExt(path)) path += ext;
  if (QFileInfo(path).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  if (!OutputTabReportFile(OwnerLink(), repName, cmbSchema()->currentText().trimmed(), table, path)) return;
  AppMessageBox(QStringLiteral("ファイルが出力されました。"), ui::MB_ICONINFORMATION);
  // The folder is remembered with a trailing slash as the next proposal's folder, but only after a
  // successful output.
  kxOption.ExcelDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
}

}  // namespace kx::tables
