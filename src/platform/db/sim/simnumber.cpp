// Oracle NUMBER arithmetic and DATE arithmetic for the stand-in: + - * /
// reach these functions, so 0.1 + 0.2 is .3 and 7 / 2 is 3.5 as on the
// server, and DATE +/- days and DATE - DATE work on the stored text.
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/simnumber.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kx::db::sim {

namespace {

using i128 = __int128;

const i128 kDecLimit = [] { i128 v = 1; for (int i = 0; i < 38; ++i) v *= 10; return v; }();

i128 pow10i(int n) { i128 v = 1; while (n-- > 0) v *= 10; return v; }
i128 absI(i128 v) { return v < 0 ? -v : v; }

void normalizeDec(SimDecimal& d) {
  while (d.scale > 0 && d.mant % 10 == 0) { d.mant /= 10; --d.scale; }
  if (d.mant == 0) d.scale = 0;
}

// Rounds away digits until the mantissa has at most 38 (half away from zero).
bool fitDec(SimDecimal& d) {
  while (absI(d.mant) >= kDecLimit) {
    if (d.scale <= 0) return false;
    const i128 r = d.mant % 10;
    d.mant /= 10;
    --d.scale;
    if (r >= 5) ++d.mant;
    else if (r <= -5) --d.mant;
  }
  normalizeDec(d);
  return true;
}

bool alignDec(SimDecimal& a, SimDecimal& b) {
  while (a.scale < b.scale) {
    if (absI(a.mant) > kDecLimit) return false;
    a.mant *= 10;
    ++a.scale;
  }
  while (b.scale < a.scale) {
    if (absI(b.mant) > kDecLimit) return false;
    b.mant *= 10;
    ++b.scale;
  }
  return true;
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

void errorOut(sqlite3_context* c, const char* msg) { sqlite3_result_error(c, msg, -1); }

bool operand(sqlite3_context* c, sqlite3_value* v, SimDecimal& d) {
  if (simDecimalOf(v, d)) return true;
  errorOut(c, "ORA-01722: invalid number");
  return false;
}

void dateResult(sqlite3_context* c, const QDateTime& d) {
  if (d.date().year() < -4712 || d.date().year() > 9999) {
    errorOut(c, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return;
  }
  const QByteArray b = simStoredText(d).toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// days as a decimal -> seconds, rounded as Oracle keeps DATE to the second
qint64 daysToSeconds(const SimDecimal& d) {
  SimDecimal s{d.mant * 86400, d.scale};
  while (s.scale > 0) {
    const i128 r = s.mant % 10;
    s.mant /= 10;
    --s.scale;
    if (s.scale == 0) { if (r >= 5) ++s.mant; else if (r <= -5) --s.mant; }
  }
  return qint64(s.mant);
}

void fnAddSub(sqlite3_context* c, int, sqlite3_value** v, bool add) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  QDateTime d0, d1;
  const bool date0 = isStoredDate(v[0], d0), date1 = isStoredDate(v[1], d1);
  if (date0 && date1) {
    if (add) { errorOut(c, "ORA-00975: date + date not allowed"); return; }
    const qint64 secs = d1.secsTo(d0);
    simDecimalResult(c, simDecimalDiv(SimDecimal{secs, 0}, SimDecimal{86400, 0}));
    return;
  }
  if (date0 || date1) {
    if (date1 && !add) { errorOut(c, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"); return; }
    SimDecimal n;
    if (!operand(c, date0 ? v[1] : v[0], n)) return;
    const qint64 secs = daysToSeconds(n);
    dateResult(c, (date0 ? d0 : d1).addSecs(add ? secs : -secs));
    return;
  }
  SimDecimal a, b;
  if (!operand(c, v[0], a) || !operand(c, v[1], b)) return;
  if (!add) b.mant = -b.mant;
  SimDecimal r = a;
  if (!alignDec(r, b)) { sqlite3_result_double(c, simDecimalToDouble(a) + simDecimalToDouble(b)); return; }
  r.mant += b.mant;
  if (!fitDec(r)) { sqlite3_result_double(c, simDecimalToDouble(a) + simDecimalToDouble(b)); return; }
  simDecimalResult(c, r);
}
void fnAdd(sqlite3_context* c, int n, sqlite3_value** v) { fnAddSub(c, n, v, true); }
void fnSub(sqlite3_context* c, int n, sqlite3_value** v) { fnAddSub(c, n, v, false); }

void fnMul(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  SimDecimal a, b;
  if (!operand(c, v[0], a) || !operand(c, v[1], b)) return;
  SimDecimal r{0, a.scale + b.scale};
  if (__builtin_mul_overflow(a.mant, b.mant, &r.mant) || !fitDec(r)) {
    sqlite3_result_double(c, simDecimalToDouble(a) * simDecimalToDouble(b));
    return;
  }
  simDecimalResult(c, r);
}

void fnDiv(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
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
  int dropped = 0;   // integer digits beyond 38 kept as a power of ten
  for (; i < t.size(); ++i) {
    const QChar ch = t[i];
    if (ch.isDigit() && ch.unicode() < 128) {
      any = true;
      if (digits >= 38) { if (!point) ++dropped; continue; }
      if (m == 0 && ch == u'0') { if (point) ++scale; continue; }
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
    exp = t.mid(i + 1).toInt(&ok);
    if (!ok) return false;
    i = int(t.size());
  }
  if (i != t.size()) return false;
  exp += dropped;
  scale -= exp;
  if (m == 0) scale = 0;
  while (scale < 0) {
    if (absI(m) >= kDecLimit / 10) return false;
    m *= 10;
    ++scale;
  }
  d.mant = neg ? -m : m;
  d.scale = scale;
  normalizeDec(d);
  return scale <= 130;
}

bool simDecimalOf(sqlite3_value* v, SimDecimal& d) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: d.mant = sqlite3_value_int64(v); d.scale = 0; return true;
    case SQLITE_FLOAT: {
      // the shortest text that reads back as the same double: the value written
      char buf[40];
      const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_double(v));
      return simDecimalParse(QString::fromLatin1(buf, int(r.ptr - buf)), d);
    }
    case SQLITE_TEXT:
      return simDecimalParse(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)), d);
    default: return false;
  }
}

SimDecimal simDecimalDiv(SimDecimal a, SimDecimal b) {
  // scale the dividend up to 38 digits, then divide and round
  int k = 0;
  while (absI(a.mant) < kDecLimit / 10 && k < 80) { a.mant *= 10; ++k; }
  SimDecimal r{a.mant / b.mant, a.scale - b.scale + k};
  const i128 rem = a.mant % b.mant;
  if (absI(rem) * 2 >= absI(b.mant)) r.mant += (a.mant < 0) != (b.mant < 0) ? -1 : 1;
  while (r.scale < 0) { r.mant *= 10; ++r.scale; }
  fitDec(r);
  return r;
}

double simDecimalToDouble(const SimDecimal& d) {
  return std::strtod(simDecimalText(d, false).toLatin1().constData(), nullptr);
}

QString simDecimalText(const SimDecimal& d, bool oracleStyle) {
  i128 m = absI(d.mant);
  char buf[64];
  int n = 0;
  do { buf[n++] = char('0' + int(m % 10)); m /= 10; } while (m > 0);
  QString digits;
  for (int i = n - 1; i >= 0; --i) digits += QLatin1Char(buf[i]);
  if (d.scale > 0) {
    if (digits.size() <= d.scale) digits = QString(d.scale - digits.size() + 1, u'0') + digits;
    digits.insert(digits.size() - d.scale, u'.');
    if (oracleStyle && digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
  }
  return d.mant < 0 ? u'-' + digits : digits;
}

void simDecimalResult(sqlite3_context* c, const SimDecimal& d) {
  if (d.scale == 0 && d.mant >= std::numeric_limits<qint64>::min() && d.mant <= std::numeric_limits<qint64>::max()) {
    sqlite3_result_int64(c, qint64(d.mant));
    return;
  }
  // the store keeps doubles: the nearest one, whose shortest text is the decimal
  sqlite3_result_double(c, simDecimalToDouble(d));
}

QString simNumberText(sqlite3_value* v) {
  SimDecimal d;
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
  if (!simDecimalOf(v, d)) return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)));
  return simDecimalText(d, true);
}

void registerNumberFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "kx_add", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnAdd, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_sub", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnSub, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_mul", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnMul, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_div", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnDiv, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim

namespace kx::db::sim {

namespace {

// Rounds to a number of decimals (half away from zero); false on overflow.
bool roundDecTo(SimDecimal& d, int decimals) {
  while (d.scale > decimals) {
    const __int128 r = d.mant % 10;
    d.mant /= 10;
    --d.scale;
    if (d.scale == decimals) { if (r >= 5) ++d.mant; else if (r <= -5) --d.mant; }
  }
  while (d.scale < decimals) {
    if (absI(d.mant) >= kDecLimit) return false;
    d.mant *= 10;
    ++d.scale;
  }
  return true;
}

}  // namespace

// TO_CHAR(number, format): 9 0 , . G D $ S MI PR FM EEEE as Oracle's
// number format models; anything else is ORA-01481.
QString simFormatNumberText(const SimDecimal& value, const QString& fmtIn, QString& error) {
  QString f = fmtIn.toUpper();
  bool fm = false, dollar = false, sLead = false, sTrail = false, mi = false, pr = false, eeee = false;
  if (f.startsWith(QLatin1String("FM"))) { fm = true; f.remove(0, 2); }
  if (f.startsWith(u'S')) { sLead = true; f.remove(0, 1); }
  if (f.endsWith(QLatin1String("MI"))) { mi = true; f.chop(2); }
  else if (f.endsWith(QLatin1String("PR"))) { pr = true; f.chop(2); }
  else if (f.endsWith(u'S')) { sTrail = true; f.chop(1); }
  if (f.endsWith(QLatin1String("EEEE"))) { eeee = true; f.chop(4); }
  if (f.startsWith(u'$')) { dollar = true; f.remove(0, 1); }
  QString intPat, fracPat;
  bool point = false;
  for (const QChar ch : f) {
    const char16_t c = ch.unicode();
    if (c == u'.' || c == u'D') {
      if (point) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
      point = true;
      continue;
    }
    if (c == u'9' || c == u'0' || ((c == u',' || c == u'G') && !point)) { (point ? fracPat : intPat) += (c == u'G' ? QChar(u',') : ch); continue; }
    error = QStringLiteral("ORA-01481: invalid number format model");
    return {};
  }
  if (intPat.startsWith(u',')) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
  const bool neg = value.mant < 0;
  SimDecimal a = value;
  if (neg) a.mant = -a.mant;
  const int fracDigits = int(fracPat.size());
  QString body;
  if (eeee) {
    // one digit before the point, the rest after, then E+nn
    int exp = 0;
    if (a.mant != 0) {
      const QString digits = simDecimalText(SimDecimal{a.mant, 0}, false);
      exp = int(digits.size()) - 1 - a.scale;
    }
    SimDecimal m = a;
    m.scale += exp;   // m = a / 10^exp
    if (!roundDecTo(m, fracDigits)) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
    if (m.mant >= pow10i(fracDigits + 1)) { m.mant /= 10; ++exp; }
    QString mt = simDecimalText(m, false);
    if (fracDigits > 0 && !mt.contains(u'.')) mt += u'.' + QString(fracDigits, u'0');
    else if (fracDigits > 0) { const int have = int(mt.size() - mt.indexOf(u'.') - 1); mt += QString(fracDigits - have, u'0'); }
    body = mt + u'E' + (exp < 0 ? u'-' : u'+') + QString::number(std::abs(exp)).rightJustified(2, u'0');
  } else {
    if (!roundDecTo(a, fracDigits)) { error = QStringLiteral("ORA-01481: invalid number format model"); return {}; }
    QString all = simDecimalText(SimDecimal{a.mant, 0}, false);
    QString intDigits = fracDigits > 0 ? all.left(all.size() - fracDigits) : all;
    QString fracDigitsText = fracDigits > 0 ? all.right(fracDigits).rightJustified(fracDigits, u'0') : QString();
    if (all.size() < fracDigits) { intDigits.clear(); fracDigitsText = all.rightJustified(fracDigits, u'0'); }
    if (intDigits == QLatin1String("0")) intDigits.clear();
    int positions = 0;
    for (const QChar ch : intPat) if (ch != u',') ++positions;
    if (intDigits.isEmpty() && !point && a.mant == 0) intDigits = QStringLiteral("0");   // zero shows as 0
    if (intDigits.size() > positions) {
      int width = int(fmtIn.size()) + 1 - (fm ? 2 : 0);
      return QString(width, u'#');
    }
    // integer part, right to left; a 0 in the model shows zeros from there on
    const int firstZero = int(intPat.indexOf(u'0'));
    QString ip;
    int di = int(intDigits.size()) - 1;
    for (int k = int(intPat.size()) - 1; k >= 0; --k) {
      const QChar pc = intPat[k];
      const bool forced = firstZero >= 0 && k >= firstZero;
      if (pc == u',') {
        ip.prepend(di >= 0 || forced ? QChar(u',') : QChar(u' '));
        continue;
      }
      if (di >= 0) ip.prepend(intDigits[di--]);
      else ip.prepend(forced ? QChar(u'0') : QChar(u' '));
    }
    QString fp;
    if (point) {
      fp = QStringLiteral(".") + fracDigitsText;
      if (fm) {
        // trailing zeros of 9 positions go in fill mode
        int k = fracDigits - 1;
        while (k >= 0 && fracPat[k] == u'9' && fp[k + 1] == u'0') { fp.chop(1); --k; }
      }
    }
    body = ip + fp;
  }
  // the sign: in front of the first digit, or where S, MI, PR put it
  const int lead = int(body.size() - QString(body).trimmed().size() ? body.indexOf(QRegularExpression(QStringLiteral("\\S"))) : 0);
  QString head = body.left(std::max(0, lead)), digitsText = body.mid(std::max(0, lead));
  if (dollar) digitsText.prepend(u'$');
  QString out;
  if (sLead) out = head + (neg ? u'-' : u'+') + digitsText;
  else if (sTrail) out = head + digitsText + (neg ? u'-' : u'+');
  else if (mi) out = head + digitsText + (neg ? u'-' : u' ');
  else if (pr) out = head + (neg ? u'<' + digitsText + u'>' : u' ' + digitsText + u' ');
  else out = head + (neg ? u'-' : u' ') + digitsText;
  if (eeee && !fm) {
    const int width = int(fmtIn.size()) + 1;
    if (out.size() < width) out = QString(width - out.size(), u' ') + out;
  }
  if (fm) out = out.trimmed();
  return out;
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
