#pragma once
// The object list: a report-style view over TObjectListModel. It sorts on a
// header click as the other report lists do (right-aligned columns as
// numbers), copies the captions of the selected rows, selects all on the
// main window's select-all, and gives its callers rows by position.
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <functional>

#include "app/objectlink.h"

namespace kx {

class TObjectListModel;

class TObjectListView : public QTreeView {
  Q_OBJECT
 public:
  explicit TObjectListView(QWidget* parent = nullptr);

  TObjectListModel* Model() const { return model_; }

  // --- columns ----------------------------------------------------------------
  // Replaces the columns (and empties the list).
  void SetColumns(const QStringList& captions, const QList<bool>& rightAligned);
  int ColumnCount() const;
  QString ColumnCaption(int column) const;
  Qt::Alignment ColumnAlignment(int column) const;
  // 0: no sort; +n ascending by column n (1 = caption); -n descending.
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int c) { sortColumn_ = c; }
  // A click on a column's header: sorts by it, the second click descending.
  void ColumnClick(int column);
  // Sorts the rows by the sort column; selection and current row stay.
  void SortItems();

  // --- rows (by their position in the list) -------------------------------------
  int RowCount() const;
  QString RowText(int row, int column) const;
  // One text per column.
  QStringList RowTexts(int row) const;
  int RowImage(int row) const;
  // The row's object: type (image), owner (column 1), name (caption).
  ObjectListItem RowObject(int row) const;
  void SetRowText(int row, int column, const QString& text);
  void RemoveRow(int row);
  void Clear();
  int FindRow(const QString& caption, const QString& owner = QString()) const;

  // --- current row and selection ------------------------------------------------
  int CurrentRow() const;  // -1: none
  void SetCurrentRow(int row);
  bool IsRowSelected(int row) const;
  void SetRowSelected(int row, bool selected);
  // Selected rows in list order.
  QList<int> SelectedRows() const;
  int SelectedCount() const;
  // The next selected row after `after` (from the top for -1), wrapping round,
  // never `after` itself; -1 when none.
  int NextSelectedRow(int after) const;
  void ScrollToRow(int row);
  // Opens the in-place editor on the row's caption.
  void EditCaption(int row);

  void CopyToClipboard();
  void SelectAll();

  // --- index fragmentation ---------------------------------------------------------
  // While on, the column headed "断片化割合" shows each ratio as a bar, red
  // from `redFromPercent` on, and the ninth column's counts above 0 in red.
  void SetFragmentDisplay(bool on, int redFromPercent);
  bool FragmentDisplay() const { return fragmentOn_; }
  int FragmentColumn() const;  // -1: no such column
  int FragmentRedFrom() const { return fragmentRedFrom_; }
  // Called by the cell painter; announces a cell that is no number once.
  void NoteFragmentCellInvalid();

  std::function<void(TObjectListView*, int)> OnColumnClick;

 signals:
  void RowSelectionChanged();
  // A fragmentation cell held no number (the list can't draw its bars).
  void FragmentCellInvalid();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TObjectListModel* model_;
  int sortColumn_ = 1;
  bool fragmentOn_ = false;
  bool fragmentInvalidNoted_ = false;
  int fragmentRedFrom_ = 20;
};

}  // namespace kx
