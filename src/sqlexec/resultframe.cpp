#include "sqlexec/resultframe.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>

#include "app/images.h"
#include "common/ctrlsettings.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/resultcopy.h"
#include "sqlexec/resultframesql.h"
#include "sqlexec/resultframewidths.h"

namespace kx {

using db::FieldType;

namespace {

bool frameNumberKind(FieldType t) {
  switch (t) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftLargeint:
    case FieldType::ftFloat:
    case FieldType::ftFMTBcd:
    case FieldType::ftBCD:
      return true;
    default:
      return false;
  }
}

bool frameLongKind(FieldType t) {
  return t == FieldType::ftMemo || t == FieldType::ftWideMemo || t == FieldType::ftOraClob ||
         t == FieldType::ftOraBlob || t == FieldType::ftBlob;
}

// Draws the cells as the frame wants them (stripes, NULL marks, number
// alignment) and leaves the cell editors to the grid's own delegate.
class FrameCellDelegate : public QStyledItemDelegate {
 public:
  FrameCellDelegate(TkxDBGrid* grid, QAbstractItemDelegate* inner)
      : QStyledItemDelegate(grid), grid_(grid), inner_(inner) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return inner_->createEditor(parent, o, i);
  }
  void setEditorData(QWidget* e, const QModelIndex& i) const override { inner_->setEditorData(e, i); }
  void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override {
    inner_->setModelData(e, m, i);
  }
  void updateEditorGeometry(QWidget* e, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    inner_->updateEditorGeometry(e, o, i);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return false;
    }
    return QStyledItemDelegate::eventFilter(o, e);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    db::Query* q = grid_->DataSet();
    if (!q || !q->active() || q->fieldCount() == 0 || q->state() != db::DataSetState::dsBrowse) {
      QStyledItemDelegate::paint(p, opt, index);
      return;
    }
    const int record = grid_->RecordOf(index), field = grid_->FieldOf(index);
    QString text = index.data(Qt::DisplayRole).toString();
    q->setRecNo(record + 1);
    db::Field& f = q->field(field);
    const bool isNull = f.isNull();
    const bool selected = opt.state & QStyle::State_Selected;
    QColor bg = selected ? opt.palette.highlight().color() : opt.palette.base().color();
    QColor fg = selected ? opt.palette.highlightedText().color() : opt.palette.text().color();
    if (kxOption.AddStripe && !selected && record % 2 == 0) {
      bg = QColor(0xFF, 0xFF, 0xCC);
      fg = Qt::black;
    }
    bool right = false;
    if (frameNumberKind(f.dataType())) {
      if (text.startsWith(u'.')) text.prepend(u'0');
      right = !isNull;
    }
    if (isNull && kxOption.ShowNull) {
      text = QStringLiteral("(NULL)");
      if (!selected) fg = Qt::blue;
    }
    if (grid_->RecordsAsColumns()) {
      if (kxOption.DataShowMode == 1) right = false;
      else if (kxOption.DataShowMode == 2) right = true;
    }
    const QRect r = opt.rect;
    p->save();
    p->fillRect(r, bg);
    p->setPen(fg);
    p->setFont(opt.font);
    p->setClipRect(r);
    const QRect tr = r.adjusted(2, 0, -2, 0);
    p->drawText(tr, int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter) | Qt::TextSingleLine,
                text.left(4000).replace(u'\n', u' ').replace(u'\r', u' '));
    p->restore();
  }

 private:
  TkxDBGrid* grid_;
  QAbstractItemDelegate* inner_;
};

QToolButton* frameButton(QToolBar* bar, const QString& name, const QString& hint, int image, const char* theme) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setIcon(app::ThemeImage(QLatin1String(theme), image));
  b->setAutoRaise(true);
  // Compact, so that all the buttons fit beside a result pane of a third of
  // a window's height without the overflow arrow.
  b->setFixedSize(20, 20);
  bar->addWidget(b);
  return b;
}

}  // namespace

TfraData::TfraData(QWidget* AOwner, IResultHost* host) : QWidget(AOwner), host_(host) {
  setObjectName(QStringLiteral("fraData"));
  if (!host_) {
    ownHost_ = std::make_unique<IResultHost>();
    host_ = ownHost_.get();
  }
  qryData = std::make_unique<db::Query>();
  qryData->setExpansion(false);
  qryData->options().paramCreate = true;

  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  buildTools();
  lay->addWidget(tolLeft);
  auto* stackHost = new QWidget(this);
  auto* stack = new QStackedLayout(stackHost);
  grdData1 = new TkxDBGridV(stackHost);
  grdData1->setObjectName(QStringLiteral("grdData1"));
  grdData2 = new TkxDBGridH(stackHost);
  grdData2->setObjectName(QStringLiteral("grdData2"));
  stack->addWidget(grdData1);
  stack->addWidget(grdData2);
  lay->addWidget(stackHost, 1);
  grdData1->SetDataSource(qryData.get());
  grdData2->SetDataModel(grdData1->DataModel());
  for (TkxDBGrid* g : {static_cast<TkxDBGrid*>(grdData1), static_cast<TkxDBGrid*>(grdData2)}) {
    g->SetOptions(kDefaultDBGridOptions | dgMultiSelect);
    ApplyControlSettings(g);
    connectGrid(g);
  }
  dtpInputDate = new QDateTimeEdit(this);
  dtpInputDate->setObjectName(QStringLiteral("dtpInputDate"));
  dtpInputDate->setCalendarPopup(true);
  dtpInputDate->hide();

  btnUpdate->setChecked(kxOption.UpdateMode);
  btnGridTypeClick();
  qryDataAfterOpenClose();
}

TfraData::~TfraData() {
  destroying_ = true;
  // The date editor's finishing step must not run on a frame being freed.
  dtpInputDate->disconnect(this);
  if (qryData && qryData->active()) {
    try {
      qryDataBeforeClose();
    } catch (...) {
    }
  }
  grdData1->SetDataSource(nullptr);
}

void TfraData::SetHost(IResultHost* host) {
  host_ = host ? host : ownHost_.get();
  if (!host_) {
    ownHost_ = std::make_unique<IResultHost>();
    host_ = ownHost_.get();
  }
}

TResultHostKind TfraData::HostKind() const {
  if (!destroying_) lastHostKind_ = host_->ResultHostKind();
  return lastHostKind_;
}

void TfraData::buildTools() {
  tolLeft = new QToolBar(this);
  tolLeft->setObjectName(QStringLiteral("tolLeft"));
  tolLeft->setOrientation(Qt::Vertical);
  tolLeft->setIconSize(QSize(16, 16));
  tolLeft->setContentsMargins(0, 0, 0, 0);
  if (tolLeft->layout()) tolLeft->layout()->setSpacing(0);
  btnUpdate = frameButton(tolLeft, QStringLiteral("btnUpdate"), QStringLiteral("結果を編集可能にする"), 88, "document-edit");
  btnUpdate->setCheckable(true);
  btnGridType = frameButton(tolLeft, QStringLiteral("btnGridType"), QStringLiteral("出力方向変更"), 87, "transform-rotate");
  btnExcel = frameButton(tolLeft, QStringLiteral("btnExcel"), QStringLiteral("結果をExcelファイルに出力する"), 44, "x-office-spreadsheet");
  btnCopy = frameButton(tolLeft, QStringLiteral("btnCopy"), QStringLiteral("結果をクリップボードに出力する"), 21, "edit-copy");
  btnCSV = frameButton(tolLeft, QStringLiteral("btnCSV"), QStringLiteral("結果をCSVファイルに出力する"), 173, "text-csv");
  btnS2 = tolLeft->addSeparator();
  btnIns = frameButton(tolLeft, QStringLiteral("btnIns"), QStringLiteral("レコードの挿入"), 39, "edit-table-insert-row-below");
  btnDel = frameButton(tolLeft, QStringLiteral("btnDel"), QStringLiteral("レコードの削除"), 40, "edit-table-delete-row");
  btnS1 = tolLeft->addSeparator();
  btnFirst = frameButton(tolLeft, QStringLiteral("btnFirst"), QStringLiteral("先頭レコード"), 37, "go-top");
  btnPrev = frameButton(tolLeft, QStringLiteral("btnPrev"), QStringLiteral("前のレコード"), 35, "go-up");
  btnNext = frameButton(tolLeft, QStringLiteral("btnNext"), QStringLiteral("次のレコード"), 36, "go-down");
  btnLast = frameButton(tolLeft, QStringLiteral("btnLast"), QStringLiteral("最終レコード"), 38, "go-bottom");
  auto guard = [](auto fn) { return [fn] { ui::guarded(fn); }; };
  connect(btnUpdate, &QToolButton::clicked, this, guard([this] { btnUpdateClick(); }));
  connect(btnGridType, &QToolButton::clicked, this, guard([this] { btnGridTypeClick(); }));
  connect(btnExcel, &QToolButton::clicked, this, guard([this] { btnExcelClick(); }));
  connect(btnCopy, &QToolButton::clicked, this, guard([this] { btnCopyClick(); }));
  connect(btnCSV, &QToolButton::clicked, this, guard([this] { btnCSVClick(); }));
  connect(btnIns, &QToolButton::clicked, this, guard([this] { btnInsClick(); }));
  connect(btnDel, &QToolButton::clicked, this, guard([this] { btnDelClick(); }));
  connect(btnFirst, &QToolButton::clicked, this, guard([this] { btnFirstClick(); }));
  connect(btnPrev, &QToolButton::clicked, this, guard([this] { btnPrevClick(); }));
  connect(btnNext, &QToolButton::clicked, this, guard([this] { btnNextClick(); }));
  connect(btnLast, &QToolButton::clicked, this, guard([this] { btnLastClick(); }));

  popRecord = new QMenu(this);
  popRecord->setObjectName(QStringLiteral("popRecord"));
  mnuIns = popRecord->addAction(QStringLiteral("レコードの挿入(&I)"), this, guard([this] { btnInsClick(); }));
  mnuCopy = popRecord->addAction(QStringLiteral("レコードのコピー(&C)"), this, guard([this] { mnuCopyClick(); }));
  mnuPaste = popRecord->addAction(QStringLiteral("レコードの貼り付け(&V)"), this, guard([this] { mnuPasteClick(); }));
  mnuDel = popRecord->addAction(QStringLiteral("レコードの削除(&D)"), this, guard([this] { btnDelClick(); }));
  popColumn = new QMenu(this);
  popColumn->setObjectName(QStringLiteral("popColumn"));
  mnuSort = popColumn->addAction(QStringLiteral("並び替え(&S)"), this, guard([this] { mnuSortClick(); }));
  QMenu* figures = popColumn->addMenu(QStringLiteral("集計情報を表示(&T)"));
  mnuCount = figures->addAction(QStringLiteral("件数(&C)"), this, guard([this] { ColumnFigure(TColumnFigure::cfCount); }));
  mnuSum = figures->addAction(QStringLiteral("合計(&S)"), this, guard([this] { ColumnFigure(TColumnFigure::cfSum); }));
  mnuAverage = figures->addAction(QStringLiteral("平均(&A)"), this, guard([this] { ColumnFigure(TColumnFigure::cfAverage); }));
  mnuMax = figures->addAction(QStringLiteral("最大(&M)"), this, guard([this] { ColumnFigure(TColumnFigure::cfMax); }));
  mnuMin = figures->addAction(QStringLiteral("最小(&N)"), this, guard([this] { ColumnFigure(TColumnFigure::cfMin); }));
}

void TfraData::connectGrid(TkxDBGrid* g) {
  g->setItemDelegate(new FrameCellDelegate(g, g->itemDelegate()));
  // A double click opens the cell's dialog or picker where it has one.
  g->setEditTriggers(g->editTriggers() & ~QAbstractItemView::DoubleClicked);
  connect(g, &QAbstractItemView::doubleClicked, this, [this, g](const QModelIndex& i) {
    ui::guarded([&] {
      if (!editCell(g->FieldOf(i)) && g->CanModify() && (g->Options() & dgEditing)) g->edit(i);
    });
  });
  QHeaderView* titles = g->FieldHeader();
  QHeaderView* records = g->RecordsAsColumns() ? g->horizontalHeader() : g->verticalHeader();
  connect(titles, &QHeaderView::sectionClicked, this, [this](int field) { ui::guarded([&] { TitleClick(field); }); });
  titles->setContextMenuPolicy(Qt::CustomContextMenu);
  records->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(titles, &QWidget::customContextMenuRequested, this, [this, titles](const QPoint& pos) {
    if (!btnUpdate->isVisible()) return;
    const int f = titles->logicalIndexAt(pos);
    FSelectedField = f < 0 ? 0 : f;
    popColumn->popup(titles->mapToGlobal(pos));
  });
  connect(records, &QWidget::customContextMenuRequested, this, [this, records](const QPoint& pos) {
    if (!btnUpdate->isVisible()) return;
    popRecord->popup(records->mapToGlobal(pos));
  });
}

TkxDBGrid* TfraData::VisibleGrid() const {
  return FGridType ? static_cast<TkxDBGrid*>(grdData1) : static_cast<TkxDBGrid*>(grdData2);
}

int TfraData::SelectedField() const { return VisibleGrid()->SelectedField(); }

void TfraData::SetSQL(const QString& sql) {
  FSQL = sql;
  FSort.clear();
  FDesc = false;
}

void TfraData::Prepare() {
  ui::WaitCursor wait;
  if (qryData->active()) CloseData();
  qryData->setSQL(QString());
  qryData->setSQL(BuildSortedStatement(PrepareStatementLines(FSQL), FSort, FDesc));
  applyEditMode();
}

void TfraData::applyEditMode() {
  const bool writable = btnUpdate->isChecked();
  qryData->options().readOnly = !writable;
  for (TkxDBGrid* g : {static_cast<TkxDBGrid*>(grdData1), static_cast<TkxDBGrid*>(grdData2)}) {
    if (!writable && g->EditorMode()) g->setFocus();
    TDBGridOptions o = g->Options();
    o = writable ? (o | dgEditing | dgAlwaysShowEditor) : (o & ~(dgEditing | dgAlwaysShowEditor));
    g->SetOptions(o);
    g->SetReadOnly(!writable);
  }
}

void TfraData::Open() {
  ui::WaitCursor wait;
  const TResultHostKind k = HostKind();
  const bool editor = k == TResultHostKind::hkTable || k == TResultHostKind::hkView || k == TResultHostKind::hkMView;
  if (editor) {
    const QString limit = host_->RowLimitText();
    if (!limit.trimmed().isEmpty()) qryData->setSQL(ApplyRowLimit(qryData->sql(), limit));
  }
  struct CharSize {
    explicit CharSize(bool on) { db::setReportCharColumnSize(on); }
    ~CharSize() { db::setReportCharColumnSize(false); }
  } charSize(editor);
  qryData->options().deferLobs = false;
  try {
    qryData->open();
  } catch (const db::EDbError& e) {
    if (!e.message().contains(QLatin1String("ORA-22290"))) {
      qryDataAfterOpenClose();
      AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
      Abort();
    }
    qryData->options().deferLobs = true;
    qryData->open();
  }
  qryDataAfterOpenClose();
}

void TfraData::CloseData() {
  if (qryData->active()) qryDataBeforeClose();
  qryData->close();
  qryDataAfterOpenClose();
}

void TfraData::qryDataBeforeClose() {
  if (!qryData->active() || HostKind() != TResultHostKind::hkTable || FTableName.isEmpty()) return;
  if (grdData1->DataModel()->columnCount() >= 100 && !kxOption.Draw100ColOver) return;
  TColumnWidths w;
  for (int i = 0; i < qryData->fieldCount(); ++i)
    w.Columns << qMakePair(grdData1->model()->headerData(i, Qt::Horizontal).toString(), grdData1->columnWidth(i));
  w.DefaultWidthH = grdData2->DefaultColWidth();
  SaveColumnWidths(ColumnWidthFileName(kxOption.TempDir, FTableName), w);
}

void TfraData::qryDataAfterOpenClose() {
  grdData1->DataModel()->Reload();
  const bool open = qryData->active();
  const bool writable = open && !qryData->options().readOnly && qryData->canModify();
  for (QWidget* b : {static_cast<QWidget*>(btnCopy), static_cast<QWidget*>(btnFirst), static_cast<QWidget*>(btnPrev),
                     static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnLast), static_cast<QWidget*>(btnExcel),
                     static_cast<QWidget*>(btnCSV)})
    b->setEnabled(open);
  for (QAction* a : popColumn->actions()) a->setEnabled(open);
  for (QAction* a : {mnuCount, mnuSum, mnuAverage, mnuMax, mnuMin}) a->setEnabled(open);
  mnuCopy->setEnabled(open);
  btnIns->setEnabled(writable);
  btnDel->setEnabled(writable);
  mnuIns->setEnabled(writable);
  mnuDel->setEnabled(writable);
  mnuPaste->setEnabled(writable);
  if (open) {
    const int n = qryData->fieldCount();
    for (int i = 0; i < n; ++i) {
      grdData1->setColumnHidden(i, false);
      grdData2->setRowHidden(i, false);
    }
    if (HostKind() == TResultHostKind::hkTable && n > 0) {
      grdData1->setColumnHidden(n - 1, true);
      grdData2->setRowHidden(n - 1, true);
    }
    // LOB columns change only in the table editor; RAW(fixed) never.
    TDBGridColumns cols;
    for (int i = 0; i < n; ++i) {
      const FieldType t = qryData->field(i).dataType();
      const bool ro = t == FieldType::ftBytes ||
                      ((t == FieldType::ftOraClob || t == FieldType::ftOraBlob) && HostKind() != TResultHostKind::hkTable);
      if (ro) cols.Add(qryData->field(i).fieldName()).ReadOnly = true;
    }
    FReadOnlyColumns = std::make_unique<TDBGridColumns>(cols);
    grdData1->DataModel()->SetColumns(FReadOnlyColumns.get());
    applyColumnWidths();
  }
  emit dataOpenedOrClosed();
}

void TfraData::applyColumnWidths() {
  const int n = qryData->fieldCount();
  if (n >= 100 && !kxOption.Draw100ColOver) return;
  const int cap = grdData1->fontMetrics().horizontalAdvance(QString(std::max(1, kxOption.DataColWidthV), u'A'));
  TColumnWidths stored;
  const bool useFile = HostKind() == TResultHostKind::hkTable && !FTableName.isEmpty();
  if (useFile) stored = LoadColumnWidths(ColumnWidthFileName(kxOption.TempDir, FTableName));
  const QFontMetrics fm = grdData1->fontMetrics();
  const int nullWidth = kxOption.ShowNull ? fm.horizontalAdvance(QStringLiteral("(NULL)")) + 8 : 0;
  grdData1->resizeColumnsToContents();
  for (int i = n - 1; i >= 0; --i) {
    const int w = useFile ? stored.Width(grdData1->model()->headerData(i, Qt::Horizontal).toString()) : 0;
    if (w >= 1) grdData1->setColumnWidth(i, w);
    else grdData1->setColumnWidth(i, std::min(std::max(grdData1->columnWidth(i), nullWidth), cap));
  }
  if (useFile && stored.DefaultWidthH > 0) grdData2->SetDefaultColWidth(stored.DefaultWidthH);
}

void TfraData::btnGridTypeClick() {
  // The record and field the user stands on go over to the other grid.
  TkxDBGrid* from = VisibleGrid();
  const int rec = from->CurrentRecord();
  const int field = std::max(0, from->SelectedField());
  FGridType = !FGridType;
  // The stacked layout shows exactly one of the two grids.
  if (auto* stack = qobject_cast<QStackedLayout*>(grdData1->parentWidget()->layout()))
    stack->setCurrentWidget(FGridType ? static_cast<QWidget*>(grdData1) : static_cast<QWidget*>(grdData2));
  if (qryData->active() && rec >= 0) VisibleGrid()->SetCurrent(rec, field);
}

void TfraData::TitleClick(int field) {
  if (!qryData->active() || field < 0 || field >= qryData->fieldCount()) return;
  if (frameLongKind(qryData->field(field).dataType())) return;
  const QString pos = QString::number(field + 1);
  if (pos == FSort) {
    FDesc = !FDesc;
  } else {
    FSort = pos;
    FDesc = false;
  }
  prepareKeepingParams();
  Open();
}

// A new preparation of the same statement keeps the parameters' values, so a
// result of a statement with binds can be sorted and made editable.
void TfraData::prepareKeepingParams() {
  struct Saved {
    QString name;
    FieldType type;
    QVariant value;
    db::ParamType dir;
    int size;
  };
  std::vector<Saved> saved;
  for (int i = 0; i < qryData->params().count(); ++i) {
    const db::Param& p = qryData->params()[i];
    saved.push_back({p.name(), p.dataType(), p.value(), p.paramType(), p.size()});
  }
  Prepare();
  for (int i = 0; i < qryData->params().count() && i < int(saved.size()); ++i) {
    db::Param& p = qryData->params()[i];
    p.setDataType(saved[size_t(i)].type);
    p.setValue(saved[size_t(i)].value);
    p.setParamType(saved[size_t(i)].dir);
    p.setSize(saved[size_t(i)].size);
  }
}

}  // namespace kx
