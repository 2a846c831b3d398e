// Oracle NUMBER arithmetic and DATE arithmetic for the stand-in: + - * /
// reach these functions, so 0.1 + 0.2 is .3 and 7 / 2 is 3.5 as on the
// server, and DATE +/- days and DATE - DATE work on the stored text.
#include "platform/db/rowstore.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sim/sql/simtimezone.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>

namespace kx::db::sim {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

const i128 kDecLimit = [] { i128 v = 1; for (int i = 0; i < 38; ++i) v *= 10; return v; }();

i128 pow10i(int n) { i128 v = 1; while (n-- > 0) v *= 10; return v; }
i128 absI(i128 v) { return v < 0 ? -v : v; }
int digitsOf(i128 v) {
  // 18 digits at a time in 128 bits, the rest in 64
  v = absI(v);
  int n = 1;
  while (v >= i128(1000000000000000000LL)) { v /= i128(1000000000000000000LL); n += 18; }
  for (uint64_t u = uint64_t(v); u >= 10; u /= 10) ++n;
  return n;
}
// decimal exponent of the leading digit
int leadExp(const SimDecimal& d) { return digitsOf(d.mant) - 1 - d.scale; }
// The decimal digits of a non-negative value, least significant first (as
// values 0..9); their count. 128-bit division is a library call: the value
// is split in 18-digit pieces and each piece divided in 64 bits.
int digitsLowFirst(i128 m, char* out) {
  constexpr uint64_t kPiece = 1000000000000000000ULL;  // 10^18
  int n = 0;
  do {
    uint64_t piece;
    const bool more = m >= i128(kPiece);
    if (more) {
      piece = uint64_t(m % i128(kPiece));
      m /= i128(kPiece);
    } else {
      piece = uint64_t(m);
      m = 0;
    }
    if (more) {
      for (int k = 0; k < 18; ++k) { out[n++] = char(piece % 10); piece /= 10; }
    } else {
      do { out[n++] = char(piece % 10); piece /= 10; } while (piece > 0);
    }
  } while (m > 0);
  return n;
}

// Drops the last digit, half away from zero.
void dropDigit(SimDecimal& d) {
  const i128 r = d.mant % 10;
  d.mant /= 10;
  --d.scale;
  if (r >= 5) ++d.mant;
  else if (r <= -5) --d.mant;
}

void normalizeDec(SimDecimal& d) {
  while (d.scale > 0 && d.mant % 10 == 0) { d.mant /= 10; --d.scale; }
  // an integer of more than 38 digits keeps a negative scale; others none
  while (d.scale < 0 && absI(d.mant) < kDecLimit / 10) { d.mant *= 10; ++d.scale; }
  if (d.mant == 0) d.scale = 0;
}

// Rounds to 38 digits (half away from zero); false beyond Oracle's range.
bool fitDec(SimDecimal& d) {
  while (absI(d.mant) >= kDecLimit) dropDigit(d);
  normalizeDec(d);
  if (d.mant == 0 || (d.scale >= -88 && d.scale <= 130)) return true;   // 38 digits at such a scale are in range
  const int e = leadExp(d);
  if (e > 125) return false;
  if (e < -130) d = SimDecimal{};   // below the smallest NUMBER: zero
  return true;
}

void rangeError(sqlite3_context* c) { sqlite3_result_error(c, "ORA-01426: numeric overflow", -1); }

// 128 x 128 -> 256 bits, then rounded back to 38 digits
SimDecimal mulExact(const SimDecimal& a, const SimDecimal& b) {
  const bool neg = (a.mant < 0) != (b.mant < 0);
  const u128 x = u128(absI(a.mant)), y = u128(absI(b.mant));
  const quint64 x0 = quint64(x), x1 = quint64(x >> 64), y0 = quint64(y), y1 = quint64(y >> 64);
  const u128 p00 = u128(x0) * y0, p01 = u128(x0) * y1, p10 = u128(x1) * y0, p11 = u128(x1) * y1;
  quint64 w[4];
  u128 t = p00;
  w[0] = quint64(t);
  t = (t >> 64) + quint64(p01) + quint64(p10);
  w[1] = quint64(t);
  t = (t >> 64) + (p01 >> 64) + (p10 >> 64) + quint64(p11);
  w[2] = quint64(t);
  t = (t >> 64) + (p11 >> 64);
  w[3] = quint64(t);
  int scale = a.scale + b.scale;
  int lastDigit = 0;
  auto fits = [&] { return w[3] == 0 && w[2] == 0 && ((u128(w[1]) << 64) | w[0]) < u128(kDecLimit); };
  while (!fits()) {
    u128 rem = 0;
    for (int k = 3; k >= 0; --k) {
      const u128 cur = (rem << 64) | w[k];
      w[k] = quint64(cur / 10);
      rem = cur % 10;
    }
    lastDigit = int(rem);
    --scale;
  }
  i128 m = i128((u128(w[1]) << 64) | w[0]);
  if (lastDigit >= 5) ++m;
  SimDecimal r{neg ? -m : m, scale};
  return r;
}

bool isStoredDate(sqlite3_value* v, QDateTime& out) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  const int n = sqlite3_value_bytes(v);
  if (n != 19 && n != 10) return false;
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (p[4] != '-' || p[7] != '-') return false;
  const QString s = QString::fromLatin1(p, n);
  return simStoredDate(s, out);
}

// A TIMESTAMP (with its fraction, and its zone) plus or minus days is a
// DATE: the wall-clock time without fraction or zone.
bool isStoredTimestamp(sqlite3_value* v, QDateTime& out) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  const int n = sqlite3_value_bytes(v);
  if (n <= 19) return false;
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (p[4] != '-' || p[7] != '-' || p[10] != ' ' || (p[19] != '.' && p[19] != ' ')) return false;
  return simStoredDate(QString::fromLatin1(p, 19), out);
}

void errorOut(sqlite3_context* c, const char* msg) { sqlite3_result_error(c, msg, -1); }

bool operand(sqlite3_context* c, sqlite3_value* v, SimDecimal& d) {
  if (simDecimalOf(v, d)) return true;
  errorOut(c, "ORA-01722: invalid number");
  return false;
}

void dateResult(sqlite3_context* c, const QDateTime& d) {
  if (!d.isValid() || d.date().year() < -4712 || d.date().year() > 9999) {
    errorOut(c, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return;
  }
  const QByteArray b = simStoredText(d).toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// days as a decimal -> seconds, rounded as Oracle keeps DATE to the second
qint64 daysToSeconds(const SimDecimal& d) {
  if (d.mant != 0 && leadExp(d) > 9) return d.mant < 0 ? -(qint64(1) << 50) : (qint64(1) << 50);   // beyond any DATE: ORA-01841 follows
  SimDecimal t = d;
  while (t.scale > 12) dropDigit(t);   // far below a second
  SimDecimal s{t.mant * 86400, t.scale};
  while (s.scale > 0) {
    const i128 r = s.mant % 10;
    s.mant /= 10;
    --s.scale;
    if (s.scale == 0) { if (r >= 5) ++s.mant; else if (r <= -5) --s.mant; }
  }
  return qint64(s.mant);
}

// A stored DATE or TIMESTAMP [WITH TIME ZONE] taken apart.
struct StoredMoment {
  QDateTime at;          // the wall-clock time to the second
  qint64 nanos = 0;
  int fracDigits = 0;
  QString zone;
  bool isDate = false;
};

bool storedMoment(sqlite3_value* v, StoredMoment& out) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  const int n = sqlite3_value_bytes(v);
  if (n < 10) return false;
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (p[4] != '-' || p[7] != '-') return false;
  const QString s = QString::fromUtf8(p, n);
  if (n == 19 || n == 10) {
    out.isDate = true;
    return simStoredDate(s, out.at);
  }
  if (n < 19 || s[10] != u' ' || !simStoredDate(s.left(19), out.at)) return false;
  int k = 19;
  if (k < s.size() && s[k] == u'.') {
    const int from = ++k;
    while (k < s.size() && s[k].isDigit()) ++k;
    const QString f = s.mid(from, k - from);
    out.fracDigits = int(f.size());
    out.nanos = QString(f + QStringLiteral("000000000")).left(9).toLongLong();
  }
  if (k < s.size()) {
    if (s[k] != u' ') return false;
    out.zone = s.mid(k + 1);
  }
  return true;
}

bool intervalValue(sqlite3_value* v, sql::IntervalValue& out) {
  // only a value typed INTERVAL is one: text that merely reads like one is text
  if (sqlite3_value_type(v) != SQLITE_TEXT || sqlite3_value_subtype(v) != kIntervalSubtype) return false;
  const int n = sqlite3_value_bytes(v);
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (n < 4 || (p[0] != '+' && p[0] != '-')) return false;
  return sql::intervalFromText(QString::fromLatin1(p, n), out);
}

void intervalResult(sqlite3_context* c, const sql::IntervalValue& r) {
  const QByteArray b = sql::intervalText(r).toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
  sqlite3_result_subtype(c, kIntervalSubtype);
}

// kx_ival(text): a value of an INTERVAL type (a literal, an interval column,
// an interval bind) made known as one to the functions it meets.
void fnIntervalOf(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  sql::IntervalValue iv;
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  if (!p || !sql::intervalFromText(QString::fromUtf8(p, sqlite3_value_bytes(v[0])), iv)) {
    errorOut(c, "ORA-01867: the interval is invalid");
    return;
  }
  sqlite3_result_value(c, v[0]);
  sqlite3_result_subtype(c, kIntervalSubtype);
}

void arithTypeError(sqlite3_context* c) { errorOut(c, "ORA-30081: invalid data type for datetime/interval arithmetic"); }

// Seconds since the epoch of a moment, in UTC where it carries a zone.
qint64 momentSeconds(const StoredMoment& m) {
  const qint64 local = QDateTime(m.at.date(), m.at.time(), Qt::UTC).toSecsSinceEpoch();
  return m.zone.isEmpty() ? local : local - tz::offsetForLocal(m.zone, QDateTime(m.at.date(), m.at.time(), Qt::UTC));
}

// The difference of two moments: INTERVAL DAY(9) TO SECOND(6).
sql::IntervalValue momentDifference(const StoredMoment& m0, const StoredMoment& m1) {
  sql::IntervalValue r;
  r.lead = 9;
  r.frac = 6;
  qint64 secs = momentSeconds(m0) - momentSeconds(m1);
  qint64 nanos = m0.nanos - m1.nanos;
  if (secs > 0 && nanos < 0) { --secs; nanos += 1000000000; }
  if (secs < 0 && nanos > 0) { ++secs; nanos -= 1000000000; }
  r.seconds = secs;
  r.nanos = nanos;
  return r;
}

// kx_tsdiff(a, b): a - b where the front-end typed one of them a TIMESTAMP
// (one without a fraction is stored as a DATE is): always an interval.
void fnTsDiff(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  StoredMoment m0, m1;
  if (!storedMoment(v[0], m0) || !storedMoment(v[1], m1)) { arithTypeError(c); return; }
  intervalResult(c, momentDifference(m0, m1));
}

// Datetime/interval arithmetic (SQL Language Reference, "Datetime/Interval
// Arithmetic"); true when the operands were of it and the result is set.
bool intervalAddSub(sqlite3_context* c, sqlite3_value** v, bool add) {
  sql::IntervalValue i0, i1;
  const bool iv0 = intervalValue(v[0], i0), iv1 = intervalValue(v[1], i1);
  StoredMoment m0, m1;
  const bool dt0 = !iv0 && storedMoment(v[0], m0), dt1 = !iv1 && storedMoment(v[1], m1);
  if (!iv0 && !iv1) {
    // TIMESTAMP - TIMESTAMP, and a DATE with a TIMESTAMP: INTERVAL DAY(9) TO SECOND(6)
    if (add || !dt0 || !dt1 || (m0.isDate && m1.isDate)) return false;
    intervalResult(c, momentDifference(m0, m1));
    return true;
  }
  if (iv0 && iv1) {
    if (i0.yearMonth != i1.yearMonth) { arithTypeError(c); return true; }
    const sql::IntervalValue r = sql::combineIntervals(i0, i1, !add);
    intervalResult(c, r);
    return true;
  }
  // a datetime plus or minus an interval, or an interval plus a datetime
  const StoredMoment* m = dt0 && iv1 ? &m0 : dt1 && iv0 && add ? &m1 : nullptr;
  if (!m) { arithTypeError(c); return true; }
  const sql::IntervalValue& iv = iv1 ? i1 : i0;
  QDateTime at;
  qint64 nanos = 0;
  int code = 0;
  QString msg;
  if (!sql::addInterval(m->at, m->nanos, iv, !add, at, nanos, code, msg)) {
    const QByteArray e = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(msg).toUtf8();
    sqlite3_result_error(c, e.constData(), e.size());
    return true;
  }
  if (m->isDate) {
    dateResult(c, at);   // a DATE keeps no fraction
    return true;
  }
  QString t = simStoredText(at);
  // the fraction as the store writes one: its digits without trailing zeros
  QString f = QStringLiteral("%1").arg(nanos, 9, 10, QLatin1Char('0'));
  while (f.endsWith(u'0')) f.chop(1);
  if (!f.isEmpty()) t += u'.' + f;
  if (!m->zone.isEmpty()) t += u' ' + m->zone;
  const QByteArray b = t.toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
  return true;
}

// An interval times or divided by a number.
bool intervalScale(sqlite3_context* c, sqlite3_value** v, bool divide) {
  sql::IntervalValue iv;
  const bool first = intervalValue(v[0], iv);
  if (!first && (divide || !intervalValue(v[1], iv))) {
    sql::IntervalValue other;
    if (divide && intervalValue(v[1], other)) { arithTypeError(c); return true; }
    return false;
  }
  SimDecimal factor;
  sql::IntervalValue other;
  if (intervalValue(first ? v[1] : v[0], other) || !simDecimalOf(first ? v[1] : v[0], factor)) { arithTypeError(c); return true; }
  if (divide && factor.mant == 0) { errorOut(c, "ORA-01476: divisor is equal to zero"); return true; }
  sql::IntervalValue r;
  if (!sql::scaleInterval(iv, factor, divide, r)) { errorOut(c, "ORA-01873: the leading precision of the interval is too small"); return true; }
  intervalResult(c, r);
  return true;
}

// Two intervals of one kind by their length: -1, 0, 1.
void fnIntervalCmp(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  sql::IntervalValue a, b;
  if (!intervalValue(v[0], a) || !intervalValue(v[1], b) || a.yearMonth != b.yearMonth) {
    errorOut(c, "ORA-00932: inconsistent datatypes: expected INTERVAL got CHAR");
    return;
  }
  sqlite3_result_int(c, sql::compareIntervals(a, b));
}

void fnAddSub(sqlite3_context* c, int, sqlite3_value** v, bool add) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (intervalAddSub(c, v, add)) return;
  QDateTime d0, d1;
  const bool date0 = isStoredDate(v[0], d0), date1 = isStoredDate(v[1], d1);
  if (date0 && date1) {
    if (add) { errorOut(c, "ORA-00975: date + date not allowed"); return; }
    const qint64 secs = d1.secsTo(d0);
    simDecimalResult(c, simDecimalDiv(SimDecimal{secs, 0}, SimDecimal{86400, 0}));
    return;
  }
  const bool ts0 = !date0 && !date1 && isStoredTimestamp(v[0], d0);
  const bool ts1 = !date0 && !date1 && !ts0 && add && isStoredTimestamp(v[1], d1);
  if (date0 || date1 || ts0 || ts1) {
    if (date1 && !add) { errorOut(c, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"); return; }
    SimDecimal n;
    if (!operand(c, date0 || ts0 ? v[1] : v[0], n)) return;
    const qint64 secs = daysToSeconds(n);
    dateResult(c, (date0 || ts0 ? d0 : d1).addSecs(add ? secs : -secs));
    return;
  }
  SimDecimal a, b;
  if (!operand(c, v[0], a) || !operand(c, v[1], b)) return;
  if (!add) b.mant = -b.mant;
  simDecimalResult(c, simDecimalAdd(a, b));
}
void fnAdd(sqlite3_context* c, int n, sqlite3_value** v) { fnAddSub(c, n, v, true); }
void fnSub(sqlite3_context* c, int n, sqlite3_value** v) { fnAddSub(c, n, v, false); }

void fnMul(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (intervalScale(c, v, false)) return;
  SimDecimal a, b;
  if (!operand(c, v[0], a) || !operand(c, v[1], b)) return;
  simDecimalResult(c, simDecimalMul(a, b));
}

void fnDiv(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (intervalScale(c, v, true)) return;
  SimDecimal a, b;
  if (!operand(c, v[0], a) || !operand(c, v[1], b)) return;
  if (b.mant == 0) { errorOut(c, "ORA-01476: divisor is equal to zero"); return; }
  simDecimalResult(c, simDecimalDiv(a, b));
}

}  // namespace

bool simDecimalParse(const QString& textIn, SimDecimal& d) {
  const QString t = textIn.trimmed();
  if (t.isEmpty()) return false;
  int i = 0;
  bool neg = false;
  if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
  i128 m = 0;
  int scale = 0, digits = 0;
  bool point = false, any = false;
  int firstDropped = -1;   // the first digit beyond 38: rounds the rest
  for (; i < t.size(); ++i) {
    const QChar ch = t[i];
    if (ch.isDigit() && ch.unicode() < 128) {
      any = true;
      if (m == 0 && ch == u'0') { if (point) ++scale; continue; }
      if (digits >= 38) {
        if (firstDropped < 0) firstDropped = ch.unicode() - '0';
        if (!point) --scale;
        continue;
      }
      m = m * 10 + (ch.unicode() - '0');
      ++digits;
      if (point) ++scale;
    } else if (ch == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  int exp = 0;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    bool ok = false;
    QString e = t.mid(i + 1);
    if (e.startsWith(u'+')) e.remove(0, 1);
    exp = e.toInt(&ok);
    if (!ok || exp > 100000 || exp < -100000) return false;
    i = int(t.size());
  }
  if (i != t.size()) return false;
  d.mant = neg ? -m : m;
  d.scale = m == 0 ? 0 : scale - exp;
  if (firstDropped >= 5) d.mant += neg ? -1 : 1;
  return fitDec(d);
}

bool simIsExactNumber(const void* data, int size) {
  const auto* p = static_cast<const unsigned char*>(data);
  return size >= 3 && p[0] == 0xFE && p[1] == 0x4E && p[2] >= 1 && p[2] <= 3;
}

// magic FE 4E, then 01 negative / 02 zero / 03 positive, the exponent of the
// leading digit (+0x4000, two bytes), the digits as 1..10 and a 00; negative
// numbers complement all after the class byte so that memcmp orders them.
namespace {
// The key's bytes into out (room for 48); its length.
int decimalKeyChars(const SimDecimal& d, char* out) {
  int k = 0;
  out[k++] = char(0xFE);
  out[k++] = char(0x4E);
  if (d.mant == 0) {
    out[k++] = char(2);
    return k;
  }
  const bool neg = d.mant < 0;
  out[k++] = char(neg ? 1 : 3);
  const int body = k;
  const unsigned e = unsigned(leadExp(d) + 0x4000) & 0xFFFF;
  out[k++] = char(e >> 8);
  out[k++] = char(e & 0xFF);
  char buf[48];
  const int n = digitsLowFirst(absI(d.mant), buf);
  int low = 0;
  while (low < n && buf[low] == 0) ++low;   // trailing zeros say nothing
  for (int j = n - 1; j >= low; --j) out[k++] = char(buf[j] + 1);
  out[k++] = char(0);
  if (neg)
    for (int j = body; j < k; ++j) out[j] = char(0xFF - static_cast<unsigned char>(out[j]));
  return k;
}
}  // namespace

QByteArray simDecimalKey(const SimDecimal& d) {
  char out[48];
  const int n = decimalKeyChars(d, out);
  return QByteArray(out, n);
}

bool simDecimalFromKey(const void* data, int size, SimDecimal& d) {
  if (!simIsExactNumber(data, size)) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  if (p[2] == 2) { d = SimDecimal{}; return true; }
  const bool neg = p[2] == 1;
  auto at = [&](int k) { return neg ? 0xFF - p[k] : p[k]; };
  if (size < 6) return false;
  const int e = int((at(3) << 8) | at(4)) - 0x4000;
  i128 m = 0;
  int n = 0;
  for (int k = 5; k < size; ++k) {
    const int b = at(k);
    if (b == 0) break;
    if (b > 10 || n >= 38) return false;
    m = m * 10 + (b - 1);
    ++n;
  }
  if (n == 0) return false;
  d.mant = neg ? -m : m;
  d.scale = n - 1 - e;
  normalizeDec(d);
  return true;
}

bool simIsNumberValue(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return true;
  return t == SQLITE_BLOB && simIsExactNumber(sqlite3_value_blob(v), sqlite3_value_bytes(v));
}

// The shortest text of a double as std::to_chars writes it ([-]digits[.digits][e[+|-]digits])
// read as simDecimalParse reads it, without building a string per value.
static bool decimalFromShortest(const char* p, const char* e, SimDecimal& d) {
  bool neg = false;
  if (p < e && *p == '-') { neg = true; ++p; }
  i128 m = 0;
  int scale = 0, digits = 0, firstDropped = -1;
  bool point = false, any = false;
  for (; p < e; ++p) {
    const char ch = *p;
    if (ch >= '0' && ch <= '9') {
      any = true;
      if (m == 0 && ch == '0') { if (point) ++scale; continue; }
      if (digits >= 38) {
        if (firstDropped < 0) firstDropped = ch - '0';
        if (!point) --scale;
        continue;
      }
      m = m * 10 + (ch - '0');
      ++digits;
      if (point) ++scale;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  int exp = 0;
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < e && *p == '+') ++p;
    const auto r = std::from_chars(p, e, exp);
    if (r.ec != std::errc() || r.ptr != e || exp > 100000 || exp < -100000) return false;
    p = e;
  }
  if (p != e) return false;
  d.mant = neg ? -m : m;
  d.scale = m == 0 ? 0 : scale - exp;
  if (firstDropped >= 5) d.mant += neg ? -1 : 1;
  return fitDec(d);
}

// A double of at most 15 significant digits as the decimal of fewest
// decimals that reads back as the same double: what the shortest text of
// the double says, without writing it. False when it has more digits.
static bool decimalOfDouble(double x, SimDecimal& d) {
  static const double p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  for (int k = 0; k < 18; ++k) {
    const double m = x * p10[k];
    if (!(std::fabs(m) < 1e15)) return false;
    const double r = std::nearbyint(m);
    // the product may round to a neighbour of the decimal's digits
    for (const double c : {r, r - 1, r + 1}) {
      if (c / p10[k] != x) continue;
      // the fewest decimals leave no trailing zero: already in normal form
      d.mant = i128(qint64(c));
      d.scale = d.mant == 0 ? 0 : k;
      return true;
    }
  }
  return false;
}

bool simDecimalOf(sqlite3_value* v, SimDecimal& d) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: d.mant = sqlite3_value_int64(v); d.scale = 0; return true;
    case SQLITE_FLOAT: {
      // the shortest text that reads back as the same double: the value written
      const double x = sqlite3_value_double(v);
      if (!std::isfinite(x)) return false;
      if (decimalOfDouble(x, d)) return true;
      char buf[40];
      const auto r = std::to_chars(buf, buf + sizeof buf, x);
      return decimalFromShortest(buf, r.ptr, d);
    }
    case SQLITE_TEXT:
      return simDecimalParse(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)), d);
    case SQLITE_BLOB: {
      const int n = sqlite3_value_bytes(v);
      const void* p = sqlite3_value_blob(v);
      if (simIsExactNumber(p, n)) return simDecimalFromKey(p, n, d);
      // digits the dictionary keeps as bytes
      if (n == 0 || n > 200) return false;
      return simDecimalParse(QString::fromLatin1(static_cast<const char*>(p), n), d);
    }
    default: return false;
  }
}

int simDecimalIntDigits(const SimDecimal& d) {
  if (d.mant == 0) return 0;
  const int e = leadExp(d);
  return e < 0 ? 0 : e + 1;
}

int simDecimalCompare(const SimDecimal& a, const SimDecimal& b) {
  const int sa = a.mant < 0 ? -1 : a.mant > 0, sb = b.mant < 0 ? -1 : b.mant > 0;
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  const int ea = leadExp(a), eb = leadExp(b);
  if (ea != eb) return (ea < eb) == (sa > 0) ? -1 : 1;
  // the same leading exponent: at most 38 digits each, so both fit at the larger scale
  i128 x = a.mant, y = b.mant;
  if (a.scale < b.scale) x *= pow10i(b.scale - a.scale);
  else if (b.scale < a.scale) y *= pow10i(a.scale - b.scale);
  return x < y ? -1 : x > y ? 1 : 0;
}

SimDecimal simDecimalAdd(SimDecimal a, SimDecimal b) {
  if (a.mant == 0) return b;
  if (b.mant == 0) return a;
  // to one scale: the one with fewer decimals gains digits while it has room,
  // else the other loses its last ones (they are beyond 38 digits of the sum)
  while (a.scale != b.scale) {
    SimDecimal& lo = a.scale < b.scale ? a : b;
    SimDecimal& hi = a.scale < b.scale ? b : a;
    if (absI(lo.mant) < kDecLimit / 10) { lo.mant *= 10; ++lo.scale; }
    else dropDigit(hi);
  }
  SimDecimal r{0, a.scale};
  while (__builtin_add_overflow(a.mant, b.mant, &r.mant)) {
    dropDigit(a);
    dropDigit(b);
    r.scale = a.scale;
  }
  fitDec(r);
  return r;
}

SimDecimal simDecimalMul(const SimDecimal& a, const SimDecimal& b) {
  SimDecimal r = mulExact(a, b);
  fitDec(r);
  return r;
}

SimDecimal simDecimalDiv(SimDecimal a, SimDecimal b) {
  // long division to 38 significant digits, the next one rounding
  const bool neg = (a.mant < 0) != (b.mant < 0);
  i128 x = absI(a.mant), y = absI(b.mant);
  int scale = a.scale - b.scale;
  while (y >= kDecLimit / 10) {   // the remainder times ten must fit
    const i128 r = y % 10;
    y = y / 10 + (r >= 5 ? 1 : 0);
    ++scale;
  }
  i128 q = x / y, rem = x % y;
  if (y < i128(std::numeric_limits<uint64_t>::max() / 10)) {
    // the remainder times ten fits 64 bits: each digit without a 128-bit division
    const uint64_t yy = uint64_t(y);
    uint64_t rr = uint64_t(rem);
    while (rr != 0 && (q == 0 || q < kDecLimit / 10) && scale < 200) {
      rr *= 10;
      q = q * 10 + i128(rr / yy);
      rr %= yy;
      ++scale;
    }
    rem = i128(rr);
  }
  while (rem != 0 && (q == 0 || q < kDecLimit / 10) && scale < 200) {
    rem *= 10;
    q = q * 10 + rem / y;
    rem %= y;
    ++scale;
  }
  if (rem != 0 && rem * 10 / y >= 5) ++q;
  SimDecimal r{neg ? -q : q, scale};
  fitDec(r);
  return r;
}

namespace {
// The decimal's plain text (as simDecimalText without Oracle's style) into
// buf, which holds any decimal fitDec lets through; its length. Row
// functions call this for every value: no string is allocated.
int decimalChars(const SimDecimal& d, char* buf, int size) {
  char rev[48];
  const int n = digitsLowFirst(absI(d.mant), rev);
  for (int i = 0; i < n; ++i) rev[i] = char('0' + rev[i]);
  const int zerosAfter = d.scale < 0 && d.mant != 0 ? -d.scale : 0;
  const int lead = d.scale > 0 && n <= d.scale ? d.scale - n + 1 : 0;  // zeros before the digits
  const int total = (d.mant < 0 ? 1 : 0) + lead + n + zerosAfter + (d.scale > 0 ? 1 : 0);
  if (total > size) return -1;
  int k = 0;
  if (d.mant < 0) buf[k++] = '-';
  const int digits = lead + n + zerosAfter;
  const int pointAt = d.scale > 0 ? digits - d.scale : -1;  // digits before the point
  for (int i = 0; i < digits; ++i) {
    if (i == pointAt) buf[k++] = '.';
    if (i < lead) buf[k++] = '0';
    else if (i < lead + n) buf[k++] = rev[n - 1 - (i - lead)];
    else buf[k++] = '0';
  }
  return k;
}
}  // namespace

double simDecimalToDouble(const SimDecimal& d) {
  char small[128];
  const int n = decimalChars(d, small, int(sizeof small));
  if (n < 0) return std::strtod(simDecimalText(d, false).toLatin1().constData(), nullptr);
  double x = 0;
  const auto r = std::from_chars(small, small + n, x);
  if (r.ec == std::errc::result_out_of_range) return std::strtod(QByteArray(small, n).constData(), nullptr);
  return x;
}

QString simDecimalText(const SimDecimal& d, bool oracleStyle) {
  char small[128];
  const int n = decimalChars(d, small, int(sizeof small));
  QString digits;
  if (n >= 0) {
    digits = QString::fromLatin1(small, n);
  } else {
    // a scale far beyond the digits: built in steps
    i128 m = absI(d.mant);
    char buf[64];
    int k = 0;
    do { buf[k++] = char('0' + int(m % 10)); m /= 10; } while (m > 0);
    digits.reserve(k + 4);
    for (int i = k - 1; i >= 0; --i) digits += QLatin1Char(buf[i]);
    if (d.scale < 0 && d.mant != 0) digits += QString(-d.scale, u'0');
    if (d.scale > 0) {
      if (digits.size() <= d.scale) digits = QString(d.scale - digits.size() + 1, u'0') + digits;
      digits.insert(digits.size() - d.scale, u'.');
    }
    if (d.mant < 0) digits.prepend(u'-');
  }
  if (oracleStyle && d.scale > 0) {
    // "0.5" is ".5", "-0.5" is "-.5"
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("-0."))) digits.remove(1, 1);
  }
  return digits;
}

int simRealDecimalText(double v, int scaleHint, char* out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (scaleHint >= 0 && scaleHint <= 15) {
    // A value of at most 15 significant digits with that many decimals: the
    // decimal r / 10^scale reads back as v exactly when the division does
    // (both are rounded once from the same quotient), and no other decimal
    // of 15 digits reads back as the same double, so it is the shortest.
    const double p = kPow10[scaleHint];
    const double scaled = v * p;
    if (std::fabs(scaled) < 1e15) {
      // below 2^50 adding a half is exact: truncating rounds half away from zero
      const long long r = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
      if (r != 0 && double(r) / p == v) {
        char text[RowStore::kScaledTextMax];
        const QByteArrayView t = RowStore::scaledDigits(r, scaleHint, text);
        std::memcpy(out, t.data(), size_t(t.size()));
        return int(t.size());
      }
    }
  }
  // shortest text that reads back as the same double
  const auto r = std::to_chars(out, out + 40, v);
  const int len = int(r.ptr - out);
  SimDecimal d;
  if (std::memchr(out, 'e', size_t(len)) && simDecimalParse(QString::fromLatin1(out, len), d)) {
    // 1e+308 is 309 digits; 5e-324 rounds to 38 digits after 323 zeros
    const QByteArray b = simDecimalText(d, false).toLatin1();
    if (b.size() <= kRealTextMax) {
      std::memcpy(out, b.constData(), size_t(b.size()));
      return int(b.size());
    }
  }
  return len;
}

bool simDecimalIsNative(const SimDecimal& d) {
  if (d.scale <= 0 && d.scale > -19) {
    i128 v = 0;
    if (!__builtin_mul_overflow(d.mant, pow10i(-d.scale), &v) && v >= std::numeric_limits<qint64>::min() &&
        v <= std::numeric_limits<qint64>::max())
      return true;
  }
  // a double whose shortest text is this decimal
  const double x = simDecimalToDouble(d);
  if (!std::isfinite(x)) return false;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  SimDecimal back;
  return simDecimalParse(QString::fromLatin1(buf, int(r.ptr - buf)), back) && back.mant == d.mant && back.scale == d.scale;
}

bool simDecimalResult(sqlite3_context* c, const SimDecimal& dIn) {
  if (dIn.scale == 0 && dIn.mant >= std::numeric_limits<qint64>::min() && dIn.mant <= std::numeric_limits<qint64>::max()) {
    sqlite3_result_int64(c, qint64(dIn.mant));
    return false;
  }
  SimDecimal d = dIn;
  if (!fitDec(d)) { rangeError(c); return false; }
  if (d.scale <= 0 && d.scale > -19) {
    i128 v = 0;
    if (!__builtin_mul_overflow(d.mant, pow10i(-d.scale), &v) && v >= std::numeric_limits<qint64>::min() &&
        v <= std::numeric_limits<qint64>::max()) {
      sqlite3_result_int64(c, qint64(v));
      return false;
    }
  }
  if (d.scale > 0) {
    const int digits = digitsOf(d.mant);
    // Up to 15 significant digits a double keeps any decimal, and its
    // shortest text is that decimal again: both sides of the quotient are
    // exact doubles, so the division rounds once, as the text would.
    if (digits <= 15 && d.scale <= 22) {
      static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      sqlite3_result_double(c, double(qint64(d.mant)) / kPow10[d.scale]);
      return false;
    }
    // A double's shortest text has at most 17 digits: more (without
    // trailing zeros) never come back from one.
    if (digits >= 18) {
      char k[48];
      sqlite3_result_blob(c, k, decimalKeyChars(d, k), SQLITE_TRANSIENT);
      return true;
    }
  }
  // a double when it holds the decimal exactly, else the exact form
  const double x = simDecimalToDouble(d);
  if (std::isfinite(x)) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    SimDecimal back;
    if (simDecimalParse(QString::fromLatin1(buf, int(r.ptr - buf)), back) && back.mant == d.mant && back.scale == d.scale) {
      sqlite3_result_double(c, x);
      return false;
    }
  }
  char k[48];
  sqlite3_result_blob(c, k, decimalKeyChars(d, k), SQLITE_TRANSIENT);
  return true;
}

QString simNumberText(sqlite3_value* v) {
  SimDecimal d;
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
  if (!simDecimalOf(v, d)) return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)));
  return simDecimalText(d, true);
}

bool simIntervalValue(sqlite3_value* v, sql::IntervalValue& out) { return intervalValue(v, out); }

namespace {

// kx_num('text'): a numeric literal, exact
void fnNum(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  SimDecimal d;
  if (!operand(c, v[0], d)) return;
  simDecimalResult(c, d);
}

void fnNeg(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  // an interval's sign turns, its type stays
  if (sql::IntervalValue iv; intervalValue(v[0], iv)) { intervalResult(c, sql::negateInterval(iv)); return; }
  SimDecimal d;
  if (!operand(c, v[0], d)) return;
  d.mant = -d.mant;
  simDecimalResult(c, d);
}

// Oracle's comparison of two values: numbers exactly, a number with text
// by converting the text, text with text by its bytes; NULL when either is.
bool compareValues(sqlite3_context* c, sqlite3_value* a, sqlite3_value* b, int& out) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    const qint64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    out = x < y ? -1 : x > y ? 1 : 0;
    return true;
  }
  const bool na = simIsNumberValue(a), nb = simIsNumberValue(b);
  if (na || nb) {
    SimDecimal x, y;
    if (!operand(c, a, x) || !operand(c, b, y)) return false;
    out = simDecimalCompare(x, y);
    return true;
  }
  // two intervals of one kind by their length, not their text
  if (sql::IntervalValue x, y; intervalValue(a, x) && intervalValue(b, y) && x.yearMonth == y.yearMonth) {
    out = sql::compareIntervals(x, y);
    return true;
  }
  const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
  const void* pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : static_cast<const void*>(sqlite3_value_text(a));
  const void* pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : static_cast<const void*>(sqlite3_value_text(b));
  const int r = std::memcmp(pa, pb, size_t(std::min(la, lb)));
  out = r != 0 ? (r < 0 ? -1 : 1) : la < lb ? -1 : la > lb ? 1 : 0;
  return true;
}

void fnCmp(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  int r = 0;
  if (compareValues(c, v[0], v[1], r)) sqlite3_result_int(c, r);
}

// kx_nkey(x): a number as its byte-comparable form, so that ORDER BY sorts
// every number exactly; other values as they are
void fnNkey(sqlite3_context* c, int, sqlite3_value** v) {
  const int t = sqlite3_value_type(v[0]);
  if (t == SQLITE_BLOB && simIsExactNumber(sqlite3_value_blob(v[0]), sqlite3_value_bytes(v[0]))) { sqlite3_result_value(c, v[0]); return; }
  if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) { sqlite3_result_value(c, v[0]); return; }
  SimDecimal d;
  if (!simDecimalOf(v[0], d)) { sqlite3_result_value(c, v[0]); return; }
  const QByteArray k = simDecimalKey(d);
  sqlite3_result_blob(c, k.constData(), k.size(), SQLITE_TRANSIENT);
}

// SUM and AVG in exact decimals, also as window functions. SQLite's
// aggregate memory is 8-byte aligned: the sum is copied in and out.
struct SumState {
  unsigned char sum[sizeof(SimDecimal)];
  qint64 count;
};
SimDecimal sumOf(const SumState* s) {
  SimDecimal d;
  std::memcpy(static_cast<void*>(&d), s->sum, sizeof d);
  return d;
}
// Adds d to a running sum at the larger of the two scales while the sum
// keeps within 38 digits: no digit is lost, so no rounding is skipped.
bool addExactly(SimDecimal& acc, SimDecimal d) {
  if (acc.scale < 0 || d.scale < 0 || acc.scale > 38 || d.scale > 38) return false;
  SimDecimal& lo = acc.scale < d.scale ? acc : d;
  const int up = std::abs(acc.scale - d.scale);
  if (up > 0) {
    const i128 f = pow10i(up);
    if (absI(lo.mant) >= kDecLimit / f) return false;
    lo.mant *= f;
    lo.scale += up;
  }
  i128 r = 0;
  if (__builtin_add_overflow(acc.mant, d.mant, &r) || absI(r) >= kDecLimit) return false;
  acc.mant = r;
  return true;
}
SimDecimal sumNormalized(const SumState* s) {
  SimDecimal d = sumOf(s);
  fitDec(d);
  return d;
}
void sumAdd(sqlite3_context* c, sqlite3_value* v, int sign) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return;
  SimDecimal d;
  if (!operand(c, v, d)) return;
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(c, int(sizeof(SumState))));
  if (!s) { sqlite3_result_error_nomem(c); return; }
  if (sign < 0) d.mant = -d.mant;
  SimDecimal r = d;
  if (!(s->count == 0 && sign > 0)) {
    r = sumOf(s);
    if (!addExactly(r, d)) r = simDecimalAdd(sumNormalized(s), d);
  }
  std::memcpy(s->sum, static_cast<const void*>(&r), sizeof r);
  s->count += sign;
}
void sumStep(sqlite3_context* c, int, sqlite3_value** v) { sumAdd(c, v[0], 1); }
void sumInverse(sqlite3_context* c, int, sqlite3_value** v) { sumAdd(c, v[0], -1); }
void sumValue(sqlite3_context* c) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(c, 0));
  if (!s || s->count == 0) { sqlite3_result_null(c); return; }
  simDecimalResult(c, sumNormalized(s));
}
void avgValue(sqlite3_context* c) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(c, 0));
  if (!s || s->count == 0) { sqlite3_result_null(c); return; }
  simDecimalResult(c, simDecimalDiv(sumNormalized(s), SimDecimal{s->count, 0}));
}

// MIN and MAX over exact numbers (and text, by its bytes)
struct ExtremeState {
  sqlite3_value* best;
};
void extremeStep(sqlite3_context* c, sqlite3_value* v, bool max) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return;
  auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(c, int(sizeof(ExtremeState))));
  if (!s) { sqlite3_result_error_nomem(c); return; }
  if (s->best) {
    int r = 0;
    if (!compareValues(c, v, s->best, r)) return;
    if (max ? r <= 0 : r >= 0) return;
    sqlite3_value_free(s->best);
  }
  s->best = sqlite3_value_dup(v);
}
void minStep(sqlite3_context* c, int, sqlite3_value** v) { extremeStep(c, v[0], false); }
void maxStep(sqlite3_context* c, int, sqlite3_value** v) { extremeStep(c, v[0], true); }
void extremeFinal(sqlite3_context* c) {
  auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(c, 0));
  if (!s || !s->best) { sqlite3_result_null(c); return; }
  sqlite3_result_value(c, s->best);
  sqlite3_value_free(s->best);
  s->best = nullptr;
}

// MIN and MAX as window functions: the frame's values in order, by the
// number's byte-comparable form (text and bytes after a mark of their own)
struct FrameState {
  std::multiset<QByteArray>* values;
};
QByteArray frameKey(sqlite3_value* v) {
  SimDecimal d;
  if (simIsNumberValue(v) && simDecimalOf(v, d)) return simDecimalKey(d);
  const bool blob = sqlite3_value_type(v) == SQLITE_BLOB;
  const char* p = blob ? static_cast<const char*>(sqlite3_value_blob(v)) : reinterpret_cast<const char*>(sqlite3_value_text(v));
  QByteArray k(1, blob ? '\x02' : '\x01');
  k.append(p, sqlite3_value_bytes(v));
  return k;
}
void frameStep(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
  auto* s = static_cast<FrameState*>(sqlite3_aggregate_context(c, int(sizeof(FrameState))));
  if (!s) { sqlite3_result_error_nomem(c); return; }
  if (!s->values) s->values = new std::multiset<QByteArray>;
  s->values->insert(frameKey(v[0]));
}
void frameInverse(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;
  auto* s = static_cast<FrameState*>(sqlite3_aggregate_context(c, int(sizeof(FrameState))));
  if (!s || !s->values) return;
  const auto it = s->values->find(frameKey(v[0]));
  if (it != s->values->end()) s->values->erase(it);
}
void frameResult(sqlite3_context* c, bool max, bool final) {
  auto* s = static_cast<FrameState*>(sqlite3_aggregate_context(c, 0));
  if (!s || !s->values || s->values->empty()) {
    sqlite3_result_null(c);
  } else {
    const QByteArray& k = max ? *s->values->rbegin() : *s->values->begin();
    SimDecimal d;
    if (simDecimalFromKey(k.constData(), int(k.size()), d)) simDecimalResult(c, d);
    else if (k[0] == '\x01') sqlite3_result_text(c, k.constData() + 1, int(k.size()) - 1, SQLITE_TRANSIENT);
    else sqlite3_result_blob(c, k.constData() + 1, int(k.size()) - 1, SQLITE_TRANSIENT);
  }
  if (final && s) { delete s->values; s->values = nullptr; }
}
void frameMinValue(sqlite3_context* c) { frameResult(c, false, false); }
void frameMaxValue(sqlite3_context* c) { frameResult(c, true, false); }
void frameMinFinal(sqlite3_context* c) { frameResult(c, false, true); }
void frameMaxFinal(sqlite3_context* c) { frameResult(c, true, true); }

// ABS, SIGN, CEIL, FLOOR exact; the functions of doubles refuse the numbers
// a double cannot hold rather than answer with a rounded one
void fnAbs(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  SimDecimal d;
  if (!operand(c, v[0], d)) return;
  d.mant = absI(d.mant);
  simDecimalResult(c, d);
}
void fnSign(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  SimDecimal d;
  if (!operand(c, v[0], d)) return;
  sqlite3_result_int(c, d.mant < 0 ? -1 : d.mant > 0 ? 1 : 0);
}
void ceilFloor(sqlite3_context* c, sqlite3_value* v, bool ceil) {
  if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  SimDecimal d;
  if (!operand(c, v, d)) return;
  const bool neg = d.mant < 0;
  bool frac = false;
  while (d.scale > 0) {   // toward zero
    if (d.mant % 10 != 0) frac = true;
    d.mant /= 10;
    --d.scale;
  }
  if (frac && ceil && !neg) ++d.mant;
  if (frac && !ceil && neg) --d.mant;
  simDecimalResult(c, d);
}
void fnCeil(sqlite3_context* c, int, sqlite3_value** v) { ceilFloor(c, v[0], true); }
void fnFloor(sqlite3_context* c, int, sqlite3_value** v) { ceilFloor(c, v[0], false); }

// POWER, SQRT, EXP, LN, LOG work on doubles: a number a double cannot
// hold is refused rather than rounded
template <int N>
void doubleFn(sqlite3_context* c, int n, sqlite3_value** v) {
  double x[2] = {0, 0};
  QString arg[2];
  auto outOfRange = [&](int k) {
    const QByteArray m = QStringLiteral("ORA-01428: argument '%1' is out of range").arg(arg[k]).toUtf8();
    sqlite3_result_error(c, m.constData(), m.size());
  };
  for (int k = 0; k < n; ++k) {
    if (sqlite3_value_type(v[k]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
    SimDecimal d;
    if (!operand(c, v[k], d)) return;
    if (sqlite3_value_type(v[k]) == SQLITE_BLOB || (sqlite3_value_type(v[k]) == SQLITE_TEXT && !simDecimalIsNative(d))) {
      errorOut(c, "ORA-03001: unimplemented feature: POWER, SQRT, EXP, LN and LOG of a number of more than 15 digits are not supported by the stand-in server");
      return;
    }
    x[k] = simDecimalToDouble(d);
    arg[k] = simDecimalText(d, true);
  }
  double r = 0;
  switch (N) {
    case 0: r = std::pow(x[0], x[1]); break;
    case 1:
      if (x[0] < 0) { outOfRange(0); return; }
      r = std::sqrt(x[0]);
      break;
    case 2: r = std::exp(x[0]); break;
    case 3:
      if (x[0] <= 0) { outOfRange(0); return; }
      r = std::log(x[0]);
      break;
    default:
      if (x[0] <= 0 || x[0] == 1) { outOfRange(0); return; }
      if (x[1] <= 0) { outOfRange(1); return; }
      r = std::log(x[1]) / std::log(x[0]);
      break;
  }
  if (!std::isfinite(r)) { errorOut(c, "ORA-01426: numeric overflow"); return; }
  if (r == std::trunc(r) && std::fabs(r) < 9e15) sqlite3_result_int64(c, qint64(r));
  else sqlite3_result_double(c, r);
}

}  // namespace

void registerNumberFunctions(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function_v2(db, "kx_add", 2, det, nullptr, fnAdd, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_sub", 2, det, nullptr, fnSub, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_mul", 2, det, nullptr, fnMul, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_div", 2, det, nullptr, fnDiv, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_num", 1, det, nullptr, fnNum, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_neg", 1, det, nullptr, fnNeg, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_cmp", 2, det, nullptr, fnCmp, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_icmp", 2, det, nullptr, fnIntervalCmp, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_ival", 1, det, nullptr, fnIntervalOf, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_tsdiff", 2, det, nullptr, fnTsDiff, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_nkey", 1, det, nullptr, fnNkey, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "ABS", 1, det, nullptr, fnAbs, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "SIGN", 1, det, nullptr, fnSign, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "CEIL", 1, det, nullptr, fnCeil, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "FLOOR", 1, det, nullptr, fnFloor, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "POWER", 2, det, nullptr, doubleFn<0>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "SQRT", 1, det, nullptr, doubleFn<1>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "EXP", 1, det, nullptr, doubleFn<2>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "LN", 1, det, nullptr, doubleFn<3>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "LOG", 2, det, nullptr, doubleFn<4>, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(db, "SUM", 1, det, nullptr, sumStep, sumValue, sumValue, sumInverse, nullptr);
  sqlite3_create_window_function(db, "AVG", 1, det, nullptr, sumStep, avgValue, avgValue, sumInverse, nullptr);
  sqlite3_create_function_v2(db, "kx_min", 1, det, nullptr, nullptr, minStep, extremeFinal, nullptr);
  sqlite3_create_function_v2(db, "kx_max", 1, det, nullptr, nullptr, maxStep, extremeFinal, nullptr);
  sqlite3_create_window_function(db, "kx_wmin", 1, det, nullptr, frameStep, frameMinFinal, frameMinValue, frameInverse, nullptr);
  sqlite3_create_window_function(db, "kx_wmax", 1, det, nullptr, frameStep, frameMaxFinal, frameMaxValue, frameInverse, nullptr);
}

}  // namespace kx::db::sim

namespace kx::db::sim {

namespace {

// Rounds to a number of decimals (half away from zero); false on overflow.
bool roundDecTo(SimDecimal& d, int decimals) {
  if (d.scale > decimals) {
    // the dropped digits in one division: half of their unit rounds away
    const int k = d.scale - decimals;
    if (k > 38) {
      d.mant = 0;   // every digit dropped, the first of them a leading zero
    } else {
      const i128 unit = pow10i(k);
      const i128 r = d.mant % unit;
      d.mant /= unit;
      if (absI(r) >= unit / 2) d.mant += r < 0 ? -1 : 1;
    }
    d.scale = decimals;
  }
  while (d.scale < decimals) {
    if (absI(d.mant) >= kDecLimit / 10) return false;
    d.mant *= 10;
    ++d.scale;
  }
  return true;
}

}  // namespace

namespace {

// A number format model taken apart: what TO_CHAR needs of it per row.
struct NumberModel {
  QString text;   // the model as written
  bool fm = false, dollar = false, sLead = false, sTrail = false, mi = false, pr = false, eeee = false, point = false;
  std::string intPat, fracPat;   // G as ',', D as the point
  const char* error = nullptr;
};

void parseNumberModel(const QString& fmtIn, NumberModel& m) {
  m = NumberModel{};
  m.text = fmtIn;
  QString f = fmtIn.toUpper();
  if (f.startsWith(QLatin1String("FM"))) { m.fm = true; f.remove(0, 2); }
  if (f.startsWith(u'S')) { m.sLead = true; f.remove(0, 1); }
  if (f.endsWith(QLatin1String("MI"))) { m.mi = true; f.chop(2); }
  else if (f.endsWith(QLatin1String("PR"))) { m.pr = true; f.chop(2); }
  else if (f.endsWith(u'S')) { m.sTrail = true; f.chop(1); }
  if (f.endsWith(QLatin1String("EEEE"))) { m.eeee = true; f.chop(4); }
  if (f.startsWith(u'$')) { m.dollar = true; f.remove(0, 1); }
  for (const QChar ch : f) {
    const char16_t c = ch.unicode();
    if (c == u'.' || c == u'D') {
      if (m.point) { m.error = "ORA-01481: invalid number format model"; return; }
      m.point = true;
      continue;
    }
    if (c == u'9' || c == u'0' || ((c == u',' || c == u'G') && !m.point)) {
      (m.point ? m.fracPat : m.intPat) += c == u'G' ? ',' : char(c);
      continue;
    }
    m.error = "ORA-01481: invalid number format model";
    return;
  }
  if (!m.intPat.empty() && m.intPat[0] == ',') m.error = "ORA-01481: invalid number format model";
}

// A query formats every row with the same model: it is taken apart once.
const NumberModel& numberModel(const QString& fmtIn) {
  thread_local NumberModel last;
  thread_local bool have = false;
  if (!have || last.text != fmtIn) {
    parseNumberModel(fmtIn, last);
    have = true;
  }
  return last;
}

}  // namespace

// TO_CHAR(number, format): 9 0 , . G D $ S MI PR FM EEEE as Oracle's
// number format models; anything else is ORA-01481.
QString simFormatNumberText(const SimDecimal& value, const QString& fmtIn, QString& error) {
  const NumberModel& m = numberModel(fmtIn);
  if (m.error) { error = QLatin1String(m.error); return {}; }
  const bool neg = value.mant < 0;
  SimDecimal a = value;
  if (neg) a.mant = -a.mant;
  const int fracDigits = int(m.fracPat.size());
  std::string body;
  if (m.eeee) {
    // one digit before the point, the rest after, then E+nn
    int exp = 0;
    if (a.mant != 0) exp = digitsOf(a.mant) - 1 - a.scale;
    SimDecimal d = a;
    d.scale += exp;   // d = a / 10^exp
    if (!roundDecTo(d, fracDigits)) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
    if (fracDigits + 1 < 38 && d.mant >= pow10i(fracDigits + 1)) { d.mant /= 10; ++exp; }
    QString mt = simDecimalText(d, false);
    if (fracDigits > 0 && !mt.contains(u'.')) mt += u'.' + QString(fracDigits, u'0');
    else if (fracDigits > 0) { const int have = int(mt.size() - mt.indexOf(u'.') - 1); mt += QString(fracDigits - have, u'0'); }
    const QString e = mt + u'E' + (exp < 0 ? u'-' : u'+') + QString::number(std::abs(exp)).rightJustified(2, u'0');
    body = e.toStdString();
  } else {
    if (!roundDecTo(a, fracDigits)) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
    // the rounded value's digits, most significant first
    char rev[48], all[48];
    const int n = digitsLowFirst(a.mant, rev);
    for (int i = 0; i < n; ++i) all[i] = char('0' + rev[n - 1 - i]);
    const int intCount = n > fracDigits ? n - fracDigits : 0;
    std::string_view intDigits(all, size_t(intCount));
    // the decimals, zeros in front when the value has fewer digits
    std::string fracText;
    if (fracDigits > 0) {
      const int have = std::min(n, fracDigits);
      fracText.assign(size_t(fracDigits - have), '0');
      fracText.append(all + n - have, size_t(have));
    }
    if (intDigits == "0") intDigits = {};
    int positions = 0;
    for (const char ch : m.intPat) if (ch != ',') ++positions;
    if (intDigits.empty() && !m.point && a.mant == 0) intDigits = "0";   // zero shows as 0
    if (int(intDigits.size()) > positions) {
      const int width = int(fmtIn.size()) + 1 - (m.fm ? 2 : 0);
      return QString(width, u'#');
    }
    // integer part, right to left; a 0 in the model shows zeros from there on
    const size_t zeroAt = m.intPat.find('0');
    const int firstZero = zeroAt == std::string::npos ? -1 : int(zeroAt);
    body.assign(m.intPat.size(), ' ');
    int di = int(intDigits.size()) - 1;
    for (int k = int(m.intPat.size()) - 1; k >= 0; --k) {
      const bool forced = firstZero >= 0 && k >= firstZero;
      if (m.intPat[size_t(k)] == ',') body[size_t(k)] = di >= 0 || forced ? ',' : ' ';
      else if (di >= 0) body[size_t(k)] = intDigits[size_t(di--)];
      else body[size_t(k)] = forced ? '0' : ' ';
    }
    if (m.point) {
      std::string fp = "." + fracText;
      if (m.fm) {
        // trailing zeros of 9 positions go in fill mode
        int k = fracDigits - 1;
        while (k >= 0 && m.fracPat[size_t(k)] == '9' && fp[size_t(k) + 1] == '0') { fp.pop_back(); --k; }
      }
      body += fp;
    }
  }
  // the sign: in front of the first digit, or where S, MI, PR put it
  size_t lead = 0;
  while (lead < body.size() && (body[lead] == ' ' || (body[lead] >= '\t' && body[lead] <= '\r'))) ++lead;
  if (lead == body.size()) lead = 0;
  std::string out(body, 0, lead);
  const std::string_view digitsText = std::string_view(body).substr(lead);
  const auto digits = [&] {
    if (m.dollar) out += '$';
    out += digitsText;
  };
  if (m.sLead) { out += neg ? '-' : '+'; digits(); }
  else if (m.sTrail) { digits(); out += neg ? '-' : '+'; }
  else if (m.mi) { digits(); out += neg ? '-' : ' '; }
  else if (m.pr) { out += neg ? '<' : ' '; digits(); out += neg ? '>' : ' '; }
  else { out += neg ? '-' : ' '; digits(); }
  if (m.eeee && !m.fm) {
    const size_t width = size_t(fmtIn.size()) + 1;
    if (out.size() < width) out.insert(0, width - out.size(), ' ');
  }
  QString result = QString::fromLatin1(out.data(), qsizetype(out.size()));
  if (m.fm) result = result.trimmed();
  return result;
}

QString simFormatNumber(sqlite3_context* c, sqlite3_value* v, const QString& fmt) {
  SimDecimal d;
  if (!simDecimalOf(v, d)) return {};
  QString err;
  const QString s = simFormatNumberText(d, fmt, err);
  if (!err.isEmpty()) {
    const QByteArray b = err.toUtf8();
    sqlite3_result_error(c, b.constData(), b.size());
  }
  return s;
}

}  // namespace kx::db::sim
