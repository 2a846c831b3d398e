// Oracle's SQL functions for the stand-in's SQLite engine.
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/simfuncs.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/sql/simresult.h"
#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/dbtypes.h"
#include <QDateTime>
#include <QTimeZone>
#include <QRegularExpression>
#include <sqlite3.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace kx::db::sim {

namespace {

Server::Impl::FnData* fnd(sqlite3_context* c) { return static_cast<Server::Impl::FnData*>(sqlite3_user_data(c)); }
Server::Impl* srv(sqlite3_context* c) { return fnd(c)->srv; }

QString text(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_BLOB && simIsNumberValue(v)) return simNumberText(v);   // a number as Oracle writes it
  const unsigned char* p = sqlite3_value_text(v);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : QString();
}
bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNum(sqlite3_value* v) {
  return simIsNumberValue(v);
}
void resultText(sqlite3_context* c, const QString& s) {
  if (s.isEmpty()) { sqlite3_result_null(c); return; }   // '' is NULL
  const QByteArray b = s.toUtf8();
  // terminated unless a NUL is part of the text (see simresult.h)
  sqlite3_result_text(c, b.constData(), b.contains('\0') ? int(b.size()) : -1, SQLITE_TRANSIENT);
}

// The bytes of a text value as they are, without the terminating NUL that
// sqlite3_value_text adds (for a value read from a row that means copying
// it into a new buffer). Only for TEXT values; n is the length in bytes.
const unsigned char* textBytes(sqlite3_value* v, int& n) {
  const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
  n = sqlite3_value_bytes(v);
  return p ? p : reinterpret_cast<const unsigned char*>("");
}

// Two texts compared on their bytes where that gives what comparing them as
// UTF-16 gives: the first difference (or the end of the shorter) falls after
// an ASCII byte or at the start, between ASCII bytes. 2: not decided here.
int asciiBytesOrder(const unsigned char* p, int na, const unsigned char* q, int nb) {
  const int m = std::min(na, nb);
  int k = 0;
  while (k < m && p[k] == q[k]) ++k;
  if (k > 0 && p[k - 1] >= 0x80) return 2;
  if (k == m) return na == nb ? 0 : na < nb ? -1 : 1;
  if (p[k] >= 0x80 || q[k] >= 0x80) return 2;
  return p[k] < q[k] ? -1 : 1;
}
int asciiTextOrder(sqlite3_value* a, sqlite3_value* b) {
  if (sqlite3_value_type(a) != SQLITE_TEXT || sqlite3_value_type(b) != SQLITE_TEXT) return 2;
  int na = 0, nb = 0;
  const unsigned char* p = textBytes(a, na);
  const unsigned char* q = textBytes(b, nb);
  return asciiBytesOrder(p, na, q, nb);
}

// The fast paths of DECODE, GREATEST, LEAST and || below; off, every call
// takes the general path (tests compare the two).
bool quickArgumentsOn = true;

// Two texts, bytes first: the same order as comparing them as UTF-16.
int textOrder(sqlite3_value* a, sqlite3_value* b) {
  const int r = asciiTextOrder(a, b);
  return r != 2 ? r : QString::compare(text(a), text(b));
}

// Compares as Oracle would for the pair: numbers numerically, else text.
int cmp(sqlite3_value* a, sqlite3_value* b) {
  if (quickArgumentsOn) {
    // the common pairs first: two texts (never numbers), two whole numbers
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
      int na = 0, nb = 0;
      const unsigned char* p = textBytes(a, na);
      const unsigned char* q = textBytes(b, nb);
      const int r = asciiBytesOrder(p, na, q, nb);
      return r != 2 ? r : QString::compare(text(a), text(b));
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
      const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
  if (isNum(a) || isNum(b)) {
    SimDecimal x, y;
    if (simDecimalOf(a, x) && simDecimalOf(b, y)) return simDecimalCompare(x, y);
  }
  const int r = asciiTextOrder(a, b);
  if (r != 2) return r;
  return QString::compare(text(a), text(b));
}

void fnUser(sqlite3_context* c, int, sqlite3_value**) { resultText(c, fnd(c)->ctx.user); }
void fnUid(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int64(c, fnd(c)->ctx.userId); }
void fnSysdate(sqlite3_context* c, int, sqlite3_value**) {
  resultText(c, simStoredText(QDateTime::currentDateTime()));
}

// Whether argument k of the call is a constant of its statement (a literal):
// its register holds SQLite's own copy, which sqlite3_result_value hands on
// without copying it. SQLite keeps auxiliary data only for constant
// arguments, so one mark set on a call and found on the next tells. What
// was learnt is remembered by the call's context, which stays the same for
// one call in a statement while the statement lives; a context reused by a
// later statement at worst takes the slower of two right ways.
struct ConstArgs {
  sqlite3_context* ctx = nullptr;
  uint32_t known = 0, constant = 0, marked = 0;
};
thread_local ConstArgs constArgs[128];
char constMark;

ConstArgs& constArgsOf(sqlite3_context* c) {
  // two places a context may take: calls of one statement rarely push each other out (each
  // push-out costs a mark set again, one allocation)
  const size_t h = size_t((uint64_t(reinterpret_cast<uintptr_t>(c)) * 0x9E3779B97F4A7C15ull) >> 57);
  ConstArgs& a = constArgs[h];
  if (a.ctx == c || a.ctx == nullptr) return a;
  ConstArgs& b = constArgs[h ^ 1];
  if (b.ctx == c || b.ctx == nullptr) return b;
  return a;
}

bool constantArg(sqlite3_context* c, int k) {
  if (k >= 32) return false;
  ConstArgs& a = constArgsOf(c);
  if (a.ctx != c) a = ConstArgs{c};
  const uint32_t bit = 1u << k;
  if (a.known & bit) return a.constant & bit;
  if (a.marked & bit) {
    a.known |= bit;
    if (sqlite3_get_auxdata(c, k) == &constMark) a.constant |= bit;
    return a.constant & bit;
  }
  a.marked |= bit;
  sqlite3_set_auxdata(c, k, &constMark, nullptr);
  return false;
}

// Argument k handed back as the result.
void resultArg(sqlite3_context* c, sqlite3_value** v, int k) {
  if (!quickArgumentsOn) {
    sqlite3_result_value(c, v[k]);
    return;
  }
  const int t = sqlite3_value_type(v[k]);
  if ((t != SQLITE_TEXT && t != SQLITE_BLOB) || constantArg(c, k)) sqlite3_result_value(c, v[k]);
  else simResultArg(c, v[k]);
}

void fnConcat(sqlite3_context* c, int n, sqlite3_value** v) {
  if (quickArgumentsOn && n == 2) {
    const int t0 = sqlite3_value_type(v[0]), t1 = sqlite3_value_type(v[1]);
    if (t0 == SQLITE_TEXT && t1 == SQLITE_TEXT) {
      // two texts: joined on the stack and copied once into the result
      int n0 = 0, n1 = 0;
      const unsigned char* p0 = textBytes(v[0], n0);
      const unsigned char* p1 = textBytes(v[1], n1);
      char buf[512];
      if (n0 > 0 && n1 > 0 && n0 + n1 < int(sizeof buf)) {
        std::memcpy(buf, p0, size_t(n0));
        std::memcpy(buf + n0, p1, size_t(n1));
        buf[n0 + n1] = '\0';
        // terminated unless a NUL is part of the text (see simresult.h)
        sqlite3_result_text(c, buf, std::memchr(buf, 0, size_t(n0 + n1)) ? n0 + n1 : -1, SQLITE_TRANSIENT);
        return;
      }
    } else if ((t0 == SQLITE_TEXT && t1 == SQLITE_NULL) || (t0 == SQLITE_NULL && t1 == SQLITE_TEXT)) {
      // a name and an absent suffix: the name
      const int only = t0 == SQLITE_TEXT ? 0 : 1;
      if (sqlite3_value_bytes(v[only]) > 0) {
        resultArg(c, v, only);
        return;
      }
    }
  }
  // one text and the rest NULL (a name and an absent suffix): that text
  int only = -1, given = 0;
  for (int i = 0; i < n; ++i)
    if (!isNull(v[i])) only = i, ++given;
  if (given == 1 && sqlite3_value_type(v[only]) == SQLITE_TEXT && sqlite3_value_bytes(v[only]) > 0) {
    resultArg(c, v, only);
    return;
  }
  QByteArray out;
  for (int i = 0; i < n; ++i) {
    if (isNull(v[i])) continue;
    if (isNum(v[i])) { out.append(simNumberText(v[i]).toUtf8()); continue; }
    out.append(reinterpret_cast<const char*>(sqlite3_value_text(v[i])), sqlite3_value_bytes(v[i]));
  }
  if (out.isEmpty()) sqlite3_result_null(c);
  else sqlite3_result_text(c, out.constData(), out.size(), SQLITE_TRANSIENT);
}

void fnNvl(sqlite3_context* c, int, sqlite3_value** v) { resultArg(c, v, isNull(v[0]) ? 1 : 0); }
void fnNvl2(sqlite3_context* c, int, sqlite3_value** v) { resultArg(c, v, isNull(v[0]) ? 2 : 1); }

// DECODE compares character values without blank-padding: equal bytes are
// equal texts; other pairs go through cmp.
bool decodeMatch(sqlite3_value* e, sqlite3_value* s) {
  const int te = sqlite3_value_type(e), ts = sqlite3_value_type(s);
  if (te == SQLITE_NULL || ts == SQLITE_NULL) return te == ts;   // DECODE takes two NULLs as equal
  if (quickArgumentsOn && te == SQLITE_TEXT && ts == SQLITE_TEXT) {
    int ne = 0, ns = 0;
    const unsigned char* pe = textBytes(e, ne);
    const unsigned char* ps = textBytes(s, ns);
    const int m = std::min(ne, ns);
    int k = 0;
    while (k < m && pe[k] == ps[k]) ++k;
    if (k == m && ne == ns) return true;   // the same bytes
    // different where ASCII decides it (as asciiTextOrder): not equal
    if ((k == 0 || pe[k - 1] < 0x80) && (k == m || (pe[k] < 0x80 && ps[k] < 0x80))) return false;
    return textOrder(e, s) == 0;
  }
  return cmp(e, s) == 0;
}

void fnDecode(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n < 3) { sqlite3_result_error(c, "DECODE needs at least three arguments", -1); return; }
  int i = 1;
  for (; i + 1 < n; i += 2) {
    if (decodeMatch(v[0], v[i])) { resultArg(c, v, i + 1); return; }
  }
  if (i < n) resultArg(c, v, i);
  else sqlite3_result_null(c);
}

void fnGreatest(sqlite3_context* c, int n, sqlite3_value** v, bool greatest) {
  int best = 0;
  for (int i = 0; i < n; ++i) if (isNull(v[i])) { sqlite3_result_null(c); return; }
  for (int i = 1; i < n; ++i) {
    const int r = cmp(v[i], v[best]);
    if (greatest ? r > 0 : r < 0) best = i;
  }
  resultArg(c, v, best);
}
void fnG(sqlite3_context* c, int n, sqlite3_value** v) { fnGreatest(c, n, v, true); }
void fnL(sqlite3_context* c, int n, sqlite3_value** v) { fnGreatest(c, n, v, false); }

// Oracle date format models <-> Qt
QDateTime parseStored(const QString& s) {
  QDateTime d;
  if (s.size() >= 19 && simStoredDate(s.left(19), d)) return d;
  if (s.size() >= 10 && simStoredDate(s.left(10), d)) return d;
  return {};
}

// The upper-case form of a format model, kept from the last call: a query
// passes the same model once per row.
struct SimFormatUpper {
  QString from, upper;
  const QString& of(const QString& fmt) {
    if (fmt != from || from.isNull()) {
      from = fmt;
      upper = fmt.toUpper();
    }
    return upper;
  }
};

// TO_CHAR(date, format) with Oracle's datetime format elements. Text
// elements take the case of the model ("MONTH", "Month", "month"); FM
// switches off padding. An element Oracle does not know is ORA-01821.
QString formatDate(const QDateTime& d, const QString& fmt, QString* error = nullptr, const QString& fraction = {}, const QString* zone = nullptr) {
  static const char* monthNames[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  static const char* dayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
  static const char* roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  QString out;
  out.reserve(fmt.size() + 16);
  static thread_local SimFormatUpper upperModel;
  const QString& f = upperModel.of(fmt);
  bool fm = false;
  int i = 0;
  // compared in place: these run once per element of every value of a column
  auto take = [&]<std::size_t N>(const char (&w)[N]) {
    constexpr int n = int(N - 1);
    if (i >= f.size() || f[i].unicode() != char16_t(w[0])) return false;
    if (QStringView(f).mid(i, n) == QLatin1String(w, n)) { i += n; return true; }
    return false;
  };
  // the case of the element as written
  auto cased = [&](const QString& word, int at) -> QString {
    const QChar a = at < fmt.size() ? fmt[at] : QChar(), b = at + 1 < fmt.size() ? fmt[at + 1] : QChar();
    if (a.isLower()) return word.toLower();
    if (b.isLower() && word.size() > 1) return QString(word.left(1) + word.mid(1).toLower());
    return word;
  };
  // Zero-padded to the element's width unless FM is on; written in place.
  auto putNum = [&](qint64 v, int width) {
    if (fm || v < 0) {
      out += fm ? QString::number(v) : QString::number(v).rightJustified(width, u'0');
      return;
    }
    char16_t digits[24];
    int n = 0;
    do {
      digits[n++] = char16_t(u'0' + v % 10);
      v /= 10;
    } while (v);
    for (int k = n; k < width; ++k) out += u'0';
    while (n) out += QChar(digits[--n]);
  };
  const QDate dt = d.date();
  const QTime tm = d.time();
  while (i < f.size()) {
    const int at = i;
    const QChar ch = f[i];
    if (fmt[i] == u'"') {
      const int e = fmt.indexOf(u'"', i + 1);
      out += fmt.mid(i + 1, (e < 0 ? fmt.size() : e) - i - 1);
      i = e < 0 ? int(fmt.size()) : e + 1;
    } else if (QStringLiteral("-/,.;: ").contains(ch)) { out += fmt[i]; ++i; }
    else if (take("FM")) fm = !fm;
    else if (take("FX")) {}
    else if (zone && (take("TZH") || take("TZM") || take("TZR") || take("TZD"))) {
      // the zone of a TIMESTAMP WITH TIME ZONE: its offset at that time, or its region
      const QString e = f.mid(at, 3);
      const QDateTime wall(dt, tm, Qt::UTC);
      const int off = tz::offsetForLocal(*zone, wall);
      const QString offText = tz::offsetText(off);
      if (e == QLatin1String("TZH")) out += offText.left(3);
      else if (e == QLatin1String("TZM")) out += offText.mid(4, 2);
      else if (e == QLatin1String("TZR")) out += zone->startsWith(u'+') || zone->startsWith(u'-') ? *zone : zone->toUpper();
      else if (!zone->startsWith(u'+') && !zone->startsWith(u'-'))
        out += QTimeZone(zone->toLatin1()).abbreviation(wall.addSecs(-off));
    }
    else if (take("SYYYY") || take("YYYY") || take("RRRR")) putNum(dt.year(), 4);
    else if (take("Y,YYY")) out += QStringLiteral("%1,%2").arg(dt.year() / 1000).arg(dt.year() % 1000, 3, 10, QLatin1Char('0'));
    else if (take("IYYY")) { int y = 0; dt.weekNumber(&y); putNum(y, 4); }
    else if (take("YYY")) putNum(dt.year() % 1000, 3);
    else if (take("YY") || take("RR")) putNum(dt.year() % 100, 2);
    else if (take("IW")) putNum(dt.weekNumber(), 2);
    else if (take("Y")) out += QString::number(dt.year() % 10);
    else if (take("MONTH")) { const QString m = cased(QLatin1String(monthNames[dt.month() - 1]), at); out += fm ? m : m.leftJustified(9); }
    else if (take("MON")) out += cased(QString::fromLatin1(monthNames[dt.month() - 1]).left(3), at);
    else if (take("MM")) putNum(dt.month(), 2);
    else if (take("MI")) putNum(tm.minute(), 2);
    else if (take("RM")) { const QString r = cased(QLatin1String(roman[dt.month() - 1]), at); out += fm ? r : r.leftJustified(4); }
    else if (take("DDD")) putNum(dt.dayOfYear(), 3);
    else if (take("DD")) putNum(dt.day(), 2);
    else if (take("DAY")) { const QString w = cased(QLatin1String(dayNames[dt.dayOfWeek() - 1]), at); out += fm ? w : w.leftJustified(9); }
    else if (take("DY")) out += cased(QString::fromLatin1(dayNames[dt.dayOfWeek() - 1]).left(3), at);
    else if (take("D")) out += QString::number(dt.dayOfWeek() % 7 + 1);
    else if (take("HH24")) putNum(tm.hour(), 2);
    else if (take("HH12") || take("HH")) putNum((tm.hour() + 11) % 12 + 1, 2);
    else if (take("SSSSS")) putNum(tm.msecsSinceStartOfDay() / 1000, 5);
    else if (take("SS")) putNum(tm.second(), 2);
    else if (take("X")) out += u'.';
    else if (take("FF")) {
      int digits = 6;
      if (i < f.size() && f[i].isDigit() && f[i] != u'0') { digits = f[i].digitValue(); ++i; }
      // the stored fraction (up to nine digits), else the milliseconds
      const QString all = fraction.isEmpty() ? QString::number(tm.msec()).rightJustified(3, u'0') : fraction;
      out += QString(all + QStringLiteral("000000000")).left(digits);
    }
    else if (take("AM") || take("PM")) out += cased(tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), at);
    else if (take("A.M.") || take("P.M.")) out += cased(tm.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), at);
    else if (take("AD") || take("BC")) out += cased(dt.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC"), at);
    else if (take("CC")) putNum((dt.year() + 99) / 100, 2);
    else if (take("WW")) putNum((dt.dayOfYear() - 1) / 7 + 1, 2);
    else if (take("W")) out += QString::number((dt.day() - 1) / 7 + 1);
    else if (take("Q")) out += QString::number((dt.month() - 1) / 3 + 1);
    else if (take("J")) putNum(dt.toJulianDay(), 7);
    else {
      if (error) *error = QStringLiteral("ORA-01821: date format not recognized");
      return {};
    }
  }
  return out;
}

// Text -> date by a format model. On failure the error is Oracle's message
// for it (ORA-01858 where a digit was due, else ORA-01861).
bool parseDate(const QString& s, const QString& fmt, QDateTime& out, QString* error = nullptr, QString* fraction = nullptr,
               QString* zone = nullptr) {
  auto failWith = [error](const char* msg) {
    if (error) *error = QString::fromLatin1(msg);
    return false;
  };
  static const char* const noMatch = "ORA-01861: literal does not match format string";
  static const char* mon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int Y = 1, M = 1, D = 1, h = 0, m = 0, sec = 0;
  bool pm = false, ampm = false;
  QString tzh, tzm, tzr;
  static thread_local SimFormatUpper upperModel;
  const QString& f = upperModel.of(fmt);
  const QString u = s.toUpper();
  int i = 0, j = 0;
  bool nonNumeric = false, shortInput = false;
  const char* range = nullptr;   // a field out of its range: Oracle's own message
  auto num = [&](int maxDigits, int& dst) {
    int n = 0, k = 0;
    while (j < u.size() && k < maxDigits && u[j].isDigit()) { n = n * 10 + u[j].digitValue(); ++j; ++k; }
    if (k == 0) {
      if (j < u.size()) nonNumeric = true;
      else shortInput = true;
      return false;
    }
    dst = n;
    return true;
  };
  // compared in place: these run once per element of every value of a column
  auto take = [&]<std::size_t N>(const char (&w)[N]) {
    constexpr int n = int(N - 1);
    if (i >= f.size() || f[i].unicode() != char16_t(w[0])) return false;
    if (QStringView(f).mid(i, n) == QLatin1String(w, n)) { i += n; return true; }
    return false;
  };
  while (i < f.size()) {
    bool ok = true;
    if (take("YYYY") || take("RRRR")) ok = num(4, Y);
    else if (take("YY") || take("RR")) { ok = num(2, Y); Y += Y < 50 ? 2000 : 1900; }
    else if (take("MM")) { ok = num(2, M); if (ok && (M < 1 || M > 12)) range = "ORA-01843: not a valid month"; }
    else if (take("MON")) {
      ok = false;
      for (int k = 0; k < 12; ++k) if (QStringView(u).mid(j, 3) == QLatin1String(mon[k])) { M = k + 1; j += 3; ok = true; break; }
      if (!ok && j < u.size()) { ok = true; range = "ORA-01843: not a valid month"; }
    } else if (take("DD")) { ok = num(2, D); if (ok && (D < 1 || D > 31)) range = "ORA-01847: day of month must be between 1 and last day of month"; }
    else if (take("HH24")) { ok = num(2, h); if (ok && h > 23) range = "ORA-01850: hour must be between 0 and 23"; }
    else if (take("HH12") || take("HH")) { ok = num(2, h); ampm = true; if (ok && (h < 1 || h > 12)) range = "ORA-01849: hour must be between 1 and 12"; }
    else if (take("MI")) { ok = num(2, m); if (ok && m > 59) range = "ORA-01851: minutes must be between 0 and 59"; }
    else if (take("SS")) { ok = num(2, sec); if (ok && sec > 59) range = "ORA-01852: seconds must be between 0 and 59"; }
    else if (take("FF")) {
      // fractional seconds: TO_TIMESTAMP only; FF1..FF9 take at most that many digits
      if (!fraction) return failWith("ORA-01821: date format not recognized");
      int most = 9;
      if (i < f.size() && f[i].isDigit() && f[i] != u'0') { most = f[i].digitValue(); ++i; }
      QString digits;
      while (j < u.size() && digits.size() < most && u[j].isDigit()) digits += u[j++];
      if (digits.isEmpty()) ok = false;
      while (digits.endsWith(u'0')) digits.chop(1);
      *fraction = digits;
    } else if (take("X")) {
      ok = j < u.size() && u[j] == u'.';
      ++j;
    }
    else if (take("AM") || take("PM")) { pm = u.mid(j, 2) == QLatin1String("PM"); j += 2; ampm = true; }
    else if (take("TZH") || take("TZM") || take("TZR") || take("TZD")) {
      // TO_TIMESTAMP_TZ only: the zone as an offset or a region name
      if (!zone) return failWith("ORA-01821: date format not recognized");
      const QString e = f.mid(i - 3, 3);
      int k = j;
      if (e == QLatin1String("TZH")) {
        if (k < u.size() && (u[k] == u'+' || u[k] == u'-')) ++k;
        while (k < u.size() && k - j < 3 && u[k].isDigit()) ++k;
        tzh = s.mid(j, k - j);
        if (tzh.isEmpty() || !tzh.back().isDigit()) ok = false;
      } else if (e == QLatin1String("TZM")) {
        while (k < u.size() && k - j < 2 && u[k].isDigit()) ++k;
        tzm = s.mid(j, k - j);
        if (tzm.isEmpty()) ok = false;
      } else if (e == QLatin1String("TZR")) {
        if (k < u.size() && (u[k] == u'+' || u[k] == u'-')) {
          ++k;
          while (k < u.size() && (u[k].isDigit() || u[k] == u':')) ++k;
        } else {
          while (k < u.size() && (u[k].isLetterOrNumber() || u[k] == u'/' || u[k] == u'_' || u[k] == u'-' || u[k] == u'+')) ++k;
        }
        tzr = s.mid(j, k - j);
        if (tzr.isEmpty()) ok = false;
      } else {
        while (k < u.size() && u[k].isLetter()) ++k;
      }
      j = k;
    }
    else if (take("FM")) {}
    else { ++i; if (j < u.size()) ++j; }
    if (!ok) return failWith(nonNumeric ? "ORA-01858: a non-numeric character was found where a numeric was expected"
                             : shortInput ? "ORA-01840: input value not long enough for date format" : noMatch);
    if (range) return failWith(range);
  }
  if (ampm) h = h % 12 + (pm ? 12 : 0);
  if (j < u.size() && !QStringView(u).mid(j).trimmed().isEmpty()) return failWith("ORA-01830: date format picture ends before converting entire input string");
  if (!QDate::isValid(Y, M, D)) return failWith("ORA-01839: date not valid for month specified");
  if (zone) {
    zone->clear();
    QString given = tzr;
    if (given.isEmpty() && !tzh.isEmpty()) {
      const QString hh = tzh.startsWith(u'+') || tzh.startsWith(u'-') ? tzh : u'+' + tzh;
      given = hh + u':' + (tzm.isEmpty() ? QStringLiteral("00") : tzm);
    }
    if (!given.isEmpty() && !tz::normalizeZone(given, *zone)) {
      const bool offset = given.startsWith(u'+') || given.startsWith(u'-');
      return failWith(offset ? "ORA-01874: time zone hour must be between -15 and 15" : "ORA-01882: timezone region not found");
    }
  }
  out = QDateTime(QDate(Y, M, D), QTime(h, m, sec), Qt::UTC);
  return out.isValid() || failWith(noMatch);
}

// "YYYY-MM-DD HH:MI:SS" with up to nine fraction digits, checked by hand:
// it runs once per date value of every row.
bool looksStoredDate(const QString& s) {
  const qsizetype n = s.size();
  if (n < 19 || n > 29) return false;
  static constexpr char kStoredShape[] = "dddd-dd-dd dd:dd:dd";
  auto digit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
  for (int k = 0; k < 19; ++k)
    if (kStoredShape[k] == 'd' ? !digit(s[k]) : s[k].unicode() != char16_t(kStoredShape[k])) return false;
  if (n == 19) return true;
  if (s[19] != u'.' || n == 20) return false;
  for (qsizetype k = 20; k < n; ++k)
    if (!digit(s[k])) return false;
  return true;
}

// Whether the day exists in the Gregorian calendar (year 1 to 9999): what
// QDate::isValid says for those years, without the call.
bool validDay(int y, int m, int d) {
  static constexpr unsigned char kDays[] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m]) return false;
  return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

// Two digits at p as their number, or -1.
inline int digitPair(const unsigned char* p) {
  const unsigned a = unsigned(p[0]) - '0', b = unsigned(p[1]) - '0';
  return a <= 9 && b <= 9 ? int(a * 10 + b) : -1;
}

// A stored date "YYYY-MM-DD HH:MI:SS" (a valid one) into its fields.

bool storedDateFields(const unsigned char* p, int n, int f[6]) {
  if (n != 19 || !p) return false;
  if (p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':') return false;
  const int hi = digitPair(p), lo = digitPair(p + 2);
  f[1] = digitPair(p + 5), f[2] = digitPair(p + 8), f[3] = digitPair(p + 11), f[4] = digitPair(p + 14), f[5] = digitPair(p + 17);
  if ((hi | lo | f[1] | f[2] | f[3] | f[4] | f[5]) < 0) return false;
  f[0] = hi * 100 + lo;
  return f[0] >= 1 && validDay(f[0], f[1], f[2]) && f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

// The numeric elements of a date model: YYYY MM DD HH24 MI SS (0..5) and
// the separators; anything else (-1) leaves the model to the full reader.
// Each element is the one the full reader takes at that place.
int dateElementAt(const unsigned char* f, int n, int i, int& len) {
  auto up = [&](int k) -> char {
    if (k >= n) return '\0';
    const unsigned char ch = f[k];
    return ch >= 'a' && ch <= 'z' ? char(ch - ('a' - 'A')) : char(ch);
  };
  auto is = [&]<std::size_t N>(const char (&w)[N]) {
    constexpr int l = int(N - 1);
    for (int k = 0; k < l; ++k)
      if (up(i + k) != w[k]) return false;
    len = l;
    return true;
  };
  switch (up(i)) {
    case 'Y': return is("YYYY") ? 0 : -1;
    case 'M': return is("MON") ? -1 : is("MM") ? 1 : is("MI") ? 4 : -1;
    case 'D': return is("DDD") ? -1 : is("DD") ? 2 : -1;
    case 'H': return is("HH24") ? 3 : -1;
    case 'S': return is("SYYYY") || is("SSSSS") ? -1 : is("SS") ? 5 : -1;
    default: return -1;
  }
}
bool dateSeparator(unsigned char ch) {
  switch (ch) {
    case '-': case '/': case ',': case '.': case ';': case ':': case ' ': return true;
    default: return false;
  }
}

// A date model of numeric elements and separators only, read once per
// statement: SQLite keeps it with the call while the model is a constant.
struct QuickDateModel {
  bool quick = false;
  // YYYY?MM?DD?HH24?MI?SS with one separator between each: the stored
  // date's own shape, read and written by position
  bool storedShape = false;
  int steps = 0;
  signed char elem[64];   // 0..5: YYYY MM DD HH24 MI SS; -1: the separator in sep
  char sep[64];
};

bool quickDateModelsOn = true;

void compileQuickModel(const unsigned char* f, int n, QuickDateModel& m) {
  m.quick = false;
  m.steps = 0;
  for (int i = 0; i < n;) {
    if (m.steps == int(sizeof m.elem)) return;
    if (dateSeparator(f[i])) {
      m.elem[m.steps] = -1;
      m.sep[m.steps++] = char(f[i++]);
      continue;
    }
    int len = 0;
    const int e = dateElementAt(f, n, i, len);
    if (e < 0) return;
    m.elem[m.steps] = static_cast<signed char>(e);
    m.sep[m.steps++] = 0;
    i += len;
  }
  m.quick = m.steps > 0;
  static constexpr signed char kStored[] = {0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 5};
  m.storedShape = m.steps == int(sizeof kStored) && std::equal(kStored, kStored + sizeof kStored, m.elem);
}

// Positions of the separators in a text of the stored date's shape.
constexpr int kStoredSeps[] = {4, 7, 10, 13, 16};

// The model of argument `arg` when it has numeric elements only; nullptr
// leaves the call to the full format-model reader.
const QuickDateModel* quickModelOf(sqlite3_context* c, int arg, sqlite3_value* model, QuickDateModel& local) {
  if (!quickDateModelsOn || sqlite3_value_type(model) != SQLITE_TEXT) return nullptr;
  if (const auto* kept = static_cast<const QuickDateModel*>(sqlite3_get_auxdata(c, arg))) return kept->quick ? kept : nullptr;
  const unsigned char* f = sqlite3_value_text(model);
  if (!f) return nullptr;
  compileQuickModel(f, sqlite3_value_bytes(model), local);
  // SQLite may free the copy at once (a model that is not a constant): the local one serves this row
  sqlite3_set_auxdata(c, arg, new QuickDateModel(local), [](void* p) { delete static_cast<QuickDateModel*>(p); });
  return local.quick ? &local : nullptr;
}

// A field of a date in 2 or 4 digits (0 <= x <= 9999), by pairs of digits.
void putDigits(char* out, int width, int x) {
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  if (width == 4) {
    const int hi = x / 100;
    out[0] = kPairs[2 * hi];
    out[1] = kPairs[2 * hi + 1];
    out += 2;
    x -= hi * 100;
  }
  out[0] = kPairs[2 * x];
  out[1] = kPairs[2 * x + 1];
}

// TO_CHAR of a stored date by a model of numeric elements only, in bytes;
// false leaves it to formatDate (which gives the same text).
bool toCharDateQuick(sqlite3_context* c, sqlite3_value* date, const QuickDateModel& m) {
  if (sqlite3_value_type(date) != SQLITE_TEXT) return false;
  int fields[6], nd = 0;
  const unsigned char* pd = textBytes(date, nd);
  if (!storedDateFields(pd, nd, fields)) return false;
  if (m.storedShape) {
    // the stored text with the model's separators: the same digits putDigits writes
    char shaped[20];
    std::memcpy(shaped, pd, 19);
    for (int k = 0; k < 5; ++k) shaped[kStoredSeps[k]] = m.sep[2 * k + 1];
    shaped[19] = '\0';
    sqlite3_result_text(c, shaped, -1, SQLITE_TRANSIENT);   // terminated: see simresult.h
    return true;
  }
  static constexpr int kWidth[] = {4, 2, 2, 2, 2, 2};
  char out[4 * sizeof m.elem + 1];
  int k = 0;
  for (int s = 0; s < m.steps; ++s) {
    const int e = m.elem[s];
    if (e < 0) {
      out[k++] = m.sep[s];
      continue;
    }
    putDigits(out + k, kWidth[e], fields[e]);
    k += kWidth[e];
  }
  out[k] = '\0';
  sqlite3_result_text(c, out, -1, SQLITE_TRANSIENT);
  return true;
}

// TO_DATE of 19 bytes by the stored date's shape: all digits in the digits'
// places and ASCII between them are read by the element reader below as
// exactly those fields; anything else is left to it.
bool toDateStoredShape(sqlite3_context* c, const unsigned char* s) {
  if ((s[4] | s[7] | s[10] | s[13] | s[16]) >= 0x80) return false;
  const int hi = digitPair(s), lo = digitPair(s + 2), mo = digitPair(s + 5), d = digitPair(s + 8), h = digitPair(s + 11),
            mi = digitPair(s + 14), se = digitPair(s + 17);
  if ((hi | lo | mo | d | h | mi | se) < 0) return false;
  const int y = hi * 100 + lo;
  if (y < 1 || !validDay(y, mo, d) || h > 23 || mi > 59 || se > 59) return false;
  char out[20];
  std::memcpy(out, s, 19);
  out[4] = '-', out[7] = '-', out[10] = ' ', out[13] = ':', out[16] = ':';
  out[19] = '\0';
  sqlite3_result_text(c, out, -1, SQLITE_TRANSIENT);
  return true;
}

// TO_DATE of ASCII text by a model of numeric elements only, when it reads
// without error; false leaves it to parseDate (which reads it the same way).
bool toDateQuick(sqlite3_context* c, sqlite3_value* textValue, const QuickDateModel& m) {
  if (sqlite3_value_type(textValue) != SQLITE_TEXT) return false;
  int ns = 0;
  const unsigned char* s = textBytes(textValue, ns);
  if (m.storedShape && ns == 19 && toDateStoredShape(c, s)) return true;
  static constexpr int kDigits[] = {4, 2, 2, 2, 2, 2};
  static constexpr int kMax[] = {9999, 12, 31, 23, 59, 59};
  int fields[6] = {1, 1, 1, 0, 0, 0};
  int j = 0;
  for (int st = 0; st < m.steps; ++st) {
    const int e = m.elem[st];
    if (e < 0) {
      if (j < ns) {
        if (s[j] >= 0x80) return false;
        ++j;   // the reader steps over any one character here
      }
      continue;
    }
    int x = 0, got = 0;
    while (j < ns && got < kDigits[e] && s[j] >= '0' && s[j] <= '9') x = x * 10 + (s[j++] - '0'), ++got;
    if (got == 0 || x > kMax[e] || ((e == 1 || e == 2) && x < 1)) return false;
    fields[e] = x;
  }
  for (; j < ns; ++j)
    if (!(s[j] == ' ' || (s[j] >= '\t' && s[j] <= '\r'))) return false;
  if (fields[0] < 1 || !QDate::isValid(fields[0], fields[1], fields[2])) return false;
  char out[20] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0', '0', ':', '0', '0', ':', '0', '0', '\0'};
  static constexpr int kAt[] = {0, 5, 8, 11, 14, 17};
  for (int e = 0; e < 6; ++e) putDigits(out + kAt[e], kDigits[e], fields[e]);
  sqlite3_result_text(c, out, -1, SQLITE_TRANSIENT);
  return true;
}

void fnToChar(sqlite3_context* c, int n, sqlite3_value** v) {
  const int t0 = sqlite3_value_type(v[0]);
  if (t0 == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (n == 2 && t0 == SQLITE_TEXT) {
    QuickDateModel local;
    const QuickDateModel* m = quickModelOf(c, 1, v[1], local);
    if (m && toCharDateQuick(c, v[0], *m)) return;
  }
  if (isNum(v[0])) {
    if (n < 2) { resultText(c, simNumberText(v[0])); return; }
    SimDecimal dec;
    simDecimalOf(v[0], dec);
    QString err;
    const QString out = simFormatNumberText(dec, text(v[1]), err);
    if (!err.isEmpty()) { const QByteArray b = err.toUtf8(); sqlite3_result_error(c, b.constData(), b.size()); return; }
    resultText(c, out);
    return;
  }
  const QString s = text(v[0]);
  QString dateText, zone;
  if (tz::split(s, dateText, zone) && looksStoredDate(dateText)) {
    // TIMESTAMP WITH TIME ZONE: without a model, NLS_TIMESTAMP_TZ_FORMAT
    QString err;
    const QString out = formatDate(parseStored(dateText), n < 2 ? fnd(c)->ctx.nlsTimestampTzFormat : text(v[1]), &err,
                                   dateText.size() > 20 ? dateText.mid(20) : QString(), &zone);
    if (!err.isEmpty()) { const QByteArray b = err.toUtf8(); sqlite3_result_error(c, b.constData(), b.size()); return; }
    resultText(c, out);
    return;
  }
  if (!looksStoredDate(s)) {
    if (n < 2) { resultText(c, s); return; }
    // a character value with a number format: the number it holds
    SimDecimal dec;
    if (!simDecimalParse(s, dec)) { sqlite3_result_error(c, "ORA-01722: invalid number", -1); return; }
    QString err;
    const QString out = simFormatNumberText(dec, text(v[1]), err);
    if (!err.isEmpty()) { const QByteArray b = err.toUtf8(); sqlite3_result_error(c, b.constData(), b.size()); return; }
    resultText(c, out);
    return;
  }
  const QDateTime d = parseStored(s);
  QString err;
  const QString out = formatDate(d, n < 2 ? fnd(c)->ctx.nlsDateFormat : text(v[1]), &err, s.size() > 20 ? s.mid(20) : QString());
  if (!err.isEmpty()) { const QByteArray b = err.toUtf8(); sqlite3_result_error(c, b.constData(), b.size()); return; }
  resultText(c, out);
}

void fnToDate(sqlite3_context* c, int n, sqlite3_value** v) {
  const int t0 = sqlite3_value_type(v[0]);
  if (t0 == SQLITE_NULL) { sqlite3_result_null(c); return; }
  if (n >= 2 && t0 == SQLITE_TEXT) {
    QuickDateModel local;
    const QuickDateModel* m = quickModelOf(c, 1, v[1], local);
    if (m && toDateQuick(c, v[0], *m)) return;
  }
  const QString s = text(v[0]);
  QDateTime d;
  QString err;
  bool ok = parseDate(s, n >= 2 ? text(v[1]) : fnd(c)->ctx.nlsDateFormat, d, &err);  // one argument: the session's format
  if (!ok) {
    d = parseStored(s);
    ok = d.isValid() && n < 2;
  }
  if (!ok) {
    const QByteArray msg = (err.isEmpty() ? QStringLiteral("ORA-01861: literal does not match format string") : err).toUtf8();
    sqlite3_result_error(c, msg.constData(), msg.size());
    return;
  }
  resultText(c, simStoredText(d));
}

// TO_TIMESTAMP: as TO_DATE, with the fraction kept after the seconds
// ("YYYY-MM-DD HH24:MI:SS.fffffffff", trailing zeros dropped so that
// stored values order as text)
void fnToTimestamp(sqlite3_context* c, int n, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  const QString s = text(v[0]);
  if (n < 2 && looksStoredDate(s)) { sqlite3_result_value(c, v[0]); return; }
  QDateTime d;
  QString err, fraction;
  // without a model the text is in the session's TIMESTAMP format
  if (!parseDate(s, n < 2 ? fnd(c)->ctx.nlsTimestampFormat : text(v[1]), d, &err, &fraction)) {
    const QByteArray msg = (err.isEmpty() ? QStringLiteral("ORA-01861: literal does not match format string") : err).toUtf8();
    sqlite3_result_error(c, msg.constData(), msg.size());
    return;
  }
  resultText(c, simStoredText(d) + (fraction.isEmpty() ? QString() : u'.' + fraction));
}

// SYSTIMESTAMP: the server system's time with its milliseconds and zone
void fnSystimestamp(sqlite3_context* c, int, sqlite3_value**) {
  const QString zone = tz::osZone();
  resultText(c, tz::nowIn(zone, true) + u' ' + zone);
}

QString sessionZone(sqlite3_context* c) {
  const QString& z = fnd(c)->ctx.timeZone;
  return z.isEmpty() ? tz::osZone() : z;
}
// CURRENT_DATE: the date and time in the session's zone
void fnCurrentDate(sqlite3_context* c, int, sqlite3_value**) { resultText(c, tz::nowIn(sessionZone(c), false)); }
// CURRENT_TIMESTAMP: the same with the fraction and the session's zone
void fnCurrentTimestamp(sqlite3_context* c, int, sqlite3_value**) {
  const QString zone = sessionZone(c);
  resultText(c, tz::nowIn(zone, true) + u' ' + zone);
}
// LOCALTIMESTAMP: the session's wall clock, no zone
void fnLocalTimestamp(sqlite3_context* c, int, sqlite3_value**) { resultText(c, tz::nowIn(sessionZone(c), true)); }
void fnSessionTimeZone(sqlite3_context* c, int, sqlite3_value**) { resultText(c, sessionZone(c)); }
void fnDbTimeZone(sqlite3_context* c, int, sqlite3_value**) {
  const QString& z = srv(c)->dbTimeZone;
  resultText(c, z.isEmpty() ? tz::osZone() : z);
}

// TO_TIMESTAMP_TZ: the text's zone, else the session's
void fnToTimestampTz(sqlite3_context* c, int n, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  QDateTime d;
  QString err, fraction, zone;
  if (!parseDate(text(v[0]), n >= 2 ? text(v[1]) : fnd(c)->ctx.nlsTimestampTzFormat, d, &err, &fraction, &zone)) {
    const QByteArray msg = (err.isEmpty() ? QStringLiteral("ORA-01861: literal does not match format string") : err).toUtf8();
    sqlite3_result_error(c, msg.constData(), msg.size());
    return;
  }
  if (zone.isEmpty()) zone = sessionZone(c);
  resultText(c, simStoredText(d) + (fraction.isEmpty() ? QString() : u'.' + fraction) + u' ' + zone);
}

void fnToNumber(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  if (isNum(v[0])) { sqlite3_result_value(c, v[0]); return; }
  SimDecimal d;
  if (simDecimalParse(text(v[0]), d)) { simDecimalResult(c, d); return; }
  sqlite3_result_error(c, "ORA-01722: invalid number", -1);
}

void fnSubstr(sqlite3_context* c, int n, sqlite3_value** v, bool bytes) {
  if (isNull(v[0]) || isNull(v[1]) || (n > 2 && isNull(v[2]))) { sqlite3_result_null(c); return; }
  const QString s = text(v[0]);
  qint64 pos = sqlite3_value_int64(v[1]);
  if (bytes) {
    const QByteArray b = s.toUtf8();
    if (pos == 0) pos = 1;
    if (pos < 0) pos = b.size() + pos + 1;
    if (pos < 1 || pos > b.size()) { sqlite3_result_null(c); return; }
    qint64 len = n > 2 ? sqlite3_value_int64(v[2]) : b.size();
    if (len < 1) { sqlite3_result_null(c); return; }
    QByteArray part = b.mid(int(pos - 1), int(len));
    // cut a split character at the end
    while (!part.isEmpty() && QString::fromUtf8(part).toUtf8() != part) part.chop(1);
    resultText(c, QString::fromUtf8(part));
    return;
  }
  if (pos == 0) pos = 1;
  if (pos < 0) pos = s.size() + pos + 1;
  if (pos < 1 || pos > s.size()) { sqlite3_result_null(c); return; }
  const qint64 len = n > 2 ? sqlite3_value_int64(v[2]) : s.size();
  if (len < 1) { sqlite3_result_null(c); return; }
  resultText(c, s.mid(int(pos - 1), int(len)));
}
void fnSubstrC(sqlite3_context* c, int n, sqlite3_value** v) { fnSubstr(c, n, v, false); }
void fnSubstrB(sqlite3_context* c, int n, sqlite3_value** v) { fnSubstr(c, n, v, true); }

void fnLength(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  sqlite3_result_int64(c, text(v[0]).size());
}
void fnLengthB(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  if (sqlite3_value_type(v[0]) == SQLITE_BLOB) { sqlite3_result_int64(c, sqlite3_value_bytes(v[0])); return; }
  sqlite3_result_int64(c, text(v[0]).toUtf8().size());
}

void fnInstr(sqlite3_context* c, int n, sqlite3_value** v) {
  for (int i = 0; i < n; ++i) if (isNull(v[i])) { sqlite3_result_null(c); return; }
  const QString s = text(v[0]), sub = text(v[1]);
  qint64 pos = n > 2 ? sqlite3_value_int64(v[2]) : 1;
  qint64 occ = n > 3 ? sqlite3_value_int64(v[3]) : 1;
  if (pos == 0 || occ < 1) { sqlite3_result_int64(c, 0); return; }
  qint64 found = 0;
  if (pos > 0) {
    qint64 from = pos - 1;
    for (qint64 k = 0; k < occ; ++k) {
      found = s.indexOf(sub, int(from));
      if (found < 0) { sqlite3_result_int64(c, 0); return; }
      from = found + 1;
    }
  } else {
    qint64 from = s.size() + pos;
    for (qint64 k = 0; k < occ; ++k) {
      found = s.lastIndexOf(sub, int(from));
      if (found < 0) { sqlite3_result_int64(c, 0); return; }
      from = found - 1;
    }
  }
  sqlite3_result_int64(c, found + 1);
}

void fnPad(sqlite3_context* c, int n, sqlite3_value** v, bool left) {
  if (isNull(v[0]) || isNull(v[1])) { sqlite3_result_null(c); return; }
  const QString s = text(v[0]);
  const int len = int(sqlite3_value_int64(v[1]));
  const QString pad = n > 2 ? text(v[2]) : QStringLiteral(" ");
  if (len <= 0 || pad.isEmpty()) { sqlite3_result_null(c); return; }
  if (s.size() >= len) { resultText(c, s.left(len)); return; }
  QString fill;
  while (fill.size() < len - s.size()) fill += pad;
  fill.truncate(len - int(s.size()));
  resultText(c, left ? fill + s : s + fill);
}
void fnLpad(sqlite3_context* c, int n, sqlite3_value** v) { fnPad(c, n, v, true); }
void fnRpad(sqlite3_context* c, int n, sqlite3_value** v) { fnPad(c, n, v, false); }

void fnInitcap(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  QString s = text(v[0]).toLower();
  bool start = true;
  for (auto& ch : s) {
    if (ch.isLetterOrNumber()) { if (start) ch = ch.toUpper(); start = false; }
    else start = true;
  }
  resultText(c, s);
}

void fnTrunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  if (isNum(v[0])) {
    const int digits = n > 1 ? int(sqlite3_value_int64(v[1])) : 0;
    const double f = std::pow(10.0, digits);
    const double r = std::trunc(sqlite3_value_double(v[0]) * f) / f;
    if (digits <= 0) sqlite3_result_int64(c, qint64(r));
    else sqlite3_result_double(c, r);
    return;
  }
  const QDateTime d = parseStored(text(v[0]));
  if (!d.isValid()) { sqlite3_result_error(c, "ORA-01722: invalid number", -1); return; }
  resultText(c, simStoredText(QDateTime(d.date(), QTime(0, 0), Qt::UTC)));
}

void fnMod(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0]) || isNull(v[1])) { sqlite3_result_null(c); return; }
  if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && sqlite3_value_type(v[1]) == SQLITE_INTEGER) {
    const qint64 b = sqlite3_value_int64(v[1]);
    sqlite3_result_int64(c, b == 0 ? sqlite3_value_int64(v[0]) : sqlite3_value_int64(v[0]) % b);
    return;
  }
  // m - n * TRUNC(m / n), exact: both at one scale
  SimDecimal a, b;
  if (!simDecimalOf(v[0], a) || !simDecimalOf(v[1], b)) { sqlite3_result_error(c, "ORA-01722: invalid number", -1); return; }
  if (b.mant == 0) { simDecimalResult(c, a); return; }
  {
    SimDecimal x = a, y = b;
    const __int128 room = __int128(1000000000000000000LL) * 10000000000000000000ULL;   // 10^37
    while (x.scale < y.scale && (x.mant < 0 ? -x.mant : x.mant) < room) { x.mant *= 10; ++x.scale; }
    while (y.scale < x.scale && (y.mant < 0 ? -y.mant : y.mant) < room) { y.mant *= 10; ++y.scale; }
    if (x.scale == y.scale) { simDecimalResult(c, SimDecimal{x.mant % y.mant, x.scale}); return; }
  }
  SimDecimal q = simDecimalDiv(a, b);
  while (q.scale > 0) { q.mant /= 10; --q.scale; }   // toward zero
  SimDecimal nq = simDecimalMul(b, q);
  nq.mant = -nq.mant;
  simDecimalResult(c, simDecimalAdd(a, nq));
}

void fnChr(sqlite3_context* c, int, sqlite3_value** v) {
  if (isNull(v[0])) { sqlite3_result_null(c); return; }
  resultText(c, QString(QChar(char16_t(sqlite3_value_int64(v[0])))));
}

void fnSysContext(sqlite3_context* c, int, sqlite3_value** v) {
  Server::Impl* s = srv(c);
  const QString ns = text(v[0]).toUpper(), key = text(v[1]).toUpper();
  if (ns != QLatin1String("USERENV")) { sqlite3_result_null(c); return; }
  resultText(c, s->userenv(fnd(c)->ctx, key));
}

void fnRegexpLike(sqlite3_context* c, int n, sqlite3_value** v) {
  if (isNull(v[0]) || isNull(v[1])) { sqlite3_result_null(c); return; }
  QRegularExpression re(text(v[1]));
  if (n > 2 && text(v[2]).contains(u'i')) re.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
  sqlite3_result_int(c, re.match(text(v[0])).hasMatch() ? 1 : 0);
}

void fnNextval(sqlite3_context* c, int, sqlite3_value** v) {
  Server::Impl* s = srv(c);
  qint64 out = 0;
  QString err;
  if (!s->nextval(text(v[0]), text(v[1]), out, err)) {
    const QByteArray b = err.toUtf8();
    sqlite3_result_error(c, b.constData(), b.size());
    return;
  }
  fnd(c)->currval[text(v[0]) + u'.' + text(v[1])] = out;
  sqlite3_result_int64(c, out);
}

void fnCurrval(sqlite3_context* c, int, sqlite3_value** v) {
  const auto& cv = fnd(c)->currval;
  const auto it = cv.find(text(v[0]) + u'.' + text(v[1]));
  if (it == cv.end()) {
    const QByteArray b = QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(text(v[1])).toUtf8();
    sqlite3_result_error(c, b.constData(), b.size());
    return;
  }
  sqlite3_result_int64(c, it->second);
}

}  // namespace

void simSetQuickDateModels(bool on) { quickDateModelsOn = on; }
void simSetQuickArguments(bool on) { quickArgumentsOn = on; }

void registerFunctions(sqlite3* db, Server::Impl::FnData* s) {
  struct F { const char* name; int n; void (*fn)(sqlite3_context*, int, sqlite3_value**); bool det; };
  const F fs[] = {
      {"kx_user", 0, fnUser, false}, {"kx_uid", 0, fnUid, false}, {"kx_sysdate", 0, fnSysdate, false},
      {"kx_concat", -1, fnConcat, true}, {"NVL", 2, fnNvl, true}, {"NVL2", 3, fnNvl2, true},
      {"DECODE", -1, fnDecode, true}, {"GREATEST", -1, fnG, true}, {"LEAST", -1, fnL, true},
      {"TO_CHAR", 1, fnToChar, true}, {"TO_CHAR", 2, fnToChar, true}, {"TO_CHAR", 3, fnToChar, true},
      {"TO_DATE", 1, fnToDate, true}, {"TO_DATE", 2, fnToDate, true}, {"TO_DATE", 3, fnToDate, true},
      {"TO_TIMESTAMP", 1, fnToTimestamp, true}, {"TO_TIMESTAMP", 2, fnToTimestamp, true}, {"kx_systimestamp", 0, fnSystimestamp, false},
      {"kx_current_date", 0, fnCurrentDate, false}, {"kx_current_timestamp", 0, fnCurrentTimestamp, false},
      {"kx_localtimestamp", 0, fnLocalTimestamp, false}, {"kx_sessiontimezone", 0, fnSessionTimeZone, false},
      {"kx_dbtimezone", 0, fnDbTimeZone, false}, {"TO_TIMESTAMP_TZ", 1, fnToTimestampTz, true}, {"TO_TIMESTAMP_TZ", 2, fnToTimestampTz, true},
      {"TO_NUMBER", 1, fnToNumber, true}, {"TO_NUMBER", 2, fnToNumber, true},
      {"SUBSTR", 2, fnSubstrC, true}, {"SUBSTR", 3, fnSubstrC, true},
      {"SUBSTRB", 2, fnSubstrB, true}, {"SUBSTRB", 3, fnSubstrB, true},
      {"LENGTH", 1, fnLength, true}, {"LENGTHB", 1, fnLengthB, true},
      {"INSTR", 2, fnInstr, true}, {"INSTR", 3, fnInstr, true}, {"INSTR", 4, fnInstr, true},
      {"LPAD", 2, fnLpad, true}, {"LPAD", 3, fnLpad, true}, {"RPAD", 2, fnRpad, true}, {"RPAD", 3, fnRpad, true},
      {"INITCAP", 1, fnInitcap, true}, {"TRUNC", 1, fnTrunc, true}, {"TRUNC", 2, fnTrunc, true},
      {"MOD", 2, fnMod, true}, {"CHR", 1, fnChr, true}, {"SYS_CONTEXT", 2, fnSysContext, false},
      {"REGEXP_LIKE", 2, fnRegexpLike, true}, {"REGEXP_LIKE", 3, fnRegexpLike, true},
      {"kx_nextval", 2, fnNextval, false}, {"kx_currval", 2, fnCurrval, false},
  };
  for (const F& f : fs)
    sqlite3_create_function_v2(db, f.name, f.n, SQLITE_UTF8 | (f.det ? SQLITE_DETERMINISTIC : 0), s, f.fn, nullptr, nullptr, nullptr);
  registerNumberFunctions(db);
  registerStoreFunctions(db, s);
  registerMoreFunctions(db, s);   // after the table: these take over TRUNC, CHR, LPAD, RPAD
  registerPlsqlFunctions(db);
  sql::registerFrontEndFunctions(db, &s->nested);
}

bool simParseDateText(const QString& s, const QString& fmt, QDateTime& out, QString* error) { return parseDate(s, fmt, out, error); }

bool simStoredDate(const QString& s, QDateTime& out) {
  const qsizetype n = s.size();
  if (n != 10 && n != 19) return false;
  const QChar* p = s.constData();
  auto digits = [p](int at, int len, int& v) {
    v = 0;
    for (int k = 0; k < len; ++k) {
      const char16_t ch = p[at + k].unicode();
      if (ch < u'0' || ch > u'9') return false;
      v = v * 10 + int(ch - u'0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(0, 4, year) || p[4] != u'-' || !digits(5, 2, month) || p[7] != u'-' || !digits(8, 2, day)) return false;
  if (n == 19 && (p[10] != u' ' || !digits(11, 2, hour) || p[13] != u':' || !digits(14, 2, minute) || p[16] != u':' ||
                  !digits(17, 2, second)))
    return false;
  const QDate d(year, month, day);
  const QTime t(hour, minute, second);
  if (!d.isValid() || !t.isValid()) return false;
  out = QDateTime(d, t, Qt::UTC);
  return true;
}

QString simStoredText(const QDateTime& dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  if (!d.isValid()) return {};
  const int y = d.year();
  if (y < 0 || y > 9999) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%04d-%02d-%02d %02d:%02d:%02d", y < 0 ? "-" : "", y < 0 ? -y : y, d.month(),
                  d.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf);
  }
  // Digit by digit: this runs for every date value a query returns.
  return digitDateText(y, d.month(), d.day(), t.hour(), t.minute(), t.second(), u'-', true);
}

QString oracleDateText(const QString& stored, const QString& fmt) {
  const QDateTime d = parseStored(stored);
  return d.isValid() ? formatDate(d, fmt) : stored;
}

}  // namespace kx::db::sim
