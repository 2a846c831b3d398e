#include "editors/storage/tbseditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/ctrlsettings.h"
#include "common/kxcommondata.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "common/oraclient.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "editor/editor.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/tbsscript.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx {
namespace {

const int kTbsDesignWidths[] = {140, 60, 60, 60, 60, 60, 60, 70, 64};

QList<QPointer<TfrmTBS>>& TbsOpenWindows() {
  static QList<QPointer<TfrmTBS>> list;
  return list;
}

// Rounds to the nearest integer, halves to even.
qint64 TbsRound(double v) { return static_cast<qint64>(std::nearbyint(v)); }

// The connection's identification colour of the window's session.
QColor TbsSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString TbsKbText(double bytes) {
  return QLocale::system().toString(std::nearbyint(bytes / 1024.0), 'f', 0).rightJustified(12);
}

// Draws the used share of a file (tenths of a percent) as a bar.
class TbsUsageDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    const QString name = idx.sibling(idx.row(), 0).data().toString();
    if (name.isEmpty()) {
      QStyledItemDelegate::paint(p, opt, idx);
      return;
    }
    const QRect r = opt.rect;
    p->save();
    p->setPen(Qt::lightGray);
    p->setBrush(QColor(0xC0, 0xC0, 0xC0));
    p->drawRect(QRect(QPoint(r.left(), r.top() + 2), QPoint(r.right(), r.top() + 14)));
    const double v = idx.data().toString().toDouble();
    if (v > 0) {
      p->setPen(Qt::blue);
      p->setBrush(Qt::blue);
      p->drawRect(QRect(QPoint(r.left(), r.top() + 4), QPoint(r.left() + int(std::lround(v * r.width() / 1000.0)), r.top() + 12)));
    }
    p->restore();
  }
};

}  // namespace

struct TfrmTBS::Impl {
  TfrmTBS* self = nullptr;
  TbsScriptModel m;
  bool first = true;
  bool loading = false;
  bool scriptOnly = false;
  QString database;

  QToolBar* tolCmd = nullptr;
  QWidget *pnlName = nullptr, *pnlPersonalColor = nullptr;
  TkxStrEdit* txtName = nullptr;
  QTabWidget* pag = nullptr;
  QWidget *tabDefine = nullptr, *tabSource = nullptr, *tabContents = nullptr, *tabFreeSpace = nullptr,
          *tabInMemory = nullptr;
  TkxComboBox *cmbType = nullptr, *cmbInit = nullptr, *cmbNext = nullptr, *cmbMinimum = nullptr,
              *cmbBlockSize = nullptr, *cmbExtManagement = nullptr, *cmbLocalSize = nullptr,
              *cmbSegManagement = nullptr;
  TkxCheckBox *chkOnline = nullptr, *chkLogging = nullptr, *chkReadOnly = nullptr;
  TkxNumEdit *txtInit = nullptr, *txtNext = nullptr, *txtPctInc = nullptr, *txtMin = nullptr, *txtMax = nullptr,
             *txtMinimum = nullptr, *txtBlockSize = nullptr, *txtLocalSize = nullptr;
  QLabel *lblType = nullptr, *lblBlockSize = nullptr, *lblSegManagement = nullptr, *lblExtManagement = nullptr,
         *lblLocalSize = nullptr, *lblMinimum = nullptr;
  TkxStringGrid* grdFile = nullptr;
  TkxListView *lstObject = nullptr, *lstFreeSpace = nullptr;
  TfraInMemory* fraInMemory = nullptr;
  TEditor* txtSQL = nullptr;
  QAction *actCompile = nullptr, *actCoalesce = nullptr, *actDelete = nullptr, *actRefresh = nullptr,
          *actExit = nullptr;
  QString sqlTBS, sqlFile;
  int pageIndex = 0;  // the page shown before the current change

  TfrmObject* Owner() const { return self->OwnerForm(); }
  int DBVer() const { return Owner() ? Owner()->DBVer() : 190000; }
  int DBVerEx() const { return Owner() ? Owner()->DBVerEx() : 19000000; }
  bool Cloud() const { return Owner() && Owner()->AcsPoint() == 1; }
  QString Name() const { return txtName->text().trimmed(); }
  void Modified() {
    if (!loading) self->SetModified(true);
  }

  void Build();
  void SetQuerySQL();
  void ShowDefine();
  void ShowContents();
  void ShowFreeSpace();
  void ApplyEnabling();
  void Sync();
  void SnapshotControls();
  void ShowInMemory();
  void UpdateActions();
  QAction* Action(const char* name, const QString& caption, const QString& hint, std::function<void()> run);
  void Bind(db::Query& q, const QString& value, bool wide = false) {
    db::Param* p = q.params().findParam(QStringLiteral("NAME"));
    if (!p) return;
    if (!wide && OCIVersion != 0 && OCIVersion < 900000000)
      p->setAsString(value);
    else
      p->setAsWideString(value);
  }
};

QAction* TfrmTBS::Impl::Action(const char* name, const QString& caption, const QString& hint,
                               std::function<void()> run) {
  auto* a = new QAction(caption, self);
  a->setObjectName(QLatin1String(name));
  a->setToolTip(hint);
  a->setStatusTip(hint);
  QObject::connect(a, &QAction::triggered, self, [run] { ui::guarded(run); });
  self->addAction(a);
  tolCmd->addAction(a);
  return a;
}

void TfrmTBS::Impl::Build() {
  auto* v = new QVBoxLayout(self);
  v->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  pnlPersonalColor = new QWidget(self);
  pnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  pnlPersonalColor->setFixedWidth(12);
  pnlPersonalColor->setAutoFillBackground(true);
  top->addWidget(pnlPersonalColor);
  tolCmd = new QToolBar(self);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  actCompile = Action("actCompile", QStringLiteral("作成(&C)"), QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。"),
                      [this] { self->Compile(); });
  actCoalesce = Action("actCoalesce", QStringLiteral("結合(&L)"), QStringLiteral("分断された空き領域を再結合します。"),
                       [this] { self->actCoalesceExecute(); });
  actDelete = Action("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("オブジェクトを削除します。"),
                     [this] { self->actDeleteExecute(); });
  actRefresh = Action("actRefresh", QStringLiteral("戻す(&R)"), QStringLiteral("表示中の情報を変更前の状態に戻します。"),
                      [this] { self->Reload(); });
  actExit = Action("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), [this] { self->close(); });
  tolCmd->addSeparator();
  pnlName = new QWidget(tolCmd);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nh = new QHBoxLayout(pnlName);
  nh->setContentsMargins(4, 0, 4, 0);
  nh->addWidget(new QLabel(QStringLiteral("　名前"), pnlName));
  txtName = new TkxStrEdit(pnlName);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->SetCharCase(ecUpperCase);
  txtName->setMinimumWidth(220);
  nh->addWidget(txtName);
  tolCmd->addWidget(pnlName);
  top->addWidget(tolCmd, 1);
  v->addLayout(top);

  pag = new QTabWidget(self);
  pag->setObjectName(QStringLiteral("pagObject"));
  v->addWidget(pag, 1);

  // Definition page: files above, attributes below.
  tabDefine = new QWidget(pag);
  tabDefine->setObjectName(QStringLiteral("tabDefine"));
  auto* dv = new QVBoxLayout(tabDefine);
  grdFile = new TkxStringGrid(tabDefine);
  grdFile->setObjectName(QStringLiteral("grdFile"));
  grdFile->SetColCount(tfcColCount + 4);
  grdFile->SetHeader({QStringLiteral("名　　前"), QStringLiteral("サイズ(M)"), QStringLiteral("自動拡張"),
                      QStringLiteral("増分(M)"), QStringLiteral("最大(M)"), QStringLiteral("使用済(M)"),
                      QStringLiteral("使用率"), QStringLiteral("未使用(M)"), QStringLiteral("状態")});
  for (int i = 0; i < 9; ++i) grdFile->setColumnWidth(i, kTbsDesignWidths[i]);
  grdFile->verticalHeader()->setDefaultSectionSize(17);
  grdFile->SetGridMode(geAccess);
  grdFile->SetEditStyles(tfcAutoExtend, geCheckBox);
  grdFile->setItemDelegateForColumn(6, new TbsUsageDelegate(grdFile));
  grdFile->SetRowCount(2);
  dv->addWidget(grdFile, 1);
  auto* attrs = new QWidget(tabDefine);
  attrs->setObjectName(QStringLiteral("pnlAttributes"));
  auto* g = new QGridLayout(attrs);
  auto num = [&](const char* name) {
    auto* e = new TkxNumEdit(attrs);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(90);
    QObject::connect(e, &QLineEdit::textChanged, self, [this] { Modified(); });
    return e;
  };
  auto combo = [&](const char* name, const QStringList& items) {
    auto* c = new TkxComboBox(attrs);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    QObject::connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), self, [this] { Modified(); });
    return c;
  };
  auto label = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, attrs);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  auto row = [&](std::initializer_list<QWidget*> ws) {
    auto* box = new QWidget(attrs);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : ws) h->addWidget(w);
    h->addStretch();
    return box;
  };
  const QStringList units{QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
                          QStringLiteral("B")};
  cmbType = combo("cmbType", {QStringLiteral("永続管理表領域"), QStringLiteral("一時表領域"), QStringLiteral("UNDO表領域")});
  chkOnline = new TkxCheckBox(QStringLiteral("オンライン"), attrs);
  chkOnline->setObjectName(QStringLiteral("chkOnline"));
  chkLogging = new TkxCheckBox(QStringLiteral("REDOに記録"), attrs);
  chkLogging->setObjectName(QStringLiteral("chkLogging"));
  chkReadOnly = new TkxCheckBox(QStringLiteral("読込専用"), attrs);
  chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
  for (TkxCheckBox* c : {chkOnline, chkLogging, chkReadOnly})
    QObject::connect(c, &QCheckBox::toggled, self, [this] { Modified(); });
  chkOnline->setChecked(true);
  chkLogging->setChecked(true);
  lblType = label("lblType", QStringLiteral("領域タイプ"));
  g->addWidget(lblType, 0, 0);
  g->addWidget(row({cmbType, chkOnline, chkLogging, chkReadOnly}), 0, 1, 1, 3);
  txtInit = num("txtInit");
  cmbInit = combo("cmbInit", units);
  txtNext = num("txtNext");
  cmbNext = combo("cmbNext", units);
  txtPctInc = num("txtPctInc");
  g->addWidget(label("lblSize", QStringLiteral("エクステントサイズ")), 1, 0);
  g->addWidget(row({label("lblInit", QStringLiteral("初期")), txtInit, cmbInit, label("lblNext", QStringLiteral("追加")),
                    txtNext, cmbNext, label("lblPctInc", QStringLiteral("増加率")), txtPctInc,
                    label("lblPctInc2", QStringLiteral("%"))}),
               1, 1, 1, 3);
  txtMin = num("txtMin");
  txtMax = num("txtMax");
  g->addWidget(label("lblSuu", QStringLiteral("エクステント数")), 2, 0);
  g->addWidget(row({label("lblMin", QStringLiteral("初期")), txtMin, label("lblMax", QStringLiteral("最大")), txtMax}), 2, 1);
  txtMinimum = num("txtMinimum");
  cmbMinimum = combo("cmbMinimum", units);
  lblMinimum = label("lblMinimum", QStringLiteral("最小エクステントサイズ"));
  g->addWidget(lblMinimum, 3, 0);
  g->addWidget(row({txtMinimum, cmbMinimum}), 3, 1);
  txtBlockSize = num("txtBlockSize");
  cmbBlockSize = combo("cmbBlockSize", {QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB")});
  lblBlockSize = label("lblBlockSize", QStringLiteral("ブロックサイズ"));
  g->addWidget(lblBlockSize, 3, 2);
  g->addWidget(row({txtBlockSize, cmbBlockSize}), 3, 3);
  cmbExtManagement = combo("cmbExtManagement", {QStringLiteral("ディクショナリ管理"), QStringLiteral("ローカル管理")});
  lblExtManagement = label("lblExtManagement", QStringLiteral("エクステント管理方法"));
  g->addWidget(lblExtManagement, 4, 0);
  g->addWidget(row({cmbExtManagement}), 4, 1);
  txtLocalSize = num("txtLocalSize");
  cmbLocalSize = combo("cmbLocalSize", units);
  lblLocalSize = label("lblLocalSize", QStringLiteral("管理サイズ"));
  g->addWidget(lblLocalSize, 4, 2);
  g->addWidget(row({txtLocalSize, cmbLocalSize}), 4, 3);
  cmbSegManagement = combo("cmbSegManagement", {QStringLiteral("AUTO"), QStringLiteral("MANUAL")});
  lblSegManagement = label("lblSegManagement", QStringLiteral("空き領域管理方法"));
  g->addWidget(lblSegManagement, 5, 0);
  g->addWidget(row({cmbSegManagement}), 5, 1);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  dv->addWidget(attrs);
  pag->addTab(tabDefine, QStringLiteral("定義情報"));

  tabSource = new QWidget(pag);
  tabSource->setObjectName(QStringLiteral("tabSource"));
  auto* sv = new QVBoxLayout(tabSource);
  sv->setContentsMargins(0, 0, 0, 0);
  txtSQL = new TEditor(tabSource);
  txtSQL->setObjectName(QStringLiteral("txtSQL"));
  sv->addWidget(txtSQL);
  QObject::connect(txtSQL, &TEditor::Changed, self, [this] { Modified(); });
  pag->addTab(tabSource, QStringLiteral("ソース"));

  auto listPage = [&](const char* pageName, const QString& caption, TkxListView*& list, const char* listName,
                      const QStringList& headers, const QList<int>& widths) {
    auto* page = new QWidget(pag);
    page->setObjectName(QLatin1String(pageName));
    auto* lv = new QVBoxLayout(page);
    lv->setContentsMargins(0, 0, 0, 0);
    list = new TkxListView(page);
    list->setObjectName(QLatin1String(listName));
    list->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
    list->SetColumnAlignment(headers.size() - 1, Qt::AlignRight);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setRootIsDecorated(false);
    lv->addWidget(list);
    pag->addTab(page, caption);
    return page;
  };
  tabContents = listPage("tabContents", QStringLiteral("格納オブジェクト"), lstObject, "lstObject",
                         {QStringLiteral("オブジェクト名"), QStringLiteral("所有者"), QStringLiteral("タイプ"),
                          QStringLiteral("サイズ(KB)")},
                         {200, 100, 120, 120});
  tabFreeSpace = listPage("tabFreeSpace", QStringLiteral("空き容量"), lstFreeSpace, "lstFreeSpace",
                          {QStringLiteral("データファイル"), QStringLiteral("サイズ(KB)")}, {300, 120});
  lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(self);
  menu->setObjectName(QStringLiteral("mnuContents"));
  QAction* popOpen = menu->addAction(QStringLiteral("開く(&O)"));
  popOpen->setObjectName(QStringLiteral("popOpen"));
  QAction* popDel = menu->addAction(QStringLiteral("削除(&D)"));
  popDel->setObjectName(QStringLiteral("popDel"));
  QObject::connect(popOpen, &QAction::triggered, self, [this] { ui::guarded([this] { self->popOpenClick(); }); });
  QObject::connect(popDel, &QAction::triggered, self, [this] { ui::guarded([this] { self->popDelClick(); }); });
  QObject::connect(lstObject, &QWidget::customContextMenuRequested, self,
                   [this, menu](const QPoint& p) { menu->popup(lstObject->viewport()->mapToGlobal(p)); });
  lstObject->installEventFilter(self);
  QObject::connect(lstObject, &QTreeWidget::itemDoubleClicked, self,
                   [this] { ui::guarded([this] { self->popOpenClick(); }); });

  tabInMemory = new QWidget(pag);
  tabInMemory->setObjectName(QStringLiteral("tabInMemory"));
  auto* iv = new QVBoxLayout(tabInMemory);
  iv->setContentsMargins(0, 0, 0, 0);
  fraInMemory = new TfraInMemory(self, tabInMemory);
  fraInMemory->SetNameSource([this](QString& schema, QString& name) {
    schema.clear();
    name = Name();
  });
  iv->addWidget(fraInMemory);
  pag->addTab(tabInMemory, QStringLiteral("IM列ストア"));

  QObject::connect(txtName, &QLineEdit::textChanged, self, [this] { Modified(); });
  QObject::connect(cmbType, QOverload<int>::of(&QComboBox::currentIndexChanged), self, [this] {
    if (!loading) ApplyEnabling();
  });
  QObject::connect(cmbExtManagement, QOverload<int>::of(&QComboBox::currentIndexChanged), self, [this] {
    if (!loading) ApplyEnabling();
  });
  grdFile->OnSelectCell = [this](TkxStringGrid* grid, int col, int row) {
    bool edit = false;
    if (col == tfcName)
      edit = !Cloud() && (self->IsNew() || row >= grid->SaveRowCount() - 1);
    else if (col == tfcSize)
      edit = true;
    else if (col == tfcIncrement || col == tfcMaxSize)
      edit = grid->Cells(tfcAutoExtend, row) == u"1";
    grid->SetCanEdit(edit);
  };
  QObject::connect(grdFile, &QTableWidget::currentCellChanged, self, [this](int row, int col, int, int) {
    if (row >= 0 && col >= 0) grdFile->OnSelectCell(grdFile, col, row + 1);
  });
  grdFile->OnSetEditText = [this](TkxStringGrid* grid, int, int row, const QString& value) {
    if (!value.isEmpty() && row == grid->RowCount() - 1 && !Cloud()) grid->InsertRow(grid->RowCount());
    if (!loading && (self->Modified() || grid->IsChanged())) self->SetModified(true);
  };
  QObject::connect(pag, &QTabWidget::currentChanged, self, [this](int index) {
    if (loading) {
      pageIndex = index;
      return;
    }
    ui::guarded([this, index] {
      // A modified window asks before the page reloads from the dictionary.
      if (self->Modified()) {
        const int answer = AppMessageBox(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                                         ui::MB_ICONQUESTION | ui::MB_YESNOCANCEL);
        if (answer == ui::IDYES) {
          loading = true;
          pag->setCurrentIndex(pageIndex);
          loading = false;
          self->Compile();
          if (self->Modified()) return;
          loading = true;
          pag->setCurrentIndex(index);
          loading = false;
        } else if (answer == ui::IDNO) {
          self->SetModified(false);
        } else {
          loading = true;
          pag->setCurrentIndex(pageIndex);
          loading = false;
          return;
        }
      }
      pageIndex = index;
      self->pagObjectChange();
    });
  });
}

void TfrmTBS::Impl::SetQuerySQL() {
  const int ver = DBVer();
  const QString head = QStringLiteral("SELECT CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                                      "MAX_EXTENTS, PCT_INCREASE, ");
  const QString tail = QStringLiteral(" FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME");
  if (ver >= 90000)
    sqlTBS = head + QStringLiteral("MIN_EXTLEN, BLOCK_SIZE, EXTENT_MANAGEMENT, ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT") + tail;
  else if (ver >= 80100)
    sqlTBS = head + QStringLiteral("MIN_EXTLEN, 0, EXTENT_MANAGEMENT, ALLOCATION_TYPE, ' '") + tail;
  else if (ver >= 80000)
    sqlTBS = head + QStringLiteral("MIN_EXTLEN, 0, ' ', ' ', ' '") + tail;
  else
    sqlTBS = QStringLiteral("SELECT ' ', STATUS, ' ', INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                            "PCT_INCREASE, ' ', 0, ' ', ' ', ' '") +
             tail;
  if (ver >= 100000)
    sqlFile = QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, T.STATUS, F.INC * T.BLOCK_SIZE / 1024, "
        "F.MAXEXTEND * T.BLOCK_SIZE / 1024, D.MAXBLOCKS * T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE "
        "FROM DBA_DATA_FILES D, DBA_TABLESPACES T, DBA_FREE_SPACE S, SYS.FILEXT$ F "
        "WHERE D.TABLESPACE_NAME = :NAME AND D.TABLESPACE_NAME = T.TABLESPACE_NAME AND D.FILE_ID = S.FILE_ID(+) "
        "AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, F.INC, F.MAXEXTEND, "
        "T.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE UNION ALL SELECT D.FILE_NAME, (D.BYTES - NVL(S.BYTES_USED, 0)) / 1024, "
        "D.BYTES / 1024, T.STATUS, D.INCREMENT_BY * T.BLOCK_SIZE / 1024, F.MAXEXTEND * T.BLOCK_SIZE / 1024, "
        "D.MAXBLOCKS * T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, DBA_TABLESPACES T, "
        "V$TEMP_EXTENT_POOL S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND D.TABLESPACE_NAME = T.TABLESPACE_NAME "
        "AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, "
        "D.BYTES, D.INCREMENT_BY, F.MAXEXTEND, T.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE, S.BYTES_USED");
  else if (ver >= 80100)
    sqlFile = QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
        "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE "
        "FROM DBA_DATA_FILES D, V$DATAFILE V, DBA_FREE_SPACE S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME "
        "AND D.FILE_NAME = V.NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, "
        "D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE "
        "UNION ALL SELECT D.FILE_NAME, (SUM(D.BYTES) - SUM(NVL(S.BYTES_USED, 0))) / 1024, D.BYTES / 1024, V.STATUS, "
        "D.INCREMENT_BY * V.BLOCK_SIZE / 1024, F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, "
        "D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, V$TEMPFILE V, V$TEMP_EXTENT_POOL S, SYS.FILEXT$ F "
        "WHERE D.TABLESPACE_NAME = :NAME AND D.FILE_NAME = V.NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) "
        "GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, D.INCREMENT_BY, F.MAXEXTEND, V.BLOCK_SIZE, "
        "D.MAXBLOCKS, D.AUTOEXTENSIBLE");
  else if (ver >= 80000)
    sqlFile = QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
        "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE "
        "FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F WHERE (S.FILE_ID (+)= D.FILE_ID) "
        "AND (D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) AND (D.FILE_ID = F.FILE#(+)) GROUP BY D.FILE_NAME, "
        "D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE");
  else if (ver >= 70200)
    sqlFile = QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * 2, F.MAXEXTEND * 2, 0, "
        "'NO' AUTOEXTENSIBLE FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F "
        "WHERE (S.FILE_ID (+)= D.FILE_ID) AND (D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) "
        "AND (D.FILE_ID = F.FILE#(+)) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, "
        "AUTOEXTENSIBLE");
  else
    sqlFile = QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, 0, 0, 0, 'NO' AUTOEXTENSIBLE "
        "FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V WHERE (S.FILE_ID (+)= D.FILE_ID) "
        "AND (D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, "
        "V.STATUS, D.BYTES, AUTOEXTENSIBLE");
  if (ver < 90100 && cmbType->count() > 2) cmbType->removeItem(2);
  if (ver < 90000)
    for (QWidget* w : std::initializer_list<QWidget*>{lblBlockSize, txtBlockSize, cmbBlockSize, lblSegManagement,
                                                      cmbSegManagement})
      w->setVisible(false);
  if (ver < 80100)
    for (QWidget* w : std::initializer_list<QWidget*>{lblExtManagement, cmbExtManagement, lblLocalSize, txtLocalSize,
                                                      cmbLocalSize})
      w->setVisible(false);
  if (ver < 80000)
    for (QWidget* w : std::initializer_list<QWidget*>{chkLogging, lblMinimum, txtMinimum, cmbMinimum})
      w->setVisible(false);
  if (ver < 70300) {
    lblType->setVisible(false);
    cmbType->setVisible(false);
  }
}

void TfrmTBS::Impl::ApplyEnabling() {
  const int kind = cmbType->currentIndex();
  const int mgmt = cmbExtManagement->currentIndex();
  for (QWidget* w : std::initializer_list<QWidget*>{chkOnline, chkLogging, txtBlockSize, cmbBlockSize,
                                                    cmbExtManagement, cmbSegManagement})
    w->setEnabled(kind == 0);
  for (QWidget* w : std::initializer_list<QWidget*>{txtInit, cmbInit, txtNext, cmbNext, txtPctInc, txtMin, txtMax,
                                                    txtMinimum, cmbMinimum})
    w->setEnabled(kind == 0 && mgmt == 0);
  // Read only is offered for an existing permanent tablespace, whichever
  // kind was shown when the window's new state changed.
  chkReadOnly->setEnabled(!self->IsNew() && kind == 0);
  txtLocalSize->setEnabled(kind == 1 || kind == 2 || mgmt == 1);
  cmbLocalSize->setEnabled(kind == 1 || kind == 2 || mgmt == 1);
  pag->setTabVisible(pag->indexOf(tabInMemory), DBVerEx() > 12010001 && kind == 0);
}

void TfrmTBS::Impl::Sync() {
  m.dbVer = DBVer();
  m.cloud = Cloud();
  m.isNew = self->IsNew();
  m.sourcePageActive = pag->currentWidget() == tabSource;
  m.sourceMode = self->SourceMode == smText ? StorageSourceMode::smText : StorageSourceMode::smShow;
  m.scriptStorage = ScriptOption.Storage;
  m.scriptCacheLog = ScriptOption.CacheLog;
  m.useLowerName = self->UseLowerName();
  auto text = [](StorageValue& v, QLineEdit* e) { v.text = e->text(); };
  auto combo = [](StorageValue& v, QComboBox* c) {
    v.text = c->currentText();
    v.index = c->currentIndex();
  };
  text(m.txtName, txtName);
  combo(m.cmbType, cmbType);
  m.chkOnline.checked = chkOnline->isChecked();
  m.chkLogging.checked = chkLogging->isChecked();
  m.chkReadOnly.checked = chkReadOnly->isChecked();
  text(m.txtInit, txtInit);
  combo(m.cmbInit, cmbInit);
  text(m.txtNext, txtNext);
  combo(m.cmbNext, cmbNext);
  text(m.txtMinimum, txtMinimum);
  combo(m.cmbMinimum, cmbMinimum);
  text(m.txtLocalSize, txtLocalSize);
  combo(m.cmbLocalSize, cmbLocalSize);
  text(m.txtBlockSize, txtBlockSize);
  combo(m.cmbBlockSize, cmbBlockSize);
  text(m.txtMin, txtMin);
  text(m.txtMax, txtMax);
  text(m.txtPctInc, txtPctInc);
  combo(m.cmbExtManagement, cmbExtManagement);
  combo(m.cmbSegManagement, cmbSegManagement);
  m.grdFile.rows.clear();
  for (int r = 1; r < grdFile->RowCount(); ++r) {
    StorageGridRow row;
    for (int c = 0; c < tfcColCount; ++c) row.cells << grdFile->Cells(c, r);
    m.grdFile.rows << row;
  }
  m.inMemoryCreate.clear();
  m.inMemoryAlter.clear();
  if (cmbType->currentIndex() == 0 && DBVerEx() >= 12010002) {
    fraInMemory->SetIsNewObj(true);
    fraInMemory->SetIsForce(true);
    fraInMemory->GetSource(m.inMemoryCreate);
    fraInMemory->SetIsNewObj(self->IsNew());
    fraInMemory->SetIsForce(false);
    if (!self->IsNew()) fraInMemory->GetSource(m.inMemoryAlter);
  }
  for (QStringList* l : {&m.inMemoryCreate, &m.inMemoryAlter})
    for (QString& s : *l) s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void TfrmTBS::Impl::SnapshotControls() {
  grdFile->Save();
  txtName->Save();
  for (TkxComboBox* c : {cmbType, cmbInit, cmbNext, cmbMinimum, cmbBlockSize, cmbExtManagement, cmbLocalSize,
                         cmbSegManagement})
    c->Save();
  for (TkxCheckBox* c : {chkOnline, chkLogging, chkReadOnly}) c->Save();
  for (TkxNumEdit* e : {txtInit, txtNext, txtPctInc, txtMin, txtMax, txtMinimum, txtBlockSize, txtLocalSize}) e->Save();
  Sync();
  m.Save();
}

void TfrmTBS::Impl::ShowInMemory() {
  GTIMPTInf none;
  fraInMemory->ShowData(TObjectType::TABLESPACE, QString(), Name(), QString(), QString(), none, self->IsNew());
}

void TfrmTBS::Impl::ShowDefine() {
  ui::WaitCursor wait;
  const bool oldLoading = loading;
  loading = true;
  struct Restore {
    Impl* x;
    bool old;
    ~Restore() {
      x->loading = old;
      x->self->SetModified(false);
    }
  } restore{this, oldLoading};
  if (!self->IsNew() && Owner()) {
    {
      db::Query q(&Owner()->dbsMain());
      q.options().paramCreate = true;
      q.setSQL(sqlTBS);
      Bind(q, Name());
      q.open();
      if (q.eof()) {
        q.close();
        if (self->SourceMode == smShow)
          AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
        Abort();
      }
      const QString contents = q.field(0).asString();
      if (contents == u"PERMANENT") cmbType->setCurrentIndex(0);
      if (contents == u"TEMPORARY") cmbType->setCurrentIndex(1);
      if (contents == u"UNDO" && cmbType->count() > 2) cmbType->setCurrentIndex(2);
      const QString status = q.field(1).asString();
      chkOnline->setChecked(status == u"ONLINE");
      chkLogging->setChecked(q.field(2).asString() == u"LOGGING");
      chkReadOnly->setChecked(status == u"READ ONLY");
      SetSizeWithUnit(q.field(3).asString(), txtInit, cmbInit);
      SetSizeWithUnit(q.field(4).asString(), txtNext, cmbNext);
      txtMin->setText(q.field(5).asString());
      txtMax->setText(q.field(6).asString());
      txtPctInc->setText(q.field(7).asString());
      SetSizeWithUnit(q.field(8).asString(), txtMinimum, cmbMinimum);
      SetSizeWithUnit(q.field(9).asString(), txtBlockSize, cmbBlockSize);
      txtLocalSize->clear();
      cmbLocalSize->setCurrentIndex(-1);
      if (q.field(11).asString() == u"UNIFORM" && q.field(4).asString() != u"1048576")
        SetSizeWithUnit(q.field(4).asString(), txtLocalSize, cmbLocalSize);
      const QString ext = q.field(10).asString();
      if (ext == u"DICTIONARY") cmbExtManagement->setCurrentIndex(0);
      if (ext == u"LOCAL") cmbExtManagement->setCurrentIndex(1);
      const QString seg = q.field(12).asString();
      if (seg == u"AUTO") cmbSegManagement->setCurrentIndex(0);
      if (seg == u"MANUAL") cmbSegManagement->setCurrentIndex(1);
      q.close();
    }
    grdFile->Clear();
    grdFile->SetCurrent(0, 1);
    db::Query q(&Owner()->dbsMain());
    q.options().paramCreate = true;
    q.setSQL(sqlFile);
    Bind(q, Name());
    q.open();
    bool okBlock = false;
    const double b = txtBlockSize->text().trimmed().toDouble(&okBlock);
    const bool hasLimit = okBlock && b > 0;
    const double limit = b * 4194300.0;
    int i = 1;
    while (!q.eof()) {
      grdFile->SetRowCount(i + 1);
      const double freeKb = q.field(1).isNull() ? 0 : q.field(1).asFloat();
      const double sizeKb = q.field(2).asFloat();
      grdFile->SetCells(0, i, q.field(0).asString());
      grdFile->SetCells(1, i, QString::number(TbsRound(sizeKb / 1024)));
      if (q.field(7).asString() == u"YES") {
        grdFile->SetCells(2, i, QStringLiteral("1"));
        grdFile->SetCells(3, i, QString::number(TbsRound(q.field(4).asFloat() / 1024)));
      } else {
        grdFile->SetCells(2, i, QStringLiteral("0"));
        grdFile->SetCells(3, i, QStringLiteral("0"));
      }
      const double maxKb = q.field(6).asFloat();
      grdFile->SetCells(4, i, hasLimit && maxKb >= limit ? QStringLiteral("UNLIMITED")
                                                         : QString::number(static_cast<qint64>(maxKb / 1024)));
      grdFile->SetCells(5, i, QString::number(TbsRound((sizeKb - freeKb) / 1024)));
      grdFile->SetCells(6, i, sizeKb < 1 ? QStringLiteral("0") : QString::number(TbsRound((sizeKb - freeKb) / sizeKb * 1000)));
      grdFile->SetCells(7, i, QString::number(TbsRound(freeKb / 1024)));
      grdFile->SetCells(8, i, q.field(3).asString());
      ++i;
      q.next();
    }
    q.close();
    grdFile->SetRowCount(i + 1);
    for (int c = 0; c < grdFile->ColCount(); ++c) grdFile->SetCells(c, i, QString());
    if (Cloud()) grdFile->DeleteRow(i);
  } else if (self->IsNew() && first) {
    grdFile->Clear();
    cmbType->setCurrentIndex(0);
    chkOnline->setChecked(true);
    chkLogging->setChecked(true);
    chkReadOnly->setChecked(false);
    for (TkxNumEdit* e : {txtInit, txtNext, txtPctInc, txtMin, txtMax, txtMinimum, txtBlockSize, txtLocalSize})
      e->clear();
    for (TkxComboBox* c : {cmbInit, cmbNext, cmbMinimum, cmbBlockSize, cmbLocalSize, cmbExtManagement, cmbSegManagement})
      c->setCurrentIndex(-1);
    first = false;
  }
  ApplyEnabling();
  grdFile->OnSelectCell(grdFile, grdFile->Col(), grdFile->Row());
  SnapshotControls();
  if (pag->currentWidget() == tabSource || self->SourceMode == smText) {
    ShowInMemory();
    Sync();
    QStringList s;
    m.GetSourceCreate(s);
    txtSQL->SetText(s.join(QLatin1Char('\n')));
    txtSQL->EditorUndoObj().Clear();
    txtSQL->SetRowCol(0, 0);
  }
  if (pag->currentWidget() == tabInMemory) ShowInMemory();
}

void TfrmTBS::Impl::ShowContents() {
  lstObject->clear();
  if (!Owner()) return;
  ui::WaitCursor wait;
  TfrmMain* main = frmMain();
  if (main) main->SetLoopMessage(0, 0);
  struct End {
    TkxListView* l;
    TfrmMain* main;
    ~End() {
      l->setUpdatesEnabled(true);
      if (main) main->SetDefMessage();
    }
  } end{lstObject, main};
  if (!kxOption.Progress) lstObject->setUpdatesEnabled(false);
  db::Query q(&Owner()->dbsMain());
  q.options().paramCreate = true;
  q.setSQL(QStringLiteral(
      "SELECT A.SEGMENT_NAME, A.OWNER, CASE WHEN EXISTS (SELECT B.OBJECT_TYPE FROM ALL_OBJECTS B "
      "WHERE B.OBJECT_TYPE = 'MATERIALIZED VIEW' AND A.OWNER = B.OWNER AND A.SEGMENT_NAME = B.OBJECT_NAME)"
      "THEN 'MATERIALIZED VIEW' ELSE A.SEGMENT_TYPE END SEGMENT_TYPE, A.BYTES FROM DBA_SEGMENTS A "
      "WHERE TABLESPACE_NAME= :NAME"));
  Bind(q, Name(), true);
  q.open();
  while (!q.eof() && !ui::IsEscapePressed()) {
    auto* it = new QTreeWidgetItem(lstObject);
    const QString type = q.field(2).asString();
    it->setText(0, q.field(0).asString());
    it->setText(1, q.field(1).asString());
    it->setText(2, type);
    it->setText(3, TbsKbText(q.field(3).asFloat()));
    it->setData(0, Qt::UserRole, type == u"ROLLBACK" ? 70 : GetObjectTypeNo(type));
    q.next();
  }
  q.close();
  lstObject->sortItems(0, Qt::AscendingOrder);
}

void TfrmTBS::Impl::ShowFreeSpace() {
  lstFreeSpace->clear();
  if (!Owner()) return;
  ui::WaitCursor wait;
  db::Query q(&Owner()->dbsMain());
  q.options().paramCreate = true;
  q.setSQL(QStringLiteral("SELECT B.FILE_NAME, A.BYTES FROM DBA_FREE_SPACE A, DBA_DATA_FILES B "
                          "WHERE A.TABLESPACE_NAME = :NAME AND A.FILE_ID = B.FILE_ID"));
  Bind(q, Name());
  q.open();
  while (!q.eof() && !ui::IsEscapePressed()) {
    auto* it = new QTreeWidgetItem(lstFreeSpace);
    it->setText(0, q.field(0).asString());
    it->setText(1, TbsKbText(q.field(1).asFloat()));
    q.next();
  }
  q.close();
}

void TfrmTBS::Impl::UpdateActions() {
  actCompile->setEnabled(self->Modified() || pag->currentWidget() == tabSource);
  actCoalesce->setEnabled(DBVer() >= 70300 && !self->Modified() && !self->IsNew());
  actDelete->setEnabled(!self->IsNew());
}

// ---- TfrmTBS ----

TfrmTBS::TfrmTBS(TfrmObject* owner, const QString& name, bool scriptOnly) : TkxForm(owner), d(new Impl) {
  d->self = this;
  d->scriptOnly = scriptOnly;
  setObjectName(QStringLiteral("frmTBS"));
  setAttribute(Qt::WA_DeleteOnClose, !scriptOnly);
  resize(644, 344);
  d->Build();
  SetObjType(otTablespace);
  d->database = owner ? owner->DatabaseName() : QString();
  d->SetQuerySQL();
  if (name != name.toUpper()) d->txtName->SetCharCase(ecNormal);
  d->loading = true;
  d->txtName->setText(name);
  d->loading = false;
  InitForm();
  auto* timer = new QTimer(this);
  timer->setInterval(200);
  connect(timer, &QTimer::timeout, this, [this] { d->UpdateActions(); });
  if (!scriptOnly) timer->start();
}

TfrmTBS::~TfrmTBS() { TbsOpenWindows().removeAll(QPointer<TfrmTBS>(this)); }

TfrmTBS* TfrmTBS::Open(TfrmObject* owner, const QString& name, int openMode) {
  const QString caption = QStringLiteral("TABLESPACE - ") + name + QStringLiteral(" @ ") +
                          (owner ? owner->DatabaseName() : QString());
  if (!name.isEmpty())
    for (const QPointer<TfrmTBS>& w : TbsOpenWindows())
      if (w && w->OwnerForm() == owner && w->windowTitle() == caption) {
        w->show();
        w->raise();
        w->activateWindow();
        return nullptr;
      }
  auto* w = new TfrmTBS(owner, name, false);
  TbsOpenWindows() << QPointer<TfrmTBS>(w);
  w->CreateTaskButton();
  Impl& x = *w->d;
  x.loading = true;
  if (openMode == omSource)
    x.pag->setCurrentWidget(x.tabSource);
  else if (openMode == omDefine || openMode == omData)
    x.pag->setCurrentWidget(x.tabDefine);
  else
    x.pag->setCurrentWidget(x.tabContents);
  x.pag->setTabVisible(x.pag->indexOf(x.tabInMemory), x.DBVerEx() >= 12010002);
  x.loading = false;
  w->SetIsNew(name.isEmpty());
  if (owner) {
    QPalette p = x.pnlPersonalColor->palette();
    const QColor c = TbsSessionColor(owner->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    x.pnlPersonalColor->setPalette(p);
  }
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(w);
  else
    w->show();
  try {
    w->pagObjectChange();
  } catch (const EAbort&) {
  }
  return w;
}

void TfrmTBS::GetScript(TfrmObject* owner, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmTBS> w(new TfrmTBS(owner, name, true));
  w->SourceMode = smText;
  w->d->pag->setCurrentWidget(w->d->tabDefine);
  try {
    w->d->ShowDefine();
  } catch (const EAbort&) {
    return;
  }
  QStringList lines = w->d->txtSQL->Lines();
  DeleteBlankLines(lines);
  QString text = lines.join(QStringLiteral("\r\n"));
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  stream.write(text::encode(text, GetFileEncoding()));
}

void TfrmTBS::ChangedIsNew() {
  Impl& x = *d;
  const bool isNew = IsNew();
  if (isNew) {
    setWindowTitle(QStringLiteral("TABLESPACE - 新規"));
    SetTaskCaption(QStringLiteral("新規"));
  } else {
    setWindowTitle(QStringLiteral("TABLESPACE - ") + x.Name() + QStringLiteral(" @ ") + x.database);
    SetTaskCaption(x.Name());
  }
  x.pnlName->setEnabled(isNew);
  for (QWidget* p : {x.tabSource, x.tabContents, x.tabFreeSpace}) x.pag->setTabVisible(x.pag->indexOf(p), !isNew);
  x.chkReadOnly->setEnabled(!isNew && x.cmbType->currentIndex() == 0);
  if (isNew) x.txtName->setFocus();
}

void TfrmTBS::pagObjectChange() {
  Impl& x = *d;
  x.ShowDefine();
  if (x.pag->currentWidget() == x.tabContents) {
    SetModified(false);
    x.ShowContents();
  } else if (x.pag->currentWidget() == x.tabFreeSpace) {
    SetModified(false);
    x.ShowFreeSpace();
  }
  x.UpdateActions();
}

void TfrmTBS::Compile(QObject*) {
  Impl& x = *d;
  ExitActiveControl();
  if (x.txtName->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    x.txtName->setFocus();
    Abort();
  }
  QWidget* page = x.pag->currentWidget();
  if (page == x.tabDefine || page == x.tabInMemory) {
    x.loading = true;
    x.pag->setCurrentWidget(x.tabDefine);
    x.loading = false;
    bool noFile = true;
    for (int r = 1; r < x.grdFile->RowCount(); ++r) {
      auto cell = [&](int c) { return x.grdFile->Cells(c, r).trimmed(); };
      auto fail = [&](const QString& msg, int col) {
        AppMessageBox(msg, ui::MB_ICONWARNING);
        x.grdFile->setFocus();
        x.grdFile->SetCurrent(col, r);
        Abort();
      };
      if (!x.Cloud()) {
        if (cell(tfcName).isEmpty()) {
          if (!cell(tfcSize).isEmpty() || !cell(tfcIncrement).isEmpty() || !cell(tfcMaxSize).isEmpty())
            fail(QStringLiteral("データファイル名を指定して下さい。"), 0);
          continue;
        }
        noFile = false;
        if (cell(tfcSize).isEmpty()) fail(QStringLiteral("サイズを指定して下さい。"), 1);
      } else if (noFile) {
        if (cell(tfcSize).isEmpty()) fail(QStringLiteral("サイズを指定して下さい。"), 1);
        noFile = false;
      }
    }
    if (noFile) {
      AppMessageBox(QStringLiteral("データファイルを１つ以上指定して下さい。"), ui::MB_ICONWARNING);
      x.grdFile->setFocus();
      Abort();
    }
    if (x.DBVerEx() >= 12010002 && x.cmbType->currentIndex() == 0) {
      x.loading = true;
      x.pag->setCurrentWidget(x.tabInMemory);
      x.loading = false;
      if (page != x.tabInMemory) x.ShowInMemory();
      x.fraInMemory->Check();
      x.loading = true;
      x.pag->setCurrentWidget(page);
      x.loading = false;
    }
  }
  x.Sync();
  QStringList script;
  const bool create = x.m.IsCreate();
  if (!IsNew() && create) {
    if (AppMessageBox(QStringLiteral("表領域が再作成されます。\r\n一度削除されますがよろしいでしょうか。"),
                      ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES)
      return;
    // A tablespace holding segments cannot be dropped without its contents:
    // refuse before anything runs.
    db::Query q(&x.Owner()->dbsMain());
    q.options().paramCreate = true;
    q.setSQL(TbsSegmentCountSql());
    q.paramByName(QStringLiteral("TABLESPACE_NAME")).setAsWideString(x.Name());
    q.open();
    const qint64 segments = q.eof() ? 0 : q.field(0).asLargeInt();
    q.close();
    if (segments > 0) {
      AppMessageBox(QStringLiteral("表領域にセグメントが格納されている為、再作成できません。"), ui::MB_ICONWARNING);
      return;
    }
    x.m.GetSourceDrop(script);
  }
  if (x.pag->currentWidget() == x.tabSource)
    script << x.txtSQL->Lines();
  else if (create)
    x.m.GetSourceCreate(script);
  else
    x.m.GetSourceAlter(script);
  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    return;
  }
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, QString(), x.Name())) return;
  TfrmObject* o = OwnerForm();
  if (!IsNew() && o) o->SaveBeforeSource(QString(), x.Name(), otTablespace);
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script);
  if (!r.ok()) {
    // The window keeps the user's entries; nothing is saved or reloaded.
    AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。変更は保存されていません。"), ui::MB_ICONERROR);
    return;
  }
  if (o) o->SaveAfterSource(QString(), x.Name(), otTablespace);
  SetIsNew(false);
  x.fraInMemory->SetSave(true);
  pagObjectChange();
}

void TfrmTBS::Reload(QObject*) {
  if (Modified() &&
      AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES)
    return;
  pagObjectChange();
}

void TfrmTBS::actCoalesceExecute() {
  Impl& x = *d;
  x.UpdateActions();
  if (!x.actCoalesce->isEnabled()) return;
  if (AppMessageBox(QStringLiteral("未使用領域を結合しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  x.Owner()->ExecuteSQL(QStringLiteral("ALTER TABLESPACE ") + QuoteName(x.Name(), UseLowerName()) +
                        QStringLiteral(" COALESCE"));
  pagObjectChange();
}

void TfrmTBS::actDeleteExecute() {
  Impl& x = *d;
  if (IsNew() || !x.Owner()) return;
  // What the tablespace holds decides which drop can succeed: a tablespace
  // with segments goes only with INCLUDING CONTENTS, and CASCADE CONSTRAINTS
  // belongs to that clause.
  qint64 segments = 0;
  {
    ui::WaitCursor wait;
    db::Query q(&x.Owner()->dbsMain());
    q.options().paramCreate = true;
    q.setSQL(TbsSegmentCountSql());
    q.paramByName(QStringLiteral("TABLESPACE_NAME")).setAsWideString(x.Name());
    q.open();
    segments = q.eof() ? 0 : q.field(0).asLargeInt();
    q.close();
  }
  bool including = false, cascade = false;
  TCheckList checks;
  QString text = QStringLiteral("オブジェクトを削除しますか？");
  if (segments > 0) {
    text += QStringLiteral("\r\n表領域には %1 個のセグメントが格納されています。").arg(segments);
    checks << TCheckItem{QStringLiteral("INCLUDING CONTENTS オプション"), &including}
           << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade};
  }
  if (MessageBoxWithChecks(text, ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2, checks) != ui::IDYES) return;
  if (segments > 0 && !including) {
    AppMessageBox(QStringLiteral("表領域にセグメントが格納されている為、INCLUDING CONTENTS オプションを指定して下さい。"),
                  ui::MB_ICONWARNING);
    return;
  }
  QStringList s;
  x.Sync();
  x.m.GetSourceDrop(s, including, cascade);
  {
    ui::WaitCursor wait;
    x.Owner()->ExecuteSQL(s.first());
  }
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
  SetModified(false);
  close();
}

void TfrmTBS::popOpenClick() {
  Impl& x = *d;
  const QList<QTreeWidgetItem*> sel = x.lstObject->selectedItems();
  if (sel.isEmpty() || !x.Owner()) return;
  TfrmMain* main = frmMain();
  struct End {
    TfrmMain* m;
    ~End() {
      if (m) m->SetDefMessage();
    }
  } end{main};
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    if (main) main->SetLoopMessage(++k, sel.size());
    x.Owner()->OpenObject(it->data(0, Qt::UserRole).toInt(), it->text(1), it->text(0), kxOption.OpenMode, false, 0);
    it->setSelected(false);
  }
}

void TfrmTBS::popDelClick() {
  Impl& x = *d;
  if (x.lstObject->selectedItems().isEmpty() || !x.Owner()) return;
  bool tableChosen = false, clusterChosen = false, purgePossible = false;
  for (QTreeWidgetItem* it : x.lstObject->selectedItems()) {
    const int code = it->data(0, Qt::UserRole).toInt();
    if (code == otTable) {
      tableChosen = true;
      purgePossible = x.DBVer() >= 100000;
    }
    if (code == otCluster) clusterChosen = true;
  }
  bool delErr = kxOption.DelErr, including = false, cascade = false, purge = false;
  TCheckList checks{TCheckItem{QStringLiteral("削除時のエラーを無視する"), &delErr}};
  if (clusterChosen) checks << TCheckItem{QStringLiteral("INCLUDING TABLES オプション"), &including};
  if (tableChosen || clusterChosen) checks << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade};
  if (purgePossible) checks << TCheckItem{QStringLiteral("PURGE オプション"), &purge};
  const int answer = MessageBoxWithChecks(QStringLiteral("オブジェクトを削除しますか？"),
                                          ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2, checks);
  kxOption.DelErr = delErr;
  if (answer != ui::IDYES) return;
  TfrmMain* main = frmMain();
  struct End {
    TfrmMain* m;
    ~End() {
      if (m) m->SetDefMessage();
    }
  } end{main};
  static const char* const notFound[] = {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
                                         "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024"};
  for (;;) {
    QList<QTreeWidgetItem*> sel = x.lstObject->selectedItems();
    const int count = sel.size();
    int k = 0;
    bool escaped = false;
    for (QTreeWidgetItem* it : sel) {
      if (ui::IsEscapePressed()) {
        escaped = true;
        break;
      }
      x.lstObject->scrollToItem(it);
      if (main) main->SetLoopMessage(++k, count);
      const int code = it->data(0, Qt::UserRole).toInt();
      const QString full = QuoteName(it->text(1), UseLowerName()) + QChar('.') + QuoteName(it->text(0), UseLowerName());
      QString sql;
      if (code == otTable)
        sql = QStringLiteral("DROP TABLE ") + full + (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
              (purge ? QStringLiteral(" PURGE") : QString());
      else if (code == otIndex)
        sql = QStringLiteral("DROP INDEX ") + full;
      else if (code == otCluster)
        sql = QStringLiteral("DROP CLUSTER ") + full +
              (including ? QStringLiteral(" INCLUDING TABLES") + (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
                         : QString());
      else if (code == otMView)
        sql = QStringLiteral("DROP MATERIALIZED VIEW ") + full;
      else if (code == 70)
        sql = QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(it->text(0), UseLowerName());
      try {
        if (!sql.isEmpty()) x.Owner()->ExecuteSQL(sql);
        delete it;
      } catch (const std::exception& e) {
        const QString msg = QString::fromUtf8(e.what());
        bool gone = false;
        for (const char* code : notFound) gone = gone || msg.contains(QLatin1String(code));
        if (gone) delete it;
        if (x.lstObject->selectedItems().size() != 1 && kxOption.DelErr) continue;
        throw;
      }
    }
    if (escaped) break;
    const int left = x.lstObject->selectedItems().size();
    if (left == 0 || left == count) break;
  }
  if (main) main->SetDefMessage();
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
}

void TfrmTBS::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TBS"), true)) {
    if (windowState() == Qt::WindowNoState)
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    for (int i = 0; i < 9; ++i)
      d->grdFile->setColumnWidth(i, r.GetInteger(QStringLiteral("COL") + QString::number(i), kTbsDesignWidths[i]));
    r.CloseKey();
  }
}

void TfrmTBS::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TBS"), true)) {
    if (windowState() == Qt::WindowNoState) {
      r.WriteInteger(QStringLiteral("Width"), width());
      r.WriteInteger(QStringLiteral("Height"), height());
    }
    for (int i = 0; i < 9; ++i) r.WriteInteger(QStringLiteral("COL") + QString::number(i), d->grdFile->columnWidth(i));
    r.CloseKey();
  }
}

void TfrmTBS::closeEvent(QCloseEvent* e) { TkxForm::closeEvent(e); }

bool TfrmTBS::eventFilter(QObject* o, QEvent* e) {
  // Enter opens and Delete drops the chosen entries of the contents list.
  if (o == d->lstObject && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::guarded([this] { popOpenClick(); });
      return true;
    }
    if (key == Qt::Key_Delete) {
      ui::guarded([this] { popDelClick(); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

TkxStrEdit* TfrmTBS::txtName() const { return d->txtName; }
TkxComboBox* TfrmTBS::cmbType() const { return d->cmbType; }
TkxCheckBox* TfrmTBS::chkOnline() const { return d->chkOnline; }
TkxCheckBox* TfrmTBS::chkLogging() const { return d->chkLogging; }
TkxCheckBox* TfrmTBS::chkReadOnly() const { return d->chkReadOnly; }
TkxNumEdit* TfrmTBS::txtInit() const { return d->txtInit; }
TkxComboBox* TfrmTBS::cmbInit() const { return d->cmbInit; }
TkxNumEdit* TfrmTBS::txtNext() const { return d->txtNext; }
TkxNumEdit* TfrmTBS::txtMin() const { return d->txtMin; }
TkxNumEdit* TfrmTBS::txtMax() const { return d->txtMax; }
TkxNumEdit* TfrmTBS::txtPctInc() const { return d->txtPctInc; }
TkxNumEdit* TfrmTBS::txtLocalSize() const { return d->txtLocalSize; }
TkxComboBox* TfrmTBS::cmbLocalSize() const { return d->cmbLocalSize; }
TkxNumEdit* TfrmTBS::txtBlockSize() const { return d->txtBlockSize; }
TkxComboBox* TfrmTBS::cmbBlockSize() const { return d->cmbBlockSize; }
TkxComboBox* TfrmTBS::cmbExtManagement() const { return d->cmbExtManagement; }
TkxComboBox* TfrmTBS::cmbSegManagement() const { return d->cmbSegManagement; }
TkxStringGrid* TfrmTBS::grdFile() const { return d->grdFile; }
TkxListView* TfrmTBS::lstObject() const { return d->lstObject; }
TkxListView* TfrmTBS::lstFreeSpace() const { return d->lstFreeSpace; }
TfraInMemory* TfrmTBS::fraInMemory() const { return d->fraInMemory; }
TEditor* TfrmTBS::txtSQL() const { return d->txtSQL; }
QTabWidget* TfrmTBS::pagObject() const { return d->pag; }
QWidget* TfrmTBS::tabDefine() const { return d->tabDefine; }
QWidget* TfrmTBS::tabSource() const { return d->tabSource; }
QWidget* TfrmTBS::tabContents() const { return d->tabContents; }
QWidget* TfrmTBS::tabFreeSpace() const { return d->tabFreeSpace; }
QWidget* TfrmTBS::tabInMemory() const { return d->tabInMemory; }
QAction* TfrmTBS::actCompile() const { return d->actCompile; }
QAction* TfrmTBS::actCoalesce() const { return d->actCoalesce; }
QAction* TfrmTBS::actDelete() const { return d->actDelete; }
QAction* TfrmTBS::actRefresh() const { return d->actRefresh; }

void RegisterStorageEditors() {
  ObjectEditorEntry tbs;
  tbs.open = [](TfrmObject* owner, const QString&, const QString& name, int mode, bool, int) -> QWidget* {
    return TfrmTBS::Open(owner, name, mode);
  };
  tbs.script = [](TfrmObject* owner, const QString&, const QString& name, QIODevice& stream, const QString&,
                  const QString&) { TfrmTBS::GetScript(owner, name, stream); };
  RegisterObjectEditor(otTablespace, tbs);
}

}  // namespace kx
