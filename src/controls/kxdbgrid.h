#pragma once
// The data grids over a query of the data-access layer: TkxDBGridV shows one
// record per row, TkxDBGridH one record per column. Both are views over one
// table model (never a widget per cell) with a line-edit cell editor, the
// record clipboard and deletion with a question.
#include <QAbstractTableModel>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <functional>

#include "controls/dbgridcolumns.h"

namespace kx::db {
class Query;
class Connection;
class Field;
}  // namespace kx::db

namespace kx {

enum TDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
// The constructors' set.
inline constexpr TDBGridOptions kDefaultDBGridOptions = 0x0CFF;

// Records of the query as rows, its fields as columns. Rows are fetched as
// the view asks for them.
class TkxDBGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TkxDBGridModel(QObject* parent = nullptr);

  void SetQuery(db::Query* q);
  db::Query* Query() const { return q_; }
  void Reload();        // after the query was reopened or records changed
  void FetchAll();
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool ReadOnly() const { return readOnly_; }
  void SetCurrentRecord(int record);
  // Titles and read-only columns come from these settings; not owned.
  void SetColumns(const TDBGridColumns* c);
  const TColumn* ColumnOf(int field) const;
  // The field of a name, without regard to case; -1 when the query has none.
  int FieldIndex(const QString& name) const;

  // Whether a field can be changed in the grid; the reason when not.
  QString ReadOnlyReason(int field) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The field text of a record; empty when out of range.
  QString Text(int record, int field) const;

 private:
  db::Query* q_ = nullptr;
  int rows_ = 0;
  bool allFetched_ = true;
  // A fetch is waiting for the server; the view may lay out meanwhile.
  bool fetching_ = false;
  bool readOnly_ = false;
  int current_ = -1;
  const TDBGridColumns* cols_ = nullptr;
};

class TkxDBGrid;

// The cell editor of both grids.
class TDBGridInplaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  TDBGridInplaceEdit(TkxDBGrid* grid, QWidget* parent);
  TkxDBGrid* Grid() const { return grid_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TkxDBGrid* grid_;
};

// The cell editor of a column with a pick list: the list drops down, any
// text may still be typed.
class TDBGridPickEdit : public QComboBox {
  Q_OBJECT
 public:
  TDBGridPickEdit(TkxDBGrid* grid, QWidget* parent);
  TkxDBGrid* Grid() const { return grid_; }
  bool eventFilter(QObject* o, QEvent* e) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TkxDBGrid* grid_;
};

// What both orientations share: the data source, options, the auto-commit
// bracket, the record clipboard and deletion.
class TkxDBGrid : public QTableView {
  Q_OBJECT
  Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
 public:
  explicit TkxDBGrid(bool recordsAsColumns, QWidget* parent = nullptr);
  ~TkxDBGrid() override;

  // The query shown; owned by the caller. Both grids of a frame may show one
  // model: pass the other grid's DataModel().
  void SetDataSource(db::Query* q);
  void SetDataModel(TkxDBGridModel* m);
  TkxDBGridModel* DataModel() const { return model_; }
  db::Query* DataSet() const;

  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions o);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  int DefaultColWidth() const;
  void SetDefaultColWidth(int w);
  bool RecordsAsColumns() const { return horizontal_; }

  // Record and field of a view index, and back.
  int RecordOf(const QModelIndex& i) const { return horizontal_ ? i.column() : i.row(); }
  int FieldOf(const QModelIndex& i) const { return horizontal_ ? i.row() : i.column(); }
  QModelIndex IndexOf(int record, int field) const;
  int CurrentRecord() const;
  int SelectedField() const;
  void SetCurrent(int record, int field);

  // Records selected as a whole (by their indicator), in record order.
  QList<int> SelectedRecords() const;
  void SelectRecord(int record, bool on);
  // The selected field range; both -1 when no block is selected.
  int FieldStart() const;
  int FieldEnd() const;
  bool WholeRecord() const;

  // The record clipboard.
  QString CopyText() const;
  void CopyToClipboard();
  // Inserts one record per line; all or none: a failure rolls the pasted
  // records back and is passed on. Returns the number of records inserted.
  int PasteRecords(const QString& text);
  // Selects every record (fetching the rest first), as select all does.
  void SelectAllRecords();
  // The grid a widget belongs to: the grid itself, its viewport, a cell
  // editor or a part of one (the text of a pick-list editor); nullptr when none.
  static TkxDBGrid* OfCellEditor(QWidget* w);
  // Ctrl+Delete: asks, then deletes the selected records or the current one.
  bool DeleteWithQuestion();
  // Posts an edited cell text (the cell editor's commit).
  void PostCell(const QModelIndex& index, const QString& text);
  bool CanModify() const;
  bool EditorMode() const { return state() == EditingState; }
  // Moves to the next (or previous) field, as Enter and the arrows do.
  void MoveField(int delta);
  void MoveRecord(int delta);

  // Runs fn with the connection's auto-commit set to the option for edits,
  // and always set off afterwards.
  void WithAutoCommit(const std::function<void()>& fn);

  // Column settings by field name; empty: the query's fields as they come.
  // Changing them through Columns() takes effect with ApplyColumns().
  TDBGridColumns& Columns() { return columns_; }
  const TDBGridColumns& Columns() const { return columns_; }
  void SetColumns(const TDBGridColumns& c);
  void ApplyColumns();
  // Takes the field order, widths and hidden fields the view shows into the
  // settings (one column per field), keeping titles and pick lists.
  void StoreColumnsFromView();
  // The settings of a field; nullptr when it has none.
  const TColumn* ColumnOfField(int field) const;
  QHeaderView* FieldHeader() const;

  std::function<void(TkxDBGrid*, const QString&)> OnError;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void showError(const QString& text);
  bool horizontal_;
  TkxDBGridModel* model_ = nullptr;
  bool ownModel_ = true;
  QAbstractItemModel* viewModel_ = nullptr;
  TDBGridOptions options_ = kDefaultDBGridOptions;
  bool readOnly_ = false;
  TDBGridColumns columns_;
};

// One record per row, one field per column.
class TkxDBGridV : public TkxDBGrid {
  Q_OBJECT
 public:
  explicit TkxDBGridV(QWidget* parent = nullptr) : TkxDBGrid(false, parent) {}
  int ColStart() const { return FieldStart(); }
  int ColEnd() const { return FieldEnd(); }
  QList<int> SelectedRows() const { return SelectedRecords(); }
};

// One record per column, one field per row; field titles at the left.
class TkxDBGridH : public TkxDBGrid {
  Q_OBJECT
 public:
  explicit TkxDBGridH(QWidget* parent = nullptr) : TkxDBGrid(true, parent) {}
  int RowStart() const { return FieldStart(); }
  int RowEnd() const { return FieldEnd(); }
  QList<int> SelectedCols() const { return SelectedRecords(); }
};

}  // namespace kx
