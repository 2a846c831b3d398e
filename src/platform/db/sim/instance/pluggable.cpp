// The containers of a multitenant database (Oracle Database Reference:
// V$PDBS, V$CONTAINERS, DBA_PDBS, V$DATAFILE, V$TEMPFILE, V$TABLESPACE,
// V$DATAFILE_HEADER; SQL Language Reference: CREATE, ALTER and DROP
// PLUGGABLE DATABASE; errors as the Error Messages give them).
//
// The root's own files are the rows the tablespaces of the store made
// (CON_ID 1); every other container's files are kept in kx$pdb_files and
// shown in the root's V$ views with their container's id. The server has no
// file system of its own: a folder exists when one of its files, logs or
// directory objects lies in it, and a file written by an unplug is kept in
// the store. Where no exact answer was found the statement is refused.
#include "platform/db/sim/instance/pluggable.h"
#include "platform/db/sim/instance/live.h"

#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/instance/words.h"
#include "platform/db/sim/security/simprivs.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QVariant>
#include <sqlite3.h>
#include <tuple>
#include <vector>

namespace kx::db::sim {

const char* const kDictPluggable = R"(
TABLE kx$pdb_files
  CON_ID NUMBER NOT NULL
  TEMP NUMBER NOT NULL
  FILE_NAME VARCHAR2(513)
  FILE_ID NUMBER
  TABLESPACE_NAME VARCHAR2(30)
  BYTES NUMBER
  BLOCKS NUMBER
  STATUS VARCHAR2(9)
  RELATIVE_FNO NUMBER
  AUTOEXTENSIBLE VARCHAR2(3)
  MAXBYTES NUMBER
  MAXBLOCKS NUMBER
  INCREMENT_BY NUMBER
  USER_BYTES NUMBER
  USER_BLOCKS NUMBER
  ONLINE_STATUS VARCHAR2(7)
TABLE kx$pdb_manifests
  FILE_NAME VARCHAR2(513)
  PDB_NAME VARCHAR2(128)
  WRITTEN DATE
)";

}  // namespace kx::db::sim

namespace kx::db::sim::instance {

namespace {

constexpr qint64 kPdbBlock = 8192;
constexpr qint64 kPdbMb = 1024 * 1024;

[[noreturn]] void pdbOra(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

[[noreturn]] void pdbRefuse(const QString& what, const QString& sql) {
  pdbOra(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(what), sql);
}

// One statement on the store with its binds (a null QVariant binds NULL).
struct PdbStmt {
  sqlite3_stmt* st = nullptr;
  PdbStmt(Server::Impl* d, const QString& sql, const QVariantList& args = {}) {
    const QByteArray b = sql.toUtf8();
    if (sqlite3_prepare_v2(d->db, b.constData(), -1, &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), sql));
    for (int i = 0; i < args.size(); ++i) {
      const QVariant& a = args[i];
      if (a.isNull() || !a.isValid()) sqlite3_bind_null(st, i + 1);
      else if (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int) sqlite3_bind_int64(st, i + 1, a.toLongLong());
      else if (a.typeId() == QMetaType::QByteArray) {
        const QByteArray t = a.toByteArray();
        sqlite3_bind_blob(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      } else {
        const QByteArray t = a.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      }
    }
  }
  ~PdbStmt() { sqlite3_finalize(st); }
  PdbStmt(const PdbStmt&) = delete;
  PdbStmt& operator=(const PdbStmt&) = delete;
  bool step() { return sqlite3_step(st) == SQLITE_ROW; }
  void run() { sqlite3_step(st); }
  qint64 i(int c) const { return sqlite3_column_int64(st, c); }
  bool null(int c) const { return sqlite3_column_type(st, c) == SQLITE_NULL; }
  QString t(int c) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); }
};

void pdbExec(Server::Impl* d, const QString& sql, const QVariantList& args = {}) {
  PdbStmt s(d, sql, args);
  const int rc = sqlite3_step(s.st);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), sql));
}

qint64 pdbInt(Server::Impl* d, const QString& sql, const QVariantList& args = {}) {
  PdbStmt s(d, sql, args);
  return s.step() ? s.i(0) : 0;
}

QStringList columnsOf(Server::Impl* d, const QString& table) {
  QStringList out;
  PdbStmt s(d, QStringLiteral("SELECT name FROM pragma_table_info(?1, 'main')"), {table});
  while (s.step()) out << s.t(0);
  return out;
}

bool isContainer(const Server::Impl* d) { return d->ver >= 12010000 && d->settings.kind == DbKind::Container; }

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// OPEN_TIME is a TIMESTAMP(3) WITH TIME ZONE: stored with the zone's offset
QString openTimeNow() {
  const QDateTime t = QDateTime::currentDateTime();
  const int off = t.offsetFromUtc() / 60;
  return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
         QStringLiteral(" %1%2:%3").arg(off < 0 ? u'-' : u'+').arg(qAbs(off) / 60, 2, 10, QChar(u'0')).arg(qAbs(off) % 60, 2, 10, QChar(u'0'));
}

// A container's globally unique identifier: 16 bytes fixed by the database and the name.
QByteArray guidOf(const Server::Impl* d, const QString& name) {
  return QCryptographicHash::hash((d->settings.dbName + u'/' + name).toUtf8(), QCryptographicHash::Md5);
}

// A container's DBID: a number fixed by the database and the name.
qint64 dbidOf(const Server::Impl* d, const QString& name) {
  const QByteArray h = guidOf(d, name);
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(h[i]);
  return qint64(v % 4000000000u) + 100000000;
}

// A file of a container: its tablespace (by name and number) and its size.
struct PdbFile {
  QString tablespace;
  qint64 tsNo = 0;
  bool temp = false;
  QString name;
  qint64 bytes = 0;
};

qint64 nextDataFileNo(Server::Impl* d) {
  return std::max(pdbInt(d, QStringLiteral("SELECT COALESCE(MAX(\"FILE#\"), 0) FROM main.V$DATAFILE")),
                  pdbInt(d, QStringLiteral("SELECT COALESCE(MAX(FILE_ID), 0) FROM main.DBA_DATA_FILES"))) + 1;
}

qint64 nextTempFileNo(Server::Impl* d) {
  return std::max(pdbInt(d, QStringLiteral("SELECT COALESCE(MAX(\"FILE#\"), 0) FROM main.V$TEMPFILE")),
                  pdbInt(d, QStringLiteral("SELECT COALESCE(MAX(FILE_ID), 0) FROM main.DBA_TEMP_FILES"))) + 1;
}

// The files' rows in the root's views and the container's own file list.
void addFiles(Server::Impl* d, int con, const std::vector<PdbFile>& files, qint64 scn) {
  const QString now = nowText();
  QSet<qint64> tablespaces;
  for (const PdbFile& f : files) {
    if (!tablespaces.contains(f.tsNo)) {
      tablespaces.insert(f.tsNo);
      pdbExec(d, QStringLiteral("INSERT INTO main.V$TABLESPACE (\"TS#\", NAME, INCLUDED_IN_DATABASE_BACKUP, BIGFILE, FLASHBACK_ON, CON_ID) "
                                "VALUES (?1, ?2, ?3, 'NO', 'YES', ?4)"),
              {f.tsNo, f.tablespace, f.temp ? QStringLiteral("NO") : QStringLiteral("YES"), con});
    }
    const qint64 blocks = f.bytes / kPdbBlock;
    const qint64 no = f.temp ? nextTempFileNo(d) : nextDataFileNo(d);
    if (f.temp) {
      pdbExec(d, QStringLiteral("INSERT INTO main.V$TEMPFILE (\"FILE#\", \"CREATION_CHANGE#\", CREATION_TIME, \"TS#\", \"RFILE#\", STATUS, ENABLED, BYTES, BLOCKS, "
                                "CREATE_BYTES, BLOCK_SIZE, NAME, CON_ID) VALUES (?1, ?2, ?3, ?4, 1, 'ONLINE', 'READ WRITE', ?5, ?6, ?5, 8192, ?7, ?8)"),
              {no, scn, now, f.tsNo, f.bytes, blocks, f.name, con});
    } else {
      const QString status = f.tablespace == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM") : QStringLiteral("ONLINE");
      pdbExec(d, QStringLiteral("INSERT INTO main.V$DATAFILE (\"FILE#\", \"CREATION_CHANGE#\", CREATION_TIME, \"TS#\", \"RFILE#\", STATUS, ENABLED, "
                                "\"CHECKPOINT_CHANGE#\", CHECKPOINT_TIME, BYTES, BLOCKS, CREATE_BYTES, BLOCK_SIZE, NAME, PLUGGED_IN, BLOCK1_OFFSET, CON_ID) "
                                "VALUES (?1, ?2, ?3, ?4, ?1, ?5, 'READ WRITE', ?2, ?3, ?6, ?7, ?6, 8192, ?8, 0, 8192, ?9)"),
              {no, scn, now, f.tsNo, status, f.bytes, blocks, f.name, con});
    }
    // autoextensible by 10M up to the largest smallfile, as the installer makes them
    pdbExec(d, QStringLiteral("INSERT INTO main.\"kx$pdb_files\" (CON_ID, TEMP, FILE_NAME, FILE_ID, TABLESPACE_NAME, BYTES, BLOCKS, STATUS, RELATIVE_FNO, "
                              "AUTOEXTENSIBLE, MAXBYTES, MAXBLOCKS, INCREMENT_BY, USER_BYTES, USER_BLOCKS, ONLINE_STATUS) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'YES', ?10, 4194302, 1280, ?11, ?12, ?13)"),
            {con, f.temp ? 1 : 0, f.name, no, f.tablespace, f.bytes, blocks,
             f.temp ? QStringLiteral("ONLINE") : QStringLiteral("AVAILABLE"), f.temp ? 1 : no, qint64(4194302) * kPdbBlock,
             f.bytes - (f.temp ? 128 : 8) * kPdbBlock, blocks - (f.temp ? 128 : 8),
             f.temp ? QVariant() : QVariant(f.tablespace == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM") : QStringLiteral("ONLINE"))});
  }
}

std::vector<PdbFile> filesOf(Server::Impl* d, int con) {
  std::vector<PdbFile> out;
  PdbStmt s(d, QStringLiteral("SELECT F.TABLESPACE_NAME, T.\"TS#\", F.TEMP, F.FILE_NAME, F.BYTES FROM main.\"kx$pdb_files\" F "
                              "JOIN main.V$TABLESPACE T ON T.CON_ID = F.CON_ID AND T.NAME = F.TABLESPACE_NAME "
                              "WHERE F.CON_ID = ?1 ORDER BY F.TEMP, F.FILE_ID"),
            {con});
  while (s.step()) out.push_back({s.t(0), s.i(1), s.i(2) != 0, s.t(3), s.i(4)});
  return out;
}

void removeFiles(Server::Impl* d, int con) {
  pdbExec(d, QStringLiteral("DELETE FROM main.V$DATAFILE WHERE CON_ID = ?1"), {con});
  pdbExec(d, QStringLiteral("DELETE FROM main.V$TEMPFILE WHERE CON_ID = ?1"), {con});
  pdbExec(d, QStringLiteral("DELETE FROM main.V$TABLESPACE WHERE CON_ID = ?1"), {con});
  pdbExec(d, QStringLiteral("DELETE FROM main.\"kx$pdb_files\" WHERE CON_ID = ?1"), {con});
}

// TOTAL_SIZE: the bytes of the container's files while it is open, 0 while it is not.
void refreshTotalSize(Server::Impl* d, int con) {
  pdbExec(d, QStringLiteral("UPDATE main.V$PDBS SET TOTAL_SIZE = CASE WHEN OPEN_MODE = 'MOUNTED' THEN 0 ELSE "
                            "(SELECT COALESCE(SUM(BYTES), 0) FROM main.\"kx$pdb_files\" WHERE CON_ID = ?1) END WHERE CON_ID = ?1"),
          {con});
}

// A row of V$PDBS and of DBA_PDBS with the columns this version has.
void addContainerRows(Server::Impl* d, int con, const QString& name, const QString& openMode, const QString& status, qint64 scn) {
  const qint64 dbid = name == QLatin1String("PDB$SEED") ? 1122334455 : dbidOf(d, name);
  const QByteArray guid = guidOf(d, name);
  const bool open = openMode != QLatin1String("MOUNTED");
  QStringList cols{QStringLiteral("CON_ID"), QStringLiteral("DBID"), QStringLiteral("CON_UID"), QStringLiteral("GUID"), QStringLiteral("NAME"),
                   QStringLiteral("OPEN_MODE"), QStringLiteral("RESTRICTED"), QStringLiteral("OPEN_TIME"), QStringLiteral("CREATE_SCN"),
                   QStringLiteral("TOTAL_SIZE")};
  QVariantList vals{con, dbid, dbid, guid, name, openMode, open ? QVariant(QStringLiteral("NO")) : QVariant(), open ? QVariant(openTimeNow()) : QVariant(), scn, 0};
  const QStringList have = columnsOf(d, QStringLiteral("V$PDBS"));
  auto add = [&](const char* c, const QVariant& v) {
    if (!have.contains(QLatin1String(c))) return;
    cols << QLatin1String(c);
    vals << v;
  };
  add("BLOCK_SIZE", kPdbBlock);
  add("RECOVERY_STATUS", QStringLiteral("ENABLED"));
  add("SNAPSHOT_PARENT_CON_ID", 0);
  add("APPLICATION_ROOT", QStringLiteral("NO"));
  add("APPLICATION_PDB", QStringLiteral("NO"));
  add("APPLICATION_SEED", QStringLiteral("NO"));
  QStringList marks;
  for (int i = 1; i <= cols.size(); ++i) marks << QStringLiteral("?%1").arg(i);
  pdbExec(d, QStringLiteral("INSERT INTO main.V$PDBS (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), vals);

  if (pdbInt(d, QStringLiteral("SELECT COUNT(*) FROM main.DBA_PDBS WHERE PDB_NAME = ?1"), {name}) == 0) {
    QStringList dc{QStringLiteral("PDB_ID"), QStringLiteral("PDB_NAME"), QStringLiteral("DBID"), QStringLiteral("CON_UID"), QStringLiteral("STATUS"),
                   QStringLiteral("CREATION_SCN"), QStringLiteral("CON_ID")};
    QVariantList dv{con, name, dbid, dbid, status, scn, con};
    const QStringList dhave = columnsOf(d, QStringLiteral("DBA_PDBS"));
    auto dadd = [&](const char* c, const QVariant& v) {
      if (!dhave.contains(QLatin1String(c))) return;
      dc << QLatin1String(c);
      dv << v;
    };
    dadd("VSN", d->ver >= 19000000 ? 318767104 : 201326592);
    dadd("LOGGING", QStringLiteral("LOGGING"));
    dadd("FORCE_LOGGING", QStringLiteral("NO"));
    dadd("FORCE_NOLOGGING", QStringLiteral("NO"));
    dadd("APPLICATION_ROOT", QStringLiteral("NO"));
    dadd("APPLICATION_PDB", QStringLiteral("NO"));
    dadd("APPLICATION_SEED", QStringLiteral("NO"));
    dadd("IS_PROXY_PDB", QStringLiteral("NO"));
    dadd("CREATION_TIME", nowText());
    QStringList m;
    for (int i = 1; i <= dc.size(); ++i) m << QStringLiteral("?%1").arg(i);
    pdbExec(d, QStringLiteral("INSERT INTO main.DBA_PDBS (%1) VALUES (%2)").arg(dc.join(QStringLiteral(", ")), m.join(QStringLiteral(", "))), dv);
  }
  pdbExec(d, QStringLiteral("UPDATE main.DBA_PDBS SET GUID = ?2 WHERE PDB_NAME = ?1"), {name, guid});
}

// The files the installer gives the seed and a first PDB.
std::vector<PdbFile> installedFiles(const Server::Impl* d, const QString& folder, bool users) {
  std::vector<PdbFile> out{{QStringLiteral("SYSTEM"), 0, false, folder + QStringLiteral("system01.dbf"), 270 * kPdbMb},
                           {QStringLiteral("SYSAUX"), 1, false, folder + QStringLiteral("sysaux01.dbf"), 340 * kPdbMb}};
  // from 12.2 every PDB has its own undo (local undo, the installer's choice)
  if (d->ver >= 12020000) out.push_back({QStringLiteral("UNDOTBS1"), 2, false, folder + QStringLiteral("undotbs01.dbf"), 100 * kPdbMb});
  if (users) out.push_back({QStringLiteral("USERS"), 4, false, folder + QStringLiteral("users01.dbf"), 5 * kPdbMb});
  out.push_back({QStringLiteral("TEMP"), 3, true, folder + QStringLiteral("temp01.dbf"), 36 * kPdbMb});
  return out;
}

// The views over the containers, made again at each start.
void makeViews(Server::Impl* d) {
  auto view = [d](const QString& name, const QString& select) {
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"%1\"").arg(name));
    d->exec(QStringLiteral("CREATE VIEW main.\"%1\" AS %2").arg(name, select));
    d->mainTables.insert(name);
  };
  const bool v12 = d->ver >= 12010000;
  const int rootCon = !v12 ? 0 : d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0;
  // one row per data file of V$DATAFILE, as its header gives it
  view(QStringLiteral("V$DATAFILE_HEADER"),
       QStringLiteral("SELECT F.\"FILE#\" AS \"FILE#\", CASE WHEN F.STATUS IN ('OFFLINE', 'RECOVER') THEN 'OFFLINE' ELSE 'ONLINE' END AS STATUS, "
                      "CAST(NULL AS TEXT) AS ERROR, %1 AS FORMAT, 'NO' AS RECOVER, 'YES' AS FUZZY, F.\"CREATION_CHANGE#\" AS \"CREATION_CHANGE#\", "
                      "F.CREATION_TIME AS CREATION_TIME, T.NAME AS TABLESPACE_NAME, F.\"TS#\" AS \"TS#\", F.\"RFILE#\" AS \"RFILE#\", "
                      "1 AS \"RESETLOGS_CHANGE#\", (SELECT CREATED FROM main.V$DATABASE LIMIT 1) AS RESETLOGS_TIME, "
                      "F.\"CHECKPOINT_CHANGE#\" AS \"CHECKPOINT_CHANGE#\", F.CHECKPOINT_TIME AS CHECKPOINT_TIME, 1 AS CHECKPOINT_COUNT, "
                      "F.BYTES AS BYTES, F.BLOCKS AS BLOCKS, F.NAME AS NAME%2 FROM main.V$DATAFILE F LEFT JOIN main.V$TABLESPACE T ON T.\"TS#\" = F.\"TS#\"%3")
           .arg(d->ver >= 10010000 ? 10 : 8)
           .arg(v12 ? QStringLiteral(", F.CON_ID AS CON_ID") : QString(), v12 ? QStringLiteral(" AND T.CON_ID IS F.CON_ID") : QString()));
  if (!v12) return;
  // every container's files: the root's own from the DBA_ views, the others' from their lists
  for (const auto& [cdb, dba, temp] : {std::tuple{"CDB_DATA_FILES", "DBA_DATA_FILES", 0}, std::tuple{"CDB_TEMP_FILES", "DBA_TEMP_FILES", 1}}) {
    const QStringList cols = columnsOf(d, QLatin1String(dba));
    const QStringList kept = columnsOf(d, QStringLiteral("kx$pdb_files"));
    QStringList own, others;
    for (const QString& c : cols) {
      own << u'"' + c + u'"';
      others << (kept.contains(c) ? u'"' + c + u'"' : QStringLiteral("NULL AS \"%1\"").arg(c));
    }
    view(QLatin1String(cdb), QStringLiteral("SELECT %1, %2 AS CON_ID FROM main.\"%3\" UNION ALL SELECT %4, CON_ID FROM main.\"kx$pdb_files\" WHERE TEMP = %5")
                                 .arg(own.join(QStringLiteral(", ")))
                                 .arg(rootCon)
                                 .arg(QLatin1String(dba), others.join(QStringLiteral(", ")))
                                 .arg(temp));
  }
  view(QStringLiteral("CDB_PDBS"), QStringLiteral("SELECT * FROM main.DBA_PDBS"));
  // the root and the PDBs together; a database that is no container has none
  const QStringList pdbCols = columnsOf(d, QStringLiteral("V$PDBS"));
  QStringList rootRow;
  for (const QString& c : pdbCols) {
    QString v = QStringLiteral("NULL");
    if (c == QLatin1String("CON_ID")) v = QStringLiteral("1");
    else if (c == QLatin1String("DBID") || c == QLatin1String("CON_UID")) v = QStringLiteral("(SELECT DBID FROM main.V$DATABASE LIMIT 1)");
    else if (c == QLatin1String("GUID")) v = QStringLiteral("X'%1'").arg(QString::fromLatin1(guidOf(d, QStringLiteral("CDB$ROOT")).toHex()));
    else if (c == QLatin1String("NAME")) v = QStringLiteral("'CDB$ROOT'");
    else if (c == QLatin1String("OPEN_MODE")) v = QStringLiteral("'READ WRITE'");
    else if (c == QLatin1String("RESTRICTED")) v = QStringLiteral("'NO'");
    else if (c == QLatin1String("OPEN_TIME")) v = QStringLiteral("(SELECT STARTUP_TIME FROM main.V$INSTANCE LIMIT 1)");
    else if (c == QLatin1String("CREATE_SCN")) v = QStringLiteral("1");
    else if (c == QLatin1String("TOTAL_SIZE"))
      v = QStringLiteral("(SELECT COALESCE(SUM(BYTES), 0) FROM main.DBA_DATA_FILES) + (SELECT COALESCE(SUM(BYTES), 0) FROM main.DBA_TEMP_FILES)");
    else if (c == QLatin1String("BLOCK_SIZE")) v = QStringLiteral("8192");
    else if (c == QLatin1String("RECOVERY_STATUS")) v = QStringLiteral("'ENABLED'");
    else if (c == QLatin1String("SNAPSHOT_PARENT_CON_ID")) v = QStringLiteral("0");
    else if (c.startsWith(QLatin1String("APPLICATION_"))) v = QStringLiteral("'NO'");
    rootRow << v + QStringLiteral(" AS \"") + c + u'"';
  }
  QStringList quoted;
  for (const QString& c : pdbCols) quoted << u'"' + c + u'"';
  view(QStringLiteral("V$CONTAINERS"), QStringLiteral("SELECT %1 WHERE %2 UNION ALL SELECT %3 FROM main.V$PDBS")
                                           .arg(rootRow.join(QStringLiteral(", ")))
                                           .arg(d->settings.kind == DbKind::Container ? 1 : 0)
                                           .arg(quoted.join(QStringLiteral(", "))));
}

// The folders of the server: those that hold one of its files, logs or
// directory objects, and every folder above them.
bool folderExists(Server::Impl* d, const QString& path) {
  QString p = path.trimmed();
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  if (p.isEmpty() || !p.startsWith(u'/')) return false;
  const QString prefix = p == QLatin1String("/") ? p : p + u'/';
  PdbStmt s(d, QStringLiteral("SELECT 1 FROM (SELECT NAME AS F FROM main.V$DATAFILE UNION ALL SELECT NAME FROM main.V$TEMPFILE "
                              "UNION ALL SELECT MEMBER FROM main.V$LOGFILE UNION ALL SELECT DIRECTORY_PATH || '/' FROM main.DBA_DIRECTORIES) "
                              "WHERE substr(F, 1, length(?1)) = ?1 LIMIT 1"),
            {prefix});
  return s.step();
}

QString sessionValue(Server::Impl* d, const Server::Impl::Ctx& c, const QString& name) {
  const auto it = c.parameters.find(name);
  if (it != c.parameters.end()) return it->second;
  PdbStmt s(d, QStringLiteral("SELECT VALUE FROM main.V$SYSTEM_PARAMETER WHERE NAME = ?1"), {name});
  return s.step() && !s.null(0) ? s.t(0) : QString();
}

// The statement's words, with the errors of these statements.
struct PdbWords : Words {
  using Words::Words;
  QString name() {
    if (!isName()) pdbOra(65000, QStringLiteral("missing or invalid pluggable database name"), sql);
    return w[i++].t;
  }
  QString string(const QString& what) {
    if (!isString()) pdbRefuse(what, sql);
    return w[i++].t;
  }
  // integer [K | M | G | T | P | E] as bytes
  qint64 size(const QString& what) {
    const std::optional<qint64> v = Words::size("KMGTPE");
    if (!v) pdbRefuse(what, sql);
    return *v;
  }
};

struct PdbRow {
  bool found = false;
  int con = 0;
  QString openMode, status;
};

PdbRow pdbRow(Server::Impl* d, const QString& name) {
  PdbRow r;
  PdbStmt s(d, QStringLiteral("SELECT V.CON_ID, V.OPEN_MODE, P.STATUS FROM main.V$PDBS V LEFT JOIN main.DBA_PDBS P ON P.PDB_NAME = V.NAME WHERE V.NAME = ?1"),
            {name});
  if (s.step()) {
    r.found = true;
    r.con = int(s.i(0));
    r.openMode = s.t(1);
    r.status = s.t(2);
  }
  return r;
}

void requireAdministrative(const Server::Impl::Ctx& c, const QString& sql) {
  // authenticated AS SYSDBA or AS SYSOPER (SQL Language Reference, the statements' prerequisites)
  if (!c.sysdba) privs::raiseInsufficientPrivileges(sql);
}

void requireRoot(Server::Impl* d, const QString& sql, int before12Code, const char* before12Text) {
  if (d->ver < 12010000) pdbOra(before12Code, QLatin1String(before12Text), sql);
  if (d->settings.kind == DbKind::Pluggable)
    pdbOra(65040, QStringLiteral("operation not allowed from within a pluggable database"), sql);
  if (d->settings.kind != DbKind::Container) pdbRefuse(QStringLiteral("pluggable databases in a database that is not a container database"), sql);
}

PdbRow existing(Server::Impl* d, const QString& name, const QString& sql) {
  const PdbRow r = pdbRow(d, name);
  if (!r.found) pdbRefuse(QStringLiteral("naming a pluggable database (%1) the container does not have").arg(name), sql);
  if (name == QLatin1String("PDB$SEED")) pdbOra(65017, QStringLiteral("seed pluggable database may not be dropped or altered"), sql);
  return r;
}

// ALTER PLUGGABLE DATABASE name OPEN | CLOSE | UNPLUG INTO
void alterPluggable(Server::Impl* d, const Server::Impl::Ctx& c, PdbWords& w, const std::function<void(bool)>& finish) {
  const QString& sql = w.sql;
  if (w.at("ALL") || w.at("OPEN") || w.at("CLOSE")) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE without one named pluggable database"), sql);
  const QString name = w.name();
  if (w.eatOp(",")) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE of several pluggable databases"), sql);
  if (!w.at("OPEN") && !w.at("CLOSE") && !w.at("UNPLUG")) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE ") + w.rest(), sql);
  // inside a PDB another one's state is out of reach; its own is changed with ALTER DATABASE there
  if (d->ver >= 12010000 && d->settings.kind == DbKind::Pluggable && !w.at("UNPLUG")) {
    if (name != d->settings.pdbName)
      pdbOra(65118, QStringLiteral("operation affecting a pluggable database cannot be performed from another pluggable database"), sql);
    pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE of the current pluggable database"), sql);
  }
  requireRoot(d, sql, 940, "invalid ALTER command");
  requireAdministrative(c, sql);
  if (finish) finish(true);
  const PdbRow r = existing(d, name, sql);
  const bool open = r.openMode != QLatin1String("MOUNTED");
  if (w.eat("UNPLUG")) {
    if (!w.eat("INTO")) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE ... UNPLUG without INTO"), sql);
    const QString file = w.string(QStringLiteral("UNPLUG INTO without a file name"));
    if (!w.end()) pdbRefuse(QStringLiteral("UNPLUG INTO ... ") + w.rest(), sql);
    if (file.endsWith(QLatin1String(".pdb"), Qt::CaseInsensitive)) pdbRefuse(QStringLiteral("UNPLUG INTO a .pdb archive"), sql);
    if (open) pdbOra(65025, QStringLiteral("Pluggable database %1 is not closed on all instances.").arg(name), sql);
    if (r.status == QLatin1String("UNPLUGGED")) pdbOra(65343, QStringLiteral("cannot unplug pluggable database %1").arg(name), sql);
    pdbExec(d, QStringLiteral("UPDATE main.DBA_PDBS SET STATUS = 'UNPLUGGED' WHERE PDB_NAME = ?1"), {name});
    pdbExec(d, QStringLiteral("INSERT INTO main.\"kx$pdb_manifests\" (FILE_NAME, PDB_NAME, WRITTEN) VALUES (?1, ?2, ?3)"), {file, name, nowText()});
    return;
  }
  if (r.status == QLatin1String("UNPLUGGED")) pdbRefuse(QStringLiteral("opening or closing an unplugged pluggable database"), sql);
  if (w.eat("CLOSE")) {
    const bool immediate = w.eat("IMMEDIATE");
    if (w.at("ABORT")) pdbRefuse(QStringLiteral("CLOSE ABORT"), sql);
    Q_UNUSED(immediate);   // the stand-in's sessions never connect to a PDB: nothing to wait for
    if (!w.end()) pdbRefuse(QStringLiteral("CLOSE ... ") + w.rest(), sql);
    if (!open) pdbRefuse(QStringLiteral("closing a pluggable database that is not open"), sql);
    pdbExec(d, QStringLiteral("UPDATE main.V$PDBS SET OPEN_MODE = 'MOUNTED', RESTRICTED = NULL WHERE CON_ID = ?1"), {r.con});
    refreshTotalSize(d, r.con);
    return;
  }
  w.eat("OPEN");
  QString mode = QStringLiteral("READ WRITE");
  bool upgrade = false;
  if (w.eat("READ")) {
    if (w.eat("ONLY")) mode = QStringLiteral("READ ONLY");
    else if (!w.eat("WRITE")) pdbRefuse(QStringLiteral("OPEN READ ") + w.rest(), sql);
  }
  if (w.eat("UPGRADE")) {
    if (mode == QLatin1String("READ ONLY")) pdbRefuse(QStringLiteral("OPEN READ ONLY UPGRADE"), sql);
    upgrade = true;
    mode = QStringLiteral("MIGRATE");
  }
  const bool restricted = w.eat("RESTRICTED");
  const bool force = w.eat("FORCE");
  if (w.at("RESETLOGS") || w.at("INSTANCES") || w.at("SERVICES")) pdbRefuse(QStringLiteral("OPEN ... ") + w.rest(), sql);
  if (!w.end()) pdbRefuse(QStringLiteral("OPEN ... ") + w.rest(), sql);
  if (open && !force) pdbRefuse(QStringLiteral("opening a pluggable database that is already open, without FORCE"), sql);
  if (open && force && (upgrade || r.openMode == QLatin1String("MIGRATE")))
    pdbOra(65148, QStringLiteral("cannot FORCE open a pluggable database to or from upgrade mode"), sql);
  // a new PDB is opened read write first (it finishes its creation then)
  if (r.status == QLatin1String("NEW") && mode == QLatin1String("READ ONLY"))
    pdbOra(65085, QStringLiteral("cannot open pluggable database in read-only mode"), sql);
  pdbExec(d, QStringLiteral("UPDATE main.V$PDBS SET OPEN_MODE = ?2, RESTRICTED = ?3, OPEN_TIME = ?4 WHERE CON_ID = ?1"),
          {r.con, mode, restricted ? QStringLiteral("YES") : QStringLiteral("NO"), openTimeNow()});
  if (r.status == QLatin1String("NEW") && mode == QLatin1String("READ WRITE"))
    pdbExec(d, QStringLiteral("UPDATE main.DBA_PDBS SET STATUS = 'NORMAL' WHERE PDB_NAME = ?1"), {name});
  refreshTotalSize(d, r.con);
}

// DROP PLUGGABLE DATABASE name [KEEP | INCLUDING DATAFILES]
void dropPluggable(Server::Impl* d, const Server::Impl::Ctx& c, PdbWords& w, const std::function<void(bool)>& finish) {
  const QString& sql = w.sql;
  const QString name = w.name();
  // KEEP DATAFILES is the default
  const bool including = w.eat("INCLUDING");
  if ((including || w.eat("KEEP")) && !w.eat("DATAFILES")) pdbRefuse(QStringLiteral("DROP PLUGGABLE DATABASE ... ") + w.rest(), sql);
  if (!w.end()) pdbRefuse(QStringLiteral("DROP PLUGGABLE DATABASE ... ") + w.rest(), sql);
  requireRoot(d, sql, 950, "invalid DROP option");
  requireAdministrative(c, sql);
  if (finish) finish(true);
  const PdbRow r = existing(d, name, sql);
  if (r.openMode != QLatin1String("MOUNTED")) pdbOra(65025, QStringLiteral("Pluggable database %1 is not closed on all instances.").arg(name), sql);
  if (!including && r.status != QLatin1String("UNPLUGGED"))
    pdbOra(65179, QStringLiteral("cannot keep datafiles for a pluggable database that is not unplugged"), sql);
  removeFiles(d, r.con);
  pdbExec(d, QStringLiteral("DELETE FROM main.V$PDBS WHERE CON_ID = ?1"), {r.con});
  pdbExec(d, QStringLiteral("DELETE FROM main.DBA_PDBS WHERE PDB_NAME = ?1"), {name});
}

// Names of the new PDB's files: FILE_NAME_CONVERT's first pattern found in
// a name is replaced; else Oracle Managed Files under the destination.
QString convertedName(const QString& file, const std::vector<std::pair<QString, QString>>& pairs, bool* matched) {
  for (const auto& [from, to] : pairs) {
    const int at = file.indexOf(from);
    if (at < 0) continue;
    *matched = true;
    return file.left(at) + to + file.mid(at + from.size());
  }
  *matched = false;
  return file;
}

QString omfName(Server::Impl* d, const QString& dest, const QByteArray& guid, const PdbFile& f, int n) {
  // <dest>/<DB_UNIQUE_NAME>/<PDB GUID>/datafile/o1_mf_<tablespace>_<unique>_.dbf (.tmp for a temp file)
  QString base = dest;
  while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
  QByteArray seed = guid;
  seed += f.name.toUtf8();
  seed += QByteArray::number(n);
  const QByteArray u = QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toBase64(
      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  QString unique;
  for (QChar ch : QString::fromLatin1(u))
    if (ch.isLetterOrNumber() && unique.size() < 8) unique += ch.toLower();
  return QStringLiteral("%1/%2/%3/datafile/o1_mf_%4_%5_.%6")
      .arg(base, d->settings.dbName.toUpper(), QString::fromLatin1(guid.toHex()).toUpper(), f.tablespace.toLower(), unique,
           f.temp ? QStringLiteral("tmp") : QStringLiteral("dbf"));
}

void createPluggable(Server::Impl* d, const Server::Impl::Ctx& c, PdbWords& w, const std::function<void(bool)>& finish) {
  const QString& sql = w.sql;
  const QString name = w.name();
  QString source, adminUser, defaultTablespace, createDest;
  bool fromSeed = false, convertNone = false, destGiven = false;
  std::vector<std::pair<QString, QString>> pairs;
  qint64 maxSize = -1;
  if (w.eat("AS")) pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE ... AS ") + w.rest(), sql);
  if (w.at("USING")) pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE ... USING (plugging in an unplugged PDB)"), sql);
  if (w.eat("FROM")) {
    source = w.name();
    if (w.eatOp("@")) pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE ... FROM a PDB over a database link"), sql);
  } else if (w.eat("ADMIN")) {
    if (!w.eat("USER")) pdbRefuse(QStringLiteral("ADMIN ") + w.rest(), sql);
    fromSeed = true;
    if (!w.isName()) pdbRefuse(QStringLiteral("ADMIN USER without a user name"), sql);
    adminUser = w.name();
    if (!w.eat("IDENTIFIED") || !w.eat("BY") || !w.isName()) pdbRefuse(QStringLiteral("ADMIN USER without IDENTIFIED BY"), sql);
    w.name();   // the password: the admin user lives inside the PDB, which the stand-in does not open
    if (w.at("ROLES")) pdbRefuse(QStringLiteral("ADMIN USER ... ROLES"), sql);
  } else {
    pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE without ADMIN USER or FROM"), sql);
  }
  while (!w.end()) {
    if (w.eat("DEFAULT")) {
      if (!w.eat("TABLESPACE") || !w.isName()) pdbRefuse(QStringLiteral("DEFAULT ") + w.rest(), sql);
      defaultTablespace = w.name();
      if (w.at("DATAFILE")) pdbRefuse(QStringLiteral("DEFAULT TABLESPACE ... DATAFILE"), sql);
    } else if (w.eat("STORAGE")) {
      if (w.eat("UNLIMITED")) continue;
      if (!w.eatOp("(")) pdbRefuse(QStringLiteral("STORAGE ") + w.rest(), sql);
      while (!w.eatOp(")")) {
        if (w.end()) pdbRefuse(QStringLiteral("STORAGE ( without its closing parenthesis"), sql);
        if (w.eat("MAXSIZE")) maxSize = w.eat("UNLIMITED") ? -1 : w.size(QStringLiteral("MAXSIZE ") + w.rest());
        else if (w.eat("MAX_SHARED_TEMP_SIZE")) { if (!w.eat("UNLIMITED")) w.size(QStringLiteral("MAX_SHARED_TEMP_SIZE ") + w.rest()); }
        else pdbRefuse(QStringLiteral("STORAGE ( ") + w.rest(), sql);
      }
    } else if (w.eat("FILE_NAME_CONVERT")) {
      if (!w.eatOp("=")) pdbRefuse(QStringLiteral("FILE_NAME_CONVERT ") + w.rest(), sql);
      if (w.eat("NONE")) {
        convertNone = true;
        continue;
      }
      if (!w.eatOp("(")) pdbRefuse(QStringLiteral("FILE_NAME_CONVERT = ") + w.rest(), sql);
      do {
        const QString from = w.string(QStringLiteral("FILE_NAME_CONVERT with a pattern that is not a string"));
        if (!w.eatOp(",")) pdbRefuse(QStringLiteral("FILE_NAME_CONVERT with a pattern left without its replacement"), sql);
        const QString to = w.string(QStringLiteral("FILE_NAME_CONVERT with a pattern that is not a string"));
        pairs.push_back({from, to});
      } while (w.eatOp(","));
      if (!w.eatOp(")")) pdbRefuse(QStringLiteral("FILE_NAME_CONVERT = ( ... ") + w.rest(), sql);
    } else if (w.eat("CREATE_FILE_DEST")) {
      if (!w.eatOp("=")) pdbRefuse(QStringLiteral("CREATE_FILE_DEST ") + w.rest(), sql);
      destGiven = true;
      if (!w.eat("NONE")) createDest = w.string(QStringLiteral("CREATE_FILE_DEST = ") + w.rest());
    } else {
      pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE ... ") + w.rest(), sql);
    }
  }
  requireRoot(d, sql, 901, "invalid CREATE command");
  privs::requireSystemPrivilege(d, c.user, QStringLiteral("CREATE PLUGGABLE DATABASE"), sql);
  if (finish) finish(true);
  if (pdbRow(d, name).found || name == QLatin1String("CDB$ROOT"))
    pdbOra(65012, QStringLiteral("Pluggable database %1 already exists.").arg(name), sql);
  Q_UNUSED(adminUser);

  // the files to copy: the seed's, or the source's
  std::vector<PdbFile> files;
  if (fromSeed) {
    files = filesOf(d, 2);
  } else {
    const PdbRow src = pdbRow(d, source);
    if (!src.found) pdbRefuse(QStringLiteral("cloning a pluggable database (%1) the container does not have").arg(source), sql);
    if (source == QLatin1String("PDB$SEED")) pdbRefuse(QStringLiteral("CREATE PLUGGABLE DATABASE ... FROM PDB$SEED"), sql);
    if (d->ver < 12020000) {
      // before local undo a source is cloned only while it is open read only
      if (src.openMode != QLatin1String("READ ONLY"))
        pdbOra(65081, QStringLiteral("database or pluggable database is not open in read only mode"), sql);
    } else if (src.openMode == QLatin1String("MOUNTED") || src.openMode == QLatin1String("MIGRATE")) {
      pdbRefuse(QStringLiteral("cloning a pluggable database that is not open"), sql);
    }
    files = filesOf(d, src.con);
  }
  if (!defaultTablespace.isEmpty()) {
    for (const PdbFile& f : files)
      if (f.tablespace == defaultTablespace) pdbRefuse(QStringLiteral("DEFAULT TABLESPACE naming a tablespace the new PDB already has"), sql);
    qint64 tsNo = 0;
    for (const PdbFile& f : files) tsNo = std::max(tsNo, f.tsNo + 1);
    files.push_back({defaultTablespace, tsNo, false, QString(), 100 * kPdbMb});
  }
  const QByteArray guid = guidOf(d, name);
  QString dest = destGiven ? createDest : sessionValue(d, c, QStringLiteral("db_create_file_dest"));
  if (destGiven && !createDest.isEmpty() && !folderExists(d, createDest))
    pdbOra(65165, QStringLiteral("missing or invalid path for file creation %1").arg(createDest), sql);
  if (!pairs.empty() && destGiven && !createDest.isEmpty())
    pdbRefuse(QStringLiteral("FILE_NAME_CONVERT together with CREATE_FILE_DEST"), sql);
  QSet<QString> names;
  int n = 0;
  for (PdbFile& f : files) {
    ++n;
    if (f.name.isEmpty() || pairs.empty()) {
      // a new tablespace's file, or every file without a conversion: Oracle Managed Files
      if (dest.isEmpty()) {
        if (f.name.isEmpty()) pdbRefuse(QStringLiteral("DEFAULT TABLESPACE without a destination for Oracle Managed Files"), sql);
        pdbOra(65016, QStringLiteral("FILE_NAME_CONVERT must be specified"), sql);
      }
      Q_UNUSED(convertNone);
      f.name = omfName(d, dest, guid, f, n);
      continue;
    }
    bool matched = false;
    const QString to = convertedName(f.name, pairs, &matched);
    if (!matched) pdbRefuse(QStringLiteral("FILE_NAME_CONVERT that leaves the name of %1 unchanged").arg(f.name), sql);
    const int slash = to.lastIndexOf(u'/');
    if (slash <= 0 || !folderExists(d, to.left(slash))) pdbRefuse(QStringLiteral("creating %1 in a folder the server does not have").arg(to), sql);
    f.name = to;
  }
  for (const PdbFile& f : files) {
    if (names.contains(f.name)) pdbOra(65180, QStringLiteral("duplicate file name encountered - %1").arg(f.name), sql);
    names.insert(f.name);
    if (pdbInt(d, QStringLiteral("SELECT COUNT(*) FROM (SELECT NAME FROM main.V$DATAFILE UNION ALL SELECT NAME FROM main.V$TEMPFILE) WHERE NAME = ?1"), {f.name}))
      pdbRefuse(QStringLiteral("creating %1 over a file the database already has").arg(f.name), sql);
  }
  const int con = int(pdbInt(d, QStringLiteral("SELECT COALESCE(MAX(CON_ID), 2) + 1 FROM main.V$PDBS")));
  const qint64 scn = 2000000 + 1000 * con + pdbInt(d, QStringLiteral("SELECT COUNT(*) FROM main.\"kx$pdb_files\""));
  addContainerRows(d, con, name, QStringLiteral("MOUNTED"), QStringLiteral("NEW"), scn);
  addFiles(d, con, files, scn);
  refreshTotalSize(d, con);
  Q_UNUSED(maxSize);
}

}  // namespace

void pluggableStart(Server::Impl* d) {
  if (isContainer(d) && pdbInt(d, QStringLiteral("SELECT COUNT(*) FROM main.V$PDBS WHERE NAME = 'PDB$SEED'")) == 0) {
    // a container database made now: the seed and the installer's PDB with their files
    const QString dir = QStringLiteral("/u01/app/oracle/oradata/%1/").arg(d->settings.dbName.toUpper());
    const QString pdb = d->settings.pdbName;
    pdbExec(d, QStringLiteral("DELETE FROM main.V$PDBS"));
    addContainerRows(d, 2, QStringLiteral("PDB$SEED"), QStringLiteral("READ ONLY"), QStringLiteral("NORMAL"), 1594143);
    addContainerRows(d, 3, pdb, QStringLiteral("READ WRITE"), QStringLiteral("NORMAL"), 1594143);
    pdbExec(d, QStringLiteral("UPDATE main.V$PDBS SET DBID = 987654321, CON_UID = 987654321 WHERE CON_ID = 3"));
    addFiles(d, 2, installedFiles(d, dir + QStringLiteral("pdbseed/"), false), 1594143);
    addFiles(d, 3, installedFiles(d, dir + pdb + u'/', true), 2100000);
    refreshTotalSize(d, 2);
    refreshTotalSize(d, 3);
  }
  if (d->ver >= 12010000 && d->settings.kind != DbKind::Ordinary) {
    const QStringList have = columnsOf(d, QStringLiteral("DBA_PDBS"));
    for (const char* c : {"APPLICATION_ROOT", "APPLICATION_PDB", "APPLICATION_SEED", "IS_PROXY_PDB"})
      if (have.contains(QLatin1String(c))) pdbExec(d, QStringLiteral("UPDATE main.DBA_PDBS SET \"%1\" = 'NO' WHERE \"%1\" IS NULL").arg(QLatin1String(c)));
  }
  makeViews(d);
}

namespace {

// ALTER PLUGGABLE DATABASE [name] LOGGING | NOLOGGING | {ENABLE | DISABLE}
// FORCE {LOGGING | NOLOGGING}, run in the PDB itself (SQL Language
// Reference, ALTER PLUGGABLE DATABASE, prerequisites of pdb_settings_clauses):
// ALTER DATABASE and RESTRICTED SESSION, the PDB open READ WRITE RESTRICTED.
// False when the statement is no logging clause or not run inside a PDB.
bool pdbLogging(Server::Impl* d, const Server::Impl::Ctx& c, PdbWords& w, const std::function<void(bool)>& finish) {
  if (d->ver < 12010000 || d->settings.kind != DbKind::Pluggable) return false;
  const auto isClause = [&](size_t at) { return w.is("LOGGING", at) || w.is("NOLOGGING", at) || w.is("ENABLE", at) || w.is("DISABLE", at); };
  QString name = d->settings.pdbName;
  if (!isClause(w.i)) {
    if (!w.isName() || !isClause(w.i + 1)) return false;
    name = w.name();
  }
  const QString& sql = w.sql;
  QString column, value;   // the DBA_PDBS column and its new value
  bool enable = false, force = false;
  if (w.eat("LOGGING")) column = QStringLiteral("LOGGING"), value = QStringLiteral("LOGGING");
  else if (w.eat("NOLOGGING")) column = QStringLiteral("LOGGING"), value = QStringLiteral("NOLOGGING");
  else {
    enable = w.eat("ENABLE");
    if (!enable) w.eat("DISABLE");
    if (!w.eat("FORCE")) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE ... ") + w.rest(), sql);
    force = true;
    if (w.eat("LOGGING")) column = QStringLiteral("FORCE_LOGGING");
    else if (w.eat("NOLOGGING")) column = QStringLiteral("FORCE_NOLOGGING");
    else pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE ... FORCE ") + w.rest(), sql);
    value = enable ? QStringLiteral("YES") : QStringLiteral("NO");
  }
  if (!w.end()) pdbRefuse(QStringLiteral("ALTER PLUGGABLE DATABASE ... ") + w.rest(), sql);
  if (name != d->settings.pdbName) pdbRefuse(QStringLiteral("changing the settings of another pluggable database (%1)").arg(name), sql);
  if (!privs::hasSystemPrivilege(d, c.user, QStringLiteral("ALTER DATABASE")) || !privs::hasSystemPrivilege(d, c.user, QStringLiteral("RESTRICTED SESSION")))
    privs::raiseInsufficientPrivileges(sql);
  if (!columnsOf(d, QStringLiteral("DBA_PDBS")).contains(column)) pdbRefuse(QStringLiteral("the logging clauses before DBA_PDBS shows them"), sql);
  PdbStmt st(d, QStringLiteral("SELECT V.OPEN_MODE, V.RESTRICTED, P.LOGGING, P.FORCE_LOGGING, P.FORCE_NOLOGGING FROM main.V$PDBS V "
                               "JOIN main.DBA_PDBS P ON P.PDB_NAME = V.NAME WHERE V.NAME = ?1"),
             {name});
  if (!st.step()) pdbRefuse(QStringLiteral("naming a pluggable database (%1) the container does not have").arg(name), sql);
  const QString openMode = st.t(0), restricted = st.t(1), logging = st.t(2), forceLogging = st.t(3), forceNoLogging = st.t(4);
  if (openMode != QLatin1String("READ WRITE") || restricted != QLatin1String("YES"))
    pdbOra(65045, QStringLiteral("pluggable database not in a restricted mode"), sql);
  if (!force) {
    if (logging == value)
      pdbOra(65154, QStringLiteral("specified logging attribute for the pluggable database is same as the current attribute value"), sql);
  } else {
    const bool on = (column == QLatin1String("FORCE_LOGGING") ? forceLogging : forceNoLogging) == QLatin1String("YES");
    const bool other = (column == QLatin1String("FORCE_LOGGING") ? forceNoLogging : forceLogging) == QLatin1String("YES");
    // enabling against the other force mode, or disabling what is not enabled
    if ((enable && other) || (!enable && !on)) pdbOra(65178, QStringLiteral("invalid logging mode specified for the pluggable database"), sql);
    if (enable && on) pdbRefuse(QStringLiteral("enabling a force logging mode that is already enabled"), sql);
  }
  if (finish) finish(true);
  pdbExec(d, QStringLiteral("UPDATE main.DBA_PDBS SET \"%1\" = ?2 WHERE PDB_NAME = ?1").arg(column), {name, value});
  return true;
}

}  // namespace

bool pluggableDdl(Server::Impl* d, const Server::Impl::Ctx& c, const QString& sql, const std::function<void(bool)>& finish) {
  PdbWords w(sql);
  if (!(w.is("PLUGGABLE", 1) && w.is("DATABASE", 2))) return false;
  if (w.is("ALTER", 0)) {
    w.i = 3;
    if (pdbLogging(d, c, w, finish)) return true;
    w.i = 3;
    alterPluggable(d, c, w, finish);
    return true;
  }
  if (w.is("DROP", 0)) {
    w.i = 3;
    dropPluggable(d, c, w, finish);
    return true;
  }
  if (w.is("CREATE", 0)) {
    w.i = 3;
    createPluggable(d, c, w, finish);
    return true;
  }
  return false;
}

bool setSessionParameter(Server::Impl* d, Server::Impl::Ctx& c, const QString& name, const QString& value, const QString& sql) {
  if (name.compare(QLatin1String("DB_CREATE_FILE_DEST"), Qt::CaseInsensitive) != 0) return false;
  // the folder must exist on the server; Oracle does not make it
  if (!value.isEmpty() && !folderExists(d, value))
    pdbOra(2097, QStringLiteral("parameter cannot be modified because specified value is invalid\n"
                                "ORA-01261: Parameter db_create_file_dest destination %1 cannot be translated")
                     .arg(value),
           sql);
  c.parameters[QStringLiteral("db_create_file_dest")] = value;
  return true;
}

void sessionParameterView(Server::Impl* d, const Server::Impl::Ctx& c, const QString& translatedSql) {
  if (!translatedSql.contains(u'$') || !translatedSql.contains(QLatin1String("V$PARAMETER"), Qt::CaseInsensitive)) return;
  sessionParameterRows(d, c);
  for (const char* p : {"db_create_file_dest"}) {
    const QString name = QLatin1String(p);
    const auto it = c.parameters.find(name);
    if (it != c.parameters.end()) {
      const QVariant v = it->second.isEmpty() ? QVariant() : QVariant(it->second);
      pdbExec(d, QStringLiteral("UPDATE main.V$PARAMETER SET VALUE = ?2, DISPLAY_VALUE = ?2, ISMODIFIED = 'MODIFIED' WHERE NAME = ?1"), {name, v});
    } else {
      pdbExec(d, QStringLiteral("UPDATE main.V$PARAMETER SET VALUE = (SELECT S.VALUE FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1), "
                                "DISPLAY_VALUE = (SELECT S.DISPLAY_VALUE FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1), "
                                "ISMODIFIED = (SELECT CASE S.ISMODIFIED WHEN 'MODIFIED' THEN 'SYSTEM_MOD' ELSE S.ISMODIFIED END "
                                "FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1) WHERE NAME = ?1"),
              {name});
    }
  }
}

}  // namespace kx::db::sim::instance
