// DDL on another user's objects needs a privilege, as on Oracle: the owner,
// the object privilege that covers it, or the ANY system privilege.
#include "platform/db/dberror.h"
#include "simfixture.h"

using namespace kx::db;

namespace {

class DdlPrivs : public test::SampleDb {
 protected:
  // The Oracle error code of a statement run as `user` (0 when it succeeds).
  int runAs(const char* user, const char* password, const char* sql) {
    Connection c;
    test::logonTo(c, name, QString::fromLatin1(user), QString::fromLatin1(password));
    int code = 0;
    try {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(sql));
      q.execute();
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
    c.close();
    return code;
  }
};

TEST_F(DdlPrivs, AnotherUsersTableNeedsAGrantOrAnAnyPrivilege) {
  // HR cannot see SCOTT.EMP: for HR it is not there
  EXPECT_EQ(runAs("HR", "HR", "DROP TABLE SCOTT.EMP"), 942);
  EXPECT_EQ(runAs("HR", "HR", "ALTER TABLE SCOTT.EMP ADD (NOTE VARCHAR2(10))"), 942);
  // seen through SELECT, but SELECT does not allow DDL
  EXPECT_EQ(runAs("SCOTT", "TIGER", "GRANT SELECT ON EMP TO HR"), 0);
  EXPECT_EQ(runAs("HR", "HR", "DROP TABLE SCOTT.EMP"), 1031);
  EXPECT_EQ(runAs("HR", "HR", "ALTER TABLE SCOTT.EMP ADD (NOTE VARCHAR2(10))"), 1031);
  // ALTER on the table allows ALTER TABLE
  EXPECT_EQ(runAs("SCOTT", "TIGER", "GRANT ALTER ON EMP TO HR"), 0);
  EXPECT_EQ(runAs("HR", "HR", "ALTER TABLE SCOTT.EMP ADD (NOTE VARCHAR2(10))"), 0);
  EXPECT_EQ(one("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'NOTE'"), "1");
  // the DBA role holds CREATE ANY TABLE and DROP ANY TABLE
  EXPECT_EQ(runAs("SYSTEM", "MANAGER", "CREATE TABLE SCOTT.T_BY_DBA (A NUMBER)"), 0);
  EXPECT_EQ(one("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'T_BY_DBA'"), "1");
  EXPECT_EQ(runAs("HR", "HR", "CREATE TABLE SCOTT.T_BY_HR (A NUMBER)"), 1031);
  EXPECT_EQ(runAs("SYSTEM", "MANAGER", "DROP TABLE SCOTT.T_BY_DBA PURGE"), 0);
}

TEST_F(DdlPrivs, PublicSynonymsAndDirectoriesNeedTheirSystemPrivileges) {
  EXPECT_EQ(runAs("SCOTT", "TIGER", "CREATE PUBLIC SYNONYM EMP_ALL FOR SCOTT.EMP"), 1031);
  EXPECT_EQ(runAs("SCOTT", "TIGER", "CREATE DIRECTORY SCOTT_DIR AS '/tmp/scott'"), 1031);
  EXPECT_EQ(runAs("SYSTEM", "MANAGER", "CREATE PUBLIC SYNONYM EMP_ALL FOR SCOTT.EMP"), 0);
  EXPECT_EQ(one("SELECT TABLE_OWNER || '.' || TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = 'PUBLIC' AND SYNONYM_NAME = 'EMP_ALL'"),
            "SCOTT.EMP");
  EXPECT_EQ(runAs("SCOTT", "TIGER", "DROP PUBLIC SYNONYM EMP_ALL"), 1031);
}

}  // namespace
