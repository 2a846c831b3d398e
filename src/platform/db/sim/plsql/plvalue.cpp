/*
 * Holds the value rules of the PL/SQL runtime: deep copies of nested values, ORA errors thrown as
 * PlError, conversion to number, boolean and text, date formatting and parsing against an
 * Oracle-style format model, fitting a value to a declared type, comparing two values, and
 * building a type's starting value. Dates are milliseconds since the epoch read as naive UTC.
 * formatDate and parseDate walk the same element list from dateElements, so both accept the same
 * models. assignTo uses initialValue for records and collections and recurses into record fields.
 * compareValues passes interval-tagged text to the SQL layer's interval helpers.
 */
#include "platform/db/sim/plsql/plvalue.h"
#include "platform/db/sim/sql/interval.h"
#include <QDateTime>


namespace kx::db::sim::pl {

// Copies the value, then replaces the shared record and collection with fresh copies and
// deep-copies each field or element recursively. Changes made through the result therefore never
// reach the original's nested values.
Value Value::deep() const {
  Value v = *this;
  if (rec) {
    v.rec = std::make_shared<Record>(*rec);
    for (auto& f : v.rec->fields) f = f.deep();
  }
  if (coll) {
    v.coll = std::make_shared<Collection>(*coll);
    for (auto& e : v.coll->byInt) e.second = e.second.deep();
    for (auto& e : v.coll->byStr) e.second = e.second.deep();
  }
  return v;
}

// Pads the code to five digits, e.g. 1426 becomes "ORA-01426: numeric overflow", and throws.
// Callers rely on it never returning.
void raiseOra(int code, const QString& text) {
  PlError e;
  e.code = code;
  e.message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
  throw e;
}

// All numeric or value errors share ORA-06502. An empty detail, as assignTo passes for NOT NULL
// and range checks, still leaves the prefix and colon.
void valueError(const QString& detail) {
  raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error: ") + detail);
}

// Raised as ORA-03001 for constructs the runtime declines to run, naming the construct in the
// message.
void refusePl(const QString& construct) {
  raiseOra(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(construct));
}

QString numberText(const SimDecimal& d) { return simDecimalText(d, true); }

// Numbers pass through. Text is trimmed before parsing, so ' 12 ' gives 12 while '12a' raises
// ORA-06502. A boolean is a type error, and any other kind, null included, is a conversion error.
SimDecimal toNumber(const Value& v) {
  switch (v.k) {
    case Value::Num: return v.n;
    case Value::Str: {
      SimDecimal d;
      if (!simDecimalParse(v.s.trimmed(), d)) valueError(QStringLiteral("character to number conversion error"));
      return d;
    }
    case Value::Bool: raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    default: valueError(QStringLiteral("character to number conversion error"));
  }
}

// Only a boolean converts; null and every other kind raise PLS-00382.
bool toBool(const Value& v) {
  if (v.k == Value::Bool) return v.b;
  raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
}

namespace {

// Index 0 is January; formatDate and parseDate's MON element both index by month minus one.
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Reading the milliseconds as UTC keeps any local zone offset out of the formatted fields.
QDateTime naive(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// The format model split into its elements: ("DD", "-", "MON", ...).
QStringList dateElements(const QString& format) {
  // Longer elements precede their prefixes (HH24 and HH12 before HH, MONTH before MON, RRRR before
  // RR) because the first match wins. For example, "DD-MON-YYYY HH24:MI" splits into DD, -, MON,
  // -, YYYY, space, HH24, :, MI.
  static const char* const els[] = {"YYYY", "HH24", "HH12", "MONTH", "MON", "DAY", "RRRR", "RR", "YY", "MM", "DD", "HH", "MI", "SS", "AM", "PM", "DY"};
  QStringList out;
  const QString up = format.toUpper();
  int i = 0;
  while (i < up.size()) {
    bool hit = false;
    for (const char* e : els) {
      const QLatin1String el(e);
      // Matching on the uppercased copy makes the model case-insensitive, and elements are stored
      // in their uppercase form.
      if (up.mid(i, el.size()) == el) { out << el; i += int(el.size()); hit = true; break; }
    }
    if (hit) continue;
    // A quoted literal runs to the next quote and keeps its quotes and original case. An
    // unterminated quote takes the rest of the model.
    if (up[i] == u'"') {
      const int j = up.indexOf(u'"', i + 1);
      const int end = j < 0 ? int(up.size()) : j + 1;
      out << format.mid(i, end - i);
      i = end;
      continue;
    }
    // Anything else (punctuation, spaces or unknown letters) becomes a one-character element taken
    // from the original model.
    out << format.mid(i, 1);
    ++i;
  }
  return out;
}

}  // namespace

// RR and YY print the year modulo 100, and HH and HH12 map hour 0 to 12 and 13 to 1. AM and PM
// both print the time's meridian rather than the element. Month and day names raise ORA-03001, and
// unknown elements are copied as they stand.
QString formatDate(qint64 ms, const QString& format) {
  const QDateTime dt = naive(ms);
  const QDate d = dt.date();
  const QTime t = dt.time();
  QString out;
  for (const QString& el : dateElements(format)) {
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR")) out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    else if (el == QLatin1String("RR") || el == QLatin1String("YY")) out += two(d.year() % 100);
    else if (el == QLatin1String("MM")) out += two(d.month());
    else if (el == QLatin1String("MON")) out += QLatin1String(kMonths[d.month() - 1]);
    else if (el == QLatin1String("DD")) out += two(d.day());
    else if (el == QLatin1String("HH24")) out += two(t.hour());
    else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
    else if (el == QLatin1String("MI")) out += two(t.minute());
    else if (el == QLatin1String("SS")) out += two(t.second());
    else if (el == QLatin1String("AM") || el == QLatin1String("PM")) out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    else if (el.startsWith(u'"')) out += el.mid(1, el.size() - 2);
    else if (el == QLatin1String("MONTH") || el == QLatin1String("DAY") || el == QLatin1String("DY")) refusePl(QStringLiteral("the date format element ") + el);
    else out += el;
  }
  return out;
}

// Returns false with the ORA code in *error (when error is given) at the first mismatch, and
// writes ms only on success. Fields default to year 1, January, day 1 and midnight, so a model
// without a year yields year 1.
bool parseDate(const QString& text, const QString& format, qint64& ms, int* error) {
  int y = 1, mo = 1, dd = 1, h = 0, mi = 0, s = 0;
  bool pm = false, ampm = false;
  int i = 0;
  const QString up = text.toUpper();
  auto fail = [error](int code) {
    if (error) *error = code;
    return false;
  };
  // a number where the model wants one: a letter there is ORA-01858, the
  // input ending first ORA-01840
  auto digits = [&](int maxLen, int& out) {
    int n = 0, k = 0;
    // Reads greedily up to maxLen digits and stops at the first non-digit. For example, "0512"
    // against MMDD reads 05, then 12.
    while (i < up.size() && k < maxLen && up[i].isDigit()) { n = n * 10 + up[i].digitValue(); ++i; ++k; }
    out = n;
    if (k > 0) return true;
    return fail(i < up.size() ? 1858 : 1840);
  };
  for (const QString& el : dateElements(format)) {
    if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR")) { if (!digits(4, y)) return false; }
    else if (el == QLatin1String("RR") || el == QLatin1String("YY")) {
      // at marks where the year starts, so the digit count decides whether a century is added; a
      // four-digit year is kept as written.
      const int at = i;
      if (!digits(4, y)) return false;
      // RR: two digits go to the century nearest the current year, as Oracle's RR does for 2000-2049
      if (i - at <= 2) y += el == QLatin1String("RR") ? (y < 50 ? 2000 : 1900) : QDate::currentDate().year() / 100 * 100;
    } else if (el == QLatin1String("MM")) {
      if (!digits(2, mo)) return false;
      if (mo < 1 || mo > 12) return fail(1843);
    } else if (el == QLatin1String("MON")) {
      int m = 0;
      // Compares the next three input letters with each abbreviation. Any letters after those
      // three are left for the following elements.
      for (int k = 0; k < 12; ++k) if (up.mid(i, 3) == QLatin1String(kMonths[k])) m = k + 1;
      if (!m) return fail(i < up.size() ? 1843 : 1840);
      mo = m;
      i += 3;
    } else if (el == QLatin1String("DD")) {
      if (!digits(2, dd)) return false;
      if (dd < 1 || dd > 31) return fail(1847);
    } else if (el == QLatin1String("HH24")) {
      if (!digits(2, h)) return false;
      if (h > 23) return fail(1850);
    } else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) {
      if (!digits(2, h)) return false;
      if (h < 1 || h > 12) return fail(1849);
    } else if (el == QLatin1String("MI")) {
      if (!digits(2, mi)) return false;
      if (mi > 59) return fail(1851);
    } else if (el == QLatin1String("SS")) {
      if (!digits(2, s)) return false;
      if (s > 59) return fail(1852);
    }
    else if (el == QLatin1String("AM") || el == QLatin1String("PM")) { ampm = true; pm = up.mid(i, 2) == QLatin1String("PM"); i += 2; }
    else if (el.startsWith(u'"')) i += int(el.size()) - 2;
    else {
      // separators: any punctuation matches any punctuation, as Oracle is lenient here
      if (i < up.size() && !up[i].isLetterOrNumber()) ++i;
    }
  }
  while (i < up.size() && up[i].isSpace()) ++i;
  // Trailing spaces were skipped above; any other leftover input gives ORA-01830.
  if (i != up.size()) return fail(1830);
  // Twelve-hour times: 12 AM becomes 0, 12 PM stays 12, and 03 PM becomes 15. Without an AM/PM
  // element, an HH value stays as read.
  if (ampm) h = h % 12 + (pm ? 12 : 0);
  const QDate d(y, mo, dd);
  const QTime t(h, mi, s);
  // QDate rejects days past the month's end, such as 31 April or 29 February in a non-leap year,
  // which the earlier 1..31 check lets through.
  if (!d.isValid()) return fail(1839);
  if (!t.isValid()) return fail(1861);
  ms = QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch();
  return true;
}

// Message texts for the codes parseDate reports. Any other code maps to the generic mismatch text.
QString dateErrorText(int code) {
  switch (code) {
    case 1830: return QStringLiteral("date format picture ends before converting entire input string");
    case 1839: return QStringLiteral("date not valid for month specified");
    case 1840: return QStringLiteral("input value not long enough for date format");
    case 1843: return QStringLiteral("not a valid month");
    case 1847: return QStringLiteral("day of month must be between 1 and last day of month");
    case 1849: return QStringLiteral("hour must be between 1 and 12");
    case 1850: return QStringLiteral("hour must be between 0 and 23");
    case 1851: return QStringLiteral("minutes must be between 0 and 59");
    case 1852: return QStringLiteral("seconds must be between 0 and 59");
    case 1858: return QStringLiteral("a non-numeric character was found where a numeric was expected");
    default: return QStringLiteral("literal does not match format string");
  }
}

// Null gives an empty string, matching assignTo's treatment of empty text as null. Dates use the
// given format, bytes print as uppercase hex, and booleans and other kinds are refused.
QString toText(const Value& v, const QString& dateFormat) {
  switch (v.k) {
    case Value::Null: return {};
    case Value::Num: return numberText(v.n);
    case Value::Str: return v.s;
    case Value::Date: return formatDate(v.ms, dateFormat);
    case Value::Bytes: return QString::fromLatin1(v.raw.toHex().toUpper());
    case Value::Bool: raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '||'"));
    default: raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call"));
  }
}

namespace {

int utf8Len(const QString& s) { return int(s.toUtf8().size()); }

// NUMBER(p,s): rounded to s places, then no more than p-s digits before the point.
SimDecimal constrainNumber(const SimDecimal& in, int prec, int scale) {
  SimDecimal d = in;
  // A precision of -1 means unconstrained. A negative scale is read as 0 when a precision is given
  // and as -1, meaning no rounding, otherwise.
  if (scale < 0) scale = prec >= 0 ? 0 : -1;
  if (scale >= 0 && d.scale > scale) {
    // round half away from zero to `scale` places
    __int128 div = 1;
    // For example, mant 12345 at scale 3 (12.345) to scale 2 gives div 10, q 1234 and r 5. Since
    // 10 >= 10, q becomes 1235, giving 12.35; -12.345 likewise gives -12.35.
    for (int i = 0; i < d.scale - scale; ++i) div *= 10;
    __int128 q = d.mant / div, r = d.mant % div;
    if (r < 0) r = -r;
    if (r * 2 >= div) q += d.mant < 0 ? -1 : 1;
    d.mant = q;
    d.scale = scale;
  }
  // NUMBER(5,2) leaves three integer digits, so 999.99 fits and 1000 raises ORA-06502.
  if (prec > 0 && simDecimalIntDigits(d) > prec - std::max(0, scale))
    valueError(QStringLiteral("number precision too large"));
  return d;
}

}  // namespace

// Converts v for storage in a variable of type t, raising the error Oracle gives on failure. Empty
// text counts as null, and a null into a record or collection yields the type's initial value.
Value assignTo(const TypeSpec& t, const Value& v, const QString& dateFormat) {
  if (v.k == Value::Null || (v.k == Value::Str && v.s.isEmpty())) {
    if (t.notNull) valueError(QString());   // NOT NULL: Oracle reports a bare ORA-06502
    if (t.b == TypeSpec::Record || t.b == TypeSpec::Collection) return initialValue(t);
    return {};
  }
  switch (t.b) {
    // Deep-copied so the target holds its own nested values.
    case TypeSpec::Any: return v.deep();
    case TypeSpec::Number: {
      SimDecimal d = toNumber(v);
      if (t.prec >= 0 || t.scale >= 0) d = constrainNumber(d, t.prec, t.scale);
      return Value::num(d);
    }
    case TypeSpec::PlsInt: {
      // Rounds to an integer first, so 2.5 becomes 3 and -2.5 becomes -3, then checks the 32-bit
      // range. POSITIVE rejects values below 1 and NATURAL values below 0.
      SimDecimal d = constrainNumber(toNumber(v), -1, 0);
      if (d.mant > 2147483647 || d.mant < -2147483648LL) raiseOra(1426, QStringLiteral("numeric overflow"));
      if ((t.positive && d.mant < 1) || (t.natural && d.mant < 0)) valueError(QString());
      return Value::num(d);
    }
    case TypeSpec::Varchar2: case TypeSpec::Char: case TypeSpec::Clob: {
      if (v.k == Value::Bool) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      QString s = toText(v, dateFormat);
      if (t.len > 0 && t.b != TypeSpec::Clob) {
        // Length is checked in characters and again as UTF-8 bytes against four times the declared
        // length. CHAR values are then blank-padded, so 'ab' into CHAR(4) becomes 'ab  '. CLOB
        // skips the length check.
        if (s.size() > t.len || utf8Len(s) > t.len * 4) valueError(QStringLiteral("character string buffer too small"));
        if (t.b == TypeSpec::Char && s.size() < t.len) s += QString(t.len - s.size(), u' ');
      }
      return Value::str(s);
    }
    case TypeSpec::Date: case TypeSpec::Timestamp: {
      const bool stamp = t.b == TypeSpec::Timestamp;
      // Moving between DATE and TIMESTAMP only switches the stamp flag; the milliseconds are kept.
      if (v.k == Value::Date) {
        if (v.stamp == stamp) return v;
        Value r = v;
        r.stamp = stamp;
        return r;
      }
      if (v.k == Value::Str) {
        qint64 ms = 0;
        int code = 1861;
        if (!parseDate(v.s.trimmed(), dateFormat, ms, &code)) raiseOra(code, dateErrorText(code));
        return stamp ? Value::timestamp(ms) : Value::date(ms);
      }
      raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    case TypeSpec::Boolean:
      if (v.k != Value::Bool) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      return v;
    case TypeSpec::IntervalYM: case TypeSpec::IntervalDS: {
      // written again with the declared precisions; text must be an interval of the kind
      sql::IntervalValue iv;
      if (v.k != Value::Str) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      if (!sql::intervalFromText(v.s.trimmed(), iv)) raiseOra(1867, QStringLiteral("the interval is invalid"));
      if (iv.yearMonth != (t.b == TypeSpec::IntervalYM)) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      // asFetched keeps the text as given, skipping the precision checks and rewriting below.
      if (t.asFetched) return Value::ofInterval(v.s.trimmed());
      // Leading precision defaults to 2. The leading field is whole years from months or whole
      // days from seconds, so three leading digits raise ORA-01873, while a zero leading field
      // always fits.
      const int lead = t.prec >= 0 ? t.prec : 2;
      const qint64 leading = iv.yearMonth ? std::llabs(iv.months) / 12 : std::llabs(iv.seconds) / 86400;
      if (QString::number(leading).size() > lead && leading != 0) raiseOra(1873, QStringLiteral("the leading precision of the interval is too small"));
      iv.lead = lead;
      if (!iv.yearMonth) {
        // Fractional digits default to 6, and step is 10^(9-frac) nanoseconds. With frac 2 the
        // step is 10^7, so 125000000 ns rounds to 130000000. A round-up reaching a full second
        // carries into seconds, and the sign goes on both parts.
        iv.frac = t.scale >= 0 ? t.scale : 6;
        qint64 step = 1;
        for (int k = iv.frac; k < 9; ++k) step *= 10;
        const qint64 sign = iv.seconds < 0 || iv.nanos < 0 ? -1 : 1;
        qint64 n = (std::llabs(iv.nanos) + step / 2) / step * step;
        qint64 secs = std::llabs(iv.seconds);
        if (n >= 1000000000) { n -= 1000000000; ++secs; }
        iv.seconds = sign * secs;
        iv.nanos = sign * n;
      }
      return Value::ofInterval(sql::intervalText(iv));
    }
    case TypeSpec::Raw: {
      if (v.k == Value::Bytes) return v;
      Value r;
      r.k = Value::Bytes;
      // Non-byte values are turned into text and decoded as hex, so 'ff01' gives the bytes 0xFF
      // 0x01.
      r.raw = QByteArray::fromHex(toText(v, dateFormat).toLatin1());
      return r;
    }
    case TypeSpec::Record:
      if (v.k != Value::Rec) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      {
        // a record of another type with the same fields in order takes the values
        Value out = initialValue(t);
        // Field counts must match, and each field converts by position to the target field's type,
        // so field names play no part.
        if (v.rec->fields.size() != out.rec->fields.size()) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        for (size_t i = 0; i < out.rec->fields.size(); ++i) out.rec->fields[i] = assignTo(t.rec->types[i], v.rec->fields[i], dateFormat);
        return out;
      }
    case TypeSpec::Collection:
      if (v.k != Value::Coll) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      // Copied deeply whatever the declared collection type, so the target never shares elements
      // with the source.
      return v.deep();
    case TypeSpec::RefCursor:
      // a cursor variable takes another's pointer: both then name one work area
      if (v.k != Value::Cur) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
      return v;
  }
  // Reached only for type kinds the switch does not list; a cursor value is refused there, and
  // anything else is returned unchanged.
  if (v.k == Value::Cur) raiseOra(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
  return v;
}

namespace {

// An interval with another interval, or with text converted to the
// interval's type. Only the text an interval is shown as converts exactly
// here; other text is refused by name.
int compareWithInterval(const Value& a, const Value& b) {
  sql::IntervalValue x, y;
  // Both sides are parsed up front. When both are intervals, a parse failure raises ORA-01867 and
  // a year-month against day-second mix is a type error. When one side is plain text, either
  // problem is refused as unsupported.
  const bool ok = sql::intervalFromText(a.s, x) && sql::intervalFromText(b.s, y);
  if (a.interval && b.interval) {
    if (!ok) raiseOra(1867, QStringLiteral("the interval is invalid"));
    if (x.yearMonth != y.yearMonth) raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '='"));
    return sql::compareIntervals(x, y);
  }
  if (!ok || x.yearMonth != y.yearMonth) refusePl(QStringLiteral("comparison of an interval with text not in the interval's own form"));
  return sql::compareIntervals(x, y);
}

}  // namespace

// Returns -1, 0 or 1. A number on either side forces numeric comparison, so '10' against 9
// compares 10 with 9, and non-numeric text raises ORA-06502. Dates compare by milliseconds,
// booleans put FALSE before TRUE, and bytes compare bytewise.
int compareValues(const Value& a, const Value& b, bool blankPadded) {
  if (a.k == Value::Num || b.k == Value::Num) {
    if (a.k == Value::Date || b.k == Value::Date) raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '='"));
    return simDecimalCompare(toNumber(a), toNumber(b));
  }
  if (a.k == Value::Date && b.k == Value::Date) return a.ms < b.ms ? -1 : a.ms > b.ms ? 1 : 0;
  if (a.k == Value::Bool && b.k == Value::Bool) return int(a.b) - int(b.b);
  if (a.k == Value::Bytes && b.k == Value::Bytes) return a.raw < b.raw ? -1 : a.raw == b.raw ? 0 : 1;
  if (a.k == Value::Str && b.k == Value::Str) {
    // intervals by their length; character values as text, whatever they hold
    if (a.interval || b.interval) return compareWithInterval(a, b);
    // Padding the shorter side with spaces makes 'ab' equal 'ab  '. Without padding, the longer
    // string with trailing spaces compares greater.
    if (blankPadded) {
      QString x = a.s, y = b.s;
      const auto n = std::max(x.size(), y.size());
      x = x.leftJustified(n, u' ');
      y = y.leftJustified(n, u' ');
      return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;
    }
    const int c = a.s.compare(b.s);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Any other pairing, such as text with a date or two nulls, raises PLS-00306.
  raiseOra(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '='"));
}

// Records are built recursively from each field type's initial value, so nested records exist
// while scalar fields start null. An associative array gets an empty typed collection. Other
// collections get a collection value with no body, which stands for atomic null.
Value initialValue(const TypeSpec& t) {
  if (t.b == TypeSpec::Record && t.rec) {
    Value v;
    v.k = Value::Rec;
    v.rec = std::make_shared<Record>();
    v.rec->type = t.rec;
    for (const auto& ft : t.rec->types) v.rec->fields.push_back(initialValue(ft));
    return v;
  }
  if (t.b == TypeSpec::Collection && t.coll && t.coll->kind == CollType::Assoc) {
    // an associative array starts empty; nested tables and varrays start atomically null
    Value v;
    v.k = Value::Coll;
    v.coll = std::make_shared<Collection>();
    v.coll->type = t.coll;
    return v;
  }
  if (t.b == TypeSpec::Collection) {
    Value v;
    v.k = Value::Coll;
    return v;
  }
  return {};
}

}  // namespace kx::db::sim::pl
