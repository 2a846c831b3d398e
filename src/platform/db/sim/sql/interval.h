#pragma once
// INTERVAL YEAR TO MONTH and INTERVAL DAY TO SECOND values. The store keeps
// one as the text Oracle shows for it ("+02 00:00:00", "+01-06"), written
// with its type's leading and fractional precision, so a fetch reads it
// as it is; arithmetic reads that text back.
#include "platform/db/sim/sql/simnumber.h"
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kx::db::sim::sql {

struct IntervalValue {
  bool yearMonth = false;
  qint64 months = 0;          // YEAR TO MONTH: the whole value in months
  qint64 seconds = 0;         // DAY TO SECOND: whole seconds ...
  qint64 nanos = 0;           // ... and the fraction (same sign as seconds)
  int lead = 2;               // leading field precision (digits of YEAR or DAY shown)
  int frac = 6;               // fractional second precision shown
};

// INTERVAL 'text' followed by `words` (the literal's qualifier and what
// comes after it, upper case, "(" and ")" as words). On success `used` is
// how many words the qualifier took and `out` the value; otherwise
// `oraCode`/`oraText` hold Oracle's error for the literal.
bool parseIntervalLiteral(const QString& text, const QStringList& words, int& used, IntervalValue& out, int& oraCode, QString& oraText);

// The value as Oracle shows it with its precisions.
QString intervalText(const IntervalValue& v);
// The declared type of a value ("INTERVAL DAY(2) TO SECOND(6)").
QString intervalTypeText(const IntervalValue& v);
// A stored interval's text read back; false when the text is no interval.
bool intervalFromText(const QString& text, IntervalValue& out);

// DATE or TIMESTAMP plus or minus an interval: false with Oracle's error
// (ORA-01839 for a day the month lacks, ORA-01841 beyond the year 9999).
bool addInterval(const QDateTime& at, qint64 atNanos, const IntervalValue& v, bool subtract, QDateTime& out, qint64& outNanos,
                 int& oraCode, QString& oraText);

// The sum or difference of two intervals of one kind, with the precisions
// of an arithmetic result.
IntervalValue combineIntervals(const IntervalValue& a, const IntervalValue& b, bool subtract);
// An interval multiplied or divided by a number (not zero), exactly: months
// truncated to whole months, seconds rounded to the nanosecond; false when
// the result passes nine digits of days or years (ORA-01873).
bool scaleInterval(const IntervalValue& v, const SimDecimal& factor, bool divide, IntervalValue& out);
// The interval with its sign turned, of the same type.
IntervalValue negateInterval(const IntervalValue& v);
// Two intervals of one kind by their length: -1, 0, 1.
int compareIntervals(const IntervalValue& a, const IntervalValue& b);

// The store's SQL with each placeholder ?n whose bind (bindOrder[n-1]) the
// client gave as an interval read through kx_ival(?n), so that it acts as
// an interval where a text bind of the same look does not.
QString tagIntervalBinds(const QString& storeSql, const QStringList& bindOrder, const QStringList& intervalBinds);

}  // namespace kx::db::sim::sql
