#include "controls/kxdbgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTransposeProxyModel>
#include <QWheelEvent>
#include <algorithm>
#include <set>

#include "common/kxoption.h"
#include "controls/recordclip.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

using db::FieldType;

namespace {

bool isBlobLike(FieldType t) {
  switch (t) {
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
    case FieldType::ftBlob:
    case FieldType::ftMemo:
    case FieldType::ftCursor:
    case FieldType::ftADT:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
      return true;
    default:
      return false;
  }
}

void setFieldText(db::Field& f, const QString& text) {
  if (text.isEmpty()) f.setNull();
  else f.setAsString(text);
}

class DBGridDelegate : public QStyledItemDelegate {
 public:
  explicit DBGridDelegate(TkxDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const TColumn* col = grid_->ColumnOfField(grid_->FieldOf(index));
    if (col && !col->PickList.isEmpty() && col->ButtonStyle == TColumnButtonStyle::cbsAuto) {
      auto* cb = new TDBGridPickEdit(grid_, parent);
      cb->addItems(col->PickList);
      cb->setMaxVisibleItems(std::max(1, col->DropDownRows));
      return cb;
    }
    auto* ed = new TDBGridInplaceEdit(grid_, parent);
    ed->setFrame(false);
    return ed;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      if (!cb->property("kxTouched").toBool()) {
        const QString text = index.data(Qt::EditRole).toString();
        const int i = cb->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        cb->setCurrentIndex(i);
        cb->setEditText(text);
      }
      return;
    }
    auto* ed = static_cast<QLineEdit*>(editor);
    if (!ed->isModified()) ed->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const QString text = qobject_cast<QComboBox*>(editor) ? static_cast<QComboBox*>(editor)->currentText()
                                                          : static_cast<QLineEdit*>(editor)->text();
    if (text != index.data(Qt::EditRole).toString()) grid_->PostCell(index, text);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    // The cell editor handles Enter itself (it moves on to the next field).
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return false;
    }
    return QStyledItemDelegate::eventFilter(o, e);
  }

 private:
  TkxDBGrid* grid_;
};

}  // namespace

// ---------------------------------------------------------------- model

TkxDBGridModel::TkxDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TkxDBGridModel::SetQuery(db::Query* q) {
  beginResetModel();
  q_ = q;
  rows_ = (q_ && q_->active()) ? q_->fetchedCount() : 0;
  allFetched_ = !(q_ && q_->active());
  current_ = -1;
  endResetModel();
}

void TkxDBGridModel::Reload() { SetQuery(q_); }

void TkxDBGridModel::FetchAll() {
  if (!q_ || !q_->active() || allFetched_) return;
  q_->fetchAll();
  const int n = q_->fetchedCount();
  if (n > rows_) {
    beginInsertRows({}, rows_, n - 1);
    rows_ = n;
    endInsertRows();
  }
  allFetched_ = true;
}

void TkxDBGridModel::SetCurrentRecord(int record) {
  if (record == current_) return;
  const int old = current_;
  current_ = record;
  if (old >= 0) emit headerDataChanged(Qt::Vertical, old, old);
  if (record >= 0) emit headerDataChanged(Qt::Vertical, record, record);
}

void TkxDBGridModel::SetColumns(const TDBGridColumns* c) {
  cols_ = c;
  const int n = columnCount();
  if (n > 0) emit headerDataChanged(Qt::Horizontal, 0, n - 1);
}

int TkxDBGridModel::FieldIndex(const QString& name) const {
  if (!q_ || !q_->active()) return -1;
  for (int i = 0; i < q_->fieldCount(); ++i)
    if (q_->field(i).fieldName().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const TColumn* TkxDBGridModel::ColumnOf(int field) const {
  if (!cols_ || !q_ || !q_->active() || field < 0 || field >= q_->fieldCount()) return nullptr;
  return cols_->Find(q_->field(field).fieldName());
}

int TkxDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TkxDBGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !q_ || !q_->active() ? 0 : q_->fieldCount();
}

bool TkxDBGridModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !allFetched_ && !fetching_;
}

void TkxDBGridModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || allFetched_ || fetching_ || !q_ || !q_->active()) return;
  const int keep = q_->recNo();
  fetching_ = true;
  bool busy = false;
  try {
    q_->setRecNo(rows_ + 1);  // fetches the next rowset
  } catch (const db::EDbError& e) {
    // the connection serving another call: the rows come another time
    if (e.kind() == db::EDbError::Busy) busy = true;
    else allFetched_ = true;
  }
  fetching_ = false;
  if (keep > 0) q_->setRecNo(keep);
  if (busy) return;
  const int n = q_->fetchedCount();
  if (n > rows_) {
    beginInsertRows({}, rows_, n - 1);
    rows_ = n;
    endInsertRows();
  } else {
    allFetched_ = true;
  }
}

QString TkxDBGridModel::Text(int record, int field) const {
  if (!q_ || !q_->active() || record < 0 || record >= rows_ || field < 0 || field >= q_->fieldCount()) return {};
  if (q_->state() != db::DataSetState::dsBrowse) return {};
  q_->setRecNo(record + 1);
  return q_->field(field).asString();
}

QVariant TkxDBGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return Text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole && q_ && q_->active()) {
    const FieldType t = q_->field(index.column()).dataType();
    const bool num = t == FieldType::ftFMTBcd || t == FieldType::ftBCD || t == FieldType::ftInteger ||
                     t == FieldType::ftSmallint || t == FieldType::ftLargeint || t == FieldType::ftFloat;
    return int((num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  return {};
}

QVariant TkxDBGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) {
    if (q_ && q_->active() && section >= 0 && section < q_->fieldCount()) {
      if (const TColumn* c = ColumnOf(section)) return c->Caption();
      return q_->field(section).fieldName();
    }
    return {};
  }
  return section == current_ ? QStringLiteral("▶") : QString();
}

QString TkxDBGridModel::ReadOnlyReason(int field) const {
  if (readOnly_) return QStringLiteral("読み取り専用です。");
  if (!q_ || !q_->active()) return QStringLiteral("データセットは閉じています。");
  if (!q_->canModify()) return q_->readOnlyReason();
  db::Field& f = q_->field(field);
  if (f.readOnly()) return f.readOnlyReason();
  if (const TColumn* c = ColumnOf(field); c && c->ReadOnly) return QStringLiteral("読み取り専用の列です。");
  if (isBlobLike(f.dataType())) return QStringLiteral("この型の列はセルでは編集できません。");
  return {};
}

Qt::ItemFlags TkxDBGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.isValid() && ReadOnlyReason(index.column()).isEmpty()) f |= Qt::ItemIsEditable;
  return f;
}

// ---------------------------------------------------------------- editor

TDBGridInplaceEdit::TDBGridInplaceEdit(TkxDBGrid* grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {}

namespace {

// The clipboard keys of a cell editor's text; true when the key was one.
bool cellClipboardKey(TkxDBGrid* grid, QLineEdit* ed, QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    const QString text = QApplication::clipboard()->text();
    if (!grid->CanModify()) return true;
    if (!IsRecordClipText(text)) {
      ed->paste();
      return true;
    }
    ui::guarded([&] { grid->PasteRecords(text); });
    return true;
  }
  if (e->matches(QKeySequence::Copy)) {
    if (!grid->SelectedRecords().isEmpty()) grid->CopyToClipboard();
    else ed->copy();
    return true;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    // The first press takes the cell text, the next (or one on an empty or
    // wholly selected text) every record.
    const bool whole = ed->text().isEmpty() || (ed->selectionStart() == 0 && ed->selectedText().size() == ed->text().size());
    if (!whole) {
      ed->selectAll();
      return true;
    }
    grid->SelectAllRecords();
    return true;
  }
  if (e->matches(QKeySequence::Cut)) {
    // Cut takes text only; records are deleted with Ctrl+Delete, which asks.
    ed->cut();
    return true;
  }
  return false;
}

}  // namespace

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (cellClipboardKey(grid_, this, e)) return;
  const bool whole = text().isEmpty() || (selectionStart() == 0 && selectedText().size() == text().size());
  if (key == Qt::Key_Return || key == Qt::Key_Enter || ((key == Qt::Key_Left || key == Qt::Key_Right) && whole)) {
    TkxDBGrid* g = grid_;
    const int delta = key == Qt::Key_Left ? -1 : 1;
    g->setFocus();  // commits the text and closes the editor
    g->MoveField(delta);
    return;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    TkxDBGrid* g = grid_;
    g->setFocus();
    g->MoveRecord(key == Qt::Key_Up ? -1 : 1);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

TDBGridPickEdit::TDBGridPickEdit(TkxDBGrid* grid, QWidget* parent) : QComboBox(parent), grid_(grid) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setFrame(false);
  // A chosen item is the user's value: a later reload of the editor keeps it.
  connect(this, &QComboBox::activated, this, [this] { setProperty("kxTouched", true); });
  connect(this, &QComboBox::editTextChanged, this, [this] {
    if (hasFocus()) setProperty("kxTouched", true);
  });
  // The text part gets the keys first: its clipboard keys act as the plain
  // cell editor's do (records paste as records).
  lineEdit()->installEventFilter(this);
}

bool TDBGridPickEdit::eventFilter(QObject* o, QEvent* e) {
  if (o == lineEdit() && e->type() == QEvent::KeyPress &&
      cellClipboardKey(grid_, lineEdit(), static_cast<QKeyEvent*>(e)))
    return true;
  return QComboBox::eventFilter(o, e);
}

void TDBGridPickEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    TkxDBGrid* g = grid_;
    g->setFocus();  // commits the text and closes the editor
    g->MoveField(1);
    return;
  }
  // Alt+Down and F4 open the list; a plain Up or Down leaves for the next record.
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(e->modifiers() & Qt::AltModifier)) {
    TkxDBGrid* g = grid_;
    g->setFocus();
    g->MoveRecord(key == Qt::Key_Up ? -1 : 1);
    return;
  }
  QComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------- grid

TkxDBGrid::TkxDBGrid(bool recordsAsColumns, QWidget* parent) : QTableView(parent), horizontal_(recordsAsColumns) {
  setItemDelegate(new DBGridDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FieldHeader()->setSectionsMovable(true);
  model_ = new TkxDBGridModel(this);
  SetDataModel(model_);
  ownModel_ = true;
}

TkxDBGrid::~TkxDBGrid() {
  if (model_ && model_->parent() == this) model_->SetColumns(nullptr);
}

void TkxDBGrid::SetDataModel(TkxDBGridModel* m) {
  model_ = m;
  ownModel_ = false;
  if (horizontal_) {
    auto* proxy = new QTransposeProxyModel(this);
    proxy->setSourceModel(m);
    setModel(proxy);
    if (viewModel_ && viewModel_ != m && viewModel_->parent() == this) viewModel_->deleteLater();
    viewModel_ = proxy;
  } else {
    setModel(m);
    viewModel_ = m;
  }
  // The header forgets moved and hidden sections on a reset: lay them out again.
  connect(viewModel_, &QAbstractItemModel::modelReset, this, &TkxDBGrid::ApplyColumns, Qt::UniqueConnection);
  ApplyColumns();
}

void TkxDBGrid::SetDataSource(db::Query* q) {
  clearSelection();
  model_->SetQuery(q);
  model_->SetReadOnly(readOnly_);
}

db::Query* TkxDBGrid::DataSet() const { return model_ ? model_->Query() : nullptr; }

void TkxDBGrid::SetOptions(TDBGridOptions o) {
  if (o & dgRowSelect) o &= ~(dgEditing | dgAlwaysShowEditor);
  if (o == options_) return;
  options_ = o;
  setShowGrid(o & (dgColLines | dgRowLines));
  (horizontal_ ? verticalHeader() : horizontalHeader())->setVisible(o & dgTitles);
  (horizontal_ ? horizontalHeader() : verticalHeader())->setVisible(o & dgIndicator);
  setSelectionBehavior((o & dgRowSelect) ? (horizontal_ ? SelectColumns : SelectRows) : SelectItems);
  setTabKeyNavigation(o & dgTabs);
  FieldHeader()->setSectionsMovable(o & dgColumnResize);
  FieldHeader()->setSectionResizeMode((o & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
  setEditTriggers((o & dgEditing) ? (DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked)
                                  : NoEditTriggers);
}

void TkxDBGrid::SetReadOnly(bool on) {
  readOnly_ = on;
  if (model_) model_->SetReadOnly(on);
}

int TkxDBGrid::DefaultColWidth() const { return horizontalHeader()->defaultSectionSize(); }
void TkxDBGrid::SetDefaultColWidth(int w) {
  horizontalHeader()->setDefaultSectionSize(w);
  for (int i = 0; i < horizontalHeader()->count(); ++i) horizontalHeader()->resizeSection(i, w);
  if (!columns_.IsEmpty()) ApplyColumns();  // sized columns keep their widths
}

QModelIndex TkxDBGrid::IndexOf(int record, int field) const {
  return horizontal_ ? model()->index(field, record) : model()->index(record, field);
}

int TkxDBGrid::CurrentRecord() const { return currentIndex().isValid() ? RecordOf(currentIndex()) : -1; }
int TkxDBGrid::SelectedField() const { return currentIndex().isValid() ? FieldOf(currentIndex()) : -1; }

void TkxDBGrid::SetCurrent(int record, int field) {
  const QModelIndex i = IndexOf(record, field);
  if (i.isValid()) setCurrentIndex(i);
}

QList<int> TkxDBGrid::SelectedRecords() const {
  QList<int> r;
  if (!selectionModel()) return r;
  const QModelIndexList l = horizontal_ ? selectionModel()->selectedColumns() : selectionModel()->selectedRows();
  for (const QModelIndex& i : l) r << RecordOf(i);
  std::sort(r.begin(), r.end());
  return r;
}

void TkxDBGrid::SelectRecord(int record, bool on) {
  const QModelIndex i = IndexOf(record, 0);
  if (!i.isValid()) return;
  selectionModel()->select(i, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                  (horizontal_ ? QItemSelectionModel::Columns : QItemSelectionModel::Rows));
}

bool TkxDBGrid::WholeRecord() const { return !SelectedRecords().isEmpty(); }

int TkxDBGrid::FieldStart() const {
  const QModelIndexList l = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  int m = -1;
  for (const QModelIndex& i : l) m = m < 0 ? FieldOf(i) : std::min(m, FieldOf(i));
  return m;
}

int TkxDBGrid::FieldEnd() const {
  const QModelIndexList l = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  int m = -1;
  for (const QModelIndex& i : l) m = std::max(m, FieldOf(i));
  return m;
}

QString TkxDBGrid::CopyText() const {
  db::Query* q = DataSet();
  if (!q || !q->active()) return {};
  const QList<int> whole = SelectedRecords();
  std::set<int> records(whole.begin(), whole.end());
  int from = 0, to = q->fieldCount() - 1;
  if (whole.isEmpty()) {
    const QModelIndexList l = selectionModel()->selectedIndexes();
    for (const QModelIndex& i : l) records.insert(RecordOf(i));
    if (records.size() < 2 && l.size() < 2) {
      // No block: the current value as it is, unquoted.
      const QModelIndex c = currentIndex();
      return c.isValid() ? model_->Text(RecordOf(c), FieldOf(c)) : QString();
    }
    from = FieldStart();
    to = FieldEnd();
  }
  QList<QStringList> out;
  for (int rec : records) {
    QStringList values;
    for (int f = from; f <= to; ++f) {
      if (horizontal_ ? isRowHidden(f) : isColumnHidden(f)) continue;
      const FieldType t = q->field(f).dataType();
      values << ((t == FieldType::ftOraBlob || t == FieldType::ftOraClob) ? QString() : model_->Text(rec, f));
    }
    out << values;
  }
  return BuildClipText(out);
}

void TkxDBGrid::SelectAllRecords() {
  ui::WaitCursor wait;
  if (model_) model_->FetchAll();
  QAbstractItemModel* m = model();
  if (!m || !selectionModel()) return;
  const int records = horizontal_ ? m->columnCount() : m->rowCount();
  const int fields = horizontal_ ? m->rowCount() : m->columnCount();
  if (records <= 0 || fields <= 0) return;
  const QItemSelection all(IndexOf(0, 0), IndexOf(records - 1, fields - 1));
  selectionModel()->select(all, QItemSelectionModel::Select |
                                    (horizontal_ ? QItemSelectionModel::Columns : QItemSelectionModel::Rows));
}

TkxDBGrid* TkxDBGrid::OfCellEditor(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* g = qobject_cast<TkxDBGrid*>(p)) return g;
  return nullptr;
}

void TkxDBGrid::CopyToClipboard() {
  ui::WaitCursor wait;
  const QString text = CopyText();
  QApplication::clipboard()->setText(text);
}

bool TkxDBGrid::CanModify() const {
  const QModelIndex c = currentIndex();
  if (readOnly_ || !(options_ & dgEditing) || !DataSet()) return false;
  if (!c.isValid()) return model_->ReadOnlyReason(0).isEmpty();
  return model_->ReadOnlyReason(FieldOf(c)).isEmpty();
}

void TkxDBGrid::WithAutoCommit(const std::function<void()>& fn) {
  db::Connection* conn = DataSet() ? DataSet()->connection() : nullptr;
  if (conn) conn->setAutoCommit(kxOption.UpdateToCommit);
  struct Off {
    db::Connection* c;
    ~Off() {
      if (c) c->setAutoCommit(false);
    }
  } off{conn};
  fn();
}

int TkxDBGrid::PasteRecords(const QString& text) {
  db::Query* q = DataSet();
  if (!q || !q->active() || !CanModify()) return 0;
  db::Connection* conn = q->connection();
  const QList<QStringList> records = ParseClipText(text);
  // The same fields a whole-record copy writes, in the same order.
  QList<int> fields;
  for (int f = 0; f < q->fieldCount(); ++f)
    if (!(horizontal_ ? isRowHidden(f) : isColumnHidden(f))) fields << f;
  ui::WaitCursor wait;
  // All or none: the records go in under a savepoint and are committed (when
  // edits commit at once) only after the last one was posted.
  conn->setAutoCommit(false);
  struct Off {
    db::Connection* c;
    ~Off() { c->setAutoCommit(false); }
  } off{conn};
  static const QString kSavepoint = QStringLiteral("KX_PASTE");
  conn->savepoint(kSavepoint);
  int done = 0;
  try {
    for (const QStringList& rec : records) {
      q->append();
      for (int k = 0; k < rec.size() && k < fields.size(); ++k) {
        db::Field& f = q->field(fields[k]);
        if (f.readOnly()) continue;
        setFieldText(f, rec[k]);
      }
      q->post();
      ++done;
    }
    if (kxOption.UpdateToCommit) conn->commit();
  } catch (...) {
    if (q->state() == db::DataSetState::dsEdit || q->state() == db::DataSetState::dsInsert) q->cancel();
    try {
      conn->rollbackToSavepoint(kSavepoint);
    } catch (...) {
      conn->rollback();
    }
    // The result no longer matches the server: read it again.
    try {
      q->close();
      q->open();
    } catch (...) {
    }
    model_->Reload();
    throw;
  }
  model_->Reload();
  return done;
}

bool TkxDBGrid::DeleteWithQuestion() {
  db::Query* q = DataSet();
  if (readOnly_ || !q || !q->active() || q->isEmpty() || !q->canModify()) return false;
  QList<int> records = SelectedRecords();
  if (options_ & dgConfirmDelete) {
    ui::ModalRequest r;
    r.kind = ui::ModalRequest::Kind::MessageBox;
    r.caption = ui::applicationTitle();
    r.text = records.size() < 2 ? QStringLiteral("レコードを削除しますか？")
                                : QStringLiteral("選択されたレコードをすべて削除してよいですか？");
    r.flags = ui::MB_OKCANCEL | ui::MB_ICONQUESTION;
    if (ui::show(r) != ui::IDOK) return false;
  }
  if (records.isEmpty() && CurrentRecord() >= 0) records << CurrentRecord();
  ui::WaitCursor wait;
  struct Reload {
    TkxDBGrid* g;
    ~Reload() {
      g->clearSelection();
      g->model_->Reload();
    }
  } reload{this};
  for (int i = int(records.size()) - 1; i >= 0; --i) {
    q->setRecNo(records[i] + 1);
    q->deleteRecord();
  }
  return true;
}

void TkxDBGrid::PostCell(const QModelIndex& index, const QString& text) {
  db::Query* q = DataSet();
  if (!q || !q->active()) return;
  const int record = RecordOf(index), field = FieldOf(index);
  try {
    WithAutoCommit([&] {
      q->setRecNo(record + 1);
      q->edit();
      try {
        setFieldText(q->field(field), text);
        q->post();
      } catch (...) {
        q->cancel();
        throw;
      }
    });
  } catch (const db::EDbError& e) {
    showError(e.message());
    return;
  }
  emit model_->dataChanged(model_->index(record, 0), model_->index(record, model_->columnCount() - 1));
}

void TkxDBGrid::showError(const QString& text) {
  if (OnError) {
    OnError(this, text);
    return;
  }
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = ui::MB_OK | ui::MB_ICONERROR;
  ui::show(r);
}

void TkxDBGrid::MoveField(int delta) {
  const QModelIndex c = currentIndex();
  if (!c.isValid() || delta == 0) return;
  // In the order shown, over hidden fields; the last field does not wrap.
  QHeaderView* h = FieldHeader();
  const int step = delta > 0 ? 1 : -1;
  int v = h->visualIndex(FieldOf(c));
  for (int left = std::abs(delta); left > 0;) {
    v += step;
    if (v < 0 || v >= h->count()) return;
    if (!h->isSectionHidden(h->logicalIndex(v))) --left;
  }
  SetCurrent(RecordOf(c), h->logicalIndex(v));
}

QHeaderView* TkxDBGrid::FieldHeader() const { return horizontal_ ? verticalHeader() : horizontalHeader(); }

const TColumn* TkxDBGrid::ColumnOfField(int field) const {
  db::Query* q = DataSet();
  if (!q || !q->active() || field < 0 || field >= q->fieldCount()) return nullptr;
  return columns_.Find(q->field(field).fieldName());
}

void TkxDBGrid::SetColumns(const TDBGridColumns& c) {
  columns_ = c;
  ApplyColumns();
}

void TkxDBGrid::ApplyColumns() {
  if (!model_) return;
  if (model_->parent() == this) model_->SetColumns(&columns_);
  QHeaderView* h = FieldHeader();
  const int n = h->count();
  for (int i = 0; i < n; ++i) {
    if (h->visualIndex(i) != i) h->moveSection(h->visualIndex(i), i);
    h->setSectionHidden(i, false);
    if (!horizontal_) h->resizeSection(i, h->defaultSectionSize());
  }
  // Listed fields first, in the listed order; the query's others follow as they
  // come. A listed name the query lacks is kept in the settings for later.
  int pos = 0;
  for (int c = 0; c < columns_.Count(); ++c) {
    const TColumn& col = columns_.GetColumn(c);
    const int f = model_->FieldIndex(col.FieldName);
    if (f < 0 || f >= n) continue;
    h->moveSection(h->visualIndex(f), pos++);
    h->setSectionHidden(f, !col.Visible);
    if (!horizontal_ && col.Width >= 0) h->resizeSection(f, col.Width);
  }
  // The current cell never stays on a hidden field.
  const QModelIndex cur = currentIndex();
  if (cur.isValid() && h->isSectionHidden(FieldOf(cur))) {
    for (int v = 0; v < n; ++v) {
      const int f = h->logicalIndex(v);
      if (!h->isSectionHidden(f)) {
        SetCurrent(RecordOf(cur), f);
        break;
      }
    }
  }
}

void TkxDBGrid::StoreColumnsFromView() {
  db::Query* q = DataSet();
  if (!q || !q->active()) return;
  QHeaderView* h = FieldHeader();
  TDBGridColumns next;
  for (int v = 0; v < h->count(); ++v) {
    const int f = h->logicalIndex(v);
    const QString name = q->field(f).fieldName();
    TColumn& c = next.Add(name);
    if (const TColumn* old = columns_.Find(name)) c = *old;
    c.FieldName = name;
    c.Visible = !h->isSectionHidden(f);
    if (!horizontal_ && c.Visible) {
      const int w = h->sectionSize(f);
      c.Width = w == h->defaultSectionSize() && (!columns_.Find(name) || columns_.Find(name)->Width < 0) ? -1 : w;
    }
  }
  // Settings of fields this query does not have stay for the queries that do.
  for (int i = 0; i < columns_.Count(); ++i)
    if (next.IndexOf(columns_.GetColumn(i).FieldName) < 0) next.Add(columns_.GetColumn(i).FieldName) = columns_.GetColumn(i);
  columns_ = next;
  if (model_ && model_->parent() == this) model_->SetColumns(&columns_);
}

void TkxDBGrid::MoveRecord(int delta) {
  const QModelIndex c = currentIndex();
  if (!c.isValid()) return;
  const int r = RecordOf(c) + delta;
  if (r < 0) return;
  if (r >= model_->rowCount() && model_->canFetchMore({})) model_->fetchMore({});
  if (r >= model_->rowCount()) return;
  SetCurrent(r, FieldOf(c));
}

void TkxDBGrid::keyPressEvent(QKeyEvent* e) {
  WithAutoCommit([&] {
    const int key = e->key();
    if ((e->modifiers() & Qt::ControlModifier) && key == Qt::Key_Delete) {
      e->accept();
      try {
        DeleteWithQuestion();
      } catch (const db::EDbError& err) {
        showError(err.message());
      }
      return;
    }
    if (e->matches(QKeySequence::Copy)) {
      CopyToClipboard();
      e->accept();
      return;
    }
    if (state() != EditingState && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      MoveField(1);
      e->accept();
      return;
    }
    if (state() != EditingState && key == Qt::Key_F2) {
      edit(currentIndex());
      e->accept();
      return;
    }
    QTableView::keyPressEvent(e);
  });
}

void TkxDBGrid::mousePressEvent(QMouseEvent* e) {
  WithAutoCommit([&] { QTableView::mousePressEvent(e); });
}

void TkxDBGrid::wheelEvent(QWheelEvent* e) {
  // A turn acts as the arrow keys.
  const int steps = e->angleDelta().y() / 120;
  if (steps == 0 || !currentIndex().isValid()) {
    QTableView::wheelEvent(e);
    return;
  }
  MoveRecord(steps > 0 ? -1 : 1);
  e->accept();
}

void TkxDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (model_) model_->SetCurrentRecord(current.isValid() ? RecordOf(current) : -1);
}

}  // namespace kx
