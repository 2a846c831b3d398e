/*
 * Checks TkxRegistry's typed reads and writes against a fresh store: which stored kinds each
 * getter accepts and when it falls back to its default, case-insensitive value names, fixed-point
 * currency, CR LF-joined string lists, and reads with no key open. The fixture opens one test key
 * before each test, so every write lands there. The last test checks that SharedRegistry hands out
 * a single object with full access on the current-user root.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/kxreg.h"
#include "support/testenv.h"

using namespace kx;

namespace {
// Members are built in declaration order, so the fresh store exists before the registry object and
// outlives it. The ASSERT in SetUp ends a test at once if the key cannot be opened, since every
// later write needs an open key.
class KxRegTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quellmark\\KXO21\\T"), true)); }
  test::FreshStore store;
  TkxRegistry reg;
};
}  // namespace

// What each getter gives for each kind of stored value.
TEST_F(KxRegTest, GettersGiveTheDefaultForMissingEmptyOrOtherKinds) {
  const QString n = QStringLiteral("v");
  // Each row stores one kind of value under n and lists what every getter must then return, with
  // the defaults named in the field comments. For rows with boolIsDefault set, the boolean column
  // is unused: GetBool must hand back whichever default it is given, so it is called with both
  // false and true.
  const struct {
    const char* what;
    std::function<void(TkxRegistry&)> store;
    int integer;     // GetInteger(n, -7)
    bool boolean;    // GetBool(n, false) and GetBool(n, true) when a default wins
    bool boolIsDefault;
    const char* string;  // GetString(n, "def")
    double flt;          // GetFloat(n, -1.5)
  } cases[] = {
      {"missing", [](TkxRegistry&) {}, -7, false, true, "def", -1.5},
      {"DWORD 0", [&](TkxRegistry& r) { r.WriteInteger(n, 0); }, 0, false, false, "def", -1.5},
      {"DWORD 2", [&](TkxRegistry& r) { r.WriteInteger(n, 2); }, 2, true, false, "def", -1.5},
      {"DWORD -1", [&](TkxRegistry& r) { r.WriteInteger(n, -1); }, -1, true, false, "def", -1.5},
      {"string", [&](TkxRegistry& r) { r.WriteString(n, QStringLiteral("1")); }, -7, false, true, "1", -1.5},
      {"empty string", [&](TkxRegistry& r) { r.WriteString(n, QString()); }, -7, false, true, "def", -1.5},
      {"double", [&](TkxRegistry& r) { r.WriteFloat(n, 45000.25); }, -7, false, true, "def", 45000.25},
      {"4-byte binary", [&](TkxRegistry& r) { r.WriteBinaryData(n, QByteArray(4, '\1')); }, -7, false, true, "def", -1.5},
  };
  // Worked rows: a DWORD 2 reads as 2 and as true with either default, since any non-zero integer
  // counts as true, -1 included; the string "1" is not parsed, so GetInteger gives -7; the double
  // 45000.25 is read only by the float and date-time getters, and the 4-byte binary by none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The value is removed before each row so the kind stored by the previous row cannot answer
    // for this one.
    if (reg.ValueExists(n)) reg.DeleteValue(n);
    c.store(reg);
    EXPECT_EQ(reg.GetInteger(n, -7), c.integer);
    if (c.boolIsDefault) {
      EXPECT_FALSE(reg.GetBool(n, false));
      EXPECT_TRUE(reg.GetBool(n, true));
    } else {
      EXPECT_EQ(reg.GetBool(n, false), c.boolean);
      EXPECT_EQ(reg.GetBool(n, true), c.boolean);
    }
    EXPECT_EQ(reg.GetString(n, QStringLiteral("def")), QString::fromLatin1(c.string));
    EXPECT_EQ(reg.GetFloat(n, -1.5), c.flt);
    // The date, time and date-time getters share the float column: they read the same stored
    // double and fall back the same way.
    EXPECT_EQ(reg.GetDateTime(n, -1.5), c.flt);
    EXPECT_EQ(reg.GetDate(n, -1.5), c.flt);
    EXPECT_EQ(reg.GetTime(n, -1.5), c.flt);
  }
}

// An integer written under a date-time name is not taken as a date-time; only a value written by
// WriteDateTime comes back, here 45000.5.
TEST_F(KxRegTest, DateTimeStoredAsDwordReadsAsDefault) {
  reg.WriteInteger(QStringLiteral("LastAutoSave"), 45000);
  EXPECT_EQ(reg.GetDateTime(QStringLiteral("LastAutoSave"), 0.0), 0.0);
  reg.WriteDateTime(QStringLiteral("LastAutoSave"), 45000.5);
  EXPECT_EQ(reg.GetDateTime(QStringLiteral("LastAutoSave"), 0.0), 45000.5);
}

// The read with a lower-case l finds the value, and the all-capitals write replaces it rather than
// adding a second name, so one name is left.
TEST_F(KxRegTest, ValueNamesIgnoreCase) {
  reg.WriteBool(QStringLiteral("TypeMViewLog"), false);
  EXPECT_FALSE(reg.GetBool(QStringLiteral("TypeMViewlog"), true));
  reg.WriteString(QStringLiteral("TYPEMVIEWLOG"), QStringLiteral("x"));
  EXPECT_EQ(reg.GetValueNames().size(), 1);
}

TEST_F(KxRegTest, CurrencyIsFixedPoint) {
  reg.WriteCurrency(QStringLiteral("c"), 12345678);  // 1234.5678
  EXPECT_EQ(reg.GetCurrency(QStringLiteral("c"), 0), 12345678);
  reg.WriteInteger(QStringLiteral("c"), 5);
  // A plain integer is not read as currency, so the default 99 comes back instead of 5.
  EXPECT_EQ(reg.GetCurrency(QStringLiteral("c"), 99), 99);
}

// WriteStrings puts CR LF after each line, the last included, so the empty middle line shows as
// two breaks in a row. GetStrings splits that back, also accepts bare LF and a missing final
// break, and gives its default for an empty list.
TEST_F(KxRegTest, StringListsJoinWithCrLf) {
  const QStringList lines{QStringLiteral("/u01/alert.log"), QString(), QStringLiteral("日本語")};
  reg.WriteStrings(QStringLiteral("AlertLogPas"), lines);
  EXPECT_EQ(reg.ReadString(QStringLiteral("AlertLogPas")), QStringLiteral("/u01/alert.log\r\n\r\n日本語\r\n"));
  EXPECT_EQ(reg.GetStrings(QStringLiteral("AlertLogPas"), {}), lines);
  // Lines written elsewhere with bare LF or without the last break.
  reg.WriteString(QStringLiteral("p"), QStringLiteral("a\nb"));
  EXPECT_EQ(reg.GetStrings(QStringLiteral("p"), {}), (QStringList{"a", "b"}));
  reg.WriteStrings(QStringLiteral("e"), {});
  EXPECT_EQ(reg.GetStrings(QStringLiteral("e"), {QStringLiteral("d")}), QStringList{"d"});
}

// With the key closed each getter returns its default instead of raising.
TEST_F(KxRegTest, GettersNeverRaiseWithoutAnOpenKey) {
  reg.CloseKey();
  EXPECT_EQ(reg.GetInteger(QStringLiteral("x"), 3), 3);
  EXPECT_EQ(reg.GetString(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(reg.GetFloat(QStringLiteral("x"), 2.0), 2.0);
}

TEST(SharedRegistry, IsOneObjectWithFullAccess) {
  // Both calls give the same address, so all callers share one registry object.
  EXPECT_EQ(&SharedRegistry(), &SharedRegistry());
  EXPECT_EQ(SharedRegistry().Access(), KEY_ALL_ACCESS);
  EXPECT_EQ(SharedRegistry().RootKey(), RegRoot::HKEY_CURRENT_USER);
}
