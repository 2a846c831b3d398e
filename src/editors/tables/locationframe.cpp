/*
 * Edits the LOCATION entries of an external table or of one hybrid or external partition as a
 * two-column grid of directory and file that always ends in an empty new-entry row, plus a
 * default-directory combo shown only in partition mode. Callers set the directory list, then call
 * prcCreate, then ShowData to load an entry list; each of these snapshots the grid and default
 * directory into FSavedGrid and FSavedDefDir, which IsChanged and the per-cell modified check
 * compare against. Programmatic writes go through setRowCells under FSetting, and loading runs
 * under L_bLoad, so neither marks the owner form modified; user edits arrive through cellChanged
 * and the row actions.
 */
#include "editors/tables/locationframe.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/kxforms.h"

namespace kx {

namespace {

// Column 0 picks a directory from the list (or takes one typed).
class LocationDirDelegate : public QStyledItemDelegate {
 public:
  // The delegate keeps a pointer to the frame's directory list rather than a copy, so a list set
  // later by SetDirList shows in the next editor opened.
  LocationDirDelegate(const QStringList* dirs, QObject* parent) : QStyledItemDelegate(parent), dirs_(dirs) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Each edit opens an editable combo, so a directory not in the list can still be typed.
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(*dirs_);
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
  }
  // currentText is written back, covering both a picked item and typed text; upper-casing happens
  // afterwards in the cellChanged handler.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  const QStringList* dirs_;
};

}  // namespace

TfraLocation::TfraLocation(TkxForm* owner, tables::TActionType mode, QWidget* parent)
    : QWidget(parent), FOwnerForm(owner), L_wActionType(mode) {
  setObjectName(QStringLiteral("fraLocation"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("場所指定子"), this));
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tlbLocation"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Builds one toolbar action whose trigger calls the given member function through a pointer, so
  // the four row actions share one setup.
  auto act = [this, bar](const char* name, const QString& hint, void (TfraLocation::*fn)()) {
    auto* a = new QAction(hint, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    bar->addAction(a);
    return a;
  };
  FactRowInsert = act("actRowInsert", QStringLiteral("行の追加"), &TfraLocation::actRowInsertExecute);
  FactRowDelete = act("actRowDelete", QStringLiteral("行の削除"), &TfraLocation::actRowDeleteExecute);
  FactRowUp = act("actRowUp", QStringLiteral("上へ移動"), &TfraLocation::actRowUpExecute);
  FactRowDown = act("actRowDown", QStringLiteral("下へ移動"), &TfraLocation::actRowDownExecute);
  top->addWidget(bar);
  top->addStretch(1);
  FlblDefDir = new QLabel(QStringLiteral("デフォルト・ディレクトリ"), this);
  FlblDefDir->setObjectName(QStringLiteral("lblDefDir"));
  FcmbDefDir = new QComboBox(this);
  FcmbDefDir->setObjectName(QStringLiteral("cmbDefDir"));
  FcmbDefDir->setMinimumWidth(160);
  top->addWidget(FlblDefDir);
  top->addWidget(FcmbDefDir);
  v->addLayout(top);
  // The grid starts with a single row, the empty new-entry row written below.
  FgrdLocation = new QTableWidget(1, 2, this);
  FgrdLocation->setObjectName(QStringLiteral("grdLocation"));
  FgrdLocation->setHorizontalHeaderLabels({QStringLiteral("ディレクトリ"), QStringLiteral("指定子")});
  FgrdLocation->setColumnWidth(0, 139);
  FgrdLocation->setColumnWidth(1, 144);
  FgrdLocation->verticalHeader()->setDefaultSectionSize(18);
  // Column 0 only; the file column keeps the default text editor.
  FgrdLocation->setItemDelegateForColumn(0, new LocationDirDelegate(&L_sDirList, this));
  v->addWidget(FgrdLocation, 1);
  // Fills the new-entry row with empty items so every cell has an item, which SetCellText relies
  // on when it dereferences one.
  setRowCells(0, QString(), QString());
  connect(FgrdLocation, &QTableWidget::cellChanged, this, [this](int r, int c) { grdLocationSetEditText(r, c); });
  connect(FgrdLocation, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
  // Changing the default directory marks the form modified only outside loading, since prcCreate
  // and ShowData change it under L_bLoad.
  connect(FcmbDefDir, &QComboBox::currentTextChanged, this, [this] {
    if (!L_bLoad && FOwnerForm) FOwnerForm->SetModified(true);
  });
  // Initial snapshot: one row of two empty cells, so a fresh frame reports no change.
  FSavedGrid = gridCells();
  FSavedDefDir = FcmbDefDir->currentText();
  UpdateActions();
}

// Stored only; the combo is filled from it in prcCreate and each grid editor reads it through the
// delegate's pointer.
void TfraLocation::SetDirList(const QStringList& dirs) { L_sDirList = dirs; }

// Must follow SetDirList: in partition mode it refills the default-directory combo from the list
// and selects the first entry, or nothing when the list is empty; in table mode the combo and
// label are hidden.
void TfraLocation::prcCreate() {
  const bool hybrid = L_wActionType == tables::eHYBRIDPARTITION;
  FlblDefDir->setVisible(hybrid);
  FcmbDefDir->setVisible(hybrid);
  if (hybrid) {
    L_bLoad = true;
    FcmbDefDir->clear();
    FcmbDefDir->addItems(L_sDirList);
    FcmbDefDir->setCurrentIndex(FcmbDefDir->count() ? 0 : -1);
    L_bLoad = false;
  }
  // Re-snapshots so the filled combo and the grid count as the unchanged state.
  FSavedDefDir = FcmbDefDir->currentText();
  FSavedGrid = gridCells();
}

void TfraLocation::setRowCells(int row, const QString& dir, const QString& file) {
  // FSetting makes grdLocationSetEditText ignore the cellChanged signals these setItem calls emit.
  FSetting = true;
  FgrdLocation->setItem(row, 0, new QTableWidgetItem(dir));
  FgrdLocation->setItem(row, 1, new QTableWidgetItem(file));
  FSetting = false;
}

void TfraLocation::ShowData(const QString& Schema, const QString& ObjName, const GTEXPTInf& EXInf) {
  FSchema = Schema;
  FObjName = ObjName;
  // While L_bLoad is set, neither the combo handler nor markModified touches the owner form; the
  // Done guard clears it on every exit from this method.
  L_bLoad = true;
  struct Done {
    TfraLocation* f;
    ~Done() { f->L_bLoad = false; }
  } done{this};
  // A directory not in the combo leaves the current selection, so the snapshot then holds that
  // selection rather than EXInf.sDefDir.
  const int i = FcmbDefDir->findText(EXInf.sDefDir);
  if (i >= 0) FcmbDefDir->setCurrentIndex(i);
  FSavedDefDir = FcmbDefDir->currentText();
  // One row per entry plus the trailing new-entry row; e.g. 2 entries give 3 rows with row 2
  // empty.
  FgrdLocation->setRowCount(int(EXInf.wLocationInf.size()) + 1);
  for (int r = 0; r < EXInf.wLocationInf.size(); ++r)
    setRowCells(r, EXInf.wLocationInf[r].sDir, EXInf.wLocationInf[r].sLocation);
  setRowCells(FgrdLocation->rowCount() - 1, QString(), QString());
  FgrdLocation->setCurrentCell(0, 0);
  FSavedGrid = gridCells();
  UpdateActions();
}

// Reads the grid as rows of two texts, an absent item giving an empty string; this is the form
// both snapshots and IsChanged compare.
QList<QStringList> TfraLocation::gridCells() const {
  QList<QStringList> out;
  for (int r = 0; r < FgrdLocation->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < 2; ++c) row << (FgrdLocation->item(r, c) ? FgrdLocation->item(r, c)->text() : QString());
    out << row;
  }
  return out;
}

QList<GTEXPTLocationInf> TfraLocation::Rows() const {
  QList<GTEXPTLocationInf> out;
  const QList<QStringList> cells = gridCells();
  // r + 1 < size leaves out the last row, the new-entry row; empty rows above it are still
  // returned.
  for (int r = 0; r + 1 < cells.size(); ++r) out << GTEXPTLocationInf{cells[r][0], cells[r][1]};
  return out;
}

QString TfraLocation::DefaultDirectory() const { return FcmbDefDir->currentText(); }

// Grid text is compared cell by cell with the snapshot, so moved, added or removed rows count; the
// default directory counts only in partition mode.
bool TfraLocation::IsChanged() const {
  if (gridCells() != FSavedGrid) return true;
  return L_wActionType == tables::eHYBRIDPARTITION && FcmbDefDir->currentText() != FSavedDefDir;
}

void TfraLocation::GetSource(QStringList& Source) const {
  // Names go lower case only when an owner form exists and asks for it.
  const bool lower = FOwnerForm && FOwnerForm->UseLowerName();
  const QString line = tables::LocationLine(L_wActionType, L_wActionType == tables::eHYBRIDPARTITION ? FcmbDefDir->currentText() : QString(),
                                            Rows(), lower);
  if (!line.isEmpty()) Source << line;
}

void TfraLocation::SetCellText(int row, int col, const QString& text) {
  // Rows outside the grid are ignored.
  if (row < 0 || row >= FgrdLocation->rowCount()) return;
  FgrdLocation->item(row, col)->setText(text);  // runs the set-edit-text handling
}

// Only ever sets the modified flag: an edit that restores the saved text leaves an
// already-modified form modified.
void TfraLocation::markModified(bool changed) {
  if (L_bLoad || !FOwnerForm) return;
  FOwnerForm->SetModified(FOwnerForm->Modified() || changed);
}

void TfraLocation::grdLocationSetEditText(int row, int col) {
  if (FSetting) return;
  QTableWidgetItem* it = FgrdLocation->item(row, col);
  if (!it) return;
  // Directory names are upper case unless the window keeps lower-case names.
  if (col == 0 && !(FOwnerForm && FOwnerForm->UseLowerName()) && it->text() != it->text().toUpper()) {
    // FSetting keeps the cellChanged from this rewrite from re-entering the handler.
    FSetting = true;
    it->setText(it->text().toUpper());
    FSetting = false;
  }
  // Text typed into the last row turns it into an entry, so a fresh empty row is appended to keep
  // the grid ending in a new-entry row.
  if (!it->text().isEmpty() && row == FgrdLocation->rowCount() - 1) {
    FgrdLocation->insertRow(FgrdLocation->rowCount());
    setRowCells(FgrdLocation->rowCount() - 1, QString(), QString());
  }
  // Rows past the snapshot compare against empty text; e.g. a new row 3 after a 3-row snapshot
  // counts as changed once it holds any text.
  const QString saved = row < FSavedGrid.size() ? FSavedGrid[row].value(col) : QString();
  markModified(it->text() != saved);
  UpdateActions();
}

void TfraLocation::actRowInsertExecute() {
  // Inserts above the current row, or at the top when there is none, and keeps the current column.
  const int row = std::max(0, FgrdLocation->currentRow());
  FgrdLocation->setFocus();
  FgrdLocation->insertRow(row);
  setRowCells(row, QString(), QString());
  FgrdLocation->setCurrentCell(row, std::max(0, FgrdLocation->currentColumn()));
  UpdateActions();
}

void TfraLocation::actRowDeleteExecute() {
  const int row = FgrdLocation->currentRow();
  if (row < 0) return;
  // Only entry rows are removed; the new-entry row itself is never removed.
  if (row < FgrdLocation->rowCount() - 1) {
    FgrdLocation->setFocus();
    FgrdLocation->removeRow(row);
    markModified(true);
  }
  // Either the current row was the new-entry row, or deleting the row just above it moved the
  // new-entry row to this index; in both cases it is rewritten empty.
  if (row == FgrdLocation->rowCount() - 1) setRowCells(row, QString(), QString());
  UpdateActions();
}

void TfraLocation::actRowUpExecute() {
  const int row = FgrdLocation->currentRow();
  // Moves only entry rows below the first, so the new-entry row stays last; the swap reads both
  // rows from one snapshot before writing either.
  if (!(row > 0 && row < FgrdLocation->rowCount() - 1)) return;
  const QList<QStringList> cells = gridCells();
  setRowCells(row - 1, cells[row][0], cells[row][1]);
  setRowCells(row, cells[row - 1][0], cells[row - 1][1]);
  FgrdLocation->setCurrentCell(row - 1, FgrdLocation->currentColumn());
  FgrdLocation->scrollToItem(FgrdLocation->item(row - 1, 0));
  markModified(true);
  UpdateActions();
}

void TfraLocation::actRowDownExecute() {
  const int row = FgrdLocation->currentRow();
  // A row moves down only onto another entry row; with 4 rows (3 entries and the new-entry row)
  // rows 0 and 1 can move, row 2 cannot.
  if (!(row >= 0 && row < FgrdLocation->rowCount() - 2)) return;
  const QList<QStringList> cells = gridCells();
  setRowCells(row + 1, cells[row][0], cells[row][1]);
  setRowCells(row, cells[row + 1][0], cells[row + 1][1]);
  FgrdLocation->setCurrentCell(row + 1, FgrdLocation->currentColumn());
  FgrdLocation->scrollToItem(FgrdLocation->item(row + 1, 0));
  markModified(true);
  UpdateActions();
}

// Only the move actions are enabled or disabled here, with the same bounds their handlers check.
void TfraLocation::UpdateActions() {
  const int row = FgrdLocation->currentRow();
  const int n = FgrdLocation->rowCount();
  FactRowUp->setEnabled(row > 0 && row < n - 1);
  FactRowDown->setEnabled(row >= 0 && row < n - 2);
}

}  // namespace kx
