#pragma once
// Oracle's calendaring syntax for REPEAT_INTERVAL: FREQ, INTERVAL, BYMONTH,
// BYMONTHDAY, BYDAY (plain weekdays), BYHOUR, BYMINUTE, BYSECOND. Values a
// BY clause does not give come from the start date. Other clauses (numbered
// weekdays, BYWEEKNO, BYYEARDAY, BYDATE, BYSETPOS, INCLUDE, EXCLUDE,
// INTERSECT, named schedules) are refused by name.
#include <QDateTime>
#include <QString>

namespace kx::db::sim::pkg {

struct CalendarResult {
  enum Kind { Ok, Invalid, Unsupported } kind = Ok;
  QString what;      // Invalid: the value at fault; Unsupported: the clause
};

// Whether the text is a calendar string (it starts with FREQ=); a PL/SQL
// expression otherwise.
bool isCalendarString(const QString& text);
CalendarResult checkCalendar(const QString& text);
// The first occurrence at or after `from` (both wall-clock times of the start
// date's zone, as a QDateTime in UTC); invalid when there is none before 10000.
QDateTime nextOccurrence(const QString& text, const QDateTime& start, const QDateTime& from);

}  // namespace kx::db::sim::pkg
