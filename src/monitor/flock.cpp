/*
 * Shows the locks that sessions of the owner's connection hold or request, and optionally a
 * deadlock history taken from trace files found in an alert log folder. ShowWindow brings forward
 * an open window with the same caption or else creates one. The constructor builds the widgets and
 * hides the deadlock panel. Reload runs the lock query filtered by the two session toggles,
 * colours the rows and, while the panel is shown, rescans the deadlock folder. Selection and list
 * contents feed UpdateActions, which gates killing a session, viewing a trace and the four output
 * actions.
 */
#include "monitor/flock.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/listview.h"
#include "monitor/ftrace.h"
#include "monitor/listoutput.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {

// Foreground for every written column of the row whose session id equals the owner's own session
// id (MYSID).
const QColor kOwn(Qt::blue);
// Foreground for the cells that mark a blocking or a waiting session.
const QColor kMark(Qt::red);

// Builds a flat, single-selection, read-only list; both the lock list and the deadlock list are
// made here.
TkxListView* newList(QWidget* parent, const char* name) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  l->setMinimumHeight(30);
  return l;
}

}  // namespace

// Returns nullptr when there is no owner, or when BringForward found and raised a window with this
// caption; otherwise it returns the new window, which deletes itself on close.
TfrmLock* TfrmLock::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = QStringLiteral("ロック情報 - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmLock(owner);
  w->ShowChild();
  return w;
}

TfrmLock::TfrmLock(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ロック情報"));
  resize(1006, 520);
  // The query must exist before Bound or Reload run, since both use it without a null check.
  FqryLock = std::make_unique<db::Query>();
  build();
  // Starts hidden so that Reload skips the folder scan until the deadlock toggle is checked.
  pnlDeadLock->hide();
  FinishCreate(6);
}

TfrmLock::~TfrmLock() = default;

void TfrmLock::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actKill = AddCommand("actKill", QStringLiteral("切断(&D)"), QStringLiteral("選択中のセッションをデータベースより切断します。"),
                       QStringLiteral("process-stop"), 41);
  actRefresh = AddCommand("btnRollback", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"),
                          QStringLiteral("view-refresh"), 16);
  actExit = AddCommand("btnExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                       QStringLiteral("application-exit"), 42);
  // The user toggle starts checked and the background toggle unchecked; Reload passes both states
  // to LockListSQL.
  btnUser = AddToggle("btnUser", QStringLiteral("ユーザーセッションを表示"), QStringLiteral("user-identity"), 3, true);
  btnBG = AddToggle("btnBG", QStringLiteral("バックグラウンドセッションを表示"), QStringLiteral("system-run"), 5, false);
  btnDeadLock = AddToggle("btnDeadLock", QStringLiteral("デッドロック履歴を表示"), QStringLiteral("view-history"), 114, false);
  actTraceView = MakeAction("actTraceView", QStringLiteral("トレース表示(&V)"),
                            QStringLiteral("トレースの表示|選択したセッションのトレース結果を表示します。"),
                            QStringLiteral("document-preview"), 0);
  actSelectFolder = MakeAction("actSelectFolder", QStringLiteral("アラートログフォルダ選択(&Z)"),
                               QStringLiteral("アラートログフォルダ選択|アラートログファイルが格納されているフォルダを選択します。"),
                               QStringLiteral("folder-open"), 0);
  tolOption->addSeparator();
  tolOption->addAction(actSelectFolder);
  actOutputClipboard = MakeAction("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"),
                                  QStringLiteral("クリップボード出力"), QStringLiteral("edit-copy"), 21);
  actOutputExcel = MakeAction("actOutputExcel", QStringLiteral("Excel出力(&E)"), QStringLiteral("Excel出力"),
                              QStringLiteral("x-office-spreadsheet"), 44);
  actClipboardDeadLock = MakeAction("actClipboardDeadLock", QStringLiteral("クリップボード出力"),
                                    QStringLiteral("クリップボード出力"), QStringLiteral("edit-copy"), 21);
  actExcelDeadLock = MakeAction("actExcelDeadLock", QStringLiteral("Excel出力"), QStringLiteral("Excel出力"),
                                QStringLiteral("x-office-spreadsheet"), 44);

  lstLock = newList(this, "lstLock");
  const QStringList heads{QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("状態"), QStringLiteral("ｲﾝｽﾀﾝｽ名"),
                          QStringLiteral("ユーザー"), QStringLiteral("OSユーザー"), QStringLiteral("実行プログラム"),
                          QStringLiteral("実行コマンド"), QStringLiteral("オブジェクト名"), QStringLiteral("所有者"),
                          QStringLiteral("タイプ"), QStringLiteral("保持ﾛｯｸ"), QStringLiteral("要求ﾛｯｸ"),
                          QStringLiteral("経過時間"), QStringLiteral("シリアルNo"), QString()};
  // The header has 15 labels, and the last one is empty.
  lstLock->setColumnCount(int(heads.size()));
  lstLock->setHeaderLabels(heads);
  // Only the first 13 columns get a width; the loop bound below must match this array's length.
  const int widths[] = {70, 70, 90, 85, 110, 120, 110, 150, 87, 66, 72, 69, 90};
  for (int i = 0; i < 13; ++i) lstLock->setColumnWidth(i, widths[i]);
  lstLock->SetColumnAlignment(colTime, Qt::AlignRight | Qt::AlignVCenter);
  // Hidden but still read: colBlock drives the red marking in Reload and colSerial is passed to
  // KillSession.
  lstLock->setColumnHidden(colBlock, true);
  lstLock->setColumnHidden(colSerial, true);
  auto* popLock = new QMenu(this);
  popLock->setObjectName(QStringLiteral("popLock"));
  popLock->addAction(actKill);
  lstLock->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstLock, &QWidget::customContextMenuRequested, this,
          [this, popLock](const QPoint& p) { popLock->popup(lstLock->viewport()->mapToGlobal(p)); });
  // Lets eventFilter turn the Delete key on this list into a kill.
  lstLock->installEventFilter(this);

  lstDeadLock = newList(this, "lstDeadLock");
  lstDeadLock->setColumnCount(2);
  lstDeadLock->setHeaderLabels({QStringLiteral("デッドロック発生日時"), QStringLiteral("トレースファイル")});
  lstDeadLock->setColumnWidth(0, 200);
  lstDeadLock->setColumnWidth(1, 800);
  lstDeadLock->SetSortColumn(0);
  auto* popDeadLock = new QMenu(this);
  popDeadLock->setObjectName(QStringLiteral("popDeadLock"));
  popDeadLock->addAction(actTraceView);
  lstDeadLock->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstDeadLock, &QWidget::customContextMenuRequested, this,
          [this, popDeadLock](const QPoint& p) { popDeadLock->popup(lstDeadLock->viewport()->mapToGlobal(p)); });
  // A double-click does the same as the trace view action.
  connect(lstDeadLock, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { actTraceViewExecute(); }); });

  splLock = new QSplitter(Qt::Vertical, this);
  splLock->setObjectName(QStringLiteral("splLock"));
  splLock->setHandleWidth(2);
  splLock->setChildrenCollapsible(false);
  // Each list gets its own side bar with its own pair of output actions.
  splLock->addWidget(WithSideBar(lstLock, actOutputExcel, actOutputClipboard));
  pnlDeadLock = WithSideBar(lstDeadLock, actExcelDeadLock, actClipboardDeadLock);
  pnlDeadLock->setObjectName(QStringLiteral("pnlDeadLock"));
  splLock->addWidget(pnlDeadLock);
  splLock->setSizes({300, 179});
  lay->addWidget(splLock, 1);

  connect(actKill, &QAction::triggered, this, [this] { ui::guarded([this] { actKillExecute(); }); });
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actTraceView, &QAction::triggered, this, [this] { ui::guarded([this] { actTraceViewExecute(); }); });
  connect(actSelectFolder, &QAction::triggered, this, [this] { ui::guarded([this] { actSelectFolderExecute(); }); });
  connect(btnDeadLock, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnDeadLockClick(); }); });
  // A click hands the clicked button and its partner to KeepOneDown, then reloads with the new
  // filter.
  for (QToolButton* b : {btnUser, btnBG}) {
    connect(b, &QToolButton::clicked, this, [this, b] {
      ui::guarded([this, b] {
        KeepOneDown(b, b == btnUser ? btnBG : btnUser);
        Reload(this);
      });
    });
  }
  connect(lstLock, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lstDeadLock, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // The lock outputs write the first kWrittenColumns columns; the deadlock outputs write both of
  // their columns.
  connect(actOutputClipboard, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputClipboard(lstLock, kWrittenColumns); }); });
  connect(actOutputExcel, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputExcel(this, lstLock, kWrittenColumns, QStringLiteral("LOCK_INFO_")); }); });
  connect(actClipboardDeadLock, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputClipboard(lstDeadLock, 2); }); });
  connect(actExcelDeadLock, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputExcel(this, lstDeadLock, 2, QStringLiteral("DEADLOCK_INFO_")); }); });
}

// Kill and trace view need a selected row; the outputs need at least one row in their list.
void TfrmLock::UpdateActions() {
  actKill->setEnabled(!lstLock->selectedItems().isEmpty());
  actTraceView->setEnabled(!lstDeadLock->selectedItems().isEmpty());
  const bool locks = lstLock->topLevelItemCount() > 0, deadlocks = lstDeadLock->topLevelItemCount() > 0;
  actOutputClipboard->setEnabled(locks);
  actOutputExcel->setEnabled(locks);
  actClipboardDeadLock->setEnabled(deadlocks);
  actExcelDeadLock->setEnabled(deadlocks);
}

// Moves the lock query onto the owner form's dbsMain connection, closing it first because its
// connection changes.
void TfrmLock::Bound() {
  if (TfrmObject* o = OwnerForm()) {
    FqryLock->close();
    FqryLock->setConnection(&o->dbsMain());
  }
}

void TfrmLock::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  const QString key = ConnectionKey();
  setWindowTitle(QStringLiteral("ロック情報 - ") + key);
  SetTaskCaption(key);
  // The SQL is set from the toggles before the query is opened inside ReadGuard.
  FqryLock->setSQL(LockListSQL(btnUser->isChecked(), btnBG->isChecked()));
  {
    ui::WaitCursor wait;
    lstLock->setUpdatesEnabled(false);
    lstLock->clear();
    const int mySid = o->MYSID();
    QList<QTreeWidgetItem*> items;
    // The destructor closes the query, adds the rows collected so far and re-enables painting when
    // the block ends, including when an exception leaves it. Rows read before a failure are still
    // shown.
    struct Done {
      TfrmLock* w;
      QList<QTreeWidgetItem*>& items;
      ~Done() {
        w->FqryLock->close();
        w->lstLock->addTopLevelItems(items);
        w->lstLock->setUpdatesEnabled(true);
      }
    } done{this, items};
    ReadGuard([&] {
      QString instance;
      // The instance name is read once and copied into every row.
      db::Query& qi = o->OpenSQL(QString::fromLatin1(kInstanceSQL));
      if (!qi.eof()) instance = qi.field(0).asString();
      qi.close();
      FqryLock->open();
      for (; !FqryLock->eof(); FqryLock->next()) {
        db::Query& q = *FqryLock;
        auto* it = new QTreeWidgetItem;
        it->setText(colSid, FormatSid(q.field(0).asString()));
        it->setText(colStatus, q.field(1).asString());
        it->setText(colInstance, instance);
        it->setText(colUser, q.field(2).asString());
        it->setText(colOSUser, q.field(3).asString());
        it->setText(colProgram, q.field(4).asString());
        it->setText(colCommand, CommandName(q.field(5).asString()));
        it->setText(colObject, q.field(6).asString());
        it->setText(colOwner, q.field(7).asString());
        it->setText(colType, q.field(8).asString());
        it->setText(colHeld, q.field(9).asString());
        it->setText(colRequest, q.field(10).asString());
        it->setText(colTime, q.field(11).asString());
        it->setText(colBlock, q.field(12).asString());
        it->setText(colSerial, q.field(13).asString());
        it->setTextAlignment(colTime, Qt::AlignRight | Qt::AlignVCenter);
        // Compares the trimmed session id as an integer with MYSID; text that is not a number
        // becomes 0.
        if (q.field(0).asString().trimmed().toInt() == mySid)
          for (int c = 0; c < kWrittenColumns; ++c) it->setForeground(c, kOwn);
        // a blocker is marked on its type and held mode, a waiter on its requested mode
        if (it->text(colBlock).trimmed() == QLatin1String("1")) {
          // For example, a row with colBlock "1" and a requested mode "X" gets its session id,
          // type, held and requested cells red.
          for (int c : {int(colSid), int(colType), int(colHeld)}) it->setForeground(c, kMark);
        }
        // A non-empty requested mode marks the row as a waiter.
        if (!it->text(colRequest).isEmpty()) {
          for (int c : {int(colSid), int(colRequest)}) it->setForeground(c, kMark);
        }
        items << it;
      }
    });
  }
  // Sorting runs after the Done destructor has added the rows at the end of the scope above.
  lstLock->SortItems();
  if (!pnlDeadLock->isHidden()) ShowDeadLockData();
  UpdateActions();
}

QString TfrmLock::chooseFolder(const QString& start) {
  return ui::getExistingDirectory(this, QStringLiteral("アラートログファイル格納フォルダの選択"), start);
}

// Showing the panel rescans the folder each time; hiding it only hides the panel.
void TfrmLock::btnDeadLockClick() {
  pnlDeadLock->setVisible(btnDeadLock->isChecked());
  if (btnDeadLock->isChecked()) ShowDeadLockData();
}

// The folder is stored per database name in kxOption.AlertLogPas. If it is unset or missing, the
// user is asked, and cancelling leaves the list as it was.
void TfrmLock::ShowDeadLockData() {
  const QString database = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  QString folder = FolderOf(kxOption.AlertLogPas, database);
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder = chooseFolder(folder);
    if (folder.isEmpty()) return;
  }
  while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) folder.chop(1);
  folder += QLatin1Char('/');
  // The folder is saved before the scan, so it is kept even if the scan is cancelled.
  SetFolderOf(kxOption.AlertLogPas, database, folder);
  TfrmMain* m = frmMain();
  // Done restores the default message, re-enables painting and updates the actions on every return
  // path below.
  if (m) m->SetLoopMessage(0, 0);
  struct Done {
    TfrmLock* w;
    TfrmMain* m;
    ~Done() {
      w->lstDeadLock->setUpdatesEnabled(true);
      w->UpdateActions();
      if (m) m->SetDefMessage();
    }
  } done{this, m};
  lstDeadLock->setUpdatesEnabled(false);
  lstDeadLock->clear();
  QList<TDeadLockItem> found;
  // Escape during the folder scan aborts it; the list stays empty and a warning is shown.
  if (!ScanAlertLogFolder(folder, found, [] { return ui::IsEscapePressed(); })) {
    AppMessageBox(QStringLiteral("処理を中断します。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(found.size());
  for (qsizetype i = 0; i < found.size(); ++i) {
    // Escape is polled once every 256 rows (i = 255, 511, …); the rows built so far are added
    // before the warning.
    if (i % 256 == 255 && ui::IsEscapePressed()) {
      lstDeadLock->addTopLevelItems(items);
      AppMessageBox(QStringLiteral("処理を中断します。"), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
    auto* it = new QTreeWidgetItem;
    it->setText(0, found.at(i).FDate);
    it->setText(1, found.at(i).FPath);
    items << it;
  }
  lstDeadLock->addTopLevelItems(items);
}

// Only stores the chosen folder, adding one slash if none ends it; it does not rescan the deadlock
// list.
void TfrmLock::actSelectFolderExecute() {
  const QString database = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  QString folder = chooseFolder(FolderOf(kxOption.AlertLogPas, database));
  if (folder.isEmpty()) return;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  SetFolderOf(kxOption.AlertLogPas, database, folder);
}

void TfrmLock::actTraceViewExecute() {
  const auto sel = lstDeadLock->selectedItems();
  if (sel.isEmpty() || !OwnerForm()) return;
  // Column 1 holds the trace file path taken from the scan.
  TfrmTrace::ShowWindow(OwnerForm(), sel.first()->text(1));
}

// Acts on the first selected row and reloads only when KillSession returns true.
void TfrmLock::actKillExecute() {
  TfrmObject* o = OwnerForm();
  const auto sel = lstLock->selectedItems();
  if (!o || sel.isEmpty()) return;
  if (KillSession(TrimmedText(sel.first(), colSid), TrimmedText(sel.first(), colSerial), o->DBVer(), o->G_nAcsPoint,
                  Services()))
    Reload(this);
}

bool TfrmLock::eventFilter(QObject* obj, QEvent* e) {
  // Delete is consumed even with no selection; actKillExecute then returns without doing anything.
  if (obj == lstLock && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    ui::guarded([this] { actKillExecute(); });
    return true;
  }
  return TfrmMonitor::eventFilter(obj, e);
}

// Loading and saving use the same key, "LOCK", so the window size round-trips.
void TfrmLock::LoadLayout() { LoadSize(QStringLiteral("LOCK")); }
void TfrmLock::SaveLayout() { SaveSize(QStringLiteral("LOCK")); }

}  // namespace kx::monitor
