#include "editor/objtreepanel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/schemasel.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editor/objtreelogic.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/dictquery.h"

namespace kx {

namespace {

constexpr int kObjtreeKindRole = Qt::UserRole + 1;
const QString kObjtreeDummy = QStringLiteral("dummy");

QStringList objtreeScopeItems() {
  return {QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"), QStringLiteral("設定")};
}

bool objtreeHasOnlyDummy(const QTreeWidgetItem* n) {
  return n->childCount() == 1 && n->child(0)->text(0) == kObjtreeDummy;
}

// The editor's undo or redo from a panel: the editor takes the focus for it,
// then the panel gets it back.
void objtreeUndoRedo(TfraMemo* frame, QWidget* back, bool redo) {
  TkxMemo* m = frame->txtSQL();
  if (redo ? !m->CanRedo() : !m->CanUndo()) return;
  m->setFocus();
  if (redo) m->Redo();
  else m->Undo();
  back->setFocus();
}

}  // namespace

QString ObjTreeLoginUser(TfrmObject* o) {
  if (!o) return QString();
  const QString typed = o->UserName();
  // A name typed in lower case, or none (the operating system's logon), is
  // not the dictionary's name of the user: ask the server.
  if (!typed.isEmpty() && typed == typed.toUpper()) return typed;
  QString name;
  try {
    name = o->GetMyUserName();
  } catch (...) {
  }
  return name.isEmpty() ? typed : name;
}

QStringList ObjTreeSchemas(TfraMemo* frame, int scope) {
  TfrmObject* o = frame->OwnerForm();
  QStringList list;
  if (!o) return list;
  if (scope == 0) {
    o->GetUser(list, true);
  } else if (scope == 1) {
    list << ObjTreeLoginUser(o);
  } else {
    TkxRegistry r;
    if (r.OpenKey(o->ObjectTreeKey(), false)) {
      const QString v = r.GetString(QStringLiteral("Schema"), QString());
      for (const QString& s : v.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) list << s;
      r.CloseKey();
    }
  }
  return list;
}

// --- Object tree -----------------------------------------------------------------

TfraObjTree::TfraObjTree(TfraMemo* frame) : QWidget(nullptr), FFrame(frame) {
  setObjectName(QStringLiteral("fraObjTree"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  cmbTree = new QComboBox(this);
  cmbTree->setObjectName(QStringLiteral("cmbTree"));
  cmbTree->addItems(objtreeScopeItems());
  cmbTree->setCurrentIndex(1);
  lay->addWidget(cmbTree);
  trvObject = new QTreeWidget(this);
  trvObject->setObjectName(QStringLiteral("trvObject"));
  trvObject->setHeaderHidden(true);
  trvObject->setIndentation(19);
  trvObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  trvObject->setDragEnabled(true);
  trvObject->setDragDropMode(QAbstractItemView::DragOnly);
  trvObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trvObject->setContextMenuPolicy(Qt::CustomContextMenu);
  trvObject->installEventFilter(this);
  lay->addWidget(trvObject, 1);

  auto mk = [this](const char* name, const QString& caption, std::function<void()> fn) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
    return a;
  };
  actInsertNodeText = mk("actInsertNodeText", QStringLiteral("エディタへ挿入する(&A)"), [this] { actInsertNodeTextExecute(); });
  actTreeSelectAllCol = mk("actTreeSelectAllCol", QStringLiteral("列をすべて選択"), [this] { actTreeSelectAllColExecute(); });
  actTreeExpandAllNode = mk("actTreeExpandAllNode", QStringLiteral("ノードをすべて開く"), [this] { actTreeExpandAllNodeExecute(); });
  actTreeCollapseAllNode =
      mk("actTreeCollapseAllNode", QStringLiteral("ノードをすべて閉じる"), [this] { actTreeCollapseAllNodeExecute(); });
  actRefreshObjectTree = mk("actRefreshObjectTree", QStringLiteral("ツリーを最新の状態にする(&R)"), [this] { BuildTree(); });
  actOpenDefineForTree = mk("actOpenDefineForTree", QStringLiteral("定義情報を開く(&O)"), [this] { actOpenDefineForTreeExecute(); });
  popObjTree = new QMenu(this);
  popObjTree->setObjectName(QStringLiteral("popObjTree"));
  popObjTree->addAction(actInsertNodeText);
  popObjTree->addSeparator();
  popObjTree->addAction(actTreeSelectAllCol);
  popObjTree->addAction(actTreeExpandAllNode);
  popObjTree->addAction(actTreeCollapseAllNode);
  popObjTree->addAction(actRefreshObjectTree);
  popObjTree->addSeparator();
  popObjTree->addAction(actOpenDefineForTree);
  connect(trvObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (QTreeWidgetItem* it = trvObject->itemAt(p); it && !it->isSelected()) {
      trvObject->clearSelection();
      trvObject->setCurrentItem(it);
    }
    UpdateActions();
    popObjTree->popup(trvObject->viewport()->mapToGlobal(p));
  });
  connect(trvObject, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
    if (!FBuilding) ui::guarded([this, it] { NodeExpanding(it); });
  });
  connect(trvObject, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(cmbTree, &QComboBox::activated, this, [this](int i) { ui::guarded([this, i] { cmbTreeChange(i); }); });
  UpdateActions();
}

int TfraObjTree::Kind(const QTreeWidgetItem* item) { return item ? item->data(0, kObjtreeKindRole).toInt() : -1; }

int TfraObjTree::Level(const QTreeWidgetItem* item) {
  int l = -1;
  for (const QTreeWidgetItem* p = item; p; p = p->parent()) ++l;
  return l;
}

QTreeWidgetItem* TfraObjTree::AddNode(QTreeWidgetItem* parent, const QString& text, int kind) {
  auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvObject);
  n->setText(0, text);
  n->setData(0, kObjtreeKindRole, kind);
  n->setIcon(0, app::MainImage(kind));
  return n;
}

void TfraObjTree::ShowSchemaDisp(int index) {
  const QSignalBlocker b(cmbTree);
  cmbTree->setCurrentIndex(index);
}

void TfraObjTree::BuildTree() {
  TfrmObject* o = FFrame->OwnerForm();
  FBuilding = true;
  trvObject->setUpdatesEnabled(false);
  struct Resume {
    TfraObjTree* t;
    ~Resume() {
      t->trvObject->setUpdatesEnabled(true);
      t->FBuilding = false;
      t->UpdateActions();
    }
  } resume{this};
  trvObject->clear();
  if (!o) return;
  QTreeWidgetItem* db = AddNode(nullptr, o->DatabaseName(), 1);
  const QString login = ObjTreeLoginUser(o);
  const QStringList schemas =
      objtree::OrderSchemas(ObjTreeSchemas(FFrame, cmbTree->currentIndex()), login, kxOption.UserFirst);
  QTreeWidgetItem* loginNode = nullptr;
  for (const QString& s : schemas) {
    const bool isLogin = s == login;
    QTreeWidgetItem* u = AddNode(db, s, isLogin ? 3 : 2);
    for (int t : objtree::FolderTypes()) AddNode(AddNode(u, GetObjectTypeName(t), t), kObjtreeDummy, 0);
    if (isLogin && !loginNode) loginNode = u;
  }
  db->setExpanded(true);
  if (loginNode) {
    loginNode->setExpanded(true);
    trvObject->setCurrentItem(loginNode);
    trvObject->scrollToItem(loginNode, QAbstractItemView::PositionAtTop);
  }
}

void TfraObjTree::cmbTreeChange(int index) {
  if (index == 2) {
    TfrmObject* o = FFrame->OwnerForm();
    if (!o || !TfrmProject::ShowWindow(o)) {
      ShowSchemaDisp(FFrame->SchemaDisp());
      return;
    }
  }
  BuildTree();
  FFrame->SetSchemaDisp(index);
  TkxRegistry r;
  if (r.OpenKey(QStringLiteral("\\Software\\Quellmark\\KXO21\\EDITOR"), false)) {
    r.WriteInteger(QStringLiteral("SchemaDisp"), index);
    r.CloseKey();
  }
  trvObject->setFocus();
}

void TfraObjTree::NodeExpanding(QTreeWidgetItem* n) {
  const int kind = Kind(n);
  TfrmObject* o = FFrame->OwnerForm();
  if (kind == 2 || kind == 3) {
    for (int i = 0; i < n->childCount(); ++i)
      if (n->child(i)->childCount() == 0) AddNode(n->child(i), kObjtreeDummy, 0);
    return;
  }
  if (!o || !objtreeHasOnlyDummy(n)) return;
  db::Query& q = FFrame->qryObjTree();
  const bool objectNode = (kind == 45 || kind == 47 || kind == 61) && Kind(n->parent()) == kind;
  if (!objectNode && (kind < 45 || kind > 66)) return;
  delete n->takeChild(0);
  ui::WaitCursor wait;
  struct Closer {
    db::Query& q;
    ~Closer() { q.close(); }
  } closer{q};
  if (objectNode) {
    const QString owner = n->parent()->parent()->text(0);
    sqltext::OpenDictionary(q, objtree::ColumnsQuery(o->DBVer()), {{"OWNER", owner}, {"TABLENAME", n->text(0)}});
    while (!q.eof()) {
      AddNode(n, q.field(0).asString(), 138);
      q.next();
    }
    return;
  }
  QString owner = n->parent()->text(0);
  QString type = GetObjectTypeName(kind);
  if (owner.trimmed().isEmpty()) owner = QStringLiteral("%");
  if (type.trimmed().isEmpty()) type = QStringLiteral("%");
  sqltext::OpenDictionary(q, objtree::ObjectsQuery(owner, type, o->DBVer(), o->DBAMODE()),
                          {{"OWNER", owner}, {"TYPENAME", type}});
  const bool withColumns = kind == 45 || kind == 47 || kind == 61;
  while (!q.eof()) {
    QTreeWidgetItem* c = AddNode(n, q.field(0).asString(), kind);
    if (withColumns) AddNode(c, kObjtreeDummy, 0);
    q.next();
  }
}

QString TfraObjTree::SelectionText() const {
  std::vector<objtree::TNodeSelInfo> nodes;
  for (QTreeWidgetItem* n : trvObject->selectedItems()) {
    objtree::TNodeSelInfo i;
    i.sText = n->text(0);
    i.nObjType = Kind(n);
    i.nLevel = Level(n);
    QTreeWidgetItem* p = n->parent();
    i.nIndex = p ? p->indexOfChild(n) : trvObject->indexOfTopLevelItem(n);
    if (!p) {
      i.nParentIndex = -1;
      i.bParentExpanded = true;
    } else {
      QTreeWidgetItem* pp = p->parent();
      i.nParentIndex = pp ? pp->indexOfChild(p) : trvObject->indexOfTopLevelItem(p);
      i.bParentExpanded = p->isExpanded();
    }
    if (i.nLevel == 3) {
      QTreeWidgetItem* schema = p ? p->parent() : nullptr;
      if (schema && Kind(schema) == 2) i.sSchema = schema->text(0);
    }
    nodes.push_back(i);
  }
  return objtree::NodeSelText(nodes);
}

bool TfraObjTree::IsDragSource(QObject* source) const { return source && source == trvObject; }

void TfraObjTree::KeepPrimarySelection() {
  QTreeWidgetItem* cur = trvObject->currentItem();
  for (QTreeWidgetItem* n : trvObject->selectedItems())
    if (n != cur) n->setSelected(false);
}

void TfraObjTree::UpdateActions() {
  const QList<QTreeWidgetItem*> sel = trvObject->selectedItems();
  const bool one = sel.size() == 1;
  QTreeWidgetItem* n = one ? sel.first() : nullptr;
  const int kind = Kind(n);
  actInsertNodeText->setEnabled(!sel.isEmpty());
  actTreeSelectAllCol->setEnabled(one && Level(n) >= 3 && (kind == 45 || kind == 47 || kind == 61 || kind == 138));
  actTreeExpandAllNode->setEnabled(one && n->childCount() > 0);
  actTreeCollapseAllNode->setEnabled(one && n->isExpanded());
  actOpenDefineForTree->setEnabled(one && (Level(n) == 3 || Level(n) == 4));
}

void TfraObjTree::actInsertNodeTextExecute() {
  if (trvObject->selectedItems().isEmpty()) return;
  FFrame->InsertTextAtCaret(SelectionText());
}

void TfraObjTree::actOpenDefineForTreeExecute() {
  const QList<QTreeWidgetItem*> sel = trvObject->selectedItems();
  TfrmObject* o = FFrame->OwnerForm();
  if (sel.size() != 1 || !o) return;
  QTreeWidgetItem* n = sel.first();
  if (Level(n) == 4) n = n->parent();
  else if (Level(n) != 3) return;
  o->OpenObject(Kind(n), n->parent()->parent()->text(0), n->text(0), 0, false, 0);
}

void TfraObjTree::actTreeSelectAllColExecute() {
  QTreeWidgetItem* n = trvObject->currentItem();
  if (!n || !trvObject->hasFocus()) return;
  ui::WaitCursor wait;
  const int kind = Kind(n);
  if (kind == 138) {
    QTreeWidgetItem* p = n->parent();
    for (int i = 0; p && i < p->childCount(); ++i) p->child(i)->setSelected(true);
    return;
  }
  if (kind != 45 && kind != 47 && kind != 61) return;
  if (!n->isExpanded()) n->setExpanded(true);
  n->setSelected(true);
  for (int i = 0; i < n->childCount(); ++i) n->child(i)->setSelected(true);
}

void TfraObjTree::ExpandAll(QTreeWidgetItem* n) {
  n->setExpanded(true);
  for (int i = 0; i < n->childCount(); ++i)
    if (n->child(i)->childCount() > 0) ExpandAll(n->child(i));
}

void TfraObjTree::actTreeExpandAllNodeExecute() {
  QTreeWidgetItem* n = trvObject->currentItem();
  if (!n || !trvObject->hasFocus()) return;
  if (AppMessageBox(QStringLiteral("情報を取得するのに時間がかかる可能性があります。\r\nノードをすべて開きますか？"),
                    ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return;
  ui::WaitCursor wait;
  ExpandAll(n);
}

void TfraObjTree::actTreeCollapseAllNodeExecute() {
  QTreeWidgetItem* n = trvObject->currentItem();
  if (!n || !trvObject->hasFocus()) return;
  std::function<void(QTreeWidgetItem*)> collapse = [&](QTreeWidgetItem* x) {
    for (int i = 0; i < x->childCount(); ++i) collapse(x->child(i));
    x->setExpanded(false);
  };
  collapse(n);
}

bool TfraObjTree::eventFilter(QObject* watched, QEvent* e) {
  if (watched == trvObject && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (e->type() == QEvent::KeyPress) {
      if (enter) {
        FFrame->SetObjRtnKey(true);
        return true;
      }
      return false;
    }
    if (k->isAutoRepeat()) return false;
    const bool wasEnter = FFrame->ObjRtnKey();
    FFrame->SetObjRtnKey(false);
    const bool selected = !trvObject->selectedItems().isEmpty();
    if (enter && wasEnter && selected) {
      ui::guarded([this] { actInsertNodeTextExecute(); });
      return true;
    }
    if (selected && (k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Z || k->key() == Qt::Key_Y)) {
      objtreeUndoRedo(FFrame, trvObject, k->key() == Qt::Key_Y);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// --- Reference search --------------------------------------------------------------

namespace {
constexpr int kRefSchemaRole = Qt::UserRole + 2;
constexpr int kRefLinkRole = Qt::UserRole + 3;
}  // namespace

TfraRefSearch::TfraRefSearch(TfraMemo* frame) : QWidget(nullptr), FFrame(frame) {
  setObjectName(QStringLiteral("fraRefSearch"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  cmbList = new QComboBox(this);
  cmbList->setObjectName(QStringLiteral("cmbList"));
  cmbList->addItems(objtreeScopeItems());
  cmbList->setCurrentIndex(1);
  lay->addWidget(cmbList);
  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  txtListSearch = new QLineEdit(this);
  txtListSearch->setObjectName(QStringLiteral("txtListSearch"));
  txtListSearch->setPlaceholderText(QStringLiteral("(検索)"));
  row->addWidget(txtListSearch, 1);
  btnListSearch = new QToolButton(this);
  btnListSearch->setObjectName(QStringLiteral("btnListSearch"));
  btnListSearch->setToolTip(QStringLiteral("項目名を検索"));
  btnListSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  row->addWidget(btnListSearch);
  lay->addLayout(row);
  lstObject = new QTreeWidget(this);
  lstObject->setObjectName(QStringLiteral("lstObject"));
  lstObject->setRootIsDecorated(false);
  lstObject->setColumnCount(2);
  lstObject->setHeaderLabels({QStringLiteral("親オブジェクト"), QStringLiteral("検索対象")});
  lstObject->setColumnWidth(0, 120);
  lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstObject->setDragEnabled(true);
  lstObject->setDragDropMode(QAbstractItemView::DragOnly);
  lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
  lstObject->installEventFilter(this);
  lay->addWidget(lstObject, 1);

  actInsertListText = new QAction(QStringLiteral("エディタへ挿入する(&A)"), this);
  actInsertListText->setObjectName(QStringLiteral("actInsertListText"));
  connect(actInsertListText, &QAction::triggered, this, [this] { ui::guarded([this] { actInsertListTextExecute(); }); });
  actOpenDefineforList = new QAction(QStringLiteral("定義情報を開く(&O)"), this);
  actOpenDefineforList->setObjectName(QStringLiteral("actOpenDefineforList"));
  connect(actOpenDefineforList, &QAction::triggered, this,
          [this] { ui::guarded([this] { actOpenDefineforListExecute(); }); });
  popObjList = new QMenu(this);
  popObjList->setObjectName(QStringLiteral("popObjList"));
  popObjList->addAction(actInsertListText);
  popObjList->addSeparator();
  popObjList->addAction(actOpenDefineforList);
  connect(lstObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateActions();
    popObjList->popup(lstObject->viewport()->mapToGlobal(p));
  });
  connect(lstObject, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lstObject, &QTreeWidget::itemDoubleClicked, this,
          [this] { ui::guarded([this] { actOpenDefineforListExecute(); }); });
  connect(txtListSearch, &QLineEdit::returnPressed, this,
          [this] { ui::guarded([this] { Search(txtListSearch->text()); }); });
  connect(btnListSearch, &QToolButton::clicked, this, [this] { ui::guarded([this] { Search(txtListSearch->text()); }); });
  connect(cmbList, &QComboBox::activated, this, [this](int i) { ui::guarded([this, i] { cmbListChange(i); }); });
  UpdateActions();
}

void TfraRefSearch::Prepare() {
  cmbList->setCurrentIndex(1);
  txtListSearch->clear();
}

void TfraRefSearch::ClearList() {
  lstObject->clear();
  UpdateActions();
}

void TfraRefSearch::cmbListChange(int index) {
  if (index == 2) {
    TfrmObject* o = FFrame->OwnerForm();
    if (!o || !TfrmProject::ShowWindow(o)) return;
    FFrame->fraObjTree->BuildTree();
  }
  cmbList->setFocus();
}

void TfraRefSearch::Search(const QString& text) {
  TfrmObject* o = FFrame->OwnerForm();
  lstObject->setUpdatesEnabled(false);
  struct Resume {
    QTreeWidget* l;
    ~Resume() { l->setUpdatesEnabled(true); }
  } resume{lstObject};
  lstObject->clear();
  UpdateActions();
  if (!o) return;
  const QStringList schemas = ObjTreeSchemas(FFrame, cmbList->currentIndex());
  if (schemas.isEmpty()) return;
  ui::WaitCursor wait;
  db::Query& q = FFrame->qryObjList();
  struct Closer {
    db::Query& q;
    ~Closer() { q.close(); }
  } closer{q};
  q.close();
  q.options().paramCreate = true;
  q.setSQL(objtree::RefSearchQuery(int(schemas.size()), o->DBVer()));
  for (int i = 0; i < schemas.size(); ++i) sqltext::BindText(q.paramByName(QStringLiteral("S%1").arg(i)), schemas.at(i));
  sqltext::BindText(q.paramByName(QStringLiteral("PATTERN")), objtree::RefSearchPattern(text));
  q.open();
  while (!q.eof()) {
    auto* it = new QTreeWidgetItem(lstObject);
    const QString refType = q.fieldByName(QStringLiteral("REF_OBJ_TYPE")).asString();
    const int image = GetObjectTypeNo(refType);
    it->setText(0, q.fieldByName(QStringLiteral("REF_OBJ_NAME")).asString());
    it->setData(0, kObjtreeKindRole, image);
    if (image >= 0) it->setIcon(0, app::MainImage(image));
    it->setText(1, q.fieldByName(QStringLiteral("OBJ_NAME")).asString());
    const int objImage = GetObjectTypeNo(q.fieldByName(QStringLiteral("OBJ_TYPE")).asString());
    if (objImage >= 0) it->setIcon(1, app::MainImage(objImage));
    it->setData(0, kRefSchemaRole, q.fieldByName(QStringLiteral("REF_OBJ_SCHEMA")).asString());
    it->setData(0, kRefLinkRole, q.fieldByName(QStringLiteral("REF_DB_LINK")).asString());
    q.next();
  }
}

QString TfraRefSearch::SelectionText() const {
  TfrmObject* o = FFrame->OwnerForm();
  std::vector<objtree::TRefRow> rows;
  bool started = false;
  for (int i = 0; i < lstObject->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstObject->topLevelItem(i);
    if (it->isSelected()) started = true;
    if (!started || !it->isSelected()) continue;
    rows.push_back({it->text(0), it->data(0, kRefSchemaRole).toString(), it->data(0, kRefLinkRole).toString()});
  }
  return objtree::RefSelText(rows, ObjTreeLoginUser(o));
}

bool TfraRefSearch::IsDragSource(QObject* source) const { return source && source == lstObject; }

void TfraRefSearch::UpdateActions() {
  const int n = int(lstObject->selectedItems().size());
  actInsertListText->setEnabled(n >= 1);
  actOpenDefineforList->setEnabled(n == 1);
}

void TfraRefSearch::actInsertListTextExecute() {
  if (lstObject->selectedItems().isEmpty()) return;
  FFrame->InsertTextAtCaret(SelectionText());
}

void TfraRefSearch::actOpenDefineforListExecute() {
  TfrmObject* o = FFrame->OwnerForm();
  QTreeWidgetItem* it = nullptr;
  for (int i = 0; i < lstObject->topLevelItemCount() && !it; ++i)
    if (lstObject->topLevelItem(i)->isSelected()) it = lstObject->topLevelItem(i);
  if (!o || !it) return;
  const int type = it->data(0, kObjtreeKindRole).toInt();
  if (it->text(0).isEmpty() || type < 0) return;
  o->OpenObject(type, it->data(0, kRefSchemaRole).toString(), it->text(0), 0, false, 0);
}

bool TfraRefSearch::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lstObject && e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (lstObject->selectedItems().isEmpty() || k->isAutoRepeat()) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { actInsertListTextExecute(); });
      return true;
    }
    if ((k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Z || k->key() == Qt::Key_Y)) {
      objtreeUndoRedo(FFrame, lstObject, k->key() == Qt::Key_Y);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TfraRefSearch::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int w = lstObject->viewport()->width() - lstObject->columnWidth(0) - 8;
  if (w > 0) lstObject->setColumnWidth(1, w);
}

}  // namespace kx
