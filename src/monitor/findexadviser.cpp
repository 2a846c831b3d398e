/*
 * Builds the index adviser window, which analyses one SELECT, UPDATE or DELETE statement and
 * advises on indexes for it. actExecExecute explains the statement into the plan table inside a
 * savepoint and collects the indexes the plan uses into IndexList. It then parses the statement's
 * tables and WHERE conditions, fills lstIndex with each table's current indexes marked used or
 * unused, and fills lstNewIndex with the proposals from ProposeIndexes. A proposal can be created
 * through the DDL preview, cost-tested by creating and dropping a test index, or renamed, and
 * current indexes can be opened, dropped or switched visible or invisible; each change reruns the
 * analysis. FqrySQL serves every lookup and is closed before each new statement, while FLog tracks
 * the position in the SQL history.
 */
#include "monitor/findexadviser.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "monitor/sqlcrud.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqltext/codeassist.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlhistory.h"
#include "sqlexec/sqllogdlg.h"
#include "sqlexec/sqlmemo.h"
#include "sqltext/core/sqlcomments.h"
#include "sqltext/core/sqlparser.h"
#include "sqltext/errorlocator.h"

namespace kx::monitor {

// Owner and name of each index the last successful explain used; it is replaced only after
// ExecutePlan succeeds and is read by AddTableIndexes to mark rows used. It sits at namespace
// scope, so every adviser window shares it and a later analysis in any of them replaces it.
QList<TkxIndexList> IndexList;

namespace {

const QString kAdviserCaption = QStringLiteral("インデックスアドバイザ");
const QString kNoIndex = QStringLiteral("(インデックスがありません)");
const QString kLimitWarning = QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。");
// Holds the index owner on current-index rows, because the tree shows only the name; open, drop
// and visibility changes read it back from here.
constexpr int kOwnerRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;  // 45 table, 46 index, 115 invisible index

// Builds one of the two read-only, single-selection trees, both with four columns; third sets the
// width of the parameter column. The custom context-menu policy makes the tree emit
// customContextMenuRequested, which build connects to its popup menu.
QTreeWidget* adviserTree(QWidget* parent, const char* name, const QStringList& heads, int third) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setColumnCount(4);
  t->setHeaderLabels(heads);
  t->setColumnWidth(0, 220);
  t->setColumnWidth(1, 150);
  t->setColumnWidth(2, third);
  t->setColumnWidth(3, 110);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setContextMenuPolicy(Qt::CustomContextMenu);
  t->setMinimumHeight(30);
  return t;
}

// The number stored under kImageRole, not the icon, is what SelectedIndex and popIndexPopup test
// later. Any number other than 45 or 115, in practice 46, gets the list icon.
void setImage(QTreeWidgetItem* it, int image) {
  it->setData(0, kImageRole, image);
  const QString theme = image == 45 ? QStringLiteral("x-office-spreadsheet")
                        : image == 115 ? QStringLiteral("view-hidden")
                                       : QStringLiteral("view-list-details");
  it->setIcon(0, app::ThemeImage(theme, image));
}

// A null item yields 0, which matches none of the row kinds.
int imageOf(const QTreeWidgetItem* it) { return it ? it->data(0, kImageRole).toInt() : 0; }

// Lines of a text as the editor gives them, CR LF or LF.
QStringList linesOf(const QString& text) {
  // Example: "a\r\nb\n" becomes ["a", "b", ""]; a trailing line break leaves an empty last line.
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split(u'\n');
}

}  // namespace

// Returns null when there is no owner. The window has WA_DeleteOnClose set, so the returned
// pointer is only good until the user closes it.
TfrmIndexAdviser* TfrmIndexAdviser::Create(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  auto* w = new TfrmIndexAdviser(owner);
  w->ShowChild();
  return w;
}

// Marking the text modified makes actExecExecute record it in the history, provided the history
// buffer is positive, before it analyses at once.
TfrmIndexAdviser* TfrmIndexAdviser::ShowWithStatement(IObjectListWindow* owner, const QString& sql) {
  TfrmIndexAdviser* w = Create(owner);
  if (!w) return nullptr;
  w->txtSQL->SetPlainText(sql);
  w->txtSQL->SetModified(true);
  w->actExecExecute();
  return w;
}

// FLog = -1 means that no history entry is shown, so the first Prev loads entry 0 and Next does
// nothing.
TfrmIndexAdviser::TfrmIndexAdviser(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kAdviserCaption);
  resize(889, 609);
  FqrySQL = std::make_unique<db::Query>();
  build();
  FinishCreate(46);
  FLog = -1;
}

TfrmIndexAdviser::~TfrmIndexAdviser() = default;

// Gives an empty name when the owner link is gone; AddTableIndexes then uses it as the owner of
// unqualified table names.
QString TfrmIndexAdviser::userName() const {
  IObjectListWindow* o = OwnerLink();
  return o ? o->UserName() : QString();
}

// Lays out the header, a splitter holding the statement and the bind grid, the two trees and the
// proposal buttons, then wires every handler. Most handlers run through ui::guarded.
void TfrmIndexAdviser::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  tolOption->hide();
  actExec = AddCommand("actExec", QStringLiteral("解析(&E)"), QStringLiteral("解析|入力したSQL文を解析します。"),
                       QStringLiteral("system-search"), 28);
  actPrev = AddCommand("actPrev", QStringLiteral("前(&P)"), QStringLiteral("前の履歴|過去に実行したSQL文を呼び出します。"),
                       QStringLiteral("go-previous"), 29);
  actNext = AddCommand("actNext", QStringLiteral("次(&N)"), QStringLiteral("次の履歴|過去に実行したSQL文を呼び出します。"),
                       QStringLiteral("go-next"), 30);
  actLog = AddCommand("actLog", QStringLiteral("履歴(&L)"), QStringLiteral("履歴|過去に実行したSQL文を一覧表示します。"),
                      QStringLiteral("document-open-recent"), 86);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("終了|画面を閉じます。"),
                       QStringLiteral("application-exit"), 42);
  // The upper limit sits beside the connection selector.
  auto* nameLayout = qobject_cast<QHBoxLayout*>(pnlName->layout());
  auto* lblColCount = new QLabel(QStringLiteral("作成するインデックス列の上限数"), pnlName);
  txtColCount = new TkxNumEdit(pnlName);
  txtColCount->setObjectName(QStringLiteral("txtColCount"));
  txtColCount->setText(QStringLiteral("2"));
  txtColCount->setMaximumWidth(40);
  // If the name panel has no horizontal layout, the label and the field keep their parent but are
  // not placed in any layout.
  if (nameLayout) {
    nameLayout->addSpacing(8);
    nameLayout->addWidget(lblColCount);
    nameLayout->addWidget(txtColCount);
  }
  // Create and Test are reached from the proposal buttons and the popNewIndex menu.
  actCreate = MakeAction("actCreate", QStringLiteral("作成"), QStringLiteral("作成|インデックスを作成します。"),
                         QStringLiteral("list-add"), 15);
  actTest = MakeAction("actTest", QStringLiteral("テスト"),
                       QStringLiteral("テスト|インデックス作成前と作成後の、それぞれの実行コストを計測します。"),
                       QStringLiteral("system-run"), 43);
  actNameChange = new QAction(QStringLiteral("名前の変更"), this);
  actNameChange->setObjectName(QStringLiteral("actNameChange"));
  actNameChange->setToolTip(QStringLiteral("名前の変更"));
  actNameChange->setStatusTip(QStringLiteral("インデックス名を変更します。"));

  // Statement and bind values.
  splParam = new QSplitter(Qt::Horizontal, this);
  splParam->setObjectName(QStringLiteral("splParam"));
  splParam->setChildrenCollapsible(false);
  txtSQL = new sqlexec::TSqlMemo(splParam);
  txtSQL->SetCodeAssistTarget(this);
  txtSQL->setObjectName(QStringLiteral("txtSQL"));
  grdParam = new QTableWidget(splParam);
  grdParam->setObjectName(QStringLiteral("grdParam"));
  grdParam->setColumnCount(2);
  grdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
  grdParam->verticalHeader()->hide();
  grdParam->verticalHeader()->setDefaultSectionSize(16);
  grdParam->setColumnWidth(0, 120);
  grdParam->setColumnWidth(1, 134);
  grdParam->horizontalHeader()->setStretchLastSection(true);
  // Stays hidden until CheckBind finds placeholders in the statement.
  grdParam->hide();
  splParam->addWidget(txtSQL);
  splParam->addWidget(grdParam);
  splParam->setStretchFactor(0, 1);

  lstIndex = adviserTree(this, "lstIndex",
                         {QStringLiteral("現在のインデックス"), QStringLiteral("タイプ"), QStringLiteral("パラメータ"),
                          QStringLiteral("使用 / 未使用")},
                         439);
  lstNewIndex = adviserTree(this, "lstNewIndex",
                            {QStringLiteral("作成するインデックス"), QStringLiteral("タイプ"),
                             QStringLiteral("パラメータ"), QStringLiteral("未作成/作成済")},
                            437);
  auto* pnlNewIndex = new QWidget(this);
  pnlNewIndex->setObjectName(QStringLiteral("pnlNewIndex"));
  auto* nv = new QVBoxLayout(pnlNewIndex);
  nv->setContentsMargins(0, 0, 0, 0);
  nv->setSpacing(0);
  nv->addWidget(lstNewIndex, 1);
  auto* pnlButton = new QWidget(pnlNewIndex);
  pnlButton->setObjectName(QStringLiteral("pnlButton"));
  auto* bh = new QHBoxLayout(pnlButton);
  bh->setContentsMargins(2, 2, 2, 2);
  btnCreate = new QPushButton(actCreate->icon(), actCreate->text(), pnlButton);
  btnCreate->setObjectName(QStringLiteral("btnCreate"));
  btnTest = new QPushButton(actTest->icon(), actTest->text(), pnlButton);
  btnTest->setObjectName(QStringLiteral("btnTest"));
  for (QPushButton* b : {btnCreate, btnTest}) {
    b->setMinimumWidth(72);
    // With StrongFocus, a click moves focus to the button. Through focusChanged, UpdateActions
    // then counts the focus as inside the proposal area and enables the actions the button
    // triggers.
    b->setFocusPolicy(Qt::StrongFocus);
    bh->addWidget(b);
  }
  bh->addStretch(1);
  nv->addWidget(pnlButton);

  splMain = new QSplitter(Qt::Vertical, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setChildrenCollapsible(false);
  splMain->addWidget(splParam);
  splMain->addWidget(lstIndex);
  splMain->addWidget(pnlNewIndex);
  // The stretch factor on lstIndex gives any extra height to the current-index tree.
  splMain->setSizes({183, 200, 191});
  splMain->setStretchFactor(1, 1);
  lay->addWidget(splMain, 1);

  popIndex = new QMenu(this);
  popIndex->setObjectName(QStringLiteral("popIndex"));
  mnuIndexOpen = popIndex->addAction(app::ThemeImage(QStringLiteral("document-open"), 17), QStringLiteral("開く(&O)"));
  mnuIndexDelete = popIndex->addAction(app::ThemeImage(QStringLiteral("edit-delete"), 41), QStringLiteral("削除(&D)"));
  mnuIndexVisible = popIndex->addAction(QStringLiteral("有効にする(&V)"));
  mnuIndexInvisible = popIndex->addAction(QStringLiteral("無効にする(&I)"));
  mnuIndexOpen->setObjectName(QStringLiteral("mnuIndexOpen"));
  mnuIndexDelete->setObjectName(QStringLiteral("mnuIndexDelete"));
  mnuIndexVisible->setObjectName(QStringLiteral("mnuIndexVisible"));
  mnuIndexInvisible->setObjectName(QStringLiteral("mnuIndexInvisible"));
  popNewIndex = new QMenu(this);
  popNewIndex->setObjectName(QStringLiteral("popNewIndex"));
  popNewIndex->addAction(actCreate);
  popNewIndex->addAction(actTest);
  popNewIndex->addAction(actNameChange);

  // Wraps a member-function pointer in a slot that calls it on this window inside ui::guarded, so
  // the connections below stay one line each.
  const auto g = [this](auto fn) { return [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); }; };
  connect(actExec, &QAction::triggered, this, g(&TfrmIndexAdviser::actExecExecute));
  connect(actPrev, &QAction::triggered, this, g(&TfrmIndexAdviser::actPrevExecute));
  connect(actNext, &QAction::triggered, this, g(&TfrmIndexAdviser::actNextExecute));
  connect(actLog, &QAction::triggered, this, g(&TfrmIndexAdviser::actLogExecute));
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actCreate, &QAction::triggered, this, g(&TfrmIndexAdviser::actCreateExecute));
  connect(actTest, &QAction::triggered, this, g(&TfrmIndexAdviser::actTestExecute));
  connect(actNameChange, &QAction::triggered, this, g(&TfrmIndexAdviser::actNameChangeExecute));
  // Both buttons go through their actions, so a click and a menu choice run the same guarded
  // handler.
  connect(btnCreate, &QPushButton::clicked, actCreate, &QAction::trigger);
  connect(btnTest, &QPushButton::clicked, actTest, &QAction::trigger);
  connect(mnuIndexOpen, &QAction::triggered, this, g(&TfrmIndexAdviser::mnuIndexOpenClick));
  connect(mnuIndexDelete, &QAction::triggered, this, g(&TfrmIndexAdviser::mnuIndexDeleteClick));
  connect(mnuIndexVisible, &QAction::triggered, this, [this] { ui::guarded([this] { SetVisibility(true); }); });
  connect(mnuIndexInvisible, &QAction::triggered, this, [this] { ui::guarded([this] { SetVisibility(false); }); });
  // A double-click opens a current index, while on a proposal it starts a rename.
  connect(lstIndex, &QTreeWidget::itemDoubleClicked, this, g(&TfrmIndexAdviser::mnuIndexOpenClick));
  connect(lstNewIndex, &QTreeWidget::itemDoubleClicked, this, g(&TfrmIndexAdviser::actNameChangeExecute));
  connect(lstIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Right-clicking a row first makes it current, so the popup's enabling matches the row under
    // the cursor. Right-clicking empty space keeps the previous current row.
    if (QTreeWidgetItem* it = lstIndex->itemAt(p)) lstIndex->setCurrentItem(it);
    popIndexPopup();
    popIndex->popup(lstIndex->viewport()->mapToGlobal(p));
  });
  connect(lstNewIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (QTreeWidgetItem* it = lstNewIndex->itemAt(p)) lstNewIndex->setCurrentItem(it);
    popNewIndexPopup();
    popNewIndex->popup(lstNewIndex->viewport()->mapToGlobal(p));
  });
  connect(txtColCount, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Only the exact text "0" warns here. An empty or otherwise invalid value is caught when the
    // analysis runs, through the ValueInt() <= 0 check in actExecExecute.
    if (t != QStringLiteral("0")) return;
    AppMessageBox(kLimitWarning, ui::MB_OK | ui::MB_ICONWARNING);
    txtColCount->setFocus();
    txtColCount->selectAll();
  });
  // The first column of the bind grid holds the names and is not edited.
  connect(grdParam, &QTableWidget::currentCellChanged, this, [this](int, int column) {
    grdParam->setEditTriggers(column == 1 ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  });
  // Enabling depends on the proposal selection, the statement text and which widget has focus, so
  // all three changes refresh it. focusChanged fires for the whole application.
  connect(lstNewIndex, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
  connect(txtSQL, &TEditor::Changed, this, [this] { UpdateActions(); });
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
  UpdateActions();
}

// Called on a rebind. The query is closed before it moves to the owner form's connection; without
// an owner form it stays closed on its old connection.
void TfrmIndexAdviser::Bound() {
  setWindowTitle(kAdviserCaption + QStringLiteral(" - ") + ConnectionKey());
  SetTaskCaption(ConnectionKey());
  FqrySQL->close();
  if (TfrmObject* o = OwnerForm()) FqrySQL->setConnection(&o->dbsMain());
}

// A rebind keeps the trees as they are.
void TfrmIndexAdviser::Reload(QObject*) {}

// Accepts only child rows, not table nodes, whose state column still holds the not-created text. A
// proposal already created therefore disables Create, Test and Rename.
QTreeWidgetItem* TfrmIndexAdviser::SelectedProposal() const {
  QTreeWidgetItem* it = lstNewIndex->currentItem();
  if (!it || !it->parent() || it->text(colUsed) != QStringLiteral("未作成")) return nullptr;
  return it;
}

// The empty-table placeholder also carries image 46, so it is turned away by its text before the
// image check. Table nodes fail the parent test.
QTreeWidgetItem* TfrmIndexAdviser::SelectedIndex() const {
  QTreeWidgetItem* it = lstIndex->currentItem();
  if (!it || !it->parent() || it->text(colName) == kNoIndex) return nullptr;
  const int image = imageOf(it);
  return image == 46 || image == 115 ? it : nullptr;
}

// The actions are enabled only while focus is on the proposal tree or its buttons and a proposal
// is selected. The buttons are also enabled when a proposal is selected and focus is elsewhere.
// Example: focus in txtSQL with a proposal selected gives here=false and on=false, so the actions
// are off while btnCreate and btnTest are on.
void TfrmIndexAdviser::UpdateActions() {
  QWidget* active = focusWidget();
  const bool here = active == lstNewIndex || active == btnCreate || active == btnTest;
  const bool on = here && SelectedProposal();
  actCreate->setEnabled(on);
  actTest->setEnabled(on);
  actNameChange->setEnabled(on);
  btnCreate->setEnabled(on || (SelectedProposal() && !here));
  btnTest->setEnabled(btnCreate->isEnabled());
  const QString text = txtSQL->TextCRLF();
  // A single empty editor line reads as "\r\n", so it counts as no statement, just like empty
  // text.
  actExec->setEnabled(!text.isEmpty() && text != QStringLiteral("\r\n"));
}

void TfrmIndexAdviser::popNewIndexPopup() {
  // The popup opens from the tree itself, so only the selection matters here and focus does not.
  const bool on = SelectedProposal() != nullptr;
  actCreate->setEnabled(on);
  actTest->setEnabled(on);
  actNameChange->setEnabled(on);
}

void TfrmIndexAdviser::popIndexPopup() {
  // Everything starts disabled, and all four items are enabled only for a real index row. Table
  // nodes and the placeholder leave them all off.
  for (QAction* a : {mnuIndexOpen, mnuIndexDelete, mnuIndexVisible, mnuIndexInvisible}) a->setEnabled(false);
  QTreeWidgetItem* it = lstIndex->currentItem();
  const bool index = it && it->parent() && it->text(colName) != kNoIndex;
  if (index)
    for (QAction* a : {mnuIndexOpen, mnuIndexDelete, mnuIndexVisible, mnuIndexInvisible}) a->setEnabled(true);
  IObjectListWindow* o = OwnerLink();
  // The visibility items are shown only when the owner reports a DBVer of at least 110000; without
  // an owner link they are hidden.
  const bool visibility = o && o->DBVer() >= 110000;
  mnuIndexVisible->setVisible(visibility);
  mnuIndexInvisible->setVisible(visibility);
  if (!visibility || !index) return;
  // Exactly one of the two visibility items stays enabled: a visible index (46) can only be made
  // invisible, and an invisible one (115) only visible.
  if (imageOf(it) == 46) {
    mnuIndexVisible->setEnabled(false);
    mnuIndexInvisible->setEnabled(true);
  } else if (imageOf(it) == 115) {
    mnuIndexVisible->setEnabled(true);
    mnuIndexInvisible->setEnabled(false);
  }
}

// The editor's code-assist request: candidates from this window's connection.
bool TfrmIndexAdviser::event(QEvent* e) {
  if (e->type() == ui::WM_CODEASSIST) {
    auto* m = static_cast<ui::MessageEvent*>(e);
    // The message carries the editor position in wParam and lParam, which are passed on to
    // ShowCodeAssist as x and y. The shared query is closed first because code assist runs its own
    // SQL on it.
    const int x = int(m->wParam), y = int(m->lParam);
    ui::guarded([this, x, y] {
      TfrmObject* o = OwnerForm();
      if (!o || !FqrySQL->connection()) return;
      FqrySQL->close();
      ShowCodeAssist(*txtSQL, this, *FqrySQL, o->UserName(), o->DBVer(), o->DBAMODE(), x, y);
    });
    return true;
  }
  return TfrmMonitor::event(e);
}

void TfrmIndexAdviser::keyPressEvent(QKeyEvent* e) {
  // While lstIndex has focus, Enter opens the current index and Delete drops it; any other key
  // goes to the base form.
  if (lstIndex->hasFocus() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    ui::guarded([this] { mnuIndexOpenClick(); });
    return;
  }
  if (lstIndex->hasFocus() && e->key() == Qt::Key_Delete) {
    ui::guarded([this] { mnuIndexDeleteClick(); });
    return;
  }
  TfrmMonitor::keyPressEvent(e);
}

// --- analysis ------------------------------------------------------------------

bool TfrmIndexAdviser::CheckBind(const QStringList& names) {
  // Returns true when the analysis may go on. With no placeholders the grid hides. Otherwise it
  // returns false whenever the grid first appears, its row count changes or a name differs, so the
  // user can enter values first. Example: the first run with :A and :B shows two rows and returns
  // false; a rerun with the same names returns true. A renamed row gets an empty value cell.
  if (names.isEmpty()) {
    grdParam->hide();
    return true;
  }
  bool fresh = false;
  if (grdParam->isHidden()) {
    // On first showing, the statement takes two thirds of the splitter width and the grid one
    // third.
    splParam->setSizes({splParam->width() * 2 / 3, splParam->width() / 3});
    fresh = true;
  }
  if (grdParam->rowCount() != names.size()) {
    grdParam->setRowCount(int(names.size()));
    fresh = true;
  }
  for (int i = 0; i < names.size(); ++i) {
    QTableWidgetItem* name = grdParam->item(i, 0);
    if (!name) {
      name = new QTableWidgetItem;
      name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      name->setBackground(palette().button());
      grdParam->setItem(i, 0, name);
    }
    if (name->text() != names.at(i)) {
      grdParam->setItem(i, 1, new QTableWidgetItem);
      fresh = true;
    }
    name->setText(names.at(i));
  }
  // Putting the current cell in the value column makes the currentCellChanged handler allow
  // editing there at once.
  grdParam->setCurrentCell(0, 1);
  grdParam->show();
  if (fresh) {
    if (TfrmMain* m = frmMain()) m->SetStatusText(2, QStringLiteral("バインド変数値を入力して下さい。"));
    return false;
  }
  return true;
}

bool TfrmIndexAdviser::ExecutePlan() {
  // Uses the selection only when UsePartial is set and something is selected. The text is cut at
  // the first line that is only "/"; example: "select 1 from t", "/", "select 2" keeps just the
  // first line. Returns false after the user has been told, or for an empty statement, and true
  // once the explain has run into the plan table.
  TfrmObject* o = OwnerForm();
  if (!o) return false;
  QStringList lines;
  if (kxOption.UsePartial && !txtSQL->SelText().isEmpty()) lines = linesOf(txtSQL->SelText());
  else lines = linesOf(txtSQL->PlainText());
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (lines.at(i).trimmed() == QStringLiteral("/")) {
      lines = lines.mid(0, i);
      break;
    }
  RemoveSQLComments(lines, true);
  // The guard closes FqrySQL on every way out, exceptions included, so callers always get the
  // query back closed.
  struct Close {
    db::Query& q;
    ~Close() { q.close(); }
  } close{*FqrySQL};
  FqrySQL->close();
  // With expansion on, setSQL fills params(), whose names are passed to CheckBind.
  FqrySQL->setExpansion(true);
  FqrySQL->setSQL(lines.join(QStringLiteral("\r\n")));
  QStringList binds;
  for (int i = 0; i < FqrySQL->params().count(); ++i) binds << FqrySQL->params()[i].name();
  try {
    if (!CheckBind(binds)) return false;
    RemoveSQLComments(lines, true);
    const QString text = lines.join(QStringLiteral("\r\n"));
    if (text.trimmed().isEmpty()) return false;
    // The option goes into the statements as it is: only a [schema.]name may.
    if (!IsPlanTableName(kxOption.PlanTable)) {
      AppMessageBox(PlanTableWarning(kxOption.PlanTable), ui::MB_OK | ui::MB_ICONWARNING);
      return false;
    }
    // The plan rows of this ID are deleted first. Any failure of the delete is reported with the
    // same plan-table warning as a bad name.
    try {
      o->ExecuteSQL(PlanDeleteSQL(kxOption.PlanTable, kxOption.PlanTableID));
    } catch (const std::exception&) {
      AppMessageBox(PlanTableWarning(kxOption.PlanTable), ui::MB_OK | ui::MB_ICONWARNING);
      return false;
    }
    // The placeholders stay in the text; an explain binds no values.
    FqrySQL->setExpansion(false);
    FqrySQL->setSQL(ExplainSQL(kxOption.PlanTable, kxOption.PlanTableID, text));
    FqrySQL->execute();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const db::EDbError& e) {
    txtSQL->setFocus();
    LocateSQLError(*txtSQL, *FqrySQL, userName(), 0, txtSQL->LineCount() - 1, e.message());
    AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
}

// Lists an index's columns in position order. A plain index gives bare names joined by ", ", e.g.
// "A, B". For a function-based index, names containing SYS_NC are replaced by their expression
// from ALL_IND_EXPRESSIONS plus " DESC" when descending, and the rest are quoted. Example: A and a
// SYS_NC column for UPPER(B) descending give "\"A\", UPPER(B) DESC".
QString TfrmIndexAdviser::IndexColumns(const QString& owner, const QString& name, bool functionBased) {
  // Runs on its own query over the same connection, so it works independently of FqrySQL.
  db::Query q;
  q.setConnection(FqrySQL->connection());
  q.setSQL(QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME "
                          "ORDER BY COLUMN_POSITION"));
  q.paramByName(QStringLiteral("OWNER")).setValue(owner);
  q.paramByName(QStringLiteral("NAME")).setValue(name);
  q.open();
  QStringList plain;
  QString list;
  while (!q.eof()) {
    const QString column = q.field(0).asString();
    if (!functionBased) {
      plain << column;
    } else {
      QString part;
      if (!column.contains(QStringLiteral("SYS_NC"))) {
        part = u'"' + column + u'"';
      } else {
        db::Query e;
        e.setConnection(FqrySQL->connection());
        e.setSQL(QStringLiteral(
            "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = "
            ":OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION "
            "= B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION"));
        e.paramByName(QStringLiteral("OWNER")).setValue(owner);
        e.paramByName(QStringLiteral("NAME")).setValue(name);
        e.paramByName(QStringLiteral("COLUMN_NAME")).setValue(column);
        e.open();
        if (!e.eof()) {
          part = e.field(0).asString().trimmed();
          if (e.field(1).asString() == QStringLiteral("DESC")) part += QStringLiteral(" DESC");
        }
        e.close();
      }
      if (!part.isEmpty()) {
        // No separator is added after text that already ends with a comma.
        if (!list.isEmpty() && !list.endsWith(u',')) list += QStringLiteral(", ");
        list += part;
      }
    }
    q.next();
  }
  q.close();
  return functionBased ? list : plain.join(QStringLiteral(", "));
}

// Splits "owner.table" at the first dot; an unqualified name takes the user as owner. A name that
// is not a table of that owner only updates the dual flag. A table gets a node in lstIndex with
// one row per index and is appended to existing for ProposeIndexes.
void TfrmIndexAdviser::AddTableIndexes(const QString& objectName, bool& dual, QList<TAdvisedTable>& existing) {
  TfrmObject* o = OwnerForm();
  const qsizetype dot = objectName.indexOf(u'.');
  const QString owner = dot < 0 ? userName() : EraseStr(objectName.left(dot));
  const QString table = dot < 0 ? EraseStr(objectName) : EraseStr(objectName.mid(dot + 1));
  db::Query& q = *FqrySQL;
  q.close();
  q.setExpansion(true);
  q.setSQL(QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND "
                          "OBJECT_TYPE = 'TABLE'"));
  q.paramByName(QStringLiteral("OWNER")).setValue(owner);
  q.paramByName(QStringLiteral("NAME")).setValue(table);
  q.open();
  const bool isTable = !q.eof();
  q.close();
  if (!isTable) {
    // A DUAL name that is not found as a table of the owner still sets dual, so the no-table
    // message can mention DUAL.
    if (table.compare(QStringLiteral("DUAL"), Qt::CaseInsensitive) == 0) dual = true;
    return;
  }
  // SYS.DUAL is a table for this lookup, so it is excluded explicitly.
  if (owner.toUpper() == QStringLiteral("SYS") && table.toUpper() == QStringLiteral("DUAL")) {
    dual = true;
    return;
  }
  TAdvisedTable entry;
  // The node keeps the statement's form: an unqualified name stays bare and a qualified one is
  // shown as owner.table.
  entry.text = dot < 0 ? table : owner + u'.' + table;
  auto* node = new QTreeWidgetItem(lstIndex, {entry.text});
  setImage(node, 45);
  // Without an owner form, the statement is chosen as for version 190000.
  q.setSQL(TableIndexesSQL(o ? o->DBVer() : 190000));
  q.paramByName(QStringLiteral("OWNER")).setValue(owner);
  q.paramByName(QStringLiteral("TABLENAME")).setValue(table);
  q.open();
  struct Row {
    QString owner, name, uniqueness, type, visibility;
  };
  // All rows are read and the query closed before IndexColumns runs and the tree is built.
  QList<Row> rows;
  while (!q.eof()) {
    rows << Row{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                q.field(4).asString()};
    q.next();
  }
  q.close();
  if (rows.isEmpty()) {
    // Marks a table with no index; SelectedIndex and popIndexPopup recognise this row by its text.
    auto* none = new QTreeWidgetItem(node, {kNoIndex});
    setImage(none, 46);
    none->setForeground(0, QColor(Qt::red));
  }
  for (const Row& r : rows) {
    TAdvisedIndex index;
    index.owner = r.owner;
    index.name = r.name;
    index.type = r.uniqueness + QStringLiteral(" INDEX");
    index.columns = IndexColumns(r.owner, r.name, r.type.contains(QStringLiteral("FUNCTION-BASED")));
    // An index counts as used when any IndexList entry has the same owner and name.
    index.used = std::any_of(IndexList.begin(), IndexList.end(), [&](const TkxIndexList& i) {
      return i.FIndexOwner == r.owner && i.FIndexName == r.name;
    });
    index.invisible = r.visibility == QStringLiteral("INVISIBLE");
    auto* it = new QTreeWidgetItem(
        node, {index.name, index.type, index.columns, index.used ? QStringLiteral("使用") : QStringLiteral("未使用")});
    it->setData(0, kOwnerRole, index.owner);
    setImage(it, index.invisible ? 115 : 46);
    if (!index.used)
      for (int c = 0; c < 4; ++c) it->setForeground(c, QColor(Qt::red));
    entry.indexes << index;
  }
  existing << entry;
}

// Runs the whole analysis. It checks the column limit, records the history, explains inside
// savepoint SV1 to collect the used indexes, and rolls back. It then parses the statement,
// rebuilds both trees and adds the proposals. A failure before the parse leaves the trees as they
// were.
void TfrmIndexAdviser::actExecExecute() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (txtColCount->ValueInt() <= 0) {
    AppMessageBox(kLimitWarning, ui::MB_OK | ui::MB_ICONWARNING);
    txtColCount->setFocus();
    return;
  }
  ui::WaitCursor wait;
  // The history is written only when the text changed since the last analysis and the buffer is
  // positive. FLog = 0 makes the next Prev load entry 1.
  if (txtSQL->Modified() && kxOption.SQLBuf > 0) {
    QString err;
    sqlexec::RecordHistory(SQLHistoryList, sqlexec::HistoryFolder(), kxOption.SQLBuf, txtSQL->TextCRLF(), &err);
    FLog = 0;
  }
  // Cleared in every case, so rerunning unchanged text never records it again.
  txtSQL->SetModified(false);

  // The plan's indexes, inside a savepoint that also takes the plan rows away.
  bool savepoint = false;
  try {
    o->ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
    savepoint = true;
    if (!ExecutePlan()) {
      o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
      return;
    }
    db::Query& q = *FqrySQL;
    q.close();
    q.setExpansion(false);
    q.setSQL(UsedIndexSQL(kxOption.PlanTable, kxOption.PlanTableID));
    q.open();
    // Cleared only here, after the explain succeeded, so a failed analysis keeps the previous
    // list.
    IndexList.clear();
    while (!q.eof()) {
      IndexList << TkxIndexList{q.field(0).asString(), q.field(1).asString()};
      q.next();
    }
    q.close();
    q.setExpansion(true);
    // Rolling back to SV1 removes the plan rows the explain wrote, along with the delete
    // ExecutePlan made before it.
    o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
  } catch (const db::EDbError& e) {
    // Expansion may have been off when the error struck, so it is restored before the message.
    FqrySQL->setExpansion(true);
    if (savepoint) {
      // A failing rollback is ignored so the user sees the original error.
      try {
        o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
      } catch (const std::exception&) {
      }
    }
    txtSQL->setFocus();
    AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }

  // The statement's tables and conditions.
  QStringList lines = txtSQL->SelText().isEmpty() ? linesOf(txtSQL->PlainText()) : linesOf(txtSQL->SelText());
  RemoveSQLComments(lines, true);
  TkxParseList items, tables, order;
  QStringList where, group, having;
  QString view;
  TkxSQLType kind = sqltNone;
  // Empty text leaves kind at sqltNone, which the check below rejects.
  if (!lines.isEmpty()) {
    try {
      kind = ParseSQLStatement(lines.join(QStringLiteral("\r\n")), items, tables, order, where, group, having,
                               QStringLiteral("この SQL を解析することは出来ません。"), view);
    } catch (const ESQLParseError& e) {
      AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
  }
  if (kind != sqltSelect && kind != sqltUpdate && kind != sqltDelete) {
    AppMessageBox(QStringLiteral("この SQL を解析することが出来ません。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // Painting stops while the trees are rebuilt. The Resume guard turns it back on and refreshes
  // the actions on every return, including the ones below that end early.
  lstIndex->setUpdatesEnabled(false);
  lstNewIndex->setUpdatesEnabled(false);
  struct Resume {
    TfrmIndexAdviser* w;
    ~Resume() {
      w->lstIndex->setUpdatesEnabled(true);
      w->lstNewIndex->setUpdatesEnabled(true);
      w->UpdateActions();
    }
  } resume{this};
  lstIndex->clear();
  lstNewIndex->clear();
  bool dual = false;
  QList<TAdvisedTable> existing;
  for (int i = 0; i < tables.Count(); ++i) AddTableIndexes(tables.GetObjectName(i), dual, existing);
  lstIndex->expandAll();
  // The message appears when no table node was added; the dual flag picks the wording that
  // mentions DUAL.
  if (lstIndex->topLevelItemCount() == 0)
    AppMessageBox(dual ? QStringLiteral("対象のテーブルが見つかりません。\r\n(DUALは対象となりません。)")
                       : QStringLiteral("対象のテーブルが見つかりません。"),
                  ui::MB_OK | ui::MB_ICONERROR);

  // Proposals from the conditions.
  int orCount = 0;
  // ConditionItems turns the WHERE parts into candidate entries and sets orCount; both are passed
  // to ProposeIndexes.
  std::vector<TkxNewIndexList> conditions = ConditionItems(where, orCount);
  // These callbacks let ProposeIndexes check tables and columns through FqrySQL. Each one closes
  // the query before its SQL and after reading.
  TAdviserLookup lookup;
  lookup.isTable = [this](const QString& owner, const QString& table) {
    db::Query& q = *FqrySQL;
    q.close();
    q.setSQL(QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND "
                            "OBJECT_TYPE = 'TABLE'"));
    q.paramByName(QStringLiteral("OWNER")).setValue(owner);
    q.paramByName(QStringLiteral("NAME")).setValue(table);
    q.open();
    const bool found = !q.eof() && q.field(0).asString() == QStringLiteral("TABLE");
    q.close();
    return found;
  };
  lookup.hasColumn = [this](const QString& owner, const QString& table, const QString& column) {
    db::Query& q = *FqrySQL;
    q.close();
    q.setSQL(QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
                            "COLUMN_NAME = :COLUMN_NAME "));
    q.paramByName(QStringLiteral("OWNER")).setValue(owner);
    q.paramByName(QStringLiteral("NAME")).setValue(table);
    q.paramByName(QStringLiteral("COLUMN_NAME")).setValue(column);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
  };
  // Receives the column limit from txtColCount and the current indexes gathered above.
  const QList<TProposalTable> proposals =
      ProposeIndexes(tables, conditions, orCount, userName(), txtColCount->ValueInt(), existing, lookup);
  for (const TProposalTable& t : proposals) {
    auto* node = new QTreeWidgetItem(lstNewIndex, {t.text});
    setImage(node, 45);
    for (const TProposal& p : t.proposals) {
      auto* it = new QTreeWidgetItem(node, {p.name, p.type, p.columns, p.state()});
      setImage(it, 46);
      // Created proposals are greyed, and their state text makes SelectedProposal turn them away.
      if (p.created)
        for (int c = 0; c < 4; ++c) it->setForeground(c, QColor(Qt::gray));
    }
  }
  lstNewIndex->expandAll();
}

// --- proposals -----------------------------------------------------------------

void TfrmIndexAdviser::actCreateExecute() {
  // The script is built from the proposal name, its parent table node and its column list, and
  // runs only if the preview is confirmed. The analysis reruns in every case, so a created
  // proposal shows its new state.
  QTreeWidgetItem* it = SelectedProposal();
  IObjectListWindow* link = OwnerLink();
  if (!it || !link) return;
  QStringList script = CreateIndexScript(it->text(colName), it->parent()->text(colName), it->text(colParam));
  if (sqlexec::TfrmDDLPreview::ShowWindow(script, userName(), it->text(colName))) {
    try {
      sqlexec::TfrmDDLExec::ExecuteAndWait(link, script);
    } catch (const EAbort&) {
    }
  }
  actExecExecute();
}

// Explains the statement inside SV1 and reads the plan's top cost, leaving cost empty if no row
// comes back. Returns false, after rolling back, when ExecutePlan declines. An error rolls back,
// restores expansion and is rethrown. The caller must have an owner form.
bool TfrmIndexAdviser::ReadCost(QString& cost) {
  TfrmObject* o = OwnerForm();
  cost.clear();
  o->ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
  try {
    if (!ExecutePlan()) {
      o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
      return false;
    }
    db::Query& q = *FqrySQL;
    q.close();
    q.setExpansion(false);
    q.setSQL(MaxCostSQL(kxOption.PlanTable, kxOption.PlanTableID));
    q.open();
    if (!q.eof()) cost = q.field(0).asString();
    q.close();
    q.setExpansion(true);
  } catch (...) {
    FqrySQL->setExpansion(true);
    o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
    throw;
  }
  o->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
  return true;
}

void TfrmIndexAdviser::actTestExecute() {
  QTreeWidgetItem* it = SelectedProposal();
  TfrmObject* o = OwnerForm();
  if (!it || !o) return;
  if (AppMessageBox(QStringLiteral("作成前と作成後でコストを比較します。\r\n(インデックスを作成し、比較後にインデックスを削除します。)"
                                   "\r\nよろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // CREATE and DROP INDEX commit: pending work of the user must not go with them.
  if (o->dbsMain().inTransaction()) {
    AppMessageBox(QStringLiteral("確定されていない変更があります。\r\n"
                                 "インデックスの作成で変更が確定される為、コミットまたはロールバックしてから実行して下さい。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  const QString name = it->text(colName);
  ui::WaitCursor wait;
  QString before;
  // False means ExecutePlan has already told the user or is waiting for bind values.
  if (!ReadCost(before)) return;
  if (before.isEmpty()) {
    AppMessageBox(QStringLiteral("コストを計算できません。"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // The test index uses the proposal's name, table and columns, the same as a real creation would.
  o->ExecuteSQL(TestCreateIndexSQL(name, it->parent()->text(colName), it->text(colParam)));
  // The test index goes again on every way out.
  const auto dropTestIndex = [&] {
    try {
      o->ExecuteSQL(TestDropIndexSQL(name));
    } catch (const db::EDbError& e) {
      AppMessageBox(QStringLiteral("テスト用のインデックス ") + name +
                        QStringLiteral(" を削除できませんでした。手動で削除して下さい。\r\n") + e.message(),
                    ui::MB_OK | ui::MB_ICONERROR);
    }
  };
  QString after;
  bool explained = false;
  try {
    explained = ReadCost(after);
  } catch (...) {
    dropTestIndex();
    throw;
  }
  dropTestIndex();
  // If the second explain declined, the test index is already gone and nothing is compared.
  if (!explained) return;
  bool okBefore = false, okAfter = false;
  // Example: before "120" and after "35" give b=120 and a=35, which go to CostDifference. If
  // either value is not an integer, the message names it; when both fail, it names the before
  // value.
  const qint64 b = before.trimmed().toLongLong(&okBefore);
  const qint64 a = after.trimmed().toLongLong(&okAfter);
  if (!okBefore || !okAfter) {
    AppMessageBox(QStringLiteral("'") + (okBefore ? after : before) + QStringLiteral("' は整数ではありません。"),
                  ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(CostReport(before, after, CostDifference(b, a)), ui::MB_OK);
}

void TfrmIndexAdviser::actNameChangeExecute() {
  // Loops until a valid name or a cancel. Blank input asks again with the previous value, and an
  // invalid name warns and asks again showing the typed text. Only the tree text changes; Create
  // and Test read the name from the row later.
  QTreeWidgetItem* it = SelectedProposal();
  IObjectListWindow* o = OwnerLink();
  if (!it) return;
  QString value = it->text(colName);
  for (;;) {
    QString typed = value;
    if (!InputQueryWithChecks(QStringLiteral("インデックス名の変更"), QStringLiteral("新しいインデックス名を入力して下さい。"),
                              typed))
      return;
    if (typed.trimmed().isEmpty()) continue;
    // The name goes into CREATE and DROP INDEX.
    if (!IsProposalName(typed, o ? o->DBVer() : 190000)) {
      AppMessageBox(QStringLiteral("インデックス名に使用できない文字が含まれているか、長すぎます。"),
                    ui::MB_OK | ui::MB_ICONWARNING);
      value = typed;
      continue;
    }
    it->setText(colName, typed);
    return;
  }
}

// --- existing indexes ----------------------------------------------------------

void TfrmIndexAdviser::mnuIndexOpenClick() {
  QTreeWidgetItem* it = SelectedIndex();
  IObjectListWindow* o = OwnerLink();
  if (!it || !o) return;
  // The owner comes from kOwnerRole because the row shows only the index name.
  o->OpenObject(46, it->data(0, kOwnerRole).toString(), it->text(colName), int(kxOption.OpenMode), false, 0);
}

void TfrmIndexAdviser::mnuIndexDeleteClick() {
  QTreeWidgetItem* it = SelectedIndex();
  TfrmObject* o = OwnerForm();
  if (!it || !o) return;
  // The wording depends on the used state; an unused index gets a question that mentions other
  // SQL. MB_DEFBUTTON2 puts the default on the second button.
  const QString question = it->text(colUsed) == QStringLiteral("使用")
                               ? QStringLiteral("インデックスを削除しますか？")
                               : QStringLiteral("このインデックスが他のSQLで使用される場合もありますが、\r\nインデックスを削除しますか？");
  if (AppMessageBox(question, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES) return;
  // If the drop throws, the reanalysis and the success message are skipped.
  o->ExecuteSQL(QStringLiteral("DROP INDEX ") + QuoteName(it->data(0, kOwnerRole).toString()) + u'.' +
                QuoteName(it->text(colName)));
  actExecExecute();
  AppMessageBox(QStringLiteral("インデックスが削除されました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmIndexAdviser::SetVisibility(bool visible) {
  QTreeWidgetItem* it = SelectedIndex();
  TfrmObject* o = OwnerForm();
  if (!it || !o) return;
  if (AppMessageBox(visible ? QStringLiteral("インデックスを有効にしますか？") : QStringLiteral("インデックスを無効にしますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // The reanalysis afterwards refreshes the row's image, so the popup offers the opposite switch
  // next time.
  o->ExecuteSQL(QStringLiteral("ALTER INDEX ") + QuoteName(it->data(0, kOwnerRole).toString()) + u'.' +
                QuoteName(it->text(colName)) + (visible ? QStringLiteral(" VISIBLE") : QStringLiteral(" INVISIBLE")));
  actExecExecute();
}

// --- history -------------------------------------------------------------------

void TfrmIndexAdviser::LoadHistory(const QString& fileName, bool) {
  // The editor is cleared first, so an entry that cannot be read leaves it empty. Marking it
  // unmodified stops a rerun from recording the entry again, and clearing the undo keeps the
  // loaded text from being undone back to the old one.
  ui::WaitCursor wait;
  QString text;
  txtSQL->ClearText();
  if (sqlexec::ReadEntryText(sqlexec::HistoryFolder(), fileName, &text)) txtSQL->SetPlainText(text);
  txtSQL->SetModified(false);
  txtSQL->ClearUndo();
  txtSQL->CaretToStart();
}

void TfrmIndexAdviser::actPrevExecute() {
  // Moves to older entries. Example with three entries: FLog -1 loads entry 0, then 1, then 2, and
  // after that Prev does nothing.
  if (FLog >= int(SQLHistoryList.size()) - 1) return;
  ++FLog;
  LoadHistory(SQLHistoryList.at(FLog), false);
}

void TfrmIndexAdviser::actNextExecute() {
  // Moves toward newer entries. From entry 0 it drops to -1 and leaves an empty editor; at -1 it
  // does nothing.
  if (FLog < 0) return;
  --FLog;
  txtSQL->ClearText();
  if (FLog >= 0) LoadHistory(SQLHistoryList.at(FLog), false);
}

void TfrmIndexAdviser::actLogExecute() {
  // The result is "H" or "F" followed by an index; an empty result or an index out of range is
  // ignored.
  const QString r = sqlexec::TfrmSQLLog::ShowWindow(this);
  if (r.isEmpty()) return;
  const int index = r.mid(1).toInt();
  if (index < 0) return;
  if (r.startsWith(u'H') && index < SQLHistoryList.size()) {
    FLog = index;
    LoadHistory(SQLHistoryList.at(index), false);
  } else if (r.startsWith(u'F') && index < SQLFavoriteList.size()) {
    FLog = index;
    LoadHistory(sqlexec::FavoriteFilePart(SQLFavoriteList.at(index)), true);
  }
}

// --- layout --------------------------------------------------------------------

void TfrmIndexAdviser::LoadLayout() {
  // ColCount defaults to 2, including when the key cannot be opened, and a stored value below 1 is
  // raised to 1. The bind grid starts hidden.
  LoadSize(QStringLiteral("INDEXADVISER"));
  TkxRegistry& r = SharedRegistry();
  int count = 2;
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\INDEXADVISER"), true)) {
    count = r.GetInteger(QStringLiteral("ColCount"), 2);
    r.CloseKey();
  }
  txtColCount->setText(QString::number(std::max(count, 1)));
  grdParam->hide();
}

void TfrmIndexAdviser::SaveLayout() {
  SaveSize(QStringLiteral("INDEXADVISER"));
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\INDEXADVISER"), true)) return;
  // The current value is written as it is, even 0 or less; LoadLayout raises it to 1 on the next
  // load.
  r.WriteInteger(QStringLiteral("ColCount"), txtColCount->ValueInt());
  r.CloseKey();
}

}  // namespace kx::monitor
