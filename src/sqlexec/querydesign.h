#pragma once
// The query designer's model without widgets: the statement kind, the table
// boxes with their columns, the joins between them and the rows of the column
// grid, and the two conversions between the design and SQL text.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

#include "sqltext/core/sqlparser.h"

namespace kx::sqlexec {

enum TkxSQLBuildConnectType : unsigned char { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
enum TkxSQLBuildJoinType : unsigned char { jtInner, jtLeftOuter, jtRightOuter };

// The operator of a join as written in SQL ("=", ">", ">=", "<", "<=", "!=").
QString ConnectOperator(TkxSQLBuildConnectType Type);
// The label drawn on a join line; the mark stands on the side of the table
// whose rows may be missing, mirrored when the To box lies left of the From box.
QString ConnectLabel(TkxSQLBuildConnectType Type, TkxSQLBuildJoinType Join, bool ToIsLeft);

// What the dictionary knows of a table: its resolved owner and name (after
// synonyms) and its columns with their primary-key marks.
struct DesignColumns {
  QStringList Columns;
  std::vector<bool> Keys;  // parallel to Columns; may be shorter (no key)
};

// Reads the columns of a table (owner, name) or, with an empty owner, of an
// inline view whose text (without the parentheses) is the name.
using DesignColumnLoader = std::function<DesignColumns(const QString& Owner, const QString& Name)>;

struct DesignTable {
  QString TableSchema;
  QString TableName;
  QString AliasText;    // the alias edit
  QStringList Items;    // "*" first for SELECT and CREATE VIEW
  std::vector<bool> Keys;
  // The alias edit's text, or the table name when the edit is empty.
  QString Alias() const { return AliasText.isEmpty() ? TableName : AliasText; }
  bool IsKey(int Index) const { return Index >= 0 && Index < int(Keys.size()) && Keys[Index]; }
};

struct DesignJoin {
  int From = -1;  // index into Tables
  int To = -1;
  QString FromColumn;
  QString ToColumn;
  TkxSQLBuildConnectType ConnectType = ctEQ;
  TkxSQLBuildJoinType JoinType = jtInner;
};

// Columns of a grid row.
enum DesignColumn : int {
  dcItem = 0, dcAlias = 1, dcDisplay = 2, dcDirection = 3, dcPosition = 4, dcGrouping = 5,
  dcCondition = 6, dcCount = 7
};

struct DesignRow {
  QString Cells[dcCount];
  QString& operator[](int c) { return Cells[c]; }
  const QString& operator[](int c) const { return Cells[c]; }
  bool Displayed() const { return Cells[dcDisplay] == QLatin1String("1"); }
  bool InUse() const;
};

extern const char* const DesignSortAscending;   // "昇順"
extern const char* const DesignSortDescending;  // "降順"
extern const char* const DesignParseErrorMessage;

// The drop-down list of the grouping column, the empty entry first.
const QStringList& DesignGroupTypes();
// The drop-down list of the sort column.
const QStringList& DesignSortTypes();

// Whether a grid column is edited through the cell editor for a kind
// (the display box never is; it is toggled for SELECT and CREATE VIEW).
bool DesignColumnEditable(TkxSQLType Type, int Column);
// Whether a grid cell is drawn greyed for a kind.
bool DesignColumnGrey(TkxSQLType Type, int Column);
// The header of the alias/value column: "別名" or "値".
QString DesignAliasHeader(TkxSQLType Type);

// Where a new box goes: from Box (its default rectangle, given as left,
// top, width, height) to the right in steps of 150 pixels past every box it
// would overlap, to a new row 176 pixels lower at left 16 beyond Width.
struct DesignRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
DesignRect PlaceDesignBox(const std::vector<DesignRect>& Others, DesignRect Box, int Width);

// Raised by SQLToDesign when the statement cannot be shown in the designer.
class EDesignParseError : public std::runtime_error {
 public:
  explicit EDesignParseError(const QString& msg)
      : std::runtime_error(msg.toStdString()), message_(msg) {}
  const QString& message() const { return message_; }
 private:
  QString message_;
};

class QueryDesign {
 public:
  QueryDesign();

  // The connection's user name (schema prefixes) and the dictionary reader.
  // Without a loader boxes stay empty and nameless, as with no connection.
  void SetUserName(const QString& User) { FUserName = User; }
  const QString& UserName() const { return FUserName; }
  void SetColumnLoader(DesignColumnLoader Loader) { FLoader = std::move(Loader); }

  TkxSQLType SQLType() const { return FSQLType; }
  // Changing the kind clears the design and the grid unless KeepDesign
  // (switching between SELECT and CREATE VIEW keeps it).
  void SetSQLType(TkxSQLType Type, bool KeepDesign = false);
  QString ViewName;

  std::vector<DesignTable> Tables;
  std::vector<DesignJoin> Joins;
  // Data rows of the grid (no header); the last one is kept empty.
  std::vector<DesignRow> Rows;

  void Clear();
  void ClearGrid();

  // With the one-argument form SELECT and CREATE VIEW get a fresh letter alias.
  int AddTable(const QString& TableName);
  int AddTable(const QString& TableName, const QString& Alias);
  // Removes a box, its joins and the grid rows whose item begins with its
  // alias and ".".
  void RemoveTable(int Index);
  // A new alias for a box: grid items and conditions follow.
  void RenameAlias(int Index, const QString& NewAliasText);
  int AddJoin(int From, const QString& FromColumn, int To, const QString& ToColumn);

  QString NewAlias() const;
  // The last box with that alias (any box when empty) that has the column.
  int FindTable(const QString& Alias, const QString& Column) const;
  QString GetSchema(int Index) const;
  QString GetRefName(int Index) const;
  QString TableReference(int Index) const;
  QString ColumnReference(int Index, const QString& Column) const;

  // Appends rows for the given items of a box, as a drop onto the grid does.
  void AddColumnsToGrid(int Table, const QList<int>& Items);
  // After the user changed a cell: an emptied sort direction empties the
  // position and the reverse; typing into the last row appends a new empty
  // row and, for SELECT and CREATE VIEW, ticks the row's display box.
  void CellEdited(int Row, int Column);
  // The drop-down list of the item column.
  QStringList PickColumns() const;

  // The statement's lines before formatting. For SELECT and CREATE VIEW the
  // sort columns of the grid are renumbered.
  QStringList DesignToSQLLines();
  // The lines joined and formatted with the user's layout.
  QString DesignToSQL();
  // Rebuilds the whole design from a statement's text. Raises
  // EDesignParseError (design left empty) when the statement cannot be shown.
  void SQLToDesign(const QString& Text);

 private:
  DesignRow& AppendRow();
  int FindRowByText(const QString& Text) const;
  int FindRowByItem(const QString& Text) const;

  TkxSQLType FSQLType = sqltSelect;
  QString FUserName;
  DesignColumnLoader FLoader;
};

}  // namespace kx::sqlexec
