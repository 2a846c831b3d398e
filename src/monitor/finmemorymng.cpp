#include "monitor/finmemorymng.h"

#include <cstring>
#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/listview.h"
#include "monitor/listoutput.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

namespace {

// The pool list's value columns, drawn by the window: the usage column
// with its bar, the total row in blue.
class PoolDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == 0) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QRect r = option.rect;
    if (index.column() == 4) {
      const int width = r.width() - 70;
      if (width > 0) {
        p->fillRect(QRect(r.left(), r.top() + 2, width, r.height() - 4), QColor(Qt::lightGray));
        QString t = text;
        t.remove(QStringLiteral(" %"));
        bool ok = false;
        double pct = t.trimmed().toDouble(&ok);
        if (!ok) pct = 0;
        const int bar = int(width * pct / 100);
        if (bar > 0) p->fillRect(QRect(r.left(), r.top() + 4, bar, r.height() - 8), QColor(Qt::blue));
      }
    }
    const bool total = index.siblingAtColumn(0).data().toString() == QLatin1String("TOTAL SIZE");
    p->save();
    p->setPen(total ? QColor(Qt::blue) : option.palette.color(QPalette::Text));
    const Qt::Alignment a = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QRect tr = r.adjusted(5, 0, -5, 0);
    p->drawText(tr, int((a & Qt::AlignHorizontal_Mask) ? (a & Qt::AlignHorizontal_Mask) : Qt::AlignLeft) | Qt::AlignVCenter |
                        Qt::TextSingleLine,
                o.fontMetrics.elidedText(text, Qt::ElideRight, tr.width()));
    p->restore();
  }
};

TkxListView* newList(QWidget* parent, const char* name, bool multi) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setRootIsDecorated(false);
  l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  return l;
}

struct Col {
  const char* head;
  int width;
  bool right;
};

void setColumns(TkxListView* l, std::initializer_list<Col> cols) {
  l->setColumnCount(int(cols.size()));
  QStringList heads;
  for (const Col& c : cols) heads << QString::fromUtf8(c.head);
  l->setHeaderLabels(heads);
  int i = 0;
  for (const Col& c : cols) {
    l->setColumnWidth(i, c.width);
    if (c.right) l->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    l->headerItem()->setTextAlignment(i, c.right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    ++i;
  }
}

// Closes the query, lets the list paint and puts the rows in whatever
// happens while it is read.
struct ListFill {
  TkxListView* list;
  db::Query* q = nullptr;
  QList<QTreeWidgetItem*> items;
  ui::WaitCursor wait;
  explicit ListFill(TkxListView* l) : list(l) {
    list->setUpdatesEnabled(false);
    list->clear();
  }
  ~ListFill() {
    if (q) q->close();
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
  }
};

}  // namespace

TfrmInMemoryMng* TfrmInMemoryMng::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = QStringLiteral("インメモリ情報 - ") + owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName();
  if (BringForward(staticMetaObject, caption)) return nullptr;
  auto* w = new TfrmInMemoryMng(owner);
  if (!w->FOk) {
    w->MarkCloseAllowed();
    delete w;
    return nullptr;
  }
  w->ShowChild();
  return w;
}

TfrmInMemoryMng::TfrmInMemoryMng(IObjectListWindow* owner) : TfrmMonitor(owner->Self()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("インメモリ情報"));
  resize(1098, 600);
  build();
  InitForm();
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() >= 0) {
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
  }
  FOk = CheckInMemoryArea();
  if (!FOk) return;
  CreateTaskButton();
  SetFormIcon(131);
  SelectOwnerConnection();
  pagInMemoryMng->setCurrentWidget(tabDB);
  cmbSize->setCurrentText(QStringLiteral("KB"));
  FCreating = false;
  try {
    Reload(this);
  } catch (const EAbort&) {
    // the area could not be read a second time: the window does not open
    FOk = false;
  }
}

TfrmInMemoryMng::~TfrmInMemoryMng() = default;

void TfrmInMemoryMng::build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  BuildHeader(lay);
  tolOption->hide();
  actRefresh = AddCommand("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"),
                          QStringLiteral("view-refresh"), 16);
  actOutput = AddCommand("actOutput", QStringLiteral("出力(&O)"), QStringLiteral("外部出力を行います。"),
                         QStringLiteral("document-save"), 36);
  actExit = AddCommand("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), QStringLiteral("application-exit"), 42);
  actOutputExcel = MakeAction("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), QStringLiteral("x-office-spreadsheet"), 44);
  actOutputClipboard = MakeAction("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), QStringLiteral("edit-copy"), 21);
  auto* popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  actOutput->setMenu(popOutput);
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) b->setPopupMode(QToolButton::InstantPopup);
  if (auto* h = qobject_cast<QHBoxLayout*>(pnlName->layout())) {
    h->addWidget(new QLabel(QStringLiteral("サイズ"), pnlName));
    cmbSize = new QComboBox(pnlName);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    cmbSize->setCurrentText(QStringLiteral("KB"));
    h->addWidget(cmbSize);
  }
  actChangeParams = MakeAction("actChangeParams", QStringLiteral("初期化パラメータを変更する"), QString(), QStringLiteral("document-edit"), 0);
  actOpenObjects = MakeAction("actOpenObjects", QStringLiteral("定義情報を開く"), QString(), QStringLiteral("document-open"), 17);
  actImCancellation = MakeAction("actImCancellation", QStringLiteral("IM列ストア設定の解除"), QString(), QStringLiteral("edit-delete"), 41);

  pagInMemoryMng = new QTabWidget(this);
  pagInMemoryMng->setObjectName(QStringLiteral("pagInMemoryMng"));
  // first page: pools and parameters
  tabDB = new QWidget(this);
  tabDB->setObjectName(QStringLiteral("tabDB"));
  {
    auto* v = new QVBoxLayout(tabDB);
    v->addWidget(new QLabel(QStringLiteral("インメモリ利用状況"), tabDB));
    lstDbInfo = newList(tabDB, "lstDbInfo", false);
    setColumns(lstDbInfo, {{"Pool", 100, false}, {"割当領域", 140, true}, {"使用領域", 140, true}, {"空き領域", 140, true},
                           {"使用率", 210, true}, {"ポピュレート状態", 200, false}});
    lstDbInfo->setFixedHeight(100);
    lstDbInfo->setItemDelegate(new PoolDelegate(lstDbInfo));
    v->addWidget(lstDbInfo);
    v->addWidget(new QLabel(QStringLiteral("インメモリ関連の初期化パラメータ"), tabDB));
    lstImParam = newList(tabDB, "lstImParam", false);
    setColumns(lstImParam, {{"No.", 80, false}, {"パラメータ名", 320, false}, {"値", 140, true}, {"変更", 60, false},
                            {"説明文", 360, false}});
    v->addWidget(lstImParam, 1);
  }
  const auto objectPage = [this](const char* name, TkxListView*& list, const char* listName,
                                 std::initializer_list<Col> cols) {
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(page);
    auto* head = new QWidget(page);
    head->setObjectName(QStringLiteral("head_") + QLatin1String(name));
    head->setFixedHeight(28);
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    v->addWidget(head);
    list = newList(page, listName, true);
    setColumns(list, cols);
    v->addWidget(list, 1);
    return page;
  };
  tabImSegment = objectPage("tabImSegment", lstImSegment, "lstImSegment",
                            {{"オブジェクト名", 160, false}, {"パーティション名", 160, false}, {"所有者", 120, false},
                             {"タイプ", 160, false}, {"優先度", 80, false}, {"IM列サイズ", 100, true},
                             {"IM未割当サイズ", 120, true}, {"状態", 100, false}});
  tabObjComp = objectPage("tabObjComp", lstImObjComp, "lstImObjComp",
                          {{"オブジェクト名", 160, false}, {"パーティション名", 160, false}, {"所有者", 120, false},
                           {"タイプ", 160, false}, {"圧縮前サイズ", 100, true}, {"圧縮方法", 140, false},
                           {"圧縮率", 90, true}, {"IM列サイズ", 100, true}, {"状態", 100, false}});
  tabIMCU = objectPage("tabIMCU", lstImcu, "lstImcu",
                       {{"オブジェクト名", 160, false}, {"パーティション名", 160, false}, {"所有者", 120, false},
                        {"タイプ", 160, false}, {"表領域", 120, false}, {"IMCUサイズ", 120, true},
                        {"IMCU内行数", 120, true}, {"IMCU内列数", 120, true}});
  tabImObjects = objectPage("tabImObjects", lstImObject, "lstImObject",
                            {{"オブジェクト名", 160, false}, {"パーティション名", 160, false}, {"所有者", 120, false},
                             {"タイプ", 160, false}, {"優先度", 80, false}, {"圧縮方法", 140, false},
                             {"DISTRIBUTE", 120, false}, {"DUPLICATE", 120, false}});
  pagInMemoryMng->addTab(tabDB, QStringLiteral("DB内使用状況"));
  pagInMemoryMng->addTab(tabImSegment, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ使用状況"));
  pagInMemoryMng->addTab(tabObjComp, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ圧縮状況"));
  pagInMemoryMng->addTab(tabIMCU, QStringLiteral("IMCU使用状況"));
  pagInMemoryMng->addTab(tabImObjects, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ設定一覧"));
  lay->addWidget(pagInMemoryMng, 1);

  // the find box lives in the head panel of the active object page
  pnlFind = new QWidget(this);
  pnlFind->setObjectName(QStringLiteral("pnlFind"));
  pnlFind->setToolTip(QStringLiteral("オブジェクト名を検索"));
  {
    auto* h = new QHBoxLayout(pnlFind);
    h->setContentsMargins(2, 0, 2, 0);
    btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("検索"));
    btnFind->setIcon(app::ThemeImage(QStringLiteral("edit-find"), 23));
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setMinimumWidth(200);
    h->addWidget(btnFind);
    h->addWidget(txtFind);
  }
  tabIMCU->findChild<QWidget*>(QStringLiteral("head_tabIMCU"))->layout()->addWidget(pnlFind);
  connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = txtFind->cursorPosition();
    txtFind->setText(t.toUpper());
    txtFind->setCursorPosition(pos);
  });
  connect(txtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(btnFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(this); }); });

  // popups
  auto* popParam = new QMenu(this);
  popParam->addAction(actChangeParams);
  lstImParam->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstImParam, &QWidget::customContextMenuRequested, this, [this, popParam](const QPoint& p) {
    UpdateActions();
    popParam->popup(lstImParam->viewport()->mapToGlobal(p));
  });
  auto* popObject = new QMenu(this);
  popObject->addAction(actOpenObjects);
  popObject->addAction(actImCancellation);
  for (TkxListView* l : {lstImSegment, lstImObjComp, lstImcu, lstImObject}) {
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QWidget::customContextMenuRequested, this, [this, l, popObject](const QPoint& p) {
      UpdateActions();
      popObject->popup(l->viewport()->mapToGlobal(p));
    });
    connect(l, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { OpenSelectedObjects(); }); });
    connect(l, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    l->installEventFilter(this);
  }
  lstImParam->installEventFilter(this);
  connect(lstImParam, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { ChangeParameter(); }); });
  connect(lstImParam, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });

  connect(pagInMemoryMng, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { pageChanged(); }); });
  connect(cmbSize, &QComboBox::activated, this, [this] {
    ui::guarded([this] {
      if (!FCreating && pagInMemoryMng->currentWidget() != tabImObjects) Reload(this);
    });
  });
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actChangeParams, &QAction::triggered, this, [this] { ui::guarded([this] { ChangeParameter(); }); });
  connect(actOpenObjects, &QAction::triggered, this, [this] { ui::guarded([this] { OpenSelectedObjects(); }); });
  connect(actImCancellation, &QAction::triggered, this, [this] { ui::guarded([this] { CancelInMemory(); }); });
  connect(actOutputClipboard, &QAction::triggered, this, [this] { ui::guarded([this] { actOutputClipboardExecute(); }); });
  connect(actOutputExcel, &QAction::triggered, this, [this] { ui::guarded([this] { actOutputExcelExecute(); }); });
}

void TfrmInMemoryMng::pageChanged() {
  if (TkxListView* l = ActiveObjectList()) {
    if (QWidget* head = pagInMemoryMng->currentWidget()->findChild<QWidget*>(
            QStringLiteral("head_") + pagInMemoryMng->currentWidget()->objectName()))
      head->layout()->addWidget(pnlFind);
    pnlFind->setToolTip(QStringLiteral("オブジェクト名を検索"));
    Q_UNUSED(l);
  }
  if (!FCreating) Reload(this);
  UpdateActions();
}

TkxListView* TfrmInMemoryMng::ActiveObjectList() const {
  QWidget* p = pagInMemoryMng->currentWidget();
  if (p == tabImSegment) return lstImSegment;
  if (p == tabObjComp) return lstImObjComp;
  if (p == tabIMCU) return lstImcu;
  if (p == tabImObjects) return lstImObject;
  return nullptr;
}

TkxListView* TfrmInMemoryMng::OutputList() const {
  TkxListView* l = ActiveObjectList();
  return l ? l : lstImParam;
}

void TfrmInMemoryMng::UpdateActions() {
  TfrmObject* o = OwnerForm();
  TkxListView* out = OutputList();
  actOutputClipboard->setEnabled(out->topLevelItemCount() > 0);
  actOutputExcel->setEnabled(out->topLevelItemCount() > 0);
  QTreeWidgetItem* p = lstImParam->currentItem();
  const bool psel = p && p->isSelected();
  actChangeParams->setEnabled(psel && !(o && o->G_wDBType == dbtPDB && IsCdbOnlyInMemoryParameter(p->text(1))));
  if (TkxListView* l = ActiveObjectList()) {
    const bool on = !l->selectedItems().isEmpty() && o && o->G_wDBType != dbtCDB;
    actOpenObjects->setEnabled(on);
    actImCancellation->setEnabled(on);
  }
}

bool TfrmInMemoryMng::CheckInMemoryArea() {
  TfrmObject* o = OwnerForm();
  if (!o) return false;
  try {
    db::Query& q = o->OpenSQL(QString::fromLatin1(kInMemoryAreaTestSQL));
    q.close();
    return true;
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QString::fromUtf8(kNoRightsWarning), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
}

void TfrmInMemoryMng::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  const QString key = ConnectionKey();
  setWindowTitle(QStringLiteral("インメモリ情報 - ") + key);
  SetTaskCaption(key);
  if (!CheckInMemoryArea()) {
    for (TkxListView* l : {lstDbInfo, lstImParam, lstImSegment, lstImObjComp, lstImcu, lstImObject}) l->clear();
    UpdateActions();
    kx::Abort();
  }
  struct Update {
    TfrmInMemoryMng* w;
    ~Update() { w->UpdateActions(); }
  } update{this};
  QWidget* p = pagInMemoryMng->currentWidget();
  if (p == tabDB) {
    ShowInMemoryArea();
    ShowParameters();
  } else if (p == tabImSegment) {
    ShowSegments();
  } else if (p == tabObjComp) {
    ShowCompression();
  } else if (p == tabIMCU) {
    ShowImcu();
  } else if (p == tabImObjects) {
    ShowObjectSettings();
  }
}

void TfrmInMemoryMng::ShowInMemoryArea() {
  TfrmObject* o = OwnerForm();
  const TSizeUnit u = SizeUnitOf(cmbSize->currentText());
  ListFill fill(lstDbInfo);
  db::Query& q = o->OpenSQL(InMemoryAreaSQL(o->G_wDBType == dbtCDB));
  fill.q = &q;
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem;
    const QString cap = q.field(0).asString();
    const QString alloc = q.field(1).asDecimal(), used = q.field(2).asDecimal(), free = q.field(3).asDecimal();
    it->setText(0, cap);
    if (cap != QLatin1String("TOTAL SIZE")) it->setIcon(0, app::MainImage(130));
    it->setText(1, FormatDecimalDiv(alloc, u.divisor, u.decimals));
    it->setText(2, FormatDecimalDiv(used, u.divisor, u.decimals));
    it->setText(3, FormatDecimalDiv(free, u.divisor, u.decimals));
    it->setText(4, UsageText(used, alloc));
    it->setText(5, q.field(4).asString());
    for (int c = 1; c <= 4; ++c) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (cap == QLatin1String("TOTAL SIZE"))
      for (int c = 0; c < 6; ++c) it->setForeground(c, QColor(Qt::blue));
    fill.items << it;
  }
}

void TfrmInMemoryMng::ShowParameters() {
  TfrmObject* o = OwnerForm();
  ListFill fill(lstImParam);
  db::Query& q = o->OpenSQL(InMemoryParameterSQL());
  fill.q = &q;
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem;
    const QString name = q.fieldByName(QStringLiteral("NAME")).asString();
    it->setText(0, FormatInt(q.fieldByName(QStringLiteral("NUM")).asLargeInt(), 5));
    it->setText(1, name);
    it->setText(2, name == QLatin1String("inmemory_size") ? q.fieldByName(QStringLiteral("SP_VALUE")).asString()
                                                          : q.fieldByName(QStringLiteral("VALUE")).asString());
    it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    it->setText(3, ModifiableText(q.fieldByName(QStringLiteral("ISSYS_MODIFIABLE")).asString()));
    it->setText(4, q.fieldByName(QStringLiteral("DESCRIPTION")).asString());
    it->setData(0, kParamTypeRole, q.fieldByName(QStringLiteral("TYPE")).asString());
    fill.items << it;
  }
}

void TfrmInMemoryMng::applyPdbColumn(TkxListView* list, int position) {
  TfrmObject* o = OwnerForm();
  const bool cdb = o && o->G_wDBType == dbtCDB;
  if (cdb && list->columnCount() == position) {
    list->setColumnCount(position + 1);
    list->headerItem()->setText(position, QStringLiteral("PDB名"));
    list->setColumnWidth(position, 120);
  } else if (!cdb && list->columnCount() > position) {
    list->setColumnCount(position);
  }
}

QString TfrmInMemoryMng::findBind() const { return FindBind(txtFind->text()); }

void TfrmInMemoryMng::loadSegmentList(TkxListView* list, bool compression) {
  TfrmObject* o = OwnerForm();
  const TSizeUnit u = SizeUnitOf(cmbSize->currentText());
  applyPdbColumn(list, compression ? 9 : 8);
  struct Focus {
    QLineEdit* e;
    ~Focus() { e->setFocus(); }
  } focus{txtFind};
  ListFill fill(list);
  const QString bind = findBind();
  const QString sql = compression ? CompressionSQL(!bind.isEmpty()) : SegmentSQL(!bind.isEmpty());
  db::Query& q = bind.isEmpty() ? o->OpenSQL(sql) : o->OpenSQL(sql, QStringList{bind});
  fill.q = &q;
  // the columns by name once, not per row (fields stay while the query is open)
  static constexpr const char* kSegmentColumns[] = {"OBJECT_NAME", "SUBOBJECT_NAME", "OWNER", "OBJECT_TYPE",
                                                    "INMEMORY_PRIORITY", "INMEMORY_SIZE", "BYTES_NOT_POPULATED",
                                                    "POPULATE_STATUS", "BYTES", "INMEMORY_COMPRESSION",
                                                    "COMPRESS_RATE", "PDB_NAME"};
  db::Field* columns[std::size(kSegmentColumns)];
  for (size_t k = 0; k < std::size(kSegmentColumns); ++k)
    columns[k] = &q.fieldByName(QLatin1String(kSegmentColumns[k]));
  const auto f = [&columns](const char* n) -> db::Field& {
    for (size_t k = 0; k < std::size(kSegmentColumns); ++k)
      if (std::strcmp(kSegmentColumns[k], n) == 0) return *columns[k];
    return *columns[0];   // not reached: every name asked for is listed
  };
  const auto size = [&u](const QString& d) { return FormatDecimalDiv(d, u.divisor, u.decimals); };
  const bool pdbCol = list->columnCount() > (compression ? 9 : 8);
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem;
    const QString type = f("OBJECT_TYPE").asString();
    it->setText(0, f("OBJECT_NAME").asString());
    it->setText(1, f("SUBOBJECT_NAME").asString());
    it->setText(2, f("OWNER").asString());
    it->setText(3, type);
    if (!compression) {
      it->setText(4, f("INMEMORY_PRIORITY").asString());
      it->setText(5, size(f("INMEMORY_SIZE").asDecimal()));
      it->setText(6, size(f("BYTES_NOT_POPULATED").asDecimal()));
      it->setText(7, f("POPULATE_STATUS").asString());
      for (int c : {5, 6}) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    } else {
      it->setText(4, size(f("BYTES").asDecimal()));
      it->setText(5, f("INMEMORY_COMPRESSION").asString());
      it->setText(6, f("COMPRESS_RATE").asString() + QStringLiteral(" %"));
      it->setText(7, size(f("INMEMORY_SIZE").asDecimal()));
      it->setText(8, f("POPULATE_STATUS").asString());
      for (int c : {4, 6, 7}) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QString pdb = f("PDB_NAME").asString();
    it->setData(0, kPdbRole, pdb);
    if (pdbCol) it->setText(compression ? 9 : 8, pdb);
    const int code = GetObjectTypeNo(type);
    it->setData(0, kTypeRole, code);
    if (code >= 0) it->setIcon(0, app::MainImage(code));
    fill.items << it;
  }
}

void TfrmInMemoryMng::ShowSegments() { loadSegmentList(lstImSegment, false); }
void TfrmInMemoryMng::ShowCompression() { loadSegmentList(lstImObjComp, true); }

void TfrmInMemoryMng::ShowImcu() {
  TfrmObject* o = OwnerForm();
  const TSizeUnit u = SizeUnitOf(cmbSize->currentText());
  applyPdbColumn(lstImcu, 8);
  struct Focus {
    QLineEdit* e;
    ~Focus() { e->setFocus(); }
  } focus{txtFind};
  ListFill fill(lstImcu);
  const QString bind = findBind();
  db::Query& q = bind.isEmpty() ? o->OpenSQL(ImcuSQL(false)) : o->OpenSQL(ImcuSQL(true), QStringList{bind});
  fill.q = &q;
  const bool pdbCol = lstImcu->columnCount() > 8;
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem;
    for (int c = 0; c < 5; ++c) it->setText(c, q.field(c).asString());
    it->setText(5, FormatDecimalDiv(q.field(5).asDecimal(), u.divisor, u.decimals));
    it->setText(6, q.field(6).asString());
    it->setText(7, q.field(7).asString());
    for (int c : {5, 6, 7}) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const QString pdb = q.field(8).asString();
    it->setData(0, kPdbRole, pdb);
    if (pdbCol) it->setText(8, pdb);
    const int code = GetObjectTypeNo(it->text(3));
    it->setData(0, kTypeRole, code);
    if (code >= 0) it->setIcon(0, app::MainImage(code));
    fill.items << it;
  }
}

void TfrmInMemoryMng::ShowObjectSettings() {
  TfrmObject* o = OwnerForm();
  applyPdbColumn(lstImObject, 8);
  struct Focus {
    QLineEdit* e;
    ~Focus() { e->setFocus(); }
  } focus{txtFind};
  ListFill fill(lstImObject);
  const QString bind = findBind();
  db::Query& q =
      bind.isEmpty() ? o->OpenSQL(ObjectSettingSQL(false)) : o->OpenSQL(ObjectSettingSQL(true), QStringList{bind});
  fill.q = &q;
  const bool pdbCol = lstImObject->columnCount() > 8;
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem;
    for (int c = 0; c < 8; ++c) it->setText(c, q.field(c).asString());
    const QString pdb = q.field(8).asString();
    it->setData(0, kPdbRole, pdb);
    if (pdbCol) it->setText(8, pdb);
    const int code = GetObjectTypeNo(it->text(3));
    it->setData(0, kTypeRole, code);
    if (code >= 0) it->setIcon(0, app::MainImage(code));
    fill.items << it;
  }
}

bool TfrmInMemoryMng::IsMaterializedView(const QString& owner, const QString& objectName) {
  db::Query& q = OwnerForm()->OpenSQL(IsMaterializedViewSQL(), QStringList{owner, objectName});
  const bool found = !q.eof();
  q.close();
  return found;
}

// --- changes -------------------------------------------------------------------

void TfrmInMemoryMng::ChangeParameter() {
  TfrmObject* o = OwnerForm();
  QTreeWidgetItem* it = lstImParam->currentItem();
  if (!o || !it || !it->isSelected() || it->text(3) == QStringLiteral("不可")) return;
  QString value = it->text(2);
  if (!InputQueryWithChecks(ui::applicationTitle(), it->text(1) + QStringLiteral("の値を変更します。"), value)) return;
  const TParameterChange c =
      InMemoryParameterChangeSQL(it->text(1), value, it->data(0, kParamTypeRole).toString(), it->text(3));
  if (!c.error.isEmpty()) {
    AppMessageBox(c.error, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (it->text(1) == QLatin1String("inmemory_size"))
    AppMessageBox(QStringLiteral("再起動後に設定が反映されます。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  o->ExecuteSQL(c.sql);
  Reload(this);
}

QString TfrmInMemoryMng::GetNoInMemorySQL(const QTreeWidgetItem* row) {
  const int code = row->data(0, kTypeRole).toInt();
  bool mview = false;
  if (code == 45 || code == 73 || code == 129) mview = IsMaterializedView(row->text(2), row->text(0));
  return NoInMemorySQL(code, row->text(2), row->text(0), row->text(1), mview);
}

void TfrmInMemoryMng::CancelInMemory() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (AppMessageBox(QStringLiteral("IM列ストアの設定を解除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
  TfrmMain* m = frmMain();
  ui::WaitCursor wait;
  struct Rest {
    TfrmMain* m;
    ~Rest() {
      if (m) m->SetDefMessage();
    }
  } rest{m};
  TkxListView* l = ActiveObjectList();
  if (!l) return;
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < l->topLevelItemCount(); ++i)
    if (l->topLevelItem(i)->isSelected()) rows << l->topLevelItem(i);
  const int total = int(rows.size());
  int count = 0;
  for (QTreeWidgetItem* row : rows) {
    if (ui::IsEscapePressed()) break;
    l->scrollToItem(row);
    ++count;
    if (m) m->SetLoopMessage(count, total);
    const QString sql = GetNoInMemorySQL(row);
    if (sql.isEmpty()) continue;
    try {
      o->ExecuteSQL(sql);
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      // one failing row is always shown; with several, DelErr skips it
      if (total > 1 && kxOption.DelErr) continue;
      throw;
    }
  }
  AppMessageBox(QStringLiteral("IM列ストアの設定を解除しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  Reload(this);
}

void TfrmInMemoryMng::OpenSelectedObjects() {
  TfrmObject* o = OwnerForm();
  TkxListView* l = ActiveObjectList();
  if (!o || !l || o->G_wDBType == dbtCDB) return;
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < l->topLevelItemCount(); ++i)
    if (l->topLevelItem(i)->isSelected()) rows << l->topLevelItem(i);
  if (rows.isEmpty()) return;
  TfrmMain* m = frmMain();
  struct Rest {
    TfrmMain* m;
    ~Rest() {
      if (m) m->SetDefMessage();
    }
  } rest{m};
  int count = 0;
  for (QTreeWidgetItem* row : rows) {
    if (ui::IsEscapePressed()) break;
    ++count;
    if (m) m->SetLoopMessage(count, int(rows.size()));
    int code = row->data(0, kTypeRole).toInt();
    if (code == 45 || code == 73 || code == 129) code = IsMaterializedView(row->text(2), row->text(0)) ? 61 : 45;
    o->OpenObject(code, row->text(2), row->text(0), int(kxOption.OpenMode), false, 0);
    row->setSelected(false);
  }
}

bool TfrmInMemoryMng::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (obj == lstImParam) {
        ui::guarded([this] { ChangeParameter(); });
        return true;
      }
      if (obj == lstImSegment || obj == lstImObjComp || obj == lstImcu || obj == lstImObject) {
        ui::guarded([this] { OpenSelectedObjects(); });
        return true;
      }
    }
  }
  return TfrmMonitor::eventFilter(obj, e);
}

// --- outputs -------------------------------------------------------------------

void TfrmInMemoryMng::actOutputClipboardExecute() {
  TkxListView* l = OutputList();
  if (l->topLevelItemCount() == 0) return;
  OutputClipboard(l, l->columnCount());
}

void TfrmInMemoryMng::actOutputExcelExecute() {
  TkxListView* l = OutputList();
  if (l->topLevelItemCount() == 0) return;
  QWidget* p = pagInMemoryMng->currentWidget();
  const QString prefix = p == tabImSegment ? QStringLiteral("IM_SEGM_")
                         : p == tabObjComp ? QStringLiteral("IM_CMPR_")
                         : p == tabIMCU    ? QStringLiteral("IM_IMCU_")
                         : p == tabImObjects ? QStringLiteral("IM_OBJ_")
                                             : QStringLiteral("IM_PRM_");
  OutputExcel(this, l, l->columnCount(), prefix);
}

void TfrmInMemoryMng::LoadLayout() { LoadSize(QStringLiteral("INMEMORYMNG")); }
void TfrmInMemoryMng::SaveLayout() { SaveSize(QStringLiteral("INMEMORYMNG")); }

}  // namespace kx::monitor
