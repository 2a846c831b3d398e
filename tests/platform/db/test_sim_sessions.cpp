// Sessions of the stand-in: each its own transaction, row locks between
// them, and Oracle's lock errors.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "simfixture.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/store/storefile.h"
#include <utime.h>
#include <ctime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

using namespace kx::db;

namespace {

// Fixture giving two SCOTT sessions, a and b, on one sample server, each with autocommit off so
// every change stays in that session's open transaction until commit or rollback.
class TwoSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ServerSettings st;
    // Blocking statements such as a plain UPDATE of a locked row may wait up to 3000 ms here,
    // which leaves room for the 300 ms pause in UpdateOfALockedRowWaitsForTheCommit.
    st.lockWaitMs = 3000;
    server = sim::makeSampleServer(st);
    // the sample database's own name: these are two sessions on "<SAMPLE>"
    sim::Server::registerDatabase(QStringLiteral("<SAMPLE>"), server);
    // Both logons go through the name registered just above, so a and b are separate sessions on
    // the same server object.
    test::logonTo(a, QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    test::logonTo(b, QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    a.setAutoCommit(false);
    b.setAutoCommit(false);
  }
  // Sessions are closed before the name is unregistered, the reverse of the order SetUp used.
  void TearDown() override {
    a.close();
    b.close();
    sim::Server::unregisterDatabase(QStringLiteral("<SAMPLE>"));
  }
  // Returns the first column of the first row as text, or "<no row>" when the result is empty, so
  // a missing row fails the comparison instead of reading a field past the end.
  static QString one(Connection& c, const QString& sql) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
  }
  static void run(Connection& c, const QString& sql) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  }
  // Returns 0 when the statement succeeds and the Oracle error code when it throws
  // EOCINativeException; any other exception is not caught. Statements starting with SELECT are
  // opened for a result set, all others are executed.
  static int errorOf(Connection& c, const QString& sql) {
    try {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(sql);
      if (sql.startsWith(QLatin1String("SELECT"))) q.open();
      else q.execute();
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
  std::shared_ptr<sim::Server> server;
  Connection a, b;
};

}  // namespace

TEST_F(TwoSessions, UncommittedRowsStayWithTheirSession) {
  run(a, QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'TRAINING', 'TOKYO')"));
  // a sees its own uncommitted row: 4 sample departments plus 50 gives 5, while b still counts 4.
  EXPECT_EQ(one(a, QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("5"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
  a.commit();
  EXPECT_EQ(one(b, QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("TRAINING"));
}

// A third session as HR shows that rolling back one session does not touch another session's
// pending work.
TEST_F(TwoSessions, RollbackInOneLeavesTheOthersWork) {
  Connection hr;
  test::logonTo(hr, QStringLiteral("<SAMPLE>"), QStringLiteral("HR"), QStringLiteral("HR"));
  // SCOTT reads HR's table through HR's grant, as on the server
  run(hr, QStringLiteral("GRANT SELECT ON REGIONS TO SCOTT"));
  hr.setAutoCommit(false);
  run(a, QStringLiteral("UPDATE EMP SET SAL = 900 WHERE EMPNO = 7369"));
  run(hr, QStringLiteral("UPDATE REGIONS SET REGION_NAME = 'Asia Pacific' WHERE REGION_ID = 3"));
  a.rollback();
  EXPECT_EQ(one(hr, QStringLiteral("SELECT REGION_NAME FROM REGIONS WHERE REGION_ID = 3")), QStringLiteral("Asia Pacific"));
  // b reads through the grant and still gets the committed name until hr commits.
  EXPECT_EQ(one(b, QStringLiteral("SELECT REGION_NAME FROM HR.REGIONS WHERE REGION_ID = 3")), QStringLiteral("Asia"));
  hr.commit();
  EXPECT_EQ(one(b, QStringLiteral("SELECT REGION_NAME FROM HR.REGIONS WHERE REGION_ID = 3")), QStringLiteral("Asia Pacific"));
  // a's rollback restored 7369's salary from 900 to its sample value 800.
  EXPECT_EQ(one(b, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800"));
  hr.close();
}

// Closing a with an uncommitted DELETE is expected to roll it back, so b still finds MILLER.
TEST_F(TwoSessions, ClosingASessionRollsItsWorkBack) {
  run(a, QStringLiteral("DELETE FROM EMP WHERE EMPNO = 7934"));
  a.close();
  EXPECT_EQ(one(b, QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7934")), QStringLiteral("MILLER"));
}

// a holds the lock on row 7369 from its UPDATE for the rest of this test until its rollback.
TEST_F(TwoSessions, LockedRowRaisesResourceBusyWithNowait) {
  run(a, QStringLiteral("UPDATE EMP SET SAL = SAL + 100 WHERE EMPNO = 7369"));
  // Oracle's answers: the locked row is busy, another row is free
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7369 FOR UPDATE NOWAIT")), 54);
  // DEPTNO 20 includes 7369, so locking the whole set fails with 54 even though other rows in it
  // are free.
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE DEPTNO = 20 FOR UPDATE NOWAIT")), 54);
  // 7499 is not locked by a, so this succeeds and b now holds that row until it commits.
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 0);
  // With WAIT 1 the lock request gives up after about a second, well under the 3000 ms setting,
  // and reports 30006 instead of 54.
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE WAIT 1")), 30006);
  // the row locked by b's FOR UPDATE is busy for a in turn
  EXPECT_EQ(errorOf(a, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 54);
  // Rolling back releases 7369, which b can then lock; b's commit in turn releases 7499 for a.
  a.rollback();
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7369 FOR UPDATE NOWAIT")), 0);
  b.commit();
  EXPECT_EQ(errorOf(a, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 0);
}

// b's UPDATE of the row a has locked must block, not fail, and then apply on top of a's committed
// value.
TEST_F(TwoSessions, UpdateOfALockedRowWaitsForTheCommit) {
  run(a, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7369"));
  std::atomic<int> code{-1};
  // The update runs on its own thread because it blocks until a commits on the main thread.
  std::thread other([&] {
    code = errorOf(b, QStringLiteral("UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7369"));
  });
  // Gives the thread time to reach the locked row before a commits, so the wait is actually
  // exercised.
  QThread::msleep(300);
  a.commit();
  other.join();
  EXPECT_EQ(code.load(), 0);
  b.commit();
  // b waited and then read a's committed 1000, so SAL + 1 gives 1001.
  EXPECT_EQ(one(a, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("1001"));
}

// The two sessions touch different rows of EMP and different tables of one schema, so neither
// blocks.
TEST_F(TwoSessions, BothChangeRowsOfOneSchemaAndOneTableAtOnce) {
  // each session's own rows: neither waits, neither sees the other's work before it commits
  run(a, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7369"));
  run(b, QStringLiteral("UPDATE EMP SET SAL = 2000 WHERE EMPNO = 7499"));
  run(a, QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'TRAINING', 'TOKYO')"));
  run(b, QStringLiteral("INSERT INTO BONUS (ENAME, JOB, SAL, COMM) VALUES ('ALLEN', 'SALESMAN', 1600, 300)"));
  EXPECT_EQ(one(a, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7499")), QStringLiteral("1600"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
  EXPECT_EQ(one(a, QStringLiteral("SELECT COUNT(*) FROM BONUS")), QStringLiteral("0"));
  // The sample EMP salaries sum to 29025; a raised 7369 from 800 to 1000, so a sees 29025 + 200 =
  // 29225.
  EXPECT_EQ(one(a, QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29225"));
  // b raised 7499 from 1600 to 2000 and sees only its own change: 29025 + 400 = 29425.
  EXPECT_EQ(one(b, QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29425"));
  a.commit();
  // After a commits, b sees both changes: 29025 + 200 + 400 = 29625.
  EXPECT_EQ(one(b, QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29625"));
  // b's rollback drops its salary change and its BONUS row, leaving a's committed 29225 and DEPT
  // 50 visible to both.
  b.rollback();
  EXPECT_EQ(one(a, QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29225"));
  EXPECT_EQ(one(a, QStringLiteral("SELECT COUNT(*) FROM BONUS")), QStringLiteral("0"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("TRAINING"));
}

// With storeFolder set the sample is kept on disk, so committed rows and sequence values survive a
// new server on the same folder.
TEST(SampleStore, KeepsTheUsersWorkAcrossARestartAndResets) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    // First use of an empty folder builds the sample, so the server reports it was not reopened.
    EXPECT_FALSE(server->reopened());
    sim::Server::registerDatabase(QStringLiteral("KEEP"), server);
    Connection c;
    test::logonTo(c, QStringLiteral("KEEP"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'TRAINING', 'TOKYO')"));
    q.execute();
    c.commit();
    q.setSQL(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM DUAL"));
    q.open();
    // EMP_SEQ starts at 8000 in a fresh sample; the reopened store continues at 8001, so the
    // sequence's position is kept too.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("8000"));
    q.close();
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("KEEP"));
  }
  {
    // the next run opens the same store
    auto server = sim::makeSampleServer(st);
    // Same folder, new server: the store is reopened rather than rebuilt.
    EXPECT_TRUE(server->reopened());
    sim::Server::registerDatabase(QStringLiteral("KEEP"), server);
    Connection c;
    test::logonTo(c, QStringLiteral("KEEP"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 50"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("TRAINING"));
    q.setSQL(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM DUAL"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("8001"));
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("14"));
    q.close();
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("KEEP"));
  }
  // reset: the sample schema afresh
  sim::Server::useSampleFolder(st.storeFolder, true);
  sim::Server::useSampleFolder(QString());
  auto server = sim::makeSampleServer(st);
  EXPECT_FALSE(server->reopened());
  sim::Server::registerDatabase(QStringLiteral("KEEP"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("KEEP"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM DEPT"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("4"));
  q.close();
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("KEEP"));
}

// The store holds the user's data: its folder and every file in it are the
// user's only, whatever the process's file mode mask allows.
TEST(SampleStore, FolderAndFilesAreTheUsersOnly) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Mask 022 would allow group and other read access; the store is still expected to be 0700 for
  // the folder and 0600 for each file. The old mask is restored once the server is gone.
  const mode_t oldMask = ::umask(022);
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("MODES"), server);
    Connection c;
    test::logonTo(c, QStringLiteral("MODES"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (60, 'X', 'Y')"));
    q.execute();
    c.commit();
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("MODES"));
  }
  ::umask(oldMask);
  struct stat sb{};
  ASSERT_EQ(::stat(QFile::encodeName(st.storeFolder).constData(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
  const QFileInfoList files = QDir(st.storeFolder).entryInfoList(QDir::Files);
  // Guards the loop below so an empty folder cannot pass by checking nothing.
  ASSERT_FALSE(files.isEmpty());
  for (const QFileInfo& f : files) {
    ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u) << f.fileName().toStdString();
  }
}

TEST(StatementLog, KeepsTheLastStatementsOnly) {
  sim::ServerSettings st;
  // The server keeps at most 3 log entries, dropping the oldest first.
  st.statementLogLimit = 3;
  auto server = sim::makeSampleServer(st);
  sim::Server::registerDatabase(QStringLiteral("RING"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("RING"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  // Clears the entries made during logon so only the statements below are counted.
  server->clearLog();
  for (int i = 1; i <= 5; ++i) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT %1 FROM DUAL").arg(i));
    q.open();
  }
  Query bad(&c);
  bad.setExpansion(false);
  bad.setSQL(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  // The failing statement is logged too, with its error code.
  EXPECT_THROW(bad.open(), EOCINativeException);
  const auto log = server->log();
  // Six statements ran (SELECT 1 to 5 and the bad one); the last three remain, from SELECT 4 to
  // the failing SELECT with 942.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].sql, QStringLiteral("SELECT 4 FROM DUAL"));
  EXPECT_EQ(log[2].sql, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  EXPECT_EQ(log[2].errorCode, 942);
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("RING"));
}

namespace {
// Registers the server under db for one logon, reads an integer from the first column, then closes
// and unregisters; the server itself stays alive with the caller.
int countOf(const std::shared_ptr<sim::Server>& server, const QString& db, const QString& sql) {
  sim::Server::registerDatabase(db, server);
  Connection c;
  test::logonTo(c, db, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  const int n = q.field(0).asInteger();
  q.close();
  c.close();
  sim::Server::unregisterDatabase(db);
  return n;
}
// Returns the message of the EDbError thrown while opening a sample server on these settings, or
// an empty string when it opens; a server that does open is dropped at once. Other exception types
// propagate.
QString openingError(const sim::ServerSettings& st) {
  try {
    sim::makeSampleServer(st);
  } catch (const EDbError& e) {
    return e.message();
  }
  return {};
}
}  // namespace

// A store laid out by another build, or one that cannot be read, is never
// replaced: its files stay where they are and the user is told what
// happened, where they are and how to start afresh. Starting afresh keeps
// them aside whole.
TEST(SampleStore, StoreThatCannotBeOpenedStaysAndTheUserIsTold) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  const QString mainFile = st.storeFolder + QStringLiteral("/main.db");
  {
    // execNative sets user_version to 1 in main, marking the store with a layout the next opening
    // must refuse; the server closes at the end of the block.
    auto server = sim::makeSampleServer(st);
    server->execNative(QStringLiteral("CREATE TABLE main.MARK (A INTEGER)"));
    server->execNative(QStringLiteral("PRAGMA main.user_version = 1"));
  }
  QString error = openingError(st);
  // The message must name the folder and the /RESETSAMPLE way to start afresh, and the store must
  // be left in place.
  EXPECT_TRUE(error.contains(QStringLiteral("別の版"))) << error.toStdString();
  EXPECT_TRUE(error.contains(st.storeFolder)) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("/RESETSAMPLE"))) << error.toStdString();
  EXPECT_EQ(sim::Server::sampleUsers().size(), 3u);
  ASSERT_TRUE(QFileInfo::exists(mainFile));
  // an unreadable main file: the same, with what SQLite found
  {
    QFile f(mainFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwrites the first 100 bytes, the SQLite file header, so the file no longer opens as a
    // database.
    f.write(QByteArray(100, 'x'));
  }
  error = openingError(st);
  EXPECT_TRUE(error.contains(QStringLiteral("開けませんでした"))) << error.toStdString();
  EXPECT_TRUE(error.contains(mainFile)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(mainFile));
  // starting afresh: the old files go aside, a new sample is made
  sim::Server::useSampleFolder(st.storeFolder, true);
  sim::Server::useSampleFolder(QString());
  EXPECT_FALSE(QFileInfo::exists(mainFile));
  const QStringList aside = QDir(st.storeFolder).entryList({QStringLiteral("previous-*")}, QDir::Dirs);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(st.storeFolder + u'/' + aside[0] + QStringLiteral("/main.db")));
  auto server = sim::makeSampleServer(st);
  EXPECT_FALSE(server->reopened());
  EXPECT_EQ(countOf(server, QStringLiteral("AFRESH"), QStringLiteral("SELECT COUNT(*) FROM EMP")), 14);
  // Dropping the new server and opening again reports a reopened store, so the afresh build was
  // stored normally.
  server.reset();
  EXPECT_TRUE(sim::makeSampleServer(st)->reopened());
}

// A damaged schema file is reported in the user's language, not SQLite's.
TEST(SampleStore, DamagedSchemaFileIsReported) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  // Builds the store once and closes it, leaving the per-user schema files in the folder.
  sim::makeSampleServer(st).reset();
  // The SCOTT schema file name is "s_", the hex bytes of the user name, and ".db".
  const QString scott = st.storeFolder + QStringLiteral("/s_") + QString::fromLatin1(QByteArray("SCOTT").toHex()) + QStringLiteral(".db");
  ASSERT_TRUE(QFileInfo::exists(scott));
  {
    QFile f(scott);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(100, 'x'));
  }
  // Opening must fail with a message in the store's own wording and the reset hint, and leave the
  // damaged file where it is.
  const QString error = openingError(st);
  EXPECT_TRUE(error.contains(QStringLiteral("開けませんでした"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("/RESETSAMPLE"))) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(scott));
}

// A first creation killed halfway is made again at the next start.
TEST(SampleStore, HalfMadeStoreIsMadeAgain) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    // what a kill leaves before the sample is in: the store, no sample schema
    sim::Server half(st);
    sim::UserDef scott;
    scott.name = QStringLiteral("SCOTT");
    scott.password = QStringLiteral("TIGER");
    half.addUser(scott);
  }
  auto server = sim::makeSampleServer(st);
  // Such a store is not treated as reopened: the sample is built again, with its 14 EMP rows.
  EXPECT_FALSE(server->reopened());
  EXPECT_EQ(countOf(server, QStringLiteral("REMADE"), QStringLiteral("SELECT COUNT(*) FROM EMP")), 14);
}

// Two programs never share one store: the second is told the first holds it.
TEST(SampleStore, SecondServerOnOneFolderIsRefused) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  // first stays alive for the whole test and holds the folder.
  auto first = sim::makeSampleServer(st);
  const QString error = openingError(st);
  EXPECT_TRUE(error.contains(QStringLiteral("別に起動している Kestrix"))) << error.toStdString();
  // and a reset does not pull the store from under it
  sim::Server::useSampleFolder(st.storeFolder, true);
  sim::Server::useSampleFolder(QString());
  EXPECT_TRUE(QFileInfo::exists(st.storeFolder + QStringLiteral("/main.db")));
  first.reset();
  EXPECT_TRUE(sim::makeSampleServer(st)->reopened());
}

// A table whose rows a transaction once changed, then changed by DDL: the
// store opens again (what it kept of the rows' images from before the DDL
// does not stand in the way).
TEST(SampleStore, ReopensAfterDdlChangedATableATransactionHadChanged) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("IMAGES"), server);
    Connection c;
    test::logonTo(c, QStringLiteral("IMAGES"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    c.setAutoCommit(false);
    // Update a row, commit it, then change DEPT's columns with DDL; "COMMIT" is handled by calling
    // commit() rather than sent as SQL.
    for (const char* sql : {"UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 10", "COMMIT", "ALTER TABLE DEPT ADD (MANAGER NUMBER)"}) {
      if (QByteArray(sql) == "COMMIT") { c.commit(); continue; }
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(sql));
      q.execute();
    }
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("IMAGES"));
  }
  std::shared_ptr<sim::Server> server;
  ASSERT_NO_THROW(server = sim::makeSampleServer(st));
  EXPECT_TRUE(server->reopened());
  // The committed KYOTO row is there after reopening, with the added MANAGER column empty.
  EXPECT_EQ(countOf(server, QStringLiteral("IMAGES2"), QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE LOC = 'KYOTO' AND MANAGER IS NULL")), 1);
}

namespace {
// A store folder's lock file as a process would have left it some time ago.
void makeLockFile(const QString& dir, int secondsAgo) {
  // ASSERT in a void helper only returns from the helper; the calling test carries on.
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString lock = dir + QStringLiteral("/kestrix.lock");
  QFile f(lock);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Back-dates both access and modification time of the empty lock file by secondsAgo seconds.
  const time_t then = ::time(nullptr) - secondsAgo;
  struct utimbuf times {then, then};
  ASSERT_EQ(::utime(QFile::encodeName(lock).constData(), &times), 0);
}
}  // namespace

// Scratch stores left by killed or aborted processes are removed; a folder in
// use, one just being made and anything not a scratch store stay.
TEST(ScratchStore, OnlyAbandonedFoldersAreRemoved) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString b = base.path();
  // Only kxsim-dead should go: its lock is 600 s old, it matches the pattern and nothing holds it,
  // even though it has a main.db. kxsim-held is old but held, kxsim-fresh has a new lock,
  // kxsim-nolock has no lock file, and other-dead does not match the pattern.
  makeLockFile(b + QStringLiteral("/kxsim-dead"), 600);
  makeLockFile(b + QStringLiteral("/kxsim-held"), 600);
  makeLockFile(b + QStringLiteral("/kxsim-fresh"), 0);
  makeLockFile(b + QStringLiteral("/other-dead"), 600);
  ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/kxsim-nolock")));
  QFile(b + QStringLiteral("/kxsim-dead/main.db")).open(QIODevice::WriteOnly);
  // A negative result means the folder could not be held; the hold lasts until releaseFolder
  // below, so it covers the sweep.
  const int held = sim::store::holdFolder(b + QStringLiteral("/kxsim-held"));
  ASSERT_GE(held, 0);

  sim::store::removeAbandonedScratch(b, QStringLiteral("kxsim-*"));
  sim::store::releaseFolder(held);

  EXPECT_FALSE(QFileInfo::exists(b + QStringLiteral("/kxsim-dead")));
  for (const char* kept : {"kxsim-held", "kxsim-fresh", "kxsim-nolock", "other-dead"})
    EXPECT_TRUE(QFileInfo::exists(b + u'/' + QString::fromLatin1(kept))) << kept;
}

// A running server's scratch store is held, so no other process sweeps it away.
TEST(ScratchStore, RunningServersFolderIsKept) {
  // Default settings give the server a scratch store in impl()->dir, which is removed when the
  // server goes.
  auto server = sim::makeSampleServer(sim::ServerSettings());
  const QFileInfo dir(server->impl()->dir);
  ASSERT_TRUE(dir.isDir());
  const time_t then = ::time(nullptr) - 600;
  struct utimbuf times {then, then};
  // Back-dating the lock by 600 s makes the folder look abandoned, so only the server's hold keeps
  // it through the sweep.
  ASSERT_EQ(::utime(QFile::encodeName(dir.filePath() + QStringLiteral("/kestrix.lock")).constData(), &times), 0);
  // The folder's own name is the pattern, so the sweep considers exactly this folder.
  sim::store::removeAbandonedScratch(dir.path(), dir.fileName());
  EXPECT_TRUE(QFileInfo::exists(dir.filePath() + QStringLiteral("/main.db")));
  // and it goes with the server
  server.reset();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath()));
}
