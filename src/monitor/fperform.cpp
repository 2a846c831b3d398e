/*
 * Shows instance statistics on up to four tab pages: system, SGA, PGA and segment I/O. Each page
 * is a list whose leading columns come from a query on the owner form's connection and whose
 * further columns come from snapshot files saved earlier. Reload fills only the current page:
 * fillPage or fillSegPage build detached items, ShowMark tags the items that have a description,
 * and fillHistory adds one column per snapshot file, matched to rows by RowKey; only then are the
 * items added to the list. SaveExecute clears the filters, reloads and writes the current page's
 * key/value rows as a new snapshot. AutoSave repeats this for every visible page, and the
 * remaining code handles deletion of snapshots, Excel export and the window size and options kept
 * in the registry.
 */
#include "monitor/fperform.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "monitor/fstatlist.h"
#include "monitor/performdata.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::monitor {

using namespace perform;

namespace {

// Find looks windows up by this exact caption, so one window exists per user and database name
// pair rather than per owner object.
QString performCaption(IObjectListWindow* o) {
  return QStringLiteral("パフォーマンス情報 - ") + o->UserName() + QStringLiteral(" @ ") + o->DatabaseName();
}

// A condition box that offers the connection's names each time it opens.
class FillingCombo : public QComboBox {
 public:
  // The fill function runs on every popup, so the list follows the connection's current schemas,
  // tables or tablespaces instead of a list taken once.
  FillingCombo(QWidget* parent, std::function<QStringList()> fill) : QComboBox(parent), fill_(std::move(fill)) {}
  // clear() also empties the edit text, so the typed pattern is saved first and put back. If fill
  // throws, ui::guarded handles it, names stays empty and the popup opens with no entries.
  void showPopup() override {
    const QString typed = currentText();
    QStringList names;
    ui::guarded([&] { names = fill_(); });
    names.sort();
    clear();
    addItems(names);
    setEditText(typed);
    QComboBox::showPopup();
  }

 private:
  std::function<QStringList()> fill_;
};

// Builds a read-only, single-selection list. The last heading is the current value, so that column
// alone is right-aligned at this point; history columns get the same alignment later in
// layoutHistory.
TkxListView* makeStatList(QWidget* parent, const char* name, const QStringList& heads, const QList<int>& widths) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  l->setUniformRowHeights(true);
  l->setColumnCount(int(heads.size()));
  l->setHeaderLabels(heads);
  for (int c = 0; c < widths.size(); ++c) l->setColumnWidth(c, widths.at(c));
  l->SetColumnAlignment(int(heads.size()) - 1, Qt::AlignRight | Qt::AlignVCenter);
  l->headerItem()->setTextAlignment(int(heads.size()) - 1, Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

// Returns null when there is no main window or no owner, which ShowWindow turns into "create a new
// window".
TfrmPerform* TfrmPerform::Find(IObjectListWindow* owner) {
  TfrmMain* m = frmMain();
  if (!m || !owner) return nullptr;
  return qobject_cast<TfrmPerform*>(m->FindWindow(staticMetaObject, performCaption(owner), true));
}

// A second request for the same owner brings back the existing window instead of opening another
// one.
TfrmPerform* TfrmPerform::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  if (TfrmPerform* w = Find(owner)) return w;
  auto* w = new TfrmPerform(owner);
  w->ShowChild();
  return w;
}

// The window deletes itself on close. ItemList and DescList are filled as parallel lists, name at
// index i and its description at the same index; ShowMark, ShowHint and HintFor depend on that
// pairing.
TfrmPerform::TfrmPerform(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(performCaption(owner));
  resize(792, 446);
  qryStat = std::make_unique<db::Query>();
  GetItemDescTable(ItemList, DescList);
  build();
  // The PGA and I/O pages exist from 9.0 on, decided once for the window.
  const bool v9 = owner->DBVer() > 89999;
  pagStat->setTabVisible(pagStat->indexOf(tabPGAStat), v9);
  pagStat->setTabVisible(pagStat->indexOf(tabSegStat), v9);
  FinishCreate(107);
}

TfrmPerform::~TfrmPerform() = default;

// Lays out the header, the commands, the option strip, the four pages and their lists, and then
// wires all signals. Log and Output are toolbar commands that open menus; Save, Delete and Excel
// are only reachable through those menus.
void TfrmPerform::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  actRefresh = AddCommand("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("最新|リストの内容を最新の状態に変更します。"),
                          QStringLiteral("view-refresh"), 16);
  actLog = AddCommand("actLog", QStringLiteral("履歴(&L)"),
                      QStringLiteral("現在のシステム状態をファイルに保存します。|現在のシステム状態をファイルに保存します。"),
                      QStringLiteral("document-save"), 18);
  actSave = MakeAction("actSave", QStringLiteral("システム状態の保存(&S)"),
                       QStringLiteral("現在のシステム状態を保存します。|現在のシステム状態を保存します。"),
                       QStringLiteral("document-save"), 18);
  actDelete = MakeAction("actDelete", QStringLiteral("履歴の削除(&D)"),
                         QStringLiteral("履歴の削除|保存したシステム状態の履歴を削除します。"),
                         QStringLiteral("edit-delete"), 41);
  actOutput = AddCommand("actOutput", QStringLiteral("出力(&O)"),
                         QStringLiteral("現在のシステム状態を外部に出力します。|現在のシステム状態を外部に出力します。"),
                         QStringLiteral("document-export"), 36);
  actExcel = MakeAction("actExcel", QStringLiteral("Excel出力(&E)"),
                        QStringLiteral("EXCEL出力|現在のシステム状態をEXCELファイルに出力します。"),
                        QStringLiteral("x-office-spreadsheet"), 44);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。|画面を閉じます。"),
                       QStringLiteral("application-exit"), 42);
  popLog = new QMenu(this);
  popLog->setObjectName(QStringLiteral("popLog"));
  popLog->addAction(actSave);
  popLog->addAction(actDelete);
  popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actExcel);
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actRefresh)))
    b->setToolTip(QStringLiteral("リストの内容を最新の状態に変更します。"));
  // Each drop-down opens its menu just below the toolbar button. If the action has no button
  // widget, the menu opens at the mouse position.
  const auto dropDown = [this](QAction* a, QMenu* menu) {
    connect(a, &QAction::triggered, this, [this, a, menu] {
      QWidget* b = tolCmd->widgetForAction(a);
      menu->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
    });
  };
  dropDown(actLog, popLog);
  dropDown(actOutput, popOutput);

  // The history count decides how many snapshot columns layoutHistory asks for. It ranges from 0
  // to 999, starts at 10 and is replaced by the registry value in LoadLayout.
  auto* opts = new QWidget(tolOption);
  auto* oh = new QHBoxLayout(opts);
  oh->setContentsMargins(6, 0, 6, 0);
  oh->addWidget(new QLabel(QStringLiteral("履歴数"), opts));
  txtLogCount = new QSpinBox(opts);
  txtLogCount->setObjectName(QStringLiteral("txtLogCount"));
  txtLogCount->setRange(0, 999);
  txtLogCount->setValue(10);
  oh->addWidget(txtLogCount);
  chkInc = new QCheckBox(QStringLiteral("増分値表示"), opts);
  chkInc->setObjectName(QStringLiteral("chkInc"));
  oh->addWidget(chkInc);
  tolOption->addWidget(opts);

  pagStat = new QTabWidget(this);
  pagStat->setObjectName(QStringLiteral("pagStat"));
  const auto page = [this](const char* name, const QString& caption) {
    auto* w = new QWidget(pagStat);
    w->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pagStat->addTab(w, caption);
    return w;
  };
  tabSysStat = page("tabSysStat", QStringLiteral("システム統計"));
  tabSGASTAT = page("tabSGASTAT", QStringLiteral("SGA統計"));
  tabPGAStat = page("tabPGAStat", QStringLiteral("PGA統計"));
  tabSegStat = page("tabSegStat", QStringLiteral("I/O統計"));

  // A single find panel serves the system, SGA and PGA pages. It starts on the system page and
  // fillPage moves it to whichever of those pages is being filled.
  pnlFind = new QWidget(tabSysStat);
  pnlFind->setObjectName(QStringLiteral("pnlFind"));
  pnlFind->setFixedHeight(26);
  auto* fh = new QHBoxLayout(pnlFind);
  fh->setContentsMargins(2, 1, 2, 1);
  auto* btnFind = new QToolButton(pnlFind);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setToolTip(QStringLiteral("検索"));
  btnFind->setIcon(app::ThemeImage(QStringLiteral("edit-find"), 23));
  btnFind->setAutoRaise(true);
  txtFind = new QLineEdit(pnlFind);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  // The statistic names are matched without regard to case; the box shows capitals.
  connect(txtFind, &QLineEdit::textEdited, txtFind, [this](const QString& t) {
    // setText would move the cursor to the end, so its position is kept to allow typing in the
    // middle of the text.
    const int pos = txtFind->cursorPosition();
    txtFind->setText(t.toUpper());
    txtFind->setCursorPosition(pos);
  });
  fh->addWidget(btnFind);
  fh->addWidget(txtFind, 1);
  // Searching is a full reload: the filter is applied while the query rows are read, not to rows
  // already shown.
  connect(btnFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(txtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Reload(this); }); });

  lstSysStat = makeStatList(tabSysStat, "lstSysStat",
                            {QStringLiteral("No."), QStringLiteral("CLASS"), QStringLiteral("項目名"), QStringLiteral("現在値")},
                            {60, 100, 280, 120});
  lstSGAStat = makeStatList(tabSGASTAT, "lstSGAStat",
                            {QStringLiteral("プール"), QStringLiteral("項目名"), QStringLiteral("現在値")}, {120, 280, 120});
  lstPGAStat = makeStatList(tabPGAStat, "lstPGAStat", {QString(), QStringLiteral("項目名"), QStringLiteral("現在値")},
                            {20, 280, 120});
  lstSegStat = makeStatList(tabSegStat, "lstSegStat",
                            {QStringLiteral("オブジェクト名"), QStringLiteral("タイプ"), QStringLiteral("表領域"),
                             QStringLiteral("内容"), QStringLiteral("現在値")},
                            {200, 100, 120, 260, 120});
  static_cast<QVBoxLayout*>(tabSysStat->layout())->addWidget(pnlFind);
  static_cast<QVBoxLayout*>(tabSysStat->layout())->addWidget(lstSysStat, 1);
  tabSGASTAT->layout()->addWidget(lstSGAStat);
  tabPGAStat->layout()->addWidget(lstPGAStat);
  tabSegStat->layout()->addWidget(buildSegPanel());
  tabSegStat->layout()->addWidget(lstSegStat);
  lay->addWidget(pagStat, 1);

  // Page numbers from pgSysStat to pgSegStat are used both as tab indices and as PageList
  // arguments, so the page constants must keep the order of the tabs added above.
  for (int p = pgSysStat; p <= pgSegStat; ++p) {
    TkxListView* l = PageList(p);
    connect(l, &QTreeWidget::itemClicked, this, [this, l, p](QTreeWidgetItem* it) { ShowHint(l, MarkKey(p, it)); });
  }
  // Switching tabs reloads, so a page is filled only when it is shown. AutoSave blocks this signal
  // while it changes tabs.
  connect(pagStat, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actSave, &QAction::triggered, this, [this] { ui::guarded([this] { SaveExecute(false); }); });
  connect(actDelete, &QAction::triggered, this, [this] { ui::guarded([this] { actDeleteExecute(); }); });
  connect(actExcel, &QAction::triggered, this, [this] { ui::guarded([this] { actExcelExecute(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
}

// The I/O page gets three parts: the statistic names to show, each checked at the start; LIKE
// conditions for schema, object and tablespace; and a choice of grouping.
QWidget* TfrmPerform::buildSegPanel() {
  pnlSegStat = new QWidget(tabSegStat);
  pnlSegStat->setObjectName(QStringLiteral("pnlSegStat"));
  pnlSegStat->setFixedHeight(185);
  auto* h = new QHBoxLayout(pnlSegStat);
  h->setContentsMargins(4, 2, 4, 2);

  auto* grpShowColumn = new QGroupBox(QStringLiteral(" 表示内容 "), pnlSegStat);
  grpShowColumn->setObjectName(QStringLiteral("grpShowColumn"));
  auto* gv = new QVBoxLayout(grpShowColumn);
  chkShowColumn = new QListWidget(grpShowColumn);
  chkShowColumn->setObjectName(QStringLiteral("chkShowColumn"));
  for (const QString& n : SegStatNames()) {
    auto* it = new QListWidgetItem(n, chkShowColumn);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
  }
  gv->addWidget(chkShowColumn);
  h->addWidget(grpShowColumn, 3);

  auto* grpSegStat = new QGroupBox(QStringLiteral(" 抽出条件 "), pnlSegStat);
  grpSegStat->setObjectName(QStringLiteral("grpSegStat"));
  auto* gg = new QGridLayout(grpSegStat);
  // The combos insert nothing and have no completer, so a typed pattern is never added as an item
  // and only the fill function supplies the entries.
  const auto combo = [&](const char* name, const QString& label, int row, std::function<QStringList()> fill) {
    auto* c = new FillingCombo(grpSegStat, std::move(fill));
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setMaxVisibleItems(20);
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(180);
    // LIKE patterns are typed in capitals, as the dictionary keeps names.
    connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& t) {
      const int pos = c->lineEdit()->cursorPosition();
      c->lineEdit()->setText(t.toUpper());
      c->lineEdit()->setCursorPosition(pos);
    });
    gg->addWidget(new QLabel(label, grpSegStat), row, 0);
    gg->addWidget(c, row, 1);
    return c;
  };
  // Schema names come from the owner form. With no owner form the popup is empty.
  cmbSchema = combo("cmbSchema", QStringLiteral("スキーマ"), 0, [this] {
    QStringList l;
    if (TfrmObject* o = OwnerForm()) o->GetUser(l, false);
    return l;
  });
  // The object list depends on the schema text at the moment of opening and offers only objects of
  // type TABLE.
  cmbObjectName = combo("cmbObjectName", QStringLiteral("オブジェクト名"), 1, [this] {
    QStringList l;
    if (TfrmObject* o = OwnerForm()) o->GetObject(l, cmbSchema->currentText().trimmed(), QStringLiteral("TABLE"));
    return l;
  });
  cmbTableSpace = combo("cmbTableSpace", QStringLiteral("表領域"), 2, [this] {
    QStringList l;
    if (TfrmObject* o = OwnerForm()) o->GetTBS(l);
    return l;
  });
  gg->setRowStretch(3, 1);
  h->addWidget(grpSegStat, 3);

  auto* grpGrouping = new QGroupBox(QStringLiteral(" 集計単位 "), pnlSegStat);
  grpGrouping->setObjectName(QStringLiteral("rdoGrouping"));
  auto* rv = new QVBoxLayout(grpGrouping);
  // Button ids 0 to 2 are the grouping codes that Grouping() returns and that SegStatSQL and
  // SnapshotKind receive.
  rdoGrouping = new QButtonGroup(this);
  const QStringList items = {QStringLiteral("内容別に集計"), QStringLiteral("表領域別に集計"),
                             QStringLiteral("オブジェクト別に表示")};
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items.at(i), grpGrouping);
    r->setObjectName(QStringLiteral("rdoGrouping%1").arg(i));
    rdoGrouping->addButton(r, i);
    rv->addWidget(r);
  }
  rdoGrouping->button(0)->setChecked(true);
  rv->addStretch(1);
  h->addWidget(grpGrouping, 2);

  return pnlSegStat;
}

// Any number other than the first three pages, including -1, falls back to the I/O list.
TkxListView* TfrmPerform::PageList(int page) const {
  switch (page) {
    case pgSysStat: return lstSysStat;
    case pgSGAStat: return lstSGAStat;
    case pgPGAStat: return lstPGAStat;
    default: return lstSegStat;
  }
}

// Index of the first snapshot column. The current value sits just before it: for the system page
// the columns No., CLASS, name and value give value 3 and history 4; the I/O page's five columns
// give 5; the SGA and PGA pages give 3.
int TfrmPerform::FirstHistoryColumn(int page) {
  switch (page) {
    case pgSysStat: return 4;
    case pgSegStat: return 5;
    default: return 3;
  }
}

// checkedId() is -1 when no button is checked, and that case is read as grouping 0.
int TfrmPerform::Grouping() const { return qMax(0, rdoGrouping->checkedId()); }

// Once the owner is gone, an empty database name is passed to perform::FileNameToDate.
QString TfrmPerform::FileNameToDate(const QString& fileName) const {
  IObjectListWindow* o = OwnerLink();
  return perform::FileNameToDate(fileName, o ? o->DatabaseName() : QString());
}

// Builds the key that lines up a current row with a snapshot line. The texts are joined with no
// separator, and on the system page the padded No. is part of the key, so its format has to stay
// stable between saving and reading.
QString TfrmPerform::RowKey(int page, const QTreeWidgetItem* item) {
  switch (page) {
    case pgSysStat: return item->text(0) + item->text(2);
    case pgSGAStat: return item->text(0) + item->text(1);
    case pgPGAStat: return item->text(0) + item->text(1);
    default: return item->text(0) + item->text(1) + item->text(2) + item->text(3);
  }
}

// Builds the name used to look up a description. On the SGA page it is the pool and the item name
// joined by one space; on the I/O page it is the content column.
QString TfrmPerform::MarkKey(int page, const QTreeWidgetItem* item) const {
  if (!item) return QString();
  switch (page) {
    case pgSysStat: return item->text(2);
    case pgSGAStat: return item->text(0) + QLatin1Char(' ') + item->text(1);
    case pgPGAStat: return item->text(1);
    default: return item->text(3);
  }
}

// Returns an empty string when the name has no entry in ItemList.
QString TfrmPerform::HintFor(int page, const QTreeWidgetItem* item) const {
  const qsizetype i = ItemList.indexOf(MarkKey(page, item));
  return i < 0 ? QString() : DescList.at(i);
}

// The icon is loaded the first time it is needed. Qt::UserRole on column 0 records whether the row
// has a description; an existing icon is removed only when there is one, so unmarked rows are left
// untouched.
void TfrmPerform::ShowMark(QTreeWidgetItem* item, const QString& name) {
  if (FMark.isNull()) FMark = app::ThemeImage(QStringLiteral("dialog-information"), 118);
  const bool explained = ItemList.contains(name);
  if (explained) item->setIcon(0, FMark);
  else if (!item->icon(0).isNull()) item->setIcon(0, QIcon());
  item->setData(0, Qt::UserRole, explained);
}

// Also sets the list's tooltip and shows the description at the cursor for 10000 ms; an unknown
// name hides any tooltip that is showing.
void TfrmPerform::ShowHint(TkxListView* list, const QString& name) {
  const qsizetype i = ItemList.indexOf(name);
  const QString text = i < 0 ? QString() : DescList.at(i);
  list->setToolTip(text);
  if (text.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(QCursor::pos(), text, list, QRect(), 10000);
}

// Title and task caption are rebuilt from the owner each time. Tooltips left on all four lists are
// cleared before the current page is refilled.
void TfrmPerform::Reload(QObject*) {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  setWindowTitle(performCaption(o));
  SetTaskCaption(o->UserName() + QStringLiteral(" @ ") + o->DatabaseName());
  for (int p = pgSysStat; p <= pgSegStat; ++p) PageList(p)->setToolTip(QString());
  const int page = pagStat->currentIndex();
  if (page == pgSegStat) fillSegPage();
  else fillPage(page);
}

// Gets the snapshot files for this kind and database, passing the history count, and appends one
// column per file. The new columns copy the width of the current-value column. For example, three
// files on the system page make seven columns, 4 to 6. The header shows the file name and keeps it
// in Qt::UserRole; fillHistory later replaces the visible text with a date.
void TfrmPerform::layoutHistory(TkxListView* list, int page, const QString& kind, QStringList* files) {
  IObjectListWindow* o = OwnerLink();
  *files = HistoryFiles(SnapshotFolder(), kind, o ? o->DatabaseName() : QString(), txtLogCount->value());
  const int first = FirstHistoryColumn(page);
  const int width = list->columnWidth(first - 1);
  list->setColumnCount(first + int(files->size()));
  for (int k = 0; k < files->size(); ++k) {
    const int c = first + k;
    list->headerItem()->setText(c, files->at(k));
    list->headerItem()->setData(c, Qt::UserRole, files->at(k));
    list->setColumnWidth(c, width);
    list->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
}

// columns[0] holds the current values and columns[k+1] the values from file k, placed in row order
// through PlaceHistory and the row keys. The increment option changes the whole set at once, and
// then every column is written back to the items starting at the current-value column.
void TfrmPerform::fillHistory(TkxListView* list, int page, const QStringList& files,
                              const QList<QTreeWidgetItem*>& items) {
  // The items are not in the list yet: a change of a listed item costs a
  // search for its row.
  const int first = FirstHistoryColumn(page);
  const int rows = int(items.size());
  QStringList keys;
  keys.reserve(rows);
  for (const QTreeWidgetItem* it : items) keys << RowKey(page, it);
  QList<QStringList> columns;
  QStringList current;
  current.reserve(rows);
  for (const QTreeWidgetItem* it : items) current << it->text(first - 1);
  columns << current;
  const QString folder = SnapshotFolder();
  for (int k = 0; k < files.size(); ++k) {
    QFile f(folder + files.at(k));
    // A file that cannot be read leaves its cells empty.
    const QList<KeyValue> lines = f.open(QIODevice::ReadOnly) ? ParseSnapshot(f.readAll()) : QList<KeyValue>();
    columns << PlaceHistory(keys, lines);
    list->headerItem()->setText(first + k, FileNameToDate(files.at(k)));
  }
  if (chkInc->isChecked()) ApplyIncrements(columns);
  for (int r = 0; r < rows; ++r) {
    QTreeWidgetItem* it = items.at(r);
    for (int c = 0; c < columns.size(); ++c) {
      it->setText(first - 1 + c, columns.at(c).at(r));
      if (c > 0) it->setTextAlignment(first - 1 + c, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
}

// Fills the system, SGA or PGA page. The find panel is moved to the top of this page first. Done
// closes the query and turns updates back on at every exit, including an exception thrown by the
// query.
void TfrmPerform::fillPage(int page) {
  TfrmObject* o = OwnerForm();
  TkxListView* list = PageList(page);
  QWidget* tab = pagStat->widget(page);
  if (pnlFind->parentWidget() != tab) {
    pnlFind->setParent(tab);
    static_cast<QVBoxLayout*>(tab->layout())->insertWidget(0, pnlFind);
    pnlFind->show();
  }
  ui::WaitCursor wait;
  list->setUpdatesEnabled(false);
  list->clear();
  QStringList files;
  layoutHistory(list, page, SnapshotKind(page, 0), &files);
  const QString find = txtFind->text().toUpper();
  QList<QTreeWidgetItem*> items;
  db::Query& q = *qryStat;
  // Defined after layoutHistory, so updates stay off from the clear onward but the query is closed
  // only at the end of the function.
  struct Done {
    TkxListView* l;
    db::Query& q;
    ~Done() {
      q.close();
      l->setUpdatesEnabled(true);
    }
  } done{list, q};
  const auto add = [&] {
    ReadGuard([&] {
      q.close();
      q.setConnection(&o->dbsMain());
      q.setSQL(PageSQL(page));
      q.open();
      while (!q.eof()) {
        // The filtered name is in column 2 of the system query, column 1 of the SGA query and
        // column 0 of the PGA query. The filter is already in capitals, so the match ignores case.
        const QString name = q.field(page == pgSysStat ? 2 : page == pgSGAStat ? 1 : 0).asString();
        if (!find.isEmpty() && !name.toUpper().contains(find)) {
          q.next();
          continue;
        }
        auto* it = new QTreeWidgetItem;
        switch (page) {
          case pgSysStat:
            // The number is padded to four places, for example 7 becomes "   7". This lets it sort
            // as text and keeps RowKey the same as in saved snapshots.
            it->setText(0, QString::asprintf("%4d", q.field(0).asInteger()));
            it->setText(1, DecodeStatClass(q.field(1).asLargeInt()));
            it->setText(2, name);
            it->setText(3, q.field(3).asString());
            break;
          case pgSGAStat:
            it->setText(0, q.field(0).asString());
            it->setText(1, name);
            it->setText(2, q.field(2).asString());
            break;
          default:
            it->setText(1, name);
            it->setText(2, q.field(1).asString());
            break;
        }
        // The items are not in the list yet, so each one copies the list's column alignments
        // itself.
        for (int c = 0; c < list->columnCount(); ++c) it->setTextAlignment(c, list->ColumnAlignment(c));
        items << it;
        q.next();
      }
    });
  };
  // With no owner form no rows are read, and the list keeps only its headings and history columns.
  if (o) add();
  for (QTreeWidgetItem* it : items) ShowMark(it, MarkKey(page, it));
  fillHistory(list, page, files, items);
  list->addTopLevelItems(items);
}

// Fills the I/O page. The snapshot kind depends on the grouping, so each grouping keeps its own
// history files. Only the checked statistic names are passed to SegStatSQL.
void TfrmPerform::fillSegPage() {
  TfrmObject* o = OwnerForm();
  TkxListView* list = lstSegStat;
  ui::WaitCursor wait;
  list->setUpdatesEnabled(false);
  list->clear();
  QStringList files;
  layoutHistory(list, pgSegStat, SnapshotKind(pgSegStat, Grouping()), &files);
  QStringList checked;
  for (int i = 0; i < chkShowColumn->count(); ++i)
    if (chkShowColumn->item(i)->checkState() == Qt::Checked) checked << chkShowColumn->item(i)->text();
  const QString sql = SegStatSQL(Grouping(), checked);
  db::Query& q = *qryStat;
  struct Done {
    TkxListView* l;
    db::Query& q;
    ~Done() {
      q.close();
      l->setUpdatesEnabled(true);
    }
  } done{list, q};
  // An empty statement or a missing owner form leaves an empty list. Done still turns updates back
  // on.
  if (sql.isEmpty() || !o) return;
  QList<QTreeWidgetItem*> items;
  bool read = false;
  ReadGuard([&] {
    q.close();
    q.setConnection(&o->dbsMain());
    q.setSQL(sql);
    // A blank condition becomes "%", so an empty combo matches every owner, name or tablespace.
    const auto bind = [&q](const char* name, QComboBox* c) {
      const QString t = c->currentText();
      q.paramByName(QString::fromLatin1(name)).setAsWideString(t.trimmed().isEmpty() ? QStringLiteral("%") : t);
    };
    bind("OWNER", cmbSchema);
    bind("NAME", cmbObjectName);
    bind("TBS", cmbTableSpace);
    q.open();
    // read is set only after open() returns, so the warning below appears only when the query ran
    // and gave no rows, not when it failed.
    read = true;
    while (!q.eof()) {
      auto* it = new QTreeWidgetItem;
      for (int c = 0; c < 5; ++c) it->setText(c, q.field(c).asString());
      it->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
      items << it;
      q.next();
    }
  });
  for (QTreeWidgetItem* it : items) ShowMark(it, it->text(3));
  fillHistory(list, pgSegStat, files, items);
  list->addTopLevelItems(items);
  if (read && items.isEmpty())
    AppMessageBox(QStringLiteral("統計情報を収集して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
}

// Writes the current page as one snapshot file. Filters are cleared so that all rows are saved,
// and they stay cleared afterwards. The increment option is switched off before the reload that
// supplies the values.
bool TfrmPerform::SaveExecute(bool autoSave) {
  if (!autoSave && AppMessageBox(QStringLiteral("現在のパフォーマンス情報を保存しますか？\n( 抽出条件を無視し、全データを退避します )"),
                                 ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return false;
  IObjectListWindow* o = OwnerLink();
  if (!o) return false;
  const bool inc = chkInc->isChecked();
  chkInc->setChecked(false);
  txtFind->clear();
  cmbSchema->setEditText(QString());
  cmbTableSpace->setEditText(QString());
  cmbObjectName->setEditText(QString());
  const int page = pagStat->currentIndex();
  QString error, path;
  {
    // The increments come back and the list reloads also when the file cannot be written.
    struct Restore {
      TfrmPerform* w;
      bool inc;
      ~Restore() {
        w->chkInc->setChecked(inc);
        ui::guarded([this] { w->Reload(w); });
      }
    } restore{this, inc};
    Reload(this);
    TkxListView* list = PageList(page);
    const int valueColumn = FirstHistoryColumn(page) - 1;
    QList<KeyValue> rows;
    rows.reserve(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* it = list->topLevelItem(r);
      // Each row is saved as its RowKey together with the text of the current-value column, the
      // same pairing that fillHistory reads back.
      rows.append({RowKey(page, it), it->text(valueColumn)});
    }
    path = WriteSnapshot(SnapshotFolder(), SnapshotKind(page, Grouping()), o->DatabaseName(),
                         QDateTime::currentDateTime(), rows, &error);
  }
  // An empty path means WriteSnapshot failed, and its error text is thrown as std::runtime_error.
  if (path.isEmpty()) throw std::runtime_error(error.toStdString());
  if (!autoSave) AppMessageBox(QStringLiteral("保存が完了しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  // A manual save also counts as the last save for AutoSaveDue.
  LastAutoSave = TRegistry::toOleDate(QDateTime::currentDateTime());
  return true;
}

// Runs through the auto-save hook. It returns early when AutoSaveDue says no save is due. With the
// dialog option on, No skips the save and Cancel calls Abort().
void TfrmPerform::AutoSave(IObjectListWindow* owner) {
  if (!owner) return;
  const double now = TRegistry::toOleDate(QDateTime::currentDateTime());
  if (!AutoSaveDue(int(kxOption.PerformMode), owner->DBAMODE(), now, LastAutoSave, kxOption.PerformDay)) return;
  if (kxOption.PerformDialog) {
    const int answer = AppMessageBox(AutoSaveQuestion(LastAutoSave, kxOption.PerformDay),
                                     ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL) Abort();
    if (answer != ui::IDYES) return;
  }
  try {
    TfrmPerform* w = ShowWindow(owner);
    if (!w) return;
    const int keep = w->txtLogCount->value();
    // The history count is set to 0 for the duration of the saves, and Back puts the old value
    // back when the try block exits, normally or by an exception.
    w->txtLogCount->setValue(0);
    struct Back {
      TfrmPerform* w;
      int keep;
      ~Back() { w->txtLogCount->setValue(keep); }
    } back{w, keep};
    for (int p = pgSysStat; p <= pgSegStat; ++p) {
      if (!w->pagStat->isTabVisible(p)) continue;
      // The blocker stops currentChanged from starting a second reload, since SaveExecute already
      // reloads the page it saves.
      const QSignalBlocker block(w->pagStat);
      w->pagStat->setCurrentIndex(p);
      w->SaveExecute(true);
    }
  } catch (...) {
    // The disconnect or the exit goes on; the snapshots written so far stay.
    return;
  }
  if (kxOption.PerformDialog) AppMessageBox(QStringLiteral("保存しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// Offers the snapshot files of the current page and grouping for deletion. Nothing is deleted when
// the dialog is cancelled, and choices beyond the length of the flag list are ignored. The reload
// then drops the removed columns.
void TfrmPerform::actDeleteExecute() {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  const int page = pagStat->currentIndex();
  const QString folder = SnapshotFolder();
  QStringList names = SnapshotFiles(folder, SnapshotKind(page, Grouping()), o->DatabaseName());
  QList<bool> chosen;
  if (!TfrmStatList::ShowWindow(this, names, chosen)) return;
  for (int i = 0; i < names.size(); ++i)
    if (i < chosen.size() && chosen.at(i)) QFile::remove(folder + names.at(i));
  Reload(this);
}

void TfrmPerform::actExcelExecute() {
  const int page = pagStat->currentIndex();
  TkxListView* list = PageList(page);
  // A configured ".xls" becomes ".xlsx", because the workbook is always written in that format.
  QString ext = kxOption.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : kxOption.ExcelExt.toLower();
  if (ext == QLatin1String(".xls")) ext = QStringLiteral(".xlsx");
  const QString proposal = GetUniqueFileName(kxOption.ExcelDir + ExcelPrefix(page) + ext);
  const QString filter = (ExcelFileFilter.isEmpty() ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx") : ExcelFileFilter) +
                         QStringLiteral("|すべてのファイル(*.*)|*.*");
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposal, filter);
  if (name.isEmpty()) return;
  // A name without a known extension gets the default one. A name such as ".xlsx" then has an
  // empty base name and is rejected below.
  if (!IsKnownFileExt(name)) name += ext;
  if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  TfrmMain* m = frmMain();
  // Reset restores the main window's default message on every exit path.
  struct Reset {
    TfrmMain* m;
    ~Reset() {
      if (m) m->SetDefMessage();
    }
  } reset{m};
  const int columns = list->columnCount();
  QStringList heads;
  for (int c = 0; c < columns; ++c) heads << list->headerItem()->text(c);
  QList<QStringList> rows;
  rows.reserve(list->topLevelItemCount());
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    QStringList row;
    for (int c = 0; c < columns; ++c) row << list->topLevelItem(r)->text(c);
    rows << row;
  }
  // The block is made from the headings and cell texts exactly as shown. The flag is set only for
  // the PGA page.
  const QList<QStringList> block = ExcelBlock(heads, rows, page == pgPGAStat);
  try {
    ui::WaitCursor wait;
    QDir().mkpath(QFileInfo(name).absolutePath());
    // An existing file is removed before the new workbook is created. Any xlsx::EXlsxError from
    // creating, writing or saving only shows a warning.
    if (QFile::exists(name)) QFile::remove(name);
    auto sheet = xlsx::CreateWorkbook(name, QString(), true);
    for (int r = 0; r < block.size(); ++r)
      for (int c = 0; c < block.at(r).size(); ++c) sheet->WriteText(r, c, block.at(r).at(c));
    sheet->Save();
  } catch (const xlsx::EXlsxError&) {
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// Hides a description tooltip that may still be showing from ShowHint.
bool TfrmPerform::CanCloseForm() {
  QToolTip::hideText();
  return true;
}

void TfrmPerform::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\PERFORM"), true)) return;
  // The size is read only for a normal window, so a maximized or minimized state keeps its own
  // geometry.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  // A stored count of 0 is raised to 1, so a new window always asks for at least one history
  // column.
  txtLogCount->setValue(qMax(1, r.GetInteger(QStringLiteral("LogCount"), 10)));
  chkInc->setChecked(r.GetBool(QStringLiteral("Inc"), false));
  r.CloseKey();
}

// Stores the same values LoadLayout reads. The size is skipped while the window is maximized or
// minimized.
void TfrmPerform::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\PERFORM"), true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.WriteInteger(QStringLiteral("LogCount"), txtLogCount->value());
  r.WriteBool(QStringLiteral("Inc"), chkInc->isChecked());
  r.CloseKey();
}

// Hooks the window into the application: the opener for the admin action, and the auto-save call
// made with the current owner.
void RegisterPerformWindow() {
  app::RegisterOpener(QStringLiteral("actAdminPerform"), [](IObjectListWindow* current) {
    if (current) TfrmPerform::ShowWindow(current);
  });
  app::SetPerformAutoSave([](IObjectListWindow* current) { TfrmPerform::AutoSave(current); });
}

}  // namespace kx::monitor
