/*
 * Tests TRegistry, a registry-style key/value store kept in a file whose path regstore manages;
 * each test gets a fresh store from test::FreshStore. Keys are backslash paths, opened either
 * absolutely or relative to the current key. Values are typed, and the typed readers throw
 * ERegistryException on a mismatch. Later tests cover RegistryBatch transactions, concurrent
 * writers in threads and in child copies of this test binary, recovery after a killed writer,
 * damaged store files, and the permissions of a new store.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <QThread>

#include "platform/registry/registry.h"
#include "support/testenv.h"

using namespace kx;

class RegistryTest : public ::testing::Test {
 protected:
  test::FreshStore store;
};

// Lookups ignore case in both key paths and value names. GetValueNames still returns a name as it
// was first written.
TEST_F(RegistryTest, ValueNamesAndKeysIgnoreCase) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Quellmark\\KXO21"), true));
  r.WriteInteger(QStringLiteral("TypeMViewLog"), 7);
  r.CloseKey();
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\software\\QUELLMARK\\kxo21"), false));
  EXPECT_EQ(r.ReadInteger(QStringLiteral("TypeMViewlog")), 7);
  EXPECT_EQ(r.GetValueNames(), QStringList{QStringLiteral("TypeMViewLog")});
  // The stored spelling of the key is kept.
  EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software\\Quellmark\\KXO21"));
}

// OpenKey with create set to false fails on a missing key and leaves no current key.
TEST_F(RegistryTest, OpenWithoutCreateFailsForMissingKey) {
  TRegistry r;
  EXPECT_FALSE(r.OpenKey(QStringLiteral("\\Software\\Nope"), false));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("\\Software\\Nope")));
  EXPECT_FALSE(r.HasCurrentKey());
}

// A path without a leading backslash is appended to the current key. CurrentPath is returned
// without a leading backslash.
TEST_F(RegistryTest, RelativePathsAreTakenFromTheCurrentKey) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Q"), true));
  ASSERT_TRUE(r.OpenKey(QStringLiteral("GUI\\MAIN"), true));
  EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software\\Q\\GUI\\MAIN"));
}

// Creating the deep key also creates WORKSPACE\1. GetKeyNames still lists only direct children,
// sorted as text, so "10" comes before "2".
TEST_F(RegistryTest, SubKeysListAlphabeticallyOneLevelOnly) {
  TRegistry r;
  for (const char* k : {"\\A\\WORKSPACE\\10", "\\A\\WORKSPACE\\2", "\\A\\WORKSPACE\\1\\deep", "\\A\\WORKSPACE\\b"})
    ASSERT_TRUE(r.CreateKey(QString::fromLatin1(k)));
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\A\\WORKSPACE"), false));
  EXPECT_EQ(r.GetKeyNames(), (QStringList{"1", "10", "2", "b"}));
  EXPECT_TRUE(r.HasSubKeys());
}

// Deleting GUI removes its whole subtree and its values. It must not touch GUIX, which shares the
// prefix; matching on the path string alone would remove that key as well.
TEST_F(RegistryTest, DeleteKeyIsRecursiveAndSparesSiblingsWithCommonPrefix) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K\\GUI\\MAIN"), true));
  r.WriteInteger(QStringLiteral("Width"), 100);
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K\\GUIX"), true));
  r.WriteInteger(QStringLiteral("Keep"), 1);
  r.CloseKey();
  EXPECT_TRUE(r.DeleteKey(QStringLiteral("\\K\\GUI")));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("\\K\\GUI\\MAIN")));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("\\K\\GUI")));
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K\\GUIX"), false));
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Keep")), 1);
  // Recreating the deleted key finds no stale values.
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K\\GUI\\MAIN"), true));
  EXPECT_FALSE(r.ValueExists(QStringLiteral("Width")));
}

// A float is stored as binary data, so GetDataType reports rdBinary for it. Reading a value as the
// wrong kind, or reading a missing value, throws instead of returning a default.
TEST_F(RegistryTest, ValueKindsRoundTripAndMismatchesRaise) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\T"), true));
  r.WriteInteger(QStringLiteral("i"), -5);
  r.WriteString(QStringLiteral("s"), QStringLiteral("日本語\r\n二行目"));
  r.WriteFloat(QStringLiteral("f"), 2.5);
  r.WriteCurrency(QStringLiteral("c"), 123456789);
  r.WriteBool(QStringLiteral("b"), true);
  EXPECT_EQ(r.ReadInteger(QStringLiteral("i")), -5);
  EXPECT_EQ(r.ReadString(QStringLiteral("s")), QStringLiteral("日本語\r\n二行目"));
  EXPECT_DOUBLE_EQ(r.ReadFloat(QStringLiteral("f")), 2.5);
  EXPECT_EQ(r.ReadCurrency(QStringLiteral("c")), 123456789);
  EXPECT_TRUE(r.ReadBool(QStringLiteral("b")));
  EXPECT_EQ(r.GetDataType(QStringLiteral("i")), RegDataType::rdInteger);
  EXPECT_EQ(r.GetDataType(QStringLiteral("s")), RegDataType::rdString);
  EXPECT_EQ(r.GetDataType(QStringLiteral("f")), RegDataType::rdBinary);
  EXPECT_THROW(r.ReadFloat(QStringLiteral("i")), ERegistryException);
  EXPECT_THROW(r.ReadInteger(QStringLiteral("s")), ERegistryException);
  EXPECT_THROW(r.ReadInteger(QStringLiteral("missing")), ERegistryException);
  EXPECT_TRUE(r.DeleteValue(QStringLiteral("i")));
  EXPECT_FALSE(r.ValueExists(QStringLiteral("i")));
}

// Writes are rejected by throwing both for a key opened read-only and for any key under the
// machine root.
TEST_F(RegistryTest, ReadOnlyKeysAndMachineRootRefuseWrites) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\RO"), true));
  r.CloseKey();
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("\\RO")));
  EXPECT_THROW(r.WriteInteger(QStringLiteral("x"), 1), ERegistryException);
  TRegistry m(RegRoot::HKEY_LOCAL_MACHINE, KEY_READ);
  qputenv("ORACLE_HOME", "/opt/oracle/home");
  ASSERT_TRUE(m.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), false));
  EXPECT_EQ(m.ReadString(QStringLiteral("ORACLE_HOME")), QStringLiteral("/opt/oracle/home"));
  EXPECT_THROW(m.WriteString(QStringLiteral("ORACLE_HOME"), QStringLiteral("x")), ERegistryException);
  // The machine-root value follows the process environment at read time: once the variable is
  // unset, ValueExists reports false.
  qunsetenv("ORACLE_HOME");
  EXPECT_FALSE(m.ValueExists(QStringLiteral("ORACLE_HOME")));
}

// The epoch day maps to 0.0. Six hours into the day two days later gives 2.25. Six hours into the
// day before gives -1.25, not -0.75, so for negative values the whole part counts days back while
// the fraction still counts forward from midnight.
TEST(OleDate, RoundTripsAroundTheEpoch) {
  const struct { QDateTime dt; double ole; } cases[] = {
      {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
      {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
      {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
      {QDateTime(QDate(2026, 12, 13), QTime(18, 0)), 46369.75},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(TRegistry::toOleDate(c.dt), c.ole) << c.dt.toString().toStdString();
    EXPECT_EQ(TRegistry::fromOleDate(c.ole), c.dt) << c.ole;
  }
}

// Two writers on one store: every value each wrote is there afterwards.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  // Each iteration makes a new TRegistry, so both threads go through the shared store again and
  // again. Finding 200 names under each key afterwards shows that no write was lost.
  const QString path = store.path();
  auto writer = [path](int id) {
    for (int i = 0; i < 200; ++i) {
      TRegistry r;
      ASSERT_TRUE(r.OpenKey(QStringLiteral("\\C\\W%1").arg(id), true));
      r.WriteInteger(QStringLiteral("v%1").arg(i), i);
    }
  };
  // QThread::create passes id to the lambda. An ASSERT inside it ends only that lambda, so a
  // failure there shows up as a short count below.
  QThread* t1 = QThread::create(writer, 1);
  QThread* t2 = QThread::create(writer, 2);
  t1->start();
  t2->start();
  t1->wait();
  t2->wait();
  delete t1;
  delete t2;
  for (int id : {1, 2}) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\C\\W%1").arg(id), false));
    EXPECT_EQ(r.GetValueNames().size(), 200);
  }
}

// While a RegistryBatch is alive, writes through r belong to it. Leaving the scope without commit
// undoes all of them, including the creation of the Sub key.
TEST_F(RegistryTest, BatchWritesAllOrNothing) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\B"), true));
  r.WriteInteger(QStringLiteral("a"), 1);
  {
    RegistryBatch b;
    r.WriteInteger(QStringLiteral("a"), 2);
    r.WriteInteger(QStringLiteral("b"), 2);
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\B\\Sub"), true));
    r.WriteString(QStringLiteral("s"), QStringLiteral("x"));
    // Ends without commit: as if a write had failed.
  }
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\B"), false));
  EXPECT_EQ(r.ReadInteger(QStringLiteral("a")), 1);
  EXPECT_FALSE(r.ValueExists(QStringLiteral("b")));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("\\B\\Sub")));
  {
    // With the inner batch committed, the later delete and the outer commit together must leave a
    // gone and b at 3.
    RegistryBatch b;
    r.WriteInteger(QStringLiteral("a"), 3);
    {
      RegistryBatch inner;
      r.WriteInteger(QStringLiteral("b"), 3);
      inner.commit();
    }
    r.DeleteValue(QStringLiteral("a"));
    b.commit();
  }
  EXPECT_FALSE(r.ValueExists(QStringLiteral("a")));
  EXPECT_EQ(r.ReadInteger(QStringLiteral("b")), 3);
}

// ---------------------------------------------------------------------------
// Several processes on one store. The test program starts copies of itself
// in a child role (KX_REG_CHILD) that write and report each committed write.

namespace {
// Number of writes each normal child makes; the endless role ignores it.
constexpr int kChildWrites = 150;

// Starts this same test binary, filtered to RegistryChild.Writer, with the role and the store path
// passed in its environment. Stderr goes straight through to the terminal, while stdout is kept
// for the parent to read. The caller owns the returned QProcess.
QProcess* startChild(const QString& role, const QString& storePath) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KX_REG_CHILD"), role);
  env.insert(QStringLiteral("KX_REG_STORE"), storePath);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(QCoreApplication::applicationFilePath(),
           {QStringLiteral("--gtest_filter=RegistryChild.Writer")});
  return p;
}
}  // namespace

// In a normal run this test is skipped. As a child it points regstore at the parent's store and
// prints its temporary root first. It then prints the index of each finished iteration on its own
// line, flushed so the parent sees it at once.
TEST(RegistryChild, Writer) {
  const QString role = qEnvironmentVariable("KX_REG_CHILD");
  if (role.isEmpty()) GTEST_SKIP() << "runs only as a child of the multi-process tests";
  regstore::setPath(qEnvironmentVariable("KX_REG_STORE"));
  std::printf("root:%s\n", qPrintable(test::tempRoot()));
  // The endless role writes far more than the parent waits for, so it is still writing when it is
  // killed.
  const int count = role == QLatin1String("endless") ? 1000000 : kChildWrites;
  TRegistry r;
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\") + role, true));
    r.WriteInteger(QStringLiteral("v%1").arg(i), i);
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\Shared"), true));
    r.WriteString(role + QStringLiteral("_%1").arg(i), QStringLiteral("x"));
    // Reported only once both writes are committed.
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
  regstore::close();
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  const QString path = store.path();
  {
    TRegistry r;  // the store exists before the children race to create it
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P"), true));
  }
  std::unique_ptr<QProcess> a(startChild(QStringLiteral("A"), path));
  std::unique_ptr<QProcess> b(startChild(QStringLiteral("B"), path));
  ASSERT_TRUE(a->waitForFinished(120000));
  ASSERT_TRUE(b->waitForFinished(120000));
  EXPECT_EQ(a->exitCode(), 0);
  EXPECT_EQ(b->exitCode(), 0);
  TRegistry r;
  for (const char* role : {"A", "B"}) {
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\") + QLatin1String(role), false));
    const QStringList names = r.GetValueNames();
    EXPECT_EQ(names.size(), kChildWrites) << role;
    // Every 37th index is sampled to check values as well as names: 0, 37, 74, 111 and 148.
    for (int i = 0; i < kChildWrites; i += 37) EXPECT_EQ(r.ReadInteger(QStringLiteral("v%1").arg(i)), i);
  }
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\Shared"), false));
  // Both children write into Shared using names prefixed with their role, so 2 × 150 = 300 names
  // must be there.
  EXPECT_EQ(r.GetValueNames().size(), 2 * kChildWrites);
}

TEST_F(RegistryTest, KilledWriterLosesNothingAlreadyWritten) {
  const QString path = store.path();
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\Before"), true));
    r.WriteString(QStringLiteral("kept"), QStringLiteral("yes"));
  }
  std::unique_ptr<QProcess> p(startChild(QStringLiteral("endless"), path));
  int last = -1;
  QByteArray buf;
  // The parent waits until the child has reported index 60 or more.
  while (last < 60) {
    ASSERT_TRUE(p->waitForReadyRead(60000)) << "the writer stopped reporting";
    buf += p->readAllStandardOutput();
    const QList<QByteArray> lines = buf.split('\n');
    // Only complete lines are parsed, that is every piece but the last after the split, because
    // the last piece may be a half-written number.
    for (int i = 0; i + 1 < lines.size(); ++i) {
      bool ok = false;
      const int v = lines[i].trimmed().toInt(&ok);
      if (ok) last = std::max(last, v);
    }
  }
  // The child's temporary folder lies inside ours, so it goes even though
  // the child never cleans up.
  const int rootAt = buf.indexOf("root:");
  ASSERT_GE(rootAt, 0);
  // Takes the text between "root:" and the next newline.
  const QString childRoot = QString::fromLocal8Bit(buf.mid(rootAt + 5, buf.indexOf('\n', rootAt) - rootAt - 5));
  EXPECT_TRUE(childRoot.startsWith(test::tempRoot() + QLatin1Char('/'))) << childRoot.toStdString();
  p->kill();  // SIGKILL, in the middle of its writing
  ASSERT_TRUE(p->waitForFinished(30000));
  EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
  // Whatever it printed after the last line we parsed was committed too.
  buf += p->readAllStandardOutput();
  for (const QByteArray& l : buf.split('\n')) {
    bool ok = false;
    const int v = l.trimmed().toInt(&ok);
    if (ok) last = std::max(last, v);
  }

  regstore::close();  // a fresh open recovers from the journal the killed writer left
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\endless"), false));
  // Every index the child reported must read back after the kill, because the child prints an
  // index only after both of its writes are committed.
  for (int i = 0; i <= last; ++i)
    ASSERT_EQ(r.ReadInteger(QStringLiteral("v%1").arg(i)), i) << "value " << i << " of " << last;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\P\\Before"), false));
  EXPECT_EQ(r.ReadString(QStringLiteral("kept")), QStringLiteral("yes"));
  // The store takes writes again.
  r.WriteString(QStringLiteral("after"), QStringLiteral("ok"));
  EXPECT_EQ(r.ReadString(QStringLiteral("after")), QStringLiteral("ok"));
}

// ---------------------------------------------------------------------------
// Damaged and private stores.

namespace {
// Counts this process's descriptors whose link under /proc/self/fd points at the store file,
// comparing canonical paths.
int openHandlesOf(const QString& path) {
  int n = 0;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
    if (fd.symLinkTarget() == canonical) ++n;
  }
  return n;
}
}  // namespace

// An 8 KiB file of 'x' is not a valid store. Every access must throw with the path in its message.
// No descriptor may stay open, even after 50 attempts. regstore::check must report the problem
// without rewriting the file.
TEST_F(RegistryTest, ADamagedStoreLeavesNoHandleOpenAndIsNotOverwritten) {
  const QByteArray garbage(8192, 'x');
  test::writeFile(store.path(), garbage);
  regstore::close();
  TRegistry r;
  for (int i = 0; i < 50; ++i) {
    try {
      r.KeyExists(QStringLiteral("\\Software"));
      ADD_FAILURE() << "a damaged store opened";
    } catch (const ERegistryException& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(store.path()));
    }
  }
  EXPECT_EQ(openHandlesOf(store.path()), 0);
  const QString problem = regstore::check();
  EXPECT_TRUE(problem.contains(store.path())) << problem.toStdString();
  EXPECT_EQ(openHandlesOf(store.path()), 0);
  QFile f(store.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), garbage);
}

TEST_F(RegistryTest, ADamagedPageIsReportedAsAReadFailure) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Big"), true));
  {
    RegistryBatch b;
    // 400 values of 200 characters each make the file larger than eight 4096-byte pages, which the
    // size check below requires.
    for (int i = 0; i < 400; ++i) r.WriteString(QStringLiteral("v%1").arg(i), QString(200, QLatin1Char('a' + i % 26)));
    b.commit();
  }
  r.CloseKey();
  regstore::close();
  {
    QFile f(store.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 8 * 4096);
    f.seek(4096);  // everything after the first page (the schema)
    f.write(QByteArray(size - 4096, '\xA5'));
  }
  // check must detect the damage on its own, before any TRegistry reads.
  EXPECT_FALSE(regstore::check().isEmpty());
  try {
    TRegistry again;
    again.OpenKey(QStringLiteral("\\Big"), false);
    again.GetValueNames();
    ADD_FAILURE() << "a damaged page read without error";
  } catch (const ERegistryException& e) {
    const QString msg = QString::fromUtf8(e.what());
    // The message must name a read failure, not a write failure.
    EXPECT_TRUE(msg.contains(QStringLiteral("読み込み"))) << msg.toStdString();
    EXPECT_FALSE(msg.contains(QStringLiteral("書き込み"))) << msg.toStdString();
  }
}

// The store is placed in a folder that does not exist yet. Afterwards neither the file nor the new
// folder may give group or others any access, while the owner can still write the file.
TEST(RegistryFiles, TheStoreAndItsNewFolderAreTheUsersOnly) {
  const QString dir = test::tempRoot() + QStringLiteral("/private-store/kestrix");
  const QString path = dir + QStringLiteral("/registry.db");
  const QString before = regstore::path();
  regstore::setPath(path);
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\K"), true));
    r.WriteString(QStringLiteral("v"), QStringLiteral("x"));
  }
  const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo(path).permissions() & QFile::WriteOwner);
  EXPECT_EQ(QFileInfo(dir).permissions() & others, QFileDevice::Permissions());
  regstore::setPath(before);
}
