// Database link statements: the password always quoted and masked wherever
// it is shown, link names never quoted, the source-page password check.
#include <gtest/gtest.h>

#include "editors/objects/dblinkddl.h"

using namespace kx::objeditors;

namespace {

TEST(DbLinkDdl, CreateScripts) {
  DbLinkDefinition d;
  d.name = "SALES.EXAMPLE.COM";
  d.user = "SCOTT";
  d.password = "Tiger#1";
  d.usingText = "SALES";
  EXPECT_EQ(DbLinkCreateScript(d, false),
            (QStringList{"CREATE DATABASE LINK SALES.EXAMPLE.COM", "CONNECT TO SCOTT", "IDENTIFIED BY \"Tiger#1\"",
                         "USING 'SALES'", "/"}));
  // Shown anywhere: ten blanks in quotes, the password never.
  EXPECT_EQ(DbLinkCreateScript(d, true)[2], "IDENTIFIED BY \"          \"");
  d.isPublic = true;
  d.user = "current_user";
  d.usingText = "(DESCRIPTION=(ADDRESS=(HOST=o'h)))";
  EXPECT_EQ(DbLinkCreateScript(d, false),
            (QStringList{"CREATE PUBLIC DATABASE LINK SALES.EXAMPLE.COM", "CONNECT TO CURRENT_USER",
                         "USING '(DESCRIPTION=(ADDRESS=(HOST=o''h)))'", "/"}));
  d.user.clear();
  d.usingText.clear();
  EXPECT_EQ(DbLinkCreateScript(d, false), (QStringList{"CREATE PUBLIC DATABASE LINK SALES.EXAMPLE.COM", "/"}));
}

TEST(DbLinkDdl, LoadedLinkReloadsMaskedAndNeedsItsPasswordAgain) {
  // A loaded link: the password box holds the placeholder, which counts as empty.
  DbLinkDefinition d;
  d.name = "REMOTE.EXAMPLE.COM";
  d.user = "SCOTT";
  d.password = DbLinkPasswordPlaceholder();
  d.usingText = "remote";
  const QStringList shown = DbLinkCreateScript(d, false);
  EXPECT_EQ(shown, (QStringList{"CREATE DATABASE LINK REMOTE.EXAMPLE.COM", "CONNECT TO SCOTT",
                                "IDENTIFIED BY \"          \"", "USING 'remote'", "/"}));
  EXPECT_TRUE(d.password.trimmed().isEmpty());
  EXPECT_FALSE(DbLinkScriptHasPasswords(shown));
  QStringList typed = shown;
  typed[2] = "IDENTIFIED BY \"s3cret\"";
  EXPECT_TRUE(DbLinkScriptHasPasswords(typed));
  typed[2] = "identified by";
  EXPECT_FALSE(DbLinkScriptHasPasswords(typed));
  typed[2] = "IDENTIFIED BY \"\"";
  EXPECT_FALSE(DbLinkScriptHasPasswords(typed));
}

TEST(DbLinkDdl, NamesPasswordsAndDomain) {
  struct NameCase {
    const char* name;
    bool valid;
  };
  for (const NameCase& c : std::vector<NameCase>{{"REMOTE", true},
                                                 {"REMOTE.EXAMPLE.COM", true},
                                                 {"remote.example", true},
                                                 {"SALES@HQ", true},
                                                 {"A.B@C", true},
                                                 {"\"REMOTE\"", false},
                                                 {"RE MOTE", false},
                                                 {"A..B", false},
                                                 {"1LINK", false},
                                                 {"X;DROP", false},
                                                 {"", false}})
    EXPECT_EQ(DbLinkNameValid(c.name), c.valid) << c.name;
  EXPECT_TRUE(DbLinkNeedsPassword("SCOTT"));
  EXPECT_FALSE(DbLinkNeedsPassword("CURRENT_USER"));
  EXPECT_FALSE(DbLinkNeedsPassword(" "));
  EXPECT_TRUE(DbLinkPasswordProblem("a\"b").contains("二重引用符"));
  EXPECT_TRUE(DbLinkPasswordProblem("MixedCase1").isEmpty());
  EXPECT_EQ(DbLinkStoredName("sales", "example.com"), "SALES.EXAMPLE.COM");
  EXPECT_EQ(DbLinkStoredName("SALES", ""), "SALES");
  EXPECT_EQ(DbLinkStoredName("sales.hq", "EXAMPLE.COM"), "SALES.HQ");
  EXPECT_EQ(DbLinkDropStatement(true, "REMOTE.EXAMPLE.COM"), "DROP PUBLIC DATABASE LINK REMOTE.EXAMPLE.COM");
  EXPECT_EQ(DbLinkDropStatement(false, "R"), "DROP DATABASE LINK R");
  EXPECT_EQ(DbLinkTestSQL("REMOTE.EXAMPLE.COM"), "SELECT COUNT(*) FROM DUAL@REMOTE.EXAMPLE.COM");
}

}  // namespace
