#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/process/oraclelib.h"

using namespace kx::oraclient;

namespace {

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

QByteArray elf32() { return QByteArray("\x7f" "ELF\x01\x01\x01", 7) + QByteArray(45, '\0'); }

QString selfBitness() { return sizeof(void*) == 8 ? QStringLiteral("64ビット") : QStringLiteral("32ビット"); }

// A temporary folder of fake client files; ORACLE_HOME and LD_LIBRARY_PATH
// are put back afterwards.
class OracleLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    home = qgetenv("ORACLE_HOME");
    ld = qgetenv("LD_LIBRARY_PATH");
    hadHome = qEnvironmentVariableIsSet("ORACLE_HOME");
    hadLd = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    qunsetenv("ORACLE_HOME");
    qunsetenv("LD_LIBRARY_PATH");
  }
  void TearDown() override {
    if (hadHome) qputenv("ORACLE_HOME", home);
    if (hadLd) qputenv("LD_LIBRARY_PATH", ld);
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

  QTemporaryDir dir;
  QByteArray home, ld;
  bool hadHome = false, hadLd = false;
};

}  // namespace

TEST_F(OracleLibTest, LocateClient) {
  put("given/lib/libclntsh.so.19.1", elf64());
  put("env/LIB/LIBCLNTSH.SO", elf64());
  put("ic/libclntsh.so.23.1", elf64());
  QDir().mkpath(path("nolib"));
  struct Case { const char* what; QString given, oracleHome, ldPath, home, library; };
  const Case cases[] = {
      {"given home first", path("given/"), path("env"), path("ic"), path("given"), path("given/lib/libclntsh.so.19.1")},
      {"then ORACLE_HOME", QString(), path("env"), path("ic"), path("env"), path("env/LIB/LIBCLNTSH.SO")},
      {"home without a library", path("nolib"), QString(), QString(), path("nolib"), QString()},
      {"nothing at all", QString(), QString(), QString(), QString(), QString()},
  };
  for (const auto& c : cases) {
    if (c.oracleHome.isEmpty()) qunsetenv("ORACLE_HOME");
    else qputenv("ORACLE_HOME", QFile::encodeName(c.oracleHome));
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(c.ldPath));
    const ClientLocation loc = LocateClient(c.given);
    EXPECT_EQ(loc.home, c.home) << c.what;
    EXPECT_EQ(loc.library, c.library) << c.what;
  }
}

TEST_F(OracleLibTest, VersionText) {
  const QString named = put("a/libclntsh.so.19.1", elf64());
  const QString upper = put("b/LIBCLNTSH.SO.21.1", elf64());
  const QString other = put("c/libocci.so", "text");
  EXPECT_EQ(LibraryVersionText(named), QStringLiteral("19.1"));
  EXPECT_EQ(LibraryVersionText(upper), QStringLiteral("21.1"));
  EXPECT_EQ(LibraryVersionText(other), QString());
  EXPECT_EQ(LibraryVersionText(path("missing/libclntsh.so.19.1")), QString());
}

TEST_F(OracleLibTest, Bitness) {
  const QString lib64 = put("a/libclntsh.so.19.1", elf64());
  const QString lib32 = put("b/libclntsh.so.19.1", elf32());
  const QString text = put("c/readme.txt", "not a program\n");
  struct Case { QString file; QString bitness; };
  const Case cases[] = {
      {lib64, QStringLiteral("64ビット")},
      {lib32, QStringLiteral("32ビット")},
      {text, QStringLiteral("Unknown")},
      {path("none.so"), QStringLiteral("Unknown")},
      {put("d/short", "\x7f" "EL"), QStringLiteral("Unknown")},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDllBitness(c.file), c.bitness) << c.file.toStdString();
  EXPECT_EQ(GetExeBitness(ProgramFileName()), selfBitness());
}

TEST_F(OracleLibTest, LoadErrorChoice) {
  const QString lib32 = put("b/libclntsh.so.19.1", elf32());
  const QString same = put("a/libclntsh.so.19.1", elf64());
  const QString exe = ProgramFileName();
  const QString missing = path("gone/libclntsh.so");
  struct Case { const char* what; QStringList named; QString oci; int code; };
  const Case cases[] = {
      {"named files exist", {lib32}, lib32, 1334},
      {"nothing named", {}, lib32, 1334},
      {"named file missing, bitness differs", {missing}, lib32, 1334},
      {"named file missing, client unknown", {missing}, missing, 1309},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClientLoadErrorFor(c.named, c.oci, exe).code, c.code) << c.what;
  if (sizeof(void*) == 8) {
    EXPECT_EQ(ClientLoadErrorFor({missing}, same, exe).code, 1309);
    EXPECT_EQ(ClientLoadErrorFor({lib32}, lib32, exe).message,
              QStringLiteral("OracleクライアントとQM Kestrixのbit数が一致していません。\r\n"
                             "Oracleクライアント：32ビット\r\nQM Kestrix：64ビット"));
  }
  EXPECT_EQ(ClientLoadErrorFor({missing}, missing, exe).message,
            QStringLiteral("OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているかご確認ください。"));
}
