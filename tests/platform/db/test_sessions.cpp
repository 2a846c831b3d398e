// Several connections per logon, one per worker thread, timeouts, sequences.
#include "simfixture.h"
#include <atomic>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

using Sessions = SampleDb;

TEST_F(Sessions, EachConnectionHasItsOwnSession) {
  Connection bg;
  kx::db::test::logonTo(bg, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const QString a = one(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
  Query q(&bg);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
  q.open();
  EXPECT_NE(a, q.field(0).asString());
  EXPECT_EQ(server->sessionCount(), 2);
  q.close();
  bg.close();
  EXPECT_EQ(server->sessionCount(), 1);
  // V$SESSION needs a dictionary privilege, as on the server
  server->insertRow(QStringLiteral("DBA_SYS_PRIVS"), {{"GRANTEE", "SCOTT"}, {"PRIVILEGE", "SELECT ANY DICTIONARY"}, {"ADMIN_OPTION", "NO"}});
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE TYPE = 'USER'")), QStringLiteral("1"));
}

TEST_F(Sessions, WorkerThreadsWithTheirOwnConnections) {
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      try {
        Connection c;
        kx::db::test::logonTo(c, name, t % 2 ? QStringLiteral("HR") : QStringLiteral("SCOTT"), t % 2 ? QStringLiteral("HR") : QStringLiteral("TIGER"));
        for (int i = 0; i < 50; ++i) {
          Query q(&c);
          q.setExpansion(false);
          q.setSQL(QStringLiteral("SELECT USER, COUNT(*) FROM ALL_OBJECTS WHERE OWNER = USER"));
          q.open();
          const QString expect = t % 2 ? QStringLiteral("HR") : QStringLiteral("SCOTT");
          if (q.field(0).asString() != expect || q.field(1).asInteger() == 0) ++failures;
        }
      } catch (...) {
        ++failures;
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(Sessions, CommandTimeoutCancels) {
  Query q(&conn);
  q.setExpansion(false);
  q.options().commandTimeoutMs = 50;
  q.setSQL(QStringLiteral("WITH C (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM C WHERE X < 1000000000) SELECT COUNT(*) FROM C"));
  try {
    q.open();
    ADD_FAILURE() << "finished";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1013);
  }
  q.options().commandTimeoutMs = 0;
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM DEPT"));
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 4);
}

TEST_F(Sessions, SequenceNextval) {
  EXPECT_EQ(one(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM DUAL")), QStringLiteral("8000"));
  EXPECT_EQ(one(QStringLiteral("SELECT SCOTT.EMP_SEQ.NEXTVAL FROM DUAL")), QStringLiteral("8001"));
  EXPECT_EQ(one(QStringLiteral("SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'EMP_SEQ'")), QStringLiteral("8002"));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("INSERT INTO EMP (EMPNO, ENAME) VALUES (EMP_SEQ.NEXTVAL, 'NEW')"));
  q.execute();
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 8002")), QStringLiteral("NEW"));
  EXPECT_THROW(one(QStringLiteral("SELECT NO_SEQ.NEXTVAL FROM DUAL")), EOCINativeException);
}
