// The object list window's actions: the action list and its menus, the
// selection loop, opening, creating, running and recompiling objects, handing
// the selection to tool windows, dropping and renaming, the keys and pop-up
// menus of the list and the tree, the keep-alive timer and the shortcuts.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "app/objlistmodel.h"
#include "app/objlistview.h"
#include "controls/printdlg.h"
#include "controls/treeview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/core/names.h"

namespace kx {
namespace {

// Registry of tool callbacks keyed by action name, kept as a function-local static so it exists
// before the first registration; RunObjectListTool looks names up here, and each name holds at
// most one tool.
QHash<QString, ObjectListTool>& objectListTools() {
  static QHash<QString, ObjectListTool> h;
  return h;
}

// Holds the single installed DDL runner; while it is empty, RunDdlScript falls back to executing
// the script block by block itself.
DdlScriptRunner& ddlRunner() {
  static DdlScriptRunner r;
  return r;
}

// The actions' errors are shown here: the server's text, or the file's.
void runActionOA(const std::function<void()>& fn) {
  // Only EDbError and EFileError are turned into an error box here; any other exception reaches
  // ui::guarded unchanged.
  ui::guarded([&fn] {
    try {
      fn();
    } catch (const db::EDbError& e) {
      AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
    } catch (const EFileError& e) {
      AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
    }
  });
}

// Depth is the number of parents: a root item gives 0, its child 1, a grandchild 2. A null node
// also gives 0, so callers that need a real node test it separately.
int levelOfNodeOA(const QTreeWidgetItem* n) {
  int l = 0;
  for (const QTreeWidgetItem* p = n ? n->parent() : nullptr; p; p = p->parent()) ++l;
  return l;
}

// The image number comes from UserRole data of column 0; a null node gives -1, which matches none
// of the type tests that use it.
int imageOfOA(const QTreeWidgetItem* n) { return n ? n->data(0, Qt::UserRole).toInt() : -1; }


// The new-object actions in menu order with their type codes.
struct NewActionOA {
  const char* name;
  int code;
};
// The order of this table is the order of the new-object submenu; each code becomes both the
// action's data and the argument its trigger passes to actNewExecute.
const NewActionOA kNewActionsOA[] = {
    {"actNewTable", 45},    {"actNewIndex", 46},   {"actNewView", 47},     {"actNewJavaS", 48},
    {"actNewJavaC", 49},    {"actNewJavaR", 50},   {"actNewProc", 51},     {"actNewFunc", 52},
    {"actNewPack", 53},     {"actNewPackB", 54},   {"actNewType", 55},     {"actNewTypeB", 56},
    {"actNewTrigger", 57},  {"actNewSeq", 58},     {"actNewCluster", 59},  {"actNewSynonym", 60},
    {"actNewMView", 61},    {"actNewMViewlog", 62}, {"actNewRefresh", 63}, {"actNewDBLink", 64},
    {"actNewLibrary", 65},  {"actNewConst", 66}};

}  // namespace

// One list shared by every object list window, kept as a function-local static; mnuObjectClick
// enables paste only while it holds entries.
QList<TCopyObjectList>& CopiedObjects() {
  static QList<TCopyObjectList> list;
  return list;
}

// Registering again under the same name replaces the earlier tool.
void RegisterObjectListTool(const QString& actionName, ObjectListTool tool) {
  objectListTools()[actionName] = std::move(tool);
}
void UnregisterObjectListTool(const QString& actionName) { objectListTools().remove(actionName); }
// Returns false when no tool is registered under the name or the stored callable is empty, so
// callers can tell an unhandled action apart from one that ran.
bool RunObjectListTool(const QString& actionName, const ObjectListToolCall& call) {
  const auto it = objectListTools().constFind(actionName);
  if (it == objectListTools().constEnd() || !*it) return false;
  (*it)(call);
  return true;
}

// Passing an empty runner brings back the built-in block-by-block fallback in RunDdlScript.
void SetDdlScriptRunner(DdlScriptRunner runner) { ddlRunner() = std::move(runner); }

// Returns whatever the installed runner returns; in the fallback it is the number of blocks that
// failed, 0 when all ran.
int RunDdlScript(TfrmObject* owner, const QStringList& script, const QString& schema, const QString& name) {
  if (ddlRunner()) return ddlRunner()(owner, script, schema, name);
  // No review window: each block runs, and every failure is reported.
  QStringList failures;
  // Lines gather into a block until a line holding only "/"; for example {"CREATE A", "/", "GRANT
  // B"} runs "CREATE A" at the slash and "GRANT B" in the final call.
  QStringList block;
  auto run = [&] {
    // The block is cleared before execution, so a failing statement never leaks its lines into the
    // next block.
    const QString text = block.join(QLatin1Char('\n'));
    block.clear();
    // Blank blocks, such as the one after a trailing "/", are skipped rather than sent to the
    // server.
    if (text.trimmed().isEmpty()) return;
    try {
      owner->ExecuteSQL(text);
    } catch (const db::EDbError& e) {
      // Passwords in the failed text are masked before it is shown; only EDbError is collected, so
      // any other exception ends the whole script.
      failures << e.message() + QStringLiteral("\r\n\r\n") + db::maskPasswords(text);
    }
  };
  for (const QString& line : script) {
    if (line.trimmed() == QLatin1String("/")) run();
    else block << line;
  }
  // Runs the last block, which has no closing "/".
  run();
  if (!failures.isEmpty())
    AppMessageBox(QString::number(failures.size()) + QStringLiteral("個の文が失敗しました。\r\n\r\n") +
                      failures.join(QStringLiteral("\r\n\r\n")),
                  ui::MB_OK | ui::MB_ICONERROR);
  return int(failures.size());
}

// --- the action list ---------------------------------------------------------------

QAction* TfrmObject::Action(const QString& name) const { return FActions.value(name); }

// Every action goes through make, which names it, routes its trigger through runActionOA and
// stores it in FActions; mnuObjectClick, popTreePopup, eventFilter and SetShortCut find actions
// only by these names, so a name changed here must change there too.
void TfrmObject::buildActions() {
  auto make = [this](const char* name, const QString& caption, std::function<void()> run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // run is copied into the slot, so the callable stays alive after buildActions returns.
    connect(a, &QAction::triggered, this, [run] { runActionOA(run); });
    FActions.insert(a->objectName(), a);
    return a;
  };
  FmnuObject = new QMenu(QStringLiteral("オブジェクトリスト(&O)"), this);
  FmnuObject->setObjectName(QStringLiteral("mnuObject"));
  FmnuNew1 = FmnuObject->addMenu(QStringLiteral("新規作成(&N)"));
  FmnuNew1->setObjectName(QStringLiteral("mnuNew1"));
  for (const NewActionOA& n : kNewActionsOA) {
    const int code = n.code;
    // Each type action carries its code twice: captured for the trigger and stored as data below.
    QAction* a = make(n.name, GetObjectTypeName(code), [this, code] { actNewExecute(code); });
    a->setData(code);
    FmnuNew1->addAction(a);
  }
  // actNew has no fixed type: mnuObjectClick and popTreePopup write the tree node's image into its
  // data just before a menu opens, and the trigger reads the data at that moment.
  QAction* actNew = make("actNew", QStringLiteral("新規作成(&N)"), [this] {
    actNewExecute(FActions.value(QStringLiteral("actNew"))->data().toInt());
  });
  FmnuObject->addAction(actNew);
  FmnuObject->addAction(make("actCopy", QStringLiteral("コピー(&C)"), [this] { actCopyExecute(); }));
  FmnuObject->addAction(make("actPaste", QStringLiteral("貼り付け(&V)"), [this] { actPasteExecute(); }));
  FmnuObject->addAction(make("actDelete", QStringLiteral("削除(&D)"), [this] { actDeleteExecute(); }));
  FmnuObject->addAction(make("actRename", QStringLiteral("名前の変更(&M)"), [this] { actRenameExecute(); }));
  FmnuObject->addSeparator();
  FmnuObject->addAction(make("actOpenDefine", QStringLiteral("定義情報を開く"), [this] { actOpenExecute(omDefine); }));
  FmnuObject->addAction(make("actOpenData", QStringLiteral("データを開く"), [this] { actOpenExecute(omData); }));
  FmnuObject->addAction(make("actOpenDataTop", QStringLiteral("データを開く(件数指定)"), [this] { actOpenDataTopExecute(); }));
  FmnuObject->addAction(make("actOpenSource", QStringLiteral("ソースを開く"), [this] { actOpenExecute(omSource); }));
  FmnuObject->addAction(make("actIndexFragment", QStringLiteral("インデックスの断片化解消"), [this] { actIndexFragmentExecute(); }));
  FmnuObject->addSeparator();
  FmnuObject->addAction(make("actScript", QStringLiteral("スクリプト出力(&S)"), [this] { actScriptExecute(); }));
  FmnuReport = FmnuObject->addMenu(QStringLiteral("レポート出力(&X)"));
  FmnuReport->setObjectName(QStringLiteral("mnuReport"));
  FmnuObject->addAction(make("actPrint", QStringLiteral("印刷(&P)"), [this] { actPrintExecute(); }));
  // tool builds an action that forwards to the registered tool of the same name; args runs at
  // trigger time, so the call sees the selection as it is then. With needSelection, an empty
  // selection ends the trigger silently.
  auto tool = [this, &make](const char* name, const QString& caption, bool needSelection, std::function<ObjectListToolCall()> args) {
    const QString n = QString::fromLatin1(name);
    return make(name, caption, [this, n, needSelection, args] {
      if (needSelection && SelectedObjectCount() == 0) return;
      RunObjectListTool(n, args());
    });
  };
  auto selection = [this] {
    ObjectListToolCall c;
    c.owner = this;
    c.items = SelectedObjects();
    return c;
  };
  // Unlike selection, this also passes the schema-dot-name text list and mode 2.
  auto items = [this] {
    ObjectListToolCall c;
    c.owner = this;
    c.items = SelectedObjects();
    c.itemList = SelectedItemList();
    c.mode = 2;
    return c;
  };
  auto plain = [this] {
    ObjectListToolCall c;
    c.owner = this;
    return c;
  };
  // For the tree's exports: a root node gives mode 0 with empty text, any deeper node mode 1 with
  // its caption; without exportMode only the caption is set.
  auto node = [this](bool exportMode) {
    ObjectListToolCall c;
    c.owner = this;
    if (FRSelected) {
      c.text = FRSelected->text(0);
      if (exportMode) {
        c.mode = levelOfNodeOA(FRSelected) == 0 ? 0 : 1;
        if (c.mode == 0) c.text.clear();
      }
    }
    return c;
  };
  FmnuObject->addAction(tool("actExport", QStringLiteral("エクスポート(&R)"), true, items));
  FmnuObject->addAction(tool("actExportdp", QStringLiteral("エクスポート DataPump(&F)"), true, items));
  FmnuObject->addAction(tool("actLoad", QStringLiteral("ロード(&L)"), true, items));
  FmnuObject->addSeparator();
  // The main window's own action object is placed on this menu, so its state and trigger stay the
  // main window's.
  if (TfrmMain* m = frmMain())
    if (QAction* field = m->Action(QStringLiteral("actViewField"))) FmnuObject->addAction(field);
  FmnuObject->addAction(tool("actGrant", QStringLiteral("権限(&G)"), true, selection));
  FmnuObject->addAction(make("actCross", QStringLiteral("相関 - クロスリファレンス(&F)"), [this] { actCrossExecute(); }));
  FmnuObject->addAction(tool("actMatrix", QStringLiteral("マトリックス表(&M)"), true, selection));
  FmnuObject->addAction(tool("actAnalyze", QStringLiteral("統計情報(&A)"), false, selection));
  FmnuObject->addAction(tool("actComment", QStringLiteral("コメントチェック(&O)"), true, selection));
  FmnuCommand = FmnuObject->addMenu(QStringLiteral("ユーザー定義コマンド(&U)"));
  FmnuCommand->setObjectName(QStringLiteral("mnuCommand"));
  FmnuObject->addSeparator();
  FmnuObject->addAction(make("actExec", QStringLiteral("実行(&E)"), [this] { actExecExecute(); }));
  FmnuObject->addAction(make("actCompile", QStringLiteral("再コンパイル(&C)"), [this] { actCompileExecute(); }));
  FmnuObject->addAction(make("actIndexMonitoring", QStringLiteral("インデックスの監視を開始"), [this] { actIndexMonitoringExecute(true); }));
  FmnuObject->addAction(make("actIndexNoMonitoring", QStringLiteral("インデックスの監視を停止"), [this] { actIndexMonitoringExecute(false); }));
  FmnuObject->addAction(make("actConstEnable", QStringLiteral("制約を有効にする"), [this] { actConstExecute(true); }));
  FmnuObject->addAction(make("actConstDisable", QStringLiteral("制約を無効にする"), [this] { actConstExecute(false); }));
  FmnuObject->addAction(make("actSynonym", QStringLiteral("シノニム作成(&Y)"), [this] { actSynonymExecute(); }));
  FmnuObject->addAction(make("actGrep", QStringLiteral("全文検索"), [this] { actGrepExecute(); }));
  FmnuObject->addAction(make("actAddWorkSpace", QStringLiteral("ワークスペースに追加(&W)"), [this] { actAddWorkSpaceExecute(); }));
  // Not on a menu: the list's double click and Enter.
  make("actOpen", QStringLiteral("開く(&O)"), [this] { actOpenExecute(-1); });

  FpopTree = new QMenu(this);
  FpopTree->setObjectName(QStringLiteral("popTree"));
  // Logs on as the right-clicked node's caption, against this window's database name.
  FpopTree->addAction(make("actLogon", QStringLiteral("接続(&C)"), [this] {
    if (!FRSelected) return;
    LogonParams p;
    p.DBName = DatabaseName();
    p.UserID = FRSelected->text(0);
    app::CallLogon(p);
  }));
  FpopTree->addAction(actNew);
  // The separator is kept in FActions under its own name so popTreePopup can hide it together with
  // the logon action.
  QAction* sep = FpopTree->addSeparator();
  sep->setObjectName(QStringLiteral("mnuTB1"));
  FActions.insert(QStringLiteral("mnuTB1"), sep);
  FpopTree->addAction(tool("actUser", QStringLiteral("ユーザー情報(&U)"), false, plain));
  FpopTree->addAction(tool("actStorage", QStringLiteral("表領域情報(&T)"), false, plain));
  FpopTree->addAction(tool("actSession", QStringLiteral("セッション情報(&S)"), false, plain));
  FpopTree->addAction(tool("actLock", QStringLiteral("ロック情報(&L)"), false, plain));
  FpopTree->addAction(tool("actJob", QStringLiteral("ジョブ情報(&J)"), false, plain));
  FpopTree->addAction(tool("actDatabase", QStringLiteral("データベース情報(&D)"), false, plain));
  FpopTree->addAction(tool("actDBExport", QStringLiteral("エクスポート(&P)"), false, [node] { return node(true); }));
  FpopTree->addAction(tool("actDBExportdp", QStringLiteral("エクスポート DataPump(&F)"), false, [node] { return node(true); }));

  // These defaults are replaced by the main window's edit shortcuts when the menu opens or the
  // list regains focus.
  QAction* copy = Action(QStringLiteral("actCopy"));
  QAction* paste = Action(QStringLiteral("actPaste"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  // Adding every action to the window lets shortcuts fire without an open menu, including actOpen,
  // which sits on no menu; the context keeps them to this window and its children.
  for (QAction* a : FActions) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }

  FlstObject->setContextMenuPolicy(Qt::CustomContextMenu);
  // The cursor position is taken before mnuObjectClick updates the actions, and the menu opens
  // there.
  connect(FlstObject, &QWidget::customContextMenuRequested, this, [this] {
    const QPoint at = QCursor::pos();
    mnuObjectClick();
    FmnuObject->popup(at);
  });
  FlstTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click on empty tree space falls back to the current item, which may itself be null;
  // popTreePopup handles null.
  connect(FlstTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QTreeWidgetItem* n = FlstTree->itemAt(p);
    if (!n) n = FlstTree->currentItem();
    popTreePopup(n);
    FpopTree->popup(FlstTree->viewport()->mapToGlobal(p));
  });
  connect(FlstObject, &QAbstractItemView::doubleClicked, this, [this] { runActionOA([this] { actOpenExecute(-1); }); });
  connect(FlstObject, &QAbstractItemView::clicked, this, [this] { mnuObjectClick(); });
  // Only a rename started by actRenameExecute sets FEditingOldName, so other caption changes are
  // ignored, as is an edit that leaves the text unchanged.
  FlstObject->Model()->OnCaptionEdited = [this](int row, const QString& text) {
    if (FEditingOldName.isNull() || text == FEditingOldName) return;
    runActionOA([this, row, text] { lstObjectEdited(row, text); });
  };
  // Whether the edit was committed or cancelled, closing the editor ends the rename state and
  // leaves no row editable.
  connect(FlstObject->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    FEditingOldName = QString();
    FlstObject->Model()->SetEditableRow(-1);
  });
  FlstObject->installEventFilter(this);
  // With no edit triggers, a caption becomes editable only through EditCaption in
  // actRenameExecute.
  FlstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FcmbFind->installEventFilter(this);

  // Started and stopped by SetOptionKeepAlive; it stops itself once the connection is gone.
  FtmrConnect = new QTimer(this);
  FtmrConnect->setObjectName(QStringLiteral("tmrConnect"));
  connect(FtmrConnect, &QTimer::timeout, this, [this] { tmrConnectTimer(); });
}

bool TfrmObject::eventFilter(QObject* o, QEvent* e) {
  // The list's copy and paste share their keys with the main window's edit
  // actions; two shortcuts on one key would both stay silent, so the list
  // takes those keys itself and runs its own action.
  if (o == FlstObject && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
      FEditingOldName.isNull()) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The key and its modifiers form one sequence, so Ctrl+C compares equal to the action's Ctrl+C
    // shortcut.
    const QKeySequence pressed(k->keyCombination());
    for (const char* name : {"actCopy", "actPaste"}) {
      QAction* a = Action(QString::fromLatin1(name));
      // An empty shortcut never matches, so after the find box has cleared them these keys pass
      // through untouched.
      if (!a || a->shortcut().isEmpty() || a->shortcut() != pressed) continue;
      // Accepting ShortcutOverride makes the key arrive here as a KeyPress instead of a shortcut;
      // the action fires only on KeyPress, and a disabled action still swallows the key.
      e->accept();
      if (e->type() == QEvent::KeyPress && a->isEnabled()) a->trigger();
      return true;
    }
  }
  if (o == FlstObject && e->type() == QEvent::KeyPress) {
    bool handled = false;
    // Keys listKeyPress leaves unhandled go on to the base class.
    listKeyPress(static_cast<QKeyEvent*>(e), &handled);
    if (handled) return true;
  }
  if (o == FcmbFind && e->type() == QEvent::FocusIn) {
    // The find box's Ctrl+C and Ctrl+V are its own.
    Action(QStringLiteral("actCopy"))->setShortcut(QKeySequence());
    Action(QStringLiteral("actPaste"))->setShortcut(QKeySequence());
  }
  if (o == FlstObject && e->type() == QEvent::FocusIn) {
    QAction* copy = Action(QStringLiteral("actCopy"));
    QAction* paste = Action(QStringLiteral("actPaste"));
    // Restores only when both are empty, that is after the find box cleared them, using the main
    // window's current keys or Ctrl+C and Ctrl+V when that window or its actions are absent.
    if (copy->shortcut().isEmpty() && paste->shortcut().isEmpty()) {
      TfrmMain* m = frmMain();
      QAction* mc = m ? m->Action(QStringLiteral("actEditCopy")) : nullptr;
      QAction* mp = m ? m->Action(QStringLiteral("actEditPaste")) : nullptr;
      copy->setShortcut(mc ? mc->shortcut() : QKeySequence(Qt::CTRL | Qt::Key_C));
      paste->setShortcut(mp ? mp->shortcut() : QKeySequence(Qt::CTRL | Qt::Key_V));
    }
  }
  return QWidget::eventFilter(o, e);
}

void TfrmObject::listKeyPress(QKeyEvent* e, bool* handled) {
  // F2 is tested before the editing check, and it is consumed only when there is a current row or
  // a selection; otherwise the key goes on.
  if (e->key() == Qt::Key_F2) {
    if (FlstObject->CurrentRow() >= 0 || FlstObject->SelectedCount() > 0) {
      runActionOA([this] { actRenameExecute(); });
      *handled = true;
    }
    return;
  }
  if (!FEditingOldName.isNull()) return;  // the caption is being edited
  // Enter passes -1, so actOpenExecute uses the configured default open mode.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    runActionOA([this] { actOpenExecute(-1); });
    *handled = true;
  } else if (e->key() == Qt::Key_Delete) {
    runActionOA([this] { actDeleteExecute(); });
    *handled = true;
  }
}

// --- availability ------------------------------------------------------------------

void TfrmObject::mnuObjectClick() {
  QTreeWidgetItem* node = FlstTree->currentItem();
  const int treeSort = FbtnTree2->isChecked() ? 1 : 0;
  QAction* actNew = Action(QStringLiteral("actNew"));
  // A type node is a level-2 item in the first tree arrangement and any non-root item in the
  // second; there the type submenu hides and actNew creates that node's type. Example: first
  // arrangement, level-1 node, so the submenu shows and actNew hides.
  const bool typeNode = node && ((treeSort == 0 && levelOfNodeOA(node) == 2) || (treeSort == 1 && levelOfNodeOA(node) > 0));
  FmnuNew1->menuAction()->setVisible(!typeNode);
  actNew->setVisible(typeNode);
  if (typeNode) actNew->setData(imageOfOA(node));
  // FDBVer is compared with fixed thresholds; below them these type actions stay disabled.
  for (const char* n : {"actNewJavaS", "actNewJavaC", "actNewJavaR"}) Action(QString::fromLatin1(n))->setEnabled(FDBVer >= 80100);
  for (const char* n : {"actNewType", "actNewTypeB", "actNewLibrary", "actNewConst"})
    Action(QString::fromLatin1(n))->setEnabled(FDBVer >= 80000);
  const bool any = FlstObject->SelectedCount() > 0;
  for (const char* n : {"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actExec",
                        "actCompile", "actScript", "actPrint", "actSynonym", "actCross", "actMatrix", "actGrant",
                        "actAnalyze", "actCopy", "actDelete", "actExport", "actLoad", "actAddWorkSpace"})
    Action(QString::fromLatin1(n))->setEnabled(any);
  if (TfrmMain* m = frmMain()) {
    // Copied each time the menu opens, so the list's copy and paste follow the user's key
    // settings.
    if (QAction* mc = m->Action(QStringLiteral("actEditCopy"))) Action(QStringLiteral("actCopy"))->setShortcut(mc->shortcut());
    if (QAction* mp = m->Action(QStringLiteral("actEditPaste"))) Action(QStringLiteral("actPaste"))->setShortcut(mp->shortcut());
  }
  Action(QStringLiteral("actPaste"))->setEnabled(!CopiedObjects().isEmpty());
  int cur = FlstObject->CurrentRow();
  // The rename target is the current row when it is selected, else the first selected row, else
  // -1. Example: current row 4 unselected, rows 2 and 7 selected, so cur becomes 2.
  if (cur >= 0 && !FlstObject->IsRowSelected(cur)) cur = any ? FlstObject->NextSelectedRow(-1) : -1;
  Action(QStringLiteral("actRename"))->setEnabled(cur >= 0 && lstObjectEditing(cur));
  FmnuReport->menuAction()->setEnabled(!FmnuReport->isEmpty() && any);
  FmnuCommand->menuAction()->setEnabled(!FmnuCommand->isEmpty());
  Action(QStringLiteral("actExportdp"))->setEnabled(any && FDBVer >= 100000);
  const int nodeImage = imageOfOA(node);
  Action(QStringLiteral("actConstEnable"))->setVisible(nodeImage == otConstraint);
  Action(QStringLiteral("actConstDisable"))->setVisible(nodeImage == otConstraint);
  const bool monitoring = any && FDBVer >= 90000 && nodeImage == otIndex;
  Action(QStringLiteral("actIndexMonitoring"))->setVisible(monitoring);
  Action(QStringLiteral("actIndexNoMonitoring"))->setVisible(monitoring);
  const int curType = FlstObject->RowImage(cur);
  // Relies on the type codes from otProcedure to otTrigger being contiguous.
  Action(QStringLiteral("actComment"))->setEnabled(cur >= 0 && curType >= otProcedure && curType <= otTrigger);
  Action(QStringLiteral("actIndexFragment"))
      ->setEnabled(any && FbtnShowFragment->isEnabled() && FbtnShowFragment->isChecked());
}

void TfrmObject::popTreePopup(QTreeWidgetItem* node) {
  // FRSelected is what the logon and tree export triggers read later, so it must be set before the
  // popup opens.
  FRSelected = node;
  const int treeSort = FbtnTree2->isChecked() ? 1 : 0;
  QAction* actNew = Action(QStringLiteral("actNew"));
  const bool typeNode = node && ((treeSort == 0 && levelOfNodeOA(node) == 2) || (treeSort == 1 && levelOfNodeOA(node) > 0));
  actNew->setVisible(typeNode);
  if (typeNode) actNew->setData(imageOfOA(node));
  const int image = imageOfOA(node);
  // Image 1 shows the database tools; images 2 and 3 show logon and its separator; images 1 to 3
  // show the two exports, the DataPump one also needing FDBVer of at least 100000.
  const bool user = image == 2 || image == 3;
  Action(QStringLiteral("actLogon"))->setVisible(user);
  Action(QStringLiteral("mnuTB1"))->setVisible(user);
  for (const char* n : {"actUser", "actStorage", "actSession", "actLock", "actJob", "actDatabase"})
    Action(QString::fromLatin1(n))->setVisible(image == 1);
  const bool exp = image == 1 || user;
  Action(QStringLiteral("actDBExport"))->setVisible(exp);
  Action(QStringLiteral("actDBExportdp"))->setVisible(exp);
  Action(QStringLiteral("actDBExportdp"))->setEnabled(exp && FDBVer >= 100000);
}

// --- the selection loop ---------------------------------------------------------------

QList<int> TfrmObject::selectedEntries() const { return FlstObject->SelectedRows(); }

int TfrmObject::nextSelected(int after) const { return FlstObject->NextSelectedRow(after); }

// Returns false only when Escape stops it, true otherwise, even with nothing selected. Each
// processed row is deselected, which is how nextSelected moves on; a row whose process throws
// stays selected, and the guard still restores the flag and message.
bool TfrmObject::selectionLoop(const std::function<void(int row)>& process, bool scroll) {
  int it = nextSelected(-1);
  if (it < 0) return true;
  ui::WaitCursor wait;
  // The total is fixed at the start: with 3 rows selected the messages run 1 of 3, 2 of 3, 3 of 3.
  const int total = SelectedObjectCount();
  FListChangeAttached = false;
  struct Restore {
    TfrmObject* w;
    ~Restore() {
      w->FListChangeAttached = true;
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } restore{this};
  int count = 0;
  // The row-count bound stops the loop if process has removed rows.
  while (it >= 0 && it < FlstObject->RowCount()) {
    if (ui::IsEscapePressed()) return false;
    ++count;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(count, total);
    if (scroll) FlstObject->ScrollToRow(it);
    process(it);
    FlstObject->SetRowSelected(it, false);
    it = nextSelected(it);
  }
  return true;
}

// Each line is column 1, a dot, then column 0, both trimmed, ending in CRLF; unlike selectionLoop
// it leaves the selection as it is.
QString TfrmObject::SelectedItemList() const {
  QString out;
  for (int row : selectedEntries())
    out += FlstObject->RowText(row, 1).trimmed() + QLatin1Char('.') + FlstObject->RowText(row, 0).trimmed() +
           QStringLiteral("\r\n");
  return out;
}

// --- open, new, run, recompile, synonyms, cross-references, print -------------------------------

void TfrmObject::openRow(int row, int mode, int top) {
  const ObjectListItem o = FlstObject->RowObject(row);
  OpenObject(o.ObjectType, o.Schema, o.ObjectName, mode, false, top);
}

void TfrmObject::actOpenExecute(int openMode) {
  // A negative mode means the configured default open mode.
  const int mode = openMode < 0 ? int(kxOption.OpenMode) : openMode;
  selectionLoop([&](int row) { openRow(row, mode, 0); }, false);
}

void TfrmObject::actOpenDataTopExecute() {
  if (SelectedObjectCount() == 0) return;
  QString value = QString::number(kxOption.DefTopRecord);
  bool makeDefault = false;
  TInputEditKind kind;
  kind.IsNumber = true;
  if (!InputQueryWithChecks(Action(QStringLiteral("actOpenDataTop"))->text(), QStringLiteral("レコード件数"), value,
                            {{QStringLiteral("既定値にする"), &makeDefault}}, kind))
    return;
  // An empty answer counts as 0, as does text toInt cannot read; only a positive count is saved as
  // the default.
  if (value.trimmed().isEmpty()) value = QStringLiteral("0");
  const int top = value.trimmed().toInt();
  if (makeDefault && top > 0) kxOption.DefTopRecord = top;
  selectionLoop([&](int row) { openRow(row, omData, top); }, false);
}

void TfrmObject::actNewExecute(int objectType) {
  // A new object opens in definition mode in the login user's schema with no name yet.
  OpenObject(objectType, UserName(), QString(), omDefine, false, 0);
}

void TfrmObject::actExecExecute() {
  selectionLoop(
      [&](int row) {
        const ObjectListItem o = FlstObject->RowObject(row);
        // Only types from otProcedure to otPackageBody are run; other rows are simply deselected
        // by the loop.
        if (o.ObjectType >= otProcedure && o.ObjectType <= otPackageBody)
          app::RunExecProc(this, o.Schema, o.ObjectName, o.ObjectType);
      },
      true);
}

void TfrmObject::actCompileExecute() {
  if (SelectedObjectCount() == 0) return;
  if (AppMessageBox(QStringLiteral("オブジェクトを再コンパイルしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // The status text in column 3 is cleared after a successful recompile only when that column's
  // caption matches.
  const bool statusColumn = FlstObject->ColumnCount() > 3 && FlstObject->ColumnCaption(3) == QLatin1String("状態");
  auto invalid = [this](int row) {
    // Binds owner from column 1, name from column 0 and type from column 2; a missing ALL_OBJECTS
    // row counts as invalid, so the object still gets a compile attempt.
    db::Query& q = OpenSQL(QStringLiteral("SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = "
                                          ":NAME AND OBJECT_TYPE = :TYPE"),
                           QStringList{FlstObject->RowText(row, 1), FlstObject->RowText(row, 0),
                                       FlstObject->RowText(row, 2)});
    const bool bad = q.eof() || q.field(0).asString() == QLatin1String("INVALID");
    q.close();
    return bad;
  };
  // Closes both spare queries when the method leaves, normally or by exception.
  struct CloseSpare {
    TfrmObject* w;
    ~CloseSpare() {
      w->FqrySQL1->close();
      w->FqrySQL2->close();
    }
  } closeSpare{this};
  selectionLoop(
      [&](int row) {
        // Rows already valid only get their status cleared and are not recompiled.
        if (!invalid(row)) {
          FlstObject->SetRowText(row, 3, QString());
          return;
        }
        const ObjectListItem o = FlstObject->RowObject(row);
        const QString sql = objact::BuildCompileStatement(o.ObjectType, o.Schema, o.ObjectName, FDBVer);
        // An empty statement means the builder has none for the type, and nothing is executed.
        if (!sql.isEmpty()) ExecuteSQL(sql);
        // Rows still invalid after the statement keep their status text.
        if (statusColumn && !invalid(row)) FlstObject->SetRowText(row, 3, QString());
      },
      true);
  AppMessageBox(QStringLiteral("オブジェクトが再コンパイルされました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  // The main window reloads after the summary box is closed.
  if (TfrmMain* m = frmMain()) m->mnuReloadClick();
}

void TfrmObject::actSynonymExecute() {
  static const QList<int> kinds = {otTable, otView, otProcedure, otFunction, otPackage, otType, otSequence, otSynonym, otMView};
  selectionLoop(
      [&](int row) {
        // Rows of other types are just deselected; column 2 is passed to the tool as its text.
        if (!kinds.contains(FlstObject->RowImage(row))) return;
        ObjectListToolCall c;
        c.owner = this;
        c.items << FlstObject->RowObject(row);
        c.text = FlstObject->RowText(row, 2);
        RunObjectListTool(QStringLiteral("actSynonym"), c);
      },
      false);
}

void TfrmObject::actCrossExecute() {
  static const QList<int> kinds = {otTable, otTablePartition, otView, otJavaSource, otProcedure, otFunction,
                                   otPackage, otPackageBody, otType, otTypeBody, otTrigger, otSequence};
  selectionLoop(
      [&](int row) {
        // Rows of other types are deselected without opening anything.
        if (!kinds.contains(FlstObject->RowImage(row))) return;
        openRow(row, omCross, 0);
      },
      true);
}

void TfrmObject::actPrintExecute() {
  // The print window calls PrintObjectScripts when it needs the scripts.
  TfrmPrint::ShowWindow(QStringLiteral("選択したオブジェクト"), [this] { PrintObjectScripts(); });
}

void TfrmObject::actAddWorkSpaceExecute() {
  const QList<int> sel = selectedEntries();
  if (sel.isEmpty()) return;
  // The connect string is "user @ database" and is part of the duplicate test below.
  const QString connect = UserName() + QStringLiteral(" @ ") + DatabaseName();
  bool added = false;
  for (int row : sel) {
    const ObjectListItem o = FlstObject->RowObject(row);
    TkxWorkSpace w;
    w.ObjectType = o.ObjectType;
    w.ObjectName = o.ObjectName;
    w.Schema = o.Schema;
    w.Connect = connect;
    bool exists = false;
    // An entry counts as present only when type, name, schema and connect string all match.
    for (const TkxWorkSpace& e : WorkSpace)
      exists = exists || (e.ObjectType == w.ObjectType && e.ObjectName == w.ObjectName && e.Schema == w.Schema &&
                          e.Connect == w.Connect);
    if (exists) continue;
    w.Title = w.ObjectName + QStringLiteral(" (") + w.Schema + QStringLiteral(")");
    WorkSpace.append(w);
    added = true;
  }
  // The workspace is saved and shown only when at least one entry was added.
  if (added) {
    SaveWorkSpace();
    if (TfrmMain* m = frmMain()) m->ShowWorkSpace(nullptr);
  }
}

// --- drop and rename -----------------------------------------------------------------

void TfrmObject::actDeleteExecute() {
  const QList<int> all = selectedEntries();
  if (all.isEmpty()) return;
  // Each option is offered when at least one selected entry has the matching type; PURGE also
  // needs FDBVer of at least 100000.
  bool offerTables = false, offerCascade = false, offerForce = false, offerPurge = false;
  for (int row : all) {
    const int t = FlstObject->RowImage(row);
    offerTables = offerTables || t == otCluster;
    offerCascade = offerCascade || t == otTable || t == otCluster;
    offerForce = offerForce || t == otType;
    offerPurge = offerPurge || (t == otTable && FDBVer >= 100000);
  }
  objact::DropOptions o;
  bool delErr = kxOption.DelErr;
  TCheckList checks;
  // The ignore-errors choice is offered, and saved back, only for more than one entry, and it is
  // saved even when the answer is No.
  if (all.size() > 1) checks << TCheckItem{QStringLiteral("削除時のエラーを無視する"), &delErr};
  if (offerTables) checks << TCheckItem{QStringLiteral("INCLUDING TABLES オプション"), &o.includingTables};
  if (offerCascade) checks << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &o.cascadeConstraints};
  if (offerForce) checks << TCheckItem{QStringLiteral("FORCE オプション"), &o.force};
  if (offerPurge) checks << TCheckItem{QStringLiteral("PURGE オプション"), &o.purge};
  const int answer = MessageBoxWithChecks(QStringLiteral("オブジェクトを削除しますか？"),
                                          ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, checks);
  if (all.size() > 1) kxOption.DelErr = delErr;
  if (answer != ui::IDYES) return;

  ui::WaitCursor wait;
  FListChangeAttached = false;
  struct Restore {
    TfrmObject* w;
    ~Restore() {
      w->FListChangeAttached = true;
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } restore{this};
  // A constraint's table name is read from column 7 when the current tree node is a root, or level
  // 1 with FbtnTree1 checked, and from column 4 otherwise.
  const bool constraintListOfAll = [&] {
    QTreeWidgetItem* n = FlstTree->currentItem();
    const int level = levelOfNodeOA(n);
    return n && (level == 0 || (level == 1 && FbtnTree1->isChecked()));
  }();
  const QString login = UnquoteName(UserName());
  QStringList failures;  // the errors the switch let pass in the last pass
  QStringList skipped;   // entries no statement drops
  bool incomplete = false;
  // Passes repeat while entries stay selected and the last pass changed their number. Example: 5
  // selected, 2 fail with errors ignored, so a second pass retries those 2; if both fail again, 2
  // equals passStart and the loop ends.
  int passStart = SelectedObjectCount();
  int total = passStart;
  int count = 0;
  int it = nextSelected(-1);
  bool stopped = false;
  while (it >= 0 && !stopped) {
    if (ui::IsEscapePressed()) break;
    ++count;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(count, total);
    FlstObject->ScrollToRow(it);
    const ObjectListItem obj = FlstObject->RowObject(it);
    const int t = obj.ObjectType;
    const QString table = t == otConstraint ? FlstObject->RowText(it, constraintListOfAll ? 7 : 4) : QString();
    const objact::DropStatement d = objact::BuildDropStatement(t, obj.Schema, obj.ObjectName, table, o, login);
    // Forward only: entries that failed stay selected for the next pass.
    int next = FlstObject->NextSelectedRow(it);
    // Guards against a wrap back to an earlier row, which would repeat entries within one pass.
    if (next <= it) next = -1;
    // Another user's database link ends the whole delete and suppresses the success message.
    if (d.kind == objact::DropKind::OtherUsersLink) {
      AppMessageBox(QStringLiteral("他ユーザー所有のデータベースリンクは変更できません。"), ui::MB_OK | ui::MB_ICONWARNING);
      incomplete = true;
      break;
    }
    bool remove = false;
    if (d.kind == objact::DropKind::NoStatement) {
      // Nothing drops it: it stays, selected, and is named at the end.
      skipped << obj.ObjectName;
      FlstObject->SetRowSelected(it, false);
    } else {
      try {
        if (d.binds.isEmpty()) ExecuteSQL(d.sql);
        else ExecuteSQL(d.sql, d.binds);
        remove = true;
      } catch (const db::EDbError& e) {
        // An object already gone counts as removed, so its row still leaves the list.
        if (objact::IsObjectGoneError(e.message())) {
          remove = true;
        } else if (SelectedObjectCount() != 1 && kxOption.DelErr) {
          failures << obj.ObjectName + QStringLiteral(": ") + e.message();
        } else {
          throw;
        }
      }
    }
    if (remove) {
      FlstObject->RemoveRow(it);
      // Removing a row shifts the later rows up: it 3 and next 5 become next 4.
      if (next > it) --next;
    }
    it = next;
    if (it < 0) {
      const int left = SelectedObjectCount();
      if (left > 0 && left != passStart) {
        passStart = left;
        total = left;
        count = 0;
        // Only the last pass's errors are reported, but the skipped names are kept across passes.
        failures.clear();
        it = nextSelected(-1);
      }
    }
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  // Success is reported only when every selected object went.
  failures << skipped;
  // Skipped names join the failures, so they suppress the success box and appear in the warning.
  if (!incomplete && SelectedObjectCount() == 0 && failures.isEmpty())
    AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  else if (!failures.isEmpty())
    AppMessageBox(QStringLiteral("削除できなかったオブジェクトがあります。\r\n") + failures.join(QStringLiteral("\r\n")),
                  ui::MB_OK | ui::MB_ICONWARNING);
}

bool TfrmObject::lstObjectEditing(int row) const {
  // Only renameable types whose owner in column 1 equals the unquoted login user can be renamed.
  return row >= 0 && row < FlstObject->RowCount() && objact::IsRenameableType(FlstObject->RowImage(row)) &&
         FlstObject->RowText(row, 1) == UnquoteName(UserName());
}

void TfrmObject::actRenameExecute() {
  int row = FlstObject->CurrentRow();
  if (row < 0 || !FlstObject->IsRowSelected(row)) row = nextSelected(-1);
  if (row < 0 || !lstObjectEditing(row)) return;
  // A non-null old name marks a rename in progress; eventFilter and listKeyPress leave the list's
  // keys alone while it is set.
  FEditingOldName = FlstObject->RowText(row, 0);
  FlstObject->EditCaption(row);
}

void TfrmObject::lstObjectEdited(int row, const QString& newText) {
  const QString oldName = FEditingOldName;
  FEditingOldName = QString();
  FlstObject->Model()->SetEditableRow(-1);
  // The new name is upper-cased unless UseLowerName is set, and it is shown before the statement
  // runs.
  const QString name = kxOption.UseLowerName ? newText : newText.toUpper();
  FlstObject->SetRowText(row, 0, name);
  // No statement runs when the normalised name equals the old one, such as typing "emp" for "EMP"
  // with the option off.
  if (name == oldName) return;
  try {
    ExecuteSQL(objact::BuildRenameStatement(oldName, name));
  } catch (...) {
    // On any failure the old caption returns and the exception goes on to runActionOA.
    FlstObject->SetRowText(row, 0, oldName);
    throw;
  }
}

// --- keep-alive, shortcuts, trace files ----------------------------------------------------

void TfrmObject::SetOptionKeepAlive() {
  // Before buildActions has created the timer this does nothing.
  if (!FtmrConnect) return;
  if (kxOption.KeepAliveEnabled) {
    // The option is in seconds with a floor of 1: 0 or less gives 1000 ms, 60 gives 60000 ms.
    FtmrConnect->start(std::max(1, kxOption.KeepAliveInterval) * 1000);
  } else {
    FtmrConnect->stop();
  }
}

void TfrmObject::tmrConnectTimer() {
  if (!FdbsMain || !FdbsMain->connected()) {
    // Once stopped here, the timer runs again only when SetOptionKeepAlive is called.
    FtmrConnect->stop();
    return;
  }
  // a session serving a call is alive
  if (FdbsMain->callRunning()) return;
  // Keeping the machine from standby has no portable call here; the ping
  // alone keeps the session.
  db::Query& q = *FqryKeepAlive;
  // Ping errors are swallowed and the query is closed again with its own errors ignored, so a
  // failed ping never shows a message.
  try {
    q.close();
    q.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
    q.open();
    q.close();
  } catch (...) {
    try {
      q.close();
    } catch (...) {
    }
  }
}

void TfrmObject::SetShortCut() {
  TfrmMain* m = frmMain();
  if (!m) return;
  // Pairs this window's action with the main window's action; the list's delete takes
  // actEditDelete, and a pair missing either side is left unchanged.
  static const char* pairs[][2] = {
      {"actNew", "actNew"},           {"actDelete", "actEditDelete"}, {"actOpen", "actOpen"},
      {"actRename", "actRename"},     {"actOpenDefine", "actOpenDefine"}, {"actOpenSource", "actOpenSource"},
      {"actOpenData", "actOpenData"}, {"actOpenDataTop", "actOpenDataTop"}, {"actExec", "actExec"},
      {"actCompile", "actCompile"},   {"actScript", "actScript"},     {"actPrint", "actPrint"},
      {"actSynonym", "actSynonym"},   {"actCross", "actCross"},       {"actMatrix", "actMatrix"},
      {"actGrant", "actGrant"},       {"actAnalyze", "actAnalyze"},   {"actComment", "actComment"},
      {"actGrep", "actGrep"},         {"actExport", "actExport"},     {"actExportdp", "actExportdp"},
      {"actLoad", "actLoad"}};
  for (const auto& p : pairs) {
    QAction* mine = Action(QString::fromLatin1(p[0]));
    QAction* theirs = m->Action(QString::fromLatin1(p[1]));
    if (mine && theirs) mine->setShortcut(theirs->shortcut());
  }
}

QString TfrmObject::GetTraceFileName(int SID, int Serial) {
  QString folder;
  // Entries have the form "database=folder"; the last one matching this database wins, and entries
  // with no "=" or one at position 0 are ignored.
  for (const QString& pair : TrcOption.Path) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0 && pair.left(eq) == DatabaseName()) folder = pair.mid(eq + 1);
  }
  QString dbName;
  {
    db::Query& q = OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'"));
    if (!q.eof()) dbName = q.field(0).asString();
    q.close();
  }
  QString name;
  {
    db::Query& q = OpenSQL(QStringLiteral("SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND "
                                          "B.SID = :SID AND B.SERIAL# = :SERIAL"),
                           QStringList{QString::number(SID), QString::number(Serial)});
    // With no matching session the base name stays empty, and the result is the folder followed by
    // ".trc".
    if (!q.eof()) name = objact::TraceFileBaseName(dbName, q.field(0).asString(), FDBVer);
    q.close();
  }
  // The folder and name are joined with no separator added, so the folder text needs its own
  // trailing one.
  return folder + name + QStringLiteral(".trc");
}

}  // namespace kx
