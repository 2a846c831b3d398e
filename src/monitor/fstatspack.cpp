/*
 * Drives Oracle's STATSPACK from a monitor window: it lists snapshots from STATS$SNAPSHOT, takes
 * new ones, runs the report, purge and truncate scripts through SQL*Plus, and shows the report
 * with hints on its section names. The connection selector feeds switchConnection, which accepts a
 * connection only when its user owns the STATSPACK package and snapshot table, and then reads the
 * list. FIndex keeps the last accepted selector index so that a refused choice can be undone.
 * UpdateActions enables the commands from the selection count. Script and report paths are saved
 * to StatsOption when an action runs; window size and column widths go to the registry.
 */
#include "monitor/fstatspack.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/consoletool.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/oraclient.h"
#include "controls/listview.h"
#include "editor/core/scheme.h"
#include "editor/kxmemo.h"
#include "monitor/statspackrun.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/process/toolprocess.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

using namespace statspack;

namespace {

// How many times switchConnection tries the whole switch when reading the list fails with anything
// other than EAbort, before it closes the window.
constexpr int kListAttempts = 3;

// Serves as the window title, as the task caption's source and as the caption ShowWindow passes to
// BringForward.
QString statspackCaption(IObjectListWindow* o) {
  return QStringLiteral("STATSPACK - ") + o->UserName() + QStringLiteral(" @ ") + o->DatabaseName();
}

void warn(const QString& text) { AppMessageBox(text, ui::MB_OK | ui::MB_ICONWARNING); }
void inform(const QString& text) { AppMessageBox(text, ui::MB_OK | ui::MB_ICONINFORMATION); }

// A section name that starts the line (after blanks): its start and length.
// Longer names are tried first, so "OS Statistics - detail" wins over "OS Statistics".
bool sectionAt(const QString& line, const QStringList& namesLongestFirst, int* start, int* length, QString* name) {
  // Only spaces count as leading blanks; a tab before a name prevents a match.
  int lead = 0;
  while (lead < line.size() && line.at(lead) == QLatin1Char(' ')) ++lead;
  for (const QString& n : namesLongestFirst) {
    if (!QStringView(line).mid(lead).startsWith(n)) continue;
    const int end = lead + int(n.size());
    // A name must end at the line end or before a non-alphanumeric character, so "Load Profile"
    // matches "  Load Profile   Per Second" (start 2, length 12) but a name cannot match just the
    // front of a longer word.
    if (end < line.size() && line.at(end).isLetterOrNumber()) continue;
    *start = lead;
    *length = int(n.size());
    *name = n;
    return true;
  }
  return false;
}

// Keeps the current path when it names an existing file. Otherwise it searches under OracleHomeDir
// for rdbms/admin/<name> without regard to case, and it falls back to the current text when there
// is no Oracle home or nothing is found.
QString defaultScript(const QString& current, const QString& name) {
  if (!current.isEmpty() && QFileInfo::exists(current)) return current;
  if (OracleHomeDir.isEmpty()) return current;
  const QString found = process::FindPathNoCase(OracleHomeDir, QStringLiteral("rdbms/admin/") + name);
  return found.isEmpty() ? current : found;
}

}  // namespace

TfrmStatsPack* TfrmStatsPack::ShowWindow(IObjectListWindow* owner) {
  // Without an owner there is no connection to check, so no window is made.
  if (!owner) return nullptr;
  // When BringForward reports a match, Abort ends here and no second window is created.
  if (BringForward(staticMetaObject, statspackCaption(owner))) Abort();
  auto* w = new TfrmStatsPack(owner);
  // The first switch may refuse the user or fail to read the list; the unfinished window is then
  // scheduled for deletion and the exception passes on to the caller.
  try {
    w->switchConnection();
  } catch (...) {
    w->deleteLater();
    throw;
  }
  // FIsCreate is set only after the first successful switch. While it is false, a user who is not
  // the owner closes the window; once it is true, the selector is reverted instead.
  w->FIsCreate = true;
  // Baseline for the first revert in switchConnection.
  w->FIndex = w->cmbDBName->currentIndex();
  w->ShowChild();
  return w;
}

TfrmStatsPack::TfrmStatsPack(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  // Closing the window, including the close() calls in switchConnection, frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(statspackCaption(owner));
  resize(1016, 551);
  // Fills ValueList with section names and DescList with their descriptions. SectionHintAt depends
  // on the two lists being aligned by index.
  GetSectionTable(ValueList, DescList);
  build();
  InitForm();
  // After the user's editor settings: a viewer with the report's section
  // names as its reserved words (the Statspack word rules), on yellow.
  txtLog->SetReadOnly(true);
  txtLog->SetWordWrap(false);
  txtLog->SetScrollBars(ssBoth);
  txtLog->Ruler().SetVisible(false);
  txtLog->Leftbar().SetVisible(false);
  {
    QStringList words;
    for (const QString& n : ValueList) words << QStringLiteral("KXSTS") + n;
    txtLog->SetReserveWordList(words);
    TEditorColors& colors = txtLog->View().Colors();
    colors.Reserve().SetBkColor(0x0000FFFF);
    // Selected text is drawn in the background colour of strings.
    colors.Select.SetColor(colors.Str.BkColor());
  }
  CreateTaskButton();
  SetFormIcon(116);
  SetTaskCaption(owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName());
  txtStatsPack->setText(StatsOption.StatsPack);
  // An unset report path defaults to REPORT.LST in the documents folder.
  txtReportFile->setText(StatsOption.Report.isEmpty() ? DocumentsFolder() + QStringLiteral("REPORT.LST")
                                                      : StatsOption.Report);
  txtPurge->setText(StatsOption.Purge);
  txtTruncate->setText(StatsOption.Truncate);
  // Taken once here; runSQLPlus uses it and substitutes plain "sqlplus" when it is blank.
  FSQLPlus = kxOption.SQLPlus;
  // Each script path is kept if its file still exists; otherwise it is looked up among Oracle's
  // admin scripts.
  txtStatsPack->setText(defaultScript(txtStatsPack->text(), QStringLiteral("spreport.sql")));
  txtPurge->setText(defaultScript(txtPurge->text(), QStringLiteral("sppurge.sql")));
  txtTruncate->setText(defaultScript(txtTruncate->text(), QStringLiteral("sptrunc.sql")));
  // If the saved report's folder is gone and the default REPORT.LST exists, the default path is
  // used instead.
  if (!QFileInfo(QFileInfo(txtReportFile->text()).absolutePath()).isDir() &&
      QFileInfo::exists(DocumentsFolder() + QStringLiteral("REPORT.LST")))
    txtReportFile->setText(DocumentsFolder() + QStringLiteral("REPORT.LST"));
  // Fills the selector; ShowWindow reads its current index only after switchConnection has
  // accepted it.
  CopyConnectionList(cmbDBName);
}

TfrmStatsPack::~TfrmStatsPack() = default;

void TfrmStatsPack::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  // The selector's change is this window's own: it refuses other users.
  disconnect(cmbDBName, &QComboBox::activated, this, nullptr);
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { switchConnection(); }); });
  actExec = AddCommand("actExec", QStringLiteral("取得(&G)"), QStringLiteral("スナップショットを取得します。"),
                       QStringLiteral("camera-photo"), 28);
  actView = AddCommand("actView", QStringLiteral("表示(&V)"), QStringLiteral("STATSPACKを実行し、結果を表示します。"),
                       QStringLiteral("document-preview"), 86);
  actDelete = AddCommand("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("スナップショットを削除します。"),
                         QStringLiteral("edit-delete"), 41);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を終了します。"),
                       QStringLiteral("application-exit"), 42);
  // Purge and truncate have no toolbar button and are reached only through the snapshot list's
  // context menu.
  actPurge = MakeAction("actPurge", QStringLiteral("選択したスナップショットを削除(&P)"), QString(), QString(), -1);
  actTruncate = MakeAction("actTruncate", QStringLiteral("すべてのスナップショットを削除(&T)"), QString(), QString(), -1);
  popStatspack = new QMenu(this);
  popStatspack->setObjectName(QStringLiteral("popStatspack"));
  popStatspack->addAction(actPurge);
  popStatspack->addAction(actTruncate);

  auto* pnlOption = new QWidget(this);
  pnlOption->setObjectName(QStringLiteral("pnlOption"));
  pnlOption->setFixedHeight(205);
  auto* oh = new QHBoxLayout(pnlOption);
  oh->setContentsMargins(4, 2, 4, 2);
  auto* grpSnapshot = new QGroupBox(QStringLiteral(" スナップショットの選択 "), pnlOption);
  grpSnapshot->setObjectName(QStringLiteral("grpSnapshot"));
  auto* sv = new QVBoxLayout(grpSnapshot);
  lstSnapshot = new TkxListView(grpSnapshot);
  lstSnapshot->setObjectName(QStringLiteral("lstSnapshot"));
  lstSnapshot->setRootIsDecorated(false);
  // Extended selection lets the user pick two snapshots for a report or any number of them for a
  // purge.
  lstSnapshot->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstSnapshot->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstSnapshot->setAllColumnsShowFocus(true);
  lstSnapshot->setColumnCount(3);
  lstSnapshot->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("取得日"), QStringLiteral("取得レベル")});
  lstSnapshot->setColumnWidth(0, 36);
  lstSnapshot->setColumnWidth(1, 140);
  lstSnapshot->setColumnWidth(2, 100);
  lstSnapshot->SetColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  lstSnapshot->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  lstSnapshot->SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  lstSnapshot->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstSnapshot, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popStatspack->popup(lstSnapshot->viewport()->mapToGlobal(p)); });
  sv->addWidget(lstSnapshot);
  oh->addWidget(grpSnapshot, 0);
  grpSnapshot->setMinimumWidth(320);

  auto* right = new QVBoxLayout;
  // Adds one row to a grid: a label in column 0, a line edit in column 1 and a 28-pixel "..."
  // button in column 2. The new edit and button are returned through the two out-pointers.
  const auto fileRow = [this](QGroupBox* g, QGridLayout* grid, int row, const QString& label, const char* edit,
                              const char* button, QLineEdit** e, QPushButton** b) {
    grid->addWidget(new QLabel(label, g), row, 0);
    *e = new QLineEdit(g);
    (*e)->setObjectName(QString::fromLatin1(edit));
    *b = new QPushButton(QStringLiteral("..."), g);
    (*b)->setObjectName(QString::fromLatin1(button));
    (*b)->setFixedWidth(28);
    grid->addWidget(*e, row, 1);
    grid->addWidget(*b, row, 2);
  };
  auto* grpStatspackView = new QGroupBox(QStringLiteral(" レポート表示設定 "), pnlOption);
  grpStatspackView->setObjectName(QStringLiteral("grpStatspackView"));
  auto* g1 = new QGridLayout(grpStatspackView);
  fileRow(grpStatspackView, g1, 0, QStringLiteral("レポート出力実行ファイル"), "txtStatsPack", "btnStatsPack",
          &txtStatsPack, &btnStatsPack);
  fileRow(grpStatspackView, g1, 1, QStringLiteral("レポート出力場所"), "txtReportFile", "btnReportFile", &txtReportFile,
          &btnReportFile);
  auto* grpSnapshotDel = new QGroupBox(QStringLiteral(" スナップショット削除設定 "), pnlOption);
  grpSnapshotDel->setObjectName(QStringLiteral("grpSnapshotDel"));
  auto* g2 = new QGridLayout(grpSnapshotDel);
  fileRow(grpSnapshotDel, g2, 0, QStringLiteral("指定削除実行ファイル"), "txtPurge", "btnPurge", &txtPurge, &btnPurge);
  fileRow(grpSnapshotDel, g2, 1, QStringLiteral("全件削除実行ファイル"), "txtTruncate", "btnTruncate", &txtTruncate,
          &btnTruncate);
  right->addWidget(grpStatspackView);
  right->addWidget(grpSnapshotDel);
  right->addStretch(1);
  oh->addLayout(right, 1);

  txtLog = new TkxMemo(this);
  txtLog->setObjectName(QStringLiteral("txtLog"));
  // Watching the viewport lets eventFilter react to mouse releases over the report text with a
  // section hint.
  txtLog->viewport()->installEventFilter(this);

  auto* spl1 = new QSplitter(Qt::Vertical, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setHandleWidth(3);
  spl1->addWidget(pnlOption);
  spl1->addWidget(txtLog);
  // The option panel has a fixed height of 205, so resizing the window resizes only the log.
  spl1->setStretchFactor(1, 1);
  lay->addWidget(spl1, 1);

  // A cancelled dialog returns an empty name and leaves the edit unchanged. For the save dialog, a
  // name without a known extension gets ".LST" appended, so "C:/out/report" becomes
  // "C:/out/report.LST".
  const auto browse = [this](QPushButton* b, QLineEdit* e, const QString& title, const QString& filter, bool save) {
    connect(b, &QPushButton::clicked, this, [this, e, title, filter, save] {
      QString name = save ? ui::getSaveFileName(this, title, e->text(), filter)
                          : ui::getOpenFileName(this, title, e->text(), filter);
      if (name.isEmpty()) return;
      if (save && !IsKnownFileExt(name)) name += QStringLiteral(".LST");
      e->setText(name);
    });
  };
  const QString sqlFilter = QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
  browse(btnStatsPack, txtStatsPack, QStringLiteral("レポート出力実行ファイルの選択"), sqlFilter, false);
  browse(btnReportFile, txtReportFile, QStringLiteral("レポート出力の設定"),
         QStringLiteral("レポートファイル(*.LST)|*.LST|すべてのファイル(*.*)|*.*"), true);
  browse(btnPurge, txtPurge, QStringLiteral("指定削除実行ファイルの選択"), sqlFilter, false);
  browse(btnTruncate, txtTruncate, QStringLiteral("全件削除実行ファイルの選択"), sqlFilter, false);

  connect(actExec, &QAction::triggered, this, [this] { ui::guarded([this] { actExecExecute(); }); });
  connect(actView, &QAction::triggered, this, [this] { ui::guarded([this] { actViewExecute(); }); });
  // The toolbar 削除 command and the context-menu purge run the same handler.
  connect(actDelete, &QAction::triggered, this, [this] { ui::guarded([this] { actPurgeExecute(); }); });
  connect(actPurge, &QAction::triggered, this, [this] { ui::guarded([this] { actPurgeExecute(); }); });
  connect(actTruncate, &QAction::triggered, this, [this] { ui::guarded([this] { actTruncateExecute(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(lstSnapshot, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // The list is still empty here, so every command except 終了 starts disabled.
  UpdateActions();
}

void TfrmStatsPack::UpdateActions() {
  const int selected = int(lstSnapshot->selectedItems().size());
  // A report needs exactly two snapshots, its begin and end. Purge needs at least one. Truncate
  // needs the list to be non-empty, whatever the selection.
  actView->setEnabled(selected == 2);
  actDelete->setEnabled(selected >= 1);
  actPurge->setEnabled(selected >= 1);
  actTruncate->setEnabled(lstSnapshot->topLevelItemCount() > 0);
}

bool TfrmStatsPack::ownsStatspack() {
  TfrmObject* o = OwnerForm();
  if (!o) return false;
  // The two subqueries are cross-joined, so a row comes back only when both the STATSPACK package
  // and the STATS$SNAPSHOT table exist in the current user's schema; if either is missing the
  // result is empty and owns stays false.
  db::Query& q = o->OpenSQL(QStringLiteral(
      "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' AND OBJECT_TYPE = "
      "'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATS$SNAPSHOT' AND OBJECT_TYPE = "
      "'TABLE'))"));
  bool owns = false;
  if (!q.eof()) owns = q.field(0).asString() == QLatin1String("STATSPACK") &&
                       q.field(1).asString() == QLatin1String("STATS$SNAPSHOT");
  q.close();
  return owns;
}

void TfrmStatsPack::switchConnection() {
  for (int attempt = 1;; ++attempt) {
    if (cmbDBName->currentIndex() >= 0) {
      // Each selector item carries the owning window's pointer stored as an integer.
      auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
      if (link) SetOwnerForm(link);
      SelectOwnerConnection();
    }
    // A connection whose user does not own STATSPACK is refused. During creation the window closes
    // and aborts. Later the selector goes back to FIndex and the owner form is restored, leaving
    // the snapshot list unchanged.
    if (!ownsStatspack()) {
      if (!FIsCreate) {
        inform(QStringLiteral("STATSPACK専用のユーザーで接続してください。"));
        close();
        Abort();
      }
      inform(QStringLiteral("STATSPACK専用のユーザーで接続している必要があります。"));
      cmbDBName->setCurrentIndex(FIndex);
      auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
      if (link) SetOwnerForm(link);
      return;
    }
    // FIndex moves only after the ownership check passes, so it always points at an accepted
    // connection.
    FIndex = cmbDBName->currentIndex();
    IObjectListWindow* o = OwnerLink();
    setWindowTitle(statspackCaption(o));
    SetTaskCaption(o->UserName() + QStringLiteral(" @ ") + o->DatabaseName());
    // EAbort passes straight through. Any other failure starts the loop again, re-applying the
    // connection: attempts 1 and 2 retry silently, and attempt 3 warns, closes and aborts.
    try {
      ReadSnapshotList();
      return;
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      // A bounded number of attempts, then the window gives up as at creation.
      if (attempt >= kListAttempts) {
        warn(QStringLiteral("情報を取得できませんでした。\r\n画面を終了します。"));
        close();
        Abort();
      }
    }
  }
}

// Rebuilds the selector after the connection list changes. If nothing is selected afterwards the
// window closes; otherwise the new index becomes the revert point, without another ownership
// check.
void TfrmStatsPack::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
  else FIndex = cmbDBName->currentIndex();
}

void TfrmStatsPack::ReadSnapshotList() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  ui::WaitCursor wait;
  // Ordered by SNAP_ID, so list order, and with it the order of selected IDs elsewhere, follows
  // snapshot IDs.
  db::Query& q = o->OpenSQL(QStringLiteral("SELECT SNAP_ID, SNAP_TIME, SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID"));
  QList<QTreeWidgetItem*> items;
  while (!q.eof()) {
    auto* it = new QTreeWidgetItem;
    it->setText(0, q.field(0).asString());
    it->setText(1, q.field(1).asString());
    // The level is shown with a prefix, so level 5 appears as "LEVEL5".
    it->setText(2, QStringLiteral("LEVEL") + q.field(2).asString());
    for (int c = 0; c < 3; ++c) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    items << it;
    q.next();
  }
  q.close();
  // The old rows are cleared only after the whole result has been read, so a failing query leaves
  // the previous list on screen.
  lstSnapshot->clear();
  lstSnapshot->addTopLevelItems(items);
  UpdateActions();
}

void TfrmStatsPack::actExecExecute() {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  // The offered levels depend on the database version; the combo preselects index 1, and a
  // negative result means the user cancelled.
  const QStringList levels = SnapLevels(o->DBVer());
  const int chosen = InputComboQuery(ui::applicationTitle(),
                                     QStringLiteral("スナップショットを取得します。\r\n取得レベルを選択してください。"), 1,
                                     levels);
  if (chosen < 0) return;
  try {
    ui::WaitCursor wait;
    OwnerForm()->ExecuteSQL(SnapBlock(o->DBVer(), SnapLevelNumber(chosen)));
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    warn(QStringLiteral("スナップショットの取得に失敗しました。"));
    // On failure the list is not reread and no success message follows.
    Abort();
  }
  ReadSnapshotList();
  inform(QStringLiteral("スナップショットを取得しました。"));
}

// Runs SQL*Plus in silent mode (-S) with the owner form's connect string, feeds the script text on
// standard input, and works in the temp folder, creating it if needed. Success means the process
// started, did not crash and exited with 0; its output is not examined.
bool TfrmStatsPack::runSQLPlus(const QString& input) {
  TfrmObject* o = OwnerForm();
  if (!o) return false;
  TConsoleCommand cmd;
  cmd.Program = FSQLPlus.trimmed().isEmpty() ? QStringLiteral("sqlplus") : FSQLPlus;
  cmd.Arguments = {QStringLiteral("-S")};
  cmd.ConnectString = GetConnectString(o->dbsMain());
  cmd.Input = input;
  const QString temp = kxOption.TempDir.isEmpty() ? CommonDataFolder() + QStringLiteral("temp/") : kxOption.TempDir;
  QDir().mkpath(temp);
  cmd.WorkingDirectory = temp;
  TConsoleResult result;
  if (!ExecConsoleTool(cmd, nullptr, QString(), &result)) return false;
  return result.Started && !result.Crashed && result.ExitCode == 0;
}

void TfrmStatsPack::actViewExecute() {
  QList<int> ids;
  for (int i = 0; i < lstSnapshot->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = lstSnapshot->topLevelItem(i);
    if (!it->isSelected()) continue;
    bool ok = false;
    const int id = it->text(0).trimmed().toInt(&ok);
    // Selected IDs are collected in list order; one that does not parse as a number becomes -1.
    ids << (ok ? id : -1);
  }
  if (ids.size() != 2) {
    warn(QStringLiteral("スナップショットを2つ選択する必要があります。"));
    lstSnapshot->setFocus();
    Abort();
  }
  // Warns, moves focus to the offending field and aborts the action.
  const auto need = [this](QLineEdit* e, const QString& text) {
    warn(text);
    e->setFocus();
    Abort();
  };
  const QString script = txtStatsPack->text();
  const QString report = txtReportFile->text();
  if (script.isEmpty()) need(txtStatsPack, QStringLiteral("使用するSQLファイルを指定してください。"));
  if (report.isEmpty()) need(txtReportFile, QStringLiteral("レポートの出力場所を指定してください。"));
  if (!QFileInfo::exists(script)) need(txtStatsPack, QStringLiteral("指定したSQLファイルが存在していません。"));
  // A script not named SPREPORT.SQL or STATSREP.SQL needs an extra confirmation, and "No" aborts.
  // "No" to the final question below just returns without a message.
  if (!IsScriptNamed(script, {QStringLiteral("SPREPORT.SQL"), QStringLiteral("STATSREP.SQL")}) &&
      AppMessageBox(QStringLiteral("レポート出力用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    Abort();
  if (AppMessageBox(QStringLiteral("STATSPACKのレポート出力を実行しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
      ui::IDYES)
    return;
  bool ok = false;
  {
    ui::WaitCursor wait;
    txtLog->SetText(QStringLiteral("レポートファイルの生成中..."));
    try {
      // The old report is deleted first, so a file left over from an earlier run cannot be shown
      // as this run's output.
      if (QFile::exists(report)) QFile::remove(report);
      // SQL*Plus's spool makes no folder.
      QDir().mkpath(QFileInfo(report).absolutePath());
      int begin = 0, end = 0;
      // ReportRange derives the begin and end snapshots from the two IDs. When it refuses them, ok
      // stays false and the error message follows.
      if (ReportRange(ids.at(0), ids.at(1), &begin, &end)) {
        // The paths are saved once the range is valid and before SQL*Plus runs, so they persist
        // even if the run fails.
        StatsOption.StatsPack = script;
        StatsOption.Report = report;
        // With no owner link the version passed on is 0.
        const int dbVer = OwnerLink() ? OwnerLink()->DBVer() : 0;
        if (runSQLPlus(ReportInput(script, begin, end, ReportFileLine(report, dbVer)))) {
          QFile f(report);
          if (f.open(QIODevice::ReadOnly)) {
            // The raw file bytes are converted by ReportText before display.
            txtLog->SetText(ReportText(f.readAll()));
            ok = true;
          }
        }
      }
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) {
    AppMessageBox(QStringLiteral("STATSPACKの実行に失敗しました。"), ui::MB_OK | ui::MB_ICONERROR);
    Abort();
  }
  inform(QStringLiteral("STATSPACKの実行が完了しました。"));
}

void TfrmStatsPack::actPurgeExecute() {
  const QString script = txtPurge->text();
  if (script.isEmpty()) {
    warn(QStringLiteral("使用するSQLファイルを指定してください。"));
    txtPurge->setFocus();
    Abort();
  }
  if (!QFileInfo::exists(script)) {
    warn(QStringLiteral("指定したSQLファイルが存在していません。"));
    txtPurge->setFocus();
    Abort();
  }
  // A script not named SPPURGE.SQL needs an extra confirmation; "No" aborts.
  if (!IsScriptNamed(script, {QStringLiteral("SPPURGE.SQL")}) &&
      AppMessageBox(QStringLiteral("指定削除用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    Abort();
  if (AppMessageBox(QStringLiteral("選択したスナップショットを削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
      ui::IDYES)
    return;
  // IDs are taken as the displayed text, the same text used to look for survivors after the purge.
  QStringList ids;
  for (int i = 0; i < lstSnapshot->topLevelItemCount(); ++i)
    if (lstSnapshot->topLevelItem(i)->isSelected()) ids << lstSnapshot->topLevelItem(i)->text(0);
  QStringList left;
  bool listed = false;
  {
    ui::WaitCursor wait;
    StatsOption.Purge = script;
    // Each snapshot gets its own SQL*Plus run. Run results and non-abort exceptions are ignored
    // here because the reread list decides the outcome.
    for (const QString& id : ids) {
      try {
        runSQLPlus(PurgeInput(script, id));
      } catch (const EAbort&) {
        throw;
      } catch (...) {
      }
    }
    try {
      // left collects the selected IDs that are still listed. For example, if 3, 4 and 5 were
      // selected and the reread shows 1, 2 and 5, the warning names 5.
      ReadSnapshotList();
      listed = true;
      for (int i = 0; i < lstSnapshot->topLevelItemCount(); ++i)
        if (ids.contains(lstSnapshot->topLevelItem(i)->text(0))) left << lstSnapshot->topLevelItem(i)->text(0);
    } catch (const EAbort&) {
      throw;
    } catch (...) {
    }
  }
  // If the reread itself fails, nothing can be judged and a plain failure message is shown.
  if (!listed) {
    inform(QStringLiteral("スナップショットの削除に失敗しました。"));
    return;
  }
  // A purge is judged by the list read after it, not by the runs' word.
  if (!left.isEmpty()) {
    warn(QStringLiteral("スナップショットの削除に失敗しました。\r\n削除されなかったスナップショット: ") +
         left.join(QStringLiteral(", ")));
    return;
  }
  inform(QStringLiteral("スナップショットを削除しました。"));
}

void TfrmStatsPack::actTruncateExecute() {
  const QString script = txtTruncate->text();
  if (script.isEmpty()) {
    warn(QStringLiteral("使用するSQLファイルを指定してください。"));
    txtTruncate->setFocus();
    Abort();
  }
  if (!QFileInfo::exists(script)) {
    warn(QStringLiteral("指定したSQLファイルが存在していません。"));
    txtTruncate->setFocus();
    Abort();
  }
  // A script not named SPTRUNC.SQL needs an extra confirmation; "No" aborts.
  if (!IsScriptNamed(script, {QStringLiteral("SPTRUNC.SQL")}) &&
      AppMessageBox(QStringLiteral("全件削除用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    Abort();
  if (AppMessageBox(QStringLiteral("すべてのスナップショットを削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
      ui::IDYES)
    return;
  bool ok = false;
  {
    ui::WaitCursor wait;
    StatsOption.Truncate = script;
    try {
      // Unlike purge, truncate is judged by the single run's result.
      ok = runSQLPlus(TruncateInput(script));
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      ok = false;
    }
  }
  if (ok) inform(QStringLiteral("スナップショットを削除しました。"));
  else warn(QStringLiteral("スナップショットの削除に失敗しました。"));
  // The list is reread after the message, whether the truncate succeeded or failed.
  ReadSnapshotList();
}

QString TfrmStatsPack::SectionHintAt(int line, int column) const {
  if (line < 0 || line >= txtLog->LineCount()) return QString();
  QStringList names;
  // Names that begin with a space are never offered as hints. Sorting longest first makes
  // sectionAt's first match the longest one.
  for (const QString& n : ValueList)
    if (!n.startsWith(QLatin1Char(' '))) names << n;
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& c) { return a.size() > c.size(); });
  int start = 0, length = 0;
  QString name;
  if (!sectionAt(txtLog->Line(line), names, &start, &length, &name)) return QString();
  // The end bound is inclusive, so for a name at start 2 with length 12, columns 2 through 14 give
  // the hint.
  if (column < start || column > start + length) return QString();
  const qsizetype i = ValueList.indexOf(name);
  // Finds the name's index in ValueList and returns the description stored at the same index in
  // DescList.
  return i < 0 ? QString() : DescList.at(i);
}

void TfrmStatsPack::txtLogClick() {
  // Uses the caret's row and column, which the click has just moved. The hint becomes the widget's
  // tooltip and is also shown at the mouse for 10000 ms; an empty hint hides any visible tooltip.
  const QString hint = SectionHintAt(txtLog->Row(), txtLog->Col());
  txtLog->setToolTip(hint);
  if (hint.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(QCursor::pos(), hint, txtLog, QRect(), 10000);
}

bool TfrmStatsPack::eventFilter(QObject* watched, QEvent* event) {
  // Only releases on the log's viewport trigger a hint, and every event is still passed on to the
  // base filter.
  if (txtLog && watched == txtLog->viewport() && event->type() == QEvent::MouseButtonRelease) txtLogClick();
  return TfrmMonitor::eventFilter(watched, event);
}

void TfrmStatsPack::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  // OpenKey is asked to create the key; if that fails the current layout is kept.
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\STATSPACK"), true)) return;
  // Size is restored only for a normal window. Column widths fall back to the widths set in build.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  lstSnapshot->setColumnWidth(0, r.GetInteger(QStringLiteral("COL1"), 36));
  lstSnapshot->setColumnWidth(1, r.GetInteger(QStringLiteral("COL2"), 140));
  lstSnapshot->setColumnWidth(2, r.GetInteger(QStringLiteral("COL3"), 100));
  r.CloseKey();
}

// Writes the same key and value names that LoadLayout reads. The size is skipped while the window
// is maximized or minimized, so the normal size is kept.
void TfrmStatsPack::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\STATSPACK"), true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.WriteInteger(QStringLiteral("COL1"), lstSnapshot->columnWidth(0));
  r.WriteInteger(QStringLiteral("COL2"), lstSnapshot->columnWidth(1));
  r.WriteInteger(QStringLiteral("COL3"), lstSnapshot->columnWidth(2));
  r.CloseKey();
}

void RegisterStatsPackWindow() {
  // Makes the actAdminStatsPack command open this window for the current object list; a null
  // current is ignored.
  app::RegisterOpener(QStringLiteral("actAdminStatsPack"), [](IObjectListWindow* current) {
    if (current) TfrmStatsPack::ShowWindow(current);
  });
}

}  // namespace kx::monitor
