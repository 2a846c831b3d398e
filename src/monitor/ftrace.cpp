/*
 * Shows an Oracle trace file as text and, on demand, runs TKPROF on it and shows the report it
 * writes. The two ShowWindow functions build the window, put the stored TrcOption values into the
 * option page, look for a TKPROF program and then try a quiet read of the trace file. Changing the
 * page, Refresh and choosing a file all go through pagTraceChange: it first copies the controls
 * back into TrcOption, then reads the log or runs TKPROF. FLoading tells a page change made by the
 * code apart from one made by the user.
 */
#include "monitor/ftrace.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/consoletool.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/oraclient.h"
#include "controls/kxedits.h"
#include "monitor/monitorsql.h"
#include "platform/db/connection.h"
#include "platform/process/toolprocess.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {

const QString kTraceMissing =
    QStringLiteral("指定したトレースファイルが見つかりません。\r\nトレースファイル名を入力して下さい。");

QPlainTextEdit* makeViewer(QWidget* parent, const char* name) {
  auto* t = new QPlainTextEdit(parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setReadOnly(true);
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setStyleHint(QFont::Monospace);
  t->setFont(f);
  return t;
}

// The chosen keys are kept in the order of their texts in the ANSI code page,
// the order the stored option was written in.
void sortList(QListWidget* l) {
  // The texts are sorted apart from the items and then written back over the same items in their
  // new order, so the list keeps its item count and only its texts move.
  QStringList texts;
  for (int i = 0; i < l->count(); ++i) texts << l->item(i)->text();
  // A stable sort by the ANSI bytes, so entries that convert alike keep their order in the list.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const QString& a, const QString& b) { return text::toAnsi(a) < text::toAnsi(b); });
  for (int i = 0; i < l->count(); ++i) l->item(i)->setText(texts.at(i));
}

}  // namespace

TfrmTrace* TfrmTrace::ShowWindow(TfrmObject* owner, int SID, int Serial) {
  if (!owner) return nullptr;
  // The task caption reads as "SID.Serial @ database"; SID 12 and serial 345 give "12.345 @ "
  // followed by the database name.
  const QString who = QString::number(SID) + QLatin1Char('.') + QString::number(Serial) + QStringLiteral(" @ ") +
                      owner->DatabaseName();
  const QString caption = QStringLiteral("トレース - ") + who;
  TfrmMain* m = frmMain();
  // FindWindow is asked for a window of this class with the same caption, so a session or file
  // that is already shown gets no second viewer and the caller gets nullptr.
  if (m && m->FindWindow(staticMetaObject, caption, true)) return nullptr;
  auto* w = new TfrmTrace(owner, caption);
  w->SetTaskCaption(who);
  w->txtTraceFile->setText(owner->GetTraceFileName(SID, Serial));
  // the identification colour of the session's connection
  quint32 rgb = 0;
  // The colour value holds red in its lowest byte, then green, then blue: 0x00336699 gives red
  // 0x99, green 0x66 and blue 0x33. The strip keeps its palette when there is no connection
  // manager or the colour cannot be converted.
  if (ConectionMgr && ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(owner->MYSID()), &rgb)) {
    QPalette pal = w->pnlPersonalColor->palette();
    pal.setColor(QPalette::Window, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    w->pnlPersonalColor->setPalette(pal);
  }
  // The search for the tool runs before the first read, so the option page already shows a program
  // if the read fails and the page changes to it.
  w->lookUpTool();
  // quiet: when the file cannot be opened the window only changes to the option page and shows no
  // message.
  w->loadLog(true);
  if (m) m->AddChildWindow(w);
  else w->show();
  return w;
}

TfrmTrace* TfrmTrace::ShowWindow(TfrmObject* owner, const QString& FileName) {
  if (!owner) return nullptr;
  const QString caption = QStringLiteral("トレース - ") + FileName;
  TfrmMain* m = frmMain();
  if (m && m->FindWindow(staticMetaObject, caption, true)) return nullptr;
  auto* w = new TfrmTrace(owner, caption);
  w->SetTaskCaption(owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName());
  w->txtTraceFile->setText(FileName);
  w->lookUpTool();
  w->loadLog(true);
  if (m) m->AddChildWindow(w);
  else w->show();
  return w;
}

// The window deletes itself when closed; the options are put into the controls only after build
// has made every control they need.
TfrmTrace::TfrmTrace(TfrmObject* owner, const QString& caption) : TkxForm(owner), FOwner(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(940, 620);
  build();
  InitForm();
  CreateTaskButton();
  SetFormIcon(1);
  setWindowTitle(caption);
  putOptions();
  FLoading = true;  // opening is no page change: the options stay as they are
  // The constructor starts on the option page, and loadLog in ShowWindow switches to it again on a
  // failed read. It is already current then, so no page change fires.
  pagTrace->setCurrentWidget(tabOption);
  FLoading = false;
}

QString TfrmTrace::database() const { return FOwner ? FOwner->DatabaseName() : QString(); }

void TfrmTrace::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* head = new QWidget(this);
  head->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
  auto* hh = new QHBoxLayout(head);
  hh->setContentsMargins(0, 0, 4, 0);
  pnlPersonalColor = new QWidget(head);
  pnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  pnlPersonalColor->setFixedWidth(12);
  pnlPersonalColor->setAutoFillBackground(true);
  hh->addWidget(pnlPersonalColor);
  auto* tol = new QToolBar(head);
  tol->setObjectName(QStringLiteral("tolCmd"));
  tol->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actRefresh = new QAction(app::ThemeImage(QStringLiteral("view-refresh"), 16), QStringLiteral("最新(&R)"), this);
  actRefresh->setObjectName(QStringLiteral("btnRollback"));
  actExit = new QAction(app::ThemeImage(QStringLiteral("application-exit"), 42), QStringLiteral("終了(&X)"), this);
  actExit->setObjectName(QStringLiteral("btnExit"));
  tol->addAction(actRefresh);
  tol->addAction(actExit);
  for (QAction* a : {actRefresh, actExit})
    if (QWidget* b = tol->widgetForAction(a)) b->setMinimumWidth(78);
  hh->addWidget(tol);
  hh->addWidget(new QLabel(QStringLiteral("ファイル名"), head));
  txtTraceFile = new TkxStrEdit(head);
  txtTraceFile->setObjectName(QStringLiteral("txtTraceFile"));
  hh->addWidget(txtTraceFile, 1);
  btnTraceFile = new QToolButton(head);
  btnTraceFile->setObjectName(QStringLiteral("btnTraceFile"));
  btnTraceFile->setIcon(app::ThemeImage(QStringLiteral("document-open"), 17));
  hh->addWidget(btnTraceFile);
  lay->addWidget(head);

  pagTrace = new QTabWidget(this);
  pagTrace->setObjectName(QStringLiteral("pagTrace"));
  tabLog = new QWidget(pagTrace);
  (new QVBoxLayout(tabLog))->addWidget(txtLog = makeViewer(tabLog, "txtLog"));
  tabTKPROF = new QWidget(pagTrace);
  (new QVBoxLayout(tabTKPROF))->addWidget(txtTKPROF = makeViewer(tabTKPROF, "txtTKPROF"));
  tabOption = new QWidget(pagTrace);
  auto* ol = new QVBoxLayout(tabOption);
  auto* grpOption = new QGroupBox(tabOption);
  grpOption->setObjectName(QStringLiteral("grpOption"));
  auto* g = new QGridLayout(grpOption);
  chkTKPROF = new QCheckBox(QStringLiteral("TKPROF を使用する"), grpOption);
  chkTKPROF->setObjectName(QStringLiteral("chkTKPROF"));
  g->addWidget(chkTKPROF, 0, 0, 1, 4);
  auto* grpPlan = new QGroupBox(grpOption);
  grpPlan->setObjectName(QStringLiteral("grpPlan"));
  auto* pg = new QGridLayout(grpPlan);
  chkPlan = new QCheckBox(QStringLiteral("実行計画を表示する"), grpPlan);
  chkPlan->setObjectName(QStringLiteral("chkPlan"));
  rdoCurrentUser = new QRadioButton(QStringLiteral("現行ユーザーIDを使用"), grpPlan);
  rdoCurrentUser->setObjectName(QStringLiteral("rdoCurrentUser"));
  rdoSelectUser = new QRadioButton(QStringLiteral("ユーザーIDを指定"), grpPlan);
  rdoSelectUser->setObjectName(QStringLiteral("rdoSelectUser"));
  txtUserID = new TkxStrEdit(grpPlan);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtPass = new TkxStrEdit(grpPlan);
  txtPass->setObjectName(QStringLiteral("txtPass"));
  txtPass->setEchoMode(QLineEdit::Password);
  txtPlanTable = new TkxStrEdit(grpPlan);
  txtPlanTable->setObjectName(QStringLiteral("txtPlanTable"));
  if (!kxOption.UseLowerName) txtPlanTable->SetCharCase(ecUpperCase);
  pg->addWidget(chkPlan, 0, 0, 1, 3);
  pg->addWidget(rdoCurrentUser, 1, 0, 1, 3);
  pg->addWidget(rdoSelectUser, 2, 0);
  pg->addWidget(new QLabel(QStringLiteral("(ユーザーID)"), grpPlan), 2, 1);
  pg->addWidget(txtUserID, 2, 2);
  pg->addWidget(new QLabel(QStringLiteral("(パスワード)"), grpPlan), 3, 1);
  pg->addWidget(txtPass, 3, 2);
  pg->addWidget(new QLabel(QStringLiteral("実行計画用テーブル名(要スキーマ名)"), grpPlan), 4, 0, 1, 2);
  pg->addWidget(txtPlanTable, 4, 2);
  pg->setColumnStretch(2, 1);
  g->addWidget(grpPlan, 1, 0, 1, 4);
  chkAggregate = new QCheckBox(QStringLiteral("同一ＳＱＬ文の結果をまとめる"), grpOption);
  chkAggregate->setObjectName(QStringLiteral("chkAggregate"));
  chkSys = new QCheckBox(QStringLiteral("再帰的ＳＱＬ(システム内部で発生するＳＱＬ)の結果を含める"), grpOption);
  chkSys->setObjectName(QStringLiteral("chkSys"));
  g->addWidget(chkAggregate, 2, 0, 1, 4);
  g->addWidget(chkSys, 3, 0, 1, 4);
  auto* grpSort = new QGroupBox(QStringLiteral(" ソート順序 ( 指定項目の降順 ) "), grpOption);
  grpSort->setObjectName(QStringLiteral("grpSort"));
  auto* sg = new QHBoxLayout(grpSort);
  lstSelect = new QListWidget(grpSort);
  lstSelect->setObjectName(QStringLiteral("lstSelect"));
  lstAll = new QListWidget(grpSort);
  lstAll->setObjectName(QStringLiteral("lstAll"));
  for (QListWidget* l : {lstSelect, lstAll}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
    f.setStyleHint(QFont::Monospace);
    l->setFont(f);
    l->setMinimumHeight(110);
    // an entry's key stands at its 41st column: the whole entry stays in sight
    l->setMinimumWidth(QFontMetrics(f).horizontalAdvance(SortEntries().value(4)) + 28);
  }
  lstAll->addItems(SortEntries());
  auto* mid = new QVBoxLayout;
  btnIns = new QToolButton(grpSort);
  btnIns->setObjectName(QStringLiteral("btnIns"));
  btnIns->setToolTip(QStringLiteral("追加"));
  btnIns->setArrowType(Qt::LeftArrow);
  btnDel = new QToolButton(grpSort);
  btnDel->setObjectName(QStringLiteral("btnDel"));
  btnDel->setToolTip(QStringLiteral("削除"));
  btnDel->setArrowType(Qt::RightArrow);
  mid->addStretch(1);
  mid->addWidget(btnIns);
  mid->addWidget(btnDel);
  mid->addStretch(1);
  sg->addWidget(lstSelect, 1);
  sg->addLayout(mid);
  sg->addWidget(lstAll, 1);
  g->addWidget(grpSort, 4, 0, 1, 4);
  auto* printRow = new QHBoxLayout;
  printRow->addWidget(new QLabel(QStringLiteral("結果をソート後、上位"), grpOption));
  txtPrint = new TkxNumEdit(grpOption);
  txtPrint->setObjectName(QStringLiteral("txtPrint"));
  txtPrint->setMaximumWidth(80);
  printRow->addWidget(txtPrint);
  printRow->addWidget(new QLabel(QStringLiteral("件を出力"), grpOption));
  printRow->addStretch(1);
  g->addLayout(printRow, 5, 0, 1, 4);
  auto* pgmRow = new QHBoxLayout;
  pgmRow->addWidget(new QLabel(QStringLiteral("使用ツール"), grpOption));
  txtTracePgm = new TkxStrEdit(grpOption);
  txtTracePgm->setObjectName(QStringLiteral("txtTracePgm"));
  pgmRow->addWidget(txtTracePgm, 1);
  btnTracePgm = new QToolButton(grpOption);
  btnTracePgm->setObjectName(QStringLiteral("btnTracePgm"));
  btnTracePgm->setIcon(app::ThemeImage(QStringLiteral("document-open"), 17));
  pgmRow->addWidget(btnTracePgm);
  g->addLayout(pgmRow, 6, 0, 1, 4);
  ol->addWidget(grpOption);
  ol->addStretch(1);
  pagTrace->addTab(tabLog, QStringLiteral("トレース結果"));
  pagTrace->addTab(tabTKPROF, QStringLiteral("整形出力"));
  pagTrace->addTab(tabOption, QStringLiteral("オプション"));
  lay->addWidget(pagTrace, 1);

  // Actions on file, process and message calls run inside ui::guarded, which stands between these
  // calls and the signal that started them.
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(pagTrace, &QTabWidget::currentChanged, this, [this] {
    // Page changes made while FLoading is set, as in the constructor, neither save the options nor
    // read or run anything.
    if (!FLoading) ui::guarded([this] { pagTraceChange(); });
  });
  connect(chkTKPROF, &QCheckBox::toggled, this, [this] { chkTKPROFClick(); });
  connect(chkPlan, &QCheckBox::toggled, this, [this] { chkPlanClick(); });
  connect(rdoCurrentUser, &QRadioButton::toggled, this, [this](bool on) {
    // Switching to the current user empties the stored user ID and password, so they are not kept
    // or passed on later.
    if (!on) return;
    txtUserID->clear();
    txtPass->clear();
    chkPlanClick();
  });
  connect(rdoSelectUser, &QRadioButton::toggled, this, [this](bool on) {
    if (on) chkPlanClick();
  });
  connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
  connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
  connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
  lstAll->installEventFilter(this);
  lstSelect->installEventFilter(this);
  connect(btnTraceFile, &QToolButton::clicked, this, [this] {
    ui::guarded([this] {
      const QString f = ui::getOpenFileName(this, QStringLiteral("トレースファイルの選択"), txtTraceFile->text(),
                                            QStringLiteral("トレースファイル(*.TRC)|*.TRC|すべてのファイル(*.*)|*.*"));
      if (f.isEmpty()) return;
      txtTraceFile->setText(f);
      pagTraceChange();
    });
  });
  connect(btnTracePgm, &QToolButton::clicked, this, [this] {
    ui::guarded([this] {
      const QString f = ui::getOpenFileName(this, QStringLiteral("使用ツールの選択"), txtTracePgm->text(),
                                            QStringLiteral("実行ファイル(*)|*|すべてのファイル(*.*)|*.*"));
      if (!f.isEmpty()) txtTracePgm->setText(f);
    });
  });
}

bool TfrmTrace::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Enter on the list of all keys adds the selected ones, and Delete on the chosen list removes
    // them, the same as the arrow buttons and a double click. The key is then taken and goes no
    // further.
    if (o == lstAll && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
      btnInsClick();
      return true;
    }
    if (o == lstSelect && k == Qt::Key_Delete) {
      btnDelClick();
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

void TfrmTrace::putOptions() {
  FLoading = true;
  chkTKPROF->setChecked(TrcOption.TKProf);
  chkPlan->setChecked(TrcOption.ExplainPlan);
  // The radio button is set before the user ID and password are filled in. Checking rdoCurrentUser
  // empties both fields, so filling them first would lose the stored values.
  if (!TrcOption.PlanUserID.trimmed().isEmpty()) rdoSelectUser->setChecked(true);
  else rdoCurrentUser->setChecked(true);
  txtUserID->setText(TrcOption.PlanUserID);
  txtPass->setText(TrcOption.PlanPass);
  txtPlanTable->setText(TrcOption.PlanTable);
  chkAggregate->setChecked(TrcOption.Aggregate);
  chkSys->setChecked(TrcOption.Sys);
  // The stored list is split on '\n' only, so a '\r' left over from a "\r\n" join is cut off
  // below. Each chosen entry leaves lstAll, and an entry that lstAll does not hold is still shown
  // as chosen.
  const QStringList chosen = TrcOption.Sort.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
    QString entry = *it;
    if (entry.endsWith(QLatin1Char('\r'))) entry.chop(1);
    lstSelect->addItem(entry);
    const auto found = lstAll->findItems(entry, Qt::MatchExactly);
    if (!found.isEmpty()) delete found.first();
  }
  // The chosen entries are shown in their ANSI order whatever order the stored list had.
  sortList(lstSelect);
  txtPrint->setText(TrcOption.Print);
  txtTracePgm->setText(TrcOption.TrcPgm);
  FLoading = false;
  // The toggled signals fired above ran while the other controls still held their old values. This
  // call sets the visible tab and which controls are enabled from the final values.
  chkTKPROFClick();
}

void TfrmTrace::takeOptions() {
  // The folder of the trace file is stored for this window's database, and the Path option can
  // hold one folder for each database.
  QString folder = FolderPart(txtTraceFile->text());
  SetFolderOf(TrcOption.Path, database(), folder);
  TrcOption.TKProf = chkTKPROF->isChecked();
  TrcOption.ExplainPlan = chkPlan->isChecked();
  TrcOption.PlanUserID = txtUserID->text();
  TrcOption.PlanPass = txtPass->text();
  TrcOption.PlanTable = txtPlanTable->text();
  TrcOption.Aggregate = chkAggregate->isChecked();
  TrcOption.Sys = chkSys->isChecked();
  QStringList sort;
  for (int i = 0; i < lstSelect->count(); ++i) sort << lstSelect->item(i)->text();
  // The keys are joined in the order the list shows them; putOptions splits the text the same way.
  TrcOption.Sort = sort.join(QLatin1Char('\n'));
  TrcOption.Print = txtPrint->text();
  TrcOption.TrcPgm = txtTracePgm->text();
}

void TfrmTrace::lookUpTool() {
  // A program field that already names an existing file is left as it is.
  if (QFileInfo(txtTracePgm->text()).isFile()) return;
  // The Oracle home found at run time comes before the one set in the options. With neither there
  // is no search.
  const QString home = OracleHomeDir.isEmpty() ? kxOption.OracleHome : OracleHomeDir;
  if (home.isEmpty()) return;
  // The names are tried in this order under the home's bin folder, and the first one that exists
  // as a file is taken.
  for (const char* name : {"tkprof", "tkprof80", "tkprof73"}) {
    const QString p = process::FindPathNoCase(home, QStringLiteral("bin/") + QString::fromLatin1(name));
    if (!p.isEmpty() && QFileInfo(p).isFile()) {
      txtTracePgm->setText(p);
      return;
    }
  }
}

void TfrmTrace::chkTKPROFClick() {
  const bool tk = chkTKPROF->isChecked();
  // Without TKPROF the report page is hidden and every TKPROF option is disabled. The plan
  // controls are then set again, since they depend on both check boxes.
  pagTrace->setTabVisible(pagTrace->indexOf(tabTKPROF), tk);
  chkPlan->setEnabled(tk);
  for (QWidget* w : std::initializer_list<QWidget*>{chkAggregate, chkSys, lstSelect, lstAll, btnIns, btnDel, txtPrint,
                                                    txtTracePgm})
    w->setEnabled(tk);
  chkPlanClick();
}

void TfrmTrace::chkPlanClick() {
  const bool pl = chkTKPROF->isChecked() && chkPlan->isChecked();
  rdoCurrentUser->setEnabled(pl);
  rdoSelectUser->setEnabled(pl);
  txtPlanTable->setEnabled(pl);
  // The user ID and password can be typed only when the plan is on and a named user is chosen; the
  // current user needs neither.
  txtUserID->setEnabled(pl && rdoSelectUser->isChecked());
  txtPass->setEnabled(pl && rdoSelectUser->isChecked());
}

void TfrmTrace::btnInsClick() {
  // The loop runs from the last item to the first, so takeItem never shifts an item that has not
  // been visited yet.
  for (int i = lstAll->count() - 1; i >= 0; --i) {
    if (!lstAll->item(i)->isSelected()) continue;
    lstSelect->addItem(lstAll->item(i)->text());
    delete lstAll->takeItem(i);
  }
  sortList(lstSelect);
}

void TfrmTrace::btnDelClick() {
  for (int i = lstSelect->count() - 1; i >= 0; --i) {
    if (!lstSelect->item(i)->isSelected()) continue;
    // Removed keys go back to the end of lstAll unsorted; only the chosen list is kept in order.
    lstAll->addItem(lstSelect->item(i)->text());
    delete lstSelect->takeItem(i);
  }
}

TkprofSettings TfrmTrace::Settings() const {
  TkprofSettings s;
  s.program = txtTracePgm->text();
  s.traceFile = txtTraceFile->text();
  // The report is written into the temporary folder under a name made from the trace file name.
  // runTkprof deletes that file before each run.
  s.outputFile = TkprofOutputFile(GetShortPathDir(kxOption.TempDir), txtTraceFile->text());
  s.plan = chkPlan->isChecked();
  // An empty userId means the current user's logon is used. The password is passed on whatever the
  // radio buttons say.
  s.userId = rdoSelectUser->isChecked() ? txtUserID->text() : QString();
  s.password = txtPass->text();
  s.database = database();
  if (FOwner) s.connectString = GetConnectString(FOwner->dbsMain());
  s.planTable = txtPlanTable->text();
  s.print = txtPrint->text();
  s.aggregate = chkAggregate->isChecked();
  s.sys = chkSys->isChecked();
  for (int i = 0; i < lstSelect->count(); ++i) s.sortEntries << lstSelect->item(i)->text();
  return s;
}

void TfrmTrace::loadLog(bool quiet) {
  const QString path = txtTraceFile->text().trimmed();
  if (path.isEmpty()) return;
  QFile f(path);
  // The open only checks that the file can be read, and it is closed again right away. ReadLogText
  // does the real read.
  if (!f.open(QIODevice::ReadOnly)) {
    if (quiet) {
      pagTrace->setCurrentWidget(tabOption);
      return;
    }
    AppMessageBox(QStringLiteral("トレースファイルを読み込めません。\r\n") + path + QStringLiteral("\r\n") + f.errorString(),
                  ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  f.close();
  txtLog->setPlainText(ReadLogText(path));
}

bool TfrmTrace::traceMissing() {
  // The name has to point at an existing regular file; a folder or an empty name counts as
  // missing. On failure the user is told and the cursor is put in the file name field.
  if (QFileInfo(txtTraceFile->text()).isFile()) return false;
  AppMessageBox(kTraceMissing, ui::MB_OK | ui::MB_ICONWARNING);
  txtTraceFile->setFocus();
  return true;
}

void TfrmTrace::pagTraceChange() {
  // The options are stored on every page change, including a change to the option page, before
  // anything is read or run.
  takeOptions();
  QWidget* p = pagTrace->currentWidget();
  if (p == tabLog) {
    // On the option page nothing else happens.
    if (!traceMissing()) loadLog(false);
  } else if (p == tabTKPROF) {
    runTkprof();
  }
}

void TfrmTrace::runTkprof() {
  TfrmMain* m = frmMain();
  // Reset gives back the main window's default message on every way out of this function,
  // including the early returns and exceptions.
  struct Reset {
    TfrmMain* m;
    ~Reset() {
      if (m) m->SetDefMessage();
    }
  } reset{m};
  ui::WaitCursor wait;
  if (traceMissing()) return;
  QString program = txtTracePgm->text();
  // A name that is not an existing file is looked up as a tool name, with the Oracle home of this
  // run.
  if (!QFileInfo(program).isFile()) program = process::FindToolProgram(program.trimmed(), OracleHomeDir);
  // A blank program field is refused even when the lookup finds a program.
  if (program.isEmpty() || txtTracePgm->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("整形ツール(TKPROF)が見つかりません。\r\nファイル名を入力して下さい。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
    pagTrace->setCurrentWidget(tabOption);
    txtTracePgm->setFocus();
    return;
  }
  TkprofSettings s = Settings();
  // The folder of the report is created first, since the program might not create it itself.
  QDir().mkpath(QFileInfo(s.outputFile).absolutePath());
  // an old report must never pass for the new one
  if (QFile::exists(s.outputFile) && !QFile::remove(s.outputFile)) {
    AppMessageBox(QStringLiteral("前回の整形結果を削除できません。\r\n") + s.outputFile, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  bool explain = false;
  // Unless the user answers yes, the report is made without the plan and the password is not put
  // on the command line. The default button is "no".
  if (TkprofNeedsExplain(s)) {
    // TKPROF takes the password only on its command line, where every
    // local user can read it while it runs.
    explain = AppMessageBox(QStringLiteral("実行計画を表示するには、パスワードを TKPROF のコマンドラインに渡す必要があります。\r\n"
                                           "実行中はこのマシンの他のユーザーからも参照できます。\r\n\r\n"
                                           "パスワードを渡して実行計画を表示しますか？\r\n"
                                           "（[いいえ] の場合は実行計画なしで整形します）"),
                            ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) == ui::IDYES;
  }
  process::ToolCommand cmd;
  cmd.program = program;
  cmd.arguments = TkprofArguments(s, explain);
  // The run stops when Escape is pressed; RunTool reports that as stopped.
  cmd.stop = [] { return ui::IsEscapePressed(); };
  QStringList output;
  if (m) m->SetLoopMessage(0, 0);
  // Each line the tool writes is collected and shown only in the failure message below.
  const process::ToolResult r = process::RunTool(cmd, [&output](const QString& line) { output << line; });
  const QString said = output.join(QStringLiteral("\r\n"));
  // On any failure the previous report is cleared, so an old report is not shown for this run.
  if (!r.started || r.stopped || r.crashed || r.exitCode != 0 || !QFile::exists(s.outputFile)) txtTKPROF->clear();
  if (!r.started) {
    AppMessageBox(QStringLiteral("TKPROF を起動できません。\r\n") + r.errorText, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (r.stopped) {
    AppMessageBox(QStringLiteral("処理を中断します。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (r.crashed || r.exitCode != 0 || !QFile::exists(s.outputFile)) {
    QString text = r.crashed || r.exitCode != 0
                       ? QStringLiteral("TKPROF が終了コード %1 で終了しました。").arg(r.crashed ? -1 : r.exitCode)
                       : QStringLiteral("TKPROF が整形結果を出力しませんでした。");
    if (!said.isEmpty()) text += QStringLiteral("\r\n\r\n") + said;
    AppMessageBox(text, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // NUL bytes in the report are replaced in the file before it is read into the viewer.
  ReplaceNulBytes(s.outputFile);
  txtTKPROF->setPlainText(ReadLogText(s.outputFile));
}

void TfrmTrace::Reload(QObject*) {
  // Refresh asks for a file name first; with one it acts like a change to the page that is now
  // open.
  if (txtTraceFile->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("トレースファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    txtTraceFile->setFocus();
    return;
  }
  pagTraceChange();
}

void TfrmTrace::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TRACE"), true)) return;
  // The stored size is used only while the window is in its normal state, and the current size is
  // the default for a missing value.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmTrace::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TRACE"), true)) return;
  // A maximized or minimized window keeps the size stored before, so its size then does not
  // replace the normal one.
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::monitor
