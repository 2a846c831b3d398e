// Values as the column keeps them: kx_store(spec, column, value) checks and
// converts what INSERT and UPDATE write (VARCHAR2/CHAR lengths in bytes or
// characters, CHAR blank-padded, NUMBER precision and scale with rounding,
// numbers and dates from text) and raises Oracle's errors.
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include <QDateTime>
#include <QDir>
#include "platform/db/dberror.h"
#include <sqlite3.h>

namespace kx::db::sim {

namespace {

void storeError(sqlite3_context* c, const QString& msg) {
  const QByteArray b = msg.toUtf8();
  sqlite3_result_error(c, b.constData(), b.size());
}

QString storeValueText(sqlite3_value* v) {
  if (simIsNumberValue(v)) return simNumberText(v);
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void fnStore(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[2]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  const QString spec = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
  const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[1])));
  const QStringList p = spec.split(u'|');
  const QString kind = p.value(0);
  if (kind == QLatin1String("V") || kind == QLatin1String("C")) {
    if (sqlite3_value_type(v[2]) == SQLITE_BLOB && !simIsNumberValue(v[2])) { sqlite3_result_value(c, v[2]); return; }
    QString s = storeValueText(v[2]);
    if (s.isEmpty()) { sqlite3_result_null(c); return; }
    const bool chars = p.value(1) == QLatin1String("C");
    const int max = p.value(2).toInt();
    const int actual = chars ? int(s.size()) : int(s.toUtf8().size());
    if (max > 0 && actual > max) {
      storeError(c, QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)").arg(column).arg(actual).arg(max));
      return;
    }
    if (kind == QLatin1String("C") && max > 0) s += QString(max - actual, u' ');   // CHAR is blank-padded
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
    return;
  }
  if (kind == QLatin1String("N")) {
    SimDecimal d;
    if (!simDecimalOf(v[2], d)) { storeError(c, QStringLiteral("ORA-01722: invalid number")); return; }
    bool okP = false, okS = false;
    const int prec = p.value(1).toInt(&okP);
    const int scale = p.value(2).toInt(&okS);
    if (okP) {
      const int sc = okS ? scale : 0;
      // round to the scale, half away from zero
      while (d.scale > sc) {
        const __int128 r = d.mant % 10;
        d.mant /= 10;
        --d.scale;
        if (d.scale == sc) { if (r >= 5) ++d.mant; else if (r <= -5) --d.mant; }
      }
      // digits left of the point may be at most precision - scale
      if (d.mant != 0 && simDecimalIntDigits(d) > prec - sc) {
        storeError(c, QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
        return;
      }
    }
    // a value only the exact form holds: comparisons and sorts from now on
    // go through the exact functions
    if (simDecimalResult(c, d)) {
      auto* fns = static_cast<Server::Impl::FnData*>(sqlite3_user_data(c));
      if (fns && fns->srv) fns->srv->exactNumbers = true;
    }
    return;
  }
  if (kind == QLatin1String("D")) {
    if (simIsNumberValue(v[2])) {
      storeError(c, QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"));
      return;
    }
    const QString s = storeValueText(v[2]);
    static const QRegularExpression stored(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    if (stored.match(s).hasMatch()) { sqlite3_result_value(c, v[2]); return; }
    // text becomes a date by the session's NLS_DATE_FORMAT
    auto* fns = static_cast<Server::Impl::FnData*>(sqlite3_user_data(c));
    QDateTime d;
    QString err;
    if (!simParseDateText(s, fns->ctx.nlsDateFormat, d, &err)) {
      storeError(c, err.isEmpty() ? QStringLiteral("ORA-01861: literal does not match format string") : err);
      return;
    }
    const QByteArray b = simStoredText(d).toUtf8();
    sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
    return;
  }
  sqlite3_result_value(c, v[2]);
}

// kx_datecmp(column, 'text'): the text as the column's DATE when the
// column holds one (by the session's NLS_DATE_FORMAT), else the text.
void fnDateCmp(sqlite3_context* c, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[1]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
  bool columnIsDate = false;
  if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    columnIsDate = sqlite3_value_bytes(v[0]) == 19 && p[4] == '-' && p[7] == '-' && p[13] == ':' && p[16] == ':';
  }
  if (!columnIsDate) { sqlite3_result_value(c, v[1]); return; }
  auto* fns = static_cast<Server::Impl::FnData*>(sqlite3_user_data(c));
  const QString s = storeValueText(v[1]);
  QDateTime d;
  QString err;
  if (!simParseDateText(s, fns->ctx.nlsDateFormat, d, &err)) {
    storeError(c, err.isEmpty() ? QStringLiteral("ORA-01861: literal does not match format string") : err);
    return;
  }
  const QByteArray b = simStoredText(d).toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

}  // namespace

void registerStoreFunctions(sqlite3* db, Server::Impl::FnData* fns) {
  sqlite3_create_function_v2(db, "kx_store", 3, SQLITE_UTF8, fns, fnStore, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_datecmp", 2, SQLITE_UTF8, fns, fnDateCmp, nullptr, nullptr, nullptr);
}

// "V|B|10" ... from the dictionary's description of a column
QString simStoreSpec(const QString& dataType, int dataLength, int precision, bool hasPrecision, int scale, bool hasScale,
                     int charLength, const QString& charUsed) {
  if (dataType == QLatin1String("VARCHAR2") || dataType == QLatin1String("CHAR") || dataType == QLatin1String("NVARCHAR2") ||
      dataType == QLatin1String("NCHAR")) {
    const bool fixed = dataType.endsWith(QLatin1String("CHAR")) && !dataType.startsWith(QLatin1String("NVAR")) && !dataType.startsWith(QLatin1String("VAR"));
    const bool chars = charUsed == QLatin1String("C");
    return QStringLiteral("%1|%2|%3").arg(fixed ? QStringLiteral("C") : QStringLiteral("V"), chars ? QStringLiteral("C") : QStringLiteral("B"))
        .arg(chars ? charLength : dataLength);
  }
  if (dataType == QLatin1String("NUMBER"))
    return QStringLiteral("N|%1|%2").arg(hasPrecision ? QString::number(precision) : QString(), hasScale && hasPrecision ? QString::number(scale) : QString());
  if (dataType == QLatin1String("DATE")) return QStringLiteral("D");
  return {};
}

int simStoreLayout(const QString& mainFile) {
  sqlite3* c = nullptr;
  int version = 0;
  if (sqlite3_open_v2(mainFile.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return version;
}

QString simSetStoreAside(const QString& dir) {
  QDir d(dir);
  const QString name = QStringLiteral("previous-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  if (!d.mkpath(name)) throw EDbError(QStringLiteral("the stand-in server could not keep its old store in %1").arg(d.filePath(name)));
  for (const QString& f : d.entryList({QStringLiteral("main.db*"), QStringLiteral("s_*.db*")}, QDir::Files)) {
    if (!d.rename(f, name + QLatin1Char('/') + f))
      throw EDbError(QStringLiteral("the stand-in server could not move %1 to %2").arg(d.filePath(f), d.filePath(name)));
  }
  return d.filePath(name);
}

}  // namespace kx::db::sim
