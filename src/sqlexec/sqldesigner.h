#pragma once
// The query designer surface of the SQL window's design pane: table boxes
// that can be moved and resized, join lines drawn between their columns, and
// the column grid below, all over the widget-free QueryDesign model. The
// design and the bound editor's text stay in step in both directions.
#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "sqlexec/querydesign.h"

class QLabel;
class QLineEdit;

namespace kx {
class TkxStringGrid;
class TkxMemo;
namespace db {
class Connection;
class Query;
}  // namespace db
}  // namespace kx

namespace kx::sqlexec {

enum TkxDesignState {
  dsNormal, dsSizing, dsMoving, dsMultiSelect, dsSelecting, dsShapeCreating, dsShapeCreatingL,
  dsRelationing, dsRelationSizingC, dsRelationSizingL, dsScroll, dsCopySelecting
};

class TkxSQLDesigner;

// The mime type of columns dragged out of a table box: the box index, then
// the selected item indexes, as text "box;i,j,k".
extern const char* const DesignColumnMime;

// A table box's column list: keys drawn bold, drags carry the box's
// selected columns, drops of another box's column make a join.
class TListBoxEx : public QListWidget {
  Q_OBJECT
 public:
  TListBoxEx(TkxSQLDesigner* designer, QWidget* parent);
  int BoxIndex() const;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  TkxSQLDesigner* FDesigner;
};

class TkxSQLBuildTable : public QFrame {
  Q_OBJECT
 public:
  explicit TkxSQLBuildTable(TkxSQLDesigner* owner);
  QLabel* HeaderPanel() const { return FHeaderPanel; }
  QLineEdit* AliasEdit() const { return FAlias; }
  TListBoxEx* ItemList() const { return FItemList; }
  // Header, alias and items from the model's box.
  void ShowTable(const DesignTable& t);
  void SetSelectedLook(bool selected);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TkxSQLDesigner* FOwner;
  QLabel* FHeaderPanel;
  QLineEdit* FAlias;
  TListBoxEx* FItemList;
  QString FPrevAliasName;
  bool FSizing = false;
  QPoint FSizeStart;
  QSize FSizeStartSize;
  friend class TkxSQLDesigner;
};

// The surface under the boxes on which the join lines are painted.
class TkxGraphicControl : public QWidget {
  Q_OBJECT
 public:
  explicit TkxGraphicControl(TkxSQLDesigner* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TkxSQLDesigner* FOwner;
};

class TkxSQLDesigner : public QScrollArea {
  Q_OBJECT
 public:
  explicit TkxSQLDesigner(QWidget* parent = nullptr);
  ~TkxSQLDesigner() override;

  QueryDesign& Model() { return FModel; }
  const QueryDesign& Model() const { return FModel; }

  // The connection whose dictionary fills the boxes (not owned).
  void SetDatabase(db::Connection* connection);
  db::Connection* Database() const { return FDatabase; }
  void SetGrid(TkxStringGrid* grid);
  TkxStringGrid* Grid() const;
  void SetSQLText(TkxMemo* editor);
  TkxMemo* SQLText() const { return FSQLText; }

  TkxSQLType SQLType() const { return FModel.SQLType(); }
  // Changing the kind clears the design, the grid and the editor text unless
  // the designer is busy.
  void SetSQLType(TkxSQLType type);
  QString ViewName() const { return FModel.ViewName; }
  void SetViewName(const QString& name) { FModel.ViewName = name; }
  bool SQLDesign() const { return FSQLDesign; }
  void SetSQLDesign(bool busy) { FSQLDesign = busy; }
  const QString& SaveSQL() const { return FSaveSQL; }
  TkxDesignState State() const { return FState; }

  int TableCount() const { return int(FBoxes.size()); }
  TkxSQLBuildTable* Table(int index) const { return FBoxes.at(size_t(index)); }
  int IndexOfTable(const TkxSQLBuildTable* box) const;
  int Selected() const { return FSelected; }
  void SetSelected(int index);

  void Clear();
  int AddTable(const QString& tableName);
  int AddTable(const QString& tableName, const QString& alias);
  // Removes a box with its joins and its grid rows, then rewrites the text.
  void RemoveTable(int index);

  void DesignToSQL();
  // Takes a hand-edited text over into the design. False when the text
  // could not be shown (the warning was given; the design is empty).
  bool SQLToDesign();

  // A drop of a box's column onto another box's column: a join, then the
  // text is rewritten. -1 when no join was made.
  int DropColumnOnTable(int fromBox, int fromItem, int toBox, int toItem);
  // The selected columns of a box written as new grid rows (a double-click
  // or a drop onto the grid), then the text is rewritten.
  void AddColumnsToGrid(int box, const QList<int>& items, bool byDrop);

  // The join line in surface coordinates and the hit test for a point of the
  // surface.
  std::array<QPoint, 4> CalcLines(int join) const;
  bool HitTest(int join, const QPoint& surfacePos) const;
  int ConnectAt(const QPoint& surfacePos) const;
  QWidget* Background() const;

  // Column-grid commands of the design pane (the grid's current row).
  void InsertGridRow();
  void DeleteGridRow();
  void MoveGridRowUp();
  void MoveGridRowDown();

  // A double-click on a join (its index); the SQL window opens the join dialog.
  std::function<void(TkxSQLDesigner*, int)> OnConnectDblClick;
  // The selection or the set of boxes changed (the window's table actions follow).
  std::function<void()> OnSelectionChange;

  void PaintConnects(QPainter& p);
  void SurfaceDoubleClick(const QPoint& surfacePos);
  void SurfaceMouseMove(const QPoint& surfacePos);

 protected:
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class TkxSQLBuildTable;
  friend class TListBoxEx;
  friend class TkxGraphicControl;
  void rebuildBoxes();
  void placeBox(TkxSQLBuildTable* box);
  void modelFromGrid();
  void gridFromModel();
  void configureGridForKind();
  void updateBoxesEnabled();
  void aliasEdited(TkxSQLBuildTable* box);
  void gridEdited(int col, int row);
  void boxMoveStart(TkxSQLBuildTable* box, const QPoint& globalPos);
  void boxMoveTo(const QPoint& globalPos);
  void boxMoveEnd();

  QueryDesign FModel;
  std::vector<TkxSQLBuildTable*> FBoxes;
  db::Connection* FDatabase = nullptr;
  std::unique_ptr<db::Query> FQuery;
  // The grid belongs to the host window, which may free it before the
  // designer: both are watched, and the viewport is compared, never asked.
  QPointer<TkxStringGrid> FGrid;
  QPointer<QWidget> FGridViewport;
  TkxMemo* FSQLText = nullptr;
  QString FSaveSQL;
  bool FSQLDesign = false;
  TkxGraphicControl* FBackGround = nullptr;
  TkxDesignState FState = dsNormal;
  QPoint FDragStartPos;
  int FSelected = -1;
  bool FDestroying = false;
  bool FClosingEditor = false;
};

}  // namespace kx::sqlexec
