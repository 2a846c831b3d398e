#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/sim/instance/rollback.h"
#include "platform/db/sim/instance/pluggable.h"
#include "platform/db/sim/simserver.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/packages/builtin.h"
#include "platform/db/sim/store/ddljournal.h"
#include "platform/db/sim/store/storefile.h"
#include "platform/db/sim/store/txn.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <sqlite3.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <mutex>

namespace kx::db::sim {

int ServerSettings::versionNumber() const { return sim::versionNumber(version); }

Response Response::rowsOf(const QStringList& cols, std::vector<QVariantList> rows) {
  Response r;
  r.kind = Rows;
  r.columns = cols;
  r.rows = std::move(rows);
  return r;
}
Response Response::outs(std::vector<std::pair<QString, QVariant>> binds) {
  Response r;
  r.kind = OutBinds;
  r.outBinds = std::move(binds);
  return r;
}
Response Response::error(int code, const QString& text, int offset) {
  Response r;
  r.kind = Error;
  r.code = code;
  r.text = text;
  r.offset = offset;
  return r;
}
Response Response::affectedRows(qint64 n) {
  Response r;
  r.kind = Affected;
  r.affected = n;
  return r;
}

static QString q(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
static QString lit(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// A store file is made readable by its user only before SQLite opens it;
// SQLite gives its journal files the same mode.
static void simPrivateStoreFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
}

// Oracle type text in a form SQLite takes as a column type; the stand-in's
// describe reads it back.
QString storeType(const QString& oracleType) {
  QString t = oracleType.trimmed().toUpper();
  static const QRegularExpression charSem(QStringLiteral("^(\\w+)\\s*\\(\\s*(\\d+)\\s+(CHAR|BYTE)\\s*\\)$"));
  const auto m = charSem.match(t);
  if (m.hasMatch()) {
    if (m.captured(3) == QLatin1String("CHAR")) return QString(m.captured(1) + QStringLiteral("_CHAR(") + m.captured(2) + u')');
    return QString(m.captured(1) + u'(' + m.captured(2) + u')');
  }
  static const QRegularExpression tz(QStringLiteral("^TIMESTAMP(\\(\\d+\\))? WITH (LOCAL )?TIME ZONE$"));
  const auto z = tz.match(t);
  if (z.hasMatch()) return QString(QStringLiteral("TIMESTAMP") + (z.captured(2).isEmpty() ? QStringLiteral("_TZ") : QStringLiteral("_LTZ")) + z.captured(1));
  static const QRegularExpression ym(QStringLiteral("^INTERVAL YEAR(\\(\\d+\\))? TO MONTH$"));
  static const QRegularExpression ds(QStringLiteral("^INTERVAL DAY(\\(\\d+\\))? TO SECOND(\\(\\d+\\))?$"));
  if (ym.match(t).hasMatch()) return QStringLiteral("INTERVAL_YM");
  if (ds.match(t).hasMatch()) return QStringLiteral("INTERVAL_DS");
  return t;
}

void Server::Impl::exec(const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString m = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(m, sql.left(300)));
  }
}

// The view of a form over its table's columns of this release.
static QString formViewSql(const DictForm& f, const QStringList& present, const QString& table, int ver) {
  QStringList sel;
  if (f.columns.isEmpty()) {
    for (const QString& c : present) if (c != f.dropColumn) sel << q(c);
  } else {
    for (const QString& spec : f.columns) {
      const QStringList w = spec.split(u' ');
      // "NAME@since": a column the form shows from that release on
      const QString col = w[0].section(u'@', 0, 0);
      if (!present.contains(col) || w[0].section(u'@', 1).toInt() > ver) continue;
      sel << (w.size() > 1 ? q(col) + QStringLiteral(" AS ") + q(w[1]) : q(col));
    }
  }
  QString v = QStringLiteral("CREATE VIEW main.%1 AS SELECT %2 FROM main.%3").arg(q(f.name), sel.join(QStringLiteral(", ")), q(table));
  QStringList where;
  if (!f.userColumn.isEmpty()) where << QStringLiteral("%1 = kx_user()").arg(q(f.userColumn));
  if (!f.ifColumn.isEmpty()) where << QStringLiteral("%1 = %2").arg(q(f.ifColumn), lit(f.ifValue));
  // ALL_ views show what the session may see
  const QString seen = privs::viewFilter(f.name, present);
  if (!seen.isEmpty()) where << seen;
  if (!where.isEmpty()) v += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  return v;
}

void Server::Impl::createDictionary() {
  for (const DictTable& t : dictionary()) {
    if (t.since > ver) continue;
    QStringList cols, present;
    for (const DictColumn& c : t.columns) {
      if (c.since > ver) continue;
      cols << q(c.name) + u' ' + storeType(c.type) + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
      present << c.name;
    }
    exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(q(t.name), cols.join(QStringLiteral(", "))));
    if (!t.name.startsWith(QLatin1String("kx$"))) mainTables.insert(t.name);   // the server's own tables are no views of users
    for (const DictForm& f : t.forms) {
      if (f.since > ver) continue;
      exec(formViewSql(f, present, t.name, ver));
      mainTables.insert(f.name);
    }
  }
  ddl::dictionaryExtras(*this);
  exec(QStringLiteral("INSERT INTO DUAL VALUES ('X')"));
  // instance, version and database rows from the settings
  const bool v18 = ver >= 18000000;
  const bool v12 = ver >= 12010000;
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const QString shown = v18 ? settings.versionFull : settings.version;
  exec(QStringLiteral("INSERT INTO V$INSTANCE (INSTANCE_NUMBER, INSTANCE_NAME, HOST_NAME, VERSION, STARTUP_TIME, STATUS, DATABASE_STATUS, INSTANCE_ROLE%1) "
                      "VALUES (1, %2, %3, %4, %5, 'OPEN', 'ACTIVE', 'PRIMARY_INSTANCE'%6)")
           .arg(v18 ? QStringLiteral(", VERSION_LEGACY, VERSION_FULL") : QString(), lit(settings.instanceName), lit(settings.hostName),
                lit(settings.version), lit(now),
                v18 ? u", " + lit(settings.version) + u", " + lit(settings.versionFull) : QString()));
  // the release in the banner is the base version; from 18c the full one follows on a second line
  const QString banner = QStringLiteral("Oracle Database %1 Enterprise Edition Release %2 - Production")
                             .arg(settings.version.section(u'.', 0, 0) + (ver >= 18000000 ? QStringLiteral("c") : (ver >= 12000000 ? QStringLiteral("c") : QStringLiteral("g"))),
                                  settings.version);
  Q_UNUSED(shown);
  exec(QStringLiteral("INSERT INTO PRODUCT_COMPONENT_VERSION (PRODUCT, VERSION%1, STATUS) VALUES (%2, %3%4, 'Production')")
           .arg(v18 ? QStringLiteral(", VERSION_FULL") : QString(),
                lit(QStringLiteral("Oracle Database %1 Enterprise Edition ").arg(settings.version.section(u'.', 0, 0))),
                lit(settings.version), v18 ? u", " + lit(settings.versionFull) : QString()));
  exec(QStringLiteral("INSERT INTO PRODUCT_COMPONENT_VERSION (PRODUCT, VERSION%1, STATUS) VALUES ('PL/SQL ', %2%3, 'Production')")
           .arg(v18 ? QStringLiteral(", VERSION_FULL") : QString(), lit(settings.version), v18 ? u", " + lit(settings.versionFull) : QString()));
  if (v18) {
    exec(QStringLiteral("INSERT INTO V$VERSION (BANNER, BANNER_FULL, BANNER_LEGACY, CON_ID) VALUES (%1, %2, %1, 0)")
             .arg(lit(banner), lit(banner + QStringLiteral("\nVersion ") + settings.versionFull)));
  } else {
    // before 18c a row per component
    const QString& v = settings.version;
    for (const QString& row : {banner, QStringLiteral("PL/SQL Release %1 - Production").arg(v), QStringLiteral("CORE\t%1\tProduction").arg(v),
                               QStringLiteral("TNS for Linux: Version %1 - Production").arg(v), QStringLiteral("NLSRTL Version %1 - Production").arg(v)})
      exec(QStringLiteral("INSERT INTO V$VERSION (BANNER%1) VALUES (%2%3)").arg(v12 ? QStringLiteral(", CON_ID") : QString(), lit(row), v12 ? QStringLiteral(", 0") : QString()));
  }
  const bool cdb = v12 && settings.kind != DbKind::Ordinary;
  const qint64 dbid = 1234567890, pdbUid = 987654321;
  if (v12) {
    exec(QStringLiteral("INSERT INTO V$DATABASE (\"DBID\", \"NAME\", \"CREATED\", \"LOG_MODE\", \"OPEN_MODE\", \"DATABASE_ROLE\", \"DB_UNIQUE_NAME\", \"CDB\", \"CON_ID\", \"CON_DBID\") "
                        "VALUES (%1, %2, %3, 'NOARCHIVELOG', 'READ WRITE', 'PRIMARY', %2, %4, %5, %6)")
             .arg(dbid).arg(lit(settings.dbName), lit(now), cdb ? QStringLiteral("'YES'") : QStringLiteral("'NO'"))
             .arg(settings.kind == DbKind::Pluggable ? 3 : (cdb ? 1 : 0))
             .arg(settings.kind == DbKind::Pluggable ? pdbUid : dbid));
    if (cdb) {
      exec(QStringLiteral("INSERT INTO V$PDBS (\"CON_ID\", \"DBID\", \"CON_UID\", \"NAME\", \"OPEN_MODE\", \"RESTRICTED\") VALUES (3, %1, %1, %2, 'READ WRITE', 'NO')")
               .arg(pdbUid).arg(lit(settings.pdbName)));
    }
  } else {
    exec(QStringLiteral("INSERT INTO V$DATABASE (\"DBID\", \"NAME\", \"CREATED\", \"LOG_MODE\", \"OPEN_MODE\", \"DATABASE_ROLE\", \"DB_UNIQUE_NAME\") "
                        "VALUES (%1, %2, %3, 'NOARCHIVELOG', 'READ WRITE', 'PRIMARY', %2)").arg(dbid).arg(lit(settings.dbName), lit(now)));
  }
  exec(QStringLiteral("INSERT INTO NLS_DATABASE_PARAMETERS VALUES ('NLS_CHARACTERSET', %1), ('NLS_NCHAR_CHARACTERSET', %2), "
                      "('NLS_LANGUAGE', 'AMERICAN'), ('NLS_DATE_FORMAT', 'DD-MON-RR')").arg(lit(settings.charset), lit(settings.ncharset)));
  privs::seedDictionary(this);   // roles, their privileges, the DEFAULT profile, tablespaces, parameters
  instance::startInstance(this);
  exec(QStringLiteral("INSERT INTO DBA_ROLLBACK_SEGS (\"SEGMENT_NAME\", \"OWNER\", \"TABLESPACE_NAME\", \"SEGMENT_ID\", \"FILE_ID\", \"BLOCK_ID\", \"MIN_EXTENTS\", \"MAX_EXTENTS\", \"STATUS\", \"RELATIVE_FNO\") "
                      "VALUES ('SYSTEM', 'SYS', 'SYSTEM', 0, 1, 128, 1, 32765, 'ONLINE', 1)"));
  instance::rollbackSegmentsStart(this);
  instance::pluggableStart(this);
}

// A store made by an earlier version of the program lacks the views and
// columns added since: missing tables are made, tables widened, and their
// plain views made again. What changed kind (a table now a view) or carries
// triggers is left as it is; a step that fails leaves the store as it was.
void Server::Impl::upgradeDictionary() {
  auto kindOf = [this](const QString& name) {
    QString kind;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM main.sqlite_master WHERE name = ?1 AND type IN ('table', 'view')", -1, &st, nullptr) != SQLITE_OK) return kind;
    const QByteArray t = name.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) kind = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return kind;
  };
  auto rowsOf = [this](const char* sql, const QString& arg) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    const QByteArray t = arg.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  };
  for (const DictTable& t : dictionary()) {
    if (t.since > ver) continue;
    const QString kind = kindOf(t.name);
    if (kind == QLatin1String("view")) continue;
    try {
      const QStringList have = rowsOf("SELECT name FROM pragma_table_info(?1, 'main')", t.name);
      QStringList cols, present;
      bool changed = kind.isEmpty();
      for (const DictColumn& c : t.columns) {
        if (c.since > ver) continue;
        present << c.name;
        const QString def = q(c.name) + u' ' + storeType(c.type);
        cols << def + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
        if (!kind.isEmpty() && !have.contains(c.name)) {
          exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(q(t.name), def));
          changed = true;
        }
      }
      if (kind.isEmpty()) exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(q(t.name), cols.join(QStringLiteral(", "))));
      mainTables.insert(t.name);
      for (const DictForm& f : t.forms) {
        if (f.since > ver) continue;
        const QString formKind = kindOf(f.name);
        if (formKind == QLatin1String("table")) continue;
        mainTables.insert(f.name);
        if (!formKind.isEmpty()) {
          if (!changed || !rowsOf("SELECT name FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1", f.name).isEmpty()) continue;
          exec(QStringLiteral("DROP VIEW main.%1").arg(q(f.name)));
        }
        exec(formViewSql(f, present, t.name, ver));
      }
    } catch (const EDbError&) {
    }
  }
  // objects recorded before ORACLE_MAINTAINED was filled in
  if (ver >= 12010000) {
    try {
      exec(QStringLiteral("UPDATE main.DBA_OBJECTS SET ORACLE_MAINTAINED = CASE WHEN OWNER IN ('SYS', 'SYSTEM') THEN 'Y' ELSE 'N' END "
                          "WHERE ORACLE_MAINTAINED IS NULL"));
    } catch (const EDbError&) {
    }
  }
}

QString Server::Impl::schemaFile(const QString& owner) const {
  // names may hold any character: the file is named by the name's bytes
  return dir + QStringLiteral("/s_") + QString::fromLatin1(owner.toUtf8().toHex()) + QStringLiteral(".db");
}

void Server::Impl::ensureSchema(const QString& owner) {
  if (schemas.contains(owner)) return;
  // SQLite attaches at most 10 files to a connection
  if (schemaOrder.size() >= 10)
    throw EDbError(QStringLiteral("The stand-in server keeps at most 10 schemas with objects; %1 would be the 11th").arg(owner),
                   EDbError::Unsupported);
  simPrivateStoreFile(schemaFile(owner));
  exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(lit(schemaFile(owner)), q(owner)));
  exec(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(q(owner)));
  exec(QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(q(owner)));
  schemas.insert(owner);
  schemaOrder << owner;
}

sqlite3* Server::Impl::openConnection(FnData* fns) {
  sqlite3* c = nullptr;
  simPrivateStoreFile(dir + QStringLiteral("/main.db"));
  const QByteArray path = (dir + QStringLiteral("/main.db")).toUtf8();
  if (sqlite3_open_v2(path.constData(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    if (c) sqlite3_close_v2(c);
    throw EDbError(QStringLiteral("the stand-in server could not open its store"));
  }
  registerFunctions(c, fns);
  privs::registerFunctions(c, fns);
  ddl::registerDdlFunctions(c, fns);
  // a statement's own commit is not waited for on disk; a transaction's is
  // (store/txn.cpp sets FULL around it), which makes everything before it durable
  for (const char* p : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA case_sensitive_like = ON",
                        "PRAGMA foreign_keys = ON", "PRAGMA temp_store = MEMORY"}) {
    if (sqlite3_exec(c, p, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(c);
      throw EDbError(QStringLiteral("the stand-in server could not set up its store"));
    }
  }
  createPlanTable(c, ver);
  int attached = 0;
  attachMissing(c, attached);
  return c;
}

// Sessions attach schema files made after they connected before each call.
void Server::Impl::attachMissing(sqlite3* c, int& attached) {
  while (attached < schemaOrder.size()) {
    const QString& owner = schemaOrder[attached];
    const QString sql = QStringLiteral("ATTACH DATABASE %1 AS %2").arg(lit(schemaFile(owner)), q(owner));
    if (sqlite3_exec(c, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("the stand-in server could not open the schema %1").arg(owner));
    const QString sync = QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(q(owner));
    sqlite3_exec(c, sync.toUtf8().constData(), nullptr, nullptr, nullptr);
    ++attached;
  }
}

void Server::Impl::addObject(const QString& owner, const QString& name, const QString& type, const QString& status, const QString& subName) {
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const QString ts = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss"));
  // from 12.1 on: whether Oracle's own scripts made the object (its owner SYS or SYSTEM)
  const bool maintained = ver >= 12010000;
  exec(QStringLiteral("INSERT INTO DBA_OBJECTS (\"OWNER\", \"OBJECT_NAME\", \"SUBOBJECT_NAME\", \"OBJECT_ID\", \"DATA_OBJECT_ID\", \"OBJECT_TYPE\", \"CREATED\", \"LAST_DDL_TIME\", \"TIMESTAMP\", \"STATUS\", \"TEMPORARY\", \"GENERATED\", \"SECONDARY\"%9) "
                      "VALUES (%1, %2, %3, %4, %4, %5, %6, %6, %7, %8, 'N', 'N', 'N'%10)")
           .arg(lit(owner), lit(name), subName.isEmpty() ? QStringLiteral("NULL") : lit(subName))
           .arg(nextObjectId++)
           .arg(lit(type), lit(now), lit(ts), lit(status),
                maintained ? QStringLiteral(", \"ORACLE_MAINTAINED\"") : QString(),
                maintained ? QStringLiteral(", ") + lit(oracleMaintained(owner)) : QString()));
}

QString Server::Impl::userenv(const Ctx& cur, const QString& key) const {
  if (key == QLatin1String("SID")) return QString::number(cur.sid);
  if (key == QLatin1String("SESSION_USER") || key == QLatin1String("CURRENT_USER") || key == QLatin1String("CURRENT_SCHEMA") ||
      key == QLatin1String("PROXY_USER"))
    return key == QLatin1String("PROXY_USER") ? QString() : key == QLatin1String("CURRENT_SCHEMA") ? cur.schema : cur.user;
  if (key == QLatin1String("SESSION_USERID") || key == QLatin1String("CURRENT_USERID") || key == QLatin1String("CURRENT_SCHEMAID"))
    return QString::number(cur.userId);
  if (key == QLatin1String("DB_NAME") || key == QLatin1String("DB_UNIQUE_NAME")) return settings.dbName;
  if (key == QLatin1String("INSTANCE_NAME")) return settings.instanceName;
  if (key == QLatin1String("INSTANCE")) return QStringLiteral("1");
  if (key == QLatin1String("SERVER_HOST")) return settings.hostName;
  if (key == QLatin1String("HOST") || key == QLatin1String("TERMINAL")) return QStringLiteral("kxclient");
  if (key == QLatin1String("OS_USER")) return QStringLiteral("kx");
  if (key == QLatin1String("ISDBA")) return cur.sysdba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (key == QLatin1String("LANGUAGE")) return QStringLiteral("JAPANESE_JAPAN.") + settings.charset;
  if (key == QLatin1String("SESSIONID")) return QString::number(1000000 + cur.sid);
  if (key == QLatin1String("SERVICE_NAME")) return settings.kind == DbKind::Pluggable ? settings.pdbName.toLower() : settings.dbName.toLower();
  if (key == QLatin1String("CON_NAME")) {
    if (ver < 12010000) return {};
    return settings.kind == DbKind::Pluggable ? settings.pdbName : settings.kind == DbKind::Container ? QStringLiteral("CDB$ROOT") : settings.dbName;
  }
  if (key == QLatin1String("CON_ID")) return settings.kind == DbKind::Pluggable ? QStringLiteral("3") : settings.kind == DbKind::Container ? QStringLiteral("1") : QStringLiteral("0");
  if (key == QLatin1String("AUTHENTICATION_METHOD")) return QStringLiteral("PASSWORD");
  return {};
}

bool Server::Impl::nextval(const QString& owner, const QString& name, qint64& out, QString& err) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT LAST_NUMBER, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG FROM main.DBA_SEQUENCES WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2", -1, &st, nullptr);
  const QByteArray o = owner.toUtf8(), n = name.toUtf8();
  sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_ROW) {
    sqlite3_finalize(st);
    err = QStringLiteral("ORA-02289: sequence does not exist");
    return false;
  }
  const qint64 last = sqlite3_column_int64(st, 0);
  const qint64 inc = sqlite3_column_int64(st, 1);
  // bounds beyond 64 bits are as good as none here
  auto bound = [&](int col, qint64 none) {
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : none;
  };
  const qint64 minV = bound(2, std::numeric_limits<qint64>::min());
  const qint64 maxV = bound(3, std::numeric_limits<qint64>::max());
  const bool cycle = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4))) == QLatin1String("Y");
  sqlite3_finalize(st);
  const QString key = owner + u'.' + name;
  auto it = seqNext.find(key);
  qint64 v = it == seqNext.end() ? last : it->second;
  if (inc > 0 ? v > maxV : v < minV) {
    if (!cycle) {
      err = QStringLiteral("ORA-08004: sequence %1.NEXTVAL %2 and cannot be instantiated")
                .arg(name, inc > 0 ? QStringLiteral("exceeds MAXVALUE") : QStringLiteral("goes below MINVALUE"));
      return false;
    }
    v = inc > 0 ? minV : maxV;
  }
  // The high-water mark is kept before the number is handed out, on the
  // server's own connection as Oracle's recursive transaction keeps it, so a
  // statement rolled back does not take it back; when it cannot be written
  // (the dictionary file busy or failing) no number is given, else a later
  // run would hand it out again.
  const QString upd = QStringLiteral("UPDATE main.DBA_SEQUENCES SET LAST_NUMBER = %1 WHERE SEQUENCE_OWNER = %2 AND SEQUENCE_NAME = %3")
                          .arg(v + inc).arg(lit(owner), lit(name));
  const int rc = sqlite3_exec(db, upd.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    err = QStringLiteral("ORA-00604: error occurred at recursive SQL level 1\n") +
          (busy ? QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired")
                : QStringLiteral("ORA-03001: unimplemented feature: the stand-in server could not keep the sequence's high-water mark (%1)")
                      .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    return false;
  }
  out = v;
  seqNext[key] = v + inc;
  return true;
}

void Server::Impl::addLog(LoggedStatement l) {
  // a password bound to a call (password => :pw) is as secret as one written in it
  static const QRegularExpression boundPassword(QStringLiteral("\\bPASSWORD\\s*=>\\s*:(\\w+)"), QRegularExpression::CaseInsensitiveOption);
  if (!l.binds.empty() && l.sql.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive))
    for (auto it = boundPassword.globalMatch(l.sql); it.hasNext();) {
      const QString name = it.next().captured(1);
      for (auto& b : l.binds)
        if (b.first.compare(name, Qt::CaseInsensitive) == 0) b.second = QStringLiteral("********");
    }
  // the same statements come again and again: their masked text is kept
  const auto masked = maskedTexts.constFind(l.sql);
  if (masked != maskedTexts.constEnd()) {
    l.sql = *masked;
  } else {
    if (maskedTexts.size() >= 256) maskedTexts.clear();
    const QString m = maskPasswords(l.sql);
    maskedTexts.insert(l.sql, m);
    l.sql = m;
  }
  log.push_back(std::move(l));
  logIds.push_back(nextLogId++);
  const size_t limit = size_t(std::max(1, settings.statementLogLimit));
  while (log.size() > limit) {
    log.pop_front();
    logIds.pop_front();
  }
}

// A store made by an earlier run: users, schemas and counters come back
// from it; sessions of that run are gone.
void Server::Impl::reopen() {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT NAME, PASSWORD, DBA, SYSDBA, ID FROM main.\"kx$users\" ORDER BY ID", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    UserDef u;
    u.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    u.password = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    u.dba = sqlite3_column_int(st, 2) != 0;
    u.sysdba = sqlite3_column_int(st, 3) != 0;
    users[u.name] = u;
    userIds[u.name] = sqlite3_column_int(st, 4);
  }
  sqlite3_finalize(st);
  QStringList owners;
  sqlite3_prepare_v2(db, "SELECT NAME FROM main.\"kx$users\" ORDER BY ID", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) owners << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const QString& o : owners) ensureSchema(o);
  sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view')", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (!t.startsWith(QLatin1String("kx$"))) mainTables.insert(t);
  }
  sqlite3_finalize(st);
  upgradeDictionary();
  pkg::seedDictionary(*this);   // packages a store of an older program lacks
  findExactNumbers();
  sqlite3_prepare_v2(db, "SELECT MAX(OBJECT_ID) FROM main.DBA_OBJECTS", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) nextObjectId = std::max<qint64>(nextObjectId, sqlite3_column_int64(st, 0) + 1000);
  sqlite3_finalize(st);
  exec(QStringLiteral("DELETE FROM main.V$SESSION"));
  instance::startInstance(this);
  instance::rollbackSegmentsStart(this);   // a store of an older program lacks SYSTEM's segment rows
  instance::pluggableStart(this);
}

// A reopened store may hold NUMBER values only the exact form keeps (a BLOB
// in a NUMBER column): then statements compare and sort numbers exactly.
void Server::Impl::findExactNumbers() {
  std::map<std::pair<QString, QString>, QStringList> columns;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM main.DBA_TAB_COLUMNS WHERE DATA_TYPE = 'NUMBER'", -1, &st, nullptr) == SQLITE_OK) {
    auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
    while (sqlite3_step(st) == SQLITE_ROW) columns[{txt(0), txt(1)}] << txt(2);
  }
  sqlite3_finalize(st);
  for (const auto& [table, cols] : columns) {
    if (exactNumbers) break;
    if (!schemas.contains(table.first) || !hasTable(table.first, table.second)) continue;
    QStringList conds;
    for (const QString& c : cols) conds << QStringLiteral("typeof(%1) = 'blob'").arg(q(c));
    const QString sql = QStringLiteral("SELECT 1 FROM %1.%2 WHERE %3 LIMIT 1").arg(q(table.first), q(table.second), conds.join(QStringLiteral(" OR ")));
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) exactNumbers = true;
    sqlite3_finalize(st);
  }
}

bool Server::Impl::hasTable(const QString& owner, const QString& table) {
  if (!schemas.contains(owner)) return false;
  sqlite3_stmt*& st = hasTableStmts[owner];
  if (!st) {
    const QString sql = QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE name = ?1").arg(q(owner));
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      st = nullptr;
      return false;
    }
  }
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  // reset at once: a statement left stepped would hold the connection's read transaction
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return found;
}

QString Server::Impl::ownerOf(const QString& name, QString& table, const QString& schema) {
  table = name;
  if (hasTable(schema, name)) return schema;
  // private synonym first, then public
  for (const QString& owner : {schema, QStringLiteral("PUBLIC")}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL", -1, &st, nullptr);
    const QByteArray o = owner.toUtf8(), n = name.toUtf8();
    sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const QString to = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      sqlite3_finalize(st);
      return to;
    }
    sqlite3_finalize(st);
  }
  return {};
}

const Server::Impl::Script* Server::Impl::matchScript(const QString& sql) {
  for (size_t i = 0; i < scripts.size(); ++i) {
    Script& s = scripts[i];
    if (!s.re.match(sql).hasMatch()) continue;
    if (s.times > 0 && --s.times == 0) {
      // used up: hand out a copy kept alive in a static slot
      static thread_local Script last;
      last = s;
      scripts.erase(scripts.begin() + long(i));
      return &last;
    }
    return &s;
  }
  return nullptr;
}

// ---------------------------------------------------------------- Server

Server::Server(const ServerSettings& s) : d(new Impl) {
  // Statements run on the server's worker thread, whose heap glibc trims as
  // soon as a large sort or group has freed its memory: the next statement
  // faults every page in again (about a fifth of a GROUP BY over a million
  // rows went to the kernel). The heap keeps what it has up to 64 MiB. (Large
  // blocks still get maps of their own: served from the heap, a million
  // fetched rows took a fifth more memory.)
  static std::once_flag heapSet;
  std::call_once(heapSet, [] { mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024); });
  d->settings = s;
  d->ver = s.versionNumber();
  d->serverFns.srv = d.get();
  d->serverFns.ctx.user = QStringLiteral("SYS");
  d->serverFns.ctx.schema = QStringLiteral("SYS");
  bool existing = false;
  if (s.storeFolder.isEmpty()) {
    // a RAM-backed folder when there is one: tests make many servers
    const QString shm = QStringLiteral("/dev/shm");
    const QFileInfo fi(shm);
    const QString base = fi.isDir() && fi.isWritable() ? shm : QDir::tempPath();
    // a killed or aborted process never removes its scratch store, which
    // would hold RAM until the machine restarts: the next process does
    static std::once_flag swept;
    std::call_once(swept, [&] { store::removeAbandonedScratch(base, QStringLiteral("kxsim-*")); });
    d->tmp = std::make_unique<QTemporaryDir>(base + QStringLiteral("/kxsim-XXXXXX"));
    if (!d->tmp->isValid()) throw EDbError(QStringLiteral("the stand-in server could not make its store folder"));
    d->dir = d->tmp->path();
    // held while this server lives, so the sweep above knows it is in use
    d->folderLock = store::holdFolder(d->dir);
  } else {
    d->dir = s.storeFolder;
    if (!QDir().mkpath(d->dir)) throw EDbError(QStringLiteral("the stand-in server could not make its store folder %1").arg(d->dir));
    // The user's own data: nobody else reads it.
    QFile::setPermissions(d->dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // one program at a time on a store: two would hand out the same numbers
    d->folderLock = store::holdFolder(d->dir);
    if (d->folderLock < 0) throw EDbError(store::storeInUseText(d->dir));
    const QString mainFile = d->dir + QStringLiteral("/main.db");
    existing = QFileInfo::exists(mainFile);
    if (existing) {
      int layout = 0;
      QString reason;
      // a store that cannot be read, or of another build, stays as it is and the user is told
      if (!store::readLayout(mainFile, layout, reason, kSimStoreLayout)) throw EDbError(store::damagedStoreText(d->dir, mainFile, reason));
      if (layout == store::incompleteLayout(kSimStoreLayout)) {
        // a first creation that never finished holds nothing of the user's: made again
        store::removeStoreFiles(d->dir);
        existing = false;
      } else if (layout != kSimStoreLayout) {
        throw EDbError(store::otherLayoutText(d->dir, layout));
      }
    }
  }
  try {
    d->db = d->openConnection(&d->serverFns);
    // a new store says it is half made before anything else is written
    if (!existing)
      d->exec(QStringLiteral("PRAGMA main.user_version = %1").arg(s.storeFolder.isEmpty() ? kSimStoreLayout : store::incompleteLayout(kSimStoreLayout)));
    // transactions that changed several schema files are recorded here as they commit
    d->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$committed\" (XID INTEGER PRIMARY KEY)"));
    if (existing) {
      d->reopen();
      // a DDL statement the crash cut between the store's files is undone;
      // what transactions left open when the program stopped is written back
      store::recoverDdl(d.get());
      store::recoverStore(d.get());
      d->reopened = true;
      if (d->users.count(QStringLiteral("SYS"))) d->users[QStringLiteral("SYS")].password = simPasswordVerifier(s.sysPassword, s.caseSensitiveLogon);
      return;
    }
  } catch (const EDbError& e) {
    for (auto& [owner, st] : d->hasTableStmts) sqlite3_finalize(st);
    d->hasTableStmts.clear();
    if (d->db) sqlite3_close_v2(d->db);
    d->db = nullptr;
    if (s.storeFolder.isEmpty()) throw;
    throw EDbError(store::damagedStoreText(d->dir, d->dir, e.message()));
  }
  d->exec(QStringLiteral("CREATE TABLE main.\"kx$users\" (NAME TEXT PRIMARY KEY, PASSWORD TEXT, DBA INTEGER, SYSDBA INTEGER, ID INTEGER)"));
  d->exec(QStringLiteral("BEGIN"));
  d->createDictionary();
  pkg::seedDictionary(*d);   // the built-in packages as SYS objects
  d->exec(QStringLiteral("COMMIT"));
  UserDef sys;
  sys.name = QStringLiteral("SYS");
  sys.dba = true;
  sys.sysdba = true;
  sys.defaultTablespace = QStringLiteral("SYSTEM");
  addUser(sys);
  // SYS's password is the setting's, never kept in the store
  d->users[QStringLiteral("SYS")].password = simPasswordVerifier(s.sysPassword, s.caseSensitiveLogon);
  d->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = NULL WHERE NAME = 'SYS'"));
}

Server::~Server() {
  if (d->db) {
    for (auto& [owner, st] : d->hasTableStmts) sqlite3_finalize(st);
    d->hasTableStmts.clear();
    sqlite3_close_v2(d->db);
  }
}

Server::Impl::~Impl() { store::releaseFolder(folderLock); }

void Server::markStoreComplete() {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->exec(QStringLiteral("PRAGMA main.user_version = %1").arg(kSimStoreLayout));
}

const ServerSettings& Server::settings() const { return d->settings; }

bool Server::reopened() const { return d->reopened; }

QString Server::setAsideFolder() const { return d->setAside; }

void Server::addUser(const UserDef& u) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  const QString name = u.name;
  // the server keeps a verifier of the password, never the password
  const QString verifier = simPasswordVerifier(u.password, d->settings.caseSensitiveLogon);
  if (d->users.count(name)) {
    d->users[name] = u;
    d->users[name].password = verifier;
    d->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = %1, DBA = %2, SYSDBA = %3 WHERE NAME = %4")
                .arg(verifier.isEmpty() ? QStringLiteral("NULL") : lit(verifier))
                .arg(u.dba ? 1 : 0).arg(u.sysdba ? 1 : 0).arg(lit(name)));
    return;
  }
  d->users[name] = u;
  d->users[name].password = verifier;
  const int id = int(d->userIds.size()) + (name == QLatin1String("SYS") ? 0 : 100);
  d->userIds[name] = id;
  d->ensureSchema(name);
  d->exec(QStringLiteral("INSERT INTO main.\"kx$users\" VALUES (%1, %2, %3, %4, %5)")
              .arg(lit(name), verifier.isEmpty() ? QStringLiteral("NULL") : lit(verifier))
              .arg(u.dba ? 1 : 0).arg(u.sysdba ? 1 : 0).arg(id));
  privs::addUserRow(d.get(), u, id);
  grantRole(name, QStringLiteral("CONNECT"));
  grantRole(name, QStringLiteral("RESOURCE"));
  if (u.dba) grantRole(name, QStringLiteral("DBA"), true);
}

void Server::grantSystemPrivilege(const QString& grantee, const QString& privilege) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->exec(QStringLiteral("INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION) SELECT %1, %2, 'NO' WHERE NOT EXISTS "
                         "(SELECT 1 FROM main.DBA_SYS_PRIVS WHERE GRANTEE = %1 AND PRIVILEGE = %2)")
              .arg(lit(grantee), lit(privilege)));
  privs::grantsChanged(d.get());
}

void Server::grantRole(const QString& user, const QString& role, bool adminOption) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->exec(QStringLiteral("INSERT INTO DBA_ROLE_PRIVS (\"GRANTEE\", \"GRANTED_ROLE\", \"ADMIN_OPTION\", \"DEFAULT_ROLE\") VALUES (%1, %2, %3, 'YES')")
              .arg(lit(user), lit(role), adminOption ? QStringLiteral("'YES'") : QStringLiteral("'NO'")));
  // The role is what opens the DBA_ views, however it was granted.
  if (role.compare(QLatin1String("DBA"), Qt::CaseInsensitive) == 0 && d->users.count(user.toUpper()))
    d->users[user.toUpper()].dba = true;
  privs::grantsChanged(d.get());
}

struct TypeInfo {
  QString dataType;
  int length = 0, precision = -1, scale = -1, charLength = 0;
  QString charUsed;
};

static TypeInfo typeInfo(const QString& decl) {
  static const QRegularExpression re(QStringLiteral("^\\s*([A-Z_][A-Z0-9_]*(?:\\s+[A-Z_][A-Z0-9_]*)*)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+))?\\s*(BYTE|CHAR)?\\s*\\))?\\s*(.*)$"));
  const auto m = re.match(decl.toUpper());
  TypeInfo t;
  QString base = m.captured(1).trimmed();
  const int n1 = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
  const int n2 = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
  const bool chars = m.captured(4) == QLatin1String("CHAR");
  QString rest = m.captured(5).trimmed();
  if (base.startsWith(QLatin1String("TIMESTAMP "))) {  // "TIMESTAMP WITH TIME ZONE" without a precision
    rest = QString(base.mid(10) + u' ' + rest).trimmed();
    base = QStringLiteral("TIMESTAMP");
  }
  t.dataType = base;
  if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")) {
    if (base == QLatin1String("VARCHAR")) t.dataType = QStringLiteral("VARCHAR2");
    const int n = n1 < 0 ? 1 : n1;
    t.length = chars ? n * 4 : n;
    t.charLength = n;
    t.charUsed = chars ? QStringLiteral("C") : QStringLiteral("B");
  } else if (base == QLatin1String("NVARCHAR2") || base == QLatin1String("NCHAR")) {
    const int n = n1 < 0 ? 1 : n1;
    t.length = n * 2;
    t.charLength = n;
    t.charUsed = QStringLiteral("C");
  } else if (base == QLatin1String("NUMBER") || base == QLatin1String("INTEGER") || base == QLatin1String("INT")) {
    t.dataType = QStringLiteral("NUMBER");
    t.length = 22;
    if (base != QLatin1String("NUMBER")) { t.scale = 0; }
    if (n1 >= 0) { t.precision = n1; t.scale = n2 < 0 ? 0 : n2; }
  } else if (base == QLatin1String("FLOAT")) {
    t.length = 22; t.precision = n1 < 0 ? 126 : n1;
  } else if (base == QLatin1String("DATE")) {
    t.length = 7;
  } else if (base.startsWith(QLatin1String("TIMESTAMP"))) {
    t.dataType = QStringLiteral("TIMESTAMP(%1)%2").arg(n1 < 0 ? 6 : n1).arg(rest.isEmpty() ? QString() : u' ' + rest);
    t.length = rest.isEmpty() ? 11 : 13;
    t.scale = n1 < 0 ? 6 : n1;
  } else if (base == QLatin1String("RAW")) {
    t.length = n1 < 0 ? 1 : n1;
  } else if (base == QLatin1String("CLOB") || base == QLatin1String("BLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("BFILE")) {
    t.length = 4000;
  } else if (base == QLatin1String("LONG") || base == QLatin1String("LONG RAW")) {
    t.length = 0;
  } else if (base == QLatin1String("BINARY_FLOAT")) {
    t.length = 4;
  } else if (base == QLatin1String("BINARY_DOUBLE")) {
    t.length = 8;
  } else {
    t.length = n1 < 0 ? 0 : n1;
  }
  return t;
}

void Server::addTable(const TableDef& t) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  if (!d->users.count(t.owner)) throw EDbError(QStringLiteral("stand-in: no user %1 for table %2").arg(t.owner, t.name));
  d->ensureSchema(t.owner);
  QStringList cols;
  for (const ColumnDef& c : t.columns)
    cols << q(c.name) + u' ' + storeType(c.type) + (c.nullable ? QString() : QStringLiteral(" NOT NULL")) +
                (c.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultValue);
  QStringList qk;
  for (const QString& k : t.primaryKey) qk << q(k);
  if (!qk.isEmpty()) cols << QStringLiteral("PRIMARY KEY (%1)").arg(qk.join(QStringLiteral(", ")));
  for (const IndexDef& u : t.uniques) {
    QStringList uc;
    for (const QString& k : u.columns) uc << q(k);
    cols << QStringLiteral("UNIQUE (%1)").arg(uc.join(QStringLiteral(", ")));
  }
  for (const ForeignKeyDef& f : t.foreignKeys) {
    QStringList fc;
    for (const QString& k : f.columns) fc << q(k);
    // a reference within one schema can be enforced by the store
    if (f.refOwner == t.owner) {
      // the referenced key's columns
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(d->db, "SELECT COLUMN_NAME FROM main.DBA_CONS_COLUMNS WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2 ORDER BY POSITION", -1, &st, nullptr);
      const QByteArray o = f.refOwner.toUtf8(), n = f.refConstraint.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
      QStringList rc;
      while (sqlite3_step(st) == SQLITE_ROW) rc << q(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
      sqlite3_finalize(st);
      if (rc.size() == fc.size())
        cols << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)").arg(fc.join(QStringLiteral(", ")), q(f.refTable), rc.join(QStringLiteral(", ")));
    }
  }
  for (const CheckDef& c : t.checks) cols << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(q(c.name), c.condition);
  d->exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(q(t.owner), q(t.name), cols.join(QStringLiteral(", "))));
  d->addObject(t.owner, t.name, QStringLiteral("TABLE"));
  d->exec(QStringLiteral("INSERT INTO DBA_TABLES (OWNER, TABLE_NAME, TABLESPACE_NAME, STATUS, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, LOGGING, BACKED_UP, "
                         "NUM_ROWS, AVG_ROW_LEN, DEGREE, INSTANCES, CACHE, TABLE_LOCK, PARTITIONED, IOT_TYPE, TEMPORARY, SECONDARY, NESTED, BUFFER_POOL, "
                         "ROW_MOVEMENT, MONITORING, DEPENDENCIES, COMPRESSION%1%2) VALUES (%3, %4, %5, 'VALID', 10, 40, 1, 255, 'YES', 'N', %6, 40, '         1', '         1', '    N', "
                         "'ENABLED', 'NO', NULL, 'N', 'N', 'NO', 'DEFAULT', 'DISABLED', 'YES', 'DISABLED', 'DISABLED'%7%8)")
              .arg(d->ver >= 10000000 ? QStringLiteral(", DROPPED") : QString(), d->ver >= 12010002 ? QStringLiteral(", INMEMORY") : QString(),
                   lit(t.owner), lit(t.name), lit(t.tablespace))
              .arg(t.rows.size())
              .arg(d->ver >= 10000000 ? QStringLiteral(", 'NO'") : QString(), d->ver >= 12010002 ? QStringLiteral(", 'DISABLED'") : QString()));
  d->exec(QStringLiteral("INSERT INTO DBA_TAB_COMMENTS (\"OWNER\", \"TABLE_NAME\", \"TABLE_TYPE\", \"COMMENTS\") VALUES (%1, %2, 'TABLE', %3)")
              .arg(lit(t.owner), lit(t.name), t.comment.isEmpty() ? QStringLiteral("NULL") : lit(t.comment)));
  int id = 1;
  for (const ColumnDef& c : t.columns) {
    const TypeInfo ti = typeInfo(c.type);
    d->exec(QStringLiteral("INSERT INTO DBA_TAB_COLUMNS (OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, "
                           "DEFAULT_LENGTH, DATA_DEFAULT, CHAR_LENGTH, CHAR_USED, CHAR_COL_DECL_LENGTH) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
                .arg(lit(t.owner), lit(t.name), lit(c.name), lit(ti.dataType))
                .arg(ti.length)
                .arg(ti.precision < 0 ? QStringLiteral("NULL") : QString::number(ti.precision))
                .arg(ti.scale < 0 ? QStringLiteral("NULL") : QString::number(ti.scale))
                .arg(c.nullable ? QStringLiteral("'Y'") : QStringLiteral("'N'"))
                .arg(id++)
                .arg(c.defaultValue.isEmpty() ? QStringLiteral("NULL") : QString::number(c.defaultValue.size()),
                     c.defaultValue.isEmpty() ? QStringLiteral("NULL") : lit(c.defaultValue))
                .arg(ti.charLength)
                .arg(ti.charUsed.isEmpty() ? QStringLiteral("NULL") : lit(ti.charUsed),
                     ti.charUsed.isEmpty() ? QStringLiteral("NULL") : QString::number(ti.length)));
    d->exec(QStringLiteral("INSERT INTO DBA_COL_COMMENTS (\"OWNER\", \"TABLE_NAME\", \"COLUMN_NAME\", \"COMMENTS\") VALUES (%1, %2, %3, %4)")
                .arg(lit(t.owner), lit(t.name), lit(c.name), c.comment.isEmpty() ? QStringLiteral("NULL") : lit(c.comment)));
    if (!c.nullable) {
      // NOT NULL constraints are check constraints named by the system
      const QString cn = QStringLiteral("SYS_C%1").arg(d->nextObjectId++, 7, 10, QLatin1Char('0'));
      d->exec(QStringLiteral("INSERT INTO DBA_CONSTRAINTS (\"OWNER\", \"CONSTRAINT_NAME\", \"CONSTRAINT_TYPE\", \"TABLE_NAME\", \"SEARCH_CONDITION\", \"STATUS\", \"DEFERRABLE\", \"DEFERRED\", \"VALIDATED\", \"GENERATED\") "
                             "VALUES (%1, %2, 'C', %3, %4, 'ENABLED', 'NOT DEFERRABLE', 'IMMEDIATE', 'VALIDATED', 'GENERATED NAME')")
                  .arg(lit(t.owner), lit(cn), lit(t.name), lit(q(c.name) + QStringLiteral(" IS NOT NULL"))));
      d->exec(QStringLiteral("INSERT INTO DBA_CONS_COLUMNS VALUES (%1, %2, %3, %4, NULL)").arg(lit(t.owner), lit(cn), lit(t.name), lit(c.name)));
    }
  }
  auto addIndex = [&](const IndexDef& ix) {
    d->addObject(t.owner, ix.name, QStringLiteral("INDEX"));
    d->exec(QStringLiteral("INSERT INTO DBA_INDEXES (OWNER, INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, COMPRESSION, TABLESPACE_NAME, "
                           "INI_TRANS, MAX_TRANS, PCT_FREE, LOGGING, STATUS, DEGREE, INSTANCES, PARTITIONED, TEMPORARY, GENERATED, SECONDARY, BUFFER_POOL%1) "
                           "VALUES (%2, %3, 'NORMAL', %2, %4, 'TABLE', %5, 'DISABLED', %6, 2, 255, 10, 'YES', 'VALID', '1', '1', 'NO', 'N', 'N', 'N', 'DEFAULT'%7)")
                .arg(d->ver >= 11010000 ? QStringLiteral(", VISIBILITY") : QString(), lit(t.owner), lit(ix.name), lit(t.name),
                     ix.unique ? QStringLiteral("'UNIQUE'") : QStringLiteral("'NONUNIQUE'"), lit(t.tablespace),
                     d->ver >= 11010000 ? QStringLiteral(", 'VISIBLE'") : QString()));
    int pos = 1;
    for (const QString& c : ix.columns)
      d->exec(QStringLiteral("INSERT INTO DBA_IND_COLUMNS (\"INDEX_OWNER\", \"INDEX_NAME\", \"TABLE_OWNER\", \"TABLE_NAME\", \"COLUMN_NAME\", \"COLUMN_POSITION\", \"COLUMN_LENGTH\", \"DESCEND\") "
                             "VALUES (%1, %2, %1, %3, %4, %5, 22, 'ASC')").arg(lit(t.owner), lit(ix.name), lit(t.name), lit(c)).arg(pos++));
    if (!ix.unique || true) {
      QStringList ic;
      for (const QString& c : ix.columns) ic << q(c);
      d->exec(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)").arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), q(t.owner), q(ix.name), q(t.name), ic.join(QStringLiteral(", "))));
    }
  };
  auto addCons = [&](const QString& name, const QString& type, const QStringList& columns, const QString& rOwner, const QString& rName,
                     const QString& cond, const QString& delRule) {
    d->exec(QStringLiteral("INSERT INTO DBA_CONSTRAINTS (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, "
                           "STATUS, \"DEFERRABLE\", \"DEFERRED\", VALIDATED, \"GENERATED\", INDEX_OWNER, INDEX_NAME) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 'ENABLED', "
                           "'NOT DEFERRABLE', 'IMMEDIATE', 'VALIDATED', 'USER NAME', %9, %10)")
                .arg(lit(t.owner), lit(name), lit(type), lit(t.name), cond.isEmpty() ? QStringLiteral("NULL") : lit(cond),
                     rOwner.isEmpty() ? QStringLiteral("NULL") : lit(rOwner), rName.isEmpty() ? QStringLiteral("NULL") : lit(rName),
                     delRule.isEmpty() ? QStringLiteral("NULL") : lit(delRule))
                .arg(type == QLatin1String("P") || type == QLatin1String("U") ? lit(t.owner) : QStringLiteral("NULL"),
                     type == QLatin1String("P") || type == QLatin1String("U") ? lit(name) : QStringLiteral("NULL")));
    int pos = 1;
    for (const QString& c : columns)
      d->exec(QStringLiteral("INSERT INTO DBA_CONS_COLUMNS VALUES (%1, %2, %3, %4, %5)").arg(lit(t.owner), lit(name), lit(t.name), lit(c)).arg(pos++));
  };
  if (!t.primaryKey.isEmpty()) {
    const QString pk = t.pkName.isEmpty() ? QStringLiteral("PK_") + t.name : t.pkName;
    addCons(pk, QStringLiteral("P"), t.primaryKey, {}, {}, {}, {});
    addIndex(IndexDef{pk, t.primaryKey, true});
  }
  for (const IndexDef& u : t.uniques) {
    addCons(u.name, QStringLiteral("U"), u.columns, {}, {}, {}, {});
    addIndex(IndexDef{u.name, u.columns, true});
  }
  for (const ForeignKeyDef& f : t.foreignKeys) addCons(f.name, QStringLiteral("R"), f.columns, f.refOwner, f.refConstraint, {}, f.deleteRule);
  for (const CheckDef& c : t.checks) addCons(c.name, QStringLiteral("C"), {}, {}, {}, c.condition, {});
  for (const IndexDef& ix : t.indexes) addIndex(ix);
  // rows
  if (!t.rows.empty()) {
    QStringList ph;
    for (size_t i = 0; i < t.columns.size(); ++i) ph << QStringLiteral("?%1").arg(i + 1);
    const QString ins = QStringLiteral("INSERT INTO %1.%2 VALUES (%3)").arg(q(t.owner), q(t.name), ph.join(QStringLiteral(", ")));
    struct Batch {
      sqlite3* db;
      bool on;
      explicit Batch(sqlite3* c) : db(c), on(sqlite3_get_autocommit(c) != 0) { if (on) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); }
      ~Batch() { if (on) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } batch(d->db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, ins.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in: %1").arg(QString::fromUtf8(sqlite3_errmsg(d->db))));
    for (const QVariantList& r : t.rows) {
      sqlite3_reset(st);
      for (int i = 0; i < int(t.columns.size()); ++i) {
        const QVariant v = r.value(i);
        if (!v.isValid() || v.isNull()) sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) { const QByteArray b = v.toByteArray(); sqlite3_bind_blob(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT); }
        else if (v.typeId() == QMetaType::QDateTime) { const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8(); sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT); }
        else { const QByteArray b = v.toString().toUtf8(); sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT); }
      }
      if (sqlite3_step(st) != SQLITE_DONE) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(d->db));
        sqlite3_finalize(st);
        throw EDbError(QStringLiteral("stand-in: row of %1.%2: %3").arg(t.owner, t.name, m));
      }
    }
    sqlite3_finalize(st);
  }
}

void Server::addView(const QString& owner, const QString& name, const QString& selectText, const QString& comment) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, QStringLiteral("VIEW"));
  d->exec(QStringLiteral("INSERT INTO DBA_VIEWS (\"OWNER\", \"VIEW_NAME\", \"TEXT_LENGTH\", \"TEXT\") VALUES (%1, %2, %3, %4)")
              .arg(lit(owner), lit(name)).arg(selectText.size()).arg(lit(selectText)));
  d->exec(QStringLiteral("INSERT INTO DBA_TAB_COMMENTS (\"OWNER\", \"TABLE_NAME\", \"TABLE_TYPE\", \"COMMENTS\") VALUES (%1, %2, 'VIEW', %3)")
              .arg(lit(owner), lit(name), comment.isEmpty() ? QStringLiteral("NULL") : lit(comment)));
  // the view itself, in the owner's schema, translated like any query
  DialectContext ctx;
  ctx.user = owner;
  ctx.isDictionary = [this](const QString& n) { return d->mainTables.contains(n); };
  ctx.resolve = [this, owner](const QString& n, QString& table) {
    table = n;
    return d->hasTable(owner, n) ? owner : QString();
  };
  ctx.keptSql = true;
  const Translated tr = translate(selectText, ctx);
  d->exec(QStringLiteral("CREATE VIEW %1.%2 AS %3").arg(q(owner), q(name), tr.sql));
  // Its columns as the dictionary describes them: each as the owner's table
  // column of that name it selects.
  // read through a temporary view: a view stored in the owner's schema cannot
  // name the dictionary's tables (DUAL), a temporary one can
  d->exec(QStringLiteral("DROP VIEW IF EXISTS temp.\"kx$addview\""));
  d->exec(QStringLiteral("CREATE TEMP VIEW \"kx$addview\" AS %1").arg(tr.sql));
  d->exec(QStringLiteral("INSERT INTO DBA_TAB_COLUMNS (OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
                         "NULLABLE, COLUMN_ID, CHAR_LENGTH, CHAR_USED, CHAR_COL_DECL_LENGTH) "
                         "SELECT %1, %2, v.name, c.DATA_TYPE, c.DATA_LENGTH, c.DATA_PRECISION, c.DATA_SCALE, c.NULLABLE, v.cid + 1, "
                         "c.CHAR_LENGTH, c.CHAR_USED, c.CHAR_COL_DECL_LENGTH FROM pragma_table_info('kx$addview', 'temp') v JOIN DBA_TAB_COLUMNS c "
                         "ON c.OWNER = %1 AND c.COLUMN_NAME = v.name AND c.TABLE_NAME = (SELECT MIN(x.TABLE_NAME) FROM DBA_TAB_COLUMNS x "
                         "WHERE x.OWNER = %1 AND x.COLUMN_NAME = v.name AND x.TABLE_NAME <> %2)")
              .arg(lit(owner), lit(name)));
  d->exec(QStringLiteral("DROP VIEW temp.\"kx$addview\""));
  d->exec(QStringLiteral("INSERT INTO DBA_COL_COMMENTS (\"OWNER\", \"TABLE_NAME\", \"COLUMN_NAME\") "
                         "SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM DBA_TAB_COLUMNS WHERE OWNER = %1 AND TABLE_NAME = %2")
              .arg(lit(owner), lit(name)));
  instance::viewDependencies(d.get(), owner, name, selectText);
}

void Server::addSequence(const QString& owner, const QString& name, qint64 minValue, const QString& maxValue, qint64 incrementBy,
                         qint64 lastNumber, bool cycle, bool order, qint64 cache) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, QStringLiteral("SEQUENCE"));
  d->exec(QStringLiteral("INSERT INTO DBA_SEQUENCES (\"SEQUENCE_OWNER\", \"SEQUENCE_NAME\", \"MIN_VALUE\", \"MAX_VALUE\", \"INCREMENT_BY\", \"CYCLE_FLAG\", \"ORDER_FLAG\", \"CACHE_SIZE\", \"LAST_NUMBER\") "
                         "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
              .arg(lit(owner), lit(name)).arg(minValue)
              // beyond 64 bits the digits are kept as they are: a NUMBER column would round them
              .arg([&] { bool ok = false; maxValue.toLongLong(&ok); return ok ? maxValue : QStringLiteral("CAST(%1 AS BLOB)").arg(lit(maxValue)); }())
              .arg(incrementBy)
              .arg(cycle ? QStringLiteral("'Y'") : QStringLiteral("'N'"), order ? QStringLiteral("'Y'") : QStringLiteral("'N'"))
              .arg(cache).arg(lastNumber));
}

void Server::addSynonym(const QString& owner, const QString& name, const QString& tableOwner, const QString& tableName, const QString& dbLink) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, QStringLiteral("SYNONYM"));
  d->exec(QStringLiteral("INSERT INTO DBA_SYNONYMS (\"OWNER\", \"SYNONYM_NAME\", \"TABLE_OWNER\", \"TABLE_NAME\", \"DB_LINK\") VALUES (%1, %2, %3, %4, %5)")
              .arg(lit(owner), lit(name), lit(tableOwner), lit(tableName), dbLink.isEmpty() ? QStringLiteral("NULL") : lit(dbLink)));
  if (dbLink.isEmpty()) instance::synonymDependency(d.get(), owner, name, tableOwner, tableName);
}

void Server::addSource(const QString& owner, const QString& name, const QString& type, const QString& text, bool valid) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, type, valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
  const QStringList lines = text.split(u'\n');
  for (int i = 0; i < lines.size(); ++i)
    d->exec(QStringLiteral("INSERT INTO DBA_SOURCE (\"OWNER\", \"NAME\", \"TYPE\", \"LINE\", \"TEXT\") VALUES (%1, %2, %3, %4, %5)")
                .arg(lit(owner), lit(name), lit(type)).arg(i + 1).arg(lit(lines[i] + (i + 1 < lines.size() ? QStringLiteral("\n") : QString()))));
  if (!valid) recordUnitErrors(d.get(), owner, name, type, text);
  instance::unitDependencies(d.get(), owner, name, type, text);
  if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE"))
    d->exec(QStringLiteral("INSERT INTO DBA_PROCEDURES (OWNER, OBJECT_NAME, AGGREGATE, PIPELINED, PARALLEL, INTERFACE, DETERMINISTIC, AUTHID%1) "
                           "VALUES (%2, %3, 'NO', 'NO', 'NO', 'NO', 'NO', 'DEFINER'%4)")
                .arg(d->ver >= 10020000 ? QStringLiteral(", OBJECT_TYPE") : QString(), lit(owner), lit(name),
                     d->ver >= 10020000 ? u", " + lit(type) : QString()));
}

void Server::addTrigger(const QString& owner, const QString& name, const QString& table, const QString& triggerType, const QString& event,
                        const QString& body) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, QStringLiteral("TRIGGER"));
  d->exec(QStringLiteral("INSERT INTO DBA_TRIGGERS (OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME, "
                         "REFERENCING_NAMES, STATUS, DESCRIPTION, ACTION_TYPE, TRIGGER_BODY) VALUES (%1, %2, %3, %4, %1, 'TABLE', %5, "
                         "'REFERENCING NEW AS NEW OLD AS OLD', 'ENABLED', %6, 'PL/SQL', %7)")
              .arg(lit(owner), lit(name), lit(triggerType), lit(event), lit(table),
                   lit(QStringLiteral("%1.%2 %3 ON %4").arg(owner, name, event, table)), lit(body)));
  // the source as CREATE TRIGGER keeps it: timing, events, table, FOR EACH ROW, the action
  const bool row = triggerType.endsWith(QLatin1String("EACH ROW"));
  const QString timing = row ? triggerType.chopped(9).trimmed() : triggerType.section(u' ', 0, 0);
  const QString src = QStringLiteral("TRIGGER %1 %2 %3 ON %4%5\n%6").arg(name, timing, event, table, row ? QStringLiteral(" FOR EACH ROW") : QString(), body);
  const QStringList lines = src.split(u'\n');
  for (int i = 0; i < lines.size(); ++i)
    d->exec(QStringLiteral("INSERT INTO DBA_SOURCE (\"OWNER\", \"NAME\", \"TYPE\", \"LINE\", \"TEXT\") VALUES (%1, %2, 'TRIGGER', %3, %4)")
                .arg(lit(owner), lit(name)).arg(i + 1).arg(lit(lines[i] + QStringLiteral("\n"))));
  instance::triggerDependency(d.get(), owner, name, owner, table);
}

void Server::addDbLink(const QString& owner, const QString& name, const QString& user, const QString& host) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(owner, name, QStringLiteral("DATABASE LINK"));
  d->exec(QStringLiteral("INSERT INTO DBA_DB_LINKS (\"OWNER\", \"DB_LINK\", \"USERNAME\", \"HOST\", \"CREATED\") VALUES (%1, %2, %3, %4, %5)")
              .arg(lit(owner), lit(name), lit(user), lit(host), lit(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))));
}

void Server::addDirectory(const QString& name, const QString& path) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->addObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"));
  d->exec(QStringLiteral("INSERT INTO DBA_DIRECTORIES (\"OWNER\", \"DIRECTORY_NAME\", \"DIRECTORY_PATH\") VALUES ('SYS', %1, %2)").arg(lit(name), lit(path)));
}

void Server::insertRow(const QString& table, const QVariantMap& values) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  QStringList cols, vals;
  for (auto it = values.begin(); it != values.end(); ++it) {
    cols << q(it.key());
    const QVariant& v = it.value();
    if (!v.isValid() || v.isNull()) vals << QStringLiteral("NULL");
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) vals << v.toString();
    else if (v.typeId() == QMetaType::QDateTime) vals << lit(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    else vals << lit(v.toString());
  }
  d->exec(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)").arg(q(table), cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
  privs::grantsChanged(d.get());
}

void Server::execNative(const QString& sql) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->exec(sql);
  privs::grantsChanged(d.get());
}

int Server::script(const QString& pattern, const Response& r, int times) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  Impl::Script s{d->nextScriptId++, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption), r, times};
  d->scripts.push_back(s);
  return s.id;
}

void Server::injectError(const QString& pattern, int code, const QString& text, int offset, int times) {
  script(pattern, Response::error(code, text, offset), times);
}

void Server::failStoreCommits(int times) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->failStoreCommits = times;
}

void Server::clearScripts() {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->scripts.clear();
}

bool Server::waitHeld(int scriptId, int timeoutMs) {
  std::unique_lock<std::recursive_mutex> g(d->mu);
  return d->holdChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                                 [&] { return d->heldCalls[scriptId] > 0; });
}

int Server::heldCount(int scriptId) const {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  const auto it = d->heldCalls.find(scriptId);
  return it == d->heldCalls.end() ? 0 : it->second;
}

void Server::release(int scriptId) {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->releasedHolds.insert(scriptId);
  d->holdChanged.notify_all();
}

std::vector<LoggedStatement> Server::log() const {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  return {d->log.begin(), d->log.end()};
}

QStringList Server::statements() const {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  QStringList out;
  for (const auto& l : d->log) out << l.sql;
  return out;
}

void Server::clearLog() {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  d->log.clear();
  d->logIds.clear();
}

int Server::sessionCount() const {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  return d->sessions;
}

void Server::killSessions() {
  std::lock_guard<std::recursive_mutex> g(d->mu);
  ++d->generation;
}

}  // namespace kx::db::sim
