/*
 * Builds and drives the condition panel: a tool row (show, column picker, condition toggle, clear,
 * copy SQL), an editable free-condition combo, a row-limit box, and a splitter holding a
 * seven-column condition grid and a two-column bind grid. Condition rows pass between the grid and
 * ViewWhereRow values through whereRows and setWhereRows, while FTypes holds each row's data type
 * by row index, so the two must always be rewritten together. GetDataSQL reads the rows, the shown
 * columns and the free text to build the SELECT, then writes the rows back and updates the
 * history. SetBindParams is given the prepared query and may refuse to bind until values are
 * typed.
 */
#include "editors/objects/wherepanel.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {
namespace {

// Every cell is enabled and selectable; only condition and value cells are editable, so column and
// bind-variable names cannot be typed over.
QTableWidgetItem* wherepanelCell(const QString& text, bool editable) {
  auto* it = new QTableWidgetItem(text);
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) f |= Qt::ItemIsEditable;
  it->setFlags(f);
  return it;
}

// A missing cell reads as an empty string, so rows never filled in still yield empty conditions
// instead of a null dereference.
QString wherepanelText(const QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

}  // namespace

TfraWherePanel::TfraWherePanel(QWidget* parent, std::function<void()> run) : QWidget(parent), FRun(std::move(run)) {
  setObjectName(QStringLiteral("pnlWhere"));
  auto* pv = new QVBoxLayout(this);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->setSpacing(2);
  auto* line = new QHBoxLayout;
  auto tool = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  QToolButton* btnExec = tool("btnExec", QStringLiteral("データを表示"), QStringLiteral("データを表示"));
  FbtnField = tool("btnField", QStringLiteral("項目"), QStringLiteral("表示項目の指定"));
  FbtnWhere = tool("btnWhere", QStringLiteral("条件"), QStringLiteral("抽出条件・ソート順設定"));
  FbtnWhere->setCheckable(true);
  FbtnClear = tool("btnGrdWhereClear", QStringLiteral("クリア"), QStringLiteral("抽出条件・ソート順設定クリア"));
  FbtnExecSQL = tool("btnExecSQL", QStringLiteral("SQL"), QStringLiteral("指定した条件のSELECT文をクリップボードに出力"));
  line->addWidget(btnExec);
  line->addWidget(FbtnField);
  line->addWidget(FbtnWhere);
  line->addWidget(FbtnClear);
  line->addWidget(FbtnExecSQL);
  line->addWidget(new QLabel(QStringLiteral(" 条件"), this));
  FcmbWhere = new TkxComboBox(this);
  FcmbWhere->setObjectName(QStringLiteral("cmbWhere"));
  FcmbWhere->SetEditable(true);
  FcmbWhere->setMaxVisibleItems(20);
  line->addWidget(FcmbWhere, 1);
  line->addWidget(new QLabel(QStringLiteral("表示件数"), this));
  FtxtRecord = new TkxNumEdit(this);
  FtxtRecord->setObjectName(QStringLiteral("txtRecord"));
  FtxtRecord->setMaxLength(9);
  FtxtRecord->setMaximumWidth(80);
  line->addWidget(FtxtRecord);
  pv->addLayout(line);
  auto* grids = new QSplitter(Qt::Horizontal, this);
  grids->setObjectName(QStringLiteral("pnlWhere2"));
  FpnlWhere2 = grids;
  // Column 0 is the column name, 1 to 5 the comparison values and 6 the sort order; whereRows and
  // setWhereRows depend on this exact order.
  FgrdWhere = new QTableWidget(0, 7, grids);
  FgrdWhere->setObjectName(QStringLiteral("grdWhere"));
  FgrdWhere->setHorizontalHeaderLabels({QStringLiteral("項目名"), QStringLiteral("＝(一致)"),
                                        QStringLiteral("＜＞(不一致)"), QStringLiteral("≦(下限値)"),
                                        QStringLiteral("≧(上限値)"), QStringLiteral("LIKE(部分一致)"),
                                        QStringLiteral("ソート順序")});
  FgrdWhere->verticalHeader()->setVisible(false);
  FgrdWhere->verticalHeader()->setDefaultSectionSize(20);
  FgrdWhere->setColumnWidth(0, 200);
  for (int c = 1; c <= 5; ++c) FgrdWhere->setColumnWidth(c, 120);
  FgrdWhere->setColumnWidth(6, 80);
  FgrdParam = new QTableWidget(0, 2, grids);
  FgrdParam->setObjectName(QStringLiteral("grdParam"));
  FgrdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
  FgrdParam->verticalHeader()->setVisible(false);
  FgrdParam->horizontalHeader()->setStretchLastSection(true);
  // The bind grid stays hidden until SetBindParams meets a query that has parameters.
  FgrdParam->setVisible(false);
  pv->addWidget(grids, 1);

  connect(btnExec, &QToolButton::clicked, this, [this] { ui::guarded([this] { FRun(); }); });
  connect(FbtnWhere, &QToolButton::toggled, this, [this] { btnWhereClick(); });
  connect(FbtnClear, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnGrdWhereClearClick(); }); });
  FcmbWhere->installEventFilter(this);
  FtxtRecord->installEventFilter(this);
  // toggled fires only when the checked state changes, so with the option off nothing is emitted;
  // the explicit call applies the visibility in both cases.
  FbtnWhere->setChecked(kxOption.ShowWhereGrid);
  btnWhereClick();
}

bool TfraWherePanel::eventFilter(QObject* o, QEvent* e) {
  // Enter in the free condition or the row-limit box runs the page, and returning true keeps the
  // key from reaching the widget itself.
  if (e->type() == QEvent::KeyPress && (o == FcmbWhere || o == FtxtRecord)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { FRun(); });
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TfraWherePanel::btnWhereClick() {
  const bool on = FbtnWhere->isChecked();
  FpnlWhere2->setVisible(on);
  // Clear and copy-SQL act only on the grids, so they are shown and hidden together with them.
  FbtnClear->setVisible(on);
  FbtnExecSQL->setVisible(on);
}

void TfraWherePanel::btnGrdWhereClearClick() {
  if (AppMessageBox(QStringLiteral("抽出条件・ソート順をクリアしますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
      ui::IDYES)
    return;
  // Only columns 1 to 6 are reset; column names in column 0 and FTypes stay as they were.
  for (int r = 0; r < FgrdWhere->rowCount(); ++r)
    for (int c = 1; c <= 6; ++c) FgrdWhere->setItem(r, c, wherepanelCell(QString(), true));
}

QString TfraWherePanel::RowLimitText() const { return FtxtRecord->text().trimmed(); }

// Linear search by name; the first matching row's type is returned, or an empty string when no row
// has that name.
QString TfraWherePanel::ColumnType(const QString& column) const {
  for (int r = 0; r < FgrdWhere->rowCount(); ++r)
    if (wherepanelText(FgrdWhere, r, 0) == column) return FTypes.value(r);
  return {};
}

std::vector<ViewWhereRow> TfraWherePanel::whereRows() const {
  std::vector<ViewWhereRow> rows;
  for (int r = 0; r < FgrdWhere->rowCount(); ++r) {
    ViewWhereRow w;
    w.column = wherepanelText(FgrdWhere, r, 0);
    w.dataType = FTypes.value(r);
    w.eq = wherepanelText(FgrdWhere, r, 1);
    w.ne = wherepanelText(FgrdWhere, r, 2);
    w.lower = wherepanelText(FgrdWhere, r, 3);
    w.upper = wherepanelText(FgrdWhere, r, 4);
    w.like = wherepanelText(FgrdWhere, r, 5);
    w.sort = wherepanelText(FgrdWhere, r, 6);
    rows.push_back(w);
  }
  return rows;
}

void TfraWherePanel::setWhereRows(const std::vector<ViewWhereRow>& rows) {
  // Rebuilds the grid from scratch and refills FTypes in the same order, so FTypes.value(r) always
  // describes row r.
  FgrdWhere->setRowCount(int(rows.size()));
  FTypes.clear();
  for (int r = 0; r < int(rows.size()); ++r) {
    const ViewWhereRow& w = rows[size_t(r)];
    FTypes << w.dataType;
    auto* name = wherepanelCell(w.column, false);
    name->setBackground(palette().button());
    FgrdWhere->setItem(r, 0, name);
    const QString cells[] = {w.eq, w.ne, w.lower, w.upper, w.like, w.sort};
    for (int c = 0; c < 6; ++c) FgrdWhere->setItem(r, c + 1, wherepanelCell(cells[c], true));
  }
}

void TfraWherePanel::SetColumns(const QStringList& names, const QStringList& types) {
  std::vector<ViewWhereRow> rows = ViewCarryConditions(whereRows(), names, types);
  if (kxOption.WhereAutoQuote) ViewAutoQuote(rows);
  setWhereRows(rows);
  // Walks backwards so removeAt does not skip entries; e.g. FShowFld [A,B,C] with names [A,C,D]
  // becomes [A,C]. If nothing is left, every column is shown.
  for (int i = int(FShowFld.size()) - 1; i >= 0; --i)
    if (!names.contains(FShowFld[i])) FShowFld.removeAt(i);
  if (FShowFld.isEmpty()) FShowFld = names;
}

void TfraWherePanel::LoadHistory(const QString& schema, const QString& name) {
  QStringList history;
  LoadWhereHistory(schema, name, history);
  FcmbWhere->addItems(history);
  FcmbWhere->setCurrentText(QString());
}

QString TfraWherePanel::GetDataSQL(const QString& schema, const QString& name) {
  // Bad row limit: warns, puts focus on the box and aborts before any SQL is built.
  if (!ViewRowLimitValid(FtxtRecord->text().trimmed())) {
    AppMessageBox(QStringLiteral("表示件数には1以上の整数を入力して下さい。"), ui::MB_ICONWARNING);
    FtxtRecord->setFocus();
    Abort();
  }
  std::vector<ViewWhereRow> rows = whereRows();
  if (kxOption.WhereAutoQuote) ViewAutoQuote(rows);
  const QString free = FcmbWhere->currentText();
  const QString sql = ViewDataSQL(schema, name, FShowFld, rows, free);
  // The rows go back into the grid so it shows them as auto-quoting and ViewDataSQL left them.
  setWhereRows(rows);
  if (!free.isEmpty()) {
    QStringList items;
    for (int i = 0; i < FcmbWhere->count(); ++i) items << FcmbWhere->itemText(i);
    // The free text moves to the front without duplicates; e.g. items [x,y,z] with free text y
    // become [y,x,z]. The combo keeps every item, but only the first 20 are saved.
    items.removeAll(free);
    items.prepend(free);
    FcmbWhere->clear();
    FcmbWhere->addItems(items);
    FcmbWhere->setCurrentIndex(0);
    SaveWhereHistory(schema, name, items.mid(0, 20));
  }
  if (FgrdWhere->rowCount() > 0) FgrdWhere->setCurrentCell(0, 1);
  return sql;
}

void TfraWherePanel::btnExecSQLClick(const QString& schema, const QString& name) {
  QApplication::clipboard()->setText(GetDataSQL(schema, name));
  AppMessageBox(QStringLiteral("指定した条件のSELECT文を、\r\nクリップボードに出力しました。"), ui::MB_ICONINFORMATION);
}

bool TfraWherePanel::SetBindParams(db::Query& q) {
  db::Params& ps = q.params();
  if (ps.count() == 0) {
    FgrdParam->setVisible(false);
    return true;
  }
  // A change means the grid was hidden, its row count differs from the parameter count, or a row's
  // name differs (that row's value is then cleared). Any change returns false, so on the first run
  // with :a,:b the user types values first and the next run with the same names binds them.
  bool changed = FgrdParam->isHidden();
  if (FgrdParam->rowCount() != ps.count()) {
    FgrdParam->setRowCount(ps.count());
    changed = true;
  }
  for (int r = 0; r < ps.count(); ++r) {
    if (wherepanelText(FgrdParam, r, 0) != ps[r].name()) {
      FgrdParam->setItem(r, 1, wherepanelCell(QString(), true));
      changed = true;
    }
    auto* name = wherepanelCell(ps[r].name(), false);
    name->setBackground(palette().button());
    FgrdParam->setItem(r, 0, name);
    if (!FgrdParam->item(r, 1)) FgrdParam->setItem(r, 1, wherepanelCell(QString(), true));
  }
  FgrdParam->setVisible(true);
  if (changed) {
    if (TfrmMain* m = frmMain()) m->SetStatusText(2, QStringLiteral("バインド変数値を入力して下さい。"));
    return false;
  }
  for (int r = 0; r < ps.count(); ++r) {
    const QString v = wherepanelText(FgrdParam, r, 1);
    // Each value is bound with a size of at least 255, or its length plus one for longer text;
    // e.g. a 300-character value gets 301.
    ps[r].setAsWideString(v, qMax(255, int(v.size()) + 1));
  }
  return true;
}

}  // namespace kx::objeditors
