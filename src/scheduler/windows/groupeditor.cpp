/*
 * Runs the editor for a scheduler group. It has a type chooser, candidate objects on the left,
 * chosen members on the right, buttons that add, remove and reorder members, and a credential that
 * is stamped onto each member for types that take one. typeChanged reloads the candidates and
 * reshapes the member list for the type. It records in the L_iListCol* fields which column holds
 * each part, and every later read of a row goes through those indexes. LoadDefinition fills type,
 * switch, comment and members from the dictionary. BuildAlter pairs the edited group with members
 * re-read from the dictionary. Creating a window group from a schema other than SYS asks for
 * confirmation and closes the window afterwards.
 */
#include "scheduler/windows/groupeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/objectlink.h"
#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/grouplogic.h"
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"

namespace kx::sched {
namespace {

// ColumnText receives the index plus one. With the -1 and 0 that LoadCandidates assigns,
// L_iListColAllOwner reads the schema column of lstAll and L_iListColAllName reads the name
// column.
QString groupCell(const QTreeWidgetItem* it, int col) { return TkxListView::ColumnText(it, col + 1); }

// Both lists allow multi-row selection and no in-place editing; the add, delete and move buttons
// act on the selected rows.
TkxListView* groupList(QWidget* parent, const char* name) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QLatin1String(name));
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setRootIsDecorated(false);
  return l;
}

}  // namespace

TfrmJobGroup* TfrmJobGroup::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                 int openMode) {
  if (BringForward(QStringLiteral("GROUP"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJobGroup> w(new TfrmJobGroup(connection));
  // L_sSchema is set before Start so the opening schema is known to any typeChanged that runs
  // during loading. typeChanged may switch the schema box to SYS and needs this value to switch it
  // back.
  w->L_sSchema = owner;
  w->Start(owner, name, openMode);
  TfrmJobGroup* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobGroup::TfrmJobGroup(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("GROUP");
        k.layoutKey = QStringLiteral("JOBGROUP");
        k.objType = 168;
        k.formName = QStringLiteral("frmJobGroup");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(768, 497 + 28);
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);

  auto* pnlHeader = new QWidget(page);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  auto* hl = new QHBoxLayout(pnlHeader);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(new QLabel(QStringLiteral("タイプ"), pnlHeader));
  cmbType = new TkxComboBox(pnlHeader);
  cmbType->setObjectName(QStringLiteral("cmbType"));
  cmbType->SetEditable(false);
  cmbType->addItems(GroupTypeItems());
  cmbType->setMinimumWidth(160);
  hl->addWidget(cmbType);
  hl->addStretch(1);
  v->addWidget(pnlHeader);
  // A type chosen by the user marks the form modified and reloads the candidates. Changes while
  // Loading() is true are ignored, because ShowDefine and LoadDefinition call typeChanged
  // themselves after setting the index.
  connect(cmbType, &QComboBox::currentIndexChanged, this, [this] {
    if (Loading()) return;
    SetModifiedByUser();
    ui::guarded([this] { typeChanged(); });
  });

  auto* grpMemberControls = new QGroupBox(QStringLiteral("メンバー選択"), page);
  grpMemberControls->setObjectName(QStringLiteral("grpMemberControls"));
  auto* gm = new QVBoxLayout(grpMemberControls);
  // This box is shown only for group types that take a credential, as decided in typeChanged.
  grpCredentials = new QGroupBox(QStringLiteral("使用する資格証明"), grpMemberControls);
  grpCredentials->setObjectName(QStringLiteral("grpCredentials"));
  auto* gc = new QHBoxLayout(grpCredentials);
  gc->addWidget(new QLabel(QStringLiteral("スキーマ"), grpCredentials));
  cmbCreSchema = new TJobDropCombo(grpCredentials);
  cmbCreSchema->setObjectName(QStringLiteral("cmbCreSchema"));
  cmbCreSchema->SetEditable(true);
  cmbCreSchema->SetCharCase(ecUpperCase);
  cmbCreSchema->setMaxVisibleItems(20);
  cmbCreSchema->setMinimumWidth(150);
  cmbCreSchema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
  gc->addWidget(cmbCreSchema, 1);
  gc->addSpacing(12);
  gc->addWidget(new QLabel(QStringLiteral("オブジェクト"), grpCredentials));
  cmbCreObject = new TJobDropCombo(grpCredentials);
  cmbCreObject->setObjectName(QStringLiteral("cmbCreObject"));
  cmbCreObject->SetEditable(true);
  cmbCreObject->SetCharCase(ecUpperCase);
  cmbCreObject->setMaxVisibleItems(20);
  cmbCreObject->setMinimumWidth(180);
  // The credential schema text is matched with LIKE, so a wildcard typed there widens the list.
  cmbCreObject->OnDropDown = [this] {
    return JobLookupNames(OwnerForm(),
                          QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER "
                                         "ORDER BY CREDENTIAL_NAME"),
                          {cmbCreSchema->currentText()});
  };
  gc->addWidget(cmbCreObject, 1);
  gm->addWidget(grpCredentials);

  auto tool = [this](QWidget* parent, const char* name, const QString& caption, const QString& hint, int image) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(app::ActionImage(image));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedWidth(84);
    return b;
  };
  // This window filters each find edit's events, so Enter in it runs the search (see eventFilter).
  auto findRow = [this, &tool](QWidget* parent, const char* edit, const char* button, TkxStrEdit*& e,
                               QToolButton*& b) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    e = new TkxStrEdit(row);
    e->setObjectName(QLatin1String(edit));
    e->installEventFilter(this);
    b = new QToolButton(row);
    b->setObjectName(QLatin1String(button));
    b->setIcon(app::ActionImage(23));
    b->setToolTip(QStringLiteral("選択可能オブジェクトを検索"));
    b->setFixedSize(24, 24);
    l->addWidget(e, 1);
    l->addWidget(b);
    return row;
  };

  auto* lists = new QWidget(grpMemberControls);
  auto* ll = new QHBoxLayout(lists);
  ll->setContentsMargins(0, 0, 0, 0);
  auto* pnlAll = new QWidget(lists);
  pnlAll->setObjectName(QStringLiteral("pnlAll"));
  auto* la = new QVBoxLayout(pnlAll);
  la->setContentsMargins(0, 0, 0, 0);
  la->addWidget(new QLabel(QStringLiteral("選択可能メンバー"), pnlAll));
  la->addWidget(findRow(pnlAll, "txtAllFind", "btnAllFind", txtAllFind, btnAllFind));
  lstAll = groupList(pnlAll, "lstAll");
  lstAll->setHeaderLabels({QStringLiteral("スキーマ"), QStringLiteral("オブジェクト名")});
  lstAll->setColumnWidth(0, 120);
  lstAll->setColumnWidth(1, 160);
  // The filter lets Enter in the candidate list add the selected rows.
  lstAll->installEventFilter(this);
  la->addWidget(lstAll, 1);
  ll->addWidget(pnlAll, 1);

  // a column of four buttons centred between the lists
  auto buttonColumn = [&](const char* name, const std::function<void(QWidget*)>& make, std::initializer_list<QToolButton**> buttons) {
    auto* pnl = new QWidget(lists);
    pnl->setObjectName(QLatin1String(name));
    auto* lay = new QVBoxLayout(pnl);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addStretch(1);
    make(pnl);
    // The list holds addresses of the button members because make assigns them only inside this
    // call. Reading the members when the list was built would have given nulls.
    for (QToolButton** b : buttons) lay->addWidget(*b);
    lay->addStretch(1);
    ll->addWidget(pnl);
  };
  buttonColumn("pnlInsDel", [&](QWidget* p) {
    btnInsAll = tool(p, "btnInsAll", QStringLiteral("全て追加"), QStringLiteral("全てのメンバーを追加します。"), 34);
    btnIns = tool(p, "btnIns", QStringLiteral("追加"), QStringLiteral("選択中のメンバーを追加します。"), 33);
    btnDel = tool(p, "btnDel", QStringLiteral("削除"), QStringLiteral("選択中のメンバーを削除します。"), 32);
    btnDelAll = tool(p, "btnDelAll", QStringLiteral("全て削除"), QStringLiteral("全てのメンバーを削除します。"), 31);
  }, {&btnInsAll, &btnIns, &btnDel, &btnDelAll});

  auto* pnlSelect = new QWidget(lists);
  pnlSelect->setObjectName(QStringLiteral("pnlSelect"));
  auto* ls = new QVBoxLayout(pnlSelect);
  ls->setContentsMargins(0, 0, 0, 0);
  ls->addWidget(new QLabel(QStringLiteral("選択済メンバー"), pnlSelect));
  ls->addWidget(findRow(pnlSelect, "txtSelFind", "btnSelFind", txtSelFind, btnSelFind));
  lstSelect = groupList(pnlSelect, "lstSelect");
  // The filter lets the Delete key remove the selected members.
  lstSelect->installEventFilter(this);
  ls->addWidget(lstSelect, 1);
  ll->addWidget(pnlSelect, 1);

  buttonColumn("pnlUpDown", [&](QWidget* p) {
    btnUpTop = tool(p, "btnUpTop", QStringLiteral("1番上へ"), QStringLiteral("選択中のメンバーを1番上へ移動します。"), 37);
    btnUp = tool(p, "btnUp", QStringLiteral("上へ"), QStringLiteral("選択中のメンバーを上へ移動します。"), 35);
    btnDown = tool(p, "btnDown", QStringLiteral("下へ"), QStringLiteral("選択中のメンバーを下へ移動します。"), 36);
    btnDownLast = tool(p, "btnDownLast", QStringLiteral("1番下へ"), QStringLiteral("選択中のメンバーを1番下へ移動します。"), 38);
  }, {&btnUpTop, &btnUp, &btnDown, &btnDownLast});
  gm->addWidget(lists, 1);
  v->addWidget(grpMemberControls, 1);

  auto* pnlFooter = new QWidget(page);
  pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
  auto* fl = new QHBoxLayout(pnlFooter);
  fl->setContentsMargins(0, 0, 0, 0);
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), pnlFooter);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  fl->addWidget(chkEnabled);
  fl->addSpacing(12);
  fl->addWidget(new QLabel(QStringLiteral("コメント"), pnlFooter));
  txtComment = new TkxStrEdit(pnlFooter);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  WatchChanges(txtComment);
  fl->addWidget(txtComment, 1);
  v->addWidget(pnlFooter);
  WatchChanges(txtName());

  // Binds a button to a member function, and each click runs it inside ui::guarded.
  auto click = [this](QToolButton* b, void (TfrmJobGroup::*fn)()) {
    connect(b, &QToolButton::clicked, this, [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); });
  };
  click(btnInsAll, &TfrmJobGroup::btnInsAllClick);
  click(btnIns, &TfrmJobGroup::btnInsClick);
  click(btnDel, &TfrmJobGroup::btnDelClick);
  click(btnDelAll, &TfrmJobGroup::btnDelAllClick);
  click(btnUpTop, &TfrmJobGroup::btnUpTopClick);
  click(btnUp, &TfrmJobGroup::btnUpClick);
  click(btnDown, &TfrmJobGroup::btnDownClick);
  click(btnDownLast, &TfrmJobGroup::btnDownLastClick);
  connect(btnAllFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { FindInListView(txtAllFind, lstAll); }); });
  connect(btnSelFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { FindInListView(txtSelFind, lstSelect); }); });
  // Double-clicking adds a candidate; double-clicking a member removes it.
  connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { btnInsClick(); }); });
  connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { btnDelClick(); }); });
}

// Without an owner link the version is 0.
int TfrmJobGroup::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

// The schema box is disabled for the user, but typeChanged still sets its text in code.
void TfrmJobGroup::BeforeStart() { cmbSchema()->setEnabled(false); }

void TfrmJobGroup::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
  // The type can be chosen only for a new group; an existing group keeps its type.
  cmbType->setEnabled(IsNew());
}

// Enter in a find box searches its list, Enter in lstAll adds the selection and Delete in
// lstSelect removes it. Handled keys return true so the widget does not also act on them, and
// every other event goes to the base filter.
bool TfrmJobGroup::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && o == txtAllFind) {
      ui::guarded([this] { FindInListView(txtAllFind, lstAll); });
      return true;
    }
    if (enter && o == txtSelFind) {
      ui::guarded([this] { FindInListView(txtSelFind, lstSelect); });
      return true;
    }
    if (enter && o == lstAll) {
      ui::guarded([this] { btnInsClick(); });
      return true;
    }
    if (k->key() == Qt::Key_Delete && o == lstSelect) {
      ui::guarded([this] { btnDelClick(); });
      return true;
    }
  }
  return TfrmObjectEditor::eventFilter(o, e);
}

void TfrmJobGroup::typeChanged() {
  const QString type = cmbType->currentText();
  const bool credentials = GroupTypeHasCredential(type);
  // Types with a credential use the schema the window was opened for; all other types put SYS in
  // the schema box.
  cmbSchema()->setCurrentText(credentials ? L_sSchema : QStringLiteral("SYS"));
  grpCredentials->setVisible(credentials);
  ui::WaitCursor wait;
  // The schema text is set before LoadCandidates because the candidate query may bind
  // SchemaText().
  LoadCandidates();
}

// Both lists are cleared, so members picked so far are dropped whenever the type changes.
void TfrmJobGroup::LoadCandidates() {
  const QString type = cmbType->currentText();
  const bool window = !GroupTypeHasCredential(type);
  lstAll->setUpdatesEnabled(false);
  lstSelect->setUpdatesEnabled(false);
  // Restore turns list updates back on even if the query throws.
  struct Restore {
    TfrmJobGroup* w;
    ~Restore() {
      w->lstAll->setUpdatesEnabled(true);
      w->lstSelect->setUpdatesEnabled(true);
    }
  } restore{this};
  lstAll->clear();
  lstSelect->clear();
  L_iListColAllOwner = -1;
  L_iListColAllName = 0;
  // Types without a credential show schema and name in lstSelect. Credential types add the
  // credential owner and name in front, and the L_iListColSel* indexes are set to match, as
  // CurrentGroup reads them.
  if (window) {
    L_iListColSelCreOwner = -1;
    L_iListColSelCreName = -1;
    L_iListColSelOwner = -1;
    L_iListColSelName = 0;
    lstSelect->setColumnCount(2);
    lstSelect->setHeaderLabels({QStringLiteral("スキーマ"), QStringLiteral("オブジェクト名")});
    lstSelect->setColumnWidth(0, 120);
    lstSelect->setColumnWidth(1, 160);
  } else {
    L_iListColSelCreOwner = -1;
    L_iListColSelCreName = 0;
    L_iListColSelOwner = 1;
    L_iListColSelName = 2;
    lstSelect->setColumnCount(4);
    lstSelect->setHeaderLabels({QStringLiteral("資格証明所有者"), QStringLiteral("資格証明名"), QStringLiteral("スキーマ"),
                                QStringLiteral("オブジェクト名")});
    lstSelect->setColumnWidth(0, 120);
    lstSelect->setColumnWidth(1, 160);
    lstSelect->setColumnWidth(2, 120);
    lstSelect->setColumnWidth(3, 160);
  }
  QList<QTreeWidgetItem*> items;
  // For types that allow it, the LOCAL row, with an empty schema, comes before the queried
  // candidates.
  if (GroupTypeHasLocal(type)) items << new QTreeWidgetItem(QStringList{QString(), QStringLiteral("LOCAL")});
  // Add hands the collected rows to lstAll in its destructor, so rows read before an exception
  // still reach the list.
  struct Add {
    TkxListView* list;
    QList<QTreeWidgetItem*>& items;
    ~Add() { list->addTopLevelItems(items); }
  } add{lstAll, items};
  const GroupCandidateQuery cq = GroupCandidates(type, dbVerEx());
  auto q = NewQuery(cq.sql);
  // Only the first parameter is bound, and only when the chosen query filters by owner.
  if (cq.bindsOwner) q->params()[0].setAsWideString(SchemaText());
  q->open();
  try {
    while (!q->eof()) {
      items << new QTreeWidgetItem(QStringList{q->field(0).asString(), q->field(1).asString()});
      q->next();
    }
  } catch (...) {
    q->close();
    throw;
  }
  q->close();
}

void TfrmJobGroup::ShowDefine() {
  // Loading is switched off at the end of the inner block, before the base ShowDefine runs.
  SetLoading(true);
  {
    struct Done {
      TfrmJobGroup* w;
      ~Done() { w->SetLoading(false); }
    } done{this};
    // The signal fired here is ignored while Loading is on. The typeChanged call below does the
    // reload once.
    cmbType->setCurrentIndex(0);
    cmbType->setEnabled(IsNew());
    cmbCreSchema->setEditText(QString());
    cmbCreObject->setEditText(QString());
    txtAllFind->clear();
    txtSelFind->clear();
    txtComment->clear();
    chkEnabled->setChecked(false);
    typeChanged();
  }
  TfrmObjectEditor::ShowDefine();
}

void TfrmJobGroup::LoadDefinition() {
  QString sql;
  GetJobSQL(sql, sqlSelGroup, TJobStructure(), dbVerEx());
  {
    auto q = NewQuery(sql);
    BindQuery(*q);
    q->open();
    // A missing group row aborts the load; the error message is skipped in text source mode.
    if (q->eof()) {
      q->close();
      if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
      Abort();
    }
    // OWNER, GROUP_NAME, GROUP_TYPE, ENABLED, NUMBER_OF_MEMBERS, COMMENTS.
    const int index = GroupTypeItems().indexOf(q->field(2).asString());
    chkEnabled->setChecked(q->field(3).asString() == QLatin1String("TRUE"));
    txtComment->setText(q->field(5).asString());
    q->close();
    cmbType->setCurrentIndex(index < 0 ? 0 : index);
    // typeChanged clears lstSelect through LoadCandidates, so the members must be added after this
    // call or they would be lost.
    typeChanged();
  }
  GetJobSQL(sql, sqlSelGroupMember, TJobStructure(), dbVerEx());
  auto q = NewQuery(sql);
  BindQuery(*q);
  q->open();
  QList<QTreeWidgetItem*> items;
  try {
    while (!q->eof()) {
      // Member rows with a null name are skipped.
      if (!q->field(2).isNull()) {
        QString text = q->field(2).asString();
        // Double quotes are removed before SplitMemberName breaks the text into credential owner,
        // credential name, owner and name.
        text.remove(u'"');
        const GroupMemberParts p = SplitMemberName(text);
        addMember(p.credOwner, p.credName, p.owner, p.name);
      }
      q->next();
    }
  } catch (...) {
    q->close();
    throw;
  }
  q->close();
}

// Only type, switch and comment are saved here; members have no saved copy.
void TfrmJobGroup::AfterLoad() {
  cmbType->Save();
  chkEnabled->Save();
  txtComment->Save();
}

// The row shape must match the layout LoadCandidates built for the current type: four cells with a
// credential, two without.
void TfrmJobGroup::addMember(const QString& credOwner, const QString& credName, const QString& owner,
                             const QString& name) {
  if (GroupTypeHasCredential(cmbType->currentText()))
    lstSelect->addTopLevelItem(new QTreeWidgetItem(QStringList{credOwner, credName, owner, name}));
  else
    lstSelect->addTopLevelItem(new QTreeWidgetItem(QStringList{owner, name}));
}

// Candidates stay in lstAll and are copied, so the same object can be added more than once. Each
// added row takes the credential combo text current at that moment.
void TfrmJobGroup::insertFrom(const QList<QTreeWidgetItem*>& candidates) {
  const bool credentials = GroupTypeHasCredential(cmbType->currentText());
  lstSelect->setUpdatesEnabled(false);
  for (const QTreeWidgetItem* c : candidates) {
    // The credential chosen now is stamped on the members added now.
    if (credentials)
      addMember(cmbCreSchema->currentText(), cmbCreObject->currentText(), groupCell(c, L_iListColAllOwner),
                groupCell(c, L_iListColAllName));
    else
      addMember(QString(), QString(), groupCell(c, L_iListColAllOwner), groupCell(c, L_iListColAllName));
  }
  lstSelect->setUpdatesEnabled(true);
  SetModified(true);
  UpdateActions();
}

void TfrmJobGroup::btnInsClick() {
  QList<QTreeWidgetItem*> chosen;
  for (int i = 0; i < lstAll->topLevelItemCount(); ++i)
    if (lstAll->topLevelItem(i)->isSelected()) chosen << lstAll->topLevelItem(i);
  insertFrom(chosen);
}

void TfrmJobGroup::btnInsAllClick() {
  QList<QTreeWidgetItem*> all;
  for (int i = 0; i < lstAll->topLevelItemCount(); ++i) all << lstAll->topLevelItem(i);
  insertFrom(all);
}

void TfrmJobGroup::btnDelClick() {
  // The loop walks backwards so that taking an item out does not shift indexes still to be
  // visited.
  for (int i = lstSelect->topLevelItemCount() - 1; i >= 0; --i)
    if (lstSelect->topLevelItem(i)->isSelected()) delete lstSelect->takeTopLevelItem(i);
  SetModified(true);
  UpdateActions();
}

void TfrmJobGroup::btnDelAllClick() {
  lstSelect->clear();
  SetModified(true);
  UpdateActions();
}

// Returns one flag per member row in list order; the GroupMove* helpers turn it into a new order.
QList<bool> TfrmJobGroup::memberSelection() const {
  QList<bool> sel;
  for (int i = 0; i < lstSelect->topLevelItemCount(); ++i) sel << lstSelect->topLevelItem(i)->isSelected();
  return sel;
}

// order[k] is the old index of the row that goes to position k. For example, {1,0,2} swaps the
// first two rows, and each row's selection follows it. order must name every old index once,
// because items[i] and sel[order[k]] index into the old rows.
void TfrmJobGroup::reorder(const QList<int>& order) {
  // Mark flags the form modified and refreshes the actions even if reordering throws.
  struct Mark {
    TfrmJobGroup* w;
    ~Mark() {
      w->SetModified(true);
      w->UpdateActions();
    }
  } mark{this};
  const QList<bool> sel = memberSelection();
  lstSelect->setUpdatesEnabled(false);
  QList<QTreeWidgetItem*> items;
  while (lstSelect->topLevelItemCount() > 0) items << lstSelect->takeTopLevelItem(0);
  QList<QTreeWidgetItem*> ordered;
  for (int i : order) ordered << items[i];
  lstSelect->addTopLevelItems(ordered);
  for (int k = 0; k < order.size(); ++k) ordered[k]->setSelected(sel[order[k]]);
  lstSelect->setUpdatesEnabled(true);
}

void TfrmJobGroup::btnUpTopClick() { reorder(GroupMoveTop(memberSelection())); }
void TfrmJobGroup::btnUpClick() { reorder(GroupMoveUp(memberSelection())); }
void TfrmJobGroup::btnDownClick() { reorder(GroupMoveDown(memberSelection())); }
void TfrmJobGroup::btnDownLastClick() { reorder(GroupMoveBottom(memberSelection())); }

// Members are read through the L_iListColSel* indexes, so this must follow a LoadCandidates for
// the same type.
TGroupInf TfrmJobGroup::CurrentGroup() const {
  TGroupInf g;
  g.sSchema = SchemaText();
  g.sObject = NameText();
  g.sGroupType = cmbType->currentText();
  const bool credentials = GroupTypeHasCredential(g.sGroupType);
  for (int i = 0; i < lstSelect->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = lstSelect->topLevelItem(i);
    TMemberDetails d;
    if (credentials) {
      d.sCreSchema = groupCell(it, L_iListColSelCreOwner);
      d.sCreObject = groupCell(it, L_iListColSelCreName);
      d.sSchema = groupCell(it, L_iListColSelOwner);
    } else {
      // Index -1 reads the schema column of the two-column layout.
      d.sSchema = groupCell(it, -1);
    }
    d.sObject = groupCell(it, L_iListColSelName);
    g.wMemberInf.wDetails.push_back(d);
  }
  g.wMemberInf.iMemberNum = int(g.wMemberInf.wDetails.size());
  g.bEnabled = chkEnabled->isChecked();
  g.sComment = txtComment->text();
  return g;
}

// True only when a new WINDOW group is being created from a schema other than SYS. CheckInput asks
// about it and CompileSucceeded closes the window.
bool TfrmJobGroup::windowGroupRule() const {
  return IsNew() && cmbType->currentText() == QLatin1String("WINDOW") && L_sSchema != QLatin1String("SYS");
}

void TfrmJobGroup::CheckInput() {
  if (!windowGroupRule()) return;
  // Any answer other than Yes aborts the save.
  if (AppMessageBox(QStringLiteral("ウィンドウ・グループはSYSスキーマで作成される為、\r\n作成後に画面を終了します。\r\n宜しいですか？"),
                    ui::MB_ICONWARNING | ui::MB_YESNO) != ui::IDYES)
    Abort();
}

void TfrmJobGroup::CompileSucceeded() {
  // The group was made in SYS, not in the schema this window was opened for.
  if (windowGroupRule()) CloseAfterCompile();
}

void TfrmJobGroup::BuildCreate(QStringList& s) {
  ui::WaitCursor wait;
  TJobStructure job;
  job.GroupInf.push_back(CurrentGroup());
  AppendJobBlock(s, sqlCreateGroup, job, dbVerEx());
}

// The old group takes type, switch and comment from the AfterLoad copies.
void TfrmJobGroup::BuildAlter(QStringList& s) {
  ui::WaitCursor wait;
  TJobStructure job;
  job.GroupInf.push_back(CurrentGroup());
  // The old members are what the dictionary holds now, not what was loaded.
  TGroupInf old;
  old.sSchema = SchemaText();
  old.sObject = NameText();
  old.sGroupType = cmbType->SaveValue;
  old.bEnabled = chkEnabled->SaveValue == Qt::Checked;
  old.sComment = txtComment->SaveValue;
  QString sql;
  GetJobSQL(sql, sqlSelGroupMember, TJobStructure(), dbVerEx());
  auto q = NewQuery(sql);
  BindQuery(*q);
  q->open();
  try {
    while (!q->eof()) {
      TMemberDetails d;
      // A null member name still adds an empty entry, so the old count includes it. LoadDefinition
      // skips such rows instead.
      if (!q->field(2).isNull()) {
        QString text = q->field(2).asString();
        text.remove(u'"');
        const GroupMemberParts p = SplitMemberName(text);
        d.sCreSchema = p.credOwner;
        d.sCreObject = p.credName;
        d.sSchema = p.owner;
        d.sObject = p.name;
      }
      old.wMemberInf.wDetails.push_back(d);
      q->next();
    }
  } catch (...) {
    q->close();
    throw;
  }
  q->close();
  old.wMemberInf.iMemberNum = int(old.wMemberInf.wDetails.size());
  job.GroupInfOld.push_back(old);
  AppendJobBlock(s, sqlAlterGroup, job, dbVerEx(), true);
}

// Deletion is done here through DropJobObject and the group drop template, not through
// DeleteStatement.
void TfrmJobGroup::actDeleteExecute() {
  DropJobObject(this, QStringLiteral("グループ"), sqlDropGroup, dbVerEx(), true, &TJobStructure::GroupInf);
}

}  // namespace kx::sched
