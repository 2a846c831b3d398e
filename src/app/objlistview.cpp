#include "app/objlistview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/objactionlogic.h"
#include "app/objlistmodel.h"
#include "controls/listviewcompare.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace kx {
namespace {

const QString kFragmentCaption = QStringLiteral("断片化割合");

// Paints the fragmentation column as bars while the list shows them.
class ObjListFragmentDelegate : public QStyledItemDelegate {
 public:
  explicit ObjListFragmentDelegate(TObjectListView* view) : QStyledItemDelegate(view), view_(view) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!view_->FragmentDisplay()) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    const int column = index.column();
    if (column != view_->FragmentColumn()) {
      QStyleOptionViewItem o(option);
      initStyleOption(&o, index);
      bool isInt = false;
      // the ninth column (use count) in red when above 0
      if (column == 8 && o.text.trimmed().toLongLong(&isInt) > 0 && isInt) {
        o.palette.setColor(QPalette::Text, Qt::red);
        o.palette.setColor(QPalette::HighlightedText, Qt::red);
      }
      const QWidget* w = o.widget;
      (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
      return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const objact::FragmentBar bar = objact::FragmentBarOf(text, option.rect.width(), view_->FragmentRedFrom());
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    if (!bar.valid) {
      p->restore();
      view_->NoteFragmentCellInvalid();
      return;
    }
    const QRect outer = option.rect.adjusted(0, 2, 0, -2);
    p->fillRect(outer, QColor(0xC0, 0xC0, 0xC0));
    const QRect inner = outer.adjusted(0, 2, 0, -2);
    const int length = objact::FragmentBarOf(text, inner.width(), view_->FragmentRedFrom()).length;
    p->fillRect(QRect(inner.left(), inner.top(), length, inner.height()), bar.red ? Qt::red : Qt::blue);
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(outer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                option.fontMetrics.elidedText(bar.text, Qt::ElideRight, outer.width()));
    p->restore();
  }

 private:
  TObjectListView* view_;
};

}  // namespace

TObjectListView::TObjectListView(QWidget* parent) : QTreeView(parent), model_(new TObjectListModel(this)) {
  setModel(model_);
  setItemDelegate(new ObjListFragmentDelegate(this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit RowSelectionChanged(); });
}

void TObjectListView::SetColumns(const QStringList& captions, const QList<bool>& rightAligned) {
  model_->SetColumns(captions, rightAligned);
}

int TObjectListView::ColumnCount() const { return model_->ColumnCount(); }
QString TObjectListView::ColumnCaption(int column) const { return model_->Caption(column); }
Qt::Alignment TObjectListView::ColumnAlignment(int column) const {
  return model_->RightAligned(column) ? Qt::AlignRight : Qt::AlignLeft;
}

void TObjectListView::ColumnClick(int column) {
  if (std::abs(sortColumn_) == column + 1) sortColumn_ = -sortColumn_;
  else sortColumn_ = column + 1;
  SortItems();
  if (OnColumnClick) OnColumnClick(this, column);
}

void TObjectListView::SortItems() { model_->Sort(sortColumn_); }

int TObjectListView::RowCount() const { return model_->RowCount(); }

QString TObjectListView::RowText(int row, int column) const {
  return row >= 0 && row < RowCount() ? model_->Text(row, column) : QString();
}

QStringList TObjectListView::RowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < ColumnCount(); ++c) out << RowText(row, c);
  return out;
}

int TObjectListView::RowImage(int row) const { return row >= 0 && row < RowCount() ? model_->Image(row) : -1; }

ObjectListItem TObjectListView::RowObject(int row) const {
  return ObjectListItem{RowImage(row), RowText(row, 1), RowText(row, 0)};
}

void TObjectListView::SetRowText(int row, int column, const QString& text) {
  if (row >= 0 && row < RowCount()) model_->SetText(row, column, text);
}

void TObjectListView::RemoveRow(int row) { model_->RemoveRow(row); }
void TObjectListView::Clear() { model_->Clear(); }

int TObjectListView::FindRow(const QString& caption, const QString& owner) const {
  return model_->FindRow(caption, owner);
}

int TObjectListView::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TObjectListView::SetCurrentRow(int row) {
  if (row < 0 || row >= RowCount()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const int column = std::max(0, currentIndex().column());
  setCurrentIndex(model_->index(row, column));
}

bool TObjectListView::IsRowSelected(int row) const {
  return row >= 0 && row < RowCount() && selectionModel()->rowIntersectsSelection(row, QModelIndex());
}

void TObjectListView::SetRowSelected(int row, bool selected) {
  if (row < 0 || row >= RowCount() || ColumnCount() == 0) return;
  const QItemSelection s(model_->index(row, 0), model_->index(row, ColumnCount() - 1));
  selectionModel()->select(s, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

namespace {

// The selected rows as sorted, non-overlapping [top, bottom] spans.
std::vector<std::pair<int, int>> objListSelectedSpans(const QItemSelectionModel* m) {
  std::vector<std::pair<int, int>> spans;
  for (const QItemSelectionRange& r : m->selection())
    if (r.isValid()) spans.emplace_back(r.top(), r.bottom());
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, s.second);
    else merged.push_back(s);
  }
  return merged;
}

}  // namespace

QList<int> TObjectListView::SelectedRows() const {
  QList<int> out;
  for (const auto& [top, bottom] : objListSelectedSpans(selectionModel()))
    for (int r = top; r <= bottom; ++r) out << r;
  return out;
}

int TObjectListView::SelectedCount() const {
  int n = 0;
  for (const auto& [top, bottom] : objListSelectedSpans(selectionModel())) n += bottom - top + 1;
  return n;
}

int TObjectListView::NextSelectedRow(int after) const {
  const auto spans = objListSelectedSpans(selectionModel());
  if (spans.empty()) return -1;
  // The first selected row below `after`, else the first from the top.
  for (const auto& [top, bottom] : spans) {
    if (bottom <= after) continue;
    const int r = std::max(top, after + 1);
    if (r != after) return r;
  }
  const int first = spans.front().first;
  return first == after ? -1 : first;
}

void TObjectListView::ScrollToRow(int row) {
  if (row >= 0 && row < RowCount()) scrollTo(model_->index(row, 0));
}

void TObjectListView::EditCaption(int row) {
  if (row < 0 || row >= RowCount()) return;
  model_->SetEditableRow(row);
  const QModelIndex i = model_->index(row, 0);
  setCurrentIndex(i);
  edit(i);
}

void TObjectListView::CopyToClipboard() {
  QStringList lines;
  for (int r : SelectedRows()) lines << RowText(r, 0);
  CopyCaptionsToClipboard(lines);
}

void TObjectListView::SelectAll() {
  if (selectionMode() != QAbstractItemView::ExtendedSelection && selectionMode() != QAbstractItemView::MultiSelection)
    return;
  selectAll();
}

void TObjectListView::keyPressEvent(QKeyEvent* e) {
  if (state() != QAbstractItemView::EditingState) {
    if (e->matches(QKeySequence::Copy)) {
      CopyToClipboard();
      e->accept();
      return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
      SelectAll();
      e->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(e);
}

void TObjectListView::SetFragmentDisplay(bool on, int redFromPercent) {
  fragmentOn_ = on;
  fragmentRedFrom_ = redFromPercent;
  fragmentInvalidNoted_ = false;
  viewport()->update();
}

int TObjectListView::FragmentColumn() const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (ColumnCaption(c) == kFragmentCaption) return c;
  return -1;
}

void TObjectListView::NoteFragmentCellInvalid() {
  if (fragmentInvalidNoted_) return;
  fragmentInvalidNoted_ = true;
  // not from inside a paint: the answer shows a message and reloads the list
  QMetaObject::invokeMethod(this, [this] { emit FragmentCellInvalid(); }, Qt::QueuedConnection);
}

}  // namespace kx
