#pragma once
// The program's text grid: a header row over rows of text cells, an edit
// style per column, check-box cells, three editing modes and a saved copy of
// all cells for change detection.
//
// Coordinates are those of the windows that use it: row 0 is the fixed header
// row (shown as the table's horizontal header), data rows start at 1.
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "common/findnext.h"

class QListWidget;
class QToolButton;

namespace kx {

enum TkxGridEditorMode { geAccess, geExcel, geNormal };
enum TkxGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };

class TkxStringGrid;

// The cell editor: a line edit with an optional ellipsis or drop-down button.
class TkxInplaceEditor : public QLineEdit {
  Q_OBJECT
 public:
  TkxInplaceEditor(TkxStringGrid* grid, TkxGridEditStyle style, int col, int row, QWidget* parent);

  TkxGridEditStyle Style() const { return style_; }
  int Col() const { return col_; }
  int Row() const { return row_; }
  bool IsDropDown() const { return style_ == gePickList || style_ == geDropList; }
  // Stores the editor's text in its cell when it differs.
  void InputComplite();
  // The drop-down list: filled through the grid's OnGetPickListitems.
  QStringList PickListItems();
  void DropDown();
  void CloseUp(bool accept);
  bool ListVisible() const;
  QListWidget* List() const { return list_; }
  QToolButton* Button() const { return button_; }
  int DropDownRows = 20;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool completePick(const QString& typed);
  TkxStringGrid* grid_;
  TkxGridEditStyle style_;
  int col_, row_;
  QToolButton* button_ = nullptr;
  QListWidget* list_ = nullptr;
};

// Scroll requests of the grid's own whole-row (whole-column) scrolling.
enum class GridScroll { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, EndScroll };
// The new top row (or left column) for a request; `thumb` is the position the
// bar carries for Thumb.
int GridScrollTarget(GridScroll req, int top, int fixed, int count, int visible, int thumb = 0);

class TkxStringGrid : public QTableWidget, public FindGridAccess {
  Q_OBJECT
  Q_PROPERTY(int GridMode READ GridModeInt WRITE SetGridModeInt)
  Q_PROPERTY(bool FlatCheckBox READ FlatCheckBox WRITE SetFlatCheckBox)

 public:
  explicit TkxStringGrid(QWidget* parent = nullptr);
  ~TkxStringGrid() override;

  // Platform-grid vocabulary.
  int ColCount() const { return columnCount(); }
  void SetColCount(int n);
  int RowCount() const { return rowCount() + FixedRows(); }
  void SetRowCount(int n);
  int FixedRows() const { return 1; }
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  QVariant Objects(int col, int row) const;
  void SetObjects(int col, int row, const QVariant& obj);
  int Col() const;
  int Row() const;
  void SetCurrent(int col, int row);
  int TopRow() const;
  void SetTopRow(int row);
  int VisibleRowCount() const;
  bool EditorMode() const;
  void SetEditorMode(bool on);
  // The option that lets cells be edited (goEditing).
  bool CanEdit() const { return canEdit_; }
  void SetCanEdit(bool on);

  TkxGridEditorMode GridMode() const { return mode_; }
  void SetGridMode(TkxGridEditorMode m);
  int GridModeInt() const { return mode_; }
  void SetGridModeInt(int m) { SetGridMode(static_cast<TkxGridEditorMode>(m)); }
  bool FlatCheckBox() const { return flat_; }
  void SetFlatCheckBox(bool on);

  TkxGridEditStyle GetEditStyles(int index) const;
  void SetEditStyles(int index, TkxGridEditStyle value);
  bool GetChecked(int col, int row) const;
  void SetChecked(int col, int row, bool value);
  void DrawCheck(QPainter* p, int col, int row, const QRect& rect, bool enabled) const;
  static QSize CheckSize();

  QStringList Header() const;
  void SetHeader(const QStringList& texts);

  void Clear();
  void InsertRow(int index);
  void DeleteRow(int index);
  void MoveRow(int fromIndex, int toIndex);
  void InsertCol(int index);

  void Save();
  int SaveRowCount() const { return static_cast<int>(saved_.size()); }
  QString GetSaveCells(int col, int row) const;
  QStringList GetSaveRows(int row) const;
  QStringList GetSaveCols(int col);
  bool IsChanged() const;
  bool GetIsChangedRow(int row) const;
  bool GetIsChangedCol(int col) const;
  bool GetIsChangedCell(int col, int row) const;
  bool GetIsNull(int col, int row) const;

  TkxInplaceEditor* InplaceEditor() const { return editor_; }
  // The step every edited value takes: OnBeforeSetEditText, then the cell
  // takes the text and OnSetEditText is raised.
  void StoreEditText(int col, int row, const QString& text);
  // The grid's key-down handling (Enter rules) followed by navigation; the
  // cell editor passes keys here.
  void GridKeyDown(int key, Qt::KeyboardModifiers mods);
  void CopyCell();

  std::function<void(TkxStringGrid*, int, int, TkxInplaceEditor*)> OnShowEditor;
  std::function<void(int, int, QStringList&)> OnGetPickListitems;
  std::function<void(TkxStringGrid*, int, int, int)> OnSelectListItems;
  std::function<void(TkxStringGrid*)> OnEditButtonClick;
  std::function<void(TkxStringGrid*, int, int, const QString&)> OnBeforeSetEditText;
  std::function<void(TkxStringGrid*, int, int, const QString&)> OnSetEditText;
  std::function<void(TkxStringGrid*, int, int)> OnSelectCell;

  int FindRowCount() const override { return RowCount(); }
  QString FindCell(int col, int row) const override { return Cells(col, row); }
  void FindSelect(int col, int row) override { SetCurrent(col, row); }
  void FindStopEditing() override { SetEditorMode(false); SetCanEdit(false); SetEditorMode(false); }

  // For the editor.
  void setEditorInstance(TkxInplaceEditor* e) { editor_ = e; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void syncStyles();
  void toggleCurrentCheck();
  void scrollAction(int action);
  QTableWidgetItem* itemAt(int col, int row, bool create);

  TkxGridEditorMode mode_ = geNormal;
  bool flat_ = false;
  bool canEdit_ = true;
  std::vector<TkxGridEditStyle> styles_;
  std::vector<QStringList> saved_;
  QStringList savedCol_;
  QPointer<TkxInplaceEditor> editor_;
};

}  // namespace kx
