/*
 * Tests for closing and starting the main window. A close writes the window layout and the options
 * to the store and passes each open connection to the auto-save hook. A cancelled auto-save, or a
 * child window that refuses to close, stops the close and nothing is saved. Each test starts from
 * a fresh store and sets hooks through app setters, then clears or restores them so later tests
 * run without them. The start test feeds command-line arguments and checks what the logon handler
 * receives on the first activation.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>

#include "app/apphooks.h"
#include "app/kxforms.h"
#include "app/mainwin.h"
#include "app/mainwin_p.h"
#include "common/kxoption.h"
#include "fake_objectlist.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::FakeObjectList;
using test::Responder;

const QString kMain = QStringLiteral("\\Software\\Quellmark\\KXO21\\GUI\\MAIN");

// Child form that is marked modified as soon as it is built, so closing the main window makes it
// prompt before it can close.
class ModifiedWin : public TkxForm {
 public:
  explicit ModifiedWin(QObject* owner) : TkxForm(owner) {
    InitForm();
    SetModified(true);
  }
};

// True only when the main-window key exists, can be opened and holds WindowState; the && chain
// returns false at the first missing step.
bool layoutSaved() {
  TRegistry reg;
  return reg.KeyExists(kMain) && reg.OpenKeyReadOnly(kMain) && reg.ValueExists("WindowState");
}

TEST(MainClose, WithoutConnectionSavesLayoutAndOptionsWithoutAutoSave) {
  test::FreshStore store;
  int autoSaves = 0;
  // Counts hook calls; with no connection added, a close must never reach the hook.
  app::SetPerformAutoSave([&](IObjectListWindow*) { ++autoSaves; });
  {
    // The window lives only in this block, so it is destroyed before the registry and options are
    // read back.
    TfrmMain m;
    m.show();
    // A non-default value; getting it back after the reset and LoadOptions proves the close wrote
    // the options.
    kxOption.DefTopRecord = 4321;
    EXPECT_TRUE(m.close());
  }
  EXPECT_EQ(autoSaves, 0);
  EXPECT_TRUE(layoutSaved());
  kxOption.DefTopRecord = 1;
  LoadOptions();
  EXPECT_EQ(kxOption.DefTopRecord, 4321);
  app::SetPerformAutoSave(nullptr);
}

TEST(MainClose, CancelledAutoSaveKeepsEverythingOpen) {
  test::FreshStore store;
  TfrmMain m;
  m.show();
  FakeObjectList list("SCOTT", "ORCL");
  m.AddChildWindow(&list);
  m.SetConnectionIndex(m.AddConnection(&list));
  int autoSaves = 0;
  app::SetPerformAutoSave([&](IObjectListWindow* c) {
    ++autoSaves;
    EXPECT_EQ(c, &list);
    // Aborting inside the hook cancels the whole close, so the window, the child and the unsaved
    // layout all stay as they were.
    Abort();
  });
  EXPECT_FALSE(m.close());
  EXPECT_EQ(autoSaves, 1);
  EXPECT_TRUE(m.isVisible());
  EXPECT_TRUE(list.isVisible());
  EXPECT_FALSE(layoutSaved());
  app::SetPerformAutoSave(nullptr);
  // Detaches the stack-allocated list from the MDI area before the window and the list go out of
  // scope.
  m.MdiArea()->removeSubWindow(&list);
}

TEST(MainClose, RefusedChildStopsTheCloseBeforeAutoSave) {
  test::FreshStore store;
  TfrmMain m;
  m.show();
  int autoSaves = 0;
  app::SetPerformAutoSave([&](IObjectListWindow*) { ++autoSaves; });
  FakeObjectList list("SCOTT", "ORCL");
  m.SetConnectionIndex(m.AddConnection(&list));
  m.AddChildWindow(new ModifiedWin(&m));
  // Cancel to the modified child's prompt fails the close before the auto-save hook runs and
  // leaves the one subwindow open.
  Responder::instance().message("情報が変更されています。コンパイルしますか？", ui::IDCANCEL);
  EXPECT_FALSE(m.close());
  EXPECT_EQ(autoSaves, 0);
  EXPECT_FALSE(layoutSaved());
  EXPECT_EQ(m.MdiArea()->subWindowList().size(), 1);
  // Answering No lets the child close, so the close now goes on and calls the auto-save exactly
  // once.
  Responder::instance().message("情報が変更されています。コンパイルしますか？", ui::IDNO);
  EXPECT_TRUE(m.close());
  EXPECT_EQ(autoSaves, 1);
  app::SetPerformAutoSave(nullptr);
}

TEST(MainStart, CommandLineLogsOnWithoutTheDialog) {
  test::FreshStore store;
  // Kept so that the global can be set back to this value at the end.
  const int forcedBefore = ForcedServerVersion;
  struct Row {
    QStringList args;
    bool autoPass;
    QString user, password, db, charset;
    int mode, acs;
  };
  // The two empty rows give a call with every field empty; the full row sets each field at once,
  // with the charset upper-cased.
  const Row rows[] = {
      {{}, false, "", "", "", "", 0, 0},
      {{"/U="}, false, "", "", "", "", 0, 0},
      {{"/U=scott/tiger@orcl", "/SYSDBA", "/charset=utf8", "/RDS"}, true, "scott", "tiger", "orcl", "UTF8", 1, 1},
  };
  for (const Row& r : rows) {
    LogonParams got;
    int calls = 0;
    // The handler records the parameters and returns false; the previous handler is kept and put
    // back after each row.
    auto old = app::SetLogonHandler([&](const LogonParams& p) {
      got = p;
      ++calls;
      return false;
    });
    {
      TfrmMain m;
      m.d()->commandLine = r.args;
      m.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
      QTest::qWait(30);
      // If showing the window did not activate it, activation is forced here, since the start runs
      // on activation.
      if (!m.Started()) {
        QApplication::setActiveWindow(&m);
        QTest::qWait(30);
      }
      ASSERT_TRUE(m.Started());
      QTest::qWait(30);
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(got.AutoPass, r.autoPass);
      EXPECT_EQ(got.UserID, r.user);
      EXPECT_EQ(got.Password, r.password);
      EXPECT_EQ(got.DBName, r.db);
      EXPECT_EQ(got.CharSet, r.charset);
      EXPECT_EQ(got.Mode, r.mode);
      EXPECT_EQ(got.AcsPoint, r.acs);
      EXPECT_FALSE(got.OS);
      // A second activation does nothing.
      m.d()->started = true;
      QApplication::setActiveWindow(nullptr);
      QApplication::setActiveWindow(&m);
      QTest::qWait(30);
      EXPECT_EQ(calls, 1);
    }
    app::SetLogonHandler(old);
  }
  ForcedServerVersion = forcedBefore;
}

}  // namespace
}  // namespace kx
