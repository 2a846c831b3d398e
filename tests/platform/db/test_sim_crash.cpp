// The kept store against kill -9: a child process works on a store (two
// sessions moving money between rows of one table and logging, a third
// running DDL, the table editor's re-create through a backup among it) and
// is killed at a random moment, many times. After each kill the store opens,
// every commit the child saw return is there, no transaction is there in
// part, and the dictionary describes exactly the tables the schema file
// holds. KX_SIM_CRASH_KILLS sets how many kills (scripts/sim-crash.sh runs
// 200).
#include "simfixture.h"
#include "platform/db/sim/simimpl.h"
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <set>
#include <stdexcept>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sqlite3.h>

using namespace kx::db;

namespace {

const char* kDirVar = "KX_SIM_CRASH_DIR";

QString crashOutcome(Connection& c, const QString& sql) {
  try {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    if (sql.startsWith(QLatin1String("SELECT"))) {
      q.open();
      return q.eof() ? QString() : q.field(0).asString();
    }
    q.execute();
    return QStringLiteral("ok");
  } catch (const EOCINativeException& e) {
    return QStringLiteral("ORA-%1").arg(e.code());
  }
}

void must(Connection& c, const QString& sql) {
  const QString r = crashOutcome(c, sql);
  if (r.startsWith(QLatin1String("ORA-"))) throw std::runtime_error(QString(sql + QStringLiteral(": ") + r).toStdString());
}

}  // namespace

// The child's work; it runs only when the parent starts it.
TEST(StoreCrashChild, Work) {
  const QString dir = qEnvironmentVariable(kDirVar);
  if (dir.isEmpty()) GTEST_SKIP() << "run by StoreCrash only";
  sim::ServerSettings st;
  st.storeFolder = dir + QStringLiteral("/sample");
  auto server = sim::makeSampleServer(st);
  sim::Server::registerDatabase(QStringLiteral("CRASH"), server);
  Connection a, b, ddl;
  for (Connection* c : {&a, &b, &ddl}) {
    test::logonTo(*c, QStringLiteral("CRASH"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    c->setAutoCommit(false);
  }
  crashOutcome(ddl, QStringLiteral("CREATE TABLE ACCOUNTS (ID NUMBER PRIMARY KEY, BAL NUMBER)"));
  crashOutcome(ddl, QStringLiteral("CREATE TABLE LOGT (TXNO NUMBER, K NUMBER)"));
  if (crashOutcome(a, QStringLiteral("SELECT COUNT(*) FROM ACCOUNTS")) == QLatin1String("0")) {
    for (int i = 1; i <= 10; ++i) must(a, QStringLiteral("INSERT INTO ACCOUNTS VALUES (%1, 100)").arg(i));
    a.commit();
  }
  QFile acks(dir + QStringLiteral("/acks.txt"));
  ASSERT_TRUE(acks.open(QIODevice::Append));
  qint64 txno = crashOutcome(a, QStringLiteral("SELECT NVL(MAX(TXNO), 0) FROM LOGT")).toLongLong();
  QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue("KX_SIM_CRASH_SEED")));
  for (int round = 0;; ++round) {
    // both sessions hold changes in the table at once, each on its own rows
    const int x = 1 + int(rnd.bounded(50));
    const int i1 = 1 + int(rnd.bounded(5)), j1 = 1 + int(rnd.bounded(5));
    const int i2 = 6 + int(rnd.bounded(5)), j2 = 6 + int(rnd.bounded(5));
    must(a, QStringLiteral("UPDATE ACCOUNTS SET BAL = BAL - %1 WHERE ID = %2").arg(x).arg(i1));
    must(b, QStringLiteral("UPDATE ACCOUNTS SET BAL = BAL - %1 WHERE ID = %2").arg(x).arg(i2));
    must(a, QStringLiteral("UPDATE ACCOUNTS SET BAL = BAL + %1 WHERE ID = %2").arg(x).arg(j1));
    const qint64 mine = ++txno;
    for (int k = 0; k < 3; ++k) must(b, QStringLiteral("INSERT INTO LOGT VALUES (%1, %2)").arg(mine).arg(k));
    must(b, QStringLiteral("UPDATE ACCOUNTS SET BAL = BAL + %1 WHERE ID = %2").arg(x).arg(j2));
    if (rnd.bounded(4) == 0) a.rollback();
    else a.commit();
    b.commit();
    acks.write(QByteArray::number(mine) + '\n');
    acks.flush();
    // DDL beside them, the table editor's re-create among it
    const QString t = QStringLiteral("D%1").arg(round % 4);
    switch (round % 6) {
      case 0: crashOutcome(ddl, QStringLiteral("CREATE TABLE %1 (A NUMBER)").arg(t)); break;
      case 1: crashOutcome(ddl, QStringLiteral("ALTER TABLE %1 ADD (B VARCHAR2(10))").arg(t)); break;
      case 2: crashOutcome(ddl, QStringLiteral("ALTER TABLE %1 MODIFY (B VARCHAR2(20))").arg(t)); break;
      case 3:
        if (crashOutcome(ddl, QStringLiteral("CREATE TABLE %1_BAK AS SELECT * FROM %1").arg(t)) == QLatin1String("ok") &&
            crashOutcome(ddl, QStringLiteral("DROP TABLE %1").arg(t)) == QLatin1String("ok") &&
            crashOutcome(ddl, QStringLiteral("CREATE TABLE %1 (A NUMBER, B VARCHAR2(20), C DATE)").arg(t)) == QLatin1String("ok") &&
            crashOutcome(ddl, QStringLiteral("INSERT INTO %1 (A, B) SELECT A, B FROM %1_BAK").arg(t)) == QLatin1String("ok")) {
          ddl.commit();
          crashOutcome(ddl, QStringLiteral("DROP TABLE %1_BAK").arg(t));
        }
        break;
      case 4: crashOutcome(ddl, QStringLiteral("INSERT INTO %1 (A) VALUES (%2)").arg(t).arg(round)); ddl.commit(); break;
      default: crashOutcome(ddl, QStringLiteral("DROP TABLE D%1").arg((round + 1) % 4)); break;
    }
  }
}

namespace {

// What the store holds after a kill, against what the child saw committed.
void verifyStore(const QString& dir, int kill) {
  SCOPED_TRACE(QStringLiteral("after kill %1").arg(kill).toStdString());
  sim::ServerSettings st;
  st.storeFolder = dir + QStringLiteral("/sample");
  std::shared_ptr<sim::Server> server;
  try {
    server = sim::makeSampleServer(st);
  } catch (const EDbError& e) {
    FAIL() << "the store does not open: " << e.message().toStdString();
  }
  const QString db = QStringLiteral("CRASHCHECK");
  sim::Server::registerDatabase(db, server);
  Connection c;
  test::logonTo(c, db, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_EQ(crashOutcome(c, QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  const QString accounts = crashOutcome(c, QStringLiteral("SELECT COUNT(*) || ':' || NVL(SUM(BAL), 0) FROM ACCOUNTS"));
  if (!accounts.startsWith(QLatin1String("ORA-"))) { EXPECT_TRUE(accounts == QLatin1String("0:0") || accounts == QLatin1String("10:1000")) << accounts.toStdString(); }
  const QString logt = crashOutcome(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT TXNO FROM LOGT GROUP BY TXNO HAVING COUNT(*) <> 3)"));
  if (!logt.startsWith(QLatin1String("ORA-"))) { EXPECT_EQ(logt, QStringLiteral("0")) << "a transaction is there in part"; }
  // every commit the child saw return
  QFile acks(dir + QStringLiteral("/acks.txt"));
  if (acks.open(QIODevice::ReadOnly)) {
    std::set<qint64> have;
    {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT DISTINCT TXNO FROM LOGT"));
      try {
        q.open();
        for (; !q.eof(); q.next()) have.insert(q.field(0).asLargeInt());
      } catch (const EOCINativeException&) {
      }
    }
    int missing = 0;
    for (const QByteArray& line : acks.readAll().split('\n'))
      if (!line.isEmpty() && !have.count(line.toLongLong())) ++missing;
    EXPECT_EQ(missing, 0) << "committed transactions lost";
  }
  // the dictionary describes exactly the tables the schema file holds
  {
    sim::Server::Impl* d = server->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    auto rows = [d](const QString& sql) {
      QStringList out;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(d->db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return QStringList{QStringLiteral("<error>")};
      while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
      return out;
    };
    const QStringList dict = rows(QStringLiteral("SELECT TABLE_NAME FROM main.DBA_TABLES WHERE OWNER = 'SCOTT' ORDER BY 1"));
    const QStringList files = rows(QStringLiteral("SELECT name FROM \"SCOTT\".sqlite_master WHERE type = 'table' AND name NOT LIKE 'kx$%' "
                                                  "AND name NOT LIKE 'sqlite%' ORDER BY 1"));
    EXPECT_EQ(dict, files);
    for (const QString& t : dict) {
      const QStringList dc = rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_TAB_COLUMNS WHERE OWNER = 'SCOTT' AND TABLE_NAME = '%1' ORDER BY COLUMN_ID").arg(t));
      const QStringList fc = rows(QStringLiteral("SELECT name FROM pragma_table_info('%1', 'SCOTT') ORDER BY cid").arg(t));
      EXPECT_EQ(dc, fc) << t.toStdString();
    }
  }
  c.close();
  sim::Server::unregisterDatabase(db);
}

}  // namespace

TEST(StoreCrash, KilledAtRandomMomentsKeepsEveryCommitAndNoHalfTransaction) {
  const int kills = qEnvironmentVariableIsSet("KX_SIM_CRASH_KILLS") ? qEnvironmentVariableIntValue("KX_SIM_CRASH_KILLS") : 30;
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QRandomGenerator rnd(20261214);
  for (int k = 0; k < kills; ++k) {
    // now and then the first creation of the store is what the kill cuts
    if (k % 10 == 5) {
      QDir(home.path() + QStringLiteral("/sample")).removeRecursively();
      QFile::remove(home.path() + QStringLiteral("/acks.txt"));
    }
    // A plain fork and exec: QProcess starts its child through clone(),
    // which ThreadSanitizer does not follow, and its view of this process's
    // locks was wrong after it.
    const QByteArray exe = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray filter("--gtest_filter=StoreCrashChild.Work");
    std::vector<QByteArray> envText;
    for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList())
      if (!e.startsWith(QLatin1String(kDirVar) + u'=') && !e.startsWith(QLatin1String("KX_SIM_CRASH_SEED="))) envText.push_back(e.toLocal8Bit());
    envText.push_back(QByteArray(kDirVar) + '=' + home.path().toLocal8Bit());
    envText.push_back("KX_SIM_CRASH_SEED=" + QByteArray::number(k));
    std::vector<char*> envp;
    for (QByteArray& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(exe.constData()), const_cast<char*>(filter.constData()), nullptr};
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(devNull, 1);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(devNull);
    ASSERT_GT(pid, 0);
    QThread::msleep(100 + rnd.bounded(900));
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the child stopped on its own: " << status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    verifyStore(home.path(), k + 1);
    if (HasFatalFailure()) return;
  }
}
