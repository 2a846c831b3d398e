#include "platform/db/sim/sql/interval.h"
#include <QRegularExpression>
#include <cstdlib>

namespace kx::db::sim::sql {

namespace {

enum Field { Year, Month, Day, Hour, Minute, Second, NoField };

Field intervalField(const QString& w) {
  if (w == QLatin1String("YEAR")) return Year;
  if (w == QLatin1String("MONTH")) return Month;
  if (w == QLatin1String("DAY")) return Day;
  if (w == QLatin1String("HOUR")) return Hour;
  if (w == QLatin1String("MINUTE")) return Minute;
  if (w == QLatin1String("SECOND")) return Second;
  return NoField;
}

bool fail(int& code, QString& text, int c, const char* t) {
  code = c;
  text = QString::fromLatin1(t);
  return false;
}

// "(n)" or "(n, m)" at words[i]: the numbers read, -1 where absent
int precisions(const QStringList& w, int i, int& first, int& second) {
  first = second = -1;
  if (w.value(i) != QLatin1String("(")) return 0;
  bool ok = false;
  first = w.value(i + 1).toInt(&ok);
  if (!ok) return -1;
  if (w.value(i + 2) == QLatin1String(")")) return 3;
  if (w.value(i + 2) != QLatin1String(",")) return -1;
  second = w.value(i + 3).toInt(&ok);
  if (!ok || w.value(i + 4) != QLatin1String(")")) return -1;
  return 5;
}

int digitsOf(qint64 n) {
  int d = 1;
  for (n = std::llabs(n); n >= 10; n /= 10) ++d;
  return d;
}

}  // namespace

bool parseIntervalLiteral(const QString& textIn, const QStringList& w, int& used, IntervalValue& out, int& code, QString& msg) {
  // the qualifier: leading field [(precision[, fraction])] [TO trailing field [(fraction)]]
  int i = 0;
  const Field lead = intervalField(w.value(i++));
  if (lead == NoField) return fail(code, msg, 30089, "missing or invalid <datetime field>");
  int leadPrec = -1, fracPrec = -1, p2 = -1;
  int n = precisions(w, i, leadPrec, p2);
  if (n < 0) return fail(code, msg, 30089, "missing or invalid <datetime field>");
  i += n;
  if (p2 >= 0) {
    if (lead != Second) return fail(code, msg, 907, "missing right parenthesis");
    fracPrec = p2;
  }
  Field trail = lead;
  if (w.value(i) == QLatin1String("TO")) {
    trail = intervalField(w.value(i + 1));
    if (trail == NoField) return fail(code, msg, 30089, "missing or invalid <datetime field>");
    i += 2;
    int f = -1;
    n = precisions(w, i, f, p2);
    if (n < 0 || p2 >= 0 || (n > 0 && trail != Second)) return fail(code, msg, 907, "missing right parenthesis");
    i += n;
    if (f >= 0) fracPrec = f;
    // the trailing field is less significant, and of the same kind
    if (trail <= lead || (lead <= Month) != (trail <= Month)) return fail(code, msg, 30089, "missing or invalid <datetime field>");
  }
  for (int p : {leadPrec, fracPrec})
    if (p > 9) return fail(code, msg, 30088, "datetime/interval precision is out of range");
  used = i;
  if (leadPrec < 0) leadPrec = 2;
  if (fracPrec < 0) fracPrec = 6;

  // the text: a sign, then the fields the qualifier names
  QString t = textIn.trimmed();
  bool neg = false;
  if (t.startsWith(u'-') || t.startsWith(u'+')) {
    neg = t.startsWith(u'-');
    t = t.mid(1);
  }
  out = IntervalValue();
  if (lead <= Month) {
    static const QRegularExpression ym(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
    const auto m = ym.match(t);
    if (!m.hasMatch() || m.hasCaptured(2) != (trail == Month && lead == Year)) return fail(code, msg, 1867, "the interval is invalid");
    if (m.captured(1).size() > 18) return fail(code, msg, 1873, "the leading precision of the interval is too small");
    if (m.captured(2).size() > 9) return fail(code, msg, 1867, "the interval is invalid");
    const qint64 first = m.captured(1).toLongLong();
    if (digitsOf(first) > leadPrec) return fail(code, msg, 1873, "the leading precision of the interval is too small");
    qint64 months = lead == Year ? first * 12 : first;
    if (m.hasCaptured(2)) {
      const qint64 mo = m.captured(2).toLongLong();
      if (mo > 11) return fail(code, msg, 1843, "not a valid month");
      months += mo;
    }
    out.yearMonth = true;
    out.months = neg ? -months : months;
    out.lead = lead == Year ? leadPrec : std::max(2, digitsOf(months / 12));
    out.frac = 0;
    return true;
  }
  // DAY TO SECOND: the text's parts from the leading field on
  QString pattern;
  switch (lead) {
    case Day: pattern = QStringLiteral("(\\d+)"); break;
    case Hour: pattern = QStringLiteral("(\\d+)"); break;
    case Minute: pattern = QStringLiteral("(\\d+)"); break;
    default: pattern = QStringLiteral("(\\d+)(?:\\.(\\d*))?"); break;
  }
  static const char* const after[] = {"", "", "", " (\\d+)", ":(\\d+)", ":(\\d+)(?:\\.(\\d*))?"};
  for (int f = lead + 1; f <= trail; ++f) pattern += QLatin1String(after[f]);
  const auto m = QRegularExpression(u'^' + pattern + u'$').match(t);
  if (!m.hasMatch()) return fail(code, msg, 1867, "the interval is invalid");
  for (int k = 2; k <= m.lastCapturedIndex(); ++k)
    if (m.captured(k).size() > 9) return fail(code, msg, 1867, "the interval is invalid");
  int cap = 1;
  const QString leadText = m.captured(cap++);
  if (leadText.size() > 18) return fail(code, msg, 1873, "the leading precision of the interval is too small");
  const qint64 leadValue = leadText.toLongLong();
  if (digitsOf(leadValue) > leadPrec) return fail(code, msg, 1873, "the leading precision of the interval is too small");
  static const qint64 unit[] = {0, 0, 86400, 3600, 60, 1};
  qint64 secs = leadValue * unit[lead];
  QString fraction;
  if (lead == Second) fraction = m.captured(cap++);
  for (int f = lead + 1; f <= trail; ++f) {
    const qint64 v = m.captured(cap++).toLongLong();
    if (f == Hour && v > 23) return fail(code, msg, 1850, "hour must be between 0 and 23");
    if (f == Minute && v > 59) return fail(code, msg, 1851, "minutes must be between 0 and 59");
    if (f == Second && v > 59) return fail(code, msg, 1852, "seconds must be between 0 and 59");
    secs += v * unit[f];
    if (f == Second) fraction = m.captured(cap++);
  }
  // the fraction rounded to the fractional precision
  qint64 nanos = QString(fraction + QStringLiteral("000000000")).left(9).toLongLong();
  if (trail == Second) {
    qint64 step = 1;
    for (int k = fracPrec; k < 9; ++k) step *= 10;
    nanos = (nanos + step / 2) / step * step;
    if (nanos >= 1000000000) { nanos -= 1000000000; ++secs; }
  } else {
    fracPrec = 0;
  }
  out.seconds = neg ? -secs : secs;
  out.nanos = neg ? -nanos : nanos;
  out.lead = lead == Day ? leadPrec : std::max(2, digitsOf(secs / 86400));
  out.frac = fracPrec;
  return true;
}

QString intervalText(const IntervalValue& v) {
  if (v.yearMonth) {
    const qint64 a = std::llabs(v.months);
    return QStringLiteral("%1%2-%3").arg(QChar(v.months < 0 ? u'-' : u'+')).arg(a / 12, std::max(v.lead, digitsOf(a / 12)), 10, QLatin1Char('0')).arg(a % 12, 2, 10, QLatin1Char('0'));
  }
  const bool neg = v.seconds < 0 || v.nanos < 0;
  const qint64 s = std::llabs(v.seconds);
  QString out = QStringLiteral("%1%2 %3:%4:%5")
                    .arg(QChar(neg ? u'-' : u'+'))
                    .arg(s / 86400, std::max(v.lead, digitsOf(s / 86400)), 10, QLatin1Char('0'))
                    .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
                    .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(s % 60, 2, 10, QLatin1Char('0'));
  if (v.frac > 0) out += u'.' + QStringLiteral("%1").arg(std::llabs(v.nanos), 9, 10, QLatin1Char('0')).left(v.frac);
  return out;
}

QString intervalTypeText(const IntervalValue& v) {
  return v.yearMonth ? QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(v.lead)
                     : QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(v.lead).arg(v.frac);
}

bool intervalFromText(const QString& text, IntervalValue& out) {
  if (text.size() < 4 || (text[0] != u'+' && text[0] != u'-')) return false;
  static const QRegularExpression ds(QStringLiteral("^([+-])(\\d{1,9}) (\\d\\d):(\\d\\d):(\\d\\d)(?:\\.(\\d{1,9}))?$"));
  static const QRegularExpression ym(QStringLiteral("^([+-])(\\d{1,9})-(\\d\\d)$"));
  const bool neg = text[0] == u'-';
  if (const auto m = ym.match(text); m.hasMatch()) {
    out = IntervalValue();
    out.yearMonth = true;
    out.months = m.captured(2).toLongLong() * 12 + m.captured(3).toLongLong();
    if (neg) out.months = -out.months;
    out.lead = int(m.captured(2).size());
    out.frac = 0;
    return true;
  }
  const auto m = ds.match(text);
  if (!m.hasMatch()) return false;
  out = IntervalValue();
  out.seconds = m.captured(2).toLongLong() * 86400 + m.captured(3).toLongLong() * 3600 + m.captured(4).toLongLong() * 60 + m.captured(5).toLongLong();
  out.nanos = QString(m.captured(6) + QStringLiteral("000000000")).left(9).toLongLong();
  if (neg) { out.seconds = -out.seconds; out.nanos = -out.nanos; }
  out.lead = int(m.captured(2).size());
  out.frac = int(m.captured(6).size());
  return true;
}

bool addInterval(const QDateTime& at, qint64 atNanos, const IntervalValue& v, bool subtract, QDateTime& out, qint64& outNanos, int& code, QString& msg) {
  if (v.yearMonth) {
    const qint64 months = subtract ? -v.months : v.months;
    const QDate d = at.date();
    const qint64 total = qint64(d.year()) * 12 + (d.month() - 1) + months;
    const int y = int(total >= 0 ? total / 12 : -((-total + 11) / 12));
    const int mo = int(total - qint64(y) * 12) + 1;
    if (y < -4712 || y > 9999 || y == 0) return fail(code, msg, 1841, "(full) year must be between -4713 and +9999, and not be 0");
    // Oracle does not move to the month's last day: a day the month lacks is an error
    if (d.day() > QDate(y, mo, 1).daysInMonth()) return fail(code, msg, 1839, "date not valid for month specified");
    out = QDateTime(QDate(y, mo, d.day()), at.time(), at.timeSpec());
    outNanos = atNanos;
    return true;
  }
  qint64 secs = subtract ? -v.seconds : v.seconds;
  qint64 nanos = atNanos + (subtract ? -v.nanos : v.nanos);
  while (nanos < 0) { nanos += 1000000000; --secs; }
  while (nanos >= 1000000000) { nanos -= 1000000000; ++secs; }
  out = at.addSecs(secs);
  outNanos = nanos;
  if (!out.isValid() || out.date().year() < -4712 || out.date().year() > 9999)
    return fail(code, msg, 1841, "(full) year must be between -4713 and +9999, and not be 0");
  return true;
}

IntervalValue combineIntervals(const IntervalValue& a, const IntervalValue& b, bool subtract) {
  IntervalValue r;
  r.yearMonth = a.yearMonth;
  r.lead = 9;
  r.frac = r.yearMonth ? 0 : 9;
  if (r.yearMonth) {
    r.months = subtract ? a.months - b.months : a.months + b.months;
    return r;
  }
  // seconds and nanoseconds of the result carry one sign
  const __int128 total = (__int128(a.seconds) * 1000000000 + a.nanos) + (subtract ? -1 : 1) * (__int128(b.seconds) * 1000000000 + b.nanos);
  r.seconds = qint64(total / 1000000000);
  r.nanos = qint64(total % 1000000000);
  return r;
}

namespace {

using u128 = unsigned __int128;

// An unsigned 256-bit number as two halves: enough for a count of
// nanoseconds times a 38-digit mantissa.
struct Wide {
  u128 hi = 0, lo = 0;
};

Wide wideMul(u128 a, u128 b) {
  const u128 mask = ~u128(0) >> 64;
  const u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
  const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
  Wide w;
  w.lo = (p00 & mask) | (mid << 64);
  w.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return w;
}

void wideAdd(Wide& w, u128 v) {
  const u128 lo = w.lo + v;
  if (lo < w.lo) ++w.hi;
  w.lo = lo;
}

// floor(w / d) when it fits 128 bits; false otherwise (d > 0)
bool wideDiv(const Wide& w, u128 d, u128& q) {
  if (w.hi >= d) return false;
  u128 rem = w.hi;
  q = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool carry = rem >> 127;
    rem = (rem << 1) | ((w.lo >> bit) & 1);
    q <<= 1;
    if (carry || rem >= d) {
      rem -= d;
      q |= 1;
    }
  }
  return true;
}

u128 pow10u(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// round-half-away or truncate(|a| * b / c), for non-negative a, b and c > 0
bool mulDiv(u128 a, u128 b, u128 c, bool round, u128& out) {
  Wide w = wideMul(a, b);
  if (round) wideAdd(w, c / 2);
  return wideDiv(w, c, out);
}

}  // namespace

bool scaleInterval(const IntervalValue& v, const SimDecimal& factor, bool divide, IntervalValue& out) {
  IntervalValue r;
  r.yearMonth = v.yearMonth;
  r.lead = 9;
  r.frac = r.yearMonth ? 0 : 9;
  // the value in its unit (months or nanoseconds) times mant / 10^scale, or divided by it
  const __int128 value = v.yearMonth ? __int128(v.months) : __int128(v.seconds) * 1000000000 + v.nanos;
  const bool negative = (value < 0) != (factor.mant < 0);
  const u128 a = u128(value < 0 ? -value : value);
  const u128 m = u128(factor.mant < 0 ? -factor.mant : factor.mant);
  if (divide && m == 0) return false;
  const bool round = !v.yearMonth;
  const int scale = factor.scale;
  u128 mag = 0;
  bool ok = true;
  if (a == 0) {
    mag = 0;
  } else if (std::abs(scale) > 76) {
    // a factor beyond 10^76 or below 10^-76: no interval survives it
    ok = divide == (scale > 0) ? false : true;
  } else if (!divide && scale >= 0) {
    // a * m / 10^s, the last step rounding
    ok = scale <= 38 ? mulDiv(a, m, pow10u(scale), round, mag)
                     : mulDiv(a, m, pow10u(38), false, mag) && mulDiv(mag, 1, pow10u(scale - 38), round, mag);
  } else if (!divide) {
    // a * m * 10^-s: past 10^38 no interval survives it
    ok = -scale <= 38 && mulDiv(a, m, 1, false, mag) && mulDiv(mag, pow10u(-scale), 1, false, mag);
  } else if (scale >= 0) {
    // a / (m / 10^s) = a * 10^s / m
    // (a divisor's digits past the 38th decimal place are rounded away first)
    const u128 mm = scale <= 38 ? m : (m + pow10u(scale - 38) / 2) / pow10u(scale - 38);
    ok = mm != 0 && mulDiv(a, pow10u(std::min(scale, 38)), mm, round, mag);
  } else if (-scale > 38) {
    // a / (m * 10^-s): less than a nanosecond
    mag = 0;
  } else {
    // a / (m * 10^-s)
    ok = mulDiv(a, 1, m, false, mag) && mulDiv(mag, 1, pow10u(-scale), round, mag);
  }
  // nine digits of years or days at most
  const u128 limit = v.yearMonth ? u128(12) * 1000000000 : u128(86400) * 1000000000 * 1000000000;
  if (!ok || mag >= limit) return false;
  const __int128 signedMag = negative ? -__int128(mag) : __int128(mag);
  if (r.yearMonth) {
    r.months = qint64(signedMag);
  } else {
    r.seconds = qint64(signedMag / 1000000000);
    r.nanos = qint64(signedMag % 1000000000);
  }
  out = r;
  return true;
}

IntervalValue negateInterval(const IntervalValue& v) {
  IntervalValue r = v;
  r.months = -v.months;
  r.seconds = -v.seconds;
  r.nanos = -v.nanos;
  return r;
}

int compareIntervals(const IntervalValue& a, const IntervalValue& b) {
  const __int128 x = a.yearMonth ? __int128(a.months) : __int128(a.seconds) * 1000000000 + a.nanos;
  const __int128 y = b.yearMonth ? __int128(b.months) : __int128(b.seconds) * 1000000000 + b.nanos;
  return x < y ? -1 : x > y ? 1 : 0;
}

QString tagIntervalBinds(const QString& storeSql, const QStringList& bindOrder, const QStringList& intervalBinds) {
  if (intervalBinds.isEmpty()) return storeSql;
  QString out;
  out.reserve(storeSql.size() + 16);
  const qsizetype n = storeSql.size();
  for (qsizetype i = 0; i < n;) {
    const QChar ch = storeSql[i];
    if (ch == u'\'' || ch == u'"') {
      // a literal or quoted name is copied whole ('' and "" inside it included)
      qsizetype j = i + 1;
      while (j < n && !(storeSql[j] == ch && (j + 1 >= n || storeSql[j + 1] != ch))) j += storeSql[j] == ch ? 2 : 1;
      out += storeSql.mid(i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (ch == u'?' && i + 1 < n && storeSql[i + 1].isDigit()) {
      qsizetype j = i + 1;
      while (j < n && storeSql[j].isDigit()) ++j;
      const QString ph = storeSql.mid(i, j - i);
      const qsizetype k = ph.mid(1).toLongLong() - 1;
      const bool tagged = k >= 0 && k < bindOrder.size() && intervalBinds.contains(bindOrder[k], Qt::CaseInsensitive);
      out += tagged ? QStringLiteral("kx_ival(") + ph + u')' : ph;
      i = j;
      continue;
    }
    out += ch;
    ++i;
  }
  return out;
}

}  // namespace kx::db::sim::sql
