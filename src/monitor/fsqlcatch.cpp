/*
 * Runs the SQL capture window, which lists the instance's sessions and fills a statement list from
 * the server trace files in a stored per-database folder. Reload calls ShowSessionList and then
 * ShowTraceList. The one exception is the first Reload after Bound sets FRebound, which rebuilds
 * only the session list. ShowTraceList writes each session's trace file name into the hidden
 * colTraceFile column. It then reads either every file changed since the Threshold() limit or only
 * the checked sessions' files, and turns the merged TTraceList into rows. Escape can stop it
 * between files and between rows.
 */
#include "monitor/fsqlcatch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "monitor/findexadviser.h"
#include "monitor/ftraceexec.h"
#include "monitor/listoutput.h"
#include "monitor/tracefile.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"
#include "editor/editor.h"

namespace kx::monitor {

namespace {

const char* const kFolderTitle = "トレースファイル格納フォルダの選択";
const char* const kStopped = "処理を中断します。";

// Builds a flat, read-only, single-selection list. A width is set only for indexes that widths
// covers, so later columns keep the default width. Columns firstRight to lastRight inclusive are
// right-aligned. For lstSession there are 8 heads and 7 widths, so the hidden column 7 gets no
// width, and firstRight = lastRight = 6 right-aligns only the serial column.
TkxListView* catchList(QWidget* parent, const char* name, const QStringList& heads, const QList<int>& widths,
                       int firstRight, int lastRight) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  l->setMinimumHeight(30);
  l->setColumnCount(int(heads.size()));
  l->setHeaderLabels(heads);
  for (int i = 0; i < heads.size(); ++i) {
    if (i < widths.size()) l->setColumnWidth(i, widths.at(i));
    if (i >= firstRight && i <= lastRight) l->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  return l;
}

// Drops one trailing '/' or '\\', but leaves a one-character folder alone because of the size
// check. "C:/trc/" becomes "C:/trc", "/" stays "/", and "a//" becomes "a/".
QString withoutTrailingSeparator(QString folder) {
  if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
  return folder;
}

}  // namespace

// Reads this database's entry from TrcOption.Path; an empty result means no folder has been stored
// yet.
QString StoredTraceFolder(const QString& database) { return FolderOf(TrcOption.Path, database); }

TfrmSQLCatch* TfrmSQLCatch::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption =
      QStringLiteral("SQLキャッチ - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  // BringForward looks for an open window of this class with this caption. When it finds one, the
  // caller gets nullptr and no second window is made.
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmSQLCatch(owner);
  w->ShowChild();
  return w;
}

TfrmSQLCatch::TfrmSQLCatch(IObjectListWindow* owner) : TfrmTraceWindow(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("SQLキャッチ"));
  resize(728, 351);
  FqrySession = std::make_unique<db::Query>();
  build();
  // The default limit is midnight of today, so only trace files changed today are read until the
  // user moves it.
  dtpFromDate->setDate(QDate::currentDate());
  dtpFromTime->setTime(QTime(0, 0));
  FinishCreate(105);
  // A database without a stored folder asks for one once (a cancel leaves it empty).
  if (StoredTraceFolder(database()).isEmpty()) actSelectFolderExecute();
}

TfrmSQLCatch::~TfrmSQLCatch() = default;

void TfrmSQLCatch::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  tolOption->hide();
  // This window has no use for the option toolbar from BuildHeader. AddTraceCommands takes the
  // hint for the shared trace command.
  AddTraceCommands(QStringLiteral("トレース結果を表示します。"));

  // Sessions, with what is read and how.
  auto* pnlSession = new QWidget(this);
  pnlSession->setObjectName(QStringLiteral("pnlSession"));
  auto* sv = new QVBoxLayout(pnlSession);
  sv->setContentsMargins(2, 2, 2, 0);
  sv->setSpacing(2);
  auto* topRow = new QHBoxLayout;
  auto* rdoTraceMode = new QGroupBox(QStringLiteral(" 表示対象 "), pnlSession);
  rdoTraceMode->setObjectName(QStringLiteral("rdoTraceMode"));
  auto* rv = new QVBoxLayout(rdoTraceMode);
  rdoAll = new QRadioButton(QStringLiteral("全セッション"), rdoTraceMode);
  rdoAll->setObjectName(QStringLiteral("rdoAll"));
  // All-sessions mode is the default, so session rows start without check boxes (see
  // rdoTraceModeClick).
  rdoAll->setChecked(true);
  rdoSelected = new QRadioButton(QStringLiteral("指定セッション ( アクティブなセッションのみ指定可能 )"), rdoTraceMode);
  rdoSelected->setObjectName(QStringLiteral("rdoSelected"));
  rv->addWidget(rdoAll);
  rv->addWidget(rdoSelected);
  topRow->addWidget(rdoTraceMode);
  auto* right = new QVBoxLayout;
  auto* when = new QHBoxLayout;
  when->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), pnlSession));
  dtpFromDate = new QDateEdit(pnlSession);
  dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
  dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  dtpFromTime = new QTimeEdit(pnlSession);
  dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
  dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  when->addWidget(dtpFromDate);
  when->addWidget(dtpFromTime);
  when->addWidget(new QLabel(QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), pnlSession));
  when->addStretch(1);
  right->addLayout(when);
  chkSummary = new QCheckBox(QStringLiteral("同一SQLの結果をまとめる"), pnlSession);
  chkSummary->setObjectName(QStringLiteral("chkSummary"));
  chkSummary->setChecked(true);
  right->addWidget(chkSummary);
  topRow->addLayout(right, 1);
  sv->addLayout(topRow);

  // Column 7 (colTraceFile) has an empty header and is hidden below. ShowTraceList fills it with
  // each session's trace file path.
  lstSession = catchList(pnlSession, "lstSession",
                         {QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("ユーザー"), QStringLiteral("スキーマ"),
                          QStringLiteral("OSユーザー"), QStringLiteral("マシン名"), QStringLiteral("実行プログラム"),
                          QStringLiteral("ｼﾘｱﾙNo."), QString()},
                         {100, 90, 90, 90, 100, 120, 70}, 6, 6);
  lstSession->setColumnHidden(colTraceFile, true);
  // Stretching is off because the last section is the hidden file column, and stretching it would
  // take no visible space.
  lstSession->header()->setStretchLastSection(false);
  auto* sessionRow = new QHBoxLayout;
  auto* toggles = new QToolBar(pnlSession);
  toggles->setOrientation(Qt::Vertical);
  toggles->setIconSize(QSize(16, 16));
  // Makes one checkable, auto-raised button in the vertical toolbar; down sets its starting state.
  auto toggle = [toggles](const char* name, const QString& hint, const QString& theme, int image, bool down) {
    auto* b = new QToolButton(toggles);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setChecked(down);
    b->setToolTip(hint);
    b->setIcon(app::ThemeImage(theme, image));
    b->setAutoRaise(true);
    toggles->addWidget(b);
    return b;
  };
  // User sessions are shown and background sessions hidden at first; both states feed
  // SessionListSQL.
  btnUser = toggle("btnUser", QStringLiteral("ユーザーセッションを表示."), QStringLiteral("user-identity"), 3, true);
  btnBG = toggle("btnBG", QStringLiteral("バックグラウンドセッションを表示"), QStringLiteral("system-run"), 5, false);
  sessionRow->addWidget(toggles);
  sessionRow->addWidget(lstSession, 1);
  sv->addLayout(sessionRow, 1);

  // There are 9 columns but 8 widths, so the SQL column keeps its default width. COUNT through
  // ROWS are right-aligned.
  lstTrace = catchList(this, "lstTrace",
                       {QStringLiteral("SID"), QStringLiteral("COUNT"), QStringLiteral("CPU"), QStringLiteral("ELAPSED"),
                        QStringLiteral("DISK"), QStringLiteral("QUERY"), QStringLiteral("CURRENT"),
                        QStringLiteral("ROWS"), QStringLiteral("SQL")},
                       {40, 70, 70, 70, 70, 70, 70, 70}, colCount, colRows);
  // There is one row per column, in column order: the first string becomes the header tooltip and
  // the second the status tip. The loop below reads rows 0 to colSQL, so the table must keep
  // colSQL + 1 rows.
  const char* const hints[][2] = {
      {"SID", "SQLを発行したセッションのIDを表示します。複数のセッションから実行されたSQLは、* が表示されます。"},
      {"実行回数", "SQL を実行した回数を表示します。"},
      {"CPU時間(秒)", "SQLの解析、実行、フェッチに費やした CPU時間の平均を秒数で表示します。"},
      {"経過時間(秒)", "SQLの解析、実行、フェッチに費やした 経過時間の平均を秒数で表示します。"},
      {"物理読込数", "物理読込みを行ったデータブロック総の平均を表示します。"},
      {"一貫モード読込数", "一貫モードで取り出されたバッファ数の平均を表示します。"},
      {"現行モード読込数", "現行モードで取り出されたバッファ数の平均を表示します。"},
      {"行数", "SQLによって処理されたデータ行数の平均を表示します。"},
      {"SQL文", "SQL文を表示します。"}};
  for (int c = 0; c <= colSQL; ++c) {
    lstTrace->headerItem()->setToolTip(c, QString::fromUtf8(hints[c][0]));
    lstTrace->headerItem()->setStatusTip(c, QString::fromUtf8(hints[c][1]));
  }
  // Registers colSQL as the statement column for the shared statement commands and popTrace.
  SetStatementList(lstTrace, colSQL);
  actIndexAdviser = new QAction(QStringLiteral("インデックスアドバイザ(&I)"), this);
  actIndexAdviser->setObjectName(QStringLiteral("actIndexAdviser"));
  actIndexAdviser->setToolTip(QStringLiteral("インデックスアドバイザ"));
  actIndexAdviser->setStatusTip(QStringLiteral("使用されているインデックスを調べ、最適なインデックスを作成します。"));
  popTrace->addAction(actIndexAdviser);

  spl1 = new QSplitter(Qt::Vertical, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setChildrenCollapsible(false);
  spl1->addWidget(pnlSession);
  spl1->addWidget(WithSideBar(lstTrace, actExplan, actSQLCopy));
  lay->addWidget(spl1, 1);

  connect(actIndexAdviser, &QAction::triggered, this, [this] {
    ui::guarded([this] {
      QTreeWidgetItem* it = lstTrace->currentItem();
      // The adviser opens only when there is a current row that is also selected and the owner
      // link still exists.
      if (it && it->isSelected() && OwnerLink()) TfrmIndexAdviser::ShowWithStatement(OwnerLink(), it->text(colSQL));
    });
  });
  connect(actCopy, &QAction::triggered, this,
          [this] { ui::guarded([this] { OutputClipboard(lstTrace, lstTrace->columnCount()); }); });
  connect(actExcel, &QAction::triggered, this, [this] {
    ui::guarded([this] { OutputExcel(this, lstTrace, lstTrace->columnCount(), QStringLiteral("SQLCATCH")); });
  });
  // The two radio buttons are exclusive, so rdoSelected toggles on both mode changes; one
  // connection covers switching either way.
  connect(rdoSelected, &QRadioButton::toggled, this, [this] { rdoTraceModeClick(); });
  for (QToolButton* b : {btnUser, btnBG}) {
    connect(b, &QToolButton::clicked, this, [this, b] {
      ui::guarded([this, b] {
        // KeepOneDown gets the clicked button and its partner. The session list is then reloaded
        // so the new user and background filter applies.
        KeepOneDown(b, b == btnUser ? btnBG : btnUser);
        Reload(this);
      });
    });
  }
  UpdateActions();
}

// Going to selected mode gives every row a check box: a row that already had a state keeps it, and
// the rest start unchecked. Going back to all mode clears CheckStateRole, which removes the box.
void TfrmSQLCatch::rdoTraceModeClick() {
  const bool checks = rdoSelected->isChecked();
  for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstSession->topLevelItem(i);
    if (checks) it->setCheckState(0, it->data(0, Qt::CheckStateRole).isValid() ? it->checkState(0) : Qt::Unchecked);
    else it->setData(0, Qt::CheckStateRole, QVariant());
  }
}

// The chosen folder is stored with a trailing '/'; "D:/trace" is stored as "D:/trace/". A cancel
// returns false and leaves the stored folder as it was.
bool TfrmSQLCatch::actSelectFolderExecute() {
  const QString chosen = ui::getExistingDirectory(this, QString::fromUtf8(kFolderTitle), StoredTraceFolder(database()));
  if (chosen.isEmpty()) return false;
  QString folder = chosen;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  SetFolderOf(TrcOption.Path, database(), folder);
  return true;
}

// Asks when no folder is stored or the stored one is no longer a directory, starting the dialog at
// the stale path. The answer is used for this run only. The trailing separator is removed, so a
// stored "D:/trace/" comes back as "D:/trace".
QString TfrmSQLCatch::ResolveFolder() {
  QString folder = StoredTraceFolder(database());
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = ui::getExistingDirectory(this, QString::fromUtf8(kFolderTitle), folder);
    if (folder.isEmpty()) return QString();
  }
  return withoutTrailingSeparator(folder);
}

void TfrmSQLCatch::Bound() {
  // Marks the next Reload as a rebind, so it reads only the sessions and not the trace files.
  FRebound = true;
  setWindowTitle(QStringLiteral("SQLキャッチ - ") + ConnectionKey());
  SetTaskCaption(ConnectionKey());
}

void TfrmSQLCatch::Reload(QObject*) {
  ShowSessionList();
  // std::exchange reads the flag and clears it in one step, so only the first Reload after a bind
  // skips the trace list.
  if (std::exchange(FRebound, false)) return;
  ShowTraceList();
}

void TfrmSQLCatch::ShowSessionList() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  ui::WaitCursor wait;
  // The query may still be open from an earlier run, so it is closed before the connection and SQL
  // change.
  FqrySession->close();
  FqrySession->setConnection(&o->dbsMain());
  FqrySession->setSQL(SessionListSQL(btnUser->isChecked(), btnBG->isChecked()));
  // Keeps the SIDs of checked rows before clear(), so the new rows can be re-ticked by matching
  // the formatted SID text.
  QSet<QString> ticked;
  for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstSession->topLevelItem(i);
    if (it->data(0, Qt::CheckStateRole).isValid() && it->checkState(0) == Qt::Checked) ticked << it->text(0);
  }
  lstSession->setUpdatesEnabled(false);
  lstSession->clear();
  QList<QTreeWidgetItem*> items;
  const int mySid = o->MYSID();
  const bool checks = rdoSelected->isChecked();
  try {
    // The destructor hands the collected rows to the list during unwinding, so rows read before a
    // query error are still shown under the warning.
    struct Flush {
      QList<QTreeWidgetItem*>& items;
      TkxListView* l;
      ~Flush() { l->addTopLevelItems(items); }
    } flush{items, lstSession};
    db::Query& q = *FqrySession;
    q.open();
    while (!q.eof()) {
      auto* it = new QTreeWidgetItem;
      // Field 1 is skipped: fields 2 to 7 go to columns 1 to 6, and the program name is passed
      // through ProgramName.
      it->setText(0, FormatSid(q.field(0).asString()));
      it->setText(1, q.field(2).asString());
      it->setText(2, q.field(3).asString());
      it->setText(3, q.field(4).asString());
      it->setText(4, q.field(5).asString());
      it->setText(5, ProgramName(q.field(6).asString()));
      it->setText(6, q.field(7).asString());
      it->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
      if (checks) it->setCheckState(0, ticked.contains(it->text(0)) ? Qt::Checked : Qt::Unchecked);
      // The window's own session, found by comparing the trimmed SID with MYSID(), is drawn in
      // blue across the 7 visible columns.
      if (it->text(0).trimmed().toInt() == mySid)
        for (int c = 0; c < 7; ++c) it->setForeground(c, QColor(Qt::blue));
      items << it;
      q.next();
    }
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、セッション情報を表示する事が出来ません。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
  }
  FqrySession->close();
  // Rows are added unsorted and sorted once, after the list's updates are turned back on.
  lstSession->SortItems();
  lstSession->setUpdatesEnabled(true);
}

void TfrmSQLCatch::ShowTraceList() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  // An empty folder means the user cancelled the folder dialog, and then nothing is read.
  const QString folder = ResolveFolder();
  if (folder.isEmpty()) return;
  // Every session row gets its trace file looked up from its SID (column 0) and serial (column 6).
  // Any std::exception leaves that row's file empty.
  for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstSession->topLevelItem(i);
    QString file;
    // The server may not let this user see V$PROCESS: the row keeps no file then.
    try {
      file = o->GetTraceFileName(it->text(0).trimmed().toInt(), it->text(6).trimmed().toInt());
    } catch (const std::exception&) {
    }
    it->setText(colTraceFile, file);
  }
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  // The destructor runs on every exit, including an Escape stop or an exception. It resets the
  // main window message, turns list updates back on and refreshes the actions.
  struct Restore {
    TfrmMain* m;
    TfrmSQLCatch* w;
    ~Restore() {
      if (m) m->SetDefMessage();
      w->lstTrace->setUpdatesEnabled(true);
      w->UpdateActions();
    }
  } restore{m, this};
  lstTrace->setUpdatesEnabled(false);
  lstTrace->clear();
  const QDateTime threshold = Threshold();
  const bool merge = chkSummary->isChecked();
  const QIcon read = app::ThemeImage(QStringLiteral("document-properties"), 104);
  TTraceList list;
  // Stops when Escape is pressed, after telling the user; it is checked before each file and each
  // result row.
  auto stopped = [] {
    if (!ui::IsEscapePressed()) return false;
    AppMessageBox(QString::fromUtf8(kStopped), ui::MB_OK | ui::MB_ICONWARNING);
    return true;
  };
  // In all mode every file changed since the limit is read. A session whose stored file path
  // resolves to that file gets the read icon, and only the first matching row is marked.
  if (rdoAll->isChecked()) {
    for (const QString& file : TraceFilesSince(folder, threshold)) {
      if (stopped()) return;
      ReadTraceFile(file, list, threshold, merge);
      for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lstSession->topLevelItem(i);
        if (QFileInfo(it->text(colTraceFile)).absoluteFilePath() == file) {
          it->setIcon(0, read);
          break;
        }
      }
    }
  } else {
    // In selected mode only checked sessions are read, and a row is skipped when it has no file,
    // the path is not a file, or the file is older than the limit. Reload rebuilds the session
    // list first, so icons from an earlier run are gone.
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = lstSession->topLevelItem(i);
      if (it->checkState(0) != Qt::Checked) continue;
      const QFileInfo fi(it->text(colTraceFile));
      if (it->text(colTraceFile).isEmpty() || !fi.isFile() || fi.lastModified() < threshold) continue;
      if (stopped()) return;
      ReadTraceFile(fi.absoluteFilePath(), list, threshold, merge);
      it->setIcon(0, read);
    }
  }
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < list.Count(); ++i) {
    if (stopped()) {
      // These rows are not in the list yet, so they are deleted here rather than left without an
      // owner.
      qDeleteAll(rows);
      return;
    }
    auto* row = new QTreeWidgetItem(CaptureRow(list.Item(i)));
    // Right-aligns the numeric columns from COUNT to ROWS.
    for (int c = colCount; c <= colRows; ++c) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    rows << row;
  }
  lstTrace->addTopLevelItems(rows);
}

void TfrmSQLCatch::LoadLayout() {
  LoadSize(QStringLiteral("SQLCATCH"));
  TkxRegistry& r = SharedRegistry();
  // The top pane's height defaults to half the window and is stored as ListHeight. At a height of
  // 351 with nothing stored, the panes get 175 and 176.
  int list = height() / 2;
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SQLCATCH"), true)) {
    list = r.GetInteger(QStringLiteral("ListHeight"), list);
    r.CloseKey();
  }
  list = std::max(list, 30);
  // Each pane gets at least 30 pixels. A stored 400 in a 351-high window gives the sizes 400 and
  // 30.
  spl1->setSizes({list, std::max(height() - list, 30)});
}

void TfrmSQLCatch::SaveLayout() {
  SaveSize(QStringLiteral("SQLCATCH"));
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SQLCATCH"), true)) return;
  // Saves the height of the top (session) pane; nothing is written when the key cannot be opened.
  r.WriteInteger(QStringLiteral("ListHeight"), spl1->sizes().value(0));
  r.CloseKey();
}

}  // namespace kx::monitor
