// Grants, roles, users and the dictionary that shows them, on the stand-in,
// through sessions of several users as Oracle sees them.
#include "simfixture.h"
#include <map>

using namespace kx::db;

namespace {

class Security : public test::UsersDb {
 protected:
  Security() : UsersDb("SEC") {}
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
  EXPECT_EQ(rows("SCOTT", "SELECT OWNER, TABLE_NAME, PRIVILEGE FROM USER_TAB_PRIVS WHERE GRANTEE = 'SCOTT' ORDER BY 2, 3"),
            (QStringList{"HR,COUNTRIES,SELECT", "SYS,DATA_PUMP_DIR,READ", "SYS,DATA_PUMP_DIR,WRITE", "HR,REGIONS,SELECT"}));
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
  // SELECT_CATALOG_ROLE opens them, as does the DBA role; a role granted
  // reaches HR's open session only through SET ROLE (or at the next logon)
  EXPECT_EQ(run("SYSTEM", "GRANT SELECT_CATALOG_ROLE TO HR"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM DBA_USERS"), 942);
  EXPECT_EQ(run("HR", "SET ROLE ALL"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM DBA_USERS"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM V$SESSION"), 0);
  EXPECT_EQ(run("HR", "SET ROLE NONE"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM DBA_USERS"), 942);
  // a system privilege reaches the open session at once
  EXPECT_EQ(run("SYSTEM", "GRANT SELECT ANY DICTIONARY TO HR"), 0);
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM V$SESSION"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'HR'"), QStringList{"1"});
}

namespace {

// The ORA- code a logon ends with, 0 when it succeeds (the session closed again).
int logonError(const QString& db, const QString& user, const QString& pw, const QString& mode = QStringLiteral("Normal"),
               QString* sessionUser = nullptr) {
  Connection c;
  c.params().add(QStringLiteral("User_Name=") + user);
  c.params().add(QStringLiteral("Password=") + pw);
  c.params().add(QStringLiteral("Database=") + db);
  c.params().add(QStringLiteral("AuthMode=") + mode);
  try {
    c.open();
  } catch (const EOCINativeException& e) {
    return e.code();
  }
  if (sessionUser) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT USER FROM DUAL"));
    q.open();
    *sessionUser = q.field(0).asString();
  }
  return 0;
}

}  // namespace

TEST_F(Security, UsersFromCreateToDrop) {
  steps({
      {"SCOTT", "CREATE USER APP IDENTIFIED BY \"Secret1\"", 1031},
      {"SYSTEM", "CREATE USER APP IDENTIFIED BY \"Secret1\" DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP QUOTA 10M ON USERS", 0},
      {"SYSTEM", "CREATE USER APP IDENTIFIED BY X", 1920},
      {"SYSTEM", "CREATE USER DBA IDENTIFIED BY X", 1920},             // a role's name
      {"SYSTEM", "CREATE USER B IDENTIFIED BY X DEFAULT TABLESPACE NOPE", 959},
      {"SYSTEM", "CREATE USER B IDENTIFIED BY X DEFAULT TABLESPACE TEMP", 12910},
      {"SYSTEM", "CREATE USER B IDENTIFIED BY X TEMPORARY TABLESPACE USERS", 12911},
      {"SYSTEM", "CREATE USER B IDENTIFIED BY X PROFILE NOPE", 2380},
      {"SYSTEM", "ALTER USER NOPE ACCOUNT LOCK", 1918},
      {"SYSTEM", "DROP USER NOPE", 1918},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT USERNAME, ACCOUNT_STATUS, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, AUTHENTICATION_TYPE, "
                           "PASSWORD_VERSIONS, ORACLE_MAINTAINED FROM DBA_USERS WHERE USERNAME = 'APP'"),
            QStringList{"APP,OPEN,USERS,TEMP,DEFAULT,PASSWORD,11G 12C ,N"});
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLESPACE_NAME, USERNAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS, DROPPED FROM DBA_TS_QUOTAS WHERE USERNAME = 'APP'"),
            QStringList{"USERS,APP,0,10485760,0,1280,NO"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'B'"), QStringList{"0"});
  // a new user holds no privilege: not even to connect
  EXPECT_EQ(logonError(name, "APP", "Secret1"), 1045);
  EXPECT_EQ(run("SYSTEM", "GRANT CREATE SESSION TO APP"), 0);
  EXPECT_EQ(logonError(name, "APP", "Secret1"), 0);
  EXPECT_EQ(logonError(name, "APP", "secret1"), 1017);                  // the password keeps its case
  passwords["APP"] = "Secret1";
  EXPECT_EQ(rows("APP", "SELECT PRIVILEGE FROM SESSION_PRIVS"), QStringList{"CREATE SESSION"});
  EXPECT_EQ(rows("APP", "SELECT USERNAME, DEFAULT_TABLESPACE FROM USER_USERS"), QStringList{"APP,USERS"});
  EXPECT_EQ(rows("APP", "SELECT TABLESPACE_NAME, MAX_BYTES FROM USER_TS_QUOTAS"), QStringList{"USERS,10485760"});
  // a user changes their own password, nothing else
  EXPECT_EQ(run("APP", "ALTER USER APP IDENTIFIED BY \"Secret2\""), 0);
  EXPECT_EQ(run("APP", "ALTER USER APP QUOTA UNLIMITED ON USERS"), 1031);
  EXPECT_EQ(logonError(name, "APP", "Secret1"), 1017);
  EXPECT_EQ(logonError(name, "APP", "Secret2"), 0);
  EXPECT_EQ(run("SYSTEM", "ALTER USER APP ACCOUNT LOCK"), 0);
  EXPECT_EQ(logonError(name, "APP", "Secret2"), 28000);
  EXPECT_EQ(rows("SYSTEM", "SELECT ACCOUNT_STATUS, CASE WHEN LOCK_DATE IS NULL THEN 'no' ELSE 'yes' END FROM DBA_USERS WHERE USERNAME = 'APP'"),
            QStringList{"LOCKED,yes"});
  EXPECT_EQ(run("SYSTEM", "ALTER USER APP ACCOUNT UNLOCK PASSWORD EXPIRE"), 0);
  EXPECT_EQ(logonError(name, "APP", "Secret2"), 28001);
  EXPECT_EQ(rows("SYSTEM", "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'APP'"), QStringList{"EXPIRED"});
  // a connected user is not dropped
  EXPECT_EQ(run("SYSTEM", "DROP USER APP"), 1940);
  sessions.erase(QStringLiteral("APP"));
  EXPECT_EQ(run("SYSTEM", "DROP USER APP"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT (SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'APP') + (SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'APP') + "
                           "(SELECT COUNT(*) FROM DBA_TS_QUOTAS WHERE USERNAME = 'APP') FROM DUAL"),
            QStringList{"0"});
  EXPECT_EQ(logonError(name, "APP", "Secret2"), 1017);
}

TEST_F(Security, DroppingAUserWithObjectsNeedsCascade) {
  EXPECT_EQ(run("SYSTEM", "DROP USER HR"), 1922);
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM HR.REGIONS"), QStringList{"4"});
  EXPECT_EQ(run("SYSTEM", "DROP USER HR CASCADE"), 0);
  EXPECT_EQ(run("SCOTT", "SELECT COUNT(*) FROM HR.REGIONS"), 942);
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'HR'"), QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE OWNER = 'HR'"), QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE OWNER = 'HR'"), QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_CONSTRAINTS WHERE OWNER = 'HR'"), QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_SEQUENCES WHERE SEQUENCE_OWNER = 'HR'"), QStringList{"0"});
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'HR'"), QStringList{"0"});
}

TEST_F(Security, DroppedUsersPublicSynonymsStayBehind) {
  server->addSynonym(QStringLiteral("PUBLIC"), QStringLiteral("ALL_REGIONS"), QStringLiteral("HR"), QStringLiteral("REGIONS"));
  EXPECT_EQ(run("SYSTEM", "DROP USER HR CASCADE"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLE_OWNER, TABLE_NAME FROM DBA_SYNONYMS WHERE SYNONYM_NAME = 'ALL_REGIONS'"), QStringList{"HR,REGIONS"});
  EXPECT_EQ(run("SCOTT", "SELECT COUNT(*) FROM ALL_REGIONS"), 942);
}

TEST_F(Security, RolesTheirGrantsAndTheSessionViews) {
  steps({
      {"SCOTT", "CREATE ROLE APP_ROLE", 1031},
      {"SYSTEM", "CREATE ROLE APP_ROLE", 0},
      {"SYSTEM", "CREATE ROLE APP_ROLE", 1921},
      {"SYSTEM", "CREATE ROLE SCOTT", 1921},
      {"SYSTEM", "GRANT CREATE TABLE, CREATE VIEW TO APP_ROLE", 0},
      {"SCOTT", "GRANT SELECT ON DEPT TO APP_ROLE", 0},
      {"SYSTEM", "GRANT APP_ROLE TO HR", 0},
      {"SYSTEM", "ALTER ROLE APP_ROLE IDENTIFIED BY \"pw\"", 0},
      {"SYSTEM", "ALTER ROLE NOPE NOT IDENTIFIED", 1919},
      {"SYSTEM", "DROP ROLE NOPE", 1919},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT ROLE, PASSWORD_REQUIRED, AUTHENTICATION_TYPE, COMMON, ORACLE_MAINTAINED FROM DBA_ROLES WHERE ROLE = 'APP_ROLE'"),
            QStringList{"APP_ROLE,YES,PASSWORD,NO,N"});
  // the creator holds the role with ADMIN OPTION
  EXPECT_EQ(rows("SYSTEM", "SELECT GRANTEE, ADMIN_OPTION, DEFAULT_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTED_ROLE = 'APP_ROLE' ORDER BY 1"),
            (QStringList{"HR,NO,YES", "SYSTEM,YES,YES"}));
  EXPECT_EQ(rows("HR", "SELECT ROLE, PRIVILEGE, ADMIN_OPTION FROM ROLE_SYS_PRIVS WHERE ROLE = 'APP_ROLE' ORDER BY 2"),
            (QStringList{"APP_ROLE,CREATE TABLE,NO", "APP_ROLE,CREATE VIEW,NO"}));
  EXPECT_EQ(rows("HR", "SELECT ROLE, OWNER, TABLE_NAME, COLUMN_NAME, PRIVILEGE FROM ROLE_TAB_PRIVS"), QStringList{"APP_ROLE,SCOTT,DEPT,<null>,SELECT"});
  EXPECT_EQ(rows("HR", "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"), (QStringList{"APP_ROLE", "CONNECT", "RESOURCE"}));
  EXPECT_EQ(rows("HR", "SELECT COUNT(*) FROM SESSION_PRIVS WHERE PRIVILEGE IN ('CREATE VIEW', 'CREATE SESSION', 'SELECT ANY TABLE')"), QStringList{"2"});
  EXPECT_EQ(rows("HR", "SELECT GRANTED_ROLE, OS_GRANTED FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'APP_ROLE'"), QStringList{"APP_ROLE,NO"});
  EXPECT_EQ(rows("HR", "SELECT COUNT(*) FROM SCOTT.DEPT"), QStringList{"4"});   // through the role
  EXPECT_EQ(rows("SCOTT", "SELECT GRANTEE, TABLE_NAME, PRIVILEGE FROM USER_TAB_PRIVS_MADE"), QStringList{"APP_ROLE,DEPT,SELECT"});
  EXPECT_EQ(rows("HR", "SELECT GRANTEE, OWNER, TABLE_NAME FROM ALL_TAB_PRIVS_RECD WHERE OWNER = 'SCOTT'"), QStringList{"APP_ROLE,SCOTT,DEPT"});
  // a role's grants go with it
  EXPECT_EQ(run("SYSTEM", "DROP ROLE APP_ROLE"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT (SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTED_ROLE = 'APP_ROLE') + (SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'APP_ROLE') + "
                           "(SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE GRANTEE = 'APP_ROLE') FROM DUAL"),
            QStringList{"0"});
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM SCOTT.DEPT"), 942);
}

TEST_F(Security, ProfilesAndTheirLimits) {
  steps({
      {"SCOTT", "CREATE PROFILE APP_PROF LIMIT SESSIONS_PER_USER 2", 1031},
      {"SYSTEM", "CREATE PROFILE APP_PROF LIMIT SESSIONS_PER_USER 2 FAILED_LOGIN_ATTEMPTS 5 PASSWORD_LIFE_TIME 90 PASSWORD_LOCK_TIME 1/24 PRIVATE_SGA 10K", 0},
      {"SYSTEM", "CREATE PROFILE APP_PROF LIMIT SESSIONS_PER_USER 3", 2379},
      {"SYSTEM", "CREATE PROFILE P2 LIMIT NO_SUCH_LIMIT 1", 2376},
      {"SYSTEM", "CREATE PROFILE P2 LIMIT SESSIONS_PER_USER 2 SESSIONS_PER_USER 3", 2376},
      {"SYSTEM", "ALTER PROFILE NOPE LIMIT SESSIONS_PER_USER 3", 2380},
      {"SYSTEM", "ALTER PROFILE APP_PROF LIMIT SESSIONS_PER_USER UNLIMITED", 0},
      {"SYSTEM", "ALTER USER HR PROFILE APP_PROF", 0},
      {"SYSTEM", "DROP PROFILE APP_PROF", 2382},
      {"SYSTEM", "DROP PROFILE DEFAULT", 2381},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT RESOURCE_NAME, RESOURCE_TYPE, LIMIT FROM DBA_PROFILES WHERE PROFILE = 'APP_PROF' AND RESOURCE_NAME IN "
                           "('SESSIONS_PER_USER', 'FAILED_LOGIN_ATTEMPTS', 'PASSWORD_LOCK_TIME', 'PRIVATE_SGA', 'CPU_PER_CALL') ORDER BY 1"),
            (QStringList{"CPU_PER_CALL,KERNEL,DEFAULT", "FAILED_LOGIN_ATTEMPTS,PASSWORD,5", "PASSWORD_LOCK_TIME,PASSWORD,.0416",
                         "PRIVATE_SGA,KERNEL,10240", "SESSIONS_PER_USER,KERNEL,UNLIMITED"}));
  // every resource of the release has its row
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'APP_PROF'"),
            rows("SYSTEM", "SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT'"));
  EXPECT_EQ(rows("SYSTEM", "SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'HR'"), QStringList{"APP_PROF"});
  EXPECT_EQ(run("SYSTEM", "DROP PROFILE APP_PROF CASCADE"), 0);
  EXPECT_EQ(rows("SYSTEM", "SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'HR'"), QStringList{"DEFAULT"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'APP_PROF'"), QStringList{"0"});
}

TEST(SimSysdba, SysConnectsAsSysdbaWithThePasswordSetting) {
  // the password is the server's setting, as the password file holds it for Oracle
  sim::ServerSettings st;
  st.sysPassword = QStringLiteral("Kx-test-sys");
  auto s = sim::makeSampleServer(st);
  sim::Server::registerDatabase(QStringLiteral("SYSDBA_ON"), s);
  auto without = sim::makeSampleServer();
  sim::Server::registerDatabase(QStringLiteral("SYSDBA_OFF"), without);
  QString who;
  EXPECT_EQ(logonError("SYSDBA_ON", "SYS", "Kx-test-sys", "SysDBA", &who), 0);
  EXPECT_EQ(who, QStringLiteral("SYS"));
  EXPECT_EQ(logonError("SYSDBA_ON", "SYS", "wrong", "SysDBA"), 1017);
  EXPECT_EQ(logonError("SYSDBA_ON", "SYS", "Kx-test-sys"), 28009);          // only AS SYSDBA or SYSOPER
  EXPECT_EQ(logonError("SYSDBA_OFF", "SYS", "", "SysDBA"), 1017);           // no setting: no password logon
  // the password file: SYSDBA granted and revoked
  EXPECT_EQ(logonError("SYSDBA_ON", "HR", "HR", "SysDBA"), 1031);
  {
    Connection sys;
    sys.params().add(QStringLiteral("User_Name=SYS"));
    sys.params().add(QStringLiteral("Password=Kx-test-sys"));
    sys.params().add(QStringLiteral("Database=SYSDBA_ON"));
    sys.params().add(QStringLiteral("AuthMode=SysDBA"));
    sys.open();
    Query q(&sys);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("GRANT SYSDBA TO HR"));
    q.execute();
    q.setSQL(QStringLiteral("SELECT USERNAME, SYSDBA, SYSOPER FROM V$PWFILE_USERS ORDER BY 1"));
    q.open();
    QStringList rs;
    for (; !q.eof(); q.next()) rs << q.field(0).asString() + u',' + q.field(1).asString() + u',' + q.field(2).asString();
    EXPECT_EQ(rs, (QStringList{"HR,TRUE,FALSE", "SYS,TRUE,TRUE", "SYSTEM,TRUE,TRUE"}));
    q.close();
    EXPECT_EQ(logonError("SYSDBA_ON", "HR", "HR", "SysDBA", &who), 0);
    EXPECT_EQ(who, QStringLiteral("SYS"));
    q.setSQL(QStringLiteral("REVOKE SYSDBA FROM HR"));
    q.execute();
    EXPECT_EQ(logonError("SYSDBA_ON", "HR", "HR", "SysDBA"), 1031);
  }
  sim::Server::unregisterDatabase(QStringLiteral("SYSDBA_ON"));
  sim::Server::unregisterDatabase(QStringLiteral("SYSDBA_OFF"));
}

TEST_F(Security, TablespacesWithTheirFilesAndFreeSpace) {
  steps({
      {"SCOTT", "CREATE TABLESPACE APP_DATA DATAFILE '/u02/app01.dbf' SIZE 10M", 1031},
      {"SYSTEM", "CREATE TABLESPACE APP_DATA DATAFILE '/u02/app01.dbf' SIZE 10M AUTOEXTEND ON NEXT 1M MAXSIZE 100M", 0},
      {"SYSTEM", "CREATE TABLESPACE APP_DATA DATAFILE '/u02/other.dbf' SIZE 10M", 1543},
      {"SYSTEM", "CREATE TABLESPACE APP_X DATAFILE '/u02/app01.dbf' SIZE 10M", 1537},
      {"SYSTEM", "CREATE TABLESPACE APP_X", 2199},
      {"SYSTEM", "CREATE TABLESPACE APP_X DATAFILE '/u02/x.dbf'", 1119},
      {"SYSTEM", "CREATE TABLESPACE APP_X DATAFILE '/u02/x.dbf' SIZE 10M EXTENT MANAGEMENT DICTIONARY", 12913},
      {"SYSTEM", "CREATE BIGFILE TABLESPACE APP_X DATAFILE '/u02/x1.dbf' SIZE 10M, '/u02/x2.dbf' SIZE 10M", 32774},
      {"SYSTEM", "CREATE TEMPORARY TABLESPACE APP_TEMP TEMPFILE '/u02/apptemp01.dbf' SIZE 20M", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLESPACE_NAME, BLOCK_SIZE, INITIAL_EXTENT, NEXT_EXTENT, STATUS, CONTENTS, LOGGING, EXTENT_MANAGEMENT, ALLOCATION_TYPE, "
                           "SEGMENT_SPACE_MANAGEMENT, BIGFILE FROM DBA_TABLESPACES WHERE TABLESPACE_NAME LIKE 'APP%' ORDER BY 1"),
            (QStringList{"APP_DATA,8192,65536,<null>,ONLINE,PERMANENT,LOGGING,LOCAL,SYSTEM,AUTO,NO",
                         "APP_TEMP,8192,1048576,1048576,ONLINE,TEMPORARY,NOLOGGING,LOCAL,UNIFORM,MANUAL,NO"}));
  // 10M of 8K blocks, growing by 1M up to 100M; the first 64K are the file's own
  EXPECT_EQ(rows("SYSTEM", "SELECT FILE_NAME, TABLESPACE_NAME, BYTES, BLOCKS, STATUS, AUTOEXTENSIBLE, MAXBYTES, MAXBLOCKS, INCREMENT_BY, USER_BYTES, USER_BLOCKS, "
                           "ONLINE_STATUS FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'APP_DATA'"),
            QStringList{"/u02/app01.dbf,APP_DATA,10485760,1280,AVAILABLE,YES,104857600,12800,128,10420224,1272,ONLINE"});
  EXPECT_EQ(rows("SYSTEM", "SELECT FILE_NAME, TABLESPACE_NAME, BYTES, BLOCKS, STATUS, AUTOEXTENSIBLE FROM DBA_TEMP_FILES WHERE TABLESPACE_NAME = 'APP_TEMP'"),
            QStringList{"/u02/apptemp01.dbf,APP_TEMP,20971520,2560,ONLINE,NO"});
  // a new file is free after its first megabyte; a temporary tablespace has no free space rows
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLESPACE_NAME, BLOCK_ID, BYTES, BLOCKS FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME LIKE 'APP%'"),
            QStringList{"APP_DATA,128,9437184,1152"});
  EXPECT_EQ(rows("SYSTEM", "SELECT T.NAME, T.BIGFILE, D.NAME, D.STATUS, D.ENABLED, D.BYTES FROM V$TABLESPACE T, V$DATAFILE D WHERE T.TS# = D.TS# AND T.NAME = 'APP_DATA'"),
            QStringList{"APP_DATA,NO,/u02/app01.dbf,ONLINE,READ WRITE,10485760"});
  EXPECT_EQ(rows("SYSTEM", "SELECT T.NAME, F.NAME, F.BYTES FROM V$TABLESPACE T, V$TEMPFILE F WHERE T.TS# = F.TS# AND T.NAME = 'APP_TEMP'"),
            QStringList{"APP_TEMP,/u02/apptemp01.dbf,20971520"});
  // the database made by the installer: four data files and a temp file
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLESPACE_NAME FROM DBA_DATA_FILES WHERE TABLESPACE_NAME NOT LIKE 'APP%' ORDER BY FILE_ID"),
            (QStringList{"SYSTEM", "SYSAUX", "UNDOTBS1", "USERS"}));
  steps({
      {"SYSTEM", "ALTER TABLESPACE APP_DATA ADD DATAFILE '/u02/app02.dbf' SIZE 5M", 0},
      {"SYSTEM", "ALTER TABLESPACE APP_DATA READ ONLY", 0},
      {"SYSTEM", "ALTER TABLESPACE NOPE ONLINE", 959},
      {"SYSTEM", "ALTER TABLESPACE SYSTEM OFFLINE", 1541},
      {"SCOTT", "ALTER TABLESPACE APP_DATA READ WRITE", 1031},
      {"SYSTEM", "CREATE USER APP IDENTIFIED BY X DEFAULT TABLESPACE APP_DATA QUOTA UNLIMITED ON APP_DATA", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'APP_DATA'"), QStringList{"READ ONLY"});
  EXPECT_EQ(rows("SYSTEM", "SELECT D.ENABLED FROM V$DATAFILE D, V$TABLESPACE T WHERE T.TS# = D.TS# AND T.NAME = 'APP_DATA' ORDER BY D.FILE#"),
            (QStringList{"READ ONLY", "READ ONLY"}));
  steps({
      {"SYSTEM", "ALTER TABLESPACE APP_DATA READ WRITE", 0},
      {"SYSTEM", "ALTER TABLESPACE APP_DATA RENAME TO APP_MAIN", 0},
      {"SYSTEM", "ALTER TABLESPACE APP_MAIN RENAME TO APP_TEMP", 2154},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*), SUM(BYTES) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'APP_MAIN'"), QStringList{"2,15728640"});
  EXPECT_EQ(rows("SYSTEM", "SELECT DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'APP'"), QStringList{"APP_MAIN"});
  EXPECT_EQ(rows("SYSTEM", "SELECT TABLESPACE_NAME, MAX_BYTES FROM DBA_TS_QUOTAS WHERE USERNAME = 'APP'"), QStringList{"APP_MAIN,-1"});
  steps({
      {"SYSTEM", "DROP TABLESPACE SYSTEM", 1550},
      {"SYSTEM", "DROP TABLESPACE TEMP", 12906},
      {"SYSTEM", "DROP TABLESPACE USERS", 12919},
      {"SYSTEM", "DROP TABLESPACE NOPE", 959},
      {"SCOTT", "DROP TABLESPACE APP_MAIN", 1031},
      {"SYSTEM", "DROP TABLESPACE APP_MAIN", 0},
      {"SYSTEM", "DROP TABLESPACE APP_TEMP INCLUDING CONTENTS AND DATAFILES", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT (SELECT COUNT(*) FROM DBA_TABLESPACES WHERE TABLESPACE_NAME LIKE 'APP%') + (SELECT COUNT(*) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME LIKE 'APP%') + "
                           "(SELECT COUNT(*) FROM V$TABLESPACE WHERE NAME LIKE 'APP%') + (SELECT COUNT(*) FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME LIKE 'APP%') + "
                           "(SELECT COUNT(*) FROM V$TEMPFILE WHERE NAME LIKE '/u02/%') FROM DUAL"),
            QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT DROPPED FROM DBA_TS_QUOTAS WHERE USERNAME = 'APP'"), QStringList{"YES"});
}

// ALTER TABLESPACE ... DROP DATAFILE/TEMPFILE: an empty file that is not the
// tablespace's first and is online (SQL Language Reference, ALTER TABLESPACE).
TEST_F(Security, FilesDroppedFromTheirTablespace) {
  steps({
      {"SYSTEM", "CREATE TABLESPACE KX_F DATAFILE '/u02/kxf01.dbf' SIZE 5M", 0},
      {"SYSTEM", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/kxf01.dbf'", 3261},
      {"SYSTEM", "ALTER TABLESPACE KX_F ADD DATAFILE '/u02/kxf02.dbf' SIZE 5M, '/u02/kxf03.dbf' SIZE 5M", 0},
      {"SYSTEM", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/kxf01.dbf'", 3263},
      {"SYSTEM", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/nope.dbf'", 1516},
      {"SCOTT", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/kxf02.dbf'", 1031},
      {"SYSTEM", "ALTER DATABASE DATAFILE '/u02/kxf03.dbf' OFFLINE FOR DROP", 0},
      {"SYSTEM", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/kxf03.dbf'", 3264},
      {"SYSTEM", "ALTER TABLESPACE KX_F DROP DATAFILE '/u02/kxf02.dbf'", 0},
      {"SYSTEM", "CREATE TEMPORARY TABLESPACE KX_T TEMPFILE '/u02/kxt01.dbf' SIZE 5M", 0},
      {"SYSTEM", "ALTER TABLESPACE KX_T ADD TEMPFILE '/u02/kxt02.dbf' SIZE 5M", 0},
      {"SYSTEM", "ALTER TABLESPACE KX_T DROP TEMPFILE '/u02/kxt02.dbf'", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT FILE_NAME FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'KX_F' ORDER BY 1"),
            (QStringList{"/u02/kxf01.dbf", "/u02/kxf03.dbf"}));
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM DBA_FREE_SPACE WHERE FILE_ID NOT IN (SELECT FILE_ID FROM DBA_DATA_FILES)"),
            QStringList{"0"});
  EXPECT_EQ(rows("SYSTEM", "SELECT NAME FROM V$TEMPFILE WHERE NAME LIKE '/u02/kxt%'"), QStringList{"/u02/kxt01.dbf"});
  EXPECT_EQ(rows("SYSTEM", "SELECT COUNT(*) FROM V$TEMP_EXTENT_POOL WHERE TABLESPACE_NAME = 'KX_T'"), QStringList{"1"});
}

TEST_F(Security, InstanceViewsHaveTheirRows) {
  // the parameters: the block size, an empty domain, the release's COMPATIBLE
  EXPECT_EQ(rows("SYSTEM", "SELECT NAME, TYPE, VALUE, ISDEFAULT FROM V$PARAMETER WHERE NAME IN ('db_block_size', 'db_domain', 'compatible', 'sql92_security') ORDER BY NAME"),
            (QStringList{"compatible,2,19.0.0,FALSE", "db_block_size,3,8192,FALSE", "db_domain,2,<null>,FALSE", "sql92_security,1,TRUE,FALSE"}));
  EXPECT_EQ(rows("SYSTEM", "SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'db_name'"), QStringList{"orcl"});
  EXPECT_EQ(run("HR", "SELECT VALUE FROM V$PARAMETER"), 942);
  // the session's NLS settings follow ALTER SESSION; every user reads them
  EXPECT_EQ(rows("HR", "SELECT VALUE FROM V$NLS_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'"), QStringList{"DD-MON-RR"});
  EXPECT_EQ(run("HR", "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD'"), 0);
  EXPECT_EQ(run("HR", "ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR"), 0);
  EXPECT_EQ(rows("HR", "SELECT PARAMETER, VALUE FROM V$NLS_PARAMETERS WHERE PARAMETER IN ('NLS_DATE_FORMAT', 'NLS_LENGTH_SEMANTICS', 'NLS_CHARACTERSET') ORDER BY 1"),
            (QStringList{"NLS_CHARACTERSET,AL32UTF8", "NLS_DATE_FORMAT,YYYY/MM/DD", "NLS_LENGTH_SEMANTICS,CHAR"}));
  EXPECT_EQ(rows("SCOTT", "SELECT VALUE FROM V$NLS_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'"), QStringList{"DD-MON-RR"});
  // the session's statistics, as the plan window reads them, and its server process
  const QString sid = rows("SCOTT", "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = " + sid + " AND A.STATISTIC# = B.STATISTIC# AND "
                          "B.NAME IN('recursive calls','db block gets', 'consistent gets', 'physical reads', 'redo size', 'bytes sent via SQL*Net to client', "
                          "'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', 'sorts (memory)', 'sorts (disk)')"),
            QStringList{"10"});
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.SID = " + sid + " AND A.SPID IS NOT NULL"),
            QStringList{"1"});
  // a session that ends takes its process and statistics with it
  as("HR");
  const QString hrSid = rows("HR", "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
  sessions.erase(QStringLiteral("HR"));
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM V$SESSTAT WHERE SID = " + hrSid), QStringList{"0"});
  EXPECT_EQ(rows("SCOTT", "SELECT COUNT(*) FROM V$PROCESS"), rows("SCOTT", "SELECT COUNT(*) FROM V$SESSION"));
}

TEST(SimPdbs, PluggableDatabasesByKindOfServer) {
  struct Case { const char* version; sim::DbKind kind; const char* rows; };
  const Case cases[] = {
      {"19.0.0.0.0", sim::DbKind::Container, "2,PDB$SEED,NORMAL|3,ORCLPDB1,NORMAL"},
      {"19.0.0.0.0", sim::DbKind::Pluggable, "3,ORCLPDB1,NORMAL"},     // inside a PDB only itself
      {"19.0.0.0.0", sim::DbKind::Ordinary, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    sim::ServerSettings st;
    st.version = QString::fromLatin1(c.version);
    st.kind = c.kind;
    auto s = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("PDBS"), s);
    Connection conn;
    test::logonTo(conn, QStringLiteral("PDBS"), QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT PDB_ID, PDB_NAME, STATUS FROM DBA_PDBS ORDER BY PDB_ID"));
    q.open();
    QStringList rs;
    for (; !q.eof(); q.next()) rs << q.field(0).asString() + u',' + q.field(1).asString() + u',' + q.field(2).asString();
    EXPECT_EQ(rs.join(u'|'), QString::fromLatin1(c.rows));
    conn.close();
    sim::Server::unregisterDatabase(QStringLiteral("PDBS"));
  }
  // before 12c the view does not exist
  sim::ServerSettings old;
  old.version = QStringLiteral("11.2.0.4.0");
  auto s = sim::makeSampleServer(old);
  sim::Server::registerDatabase(QStringLiteral("PDBS"), s);
  Connection conn;
  test::logonTo(conn, QStringLiteral("PDBS"), QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM DBA_PDBS"));
  EXPECT_THROW(q.open(), EOCINativeException);
  conn.close();
  sim::Server::unregisterDatabase(QStringLiteral("PDBS"));
}

TEST_F(Security, DataFilesResizeAndAutoextend) {
  steps({
      {"SYSTEM", "CREATE TABLESPACE APP_DATA DATAFILE '/u02/app01.dbf' SIZE 10M", 0},
      {"SYSTEM", "CREATE BIGFILE TABLESPACE APP_BIG DATAFILE '/u02/big01.dbf' SIZE 20M", 0},
      {"SYSTEM", "CREATE TEMPORARY TABLESPACE APP_TEMP TEMPFILE '/u02/t01.dbf' SIZE 10M UNIFORM SIZE 2M", 0},
      {"SYSTEM", "ALTER DATABASE DATAFILE '/u02/app01.dbf' RESIZE 20M", 0},
      {"SYSTEM", "ALTER DATABASE DATAFILE '/u02/app01.dbf' AUTOEXTEND ON NEXT 5M MAXSIZE 200M", 0},
      {"SYSTEM", "ALTER DATABASE DATAFILE '/u02/app01.dbf' RESIZE 100K", 3297},   // below what is in use
      {"SYSTEM", "ALTER DATABASE DATAFILE '/u02/none.dbf' RESIZE 20M", 1516},
      {"SCOTT", "ALTER DATABASE DATAFILE '/u02/app01.dbf' RESIZE 30M", 1031},
      {"SYSTEM", "ALTER TABLESPACE APP_DATA RESIZE 30M", 32773},              // only a bigfile's one file
      {"SYSTEM", "ALTER TABLESPACE APP_BIG RESIZE 40M", 0},
      {"SYSTEM", "ALTER TABLESPACE APP_BIG ADD DATAFILE '/u02/big02.dbf' SIZE 1M", 32771},
      {"SYSTEM", "ALTER TABLESPACE APP_DATA DEFAULT STORAGE (INITIAL 64K)", 25143},
      {"SYSTEM", "ALTER DATABASE TEMPFILE '/u02/t01.dbf' AUTOEXTEND ON NEXT 1M MAXSIZE UNLIMITED", 0},
  });
  EXPECT_EQ(rows("SYSTEM", "SELECT BYTES, BLOCKS, AUTOEXTENSIBLE, MAXBYTES, MAXBLOCKS, INCREMENT_BY FROM DBA_DATA_FILES WHERE FILE_NAME = '/u02/app01.dbf'"),
            QStringList{"20971520,2560,YES,209715200,25600,640"});
  // the free extent follows the file's end; FILEXT$ holds its growth in blocks
  EXPECT_EQ(rows("SYSTEM", "SELECT S.BYTES FROM DBA_FREE_SPACE S, DBA_DATA_FILES D WHERE S.FILE_ID = D.FILE_ID AND D.FILE_NAME = '/u02/app01.dbf'"),
            QStringList{"19922944"});
  EXPECT_EQ(rows("SYSTEM", "SELECT F.MAXEXTEND, F.INC FROM SYS.FILEXT$ F, DBA_DATA_FILES D WHERE F.FILE# = D.FILE_ID AND D.FILE_NAME = '/u02/app01.dbf'"),
            QStringList{"25600,640"});
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM SYS.FILEXT$"), 942);
  EXPECT_EQ(rows("SYSTEM", "SELECT BYTES, RELATIVE_FNO FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'APP_BIG'"), QStringList{"41943040,1024"});
  EXPECT_EQ(rows("SYSTEM", "SELECT BIGFILE FROM V$TABLESPACE WHERE NAME = 'APP_BIG'"), QStringList{"YES"});
  EXPECT_EQ(rows("SYSTEM", "SELECT INITIAL_EXTENT, ALLOCATION_TYPE FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'APP_TEMP'"), QStringList{"2097152,UNIFORM"});
  EXPECT_EQ(rows("SYSTEM", "SELECT AUTOEXTENSIBLE, MAXBLOCKS, INCREMENT_BY FROM DBA_TEMP_FILES WHERE TABLESPACE_NAME = 'APP_TEMP'"), QStringList{"YES,4194302,128"});
  EXPECT_EQ(rows("SYSTEM", "SELECT BYTES_USED FROM V$TEMP_EXTENT_POOL WHERE TABLESPACE_NAME = 'APP_TEMP'"), QStringList{"0"});
}

TEST_F(Security, SetRoleEnablesTheRolesOfTheSession) {
  steps({
      {"SYSTEM", "CREATE ROLE READER", 0},
      {"SYSTEM", "CREATE ROLE GUARDED IDENTIFIED BY \"Open1\"", 0},
      {"SCOTT", "GRANT SELECT ON EMP TO READER", 0},
      {"SCOTT", "GRANT SELECT ON DEPT TO GUARDED", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 942},
      {"SYSTEM", "GRANT READER, GUARDED TO HR", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 942},            // not in the session yet
      {"HR", "SET ROLE READER", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 0},
      {"HR", "SET ROLE DBA", 1924},
      {"HR", "SET ROLE GUARDED", 1979},
      {"HR", "SET ROLE GUARDED IDENTIFIED BY \"wrong\"", 1979},
      {"HR", "SET ROLE GUARDED IDENTIFIED BY \"Open1\"", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.DEPT", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.EMP", 942},            // READER is no longer set
      {"HR", "SET ROLE ALL EXCEPT READER", 0},
      {"HR", "SELECT COUNT(*) FROM SCOTT.DEPT", 942},           // ALL leaves out roles with a password
  });
  EXPECT_EQ(rows("HR", "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"), (QStringList{"CONNECT", "RESOURCE"}));
  // a new session starts with the default roles
  sessions.erase(QStringLiteral("HR"));
  EXPECT_EQ(rows("HR", "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"), (QStringList{"CONNECT", "GUARDED", "READER", "RESOURCE"}));
  EXPECT_EQ(run("HR", "SELECT COUNT(*) FROM SCOTT.EMP"), 0);
  // ALTER USER ... DEFAULT ROLE decides which at the next logon
  EXPECT_EQ(run("SYSTEM", "ALTER USER HR DEFAULT ROLE ALL EXCEPT GUARDED"), 0);
  sessions.erase(QStringLiteral("HR"));
  EXPECT_EQ(rows("HR", "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"), (QStringList{"CONNECT", "READER", "RESOURCE"}));
  EXPECT_EQ(rows("HR", "SELECT GRANTED_ROLE, DEFAULT_ROLE FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE IN ('READER', 'GUARDED') ORDER BY 1"),
            (QStringList{"GUARDED,NO", "READER,YES"}));
}

TEST_F(Security, UserTablespacesLeaveOutPluggedIn) {
  EXPECT_EQ(rows("HR", "SELECT TABLESPACE_NAME, DEF_INMEMORY, ENCRYPTED, BIGFILE FROM USER_TABLESPACES WHERE TABLESPACE_NAME = 'USERS'"),
            QStringList{"USERS,DISABLED,NO,NO"});
  EXPECT_EQ(run("HR", "SELECT PLUGGED_IN FROM USER_TABLESPACES"), 904);
  EXPECT_EQ(rows("SYSTEM", "SELECT PLUGGED_IN FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'USERS'"), QStringList{"NO"});
}

TEST(SimSql92Security, BeforeTwelveTwoUpdateNeedsNoSelect) {
  // SQL92_SECURITY was FALSE by default before 12.2: UPDATE privilege alone
  // lets the WHERE and SET clauses read the target's columns
  struct Case { const char* version; int update; int insert; };
  const Case cases[] = {{"11.2.0.4.0", 0, 0}, {"12.1.0.2.0", 0, 0}, {"19.0.0.0.0", 1031, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    sim::ServerSettings st;
    st.version = QString::fromLatin1(c.version);
    auto s = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("SQL92"), s);
    auto run = [](Connection& conn, const QString& sql) { return test::errorOn(conn, sql); };
    Connection scott, hr;
    test::logonTo(scott, QStringLiteral("SQL92"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    test::logonTo(hr, QStringLiteral("SQL92"), QStringLiteral("HR"), QStringLiteral("HR"));
    EXPECT_EQ(run(scott, QStringLiteral("GRANT UPDATE, INSERT ON DEPT TO HR")), 0);
    EXPECT_EQ(run(hr, QStringLiteral("UPDATE SCOTT.DEPT SET LOC = LOWER(LOC) WHERE DEPTNO = 10")), c.update);
    EXPECT_EQ(run(hr, QStringLiteral("INSERT INTO SCOTT.DEPT (DEPTNO, DNAME) VALUES (50, 'TRAINING')")), c.insert);
    hr.rollback();
    hr.close();
    scott.close();
    sim::Server::unregisterDatabase(QStringLiteral("SQL92"));
  }
}
