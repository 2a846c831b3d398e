// ALTER SYSTEM SET: the instance's parameters (V$PARAMETER, V$SYSTEM_PARAMETER)
// and the server parameter file's (V$SPPARAMETER).
#include "platform/db/dberror.h"
#include "platform/db/sim/instance/live.h"
#include "platform/db/sim/instance/pluggable.h"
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

namespace {

// The parameters a session sets for itself that the stand-in checks by
// Oracle's rules: their values, the error a wrong one gets, and how
// V$PARAMETER shows them. DB_CREATE_FILE_DEST and the NLS and time-zone
// settings are the driver's and the containers' own.
struct SesParam {
  const char* name;
  enum Kind { Choice, Range, Boolean, Plscope, Warnings } kind;
  const char* choices;   // Choice: the values, as ORA-00096 lists them
  int low, high;         // Range
};

const SesParam kSesParams[] = {
    {"cursor_sharing", SesParam::Choice, "EXACT, FORCE", 0, 0},
    {"optimizer_mode", SesParam::Choice, "first_rows_1000, first_rows_100, first_rows_10, first_rows_1, first_rows, all_rows", 0, 0},
    {"plscope_settings", SesParam::Plscope, nullptr, 0, 0},
    {"plsql_code_type", SesParam::Choice, "INTERPRETED, NATIVE", 0, 0},
    {"plsql_optimize_level", SesParam::Range, nullptr, 0, 3},
    {"plsql_warnings", SesParam::Warnings, nullptr, 0, 0},
    {"sort_area_size", SesParam::Range, nullptr, 0, 0},
    {"statistics_level", SesParam::Choice, "BASIC, TYPICAL, ALL", 0, 0},
    {"timed_statistics", SesParam::Boolean, nullptr, 0, 0},
};

const SesParam* sesParam(const QString& lowerName) {
  for (const SesParam& p : kSesParams)
    if (lowerName == QLatin1String(p.name)) return &p;
  return nullptr;
}

}  // namespace

bool sessionParameter(Server::Impl* d, Server::Impl::Ctx* c, const QString& name, const QString& valueIn, const QString& sql) {
  const QString lower = name.toLower();
  const ParRow row = parRow(d->db, lower);
  const SesParam* p = sesParam(lower);
  if (!p) {
    if (!row.found) return false;
    // a parameter the server has that ALTER SESSION may not change
    sqlite3_stmt* st = nullptr;
    bool ses = false;
    if (sqlite3_prepare_v2(d->db, "SELECT ISSES_MODIFIABLE FROM main.V$SYSTEM_PARAMETER WHERE NAME = ?1", -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray n = lower.toUtf8();
      sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
      ses = sqlite3_step(st) == SQLITE_ROW && QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == QLatin1String("TRUE");
    }
    sqlite3_finalize(st);
    if (!ses) parError(2096, QStringLiteral("specified initialization parameter is not modifiable with this option"), sql);
    return false;
  }
  if (!row.found) return false;   // not a parameter of this release
  QString value = valueIn.trimmed();
  switch (p->kind) {
    case SesParam::Choice: {
      QString choices = QLatin1String(p->choices);
      // SIMILAR was taken until 12.1
      if (lower == QLatin1String("cursor_sharing") && d->ver < 12010000) choices = QStringLiteral("SIMILAR, EXACT, FORCE");
      const QStringList among = choices.split(QStringLiteral(", "));
      bool ok = false;
      for (const QString& a : among) ok = ok || a.compare(value, Qt::CaseInsensitive) == 0;
      if (!ok)
        parError(96, QStringLiteral("invalid value %1 for parameter %2, must be from among %3").arg(value, lower, choices), sql);
      value = value.toUpper();
      break;
    }
    case SesParam::Range: {
      qint64 n = 0;
      if (!parInteger(value, false, n)) parError(2017, QStringLiteral("integer value required"), sql);
      if (p->high > p->low && (n < p->low || n > p->high))
        parError(68, QStringLiteral("invalid value %1 for parameter %2, must be between %3 and %4").arg(value, lower).arg(p->low).arg(p->high), sql);
      value = QString::number(n);
      break;
    }
    case SesParam::Boolean:
      value = value.toUpper();
      if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE"))
        parError(96, QStringLiteral("invalid value %1 for parameter %2, must be from among TRUE, FALSE").arg(value, lower), sql);
      break;
    case SesParam::Plscope: {
      // IDENTIFIERS:{ALL|NONE}, and from 12.2 STATEMENTS:{ALL|NONE} and IDENTIFIERS:PUBLIC|SQL|PLSQL
      QStringList parts;
      bool collects = false;
      for (QString clause : value.split(u',')) {
        clause = clause.trimmed().toUpper().remove(u' ');
        const int colon = clause.indexOf(u':');
        const QString what = clause.left(colon), how = clause.mid(colon + 1);
        const bool later = d->ver >= 12020000;
        const bool valid = colon > 0 &&
                           ((what == QLatin1String("IDENTIFIERS") &&
                             (how == QLatin1String("ALL") || how == QLatin1String("NONE") ||
                              (later && (how == QLatin1String("PUBLIC") || how == QLatin1String("SQL") || how == QLatin1String("PLSQL"))))) ||
                            (later && what == QLatin1String("STATEMENTS") && (how == QLatin1String("ALL") || how == QLatin1String("NONE"))));
        if (!valid) parError(39968, QStringLiteral("invalid value for parameter PLSCOPE_SETTINGS"), sql);
        collects = collects || how != QLatin1String("NONE");
        parts << clause;
      }
      // the stand-in keeps no identifier data: a setting that collects it would leave ALL_IDENTIFIERS empty
      if (collects)
        throw EOCINativeException(3001, EOCINativeException::format(3001, QStringLiteral("unimplemented feature: PLSCOPE_SETTINGS collecting identifier "
                                                                                         "or statement data is not supported by the stand-in server")),
                                  -1, sql);
      value = parts.join(QStringLiteral(", "));
      break;
    }
    case SesParam::Warnings: {
      // one clause over every category; finer settings are refused
      const QString v = value.toUpper().remove(u' ');
      if (v != QLatin1String("ENABLE:ALL") && v != QLatin1String("DISABLE:ALL") && v != QLatin1String("ERROR:ALL"))
        throw EOCINativeException(3001, EOCINativeException::format(3001, QStringLiteral("unimplemented feature: PLSQL_WARNINGS other than ENABLE:ALL, "
                                                                                         "DISABLE:ALL or ERROR:ALL is not supported by the stand-in server")),
                                  -1, sql);
      value = v;
      break;
    }
  }
  if (c) c->parameters[lower] = value;
  return true;
}

void sessionParameterRows(Server::Impl* d, const Server::Impl::Ctx& c) {
  for (const SesParam& p : kSesParams) {
    const QString name = QLatin1String(p.name);
    const auto it = c.parameters.find(name);
    if (it != c.parameters.end()) {
      parRun(d->db, "UPDATE main.V$PARAMETER SET VALUE = ?2, DISPLAY_VALUE = ?2, ISMODIFIED = 'MODIFIED' WHERE NAME = ?1", {name, it->second});
    } else {
      parRun(d->db, "UPDATE main.V$PARAMETER SET VALUE = (SELECT S.VALUE FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1), "
                    "DISPLAY_VALUE = (SELECT S.DISPLAY_VALUE FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1), "
                    "ISMODIFIED = (SELECT CASE S.ISMODIFIED WHEN 'MODIFIED' THEN 'SYSTEM_MOD' ELSE S.ISMODIFIED END "
                    "FROM main.V$SYSTEM_PARAMETER S WHERE S.NAME = ?1) WHERE NAME = ?1 AND ISMODIFIED = 'MODIFIED'",
             {name});
    }
  }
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
