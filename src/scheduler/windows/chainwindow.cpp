/*
 * Edits one scheduler chain. Its definition page holds the evaluation interval, comment and
 * enabled flag, and two added tabs list the chain's rules and steps. Loading runs ShowDefine
 * (clear), ShowRow (fill) and AfterLoad (snapshot), and CurrentChain reads the live or snapshot
 * side for the create, alter and drop scripts. The list tabs are refilled by fillList when shown
 * and drive the open, new, delete and attribute actions on the selected rows: these open
 * TfrmJobRule or TfrmJobStep windows or send one batched drop or alter. A file-wide ask callback
 * set by RegisterChainStepAttributeAsk enables and performs the step attribute change, and running
 * goes through RunChainAsked.
 */
#include "scheduler/windows/chainwindow.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "scheduler/windows/chainlogic.h"
#include "scheduler/windows/chainrundialog.h"
#include "scheduler/windows/chainruleeditor.h"
#include "scheduler/windows/chainstepeditor.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/joblistlogic.h"

namespace kx::sched {
namespace {

// A function-local static, so registration and every lookup share one instance. It stays empty
// until RegisterChainStepAttributeAsk runs, and while empty the attribute action is disabled.
ChainStepAttributeAsk& chainAttributeAsk() {
  static ChainStepAttributeAsk ask;
  return ask;
}

// Shows "now of max" progress in the status bar; without a main window it does nothing.
void chainLoopMessage(int now, int max) {
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(now, max);
}
void chainDefMessage() {
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

// The status bar back to its default text when a list action ends.
struct ChainEndMessage {
  // Declared as a local in the list actions, so every return and every exception resets the status
  // bar text.
  ~ChainEndMessage() { chainDefMessage(); }
};

}  // namespace

// Replaces any callback registered before.
void RegisterChainStepAttributeAsk(ChainStepAttributeAsk ask) { chainAttributeAsk() = std::move(ask); }

// Unlike TfrmJobStep::Open, Start is not guarded: if it throws, the unique_ptr deletes the window
// and the exception propagates. The result is null when an open window was brought forward
// instead.
TfrmJobChain* TfrmJobChain::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                 int openMode) {
  if (BringForward(QStringLiteral("CHAIN"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJobChain> w(new TfrmJobChain(connection));
  w->Start(owner, name, openMode);
  TfrmJobChain* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobChain::TfrmJobChain(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("CHAIN");
        k.layoutKey = QStringLiteral("JOBCHAIN");
        k.objType = 169;
        k.formName = QStringLiteral("frmJobChain");
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(900, 480);
  // The actions must exist before buildListPage runs, because each list page puts actNew,
  // actlstDelete and actlstOpen on its own toolbar.
  actRun = AddAction("actRun", QStringLiteral("実行(&R)"), QString(), [this] { actRunExecute(); });
  actRun->setToolTip(QStringLiteral("オブジェクトを実行します。"));
  InsertToolAction(actRun);
  actlstOpen = AddAction("actlstOpen", QStringLiteral("開く(&O)"),
                         QStringLiteral("選択中のオブジェクトを開きます。|選択中のオブジェクトを開きます。"),
                         [this] { actlstOpenExecute(); });
  actlstChangeAttribute =
      AddAction("actlstChangeAttribute", QStringLiteral("属性変更(&C)"),
                QStringLiteral("選択中のオブジェクトの属性を変更します。|選択中のオブジェクトの属性を変更します。"),
                [this] { actlstChangeAttributeExecute(); });
  actNew = AddAction("actNew", QStringLiteral("新規(&N)"),
                     QStringLiteral("新しいオブジェクトを作成します。|新しいオブジェクトを作成します。"),
                     [this] { actNewExecute(); });
  actlstDelete = AddAction("actlstDelete", QStringLiteral("削除(&D)"),
                           QStringLiteral("選択中のオブジェクトを削除します。|選択中のオブジェクトを削除します。"),
                           [this] { actlstDeleteExecute(); });
  actlstOpen->setIcon(app::MainImage(17));
  actlstDelete->setIcon(app::MainImage(41));
  actNew->setIcon(app::MainImage(169));
  // One menu serves both lists; each list pops it up at its own viewport position.
  mnuObject = new QMenu(QStringLiteral("JOB CHAIN(&O)"), this);
  mnuObject->setObjectName(QStringLiteral("mnuObject"));
  mnuObject->addAction(actNew);
  mnuObject->addAction(actlstOpen);
  mnuObject->addAction(actlstDelete);
  mnuObject->addAction(actlstChangeAttribute);

  QWidget* page = tabDefine();
  auto* f = new QFormLayout(page);
  f->setContentsMargins(12, 12, 12, 12);
  txtEvaluationInterval = new TkxStrEdit(page);
  txtEvaluationInterval->setObjectName(QStringLiteral("txtEvaluationInterval"));
  WatchChanges(txtEvaluationInterval);
  txtComment = new TkxStrEdit(page);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  WatchChanges(txtComment);
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), page);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  f->addRow(new QLabel(QStringLiteral("再評価間隔"), page), txtEvaluationInterval);
  f->addRow(new QLabel(QStringLiteral("コメント"), page), txtComment);
  f->addRow(QString(), chkEnabled);

  tabRule = buildListPage("tabRule", "lstRule", "txtRuleFind", lstRule, txtRuleFind);
  tabStep = buildListPage("tabStep", "lstStep", "txtStepFind", lstStep, txtStepFind);
  pagObject()->insertTab(1, tabRule, app::MainImage(170), QStringLiteral("ルール"));
  pagObject()->insertTab(2, tabStep, app::MainImage(171), QStringLiteral("ステップ"));
}

// Builds a page with a toolbar, a find edit and a list. The edit and the list route their keys
// through this window's eventFilter, and the list's double-click, selection changes and context
// menu are connected here.
QWidget* TfrmJobChain::buildListPage(const char* pageName, const char* listName, const char* findName,
                                     TkxListView*& lst, TkxStrEdit*& edit) {
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(pageName));
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* bar = new QWidget(page);
  bar->setFixedHeight(26);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(bar);
  tools->setIconSize(QSize(16, 16));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tools->addAction(actNew);
  tools->addAction(actlstDelete);
  tools->addAction(actlstOpen);
  auto* find = new QAction(app::MainImage(23), QStringLiteral("検索"), tools);
  connect(find, &QAction::triggered, this, [this] { ui::guarded([this] { btnFindClick(); }); });
  tools->addAction(find);
  h->addWidget(tools);
  edit = new TkxStrEdit(bar);
  edit->setObjectName(QLatin1String(findName));
  edit->installEventFilter(this);
  h->addWidget(edit, 1);
  v->addWidget(bar);
  lst = new TkxListView(page);
  lst->setObjectName(QLatin1String(listName));
  lst->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lst->setSelectionBehavior(QAbstractItemView::SelectRows);
  lst->setRootIsDecorated(false);
  lst->setContextMenuPolicy(Qt::CustomContextMenu);
  lst->installEventFilter(this);
  connect(lst, &QWidget::customContextMenuRequested, this, [this, l = lst](const QPoint& p) {
    mnuObject->popup(l->viewport()->mapToGlobal(p));
  });
  connect(lst, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { actlstOpenExecute(); }); });
  connect(lst, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  v->addWidget(lst, 1);
  return page;
}

// Returns 0 when there is no owner link.
int TfrmJobChain::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }
bool TfrmJobChain::onDefinePage() const { return pagObject()->currentWidget() == tabDefine(); }

// Returns null on the definition page or any other tab; every caller treats null as nothing to act
// on.
TkxListView* TfrmJobChain::activeList() const {
  if (pagObject()->currentWidget() == tabRule) return lstRule;
  if (pagObject()->currentWidget() == tabStep) return lstStep;
  return nullptr;
}

TkxStrEdit* TfrmJobChain::activeFind() const {
  if (pagObject()->currentWidget() == tabRule) return txtRuleFind;
  if (pagObject()->currentWidget() == tabStep) return txtStepFind;
  return nullptr;
}

// Walks the items in display order rather than selection order, so opens and drops go from top to
// bottom.
QList<QTreeWidgetItem*> TfrmJobChain::selectedInOrder(TkxListView* list) const {
  QList<QTreeWidgetItem*> out;
  if (!list) return out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) out << list->topLevelItem(i);
  return out;
}

// A new chain has no rules or steps to list, so both tabs are hidden; the source tab is always
// hidden.
void TfrmJobChain::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabRule), !IsNew());
  pagObject()->setTabVisible(pagObject()->indexOf(tabStep), !IsNew());
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

// Returns early until the constructor has created actRun, the first action it makes. Run needs a
// saved, existing chain; delete needs the definition page; the list actions need a selection in
// the shown list; attribute change also needs the step list and a registered callback.
void TfrmJobChain::UpdateEditorActions() {
  if (!actRun) return;
  actRun->setEnabled(!Modified() && !IsNew());
  actDelete()->setEnabled(!IsNew() && onDefinePage());
  TkxListView* list = activeList();
  const bool any = list && !selectedInOrder(list).isEmpty();
  actlstOpen->setEnabled(any);
  actlstDelete->setEnabled(any);
  actlstChangeAttribute->setEnabled(any && list == lstStep && bool(chainAttributeAsk()));
  actNew->setEnabled(true);
}

QString TfrmJobChain::QuerySQL() const {
  QString sql;
  GetJobSQL(sql, sqlSelChain, TJobStructure(), dbVerEx());
  return sql;
}

// The Done destructor lowers the loading flag even when the base ShowDefine throws.
void TfrmJobChain::ShowDefine() {
  SetLoading(true);
  struct Done {
    TfrmJobChain* w;
    ~Done() { w->SetLoading(false); }
  } done{this};
  txtEvaluationInterval->clear();
  txtComment->clear();
  chkEnabled->setChecked(false);
  TfrmObjectEditor::ShowDefine();
}

// The enabled box is checked only when column 4 reads TRUE after trimming and upper-casing.
void TfrmJobChain::ShowRow(db::Query& q) {
  txtEvaluationInterval->setText(q.field(2).asString());
  txtComment->setText(q.field(3).asString());
  chkEnabled->setChecked(q.field(4).asString().trimmed().toUpper() == QLatin1String("TRUE"));
}

void TfrmJobChain::AfterLoad() {
  txtEvaluationInterval->Save();
  txtComment->Save();
  chkEnabled->Save();
}

// A list is read again each time its tab is shown, so edits made in rule or step windows appear on
// return.
void TfrmJobChain::PageShown() {
  if (pagObject()->currentWidget() == tabRule) fillList(true);
  if (pagObject()->currentWidget() == tabStep) fillList(false);
}

// Resets the columns from ChainRuleColumns or ChainStepColumns(ver), queries by OWNER and
// CHAIN_NAME, and keeps rows whose column 1 matches the filter. It adds them in one call and
// sorts; Restore turns painting back on however the function exits.
void TfrmJobChain::fillList(bool rules) {
  TkxListView* list = rules ? lstRule : lstStep;
  TkxStrEdit* find = rules ? txtRuleFind : txtStepFind;
  const int ver = dbVerEx();
  const QList<ChainColumn> cols = rules ? ChainRuleColumns() : ChainStepColumns(ver);
  list->setUpdatesEnabled(false);
  struct Restore {
    TkxListView* list;
    ~Restore() { list->setUpdatesEnabled(true); }
  } restore{list};
  list->clear();
  list->setColumnCount(int(cols.size()));
  QStringList captions;
  for (const ChainColumn& c : cols) captions << c.caption;
  list->setHeaderLabels(captions);
  for (int i = 0; i < cols.size(); ++i) list->setColumnWidth(i, cols[i].width);
  QString sql;
  GetJobSQL(sql, rules ? sqlSelListRule : sqlSelListStep, TJobStructure(), ver);
  const QIcon icon = app::MainImage(rules ? 170 : 171);
  // The filter is the saved value, so text typed but not yet searched with btnFindClick does not
  // filter.
  const QString filter = find->SaveValue;
  QList<QTreeWidgetItem*> items;
  // add runs after success, after the permission warning and before any other error is rethrown,
  // so rows read so far always appear; it also gives actNew the icon of the shown list.
  auto add = [&] {
    list->addTopLevelItems(items);
    actNew->setIcon(icon);
    list->SortItems();
  };
  try {
    auto q = NewQuery(sql);
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
    q->paramByName(QStringLiteral("CHAIN_NAME")).setAsWideString(NameText());
    q->open();
    // The inner try closes the query on any read error before the error reaches the outer
    // handlers.
    try {
      QStringList values;
      while (!q->eof()) {
        values.clear();
        for (int i = 0; i < q->fieldCount(); ++i) values << q->field(i).asString();
        // value(1) gives an empty string when a row has fewer than two columns.
        if (JobListFindMatch(values.value(1), filter)) {
          auto* it = new QTreeWidgetItem(rules ? ChainRuleCells(values) : ChainStepCells(values, ver));
          it->setIcon(0, icon);
          items << it;
        }
        q->next();
      }
    } catch (...) {
      q->close();
      throw;
    }
    q->close();
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
  } catch (...) {
    add();
    throw;
  }
  add();
}

// With old set, the interval, comment and enabled flag come from the AfterLoad snapshots; schema
// and name always come from the live text.
TChainInf TfrmJobChain::CurrentChain(bool old) const {
  TChainInf c;
  c.sSchema = SchemaText();
  c.sObject = NameText();
  c.sEvaluationInterval = old ? txtEvaluationInterval->SaveValue : txtEvaluationInterval->text();
  c.sComment = old ? txtComment->SaveValue : txtComment->text();
  c.bEnabled = (old ? chkEnabled->SaveValue : chkEnabled->checkState()) == Qt::Checked;
  return c;
}

void TfrmJobChain::BuildCreate(QStringList& s) {
  // Only the definition page makes a script; elsewhere nothing has changed.
  if (!onDefinePage()) return;
  TJobStructure job;
  job.ChainInf.push_back(CurrentChain(false));
  AppendJobBlock(s, sqlCreateChain, job, dbVerEx());
}

void TfrmJobChain::BuildAlter(QStringList& s) {
  // As in BuildCreate, nothing is built away from the definition page.
  if (!onDefinePage()) return;
  TJobStructure job;
  job.ChainInf.push_back(CurrentChain(false));
  job.ChainInfOld.push_back(CurrentChain(true));
  AppendJobBlock(s, sqlAlterChain, job, dbVerEx(), true);
}

// Does nothing for a new chain or away from the definition page. The drop script is wrapped in
// BEGIN/END with CRLF line breaks and sent as one block.
void TfrmJobChain::actDeleteExecute() {
  if (IsNew() || !onDefinePage()) return;
  bool force = false;
  if (MessageBoxWithChecks(QStringLiteral("チェーンを削除しますか？"),
                           ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  {
    // The wait cursor belongs to this block, so it is gone before the result message appears.
    ui::WaitCursor wait;
    TJobStructure job;
    job.ChainInf.push_back(CurrentChain(false));
    job.DropOption.bForce = force;
    QString text;
    GetJobSQL(text, sqlDropChain, job, dbVerEx());
    QStringList s{QStringLiteral("BEGIN")};
    s << ScriptLines(text) << QStringLiteral("END;");
    OwnerLink()->ExecuteSQL(s.join(QStringLiteral("\r\n")));
  }
  AppMessageBox(QStringLiteral("チェーンが削除されました。"), ui::MB_ICONINFORMATION);
  // The modified flag is cleared before exit, since the chain the window described no longer
  // exists.
  SetModified(false);
  actExitExecute();
}

// Needs a saved chain with no pending edits. The window reloads after the dialog whether the run
// succeeded or threw; RunChainAsked's answer is not used.
void TfrmJobChain::actRunExecute() {
  if (IsNew() || Modified()) return;
  ChainEndMessage end;
  try {
    RunChainAsked(OwnerLink(), this, SchemaText(), NameText());
  } catch (...) {
    Reload();
    throw;
  }
  Reload();
}

void TfrmJobChain::actlstOpenExecute() {
  TkxListView* list = activeList();
  if (!list) return;
  const QList<QTreeWidgetItem*> sel = selectedInOrder(list);
  if (sel.isEmpty()) return;
  ChainEndMessage end;
  int n = 0;
  for (QTreeWidgetItem* it : sel) {
    // Escape stops before the next window opens. Each opened row is deselected, so after a break
    // the selection shows the rows not yet opened.
    if (ui::IsEscapePressed()) break;
    chainLoopMessage(++n, int(sel.size()));
    if (list == lstRule)
      TfrmJobRule::Open(OwnerLink(), SchemaText(), NameText(), it->text(0), kxOption.OpenMode);
    else
      TfrmJobStep::Open(OwnerLink(), SchemaText(), NameText(), it->text(0), kxOption.OpenMode);
    it->setSelected(false);
  }
}

// On any page other than rules or steps, nothing opens.
void TfrmJobChain::actNewExecute() {
  TkxListView* list = activeList();
  if (list == lstRule) TfrmJobRule::Open(OwnerLink(), SchemaText(), NameText(), QString(), kxOption.OpenMode);
  if (list == lstStep) TfrmJobStep::Open(OwnerLink(), SchemaText(), NameText(), QString(), kxOption.OpenMode);
}

void TfrmJobChain::actlstDeleteExecute() {
  TkxListView* list = activeList();
  if (!list) return;
  const QList<QTreeWidgetItem*> sel = selectedInOrder(list);
  if (sel.isEmpty()) return;
  ChainEndMessage end;
  bool force = false;
  if (MessageBoxWithChecks(QStringLiteral("オブジェクトを削除しますか？"),
                           ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  // All selected rows of one kind go into one structure, so a single drop statement covers them.
  const bool rules = list == lstRule;
  {
    ui::WaitCursor wait;
    TJobStructure job;
    for (QTreeWidgetItem* it : sel) {
      // Escape while the names are gathered sends nothing at all.
      if (ui::IsEscapePressed()) return;
      if (rules) {
        TChainRuleInf r;
        r.sSchema = SchemaText();
        r.sObject = it->text(0);
        r.sChainSchema = SchemaText();
        r.sChainObject = NameText();
        job.ChainRuleInf.push_back(r);
      } else {
        TChainStepInf s;
        s.sSchema = SchemaText();
        s.sObject = it->text(0);
        s.sChainSchema = SchemaText();
        s.sChainObject = NameText();
        job.ChainStepInf.push_back(s);
      }
    }
    job.DropOption.bForce = force;
    QString text;
    GetJobSQL(text, rules ? sqlDropChainRule : sqlDropChainStep, job, dbVerEx());
    // The whole drop runs as one anonymous block.
    OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  }
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
  Reload();
}

// Collects the selected step names and asks the registered callback. Every outcome, including No,
// an empty answer or a failed alter, ends in Reload.
void TfrmJobChain::actlstChangeAttributeExecute() {
  if (activeList() != lstStep) return;
  const QList<QTreeWidgetItem*> sel = selectedInOrder(lstStep);
  if (sel.isEmpty() || !chainAttributeAsk()) return;
  ChainEndMessage end;
  QStringList steps;
  for (QTreeWidgetItem* it : sel) steps << it->text(0);
  ChainStepAttributeAnswer a;
  try {
    a = chainAttributeAsk()(OwnerLink(), this, SchemaText(), NameText(), steps);
  } catch (...) {
    Reload();
    throw;
  }
  if (a.answer != ui::IDYES || a.steps.isEmpty()) {
    Reload();
    return;
  }
  TChainStepInf changed, old;
  changed.sChainSchema = SchemaText();
  changed.sChainObject = NameText();
  // All chosen steps go into one alter as a comma-separated name, for example "S1, S2".
  changed.sObject = a.steps.join(QStringLiteral(", "));
  // ChainAttributeEntries fills the new and old entries from the chosen item, value, owner and
  // name.
  ChainAttributeEntries(a.item, a.value, a.owner, a.name, changed, old);
  TJobStructure job;
  job.ChainStepInf.push_back(changed);
  job.ChainStepInfOld.push_back(old);
  QString text;
  GetJobSQL(text, sqlAlterChainStep, job, dbVerEx());
  try {
    OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  } catch (...) {
    Reload();
    throw;
  }
  AppMessageBox(QStringLiteral("属性変更を実行しました。"), ui::MB_ICONINFORMATION);
  Reload();
}

// Save moves the typed text into SaveValue, which fillList filters on. If there are unsaved edits
// and the user answers No, the previous SaveValue is restored so the list filter stays as it was;
// otherwise pagObjectChange is called.
void TfrmJobChain::btnFindClick() {
  TkxStrEdit* find = activeFind();
  if (!find) return;
  // Searching the same text again reads nothing.
  if (find->text() != find->SaveValue) {
    const QString previous = find->SaveValue;
    find->Save();
    if (Modified() && AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"),
                                    ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES) {
      find->SaveValue = previous;
      return;
    }
    pagObjectChange();
  }
}

// Enter in a find edit searches, Enter in a list opens the selection and Delete in a list deletes
// it. These keys are consumed so the widget never sees them; every other event goes to the base
// filter.
bool TfrmJobChain::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if ((o == txtRuleFind || o == txtStepFind) && enter) {
      ui::guarded([this] { btnFindClick(); });
      return true;
    }
    if (o == lstRule || o == lstStep) {
      if (enter) {
        ui::guarded([this] { actlstOpenExecute(); });
        return true;
      }
      if (k->key() == Qt::Key_Delete) {
        ui::guarded([this] { actlstDeleteExecute(); });
        return true;
      }
    }
  }
  return TfrmObjectEditor::eventFilter(o, e);
}

}  // namespace kx::sched
