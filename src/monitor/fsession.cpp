/*
 * Lists the sessions of a connection and, for the selected one, shows one of three detail pages:
 * its statistics with the increment since the previous read, the text of its open cursors, and the
 * objects it uses, optionally marked where it holds a table lock. Reload fills the session list,
 * reselects the earlier session by SID and then calls pagSessionChange, which also runs on
 * selection and tab changes and fills only the visible page. The four queries get their connection
 * in Bound, which also sets the version-dependent statistics and cursor SQL, while the session and
 * object SQL are rebuilt on each read from the toggle buttons. Actions kill a session, cancel its
 * SQL, switch or view tracing, open a used object and copy either list to the clipboard or a
 * workbook.
 */
#include "monitor/fsession.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "monitor/ftrace.h"
#include "monitor/listoutput.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace kx::monitor {

namespace {

// The own session's row is drawn entirely in kOwnColor; any other ACTIVE session gets kActiveColor
// on its SID and status cells only.
const QColor kOwnColor(Qt::blue);
const QColor kActiveColor(Qt::red);

// Flat, read-only rows with whole-row focus; multi switches to extended selection, which only the
// cursor list uses.
TkxListView* makeList(QWidget* parent, const char* name, bool multi = false) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setRootIsDecorated(false);
  l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  l->setMinimumHeight(30);
  return l;
}

// widths and right may be shorter than heads; a missing or negative width keeps the column's
// default, as {-1} does for the single cursor column.
void setColumns(TkxListView* l, const QStringList& heads, const QList<int>& widths, const QList<bool>& right = {}) {
  l->setColumnCount(int(heads.size()));
  l->setHeaderLabels(heads);
  for (int i = 0; i < heads.size(); ++i) {
    if (i < widths.size() && widths.at(i) >= 0) l->setColumnWidth(i, widths.at(i));
    if (i < right.size() && right.at(i)) l->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Rows read before an error stay in the list.
struct ItemFlush {
  QList<QTreeWidgetItem*>& items;
  TkxListView* list;
  // items is held by reference, so rows appended after construction are included; the destructor
  // also runs while an exception unwinds the read loop.
  ~ItemFlush() { list->addTopLevelItems(items); }
};

// The three detail queries are all opened through this binding of the SID parameter.
void bindSid(db::Query& q, const QString& sid) { q.paramByName(QStringLiteral("SID")).setAsWideString(sid); }

}  // namespace

// Returns nullptr both for a null owner and when a window with the same caption was brought
// forward; a new window is returned only when none matched.
TfrmSession* TfrmSession::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption =
      QStringLiteral("セッション情報 - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmSession(owner);
  w->ShowChild();
  return w;
}

// Queries must exist before build(), whose slots use them; making the statistics tab current fires
// currentChanged, and with no session selected ShowStat returns at once.
TfrmSession::TfrmSession(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("セッション情報"));
  resize(664, 420);
  FqrySession = std::make_unique<db::Query>();
  FqryStat = std::make_unique<db::Query>();
  FqryCursor = std::make_unique<db::Query>();
  FqryAccess = std::make_unique<db::Query>();
  build();
  FinishCreate(5);
  pagSession->setCurrentWidget(tabStat);
}

TfrmSession::~TfrmSession() = default;

void TfrmSession::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actKill = AddCommand("actKill", QStringLiteral("切断(&D)"),
                       QStringLiteral("選択中のセッションをデータベースより切断します。|選択中のセッションをデータベースより切断します。"),
                       QStringLiteral("process-stop"), 41);
  actRefresh = AddCommand("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"),
                          QStringLiteral("view-refresh"), 16);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                       QStringLiteral("application-exit"), 42);
  btnUser = AddToggle("btnUser", QStringLiteral("ユーザーセッションを表示"), QStringLiteral("user-identity"), 3, true);
  btnBG = AddToggle("btnBG", QStringLiteral("バックグラウンドセッションを表示"), QStringLiteral("system-run"), 5, false);
  btnLock = AddToggle("btnLock", QStringLiteral("表ロック状態を表示する"), QStringLiteral("object-locked"), 6, false);
  btnSys = AddToggle("btnSys", QStringLiteral("使用中オブジェクトにSYSオブジェクトも表示する"),
                     QStringLiteral("emblem-system"), 77, false);
  btnPublic = AddToggle("btnPublic", QStringLiteral("使用中オブジェクトにPUBLICオブジェクトも表示する"),
                        QStringLiteral("emblem-shared"), 78, false);

  actSQLCancel = MakeAction("actSQLCancel", QStringLiteral("SQLのキャンセル(&C)"),
                            QStringLiteral("選択中のセッションのSQLをキャンセルします。|選択中のセッションのSQLをキャンセルします。"),
                            QStringLiteral("process-stop"), 41);
  actTraceOn = MakeAction("actTraceOn", QStringLiteral("トレース開始(&S)"),
                          QStringLiteral("トレース開始|選択中のセッションにトレースを行います。"),
                          QStringLiteral("media-record"), 0);
  actTraceOff = MakeAction("actTraceOff", QStringLiteral("トレース終了(&E)"),
                           QStringLiteral("トレース終了|選択したセッションのトレースを終了します。"),
                           QStringLiteral("media-playback-stop"), 0);
  actTraceView = MakeAction("actTraceView", QStringLiteral("トレースの表示(&V)"),
                            QStringLiteral("トレースの表示|選択したセッションのトレース結果を表示します。"),
                            QStringLiteral("document-preview"), 0);
  actClipboardSList = MakeAction("actClipboardSList", QStringLiteral("クリップボード出力"), QStringLiteral("クリップボード出力"),
                                 QStringLiteral("edit-copy"), 21);
  actExcelSList = MakeAction("actExcelSList", QStringLiteral("Excel出力"), QStringLiteral("Excel出力"),
                             QStringLiteral("x-office-spreadsheet"), 44);
  actClipboardSDetail = MakeAction("actClipboardSDetail", QStringLiteral("クリップボード出力"),
                                   QStringLiteral("クリップボード出力"), QStringLiteral("edit-copy"), 21);
  actExcelSDetail = MakeAction("actExcelSDetail", QStringLiteral("Excel出力"), QStringLiteral("Excel出力"),
                               QStringLiteral("x-office-spreadsheet"), 44);

  popSession = new QMenu(this);
  popSession->setObjectName(QStringLiteral("popSession"));
  popSession->addAction(actKill);
  popSession->addAction(actSQLCancel);
  popSession->addSeparator();
  popSession->addAction(actTraceOn);
  popSession->addAction(actTraceOff);
  popSession->addAction(actTraceView);

  lstSession = makeList(this, "lstSession");
  setColumns(lstSession,
             {QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("状態"), QStringLiteral("ｲﾝｽﾀﾝｽ名"), QStringLiteral("ユーザー"),
              QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"), QStringLiteral("マシン名"),
              QStringLiteral("実行プログラム"), QStringLiteral("ｼﾘｱﾙNo."), QStringLiteral("実行コマンド")},
             {70, 70, 90, 90, 90, 90, 100, 120, 70, 200},
             {false, false, false, false, false, false, false, false, true, false});
  lstSession->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstSession, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popSession->popup(lstSession->viewport()->mapToGlobal(p)); });
  // The filter turns Delete on this list into a kill (see eventFilter).
  lstSession->installEventFilter(this);

  spl1 = new QSplitter(Qt::Vertical, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setChildrenCollapsible(false);
  spl1->addWidget(WithSideBar(lstSession, actExcelSList, actClipboardSList));

  pagSession = new QTabWidget(this);
  pagSession->setObjectName(QStringLiteral("pagSession"));
  pagSession->setTabPosition(QTabWidget::South);
  tabStat = new QWidget(pagSession);
  auto* sl = new QVBoxLayout(tabStat);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(2);
  auto* find = new QHBoxLayout;
  btnFind = new QToolButton(tabStat);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setToolTip(QStringLiteral("検索"));
  btnFind->setIcon(app::ThemeImage(QStringLiteral("edit-find"), 23));
  txtFind = new TkxStrEdit(tabStat);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  // Typed text is upper-cased here and ShowStat upper-cases the names too, so the name filter
  // ignores case.
  txtFind->SetCharCase(ecUpperCase);
  find->addWidget(btnFind);
  find->addWidget(txtFind, 1);
  sl->addLayout(find);
  lstStat = makeList(tabStat, "lstStat");
  setColumns(lstStat, {QStringLiteral("No."), QStringLiteral("CLASS"), QStringLiteral("項目名"), QStringLiteral("現在値"),
                       QStringLiteral("増分値")},
             {60, 60, 320, 100, 100}, {false, true, false, true, true});
  sl->addWidget(lstStat, 1);
  tabCursor = new QWidget(pagSession);
  auto* cl = new QVBoxLayout(tabCursor);
  cl->setContentsMargins(0, 0, 0, 0);
  lstCursor = makeList(tabCursor, "lstCursor", true);
  setColumns(lstCursor, {QStringLiteral("現在オープン中のカーソル")}, {-1});
  lstCursor->SetSortColumn(0);
  cl->addWidget(lstCursor);
  tabAccess = new QWidget(pagSession);
  auto* al = new QVBoxLayout(tabAccess);
  al->setContentsMargins(0, 0, 0, 0);
  lstAccess = makeList(tabAccess, "lstAccess");
  // OBJECT_ID has width 0 and is hidden; ShowAccess matches lock rows against it.
  setColumns(lstAccess, {QStringLiteral("現在使用中のオブジェクト"), QStringLiteral("所有者"), QStringLiteral("OBJECT_ID")},
             {180, 200, 0});
  lstAccess->setColumnHidden(2, true);
  lstAccess->SetSortColumn(0);
  al->addWidget(lstAccess);
  pagSession->addTab(tabStat, QStringLiteral("統計情報"));
  pagSession->addTab(tabCursor, QStringLiteral("カーソル"));
  pagSession->addTab(tabAccess, QStringLiteral("オブジェクト"));
  mnuOpen = new QAction(app::ThemeImage(QStringLiteral("document-open"), 17), QStringLiteral("開く(&O)"), this);
  mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
  lstAccess->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstAccess, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The menu appears only over a selected current row, the same condition mnuOpenClick checks,
    // so Open never shows for nothing.
    if (!lstAccess->currentItem() || !lstAccess->currentItem()->isSelected()) return;
    QMenu m(this);
    m.addAction(mnuOpen);
    m.exec(lstAccess->viewport()->mapToGlobal(p));
  });
  lstAccess->installEventFilter(this);
  connect(lstAccess, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { mnuOpenClick(); }); });
  spl1->addWidget(WithSideBar(nullptr, actExcelSDetail, actClipboardSDetail));
  // the detail pair sits beside the page control, shared by the three pages
  auto* detail = static_cast<QWidget*>(spl1->widget(1));
  // widget(1) is the side-bar wrapper added just above with no list, so the page control takes the
  // list's place and the detail export buttons act on whichever page DetailList returns.
  detail->layout()->addWidget(pagSession);
  lay->addWidget(spl1, 1);

  // Wraps a member slot in ui::guarded, the same way the lambda slots below are wrapped.
  const auto g = [this](void (TfrmSession::*fn)()) {
    return [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); };
  };
  connect(actKill, &QAction::triggered, this, g(&TfrmSession::actKillExecute));
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actSQLCancel, &QAction::triggered, this, g(&TfrmSession::actSQLCancelExecute));
  connect(actTraceOn, &QAction::triggered, this, g(&TfrmSession::actTraceOnExecute));
  connect(actTraceOff, &QAction::triggered, this, g(&TfrmSession::actTraceOffExecute));
  connect(actTraceView, &QAction::triggered, this, g(&TfrmSession::actTraceViewExecute));
  connect(mnuOpen, &QAction::triggered, this, g(&TfrmSession::mnuOpenClick));
  connect(btnFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(txtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Reload(this); }); });
  // KeepOneDown gets the clicked button and its partner, then the list is reread because
  // SessionListSQL depends on both states.
  for (QToolButton* b : {btnUser, btnBG}) {
    connect(b, &QToolButton::clicked, this, [this, b] {
      ui::guarded([this, b] {
        KeepOneDown(b, b == btnUser ? btnBG : btnUser);
        Reload(this);
      });
    });
  }
  // These toggles only change the objects page, so it is refreshed only when it is showing and a
  // session is selected; otherwise the next pagSessionChange reads the new state.
  for (QToolButton* b : {btnLock, btnSys, btnPublic}) {
    connect(b, &QToolButton::clicked, this, [this] {
      ui::guarded([this] {
        if (lstSession->currentItem() && lstSession->currentItem()->isSelected() &&
            pagSession->currentWidget() == tabAccess)
          ShowAccess();
      });
    });
  }
  // A selection that became empty leaves the detail pages as they were; only a non-empty selection
  // refreshes the visible page.
  connect(lstSession, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateActions();
    if (!lstSession->signalsBlocked() && !lstSession->selectedItems().isEmpty())
      ui::guarded([this] { pagSessionChange(); });
  });
  connect(pagSession, &QTabWidget::currentChanged, this, [this] {
    ui::guarded([this] { pagSessionChange(); });
    UpdateActions();
  });
  connect(actClipboardSList, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputClipboard(lstSession, lstSession->columnCount()); }); });
  connect(actExcelSList, &QAction::triggered, this, [this] {
    ui::guarded([this] { OutputExcel(this, lstSession, lstSession->columnCount(), QStringLiteral("SESSION_LIST_")); });
  });
  connect(actClipboardSDetail, &QAction::triggered, this, [this] {
    ui::guarded([this] { OutputClipboard(DetailList(), DetailList()->columnCount()); });
  });
  connect(actExcelSDetail, &QAction::triggered, this, [this] {
    ui::guarded([this] {
      TkxListView* l = DetailList();
      // File name prefix follows the page DetailList picks, so a statistics export is
      // SESSION_STAT_ and so on.
      const QString prefix = l == lstStat     ? QStringLiteral("SESSION_STAT_")
                             : l == lstCursor ? QStringLiteral("SESSION_CURSOR_")
                                              : QStringLiteral("SESSION_ACCESS_");
      OutputExcel(this, l, l->columnCount(), prefix);
    });
  });
}

// Any page other than cursor or objects counts as statistics.
TkxListView* TfrmSession::DetailList() const {
  QWidget* p = pagSession->currentWidget();
  return p == tabCursor ? lstCursor : p == tabAccess ? lstAccess : lstStat;
}

// SQL cancel is hidden, not just disabled, without an owner form or below kCancelSQLVersion;
// detail export depends on the rows of the page currently showing.
void TfrmSession::UpdateActions() {
  const bool sel = !lstSession->selectedItems().isEmpty();
  for (QAction* a : {actKill, actSQLCancel, actTraceOn, actTraceOff, actTraceView}) a->setEnabled(sel);
  TfrmObject* o = OwnerForm();
  actSQLCancel->setVisible(o && o->DBVer() >= kCancelSQLVersion);
  const bool rows = lstSession->topLevelItemCount() > 0;
  actClipboardSList->setEnabled(rows);
  actExcelSList->setEnabled(rows);
  const bool detail = DetailList()->topLevelItemCount() > 0;
  actClipboardSDetail->setEnabled(detail);
  actExcelSDetail->setEnabled(detail);
}

// Each query is closed before its connection is replaced. Only the statistics and cursor SQL
// depend on nothing but the version, so they are set once here.
void TfrmSession::Bound() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  for (auto* q : {FqrySession.get(), FqryStat.get(), FqryCursor.get(), FqryAccess.get()}) {
    q->close();
    q->setConnection(&o->dbsMain());
  }
  FqryStat->setSQL(StatSQL(o->DBVer()));
  FqryCursor->setSQL(CursorSQL(o->DBVer()));
}

QString TfrmSession::selectedSid() const {
  const auto sel = lstSession->selectedItems();
  return sel.isEmpty() ? QString() : TrimmedText(sel.first(), colSid);
}

QString TfrmSession::selectedSerial() const {
  const auto sel = lstSession->selectedItems();
  return sel.isEmpty() ? QString() : TrimmedText(sel.first(), colSerial);
}

void TfrmSession::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  const QString key = ConnectionKey();
  setWindowTitle(QStringLiteral("セッション情報 - ") + key);
  SetTaskCaption(key);
  // Read before the list is cleared; after reloading, the same SID is searched for to restore the
  // selection.
  const QString remembered = selectedSid();
  // Runs on every exit, exceptions included, so the query is closed, painting is turned back on
  // and the action states match the new rows.
  struct Done {
    TfrmSession* w;
    ~Done() {
      w->FqrySession->close();
      w->lstSession->setUpdatesEnabled(true);
      w->UpdateActions();
    }
  } done{this};
  ui::WaitCursor wait;
  FqrySession->setSQL(SessionListSQL(btnUser->isChecked(), btnBG->isChecked()));
  lstSession->setUpdatesEnabled(false);
  {
    // Without the blocker, clearing would emit itemSelectionChanged and refresh a detail page from
    // a half-empty list.
    const QSignalBlocker block(lstSession);
    lstSession->clear();
  }
  // The own SID is read once; each row's raw SID is compared to it as an integer.
  const int mySid = o->MYSID();
  const bool ok = ReadGuard([&] {
    QString instance;
    // The instance name is read once and written into every row; with no result the column stays
    // empty.
    db::Query& qi = o->OpenSQL(QString::fromLatin1(kInstanceSQL));
    if (!qi.eof()) instance = qi.field(0).asString();
    qi.close();
    FqrySession->open();
    QList<QTreeWidgetItem*> items;
    // Declared after items, so it is destroyed first and adds whatever rows were read, even when
    // next() throws.
    const ItemFlush flush{items, lstSession};
    while (!FqrySession->eof()) {
      db::Query& q = *FqrySession;
      auto* it = new QTreeWidgetItem;
      it->setText(colSid, FormatSid(q.field(0).asString()));
      it->setText(colStatus, q.field(1).asString());
      it->setText(colInstance, instance);
      it->setText(colUser, q.field(2).asString());
      it->setText(colSchema, q.field(3).asString());
      it->setText(colOSUser, q.field(4).asString());
      it->setText(colMachine, q.field(5).asString());
      it->setText(colProgram, ProgramName(q.field(6).asString()));
      it->setText(colSerial, q.field(7).asString());
      it->setText(colCommand, CommandName(q.field(8).asString()));
      it->setTextAlignment(colSerial, Qt::AlignRight | Qt::AlignVCenter);
      // Field 0 is trimmed and converted, so " 123" matches own SID 123; a non-numeric value
      // converts to 0.
      const bool own = q.field(0).asString().trimmed().toInt() == mySid;
      if (own) {
        for (int c = 0; c < lstSession->columnCount(); ++c) it->setForeground(c, kOwnColor);
      } else if (it->text(colStatus) == QLatin1String("ACTIVE")) {
        it->setForeground(colSid, kActiveColor);
        it->setForeground(colStatus, kActiveColor);
      }
      items << it;
      q.next();
    }
  });
  (void)ok;
  // Both sides of the match go through trimming, so the remembered text and the reformatted SID of
  // the new row compare equal for the same session.
  lstSession->SortItems();
  QTreeWidgetItem* again = nullptr;
  if (!remembered.isEmpty())
    for (int i = 0; i < lstSession->topLevelItemCount() && !again; ++i)
      if (TrimmedText(lstSession->topLevelItem(i), colSid) == remembered) again = lstSession->topLevelItem(i);
  {
    // The selection is restored with signals blocked; pagSessionChange below then fills the page
    // once. If the session is gone, nothing is selected and the cursor and object pages end up
    // empty.
    const QSignalBlocker block(lstSession);
    if (again) {
      lstSession->setCurrentItem(again);
      again->setSelected(true);
    }
  }
  pagSessionChange();
}

void TfrmSession::pagSessionChange() {
  QWidget* p = pagSession->currentWidget();
  if (p == tabStat) ShowStat();
  else if (p == tabCursor) ShowCursor();
  else if (p == tabAccess) ShowAccess();
  UpdateActions();
}

// Fills the statistics of the selected session; the find text filters by name after the increment
// is computed.
void TfrmSession::ShowStat() {
  const QString sid = selectedSid();
  if (sid.isEmpty()) return;
  TfrmObject* o = OwnerForm();
  ui::WaitCursor wait;
  lstStat->setUpdatesEnabled(false);
  struct Done {
    TfrmSession* w;
    ~Done() {
      w->FqryStat->close();
      w->lstStat->setUpdatesEnabled(true);
    }
  } done{this};
  // In the lookup form the query returns only number and value, and class and name come from one
  // extra kStatNameSQL query per row.
  const bool lookup = UsesLookupForm(o->DBVer());
  const QString find = txtFind->text().toUpper();
  FStatDelta.begin(sid);
  ReadGuard([&] {
    bindSid(*FqryStat, sid);
    FqryStat->open();
    lstStat->clear();
    QList<QTreeWidgetItem*> items;
    const ItemFlush flush{items, lstStat};
    for (; !FqryStat->eof(); FqryStat->next()) {
      db::Query& q = *FqryStat;
      const QString number = q.field(0).asString();
      QString cls, name, value;
      if (lookup) {
        value = q.field(1).asString();
        db::Query& n = o->OpenSQL(QString::fromLatin1(kStatNameSQL), {number});
        if (!n.eof()) {
          cls = n.field(0).asString();
          name = n.field(1).asString();
        }
        n.close();
      } else {
        cls = q.field(1).asString();
        name = q.field(2).asString();
        value = q.field(3).asString();
      }
      // The increment is taken before the find filter, so every statistic passes through
      // FStatDelta whatever is typed.
      const QString delta = FStatDelta.delta(number, value);
      if (!find.isEmpty() && !name.toUpper().contains(find)) continue;
      auto* it = new QTreeWidgetItem;
      // Right-justifying to four characters makes text order follow the number: "7" becomes "   7"
      // and sorts before "  12".
      it->setText(0, number.trimmed().rightJustified(4, QLatin1Char(' ')));
      it->setText(1, cls);
      it->setText(2, name);
      it->setText(3, value);
      it->setText(4, delta);
      for (int c : {1, 3, 4}) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
      items << it;
    }
  });
  // Called even when the read failed, so each begin has its end.
  FStatDelta.end();
  lstStat->SortItems();
}

// The list is cleared before the SID check, so with no selection the page is empty.
void TfrmSession::ShowCursor() {
  ui::WaitCursor wait;
  lstCursor->clear();
  const QString sid = selectedSid();
  if (sid.isEmpty()) return;
  TfrmObject* o = OwnerForm();
  struct Done {
    TfrmSession* w;
    ~Done() { w->FqryCursor->close(); }
  } done{this};
  // Texts are gathered per address and hash: the direct form carries the text in field 2, the
  // lookup form fetches every piece for the hash with kCursorTextSQL; rows are created only after
  // the read.
  CursorTextJoiner joiner;
  const bool lookup = UsesLookupForm(o->DBVer());
  ReadGuard([&] {
    bindSid(*FqryCursor, sid);
    FqryCursor->open();
    for (; !FqryCursor->eof(); FqryCursor->next()) {
      const QString address = FqryCursor->field(0).asString();
      const QString hash = FqryCursor->field(1).asString();
      if (!lookup) {
        joiner.add(address, hash, FqryCursor->field(2).asString());
        continue;
      }
      db::Query& t = o->OpenSQL(QString::fromLatin1(kCursorTextSQL), {hash});
      for (; !t.eof(); t.next()) joiner.add(address, hash, t.field(0).asString());
      t.close();
    }
  });
  for (const QString& text : joiner.texts()) {
    auto* it = new QTreeWidgetItem(lstCursor);
    it->setText(0, text);
  }
}

void TfrmSession::ShowAccess() {
  ui::WaitCursor wait;
  lstAccess->clear();
  const QString sid = selectedSid();
  if (sid.isEmpty()) return;
  TfrmObject* o = OwnerForm();
  struct Done {
    TfrmSession* w;
    ~Done() { w->FqryAccess->close(); }
  } done{this};
  // In the lookup form the object id comes from kObjectIdSQL by owner, field 2 and type, and
  // objects whose id is not found are left out.
  const AccessForm form = AccessFormOf(o->DBVer());
  FqryAccess->setSQL(AccessSQL(o->DBVer(), btnSys->isChecked(), btnPublic->isChecked()));
  const bool ok = ReadGuard([&] {
    bindSid(*FqryAccess, sid);
    FqryAccess->open();
    for (; !FqryAccess->eof(); FqryAccess->next()) {
      db::Query& q = *FqryAccess;
      const QString name = q.field(0).asString(), owner = q.field(1).asString();
      QString type, id;
      if (form == AccessForm::Lookup) {
        type = q.field(3).asString();
        db::Query& l = o->OpenSQL(QString::fromLatin1(kObjectIdSQL), {owner, q.field(2).asString(), type});
        const bool found = !l.eof();
        if (found) id = l.field(0).asString();
        l.close();
        if (!found) continue;
      } else {
        type = q.field(2).asString();
        id = q.field(3).asString();
      }
      auto* it = new QTreeWidgetItem(lstAccess);
      it->setText(0, name);
      it->setText(1, owner);
      it->setText(2, id);
      const int code = GetObjectTypeNo(type);
      // The type code is kept in the row for mnuOpenClick; a negative code gets no icon.
      it->setData(0, Qt::UserRole, code);
      if (code >= 0) it->setIcon(0, app::MainImage(code));
    }
  });
  // Locks are marked only after the objects were read and with btnLock down; ids are trimmed on
  // both sides before matching the hidden column.
  if (!ok || !btnLock->isChecked()) return;
  ReadGuard([&] {
    db::Query& l = o->OpenSQL(QString::fromLatin1(kSessionTmLockSQL), {sid});
    QStringList ids;
    for (; !l.eof(); l.next()) ids << l.field(0).asString().trimmed();
    l.close();
    for (int i = 0; i < lstAccess->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = lstAccess->topLevelItem(i);
      if (!ids.contains(it->text(2).trimmed())) continue;
      // the state image: the session holds a table lock on it
      it->setData(1, Qt::UserRole, 6);
      it->setIcon(1, app::ThemeImage(QStringLiteral("object-locked"), 6));
    }
  });
}

void TfrmSession::mnuOpenClick() {
  QTreeWidgetItem* it = lstAccess->currentItem();
  TfrmObject* o = OwnerForm();
  if (!it || !it->isSelected() || !o) return;
  // Type code, owner and name come from the row filled by ShowAccess.
  o->OpenObject(it->data(0, Qt::UserRole).toInt(), it->text(1), it->text(0), kxOption.OpenMode, true, 0);
}

// The list is reread only when KillSession reports success.
void TfrmSession::actKillExecute() {
  TfrmObject* o = OwnerForm();
  if (!o || selectedSid().isEmpty()) return;
  if (KillSession(selectedSid(), selectedSerial(), o->DBVer(), o->G_nAcsPoint, Services())) Reload(this);
}

void TfrmSession::actSQLCancelExecute() {
  TfrmObject* o = OwnerForm();
  if (!o || selectedSid().isEmpty()) return;
  // The confirmation comes before the statement is built, so a malformed SID or serial is reported
  // only after Yes.
  if (AppMessageBox(QStringLiteral("指定したセッションの実行中SQLをキャンセルしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
      ui::IDYES)
    return;
  QString sql;
  try {
    // CancelSQLStatement can throw EBadSessionId for the SID or serial; a database failure is
    // shown with its own message and the list is not reread.
    sql = CancelSQLStatement(selectedSid(), selectedSerial());
    o->ExecuteSQL(sql);
  } catch (const EBadSessionId&) {
    AppMessageBox(QStringLiteral("セッションIDまたはシリアル番号が正しくありません。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  } catch (const db::EDbError& e) {
    AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(QStringLiteral("処理が終了しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  Reload(this);
}

// Shared by start and stop; nothing is reloaded afterwards.
void TfrmSession::traceSwitch(bool on) {
  if (selectedSid().isEmpty()) return;
  SwitchTrace(selectedSid(), selectedSerial(), on, Services());
}

void TfrmSession::actTraceViewExecute() {
  TfrmObject* o = OwnerForm();
  if (!o || selectedSid().isEmpty()) return;
  // A non-numeric SID or serial converts to 0.
  TfrmTrace::ShowWindow(o, selectedSid().toInt(), selectedSerial().toInt());
}

bool TfrmSession::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The key is consumed here, so the list never sees Delete or Enter on these two lists.
    if (obj == lstSession && k->key() == Qt::Key_Delete) {
      ui::guarded([this] { actKillExecute(); });
      return true;
    }
    if (obj == lstAccess && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      ui::guarded([this] { mnuOpenClick(); });
      return true;
    }
  }
  return TfrmMonitor::eventFilter(obj, e);
}

// Default split is half the height; each pane gets at least 30 pixels. For example, height 420
// with nothing saved gives 210 and 210, and a saved 400 gives 400 and 30.
void TfrmSession::LoadLayout() {
  LoadSize(QStringLiteral("SESSION"));
  TkxRegistry& r = SharedRegistry();
  int list = height() / 2;
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SESSION"), true)) {
    list = r.GetInteger(QStringLiteral("ListHeight"), list);
    r.CloseKey();
  }
  list = std::max(30, list);
  spl1->setSizes({list, std::max(30, height() - list)});
}

void TfrmSession::SaveLayout() {
  SaveSize(QStringLiteral("SESSION"));
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SESSION"), true)) return;
  // Only the upper pane is stored; the lower one is derived from the window height on load.
  r.WriteInteger(QStringLiteral("ListHeight"), spl1->sizes().value(0));
  r.CloseKey();
}

}  // namespace kx::monitor
