/*
 * Builds the cell text and SQL behind the storage window's four pages, keyed by the page codes
 * spTablespaces through spDirectories. Byte counts go through SizeUnitDivisor and groupedNumber
 * inside SizeCell, which TablespaceCells, RollbackCells and DataFileCells call once per size cell.
 * The list queries change their select lists by server version so that old and new servers return
 * the same columns in the same order. In most page switches an unknown code takes the tablespace
 * branch; StorageStatusSQL instead returns an empty string and StorageRatioTag returns -1. The
 * functions keep no state, so they can be called in any order.
 */
#include "admin/storagelists.h"

#include "common/kxutils.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kx::admin {

// Any string not listed here takes the KB divisor 1024, including an empty string and lower-case
// units, so "mb" divides by 1024, not 1048576.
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
  // Only the magnitude is formatted, so the comma loop never meets a minus sign; for example,
  // 1234567.8 with one decimal gives "1234567.8" at this point.
  QString digits = QString::number(std::fabs(value), 'f', decimals);
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  qsizetype intEnd = dot < 0 ? digits.size() : dot;
  // Commas are inserted from the right end of the integer part leftward, so each insert only
  // shifts characters already handled; with intEnd 7 it inserts at 4 and then at 1, giving
  // "1,234,567.8". With three or fewer integer digits the loop does not run.
  for (qsizetype i = intEnd - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  // A minus sign is added only if a non-zero digit survives rounding, so -0.04 with one decimal
  // prints "0.0", not "-0.0".
  const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString SizeCell(double bytes, const QString& unit) {
  // The "B" unit gets no decimals and every other unit gets one; 1572864 bytes in "MB" is 1.5,
  // padded to six spaces plus "1.5". Text longer than 9 characters is kept whole.
  const QString text = groupedNumber(bytes / SizeUnitDivisor(unit), unit == QLatin1String("B") ? 0 : 1);
  return text.rightJustified(9, QLatin1Char(' '));
}

TablespaceFigures TablespaceCells(double size, double maximum, double free, const QString& unit) {
  TablespaceFigures f;
  // The used share is 1 - free/size, and a zero size gives 0 rather than a division by zero; size
  // 100 with free 150 gives -0.5, which is handled below.
  const double ratio = size != 0 ? 1.0 - free / size : 0.0;
  f.size = SizeCell(size, unit);
  // The maximum cell never shows less than the size, so a maximum of 0, which the pre-8.0 query
  // selects for ordinary tablespaces, shows the size instead.
  f.maximum = SizeCell(std::max(size, maximum), unit);
  f.used = SizeCell(size - free, unit);
  f.free = SizeCell(free, unit);
  // The ratio is written with up to 15 significant digits, for example "0.75" for size 400 and
  // free 100.
  f.ratio = QString::number(ratio, 'g', 15);
  // A negative ratio means free exceeded size: the used cell shows N/A and the ratio shows 0,
  // while the size, maximum and free cells keep their computed text.
  if (ratio < 0) {
    f.used = QStringLiteral("N/A");
    f.ratio = QStringLiteral("0");
  }
  return f;
}

QString TablespaceListQuery(int dbVer, int dbVerEx) {
  // Builds the select list for one half of the union; temp=true builds the temporary half, whose
  // fourth column turns used bytes into free space (size minus used). Both halves give the same 19
  // columns, as UNION ALL needs, and a column missing on an older server is selected as NULL under
  // its own alias.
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
  // Before 8.0 the data-file subquery has no MAXBYTES sum, which matches the constant 0 that the
  // select list uses for those servers.
  sql << items(false) << QStringLiteral("FROM DBA_TABLESPACES D")
      << (dbVer < 80000
              ? QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_DATA_FILES "
                               "GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME")
              : QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM "
                               "DBA_DATA_FILES GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME"))
      << QStringLiteral("LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE "
                        "GROUP BY TABLESPACE_NAME ) F ON D.TABLESPACE_NAME = F.TABLESPACE_NAME");
  // From 8.1, locally managed temporary tablespaces are filtered out of the first half and listed
  // by the second, which sizes them from DBA_TEMP_FILES and V$TEMP_EXTENT_POOL. Below 8.1 a single
  // select covers every tablespace.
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

namespace kx::admin {

// A column's tag is its position in this list, so inserting or moving an entry retags every column
// after it. The usage columns sit at index 4 on the tablespace page and index 5 on the rollback
// and data file pages, matching StorageRatioTag; the rollback page's index 7 is the cell
// StorageAlertCell tests.
QList<StorageColumn> StorageColumns(int page) {
  auto col = [](const char* name, int size, bool right, bool visible) {
    return StorageColumn{QString::fromUtf8(name), size, right, visible};
  };
  switch (page) {
    case spRollbackSegments:
      return {col("領域名", 160, false, true),      col("所有者", 100, false, true),
              col("表領域名", 110, false, true),    col("サイズ", 90, true, true),
              col("使用済", 90, true, true),        col("使用率", 100, true, true),
              col("取得回数", 90, true, true),      col("待機回数", 90, true, true),
              col("状態", 80, false, true),         col("INIT EXTENT", 100, true, false),
              col("NEXT EXTENT", 100, true, false), col("MIN EXTENTS", 100, true, false),
              col("MAX EXTENTS", 100, true, false), col("PCT INCREASE", 100, true, false)};
    case spDataFiles:
      return {col("ファイル名", 200, false, true), col("表領域名", 110, false, true), col("サイズ", 90, true, true),
              col("最大値", 90, true, true),       col("使用済", 90, true, true),     col("使用率", 200, true, true),
              col("未使用", 90, true, true),       col("状態", 80, false, true)};
    case spDirectories:
      return {col("ディレクトリ名", 200, false, true), col("ディレクトリパス", 200, false, true)};
    default:
      return {col("領域名", 160, false, true),           col("サイズ", 90, true, true),
              col("最大値", 90, true, true),             col("使用済", 90, true, true),
              col("使用率", 200, true, true),            col("未使用", 90, true, true),
              col("IM列ストア", 90, false, true),        col("状態", 80, false, true),
              col("CONTENTS", 100, false, false),        col("BLOCK SIZE", 100, true, false),
              col("INIT EXTENT", 100, true, false),      col("NEXT EXTENT", 100, true, false),
              col("MIN EXTENTS", 100, true, false),      col("MAX EXTENTS", 100, true, false),
              col("PCT INCREASE", 100, true, false),     col("MIN EXTLEN", 100, true, false),
              col("LOGGING", 100, false, false),         col("EXTENT MANAGEMENT", 100, false, false),
              col("ALLOCATION TYPE", 100, false, false), col("PLUGGED IN", 100, false, false),
              col("SPACE MANAGEMENT", 100, false, false)};
  }
}

QString StorageColumnKey(int page) {
  switch (page) {
    case spRollbackSegments: return QStringLiteral("RBS");
    case spDataFiles: return QStringLiteral("FILE");
    case spDirectories: return QStringLiteral("DIR");
    default: return QStringLiteral("TBS");
  }
}

// These values must equal the usage column's index in StorageColumns for each page, so keep them
// in step when those tables change.
int StorageRatioTag(int page) {
  switch (page) {
    case spTablespaces: return 4;
    case spRollbackSegments:
    case spDataFiles: return 5;
    default: return -1;
  }
}

// Only tag 7 on the rollback page can be flagged. Trimming lets padded text parse, and text that
// is not a whole number, such as an empty cell, is never flagged; " 3" gives true and "0" gives
// false.
bool StorageAlertCell(int page, int tag, const QString& text) {
  if (page != spRollbackSegments || tag != 7) return false;
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok);
  return ok && n > 0;
}

RollbackFigures RollbackCells(double size, double highWater, const QString& unit) {
  // Used space is taken as the high-water mark and free as size minus that mark, set to 0 when the
  // mark passes the size; size 200 with mark 50 gives free 150 and ratio 0.25. The used cell still
  // shows the unclamped mark.
  const double free = highWater <= size ? size - highWater : 0.0;
  const double ratio = size != 0 ? 1.0 - free / size : 0.0;
  return {SizeCell(size, unit), SizeCell(highWater, unit), QString::number(ratio, 'g', 15)};
}

TablespaceFigures DataFileCells(double size, double maximum, double free, const QString& unit) {
  TablespaceFigures f;
  // Unlike TablespaceCells, an out-of-range ratio is clamped rather than flagged: free 150 of size
  // 100 gives ratio 0, while the used cell still shows size minus free, -100.
  const double ratio = size != 0 ? std::clamp(1.0 - free / size, 0.0, 1.0) : 0.0;
  f.size = SizeCell(size, unit);
  f.maximum = SizeCell(std::max(size, maximum), unit);
  f.used = SizeCell(size - free, unit);
  f.free = SizeCell(free, unit);
  f.ratio = QString::number(ratio, 'g', 15);
  return f;
}

// The outer join on V$ROLLSTAT keeps segments that have no statistics row; their high-water mark
// becomes 0 through NVL, while GETS and WAITS come back null.
QString RollbackListQuery() {
  return QStringLiteral(
      "SELECT A.SEGMENT_NAME, A.OWNER, A.TABLESPACE_NAME, B.BYTES, NVL(C.HWMSIZE, 0), C.GETS, C.WAITS, A.STATUS, "
      "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE FROM DBA_ROLLBACK_SEGS A, "
      "DBA_SEGMENTS B, V$ROLLSTAT C WHERE A.SEGMENT_NAME = B.SEGMENT_NAME AND B.SEGMENT_TYPE = 'ROLLBACK' AND "
      "A.SEGMENT_ID = C.USN(+)");
}

// Before 8.1 the query selects a constant 0 maximum and an empty CONTENTS to keep the column
// count, and reads the status from V$DATAFILE matched by file name. From 8.1 a second half adds
// temporary files, whose free space is size minus V$TEMP_EXTENT_POOL usage. SUM(S.BYTES) is null
// for a file with no free extents.
QString DataFileListQuery(int dbVer) {
  if (dbVer < 80100)
    return QStringLiteral(
        "SELECT D.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, 0 AS MAXBYTES, SUM(S.BYTES) AS FREE, V.STATUS, '' AS CONTENTS "
        "FROM DBA_DATA_FILES D LEFT JOIN DBA_FREE_SPACE S ON D.FILE_ID = S.FILE_ID INNER JOIN V$DATAFILE V ON "
        "D.FILE_NAME = V.NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES");
  return QStringLiteral(
      "SELECT D.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, SUM(S.BYTES) AS FREE, T.STATUS, T.CONTENTS "
      "FROM DBA_DATA_FILES D LEFT JOIN DBA_FREE_SPACE S ON D.FILE_ID = S.FILE_ID INNER JOIN DBA_TABLESPACES T ON "
      "D.TABLESPACE_NAME = T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES, "
      "T.CONTENTS UNION ALL SELECT D.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, D.BYTES - NVL(S.BYTES_USED, 0), "
      "T.STATUS, T.CONTENTS FROM DBA_TEMP_FILES D LEFT JOIN V$TEMP_EXTENT_POOL S ON D.FILE_ID = S.FILE_ID INNER JOIN "
      "DBA_TABLESPACES T ON D.TABLESPACE_NAME = T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, "
      "D.BYTES, D.MAXBYTES, T.CONTENTS, S.BYTES_USED");
}

QString DirectoryListQuery() { return QStringLiteral("SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES"); }

// Directories, and any page not listed, get an empty string. A data file is named by a quoted
// literal, every other object by a quoted identifier.
QString StorageStatusSQL(int page, const QString& name, bool online) {
  const QString w = online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE");
  switch (page) {
    case spRollbackSegments: return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + w;
    case spDataFiles: return QStringLiteral("ALTER DATABASE DATAFILE ") + QuoteLiteral(name) + w;
    case spTablespaces: return QStringLiteral("ALTER TABLESPACE ") + QuoteName(name) + w;
    default: return QString();
  }
}

QString RollbackShrinkSQL(const QString& name) {
  return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteName(name) + QStringLiteral(" SHRINK");
}

// On the data file page, name is the file path and tablespace is the tablespace that holds it.
// Only the tablespace branch reads the two flags, and only the data file branch reads tablespace.
QString StorageDropSQL(int page, const QString& name, const QString& tablespace, bool includingContents,
                       bool cascadeConstraints) {
  switch (page) {
    case spRollbackSegments: return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteName(name);
    case spDataFiles:
      return QStringLiteral("ALTER TABLESPACE  ") + QuoteName(tablespace) + QStringLiteral(" DROP DATAFILE") +
             QuoteLiteral(name);
    case spDirectories: return QStringLiteral("DROP DIRECTORY ") + QuoteName(name);
    default: {
      QString s = QStringLiteral("DROP TABLESPACE ") + QuoteName(name);
      if (includingContents) {
        s += QStringLiteral(" INCLUDING CONTENTS");
        if (cascadeConstraints) s += QStringLiteral(" CASCADE CONSTRAINTS");
      }
      return s;
    }
  }
}

QString StorageExcelPrefix(int page) {
  switch (page) {
    case spRollbackSegments: return QStringLiteral("STORAGE_RBS_");
    case spDataFiles: return QStringLiteral("STORAGE_FILE_");
    case spDirectories: return QStringLiteral("STORAGE_DIR_");
    default: return QStringLiteral("STORAGE_TBS_");
  }
}

}  // namespace kx::admin
