#include "controls/listview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace kx {

namespace {

struct Decimal {
  bool neg = false;
  QString intDigits;   // no leading zeros
  QString fracDigits;  // no trailing zeros
  bool isZero() const { return intDigits.isEmpty() && fracDigits.isEmpty(); }
};

Decimal parseDecimal(QString s) {
  s.remove(QLatin1Char(','));
  s = s.trimmed();
  Decimal d;
  int i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) neg = s[i++] == QLatin1Char('-');
  QString in, fr;
  while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) in += s[i++];
  if (i < s.size() && s[i] == QLatin1Char('.')) {
    ++i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) fr += s[i++];
  }
  if (i != s.size() || (in.isEmpty() && fr.isEmpty())) return d;  // no number: 0
  while (!in.isEmpty() && in[0] == QLatin1Char('0')) in.remove(0, 1);
  while (!fr.isEmpty() && fr.endsWith(QLatin1Char('0'))) fr.chop(1);
  d.intDigits = in;
  d.fracDigits = fr;
  d.neg = neg && !d.isZero();
  return d;
}

int compareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.intDigits.size() != b.intDigits.size()) return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
  if (int c = a.intDigits.compare(b.intDigits)) return c < 0 ? -1 : 1;
  const int n = std::max(a.fracDigits.size(), b.fracDigits.size());
  const QString fa = a.fracDigits.leftJustified(n, QLatin1Char('0'));
  const QString fb = b.fracDigits.leftJustified(n, QLatin1Char('0'));
  const int c = fa.compare(fb);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

using i128 = __int128;

// The value scaled by 10^scale, when it fits comfortably.
bool scaled(const Decimal& d, int scale, i128* out) {
  if (d.intDigits.size() + scale > 36) return false;
  i128 v = 0;
  for (QChar c : d.intDigits) v = v * 10 + (c.unicode() - '0');
  for (int k = 0; k < scale; ++k) v = v * 10 + (k < d.fracDigits.size() ? d.fracDigits[k].unicode() - '0' : 0);
  *out = d.neg ? -v : v;
  return true;
}

}  // namespace

int CompareNumberTexts(const QString& a, const QString& b) {
  const Decimal x = parseDecimal(a), y = parseDecimal(b);
  int exact;
  if (x.neg != y.neg) exact = x.neg ? -1 : 1;
  else exact = x.neg ? -compareMagnitude(x, y) : compareMagnitude(x, y);
  if (exact == 0) return 0;
  // Values within 0.005 of each other are equal (a difference of hundredths
  // rounded half to even).
  const int scale = std::min<int>(18, std::max<int>({3, int(x.fracDigits.size()), int(y.fracDigits.size())}));
  i128 vx, vy;
  if (scaled(x, scale, &vx) && scaled(y, scale, &vy)) {
    i128 diff = vx - vy;
    if (diff < 0) diff = -diff;
    i128 unit = 1;
    for (int k = 0; k < scale; ++k) unit *= 10;
    if (diff < unit && diff * 1000 <= 5 * unit) return 0;
  }
  return exact;
}

TkxListView::TkxListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
}

void TkxListView::SetColumnAlignment(int column, Qt::Alignment a) {
  headerItem()->setTextAlignment(column, a | Qt::AlignVCenter);
}

Qt::Alignment TkxListView::ColumnAlignment(int column) const {
  return Qt::Alignment(headerItem()->data(column, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
}

int TkxListView::SubItemCount(const QTreeWidgetItem* item) { return std::max(0, item->columnCount() - 1); }

QString TkxListView::ColumnText(const QTreeWidgetItem* item, int column) {
  if (!item || column < 0 || column >= item->columnCount()) return QString();
  return item->text(column);
}

void TkxListView::ColumnClick(int column) {
  if (std::abs(sortColumn_) == column + 1) sortColumn_ = -sortColumn_;
  else sortColumn_ = column + 1;
  SortItems();
  if (OnColumnClick) OnColumnClick(this, column);
}

void TkxListView::SortItems() {
  QList<QTreeWidgetItem*> items;
  QTreeWidgetItem* cur = currentItem();
  const QList<QTreeWidgetItem*> sel = selectedItems();
  while (topLevelItemCount() > 0) items << takeTopLevelItem(0);
  std::stable_sort(items.begin(), items.end(),
                   [this](QTreeWidgetItem* a, QTreeWidgetItem* b) { return Compare(a, b) < 0; });
  addTopLevelItems(items);
  if (cur) setCurrentItem(cur);
  for (QTreeWidgetItem* it : sel) it->setSelected(true);
}

int TkxListView::Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2, int platformResult) {
  int result = platformResult;
  const int c = std::abs(sortColumn_);
  if (sortColumn_ != 0 && c <= columnCount()) {
    QTreeWidgetItem* a = item1;
    QTreeWidgetItem* b = item2;
    if (sortColumn_ < 0) std::swap(a, b);
    const QString ta = ColumnText(a, c - 1), tb = ColumnText(b, c - 1);
    if (ColumnAlignment(c - 1) & Qt::AlignRight) result = CompareNumberTexts(ta, tb);
    else result = QString::localeAwareCompare(ta, tb);
  }
  if (OnCompare) OnCompare(this, item1, item2, 0, result);
  return result;
}

void CopyCaptionsToClipboard(const QStringList& captions) {
  QString text = captions.join(QStringLiteral("\r\n"));
  int k = 0;
  while (k < text.size() && (text[k] == QLatin1Char('\r') || text[k] == QLatin1Char('\n'))) ++k;
  text = text.mid(k);
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TkxListView::CopyToClipboard() {
  QStringList lines;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected()) lines << topLevelItem(i)->text(0);
  CopyCaptionsToClipboard(lines);
}

void TkxListView::SelectAll() {
  if (selectionMode() != QAbstractItemView::ExtendedSelection && selectionMode() != QAbstractItemView::MultiSelection)
    return;
  selectAll();
}

void TkxListView::keyPressEvent(QKeyEvent* e) {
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
  QTreeWidget::keyPressEvent(e);
}

}  // namespace kx
