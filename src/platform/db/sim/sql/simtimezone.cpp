#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/sim/simimpl.h"
#include <QTimeZone>

namespace kx::db::sim::tz {

namespace {

bool parseOffset(const QString& t, int& seconds) {
  if (t.size() < 2 || (t[0] != u'+' && t[0] != u'-')) return false;
  const int colon = t.indexOf(u':');
  bool okH = false, okM = true;
  const int h = (colon < 0 ? t.mid(1) : t.mid(1, colon - 1)).toInt(&okH);
  const int m = colon < 0 ? 0 : t.mid(colon + 1).toInt(&okM);
  if (!okH || !okM || colon == 1 || (colon >= 0 && t.size() - colon - 1 != 2)) return false;
  // Oracle's range of offsets: -12:59 .. +14:00
  if (m < 0 || m > 59 || h > 14 || (h == 14 && m > 0) || (t[0] == u'-' && h > 12)) return false;
  seconds = (h * 3600 + m * 60) * (t[0] == u'-' ? -1 : 1);
  return true;
}

}  // namespace

QString offsetText(int seconds) {
  const QChar sign = seconds < 0 ? u'-' : u'+';
  const int a = std::abs(seconds) / 60;
  return QStringLiteral("%1%2:%3").arg(sign).arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

bool normalizeZone(const QString& text, QString& out) {
  const QString t = text.trimmed();
  int secs = 0;
  if (parseOffset(t, secs)) {
    out = offsetText(secs);
    return true;
  }
  if (t.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("GMT"), Qt::CaseInsensitive) == 0) {
    out = t.toUpper();
    return true;
  }
  // region names: Oracle's file matches them without regard to case
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
    if (QString::fromLatin1(id).compare(t, Qt::CaseInsensitive) == 0) {
      out = QString::fromLatin1(id);
      return true;
    }
  }
  return false;
}

int offsetAt(const QString& zone, const QDateTime& utc) {
  int secs = 0;
  if (parseOffset(zone, secs)) return secs;
  if (zone == QLatin1String("UTC") || zone == QLatin1String("GMT")) return 0;
  const QTimeZone z(zone.toLatin1());
  return z.isValid() ? z.offsetFromUtc(utc) : 0;
}

int offsetForLocal(const QString& zone, const QDateTime& local) {
  int secs = 0;
  if (parseOffset(zone, secs)) return secs;
  if (zone == QLatin1String("UTC") || zone == QLatin1String("GMT")) return 0;
  const QTimeZone z(zone.toLatin1());
  if (!z.isValid()) return 0;
  return QDateTime(local.date(), local.time(), z).offsetFromUtc();
}

QString osZone() { return offsetText(QDateTime::currentDateTime().offsetFromUtc()); }

bool split(const QString& stored, QString& dateText, QString& zone) {
  if (stored.size() < 21 || stored[10] != u' ') return false;
  const int blank = stored.indexOf(u' ', 19);
  if (blank < 0) return false;
  dateText = stored.left(blank);
  zone = stored.mid(blank + 1);
  return !zone.isEmpty();
}

namespace {
QString storedWithFraction(const QDateTime& wall) {
  QString s = simStoredText(wall);
  QString ms = QString::number(wall.time().msec()).rightJustified(3, u'0');
  while (ms.endsWith(u'0')) ms.chop(1);
  if (!ms.isEmpty()) s += u'.' + ms;
  return s;
}
}  // namespace

QString nowIn(const QString& zone, bool fraction) {
  const QDateTime utc = QDateTime::currentDateTimeUtc();
  const QDateTime wall = utc.addSecs(offsetAt(zone, utc));
  const QDateTime naive(wall.date(), wall.time(), Qt::UTC);
  return fraction ? storedWithFraction(naive) : simStoredText(naive);
}

bool instant(const QString& stored, qint64& utcMs) {
  QString dateText, zone;
  const bool zoned = split(stored, dateText, zone);
  if (!zoned) dateText = stored;
  QDateTime d;
  if (!simStoredDate(dateText.left(19), d)) return false;
  qint64 ms = d.toMSecsSinceEpoch();
  if (dateText.size() > 20 && dateText[19] == u'.') ms += QString(dateText.mid(20) + QStringLiteral("00")).left(3).toInt();
  if (zoned) ms -= qint64(offsetForLocal(zone, d)) * 1000;
  utcMs = ms;
  return true;
}

QString atZone(qint64 utcMs, const QString& zone) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
  const QDateTime wall = utc.addSecs(offsetAt(zone, utc));
  return storedWithFraction(QDateTime(wall.date(), wall.time(), Qt::UTC)) + u' ' + zone;
}

}  // namespace kx::db::sim::tz
