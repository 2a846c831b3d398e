// Shared main of every test program: a headless application with its own
// temporary configuration, data and home folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"
#include "support/testenv.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString root = kx::test::tempRoot();
  qputenv("KX_TEST_PARENT_ROOT", root.toLocal8Bit());
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString p = root + QLatin1Char('/') + QString::fromLatin1(v).toLower();
    QDir().mkpath(p);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(v, p.toUtf8());
  }
  qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
  // Saved passwords of a test run never reach the desktop keyring.
  qputenv("KX_KEYRING", "memory");
  QDir().mkpath(root + QStringLiteral("/home"));
  kx::regstore::setPath(root + QStringLiteral("/xdg_config_home/kestrix/registry.db"));

  kx::ui::KxApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  ::testing::InitGoogleTest(&argc, argv);
  // Every test starts with the strict responder: a dialog nobody expected fails it.
  ::testing::UnitTest::GetInstance()->listeners().Append(new kx::test::ResponderListener);
  return RUN_ALL_TESTS();
}
