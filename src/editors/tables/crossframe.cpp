/*
 * Builds the dependency page: a bar of checkable kind buttons above a horizontal splitter holding
 * two trees, the left for what an object references and the right for what references it. ShowData
 * takes the owner form, connection and object type from the host editor, turns the unchecked
 * buttons into a hidden-kind set for a CrossBuilder, builds each CrossNode tree and copies it into
 * its tree view. Every item keeps its node text and type code, which popOpenClick splits and
 * passes to the owner form to open that object. Pop-up and double-click handlers act on the tree
 * last clicked, recorded in FLastTree.
 */
#include "editors/tables/crossframe.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/kxforms.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "editors/tables/crossdeps.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace {

// Data role under which every tree item keeps its CrossNode image code; popOpenClick reads it back
// as the object type to open.
constexpr int kCrossImageRole = Qt::UserRole + 41;

// One filter button: the type code becomes the button's kxType property and picks its icon, the
// name becomes its object name and the hint its tool tip.
struct CrossButtonDef {
  int type;
  const char* name;
  const char* hint;
};

// The array order is the order of the buttons on the bar; FilterButton and ShowData find a button
// by its kxType property, never by position.
const CrossButtonDef kCrossButtons[] = {
    {otTable, "btnTree1Table", "テーブル"},       {otIndex, "btnTree1Index", "インデックス"},
    {otView, "btnTree1View", "ビュー"},           {otProcedure, "btnTree1Proc", "プロシージャ"},
    {otFunction, "btnTree1Func", "ファンクション"}, {otPackage, "btnTree1Pack", "パッケージ"},
    {otType, "btnTree1Type", "タイプ"},           {otTrigger, "btnTree1Trigger", "トリガー"},
    {otSequence, "btnTree1Seq", "シーケンス"},     {otCluster, "btnTree1Cluster", "クラスタ"},
    {otSynonym, "btnTree1Synonym", "シノニム"},    {otMView, "btnTree1Mview", "マテリアライズドビュー"},
};

// Depth-first copy of a node's children, so item order matches CrossNode order; every item stores
// its type code, but only codes of zero or more get an icon, so the -1 unknown code shows none.
void crossAddItems(QTreeWidgetItem* parent, const tables::CrossNode& n) {
  for (const tables::CrossNode& c : n.children) {
    auto* it = new TkxTreeNode(parent);
    it->setText(0, c.text);
    it->setData(0, kCrossImageRole, c.image);
    if (c.image >= 0) it->setIcon(0, app::MainImage(c.image));
    crossAddItems(it, c);
  }
}

// Adds the root as a new top-level item with its whole subtree and expands it all; it does not
// clear the tree, so ShowData clears first. A root whose text was never set still becomes one
// item, with empty text.
void crossFill(TkxTreeView* tree, const tables::CrossNode& root) {
  auto* r = new TkxTreeNode(tree);
  r->setText(0, root.text);
  r->setData(0, kCrossImageRole, root.image);
  if (root.image >= 0) r->setIcon(0, app::MainImage(root.image));
  crossAddItems(r, root);
  tree->expandAll();
}

// Preorder walk: the item's text after depth tabs, then each child at depth + 1; root A with child
// B and grandchild C gives "A", "\tB", "\t\tC".
void crossItemText(const QTreeWidgetItem* it, int depth, QStringList& out) {
  out << QString(depth, QLatin1Char('\t')) + it->text(0);
  for (int i = 0; i < it->childCount(); ++i) crossItemText(it->child(i), depth + 1, out);
}

// Without all only this item changes; with all every descendant gets the same state.
void crossSetExpanded(QTreeWidgetItem* it, bool on, bool all) {
  it->setExpanded(on);
  if (all)
    for (int i = 0; i < it->childCount(); ++i) crossSetExpanded(it->child(i), on, true);
}

}  // namespace

// All buttons start checked, so the first ShowData hides no kind. The trees use a custom context
// menu so each request can record which tree asked.
TfraCross::TfraCross(QWidget* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {
  setObjectName(QStringLiteral("fraCross"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  auto* pnlTop = new QGroupBox(QStringLiteral(" 表示対象オブジェクト "), this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* tl = new QHBoxLayout(pnlTop);
  auto* bar = new QToolBar(pnlTop);
  bar->setObjectName(QStringLiteral("pnlTree1Obj"));
  bar->setIconSize(QSize(16, 16));
  for (const CrossButtonDef& d : kCrossButtons) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(d.name));
    b->setCheckable(true);
    b->setChecked(true);
    b->setIcon(app::MainImage(d.type));
    b->setToolTip(QString::fromUtf8(d.hint));
    b->setProperty("kxType", d.type);
    bar->addWidget(b);
    FButtons << b;
  }
  tl->addWidget(bar);
  tl->addStretch(1);
  v->addWidget(pnlTop);

  FsplTree = new QSplitter(Qt::Horizontal, this);
  FsplTree->setObjectName(QStringLiteral("splTree"));
  // Builds a heading over a tree, hands the tree back through the out-pointer and appends the
  // panel to the splitter, so the first call makes the left pane.
  auto makePanel = [this](const QString& name, const QString& heading, TkxTreeView** tree, const QString& treeName) {
    auto* p = new QWidget(FsplTree);
    p->setObjectName(name);
    auto* pl = new QVBoxLayout(p);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    auto* head = new QLabel(heading, p);
    head->setObjectName(name + QStringLiteral("Top"));
    head->setAlignment(Qt::AlignCenter);
    head->setFrameShape(QFrame::Panel);
    head->setFrameShadow(QFrame::Raised);
    pl->addWidget(head);
    *tree = new TkxTreeView(p);
    (*tree)->setObjectName(treeName);
    (*tree)->setHeaderHidden(true);
    (*tree)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (*tree)->setContextMenuPolicy(Qt::CustomContextMenu);
    pl->addWidget(*tree, 1);
    FsplTree->addWidget(p);
    return p;
  };
  FpnlTree1 = makePanel(QStringLiteral("pnlTree1"), QStringLiteral("【 参　照 】"), &FlstTree1, QStringLiteral("lstTree1"));
  FpnlTree1->setMinimumWidth(30);
  makePanel(QStringLiteral("pnlTree2"), QStringLiteral("【 被参照 】"), &FlstTree2, QStringLiteral("lstTree2"));
  v->addWidget(FsplTree, 1);

  FpopTree = new QMenu(this);
  FpopTree->setObjectName(QStringLiteral("popTree"));
  QAction* open = FpopTree->addAction(app::ActionImage(17), QStringLiteral("オブジェクト情報を表示"));
  open->setObjectName(QStringLiteral("popOpen"));
  FpopTree->addSeparator();
  QAction* ex = FpopTree->addAction(QStringLiteral("開く"));
  ex->setObjectName(QStringLiteral("popExpand"));
  QAction* co = FpopTree->addAction(QStringLiteral("閉じる"));
  co->setObjectName(QStringLiteral("popCollapse"));
  QAction* exa = FpopTree->addAction(QStringLiteral("全て開く"));
  exa->setObjectName(QStringLiteral("popExpandAll"));
  QAction* coa = FpopTree->addAction(QStringLiteral("全て閉じる"));
  coa->setObjectName(QStringLiteral("popCollapseAll"));
  connect(open, &QAction::triggered, this, [this] { ui::guarded([this] { popOpenClick(FLastTree); }); });
  connect(ex, &QAction::triggered, this, [this] { popExpandClick(FLastTree); });
  connect(co, &QAction::triggered, this, [this] { popCollapseClick(FLastTree); });
  connect(exa, &QAction::triggered, this, [this] { popExpandAllClick(FLastTree); });
  connect(coa, &QAction::triggered, this, [this] { popCollapseAllClick(FLastTree); });
  for (TkxTreeView* t : {FlstTree1, FlstTree2}) {
    // A right click records the tree and makes the clicked item current, because every pop-up
    // handler acts on the current item; a click on empty space keeps the previous current item.
    connect(t, &QWidget::customContextMenuRequested, this, [this, t](const QPoint& pos) {
      FLastTree = t;
      if (QTreeWidgetItem* it = t->itemAt(pos)) t->setCurrentItem(it);
      FpopTree->popup(t->viewport()->mapToGlobal(pos));
    });
    // Double click takes the same path as the pop-up's open action, on this tree's current item.
    connect(t, &QTreeWidget::itemDoubleClicked, this, [this, t](QTreeWidgetItem*, int) {
      FLastTree = t;
      ui::guarded([this, t] { popOpenClick(t); });
    });
  }
}

TfraCross::~TfraCross() = default;

// Linear search by the kxType property; a code with no button gives null.
QToolButton* TfraCross::FilterButton(int typeCode) const {
  for (QToolButton* b : FButtons)
    if (b->property("kxType").toInt() == typeCode) return b;
  return nullptr;
}

// Does nothing and returns empty when the owner is not a TkxForm or has no OwnerForm. The SYS
// probe runs on each call, and the SYS variant is used only in DBA mode when the probe succeeds.
QString TfraCross::ShowData(const QString& Schema, const QString& ObjName) {
  auto* host = qobject_cast<TkxForm*>(FOwner);
  if (!host || !host->OwnerForm()) return QString();
  FOwnerForm = host->OwnerForm();
  FObjType = host->ObjType();
  db::Connection& conn = FOwnerForm->dbsMain();
  L_bAccessDbaTable = tables::CrossCanReadSysTables(conn);

  ui::WaitCursor wait;
  // Updates are switched off below; this guard turns them back on for both trees on every exit, a
  // thrown error included.
  struct Brackets {
    TfraCross* f;
    ~Brackets() {
      f->FlstTree1->setUpdatesEnabled(true);
      f->FlstTree2->setUpdatesEnabled(true);
    }
  } brackets{this};
  FlstTree1->setUpdatesEnabled(false);
  FlstTree2->setUpdatesEnabled(false);
  FlstTree1->clear();
  FlstTree2->clear();

  // Read at each call, so a button change takes effect at the next ShowData only.
  std::set<int> hidden;
  for (QToolButton* b : FButtons)
    if (!b->isChecked()) hidden.insert(b->property("kxType").toInt());
  tables::CrossBuilder builder(conn, FOwnerForm->DBAMODE() && L_bAccessDbaTable, kxOption.CrossLevel, hidden);
  // Each tree shows what was found before an error stopped it.
  tables::CrossNode left, right;
  // FillReferenced fills the caller's root in place; on an error the partial left tree is shown
  // and the error rethrown, so the right tree is never built and stays empty.
  try {
    builder.FillReferenced(left, Schema, ObjName, FObjType);
  } catch (...) {
    crossFill(FlstTree1, left);
    throw;
  }
  crossFill(FlstTree1, left);
  try {
    builder.FillReferencing(right, Schema, ObjName, FObjType);
  } catch (...) {
    crossFill(FlstTree2, right);
    throw;
  }
  crossFill(FlstTree2, right);
  // Whatever the builder recorded as the last referencing node, empty when none was added.
  return builder.LastReferencing();
}

// Any value other than 2 reads the left tree; lines have the tab-per-level form of crossItemText.
QStringList TfraCross::TreeText(int tree) const {
  QStringList out;
  const QTreeWidget* t = tree == 2 ? FlstTree2 : FlstTree1;
  for (int i = 0; i < t->topLevelItemCount(); ++i) crossItemText(t->topLevelItem(i), 0, out);
  return out;
}

// With a null tree the focused widget is used when it is a tree widget; otherwise null, and every
// handler then does nothing.
QTreeWidget* TfraCross::activeTree(QTreeWidget* tree) const {
  if (tree) return tree;
  return qobject_cast<QTreeWidget*>(QApplication::focusWidget());
}

// Splits the text at the first dot: "OWN.T1" gives owner "OWN" and name "T1", "A.B.C" gives owner
// "A" and name "B.C", and text without a dot gives an empty owner and the whole text as name. The
// stored type code, -1 included, is passed as it is.
void TfraCross::popOpenClick(QTreeWidget* tree) {
  QTreeWidget* t = activeTree(tree);
  QTreeWidgetItem* node = t ? t->currentItem() : nullptr;
  auto* host = qobject_cast<TkxForm*>(FOwner);
  if (!node || !host || !host->OwnerForm()) return;
  const QString text = node->text(0);
  const int dot = text.indexOf(QLatin1Char('.'));
  const QString owner = dot < 0 ? QString() : text.left(dot);
  const QString name = dot < 0 ? text : text.mid(dot + 1);
  host->OwnerForm()->OpenObject(node->data(0, kCrossImageRole).toInt(), owner, name, kxOption.OpenMode, true, 0);
}

void TfraCross::popExpandClick(QTreeWidget* tree) {
  if (QTreeWidget* t = activeTree(tree))
    if (QTreeWidgetItem* n = t->currentItem()) crossSetExpanded(n, true, false);
}
void TfraCross::popCollapseClick(QTreeWidget* tree) {
  if (QTreeWidget* t = activeTree(tree))
    if (QTreeWidgetItem* n = t->currentItem()) crossSetExpanded(n, false, false);
}
void TfraCross::popExpandAllClick(QTreeWidget* tree) {
  if (QTreeWidget* t = activeTree(tree))
    if (QTreeWidgetItem* n = t->currentItem()) crossSetExpanded(n, true, true);
}
void TfraCross::popCollapseAllClick(QTreeWidget* tree) {
  if (QTreeWidget* t = activeTree(tree))
    if (QTreeWidgetItem* n = t->currentItem()) crossSetExpanded(n, false, true);
}

// Each resize splits the panes evenly again, discarding a width the user dragged.
void TfraCross::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}

// Half of the frame width after the handle goes left, the rest of the splitter right: frame and
// splitter 805 wide with a 5-pixel handle give 400 and 400. The right size is clamped at 0 when
// the splitter is narrower.
void TfraCross::FrameResize() {
  const int w = (width() - FsplTree->handleWidth()) / 2;
  FsplTree->setSizes({w, std::max(0, FsplTree->width() - FsplTree->handleWidth() - w)});
}

}  // namespace kx
