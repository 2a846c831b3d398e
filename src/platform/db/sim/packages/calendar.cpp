#include "platform/db/sim/packages/calendar.h"
#include <QStringList>
#include <algorithm>
#include <set>

namespace kx::db::sim::pkg {

namespace {

enum Level { Year, Month, Week, Day, Hour, Minute, Second };

struct Rule {
  Level freq = Day;
  int interval = 1;
  std::set<int> months, monthDays, weekDays, hours, minutes, seconds;   // weekDays 1 = Monday
  CalendarResult error;
};

int monthOf(const QString& w) {
  static const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int i = 0; i < 12; ++i) if (w == QLatin1String(names[i])) return i + 1;
  bool ok = false;
  const int n = w.toInt(&ok);
  return ok && n >= 1 && n <= 12 ? n : 0;
}

int dayOf(const QString& w) {
  static const char* names[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  for (int i = 0; i < 7; ++i) if (w == QLatin1String(names[i])) return i + 1;
  return 0;
}

Rule parse(const QString& text) {
  Rule r;
  auto invalid = [&r, &text] { r.error = {CalendarResult::Invalid, text}; return r; };
  auto unsupported = [&r](const QString& what) { r.error = {CalendarResult::Unsupported, what}; return r; };
  const QStringList clauses = text.toUpper().split(u';', Qt::SkipEmptyParts);
  bool first = true;
  for (const QString& raw : clauses) {
    const QString c = raw.trimmed();
    if (c.isEmpty()) continue;
    const int eq = c.indexOf(u'=');
    if (eq < 0) return invalid();
    const QString key = c.left(eq).trimmed(), val = c.mid(eq + 1).trimmed();
    if (first != (key == QLatin1String("FREQ"))) return invalid();   // the frequency comes first, once
    first = false;
    const QStringList items = val.split(u',', Qt::SkipEmptyParts);
    auto numbers = [&](std::set<int>& into, int lo, int hi, bool negative) {
      for (const QString& it : items) {
        bool ok = false;
        const int n = it.trimmed().toInt(&ok);
        if (!ok || n > hi || (n < lo && !(negative && n < 0 && n >= -hi)) || (negative && n == 0)) return false;
        into.insert(n);
      }
      return !items.isEmpty();
    };
    if (key == QLatin1String("FREQ")) {
      static const char* f[] = {"YEARLY", "MONTHLY", "WEEKLY", "DAILY", "HOURLY", "MINUTELY", "SECONDLY"};
      int k = -1;
      for (int i = 0; i < 7; ++i) if (val == QLatin1String(f[i])) k = i;
      if (k < 0) {
        if (!val.isEmpty() && val[0].isLetter()) return unsupported(QStringLiteral("a named schedule as FREQ (%1)").arg(val));
        return invalid();
      }
      r.freq = Level(k);
    } else if (key == QLatin1String("INTERVAL")) {
      bool ok = false;
      r.interval = val.toInt(&ok);
      if (!ok || r.interval < 1 || r.interval > 99) return invalid();
    } else if (key == QLatin1String("BYMONTH")) {
      for (const QString& it : items) {
        const int m = monthOf(it.trimmed());
        if (!m) return invalid();
        r.months.insert(m);
      }
    } else if (key == QLatin1String("BYMONTHDAY")) {
      if (!numbers(r.monthDays, 1, 31, true)) return invalid();
    } else if (key == QLatin1String("BYDAY")) {
      for (const QString& it : items) {
        const QString w = it.trimmed();
        const int d = dayOf(w);
        if (!d) {
          if (dayOf(w.right(3)) && w.size() > 3) return unsupported(QStringLiteral("BYDAY with a numbered weekday (%1)").arg(w));
          return invalid();
        }
        r.weekDays.insert(d);
      }
    } else if (key == QLatin1String("BYHOUR")) {
      if (!numbers(r.hours, 0, 23, false)) return invalid();
    } else if (key == QLatin1String("BYMINUTE")) {
      if (!numbers(r.minutes, 0, 59, false)) return invalid();
    } else if (key == QLatin1String("BYSECOND")) {
      if (!numbers(r.seconds, 0, 59, false)) return invalid();
    } else if (key == QLatin1String("BYWEEKNO") || key == QLatin1String("BYYEARDAY") || key == QLatin1String("BYDATE") ||
               key == QLatin1String("BYSETPOS") || key == QLatin1String("INCLUDE") || key == QLatin1String("EXCLUDE") ||
               key == QLatin1String("INTERSECT") || key == QLatin1String("BYTIME") || key == QLatin1String("PERIODS") ||
               key == QLatin1String("BYPERIOD")) {
      return unsupported(QStringLiteral("the calendar clause %1").arg(key));
    } else {
      return invalid();
    }
  }
  if (first) return invalid();
  return r;
}

// The start of the k-th period after the one holding the start date.
QDateTime periodStart(const Rule& r, const QDateTime& start, qint64 k) {
  const QDate d = start.date();
  const QTime t = start.time();
  const qint64 n = k * r.interval;
  switch (r.freq) {
    case Year: return QDateTime(QDate(d.year(), 1, 1).addYears(int(n)), QTime(0, 0), Qt::UTC);
    case Month: return QDateTime(QDate(d.year(), d.month(), 1).addMonths(int(n)), QTime(0, 0), Qt::UTC);
    case Week: return QDateTime(d.addDays(1 - d.dayOfWeek()).addDays(n * 7), QTime(0, 0), Qt::UTC);
    case Day: return QDateTime(d.addDays(n), QTime(0, 0), Qt::UTC);
    case Hour: return QDateTime(d, QTime(t.hour(), 0), Qt::UTC).addSecs(n * 3600);
    case Minute: return QDateTime(d, QTime(t.hour(), t.minute()), Qt::UTC).addSecs(n * 60);
    case Second: return QDateTime(d, QTime(t.hour(), t.minute(), t.second()), Qt::UTC).addSecs(n);
  }
  return {};
}

bool dayFits(const Rule& r, const QDate& day) {
  if (!r.months.empty() && !r.months.count(day.month())) return false;
  if (!r.monthDays.empty() && !r.monthDays.count(day.day()) && !r.monthDays.count(day.day() - day.daysInMonth() - 1)) return false;
  if (!r.weekDays.empty() && !r.weekDays.count(day.dayOfWeek())) return false;
  return true;
}

// The occurrences within one period, in order.
std::vector<QDateTime> expand(const Rule& r, const QDateTime& start, const QDateTime& period) {
  std::vector<QDate> days;
  const QDate p = period.date();
  if (r.freq >= Day) {
    if (dayFits(r, p)) days.push_back(p);
  } else {
    QDate from = p, to;
    if (r.freq == Year) to = from.addYears(1);
    else if (r.freq == Month) to = from.addMonths(1);
    else to = from.addDays(7);
    const bool anyDayRule = !r.monthDays.empty() || !r.weekDays.empty();
    for (QDate d = from; d < to; d = d.addDays(1)) {
      if (!dayFits(r, d)) continue;
      // without a day rule the start date's day stands for the period
      if (!anyDayRule) {
        if (r.freq == Week && d.dayOfWeek() != start.date().dayOfWeek()) continue;
        if (r.freq == Month && d.day() != start.date().day()) continue;
        if (r.freq == Year && (d.day() != start.date().day() || (r.months.empty() && d.month() != start.date().month()))) continue;
      }
      days.push_back(d);
    }
  }
  auto values = [&](const std::set<int>& by, Level level, int periodValue, int startValue) {
    std::set<int> out;
    if (r.freq >= level) {
      if (by.empty() || by.count(periodValue)) out.insert(periodValue);
    } else {
      out = by.empty() ? std::set<int>{startValue} : by;
    }
    return out;
  };
  const QTime pt = period.time(), st = start.time();
  std::vector<QDateTime> out;
  for (const QDate& d : days)
    for (int h : values(r.hours, Hour, pt.hour(), st.hour()))
      for (int m : values(r.minutes, Minute, pt.minute(), st.minute()))
        for (int s : values(r.seconds, Second, pt.second(), st.second())) out.emplace_back(d, QTime(h, m, s), Qt::UTC);
  return out;
}

}  // namespace

bool isCalendarString(const QString& text) { return text.trimmed().toUpper().startsWith(QLatin1String("FREQ")); }

CalendarResult checkCalendar(const QString& text) { return parse(text).error; }

QDateTime nextOccurrence(const QString& text, const QDateTime& start, const QDateTime& from) {
  const Rule r = parse(text);
  if (r.error.kind != CalendarResult::Ok) return {};
  const QDateTime floor = std::max(start, from);
  // skip whole periods that end before the floor
  qint64 k = 0;
  const qint64 gap = start.secsTo(floor);
  static const qint64 unit[] = {366LL * 86400, 31LL * 86400, 7LL * 86400, 86400, 3600, 60, 1};
  if (gap > 0) k = std::max<qint64>(0, gap / (unit[r.freq] * r.interval) - 1);
  for (qint64 steps = 0; steps < 2000000; ++steps, ++k) {
    const QDateTime p = periodStart(r, start, k);
    if (!p.isValid() || p.date().year() > 9999) return {};
    for (const QDateTime& t : expand(r, start, p))
      if (t >= floor) return t;
  }
  return {};
}

}  // namespace kx::db::sim::pkg
