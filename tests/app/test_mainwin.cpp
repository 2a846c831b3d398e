#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "app/apphooks.h"
#include "app/kxforms.h"
#include "app/mainwin.h"
#include "app/mainwin_p.h"
#include "app/workspacepane.h"
#include "common/kxoption.h"
#include "fake_objectlist.h"
#include "platform/registry/registry.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::FakeObjectList;
using test::Responder;

class MainWin : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<test::FreshStore>();
    // Every command's window counts as built, so the enabling rules show;
    // commands without one are greyed (tested on their own).
    QStringList all = app::OpenerActions();
    all << QStringLiteral("actHelp") << QStringLiteral("mnuNewFeatures");
    for (const QString& n : all)
      if (!app::HasOpener(n)) {
        app::RegisterOpener(n, [](IObjectListWindow*) {});
        stubbed << n;
      }
    main = std::make_unique<TfrmMain>();
  }
  void TearDown() override {
    main.reset();
    lists.clear();
    store.reset();
    for (const QString& n : stubbed) app::UnregisterOpener(n);
  }
  QStringList stubbed;
  FakeObjectList* connect(QString user, QString db, int ver = 190000, int verEx = 19000000, int type = 0,
                          int acs = 0) {
    auto l = std::make_unique<FakeObjectList>(user, db, ver, verEx, type, acs);
    FakeObjectList* p = l.get();
    lists.push_back(std::move(l));
    const int i = main->AddConnection(p);
    main->SetConnectionIndex(i);
    main->cmbDBNameChange();
    return p;
  }
  bool enabled(const char* name) {
    QAction* a = main->Action(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a && a->isEnabled();
  }

  std::unique_ptr<test::FreshStore> store;
  std::unique_ptr<TfrmMain> main;
  std::vector<std::unique_ptr<FakeObjectList>> lists;
};

TEST_F(MainWin, ActionsCarryTheirCaptionsAndShortcuts) {
  const struct {
    const char* name;
    const char* caption;
    const char* shortcut;
  } rows[] = {
      {"actDBCommit", "コミット(&C)", ""},
      {"actDBLogon", "データベース接続(&L)", ""},
      {"actFileExit", "終了(&X)", ""},
      {"actViewSQL", "SQL実行(&S)", "Ctrl+S"},
      {"actViewField", "表・列", "Ctrl+T"},
      {"actViewTemplate", "SQLテンプレート", "Ctrl+J"},
      {"actAdminCDB", "コンテナDB情報(&C)", ""},
      {"actAdminExportdp", "エクスポート DataPump(&F)", ""},
      {"actToolOption", "オプション(&P)...", ""},
      {"actWindowTileH", "上下に並べて表示(&H)", ""},
      {"actHelpAbout", "バージョン情報(&A)...", ""},
      {"actEditUndo", "元に戻す(&U)", "Ctrl+Z"},
      {"actEditRedo", "やり直し(&R)", "Ctrl+Y"},
      {"actEditCut", "切り取り(&T)", "Ctrl+X"},
      {"actEditCopy", "コピー(&C)", "Ctrl+C"},
      {"actEditPaste", "貼り付け(&P)", "Ctrl+V"},
      {"actEditSelectAll", "すべて選択(&L)", "Ctrl+A"},
      {"actEditFind", "検索(&F)", "Ctrl+F"},
      {"actEditFindNext", "次を検索(&S)", "F3"},
      {"actEditFindPrev", "前を検索(&P)", "Shift+F3"},
      {"actEditReplace", "置換(&E)...", "Ctrl+R"},
      {"actEditJump", "行ジャンプ(&J)...", "Ctrl+G"},
      {"actEditIndentF", "インデント", "Ctrl+Shift+I"},
      {"actEditIndentR", "逆インデント", "Ctrl+Shift+U"},
      {"actEditComment", "コメント挿入/削除", "Ctrl+-"},
      {"actEditMacroExec", "キーマクロ実行", "Ctrl+Shift+L"},
      {"actEditJumpDefine", "定義情報ジャンプ", "Ctrl+O"},
      {"actDelete", "削除(&D)", "Del"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QAction* a = main->Action(QString::fromLatin1(r.name));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut)));
  }
  EXPECT_EQ(main->Action("actViewSQL")->statusTip(), QStringLiteral("SQL実行画面を開きます。"));
  EXPECT_EQ(main->Action("actDBCommit")->toolTip(), QStringLiteral("COMMIT"));
}

TEST_F(MainWin, EachActiveShortcutIsBoundOnce) {
  QHash<QKeySequence, QStringList> seen;
  for (QAction* a : main->actions())
    if (!a->shortcut().isEmpty()) seen[a->shortcut()] << a->objectName();
  for (auto it = seen.begin(); it != seen.end(); ++it)
    EXPECT_EQ(it.value().size(), 1) << it.key().toString().toStdString() << ": "
                                    << it.value().join(',').toStdString();
  EXPECT_EQ(seen.value(QKeySequence("Ctrl+J")), QStringList{"actViewTemplate"});
  EXPECT_EQ(seen.value(QKeySequence("F5")), QStringList{"mnuReload"});
  // Templates of the object list are not live in the main window.
  EXPECT_FALSE(seen.contains(QKeySequence("Del")));
}

TEST_F(MainWin, MenuBarHoldsTheMenusInOrder) {
  QStringList captions;
  for (QAction* a : main->menuBar()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "管理(&A)", "ツール(&T)",
                                   "ウィンドウ(&W)", "ヘルプ(&H)", "新機能(&N)", "KXトコ(&I)"}));
  QStringList file;
  for (QAction* a : main->d()->mnuFile->actions()) file << (a->isSeparator() ? "-" : a->objectName());
  EXPECT_EQ(file, (QStringList{"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "-", "actFileExit"}));
  // The user-command menu: entries above mnuTB1, then the setup command.
  EXPECT_EQ(main->mnuCommandMenu()->actions().last()->objectName(), QStringLiteral("actToolCommandSetup"));
  EXPECT_EQ(main->mnuReportMenu()->actions().first(), main->mnuTB2());
}

TEST_F(MainWin, EnablingFollowsConnectionVersionKindAndAccessPoint) {
  struct Row {
    const char* what;
    bool connected;
    int ver, verEx, type, acs;
    std::vector<std::pair<const char*, bool>> expect;
  };
  const Row rows[] = {
      {"no connection", false, 0, 0, 0, 0,
       {{"actDBCommit", false}, {"actDBLogoff", false}, {"actViewSQL", false}, {"actViewTemplate", false},
        {"btnNewTable", false}, {"actAdminUser", false}, {"actAdminDustBox", false}, {"actViewSQLCatch", false},
        {"actDBLogon", true}, {"actToolOption", true}, {"actWindowCascade", true}}},
      {"9.2 server", true, 90200, 9020000, 0, 0,
       {{"btnNewTable", true}, {"btnNewJavaS", true}, {"btnNewType", true}, {"btnNewLibrary", true},
        {"actAdminDustBox", false}, {"actAdminCDB", false}, {"actAdminInMemory", false},
        {"actAdminExportdp", false}, {"actAdminImportdp", false}, {"actExportdp", false},
        {"actAdminUser", true}, {"actViewSQLCatch", true}, {"actDBCommit", true}}},
      {"8.0 server", true, 80000, 8000000, 0, 0,
       {{"btnNewJavaS", false}, {"btnNewJavaC", false}, {"btnNewType", true}, {"btnNewTable", true}}},
      {"12.1.0.1 container", true, 120100, 12010001, 2, 0,
       {{"actAdminCDB", true}, {"actAdminInMemory", false}, {"actAdminDustBox", true}, {"actAdminExportdp", true}}},
      {"12.1.0.2 container", true, 120100, 12010002, 2, 0, {{"actAdminCDB", true}, {"actAdminInMemory", true}}},
      {"12.1 pluggable", true, 120100, 12010002, 1, 0, {{"actAdminCDB", false}, {"actAdminInMemory", true}}},
      {"managed cloud", true, 190000, 19000000, 0, 1,
       {{"actViewSQLCatch", false}, {"actViewSQLCRUD", false}, {"actViewSQLMonitor", false}, {"actAdminUser", true}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    main = std::make_unique<TfrmMain>();
    lists.clear();
    if (r.connected) connect("SCOTT", "ORCL", r.ver, r.verEx, r.type, r.acs);
    for (const auto& [name, on] : r.expect) EXPECT_EQ(enabled(name), on) << name;
  }
}

TEST_F(MainWin, IdleRulesDecideMonitorAndStatspack) {
  connect("SCOTT", "ORCL", 180000, 18000000, 0, 1);
  main->UpdateActions();
  EXPECT_FALSE(enabled("actViewSQLMonitor"));
  EXPECT_TRUE(enabled("actAdminStatsPack"));
  main = std::make_unique<TfrmMain>();
  lists.clear();
  connect("SCOTT", "ORCL", 190000, 19000000, 0, 1);
  EXPECT_FALSE(enabled("actViewSQLMonitor"));  // the access point, until the idle rule runs
  main->UpdateActions();
  EXPECT_TRUE(enabled("actViewSQLMonitor"));  // the idle rule ignores the access point
  main = std::make_unique<TfrmMain>();
  lists.clear();
  main->UpdateActions();
  EXPECT_FALSE(enabled("actAdminStatsPack"));
}

TEST_F(MainWin, ClosingTheLastConnectionLeavesAnEmptySelector) {
  FakeObjectList* a = connect("SCOTT", "ORCL");
  EXPECT_EQ(main->cmbDBName()->currentText(), QStringLiteral("SCOTT @ ORCL"));
  main->RemoveConnection(a);
  main->cmbDBNameChange();
  EXPECT_EQ(main->ConnectionCount(), 0);
  EXPECT_EQ(main->CurrentLink(), nullptr);
  EXPECT_FALSE(enabled("actDBCommit"));
  EXPECT_FALSE(enabled("actAdminUser"));
}

TEST_F(MainWin, RemovingAConnectionSelectsTheLastOneLeft) {
  FakeObjectList* a = connect("A", "DB1");
  FakeObjectList* b = connect("B", "DB2");
  FakeObjectList* c = connect("C", "DB3");
  main->RemoveConnection(c);
  EXPECT_EQ(main->CurrentLink(), b);
  main->SetConnectionIndex(0);
  main->RemoveConnection(a);
  EXPECT_EQ(main->CurrentLink(), b);
}

TEST_F(MainWin, GetDBFormMatchesTheKeyExactly) {
  FakeObjectList* a = connect("SCOTT", "ORCL");
  FakeObjectList* b = connect("HR", "PDB1");
  EXPECT_EQ(main->GetDBForm("HR @ PDB1"), b);
  EXPECT_EQ(main->GetDBForm("SCOTT @ ORCL"), a);
  EXPECT_EQ(main->GetDBForm("scott @ ORCL"), nullptr);
  EXPECT_EQ(main->GetDBForm("X @ Y"), nullptr);
}

TEST_F(MainWin, LoopAndRestingMessages) {
  const struct {
    int now, max;
    const char* text;
  } rows[] = {{0, 0, " [ESC]キーを押すと処理を中断"},
              {5, 0, "5件処理中... [ESC]キーを押すと処理を中断"},
              {5, 20, "5 / 20 [ESC]キーを押すと処理を中断"},
              {0, 20, "0 / 20 [ESC]キーを押すと処理を中断"},
              {0, -1, "0件処理中... [ESC]キーを押すと処理を中断"}};
  for (const auto& r : rows) {
    main->SetLoopMessage(r.now, r.max);
    EXPECT_EQ(main->StatusText(2), QString::fromUtf8(r.text)) << r.now << "," << r.max;
  }
  main->SetStatusText(2, "keep");
  main->SetDefMessage();  // no connection: unchanged
  EXPECT_EQ(main->StatusText(2), QStringLiteral("keep"));
  FakeObjectList* l = connect("SCOTT", "ORCL");
  l->objectCount = 120;
  main->SetDefMessage();
  EXPECT_EQ(main->StatusText(2), QStringLiteral("120個のオブジェクトがあります。"));
  l->selectedCount = 3;
  main->SetDefMessage();
  EXPECT_EQ(main->StatusText(2), QStringLiteral("120個中 3個のオブジェクトを選択中。"));
}

class BaseWin : public TkxForm {
  Q_OBJECT
 public:
  explicit BaseWin(QObject* owner) : TkxForm(owner) { InitForm(); }
};
class DerivedWin : public BaseWin {
  Q_OBJECT
 public:
  using BaseWin::BaseWin;
};

TEST_F(MainWin, FindWindowMatchesClassAndExactCaption) {
  main->show();
  auto* w1 = new DerivedWin(main.get());
  w1->setWindowTitle("TABLE - SCOTT.EMP @ ORCL");
  main->AddChildWindow(w1);
  auto* w2 = new BaseWin(main.get());
  w2->setWindowTitle("TABLE - SCOTT.EMP @ ORCL");
  main->AddChildWindow(w2);  // now on top
  EXPECT_EQ(main->FindWindow<BaseWin>("TABLE - scott.EMP @ ORCL", false), nullptr);
  // The one lowest in z-order is found; a base class finds a derived window.
  EXPECT_EQ(main->FindWindow<BaseWin>("TABLE - SCOTT.EMP @ ORCL", false), w1);
  EXPECT_EQ(main->FindWindow<DerivedWin>("TABLE - SCOTT.EMP @ ORCL", false), w1);
  EXPECT_EQ(main->FindWindow<DerivedWin>("other", false), nullptr);
  EXPECT_EQ(main->FindWindow<BaseWin>("TABLE - SCOTT.EMP @ ORCL", true), w1);
  EXPECT_EQ(main->ActiveChild(), w1);
}

TEST_F(MainWin, CommitAndRollbackReportInTheStatusBar) {
  FakeObjectList* l = connect("SCOTT", "ORCL");
  main->Action("actDBCommit")->trigger();
  EXPECT_EQ(l->calls.value(0), QStringLiteral("ExecuteSQL:COMMIT"));
  EXPECT_EQ(main->StatusText(2), QStringLiteral("現行データベース [ SCOTT @ ORCL ] のトランザクションを COMMIT しました。"));
  main->Action("actDBRollback")->trigger();
  EXPECT_EQ(l->calls.value(1), QStringLiteral("ExecuteSQL:ROLLBACK"));
  EXPECT_TRUE(main->StatusText(2).endsWith(QStringLiteral(" ] のトランザクションを ROLLBACK しました。")));
}

TEST_F(MainWin, DataPumpNeedsTheDirectoryPrivilege) {
  FakeObjectList* l = connect("SCOTT", "ORCL", 190000, 19000000);
  int opened = 0;
  app::RegisterOpener("actAdminExportdp", [&](IObjectListWindow*) { ++opened; });
  l->dirGrant = false;
  Responder::instance().message("権限不足により機能を利用できません。");
  main->Action("actAdminExportdp")->trigger();
  EXPECT_EQ(opened, 0);
  l->dirGrant = true;
  main->Action("actAdminExportdp")->trigger();
  EXPECT_EQ(opened, 1);
  app::UnregisterOpener("actAdminExportdp");
}

TEST_F(MainWin, CommandsWhoseWindowIsNotBuiltAreGreyedUntilRegistered) {
  for (const QString& n : stubbed) app::UnregisterOpener(n);
  FakeObjectList* l = connect("SCOTT", "ORCL", 190000, 19000000);
  main->UpdateActions();
  for (const char* n : {"actAdminUser", "actAdminExportdp", "actViewSQL", "actToolOption", "actHelp"})
    EXPECT_FALSE(enabled(n)) << n;
  // The Data Pump command says nothing about privileges when there is no window.
  l->dirGrant = false;
  main->Action("actAdminExportdp")->trigger();
  // Registered later (as other subsystems do at start-up): back to its own rules.
  int opened = 0;
  app::RegisterOpener("actAdminUser", [&](IObjectListWindow*) { ++opened; });
  main->UpdateActions();
  EXPECT_TRUE(enabled("actAdminUser"));
  main->Action("actAdminUser")->trigger();
  EXPECT_EQ(opened, 1);
  app::UnregisterOpener("actAdminUser");
  main->UpdateActions();
  EXPECT_FALSE(enabled("actAdminUser"));
  // Its own rules still hold while registered: no connection, no command.
  app::RegisterOpener("actAdminUser", [](IObjectListWindow*) {});
  main = std::make_unique<TfrmMain>();
  lists.clear();
  main->UpdateActions();
  EXPECT_FALSE(enabled("actAdminUser"));
  app::UnregisterOpener("actAdminUser");
  stubbed.clear();
}

TEST_F(MainWin, CommandsWithoutAConnectionDoNothing) {
  int opened = 0;
  app::RegisterOpener("actAdminSession", [&](IObjectListWindow*) { ++opened; });
  main->Action("actAdminSession")->setEnabled(true);
  main->Action("actAdminSession")->trigger();
  EXPECT_EQ(opened, 0);
  FakeObjectList* l = connect("SCOTT", "ORCL");
  main->Action("actAdminSession")->trigger();
  EXPECT_EQ(opened, 1);
  main->Action("btnNewTable")->trigger();
  EXPECT_EQ(l->calls.last(), QStringLiteral("NewObject:45"));
  app::UnregisterOpener("actAdminSession");
}

TEST_F(MainWin, LogonActionCallsTheLogonWithEmptyArguments) {
  LogonParams got;
  got.Mode = -1;
  auto old = app::SetLogonHandler([&](const LogonParams& p) {
    got = p;
    return false;
  });
  main->Action("actDBLogon")->trigger();
  EXPECT_TRUE(got.UserID.isEmpty());
  EXPECT_EQ(got.Mode, 0);
  EXPECT_FALSE(got.AutoPass);
  app::SetLogonHandler(old);
}

TEST_F(MainWin, CopyWithNothingSelectedKeepsTheClipboard) {
  main->show();
  auto* edit = new QLineEdit(main.get());
  main->statusBar()->addWidget(edit);
  edit->setText("abcdef");
  edit->show();
  edit->setFocus();
  QApplication::setActiveWindow(main.get());
  QApplication::clipboard()->setText("before");
  edit->deselect();
  main->Action("actEditCopy")->trigger();
  main->Action("actEditCut")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(edit->text(), QStringLiteral("abcdef"));
  edit->setSelection(1, 3);
  main->Action("actEditUpperCase")->trigger();
  EXPECT_EQ(edit->text(), QStringLiteral("aBCDef"));
  EXPECT_EQ(edit->selectionStart(), 1);
  EXPECT_EQ(edit->selectedText().size(), 3);
  main->Action("actEditCopy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("BCD"));
}

TEST_F(MainWin, ToolbarResetAskedNoChangesNothing) {
  QAction* reset = main->d()->toolBarItems.value(6);
  main->d()->bar("pnlEdit")->hide();
  Responder::instance().message("ツールバーの位置を初期化します。よろしいですか？", ui::IDNO);
  reset->trigger();
  EXPECT_FALSE(reset->isChecked());
  EXPECT_TRUE(main->d()->bar("pnlEdit")->isHidden());
  Responder::instance().message("ツールバーの位置を初期化します。よろしいですか？", ui::IDYES);
  reset->trigger();
  EXPECT_FALSE(main->d()->bar("pnlEdit")->isHidden());
  // Unchecking 標準 hides the database bar with the selector.
  main->d()->mnuDisplayClick();
  main->d()->toolBarItems.value(1)->trigger();
  EXPECT_TRUE(main->d()->bar("pnlDB")->isHidden());
}

}  // namespace
}  // namespace kx

#include "test_mainwin.moc"
