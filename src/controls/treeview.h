#pragma once
// A tree used as a tree list: the header supplies columns, each node carries
// sub-item texts drawn in them; nodes can be found by text or by data.
#include <QTreeWidget>
#include <functional>

namespace kx {

class TkxTreeNode : public QTreeWidgetItem {
 public:
  TkxTreeNode() : QTreeWidgetItem(UserType) {}
  explicit TkxTreeNode(QTreeWidgetItem* parent) : QTreeWidgetItem(parent, UserType) {}
  explicit TkxTreeNode(QTreeWidget* tree) : QTreeWidgetItem(tree, UserType) {}

  QString Text() const { return text(0); }
  void SetText(const QString& t) { setText(0, t); }
  QStringList SubItems() const;
  void SetSubItems(const QStringList& items);
  void AddSubItem(const QString& text);

  void* Data = nullptr;
  void* Data2 = nullptr;
  void* Data3 = nullptr;

  TkxTreeNode* FindName(const QString& s, bool recurse) const;
  TkxTreeNode* FindData(const void* p, bool recurse) const;
};

class TkxTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TkxTreeView(QWidget* parent = nullptr);

  // (tree, node, sub-item index, painter, rect, DefaultDraw)
  std::function<void(TkxTreeView*, TkxTreeNode*, int, QPainter*, const QRect&, bool&)> OnCustomDrawSubItem;
  std::function<void(TkxTreeView*)> OnScroll;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace kx
