/*
 * Tests the secret-store functions against an in-memory backend, plus the behaviour of the desktop
 * keyring and of the default backend choice. ScopedMemoryKeyring installs a memory backend for its
 * lifetime, so readSecret, writeSecret and deleteSecret go to it. When it ends, it restores the
 * backend that was there before. installBackend swaps the backend directly and returns the old
 * one.
 */
#include <gtest/gtest.h>

#include "platform/secrets/secrets.h"

using namespace kx::secrets;

// Writing an existing key replaces its value instead of adding a second entry, so two keys give a
// count of 2. Deleting the same key twice reports NotFound the second time.
TEST(MemoryKeyring, StoresReadsReplacesAndDeletes) {
  ScopedMemoryKeyring ring;
  EXPECT_EQ(readSecret(QStringLiteral("EXPORT\\Pass")).status, Status::NotFound);
  ASSERT_TRUE(writeSecret(QStringLiteral("EXPORT\\Pass"), QStringLiteral("tiger")).ok());
  ASSERT_TRUE(writeSecret(QStringLiteral("IMPORT\\Pass"), QStringLiteral("パスワード")).ok());
  Result r = readSecret(QStringLiteral("EXPORT\\Pass"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value, QStringLiteral("tiger"));
  ASSERT_TRUE(writeSecret(QStringLiteral("EXPORT\\Pass"), QStringLiteral("lion")).ok());
  EXPECT_EQ(readSecret(QStringLiteral("EXPORT\\Pass")).value, QStringLiteral("lion"));
  EXPECT_EQ(readSecret(QStringLiteral("IMPORT\\Pass")).value, QStringLiteral("パスワード"));
  EXPECT_EQ(ring.keyring().count(), 2);
  EXPECT_TRUE(deleteSecret(QStringLiteral("EXPORT\\Pass")).ok());
  EXPECT_EQ(deleteSecret(QStringLiteral("EXPORT\\Pass")).status, Status::NotFound);
  EXPECT_EQ(readSecret(QStringLiteral("EXPORT\\Pass")).status, Status::NotFound);
}

// Entries are keyed by service and key together, so the same key under another service is not
// found.
TEST(MemoryKeyring, ServicesAreSeparate) {
  MemoryBackend m;
  ASSERT_TRUE(m.write(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"), 100).ok());
  EXPECT_EQ(m.read(QStringLiteral("B"), QStringLiteral("k"), 100).status, Status::NotFound);
  EXPECT_EQ(m.read(QStringLiteral("A"), QStringLiteral("k"), 100).value, QStringLiteral("1"));
}

// An unavailable keyring answers Unavailable, with an error text, to reads and writes.
// setAvailable(true) makes it usable without installing it again.
TEST(MemoryKeyring, UnavailableKeyringRefusesEverything) {
  ScopedMemoryKeyring ring(false);
  const Result w = writeSecret(QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(w.status, Status::Unavailable);
  EXPECT_FALSE(w.error.isEmpty());
  EXPECT_EQ(readSecret(QStringLiteral("k")).status, Status::Unavailable);
  ring.keyring().setAvailable(true);
  EXPECT_TRUE(writeSecret(QStringLiteral("k"), QStringLiteral("v")).ok());
  EXPECT_EQ(ring.keyring().count(), 1);
}

TEST(MemoryKeyring, ScopeRestoresThePreviousBackend) {
  ScopedMemoryKeyring outer;
  ASSERT_TRUE(writeSecret(QStringLiteral("k"), QStringLiteral("outer")).ok());
  {
    ScopedMemoryKeyring inner;
    EXPECT_EQ(readSecret(QStringLiteral("k")).status, Status::NotFound);
    ASSERT_TRUE(writeSecret(QStringLiteral("k"), QStringLiteral("inner")).ok());
  }
  EXPECT_EQ(readSecret(QStringLiteral("k")).value, QStringLiteral("outer"));
}

// With no session bus the desktop keyring answers at once that it is not
// there, rather than waiting for its time-out.
TEST(DesktopKeyring, WithoutSessionBusIsUnavailableAtOnce) {
  // The bus address is removed before the backend is made and put back afterwards only if it was
  // set. The 60 s time-out passed is far longer than the test expects to wait.
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  auto kc = makeKeychainBackend();
  EXPECT_EQ(kc->write(QStringLiteral("KestrixTest"), QStringLiteral("k"), QStringLiteral("v"), 60000).status,
            Status::Unavailable);
  EXPECT_EQ(kc->read(QStringLiteral("KestrixTest"), QStringLiteral("k"), 60000).status, Status::Unavailable);
  if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

// installBackend(nullptr) installs the default backend chosen from KX_KEYRING at that moment.
// "memory" works and "none" refuses writes, and each install changes backendGeneration. The
// backend that was replaced and the variable are both restored at the end.
TEST(DefaultKeyring, EnvironmentChoosesMemoryOrNone) {
  const QByteArray saved = qgetenv("KX_KEYRING");
  qputenv("KX_KEYRING", "memory");
  auto previous = installBackend(nullptr);
  const int gen = backendGeneration();
  EXPECT_TRUE(writeSecret(QStringLiteral("k"), QStringLiteral("v")).ok());
  EXPECT_EQ(readSecret(QStringLiteral("k")).value, QStringLiteral("v"));
  qputenv("KX_KEYRING", "none");
  installBackend(nullptr);
  EXPECT_NE(backendGeneration(), gen);
  EXPECT_EQ(writeSecret(QStringLiteral("k"), QStringLiteral("v")).status, Status::Unavailable);
  installBackend(std::move(previous));
  if (saved.isEmpty()) qunsetenv("KX_KEYRING");
  else qputenv("KX_KEYRING", saved);
}
