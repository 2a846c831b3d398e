#pragma once
// A report-style list that sorts itself on a header click (numbers in
// right-aligned columns as numbers), copies the captions of the selected rows
// and selects all on the main window's select-all.
#include <QTreeWidget>
#include <functional>

#include "controls/listviewcompare.h"

namespace kx {

class TkxListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TkxListView(QWidget* parent = nullptr);

  // 0: no sort; +n ascending by column n (1 = caption); -n descending.
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int c) { sortColumn_ = c; }
  void SetColumnAlignment(int column, Qt::Alignment a);
  Qt::Alignment ColumnAlignment(int column) const;

  // Caption (column 0) or sub-item i (column i + 1); empty when missing.
  static QString ColumnText(const QTreeWidgetItem* item, int column);
  static int SubItemCount(const QTreeWidgetItem* item);

  void ColumnClick(int column);
  void SortItems();
  int Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2, int platformResult = 0);
  void CopyToClipboard();
  void SelectAll();

  std::function<void(TkxListView*, int)> OnColumnClick;
  std::function<void(TkxListView*, QTreeWidgetItem*, QTreeWidgetItem*, int, int&)> OnCompare;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int sortColumn_ = 1;
};

}  // namespace kx
