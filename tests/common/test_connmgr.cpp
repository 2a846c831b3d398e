/*
 * Checks a connection manager that keeps a background colour for each session ID, derives a text
 * colour from it by inversion, and maps window keys to session IDs. Colours are packed by RGB
 * below, with red in the low byte. ThemePalette fixes the palette's button face and button text,
 * so the system colour constants resolve to known values. The fixture builds the palette before
 * the manager and destroys it after.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <stdexcept>

#include "common/kxcommondata.h"

using namespace kx;

namespace {

// Packs red into bits 0-7, green into 8-15 and blue into 16-23, e.g. RGB(1, 2, 3) is 0x030201.
constexpr quint32 RGB(int r, int g, int b) {
  return static_cast<quint32>(r) | (static_cast<quint32>(g) << 8) | (static_cast<quint32>(b) << 16);
}

// Gives the button face and text the standard theme's colours for one test.
class ThemePalette {
 public:
  // Copies the current palette so the destructor can put it back and the change stays within one
  // test.
  ThemePalette() : saved_(QGuiApplication::palette()) {
    QPalette p = saved_;
    p.setColor(QPalette::Button, QColor(240, 240, 240));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    QGuiApplication::setPalette(p);
  }
  ~ThemePalette() { QGuiApplication::setPalette(saved_); }
 private:
  QPalette saved_;
};

class ConnectionMgrTest : public ::testing::Test {
 protected:
  ThemePalette theme;
  TkxConectionMgr mgr;
};

}  // namespace

// Every expected value follows channel minus 0x60 modulo 256: 0x20 gives 0xC0, 0xFF gives 0x9F,
// and the button face channel 240 gives 144. The unknown system colour case comes back as
// clBtnFace itself.
TEST(InvertColor, SubtractsFromEachChannelModulo256) {
  ThemePalette theme;
  struct Case { const char* what; quint32 in; quint32 out; };
  const Case cases[] = {
      {"black wraps round", RGB(0, 0, 0), RGB(160, 160, 160)},
      {"0x60 grey gives black", RGB(96, 96, 96), RGB(0, 0, 0)},
      {"0x20 gives 0xC0", RGB(0x20, 0x20, 0x20), RGB(0xC0, 0xC0, 0xC0)},
      {"channels apart", RGB(0xFF, 0x10, 0x80), RGB(0x9F, 0xB0, 0x20)},
      {"button face resolved first", TkxConectionMgr::clBtnFace, RGB(144, 144, 144)},
      {"button text resolved first", TkxConectionMgr::clBtnText, RGB(160, 160, 160)},
      {"unknown system colour", 0xFF0000FEu, TkxConectionMgr::clBtnFace},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TkxConectionMgr::L_fncGetInvertColor(c.in), c.out) << c.what;
}

TEST_F(ConnectionMgrTest, RegisteredSessionGivesItsColours) {
  EXPECT_EQ(mgr.L_fncAddConnection("SCOTT", "ORCL", RGB(200, 100, 50), 42), 42);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(42), RGB(200, 100, 50));
  // Each channel of (200, 100, 50) minus 96 modulo 256 gives 104, 4 and 210.
  EXPECT_EQ(mgr.L_fncGetForegroundColor(42), RGB(104, 4, 210));
  mgr.L_prcRemoveConnection(42);
  // An unknown session ID falls back to the button colours.
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(42), TkxConectionMgr::clBtnFace);
  EXPECT_EQ(mgr.L_fncGetForegroundColor(42), TkxConectionMgr::clBtnText);
  mgr.L_prcRemoveConnection(42);  // removing twice is harmless
  EXPECT_EQ(mgr.ConnectionCount(), 0);
}

TEST_F(ConnectionMgrTest, SecondRegistrationKeepsTheFirstColour) {
  mgr.L_fncAddConnection("SCOTT", "ORCL", RGB(255, 0, 0), 5);
  // Registering an ID that is already present still returns it, but keeps the first colour and
  // adds no entry.
  EXPECT_EQ(mgr.L_fncAddConnection("HR", "PDB1", RGB(0, 0, 255), 5), 5);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(5), RGB(255, 0, 0));
  // 0xFF minus 0x60 is 0x9F, and 0 minus 0x60 wraps to 0xA0.
  EXPECT_EQ(mgr.L_fncGetForegroundColor(5), RGB(0x9F, 0xA0, 0xA0));
  EXPECT_EQ(mgr.ConnectionCount(), 1);
}

TEST_F(ConnectionMgrTest, SystemColourAtRegistrationIsResolvedForTheText) {
  mgr.L_fncAddConnection("SCOTT", "ORCL", TkxConectionMgr::clBtnFace, 9);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(9), TkxConectionMgr::clBtnFace);
  // The stored background stays the constant, but the text colour inverts its palette value 240,
  // giving 144.
  EXPECT_EQ(mgr.L_fncGetForegroundColor(9), RGB(144, 144, 144));
}

TEST_F(ConnectionMgrTest, EmptySchemaOrDatabaseIsRejectedWithFixedTexts) {
  struct Case { QString schema, db; const char* message; };
  const Case cases[] = {
      {"", "ORCL", "Schema name [i_sSchema]"},
      {"", "", "Schema name [i_sSchema]"},
      {"SCOTT", "", "Database name [i_sDatabase]"},
  };
  // The schema is checked before the database, so both empty gives the schema message; a rejected
  // call registers nothing.
  for (const auto& c : cases) {
    try {
      mgr.L_fncAddConnection(c.schema, c.db, 0, 7);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(mgr.ConnectionCount(), 0);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(7), TkxConectionMgr::clBtnFace);
}

TEST_F(ConnectionMgrTest, WindowKeysMapToSessions) {
  mgr.L_prcAddHandle(1001, 5);
  mgr.L_prcAddHandle(1002, 6);
  mgr.L_prcAddHandle(1001, 6);  // the first registration stays
  EXPECT_EQ(mgr.L_fncGetSessionID(1001), 5);
  EXPECT_EQ(mgr.L_fncGetSessionID(1002), 6);
  mgr.L_prcRemoveHandle(1001);
  // A removed or unknown window key gives session 0.
  EXPECT_EQ(mgr.L_fncGetSessionID(1001), 0);
  mgr.L_prcRemoveHandle(1001);
  EXPECT_EQ(mgr.WindowCount(), 1);
}

TEST_F(ConnectionMgrTest, UnknownWindowLeadsToButtonFace) {
  mgr.L_fncAddConnection("SCOTT", "ORCL", RGB(1, 2, 3), 5);
  const qint32 sid = mgr.L_fncGetSessionID(12345);
  EXPECT_EQ(sid, 0);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(sid), TkxConectionMgr::clBtnFace);
  // Session 0 has no entry, so the window gets the button face and its inverse 144.
  EXPECT_EQ(TkxConectionMgr::L_fncGetInvertColor(mgr.L_fncGetBackgroundColor(sid)), RGB(144, 144, 144));
}

TEST_F(ConnectionMgrTest, SessionColoursOutliveWindowsAndViceVersa) {
  // Removing a session leaves its windows' keys; their colours fall back.
  mgr.L_fncAddConnection("SCOTT", "ORCL", RGB(10, 20, 30), 77);
  mgr.L_prcAddHandle(500, 77);
  mgr.L_prcRemoveConnection(77);
  // The key still points at the removed session; only the colours fall back.
  EXPECT_EQ(mgr.L_fncGetSessionID(500), 77);
  EXPECT_EQ(mgr.L_fncGetBackgroundColor(mgr.L_fncGetSessionID(500)), TkxConectionMgr::clBtnFace);
}

TEST(WindowKey, KeepsTheLowBits) {
  // Only the low 32 bits remain, so 0xABCDEF01 comes back as a negative qint32; null gives 0.
  EXPECT_EQ(WindowKey(reinterpret_cast<const void*>(quintptr(0x12345678ABCDEF01ull))),
            static_cast<qint32>(0xABCDEF01u));
  EXPECT_EQ(WindowKey(nullptr), 0);
}
