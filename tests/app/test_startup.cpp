// Start-up with a damaged settings store, and errors that reach the event
// boundary: both are shown to the user, and the program carries on.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/apphooks.h"
#include "app/entry.h"
#include "app/mainwin.h"
#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using test::Responder;

// SetUp stores the current store path and installs the application's error handler; TearDown
// removes the handler and restores the path, so that neither leaks into later tests.
class StartUpErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    before = regstore::path();
    app::InstallErrorHandler();
  }
  void TearDown() override {
    ui::KxApplication::setErrorHandler(nullptr);
    regstore::setPath(before);
  }
  QString before;
};

TEST_F(StartUpErrors, AnErrorEscapingAnEventIsShownInAnErrorBox) {
  unsigned flags = 0;
  // The responder answers a message box carrying the exception's text with OK and records its
  // flags, so the test can check the icon afterwards.
  Responder::instance().any(ui::ModalRequest::Kind::MessageBox, QStringLiteral("ディスクがいっぱいです"),
                            [&](ui::ModalRequest& r) {
                              flags = r.flags;
                              return int(ui::IDOK);
                            });
  // singleShot(0) makes the throw happen inside the event loop, and qWait(20) runs that loop long
  // enough for the timer to fire.
  QTimer::singleShot(0, [] { throw std::runtime_error("ディスクがいっぱいです"); });
  QTest::qWait(20);
  ASSERT_EQ(Responder::instance().shown().size(), 1);
  EXPECT_TRUE(flags & ui::MB_ICONERROR);
  // The silent cancel stays silent.
  QTimer::singleShot(0, [] { throw EAbort(); });
  QTest::qWait(20);
  EXPECT_EQ(Responder::instance().shown().size(), 1);
}

TEST_F(StartUpErrors, ADamagedStoreIsNamedOnceAndTheLogonDialogStillOpens) {
  test::FreshStore store;
  // The 21-byte phrase repeated 400 times gives 8400 bytes that are not a settings store.
  const QByteArray garbage = QByteArray("not a settings store ").repeated(400);
  test::writeFile(store.path(), garbage);
  regstore::close();
  secrets::ScopedMemoryKeyring keyring;
  // The current logon handler is cleared here and the old one kept, so it can be restored at the
  // end of the test.
  auto oldLogon = app::SetLogonHandler(nullptr);
  app::RegisterWindows();
  bool dialogShown = false;
  // The expected order is a message naming the store's path, answered with OK, and then the
  // frmLogon dialog, which is rejected.
  Responder::instance()
      .message(store.path(), ui::IDOK)
      .dialog(QStringLiteral("frmLogon"), [&](QDialog&) {
        dialogShown = true;
        return int(QDialog::Rejected);
      });
  app::OpenSettingsStore();
  {
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // After the window is exposed, the test polls at most 20 times 20 ms for the logon dialog to
    // appear.
    for (int i = 0; i < 20 && !dialogShown; ++i) QTest::qWait(20);
    main.close();
  }
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(Responder::instance().shown().size(), 2);  // the store's message, then the dialog
  QFile f(store.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The damaged file must be left byte for byte as it was, not replaced by a new store.
  EXPECT_EQ(f.readAll(), garbage);
  app::SetLogonHandler(oldLogon);
}

}  // namespace
}  // namespace kx
