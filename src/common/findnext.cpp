/*
 * Find-next for the search boxes beside list widgets, tree views, the SQL history and favourites
 * view, and text grids. Each entry point takes the box text and returns at once when it is empty.
 * It then hands FindNextIndex the selected index and a per-entry test built on FindTextMatches. A
 * hit is selected and scrolled to the top; no hit shows a warning box. The SQL log search also
 * reads saved statement files from the work-files folder, and the grid search goes through
 * FindGridAccess rather than a widget.
 */
#include "common/findnext.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTextStream>
#include <QTreeWidget>

#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

// Only ASCII a-z are shifted down by 32 code points, so "select" becomes "SELECT", while accented,
// full-width and other letters keep their case and match only exactly.
QString asciiUpper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  return r;
}

void notFound() {
  AppMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), ui::MB_OK | ui::MB_ICONWARNING);
}

// Focus to the box; its text, empty when there is nothing to search.
QString searchText(QLineEdit* edit) {
  edit->setFocus();
  return edit->text();
}

void selectListItem(QListWidget* list, int index) {
  // Clearing first leaves the hit as the only selected row, which selectedListIndex then reads as
  // the start of the next search.
  list->clearSelection();
  list->setCurrentRow(index);
  list->item(index)->setSelected(true);
  list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

void selectViewItem(QTreeWidget* view, int index) {
  QTreeWidgetItem* it = view->topLevelItem(index);
  view->clearSelection();
  view->setCurrentItem(it);
  it->setSelected(true);
  view->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

// The current item counts only while it is selected; otherwise the first selected item is used,
// and -1 when none, which makes FindNextIndex scan from the top.
int selectedViewIndex(QTreeWidget* view) {
  QTreeWidgetItem* cur = view->currentItem();
  if (cur && cur->isSelected()) return view->indexOfTopLevelItem(cur);
  const auto sel = view->selectedItems();
  return sel.isEmpty() ? -1 : view->indexOfTopLevelItem(sel.first());
}

int selectedListIndex(QListWidget* list) {
  QListWidgetItem* cur = list->currentItem();
  if (cur && cur->isSelected()) return list->row(cur);
  const auto sel = list->selectedItems();
  return sel.isEmpty() ? -1 : list->row(sel.first());
}

// Caption, then the sub-items for the view's columns; an item with fewer
// sub-items than columns is searched in the ones it has.
bool viewItemMatches(QTreeWidget* view, QTreeWidgetItem* it, const QString& text) {
  const int cols = view->columnCount();
  if (cols <= 0) return false;
  // max(1, ...) still tests column 0 of an item reporting no columns, while the view's column
  // count caps the rest.
  for (int j = 0; j < cols && j < std::max(1, it->columnCount()); ++j)
    if (FindTextMatches(it->text(j), text)) return true;
  return false;
}

}  // namespace

bool FindTextMatches(const QString& entry, const QString& text) {
  return asciiUpper(entry).contains(asciiUpper(text));
}

// Example: count 5 and selected 2 tests 3, 4, then 0, 1, 2, so the selected entry is found last.
// With selected -1 only the first pass runs, over 0 to 4.
int FindNextIndex(int count, int selected, const std::function<bool(int)>& matches) {
  for (int i = selected + 1; i < count; ++i)
    if (matches(i)) return i;
  if (selected >= 0)
    for (int i = 0; i <= selected && i < count; ++i)
      if (matches(i)) return i;
  return -1;
}

void FindInListBox(QLineEdit* edit, QListWidget* list) {
  const QString text = searchText(edit);
  if (text.isEmpty()) return;
  const int hit = FindNextIndex(list->count(), selectedListIndex(list),
                                [&](int i) { return FindTextMatches(list->item(i)->text(), text); });
  if (hit < 0) notFound();
  else selectListItem(list, hit);
}

void FindInCheckListBox(QLineEdit* edit, QListWidget* box) { FindInListBox(edit, box); }

void FindInListView(QLineEdit* edit, QTreeWidget* view) {
  const QString text = searchText(edit);
  if (text.isEmpty()) return;
  const int hit = FindNextIndex(view->topLevelItemCount(), selectedViewIndex(view),
                                [&](int i) { return viewItemMatches(view, view->topLevelItem(i), text); });
  if (hit < 0) notFound();
  else selectViewItem(view, hit);
}

void FindInSQLLogView(QLineEdit* edit, QTreeWidget* view, int mode) {
  const QString text = searchText(edit);
  if (text.isEmpty()) return;
  auto fileOf = [&](int i) -> QString {
    // Mode 1 uses the history entry as the file name. Any other mode cuts a favourites entry just
    // after its first ".SQL", in any case, so "a.sql|x" gives "a.sql". An index past the list
    // gives an empty name, which skips the file.
    if (mode == 1) return i < SQLHistoryList.size() ? SQLHistoryList[i] : QString();
    if (i >= SQLFavoriteList.size()) return QString();
    const QString entry = SQLFavoriteList[i];
    const int at = entry.indexOf(QStringLiteral(".SQL"), 0, Qt::CaseInsensitive);
    return at < 0 ? entry : entry.left(at + 4);
  };
  auto matches = [&](int i) {
    QTreeWidgetItem* it = view->topLevelItem(i);
    if (FindTextMatches(it->text(0), text)) return true;
    // Only rows with a second column have their file read; for the rest the caption alone decides.
    if (it->columnCount() < 2) return false;
    const QString name = fileOf(i);
    // Only a plain name is opened under TempDir: a name with a slash or ".." is passed over, as is
    // a file that fails to open.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QStringLiteral(".."))) return false;
    QFile f(kxOption.TempDir + name);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QTextStream in(&f);
    // The file is read as UTF-8 line by line, and the first matching line ends the read.
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd())
      if (FindTextMatches(in.readLine(), text)) return true;
    return false;
  };
  const int hit = FindNextIndex(view->topLevelItemCount(), selectedViewIndex(view), matches);
  if (hit < 0) notFound();
  else selectViewItem(view, hit);
}

void FindInGridColumn(QLineEdit* edit, FindGridAccess* grid, int col, int startRow) {
  const QString text = searchText(edit);
  if (text.isEmpty()) return;
  const int rows = grid->FindRowCount();
  int hit = -1;
  // Rows after startRow are searched first, then from row 0; the hit < 0 condition stops each loop
  // at the first match.
  for (int r = startRow + 1; r < rows && hit < 0; ++r)
    if (FindTextMatches(grid->FindCell(col, r), text)) hit = r;
  for (int r = 0; r < rows && hit < 0; ++r)
    if (FindTextMatches(grid->FindCell(col, r), text)) hit = r;
  if (hit >= 0) grid->FindSelect(col, hit);
  // Editing is left whether or not a row matched, before any warning box opens.
  grid->FindStopEditing();
  if (hit < 0) notFound();
}

}  // namespace kx
