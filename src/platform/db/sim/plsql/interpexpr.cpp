// Expressions, assignment targets and calls of the PL/SQL runtime.
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/debug.h"
#include "platform/db/sim/sql/interval.h"
#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace kx::db::sim::pl {

namespace {

[[noreturn]] void exprError(const Ex* e, const QString& pls) {
  PlError er;
  er.code = 6550;
  er.message = QStringLiteral("ORA-06550: line %1, column %2:\n%3").arg(e ? e->line : 0).arg(e ? e->col : 0).arg(pls);
  throw er;
}

// Unknown (NULL) is a BOOLEAN without a value.
Value unknown() { return {}; }

Value fieldOfValue(const Value& v, const QString& name, const Ex* e) {
  if (v.k != Value::Rec || !v.rec) exprError(e, QStringLiteral("PLS-00049: bad bind variable '%1'").arg(e->parts.join(u'.')));
  const int i = v.rec->type->indexOf(name);
  if (i < 0) exprError(e, QStringLiteral("PLS-00049: bad bind variable '%1'").arg(e->parts.join(u'.')));
  return v.rec->fields[size_t(i)];
}

bool charTyped(const Ex* e) {
  if (e->k == XK::Lit) return e->lit.k == Value::Str;
  if (e->k == XK::Name && e->res.var && e->res.fields.isEmpty() && !e->call) return e->res.var->type.spec.b == TypeSpec::Char;
  return false;
}

constexpr qint64 kDayMs = 86400000;

SimDecimal fromDouble(double d) {
  SimDecimal out;
  simDecimalParse(QString::number(d, 'g', 17), out);
  return out;
}

qint64 daysToMs(const SimDecimal& d) {
  return qint64(std::llround(simDecimalToDouble(d) * double(kDayMs) / 1000.0)) * 1000;
}

SimDecimal truncDecimal(SimDecimal d) {
  while (d.scale > 0) { d.mant /= 10; --d.scale; }
  return d;
}

bool likeMatch(const QString& s, const QString& pat, QChar esc) {
  QString re;
  for (int i = 0; i < pat.size(); ++i) {
    const QChar c = pat[i];
    if (!esc.isNull() && c == esc && i + 1 < pat.size()) { re += QRegularExpression::escape(pat.mid(++i, 1)); continue; }
    if (c == u'%') re += QStringLiteral(".*");
    else if (c == u'_') re += u'.';
    else re += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(QStringLiteral("\\A(?:") + re + QStringLiteral(")\\z"), QRegularExpression::DotMatchesEverythingOption).match(s).hasMatch();
}

// Datetime/interval arithmetic with PL/SQL's values: a DATE plus or minus an
// interval is a DATE, intervals of one kind add up and scale by numbers;
// any other mix is the compiler's PLS-00306 for the operator.
Value intervalArith(const Ex* e, const QString& op, const Value& a, const Value& b) {
  sql::IntervalValue ia, ib;
  const bool iva = a.k == Value::Str && a.interval && sql::intervalFromText(a.s, ia);
  const bool ivb = b.k == Value::Str && b.interval && sql::intervalFromText(b.s, ib);
  const bool add = op == QLatin1String("+"), sub = op == QLatin1String("-");
  auto wrong = [&]() -> Value { exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(op)); };
  auto text = [](const sql::IntervalValue& r) { return Value::ofInterval(sql::intervalText(r)); };
  // text would be converted to an interval by rules not kept here
  if ((iva && b.k == Value::Str && !b.interval) || (ivb && a.k == Value::Str && !a.interval)) refusePl(QStringLiteral("arithmetic of an interval with text"));
  if ((add || sub) && ((a.k == Value::Date && ivb) || (add && iva && b.k == Value::Date))) {
    const Value& d = a.k == Value::Date ? a : b;
    const sql::IntervalValue& iv = ivb ? ib : ia;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(d.ms - ((d.ms % 1000) + 1000) % 1000, Qt::UTC);
    QDateTime out;
    qint64 nanos = 0;
    int code = 0;
    QString msg;
    if (!sql::addInterval(at, (((d.ms % 1000) + 1000) % 1000) * 1000000, iv, sub, out, nanos, code, msg)) raiseOra(code, msg);
    // a TIMESTAMP stays one, a DATE stays a DATE
    Value r = Value::date(out.toMSecsSinceEpoch() + nanos / 1000000);
    r.stamp = d.stamp;
    return r;
  }
  if (iva && ivb && (add || sub)) {
    if (ia.yearMonth != ib.yearMonth) return wrong();
    const sql::IntervalValue r = sql::combineIntervals(ia, ib, sub);
    return text(r);
  }
  const bool mul = op == QLatin1String("*"), div = op == QLatin1String("/");
  if ((iva && !ivb && b.k == Value::Num && (mul || div)) || (ivb && !iva && a.k == Value::Num && mul)) {
    const sql::IntervalValue& iv = iva ? ia : ib;
    const SimDecimal& f = iva ? b.n : a.n;
    if (div && f.mant == 0) raiseOra(1476, QStringLiteral("divisor is equal to zero"));
    sql::IntervalValue r;
    if (!sql::scaleInterval(iv, f, div, r)) raiseOra(1873, QStringLiteral("the leading precision of the interval is too small"));
    return text(r);
  }
  return wrong();
}

// TIMESTAMP - TIMESTAMP, and a DATE with a TIMESTAMP (the DATE taken as a
// TIMESTAMP): an INTERVAL DAY TO SECOND, unconstrained (DAY(9) TO SECOND(9))
// as PL/SQL's own '-' returns it.
Value timestampDifference(const Value& a, const Value& b) {
  sql::IntervalValue r;
  r.lead = 9;
  r.frac = 9;
  const qint64 ms = a.ms - b.ms;
  r.seconds = ms / 1000;
  r.nanos = (ms % 1000) * 1000000;
  return Value::ofInterval(sql::intervalText(r));
}

}  // namespace

Value Interp::eval(Ex* e, Frame& f) {
  switch (e->k) {
    case XK::Lit: return e->lit;
    case XK::Bind: {
      const Value& v = (*binds_)[size_t(e->res.slot)].value;
      if (e->res.fields.isEmpty()) return v;
      Value x = v;
      for (const QString& fl : std::as_const(e->res.fields)) x = fieldOfValue(x, fl, e);
      return x;
    }
    case XK::Un: {
      const Value v = eval(e->kids[0].get(), f);
      if (v.isNull()) return {};
      // an interval's sign turns: its text is written with the precisions it had
      // (text that only looks like one is converted to a number, as any text is)
      if (sql::IntervalValue iv; v.k == Value::Str && v.interval && sql::intervalFromText(v.s, iv))
        return Value::ofInterval(sql::intervalText(sql::negateInterval(iv)));
      if (v.k == Value::Date || v.k == Value::Bool) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '-'"));
      SimDecimal d = toNumber(v);
      d.mant = -d.mant;
      return Value::num(d);
    }
    case XK::Bin: {
      const Value a = eval(e->kids[0].get(), f);
      const Value b = eval(e->kids[1].get(), f);
      if (a.isNull() || b.isNull()) return {};
      const QString& op = e->op;
      if ((a.k == Value::Str && a.interval) || (b.k == Value::Str && b.interval)) return intervalArith(e, op, a, b);
      if (a.k == Value::Date || b.k == Value::Date) {
        if (op == QLatin1String("+") && a.k == Value::Date && b.k != Value::Date) return Value::date(a.ms + daysToMs(toNumber(b)));
        if (op == QLatin1String("+") && b.k == Value::Date && a.k != Value::Date) return Value::date(b.ms + daysToMs(toNumber(a)));
        if (op == QLatin1String("-") && a.k == Value::Date && b.k == Value::Date && (a.stamp || b.stamp))
          return timestampDifference(a, b);
        if (op == QLatin1String("-") && a.k == Value::Date && b.k == Value::Date) {
          SimDecimal d = simDecimalDiv(Value::integer((a.ms - b.ms) / 1000).n, Value::integer(86400).n);
          return Value::num(d);
        }
        if (op == QLatin1String("-") && a.k == Value::Date) return Value::date(a.ms - daysToMs(toNumber(b)));
        exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(op));
      }
      const SimDecimal x = toNumber(a), y = toNumber(b);
      // one-character operators by their character: a loop's arithmetic runs here
      const char16_t c = op.size() == 1 ? op.front().unicode() : u'\0';
      if (c == u'+') return Value::num(simDecimalAdd(x, y));
      if (c == u'-') { SimDecimal ny = y; ny.mant = -ny.mant; return Value::num(simDecimalAdd(x, ny)); }
      if (c == u'*') return Value::num(simDecimalMul(x, y));
      if (c == u'/') {
        if (y.mant == 0) raiseOra(1476, QStringLiteral("divisor is equal to zero"));
        return Value::num(simDecimalDiv(x, y));
      }
      if (op == QLatin1String("MOD")) {
        if (y.mant == 0) return Value::num(x);
        SimDecimal q = truncDecimal(simDecimalDiv(x, y));
        SimDecimal p = simDecimalMul(y, q);
        p.mant = -p.mant;
        return Value::num(simDecimalAdd(x, p));
      }
      if (op == QLatin1String("**")) return Value::num(fromDouble(std::pow(simDecimalToDouble(x), simDecimalToDouble(y))));
      exprError(e, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(op));
    }
    case XK::Concat: {
      const Value a = eval(e->kids[0].get(), f);
      const Value b = eval(e->kids[1].get(), f);
      if ((a.k == Value::Bool) || (b.k == Value::Bool)) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '||'"));
      const QString df = host_.dateFormat();
      return Value::str(toText(a, df) + toText(b, df));
    }
    case XK::Cmp: {
      const Value a = eval(e->kids[0].get(), f);
      const Value b = eval(e->kids[1].get(), f);
      if (a.isNull() || b.isNull()) return unknown();
      const bool padded = charTyped(e->kids[0].get()) && charTyped(e->kids[1].get());
      Value a2 = a, b2 = b;
      if (a.k == Value::Date && b.k == Value::Str) b2 = assignTo(TypeSpec::of(TypeSpec::Date), b, host_.dateFormat());
      if (b.k == Value::Date && a.k == Value::Str) a2 = assignTo(TypeSpec::of(TypeSpec::Date), a, host_.dateFormat());
      const int c = compareValues(a2, b2, padded);
      const QString& op = e->op;
      bool r;
      if (op == QLatin1String("=")) r = c == 0;
      else if (op == QLatin1String("<>")) r = c != 0;
      else if (op == QLatin1String("<")) r = c < 0;
      else if (op == QLatin1String(">")) r = c > 0;
      else if (op == QLatin1String("<=")) r = c <= 0;
      else r = c >= 0;
      return Value::boolean(r);
    }
    case XK::And: {
      const Value a = eval(e->kids[0].get(), f);
      if (a.k == Value::Bool && !a.b) return Value::boolean(false);
      const Value b = eval(e->kids[1].get(), f);
      if (!a.isNull()) toBool(a);
      if (!b.isNull()) toBool(b);
      if (b.k == Value::Bool && !b.b) return Value::boolean(false);
      if (a.isNull() || b.isNull()) return unknown();
      return Value::boolean(true);
    }
    case XK::Or: {
      const Value a = eval(e->kids[0].get(), f);
      if (a.k == Value::Bool && a.b) return Value::boolean(true);
      const Value b = eval(e->kids[1].get(), f);
      if (!a.isNull()) toBool(a);
      if (!b.isNull()) toBool(b);
      if (b.k == Value::Bool && b.b) return Value::boolean(true);
      if (a.isNull() || b.isNull()) return unknown();
      return Value::boolean(false);
    }
    case XK::Not: {
      const Value a = eval(e->kids[0].get(), f);
      if (a.isNull()) return unknown();
      return Value::boolean(!toBool(a));
    }
    case XK::IsNull: {
      const Value a = eval(e->kids[0].get(), f);
      const bool isNull = a.isNull() || (a.k == Value::Coll && !a.coll);
      return Value::boolean(e->neg ? !isNull : isNull);
    }
    case XK::Like: {
      const Value a = eval(e->kids[0].get(), f);
      const Value p = eval(e->kids[1].get(), f);
      Value esc;
      if (e->kids.size() > 2) esc = eval(e->kids[2].get(), f);
      if (a.isNull() || p.isNull() || (e->kids.size() > 2 && esc.isNull())) return unknown();
      const QString df = host_.dateFormat();
      const QString escText = esc.isNull() ? QString() : toText(esc, df);
      if (e->kids.size() > 2 && escText.size() != 1) raiseOra(1425, QStringLiteral("escape character must be character string of length 1"));
      const bool m = likeMatch(toText(a, df), toText(p, df), escText.isEmpty() ? QChar() : escText[0]);
      return Value::boolean(e->neg ? !m : m);
    }
    case XK::Between: {
      const Value a = eval(e->kids[0].get(), f);
      const Value lo = eval(e->kids[1].get(), f);
      const Value hi = eval(e->kids[2].get(), f);
      // a >= lo AND a <= hi, with three-valued logic
      Value ge = (a.isNull() || lo.isNull()) ? unknown() : Value::boolean(compareValues(a, lo, false) >= 0);
      Value le = (a.isNull() || hi.isNull()) ? unknown() : Value::boolean(compareValues(a, hi, false) <= 0);
      Value r;
      if ((ge.k == Value::Bool && !ge.b) || (le.k == Value::Bool && !le.b)) r = Value::boolean(false);
      else if (ge.isNull() || le.isNull()) r = unknown();
      else r = Value::boolean(true);
      if (e->neg && !r.isNull()) r.b = !r.b;
      return r;
    }
    case XK::In: {
      const Value a = eval(e->kids[0].get(), f);
      bool sawNull = a.isNull();
      bool hit = false;
      for (size_t i = 1; i < e->kids.size() && !hit; ++i) {
        const Value b = eval(e->kids[i].get(), f);
        if (b.isNull() || a.isNull()) { sawNull = true; continue; }
        if (compareValues(a, b, false) == 0) hit = true;
      }
      if (hit) return Value::boolean(!e->neg);
      if (sawNull) return unknown();
      return Value::boolean(e->neg);
    }
    case XK::Case: {
      size_t i = 0;
      Value sel;
      if (e->simpleCase) { sel = eval(e->kids[0].get(), f); i = 1; }
      const size_t pairsEnd = e->kids.size() - (e->hasElse ? 1 : 0);
      for (; i + 1 < e->kids.size() && i < pairsEnd; i += 2) {
        const Value w = eval(e->kids[i].get(), f);
        const bool hit = e->simpleCase ? (!sel.isNull() && !w.isNull() && compareValues(sel, w, false) == 0) : (w.k == Value::Bool && w.b);
        if (hit) return eval(e->kids[i + 1].get(), f);
      }
      if (e->hasElse) return eval(e->kids.back().get(), f);
      return {};
    }
    case XK::Attr: return evalAttr(e, f);
    case XK::SqlAttr: {
      const QString& a = e->op;
      if (a == QLatin1String("ROWCOUNT")) return sqlFound_ < 0 ? Value() : Value::integer(sqlRowcount_);
      if (a == QLatin1String("FOUND")) return sqlFound_ < 0 ? Value() : Value::boolean(sqlFound_ == 1);
      if (a == QLatin1String("NOTFOUND")) return sqlFound_ < 0 ? Value() : Value::boolean(sqlFound_ == 0);
      if (a == QLatin1String("ISOPEN")) return Value::boolean(false);
      refusePl(QStringLiteral("SQL%") + a);
    }
    case XK::Name: return evalName(e, f);
  }
  return {};
}

Value Interp::evalAttr(Ex* e, Frame& f) {
  Ex* base = e->kids[0].get();
  std::shared_ptr<CursorState> held;
  const bool variable = base->res.kind != Resolved::Cursor && base->res.kind != Resolved::PkgCursor;
  if (variable) {
    held = cursorVariable(base, f, false);
    if (!held) {
      // a cursor variable that points at no work area is not open
      if (e->op == QLatin1String("ISOPEN")) return Value::boolean(false);
      raiseOra(1001, QStringLiteral("invalid cursor"));
    }
  }
  CursorState& c = variable ? *held : cursorState(base->res, f);
  const QString& a = e->op;
  if (a == QLatin1String("ISOPEN")) return Value::boolean(c.open);
  if (!c.open) raiseOra(1001, QStringLiteral("invalid cursor"));
  if (a == QLatin1String("ROWCOUNT")) return Value::integer(c.count);
  if (a == QLatin1String("FOUND")) return c.fetched ? Value::boolean(c.found) : Value();
  if (a == QLatin1String("NOTFOUND")) return c.fetched ? Value::boolean(!c.found) : Value();
  refusePl(QStringLiteral("the cursor attribute %") + a);
}

Value* Interp::element(Value& coll, const Value& key, bool create) {
  if (coll.k != Value::Coll || !coll.coll) raiseOra(6531, QStringLiteral("Reference to uninitialized collection"));
  Collection& c = *coll.coll;
  if (key.isNull()) valueError(QStringLiteral("NULL index table key value"));
  if (c.type->strKey) {
    const QString k = toText(key, host_.dateFormat());
    auto it = c.byStr.find(k);
    if (it != c.byStr.end()) return &it->second;
    if (!create) raiseOra(1403, QStringLiteral("no data found"));
    return &c.byStr[k];
  }
  const SimDecimal d = assignTo(TypeSpec::of(TypeSpec::PlsInt), key, {}).n;
  const qint64 i = qint64(d.mant);
  if (c.type->kind != CollType::Assoc) {
    if (c.type->kind == CollType::Varray && (i < 1 || i > c.type->limit)) raiseOra(6532, QStringLiteral("Subscript outside of limit"));
    if (i < 1 || i > c.extent) raiseOra(6533, QStringLiteral("Subscript beyond count"));
    auto it = c.byInt.find(i);
    if (it == c.byInt.end()) {
      if (!create) raiseOra(1403, QStringLiteral("no data found"));
      return &c.byInt[i];
    }
    return &it->second;
  }
  auto it = c.byInt.find(i);
  if (it != c.byInt.end()) return &it->second;
  if (!create) raiseOra(1403, QStringLiteral("no data found"));
  return &c.byInt[i];
}

namespace {

Value fieldOf(const Value& v, const QString& name, const Ex* e) {
  if (v.k != Value::Rec || !v.rec) exprError(e, QStringLiteral("PLS-00487: Invalid reference to variable '%1'").arg(e->parts.join(u'.')));
  const int i = v.rec->type->indexOf(name);
  if (i < 0) exprError(e, QStringLiteral("PLS-00302: component '%1' must be declared").arg(name));
  return v.rec->fields[size_t(i)];
}

}  // namespace

Value Interp::evalName(Ex* e, Frame& f) {
  Resolved& r = e->res;
  switch (r.kind) {
    case Resolved::Local: case Resolved::Global: {
      Value* base;
      if (r.kind == Resolved::Local) {
        base = &frameAt(&f, r.up)->vals[size_t(r.slot)];
      } else {
        initPackage(r.pkg);
        base = &r.pkg->frame->vals[size_t(r.slot)];
      }
      if (r.fields.isEmpty() && !e->call) return *base;
      Value v = *base;
      for (const QString& fl : std::as_const(r.fields)) v = fieldOf(v, fl, e);
      if (e->call) {
        if (e->args.size() != 1) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call"));
        const Value key = eval(e->args[0].e.get(), f);
        v = *element(v, key, false);
        for (const QString& fl : std::as_const(e->after)) v = fieldOf(v, fl, e);
      }
      return v;
    }
    case Resolved::SqlCode: {
      if (errors_.empty()) return Value::integer(0);
      const PlError& er = errors_.back();
      if (er.userException) return Value::integer(1);
      if (er.code == 1403) return Value::integer(100);
      return Value::integer(-er.code);
    }
    case Resolved::SqlErrm: {
      if (e->call && !e->args.empty()) {
        const Value v = eval(e->args[0].e.get(), f);
        const qint64 n = v.isNull() ? 0 : qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), v, {}).n.mant);
        if (n == 0) return Value::str(QStringLiteral("ORA-0000: normal, successful completion"));
        if (n == 1) return Value::str(QStringLiteral("User-Defined Exception"));
        if (n == 100) return Value::str(QStringLiteral("ORA-01403: no data found"));
        if (n > 0) return Value::str(QStringLiteral("-%1: non-ORACLE exception ").arg(n));
        const int code = int(-n);
        // the error being handled has its own message
        for (auto it = errors_.rbegin(); it != errors_.rend(); ++it)
          if (!it->userException && it->code == code) return Value::str(it->message);
        QString text;
        switch (code) {
          case 1403: case 1422: case 1476: case 6502: case 1722: case 6511: case 1001: case 6592: case 6531: case 6533: case 6532: case 6501:
            text = QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0'));
            break;
          default: break;
        }
        if (code == 1403) return Value::str(QStringLiteral("ORA-01403: no data found"));
        if (code == 1476) return Value::str(QStringLiteral("ORA-01476: divisor is equal to zero"));
        if (code == 1422) return Value::str(QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows"));
        if (code == 6502) return Value::str(QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
        if (code == 1722) return Value::str(QStringLiteral("ORA-01722: invalid number"));
        if (code >= 20000 && code <= 20999) return Value::str(QStringLiteral("ORA-%1: ").arg(code));
        (void)text;
        return Value::str(QStringLiteral("ORA-%1: Message %2 not found;  product=RDBMS; facility=ORA").arg(code, 5, 10, QLatin1Char('0')).arg(code));
      }
      if (errors_.empty()) return Value::str(QStringLiteral("ORA-0000: normal, successful completion"));
      return Value::str(errors_.back().message);
    }
    case Resolved::LocalSub: case Resolved::Builtin: case Resolved::SqlFunction: case Resolved::CollMethod:
      return callName(e, f, true);
    case Resolved::Cursor: case Resolved::PkgCursor:
      exprError(e, QStringLiteral("PLS-00320: the declaration of the type of this expression is incomplete or malformed"));
    case Resolved::Exception:
      exprError(e, QStringLiteral("PLS-00320: the declaration of the type of this expression is incomplete or malformed"));
    default:
      exprError(e, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(e->parts.join(u'.')));
  }
}

Value* Interp::lvalue(Ex* e, Frame& f, TypeSpec& type) {
  Resolved& r = e->res;
  if (e->k == XK::Bind) {
    HostBind& b = (*binds_)[size_t(r.slot)];
    // an IN bind is still written: the caller reads what the block left there
    b.out = true;
    type = TypeSpec();
    Value* v = &b.value;
    for (const QString& fl : std::as_const(r.fields)) {
      if (v->k != Value::Rec || !v->rec || v->rec->type->indexOf(fl) < 0)
        exprError(e, QStringLiteral("PLS-00049: bad bind variable '%1'").arg(e->parts.join(u'.')));
      const int i = v->rec->type->indexOf(fl);
      type = v->rec->type->types[size_t(i)];
      v = &v->rec->fields[size_t(i)];
    }
    return v;
  }
  if (r.kind != Resolved::Local && r.kind != Resolved::Global)
    exprError(e, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(e->parts.join(u'.')));
  Value* v;
  if (r.kind == Resolved::Local) {
    v = &frameAt(&f, r.up)->vals[size_t(r.slot)];
  } else {
    initPackage(r.pkg);
    v = &r.pkg->frame->vals[size_t(r.slot)];
  }
  type = r.var->type.spec;
  auto field = [&](const QString& fl) {
    if (v->k != Value::Rec || !v->rec) exprError(e, QStringLiteral("PLS-00487: Invalid reference to variable '%1'").arg(e->parts.join(u'.')));
    const int i = v->rec->type->indexOf(fl);
    if (i < 0) exprError(e, QStringLiteral("PLS-00302: component '%1' must be declared").arg(fl));
    type = type.rec ? type.rec->types[size_t(i)] : TypeSpec();
    v = &v->rec->fields[size_t(i)];
  };
  for (const QString& fl : std::as_const(r.fields)) field(fl);
  if (e->call) {
    if (e->args.size() != 1) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call"));
    const Value key = eval(e->args[0].e.get(), f);
    if (!type.coll) exprError(e, QStringLiteral("PLS-00308: this construct is not allowed as the origin of an assignment"));
    const TypeSpec elem = type.coll->elem;
    v = element(*v, key, true);
    type = elem;
    if (v->k == Value::Null && elem.b == TypeSpec::Record) *v = initialValue(elem);
    for (const QString& fl : std::as_const(e->after)) field(fl);
  }
  return v;
}

void Interp::store(Ex* target, Frame& f, const Value& v) {
  if (target->k == XK::Name && target->res.kind == Resolved::Builtin) {
    setDbmsDebugVariable(*this, target->res.text.mid(target->res.text.indexOf(u'.') + 1), v);
    return;
  }
  TypeSpec t;
  Value* p = lvalue(target, f, t);
  if (target->k == XK::Bind && !target->res.fields.isEmpty()) {
    *p = assignTo(t, v, host_.dateFormat());
    return;
  }
  if (target->k == XK::Bind) {
    HostBind& b = (*binds_)[size_t(target->res.slot)];
    if (v.k == Value::Rec || v.k == Value::Coll) exprError(target, QStringLiteral("PLS-00382: expression is of wrong type"));
    if (v.k == Value::Str && b.size > 0 && v.s.toUtf8().size() > b.size) valueError(QStringLiteral("character string buffer too small"));
    *p = v;
    return;
  }
  *p = assignTo(t, v, host_.dateFormat());
}

// ---------------------------------------------------------------- calls

Value Interp::callName(Ex* e, Frame& f, bool wantValue) {
  Resolved& r = e->res;
  switch (r.kind) {
    case Resolved::LocalSub: {
      SubDecl* sd = r.subs[0];
      SubDecl* impl = sd->body ? sd : sd->impl;
      if (r.pkg && r.pkg->bodyInvalid) initPackage(r.pkg);
      if (!impl) raiseOra(6508, QStringLiteral("PL/SQL: could not find program unit being called"));
      if (wantValue && !sd->function) exprError(e, QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(e->parts.last()));
      Frame* parent;
      if (r.pkg) {
        initPackage(r.pkg);
        parent = r.pkg->frame.get();
      } else if (r.unit) {
        parent = nullptr;
      } else {
        parent = frameAt(&f, r.up);
      }
      if (!impl->unit) impl->unit = parent ? parent->unit : sd->unit;
      Value v = callSub(impl, e, f, parent);
      if (!e->after.isEmpty()) for (const QString& fl : std::as_const(e->after)) v = fieldOf(v, fl, e);
      return v;
    }
    case Resolved::Builtin: return callStdBuiltin(e, f, wantValue);
    case Resolved::SqlFunction: {
      if (!e->viaSql) return nativeFunction(e, f);
      const SqlResult res = runSql(*e->viaSql, f, 1);
      if (res.data.empty() || res.data[0].empty()) return {};
      return res.data[0][0];
    }
    case Resolved::CollMethod: {
      if (r.text == QLatin1String("$CONSTRUCT")) {
        const TypeSpec ts = resolveTypeDecl(r.tdecl, nullptr);
        Value v;
        v.k = Value::Coll;
        v.coll = std::make_shared<Collection>();
        v.coll->type = ts.coll;
        if (ts.coll->kind == CollType::Varray && int(e->args.size()) > ts.coll->limit) raiseOra(6532, QStringLiteral("Subscript outside of limit"));
        qint64 i = 0;
        for (auto& a : e->args) v.coll->byInt[++i] = assignTo(ts.coll->elem, eval(a.e.get(), f), host_.dateFormat());
        v.coll->extent = i;
        return v;
      }
      Value* base = &frameAt(&f, r.up)->vals[size_t(r.slot)];
      return collMethod(e, f, *base);
    }
    default:
      exprError(e, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(e->parts.join(u'.')));
  }
}

Value Interp::collMethod(Ex* e, Frame& f, Value& coll) {
  const QString& m = e->res.text;
  if (coll.k != Value::Coll || !coll.coll) {
    if (m == QLatin1String("EXISTS")) return Value::boolean(false);
    raiseOra(6531, QStringLiteral("Reference to uninitialized collection"));
  }
  Collection& c = *coll.coll;
  std::vector<Value> args;
  for (auto& a : e->args) args.push_back(eval(a.e.get(), f));
  const bool s = c.type->strKey;
  auto keyOf = [&](const Value& v) -> qint64 { return qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), v, {}).n.mant); };
  if (m == QLatin1String("COUNT")) return Value::integer(c.count());
  if (m == QLatin1String("LIMIT")) return c.type->kind == CollType::Varray ? Value::integer(c.type->limit) : Value();
  if (m == QLatin1String("FIRST") || m == QLatin1String("LAST")) {
    if (c.count() == 0) return {};
    if (s) return Value::str(m == QLatin1String("FIRST") ? c.byStr.begin()->first : c.byStr.rbegin()->first);
    return Value::integer(m == QLatin1String("FIRST") ? c.byInt.begin()->first : c.byInt.rbegin()->first);
  }
  if (m == QLatin1String("EXISTS")) {
    if (args.size() != 1 || args[0].isNull()) return Value::boolean(false);
    if (s) return Value::boolean(c.byStr.count(toText(args[0], host_.dateFormat())) > 0);
    return Value::boolean(c.byInt.count(keyOf(args[0])) > 0);
  }
  if (m == QLatin1String("NEXT") || m == QLatin1String("PRIOR")) {
    if (args.size() != 1 || args[0].isNull()) return {};
    const bool next = m == QLatin1String("NEXT");
    if (s) {
      const QString k = toText(args[0], host_.dateFormat());
      if (next) { auto it = c.byStr.upper_bound(k); return it == c.byStr.end() ? Value() : Value::str(it->first); }
      auto it = c.byStr.lower_bound(k);
      if (it == c.byStr.begin()) return {};
      return Value::str(std::prev(it)->first);
    }
    const qint64 k = keyOf(args[0]);
    if (next) { auto it = c.byInt.upper_bound(k); return it == c.byInt.end() ? Value() : Value::integer(it->first); }
    auto it = c.byInt.lower_bound(k);
    if (it == c.byInt.begin()) return {};
    return Value::integer(std::prev(it)->first);
  }
  if (m == QLatin1String("EXTEND")) {
    if (c.type->kind == CollType::Assoc) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'EXTEND'"));
    const qint64 n = args.empty() ? 1 : keyOf(args[0]);
    if (c.type->kind == CollType::Varray && c.extent + n > c.type->limit) raiseOra(6532, QStringLiteral("Subscript outside of limit"));
    for (qint64 i = 0; i < n; ++i) c.byInt[++c.extent] = initialValue(c.type->elem);
    return {};
  }
  if (m == QLatin1String("TRIM")) {
    const qint64 n = args.empty() ? 1 : keyOf(args[0]);
    if (n > c.extent) raiseOra(6533, QStringLiteral("Subscript beyond count"));
    for (qint64 i = 0; i < n; ++i) c.byInt.erase(c.extent--);
    return {};
  }
  if (m == QLatin1String("DELETE")) {
    if (args.empty()) { c.byInt.clear(); c.byStr.clear(); if (c.type->kind != CollType::Assoc) c.extent = 0; return {}; }
    if (s) {
      const QString a = toText(args[0], host_.dateFormat());
      const QString b = args.size() > 1 ? toText(args[1], host_.dateFormat()) : a;
      for (auto it = c.byStr.lower_bound(a); it != c.byStr.end() && it->first <= b;) it = c.byStr.erase(it);
      return {};
    }
    if (c.type->kind == CollType::Varray) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'DELETE'"));
    const qint64 a = keyOf(args[0]);
    const qint64 b = args.size() > 1 ? keyOf(args[1]) : a;
    for (auto it = c.byInt.lower_bound(a); it != c.byInt.end() && it->first <= b;) it = c.byInt.erase(it);
    return {};
  }
  refusePl(QStringLiteral("the collection method ") + m);
}

Value Interp::callSub(SubDecl* sd, Ex* e, Frame& f, Frame* parent) {
  if (depth_ > 500) raiseOra(6500, QStringLiteral("PL/SQL: storage error"));
  checkSub(sd, parent);
  Frame nf(sd->body.get(), parent, sd->unit ? sd->unit : f.unit);
  // the actuals: by position, then by name; defaults for the rest
  std::vector<Ex*> actual(sd->params.size(), nullptr);
  size_t pos = 0;
  for (Arg& a : e->args) {
    size_t k = pos;
    if (!a.name.isEmpty()) {
      for (k = 0; k < sd->params.size() && sd->params[k].name != a.name;) ++k;
    } else {
      ++pos;
    }
    if (k >= sd->params.size()) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(sd->name));
    actual[k] = a.e.get();
  }
  const QString df = host_.dateFormat();
  for (size_t k = 0; k < sd->params.size(); ++k) {
    const Param& p = sd->params[k];
    TypeSpec t = sd->body->vars[k]->type.spec;
    if (p.mode == 1) {
      nf.vals[k] = initialValue(t);
      continue;
    }
    Value v;
    if (actual[k]) v = eval(actual[k], f);
    else if (p.def) v = eval(p.def.get(), nf);
    else exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(sd->name));
    nf.vals[k] = assignTo(t, v, df);
  }
  for (size_t k = 0; k < sd->params.size(); ++k)
    if (sd->params[k].mode != 0 && !actual[k]) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(sd->name));
  Act act{nf.unit, sd->body->line};
  act.frame = &nf;
  acts_.push_back(&act);
  dbgAct_ = nullptr;
  ++depth_;
  Flow fl;
  try {
    fl = runBlock(sd->body.get(), nf, false);
    // break_return: the entrypoint is about to return
    if (dbg_ && (dbgFlags_ & 16) && host_.state().debugOn) debugStop(7, 0);
    if (sd->function && !(fl.kind == Flow::Return && fl.hasValue)) raiseOra(6503, QStringLiteral("PL/SQL: Function returned without value"));
  } catch (PlError& er) {
    --depth_;
    if (!er.compileTime) er.stack << lineOf(act);
    acts_.pop_back();
    throw;
  }
  --depth_;
  acts_.pop_back();
  // OUT and IN OUT values go back only when the call ends normally
  for (size_t k = 0; k < sd->params.size(); ++k)
    if (sd->params[k].mode != 0) store(actual[k], f, nf.vals[k]);
  if (sd->function) return assignTo(resolveType(sd->ret, parent), fl.value, df);
  return {};
}

Value Interp::nativeFunction(Ex* e, Frame& f) {
  const QString& n = e->res.text;
  std::vector<Value> a;
  for (auto& x : e->args) a.push_back(eval(x.e.get(), f));
  const QString df = host_.dateFormat();
  auto need = [&](size_t lo, size_t hi) {
    if (a.size() < lo || a.size() > hi) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(n));
  };
  if (n == QLatin1String("NVL")) { need(2, 2); return a[0].isNull() ? a[1] : a[0]; }
  if (n == QLatin1String("COALESCE")) { for (auto& v : a) if (!v.isNull()) return v; return {}; }
  if (n == QLatin1String("UPPER") || n == QLatin1String("LOWER")) {
    need(1, 1);
    if (a[0].isNull()) return {};
    const QString s = toText(a[0], df);
    return Value::str(n == QLatin1String("UPPER") ? s.toUpper() : s.toLower());
  }
  if (n == QLatin1String("LENGTH")) { need(1, 1); if (a[0].isNull()) return {}; return Value::integer(toText(a[0], df).size()); }
  if (n == QLatin1String("ABS")) { need(1, 1); if (a[0].isNull()) return {}; SimDecimal d = toNumber(a[0]); if (d.mant < 0) d.mant = -d.mant; return Value::num(d); }
  if (n == QLatin1String("MOD")) {
    need(2, 2);
    if (a[0].isNull() || a[1].isNull()) return {};
    const SimDecimal x = toNumber(a[0]), y = toNumber(a[1]);
    if (y.mant == 0) return Value::num(x);
    SimDecimal q = simDecimalDiv(x, y);
    while (q.scale > 0) { q.mant /= 10; --q.scale; }
    SimDecimal p = simDecimalMul(y, q);
    p.mant = -p.mant;
    return Value::num(simDecimalAdd(x, p));
  }
  if (n == QLatin1String("TO_NUMBER") && a.size() == 1) { if (a[0].isNull()) return {}; return Value::num(toNumber(a[0])); }
  if (n == QLatin1String("TO_CHAR") && a.size() == 1) { if (a[0].isNull()) return {}; return Value::str(toText(a[0], df)); }
  if (n == QLatin1String("SUBSTR") && a.size() >= 2 && a.size() <= 3) {
    for (auto& v : a) if (v.isNull()) return {};
    const QString s = toText(a[0], df);
    qint64 p = qint64(truncDecimal(toNumber(a[1])).mant);
    if (p == 0) p = 1;
    if (p < 0) p = s.size() + p + 1;
    if (p < 1 || p > s.size()) return {};
    if (a.size() == 3) {
      const qint64 l = qint64(truncDecimal(toNumber(a[2])).mant);
      if (l < 1) return {};
      return Value::str(s.mid(int(p - 1), int(l)));
    }
    return Value::str(s.mid(int(p - 1)));
  }
  // other forms: SQL evaluates them
  auto sq = std::make_unique<SqlText>();
  sq->text = QStringLiteral("SELECT ") + e->src + QStringLiteral(" FROM DUAL");
  sq->line = e->line;
  sq->col = e->col;
  compileSql(*sq, &f);
  e->viaSql = std::move(sq);
  const SqlResult res = runSql(*e->viaSql, f, 1);
  if (res.data.empty() || res.data[0].empty()) return {};
  return res.data[0][0];
}

Value Interp::callStdBuiltin(Ex* e, Frame& f, bool wantValue) {
  const QString& t = e->res.text;
  if (t == QLatin1String("STANDARD.RAISE_APPLICATION_ERROR")) {
    if (e->args.size() < 2 || e->args.size() > 3) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'"));
    const Value n = eval(e->args[0].e.get(), f);
    const Value m = eval(e->args[1].e.get(), f);
    const qint64 num = n.isNull() ? 0 : qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), n, {}).n.mant);
    if (num < -20999 || num > -20000) raiseOra(21000, QStringLiteral("error number argument to raise_application_error of %1 is out of range").arg(num));
    QString text = toText(m, host_.dateFormat());
    if (text.toUtf8().size() > 2048) text = QString::fromUtf8(text.toUtf8().left(2048));
    PlError er;
    er.code = int(-num);
    er.message = QStringLiteral("ORA-%1: %2").arg(-num).arg(text);
    throw er;
  }
  if (t.startsWith(QLatin1String("$EVENT."))) {
    // INSERTING, UPDATING, UPDATING('COLUMN'), DELETING in a trigger
    const QString ev = t.mid(7);
    const QString want = ev == QLatin1String("INSERTING") ? QStringLiteral("INSERT") : ev == QLatin1String("UPDATING") ? QStringLiteral("UPDATE") : QStringLiteral("DELETE");
    bool on = trig_ && trig_->event == want;
    if (!e->args.empty()) {
      if (ev != QLatin1String("UPDATING") || e->args.size() != 1) exprError(e, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(ev));
      const QString col = toText(eval(e->args[0].e.get(), f), host_.dateFormat()).toUpper();
      on = on && trig_->updateColumns.contains(col);
    }
    if (!wantValue) exprError(e, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(ev));
    return Value::boolean(on);
  }
  const int dot = int(t.indexOf(u'.'));
  std::vector<BuiltinArg> args;
  for (auto& a : e->args) {
    BuiltinArg b;
    b.name = a.name;
    Ex* x = a.e.get();
    // a variable may receive an OUT value; an element is only read (reading a missing one is NO_DATA_FOUND)
    if ((x->k == XK::Name && (x->res.kind == Resolved::Local || x->res.kind == Resolved::Global) && !x->call &&
         !(x->res.var && x->res.var->constant)) ||
        x->k == XK::Bind) {
      b.out = lvalue(x, f, b.outType);
      b.value = *b.out;
    } else {
      b.value = eval(x, f);
    }
    args.push_back(std::move(b));
  }
  bool isFunction = false;
  wantValue_ = wantValue;
  Value v;
  try {
    v = callBuiltin(*this, t.left(dot), t.mid(dot + 1), args, isFunction);
  } catch (PlError& er) {
    // the package's own check of the arguments is the compiler's: at the call's place
    static const QString unplaced = QStringLiteral("ORA-06550: line 1, column 7:\n");
    if (er.code == 6550 && er.message.startsWith(unplaced)) {
      er.message = QStringLiteral("ORA-06550: line %1, column %2:\n").arg(e->line).arg(e->col) + er.message.mid(unplaced.size());
      er.compileTime = true;
    }
    throw;
  }
  if (wantValue && !isFunction) exprError(e, QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(t.mid(dot + 1)));
  if (!wantValue && isFunction) exprError(e, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(t.mid(dot + 1)));
  return v;
}

}  // namespace kx::db::sim::pl
