#include <gtest/gtest.h>

#include "app/cmdline.h"

namespace kx {
namespace {

struct Case {
  const char* name;
  QStringList args;
  CommandLine want;
};

TEST(CommandLine, ParsesEverySwitchAsWritten) {
  auto cl = [](QString u, QString p, QString d, QString cs, int mode, int acs, int ver, bool dbg) {
    CommandLine c;
    c.User = u;
    c.Password = p;
    c.Database = d;
    c.CharSet = cs;
    c.Mode = mode;
    c.AcsPoint = acs;
    c.ForcedVersion = ver;
    c.Debug = dbg;
    return c;
  };
  const Case cases[] = {
      {"no parameters", {}, cl("", "", "", "", 0, 0, 0, false)},
      {"user only", {"/U=scott"}, cl("scott", "", "", "", 0, 0, 0, false)},
      {"nothing after /U=", {"/U="}, cl("", "", "", "", 0, 0, 0, false)},
      {"user, password, database", {"/U=scott/tiger@orcl"}, cl("scott", "tiger", "orcl", "", 0, 0, 0, false)},
      {"second @ belongs to the database", {"/U=scott/tiger@orcl@x"}, cl("scott", "tiger", "orcl@x", "", 0, 0, 0, false)},
      {"@ without /", {"/U=scott@orcl"}, cl("scott", "", "orcl", "", 0, 0, 0, false)},
      {"lower-case switch keeps the case of values", {"/u=Scott/TiGer@Orcl"}, cl("Scott", "TiGer", "Orcl", "", 0, 0, 0, false)},
      {"second /U= replaces everything", {"/U=a/b@db1", "/U=c"}, cl("c", "", "", "", 0, 0, 0, false)},
      {"SYSDBA then SYSOPER", {"/SYSDBA", "/SYSOPER"}, cl("", "", "", "", 2, 0, 0, false)},
      {"SYSDBA lower case", {"/sysdba"}, cl("", "", "", "", 1, 0, 0, false)},
      {"longer than /SYSDBA is ignored", {"/SYSDBAX"}, cl("", "", "", "", 0, 0, 0, false)},
      {"charset upper-cased", {"/charset=utf8"}, cl("", "", "", "UTF8", 0, 0, 0, false)},
      {"RDS and longer", {"/RDSX"}, cl("", "", "", "", 0, 1, 0, false)},
      {"RDS", {"/rds"}, cl("", "", "", "", 0, 1, 0, false)},
      {"forced version", {"/V=190000"}, cl("", "", "", "", 0, 0, 190000, false)},
      {"version not a number", {"/V=abc"}, cl("", "", "", "", 0, 0, 0, false)},
      {"debug", {"/D"}, cl("", "", "", "", 0, 0, 0, true)},
      {"longer than /D is not debug", {"/DX"}, cl("", "", "", "", 0, 0, 0, false)},
      {"unknown parameters ignored", {"foo", "/X=1", "/U=u/p"}, cl("u", "p", "", "", 0, 0, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.User, c.want.User);
    EXPECT_EQ(got.Password, c.want.Password);
    EXPECT_EQ(got.Database, c.want.Database);
    EXPECT_EQ(got.CharSet, c.want.CharSet);
    EXPECT_EQ(got.Mode, c.want.Mode);
    EXPECT_EQ(got.AcsPoint, c.want.AcsPoint);
    EXPECT_EQ(got.ForcedVersion, c.want.ForcedVersion);
    EXPECT_EQ(got.Debug, c.want.Debug);
  }
}

TEST(CommandLine, NegativeOrZeroVersionForcesNothing) {
  EXPECT_LE(ParseCommandLine({"/V=-5"}).ForcedVersion, 0);
  EXPECT_EQ(ParseCommandLine({"/V=0"}).ForcedVersion, 0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(CommandLine, ThePasswordIsWipedFromTheArgumentMemory) {
  char prog[] = "kestrix";
  char logon[] = "/U=scott/ti/ger@<SAMPLE>";
  char lower[] = "/u=hr/hr";
  char noPassword[] = "/U=scott@orcl";
  char other[] = "/SYSDBA";
  char* argv[] = {prog, logon, lower, noPassword, other, nullptr};
  const QStringList copied{QString::fromLatin1(logon), QString::fromLatin1(lower)};
  WipeCommandLinePasswords(5, argv);
  EXPECT_STREQ(argv[1], "/U=scott/******@<SAMPLE>");
  EXPECT_STREQ(argv[2], "/u=hr/**");
  EXPECT_STREQ(argv[3], "/U=scott@orcl");
  EXPECT_STREQ(argv[4], "/SYSDBA");
  // What was copied before still logs on.
  EXPECT_EQ(ParseCommandLine(copied).Password, QStringLiteral("hr"));
  EXPECT_EQ(ParseCommandLine({copied.first()}).Password, QStringLiteral("ti/ger"));
}

}  // namespace
}  // namespace kx
