/*
 * Runs a window that lists a connection's tablespaces, rollback segments, data files and
 * directories on four tab pages that share one list widget; placeList moves that list onto
 * whichever page is current. Reload builds the visible columns from the page's column table, runs
 * the page's query and turns each result row into cells through fillRow, which maps query fields
 * to column tags. The actions work on the selected rows in list order through the owner form, and
 * most of them reload afterwards. Column widths and visibility are kept per page in memory and
 * persisted to the registry by LoadLayout and SaveLayout.
 */
#include "admin/storage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::admin {
namespace {

const QString kStorageCaption = QStringLiteral("表領域情報 - ");
// Item data role for column 0 of data-file rows, which holds the owning tablespace name;
// Qt::UserRole on the same cell holds the page kind.
constexpr int kRoleTablespace = Qt::UserRole + 1;

// Both helpers do nothing when frmMain() returns null.
void storageLoop(int now, int max) {
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(now, max);
}
void storageDefMessage() {
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

// Cells of the list: usage as a bar, the rest as single-line text with the
// column's alignment; the row caption keeps the list's own drawing.
class StorageCellDelegate : public QStyledItemDelegate {
 public:
  // Parenting the delegate to the list makes the list its owner.
  StorageCellDelegate(TfrmStorage* w) : QStyledItemDelegate(w->lstObject), w_(w) {}
  // Column 0 uses the default drawing. Every other cell gets its background filled first, so the
  // bar or text never shows stale pixels.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == 0) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    const int page = w_->PageKind();
    const int tag = w_->ColumnTag(index.column());
    const bool selected = option.state & QStyle::State_Selected;
    QRect r = option.rect;
    p->save();
    p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    const QString text = index.data(Qt::DisplayRole).toString();
    // A column without a tag has ColumnTag -1, so it never matches the ratio tag.
    if (tag >= 0 && tag == StorageRatioTag(page)) {
      r.adjust(0, 2, 0, -2);
      p->fillRect(r, QColor(0xC0, 0xC0, 0xC0));
      r.adjust(0, 2, 0, -2);
      // Non-numeric or empty text gives a ratio of 0, so no blue bar is drawn.
      const double ratio = StrToFloatDefault(text, 0);
      // A QRect's right edge is inclusive, hence the -1. For example, width 200 and text "0.25"
      // give a blue bar exactly 50 pixels wide.
      r.setRight(r.left() + int(r.width() * ratio) - 1);
      if (r.width() > 0) p->fillRect(r, Qt::blue);
    } else {
      QColor colour = selected ? option.palette.highlightedText().color() : option.palette.text().color();
      // StorageAlertCell decides from the page, the tag and the shown text whether the value is
      // painted red instead of the normal text colour.
      if (StorageAlertCell(page, tag, text)) colour = Qt::red;
      p->setPen(colour);
      const QRect tr = r.adjusted(5, 0, -5, 0);
      const Qt::Alignment align =
          (w_->lstObject->ColumnAlignment(index.column()) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
      p->setFont(option.font);
      p->drawText(tr, int(align) | Qt::TextSingleLine, option.fontMetrics.elidedText(text, Qt::ElideRight, tr.width()));
    }
    p->restore();
  }

 private:
  TfrmStorage* w_;
};

// Leading and trailing blanks are trimmed; empty or unparsable text counts as 0.
double storageNumber(const QString& text) { return StrToFloatDefault(text.trimmed(), 0); }

}  // namespace

QString TfrmStorage::CaptionFor(IObjectListWindow* owner) {
  // With no owner, the caption is just the prefix.
  return kStorageCaption + (owner ? owner->ConnectionKey() : QString());
}

TfrmStorage* TfrmStorage::ShowWindow(IObjectListWindow* owner) {
  return ShowListWindow<TfrmStorage>(owner, owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr);
}

// Each page's column list starts as a copy of the StorageColumns defaults; LoadLayout later
// overwrites sizes and visibility from the registry.
TfrmStorage::TfrmStorage(QObject* owner, QWidget* parent)
    : TkxForm(owner, parent),
      FTBSCol(StorageColumns(spTablespaces)),
      FRBSCol(StorageColumns(spRollbackSegments)),
      FFILECol(StorageColumns(spDataFiles)),
      FDIRCol(StorageColumns(spDirectories)) {
  setObjectName(QStringLiteral("frmStorage"));
  resize(772, 240 + 60);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto makeAction = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return MakeListAction(this, name, caption, hint, image);
  };
  actNew = makeAction("actNew", QStringLiteral("新規(&N)"), QStringLiteral("新しいオブジェクトを作成します。"), spTablespaces);
  actOpen = makeAction("actOpen", QStringLiteral("開く(&O)"), QStringLiteral("選択中のオブジェクトを開きます。"), 17);
  actOutput = makeAction("actOutput", QStringLiteral("出力(&P)"), QStringLiteral("外部出力を行います。"), 36);
  actOutputExcel = makeAction("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), 44);
  actOutputClipboard = makeAction("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), 21);
  actScript = makeAction("actScript", QStringLiteral("スクリプト出力(&S)"),
                         QStringLiteral("選択したオブジェクトのスクリプトを出力します。"), 18);
  actScript->setToolTip(QStringLiteral("スクリプト出力"));
  actOnline = makeAction("actOnline", QStringLiteral("オンラインに構成変更"), QStringLiteral("オンラインに構成変更"), -1);
  actOffline = makeAction("actOffline", QStringLiteral("オフラインに構成変更"), QStringLiteral("オフラインに構成変更"), -1);
  actShrink = makeAction("actShrink", QStringLiteral("最適サイズに縮小"), QStringLiteral("最適サイズに縮小"), -1);
  actRefresh = makeAction("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"), 16);
  actDelete = makeAction("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("選択中のオブジェクトを削除します。"), 41);
  actExit = makeAction("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  actNew->setIcon(app::MainImage(spTablespaces));
  popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  actOutput->setMenu(popOutput);

  // Each handler is wrapped in ui::guarded, as are the other signal handlers in this window.
  auto on = [this](QAction* a, std::function<void()> fn) {
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
  };
  on(actNew, [this] { NewObject(); });
  on(actOpen, [this] { OpenSelected(); });
  on(actOutputExcel, [this] { ExcelOutput(); });
  on(actOutputClipboard, [this] { ClipboardOutput(); });
  on(actScript, [this] { ScriptOutput(); });
  on(actOnline, [this] { ChangeStatus(true); });
  on(actOffline, [this] { ChangeStatus(false); });
  on(actShrink, [this] { ShrinkSelected(); });
  on(actRefresh, [this] { Reload(this); });
  on(actDelete, [this] { DeleteSelected(); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);

  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QAction* a : {actNew, actOpen, actOutput, actDelete, actRefresh, actExit}) tolCmd->addAction(a);
  // InstantPopup makes the output button open its Excel and clipboard menu on any press, instead
  // of needing a separate arrow.
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
    b->setPopupMode(QToolButton::InstantPopup);
  tolCmd->addSeparator();
  auto* lblSize = new QLabel(QStringLiteral("\u3000サイズ "), this);
  lblSize->setObjectName(QStringLiteral("lblSize"));
  tolCmd->addWidget(lblSize);
  cmbSize = new QComboBox(this);
  cmbSize->setObjectName(QStringLiteral("cmbSize"));
  cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
  // KB is the starting unit. Because fillRow formats sizes in the chosen unit, picking another
  // unit reloads the list.
  cmbSize->setCurrentText(QStringLiteral("KB"));
  cmbSize->setFocusPolicy(Qt::NoFocus);
  connect(cmbSize, &QComboBox::activated, this, [this] { ui::guarded([this] { Reload(this); }); });
  tolCmd->addWidget(cmbSize);
  cmbDBName = AddDatabaseChooser(tolCmd, "lblDBName", QStringLiteral("\u3000データベース "));
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  lay->addWidget(tolCmd);

  pagStorage = new QTabWidget(this);
  pagStorage->setObjectName(QStringLiteral("pagStorage"));
  auto addPage = [this](const char* name, const QString& caption, int image) {
    return AddListPage(pagStorage, name, caption, image);
  };
  tabTBS = addPage("tabTBS", QStringLiteral("表領域"), spTablespaces);
  tabRBS = addPage("tabRBS", QStringLiteral("ロールバックセグメント"), spRollbackSegments);
  tabFile = addPage("tabFile", QStringLiteral("データファイル"), spDataFiles);
  tabDir = addPage("tabDir", QStringLiteral("ディレクトリ"), spDirectories);
  lay->addWidget(pagStorage, 1);

  // There is one list for all pages; placeList reparents it into the current tab.
  lstObject = new TkxListView(this);
  lstObject->setObjectName(QStringLiteral("lstObject"));
  lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
  lstObject->setItemDelegate(new StorageCellDelegate(this));
  // The event filter turns Return, Enter and Delete in the list into open and delete.
  lstObject->installEventFilter(this);
  connect(lstObject, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lstObject, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { OpenSelected(); }); });

  mnuObject = new QMenu(QStringLiteral("表領域情報(&O)"), this);
  mnuObject->setObjectName(QStringLiteral("mnuObject"));
  mnuObject->addAction(actNew);
  mnuObject->addAction(actOpen);
  // The output submenu reuses popOutput and takes its caption from actOutput.
  mnuObject->addMenu(popOutput)->setText(actOutput->text());
  for (QAction* a : {actScript, actOnline, actOffline, actShrink, actDelete}) mnuObject->addAction(a);
  mnuObject->addSeparator();
  mnuColList = mnuObject->addMenu(QStringLiteral("列表示"));
  mnuColList->setObjectName(QStringLiteral("mnuColList"));
  connect(lstObject, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { mnuObject->popup(lstObject->viewport()->mapToGlobal(p)); });

  // The leaving page keeps the widths its columns were dragged to.
  connect(pagStorage, &QTabWidget::currentChanged, this, [this] {
    ui::guarded([this] {
      // This has to run before FPage changes. storeColumnWidths writes into Columns(FPage) using
      // the FColTags of the columns still on screen.
      storeColumnWidths();
      FPage = PageKind();
      placeList();
      Reload(this);
    });
  });

  // The final cmbDBNameChange selects the owner connection, sets whether the directory tab is
  // visible, and does the first Reload.
  InitForm();
  CreateTaskButton();
  SetFormIcon(spTablespaces);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

// Any widget other than the three named tabs counts as the tablespace page.
int TfrmStorage::PageKind() const {
  QWidget* page = pagStorage->currentWidget();
  if (page == tabRBS) return spRollbackSegments;
  if (page == tabFile) return spDataFiles;
  if (page == tabDir) return spDirectories;
  return spTablespaces;
}

// Returns a reference to the member list, so edits through it persist until the next LoadLayout or
// SaveLayout.
QList<StorageColumn>& TfrmStorage::Columns(int page) {
  switch (page) {
    case spRollbackSegments: return FRBSCol;
    case spDataFiles: return FFILECol;
    case spDirectories: return FDIRCol;
    default: return FTBSCol;
  }
}

// FColTags maps each displayed column to its index in the page's column table; an out-of-range
// column yields -1.
int TfrmStorage::ColumnTag(int column) const { return column >= 0 && column < FColTags.size() ? FColTags[column] : -1; }

// Only data-file rows store this role, so other rows and a null item give an empty string.
QString TfrmStorage::RowTablespace(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRoleTablespace).toString() : QString();
}

// Walks the top-level items so the result follows row order on screen rather than the order in
// which rows were selected.
QList<QTreeWidgetItem*> TfrmStorage::selectedInOrder() const {
  QList<QTreeWidgetItem*> out;
  for (int i = 0; i < lstObject->topLevelItemCount(); ++i)
    if (lstObject->topLevelItem(i)->isSelected()) out << lstObject->topLevelItem(i);
  return out;
}

void TfrmStorage::storeColumnWidths() {
  // Widths are written only for columns whose tag is a valid index into the page's table.
  QList<StorageColumn>& cols = Columns(FPage);
  for (int c = 0; c < lstObject->columnCount() && c < FColTags.size(); ++c)
    if (FColTags[c] >= 0 && FColTags[c] < cols.size()) cols[FColTags[c]].size = lstObject->columnWidth(c);
}

void TfrmStorage::placeList() {
  QWidget* page = pagStorage->currentWidget();
  // Relies on each tab page having a QVBoxLayout; addWidget takes the list away from its previous
  // page.
  if (lstObject->parentWidget() != page) static_cast<QVBoxLayout*>(page->layout())->addWidget(lstObject, 1);
}

void TfrmStorage::UpdateActions() {
  const bool any = !lstObject->selectedItems().isEmpty();
  const int page = PageKind();
  actNew->setIcon(app::MainImage(page));
  for (QAction* a : {actOpen, actOutput, actOutputExcel, actOutputClipboard, actScript, actDelete}) a->setEnabled(any);
  // Online and offline are unavailable on the directory page, and shrink is offered only for
  // rollback segments.
  actOnline->setEnabled(any && page != spDirectories);
  actOffline->setEnabled(any && page != spDirectories);
  actShrink->setEnabled(any && page == spRollbackSegments);
}

void TfrmStorage::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    // The combo's item data holds the connection window pointer as a quintptr. A null pointer
    // leaves the current owner unchanged.
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  // With no owner, ver is 0, so the directory tab is hidden.
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  pagStorage->setTabVisible(pagStorage->indexOf(tabDir), ver >= 80000);
  // If the directory page is current when it becomes hidden, the view falls back to the tablespace
  // page; the switch also fires the tab's currentChanged handler.
  if (ver < 80000 && pagStorage->currentWidget() == tabDir) pagStorage->setCurrentWidget(tabTBS);
  FPage = PageKind();
  placeList();
  Reload(this);
}

void TfrmStorage::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  // When the refreshed list no longer has a current entry for this window, the window closes.
  if (cmbDBName->currentIndex() < 0) close();
}

// Builds a tag-to-text map per page and then fills only the displayed columns through FColTags, so
// hidden columns cost nothing. A missing field reads as empty. On rollback segments, fields 3 and
// 4 become the size, used and ratio cells for tags 3 to 5, and tags 9 to 13 take fields 8 to 12.
// On tablespaces, tag 6 comes from field 18 and tags 8 to 20 from fields 5 to 17.
void TfrmStorage::fillRow(QTreeWidgetItem* it, int page, const QStringList& f, const QString& unit) {
  auto field = [&](int i) { return i < f.size() ? f[i] : QString(); };
  QHash<int, QString> cell;  // by tag
  switch (page) {
    case spRollbackSegments: {
      const RollbackFigures r = RollbackCells(storageNumber(field(3)), storageNumber(field(4)), unit);
      cell = {{1, field(1)}, {2, field(2)}, {3, r.size}, {4, r.used}, {5, r.ratio}, {6, field(5)}, {7, field(6)}, {8, field(7)}};
      for (int t = 9; t <= 13; ++t) cell.insert(t, field(t - 1));
      break;
    }
    case spDataFiles: {
      const TablespaceFigures d = DataFileCells(storageNumber(field(2)), storageNumber(field(3)), storageNumber(field(4)), unit);
      cell = {{1, field(1)}, {2, d.size}, {3, d.maximum}, {4, d.used}, {5, d.ratio}, {6, d.free}, {7, field(5)}};
      // Kept so that open, delete and script actions on a data file can reach its tablespace.
      it->setData(0, kRoleTablespace, field(1));
      break;
    }
    case spDirectories: cell = {{1, field(1)}}; break;
    default: {
      const TablespaceFigures t = TablespaceCells(storageNumber(field(1)), storageNumber(field(2)), storageNumber(field(3)), unit);
      cell = {{1, t.size}, {2, t.maximum}, {3, t.used}, {4, t.ratio}, {5, t.free}, {6, field(18)}, {7, field(4)}};
      for (int tag = 8; tag <= 20; ++tag) cell.insert(tag, field(tag - 3));
      break;
    }
  }
  // Column 0 holds the caption set by Reload, so filling starts at column 1.
  for (int c = 1; c < FColTags.size(); ++c) {
    it->setText(c, cell.value(FColTags[c]));
    it->setTextAlignment(c, lstObject->ColumnAlignment(c) | Qt::AlignVCenter);
  }
}

// Order matters here: the list is moved and cleared, the columns and menu are rebuilt, and only
// then are the rows fetched. FColTags must be complete before fillRow runs.
void TfrmStorage::Reload(QObject*) {
  TfrmObject* obj = OwnerForm();
  if (!obj) return;
  ui::WaitCursor wait;
  setWindowTitle(CaptionFor(obj));
  SetTaskCaption(obj->ConnectionKey());
  const int page = PageKind();
  FPage = page;
  placeList();
  lstObject->clear();

  // Columns of the page from its table; the menu lists every one of them.
  const QList<StorageColumn>& cols = Columns(page);
  // When DBVerEx is not above 12010001, tablespace column 6 is left out of both the menu and the
  // list.
  const bool inMemory = obj->DBVerEx() > 12010001;
  mnuColList->clear();
  FColTags.clear();
  QStringList captions;
  for (int n = 0; n < cols.size(); ++n) {
    if (page == spTablespaces && n == 6 && !inMemory) continue;
    QAction* a = mnuColList->addAction(cols[n].name);
    a->setCheckable(true);
    a->setChecked(cols[n].visible);
    a->setData(n);
    // Column 0 stays checked and disabled, so the caption column can never be hidden.
    a->setEnabled(n != 0);
    // The menu's clear() deletes these actions on the next reload, and their connections go with
    // them. Toggling an action saves the current widths before rebuilding.
    connect(a, &QAction::triggered, this, [this, n, a] {
      ui::guarded([this, n, a] {
        Columns(PageKind())[n].visible = a->isChecked();
        storeColumnWidths();
        Reload(this);
      });
    });
    if (!cols[n].visible) continue;
    // Tablespace column 2 still appears in the menu, but it is not shown when DBVer is below
    // 80000.
    if (page == spTablespaces && n == 2 && obj->DBVer() < 80000) continue;
    FColTags << n;
    captions << cols[n].name;
  }
  lstObject->setColumnCount(int(captions.size()));
  lstObject->setHeaderLabels(captions);
  for (int c = 0; c < FColTags.size(); ++c) {
    const StorageColumn& col = cols[FColTags[c]];
    lstObject->setColumnWidth(c, col.size);
    lstObject->SetColumnAlignment(c, col.right ? Qt::AlignRight : Qt::AlignLeft);
    lstObject->headerItem()->setTextAlignment(c, (col.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }

  QString sql;
  switch (page) {
    case spRollbackSegments: sql = RollbackListQuery(); break;
    case spDataFiles: sql = DataFileListQuery(obj->DBVer()); break;
    case spDirectories: sql = DirectoryListQuery(); break;
    default: sql = TablespaceListQuery(obj->DBVer(), obj->DBVerEx()); break;
  }
  const QString unit = cmbSize->currentText();

  storageLoop(0, 0);
  // With the progress option on, each row is added and painted as soon as it is fetched. With it
  // off, painting is suspended and all rows are added in one batch.
  const bool progress = kxOption.Progress;
  if (!progress) lstObject->setUpdatesEnabled(false);
  // The destructor re-enables painting and resets the status text on every exit path, including
  // exceptions.
  struct Restore {
    TkxListView* list;
    ~Restore() {
      list->setUpdatesEnabled(true);
      storageDefMessage();
    }
  } restore{lstObject};
  QList<QTreeWidgetItem*> rows;
  auto flush = [&] {
    lstObject->addTopLevelItems(rows);
    rows.clear();
  };
  try {
    db::Query& q = obj->OpenSQL(sql);
    try {
      const int n = q.fieldCount();
      QStringList fields;
      // Pressing Escape ends the fetch early; rows read so far are still shown.
      while (!q.eof() && !ui::IsEscapePressed()) {
        fields.clear();
        for (int i = 0; i < n; ++i) fields << q.field(i).asString();
        auto* it = new QTreeWidgetItem;
        it->setText(0, fields.value(0));
        it->setData(0, Qt::UserRole, page);
        it->setIcon(0, app::MainImage(page));
        fillRow(it, page, fields, unit);
        rows << it;
        if (progress) {
          flush();
          lstObject->viewport()->repaint();
        }
        q.next();
      }
    } catch (...) {
      // The query is closed before the error reaches the outer handlers.
      q.close();
      throw;
    }
    q.close();
  } catch (const db::EOCINativeException&) {
    flush();
    lstObject->SortItems();
    UpdateActions();
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
    return;
  } catch (...) {
    flush();
    lstObject->SortItems();
    UpdateActions();
    throw;
  }
  flush();
  lstObject->SortItems();
  UpdateActions();
}

// Only the rollback page asks the database. With no owner form it answers true, which makes
// callers do nothing. Callers return early whenever this is true.
bool TfrmStorage::undoManagedAutomatically() {
  if (PageKind() != spRollbackSegments) return false;
  TfrmObject* obj = OwnerForm();
  if (!obj) return true;
  db::Query q(&obj->dbsMain());
  return IsAutoUndoManagement(q, true);
}

void TfrmStorage::NewObject() {
  if (undoManagedAutomatically()) return;
  TfrmObject* obj = OwnerForm();
  if (!obj) return;
  const int page = PageKind();
  // On the data-file page, a new object is opened as a tablespace definition.
  obj->OpenObject(page == spDataFiles ? int(otTablespace) : page, QString(), QString(), omDefine, false, 0);
}

void TfrmStorage::OpenSelected() {
  // The enabled check matters because double-click and Return call this directly, bypassing the
  // action.
  if (!actOpen->isEnabled()) return;
  TfrmObject* obj = OwnerForm();
  const int page = PageKind();
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  struct End {
    ~End() { storageDefMessage(); }
  } end;
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    storageLoop(++k, int(sel.size()));
    const bool file = page == spDataFiles;
    // A data-file row opens its tablespace, found by RowTablespace; other rows open by their
    // caption.
    QWidget* w = obj->OpenObject(file ? int(otTablespace) : page, QString(), file ? RowTablespace(it) : it->text(0),
                                 kxOption.OpenMode, false, 0);
    if (!w) break;  // already open: brought forward, the rest stays selected
    it->setSelected(false);
  }
}

// Each row is deselected after its statement succeeds, so if one fails, the rows still selected
// are the ones not yet done. The inner scope resets the status message before Reload runs.
void TfrmStorage::ChangeStatus(bool online) {
  if (!(online ? actOnline : actOffline)->isEnabled()) return;
  if (undoManagedAutomatically()) return;
  TfrmObject* obj = OwnerForm();
  const int page = PageKind();
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  {
    struct End {
      ~End() { storageDefMessage(); }
    } end;
    int k = 0;
    for (QTreeWidgetItem* it : sel) {
      if (ui::IsEscapePressed()) break;
      lstObject->scrollToItem(it);
      storageLoop(++k, int(sel.size()));
      obj->ExecuteSQL(StorageStatusSQL(page, it->text(0), online));
      it->setSelected(false);
    }
  }
  Reload(this);
}

void TfrmStorage::ShrinkSelected() {
  if (!actShrink->isEnabled()) return;
  if (undoManagedAutomatically()) return;
  // Nothing runs unless the user answers Yes.
  if (AppMessageBox(QStringLiteral("最適サイズに縮小しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES) return;
  TfrmObject* obj = OwnerForm();
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  {
    struct End {
      ~End() { storageDefMessage(); }
    } end;
    int k = 0;
    for (QTreeWidgetItem* it : sel) {
      if (ui::IsEscapePressed()) break;
      lstObject->scrollToItem(it);
      storageLoop(++k, int(sel.size()));
      obj->ExecuteSQL(RollbackShrinkSQL(it->text(0)));
      it->setSelected(false);
    }
  }
  Reload(this);
}

void TfrmStorage::DeleteSelected() {
  if (!actDelete->isEnabled()) return;
  if (undoManagedAutomatically()) return;
  const int page = PageKind();
  // The contents and cascade checkboxes are offered only on the tablespace page; the ignore-errors
  // choice is written straight into kxOption.DelErr.
  bool contents = false, cascade = false;
  TCheckList checks{{QStringLiteral("削除時のエラーを無視する"), &kxOption.DelErr}};
  if (page == spTablespaces)
    checks << TCheckItem{QStringLiteral("INCLUDING CONTENTS オプション"), &contents}
           << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade};
  if (MessageBoxWithChecks(QStringLiteral("オブジェクトを削除しますか？"),
                           ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2, checks) != ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  // Rows by a key of their own: two data files never share a name, and the
  // caption is unique on the other pages.
  QHash<QString, QTreeWidgetItem*> byName;
  QStringList names;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    byName.insert(it->text(0), it);
    names << it->text(0);
  }
  int k = 0;
  // RunDropPasses calls the lambda for each name. Each successful drop deletes its row from the
  // list and from byName.
  const DropRun run = RunDropPasses(
      names, kxOption.DelErr,
      [&](const QString& name) {
        QTreeWidgetItem* it = byName.value(name);
        lstObject->scrollToItem(it);
        storageLoop(++k, int(names.size()));
        obj->ExecuteSQL(StorageDropSQL(page, name, RowTablespace(it), contents, cascade));
        delete it;
        byName.remove(name);
      },
      [] { return ui::IsEscapePressed(); });
  storageDefMessage();
  UpdateActions();
  // A captured error is rethrown after the status and actions are reset. A cancelled run shows no
  // summary; otherwise the summary uses a warning icon when names remain undropped.
  if (run.stopped) std::rethrow_exception(run.error);
  if (run.cancelled) return;
  AppMessageBox(DropRunMessage(run), run.left.isEmpty() ? ui::MB_ICONINFORMATION : ui::MB_ICONWARNING);
}

namespace {

// Creates the target folder first. Appending happens only when asked for and the file already
// exists; otherwise the file is truncated. Any failure throws EFileError naming the folder or
// file.
void openStorageScript(QFile& f, const QString& path, bool append) {
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) throw EFileError(QStringLiteral("フォルダを作成できません: ") + dir);
  f.setFileName(path);
  const QIODevice::OpenMode mode =
      append && f.exists() ? (QIODevice::ReadWrite | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
  if (!f.open(mode))
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + path + QStringLiteral("\r\n") + f.errorString());
  f.seek(f.size());
}

}  // namespace

void TfrmStorage::ScriptOutput() {
  if (!actScript->isEnabled()) return;
  TfrmObject* obj = OwnerForm();
  QString dest, nameTable;
  if (!AskScriptDestination(obj, dest, nameTable)) return;
  ui::WaitCursor wait;
  const int page = PageKind();
  const bool file = page == spDataFiles;
  // Data files are scripted as their tablespace, and the per-type folder option is ignored for
  // them.
  const int type = file ? int(otTablespace) : page;
  // Grants are written only on the directory page, and only when the grant option is set.
  const bool grants = page == spDirectories && ScriptOption.Grant;
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  QSet<QString> written;  // a tablespace of several data files is written once
  {
    struct End {
      ~End() { storageDefMessage(); }
    } end;
    int k = 0;
    for (QTreeWidgetItem* it : sel) {
      if (ui::IsEscapePressed()) break;
      lstObject->scrollToItem(it);
      storageLoop(++k, int(sel.size()));
      const QString name = file ? RowTablespace(it) : it->text(0);
      if (!written.contains(name)) {
        written.insert(name);
        const ListScriptTargets t = ListScriptPaths(dest, GetObjectTypeName(type), name, ScriptOption.OneScript,
                                                    ScriptOption.Dir && !file, grants ? ScriptOption.GrantMode : 0);
        QFile out;
        openStorageScript(out, t.script, t.scriptAppend);
        obj->OutputScript(type, QString(), name, out);
        if (grants) {
          // With no separate grant path, grants go into the same file as the object script.
          if (t.grant.isEmpty()) {
            obj->OutputGrant(QStringLiteral("SYS"), name, out, true);
          } else {
            QFile g;
            openStorageScript(g, t.grant, t.grantAppend);
            obj->OutputGrant(QStringLiteral("SYS"), name, g, true);
          }
        }
      }
      // Rows are deselected even when they were skipped as already written.
      it->setSelected(false);
    }
  }
  // The completion message also appears when the loop was stopped with Escape.
  AppMessageBox(QStringLiteral("スクリプトが出力されました。"), ui::MB_ICONINFORMATION);
}

void TfrmStorage::ExcelOutput() {
  if (!actOutputExcel->isEnabled()) return;
  SaveListWorkbook(
      this, StorageExcelPrefix(PageKind()),
      [this](QStringList& captions, QList<QStringList>& rows) {
        for (int c = 0; c < lstObject->columnCount(); ++c) captions << lstObject->headerItem()->text(c);
        for (QTreeWidgetItem* it : selectedInOrder()) {
          QStringList cells;
          for (int c = 0; c < lstObject->columnCount(); ++c) cells << it->text(c);
          rows << cells;
        }
      },
      [this] { storageDefMessage(); });
}

void TfrmStorage::ClipboardOutput() {
  if (!actOutputClipboard->isEnabled()) return;
  // Heading and separator start from the saved options and can be changed in the dialog. Only the
  // separator choice is written back.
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
  for (int c = 0; c < lstObject->columnCount(); ++c) captions << lstObject->headerItem()->text(c);
  QList<QStringList> rows;
  const int all = lstObject->topLevelItemCount();
  int k = 0;
  {
    ui::WaitCursor wait;
    for (QTreeWidgetItem* it : selectedInOrder()) {
      storageLoop(++k, all);
      QStringList cells;
      for (int c = 0; c < lstObject->columnCount(); ++c) cells << it->text(c);
      rows << cells;
    }
  }
  QApplication::clipboard()->setText(ListClipboardText(captions, rows, heading, comma));
  // The completion notice is either a message box or text in status panel 2 of the main window,
  // depending on the option.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    storageDefMessage();
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

bool TfrmStorage::eventFilter(QObject* o, QEvent* e) {
  // Return or Enter opens the selection and Delete deletes it; both keys are consumed so the list
  // never sees them.
  if (o == lstObject && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { OpenSelected(); });
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      ui::guarded([this] { DeleteSelected(); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

void TfrmStorage::LoadLayout() {
  // Each value is read under the page's key plus Size or Visible and the column index, for example
  // the page key followed by "Size3". A missing value falls back to the StorageColumns default. If
  // the registry key can't be opened, the columns keep their current values.
  LoadListLayout(this, QStringLiteral("STORAGE"));
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\STORAGE"), true)) return;
  for (int page : {int(spTablespaces), int(spRollbackSegments), int(spDataFiles), int(spDirectories)}) {
    const QString key = StorageColumnKey(page);
    QList<StorageColumn>& cols = Columns(page);
    const QList<StorageColumn> defaults = StorageColumns(page);
    for (int n = 0; n < cols.size(); ++n) {
      cols[n].size = r.GetInteger(key + QStringLiteral("Size") + QString::number(n), defaults[n].size);
      cols[n].visible = r.GetBool(key + QStringLiteral("Visible") + QString::number(n), defaults[n].visible);
    }
  }
  r.CloseKey();
}

void TfrmStorage::SaveLayout() {
  SaveListLayout(this, QStringLiteral("STORAGE"));
  // Widths dragged on the current page are copied into its table first, so they are saved too.
  storeColumnWidths();
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\STORAGE"), true)) return;
  for (int page : {int(spTablespaces), int(spRollbackSegments), int(spDataFiles), int(spDirectories)}) {
    const QString key = StorageColumnKey(page);
    const QList<StorageColumn>& cols = Columns(page);
    for (int n = 0; n < cols.size(); ++n) {
      r.WriteInteger(key + QStringLiteral("Size") + QString::number(n), cols[n].size);
      r.WriteBool(key + QStringLiteral("Visible") + QString::number(n), cols[n].visible);
    }
  }
  r.CloseKey();
}

void TfrmStorage::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  // FShown limits the tool-button widening to the first show.
  if (FShown) return;
  FShown = true;
  WidenToolButtons(tolCmd, 78);
}

}  // namespace kx::admin
