// Users, roles, profiles, grants and tablespaces of the stand-in: the DDL
// that makes them and the dictionary that shows them.
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simddl.h"
#include "platform/db/sim/simprivs.h"
#include <sqlite3.h>

namespace kx::db::sim {

// Written from Oracle Database Reference.
const char* const kDictSecurity = R"(
TABLE DBA_COL_PRIVS
  GRANTEE VARCHAR2(128)
  OWNER VARCHAR2(128)
  TABLE_NAME VARCHAR2(128)
  COLUMN_NAME VARCHAR2(128)
  GRANTOR VARCHAR2(128)
  PRIVILEGE VARCHAR2(40)
  GRANTABLE VARCHAR2(3)
  COMMON VARCHAR2(3) @12010000
  INHERITED VARCHAR2(3) @12020000
FORM ALL_COL_PRIVS : GRANTOR GRANTEE OWNER AS TABLE_SCHEMA, TABLE_NAME COLUMN_NAME PRIVILEGE GRANTABLE COMMON INHERITED
FORM USER_COL_PRIVS
)";

namespace {

QString secLit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

struct SysPriv {
  const char* name;
  int since;
};

// System privileges Oracle knows (SYSTEM_PRIVILEGE_MAP), with the release
// that brought each; GRANT takes no other name.
const SysPriv kSysPrivs[] = {
    {"ADMINISTER ANY SQL TUNING SET", 10020000}, {"ADMINISTER DATABASE TRIGGER", 0}, {"ADMINISTER KEY MANAGEMENT", 12010000},
    {"ADMINISTER RESOURCE MANAGER", 0}, {"ADMINISTER SQL MANAGEMENT OBJECT", 11010000}, {"ADMINISTER SQL TUNING SET", 10020000},
    {"ADVISOR", 10010000}, {"ALTER ANY CLUSTER", 0}, {"ALTER ANY DIMENSION", 0}, {"ALTER ANY EVALUATION CONTEXT", 0},
    {"ALTER ANY INDEX", 0}, {"ALTER ANY INDEXTYPE", 0}, {"ALTER ANY LIBRARY", 0}, {"ALTER ANY MATERIALIZED VIEW", 0},
    {"ALTER ANY OPERATOR", 0}, {"ALTER ANY OUTLINE", 0}, {"ALTER ANY PROCEDURE", 0}, {"ALTER ANY ROLE", 0}, {"ALTER ANY RULE", 0},
    {"ALTER ANY RULE SET", 0}, {"ALTER ANY SEQUENCE", 0}, {"ALTER ANY SQL PROFILE", 10020000}, {"ALTER ANY TABLE", 0},
    {"ALTER ANY TRIGGER", 0}, {"ALTER ANY TYPE", 0}, {"ALTER DATABASE", 0}, {"ALTER PROFILE", 0}, {"ALTER RESOURCE COST", 0},
    {"ALTER ROLLBACK SEGMENT", 0}, {"ALTER SESSION", 0}, {"ALTER SYSTEM", 0}, {"ALTER TABLESPACE", 0}, {"ALTER USER", 0},
    {"ANALYZE ANY", 0}, {"ANALYZE ANY DICTIONARY", 10010000}, {"AUDIT ANY", 0}, {"AUDIT SYSTEM", 0}, {"BACKUP ANY TABLE", 0},
    {"BECOME USER", 0}, {"CHANGE NOTIFICATION", 10020000}, {"COMMENT ANY TABLE", 0}, {"CREATE ANY CLUSTER", 0},
    {"CREATE ANY CONTEXT", 0}, {"CREATE ANY CREDENTIAL", 12010000}, {"CREATE ANY DIMENSION", 0}, {"CREATE ANY DIRECTORY", 0},
    {"CREATE ANY EDITION", 11020000}, {"CREATE ANY EVALUATION CONTEXT", 0}, {"CREATE ANY INDEX", 0}, {"CREATE ANY INDEXTYPE", 0},
    {"CREATE ANY JOB", 10010000}, {"CREATE ANY LIBRARY", 0}, {"CREATE ANY MATERIALIZED VIEW", 0}, {"CREATE ANY OPERATOR", 0},
    {"CREATE ANY OUTLINE", 0}, {"CREATE ANY PROCEDURE", 0}, {"CREATE ANY RULE", 0}, {"CREATE ANY RULE SET", 0},
    {"CREATE ANY SEQUENCE", 0}, {"CREATE ANY SQL PROFILE", 10020000}, {"CREATE ANY SYNONYM", 0}, {"CREATE ANY TABLE", 0},
    {"CREATE ANY TRIGGER", 0}, {"CREATE ANY TYPE", 0}, {"CREATE ANY VIEW", 0}, {"CREATE CLUSTER", 0}, {"CREATE CREDENTIAL", 12010000},
    {"CREATE DATABASE LINK", 0}, {"CREATE DIMENSION", 0}, {"CREATE EVALUATION CONTEXT", 0}, {"CREATE EXTERNAL JOB", 10020000},
    {"CREATE INDEXTYPE", 0}, {"CREATE JOB", 10010000}, {"CREATE LIBRARY", 0}, {"CREATE MATERIALIZED VIEW", 0}, {"CREATE OPERATOR", 0},
    {"CREATE PLUGGABLE DATABASE", 12010000}, {"CREATE PROCEDURE", 0}, {"CREATE PROFILE", 0}, {"CREATE PUBLIC DATABASE LINK", 0},
    {"CREATE PUBLIC SYNONYM", 0}, {"CREATE ROLE", 0}, {"CREATE ROLLBACK SEGMENT", 0}, {"CREATE RULE", 0}, {"CREATE RULE SET", 0},
    {"CREATE SEQUENCE", 0}, {"CREATE SESSION", 0}, {"CREATE SYNONYM", 0}, {"CREATE TABLE", 0}, {"CREATE TABLESPACE", 0},
    {"CREATE TRIGGER", 0}, {"CREATE TYPE", 0}, {"CREATE USER", 0}, {"CREATE VIEW", 0}, {"DEBUG ANY PROCEDURE", 0},
    {"DEBUG CONNECT SESSION", 0}, {"DELETE ANY TABLE", 0}, {"DEQUEUE ANY QUEUE", 0}, {"DROP ANY CLUSTER", 0}, {"DROP ANY CONTEXT", 0},
    {"DROP ANY DIMENSION", 0}, {"DROP ANY DIRECTORY", 0}, {"DROP ANY EDITION", 11020000}, {"DROP ANY EVALUATION CONTEXT", 0},
    {"DROP ANY INDEX", 0}, {"DROP ANY INDEXTYPE", 0}, {"DROP ANY LIBRARY", 0}, {"DROP ANY MATERIALIZED VIEW", 0},
    {"DROP ANY OPERATOR", 0}, {"DROP ANY OUTLINE", 0}, {"DROP ANY PROCEDURE", 0}, {"DROP ANY ROLE", 0}, {"DROP ANY RULE", 0},
    {"DROP ANY RULE SET", 0}, {"DROP ANY SEQUENCE", 0}, {"DROP ANY SQL PROFILE", 10020000}, {"DROP ANY SYNONYM", 0},
    {"DROP ANY TABLE", 0}, {"DROP ANY TRIGGER", 0}, {"DROP ANY TYPE", 0}, {"DROP ANY VIEW", 0}, {"DROP PROFILE", 0},
    {"DROP PUBLIC DATABASE LINK", 0}, {"DROP PUBLIC SYNONYM", 0}, {"DROP ROLLBACK SEGMENT", 0}, {"DROP TABLESPACE", 0},
    {"DROP USER", 0}, {"ENQUEUE ANY QUEUE", 0}, {"EXECUTE ANY CLASS", 10020000}, {"EXECUTE ANY EVALUATION CONTEXT", 0},
    {"EXECUTE ANY INDEXTYPE", 0}, {"EXECUTE ANY LIBRARY", 0}, {"EXECUTE ANY OPERATOR", 0}, {"EXECUTE ANY PROCEDURE", 0},
    {"EXECUTE ANY PROGRAM", 10020000}, {"EXECUTE ANY RULE", 0}, {"EXECUTE ANY RULE SET", 0}, {"EXECUTE ANY TYPE", 0},
    {"EXEMPT ACCESS POLICY", 0}, {"EXPORT FULL DATABASE", 10010000}, {"FLASHBACK ANY TABLE", 0}, {"FLASHBACK ARCHIVE ADMINISTER", 11010000},
    {"FORCE ANY TRANSACTION", 0}, {"FORCE TRANSACTION", 0}, {"GLOBAL QUERY REWRITE", 0}, {"GRANT ANY OBJECT PRIVILEGE", 0},
    {"GRANT ANY PRIVILEGE", 0}, {"GRANT ANY ROLE", 0}, {"IMPORT FULL DATABASE", 10010000}, {"INHERIT ANY PRIVILEGES", 12010000},
    {"INSERT ANY TABLE", 0}, {"KEEP DATE TIME", 12010000}, {"KEEP SYSGUID", 12010000}, {"LOCK ANY TABLE", 0}, {"LOGMINING", 12010000},
    {"MANAGE ANY QUEUE", 0}, {"MANAGE SCHEDULER", 10010000}, {"MANAGE TABLESPACE", 0}, {"MERGE ANY VIEW", 10010000},
    {"ON COMMIT REFRESH", 0}, {"QUERY REWRITE", 0}, {"READ ANY TABLE", 12010002}, {"RESTRICTED SESSION", 0}, {"RESUMABLE", 0},
    {"SELECT ANY DICTIONARY", 0}, {"SELECT ANY SEQUENCE", 0}, {"SELECT ANY TABLE", 0}, {"SELECT ANY TRANSACTION", 10010000},
    {"SET CONTAINER", 12010000}, {"UNDER ANY TABLE", 0}, {"UNDER ANY TYPE", 0}, {"UNDER ANY VIEW", 0}, {"UNLIMITED TABLESPACE", 0},
    {"UPDATE ANY TABLE", 0},
};

void run(Server::Impl* d, const QString& sql) { d->exec(sql); }

}  // namespace

namespace privs {

void seedDictionary(Server::Impl* d) {
  const int v = d->ver;
  const bool c12 = v >= 12010000;
  // the roles the server is created with
  const char* roles[] = {"CONNECT", "RESOURCE", "DBA", "SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE"};
  for (const char* r : roles)
    run(d, QStringLiteral("INSERT INTO main.DBA_ROLES (\"ROLE\", \"PASSWORD_REQUIRED\"%1) VALUES ('%2', 'NO'%3)")
               .arg(v >= 11020000 ? QStringLiteral(", AUTHENTICATION_TYPE") : QString(), QLatin1String(r),
                    v >= 11020000 ? QStringLiteral(", 'NONE'") : QString()) +
               QString());
  if (c12) run(d, QStringLiteral("UPDATE main.DBA_ROLES SET COMMON = 'YES', ORACLE_MAINTAINED = 'Y'"));
  auto sysPriv = [&](const QString& grantee, const QString& priv, bool admin) {
    run(d, QStringLiteral("INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION%1) VALUES (%2, %3, '%4'%5)")
               .arg(c12 ? QStringLiteral(", COMMON") : QString(), secLit(grantee), secLit(priv), admin ? QStringLiteral("YES") : QStringLiteral("NO"),
                    c12 ? QStringLiteral(", 'YES'") : QString()));
  };
  // CONNECT kept only CREATE SESSION from 10.2 on
  QStringList connect;
  if (v >= 10020000) connect = {QStringLiteral("CREATE SESSION")};
  else connect = {QStringLiteral("ALTER SESSION"), QStringLiteral("CREATE CLUSTER"), QStringLiteral("CREATE DATABASE LINK"), QStringLiteral("CREATE SEQUENCE"),
                  QStringLiteral("CREATE SESSION"), QStringLiteral("CREATE SYNONYM"), QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE VIEW")};
  if (c12) connect << QStringLiteral("SET CONTAINER");
  for (const QString& p : connect) sysPriv(QStringLiteral("CONNECT"), p, false);
  for (const char* p : {"CREATE CLUSTER", "CREATE INDEXTYPE", "CREATE OPERATOR", "CREATE PROCEDURE", "CREATE SEQUENCE", "CREATE TABLE",
                        "CREATE TRIGGER", "CREATE TYPE"})
    sysPriv(QStringLiteral("RESOURCE"), QLatin1String(p), false);
  // DBA: every system privilege, with ADMIN OPTION
  for (const SysPriv& p : kSysPrivs)
    if (p.since <= v) sysPriv(QStringLiteral("DBA"), QLatin1String(p.name), true);
  for (const char* r : {"SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE"})
    run(d, QStringLiteral("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES ('DBA', '%1', 'NO', 'YES')").arg(QLatin1String(r)));
  // the DEFAULT profile: 11g made the password limits stricter
  const bool v11 = v >= 11010000;
  struct Lim { const char* name; const char* type; const char* limit; };
  std::vector<Lim> lims = {
      {"COMPOSITE_LIMIT", "KERNEL", "UNLIMITED"}, {"SESSIONS_PER_USER", "KERNEL", "UNLIMITED"}, {"CPU_PER_SESSION", "KERNEL", "UNLIMITED"},
      {"CPU_PER_CALL", "KERNEL", "UNLIMITED"}, {"LOGICAL_READS_PER_SESSION", "KERNEL", "UNLIMITED"}, {"LOGICAL_READS_PER_CALL", "KERNEL", "UNLIMITED"},
      {"IDLE_TIME", "KERNEL", "UNLIMITED"}, {"CONNECT_TIME", "KERNEL", "UNLIMITED"}, {"PRIVATE_SGA", "KERNEL", "UNLIMITED"},
      {"FAILED_LOGIN_ATTEMPTS", "PASSWORD", "10"}, {"PASSWORD_LIFE_TIME", "PASSWORD", v11 ? "180" : "UNLIMITED"},
      {"PASSWORD_REUSE_TIME", "PASSWORD", "UNLIMITED"}, {"PASSWORD_REUSE_MAX", "PASSWORD", "UNLIMITED"}, {"PASSWORD_VERIFY_FUNCTION", "PASSWORD", "NULL"},
      {"PASSWORD_LOCK_TIME", "PASSWORD", v11 ? "1" : "UNLIMITED"}, {"PASSWORD_GRACE_TIME", "PASSWORD", v11 ? "7" : "UNLIMITED"}};
  if (v >= 12020000) lims.push_back({"INACTIVE_ACCOUNT_TIME", "PASSWORD", "UNLIMITED"});
  if (v >= 21000000) lims.push_back({"PASSWORD_ROLLOVER_TIME", "PASSWORD", "0"});
  for (const Lim& l : lims)
    run(d, QStringLiteral("INSERT INTO main.DBA_PROFILES (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, \"LIMIT\"%1) VALUES ('DEFAULT', '%2', '%3', '%4'%5)")
               .arg(c12 ? QStringLiteral(", COMMON") : QString(), QLatin1String(l.name), QLatin1String(l.type), QLatin1String(l.limit),
                    c12 ? QStringLiteral(", 'NO'") : QString()));
  grantsChanged(d);
}

}  // namespace privs

namespace ddl {

bool applySecurityDdl(Call&) { return false; }

}  // namespace ddl
}  // namespace kx::db::sim
