/*
 * Lists the monitored SQL executions of a connection and, for the selected row, shows its
 * execution plan as a tree. It also offers a filter dialog, a timer-driven refresh, clipboard and
 * Excel export, and an HTML report per execution. RefreshSQLList builds its query from FFilter and
 * fills the list with signals blocked. It then reselects the row whose hidden execution id matches
 * FSQLExecID, so a refresh keeps the user's choice. Selecting a row stores that id and hands the
 * hidden SQL id and plan hashes to LoadPlan, which rebuilds the plan's nesting from its level
 * column. The list, the plan and the report each use their own query object, which is closed and
 * given the connection again before every use.
 */
#include "monitor/fsqlmonitor.h"

#include "monitor/findexadviser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "monitor/fsqlmonitordlg.h"
#include "monitor/listoutput.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {
// Minimum DBVer a connection needs: ShowWindow refuses connections below it, and keepRecentServers
// drops them from the server list.
constexpr int kMonitorVersion = 190000;
}

TfrmSQLMonitor* TfrmSQLMonitor::ShowWindow(IObjectListWindow* owner) {
  // A null owner, or one below the minimum version, gets no window, so callers must handle a null
  // return.
  if (!owner || owner->DBVer() < kMonitorVersion) return nullptr;
  const QString caption =
      QStringLiteral("リアルタイムSQLモニタ - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  // When a window with this caption already exists, it is brought forward and null is returned
  // instead of opening a second one.
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmSQLMonitor(owner);
  w->ShowChild();
  return w;
}

TfrmSQLMonitor::TfrmSQLMonitor(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("リアルタイムSQLモニタ"));
  resize(900, 560);
  FqrySQLList = std::make_unique<db::Query>();
  FqryExplan = std::make_unique<db::Query>();
  FqryReport = std::make_unique<db::Query>();
  // Only the plan query gets the explain timeout option; the list and report queries are not given
  // one here.
  FqryExplan->options().commandTimeoutMs = kxOption.SQLMonitorExplainTimeout;
  build();
  InitForm();
  CreateTaskButton();
  SetFormIcon(176);
  // The server list is pruned before cmbDBNameChange runs, so the change handler works against
  // connections that passed the version check.
  keepRecentServers();
  cmbDBNameChange();
}

TfrmSQLMonitor::~TfrmSQLMonitor() = default;

void TfrmSQLMonitor::keepRecentServers() {
  CopyConnectionList(cmbDBName);
  const QString current = cmbDBName->currentText();
  // Walks backwards so that removeItem does not shift the indices still to be visited. Each item's
  // data holds an owner pointer stored as a quintptr.
  for (int i = cmbDBName->count() - 1; i >= 0; --i) {
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->itemData(i).value<quintptr>());
    if (!link || link->DBVer() < kMonitorVersion) cmbDBName->removeItem(i);
  }
  // The previous text is looked up again after the removals. If that entry was removed, findText
  // gives -1 and nothing is selected, which DBChange takes as the signal to close.
  cmbDBName->setCurrentIndex(current.isEmpty() ? -1 : cmbDBName->findText(current));
}

void TfrmSQLMonitor::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actToolRefresh = AddCommand("actToolRefresh", QStringLiteral("更新(&R)"), QStringLiteral("更新"),
                              QStringLiteral("view-refresh"), 16);
  actToolExit = AddCommand("actToolExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                           QStringLiteral("application-exit"), 42);
  btnFilter = new QToolButton(tolOption);
  btnFilter->setObjectName(QStringLiteral("btnFilter"));
  btnFilter->setText(QStringLiteral("フィルタ"));
  btnFilter->setIcon(app::ThemeImage(QStringLiteral("view-filter"), 0));
  btnFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tolOption->addWidget(btnFilter);
  auto* autoBox = new QWidget(tolOption);
  auto* ah = new QHBoxLayout(autoBox);
  ah->setContentsMargins(6, 0, 6, 0);
  chkAutoRefresh = new QCheckBox(QStringLiteral("自動更新"), autoBox);
  chkAutoRefresh->setObjectName(QStringLiteral("chkAutoRefresh"));
  cmbInterval = new QComboBox(autoBox);
  cmbInterval->setObjectName(QStringLiteral("cmbInterval"));
  // Each interval item carries its period in milliseconds as item data; the 30-second item stores
  // 30000, which chkAutoRefreshClick passes to the timer.
  for (int s : {15, 30, 60}) cmbInterval->addItem(QStringLiteral("%1秒").arg(s), s * 1000);
  // Stays disabled until auto refresh is ticked; chkAutoRefreshClick keeps the two in step.
  cmbInterval->setEnabled(false);
  ah->addWidget(chkAutoRefresh);
  ah->addWidget(cmbInterval);
  tolOption->addWidget(autoBox);

  actCopySQLList = MakeAction("actCopySQLList", QStringLiteral("クリップボード出力"), QStringLiteral("クリップボード出力"),
                              QStringLiteral("edit-copy"), 21);
  actExcelSQLList = MakeAction("actExcelSQLList", QStringLiteral("Excel出力"), QStringLiteral("Excel出力"),
                               QStringLiteral("x-office-spreadsheet"), 44);
  actSQLListCopySQL = MakeAction("actSQLListCopySQL", QStringLiteral("SQL文のコピー"), QStringLiteral("SQL文のコピー"),
                                 QStringLiteral("edit-copy"), 21);
  actSQLListReport = MakeAction("actSQLListReport", QStringLiteral("レポート出力(HTML)"),
                                QStringLiteral("レポート出力(HTML)"), QStringLiteral("text-html"), 0);
  popSQLList = new QMenu(this);
  popSQLList->setObjectName(QStringLiteral("popSQLList"));
  actSQLListIndexAdviser = MakeAction("actSQLListIndexAdviser", QStringLiteral("インデックスアドバイザを開く"),
                                      QStringLiteral("インデックスアドバイザを開く"), QStringLiteral("system-search"), 120);
  popSQLList->addAction(actSQLListCopySQL);
  popSQLList->addAction(actSQLListIndexAdviser);
  popSQLList->addAction(actSQLListReport);

  lstSQLList = new TkxListView(this);
  lstSQLList->setObjectName(QStringLiteral("lstSQLList"));
  lstSQLList->setRootIsDecorated(false);
  lstSQLList->setSelectionMode(QAbstractItemView::SingleSelection);
  lstSQLList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstSQLList->setAllColumnsShowFocus(true);
  const QStringList heads = {"SID", "FETCHES", "CPU", "ELAPSED", "DISK", "実行開始日時", "プログラム", "ユーザー",
                             "SQL", "SQL_EXEC_ID", "SQL_ID", "PLAN_HASH_VALUE", "FULL_PLAN_HASH_VALUE"};
  lstSQLList->setColumnCount(int(heads.size()));
  lstSQLList->setHeaderLabels(heads);
  // Holds widths only for the nine visible columns, colSid to colSQL, so the loop below must stop
  // at colSQL.
  const int widths[] = {100, 100, 100, 100, 100, 150, 100, 100, 400};
  for (int c = 0; c <= colSQL; ++c) lstSQLList->setColumnWidth(c, widths[c]);
  for (int c = colFetches; c <= colStart; ++c) lstSQLList->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  // The execution id, SQL id and plan hashes are hidden but still filled, because selection,
  // reselection after a refresh, plan loading and the report all read them.
  for (int c = colExecId; c <= colFullPlanHash; ++c) lstSQLList->setColumnHidden(c, true);
  lstSQLList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstSQLList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popSQLList->popup(lstSQLList->viewport()->mapToGlobal(p)); });

  auto* planPane = new QWidget(this);
  auto* pv = new QVBoxLayout(planPane);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->setSpacing(2);
  chkExplain = new QCheckBox(QStringLiteral("選択したSQLの実行計画を表示"), planPane);
  chkExplain->setObjectName(QStringLiteral("chkExplain"));
  chkExplain->setChecked(true);
  pv->addWidget(chkExplain);
  lstPlan = new QTreeWidget(planPane);
  lstPlan->setObjectName(QStringLiteral("lstPlan"));
  lstPlan->setColumnCount(4);
  lstPlan->setHeaderLabels({QStringLiteral("操作"), QStringLiteral("オブジェクト"), QStringLiteral("COST"),
                            QStringLiteral("BYTE")});
  lstPlan->setColumnWidth(0, 260);
  lstPlan->setColumnWidth(1, 200);
  lstPlan->setColumnWidth(2, 80);
  lstPlan->setColumnWidth(3, 80);
  lstPlan->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  lstPlan->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  lstPlan->setIndentation(19);
  lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstPlan->setAllColumnsShowFocus(true);
  pv->addWidget(lstPlan, 1);

  spl1 = new QSplitter(Qt::Vertical, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setChildrenCollapsible(false);
  spl1->addWidget(WithSideBar(lstSQLList, actExcelSQLList, actCopySQLList));
  spl1->addWidget(planPane);
  lay->addWidget(spl1, 1);

  tmrRefreshSQLList = new QTimer(this);
  tmrRefreshSQLList->setObjectName(QStringLiteral("tmrRefreshSQLList"));
  connect(tmrRefreshSQLList, &QTimer::timeout, this, [this] { ui::guarded([this] { tmrRefreshSQLListTimer(); }); });
  connect(actToolRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { RefreshSQLList(); }); });
  connect(actToolExit, &QAction::triggered, this, &QWidget::close);
  connect(btnFilter, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFilterClick(); }); });
  connect(chkAutoRefresh, &QCheckBox::toggled, this, [this] { chkAutoRefreshClick(); });
  connect(cmbInterval, &QComboBox::activated, this, [this] { chkAutoRefreshClick(); });
  connect(chkExplain, &QCheckBox::toggled, this, [this] { ui::guarded([this] { lstSQLListSelectItem(); }); });
  connect(lstSQLList, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateActions();
    // Actions are updated on every selection change, but a plan is loaded only when the list is
    // not signal-blocked.
    if (!lstSQLList->signalsBlocked()) ui::guarded([this] { lstSQLListSelectItem(); });
  });
  connect(actSQLListCopySQL, &QAction::triggered, this, [this] {
    if (QTreeWidgetItem* it = lstSQLList->currentItem()) QApplication::clipboard()->setText(it->text(colSQL));
  });
  connect(actSQLListReport, &QAction::triggered, this, [this] { ui::guarded([this] { actSQLListReportExecute(); }); });
  connect(actSQLListIndexAdviser, &QAction::triggered, this, [this] {
    ui::guarded([this] {
      if (QTreeWidgetItem* it = lstSQLList->currentItem(); it && OwnerLink())
        TfrmIndexAdviser::ShowWithStatement(OwnerLink(), it->text(colSQL));
    });
  });
  connect(actCopySQLList, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputClipboard(lstSQLList, colSQL + 1); }); });
  connect(actExcelSQLList, &QAction::triggered, this, [this] {
    ui::guarded([this] { OutputExcel(this, lstSQLList, colSQL + 1, QStringLiteral("SQLMONITOR")); });
  });
  UpdateActions();
}

// Copy and Excel export need at least one row; copying the SQL, the report and the index adviser
// need a selected row. Runs after build, on every selection change and after each refresh.
void TfrmSQLMonitor::UpdateActions() {
  const bool selected = !lstSQLList->selectedItems().isEmpty();
  actCopySQLList->setEnabled(lstSQLList->topLevelItemCount() > 0);
  actExcelSQLList->setEnabled(lstSQLList->topLevelItemCount() > 0);
  actSQLListCopySQL->setEnabled(selected);
  actSQLListReport->setEnabled(selected);
  actSQLListIndexAdviser->setEnabled(selected);
}

void TfrmSQLMonitor::Bound() {
  // Another connection: its login user replaces the user filter.
  FFilter.SearchUsers.clear();
  // With no owner link, the user filter stays empty.
  if (IObjectListWindow* o = OwnerLink()) FFilter.SearchUsers << o->UserName();
  setWindowTitle(QStringLiteral("リアルタイムSQLモニタ - ") + ConnectionKey());
  SetTaskCaption(ConnectionKey());
}

void TfrmSQLMonitor::Reload(QObject*) { RefreshSQLList(); }

void TfrmSQLMonitor::DBChange(QObject*) {
  keepRecentServers();
  // When the selected connection is no longer in the pruned list, the window closes rather than
  // keep a list bound to it.
  if (cmbDBName->currentIndex() < 0) close();
}

void TfrmSQLMonitor::chkAutoRefreshClick() {
  cmbInterval->setEnabled(chkAutoRefresh->isChecked());
  // Stopping first means a changed interval restarts its period from zero; unticking simply leaves
  // the timer stopped.
  tmrRefreshSQLList->stop();
  if (chkAutoRefresh->isChecked()) tmrRefreshSQLList->start(cmbInterval->currentData().toInt());
}

void TfrmSQLMonitor::btnFilterClick() {
  // On cancel, the dialog returns the filter it was given, and the list is refreshed either way.
  FFilter = TfrmSQLMonitorDlg::ShowWindow(this, OwnerForm(), FFilter);
  RefreshSQLList();
}

void TfrmSQLMonitor::RefreshSQLList() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  ui::WaitCursor wait;
  {
    // The clear is signal-blocked, so dropping the selection does not start a plan load for a row
    // that is going away.
    QSignalBlocker block(lstSQLList);
    lstSQLList->clear();
  }
  lstPlan->clear();
  // The statement and its binds are derived from the filter; an option value of exactly 1 turns on
  // the RECNO exclusion flag.
  const TSQLMonitorStatement s = SQLMonitorListSQL(FFilter, kxOption.SQLMonitorExcludeRECNO == 1);
  db::Query& q = *FqrySQLList;
  q.close();
  q.setConnection(&o->dbsMain());
  q.setSQL(s.text());
  for (const TSQLBind& b : s.binds) {
    // Binds holding a LongLong are bound as large ints, and all others as wide strings.
    if (b.value.typeId() == QMetaType::LongLong) q.paramByName(b.name).setAsLargeInt(b.value.toLongLong());
    else q.paramByName(b.name).setAsWideString(b.value.toString());
  }
  QList<QTreeWidgetItem*> items;
  // Done's destructor closes the query and adds the rows collected so far, with signals blocked.
  // This happens whether the loop ends normally or open or a fetch throws, so a failed read still
  // shows the rows already read and leaves the query closed.
  struct Done {
    db::Query& q;
    TkxListView* l;
    QList<QTreeWidgetItem*>& items;
    ~Done() {
      q.close();
      QSignalBlocker block(l);
      l->addTopLevelItems(items);
    }
  };
  {
    Done done{q, lstSQLList, items};
    q.open();
    while (!q.eof()) {
      auto* it = new QTreeWidgetItem;
      // Fields are read by position, so the statement's column order must match the column enum
      // from colSid through colFullPlanHash.
      for (int c = 0; c <= colFullPlanHash; ++c) it->setText(c, q.field(c).asString());
      for (int c = colFetches; c <= colStart; ++c) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
      items << it;
      q.next();
    }
  }
  UpdateActions();
  // Reselects the last viewed execution by its hidden id. This setCurrentItem is not blocked, so
  // it also reloads that row's plan. An empty FSQLExecID selects nothing.
  for (int i = 0; i < lstSQLList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstSQLList->topLevelItem(i);
    if (!FSQLExecID.isEmpty() && it->text(colExecId) == FSQLExecID) {
      lstSQLList->setCurrentItem(it);
      break;
    }
  }
}

void TfrmSQLMonitor::lstSQLListSelectItem() {
  QTreeWidgetItem* it = lstSQLList->currentItem();
  // With no selected current row, the plan is cleared only when explaining is off; with explaining
  // on, the tree is left as it is.
  if (!it || !it->isSelected()) {
    if (!chkExplain->isChecked()) lstPlan->clear();
    return;
  }
  // Keeps the execution id so the next refresh can reselect this row.
  FSQLExecID = it->text(colExecId);
  LoadPlan({it->text(colSqlId), it->text(colPlanHash), it->text(colFullPlanHash)});
}

void TfrmSQLMonitor::LoadPlan(const TPlanID& plan) {
  lstPlan->clear();
  // With explaining unticked the tree stays empty. Toggling chkExplain runs the selection handler
  // again, which reloads the plan.
  if (!chkExplain->isChecked()) return;
  TfrmObject* o = OwnerForm();
  if (!o) return;
  db::Query& q = *FqryExplan;
  q.close();
  q.setConnection(&o->dbsMain());
  q.setSQL(QString::fromLatin1(kSQLMonitorPlanSQL));
  q.paramByName(QStringLiteral("SQL_ID")).setAsWideString(plan.SQL_ID);
  q.paramByName(QStringLiteral("PLAN_HASH_VALUE")).setAsWideString(plan.PLAN_HASH_VALUE);
  q.paramByName(QStringLiteral("FULL_PLAN_HASH_VALUE")).setAsWideString(plan.FULL_PLAN_HASH_VALUE);
  struct Row {
    QString text, object, cost, bytes;
  };
  std::vector<int> levels;
  std::vector<Row> rows;
  try {
    ui::WaitCursor wait;
    q.open();
    while (!q.eof()) {
      bool ok = false;
      // Column 0 is the nesting level; a level that does not parse counts as 0.
      const int level = q.field(0).asString().toInt(&ok);
      levels.push_back(ok ? level : 0);
      const QString owner = q.field(3).asString(), name = q.field(4).asString();
      // Operation and options are joined with a space. The object is shown as owner.name, or as
      // the bare name when owner is empty.
      rows.push_back({q.field(1).asString() + QLatin1Char(' ') + q.field(2).asString(),
                      owner.isEmpty() ? name : owner + QLatin1Char('.') + name, q.field(5).asString(),
                      q.field(6).asString()});
      q.next();
    }
    q.close();
  } catch (const std::exception& e) {
    q.close();
    AppMessageBox(QString::fromUtf8(e.what()), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // 10000 rows or more prompt before the tree is built; cancelling leaves the tree empty.
  if (rows.size() >= 10000 &&
      AppMessageBox(QStringLiteral("表示件数が多いため処理に時間がかかる場合があります。\r\n続行しますか？"),
                    ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  // PlanParents yields, for each row, an index into nodes, or a negative value for a top-level
  // row. Nodes are created in row order, so a parent index must be lower than i; otherwise its
  // node is still null and the row lands at top level.
  const std::vector<int> parents = PlanParents(levels);
  std::vector<QTreeWidgetItem*> nodes(rows.size(), nullptr);
  for (size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* parent = parents[i] >= 0 ? nodes[size_t(parents[i])] : nullptr;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(lstPlan);
    node->setText(0, rows[i].text);
    // Only the first row gets a single space in place of an empty object; later rows keep empty
    // text.
    node->setText(1, i == 0 && rows[i].object.isEmpty() ? QStringLiteral(" ") : rows[i].object);
    node->setText(2, rows[i].cost);
    node->setText(3, rows[i].bytes);
    node->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    node->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    nodes[i] = node;
  }
  if (!nodes.empty()) lstPlan->expandAll();
}

void TfrmSQLMonitor::actSQLListReportExecute() {
  QTreeWidgetItem* it = lstSQLList->currentItem();
  TfrmObject* o = OwnerForm();
  if (!it || !o) return;
  // Proposes an unused report.html name in the last output folder.
  const QString proposed = GetUniqueFileName(kxOption.FileDir + QStringLiteral("report.html"));
  const QString file = ui::getSaveFileName(this, QStringLiteral("レポート出力の設定"), proposed,
                                           QStringLiteral("レポートファイル(*.html)|*.html|すべてのファイル(*.*)|*.*"));
  if (file.isEmpty()) return;
  db::Query& q = *FqryReport;
  q.close();
  q.setConnection(&o->dbsMain());
  // Asks for the report of the selected row's SQL id and execution id as HTML, returned in a
  // single value.
  q.setSQL(QStringLiteral("SELECT DBMS_SQL_MONITOR.REPORT_SQL_MONITOR(sql_id => :SQL_ID, sql_exec_id => "
                          ":SQL_EXEC_ID, type => 'HTML') FROM DUAL"));
  q.paramByName(QStringLiteral("SQL_ID")).setAsWideString(it->text(colSqlId));
  q.paramByName(QStringLiteral("SQL_EXEC_ID")).setAsWideString(it->text(colExecId));
  QString report;
  bool found = false;
  {
    ui::WaitCursor wait;
    q.open();
    // Only the first row is read. No row means no report, and a warning is shown.
    if (!q.eof()) {
      found = true;
      report = q.field(0).asString();
    }
    q.close();
  }
  if (!found) {
    AppMessageBox(QStringLiteral("レポートを取得できませんでした。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  QString text = report;
  // CRLF is first turned into LF, then every LF into CRLF, so existing pairs are not doubled:
  // "a\r\nb\nc" becomes "a\r\nb\r\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QFile out(file);
  // On open failure EFileError is thrown, nothing after it runs, and FileDir stays unchanged.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileError(QStringLiteral("ファイルに書き込めません: ") + file);
  out.write(text::encode(text, GetFileEncoding(), true));
  out.close();
  // Stores the folder with a trailing slash, because the next proposal appends the file name to it
  // directly.
  kxOption.FileDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
  bool openIt = false;
  MessageBoxWithChecks(QStringLiteral("レポートを出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION,
                       {{QStringLiteral("出力したレポートを開く"), &openIt}});
  if (openIt) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfrmSQLMonitor::LoadLayout() {
  LoadSize(QStringLiteral("SQLMONITOR"));
  TkxRegistry& r = SharedRegistry();
  // The list pane defaults to half the window height; a stored ListHeight overrides it.
  int list = height() / 2;
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SQLMONITOR"), true)) {
    list = r.GetInteger(QStringLiteral("ListHeight"), list);
    r.CloseKey();
  }
  // Both panes get at least 30 pixels. At height 560 with no stored value, the split is 280 and
  // 280; a stored 600 gives 600 and 30.
  list = std::max(list, 30);
  spl1->setSizes({list, std::max(height() - list, 30)});
}

void TfrmSQLMonitor::SaveLayout() {
  SaveSize(QStringLiteral("SQLMONITOR"));
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SQLMONITOR"), true)) return;
  // Stores the top pane's height; value(0) gives 0 when the splitter reports no sizes.
  r.WriteInteger(QStringLiteral("ListHeight"), spl1->sizes().value(0));
  r.CloseKey();
}

}  // namespace kx::monitor
