#pragma once
// Find-next for the search boxes beside lists: the next entry containing the
// typed text (ASCII letters without regard to case), wrapping to the top, or
// "検索対象が見つかりませんでした。".
#include <QString>
#include <functional>

class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace kx {

// What a text grid offers the search (the string grid implements it).
class FindGridAccess {
 public:
  virtual ~FindGridAccess() = default;
  virtual int FindRowCount() const = 0;
  virtual QString FindCell(int col, int row) const = 0;
  virtual void FindSelect(int col, int row) = 0;
  // Leaves cell editing and switches cell editing off.
  virtual void FindStopEditing() = 0;
};

// The text test: `text` occurs in `entry` once ASCII a-z are upper-cased.
bool FindTextMatches(const QString& entry, const QString& text);
// The two passes: from selected + 1 to the end, then from the start to the
// selected entry itself. -1 when nothing matches.
int FindNextIndex(int count, int selected, const std::function<bool(int)>& matches);

void FindInListBox(QLineEdit* edit, QListWidget* list);
void FindInCheckListBox(QLineEdit* edit, QListWidget* box);
void FindInListView(QLineEdit* edit, QTreeWidget* view);
// Mode 1: the history tab; mode 2: the favourites tab.
void FindInSQLLogView(QLineEdit* edit, QTreeWidget* view, int mode);
void FindInGridColumn(QLineEdit* edit, FindGridAccess* grid, int col, int startRow);

}  // namespace kx
