/*
 * Builds the SQL behind the dependency matrix's three pages and the cross table that their results
 * fill. The window runs MatrixProbeSQL once to learn whether the SYS tables can be read. For each
 * selected object it then runs MatrixDependencySQL on the object pages, or MatrixKeySQL followed
 * by MatrixColumnSQL on the column page, and passes the rows to DependencyMatrix. DependencyMatrix
 * keeps its header rows and columns sorted as it grows; finish pads it before display, and lines
 * serialises it. MatrixBlockCopies and EnsureMatrixForm serve the Excel output.
 */
#include "tools/matrix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/kxfolders.h"

namespace kx::tools {

QString MatrixProbeSQL() { return QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1"); }

namespace {
// Maps a numeric type column to the type names that ALL_DEPENDENCIES uses, so both sources give
// comparable TYPE values. Numbers not in the list give UNDEFINED.
QString mxTypeDecode(const char* col) {
  return QStringLiteral("DECODE(%1, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', "
                        "6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, "
                        "'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA "
                        "CLASS', 42, 'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED')")
      .arg(QLatin1String(col));
}
}  // namespace

QString MatrixDependencySQL(MatrixPage page, bool dictionary, bool materializedView) {
  const QString source =
      dictionary ? QStringLiteral("(SELECT U1.NAME OWNER, O1.NAME NAME, ") + mxTypeDecode("O1.TYPE#") +
                       QStringLiteral(" TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, ") + mxTypeDecode("O2.TYPE#") +
                       QStringLiteral(" REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, "
                                      "SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = "
                                      "O2.OBJ# AND O2.OWNER# = U2.USER#)  AD")
                 : QStringLiteral("ALL_DEPENDENCIES AD");
  QStringList l;
  // Lists what the object refers to. A referenced TABLE with a same-named materialized view is
  // reported as MATERIALIZED VIEW in RENAME_TYPE, the third column the window reads.
  if (page == MatrixPage::Referenced) {
    l << QStringLiteral("SELECT DISTINCT AD.REFERENCED_OWNER, AD.REFERENCED_NAME,")
      << QStringLiteral("       CASE WHEN (AD.REFERENCED_TYPE = 'TABLE') AND (AM.MVIEW_NAME IS NOT NULL) THEN "
                        "'MATERIALIZED VIEW' ELSE AD.REFERENCED_TYPE END RENAME_TYPE, AD.REFERENCED_TYPE")
      << QStringLiteral("FROM   ") + source
      << QStringLiteral("LEFT JOIN ALL_MVIEWS AM ON AD.REFERENCED_OWNER = AM.OWNER AND AD.REFERENCED_NAME = AM.MVIEW_NAME")
      << QStringLiteral("WHERE  AD.OWNER            = :OWNER") << QStringLiteral("AND    AD.NAME             = :NAME")
      << QStringLiteral("AND    AD.TYPE             = :TYPE");
    // For a materialized view, the object's own name is excluded from the results.
    if (materializedView) l << QStringLiteral("AND    AD.REFERENCED_NAME  <>  :NAME");
    l << QStringLiteral("ORDER BY AD.REFERENCED_OWNER, AD.REFERENCED_NAME, AD.REFERENCED_TYPE");
  } else {
    // The other object page lists the objects that refer to the given one; here RENAME_TYPE is
    // just their type.
    l << QStringLiteral("SELECT DISTINCT AD.OWNER, AD.NAME, AD.TYPE RENAME_TYPE, AD.TYPE")
      << QStringLiteral("FROM   ") + source
      << QStringLiteral("LEFT JOIN ALL_MVIEWS AM ON AD.REFERENCED_OWNER = AM.OWNER AND AD.REFERENCED_NAME = AM.MVIEW_NAME")
      << QStringLiteral("WHERE  AD.REFERENCED_OWNER = :OWNER") << QStringLiteral("AND    AD.REFERENCED_NAME  = :NAME")
      << QStringLiteral("AND    AD.REFERENCED_TYPE  = :TYPE");
    if (materializedView) l << QStringLiteral("AND    AD.NAME           <>  :NAME");
    l << QStringLiteral("ORDER BY AD.OWNER, AD.NAME, AD.TYPE");
  }
  // The lines are joined with CR LF.
  return l.join(QStringLiteral("\r\n"));
}

QString MatrixKeySQL() {
  // Any schema's keys, matched by constraint owner and name.
  return QStringLiteral(
      "SELECT C.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS C WHERE A.OWNER = :OWNER AND A.TABLE_NAME = "
      ":NAME AND A.CONSTRAINT_TYPE = 'P' AND C.OWNER = A.OWNER AND C.CONSTRAINT_NAME = A.CONSTRAINT_NAME ORDER BY "
      "C.POSITION");
}

QString MatrixColumnSQL(bool index, bool from9) {
  // from9 reads the character length and CHAR_USED. Otherwise the byte length is read a second
  // time, and CHAR_USED is the constant 'B'. Either way there are seven columns: name, type,
  // length, precision, scale, length, char used.
  const QString len = from9 ? QStringLiteral("CHAR_LENGTH, ") : QStringLiteral("DATA_LENGTH, ");
  const QString used = from9 ? QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED ");
  // For an index, the column definitions come from the indexed table. The B. prefix goes only
  // before a real CHAR_USED column, not before the literal.
  if (index)
    return QStringLiteral("SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, B.DATA_PRECISION, B.DATA_SCALE, B.") + len +
           (from9 ? QStringLiteral("B.") : QString()) + used +
           QStringLiteral("FROM ALL_IND_COLUMNS A, ALL_TAB_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND "
                          "A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
                          "ORDER BY A.COLUMN_NAME");
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") + len + used +
         QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
}

DependencyMatrix::DependencyMatrix() {
  // The table starts as the 2 x 2 header corner; indexes 0 and 1 of every vector are header slots.
  cells_ = QVector<QVector<QString>>(2, QVector<QString>(2));
  rowType_ = QVector<int>(2, 0);
  colType_ = QVector<int>(2, 0);
  colKey_ = QVector<QString>(2);
}

// Adds an empty cell to every row, so all rows keep the same width.
void DependencyMatrix::insertCol(int at) {
  for (auto& row : cells_) row.insert(at, QString());
  colType_.insert(at, 0);
  colKey_.insert(at, QString());
}

void DependencyMatrix::insertRow(int at) {
  // A new row is as wide as the table is at that moment.
  cells_.insert(at, QVector<QString>(colCount()));
  rowType_.insert(at, 0);
}

void DependencyMatrix::addObjectRow(const QString& owner, const QString& name, int type, const QList<Dep>& deps) {
  // The object's row is appended, with its name in column 0 and its owner in column 1.
  const int j = rowCount();
  insertRow(j);
  rowType_[j] = type;
  cells_[j][0] = name;
  cells_[j][1] = owner;
  for (const Dep& d : deps) {
    const QString key = d.owner + QLatin1Char('\t') + d.name;
    // The first column whose key does not sort before this one (keys are
    // kept in order, compared by code value).
    const auto first = std::lower_bound(colKey_.begin() + 2, colKey_.end(), key);
    int c = int(first - colKey_.begin());
    // A column is reused only when the first column with the same key also has the dependency's
    // type. Otherwise a new column is inserted at that place, which keeps equal keys next to each
    // other.
    const bool same = c < colCount() && colKey_[c] == key && colType_[c] == d.type;
    if (!same) {
      insertCol(c);
      cells_[0][c] = d.owner;
      cells_[1][c] = d.name;
      colType_[c] = d.type;
      colKey_[c] = key;
    }
    // Other rows get empty cells in a new column.
    cells_[j][c] = QStringLiteral("○");
  }
}

void DependencyMatrix::addTableColumn(const QString& owner, const QString& name, int type, const QList<Column>& columns) {
  // Each table or index becomes a new rightmost column, with its owner in row 0 and its name in
  // row 1.
  const int i = colCount();
  insertCol(i);
  cells_[0][i] = owner;
  cells_[1][i] = name;
  colType_[i] = type;
  for (const Column& col : columns) {
    const QString key = col.name + QLatin1Char('\t') + col.typeText;
    // Rows from 2 on stay sorted by column name + TAB + type text, found by a linear scan. A row
    // is shared only when both parts match, so one column name with two different types gets two
    // rows.
    int r = 2;
    for (; r < rowCount(); ++r) {
      const QString rowKey = cells_[r][0] + QLatin1Char('\t') + cells_[r][1];
      if (rowKey == key) break;
      if (key < rowKey) {
        insertRow(r);
        cells_[r][0] = col.name;
        cells_[r][1] = col.typeText;
        break;
      }
    }
    // No larger key was found, so the row goes at the end.
    if (r == rowCount()) {
      insertRow(r);
      cells_[r][0] = col.name;
      cells_[r][1] = col.typeText;
    }
    cells_[r][i] = col.key ? QStringLiteral("◎") : QStringLiteral("○");
  }
}

void DependencyMatrix::finish() {
  while (rowCount() < 3) insertRow(rowCount());
  while (colCount() < 3) insertCol(colCount());
}

QStringList DependencyMatrix::lines(const QString& sep) const {
  QStringList out;
  for (const auto& row : cells_) out << QStringList(row.begin(), row.end()).join(sep);
  return out;
}

QList<BlockCopy> MatrixBlockCopies(int rowCount, int colCount, int blockRows, int blockCols) {
  QList<BlockCopy> out;
  // A block smaller than one cell gives no copies.
  if (blockRows < 1 || blockCols < 1) return out;
  // The number of blocks is rounded up over the data rows (rowCount - 2). Example: rowCount 25 and
  // blockRows 10 give (25 + 7) / 10 = 3 blocks, so rows 2-11, with both header columns, are copied
  // to rows 12 and 22.
  const int nr = std::max(1, (rowCount + blockRows - 3) / blockRows);
  const int nc = std::max(1, (colCount + blockCols - 3) / blockCols);
  for (int k = 1; k < nr; ++k) out << BlockCopy{2, 0, blockRows, blockCols + 2, k * blockRows + 2, 0};
  // The column copies span nr blocks of rows plus both header rows, so they repeat every row block
  // to the right.
  for (int k = 1; k < nc; ++k) out << BlockCopy{0, 2, nr * blockRows + 2, blockCols, 0, k * blockCols + 2};
  return out;
}

QString DefaultMatrixForm() { return CommonDataFolder() + QStringLiteral("xlsdef/kxmatrix.xlsx"); }

bool EnsureMatrixForm(const QString& path) {
  // An existing file is used as it is, whatever its path.
  if (QFileInfo::exists(path)) return true;
  // Only the default form can be created; any other missing path gives false. The paths are
  // compared as absolute paths.
  if (QFileInfo(path).absoluteFilePath() != QFileInfo(DefaultMatrixForm()).absoluteFilePath()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Copies the form that is bundled as a Qt resource.
  if (!QFile::copy(QStringLiteral(":/xlsdef/kxmatrix.xlsx"), path)) return false;
  // A resource copy is read-only; the user may change the form.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

}  // namespace kx::tools
