/*
 * Runs the table access window, which shows which tables the statements in the server trace files
 * touch and how: one C/R/U/D mark per column plus the statement. Bound fills the owner combo and
 * the table list and sets FRebound, so the Reload that follows a bind does nothing. After that,
 * Reload needs at least one ticked table item. ShowCRUDList reads the statements from every trace
 * file changed since the Threshold() limit and can strip literals with the check box on.
 * ExplainStatements then runs the plan work for them on the owner's connection through the
 * callbacks in TCRUDServices.
 */
#include "monitor/fsqlcrud.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "editor/editor.h"
#include "monitor/ftraceexec.h"
#include "monitor/listoutput.h"
#include "monitor/sqlcrud.h"
#include "monitor/tracefile.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

namespace kx::monitor {

namespace {

const char* const kCrudFolderTitle = "トレースファイル格納フォルダの選択";
const QString kCaption = QStringLiteral("テーブルアクセス表");

}  // namespace

// The caption is built from ConnectionKey(); when a window with this caption is open it is brought
// forward and nullptr is returned.
TfrmSQLCRUD* TfrmSQLCRUD::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = kCaption + QStringLiteral(" - ") + owner->ConnectionKey();
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmSQLCRUD(owner);
  w->ShowChild();
  return w;
}

TfrmSQLCRUD::TfrmSQLCRUD(IObjectListWindow* owner) : TfrmTraceWindow(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaption);
  resize(728, 346);
  build();
  dtpFromDate->setDate(QDate::currentDate());
  // The default limit is midnight of today, as in the SQL capture window.
  dtpFromTime->setTime(QTime(0, 0));
  FinishCreate(106);
  // When this database has no stored trace folder, the user is asked once; a cancel leaves it
  // empty and ResolveFolder asks again at load time.
  if (FolderOf(TrcOption.Path, database()).isEmpty()) actSelectFolderExecute();
}

TfrmSQLCRUD::~TfrmSQLCRUD() = default;

void TfrmSQLCRUD::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  // The option toolbar from BuildHeader is not used here; AddTraceCommands gets this window's
  // hint.
  tolOption->hide();
  AddTraceCommands(QStringLiteral("トレースデータを元に、テーブル別のSQL文を表示します。"));

  auto* pnlSessionListTop = new QWidget(this);
  pnlSessionListTop->setObjectName(QStringLiteral("pnlSessionListTop"));
  auto* tv = new QVBoxLayout(pnlSessionListTop);
  tv->setContentsMargins(4, 2, 4, 2);
  tv->setSpacing(2);
  auto* when = new QHBoxLayout;
  when->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), pnlSessionListTop));
  dtpFromDate = new QDateEdit(pnlSessionListTop);
  dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
  dtpFromDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  dtpFromTime = new QTimeEdit(pnlSessionListTop);
  dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
  dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  when->addWidget(dtpFromDate);
  when->addWidget(dtpFromTime);
  when->addWidget(new QLabel(QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), pnlSessionListTop));
  when->addStretch(1);
  tv->addLayout(when);
  // Checked by default; RemoveLiterals reads it for every statement during a load.
  chkPerseSQL = new QCheckBox(QStringLiteral("固定の数値・文字列情報を無視する"), pnlSessionListTop);
  chkPerseSQL->setObjectName(QStringLiteral("chkPerseSQL"));
  chkPerseSQL->setChecked(true);
  tv->addWidget(chkPerseSQL);
  lay->addWidget(pnlSessionListTop);

  auto* pnlTableList = new QWidget(this);
  pnlTableList->setObjectName(QStringLiteral("pnlTableList"));
  auto* lv = new QVBoxLayout(pnlTableList);
  lv->setContentsMargins(2, 2, 2, 2);
  lv->setSpacing(2);
  auto* ownerRow = new QHBoxLayout;
  ownerRow->addWidget(new QLabel(QStringLiteral("所有者"), pnlTableList));
  cmbOwner = new TkxComboBox(pnlTableList);
  cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
  // The owner combo is read-only and upper-cased; cmbOwnerSelect reads its currentText both for
  // the table list and for ExplainStatements.
  cmbOwner->SetEditable(false);
  cmbOwner->SetCharCase(ecUpperCase);
  cmbOwner->setMaxVisibleItems(20);
  ownerRow->addWidget(cmbOwner, 1);
  lv->addLayout(ownerRow);
  lstTable = new QListWidget(pnlTableList);
  lstTable->setObjectName(QStringLiteral("lstTable"));
  lv->addWidget(lstTable, 1);

  lstCRUD = new TkxListView(this);
  lstCRUD->setObjectName(QStringLiteral("lstCRUD"));
  lstCRUD->setRootIsDecorated(false);
  lstCRUD->setSelectionMode(QAbstractItemView::SingleSelection);
  lstCRUD->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstCRUD->setAllColumnsShowFocus(true);
  lstCRUD->setMinimumHeight(30);
  lstCRUD->setColumnCount(6);
  lstCRUD->setHeaderLabels({QStringLiteral("テーブル名"), QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("U"),
                            QStringLiteral("D"), QStringLiteral("SQL")});
  lstCRUD->setColumnWidth(colTable, 140);
  // The four mark columns C to D are narrow and centred; the SQL column stretches to fill the
  // rest.
  for (int c = colC; c <= colD; ++c) {
    lstCRUD->setColumnWidth(c, 30);
    lstCRUD->SetColumnAlignment(c, Qt::AlignCenter);
  }
  lstCRUD->header()->setStretchLastSection(true);
  // Registers colSQL as the statement column for the shared statement commands.
  SetStatementList(lstCRUD, colSQL);

  spl1 = new QSplitter(Qt::Horizontal, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setChildrenCollapsible(false);
  spl1->addWidget(pnlTableList);
  spl1->addWidget(lstCRUD);
  spl1->setStretchFactor(1, 1);
  // The starting sizes 249 and 479 add up to the width of 728 set in the constructor.
  spl1->setSizes({249, 479});
  lay->addWidget(spl1, 1);

  // Turns a member function pointer into a slot that runs that member inside ui::guarded; fn is
  // captured by value.
  const auto g = [this](auto fn) { return [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); }; };
  connect(actCopy, &QAction::triggered, this, g(&TfrmSQLCRUD::actCopyExecute));
  connect(actExcel, &QAction::triggered, this, [this] {
    ui::guarded([this] { OutputExcel(this, lstCRUD, lstCRUD->columnCount(), QStringLiteral("TBLACCESS"), false); });
  });
  // QComboBox::activated fires only on a user choice, not on setCurrentIndex, which is why Bound
  // calls cmbOwnerSelect itself.
  connect(cmbOwner, &QComboBox::activated, this, g(&TfrmSQLCRUD::cmbOwnerSelect));
  UpdateActions();
}

bool TfrmSQLCRUD::actSelectFolderExecute() {
  const QString chosen =
      ui::getExistingDirectory(this, QString::fromUtf8(kCrudFolderTitle), FolderOf(TrcOption.Path, database()));
  if (chosen.isEmpty()) return false;
  QString folder = chosen;
  // The folder is stored with a trailing '/', the same as in the SQL capture window.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  SetFolderOf(TrcOption.Path, database(), folder);
  return true;
}

// Asks when no folder is stored or the stored one is not a directory; the choice is not stored,
// and the path is returned as stored or chosen, separator included.
QString TfrmSQLCRUD::ResolveFolder() {
  QString folder = FolderOf(TrcOption.Path, database());
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = ui::getExistingDirectory(this, QString::fromUtf8(kCrudFolderTitle), folder);
    if (folder.isEmpty()) return QString();
  }
  return folder;
}

void TfrmSQLCRUD::Bound() {
  FRebound = true;
  setWindowTitle(kCaption + QStringLiteral(" - ") + ConnectionKey());
  SetTaskCaption(ConnectionKey());
  // The combo is cleared even when the owner form is gone, so no stale owners remain.
  TfrmObject* o = OwnerForm();
  cmbOwner->clear();
  if (!o) return;
  QStringList users;
  o->GetUser(users, false);
  users.sort();
  cmbOwner->addItems(users);
  int at = -1;
  // The connected user is found case-insensitively, and the last match wins. When there is no
  // match the index stays -1, which leaves the combo without a selection and its text empty.
  for (int i = 0; i < users.size(); ++i)
    if (users.at(i).compare(o->UserName(), Qt::CaseInsensitive) == 0) at = i;
  cmbOwner->setCurrentIndex(at);
  cmbOwnerSelect();
}

void TfrmSQLCRUD::cmbOwnerSelect() {
  lstTable->clear();
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList tables;
  {
    ui::WaitCursor wait;
    o->GetObject(tables, cmbOwner->currentText(), QStringLiteral("TABLE"));
  }
  // The "*" row always comes first and starts checked; ShowCRUDList reads row 0 as the all-tables
  // choice.
  auto* all = new QListWidgetItem(QStringLiteral("*"), lstTable);
  all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
  all->setCheckState(Qt::Checked);
  for (const QString& t : tables) {
    auto* it = new QListWidgetItem(t, lstTable);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
}

void TfrmSQLCRUD::Reload(QObject*) {
  if (std::exchange(FRebound, false)) return;
  bool ticked = false;
  // The loop stops at the first checked item, and "*" counts as one.
  for (int i = 0; i < lstTable->count() && !ticked; ++i) ticked = lstTable->item(i)->checkState() == Qt::Checked;
  if (!ticked) {
    AppMessageBox(QStringLiteral("対象テーブルを選択して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  ShowCRUDList();
}

// Literals are stripped only while the check box is on; otherwise the statement goes through
// unchanged.
void TfrmSQLCRUD::RemoveLiterals(QString& sql) const {
  if (chkPerseSQL->isChecked()) monitor::RemoveLiterals(sql);
}

void TfrmSQLCRUD::ShowCRUDList() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  const QString folder = ResolveFolder();
  if (folder.isEmpty()) return;
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  // The destructor runs on every exit, including Escape, a plan table warning or an exception. It
  // restores the main window message, turns updates back on and refreshes the actions.
  struct Restore {
    TfrmMain* m;
    TfrmSQLCRUD* w;
    ~Restore() {
      if (m) m->SetDefMessage();
      w->lstCRUD->setUpdatesEnabled(true);
      w->UpdateActions();
    }
  } restore{m, this};
  lstCRUD->setUpdatesEnabled(false);
  lstCRUD->clear();
  const auto stopped = [] {
    if (!ui::IsEscapePressed()) return false;
    AppMessageBox(QStringLiteral("処理を中断します。"), ui::MB_OK | ui::MB_ICONWARNING);
    return true;
  };
  const QDateTime threshold = Threshold();
  TStatementSet statements;
  const TNormalize normalize = [this](QString& s) { RemoveLiterals(s); };
  // Statements from all files are collected into one set; normalize runs on each statement as it
  // is read.
  for (const QString& file : TraceFilesSince(folder, threshold)) {
    if (stopped()) return;
    ReadTraceStatements(file, threshold, normalize, statements);
  }
  QStringList tables;
  // With "*" checked, the list stays empty. Otherwise the checked names from row 1 on are
  // collected: "*" off, EMP on and DEPT off gives {EMP}.
  if (lstTable->count() > 0 && lstTable->item(0)->checkState() != Qt::Checked)
    for (int i = 1; i < lstTable->count(); ++i)
      if (lstTable->item(i)->checkState() == Qt::Checked) tables << lstTable->item(i)->text();

  // The plan callback captures this local query by reference, so it is only good while
  // ExplainStatements runs inside this call.
  db::Query plan;
  plan.setConnection(&o->dbsMain());
  TCRUDServices services;
  services.exec = [o](const QString& sql) { o->ExecuteSQL(sql); };
  services.plan = [&plan](const QString& sql) {
    QList<TPlanRow> rows;
    plan.close();
    plan.setSQL(sql);
    plan.open();
    while (!plan.eof()) {
      // Each plan row is read as an integer from field 0 and strings from fields 1 to 4.
      rows << TPlanRow{int(plan.field(0).asInteger()), plan.field(1).asString(), plan.field(2).asString(),
                       plan.field(3).asString(), plan.field(4).asString()};
      plan.next();
    }
    plan.close();
    return rows;
  };
  services.stopped = stopped;
  QList<TCRUDRow> rows;
  const TCRUDOutcome outcome = ExplainStatements(statements.texts(), cmbOwner->currentText(), tables,
                                                 kxOption.PlanTable, kxOption.PlanTableID,
                                                 o->DBVer() >= 70300, services, rows);
  // A bad plan table warns and leaves the list empty. A stop returns quietly because the stopped
  // callback has already told the user.
  if (outcome == TCRUDOutcome::badPlanTable) {
    AppMessageBox(PlanTableWarning(kxOption.PlanTable), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (outcome == TCRUDOutcome::stopped) return;
  QList<QTreeWidgetItem*> items;
  for (const TCRUDRow& r : rows) {
    auto* it = new QTreeWidgetItem(QStringList{r.table, r.C, r.R, r.U, r.D, r.SQL});
    for (int c = colC; c <= colD; ++c) it->setTextAlignment(c, Qt::AlignCenter);
    items << it;
  }
  lstCRUD->addTopLevelItems(items);
  lstCRUD->SortItems();
}

void TfrmSQLCRUD::actCopyExecute() {
  // PasteColumn 1 means commas and any other value means tabs. With PasteDialog on, the user can
  // change this in the confirmation, the choice is saved back, and any answer but Yes cancels the
  // copy.
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             {{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}}) != ui::IDYES)
      return;
    kxOption.PasteColumn = comma ? 1 : 0;
  }
  const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
  TfrmMain* m = frmMain();
  QString text;
  const int count = lstCRUD->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    // Escape ends the loop early, and the rows built so far are still copied.
    if (ui::IsEscapePressed()) break;
    if (m) m->SetLoopMessage(i + 1, count);
    const QTreeWidgetItem* it = lstCRUD->topLevelItem(i);
    QString line = it->text(colTable);
    // The table name is followed by C, R, U, D and SQL, with each "\r\n" inside a value turned
    // into a space so a row stays on one line. In tab mode, EMP with C set to x and the SQL
    // "SELECT 1\r\nFROM EMP" becomes EMP, x, three empty fields and "SELECT 1 FROM EMP", joined by
    // tabs and ended by "\r\n".
    for (int c = colC; c <= colSQL; ++c) {
      QString v = it->text(c);
      v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      line += sep + v;
    }
    text += line + QStringLiteral("\r\n");
  }
  QApplication::clipboard()->setText(text);
  // The completion message is a dialog when PasteCompDialog is set; otherwise it goes to status
  // panel 2 of the main window.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    if (m) m->SetDefMessage();
  } else if (m) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

// Only the window size is kept for this window; the splitter always starts at its built-in sizes.
void TfrmSQLCRUD::LoadLayout() { LoadSize(QStringLiteral("SQLCRUD")); }

void TfrmSQLCRUD::SaveLayout() { SaveSize(QStringLiteral("SQLCRUD")); }

}  // namespace kx::monitor
