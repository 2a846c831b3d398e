// DBMS_SCHEDULER and DBMS_CREDENTIAL over the scheduler's dictionary tables.
// Each call commits, as Oracle's do; the stand-in runs no job, so what would
// start one is refused by name. Semantics and errors from the PL/SQL Packages
// and Types Reference (DBMS_SCHEDULER, DBMS_CREDENTIAL) and the
// Administrator's Guide (scheduler privileges).
#include "platform/db/sim/packages/builtin.h"
#include "platform/db/sim/packages/calendar.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/dberror.h"
#include <QRegularExpression>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

namespace kx::db::sim::pkg {

namespace {

[[noreturn]] void unsupported(const QString& what) {
  raise(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(what));
}

// The dictionary on the server's connection, one transaction per call.
class Dict {
 public:
  explicit Dict(Session& s) : d(s.d), s_(s) {
    s.finish(true);   // the session's own work commits first
    run(QStringLiteral("BEGIN"), {});
  }
  ~Dict() {
    if (!done_) sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    run(QStringLiteral("COMMIT"), {});
    done_ = true;
  }
  std::vector<QVariantList> run(const QString& sql, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    const QByteArray q = sql.toUtf8();
    if (sqlite3_prepare_v2(d->db, q.constData(), q.size(), &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(d->db)), sql.left(300)));
    for (int i = 0; i < args.size(); ++i) {
      const QVariant& v = args[i];
      if (v.isNull() || !v.isValid()) sqlite3_bind_null(st, i + 1);
      else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
      else {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      }
    }
    std::vector<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      QVariantList row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL) row << QVariant();
        else if (sqlite3_column_type(st, c) == SQLITE_INTEGER) row << QVariant(qint64(sqlite3_column_int64(st, c)));
        else row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
      }
      out.push_back(row);
    }
    const QString err = QString::fromUtf8(sqlite3_errmsg(d->db));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(err, sql.left(300)));
    return out;
  }
  QVariant value(const QString& sql, const QVariantList& args) {
    const auto r = run(sql, args);
    return r.empty() ? QVariant() : r[0].value(0);
  }
  // Inserts the columns the table has in this release.
  void insert(const QString& table, const QVariantMap& row) {
    if (!columns_.count(table)) {
      QStringList cols;
      for (const auto& r : run(QStringLiteral("SELECT name FROM main.pragma_table_info('%1')").arg(table), {})) cols << r[0].toString();
      columns_[table] = cols;
    }
    QStringList names, marks;
    QVariantList args;
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (!columns_[table].contains(it.key())) continue;
      names << u'"' + it.key() + u'"';
      args << it.value();
      marks << QStringLiteral("?%1").arg(args.size());
    }
    run(QStringLiteral("INSERT INTO main.\"%1\" (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), args);
  }
  bool hasColumn(const QString& table, const QString& col) {
    return !run(QStringLiteral("SELECT 1 FROM main.pragma_table_info('%1') WHERE name = ?1").arg(table), {col}).empty();
  }
  Server::Impl* d;
 private:
  Session& s_;
  bool done_ = false;
  std::map<QString, QStringList> columns_;
};

struct Name {
  QString owner, name;
};

// "name", "owner.name", quoted parts keep their case.
Name parseName(const Session& s, const QString& text, const QString& defaultOwner = {}) {
  QStringList parts;
  QString cur;
  bool quoted = false, wasQuoted = false;
  for (const QChar c : text.trimmed()) {
    if (c == u'"') { quoted = !quoted; wasQuoted = true; continue; }
    if (c == u'.' && !quoted) { parts << (wasQuoted ? cur : cur.trimmed().toUpper()); cur.clear(); wasQuoted = false; continue; }
    cur += c;
  }
  parts << (wasQuoted ? cur : cur.trimmed().toUpper());
  if (parts.size() > 2 || parts.contains(QString()))
    raise(27452, QStringLiteral("%1 is an invalid name for a database object.").arg(text));
  if (parts.size() == 2) return {parts[0], parts[1]};
  return {defaultOwner.isEmpty() ? s.ctx.schema : defaultOwner, parts[0]};
}

QStringList nameList(const QString& text) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted) { out << cur.trimmed(); cur.clear(); continue; }
    cur += c;
  }
  if (!cur.trimmed().isEmpty()) out << cur.trimmed();
  return out;
}

QString q2(const Name& n) { return QStringLiteral("\"%1\".\"%2\"").arg(n.owner, n.name); }
[[noreturn]] void notFound(const Name& n) { raise(27476, QStringLiteral("%1 does not exist").arg(q2(n))); }
[[noreturn]] void exists(const Name& n) { raise(27477, QStringLiteral("%1 already exists").arg(q2(n))); }
[[noreturn]] void noPrivilege() { raise(27486, QStringLiteral("insufficient privileges")); }

bool sysPriv(Session& s, const char* p) {
  return s.ctx.user == QLatin1String("SYS") || privs::hasSystemPrivilege(s.d, s.ctx.user, QLatin1String(p));
}

// Creating in a schema: CREATE JOB in one's own (or the named privilege), CREATE ANY JOB elsewhere; only SYS in SYS.
void mayCreate(Session& s, const Name& n, const char* own = "CREATE JOB", const char* any = "CREATE ANY JOB") {
  if (s.ctx.user == QLatin1String("SYS")) return;
  if (n.owner == QLatin1String("SYS")) noPrivilege();
  if (n.owner == s.ctx.user ? !(sysPriv(s, own) || sysPriv(s, any)) : !sysPriv(s, any)) noPrivilege();
}

// Changing or dropping: one's own always, others with CREATE ANY JOB or ALTER on the object.
void mayAlter(Session& s, const Name& n) {
  if (s.ctx.user == QLatin1String("SYS") || n.owner == s.ctx.user) return;
  if (n.owner == QLatin1String("SYS")) noPrivilege();
  if (sysPriv(s, "CREATE ANY JOB") || privs::hasObjectPrivilege(s.d, s.ctx.user, n.owner, n.name, QStringLiteral("ALTER"))) return;
  if (!privs::canSee(s.d, s.ctx.user, n.owner, n.name, QStringLiteral("JOB"))) notFound(n);
  noPrivilege();
}

// The scheduler object kind of a name, from DBA_OBJECTS; empty when none.
QString kindOf(Dict& t, const Name& n) {
  return t.value(QStringLiteral("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME IS NULL AND "
                                "OBJECT_TYPE NOT IN ('INDEX', 'TRIGGER', 'PACKAGE BODY', 'TYPE BODY', 'DATABASE LINK', 'LOB') LIMIT 1"),
                 {n.owner, n.name}).toString();
}

// Windows and window groups live in SYS; MANAGE SCHEDULER enables, disables,
// changes and drops them (Administrator's Guide, window group tasks).
bool managesWindow(Session& s, Dict& t, const Name& n) {
  if (n.owner != QLatin1String("SYS") || !sysPriv(s, "MANAGE SCHEDULER")) return false;
  const QString kind = kindOf(t, n);
  if (kind == QLatin1String("WINDOW")) return true;
  return kind == QLatin1String("SCHEDULER GROUP") &&
         t.value(QStringLiteral("SELECT GROUP_TYPE FROM main.DBA_SCHEDULER_GROUPS WHERE OWNER = ?1 AND GROUP_NAME = ?2"), {n.owner, n.name})
                 .toString() == QLatin1String("WINDOW");
}

void mustBeNew(Dict& t, const Name& n) {
  if (!kindOf(t, n).isEmpty()) exists(n);
}

void addObject(Dict& t, const Name& n, const QString& type) {
  t.d->addObject(n.owner, n.name, type);
}

void dropObject(Dict& t, const Name& n, const QString& type) {
  t.run(QStringLiteral("DELETE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3"), {n.owner, n.name, type});
}

QString tf(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// A date argument as TIMESTAMP WITH TIME ZONE text: a DATE or TIMESTAMP
// takes the session's zone.
QVariant tsArg(Session& s, const Value& v) {
  if (v.isNull()) return {};
  QString dateText, zone;
  if (tz::split(v.text, dateText, zone)) return v.text;
  if (v.kind == Value::Timestamp || (v.kind == Value::Text && v.text.size() >= 19 && v.text[4] == u'-'))
    return QString(v.text + u' ' + (s.ctx.timeZone.isEmpty() ? tz::osZone() : s.ctx.timeZone));
  raise(1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
}

// Wall-clock time of a stored value (without its zone) and the zone.
bool wallOf(const QString& stored, QDateTime& wall, QString& zone) {
  QString dateText;
  if (!tz::split(stored, dateText, zone)) return false;
  return simStoredDate(dateText.left(19), wall);
}

void checkRepeat(const QString& repeat) {
  if (repeat.isEmpty()) return;
  if (!isCalendarString(repeat)) return;   // a PL/SQL expression: checked when the job would run
  const CalendarResult r = checkCalendar(repeat);
  if (r.kind == CalendarResult::Invalid) raise(27465, QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(repeat));
  if (r.kind == CalendarResult::Unsupported) unsupported(r.what);
}

// The next run of a schedule made of a start date, a repeat interval and an
// end date, after now; the job's state with it.
QVariant nextRun(Session& s, const QVariant& start, const QString& repeat, const QVariant& end, QString& state) {
  state = QStringLiteral("SCHEDULED");
  const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
  QString zone = s.ctx.timeZone.isEmpty() ? tz::osZone() : s.ctx.timeZone;
  QDateTime startWall;
  if (!start.isNull()) {
    wallOf(start.toString(), startWall, zone);
  } else {
    simStoredDate(tz::nowIn(zone, false), startWall);
  }
  if (repeat.isEmpty()) {
    qint64 at = 0;
    if (start.isNull() || (tz::instant(start.toString(), at) && at <= nowMs)) unsupported(QStringLiteral("enabling a job that would start at once (jobs are never run)"));
    return start;
  }
  if (!isCalendarString(repeat)) unsupported(QStringLiteral("a PL/SQL expression as REPEAT_INTERVAL"));
  checkRepeat(repeat);
  QDateTime nowWall;
  simStoredDate(tz::atZone(nowMs, zone).left(19), nowWall);
  const QDateTime next = nextOccurrence(repeat, startWall, nowWall.addSecs(1));
  if (!next.isValid()) { state = QStringLiteral("COMPLETED"); return {}; }
  const QString text = simStoredText(next) + u' ' + zone;
  qint64 nextMs = 0, endMs = 0;
  if (!end.isNull() && tz::instant(text, nextMs) && tz::instant(end.toString(), endMs) && nextMs > endMs) {
    state = QStringLiteral("COMPLETED");
    return {};
  }
  return text;
}

QString scheduleTypeOf(const QVariant& start, const QString& repeat, bool named, bool event) {
  if (named) return QStringLiteral("NAMED");
  if (event) return QStringLiteral("EVENT");
  if (!repeat.isEmpty()) return isCalendarString(repeat) ? QStringLiteral("CALENDAR") : QStringLiteral("PLSQL");
  return start.isNull() ? QStringLiteral("IMMEDIATE") : QStringLiteral("ONCE");
}

// A job class the job names; SYS's unless qualified.
Name jobClass(Dict& t, Session& s, const Value& v) {
  const Name c = parseName(s, v.isNull() ? QStringLiteral("DEFAULT_JOB_CLASS") : v.text, QStringLiteral("SYS"));
  const auto rows = t.run(QStringLiteral("SELECT LOGGING_LEVEL FROM main.DBA_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = ?1"), {c.name});
  if (rows.empty()) notFound(c);
  // Oracle logs every operation on the jobs of a FULL class; the stand-in keeps no such log
  if (rows[0].value(0).toString() == QLatin1String("FULL")) unsupported(QStringLiteral("jobs of a job class with LOGGING_LEVEL FULL"));
  return c;
}

// Schedule fields of a job or a named schedule, then NEXT_RUN_DATE and STATE of an enabled job.
void refreshJob(Dict& t, Session& s, const Name& job) {
  const auto rows = t.run(QStringLiteral("SELECT ENABLED, SCHEDULE_TYPE, START_DATE, REPEAT_INTERVAL, END_DATE, SCHEDULE_OWNER, SCHEDULE_NAME "
                                         "FROM main.DBA_SCHEDULER_JOBS WHERE OWNER = ?1 AND JOB_NAME = ?2"),
                          {job.owner, job.name});
  if (rows.empty()) return;
  const QVariantList& r = rows[0];
  if (r[0].toString() != QLatin1String("TRUE")) {
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET STATE = 'DISABLED' WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name});
    return;
  }
  QVariant start = r[2], end = r[4];
  QString repeat = r[3].toString();
  const QString type = r[1].toString();
  if (type == QLatin1String("EVENT")) {
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET STATE = 'SCHEDULED', NEXT_RUN_DATE = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name});
    return;
  }
  if (type == QLatin1String("NAMED")) {
    const auto sc = t.run(QStringLiteral("SELECT START_DATE, REPEAT_INTERVAL, END_DATE, SCHEDULE_TYPE FROM main.DBA_SCHEDULER_SCHEDULES WHERE OWNER = ?1 AND SCHEDULE_NAME = ?2"),
                          {r[5], r[6]});
    if (sc.empty()) unsupported(QStringLiteral("a window as a job's schedule"));
    if (sc[0][3].toString() == QLatin1String("EVENT")) {
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET STATE = 'SCHEDULED', NEXT_RUN_DATE = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name});
      return;
    }
    start = sc[0][0];
    repeat = sc[0][1].toString();
    end = sc[0][2];
  }
  QString state;
  const QVariant next = nextRun(s, start, repeat, end, state);
  t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET STATE = ?3, NEXT_RUN_DATE = ?4 WHERE OWNER = ?1 AND JOB_NAME = ?2"),
        {job.owner, job.name, state, next});
}

void checkArguments(Dict& t, const Name& job);
Name existingCredential(Dict& t, Session& s, const QString& text);

const QStringList kJobTypes = {QStringLiteral("PLSQL_BLOCK"), QStringLiteral("STORED_PROCEDURE"), QStringLiteral("EXECUTABLE"), QStringLiteral("CHAIN"),
                               QStringLiteral("SQL_SCRIPT"), QStringLiteral("BACKUP_SCRIPT"), QStringLiteral("EXTERNAL_SCRIPT")};

void createJob(Session& s, Args& a) {
  const bool inline_ = !a.isNull("JOB_TYPE"), byProgram = !a.isNull("PROGRAM_NAME");
  const bool named = !a.isNull("SCHEDULE_NAME");
  const bool event = !a.isNull("EVENT_CONDITION") || !a.isNull("QUEUE_SPEC");
  // the overloads: an action or a program; a named schedule or an own one
  if (inline_ == byProgram || (named && (a.given("START_DATE") || a.given("REPEAT_INTERVAL") || a.given("END_DATE") || event)) ||
      (event && a.given("REPEAT_INTERVAL")))
    raise(6550, QStringLiteral("line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to 'CREATE_JOB'"));
  const Name job = parseName(s, a.text("JOB_NAME"));
  Dict t(s);
  QString type = a.text("JOB_TYPE").toUpper();
  if (inline_ && !kJobTypes.contains(type)) raise(27465, QStringLiteral("invalid value %1 for attribute JOB_TYPE").arg(a.text("JOB_TYPE")));
  mayCreate(s, job);
  if (type == QLatin1String("EXECUTABLE") && !sysPriv(s, "CREATE EXTERNAL JOB")) noPrivilege();
  mustBeNew(t, job);
  Name program, schedule;
  if (byProgram) {
    program = parseName(s, a.text("PROGRAM_NAME"));
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_PROGRAMS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2"), {program.owner, program.name}).empty())
      notFound(program);
  }
  if (named) {
    schedule = parseName(s, a.text("SCHEDULE_NAME"));
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_SCHEDULES WHERE OWNER = ?1 AND SCHEDULE_NAME = ?2"), {schedule.owner, schedule.name}).empty())
      notFound(schedule);
  }
  const Name cls = jobClass(t, s, a["JOB_CLASS"]);
  const QString repeat = a.text("REPEAT_INTERVAL");
  checkRepeat(repeat);
  const QVariant start = tsArg(s, a["START_DATE"]), end = tsArg(s, a["END_DATE"]);
  QString queueOwner, queueName, agent;
  if (event) {
    const QString queueSpec = a.text("QUEUE_SPEC");
    const Name qn = parseName(s, queueSpec.section(u',', 0, 0));
    queueOwner = qn.owner;
    queueName = qn.name;
    agent = queueSpec.section(u',', 1).trimmed();
  }
  const QString style = a.isNull("JOB_STYLE") ? QStringLiteral("REGULAR") : a.text("JOB_STYLE").toUpper();
  if (style != QLatin1String("REGULAR")) unsupported(QStringLiteral("JOB_STYLE %1").arg(style));
  QVariantMap row{{"OWNER", job.owner}, {"JOB_NAME", job.name}, {"JOB_STYLE", style}, {"JOB_CREATOR", s.ctx.user},
                  {"PROGRAM_OWNER", byProgram ? QVariant(program.owner) : QVariant()}, {"PROGRAM_NAME", byProgram ? QVariant(program.name) : QVariant()},
                  {"JOB_TYPE", inline_ ? QVariant(type) : QVariant()}, {"JOB_ACTION", inline_ ? QVariant(a.text("JOB_ACTION")) : QVariant()},
                  {"NUMBER_OF_ARGUMENTS", inline_ ? QVariant(a.text("NUMBER_OF_ARGUMENTS").toLongLong()) : QVariant()},
                  {"SCHEDULE_OWNER", named ? QVariant(schedule.owner) : QVariant()}, {"SCHEDULE_NAME", named ? QVariant(schedule.name) : QVariant()},
                  {"SCHEDULE_TYPE", scheduleTypeOf(start, repeat, named, event)}, {"START_DATE", start},
                  {"REPEAT_INTERVAL", repeat.isEmpty() ? QVariant() : QVariant(repeat)},
                  {"EVENT_QUEUE_OWNER", event ? QVariant(queueOwner) : QVariant()}, {"EVENT_QUEUE_NAME", event ? QVariant(queueName) : QVariant()},
                  {"EVENT_QUEUE_AGENT", agent.isEmpty() ? QVariant() : QVariant(agent)},
                  {"EVENT_CONDITION", a.isNull("EVENT_CONDITION") ? QVariant() : QVariant(a.text("EVENT_CONDITION"))},
                  {"END_DATE", end}, {"JOB_CLASS", cls.name}, {"ENABLED", QStringLiteral("FALSE")},
                  {"AUTO_DROP", tf(a["AUTO_DROP"].isNull() || a.flag("AUTO_DROP"))}, {"RESTART_ON_RECOVERY", QStringLiteral("FALSE")},
                  {"RESTART_ON_FAILURE", QStringLiteral("FALSE")}, {"STATE", QStringLiteral("DISABLED")}, {"JOB_PRIORITY", 3},
                  {"RUN_COUNT", 0}, {"UPTIME_RUN_COUNT", 0}, {"FAILURE_COUNT", 0}, {"UPTIME_FAILURE_COUNT", 0}, {"RETRY_COUNT", 0},
                  {"LOGGING_LEVEL", QStringLiteral("OFF")}, {"STORE_OUTPUT", QStringLiteral("TRUE")}, {"STOP_ON_WINDOW_CLOSE", QStringLiteral("FALSE")},
                  {"INSTANCE_STICKINESS", QStringLiteral("TRUE")}, {"SYSTEM", QStringLiteral("FALSE")}, {"JOB_WEIGHT", 1},
                  {"NUMBER_OF_DESTINATIONS", 1}, {"DEFERRED_DROP", QStringLiteral("FALSE")}, {"ALLOW_RUNS_IN_RESTRICTED_MODE", QStringLiteral("FALSE")},
                  {"RESTARTABLE", QStringLiteral("FALSE")}, {"HAS_CONSTRAINTS", QStringLiteral("FALSE")}, {"FAIL_ON_SCRIPT_ERROR", QStringLiteral("FALSE")},
                  {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}};
  t.insert(QStringLiteral("DBA_SCHEDULER_JOBS"), row);
  addObject(t, job, QStringLiteral("JOB"));
  if (a.flag("ENABLED")) {
    checkArguments(t, job);
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = 'TRUE' WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name});
    refreshJob(t, s, job);
  }
  t.commit();
}

// ENABLE and DISABLE over a name list: each name in order, the first failure ends it.
void setEnabled(Session& s, Args& a, bool on) {
  for (const QString& item : nameList(a.text("NAME"))) {
    Dict t(s);
    Name n = parseName(s, item);
    QString kind = kindOf(t, n);
    if (kind.isEmpty() && !item.contains(u'.')) {
      // job classes and windows live in SYS
      const Name sys{QStringLiteral("SYS"), n.name};
      if (!kindOf(t, sys).isEmpty()) { n = sys; kind = kindOf(t, sys); }
    }
    if (kind.isEmpty()) notFound(n);
    if (!managesWindow(s, t, n)) mayAlter(s, n);
    if (kind == QLatin1String("JOB")) {
      if (on) checkArguments(t, n);
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = ?3 WHERE OWNER = ?1 AND JOB_NAME = ?2"), {n.owner, n.name, tf(on)});
      refreshJob(t, s, n);
    } else if (kind == QLatin1String("PROGRAM")) {
      if (!on && !a.flag("FORCE") &&
          !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_JOBS WHERE PROGRAM_OWNER = ?1 AND PROGRAM_NAME = ?2 AND ENABLED = 'TRUE'"), {n.owner, n.name}).empty())
        raise(27479, QStringLiteral("Cannot disable %1 because other objects depend on it").arg(q2(n)));
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_PROGRAMS SET ENABLED = ?3 WHERE OWNER = ?1 AND PROGRAM_NAME = ?2"), {n.owner, n.name, tf(on)});
    } else if (kind == QLatin1String("FILE WATCHER") || kind == QLatin1String("DESTINATION") || kind == QLatin1String("SCHEDULER GROUP")) {
      const QString table = kind == QLatin1String("FILE WATCHER") ? QStringLiteral("DBA_SCHEDULER_FILE_WATCHERS")
                            : kind == QLatin1String("DESTINATION") ? QStringLiteral("DBA_SCHEDULER_DB_DESTS") : QStringLiteral("DBA_SCHEDULER_GROUPS");
      const QString key = kind == QLatin1String("FILE WATCHER") ? QStringLiteral("FILE_WATCHER_NAME")
                          : kind == QLatin1String("DESTINATION") ? QStringLiteral("DESTINATION_NAME") : QStringLiteral("GROUP_NAME");
      t.run(QStringLiteral("UPDATE main.%1 SET ENABLED = ?3 WHERE OWNER = ?1 AND %2 = ?2").arg(table, key), {n.owner, n.name, tf(on)});
    } else if (kind == QLatin1String("CHAIN")) {
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_CHAINS SET ENABLED = ?3 WHERE OWNER = ?1 AND CHAIN_NAME = ?2"), {n.owner, n.name, tf(on)});
    } else if (kind == QLatin1String("WINDOW")) {
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_WINDOWS SET ENABLED = ?2 WHERE WINDOW_NAME = ?1"), {n.name, tf(on)});
    } else if (kind == QLatin1String("CREDENTIAL")) {
      if (t.hasColumn(QStringLiteral("DBA_CREDENTIALS"), QStringLiteral("ENABLED")))
        t.run(QStringLiteral("UPDATE main.DBA_CREDENTIALS SET ENABLED = ?3 WHERE OWNER = ?1 AND CREDENTIAL_NAME = ?2"), {n.owner, n.name, tf(on)});
    } else {
      unsupported(QStringLiteral("%1 of a %2").arg(on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"), kind));
    }
    t.commit();
  }
}

void dropJob(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("JOB_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String("JOB")) notFound(n);
    mayAlter(s, n);
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_JOB_ARGS WHERE OWNER = ?1 AND JOB_NAME = ?2"), {n.owner, n.name});
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_JOBS WHERE OWNER = ?1 AND JOB_NAME = ?2"), {n.owner, n.name});
    dropObject(t, n, QStringLiteral("JOB"));
    t.commit();
  }
}

// Attributes of a job and the column each sets.
struct Attr { const char* name; const char* column; char kind; };   // kind: s text, n number, b boolean, d date, r repeat, u upper text
const Attr kJobAttrs[] = {
    {"JOB_TYPE", "JOB_TYPE", 'u'}, {"JOB_ACTION", "JOB_ACTION", 's'}, {"NUMBER_OF_ARGUMENTS", "NUMBER_OF_ARGUMENTS", 'n'},
    {"PROGRAM_NAME", "PROGRAM_NAME", 'p'}, {"SCHEDULE_NAME", "SCHEDULE_NAME", 'c'}, {"START_DATE", "START_DATE", 'd'},
    {"END_DATE", "END_DATE", 'd'}, {"REPEAT_INTERVAL", "REPEAT_INTERVAL", 'r'}, {"JOB_CLASS", "JOB_CLASS", 'k'},
    {"AUTO_DROP", "AUTO_DROP", 'b'}, {"COMMENTS", "COMMENTS", 's'}, {"JOB_PRIORITY", "JOB_PRIORITY", 'n'},
    {"MAX_RUNS", "MAX_RUNS", 'n'}, {"MAX_FAILURES", "MAX_FAILURES", 'n'}, {"LOGGING_LEVEL", "LOGGING_LEVEL", 'l'},
    {"RESTARTABLE", "RESTARTABLE", 'b'}, {"STOP_ON_WINDOW_CLOSE", "STOP_ON_WINDOW_CLOSE", 'b'}, {"JOB_WEIGHT", "JOB_WEIGHT", 'n'},
    {"INSTANCE_STICKINESS", "INSTANCE_STICKINESS", 'b'}, {"STORE_OUTPUT", "STORE_OUTPUT", 'b'}, {"CREDENTIAL_NAME", "CREDENTIAL_NAME", 'e'},
    {"DESTINATION", "DESTINATION", 's'}, {"ALLOW_RUNS_IN_RESTRICTED_MODE", "ALLOW_RUNS_IN_RESTRICTED_MODE", 'b'},
};

QString loggingWord(const Value& v) {
  static const std::pair<int, const char*> levels[] = {{32, "OFF"}, {64, "RUNS"}, {128, "FAILED RUNS"}, {256, "FULL"}};
  for (const auto& [n, w] : levels) if (v.text == QString::number(n)) return QLatin1String(w);
  raise(27465, QStringLiteral("invalid value %1 for attribute LOGGING_LEVEL").arg(v.text));
}

void setJobAttribute(Dict& t, Session& s, const Name& job, const QString& attr, const Value& v) {
  const Attr* at = nullptr;
  for (const Attr& x : kJobAttrs) if (attr == QLatin1String(x.name)) at = &x;
  if (!at) {
    if (attr == QLatin1String("EVENT_SPEC")) unsupported(QStringLiteral("SET_ATTRIBUTE EVENT_SPEC"));
    raise(27469, QStringLiteral("%1 is not a valid job attribute").arg(attr));
  }
  QVariant val;
  const QString col = QLatin1String(at->column);
  if (v.isNull() && at->kind == 'b') unsupported(QStringLiteral("SET_ATTRIBUTE_NULL of %1").arg(attr));
  if (v.isNull() && at->kind != 'k' && at->kind != 'l') {
    // the attribute emptied: a program or schedule name leaves its owner too
    if (at->kind == 'p' || at->kind == 'c' || at->kind == 'e') {
      const QString ownerCol = at->kind == 'p' ? QStringLiteral("PROGRAM_OWNER") : at->kind == 'c' ? QStringLiteral("SCHEDULE_OWNER") : QStringLiteral("CREDENTIAL_OWNER");
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET %1 = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2").arg(ownerCol), {job.owner, job.name});
    }
  } else switch (at->kind) {
    case 's': val = v.isNull() ? QVariant() : QVariant(v.text); break;
    case 'u':
      val = v.text.toUpper();
      if (!kJobTypes.contains(val.toString())) raise(27465, QStringLiteral("invalid value %1 for attribute %2").arg(v.text, attr));
      break;
    case 'n': val = v.isNull() ? QVariant() : QVariant(v.text.toLongLong()); break;
    case 'b':
      if (v.kind != Value::Boolean) raise(27465, QStringLiteral("invalid value %1 for attribute %2").arg(v.text, attr));
      val = v.text;
      break;
    case 'd': val = tsArg(s, v); break;
    case 'r': checkRepeat(v.text); val = v.isNull() ? QVariant() : QVariant(v.text); break;
    case 'l': val = v.isNull() ? QStringLiteral("OFF") : loggingWord(v); break;
    case 'k': {
      const Name c = jobClass(t, s, v.isNull() ? Value::of(Value::Text, QStringLiteral("DEFAULT_JOB_CLASS")) : v);
      val = c.name;
      break;
    }
    case 'p': case 'c': case 'e': {
      const Name n = parseName(s, v.text);
      const char* table = at->kind == 'p' ? "DBA_SCHEDULER_PROGRAMS" : at->kind == 'c' ? "DBA_SCHEDULER_SCHEDULES" : "DBA_SCHEDULER_CREDENTIALS";
      const char* key = at->kind == 'p' ? "PROGRAM_NAME" : at->kind == 'c' ? "SCHEDULE_NAME" : "CREDENTIAL_NAME";
      if (t.run(QStringLiteral("SELECT 1 FROM main.%1 WHERE OWNER = ?1 AND %2 = ?2").arg(QLatin1String(table), QLatin1String(key)), {n.owner, n.name}).empty())
        notFound(n);
      const QString ownerCol = at->kind == 'p' ? QStringLiteral("PROGRAM_OWNER") : at->kind == 'c' ? QStringLiteral("SCHEDULE_OWNER") : QStringLiteral("CREDENTIAL_OWNER");
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET %1 = ?3 WHERE OWNER = ?1 AND JOB_NAME = ?2").arg(ownerCol), {job.owner, job.name, n.owner});
      if (at->kind == 'p')
        t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET JOB_TYPE = NULL, JOB_ACTION = NULL, NUMBER_OF_ARGUMENTS = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2"),
              {job.owner, job.name});
      if (at->kind == 'c')
        t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET START_DATE = NULL, REPEAT_INTERVAL = NULL, END_DATE = NULL, SCHEDULE_TYPE = 'NAMED' "
                             "WHERE OWNER = ?1 AND JOB_NAME = ?2"),
              {job.owner, job.name});
      val = n.name;
      break;
    }
  }
  if (!t.hasColumn(QStringLiteral("DBA_SCHEDULER_JOBS"), col)) raise(27469, QStringLiteral("%1 is not a valid job attribute").arg(attr));
  t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET \"%1\" = ?3 WHERE OWNER = ?1 AND JOB_NAME = ?2").arg(col), {job.owner, job.name, val});
  if (at->kind == 'u' || at->kind == 's') {
    if (col == QLatin1String("JOB_TYPE") || col == QLatin1String("JOB_ACTION"))
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET PROGRAM_OWNER = NULL, PROGRAM_NAME = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name});
  }
  if (at->kind == 'd' || at->kind == 'r') {
    // the job's own schedule replaces a named one
    const auto r = t.run(QStringLiteral("SELECT START_DATE, REPEAT_INTERVAL, SCHEDULE_TYPE FROM main.DBA_SCHEDULER_JOBS WHERE OWNER = ?1 AND JOB_NAME = ?2"),
                         {job.owner, job.name});
    if (!r.empty() && r[0][2].toString() != QLatin1String("EVENT"))
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET SCHEDULE_TYPE = ?3, SCHEDULE_OWNER = NULL, SCHEDULE_NAME = NULL WHERE OWNER = ?1 AND JOB_NAME = ?2"),
            {job.owner, job.name, scheduleTypeOf(r[0][0], r[0][1].toString(), false, false)});
  }
  refreshJob(t, s, job);
}

// Attributes of the other scheduler objects: the column each sets.
void setOtherAttribute(Dict& t, Session& s, const Name& n, const QString& kind, const QString& attr, const Value& v) {
  struct Target { const char* kind; const char* table; const char* key; const char* attrs; };
  static const Target targets[] = {
      {"JOB CLASS", "DBA_SCHEDULER_JOB_CLASSES", "JOB_CLASS_NAME", "RESOURCE_CONSUMER_GROUP SERVICE LOGGING_LEVEL LOG_HISTORY COMMENTS"},
      {"CREDENTIAL", "DBA_SCHEDULER_CREDENTIALS", "CREDENTIAL_NAME", "USERNAME PASSWORD DATABASE_ROLE WINDOWS_DOMAIN COMMENTS"},
      {"FILE WATCHER", "DBA_SCHEDULER_FILE_WATCHERS", "FILE_WATCHER_NAME", "DIRECTORY_PATH FILE_NAME CREDENTIAL_NAME DESTINATION MIN_FILE_SIZE STEADY_STATE_DURATION COMMENTS"},
      {"DESTINATION", "DBA_SCHEDULER_DB_DESTS", "DESTINATION_NAME", "AGENT CONNECT_INFO COMMENTS"},
      {"SCHEDULER GROUP", "DBA_SCHEDULER_GROUPS", "GROUP_NAME", "COMMENTS"},
      {"CHAIN", "DBA_SCHEDULER_CHAINS", "CHAIN_NAME", "EVALUATION_INTERVAL COMMENTS"},
  };
  const Target* tg = nullptr;
  for (const Target& x : targets) if (kind == QLatin1String(x.kind)) tg = &x;
  if (!tg) unsupported(QStringLiteral("SET_ATTRIBUTE of a %1").arg(kind));
  if (!QString::fromLatin1(tg->attrs).split(u' ').contains(attr))
    raise(27469, QStringLiteral("%1 is not a valid %2 attribute").arg(attr, kind.toLower()));
  if (kind == QLatin1String("JOB CLASS") && !sysPriv(s, "MANAGE SCHEDULER")) noPrivilege();
  const bool classes = kind == QLatin1String("JOB CLASS");
  auto update = [&](const QString& table, const QString& col, const QVariant& val) {
    if (!t.hasColumn(table, col)) return;
    if (classes) t.run(QStringLiteral("UPDATE main.%1 SET \"%2\" = ?2 WHERE JOB_CLASS_NAME = ?1").arg(table, col), {n.name, val});
    else t.run(QStringLiteral("UPDATE main.%1 SET \"%2\" = ?3 WHERE OWNER = ?1 AND %3 = ?2").arg(table, col, QLatin1String(tg->key)), {n.owner, n.name, val});
  };
  const QVariant text = v.isNull() ? QVariant() : QVariant(v.text);
  const QString table = QLatin1String(tg->table);
  if (attr == QLatin1String("PASSWORD")) {
    // kept only as a verifier, as at its creation
    t.run(QStringLiteral("UPDATE main.\"kx$credential_secrets\" SET VERIFIER = ?3 WHERE OWNER = ?1 AND CREDENTIAL_NAME = ?2"),
          {n.owner, n.name, simPasswordVerifier(v.text, true)});
  } else if (attr == QLatin1String("LOGGING_LEVEL")) {
    update(table, attr, v.isNull() ? QStringLiteral("OFF") : loggingWord(v));
  } else if (attr == QLatin1String("LOG_HISTORY") || attr == QLatin1String("MIN_FILE_SIZE")) {
    update(table, attr, v.isNull() ? QVariant() : QVariant(v.text.toLongLong()));
  } else if (attr == QLatin1String("DATABASE_ROLE")) {
    update(table, attr, v.isNull() ? QVariant() : QVariant(v.text.toUpper()));
  } else if (attr == QLatin1String("CREDENTIAL_NAME") && !v.isNull()) {
    const Name c = existingCredential(t, s, v.text);
    update(table, QStringLiteral("CREDENTIAL_OWNER"), c.owner);
    update(table, attr, c.name);
  } else if (attr == QLatin1String("AGENT") && !v.isNull()) {
    const QString agent = v.text.toUpper().section(u'.', -1);
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = ?1"), {agent}).empty())
      notFound({QStringLiteral("SYS"), agent});
    update(table, attr, agent);
  } else {
    update(table, attr, text);
    // the credential's other view
    if (kind == QLatin1String("CREDENTIAL")) update(QStringLiteral("DBA_CREDENTIALS"), attr, text);
  }
}

void setAttribute(Session& s, Args& a, bool toNull) {
  Dict t(s);
  Name n = parseName(s, a.text("NAME"));
  QString kind = kindOf(t, n);
  if (kind.isEmpty() && !a.text("NAME").contains(u'.') && !kindOf(t, {QStringLiteral("SYS"), n.name}).isEmpty()) {
    // job classes and windows live in SYS
    n.owner = QStringLiteral("SYS");
    kind = kindOf(t, n);
  }
  if (kind.isEmpty()) notFound(n);
  // SYS's classes and windows are MANAGE SCHEDULER's
  if (kind == QLatin1String("JOB CLASS") || kind == QLatin1String("WINDOW")) {
    if (!sysPriv(s, "MANAGE SCHEDULER")) noPrivilege();
  } else {
    mayAlter(s, n);
  }
  const QString attr = a.text("ATTRIBUTE").toUpper();
  const Value v = toNull ? Value::null() : a["VALUE"];
  if (kind == QLatin1String("JOB")) {
    setJobAttribute(t, s, n, attr, v);
  } else if (kind == QLatin1String("PROGRAM")) {
    static const std::pair<const char*, const char*> cols[] = {{"PROGRAM_TYPE", "PROGRAM_TYPE"}, {"PROGRAM_ACTION", "PROGRAM_ACTION"},
                                                               {"NUMBER_OF_ARGUMENTS", "NUMBER_OF_ARGUMENTS"}, {"COMMENTS", "COMMENTS"}};
    QString col;
    for (const auto& [k, c] : cols) if (attr == QLatin1String(k)) col = QLatin1String(c);
    if (col.isEmpty()) raise(27469, QStringLiteral("%1 is not a valid program attribute").arg(attr));
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_PROGRAMS SET \"%1\" = ?3 WHERE OWNER = ?1 AND PROGRAM_NAME = ?2").arg(col),
          {n.owner, n.name, v.isNull() ? QVariant() : QVariant(col == QLatin1String("PROGRAM_TYPE") ? v.text.toUpper() : v.text)});
  } else if (kind == QLatin1String("SCHEDULE")) {
    QVariant val;
    if (attr == QLatin1String("START_DATE") || attr == QLatin1String("END_DATE")) val = tsArg(s, v);
    else if (attr == QLatin1String("REPEAT_INTERVAL")) { checkRepeat(v.text); val = v.isNull() ? QVariant() : QVariant(v.text); }
    else if (attr == QLatin1String("COMMENTS")) val = v.isNull() ? QVariant() : QVariant(v.text);
    else raise(27469, QStringLiteral("%1 is not a valid schedule attribute").arg(attr));
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_SCHEDULES SET \"%1\" = ?3 WHERE OWNER = ?1 AND SCHEDULE_NAME = ?2").arg(attr), {n.owner, n.name, val});
    for (const auto& j : t.run(QStringLiteral("SELECT OWNER, JOB_NAME FROM main.DBA_SCHEDULER_JOBS WHERE SCHEDULE_OWNER = ?1 AND SCHEDULE_NAME = ?2"), {n.owner, n.name}))
      refreshJob(t, s, {j[0].toString(), j[1].toString()});
  } else {
    setOtherAttribute(t, s, n, kind, attr, v);
  }
  t.commit();
}

void updateCredential(Session& s, Args& a) {
  Dict t(s);
  const Name n = existingCredential(t, s, a.text("CREDENTIAL_NAME"));
  mayAlter(s, n);
  setOtherAttribute(t, s, n, QStringLiteral("CREDENTIAL"), a.text("ATTRIBUTE").toUpper(), a["VALUE"]);
  t.commit();
}

void createProgram(Session& s, Args& a) {
  const Name n = parseName(s, a.text("PROGRAM_NAME"));
  Dict t(s);
  mayCreate(s, n);
  const QString type = a.text("PROGRAM_TYPE").toUpper();
  if (type != QLatin1String("PLSQL_BLOCK") && type != QLatin1String("STORED_PROCEDURE") && type != QLatin1String("EXECUTABLE") &&
      type != QLatin1String("SQL_SCRIPT") && type != QLatin1String("BACKUP_SCRIPT") && type != QLatin1String("EXTERNAL_SCRIPT"))
    raise(27465, QStringLiteral("invalid value %1 for attribute PROGRAM_TYPE").arg(a.text("PROGRAM_TYPE")));
  mustBeNew(t, n);
  t.insert(QStringLiteral("DBA_SCHEDULER_PROGRAMS"),
           {{"OWNER", n.owner}, {"PROGRAM_NAME", n.name}, {"PROGRAM_TYPE", type}, {"PROGRAM_ACTION", a.text("PROGRAM_ACTION")},
            {"NUMBER_OF_ARGUMENTS", a.text("NUMBER_OF_ARGUMENTS").toLongLong()}, {"ENABLED", tf(a.flag("ENABLED"))},
            {"DETACHED", QStringLiteral("FALSE")}, {"PRIORITY", 3}, {"WEIGHT", 1}, {"HAS_CONSTRAINTS", QStringLiteral("FALSE")},
            {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}});
  addObject(t, n, QStringLiteral("PROGRAM"));
  t.commit();
}

void defineProgramArgument(Session& s, Args& a, bool hasDefault) {
  const Name n = parseName(s, a.text("PROGRAM_NAME"));
  Dict t(s);
  const auto p = t.run(QStringLiteral("SELECT NUMBER_OF_ARGUMENTS FROM main.DBA_SCHEDULER_PROGRAMS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2"), {n.owner, n.name});
  if (p.empty()) notFound(n);
  mayAlter(s, n);
  const qint64 pos = a.text("ARGUMENT_POSITION").toLongLong();
  if (pos < 1 || pos > p[0][0].toLongLong())
    unsupported(QStringLiteral("an argument position outside the program's NUMBER_OF_ARGUMENTS"));
  t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_PROGRAM_ARGS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2 AND ARGUMENT_POSITION = ?3"), {n.owner, n.name, pos});
  t.insert(QStringLiteral("DBA_SCHEDULER_PROGRAM_ARGS"),
           {{"OWNER", n.owner}, {"PROGRAM_NAME", n.name}, {"ARGUMENT_NAME", a.isNull("ARGUMENT_NAME") ? QVariant() : QVariant(a.text("ARGUMENT_NAME").toUpper())},
            {"ARGUMENT_POSITION", pos}, {"ARGUMENT_TYPE", a.text("ARGUMENT_TYPE").toUpper()},
            {"DEFAULT_VALUE", hasDefault && !a.isNull("DEFAULT_VALUE") ? QVariant(a.text("DEFAULT_VALUE")) : QVariant()},
            {"OUT_ARGUMENT", tf(a.flag("OUT_ARGUMENT"))}});
  t.commit();
}

void dropProgram(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("PROGRAM_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String("PROGRAM")) notFound(n);
    mayAlter(s, n);
    const auto jobs = t.run(QStringLiteral("SELECT OWNER, JOB_NAME FROM main.DBA_SCHEDULER_JOBS WHERE PROGRAM_OWNER = ?1 AND PROGRAM_NAME = ?2"), {n.owner, n.name});
    if (!jobs.empty() && !a.flag("FORCE")) raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(n)));
    for (const auto& j : jobs)
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = 'FALSE', STATE = 'DISABLED' WHERE OWNER = ?1 AND JOB_NAME = ?2"), {j[0], j[1]});
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_PROGRAM_ARGS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2"), {n.owner, n.name});
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_PROGRAMS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2"), {n.owner, n.name});
    dropObject(t, n, QStringLiteral("PROGRAM"));
    t.commit();
  }
}

void createSchedule(Session& s, Args& a) {
  const Name n = parseName(s, a.text("SCHEDULE_NAME"));
  Dict t(s);
  mayCreate(s, n);
  mustBeNew(t, n);
  const QString repeat = a.text("REPEAT_INTERVAL");
  checkRepeat(repeat);
  if (!repeat.isEmpty() && !isCalendarString(repeat)) unsupported(QStringLiteral("a PL/SQL expression in a named schedule"));
  t.insert(QStringLiteral("DBA_SCHEDULER_SCHEDULES"),
           {{"OWNER", n.owner}, {"SCHEDULE_NAME", n.name}, {"SCHEDULE_TYPE", repeat.isEmpty() ? QStringLiteral("ONCE") : QStringLiteral("CALENDAR")},
            {"START_DATE", tsArg(s, a["START_DATE"])}, {"REPEAT_INTERVAL", repeat.isEmpty() ? QVariant() : QVariant(repeat)},
            {"END_DATE", tsArg(s, a["END_DATE"])}, {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}});
  addObject(t, n, QStringLiteral("SCHEDULE"));
  t.commit();
}

void dropSchedule(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("SCHEDULE_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String("SCHEDULE")) notFound(n);
    mayAlter(s, n);
    const auto jobs = t.run(QStringLiteral("SELECT OWNER, JOB_NAME FROM main.DBA_SCHEDULER_JOBS WHERE SCHEDULE_OWNER = ?1 AND SCHEDULE_NAME = ?2"), {n.owner, n.name});
    if (!jobs.empty() && !a.flag("FORCE")) raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(n)));
    for (const auto& j : jobs)
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = 'FALSE', STATE = 'DISABLED' WHERE OWNER = ?1 AND JOB_NAME = ?2"), {j[0], j[1]});
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_SCHEDULES WHERE OWNER = ?1 AND SCHEDULE_NAME = ?2"), {n.owner, n.name});
    dropObject(t, n, QStringLiteral("SCHEDULE"));
    t.commit();
  }
}

void createJobClass(Session& s, Args& a) {
  const Name n = parseName(s, a.text("JOB_CLASS_NAME"), QStringLiteral("SYS"));
  Dict t(s);
  if (n.owner != QLatin1String("SYS")) noPrivilege();
  if (!sysPriv(s, "MANAGE SCHEDULER")) noPrivilege();
  mustBeNew(t, n);
  t.insert(QStringLiteral("DBA_SCHEDULER_JOB_CLASSES"),
           {{"OWNER", n.owner}, {"JOB_CLASS_NAME", n.name}, {"RESOURCE_CONSUMER_GROUP", a.isNull("RESOURCE_CONSUMER_GROUP") ? QVariant() : QVariant(a.text("RESOURCE_CONSUMER_GROUP"))},
            {"SERVICE", a.isNull("SERVICE") ? QVariant() : QVariant(a.text("SERVICE"))}, {"LOGGING_LEVEL", loggingWord(a["LOGGING_LEVEL"])},
            {"LOG_HISTORY", a.isNull("LOG_HISTORY") ? QVariant() : QVariant(a.text("LOG_HISTORY").toLongLong())},
            {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}});
  addObject(t, n, QStringLiteral("JOB CLASS"));
  t.commit();
}

void dropJobClass(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("JOB_CLASS_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item, QStringLiteral("SYS"));
    if (kindOf(t, n) != QLatin1String("JOB CLASS")) notFound(n);
    if (!sysPriv(s, "MANAGE SCHEDULER")) noPrivilege();
    const auto jobs = t.run(QStringLiteral("SELECT OWNER, JOB_NAME FROM main.DBA_SCHEDULER_JOBS WHERE JOB_CLASS = ?1"), {n.name});
    if (!jobs.empty() && !a.flag("FORCE")) raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(n)));
    for (const auto& j : jobs)
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = 'FALSE', STATE = 'DISABLED', JOB_CLASS = 'DEFAULT_JOB_CLASS' WHERE OWNER = ?1 AND JOB_NAME = ?2"),
            {j[0], j[1]});
    t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = ?1"), {n.name});
    dropObject(t, n, QStringLiteral("JOB CLASS"));
    t.commit();
  }
}

void createCredential(Session& s, Args& a, bool credentialPackage) {
  const Name n = parseName(s, a.text("CREDENTIAL_NAME"));
  Dict t(s);
  // DBMS_CREDENTIAL asks for CREATE CREDENTIAL; the scheduler's older call for CREATE JOB
  if (credentialPackage) mayCreate(s, n, "CREATE CREDENTIAL", "CREATE ANY CREDENTIAL");
  else if (s.d->ver >= 12010000) {
    if (!(sysPriv(s, "CREATE CREDENTIAL") || sysPriv(s, "CREATE JOB") || sysPriv(s, "CREATE ANY CREDENTIAL") || sysPriv(s, "CREATE ANY JOB")) ||
        (n.owner != s.ctx.user && !sysPriv(s, "CREATE ANY CREDENTIAL") && !sysPriv(s, "CREATE ANY JOB")))
      noPrivilege();
  } else {
    mayCreate(s, n);
  }
  mustBeNew(t, n);
  const QVariant comments = a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"));
  const QVariant domain = a.isNull("WINDOWS_DOMAIN") ? QVariant() : QVariant(a.text("WINDOWS_DOMAIN"));
  t.insert(QStringLiteral("DBA_SCHEDULER_CREDENTIALS"),
           {{"OWNER", n.owner}, {"CREDENTIAL_NAME", n.name}, {"USERNAME", a.text("USERNAME")},
            {"DATABASE_ROLE", a.isNull("DATABASE_ROLE") ? QVariant() : QVariant(a.text("DATABASE_ROLE").toUpper())}, {"WINDOWS_DOMAIN", domain},
            {"COMMENTS", comments}});
  if (s.d->ver >= 12010000)
    t.insert(QStringLiteral("DBA_CREDENTIALS"),
             {{"OWNER", n.owner}, {"CREDENTIAL_NAME", n.name}, {"USERNAME", a.text("USERNAME")}, {"WINDOWS_DOMAIN", domain}, {"COMMENTS", comments},
              {"ENABLED", tf(!credentialPackage || a.isNull("ENABLED") || a.flag("ENABLED"))}});
  // the password is kept only as a verifier: nothing reads it back
  t.insert(QStringLiteral("kx$credential_secrets"),
           {{"OWNER", n.owner}, {"CREDENTIAL_NAME", n.name}, {"VERIFIER", simPasswordVerifier(a.text("PASSWORD"), true)}});
  addObject(t, n, QStringLiteral("CREDENTIAL"));
  t.commit();
}

void dropCredential(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("CREDENTIAL_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String("CREDENTIAL")) notFound(n);
    mayAlter(s, n);
    if (!a.flag("FORCE") &&
        !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_JOBS WHERE CREDENTIAL_OWNER = ?1 AND CREDENTIAL_NAME = ?2"), {n.owner, n.name}).empty())
      raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(n)));
    for (const char* table : {"DBA_SCHEDULER_CREDENTIALS", "kx$credential_secrets"})
      t.run(QStringLiteral("DELETE FROM main.\"%1\" WHERE OWNER = ?1 AND CREDENTIAL_NAME = ?2").arg(QLatin1String(table)), {n.owner, n.name});
    if (s.d->ver >= 12010000) t.run(QStringLiteral("DELETE FROM main.DBA_CREDENTIALS WHERE OWNER = ?1 AND CREDENTIAL_NAME = ?2"), {n.owner, n.name});
    dropObject(t, n, QStringLiteral("CREDENTIAL"));
    t.commit();
  }
}

// 'owner.job' or 'owner.job.step' (a running chain's step): the job's name.
Name jobOfItem(const Session& s, const QString& item) {
  const QStringList parts = item.split(u'.');
  return parseName(s, parts.size() == 3 ? parts.mid(0, 2).join(u'.') : item);
}

bool chainRunning(Dict& t, const Name& job) {
  return !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_RUNNING_CHAINS WHERE OWNER = ?1 AND JOB_NAME = ?2"), {job.owner, job.name}).empty();
}

void stopJob(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("JOB_NAME"))) {
    Dict t(s);
    const Name n = jobOfItem(s, item);
    if (kindOf(t, n) != QLatin1String("JOB")) notFound(n);
    mayAlter(s, n);
    // the stand-in runs no job: only a chain seeded as running is one, and stopping it is Oracle's work
    if (chainRunning(t, n)) unsupported(QStringLiteral("DBMS_SCHEDULER.STOP_JOB of a running chain"));
    raise(27366, QStringLiteral("job %1 is not running").arg(q2(n)));
  }
}

// ALTER_RUNNING_CHAIN: the flags of the running chain's steps; STATE would start steps.
void alterRunningChain(Session& s, Args& a) {
  Dict t(s);
  const Name job = jobOfItem(s, a.text("JOB_NAME"));
  if (kindOf(t, job) != QLatin1String("JOB")) notFound(job);
  mayAlter(s, job);
  if (!chainRunning(t, job)) raise(27366, QStringLiteral("job %1 is not running").arg(q2(job)));
  const QString attr = a.text("ATTRIBUTE").toUpper();
  if (attr == QLatin1String("STATE")) unsupported(QStringLiteral("ALTER_RUNNING_CHAIN of a step's STATE"));
  static const QStringList flags = {QStringLiteral("SKIP"), QStringLiteral("PAUSE"), QStringLiteral("PAUSE_BEFORE"), QStringLiteral("RESTART_ON_RECOVERY"),
                                    QStringLiteral("RESTART_ON_FAILURE")};
  if (!flags.contains(attr)) raise(27469, QStringLiteral("%1 is not a valid chain step attribute").arg(attr));
  if (a["VALUE"].kind != Value::Boolean) raise(27465, QStringLiteral("invalid value %1 for attribute %2").arg(a.text("VALUE"), attr));
  for (const QString& stepText : nameList(a.text("STEP_NAME"))) {
    const QString step = parseName(s, stepText).name;
    const bool all = step == QLatin1String("ALL");
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_RUNNING_CHAINS SET \"%1\" = ?4 WHERE OWNER = ?1 AND JOB_NAME = ?2 AND (?3 OR STEP_NAME = ?5)").arg(attr),
          {job.owner, job.name, all ? 1 : 0, a.text("VALUE"), step});
  }
  t.commit();
}

void runJob(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("JOB_NAME"))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String("JOB")) notFound(n);
    mayAlter(s, n);
    unsupported(QStringLiteral("DBMS_SCHEDULER.RUN_JOB (the stand-in runs no job)"));
  }
}

// The argument a call names: a position, or a name of the job's program
// (a position given as text in positional notation is the name form).
qint64 argumentPosition(Dict& t, Args& a, const Name& job, const char* posParam, const char* nameParam, bool programArgs) {
  const Value& pos = a[posParam];
  QString argName = a.isNull(nameParam) ? QString() : a.text(nameParam);
  bool numeric = false;
  const qint64 n = pos.text.toLongLong(&numeric);
  if (!pos.isNull() && pos.kind != Value::Number && !numeric) argName = pos.text;
  if (argName.isEmpty()) return n;
  const QString upper = argName.toUpper();
  const QVariant found = programArgs
      ? t.value(QStringLiteral("SELECT ARGUMENT_POSITION FROM main.DBA_SCHEDULER_PROGRAM_ARGS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2 AND ARGUMENT_NAME = ?3"),
                {job.owner, job.name, upper})
      : t.value(QStringLiteral("SELECT A.ARGUMENT_POSITION FROM main.DBA_SCHEDULER_JOBS J JOIN main.DBA_SCHEDULER_PROGRAM_ARGS A ON A.OWNER = J.PROGRAM_OWNER "
                               "AND A.PROGRAM_NAME = J.PROGRAM_NAME WHERE J.OWNER = ?1 AND J.JOB_NAME = ?2 AND A.ARGUMENT_NAME = ?3"),
                {job.owner, job.name, upper});
  if (found.isNull()) raise(27453, QStringLiteral("\"%1\" is an invalid job or program argument name.").arg(argName));
  return found.toLongLong();
}

// How many arguments the job takes: its own count, or its program's.
qint64 jobArgumentCount(Dict& t, const Name& job) {
  const auto r = t.run(QStringLiteral("SELECT J.NUMBER_OF_ARGUMENTS, P.NUMBER_OF_ARGUMENTS FROM main.DBA_SCHEDULER_JOBS J LEFT JOIN main.DBA_SCHEDULER_PROGRAMS P "
                                      "ON P.OWNER = J.PROGRAM_OWNER AND P.PROGRAM_NAME = J.PROGRAM_NAME WHERE J.OWNER = ?1 AND J.JOB_NAME = ?2"),
                       {job.owner, job.name});
  if (r.empty()) return 0;
  return r[0][0].isNull() ? r[0][1].toLongLong() : r[0][0].toLongLong();
}

void setJobArgument(Session& s, Args& a, bool reset) {
  const Name job = parseName(s, a.text("JOB_NAME"));
  Dict t(s);
  if (kindOf(t, job) != QLatin1String("JOB")) notFound(job);
  mayAlter(s, job);
  const qint64 pos = argumentPosition(t, a, job, "ARGUMENT_POSITION", "ARGUMENT_NAME", false);
  if (pos < 1 || pos > jobArgumentCount(t, job)) unsupported(QStringLiteral("an argument position outside the job's NUMBER_OF_ARGUMENTS"));
  t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_JOB_ARGS WHERE OWNER = ?1 AND JOB_NAME = ?2 AND ARGUMENT_POSITION = ?3"), {job.owner, job.name, pos});
  if (!reset) {
    const QVariant argName = t.value(QStringLiteral("SELECT A.ARGUMENT_NAME FROM main.DBA_SCHEDULER_JOBS J JOIN main.DBA_SCHEDULER_PROGRAM_ARGS A ON A.OWNER = J.PROGRAM_OWNER "
                                                    "AND A.PROGRAM_NAME = J.PROGRAM_NAME WHERE J.OWNER = ?1 AND J.JOB_NAME = ?2 AND A.ARGUMENT_POSITION = ?3"),
                                     {job.owner, job.name, pos});
    t.insert(QStringLiteral("DBA_SCHEDULER_JOB_ARGS"),
             {{"OWNER", job.owner}, {"JOB_NAME", job.name}, {"ARGUMENT_NAME", argName}, {"ARGUMENT_POSITION", pos},
              {"VALUE", a.isNull("ARGUMENT_VALUE") ? QVariant() : QVariant(a.text("ARGUMENT_VALUE"))}, {"OUT_ARGUMENT", QStringLiteral("FALSE")}});
  }
  t.commit();
}

void dropProgramArgument(Session& s, Args& a) {
  const Name n = parseName(s, a.text("PROGRAM_NAME"));
  Dict t(s);
  if (kindOf(t, n) != QLatin1String("PROGRAM")) notFound(n);
  mayAlter(s, n);
  const qint64 pos = argumentPosition(t, a, n, "ARGUMENT_POSITION", "ARGUMENT_NAME", true);
  t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_PROGRAM_ARGS WHERE OWNER = ?1 AND PROGRAM_NAME = ?2 AND ARGUMENT_POSITION = ?3"), {n.owner, n.name, pos});
  t.commit();
}

// Enabling needs a value for every argument: the job's own or the program's default.
void checkArguments(Dict& t, const Name& job) {
  const qint64 count = jobArgumentCount(t, job);
  for (qint64 p = 1; p <= count; ++p) {
    const bool own = !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_JOB_ARGS WHERE OWNER = ?1 AND JOB_NAME = ?2 AND ARGUMENT_POSITION = ?3"),
                            {job.owner, job.name, p}).empty();
    const bool byDefault = !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_JOBS J JOIN main.DBA_SCHEDULER_PROGRAM_ARGS A ON A.OWNER = J.PROGRAM_OWNER "
                                                 "AND A.PROGRAM_NAME = J.PROGRAM_NAME WHERE J.OWNER = ?1 AND J.JOB_NAME = ?2 AND A.ARGUMENT_POSITION = ?3 "
                                                 "AND A.DEFAULT_VALUE IS NOT NULL"),
                                  {job.owner, job.name, p}).empty();
    if (!own && !byDefault) raise(27457, QStringLiteral("argument %1 of job %2 has no value").arg(p).arg(q2(job)));
  }
}

// ---- chains

// Chains take the rules engine's privileges beside CREATE JOB (Administrator's Guide, chain tasks).
void mayCreateChain(Session& s, const Name& n) {
  mayCreate(s, n);
  if (s.ctx.user == QLatin1String("SYS") || n.owner != s.ctx.user) return;
  for (const char* p : {"CREATE RULE", "CREATE RULE SET", "CREATE EVALUATION CONTEXT"})
    if (!sysPriv(s, p)) noPrivilege();
}

Name existingChain(Dict& t, Session& s, const QString& text) {
  const Name n = parseName(s, text);
  if (kindOf(t, n) != QLatin1String("CHAIN")) notFound(n);
  mayAlter(s, n);
  return n;
}

void countChain(Dict& t, const Name& c) {
  t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_CHAINS SET NUMBER_OF_RULES = (SELECT COUNT(*) FROM main.DBA_SCHEDULER_CHAIN_RULES R WHERE R.OWNER = ?1 AND R.CHAIN_NAME = ?2), "
                       "NUMBER_OF_STEPS = (SELECT COUNT(*) FROM main.DBA_SCHEDULER_CHAIN_STEPS S WHERE S.OWNER = ?1 AND S.CHAIN_NAME = ?2) WHERE OWNER = ?1 AND CHAIN_NAME = ?2"),
        {c.owner, c.name});
}

qint64 nextSequence(Dict& t, const char* what) {
  t.run(QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$scheduler_seq\" (NAME TEXT PRIMARY KEY, N INTEGER)"), {});
  t.run(QStringLiteral("INSERT OR IGNORE INTO main.\"kx$scheduler_seq\" VALUES (?1, 0)"), {QLatin1String(what)});
  t.run(QStringLiteral("UPDATE main.\"kx$scheduler_seq\" SET N = N + 1 WHERE NAME = ?1"), {QLatin1String(what)});
  return t.value(QStringLiteral("SELECT N FROM main.\"kx$scheduler_seq\" WHERE NAME = ?1"), {QLatin1String(what)}).toLongLong();
}

QVariant textOrNull(const Args& a, const char* p);

void createChain(Session& s, Args& a) {
  const Name n = parseName(s, a.text("CHAIN_NAME"));
  Dict t(s);
  mayCreateChain(s, n);
  mustBeNew(t, n);
  if (!a.isNull("RULE_SET_NAME")) unsupported(QStringLiteral("a chain on a rule set of one's own"));
  t.insert(QStringLiteral("DBA_SCHEDULER_CHAINS"),
           {{"OWNER", n.owner}, {"CHAIN_NAME", n.name}, {"RULE_SET_OWNER", n.owner},
            {"RULE_SET_NAME", QStringLiteral("SCHED_RULESET$%1").arg(nextSequence(t, "RULESET"))}, {"NUMBER_OF_RULES", 0}, {"NUMBER_OF_STEPS", 0},
            {"ENABLED", QStringLiteral("FALSE")}, {"USER_RULE_SET", QStringLiteral("FALSE")},
            {"EVALUATION_INTERVAL", textOrNull(a, "EVALUATION_INTERVAL")},
            {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}});
  addObject(t, n, QStringLiteral("CHAIN"));
  t.commit();
}

void defineChainStep(Session& s, Args& a, bool event) {
  Dict t(s);
  const Name c = existingChain(t, s, a.text("CHAIN_NAME"));
  const QString step = parseName(s, a.text("STEP_NAME")).name;
  QVariantMap row{{"OWNER", c.owner}, {"CHAIN_NAME", c.name}, {"STEP_NAME", step}, {"SKIP", QStringLiteral("FALSE")}, {"PAUSE", QStringLiteral("FALSE")},
                  {"PAUSE_BEFORE", QStringLiteral("FALSE")}, {"RESTART_ON_RECOVERY", QStringLiteral("FALSE")}, {"RESTART_ON_FAILURE", QStringLiteral("FALSE")}};
  if (a.has("TIMEOUT") && !a.isNull("TIMEOUT")) unsupported(QStringLiteral("a chain step's TIMEOUT"));
  if (!event) {
    // a program or another chain
    const Name p = parseName(s, a.text("PROGRAM_NAME"));
    const QString kind = kindOf(t, p);
    if (kind != QLatin1String("PROGRAM") && kind != QLatin1String("CHAIN")) notFound(p);
    row.insert(QStringLiteral("PROGRAM_OWNER"), p.owner);
    row.insert(QStringLiteral("PROGRAM_NAME"), p.name);
    row.insert(QStringLiteral("STEP_TYPE"), kind == QLatin1String("CHAIN") ? QStringLiteral("SUBCHAIN") : QStringLiteral("PROGRAM"));
  } else if (a.has("EVENT_SCHEDULE_NAME")) {
    const Name e = parseName(s, a.text("EVENT_SCHEDULE_NAME"));
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_SCHEDULES WHERE OWNER = ?1 AND SCHEDULE_NAME = ?2 AND SCHEDULE_TYPE = 'EVENT'"), {e.owner, e.name}).empty())
      notFound(e);
    row.insert(QStringLiteral("EVENT_SCHEDULE_OWNER"), e.owner);
    row.insert(QStringLiteral("EVENT_SCHEDULE_NAME"), e.name);
    row.insert(QStringLiteral("STEP_TYPE"), QStringLiteral("EVENT_SCHEDULE"));
  } else {
    const QString queueSpec = a.text("QUEUE_SPEC");
    const Name q = parseName(s, queueSpec.section(u',', 0, 0));
    row.insert(QStringLiteral("EVENT_QUEUE_OWNER"), q.owner);
    row.insert(QStringLiteral("EVENT_QUEUE_NAME"), q.name);
    if (!queueSpec.section(u',', 1).trimmed().isEmpty()) row.insert(QStringLiteral("EVENT_QUEUE_AGENT"), queueSpec.section(u',', 1).trimmed());
    row.insert(QStringLiteral("EVENT_CONDITION"), a.text("EVENT_CONDITION"));
    row.insert(QStringLiteral("STEP_TYPE"), QStringLiteral("INLINE_EVENT"));
  }
  // a step defined again is replaced
  t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_CHAIN_STEPS WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND STEP_NAME = ?3"), {c.owner, c.name, step});
  t.insert(QStringLiteral("DBA_SCHEDULER_CHAIN_STEPS"), row);
  countChain(t, c);
  t.commit();
}

// The conditions and actions of the chain rule syntax the stand-in reads:
// step states with AND, OR, NOT and parentheses; START, STOP and END.
bool simpleCondition(const QString& text) {
  QStringList w;
  static const QRegularExpression tok(QStringLiteral("\\s*([A-Za-z_$#][A-Za-z0-9_$#]*|\\(|\\)|\\d+|<>|!=|>=|<=|=|<|>)"));
  int at = 0;
  while (at < text.size()) {
    const auto m = tok.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) {
      if (text.mid(at).trimmed().isEmpty()) break;
      return false;
    }
    w << m.captured(1).toUpper();
    at = int(m.capturedEnd());
  }
  static const QStringList states = {QStringLiteral("SUCCEEDED"), QStringLiteral("FAILED"), QStringLiteral("STOPPED"), QStringLiteral("COMPLETED")};
  int i = 0;
  std::function<bool()> cond, term;
  term = [&]() -> bool {
    if (i < w.size() && w[i] == QLatin1String("NOT")) { ++i; return term(); }
    if (i < w.size() && w[i] == QLatin1String("(")) { ++i; if (!cond() || i >= w.size() || w[i] != QLatin1String(")")) return false; ++i; return true; }
    if (i < w.size() && (w[i] == QLatin1String("TRUE") || w[i] == QLatin1String("FALSE"))) { ++i; return true; }
    if (i + 1 >= w.size() || !w[i][0].isLetter()) return false;
    ++i;
    if (w[i] == QLatin1String("NOT")) ++i;
    if (i < w.size() && states.contains(w[i])) { ++i; return true; }
    if (i + 2 < w.size() + 0 && w[i] == QLatin1String("ERROR_CODE") && !w[i + 1][0].isLetterOrNumber() && w[i + 2][0].isDigit()) { i += 3; return true; }
    return false;
  };
  cond = [&]() -> bool {
    if (!term()) return false;
    while (i < w.size() && (w[i] == QLatin1String("AND") || w[i] == QLatin1String("OR"))) { ++i; if (!term()) return false; }
    return true;
  };
  return cond() && i == w.size();
}

bool simpleAction(const QString& text) {
  static const QRegularExpression startStop(QStringLiteral("^\\s*(START|STOP)\\s+[A-Za-z_$#][A-Za-z0-9_$#]*(\\s*,\\s*[A-Za-z_$#][A-Za-z0-9_$#]*)*\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression end(QStringLiteral("^\\s*END(\\s+\\d+)?\\s*$"), QRegularExpression::CaseInsensitiveOption);
  return startStop.match(text).hasMatch() || end.match(text).hasMatch();
}

void defineChainRule(Session& s, Args& a) {
  Dict t(s);
  const Name c = existingChain(t, s, a.text("CHAIN_NAME"));
  if (!simpleCondition(a.text("CONDITION"))) unsupported(QStringLiteral("the chain condition %1").arg(a.text("CONDITION")));
  if (!simpleAction(a.text("ACTION"))) unsupported(QStringLiteral("the chain action %1").arg(a.text("ACTION")));
  const QString rule = a.isNull("RULE_NAME") ? QStringLiteral("SCHED_RULE$%1").arg(nextSequence(t, "RULE")) : parseName(s, a.text("RULE_NAME")).name;
  t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_CHAIN_RULES WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND RULE_NAME = ?3"), {c.owner, c.name, rule});
  t.insert(QStringLiteral("DBA_SCHEDULER_CHAIN_RULES"),
           {{"OWNER", c.owner}, {"CHAIN_NAME", c.name}, {"RULE_OWNER", c.owner}, {"RULE_NAME", rule}, {"CONDITION", a.text("CONDITION")},
            {"ACTION", a.text("ACTION")}, {"COMMENTS", a.isNull("COMMENTS") ? QVariant() : QVariant(a.text("COMMENTS"))}});
  countChain(t, c);
  t.commit();
}

void dropChainPart(Session& s, Args& a, bool rule) {
  Dict t(s);
  const Name c = existingChain(t, s, a.text("CHAIN_NAME"));
  const QString part = parseName(s, a.text(rule ? "RULE_NAME" : "STEP_NAME")).name;
  const char* table = rule ? "DBA_SCHEDULER_CHAIN_RULES" : "DBA_SCHEDULER_CHAIN_STEPS";
  const char* key = rule ? "RULE_NAME" : "STEP_NAME";
  if (t.run(QStringLiteral("SELECT 1 FROM main.%1 WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND %2 = ?3").arg(QLatin1String(table), QLatin1String(key)),
            {c.owner, c.name, part}).empty())
    notFound({c.owner, part});
  t.run(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND %2 = ?3").arg(QLatin1String(table), QLatin1String(key)), {c.owner, c.name, part});
  countChain(t, c);
  t.commit();
}

void dropChain(Session& s, Args& a) {
  for (const QString& item : nameList(a.text("CHAIN_NAME"))) {
    Dict t(s);
    const Name c = existingChain(t, s, item);
    const auto jobs = t.run(QStringLiteral("SELECT OWNER, JOB_NAME FROM main.DBA_SCHEDULER_JOBS WHERE JOB_TYPE = 'CHAIN' AND (JOB_ACTION = ?2 OR JOB_ACTION = ?1 || '.' || ?2)"),
                            {c.owner, c.name});
    if (!jobs.empty() && !a.flag("FORCE")) raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(c)));
    for (const auto& j : jobs)
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_JOBS SET ENABLED = 'FALSE', STATE = 'DISABLED' WHERE OWNER = ?1 AND JOB_NAME = ?2"), {j[0], j[1]});
    for (const char* table : {"DBA_SCHEDULER_CHAIN_RULES", "DBA_SCHEDULER_CHAIN_STEPS", "DBA_SCHEDULER_CHAINS"})
      t.run(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND CHAIN_NAME = ?2").arg(QLatin1String(table)), {c.owner, c.name});
    dropObject(t, c, QStringLiteral("CHAIN"));
    t.commit();
  }
}

void alterChain(Session& s, Args& a) {
  Dict t(s);
  const Name c = existingChain(t, s, a.text("CHAIN_NAME"));
  const QString attr = a.text("ATTRIBUTE").toUpper();
  static const QStringList flags = {QStringLiteral("SKIP"), QStringLiteral("PAUSE"), QStringLiteral("PAUSE_BEFORE"), QStringLiteral("RESTART_ON_RECOVERY"),
                                    QStringLiteral("RESTART_ON_FAILURE")};
  QVariant val;
  QString col = attr;
  if (flags.contains(attr)) {
    if (a["VALUE"].kind != Value::Boolean) raise(27465, QStringLiteral("invalid value %1 for attribute %2").arg(a.text("VALUE"), attr));
    val = a.text("VALUE");
  } else if (attr == QLatin1String("CREDENTIAL_NAME") || attr == QLatin1String("DESTINATION_NAME")) {
    const Value& v = a.given("CHAR_VALUE") ? a["CHAR_VALUE"] : a["VALUE"];
    val = v.isNull() ? QVariant() : QVariant(v.text);
    col = attr == QLatin1String("DESTINATION_NAME") ? QStringLiteral("DESTINATION") : attr;
    if (attr == QLatin1String("CREDENTIAL_NAME") && !v.isNull()) {
      const Name cr = parseName(s, v.text);
      if (kindOf(t, cr) != QLatin1String("CREDENTIAL")) notFound(cr);
      t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_CHAIN_STEPS SET CREDENTIAL_OWNER = ?4 WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND STEP_NAME = ?3"),
            {c.owner, c.name, parseName(s, a.text("STEP_NAME")).name, cr.owner});
      val = cr.name;
    }
  } else {
    raise(27469, QStringLiteral("%1 is not a valid chain step attribute").arg(attr));
  }
  for (const QString& stepText : nameList(a.text("STEP_NAME"))) {
    const QString step = parseName(s, stepText).name;
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_CHAIN_STEPS WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND STEP_NAME = ?3"), {c.owner, c.name, step}).empty())
      notFound({c.owner, step});
    t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_CHAIN_STEPS SET \"%1\" = ?4 WHERE OWNER = ?1 AND CHAIN_NAME = ?2 AND STEP_NAME = ?3").arg(col),
          {c.owner, c.name, step, val});
  }
  t.commit();
}

void runChain(Session& s, Args& a) {
  Dict t(s);
  existingChain(t, s, a.text("CHAIN_NAME"));
  unsupported(QStringLiteral("DBMS_SCHEDULER.RUN_CHAIN (the stand-in runs no job)"));
}

// ---- file watchers, destinations, groups, event schedules

QVariant textOrNull(const Args& a, const char* p) { return a.has(p) && !a.isNull(p) ? QVariant(a.text(p)) : QVariant(); }

Name existingCredential(Dict& t, Session& s, const QString& text) {
  const Name c = parseName(s, text);
  if (kindOf(t, c) != QLatin1String("CREDENTIAL")) notFound(c);
  return c;
}

void createFileWatcher(Session& s, Args& a) {
  const Name n = parseName(s, a.text("FILE_WATCHER_NAME"));
  Dict t(s);
  mayCreate(s, n);
  mustBeNew(t, n);
  const Name cred = existingCredential(t, s, a.text("CREDENTIAL_NAME"));
  QVariant destOwner, dest;
  if (!a.isNull("DESTINATION")) {
    // an agent's external destination; none registers with the stand-in unless seeded
    const QString d = a.text("DESTINATION").toUpper();
    const auto r = t.run(QStringLiteral("SELECT DESTINATION_NAME FROM main.DBA_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = ?1"), {d.section(u'.', -1)});
    if (r.empty()) notFound({QStringLiteral("SYS"), d.section(u'.', -1)});
    destOwner = QStringLiteral("SYS");
    dest = d.section(u'.', -1);
  }
  t.insert(QStringLiteral("DBA_SCHEDULER_FILE_WATCHERS"),
           {{"OWNER", n.owner}, {"FILE_WATCHER_NAME", n.name}, {"ENABLED", tf(a.isNull("ENABLED") || a.flag("ENABLED"))}, {"DESTINATION_OWNER", destOwner},
            {"DESTINATION", dest}, {"DIRECTORY_PATH", a.text("DIRECTORY_PATH")}, {"FILE_NAME", a.text("FILE_NAME")}, {"CREDENTIAL_OWNER", cred.owner},
            {"CREDENTIAL_NAME", cred.name}, {"MIN_FILE_SIZE", a.isNull("MIN_FILE_SIZE") ? QVariant(0) : QVariant(a.text("MIN_FILE_SIZE").toLongLong())},
            {"STEADY_STATE_DURATION", textOrNull(a, "STEADY_STATE_DURATION")}, {"COMMENTS", textOrNull(a, "COMMENTS")}});
  addObject(t, n, QStringLiteral("FILE WATCHER"));
  t.commit();
}

// Drops an object of a simple table; ORA-27479 while schedules or jobs name it (without force).
void dropSimpleObject(Session& s, Args& a, const char* param, const char* kind, const char* table, const char* key, const QString& dependents) {
  for (const QString& item : nameList(a.text(param))) {
    Dict t(s);
    const Name n = parseName(s, item);
    if (kindOf(t, n) != QLatin1String(kind)) notFound(n);
    if (!managesWindow(s, t, n)) mayAlter(s, n);
    if (!dependents.isEmpty() && !(a.has("FORCE") && a.flag("FORCE")) && !t.run(dependents, {n.owner, n.name}).empty())
      raise(27479, QStringLiteral("Cannot drop %1 because other objects depend on it").arg(q2(n)));
    t.run(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND %2 = ?2").arg(QLatin1String(table), QLatin1String(key)), {n.owner, n.name});
    if (QLatin1String(kind) == QLatin1String("SCHEDULER GROUP"))
      t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_GROUP_MEMBERS WHERE OWNER = ?1 AND GROUP_NAME = ?2"), {n.owner, n.name});
    dropObject(t, n, QLatin1String(kind));
    t.commit();
  }
}

void createDatabaseDestination(Session& s, Args& a) {
  const Name n = parseName(s, a.text("DESTINATION_NAME"));
  Dict t(s);
  mayCreate(s, n);
  mustBeNew(t, n);
  const QString agent = a.text("AGENT").toUpper().section(u'.', -1);
  if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = ?1"), {agent}).empty())
    notFound({QStringLiteral("SYS"), agent});
  t.insert(QStringLiteral("DBA_SCHEDULER_DB_DESTS"),
           {{"OWNER", n.owner}, {"DESTINATION_NAME", n.name}, {"CONNECT_INFO", textOrNull(a, "TNS_NAME")}, {"AGENT", agent},
            {"ENABLED", QStringLiteral("TRUE")}, {"REFS_ENABLED", QStringLiteral("TRUE")}, {"COMMENTS", textOrNull(a, "COMMENTS")}});
  addObject(t, n, QStringLiteral("DESTINATION"));
  t.commit();
}

// A group member must exist as what the group holds: 'LOCAL', a destination with
// an optional 'credential@' before it, or a window.
QString groupMember(Dict& t, Session& s, const QString& type, const QString& text) {
  const QString m = text.trimmed();
  if (type == QLatin1String("WINDOW")) {
    const Name w = parseName(s, m, QStringLiteral("SYS"));
    if (kindOf(t, {QStringLiteral("SYS"), w.name}) != QLatin1String("WINDOW")) notFound({QStringLiteral("SYS"), w.name});
    return QStringLiteral("SYS.") + w.name;
  }
  if (m.compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0) return QStringLiteral("LOCAL");
  const QString cred = m.contains(u'@') ? m.section(u'@', 0, 0) : QString();
  const QString dest = m.section(u'@', -1);
  QString out;
  if (!cred.isEmpty()) {
    const Name c = existingCredential(t, s, cred);
    out = c.owner + u'.' + c.name + u'@';
  }
  // LOCAL (the local database or host) may carry a credential too: cred@LOCAL.
  if (dest.trimmed().compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0) return out + QStringLiteral("LOCAL");
  if (type == QLatin1String("DB_DEST")) {
    const Name d = parseName(s, dest);
    if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_DB_DESTS WHERE OWNER = ?1 AND DESTINATION_NAME = ?2"), {d.owner, d.name}).empty()) notFound(d);
    return out + d.owner + u'.' + d.name;
  }
  const QString d = dest.toUpper().section(u'.', -1);
  if (t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = ?1"), {d}).empty()) notFound({QStringLiteral("SYS"), d});
  return out + d;
}

void countGroup(Dict& t, const Name& g) {
  t.run(QStringLiteral("UPDATE main.DBA_SCHEDULER_GROUPS SET NUMBER_OF_MEMBERS = (SELECT COUNT(*) FROM main.DBA_SCHEDULER_GROUP_MEMBERS M "
                       "WHERE M.OWNER = ?1 AND M.GROUP_NAME = ?2) WHERE OWNER = ?1 AND GROUP_NAME = ?2"),
        {g.owner, g.name});
}

void createGroup(Session& s, Args& a) {
  const QString type = a.text("GROUP_TYPE").toUpper();
  if (type != QLatin1String("WINDOW") && type != QLatin1String("DB_DEST") && type != QLatin1String("EXTERNAL_DEST"))
    raise(27465, QStringLiteral("invalid value %1 for attribute GROUP_TYPE").arg(a.text("GROUP_TYPE")));
  const bool window = type == QLatin1String("WINDOW");
  const Name n = parseName(s, a.text("GROUP_NAME"), window ? QStringLiteral("SYS") : QString());
  Dict t(s);
  // window groups live in SYS and take MANAGE SCHEDULER
  if (window) {
    if (n.owner != QLatin1String("SYS") || !sysPriv(s, "MANAGE SCHEDULER")) noPrivilege();
  } else {
    mayCreate(s, n);
  }
  mustBeNew(t, n);
  t.insert(QStringLiteral("DBA_SCHEDULER_GROUPS"), {{"OWNER", n.owner}, {"GROUP_NAME", n.name}, {"GROUP_TYPE", type}, {"ENABLED", QStringLiteral("TRUE")},
                                                    {"NUMBER_OF_MEMBERS", 0}, {"COMMENTS", textOrNull(a, "COMMENTS")}});
  if (!a.isNull("MEMBER"))
    for (const QString& m : nameList(a.text("MEMBER")))
      t.insert(QStringLiteral("DBA_SCHEDULER_GROUP_MEMBERS"), {{"OWNER", n.owner}, {"GROUP_NAME", n.name}, {"MEMBER_NAME", groupMember(t, s, type, m)}});
  countGroup(t, n);
  addObject(t, n, QStringLiteral("SCHEDULER GROUP"));
  t.commit();
}

void changeGroupMembers(Session& s, Args& a, bool add) {
  Dict t(s);
  Name n = parseName(s, a.text("GROUP_NAME"));
  if (kindOf(t, n) != QLatin1String("SCHEDULER GROUP") && !a.text("GROUP_NAME").contains(u'.') &&
      kindOf(t, {QStringLiteral("SYS"), n.name}) == QLatin1String("SCHEDULER GROUP"))
    n.owner = QStringLiteral("SYS");
  if (kindOf(t, n) != QLatin1String("SCHEDULER GROUP")) notFound(n);
  if (!managesWindow(s, t, n)) mayAlter(s, n);
  const QString type = t.value(QStringLiteral("SELECT GROUP_TYPE FROM main.DBA_SCHEDULER_GROUPS WHERE OWNER = ?1 AND GROUP_NAME = ?2"), {n.owner, n.name}).toString();
  for (const QString& m : nameList(a.text("MEMBER"))) {
    const QString member = groupMember(t, s, type, m);
    const bool present = !t.run(QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_GROUP_MEMBERS WHERE OWNER = ?1 AND GROUP_NAME = ?2 AND MEMBER_NAME = ?3"),
                                {n.owner, n.name, member}).empty();
    if (add && !present)
      t.insert(QStringLiteral("DBA_SCHEDULER_GROUP_MEMBERS"), {{"OWNER", n.owner}, {"GROUP_NAME", n.name}, {"MEMBER_NAME", member}});
    if (!add) {
      if (!present) notFound({n.owner, member});
      t.run(QStringLiteral("DELETE FROM main.DBA_SCHEDULER_GROUP_MEMBERS WHERE OWNER = ?1 AND GROUP_NAME = ?2 AND MEMBER_NAME = ?3"), {n.owner, n.name, member});
    }
  }
  countGroup(t, n);
  t.commit();
}

void createEventSchedule(Session& s, Args& a) {
  const Name n = parseName(s, a.text("SCHEDULE_NAME"));
  Dict t(s);
  mayCreate(s, n);
  mustBeNew(t, n);
  const QString queueSpec = a.text("QUEUE_SPEC");
  QVariantMap row{{"OWNER", n.owner}, {"SCHEDULE_NAME", n.name}, {"SCHEDULE_TYPE", QStringLiteral("EVENT")}, {"START_DATE", tsArg(s, a["START_DATE"])},
                  {"END_DATE", tsArg(s, a["END_DATE"])}, {"EVENT_CONDITION", textOrNull(a, "EVENT_CONDITION")}, {"COMMENTS", textOrNull(a, "COMMENTS")}};
  const Name first = parseName(s, queueSpec.section(u',', 0, 0));
  if (!queueSpec.contains(u',') && kindOf(t, first) == QLatin1String("FILE WATCHER")) {
    // a file watcher's schedule waits on the scheduler's own queue
    row.insert(QStringLiteral("FILE_WATCHER_OWNER"), first.owner);
    row.insert(QStringLiteral("FILE_WATCHER_NAME"), first.name);
    row.insert(QStringLiteral("EVENT_QUEUE_OWNER"), QStringLiteral("SYS"));
    row.insert(QStringLiteral("EVENT_QUEUE_NAME"), QStringLiteral("SCHEDULER_FILEWATCHER_Q"));
  } else {
    row.insert(QStringLiteral("EVENT_QUEUE_OWNER"), first.owner);
    row.insert(QStringLiteral("EVENT_QUEUE_NAME"), first.name);
    const QString agent = queueSpec.section(u',', 1).trimmed();
    if (!agent.isEmpty()) row.insert(QStringLiteral("EVENT_QUEUE_AGENT"), agent.toUpper());
  }
  t.insert(QStringLiteral("DBA_SCHEDULER_SCHEDULES"), row);
  addObject(t, n, QStringLiteral("SCHEDULE"));
  t.commit();
}

// EVALUATE_CALENDAR_STRING: the first occurrence after return_date_after
// (else now), counted from the start date, in the start date's zone.
void evaluateCalendarString(Session& s, Args& a) {
  const QString cal = a.text("CALENDAR_STRING");
  if (!isCalendarString(cal)) raise(27465, QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(cal));
  checkRepeat(cal);
  const QVariant start = tsArg(s, a["START_DATE"]);
  QString zone = s.ctx.timeZone.isEmpty() ? tz::osZone() : s.ctx.timeZone;
  QDateTime startWall;
  if (start.isNull()) simStoredDate(tz::nowIn(zone, false), startWall);
  else wallOf(start.toString(), startWall, zone);
  qint64 afterMs = QDateTime::currentMSecsSinceEpoch();
  const QVariant after = tsArg(s, a["RETURN_DATE_AFTER"]);
  if (!after.isNull()) tz::instant(after.toString(), afterMs);
  QDateTime afterWall;
  simStoredDate(tz::atZone(afterMs, zone).left(19), afterWall);
  const QDateTime next = nextOccurrence(cal, startWall, afterWall.addSecs(1));
  a.out("NEXT_RUN_DATE") = next.isValid() ? Value::of(Value::TimestampTz, simStoredText(next) + u' ' + zone) : Value::null();
}

Param in(const char* name, bool required = false) { return Param{QLatin1String(name), false, required, {}}; }
Param inDef(const char* name, const Value& def) { return Param{QLatin1String(name), false, false, def}; }

}  // namespace

void registerScheduler() {
  const QString S = QStringLiteral("DBMS_SCHEDULER"), C = QStringLiteral("DBMS_CREDENTIAL");
  const Value F = Value::boolean(false), T = Value::boolean(true);
  addConstant(S, QStringLiteral("LOGGING_OFF"), Value::of(Value::Number, QStringLiteral("32")));
  addConstant(S, QStringLiteral("LOGGING_RUNS"), Value::of(Value::Number, QStringLiteral("64")));
  addConstant(S, QStringLiteral("LOGGING_FAILED_RUNS"), Value::of(Value::Number, QStringLiteral("128")));
  addConstant(S, QStringLiteral("LOGGING_FULL"), Value::of(Value::Number, QStringLiteral("256")));
  add(S, QStringLiteral("CREATE_JOB"),
      {in("JOB_NAME", true), in("JOB_TYPE"), in("JOB_ACTION"), inDef("NUMBER_OF_ARGUMENTS", Value::of(Value::Number, QStringLiteral("0"))),
       in("PROGRAM_NAME"), in("SCHEDULE_NAME"), in("START_DATE"), in("REPEAT_INTERVAL"), in("END_DATE"), in("EVENT_CONDITION"), in("QUEUE_SPEC"),
       inDef("JOB_CLASS", Value::of(Value::Text, QStringLiteral("DEFAULT_JOB_CLASS"))), inDef("ENABLED", F), inDef("AUTO_DROP", T), in("COMMENTS"),
       in("JOB_STYLE"), in("CREDENTIAL_NAME"), in("DESTINATION_NAME")},
      createJob);
  add(S, QStringLiteral("ENABLE"), {in("NAME", true), in("COMMIT_SEMANTICS")}, [](Session& s, Args& a) { setEnabled(s, a, true); });
  add(S, QStringLiteral("DISABLE"), {in("NAME", true), inDef("FORCE", F), in("COMMIT_SEMANTICS")}, [](Session& s, Args& a) { setEnabled(s, a, false); });
  add(S, QStringLiteral("DROP_JOB"), {in("JOB_NAME", true), inDef("FORCE", F), inDef("DEFER", F), in("COMMIT_SEMANTICS")}, dropJob);
  add(S, QStringLiteral("SET_ATTRIBUTE"), {in("NAME", true), in("ATTRIBUTE", true), in("VALUE", true), in("VALUE2")},
      [](Session& s, Args& a) { setAttribute(s, a, false); });
  add(S, QStringLiteral("SET_ATTRIBUTE_NULL"), {in("NAME", true), in("ATTRIBUTE", true)}, [](Session& s, Args& a) { setAttribute(s, a, true); });
  add(S, QStringLiteral("STOP_JOB"), {in("JOB_NAME", true), inDef("FORCE", F), in("COMMIT_SEMANTICS")}, stopJob);
  add(S, QStringLiteral("ALTER_RUNNING_CHAIN"), {in("JOB_NAME", true), in("STEP_NAME", true), in("ATTRIBUTE", true), in("VALUE")}, alterRunningChain);
  add(S, QStringLiteral("ALTER_RUNNING_CHAIN"), {in("JOB_NAME", true), in("STEP_NAME", true), in("ATTRIBUTE", true), in("CHAR_VALUE")},
      [](Session& s, Args& a) {
        if (a.text("ATTRIBUTE").toUpper() == QLatin1String("STATE")) unsupported(QStringLiteral("ALTER_RUNNING_CHAIN of a step's STATE"));
        raise(27465, QStringLiteral("invalid value %1 for attribute %2").arg(a.text("CHAR_VALUE"), a.text("ATTRIBUTE")));
      });
  add(S, QStringLiteral("EVALUATE_CALENDAR_STRING"),
      {in("CALENDAR_STRING", true), in("START_DATE", true), in("RETURN_DATE_AFTER", true), Param{QStringLiteral("NEXT_RUN_DATE"), true, true, {}}},
      evaluateCalendarString);
  add(S, QStringLiteral("RUN_JOB"), {in("JOB_NAME", true), inDef("USE_CURRENT_SESSION", T)}, runJob);
  add(S, QStringLiteral("CREATE_PROGRAM"),
      {in("PROGRAM_NAME", true), in("PROGRAM_TYPE", true), in("PROGRAM_ACTION", true), inDef("NUMBER_OF_ARGUMENTS", Value::of(Value::Number, QStringLiteral("0"))),
       inDef("ENABLED", F), in("COMMENTS")},
      createProgram);
  add(S, QStringLiteral("DEFINE_PROGRAM_ARGUMENT"),
      {in("PROGRAM_NAME", true), in("ARGUMENT_POSITION", true), in("ARGUMENT_NAME"), in("ARGUMENT_TYPE", true), in("DEFAULT_VALUE", true), inDef("OUT_ARGUMENT", F)},
      [](Session& s, Args& a) { defineProgramArgument(s, a, true); });
  add(S, QStringLiteral("DEFINE_PROGRAM_ARGUMENT"),
      {in("PROGRAM_NAME", true), in("ARGUMENT_POSITION", true), in("ARGUMENT_NAME"), in("ARGUMENT_TYPE", true), inDef("OUT_ARGUMENT", F)},
      [](Session& s, Args& a) { defineProgramArgument(s, a, false); });
  add(S, QStringLiteral("DROP_PROGRAM"), {in("PROGRAM_NAME", true), inDef("FORCE", F)}, dropProgram);
  add(S, QStringLiteral("CREATE_FILE_WATCHER"),
      {in("FILE_WATCHER_NAME", true), in("DIRECTORY_PATH", true), in("FILE_NAME", true), in("CREDENTIAL_NAME", true), in("DESTINATION"),
       inDef("MIN_FILE_SIZE", Value::of(Value::Number, QStringLiteral("0"))), in("STEADY_STATE_DURATION"), in("COMMENTS"), inDef("ENABLED", T)},
      createFileWatcher);
  add(S, QStringLiteral("DROP_FILE_WATCHER"), {in("FILE_WATCHER_NAME", true), inDef("FORCE", F)}, [](Session& s, Args& a) {
    dropSimpleObject(s, a, "FILE_WATCHER_NAME", "FILE WATCHER", "DBA_SCHEDULER_FILE_WATCHERS", "FILE_WATCHER_NAME",
                     QStringLiteral("SELECT 1 FROM main.DBA_SCHEDULER_SCHEDULES WHERE FILE_WATCHER_OWNER = ?1 AND FILE_WATCHER_NAME = ?2 UNION ALL "
                                    "SELECT 1 FROM main.DBA_SCHEDULER_JOBS WHERE FILE_WATCHER_OWNER = ?1 AND FILE_WATCHER_NAME = ?2"));
  });
  add(S, QStringLiteral("CREATE_DATABASE_DESTINATION"), {in("DESTINATION_NAME", true), in("AGENT", true), in("TNS_NAME", true), in("COMMENTS")},
      createDatabaseDestination);
  add(S, QStringLiteral("DROP_DATABASE_DESTINATION"), {in("DESTINATION_NAME", true)}, [](Session& s, Args& a) {
    dropSimpleObject(s, a, "DESTINATION_NAME", "DESTINATION", "DBA_SCHEDULER_DB_DESTS", "DESTINATION_NAME", {});
  });
  add(S, QStringLiteral("CREATE_GROUP"), {in("GROUP_NAME", true), in("GROUP_TYPE", true), in("MEMBER"), in("COMMENTS")}, createGroup);
  add(S, QStringLiteral("ADD_GROUP_MEMBER"), {in("GROUP_NAME", true), in("MEMBER", true)}, [](Session& s, Args& a) { changeGroupMembers(s, a, true); });
  add(S, QStringLiteral("REMOVE_GROUP_MEMBER"), {in("GROUP_NAME", true), in("MEMBER", true)}, [](Session& s, Args& a) { changeGroupMembers(s, a, false); });
  add(S, QStringLiteral("DROP_GROUP"), {in("GROUP_NAME", true), inDef("FORCE", F)}, [](Session& s, Args& a) {
    dropSimpleObject(s, a, "GROUP_NAME", "SCHEDULER GROUP", "DBA_SCHEDULER_GROUPS", "GROUP_NAME", {});
  });
  add(S, QStringLiteral("CREATE_EVENT_SCHEDULE"),
      {in("SCHEDULE_NAME", true), in("START_DATE"), in("EVENT_CONDITION"), in("QUEUE_SPEC", true), in("END_DATE"), in("COMMENTS")}, createEventSchedule);
  add(S, QStringLiteral("CREATE_CHAIN"), {in("CHAIN_NAME", true), in("RULE_SET_NAME"), in("EVALUATION_INTERVAL"), in("COMMENTS")}, createChain);
  add(S, QStringLiteral("DEFINE_CHAIN_STEP"), {in("CHAIN_NAME", true), in("STEP_NAME", true), in("PROGRAM_NAME", true)},
      [](Session& s, Args& a) { defineChainStep(s, a, false); });
  add(S, QStringLiteral("DEFINE_CHAIN_EVENT_STEP"), {in("CHAIN_NAME", true), in("STEP_NAME", true), in("EVENT_SCHEDULE_NAME", true), in("TIMEOUT")},
      [](Session& s, Args& a) { defineChainStep(s, a, true); });
  add(S, QStringLiteral("DEFINE_CHAIN_EVENT_STEP"),
      {in("CHAIN_NAME", true), in("STEP_NAME", true), in("EVENT_CONDITION", true), in("QUEUE_SPEC", true), in("TIMEOUT")},
      [](Session& s, Args& a) { defineChainStep(s, a, true); });
  add(S, QStringLiteral("DEFINE_CHAIN_RULE"), {in("CHAIN_NAME", true), in("CONDITION", true), in("ACTION", true), in("RULE_NAME"), in("COMMENTS")},
      defineChainRule);
  add(S, QStringLiteral("DROP_CHAIN_RULE"), {in("CHAIN_NAME", true), in("RULE_NAME", true), inDef("FORCE", F)},
      [](Session& s, Args& a) { dropChainPart(s, a, true); });
  add(S, QStringLiteral("DROP_CHAIN_STEP"), {in("CHAIN_NAME", true), in("STEP_NAME", true), inDef("FORCE", F)},
      [](Session& s, Args& a) { dropChainPart(s, a, false); });
  add(S, QStringLiteral("DROP_CHAIN"), {in("CHAIN_NAME", true), inDef("FORCE", F)}, dropChain);
  add(S, QStringLiteral("ALTER_CHAIN"), {in("CHAIN_NAME", true), in("STEP_NAME", true), in("ATTRIBUTE", true), in("VALUE")}, alterChain);
  add(S, QStringLiteral("ALTER_CHAIN"), {in("CHAIN_NAME", true), in("STEP_NAME", true), in("ATTRIBUTE", true), in("CHAR_VALUE")}, alterChain);
  add(S, QStringLiteral("RUN_CHAIN"), {in("CHAIN_NAME", true), in("START_STEPS"), in("JOB_NAME"), in("STEP_STATE_LIST")}, runChain);
  add(S, QStringLiteral("DROP_PROGRAM_ARGUMENT"), {in("PROGRAM_NAME", true), in("ARGUMENT_POSITION"), in("ARGUMENT_NAME")}, dropProgramArgument);
  add(S, QStringLiteral("SET_JOB_ARGUMENT_VALUE"), {in("JOB_NAME", true), in("ARGUMENT_POSITION"), in("ARGUMENT_VALUE"), in("ARGUMENT_NAME")},
      [](Session& s, Args& a) { setJobArgument(s, a, false); });
  add(S, QStringLiteral("RESET_JOB_ARGUMENT_VALUE"), {in("JOB_NAME", true), in("ARGUMENT_POSITION"), in("ARGUMENT_NAME")},
      [](Session& s, Args& a) { setJobArgument(s, a, true); });
  add(S, QStringLiteral("CREATE_SCHEDULE"), {in("SCHEDULE_NAME", true), in("START_DATE"), in("REPEAT_INTERVAL", true), in("END_DATE"), in("COMMENTS")},
      createSchedule);
  add(S, QStringLiteral("DROP_SCHEDULE"), {in("SCHEDULE_NAME", true), inDef("FORCE", F)}, dropSchedule);
  add(S, QStringLiteral("CREATE_JOB_CLASS"),
      {in("JOB_CLASS_NAME", true), in("RESOURCE_CONSUMER_GROUP"), in("SERVICE"), inDef("LOGGING_LEVEL", Value::of(Value::Number, QStringLiteral("64"))),
       in("LOG_HISTORY"), in("COMMENTS")},
      createJobClass);
  add(S, QStringLiteral("DROP_JOB_CLASS"), {in("JOB_CLASS_NAME", true), inDef("FORCE", F)}, dropJobClass);
  add(S, QStringLiteral("CREATE_CREDENTIAL"),
      {in("CREDENTIAL_NAME", true), in("USERNAME", true), in("PASSWORD", true), in("DATABASE_ROLE"), in("WINDOWS_DOMAIN"), in("COMMENTS")},
      [](Session& s, Args& a) { createCredential(s, a, false); });
  add(S, QStringLiteral("DROP_CREDENTIAL"), {in("CREDENTIAL_NAME", true), inDef("FORCE", F)}, dropCredential);
  add(C, QStringLiteral("CREATE_CREDENTIAL"),
      {in("CREDENTIAL_NAME", true), in("USERNAME", true), in("PASSWORD", true), in("DATABASE_ROLE"), in("WINDOWS_DOMAIN"), in("COMMENTS"), inDef("ENABLED", T)},
      [](Session& s, Args& a) { createCredential(s, a, true); });
  add(C, QStringLiteral("UPDATE_CREDENTIAL"), {in("CREDENTIAL_NAME", true), in("ATTRIBUTE", true), in("VALUE", true)}, updateCredential);
  add(C, QStringLiteral("DROP_CREDENTIAL"), {in("CREDENTIAL_NAME", true), inDef("FORCE", F)}, dropCredential);
  add(C, QStringLiteral("ENABLE_CREDENTIAL"), {in("CREDENTIAL_NAME", true)}, [](Session& s, Args& a) {
    std::vector<Value> v{a["CREDENTIAL_NAME"], Value::boolean(false), Value::null()};
    static const std::vector<Param> p{in("NAME", true), in("FORCE"), in("COMMIT_SEMANTICS")};
    Args b(p, v, {true, true, false});
    setEnabled(s, b, true);
  });
  add(C, QStringLiteral("DISABLE_CREDENTIAL"), {in("CREDENTIAL_NAME", true), inDef("FORCE", F)}, [](Session& s, Args& a) {
    std::vector<Value> v{a["CREDENTIAL_NAME"], a["FORCE"], Value::null()};
    static const std::vector<Param> p{in("NAME", true), in("FORCE"), in("COMMIT_SEMANTICS")};
    Args b(p, v, {true, true, false});
    setEnabled(s, b, false);
  });
  // the package's other subprograms: known to Oracle, not built here
  for (const char* name : {"ADD_EVENT_QUEUE_SUBSCRIBER", "ADD_JOB_EMAIL_NOTIFICATION", "ADD_TO_INCOMPATIBILITY", "ADD_WINDOW_GROUP_MEMBER",
                           "CLOSE_WINDOW", "COPY_JOB", 
                           "CREATE_INCOMPATIBILITY", "CREATE_JOBS", "CREATE_RESOURCE",
                           "CREATE_WINDOW", "CREATE_WINDOW_GROUP", "DEFINE_ANYDATA_ARGUMENT", "DEFINE_METADATA_ARGUMENT", "DROP_WINDOW",
                           "GET_ATTRIBUTE", "OPEN_WINDOW", "PURGE_LOG",
                           "SET_JOB_ANYDATA_VALUE", "SET_SCHEDULER_ATTRIBUTE"}) {
    const QString n = QLatin1String(name);
    add(S, n, {in("*")},
        [n](Session&, Args&) { unsupported(QStringLiteral("DBMS_SCHEDULER.%1").arg(n)); });
  }
}

}  // namespace kx::db::sim::pkg
