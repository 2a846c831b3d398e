// ALTER SYSTEM SET: the instance's parameters (V$PARAMETER, V$SYSTEM_PARAMETER)
// and the server parameter file's (V$SPPARAMETER).
#include "platform/db/dberror.h"
#include "platform/db/sim/instance/live.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim::instance {

namespace {

[[noreturn]] void parError(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

struct ParRow {
  bool found = false;
  int type = 0;
  QString modifiable;   // ISSYS_MODIFIABLE
};

ParRow parRow(sqlite3* db, const QString& name) {
  ParRow r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT TYPE, ISSYS_MODIFIABLE FROM main.V$SYSTEM_PARAMETER WHERE NAME = ?1", -1, &st, nullptr) != SQLITE_OK) return r;
  const QByteArray n = name.toUtf8();
  sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    r.found = true;
    r.type = sqlite3_column_int(st, 0);
    r.modifiable = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  return r;
}

void parRun(sqlite3* db, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i].isNull()) { sqlite3_bind_null(st, i + 1); continue; }
    const QByteArray b = args[i].toUtf8();
    sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
  }
  sqlite3_step(st);
  sqlite3_finalize(st);
}

// An integer value, for a big integer with an optional K, M, G or T, as bytes.
bool parInteger(const QString& text, bool big, qint64& out) {
  static const QRegularExpression re(QStringLiteral("^(\\d+)([KMGT]?)$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(text);
  if (!m.hasMatch() || (!big && !m.captured(2).isEmpty())) return false;
  bool ok = false;
  out = m.captured(1).toLongLong(&ok);
  const QString unit = m.captured(2).toUpper();
  const int shift = unit == QLatin1String("K") ? 10 : unit == QLatin1String("M") ? 20 : unit == QLatin1String("G") ? 30 : unit == QLatin1String("T") ? 40 : 0;
  out <<= shift;
  return ok;
}

}  // namespace

// ALTER SYSTEM SET name = value [COMMENT = 'text'] [DEFERRED] [SCOPE = MEMORY | SPFILE | BOTH] [SID = 'sid']
bool alterSystemSet(Server::Impl* d, const QString& user, const QString& sql) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*ALTER\\s+SYSTEM\\s+SET\\s+(\\w+)\\s*=\\s*('(?:[^']|'')*'|[^\\s;]+)(\\s+COMMENT\\s*=\\s*'((?:[^']|'')*)')?"
                     "(\\s+DEFERRED)?(?:\\s+SCOPE\\s*=\\s*(MEMORY|SPFILE|BOTH))?(?:\\s+SID\\s*=\\s*'[^']*')?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  if (!QRegularExpression(QStringLiteral("^\\s*ALTER\\s+SYSTEM\\s+SET\\b"), QRegularExpression::CaseInsensitiveOption).match(sql).hasMatch()) return false;
  const auto m = re.match(sql);
  if (!m.hasMatch()) return false;   // several values, RESET, ...: refused by the caller
  privs::requireSystemPrivilege(d, user, QStringLiteral("ALTER SYSTEM"), sql);
  const QString name = m.captured(1).toLower();
  QString value = m.captured(2);
  if (value.startsWith(u'\'')) value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  const QString comment = m.captured(4).replace(QStringLiteral("''"), QStringLiteral("'"));
  const bool deferred = !m.captured(5).isEmpty();
  const QString scope = m.captured(6).isEmpty() ? QStringLiteral("BOTH") : m.captured(6).toUpper();
  const ParRow p = parRow(d->db, name);
  if (!p.found) parError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), sql);
  // the value by the parameter's type
  if (p.type == 1) {
    value = value.toUpper();
    if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE"))
      parError(96, QStringLiteral("invalid value %1 for parameter %2, must be from among TRUE, FALSE").arg(value, name), sql);
  } else if (p.type == 3 || p.type == 6) {
    qint64 n = 0;
    if (!parInteger(value, p.type == 6, n)) parError(2017, QStringLiteral("integer value required"), sql);
    value = QString::number(n);
  }
  // a static parameter changes in the parameter file only; a deferred one for later sessions only
  if (scope != QLatin1String("SPFILE")) {
    if (p.modifiable == QLatin1String("FALSE")) parError(2095, QStringLiteral("specified initialization parameter cannot be modified"), sql);
    if (p.modifiable == QLatin1String("DEFERRED") && !deferred)
      parError(2096, QStringLiteral("specified initialization parameter is not modifiable with this option"), sql);
  }
  if (scope != QLatin1String("MEMORY")) {
    parRun(d->db, "UPDATE main.V$SPPARAMETER SET VALUE = ?2, DISPLAY_VALUE = ?2, ISSPECIFIED = 'TRUE', UPDATE_COMMENT = ?3 WHERE NAME = ?1",
           {name, value.isEmpty() ? QString() : value, comment.isEmpty() ? QString() : comment});
  }
  if (scope != QLatin1String("SPFILE")) {
    parRun(d->db, "UPDATE main.V$SYSTEM_PARAMETER SET VALUE = ?2, DISPLAY_VALUE = ?2, ISMODIFIED = 'MODIFIED', UPDATE_COMMENT = ?3 WHERE NAME = ?1",
           {name, value.isEmpty() ? QString() : value, comment.isEmpty() ? QString() : comment});
    // the sessions' view of it: at once, unless the change waits for new sessions
    if (!deferred)
      parRun(d->db, "UPDATE main.V$PARAMETER SET VALUE = ?2, DISPLAY_VALUE = ?2, ISMODIFIED = 'SYSTEM_MOD', UPDATE_COMMENT = ?3 WHERE NAME = ?1",
             {name, value.isEmpty() ? QString() : value, comment.isEmpty() ? QString() : comment});
  }
  return true;
}

void fillParameterFile(Server::Impl* d) {
  // a parameter file names every parameter; none is specified until ALTER SYSTEM ... SCOPE = SPFILE | BOTH
  sqlite3_stmt* st = nullptr;
  bool empty = true;
  if (sqlite3_prepare_v2(d->db, "SELECT 1 FROM main.V$SPPARAMETER LIMIT 1", -1, &st, nullptr) == SQLITE_OK) empty = sqlite3_step(st) != SQLITE_ROW;
  sqlite3_finalize(st);
  if (!empty) return;
  d->exec(QStringLiteral("INSERT INTO main.V$SPPARAMETER (SID, NAME, TYPE, ISSPECIFIED, ORDINAL%1) SELECT '*', NAME, CASE TYPE WHEN 1 THEN 'boolean' "
                         "WHEN 2 THEN 'string' WHEN 3 THEN 'integer' WHEN 6 THEN 'big integer' ELSE 'unknown' END, 'FALSE', 0%2 "
                         "FROM main.V$SYSTEM_PARAMETER ORDER BY NUM")
              .arg(d->ver >= 12010000 ? QStringLiteral(", CON_ID") : QString(), d->ver >= 12010000 ? QStringLiteral(", 0") : QString()));
}

}  // namespace kx::db::sim::instance
