/*
 * Shows a container database's pluggable databases. A tree holds the root and each PDB, beside two
 * tabs: one lists the PDBs or one PDB's properties, the other lists data files. All of these are
 * read with short-lived queries on the owner window's connection. Reload rebuilds the tree, then
 * ShowSelected fills the visible tab from the current tree node, and tree, tab and size-unit
 * changes rerun ShowSelected. Open, close, mode change, unplug and delete act on the target given
 * by GetTargetName and GetTargetImage: each runs one statement through the owner, reports, then
 * reloads.
 */
#include "admin/container.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "admin/pdbdialog.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "controls/listview.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::admin {
namespace {

const QString kContainerCaption = QStringLiteral("コンテナDB情報 - ");

void containerDefMessage() {
  // Puts the main window's default status message back after an output. It does nothing when there
  // is no main window.
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

// A query of its own on the owner's connection, with :DB_NAME bound.
struct NamedQuery {
  db::Query q;
  // paramCreate is set before setSQL so the :DB_NAME parameter exists to be bound. DB_NAME is
  // bound only when the text contains it, which is why the tree and list queries pass an empty
  // name. The query is open once construction ends and is closed by the destructor, so a block
  // scope limits how long it stays open.
  NamedQuery(TfrmObject* obj, const QString& sql, const QString& dbName) : q(&obj->dbsMain()) {
    q.options().paramCreate = true;
    q.setSQL(sql);
    if (sql.contains(QLatin1String(":DB_NAME"))) q.paramByName(QStringLiteral("DB_NAME")).setAsString(dbName);
    q.open();
  }
  ~NamedQuery() { q.close(); }
};

// Clears rows and columns, then applies captions, widths and alignment. The alignment is recorded
// on the list for addRow to read back, so setColumns must run before any rows are added.
void setColumns(TkxListView* list, const QList<PdbColumn>& cols) {
  list->clear();
  list->setColumnCount(int(cols.size()));
  QStringList captions;
  for (const PdbColumn& c : cols) captions << c.caption;
  list->setHeaderLabels(captions);
  for (int i = 0; i < cols.size(); ++i) {
    list->setColumnWidth(i, cols[i].width);
    list->SetColumnAlignment(i, cols[i].right ? Qt::AlignRight : Qt::AlignLeft);
    list->headerItem()->setTextAlignment(i, (cols[i].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
}

QTreeWidgetItem* addRow(TkxListView* list, const QStringList& cells, int image) {
  // Keeps the image number in column 0's UserRole, where GetTargetImage and the psRoot tests read
  // it. Image 0 or below gets no icon. Cells are right-aligned only in columns that setColumns
  // marked right.
  auto* it = new QTreeWidgetItem(cells);
  it->setData(0, Qt::UserRole, image);
  if (image > 0) it->setIcon(0, app::MainImage(image));
  for (int c = 0; c < cells.size(); ++c)
    if (list->ColumnAlignment(c) & Qt::AlignRight) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  list->addTopLevelItem(it);
  return it;
}

}  // namespace

QString TfrmContainer::CaptionFor(IObjectListWindow* owner) {
  // Example: an owner with connection key K gives the fixed prefix followed by K. With no owner
  // the caption is the prefix alone.
  return kContainerCaption + (owner ? owner->ConnectionKey() : QString());
}

TfrmContainer* TfrmContainer::ShowWindow(IObjectListWindow* owner) {
  // The owner's widget is passed as a QObject alongside the owner, or null when there is no owner.
  return ShowListWindow<TfrmContainer>(owner, owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr);
}

// Builds the toolbar, the tree beside the tabbed lists, and the tree's popup. Every action handler
// except Exit is wrapped in ui::guarded. The window then loads the owner's connection list and its
// data.
TfrmContainer::TfrmContainer(QObject* owner, QWidget* parent) : TkxForm(owner, parent) {
  setObjectName(QStringLiteral("frmContainer"));
  resize(924, 600);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto act = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return MakeListAction(this, name, caption, hint, image);
  };
  actCreatePdb = act("actCreatePdb", QStringLiteral("新規(&N)"), QString(), 127);
  actRefresh = act("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"), 16);
  actOutput = act("actOutput", QStringLiteral("出力(&O)"), QStringLiteral("外部出力を行います。"), 36);
  actOutputExcel = act("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), 44);
  actOutputClipboard = act("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), 21);
  actExit = act("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  actChangePdbMode = act("actChangePdbMode", QStringLiteral("モード変更(&M)"), QString(), -1);
  actOpenPdb = act("actOpenPdb", QStringLiteral("オープン(&O)"), QString(), 127);
  actClosePdb = act("actClosePdb", QStringLiteral("クローズ(&C)"), QString(), 128);
  actPlugInPdb = act("actPlugInPdb", QStringLiteral("プラグイン(&I)"), QString(), -1);
  actUnPlugPdb = act("actUnPlugPdb", QStringLiteral("アンプラグ(&U)"), QString(), -1);
  actDeletePdb = act("actDeletePdb", QStringLiteral("削除(&D)"), QString(), 41);
  actClonePdb = act("actClonePdb", QStringLiteral("クローン作成(&L)"), QString(), -1);
  actCreateProxyPdb = act("actCreateProxyPdb", QStringLiteral("プロキシ作成(&P)"), QString(), -1);
  for (QAction* a : {actCreatePdb, actOpenPdb, actClosePdb}) a->setIcon(app::MainImage(a == actClosePdb ? 128 : 127));
  popOutput = new QMenu(this);
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  // The output action carries the Excel and clipboard entries as its menu, and the toolbar button
  // set to InstantPopup below opens that menu on a single click.
  actOutput->setMenu(popOutput);

  auto on = [this](QAction* a, std::function<void()> fn) {
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
  };
  on(actCreatePdb, [this] { createPdb(ppNomal, QString()); });
  on(actPlugInPdb, [this] { createPdb(ppPlugin, QString()); });
  // Cloning starts from the current target's name. The other create modes start with an empty
  // name.
  on(actClonePdb, [this] { createPdb(ppClone, GetTargetName()); });
  on(actCreateProxyPdb, [this] { createPdb(ppProxy, QString()); });
  on(actRefresh, [this] { Reload(this); });
  on(actOutputExcel, [this] { ExcelOutput(); });
  on(actOutputClipboard, [this] { ClipboardOutput(); });
  on(actChangePdbMode, [this] { ChangePdbMode(); });
  on(actOpenPdb, [this] { OpenPdb(); });
  on(actClosePdb, [this] { ClosePdb(); });
  on(actUnPlugPdb, [this] { UnPlugPdb(); });
  on(actDeletePdb, [this] { DeletePdb(); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);

  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QAction* a : {actCreatePdb, actRefresh, actOutput, actExit}) tolCmd->addAction(a);
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) b->setPopupMode(QToolButton::InstantPopup);
  cmbDBName = new QComboBox(this);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  // The combo is never shown but still holds the connection list. cmbDBNameChange takes the owner
  // window from its current entry.
  cmbDBName->hide();
  lay->addWidget(tolCmd);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setHandleWidth(4);
  lstDbTree = new QTreeWidget(split);
  lstDbTree->setObjectName(QStringLiteral("lstDbTree"));
  lstDbTree->setHeaderHidden(true);
  lstDbTree->setContextMenuPolicy(Qt::CustomContextMenu);
  pagContainer = new QTabWidget(split);
  pagContainer->setObjectName(QStringLiteral("pagContainer"));
  tabDB = new QWidget(pagContainer);
  tabDB->setObjectName(QStringLiteral("tabDB"));
  auto* dbLay = new QVBoxLayout(tabDB);
  dbLay->setContentsMargins(0, 0, 0, 0);
  lstDbInfo = new TkxListView(tabDB);
  lstDbInfo->setObjectName(QStringLiteral("lstDbInfo"));
  dbLay->addWidget(lstDbInfo);
  tabDataFile = new QWidget(pagContainer);
  tabDataFile->setObjectName(QStringLiteral("tabDataFile"));
  auto* fileLay = new QVBoxLayout(tabDataFile);
  fileLay->setContentsMargins(0, 0, 0, 0);
  fileLay->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 2, 8, 2);
  bar->addStretch(1);
  bar->addWidget(new QLabel(QStringLiteral("サイズ"), tabDataFile));
  bar->addSpacing(8);
  cmbSize = new QComboBox(tabDataFile);
  cmbSize->setObjectName(QStringLiteral("cmbSize"));
  cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
  cmbSize->setCurrentText(QStringLiteral("KB"));
  bar->addWidget(cmbSize);
  fileLay->addLayout(bar);
  lstDataFile = new TkxListView(tabDataFile);
  lstDataFile->setObjectName(QStringLiteral("lstDataFile"));
  fileLay->addWidget(lstDataFile, 1);
  pagContainer->addTab(tabDB, QStringLiteral("データベース情報"));
  pagContainer->addTab(tabDataFile, QStringLiteral("データファイル"));
  split->setSizes({209, 711});
  split->setStretchFactor(1, 1);
  lay->addWidget(split, 1);
  // Both lists select whole rows and cannot be edited. A selection change updates the actions,
  // since GetTargetImage reads the info list's selection.
  for (TkxListView* l : {lstDbInfo, lstDataFile}) {
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(l, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  }
  lstDbInfo->setContextMenuPolicy(Qt::CustomContextMenu);

  popDbTree = new QMenu(this);
  popDbTree->setObjectName(QStringLiteral("popDbTree"));
  popDbTree->addAction(actChangePdbMode);
  popDbTree->addSeparator();
  popDbTree->addAction(actOpenPdb);
  popDbTree->addAction(actClosePdb);
  popDbTree->addSeparator();
  popDbTree->addAction(actPlugInPdb);
  popDbTree->addAction(actUnPlugPdb);
  popDbTree->addSeparator();
  for (QAction* a : {actCreatePdb, actDeletePdb, actClonePdb, actCreateProxyPdb}) popDbTree->addAction(a);
  connect(popDbTree, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  connect(lstDbTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A right-click first makes the item under the cursor current, so the popup's actions,
    // refreshed on aboutToShow, act on that item.
    if (QTreeWidgetItem* it = lstDbTree->itemAt(p)) lstDbTree->setCurrentItem(it);
    popDbTree->popup(lstDbTree->viewport()->mapToGlobal(p));
  });
  connect(lstDbInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The info list shows this popup only while the root is current, that is, while it holds the
    // PDB list and not one PDB's properties.
    if (lstDbTree->currentItem() && lstDbTree->currentItem()->data(0, Qt::UserRole).toInt() == psRoot)
      popDbTree->popup(lstDbInfo->viewport()->mapToGlobal(p));
  });
  connect(lstDbTree, &QTreeWidget::currentItemChanged, this, [this] { ui::guarded([this] { ShowSelected(); }); });
  connect(pagContainer, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { ShowSelected(); }); });
  // The size unit changes only the data file sizes, but it reruns ShowSelected for the whole
  // visible tab.
  connect(cmbSize, &QComboBox::activated, this, [this] { ui::guarded([this] { ShowSelected(); }); });

  // The order matters: the connection list must be copied into the combo before cmbDBNameChange
  // reads its current entry to set the owner and reload.
  InitForm();
  CopyConnectionList(cmbDBName);
  CreateTaskButton();
  SetFormIcon(psRoot);
  cmbDBNameChange();
}

void TfrmContainer::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    // The entry's data is an IObjectListWindow pointer stored as quintptr, and a null one leaves
    // the current owner in place. Reload runs even with no entry and returns early when there is
    // no owner form.
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  Reload(this);
}

void TfrmContainer::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  // After the connection set changes, the list is copied again, and the window closes once no
  // entry remains current.
  if (cmbDBName->currentIndex() < 0) close();
}

// The tree must be rebuilt before ShowSelected, because ShowSelected reads the current tree node.
void TfrmContainer::Reload(QObject*) {
  TfrmObject* obj = OwnerForm();
  if (!obj) return;
  setWindowTitle(CaptionFor(obj));
  SetTaskCaption(obj->ConnectionKey());
  ui::WaitCursor wait;
  ShowDbTree();
  ShowSelected();
}

void TfrmContainer::ShowDbTree() {
  TfrmObject* obj = OwnerForm();
  ui::WaitCursor wait;
  // Signals are blocked so that clearing and refilling the tree doesn't fire currentItemChanged
  // and run ShowSelected on a half-built tree. Reload calls ShowSelected itself afterwards.
  const QSignalBlocker block(lstDbTree);
  lstDbTree->clear();
  auto* root = new QTreeWidgetItem(lstDbTree, {obj->DatabaseName()});
  root->setData(0, Qt::UserRole, int(psRoot));
  root->setIcon(0, app::MainImage(psRoot));
  lstDbTree->setCurrentItem(root);
  {
    // Each row gives a PDB name in field 0 and a state in field 1, which PdbStateImage turns into
    // the image stored on the node. The block closes the query before the tree is expanded.
    NamedQuery n(obj, PdbTreeQuery(), QString());
    while (!n.q.eof()) {
      auto* it = new QTreeWidgetItem(root, {n.q.field(0).asString()});
      const int image = PdbStateImage(n.q.field(1).asString());
      it->setData(0, Qt::UserRole, image);
      it->setIcon(0, app::MainImage(image));
      n.q.next();
    }
  }
  root->setExpanded(true);
  // Reselects the node chosen before the reload, by its text. If that text matches the root, or no
  // longer matches any PDB, the root stays current.
  if (!L_sLastSelPdb.isEmpty()) {
    if (L_sLastSelPdb == root->text(0)) return;
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0) == L_sLastSelPdb) {
        lstDbTree->setCurrentItem(root->child(i));
        return;
      }
  }
}

// On the database tab, the root shows the PDB list and a PDB node shows its properties. On the
// data file tab, the root or no node gives an empty name, and so the all-files query with no name
// bound. The node text kept in L_sLastSelPdb lets ShowDbTree reselect it.
void TfrmContainer::ShowSelected() {
  QTreeWidgetItem* node = lstDbTree->currentItem();
  const bool root = node && node->data(0, Qt::UserRole).toInt() == psRoot;
  if (pagContainer->currentWidget() == tabDB) {
    if (root) ShowPdbList();
    else ShowPdbInfo(node ? node->text(0) : QString());
  } else {
    ShowDataFile(root || !node ? QString() : node->text(0));
  }
  L_sLastSelPdb = node ? node->text(0) : QString();
  UpdateActions();
}

void TfrmContainer::ShowPdbList() {
  TfrmObject* obj = OwnerForm();
  ui::WaitCursor wait;
  const int ver = obj->DBVerEx();
  // Both the columns and the query depend on DBVerEx. The six extra fields below are read only at
  // the same version threshold, so PdbListColumns must produce a matching column set for each
  // version.
  setColumns(lstDbInfo, PdbListColumns(ver));
  NamedQuery n(obj, PdbListQuery(ver), QString());
  db::Query& q = n.q;
  while (!q.eof()) {
    const int image = PdbStateImage(q.fieldByName(QStringLiteral("OPEN_MODE")).asString());
    // RESTRICTED=YES is shown as the word RESTRICTED and anything else as blank. The size text is
    // told whether the PDB is mounted.
    QStringList cells{q.fieldByName(QStringLiteral("CON_ID")).asString(), q.fieldByName(QStringLiteral("NAME")).asString(),
                      q.fieldByName(QStringLiteral("OPEN_MODE")).asString(),
                      q.fieldByName(QStringLiteral("RESTRICTED")).asString() == QLatin1String("YES") ? QStringLiteral("RESTRICTED") : QString(),
                      q.fieldByName(QStringLiteral("OPEN_TIME")).asString(),
                      PdbTotalSize(q.fieldByName(QStringLiteral("TOTAL_SIZE")).asString(), image == psMounted),
                      q.fieldByName(QStringLiteral("LOGGING")).asString()};
    if (ver >= 12020001)
      for (const char* f : {"FORCE_LOGGING", "FORCE_NOLOGGING", "APPLICATION_ROOT", "APPLICATION_PDB", "APPLICATION_SEED", "IS_PROXY_PDB"})
        cells << q.fieldByName(QLatin1String(f)).asString();
    addRow(lstDbInfo, cells, image);
    q.next();
  }
}

void TfrmContainer::ShowPdbInfo(const QString& name) {
  TfrmObject* obj = OwnerForm();
  ui::WaitCursor wait;
  // The name/value columns are set even when nothing follows. An empty name, or a name the query
  // doesn't find, leaves the list empty.
  setColumns(lstDbInfo, {{QStringLiteral("No."), 60}, {QStringLiteral("名称"), 200}, {QStringLiteral("値"), 300}});
  if (name.isEmpty()) return;
  const int ver = obj->DBVerEx();
  NamedQuery n(obj, PdbInfoQuery(ver), name);
  db::Query& q = n.q;
  if (q.eof()) return;
  const QString mode = q.fieldByName(QStringLiteral("OPEN_MODE")).asString();
  // Only READ WRITE and READ ONLY count as open. PdbTotalSize is given the opposite of this flag.
  const bool open = mode == QLatin1String("READ WRITE") || mode == QLatin1String("READ ONLY");
  QStringList values{q.fieldByName(QStringLiteral("CON_ID")).asString(),
                     q.fieldByName(QStringLiteral("DBID")).asString(),
                     q.fieldByName(QStringLiteral("CON_UID")).asString(),
                     PdbGuidText(q.fieldByName(QStringLiteral("GUID")).asBytes()),
                     q.fieldByName(QStringLiteral("NAME")).asString(),
                     mode,
                     q.fieldByName(QStringLiteral("RESTRICTED")).asString(),
                     q.fieldByName(QStringLiteral("OPEN_TIME")).asString(),
                     q.fieldByName(QStringLiteral("CREATE_SCN")).asString(),
                     PdbTotalSize(q.fieldByName(QStringLiteral("TOTAL_SIZE")).asString(), !open)};
  if (ver >= 12010002)
    values << q.fieldByName(QStringLiteral("BLOCK_SIZE")).asString() + QStringLiteral(" Byte")
           << q.fieldByName(QStringLiteral("RECOVERY_STATUS")).asString()
           << q.fieldByName(QStringLiteral("SNAPSHOT_PARENT_CON_ID")).asString();
  const auto rows = PdbInfoRows(ver);
  // values lines up with PdbInfoRows(ver) by index. values.value(i) yields an empty string for any
  // row beyond the values read.
  for (int i = 0; i < rows.size(); ++i) addRow(lstDbInfo, {rows[i].first, rows[i].second, values.value(i)}, 0);
}

void TfrmContainer::ShowDataFile(const QString& name) {
  TfrmObject* obj = OwnerForm();
  ui::WaitCursor wait;
  // Most fields are read by name, but the state, the access method and the creation time are read
  // at positions 5, 6 and 8, so the query's column order must keep those positions.
  setColumns(lstDataFile, {{QStringLiteral("ﾌｧｲﾙ名"), 680},
                           {QStringLiteral("PDB名"), 120},
                           {QStringLiteral("表領域名"), 120},
                           {QStringLiteral("ﾌｧｲﾙｻｲｽﾞ"), 140, true},
                           {QStringLiteral("状態"), 100},
                           {QStringLiteral("ｱｸｾｽ方法"), 100},
                           {QStringLiteral("作成日時"), 160}});
  // With no tree node nothing is queried, and the list keeps its columns with no rows.
  if (!lstDbTree->currentItem()) return;
  const QString unit = cmbSize->currentText();
  NamedQuery n(obj, PdbDataFileQuery(!name.isEmpty()), name);
  db::Query& q = n.q;
  while (!q.eof()) {
    // An invalid or missing date is shown blank. Valid ones are formatted as year/month/day with
    // 24-hour time.
    const QDateTime created = q.field(8).asDateTime();
    addRow(lstDataFile,
           {q.fieldByName(QStringLiteral("F_FILE_NAME")).asString(), q.fieldByName(QStringLiteral("F_PDB_NAME")).asString(),
            q.fieldByName(QStringLiteral("F_TBS_NAME")).asString(),
            PdbFileSize(q.fieldByName(QStringLiteral("F_FILE_SIZE")).asString(), unit), q.field(5).asString(),
            q.field(6).asString(), created.isValid() ? created.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString()},
           71);
    q.next();
  }
}

QString TfrmContainer::GetTargetName() const {
  const QList<QTreeWidgetItem*> sel = lstDbInfo->selectedItems();
  // A selected info-list row with a non-negative image wins and gives its column 1, the NAME
  // column on the PDB list. Otherwise the current tree node's text is used, or an empty string
  // when there is no node.
  if (!sel.isEmpty() && sel.first()->data(0, Qt::UserRole).toInt() >= 0) return sel.first()->text(1);
  QTreeWidgetItem* node = lstDbTree->currentItem();
  return node ? node->text(0) : QString();
}

int TfrmContainer::GetTargetImage() const {
  const QList<QTreeWidgetItem*> sel = lstDbInfo->selectedItems();
  if (!sel.isEmpty() && sel.first()->data(0, Qt::UserRole).toInt() >= 0) return sel.first()->data(0, Qt::UserRole).toInt();
  QTreeWidgetItem* node = lstDbTree->currentItem();
  // With nothing selected and no tree node the result is -1, which matches no state, so every
  // state-dependent action is disabled.
  return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

TkxListView* TfrmContainer::visibleList() const {
  return pagContainer->currentWidget() == tabDataFile ? lstDataFile : lstDbInfo;
}

void TfrmContainer::UpdateActions() {
  // Example: a mounted PDB enables mode change, open, unplug and delete but not close. An open one
  // enables mode change and close only. The output entries need at least one row in the visible
  // list.
  const int state = GetTargetImage();
  const bool rows = visibleList()->topLevelItemCount() > 0;
  actOutputExcel->setEnabled(rows);
  actOutputClipboard->setEnabled(rows);
  actChangePdbMode->setEnabled(state == psOpen || state == psMounted);
  actOpenPdb->setEnabled(state == psMounted);
  actClosePdb->setEnabled(state == psOpen || state == psMigrate);
  actUnPlugPdb->setEnabled(state == psMounted);
  actDeletePdb->setEnabled(state == psMounted);
  TfrmObject* obj = OwnerForm();
  // The proxy action follows the server version only, not the target's state.
  actCreateProxyPdb->setEnabled(obj && obj->DBVerEx() >= 12020001);
}

void TfrmContainer::createPdb(int mode, const QString& name) {
  // The int mode is cast back to TPdbProcMode, and the PDB dialog is created on the owner form.
  TfrmPdb::Create(OwnerForm(), name, TPdbProcMode(mode));
}

bool TfrmContainer::ShowOpenDialog(const QString& name, TPdbOpenOption& option) {
  QDialog d(this);
  d.setObjectName(QStringLiteral("dlgPdbOpen"));
  // An empty sOpenMode means a plain open and a filled one means a mode change. It picks the
  // title, preselects that mode (the first item when it isn't listed) and leaves RESTRICTED
  // checked only for a mode change of a restricted PDB.
  d.setWindowTitle((option.sOpenMode.isEmpty() ? QStringLiteral("PDBのオープン - ") : QStringLiteral("PDBのモード変更 - ")) + name);
  d.setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
  auto* v = new QVBoxLayout(&d);
  v->setContentsMargins(8, 10, 8, 8);
  auto* label = new QLabel(QStringLiteral("Openモード"), &d);
  label->setWordWrap(true);
  v->addWidget(label);
  auto* mode = new QComboBox(&d);
  mode->setObjectName(QStringLiteral("cmbOpenMode"));
  mode->addItems({QStringLiteral("READ WRITE"), QStringLiteral("READ ONLY")});
  // UPGRADE is offered only when the target is mounted.
  if (GetTargetImage() == psMounted) mode->addItem(QStringLiteral("UPGRADE"));
  const int at = mode->findText(option.sOpenMode);
  mode->setCurrentIndex(at < 0 ? 0 : at);
  v->addWidget(mode);
  v->addSpacing(12);
  auto* restricted = new QCheckBox(QStringLiteral("RESTRICTEDオプション"), &d);
  restricted->setObjectName(QStringLiteral("chkRestricted"));
  restricted->setChecked(!option.sOpenMode.isEmpty() && option.bRestricted);
  v->addWidget(restricted);
  v->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), &d);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &d);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  d.resize(300, 140);
  // On Cancel, option is left exactly as passed. Only OK writes back the mode and the restricted
  // flag.
  if (ui::execDialog(d) != QDialog::Accepted) return false;
  option.sOpenMode = mode->currentText();
  option.bRestricted = restricted->isChecked();
  return true;
}

bool TfrmContainer::ShowUnPlugDialog(const QString& name, TUnPlugOption& option) {
  QDialog d(this);
  d.setObjectName(QStringLiteral("dlgPdbUnplug"));
  d.setWindowTitle(QStringLiteral("PDBのアンプラグ - ") + name);
  d.setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
  auto* v = new QVBoxLayout(&d);
  v->setContentsMargins(8, 10, 8, 8);
  v->addWidget(new QLabel(QStringLiteral("ファイルの出力先"), &d));
  // Proposes UNPLUG_<name>.xml as the output file, with dropping the PDB checked by default.
  auto* file = new QLineEdit(QStringLiteral("UNPLUG_") + name + QStringLiteral(".xml"), &d);
  file->setObjectName(QStringLiteral("txtOutputXml"));
  v->addWidget(file);
  v->addSpacing(8);
  auto* drop = new QCheckBox(QStringLiteral("データベースを破棄"), &d);
  drop->setObjectName(QStringLiteral("chkDropPdb"));
  drop->setChecked(true);
  v->addWidget(drop);
  v->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), &d);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &d);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  d.resize(400, 140);
  if (ui::execDialog(d) != QDialog::Accepted) return false;
  option.sOutPutXML = file->text();
  option.bDropPdb = drop->isChecked();
  return true;
}

void TfrmContainer::OpenPdb() {
  // Each handler checks its action's enabled state again, so a call while the target doesn't
  // qualify does nothing.
  if (!actOpenPdb->isEnabled()) return;
  const QString name = GetTargetName();
  TPdbOpenOption o;
  if (!ShowOpenDialog(name, o)) return;
  // The last argument is false here. ChangePdbMode passes whether the PDB was open before.
  OwnerForm()->ExecuteSQL(PdbOpenSQL(name, o.sOpenMode, o.bRestricted, false));
  AppMessageBox(QStringLiteral("プラガブルDBをオープンしました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

void TfrmContainer::ChangePdbMode() {
  if (!actChangePdbMode->isEnabled()) return;
  const QString name = GetTargetName();
  // The state is read before anything else, while the target's image is still the one shown.
  const bool wasOpen = GetTargetImage() == psOpen;
  TPdbOpenOption o;
  {
    // The current mode and restricted flag preset the dialog. The block closes this query before
    // the dialog opens and the statement runs.
    NamedQuery n(OwnerForm(), PdbModeQuery(), name);
    if (!n.q.eof()) {
      o.sOpenMode = n.q.field(0).asString();
      o.bRestricted = n.q.field(1).asString() == QLatin1String("YES");
    }
  }
  if (!ShowOpenDialog(name, o)) return;
  OwnerForm()->ExecuteSQL(PdbOpenSQL(name, o.sOpenMode, o.bRestricted, wasOpen));
  AppMessageBox(QStringLiteral("プラガブルDBのモードを変更しました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

void TfrmContainer::ClosePdb() {
  if (!actClosePdb->isEnabled()) return;
  const QString name = GetTargetName();
  bool immediate = false;
  // No is the default button. The checkbox sets immediate, which is passed to PdbCloseSQL.
  if (MessageBoxWithChecks(name + QStringLiteral(" をクローズしますか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("即時終了 オプション"), &immediate}}) != ui::IDYES)
    return;
  OwnerForm()->ExecuteSQL(PdbCloseSQL(name, immediate));
  AppMessageBox(QStringLiteral("プラガブルDBをクローズしました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

void TfrmContainer::DeletePdb() {
  if (!actDeletePdb->isEnabled()) return;
  const QString name = GetTargetName();
  bool files = false;
  // The data-file option starts unchecked, and PdbDropSQL receives it as chosen.
  if (MessageBoxWithChecks(name + QStringLiteral(" を削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("データファイルも破棄"), &files}}) != ui::IDYES)
    return;
  OwnerForm()->ExecuteSQL(PdbDropSQL(name, files));
  AppMessageBox(QStringLiteral("プラガブルDBが削除されました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

void TfrmContainer::UnPlugPdb() {
  if (!actUnPlugPdb->isEnabled()) return;
  const QString name = GetTargetName();
  TUnPlugOption o;
  if (!ShowUnPlugDialog(name, o)) return;
  OwnerForm()->ExecuteSQL(PdbUnplugSQL(name, o.sOutPutXML));
  // The drop, when chosen, runs after the unplug statement and always passes false for the data
  // files.
  if (o.bDropPdb) OwnerForm()->ExecuteSQL(PdbDropSQL(name, false));
  AppMessageBox(QStringLiteral("プラガブルDBをアンプラグしました。"), ui::MB_ICONINFORMATION);
  Reload(this);
}

namespace {

void listContents(TkxListView* list, QStringList& captions, QList<QStringList>& rows, bool progress) {
  // Captions come from the header and every row's cell texts in column order. With progress on,
  // the main window shows i+1 of n for each row.
  for (int c = 0; c < list->columnCount(); ++c) captions << list->headerItem()->text(c);
  const int n = list->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    if (progress)
      if (TfrmMain* m = frmMain()) m->SetLoopMessage(i + 1, n);
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
    rows << cells;
  }
}

}  // namespace

void TfrmContainer::ExcelOutput() {
  if (!actOutputExcel->isEnabled()) return;
  // The file name base follows the visible tab. SaveListWorkbook receives a callback to fill
  // captions and rows, and another to restore the status message.
  const QString base = pagContainer->currentWidget() == tabDataFile ? QStringLiteral("CONTAINER_DATA_FILE_")
                                                                    : QStringLiteral("CONTAINER_DB_");
  SaveListWorkbook(
      this, base, [this](QStringList& captions, QList<QStringList>& rows) { listContents(visibleList(), captions, rows, true); },
      [this] { containerDefMessage(); });
}

void TfrmContainer::ClipboardOutput() {
  if (!actOutputClipboard->isEnabled()) return;
  // Both choices start from the options, and the dialog, if enabled, can change them. Only the
  // separator choice is written back, to PasteColumn, while PasteTitle is left as it was.
  bool heading = kxOption.PasteTitle != tmNone;
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    const TCheckList checks = {{QStringLiteral("見出しを出力する"), &heading},
                               {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             checks) != ui::IDYES)
      return;
  }
  kxOption.PasteColumn = comma ? 1 : 0;
  QStringList captions;
  QList<QStringList> rows;
  listContents(visibleList(), captions, rows, true);
  QApplication::clipboard()->setText(ListClipboardText(captions, rows, heading, comma));
  // When a completion message box is set, it is shown and then the status message is reset.
  // Otherwise the text goes to status panel 2.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    containerDefMessage();
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

// Loading and saving use the same CONTAINER key, so saved column layouts are restored for this
// window.
void TfrmContainer::LoadLayout() { LoadListLayout(this, QStringLiteral("CONTAINER")); }

void TfrmContainer::SaveLayout() { SaveListLayout(this, QStringLiteral("CONTAINER")); }

}  // namespace kx::admin
