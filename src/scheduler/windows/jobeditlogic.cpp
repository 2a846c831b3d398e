/*
 * Holds scheduler-editor logic that needs no widgets. It maps between display texts, database
 * values and enum values for job types, run-time kinds and log levels, checks form input, resolves
 * procedure names and gathers arguments. The validators take plain input structs and return the
 * first failing message together with the name of the control to focus, or an empty JobCheck.
 * SplitProcedureName reaches the database only through its exists callback, and the dbVerEx
 * thresholds decide which choices appear.
 */
#include "scheduler/windows/jobeditlogic.h"

#include "common/kxutils.h"

namespace kx::sched {

QStringList JobTypeItems() {
  return {QStringLiteral("PLSQL_BLOCK"),     QStringLiteral("STORED_PROCEDURE"), QStringLiteral("EXECUTABLE"),
          QStringLiteral("CHAIN"),           QStringLiteral("EXTERNAL_SCRIPT"),  QStringLiteral("SQL_SCRIPT"),
          QStringLiteral("BACKUP_SCRIPT")};
}

TJobType JobTypeOf(const QString& text) {
  // The position in JobTypeItems becomes the TJobType value; unknown text falls back to
  // typPLSQL_BLOCK.
  const int i = int(JobTypeItems().indexOf(text));
  return i < 0 ? typPLSQL_BLOCK : TJobType(i);
}

QStringList ScriptLines(const QString& text) {
  // Only CRLF breaks lines, and trailing empty lines are dropped, so "A\r\nB\r\n\r\n" gives A and
  // B.
  QStringList lines = text.split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void AppendJobBlock(QStringList& s, int kind, const TJobStructure& job, int dbVerEx, bool skipEmpty) {
  QString text;
  GetJobSQL(text, kind, job, dbVerEx);
  // With skipEmpty set, blank or whitespace-only text adds nothing; otherwise the generated lines
  // go between BEGIN and END;.
  if (skipEmpty && text.trimmed().isEmpty()) return;
  s << QStringLiteral("BEGIN") << ScriptLines(text) << QStringLiteral("END;");
}

QStringList JobRunTimeItems(int dbVerEx) {
  QStringList out = {QStringLiteral("即時"), QStringLiteral("1回"), QStringLiteral("繰返し"), QStringLiteral("キュー")};
  // The file watcher item appears only from 11020000 on and always comes before スケジュール.
  if (dbVerEx > 11019999) out << QStringLiteral("ファイル・ウォッチャ");
  out << QStringLiteral("スケジュール");
  return out;
}

QString JobRunTimeText(const QString& scheduleType) {
  if (scheduleType == QLatin1String("ONCE")) return QStringLiteral("1回");
  if (scheduleType == QLatin1String("CALENDAR")) return QStringLiteral("繰返し");
  if (scheduleType == QLatin1String("EVENT")) return QStringLiteral("キュー");
  if (scheduleType == QLatin1String("FILE_WATCHER")) return QStringLiteral("ファイル・ウォッチャ");
  if (scheduleType == QLatin1String("NAMED")) return QStringLiteral("スケジュール");
  // Any other type, the empty string included, shows as 即時.
  return QStringLiteral("即時");
}

TRunTimeType JobRunTimeType(const QString& text) {
  if (text == QStringLiteral("1回")) return rttONETIME;
  if (text == QStringLiteral("繰返し")) return rttREPEAT;
  if (text == QStringLiteral("キュー")) return rttQUE;
  if (text == QStringLiteral("ファイル・ウォッチャ")) return rttFILEWATCHER;
  if (text == QStringLiteral("スケジュール")) return rttSCHEDULE;
  return rttIMMEDIATE;
}

// Decides which input groups the run-time kind shows; an immediate run shows none.
RunTimeShown JobRunTimeShown(const QString& text, int dbVerEx) {
  RunTimeShown s;
  switch (JobRunTimeType(text)) {
    case rttIMMEDIATE: break;
    case rttONETIME: s.start = true; break;
    case rttREPEAT: s.repeat = s.start = s.end = true; break;
    case rttQUE: s.start = s.end = s.cond = s.queue = true; break;
    case rttFILEWATCHER: s.start = s.end = s.cond = s.fileWatcher = true; break;
    case rttSCHEDULE: s.schedule = true; break;
  }
  // Below 11020000, a file watcher run still shows start, end and condition, but not the watcher
  // group.
  if (dbVerEx < 11020000) s.fileWatcher = false;
  return s;
}

QString JobDefaultDate(const QDateTime& currentDate, const QString& sessionZone) {
  // The date uses slashes and has the session zone appended after a space; QuoteLiteral quotes the
  // whole text before it goes into TO_TIMESTAMP_TZ.
  const QString text = currentDate.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QLatin1Char(' ') + sessionZone;
  return QStringLiteral("TO_TIMESTAMP_TZ(") + QuoteLiteral(text) + QStringLiteral(",'YYYY/MM/DD HH24:MI:SS TZR')");
}

QString JobLoadedDate(const QString& valueWithZone) {
  // Blank input gives an empty string; loaded values use dashes, so their format mask differs from
  // the one in JobDefaultDate.
  if (valueWithZone.trimmed().isEmpty()) return QString();
  return QStringLiteral("TO_TIMESTAMP_TZ(") + QuoteLiteral(valueWithZone) +
         QStringLiteral(",'YYYY-MM-DD HH24:MI:SS TZR')");
}

// The checks run in a fixed order and the first failure wins: a STORED_PROCEDURE of kind jpPackage
// with both schema and package blank reports the schema. Job-side texts count as blank when they
// hold only whitespace.
JobCheck CheckJobInput(const JobFormInput& in) {
  auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
  const QString t = in.type;
  const bool plsqlLike = t == QLatin1String("PLSQL_BLOCK") || t == QLatin1String("EXTERNAL_SCRIPT") ||
                         t == QLatin1String("SQL_SCRIPT") || t == QLatin1String("BACKUP_SCRIPT");
  if (plsqlLike && blank(in.plsql)) return {QStringLiteral("PL/SQLブロックを入力して下さい。"), QStringLiteral("fraPLSQL")};
  if (t == QLatin1String("STORED_PROCEDURE")) {
    // Schema and object are required for procedures and packages; the package name is required
    // only for packages.
    const bool proc = in.proc == jpProcedure || in.proc == jpPackage;
    if (proc && blank(in.objSchema))
      return {QStringLiteral("プロシージャのスキーマ名を入力して下さい。"), QStringLiteral("cmbObjSchema")};
    if (in.proc == jpPackage && blank(in.objPackage))
      return {QStringLiteral("パッケージ名を入力して下さい。"), QStringLiteral("cmbObjPackage")};
    if (proc && blank(in.objObject))
      return {QStringLiteral("プロシージャ名を入力して下さい。"), QStringLiteral("cmbObjObject")};
    if (in.proc == jpRemote && blank(in.remote))
      return {QStringLiteral("リモート・ストアド・プロシージャ名を入力して下さい。"), QStringLiteral("txtRemote")};
    if (in.proc == jpName && blank(in.objSchema))
      return {QStringLiteral("プログラムのスキーマ名を入力して下さい。"), QStringLiteral("cmbObjSchema")};
    if (in.proc == jpName && blank(in.objObject))
      return {QStringLiteral("プログラム名を入力して下さい。"), QStringLiteral("cmbObjObject")};
  }
  if (t == QLatin1String("CHAIN")) {
    if (blank(in.objSchema)) return {QStringLiteral("チェーンスキーマ名を入力して下さい。"), QStringLiteral("cmbObjSchema")};
    if (blank(in.objObject))
      return {QStringLiteral("チェーンオブジェクト名を入力して下さい。"), QStringLiteral("cmbObjObject")};
  }
  if (t == QLatin1String("EXECUTABLE") && blank(in.file))
    return {QStringLiteral("ファイル名を入力して下さい。"), QStringLiteral("txtFile")};
  // The run-time boxes count as empty only without any character.
  switch (JobRunTimeType(in.runTime)) {
    case rttQUE:
      if (in.queSchema.isEmpty()) return {QStringLiteral("キューのスキーマを入力して下さい。"), QStringLiteral("cmbQueSchema")};
      if (in.queObject.isEmpty())
        return {QStringLiteral("キューのオブジェクトを入力して下さい。"), QStringLiteral("cmbQueObject")};
      break;
    case rttFILEWATCHER:
      if (in.fwSchema.isEmpty())
        return {QStringLiteral("ファイル・ウォッチャのスキーマを入力して下さい。"), QStringLiteral("cmbFilSchema")};
      if (in.fwObject.isEmpty())
        return {QStringLiteral("ファイル・ウォッチャのオブジェクトを入力して下さい。"), QStringLiteral("cmbFilObject")};
      break;
    case rttSCHEDULE:
      if (in.schSchema.isEmpty())
        return {QStringLiteral("スケジュールのスキーマを入力して下さい。"), QStringLiteral("cmbSchSchema")};
      if (in.schObject.isEmpty())
        return {QStringLiteral("スケジュールのオブジェクトを入力して下さい。"), QStringLiteral("cmbSchObject")};
      break;
    default:
      break;
  }
  return {};
}

// Resolves a dotted action into schema, package and object, consulting the database through
// exists; r.found stays false if any step fails. At most three parts are kept, and quotes are
// removed. For "SCOTT.PKG.RUN", SCOTT becomes the schema if it is a user, PKG becomes the package
// if SCOTT owns a package of that name, and RUN must then be a procedure of that package.
JobProcName SplitProcedureName(const QString& action, const QString& jobOwner, const JobRowExists& exists) {
  JobProcName r;
  QStringList parts = action.split(QLatin1Char('.'));
  while (parts.size() > 3) parts.removeLast();
  for (QString& p : parts) p.remove(QLatin1Char('"'));
  if (parts.isEmpty() || parts.first().isEmpty()) return r;
  QString schema;
  if (exists(QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USERNAME = :SCHEMA"), {parts.first()})) {
    schema = parts.takeFirst();
  } else {
    // When the first part names no user, the job owner is assumed, and that part stays in the list
    // as the package or object name.
    schema = jobOwner;
  }
  if (parts.isEmpty()) return r;
  QString package;
  if (exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = :OBJNM "
                            "AND OBJECT_TYPE = 'PACKAGE'"),
             {schema, parts.first()})) {
    package = parts.takeFirst();
  }
  // If the schema and package have used up every part, no object name is left, and nothing is
  // found.
  if (parts.isEmpty()) return r;
  const QString part = parts.first();
  bool found;
  if (package.isEmpty())
    found = exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = :OBJNM "
                                  "AND OBJECT_TYPE = 'PROCEDURE'"),
                   {schema, part});
  else
    found = exists(QStringLiteral("SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = :OBJNM "
                                  "AND PROCEDURE_NAME = :PRCNM AND OBJECT_TYPE = 'PACKAGE'"),
                   {schema, package, part});
  // A name that is not found as a procedure may still be a chain in that schema; this check uses
  // the same part even when a package was taken.
  if (!found)
    found = exists(QStringLiteral("SELECT CHAIN_NAME FROM ALL_SCHEDULER_CHAINS WHERE OWNER = :SCHEMA AND CHAIN_NAME = :OBJNM"),
                   {schema, part});
  if (!found) return r;
  r.found = true;
  r.schema = schema;
  r.package = package;
  r.object = part;
  return r;
}

// Only STORED_PROCEDURE and EXECUTABLE take arguments; every other type gives amNone.
JobArgMode JobArgumentMode(const QString& type, JobProcKind proc) {
  if (type == QLatin1String("STORED_PROCEDURE")) {
    switch (proc) {
      case jpProcedure:
      case jpPackage: return amDeclared;
      case jpName: return amProgram;
      case jpRemote: return amRemote;
    }
  }
  if (type == QLatin1String("EXECUTABLE")) return amExecutable;
  return amNone;
}

TArgumentInf JobArguments(JobArgMode mode, const QList<JobArgRow>& rows) {
  TArgumentInf out;
  for (const JobArgRow& r : rows) {
    // Which columns make a row count depends on the mode. Skipped rows leave no gap, so positions
    // run 1, 2, 3 over the rows that are kept. With amNone no row is kept, and iArgumentNum is 0.
    bool counts = false;
    switch (mode) {
      case amDeclared: counts = !r.name.isEmpty() || !r.type.isEmpty(); break;
      case amProgram: counts = !r.name.isEmpty() || !r.type.isEmpty() || !r.defaultValue.isEmpty(); break;
      case amRemote:
      case amExecutable: counts = !r.value.isEmpty(); break;
      case amNone: break;
    }
    if (!counts) continue;
    TArgumentDetails d;
    d.iPos = int(out.wDetails.size()) + 1;
    d.sValue = r.value;
    // Name and type are kept only for declared and program arguments, and the default only for
    // program arguments; the value is kept for every row that counts.
    if (mode == amDeclared || mode == amProgram) {
      d.sName = r.name;
      d.sType = r.type;
    }
    if (mode == amProgram) d.sDefault = r.defaultValue;
    out.wDetails.push_back(d);
  }
  out.iArgumentNum = int(out.wDetails.size());
  return out;
}

}  // namespace kx::sched

namespace kx::sched {

// Only the repeat, queue and file watcher kinds are checked. A new repeating schedule needs the
// interval, while an existing one needs either the interval or the start date. The condition is
// required only for existing queue and file watcher schedules.
JobCheck CheckScheduleInput(const ScheduleFormInput& in) {
  auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
  switch (JobRunTimeType(in.runTime)) {
    case rttREPEAT:
      if (in.isNew && blank(in.repeat)) return {QStringLiteral("繰り返し間隔を入力して下さい。"), QStringLiteral("txtRepeat")};
      if (!in.isNew && blank(in.repeat) && blank(in.startDate))
        return {QStringLiteral("繰り返し間隔か開始日のどちらか入力して下さい。"), QStringLiteral("txtRepeat")};
      break;
    case rttQUE:
      if (blank(in.queSchema)) return {QStringLiteral("キューのスキーマ名を入力して下さい。"), QStringLiteral("cmbQueSchema")};
      if (blank(in.queObject)) return {QStringLiteral("キュー名を入力して下さい。"), QStringLiteral("cmbQueObject")};
      if (!in.isNew && blank(in.cond)) return {QStringLiteral("条件を入力して下さい。"), QStringLiteral("txtCond")};
      break;
    case rttFILEWATCHER:
      if (blank(in.fwSchema))
        return {QStringLiteral("ファイル・ウォッチャのスキーマ名を入力して下さい。"), QStringLiteral("cmbFilSchema")};
      if (blank(in.fwObject)) return {QStringLiteral("ファイル・ウォッチャ名を入力して下さい。"), QStringLiteral("cmbFilObject")};
      if (!in.isNew && blank(in.cond)) return {QStringLiteral("条件を入力して下さい。"), QStringLiteral("txtCond")};
      break;
    default:
      break;
  }
  return {};
}

// From 11020000 on, a file watcher name wins over the type. Otherwise EVENT shows as キュー, and
// anything else, FILE_WATCHER on older versions included, shows as 繰返し.
QString ScheduleRunTimeText(const QString& scheduleType, const QString& fileWatcherName, int dbVerEx) {
  if (dbVerEx >= 11020000 && (!fileWatcherName.isEmpty() || scheduleType == QLatin1String("FILE_WATCHER")))
    return QStringLiteral("ファイル・ウォッチャ");
  if (scheduleType == QLatin1String("EVENT")) return QStringLiteral("キュー");
  return QStringLiteral("繰返し");
}

}  // namespace kx::sched

namespace kx::sched {

QStringList JobClassLogLevels(int dbVerEx) {
  QStringList out = {QStringLiteral("LOGGING_OFF"), QStringLiteral("LOGGING_RUNS")};
  // LOGGING_FAILED_RUNS is offered only from 11020000 on and sits before LOGGING_FULL.
  if (dbVerEx >= 11020000) out << QStringLiteral("LOGGING_FAILED_RUNS");
  out << QStringLiteral("LOGGING_FULL");
  return out;
}

QString JobClassLogLevelText(const QString& v) {
  if (v == QLatin1String("OFF")) return QStringLiteral("LOGGING_OFF");
  // The stored value has a space ("FAILED RUNS") where the display text has an underscore; any
  // unknown value shows as LOGGING_RUNS.
  if (v == QLatin1String("FAILED RUNS")) return QStringLiteral("LOGGING_FAILED_RUNS");
  if (v == QLatin1String("FULL")) return QStringLiteral("LOGGING_FULL");
  return QStringLiteral("LOGGING_RUNS");
}

// Maps the combo text back to the enum; unknown text gives lvLOGGING_RUNS.
TJobLevel JobClassLogLevel(const QString& t) {
  if (t == QLatin1String("LOGGING_OFF")) return lvLOGGING_OFF;
  if (t == QLatin1String("LOGGING_FAILED_RUNS")) return lvLOGGING_FAILED_RUNS;
  if (t == QLatin1String("LOGGING_FULL")) return lvLOGGING_FULL;
  return lvLOGGING_RUNS;
}

bool JobClassLogHistoryValid(const QString& text) {
  bool ok = false;
  // Surrounding whitespace is trimmed, so " 5 " passes, while "", "5a" and anything above 1000000
  // fail.
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok && v >= 0 && v <= 1000000;
}

}  // namespace kx::sched
