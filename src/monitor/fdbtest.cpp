/*
 * Runs a database load test from a child window. A chosen number of sessions each run the grid's
 * SQL commands on a TDBTestWorker thread with its own connection, and the results are charted
 * while they run. The run's bookkeeping lives in FRun, whose Tick, StartWorker and TotalWait
 * callbacks lead back into the window. TimerSession drives the starting of sessions and TimerStat
 * adds chart points once a second. Workers share two atomics with the window: the current
 * generation, which they compare before each command to learn that they are stopped, and the count
 * of unfinished workers, which makes logons go one at a time under load. Workers report errors and
 * completion through queued calls that carry their generation, and the window waits for every
 * thread before a new run or a close.
 */
#include "monitor/fdbtest.h"

#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "sqlexec/longtextdlg.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::monitor {

using namespace dbtest;

namespace {

// Built from the owner's user and database names. ShowWindow passes this same text to BringForward
// and opens no new window when that call succeeds.
QString dbtestCaption(IObjectListWindow* o) {
  return QStringLiteral("DB負荷テスト - ") + o->UserName() + QStringLiteral(" @ ") + o->DatabaseName();
}

// Logons beyond the fifth unfinished worker go one at a time.
QMutex& logonLock() {
  // This is a function-local static, so one mutex is shared by the workers of every load-test
  // window. C++ guarantees that it is created once, on first use, even when threads reach it
  // together.
  static QMutex m;
  return m;
}

// The command cell's editor: the text and an ellipsis button that opens the
// long-text editor.
class CommandDelegate : public QStyledItemDelegate {
 public:
  // onEllipsis receives the grid row of the cell being edited, not a model index.
  CommandDelegate(QObject* parent, std::function<void(int row)> onEllipsis)
      : QStyledItemDelegate(parent), onEllipsis_(std::move(onEllipsis)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setFrame(false);
    auto* more = new QToolButton(box);
    more->setText(QStringLiteral("..."));
    more->setObjectName(QStringLiteral("btnEllipsis"));
    h->addWidget(edit, 1);
    h->addWidget(more);
    // Focus given to the cell editor passes to the line edit, so typing starts in the text at
    // once.
    box->setFocusProxy(edit);
    const int row = index.row();
    const auto open = onEllipsis_;
    // The row is captured when the editor is made. The call is deferred to the event loop so the
    // click handler returns before the callback moves focus away, which ends the edit and removes
    // this editor together with the button that was clicked.
    QObject::connect(more, &QToolButton::clicked, box, [open, row] { QTimer::singleShot(0, [open, row] { open(row); }); });
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The editor handed out is the container box, so the line edit is found by its object name.
    if (auto* e = editor->findChild<QLineEdit*>(QStringLiteral("edit"))) e->setText(index.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* e = editor->findChild<QLineEdit*>(QStringLiteral("edit"))) {
      // A text of several lines shows its first; it is changed only when edited.
      if (e->isModified()) model->setData(index, e->text());
    }
  }

 private:
  std::function<void(int row)> onEllipsis_;
};

}  // namespace

// One session of the load test: opens its own connection on its own thread,
// runs the commands once and closes it. It reports to the window only through
// queued calls, which are dropped when the window has gone.
class TDBTestWorker : public QThread {
 public:
  // row is the 1-based number shown in the grid's NO column, and it is quoted in error reports.
  // text is the statement after CommandToRun.
  struct Command {
    int row;
    QString text;
  };
  // Takes its own copies of the connection parameter lines and of the command list, so the thread
  // never reads the window's widgets. The two atomics are shared with the window through
  // shared_ptr.
  TDBTestWorker(TfrmDBTest* owner, int index, int generation, QStringList params, QList<Command> commands,
                std::shared_ptr<std::atomic<int>> current, std::shared_ptr<std::atomic<int>> unfinished)
      : Owner(owner),
        Index(index),
        Generation(generation),
        params_(std::move(params)),
        commands_(std::move(commands)),
        current_(std::move(current)),
        unfinished_(std::move(unfinished)) {}

  TfrmDBTest* const Owner;  // outlives the worker: the window waits for it
  const int Index;
  // The run this worker belongs to. It is compared with the shared current generation and sent
  // back with every report.
  const int Generation;

  // True once the window stores another number: -1 on cancel or stop, or a later run's generation.
  bool stopped() const { return current_->load() != Generation; }

 protected:
  void run() override {
    try {
      db::Connection session;
      session.params().setLines(params_);
      // An empty password also clears User_Name, so the session opens with neither value set.
      if (session.params().value(QStringLiteral("Password")).isEmpty())
        session.params().setValue(QStringLiteral("User_Name"), QString());
      // The count includes this worker, because startWorker increments it before the thread
      // starts. For example, a sixth worker started while five others are still unfinished sees 6
      // and logs on under the shared lock, one logon at a time.
      if (unfinished_->load() > 5) {
        QMutexLocker lock(&logonLock());
        session.open();
      } else {
        session.open();
      }
      db::Query q(&session);
      q.options().paramCreate = false;
      // The stop check comes before each command, so a stop takes effect only between commands. A
      // command that is already running is allowed to complete.
      for (const Command& c : commands_) {
        if (stopped()) break;
        try {
          // The one query is reused for every command, so it is closed first to release the
          // previous statement or result set.
          q.close();
          q.setSQL(c.text);
          // Statements the query classifies as SELECT are opened. All others are executed.
          if (q.kind() == db::StatementKind::skSelect) q.open();
          else q.execute();
        } catch (const std::exception& e) {
          // A failing command is reported with its grid number, and the loop goes on to the next
          // command. Whether the whole run stops is decided by the window in workerError.
          report(QStringLiteral("コマンドNO:") + QString::number(c.row) + QStringLiteral("\r\n") +
                 QString::fromUtf8(e.what()));
        }
      }
      // Errors while closing are swallowed so that they do not reach the outer catch and get
      // reported as a logon failure.
      try {
        q.close();
        session.close();
      } catch (...) {
      }
    } catch (const std::exception& e) {
      // A session that cannot log on fails like a command.
      report(QString::fromUtf8(e.what()));
    } catch (...) {
      report(QStringLiteral("セッションを開始できませんでした。"));
    }
    // Reached on every path, including a failed logon, so the unfinished count drops before
    // completion is announced.
    unfinished_->fetch_sub(1);
    const int gen = Generation;
    TfrmDBTest* owner = Owner;
    // The window is the context object, so the lambda runs on the window's thread. The generation
    // lets FRun tell a worker of an earlier run from a current one.
    QMetaObject::invokeMethod(owner, [owner, gen] { owner->workerDone(gen); }, Qt::QueuedConnection);
  }

 private:
  void report(const QString& text) {
    const int gen = Generation;
    TfrmDBTest* owner = Owner;
    // The text is captured by value, so the queued call keeps its own copy after this thread moves
    // on.
    QMetaObject::invokeMethod(owner, [owner, gen, text] { owner->workerError(gen, text); }, Qt::QueuedConnection);
  }

  QStringList params_;
  QList<Command> commands_;
  std::shared_ptr<std::atomic<int>> current_;
  std::shared_ptr<std::atomic<int>> unfinished_;
};


// Returns the new window. It returns nullptr when there is no owner or when an existing window was
// brought forward instead.
TfrmDBTest* TfrmDBTest::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  if (BringForward(staticMetaObject, dbtestCaption(owner))) return nullptr;
  auto* w = new TfrmDBTest(owner);
  w->ShowChild();
  return w;
}

TfrmDBTest::TfrmDBTest(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(dbtestCaption(owner));
  resize(900, 620);
  // The statistics query is reused by GetTotalWait and ShowSystemStats on the owner's main
  // connection.
  qryStat = std::make_unique<db::Query>();
  FGeneration = std::make_shared<std::atomic<int>>(0);
  FUnfinished = std::make_shared<std::atomic<int>>(0);
  // The clock is shared through the lambda's capture. Clock gives the milliseconds since the
  // window was created, truncated to 32 bits.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  Clock = [clock] { return quint32(clock->elapsed()); };
  // FRun reaches the window only through these three callbacks: the time, starting worker number
  // index for a generation, and the database's total wait figure.
  FRun.Tick = [this] { return Clock(); };
  FRun.StartWorker = [this](int index, int generation) { startWorker(index, generation); };
  FRun.TotalWait = [this] { return GetTotalWait(); };
  build();
  FinishCreate(1);
  SetTaskCaption(owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName());
  txtSesCount->setValue(DBTestOption.Session);
  spnTime->setValue(DBTestOption.SpanTime);
  // A saved user ID selects the "given ID" button and restores its password. A blank one selects
  // the current user.
  if (!DBTestOption.UserId.trimmed().isEmpty()) {
    rdoUserID->button(1)->setChecked(true);
    txtUserID->setText(DBTestOption.UserId);
    txtPassword->setText(DBTestOption.Password);
  } else {
    rdoUserID->button(0)->setChecked(true);
  }
  chkError->setChecked(DBTestOption.Error);
  // Applies the enabling that matches the selected button. It also clears the fields when the
  // current user is selected.
  rdoUserIDClick();
  // The statistics need a version of 100000 or higher and DBA mode. Otherwise the panel and the
  // lock series are hidden, and FStatsShown being false keeps actExecExecute and ShowSystemStats
  // from gathering statistics.
  if (owner->DBVer() < 100000 || !owner->DBAMODE()) {
    pnlStat->hide();
    FStatsShown = false;
    series1->setVisible(false);
  }
  UpdateActions();
}

// StopWorkers blocks until every thread has ended, so no worker outlives the window it reports to.
TfrmDBTest::~TfrmDBTest() { StopWorkers(); }

void TfrmDBTest::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actExec = AddCommand("actExec", QStringLiteral("実行(&E)"), QStringLiteral("実行"), QStringLiteral("media-playback-start"), 28);
  actOutput = AddCommand("actOutput", QStringLiteral("出力(&O)"), QStringLiteral("出力"), QStringLiteral("document-export"), 36);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), QStringLiteral("application-exit"), 42);
  mnuOutputScript = MakeAction("mnuOutputScript", QStringLiteral("実行コマンドのスクリプト出力(&S)"), QString(),
                               QStringLiteral("document-save"), 18);
  mnuOutputExcel = MakeAction("mnuOutputExcel", QStringLiteral("実行結果のEXCEL出力(&R)"), QString(),
                              QStringLiteral("x-office-spreadsheet"), 44);
  popOutput = new QMenu(this);
  popOutput->addAction(mnuOutputScript);
  popOutput->addAction(mnuOutputExcel);
  // The output action opens its menu below the action's tool-bar button, or at the cursor when the
  // action has no button.
  connect(actOutput, &QAction::triggered, this, [this] {
    QWidget* b = tolCmd->widgetForAction(actOutput);
    popOutput->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
  });

  pagDBTest = new QTabWidget(this);
  pagDBTest->setObjectName(QStringLiteral("pagDBTest"));
  tabSetting = new QWidget(pagDBTest);
  tabSetting->setObjectName(QStringLiteral("tabSetting"));
  tabResult = new QWidget(pagDBTest);
  tabResult->setObjectName(QStringLiteral("tabResult"));
  pagDBTest->addTab(tabSetting, QStringLiteral("設定"));
  pagDBTest->addTab(tabResult, QStringLiteral("結果"));

  auto* sv = new QVBoxLayout(tabSetting);
  sv->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("同時接続数"), tabSetting));
  txtSesCount = new QSpinBox(tabSetting);
  txtSesCount->setObjectName(QStringLiteral("txtSesCount"));
  // Zero is accepted here, but actExecExecute rejects any value below 1.
  txtSesCount->setRange(0, 9999);
  top->addWidget(txtSesCount);
  top->addSpacing(12);
  top->addWidget(new QLabel(QStringLiteral("接続間隔"), tabSetting));
  spnTime = new QSpinBox(tabSetting);
  spnTime->setObjectName(QStringLiteral("spnTime"));
  spnTime->setRange(0, 1000);
  top->addWidget(spnTime);
  top->addWidget(new QLabel(QStringLiteral("秒"), tabSetting));
  top->addStretch(1);
  chkError = new QCheckBox(QStringLiteral("エラーを無視する"), tabSetting);
  chkError->setObjectName(QStringLiteral("chkError"));
  top->addWidget(chkError);
  sv->addLayout(top);

  auto* grpUser = new QGroupBox(QStringLiteral(" 接続ユーザーID "), tabSetting);
  grpUser->setObjectName(QStringLiteral("rdoUserID"));
  auto* ug = new QGridLayout(grpUser);
  // Button IDs: 0 uses the current user, 1 uses the given ID. The rest of the code tests
  // checkedId() == 1.
  rdoUserID = new QButtonGroup(this);
  auto* r0 = new QRadioButton(QStringLiteral("現行ユーザーIDを使用"), grpUser);
  auto* r1 = new QRadioButton(QStringLiteral("ユーザーIDを指定"), grpUser);
  r0->setObjectName(QStringLiteral("rdoUserID0"));
  r1->setObjectName(QStringLiteral("rdoUserID1"));
  rdoUserID->addButton(r0, 0);
  rdoUserID->addButton(r1, 1);
  txtUserID = new QLineEdit(grpUser);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtPassword = new QLineEdit(grpUser);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), grpUser);
  lblPassword = new QLabel(QStringLiteral("(パスワード)"), grpUser);
  ug->addWidget(r0, 0, 0);
  ug->addWidget(r1, 1, 0);
  ug->addWidget(txtUserID, 1, 1);
  ug->addWidget(lblUserID, 1, 2);
  ug->addWidget(txtPassword, 1, 3);
  ug->addWidget(lblPassword, 1, 4);
  ug->setColumnStretch(5, 1);
  sv->addWidget(grpUser);
  connect(rdoUserID, &QButtonGroup::idClicked, this, [this] { rdoUserIDClick(); });

  auto* cmdBar = new QToolBar(tabSetting);
  cmdBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  const auto tool = [&](const char* name, const QString& caption, const QString& theme, int image) {
    auto* b = new QToolButton(cmdBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(app::ThemeImage(theme, image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdBar->addWidget(b);
    return b;
  };
  btnInsert = tool("btnInsert", QStringLiteral("行の追加"), QStringLiteral("list-add"), 39);
  btnDelete = tool("btnDelete", QStringLiteral("行の削除"), QStringLiteral("list-remove"), 40);
  btnTrace = tool("btnTrace", QStringLiteral("スクリプト読み込み"), QStringLiteral("document-open"), 72);
  btnClear = tool("btnClear", QStringLiteral("すべての行を削除"), QStringLiteral("edit-clear"), 41);

  pnlSQL = new QWidget(tabSetting);
  pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
  auto* pv = new QVBoxLayout(pnlSQL);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->addWidget(cmdBar);
  // The grid starts with a single row, which is the trailing empty row. Commands() never reads
  // that row, and SetCommands({}) numbers it.
  grdCommand = new QTableWidget(1, 2, pnlSQL);
  grdCommand->setObjectName(QStringLiteral("grdCommand"));
  grdCommand->setHorizontalHeaderLabels({QStringLiteral("NO"), QStringLiteral("コマンド")});
  grdCommand->verticalHeader()->hide();
  grdCommand->setColumnWidth(0, 38);
  grdCommand->horizontalHeader()->setStretchLastSection(true);
  grdCommand->setWordWrap(false);
  grdCommand->setItemDelegateForColumn(
      1, new CommandDelegate(grdCommand, [this](int row) { ui::guarded([this, row] { grdCommandEditButtonClick(row); }); }));
  pv->addWidget(grdCommand, 1);
  SetCommands({});

  pnlExec = new QWidget(tabSetting);
  pnlExec->setObjectName(QStringLiteral("pnlExec"));
  auto* ev = new QVBoxLayout(pnlExec);
  ev->setContentsMargins(0, 0, 0, 0);
  txtLog = new QPlainTextEdit(pnlExec);
  txtLog->setObjectName(QStringLiteral("txtLog"));
  txtLog->setReadOnly(true);
  QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
  mono.setStyleHint(QFont::Monospace);
  txtLog->setFont(mono);
  txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ev->addWidget(txtLog, 1);
  pnlCancel = new QWidget(pnlExec);
  pnlCancel->setObjectName(QStringLiteral("pnlCancel"));
  auto* ch = new QHBoxLayout(pnlCancel);
  ch->setContentsMargins(0, 0, 0, 0);
  pgsProc = new QProgressBar(pnlCancel);
  pgsProc->setObjectName(QStringLiteral("pgsProc"));
  pgsProc->setRange(0, 100);
  btnCancel = new QPushButton(QStringLiteral("中止(&A)"), pnlCancel);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  ch->addWidget(pgsProc, 1);
  ch->addWidget(btnCancel);
  ev->addWidget(pnlCancel);
  pnlExec->hide();

  // An early estimate of nine log lines. actExecExecute recomputes it from the real frame width
  // and margins when the panel is first shown.
  txtLog->setMinimumHeight(txtLog->fontMetrics().lineSpacing() * 9 + 8);
  auto* spl = new QSplitter(Qt::Vertical, tabSetting);
  spl->setObjectName(QStringLiteral("splExec"));
  spl->setChildrenCollapsible(false);
  spl->addWidget(pnlSQL);
  spl->addWidget(pnlExec);
  spl->setStretchFactor(0, 3);
  spl->setStretchFactor(1, 1);
  sv->addWidget(spl, 1);

  auto* rv = new QVBoxLayout(tabResult);
  rv->setContentsMargins(0, 0, 0, 0);
  auto* chart = new QChart;
  series0 = new QLineSeries;
  series0->setName(QStringLiteral("処理完了数"));
  series0->setColor(Qt::black);
  series0->setPointsVisible(true);
  series1 = new QLineSeries;
  series1->setName(QStringLiteral("ロック発生"));
  series1->setPointsVisible(true);
  chart->addSeries(series0);
  chart->addSeries(series1);
  auto* ax = new QValueAxis;
  ax->setTitleText(QStringLiteral("経過時間"));
  ax->setLabelFormat(QStringLiteral("%d"));
  auto* ay = new QValueAxis;
  ay->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(ax, Qt::AlignBottom);
  chart->addAxis(ay, Qt::AlignLeft);
  // Both series share the same two axes, which TimerStatTimer rescales after each point.
  for (QLineSeries* s : {series0, series1}) {
    s->attachAxis(ax);
    s->attachAxis(ay);
  }
  // The chart's theme colours the series when they are added.
  series0->setColor(Qt::black);
  chtPerform = new QChartView(chart, tabResult);
  chtPerform->setObjectName(QStringLiteral("chtPerform"));
  chtPerform->setRenderHint(QPainter::Antialiasing);
  pnlStat = new QWidget(tabResult);
  auto* stv = new QVBoxLayout(pnlStat);
  stv->setContentsMargins(0, 0, 0, 0);
  lstStat = new TkxListView(pnlStat);
  lstStat->setObjectName(QStringLiteral("lstStat"));
  lstStat->setRootIsDecorated(false);
  lstStat->setColumnCount(3);
  lstStat->setHeaderLabels({QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明")});
  lstStat->setColumnWidth(0, 240);
  lstStat->setColumnWidth(1, 100);
  lstStat->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  stv->addWidget(lstStat);
  auto* rspl = new QSplitter(Qt::Vertical, tabResult);
  rspl->addWidget(chtPerform);
  rspl->addWidget(pnlStat);
  rspl->setStretchFactor(0, 3);
  rspl->setStretchFactor(1, 1);
  rv->addWidget(rspl);
  lay->addWidget(pagDBTest, 1);

  // TimerSession has no interval yet, because each run sets it from FRun. TimerStat fires every
  // 1000 ms.
  TimerSession = new QTimer(this);
  TimerSession->setObjectName(QStringLiteral("TimerSession"));
  TimerStat = new QTimer(this);
  TimerStat->setObjectName(QStringLiteral("TimerStat"));
  TimerStat->setInterval(1000);
  connect(TimerSession, &QTimer::timeout, this, [this] { ui::guarded([this] { TimerSessionTimer(); }); });
  connect(TimerStat, &QTimer::timeout, this, [this] { ui::guarded([this] { TimerStatTimer(); }); });

  // cellChanged fires for user edits and for any setItem call made without a signal blocker, such
  // as the one in grdCommandEditButtonClick. Code that fills the grid itself blocks the signal to
  // avoid re-entering this handler.
  connect(grdCommand, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (column == 1) grdCommandSetEditText(row);
  });
  connect(btnInsert, &QToolButton::clicked, this, [this] { btnInsertClick(); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnClear, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnClearClick(); }); });
  connect(btnTrace, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnTraceClick(); }); });
  connect(actExec, &QAction::triggered, this, [this] { ui::guarded([this] { actExecExecute(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(mnuOutputScript, &QAction::triggered, this, [this] { ui::guarded([this] { mnuOutputScriptClick(); }); });
  connect(mnuOutputExcel, &QAction::triggered, this, [this] { ui::guarded([this] { mnuOutputExcelClick(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
}

// The ID fields are cleared when the current user is chosen. That way WriteBack saves a blank
// UserId, and the next window opens with button 0 selected.
void TfrmDBTest::rdoUserIDClick() {
  const bool given = rdoUserID->checkedId() == 1;
  for (QWidget* w : {static_cast<QWidget*>(txtUserID), static_cast<QWidget*>(txtPassword),
                     static_cast<QWidget*>(lblUserID), static_cast<QWidget*>(lblPassword)})
    w->setEnabled(given);
  if (!given) {
    txtUserID->clear();
    txtPassword->clear();
  }
}

// The trailing row is left out. A row without an item gives an empty string, so index r always
// stands for row r.
QStringList TfrmDBTest::Commands() const {
  QStringList out;
  for (int r = 0; r + 1 < grdCommand->rowCount(); ++r) {
    const QTableWidgetItem* it = grdCommand->item(r, 1);
    out << (it ? it->text() : QString());
  }
  return out;
}

void TfrmDBTest::SetCommands(const QStringList& commands) {
  const QSignalBlocker block(grdCommand);
  // clearContents keeps the row count, so setRowCount then sizes the grid to the commands plus the
  // trailing empty row.
  grdCommand->clearContents();
  grdCommand->setRowCount(int(commands.size()) + 1);
  for (int r = 0; r < commands.size(); ++r) grdCommand->setItem(r, 1, new QTableWidgetItem(commands.at(r)));
  Renumber();
}

// Rebuilds column 0 for every row, because inserts and removals shift the numbers. For example,
// three rows get "1", "2" and a blank. The items are enabled but not editable or selectable.
void TfrmDBTest::Renumber() {
  const QSignalBlocker block(grdCommand);
  for (int r = 0; r < grdCommand->rowCount(); ++r) {
    auto* it = new QTableWidgetItem(r + 1 < grdCommand->rowCount() ? QString::number(r + 1) : QString());
    it->setFlags(Qt::ItemIsEnabled);
    grdCommand->setItem(r, 0, it);
  }
}

void TfrmDBTest::grdCommandSetEditText(int row) {
  const QTableWidgetItem* it = grdCommand->item(row, 1);
  // Filling the trailing row appends a new empty row, so one empty row always stays last. For
  // example, typing into row 2 of a 3-row grid makes 4 rows.
  if (row == grdCommand->rowCount() - 1 && it && !it->text().isEmpty()) {
    const QSignalBlocker block(grdCommand);
    grdCommand->insertRow(grdCommand->rowCount());
  }
  Renumber();
  UpdateActions();
}

void TfrmDBTest::grdCommandEditButtonClick(int row) {
  // The row may have been removed while the deferred click was waiting in the event loop.
  if (row < 0 || row >= grdCommand->rowCount()) return;
  const QTableWidgetItem* it = grdCommand->item(row, 1);
  const QString before = it ? it->text() : QString();
  // The in-place edit ends first.
  tolCmd->setFocus();
  grdCommand->setCurrentCell(row, 0);
  QString text = before;
  // Any result other than 1 leaves the cell untouched.
  if (TfrmMemo::ShowWindow(text, false) != 1) return;
  // Commands keep CR LF line ends, as the imported ones do.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (text == before) return;
  // No signal blocker here, so cellChanged runs grdCommandSetEditText, which appends a new
  // trailing row when the last row has just been filled.
  grdCommand->setItem(row, 1, new QTableWidgetItem(text));
}

void TfrmDBTest::btnInsertClick() {
  grdCommand->setFocus();
  // The blank row goes above the current row, or at the top when there is no current row. The old
  // row moves down.
  const int row = qMax(0, grdCommand->currentRow());
  {
    const QSignalBlocker block(grdCommand);
    grdCommand->insertRow(row);
  }
  Renumber();
  UpdateActions();
}

void TfrmDBTest::btnDeleteClick() {
  int row = grdCommand->currentRow();
  if (row < 0) return;
  const QSignalBlocker block(grdCommand);
  // The trailing row is never removed.
  if (row < grdCommand->rowCount() - 1) grdCommand->removeRow(row);
  row = grdCommand->currentRow();
  // When the current row ends up on the trailing row, its text is cleared. Pressing delete on that
  // row therefore only empties it.
  if (row == grdCommand->rowCount() - 1) grdCommand->setItem(row, 1, new QTableWidgetItem(QString()));
  Renumber();
  UpdateActions();
}

void TfrmDBTest::btnClearClick() {
  if (AppMessageBox(QStringLiteral("コマンドをすべて削除します。よろしいですか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) ==
      ui::IDNO)
    return;
  SetCommands({});
  UpdateActions();
}

void TfrmDBTest::btnTraceClick() {
  ui::WaitCursor wait;
  // The main window's status message is switched for the duration of the file dialog and restored
  // afterwards.
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(0, 0);
  const QString path = ui::getOpenFileName(
      this, QStringLiteral("ファイルを開く"), QString(),
      QStringLiteral("SQLファイル(*.sql)|*.sql|トレースファイル(*.TRC)|*.TRC|すべてのファイル(*.*)|*.*"));
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  if (path.isEmpty()) return;
  ImportFile(path);
}

void TfrmDBTest::ImportFile(const QString& path) {
  QFile f(path);
  // An unreadable file gives no commands and no message.
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  QStringList found;
  // The suffix is compared case-insensitively. A trace file uses its byte-order mark when it has
  // one and the ANSI code page otherwise. Other files use the encoding set in the options.
  if (QFileInfo(path).suffix().toUpper() == QLatin1String("TRC")) {
    text::Encoding e;
    found = ReadTraceCommands(text::detectBom(bytes, &e) ? text::decode(bytes, e) : text::fromAnsi(bytes));
  } else {
    found = ReadScriptCommands(text::decode(bytes, text::encodingFromOption(kxOption.Encoding)));
  }
  // The commands are inserted in order, starting at the current row, so they land above it and the
  // trailing row stays last.
  int row = qMax(0, grdCommand->currentRow());
  {
    const QSignalBlocker block(grdCommand);
    for (const QString& c : found) {
      grdCommand->insertRow(row);
      grdCommand->setItem(row, 1, new QTableWidgetItem(c));
      ++row;
    }
  }
  Renumber();
  UpdateActions();
}

void TfrmDBTest::mnuOutputScriptClick() {
  // The default name is DBTEST.sql in the options' file folder, made unique by GetUniqueFileName.
  const QString proposal = GetUniqueFileName(kxOption.FileDir + QStringLiteral("DBTEST.sql"));
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposal,
                                     QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*"));
  if (name.isEmpty()) return;
  // The extension is added only when the chosen name has no extension that IsKnownFileExt accepts.
  if (!IsKnownFileExt(name)) name += QStringLiteral(".sql");
  ui::WaitCursor wait;
  const QString text = ScriptOutput(Commands());
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(QString(f.errorString() + QStringLiteral(": ") + name).toStdString());
  f.write(text::encode(text, text::encodingFromOption(kxOption.Encoding), false));
  f.close();
  AppMessageBox(QStringLiteral("スクリプトに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmDBTest::mnuOutputExcelClick() {
  // An empty setting means ".xlsx", and ".xls" is also written as ".xlsx".
  QString ext = kxOption.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : kxOption.ExcelExt.toLower();
  if (ext == QLatin1String(".xls")) ext = QStringLiteral(".xlsx");
  const QString proposal = GetUniqueFileName(kxOption.ExcelDir + QStringLiteral("DBTEST") + ext);
  const QString filter = (ExcelFileFilter.isEmpty() ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx") : ExcelFileFilter) +
                         QStringLiteral("|すべてのファイル(*.*)|*.*");
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposal, filter);
  if (name.isEmpty()) return;
  if (!IsKnownFileExt(name)) name += ext;
  // A name whose base is blank, such as one that is only an extension, is refused.
  if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  TfrmMain* m = frmMain();
  // Restores the main window's default message on every way out of this method, including
  // exceptions.
  struct Reset {
    TfrmMain* m;
    ~Reset() {
      if (m) m->SetDefMessage();
    }
  } reset{m};
  const bool dba = OwnerLink() && OwnerLink()->DBAMODE();
  try {
    ui::WaitCursor wait;
    QDir().mkpath(QFileInfo(name).absolutePath());
    // Any existing file is removed before the workbook is created under the same name.
    if (QFile::exists(name)) QFile::remove(name);
    auto sheet = xlsx::CreateWorkbook(name, QString(), true);
    sheet->WriteText(0, 0, QStringLiteral("時間"));
    sheet->WriteText(0, 1, QStringLiteral("処理数"));
    if (dba) sheet->WriteText(0, 2, QStringLiteral("ロック発生"));
    const QList<QPointF> p0 = series0->points();
    const QList<QPointF> p1 = series1->points();
    // Row 0 holds the headers, and point i goes to row i + 1. The lock column is written only in
    // DBA mode and only while series1 has a matching point.
    for (int i = 0; i < p0.size(); ++i) {
      sheet->WriteText(i + 1, 0, QString::number(p0.at(i).x()));
      sheet->WriteText(i + 1, 1, QString::number(p0.at(i).y()));
      if (dba && i < p1.size()) sheet->WriteText(i + 1, 2, QString::number(p1.at(i).y()));
    }
    // The statistics follow a blank row. For example, with 5 points the data uses rows 1 to 5, row
    // 6 stays blank, the header goes in row 7 and the statistics start at row 8.
    if (lstStat->topLevelItemCount() > 0) {
      const int n = int(p0.size());
      for (int c = 0; c < 3; ++c) sheet->WriteText(n + 2, c, lstStat->headerItem()->text(c));
      for (int k = 0; k < lstStat->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* it = lstStat->topLevelItem(k);
        for (int c = 0; c < 3; ++c) {
          QString v = it->text(c);
          v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
          // The name column is always written. Empty value and description cells are skipped.
          if (c == 0 || !v.isEmpty()) sheet->WriteText(n + 3 + k, c, v);
        }
      }
    }
    sheet->Save();
  } catch (const xlsx::EXlsxError&) {
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  // The folder is remembered, with a trailing slash, only after a successful save.
  QString folder = QFileInfo(name).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  kxOption.ExcelDir = folder;
}

void TfrmDBTest::UpdateActions() {
  bool any = false;
  // A command that is only whitespace does not count, the same test startWorker uses when it skips
  // rows.
  for (const QString& c : Commands()) any = any || !c.trimmed().isEmpty();
  const bool running = FRun.Running;
  actExec->setEnabled(any && !running);
  mnuOutputScript->setEnabled(any);
  // Excel output follows FRun.Finished, not the presence of commands.
  mnuOutputExcel->setEnabled(FRun.Finished);
  btnCancel->setEnabled(running);
}

void TfrmDBTest::SetAllEnabled(bool enabled) {
  // Every child widget is disabled or enabled one by one, so enabling a parent later does not
  // re-enable the children inside it.
  for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(enabled);
  for (QAction* a : {actExec, actOutput, mnuOutputScript, mnuOutputExcel}) a->setEnabled(enabled);
  if (enabled) {
    actExit->setEnabled(true);
    // After everything has been re-enabled, these two calls narrow things down again: the ID
    // fields follow the selected button and the actions follow the commands and the run state.
    rdoUserIDClick();
    UpdateActions();
    return;
  }
  // During a run: the pages, the run panel with its cancel button, the log
  // and the result stay usable; the settings and the list do not.
  const auto enableUp = [this](QWidget* w) {
    // A disabled ancestor disables its children, so the whole chain up to the window is enabled.
    // Sibling widgets that were disabled on their own stay disabled.
    for (QWidget* p = w; p && p != this; p = p->parentWidget()) p->setEnabled(true);
  };
  for (QWidget* w : {static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(txtLog), static_cast<QWidget*>(pgsProc),
                     static_cast<QWidget*>(chtPerform), static_cast<QWidget*>(lstStat)})
    enableUp(w);
  // This enables only pnlSQL and its ancestors. The grid and the command bar inside it stay
  // disabled.
  enableUp(pnlSQL);
  for (QWidget* w : pagDBTest->findChildren<QTabBar*>()) w->setEnabled(true);
  // The tool bar's exit stays, so the window can be closed (it cancels first).
  enableUp(tolCmd);
  actExit->setEnabled(true);
}

// Returns 0 outside DBA mode and when the query yields no row or a null value.
qint64 TfrmDBTest::GetTotalWait() {
  IObjectListWindow* o = OwnerLink();
  if (!o || !o->DBAMODE()) return 0;
  db::Query& q = *qryStat;
  q.close();
  q.setConnection(&OwnerForm()->dbsMain());
  q.setSQL(QString::fromLatin1(kTotalWaitSQL));
  struct Close {
    db::Query& q;
    ~Close() { q.close(); }
  } close{q};
  q.open();
  if (q.eof() || q.field(0).isNull()) return 0;
  return q.field(0).asLargeInt();
}

void TfrmDBTest::actExecExecute() {
  // The check runs before WriteBack exists, so an invalid count is never saved to the options.
  if (txtSesCount->value() < 1) {
    AppMessageBox(QStringLiteral("同時接続数は1以上を指定して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    pagDBTest->setCurrentWidget(tabSetting);
    txtSesCount->setFocus();
    return;
  }
  // Saves the settings to DBTestOption on every later way out, including the early return below
  // and exceptions.
  struct WriteBack {
    TfrmDBTest* w;
    ~WriteBack() {
      DBTestOption.UserId = w->txtUserID->text();
      DBTestOption.Password = w->txtPassword->text();
      DBTestOption.Session = w->txtSesCount->value();
      DBTestOption.SpanTime = w->spnTime->value();
      DBTestOption.Error = w->chkError->isChecked();
    }
  } writeBack{this};
  ui::WaitCursor wait;
  // Workers of an earlier run stop before their next command.
  StopWorkers();
  // Without an owner the method ends here, after the old workers have been stopped.
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  series0->clear();
  series1->clear();
  lstStat->clear();
  // Gathering starts only when the statistics are in use. EAbort passes on, but any other failure
  // hides the panel and turns the statistics off for the rest of this window's life.
  if (o->DBVer() >= 100000 && o->DBAMODE() && FStatsShown) {
    try {
      OwnerForm()->ExecuteSQL(QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;"));
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      pnlStat->hide();
      FStatsShown = false;
    }
  }
  // The shared atomics take the new generation so that new workers are not stopped at once, and
  // the unfinished count starts again at zero.
  FRun.Start(txtSesCount->value(), spnTime->value(), o->DBAMODE());
  *FGeneration = FRun.Generation;
  *FUnfinished = 0;
  // On the first run the log panel appears, and its minimum height is set to nine lines of the
  // log's current font.
  if (pnlExec->isHidden()) {
    // The log's nine lines in the font the window's settings gave it.
    txtLog->setMinimumHeight(txtLog->fontMetrics().lineSpacing() * 9 + 2 * txtLog->frameWidth() +
                             int(txtLog->document()->documentMargin() * 2));
    pnlExec->show();
    if (auto* spl = findChild<QSplitter*>(QStringLiteral("splExec"))) {
      const int total = spl->height();
      const int log = pnlExec->minimumSizeHint().height();
      // The log gets its minimum size hint and the command panel gets the rest, but never less
      // than 60. For example, a splitter 500 high with a hint of 170 gets {330, 170}.
      spl->setSizes({qMax(60, total - log), log});
    }
  }
  SetAllEnabled(false);
  // FRun may already hold points when the run starts, and they are copied into the chart here.
  for (const QPointF& p : FRun.Series0) series0->append(p);
  for (const QPointF& p : FRun.Series1) series1->append(p);
  ShowProgress();
  UpdateActions();
  // The interval comes from FRun for this run, which already holds the interval given in spnTime.
  TimerSession->setInterval(FRun.SessionInterval());
  TimerSession->start();
}

void TfrmDBTest::startWorker(int index, int generation) {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  // Starts from the main connection's parameters. The user ID and password are replaced only when
  // the "given ID" button is selected.
  QStringList params = OwnerForm()->dbsMain().params().lines();
  db::ConnectionParams p;
  p.setLines(params);
  if (rdoUserID->checkedId() == 1) {
    p.setValue(QStringLiteral("User_Name"), txtUserID->text());
    p.setValue(QStringLiteral("Password"), txtPassword->text());
  }
  QList<TDBTestWorker::Command> commands;
  const QStringList cells = Commands();
  for (int r = 0; r < cells.size(); ++r)
    if (!cells.at(r).trimmed().isEmpty()) commands.append({r + 1, CommandToRun(cells.at(r))});
  // Incremented before the thread starts, so the worker's own logon check counts itself.
  FUnfinished->fetch_add(1);
  auto* w = new TDBTestWorker(this, index, generation, p.lines(), commands, FGeneration,
                              FUnfinished);
  // The window keeps the pointer and deletes the thread later in workerDone or StopWorkers.
  FThreads << w;
  w->start();
}

void TfrmDBTest::workerError(int generation, const QString& text) {
  // FRun decides whether the report counts, for example one from an earlier generation. When it
  // returns false nothing is shown.
  if (!FRun.WorkerError(generation, text)) return;
  // ReportError: shown once, then the run stops, unless errors are ignored.
  if (!chkError->isChecked() && FRun.Running) {
    AppMessageBox(FRun.ErrorText, ui::MB_OK);
    btnCancelClick();
  }
}

// Finished threads are removed from the back of the list, so removeAt does not shift entries not
// yet visited. A thread whose run() has not fully returned yet is removed by a later call.
void TfrmDBTest::workerDone(int generation) {
  FRun.WorkerDone(generation);
  for (qsizetype i = FThreads.size() - 1; i >= 0; --i) {
    TDBTestWorker* w = FThreads.at(i);
    if (w->isFinished()) {
      w->wait();
      delete w;
      FThreads.removeAt(i);
    }
  }
}

void TfrmDBTest::TimerSessionTimer() {
  // Workers are started through FRun's StartWorker callback. The statistics timer starts once FRun
  // asks for it, and this timer stops when FRun turns it off.
  FRun.SessionTick();
  if (FRun.StatTimerOn && !TimerStat->isActive()) TimerStat->start();
  if (!FRun.SessionTimerOn) TimerSession->stop();
}

void TfrmDBTest::TimerStatTimer() {
  // A cancelled or finished run also stops the statistics timer at its next tick.
  if (!FRun.Running) {
    TimerStat->stop();
    return;
  }
  bool completed = false;
  // The point count is noted so that, if StatTick throws, the code can tell whether it had already
  // added a point.
  const qsizetype points = FRun.Series0.size();
  try {
    completed = FRun.StatTick();
  } catch (...) {
    // The wait count could not be read: the tick's points stay, the rest of it is skipped.
    if (FRun.Series0.size() > points) {
      series0->append(FRun.Series0.last());
      series1->append(FRun.Series1.last());
    }
    // After the chart has caught up, the error goes on to ui::guarded, and the rest of the tick is
    // skipped.
    throw;
  }
  series0->append(FRun.Series0.last());
  series1->append(FRun.Series1.last());
  if (auto* chart = chtPerform->chart()) {
    // Whole seconds and counts, at most about ten ticks.
    const auto fit = [](QValueAxis* v, double top) {
      double step = 1;
      while (top / step > 10) step *= (QString::number(step).startsWith(QLatin1Char('2')) ? 2.5 : 2);
      v->setTickType(QValueAxis::TicksDynamic);
      v->setTickAnchor(0);
      v->setTickInterval(step);
      v->setRange(0, std::ceil(top / step) * step);
    };
    // Both axes reach at least 1, even before there are any points.
    double right = 1, top = 1;
    for (const QPointF& p : FRun.Series0) {
      right = qMax(right, p.x());
      top = qMax(top, p.y());
    }
    // The lock series counts toward the vertical range only while it is visible.
    if (series1->isVisible())
      for (const QPointF& p : FRun.Series1) top = qMax(top, p.y());
    for (QAbstractAxis* a : chart->axes())
      if (auto* v = qobject_cast<QValueAxis*>(a)) fit(v, a->alignment() == Qt::AlignBottom ? right : top);
  }
  ShowProgress();
  // On completion the timers stop, the controls return, and the gathered statistics are read and
  // listed.
  if (completed) {
    TimerStat->stop();
    TimerSession->stop();
    SetAllEnabled(true);
    ShowProgress();
    ShowSystemStats();
  }
}

// Does not wait for the threads. Each worker stops before its next command and is cleaned up when
// its done call arrives.
void TfrmDBTest::btnCancelClick() {
  TimerStat->stop();
  TimerSession->stop();
  const bool wasRunning = FRun.Running;
  FRun.Cancel();
  *FGeneration = -1;
  // The gathering this run started stops with it.
  IObjectListWindow* o = OwnerLink();
  // Gathering is stopped only when it was started, that is when a run was in progress and the
  // statistics were in use. Any failure is ignored.
  if (wasRunning && o && o->DBVer() >= 100000 && o->DBAMODE() && FStatsShown) {
    try {
      OwnerForm()->ExecuteSQL(QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;"));
    } catch (...) {
    }
  }
  SetAllEnabled(true);
  ShowProgress();
}

// The whole log is replaced each time, with painting paused around the change.
void TfrmDBTest::ShowProgress() {
  pgsProc->setValue(FRun.Progress());
  txtLog->setUpdatesEnabled(false);
  txtLog->setPlainText(FRun.LogLines().join(QLatin1Char('\n')));
  txtLog->setUpdatesEnabled(true);
  UpdateActions();
}

void TfrmDBTest::ShowSystemStats() {
  IObjectListWindow* o = OwnerLink();
  // The same conditions that started the gathering in actExecExecute.
  if (!o || o->DBVer() < 100000 || !o->DBAMODE() || !FStatsShown) return;
  lstStat->clear();
  QList<QTreeWidgetItem*> items;
  try {
    // Ends the gathering the run started, and then reads the main system statistics.
    OwnerForm()->ExecuteSQL(QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;"));
    db::Query& q = *qryStat;
    q.close();
    q.setConnection(&OwnerForm()->dbsMain());
    q.setSQL(QStringLiteral(
        "SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME "));
    q.open();
    while (!q.eof()) {
      const QString name = q.field(0).asString();
      const QString desc = AuxStatDescription(name);
      // Only names that AuxStatDescription knows are listed.
      if (!desc.isEmpty()) {
        QString v = q.field(1).asString();
        // CPUSPEEDNW is rounded half to even. When the first value is empty, the second value is
        // used instead.
        if (!v.isEmpty() && name == QLatin1String("CPUSPEEDNW")) v = RoundHalfEven(v);
        if (v.isEmpty()) v = q.field(2).asString();
        auto* it = new QTreeWidgetItem({name, v, desc});
        it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items << it;
      }
      q.next();
    }
    q.close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    // The items are built apart from the list, so after a failure the list stays empty and the
    // unused items are deleted. EAbort still passes on.
    qDeleteAll(items);
    qryStat->close();
    return;
  }
  lstStat->addTopLevelItems(items);
}

void TfrmDBTest::StopWorkers() {
  // Setting the generation to -1 stops every worker at its next check. The loop then blocks until
  // each thread ends its current command and closes its session.
  if (FRun.Running) FRun.Cancel();
  *FGeneration = -1;
  for (TDBTestWorker* w : FThreads) {
    w->wait();
    delete w;
  }
  FThreads.clear();
}

int TfrmDBTest::RunningWorkers() const {
  int n = 0;
  // Counts the threads still running. Finished threads not yet removed are not counted.
  for (const TDBTestWorker* w : FThreads) n += w->isRunning() ? 1 : 0;
  return n;
}

// Always lets the window close, but only after the run is cancelled and every worker has ended.
bool TfrmDBTest::CanCloseForm() {
  // The window waits for its workers: none may report to a closed window.
  if (FRun.Running) btnCancelClick();
  StopWorkers();
  return true;
}

// Only passes the change on to TfrmMonitor.
void TfrmDBTest::DBChange(QObject* sender) { TfrmMonitor::DBChange(sender); }

// Window size is saved and loaded under the key "DBTEST".
void TfrmDBTest::LoadLayout() { LoadSize(QStringLiteral("DBTEST")); }
void TfrmDBTest::SaveLayout() { SaveSize(QStringLiteral("DBTEST")); }

void RegisterDBTestWindow() {
  app::RegisterOpener(QStringLiteral("actToolDBTest"), [](IObjectListWindow* current) {
    // The opener ignores a call made with no current window.
    if (current) TfrmDBTest::ShowWindow(current);
  });
}

}  // namespace kx::monitor
