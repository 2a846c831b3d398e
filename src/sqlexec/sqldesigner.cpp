#include "sqlexec/sqldesigner.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "controls/stringgrid.h"
#include "editor/kxmemo.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/querydesigndict.h"

namespace kx::sqlexec {

const char* const DesignColumnMime = "application/x-kestrix-design-columns";

namespace sqldesigner_impl {
namespace {

bool sdSelectKind(TkxSQLType t) { return t == sqltSelect || t == sqltCreateView; }

// Holds the designer's busy mark for one operation, whatever way it ends.
struct SdBusy {
  bool& flag;
  explicit SdBusy(bool& f) : flag(f) { flag = true; }
  ~SdBusy() { flag = false; }
};

struct SdDrag {
  int box = -1;
  int current = -1;
  QList<int> items;
};

bool sdReadDrag(const QMimeData* m, SdDrag& out) {
  if (!m || !m->hasFormat(QLatin1String(DesignColumnMime))) return false;
  const QStringList parts = QString::fromUtf8(m->data(QLatin1String(DesignColumnMime))).split(QLatin1Char(';'));
  if (parts.size() != 3) return false;
  out.box = parts[0].toInt();
  out.current = parts[1].toInt();
  for (const QString& s : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) out.items << s.toInt();
  return true;
}

bool sdWithin(const QWidget* w, const QWidget* ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

}  // namespace
}  // namespace sqldesigner_impl

using namespace sqldesigner_impl;

// ---------------------------------------------------------------- TListBoxEx

TListBoxEx::TListBoxEx(TkxSQLDesigner* designer, QWidget* parent) : QListWidget(parent), FDesigner(designer) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::LinkAction);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TListBoxEx::BoxIndex() const {
  for (int i = 0; i < FDesigner->TableCount(); ++i)
    if (FDesigner->Table(i)->ItemList() == this) return i;
  return -1;
}

QStringList TListBoxEx::mimeTypes() const { return {QLatin1String(DesignColumnMime)}; }

QMimeData* TListBoxEx::mimeData(const QList<QListWidgetItem*>&) const {
  QStringList sel;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) sel << QString::number(i);
  auto* m = new QMimeData;
  m->setData(QLatin1String(DesignColumnMime),
             QStringLiteral("%1;%2;%3").arg(BoxIndex()).arg(currentRow()).arg(sel.join(QLatin1Char(','))).toUtf8());
  return m;
}

void TListBoxEx::dragEnterEvent(QDragEnterEvent* e) {
  SdDrag d;
  if (sdReadDrag(e->mimeData(), d)) e->acceptProposedAction();
  else e->ignore();
}

void TListBoxEx::dragMoveEvent(QDragMoveEvent* e) {
  SdDrag d;
  const int me = BoxIndex();
  bool ok = sdReadDrag(e->mimeData(), d) && d.box != me && d.box >= 0 && d.box < FDesigner->TableCount();
  if (ok) {
    const QListWidget* src = FDesigner->Table(d.box)->ItemList();
    const QListWidgetItem* dragged = src->item(d.current);
    const QListWidgetItem* under = itemAt(e->position().toPoint());
    ok = dragged && under && dragged->text() != QLatin1String("*") && under->text() != QLatin1String("*");
  }
  if (ok) e->acceptProposedAction();
  else e->ignore();
}

void TListBoxEx::dropEvent(QDropEvent* e) {
  SdDrag d;
  if (!sdReadDrag(e->mimeData(), d)) return e->ignore();
  const QListWidgetItem* under = itemAt(e->position().toPoint());
  const int me = BoxIndex();
  e->acceptProposedAction();
  ui::guarded([&] { FDesigner->DropColumnOnTable(d.box, d.current, me, under ? row(under) : -1); });
}

void TListBoxEx::focusOutEvent(QFocusEvent* e) {
  QListWidget::focusOutEvent(e);
  clearSelection();
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  QList<int> sel;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) sel << i;
  const int me = BoxIndex();
  ui::guarded([&] { FDesigner->AddColumnsToGrid(me, sel, false); });
}

void TListBoxEx::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  // the lines follow the scrolled list at once
  if (QWidget* bg = FDesigner->Background()) bg->repaint();
}

// ---------------------------------------------------------- TkxSQLBuildTable

TkxSQLBuildTable::TkxSQLBuildTable(TkxSQLDesigner* owner) : QFrame(owner->Background()), FOwner(owner) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(3);
  setAutoFillBackground(true);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(3, 3, 3, 3);
  lay->setSpacing(0);
  FHeaderPanel = new QLabel(this);
  FHeaderPanel->setObjectName(QStringLiteral("FHeaderPanel"));
  // a press on the header reaches the box, which starts a move
  FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
  FHeaderPanel->setAutoFillBackground(true);
  FHeaderPanel->setFixedHeight(std::abs(font().pixelSize() > 0 ? font().pixelSize() : fontMetrics().height()) + 4);
  FAlias = new QLineEdit(this);
  FAlias->setObjectName(QStringLiteral("FAlias"));
  FItemList = new TListBoxEx(owner, this);
  FItemList->setObjectName(QStringLiteral("FItemList"));
  lay->addWidget(FHeaderPanel);
  lay->addWidget(FAlias);
  lay->addWidget(FItemList, 1);
  FAlias->installEventFilter(this);
  FItemList->installEventFilter(this);
  FItemList->viewport()->installEventFilter(this);
  connect(FAlias, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { FOwner->aliasEdited(this); }); });
  SetSelectedLook(false);
  const int itemHeight = FItemList->fontMetrics().height() + 2;
  setGeometry(16, 16, 120, 5 * itemHeight + FHeaderPanel->height() + FAlias->sizeHint().height() + 8);
}

void TkxSQLBuildTable::ShowTable(const DesignTable& t) {
  FHeaderPanel->setText(t.TableSchema.isEmpty() ? t.TableName : t.TableSchema + QLatin1Char('.') + t.TableName);
  {
    const QSignalBlocker block(FAlias);
    FAlias->setText(t.AliasText);
  }
  FPrevAliasName = t.Alias();
  FItemList->clear();
  for (int i = 0; i < t.Items.size(); ++i) {
    auto* it = new QListWidgetItem(t.Items[i], FItemList);
    if (t.IsKey(i)) {
      QFont f = FItemList->font();
      f.setBold(true);
      it->setFont(f);
    }
  }
}

void TkxSQLBuildTable::SetSelectedLook(bool selected) {
  QPalette p = FHeaderPanel->palette();
  p.setColor(QPalette::Window, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
  p.setColor(QPalette::WindowText,
             selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
  FHeaderPanel->setPalette(p);
}

void TkxSQLBuildTable::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (p.x() >= width() - 6 && p.y() >= height() - 6) {
    // the border corner sizes the box
    FSizing = true;
    FSizeStart = e->globalPosition().toPoint();
    FSizeStartSize = size();
    FOwner->SetSelected(FOwner->IndexOfTable(this));
    return;
  }
  raise();
  FOwner->boxMoveStart(this, e->globalPosition().toPoint());
}

void TkxSQLBuildTable::mouseMoveEvent(QMouseEvent* e) {
  if (FSizing) {
    const QPoint d = e->globalPosition().toPoint() - FSizeStart;
    resize(std::max(60, FSizeStartSize.width() + d.x()), std::max(60, FSizeStartSize.height() + d.y()));
    return;
  }
  FOwner->boxMoveTo(e->globalPosition().toPoint());
}

void TkxSQLBuildTable::mouseReleaseEvent(QMouseEvent*) {
  FSizing = false;
  FOwner->boxMoveEnd();
}

void TkxSQLBuildTable::moveEvent(QMoveEvent* e) {
  QFrame::moveEvent(e);
  if (QWidget* bg = FOwner->Background()) bg->update();
}

void TkxSQLBuildTable::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  if (QWidget* bg = FOwner->Background()) bg->update();
}

bool TkxSQLBuildTable::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && (o == FAlias || o == FItemList->viewport()))
    FOwner->SetSelected(FOwner->IndexOfTable(this));
  if (e->type() == QEvent::FocusIn && o == FAlias) FPrevAliasName = FOwner->Model().Tables[size_t(FOwner->IndexOfTable(this))].Alias();
  return QFrame::eventFilter(o, e);
}

// ---------------------------------------------------------- TkxGraphicControl

TkxGraphicControl::TkxGraphicControl(TkxSQLDesigner* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {
  setMouseTracking(true);
  setObjectName(QStringLiteral("FBackGround"));
}

void TkxGraphicControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FOwner->PaintConnects(p);
}

void TkxGraphicControl::mousePressEvent(QMouseEvent*) { FOwner->setFocus(Qt::MouseFocusReason); }

void TkxGraphicControl::mouseMoveEvent(QMouseEvent* e) { FOwner->SurfaceMouseMove(e->position().toPoint()); }

void TkxGraphicControl::mouseReleaseEvent(QMouseEvent*) { FOwner->boxMoveEnd(); }

void TkxGraphicControl::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  ui::guarded([&] { FOwner->SurfaceDoubleClick(p); });
}

// ------------------------------------------------------------ TkxSQLDesigner

TkxSQLDesigner::TkxSQLDesigner(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("SQLDesign"));
  setFocusPolicy(Qt::StrongFocus);
  setWidgetResizable(false);
  FBackGround = new TkxGraphicControl(this, nullptr);
  FBackGround->resize(1024, 1024);
  setWidget(FBackGround);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  horizontalScrollBar()->setSingleStep(32);
  verticalScrollBar()->setSingleStep(32);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (FDestroying || !now) return;
    // entering the designer or the grid takes a hand-edited text over
    const bool intoDesigner = sdWithin(now, this) && !sdWithin(old, this);
    const bool intoGrid = FGrid && sdWithin(now, FGrid) && !sdWithin(old, FGrid);
    if (intoDesigner || intoGrid) ui::guarded([this] { SQLToDesign(); });
  });
}

TkxSQLDesigner::~TkxSQLDesigner() {
  FDestroying = true;
  if (FGridViewport) FGridViewport->removeEventFilter(this);
  if (FGrid) {
    FGrid->OnGetPickListitems = nullptr;
    FGrid->OnSetEditText = nullptr;
    FGrid->OnSelectCell = nullptr;
  }
}

TkxStringGrid* TkxSQLDesigner::Grid() const { return FGrid.data(); }

QWidget* TkxSQLDesigner::Background() const { return FBackGround; }

void TkxSQLDesigner::SetDatabase(db::Connection* connection) {
  FDatabase = connection;
  FQuery.reset();
  if (!connection) {
    FModel.SetColumnLoader({});
    return;
  }
  FQuery = std::make_unique<db::Query>(connection);
  FModel.SetColumnLoader(MakeDesignColumnLoader(*FQuery));
  FModel.SetUserName(connection->params().value(QStringLiteral("User_Name")));
}

void TkxSQLDesigner::SetSQLText(TkxMemo* editor) {
  FSQLText = editor;
  if (editor) connect(editor, &TEditor::Changed, this, [this] { updateBoxesEnabled(); });
}

void TkxSQLDesigner::SetGrid(TkxStringGrid* grid) {
  if (FGridViewport) FGridViewport->removeEventFilter(this);
  FGrid = grid;
  FGridViewport = grid ? grid->viewport() : nullptr;
  if (!grid) return;
  grid->SetColCount(dcCount);
  grid->SetRowCount(2);
  grid->SetHeader({QStringLiteral("項目名/式"), DesignAliasHeader(SQLType()), QStringLiteral("表示"),
                   QStringLiteral("ソート"), QStringLiteral("ソート順序"), QStringLiteral("グルーピング"),
                   QStringLiteral("抽出条件")});
  const int widths[dcCount] = {191, 161, 34, 60, 74, 92, 114};
  for (int c = 0; c < dcCount; ++c) grid->setColumnWidth(c, widths[c]);
  grid->SetEditStyles(dcItem, gePickList);
  grid->SetEditStyles(dcAlias, geSimple);
  grid->SetEditStyles(dcDirection, geDropList);
  grid->SetEditStyles(dcPosition, geSimple);
  grid->SetEditStyles(dcGrouping, geDropList);
  grid->SetEditStyles(dcCondition, geSimple);
  grid->setAcceptDrops(true);
  grid->viewport()->setAcceptDrops(true);
  grid->viewport()->installEventFilter(this);
  grid->OnGetPickListitems = [this](int col, int, QStringList& list) {
    if (col == dcItem) list = FModel.PickColumns();
    else if (col == dcDirection) list = DesignSortTypes();
    else if (col == dcGrouping) list = DesignGroupTypes();
  };
  grid->OnSetEditText = [this](TkxStringGrid* g, int col, int row, const QString&) {
    if (g == FGrid) gridEdited(col, row);
  };
  grid->OnSelectCell = [this](TkxStringGrid* g, int col, int) {
    if (g != FGrid) return;
    if (DesignColumnEditable(SQLType(), col) && col != dcDisplay) {
      g->SetCanEdit(true);
    } else {
      g->SetEditorMode(false);
      g->SetCanEdit(false);
      g->SetEditorMode(false);
    }
  };
  configureGridForKind();
  gridFromModel();
  grid->Save();
}

void TkxSQLDesigner::configureGridForKind() {
  if (!FGrid) return;
  FGrid->SetCells(dcAlias, 0, DesignAliasHeader(SQLType()));
  FGrid->SetEditStyles(dcDisplay, sdSelectKind(SQLType()) ? geCheckBox : geViewCheckBox);
  gridFromModel();
}

void TkxSQLDesigner::modelFromGrid() {
  if (!FGrid) return;
  // an open cell editor stores its text first, or it would write it back
  // over a row that moved under it
  if (FGrid->EditorMode() && !FClosingEditor) {
    FClosingEditor = true;
    FGrid->SetEditorMode(false);
    FClosingEditor = false;
  }
  const int rows = std::max(0, FGrid->RowCount() - 1);
  FModel.Rows.resize(size_t(std::max(rows, 1)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < dcCount; ++c) FModel.Rows[size_t(r)][c] = FGrid->Cells(c, r + 1);
}

void TkxSQLDesigner::gridFromModel() {
  if (!FGrid) return;
  const int rows = int(FModel.Rows.size());
  if (FGrid->RowCount() != rows + 1) FGrid->SetRowCount(rows + 1);
  const QBrush grey = palette().brush(QPalette::Button);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < dcCount; ++c) {
      if (FGrid->Cells(c, r + 1) != FModel.Rows[size_t(r)][c]) FGrid->SetCells(c, r + 1, FModel.Rows[size_t(r)][c]);
      // cells the kind does not use are drawn greyed
      QTableWidgetItem* it = FGrid->item(r, c);
      if (!it) {
        it = new QTableWidgetItem;
        FGrid->setItem(r, c, it);
      }
      it->setBackground(DesignColumnGrey(SQLType(), c) ? grey : QBrush());
    }
  }
}

void TkxSQLDesigner::updateBoxesEnabled() {
  if (FDestroying || !FSQLText || FBoxes.empty()) return;
  // boxes grey out while the text was edited by hand; this runs on every
  // key, so a text of another length is told apart without copying it
  const bool inStep = FSQLText->GetTextLen() == FSaveSQL.size() && FSQLText->Text() == FSaveSQL;
  const QWidget* focus = QApplication::focusWidget();
  for (int i = int(FBoxes.size()) - 1; i >= 0; --i) {
    TkxSQLBuildTable* b = FBoxes[size_t(i)];
    if (focus && sdWithin(focus, b)) continue;
    b->setEnabled(inStep);
  }
}

int TkxSQLDesigner::IndexOfTable(const TkxSQLBuildTable* box) const {
  for (size_t i = 0; i < FBoxes.size(); ++i)
    if (FBoxes[i] == box) return int(i);
  return -1;
}

void TkxSQLDesigner::SetSelected(int index) {
  if (index == FSelected) return;
  for (TkxSQLBuildTable* b : FBoxes) b->SetSelectedLook(false);
  FSelected = index;
  if (index >= 0 && index < TableCount()) FBoxes[size_t(index)]->SetSelectedLook(true);
  if (OnSelectionChange) OnSelectionChange();
}

void TkxSQLDesigner::SetSQLType(TkxSQLType type) {
  if (type == SQLType()) return;
  const QString view = FModel.ViewName;
  if (FSQLDesign) {
    FModel.SetSQLType(type, true);
  } else {
    SdBusy busy(FSQLDesign);
    FModel.SetSQLType(type, false);
    rebuildBoxes();
    if (FSQLText) FSQLText->SetText(QString());
    FSaveSQL.clear();
  }
  FModel.ViewName = view;
  configureGridForKind();
  if (FGrid) FGrid->Save();
}

void TkxSQLDesigner::Clear() {
  SetSelected(-1);
  FModel.Clear();
  rebuildBoxes();
}

void TkxSQLDesigner::rebuildBoxes() {
  FSelected = -1;
  for (TkxSQLBuildTable* b : FBoxes) delete b;
  FBoxes.clear();
  for (const DesignTable& t : FModel.Tables) {
    auto* box = new TkxSQLBuildTable(this);
    FBoxes.push_back(box);
    box->ShowTable(t);
    placeBox(box);
    box->show();
  }
  FBackGround->update();
}

void TkxSQLDesigner::placeBox(TkxSQLBuildTable* box) {
  std::vector<DesignRect> others;
  for (TkxSQLBuildTable* b : FBoxes)
    if (b != box) others.push_back({b->x(), b->y(), b->width(), b->height()});
  const DesignRect r = PlaceDesignBox(others, {16, 16, box->width(), box->height()}, width());
  box->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

int TkxSQLDesigner::AddTable(const QString& tableName) {
  return AddTable(tableName, sdSelectKind(SQLType()) ? FModel.NewAlias() : QString());
}

int TkxSQLDesigner::AddTable(const QString& tableName, const QString& alias) {
  std::exception_ptr failure;
  int index = -1;
  try {
    index = FModel.AddTable(tableName, alias);
  } catch (...) {
    // the box stays with the columns read so far
    failure = std::current_exception();
    index = int(FModel.Tables.size()) - 1;
  }
  auto* box = new TkxSQLBuildTable(this);
  FBoxes.push_back(box);
  box->ShowTable(FModel.Tables[size_t(index)]);
  placeBox(box);
  box->show();
  FBackGround->update();
  if (failure) std::rethrow_exception(failure);
  return index;
}

void TkxSQLDesigner::RemoveTable(int index) {
  if (index < 0 || index >= TableCount()) return;
  if (FSelected == index) SetSelected(-1);
  modelFromGrid();
  FModel.RemoveTable(index);
  delete FBoxes[size_t(index)];
  FBoxes.erase(FBoxes.begin() + index);
  if (FSelected > index) --FSelected;
  gridFromModel();
  FBackGround->update();
  DesignToSQL();
}

void TkxSQLDesigner::aliasEdited(TkxSQLBuildTable* box) {
  const int i = IndexOfTable(box);
  if (i < 0) return;
  const QString text = box->AliasEdit()->text();
  if (FSQLDesign || !FGrid) {
    FModel.Tables[size_t(i)].AliasText = text;
    return;
  }
  modelFromGrid();
  FModel.RenameAlias(i, text);
  gridFromModel();
  FBackGround->update();
  DesignToSQL();
}

void TkxSQLDesigner::gridEdited(int col, int row) {
  if (FSQLDesign || !FGrid || !FGrid->IsChanged()) return;
  modelFromGrid();
  FModel.CellEdited(row - 1, col);
  gridFromModel();
  DesignToSQL();
  FGrid->Save();
}

void TkxSQLDesigner::DesignToSQL() {
  if (FSQLDesign || !FDatabase || !FGrid || !FSQLText) return;
  {
    SdBusy busy(FSQLDesign);
    modelFromGrid();
    const QString text = FModel.DesignToSQL();
    gridFromModel();
    FSQLText->SetText(text);
    FSaveSQL = FSQLText->Text();
    FGrid->Save();
  }
  updateBoxesEnabled();
}

bool TkxSQLDesigner::SQLToDesign() {
  if (FSQLDesign || !FDatabase || !FGrid || !FSQLText) return true;
  const QString text = FSQLText->Text();
  if (text == FSaveSQL) return true;
  bool parsed = true;
  QString message;
  {
    ui::WaitCursor wait;
    SdBusy busy(FSQLDesign);
    SetSelected(-1);
    struct Cleanup {
      TkxSQLDesigner* d;
      QString text;
      ~Cleanup() {
        d->rebuildBoxes();
        d->configureGridForKind();
        d->FSaveSQL = text;
        d->FGrid->Save();
      }
    } cleanup{this, text};
    try {
      FModel.SQLToDesign(text);
    } catch (const EDesignParseError& e) {
      parsed = false;
      message = e.message();
    }
  }
  updateBoxesEnabled();
  if (!parsed) AppMessageBox(message, ui::MB_OK | ui::MB_ICONWARNING);
  return parsed;
}

int TkxSQLDesigner::DropColumnOnTable(int fromBox, int fromItem, int toBox, int toItem) {
  int made = -1;
  if (fromBox >= 0 && fromBox < TableCount() && toBox >= 0 && toBox < TableCount() && fromBox != toBox &&
      toItem >= 0) {
    const QStringList& from = FModel.Tables[size_t(fromBox)].Items;
    const QStringList& to = FModel.Tables[size_t(toBox)].Items;
    if (fromItem >= 0 && fromItem < from.size() && toItem < to.size())
      made = FModel.AddJoin(fromBox, from[fromItem], toBox, to[toItem]);
    if (made >= 0) FBackGround->update();
  }
  if (toItem >= 0) DesignToSQL();
  return made;
}

void TkxSQLDesigner::AddColumnsToGrid(int box, const QList<int>& items, bool byDrop) {
  if (!FGrid || (!byDrop && FSQLDesign)) return;
  modelFromGrid();
  FModel.AddColumnsToGrid(box, items);
  gridFromModel();
  DesignToSQL();
}

std::array<QPoint, 4> TkxSQLDesigner::CalcLines(int join) const {
  std::array<QPoint, 4> p{};
  if (join < 0 || join >= int(FModel.Joins.size())) return p;
  const DesignJoin& j = FModel.Joins[size_t(join)];
  if (j.From < 0 || j.To < 0 || j.From >= TableCount() || j.To >= TableCount()) return p;
  const TkxSQLBuildTable* from = FBoxes[size_t(j.From)];
  const TkxSQLBuildTable* to = FBoxes[size_t(j.To)];
  auto endY = [this](const TkxSQLBuildTable* box, const QString& column, int fallback) {
    const QListWidget* list = box->ItemList();
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().compare(column, Qt::CaseInsensitive) != 0) continue;
      const QRect r = list->visualItemRect(list->item(i));
      const int h = list->viewport()->height();
      const int top = std::clamp(r.top(), 0, h), bottom = std::clamp(r.bottom(), 0, h);
      return list->viewport()->mapTo(FBackGround, QPoint(0, top + (bottom - top) / 2)).y();
    }
    return fallback;
  };
  const int fallbackFrom = from->y() + from->height() / 2, fallbackTo = to->y() + to->height() / 2;
  p[0].setY(endY(from, j.FromColumn, fallbackFrom));
  p[3].setY(endY(to, j.ToColumn, fallbackTo));
  if (to->x() < from->x()) {
    p[0].setX(from->x());
    p[3].setX(to->x() + to->width());
    p[1].setX(p[0].x() - 16);
    p[2].setX(p[3].x() + 16);
  } else {
    p[0].setX(from->x() + from->width());
    p[3].setX(to->x());
    p[1].setX(p[0].x() + 16);
    p[2].setX(p[3].x() - 16);
  }
  p[1].setY(p[0].y());
  p[2].setY(p[3].y());
  return p;
}

bool TkxSQLDesigner::HitTest(int join, const QPoint& pt) const {
  const std::array<QPoint, 4> l = CalcLines(join);
  for (int i = 0; i < 3; ++i) {
    const long long dx = l[size_t(i) + 1].x() - l[size_t(i)].x(), dy = l[size_t(i) + 1].y() - l[size_t(i)].y();
    if (dx == 0 && dy == 0) continue;
    const long long e = (l[size_t(i)].x() - pt.x()) * dy - (l[size_t(i)].y() - pt.y()) * dx;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    if (std::llabs(e) < std::max(adx, ady) + std::min(adx, ady) / 2) return true;
  }
  return false;
}

int TkxSQLDesigner::ConnectAt(const QPoint& pt) const {
  for (int j = 0; j < int(FModel.Joins.size()); ++j)
    if (HitTest(j, pt)) return j;
  return -1;
}

void TkxSQLDesigner::PaintConnects(QPainter& p) {
  p.fillRect(FBackGround->rect(), palette().color(QPalette::Button));
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(palette().brush(QPalette::Button));
  for (int j = 0; j < int(FModel.Joins.size()); ++j) {
    const DesignJoin& c = FModel.Joins[size_t(j)];
    if (c.From < 0 || c.To < 0 || c.From >= TableCount() || c.To >= TableCount()) continue;
    const std::array<QPoint, 4> l = CalcLines(j);
    p.setPen(Qt::black);
    p.drawPolyline(l.data(), 4);
    const bool toLeft = FBoxes[size_t(c.To)]->x() < FBoxes[size_t(c.From)]->x();
    const QString label = ConnectLabel(c.ConnectType, c.JoinType, toLeft);
    const QFontMetrics fm = p.fontMetrics();
    const int x = l[1].x() + (l[2].x() - l[1].x()) / 2 - fm.horizontalAdvance(label) / 2;
    const int y = l[1].y() + (l[2].y() - l[1].y()) / 2 - fm.height() / 2;
    p.drawText(QRect(x, y, fm.horizontalAdvance(label) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, label);
  }
}

void TkxSQLDesigner::SurfaceDoubleClick(const QPoint& pt) {
  if (!OnConnectDblClick) return;
  const int j = ConnectAt(pt);
  if (j >= 0) OnConnectDblClick(this, j);
}

void TkxSQLDesigner::SurfaceMouseMove(const QPoint& pt) {
  if (FState == dsMoving) return;
  FBackGround->setCursor(ConnectAt(pt) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TkxSQLDesigner::boxMoveStart(TkxSQLBuildTable* box, const QPoint& globalPos) {
  setFocus(Qt::MouseFocusReason);
  FState = dsMoving;
  SetSelected(IndexOfTable(box));
  FDragStartPos = FBackGround->mapFromGlobal(globalPos);
}

void TkxSQLDesigner::boxMoveTo(const QPoint& globalPos) {
  if (FState != dsMoving || FSelected < 0) return;
  TkxSQLBuildTable* box = FBoxes[size_t(FSelected)];
  const QPoint now = FBackGround->mapFromGlobal(globalPos);
  box->move(std::max(0, now.x() + box->x() - FDragStartPos.x()), std::max(0, now.y() + box->y() - FDragStartPos.y()));
  FDragStartPos = now;
  if (!FModel.Joins.empty()) FBackGround->update();
}

void TkxSQLDesigner::boxMoveEnd() { FState = dsNormal; }

bool TkxSQLDesigner::event(QEvent* e) {
  if (!FDestroying && FSQLText &&
      (e->type() == QEvent::Enter || e->type() == QEvent::Paint || e->type() == QEvent::MouseMove))
    updateBoxesEnabled();
  return QScrollArea::event(e);
}

void TkxSQLDesigner::focusInEvent(QFocusEvent* e) { QScrollArea::focusInEvent(e); }

bool TkxSQLDesigner::eventFilter(QObject* o, QEvent* e) {
  if (!FDestroying && FGridViewport && o == FGridViewport.data()) {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* de = static_cast<QDragMoveEvent*>(e);
      SdDrag d;
      if (sdReadDrag(de->mimeData(), d) && !d.items.isEmpty()) de->acceptProposedAction();
      else de->ignore();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* de = static_cast<QDropEvent*>(e);
      SdDrag d;
      if (sdReadDrag(de->mimeData(), d) && !d.items.isEmpty()) {
        de->acceptProposedAction();
        ui::guarded([&] { AddColumnsToGrid(d.box, d.items, true); });
      }
      return true;
    }
  }
  return QScrollArea::eventFilter(o, e);
}

// ----------------------------------------------------------- grid commands

void TkxSQLDesigner::InsertGridRow() {
  if (!FGrid) return;
  FGrid->setFocus();
  const int row = std::max(1, FGrid->Row());
  modelFromGrid();
  FModel.Rows.insert(FModel.Rows.begin() + std::min<long>(row - 1, long(FModel.Rows.size())), DesignRow());
  gridFromModel();
  FGrid->Save();
}

void TkxSQLDesigner::DeleteGridRow() {
  if (!FGrid) return;
  const int row = FGrid->Row();
  modelFromGrid();
  const int last = int(FModel.Rows.size());
  if (row >= 1 && row < last) {
    FGrid->setFocus();
    FModel.Rows.erase(FModel.Rows.begin() + (row - 1));
  }
  if (row >= 1 && FGrid->Row() >= int(FModel.Rows.size())) FModel.Rows.back() = DesignRow();
  gridFromModel();
  FGrid->viewport()->update();
  DesignToSQL();
}

void TkxSQLDesigner::MoveGridRowUp() {
  if (!FGrid) return;
  if (!SQLToDesign()) Abort();
  const int row = FGrid->Row();
  if (row <= 1) return;
  FGrid->setFocus();
  modelFromGrid();
  std::swap(FModel.Rows[size_t(row) - 1], FModel.Rows[size_t(row) - 2]);
  gridFromModel();
  FGrid->SetCurrent(FGrid->Col(), row - 1);
  DesignToSQL();
}

void TkxSQLDesigner::MoveGridRowDown() {
  if (!FGrid) return;
  const int row = FGrid->Row();
  const int rows = FGrid->RowCount() - 1;  // data rows; the last is the empty one
  if (row < 1 || row >= rows - 1) return;
  FGrid->setFocus();
  modelFromGrid();
  std::swap(FModel.Rows[size_t(row) - 1], FModel.Rows[size_t(row)]);
  gridFromModel();
  FGrid->SetCurrent(FGrid->Col(), row + 1);
  DesignToSQL();
}

}  // namespace kx::sqlexec
