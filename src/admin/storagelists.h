#pragma once
// Values and statements of the storage window's lists, apart from the
// window so they can be checked alone.
#include <QString>

namespace kx::admin {

// The size units of the window's selector, with their divisors.
double SizeUnitDivisor(const QString& unit);  // "TB", "GB", "MB", "KB", "B"; others: 1024
// A size cell: bytes ÷ the unit's divisor with thousands separators, one
// decimal (none for "B"), right-justified to at least 9 characters.
QString SizeCell(double bytes, const QString& unit);

// The figures of one tablespace row (size S, maximum M, free F in bytes) as
// its cells show them.
struct TablespaceFigures {
  QString size, maximum, used, ratio, free;
};
TablespaceFigures TablespaceCells(double size, double maximum, double free, const QString& unit);

// The tablespace list statement for a server version (dbVer: major*10000 +
// minor*100 + patch; dbVerEx: major*1000000 + minor*10000 + patch*100 + fourth).
// The space in use of a temporary tablespace is summed over its files.
QString TablespaceListQuery(int dbVer, int dbVerEx);

}  // namespace kx::admin
