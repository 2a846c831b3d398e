/*
 * Lists the users, profiles or roles of the chosen connection in one list view, and runs open,
 * drop, script, export, output and account commands on the selected rows. The three tabs share a
 * single search strip and list, which Reload moves onto whichever page is active before refilling
 * it from UserListQuery. The toolbar's database chooser sets the owner connection that every
 * command runs against. UpdateActions enables actions by selection, page kind and database
 * version. Each handler checks its own action's enabled state first, so the keyboard routes in
 * eventFilter follow the same rules as the menus.
 */
#include "admin/userlist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "admin/profileeditor.h"
#include "admin/roleeditor.h"
#include "admin/usereditor.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/fileutils.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/xlsx/xlsxbook.h"
#include <QDate>
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

// Caption prefix; CaptionFor appends the owner's connection key, or nothing when there is no
// owner.
const QString kUserListCaption = QStringLiteral("ユーザー情報 - ");
// Image indexes for app::MainImage: the normal user row and a user whose status is not OPEN.
constexpr int kImgUser = 2;
constexpr int kImgLocked = 123;

// Both helpers do nothing when there is no main window, so progress reporting never needs a null
// check at the call site.
TfrmMain* mainWindow() { return frmMain(); }

void loopMessage(int now, int max) {
  if (TfrmMain* m = mainWindow()) m->SetLoopMessage(now, max);
}
void defMessage() {
  if (TfrmMain* m = mainWindow()) m->SetDefMessage();
}

}  // namespace

QString TfrmUserList::CaptionFor(IObjectListWindow* owner) {
  return kUserListCaption + (owner ? owner->ConnectionKey() : QString());
}

TfrmUserList* TfrmUserList::ShowWindow(IObjectListWindow* owner) {
  // The parent object is taken from the owner's widget; a null owner passes nullptr.
  return ShowListWindow<TfrmUserList>(owner, owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr);
}

TfrmUserList::TfrmUserList(QObject* owner, QWidget* parent) : TkxForm(owner, parent) {
  setObjectName(QStringLiteral("frmUserList"));
  resize(966, 328);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto makeAction = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return MakeListAction(this, name, caption, hint, image);
  };
  actNew = makeAction("actNew", QStringLiteral("新規(&N)"), QStringLiteral("新しいユーザー・プロファイル・ロールを作成します。"), -1);
  actOpen = makeAction("actOpen", QStringLiteral("開く(&O)"), QStringLiteral("選択中のユーザー・プロファイル・ロールを開きます。"), 17);
  actScript = makeAction("actScript", QStringLiteral("スクリプト出力(&S)"),
                         QStringLiteral("選択したオブジェクトのスクリプトを出力します。"), 18);
  actOutputExcel = makeAction("actOutputExcel", QStringLiteral("Excel出力(&E)"), QString(), 44);
  actOutputClipboard = makeAction("actOutputClipboard", QStringLiteral("クリップボード出力(&C)"), QString(), 21);
  actOutput = makeAction("actOutput", QStringLiteral("出力(&P)"), QStringLiteral("外部出力を行います。"), 36);
  popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  popOutput->addAction(actOutputExcel);
  popOutput->addAction(actOutputClipboard);
  actOutput->setMenu(popOutput);
  actDelete = makeAction("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("選択中のオブジェクトを削除します。"), 41);
  actExpire = makeAction("actExpire", QStringLiteral("パスワードを期限切れにする(&E)"),
                         QStringLiteral("選択したユーザーのパスワードを期限切れにします。"), -1);
  actLock = makeAction("actLock", QStringLiteral("ロック(&L)"), QStringLiteral("選択したユーザーのログインを禁止します。"), -1);
  actUnlock = makeAction("actUnlock", QStringLiteral("ロック解除(&U)"), QStringLiteral("選択したユーザーのログインを許可します。"), -1);
  actExport = makeAction("actExport", QStringLiteral("エクスポート(&R)"), QStringLiteral("選択中のユーザーをエクスポートします。"), 7);
  actExportdp = makeAction("actExportdp", QStringLiteral("エクスポート DataPump(&F)"),
                           QStringLiteral("選択中のユーザーをエクスポートします。"), 124);
  actRefresh = makeAction("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("リストの内容を最新の状態に変更します。"), 16);
  actExit = makeAction("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  // Every triggered action except actExit goes through ui::guarded; fn is captured by value so it
  // outlives this helper.
  auto on = [this](QAction* a, std::function<void()> fn) {
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
  };
  on(actNew, [this] { NewObject(); });
  on(actOpen, [this] { OpenSelected(); });
  on(actDelete, [this] { DeleteSelected(); });
  on(actScript, [this] { ScriptOutput(); });
  on(actOutputExcel, [this] { ExcelOutput(); });
  on(actOutputClipboard, [this] { ClipboardOutput(); });
  // AccountChange takes an int, so the enum is cast here and cast back inside it.
  on(actExpire, [this] { AccountChange(int(AccountAction::Expire)); });
  on(actLock, [this] { AccountChange(int(AccountAction::Lock)); });
  on(actUnlock, [this] { AccountChange(int(AccountAction::Unlock)); });
  on(actExport, [this] { Export(false); });
  on(actExportdp, [this] { Export(true); });
  on(actRefresh, [this] { Reload(this); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);

  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QAction* a : {actNew, actOpen, actOutput, actDelete, actRefresh, actExit}) tolCmd->addAction(a);
  // InstantPopup makes a click on the Output button open its Excel and clipboard menu.
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
    b->setPopupMode(QToolButton::InstantPopup);
  tolCmd->addSeparator();
  cmbDBName = AddDatabaseChooser(tolCmd, "pnlName", QStringLiteral("\u3000データベース"));
  // QComboBox::activated fires only on a user's choice, so refilling the chooser through
  // CopyConnectionList does not reload by itself.
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  lay->addWidget(tolCmd);

  pagUsrList = new QTabWidget(this);
  pagUsrList->setObjectName(QStringLiteral("pagUsrList"));
  auto addPage = [this](const char* name, const QString& caption, int image) {
    return AddListPage(pagUsrList, name, caption, image);
  };
  // Each page's kind value is also passed as its image index, the same value UpdateActions uses
  // for actNew's icon.
  tabUser = addPage("tabUser", QStringLiteral("ユーザー"), ulUsers);
  tabProfile = addPage("tabProfile", QStringLiteral("プロファイル"), ulProfiles);
  tabRole = addPage("tabRole", QStringLiteral("ロール"), ulRoles);
  lay->addWidget(pagUsrList, 1);

  // The search strip and the list start out parented to the form, in no layout; Reload moves them
  // onto the current page.
  pnlFind = new QWidget(this);
  pnlFind->setObjectName(QStringLiteral("pnlFind"));
  auto* findLay = new QHBoxLayout(pnlFind);
  findLay->setContentsMargins(2, 2, 2, 2);
  btnFind = new QToolButton(pnlFind);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setIcon(app::ActionImage(23));
  txtFind = new TkxStrEdit(pnlFind);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  findLay->addWidget(btnFind);
  findLay->addWidget(txtFind, 1);
  connect(btnFind, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFindClick(); }); });
  connect(txtFind, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { btnFindClick(); }); });

  lstObject = new TkxListView(this);
  lstObject->setObjectName(QStringLiteral("lstObject"));
  lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter lets eventFilter turn Enter and Delete on the list into open and delete.
  lstObject->installEventFilter(this);
  connect(lstObject, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lstObject, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { OpenSelected(); }); });

  mnuObject = new QMenu(QStringLiteral("ユーザー情報(&O)"), this);
  mnuObject->setObjectName(QStringLiteral("mnuObject"));
  for (QAction* a : {actNew, actOpen, actScript}) mnuObject->addAction(a);
  // addMenu returns the submenu's action; giving it actOutput's caption makes the context menu
  // show the same label as the toolbar.
  mnuObject->addMenu(popOutput)->setText(actOutput->text());
  mnuObject->addAction(actDelete);
  mnuObject->addSeparator();
  for (QAction* a : {actExpire, actLock, actUnlock}) mnuObject->addAction(a);
  mnuObject->addSeparator();
  for (QAction* a : {actExport, actExportdp}) mnuObject->addAction(a);
  connect(lstObject, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { mnuObject->popup(lstObject->viewport()->mapToGlobal(p)); });

  connect(pagUsrList, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { pagUsrListChange(); }); });

  // The order matters: the chooser must be filled before cmbDBNameChange selects the owner and
  // runs the first Reload.
  InitForm();
  CreateTaskButton();
  SetFormIcon(3);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

// Any page other than the profile and role tabs counts as the users page.
int TfrmUserList::PageKind() const {
  QWidget* page = pagUsrList->currentWidget();
  if (page == tabProfile) return ulProfiles;
  if (page == tabRole) return ulRoles;
  return ulUsers;
}

// Walks the top-level items in display order, so loops and progress counts run top to bottom no
// matter the order in which rows were clicked.
QList<QTreeWidgetItem*> TfrmUserList::selectedInOrder() const {
  QList<QTreeWidgetItem*> out;
  for (int i = 0; i < lstObject->topLevelItemCount(); ++i)
    if (lstObject->topLevelItem(i)->isSelected()) out << lstObject->topLevelItem(i);
  return out;
}

void TfrmUserList::UpdateActions() {
  const bool any = !lstObject->selectedItems().isEmpty();
  const bool users = PageKind() == ulUsers;
  // Without an owner link the version is 0, so the version-gated actions stay disabled.
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  actNew->setIcon(app::MainImage(PageKind()));
  actOpen->setEnabled(any);
  actDelete->setEnabled(any);
  actScript->setEnabled(any);
  actOutputExcel->setEnabled(any);
  actOutputClipboard->setEnabled(any);
  actOutput->setEnabled(any);
  // Expire, lock and unlock need the users page, a selection and a version of at least 80000;
  // DataPump export needs at least 100000.
  for (QAction* a : {actExpire, actLock, actUnlock}) a->setEnabled(users && any && ver >= 80000);
  actExport->setEnabled(users && any);
  actExportdp->setEnabled(users && any && ver >= 100000);
}

void TfrmUserList::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    // Each chooser entry stores its IObjectListWindow pointer as a quintptr; a null pointer leaves
    // the current owner unchanged.
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  Reload(this);
}

void TfrmUserList::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  // If the rebuilt chooser has no current entry, the connection is gone and the window closes.
  if (cmbDBName->currentIndex() < 0) close();
}

void TfrmUserList::pagUsrListChange() { Reload(this); }

// Both the find button and Enter in the box come here; the list reloads only when IsChanged
// reports a change.
void TfrmUserList::btnFindClick() {
  if (!txtFind->IsChanged()) return;
  txtFind->Save();
  Reload(this);
}

void TfrmUserList::Reload(QObject*) {
  TfrmObject* obj = OwnerForm();
  // With no owner form nothing is cleared or queried.
  if (!obj) return;
  ui::WaitCursor wait;
  setWindowTitle(CaptionFor(obj));
  SetTaskCaption(obj->ConnectionKey());
  const int kind = PageKind();
  lstObject->clear();

  // The search strip and the list go onto the active page.
  QWidget* page = pagUsrList->currentWidget();
  // Relies on every page having a QVBoxLayout as its layout.
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  if (pnlFind->parentWidget() != page) {
    // addWidget reparents the shared strip and list into this page, so this runs only when the
    // page has changed.
    v->addWidget(pnlFind);
    v->addWidget(lstObject, 1);
  }
  const QString hint = UserListSearchHint(kind);
  pnlFind->setToolTip(hint);
  txtFind->setPlaceholderText(hint);
  setTabOrder(txtFind, lstObject);
  const QList<ListColumn> cols = UserListColumns(kind);
  lstObject->setColumnCount(int(cols.size()));
  QStringList captions;
  for (const ListColumn& c : cols) captions << c.caption;
  lstObject->setHeaderLabels(captions);
  // Widths and right alignment come from UserListColumns for the current kind.
  for (int i = 0; i < cols.size(); ++i) {
    lstObject->setColumnWidth(i, cols[i].width);
    lstObject->SetColumnAlignment(i, cols[i].right ? Qt::AlignRight : Qt::AlignLeft);
  }

  loopMessage(0, 0);
  const bool progress = kxOption.Progress;
  // With progress off, painting pauses during the fill; Restore turns it back on and clears the
  // message on every exit, exceptions included.
  if (!progress) lstObject->setUpdatesEnabled(false);
  // An empty filter shows every row; otherwise a case-insensitive substring match on the name
  // decides, e.g. "sys" keeps "SYSTEM".
  const QString find = txtFind->text().toUpper();
  // Collects every name the query returns, including rows the filter hides, for MatchLoginName.
  QStringList names;
  bool complete = false;
  struct Restore {
    TkxListView* list;
    ~Restore() {
      list->setUpdatesEnabled(true);
      defMessage();
    }
  } restore{lstObject};
  // The inner handler closes the query on any error and rethrows; the outer one catches only
  // EOCINativeException and shows a missing-privilege warning, so other errors leave Reload.
  try {
    db::Query& q = obj->OpenSQL(UserListQuery(kind, obj->DBVer()));
    try {
      const int n = q.fieldCount();
      // Escape ends the loop early, but that still counts as complete, so the partial list is
      // sorted and marked.
      while (!q.eof() && !ui::IsEscapePressed()) {
        const QString name = q.field(0).asString();
        names << name;
        if (progress) lstObject->viewport()->update();
        if (find.isEmpty() || name.toUpper().contains(find)) {
          auto* it = new QTreeWidgetItem;
          it->setText(0, name);
          // Fields after the name fill the remaining columns; only columns with a ListColumn entry
          // can be right-aligned.
          for (int c = 1; c < n; ++c) {
            it->setText(c, q.field(c).asString());
            if (c < cols.size() && cols[c].right) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
          }
          int image = kind == ulUsers ? kImgUser : kind;
          // For users, the last field is compared with "OPEN"; any other value, e.g. "LOCKED",
          // gives the row the kImgLocked image.
          if (kind == ulUsers && q.field(n - 1).asString() != QLatin1String("OPEN")) image = kImgLocked;
          it->setData(0, Qt::UserRole, image);
          it->setIcon(0, app::MainImage(image));
          lstObject->addTopLevelItem(it);
        }
        q.next();
      }
      complete = true;
    } catch (...) {
      q.close();
      throw;
    }
    q.close();
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
  }
  if (complete) {
    lstObject->SortItems();
    // The row whose name matches the connected user, as MatchLoginName resolves it against all
    // returned names, is given image 3.
    const QString login = MatchLoginName(obj->UserName(), names);
    for (int i = 0; i < lstObject->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = lstObject->topLevelItem(i);
      if (it->text(0) == login) {
        it->setData(0, Qt::UserRole, 3);
        it->setIcon(0, app::MainImage(3));
      }
    }
  }
  // The list was cleared and refilled, so the enabled states are recomputed.
  UpdateActions();
}

void TfrmUserList::NewObject() {
  switch (PageKind()) {
    case ulProfiles: TfrmProfile::Open(OwnerLink(), QString(), omDefine); break;
    case ulRoles: TfrmRole::Open(OwnerLink(), QString(), omDefine); break;
    // An empty name with omDefine opens the editor for a new object of the page's kind.
    default: TfrmUser::Open(OwnerLink(), QString(), omDefine); break;
  }
}

void TfrmUserList::OpenSelected() {
  if (!actOpen->isEnabled()) return;
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    // Progress counts against the snapshot, e.g. 1/3, 2/3, 3/3 for three selected rows.
    loopMessage(++k, int(sel.size()));
    QWidget* w = nullptr;
    switch (PageKind()) {
      case ulProfiles: w = TfrmProfile::Open(OwnerLink(), it->text(0), kxOption.OpenMode); break;
      case ulRoles: w = TfrmRole::Open(OwnerLink(), it->text(0), kxOption.OpenMode); break;
      default: w = TfrmUser::Open(OwnerLink(), it->text(0), kxOption.OpenMode); break;
    }
    // Each handled row is deselected; rows left after an Escape or a null result stay selected.
    it->setSelected(false);
    if (!w) break;  // already open: brought forward
  }
  defMessage();
}

void TfrmUserList::DeleteSelected() {
  if (!actDelete->isEnabled()) return;
  const int kind = PageKind();
  bool cascade = false;
  // The ignore-errors box is bound to kxOption.DelErr, so that choice persists; the CASCADE box,
  // offered for users and profiles only, does not.
  TCheckList checks{{QStringLiteral("削除時のエラーを無視する"), &kxOption.DelErr}};
  if (kind != ulRoles) checks << TCheckItem{QStringLiteral("CASCADE オプション"), &cascade};
  if (MessageBoxWithChecks(QStringLiteral("オブジェクトを削除しますか？"),
                           ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2, checks) != ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  // Names key the rows so the drop callback can find and remove the row it just dropped.
  QHash<QString, QTreeWidgetItem*> byName;
  QStringList names;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    byName.insert(it->text(0), it);
    names << it->text(0);
  }
  int k = 0;
  const DropRun run = RunDropPasses(
      names, kxOption.DelErr,
      [&](const QString& name) {
        QTreeWidgetItem* it = byName.value(name);
        lstObject->scrollToItem(it);
        loopMessage(++k, int(names.size()));
        // The row is deleted only after ExecuteSQL returns, so a failed drop leaves its row in the
        // list.
        obj->ExecuteSQL(UserListDropSQL(kind, name, cascade));
        delete it;
        byName.remove(name);
      },
      [] { return ui::IsEscapePressed(); });
  defMessage();
  UpdateActions();
  // A stopped run rethrows its stored error only after the progress message and actions are reset.
  if (run.stopped) std::rethrow_exception(run.error);
  if (run.cancelled) return;
  if (run.left.isEmpty()) {
    AppMessageBox(DropRunMessage(run), ui::MB_ICONINFORMATION);
  } else {
    AppMessageBox(DropRunMessage(run), ui::MB_ICONWARNING);
  }
  // The owner's tree is refreshed only when at least one object was dropped.
  if (!run.dropped.isEmpty()) obj->ShowTree();
}

void TfrmUserList::AccountChange(int action) {
  // Expire, lock and unlock share one enabling rule in UpdateActions, so checking actLock covers
  // all three.
  if (!actLock->isEnabled()) return;
  const auto a = AccountAction(action);
  const QString question = a == AccountAction::Expire ? QStringLiteral("パスワードを期限切れにしますか？")
                           : a == AccountAction::Lock ? QStringLiteral("ユーザーアカウントをロックしますか？")
                                                      : QStringLiteral("ユーザーアカウントのロックを解除しますか？");
  if (AppMessageBox(question, ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES) return;
  struct End {
    // Clears the progress message on every exit, including a failed statement.
    ~End() { defMessage(); }
  } end;
  TfrmObject* obj = OwnerForm();
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    lstObject->scrollToItem(it);
    loopMessage(++k, int(sel.size()));
    obj->ExecuteSQL(AccountSQL(a, it->text(0)));
    it->setSelected(false);
  }
  // Reload shows the new account status; an exception from ExecuteSQL skips it.
  Reload(this);
}

void TfrmUserList::Export(bool dataPump) {
  if (!(dataPump ? actExportdp : actExport)->isEnabled()) return;
  ObjectListToolCall call;
  call.owner = OwnerForm();
  call.mode = 1;
  // The selected names are passed as one string, each followed by CRLF, e.g. "A\r\nB\r\n".
  for (QTreeWidgetItem* it : selectedInOrder()) call.itemList += it->text(0) + QStringLiteral("\r\n");
  RunObjectListTool(dataPump ? QStringLiteral("actExportdp") : QStringLiteral("actExport"), call);
}

namespace {

// Creates the folder first and throws EFileError when the folder or file cannot be made.
void openScriptFile(QFile& f, const QString& path, bool append) {
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) throw EFileError(QStringLiteral("フォルダを作成できません: ") + dir);
  f.setFileName(path);
  // Appends only when asked and the file already exists; otherwise the file is truncated, e.g.
  // append with a missing file creates it fresh.
  const QIODevice::OpenMode mode =
      append && f.exists() ? (QIODevice::ReadWrite | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
  if (!f.open(mode))
    throw EFileError(QStringLiteral("ファイルを作成できません: ") + path + QStringLiteral("\r\n") + f.errorString());
  f.seek(f.size());
}

// The object privileges on the schema's objects, matched by the exact name.
void writeSchemaGrants(TfrmObject* obj, const QString& schema, QIODevice& out) {
  db::Query& q = obj->OpenSQL(SchemaGrantsQuery(obj->DBAMODE()), QStringList{schema});
  // Owner 0 always prefixes the schema; Owner 1 prefixes it except for the connected user's own
  // schema; any other value never does.
  const bool withSchema = ScriptOption.Owner == 0 || (ScriptOption.Owner == 1 && schema != obj->UserName());
  QStringList lines;
  try {
    while (!q.eof()) {
      const QString table = q.field(3).asString();
      const QString ref = withSchema ? QuoteName(schema) + QLatin1Char('.') + QuoteName(table) : QuoteName(table);
      // Each grant line is followed by a "/" line; field 2 equal to "YES" sets the last argument.
      lines << SchemaGrantLine(ref, q.field(1).asString(), q.field(0).asString(),
                               q.field(2).asString() == QLatin1String("YES"))
            << QStringLiteral("/");
      q.next();
    }
  } catch (...) {
    q.close();
    throw;
  }
  q.close();
  // Nothing is written when the schema has no grants.
  if (lines.isEmpty()) return;
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // Encoding 2 writes UTF-8; anything else goes through StrToAnsiBuffer, whose trailing NUL byte
  // is dropped before writing.
  QByteArray bytes = kxOption.Encoding == 2 ? text.toUtf8() : StrToAnsiBuffer(text);
  if (bytes.endsWith('\0')) bytes.chop(1);
  out.write(bytes);
}

}  // namespace

void TfrmUserList::ScriptOutput() {
  if (!actScript->isEnabled()) return;
  TfrmObject* obj = OwnerForm();
  QString dest, nameTable;
  if (!AskScriptDestination(obj, dest, nameTable)) return;
  ui::WaitCursor wait;
  struct End {
    ~End() { defMessage(); }
  } end;
  const int kind = PageKind();
  // Users map to otUser; the other pages use their kind value as the object type.
  const int type = kind == ulUsers ? int(otUser) : kind;
  const QString word = GetObjectTypeName(type);
  const QList<QTreeWidgetItem*> sel = selectedInOrder();
  int k = 0;
  for (QTreeWidgetItem* it : sel) {
    if (ui::IsEscapePressed()) break;
    lstObject->scrollToItem(it);
    loopMessage(++k, int(sel.size()));
    const QString name = it->text(0);
    const ListScriptTargets t = ListScriptPaths(dest, word, name, ScriptOption.OneScript, ScriptOption.Dir,
                                                ScriptOption.Grant ? ScriptOption.GrantMode : 0);
    QFile out;
    // Each QFile is a local, so it closes at the end of its iteration.
    openScriptFile(out, t.script, t.scriptAppend);
    obj->OutputScript(type, QString(), name, out);
    if (ScriptOption.Grant) {
      // An empty grant path means the grants go into the script file right after the object's
      // script.
      if (t.grant.isEmpty()) {
        writeSchemaGrants(obj, name, out);
      } else {
        QFile g;
        openScriptFile(g, t.grant, t.grantAppend);
        writeSchemaGrants(obj, name, g);
      }
    }
    it->setSelected(false);
  }
  // Shown after an Escape stop as well; an exception skips it.
  AppMessageBox(QStringLiteral("スクリプトが出力されました。"), ui::MB_ICONINFORMATION);
}

void TfrmUserList::ExcelOutput() {
  if (!actOutputExcel->isEnabled()) return;
  const int kind = PageKind();
  // The workbook's base name depends on the page.
  const QString base = kind == ulProfiles ? QStringLiteral("PROFILE_LIST_")
                       : kind == ulRoles  ? QStringLiteral("ROLE_LIST_")
                                          : QStringLiteral("USER_LIST_");
  SaveListWorkbook(
      this, base,
      [this](QStringList& captions, QList<QStringList>& rows) {
        for (int c = 0; c < lstObject->columnCount(); ++c) captions << lstObject->headerItem()->text(c);
        // Only the selected rows are exported, with every column's caption as the heading row.
        for (QTreeWidgetItem* it : selectedInOrder()) {
          QStringList cells;
          for (int c = 0; c < lstObject->columnCount(); ++c) cells << it->text(c);
          rows << cells;
        }
      },
      [this] { defMessage(); });
}

void TfrmUserList::ClipboardOutput() {
  if (!actOutputClipboard->isEnabled()) return;
  // Defaults come from kxOption; the optional dialog lets the user change both for this copy.
  bool heading = kxOption.PasteTitle != tmNone;
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog) {
    const TCheckList checks = {{QStringLiteral("見出しを出力する"), &heading},
                               {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                             checks) != ui::IDYES)
      return;
  }
  // Only the separator choice is saved back; the heading choice applies to this copy alone.
  kxOption.PasteColumn = comma ? 1 : 0;
  QStringList captions;
  for (int c = 0; c < lstObject->columnCount(); ++c) captions << lstObject->headerItem()->text(c);
  QList<QStringList> rows;
  const int all = lstObject->topLevelItemCount();
  int k = 0;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    loopMessage(++k, all);
    QStringList cells;
    for (int c = 0; c < lstObject->columnCount(); ++c) cells << it->text(c);
    rows << cells;
  }
  QApplication::clipboard()->setText(ListClipboardText(captions, rows, heading, comma));
  defMessage();
  if (kxOption.PasteCompDialog) AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
}

bool TfrmUserList::eventFilter(QObject* o, QEvent* e) {
  // Return, Enter and Delete on the list are consumed after running their commands; all other
  // events go to the base class.
  if (o == lstObject && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { OpenSelected(); });
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      ui::guarded([this] { DeleteSelected(); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

// Both layout calls use the same "USERLIST" key so a saved layout is read back.
void TfrmUserList::LoadLayout() { LoadListLayout(this, QStringLiteral("USERLIST")); }

void TfrmUserList::SaveLayout() { SaveListLayout(this, QStringLiteral("USERLIST")); }

void TfrmUserList::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  // FShown limits the toolbar widening to the first show.
  if (FShown) return;
  FShown = true;
  WidenToolButtons(tolCmd, 78);
}

}  // namespace kx::admin
