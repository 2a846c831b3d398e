// The SYS packages the PL/SQL runtime answers itself, and the one place
// every other SYS package call goes through.
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/debug.h"

namespace kx::db::sim::pl {

namespace {

[[noreturn]] void wrongArgs(const QString& proc) {
  PlError e;
  e.code = 6550;
  e.message = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to '%1'").arg(proc);
  throw e;
}

// The argument for formal `name` at `pos` (positional or named); null when not given.
BuiltinArg* argOf(std::vector<BuiltinArg>& args, size_t pos, const char* name) {
  for (auto& a : args)
    if (a.name == QLatin1String(name)) return &a;
  if (pos < args.size() && args[pos].name.isEmpty()) return &args[pos];
  return nullptr;
}

void checkArity(std::vector<BuiltinArg>& args, size_t lo, size_t hi, const QString& proc) {
  if (args.size() < lo || args.size() > hi) wrongArgs(proc);
}

void setOut(BuiltinArg* a, const Value& v, const QString& proc, const QString& df) {
  if (!a || !a->out) wrongArgs(proc);
  *a->out = a->outType.b == TypeSpec::Any ? v : assignTo(a->outType, v, df);
}

QString putText(const Value& v, const QString& proc, const QString& df) {
  if (v.k == Value::Bool || v.k == Value::Rec || v.k == Value::Coll) wrongArgs(proc);
  return toText(v, df);
}

// DBMS_OUTPUT: lines kept per session until read.
Value dbmsOutput(Interp& in, const QString& proc, std::vector<BuiltinArg>& args, bool& isFunction) {
  OutputBuffer& o = in.output();
  const QString df = in.host().dateFormat();
  isFunction = false;
  auto startWriting = [&] {
    if (o.readSince) {
      // lines not read before the next PUT are discarded
      o.lines.clear();
      o.used = 0;
      o.readSince = false;
    }
  };
  auto put = [&](const QString& s) {
    startWriting();
    const qint64 bytes = s.toUtf8().size();
    if (o.partial.toUtf8().size() + bytes > 32767) raiseOra(20000, QStringLiteral("ORU-10028: line length overflow, limit of 32767 bytes per line"));
    if (o.limit > 0 && o.used + bytes > o.limit) raiseOra(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(o.limit));
    o.used += bytes;
    o.partial += s;
  };
  auto newLine = [&] {
    startWriting();
    o.lines << o.partial;
    o.partial.clear();
  };
  if (proc == QLatin1String("ENABLE")) {
    checkArity(args, 0, 1, proc);
    BuiltinArg* a = argOf(args, 0, "BUFFER_SIZE");
    qint64 limit = 20000;
    if (a) {
      if (a->value.isNull()) limit = 0;
      else {
        limit = qint64(assignTo(TypeSpec::of(TypeSpec::Number), a->value, df).n.mant);
        const SimDecimal d = toNumber(a->value);
        limit = simDecimalIntDigits(d) > 18 ? 1000000 : qint64(simDecimalToDouble(d));
        limit = std::clamp<qint64>(limit, 2000, 1000000);
      }
    }
    if (!o.enabled) {
      o.enabled = true;
      o.limit = limit;
    } else if (o.limit != 0) {
      o.limit = limit == 0 ? 0 : std::max(o.limit, limit);
    }
    return {};
  }
  if (proc == QLatin1String("DISABLE")) {
    checkArity(args, 0, 0, proc);
    o = OutputBuffer();
    return {};
  }
  if (proc == QLatin1String("PUT") || proc == QLatin1String("PUT_LINE")) {
    checkArity(args, 1, 1, proc);
    BuiltinArg* a = argOf(args, 0, "A");
    if (!a) wrongArgs(proc);
    const QString s = putText(a->value, proc, df);
    if (!o.enabled) return {};
    put(s);
    if (proc == QLatin1String("PUT_LINE")) newLine();
    return {};
  }
  if (proc == QLatin1String("NEW_LINE")) {
    checkArity(args, 0, 0, proc);
    if (o.enabled) newLine();
    return {};
  }
  if (proc == QLatin1String("GET_LINE")) {
    checkArity(args, 2, 2, proc);
    BuiltinArg* line = argOf(args, 0, "LINE");
    BuiltinArg* status = argOf(args, 1, "STATUS");
    if (!o.enabled || o.lines.isEmpty()) {
      setOut(line, Value(), proc, df);
      setOut(status, Value::integer(1), proc, df);
    } else {
      const QString l = o.lines.takeFirst();
      o.used = std::max<qint64>(0, o.used - l.toUtf8().size());
      setOut(line, Value::str(l), proc, df);
      setOut(status, Value::integer(0), proc, df);
    }
    o.readSince = true;
    return {};
  }
  if (proc == QLatin1String("GET_LINES")) {
    checkArity(args, 2, 2, proc);
    BuiltinArg* lines = argOf(args, 0, "LINES");
    BuiltinArg* num = argOf(args, 1, "NUMLINES");
    if (!lines || !lines->out || !num || !num->out || lines->outType.b != TypeSpec::Collection) wrongArgs(proc);
    const qint64 want = num->value.isNull() ? 0 : qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), num->value, df).n.mant);
    Value coll;
    coll.k = Value::Coll;
    coll.coll = std::make_shared<Collection>();
    coll.coll->type = lines->outType.coll;
    qint64 n = 0;
    while (o.enabled && n < want && !o.lines.isEmpty()) {
      const QString l = o.lines.takeFirst();
      o.used = std::max<qint64>(0, o.used - l.toUtf8().size());
      coll.coll->byInt[++n] = Value::str(l);
    }
    coll.coll->extent = n;
    *lines->out = coll;
    setOut(num, Value::integer(n), proc, df);
    o.readSince = true;
    return {};
  }
  refusePl(QStringLiteral("DBMS_OUTPUT.") + proc);
}

Value dbmsUtility(Interp& in, const QString& proc, std::vector<BuiltinArg>& args, bool& isFunction) {
  isFunction = true;
  if (proc == QLatin1String("FORMAT_ERROR_STACK")) {
    checkArity(args, 0, 0, proc);
    if (in.handling().empty()) return {};
    return Value::str(in.handling().back().message + u'\n');
  }
  if (proc == QLatin1String("FORMAT_ERROR_BACKTRACE")) {
    checkArity(args, 0, 0, proc);
    if (in.handling().empty()) return {};
    QString s;
    for (const QString& l : in.handling().back().stack) s += l + u'\n';
    return Value::str(s);
  }
  refusePl(QStringLiteral("DBMS_UTILITY.") + proc);
}

}  // namespace

Value callBuiltin(Interp& in, const QString& package, const QString& procedure, std::vector<BuiltinArg>& args, bool& isFunction) {
  if (package == QLatin1String("DBMS_OUTPUT")) return dbmsOutput(in, procedure, args, isFunction);
  if (package == QLatin1String("DBMS_UTILITY")) return dbmsUtility(in, procedure, args, isFunction);
  if (package == QLatin1String("DBMS_DEBUG")) return dbmsDebug(in, procedure, args, isFunction);
  // the server's own packages (DBMS_SCHEDULER, DBMS_SESSION, ...)
  Value constant;
  if (args.empty() && in.host().nativeConstant(package, procedure, constant)) {
    isFunction = true;
    return constant;
  }
  bool committed = false;
  isFunction = false;
  if (in.wantsValue() && in.host().nativePackage(package)) {
    // the server's packages hold procedures only
    PlError e;
    e.code = 6550;
    e.message = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00222: no function with name '%1' exists in this scope").arg(procedure);
    throw e;
  }
  if (in.host().callNative(package, procedure, args, committed)) {
    if (committed) in.afterCommit();
    return {};
  }
  refusePl(package + u'.' + procedure);
}

}  // namespace kx::db::sim::pl
