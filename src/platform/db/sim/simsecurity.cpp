// Users, roles, profiles, grants and tablespaces of the stand-in: the DDL
// that makes them and the dictionary that shows them.
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/simddl.h"
#include "platform/db/sim/simprivs.h"
#include <QDateTime>
#include <cmath>
#include <QRegularExpression>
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
TABLE V$PWFILE_USERS
  USERNAME VARCHAR2(128)
  SYSDBA VARCHAR2(5)
  SYSOPER VARCHAR2(5)
  SYSASM VARCHAR2(5) @11010000
  SYSBACKUP VARCHAR2(5) @12010000
  SYSDG VARCHAR2(5) @12010000
  SYSKM VARCHAR2(5) @12010000
  ACCOUNT_STATUS VARCHAR2(30) @12020000
  PASSWORD_PROFILE VARCHAR2(128) @12020000
  LAST_LOGIN TIMESTAMP(9) WITH TIME ZONE @12020000
  LOCK_DATE DATE @12020000
  EXPIRY_DATE DATE @12020000
  EXTERNAL_NAME VARCHAR2(1024) @12020000
  AUTHENTICATION_TYPE VARCHAR2(8) @12020000
  COMMON VARCHAR2(3) @12020000
  CON_ID NUMBER @12010000
TABLE DBA_TS_QUOTAS
  TABLESPACE_NAME VARCHAR2(30) NOT NULL
  USERNAME VARCHAR2(128) NOT NULL
  BYTES NUMBER
  MAX_BYTES NUMBER
  BLOCKS NUMBER
  MAX_BLOCKS NUMBER
  DROPPED VARCHAR2(3) @10010000
FORM USER_TS_QUOTAS -USERNAME WHERE USERNAME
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

void addUserRow(Server::Impl* d, const UserDef& u, int id, const QString& authenticationType, const QString& externalName) {
  const int v = d->ver;
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const bool sys = u.name == QLatin1String("SYS") || u.name == QLatin1String("SYSTEM");
  QStringList cols{QStringLiteral("USERNAME"), QStringLiteral("USER_ID"), QStringLiteral("ACCOUNT_STATUS"), QStringLiteral("DEFAULT_TABLESPACE"),
                   QStringLiteral("TEMPORARY_TABLESPACE"), QStringLiteral("CREATED"), QStringLiteral("PROFILE"), QStringLiteral("INITIAL_RSRC_CONSUMER_GROUP"),
                   QStringLiteral("EXTERNAL_NAME"), QStringLiteral("LOCK_DATE"), QStringLiteral("EXPIRY_DATE")};
  // the password expires after the profile's PASSWORD_LIFE_TIME
  QString expiry = QStringLiteral("NULL");
  if (authenticationType == QLatin1String("PASSWORD")) {
    sqlite3_stmt* st = nullptr;
    const QByteArray q = QStringLiteral("SELECT \"LIMIT\" FROM main.DBA_PROFILES WHERE PROFILE = %1 AND RESOURCE_NAME = 'PASSWORD_LIFE_TIME'").arg(secLit(u.profile)).toUtf8();
    QString life;
    if (sqlite3_prepare_v2(d->db, q.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      life = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    bool ok = false;
    const double days = life.toDouble(&ok);
    if (u.accountStatus.contains(QLatin1String("EXPIRED"))) expiry = secLit(now);
    else if (ok) expiry = secLit(QDateTime::currentDateTime().addSecs(qint64(days * 86400)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
  }
  QStringList vals{secLit(u.name), QString::number(id), secLit(u.accountStatus), secLit(u.defaultTablespace), secLit(u.temporaryTablespace),
                   secLit(now), secLit(u.profile), sys ? QStringLiteral("'SYS_GROUP'") : QStringLiteral("'DEFAULT_CONSUMER_GROUP'"),
                   externalName.isEmpty() ? QStringLiteral("NULL") : secLit(externalName),
                   u.accountStatus.contains(QLatin1String("LOCKED")) ? secLit(now) : QStringLiteral("NULL"), expiry};
  auto add = [&](int since, const char* col, const QString& val) {
    if (v < since) return;
    cols << QLatin1String(col);
    vals << val;
  };
  add(11010000, "PASSWORD_VERSIONS", authenticationType != QLatin1String("PASSWORD") ? QStringLiteral("NULL")
                                     : v >= 12010000 ? QStringLiteral("'11G 12C '") : QStringLiteral("'10G 11G '"));
  add(11020000, "EDITIONS_ENABLED", QStringLiteral("'N'"));
  add(11020000, "AUTHENTICATION_TYPE", secLit(authenticationType));
  add(12010000, "PROXY_ONLY_CONNECT", QStringLiteral("'N'"));
  add(12010000, "COMMON", QStringLiteral("'NO'"));
  add(12010000, "ORACLE_MAINTAINED", sys ? QStringLiteral("'Y'") : QStringLiteral("'N'"));
  add(12020000, "INHERITED", QStringLiteral("'NO'"));
  add(12020000, "DEFAULT_COLLATION", QStringLiteral("'USING_NLS_COMP'"));
  add(12020000, "IMPLICIT", QStringLiteral("'NO'"));
  add(12020000, "ALL_SHARD", QStringLiteral("'NO'"));
  add(18000000, "PASSWORD_CHANGE_DATE", authenticationType == QLatin1String("PASSWORD") ? secLit(now) : QStringLiteral("NULL"));
  for (QString& c : cols) c = u'"' + c + u'"';
  d->exec(QStringLiteral("INSERT INTO main.DBA_USERS (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
  if (u.sysdba) {
    d->exec(QStringLiteral("INSERT INTO main.V$PWFILE_USERS (USERNAME, SYSDBA, SYSOPER%1) VALUES (%2, 'TRUE', 'TRUE'%3)")
                .arg(v >= 11010000 ? QStringLiteral(", SYSASM") : QString(), secLit(u.name), v >= 11010000 ? QStringLiteral(", 'FALSE'") : QString()));
    if (v >= 12010000)
      d->exec(QStringLiteral("UPDATE main.V$PWFILE_USERS SET SYSBACKUP = 'FALSE', SYSDG = 'FALSE', SYSKM = 'FALSE', CON_ID = 0 WHERE USERNAME = %1").arg(secLit(u.name)));
    if (v >= 12020000)
      d->exec(QStringLiteral("UPDATE main.V$PWFILE_USERS SET ACCOUNT_STATUS = 'OPEN', PASSWORD_PROFILE = %2, AUTHENTICATION_TYPE = 'PASSWORD', COMMON = 'NO' WHERE USERNAME = %1")
                  .arg(secLit(u.name), secLit(u.profile)));
  }
}

void setQuota(Server::Impl* d, const QString& user, const QString& tablespace, qint64 bytes) {
  d->exec(QStringLiteral("DELETE FROM main.DBA_TS_QUOTAS WHERE USERNAME = %1 AND TABLESPACE_NAME = %2").arg(secLit(user), secLit(tablespace)));
  if (bytes == 0) return;
  const qint64 maxBlocks = bytes < 0 ? -1 : bytes / 8192;
  d->exec(QStringLiteral("INSERT INTO main.DBA_TS_QUOTAS (TABLESPACE_NAME, USERNAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS%1) VALUES (%2, %3, 0, %4, 0, %5%6)")
              .arg(d->ver >= 10010000 ? QStringLiteral(", DROPPED") : QString(), secLit(tablespace), secLit(user))
              .arg(bytes < 0 ? -1 : bytes)
              .arg(maxBlocks)
              .arg(d->ver >= 10010000 ? QStringLiteral(", 'NO'") : QString()));
}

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
  // the views over grants that belong to the session: its roles, its
  // privileges, the grants it made and received
  auto cols = [&](const char* base, int since12, int since122) {
    QString c = QLatin1String(base);
    if (since12 && v >= 12010000) c += QStringLiteral(", COMMON");
    if (since122 && v >= 12020000) c += QStringLiteral(", INHERITED");
    return c;
  };
  auto view = [&](const char* name, const QString& select) {
    run(d, QStringLiteral("DROP VIEW IF EXISTS main.\"%1\"").arg(QLatin1String(name)));
    run(d, QStringLiteral("CREATE VIEW main.\"%1\" AS %2").arg(QLatin1String(name), select));
    d->mainTables.insert(QLatin1String(name));
  };
  const QString tabCols = v >= 12010000 ? cols("GRANTABLE, HIERARCHY", 1, 0) + QStringLiteral(", TYPE") + (v >= 12020000 ? QStringLiteral(", INHERITED") : QString())
                                        : QStringLiteral("GRANTABLE, HIERARCHY");
  view("USER_ROLE_PRIVS", QStringLiteral("SELECT GRANTEE AS USERNAME, GRANTED_ROLE, ADMIN_OPTION%1, DEFAULT_ROLE, 'NO' AS OS_GRANTED%2 FROM main.DBA_ROLE_PRIVS "
                                         "WHERE GRANTEE = kx_user() OR GRANTEE = 'PUBLIC'")
                              .arg(v >= 12010002 ? QStringLiteral(", DELEGATE_OPTION") : QString(), cols("", 1, 1)));
  view("ROLE_SYS_PRIVS", QStringLiteral("SELECT GRANTEE AS ROLE, %1 FROM main.DBA_SYS_PRIVS WHERE kx_has_role(GRANTEE)").arg(cols("PRIVILEGE, ADMIN_OPTION", 1, 1)));
  view("ROLE_TAB_PRIVS", QStringLiteral("SELECT GRANTEE AS ROLE, OWNER, TABLE_NAME, NULL AS COLUMN_NAME, %1 FROM main.DBA_TAB_PRIVS WHERE kx_has_role(GRANTEE) "
                                        "UNION ALL SELECT GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, %1 FROM main.DBA_COL_PRIVS WHERE kx_has_role(GRANTEE)")
                             .arg(cols("PRIVILEGE, GRANTABLE", 1, 1)));
  view("ROLE_ROLE_PRIVS", QStringLiteral("SELECT GRANTEE AS ROLE, %1 FROM main.DBA_ROLE_PRIVS WHERE kx_has_role(GRANTEE)").arg(cols("GRANTED_ROLE, ADMIN_OPTION", 1, 1)));
  view("SESSION_PRIVS", QStringLiteral("SELECT DISTINCT PRIVILEGE FROM main.DBA_SYS_PRIVS WHERE kx_grantee_ok(GRANTEE)"));
  view("SESSION_ROLES", QStringLiteral("SELECT ROLE FROM main.DBA_ROLES WHERE kx_has_role(ROLE)"));
  view("USER_TAB_PRIVS_MADE", QStringLiteral("SELECT GRANTEE, TABLE_NAME, GRANTOR, PRIVILEGE, %1 FROM main.DBA_TAB_PRIVS WHERE OWNER = kx_user()").arg(tabCols));
  view("USER_TAB_PRIVS_RECD", QStringLiteral("SELECT OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, %1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = kx_user()").arg(tabCols));
  view("ALL_TAB_PRIVS_MADE", QStringLiteral("SELECT GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, %1 FROM main.DBA_TAB_PRIVS WHERE OWNER = kx_user() OR GRANTOR = kx_user()").arg(tabCols));
  view("ALL_TAB_PRIVS_RECD", QStringLiteral("SELECT GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, %1 FROM main.DBA_TAB_PRIVS WHERE kx_grantee_ok(GRANTEE)").arg(tabCols));
  if (v >= 12020000) lims.push_back({"INACTIVE_ACCOUNT_TIME", "PASSWORD", "UNLIMITED"});
  if (v >= 21000000) lims.push_back({"PASSWORD_ROLLOVER_TIME", "PASSWORD", "0"});
  for (const Lim& l : lims)
    run(d, QStringLiteral("INSERT INTO main.DBA_PROFILES (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, \"LIMIT\"%1) VALUES ('DEFAULT', '%2', '%3', '%4'%5)")
               .arg(c12 ? QStringLiteral(", COMMON") : QString(), QLatin1String(l.name), QLatin1String(l.type), QLatin1String(l.limit),
                    c12 ? QStringLiteral(", 'NO'") : QString()));
  grantsChanged(d);
}

}  // namespace privs

namespace {

[[noreturn]] void secOra(int code, const QString& text, const QString& sql, int offset = -1) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), offset, sql);
}

// The words of a statement: names upper case unless quoted, operators as written.
struct SecWords {
  struct W {
    QString t;
    lex::Tok k;
    int pos;
    QString raw;      // as written (passwords keep their case)
  };
  std::vector<W> w;
  size_t i = 0;
  const QString& sql;
  explicit SecWords(const QString& text) : sql(text) {
    for (const auto& t : lex::tokenize(text)) {
      if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment || t.kind == lex::Tok::End) continue;
      QString x = t.text(text);
      if (t.kind == lex::Tok::Ident) x = x.toUpper();
      else if (t.kind == lex::Tok::QIdent) x = x.mid(1, x.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
      w.push_back({x, t.kind, t.pos, t.text(text)});
    }
    while (!w.empty() && w.back().k == lex::Tok::Op && w.back().t == QLatin1String(";")) w.pop_back();
  }
  bool end() const { return i >= w.size(); }
  int pos() const { return i < w.size() ? w[i].pos : int(sql.size()); }
  bool is(const char* kw, size_t at) const { return at < w.size() && w[at].k == lex::Tok::Ident && w[at].t == QLatin1String(kw); }
  bool at(const char* kw) const { return is(kw, i); }
  bool op(const char* o) const { return i < w.size() && w[i].k == lex::Tok::Op && w[i].t == QLatin1String(o); }
  bool eat(const char* kw) { if (!at(kw)) return false; ++i; return true; }
  bool eatOp(const char* o) { if (!op(o)) return false; ++i; return true; }
  void need(const char* kw) { if (!eat(kw)) secOra(905, QStringLiteral("missing keyword"), sql, pos()); }
  bool isName() const { return i < w.size() && (w[i].k == lex::Tok::Ident || w[i].k == lex::Tok::QIdent); }
  // a name; code is the error a missing one raises
  QString name(int code = 922, const char* text = "missing or invalid option") {
    if (!isName()) secOra(code, QLatin1String(text), sql, pos());
    return w[i++].t;
  }
  void done() { if (!end()) secOra(933, QStringLiteral("SQL command not properly ended"), sql, pos()); }
};

// The server connection's store, with binds.
struct SecStore {
  Server::Impl* d;
  sqlite3_stmt* prep(const char* sql, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), QLatin1String(sql)));
    for (int k = 0; k < args.size(); ++k) {
      const QVariant& v = args[k];
      if (v.isNull() || !v.isValid()) sqlite3_bind_null(st, k + 1);
      else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, k + 1, v.toLongLong());
      else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, k + 1, v.toDouble());
      else { const QByteArray b = v.toString().toUtf8(); sqlite3_bind_text(st, k + 1, b.constData(), b.size(), SQLITE_TRANSIENT); }
    }
    return st;
  }
  void exec(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), QLatin1String(sql)));
  }
  bool any(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    const bool r = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return r;
  }
  QString one(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    QString r;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
  }
  std::vector<QStringList> rows(const char* sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prep(sql, args);
    std::vector<QStringList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList r;
      for (int k = 0; k < sqlite3_column_count(st); ++k)
        r << (sqlite3_column_type(st, k) == SQLITE_NULL ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k))));
      out.push_back(r);
    }
    sqlite3_finalize(st);
    return out;
  }
};

// Changes of one statement: all of them or none.
struct SecTxn {
  Server::Impl* d;
  bool open = true;
  explicit SecTxn(Server::Impl* s) : d(s) { d->exec(QStringLiteral("SAVEPOINT kx_security")); }
  void commit() { d->exec(QStringLiteral("RELEASE kx_security")); open = false; privs::grantsChanged(d); }
  ~SecTxn() {
    if (!open) return;
    sqlite3_exec(d->db, "ROLLBACK TO kx_security", nullptr, nullptr, nullptr);
    sqlite3_exec(d->db, "RELEASE kx_security", nullptr, nullptr, nullptr);
    privs::grantsChanged(d);
  }
};

bool isSystemPrivilege(int ver, const QString& name) {
  for (const SysPriv& p : kSysPrivs) if (p.since <= ver && name == QLatin1String(p.name)) return true;
  return false;
}

// Administrative privileges live in the password file, not in DBA_SYS_PRIVS.
bool isAdminPrivilege(const QString& name) {
  return name == QLatin1String("SYSDBA") || name == QLatin1String("SYSOPER") || name == QLatin1String("SYSBACKUP") ||
         name == QLatin1String("SYSDG") || name == QLatin1String("SYSKM") || name == QLatin1String("SYSASM");
}

class SecDdl {
 public:
  SecDdl(ddl::Call& c) : c_(c), d_(c.d), w_(c.sql), db_{c.d}, user_(c.ctx.user) {}
  bool run();

 private:
  ddl::Call& c_;
  Server::Impl* d_;
  SecWords w_;
  SecStore db_;
  QString user_;
  const QString& sql() const { return c_.sql; }
  bool c12() const { return d_->ver >= 12010000; }
  bool c122() const { return d_->ver >= 12020000; }

  bool userExists(const QString& n) { return d_->users.count(n) > 0; }
  bool roleExists(const QString& n) { return db_.any("SELECT 1 FROM main.DBA_ROLES WHERE ROLE = ?1", {n}); }
  void grant();
  void revoke();
  void grantSystem(const QStringList& items, const std::vector<int>& at, bool revoke);
  void grantObject(const QStringList& items, const std::vector<QStringList>& cols, bool all, bool revoke);
  QStringList grantees(bool revoke);
  void resolveObject(QString& owner, QString& name, QString& type, bool directory);
  void revokeCascade(const QString& owner, const QString& object, const QString& grantee, const QString& priv);
  // users, roles, profiles
  void createUser();
  void alterUser();
  void dropUser();
  void createRole();
  void alterRole();
  void dropRole();
  void profile(bool create);
  void dropProfile();
  struct UserOpts {
    bool hasPassword = false, external = false, global = false, noAuth = false;
    QString password, externalName, defaultTs, tempTs, profile;
    bool expire = false, lock = false, unlock = false;
    std::vector<std::pair<QString, qint64>> quotas;   // tablespace, bytes (-1 unlimited)
    bool defaultRole = false;
    QStringList defaultRoles;                         // DEFAULT ROLE list, ALL, NONE
    bool defaultRoleAll = false, defaultRoleNone = false;
    QStringList defaultRoleExcept;
  };
  void userOptions(UserOpts& o, bool create);
  void checkTablespace(const QString& ts, bool temporary, int at);
  QString roleAuth(QString& required);
  void requireRoleAuthority(const QString& role, const char* anyPriv);
};

// what a user's authentication clause says
QString authType(int ver, bool external, bool global, bool noAuth) {
  if (external) return QStringLiteral("EXTERNAL");
  if (global) return QStringLiteral("GLOBAL");
  if (noAuth) return QStringLiteral("NONE");
  Q_UNUSED(ver);
  return QStringLiteral("PASSWORD");
}

qint64 sizeValue(const QString& number, const QString& unit) {
  qint64 v = number.toLongLong();
  const QString u = unit.toUpper();
  if (u == QLatin1String("K")) v *= 1024;
  else if (u == QLatin1String("M")) v *= 1024 * 1024;
  else if (u == QLatin1String("G")) v *= 1024LL * 1024 * 1024;
  else if (u == QLatin1String("T")) v *= 1024LL * 1024 * 1024 * 1024;
  return v;
}

QStringList SecDdl::grantees(bool revoke) {
  QStringList out;
  do {
    const int at = w_.pos();
    const QString g = w_.name(987, "missing or invalid username(s)");
    if (g != QLatin1String("PUBLIC") && !userExists(g) && !roleExists(g))
      secOra(1917, QStringLiteral("user or role '%1' does not exist").arg(g), sql(), at);
    out << g;
  } while (w_.eatOp(","));
  Q_UNUSED(revoke);
  return out;
}

void SecDdl::grant() {
  // GRANT item [(cols)] [, ...] [ON object] TO grantee [, ...] [WITH ADMIN|GRANT|HIERARCHY OPTION]
  QStringList items;
  std::vector<QStringList> cols;
  std::vector<int> at;
  bool all = false;
  for (;;) {
    QStringList words;
    at.push_back(w_.pos());
    while (!w_.end() && !w_.op(",") && !w_.op("(") && !w_.at("ON") && !w_.at("TO")) words << w_.w[w_.i++].t;
    if (words.isEmpty()) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), w_.pos());
    QString item = words.join(u' ');
    if (item == QLatin1String("ALL") || item == QLatin1String("ALL PRIVILEGES")) all = true;
    items << item;
    QStringList cl;
    if (w_.eatOp("(")) {
      do cl << w_.name(904, "invalid identifier"); while (w_.eatOp(","));
      if (!w_.eatOp(")")) secOra(907, QStringLiteral("missing right parenthesis"), sql(), w_.pos());
    }
    cols.push_back(cl);
    if (!w_.eatOp(",")) break;
  }
  if (w_.at("ON")) {
    grantObject(items, cols, all, false);
    return;
  }
  grantSystem(items, at, false);
}

void SecDdl::revoke() {
  QStringList items;
  std::vector<QStringList> cols;
  std::vector<int> at;
  bool all = false;
  for (;;) {
    QStringList words;
    at.push_back(w_.pos());
    while (!w_.end() && !w_.op(",") && !w_.op("(") && !w_.at("ON") && !w_.at("FROM")) words << w_.w[w_.i++].t;
    if (words.isEmpty()) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), w_.pos());
    const QString item = words.join(u' ');
    if (item == QLatin1String("ALL") || item == QLatin1String("ALL PRIVILEGES")) all = true;
    items << item;
    if (w_.op("(")) secOra(1750, QStringLiteral("UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"), sql(), w_.pos());
    cols.push_back({});
    if (!w_.eatOp(",")) break;
  }
  if (w_.at("ON")) {
    grantObject(items, cols, all, true);
    return;
  }
  grantSystem(items, at, true);
}

void SecDdl::grantSystem(const QStringList& itemsIn, const std::vector<int>& at, bool revoke) {
  if (!w_.eat(revoke ? "FROM" : "TO")) secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
  const QStringList to = grantees(revoke);
  bool admin = false;
  if (!revoke && w_.eat("WITH")) {
    if (w_.eat("ADMIN") || w_.eat("DELEGATE")) admin = w_.w[w_.i - 1].t == QLatin1String("ADMIN");
    else secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
    w_.need("OPTION");
  }
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  // what each item is: ALL PRIVILEGES, a system privilege, an administrative one, or a role
  struct Item { QString name; enum { Sys, Admin, Role } kind; };
  std::vector<Item> items;
  for (int k = 0; k < itemsIn.size(); ++k) {
    const QString& n = itemsIn[k];
    if (n == QLatin1String("ALL PRIVILEGES") || n == QLatin1String("ALL")) {
      if (n == QLatin1String("ALL")) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), at[size_t(k)]);
      for (const SysPriv& p : kSysPrivs) if (p.since <= d_->ver) items.push_back({QLatin1String(p.name), Item::Sys});
    } else if (isSystemPrivilege(d_->ver, n)) {
      items.push_back({n, Item::Sys});
    } else if (isAdminPrivilege(n)) {
      items.push_back({n, Item::Admin});
    } else if (roleExists(n)) {
      items.push_back({n, Item::Role});
    } else {
      if (n.contains(u' ')) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), at[size_t(k)]);
      secOra(1919, QStringLiteral("role '%1' does not exist").arg(n), sql(), at[size_t(k)]);
    }
  }
  // the granting user's authority, checked for every item before anything changes
  for (const Item& it : items) {
    bool ok = user_ == QLatin1String("SYS");
    if (!ok && it.kind == Item::Sys)
      ok = privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY PRIVILEGE")) ||
           privs::hasSystemPrivilegeWithAdmin(d_, user_, it.name);
    if (!ok && it.kind == Item::Role)
      ok = privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY ROLE")) ||
           privs::hasRoleWithAdmin(d_, user_, it.name);
    if (!ok) privs::raiseInsufficientPrivileges(sql());
  }
  SecTxn txn(d_);
  for (const QString& g : to) {
    for (const Item& it : items) {
      if (it.kind == Item::Admin) {
        // the password file
        if (!userExists(g)) secOra(1917, QStringLiteral("user or role '%1' does not exist").arg(g), sql());
        const QString col = it.name;
        if (revoke && !db_.any((QStringLiteral("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1 AND ") + col + QStringLiteral(" = 'TRUE'")).toUtf8().constData(), {g}))
          secOra(1952, QStringLiteral("system privileges not granted to '%1'").arg(g), sql());
        if (!db_.any("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1", {g}))
          db_.exec("INSERT INTO main.V$PWFILE_USERS (USERNAME, SYSDBA, SYSOPER) VALUES (?1, 'FALSE', 'FALSE')", {g});
        db_.exec((QStringLiteral("UPDATE main.V$PWFILE_USERS SET ") + col + QStringLiteral(" = ?2 WHERE USERNAME = ?1")).toUtf8().constData(),
                 {g, revoke ? QStringLiteral("FALSE") : QStringLiteral("TRUE")});
        if (it.name == QLatin1String("SYSDBA") || it.name == QLatin1String("SYSOPER")) {
          const QString other = it.name == QLatin1String("SYSDBA") ? QStringLiteral("SYSOPER") : QStringLiteral("SYSDBA");
          const bool otherHeld = db_.any((QStringLiteral("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1 AND ") + other + QStringLiteral(" = 'TRUE'")).toUtf8().constData(), {g});
          d_->users[g].sysdba = !revoke || otherHeld;
          d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET SYSDBA = %1 WHERE NAME = %2").arg(d_->users[g].sysdba ? 1 : 0).arg(secLit(g)));
        }
        continue;
      }
      if (it.kind == Item::Sys) {
        const bool held = db_.any("SELECT 1 FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        if (revoke) {
          if (!held) secOra(1952, QStringLiteral("system privileges not granted to '%1'").arg(g), sql());
          db_.exec("DELETE FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        } else if (held) {
          if (admin) db_.exec("UPDATE main.DBA_SYS_PRIVS SET ADMIN_OPTION = 'YES' WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        } else {
          db_.exec(c12() ? "INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION, COMMON) VALUES (?1, ?2, ?3, 'NO')"
                         : "INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES (?1, ?2, ?3)",
                   {g, it.name, admin ? QStringLiteral("YES") : QStringLiteral("NO")});
          if (c122()) db_.exec("UPDATE main.DBA_SYS_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        }
        continue;
      }
      // a role
      const bool held = db_.any("SELECT 1 FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
      if (revoke) {
        if (!held) secOra(1951, QStringLiteral("ROLE '%1' not granted to '%2'").arg(it.name, g), sql());
        db_.exec("DELETE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
      } else {
        // a role may not contain itself, however deep
        if (g == it.name) secOra(1934, QStringLiteral("circular role grant detected"), sql());
        QStringList todo{it.name};
        QSet<QString> seen;
        while (!todo.isEmpty()) {
          const QString r = todo.takeLast();
          if (seen.contains(r)) continue;
          seen.insert(r);
          for (const QStringList& row : db_.rows("SELECT GRANTED_ROLE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1", {r})) {
            if (row[0] == g) secOra(1934, QStringLiteral("circular role grant detected"), sql());
            todo << row[0];
          }
        }
        if (held) {
          if (admin) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET ADMIN_OPTION = 'YES' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
        } else {
          db_.exec("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES (?1, ?2, ?3, 'YES')",
                   {g, it.name, admin ? QStringLiteral("YES") : QStringLiteral("NO")});
          if (c12()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DELEGATE_OPTION = 'NO', COMMON = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
          if (c122()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
        }
      }
      if (it.name == QLatin1String("DBA") && userExists(g)) d_->users[g].dba = !revoke;
    }
  }
  txn.commit();
}

// The object a GRANT or REVOKE names: owner, name and its type.
void SecDdl::resolveObject(QString& owner, QString& name, QString& type, bool directory) {
  const int at = w_.pos();
  QString first = w_.name(903, "invalid table name");
  if (directory) {
    owner = QStringLiteral("SYS");
    name = first;
    type = QStringLiteral("DIRECTORY");
    if (!db_.any("SELECT 1 FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1", {name}))
      secOra(942, QStringLiteral("table or view does not exist"), sql(), at);
    return;
  }
  const bool qualified = w_.eatOp(".");
  if (qualified) {
    owner = first;
    name = w_.name(903, "invalid table name");
  } else {
    owner = c_.ctx.schema;
    name = first;
  }
  auto typeOf = [&](const QString& o, const QString& n) {
    return db_.one("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE NOT IN "
                   "('INDEX', 'PACKAGE BODY', 'TYPE BODY', 'TRIGGER', 'LOB', 'TABLE PARTITION', 'INDEX PARTITION') "
                   "ORDER BY CASE OBJECT_TYPE WHEN 'TABLE' THEN 0 ELSE 1 END", {o, n});
  };
  type = typeOf(owner, name);
  if (type.isEmpty()) {
    // a synonym names the object behind it
    for (const QString& so : {owner, QStringLiteral("PUBLIC")}) {
      const auto r = db_.rows("SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL", {so, name});
      if (!r.empty()) {
        owner = r[0][0];
        name = r[0][1];
        type = typeOf(owner, name);
        break;
      }
      if (qualified) break;
    }
  }
  if (type == QLatin1String("SYNONYM")) type.clear();
  if (type.isEmpty() || !privs::canSee(d_, user_, owner, name, type)) secOra(942, QStringLiteral("table or view does not exist"), sql(), at);
}

void SecDdl::grantObject(const QStringList& itemsIn, const std::vector<QStringList>& cols, bool all, bool revoke) {
  w_.need("ON");
  const bool directory = w_.eat("DIRECTORY");
  if (!directory && (w_.at("JAVA") || w_.at("USER") || w_.at("EDITION") || w_.at("MINING") || w_.at("SQL")))
    secOra(3001, QStringLiteral("unimplemented feature: %1 ON %2 is not supported by the stand-in server").arg(revoke ? QStringLiteral("REVOKE") : QStringLiteral("GRANT"), w_.w[w_.i].t), sql());
  QString owner, name, type;
  resolveObject(owner, name, type, directory);
  if (!w_.eat(revoke ? "FROM" : "TO")) secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
  const QStringList to = grantees(revoke);
  bool grantOption = false, hierarchy = false;
  while (!revoke && w_.eat("WITH")) {
    if (w_.eat("GRANT")) grantOption = true;
    else if (w_.eat("HIERARCHY")) hierarchy = true;
    else secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
    w_.need("OPTION");
  }
  if (revoke) {
    if (w_.eat("CASCADE")) w_.need("CONSTRAINTS");
    w_.eat("FORCE");
  }
  w_.done();
  // the privileges the object's kind takes
  QStringList valid;
  const bool table = type == QLatin1String("TABLE") || type == QLatin1String("MATERIALIZED VIEW");
  const bool view = type == QLatin1String("VIEW");
  const bool seq = type == QLatin1String("SEQUENCE");
  const bool code = type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE") ||
                    type == QLatin1String("TYPE") || type == QLatin1String("LIBRARY") || type == QLatin1String("JAVA SOURCE");
  if (table) {
    valid = {QStringLiteral("ALTER"), QStringLiteral("DELETE"), QStringLiteral("INDEX"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"),
             QStringLiteral("SELECT"), QStringLiteral("UPDATE"), QStringLiteral("ON COMMIT REFRESH"), QStringLiteral("QUERY REWRITE"),
             QStringLiteral("DEBUG"), QStringLiteral("FLASHBACK")};
    if (d_->ver >= 12010002) valid << QStringLiteral("READ");
  } else if (view) {
    valid = {QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"), QStringLiteral("SELECT"), QStringLiteral("UPDATE"),
             QStringLiteral("DEBUG"), QStringLiteral("FLASHBACK"), QStringLiteral("MERGE VIEW"), QStringLiteral("UNDER")};
    if (d_->ver >= 12010002) valid << QStringLiteral("READ");
  } else if (seq) {
    valid = {QStringLiteral("ALTER"), QStringLiteral("SELECT")};
  } else if (code) {
    valid = {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG")};
    if (type == QLatin1String("TYPE")) valid << QStringLiteral("UNDER");
  } else if (type == QLatin1String("DIRECTORY")) {
    valid = {QStringLiteral("READ"), QStringLiteral("WRITE"), QStringLiteral("EXECUTE")};
  } else {
    valid = {QStringLiteral("SELECT")};
  }
  QStringList privsList;
  std::vector<QStringList> colsOf;
  if (all) {
    if (itemsIn.size() > 1) secOra(990, QStringLiteral("missing or invalid privilege"), sql());
    privsList = valid;
    colsOf.assign(size_t(valid.size()), {});
    // ALL grants only what the object takes that is a plain grant
    privsList.removeAll(QStringLiteral("UNDER"));
  } else {
    for (int k = 0; k < itemsIn.size(); ++k) {
      const QString& p = itemsIn[k];
      if (!valid.contains(p)) {
        if (seq) secOra(2205, QStringLiteral("only SELECT and ALTER privileges are valid for sequences"), sql());
        if (code) secOra(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for procedures"), sql());
        if ((table || view) && p == QLatin1String("EXECUTE")) secOra(2224, QStringLiteral("EXECUTE privilege not allowed for tables"), sql());
        if (type == QLatin1String("DIRECTORY")) secOra(22928, QStringLiteral("invalid privilege on directories"), sql());
        secOra(990, QStringLiteral("missing or invalid privilege"), sql());
      }
      if (!cols[size_t(k)].isEmpty()) {
        if (p != QLatin1String("INSERT") && p != QLatin1String("UPDATE") && p != QLatin1String("REFERENCES"))
          secOra(969, QStringLiteral("missing ON keyword"), sql());
        for (const QString& cn : cols[size_t(k)])
          if (!db_.any("SELECT 1 FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3", {owner, name, cn}))
            secOra(904, QStringLiteral("\"%1\": invalid identifier").arg(cn), sql());
      }
      privsList << p;
      colsOf.push_back(cols[size_t(k)]);
    }
  }
  // who the grant is from: the owner, a holder of the grant option (given
  // to the user, never through a role), or GRANT ANY OBJECT PRIVILEGE,
  // which grants in the owner's name
  const bool anyObj = user_ == QLatin1String("SYS") || privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY OBJECT PRIVILEGE"));
  QString grantor = user_;
  if (user_ != owner) {
    bool ok = true;
    if (!revoke) {
      for (const QString& p : privsList)
        if (!db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 AND GRANTABLE = 'YES'",
                     {user_, owner, name, p}))
          ok = false;
    }
    if (!ok || revoke) {
      if (anyObj) grantor = owner;
      else if (!ok) privs::raiseInsufficientPrivileges(sql());
    }
  }
  for (const QString& g : to) {
    if (g == user_ && !revoke) secOra(1749, QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"), sql());
    if (grantOption && g != QLatin1String("PUBLIC") && !userExists(g)) secOra(1926, QStringLiteral("cannot GRANT to a role WITH GRANT OPTION"), sql());
    if (grantOption && g == QLatin1String("PUBLIC")) secOra(1926, QStringLiteral("cannot GRANT to a role WITH GRANT OPTION"), sql());
  }
  SecTxn txn(d_);
  const QString yes = QStringLiteral("YES"), no = QStringLiteral("NO");
  for (const QString& g : to) {
    if (revoke) {
      // what this grantor gave this grantee; ALL takes whatever there is
      const char* find = "SELECT PRIVILEGE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 "
                         "UNION SELECT PRIVILEGE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4";
      QStringList given;
      for (const QStringList& r : db_.rows(find, {g, owner, name, grantor})) given << r[0];
      QStringList gone = all ? given : privsList;
      if (given.isEmpty()) secOra(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), sql());
      for (const QString& p : gone) {
        if (!given.contains(p)) secOra(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), sql());
        db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        revokeCascade(owner, name, g, p);
      }
      continue;
    }
    for (int k = 0; k < privsList.size(); ++k) {
      const QString& p = privsList[k];
      if (colsOf[size_t(k)].isEmpty()) {
        if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p})) {
          if (grantOption) db_.exec("UPDATE main.DBA_TAB_PRIVS SET GRANTABLE = 'YES' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
          continue;
        }
        db_.exec("INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 {g, owner, name, grantor, p, grantOption ? yes : no, hierarchy ? yes : no});
        if (c12()) db_.exec("UPDATE main.DBA_TAB_PRIVS SET COMMON = 'NO', TYPE = ?6 WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5",
                            {g, owner, name, grantor, p, type});
        if (c122()) db_.exec("UPDATE main.DBA_TAB_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        continue;
      }
      for (const QString& cn : colsOf[size_t(k)]) {
        const QVariantList key{g, owner, name, cn, grantor, p};
        if (db_.any("SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key)) {
          if (grantOption) db_.exec("UPDATE main.DBA_COL_PRIVS SET GRANTABLE = 'YES' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
          continue;
        }
        db_.exec("INSERT INTO main.DBA_COL_PRIVS (GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, GRANTABLE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 {g, owner, name, cn, grantor, p, grantOption ? yes : no});
        if (c12()) db_.exec("UPDATE main.DBA_COL_PRIVS SET COMMON = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
        if (c122()) db_.exec("UPDATE main.DBA_COL_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
      }
    }
  }
  txn.commit();
}

// Grants a grantee made with the grant option go when that option goes, unless
// another grant of the same privilege with the option remains.
void SecDdl::revokeCascade(const QString& owner, const QString& object, const QString& grantee, const QString& priv) {
  if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 AND GRANTABLE = 'YES'",
              {grantee, owner, object, priv}))
    return;
  const auto next = db_.rows("SELECT GRANTEE FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 "
                             "UNION SELECT GRANTEE FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4",
                             {grantee, owner, object, priv});
  db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4", {grantee, owner, object, priv});
  db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4", {grantee, owner, object, priv});
  for (const QStringList& r : next) revokeCascade(owner, object, r[0], priv);
}

void SecDdl::checkTablespace(const QString& ts, bool temporary, int at) {
  const QString contents = db_.one("SELECT CONTENTS FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {ts});
  if (contents.isEmpty()) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(ts), sql(), at);
  if (!temporary && contents == QLatin1String("TEMPORARY")) secOra(12910, QStringLiteral("cannot specify temporary tablespace as default tablespace"), sql(), at);
  if (temporary && contents != QLatin1String("TEMPORARY")) secOra(12911, QStringLiteral("permanent tablespace cannot be temporary tablespace"), sql(), at);
}

void SecDdl::userOptions(UserOpts& o, bool create) {
  while (!w_.end()) {
    const int at = w_.pos();
    if (w_.eat("IDENTIFIED")) {
      if (w_.eat("BY")) {
        if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
        const auto& tok = w_.w[w_.i++];
        o.password = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
        o.hasPassword = true;
        if (!create && w_.eat("REPLACE")) w_.name(988, "missing or invalid password(s)");
      } else if (w_.eat("EXTERNALLY")) {
        o.external = true;
        if (w_.eat("AS")) { if (w_.end()) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos()); o.externalName = w_.w[w_.i++].raw; }
      } else if (w_.eat("GLOBALLY")) {
        o.global = true;
        if (w_.eat("AS")) { if (w_.end()) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos()); o.externalName = w_.w[w_.i++].raw; }
      } else {
        secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
      }
      if (o.externalName.startsWith(u'\'')) o.externalName = o.externalName.mid(1, o.externalName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (w_.at("NO") && w_.is("AUTHENTICATION", w_.i + 1)) {
      w_.i += 2;
      if (d_->ver < 18000000) secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
      o.noAuth = true;
    } else if (w_.eat("DEFAULT")) {
      if (w_.eat("TABLESPACE")) {
        const int p = w_.pos();
        o.defaultTs = w_.name();
        checkTablespace(o.defaultTs, false, p);
      } else if (w_.eat("ROLE")) {
        if (create) secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
        o.defaultRole = true;
        if (w_.eat("ALL")) {
          o.defaultRoleAll = true;
          if (w_.eat("EXCEPT")) do o.defaultRoleExcept << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
        } else if (w_.eat("NONE")) {
          o.defaultRoleNone = true;
        } else {
          do o.defaultRoles << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
        }
      } else if (w_.eat("COLLATION")) {
        w_.name();
      } else {
        secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
      }
    } else if (w_.eat("LOCAL")) {
      w_.need("TEMPORARY");
      w_.need("TABLESPACE");
      w_.name();
    } else if (w_.eat("TEMPORARY")) {
      w_.need("TABLESPACE");
      const int p = w_.pos();
      o.tempTs = w_.name();
      checkTablespace(o.tempTs, true, p);
    } else if (w_.eat("QUOTA")) {
      qint64 bytes = -1;
      if (!w_.eat("UNLIMITED")) {
        if (w_.end() || w_.w[w_.i].k != lex::Tok::Number) secOra(2187, QStringLiteral("invalid quota specification"), sql(), w_.pos());
        QString num = w_.w[w_.i++].raw, unit;
        // "10M" lexes as a number and a name
        static const QRegularExpression nu(QStringLiteral("^(\\d+)([KMGTkmgt])$"));
        const auto m = nu.match(num);
        if (m.hasMatch()) { num = m.captured(1); unit = m.captured(2); }
        else if (w_.isName() && w_.w[w_.i].t.size() == 1 && QStringLiteral("KMGT").contains(w_.w[w_.i].t)) unit = w_.w[w_.i++].t;
        bytes = sizeValue(num, unit);
      }
      w_.need("ON");
      const int p = w_.pos();
      const QString ts = w_.name();
      if (!db_.any("SELECT 1 FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {ts})) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(ts), sql(), p);
      o.quotas.push_back({ts, bytes});
    } else if (w_.eat("PROFILE")) {
      const int p = w_.pos();
      o.profile = w_.name();
      if (!db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {o.profile}))
        secOra(2380, QStringLiteral("profile %1 does not exist").arg(o.profile), sql(), p);
    } else if (w_.eat("PASSWORD")) {
      w_.need("EXPIRE");
      o.expire = true;
    } else if (w_.eat("ACCOUNT")) {
      if (w_.eat("LOCK")) { o.lock = true; o.unlock = false; }
      else if (w_.eat("UNLOCK")) { o.unlock = true; o.lock = false; }
      else secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos());
    } else if (w_.eat("ENABLE")) {
      w_.need("EDITIONS");
    } else if (w_.eat("CONTAINER")) {
      w_.eatOp("=");
      w_.name();
    } else {
      secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
    }
  }
}

void SecDdl::createUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  UserOpts o;
  userOptions(o, true);
  if (!o.hasPassword && !o.external && !o.global && !o.noAuth) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("CREATE USER"), sql());
  if (userExists(name) || roleExists(name) || name == QLatin1String("PUBLIC"))
    secOra(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name), sql(), at);
  UserDef u;
  u.name = name;
  u.password = o.hasPassword ? o.password : QString();
  if (!o.defaultTs.isEmpty()) u.defaultTablespace = o.defaultTs;
  if (!o.tempTs.isEmpty()) u.temporaryTablespace = o.tempTs;
  if (!o.profile.isEmpty()) u.profile = o.profile;
  u.accountStatus = o.expire && o.lock ? QStringLiteral("EXPIRED & LOCKED") : o.expire ? QStringLiteral("EXPIRED") : o.lock ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
  SecTxn txn(d_);
  int id = 100;
  for (const auto& [n, i] : d_->userIds) id = std::max(id, i + 1);
  privs::addUserRow(d_, u, id, authType(d_->ver, o.external, o.global, o.noAuth), o.externalName);
  for (const auto& [ts, bytes] : o.quotas) privs::setQuota(d_, name, ts, bytes);
  d_->exec(QStringLiteral("INSERT INTO main.\"kx$users\" VALUES (%1, %2, 0, 0, %3)")
               .arg(secLit(name), u.password.isEmpty() ? QStringLiteral("NULL") : secLit(u.password)).arg(id));
  txn.commit();
  d_->users[name] = u;
  d_->userIds[name] = id;
}

void SecDdl::alterUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  UserOpts o;
  userOptions(o, false);
  // a user changes their own password without the privilege
  const bool ownPassword = name == user_ && o.hasPassword && o.defaultTs.isEmpty() && o.tempTs.isEmpty() && o.profile.isEmpty() &&
                           o.quotas.empty() && !o.lock && !o.unlock && !o.expire && !o.external && !o.global && !o.defaultRole;
  if (!ownPassword) privs::requireSystemPrivilege(d_, user_, QStringLiteral("ALTER USER"), sql());
  if (!userExists(name)) secOra(1918, QStringLiteral("user '%1' does not exist").arg(name), sql(), at);
  if (o.defaultRole) {
    for (const QString& r : o.defaultRoles + o.defaultRoleExcept)
      if (!db_.any("SELECT 1 FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {name, r}))
        secOra(1955, QStringLiteral("DEFAULT ROLE '%1' not granted to user").arg(r), sql());
  }
  UserDef& u = d_->users[name];
  SecTxn txn(d_);
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (o.hasPassword) {
    u.password = o.password;
    d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = %1 WHERE NAME = %2").arg(secLit(o.password), secLit(name)));
    db_.exec("UPDATE main.DBA_USERS SET AUTHENTICATION_TYPE = 'PASSWORD', EXTERNAL_NAME = NULL WHERE USERNAME = ?1", {name});
    if (d_->ver >= 18000000) db_.exec("UPDATE main.DBA_USERS SET PASSWORD_CHANGE_DATE = ?2 WHERE USERNAME = ?1", {name, now});
    // a new password ends the expiry
    if (u.accountStatus.contains(QLatin1String("EXPIRED")) && !o.expire)
      u.accountStatus = u.accountStatus.contains(QLatin1String("LOCKED")) ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
  }
  if (o.external || o.global) {
    u.password.clear();
    d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = NULL WHERE NAME = %1").arg(secLit(name)));
    db_.exec("UPDATE main.DBA_USERS SET AUTHENTICATION_TYPE = ?2, EXTERNAL_NAME = ?3 WHERE USERNAME = ?1",
             {name, authType(d_->ver, o.external, o.global, false), o.externalName.isEmpty() ? QVariant() : QVariant(o.externalName)});
  }
  if (!o.defaultTs.isEmpty()) { u.defaultTablespace = o.defaultTs; db_.exec("UPDATE main.DBA_USERS SET DEFAULT_TABLESPACE = ?2 WHERE USERNAME = ?1", {name, o.defaultTs}); }
  if (!o.tempTs.isEmpty()) { u.temporaryTablespace = o.tempTs; db_.exec("UPDATE main.DBA_USERS SET TEMPORARY_TABLESPACE = ?2 WHERE USERNAME = ?1", {name, o.tempTs}); }
  if (!o.profile.isEmpty()) { u.profile = o.profile; db_.exec("UPDATE main.DBA_USERS SET PROFILE = ?2 WHERE USERNAME = ?1", {name, o.profile}); }
  for (const auto& [ts, bytes] : o.quotas) privs::setQuota(d_, name, ts, bytes);
  if (o.lock) u.accountStatus = u.accountStatus.contains(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED & LOCKED") : QStringLiteral("LOCKED");
  if (o.unlock) u.accountStatus = u.accountStatus.contains(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED") : QStringLiteral("OPEN");
  if (o.expire) u.accountStatus = u.accountStatus.contains(QLatin1String("LOCKED")) ? QStringLiteral("EXPIRED & LOCKED") : QStringLiteral("EXPIRED");
  db_.exec("UPDATE main.DBA_USERS SET ACCOUNT_STATUS = ?2 WHERE USERNAME = ?1", {name, u.accountStatus});
  if (o.lock) db_.exec("UPDATE main.DBA_USERS SET LOCK_DATE = ?2 WHERE USERNAME = ?1", {name, now});
  if (o.unlock) db_.exec("UPDATE main.DBA_USERS SET LOCK_DATE = NULL WHERE USERNAME = ?1", {name});
  if (o.expire) db_.exec("UPDATE main.DBA_USERS SET EXPIRY_DATE = ?2 WHERE USERNAME = ?1", {name, now});
  if (o.defaultRole) {
    for (const QStringList& r : db_.rows("SELECT GRANTED_ROLE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1", {name})) {
      const bool on = o.defaultRoleAll ? !o.defaultRoleExcept.contains(r[0]) : o.defaultRoleNone ? false : o.defaultRoles.contains(r[0]);
      db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DEFAULT_ROLE = ?3 WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {name, r[0], on ? QStringLiteral("YES") : QStringLiteral("NO")});
    }
  }
  txn.commit();
}

void SecDdl::dropUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  const bool cascade = w_.eat("CASCADE");
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("DROP USER"), sql());
  if (!userExists(name)) secOra(1918, QStringLiteral("user '%1' does not exist").arg(name), sql(), at);
  if (db_.any("SELECT 1 FROM main.V$SESSION WHERE USERNAME = ?1", {name}))
    secOra(1940, QStringLiteral("cannot drop a user that is currently connected"), sql());
  const bool owns = db_.any("SELECT 1 FROM main.DBA_OBJECTS WHERE OWNER = ?1", {name});
  if (owns && !cascade) secOra(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name), sql());
  SecTxn txn(d_);
  // the user's objects and every dictionary row of them
  if (d_->schemas.contains(name)) {
    const QString qn = u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    const auto objs = db_.rows(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('view', 'table') AND name NOT LIKE 'sqlite%'").arg(qn).toUtf8().constData());
    for (const QStringList& o : objs) if (o[0] == QLatin1String("view")) d_->exec(QStringLiteral("DROP VIEW %1.\"%2\"").arg(qn, QString(o[1]).replace(u'"', QStringLiteral("\"\""))));
    // children before their parents: a table still referenced waits a round
    QStringList tables;
    for (const QStringList& o : objs) if (o[0] == QLatin1String("table")) tables << o[1];
    while (!tables.isEmpty()) {
      QStringList left;
      for (const QString& t : tables) {
        const QByteArray q = QStringLiteral("DROP TABLE %1.\"%2\"").arg(qn, QString(t).replace(u'"', QStringLiteral("\"\""))).toUtf8();
        if (sqlite3_exec(d_->db, q.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) left << t;
      }
      if (left.size() == tables.size())
        throw EDbError(QStringLiteral("stand-in store: cannot drop the tables of %1: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(d_->db))));
      tables = left;
    }
  }
  for (const QStringList& t : db_.rows("SELECT m.name, p.name FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p WHERE m.type = 'table' "
                                       "AND p.name IN ('OWNER', 'TABLE_OWNER', 'INDEX_OWNER', 'SEQUENCE_OWNER', 'LOG_OWNER', 'GRANTEE', 'GRANTOR', 'USERNAME') "
                                       "AND m.name NOT LIKE 'kx$%' AND m.name <> 'V$SESSION'")) {
    d_->exec(QStringLiteral("DELETE FROM main.\"%1\" WHERE \"%2\" = %3").arg(t[0], t[1], secLit(name)));
  }
  d_->exec(QStringLiteral("DELETE FROM main.\"kx$users\" WHERE NAME = %1").arg(secLit(name)));
  txn.commit();
  d_->users.erase(name);
  d_->userIds.erase(name);
}

QString SecDdl::roleAuth(QString& required) {
  // NOT IDENTIFIED | IDENTIFIED BY pw | EXTERNALLY | GLOBALLY | USING package
  required = QStringLiteral("NO");
  if (w_.eat("NOT")) { w_.need("IDENTIFIED"); return QStringLiteral("NONE"); }
  if (!w_.eat("IDENTIFIED")) return QStringLiteral("NONE");
  if (w_.eat("BY")) { if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos()); ++w_.i; required = QStringLiteral("YES"); return QStringLiteral("PASSWORD"); }
  if (w_.eat("EXTERNALLY")) { required = QStringLiteral("EXTERNAL"); return QStringLiteral("EXTERNAL"); }
  if (w_.eat("GLOBALLY")) { required = QStringLiteral("GLOBAL"); return QStringLiteral("GLOBAL"); }
  if (w_.eat("USING")) { w_.name(); if (w_.eatOp(".")) w_.name(); required = QStringLiteral("YES"); return QStringLiteral("APPLICATION"); }
  secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
}

void SecDdl::requireRoleAuthority(const QString& role, const char* anyPriv) {
  if (privs::hasSystemPrivilege(d_, user_, QLatin1String(anyPriv)) || privs::hasRoleWithAdmin(d_, user_, role)) return;
  privs::raiseInsufficientPrivileges(sql());
}

void SecDdl::createRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  QString required;
  const QString auth = roleAuth(required);
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("CREATE ROLE"), sql());
  if (userExists(name) || roleExists(name) || name == QLatin1String("PUBLIC"))
    secOra(1921, QStringLiteral("role name '%1' conflicts with another user or role name").arg(name), sql(), at);
  SecTxn txn(d_);
  db_.exec("INSERT INTO main.DBA_ROLES (ROLE, PASSWORD_REQUIRED) VALUES (?1, ?2)", {name, required});
  if (d_->ver >= 11020000) db_.exec("UPDATE main.DBA_ROLES SET AUTHENTICATION_TYPE = ?2 WHERE ROLE = ?1", {name, auth});
  if (c12()) db_.exec("UPDATE main.DBA_ROLES SET COMMON = 'NO', ORACLE_MAINTAINED = 'N' WHERE ROLE = ?1", {name});
  // its creator may grant it
  db_.exec("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES (?1, ?2, 'YES', 'YES')", {user_, name});
  if (c12()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DELEGATE_OPTION = 'NO', COMMON = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {user_, name});
  if (c122()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {user_, name});
  txn.commit();
}

void SecDdl::alterRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  QString required;
  if (!w_.at("NOT") && !w_.at("IDENTIFIED")) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos());
  const QString auth = roleAuth(required);
  w_.done();
  if (!roleExists(name)) secOra(1919, QStringLiteral("role '%1' does not exist").arg(name), sql(), at);
  requireRoleAuthority(name, "ALTER ANY ROLE");
  SecTxn txn(d_);
  db_.exec("UPDATE main.DBA_ROLES SET PASSWORD_REQUIRED = ?2 WHERE ROLE = ?1", {name, required});
  if (d_->ver >= 11020000) db_.exec("UPDATE main.DBA_ROLES SET AUTHENTICATION_TYPE = ?2 WHERE ROLE = ?1", {name, auth});
  txn.commit();
}

void SecDdl::dropRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  w_.done();
  if (!roleExists(name)) secOra(1919, QStringLiteral("role '%1' does not exist").arg(name), sql(), at);
  requireRoleAuthority(name, "DROP ANY ROLE");
  SecTxn txn(d_);
  db_.exec("DELETE FROM main.DBA_ROLES WHERE ROLE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 OR GRANTED_ROLE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1", {name});
  txn.commit();
  for (auto& [n, u] : d_->users)
    if (name == QLatin1String("DBA")) u.dba = false;
}

struct ProfileResource {
  const char* name;
  const char* type;
  int since;
};
const ProfileResource kProfileResources[] = {
    {"COMPOSITE_LIMIT", "KERNEL", 0}, {"SESSIONS_PER_USER", "KERNEL", 0}, {"CPU_PER_SESSION", "KERNEL", 0}, {"CPU_PER_CALL", "KERNEL", 0},
    {"LOGICAL_READS_PER_SESSION", "KERNEL", 0}, {"LOGICAL_READS_PER_CALL", "KERNEL", 0}, {"IDLE_TIME", "KERNEL", 0}, {"CONNECT_TIME", "KERNEL", 0},
    {"PRIVATE_SGA", "KERNEL", 0}, {"FAILED_LOGIN_ATTEMPTS", "PASSWORD", 0}, {"PASSWORD_LIFE_TIME", "PASSWORD", 0},
    {"PASSWORD_REUSE_TIME", "PASSWORD", 0}, {"PASSWORD_REUSE_MAX", "PASSWORD", 0}, {"PASSWORD_VERIFY_FUNCTION", "PASSWORD", 0},
    {"PASSWORD_LOCK_TIME", "PASSWORD", 0}, {"PASSWORD_GRACE_TIME", "PASSWORD", 0}, {"INACTIVE_ACCOUNT_TIME", "PASSWORD", 12020000},
    {"PASSWORD_ROLLOVER_TIME", "PASSWORD", 21000000},
};

void SecDdl::profile(bool create) {
  const int at = w_.pos();
  const QString name = w_.name(2375, "invalid profile name");
  w_.need("LIMIT");
  std::vector<std::pair<QString, QString>> limits;
  while (!w_.end() && !w_.at("CONTAINER")) {
    const int rat = w_.pos();
    const QString res = w_.name(2376, "invalid or redundant resource");
    const ProfileResource* pr = nullptr;
    for (const ProfileResource& r : kProfileResources) if (res == QLatin1String(r.name) && r.since <= d_->ver) pr = &r;
    bool dup = false;
    for (const auto& l : limits) dup = dup || l.first == res;
    if (!pr || dup) secOra(2376, QStringLiteral("invalid or redundant resource"), sql(), rat);
    // the value: UNLIMITED, DEFAULT, a number (an expression of numbers
    // for the password times), a size, a function name or NULL
    QString value;
    if (w_.eat("UNLIMITED")) value = QStringLiteral("UNLIMITED");
    else if (w_.eat("DEFAULT")) value = QStringLiteral("DEFAULT");
    else if (res == QLatin1String("PASSWORD_VERIFY_FUNCTION")) {
      value = w_.eat("NULL") ? QStringLiteral("NULL") : w_.name(2377, "invalid resource limit");
    } else {
      QString expr;
      while (!w_.end() && (w_.w[w_.i].k == lex::Tok::Number || w_.op("/") || w_.op("*") || w_.op("(") || w_.op(")") || w_.op("+") || w_.op("-") ||
                           (w_.isName() && QStringLiteral("KMG").contains(w_.w[w_.i].t) && w_.w[w_.i].t.size() == 1)))
        expr += w_.w[w_.i++].raw;
      static const QRegularExpression size(QStringLiteral("^(\\d+)([KMGkmg])?$"));
      static const QRegularExpression arith(QStringLiteral("^[0-9./*()+-]+$"));
      const auto m = size.match(expr);
      if (m.hasMatch()) {
        value = QString::number(sizeValue(m.captured(1), m.captured(2)));
      } else if (arith.match(expr).hasMatch() && pr->type == QLatin1String("PASSWORD")) {
        double v = 0;
        sqlite3_stmt* st = nullptr;
        // in real numbers: 1/24 is a fraction of a day
        static const QRegularExpression ints(QStringLiteral("(\\d+(?:\\.\\d*)?)"));
        QString real = expr;
        real.replace(ints, QStringLiteral("(\\1 * 1.0)"));
        const QByteArray q = (QStringLiteral("SELECT ") + real).toUtf8();
        if (sqlite3_prepare_v2(d_->db, q.constData(), -1, &st, nullptr) != SQLITE_OK) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        if (v <= 0) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
        // Oracle shows four decimals of a fraction of a day, cut off
        value = QString::number(std::floor(v * 10000 + 1e-9) / 10000, 'f', 4);
        while (value.endsWith(u'0')) value.chop(1);
        if (value.endsWith(u'.')) value.chop(1);
        if (value.startsWith(QLatin1String("0."))) value = value.mid(1);
      } else {
        secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
      }
      if (value == QLatin1String("0") && res != QLatin1String("PASSWORD_ROLLOVER_TIME")) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
    }
    limits.push_back({res, value});
  }
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  if (limits.empty()) secOra(2376, QStringLiteral("invalid or redundant resource"), sql(), w_.pos());
  privs::requireSystemPrivilege(d_, user_, create ? QStringLiteral("CREATE PROFILE") : QStringLiteral("ALTER PROFILE"), sql());
  const bool exists = db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name});
  if (create && exists) secOra(2379, QStringLiteral("profile %1 already exists").arg(name), sql(), at);
  if (!create && !exists) secOra(2380, QStringLiteral("profile %1 does not exist").arg(name), sql(), at);
  SecTxn txn(d_);
  if (create) {
    // every resource gets a row; those not named follow DEFAULT
    for (const ProfileResource& r : kProfileResources) {
      if (r.since > d_->ver) continue;
      db_.exec("INSERT INTO main.DBA_PROFILES (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, \"LIMIT\") VALUES (?1, ?2, ?3, 'DEFAULT')",
               {name, QLatin1String(r.name), QLatin1String(r.type)});
    }
    if (c12()) db_.exec("UPDATE main.DBA_PROFILES SET COMMON = 'NO' WHERE PROFILE = ?1", {name});
    if (c122()) db_.exec("UPDATE main.DBA_PROFILES SET INHERITED = 'NO' WHERE PROFILE = ?1", {name});
    if (d_->ver >= 18000000) db_.exec("UPDATE main.DBA_PROFILES SET IMPLICIT = 'NO' WHERE PROFILE = ?1", {name});
  }
  for (const auto& [res, value] : limits) {
    // DEFAULT of the DEFAULT profile itself is not allowed
    if (name == QLatin1String("DEFAULT") && value == QLatin1String("DEFAULT")) secOra(2377, QStringLiteral("invalid resource limit"), sql());
    db_.exec("UPDATE main.DBA_PROFILES SET \"LIMIT\" = ?3 WHERE PROFILE = ?1 AND RESOURCE_NAME = ?2", {name, res, value});
  }
  txn.commit();
}

void SecDdl::dropProfile() {
  const int at = w_.pos();
  const QString name = w_.name(2375, "invalid profile name");
  const bool cascade = w_.eat("CASCADE");
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("DROP PROFILE"), sql());
  if (!db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name})) secOra(2380, QStringLiteral("profile %1 does not exist").arg(name), sql(), at);
  if (name == QLatin1String("DEFAULT")) secOra(2381, QStringLiteral("cannot drop PUBLIC_DEFAULT profile"), sql(), at);
  if (db_.any("SELECT 1 FROM main.DBA_USERS WHERE PROFILE = ?1", {name}) && !cascade)
    secOra(2382, QStringLiteral("profile %1 has users assigned, cannot drop without CASCADE").arg(name), sql(), at);
  SecTxn txn(d_);
  db_.exec("UPDATE main.DBA_USERS SET PROFILE = 'DEFAULT' WHERE PROFILE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name});
  txn.commit();
  for (auto& [n, u] : d_->users) if (u.profile == name) u.profile = QStringLiteral("DEFAULT");
}

bool SecDdl::run() {
  if (w_.end()) return false;
  const QString verb = w_.w[0].t;
  if (verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP")) {
    const QString what = w_.w.size() > 1 ? w_.w[1].t : QString();
    using Fn = void (SecDdl::*)();
    Fn fn = nullptr;
    if (what == QLatin1String("USER")) fn = verb == QLatin1String("CREATE") ? &SecDdl::createUser : verb == QLatin1String("ALTER") ? &SecDdl::alterUser : &SecDdl::dropUser;
    else if (what == QLatin1String("ROLE")) fn = verb == QLatin1String("CREATE") ? &SecDdl::createRole : verb == QLatin1String("ALTER") ? &SecDdl::alterRole : &SecDdl::dropRole;
    else if (what == QLatin1String("PROFILE")) fn = verb == QLatin1String("DROP") ? &SecDdl::dropProfile : nullptr;
    if (what == QLatin1String("PROFILE") && verb != QLatin1String("DROP")) {
      c_.finish(true);
      w_.i = 2;
      profile(verb == QLatin1String("CREATE"));
      return true;
    }
    if (!fn) return false;
    c_.finish(true);
    w_.i = 2;
    (this->*fn)();
    return true;
  }
  if (verb == QLatin1String("GRANT")) {
    c_.finish(true);
    w_.i = 1;
    grant();
    return true;
  }
  if (verb == QLatin1String("REVOKE")) {
    c_.finish(true);
    w_.i = 1;
    revoke();
    return true;
  }
  return false;
}

}  // namespace

namespace ddl {

bool applySecurityDdl(Call& c) {
  SecDdl s(c);
  return s.run();
}

}  // namespace ddl
}  // namespace kx::db::sim
