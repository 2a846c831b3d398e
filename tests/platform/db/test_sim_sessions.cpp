// Sessions of the stand-in: each its own transaction, row locks between
// them, and Oracle's lock errors.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "simfixture.h"
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

using namespace kx::db;

namespace {

class TwoSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ServerSettings st;
    st.lockWaitMs = 3000;
    server = sim::makeSampleServer(st);
    // the sample database's own name: these are two sessions on "<SAMPLE>"
    sim::Server::registerDatabase(QStringLiteral("<SAMPLE>"), server);
    test::logonTo(a, QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    test::logonTo(b, QStringLiteral("<SAMPLE>"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    a.setAutoCommit(false);
    b.setAutoCommit(false);
  }
  void TearDown() override {
    a.close();
    b.close();
    sim::Server::unregisterDatabase(QStringLiteral("<SAMPLE>"));
  }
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
  EXPECT_EQ(one(a, QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("5"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
  a.commit();
  EXPECT_EQ(one(b, QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("TRAINING"));
}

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
  EXPECT_EQ(one(b, QStringLiteral("SELECT REGION_NAME FROM HR.REGIONS WHERE REGION_ID = 3")), QStringLiteral("Asia"));
  hr.commit();
  EXPECT_EQ(one(b, QStringLiteral("SELECT REGION_NAME FROM HR.REGIONS WHERE REGION_ID = 3")), QStringLiteral("Asia Pacific"));
  EXPECT_EQ(one(b, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800"));
  hr.close();
}

TEST_F(TwoSessions, ClosingASessionRollsItsWorkBack) {
  run(a, QStringLiteral("DELETE FROM EMP WHERE EMPNO = 7934"));
  a.close();
  EXPECT_EQ(one(b, QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7934")), QStringLiteral("MILLER"));
}

TEST_F(TwoSessions, LockedRowRaisesResourceBusyWithNowait) {
  run(a, QStringLiteral("UPDATE EMP SET SAL = SAL + 100 WHERE EMPNO = 7369"));
  // Oracle's answers: the locked row is busy, another row is free
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7369 FOR UPDATE NOWAIT")), 54);
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE DEPTNO = 20 FOR UPDATE NOWAIT")), 54);
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 0);
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7369 FOR UPDATE WAIT 1")), 30006);
  // the row locked by b's FOR UPDATE is busy for a in turn
  EXPECT_EQ(errorOf(a, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 54);
  a.rollback();
  EXPECT_EQ(errorOf(b, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7369 FOR UPDATE NOWAIT")), 0);
  b.commit();
  EXPECT_EQ(errorOf(a, QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 7499 FOR UPDATE NOWAIT")), 0);
}

TEST_F(TwoSessions, UpdateOfALockedRowWaitsForTheCommit) {
  run(a, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7369"));
  std::atomic<int> code{-1};
  std::thread other([&] {
    code = errorOf(b, QStringLiteral("UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7369"));
  });
  QThread::msleep(300);
  a.commit();
  other.join();
  EXPECT_EQ(code.load(), 0);
  b.commit();
  EXPECT_EQ(one(a, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("1001"));
}

TEST_F(TwoSessions, WritesTheStandInCannotInterleaveAreRefusedClearly) {
  // Oracle lets both sessions change different rows of one table; the
  // stand-in keeps one writer per schema and says so instead of guessing.
  run(a, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7369"));
  try {
    run(b, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7499"));
    ADD_FAILURE() << "accepted";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 3001);
    EXPECT_TRUE(e.message().contains(QStringLiteral("not supported by the stand-in server"))) << e.message().toStdString();
  }
  a.commit();
  EXPECT_NO_THROW(run(b, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7499")));
}

TEST(SampleStore, KeepsTheUsersWorkAcrossARestartAndResets) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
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
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("8000"));
    q.close();
    c.close();
    sim::Server::unregisterDatabase(QStringLiteral("KEEP"));
  }
  {
    // the next run opens the same store
    auto server = sim::makeSampleServer(st);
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
  ASSERT_FALSE(files.isEmpty());
  for (const QFileInfo& f : files) {
    ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u) << f.fileName().toStdString();
  }
}

TEST(StatementLog, KeepsTheLastStatementsOnly) {
  sim::ServerSettings st;
  st.statementLogLimit = 3;
  auto server = sim::makeSampleServer(st);
  sim::Server::registerDatabase(QStringLiteral("RING"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("RING"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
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
  EXPECT_THROW(bad.open(), EOCINativeException);
  const auto log = server->log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].sql, QStringLiteral("SELECT 4 FROM DUAL"));
  EXPECT_EQ(log[2].sql, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  EXPECT_EQ(log[2].errorCode, 942);
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("RING"));
}

// A store laid out by another build is never reopened: its files are kept
// aside whole and a new sample is made.
TEST(SampleStore, StoreOfAnotherLayoutIsKeptAsideAndANewOneMade) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    server->execNative(QStringLiteral("CREATE TABLE main.MARK (A INTEGER)"));
    server->execNative(QStringLiteral("PRAGMA main.user_version = 1"));
  }
  auto server = sim::makeSampleServer(st);
  EXPECT_FALSE(server->reopened());
  const QString aside = server->setAsideFolder();
  ASSERT_FALSE(aside.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(aside + QStringLiteral("/main.db")));
  sim::Server::registerDatabase(QStringLiteral("LAYOUT"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("LAYOUT"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("14"));
  q.close();
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("LAYOUT"));
  server.reset();
  // the new store is reopened by the next run
  EXPECT_TRUE(sim::makeSampleServer(st)->reopened());
}
