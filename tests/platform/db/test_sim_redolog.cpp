// The stand-in's online redo log and In-Memory area, with Oracle's answers:
// V$LOG and V$LOGFILE (Database Reference), the logfile clauses of ALTER
// DATABASE and ALTER SYSTEM SWITCH LOGFILE (SQL Language Reference) and
// their errors (Error Messages); V$INMEMORY_AREA's two pools and the CDB_
// views with the container's id.
#include "simfixture.h"

using namespace kx::db;

namespace {

class RedoLogDb : public ::testing::Test {
 protected:
  void start(const sim::ServerSettings& s = {}) {
    server = sim::makeSampleServer(s);
    name = QStringLiteral("REDO_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    test::logonTo(conn, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  }
  void TearDown() override {
    conn.close();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  QString codeOf(const QString& sql) {
    try {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(sql);
      q.execute();
    } catch (const EOCINativeException& e) {
      return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
    }
    return QStringLiteral("ok");
  }
  QStringList rows(const QString& sql) { return test::rowsOn(conn, sql, QStringLiteral("(null)")); }
  std::shared_ptr<sim::Server> server;
  QString name;
  Connection conn;
};

TEST_F(RedoLogDb, GroupsAndMembersThroughTheirStatements) {
  start();
  const QString groups = QStringLiteral("SELECT GROUP#, MEMBERS, STATUS, BYTES FROM V$LOG ORDER BY GROUP#");
  EXPECT_EQ(rows(groups), (QStringList{"1|1|INACTIVE|209715200", "2|1|INACTIVE|209715200", "3|1|CURRENT|209715200"}));
  const struct {
    const char* sql;
    const char* expect;
  } steps[] = {
      {"ALTER DATABASE ADD LOGFILE GROUP 4 '/u01/redo04a.log' SIZE 51200K", "ok"},
      {"ALTER DATABASE ADD LOGFILE GROUP 4 '/u01/redo04x.log' SIZE 50M", "ORA-01184"},
      {"ALTER DATABASE ADD LOGFILE '/u01/redo04a.log' SIZE 50M", "ORA-01577"},
      {"ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo04b.log' TO GROUP 4", "ok"},
      {"ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo09b.log' TO GROUP 9", "ORA-00359"},
      {"ALTER DATABASE DROP LOGFILE GROUP 3", "ORA-01623"},
      {"ALTER DATABASE DROP LOGFILE MEMBER '/u01/app/oracle/oradata/ORCL/redo03.log'", "ORA-00361"},
      {"ALTER DATABASE DROP LOGFILE MEMBER '/nowhere.log'", "ORA-00360"},
      {"ALTER SYSTEM SWITCH LOGFILE", "ok"},
      {"ALTER DATABASE DROP LOGFILE MEMBER '/u02/redo04b.log'", "ORA-01609"},
      {"ALTER DATABASE DROP LOGFILE GROUP 1", "ok"},
      {"ALTER DATABASE DROP LOGFILE GROUP 2", "ok"},
      {"ALTER DATABASE DROP LOGFILE GROUP 3", "ORA-01567"},
      {"ALTER DATABASE ADD LOGFILE THREAD 1 '/u01/redo05.log' SIZE 1G REUSE", "ok"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(codeOf(QString::fromUtf8(st.sql)), QString::fromUtf8(st.expect));
  }
  EXPECT_EQ(rows(groups), (QStringList{"3|1|INACTIVE|209715200", "4|2|CURRENT|52428800", "5|1|UNUSED|1073741824"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT MEMBER, TYPE FROM V$LOGFILE WHERE GROUP# = 4 ORDER BY MEMBER")),
            (QStringList{"/u01/redo04a.log|ONLINE", "/u02/redo04b.log|ONLINE"}));
}

TEST_F(RedoLogDb, SwitchingNeedsTheRight) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  try {
    Query q(&scott);
    q.setSQL(QStringLiteral("ALTER SYSTEM SWITCH LOGFILE"));
    q.execute();
    ADD_FAILURE() << "SCOTT switched the log";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1031);
  }
  scott.close();
}

TEST_F(RedoLogDb, APluggableDatabaseRefusesLogStatements) {
  sim::ServerSettings s;
  s.kind = sim::DbKind::Pluggable;
  start(s);
  EXPECT_EQ(codeOf(QStringLiteral("ALTER SYSTEM SWITCH LOGFILE")), QStringLiteral("ORA-65040"));
  EXPECT_EQ(codeOf(QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP 1")), QStringLiteral("ORA-65040"));
  // the container's id in the CDB_ views
  EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT CON_ID FROM CDB_TABLES WHERE OWNER = 'SCOTT'")), QStringList{"3"});
}

TEST_F(RedoLogDb, NoInMemoryAreaBefore12102) {
  sim::ServerSettings old;
  old.version = QStringLiteral("12.1.0.1.0");
  start(old);
  EXPECT_EQ(codeOf(QStringLiteral("SELECT POOL FROM V$INMEMORY_AREA")), QStringLiteral("ORA-00942"));
}

TEST_F(RedoLogDb, InMemoryAreaAndTheCdbViews) {
  start();
  EXPECT_EQ(rows(QStringLiteral("SELECT POOL, ALLOC_BYTES, USED_BYTES, CON_ID FROM V$INMEMORY_AREA ORDER BY POOL")),
            (QStringList{"1MB POOL|0|0|0", "64KB POOL|0|0|0"}));
  // ALTER TABLE ... INMEMORY reads back through the CDB_ view
  EXPECT_EQ(codeOf(QStringLiteral("ALTER TABLE SCOTT.EMP INMEMORY")), QStringLiteral("ok"));
  EXPECT_EQ(rows(QStringLiteral("SELECT TABLE_NAME, INMEMORY, CON_ID FROM CDB_TABLES WHERE OWNER = 'SCOTT' AND INMEMORY = 'ENABLED'")),
            QStringList{"EMP|ENABLED|0"});
}

}  // namespace
