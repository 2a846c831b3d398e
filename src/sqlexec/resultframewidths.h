#pragma once
// The column widths the table editor's data grid keeps per table: a small
// sections-and-keys file in the work-files folder, shared with the WHERE
// history (every section a reader does not know is written back as read).
#include <QList>
#include <QPair>
#include <QString>

namespace kx {

struct TColumnWidths {
  QList<QPair<QString, int>> Columns;  // title caption, pixels (COLWIDTH_V)
  int DefaultWidthH = 0;               // COLWIDTH_H / (ALL)
  // The stored width of a title (compared without regard to case); 0 when none.
  int Width(const QString& title) const;
};

// <folder><table name without / * ? \ : < > " |>.ini
QString ColumnWidthFileName(const QString& folder, const QString& tableName);
// A missing file, key or a value that is not a number reads as 0.
TColumnWidths LoadColumnWidths(const QString& path);
// Rewrites the file whole (UTF-8 with byte-order mark, CR LF), keeping every
// other section and key in the order read. Raises EFileError on failure.
void SaveColumnWidths(const QString& path, const TColumnWidths& widths);

}  // namespace kx
