#include "admin/storagelists.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kx::admin {

double SizeUnitDivisor(const QString& unit) {
  if (unit == QLatin1String("TB")) return 1099511627776.0;
  if (unit == QLatin1String("GB")) return 1073741824.0;
  if (unit == QLatin1String("MB")) return 1048576.0;
  if (unit == QLatin1String("B")) return 1.0;
  return 1024.0;
}

namespace {

// A fixed-point number with "," between thousands.
QString groupedNumber(double value, int decimals) {
  QString digits = QString::number(std::fabs(value), 'f', decimals);
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  qsizetype intEnd = dot < 0 ? digits.size() : dot;
  for (qsizetype i = intEnd - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString SizeCell(double bytes, const QString& unit) {
  const QString text = groupedNumber(bytes / SizeUnitDivisor(unit), unit == QLatin1String("B") ? 0 : 1);
  return text.rightJustified(9, QLatin1Char(' '));
}

TablespaceFigures TablespaceCells(double size, double maximum, double free, const QString& unit) {
  TablespaceFigures f;
  const double ratio = size != 0 ? 1.0 - free / size : 0.0;
  f.size = SizeCell(size, unit);
  f.maximum = SizeCell(std::max(size, maximum), unit);
  f.used = SizeCell(size - free, unit);
  f.free = SizeCell(free, unit);
  f.ratio = QString::number(ratio, 'g', 15);
  if (ratio < 0) {
    f.used = QStringLiteral("N/A");
    f.ratio = QStringLiteral("0");
  }
  return f;
}

QString TablespaceListQuery(int dbVer, int dbVerEx) {
  auto items = [&](bool temp) -> QString {
    QStringList s;
    s << QStringLiteral("D.TABLESPACE_NAME") << QStringLiteral("NVL(U.BYTES, 0)")
      << (dbVer < 80000 && !temp ? QStringLiteral("0") : QStringLiteral("NVL(U.MAXBYTES, 0)"))
      << (temp ? QStringLiteral("NVL(U.BYTES, 0) - NVL(F.BYTES, 0)") : QStringLiteral("NVL(F.BYTES, 0)"))
      << QStringLiteral("D.STATUS") << QStringLiteral("D.CONTENTS")
      << (dbVer < 90000 ? QStringLiteral("NULL BLOCK_SIZE") : QStringLiteral("D.BLOCK_SIZE"))
      << QStringLiteral("D.INITIAL_EXTENT") << QStringLiteral("D.NEXT_EXTENT") << QStringLiteral("D.MIN_EXTENTS")
      << QStringLiteral("D.MAX_EXTENTS") << QStringLiteral("D.PCT_INCREASE") << QStringLiteral("D.MIN_EXTLEN")
      << QStringLiteral("D.LOGGING")
      << (dbVer < 80100 ? QStringLiteral("NULL EXTENT_MANAGEMENT") : QStringLiteral("D.EXTENT_MANAGEMENT"))
      << (dbVer < 80100 ? QStringLiteral("NULL ALLOCATION_TYPE") : QStringLiteral("D.ALLOCATION_TYPE"))
      << (dbVer < 80100 ? QStringLiteral("NULL PLUGGED_IN") : QStringLiteral("D.PLUGGED_IN"))
      << (dbVer < 90000 ? QStringLiteral("NULL SEGMENT_SPACE_MANAGEMENT") : QStringLiteral("D.SEGMENT_SPACE_MANAGEMENT"))
      << (dbVerEx < 12010002 ? QStringLiteral("NULL DEF_INMEMORY") : QStringLiteral("D.DEF_INMEMORY"));
    return QStringLiteral("SELECT ") + s.join(QStringLiteral(", "));
  };
  QStringList sql;
  sql << items(false) << QStringLiteral("FROM DBA_TABLESPACES D")
      << (dbVer < 80000
              ? QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_DATA_FILES "
                               "GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME")
              : QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM "
                               "DBA_DATA_FILES GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME"))
      << QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE "
                        "GROUP BY TABLESPACE_NAME ) F ON D.TABLESPACE_NAME = F.TABLESPACE_NAME");
  if (dbVer >= 80100) {
    sql << QStringLiteral("WHERE ( D.EXTENT_MANAGEMENT <> 'LOCAL' OR D.CONTENTS <> 'TEMPORARY' )")
        << QStringLiteral("UNION ALL") << items(true) << QStringLiteral("FROM DBA_TABLESPACES D")
        << QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM "
                          "DBA_TEMP_FILES GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME")
        << QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES_USED) BYTES FROM V$TEMP_EXTENT_POOL "
                          "GROUP BY TABLESPACE_NAME ) F ON D.TABLESPACE_NAME = F.TABLESPACE_NAME")
        << QStringLiteral("WHERE D.EXTENT_MANAGEMENT = 'LOCAL' AND D.CONTENTS = 'TEMPORARY'");
  }
  return sql.join(QLatin1Char(' '));
}

}  // namespace kx::admin
