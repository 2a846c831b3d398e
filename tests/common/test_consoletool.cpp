/*
 * Checks ExecConsoleTool, which runs the client program named in a TConsoleCommand, passes each
 * output line to a TConsoleOutput, and reports start, exit code and error in a TConsoleResult;
 * GetConnectString and GetShortPathDir are checked as well. The fixture puts a folder of shell
 * scripts first on PATH. The recorder script saves its command line, environment, parameter file
 * and standard input under the folder named by KX_OUT, so the tests can see where the logon went.
 * The logon is expected either as a userid line in a parameter file or as a CONNECT line on
 * standard input, and never on the command line or in the environment.
 */
#include <gtest/gtest.h>

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/consoletool.h"
#include "common/kxoption.h"
#include "common/oraclient.h"
#include "platform/db/connection.h"

using namespace kx;

namespace {

// Counts one repaint per call; the first test expects three repaints for three lines.
class LinesOutput : public TConsoleOutput {
 public:
  void AddLine(const QString& line) override { lines << line; }
  void Repaint() override { ++repaints; }
  QStringList lines;
  int repaints = 0;
};

// Puts fake client programs on PATH and keeps the discovery and options
// as they were.
class ConsoleToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    bin = dir.path() + QStringLiteral("/bin");
    out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(bin);
    QDir().mkpath(out);
    // NLS_LANG is saved with a flag for whether it was set at all, so TearDown can unset it rather
    // than leave it empty.
    oldPath = qgetenv("PATH");
    oldNls = qgetenv("NLS_LANG");
    hadNls = qEnvironmentVariableIsSet("NLS_LANG");
    // The fake folder comes first, so its scripts win over any other programs of the same name on
    // PATH.
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    qputenv("KX_OUT", QFile::encodeName(out));
    // kxOption is copied whole, and ResetDiscovery runs both here and in TearDown, so each test
    // starts and ends from the same state.
    savedOption = kxOption;
    oraclient::ResetDiscovery();
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    if (hadNls) qputenv("NLS_LANG", oldNls);
    else qunsetenv("NLS_LANG");
    qunsetenv("KX_OUT");
    kxOption = savedOption;
    oraclient::ResetDiscovery();
  }
  // Writes a /bin/sh script with owner-only read, write and execute permissions and returns its
  // path. The script goes into bin unless another folder is given. Writing again under the same
  // name replaces the earlier script.
  QString tool(const QString& name, const QByteArray& body, const QString& folder = QString()) {
    const QString p = (folder.isEmpty() ? bin : folder) + QLatin1Char('/') + name;
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
  }
  // The fake program records its own command line and environment, and what
  // it was given, while it runs.
  static QByteArray recorder() {
    // /proc/$$/cmdline is the shell's argument list separated by NUL bytes, so argv[0] is the
    // shell, argv[1] is the script, and the tool's own arguments start at argv[2]. The parameter
    // file's mode, contents and path are copied while the program runs. Standard input is read to
    // its end last.
    return "cp /proc/$$/cmdline \"$KX_OUT/cmdline\"\n"
           "cp /proc/$$/environ \"$KX_OUT/environ\"\n"
           "for a in \"$@\"; do case \"$a\" in parfile=*) f=\"${a#parfile=}\";"
           " stat -c %a \"$f\" > \"$KX_OUT/mode\"; cp \"$f\" \"$KX_OUT/parfile\";"
           " printf '%s' \"$f\" > \"$KX_OUT/parpath\";; esac; done\n"
           "cat > \"$KX_OUT/stdin\"\n";
  }
  QByteArray recorded(const char* name) { return kx::test::readFile(out + QLatin1Char('/') + QLatin1String(name)); }

  QTemporaryDir dir;
  QString bin, out;
  QByteArray oldPath, oldNls;
  bool hadNls = false;
  TkxOption savedOption;
};

}  // namespace

TEST_F(ConsoleToolTest, OutputExitCodeAndNoPasswordOnTheCommandLine) {
  // The script writes one line to standard output, one to standard error and a last line with no
  // line break, then exits with 1.
  tool(QStringLiteral("exp"), recorder() +
                                  "echo 'Export: Release 19.0.0.0.0'\n"
                                  "echo 'EXP-00056: ORACLE error 1017 encountered' >&2\n"
                                  "printf 'Export terminated unsuccessfully'\n"
                                  "exit 1\n");
  TConsoleCommand c;
  c.Program = QStringLiteral("exp");
  c.Arguments = QStringList{QStringLiteral("file=scott.dmp"), QStringLiteral("owner=SCOTT")};
  c.ConnectString = QStringLiteral("scott/S3cret!pw@orcl");
  c.ParFileLines = QStringList{QStringLiteral("log=scott.log")};
  LinesOutput o;
  TConsoleResult r;
  // A non-zero exit still returns true with Started set, so the result says that the program ran,
  // not that it succeeded.
  EXPECT_TRUE(ExecConsoleTool(c, &o, QString(), &r));
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.ExitCode, 1);
  // Both streams arrive in the order written, and the unterminated last line is still delivered.
  EXPECT_EQ(o.lines, (QStringList{"Export: Release 19.0.0.0.0", "EXP-00056: ORACLE error 1017 encountered",
                                  "Export terminated unsuccessfully"}));
  EXPECT_EQ(o.repaints, 3);

  const QByteArray cmdline = recorded("cmdline");
  ASSERT_FALSE(cmdline.isEmpty());
  EXPECT_FALSE(cmdline.contains("S3cret")) << cmdline.constData();
  EXPECT_FALSE(recorded("environ").contains("S3cret"));
  const QList<QByteArray> argv = cmdline.split('\0');
  EXPECT_TRUE(argv.contains("file=scott.dmp"));
  EXPECT_TRUE(argv.contains("owner=SCOTT"));
  EXPECT_TRUE(argv.contains("parfile=" + recorded("parpath")));
  // While the tool runs, the parameter file is readable and writable by the owner only. It holds
  // the logon as a quoted userid line before the given lines, and it is gone once the call
  // returns.
  EXPECT_EQ(recorded("mode"), QByteArray("600\n"));
  EXPECT_EQ(recorded("parfile"), QByteArray("userid='scott/S3cret!pw@orcl'\nlog=scott.log\n"));
  EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(recorded("parpath"))));
}

TEST_F(ConsoleToolTest, SqlPlusGetsTheLogonOnStandardInput) {
  tool(QStringLiteral("sqlplus"), recorder() + "echo done\n");
  TConsoleCommand c;
  c.Program = QStringLiteral("sqlplus");
  c.Arguments = QStringList{QStringLiteral("-S")};
  c.ConnectString = QStringLiteral("\"Scott\"/S3cret@orcl AS SysDBA");
  c.Input = QStringLiteral("select 1 from dual;\nexit");
  LinesOutput o;
  TConsoleResult r;
  EXPECT_TRUE(ExecConsoleTool(c, &o, QString(), &r));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(o.lines, QStringList{"done"});
  const QList<QByteArray> argv = recorded("cmdline").split('\0');
  // argv[0] and argv[1] are the shell and the script, so -S is the first argument and /nolog is
  // added after the given ones.
  ASSERT_GE(argv.size(), 4);
  EXPECT_EQ(argv[2], QByteArray("-S"));
  EXPECT_EQ(argv[3], QByteArray("/nolog"));
  EXPECT_FALSE(recorded("cmdline").contains("S3cret"));
  EXPECT_TRUE(recorded("parpath").isEmpty());
  // The logon goes out verbatim after CONNECT, followed by the Input, each ending with a line
  // break; no parameter file is passed.
  EXPECT_EQ(recorded("stdin"), QByteArray("CONNECT \"Scott\"/S3cret@orcl AS SysDBA\nselect 1 from dual;\nexit\n"));
}

TEST_F(ConsoleToolTest, LocalDatabaseLosesItsAlias) {
  tool(QStringLiteral("imp"), recorder());
  tool(QStringLiteral("sqlplus"), recorder());
  TConsoleCommand c;
  c.Program = QStringLiteral("imp");
  c.ConnectString = QStringLiteral("system/pw@<LOCAL> AS SysDBA");
  // A null output is accepted.
  EXPECT_TRUE(ExecConsoleTool(c, nullptr, QString()));
  // @<LOCAL> is cut from the logon, while the AS clause after it is kept.
  EXPECT_EQ(recorded("parfile"), QByteArray("userid='system/pw AS SysDBA'\n"));
  c.Program = QStringLiteral("sqlplus");
  c.ConnectString = QStringLiteral("system/pw@<LOCAL>");
  EXPECT_TRUE(ExecConsoleTool(c, nullptr, QString()));
  EXPECT_EQ(recorded("stdin"), QByteArray("CONNECT system/pw\n"));
}

TEST_F(ConsoleToolTest, NlsLangIsTheChildsAndPicksTheCharacterSet) {
  qputenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8");
  // "日本" in Shift_JIS, then the child's NLS_LANG.
  tool(QStringLiteral("expdp"), "printf '\\223\\372\\226\\173\\n'\necho \"$NLS_LANG\"\n");
  TConsoleCommand c;
  c.Program = QStringLiteral("expdp");
  LinesOutput o;
  // The third argument becomes the child's NLS_LANG, and its character set part decides how the
  // output bytes are decoded.
  EXPECT_TRUE(ExecConsoleTool(c, &o, QStringLiteral("JAPANESE_JAPAN.JA16SJIS")));
  EXPECT_EQ(o.lines, (QStringList{QString::fromUtf8("日本"), "JAPANESE_JAPAN.JA16SJIS"}));
  // The test process keeps its own NLS_LANG.
  EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray("AMERICAN_AMERICA.AL32UTF8"));

  // Blanks leave the inherited value.
  tool(QStringLiteral("expdp"), "echo \"$NLS_LANG\"\n");
  LinesOutput o2;
  EXPECT_TRUE(ExecConsoleTool(c, &o2, QStringLiteral("   ")));
  EXPECT_EQ(o2.lines, QStringList{"AMERICAN_AMERICA.AL32UTF8"});
}

TEST_F(ConsoleToolTest, FailuresToStart) {
  tool(QStringLiteral("exp"), "touch \"$KX_OUT/ran\"\n");
  tool(QStringLiteral("tkprof"), "touch \"$KX_OUT/ran\"\n");
  // Each case must be refused before any program runs: no output, no ran marker, Started cleared,
  // an error text set and NLS_LANG left alone.
  struct Case { const char* what; TConsoleCommand cmd; };
  TConsoleCommand missing;
  missing.Program = QStringLiteral("kx-no-such-client-tool");
  TConsoleCommand brokenLogon;
  brokenLogon.Program = QStringLiteral("exp");
  // A line break inside the logon or inside a parameter line would turn one entry into two lines
  // of the parameter file.
  brokenLogon.ConnectString = QStringLiteral("scott/x\nfile=/etc/passwd@orcl");
  TConsoleCommand brokenLine;
  brokenLine.Program = QStringLiteral("exp");
  brokenLine.ParFileLines = QStringList{QStringLiteral("log=a.log\rfile=b")};
  TConsoleCommand tkprofLogon;
  tkprofLogon.Program = QStringLiteral("tkprof");
  // A connect string for tkprof is refused as well.
  tkprofLogon.ConnectString = QStringLiteral("scott/tiger@orcl");
  const Case cases[] = {{"missing program", missing},
                        {"line break in the logon", brokenLogon},
                        {"line break in a parameter", brokenLine},
                        {"logon for tkprof", tkprofLogon}};
  qputenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8");
  for (const auto& c : cases) {
    LinesOutput o;
    TConsoleResult r;
    // Preset to true so the check below proves that the call clears it.
    r.Started = true;
    EXPECT_FALSE(ExecConsoleTool(c.cmd, &o, QStringLiteral("JAPANESE_JAPAN.JA16SJIS"), &r)) << c.what;
    EXPECT_FALSE(r.Started) << c.what;
    EXPECT_FALSE(r.Error.isEmpty()) << c.what;
    EXPECT_TRUE(o.lines.isEmpty()) << c.what;
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ran"))) << c.what;
    EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray("AMERICAN_AMERICA.AL32UTF8")) << c.what;
  }
}

TEST_F(ConsoleToolTest, TheHomesProgramComesBeforePath) {
  const QString home = dir.path() + QStringLiteral("/home");
  QDir().mkpath(home + QStringLiteral("/bin"));
  // The same program name exists in the home's bin folder and on PATH, and the home's copy has to
  // win.
  tool(QStringLiteral("sqlldr"), "echo from-home\n", home + QStringLiteral("/bin"));
  tool(QStringLiteral("sqlldr"), "echo from-path\n");
  OracleHomeDir = home;
  TConsoleCommand c;
  c.Program = QStringLiteral("sqlldr");
  LinesOutput o;
  EXPECT_TRUE(ExecConsoleTool(c, &o, QString()));
  EXPECT_EQ(o.lines, QStringList{"from-home"});
}

TEST_F(ConsoleToolTest, APasswordWithQuotesIsTypedAtThePrompt) {
  tool(QStringLiteral("expdp"), recorder());
  tool(QStringLiteral("sqlplus"), recorder());
  const QString password = QStringLiteral("it's \"x\"@/1");
  const QString logon = GetConnectString(
      QStringList{QStringLiteral("User_Name=scott"), QString(QStringLiteral("Password=") + password),
                  QStringLiteral("Database=orcl"), QStringLiteral("AuthMode=SysDBA")},
      false);
  TConsoleCommand c;
  c.Program = QStringLiteral("expdp");
  c.ConnectString = logon;
  c.ParFileLines = QStringList{QStringLiteral("schemas=SCOTT")};
  ASSERT_TRUE(ExecConsoleTool(c, nullptr, QString()));
  // The userid line carries no password; the password is typed on standard input instead and does
  // not appear on the command line.
  EXPECT_EQ(recorded("parfile"), QByteArray("userid='scott@orcl AS SysDBA'\nschemas=SCOTT\n"));
  EXPECT_EQ(recorded("stdin"), password.toUtf8() + "\n");
  EXPECT_FALSE(recorded("cmdline").contains("it's"));

  c.Program = QStringLiteral("sqlplus");
  c.ParFileLines.clear();
  c.Input = QStringLiteral("exit");
  ASSERT_TRUE(ExecConsoleTool(c, nullptr, QString()));
  // For sqlplus, the password line follows the CONNECT line and comes before the Input.
  EXPECT_EQ(recorded("stdin"), "CONNECT scott@orcl AS SysDBA\n" + password.toUtf8() + "\nexit\n");
}

TEST(ConnectString, Forms) {
  struct Case { const char* what; QStringList params; bool lowerLogin; QString expected; };
  // Key names match in any case. Normal, Default or no AuthMode adds nothing, while SysDBA and
  // SysOper add an AS clause. Only the first = splits a parameter, so a=b stays whole. A single
  // quote in the password wraps it in double quotes. <LOCAL> is kept here and cut only by
  // ExecConsoleTool.
  const Case cases[] = {
      {"normal", {"User_Name=scott", "Password=tiger", "Database=orcl", "AuthMode=Normal"}, false,
       "scott/tiger@orcl"},
      {"normal in any case", {"user_name=scott", "PASSWORD=tiger", "Database=orcl", "AuthMode=NORMAL"}, false,
       "scott/tiger@orcl"},
      {"SysDBA as written", {"User_Name=sys", "Password=pw", "Database=orcl", "AuthMode=SysDBA"}, false,
       "sys/pw@orcl AS SysDBA"},
      {"SysOper", {"User_Name=sys", "Password=pw", "Database=orcl", "AuthMode=SysOper"}, false,
       "sys/pw@orcl AS SysOper"},
      {"no mode is a normal logon", {"User_Name=scott", "Password=tiger", "Database=orcl"}, false,
       "scott/tiger@orcl"},
      {"default mode is a normal logon", {"User_Name=scott", "Password=tiger", "Database=orcl", "AuthMode=Default"},
       false, "scott/tiger@orcl"},
      {"lower-case login quotes the user", {"User_Name=Scott", "Password=tiger", "Database=orcl", "AuthMode=SysDBA"},
       true, "\"Scott\"/tiger@orcl AS SysDBA"},
      {"local database kept for the runner", {"User_Name=scott", "Password=tiger", "Database=<LOCAL>"}, false,
       "scott/tiger@<LOCAL>"},
      {"password with = kept whole", {"User_Name=scott", "Password=a=b", "Database=orcl"}, false,
       "scott/a=b@orcl"},
      {"password with a quote marked", {"User_Name=scott", "Password=ti'ger", "Database=orcl"}, false,
       "scott/\"ti'ger\"@orcl"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetConnectString(c.params, c.lowerLogin), c.expected) << c.what;
}

TEST(ConnectString, QuotesByTheLowerLoginOptionNotTheLowerNamesOne) {
  // The one-argument form reads kxOption, so kxOption is saved here and put back at the end.
  const TkxOption saved = kxOption;
  const QStringList p{"User_Name=Scott", "Password=tiger", "Database=orcl", "AuthMode=Normal"};
  kxOption.UseLowerLogin = false;
  kxOption.UseLowerName = true;
  EXPECT_EQ(GetConnectString(p), QStringLiteral("Scott/tiger@orcl"));
  kxOption.UseLowerLogin = true;
  kxOption.UseLowerName = false;
  // Only UseLowerLogin quotes the user; UseLowerName has no effect on the result.
  EXPECT_EQ(GetConnectString(p), QStringLiteral("\"Scott\"/tiger@orcl"));
  kxOption = saved;
}

TEST(ConnectString, FromALiveConnectionsParameters) {
  const TkxOption saved = kxOption;
  kxOption.UseLowerLogin = false;
  db::Connection c;
  c.params().setValue(QStringLiteral("User_Name"), QStringLiteral("hr"));
  c.params().setValue(QStringLiteral("Password"), QStringLiteral("pw"));
  c.params().setValue(QStringLiteral("Database"), QStringLiteral("pdb1"));
  c.params().setValue(QStringLiteral("AuthMode"), QStringLiteral("SysOper"));
  // The Connection overload reads the same keys from the connection's parameters.
  EXPECT_EQ(GetConnectString(c), QStringLiteral("hr/pw@pdb1 AS SysOper"));
  kxOption = saved;
}

TEST(ShortPathDir, ExistingFoldersOnly) {
  QTemporaryDir dir;
  // An existing folder comes back with exactly one trailing slash, whether or not it had one; a
  // missing folder or an empty path gives an empty string.
  EXPECT_EQ(GetShortPathDir(dir.path()), dir.path() + QLatin1Char('/'));
  EXPECT_EQ(GetShortPathDir(dir.path() + QLatin1Char('/')), dir.path() + QLatin1Char('/'));
  EXPECT_EQ(GetShortPathDir(dir.path() + QStringLiteral("/missing")), QString());
  EXPECT_EQ(GetShortPathDir(QString()), QString());
}
