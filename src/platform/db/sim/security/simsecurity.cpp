// Users, roles, profiles, grants and tablespaces of the stand-in: the DDL
// that makes them and the dictionary that shows them.
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/security/simprivs.h"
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

namespace {

QString secLit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

struct SecSysPriv {
  const char* name;
  int since;
};

// System privileges Oracle knows (SYSTEM_PRIVILEGE_MAP), with the release
// that brought each; GRANT takes no other name.
const SecSysPriv kSecSysPrivs[] = {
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

// A tablespace as CREATE TABLESPACE describes it.
struct SecTsFile {
  QString name;
  qint64 bytes = 0;
  bool autoextend = false;
  qint64 next = 0;       // bytes
  qint64 maxBytes = -1;  // -1: UNLIMITED
};
struct SecTsSpec {
  QString name;
  QString contents = QStringLiteral("PERMANENT");   // TEMPORARY, UNDO
  bool bigfile = false;
  bool logging = true;
  bool forceLogging = false;
  bool ssmAuto = true;
  qint64 uniform = 0;    // bytes of each extent; 0: AUTOALLOCATE
  QString status = QStringLiteral("ONLINE");
  double used = 0;       // share of the files in use (the sample's own)
  std::vector<SecTsFile> files;
};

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

struct SecParam {
  const char* name;
  int type;          // 1 boolean, 2 string, 3 integer, 6 big integer
  QString value;
  const char* description;
  bool sessionModifiable;
  const char* systemModifiable;   // IMMEDIATE, DEFERRED, FALSE
};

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

bool secIsSystemPrivilege(int ver, const QString& name) {
  for (const SecSysPriv& p : kSecSysPrivs) if (p.since <= ver && name == QLatin1String(p.name)) return true;
  return false;
}

// Administrative privileges live in the password file, not in DBA_SYS_PRIVS.
bool secIsAdminPrivilege(const QString& name) {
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
    QString oldPassword;                              // REPLACE old
    bool hasOldPassword = false;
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
  QString rolePassword_;   // what the last IDENTIFIED BY of a role said
  void setRole();
  void storeRolePassword(const QString& role);
  // tablespaces
  void createTablespace(size_t at);
  void alterTablespace();
  void dropTablespace();
  qint64 sizeClause();
  void alterDatabaseFile();
  void dropTablespaceFile(const QString& name, bool temp);
  struct FileChange {
    qint64 resize = -1;
    int autoextend = -1;   // 0 off, 1 on
    qint64 next = 8192, maxBytes = -1;
    QString status;        // ONLINE, OFFLINE
    bool forDrop = false;  // OFFLINE FOR DROP
  };
  bool fileChange(FileChange& c);
  void applyFileChange(const QString& file, bool temp, const FileChange& c);
  SecTsFile fileSpec(bool temp);
  bool tablespaceExists(const QString& n) { return db_.any("SELECT 1 FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {n}); }
  void requireRoleAuthority(const QString& role, const char* anyPriv);
};

// what a user's authentication clause says
QString secAuthType(int ver, bool external, bool global, bool noAuth) {
  if (external) return QStringLiteral("EXTERNAL");
  if (global) return QStringLiteral("GLOBAL");
  if (noAuth) return QStringLiteral("NONE");
  Q_UNUSED(ver);
  return QStringLiteral("PASSWORD");
}

qint64 secSizeValue(const QString& number, const QString& unit) {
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
      for (const SecSysPriv& p : kSecSysPrivs) if (p.since <= d_->ver) items.push_back({QLatin1String(p.name), Item::Sys});
    } else if (secIsSystemPrivilege(d_->ver, n)) {
      items.push_back({n, Item::Sys});
    } else if (secIsAdminPrivilege(n)) {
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
  // privileges a role cannot hold
  if (!revoke)
    for (const QString& g : to)
      if (roleExists(g))
        for (const Item& it : items)
          if (it.kind == Item::Admin || it.name == QLatin1String("UNLIMITED TABLESPACE"))
            secOra(1931, QStringLiteral("cannot grant %1 to a role").arg(it.name), sql());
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
  // GRANT ANY OBJECT PRIVILEGE names any object, though it reads none
  if (type.isEmpty() || (!privs::canSee(d_, user_, owner, name, type) && !privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY OBJECT PRIVILEGE"))))
    secOra(942, QStringLiteral("table or view does not exist"), sql(), at);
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
    valid = {QStringLiteral("READ"), QStringLiteral("WRITE")};
    if (d_->ver >= 11020000) valid << QStringLiteral("EXECUTE");   // preprocessor programs came with 11.2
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
    // the option on the whole object, or on each column named
    auto holdsOption = [&](const QString& p, const QStringList& columns) {
      if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 AND GRANTABLE = 'YES'",
                  {user_, owner, name, p}))
        return true;
      if (columns.isEmpty()) return false;
      for (const QString& cn : columns)
        if (!db_.any("SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND PRIVILEGE = ?5 "
                     "AND GRANTABLE = 'YES'",
                     {user_, owner, name, cn, p}))
          return false;
      return true;
    };
    if (revoke) {
      // what the user granted themselves comes back from them; the rest in the owner's name
      const bool own = db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 "
                               "UNION ALL SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3",
                               {user_, owner, name});
      if (!own && anyObj) grantor = owner;
    } else if (all && !anyObj) {
      // ALL from a grantee: what it holds with the grant option
      QStringList held;
      for (const QString& p : privsList) if (holdsOption(p, {})) held << p;
      if (held.isEmpty()) privs::raiseInsufficientPrivileges(sql());
      privsList = held;
      colsOf.assign(size_t(held.size()), {});
    } else {
      bool ok = true;
      for (int k = 0; k < privsList.size(); ++k)
        if (!holdsOption(privsList[k], colsOf[size_t(k)])) ok = false;
      if (!ok) {
        if (anyObj) grantor = owner;
        else privs::raiseInsufficientPrivileges(sql());
      }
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
        // a verifier made by a real server cannot be checked here
        if (w_.i + 1 < w_.w.size() && w_.w[w_.i].k == lex::Tok::Ident && w_.w[w_.i].t == QLatin1String("VALUES") && w_.w[w_.i + 1].k == lex::Tok::String)
          secOra(3001, QStringLiteral("unimplemented feature: IDENTIFIED BY VALUES is not supported by the stand-in server"), sql(), w_.pos());
        if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
        const auto& tok = w_.w[w_.i++];
        o.password = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
        o.hasPassword = true;
        if (!create && w_.eat("REPLACE")) {
          if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
          const auto& old = w_.w[w_.i++];
          o.oldPassword = old.k == lex::Tok::QIdent ? old.t : old.raw;
          o.hasOldPassword = true;
        }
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
        bytes = secSizeValue(num, unit);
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
  u.password = o.hasPassword ? simPasswordVerifier(o.password, d_->settings.caseSensitiveLogon) : QString();
  if (!o.defaultTs.isEmpty()) u.defaultTablespace = o.defaultTs;
  if (!o.tempTs.isEmpty()) u.temporaryTablespace = o.tempTs;
  if (!o.profile.isEmpty()) u.profile = o.profile;
  u.accountStatus = o.expire && o.lock ? QStringLiteral("EXPIRED & LOCKED") : o.expire ? QStringLiteral("EXPIRED") : o.lock ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
  SecTxn txn(d_);
  int id = 100;
  for (const auto& [n, i] : d_->userIds) id = std::max(id, i + 1);
  privs::addUserRow(d_, u, id, secAuthType(d_->ver, o.external, o.global, o.noAuth), o.externalName);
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
  // changing one's own password with REPLACE proves the old one
  if (o.hasOldPassword && name == user_ && !simPasswordMatches(u.password, o.oldPassword))
    secOra(28008, QStringLiteral("invalid old password"), sql());
  // only a password can expire: not for external, global or no-authentication users
  if (o.expire && (o.external || o.global || o.noAuth || (!o.hasPassword && u.password.isEmpty() && name != QLatin1String("SYS"))))
    secOra(28010, QStringLiteral("cannot expire external users, global users, or users with no authentication method"), sql());
  SecTxn txn(d_);
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (o.hasPassword) {
    u.password = simPasswordVerifier(o.password, d_->settings.caseSensitiveLogon);
    d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = %1 WHERE NAME = %2").arg(secLit(u.password), secLit(name)));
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
             {name, secAuthType(d_->ver, o.external, o.global, false), o.externalName.isEmpty() ? QVariant() : QVariant(o.externalName)});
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
                                       "AND m.name <> 'V$SESSION'")) {
    // other users' synonyms of its objects stay behind, invalid, as on the server
    if (t[0] == QLatin1String("DBA_SYNONYMS") && t[1] == QLatin1String("TABLE_OWNER")) continue;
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
  if (w_.eat("BY")) {
    if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
    const auto& tok = w_.w[w_.i++];
    rolePassword_ = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
    required = QStringLiteral("YES");
    return QStringLiteral("PASSWORD");
  }
  if (w_.eat("EXTERNALLY")) { required = QStringLiteral("EXTERNAL"); return QStringLiteral("EXTERNAL"); }
  if (w_.eat("GLOBALLY")) { required = QStringLiteral("GLOBAL"); return QStringLiteral("GLOBAL"); }
  if (w_.eat("USING")) { w_.name(); if (w_.eatOp(".")) w_.name(); required = QStringLiteral("YES"); return QStringLiteral("APPLICATION"); }
  secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
}

// A role's password, kept apart from the dictionary (which never shows it).
void SecDdl::storeRolePassword(const QString& role) {
  d_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$role_passwords\" (ROLE TEXT PRIMARY KEY, PASSWORD TEXT)"));
  db_.exec("DELETE FROM main.\"kx$role_passwords\" WHERE ROLE = ?1", {role});
  if (!rolePassword_.isEmpty()) db_.exec("INSERT INTO main.\"kx$role_passwords\" VALUES (?1, ?2)", {role, simPasswordVerifier(rolePassword_, d_->settings.caseSensitiveLogon)});
}

// SET ROLE { role [IDENTIFIED BY password] [, ...] | ALL [EXCEPT role [, ...]] | NONE }
void SecDdl::setRole() {
  const auto granted = db_.rows("SELECT R.GRANTED_ROLE, COALESCE(D.PASSWORD_REQUIRED, 'NO') FROM main.DBA_ROLE_PRIVS R LEFT JOIN main.DBA_ROLES D ON D.ROLE = R.GRANTED_ROLE "
                                "WHERE R.GRANTEE = ?1", {user_});
  auto grantedRole = [&](const QString& r, QString* needsPassword) {
    for (const QStringList& g : granted)
      if (g[0] == r) { if (needsPassword) *needsPassword = g[1]; return true; }
    return false;
  };
  QStringList roles;
  if (w_.eat("NONE")) {
  } else if (w_.eat("ALL")) {
    QStringList except;
    if (w_.eat("EXCEPT")) do except << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
    for (const QString& e : except)
      if (!grantedRole(e, nullptr)) secOra(1924, QStringLiteral("role '%1' not granted or does not exist").arg(e), sql());
    // roles with a password are never enabled by ALL
    for (const QStringList& g : granted)
      if (!except.contains(g[0]) && g[1] == QLatin1String("NO")) roles << g[0];
  } else {
    do {
      const int at = w_.pos();
      const QString r = w_.name(1937, "missing or invalid role name");
      QString pw, required;
      if (w_.eat("IDENTIFIED")) {
        w_.need("BY");
        if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
        const auto& tok = w_.w[w_.i++];
        pw = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
      }
      if (!grantedRole(r, &required)) secOra(1924, QStringLiteral("role '%1' not granted or does not exist").arg(r), sql(), at);
      if (required == QLatin1String("YES")) {
        QString stored;
        if (db_.any("SELECT 1 FROM main.sqlite_master WHERE name = 'kx$role_passwords'"))
          stored = db_.one("SELECT PASSWORD FROM main.\"kx$role_passwords\" WHERE ROLE = ?1", {r});
        if (!simPasswordMatches(stored, pw)) secOra(1979, QStringLiteral("missing or invalid password for role '%1'").arg(r), sql(), at);
      }
      roles << r;
    } while (w_.eatOp(","));
  }
  w_.done();
  privs::setSessionRoles(d_, c_.ctx, roles);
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
  storeRolePassword(name);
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
  storeRolePassword(name);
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
  storeRolePassword(name);
  db_.exec("DELETE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 OR GRANTED_ROLE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1", {name});
  txn.commit();
  for (auto& [n, u] : d_->users)
    if (name == QLatin1String("DBA")) u.dba = false;
}

struct SecProfileResource {
  const char* name;
  const char* type;
  int since;
};
const SecProfileResource kSecProfileResources[] = {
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
    const SecProfileResource* pr = nullptr;
    for (const SecProfileResource& r : kSecProfileResources) if (res == QLatin1String(r.name) && r.since <= d_->ver) pr = &r;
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
        value = QString::number(secSizeValue(m.captured(1), m.captured(2)));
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
    for (const SecProfileResource& r : kSecProfileResources) {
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

qint64 SecDdl::sizeClause() {
  if (w_.end() || w_.w[w_.i].k != lex::Tok::Number) secOra(2180, QStringLiteral("invalid option for CREATE TABLESPACE"), sql(), w_.pos());
  QString num = w_.w[w_.i++].raw, unit;
  static const QRegularExpression nu(QStringLiteral("^(\\d+)([KMGTkmgt])$"));
  const auto m = nu.match(num);
  if (m.hasMatch()) { num = m.captured(1); unit = m.captured(2); }
  else if (w_.isName() && w_.w[w_.i].t.size() == 1 && QStringLiteral("KMGT").contains(w_.w[w_.i].t)) unit = w_.w[w_.i++].t;
  return secSizeValue(num, unit);
}

// 'file' [SIZE n] [REUSE] [AUTOEXTEND OFF | ON [NEXT n] [MAXSIZE UNLIMITED | n]]
SecTsFile SecDdl::fileSpec(bool temp) {
  SecTsFile f;
  const int at = w_.pos();
  if (w_.end() || w_.w[w_.i].k != lex::Tok::String) secOra(2236, QStringLiteral("invalid file name"), sql(), at);
  f.name = w_.w[w_.i].raw.mid(1, w_.w[w_.i].raw.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  ++w_.i;
  bool sized = false;
  for (;;) {
    if (w_.eat("SIZE")) { f.bytes = sizeClause(); sized = true; }
    else if (w_.eat("REUSE")) {}
    else if (w_.eat("AUTOEXTEND")) {
      if (w_.eat("OFF")) { f.autoextend = false; continue; }
      w_.need("ON");
      f.autoextend = true;
      f.next = 8192;
      if (w_.eat("NEXT")) f.next = sizeClause();
      if (w_.eat("MAXSIZE")) f.maxBytes = w_.eat("UNLIMITED") ? -1 : sizeClause();
    } else break;
  }
  if (!sized) secOra(1119, QStringLiteral("error in creating database file '%1'").arg(f.name), sql(), at);
  if (f.bytes < 8192 * 16) secOra(3214, QStringLiteral("File Size specified is smaller than minimum required"), sql(), at);
  if (db_.any("SELECT 1 FROM main.DBA_DATA_FILES WHERE FILE_NAME = ?1 UNION SELECT 1 FROM main.DBA_TEMP_FILES WHERE FILE_NAME = ?1", {f.name}))
    secOra(1537, QStringLiteral("cannot add file '%1' - file already part of database").arg(f.name), sql(), at);
  Q_UNUSED(temp);
  return f;
}

void SecDdl::createTablespace(size_t at) {
  SecTsSpec t;
  // CREATE [BIGFILE | SMALLFILE] [TEMPORARY | UNDO] TABLESPACE
  for (size_t k = 1; k < at; ++k) {
    const QString& x = w_.w[k].t;
    if (x == QLatin1String("BIGFILE")) t.bigfile = true;
    else if (x == QLatin1String("TEMPORARY")) t.contents = QStringLiteral("TEMPORARY");
    else if (x == QLatin1String("UNDO")) t.contents = QStringLiteral("UNDO");
  }
  w_.i = at + 1;
  const int nameAt = w_.pos();
  t.name = w_.name(2216, "tablespace name expected");
  const bool temp = t.contents == QLatin1String("TEMPORARY");
  bool files = false;
  while (!w_.end()) {
    const int p = w_.pos();
    if (w_.eat(temp ? "TEMPFILE" : "DATAFILE")) {
      files = true;
      do t.files.push_back(fileSpec(temp)); while (w_.eatOp(","));
    } else if (w_.eat("LOGGING")) t.logging = true;
    else if (w_.eat("NOLOGGING")) t.logging = false;
    else if (w_.eat("FORCE")) { w_.need("LOGGING"); t.forceLogging = true; }
    else if (w_.eat("ONLINE")) t.status = QStringLiteral("ONLINE");
    else if (w_.eat("OFFLINE")) t.status = QStringLiteral("OFFLINE");
    else if (w_.eat("BLOCKSIZE")) {
      if (sizeClause() != 8192) secOra(29339, QStringLiteral("tablespace block size does not match configured block sizes"), sql(), p);
    } else if (w_.eat("EXTENT")) {
      w_.need("MANAGEMENT");
      if (w_.eat("DICTIONARY")) secOra(12913, QStringLiteral("Cannot create dictionary managed tablespace"), sql(), p);
      w_.need("LOCAL");
      if (w_.eat("UNIFORM")) { t.uniform = 1048576; if (w_.eat("SIZE")) t.uniform = sizeClause(); }
      else { w_.eat("AUTOALLOCATE"); if (temp) secOra(25139, QStringLiteral("invalid option for CREATE TEMPORARY TABLESPACE"), sql(), p); }
    } else if (temp && w_.eat("UNIFORM")) {
      // the older form of a temporary tablespace's extent clause
      t.uniform = 1048576;
      if (w_.eat("SIZE")) t.uniform = sizeClause();
    } else if (w_.eat("SEGMENT")) {
      w_.need("SPACE");
      w_.need("MANAGEMENT");
      if (w_.eat("AUTO")) t.ssmAuto = true;
      else { w_.need("MANUAL"); t.ssmAuto = false; }
    } else if (w_.eat("RETENTION")) {
      if (!w_.eat("GUARANTEE")) w_.need("NOGUARANTEE");
    } else if (w_.eat("FLASHBACK")) {
      if (!w_.eat("ON")) w_.need("OFF");
    } else {
      secOra(3001, QStringLiteral("unimplemented feature: this clause of CREATE TABLESPACE is not supported by the stand-in server"), sql(), p);
    }
  }
  if (!files) secOra(2199, QStringLiteral("missing DATAFILE/TEMPFILE clause"), sql(), w_.pos());
  if (t.bigfile && t.files.size() > 1) secOra(32774, QStringLiteral("more than one file was specified for bigfile tablespace %1").arg(t.name), sql(), nameAt);
  for (size_t a = 0; a < t.files.size(); ++a)
    for (size_t b = a + 1; b < t.files.size(); ++b)
      if (t.files[a].name == t.files[b].name) secOra(1537, QStringLiteral("cannot add file '%1' - file already part of database").arg(t.files[b].name), sql());
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("CREATE TABLESPACE"), sql());
  if (tablespaceExists(t.name)) secOra(1543, QStringLiteral("tablespace '%1' already exists").arg(t.name), sql(), nameAt);
  SecTxn txn(d_);
  secAddTablespace(d_, t);
  txn.commit();
}

// RESIZE n | AUTOEXTEND OFF | AUTOEXTEND ON [NEXT n] [MAXSIZE UNLIMITED | n] | ONLINE | OFFLINE
bool SecDdl::fileChange(FileChange& c) {
  if (w_.eat("RESIZE")) { c.resize = sizeClause(); return true; }
  if (w_.eat("AUTOEXTEND")) {
    if (w_.eat("OFF")) { c.autoextend = 0; return true; }
    w_.need("ON");
    c.autoextend = 1;
    if (w_.eat("NEXT")) c.next = sizeClause();
    if (w_.eat("MAXSIZE")) c.maxBytes = w_.eat("UNLIMITED") ? -1 : sizeClause();
    return true;
  }
  return false;
}

void SecDdl::applyFileChange(const QString& file, bool temp, const FileChange& c) {
  const QString table = temp ? QStringLiteral("DBA_TEMP_FILES") : QStringLiteral("DBA_DATA_FILES");
  const auto r = db_.rows((QStringLiteral("SELECT FILE_ID, BYTES, TABLESPACE_NAME FROM main.") + table + QStringLiteral(" WHERE FILE_NAME = ?1")).toUtf8().constData(), {file});
  if (r.empty()) secOra(1516, QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(file), sql());
  const qint64 id = r[0][0].toLongLong(), bytes = r[0][1].toLongLong();
  const bool bigfile = db_.one("SELECT BIGFILE FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {r[0][2]}) == QLatin1String("YES");
  const qint64 block = 8192;
  if (c.resize >= 0) {
    const qint64 freeBytes = temp ? bytes : db_.one("SELECT COALESCE(SUM(BYTES), 0) FROM main.DBA_FREE_SPACE WHERE FILE_ID = ?1", {id}).toLongLong();
    const qint64 used = bytes - freeBytes;
    if (c.resize < used) secOra(3297, QStringLiteral("file contains used data beyond requested RESIZE value"), sql());
    const qint64 blocks = c.resize / block;
    const qint64 reserved = temp ? 128 : 8;
    db_.exec((QStringLiteral("UPDATE main.") + table + QStringLiteral(" SET BYTES = ?2, BLOCKS = ?3, USER_BYTES = ?4, USER_BLOCKS = ?5 WHERE FILE_ID = ?1")).toUtf8().constData(),
             {id, c.resize, blocks, (blocks - reserved) * block, blocks - reserved});
    if (temp) {
      db_.exec("UPDATE main.V$TEMPFILE SET BYTES = ?2, BLOCKS = ?3 WHERE \"FILE#\" = ?1", {id, c.resize, blocks});
    } else {
      db_.exec("UPDATE main.V$DATAFILE SET BYTES = ?2, BLOCKS = ?3 WHERE \"FILE#\" = ?1", {id, c.resize, blocks});
      // the free extent grows or shrinks with the file's end
      const qint64 delta = c.resize - bytes;
      db_.exec("UPDATE main.DBA_FREE_SPACE SET BYTES = BYTES + ?2, BLOCKS = BLOCKS + ?3 WHERE FILE_ID = ?1", {id, delta, delta / block});
      db_.exec("DELETE FROM main.DBA_FREE_SPACE WHERE FILE_ID = ?1 AND BYTES <= 0", {id});
    }
  }
  if (c.autoextend >= 0) {
    const qint64 cap = bigfile ? 4294967293LL : 4194302LL;
    const qint64 maxBlocks = c.autoextend == 0 ? 0 : c.maxBytes < 0 ? cap : c.maxBytes / block;
    const qint64 inc = c.autoextend == 0 ? 0 : std::max<qint64>(1, c.next / block);
    db_.exec((QStringLiteral("UPDATE main.") + table + QStringLiteral(" SET AUTOEXTENSIBLE = ?2, MAXBYTES = ?3, MAXBLOCKS = ?4, INCREMENT_BY = ?5 WHERE FILE_ID = ?1")).toUtf8().constData(),
             {id, c.autoextend ? QStringLiteral("YES") : QStringLiteral("NO"), maxBlocks * block, maxBlocks, inc});
    if (!temp) {
      db_.exec("DELETE FROM main.\"FILEXT$\" WHERE \"FILE#\" = ?1", {id});
      if (c.autoextend) db_.exec("INSERT INTO main.\"FILEXT$\" (\"FILE#\", MAXEXTEND, INC) VALUES (?1, ?2, ?3)", {id, maxBlocks, inc});
    }
  }
  if (!c.status.isEmpty()) {
    if (temp) db_.exec("UPDATE main.V$TEMPFILE SET STATUS = ?2 WHERE \"FILE#\" = ?1", {id, c.status});
    else {
      db_.exec("UPDATE main.V$DATAFILE SET STATUS = ?2 WHERE \"FILE#\" = ?1", {id, c.status == QLatin1String("OFFLINE") ? QStringLiteral("RECOVER") : QStringLiteral("ONLINE")});
      if (d_->ver >= 10020000) db_.exec("UPDATE main.DBA_DATA_FILES SET ONLINE_STATUS = ?2 WHERE FILE_ID = ?1", {id, c.status == QLatin1String("OFFLINE") ? QStringLiteral("RECOVER") : QStringLiteral("ONLINE")});
    }
  }
}

// ALTER DATABASE {DATAFILE | TEMPFILE} 'file' [, 'file'] change
void SecDdl::alterDatabaseFile() {
  const bool temp = w_.w[w_.i - 1].t == QLatin1String("TEMPFILE");
  QStringList files;
  do {
    if (w_.end() || w_.w[w_.i].k != lex::Tok::String) secOra(2236, QStringLiteral("invalid file name"), sql(), w_.pos());
    files << w_.w[w_.i].raw.mid(1, w_.w[w_.i].raw.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    ++w_.i;
  } while (w_.eatOp(","));
  FileChange c;
  if (!fileChange(c)) {
    if (w_.eat("ONLINE")) c.status = QStringLiteral("ONLINE");
    else if (w_.eat("OFFLINE")) {
      c.status = QStringLiteral("OFFLINE");
      c.forDrop = w_.eat("FOR") ? (w_.need("DROP"), true) : w_.eat("DROP");
    }
    else secOra(3001, QStringLiteral("unimplemented feature: this clause of ALTER DATABASE is not supported by the stand-in server"), sql(), w_.pos());
  }
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("ALTER DATABASE"), sql());
  // a data file goes offline without FOR DROP only when media recovery can bring it back
  if (!temp && c.status == QLatin1String("OFFLINE") && !c.forDrop &&
      !db_.any("SELECT 1 FROM main.V$DATABASE WHERE LOG_MODE = 'ARCHIVELOG'", {}))
    secOra(1145, QStringLiteral("offline immediate disallowed unless media recovery enabled"), sql());
  SecTxn txn(d_);
  for (const QString& f : files) applyFileChange(f, temp, c);
  txn.commit();
}

// ALTER TABLESPACE ts DROP {DATAFILE | TEMPFILE} {'file' | number}: only an
// empty file that is not the tablespace's first and is online (SQL Language
// Reference, ALTER TABLESPACE, DROP clause; Error Messages ORA-03261..03264).
void SecDdl::dropTablespaceFile(const QString& name, bool temp) {
  const bool tempWord = w_.eat("TEMPFILE");
  if (!tempWord) w_.need("DATAFILE");
  QString file;
  qint64 number = -1;
  if (!w_.end() && w_.w[w_.i].k == lex::Tok::String) {
    file = w_.w[w_.i].raw.mid(1, w_.w[w_.i].raw.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    ++w_.i;
  } else if (!w_.end() && w_.w[w_.i].k == lex::Tok::Number) {
    number = w_.w[w_.i].t.toLongLong();
    ++w_.i;
  } else {
    secOra(2236, QStringLiteral("invalid file name"), sql(), w_.pos());
  }
  w_.done();
  if (d_->ver < 10010000 || tempWord != temp)
    secOra(3001, QStringLiteral("unimplemented feature: this DROP DATAFILE/TEMPFILE form is not supported by the stand-in server"), sql());
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("ALTER TABLESPACE"), sql());
  if (!tablespaceExists(name)) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(name), sql());
  const QString table = temp ? QStringLiteral("DBA_TEMP_FILES") : QStringLiteral("DBA_DATA_FILES");
  const QString status = temp ? QStringLiteral("STATUS") : QStringLiteral("ONLINE_STATUS");
  const auto r = db_.rows((QStringLiteral("SELECT FILE_ID, TABLESPACE_NAME, ") + (d_->ver >= 10020000 || temp ? status : QStringLiteral("STATUS")) +
                           QStringLiteral(" FROM main.") + table + QStringLiteral(" WHERE FILE_NAME = ?1 OR FILE_ID = ?2")).toUtf8().constData(),
                          {file, number});
  const QString shown = number >= 0 ? QString::number(number) : file;
  if (r.empty()) secOra(1516, QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(shown), sql());
  if (r[0][1] != name)
    secOra(3001, QStringLiteral("unimplemented feature: dropping a file of another tablespace is not supported by the stand-in server"), sql());
  const qint64 id = r[0][0].toLongLong();
  const qint64 files = db_.one((QStringLiteral("SELECT COUNT(*) FROM main.") + table + QStringLiteral(" WHERE TABLESPACE_NAME = ?1")).toUtf8().constData(), {name}).toLongLong();
  if (files <= 1) secOra(3261, QStringLiteral("the tablespace %1 has only one file").arg(name), sql());
  const qint64 first = db_.one((QStringLiteral("SELECT MIN(FILE_ID) FROM main.") + table + QStringLiteral(" WHERE TABLESPACE_NAME = ?1")).toUtf8().constData(), {name}).toLongLong();
  if (id == first) secOra(3263, QStringLiteral("cannot drop the first file of tablespace %1").arg(name), sql());
  if (r[0][2] == QLatin1String("OFFLINE") || r[0][2] == QLatin1String("RECOVER"))
    secOra(3264, QStringLiteral("cannot drop offline datafile of locally managed tablespace"), sql());
  if (!temp && db_.any("SELECT 1 FROM main.DBA_SEGMENTS WHERE HEADER_FILE = ?1", {id}))
    secOra(3262, QStringLiteral("the file is non-empty"), sql());
  SecTxn txn(d_);
  if (temp) {
    db_.exec("DELETE FROM main.V$TEMP_EXTENT_POOL WHERE FILE_ID = ?1", {id});
    db_.exec("DELETE FROM main.DBA_TEMP_FILES WHERE FILE_ID = ?1", {id});
    db_.exec("DELETE FROM main.V$TEMPFILE WHERE \"FILE#\" = ?1", {id});
  } else {
    db_.exec("DELETE FROM main.\"FILEXT$\" WHERE \"FILE#\" = ?1", {id});
    db_.exec("DELETE FROM main.DBA_FREE_SPACE WHERE FILE_ID = ?1", {id});
    db_.exec("DELETE FROM main.DBA_DATA_FILES WHERE FILE_ID = ?1", {id});
    db_.exec("DELETE FROM main.V$DATAFILE WHERE \"FILE#\" = ?1", {id});
  }
  txn.commit();
}

void SecDdl::alterTablespace() {
  const int nameAt = w_.pos();
  const QString name = w_.name(2216, "tablespace name expected");
  const bool exists = tablespaceExists(name);
  const QString contents = db_.one("SELECT CONTENTS FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {name});
  const bool temp = contents == QLatin1String("TEMPORARY");
  const bool manage = privs::hasSystemPrivilege(d_, user_, QStringLiteral("MANAGE TABLESPACE"));
  auto need = [&](bool manageWill) {
    if (!(manageWill && manage)) privs::requireSystemPrivilege(d_, user_, QStringLiteral("ALTER TABLESPACE"), sql());
    if (!exists) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(name), sql(), nameAt);
  };
  const qint64 tsNo = secInt(d_, QStringLiteral("SELECT \"TS#\" FROM main.V$TABLESPACE WHERE NAME = %1%2").arg(secLit(name), secRootOnly(d_)));
  if (w_.eat("ADD")) {
    if (!w_.eat(temp ? "TEMPFILE" : "DATAFILE")) secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
    std::vector<SecTsFile> files;
    do files.push_back(fileSpec(temp)); while (w_.eatOp(","));
    w_.done();
    need(false);
    if (db_.one("SELECT BIGFILE FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {name}) == QLatin1String("YES"))
      secOra(32771, QStringLiteral("cannot add file to bigfile tablespace"), sql());
    SecTsSpec t;
    t.name = name;
    t.contents = contents;
    t.status = db_.one("SELECT STATUS FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {name});
    SecTxn txn(d_);
    for (const SecTsFile& f : files) secAddTsFile(d_, t, tsNo, f);
    txn.commit();
    return;
  }
  if (w_.eat("DROP")) {
    dropTablespaceFile(name, temp);
    return;
  }
  if (w_.eat("RENAME")) {
    w_.need("TO");
    const int at = w_.pos();
    const QString to = w_.name(2216, "tablespace name expected");
    w_.done();
    need(false);
    if (name == QLatin1String("SYSTEM") || name == QLatin1String("SYSAUX")) secOra(13502, QStringLiteral("Cannot rename SYSAUX tablespace"), sql(), nameAt);
    if (tablespaceExists(to)) secOra(2154, QStringLiteral("a tablespace with the name '%1' is found").arg(to), sql(), at);
    SecTxn txn(d_);
    for (const QStringList& t : db_.rows("SELECT m.name, p.name FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p WHERE m.type = 'table' "
                                         "AND m.name <> 'kx$pdb_files' AND p.name IN ('TABLESPACE_NAME', 'DEFAULT_TABLESPACE', 'TEMPORARY_TABLESPACE', 'TS_NAME')"))
      d_->exec(QStringLiteral("UPDATE main.\"%1\" SET \"%2\" = %3 WHERE \"%2\" = %4").arg(t[0], t[1], secLit(to), secLit(name)));
    db_.exec((QStringLiteral("UPDATE main.V$TABLESPACE SET NAME = ?2 WHERE NAME = ?1") + secRootOnly(d_)).toUtf8().constData(), {name, to});
    txn.commit();
    for (auto& [n, u] : d_->users) {
      if (u.defaultTablespace == name) u.defaultTablespace = to;
      if (u.temporaryTablespace == name) u.temporaryTablespace = to;
    }
    return;
  }
  // a bigfile tablespace's one file through the tablespace
  {
    FileChange c;
    const int at = w_.pos();
    if (fileChange(c)) {
      w_.done();
      need(false);
      if (db_.one("SELECT BIGFILE FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {name}) != QLatin1String("YES"))
        secOra(32773, QStringLiteral("operation not supported for smallfile tablespace %1").arg(name), sql(), at);
      const QString file = db_.one(temp ? "SELECT FILE_NAME FROM main.DBA_TEMP_FILES WHERE TABLESPACE_NAME = ?1"
                                        : "SELECT FILE_NAME FROM main.DBA_DATA_FILES WHERE TABLESPACE_NAME = ?1", {name});
      SecTxn txn(d_);
      applyFileChange(file, temp, c);
      txn.commit();
      return;
    }
  }
  if (w_.at("DEFAULT") && w_.is("STORAGE", w_.i + 1)) {
    need(false);
    secOra(25143, QStringLiteral("default storage clause is not compatible with allocation policy"), sql(), w_.pos());
  }
  // status and logging
  QString status, logging, force;
  if (w_.eat("OFFLINE")) { status = QStringLiteral("OFFLINE"); if (!w_.eat("NORMAL") && !w_.eat("TEMPORARY")) w_.eat("IMMEDIATE"); }
  else if (w_.eat("ONLINE")) status = QStringLiteral("ONLINE");
  else if (w_.eat("READ")) { if (w_.eat("ONLY")) status = QStringLiteral("READ ONLY"); else { w_.need("WRITE"); status = QStringLiteral("ONLINE"); } }
  else if (w_.eat("LOGGING")) logging = QStringLiteral("LOGGING");
  else if (w_.eat("NOLOGGING")) logging = QStringLiteral("NOLOGGING");
  else if (w_.eat("FORCE")) { w_.need("LOGGING"); force = QStringLiteral("YES"); }
  else if (w_.at("NO") && w_.is("FORCE", w_.i + 1)) { w_.i += 2; w_.need("LOGGING"); force = QStringLiteral("NO"); }
  else secOra(3001, QStringLiteral("unimplemented feature: this clause of ALTER TABLESPACE is not supported by the stand-in server"), sql(), w_.pos());
  w_.done();
  need(!status.isEmpty());
  if (name == QLatin1String("SYSTEM") && status == QLatin1String("OFFLINE"))
    secOra(1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"), sql(), nameAt);
  if (name == QLatin1String("SYSTEM") && status == QLatin1String("READ ONLY"))
    secOra(1643, QStringLiteral("system tablespace can not be made read only"), sql(), nameAt);
  SecTxn txn(d_);
  if (!status.isEmpty()) {
    db_.exec("UPDATE main.DBA_TABLESPACES SET STATUS = ?2 WHERE TABLESPACE_NAME = ?1", {name, status});
    if (d_->ver >= 10020000) db_.exec("UPDATE main.DBA_DATA_FILES SET ONLINE_STATUS = ?2 WHERE TABLESPACE_NAME = ?1", {name, status == QLatin1String("OFFLINE") ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE")});
    db_.exec((QStringLiteral("UPDATE main.V$DATAFILE SET STATUS = ?2, ENABLED = ?3 WHERE \"TS#\" = ?1") + secRootOnly(d_)).toUtf8().constData(),
             {tsNo, status == QLatin1String("OFFLINE") ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE"),
              status == QLatin1String("READ ONLY") ? QStringLiteral("READ ONLY") : status == QLatin1String("OFFLINE") ? QStringLiteral("DISABLED") : QStringLiteral("READ WRITE")});
  }
  if (!logging.isEmpty()) db_.exec("UPDATE main.DBA_TABLESPACES SET LOGGING = ?2 WHERE TABLESPACE_NAME = ?1", {name, logging});
  if (!force.isEmpty()) db_.exec("UPDATE main.DBA_TABLESPACES SET FORCE_LOGGING = ?2 WHERE TABLESPACE_NAME = ?1", {name, force});
  txn.commit();
}

void SecDdl::dropTablespace() {
  const int nameAt = w_.pos();
  const QString name = w_.name(2216, "tablespace name expected");
  bool contents = false;
  if (w_.eat("INCLUDING")) {
    w_.need("CONTENTS");
    contents = true;
    if (w_.eat("AND") || w_.eat("KEEP")) w_.need("DATAFILES");
    if (w_.eat("CASCADE")) w_.need("CONSTRAINTS");
  }
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("DROP TABLESPACE"), sql());
  if (!tablespaceExists(name)) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(name), sql(), nameAt);
  if (name == QLatin1String("SYSTEM")) secOra(1550, QStringLiteral("cannot drop system tablespace"), sql(), nameAt);
  if (name == QLatin1String("SYSAUX")) secOra(13501, QStringLiteral("Cannot drop SYSAUX tablespace"), sql(), nameAt);
  // the database's defaults and its undo in use stay
  if (name == QLatin1String("USERS")) secOra(12919, QStringLiteral("Can not drop the default permanent tablespace"), sql(), nameAt);
  if (name == QLatin1String("TEMP")) secOra(12906, QStringLiteral("cannot drop default temporary tablespace"), sql(), nameAt);
  if (name == QLatin1String("UNDOTBS1")) secOra(30013, QStringLiteral("undo tablespace '%1' is currently in use").arg(name), sql(), nameAt);
  const bool used = db_.any("SELECT 1 FROM main.DBA_TABLES WHERE TABLESPACE_NAME = ?1 UNION ALL SELECT 1 FROM main.DBA_INDEXES WHERE TABLESPACE_NAME = ?1", {name});
  if (used && !contents) secOra(1549, QStringLiteral("tablespace not empty, use INCLUDING CONTENTS option"), sql(), nameAt);
  if (used) secOra(3001, QStringLiteral("unimplemented feature: dropping the tables of a tablespace is not supported by the stand-in server"), sql());
  const qint64 tsNo = secInt(d_, QStringLiteral("SELECT \"TS#\" FROM main.V$TABLESPACE WHERE NAME = %1%2").arg(secLit(name), secRootOnly(d_)));
  SecTxn txn(d_);
  db_.exec("DELETE FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {name});
  db_.exec("DELETE FROM main.\"FILEXT$\" WHERE \"FILE#\" IN (SELECT FILE_ID FROM main.DBA_DATA_FILES WHERE TABLESPACE_NAME = ?1)", {name});
  db_.exec("DELETE FROM main.V$TEMP_EXTENT_POOL WHERE TABLESPACE_NAME = ?1", {name});
  db_.exec("DELETE FROM main.DBA_DATA_FILES WHERE TABLESPACE_NAME = ?1", {name});
  db_.exec("DELETE FROM main.DBA_TEMP_FILES WHERE TABLESPACE_NAME = ?1", {name});
  db_.exec("DELETE FROM main.DBA_FREE_SPACE WHERE TABLESPACE_NAME = ?1", {name});
  db_.exec((QStringLiteral("DELETE FROM main.V$DATAFILE WHERE \"TS#\" = ?1") + secRootOnly(d_)).toUtf8().constData(), {tsNo});
  db_.exec((QStringLiteral("DELETE FROM main.V$TEMPFILE WHERE \"TS#\" = ?1") + secRootOnly(d_)).toUtf8().constData(), {tsNo});
  db_.exec((QStringLiteral("DELETE FROM main.V$TABLESPACE WHERE \"TS#\" = ?1") + secRootOnly(d_)).toUtf8().constData(), {tsNo});
  // quotas on it are kept, marked as of a dropped tablespace
  if (d_->ver >= 10010000) db_.exec("UPDATE main.DBA_TS_QUOTAS SET DROPPED = 'YES' WHERE TABLESPACE_NAME = ?1", {name});
  txn.commit();
}

bool SecDdl::run() {
  if (w_.end()) return false;
  const QString verb = w_.w[0].t;
  // not DDL: no commit
  if (verb == QLatin1String("SET") && w_.is("ROLE", 1)) {
    w_.i = 2;
    setRole();
    return true;
  }
  // [BIGFILE | SMALLFILE] [TEMPORARY | UNDO] TABLESPACE
  if (verb == QLatin1String("CREATE")) {
    size_t k = 1;
    while (k < w_.w.size() && k < 4 && (w_.is("BIGFILE", k) || w_.is("SMALLFILE", k) || w_.is("TEMPORARY", k) || w_.is("UNDO", k))) ++k;
    if (w_.is("TABLESPACE", k)) {
      c_.finish(true);
      createTablespace(k);
      return true;
    }
  }
  if (verb == QLatin1String("ALTER") && w_.is("DATABASE", 1) && (w_.is("DATAFILE", 2) || w_.is("TEMPFILE", 2))) {
    c_.finish(true);
    w_.i = 3;
    alterDatabaseFile();
    return true;
  }
  if ((verb == QLatin1String("ALTER") || verb == QLatin1String("DROP")) && w_.is("TABLESPACE", 1)) {
    c_.finish(true);
    w_.i = 2;
    if (verb == QLatin1String("ALTER")) alterTablespace();
    else dropTablespace();
    return true;
  }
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
