// Global temporary tables: the definition is an empty table of the owner's
// schema; each session keeps its rows in a table of its own connection's
// temporary schema, which statements of that session read and change in its
// place. The rows are the session's alone, end with it, and those of an ON
// COMMIT DELETE ROWS table end with each transaction.
#include "platform/db/dberror.h"
#include "platform/db/sim/instance/live.h"
#include "platform/db/sim/simimpl.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim::instance {

namespace {

QString tmpQuote(const QString& n) { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

bool tmpExec(sqlite3* c, const QString& sql) {
  return sqlite3_exec(c, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString tmpValue(sqlite3* c, const QString& sql, const QString& arg = {}) {
  sqlite3_stmt* st = nullptr;
  QString out;
  if (sqlite3_prepare_v2(c, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return out;
  if (!arg.isNull()) {
    const QByteArray b = arg.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), b.size(), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

}  // namespace

QString tempCopyName(int sid, const QString& owner, const QString& table) {
  return QStringLiteral("gtt$%1$%2$%3").arg(sid).arg(owner, table);
}

void tempTableCreated(Server::Impl* d, const QString& owner, const QString& table, bool preserveRows, int creatorSid) {
  TempTable& t = d->live.tempTables[owner + u'.' + table];
  t.preserveRows = preserveRows;
  t.gen = ++d->live.tempGen;
  t.seedSid = 0;
  const QString base = tmpQuote(owner) + u'.' + tmpQuote(table);
  // rows of CREATE ... AS: the creating session's; the DDL's commit ends them for DELETE ROWS
  if (!tmpValue(d->db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(base)).isEmpty()) {
    if (preserveRows) t.seedSid = creatorSid;
    else tmpExec(d->db, QStringLiteral("DELETE FROM %1").arg(base));
  }
}

void tempTableDropped(Server::Impl* d, const QString& owner, const QString& table) {
  d->live.tempTables.erase(owner + u'.' + table);
  ++d->live.tempGen;
}

bool isTempTable(Server::Impl* d, const QString& owner, const QString& table) {
  return d->live.tempTables.count(owner + u'.' + table) > 0;
}

void requireTempTableFree(Server::Impl* d, const QString& owner, const QString& table) {
  const QString key = owner + u'.' + table;
  if (!d->live.tempTables.count(key)) return;
  for (const auto& [sid, s] : d->live.sessions)
    if (s->holdsTempRows && s->holdsTempRows(key))
      throw EOCINativeException(14452, EOCINativeException::format(14452, QStringLiteral("attempt to create, alter or drop an index on temporary table already in use")));
}

bool ensureTempCopy(Server::Impl* d, sqlite3* conn, int sid, const QString& key, quint64& madeGen) {
  const auto it = d->live.tempTables.find(key);
  if (it == d->live.tempTables.end()) return false;
  const QString owner = key.section(u'.', 0, 0), table = key.section(u'.', 1);
  const QString copy = tempCopyName(sid, owner, table);
  if (madeGen == it->second.gen && !tmpValue(conn, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ?1"), copy).isEmpty()) return true;
  // the definition's own text, made again under the copy's name
  const QString ddl = tmpValue(conn, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(tmpQuote(owner)), table);
  if (ddl.isEmpty()) return false;
  static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:(?:\"(?:[^\"]|\"\")*\"|\\w+)\\s*\\.\\s*)?(?:\"(?:[^\"]|\"\")*\"|\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString made = ddl;
  made.replace(head, QStringLiteral("CREATE TABLE temp.%1").arg(tmpQuote(copy)));
  tmpExec(conn, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(tmpQuote(copy)));
  if (!tmpExec(conn, made)) return false;
  if (it->second.seedSid == sid) {
    const QString base = tmpQuote(owner) + u'.' + tmpQuote(table);
    tmpExec(conn, QStringLiteral("INSERT INTO temp.%1 SELECT * FROM %2").arg(tmpQuote(copy), base));
    tmpExec(conn, QStringLiteral("DELETE FROM %1").arg(base));
    it->second.seedSid = 0;
  }
  madeGen = it->second.gen;
  return true;
}

}  // namespace kx::db::sim::instance
