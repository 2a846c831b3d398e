/*
 * Shows a table's rows with optional filters: a per-column condition grid, a free WHERE text with
 * per-table history, a row limit and a bind-value grid, above a result frame. Run builds the
 * statement through TabDataSelect from a snapshot of these inputs, points the result query at the
 * owner's connection, prepares it, binds values and opens it; the SQL button builds the same
 * statement without ROWID for the clipboard. SetTable must come first, since the schema, table and
 * columns it stores feed every statement and the history.
 */
#include "editors/tables/tabdatapage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {
// Headers of the seven condition-grid columns; TabDataSelect reads column 0 as the column name, 1
// as equal, 2 as not equal, 3 as lower bound, 4 as upper bound, 5 as LIKE and 6 as sort order.
const char* const kTabDataWhereTitles[] = {"項目名", "＝(一致)", "＜＞(不一致)", "≦(下限値)", "≧(上限値)", "LIKE(部分一致)", "ソート順序"};

QToolButton* tabDataButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  return b;
}
}  // namespace

TfraTabData::TfraTabData(TfrmObject* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {
  setObjectName(QStringLiteral("tabData"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  FbtnExec = tabDataButton(this, "btnExec", QStringLiteral("表示"), QStringLiteral("データを表示"));
  FbtnWhere = tabDataButton(this, "btnWhere", QStringLiteral("条件"), QStringLiteral("抽出条件・ソート順設定"));
  FbtnWhere->setCheckable(true);
  FbtnGrdWhereClear =
      tabDataButton(this, "btnGrdWhereClear", QStringLiteral("クリア"), QStringLiteral("抽出条件・ソート順設定クリア"));
  FbtnExecSQL = tabDataButton(this, "btnExecSQL", QStringLiteral("SQL"),
                              QStringLiteral("指定した条件のSELECT文をクリップボードに出力"));
  for (QToolButton* b : {FbtnExec, FbtnWhere, FbtnGrdWhereClear, FbtnExecSQL}) bar->addWidget(b);
  bar->addWidget(new QLabel(QStringLiteral("WHERE"), this));
  FcmbWhere = new QComboBox(this);
  FcmbWhere->setObjectName(QStringLiteral("cmbWhere"));
  FcmbWhere->setEditable(true);
  // The combo never adds typed text itself; rememberCondition rebuilds its list after a condition
  // is used.
  FcmbWhere->setInsertPolicy(QComboBox::NoInsert);
  bar->addWidget(FcmbWhere, 1);
  bar->addWidget(new QLabel(QStringLiteral("表示件数"), this));
  FtxtRecord = new QLineEdit(this);
  FtxtRecord->setObjectName(QStringLiteral("txtRecord"));
  // Nine digits keep any accepted number within the 32-bit int range that toInt parses into.
  FtxtRecord->setMaxLength(9);
  FtxtRecord->setMaximumWidth(80);
  bar->addWidget(FtxtRecord);
  v->addLayout(bar);

  auto* split = new QSplitter(Qt::Vertical, this);
  auto* wherePane = new QSplitter(Qt::Horizontal, split);
  FgrdWhere = new QTableWidget(0, 7, wherePane);
  FgrdWhere->setObjectName(QStringLiteral("grdWhere"));
  QStringList titles;
  for (const char* t : kTabDataWhereTitles) titles << QString::fromUtf8(t);
  FgrdWhere->setHorizontalHeaderLabels(titles);
  FgrdWhere->verticalHeader()->setVisible(false);
  FgrdParam = new QTableWidget(0, 2, wherePane);
  FgrdParam->setObjectName(QStringLiteral("grdParam"));
  FgrdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
  FgrdParam->verticalHeader()->setVisible(false);
  // The bind-value grid stays hidden until BindParams finds parameters in the prepared query.
  FgrdParam->setVisible(false);
  FfraData = new TfraData(split, this);
  FfraData->setObjectName(QStringLiteral("fraData"));
  split->addWidget(wherePane);
  split->addWidget(FfraData);
  v->addWidget(split, 1);
  // The condition grid and its clear and SQL buttons appear only while the condition button is
  // checked.
  for (QWidget* w : {static_cast<QWidget*>(FgrdWhere), static_cast<QWidget*>(FbtnGrdWhereClear),
                     static_cast<QWidget*>(FbtnExecSQL)})
    w->setVisible(false);

  // Run is reached from the show button and from Enter in the free condition or the row-limit
  // field.
  connect(FbtnExec, &QToolButton::clicked, this, [this] { ui::guarded([this] { Run(); }); });
  connect(FbtnWhere, &QToolButton::clicked, this, [this] { btnWhereClick(); });
  connect(FbtnGrdWhereClear, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnGrdWhereClearClick(); }); });
  connect(FbtnExecSQL, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExecSQLClick(); }); });
  connect(FcmbWhere->lineEdit(), &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Run(); }); });
  connect(FtxtRecord, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { Run(); }); });
}

TfraTabData::~TfraTabData() = default;

// Zero when there is no owner form.
int TfraTabData::HostDBVer() const { return FOwner ? FOwner->DBVer() : 0; }
QString TfraTabData::RowLimitText() const { return FtxtRecord->text(); }

// Case-insensitive lookup; an unknown column gives an empty type.
QString TfraTabData::ColumnDataType(const QString& column) const {
  for (const tables::TabDataColumn& c : FColumns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.type;
  return QString();
}

void TfraTabData::SetTable(const QString& schema, const QString& table, const QList<tables::TabDataColumn>& columns) {
  // Condition cells survive only when the same schema and table are set again; they are keyed by
  // column name text, so a renamed column starts empty.
  const bool same = schema == FSchema && table == FTable;
  FSchema = schema;
  FTable = table;
  FColumns = columns;
  QHash<QString, QStringList> kept;
  for (int r = 0; r < FgrdWhere->rowCount(); ++r) {
    QStringList cells;
    for (int c = 1; c < 7; ++c) cells << (FgrdWhere->item(r, c) ? FgrdWhere->item(r, c)->text() : QString());
    if (FgrdWhere->item(r, 0)) kept.insert(FgrdWhere->item(r, 0)->text(), cells);
  }
  FgrdWhere->setRowCount(int(columns.size()));
  for (int r = 0; r < columns.size(); ++r) {
    auto* name = new QTableWidgetItem(columns[r].name);
    // Name cells are read-only and painted like buttons to set them apart from editable condition
    // cells.
    name->setFlags(Qt::ItemIsEnabled);
    name->setBackground(palette().button());
    FgrdWhere->setItem(r, 0, name);
    const QStringList cells = same ? kept.value(columns[r].name) : QStringList();
    for (int c = 1; c < 7; ++c) FgrdWhere->setItem(r, c, new QTableWidgetItem(cells.value(c - 1)));
  }
  // The user's own column choice is kept only for the same table; otherwise all columns are shown
  // and the choice flag is cleared.
  if (!FShowChosen || !same) {
    FShowChosen = false;
    FShowFld.clear();
    for (const tables::TabDataColumn& c : columns) FShowFld << c.name;
  }
  // History is reloaded and the free condition emptied only when the table changes.
  if (!same) {
    QStringList history;
    LoadWhereHistory(schema, table, history);
    FcmbWhere->clear();
    FcmbWhere->addItems(history);
    FcmbWhere->setCurrentText(QString());
  }
}

void TfraTabData::SetShowFields(const QStringList& fields) {
  FShowFld = fields;
  FShowChosen = true;
}

// Copies every condition-grid cell, absent items as empty text, together with the options and
// owner version that decide the column expressions.
tables::TabDataInput TfraTabData::input() const {
  tables::TabDataInput in;
  in.schema = FSchema;
  in.table = FTable;
  in.showFields = FShowFld;
  in.columns = FColumns;
  for (int r = 0; r < FgrdWhere->rowCount(); ++r) {
    tables::TabDataWhereRow row;
    for (int c = 0; c < 7; ++c) row.cells[c] = FgrdWhere->item(r, c) ? FgrdWhere->item(r, c)->text() : QString();
    in.where << row;
  }
  in.freeWhere = FcmbWhere->currentText();
  in.whereCopy = WhereCopy;
  in.dateFormat = kxOption.DateFormat;
  in.clobToChar = kxOption.CLOB_TO_CHAR;
  in.dbVerEx = FOwner ? FOwner->DBVerEx() : 0;
  return in;
}

// TabDataSelect renumbers the sort cells in its input; this copies column 6 back so the grid shows
// the new order, e.g. sort cells 5 and 2 read back as 2 and 1.
void TfraTabData::writeBackSortCells(const tables::TabDataInput& in) {
  for (int r = 0; r < in.where.size() && r < FgrdWhere->rowCount(); ++r)
    if (FgrdWhere->item(r, 6)) FgrdWhere->item(r, 6)->setText(in.where[r].cells[6]);
}

void TfraTabData::rememberCondition(const QString& text) {
  QStringList history;
  for (int i = 0; i < FcmbWhere->count(); ++i) history << FcmbWhere->itemText(i);
  history = tables::TabDataHistory(history, text);
  // Signals are blocked so rebuilding the list fires no text-change handlers; the new condition
  // ends up first and selected, and the list is saved for this schema and table.
  FcmbWhere->blockSignals(true);
  FcmbWhere->clear();
  FcmbWhere->addItems(history);
  FcmbWhere->setCurrentIndex(0);
  FcmbWhere->blockSignals(false);
  SaveWhereHistory(FSchema, FTable, history);
}

QString TfraTabData::GetSelectSQL() {
  // The row limit is checked before anything is built, so an invalid limit changes neither history
  // nor sort cells.
  if (!tables::TabDataRowLimitValid(FtxtRecord->text())) {
    AppMessageBox(QStringLiteral("表示件数には1以上の整数を入力して下さい。"), ui::MB_ICONWARNING);
    FtxtRecord->setFocus();
    Abort();
  }
  tables::TabDataInput in = input();
  const QString sql = tables::TabDataSelect(in);
  // Only a non-empty free condition enters the history.
  if (!in.freeWhere.isEmpty()) rememberCondition(in.freeWhere);
  writeBackSortCells(in);
  return sql;
}

void TfraTabData::BindParams() {
  // Parameters come from the query prepared in Run, so this must follow Prepare and precede Open.
  db::Params& params = FfraData->qryData->params();
  const int n = params.count();
  if (n == 0) {
    FgrdParam->setVisible(false);
    return;
  }
  bool missing = false;
  // A hidden grid means the user has not yet seen the variables, so values count as missing.
  if (!FgrdParam->isVisible() && !FgrdParam->isVisibleTo(this)) missing = true;
  if (FgrdParam->rowCount() != n) {
    FgrdParam->setRowCount(n);
    missing = true;
  }
  for (int r = 0; r < n; ++r) {
    const QString name = params[r].name();
    QTableWidgetItem* it = FgrdParam->item(r, 0);
    // A changed variable name at a row replaces both cells, dropping the value typed for the old
    // name.
    if (!it || it->text() != name) {
      auto* ni = new QTableWidgetItem(name);
      ni->setFlags(Qt::ItemIsEnabled);
      ni->setBackground(palette().button());
      FgrdParam->setItem(r, 0, ni);
      FgrdParam->setItem(r, 1, new QTableWidgetItem(QString()));
      missing = true;
    }
    if (!FgrdParam->item(r, 1)) FgrdParam->setItem(r, 1, new QTableWidgetItem(QString()));
  }
  FgrdParam->setVisible(true);
  // After showing the grid with missing values, the status bar asks for them and Abort is called
  // instead of binding.
  if (missing) {
    if (TfrmMain* m = frmMain()) m->SetStatusText(2, QStringLiteral("バインド変数値を入力して下さい。"));
    Abort();
  }
  for (int r = 0; r < n; ++r) {
    const QString value = FgrdParam->item(r, 1)->text();
    params[r].setParamType(db::ParamType::ptInputOutput);
    // Each value is bound as an input-output wide string sized at least 255; e.g. a 300-character
    // value gets size 301.
    params[r].setSize(std::max<int>(255, int(value.size()) + 1));
    params[r].setAsWideString(value, std::max<int>(255, int(value.size()) + 1));
  }
}

void TfraTabData::Run() {
  // The row-limit check inside GetSelectSQL runs before the connection is set or the query
  // prepared.
  FfraData->SetTableName(FSchema + QStringLiteral(".") + FTable);
  FfraData->SetSQL(GetSelectSQL());
  if (FOwner) FfraData->qryData->setConnection(&FOwner->dbsMain());
  FfraData->Prepare();
  BindParams();
  FfraData->Open();
}

void TfraTabData::btnExecSQLClick() {
  // WhereCopy makes TabDataSelect leave out ROWID; the Reset guard clears it on any exit from this
  // method.
  WhereCopy = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{WhereCopy};
  const QString sql = GetSelectSQL();
  QApplication::clipboard()->setText(sql);
  AppMessageBox(QStringLiteral("指定した条件のSELECT文を、\r\nクリップボードに出力しました。"), ui::MB_ICONINFORMATION);
}

void TfraTabData::btnGrdWhereClearClick() {
  if (AppMessageBox(QStringLiteral("抽出条件・ソート順をクリアしますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES)
    return;
  // Column 0, the column names, is left as is.
  for (int r = 0; r < FgrdWhere->rowCount(); ++r)
    for (int c = 1; c < 7; ++c)
      if (FgrdWhere->item(r, c)) FgrdWhere->item(r, c)->setText(QString());
}

void TfraTabData::btnWhereClick() {
  // Visibility follows the button's checked state after the click.
  const bool on = FbtnWhere->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FgrdWhere), static_cast<QWidget*>(FbtnGrdWhereClear),
                     static_cast<QWidget*>(FbtnExecSQL)})
    w->setVisible(on);
}

}  // namespace kx
