// Privileges of the stand-in as the dictionary holds them: through roles at
// any depth, PUBLIC, the roles Oracle creates, and the release they differ in.
#include "platform/db/dberror.h"
#include "platform/db/sim/security/simprivs.h"
#include "simfixture.h"

using namespace kx::db;
namespace privs = kx::db::sim::privs;

namespace {

QVariantMap tabPriv(const char* grantee, const char* owner, const char* table, const char* priv) {
  return {{"GRANTEE", grantee}, {"OWNER", owner}, {"TABLE_NAME", table}, {"GRANTOR", owner}, {"PRIVILEGE", priv}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}};
}

}  // namespace

TEST(SimPrivs, SystemPrivilegesOfTheRolesOracleCreates) {
  // CONNECT held eight privileges up to 10.1 and only CREATE SESSION from
  // 10.2; 12c added SET CONTAINER to it
  struct Case { const char* version; const char* user; const char* priv; bool held; };
  const Case cases[] = {
      {"19.0.0.0.0", "SCOTT", "CREATE SESSION", true},     // CONNECT
      {"19.0.0.0.0", "SCOTT", "CREATE TABLE", true},       // RESOURCE
      {"19.0.0.0.0", "SCOTT", "CREATE VIEW", false},
      {"19.0.0.0.0", "SCOTT", "SET CONTAINER", true},
      {"19.0.0.0.0", "SCOTT", "SELECT ANY TABLE", false},
      {"19.0.0.0.0", "SCOTT", "SELECT ANY DICTIONARY", false},
      {"19.0.0.0.0", "SYSTEM", "SELECT ANY TABLE", true},  // DBA
      {"19.0.0.0.0", "SYSTEM", "CREATE USER", true},
      {"19.0.0.0.0", "SYSTEM", "READ ANY TABLE", true},
      {"19.0.0.0.0", "SYS", "SYSDBA", true},
      {"11.2.0.4.0", "SCOTT", "SET CONTAINER", false},
      {"11.2.0.4.0", "SYSTEM", "READ ANY TABLE", false},  // came with 12.1.0.2
      {"10.1.0.2.0", "SCOTT", "CREATE VIEW", true},
      {"10.1.0.2.0", "SCOTT", "CREATE SYNONYM", true},
      {"10.2.0.1.0", "SCOTT", "CREATE SYNONYM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.user + " " + c.priv);
    sim::ServerSettings st;
    st.version = QString::fromLatin1(c.version);
    auto s = sim::makeSampleServer(st);
    EXPECT_EQ(privs::hasSystemPrivilege(s->impl(), QString::fromLatin1(c.user), QString::fromLatin1(c.priv)), c.held);
  }
}

TEST(SimPrivs, ObjectPrivilegesThroughRolesPublicAndColumns) {
  auto s = sim::makeSampleServer();
  sim::Server::Impl* d = s->impl();
  const QString hr = QStringLiteral("HR"), scott = QStringLiteral("SCOTT"), emp = QStringLiteral("EMP"), dept = QStringLiteral("DEPT");
  EXPECT_FALSE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("SELECT")));
  EXPECT_TRUE(privs::hasObjectPrivilege(d, scott, scott, emp, QStringLiteral("DELETE")));   // the owner's
  // a role granted to a role granted to HR
  s->insertRow(QStringLiteral("DBA_ROLES"), {{"ROLE", "APP_READ"}, {"PASSWORD_REQUIRED", "NO"}});
  s->insertRow(QStringLiteral("DBA_ROLES"), {{"ROLE", "APP_USER"}, {"PASSWORD_REQUIRED", "NO"}});
  s->grantRole(QStringLiteral("APP_USER"), QStringLiteral("APP_READ"));
  s->grantRole(hr, QStringLiteral("APP_USER"));
  s->insertRow(QStringLiteral("DBA_TAB_PRIVS"), tabPriv("APP_READ", "SCOTT", "EMP", "SELECT"));
  EXPECT_TRUE(privs::hasRole(d, hr, QStringLiteral("APP_READ")));
  EXPECT_TRUE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("SELECT")));
  EXPECT_FALSE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("INSERT")));
  EXPECT_FALSE(privs::hasObjectPrivilege(d, scott, hr, QStringLiteral("REGIONS"), QStringLiteral("INSERT")));
  // to PUBLIC: every user
  s->insertRow(QStringLiteral("DBA_TAB_PRIVS"), tabPriv("PUBLIC", "SCOTT", "DEPT", "SELECT"));
  EXPECT_TRUE(privs::hasObjectPrivilege(d, hr, scott, dept, QStringLiteral("SELECT")));
  EXPECT_TRUE(privs::hasObjectPrivilege(d, QStringLiteral("SYSTEM"), scott, dept, QStringLiteral("SELECT")));
  // on one column only
  s->insertRow(QStringLiteral("DBA_COL_PRIVS"), {{"GRANTEE", "HR"}, {"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}, {"COLUMN_NAME", "SAL"},
                                                 {"GRANTOR", "SCOTT"}, {"PRIVILEGE", "UPDATE"}, {"GRANTABLE", "NO"}});
  EXPECT_TRUE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("UPDATE"), QStringLiteral("SAL")));
  EXPECT_FALSE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("UPDATE"), QStringLiteral("COMM")));
  EXPECT_FALSE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("UPDATE")));
  EXPECT_TRUE(privs::canSee(d, hr, scott, emp));
  // grants go with the object
  privs::objectDropped(d, scott, emp);
  EXPECT_FALSE(privs::hasObjectPrivilege(d, hr, scott, emp, QStringLiteral("SELECT")));
  EXPECT_FALSE(privs::canSee(d, hr, scott, emp));
}

TEST(SimPrivs, AnyPrivilegesAndTheDictionary) {
  auto s = sim::makeSampleServer();
  sim::Server::Impl* d = s->impl();
  const QString sys = QStringLiteral("SYS"), system = QStringLiteral("SYSTEM"), scott = QStringLiteral("SCOTT"), hr = QStringLiteral("HR");
  // SELECT ANY TABLE reads other schemas, not SYS's; SELECT ANY DICTIONARY reads those
  EXPECT_TRUE(privs::mayAccess(d, system, hr, QStringLiteral("REGIONS"), QStringLiteral("SELECT")));
  EXPECT_TRUE(privs::mayAccess(d, system, hr, QStringLiteral("REGIONS"), QStringLiteral("DELETE")));
  EXPECT_FALSE(privs::mayAccess(d, scott, hr, QStringLiteral("REGIONS"), QStringLiteral("DELETE")));
  EXPECT_TRUE(privs::mayAccess(d, scott, hr, QStringLiteral("REGIONS"), QStringLiteral("SELECT")));   // the sample's grant
  EXPECT_TRUE(privs::mayAccess(d, system, sys, QStringLiteral("OBJ$"), QStringLiteral("SELECT")));
  EXPECT_FALSE(privs::mayAccess(d, system, sys, QStringLiteral("OBJ$"), QStringLiteral("DELETE")));
  EXPECT_TRUE(privs::mayAccess(d, system, scott, QStringLiteral("EMP_SEQ"), QStringLiteral("SELECT"), QStringLiteral("SEQUENCE")));
  EXPECT_FALSE(privs::mayAccess(d, hr, scott, QStringLiteral("EMP_SEQ"), QStringLiteral("SELECT"), QStringLiteral("SEQUENCE")));
  // DBA_ and V$ views: SYS, the DBA role (through SELECT_CATALOG_ROLE), or that role alone
  EXPECT_TRUE(privs::canReadDictionary(d, sys));
  EXPECT_TRUE(privs::canReadDictionary(d, system));
  EXPECT_FALSE(privs::canReadDictionary(d, hr));
  s->grantRole(hr, QStringLiteral("SELECT_CATALOG_ROLE"));
  EXPECT_TRUE(privs::canReadDictionary(d, hr));
  EXPECT_FALSE(privs::hasSystemPrivilege(d, hr, QStringLiteral("SELECT ANY DICTIONARY")));
  EXPECT_TRUE(privs::isPublicDictionaryView(QStringLiteral("ALL_TABLES")));
  EXPECT_TRUE(privs::isPublicDictionaryView(QStringLiteral("V$VERSION")));
  EXPECT_FALSE(privs::isPublicDictionaryView(QStringLiteral("V$SESSION")));
  EXPECT_FALSE(privs::isPublicDictionaryView(QStringLiteral("DBA_USERS")));
  // the error a missing privilege raises
  try {
    privs::requireSystemPrivilege(d, hr, QStringLiteral("CREATE USER"), QStringLiteral("CREATE USER X IDENTIFIED BY Y"));
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1031);
  }
  EXPECT_NO_THROW(privs::requireSystemPrivilege(d, system, QStringLiteral("CREATE USER")));
}
