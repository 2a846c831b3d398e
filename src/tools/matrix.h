#pragma once
// The dependency matrix (widget-free): the statements of its three pages
// and the cross table they fill.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kx::tools {

enum class MatrixPage { Referenced, Referencing, Columns };  // OBJECT＼参照, OBJECT＼被参照, 項目＼表

// Whether the dictionary tables can be read: no password hash is fetched.
QString MatrixProbeSQL();
// The dependency statement of an object page; `dictionary` reads
// SYS.DEPENDENCY$ (DBA role and the probe passed), else ALL_DEPENDENCIES.
QString MatrixDependencySQL(MatrixPage page, bool dictionary, bool materializedView);
// Primary-key columns of a table of any schema, with :OWNER and :NAME.
QString MatrixKeySQL();
// Columns of a table, or of an index (its table's columns), with :OWNER and :NAME.
QString MatrixColumnSQL(bool index, bool from9);

// The cross table: rows 0-1 and columns 0-1 are headers; cells from (2, 2).
class DependencyMatrix {
 public:
  DependencyMatrix();
  int rowCount() const { return int(cells_.size()); }
  int colCount() const { return cells_.isEmpty() ? 0 : int(cells_[0].size()); }
  QString cell(int col, int row) const { return cells_[row][col]; }
  int rowType(int row) const { return rowType_[row]; }  // Objects[0, row]
  int colType(int col) const { return colType_[col]; }  // Objects[col, 1]

  // Object pages: a selected object's row and a mark per dependency
  // (owner, name, type code), columns kept in owner + TAB + name order.
  struct Dep {
    QString owner, name;
    int type = 0;
  };
  void addObjectRow(const QString& owner, const QString& name, int type, const QList<Dep>& deps);
  // Column page: a table's (or index's) column and a mark per column;
  // "◎" for a key column.
  struct Column {
    QString name, typeText;
    bool key = false;
  };
  void addTableColumn(const QString& owner, const QString& name, int type, const QList<Column>& columns);
  // At least 3 rows and 3 columns, as the grid shows them.
  void finish();
  // Rows of the clipboard or sheet text: cells joined by `sep`.
  QStringList lines(const QString& sep) const;

 private:
  void insertCol(int at);
  void insertRow(int at);
  QVector<QVector<QString>> cells_;
  QVector<int> rowType_, colType_;
  QVector<QString> colKey_;  // owner + TAB + name of each column (object pages)
};

// The form workbook's layout: two header rows and columns and one data block
// of `blockRows` x `blockCols` cells from C3. A matrix larger than the block
// repeats it: first downwards, then that whole column of blocks to the
// right. Each copy is (row, col, rows, cols) onto (toRow, toCol), 0-based.
struct BlockCopy {
  int row, col, rows, cols, toRow, toCol;
  bool operator==(const BlockCopy&) const = default;
};
QList<BlockCopy> MatrixBlockCopies(int rowCount, int colCount, int blockRows, int blockCols);
// The default form (<data folder>xlsdef/kxmatrix.xlsx) is put in place from
// the program's own copy when it is missing; false when it cannot be.
bool EnsureMatrixForm(const QString& path);
QString DefaultMatrixForm();

}  // namespace kx::tools
