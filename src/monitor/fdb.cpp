/*
 * Builds and drives a tabbed database-information window covering SGA sizes with tuning
 * indicators, editable memory parameters, initialization parameters, redo log groups, version
 * banners, the alert log file and pluggable-database logging settings. ShowWindow creates the
 * window and deletes it again if L_wPdbStatus is empty afterwards; LoadCurrentPdb empties it when
 * a read fails while FCreating is set. Reload runs on refresh and on each tab change once
 * FCreating is cleared, and loads only the page in view. Memory values are snapshotted after
 * loading so typed values can be compared with loaded ones. Each database change goes through the
 * owner form's ExecuteSQL and is followed by a reload.
 */
#include "monitor/fdb.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "monitor/fdbadvice.h"
#include "monitor/fredolog.h"
#include "monitor/listoutput.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx::monitor {

namespace {

// Shown at most once per LoadSga or LoadMemory call, after every read has been tried, when any
// read raised a native database error.
const char* const kSomeRightsWarning = "権限が不足している為、一部の値は正しく表示されません。";

// Value panels are sunken, framed and auto-filled; autoFillBackground is what makes
// paintIndicator's Window colour visible. The right alignment default suits the numeric texts
// placed in them.
QLabel* boardPanel(QWidget* parent, const char* name, Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(a);
  l->setAutoFillBackground(true);
  l->setMinimumWidth(86);
  l->setMinimumHeight(20);
  l->setContentsMargins(3, 0, 3, 0);
  return l;
}

// Auto-fill lets buildSga's navy header palette paint the label background; without it only the
// text colour would change.
QLabel* caption(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setFrameShape(QFrame::StyledPanel);
  l->setAutoFillBackground(true);
  l->setMinimumHeight(20);
  return l;
}

// setCurrentText on a non-editable combo selects the matching item, so `selected` must be one of
// `items` or the first item stays current.
QComboBox* unitBox(QWidget* parent, const char* name, const QStringList& items, const QString& selected) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  c->setCurrentText(selected);
  c->setMaxVisibleItems(20);
  return c;
}

// With digitsOnly false the pattern takes digits with at most one decimal point: "1.5" and "12."
// pass, "1.2.3" is refused. Both patterns also accept an empty text, which later code reads as
// zero. The validator is parented to the edit, so it is deleted with it. Only buildMemory calls
// this, with digitsOnly false.
QLineEdit* numberEdit(QWidget* parent, const char* name, bool digitsOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAlignment(Qt::AlignRight);
  e->setValidator(new QRegularExpressionValidator(
      QRegularExpression(digitsOnly ? QStringLiteral("\\d*") : QStringLiteral("\\d*\\.?\\d*")), e));
  e->setMaximumWidth(120);
  return e;
}

// Keeps a value edit and its unit combo in the same enabled state, so a unit cannot be changed for
// a locked value.
void setPair(QLineEdit* e, QComboBox* c, bool enabled) {
  e->setEnabled(enabled);
  c->setEnabled(enabled);
}

}  // namespace

// Returns null in three cases: no owner, an existing window with the same user@database caption
// was brought forward instead, or the pluggable-database status could not be read during
// construction. Otherwise the new window is shown as a child and returned.
TfrmDB* TfrmDB::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = QStringLiteral("データベース情報 - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmDB(owner);
  if (!w->L_wPdbStatus) {
    // the current pluggable database could not be read: the window does not open
    w->MarkCloseAllowed();
    delete w;
    return nullptr;
  }
  w->ShowChild();
  return w;
}

// L_wPdbStatus is created before build and FinishCreate, so anything they trigger can read it.
// FCreating is cleared only when the status survived; until then the tab-change handler skips
// Reload. GetAlertLog runs here once so the alert page already has text before it is first opened.
TfrmDB::TfrmDB(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  // Closing deletes the window, so a pointer returned by ShowWindow is valid only until the user
  // closes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("データベース情報"));
  resize(684, 512);
  L_wPdbStatus = std::make_unique<TclsPdbStatusBase>();
  build();
  FinishCreate(1);
  if (L_wPdbStatus) {
    GetAlertLog();
    FCreating = false;
  }
}

TfrmDB::~TfrmDB() = default;

// Normal, like any value not listed, maps to the palette's Base colour. That is the colour
// buildSga gives new panels, so a reset panel looks the same as one never painted.
QColor TfrmDB::IndicatorBackground(TIndicatorColour c) {
  switch (c) {
    case TIndicatorColour::Yellow: return QColor(Qt::yellow);
    case TIndicatorColour::Red: return QColor(Qt::red);
    default: return QApplication::palette().color(QPalette::Base);
  }
}

// The colour goes into the Window role, which is what an auto-filled label paints. The colour code
// is also kept as the dynamic property "indicator".
void TfrmDB::paintIndicator(QLabel* panel, TIndicatorColour c) {
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, IndicatorBackground(c));
  panel->setPalette(p);
  panel->setProperty("indicator", int(c));
}

// Order matters: the command actions must exist on tolCmd before widgetForAction can find
// actOutput's button. InstantPopup then makes a plain click open the Excel and clipboard menu
// instead of firing actOutput itself.
void TfrmDB::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actRefresh = AddCommand("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"),
                          QStringLiteral("view-refresh"), 16);
  actSelectFolder = AddCommand("actSelectFolder", QStringLiteral("選択(&D)"), QStringLiteral("アラートログ格納フォルダを選択します。"),
                               QStringLiteral("folder-open"), 17);
  actOutput = AddCommand("actOutput", QStringLiteral("出力(&O)"), QString(), QStringLiteral("document-save"), 36);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), QStringLiteral("application-exit"), 42);
  actOutputExcel = MakeAction("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), QStringLiteral("x-office-spreadsheet"), 44);
  actOutputClipboard = MakeAction("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), QStringLiteral("edit-copy"), 21);
  auto* popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  actOutput->setMenu(popOutput);
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) b->setPopupMode(QToolButton::InstantPopup);
  // This window has no option toolbar, so the one BuildHeader creates stays hidden.
  tolOption->hide();

  pagDB = new QTabWidget(this);
  pagDB->setObjectName(QStringLiteral("pagDB"));
  tabSGA = buildSga();
  tabMemory = buildMemory();
  tabParam = buildParam();
  tabLogFile = buildLogFile();
  tabVersion = new QWidget(this);
  tabVersion->setObjectName(QStringLiteral("tabVersion"));
  {
    auto* v = new QVBoxLayout(tabVersion);
    lstVersion = new QListWidget(tabVersion);
    lstVersion->setObjectName(QStringLiteral("lstVersion"));
    v->addWidget(lstVersion);
  }
  tabAlertLog = new QWidget(this);
  tabAlertLog->setObjectName(QStringLiteral("tabAlertLog"));
  {
    auto* v = new QVBoxLayout(tabAlertLog);
    txtLog = new QPlainTextEdit(tabAlertLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(txtLog);
  }
  tabPdb = buildPdb();
  pagDB->addTab(tabSGA, QStringLiteral("ＳＧＡ"));
  pagDB->addTab(tabMemory, QStringLiteral("メモリ"));
  pagDB->addTab(tabParam, QStringLiteral("初期化ﾊﾟﾗﾒｰﾀ"));
  pagDB->addTab(tabLogFile, QStringLiteral("ログファイル"));
  pagDB->addTab(tabVersion, QStringLiteral("バージョン情報"));
  pagDB->addTab(tabAlertLog, QStringLiteral("アラート情報"));
  pagDB->addTab(tabPdb, QStringLiteral("プラガブル"));
  pagDB->setCurrentWidget(tabSGA);
  lay->addWidget(pagDB, 1);

  // While FCreating is set, switching tabs only updates the actions and does not query the
  // database. After that, each tab change reloads the page that became current.
  connect(pagDB, &QTabWidget::currentChanged, this, [this] {
    if (!FCreating) ui::guarded([this] { Reload(this); });
    UpdateActions();
  });
  // Refresh reloads only the current page, like a tab change.
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actSelectFolder, &QAction::triggered, this, [this] { ui::guarded([this] { actSelectFolderExecute(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actOutputClipboard, &QAction::triggered, this, [this] { ui::guarded([this] { actOutputClipboardExecute(); }); });
  connect(actOutputExcel, &QAction::triggered, this, [this] { ui::guarded([this] { actOutputExcelExecute(); }); });
}

// The grid has size columns 0-2 and indicator columns 3-6. Each row is the row counter's current
// value, and the counter is advanced only after that row's indicator block has been placed at the
// same row.
QWidget* TfrmDB::buildSga() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tabSGA"));
  auto* g = new QGridLayout(page);
  g->setHorizontalSpacing(2);
  g->setVerticalSpacing(2);
  auto* head1 = caption(page, QStringLiteral(" 領域名・サイズ(MB)"));
  auto* head2 = caption(page, QStringLiteral("チューニング指標"));
  for (QLabel* h : {head1, head2}) {
    h->setAlignment(Qt::AlignCenter);
    QPalette p = h->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    h->setPalette(p);
  }
  g->addWidget(head1, 0, 0, 1, 3);
  g->addWidget(head2, 0, 3, 1, 4);
  int row = 1;
  // a row: caption (col 1 inside the shared pool, col 0 otherwise), size, indicator block
  const auto addRow = [&](const QString& text, QLabel*& size, const char* sizeName, bool inPool) {
    auto* c = caption(page, text);
    if (inPool) g->addWidget(c, row, 1);
    else g->addWidget(c, row, 0, 1, 2);
    size = boardPanel(page, sizeName);
    g->addWidget(size, row, 2);
  };
  // Each (QLabel**, name) pair writes the new panel into the member it points at, so the members
  // exist once this returns. hintOut is passed only for the DB buffer row, so that Reload can
  // rewrite that hint later.
  const auto indicator = [&](const QString& title, std::initializer_list<std::pair<QLabel**, const char*>> values,
                             const QString& hint, QLabel** hintOut = nullptr) {
    auto* box = new QWidget(page);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(2, 0, 2, 0);
    v->setSpacing(1);
    auto* h = new QHBoxLayout;
    h->setSpacing(2);
    auto* t = new QLabel(title, box);
    t->setMinimumWidth(170);
    h->addWidget(t);
    for (const auto& [panel, name] : values) {
      *panel = boardPanel(box, name);
      QPalette pp = (*panel)->palette();
      // New value panels start on the Base colour, the same as TIndicatorColour::Normal, so
      // LoadSga's reset paints them the same.
      pp.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
      (*panel)->setPalette(pp);
      h->addWidget(*panel);
    }
    h->addStretch(1);
    v->addLayout(h);
    auto* hl = new QLabel(hint, box);
    QPalette p = hl->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 160));
    hl->setPalette(p);
    v->addWidget(hl);
    if (hintOut) *hintOut = hl;
    g->addWidget(box, row, 3, 1, 4);
  };
  addRow(QStringLiteral(" Fixed "), pnlFixed, "pnlFixed", false);
  ++row;
  // poolTop marks the first shared-pool row so the vertical pool caption can span every pool row.
  const int poolTop = row;
  addRow(QStringLiteral("ﾗｲﾌﾞﾗﾘｷｬｯｼｭ "), pnlLibrary, "pnlLibrary", true);
  indicator(QStringLiteral("要求数，再読込数，ﾋｯﾄ率"),
            {{&pnlLCRequests, "pnlLCRequests"}, {&pnlLCReloads, "pnlLCReloads"}, {&pnlLCRate, "pnlLCRate"}},
            QStringLiteral("ﾋｯﾄ率が低い場合(99%未満) → SHARED_POOL_SIZE を拡大"));
  ++row;
  addRow(QStringLiteral("DCｷｬｯｼｭ "), pnlDictionary, "pnlDictionary", true);
  indicator(QStringLiteral("要求数，再読込数，ﾋｯﾄ率"),
            {{&pnlDCGets, "pnlDCGets"}, {&pnlDCMisses, "pnlDCMisses"}, {&pnlDCRate, "pnlDCRate"}},
            QStringLiteral("ﾋｯﾄ率が低い場合(85%未満) → SHARED_POOL_SIZE を拡大"));
  ++row;
  addRow(QStringLiteral("JAVAバッファ"), pnlJava, "pnlJava", true);
  indicator(QStringLiteral("使用, 未使用, 空き領域率"),
            {{&pnlJavaUsed, "pnlJavaUsed"}, {&pnlJavaFree, "pnlJavaFree"}, {&pnlJavaRate, "pnlJavaRate"}},
            QStringLiteral("使用状況に応じて JAVA_POOL_SIZE を拡大/縮小"));
  ++row;
  addRow(QStringLiteral("その他 "), pnlOther, "pnlOther", true);
  ++row;
  addRow(QStringLiteral("空き "), pnlFree, "pnlFree", true);
  indicator(QStringLiteral("空き領域率"), {{&pnlFreeRate, "pnlFreeRate"}},
            QStringLiteral("空き領域が大きい場合(領域の過剰確保) → SHARED_POOL_SIZE を縮小"));
  ++row;
  auto* pool = caption(page, QStringLiteral("共有プール"));
  pool->setAlignment(Qt::AlignCenter);
  pool->setWordWrap(true);
  pool->setMinimumWidth(56);
  // Traced: Fixed takes row 1, so poolTop is 2; Library, DC, Java, Other and Free take rows 2-6
  // and row becomes 7. The caption therefore spans rows 2-6 (7 - 2 = 5 rows), and the total row at
  // 7 sits outside it.
  g->addWidget(pool, poolTop, 0, row - poolTop, 1);
  auto* varCaption = caption(page, QStringLiteral("(合計)"));
  g->addWidget(varCaption, row, 1);
  pnlVariable = boardPanel(page, "pnlVariable");
  g->addWidget(pnlVariable, row, 2);
  ++row;
  addRow(QStringLiteral(" DBバッファ"), pnlDBBuffer, "pnlDBBuffer", false);
  indicator(QStringLiteral("論理ﾘｰﾄﾞ，物理ﾘｰﾄﾞ，ﾋｯﾄ率"),
            {{&pnlDBLogical, "pnlDBLogical"}, {&pnlDBPhysical, "pnlDBPhysical"}, {&pnlDBRate, "pnlDBRate"}},
            BufferHint(90000), &lblDBHint);
  ++row;
  addRow(QStringLiteral(" REDOバッファ"), pnlRedo, "pnlRedo", false);
  indicator(QStringLiteral("空き待機回数"), {{&pnlRedoRetries, "pnlRedoRetries"}},
            QStringLiteral("回数が多い、または定期的に増える場合 → LOG_BUFFER を拡大"));
  ++row;
  addRow(QStringLiteral(" IM列ストア"), pnlInMemory, "pnlInMemory", false);
  ++row;
  addRow(QStringLiteral("総SGAサイズ"), pnlTotal, "pnlTotal", false);
  {
    auto* hl = new QLabel(QStringLiteral("※ＯＳ側でページング・スワップが多発する場合 → 各設定値を縮小"), page);
    QPalette p = hl->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 160));
    hl->setPalette(p);
    g->addWidget(hl, row, 3, 1, 4);
  }
  // The empty stretch row below the last line keeps the rows packed at the top. Column 6 takes the
  // spare width.
  g->setRowStretch(row + 1, 1);
  g->setColumnStretch(6, 1);
  return page;
}

// Pairs are added to FPairs in creation order: shared pool, buffer cache, large pool, java pool,
// SGA, IM, PGA, memory, memory max. snapshotMemory and memoryPage rely on index i meaning the same
// pair in FPairs and FSnapshots, so inserting a row changes both.
QWidget* TfrmDB::buildMemory() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tabMemory"));
  auto* v = new QVBoxLayout(page);
  const QStringList units{QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")};
  const auto row = [&](QGridLayout* g, int r, const QString& text, QLineEdit*& e, const char* en, QComboBox*& c,
                       const char* cn, QLabel** free = nullptr, const char* fn = nullptr, QPushButton** btn = nullptr,
                       const char* bn = nullptr) {
    g->addWidget(new QLabel(text, page), r, 0);
    e = numberEdit(page, en, false);
    g->addWidget(e, r, 1);
    // Every unit combo starts on MB. SetSizeWithUnit may change it when LoadMemory fills the pair.
    c = unitBox(page, cn, units, QStringLiteral("MB"));
    g->addWidget(c, r, 2);
    FPairs.emplace_back(e, c);
    // The optional free-space panel and detail button are placed only for rows that pass their out
    // pointers, so the other rows leave columns 3 and 4 empty.
    if (free) {
      *free = boardPanel(page, fn);
      (*free)->setMinimumWidth(120);
      g->addWidget(*free, r, 3);
    }
    if (btn) {
      *btn = new QPushButton(QStringLiteral("詳細"), page);
      (*btn)->setObjectName(QString::fromLatin1(bn));
      g->addWidget(*btn, r, 4);
    }
  };
  auto* sga = new QGroupBox(QStringLiteral(" SGA "), page);
  auto* g = new QGridLayout(sga);
  g->addWidget(new QLabel(QStringLiteral("設定値"), sga), 0, 1);
  g->addWidget(new QLabel(QStringLiteral("空き状態"), sga), 0, 3);
  row(g, 1, QStringLiteral("共有プールサイズ"), txtSharedPoolSize, "txtSharedPoolSize", cmbSharedPoolSize,
      "cmbSharedPoolSize", &pnlSharedPoolSize3, "pnlSharedPoolSize3", &btnSharedPoolSize, "btnSharedPoolSize");
  row(g, 2, QStringLiteral("バッファキャッシュサイズ"), txtBufferCacheSize, "txtBufferCacheSize", cmbBufferCacheSize,
      "cmbBufferCacheSize", &pnlBufferCacheSize3, "pnlBufferCacheSize3", &btnBufferCacheSize, "btnBufferCacheSize");
  row(g, 3, QStringLiteral("ラージプールサイズ"), txtLargePoolSize, "txtLargePoolSize", cmbLargePoolSize,
      "cmbLargePoolSize", &pnlLargePoolSize3, "pnlLargePoolSize3");
  row(g, 4, QStringLiteral("JAVAプールサイズ"), txtJavaPoolSize, "txtJavaPoolSize", cmbJavaPoolSize, "cmbJavaPoolSize",
      &pnlJavaPoolSize3, "pnlJavaPoolSize3");
  row(g, 5, QStringLiteral("SGAサイズ"), txtSGASize2, "txtSGASize2", cmbSGASize2, "cmbSGASize2", nullptr, nullptr,
      &btnSGASize, "btnSGASize");
  // The SGA unit combo stays disabled except where LoadMemory enables it: range 1 with the
  // sga_target row's third column not FALSE. rdoKindClick never changes it.
  cmbSGASize2->setEnabled(false);
  row(g, 6, QStringLiteral("IM列ストアサイズ"), txtIMSize, "txtIMSize", cmbIMSize, "cmbIMSize");
  g->addWidget(new QLabel(QStringLiteral("SGA使用量"), sga), 7, 0);
  pnlSGAUsed2 = boardPanel(sga, "pnlSGAUsed2");
  g->addWidget(pnlSGAUsed2, 7, 3);
  g->setColumnStretch(5, 1);
  v->addWidget(sga);
  auto* pga = new QGroupBox(QStringLiteral(" PGA "), page);
  auto* gp = new QGridLayout(pga);
  row(gp, 0, QStringLiteral("集計PGAターゲット"), txtPGAAggregateTarget, "txtPGAAggregateTarget", cmbPGAAggregateTarget,
      "cmbPGAAggregateTarget", nullptr, nullptr, &btnPGAAggregateTarget, "btnPGAAggregateTarget");
  gp->setColumnStretch(5, 1);
  v->addWidget(pga);
  auto* all = new QGroupBox(QStringLiteral(" 全体 "), page);
  auto* ga = new QGridLayout(all);
  row(ga, 0, QStringLiteral("メモリサイズ"), txtMemorySize, "txtMemorySize", cmbMemorySize, "cmbMemorySize");
  row(ga, 1, QStringLiteral("最大値"), txtMemoryMaxSize, "txtMemoryMaxSize", cmbMemoryMaxSize, "cmbMemoryMaxSize");
  ga->setColumnStretch(5, 1);
  v->addWidget(all);
  // the first column of the three groups lines up
  for (QGridLayout* l : {g, gp, ga}) {
    l->setColumnMinimumWidth(0, 150);
    l->setColumnMinimumWidth(3, 120);
  }
  auto* bottom = new QHBoxLayout;
  auto* kind = new QGroupBox(QStringLiteral("変更範囲"), page);
  auto* kh = new QHBoxLayout(kind);
  // Button ids 0, 1 and 2 are what rdoKindClick switches on and what memoryPage passes on as
  // range.
  rdoKind = new QButtonGroup(this);
  int i = 0;
  for (const QString& t : {QStringLiteral("全体"), QStringLiteral("SGA/PGA"), QStringLiteral("個別")}) {
    auto* r = new QRadioButton(t, kind);
    r->setObjectName(QStringLiteral("rdoKind%1").arg(i));
    rdoKind->addButton(r, i++);
    kh->addWidget(r);
  }
  // The whole-memory range is selected first, so a fresh page starts with only the memory target
  // pair editable.
  rdoKind->button(0)->setChecked(true);
  bottom->addWidget(kind);
  btnCommit = new QPushButton(QStringLiteral("設定値の変更"), page);
  btnCommit->setObjectName(QStringLiteral("btnCommit"));
  bottom->addWidget(btnCommit, 0, Qt::AlignBottom);
  bottom->addStretch(1);
  v->addLayout(bottom);
  v->addStretch(1);
  // idClicked fires only for user clicks, so the setChecked call above does not run rdoKindClick
  // before any values exist.
  connect(rdoKind, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { rdoKindClick(); }); });
  connect(btnCommit, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCommitClick(); }); });
  connect(btnSharedPoolSize, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSharedPoolSizeClick(); }); });
  connect(btnBufferCacheSize, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnBufferCacheSizeClick(); }); });
  connect(btnPGAAggregateTarget, &QPushButton::clicked, this,
          [this] { ui::guarded([this] { btnPGAAggregateTargetClick(); }); });
  connect(btnSGASize, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSGASizeClick(); }); });
  return page;
}

QWidget* TfrmDB::buildParam() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tabParam"));
  auto* v = new QVBoxLayout(page);
  auto* pnlFind = new QWidget(page);
  pnlFind->setObjectName(QStringLiteral("pnlFind"));
  auto* h = new QHBoxLayout(pnlFind);
  h->setContentsMargins(0, 0, 0, 0);
  txtFind = new QLineEdit(pnlFind);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->setMaximumWidth(240);
  // The search text is upper-cased as it is typed. setText moves the cursor to the end, so the
  // saved position is restored. textEdited is not emitted for setText, so this does not run again.
  connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = txtFind->cursorPosition();
    if (t != t.toUpper()) {
      txtFind->setText(t.toUpper());
      txtFind->setCursorPosition(pos);
    }
  });
  btnFind = new QToolButton(pnlFind);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setToolTip(QStringLiteral("検索"));
  btnFind->setIcon(app::ThemeImage(QStringLiteral("edit-find"), 23));
  h->addWidget(txtFind);
  h->addWidget(btnFind);
  h->addStretch(1);
  v->addWidget(pnlFind);
  // Column 4 is hidden. It keeps the query's fifth field for ParameterChangeSQL and the export
  // calls.
  lstParameter = new TkxListView(page);
  lstParameter->setObjectName(QStringLiteral("lstParameter"));
  lstParameter->setRootIsDecorated(false);
  lstParameter->setSelectionMode(QAbstractItemView::SingleSelection);
  lstParameter->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstParameter->setAllColumnsShowFocus(true);
  lstParameter->setColumnCount(5);
  lstParameter->setHeaderLabels({QStringLiteral("No."), QStringLiteral("パラメータ名"), QStringLiteral("値"),
                                 QStringLiteral("変更"), QString()});
  lstParameter->setColumnWidth(0, 60);
  lstParameter->setColumnWidth(1, 250);
  lstParameter->setColumnWidth(2, 180);
  lstParameter->setColumnHidden(4, true);
  // The filter sends Ctrl+C and Enter on the list through eventFilter below.
  lstParameter->installEventFilter(this);
  v->addWidget(lstParameter, 1);
  // Both the button and Return in the search box rerun Reload, which reloads the current page,
  // here the filtered parameter list.
  connect(btnFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(txtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(lstParameter, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { lstParameterDblClick(); }); });
  connect(lstParameter, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  return page;
}

QWidget* TfrmDB::buildLogFile() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tabLogFile"));
  auto* v = new QVBoxLayout(page);
  lstLogFile = new QTreeWidget(page);
  lstLogFile->setObjectName(QStringLiteral("lstLogFile"));
  lstLogFile->setColumnCount(7);
  lstLogFile->setHeaderLabels({QStringLiteral("グループ／ファイル名"), QStringLiteral("サイズ(KB)"), QStringLiteral("THREAD"),
                               QStringLiteral("SCN番号"), QStringLiteral("SCN時刻"), QStringLiteral("LOG状態"),
                               QStringLiteral("FILE状態")});
  // Seven widths for seven columns. Columns 1-4 hold numbers or times and are right-aligned in the
  // header, matching LoadLogFiles' per-row alignment.
  const int widths[] = {200, 110, 70, 70, 150, 70, 70};
  for (int i = 0; i < 7; ++i) lstLogFile->setColumnWidth(i, widths[i]);
  for (int i = 1; i <= 4; ++i) lstLogFile->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  lstLogFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The menu is built once and reused. Each time, popLogFilePopup sets the entries' enabled state
  // from the current item just before the menu opens.
  lstLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
  popLogFile = new QMenu(this);
  popLogFile->setObjectName(QStringLiteral("popLogFile"));
  mnuAddGroup = popLogFile->addAction(QStringLiteral("グループの追加"));
  mnuAddMember = popLogFile->addAction(QStringLiteral("メンバーの追加"));
  mnuDropGroup = popLogFile->addAction(QStringLiteral("グループの削除"));
  mnuDropMember = popLogFile->addAction(QStringLiteral("メンバーの削除"));
  popLogFile->addSeparator();
  mnuSwitch = popLogFile->addAction(QStringLiteral("REDOロググループの切替"));
  mnuAddGroup->setObjectName(QStringLiteral("mnuAddGroup"));
  mnuAddMember->setObjectName(QStringLiteral("mnuAddMember"));
  mnuDropGroup->setObjectName(QStringLiteral("mnuDropGroup"));
  mnuDropMember->setObjectName(QStringLiteral("mnuDropMember"));
  mnuSwitch->setObjectName(QStringLiteral("mnuSwitch"));
  connect(lstLogFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (QTreeWidgetItem* it = lstLogFile->itemAt(p)) lstLogFile->setCurrentItem(it);  // right-click selects
    popLogFilePopup();
    popLogFile->popup(lstLogFile->viewport()->mapToGlobal(p));
  });
  connect(mnuAddGroup, &QAction::triggered, this, [this] { ui::guarded([this] { mnuAddGroupClick(); }); });
  connect(mnuAddMember, &QAction::triggered, this, [this] { ui::guarded([this] { mnuAddMemberClick(); }); });
  connect(mnuDropGroup, &QAction::triggered, this, [this] { ui::guarded([this] { mnuDropGroupClick(); }); });
  connect(mnuDropMember, &QAction::triggered, this, [this] { ui::guarded([this] { mnuDropMemberClick(); }); });
  connect(mnuSwitch, &QAction::triggered, this, [this] { ui::guarded([this] { mnuSwitchClick(); }); });
  v->addWidget(lstLogFile);
  return page;
}

// Each setting is a labelled row panel whose visibility ShowPdbLogging sets from the status flags.
// Its two radios get their own QButtonGroup, so each pair is exclusive only within itself.
QWidget* TfrmDB::buildPdb() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tabPdb"));
  auto* v = new QVBoxLayout(page);
  const auto panel = [&](const char* name, const QString& label) {
    auto* p = new QWidget(page);
    p->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(4, 2, 4, 2);
    auto* l = new QLabel(label, p);
    l->setMinimumWidth(130);
    h->addWidget(l);
    v->addWidget(p);
    return std::make_pair(p, h);
  };
  const auto radios = [&](QHBoxLayout* h, QWidget* p, QRadioButton*& a, const char* an, const QString& at,
                          QRadioButton*& b, const char* bn, const QString& bt) {
    auto* grp = new QButtonGroup(p);
    a = new QRadioButton(at, p);
    a->setObjectName(QString::fromLatin1(an));
    b = new QRadioButton(bt, p);
    b->setObjectName(QString::fromLatin1(bn));
    a->setMinimumWidth(110);
    grp->addButton(a);
    grp->addButton(b);
    h->addWidget(a);
    h->addWidget(b);
    h->addStretch(1);
  };
  {
    auto [p, h] = panel("pnlStatus", QStringLiteral("Openﾓｰﾄﾞ"));
    pnlStatus = p;
    lblPdbOpenModeValue = new QLabel(p);
    lblPdbOpenModeValue->setObjectName(QStringLiteral("lblPdbOpenModeValue"));
    h->addWidget(lblPdbOpenModeValue);
    h->addStretch(1);
  }
  {
    auto [p, h] = panel("pnlLogging", QStringLiteral("ﾛｸﾞ出力"));
    pnlLogging = p;
    radios(h, p, rdoPdbLogging, "rdoPdbLogging", QStringLiteral("LOGGING"), rdoPdbNoLogging, "rdoPdbNoLogging",
           QStringLiteral("NO LOGGING"));
  }
  {
    auto [p, h] = panel("pnlForceLogging", QStringLiteral("強制ﾛｸﾞ出力"));
    pnlForceLogging = p;
    radios(h, p, rdoPdbForceLoggingYes, "rdoPdbForceLoggingYes", QStringLiteral("YES"), rdoPdbForceLoggingNo,
           "rdoPdbForceLoggingNo", QStringLiteral("NO"));
  }
  {
    auto [p, h] = panel("pnlForceNoLogging", QStringLiteral("強制ﾛｸﾞ出力なし"));
    pnlForceNoLogging = p;
    radios(h, p, rdoPdbForceNoLoggingYes, "rdoPdbForceNoLoggingYes", QStringLiteral("YES"), rdoPdbForceNoLoggingNo,
           "rdoPdbForceNoLoggingNo", QStringLiteral("NO"));
  }
  // Defaults before the first read: logging on and both force options off. ShowPdbLogging
  // overwrites these when its query returns a row.
  rdoPdbLogging->setChecked(true);
  rdoPdbForceLoggingNo->setChecked(true);
  rdoPdbForceNoLoggingNo->setChecked(true);
  auto* cmd = new QWidget(page);
  cmd->setObjectName(QStringLiteral("pnlPdbCommand"));
  auto* ch = new QHBoxLayout(cmd);
  btnPdbCommit = new QPushButton(QStringLiteral("設定値の変更"), cmd);
  btnPdbCommit->setObjectName(QStringLiteral("btnPdbCommit"));
  ch->addWidget(btnPdbCommit);
  ch->addStretch(1);
  v->addWidget(cmd);
  pnlMessage = new QLabel(QStringLiteral("ログ出力の設定を行う場合は、プラガブルDBを制限モードでOPENする必要があります。"), page);
  pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
  v->addWidget(pnlMessage);
  v->addStretch(1);
  // Force logging YES and force no-logging YES exclude each other: choosing one YES moves the
  // other setting to NO.
  connect(rdoPdbForceLoggingYes, &QRadioButton::clicked, this, [this] { rdoPdbForceNoLoggingNo->setChecked(true); });
  connect(rdoPdbForceNoLoggingYes, &QRadioButton::clicked, this, [this] { rdoPdbForceLoggingNo->setChecked(true); });
  connect(btnPdbCommit, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnPdbCommitClick(); }); });
  return page;
}

// The export actions are enabled only on the parameter page when it has at least one row. Folder
// selection is enabled only on the alert page.
void TfrmDB::UpdateActions() {
  const bool param = pagDB && pagDB->currentWidget() == tabParam && lstParameter->topLevelItemCount() > 0;
  actOutputClipboard->setEnabled(param);
  actOutputExcel->setEnabled(param);
  actSelectFolder->setEnabled(pagDB && pagDB->currentWidget() == tabAlertLog);
}

void TfrmDB::Bound() {}

// --- reload ------------------------------------------------------------------

void TfrmDB::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  ui::WaitCursor wait;
  F = TSgaFigures{};
  const QString key = ConnectionKey();
  setWindowTitle(QStringLiteral("データベース情報 - ") + key);
  SetTaskCaption(key);
  // the pluggable page: from 12 on, on every kind but the container root
  const int pdbIndex = pagDB->indexOf(tabPdb);
  const bool pdbPage = o->DBVerEx() >= 12000000 && o->G_wDBType != dbtCDB;
  // The signal blocker stops this switch from firing currentChanged and a nested Reload. The SGA
  // page then loads further down because it is now current.
  if (!pdbPage && pagDB->currentWidget() == tabPdb) {
    const QSignalBlocker block(pagDB);
    pagDB->setCurrentWidget(tabSGA);
  }
  pagDB->setTabVisible(pdbIndex, pdbPage);
  if (o->DBVerEx() >= 12000000) {
    // LoadCurrentPdb can reset L_wPdbStatus, so it is checked both before and after the call. An
    // empty status skips the rest of the reload.
    if (!L_wPdbStatus) return;
    LoadCurrentPdb();
    if (!L_wPdbStatus) return;
    ShowPdbLogging();
  }
  QWidget* page = pagDB->currentWidget();
  if (page == tabAlertLog) {
    const QString database = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
    // With no stored folder for this database, the user is asked for one before the log is read.
    if (FolderOf(kxOption.AlertLogPas, database).isEmpty()) actSelectFolderExecute();
    GetAlertLog();
  }
  if (page == tabSGA) {
    LoadSga();
    cmbSizeChange();
  }
  // The buffer hint follows the connected version on every reload, whichever page is shown.
  lblDBHint->setText(BufferHint(o->DBVer()));
  if (page == tabVersion) LoadVersion();
  if (page == tabMemory) LoadMemory();
  if (page == tabParam) LoadParameters();
  if (page == tabLogFile) LoadLogFiles();
  UpdateActions();
}

// --- SGA ---------------------------------------------------------------------

void TfrmDB::LoadSga() {
  TfrmObject* o = OwnerForm();
  bool rights = true;
  const auto block = [&](const std::function<bool()>& fn) {
    try {
      if (fn()) rights = true;
    } catch (const db::EOCINativeException&) {
      rights = false;
    }
  };
  // Indicator panels are cleared and set back to Normal first, so a query that fails or returns no
  // row leaves a blank panel instead of an old value with an old colour.
  for (QLabel* l : {pnlLCRequests, pnlLCReloads, pnlLCRate, pnlDCGets, pnlDCMisses, pnlDCRate, pnlJavaRate, pnlFreeRate,
                    pnlDBLogical, pnlDBPhysical, pnlDBRate, pnlRedoRetries}) {
    l->clear();
    paintIndicator(l, TIndicatorColour::Normal);
  }
  // the first block's failure stays failed until another block reads a row
  try {
    // The first query fills the four SGA totals by name; rows with other names are ignored, and
    // totals not found keep the zero from Reload's reset.
    db::Query& q = o->OpenSQL(QString::fromLatin1(kSgaSQL));
    for (; !q.eof(); q.next()) {
      const QString n = q.field(0).asString();
      const double v = q.field(1).asFloat();
      if (n == QLatin1String("Fixed Size")) F.FFixed = v;
      else if (n == QLatin1String("Variable Size")) F.FVariable = v;
      else if (n == QLatin1String("Database Buffers")) F.FDBBuf = v;
      else if (n == QLatin1String("Redo Buffers")) F.FRLBuf = v;
    }
    q.close();
  } catch (const db::EOCINativeException&) {
    rights = false;
  }
  block([&] {
    bool read = false;
    // From DBVer 80000 the shared and java pool statistics are read separately and the java free
    // rate is set. The older query supplies only the shared-pool names, so the java figures stay
    // zero and pnlJavaRate stays blank.
    if (o->DBVer() >= 80000) {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kSharedPoolStatSQL));
      for (; !q.eof(); q.next()) {
        read = true;
        const QString n = q.field(0).asString();
        if (n == QLatin1String("library cache")) F.FLCBuf = q.field(1).asFloat();
        else if (n == QLatin1String("dictionary cache")) F.FDCBuf = q.field(1).asFloat();
        else if (n == QLatin1String("free memory")) F.FFree = q.field(1).asFloat();
      }
      q.close();
      db::Query& j = o->OpenSQL(QString::fromLatin1(kJavaPoolStatSQL));
      for (; !j.eof(); j.next()) {
        read = true;
        const QString n = j.field(0).asString();
        if (n == QLatin1String("memory in use")) F.FJUsed = j.field(1).asFloat();
        else if (n == QLatin1String("free memory")) F.FJFree = j.field(1).asFloat();
      }
      j.close();
      // Free and used are both passed, e.g. 4 MB free and 12 MB used pass 4 MB and a 16 MB whole.
      pnlJavaRate->setText(RateText(SharePercent(F.FJFree, F.FJFree + F.FJUsed)));
    } else {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kSgaStatOldSQL));
      for (; !q.eof(); q.next()) {
        read = true;
        const QString n = q.field(0).asString();
        if (n == QLatin1String("library cache")) F.FLCBuf = q.field(1).asFloat();
        else if (n == QLatin1String("dictionary cache")) F.FDCBuf = q.field(1).asFloat();
        else if (n == QLatin1String("free memory")) F.FFree = q.field(1).asFloat();
      }
      q.close();
    }
    return read;
  });
  block([&] {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kLibraryCacheSQL));
    // Only the first row is used. An empty result counts as not read and leaves the three panels
    // blank.
    const bool read = !q.eof();
    if (read) {
      const double pins = q.field(0).asFloat(), reloads = q.field(1).asFloat();
      const double rate = HitRatePercent(pins, reloads);
      pnlLCRequests->setText(FormatThousands(pins, 0, 12));
      pnlLCReloads->setText(FormatThousands(reloads, 0, 12));
      pnlLCRate->setText(RateText(rate));
      paintIndicator(pnlLCRate, LibraryCacheColour(rate));
    }
    q.close();
    return read;
  });
  block([&] {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kRowCacheSQL));
    const bool read = !q.eof();
    if (read) {
      const double gets = q.field(0).asFloat(), misses = q.field(1).asFloat();
      const double rate = HitRatePercent(gets, misses);
      pnlDCGets->setText(FormatThousands(gets, 0, 12));
      pnlDCMisses->setText(FormatThousands(misses, 0, 12));
      pnlDCRate->setText(RateText(rate));
      paintIndicator(pnlDCRate, DictionaryCacheColour(rate));
    }
    q.close();
    // The free rate is computed from F.FFree and F.FVariable, so it is set even when the row-cache
    // query returned no row. It is skipped only if that query throws.
    const double free = SharePercent(F.FFree, F.FVariable);
    pnlFreeRate->setText(RateText(free));
    paintIndicator(pnlFreeRate, SharedPoolFreeColour(free));
    return read;
  });
  block([&] {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kBufferReadsSQL));
    const bool read = !q.eof();
    if (read) {
      const double logical = q.field(0).asFloat(), physical = q.field(1).asFloat();
      const double rate = HitRatePercent(logical, physical);
      pnlDBLogical->setText(FormatThousands(logical, 0, 12));
      pnlDBPhysical->setText(FormatThousands(physical, 0, 12));
      pnlDBRate->setText(RateText(rate));
      paintIndicator(pnlDBRate, BufferCacheColour(rate));
    }
    q.close();
    return read;
  });
  block([&] {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kRedoRetriesSQL));
    const bool read = !q.eof();
    if (read) {
      const double n = q.field(0).asFloat();
      pnlRedoRetries->setText(FormatThousands(n, 0, 12));
      paintIndicator(pnlRedoRetries, RedoRetriesColour(n));
    }
    q.close();
    return read;
  });
  // In-memory size is read only from DBVerEx 12010002, and the query text depends on whether this
  // is a container root (dbtCDB).
  if (o->DBVerEx() >= 12010002) {
    block([&] {
      db::Query& q = o->OpenSQL(InMemorySizeSQL(o->G_wDBType == dbtCDB));
      const bool read = !q.eof();
      if (read) F.FIMSize = q.field(0).asFloat();
      q.close();
      return read;
    });
  }
  if (!rights) AppMessageBox(QString::fromUtf8(kSomeRightsWarning), ui::MB_OK | ui::MB_ICONWARNING);
}

// Every size panel text comes from F through SgaSizeTexts, so calling this before LoadSga shows
// the zero figures left by Reload's reset.
void TfrmDB::cmbSizeChange() {
  const TSgaSizeTexts t = SgaSizeTexts(F);
  pnlFixed->setText(t.fixed);
  pnlLibrary->setText(t.library);
  pnlDictionary->setText(t.dictionary);
  pnlJava->setText(t.java);
  pnlJavaUsed->setText(t.javaUsed);
  pnlJavaFree->setText(t.javaFree);
  pnlOther->setText(t.other);
  pnlFree->setText(t.free);
  pnlVariable->setText(t.variable);
  pnlDBBuffer->setText(t.dbBuffer);
  pnlRedo->setText(t.redo);
  pnlInMemory->setText(t.inMemory);
  pnlTotal->setText(t.total);
}

// --- memory ------------------------------------------------------------------

void TfrmDB::LoadMemory() {
  TfrmObject* o = OwnerForm();
  bool rights = true;
  for (auto& [e, c] : FPairs) e->clear();
  for (QLabel* l : {pnlSharedPoolSize3, pnlLargePoolSize3, pnlJavaPoolSize3}) l->clear();
  btnCommit->setEnabled(true);
  for (auto* e : {txtSharedPoolSize, txtBufferCacheSize, txtLargePoolSize, txtJavaPoolSize, txtPGAAggregateTarget})
    e->setEnabled(false);
  for (auto* c : {cmbSharedPoolSize, cmbBufferCacheSize, cmbLargePoolSize, cmbJavaPoolSize, cmbPGAAggregateTarget, cmbIMSize})
    c->setEnabled(false);
  // The PGA advice button depends only on DBVer here. A later row or error can change it.
  btnPGAAggregateTarget->setEnabled(o->DBVer() >= 90000);
  btnSharedPoolSize->setEnabled(false);
  btnBufferCacheSize->setEnabled(false);
  // The range is read once, before the queries, and decides whether the PGA button and SGA unit
  // combo are enabled while rows arrive.
  const int range = rdoKind->checkedId();
  bool bufferCache = false;
  try {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kMemoryParamSQL));
    for (; !q.eof(); q.next()) {
      const QString n = q.field(0).asString();
      const QString value = q.field(1).asString();
      if (n == QLatin1String("shared_pool_size")) {
        SetSizeWithUnit(value, txtSharedPoolSize, cmbSharedPoolSize);
        btnSharedPoolSize->setEnabled(true);
      } else if (n == QLatin1String("db_cache_size")) {
        SetSizeWithUnit(value, txtBufferCacheSize, cmbBufferCacheSize);
        // bufferCache records whether db_cache_size had a non-blank value. If not, and the edit is
        // still empty, the fallback query below fills the buffer cache size instead.
        bufferCache = !value.trimmed().isEmpty();
        btnBufferCacheSize->setEnabled(true);
      } else if (n == QLatin1String("large_pool_size")) {
        SetSizeWithUnit(value, txtLargePoolSize, cmbLargePoolSize);
      } else if (n == QLatin1String("java_pool_size")) {
        SetSizeWithUnit(value, txtJavaPoolSize, cmbJavaPoolSize);
      } else if (n == QLatin1String("inmemory_size")) {
        // The in-memory size is read from the fourth column, while the other parameters use the
        // second.
        SetSizeWithUnit(q.field(3).asString(), txtIMSize, cmbIMSize);
      } else if (n == QLatin1String("pga_aggregate_target")) {
        SetSizeWithUnit(value, txtPGAAggregateTarget, cmbPGAAggregateTarget);
        if (range == 1) btnPGAAggregateTarget->setEnabled(true);
      } else if (n == QLatin1String("sga_target")) {
        SetSizeWithUnit(value, txtSGASize2, cmbSGASize2);
        if (range == 1) cmbSGASize2->setEnabled(q.field(2).asString() != QLatin1String("FALSE"));
      }
    }
    q.close();
  } catch (const db::EOCINativeException&) {
    // A failure in the parameter query disables all three advice buttons, even ones already
    // enabled by rows read before the error.
    rights = false;
    btnSharedPoolSize->setEnabled(false);
    btnBufferCacheSize->setEnabled(false);
    btnPGAAggregateTarget->setEnabled(false);
  }
  if (!bufferCache && txtBufferCacheSize->text().isEmpty()) {
    try {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kDbBuffersSQL));
      if (!q.eof()) SetSizeWithUnit(q.field(0).asString(), txtBufferCacheSize, cmbBufferCacheSize);
      q.close();
    } catch (const db::EOCINativeException&) {
      rights = false;
    }
  }
  try {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kSgaSumSQL));
    // An empty result passes an empty string on. The 1048576 divisor turns bytes into MB, e.g.
    // 2147483648 bytes are shown as 2048 MB.
    QString sum = q.eof() ? QString() : q.field(0).asDecimal();
    q.close();
    pnlSGAUsed2->setText(FormatDecimalDiv(sum, 1048576, 2) + QStringLiteral(" MB"));
    btnSGASize->setEnabled(true);
  } catch (const db::EOCINativeException&) {
    rights = false;
    btnSGASize->setEnabled(false);
  }
  try {
    if (o->DBVer() >= 80000) {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kPoolFreeSQL));
      for (; !q.eof(); q.next()) {
        // Only free-memory rows count. Field 0 names the pool and field 2 gives its bytes, which
        // pick one of the three free-space panels.
        if (q.field(1).asString() != QLatin1String("free memory")) continue;
        const QString pool = q.field(0).asString();
        const QString text = FormatFixed(q.field(2).asFloat() / 1048576.0, 2, 10) + QStringLiteral(" MB");
        if (pool == QLatin1String("shared pool")) pnlSharedPoolSize3->setText(text);
        else if (pool == QLatin1String("large pool")) pnlLargePoolSize3->setText(text);
        else if (pool == QLatin1String("java pool")) pnlJavaPoolSize3->setText(text);
      }
      q.close();
    } else {
      // Versions before 80000 use the same old statistics query as LoadSga, and only the shared
      // pool's free space can be shown.
      db::Query& q = o->OpenSQL(QString::fromLatin1(kSgaStatOldSQL));
      for (; !q.eof(); q.next())
        if (q.field(0).asString() == QLatin1String("free memory"))
          pnlSharedPoolSize3->setText(FormatFixed(q.field(1).asFloat() / 1048576.0, 2, 10) + QStringLiteral(" MB"));
      q.close();
    }
  } catch (const db::EOCINativeException&) {
    rights = false;
  }
  // Memory target and maximum are read only from DBVer 110000. Earlier versions leave the
  // whole-memory pairs empty.
  if (o->DBVer() >= 110000) {
    try {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kMemoryTargetSQL));
      for (; !q.eof(); q.next()) {
        const QString n = q.field(0).asString();
        if (n == QLatin1String("memory_target")) SetSizeWithUnit(q.field(1).asString(), txtMemorySize, cmbMemorySize);
        else if (n == QLatin1String("memory_max_target"))
          SetSizeWithUnit(q.field(1).asString(), txtMemoryMaxSize, cmbMemoryMaxSize);
      }
      q.close();
    } catch (const db::EOCINativeException&) {
      rights = false;
    }
  }
  // The snapshot is taken after every load and before rdoKindClick, so it holds the values as
  // loaded. memoryPage pairs it with what the user has typed.
  snapshotMemory();
  if (!rights) {
    btnCommit->setEnabled(false);
    AppMessageBox(QString::fromUtf8(kSomeRightsWarning), ui::MB_OK | ui::MB_ICONWARNING);
  }
  rdoKindClick();
}

// One entry per FPairs element, in the same order, holding the edit text and the unit shown.
void TfrmDB::snapshotMemory() {
  FSnapshots.clear();
  for (auto& [e, c] : FPairs) FSnapshots.push_back({e->text(), c->currentText()});
}

// Enables the value pairs that belong to the chosen change range and disables the others. If
// commit is disabled because a load lacked rights, every pair is locked. The SGA unit combo keeps
// the state LoadMemory gave it.
void TfrmDB::rdoKindClick() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (!btnCommit->isEnabled()) {
    for (auto& [e, c] : FPairs) {
      e->setEnabled(false);
      if (c != cmbSGASize2) c->setEnabled(false);
    }
    return;
  }
  const int range = rdoKind->checkedId();
  const bool im = o->DBVerEx() >= 12010002;
  const bool pdb = o->G_wDBType == dbtPDB;
  const auto pools = [&](bool on) {
    setPair(txtSharedPoolSize, cmbSharedPoolSize, on);
    setPair(txtBufferCacheSize, cmbBufferCacheSize, on);
    setPair(txtLargePoolSize, cmbLargePoolSize, on);
    setPair(txtJavaPoolSize, cmbJavaPoolSize, on);
  };
  // 0 enables the memory target and maximum. 1 enables the SGA size and PGA target. Any other id
  // enables each pool and the PGA target, and the IM pair from DBVerEx 12010002 except on a PDB.
  // When that version check fails, the IM pair keeps its previous state.
  switch (range) {
    case 0:
      setPair(txtMemorySize, cmbMemorySize, true);
      setPair(txtMemoryMaxSize, cmbMemoryMaxSize, true);
      pools(false);
      setPair(txtIMSize, cmbIMSize, false);
      txtSGASize2->setEnabled(false);
      setPair(txtPGAAggregateTarget, cmbPGAAggregateTarget, false);
      break;
    case 1:
      txtSGASize2->setEnabled(true);
      setPair(txtPGAAggregateTarget, cmbPGAAggregateTarget, true);
      pools(false);
      setPair(txtIMSize, cmbIMSize, false);
      setPair(txtMemorySize, cmbMemorySize, false);
      setPair(txtMemoryMaxSize, cmbMemoryMaxSize, false);
      break;
    default:
      pools(true);
      setPair(txtPGAAggregateTarget, cmbPGAAggregateTarget, true);
      if (im) setPair(txtIMSize, cmbIMSize, !pdb);
      txtSGASize2->setEnabled(false);
      setPair(txtMemorySize, cmbMemorySize, false);
      setPair(txtMemoryMaxSize, cmbMemoryMaxSize, false);
      break;
  }
}

// Gathers the range, the version and, for each pair, current and loaded text and unit for
// MemoryApplyStatements. Pairs are found by edit pointer; if no snapshot exists at that index the
// loaded fields stay empty. Without an owner form the version is 0.
TMemoryPage TfrmDB::memoryPage() const {
  TMemoryPage p;
  p.range = rdoKind->checkedId();
  p.dbVerEx = OwnerForm() ? OwnerForm()->DBVerEx() : 0;
  const auto pairOf = [this](QLineEdit* e) {
    TMemoryPair r;
    for (size_t i = 0; i < FPairs.size(); ++i) {
      if (FPairs[i].first != e) continue;
      r.text = e->text();
      r.unit = FPairs[i].second->currentText();
      if (i < FSnapshots.size()) {
        r.loadedText = FSnapshots[i].text;
        r.loadedUnit = FSnapshots[i].unit;
      }
    }
    return r;
  };
  p.memoryMax = pairOf(txtMemoryMaxSize);
  p.memory = pairOf(txtMemorySize);
  p.sga = pairOf(txtSGASize2);
  p.pga = pairOf(txtPGAAggregateTarget);
  p.sharedPool = pairOf(txtSharedPoolSize);
  p.bufferCache = pairOf(txtBufferCacheSize);
  p.largePool = pairOf(txtLargePoolSize);
  p.javaPool = pairOf(txtJavaPoolSize);
  p.inMemory = pairOf(txtIMSize);
  return p;
}

// A validation error from MemoryApplyStatements is shown and nothing runs. Otherwise the
// statements run in order and stop at the first exception; statements already run stay applied.
// Reload follows in every case except the validation error, so the page always shows what the
// database now holds.
void TfrmDB::btnCommitClick() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  const TMemoryApply a = MemoryApplyStatements(memoryPage());
  if (!a.error.isEmpty()) {
    // the typed values stay for the user to mend
    AppMessageBox(a.error, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  std::exception_ptr failure;
  int ran = 0;
  for (const QString& s : a.statements) {
    try {
      o->ExecuteSQL(s);
      ++ran;
    } catch (...) {
      failure = std::current_exception();
      break;
    }
  }
  // The confirmation appears only if at least one statement ran and none failed. An empty
  // statement list shows nothing but still reloads.
  if (failure) {
    ui::KxApplication::handleException(failure);
  } else if (ran > 0) {
    AppMessageBox(a.restartNotice ? QStringLiteral("設定値を変更しました。\r\n変更した内容はインスタンス再起動後に有効になります。")
                                  : QStringLiteral("設定値を変更しました。"),
                  ui::MB_OK | ui::MB_ICONINFORMATION);
  }
  Reload(this);
}

namespace {
// The text is rounded before it is scaled, e.g. "1.5" with GB becomes 2 and then 2 times the GB
// factor. An empty or unparsable text gives 0.
qint64 bytesOf(QLineEdit* e, QComboBox* c) {
  return qint64(std::llround(e->text().trimmed().toDouble())) * UnitFactor(c->currentText());
}
}  // namespace

// Each advice window gets the value typed in its row, in bytes, not the value last loaded.
void TfrmDB::btnSharedPoolSizeClick() {
  if (TfrmObject* o = OwnerForm()) TfrmSharedAdvice::ShowWindow(o, bytesOf(txtSharedPoolSize, cmbSharedPoolSize));
}
void TfrmDB::btnBufferCacheSizeClick() {
  if (TfrmObject* o = OwnerForm()) TfrmCacheAdvice::ShowWindow(o, bytesOf(txtBufferCacheSize, cmbBufferCacheSize));
}
void TfrmDB::btnPGAAggregateTargetClick() {
  if (TfrmObject* o = OwnerForm())
    TfrmPGAAdvice::ShowWindow(o, bytesOf(txtPGAAggregateTarget, cmbPGAAggregateTarget));
}

// Heading lines, with a false flag, are followed by name and value rows, with a true flag, from
// V$SGA and the shared-pool part of V$SGASTAT. These queries have no local catch, so an error
// leaves through ui::guarded and no window opens.
void TfrmDB::btnSGASizeClick() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QList<TPerformHintLine> lines;
  lines.append({QStringLiteral("V$SGA値"), QString(), false});
  db::Query& q = o->OpenSQL(QString::fromLatin1(kSgaSQL));
  for (; !q.eof(); q.next()) lines.append({q.field(0).asString(), q.field(1).asString(), true});
  q.close();
  lines.append({QStringLiteral("V$SGASTAT値"), QString(), false});
  db::Query& s = o->OpenSQL(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool' ORDER BY NAME"));
  for (; !s.eof(); s.next()) lines.append({s.field(0).asString(), s.field(1).asString(), true});
  s.close();
  TfrmPerformHint::ShowWindow(this, lines);
}

// --- parameters --------------------------------------------------------------

void TfrmDB::LoadParameters() {
  TfrmObject* o = OwnerForm();
  const QString find = txtFind->text();
  lstParameter->setUpdatesEnabled(false);
  lstParameter->clear();
  QList<QTreeWidgetItem*> items;
  struct Done {
    TfrmDB* w;
    QList<QTreeWidgetItem*>& items;
    ~Done() {
      w->lstParameter->addTopLevelItems(items);
      w->lstParameter->setUpdatesEnabled(true);
    }
  };
  {
    Done done{this, items};
    ReadGuard([&] {
      db::Query& q = o->OpenSQL(QString::fromLatin1(kParameterSQL));
      struct Close {
        db::Query& q;
        ~Close() { q.close(); }
      } close{q};
      for (; !q.eof(); q.next()) {
        const QString name = q.field(1).asString();
        // ParameterMatches decides with the search text which rows are kept; other rows are not
        // created.
        if (!ParameterMatches(find, name)) continue;
        auto* it = new QTreeWidgetItem;
        it->setText(0, FormatInt(q.field(0).asLargeInt(), 4));
        it->setText(1, name);
        it->setText(2, q.field(2).asString());
        it->setText(3, ModifiableText(q.field(3).asString()));
        it->setText(4, q.field(4).asString());
        items << it;
      }
    });
  }
  lstParameter->SortItems();
  UpdateActions();
}

// Acts only on a selected row whose change column is not 不可. The current value is offered for
// editing; cancelling changes nothing. ParameterChangeSQL builds the statement from the name, new
// value, hidden column and change column, and a non-empty error is shown instead of running it.
void TfrmDB::lstParameterDblClick() {
  TfrmObject* o = OwnerForm();
  QTreeWidgetItem* it = lstParameter->currentItem();
  if (!o || !it || !it->isSelected() || it->text(3) == QStringLiteral("不可")) return;
  QString value = it->text(2);
  if (!InputQueryWithChecks(ui::applicationTitle(), it->text(1) + QStringLiteral("の値を変更します。"), value)) return;
  const TParameterChange c = ParameterChangeSQL(it->text(1), value, it->text(4), it->text(3));
  if (!c.error.isEmpty()) {
    AppMessageBox(c.error, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  o->ExecuteSQL(c.sql);
  Reload(this);
}

// On the parameter list, Ctrl+C copies the selected row's four visible columns as one text, and
// Return or Enter runs the same edit as a double-click. Both are consumed. All other events go to
// the base class.
bool TfrmDB::eventFilter(QObject* obj, QEvent* e) {
  if (obj == lstParameter && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_C && (k->modifiers() & Qt::ControlModifier) && pagDB->currentWidget() == tabParam) {
      QTreeWidgetItem* it = lstParameter->currentItem();
      if (it && it->isSelected()) {
        QApplication::clipboard()->setText(ParameterRowText(it->text(0), it->text(1), it->text(2), it->text(3)));
        return true;
      }
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { lstParameterDblClick(); });
      return true;
    }
  }
  return TfrmMonitor::eventFilter(obj, e);
}

// The same conditions as UpdateActions are checked again, so a stale enabled state does nothing on
// another page or an empty list.
void TfrmDB::actOutputClipboardExecute() {
  if (pagDB->currentWidget() != tabParam || lstParameter->topLevelItemCount() == 0) return;
  OutputClipboard(lstParameter, 4);
}

void TfrmDB::actOutputExcelExecute() {
  if (pagDB->currentWidget() != tabParam || lstParameter->topLevelItemCount() == 0) return;
  OutputExcel(this, lstParameter, 4, QStringLiteral("DB_PARAM_"));
}

// --- redo logs ---------------------------------------------------------------

void TfrmDB::LoadLogFiles() {
  TfrmObject* o = OwnerForm();
  lstLogFile->setUpdatesEnabled(false);
  lstLogFile->clear();
  struct Done {
    QTreeWidget* t;
    ~Done() { t->setUpdatesEnabled(true); }
  } done{lstLogFile};
  const QColor red(Qt::red);
  ReadGuard([&] {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kLogFileSQL));
    struct Close {
      db::Query& q;
      ~Close() { q.close(); }
    } close{q};
    for (; !q.eof(); q.next()) {
      const QString group = q.field(0).asString();
      QTreeWidgetItem* g = nullptr;
      for (int i = 0; i < lstLogFile->topLevelItemCount() && !g; ++i)
        if (lstLogFile->topLevelItem(i)->text(0) == group) g = lstLogFile->topLevelItem(i);
      if (!g) {
        g = new QTreeWidgetItem(lstLogFile, QStringList{group});
        g->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
      }
      auto* m = new QTreeWidgetItem(g);
      m->setText(0, q.field(1).asString());
      m->setIcon(0, QIcon::fromTheme(QStringLiteral("text-x-generic")));
      m->setText(1, RedoSizeText(q.field(2).asFloat()));
      m->setText(2, q.field(3).asString());
      m->setText(3, q.field(4).asString());
      m->setText(4, q.field(5).asString());
      m->setText(5, q.field(6).asString());
      m->setText(6, q.field(7).asString());
      for (int c = 1; c <= 4; ++c) m->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
      if (m->text(5) == QLatin1String("CURRENT"))
        for (int c = 0; c < 7; ++c) m->setForeground(c, red);
      g->setExpanded(true);
    }
  });
  // long file names are shown whole
  const int set = lstLogFile->columnWidth(0);
  lstLogFile->resizeColumnToContents(0);
  if (lstLogFile->columnWidth(0) < set) lstLogFile->setColumnWidth(0, set);
}

// A member row gives its parent's group text, a group row its own text, and no selection an empty
// string.
QString TfrmDB::groupOfSelection() const {
  QTreeWidgetItem* it = lstLogFile->currentItem();
  if (!it) return {};
  return it->parent() ? it->parent()->text(0) : it->text(0);
}

// Every entry is disabled on a PDB. Adding or dropping a member needs G_nAcsPoint equal to 0;
// dropping a member also needs a member row, one with a parent. Adding a group and switching need
// no selection.
void TfrmDB::popLogFilePopup() {
  TfrmObject* o = OwnerForm();
  const bool pdb = o && o->G_wDBType == dbtPDB;
  const bool ordinary = o && o->G_nAcsPoint == 0;
  QTreeWidgetItem* it = lstLogFile->currentItem();
  mnuAddGroup->setEnabled(!pdb);
  mnuAddMember->setEnabled(ordinary && it && !pdb);
  mnuDropGroup->setEnabled(it && !pdb);
  mnuDropMember->setEnabled(ordinary && it && it->parent() && !pdb);
  mnuSwitch->setEnabled(!pdb);
}

void TfrmDB::mnuAddGroupClick() {
  // The list reloads only when the redo-log window reports a change.
  if (TfrmObject* o = OwnerForm(); o && TfrmRedoLog::ShowWindow(o)) LoadLogFiles();
}

void TfrmDB::mnuAddMemberClick() {
  TfrmObject* o = OwnerForm();
  if (!o || !lstLogFile->currentItem()) return;
  bool ok = false;
  // A group text that is not a number falls back to group 1.
  int group = groupOfSelection().toInt(&ok);
  if (!ok) group = 1;
  if (TfrmRedoLog::ShowWindow(o, group)) LoadLogFiles();
}

void TfrmDB::mnuDropGroupClick() {
  TfrmObject* o = OwnerForm();
  if (!o || !lstLogFile->currentItem()) return;
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter on the prompt does not drop the
  // group.
  if (AppMessageBox(QStringLiteral("REDOロググループを削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  // The SQL depends on the selected group text and on whether G_nAcsPoint is non-zero.
  o->ExecuteSQL(RedoDropGroupSQL(groupOfSelection(), o->G_nAcsPoint != 0));
  LoadLogFiles();
}

void TfrmDB::mnuDropMemberClick() {
  TfrmObject* o = OwnerForm();
  QTreeWidgetItem* it = lstLogFile->currentItem();
  if (!o || !it || !it->parent()) return;
  if (AppMessageBox(QStringLiteral("REDOログメンバーを削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  // The member's column 0, its file name, identifies the member to drop.
  o->ExecuteSQL(RedoDropMemberSQL(it->text(0)));
  LoadLogFiles();
}

void TfrmDB::mnuSwitchClick() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (AppMessageBox(QStringLiteral("REDOロググループを切替ますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  // Like dropping a group, the statement text depends on whether G_nAcsPoint is non-zero. The list
  // reloads after the switch so the CURRENT colouring moves.
  o->ExecuteSQL(RedoSwitchSQL(o->G_nAcsPoint != 0));
  LoadLogFiles();
}

// --- version, alert log --------------------------------------------------------

void TfrmDB::LoadVersion() {
  TfrmObject* o = OwnerForm();
  lstVersion->setUpdatesEnabled(false);
  lstVersion->clear();
  struct Done {
    QListWidget* l;
    ~Done() { l->setUpdatesEnabled(true); }
  } done{lstVersion};
  ReadGuard([&] {
    db::Query& q = o->OpenSQL(o->DBVer() < 180000 ? QStringLiteral("SELECT BANNER FROM V$VERSION")
                                                  : QStringLiteral("SELECT BANNER_FULL FROM V$VERSION"));
    for (; !q.eof(); q.next()) lstVersion->addItem(q.field(0).asString());
    q.close();
  });
}

// Reads the alert log from the folder stored for this database. The first file in name order
// ending in .log, in any case and including hidden or system files, is used. A missing folder or
// file, a file that cannot be opened, or any exception gives a one-line message in place of the
// log text.
void TfrmDB::GetAlertLog() {
  const QString database = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  const QString folder = FolderOf(kxOption.AlertLogPas, database);
  QString text;
  try {
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QString found;
    if (!folder.isEmpty() && dir.exists()) {
      const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
      for (const QString& f : files)
        if (f.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive)) {
          found = dir.filePath(f);
          break;
        }
    }
    if (found.isEmpty()) {
      text = QStringLiteral("指定先にアラートファイルが存在しません。");
    } else {
      QFile f(found);
      // The trial open makes an unreadable file produce the message without calling ReadLogText.
      if (!f.open(QIODevice::ReadOnly)) text = QStringLiteral("アラートファイルを取得できません。");
      else {
        f.close();
        text = ReadLogText(found);
      }
    }
  } catch (...) {
    text = QStringLiteral("アラートファイルを取得できません。");
  }
  txtLog->setPlainText(text);
}

// Cancelling the dialog keeps the stored folder and the log as shown. A chosen folder gets a
// trailing slash, e.g. "/var/log" becomes "/var/log/", is stored per database name, and the log is
// read from it at once.
void TfrmDB::actSelectFolderExecute() {
  const QString database = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  QString folder = ui::getExistingDirectory(this, QStringLiteral("アラートログファイル格納フォルダの選択"),
                                            FolderOf(kxOption.AlertLogPas, database));
  if (folder.isEmpty()) return;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  SetFolderOf(kxOption.AlertLogPas, database, folder);
  GetAlertLog();
}

// --- pluggable database ----------------------------------------------------------

void TfrmDB::LoadCurrentPdb() {
  TfrmObject* o = OwnerForm();
  if (!o || o->DBVerEx() < 12000000) return;
  try {
    db::Query& q = o->OpenSQL(CurrentPdbSQL());
    if (!q.eof())
      L_wPdbStatus->prcSetCurrentValue(q.fieldByName(QStringLiteral("NAME")).asString(),
                                       q.fieldByName(QStringLiteral("OPENMODE")).asString(),
                                       q.fieldByName(QStringLiteral("CON_ID")).asInteger(),
                                       q.fieldByName(QStringLiteral("MODE")).asString() == QLatin1String("YES"));
    q.close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    AppMessageBox(QString::fromUtf8(kNoRightsWarning), ui::MB_OK | ui::MB_ICONWARNING);
    if (FCreating) L_wPdbStatus.reset();  // the window does not open
    else kx::Abort();
  }
}

// Panel visibility follows the status flags. Commit and every radio are enabled only when the PDB
// is open restricted; otherwise the explanatory message shows. Close closes the query on every
// exit, and EAbort is rethrown.
void TfrmDB::ShowPdbLogging() {
  TfrmObject* o = OwnerForm();
  if (!o || o->DBVerEx() < 12000000 || !L_wPdbStatus) return;
  TclsPdbStatusBase& s = *L_wPdbStatus;
  pnlStatus->setVisible(s.IsEnabledStatus);
  pnlLogging->setVisible(s.IsEnabledLogging);
  pnlForceLogging->setVisible(s.IsEnabledForceLogging);
  pnlForceNoLogging->setVisible(s.IsEnabledForceNoLogging);
  btnPdbCommit->setEnabled(s.IsPDBModeRestricted);
  pnlMessage->setVisible(!s.IsPDBModeRestricted);
  for (QRadioButton* r : {rdoPdbLogging, rdoPdbNoLogging, rdoPdbForceLoggingYes, rdoPdbForceLoggingNo,
                          rdoPdbForceNoLoggingYes, rdoPdbForceNoLoggingNo})
    r->setEnabled(btnPdbCommit->isEnabled());
  try {
    db::Query& q = o->OpenSQL(s.fncGetLoggingStatusQuery());
    struct Close {
      db::Query& q;
      ~Close() { q.close(); }
    } close{q};
    if (!q.eof()) {
      lblPdbOpenModeValue->setText(s.PDBOpenMode);
      // Any value other than NOLOGGING counts as logging.
      const bool logging = q.field(2).asString() != QLatin1String("NOLOGGING");
      (logging ? rdoPdbLogging : rdoPdbNoLogging)->setChecked(true);
      // A force setting whose panel is hidden keeps the last recorded value, so prcSetLastValue
      // stores a complete baseline for IsPdbLoggingChanged.
      bool force = s.IsEnabledForceLoggingLastValue, noForce = s.IsEnabledForceNoLoggingLastValue;
      if (s.IsEnabledForceLogging) {
        force = q.field(3).asString() != QLatin1String("NO");
        (force ? rdoPdbForceLoggingYes : rdoPdbForceLoggingNo)->setChecked(true);
      }
      if (s.IsEnabledForceNoLogging) {
        noForce = q.field(4).asString() != QLatin1String("NO");
        (noForce ? rdoPdbForceNoLoggingYes : rdoPdbForceNoLoggingNo)->setChecked(true);
      }
      s.prcSetLastValue(logging, force, noForce);
    }
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    // no row or no access: the buttons keep their state
  }
}

// Copies the radio state, which IsPdbLoggingChanged compares with the recorded values and
// PdbLoggingScript turns into statements.
TPdbSelection TfrmDB::PdbSelection() const {
  TPdbSelection sel;
  sel.logging = rdoPdbLogging->isChecked();
  sel.forceLoggingYes = rdoPdbForceLoggingYes->isChecked();
  sel.forceLoggingNo = rdoPdbForceLoggingNo->isChecked();
  sel.forceNoLoggingYes = rdoPdbForceNoLoggingYes->isChecked();
  return sel;
}

// Stops with a message when nothing differs from the recorded state. Otherwise the script is built
// under a wait cursor, shown for preview (cancelling stops here) and then run. ShowPdbLogging
// rereads the state whatever the outcome.
void TfrmDB::btnPdbCommitClick() {
  TfrmObject* o = OwnerForm();
  if (!o || !L_wPdbStatus) return;
  if (!IsPdbLoggingChanged(*L_wPdbStatus, PdbSelection())) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  QStringList script;
  {
    ui::WaitCursor wait;
    script = PdbLoggingScript(*L_wPdbStatus, PdbSelection(), SQLFormatOption.Indent);
  }
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, QString(), L_wPdbStatus->PDBName)) return;
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(o, script);
  // only a run in which every statement succeeded is reported as done
  if (r.ok())
    AppMessageBox(L_wPdbStatus->PDBName + QStringLiteral(" を更新しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  ShowPdbLogging();
}

// Size is saved and restored under the key "DB".
void TfrmDB::LoadLayout() { LoadSize(QStringLiteral("DB")); }
void TfrmDB::SaveLayout() { SaveSize(QStringLiteral("DB")); }

}  // namespace kx::monitor
