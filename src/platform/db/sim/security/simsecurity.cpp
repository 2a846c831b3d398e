// Users, roles, profiles, grants and tablespaces of the stand-in: the DDL
// that makes them and the dictionary that shows them.
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/security/secimpl.h"
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cmath>
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim {

// ---------------------------------------------------------------- password verifiers

namespace {
// Enough rounds that a stored verifier is no cheap lookup, few enough that
// tests making many servers stay quick.
constexpr int kSecPbkdfRounds = 1000;

QByteArray secPbkdf2(const QByteArray& password, const QByteArray& salt, int rounds) {
  // one block: SHA-256 gives the 32 bytes kept
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
  mac.addData(salt);
  mac.addData(QByteArray::fromHex("00000001"));
  QByteArray u = mac.result();
  QByteArray out = u;
  for (int i = 1; i < rounds; ++i) {
    mac.reset();
    mac.addData(u);
    u = mac.result();
    for (qsizetype k = 0; k < out.size(); ++k) out[k] = char(out[k] ^ u[k]);
  }
  return out;
}

bool secSameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff = char(diff | (a[i] ^ b[i]));
  return diff == 0;
}
}  // namespace

QString simPasswordVerifier(const QString& password, bool caseSensitive) {
  if (password.isEmpty()) return QString();
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  // a server that ignores case keeps the capitals' verifier, as Oracle's older one did
  const QByteArray hash = secPbkdf2((caseSensitive ? password : password.toUpper()).toUtf8(), salt, kSecPbkdfRounds);
  return QStringLiteral("PBKDF2-SHA256$%1$%2$%3$%4")
      .arg(kSecPbkdfRounds)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()), caseSensitive ? QStringLiteral("C") : QStringLiteral("I"));
}

bool simPasswordMatches(const QString& verifier, const QString& password) {
  const QStringList f = verifier.split(u'$');
  if (f.size() != 5 || f[0] != QLatin1String("PBKDF2-SHA256") || password.isEmpty()) return false;
  bool ok = false;
  const int rounds = f[1].toInt(&ok);
  if (!ok || rounds < 1) return false;
  const QByteArray salt = QByteArray::fromBase64(f[2].toLatin1());
  const QByteArray want = QByteArray::fromBase64(f[3].toLatin1());
  const bool caseSensitive = f[4] != QLatin1String("I");
  return secSameBytes(secPbkdf2((caseSensitive ? password : password.toUpper()).toUtf8(), salt, rounds), want);
}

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
TABLE V$IM_COLUMN_LEVEL @12010002
  INST_ID NUMBER
  OWNER VARCHAR2(31)
  OBJ_NUM NUMBER
  TABLE_NAME VARCHAR2(31)
  SEGMENT_COLUMN_ID NUMBER
  COLUMN_NAME VARCHAR2(31)
  INMEMORY_COMPRESSION VARCHAR2(26)
  CON_ID NUMBER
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
TABLE DBA_DATA_FILES
  FILE_NAME VARCHAR2(513)
  FILE_ID NUMBER NOT NULL
  TABLESPACE_NAME VARCHAR2(30) NOT NULL
  BYTES NUMBER
  BLOCKS NUMBER NOT NULL
  STATUS VARCHAR2(9)
  RELATIVE_FNO NUMBER
  AUTOEXTENSIBLE VARCHAR2(3)
  MAXBYTES NUMBER
  MAXBLOCKS NUMBER
  INCREMENT_BY NUMBER
  USER_BYTES NUMBER
  USER_BLOCKS NUMBER
  ONLINE_STATUS VARCHAR2(7) @10020000
TABLE DBA_TEMP_FILES
  FILE_NAME VARCHAR2(513)
  FILE_ID NUMBER
  TABLESPACE_NAME VARCHAR2(30) NOT NULL
  BYTES NUMBER
  BLOCKS NUMBER
  STATUS CHAR(9)
  RELATIVE_FNO NUMBER
  AUTOEXTENSIBLE VARCHAR2(3)
  MAXBYTES NUMBER
  MAXBLOCKS NUMBER
  INCREMENT_BY NUMBER
  USER_BYTES NUMBER
  USER_BLOCKS NUMBER
TABLE DBA_FREE_SPACE
  TABLESPACE_NAME VARCHAR2(30)
  FILE_ID NUMBER
  BLOCK_ID NUMBER
  BYTES NUMBER
  BLOCKS NUMBER
  RELATIVE_FNO NUMBER
FORM USER_FREE_SPACE
TABLE V$DATAFILE
  FILE# NUMBER
  CREATION_CHANGE# NUMBER
  CREATION_TIME DATE
  TS# NUMBER
  RFILE# NUMBER
  STATUS VARCHAR2(7)
  ENABLED VARCHAR2(10)
  CHECKPOINT_CHANGE# NUMBER
  CHECKPOINT_TIME DATE
  UNRECOVERABLE_CHANGE# NUMBER
  UNRECOVERABLE_TIME DATE
  LAST_CHANGE# NUMBER
  LAST_TIME DATE
  OFFLINE_CHANGE# NUMBER
  ONLINE_CHANGE# NUMBER
  ONLINE_TIME DATE
  BYTES NUMBER
  BLOCKS NUMBER
  CREATE_BYTES NUMBER
  BLOCK_SIZE NUMBER
  NAME VARCHAR2(513)
  PLUGGED_IN NUMBER
  BLOCK1_OFFSET NUMBER
  AUX_NAME VARCHAR2(513)
  FIRST_NONLOGGED_SCN NUMBER @10010000
  FIRST_NONLOGGED_TIME DATE @10010000
  FOREIGN_DBID NUMBER @11010000
  FOREIGN_CREATION_CHANGE# NUMBER @11010000
  FOREIGN_CREATION_TIME DATE @11010000
  PLUGGED_READONLY VARCHAR2(3) @11010000
  PLUGIN_CHANGE# NUMBER @11010000
  PLUGIN_RESETLOGS_CHANGE# NUMBER @11010000
  PLUGIN_RESETLOGS_TIME DATE @11010000
  CON_ID NUMBER @12010000
TABLE V$TEMPFILE
  FILE# NUMBER
  CREATION_CHANGE# NUMBER
  CREATION_TIME DATE
  TS# NUMBER
  RFILE# NUMBER
  STATUS VARCHAR2(7)
  ENABLED VARCHAR2(10)
  BYTES NUMBER
  BLOCKS NUMBER
  CREATE_BYTES NUMBER
  BLOCK_SIZE NUMBER
  NAME VARCHAR2(513)
  CON_ID NUMBER @12010000
TABLE V$TABLESPACE
  TS# NUMBER
  NAME VARCHAR2(30)
  INCLUDED_IN_DATABASE_BACKUP VARCHAR2(3)
  BIGFILE VARCHAR2(3) @10010000
  FLASHBACK_ON VARCHAR2(3) @10010000
  ENCRYPT_IN_BACKUP VARCHAR2(3) @10020000
  CON_ID NUMBER @12010000
TABLE V$SYSTEM_PARAMETER
  NUM NUMBER
  NAME VARCHAR2(80)
  TYPE NUMBER
  VALUE VARCHAR2(4000)
  DISPLAY_VALUE VARCHAR2(4000)
  DEFAULT_VALUE VARCHAR2(255) @12020000
  ISDEFAULT VARCHAR2(9)
  ISSES_MODIFIABLE VARCHAR2(5)
  ISSYS_MODIFIABLE VARCHAR2(9)
  ISPDB_MODIFIABLE VARCHAR2(5) @12010000
  ISINSTANCE_MODIFIABLE VARCHAR2(5) @10010000
  ISMODIFIED VARCHAR2(8)
  ISADJUSTED VARCHAR2(5)
  ISDEPRECATED VARCHAR2(5)
  ISBASIC VARCHAR2(5) @10010000
  DESCRIPTION VARCHAR2(255)
  UPDATE_COMMENT VARCHAR2(255)
  HASH NUMBER
  CON_ID NUMBER @12010000
TABLE V$STATNAME
  STATISTIC# NUMBER
  NAME VARCHAR2(64)
  CLASS NUMBER
  STAT_ID NUMBER @10010000
  DISPLAY_NAME VARCHAR2(64) @23000000
  CON_ID NUMBER @12010000
TABLE V$SESSTAT
  SID NUMBER
  STATISTIC# NUMBER
  VALUE NUMBER
  CON_ID NUMBER @12010000
TABLE V$PROCESS
  ADDR RAW(8)
  PID NUMBER
  SOSID VARCHAR2(24) @12010000
  SPID VARCHAR2(24)
  STID VARCHAR2(24) @12010000
  EXECUTION_TYPE VARCHAR2(10) @12010000
  PNAME VARCHAR2(5) @11010000
  USERNAME VARCHAR2(15)
  SERIAL# NUMBER
  TERMINAL VARCHAR2(30)
  PROGRAM VARCHAR2(48)
  TRACEID VARCHAR2(255)
  TRACEFILE VARCHAR2(513) @11010000
  BACKGROUND VARCHAR2(1)
  LATCHWAIT VARCHAR2(8)
  LATCHSPIN VARCHAR2(8)
  PGA_USED_MEM NUMBER
  PGA_ALLOC_MEM NUMBER
  PGA_FREEABLE_MEM NUMBER
  PGA_MAX_MEM NUMBER
  CON_ID NUMBER @12010000
TABLE FILEXT$
  FILE# NUMBER NOT NULL
  MAXEXTEND NUMBER
  INC NUMBER
TABLE V$TEMP_EXTENT_POOL
  TABLESPACE_NAME VARCHAR2(30)
  FILE_ID NUMBER
  EXTENTS_CACHED NUMBER
  EXTENTS_USED NUMBER
  BLOCKS_CACHED NUMBER
  BLOCKS_USED NUMBER
  BYTES_CACHED NUMBER
  BYTES_USED NUMBER
  RELATIVE_FNO NUMBER
  CON_ID NUMBER @12010000
TABLE DBA_PDBS @12010000
  PDB_ID NUMBER NOT NULL
  PDB_NAME VARCHAR2(128) NOT NULL
  DBID NUMBER NOT NULL
  CON_UID NUMBER NOT NULL
  GUID RAW(16)
  STATUS VARCHAR2(10)
  CREATION_SCN NUMBER
  VSN NUMBER @12010002
  LOGGING VARCHAR2(9) @12010002
  FORCE_LOGGING VARCHAR2(39) @12010002
  FORCE_NOLOGGING VARCHAR2(3) @12010002
  APPLICATION_ROOT VARCHAR2(3) @12020000
  APPLICATION_PDB VARCHAR2(3) @12020000
  APPLICATION_SEED VARCHAR2(3) @12020000
  APPLICATION_ROOT_CON_ID NUMBER @12020000
  IS_PROXY_PDB VARCHAR2(3) @12020000
  CON_ID NUMBER NOT NULL
  UPGRADE_PRIORITY NUMBER @12020000
  APPLICATION_CLONE VARCHAR2(3) @12020000
  FOREIGN_CDB_DBID NUMBER @12020000
  UNPLUG_SCN NUMBER @12020000
  FOREIGN_PDB_ID NUMBER @12020000
  CREATION_TIME DATE @12020000
  REFRESH_MODE VARCHAR2(6) @12020000
  REFRESH_INTERVAL NUMBER @12020000
  TEMPLATE VARCHAR2(3) @12020000
  LAST_REFRESH_SCN NUMBER @12020000
  TENANT_ID VARCHAR2(32767) @18000000
  SNAPSHOT_MODE VARCHAR2(6) @18000000
  SNAPSHOT_INTERVAL NUMBER @18000000
  CREDENTIAL_NAME VARCHAR2(262) @18000000
  LAST_CHANGE_BY VARCHAR2(11) @18000000
  PDB_UID NUMBER @19000000
)";

namespace secimpl {

QString secLit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// System privileges Oracle knows (SYSTEM_PRIVILEGE_MAP), with the release
// that brought each; GRANT takes no other name.
const SecSysPriv kSecSysPrivList[] = {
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

const std::span<const SecSysPriv> kSecSysPrivs(kSecSysPrivList);

void secRun(Server::Impl* d, const QString& sql) { d->exec(sql); }

// The root's own rows of V$TABLESPACE, V$DATAFILE and V$TEMPFILE: in a
// container database the other containers' files share them.
QString secRootOnly(const Server::Impl* d) {
  return d->ver >= 12010000 && d->settings.kind == DbKind::Container ? QStringLiteral(" AND CON_ID = 1") : QString();
}

qint64 secInt(Server::Impl* d, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  qint64 v = 0;
  const QByteArray q = sql.toUtf8();
  if (sqlite3_prepare_v2(d->db, q.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

// The dictionary rows of a data or temp file of the tablespace.
void secAddTsFile(Server::Impl* d, const SecTsSpec& t, qint64 tsNo, const SecTsFile& f) {
  const int v = d->ver;
  const bool temp = t.contents == QLatin1String("TEMPORARY");
  const qint64 block = 8192;
  const qint64 blocks = f.bytes / block;
  // the largest file of the kind: 4194302 blocks, or 2^32-3 for a bigfile
  const qint64 maxBlocksCap = t.bigfile ? 4294967293LL : 4194302LL;
  const qint64 maxBlocks = !f.autoextend ? 0 : f.maxBytes < 0 ? maxBlocksCap : f.maxBytes / block;
  const qint64 incBlocks = f.autoextend ? std::max<qint64>(1, f.next / block) : 0;
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const QString con = v >= 12010000 ? QStringLiteral(", CON_ID") : QString();
  const QString conV = v >= 12010000 ? QStringLiteral(", %1").arg(d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0) : QString();
  if (temp) {
    // file numbers are the database's: the other containers' files count too
    const qint64 id = secInt(d, QStringLiteral("SELECT MAX(COALESCE((SELECT MAX(FILE_ID) FROM main.DBA_TEMP_FILES), 0), "
                                               "COALESCE((SELECT MAX(\"FILE#\") FROM main.V$TEMPFILE), 0)) + 1"));
    secRun(d, QStringLiteral("INSERT INTO main.DBA_TEMP_FILES (FILE_NAME, FILE_ID, TABLESPACE_NAME, BYTES, BLOCKS, STATUS, RELATIVE_FNO, AUTOEXTENSIBLE, MAXBYTES, "
                          "MAXBLOCKS, INCREMENT_BY, USER_BYTES, USER_BLOCKS) VALUES (%1, %2, %3, %4, %5, 'ONLINE', %6, %7, %8, %9, %10, %11, %12)")
               .arg(secLit(f.name)).arg(id).arg(secLit(t.name)).arg(f.bytes).arg(blocks).arg(t.bigfile ? 1024 : id)
               .arg(f.autoextend ? QStringLiteral("'YES'") : QStringLiteral("'NO'")).arg(maxBlocks * block).arg(maxBlocks).arg(incBlocks)
               .arg(f.bytes - 128 * block).arg(blocks - 128));
    secRun(d, QStringLiteral("INSERT INTO main.V$TEMP_EXTENT_POOL (TABLESPACE_NAME, FILE_ID, EXTENTS_CACHED, EXTENTS_USED, BLOCKS_CACHED, BLOCKS_USED, "
                          "BYTES_CACHED, BYTES_USED, RELATIVE_FNO) VALUES (%1, %2, 0, 0, 0, 0, 0, 0, %2)").arg(secLit(t.name)).arg(id));
    secRun(d, QStringLiteral("INSERT INTO main.V$TEMPFILE (\"FILE#\", \"CREATION_CHANGE#\", CREATION_TIME, \"TS#\", \"RFILE#\", STATUS, ENABLED, BYTES, BLOCKS, CREATE_BYTES, BLOCK_SIZE, NAME%1) "
                          "VALUES (%2, 1920000, %3, %4, %5, 'ONLINE', 'READ WRITE', %6, %7, %6, 8192, %8%9)")
               .arg(con).arg(id).arg(secLit(now)).arg(tsNo).arg(t.bigfile ? 1024 : id).arg(f.bytes).arg(blocks).arg(secLit(f.name)).arg(conV));
    return;
  }
  const qint64 id = secInt(d, QStringLiteral("SELECT MAX(COALESCE((SELECT MAX(FILE_ID) FROM main.DBA_DATA_FILES), 0), "
                                             "COALESCE((SELECT MAX(\"FILE#\") FROM main.V$DATAFILE), 0)) + 1"));
  const bool system = t.name == QLatin1String("SYSTEM");
  const QString online = t.status == QLatin1String("OFFLINE") ? QStringLiteral("OFFLINE") : system ? QStringLiteral("SYSTEM") : QStringLiteral("ONLINE");
  // a locally managed file keeps its first 8 blocks (64K) for itself
  const qint64 userBlocks = blocks - 8;
  secRun(d, QStringLiteral("INSERT INTO main.DBA_DATA_FILES (FILE_NAME, FILE_ID, TABLESPACE_NAME, BYTES, BLOCKS, STATUS, RELATIVE_FNO, AUTOEXTENSIBLE, MAXBYTES, "
                        "MAXBLOCKS, INCREMENT_BY, USER_BYTES, USER_BLOCKS%1) VALUES (%2, %3, %4, %5, %6, 'AVAILABLE', %7, %8, %9, %10, %11, %12, %13%14)")
             .arg(v >= 10020000 ? QStringLiteral(", ONLINE_STATUS") : QString(), secLit(f.name)).arg(id).arg(secLit(t.name)).arg(f.bytes).arg(blocks)
             .arg(t.bigfile ? 1024 : id).arg(f.autoextend ? QStringLiteral("'YES'") : QStringLiteral("'NO'")).arg(maxBlocks * block).arg(maxBlocks)
             .arg(incBlocks).arg(userBlocks * block).arg(userBlocks).arg(v >= 10020000 ? u", " + secLit(online) : QString()));
  // the server keeps a file's growth in FILEXT$ (blocks)
  if (f.autoextend)
    secRun(d, QStringLiteral("INSERT INTO main.\"FILEXT$\" (\"FILE#\", MAXEXTEND, INC) VALUES (%1, %2, %3)").arg(id).arg(maxBlocks).arg(incBlocks));
  // what is not in use is one free extent after the file's first megabyte
  const qint64 usedBlocks = std::max<qint64>(120, qint64(double(userBlocks) * t.used));
  const qint64 freeBlocks = userBlocks - usedBlocks;
  if (freeBlocks > 0)
    secRun(d, QStringLiteral("INSERT INTO main.DBA_FREE_SPACE (TABLESPACE_NAME, FILE_ID, BLOCK_ID, BYTES, BLOCKS, RELATIVE_FNO) VALUES (%1, %2, %3, %4, %5, %6)")
               .arg(secLit(t.name)).arg(id).arg(8 + usedBlocks).arg(freeBlocks * block).arg(freeBlocks).arg(t.bigfile ? 1024 : id));
  secRun(d, QStringLiteral("INSERT INTO main.V$DATAFILE (\"FILE#\", \"CREATION_CHANGE#\", CREATION_TIME, \"TS#\", \"RFILE#\", STATUS, ENABLED, \"CHECKPOINT_CHANGE#\", CHECKPOINT_TIME, "
                        "BYTES, BLOCKS, CREATE_BYTES, BLOCK_SIZE, NAME, PLUGGED_IN, BLOCK1_OFFSET%1) VALUES (%2, 1920000, %3, %4, %5, %6, %7, 2100000, %3, "
                        "%8, %9, %8, 8192, %10, 0, 8192%11)")
             .arg(con).arg(id).arg(secLit(now)).arg(tsNo).arg(t.bigfile ? 1024 : id)
             .arg(t.status == QLatin1String("OFFLINE") ? QStringLiteral("'OFFLINE'") : system ? QStringLiteral("'SYSTEM'") : QStringLiteral("'ONLINE'"),
                  t.status == QLatin1String("READ ONLY") ? QStringLiteral("'READ ONLY'") : QStringLiteral("'READ WRITE'"))
             .arg(f.bytes).arg(blocks).arg(secLit(f.name)).arg(conV));
}

// DBA_TABLESPACES, V$TABLESPACE and the rows of every file.
void secAddTablespace(Server::Impl* d, const SecTsSpec& t) {
  const int v = d->ver;
  const bool temp = t.contents == QLatin1String("TEMPORARY");
  const bool undo = t.contents == QLatin1String("UNDO");
  const qint64 ext = temp ? (t.uniform ? t.uniform : 1048576) : t.uniform ? t.uniform : 65536;
  const bool uniform = temp || t.uniform > 0;
  QStringList cols{QStringLiteral("TABLESPACE_NAME"), QStringLiteral("BLOCK_SIZE"), QStringLiteral("INITIAL_EXTENT"), QStringLiteral("NEXT_EXTENT"),
                   QStringLiteral("MIN_EXTENTS"), QStringLiteral("MAX_EXTENTS"), QStringLiteral("PCT_INCREASE"), QStringLiteral("MIN_EXTLEN"),
                   QStringLiteral("STATUS"), QStringLiteral("CONTENTS"), QStringLiteral("LOGGING"), QStringLiteral("FORCE_LOGGING"),
                   QStringLiteral("EXTENT_MANAGEMENT"), QStringLiteral("ALLOCATION_TYPE"), QStringLiteral("PLUGGED_IN"),
                   QStringLiteral("SEGMENT_SPACE_MANAGEMENT"), QStringLiteral("DEF_TAB_COMPRESSION"), QStringLiteral("RETENTION"), QStringLiteral("BIGFILE")};
  QStringList vals{secLit(t.name), QStringLiteral("8192"), QString::number(ext), uniform ? QString::number(ext) : QStringLiteral("NULL"), QStringLiteral("1"),
                   temp ? QStringLiteral("NULL") : QStringLiteral("2147483645"), uniform ? QStringLiteral("0") : QStringLiteral("NULL"), QString::number(ext),
                   secLit(t.status), secLit(t.contents), t.logging && !temp ? QStringLiteral("'LOGGING'") : QStringLiteral("'NOLOGGING'"),
                   t.forceLogging ? QStringLiteral("'YES'") : QStringLiteral("'NO'"), QStringLiteral("'LOCAL'"),
                   uniform ? QStringLiteral("'UNIFORM'") : QStringLiteral("'SYSTEM'"), QStringLiteral("'NO'"),
                   t.ssmAuto && !temp && !undo ? QStringLiteral("'AUTO'") : QStringLiteral("'MANUAL'"), QStringLiteral("'DISABLED'"),
                   undo ? QStringLiteral("'NOGUARANTEE'") : QStringLiteral("'NOT APPLY'"), t.bigfile ? QStringLiteral("'YES'") : QStringLiteral("'NO'")};
  auto add = [&](int since, const char* c, const char* val) {
    if (v < since) return;
    cols << QLatin1String(c);
    vals << QLatin1String(val);
  };
  add(11010000, "MAX_SIZE", temp ? "NULL" : "2147483645");
  add(11010000, "PREDICATE_EVALUATION", "'HOST'");
  add(11010000, "ENCRYPTED", "'NO'");
  add(12010002, "DEF_INMEMORY", "'DISABLED'");
  add(12020000, "SHARED", "'SHARED'");
  add(12020000, "DEF_INDEX_COMPRESSION", "'DISABLED'");
  add(12020000, "CHUNK_TABLESPACE", "'N'");
  add(18000000, "LOST_WRITE_PROTECT", "'OFF'");
  secRun(d, QStringLiteral("INSERT INTO main.DBA_TABLESPACES (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
  const qint64 tsNo = secInt(d, QStringLiteral("SELECT COALESCE(MAX(\"TS#\"), -1) + 1 FROM main.V$TABLESPACE WHERE 1 = 1%1").arg(secRootOnly(d)));
  QString vc = QStringLiteral("\"TS#\", NAME, INCLUDED_IN_DATABASE_BACKUP"), vv = QStringLiteral("%1, %2, %3").arg(tsNo).arg(secLit(t.name), temp ? QStringLiteral("'NO'") : QStringLiteral("'YES'"));
  if (v >= 10010000) { vc += QStringLiteral(", BIGFILE, FLASHBACK_ON"); vv += t.bigfile ? QStringLiteral(", 'YES', 'YES'") : QStringLiteral(", 'NO', 'YES'"); }
  if (v >= 12010000) { vc += QStringLiteral(", CON_ID"); vv += QStringLiteral(", %1").arg(d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0); }
  secRun(d, QStringLiteral("INSERT INTO main.V$TABLESPACE (%1) VALUES (%2)").arg(vc, vv));
  for (const SecTsFile& f : t.files) secAddTsFile(d, t, tsNo, f);
}

// The initialization parameters a server of the settings reports.
std::vector<SecParam> secServerParameters(Server::Impl* d) {
  const int v = d->ver;
  const ServerSettings& st = d->settings;
  const QString base = QStringLiteral("/u01/app/oracle");
  // COMPATIBLE's default: the release's first three numbers; 12.1's was 12.0.0
  const QString compat = v >= 18000000 ? QStringLiteral("%1.0.0").arg(v / 1000000)
                         : v >= 12010000 && v < 12020000 ? QStringLiteral("12.0.0")
                         : QStringLiteral("%1.%2.0").arg(v / 1000000).arg(v / 10000 % 100);
  std::vector<SecParam> p = {
      {"audit_trail", 2, QStringLiteral("DB"), "enable system auditing", false, "FALSE"},
      {"compatible", 2, compat, "Database will be completely compatible with this software version", false, "FALSE"},
      {"control_files", 2, QStringLiteral("%1/oradata/%2/control01.ctl, %1/fast_recovery_area/%2/control02.ctl").arg(base, st.dbName), "control file names list", false, "FALSE"},
      {"cursor_sharing", 2, QStringLiteral("EXACT"), "cursor sharing mode", true, "IMMEDIATE"},
      {"db_block_size", 3, QStringLiteral("8192"), "Size of database block in bytes", false, "FALSE"},
      {"db_domain", 2, QString(), "directory part of global database name stored with CREATE DATABASE", false, "FALSE"},
      {"db_name", 2, st.dbName.toLower(), "database name specified in CREATE DATABASE", false, "FALSE"},
      {"db_unique_name", 2, st.dbName.toLower(), "Database Unique Name", false, "FALSE"},
      {"instance_name", 2, st.instanceName, "instance name supported by the instance", false, "FALSE"},
      {"nls_language", 2, QStringLiteral("AMERICAN"), "NLS language name", true, "FALSE"},
      {"nls_territory", 2, QStringLiteral("AMERICA"), "NLS territory name", true, "FALSE"},
      {"nls_date_format", 2, QString(), "NLS Oracle date format", true, "FALSE"},
      {"nls_length_semantics", 2, QStringLiteral("BYTE"), "create columns using byte or char semantics by default", true, "IMMEDIATE"},
      {"open_cursors", 3, QStringLiteral("300"), "max # cursors per session", false, "IMMEDIATE"},
      {"optimizer_mode", 2, QStringLiteral("ALL_ROWS"), "optimizer mode", true, "IMMEDIATE"},
      {"processes", 3, QStringLiteral("300"), "user processes", false, "FALSE"},
      {"remote_login_passwordfile", 2, QStringLiteral("EXCLUSIVE"), "password file usage parameter", false, "FALSE"},
      {"service_names", 2, st.kind == DbKind::Pluggable ? st.pdbName.toLower() : st.dbName.toLower(), "service names supported by the instance", false, "IMMEDIATE"},
      {"sessions", 3, QStringLiteral("472"), "user and system sessions", false, "FALSE"},
      {"sga_target", 6, QStringLiteral("1610612736"), "Target size of SGA", false, "IMMEDIATE"},
      {"pga_aggregate_target", 6, QStringLiteral("536870912"), "Target size for the aggregate PGA memory consumed by the instance", false, "IMMEDIATE"},
      {"statistics_level", 2, QStringLiteral("TYPICAL"), "statistics level", true, "IMMEDIATE"},
      {"timed_statistics", 1, QStringLiteral("TRUE"), "maintain internal timing statistics", true, "IMMEDIATE"},
      {"undo_management", 2, !st.undoManagement.isEmpty() ? st.undoManagement.toUpper() : v >= 11010000 ? QStringLiteral("AUTO") : QStringLiteral("MANUAL"), "instance runs in SMU mode if TRUE, else in RBU mode", false, "FALSE"},
      {"undo_tablespace", 2, QStringLiteral("UNDOTBS1"), "use/switch undo tablespace", false, "IMMEDIATE"},
      {"user_dump_dest", 2, v >= 11010000 ? QStringLiteral("%1/diag/rdbms/%2/%3/trace").arg(base, st.dbName.toLower(), st.instanceName) : QStringLiteral("%1/admin/%2/udump").arg(base, st.dbName.toLower()),
       "User process dump directory", false, "IMMEDIATE"},
  };
  if (v >= 11010000) {
    p.push_back({"diagnostic_dest", 2, base, "diagnostic base directory", false, "IMMEDIATE"});
    p.push_back({"memory_target", 6, QStringLiteral("0"), "Target size of Oracle SGA and PGA memory", false, "IMMEDIATE"});
    p.push_back({"sec_case_sensitive_logon", 1, st.caseSensitiveLogon ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), "case sensitive password enabled for logon", false, "IMMEDIATE"});
  }
  // memory pools, tracing and the parameters the administration windows read
  p.push_back({"plsql_code_type", 2, QStringLiteral("INTERPRETED"), "PL/SQL code-type", true, "IMMEDIATE"});
  p.push_back({"plsql_warnings", 2, QStringLiteral("DISABLE:ALL"), "PL/SQL compiler warnings settings", true, "IMMEDIATE"});
  p.push_back({"plsql_optimize_level", 3, QStringLiteral("2"), "PL/SQL optimize level", true, "IMMEDIATE"});
  p.push_back({"sql_trace", 1, QStringLiteral("FALSE"), "enable SQL trace", true, "IMMEDIATE"});
  p.push_back({"shared_pool_size", 6, QStringLiteral("0"), "size in bytes of shared pool", false, "IMMEDIATE"});
  p.push_back({"db_cache_size", 6, QStringLiteral("0"), "Size of DEFAULT buffer pool for standard block size buffers", false, "IMMEDIATE"});
  p.push_back({"large_pool_size", 6, QStringLiteral("0"), "size in bytes of large pool", false, "IMMEDIATE"});
  p.push_back({"java_pool_size", 6, QStringLiteral("0"), "size in bytes of java pool", false, "IMMEDIATE"});
  p.push_back({"sga_max_size", 6, QStringLiteral("1610612736"), "max total SGA size", false, "FALSE"});
  p.push_back({"sort_area_size", 3, QStringLiteral("65536"), "size of in-memory sort work area", true, "DEFERRED"});
  p.push_back({"db_cache_advice", 2, QStringLiteral("ON"), "Buffer cache sizing advisory", false, "IMMEDIATE"});
  p.push_back({"os_authent_prefix", 2, QStringLiteral("OPS$"), "prefix for auto-logon accounts", false, "FALSE"});
  p.push_back({"db_create_file_dest", 2, QString(), "default database location", true, "IMMEDIATE"});
  if (v >= 11010000) {
    p.push_back({"memory_max_target", 6, QStringLiteral("0"), "Max size for Memory Target", false, "FALSE"});
    p.push_back({"plscope_settings", 2, QStringLiteral("IDENTIFIERS:NONE"), "plscope_settings controls the compile time collection, cross reference, and storage of PL/SQL source code identifier data", true, "IMMEDIATE"});
  }
  if (v >= 12010002) p.push_back({"inmemory_size", 6, QStringLiteral("0"), "size in bytes of in-memory area", false, "IMMEDIATE"});
  if (v < 19000000) p.push_back({"O7_DICTIONARY_ACCESSIBILITY", 1, QStringLiteral("FALSE"), "Version 7 Dictionary Accessibility Support", false, "FALSE"});
  p.push_back({"sql92_security", 1, v >= 12020000 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), "require select privilege for searched update/delete", false, "FALSE"});
  if (v >= 12010000) {
    p.push_back({"enable_pluggable_database", 1, st.kind != DbKind::Ordinary ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), "Enable Pluggable Database", false, "FALSE"});
    p.push_back({"max_string_size", 2, QStringLiteral("STANDARD"), "controls maximum size of VARCHAR2, NVARCHAR2, and RAW types in SQL", false, "FALSE"});
  }
  return p;
}

[[noreturn]] void secOra(int code, const QString& text, const QString& sql, int offset) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), offset, sql);
}

bool secIsSystemPrivilege(int ver, const QString& name) {
  for (const SecSysPriv& p : kSecSysPrivs) if (p.since <= ver && name == QLatin1String(p.name)) return true;
  return false;
}

// Administrative privileges live in the password file, not in DBA_SYS_PRIVS.
bool secIsAdminPrivilege(const QString& name) {
  return name == QLatin1String("SYSDBA") || name == QLatin1String("SYSOPER") || name == QLatin1String("SYSBACKUP") ||
         name == QLatin1String("SYSDG") || name == QLatin1String("SYSKM") || name == QLatin1String("SYSASM");
}

}  // namespace secimpl

namespace privs {

using namespace secimpl;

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
    secRun(d, QStringLiteral("INSERT INTO main.DBA_ROLES (\"ROLE\", \"PASSWORD_REQUIRED\"%1) VALUES ('%2', 'NO'%3)")
               .arg(v >= 11020000 ? QStringLiteral(", AUTHENTICATION_TYPE") : QString(), QLatin1String(r),
                    v >= 11020000 ? QStringLiteral(", 'NONE'") : QString()) +
               QString());
  if (c12) secRun(d, QStringLiteral("UPDATE main.DBA_ROLES SET COMMON = 'YES', ORACLE_MAINTAINED = 'Y'"));
  auto sysPriv = [&](const QString& grantee, const QString& priv, bool admin) {
    secRun(d, QStringLiteral("INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION%1) VALUES (%2, %3, '%4'%5)")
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
  for (const SecSysPriv& p : kSecSysPrivs)
    if (p.since <= v) sysPriv(QStringLiteral("DBA"), QLatin1String(p.name), true);
  for (const char* r : {"SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE"})
    secRun(d, QStringLiteral("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES ('DBA', '%1', 'NO', 'YES')").arg(QLatin1String(r)));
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
    secRun(d, QStringLiteral("DROP VIEW IF EXISTS main.\"%1\"").arg(QLatin1String(name)));
    secRun(d, QStringLiteral("CREATE VIEW main.\"%1\" AS %2").arg(QLatin1String(name), select));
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
    secRun(d, QStringLiteral("INSERT INTO main.DBA_PROFILES (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, \"LIMIT\"%1) VALUES ('DEFAULT', '%2', '%3', '%4'%5)")
               .arg(c12 ? QStringLiteral(", COMMON") : QString(), QLatin1String(l.name), QLatin1String(l.type), QLatin1String(l.limit),
                    c12 ? QStringLiteral(", 'NO'") : QString()));
  // the tablespaces of a database made by the installer, and their files
  const QString dir = QStringLiteral("/u01/app/oracle/oradata/%1/").arg(d->settings.dbName);
  const qint64 mb = 1024 * 1024;
  auto ts = [&](const char* name, const char* contents, bool ssm, const char* file, qint64 size, double used) {
    SecTsSpec t;
    t.name = QLatin1String(name);
    t.contents = QLatin1String(contents);
    t.ssmAuto = ssm;
    t.used = used;
    t.files.push_back({dir + QLatin1String(file), size, true, 10 * mb, -1});
    if (t.contents == QLatin1String("TEMPORARY")) t.files.back().next = 640 * 1024;
    secAddTablespace(d, t);
  };
  ts("SYSTEM", "PERMANENT", false, "system01.dbf", 900 * mb, 0.98);
  ts("SYSAUX", "PERMANENT", true, "sysaux01.dbf", 600 * mb, 0.95);
  ts("UNDOTBS1", "UNDO", false, "undotbs01.dbf", 100 * mb, 0.1);
  ts("TEMP", "TEMPORARY", false, "temp01.dbf", 32 * mb, 0);
  ts("USERS", "PERMANENT", true, "users01.dbf", 5 * mb, 0.2);
  // initialization parameters: the instance's and the session's alike
  int num = 1;
  for (const SecParam& p : secServerParameters(d)) {
    for (const char* table : {"V$PARAMETER", "V$SYSTEM_PARAMETER"}) {
      QStringList c{QStringLiteral("NUM"), QStringLiteral("NAME"), QStringLiteral("TYPE"), QStringLiteral("VALUE"), QStringLiteral("DISPLAY_VALUE"),
                    QStringLiteral("ISDEFAULT"), QStringLiteral("ISSES_MODIFIABLE"), QStringLiteral("ISSYS_MODIFIABLE"), QStringLiteral("ISMODIFIED"),
                    QStringLiteral("ISADJUSTED"), QStringLiteral("ISDEPRECATED"), QStringLiteral("DESCRIPTION")};
      const QString value = p.value.isEmpty() ? QStringLiteral("NULL") : secLit(p.value);
      QStringList x{QString::number(num), secLit(QLatin1String(p.name)), QString::number(p.type), value, value,
                    QStringLiteral("'FALSE'"), p.sessionModifiable ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'"), secLit(QLatin1String(p.systemModifiable)),
                    QStringLiteral("'FALSE'"), QStringLiteral("'FALSE'"), QStringLiteral("'FALSE'"), secLit(QLatin1String(p.description))};
      if (v >= 10010000) { c << QStringLiteral("ISINSTANCE_MODIFIABLE") << QStringLiteral("ISBASIC"); x << (QLatin1String(p.systemModifiable) == QLatin1String("FALSE") ? QStringLiteral("'FALSE'") : QStringLiteral("'TRUE'")) << QStringLiteral("'FALSE'"); }
      if (v >= 12010000) { c << QStringLiteral("ISPDB_MODIFIABLE") << QStringLiteral("CON_ID"); x << (p.sessionModifiable ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'")) << QStringLiteral("0"); }
      secRun(d, QStringLiteral("INSERT INTO main.\"%1\" (%2) VALUES (%3)").arg(QLatin1String(table), c.join(QStringLiteral(", ")), x.join(QStringLiteral(", "))));
    }
    ++num;
  }
  // NLS parameters of the session: the date format and length semantics follow ALTER SESSION
  secRun(d, QStringLiteral("CREATE TABLE main.\"kx$nls\" (PARAMETER TEXT, VALUE TEXT)"));
  const std::pair<const char*, QString> nls[] = {
      {"NLS_LANGUAGE", QStringLiteral("AMERICAN")}, {"NLS_TERRITORY", QStringLiteral("AMERICA")}, {"NLS_CURRENCY", QStringLiteral("$")},
      {"NLS_ISO_CURRENCY", QStringLiteral("AMERICA")}, {"NLS_NUMERIC_CHARACTERS", QStringLiteral(".,")}, {"NLS_CALENDAR", QStringLiteral("GREGORIAN")},
      {"NLS_DATE_FORMAT", QString()}, {"NLS_DATE_LANGUAGE", QStringLiteral("AMERICAN")}, {"NLS_CHARACTERSET", d->settings.charset},
      {"NLS_SORT", QStringLiteral("BINARY")}, {"NLS_TIME_FORMAT", QStringLiteral("HH.MI.SSXFF AM")},
      {"NLS_TIMESTAMP_FORMAT", QStringLiteral("DD-MON-RR HH.MI.SSXFF AM")}, {"NLS_TIME_TZ_FORMAT", QStringLiteral("HH.MI.SSXFF AM TZR")},
      {"NLS_TIMESTAMP_TZ_FORMAT", QStringLiteral("DD-MON-RR HH.MI.SSXFF AM TZR")}, {"NLS_DUAL_CURRENCY", QStringLiteral("$")},
      {"NLS_NCHAR_CHARACTERSET", d->settings.ncharset}, {"NLS_COMP", QStringLiteral("BINARY")}, {"NLS_LENGTH_SEMANTICS", QString()},
      {"NLS_NCHAR_CONV_EXCP", QStringLiteral("FALSE")}};
  for (const auto& [n, val] : nls) secRun(d, QStringLiteral("INSERT INTO main.\"kx$nls\" VALUES ('%1', %2)").arg(QLatin1String(n), val.isEmpty() ? QStringLiteral("NULL") : secLit(val)));
  view("V$NLS_PARAMETERS", QStringLiteral("SELECT PARAMETER, CASE WHEN VALUE IS NULL THEN kx_session_nls(PARAMETER) ELSE VALUE END AS VALUE%1 FROM main.\"kx$nls\"")
                               .arg(v >= 12010000 ? QStringLiteral(", 0 AS CON_ID") : QString()));
  // session statistics: each session has its row of every statistic, and its server process
  const char* stats[] = {"logons cumulative", "logons current", "opened cursors cumulative", "opened cursors current", "user commits",
                         "user rollbacks", "user calls", "recursive calls", "recursive cpu usage", "session logical reads",
                         "CPU used by this session", "session pga memory", "db block gets", "consistent gets", "physical reads",
                         "db block changes", "redo size", "execute count", "parse count (total)", "bytes sent via SQL*Net to client",
                         "bytes received via SQL*Net from client", "SQL*Net roundtrips to/from client", "sorts (memory)", "sorts (disk)", "sorts (rows)",
                         "redo buffer allocation retries", "physical reads direct", "physical reads direct (lob)"};
  const int classes[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 8, 8, 8, 2, 64, 64, 1, 1, 1, 64, 64, 64, 2, 8, 8};
  int statNo = 0;
  for (const char* st : stats) {
    QString c = QStringLiteral("\"STATISTIC#\", NAME, CLASS"), x = QStringLiteral("%1, %2, %3").arg(statNo).arg(secLit(QLatin1String(st))).arg(classes[statNo]);
    if (v >= 10010000) { c += QStringLiteral(", STAT_ID"); x += QStringLiteral(", %1").arg(qHash(QLatin1String(st)) & 0x7fffffff); }
    if (v >= 23000000) { c += QStringLiteral(", DISPLAY_NAME"); x += u", " + secLit(QLatin1String(st)); }
    if (v >= 12010000) { c += QStringLiteral(", CON_ID"); x += QStringLiteral(", 0"); }
    secRun(d, QStringLiteral("INSERT INTO main.V$STATNAME (%1) VALUES (%2)").arg(c, x));
    ++statNo;
  }
  secRun(d, QStringLiteral("CREATE TRIGGER main.\"kx$session_on\" AFTER INSERT ON main.V$SESSION BEGIN "
                        "UPDATE V$SESSION SET PADDR = CAST(printf('%08X', 4096 + NEW.SID) AS BLOB) WHERE SID = NEW.SID; "
                        "INSERT INTO V$PROCESS (ADDR, PID, SPID, USERNAME, \"SERIAL#\", TERMINAL, PROGRAM, PGA_USED_MEM, PGA_ALLOC_MEM, PGA_FREEABLE_MEM, PGA_MAX_MEM) "
                        "VALUES (CAST(printf('%08X', 4096 + NEW.SID) AS BLOB), NEW.SID + 10, CAST(20000 + NEW.SID AS TEXT), 'oracle', 1, 'UNKNOWN', "
                        "'oracle@%1', 1048576, 2097152, 0, 2097152); "
                        "INSERT INTO V$SESSTAT (SID, \"STATISTIC#\", VALUE) SELECT NEW.SID, \"STATISTIC#\", "
                        "CASE NAME WHEN 'logons cumulative' THEN 1 WHEN 'logons current' THEN 1 ELSE 0 END FROM main.V$STATNAME; END")
             .arg(d->settings.hostName));
  secRun(d, QStringLiteral("CREATE TRIGGER main.\"kx$session_off\" AFTER DELETE ON main.V$SESSION BEGIN "
                        "DELETE FROM V$PROCESS WHERE ADDR = OLD.PADDR; DELETE FROM V$SESSTAT WHERE SID = OLD.SID; END"));
  // the containers of a multitenant database: the seed and the pluggable one
  if (v >= 12010000 && d->settings.kind != DbKind::Ordinary) {
    const bool inPdb = d->settings.kind == DbKind::Pluggable;
    auto pdb = [&](int id, const QString& name, qint64 dbid, const char* status) {
      secRun(d, QStringLiteral("INSERT INTO main.DBA_PDBS (PDB_ID, PDB_NAME, DBID, CON_UID, STATUS, CREATION_SCN, CON_ID%1) VALUES (%2, %3, %4, %4, '%5', 1594143, %2%6)")
                 .arg(v >= 12010002 ? QStringLiteral(", VSN, LOGGING, FORCE_LOGGING, FORCE_NOLOGGING") : QString())
                 .arg(id).arg(secLit(name)).arg(dbid).arg(QLatin1String(status))
                 .arg(v >= 12010002 ? QStringLiteral(", %1, 'LOGGING', 'NO', 'NO'").arg(v >= 19000000 ? 318767104 : 201326592) : QString()));
    };
    // inside a pluggable database only the database itself shows
    if (!inPdb) pdb(2, QStringLiteral("PDB$SEED"), 1122334455, "NORMAL");
    pdb(3, d->settings.pdbName, 987654321, "NORMAL");
  }
  grantsChanged(d);
}

}  // namespace privs

}  // namespace kx::db::sim
