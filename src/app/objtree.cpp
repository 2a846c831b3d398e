// The object list window's tree of schemas and object types and its list of
// objects.
#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <string>
#include <string_view>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "app/mainwin.h"
#include "app/objqueries.h"
#include "common/fileutils.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "sqltext/core/names.h"

namespace kx {
namespace {

const QString kObjTreeGuiKey = kProductKey + QStringLiteral("\\GUI\\OBJECT");

QToolButton* toolButton(QToolBar* bar, const QString& name, int image, const char* theme, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setIcon(app::ThemeImage(QLatin1String(theme), image));
  b->setToolTip(hint);
  b->setCheckable(true);
  bar->addWidget(b);
  return b;
}

void setNodeImage(QTreeWidgetItem* n, int image) {
  n->setData(0, Qt::UserRole, image);
  n->setIcon(0, app::MainImage(image));
}

TkxTreeNode* addNode(QTreeWidgetItem* parent, const QString& text, int image) {
  auto* n = new TkxTreeNode(parent);
  n->setText(0, text);
  setNodeImage(n, image);
  return n;
}

int levelOf(const QTreeWidgetItem* n) {
  int l = 0;
  for (const QTreeWidgetItem* p = n->parent(); p; p = p->parent()) ++l;
  return l;
}

// The object type codes the tree shows, by option and server version.
QList<int> shownTypeCodes(int dbVer) {
  const TkxOption& o = kxOption;
  const std::pair<int, bool> table[] = {
      {45, o.ShowTable},   {46, o.ShowIndex},   {47, o.ShowView},     {48, o.ShowJavaS},
      {49, o.ShowJavaC},   {50, o.ShowJavaR},   {51, o.ShowProc},     {52, o.ShowFunc},
      {53, o.ShowPack},    {54, o.ShowPackB},   {55, o.ShowType},     {56, o.ShowTypeB},
      {57, o.ShowTrigger}, {58, o.ShowSeq},     {59, o.ShowCluster},  {60, o.ShowSynonym},
      {61, o.ShowMView},   {62, o.ShowMViewlog}, {63, o.ShowRefresh}, {64, o.ShowDBLink},
      {65, o.ShowLibrary}, {66, o.ShowConst}};
  QList<int> out;
  for (const auto& [code, on] : table) {
    if (!on) continue;
    if (code >= 48 && code <= 50 && dbVer < 80100) continue;
    if ((code == 55 || code == 56 || code == 65) && dbVer < 80000) continue;
    out << code;
  }
  return out;
}

}  // namespace

void TfrmObject::buildControls() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  FSplitter = new QSplitter(Qt::Horizontal, this);
  root->addWidget(FSplitter);

  auto* left = new QWidget(FSplitter);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(0);
  auto* pnlTool = new QToolBar(left);
  pnlTool->setObjectName(QStringLiteral("pnlTool"));
  FbtnTree1 = toolButton(pnlTool, QStringLiteral("btnTree1"), 75, "system-users", QStringLiteral("ユーザー→オブジェクト順に表示"));
  FbtnTree2 = toolButton(pnlTool, QStringLiteral("btnTree2"), 76, "view-list-tree", QStringLiteral("オブジェクト→ユーザー順に表示"));
  FbtnTree1->setAutoExclusive(true);
  FbtnTree2->setAutoExclusive(true);
  FbtnLevel0 = toolButton(pnlTool, QStringLiteral("btnLevel0"), 94, "server-database",
                          QStringLiteral("データベース選択時にオブジェクト一覧を表示する"));
  FbtnLevel1 = toolButton(pnlTool, QStringLiteral("btnLevel1"), 95, "view-list-details",
                          QStringLiteral("ユーザー選択時に従属オブジェクトを表示する"));
  auto* lblOwner = new QLabel(QStringLiteral("表示"), pnlTool);
  lblOwner->setObjectName(QStringLiteral("lblOwner"));
  pnlTool->addWidget(lblOwner);
  FcmbTree = new QComboBox(pnlTool);
  FcmbTree->setObjectName(QStringLiteral("cmbTree"));
  FcmbTree->addItems({QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"), QStringLiteral("設定")});
  pnlTool->addWidget(FcmbTree);
  ll->addWidget(pnlTool);
  FlstTree = new TkxTreeView(left);
  FlstTree->setObjectName(QStringLiteral("lstTree"));
  FlstTree->setHeaderHidden(true);
  FlstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ll->addWidget(FlstTree);

  auto* right = new QWidget(FSplitter);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(0);
  FpnlHeader = new QWidget(right);
  FpnlHeader->setObjectName(QStringLiteral("pnlObjectPersonalizeHeader"));
  auto* hl = new QHBoxLayout(FpnlHeader);
  hl->setContentsMargins(2, 2, 2, 2);
  FpnlFind = new QWidget(FpnlHeader);
  FpnlFind->setObjectName(QStringLiteral("pnlFind"));
  auto* fl = new QHBoxLayout(FpnlFind);
  fl->setContentsMargins(0, 0, 0, 0);
  FcmbFind = new QComboBox(FpnlFind);
  FcmbFind->setObjectName(QStringLiteral("cmbFind"));
  FcmbFind->setEditable(true);
  FcmbFind->setMaxVisibleItems(20);
  FcmbFind->setInsertPolicy(QComboBox::NoInsert);
  FcmbFind->setMinimumWidth(160);
  fl->addWidget(FcmbFind);
  auto* findBar = new QToolBar(FpnlFind);
  FbtnWhere = toolButton(findBar, QStringLiteral("btnWhere"), 23, "edit-find", QStringLiteral("オブジェクト名検索"));
  FbtnWhere->setCheckable(false);
  FbtnGrep = toolButton(findBar, QStringLiteral("btnGrep"), 24, "view-filter", QStringLiteral("全文検索"));
  FbtnGrep->setCheckable(false);
  FbtnShowFragment = toolButton(findBar, QStringLiteral("btnShowFragment"), 122, "view-statistics",
                                QStringLiteral("断片化の割合を表示します。(インデックス一覧)"));
  fl->addWidget(findBar);
  fl->addStretch(1);
  hl->addWidget(FpnlFind);
  rl->addWidget(FpnlHeader);
  FlstObject = new TObjectListView(right);
  FlstObject->setObjectName(QStringLiteral("lstObject"));
  FlstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A drag source only (the workspace pane takes the objects); nothing drops here.
  FlstObject->setDragEnabled(true);
  FlstObject->setDragDropMode(QAbstractItemView::DragOnly);
  FlstObject->setAcceptDrops(false);
  QObject::connect(FlstObject, &TObjectListView::FragmentCellInvalid, this, [this] {
    AppMessageBox(QStringLiteral("使用中のINDEXが含まれているため、グラフを表示できません。"), ui::MB_OK | ui::MB_ICONWARNING);
    FbtnShowFragment->setChecked(false);
    FlstObject->SetFragmentDisplay(false, kxOption.IdxRebuild);
    if (TfrmMain* m = frmMain()) m->mnuReloadClick();
  });
  rl->addWidget(FlstObject);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({200, 500});

  connect(FlstTree, &QTreeWidget::currentItemChanged, this, [this] {
    if (!FBuildingTree) ui::guarded([this] { treeSelectionChanged(); });
  });
  connect(FbtnTree1, &QToolButton::clicked, this, [this] { ui::guarded([this] { ShowTree(); }); });
  connect(FbtnTree2, &QToolButton::clicked, this, [this] { ui::guarded([this] { ShowTree(); }); });
  connect(FcmbTree, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    Disp = i;
    ui::guarded([this] { ShowTree(); });
  });
  connect(FbtnWhere, &QToolButton::clicked, this, [this] { ui::guarded([this] { ShowObject(false); }); });
  connect(FcmbFind->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ui::guarded([this] { ShowObject(false); }); });
  // The find box takes typed names in upper case, as the dictionary holds
  // them, unless lower-case names are on.
  connect(FcmbFind->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (kxOption.UseLowerName) return;
    const QString upper = text.toUpper();
    if (upper == text) return;
    QLineEdit* e = FcmbFind->lineEdit();
    const int pos = e->cursorPosition();
    e->setText(upper);
    e->setCursorPosition(pos);
  });
  // The status bar follows the selection.
  connect(FlstObject, &TObjectListView::RowSelectionChanged, this, [this] {
    if (FListChangeAttached)
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
  });
}

QStringList TfrmObject::configuredUsers() const {
  TkxRegistry reg;
  if (!reg.OpenKeyReadOnly(ObjectTreeKey())) return {};
  QStringList out;
  for (const QString& s : reg.GetString(QStringLiteral("Schema"), QString()).split(QRegularExpression(QStringLiteral("\r\n|\n"))))
    if (!s.isEmpty()) out << s;
  return out;
}

void TfrmObject::ShowTree() {
  QStringList users;
  GetUser(users, false);
  users.sort(Qt::CaseInsensitive);
  const QString login = UnquoteName(UserName());
  if (kxOption.UserFirst) {
    const int i = users.indexOf(login);
    if (i > 0) users.move(i, 0);
  }
  const QStringList configured = configuredUsers();
  const QList<int> codes = shownTypeCodes(FDBVer);

  FBuildingTree = true;
  FlstTree->setUpdatesEnabled(false);
  struct Restore {
    TfrmObject* w;
    ~Restore() {
      w->FBuildingTree = false;
      w->FlstTree->setUpdatesEnabled(true);
    }
  } restore{this};
  FlstTree->clear();
  QString rootText = DatabaseName();
  if (!Instance().isEmpty()) rootText += QStringLiteral("(") + Instance() + QStringLiteral(")");
  auto* rootNode = new TkxTreeNode(FlstTree);
  rootNode->setText(0, rootText);
  setNodeImage(rootNode, 1);

  auto passes = [&](const QString& u, Qt::CaseSensitivity cs) {
    if (Disp == 0) return true;
    if (Disp == 1) return u == login;
    return configured.isEmpty() || configured.contains(u, cs);
  };

  QTreeWidgetItem* selected = nullptr;
  if (!FbtnTree2->isChecked()) {
    for (const QString& u : users) {
      if (!passes(u, Qt::CaseSensitive)) continue;
      TkxTreeNode* un = addNode(rootNode, u, u == login ? 3 : 2);
      for (int code : codes) addNode(un, GetObjectTypeName(code), code);
      if (u == login && !selected) {
        rootNode->setExpanded(true);
        un->setExpanded(true);
        selected = un;
      }
    }
    if (Disp == 0 || (Disp == 2 && configured.contains(QStringLiteral("PUBLIC")))) {
      TkxTreeNode* pub = addNode(rootNode, QStringLiteral("PUBLIC"), 2);
      if (kxOption.ShowSynonym) addNode(pub, QStringLiteral("SYNONYM"), 60);
      if (kxOption.ShowDBLink) addNode(pub, QStringLiteral("DATABASE LINK"), 64);
    }
  } else {
    const bool publicListed = configured.contains(QStringLiteral("PUBLIC"), Qt::CaseInsensitive);
    for (int code : codes) {
      TkxTreeNode* tn = addNode(rootNode, GetObjectTypeName(code), code);
      for (const QString& u : users)
        if (passes(u, Qt::CaseInsensitive)) addNode(tn, u, u == login ? 3 : 2);
      if ((code == 60 || code == 64) && publicListed) addNode(tn, QStringLiteral("PUBLIC"), 2);
    }
    rootNode->setExpanded(true);
  }
  if (!selected) selected = rootNode;
  FlstTree->setCurrentItem(selected);
  FlstTree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
  setNodeImage(rootNode, 1);
}

void TfrmObject::treeSelectionChanged() { ShowObject(false); }

void TfrmObject::ShowObject(bool IsGrep) {
  ui::WaitCursor wait;
  saveColumnWidths();
  FlstObject->blockSignals(true);
  FqryObject->close();
  FlstObject->SetColumns({}, {});
  FlstObject->blockSignals(false);

  QTreeWidgetItem* node = FlstTree->currentItem();
  if (!node) return;

  const QString loginParam = UserName();
  // Owners are compared as the server spells them.
  const QString login = UnquoteName(loginParam);
  const bool usersFirst = !FbtnTree2->isChecked();
  QString type, owner;
  bool other = true;
  const int level = levelOf(node);
  auto rootOwner = [&] {
    if (Disp == 1) {
      owner = login;
      other = false;
    } else {
      owner = QStringLiteral("%");
      other = true;
    }
  };
  if (level == 0) {
    if (!kxOption.ShowLevel0) return;
    type = QStringLiteral("%");
    rootOwner();
  } else if (level == 1) {
    if (!kxOption.ShowLevel1) return;
    if (usersFirst) {
      type = QStringLiteral("%");
      owner = node->text(0);
      other = owner != login;
    } else {
      type = node->text(0);
      rootOwner();
    }
  } else {
    if (usersFirst) {
      type = node->text(0);
      owner = node->parent()->text(0);
    } else {
      type = node->parent()->text(0);
      owner = node->text(0);
    }
    other = owner != login;
  }
  const QString ownerCondition = objlist::OwnerCondition(owner, Disp, configuredUsers());

  QString filter = QStringLiteral("%");
  if (kxOption.Find && !IsGrep && !FcmbFind->currentText().isEmpty()) {
    const QString raw = FcmbFind->currentText();
    filter = raw.trimmed();
    if (kxOption.FindAuto && !filter.contains(QLatin1Char('%')))
      filter = QStringLiteral("%") + filter + QStringLiteral("%");
    const int at = FcmbFind->findText(raw, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) FcmbFind->removeItem(at);
    FcmbFind->insertItem(0, raw);
    while (FcmbFind->count() > 20) FcmbFind->removeItem(FcmbFind->count() - 1);
    FcmbFind->setCurrentIndex(0);
    QStringList history;
    for (int i = 0; i < FcmbFind->count(); ++i) history << FcmbFind->itemText(i);
    try {
      SaveWhereHistory(QStringLiteral("%"), QStringLiteral("%"), history);
    } catch (const std::exception&) {
      // The history is a convenience; a folder that cannot be written must not stop the list.
    }
  }
  fillList(type, ownerCondition, other, filter);
}

namespace {
// A cell's bytes are ASCII and hold no cell separator: one pass, no calls,
// for the short names and flags most cells are.
bool plainCell(const char* p, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    if (b >= 0x80 || b == static_cast<unsigned char>(TObjectListModel::kCellSeparator)) return false;
  }
  return true;
}
}  // namespace

void TfrmObject::fillList(const QString& type, const QString& ownerCondition, bool other,
                          const QString& nameFilter) {
  objlist::QueryInput in;
  in.typeText = type;
  in.ownerCondition = ownerCondition;
  in.nameFilter = nameFilter;
  in.userName = UnquoteName(UserName());
  in.ownObjects = !other;
  in.DBVer = FDBVer;
  in.DBVerEx = FDBVerEx;
  in.DBAMODE = FDBAMODE;
  in.TreeData = kxOption.TreeData;
  in.fragmentation = FbtnShowFragment->isChecked();
  const objlist::ObjectListQuery q = objlist::BuildObjectListQuery(in);

  {
    TkxRegistry reg;
    const bool open = reg.OpenKeyReadOnly(kObjTreeGuiKey);
    QStringList headers;
    QList<bool> right;
    for (const auto& c : q.columns) {
      headers << c.caption;
      right << c.rightAligned;
    }
    FlstObject->SetColumns(headers, right);
    for (int i = 0; i < q.columns.size(); ++i) {
      const auto& c = q.columns[i];
      FlstObject->setColumnWidth(i, open ? reg.GetInteger(c.valueName, c.width) : c.width);
    }
    FViewType = q.viewType;
  }

  TfrmMain* m = frmMain();
  TObjectListModel* rows = FlstObject->Model();
  FlstObject->blockSignals(true);
  if (m) m->SetLoopMessage(0, 0);
  if (!kxOption.Progress) FlstObject->setUpdatesEnabled(false);
  struct Cleanup {
    TfrmObject* w;
    TfrmMain* m;
    ~Cleanup() {
      // Rows fetched before an error stay in the list.
      w->FlstObject->Model()->CommitRows();
      w->FlstObject->setUpdatesEnabled(true);
      w->FqryObject->close();
      if (m) m->SetDefMessage();
      w->FlstObject->blockSignals(false);
    }
  } cleanup{this, m};

  db::Query& qo = *FqryObject;
  qo.close();
  qo.options().paramCreate = false;
  // The list reads every row once, front to back: large rowsets (fewer
  // calls to the server) and only the current one kept.
  qo.options().rowsetSize = 500;
  qo.options().forwardOnly = true;
  qo.params().clear();
  qo.setSQL(q.sql);
  qo.open();
  const bool isIndex = type == QLatin1String("INDEX");
  const bool frag = FbtnShowFragment->isChecked();
  FlstObject->SetFragmentDisplay(isIndex && frag, kxOption.IdxRebuild);
  const int placeholder = kxOption.TreeData ? 5 : 4;
  // A row's cells as UTF-8 straight from the fetched row where they are
  // text already; dates and the like through their display text.
  std::string joined;
  int cellCount = 0;
  const db::RowStore::Cell* rowCells = nullptr;
  const auto addCell = [&joined, &cellCount, &rowCells](db::Field& field) {
    if (cellCount++) joined += TObjectListModel::kCellSeparator;
    const size_t at = joined.size();
    const db::RowStore::Cell* cell = rowCells ? &rowCells[field.index()] : nullptr;
    bool direct;
    if (cell && cell->kind == db::RowStore::kDateTime) {
      // digits and the date's own marks: never a separator
      if (TObjectListModel::AppendDateUtf8(cell->dateMs(), joined)) return;
      direct = false;
    } else if (cell && cell->kind == db::RowStore::kText && plainCell(cell->data, cell->len)) {
      joined.append(cell->data, cell->len);  // ASCII without a separator (most names): as it is
      return;
    } else if (cell && cell->kind == db::RowStore::kText && db::WellFormedUtf8(cell->data, cell->len)) {
      joined.append(cell->data, cell->len);  // the fetched text as it is, without looking the cell up again
      direct = true;
    } else {
      direct = field.appendUtf8(joined);
    }
    if (!direct) {
      const QByteArray b = field.asString().toUtf8();
      joined.append(b.constData(), size_t(b.size()));
    }
    // a separator inside the cell's own text would split it: written as a blank
    for (char* p = joined.data() + at; (p = static_cast<char*>(std::memchr(p, TObjectListModel::kCellSeparator,
                                                                      size_t(joined.data() + joined.size() - p)))) != nullptr;)
      *p++ = ' ';
  };
  const int fields = qo.fieldCount();
  std::string typeText, lastType;
  int image = -1;
  const bool progress = kxOption.Progress;
  int fetched = 0;
  QElapsedTimer sinceShown;
  sinceShown.start();
  while (!qo.eof()) {
    // Polling the keyboard runs the event loop: once per batch of rows. With
    // progress shown, the rows added so far are painted with the first batch
    // and then a few times a second. Each paint lays out every row shown, so
    // a paint also waits for the rows to have grown by half (by a quarter
    // after a second; anything after five): the layouts of a fill then cost
    // about twice one layout of the whole list, and a slow server's rows
    // still show every few seconds.
    if ((++fetched & 511) == 0) {
      const qint64 waited = progress ? sinceShown.elapsed() : 0;
      const int pending = rows->PendingRows(), shown = rows->RowCount();
      if (progress && (shown == 0 || waited >= 5000 || (waited >= 1000 && pending >= shown / 4) ||
                       (waited >= 150 && pending >= shown / 2))) {
        rows->CommitRows();
        sinceShown.restart();
      }
      if (ui::IsEscapePressed()) break;
    }
    joined.clear();
    cellCount = 0;
    rowCells = qo.browseCells();
    addCell(qo.field(1));
    // Rows of one type follow each other: the type's image is looked up
    // again only when its fetched bytes change.
    db::Field& typeField = qo.field(0);
    QByteArrayView typeBytes;
    const bool viewable = typeField.bytesView(typeBytes);
    if (image < 0 || !viewable || lastType != std::string_view(typeBytes.data(), size_t(typeBytes.size()))) {
      typeText.clear();
      if (!typeField.appendUtf8(typeText)) {
        const QByteArray b = typeField.asString().toUtf8();
        typeText.assign(b.constData(), size_t(b.size()));
      }
      image = GetObjectTypeNo(QString::fromUtf8(typeText.data(), qsizetype(typeText.size())));
      if (viewable) lastType.assign(typeBytes.data(), size_t(typeBytes.size()));
    }
    for (int f = 2; f < fields; ++f) {
      if (isIndex && f == placeholder && q.placeholderColumn >= 0 && !frag) continue;
      addCell(qo.field(f));
    }
    rows->AddRowUtf8(image, joined, cellCount);
    qo.next();
  }
  qo.close();
  rows->CommitRows();
  rows->Squeeze();
  FlstObject->SortItems();
}

}  // namespace kx
