#include "app/mainwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/cmdline.h"
#include "app/kxforms.h"
#include "app/kxinfo.h"
#include "app/mainwin_p.h"
#include "app/objectlink.h"
#include "app/workspacepane.h"
#include "common/kxcommondata.h"
#include "common/kxfolders.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "platform/db/oracle/ociclient.h"
#include "sqltext/sqltext.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

int ForcedServerVersion = 0;
bool DebugButtonAlways = false;
QString ExcelFileFilter;
QString OracleHomePath;

namespace {
TfrmMain* g_main = nullptr;

// A file of the folder, found without regard to case.
QString findFile(const QString& folder, const QString& name) {
  const QDir dir(folder);
  if (dir.exists(name)) return dir.filePath(name);
  for (const QString& e : dir.entryList(QDir::Files))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return QString();
}

// Each index on its own: a missing or unreadable one loses only itself.
void loadIndex(const QString& folder, const QString& name, QStringList* lines) {
  lines->clear();
  const QString path = findFile(folder, name);
  if (path.isEmpty()) return;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  *lines = text.split(QLatin1Char('\n'));
  if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
}

IObjectListWindow* linkOf(const QVariant& v) {
  return reinterpret_cast<IObjectListWindow*>(v.value<quintptr>());
}
}  // namespace

TfrmMain* frmMain() { return g_main; }

QToolBar* TfrmMain::Private::bar(const char* name) const {
  for (const MainBar& b : bars)
    if (qstrcmp(b.name, name) == 0) return b.bar;
  return nullptr;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), d_(std::make_unique<Private>()) {
  g_main = this;
  d_->q = this;
  setObjectName(QStringLiteral("frmMain"));
  resize(1024, 768);

  d_->mdi = new QMdiArea(this);
  d_->mdi->setObjectName(QStringLiteral("mdiArea"));
  d_->mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  d_->mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  d_->lstWorkSpace = new TkxWorkSpacePane(this);
  d_->splWorkSpace = new QSplitter(Qt::Vertical, this);
  d_->splWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
  d_->splWorkSpace->setChildrenCollapsible(false);
  d_->splWorkSpace->setHandleWidth(3);
  d_->splWorkSpace->addWidget(d_->mdi);
  d_->splWorkSpace->addWidget(d_->lstWorkSpace);
  d_->splWorkSpace->setStretchFactor(0, 1);
  d_->splWorkSpace->setStretchFactor(1, 0);
  d_->splWorkSpace->setSizes({700, 46});

  d_->tolTask = new QToolBar(this);
  d_->tolTask->setObjectName(QStringLiteral("tolTask"));
  d_->tolTask->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  d_->tolTask->setIconSize(QSize(16, 16));
  d_->tolTask->setMovable(false);
  d_->scrTask = new QScrollArea(this);
  d_->scrTask->setObjectName(QStringLiteral("scrTask"));
  d_->scrTask->setWidget(d_->tolTask);
  d_->scrTask->setWidgetResizable(true);
  d_->scrTask->setFrameShape(QFrame::NoFrame);
  d_->scrTask->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  d_->scrTask->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  d_->scrTask->setFixedHeight(30);

  d_->workArea = new QWidget(this);
  auto* lay = new QVBoxLayout(d_->workArea);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(d_->splWorkSpace, 1);
  lay->addWidget(d_->scrTask, 0);
  setCentralWidget(d_->workArea);

  d_->stsMain = new QStatusBar(this);
  d_->stsMain->setObjectName(QStringLiteral("stsMain"));
  d_->stsMain->setSizeGripEnabled(true);
  static const int widths[3] = {100, 20, 50};
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(d_->stsMain);
    l->setObjectName(QStringLiteral("stsMainPanel%1").arg(i));
    l->setMinimumWidth(widths[i]);
    l->setFrameShape(QFrame::StyledPanel);
    if (i == 0) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (i == 1) l->setAlignment(Qt::AlignCenter);
    d_->stsMain->addWidget(l, i == 2 ? 1 : 0);
    d_->panels[i] = l;
  }
  setStatusBar(d_->stsMain);

  connect(d_->mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* s) {
    if (s)
      if (auto* f = qobject_cast<TkxForm*>(s->widget())) ui::guarded([f] { f->Activated(); });
  });

  d_->createActions();
  d_->createToolBars();
  d_->createMenus();
  d_->connectHandlers();
  d_->connectEditHandlers();
  d_->greyMissingWindows();

  d_->idleTimer = new QTimer(this);
  d_->idleTimer->setInterval(250);
  connect(d_->idleTimer, &QTimer::timeout, this, [this] { ui::guarded([this] { UpdateActions(); }); });
  d_->idleTimer->start();
  connect(qApp, &QApplication::focusChanged, this, [this] {
    QTimer::singleShot(0, this, [this] { ui::guarded([this] { UpdateActions(); }); });
  });

  d_->FormCreate();
}

TfrmMain::~TfrmMain() {
  if (!d_->closeDone) {
    // Destroyed without a close (tests, an aborted start): keep the
    // connection registry for the windows that still refer to it.
  }
  if (g_main == this) g_main = nullptr;
}

// ---------------------------------------------------------------------------
// Current connection and selector

QComboBox* TfrmMain::cmbDBName() const { return d_->cmbDBName; }

IObjectListWindow* TfrmMain::CurrentLink() const {
  int i = d_->cmbDBName->currentIndex();
  if (i < 0) return nullptr;
  return linkOf(d_->cmbDBName->itemData(i));
}

TfrmObject* TfrmMain::CurrentForm() const {
  IObjectListWindow* l = CurrentLink();
  return l ? l->Self() : nullptr;
}

IObjectListWindow* TfrmMain::GetDBForm(const QString& serverName) const {
  if (IObjectListWindow* c = CurrentLink()) {
    if (c->ConnectionKey() == serverName) return c;
  }
  const QList<IObjectListWindow*> all = ObjectWindows();
  for (int i = all.size() - 1; i >= 0; --i)
    if (all[i]->ConnectionKey() == serverName) return all[i];
  return nullptr;
}

QList<IObjectListWindow*> TfrmMain::ObjectWindows() const {
  QList<IObjectListWindow*> out;
  for (int i = 0; i < d_->cmbDBName->count(); ++i)
    if (IObjectListWindow* l = linkOf(d_->cmbDBName->itemData(i))) out << l;
  return out;
}

int TfrmMain::AddConnection(IObjectListWindow* form) {
  if (!form) return -1;
  QSignalBlocker block(d_->cmbDBName);
  d_->cmbDBName->addItem(form->ConnectionKey(), QVariant::fromValue(reinterpret_cast<quintptr>(form)));
  return d_->cmbDBName->count() - 1;
}

void TfrmMain::RemoveConnection(IObjectListWindow* form) {
  QSignalBlocker block(d_->cmbDBName);
  for (int i = d_->cmbDBName->count() - 1; i >= 0; --i)
    if (linkOf(d_->cmbDBName->itemData(i)) == form) d_->cmbDBName->removeItem(i);
  d_->cmbDBName->setCurrentIndex(d_->cmbDBName->count() - 1);
}

void TfrmMain::SelectConnection(IObjectListWindow* form) {
  for (int i = 0; i < d_->cmbDBName->count(); ++i) {
    if (linkOf(d_->cmbDBName->itemData(i)) == form) {
      SetConnectionIndex(i);
      return;
    }
  }
}

int TfrmMain::ConnectionCount() const { return d_->cmbDBName->count(); }

IObjectListWindow* TfrmMain::ConnectionAt(int index) const {
  if (index < 0 || index >= d_->cmbDBName->count()) return nullptr;
  return linkOf(d_->cmbDBName->itemData(index));
}

int TfrmMain::ConnectionIndex() const { return d_->cmbDBName->currentIndex(); }

void TfrmMain::SetConnectionIndex(int index) {
  QSignalBlocker block(d_->cmbDBName);
  d_->cmbDBName->setCurrentIndex(index);
}

void TfrmMain::cmbDBNameChange() {
  if (d_->inDBNameChange) return;
  d_->inDBNameChange = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{d_->inDBNameChange};
  prcfObjectFrontShow(CurrentLink());
  if (IObjectListWindow* c = CurrentLink()) {
    if (QWidget* w = c->Widget()) {
      for (QMdiSubWindow* s : d_->mdi->subWindowList())
        if (s->widget() == w) {
          d_->mdi->setActiveSubWindow(s);
          break;
        }
      w->show();
    }
  }
}

void TfrmMain::BroadcastDBChange() {
  const QList<QWidget*> kids = ChildWindows();
  for (QWidget* w : kids) ui::sendMessage(w, ui::WM_DBCHANGE);
}

// ---------------------------------------------------------------------------
// Child windows

QMdiArea* TfrmMain::MdiArea() const { return d_->mdi; }

QMdiSubWindow* TfrmMain::AddChildWindow(QWidget* window) {
  QMdiSubWindow* sub = d_->mdi->addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  sub->show();
  d_->mdi->setActiveSubWindow(sub);
  return sub;
}

QWidget* TfrmMain::FindWindow(const QMetaObject& cls, const QString& caption, bool showWindow) {
  // Bottom of the stacking order first: the window lowest in z-order wins.
  const QList<QMdiSubWindow*> subs = d_->mdi->subWindowList(QMdiArea::StackingOrder);
  for (QMdiSubWindow* s : subs) {
    QWidget* w = s->widget();
    if (!w || !w->metaObject()->inherits(&cls)) continue;
    if (w->windowTitle() != caption) continue;
    if (showWindow) {
      if (s->isMinimized()) s->showNormal();
      s->show();
      d_->mdi->setActiveSubWindow(s);
    }
    return w;
  }
  return nullptr;
}

QList<QWidget*> TfrmMain::ChildWindows() const {
  QList<QWidget*> out;
  const QList<QMdiSubWindow*> subs = d_->mdi->subWindowList(QMdiArea::StackingOrder);
  for (int i = subs.size() - 1; i >= 0; --i)
    if (subs[i]->widget()) out << subs[i]->widget();
  return out;
}

QWidget* TfrmMain::ActiveChild() const {
  QMdiSubWindow* s = d_->mdi->activeSubWindow();
  return s ? s->widget() : nullptr;
}

// ---------------------------------------------------------------------------
// Status bar

void TfrmMain::SetStatusText(int panel, const QString& text) {
  if (panel < 0 || panel > 2) return;
  d_->panels[panel]->setText(text);
}

QString TfrmMain::StatusText(int panel) const {
  if (panel < 0 || panel > 2) return QString();
  return d_->panels[panel]->text();
}

void TfrmMain::SetDefMessage() {
  IObjectListWindow* c = CurrentLink();
  if (!c) return;
  const int n = c->ObjectCount();
  const int m = c->SelectedObjectCount();
  if (m <= 0)
    SetStatusText(2, QString::number(n) + QStringLiteral("個のオブジェクトがあります。"));
  else
    SetStatusText(2, QString::number(n) + QStringLiteral("個中 ") + QString::number(m) +
                         QStringLiteral("個のオブジェクトを選択中。"));
}

void TfrmMain::SetLoopMessage(int NowCount, int MaxCount) {
  QString text;
  if (NowCount == 0 && MaxCount == 0)
    text = QStringLiteral(" [ESC]キーを押すと処理を中断");
  else if (MaxCount <= 0)
    text = QString::number(NowCount) + QStringLiteral("件処理中... [ESC]キーを押すと処理を中断");
  else
    text = QString::number(NowCount) + QStringLiteral(" / ") + QString::number(MaxCount) +
           QStringLiteral(" [ESC]キーを押すと処理を中断");
  SetStatusText(2, text);
  // Paint now: the caller keeps the UI thread busy.
  d_->panels[2]->repaint();
}

// ---------------------------------------------------------------------------
// Workspace, task bar, menus

void TfrmMain::ShowWorkSpace(IObjectListWindow* eraseForm) {
  QStringList keys;
  for (IObjectListWindow* l : ObjectWindows())
    if (l != eraseForm) keys << l->ConnectionKey();
  d_->lstWorkSpace->Refill(keys);
}

QToolBar* TfrmMain::tolTask() const { return d_->tolTask; }

QAction* TfrmMain::Action(const QString& name) const {
  if (QAction* a = d_->actions.value(name)) return a;
  return d_->newButtons.value(name);
}

QList<QAction*> TfrmMain::Actions() const { return d_->actionOrder; }
QMenu* TfrmMain::popEditor() const { return d_->popEditor; }
QMenu* TfrmMain::mnuCommandMenu() const { return d_->mnuCommandMenu; }
QAction* TfrmMain::mnuTB1() const { return d_->mnuTB1; }
QMenu* TfrmMain::mnuReportMenu() const { return d_->mnuReportMenu; }
QAction* TfrmMain::mnuTB2() const { return d_->mnuTB2; }
bool TfrmMain::ListStyleDetails() const { return d_->mnuDispReport->isChecked(); }
bool TfrmMain::Started() const { return d_->started; }

void TfrmMain::SetShortCut() {
  for (IObjectListWindow* l : ObjectWindows()) l->SetShortCut();
}

void TfrmMain::SetExcelExt() {
  // Workbooks are written as .xlsx whatever is installed.
  kxOption.ExcelExt = QStringLiteral(".XLSX");
}

void TfrmMain::mnuReloadClick() {
  QWidget* target = ActiveChild();
  if (!target) target = QApplication::activeWindow();
  if (target) ui::sendMessage(target, ui::WM_RELOAD);
}

// ---------------------------------------------------------------------------
// Events

bool TfrmMain::event(QEvent* e) {
  // The first activation; a display without a window manager may never
  // activate the window, so the first show counts as well.
  if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !d_->started) {
    d_->started = true;
    // After the window is shown: layout, command line, logon.
    QTimer::singleShot(0, this, [this] { ui::guarded([this] { d_->FormActivate(); }); });
  }
  return QMainWindow::event(e);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
  if (d_->closeDone) {
    e->accept();
    return;
  }
  // Every child window is asked first (a modified editor asks whether to
  // compile); nothing closes yet, so a later Cancel leaves all as it was.
  QList<QPointer<TkxForm>> asked;
  for (QMdiSubWindow* s : d_->mdi->subWindowList()) {
    auto* f = qobject_cast<TkxForm*>(s->widget());
    if (!f) continue;
    bool ok = false;
    try {
      ok = f->CloseQuery();
    } catch (const EAbort&) {
    } catch (...) {
      ui::KxApplication::handleException(std::current_exception());
    }
    if (!ok) {
      e->ignore();
      return;
    }
    asked << f;
  }
  bool canClose = false;
  try {
    canClose = d_->FormCloseQuery();
  } catch (const EAbort&) {
    canClose = false;
  } catch (...) {
    ui::KxApplication::handleException(std::current_exception());
    canClose = false;
  }
  if (!canClose) {
    e->ignore();
    return;
  }
  for (const QPointer<TkxForm>& f : asked)
    if (f) f->MarkCloseAllowed();
  d_->mdi->closeAllSubWindows();
  d_->FormClose();
  d_->closeDone = true;
  e->accept();
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void TfrmMain::Private::FormCreate() {
  q->setWindowTitle(ui::applicationTitle());
  q->setWindowIcon(q->Action(QStringLiteral("actDBLogon"))->icon());
  if (!ConectionMgr) ConectionMgr = std::make_unique<TkxConectionMgr>();

  // The machine's Oracle home: the environment stands in for the machine settings.
  RegOracleHome = QString::fromLocal8Bit(qgetenv("ORACLE_HOME"));

  // The built-in reserved words stand in when the store holds none; the
  // actions' designed shortcuts stand in for missing stored ones.
  RegisterDefaultReservedWords();
  CollectShortCuts(q);
  try {
    LoadOptions();
  } catch (const std::exception&) {
    // The records keep their defaults.
  }
  ApplyShortCuts(q);
  OracleHomePath = kxOption.OracleHome;
  // The data-access layer loads the client library from the same home.
  kx::db::oci::setClientHome(kxOption.OracleHome);

  loadIndex(kxOption.TempDir, QStringLiteral("SQLLOG.IDX"), &SQLHistoryList);
  loadIndex(kxOption.TempDir, QStringLiteral("SQLLOGF.IDX"), &SQLFavoriteList);

  q->SetCommandList();
  q->SetReportList();
  q->SetHomePage();
  if (kxOption.ExcelExt.isEmpty()) q->SetExcelExt();
  ExcelFileFilter = kxOption.ExcelExt == QStringLiteral(".XLSX")
                        ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx")
                        : QStringLiteral("Excelファイル(*.xls)|*.xls");

  q->cmbDBNameChange();
  app::StartInfoCheck(q);
}

void TfrmMain::Private::FormActivate() {
  LoadMainLayout();
  const CommandLine cl =
      ParseCommandLine(commandLine ? *commandLine : QCoreApplication::arguments().mid(1));
  ForcedServerVersion = cl.ForcedVersion;
  if (cl.Debug) DebugButtonAlways = true;
  if (!cl.User.isEmpty()) {
    QCoreApplication::processEvents();
    LogonParams p;
    p.DBName = cl.Database;
    p.UserID = cl.User;
    p.Password = cl.Password;
    p.Mode = cl.Mode;
    p.CharSet = cl.CharSet;
    p.OS = false;
    p.AutoPass = true;
    p.AcsPoint = cl.AcsPoint;
    app::CallLogon(p);
  } else {
    q->Action(QStringLiteral("actDBLogon"))->trigger();
  }
}

bool TfrmMain::Private::FormCloseQuery() {
  if (IObjectListWindow* c = q->CurrentLink()) app::RunPerformAutoSave(c);  // EAbort: stay open
  const QList<IObjectListWindow*> lists = q->ObjectWindows();
  for (int i = lists.size() - 1; i >= 0; --i) {
    QWidget* w = lists[i]->Widget();
    if (!w) continue;
    bool found = false;
    for (QMdiSubWindow* s : mdi->subWindowList())
      if (s->widget() == w) {
        s->close();
        found = true;
      }
    if (!found) w->close();
  }
  return true;
}

void TfrmMain::Private::FormClose() {
  // Each step on its own: a failure in one does not skip the others, and the
  // options go first since they matter most.
  try {
    CollectShortCuts(q);
    const TSaveOptionsResult r = SaveOptions();
    if (!r.FailedKeys.isEmpty())
      AppMessageBox(QStringLiteral("設定の一部を保存できませんでした。\n") + r.Errors.join(u'\n'), 0x30);
    if (!r.PasswordsNotSaved.isEmpty())
      AppMessageBox(QStringLiteral("キーリングが使用できないため、パスワードは保存されませんでした。"), 0x30);
  } catch (...) {
  }
  try {
    SaveMainLayout();
  } catch (...) {
  }
  try {
    ConectionMgr.reset();
  } catch (...) {
  }
}

}  // namespace kx
