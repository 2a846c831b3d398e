#pragma once
// TfraCross: the dependency page ("相関") of the object editors: on the left
// what the object references ("【 参　照 】"), on the right what references
// it ("【 被参照 】"), each down to the depth option CrossLevel, filtered by
// twelve kind buttons that take effect at the next ShowData. Double click or
// the pop-up opens a node's object.
//
// Host: create it with the editor window (a TkxForm whose OwnerForm and
// ObjType are set) as owner and call ShowData(schema, name) whenever the page
// is active at load or reload. Report writers call ShowData and then
// TreeText(1) or TreeText(2).
#include <QWidget>

class QAction;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class TkxForm;
class TkxTreeView;
class TfrmObject;

class TfraCross : public QWidget {
  Q_OBJECT
 public:
  explicit TfraCross(QWidget* owner, QWidget* parent = nullptr);
  ~TfraCross() override;

  // Fills both trees; returns the text of the last node added to the
  // referencing tree (empty when none).
  QString ShowData(const QString& Schema, const QString& ObjName);

  // The tree as text: one line per node, one tab per level. 1 referenced, 2 referencing.
  QStringList TreeText(int tree) const;

  // The filter button of an object type code (table 45 ... materialized view 61).
  QToolButton* FilterButton(int typeCode) const;
  TkxTreeView* lstTree1() const { return FlstTree1; }
  TkxTreeView* lstTree2() const { return FlstTree2; }
  QMenu* popTree() const { return FpopTree; }
  bool AccessDbaTable() const { return L_bAccessDbaTable; }

  // Pop-up handlers; they act on the selected node of `tree` (the active
  // tree when null).
  void popOpenClick(QTreeWidget* tree = nullptr);
  void popExpandClick(QTreeWidget* tree = nullptr);
  void popCollapseClick(QTreeWidget* tree = nullptr);
  void popExpandAllClick(QTreeWidget* tree = nullptr);
  void popCollapseAllClick(QTreeWidget* tree = nullptr);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FrameResize();
  QTreeWidget* activeTree(QTreeWidget* tree) const;

  QWidget* FOwner = nullptr;
  TfrmObject* FOwnerForm = nullptr;
  int FObjType = 0;
  bool L_bAccessDbaTable = false;
  QSplitter* FsplTree = nullptr;
  QWidget* FpnlTree1 = nullptr;
  TkxTreeView* FlstTree1 = nullptr;
  TkxTreeView* FlstTree2 = nullptr;
  QMenu* FpopTree = nullptr;
  QList<QToolButton*> FButtons;
  QTreeWidget* FLastTree = nullptr;
};

}  // namespace kx
