/*
 * A job history window, one per connection, with two tabs: running jobs and a searchable log.
 * Reload loads only the visible tab. Each loader rebuilds its columns from the column set for the
 * server version, runs the one shared query qryList and fills its list from the result. The
 * running tab's actions (stop chain, stop step, change attribute) gather the rows through
 * runningRow, turn them into a request, wrap the GetJobSQL text in a PL/SQL block, execute it on
 * the owner link and reload. The search controls feed Search(), which JobHistoryLog turns into SQL
 * and binds; Enter in a search field reloads.
 */
#include "scheduler/windows/jobhistory.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/jobattributemsg.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/openwindows.h"

namespace kx::sched {
namespace {

// The connection key is appended to this prefix both at construction and on each Reload, so the
// title follows the current connection.
const QString kHistoryCaption = QStringLiteral("ジョブ履歴 - ");

// Weak pointers to the open history windows, so a destroyed window's entry turns null rather than
// dangling; Create consults the list, and the destructor removes its own entry.
QList<QPointer<TfrmJobHistory>>& openHistories() {
  static QList<QPointer<TfrmJobHistory>> list;
  return list;
}

// Unpacks the session colour with red in the low byte, green in the next and blue in bits 16 to
// 23; for example 0x336699 gives red 0x99, green 0x66 and blue 0x33. The colour is invalid when
// there is no connection manager or the conversion fails.
QColor historySessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void historyDefMessage() {
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

}  // namespace

// Callers must handle nullptr: it comes back both for a missing owner and when an existing window
// for that connection was brought forward instead.
TfrmJobHistory* TfrmJobHistory::Create(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  // One history per connection: the open one comes forward.
  if (BringOpenWindowForward(openHistories(), owner)) return nullptr;
  auto* w = new TfrmJobHistory(owner);
  ShowNewWindow(w);
  return w;
}

TfrmJobHistory::~TfrmJobHistory() { openHistories().removeAll(QPointer<TfrmJobHistory>(this)); }

TfrmJobHistory::TfrmJobHistory(IObjectListWindow* owner) : TkxForm(dynamic_cast<QObject*>(owner->Widget())) {
  setObjectName(QStringLiteral("frmJobHistory"));
  setWindowTitle(kHistoryCaption + owner->ConnectionKey());
  resize(1000, 620);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto make = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return admin::MakeListAction(this, name, caption, hint, image);
  };
  actRefresh = make("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("表示中の情報を変更前の状態に戻します。"), 16);
  actExit = make("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  actlstChangeAttribute = make("actlstChangeAttribute", QStringLiteral("属性変更(&C)"),
                               QStringLiteral("選択中のオブジェクトの属性を変更します。"), -1);
  actStopChain = make("actStopChain", QStringLiteral("チェーンを停止(&H)"), QString(), 175);
  actStopStep = make("actStopStep", QStringLiteral("ステップを停止(&T)"), QString(), 175);
  // Routes each action through ui::guarded so an exception from the handler is reported rather
  // than propagated. The QPointer is checked before the actions are refreshed because a handler
  // may close and delete the window.
  auto on = [this](QAction* a, std::function<void()> fn) {
    connect(a, &QAction::triggered, this, [this, fn] {
      QPointer<TfrmJobHistory> self(this);
      ui::guarded(fn);
      if (self) updateActions();
    });
  };
  on(actRefresh, [this] { Reload(this); });
  on(actlstChangeAttribute, [this] { actlstChangeAttributeExecute(); });
  on(actStopChain, [this] { prcJobStop(actStopChain); });
  on(actStopStep, [this] { prcJobStop(actStopStep); });
  // When the form sits in an MDI sub-window, the frame is closed so that it goes away as well;
  // otherwise only the form is closed.
  connect(actExit, &QAction::triggered, this, [this] {
    if (auto* sub = qobject_cast<QWidget*>(parentWidget()); sub && sub->inherits("QMdiSubWindow"))
      sub->close();
    else
      close();
  });

  auto* header = new QWidget(this);
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  // A narrow strip painted with the session colour of the owner connection, set once the owner is
  // known.
  pnlPersonalColor = new QWidget(header);
  pnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  pnlPersonalColor->setFixedWidth(12);
  pnlPersonalColor->setAutoFillBackground(true);
  hl->addWidget(pnlPersonalColor);
  tolCmd = new QToolBar(header);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tolCmd->addAction(actRefresh);
  tolCmd->addAction(actExit);
  tolCmd->addSeparator();
  auto* pnlName = new QWidget(tolCmd);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  pnlName->setFixedWidth(265);
  auto* nl = new QHBoxLayout(pnlName);
  nl->setContentsMargins(2, 0, 2, 0);
  nl->addWidget(new QLabel(QStringLiteral("データベース"), pnlName));
  cmbDBName = new QComboBox(pnlName);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  nl->addWidget(cmbDBName, 1);
  // The selector only shows the window's connection.
  pnlName->setEnabled(false);
  tolCmd->addWidget(pnlName);
  hl->addWidget(tolCmd, 1);
  lay->addWidget(header);

  pagObject = new QTabWidget(this);
  pagObject->setObjectName(QStringLiteral("pagObject"));
  // Both lists are read-only and flat, with multi-row selection of whole rows; runningRow and the
  // stop and attribute actions depend on the selection state of each item.
  auto list = [this](QWidget* parent, const char* name) {
    auto* l = new TkxListView(parent);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    return l;
  };
  tabRunning = new QWidget(pagObject);
  tabRunning->setObjectName(QStringLiteral("tabRunning"));
  auto* rl = new QVBoxLayout(tabRunning);
  rl->setContentsMargins(0, 0, 0, 0);
  lstRunning = list(tabRunning, "lstRunning");
  // Only the running list offers a context menu; the log has no actions.
  lstRunning->setContextMenuPolicy(Qt::CustomContextMenu);
  rl->addWidget(lstRunning);
  pagObject->addTab(tabRunning, QStringLiteral("実行中"));

  tabLog = new QWidget(pagObject);
  tabLog->setObjectName(QStringLiteral("tabLog"));
  auto* ll = new QVBoxLayout(tabLog);
  ll->setContentsMargins(0, 0, 0, 0);
  splFind = new QSplitter(Qt::Vertical, tabLog);
  splFind->setObjectName(QStringLiteral("splFind"));
  scbLogFind = new QScrollArea(splFind);
  scbLogFind->setObjectName(QStringLiteral("scbLogFind"));
  scbLogFind->setWidgetResizable(true);
  auto* area = new QWidget(scbLogFind);
  buildSearchArea(area);
  scbLogFind->setWidget(area);
  // The area scrolls up and down only: it is never narrower than its controls.
  scbLogFind->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The minimum width is the contents' minimum width plus the vertical scroll bar plus 4 pixels,
  // so the fields fit even when the vertical bar appears.
  scbLogFind->setMinimumWidth(area->minimumSizeHint().width() + scbLogFind->verticalScrollBar()->sizeHint().width() + 4);
  // The search area is capped at L_SPLITTER_TOP and starts at that height. The stretch factor
  // gives any extra height to the log list.
  scbLogFind->setMaximumHeight(L_SPLITTER_TOP);
  lstLog = list(splFind, "lstLog");
  splFind->addWidget(scbLogFind);
  splFind->addWidget(lstLog);
  splFind->setStretchFactor(1, 1);
  splFind->setSizes({L_SPLITTER_TOP, 400});
  ll->addWidget(splFind);
  pagObject->addTab(tabLog, QStringLiteral("履歴"));
  lay->addWidget(pagObject, 1);

  mnuObject = new QMenu(QStringLiteral("ジョブ履歴(&O)"), this);
  mnuObject->setObjectName(QStringLiteral("mnuObject"));
  mnuObject->addAction(actlstChangeAttribute);
  mnuObject->addAction(actStopChain);
  mnuObject->addAction(actStopStep);
  // The actions are refreshed before the menu pops up, so their enabled state matches the current
  // selection.
  connect(lstRunning, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    updateActions();
    mnuObject->popup(QCursor::pos());
  });
  connect(lstRunning, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
  // Switching tabs reloads the newly shown tab. The guarded reload keeps a load failure from
  // skipping the action refresh after it.
  connect(pagObject, &QTabWidget::currentChanged, this, [this] {
    ui::guarded([this] { Reload(this); });
    updateActions();
  });

  // Registered before anything can load, so a second Create for the same connection finds this
  // window.
  openHistories() << QPointer<TfrmJobHistory>(this);
  InitForm();
  SetOwnerForm(owner);
  CreateTaskButton();
  SetFormIcon(172);
  SetObjType(172);
  SetModified(false);
  if (TfrmObject* o = OwnerForm()) {
    QPalette p = pnlPersonalColor->palette();
    const QColor c = historySessionColor(o->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    pnlPersonalColor->setPalette(p);
  }
  // cmbDBNameChange must come last. It creates qryList, which both loaders use, and it performs
  // the first load.
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

// Builds a grid of five rows: owner, job name and sub-name; states and error number; request-date
// bounds; run-date bounds; and the row count with the search button. Every checkbox re-runs
// updateSearchControls when toggled, and every text field is filtered so that Enter searches.
void TfrmJobHistory::buildSearchArea(QWidget* area) {
  auto* outer = new QVBoxLayout(area);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* grp = new QGroupBox(QStringLiteral("検索条件"), area);
  grp->setObjectName(QStringLiteral("grpFind"));
  outer->addWidget(grp);
  outer->addStretch(1);
  auto* g = new QGridLayout(grp);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(6);
  auto check = [this, grp](const char* name, const QString& caption, bool on) {
    auto* c = new TkxCheckBox(caption, grp);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    connect(c, &QCheckBox::toggled, this, [this] { updateSearchControls(); });
    return c;
  };
  auto edit = [this, grp](const char* name) {
    auto* e = new TkxStrEdit(grp);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(100);
    e->installEventFilter(this);
    return e;
  };
  auto label = [grp](const QString& text) { return new QLabel(text, grp); };

  g->addWidget(label(QStringLiteral("所有者")), 0, 0);
  auto* schema = new TJobDropCombo(grp);
  // The owner list is fetched again on each drop-down, from the owner form's users; with no owner
  // form it stays empty.
  schema->OnDropDown = [this] {
    QStringList users;
    if (TfrmObject* o = OwnerForm()) o->GetUser(users, true);
    return users;
  };
  cmbFindSchema = schema;
  cmbFindSchema->setObjectName(QStringLiteral("cmbFindSchema"));
  cmbFindSchema->SetEditable(true);
  cmbFindSchema->SetCharCase(ecUpperCase);
  cmbFindSchema->setMinimumWidth(160);
  cmbFindSchema->installEventFilter(this);
  g->addWidget(cmbFindSchema, 0, 1);
  g->addWidget(label(QStringLiteral("ジョブ名")), 0, 2);
  txtJobName = edit("txtJobName");
  g->addWidget(txtJobName, 0, 3);
  g->addWidget(label(QStringLiteral("ジョブサブ名")), 0, 4);
  txtJobSubName = edit("txtJobSubName");
  g->addWidget(txtJobSubName, 0, 5);
  chkJobSubNameNull = check("chkJobSubNameNull", QStringLiteral("NULLを指定する"), false);
  g->addWidget(chkJobSubNameNull, 0, 6);

  g->addWidget(label(QStringLiteral("状態")), 1, 0);
  auto* states = new QWidget(grp);
  auto* sl = new QHBoxLayout(states);
  sl->setContentsMargins(0, 0, 0, 0);
  chkStatusScceeded = check("chkStatusScceeded", QStringLiteral("SUCCEEDED"), true);
  chkStatusFailed = check("chkStatusFailed", QStringLiteral("FAILED"), true);
  chkStatusStopped = check("chkStatusStopped", QStringLiteral("STOPPED"), true);
  for (QWidget* w : {static_cast<QWidget*>(chkStatusScceeded), static_cast<QWidget*>(chkStatusFailed),
                     static_cast<QWidget*>(chkStatusStopped)})
    sl->addWidget(w);
  sl->addStretch(1);
  g->addWidget(states, 1, 1, 1, 3);
  g->addWidget(label(QStringLiteral("エラー番号")), 1, 4);
  txtError = edit("txtError");
  g->addWidget(txtError, 1, 5);
  chkErrorNull = check("chkErrorNull", QStringLiteral("NULLを指定する"), false);
  g->addWidget(chkErrorNull, 1, 6);

  // Sets the default window: from JobHistoryDay days back at 00:00:00 to today at 23:59:59. For
  // example, with 7 days on the 10th the range is the 3rd 00:00:00 to the 10th 23:59:59. The
  // request-date bounds start checked and the run-date bounds unchecked.
  const QDate today = QDate::currentDate();
  const QDate from = today.addDays(-kxOption.JobHistoryDay);
  // The member widgets are passed by reference, so each call assigns the form's fields for its
  // row.
  auto dateGroup = [&](int row, const QString& title, const char* fromName, const char* toName, const char* nullName,
                       TkxCheckBox*& chkFrom, QDateEdit*& fromDate, QTimeEdit*& fromTime, TkxCheckBox*& chkTo,
                       QDateEdit*& toDate, QTimeEdit*& toTime, TkxCheckBox*& chkNull, bool on,
                       const char* prefix) {
    auto* box = new QWidget(grp);
    box->setObjectName(QStringLiteral("pnl%1").arg(QLatin1String(prefix)));
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    chkFrom = check(fromName, QStringLiteral("FROM"), on);
    fromDate = new QDateEdit(from, box);
    fromDate->setObjectName(QStringLiteral("dtp%1FromDate").arg(QLatin1String(prefix)));
    fromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    fromDate->setCalendarPopup(true);
    fromTime = new QTimeEdit(QTime(0, 0, 0), box);
    fromTime->setObjectName(QStringLiteral("dtp%1FromTime").arg(QLatin1String(prefix)));
    fromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chkTo = check(toName, QStringLiteral("TO"), on);
    toDate = new QDateEdit(today, box);
    toDate->setObjectName(QStringLiteral("dtp%1ToDate").arg(QLatin1String(prefix)));
    toDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    toDate->setCalendarPopup(true);
    toTime = new QTimeEdit(QTime(23, 59, 59), box);
    toTime->setObjectName(QStringLiteral("dtp%1ToTime").arg(QLatin1String(prefix)));
    toTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chkNull = check(nullName, QStringLiteral("NULLを指定する"), false);
    chkFrom->setParent(box);
    chkTo->setParent(box);
    chkNull->setParent(box);
    for (QWidget* w : {static_cast<QWidget*>(fromDate), static_cast<QWidget*>(fromTime),
                       static_cast<QWidget*>(toDate), static_cast<QWidget*>(toTime)})
      w->installEventFilter(this);
    bl->addWidget(chkFrom);
    bl->addWidget(fromDate);
    bl->addWidget(fromTime);
    bl->addSpacing(12);
    bl->addWidget(chkTo);
    bl->addWidget(toDate);
    bl->addWidget(toTime);
    bl->addSpacing(12);
    bl->addWidget(chkNull);
    bl->addStretch(1);
    g->addWidget(new QLabel(title, grp), row, 0, 1, 2);
    g->addWidget(box, row, 2, 1, 5);
  };
  dateGroup(2, QStringLiteral("ジョブ実行要求日時"), "chkReqFromDate", "chkReqToDate", "chkReqDateNull", chkReqFromDate,
            dtpReqFromDate, dtpReqFromTime, chkReqToDate, dtpReqToDate, dtpReqToTime, chkReqDateNull, true, "Req");
  dateGroup(3, QStringLiteral("ジョブ実行日時"), "chkActualFromDate", "chkActualToDate", "chkActualDateNull",
            chkActualFromDate, dtpActualFromDate, dtpActualFromTime, chkActualToDate, dtpActualToDate,
            dtpActualToTime, chkActualDateNull, false, "Actual");

  g->addWidget(label(QStringLiteral("表示件数")), 4, 0);
  auto* num = new TkxNumEdit(grp);
  num->setObjectName(QStringLiteral("txtRecord"));
  num->setMaxLength(9);
  num->setMaximumWidth(120);
  num->installEventFilter(this);
  // A stored count of zero leaves the field empty.
  if (kxOption.JobHistoryRecord != 0) num->setText(QString::number(kxOption.JobHistoryRecord));
  txtRecord = num;
  g->addWidget(txtRecord, 4, 1);
  btnFind = new QPushButton(QStringLiteral("検索"), grp);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setAutoDefault(false);
  connect(btnFind, &QPushButton::clicked, this, [this] { ui::guarded([this] { Reload(this); }); });
  g->addWidget(btnFind, 4, 5);
  g->setColumnStretch(7, 1);
  // Applies the enable rules to the initial checkbox states.
  updateSearchControls();
}

// Returns until the last-built checkbox exists, so it never touches unassigned widgets during
// construction. Rules: a checked NULL box disables its FROM and TO boxes and all four date and
// time editors. Otherwise an editor is enabled only while its bound's box is checked. The sub-name
// and error fields are disabled while their NULL boxes are checked.
void TfrmJobHistory::updateSearchControls() {
  if (!chkActualDateNull) return;
  auto group = [](TkxCheckBox* from, TkxCheckBox* to, TkxCheckBox* isNull, QWidget* fd, QWidget* ft, QWidget* td,
                  QWidget* tt) {
    from->setEnabled(!isNull->isChecked());
    to->setEnabled(!isNull->isChecked());
    fd->setEnabled(from->isChecked() && !isNull->isChecked());
    ft->setEnabled(from->isChecked() && !isNull->isChecked());
    td->setEnabled(to->isChecked() && !isNull->isChecked());
    tt->setEnabled(to->isChecked() && !isNull->isChecked());
  };
  group(chkReqFromDate, chkReqToDate, chkReqDateNull, dtpReqFromDate, dtpReqFromTime, dtpReqToDate, dtpReqToTime);
  group(chkActualFromDate, chkActualToDate, chkActualDateNull, dtpActualFromDate, dtpActualFromTime, dtpActualToDate,
        dtpActualToTime);
  txtJobSubName->setEnabled(!chkJobSubNameNull->isChecked());
  txtError->setEnabled(!chkErrorNull->isChecked());
}

// Copies every control as shown, including disabled ones and the row count as raw text;
// JobHistoryLog decides which values the flags make count.
JobHistorySearch TfrmJobHistory::Search() const {
  JobHistorySearch s;
  s.owner = cmbFindSchema->currentText();
  s.jobName = txtJobName->text();
  s.jobSubName = txtJobSubName->text();
  s.jobSubNameNull = chkJobSubNameNull->isChecked();
  s.succeeded = chkStatusScceeded->isChecked();
  s.failed = chkStatusFailed->isChecked();
  s.stopped = chkStatusStopped->isChecked();
  s.error = txtError->text();
  s.errorNull = chkErrorNull->isChecked();
  s.reqFrom = chkReqFromDate->isChecked();
  s.reqTo = chkReqToDate->isChecked();
  s.reqNull = chkReqDateNull->isChecked();
  s.reqFromAt = QDateTime(dtpReqFromDate->date(), dtpReqFromTime->time());
  s.reqToAt = QDateTime(dtpReqToDate->date(), dtpReqToTime->time());
  s.actualFrom = chkActualFromDate->isChecked();
  s.actualTo = chkActualToDate->isChecked();
  s.actualNull = chkActualDateNull->isChecked();
  s.actualFromAt = QDateTime(dtpActualFromDate->date(), dtpActualFromTime->time());
  s.actualToAt = QDateTime(dtpActualToDate->date(), dtpActualToTime->time());
  s.limit = txtRecord->text();
  return s;
}

// Gives 0 when there is no owner link, which the column-set and SQL builders then receive as the
// version.
int TfrmJobHistory::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

// The combo entry's data holds the window pointer as a quintptr. A non-null pointer becomes the
// new owner. The query is then rebuilt on the owner's session, which destroys the previous one.
// When the option is on, an empty owner field is also filled with the upper-cased user name.
void TfrmJobHistory::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  TfrmObject* o = OwnerForm();
  if (o) {
    qryList = std::make_unique<db::Query>(&o->dbsMain());
    qryList->setExpansion(false);
    qryList->options().paramCreate = true;
    if (kxOption.JobHistorySchema && cmbFindSchema->currentText().isEmpty())
      cmbFindSchema->setEditText(o->UserName().toUpper());
  }
  Reload(this);
}

// The window closes itself once its connection has no current entry in the refreshed list.
void TfrmJobHistory::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
}

// Without an owner form this does nothing, not even a title update.
void TfrmJobHistory::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  setWindowTitle(kHistoryCaption + o->ConnectionKey());
  SetTaskCaption(o->ConnectionKey());
  if (pagObject->currentWidget() == tabRunning)
    loadRunning();
  else
    loadLog();
  updateActions();
}

namespace {

// Rebuilds a list's columns inside one update.
void historyColumns(TkxListView* list, const QList<JobHistoryColumn>& cols) {
  list->clear();
  list->setColumnCount(int(cols.size()));
  QStringList captions;
  for (const JobHistoryColumn& c : cols) captions << c.caption;
  list->setHeaderLabels(captions);
  for (int i = 0; i < cols.size(); ++i) list->setColumnWidth(i, cols[i].width);
}

// Reads the open query into the list, one item per row; a driver error
// keeps the rows read before it and reports missing privileges.
void historyFill(TkxListView* list, db::Query& q, const QList<JobHistoryColumn>& cols) {
  // Resolves each column's field to a query index once; a field the result lacks maps to -1 and
  // gives empty cells.
  QList<int> fields;
  for (const JobHistoryColumn& c : cols) {
    const db::Field* f = q.findField(c.field);
    fields << (f ? f->index() : -1);
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(1024);
  // This guard's destructor also runs while an exception unwinds, so the rows already read are
  // still added to the list.
  struct Add {
    TkxListView* list;
    QList<QTreeWidgetItem*>& items;
    ~Add() { list->addTopLevelItems(items); }
  } add{list, items};
  QStringList cells;
  while (!q.eof()) {
    cells.clear();
    for (int f : fields) cells << (f >= 0 ? q.field(f).asString() : QString());
    items << new QTreeWidgetItem(cells);
    q.next();
  }
}

}  // namespace

// Restore closes the query and turns repainting back on at every exit, including errors other than
// the driver error caught below. The list is sorted after loading.
void TfrmJobHistory::loadRunning() {
  ui::WaitCursor wait;
  const int ver = dbVerEx();
  FRunningColumns = JobHistoryRunningColumns(ver);
  lstRunning->setUpdatesEnabled(false);
  struct Restore {
    TkxListView* l;
    db::Query* q;
    ~Restore() {
      q->close();
      l->setUpdatesEnabled(true);
    }
  } restore{lstRunning, qryList.get()};
  historyColumns(lstRunning, FRunningColumns);
  QString sql;
  // This statement needs no job values, so an empty structure is passed.
  GetJobSQL(sql, sqlSelListJobRunning, TJobStructure(), ver);
  try {
    qryList->close();
    qryList->setSQL(sql);
    qryList->open();
    historyFill(lstRunning, *qryList, FRunningColumns);
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
  }
  lstRunning->SortItems();
}

// Uses the same pattern as loadRunning but builds its SQL from the search fields. Its rows are not
// sorted afterwards.
void TfrmJobHistory::loadLog() {
  ui::WaitCursor wait;
  const int ver = dbVerEx();
  FLogColumns = JobHistoryLogColumns(ver);
  lstLog->setUpdatesEnabled(false);
  struct Restore {
    TkxListView* l;
    db::Query* q;
    ~Restore() {
      q->close();
      l->setUpdatesEnabled(true);
    }
  } restore{lstLog, qryList.get()};
  historyColumns(lstLog, FLogColumns);
  const JobHistoryLogQuery lq = JobHistoryLog(Search(), ver);
  try {
    qryList->close();
    qryList->setSQL(lq.sql);
    // Binds by position, stopping at whichever of the binds and the query's parameters runs out
    // first. A qint64 is bound as a large integer and any other value as its toString() text.
    for (int i = 0; i < lq.binds.size() && i < qryList->params().count(); ++i) {
      const QVariant& v = lq.binds[i];
      if (v.typeId() == QMetaType::LongLong)
        qryList->params()[i].setAsLargeInt(v.toLongLong());
      else
        qryList->params()[i].setAsWideString(v.toString());
    }
    qryList->open();
    historyFill(lstLog, *qryList, FLogColumns);
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
  }
}

// Every running-tab action needs at least one selected row on that tab; on the log tab all of them
// are disabled.
void TfrmJobHistory::updateActions() {
  const bool any = pagObject->currentWidget() == tabRunning && !lstRunning->selectedItems().isEmpty();
  actlstChangeAttribute->setEnabled(any);
  actStopChain->setEnabled(any);
  actStopStep->setEnabled(any);
}

// Finds a cell by the field name of the current running columns, giving an empty string when the
// version's set lacks that field; index must name an existing item.
JobRunningRow TfrmJobHistory::runningRow(int index) const {
  const QTreeWidgetItem* it = lstRunning->topLevelItem(index);
  JobRunningRow r;
  auto cell = [this, it](const char* field) {
    for (int i = 0; i < FRunningColumns.size(); ++i)
      if (FRunningColumns[i].field == QLatin1String(field)) return it->text(i);
    return QString();
  };
  r.owner = cell("OWNER");
  r.job = cell("JOB_NAME");
  r.step = cell("STEP_NAME");
  r.stepSubName = cell("STEP_JOB_SUBNAME");
  r.selected = it->isSelected();
  return r;
}

// The confirmation defaults to No and carries the FORCE checkbox. The End guard restores the
// default status message on every exit: cancel, Escape or error. If ExecuteSQL throws, the reload
// is skipped.
void TfrmJobHistory::prcJobStop(QAction* i_TargetAction) {
  if (pagObject->currentWidget() != tabRunning || lstRunning->selectedItems().isEmpty()) return;
  const bool chains = i_TargetAction == actStopChain;
  bool force = false;
  if (MessageBoxWithChecks(QString(chains ? QStringLiteral("チェーン") : QStringLiteral("ステップ")) +
                               QStringLiteral("を停止しますか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  struct End {
    ~End() { historyDefMessage(); }
  } end;
  TJobStructure job;
  {
    ui::WaitCursor wait;
    QList<JobRunningRow> rows;
    for (int i = 0; i < lstRunning->topLevelItemCount(); ++i) rows << runningRow(i);
    // A running chain is stopped once, whatever number of its steps are selected.
    if (chains)
      for (int i : JobHistoryDuplicateChains(rows)) {
        // The duplicate is deselected both in the list and in the gathered rows, so the request
        // and the screen agree.
        lstRunning->topLevelItem(i)->setSelected(false);
        rows[i].selected = false;
      }
    QList<JobRunningRow> selected;
    for (const JobRunningRow& r : rows) {
      if (!r.selected) continue;
      // Escape while the rows are gathered sends nothing at all.
      if (ui::IsEscapePressed()) return;
      selected << r;
    }
    job = JobHistoryStopRequest(chains, selected, force);
    QString text;
    GetJobSQL(text, chains ? sqlStopChain : sqlStopChainStep, job, dbVerEx());
    // The generated call text is wrapped in an anonymous PL/SQL block for execution.
    OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  }
  Reload(this);
}

// The list is sorted first so the dialogs come in displayed order. The End guard reloads and
// restores the status message on any exit. It swallows reload errors because an exception escaping
// a destructor would terminate the program.
void TfrmJobHistory::actlstChangeAttributeExecute() {
  if (pagObject->currentWidget() != tabRunning || lstRunning->selectedItems().isEmpty()) return;
  lstRunning->SortItems();
  struct End {
    TfrmJobHistory* w;
    ~End() {
      try {
        w->Reload(w);
      } catch (...) {
      }
      historyDefMessage();
    }
  } end{this};
  QList<JobRunningRow> rows;
  for (int i = 0; i < lstRunning->topLevelItemCount(); ++i) rows << runningRow(i);
  QSet<QString> handled;
  for (const JobRunningRow& r : rows) {
    if (!r.selected) continue;
    if (ui::IsEscapePressed()) break;
    // Each job gets one dialog: later selected rows with a key already seen, compared upper-cased,
    // are skipped.
    const QString key = JobRunningKey(r).toUpper();
    if (handled.contains(key)) continue;
    handled.insert(key);
    QString steps;
    // Collects all selected steps of the same owner and job. For example, steps S1 and S2 of one
    // job give "S1\r\nS2\r\n".
    for (const JobRunningRow& other : rows)
      if (other.selected && other.owner == r.owner && other.job == r.job) steps += other.step + QStringLiteral("\r\n");
    TfrmJobAttributeMsg dlg(this);
    dlg.L_sOwnerName = r.owner;
    dlg.L_sJobName = r.job;
    dlg.L_sSQLType = sqlAlterRunChainStep;
    dlg.ShowData(steps);
    const int answer = ui::execDialog(dlg);
    if (answer == ui::IDYES) {
      const TJobStructure job = JobHistoryAttributeRequest(r.owner, r.job, dlg.Choice());
      QString text;
      GetJobSQL(text, sqlAlterRunChainStep, job, dbVerEx());
      {
        ui::WaitCursor wait;
        OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
      }
      AppMessageBox(QStringLiteral("ジョブ「") + r.job + QStringLiteral("」の属性変更を実行しました。"), ui::MB_ICONINFORMATION);
    } else if (answer != ui::IDNO) {
      break;
    }
  }
}

// Enter or Return in any filtered search control runs the search and consumes the key; other
// events go to the base class.
bool TfrmJobHistory::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { Reload(this); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

// Both layout calls use the same key, so a saved layout is read back by the next window.
void TfrmJobHistory::LoadLayout() { admin::LoadListLayout(this, QStringLiteral("JOBHISTORY")); }
void TfrmJobHistory::SaveLayout() { admin::SaveListLayout(this, QStringLiteral("JOBHISTORY")); }

void TfrmJobHistory::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  // The toolbar buttons are widened only on the first show; later shows skip it.
  if (FShown) return;
  FShown = true;
  admin::WidenToolButtons(tolCmd, 78);
}

}  // namespace kx::sched
