// Logon to the stand-in and the probes the object list window runs at logon.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <gtest/gtest.h>

using namespace kx::db;

namespace {

struct SimDb {
  std::shared_ptr<sim::Server> server;
  QString name;
  SimDb(const QString& n, const sim::ServerSettings& s, bool dba = false) : name(n) {
    server = std::make_shared<sim::Server>(s);
    sim::UserDef u;
    u.name = QStringLiteral("KXUSER");
    u.password = QStringLiteral("kxpass");
    u.dba = dba;
    u.sysdba = dba;
    server->addUser(u);
    sim::Server::registerDatabase(n, server);
  }
  ~SimDb() { sim::Server::unregisterDatabase(name); }
};

void logon(Connection& c, const QString& db, const QString& user, const QString& pw, const QString& mode = QStringLiteral("Normal")) {
  c.params().add(QStringLiteral("User_Name=") + user);
  c.params().add(QStringLiteral("Password=") + pw);
  c.params().add(QStringLiteral("Database=") + db);
  c.params().add(QStringLiteral("AuthMode=") + mode);
  c.params().add(QStringLiteral("OSAuthent=No"));
  c.params().add(QStringLiteral("MetadefSchema=") + user);
  c.params().add(QStringLiteral("MonitorBy=Custom"));
  c.open();
}

QString one(Connection& c, const QString& sql) {
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
}

}  // namespace

TEST(SimLogon, PasswordCaseFollowsTheServerSetting) {
  {
    Connection c;
    logon(c, QStringLiteral("<SAMPLE>"), QStringLiteral("scott"), QStringLiteral("tiger"));
    EXPECT_TRUE(c.connected());
  }
  auto strict = sim::makeSampleServer();
  sim::Server::registerDatabase(QStringLiteral("STRICTDB"), strict);
  Connection c;
  EXPECT_THROW(logon(c, QStringLiteral("STRICTDB"), QStringLiteral("scott"), QStringLiteral("tiger")), EOCINativeException);
  EXPECT_FALSE(c.connected());
  sim::Server::unregisterDatabase(QStringLiteral("STRICTDB"));
}

TEST(SimLogon, SampleLogonAndDual) {
  Connection c;
  logon(c, QStringLiteral("<SAMPLE>"), QStringLiteral("scott"), QStringLiteral("TIGER"));
  ASSERT_TRUE(c.connected());
  EXPECT_EQ(c.params().value(QStringLiteral("user_name")), QStringLiteral("scott"));
  EXPECT_EQ(one(c, QStringLiteral("SELECT DUMMY FROM DUAL")), QStringLiteral("X"));
  EXPECT_EQ(one(c, QStringLiteral("SELECT USERNAME FROM USER_USERS")), QStringLiteral("SCOTT"));
  EXPECT_EQ(one(c, QStringLiteral("SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME LIKE 'EMP%'")), QStringLiteral("1"));
  c.close();
  EXPECT_FALSE(c.connected());
}

TEST(SimLogon, ProbesByVersion) {
  struct Case {
    const char* version;
    const char* full;
    sim::DbKind kind;
    bool dba;
    const char* verText;      // what the version probe reads
    bool hasCdbProbe;
    const char* cdb;
    const char* pdbName;      // "" when none
  };
  const Case cases[] = {
      {"11.2.0.4.0", "", sim::DbKind::Ordinary, false, "11.2.0.4.0", false, "", ""},
      {"12.1.0.2.0", "", sim::DbKind::Container, true, "12.1.0.2.0", true, "YES", ""},
      {"19.0.0.0.0", "19.3.0.0.0", sim::DbKind::Pluggable, true, "19.3.0.0.0", true, "YES", "ORCLPDB1"},
      {"19.0.0.0.0", "19.3.0.0.0", sim::DbKind::Ordinary, false, "19.3.0.0.0", true, "NO", ""},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    sim::ServerSettings s;
    s.version = QString::fromLatin1(k.version);
    s.versionFull = QString::fromLatin1(k.full);
    s.kind = k.kind;
    s.instanceName = QStringLiteral("kxinst");
    SimDb db(QStringLiteral("PROBE%1").arg(n++), s, k.dba);
    // the V$ views need SELECT ANY DICTIONARY (or a role with it) without the DBA role
    if (!k.dba) db.server->insertRow(QStringLiteral("DBA_SYS_PRIVS"), {{"GRANTEE", "KXUSER"}, {"PRIVILEGE", "SELECT ANY DICTIONARY"}, {"ADMIN_OPTION", "NO"}});
    Connection c;
    logon(c, db.name, QStringLiteral("kxuser"), QStringLiteral("kxpass"));
    EXPECT_EQ(one(c, QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE")), QStringLiteral("kxinst"));
    const QString v = one(c, QStringLiteral("SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
    EXPECT_EQ(v, QString::fromLatin1(k.version));
    if (v.section(u'.', 0, 0).toInt() >= 18) {
      EXPECT_EQ(one(c, QStringLiteral("SELECT MAX(VERSION_FULL) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'")),
                QString::fromLatin1(k.verText));
    } else {
      // the column does not exist before 18
      try {
        one(c, QStringLiteral("SELECT MAX(VERSION_FULL) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
        ADD_FAILURE() << "VERSION_FULL on an old server";
      } catch (const EOCINativeException& e) {
        EXPECT_EQ(e.code(), 904);
      }
    }
    const QString cnt = one(c, QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
    EXPECT_EQ(cnt >= QStringLiteral("1"), k.dba) << cnt.toStdString();
    const QString sid = one(c, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') USER_ID FROM DUAL"));
    EXPECT_GT(sid.toInt(), 0);
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"));
    if (k.hasCdbProbe) {
      q.open();
      ASSERT_FALSE(q.eof());
      EXPECT_EQ(q.field(0).asString(), QString::fromLatin1(k.cdb));
      EXPECT_EQ(q.field(1).asString(), QString::fromLatin1(k.pdbName));
      EXPECT_EQ(q.fieldByName(QStringLiteral("NAME")).isNull(), QString::fromLatin1(k.pdbName).isEmpty());
    } else {
      EXPECT_THROW(q.open(), EOCINativeException);
    }
    EXPECT_EQ(one(c, QStringLiteral("SELECT USERNAME FROM USER_USERS")), QStringLiteral("KXUSER"));
  }
}

TEST(SimLogon, RefusedLogons) {
  struct Case {
    const char* db;
    const char* user;
    const char* pw;
    const char* mode;
    int code;
  };
  const Case cases[] = {
      {"<SAMPLE>", "SCOTT", "wrong", "Normal", 1017},
      {"<SAMPLE>", "NOBODY", "TIGER", "Normal", 1017},
      {"<SAMPLE>", "SYS", "", "Normal", 1017},
      {"<SAMPLE>", "SCOTT", "TIGER", "SysDBA", 1031},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.db) + " " + k.user);
    Connection c;
    try {
      logon(c, QString::fromLatin1(k.db), QString::fromLatin1(k.user), QString::fromLatin1(k.pw), QString::fromLatin1(k.mode));
      ADD_FAILURE() << "logon succeeded";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), k.code);
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-%1").arg(k.code, 5, 10, QLatin1Char('0')))) << e.message().toStdString();
    }
    EXPECT_FALSE(c.connected());
  }
}

TEST(SimLogon, SysdbaLogonIsSys) {
  Connection c;
  logon(c, QStringLiteral("<SAMPLE>"), QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"), QStringLiteral("SysDBA"));
  EXPECT_EQ(one(c, QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("SYS"));
  EXPECT_EQ(one(c, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'ISDBA') FROM DUAL")), QStringLiteral("TRUE"));
}
