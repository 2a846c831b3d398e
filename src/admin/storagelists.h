#pragma once
// Values and statements of the storage window's lists, apart from the
// window so they can be checked alone.
#include <QList>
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

namespace kx::admin {

// The storage window's pages, by their image (and object type code).
enum StoragePage { spTablespaces = 69, spRollbackSegments = 70, spDataFiles = 71, spDirectories = 72 };

// One column of a page: caption, width, right alignment and whether it is
// shown. A column's index in its page's table is its identity (Tag).
struct StorageColumn {
  QString name;
  int size = 100;
  bool right = false;
  bool visible = true;
};
// The default column table of a page.
QList<StorageColumn> StorageColumns(int page);
// The registry prefix of a page's column values ("TBS", "RBS", "FILE", "DIR").
QString StorageColumnKey(int page);
// The tag of the usage (bar) column of a page; -1 on the directory page.
int StorageRatioTag(int page);
// Whether a cell of a page is drawn in red: the waits of a rollback
// segment when they read as a whole number above 0.
bool StorageAlertCell(int page, int tag, const QString& text);

// A rollback segment's size S and high-water mark H as its cells show them.
struct RollbackFigures {
  QString size, used, ratio;
};
RollbackFigures RollbackCells(double size, double highWater, const QString& unit);
// A data file's size S, maximum M and free space F; the ratio kept in 0..1.
TablespaceFigures DataFileCells(double size, double maximum, double free, const QString& unit);

QString RollbackListQuery();
QString DataFileListQuery(int dbVer);
QString DirectoryListQuery();

// The statements of the window's actions. `name` is the row caption (the
// file name on the data file page), `tablespace` the data file's tablespace.
QString StorageStatusSQL(int page, const QString& name, bool online);
QString RollbackShrinkSQL(const QString& name);
// CASCADE CONSTRAINTS only follows INCLUDING CONTENTS.
QString StorageDropSQL(int page, const QString& name, const QString& tablespace, bool includingContents,
                       bool cascadeConstraints);
// The default workbook name's prefix of a page.
QString StorageExcelPrefix(int page);

}  // namespace kx::admin
