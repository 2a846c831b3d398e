/*
 * Lists one connection's scheduler objects on tabs, one window per connection, and runs create,
 * open, delete, run, stop, enable, disable and export on the selected rows. Each tab from
 * JobListTabs() gets a find box and a list, and Reload fills only the current tab from the
 * statement GetJobSQL builds for that tab's kind and the server version. Picking a connection runs
 * cmbDBNameChange, which reads the session user, hides tabs that version lacks and reloads. Each
 * action collects the selected names through gather, sends one statement through runRequest and
 * reloads. A wrapper around each action refreshes the enabled states afterwards.
 */
#include "scheduler/windows/joblist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"
#include "scheduler/windows/jobeditors.h"
#include "scheduler/windows/openwindows.h"

namespace kx::sched {
namespace {

// Reload appends the owner form's connection key to this prefix to build the window title.
const QString kJobListCaption = QStringLiteral("ジョブ情報 - ");

// Forwards progress to the main window's status area, and does nothing when there is no main
// window.
void joblistLoop(int now, int max) {
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(now, max);
}
// The End guards below call this from their destructors, so the status message is reset on every
// way out of an action, including early returns and exceptions.
void joblistDefMessage() {
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

// Function-local registry of open lists, read by Create to find a window already open on the same
// connection. QPointer entries turn null when their window is deleted, and the destructor also
// removes its own entry.
QList<QPointer<TfrmJobList>>& openJobLists() {
  static QList<QPointer<TfrmJobList>> lists;
  return lists;
}

}  // namespace

// Returns nullptr both for a null owner and when an open list on that connection was brought
// forward, so a caller cannot tell those two cases apart from the result.
TfrmJobList* TfrmJobList::Create(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  // One list per connection: the open one on this very connection comes forward.
  if (BringOpenWindowForward(openJobLists(), owner)) return nullptr;
  auto* w = new TfrmJobList(owner);
  ShowNewWindow(w);
  return w;
}

// Drops this window from the registry so BringOpenWindowForward no longer finds it.
TfrmJobList::~TfrmJobList() { openJobLists().removeAll(QPointer<TfrmJobList>(this)); }

// The order at the end matters: the window is registered before InitForm, and the owner is set
// before CopyConnectionList and cmbDBNameChange, which read the chosen connection, read the
// session user and load the first tab.
TfrmJobList::TfrmJobList(IObjectListWindow* owner) : TkxForm(dynamic_cast<QObject*>(owner->Widget())) {
  setObjectName(QStringLiteral("frmJobList"));
  setWindowTitle(QStringLiteral("ジョブ情報"));
  resize(943, 290 + 28);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  // Creates each action through the shared list-action helper, with an object name, caption, hint
  // and image number (-1 for none).
  auto make = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return admin::MakeListAction(this, name, caption, hint, image);
  };
  actNew = make("actNew", QStringLiteral("新規(&N)"), QStringLiteral("新しいオブジェクトを作成します。"), jkJob);
  actOpen = make("actOpen", QStringLiteral("開く(&O)"), QStringLiteral("選択中のオブジェクトを開きます。"), 17);
  actDelete = make("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("選択中のオブジェクトを削除します。"), 41);
  actRun = make("actRun", QStringLiteral("実行(&R)"), QStringLiteral("選択中のオブジェクトを実行します。"), 28);
  actStop = make("actStop", QStringLiteral("停止(&S)"), QStringLiteral("選択中のオブジェクトを停止します。"), 175);
  actRefresh = make("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"), 16);
  actShowHist = make("actShowHist", QStringLiteral("履歴(&H)"), QString(), 172);
  actExit = make("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  actEnable = make("actEnable", QStringLiteral("使用可能にする"), QString(), -1);
  actDisable = make("actDisable", QStringLiteral("使用不可にする"), QString(), -1);
  actOutput = make("actOutput", QStringLiteral("出力(&P)"), QStringLiteral("外部出力を行います。"), 36);
  actOutputExcel = make("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), 44);
  actOutputClipboard = make("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), 21);
  popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  actOutput->setMenu(popOutput);

  // Each wrapped action runs through ui::guarded and then refreshes the enabled states. The
  // QPointer turns null if the action closed and deleted this window, and UpdateActions is skipped
  // in that case.
  auto on = [this](QAction* a, std::function<void()> fn) {
    connect(a, &QAction::triggered, this, [this, fn] {
      QPointer<TfrmJobList> self(this);
      ui::guarded(fn);
      if (self) UpdateActions();
    });
  };
  on(actNew, [this] { actNewExecute(); });
  on(actOpen, [this] { actOpenExecute(); });
  on(actDelete, [this] { actDeleteExecute(); });
  on(actRun, [this] { actRunExecute(); });
  on(actStop, [this] { actStopExecute(); });
  on(actRefresh, [this] { Reload(this); });
  on(actShowHist, [this] { actShowHistExecute(); });
  on(actEnable, [this] { actEnableExecute(); });
  on(actDisable, [this] { actDisableExecute(); });
  on(actOutputExcel, [this] { actOutputExcelExecute(); });
  on(actOutputClipboard, [this] { actOutputClipboardExecute(); });
  // When the form sits inside an MDI sub-window, closing that frame closes both. Otherwise the
  // form closes itself.
  connect(actExit, &QAction::triggered, this, [this] {
    if (auto* sub = qobject_cast<QWidget*>(parentWidget()); sub && sub->inherits("QMdiSubWindow"))
      sub->close();
    else
      close();
  });

  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QAction* a : {actNew, actOpen, actOutput, actDelete, actRefresh, actShowHist, actExit}) tolCmd->addAction(a);
  // InstantPopup makes a click on the output button open the Excel and clipboard menu at once
  // instead of triggering actOutput.
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) {
    b->setObjectName(QStringLiteral("btnOutput"));
    b->setPopupMode(QToolButton::InstantPopup);
  }
  tolCmd->addSeparator();
  auto* pnlName = new QWidget(this);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  pnlName->setFixedWidth(265);
  auto* nl = new QHBoxLayout(pnlName);
  nl->setContentsMargins(2, 0, 2, 0);
  nl->addWidget(new QLabel(QStringLiteral("\u3000データベース"), pnlName));
  cmbDBName = new QComboBox(pnlName);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  cmbDBName->setFocusPolicy(Qt::NoFocus);
  nl->addWidget(cmbDBName, 1);
  // QComboBox::activated fires only on a user's choice, so filling the combo in code does not
  // switch connections.
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  tolCmd->addWidget(pnlName);
  lay->addWidget(tolCmd);

  pagJobList = new QTabWidget(this);
  pagJobList->setObjectName(QStringLiteral("pagJobList"));
  // FTabs gets one TabControls per table entry, in tab order. Object names come from the table so
  // layouts can find the widgets.
  for (const JobListTab& t : JobListTabs()) {
    TabControls c;
    c.kind = t.kind;
    c.tab = new QWidget(pagJobList);
    c.tab->setObjectName(QLatin1String(t.name));
    auto* v = new QVBoxLayout(c.tab);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* findPanel = new QWidget(c.tab);
    auto* fl = new QHBoxLayout(findPanel);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    c.findButton = new QToolButton(findPanel);
    c.findButton->setObjectName(QLatin1String(t.findButton));
    c.findButton->setIcon(app::ActionImage(23));
    c.findButton->setFixedSize(24, 24);
    c.find = new TkxStrEdit(findPanel);
    c.find->setObjectName(QLatin1String(t.find));
    fl->addWidget(c.findButton);
    fl->addWidget(c.find, 1);
    v->addWidget(findPanel);
    c.list = new TkxListView(c.tab);
    c.list->setObjectName(QLatin1String(t.list));
    c.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.list->setRootIsDecorated(false);
    c.list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter routes Enter and Delete pressed in the list to eventFilter.
    c.list->installEventFilter(this);
    v->addWidget(c.list, 1);
    connect(c.list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(c.list, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { actOpenExecute(); }); });
    // The enabled states are refreshed before the popup, so the menu matches the current
    // selection.
    connect(c.list, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
      UpdateActions();
      mnuObject->popup(QCursor::pos());
    });
    connect(c.findButton, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFindClick(); }); });
    connect(c.find, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { btnFindClick(); }); });
    pagJobList->addTab(c.tab, app::MainImage(t.kind), t.caption);
    FTabs << c;
  }
  lay->addWidget(pagJobList, 1);

  mnuObject = new QMenu(QStringLiteral("ジョブ情報(&O)"), this);
  mnuObject->setObjectName(QStringLiteral("mnuObject"));
  mnuObject->addAction(actNew);
  mnuObject->addAction(actOpen);
  mnuObject->addMenu(popOutput)->setText(actOutput->text());
  mnuObject->addAction(actDelete);
  mnuObject->addAction(actRun);
  mnuObject->addAction(actStop);
  mnuObject->addSeparator();
  mnuObject->addAction(actEnable);
  mnuObject->addAction(actDisable);

  // Switching tabs loads the newly shown list. applyTabVisibility blocks this signal when it
  // switches tabs itself.
  connect(pagJobList, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { Reload(this); }); });

  openJobLists() << QPointer<TfrmJobList>(this);
  InitForm();
  // The list works on the connection that asked for it, not on whichever
  // connection the main window happens to show.
  SetOwnerForm(owner);
  CreateTaskButton();
  SetFormIcon(160);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

// Returns the controls of the current page, or the first tab when none matches. It returns nullptr
// only when FTabs is empty. The pointer points into FTabs, which is only appended to in the
// constructor.
const TfrmJobList::TabControls* TfrmJobList::active() const {
  QWidget* page = pagJobList->currentWidget();
  for (const TabControls& c : FTabs)
    if (c.tab == page) return &c;
  return FTabs.isEmpty() ? nullptr : &FTabs.first();
}

// Tab, List and FindBox search FTabs linearly by kind, and each returns nullptr when no tab has
// that kind.
QWidget* TfrmJobList::Tab(int kind) const {
  for (const TabControls& c : FTabs)
    if (c.kind == kind) return c.tab;
  return nullptr;
}
TkxListView* TfrmJobList::List(int kind) const {
  for (const TabControls& c : FTabs)
    if (c.kind == kind) return c.list;
  return nullptr;
}
TkxStrEdit* TfrmJobList::FindBox(int kind) const {
  for (const TabControls& c : FTabs)
    if (c.kind == kind) return c.find;
  return nullptr;
}
// Without any tab, the kind falls back to jkJob and the list to nullptr.
int TfrmJobList::ActiveKind() const { return active() ? active()->kind : jkJob; }
TkxListView* TfrmJobList::ActiveList() const { return active() ? active()->list : nullptr; }

// The version is 0 without an owner link, so version tests such as the one against 12010002 in
// Reload come out false.
int TfrmJobList::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

// Walks the top-level items in list order, top to bottom, so every operation handles the selected
// rows in the order shown rather than the order they were selected.
QList<QTreeWidgetItem*> TfrmJobList::selectedInOrder() const {
  QList<QTreeWidgetItem*> out;
  TkxListView* l = ActiveList();
  if (!l) return out;
  for (int i = 0; i < l->topLevelItemCount(); ++i)
    if (l->topLevelItem(i)->isSelected()) out << l->topLevelItem(i);
  return out;
}

// Enabled states depend on the active kind, the server version and whether anything is selected.
// For example, on the chain tab with rows selected, Run stays disabled unless ChainRun() gives a
// runner, and Stop is enabled only on the job tab.
void TfrmJobList::UpdateActions() {
  const int kind = ActiveKind();
  const int ver = dbVerEx();
  const bool any = ActiveList() && !ActiveList()->selectedItems().isEmpty();
  actNew->setIcon(app::MainImage(kind));
  actNew->setEnabled(bool(JobEditorFor(kind)));
  actOpen->setEnabled(any && bool(JobEditorFor(kind)));
  actDelete->setEnabled(any);
  // The chain tab runs through the run dialog, which comes with the chain window.
  actRun->setEnabled(any && (kind == jkJob || (kind == jkChain && bool(ChainRun()))));
  actStop->setEnabled(any && kind == jkJob);
  actEnable->setEnabled(any && JobListActionEnabled(JobListAction::Enable, kind, ver));
  actDisable->setEnabled(any && JobListActionEnabled(JobListAction::Disable, kind, ver));
  actShowHist->setEnabled(bool(JobHistory()));
  actOutput->setEnabled(any);
  actOutputExcel->setEnabled(any);
  actOutputClipboard->setEnabled(any);
}

// FUser is cleared first so that a failed or empty query never leaves the previous connection's
// user behind. When the query gives nothing, the login user name is used. The value is bound into
// the list queries and passed to the editors as owner.
void TfrmJobList::readSessionUser() {
  TfrmObject* obj = OwnerForm();
  FUser.clear();
  if (!obj) return;
  // The schema as the server names it: a logon typed as "scott" owns SCOTT's objects.
  db::Query& q = obj->OpenSQL(QStringLiteral("SELECT USER FROM DUAL"));
  if (!q.eof()) FUser = q.field(0).asString();
  q.close();
  if (FUser.isEmpty()) FUser = obj->UserName();
}

// If the current tab does not exist for this version, the job tab is made current with signals
// blocked so no Reload fires here, since the caller reloads. After that, every tab's visibility is
// set for the version.
void TfrmJobList::applyTabVisibility() {
  const int ver = dbVerEx();
  if (!JobListTabVisible(ActiveKind(), ver)) {
    const QSignalBlocker block(pagJobList);
    pagJobList->setCurrentWidget(Tab(jkJob));
  }
  for (const TabControls& c : FTabs) pagJobList->setTabVisible(pagJobList->indexOf(c.tab), JobListTabVisible(c.kind, ver));
}

// The item data holds an IObjectListWindow pointer stored as quintptr. A null value keeps the
// current owner. The user is read again because another connection may log on as another schema.
void TfrmJobList::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  readSessionUser();
  applyTabVisibility();
  Reload(this);
}

// When the refreshed connection list has no current entry, this window's connection is gone and
// the window closes.
void TfrmJobList::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
}

// Reloads only when the find box reports a change. Save then runs either way.
void TfrmJobList::btnFindClick() {
  const TabControls* c = active();
  if (!c) return;
  if (c->find->IsChanged()) Reload(this);
  c->find->Save();
}

// Rebuilds the active list from scratch: it sets the columns for this kind and version, runs the
// query, and keeps only the rows that match the find text.
void TfrmJobList::Reload(QObject*) {
  TfrmObject* obj = OwnerForm();
  const TabControls* c = active();
  if (!obj || !c) return;
  ui::WaitCursor wait;
  setWindowTitle(kJobListCaption + obj->ConnectionKey());
  SetTaskCaption(obj->ConnectionKey());
  if (FUser.isEmpty()) readSessionUser();
  const int kind = c->kind;
  const int ver = dbVerEx();
  TkxListView* list = c->list;
  const QList<JobListColumn> cols = JobListColumns(kind, ver);
  // The Restore guard turns painting back on at every exit, including when the query throws.
  list->setUpdatesEnabled(false);
  struct Restore {
    TkxListView* list;
    ~Restore() { list->setUpdatesEnabled(true); }
  } restore{list};
  list->clear();
  list->setColumnCount(int(cols.size()));
  QStringList captions;
  for (const JobListColumn& col : cols) captions << col.caption;
  list->setHeaderLabels(captions);
  for (int i = 0; i < cols.size(); ++i) list->setColumnWidth(i, cols[i].width);

  QString sql;
  TJobStructure empty;
  // The list statement needs no job data, so an empty structure goes in, and the request number
  // comes from the tab table.
  GetJobSQL(sql, JobListTabOf(kind)->request, empty, ver);
  const QString find = c->find->text();
  const QIcon icon = app::MainImage(kind);
  QList<QTreeWidgetItem*> items;
  try {
    db::Query* q = nullptr;
    // Job classes are read with "SYS" bound from version 12010002 up, and with no parameter below
    // it. Every other tab binds the session user.
    if (kind == jkJobClass)
      q = ver >= 12010002 ? &obj->OpenSQL(sql, QStringList{QStringLiteral("SYS")}) : &obj->OpenSQL(sql);
    else
      q = &obj->OpenSQL(sql, QStringList{FUser});
    // If reading fails midway, the rows read so far are still shown and sorted and the query is
    // closed before the exception goes on. Only EOCINativeException is turned into a warning, and
    // other exceptions leave Reload.
    try {
      const int n = q->fieldCount();
      QStringList values;
      while (!q->eof()) {
        values.clear();
        for (int i = 0; i < n; ++i) values << q->field(i).asString();
        // The match is tested against the second query column, and every kept row is turned into
        // cells by JobListCells.
        if (JobListFindMatch(values.value(1), find)) {
          auto* it = new QTreeWidgetItem(JobListCells(kind, values, ver));
          it->setIcon(0, icon);
          items << it;
        }
        q->next();
      }
    } catch (...) {
      q->close();
      list->addTopLevelItems(items);
      list->SortItems();
      throw;
    }
    q->close();
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
  }
  list->addTopLevelItems(items);
  list->SortItems();
  UpdateActions();
}

// Opens the editor for the active kind with an empty name and the owner derived from the session
// user.
void TfrmJobList::actNewExecute() {
  const int kind = ActiveKind();
  if (JobEditorOpener open = JobEditorFor(kind)) open(OwnerLink(), JobListOwner(kind, FUser), QString(), kxOption.OpenMode);
}

// Opens the selected rows one by one in list order, showing k of n progress. Escape stops the
// walk. Each opened row is deselected, so the rows still selected are the ones not opened.
void TfrmJobList::actOpenExecute() {
  const int kind = ActiveKind();
  JobEditorOpener open = JobEditorFor(kind);
  if (!open) return;
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  if (sel.isEmpty()) return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    joblistLoop(++k, int(sel.size()));
    QWidget* w = open(OwnerLink(), JobListOwner(kind, FUser), it->text(0), kxOption.OpenMode);
    // A window already open came forward: the walk ends there.
    if (!w) break;
    it->setSelected(false);
  }
}

// Adds the first-column name of each selected row. Escape returns false, and callers then discard
// the partly filled job and run nothing.
bool TfrmJobList::gather(TJobStructure& job, int kind) const {
  for (QTreeWidgetItem* it : selectedInOrder()) {
    // Escape while the names are gathered sends nothing at all.
    if (ui::IsEscapePressed()) return false;
    JobListAddEntry(job, kind, JobListOwner(kind, FUser), it->text(0));
  }
  return true;
}

// Builds the statement from the request and job for the current version, wraps it with
// JobListBlock and runs it on the owner link in one call.
void TfrmJobList::runRequest(int request, const TJobStructure& job) {
  QString call;
  GetJobSQL(call, request, job, dbVerEx());
  OwnerLink()->ExecuteSQL(JobListBlock(call));
}

// Connection objects get a plain yes/no question. Other kinds offer FORCE, and the job tab also
// offers DEFER. No is the default button. If runRequest throws, the success message and the reload
// are skipped.
void TfrmJobList::actDeleteExecute() {
  const int kind = ActiveKind();
  if (selectedInOrder().isEmpty()) return;
  bool force = false, defer = false;
  const QString question = QStringLiteral("オブジェクトを削除しますか？");
  const unsigned flags = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2;
  int answer;
  if (kind == jkDBConnect) {
    answer = AppMessageBox(question, flags);
  } else {
    TCheckList checks{{QStringLiteral("FORCE オプション"), &force}};
    if (kind == jkJob) checks << TCheckItem{QStringLiteral("DEFER オプション"), &defer};
    answer = MessageBoxWithChecks(question, flags, checks);
  }
  if (answer != ui::IDYES) return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    if (!gather(job, kind)) return;
    job.DropOption.bForce = force;
    job.DropOption.bDefer = kind == jkJob && defer;
    runRequest(JobListRequest(JobListAction::Drop, kind, dbVerEx()), job);
  }
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

// On the chain tab, each selected chain goes through the run dialog, and Escape or Cancel in the
// dialog stops the loop. The list reloads whether the loop ends or throws. The job tab sends one
// request for all selected jobs, and other kinds do nothing.
void TfrmJobList::actRunExecute() {
  const int kind = ActiveKind();
  if (selectedInOrder().isEmpty()) return;
  if (kind == jkChain) {
    ChainRunner run = ChainRun();
    if (!run) return;
    struct End {
      ~End() { joblistDefMessage(); }
    } end;
    try {
      for (QTreeWidgetItem* it : selectedInOrder()) {
        if (ui::IsEscapePressed()) break;
        if (run(OwnerLink(), FUser, it->text(0)) == ui::IDCANCEL) break;
      }
    } catch (...) {
      Reload(this);
      throw;
    }
    Reload(this);
    return;
  }
  if (kind != jkJob) return;
  bool current = false;
  if (MessageBoxWithChecks(QStringLiteral("ジョブを実行しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("USE CURRENT SESSION オプション"), &current}}) != ui::IDYES)
    return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    if (!gather(job, kind)) return;
    job.RunOption.bUseCurrent = current;
    runRequest(sqlRunJob, job);
  }
  Reload(this);
}

// Stop works only on the job tab, with one FORCE question covering every selected job.
void TfrmJobList::actStopExecute() {
  if (ActiveKind() != jkJob || selectedInOrder().isEmpty()) return;
  bool force = false;
  if (MessageBoxWithChecks(QStringLiteral("ジョブを停止しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    if (!gather(job, jkJob)) return;
    job.StopOption.bForce = force;
    runRequest(sqlStopJob, job);
  }
  Reload(this);
}

// A negative request means this kind and version have no enable statement, and nothing happens
// then.
void TfrmJobList::actEnableExecute() {
  const int kind = ActiveKind();
  const int request = JobListRequest(JobListAction::Enable, kind, dbVerEx());
  if (request < 0 || selectedInOrder().isEmpty()) return;
  if (AppMessageBox(QStringLiteral("オブジェクトを使用可能にしますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    if (!gather(job, kind)) return;
    runRequest(request, job);
  }
  Reload(this);
}

// Like enabling, but with a FORCE option carried in DisableOption.
void TfrmJobList::actDisableExecute() {
  const int kind = ActiveKind();
  const int request = JobListRequest(JobListAction::Disable, kind, dbVerEx());
  if (request < 0 || selectedInOrder().isEmpty()) return;
  bool force = false;
  if (MessageBoxWithChecks(QStringLiteral("オブジェクトを使用不可にしますか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    if (!gather(job, kind)) return;
    job.DisableOption.bForce = force;
    runRequest(request, job);
  }
  Reload(this);
}

// The history hook can be absent, and then nothing opens.
void TfrmJobList::actShowHistExecute() {
  if (JobListHook h = JobHistory()) h(OwnerLink(), this);
}

// The defaults come from the options: a heading unless PasteTitle is tmNone, and commas when
// PasteColumn is 1. The optional dialog can change both. The chosen separator is written back to
// the options, but the heading choice is not.
void TfrmJobList::actOutputClipboardExecute() {
  TkxListView* list = ActiveList();
  if (!list || selectedInOrder().isEmpty()) return;
  bool heading = kxOption.PasteTitle != tmNone;
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    const TCheckList checks = {{QStringLiteral("見出しを出力する"), &heading},
                               {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             checks) != ui::IDYES)
      return;
  }
  ui::WaitCursor wait;
  kxOption.PasteColumn = comma ? 1 : 0;
  QStringList captions;
  for (int c = 0; c < list->columnCount(); ++c) captions << list->headerItem()->text(c);
  QList<QStringList> rows;
  const int all = list->topLevelItemCount();
  joblistLoop(0, 0);
  int k = 0;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    joblistLoop(++k, all);
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) cells << it->text(c);
    rows << cells;
  }
  QApplication::clipboard()->setText(admin::ListClipboardText(captions, rows, heading, comma));
  // Completion is reported either in a message box or in status panel 2 of the main window.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    joblistDefMessage();
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

// An empty extension option becomes ".xlsx". The proposed name joins the Excel folder, the tab's
// prefix, today's date as yyyyMMdd and the extension, and is then made unique. An empty choice
// means the dialog was cancelled.
void TfrmJobList::actOutputExcelExecute() {
  TkxListView* list = ActiveList();
  if (!list || selectedInOrder().isEmpty()) return;
  QString ext = kxOption.ExcelExt.toLower();
  if (ext.isEmpty()) ext = QStringLiteral(".xlsx");
  const QString proposed = GetUniqueFileName(kxOption.ExcelDir + JobListTabOf(ActiveKind())->excelPrefix +
                                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ext);
  const QString chosen = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                             QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (chosen.isEmpty()) return;
  const QString file = admin::ListWorkbookName(chosen, ext);
  if (file.isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  struct End {
    ~End() { joblistDefMessage(); }
  } end;
  QStringList captions;
  for (int c = 0; c < list->columnCount(); ++c) captions << list->headerItem()->text(c);
  QList<QStringList> rows;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) cells << it->text(c);
    rows << cells;
  }
  {
    ui::WaitCursor wait;
    try {
      admin::WriteListWorkbook(file, captions,
                               JobListWorkbookRows(rows, list->topLevelItemCount(), list->columnCount()));
    } catch (const xlsx::EXlsxError&) {
      AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_ICONWARNING);
      return;
    }
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
}

// Enter opens and Delete deletes, but only for keys pressed in the active list. The key is
// consumed so the list does not handle it too.
bool TfrmJobList::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && o == ActiveList()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { actOpenExecute(); });
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      ui::guarded([this] { actDeleteExecute(); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

// Both layout calls use the "JOBLIST" key, so loading and saving share one stored layout.
void TfrmJobList::LoadLayout() { admin::LoadListLayout(this, QStringLiteral("JOBLIST")); }
void TfrmJobList::SaveLayout() { admin::SaveListLayout(this, QStringLiteral("JOBLIST")); }

// FShown makes the toolbar widening run only on the first show.
void TfrmJobList::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  if (FShown) return;
  FShown = true;
  admin::WidenToolButtons(tolCmd, 78);
}

}  // namespace kx::sched
