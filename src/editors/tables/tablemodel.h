#pragma once
// The table editor's model without widgets: the column grid with its load
// positions, identity markers and snapshot, the constraint, index and trigger
// tree, the table's identity and comment, and the facts of the storage frame
// that the scripts read. The window copies its controls into a TableModel;
// the script builders (tableddl.h) read nothing else.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx {
class IStorageFrame;
}

namespace kx::tables {

// Columns of the column grid.
enum TableGridCol { tgcKey = 0, tgcName, tgcType, tgcSize, tgcNotNull, tgcDefault, tgcComment, tgcCount };

struct TableColumnRow {
  QStringList cells = QStringList(tgcCount);
  int loadPos = 0;        // row number at load; 0 for a row added in the editor
  bool identity = false;  // an identity column as loaded from the dictionary
};

// Grid rows are numbered as in the window: row 0 is the title row, rows 1 ..
// RowCount()-2 the columns, RowCount()-1 the empty entry row.
class TableColumns {
 public:
  TableColumns() { Clear(); }
  int RowCount() const { return int(rows.size()) + 1; }
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  bool IsBlank(int col, int row) const { return Cell(col, row).trimmed().isEmpty(); }
  bool Checked(int col, int row) const { return Cell(col, row) == QLatin1String("1"); }
  int LoadPos(int row) const;
  bool Identity(int row) const;
  // Only the entry row.
  void Clear();
  // Appends a column before the entry row; returns its grid row.
  int AddRow(const QStringList& cells, int loadPos = 0, bool identity = false);

  // Snapshot: the row count (title row included) and every cell.
  void Save();
  int SaveRowCount() const { return int(saved.size()) + 1; }
  QString SavedCell(int col, int row) const;  // empty when the saved row or cell is missing
  bool ChangedCell(int col, int row) const { return Cell(col, row) != SavedCell(col, row); }
  bool IsChanged() const;

  QList<TableColumnRow> rows;   // grid rows 1 ..
  QList<QStringList> saved;     // saved grid rows 1 ..
};

enum TableTreeRoot { ttConstraint = 0, ttIndex, ttTrigger };

// Images of the tree entries (object type codes of the image list).
inline constexpr int kTableImgConstraint = 66;
inline constexpr int kTableImgIndex = 46;
inline constexpr int kTableImgIndexInvisible = 115;
inline constexpr int kTableImgTrigger = 57;

struct TableTreeEntry {
  TableTreeRoot root = ttConstraint;
  QString name;
  // kind, parameter, status and (foreign keys) the table's schema or
  // (indexes, triggers) the owner.
  QStringList sub;
  int image = kTableImgConstraint;
  // A foreign key whose referenced key could not be read: the CREATE script
  // leaves it out and says so.
  bool unresolved = false;
  QString Kind() const { return sub.value(0); }
  QString Param() const { return sub.value(1); }
  QString Status() const { return sub.value(2); }
  QString Owner() const { return sub.value(3); }
};

struct TableTree {
  QList<TableTreeEntry> entries;  // in tree order: constraints (key first), indexes, triggers
  const TableTreeEntry* PrimaryKey() const;
  QList<const TableTreeEntry*> Of(TableTreeRoot root) const;
};

// What the scripts read of the storage frame besides its clauses.
struct TableStorageFacts {
  QString storageType;       // caption of the storage-type list ("一時表", "索引構成表", "外部表", ...)
  QString savedStorageType;  // the caption at load
  bool blockChain = false;
  bool tbsNull = true;       // no tablespace chosen
  bool compressChanged = false;
  bool compressChecked = false;
};

// LOB storage rows of the dictionary.
struct TableLob {
  QString column, segment, tablespace, inRow, chunk, pctVersion, cache, logging;
  QString initialKB, nextKB, minExtents, maxExtents, pctIncrease, freeLists, freeListGroups, bufferPool;
  QString indexName, jsonType;
};

struct TableNested {
  QString parentColumn, tableName;
};

struct TableContext {
  int dbVer = 190000;
  int dbVerEx = 19000000;
  bool textMode = false;          // script output (smText)
  bool sourcePageShown = false;   // the source page is the active page
  bool showStorageSource = false; // option ShowStorageSource
  bool purgeTable = false;        // option PurgeTable
  // The schema qualifier of a name (GetSchemaPrefix); the default always
  // qualifies.
  std::function<QString(const QString& schema, const QString& compareSchema)> schemaPrefix;
  QString Prefix(const QString& schema, const QString& compare) const;
  QString Prefix(const QString& schema) const { return Prefix(schema, schema); }
};

class TableModel {
 public:
  TableContext ctx;
  QString schema, name;
  bool isNew = false;
  QString typeSchema, typeName;  // object table when typeName is set
  QString comment, savedComment;
  QString copySchema, copyTable;  // copy mode when both are set
  bool copyIndex = false;
  TableColumns columns;
  TableTree tree;
  TableStorageFacts storage;
  const IStorageFrame* frame = nullptr;  // the storage frame's clauses, when there is one
  bool nestedFlag = false;               // a column has a type owner
  QList<TableLob> lobs;
  QList<TableNested> nested;
  // Appends the In-Memory clause (create: inline and complete; otherwise the
  // changes as statements).
  std::function<void(QStringList& lines, bool create)> inMemory;
  // Appends the index storage lines of a key constraint (USING INDEX).
  std::function<void(const QString& schema, const QString& constraint, QStringList& lines)> indexStorage;

  bool CommentChanged() const { return comment != savedComment; }
  bool IsCopy() const { return !copySchema.isEmpty() && !copyTable.isEmpty(); }
};

}  // namespace kx::tables
