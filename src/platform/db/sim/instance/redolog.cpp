// The online redo log, the In-Memory area and the CDB_ views (Oracle
// Database Reference: V$LOG, V$LOGFILE, V$INMEMORY_AREA, V$IM_SEGMENTS,
// V$IM_HEADER; SQL Language Reference: ALTER DATABASE logfile clauses,
// ALTER SYSTEM SWITCH LOGFILE; errors as the Error Messages give them).
#include "platform/db/sim/instance/redolog.h"

#include "platform/db/dberror.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QVariant>
#include <sqlite3.h>

namespace kx::db::sim {

const char* const kDictRedoInMemory = R"(
TABLE V$LOG
  GROUP# NUMBER
  THREAD# NUMBER
  SEQUENCE# NUMBER
  BYTES NUMBER
  BLOCKSIZE NUMBER @11020000
  MEMBERS NUMBER
  ARCHIVED VARCHAR2(3)
  STATUS VARCHAR2(16)
  FIRST_CHANGE# NUMBER
  FIRST_TIME DATE
  NEXT_CHANGE# NUMBER @11020000
  NEXT_TIME DATE @11020000
  CON_ID NUMBER @12010000
TABLE V$LOGFILE
  GROUP# NUMBER
  STATUS VARCHAR2(7)
  TYPE VARCHAR2(7)
  MEMBER VARCHAR2(513)
  IS_RECOVERY_DEST_FILE VARCHAR2(3)
  CON_ID NUMBER @12010000
TABLE V$INMEMORY_AREA @12010002
  POOL VARCHAR2(26)
  ALLOC_BYTES NUMBER
  USED_BYTES NUMBER
  POPULATE_STATUS VARCHAR2(26)
  CON_ID NUMBER
TABLE V$IM_SEGMENTS @12010002
  OWNER VARCHAR2(128)
  SEGMENT_NAME VARCHAR2(128)
  PARTITION_NAME VARCHAR2(128)
  SEGMENT_TYPE VARCHAR2(18)
  TABLESPACE_NAME VARCHAR2(30)
  INMEMORY_SIZE NUMBER
  BYTES NUMBER
  BYTES_NOT_POPULATED NUMBER
  POPULATE_STATUS VARCHAR2(13)
  INMEMORY_PRIORITY VARCHAR2(8)
  INMEMORY_DISTRIBUTE VARCHAR2(15)
  INMEMORY_DUPLICATE VARCHAR2(13)
  INMEMORY_COMPRESSION VARCHAR2(17)
  CON_ID NUMBER
TABLE V$IM_HEADER @12010002
  OBJD NUMBER
  TSN NUMBER
  ALLOCATED_LEN NUMBER
  NUM_ROWS NUMBER
  NUM_COLS NUMBER
  CON_ID NUMBER
)";

}  // namespace kx::db::sim

namespace kx::db::sim::instance {

namespace {

[[noreturn]] void redoError(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

// One statement on the store with text binds (a null QString binds NULL).
struct RedoStmt {
  sqlite3_stmt* st = nullptr;
  RedoStmt(sqlite3* db, const QString& sql, const QVariantList& args = {}) {
    const QByteArray b = sql.toUtf8();
    if (sqlite3_prepare_v2(db, b.constData(), -1, &st, nullptr) != SQLITE_OK) return;
    for (int i = 0; i < args.size(); ++i) {
      const QVariant& a = args[i];
      if (a.isNull()) sqlite3_bind_null(st, i + 1);
      else if (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int) sqlite3_bind_int64(st, i + 1, a.toLongLong());
      else {
        const QByteArray t = a.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      }
    }
  }
  ~RedoStmt() { sqlite3_finalize(st); }
  bool step() { return st && sqlite3_step(st) == SQLITE_ROW; }
  void run() {
    if (st) sqlite3_step(st);
  }
  qint64 i(int c) const { return sqlite3_column_int64(st, c); }
  QString t(int c) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); }
};

int conIdOf(const Server::Impl* d) {
  if (d->ver < 12010000) return 0;
  return d->settings.kind == DbKind::Pluggable ? 3 : d->settings.kind == DbKind::Container ? 1 : 0;
}

QString conCols(const Server::Impl* d) { return d->ver >= 12010000 ? QStringLiteral(", CON_ID") : QString(); }
QString conVal(const Server::Impl* d) { return d->ver >= 12010000 ? QStringLiteral(", 0") : QString(); }

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

qint64 nextScn(Server::Impl* d) {
  RedoStmt s(d->db, QStringLiteral("SELECT COALESCE(MAX(\"FIRST_CHANGE#\"), 0) FROM main.V$LOG"));
  return (s.step() ? s.i(0) : 0) + 1000;
}

void addGroup(Server::Impl* d, qint64 group, qint64 thread, qint64 sequence, qint64 bytes, const QString& status,
              const QString& member, bool used) {
  const bool v112 = d->ver >= 11020000;
  const qint64 scn = used ? nextScn(d) : 0;
  RedoStmt(d->db,
           QStringLiteral("INSERT INTO main.V$LOG (\"GROUP#\", \"THREAD#\", \"SEQUENCE#\", BYTES, MEMBERS, ARCHIVED, STATUS, "
                          "\"FIRST_CHANGE#\", FIRST_TIME%1%2) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?7, ?8%3%4)")
               .arg(v112 ? QStringLiteral(", BLOCKSIZE, \"NEXT_CHANGE#\", NEXT_TIME") : QString(), conCols(d),
                    v112 ? QStringLiteral(", 512, NULL, NULL") : QString(), conVal(d)),
           {group, thread, sequence, bytes, used ? QStringLiteral("NO") : QStringLiteral("YES"), status,
            used ? QVariant(scn) : QVariant(0LL), used ? QVariant(now()) : QVariant()})
      .run();
  RedoStmt(d->db,
           QStringLiteral("INSERT INTO main.V$LOGFILE (\"GROUP#\", STATUS, TYPE, MEMBER, IS_RECOVERY_DEST_FILE%1) "
                          "VALUES (?1, NULL, 'ONLINE', ?2, 'NO'%2)")
               .arg(conCols(d), conVal(d)),
           {group, member})
      .run();
}

void countMembers(Server::Impl* d, qint64 group) {
  RedoStmt(d->db,
           QStringLiteral("UPDATE main.V$LOG SET MEMBERS = (SELECT COUNT(*) FROM main.V$LOGFILE F WHERE F.\"GROUP#\" = ?1) "
                          "WHERE \"GROUP#\" = ?1"),
           {group})
      .run();
}

bool isMember(Server::Impl* d, const QString& file) {
  RedoStmt s(d->db, QStringLiteral("SELECT 1 FROM main.V$LOGFILE WHERE MEMBER = ?1"), {file});
  return s.step();
}

struct GroupRow {
  bool found = false;
  QString status;
  qint64 thread = 1;
};

GroupRow groupRow(Server::Impl* d, qint64 group) {
  GroupRow g;
  RedoStmt s(d->db, QStringLiteral("SELECT STATUS, \"THREAD#\" FROM main.V$LOG WHERE \"GROUP#\" = ?1"), {group});
  if (s.step()) {
    g.found = true;
    g.status = s.t(0);
    g.thread = s.i(1);
  }
  return g;
}

qint64 sizeOf(const QString& number, const QString& unit) {
  qint64 n = number.toLongLong();
  const QString u = unit.toUpper();
  const int shift = u == QLatin1String("K") ? 10 : u == QLatin1String("M") ? 20 : u == QLatin1String("G") ? 30 : u == QLatin1String("T") ? 40 : 0;
  return n << shift;
}

QString unquote(const QString& lit) { return lit.mid(1, lit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")); }

void requireNotPluggable(Server::Impl* d, const QString& sql) {
  if (d->ver >= 12010000 && d->settings.kind == DbKind::Pluggable)
    redoError(65040, QStringLiteral("operation not allowed from within a pluggable database"), sql);
}

// Dictionary views of every container, from the DBA_ views with the container's id.
void makeCdbViews(Server::Impl* d) {
  if (d->ver < 12010000) return;
  const int con = conIdOf(d);
  for (const char* base : {"OBJECTS", "TABLES", "MVIEWS", "TAB_PARTITIONS", "TAB_SUBPARTITIONS", "TABLESPACES"}) {
    const QString cdb = QStringLiteral("CDB_") + QLatin1String(base);
    d->exec(QStringLiteral("DROP VIEW IF EXISTS main.\"%1\"").arg(cdb));
    QString others;
    if (d->settings.kind == DbKind::Container && QLatin1String(base) == QLatin1String("TABLESPACES")) {
      // the root's tablespaces and those of every open PDB (the seed is open
      // read only); a PDB's tablespace takes the attributes of the root's of
      // the same name, as the seed and its copies were made from it
      QStringList cols;
      RedoStmt info(d->db, QStringLiteral("SELECT name FROM pragma_table_info('DBA_TABLESPACES')"));
      while (info.step()) {
        const QString c = info.t(0);
        QString e = QStringLiteral("R.\"%1\"").arg(c);
        if (c == QLatin1String("TABLESPACE_NAME")) e = QStringLiteral("T.NAME");
        else if (c == QLatin1String("BIGFILE")) e = QStringLiteral("T.BIGFILE");
        else if (c == QLatin1String("STATUS")) e = QStringLiteral("'ONLINE'");
        else if (c == QLatin1String("BLOCK_SIZE")) e = QStringLiteral("COALESCE(R.BLOCK_SIZE, 8192)");
        else if (c == QLatin1String("CONTENTS"))
          e = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM main.\"kx$pdb_files\" F WHERE F.CON_ID = T.CON_ID AND F.TABLESPACE_NAME = T.NAME "
                             "AND F.TEMP = 1) THEN 'TEMPORARY' ELSE COALESCE(R.CONTENTS, 'PERMANENT') END");
        cols << e + QStringLiteral(" AS \"%1\"").arg(c);
      }
      others = QStringLiteral(" UNION ALL SELECT %1, T.CON_ID AS CON_ID FROM main.V$TABLESPACE T JOIN main.V$PDBS P ON P.CON_ID = T.CON_ID "
                              "AND P.OPEN_MODE <> 'MOUNTED' LEFT JOIN main.DBA_TABLESPACES R ON R.TABLESPACE_NAME = T.NAME WHERE T.CON_ID > 1")
                   .arg(cols.join(QStringLiteral(", ")));
    }
    d->exec(QStringLiteral("CREATE VIEW main.\"%1\" AS SELECT V.*, %2 AS CON_ID FROM main.\"DBA_%3\" V%4").arg(cdb).arg(con).arg(QLatin1String(base), others));
    d->mainTables.insert(cdb);
  }
}

}  // namespace

void startRedoAndInMemory(Server::Impl* d) {
  // the control file's logs stay from one start to the next
  RedoStmt any(d->db, QStringLiteral("SELECT 1 FROM main.V$LOG LIMIT 1"));
  if (!any.step()) {
    const QString dir = QStringLiteral("/u01/app/oracle/oradata/%1/").arg(d->settings.dbName.toUpper());
    for (int g = 1; g <= 3; ++g)
      addGroup(d, g, 1, g, 209715200, g == 3 ? QStringLiteral("CURRENT") : QStringLiteral("INACTIVE"),
               dir + QStringLiteral("redo0%1.log").arg(g), true);
  }
  if (d->ver >= 12010002) {
    // the area is sized from inmemory_size at start; how Oracle splits it
    // between its pools is internal: here four fifths go to the 1MB pool
    d->exec(QStringLiteral("DELETE FROM main.V$INMEMORY_AREA"));
    RedoStmt p(d->db, QStringLiteral("SELECT VALUE FROM main.V$SYSTEM_PARAMETER WHERE NAME = 'inmemory_size'"));
    const qint64 size = p.step() ? p.t(0).toLongLong() : 0;
    const qint64 big = size / 5 * 4 / 1048576 * 1048576, small = size - big;
    QList<int> cons{conIdOf(d)};
    if (d->settings.kind == DbKind::Container) cons << 3;
    for (int con : cons) {
      for (const auto& [pool, bytes] : {std::pair{QStringLiteral("1MB POOL"), big}, std::pair{QStringLiteral("64KB POOL"), small}})
        RedoStmt(d->db,
                 QStringLiteral("INSERT INTO main.V$INMEMORY_AREA (POOL, ALLOC_BYTES, USED_BYTES, POPULATE_STATUS, CON_ID) "
                                "VALUES (?1, ?2, 0, 'DONE', ?3)"),
                 {pool, bytes, con})
            .run();
    }
  }
  makeCdbViews(d);
}

bool alterDatabaseLog(Server::Impl* d, const QString& user, const QString& sql) {
  static const QRegularExpression head(QStringLiteral("^\\s*ALTER\\s+DATABASE\\s+(?:\\w+\\s+)?(ADD|DROP)\\s+(?:STANDBY\\s+)?LOGFILE\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  if (!head.match(sql).hasMatch()) return false;
  const QString lit = QStringLiteral("('(?:[^']|'')*')");
  static const QRegularExpression addGroupRe(
      QStringLiteral("^\\s*ALTER\\s+DATABASE\\s+ADD\\s+LOGFILE(?:\\s+THREAD\\s+(\\d+))?(?:\\s+GROUP\\s+(\\d+))?\\s+") + lit +
          QStringLiteral("\\s+SIZE\\s+(\\d+)\\s*([KMGT]?)(\\s+REUSE)?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression addMemberRe(
      QStringLiteral("^\\s*ALTER\\s+DATABASE\\s+ADD\\s+LOGFILE\\s+MEMBER\\s+") + lit +
          QStringLiteral("(\\s+REUSE)?\\s+TO\\s+GROUP\\s+(\\d+)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression dropGroupRe(QStringLiteral("^\\s*ALTER\\s+DATABASE\\s+DROP\\s+LOGFILE\\s+GROUP\\s+(\\d+)\\s*;?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression dropMemberRe(
      QStringLiteral("^\\s*ALTER\\s+DATABASE\\s+DROP\\s+LOGFILE\\s+MEMBER\\s+") + lit + QStringLiteral("\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  privs::requireSystemPrivilege(d, user, QStringLiteral("ALTER DATABASE"), sql);
  requireNotPluggable(d, sql);
  const QString instanceName = d->settings.instanceName;
  if (auto m = addGroupRe.match(sql); m.hasMatch()) {
    const qint64 thread = m.captured(1).isEmpty() ? 1 : m.captured(1).toLongLong();
    qint64 group = m.captured(2).toLongLong();
    const QString file = unquote(m.captured(3));
    if (!m.captured(2).isEmpty() && groupRow(d, group).found) redoError(1184, QStringLiteral("logfile group %1 already exists").arg(group), sql);
    if (isMember(d, file)) redoError(1577, QStringLiteral("cannot add log file '%1' - file already part of database").arg(file), sql);
    if (m.captured(2).isEmpty()) {
      RedoStmt s(d->db, QStringLiteral("SELECT COALESCE(MAX(\"GROUP#\"), 0) + 1 FROM main.V$LOG"));
      group = s.step() ? s.i(0) : 1;
    }
    addGroup(d, group, thread, 0, sizeOf(m.captured(4), m.captured(5)), QStringLiteral("UNUSED"), file, false);
    return true;
  }
  if (auto m = addMemberRe.match(sql); m.hasMatch()) {
    const QString file = unquote(m.captured(1));
    const qint64 group = m.captured(3).toLongLong();
    const GroupRow g = groupRow(d, group);
    if (!g.found) redoError(359, QStringLiteral("logfile group %1 does not exist").arg(group), sql);
    if (isMember(d, file)) redoError(1577, QStringLiteral("cannot add log file '%1' - file already part of database").arg(file), sql);
    // a member added to a group in use is invalid until the group is next written
    RedoStmt(d->db,
             QStringLiteral("INSERT INTO main.V$LOGFILE (\"GROUP#\", STATUS, TYPE, MEMBER, IS_RECOVERY_DEST_FILE%1) "
                            "VALUES (?1, ?2, 'ONLINE', ?3, 'NO'%2)")
                 .arg(conCols(d), conVal(d)),
             {group, g.status == QLatin1String("UNUSED") ? QVariant() : QVariant(QStringLiteral("INVALID")), file})
        .run();
    countMembers(d, group);
    return true;
  }
  if (auto m = dropGroupRe.match(sql); m.hasMatch()) {
    const qint64 group = m.captured(1).toLongLong();
    const GroupRow g = groupRow(d, group);
    if (!g.found) redoError(359, QStringLiteral("logfile group %1 does not exist").arg(group), sql);
    if (g.status == QLatin1String("CURRENT"))
      redoError(1623, QStringLiteral("log %1 is current log for instance %2 (thread %3) - cannot drop").arg(group).arg(instanceName).arg(g.thread), sql);
    if (g.status == QLatin1String("ACTIVE"))
      redoError(1624, QStringLiteral("log %1 needed for crash recovery of instance %2 (thread %3)").arg(group).arg(instanceName).arg(g.thread), sql);
    RedoStmt c(d->db, QStringLiteral("SELECT COUNT(*) FROM main.V$LOG WHERE \"THREAD#\" = ?1"), {g.thread});
    if (c.step() && c.i(0) <= 2)
      redoError(1567, QStringLiteral("dropping log %1 would leave less than 2 log files for instance %2 (thread %3)")
                          .arg(group).arg(instanceName).arg(g.thread), sql);
    RedoStmt(d->db, QStringLiteral("DELETE FROM main.V$LOGFILE WHERE \"GROUP#\" = ?1"), {group}).run();
    RedoStmt(d->db, QStringLiteral("DELETE FROM main.V$LOG WHERE \"GROUP#\" = ?1"), {group}).run();
    return true;
  }
  if (auto m = dropMemberRe.match(sql); m.hasMatch()) {
    const QString file = unquote(m.captured(1));
    RedoStmt s(d->db, QStringLiteral("SELECT \"GROUP#\" FROM main.V$LOGFILE WHERE MEMBER = ?1"), {file});
    if (!s.step()) redoError(360, QStringLiteral("not a logfile member: %1").arg(file), sql);
    const qint64 group = s.i(0);
    const GroupRow g = groupRow(d, group);
    RedoStmt c(d->db, QStringLiteral("SELECT COUNT(*) FROM main.V$LOGFILE WHERE \"GROUP#\" = ?1"), {group});
    if (c.step() && c.i(0) <= 1) redoError(361, QStringLiteral("cannot remove last log member %1 for group %2").arg(file).arg(group), sql);
    if (g.status == QLatin1String("CURRENT"))
      redoError(1609, QStringLiteral("log %1 is the current log for thread %2 - cannot drop members").arg(group).arg(g.thread), sql);
    RedoStmt(d->db, QStringLiteral("DELETE FROM main.V$LOGFILE WHERE MEMBER = ?1"), {file}).run();
    countMembers(d, group);
    return true;
  }
  redoError(3001, QStringLiteral("unimplemented feature: this form of the logfile clause is not supported by the stand-in server"), sql);
}

bool switchLogfile(Server::Impl* d, const QString& user, const QString& sql) {
  static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+SYSTEM\\s+SWITCH\\s+LOGFILE\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
  if (!re.match(sql).hasMatch()) return false;
  privs::requireSystemPrivilege(d, user, QStringLiteral("ALTER SYSTEM"), sql);
  requireNotPluggable(d, sql);
  // the next group by number after the current one, cyclically; the
  // checkpoint of the old one completes at once, so it is INACTIVE
  RedoStmt cur(d->db, QStringLiteral("SELECT \"GROUP#\", \"SEQUENCE#\", \"THREAD#\" FROM main.V$LOG WHERE STATUS = 'CURRENT'"));
  if (!cur.step()) return true;
  const qint64 group = cur.i(0), sequence = cur.i(1), thread = cur.i(2);
  RedoStmt next(d->db,
                QStringLiteral("SELECT \"GROUP#\" FROM main.V$LOG WHERE \"THREAD#\" = ?2 AND \"GROUP#\" <> ?1 "
                               "ORDER BY CASE WHEN \"GROUP#\" > ?1 THEN 0 ELSE 1 END, \"GROUP#\" LIMIT 1"),
                {group, thread});
  if (!next.step()) return true;
  const qint64 to = next.i(0);
  const qint64 scn = nextScn(d);
  const bool v112 = d->ver >= 11020000;
  RedoStmt(d->db,
           QStringLiteral("UPDATE main.V$LOG SET STATUS = 'INACTIVE'%1 WHERE \"GROUP#\" = ?1")
               .arg(v112 ? QStringLiteral(", \"NEXT_CHANGE#\" = ?2, NEXT_TIME = ?3") : QString()),
           v112 ? QVariantList{group, scn, now()} : QVariantList{group})
      .run();
  RedoStmt(d->db,
           QStringLiteral("UPDATE main.V$LOG SET STATUS = 'CURRENT', ARCHIVED = 'NO', \"SEQUENCE#\" = ?2, \"FIRST_CHANGE#\" = ?3, "
                          "FIRST_TIME = ?4%1 WHERE \"GROUP#\" = ?1")
               .arg(v112 ? QStringLiteral(", \"NEXT_CHANGE#\" = NULL, NEXT_TIME = NULL") : QString()),
           {to, sequence + 1, scn, now()})
      .run();
  RedoStmt(d->db, QStringLiteral("UPDATE main.V$LOGFILE SET STATUS = NULL WHERE \"GROUP#\" = ?1"), {to}).run();
  return true;
}

}  // namespace kx::db::sim::instance
