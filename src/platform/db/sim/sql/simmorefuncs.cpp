// More of Oracle's SQL functions for the stand-in: dates (TRUNC and ROUND
// with formats, ADD_MONTHS, MONTHS_BETWEEN, LAST_DAY, NEXT_DAY), exact
// ROUND and TRUNC of numbers, case of every letter, REPLACE, ASCII/CHR in
// AL32UTF8, HEXTORAW/RAWTOHEX, the REGEXP_ family, USERENV, and LPAD/RPAD
// by display width.
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/sim/sql/interval.h"
#include <QTimeZone>
#include "platform/db/sim/sql/simnumber.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

namespace kx::db::sim {

namespace {

QString moreText(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_BLOB && simIsNumberValue(v)) return simNumberText(v);   // a number as Oracle writes it
  const unsigned char* p = sqlite3_value_text(v);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : QString();
}
bool moreNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool moreNum(sqlite3_value* v) { return simIsNumberValue(v); }
void moreResultText(sqlite3_context* c, const QString& s) {
  if (s.isEmpty()) { sqlite3_result_null(c); return; }
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}
void moreError(sqlite3_context* c, const QString& msg) {
  const QByteArray b = msg.toUtf8();
  sqlite3_result_error(c, b.constData(), b.size());
}
bool moreDate(sqlite3_value* v, QDateTime& out) {
  const QString s = moreText(v);
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
  if (!re.match(s).hasMatch()) return false;
  return simStoredDate(s, out);
}
void moreDateResult(sqlite3_context* c, const QDateTime& d) { moreResultText(c, simStoredText(d)); }

// The start of the unit a format names; empty format: the day.
bool truncDate(const QDateTime& d, const QString& fmtIn, QDateTime& out) {
  const QString f = fmtIn.trimmed().toUpper();
  const QDate dt = d.date();
  const QTime tm = d.time();
  if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J")) out = QDateTime(dt, QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("YYYY") || f == QLatin1String("SYYYY") || f == QLatin1String("YEAR") || f == QLatin1String("SYEAR") ||
           f == QLatin1String("YYY") || f == QLatin1String("YY") || f == QLatin1String("Y") || f == QLatin1String("RR") || f == QLatin1String("RRRR"))
    out = QDateTime(QDate(dt.year(), 1, 1), QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("Q")) out = QDateTime(QDate(dt.year(), (dt.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") || f == QLatin1String("RM"))
    out = QDateTime(QDate(dt.year(), dt.month(), 1), QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("HH") || f == QLatin1String("HH12") || f == QLatin1String("HH24")) out = QDateTime(dt, QTime(tm.hour(), 0), Qt::UTC);
  else if (f == QLatin1String("MI")) out = QDateTime(dt, QTime(tm.hour(), tm.minute()), Qt::UTC);
  else if (f == QLatin1String("DAY") || f == QLatin1String("DY") || f == QLatin1String("D"))   // weeks start on Sunday (AMERICA)
    out = QDateTime(dt.addDays(-(dt.dayOfWeek() % 7)), QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("IW")) out = QDateTime(dt.addDays(-(dt.dayOfWeek() - 1)), QTime(0, 0), Qt::UTC);
  else if (f == QLatin1String("WW")) {
    const QDate jan1(dt.year(), 1, 1);
    out = QDateTime(dt.addDays(-(jan1.daysTo(dt) % 7)), QTime(0, 0), Qt::UTC);
  } else if (f == QLatin1String("W")) {
    out = QDateTime(dt.addDays(-((dt.day() - 1) % 7)), QTime(0, 0), Qt::UTC);
  } else {
    return false;
  }
  return true;
}

bool roundDate(const QDateTime& d, const QString& fmtIn, QDateTime& out) {
  const QString f = fmtIn.trimmed().toUpper();
  QDateTime start;
  if (!truncDate(d, f, start)) return false;
  const QDate dt = d.date();
  QDateTime next;
  bool up = false;
  if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J")) {
    next = start.addDays(1);
    up = d.time().hour() >= 12;
  } else if (f.contains(u'Y') || f.startsWith(u'R')) {
    next = start.addYears(1);
    up = dt.month() >= 7;
  } else if (f == QLatin1String("Q")) {
    next = start.addMonths(3);
    up = dt.month() > start.date().month() + 1 || (dt.month() == start.date().month() + 1 && dt.day() >= 16);
  } else if (f.startsWith(QLatin1String("M")) && f != QLatin1String("MI")) {
    next = start.addMonths(1);
    up = dt.day() >= 16;
  } else if (f.startsWith(QLatin1String("HH"))) {
    next = start.addSecs(3600);
    up = d.time().minute() >= 30;
  } else if (f == QLatin1String("MI")) {
    next = start.addSecs(60);
    up = d.time().second() >= 30;
  } else {
    next = start.addDays(7);
    up = start.secsTo(d) * 2 >= start.secsTo(next);
  }
  out = up ? next : start;
  return true;
}

// ROUND/TRUNC of a number to n places, exact (half away from zero)
void numberToPlaces(sqlite3_context* c, sqlite3_value* v, int places, bool round) {
  SimDecimal d;
  if (!simDecimalOf(v, d)) { moreError(c, QStringLiteral("ORA-01722: invalid number")); return; }
  if (places >= d.scale) { simDecimalResult(c, d); return; }
  __int128 m = d.mant;
  int scale = d.scale;
  while (scale > places) {
    m /= 10;
    --scale;
  }
  if (round) {
    // the first digit dropped decides
    __int128 t = d.mant;
    for (int k = d.scale; k > places + 1; --k) t /= 10;
    const __int128 first = t % 10;
    if (first >= 5) ++m;
    else if (first <= -5) --m;
  }
  simDecimalResult(c, SimDecimal{m, scale});   // a negative scale is the zeros of ROUND(n, -k)
}

void fnTruncAny(sqlite3_context* c, int n, sqlite3_value** v, bool round) {
  if (moreNull(v[0]) || (n > 1 && moreNull(v[1]))) { sqlite3_result_null(c); return; }
  QDateTime d;
  if (!moreNum(v[0]) && moreDate(v[0], d)) {
    QDateTime out;
    const QString fmt = n > 1 ? moreText(v[1]) : QString();
    if (!(round ? roundDate(d, fmt, out) : truncDate(d, fmt, out))) { moreError(c, QStringLiteral("ORA-01821: date format not recognized")); return; }
    moreDateResult(c, out);
    return;
  }
  numberToPlaces(c, v[0], n > 1 ? int(sqlite3_value_int64(v[1])) : 0, round);
}
void fnTruncX(sqlite3_context* c, int n, sqlite3_value** v) { fnTruncAny(c, n, v, false); }
void fnRoundX(sqlite3_context* c, int n, sqlite3_value** v) { fnTruncAny(c, n, v, true); }

bool lastOfMonth(const QDate& d) { return d.day() == d.daysInMonth(); }

void fnAddMonths(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  QDateTime d;
  if (!moreDate(v[0], d)) { moreError(c, QStringLiteral("ORA-01861: literal does not match format string")); return; }
  const int n = int(sqlite3_value_int64(v[1]));
  QDate r = d.date().addMonths(n);
  // the last day of a month stays the last day
  if (lastOfMonth(d.date())) r = QDate(r.year(), r.month(), r.daysInMonth());
  moreDateResult(c, QDateTime(r, d.time(), Qt::UTC));
}

void fnMonthsBetween(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  QDateTime a, b;
  if (!moreDate(v[0], a) || !moreDate(v[1], b)) { moreError(c, QStringLiteral("ORA-01861: literal does not match format string")); return; }
  const qint64 months = (a.date().year() - b.date().year()) * 12LL + (a.date().month() - b.date().month());
  if (a.date().day() == b.date().day() || (lastOfMonth(a.date()) && lastOfMonth(b.date()))) {
    sqlite3_result_int64(c, months);
    return;
  }
  // the rest by a 31-day month, time of day included
  const qint64 secs = (a.date().day() - b.date().day()) * 86400LL + (a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / 1000;
  SimDecimal frac = simDecimalDiv(SimDecimal{secs, 0}, SimDecimal{31LL * 86400, 0});
  simDecimalResult(c, simDecimalAdd(SimDecimal{months, 0}, frac));
}

void fnLastDay(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  QDateTime d;
  if (!moreDate(v[0], d)) { moreError(c, QStringLiteral("ORA-01861: literal does not match format string")); return; }
  moreDateResult(c, QDateTime(QDate(d.date().year(), d.date().month(), d.date().daysInMonth()), d.time(), Qt::UTC));
}

void fnNextDay(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  QDateTime d;
  if (!moreDate(v[0], d)) { moreError(c, QStringLiteral("ORA-01861: literal does not match format string")); return; }
  static const char* names[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
  const QString want = moreText(v[1]).trimmed().toUpper();
  int dow = 0;
  for (int k = 0; k < 7; ++k) {
    const QString full = QLatin1String(names[k]);
    if (want.size() >= 3 && full.startsWith(want)) dow = k + 1;
  }
  if (!dow) { moreError(c, QStringLiteral("ORA-01846: not a valid day of the week")); return; }
  int add = (dow - d.date().dayOfWeek() + 7) % 7;
  if (add == 0) add = 7;
  moreDateResult(c, d.addDays(add));
}

// EXTRACT(field FROM date): YEAR, MONTH, DAY, HOUR, MINUTE, SECOND
void fnExtract(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[1])) { sqlite3_result_null(c); return; }
  const QString field = moreText(v[0]);
  if (sql::IntervalValue iv; simIntervalValue(v[1], iv)) {
    // an interval's fields carry its sign; SECOND keeps the fraction
    const int sign = iv.months < 0 || iv.seconds < 0 || iv.nanos < 0 ? -1 : 1;
    const qint64 months = std::llabs(iv.months), secs = std::llabs(iv.seconds);
    if (iv.yearMonth && (field == QLatin1String("YEAR") || field == QLatin1String("MONTH"))) {
      sqlite3_result_int64(c, sign * (field == QLatin1String("YEAR") ? months / 12 : months % 12));
      return;
    }
    if (!iv.yearMonth && field == QLatin1String("SECOND")) {
      SimDecimal d;
      simDecimalParse(QStringLiteral("%1%2.%3").arg(sign < 0 ? QStringLiteral("-") : QString()).arg(secs % 60).arg(std::llabs(iv.nanos), 9, 10, QLatin1Char('0')), d);
      simDecimalResult(c, d);
      return;
    }
    if (!iv.yearMonth && (field == QLatin1String("DAY") || field == QLatin1String("HOUR") || field == QLatin1String("MINUTE"))) {
      sqlite3_result_int64(c, sign * (field == QLatin1String("DAY") ? secs / 86400 : field == QLatin1String("HOUR") ? secs / 3600 % 24 : secs / 60 % 60));
      return;
    }
    moreError(c, QStringLiteral("ORA-30076: invalid extract field for extract source"));
    return;
  }
  QString dateText, zone;
  if (!moreNum(v[1]) && tz::split(moreText(v[1]), dateText, zone)) {
    // a value with a zone answers in UTC; its zone's fields from the zone
    qint64 ms = 0;
    QDateTime wall;
    if (!tz::instant(moreText(v[1]), ms) || !simStoredDate(dateText.left(19), wall)) {
      moreError(c, QStringLiteral("ORA-30076: invalid extract field for extract source"));
      return;
    }
    const bool offset = zone.startsWith(u'+') || zone.startsWith(u'-');
    if (field == QLatin1String("TIMEZONE_REGION")) { moreResultText(c, offset ? QStringLiteral("UNKNOWN") : zone); return; }
    if (field == QLatin1String("TIMEZONE_ABBR")) {
      moreResultText(c, offset ? QStringLiteral("UNK") : QTimeZone(zone.toLatin1()).abbreviation(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)));
      return;
    }
    const int off = tz::offsetForLocal(zone, wall);
    if (field == QLatin1String("TIMEZONE_HOUR")) { sqlite3_result_int64(c, off / 3600); return; }
    if (field == QLatin1String("TIMEZONE_MINUTE")) { sqlite3_result_int64(c, (off % 3600) / 60); return; }
    const QDateTime u = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    qint64 r = field == QLatin1String("YEAR") ? u.date().year() : field == QLatin1String("MONTH") ? u.date().month()
               : field == QLatin1String("DAY") ? u.date().day() : field == QLatin1String("HOUR") ? u.time().hour()
               : field == QLatin1String("MINUTE") ? u.time().minute() : u.time().second();
    sqlite3_result_int64(c, r);
    return;
  }
  if (field.startsWith(QLatin1String("TIMEZONE_"))) { moreError(c, QStringLiteral("ORA-30076: invalid extract field for extract source")); return; }
  QDateTime d;
  if (moreNum(v[1]) || !moreDate(v[1], d)) { moreError(c, QStringLiteral("ORA-30076: invalid extract field for extract source")); return; }
  const QString f = moreText(v[0]);
  qint64 r = 0;
  if (f == QLatin1String("YEAR")) r = d.date().year();
  else if (f == QLatin1String("MONTH")) r = d.date().month();
  else if (f == QLatin1String("DAY")) r = d.date().day();
  else if (f == QLatin1String("HOUR")) r = d.time().hour();
  else if (f == QLatin1String("MINUTE")) r = d.time().minute();
  else r = d.time().second();
  sqlite3_result_int64(c, r);
}

void fnUpperX(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  moreResultText(c, moreText(v[0]).toUpper());
}
void fnLowerX(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  moreResultText(c, moreText(v[0]).toLower());
}

void fnReplaceX(sqlite3_context* c, int n, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  const QString s = moreNum(v[0]) ? simNumberText(v[0]) : moreText(v[0]);
  if (moreNull(v[1])) { moreResultText(c, s); return; }
  const QString from = moreText(v[1]);
  const QString to = n > 2 && !moreNull(v[2]) ? moreText(v[2]) : QString();
  moreResultText(c, QString(s).replace(from, to));
}

// CONCAT(char1, char2): as the || operator, a null operand adds nothing.
void fnConcatX(sqlite3_context* c, int, sqlite3_value** v) {
  QString out;
  for (int k = 0; k < 2; ++k)
    if (!moreNull(v[k])) out += moreNum(v[k]) ? simNumberText(v[k]) : moreText(v[k]);
  moreResultText(c, out);
}

// TRANSLATE(expr, from, to): each character of `from` becomes the one at its
// place in `to`, or is removed when `to` is shorter; null with any argument
// null (an empty text is null).
void fnTranslateX(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1]) || moreNull(v[2])) { sqlite3_result_null(c); return; }
  const QList<uint> s = (moreNum(v[0]) ? simNumberText(v[0]) : moreText(v[0])).toUcs4();
  const QList<uint> from = moreText(v[1]).toUcs4(), to = moreText(v[2]).toUcs4();
  QList<uint> out;
  out.reserve(s.size());
  for (const uint ch : s) {
    const qsizetype at = from.indexOf(ch);   // the first place of a character given twice
    if (at < 0) out.push_back(ch);
    else if (at < to.size()) out.push_back(to[at]);
  }
  moreResultText(c, QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size()));
}

void fnAsciiX(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  const QString s = moreText(v[0]);
  if (s.isEmpty()) { sqlite3_result_null(c); return; }
  // the first character's bytes in the database character set (AL32UTF8)
  const QByteArray b = QString(s.left(s[0].isHighSurrogate() ? 2 : 1)).toUtf8();
  qint64 code = 0;
  for (const char ch : b) code = code * 256 + static_cast<unsigned char>(ch);
  sqlite3_result_int64(c, code);
}

void fnChrX(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  qint64 code = sqlite3_value_int64(v[0]);
  QByteArray b;
  while (code > 0) { b.prepend(char(code & 0xff)); code >>= 8; }
  if (b.isEmpty()) b.append('\0');
  const QString s = QString::fromUtf8(b);
  moreResultText(c, s);
}

void fnHexToRaw(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  QString h = moreText(v[0]);
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
  if (!hex.match(h).hasMatch()) { moreError(c, QStringLiteral("ORA-01465: invalid hex number")); return; }
  if (h.size() % 2) h.prepend(u'0');
  const QByteArray b = QByteArray::fromHex(h.toLatin1());
  sqlite3_result_blob(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void fnRawToHex(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  QByteArray b;
  if (sqlite3_value_type(v[0]) == SQLITE_BLOB) b = QByteArray(static_cast<const char*>(sqlite3_value_blob(v[0])), sqlite3_value_bytes(v[0]));
  else b = moreText(v[0]).toUtf8();
  moreResultText(c, QString::fromLatin1(b.toHex().toUpper()));
}

QRegularExpression oracleRegex(const QString& pattern, const QString& flags) {
  QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
  for (const QChar f : flags) {
    if (f == u'i') o |= QRegularExpression::CaseInsensitiveOption;
    else if (f == u'c') o &= ~QRegularExpression::CaseInsensitiveOption;
    else if (f == u'n') o |= QRegularExpression::DotMatchesEverythingOption;
    else if (f == u'm') o |= QRegularExpression::MultilineOption;
    else if (f == u'x') o |= QRegularExpression::ExtendedPatternSyntaxOption;
  }
  return QRegularExpression(pattern, o);
}

// the occ-th match at or after position pos (1-based)
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& s, int pos, int occ) {
  QRegularExpressionMatchIterator it = re.globalMatch(s, std::max(0, pos - 1));
  QRegularExpressionMatch m;
  for (int k = 0; k < occ && it.hasNext(); ++k) {
    m = it.next();
    if (k == occ - 1) return m;
  }
  return QRegularExpressionMatch();
}

int argInt(int n, sqlite3_value** v, int i, int dflt) { return n > i && !moreNull(v[i]) ? int(sqlite3_value_int64(v[i])) : dflt; }
QString argText(int n, sqlite3_value** v, int i) { return n > i && !moreNull(v[i]) ? moreText(v[i]) : QString(); }

bool regexOk(sqlite3_context* c, const QRegularExpression& re) {
  if (re.isValid()) return true;
  moreError(c, QStringLiteral("ORA-12725: unmatched parentheses in regular expression"));
  return false;
}

void fnRegexpSubstr(sqlite3_context* c, int n, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  const QRegularExpression re = oracleRegex(moreText(v[1]), argText(n, v, 4));
  if (!regexOk(c, re)) return;
  const auto m = nthMatch(re, moreText(v[0]), argInt(n, v, 2, 1), argInt(n, v, 3, 1));
  if (!m.hasMatch()) { sqlite3_result_null(c); return; }
  moreResultText(c, m.captured(argInt(n, v, 5, 0)));
}

void fnRegexpInstr(sqlite3_context* c, int n, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  const QRegularExpression re = oracleRegex(moreText(v[1]), argText(n, v, 5));
  if (!regexOk(c, re)) return;
  const auto m = nthMatch(re, moreText(v[0]), argInt(n, v, 2, 1), argInt(n, v, 3, 1));
  if (!m.hasMatch()) { sqlite3_result_int64(c, 0); return; }
  const int group = argInt(n, v, 6, 0);
  const bool after = argInt(n, v, 4, 0) != 0;
  sqlite3_result_int64(c, (after ? m.capturedEnd(group) : m.capturedStart(group)) + 1);
}

void fnRegexpReplace(sqlite3_context* c, int n, sqlite3_value** v) {
  if (moreNull(v[0])) { sqlite3_result_null(c); return; }
  const QString s = moreText(v[0]);
  if (moreNull(v[1])) { moreResultText(c, s); return; }
  const QRegularExpression re = oracleRegex(moreText(v[1]), argText(n, v, 5));
  if (!regexOk(c, re)) return;
  const QString rep = argText(n, v, 2);
  const int pos = argInt(n, v, 3, 1), occ = argInt(n, v, 4, 0);
  QString out = s.left(std::max(0, pos - 1));
  int from = std::max(0, pos - 1), k = 0;
  QRegularExpressionMatchIterator it = re.globalMatch(s, from);
  while (it.hasNext()) {
    const auto m = it.next();
    ++k;
    if (occ != 0 && k != occ) continue;
    out += s.mid(from, m.capturedStart() - from);
    // \1 .. \9 name the groups
    QString r;
    for (int i = 0; i < rep.size(); ++i) {
      if (rep[i] == u'\\' && i + 1 < rep.size() && rep[i + 1].isDigit()) { r += m.captured(rep[i + 1].digitValue()); ++i; }
      else r += rep[i];
    }
    out += r;
    from = int(m.capturedEnd());
    if (occ != 0) break;
  }
  out += s.mid(from);
  moreResultText(c, out);
}

void fnRegexpCount(sqlite3_context* c, int n, sqlite3_value** v) {
  if (moreNull(v[0]) || moreNull(v[1])) { sqlite3_result_null(c); return; }
  const QRegularExpression re = oracleRegex(moreText(v[1]), argText(n, v, 3));
  if (!regexOk(c, re)) return;
  qint64 k = 0;
  auto it = re.globalMatch(moreText(v[0]), std::max(0, argInt(n, v, 2, 1) - 1));
  while (it.hasNext()) { it.next(); ++k; }
  sqlite3_result_int64(c, k);
}

void fnUserenv(sqlite3_context* c, int, sqlite3_value** v) {
  auto* fns = static_cast<Server::Impl::FnData*>(sqlite3_user_data(c));
  const QString key = moreText(v[0]).trimmed().toUpper();
  if (key == QLatin1String("SESSIONID")) { sqlite3_result_int64(c, 1000000 + fns->ctx.sid); return; }
  if (key == QLatin1String("LANG")) { moreResultText(c, QStringLiteral("JA")); return; }
  if (key == QLatin1String("LANGUAGE") || key == QLatin1String("TERMINAL") || key == QLatin1String("ISDBA") ||
      key == QLatin1String("INSTANCE") || key == QLatin1String("SID")) {
    moreResultText(c, fns->srv->userenv(fns->ctx, key));
    return;
  }
  moreError(c, QStringLiteral("ORA-02003: invalid USERENV parameter"));
}

// Display width: East Asian wide characters take two columns.
int displayWidth(uint ucs) {
  return (ucs >= 0x1100 && ucs <= 0x115F) || (ucs >= 0x2E80 && ucs <= 0xA4CF) || (ucs >= 0xAC00 && ucs <= 0xD7A3) ||
                 (ucs >= 0xF900 && ucs <= 0xFAFF) || (ucs >= 0xFE30 && ucs <= 0xFE4F) || (ucs >= 0xFF00 && ucs <= 0xFF60) ||
                 (ucs >= 0xFFE0 && ucs <= 0xFFE6) || (ucs >= 0x20000 && ucs <= 0x3FFFD)
             ? 2
             : 1;
}

void fnPadX(sqlite3_context* c, int n, sqlite3_value** v, bool left) {
  if (moreNull(v[0]) || moreNull(v[1]) || (n > 2 && moreNull(v[2]))) { sqlite3_result_null(c); return; }
  const QString s = moreNum(v[0]) ? simNumberText(v[0]) : moreText(v[0]);
  const qint64 width = sqlite3_value_int64(v[1]);
  const QString pad = n > 2 ? moreText(v[2]) : QStringLiteral(" ");
  if (width <= 0 || pad.isEmpty()) { sqlite3_result_null(c); return; }
  const QList<uint> sc = s.toUcs4();
  // the text itself, cut to the width
  QString body;
  qint64 used = 0;
  for (uint u : sc) {
    const int w = displayWidth(u);
    if (used + w > width) break;
    body += QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
    used += w;
  }
  QString fill;
  const QList<uint> pc = pad.toUcs4();
  for (int k = 0; used < width && !pc.isEmpty(); k = (k + 1) % int(pc.size())) {
    const uint u = pc[k];
    const int w = displayWidth(u);
    if (used + w > width) break;
    fill += QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
    used += w;
  }
  moreResultText(c, left ? fill + body : body + fill);
}
void fnLpadX(sqlite3_context* c, int n, sqlite3_value** v) { fnPadX(c, n, v, true); }
void fnRpadX(sqlite3_context* c, int n, sqlite3_value** v) { fnPadX(c, n, v, false); }

}  // namespace

namespace {
// kx_datebind(v): a bind compared with a datetime, as the client sent it: a
// number is no DATE (ORA-00932); text goes on to be read by the session's format.
void fnDateBind(sqlite3_context* c, int, sqlite3_value** v) {
  if (moreNum(v[0])) { moreError(c, QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER")); return; }
  sqlite3_result_value(c, v[0]);
}
}  // namespace

void registerMoreFunctions(sqlite3* db, Server::Impl::FnData* fns) {
  struct MoreFn { const char* name; int n; void (*fn)(sqlite3_context*, int, sqlite3_value**); bool det; };
  const MoreFn fs[] = {
      {"TRUNC", 1, fnTruncX, true}, {"TRUNC", 2, fnTruncX, true}, {"ROUND", 1, fnRoundX, true}, {"ROUND", 2, fnRoundX, true},
      {"ADD_MONTHS", 2, fnAddMonths, true}, {"MONTHS_BETWEEN", 2, fnMonthsBetween, true}, {"LAST_DAY", 1, fnLastDay, true},
      {"NEXT_DAY", 2, fnNextDay, true}, {"UPPER", 1, fnUpperX, true}, {"LOWER", 1, fnLowerX, true},
      {"REPLACE", 2, fnReplaceX, true}, {"REPLACE", 3, fnReplaceX, true}, {"ASCII", 1, fnAsciiX, true}, {"CHR", 1, fnChrX, true},
      {"HEXTORAW", 1, fnHexToRaw, true}, {"RAWTOHEX", 1, fnRawToHex, true},
      {"REGEXP_SUBSTR", 2, fnRegexpSubstr, true}, {"REGEXP_SUBSTR", 3, fnRegexpSubstr, true}, {"REGEXP_SUBSTR", 4, fnRegexpSubstr, true},
      {"REGEXP_SUBSTR", 5, fnRegexpSubstr, true}, {"REGEXP_SUBSTR", 6, fnRegexpSubstr, true},
      {"REGEXP_INSTR", 2, fnRegexpInstr, true}, {"REGEXP_INSTR", 3, fnRegexpInstr, true}, {"REGEXP_INSTR", 4, fnRegexpInstr, true},
      {"REGEXP_INSTR", 5, fnRegexpInstr, true}, {"REGEXP_INSTR", 6, fnRegexpInstr, true}, {"REGEXP_INSTR", 7, fnRegexpInstr, true},
      {"REGEXP_REPLACE", 2, fnRegexpReplace, true}, {"REGEXP_REPLACE", 3, fnRegexpReplace, true}, {"REGEXP_REPLACE", 4, fnRegexpReplace, true},
      {"REGEXP_REPLACE", 5, fnRegexpReplace, true}, {"REGEXP_REPLACE", 6, fnRegexpReplace, true},
      {"REGEXP_COUNT", 2, fnRegexpCount, true}, {"REGEXP_COUNT", 3, fnRegexpCount, true}, {"REGEXP_COUNT", 4, fnRegexpCount, true},
      {"USERENV", 1, fnUserenv, false}, {"kx_extract", 2, fnExtract, true},
      {"LPAD", 2, fnLpadX, true}, {"LPAD", 3, fnLpadX, true}, {"RPAD", 2, fnRpadX, true}, {"RPAD", 3, fnRpadX, true},
      {"CONCAT", 2, fnConcatX, true}, {"TRANSLATE", 3, fnTranslateX, true}, {"kx_datebind", 1, fnDateBind, true},
  };
  for (const MoreFn& f : fs)
    sqlite3_create_function_v2(db, f.name, f.n, SQLITE_UTF8 | (f.det ? SQLITE_DETERMINISTIC : 0), fns, f.fn, nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim
