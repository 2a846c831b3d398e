/*
 * Tests of the main window's stored layout, the workspace pane, the user command and report menus,
 * the information notice and start-up loading. Layout tests close one window to write geometry,
 * pane and bar state under the main-window key, then build another window and call LoadMainLayout
 * to read it back. Other layout tests write bad, oversized or off-screen values straight into the
 * registry first. Workspace tests drop objects per connection and reread the stored list with
 * LoadWorkSpace. Menu tests write command and report definition files into temporary folders and
 * check parsing, order and version rules.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "app/kxinfo.h"
#include "app/mainwin.h"
#include "app/mainwin_p.h"
#include "app/usermenus.h"
#include "app/workspacepane.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "fake_objectlist.h"
#include "platform/registry/registry.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::FakeObjectList;

const QString kMainWindowKey = QStringLiteral("\\Software\\Quellmark\\KXO21\\GUI\\MAIN");

// Each test gets its own store, reset in TearDown so nothing carries into the next test.
class MainLayout : public ::testing::Test {
 protected:
  void SetUp() override { store = std::make_unique<test::FreshStore>(); }
  void TearDown() override { store.reset(); }
  std::unique_ptr<test::FreshStore> store;
};

TEST_F(MainLayout, WindowPaneAndBarsSurviveARestart) {
  {
    TfrmMain m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    m.resize(900, 700);
    m.move(30, 40);
    QTest::qWait(20);
    m.d()->placeWorkSpace(3);  // left
    m.d()->splWorkSpace->setSizes({180, 700});
    m.d()->lstWorkSpace->SetViewStyle(TkxWorkSpacePane::vsReport);
    m.d()->setStatusBarVisible(false);
    m.d()->bar("pnlAdmin")->hide();
    kxOption.DefTopRecord = 777;
    // The close writes the layout and options that the registry reads below and the second window
    // checks.
    m.close();
  }
  kxOption.DefTopRecord = 1;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kMainWindowKey));
  EXPECT_EQ(reg.ReadInteger("WindowState"), 0);
  EXPECT_EQ(reg.ReadInteger("Width"), 900);
  EXPECT_EQ(reg.ReadInteger("WorkSpaceAlign"), 3);
  EXPECT_EQ(reg.ReadInteger("WorkSpaceSize"), 180);
  // A rectangle is stored as 16 bytes of binary data.
  EXPECT_EQ(reg.ReadBinaryData("pnlDBRect").size(), 16);
  EXPECT_FALSE(reg.ReadBool("pnlAdminVisible"));
  reg.CloseKey();

  TfrmMain m2;
  // Building the window alone loads the options, before it is shown.
  EXPECT_EQ(kxOption.DefTopRecord, 777);  // options saved on close, loaded at creation
  m2.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m2));
  QTest::qWait(50);  // first activation restores the layout
  // Called again directly so the checks do not depend on when the first activation ran.
  m2.d()->LoadMainLayout();
  EXPECT_EQ(m2.size(), QSize(900, 700));
  // Align 3 puts the pane first in a horizontal splitter.
  EXPECT_EQ(m2.d()->workSpaceAlign, 3);
  EXPECT_EQ(m2.d()->splWorkSpace->orientation(), Qt::Horizontal);
  EXPECT_EQ(m2.d()->splWorkSpace->indexOf(m2.d()->lstWorkSpace), 0);
  EXPECT_EQ(m2.d()->splWorkSpace->sizes().value(0), 180);
  EXPECT_EQ(m2.d()->lstWorkSpace->ViewStyleValue(), TkxWorkSpacePane::vsReport);
  EXPECT_TRUE(m2.d()->stsMain->isHidden());
  EXPECT_FALSE(m2.d()->scrTask->isHidden());
  EXPECT_TRUE(m2.d()->bar("pnlAdmin")->isHidden());
  EXPECT_FALSE(m2.d()->bar("pnlDB")->isHidden());
}

TEST_F(MainLayout, BadValuesCountAsMissing) {
  // Built before the registry writes, so its load of the options cannot erase the bad values
  // written next.
  TfrmMain m;  // loads the options first (an old layout version clears GUI)
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kMainWindowKey, true));
    reg.WriteString("Width", "wide");
    reg.WriteBinaryData("pnlDBRect", QByteArray(40, '\x7f'));  // longer than a rectangle
    reg.WriteString("pnlDBVisible", "yes");
    reg.WriteInteger("WorkSpaceSize", 0);
    reg.WriteInteger("WorkSpaceAlign", 2);
  }
  // The saved string width must be ignored, so this size stays.
  m.resize(800, 600);
  m.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
  m.d()->LoadMainLayout();  // no exception
  EXPECT_EQ(m.width(), 800);
  EXPECT_FALSE(m.d()->bar("pnlDB")->isHidden());
  // With align 2 the pane is the splitter's second widget; a stored size of 0 comes back as 1.
  EXPECT_EQ(m.d()->splWorkSpace->sizes().value(1), 1);  // size 0 gives 1
}

TEST_F(MainLayout, OversizedPaneIsHalfTheClient) {
  TfrmMain m;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kMainWindowKey, true));
    reg.WriteInteger("WorkSpaceAlign", 2);
    reg.WriteInteger("WorkSpaceSize", 5000);
    reg.WriteInteger("Width", 800);
    reg.WriteInteger("Height", 700);
  }
  m.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
  m.d()->LoadMainLayout();
  const int client = m.centralWidget()->height();
  // Align 2 splits by height, and a stored size of 5000 is cut to at most half the client height;
  // with a 600 client the pane lands between 291 and 300.
  EXPECT_LE(m.d()->splWorkSpace->sizes().value(1), client / 2);
  EXPECT_GT(m.d()->splWorkSpace->sizes().value(1), client / 2 - 10);
}

// Same fresh-store setup under another suite name.
class Workspace : public MainLayout {};

TEST_F(Workspace, DropKeepsOneEntryPerObjectAndConnection) {
  TfrmMain m;
  FakeObjectList a("SCOTT", "ORCL");
  FakeObjectList b("HR", "ORCL");
  m.AddConnection(&a);
  m.AddConnection(&b);
  const QList<ObjectListItem> emp{{45, "SCOTT", "EMP"}};
  EXPECT_TRUE(m.d()->lstWorkSpace->DropObjects(a.ConnectionKey(), emp));
  // The same object on the same connection is refused the second time; on another connection it is
  // accepted, so two entries remain.
  EXPECT_FALSE(m.d()->lstWorkSpace->DropObjects(a.ConnectionKey(), emp));
  EXPECT_TRUE(m.d()->lstWorkSpace->DropObjects(b.ConnectionKey(), emp));
  const auto items = m.d()->lstWorkSpace->Items();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].Title, QStringLiteral("EMP (SCOTT)"));
  // Closing a connection hides its entries; they stay stored.
  m.ShowWorkSpace(&b);
  EXPECT_EQ(m.d()->lstWorkSpace->Items().size(), 1);
  // Reloads the stored global list, which still holds both entries although only one is shown.
  LoadWorkSpace();
  EXPECT_EQ(WorkSpace.size(), 2);
}

TEST_F(Workspace, OpenRenameAndDelete) {
  TfrmMain m;
  FakeObjectList a("SCOTT", "ORCL");
  m.AddConnection(&a);
  auto* pane = m.d()->lstWorkSpace;
  pane->DropObjects(a.ConnectionKey(), {{54, "SCOTT", "PKG"}, {45, "SCOTT", "EMP"}});
  ASSERT_EQ(pane->Items().size(), 2);
  // The item order is not assumed; the EMP row is found by name.
  const int emp = pane->Items()[0].ObjectName == "EMP" ? 0 : 1;
  pane->SelectRows({emp});
  pane->UpdatePopup();
  auto find = [&](const char* n) {
    for (QAction* x : pane->popWorkSpace()->findChildren<QAction*>())
      if (x->objectName() == QLatin1String(n)) return x;
    return static_cast<QAction*>(nullptr);
  };
  // The two popup items are enabled for opposite entries, so each selection turns on exactly one
  // of them.
  EXPECT_FALSE(find("mnuWorkSpaceExec")->isEnabled());
  EXPECT_TRUE(find("mnuWorkSpaceOpenData")->isEnabled());
  pane->SelectRows({1 - emp});
  pane->UpdatePopup();
  EXPECT_TRUE(find("mnuWorkSpaceExec")->isEnabled());
  EXPECT_FALSE(find("mnuWorkSpaceOpenData")->isEnabled());

  pane->SelectRows({emp});
  pane->OpenSelected(omSource);
  EXPECT_EQ(a.calls.last(), QStringLiteral("OpenObject:45:SCOTT:EMP:1:1:0"));

  // A record count asked per entry; Cancel stops the rest.
  pane->SelectRows({0, 1});
  const int before = a.calls.size();
  // The first prompt is answered 50 and the second is cancelled, so only one open happens and its
  // call ends with the count 50.
  test::Responder::instance().input("レコード件数", "50").input("レコード件数", "", false);
  pane->OpenSelectedDataTop();
  EXPECT_EQ(a.calls.size(), before + 1);
  EXPECT_TRUE(a.calls.last().endsWith(":2:1:50"));

  // Renaming an entry writes the new title to the store, as the reload shows.
  pane->Edited(emp, "My table");
  LoadWorkSpace();
  bool renamed = false;
  for (const TkxWorkSpace& w : WorkSpace) renamed |= w.Title == "My table" && w.ObjectName == "EMP";
  EXPECT_TRUE(renamed);

  m.ShowWorkSpace(nullptr);
  pane->SelectRows({0});
  // Deleting a row removes it from both the pane and the store.
  pane->DeleteSelected();
  EXPECT_EQ(pane->Items().size(), 1);
  LoadWorkSpace();
  EXPECT_EQ(WorkSpace.size(), 1);
}

// Files are read from USERCMD, including the upper-case .CMD. The unsupported version 3 and the
// non-XML file give defaults of 0. In the result, A and B, which tie at SEQ 1, end up reversed, so
// the SEQ pass does not keep name order.
TEST(UserMenus, CommandsSortByNameThenBySeq) {
  test::FreshStore store;
  const QString folder = test::tempRoot() + "/menus1/";
  auto cmd = [&](const QString& name, const QString& body) {
    QDir().mkpath(folder + "USERCMD");
    QFile f(folder + "USERCMD/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
  };
  cmd("B.cmd", "<KXDOC KXDOC-VERSION=\"1\"><USERCMD SEQ=\"1\" SHORTCUT=\"16451\"/></KXDOC>");
  cmd("A.cmd", "<KXDOC><USERCMD SEQ=\"1\"/></KXDOC>");
  cmd("C.CMD", "<KXDOC KXDOC-VERSION=\"1\"><USERCMD SEQ=\"0\"/></KXDOC>");
  cmd("D.cmd", "<KXDOC KXDOC-VERSION=\"3\"><USERCMD SEQ=\"5\" SHORTCUT=\"16451\"/></KXDOC>");
  cmd("E.cmd", "not xml");
  const auto list = app::ReadUserCommands(folder);
  QStringList names;
  for (const auto& e : list) names << e.Name;
  // Name sort A B C D E; exchange sort by SEQ (D and E count as 0).
  EXPECT_EQ(names, (QStringList{"C", "D", "E", "B", "A"}));
  for (const auto& e : list) {
    // ShortCutToKey turns the stored shortcut value into the key sequence, checked here against
    // Ctrl+C.
    if (e.Name == "B") { EXPECT_EQ(app::ShortCutToKey(e.ShortCut), QKeySequence("Ctrl+C")); }
    if (e.Name == "D") {
      EXPECT_EQ(e.ShortCut, 0);
      EXPECT_EQ(e.Tag, 0);
    }
  }
  // A folder that does not exist yields an empty list rather than an error.
  EXPECT_EQ(app::ReadUserCommands(test::tempRoot() + "/nowhere/").size(), 0);
}

TEST(UserMenus, VersionTableOfBothMenus) {
  // The command menu counts an absent or unreadable version as 0; the report
  // menu refuses it. A refused file is still listed, with its defaults.
  struct Case {
    const char* root;
    bool command;
    bool report;
  } cases[] = {
      {"<KXDOC KXDOC-VERSION=\"2\">", true, true},    {"<KXDOC KXDOC-VERSION=\"2.0\">", true, true},
      {"<KXDOC KXDOC-VERSION=\"1\">", true, true},    {"<KXDOC KXDOC-VERSION=\"2.5\">", false, false},
      {"<KXDOC KXDOC-VERSION=\"3\">", false, false},  {"<KXDOC KXDOC-VERSION=\"abc\">", true, false},
      {"<KXDOC>", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // Each case gets its own folder so files from earlier cases are not read; the lower-case
    // subfolder names are found as well.
    const QString folder = test::tempRoot() + QStringLiteral("/menus-ver%1/").arg(++n);
    QDir().mkpath(folder + "usercmd");
    QDir().mkpath(folder + "xlsdef");
    QFile cmd(folder + "usercmd/A.cmd");
    ASSERT_TRUE(cmd.open(QIODevice::WriteOnly));
    cmd.write(QByteArray(c.root) + "<USERCMD SEQ=\"4\" SHORTCUT=\"16451\" SQL=\"x\"/></KXDOC>");
    cmd.close();
    QFile def(folder + "xlsdef/R.def");
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    def.write(QByteArray(c.root) + "<XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\" XLSFILE=\"\"/></KXDOC>");
    def.close();
    const auto cmds = app::ReadUserCommands(folder);
    ASSERT_EQ(cmds.size(), 1);
    // A refused command file keeps Seq 0 and ShortCut 0.
    EXPECT_EQ(cmds[0].Seq, c.command ? 4 : 0);
    EXPECT_EQ(cmds[0].ShortCut, c.command ? 16451 : 0);
    // The lookup is installed only around ReadReports and cleared right after, so no other test
    // sees it.
    app::SetReportKindLookup([](const QString& t) { return t == "TABLE" ? 1 : 0; });
    const auto reports = app::ReadReports(folder);
    app::SetReportKindLookup(nullptr);
    ASSERT_EQ(reports.size(), 1);
    // An accepted report gets Tag 2 here, where the lookup returns 1 for TABLE.
    EXPECT_EQ(reports[0].Tag, c.report ? 2 : 0);
  }
  // A lower-case root is refused by both.
  const QString folder = test::tempRoot() + "/menus-lower/";
  QDir().mkpath(folder + "USERCMD");
  QFile cmd(folder + "USERCMD/B.cmd");
  ASSERT_TRUE(cmd.open(QIODevice::WriteOnly));
  cmd.write("<kxdoc KXDOC-VERSION=\"2\"><USERCMD SEQ=\"4\"/></kxdoc>");
  cmd.close();
  // value(0) gives a default entry if the list is empty, so a Seq of 0 covers both a refused file
  // and no file.
  EXPECT_EQ(app::ReadUserCommands(folder).value(0).Seq, 0);
}

TEST(UserMenus, MenuIsRebuiltNotAppended) {
  test::FreshStore store;
  const QString folder = CommonDataFolder();
  QDir().mkpath(folder + "USERCMD");
  QFile f(folder + "USERCMD/X.cmd");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<KXDOC><USERCMD SEQ=\"1\"/></KXDOC>");
  f.close();
  TfrmMain m;
  // Calling it twice must leave one X entry followed by mnuTB1, so the menu is rebuilt instead of
  // appended.
  m.SetCommandList();
  m.SetCommandList();
  const auto acts = m.mnuCommandMenu()->actions();
  ASSERT_GE(acts.size(), 3);
  EXPECT_EQ(acts[0]->text(), "X");
  EXPECT_EQ(acts[1], m.mnuTB1());
  // The file sits in the shared data folder, so it is removed again.
  QFile::remove(folder + "USERCMD/X.cmd");
}

TEST(UserMenus, ReportTagsFromKindAndOutputType) {
  const QString folder = test::tempRoot() + "/menus2/";
  QDir().mkpath(folder + "xlsdef");
  auto def = [&](const QString& name, const QString& body) {
    QFile f(folder + "xlsdef/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
  };
  // OBJECT maps to kind 0 and gets Tag 0; TABLE maps to 3 and gets Tag 2, so a nonzero kind with
  // OUTPUTTYPE 1 gives 2 here too.
  def("a.def", "<KXDOC KXDOC-VERSION=\"1\"><XLSDEF TYPE=\"OBJECT\" OUTPUTTYPE=\"1\"/></KXDOC>");
  def("b.def", "<KXDOC KXDOC-VERSION=\"1\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\"/></KXDOC>");
  def("c.def", "<KXDOC><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\"/></KXDOC>");
  app::SetReportKindLookup([](const QString& t) { return t == "TABLE" ? 3 : 0; });
  const auto list = app::ReadReports(folder);
  app::SetReportKindLookup(nullptr);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].Tag, 0);
  EXPECT_EQ(list[1].Tag, 2);
  EXPECT_EQ(list[2].Tag, 0);  // no version: not supported
}

TEST(InfoNotice, NewWhenNeverSeenOrOlder) {
  const QDateTime t(QDate(2026, 5, 1), QTime(10, 0, 0));
  const QDateTime none(QDate(2000, 1, 1), QTime(0, 0));
  // A null publish time with size 0 counts as no notice. The notice is new only when the time last
  // seen is earlier than the publish time, even by one second.
  EXPECT_FALSE(app::EvaluateNotice(none, QDateTime(), 0).exists);
  EXPECT_TRUE(app::EvaluateNotice(none, t, 100).isNew);
  EXPECT_FALSE(app::EvaluateNotice(t, t, 100).isNew);
  EXPECT_TRUE(app::EvaluateNotice(t.addSecs(-1), t, 100).isNew);
}

TEST(InfoNotice, NoAddressMeansNoCheck) {
  test::FreshStore store;
  kxOption.CheckInternet = true;
  // With the internet check on but no address set, the constructor skips the check and still marks
  // the initial check as done.
  TfrmMain m;  // would warn through the responder if it tried to connect
  EXPECT_FALSE(m.d()->L_bCheckingKxInfo);
  EXPECT_TRUE(m.d()->L_bKxInfoInitCheck);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(StartUp, MissingHistoryIndexLosesOnlyThatIndex) {
  test::FreshStore store;
  LoadOptions();
  const QString temp = kxOption.TempDir;
  ASSERT_FALSE(temp.isEmpty());
  QDir().mkpath(temp);
  // The upper-case index is removed so that only the lower-case file, found without regard to
  // case, can be read.
  QFile::remove(temp + "SQLLOG.IDX");
  QFile f(temp + "sqllogf.idx");  // found without regard to case
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\tSELECT 1 FROM DUAL\r\n2\tテスト\r\n");
  f.close();
  // A stale entry shows that start-up clears the history list when its index is missing.
  SQLHistoryList = QStringList{"stale"};
  TfrmMain m;
  EXPECT_TRUE(SQLHistoryList.isEmpty());
  // Favorites are split on CRLF, with the trailing line break dropped.
  EXPECT_EQ(SQLFavoriteList, (QStringList{"1\tSELECT 1 FROM DUAL", "2\tテスト"}));
  QFile::remove(temp + "sqllogf.idx");
}

TEST(StartUp, ExcelFilterFollowsTheExtensionExactly) {
  test::FreshStore store;
  {
    TfrmMain m;
    // The default extension is stored upper-case, while the filter uses it lower-cased.
    EXPECT_EQ(kxOption.ExcelExt, QStringLiteral(".XLSX"));
    EXPECT_EQ(ExcelFileFilter, QStringLiteral("Excelファイル(*.xlsx)|*.xlsx"));
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(MainLayoutMonitors, OffScreenPositionResetOnlyWhenMonitorsChanged) {
  test::FreshStore store;
  const struct {
    int savedMonitors, left, wantLeft;
  } rows[] = {{2, 2500, 0}, {1, 700, 700}, {2, -40, 0}};
  for (const auto& r : rows) {
    TfrmMain m;
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kMainWindowKey, true));
      reg.WriteInteger("MonitorCount", r.savedMonitors);
      reg.WriteInteger("Left", r.left);
      reg.WriteInteger("Top", 10);
    }
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    m.d()->LoadMainLayout();
    EXPECT_EQ(m.geometry().x(), r.wantLeft) << r.savedMonitors << " " << r.left;
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A shortcut changed by the user comes back after a restart, and the
// reserved words are there even when the store holds none.
TEST_F(MainLayout, StoredShortcutsAndDefaultReservedWordsAtStartUp) {
  // Cleared first, so finding SELECT shows the constructor fills in default reserved words.
  ReservedWords.clear();
  {
    TfrmMain m;
    EXPECT_TRUE(ReservedWords.contains(QStringLiteral("SELECT")));
    // The changed shortcut is saved on close under the SHORTCUT key, as EditJump.
    m.Action(QStringLiteral("actEditJump"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    m.close();
  }
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quellmark\\KXO21\\SHORTCUT")));
    ASSERT_TRUE(reg.ValueExists(QStringLiteral("EditJump")));
  }
  TfrmMain m;
  EXPECT_EQ(m.Action(QStringLiteral("actEditJump"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));
  // An action the user never changed keeps its default shortcut after the restart.
  EXPECT_EQ(m.Action(QStringLiteral("actViewTemplate"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
  m.close();
}

}  // namespace
}  // namespace kx
