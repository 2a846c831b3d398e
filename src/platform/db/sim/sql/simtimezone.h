#pragma once
// Time zones of the stand-in: the session's and the database's zone, and
// TIMESTAMP WITH TIME ZONE values, kept as the stored date text with the
// fraction and the zone after a blank ("2024-01-02 03:04:05.5 +09:00" or
// "... Asia/Tokyo"): the wall-clock time in that zone.
#include <QDateTime>
#include <QString>

namespace kx::db::sim::tz {

// "+9:00", "-05:30", "UTC", "Asia/Tokyo": the zone as Oracle shows it
// ("+09:00", region names as written); false when it is none.
bool normalizeZone(const QString& text, QString& out);
// The zone's offset from UTC at the instant (seconds).
int offsetAt(const QString& zone, const QDateTime& utc);
// The zone's offset for a wall-clock time in it (seconds).
int offsetForLocal(const QString& zone, const QDateTime& local);
// "+HH:MM" for an offset in seconds.
QString offsetText(int seconds);
// The operating system's zone as an offset, now.
QString osZone();
// A stored value split into its date text (with fraction) and its zone;
// false when the value carries no zone.
bool split(const QString& stored, QString& dateText, QString& zone);
// The wall-clock time now in the zone, with microseconds ("YYYY-MM-DD HH:MI:SS.ffffff", zeros dropped).
QString nowIn(const QString& zone, bool fraction);
// The same instant as UTC milliseconds; false when the text is not a stored value.
bool instant(const QString& stored, qint64& utcMs);
// The instant (UTC) moved into the zone's wall-clock time, as stored text with the zone.
QString atZone(qint64 utcMs, const QString& zone);

}  // namespace kx::db::sim::tz
