/*
 * Shows the workspace, a saved list of database objects, as a pane from which objects are opened.
 * One item model feeds a list view for the icon and list styles and a tree view for the detail
 * style, stacked so only one shows. Both share the list's selection model, so a selection survives
 * a style change. Each change calls LoadWorkSpace, edits the global WorkSpace list, calls
 * SaveWorkSpace and asks the main window to show the workspace again. Selected rows are matched
 * back to entries by type, name, schema and connection, because the model is sorted by title.
 */
#include "app/workspacepane.h"

#include <QAction>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxoption.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {
// Model columns; only the title is editable, and the title item also holds the object type under
// TypeRole.
enum Col { cTitle = 0, cName = 1, cSchema = 2, cConnect = 3 };
constexpr int TypeRole = Qt::UserRole + 1;

// First WorkSpace index whose type, name, schema and connection all match exactly, or -1; the
// title plays no part.
int findEntry(int type, const QString& name, const QString& schema, const QString& connect) {
  for (int i = 0; i < WorkSpace.size(); ++i) {
    const TkxWorkSpace& w = WorkSpace[i];
    if (w.ObjectType == type && w.ObjectName == name && w.Schema == schema && w.Connect == connect)
      return i;
  }
  return -1;
}
}  // namespace

TkxWorkSpacePane::TkxWorkSpacePane(TfrmMain* main) : QWidget(main), main_(main) {
  setObjectName(QStringLiteral("lstWorkSpace"));
  setMinimumSize(1, 1);
  model_ = new QStandardItemModel(0, 4, this);
  model_->setHorizontalHeaderLabels({QStringLiteral("タイトル"), QStringLiteral("オブジェクト名"),
                                     QStringLiteral("スキーマ"), QStringLiteral("データベース")});
  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setResizeMode(QListView::Adjust);
  list_->setWrapping(true);
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  tree_->setRootIsDecorated(false);
  // Sharing the list's selection model lets SelectedRows read list_ whichever view is showing.
  tree_->setSelectionModel(list_->selectionModel());
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSortingEnabled(false);
  tree_->header()->resizeSection(0, 200);
  for (int c = 1; c < 4; ++c) tree_->header()->resizeSection(c, 160);
  list_->setMinimumSize(1, 1);
  tree_->setMinimumSize(1, 1);
  stack_ = new QStackedWidget(this);
  stack_->setMinimumSize(1, 1);
  stack_->addWidget(list_);
  stack_->addWidget(tree_);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(stack_);
  setToolTip(QString());
  setStatusTip(QStringLiteral("頻繁に利用するオブジェクトを登録する事で、すばやくオブジェクト情報を参照できます。"));

  // Both the views and their viewports are filtered, since drags arrive at the viewport and keys
  // at the view.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(tree_)}) {
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
    v->setDragEnabled(false);
    v->setDropIndicatorShown(false);
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& pos) {
      // The enabled and checked states are refreshed for the current selection before the popup
      // opens.
      UpdatePopup();
      pop_->popup(v->viewport()->mapToGlobal(pos));
    });
    connect(v, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { OpenSelected(-1); }); });
  }
  connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
    // Changes made while Refill fills the model, and changes to other columns, do not count as
    // edits.
    if (refilling_ || it->column() != cTitle) return;
    ui::guarded([&] { Edited(it->row(), it->text()); });
  });
  buildPopup();
  SetViewStyle(vsSmallIcon);
}

// The icon, small-icon and list styles use the list view; any other style, such as vsReport, shows
// the tree with its columns. UpdatePopup checks style_.
void TkxWorkSpacePane::SetViewStyle(int style) {
  style_ = style;
  switch (style) {
    case vsIcon:
      list_->setViewMode(QListView::IconMode);
      list_->setIconSize(QSize(32, 32));
      stack_->setCurrentWidget(list_);
      break;
    case vsSmallIcon:
      list_->setViewMode(QListView::IconMode);
      list_->setIconSize(QSize(16, 16));
      list_->setFlow(QListView::LeftToRight);
      list_->setMovement(QListView::Static);
      stack_->setCurrentWidget(list_);
      break;
    case vsList:
      list_->setViewMode(QListView::ListMode);
      list_->setFlow(QListView::TopToBottom);
      list_->setIconSize(QSize(16, 16));
      stack_->setCurrentWidget(list_);
      break;
    default:
      stack_->setCurrentWidget(tree_);
      break;
  }
}

QAbstractItemView* TkxWorkSpacePane::CurrentView() const {
  return stack_->currentWidget() == tree_ ? static_cast<QAbstractItemView*>(tree_)
                                          : static_cast<QAbstractItemView*>(list_);
}

// Rebuilds the model from WorkSpace after LoadWorkSpace, leaving out entries whose connection is
// not among openKeys. refilling_ keeps itemChanged from saving titles while rows are added.
void TkxWorkSpacePane::Refill(const QStringList& openKeys) {
  refilling_ = true;
  model_->removeRows(0, model_->rowCount());
  LoadWorkSpace();
  for (const TkxWorkSpace& w : WorkSpace) {
    if (!openKeys.contains(w.Connect)) continue;
    QList<QStandardItem*> row;
    auto* title = new QStandardItem(app::MainImage(w.ObjectType), w.Title);
    title->setData(w.ObjectType, TypeRole);
    title->setEditable(true);
    row << title;
    for (const QString& s : {w.ObjectName, w.Schema, w.Connect}) {
      auto* it = new QStandardItem(s);
      it->setEditable(false);
      row << it;
    }
    model_->appendRow(row);
  }
  // Rows end up in title order, so model row numbers differ from WorkSpace indexes.
  model_->sort(cTitle, Qt::AscendingOrder);
  refilling_ = false;
}

// A snapshot in model row order, so a row number from SelectedRows picks the matching item.
QList<TkxWorkSpacePane::Item> TkxWorkSpacePane::Items() const {
  QList<Item> out;
  for (int r = 0; r < model_->rowCount(); ++r) {
    Item it;
    it.Title = model_->item(r, cTitle)->text();
    it.ObjectType = model_->item(r, cTitle)->data(TypeRole).toInt();
    it.ObjectName = model_->item(r, cName)->text();
    it.Schema = model_->item(r, cSchema)->text();
    it.Connect = model_->item(r, cConnect)->text();
    out << it;
  }
  return out;
}

// Rows whose title cell is selected, in ascending order.
QList<int> TkxWorkSpacePane::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedRows(0)) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TkxWorkSpacePane::SelectRows(const QList<int>& rows) {
  list_->selectionModel()->clearSelection();
  for (int r : rows)
    list_->selectionModel()->select(model_->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TkxWorkSpacePane::OpenSelected(int openMode) {
  // -1 means the configured default open mode.
  const int mode = openMode < 0 ? static_cast<int>(kxOption.OpenMode) : openMode;
  const QList<Item> items = Items();
  for (int r : SelectedRows()) {
    const Item& it = items[r];
    // Entries whose connection has no window are skipped.
    IObjectListWindow* l = main_->GetDBForm(it.Connect);
    if (!l) continue;
    try {
      l->OpenObject(it.ObjectType, it.Schema, it.ObjectName, mode, true, 0);
    } catch (const EAbort&) {
      // A window already open for the object was brought forward.
    }
  }
}

void TkxWorkSpacePane::OpenSelectedDataTop() {
  const QList<Item> items = Items();
  for (int r : SelectedRows()) {
    const Item& it = items[r];
    IObjectListWindow* l = main_->GetDBForm(it.Connect);
    if (!l) continue;
    // The count is asked once for each selected entry, and cancelling also stops the remaining
    // entries.
    ui::ModalRequest q;
    q.kind = ui::ModalRequest::Kind::InputQuery;
    q.caption = ui::applicationTitle();
    q.text = QStringLiteral("レコード件数");
    q.value = QString::number(kxOption.DefTopRecord);
    q.checkCaptions = {QStringLiteral("既定値にする")};
    q.checks = {false};
    q.isNumber = true;
    q.allowMinus = false;
    if (ui::show(q) != ui::IDOK) return;
    QString v = q.value.trimmed();
    // A blank or unparsable answer opens with 0. When the box is checked, a positive count becomes
    // the new default, e.g. 500 sets DefTopRecord to 500, while 0 leaves it unchanged.
    if (v.isEmpty()) v = QStringLiteral("0");
    bool ok = false;
    const int n = v.toInt(&ok);
    const int top = ok ? n : 0;
    if (!q.checks.isEmpty() && q.checks[0] && top > 0) kxOption.DefTopRecord = top;
    try {
      l->OpenObject(it.ObjectType, it.Schema, it.ObjectName, omData, true, top);
    } catch (const EAbort&) {
    }
  }
}

void TkxWorkSpacePane::ExecSelected() {
  const QList<Item> items = Items();
  for (int r : SelectedRows()) {
    const Item& it = items[r];
    IObjectListWindow* l = main_->GetDBForm(it.Connect);
    if (!l) continue;
    try {
      app::RunExecProc(l, it.Schema, it.ObjectName, it.ObjectType);
    } catch (const EAbort&) {
    }
  }
}

// The model snapshot is taken before LoadWorkSpace. Each row is matched by content through
// findEntry, so one removal cannot shift the match for the next row.
void TkxWorkSpacePane::DeleteSelected() {
  const QList<Item> items = Items();
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  LoadWorkSpace();
  for (int r : rows) {
    const Item& it = items[r];
    const int i = findEntry(it.ObjectType, it.ObjectName, it.Schema, it.Connect);
    if (i >= 0) WorkSpace.removeAt(i);
  }
  // The workspace is saved and shown again once, after all removals.
  SaveWorkSpace();
  main_->ShowWorkSpace(nullptr);
}

// Starts in-place editing of the first selected title; the committed text arrives through
// itemChanged and Edited.
void TkxWorkSpacePane::RenameSelected() {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  QAbstractItemView* v = CurrentView();
  const QModelIndex idx = model_->index(rows.first(), cTitle);
  v->setCurrentIndex(idx);
  v->edit(idx);
}

// Stores a new title in the matching entry. A row out of range, an entry no longer stored or an
// unchanged title saves nothing.
void TkxWorkSpacePane::Edited(int row, const QString& text) {
  if (row < 0 || row >= model_->rowCount()) return;
  const int type = model_->item(row, cTitle)->data(TypeRole).toInt();
  const QString name = model_->item(row, cName)->text();
  const QString schema = model_->item(row, cSchema)->text();
  const QString connect = model_->item(row, cConnect)->text();
  LoadWorkSpace();
  const int i = findEntry(type, name, schema, connect);
  if (i < 0 || WorkSpace[i].Title == text) return;
  WorkSpace[i].Title = text;
  SaveWorkSpace();
}

// Adds each object not yet in the workspace for that connection, titled "name (schema)", e.g.
// ORDERS (SALES). It saves and redisplays only if something was added, which is also the return
// value.
bool TkxWorkSpacePane::DropObjects(const QString& connectionKey, const QList<ObjectListItem>& objects) {
  LoadWorkSpace();
  bool added = false;
  for (const ObjectListItem& o : objects) {
    if (findEntry(o.ObjectType, o.ObjectName, o.Schema, connectionKey) >= 0) continue;
    TkxWorkSpace w;
    w.ObjectType = o.ObjectType;
    w.ObjectName = o.ObjectName;
    w.Schema = o.Schema;
    w.Connect = connectionKey;
    w.Title = o.ObjectName + QStringLiteral(" (") + o.Schema + QStringLiteral(")");
    WorkSpace.append(w);
    added = true;
  }
  if (added) {
    SaveWorkSpace();
    main_->ShowWorkSpace(nullptr);
  }
  return added;
}

bool TkxWorkSpacePane::eventFilter(QObject* o, QEvent* e) {
  // Finds the object window whose list widget is the drag source or contains it; drags from
  // anywhere else are refused.
  auto sourceList = [this](QObject* src) -> IObjectListWindow* {
    if (!src) return nullptr;
    for (IObjectListWindow* l : main_->ObjectWindows()) {
      QWidget* w = l->ObjectListWidget();
      if (w && (src == w || w->isAncestorOf(qobject_cast<QWidget*>(src)))) return l;
    }
    return nullptr;
  };
  switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* de = static_cast<QDragMoveEvent*>(e);
      if (sourceList(de->source())) de->acceptProposedAction();
      else de->ignore();
      // Drag events are consumed whether accepted or not, so the views' own drag handling never
      // sees them.
      return true;
    }
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      IObjectListWindow* l = sourceList(de->source());
      if (!l) return true;
      de->acceptProposedAction();
      // Adds the source window's selected objects under that window's connection key.
      ui::guarded([&] { DropObjects(l->ConnectionKey(), l->SelectedObjects()); });
      return true;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(e);
      // While a caption is edited the keys go to the editor, not here.
      if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        ui::guarded([this] { OpenSelected(-1); });
        return true;
      }
      if (ke->key() == Qt::Key_Delete) {
        ui::guarded([this] { DeleteSelected(); });
        return true;
      }
      break;
    }
    default:
      break;
  }
  // Other events, including other keys, go on to the normal handling.
  return QWidget::eventFilter(o, e);
}

// UpdatePopup finds the actions by these object names, so the names here and there must match.
void TkxWorkSpacePane::buildPopup() {
  pop_ = new QMenu(this);
  pop_->setObjectName(QStringLiteral("popWorkSpace"));
  auto add = [this](const char* name, const QString& text, std::function<void()> fn) {
    QAction* a = pop_->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
    return a;
  };
  add("mnuWorkSpaceOpenDefine", QStringLiteral("定義情報を開く(&O)"), [this] { OpenSelected(omDefine); });
  add("mnuWorkSpaceOpenSource", QStringLiteral("ソースを開く(&S)"), [this] { OpenSelected(omSource); });
  add("mnuWorkSpaceOpenData", QStringLiteral("データを開く(&T)"), [this] { OpenSelected(omData); });
  add("mnuWorkSpaceOpenDataTop", QStringLiteral("データを開く(件数指定)(&M)"), [this] { OpenSelectedDataTop(); });
  add("mnuWorkSpaceExec", QStringLiteral("実行(&E)"), [this] { ExecSelected(); });
  add("mnuWorkSpaceRename", QStringLiteral("名前の変更(&R)"), [this] { RenameSelected(); });
  pop_->addSeparator();
  add("mnuWorkSpaceDelete", QStringLiteral("ワークスペースからオブジェクトを削除する(&D)"), [this] { DeleteSelected(); });
  pop_->addSeparator();
  QMenu* align = pop_->addMenu(QStringLiteral("表示位置(&A)"));
  align->menuAction()->setObjectName(QStringLiteral("mnuWorkSpaceAlign"));
  // The group makes the four sides exclusive. A choice is only emitted as alignRequested, with 1
  // top, 2 bottom, 3 left and 4 right; the check marks come from the "align" property in
  // UpdatePopup.
  auto* grp = new QActionGroup(this);
  const struct {
    const char* name;
    const char* text;
    int side;
  } sides[] = {{"mnuWorkSpaceTop", "上(&T)", 1},
               {"mnuWorkSpaceBottom", "下(&B)", 2},
               {"mnuWorkSpaceLeft", "左(&L)", 3},
               {"mnuWorkSpaceRight", "右(&R)", 4}};
  for (const auto& s : sides) {
    QAction* a = align->addAction(QString::fromUtf8(s.text));
    a->setObjectName(QString::fromLatin1(s.name));
    a->setCheckable(true);
    grp->addAction(a);
    const int side = s.side;
    connect(a, &QAction::triggered, this, [this, side] {
      ui::guarded([&] { emit alignRequested(side); });
    });
  }
  const struct {
    const char* name;
    const char* text;
    int style;
  } views[] = {{"mnuWorkSpaceSmallIcon", "表示 - 小アイコン(&U)", vsSmallIcon},
               {"mnuWorkSpaceIcon", "表示 - アイコン(&I)", vsIcon},
               {"mnuWorkSpaceReport", "表示 - 一覧(&L)", vsList},
               {"mnuWorkSpaceList", "表示 - 詳細(&V)", vsReport}};
  // Checks for these come from style_ in UpdatePopup, which pairs each name with the same style as
  // this table does.
  for (const auto& v : views) {
    QAction* a = pop_->addAction(QString::fromUtf8(v.text));
    a->setObjectName(QString::fromLatin1(v.name));
    a->setCheckable(true);
    const int style = v.style;
    connect(a, &QAction::triggered, this, [this, style] { SetViewStyle(style); });
  }
  // The states are refreshed on every show, not only through the context-menu request.
  connect(pop_, &QMenu::aboutToShow, this, [this] { UpdatePopup(); });
}

void TkxWorkSpacePane::UpdatePopup() {
  const QList<int> rows = SelectedRows();
  const bool sel = !rows.isEmpty();
  // The first selected row's object type decides the type-dependent actions; with no selection it
  // is -1, which enables none of them.
  const int type = sel ? model_->item(rows.first(), cTitle)->data(TypeRole).toInt() : -1;
  auto find = [this](const char* n) -> QAction* {
    // findChildren searches recursively, so the actions of the alignment submenu are found too.
    for (QAction* a : pop_->findChildren<QAction*>())
      if (a->objectName() == QLatin1String(n)) return a;
    return nullptr;
  };
  find("mnuWorkSpaceOpenDefine")->setEnabled(sel);
  find("mnuWorkSpaceOpenSource")->setEnabled(sel);
  const bool data = type == 45 || type == 47 || type == 61;
  find("mnuWorkSpaceOpenData")->setEnabled(data);
  find("mnuWorkSpaceOpenDataTop")->setEnabled(data);
  find("mnuWorkSpaceExec")->setEnabled(type >= 51 && type <= 54);
  find("mnuWorkSpaceRename")->setEnabled(sel);
  find("mnuWorkSpaceDelete")->setEnabled(sel);
  // Alignment is offered only while the pane is visible.
  if (QAction* al = find("mnuWorkSpaceAlign")) al->setEnabled(isVisible());
  const int side = property("align").toInt();
  find("mnuWorkSpaceTop")->setChecked(side == 1);
  find("mnuWorkSpaceBottom")->setChecked(side == 2);
  find("mnuWorkSpaceLeft")->setChecked(side == 3);
  find("mnuWorkSpaceRight")->setChecked(side == 4);
  find("mnuWorkSpaceSmallIcon")->setChecked(style_ == vsSmallIcon);
  find("mnuWorkSpaceIcon")->setChecked(style_ == vsIcon);
  find("mnuWorkSpaceReport")->setChecked(style_ == vsList);
  find("mnuWorkSpaceList")->setChecked(style_ == vsReport);
}

}  // namespace kx
