#include "platform/db/sim/packages/plbridge.h"
#include "platform/db/dberror.h"
#include <QDateTime>

namespace kx::db::sim::pkg {

Value valueOfPl(const pl::Value& v, const QString& procedure) {
  switch (v.k) {
    case pl::Value::Null: return Value::null();
    case pl::Value::Num: return Value::of(Value::Number, simDecimalText(v.n, false));
    case pl::Value::Str: return Value::of(Value::Text, v.s);
    case pl::Value::Bool: return Value::boolean(v.b);
    case pl::Value::Date: return Value::of(Value::Timestamp, simStoredText(QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC)));
    case pl::Value::Bytes: return Value::of(Value::Text, QString::fromLatin1(v.raw.toHex().toUpper()));
    default: break;
  }
  pl::PlError e;
  e.code = 6550;
  e.message = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to '%1'").arg(procedure);
  throw e;
}

pl::Value plValueOf(const Value& v) {
  switch (v.kind) {
    case Value::Null: return {};
    case Value::Number: {
      SimDecimal d;
      if (simDecimalParse(v.text, d)) return pl::Value::num(d);
      return pl::Value::str(v.text);
    }
    case Value::Boolean: return pl::Value::boolean(v.text == QLatin1String("TRUE"));
    case Value::Timestamp:
    case Value::TimestampTz: {
      // the runtime's dates carry no zone: the value's own wall-clock time
      QDateTime dt;
      if (simStoredDate(v.text.left(19), dt)) {
        qint64 ms = dt.toMSecsSinceEpoch();
        if (v.text.size() > 20 && v.text.at(19) == u'.') {
          const QString frac = v.text.mid(20, 3).leftJustified(3, u'0');
          bool ok = false;
          const int f = frac.toInt(&ok);
          if (ok) ms += f;
        }
        return pl::Value::date(ms);
      }
      return pl::Value::str(v.text);
    }
    case Value::Text:
    case Value::Interval: return pl::Value::str(v.text);
  }
  return {};
}

void callFromPl(Session& s, const QString& package, const QString& procedure, std::vector<pl::BuiltinArg>& args) {
  std::vector<CallArg> in;
  in.reserve(args.size());
  for (const pl::BuiltinArg& a : args) {
    CallArg c;
    c.name = a.name;
    c.value = valueOfPl(a.value, procedure);
    // a variable may take an OUT value back
    if (a.out) c.bind = QStringLiteral("$VAR");
    in.push_back(std::move(c));
  }
  try {
    call(s, package, procedure, in);
  } catch (const EOCINativeException& e) {
    pl::PlError pe;
    pe.code = e.code();
    pe.message = e.message();
    throw pe;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!in[i].out || !args[i].out) continue;
    const pl::Value v = plValueOf(in[i].value);
    *args[i].out = args[i].outType.b == pl::TypeSpec::Any ? v : pl::assignTo(args[i].outType, v, s.ctx.nlsDateFormat);
  }
}

}  // namespace kx::db::sim::pkg
