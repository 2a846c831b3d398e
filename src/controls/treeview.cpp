#include "controls/treeview.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kx {

namespace {

bool asciiEqualNoCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    ushort x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

template <class Pred>
TkxTreeNode* findChild(const QTreeWidgetItem* parent, bool recurse, Pred pred) {
  for (int i = 0; i < parent->childCount(); ++i) {
    auto* n = dynamic_cast<TkxTreeNode*>(parent->child(i));
    if (!n) continue;
    if (pred(n)) return n;
    if (recurse)
      if (TkxTreeNode* r = findChild(n, true, pred)) return r;
  }
  return nullptr;
}

class TreeDelegate : public QStyledItemDelegate {
 public:
  explicit TreeDelegate(TkxTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() > 0 && tree_->OnCustomDrawSubItem) {
      auto* node = dynamic_cast<TkxTreeNode*>(tree_->itemFromIndex(index));
      if (node) {
        bool defaultDraw = true;
        tree_->OnCustomDrawSubItem(tree_, node, index.column() - 1, p, option.rect, defaultDraw);
        if (!defaultDraw) return;
      }
    }
    QStyledItemDelegate::paint(p, option, index);
  }

 private:
  TkxTreeView* tree_;
};

}  // namespace

QStringList TkxTreeNode::SubItems() const {
  QStringList r;
  for (int c = 1; c < columnCount(); ++c) r << text(c);
  return r;
}

void TkxTreeNode::SetSubItems(const QStringList& items) {
  for (int c = 1; c < columnCount(); ++c) setText(c, QString());
  for (int i = 0; i < items.size(); ++i) setText(i + 1, items[i]);
}

void TkxTreeNode::AddSubItem(const QString& t) { setText(std::max(1, columnCount()), t); }

TkxTreeNode* TkxTreeNode::FindName(const QString& s, bool recurse) const {
  return findChild(this, recurse, [&](TkxTreeNode* n) { return asciiEqualNoCase(n->text(0), s); });
}

TkxTreeNode* TkxTreeNode::FindData(const void* p, bool recurse) const {
  return findChild(this, recurse, [&](TkxTreeNode* n) { return n->Data == p; });
}

TkxTreeView::TkxTreeView(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new TreeDelegate(this));
  auto scrolled = [this] {
    if (OnScroll) OnScroll(this);
  };
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

void TkxTreeView::mousePressEvent(QMouseEvent* e) {
  QTreeWidgetItem* it = itemAt(e->position().toPoint());
  QTreeWidget::mousePressEvent(e);
  if (!it) {
    clearSelection();
    setCurrentItem(nullptr);
  } else {
    setCurrentItem(it);
  }
}

}  // namespace kx
