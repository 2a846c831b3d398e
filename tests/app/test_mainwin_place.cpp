// Where the main window and its workspace pane come back after a restart,
// with the geometry set explicitly (offscreen windows have no window manager).
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "app/mainwin.h"
#include "app/mainwin_p.h"
#include "app/workspacepane.h"
#include "platform/registry/registry.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

const QString kMainGui = QStringLiteral("\\Software\\Quellmark\\KXO21\\GUI\\MAIN");

int storedInt(const char* name) {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(kMainGui)) return -99999;
  return reg.ReadInteger(QString::fromLatin1(name));
}

TEST(MainPlacement, TheWindowComesBackWhereItWasStartAfterStart) {
  test::FreshStore store;
  const QRect placed(140, 160, 820, 610);
  {
    TfrmMain m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    QTest::qWait(20);
    m.setGeometry(placed);
    m.d()->SaveMainLayout();
  }
  EXPECT_EQ(storedInt("Left"), placed.x());
  EXPECT_EQ(storedInt("Top"), placed.y());
  for (int start = 0; start < 4; ++start) {
    TfrmMain m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    QTest::qWait(20);
    m.d()->LoadMainLayout();
    EXPECT_EQ(m.geometry(), placed) << "start " << start;
    m.d()->SaveMainLayout();
  }
}

TEST(MainPlacement, APositionOffEveryScreenComesBackOnThePrimaryScreen) {
  test::FreshStore store;
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    int left, top;
    bool moved;
  } rows[] = {{5000, 40, true}, {40, -3000, true}, {-5000, -5000, true}, {avail.right() - 200, 40, false}};
  for (const auto& r : rows) {
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kMainGui, true));
      reg.WriteInteger("Left", r.left);
      reg.WriteInteger("Top", r.top);
      reg.WriteInteger("Width", 1000);
      reg.WriteInteger("Height", 700);
      reg.WriteInteger("MonitorCount", QGuiApplication::screens().size());
    }
    TfrmMain m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    m.d()->LoadMainLayout();
    if (r.moved) {
      EXPECT_EQ(m.frameGeometry().topLeft(), avail.topLeft()) << r.left << "," << r.top;
    } else {
      EXPECT_EQ(m.geometry(), QRect(r.left, r.top, 1000, 700));
    }
  }
}

TEST(MainPlacement, TheWorkspacePaneShownAgainKeepsItsSize) {
  test::FreshStore store;
  TfrmMain m;
  m.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
  QTest::qWait(20);
  m.setGeometry(100, 100, 900, 700);
  auto* d = m.d();
  d->placeWorkSpace(2);  // bottom
  const int pane = 1;    // index of the pane when it sits at the bottom
  const QList<int> sizes = d->splWorkSpace->sizes();
  d->splWorkSpace->setSizes({sizes.value(0) + sizes.value(1) - 150, 150});
  ASSERT_EQ(d->splWorkSpace->sizes().value(pane), 150);
  QAction* toggle = m.findChild<QAction*>(QStringLiteral("mnuWorkSpace"));
  ASSERT_NE(toggle, nullptr);
  toggle->trigger();  // hide
  ASSERT_TRUE(d->lstWorkSpace->isHidden());
  toggle->trigger();  // show again
  ASSERT_FALSE(d->lstWorkSpace->isHidden());
  EXPECT_EQ(d->splWorkSpace->sizes().value(pane), 150);
  d->SaveMainLayout();
  EXPECT_EQ(storedInt("WorkSpaceSize"), 150);
  // Saved while hidden: the size it had.
  toggle->trigger();
  d->SaveMainLayout();
  EXPECT_EQ(storedInt("WorkSpaceSize"), 150);
}

}  // namespace
}  // namespace kx
