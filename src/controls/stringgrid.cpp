#include "controls/stringgrid.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "controls/listerror.h"

namespace kx {

namespace {

// Upper-cases ASCII letters only: full-width and accented letters stay as they are.
QString asciiUpper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  return r;
}

QString linesText(const QStringList& l) {
  QString s;
  for (const QString& x : l) s += x + QStringLiteral("\r\n");
  return s;
}

class StringGridDelegate : public QStyledItemDelegate {
 public:
  explicit StringGridDelegate(TkxStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    const int col = index.column(), row = index.row() + grid_->FixedRows();
    const TkxGridEditStyle st = grid_->GetEditStyles(col);
    if (st == geCheckBox || st == geViewCheckBox) return nullptr;
    auto* ed = new TkxInplaceEditor(grid_, st, col, row, parent);
    ed->setText(grid_->Cells(col, row));
    grid_->setEditorInstance(ed);
    if (grid_->OnShowEditor) grid_->OnShowEditor(grid_, col, row, ed);
    // Whatever the handler did, a fixed list stays closed to typing.
    if (st == geDropList) ed->setReadOnly(true);
    return ed;
  }
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (auto* ed = qobject_cast<TkxInplaceEditor*>(editor)) ed->InputComplite();
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int col = index.column(), row = index.row() + grid_->FixedRows();
    const TkxGridEditStyle st = grid_->GetEditStyles(col);
    if (st == geCheckBox || st == geViewCheckBox) {
      if (option.state & QStyle::State_Selected)
        p->fillRect(option.rect, option.palette.highlight());
      grid_->DrawCheck(p, col, row, option.rect, true);
      return;
    }
    QStyledItemDelegate::paint(p, option, index);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    // The cell editor decides about every key itself.
    if (e->type() == QEvent::KeyPress && qobject_cast<TkxInplaceEditor*>(o)) return false;
    return QStyledItemDelegate::eventFilter(o, e);
  }

 private:
  TkxStringGrid* grid_;
};

}  // namespace

int GridScrollTarget(GridScroll req, int top, int fixed, int count, int visible, int thumb) {
  switch (req) {
    case GridScroll::LineUp: return std::max(top - 1, fixed);
    case GridScroll::LineDown: return std::min(top + 1, count - visible);
    case GridScroll::PageUp: return std::max(top - visible / 2, fixed);
    case GridScroll::PageDown: return std::min(top + visible / 2, count - visible);
    case GridScroll::Thumb: return thumb & 0xFFFF;
    case GridScroll::Top: return fixed;
    case GridScroll::Bottom: return count - visible;
    case GridScroll::EndScroll: return top;
  }
  return top;
}

// ---------------------------------------------------------------- editor

TkxInplaceEditor::TkxInplaceEditor(TkxStringGrid* grid, TkxGridEditStyle style, int col, int row,
                                   QWidget* parent)
    : QLineEdit(parent), grid_(grid), style_(style), col_(col), row_(row) {
  setFrame(false);
  if (style_ == geEllipsis || IsDropDown()) {
    button_ = new QToolButton(this);
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    if (style_ == geEllipsis) {
      button_->setText(QStringLiteral("..."));
      connect(button_, &QToolButton::clicked, this, [this] {
        if (grid_->OnEditButtonClick) grid_->OnEditButtonClick(grid_);
      });
    } else {
      button_->setArrowType(Qt::DownArrow);
      connect(button_, &QToolButton::clicked, this, [this] { ListVisible() ? CloseUp(false) : DropDown(); });
    }
  }
  if (style_ == geDropList) setReadOnly(true);
}

void TkxInplaceEditor::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  if (button_) {
    const int w = height();
    button_->setGeometry(width() - w, 0, w, height());
    setTextMargins(0, 0, w, 0);
  }
}

void TkxInplaceEditor::InputComplite() {
  if (text() != grid_->Cells(col_, row_)) grid_->StoreEditText(col_, row_, text());
}

QStringList TkxInplaceEditor::PickListItems() {
  QStringList items;
  if (grid_->OnGetPickListitems) grid_->OnGetPickListitems(col_, row_, items);
  return items;
}

bool TkxInplaceEditor::ListVisible() const { return list_ && list_->isVisible(); }

void TkxInplaceEditor::DropDown() {
  const QStringList items = PickListItems();
  if (!list_) {
    list_ = new QListWidget(this);
    list_->setWindowFlags(Qt::Popup);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
  }
  list_->clear();
  list_->addItems(items);
  const int idx = items.indexOf(text());
  list_->setCurrentRow(idx);
  const int rows = std::max(1, std::min<int>(DropDownRows, items.size()));
  const int rh = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 2;
  list_->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), rows * rh + 4)));
  list_->show();
  list_->setFocus();
}

void TkxInplaceEditor::CloseUp(bool accept) {
  if (!list_) return;
  const int idx = list_->currentRow();
  list_->hide();
  setFocus();
  if (accept && idx >= 0) {
    setText(list_->item(idx)->text());
    if (grid_->OnSelectListItems) grid_->OnSelectListItems(grid_, col_, row_, idx);
  }
}

bool TkxInplaceEditor::eventFilter(QObject* o, QEvent* e) {
  if (o == list_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) { CloseUp(true); return true; }
    if (k->key() == Qt::Key_Escape) { CloseUp(false); return true; }
  }
  return QLineEdit::eventFilter(o, e);
}

bool TkxInplaceEditor::completePick(const QString& typed) {
  const QString prefix = hasSelectedText() ? text().left(selectionStart()) + typed : text() + typed;
  const QString up = asciiUpper(prefix);
  const QStringList items = PickListItems();
  for (const QString& item : items) {
    if (asciiUpper(item.left(prefix.size())) == up) {
      setText(item);
      setSelection(prefix.size(), item.size() - prefix.size());
      return true;
    }
  }
  return false;
}

void TkxInplaceEditor::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  const TkxGridEditorMode mode = grid_->GridMode();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  QPointer<TkxInplaceEditor> self(this);

  if (mode == geAccess &&
      (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_PageUp ||
       key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Up ||
       key == Qt::Key_Down))
    InputComplite();
  if (mode == geAccess && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    const bool whole = text().isEmpty() ||
                       (hasSelectedText() && selectionStart() == 0 && selectedText().size() == text().size());
    if (whole) {
      InputComplite();
      grid_->GridKeyDown(key, mods);
      e->accept();
      return;
    }
  }
  if (enter && mode == geAccess) {
    InputComplite();
    grid_->GridKeyDown(key, mods);
    e->accept();
    return;
  }
  if (enter && mode == geExcel && style_ == geSimple) {
    grid_->GridKeyDown(key, mods);
    e->accept();
    return;
  }
  if (key == Qt::Key_Down && IsDropDown() && (mode != geAccess || (mods & Qt::AltModifier))) {
    DropDown();
    e->accept();
    return;
  }
  if (!self) return;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Commit (or drop with Escape) and leave the cell, as the grid does.
      grid_->GridKeyDown(key, mods);
      e->accept();
      return;
    default:
      break;
  }
  const QString t = e->text();
  if (IsDropDown() && !isReadOnly() && t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() != 127) {
    if (completePick(t)) {
      e->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TkxInplaceEditor::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!IsDropDown()) {
    QLineEdit::mouseDoubleClickEvent(e);
    return;
  }
  const QStringList items = PickListItems();
  if (items.size() < 2) return;
  const int idx = items.indexOf(text());
  setText(items[(idx + 1) % items.size()]);
}

// ---------------------------------------------------------------- grid

TkxStringGrid::TkxStringGrid(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(5);
  setRowCount(4);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new StringGridDelegate(this));
  SetGridMode(geNormal);
  mode_ = geNormal;
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { syncStyles(); });
  connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { syncStyles(); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int a) { scrollAction(a); });
  syncStyles();
  setCurrentCell(0, 0);
}

TkxStringGrid::~TkxStringGrid() = default;

void TkxStringGrid::syncStyles() { styles_.resize(std::max(0, columnCount()), geSimple); }

void TkxStringGrid::SetColCount(int n) {
  setColumnCount(std::max(0, n));
  syncStyles();
}

void TkxStringGrid::SetRowCount(int n) { setRowCount(std::max(0, n - FixedRows())); }

QTableWidgetItem* TkxStringGrid::itemAt(int col, int row, bool create) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return nullptr;
  if (row < FixedRows()) {
    QTableWidgetItem* it = horizontalHeaderItem(col);
    if (!it && create) {
      it = new QTableWidgetItem;
      setHorizontalHeaderItem(col, it);
    }
    return it;
  }
  QTableWidgetItem* it = item(row - FixedRows(), col);
  if (!it && create) {
    it = new QTableWidgetItem;
    setItem(row - FixedRows(), col, it);
  }
  return it;
}

QString TkxStringGrid::Cells(int col, int row) const {
  auto* self = const_cast<TkxStringGrid*>(this);
  QTableWidgetItem* it = self->itemAt(col, row, false);
  return it ? it->text() : QString();
}

void TkxStringGrid::SetCells(int col, int row, const QString& text) {
  if (QTableWidgetItem* it = itemAt(col, row, true)) it->setText(text);
}

QVariant TkxStringGrid::Objects(int col, int row) const {
  auto* self = const_cast<TkxStringGrid*>(this);
  QTableWidgetItem* it = self->itemAt(col, row, false);
  return it ? it->data(Qt::UserRole) : QVariant();
}

void TkxStringGrid::SetObjects(int col, int row, const QVariant& obj) {
  if (QTableWidgetItem* it = itemAt(col, row, true)) it->setData(Qt::UserRole, obj);
}

int TkxStringGrid::Col() const { return currentColumn() < 0 ? 0 : currentColumn(); }
int TkxStringGrid::Row() const { return (currentRow() < 0 ? 0 : currentRow()) + FixedRows(); }

void TkxStringGrid::SetCurrent(int col, int row) {
  if (row < FixedRows() || row >= RowCount() || col < 0 || col >= ColCount()) return;
  setCurrentCell(row - FixedRows(), col);
}

int TkxStringGrid::TopRow() const { return verticalScrollBar()->value() + FixedRows(); }
void TkxStringGrid::SetTopRow(int row) { verticalScrollBar()->setValue(row - FixedRows()); }

int TkxStringGrid::VisibleRowCount() const {
  const int h = viewport()->height();
  int n = 0;
  for (int r = verticalScrollBar()->value(); r < rowCount(); ++r) {
    if (rowViewportPosition(r) + rowHeight(r) > h) break;
    ++n;
  }
  return n;
}

bool TkxStringGrid::EditorMode() const { return state() == QAbstractItemView::EditingState; }

void TkxStringGrid::SetEditorMode(bool on) {
  if (on && !EditorMode() && canEdit_) {
    edit(currentIndex());
  } else if (!on && EditorMode() && editor_) {
    TkxInplaceEditor* ed = editor_;
    ed->InputComplite();
    closeEditor(ed, QAbstractItemDelegate::NoHint);
  }
}

void TkxStringGrid::SetCanEdit(bool on) {
  canEdit_ = on;
  SetGridMode(mode_);
  if (!on) SetEditorMode(false);
}

void TkxStringGrid::SetGridMode(TkxGridEditorMode m) {
  mode_ = m;
  if (!canEdit_) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  } else if (m == geAccess) {
    setEditTriggers(QAbstractItemView::AllEditTriggers);
  } else {
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
  }
}

void TkxStringGrid::SetFlatCheckBox(bool on) {
  if (flat_ == on) return;
  flat_ = on;
  viewport()->update();
}

TkxGridEditStyle TkxStringGrid::GetEditStyles(int index) const {
  if (index < 0 || index >= static_cast<int>(styles_.size())) return geSimple;
  return styles_[index];
}

void TkxStringGrid::SetEditStyles(int index, TkxGridEditStyle value) {
  if (index < 0 || index >= static_cast<int>(styles_.size())) return;
  styles_[index] = value;
  viewport()->update();
}

bool TkxStringGrid::GetChecked(int col, int row) const {
  const TkxGridEditStyle st = GetEditStyles(col);
  return (st == geCheckBox || st == geViewCheckBox) && Cells(col, row) == QLatin1String("1");
}

void TkxStringGrid::SetChecked(int col, int row, bool value) {
  const TkxGridEditStyle st = GetEditStyles(col);
  if (st != geCheckBox && st != geViewCheckBox) return;
  const QString text = value ? QStringLiteral("1") : QString();
  SetCells(col, row, text);
  StoreEditText(col, row, text);
}

QSize TkxStringGrid::CheckSize() {
  static const QSize s = [] {
    QStyle* st = QApplication::style();
    return QSize(st->pixelMetric(QStyle::PM_IndicatorWidth), st->pixelMetric(QStyle::PM_IndicatorHeight));
  }();
  return s;
}

void TkxStringGrid::DrawCheck(QPainter* p, int col, int row, const QRect& rect, bool enabled) const {
  const QSize cs = CheckSize();
  const int w = cs.width(), h = cs.height();
  // The width centres in both directions.
  const int left = rect.left() + (rect.width() - w) / 2;
  const int top = rect.top() + (rect.height() - w) / 2;
  const QRect box(left, top, w, h);
  bool ok = false;
  const int v = Cells(col, row).trimmed().toInt(&ok);
  QStyleOptionButton opt;
  opt.rect = box;
  opt.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
  if (ok && v == 1) opt.state |= QStyle::State_On;
  else if (ok && v == 2) opt.state |= QStyle::State_NoChange;
  else opt.state |= QStyle::State_Off;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, this);
  if (flat_) {
    p->save();
    p->setBrush(Qt::NoBrush);
    p->setPen(palette().color(QPalette::Base));
    p->drawRect(box.adjusted(1, 1, -2, -2));
    p->setPen(palette().color(QPalette::Dark));
    p->drawRect(box.adjusted(0, 0, -1, -1));
    p->restore();
  }
}

QStringList TkxStringGrid::Header() const {
  QStringList r;
  for (int c = 0; c < ColCount(); ++c) r << Cells(c, 0);
  return r;
}

void TkxStringGrid::SetHeader(const QStringList& texts) {
  for (int c = 0; c < ColCount(); ++c) SetCells(c, 0, c < texts.size() ? texts[c] : QString());
}

void TkxStringGrid::Clear() {
  setUpdatesEnabled(false);
  struct Resume {
    TkxStringGrid* g;
    ~Resume() {
      g->setUpdatesEnabled(true);
      g->viewport()->update();
    }
  } resume{this};
  SetEditorMode(false);
  for (int r = FixedRows(); r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (QTableWidgetItem* it = item(r - FixedRows(), c)) it->setText(QString());
  SetCurrent(0, FixedRows());
  SetRowCount(FixedRows() + 1);
}

void TkxStringGrid::InsertRow(int index) {
  if (index < FixedRows()) index = FixedRows();
  if (index > RowCount()) index = RowCount();
  insertRow(index - FixedRows());
}

void TkxStringGrid::DeleteRow(int index) {
  if (index < FixedRows() || index >= RowCount()) return;
  const bool wasEditing = EditorMode();
  if (wasEditing) SetEditorMode(false);
  removeRow(index - FixedRows());
  if (index < RowCount() - 1) SetCurrent(Col(), index);
  if (wasEditing) SetEditorMode(true);
}

void TkxStringGrid::MoveRow(int fromIndex, int toIndex) {
  if (fromIndex == toIndex || fromIndex < FixedRows() || toIndex < FixedRows() || fromIndex >= RowCount() ||
      toIndex >= RowCount())
    return;
  const int from = fromIndex - FixedRows(), to = toIndex - FixedRows();
  std::vector<QTableWidgetItem*> items(ColCount());
  for (int c = 0; c < ColCount(); ++c) items[c] = takeItem(from, c);
  removeRow(from);
  insertRow(to);
  for (int c = 0; c < ColCount(); ++c)
    if (items[c]) setItem(to, c, items[c]);
}

void TkxStringGrid::InsertCol(int index) {
  if (index < 0) index = 0;
  if (index > ColCount()) index = ColCount();
  // The styles stay with the positions: only the appended position is new.
  std::vector<TkxGridEditStyle> keep = styles_;
  insertColumn(index);
  keep.push_back(geSimple);
  styles_ = keep;
  SetCurrent(index, Row());
}

void TkxStringGrid::Save() {
  saved_.resize(RowCount());
  for (int r = 0; r < RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < ColCount(); ++c) row << Cells(c, r);
    saved_[r] = row;
  }
}

QString TkxStringGrid::GetSaveCells(int col, int row) const {
  if (row < 0 || row >= SaveRowCount()) throw EListIndexError(row);
  const QStringList& r = saved_[row];
  if (col < 0 || col >= r.size()) throw EListIndexError(col);
  return r[col];
}

QStringList TkxStringGrid::GetSaveRows(int row) const {
  if (row < 0 || row >= SaveRowCount()) throw EListIndexError(row);
  return saved_[row];
}

QStringList TkxStringGrid::GetSaveCols(int col) {
  savedCol_.clear();
  for (const QStringList& r : saved_) savedCol_ << (col >= 0 && col < r.size() ? r[col] : QString());
  return savedCol_;
}

bool TkxStringGrid::IsChanged() const {
  if (RowCount() != SaveRowCount()) return true;
  for (int r = 0; r < RowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < ColCount(); ++c) row << Cells(c, r);
    if (linesText(row) != linesText(saved_[r])) return true;
  }
  return false;
}

bool TkxStringGrid::GetIsChangedRow(int row) const {
  QStringList cur, saved;
  if (row >= 0 && row < RowCount())
    for (int c = 0; c < ColCount(); ++c) cur << Cells(c, row);
  if (row >= 0 && row < SaveRowCount()) saved = saved_[row];
  return linesText(cur) != linesText(saved);
}

bool TkxStringGrid::GetIsChangedCol(int col) const {
  if (RowCount() != SaveRowCount()) return true;
  if (col < 0 || col >= ColCount()) return true;
  if (saved_.empty() || col >= saved_[0].size()) return true;
  for (int r = 0; r < RowCount(); ++r) {
    const QStringList& s = saved_[r];
    if (col >= s.size() || Cells(col, r) != s[col]) return true;
  }
  return false;
}

bool TkxStringGrid::GetIsChangedCell(int col, int row) const {
  const QString cur = Cells(col, row);
  QString saved;
  if (row >= 0 && row < SaveRowCount() && col >= 0 && col < saved_[row].size()) saved = saved_[row][col];
  return cur != saved;
}

bool TkxStringGrid::GetIsNull(int col, int row) const {
  const QString t = Cells(col, row);
  int b = 0, e = t.size();
  while (b < e && t[b].unicode() <= 32) ++b;
  while (e > b && t[e - 1].unicode() <= 32) --e;
  return b == e;
}

void TkxStringGrid::StoreEditText(int col, int row, const QString& text) {
  if (OnBeforeSetEditText) OnBeforeSetEditText(this, col, row, text);
  SetCells(col, row, text);
  if (OnSetEditText) OnSetEditText(this, col, row, text);
}

void TkxStringGrid::GridKeyDown(int key, Qt::KeyboardModifiers mods) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter) {
    if (mode_ == geAccess) {
      if (Col() < ColCount() - 1) SetCurrent(Col() + 1, Row());
    } else if (mode_ == geExcel && GetEditStyles(Col()) == geSimple) {
      SetEditorMode(false);
      if (mods & Qt::ShiftModifier) {
        if (Row() > 1) SetCurrent(Col(), Row() - 1);
      } else if (Row() < RowCount() - 1) {
        SetCurrent(Col(), Row() + 1);
      }
    } else if (editor_ && EditorMode()) {
      // The plain behaviour: Enter ends the edit of the cell.
      SetEditorMode(false);
    }
    return;
  }
  switch (key) {
    case Qt::Key_Escape:
      if (editor_ && EditorMode()) closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
      return;
    case Qt::Key_Left:
      SetCurrent(Col() - 1, Row());
      return;
    case Qt::Key_Right:
      SetCurrent(Col() + 1, Row());
      return;
    case Qt::Key_Up:
      SetCurrent(Col(), Row() - 1);
      return;
    case Qt::Key_Down:
      SetCurrent(Col(), Row() + 1);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      if (editor_ && EditorMode()) SetEditorMode(false);
      const bool back = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
      int c = Col() + (back ? -1 : 1), r = Row();
      if (c >= ColCount()) { c = 0; ++r; }
      if (c < 0) { c = ColCount() - 1; --r; }
      SetCurrent(c, r);
      return;
    }
    default:
      return;
  }
}

void TkxStringGrid::CopyCell() { QApplication::clipboard()->setText(Cells(Col(), Row())); }

void TkxStringGrid::toggleCurrentCheck() {
  if (GetEditStyles(Col()) == geCheckBox && Row() >= FixedRows() && Row() < RowCount())
    SetChecked(Col(), Row(), !GetChecked(Col(), Row()));
}

void TkxStringGrid::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    GridKeyDown(e->key(), e->modifiers());
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Copy) && !EditorMode()) {
    CopyCell();
    e->accept();
    return;
  }
  const QString t = e->text();
  if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() <= 126 && !(e->modifiers() & Qt::ControlModifier)) {
    const TkxGridEditStyle st = GetEditStyles(Col());
    if (st == geCheckBox) {
      toggleCurrentCheck();
      e->accept();
      return;
    }
    if (st == geViewCheckBox) {
      e->accept();
      return;
    }
  }
  QTableWidget::keyPressEvent(e);
}

void TkxStringGrid::mousePressEvent(QMouseEvent* e) {
  const QModelIndex hit = indexAt(e->position().toPoint());
  QTableWidget::mousePressEvent(e);
  // Only a press on the check cell itself toggles it: the titles and the
  // blank space below the rows leave the current cell as it is.
  if (hit.isValid() && hit == currentIndex()) toggleCurrentCheck();
}


void TkxStringGrid::focusInEvent(QFocusEvent* e) {
  QTableWidget::focusInEvent(e);
  if (OnSelectCell) OnSelectCell(this, Col(), Row());
  if (editor_ && OnShowEditor) OnShowEditor(this, Col(), Row(), editor_);
}

void TkxStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Whether a cell takes typing depends on the cell: the handler decides it
  // for every cell that becomes current, before the view opens an editor there.
  if (OnSelectCell && current.isValid()) OnSelectCell(this, current.column(), current.row() + FixedRows());
  QTableWidget::currentChanged(current, previous);
}

void TkxStringGrid::scrollAction(int action) {
  QScrollBar* sb = verticalScrollBar();
  const int top = sb->value() + FixedRows();
  const int visible = std::max(1, VisibleRowCount());
  GridScroll req;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: req = GridScroll::LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: req = GridScroll::LineDown; break;
    case QAbstractSlider::SliderPageStepSub: req = GridScroll::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: req = GridScroll::PageDown; break;
    case QAbstractSlider::SliderToMinimum: req = GridScroll::Top; break;
    case QAbstractSlider::SliderToMaximum: req = GridScroll::Bottom; break;
    default: return;
  }
  const int target = GridScrollTarget(req, top, FixedRows(), RowCount(), visible);
  sb->setSliderPosition(std::max(0, target - FixedRows()));
}

}  // namespace kx
