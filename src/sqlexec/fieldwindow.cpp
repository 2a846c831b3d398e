/*
 * Builds an always-on-top window that lists the tables, views and synonyms of one schema on a
 * connection, and the columns of whichever of them are selected. ShowWindow finds the window among
 * the owner's direct children or makes it, fills the owner combo, loads the table list and tries
 * to select a named table. Selecting tables then drives ShowColumns. The copy commands read both
 * lists' selections and put names, column lists or SELECT, INSERT and UPDATE skeletons on the
 * clipboard; FActive, set by focus and by the context menu, decides what plain Copy copies.
 * Closing only hides the window.
 */
#include "sqlexec/fieldwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "sqlexec/dlgsize.h"
#include "sqlexec/fieldskeleton.h"
#include "sqlexec/querydesigndict.h"
#include "sqltext/sqltext.h"

namespace kx::sqlexec {

namespace {
// Registry key under which the window state, size and table list width are stored by
// SaveWindowLayout and read back by LoadWindowLayout.
const QString kFieldKey = kProductKey + QStringLiteral("\\GUI\\FIELD");
}  // namespace

// The query object is built on the owner's main connection and reused by every ShowTables and
// ShowColumns call, so the window reads only through that connection.
TfrmField::TfrmField(TfrmObject* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FOwner(owner),
      FQuery(std::make_unique<db::Query>(&owner->dbsMain())) {
  // FieldWindow looks the window up by this exact object name among the owner's direct children,
  // so renaming it would make ShowWindow create a second window.
  setObjectName(QStringLiteral("frmField"));
  // With delete-on-close off and closeEvent only hiding, one window per owner is kept and reused
  // until the owner destroys it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowIcon(app::MainImage(12));
  setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
  resize(480, 420);
  const db::ConnectionParams& params = owner->dbsMain().params();
  // The title joins the connection's User_Name and Database parameters, so windows of different
  // connections can be told apart.
  setWindowTitle(QStringLiteral("表・列 - ") + params.value(QStringLiteral("User_Name")) + QStringLiteral(" @ ") +
                 params.value(QStringLiteral("Database")));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->addWidget(MakeSessionColorStrip(this, owner->MYSID()));
  auto* tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  popField = new QMenu(this);
  popField->setObjectName(QStringLiteral("popField"));
  QAction* copy = popField->addAction(app::ActionImage(21), QStringLiteral("コピー(&C)"));
  copy->setObjectName(QStringLiteral("mnuCopy"));
  copy->setToolTip(QStringLiteral("コピー"));
  copy->setShortcut(QKeySequence::Copy);
  // Adding the action to the window itself at the next line, with a window-wide context, lets the
  // copy shortcut work while the popup menu is closed.
  copy->setShortcutContext(Qt::WindowShortcut);
  addAction(copy);
  popField->addSeparator();
  QAction* sel = popField->addAction(QStringLiteral("SELECT文生成"));
  sel->setObjectName(QStringLiteral("mnuCopySelect"));
  mnuCopyInsert = popField->addAction(QStringLiteral("INSERT文生成"));
  mnuCopyInsert->setObjectName(QStringLiteral("mnuCopyInsert"));
  mnuCopyUpdate = popField->addAction(QStringLiteral("UPDATE文生成"));
  mnuCopyUpdate->setObjectName(QStringLiteral("mnuCopyUpdate"));
  connect(copy, &QAction::triggered, this, [this] { ui::guarded([this] { mnuCopyClick(); }); });
  connect(sel, &QAction::triggered, this, [this] { ui::guarded([this] { mnuCopySelectClick(); }); });
  connect(mnuCopyInsert, &QAction::triggered, this, [this] { ui::guarded([this] { mnuCopyInsertClick(); }); });
  connect(mnuCopyUpdate, &QAction::triggered, this, [this] { ui::guarded([this] { mnuCopyUpdateClick(); }); });
  auto* btnCopy = new QToolButton(this);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnCopy->setText(QStringLiteral("コピー(&C)"));
  btnCopy->setIcon(app::ActionImage(21));
  btnCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Clicking the button body runs plain Copy, while its arrow opens popField with the statement
  // commands.
  btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
  btnCopy->setMenu(popField);
  btnCopy->setFocusPolicy(Qt::NoFocus);
  connect(btnCopy, &QToolButton::clicked, this, [this] { ui::guarded([this] { mnuCopyClick(); }); });
  tolCmd->addWidget(btnCopy);
  QAction* exit = tolCmd->addAction(app::ActionImage(42), QStringLiteral("終了(&X)"));
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
  header->addWidget(tolCmd);
  auto* tolOption = new QToolBar(this);
  tolOption->setObjectName(QStringLiteral("tolOption"));
  // Toggling any of the kind buttons calls ShowTables, which reloads the list with the new kind
  // filter.
  const ObjectKindButtons kinds = AddObjectKindButtons(tolOption, this, [this] { ShowTables(); });
  btnTable = kinds.Table;
  btnView = kinds.View;
  btnSynonym = kinds.Synonym;
  cmbOwner = new TkxComboBox(this);
  cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
  cmbOwner->setEditable(false);
  cmbOwner->setMinimumWidth(120);
  tolOption->addWidget(cmbOwner);
  // activated fires only on a user choice, so the programmatic index changes in ShowWindow do not
  // reload the list by themselves.
  connect(cmbOwner, qOverload<int>(&QComboBox::activated), this,
          [this] { ui::guarded([this] { ShowTables(); }); });
  header->addWidget(tolOption, 1);
  lay->addLayout(header);

  auto* spl1 = new QSplitter(Qt::Horizontal, this);
  spl1->setObjectName(QStringLiteral("spl1"));
  auto* left = new QWidget(spl1);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(0);
  auto* findTable = new QHBoxLayout;
  findTable->addWidget(new QLabel(QStringLiteral("検索"), left));
  txtFindTable = new TkxStrEdit(left);
  txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
  findTable->addWidget(txtFindTable, 1);
  ll->addLayout(findTable);
  lstTable = new QListWidget(left);
  lstTable->setObjectName(QStringLiteral("lstTable"));
  lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstTable->setSortingEnabled(true);
  lstTable->setMinimumWidth(30);
  lstTable->setContextMenuPolicy(Qt::CustomContextMenu);
  ll->addWidget(lstTable, 1);
  auto* pnlColumn = new QWidget(spl1);
  pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
  auto* cl = new QVBoxLayout(pnlColumn);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(0);
  txtFindColumn = new TkxStrEdit(pnlColumn);
  txtFindColumn->setObjectName(QStringLiteral("txtFindColumn"));
  cl->addWidget(txtFindColumn);
  lstColumn = new TkxListView(pnlColumn);
  lstColumn->setObjectName(QStringLiteral("lstColumn"));
  lstColumn->setColumnCount(3);
  lstColumn->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("型"), QString()});
  // The hidden third column holds each column's comment, which the itemClicked handler below shows
  // as a tooltip.
  lstColumn->setColumnHidden(2, true);
  lstColumn->setColumnWidth(0, 111);
  lstColumn->setColumnWidth(1, 112);
  lstColumn->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstColumn->setRootIsDecorated(false);
  lstColumn->setContextMenuPolicy(Qt::CustomContextMenu);
  cl->addWidget(lstColumn, 1);
  lay->addWidget(spl1, 1);
  // Extra width goes to the column panel, while the table list keeps the width set by
  // LoadWindowLayout.
  spl1->setStretchFactor(1, 1);

  // Both lists share one popup. The right-clicked list becomes FActive before the menu opens, so
  // Copy acts on the list the menu was opened over, and the event filter also tracks focus
  // changes.
  for (QWidget* l : {static_cast<QWidget*>(lstTable), static_cast<QWidget*>(lstColumn)}) {
    connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& p) {
      FActive = l;
      popField->popup(l->mapToGlobal(p));
    });
    l->installEventFilter(this);
  }
  txtFindTable->installEventFilter(this);
  txtFindColumn->installEventFilter(this);
  // Each change of table selection rebuilds the column list, so ShowTables and selectTable block
  // lstTable's signals to avoid reloading columns midway.
  connect(lstTable, &QListWidget::itemSelectionChanged, this, [this] { ui::guarded([this] { ShowColumns(); }); });
  connect(lstColumn, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
    // a non-empty comment becomes the hint over the column list
    if (it && !it->text(2).isEmpty()) lstColumn->setToolTip(it->text(2));
  });
  // Until a list gets focus or a context menu, Copy copies table names.
  FActive = lstTable;
}

TfrmField::~TfrmField() { SaveWindowLayout(); }

// Returns null when the owner has no window yet or when owner or its widget is null; nothing is
// created here.
TfrmField* TfrmField::FieldWindow(IObjectListWindow* owner) {
  if (!owner || !owner->Self()) return nullptr;
  return owner->Self()->findChild<TfrmField*>(QStringLiteral("frmField"), Qt::FindDirectChildrenOnly);
}

// Steps: reuse or create the window (layout is loaded only on creation), list the owner's users
// sorted, pick the login user and then TableSchema when it differs, load tables and try to select
// TableName. If TableName is not found, PUBLIC is tried and then the login user again. For
// example, with an empty schema and a name found only among public synonyms, the second ShowTables
// lists PUBLIC and selects it there.
TfrmField* TfrmField::ShowWindow(IObjectListWindow* owner, const QString& TableSchema, const QString& TableName) {
  if (!owner || !owner->Self()) return nullptr;
  ui::WaitCursor wait;
  TfrmField* w = FieldWindow(owner);
  if (!w) {
    w = new TfrmField(owner->Self());
    w->LoadWindowLayout();
  }
  QStringList users;
  owner->Self()->GetUser(users, true);
  users.sort();
  {
    // The combo is cleared and refilled here, and the blocker keeps its signals quiet until the
    // schema is settled and ShowTables runs once at the end.
    const QSignalBlocker block(w->cmbOwner);
    w->cmbOwner->clear();
    w->cmbOwner->addItems(users);
    const QString me = owner->UserName();
    // MatchFixedString compares without case. When the name is not in the list, findText gives -1
    // and the combo is left with no current item, so currentText is empty.
    w->cmbOwner->setCurrentIndex(w->cmbOwner->findText(me, Qt::MatchFixedString));
    if (!TableSchema.isEmpty() && TableSchema != w->cmbOwner->currentText())
      w->cmbOwner->setCurrentIndex(w->cmbOwner->findText(TableSchema, Qt::MatchFixedString));
  }
  w->ShowTables();
  if (!TableName.isEmpty() && !w->selectTable(TableName)) {
    // the name may be a public synonym, else it is the user's own
    const QSignalBlocker block(w->cmbOwner);
    w->cmbOwner->setCurrentIndex(w->cmbOwner->findText(QStringLiteral("PUBLIC"), Qt::MatchFixedString));
    w->ShowTables();
    // When the name is in neither schema, the list falls back to the login user's objects with
    // none selected.
    if (!w->selectTable(TableName)) {
      w->cmbOwner->setCurrentIndex(w->cmbOwner->findText(owner->UserName(), Qt::MatchFixedString));
      w->ShowTables();
    }
  }
  w->show();
  w->raise();
  w->lstTable->setFocus();
  // The current item is either the row selectTable chose or row 0 made current without selection
  // by ShowTables. If it was already selected, setSelected emits no change, so ShowColumns is
  // called directly to fill the columns.
  if (w->lstTable->count() > 0 && w->lstTable->currentItem()) {
    w->lstTable->currentItem()->setSelected(true);
    w->ShowColumns();
  }
  return w;
}

// Finds the first item equal to name ignoring case and makes it the only selected and current row.
// Signals are blocked, so no column reload happens here; returns false when no item matches.
bool TfrmField::selectTable(const QString& name) {
  for (int i = 0; i < lstTable->count(); ++i) {
    if (lstTable->item(i)->text().compare(name, Qt::CaseInsensitive) != 0) continue;
    const QSignalBlocker block(lstTable);
    lstTable->clearSelection();
    lstTable->setCurrentRow(i);
    lstTable->item(i)->setSelected(true);
    return true;
  }
  return false;
}

bool TfrmField::event(QEvent* e) {
  // The reload event refreshes the table list, which also clears the column list, and is reported
  // as handled.
  if (e->type() == ui::WM_RELOAD) {
    ui::guarded([this] { ShowTables(); });
    return true;
  }
  return QWidget::event(e);
}

bool TfrmField::eventFilter(QObject* o, QEvent* e) {
  // Focus entering either list records it as the target of plain Copy.
  if (e->type() == QEvent::FocusIn && (o == lstTable || o == lstColumn)) FActive = static_cast<QWidget*>(o);
  if (e->type() == QEvent::FocusIn && (o == txtFindTable || o == txtFindColumn))
    static_cast<TkxStrEdit*>(o)->SetCharCase(kxOption.UseLowerName ? ecNormal : ecUpperCase);
  if (e->type() == QEvent::KeyPress && (o == txtFindTable || o == txtFindColumn)) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Enter reruns the matching search with the box's text as the filter. Returning true consumes
    // the key, so it goes no further.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::guarded([this, o] {
        if (o == txtFindTable) ShowTables();
        else ShowColumns();
      });
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TfrmField::closeEvent(QCloseEvent* e) {
  // closing only hides: the window lives as long as its connection
  e->ignore();
  hide();
}

// Reads the objects of the chosen schema with the three kind toggles and the table filter, and
// stores each type number in the item's UserRole, which ShowColumns uses to tell synonyms apart.
// Row 0 becomes current without being selected, so the column list stays empty until the user or
// ShowWindow selects a table.
void TfrmField::ShowTables() {
  ui::WaitCursor wait;
  const QSignalBlocker block(lstTable);
  lstTable->clear();
  lstColumn->clear();
  const std::vector<FieldObject> objects =
      ReadFieldObjects(*FQuery, cmbOwner->currentText(), btnTable->isChecked(), btnView->isChecked(),
                       btnSynonym->isChecked(), txtFindTable->text());
  for (const FieldObject& o : objects) {
    auto* it = new QListWidgetItem(app::MainImage(o.TypeNo), o.Name);
    it->setData(Qt::UserRole, o.TypeNo);
    lstTable->addItem(it);
  }
  if (lstTable->count() > 0) lstTable->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Names come in the list's sorted order, and the copy commands pass them on in that order.
QStringList TfrmField::selectedTables() const {
  QStringList out;
  for (int i = 0; i < lstTable->count(); ++i)
    if (lstTable->item(i)->isSelected()) out << lstTable->item(i)->text();
  return out;
}

// An empty selection leaves the column list as it is. Otherwise columns of each selected table are
// read with its synonym flag, the server version and the column filter, and their captions are
// appended in table order. For example, with two tables selected, several is true and captions are
// built for the multi-table case, and INSERT and UPDATE are disabled.
void TfrmField::ShowColumns() {
  const QStringList tables = selectedTables();
  if (tables.isEmpty()) return;
  ui::WaitCursor wait;
  lstColumn->clear();
  const bool several = tables.size() > 1;
  for (int i = 0; i < lstTable->count(); ++i) {
    const QListWidgetItem* t = lstTable->item(i);
    if (!t->isSelected()) continue;
    const std::vector<FieldColumn> cols =
        ReadFieldColumns(*FQuery, cmbOwner->currentText(), t->text(), t->data(Qt::UserRole).toInt() == otSynonym,
                         FOwner->DBVer(), txtFindColumn->text());
    for (const FieldColumn& c : cols) {
      auto* it = new QTreeWidgetItem(lstColumn);
      it->setText(0, FieldColumnCaption(t->text(), c.Name, several));
      it->setText(1, c.TypeText);
      it->setText(2, c.Comment);
      // Columns reported as keys get the key icon in the name column.
      if (c.Key) it->setIcon(0, app::MainImage(46));
    }
  }
  mnuCopyInsert->setEnabled(tables.size() == 1);
  mnuCopyUpdate->setEnabled(tables.size() == 1);
}

QStringList TfrmField::selectedColumnCaptions() const {
  QStringList out;
  for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
    if (lstColumn->topLevelItem(i)->isSelected()) out << lstColumn->topLevelItem(i)->text(0);
  return out;
}

// Each alias starts as the table name and is stored trimmed of white space. Cancel on any table
// returns false at once, and the caller then copies nothing.
bool TfrmField::askAliases(std::vector<FieldTable>& tables) const {
  for (FieldTable& t : tables) {
    QString alias = t.Name;
    if (!InputQueryWithChecks(QStringLiteral("別名の指定"), t.Name + QStringLiteral(" の別名を指定して下さい。"), alias))
      return false;
    t.Alias = TrimWhite(alias);
  }
  return true;
}

// The prefix depends on the chosen schema and the connection's login user, both passed to
// FieldOwnerPrefix.
QString TfrmField::ownerPrefix() const {
  return FieldOwnerPrefix(cmbOwner->currentText(), FOwner->dbsMain().params().value(QStringLiteral("User_Name")));
}

// With the table list active, the selected names are copied. With the column list active, the
// selected captions are copied, and aliases are asked only when more than one table is selected;
// with one table an empty table vector is passed.
void TfrmField::mnuCopyClick() {
  if (FActive == lstTable) {
    QApplication::clipboard()->setText(FieldTableNames(selectedTables()));
  } else if (FActive == lstColumn) {
    std::vector<FieldTable> tables;
    for (const QString& t : selectedTables()) tables.push_back({t, QString()});
    if (tables.size() > 1 && !askAliases(tables)) return;
    QApplication::clipboard()->setText(FieldColumnList(selectedColumnCaptions(), tables.size() > 1 ? tables : std::vector<FieldTable>{}));
  }
}

// Needs at least one selected table. Aliases are asked only for several tables, and the skeleton
// uses the owner prefix, the tables and the selected column captions before FormatSQL lays it out.
void TfrmField::mnuCopySelectClick() {
  std::vector<FieldTable> tables;
  for (const QString& t : selectedTables()) tables.push_back({t, QString()});
  if (tables.empty()) return;
  if (tables.size() > 1 && !askAliases(tables)) return;
  QApplication::clipboard()->setText(FormatSQL(FieldSelectSkeleton(ownerPrefix(), tables, selectedColumnCaptions())));
}

// Runs only for exactly one selected table and takes its name from the current item. ShowColumns
// disables this command in the other cases, and this check also covers a shortcut or a stale menu.
void TfrmField::mnuCopyInsertClick() {
  const QStringList tables = selectedTables();
  if (tables.size() != 1 || !lstTable->currentItem()) return;
  QApplication::clipboard()->setText(
      FormatSQL(FieldInsertSkeleton(ownerPrefix(), lstTable->currentItem()->text(), selectedColumnCaptions())));
}

void TfrmField::mnuCopyUpdateClick() {
  const QStringList tables = selectedTables();
  if (tables.size() != 1 || !lstTable->currentItem()) return;
  QApplication::clipboard()->setText(
      FormatSQL(FieldUpdateSkeleton(ownerPrefix(), lstTable->currentItem()->text(), selectedColumnCaptions())));
}

// Called once, just after ShowWindow creates the window. When a saved state is read, the window is
// placed so the mouse pointer sits one title bar height inside its top-left corner, and it then
// takes the saved size. The table panel width is restored with a floor of 30, the list's minimum
// width.
void TfrmField::LoadWindowLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kFieldKey, true)) return;
  if (ReadWindowState(this, reg)) {
    // opens at the mouse pointer
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(QCursor::pos() - QPoint(caption, caption));
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
  }
  lstTable->parentWidget()->resize(std::max(30, reg.GetInteger(QStringLiteral("TableWidth"), lstTable->width())),
                                   lstTable->parentWidget()->height());
  reg.CloseKey();
}

// Runs from the destructor and writes the window state plus the table list width that
// LoadWindowLayout reads back.
void TfrmField::SaveWindowLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kFieldKey, true)) return;
  WriteWindowState(this, reg, true);
  reg.WriteInteger(QStringLiteral("TableWidth"), lstTable->width());
  reg.CloseKey();
}

}  // namespace kx::sqlexec
