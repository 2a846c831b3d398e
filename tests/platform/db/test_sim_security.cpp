// Grants, roles, users and the dictionary that shows them, on the stand-in,
// through sessions of several users as Oracle sees them.
#include "simfixture.h"
#include <map>

using namespace kx::db;

namespace {

class Security : public ::testing::Test {
 protected:
  void SetUp() override {
    server = sim::makeSampleServer();
    name = QStringLiteral("SEC_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
  }
  void TearDown() override {
    sessions.clear();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }
  Connection& as(const QString& user) {
    auto& c = sessions[user];
    if (!c) {
      static const std::map<QString, QString> pw = {{"SCOTT", "TIGER"}, {"HR", "HR"}, {"SYSTEM", "MANAGER"}};
      c = std::make_unique<Connection>();
      test::logonTo(*c, name, user, pw.count(user) ? pw.at(user) : passwords.value(user));
    }
    return *c;
  }
  // The ORA- code the statement ends with, 0 on success.
  int run(const QString& user, const QString& sql) {
    try {
      Query q(&as(user));
      q.setExpansion(false);
      q.setSQL(sql);
      if (sql.startsWith(QLatin1String("SELECT"))) q.open();
      else q.execute();
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
  QStringList rows(const QString& user, const QString& sql) {
    Query q(&as(user));
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
      out << r.join(u',');
    }
    return out;
  }
  struct Step {
    const char* user;
    const char* sql;
    int error;            // ORA- code Oracle answers, 0: success
  };
  void steps(std::initializer_list<Step> list) {
    for (const Step& s : list) {
      SCOPED_TRACE(std::string(s.user) + ": " + s.sql);
      EXPECT_EQ(run(QString::fromLatin1(s.user), QString::fromUtf8(s.sql)), s.error);
    }
  }

  std::shared_ptr<sim::Server> server;
  QString name;
  std::map<QString, std::unique_ptr<Connection>> sessions;
  QMap<QString, QString> passwords;
};

}  // namespace

TEST_F(Security, AnotherSchemasTableNeedsItsOwnersGrant) {
  // HR's session stays open throughout: object grants take effect at once
  steps({
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 942},                  // hidden, as if it did not exist
      {"SCOTT", "GRANT SELECT ON EMP TO HR", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 0},
      {"HR", "DELETE FROM SCOTT.EMP WHERE EMPNO = 7369", 1031},       // seen, but no DELETE
      {"HR", "INSERT INTO SCOTT.EMP (EMPNO) VALUES (1)", 1031},
      {"HR", "UPDATE SCOTT.EMP SET SAL = 0", 1031},
      {"SCOTT", "REVOKE SELECT ON EMP FROM HR", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 942},
      {"SCOTT", "REVOKE SELECT ON EMP FROM HR", 1927},                // nothing left to revoke
      {"HR", "SELECT SCOTT.EMP_SEQ.NEXTVAL FROM DUAL", 2289},
      {"SCOTT", "GRANT SELECT ON EMP_SEQ TO HR", 0},
      {"HR", "SELECT SCOTT.EMP_SEQ.NEXTVAL FROM DUAL", 0},
  });
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM SCOTT.EMP"), QStringList{"14"});
  // the ANY privilege of the DBA role reads every schema
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM SCOTT.EMP"), QStringList{"14"});
}

TEST_F(Security, GrantsShowInTheDictionary) {
  steps({
      {"SCOTT", "GRANT SELECT, UPDATE ON EMP TO HR WITH GRANT OPTION", 0},
      {"SCOTT", "GRANT INSERT (ENAME, JOB) ON EMP TO HR", 0},
      {"SYSTEM", "GRANT CREATE VIEW, CREATE SYNONYM TO HR WITH ADMIN OPTION", 0},
      {"SYSTEM", "GRANT SELECT_CATALOG_ROLE TO HR", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY, TYPE FROM DBA_TAB_PRIVS "
                           "WHERE OWNER = 'SCOTT' ORDER BY PRIVILEGE"),
            (QStringList{"HR,SCOTT,EMP,SCOTT,SELECT,YES,NO,TABLE", "HR,SCOTT,EMP,SCOTT,UPDATE,YES,NO,TABLE"}));
  EXPECT_EQ(rows("SYSTEM", "SELECT GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, GRANTABLE FROM DBA_COL_PRIVS ORDER BY COLUMN_NAME"),
            (QStringList{"HR,SCOTT,EMP,ENAME,SCOTT,INSERT,NO", "HR,SCOTT,EMP,JOB,SCOTT,INSERT,NO"}));
  EXPECT_EQ(rows("SYSTEM", "SELECT PRIVILEGE, ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = 'HR' ORDER BY 1"),
            (QStringList{"CREATE SYNONYM,YES", "CREATE VIEW,YES"}));
  // the grantee's and the owner's views of the same grants
  EXPECT_EQ(rows("HR", "SELECT GRANTOR, TABLE_SCHEMA, TABLE_NAME, PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = 'SCOTT' ORDER BY PRIVILEGE"),
            (QStringList{"SCOTT,SCOTT,EMP,SELECT", "SCOTT,SCOTT,EMP,UPDATE"}));
  EXPECT_EQ(rows("SCOTT", "SELECT GRANTEE, PRIVILEGE FROM USER_TAB_PRIVS WHERE OWNER = 'SCOTT' ORDER BY PRIVILEGE"), (QStringList{"HR,SELECT", "HR,UPDATE"}));
  // as grantee too: HR's grants to SCOTT in the sample
  EXPECT_EQ(rows("SCOTT", "SELECT OWNER, TABLE_NAME FROM USER_TAB_PRIVS WHERE GRANTEE = 'SCOTT' ORDER BY 2"), (QStringList{"HR,COUNTRIES", "HR,REGIONS"}));
  EXPECT_EQ(rows("HR", "SELECT COUNT(*) FROM USER_TAB_PRIVS WHERE OWNER = 'SYS'"), QStringList{"0"});
  EXPECT_EQ(rows("HR", "SELECT TABLE_SCHEMA, COLUMN_NAME, PRIVILEGE FROM ALL_COL_PRIVS ORDER BY COLUMN_NAME"),
            (QStringList{"SCOTT,ENAME,INSERT", "SCOTT,JOB,INSERT"}));
  EXPECT_EQ(rows("HR", "SELECT USERNAME, PRIVILEGE, ADMIN_OPTION FROM USER_SYS_PRIVS ORDER BY 2"),
            (QStringList{"HR,CREATE SYNONYM,YES", "HR,CREATE VIEW,YES"}));
  EXPECT_EQ(rows("HR", "SELECT GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE FROM USER_ROLE_PRIVS ORDER BY 1"),
            (QStringList{"CONNECT,NO,YES", "RESOURCE,NO,YES", "SELECT_CATALOG_ROLE,NO,YES"}));
  // a table the user holds a grant on shows in the ALL_ views, others do not
  EXPECT_EQ(rows("HR", "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'SCOTT' ORDER BY 1"), QStringList{"EMP"});
  EXPECT_EQ(rows("HR", "SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'DEPT'"), QStringList{"0"});
  EXPECT_EQ(rows("HR", "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP'"), QStringList{"1"});
}

TEST_F(Security, GrantOptionPassesOnAndRevokeCascades) {
  steps({
      {"HR", "GRANT SELECT ON SCOTT.DEPT TO SYSTEM", 942},
      {"SCOTT", "GRANT SELECT ON DEPT TO HR", 0},
      {"HR", "GRANT SELECT ON SCOTT.DEPT TO SYSTEM", 1031},            // no grant option
      {"SCOTT", "GRANT SELECT ON DEPT TO HR WITH GRANT OPTION", 0},
      {"HR", "GRANT SELECT ON SCOTT.DEPT TO PUBLIC", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT GRANTEE, GRANTOR, GRANTABLE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'DEPT' ORDER BY 1"),
            (QStringList{"HR,SCOTT,YES", "PUBLIC,HR,NO"}));
  // the grant HR made goes with HR's grant option
  EXPECT_EQ(run("SCOTT", "REVOKE SELECT ON DEPT FROM HR"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'DEPT'"), QStringList{"0"});
}

TEST_F(Security, ErrorsOfGrantAndRevoke) {
  steps({
      {"SCOTT", "GRANT SELECT ON EMP TO SCOTT", 1749},
      {"SCOTT", "GRANT SELECT ON EMP TO NOBODY", 1917},
      {"SCOTT", "GRANT SELECT ON NO_SUCH_TABLE TO HR", 942},
      {"SCOTT", "GRANT EXECUTE ON EMP TO HR", 2224},
      {"SCOTT", "GRANT INSERT ON EMP_SEQ TO HR", 2205},
      {"SCOTT", "GRANT SELECT ON EMP TO PUBLIC WITH GRANT OPTION", 1926},
      {"SCOTT", "GRANT UPDATE (NO_SUCH_COLUMN) ON EMP TO HR", 904},
      {"SCOTT", "REVOKE UPDATE (SAL) ON EMP FROM HR", 1750},
      {"SCOTT", "GRANT CREATE VIEW TO HR", 1031},                     // SCOTT holds no ADMIN OPTION
      {"SCOTT", "GRANT DBA TO HR", 1031},
      {"SYSTEM", "GRANT NO_SUCH_ROLE TO HR", 1919},
      {"SYSTEM", "GRANT CREATE NONSENSE TO HR", 990},
      {"SYSTEM", "REVOKE CREATE SYNONYM FROM HR", 1952},
      {"SYSTEM", "REVOKE DBA FROM HR", 1951},
      {"SYSTEM", "GRANT CONNECT TO CONNECT", 1934},
      {"SYSTEM", "GRANT SELECT ANY TABLE TO NOBODY", 1917},
  });
  // nothing of the failed statements stayed
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE OWNER = 'SCOTT'"), QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'HR'"), QStringList{"0"});
}

TEST_F(Security, ColumnPrivilegesAndSql92Security) {
  // from 12.2 the WHERE and SET clauses of an UPDATE read the table: SELECT is needed too
  steps({
      {"SCOTT", "GRANT UPDATE (SAL) ON EMP TO HR", 0},
      {"HR", "UPDATE SCOTT.EMP SET SAL = 1000 WHERE EMPNO = 7369", 1031},
      {"SCOTT", "GRANT SELECT ON EMP TO HR", 0},
      {"HR", "UPDATE SCOTT.EMP SET SAL = 1000 WHERE EMPNO = 7369", 0},
      {"HR", "UPDATE SCOTT.EMP SET COMM = 0 WHERE EMPNO = 7369", 1031},   // not the granted column
      {"SCOTT", "REVOKE UPDATE ON EMP FROM HR", 0},
      {"HR", "UPDATE SCOTT.EMP SET SAL = 2000 WHERE EMPNO = 7369", 1031},
  });
  as("HR").commit();
  EXPECT_EQ(rows("SCOTT", "SELECT SAL FROM EMP WHERE EMPNO = 7369"), QStringList{"1000"});
}

TEST_F(Security, DictionaryIsReadOnlyAndDbaViewsNeedTheirRole) {
  // the sample's HR holds neither the DBA role nor SELECT_CATALOG_ROLE
  steps({
      {"HR", "SELECT COUNT(*) FROM DBA_USERS", 942},
      {"HR", "SELECT COUNT(*) FROM V$SESSION", 942},
      {"HR", "SELECT COUNT(*) FROM V$INSTANCE", 942},
      {"HR", "SELECT COUNT(*) FROM V$VERSION", 0},
      {"HR", "SELECT COUNT(*) FROM ALL_USERS", 0},
      {"HR", "DELETE FROM DBA_USERS", 942},
      {"HR", "DELETE FROM ALL_USERS", 1031},
      {"HR", "UPDATE USER_TABLES SET TABLESPACE_NAME = 'X'", 1031},
      {"SCOTT", "SELECT COUNT(*) FROM DBA_USERS", 0},                  // through SELECT_CATALOG_ROLE
      {"SCOTT", "DELETE FROM DBA_USERS", 1031},
      {"SYSTEM", "SELECT COUNT(*) FROM DBA_USERS", 0},
      {"SYSTEM", "DELETE FROM DBA_USERS WHERE USERNAME = 'HR'", 1031},
      {"SYSTEM", "INSERT INTO DBA_ROLES (ROLE) VALUES ('X')", 1031},
  });
  // SELECT_CATALOG_ROLE opens them, as does the DBA role
  EXPECT_EQ(run("SYSTEM", "GRANT SELECT_CATALOG_ROLE TO HR"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM DBA_USERS"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM V$SESSION"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'HR'"), QStringList{"1"});
}
