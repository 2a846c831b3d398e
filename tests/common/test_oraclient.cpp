#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include "common/kxoption.h"
#include "common/oraclient.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"

using namespace kx;

namespace {

const char* const kEnv[] = {"ORACLE_HOME", "LD_LIBRARY_PATH", "TNS_ADMIN", "ORACLE_SID", "TWO_TASK"};

// A real 64-bit shared object of the system, or failing that an ELF header.
QByteArray elf64() {
  for (const char* p : {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1",
                        "/usr/lib64/libz.so.1", "/usr/lib/x86_64-linux-gnu/libm.so.6"}) {
    QFile f(QString::fromLatin1(p));
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray d = f.readAll();
      if (d.size() > 5 && d.startsWith("\x7f" "ELF") && d[4] == 2) return d;
    }
  }
  return QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(57, '\0');
}

// A fake Oracle home in a temporary folder; the environment and the
// discovery are put back afterwards.
class OraClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* v : kEnv) {
      saved.append({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
      qunsetenv(v);
    }
    savedOption = kxOption;
    kxOption.OracleHome.clear();
    oraclient::ResetDiscovery();
  }
  void TearDown() override {
    for (const auto& s : saved) {
      if (s.set) qputenv(s.name, s.value);
      else qunsetenv(s.name);
    }
    kxOption = savedOption;
    oraclient::ResetDiscovery();
  }
  QString put(const QString& rel, const QByteArray& data) {
    const QString p = dir.path() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return p;
  }
  QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }

  struct Saved { const char* name; QByteArray value; bool set; };
  QList<Saved> saved;
  TkxOption savedOption;
  QTemporaryDir dir;
};

}  // namespace

TEST(ParseVersionNumber, Packing) {
  struct Case { const char* text; qint64 value; };
  const Case cases[] = {
      {"19.0.0.0.0", 1900000000},  {"9.2.0.1", 902000100},   {"abc", 0},
      {"12.1", 1201000000},        {"11.2.0.4.0", 1102000400}, {"", 0},
      {" 19 . 3 ", 1903000000},    {"19..3", 1900030000},      {"1.2.3.4.5.6", 102030405},
      {"23.4.0.24.5", 2304002405}, {"21.x.1", 2100010000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseVersionNumber(QString::fromLatin1(c.text)), c.value) << c.text;
  // From 22 on the number is past the 32-bit range and still orders right.
  EXPECT_GT(ParseVersionNumber(QStringLiteral("23.1")), qint64(2147483647));
  EXPECT_GT(ParseVersionNumber(QStringLiteral("23.1")), ParseVersionNumber(QStringLiteral("21.1")));
}

TEST_F(OraClientTest, HomeFromTheOptionBeforeTheEnvironment) {
  put("opt/lib/libclntsh.so.19.1", elf64());
  put("env/lib/libclntsh.so.21.1", elf64());
  qputenv("ORACLE_HOME", QFile::encodeName(path("env/")));
  OracleHomeDir = path("opt");  // the main window copies the option at start-up
  FindOracleClient();
  EXPECT_EQ(OracleHomeDir, path("opt"));
  EXPECT_EQ(OCIPath, path("opt/lib/libclntsh.so.19.1"));
  EXPECT_EQ(OCIVersion, 1901000000);
  EXPECT_TRUE(OracleHomeKey.isEmpty());

  oraclient::ResetDiscovery();
  FindOracleClient();
  EXPECT_EQ(OracleHomeDir, path("env"));  // trailing slash dropped
  EXPECT_EQ(OCIPath, path("env/lib/libclntsh.so.21.1"));
  EXPECT_EQ(OCIVersion, 2101000000);
}

TEST_F(OraClientTest, LibraryFoundWithoutRegardToCase) {
  put("home/LIB/LibClntSh.SO.19.1", elf64());
  OracleHomeDir = path("home");
  FindOracleClient();
  EXPECT_EQ(OCIPath, path("home/LIB/LibClntSh.SO.19.1"));
  EXPECT_EQ(OCIVersion, 1901000000);
}

TEST_F(OraClientTest, VersionFromTheLinkTargetOrAVersionedFileBeside) {
  put("full/lib/libclntsh.so.19.1", elf64());
  ASSERT_TRUE(QFile::link(QStringLiteral("libclntsh.so.19.1"), path("full/lib/libclntsh.so")));
  put("ic/libclntsh.so", elf64());
  put("ic/libclntsh.so.12.1", elf64());
  put("ic/libclntsh.so.11.1", elf64());
  struct Case { const char* home; const char* lib; qint64 version; };
  const Case cases[] = {
      {"full", "full/lib/libclntsh.so", 1901000000},  // a link to the versioned file
      {"ic", "ic/libclntsh.so", 1201000000},          // an Instant Client: the highest beside it
  };
  for (const auto& c : cases) {
    oraclient::ResetDiscovery();
    OracleHomeDir = path(QString::fromLatin1(c.home));
    FindOracleClient();
    EXPECT_EQ(OCIPath, path(QString::fromLatin1(c.lib))) << c.home;
    EXPECT_EQ(OCIVersion, c.version) << c.home;
  }
}

TEST_F(OraClientTest, HomeFromTheLibrarySearchPath) {
  put("client/lib/libclntsh.so.19.1", elf64());
  QFile::link(QStringLiteral("libclntsh.so.19.1"), path("client/lib/libclntsh.so"));
  put("instantclient_21_1/libclntsh.so.21.1", elf64());
  QFile::link(QStringLiteral("libclntsh.so.21.1"), path("instantclient_21_1/libclntsh.so"));
  QDir().mkpath(path("empty"));
  struct Case { QString ldPath; QString home; QString lib; };
  const Case cases[] = {
      {path("empty") + ":" + path("client/lib/"), path("client"), path("client/lib/libclntsh.so")},
      {" " + path("instantclient_21_1") + " :" + path("client/lib"), path("instantclient_21_1"),
       path("instantclient_21_1/libclntsh.so")},
  };
  for (const auto& c : cases) {
    oraclient::ResetDiscovery();
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(c.ldPath));
    FindOracleHome();
    EXPECT_EQ(OracleHomeDir, c.home) << c.ldPath.toStdString();
    EXPECT_EQ(OCIPath, c.lib) << c.ldPath.toStdString();
  }
}

TEST_F(OraClientTest, MissingLibraryShowsTheMessageAndCancelsBeforeTheNames) {
  if (void* h = ::dlopen("libclntsh.so", RTLD_LAZY | RTLD_NOLOAD)) {
    ::dlclose(h);
    GTEST_SKIP() << "a client library is loaded in this process";
  }
  QDir().mkpath(path("home/lib"));
  put("home/network/admin/tnsnames.ora", "A=(x)\n");
  OracleHomeDir = path("home");
  QStringList names{"KEPT"};
  test::Responder::instance().message(oraclient::VersionMessage());
  EXPECT_THROW(GetTnsNames(names), EAbort);
  EXPECT_EQ(names, QStringList{"KEPT"});
  EXPECT_EQ(OCIVersion, 0);
  EXPECT_EQ(OCIPath, QStringLiteral("libclntsh.so"));  // left to the loader's search
}

TEST_F(OraClientTest, LibraryWithoutVersionShowsTheMessage) {
  put("home/lib/libclntsh.so", elf64());  // no versioned file, and it exports no version call
  OracleHomeDir = path("home");
  test::Responder::instance().message(QStringLiteral("Oracleクライアントがインストールされているかご確認ください。"));
  EXPECT_THROW(FindOracleClient(), EAbort);
  EXPECT_EQ(OCIVersion, 0);
}

TEST_F(OraClientTest, TnsNamesLocations) {
  put("opt/lib/libclntsh.so.19.1", elf64());
  put("opt/Network/Admin/TNSNAMES.ORA", "OPT=(x)\n");
  put("tnsadmin/TnsNames.ora", "ADMIN=(x)\n");
  put("home/lib/libclntsh.so.19.1", elf64());
  put("home/network/admin/tnsnames.ora", "HOME=(x)\n");
  put("bare/lib/libclntsh.so.19.1", elf64());
  struct Case { const char* what; QString option; QString tnsAdmin; QString home; QString expected; };
  const Case cases[] = {
      {"option's home first", path("opt"), path("tnsadmin"), path("home"), path("opt/Network/Admin/TNSNAMES.ORA")},
      {"TNS_ADMIN next", QString(), path("tnsadmin/"), path("home"), path("tnsadmin/TnsNames.ora")},
      {"TNS_ADMIN without the file", QString(), path("home"), path("home"), path("home/network/admin/tnsnames.ora")},
      {"option's home without the file", path("home/lib"), QString(), path("home"),
       path("home/network/admin/tnsnames.ora")},
      {"home's network/admin", QString(), QString(), path("home"), path("home/network/admin/tnsnames.ora")},
      {"missing file keeps the fixed spelling", QString(), QString(), path("bare"),
       path("bare/network/admin/tnsnames.ora")},
  };
  for (const auto& c : cases) {
    oraclient::ResetDiscovery();
    kxOption.OracleHome = c.option;
    if (c.tnsAdmin.isEmpty()) qunsetenv("TNS_ADMIN");
    else qputenv("TNS_ADMIN", QFile::encodeName(c.tnsAdmin));
    OracleHomeDir = c.home;
    FindOracleClient();
    EXPECT_EQ(TNSNamesPath, c.expected) << c.what;
  }
}

TEST_F(OraClientTest, NetServiceNames) {
  put("home/lib/libclntsh.so.19.1", elf64());
  put("home/network/admin/tnsnames.ora", "# sites\nORCL.WORLD = (DESCRIPTION = (ADDRESS = (HOST = a)))\n"
                                         "'Q' = (x)\nPDB1 = (DESCRIPTION = (x))\n");
  OracleHomeDir = path("home");
  QStringList names{"OLD"};
  GetTnsNames(names);
  EXPECT_EQ(names, (QStringList{"ORCL.WORLD", "PDB1"}));

  qputenv("ORACLE_SID", "orcl");
  GetTnsNames(names);
  EXPECT_EQ(names, (QStringList{"<LOCAL>", "ORCL.WORLD", "PDB1"}));
}

TEST_F(OraClientTest, LocalDatabaseListedWithoutTnsNames) {
  put("home/lib/libclntsh.so.19.1", elf64());
  OracleHomeDir = path("home");
  qputenv("TWO_TASK", "orcl");
  QStringList names;
  GetTnsNames(names);
  EXPECT_EQ(names, QStringList{"<LOCAL>"});
}

TEST_F(OraClientTest, ExtraParenthesisShowsTheInternalErrorAndKeepsTheNamesSoFar) {
  put("home/lib/libclntsh.so.19.1", elf64());
  put("home/network/admin/tnsnames.ora", "A = (x)\nB = (y))\nC = (z)\n");
  OracleHomeDir = path("home");
  QStringList names;
  test::Responder::instance().message(QStringLiteral("内部エラー($156)"));
  EXPECT_THROW(GetTnsNames(names), EAbort);
  EXPECT_EQ(names, (QStringList{"A", "B"}));
}
