// The In-Memory frame over its widget-free clause model, and the dialog of
// one partition or subpartition.
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/imestimate.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/storagecells.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

// The same none marker the model uses; frame code compares combo texts and cell texts against it.
const QString kInMemFrNone = QStringLiteral("未指定");

// Turns UTF-8 literals into a list for the combo items.
QStringList InMemFrList(std::initializer_list<const char*> items) {
  QStringList l;
  for (const char* i : items) l << QString::fromUtf8(i);
  return l;
}

}  // namespace

// Private state of the frame: the widgets, the model m that Sync refreshes from them, and
// callbacks the host sets to supply columns, names and the source-page state.
struct TfraInMemory::Impl {
  TfraInMemory* self = nullptr;
  TkxForm* host = nullptr;
  InMemoryClauseModel m;
  // True until ShowData or SetSave runs. While it is true, SetScreenCtrl hides both the column
  // controls and the privilege label.
  bool notLoaded = true;  // L_bSave
  // Raised while InitTableCombos refills the lists and restored afterwards.
  bool loading = false;
  // GetSource asks this to choose which warning text to show.
  std::function<bool()> sourcePageActive;
  // For tables, supplies the editor's column rows in the order name, type, length, not-null,
  // default, comment; it feeds both the grid and Check.
  std::function<QList<QStringList>()> columnSource;
  // For a new object, GetSource lets this overwrite the schema and the object name before writing.
  std::function<void(QString&, QString&)> nameSource;
  // Choices for the column compression cell and the bulk combo; the index in OnSelectListItems
  // refers into this list.
  QStringList colCompList;

  QGroupBox *grpTable = nullptr, *grpColumn = nullptr, *grpSize = nullptr;
  TkxCheckBox *chkTBLUse = nullptr, *chkCOLUse = nullptr;
  TkxComboBox *cmbTBLComp = nullptr, *cmbTBLPriority = nullptr, *cmbTBLDistribute = nullptr,
              *cmbTBLDuplicate = nullptr, *cmbAllComp = nullptr;
  QPushButton *btnAllSelect = nullptr, *btnAllRelease = nullptr, *btnAllComp = nullptr, *btnCalcSize = nullptr;
  TkxNumEdit *txtDataLen = nullptr, *txtRecCnt = nullptr;
  QLabel *lblImSize = nullptr, *lblGrant = nullptr;
  TkxStringGrid* grdColumn = nullptr;
  QWidget* pnlColumn = nullptr;

  TfrmObject* Owner() const { return host ? host->OwnerForm() : nullptr; }
  // Uses the same threshold as the model's Active, but reads the owner form's version when there
  // is one.
  bool Active() const { return Owner() ? Owner()->DBVerEx() >= 12010002 : m.dbVerEx >= 12010002; }
  // Only tables and materialized views have column-level settings and a size estimate.
  bool ColumnObject() const { return m.objType == TObjectType::TABLE || m.objType == TObjectType::MVIEW; }
  void Modified() {
    if (host) host->SetModified(true);
  }
  void Build();
  void InitTableCombos();
  void LoadColumnGrid();
  bool CanReadImColumnLevel();
  void SetScreenCtrl();
  void Sync();
  // A text that is not in the list, such as an unexpected database value, falls back to item 0,
  // the none marker.
  void SelectText(TkxComboBox* c, const QString& t) {
    const int i = c->findText(t);
    c->setCurrentIndex(i >= 0 ? i : 0);
  }
};

void TfraInMemory::Impl::Build() {
  QFont f(QStringLiteral("ＭＳ ゴシック"));
  f.setPixelSize(13);
  self->setFont(f);
  auto* v = new QVBoxLayout(self);
  // The switches are parented to the frame, outside their group boxes, so disabling a group never
  // disables its own switch.
  grpTable = new QGroupBox(QStringLiteral("　"), self);
  grpTable->setObjectName(QStringLiteral("grpTable"));
  grpTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* tv = new QGridLayout(grpTable);
  chkTBLUse = new TkxCheckBox(QStringLiteral("【IM列ストア】表単位"), self);
  chkTBLUse->setObjectName(QStringLiteral("chkTBLUse"));
  auto combo = [&](const char* name) {
    auto* c = new TkxComboBox(grpTable);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(150);
    c->setMaxVisibleItems(20);
    return c;
  };
  cmbTBLComp = combo("cmbTBLComp");
  cmbTBLPriority = combo("cmbTBLPriority");
  cmbTBLDistribute = combo("cmbTBLDistribute");
  cmbTBLDuplicate = combo("cmbTBLDuplicate");
  tv->addWidget(new QLabel(QStringLiteral("圧縮方法"), grpTable), 0, 0);
  tv->addWidget(cmbTBLComp, 0, 1);
  tv->addWidget(new QLabel(QStringLiteral("優先度"), grpTable), 1, 0);
  tv->addWidget(cmbTBLPriority, 1, 1);
  tv->addWidget(new QLabel(QStringLiteral("DISTRIBUTE句"), grpTable), 0, 2);
  tv->addWidget(cmbTBLDistribute, 0, 3);
  tv->addWidget(new QLabel(QStringLiteral("DUPLICATE句"), grpTable), 1, 2);
  tv->addWidget(cmbTBLDuplicate, 1, 3);
  // Size-estimate inputs: a data length percentage and a row count, 40 and 10000 by default;
  // ShowData overwrites them from the registry.
  grpSize = new QGroupBox(QStringLiteral("ステータス"), grpTable);
  grpSize->setObjectName(QStringLiteral("grpSize"));
  auto* sv = new QHBoxLayout(grpSize);
  txtDataLen = new TkxNumEdit(grpSize);
  txtDataLen->setObjectName(QStringLiteral("txtDataLen"));
  txtDataLen->setMaximumWidth(50);
  txtDataLen->setText(QStringLiteral("40"));
  txtRecCnt = new TkxNumEdit(grpSize);
  txtRecCnt->setObjectName(QStringLiteral("txtRecCnt"));
  txtRecCnt->setMaximumWidth(90);
  txtRecCnt->setText(QStringLiteral("10000"));
  btnCalcSize = new QPushButton(QStringLiteral("見積"), grpSize);
  btnCalcSize->setObjectName(QStringLiteral("btnCalcSize"));
  lblImSize = new QLabel(grpSize);
  lblImSize->setObjectName(QStringLiteral("lblImSize"));
  sv->addWidget(new QLabel(QStringLiteral("データ長%"), grpSize));
  sv->addWidget(txtDataLen);
  sv->addWidget(new QLabel(QStringLiteral("件数"), grpSize));
  sv->addWidget(txtRecCnt);
  sv->addWidget(btnCalcSize);
  sv->addWidget(lblImSize, 1);
  // Spans both combo rows in grid column 4, which takes the spare width.
  tv->addWidget(grpSize, 0, 4, 2, 1);
  tv->setColumnStretch(4, 1);
  v->addWidget(chkTBLUse);
  v->addWidget(grpTable);

  grpColumn = new QGroupBox(QStringLiteral("　"), self);
  grpColumn->setObjectName(QStringLiteral("grpColumn"));
  auto* cv = new QHBoxLayout(grpColumn);
  chkCOLUse = new TkxCheckBox(QStringLiteral("【IM列ストア】列単位"), self);
  chkCOLUse->setObjectName(QStringLiteral("chkCOLUse"));
  btnAllSelect = new QPushButton(QStringLiteral("全選択"), grpColumn);
  btnAllSelect->setObjectName(QStringLiteral("btnAllSelect"));
  btnAllSelect->setToolTip(QStringLiteral("[使用]列を全て選択"));
  btnAllRelease = new QPushButton(QStringLiteral("全解除"), grpColumn);
  btnAllRelease->setObjectName(QStringLiteral("btnAllRelease"));
  btnAllRelease->setToolTip(QStringLiteral("[使用]列を全て解除"));
  cmbAllComp = new TkxComboBox(grpColumn);
  cmbAllComp->setObjectName(QStringLiteral("cmbAllComp"));
  btnAllComp = new QPushButton(QStringLiteral("一括適用"), grpColumn);
  btnAllComp->setObjectName(QStringLiteral("btnAllComp"));
  btnAllComp->setToolTip(QStringLiteral("全[圧縮]列に適用"));
  cv->addWidget(btnAllSelect);
  cv->addWidget(btnAllRelease);
  cv->addWidget(new QLabel(QStringLiteral("圧縮方法"), grpColumn));
  cv->addWidget(cmbAllComp);
  cv->addWidget(btnAllComp);
  cv->addStretch();
  v->addWidget(chkCOLUse);
  v->addWidget(grpColumn);
  pnlColumn = new QWidget(self);
  pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
  auto* pv = new QVBoxLayout(pnlColumn);
  pv->setContentsMargins(0, 0, 0, 0);
  grdColumn = new TkxStringGrid(pnlColumn);
  grdColumn->setObjectName(QStringLiteral("grdColumn"));
  // Data rows start at 1 everywhere in this file; row 0 holds the header.
  grdColumn->SetColCount(imcColCount);
  grdColumn->SetHeader({QStringLiteral("使用"), QStringLiteral("項目名"), QStringLiteral("圧縮方法（個別）"),
                        QStringLiteral("型"), QStringLiteral("長さ"), QStringLiteral("必須"), QStringLiteral("省略時値"),
                        QStringLiteral("コメント")});
  // Widths for the first seven columns; the last column (comment) stretches.
  const int widths[] = {60, 150, 133, 99, 102, 58, 103};
  for (int i = 0; i < 7; ++i) grdColumn->setColumnWidth(i, widths[i]);
  grdColumn->horizontalHeader()->setStretchLastSection(true);
  grdColumn->SetEditStyles(imcUse, geCheckBox);
  grdColumn->SetEditStyles(imcComp, gePickList);
  grdColumn->SetEditStyles(imcNotNull, geViewCheckBox);
  grdColumn->SetGridMode(geAccess);
  pv->addWidget(grdColumn);
  lblGrant = new QLabel(QStringLiteral("※【IM列ストア】列単位 は権限が不足している為、表示する事が出来ません。"), self);
  lblGrant->setObjectName(QStringLiteral("lblGrant"));
  lblGrant->setVisible(false);
  v->addWidget(lblGrant);
  v->addWidget(pnlColumn, 1);
  v->addStretch(0);

  // Turning table level off also clears column level, since GetSource writes column clauses only
  // when both switches are on.
  QObject::connect(chkTBLUse, &QCheckBox::toggled, self, [this](bool on) {
    if (!on && chkCOLUse->isChecked()) chkCOLUse->setChecked(false);
    Modified();
    SetScreenCtrl();
  });
  QObject::connect(chkCOLUse, &QCheckBox::toggled, self, [this] {
    Modified();
    SetScreenCtrl();
  });
  // activated fires only on a user's choice, so SelectText calls in ShowData do not mark the form
  // modified.
  for (TkxComboBox* c : {cmbTBLComp, cmbTBLPriority, cmbTBLDistribute, cmbTBLDuplicate})
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), self, [this] { Modified(); });
  grdColumn->OnGetPickListitems = [this](int col, int, QStringList& items) {
    if (col == imcComp) items = colCompList;
  };
  // Only the Use cell, and the compression cell of a named row, can be edited.
  grdColumn->OnSelectCell = [this](TkxStringGrid* g, int col, int row) {
    g->SetCanEdit((col == imcComp && !g->Cells(imcName, row).trimmed().isEmpty()) || col == imcUse);
  };
  // Keeps Use in step with the chosen compression: NO INMEMORY clears it and any other choice sets
  // it.
  grdColumn->OnSelectListItems = [this](TkxStringGrid* g, int col, int row, int index) {
    if (col != imcComp || index < 0 || index >= colCompList.size()) return;
    g->SetCells(imcUse, row, colCompList[index] == u"NO INMEMORY" ? QString() : QStringLiteral("1"));
  };
  // Clearing Use sets the compression to NO INMEMORY, and setting Use on a NO INMEMORY row gives
  // FOR QUERY LOW. Modified is raised only when the cell differs from its saved value.
  grdColumn->OnSetEditText = [this](TkxStringGrid* g, int col, int row, const QString& value) {
    if (col == imcUse && row >= 1 && row < g->RowCount()) {
      if (value.trimmed().isEmpty())
        g->SetCells(imcComp, row, QStringLiteral("NO INMEMORY"));
      else if (g->Cells(imcComp, row) == u"NO INMEMORY")
        g->SetCells(imcComp, row, QStringLiteral("FOR QUERY LOW"));
    }
    if (g->GetIsChangedCell(col, row)) Modified();
  };
  // Only rows whose Use is empty change. The bulk combo's choice wins; at the none marker the
  // table's compression is used instead, except that none, BASIC, NULL and FOR CAPACITY QUERY fall
  // back to FOR QUERY LOW. Example: with the table at FOR DML, each newly selected row gets FOR
  // DML.
  QObject::connect(btnAllSelect, &QPushButton::clicked, self, [this] {
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
      if (!grdColumn->Cells(imcUse, r).isEmpty()) continue;
      grdColumn->SetCells(imcUse, r, QStringLiteral("1"));
      QString comp = cmbAllComp->currentText();
      if (comp == kInMemFrNone) {
        const QString t = cmbTBLComp->currentText();
        comp = (t == kInMemFrNone || t == u"BASIC" || t == u"NULL" || t == u"FOR CAPACITY QUERY")
                   ? QStringLiteral("FOR QUERY LOW")
                   : t;
      }
      grdColumn->SetCells(imcComp, r, comp);
    }
    Modified();
  });
  // Excludes every row: Use is cleared and the compression becomes NO INMEMORY.
  QObject::connect(btnAllRelease, &QPushButton::clicked, self, [this] {
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
      grdColumn->SetCells(imcUse, r, QString());
      grdColumn->SetCells(imcComp, r, QStringLiteral("NO INMEMORY"));
    }
    Modified();
  });
  // Applies the bulk choice to every row, the none marker included; Use is cleared only for NO
  // INMEMORY.
  QObject::connect(btnAllComp, &QPushButton::clicked, self, [this] {
    const QString comp = cmbAllComp->currentText();
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
      grdColumn->SetCells(imcUse, r, comp == u"NO INMEMORY" ? QString() : QStringLiteral("1"));
      grdColumn->SetCells(imcComp, r, comp);
    }
    Modified();
  });
  // Collects the named rows into the estimate input and shows the result or its error text. It
  // then stores the two inputs in the registry for the next ShowData.
  QObject::connect(btnCalcSize, &QPushButton::clicked, self, [this] {
    ImEstimateInput in;
    in.columnLevel = chkCOLUse->isChecked();
    in.tableComp = cmbTBLComp->currentText();
    in.recCount = txtRecCnt->text();
    // A non-numeric percentage becomes 0 through toLongLong.
    in.dataPercent = txtDataLen->text().toLongLong();
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
      if (grdColumn->Cells(imcName, r).trimmed().isEmpty()) continue;
      in.columns << ImEstimateColumn{!grdColumn->Cells(imcUse, r).isEmpty(), grdColumn->Cells(imcComp, r),
                                     grdColumn->Cells(imcType, r), grdColumn->Cells(imcLength, r)};
    }
    const ImEstimateResult res = ImCalcSize(in);
    lblImSize->setText(res.ok ? res.text : res.message);
    TkxRegistry& reg = SharedRegistry();
    if (reg.OpenKey(kProductKey + QStringLiteral("\\GUI\\InMEM"), true)) {
      reg.WriteInteger(QStringLiteral("DataLen"), txtDataLen->ValueInt());
      reg.WriteInteger(QStringLiteral("RecCnt"), txtRecCnt->ValueInt());
      reg.CloseKey();
    }
  });
  // The lists must be filled before SetScreenCtrl runs and before the constructor's Sync reads the
  // combo texts.
  InitTableCombos();
  SetScreenCtrl();
}

// Clears the switch and refills each list with the none marker as item 0, then saves that state so
// the refilled combos start out unchanged.
void TfraInMemory::Impl::InitTableCombos() {
  const bool old = loading;
  loading = true;
  chkTBLUse->setChecked(false);
  cmbTBLComp->clear();
  cmbTBLComp->addItems(InMemFrList({"未指定", "BASIC", "NO MEMCOMPRESS", "FOR DML", "FOR QUERY LOW", "FOR QUERY HIGH",
                                    "FOR CAPACITY LOW", "FOR CAPACITY HIGH", "FOR CAPACITY QUERY", "NULL"}));
  cmbTBLPriority->clear();
  cmbTBLPriority->addItems(InMemFrList({"未指定", "LOW", "MEDIUM", "HIGH", "CRITICAL", "NONE", "NULL"}));
  cmbTBLDistribute->clear();
  cmbTBLDistribute->addItems(InMemFrList(
      {"未指定", "AUTO", "BY ROWID RANGE", "BY PARTITION", "BY SUBPARTITION", "DUPLICATE", "NONE", "NULL"}));
  cmbTBLDuplicate->clear();
  cmbTBLDuplicate->addItems(InMemFrList({"未指定", "NO DUPLICATE", "DUPLICATE", "DUPLICATE ALL"}));
  for (TkxComboBox* c : {cmbTBLComp, cmbTBLPriority, cmbTBLDistribute, cmbTBLDuplicate}) {
    c->setCurrentIndex(0);
    c->Save();
  }
  // The column list lacks BASIC, NULL and FOR CAPACITY QUERY, which the table list offers.
  colCompList = InMemFrList({"未指定", "NO MEMCOMPRESS", "FOR DML", "FOR QUERY LOW", "FOR QUERY HIGH",
                             "FOR CAPACITY LOW", "FOR CAPACITY HIGH"});
  cmbAllComp->clear();
  cmbAllComp->addItems(colCompList);
  cmbAllComp->setCurrentIndex(0);
  loading = old;
}

void TfraInMemory::Impl::LoadColumnGrid() {
  grdColumn->Clear();
  // Blanks row 1 so a grid with no columns still shows one empty data row.
  for (int c = 0; c < imcColCount; ++c) grdColumn->SetCells(c, 1, QString());
  QList<QStringList> rows;
  // Tables take their columns from the host callback and an existing materialized view reads
  // ALL_TAB_COLS; any other case leaves the rows empty.
  if (m.objType == TObjectType::TABLE && columnSource) {
    rows = columnSource();
  } else if (m.objType == TObjectType::MVIEW && !m.newObj && Owner()) {
    db::Query lenSem(&Owner()->dbsMain());
    // Length semantics are read first so GetColumnSizeText can render character lengths.
    const QString sem = GetNLSLengthSemantics(lenSem);
    db::Query q(&Owner()->dbsMain());
    q.options().paramCreate = true;
    q.setSQL(QStringLiteral(
        "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
        "DECODE(A.NULLABLE, 'Y', '', '1'), A.DATA_DEFAULT, B.COMMENTS, A.CHAR_LENGTH, A.CHAR_USED, A.VIRTUAL_COLUMN "
        "FROM ALL_TAB_COLS A LEFT JOIN ALL_COL_COMMENTS B ON A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME "
        "AND A.COLUMN_NAME = B.COLUMN_NAME WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
        "AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(m.schema);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(m.objName);
    q.open();
    while (!q.eof()) {
      const QString owner = q.field(2).asString().trimmed();
      // A virtual column shows VIRTUAL as its type; otherwise a non-empty type owner is quoted and
      // put before the type name.
      const QString type = q.field(11).asString() == u"YES"
                               ? QStringLiteral("VIRTUAL")
                               : (owner.isEmpty() ? QString() : QuoteName(owner) + QChar('.')) + q.field(1).asString();
      rows << QStringList{q.field(0).asString(),
                          type,
                          GetColumnSizeText(type, q.field(3).value(), q.field(4).value(), q.field(5).value(),
                                            q.field(9).value(), q.field(10).asString(), sem),
                          q.field(6).asString(),
                          q.field(7).asString(),
                          q.field(8).asString()};
      q.next();
    }
    q.close();
  }
  // Keeps at least two rows, the header and one data row. Example: 3 columns give 4 rows.
  grdColumn->SetRowCount(qMax(2, static_cast<int>(rows.size()) + 1));
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList& r = rows[i];
    // Every loaded column starts in use with the none marker, and ShowData overlays the database
    // settings afterwards.
    grdColumn->SetCells(imcUse, i + 1, QStringLiteral("1"));
    grdColumn->SetCells(imcName, i + 1, r.value(0));
    grdColumn->SetCells(imcComp, i + 1, kInMemFrNone);
    grdColumn->SetCells(imcType, i + 1, r.value(1));
    grdColumn->SetCells(imcLength, i + 1, r.value(2));
    grdColumn->SetCells(imcNotNull, i + 1, r.value(3));
    grdColumn->SetCells(imcDefault, i + 1, r.value(4));
    grdColumn->SetCells(imcComment, i + 1, r.value(5));
  }
  grdColumn->SetCurrent(0, 1);
  // Saved so that loading alone does not count as a change.
  grdColumn->Save();
}

// Probes the column-level view by opening and closing the query, and any exception counts as no
// access. It runs a query on every call, and SetScreenCtrl calls it on every refresh.
bool TfraInMemory::Impl::CanReadImColumnLevel() {
  if (!Owner()) return false;
  try {
    db::Query q(&Owner()->dbsMain());
    q.options().paramCreate = true;
    q.setSQL(QStringLiteral("SELECT COLUMN_NAME AS COLNM, INMEMORY_COMPRESSION AS COLCOMP FROM V$IM_COLUMN_LEVEL "
                            "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(m.schema);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(m.objName);
    q.open();
    q.close();
    return true;
  } catch (...) {
    return false;
  }
}

void TfraInMemory::Impl::SetScreenCtrl() {
  const bool colObj = ColumnObject();
  const bool tblOn = chkTBLUse->isChecked();
  grpSize->setVisible(colObj);
  // The table-level controls follow the table switch.
  for (QWidget* w : std::initializer_list<QWidget*>{grpTable, cmbTBLComp, cmbTBLPriority, cmbTBLDistribute,
                                                    cmbTBLDuplicate, txtDataLen, txtRecCnt, btnCalcSize})
    w->setEnabled(tblOn);
  if (tblOn) {
    // Column level can be enabled only for an existing table or view; in any other case it is
    // forced off.
    const bool existingColObj = colObj && !m.newObj;
    chkCOLUse->setEnabled(existingColObj);
    if (!existingColObj && chkCOLUse->isChecked()) chkCOLUse->setChecked(false);
  } else {
    chkCOLUse->setEnabled(false);
  }
  // Column controls appear only once the frame is loaded, has an owner form and can read the
  // column-level view. An eligible object without that access shows lblGrant instead.
  const bool showCols = colObj && !m.newObj && !notLoaded && Owner() && CanReadImColumnLevel();
  chkCOLUse->setVisible(showCols);
  grpColumn->setVisible(showCols);
  pnlColumn->setVisible(showCols);
  lblGrant->setVisible(colObj && !m.newObj && !notLoaded && Owner() && !showCols);
  // Read after the possible unchecking above.
  const bool colOn = chkCOLUse->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{grpColumn, btnAllSelect, btnAllRelease, cmbAllComp, btnAllComp,
                                                    grdColumn})
    w->setEnabled(colOn);
}

// Copies the widget state into the model and leaves the model's saved values alone, so IsChange
// still compares against the last m.Save. The grid is copied from row 1, so model row r is grid
// row r + 1.
void TfraInMemory::Impl::Sync() {
  if (Owner()) m.dbVerEx = Owner()->DBVerEx();
  if (host) m.useLowerName = host->UseLowerName();
  m.chkTBLUse.checked = chkTBLUse->isChecked();
  m.chkCOLUse.checked = chkCOLUse->isChecked();
  m.cmbTBLComp.text = cmbTBLComp->currentText();
  m.cmbTBLPriority.text = cmbTBLPriority->currentText();
  m.cmbTBLDistribute.text = cmbTBLDistribute->currentText();
  m.cmbTBLDuplicate.text = cmbTBLDuplicate->currentText();
  m.grdColumn.rows.clear();
  for (int r = 1; r < grdColumn->RowCount(); ++r) {
    StorageGridRow row;
    for (int c = 0; c < imcColCount; ++c) row.cells << grdColumn->Cells(c, r);
    m.grdColumn.rows << row;
  }
}

// Build, then Sync and Save, so the model's saved state matches the freshly built widgets.
TfraInMemory::TfraInMemory(TkxForm* host, QWidget* parent) : QWidget(parent ? parent : host), d(new Impl) {
  d->self = this;
  d->host = host;
  setObjectName(QStringLiteral("fraInMemory"));
  d->Build();
  d->Sync();
  d->m.Save();
}

TfraInMemory::~TfraInMemory() = default;

void TfraInMemory::ShowData(TObjectType type, const QString& schema, const QString& objName, const QString& ptName,
                            const QString& subPtName, const GTIMPTInf& imInf, bool newObj) {
  Impl& x = *d;
  // Does nothing without a host or below the version threshold.
  if (!x.Active() || !x.host) return;
  x.m.objType = type;
  x.m.schema = schema;
  x.m.objName = objName;
  x.m.newObj = newObj;
  (void)ptName;
  (void)subPtName;
  // A new object is loaded only once; later calls update just the type and the names.
  if (newObj && !x.notLoaded) return;
  x.notLoaded = false;
  ui::WaitCursor wait;
  // The lists and the grid are reset before any values are applied.
  x.InitTableCombos();
  x.LoadColumnGrid();
  auto snapshot = [&] {
    x.chkTBLUse->Save();
    x.chkCOLUse->Save();
    for (TkxComboBox* c : {x.cmbTBLComp, x.cmbTBLPriority, x.cmbTBLDistribute, x.cmbTBLDuplicate}) c->Save();
    x.grdColumn->Save();
  };
  // The dialog case: the values handed in through imInf are applied and saved as the baseline, so
  // only later edits count as changes.
  if (imInf.bUsed) {
    x.chkTBLUse->setChecked(true);
    x.SelectText(x.cmbTBLComp, imInf.sComp);
    x.SelectText(x.cmbTBLPriority, imInf.sPri);
    x.SelectText(x.cmbTBLDistribute, imInf.sDis);
    x.SelectText(x.cmbTBLDuplicate, imInf.sDup);
    snapshot();
    x.SetScreenCtrl();
  } else if (type == TObjectType::PARTITION || type == TObjectType::SUBPARTITION) {
    snapshot();
    x.SetScreenCtrl();
  } else {
    // Other objects: restore the estimate inputs, then read the table or tablespace defaults from
    // the data dictionary.
    TkxRegistry& reg = SharedRegistry();
    if (reg.OpenKey(kProductKey + QStringLiteral("\\GUI\\InMEM"), true)) {
      x.txtDataLen->setText(QString::number(reg.GetInteger(QStringLiteral("DataLen"), 40)));
      x.txtRecCnt->setText(QString::number(reg.GetInteger(QStringLiteral("RecCnt"), 10000)));
      reg.CloseKey();
    }
    // Runs before the queries, so visibility is already set even if they fail.
    x.SetScreenCtrl();
    try {
      db::Query q(&x.Owner()->dbsMain());
      q.options().paramCreate = true;
      if (type == TObjectType::TABLESPACE) {
        q.setSQL(QStringLiteral(
            "SELECT DEF_INMEMORY AS TBLUSE, DEF_INMEMORY_COMPRESSION AS TBLCOMP, DEF_INMEMORY_PRIORITY AS TBLPRI, "
            "DEF_INMEMORY_DISTRIBUTE AS TBLDIS, DEF_INMEMORY_DUPLICATE AS TBLDUP FROM DBA_TABLESPACES "
            "WHERE TABLESPACE_NAME = :NAME"));
      } else {
        q.setSQL(QStringLiteral(
            "SELECT INMEMORY AS TBLUSE, INMEMORY_COMPRESSION AS TBLCOMP, INMEMORY_PRIORITY AS TBLPRI, "
            "INMEMORY_DISTRIBUTE AS TBLDIS, INMEMORY_DUPLICATE AS TBLDUP FROM ALL_TABLES "
            "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"));
        q.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
      }
      q.paramByName(QStringLiteral("NAME")).setAsWideString(objName);
      q.open();
      if (!q.eof()) {
        // Only ENABLED turns the switch on; a value missing from a list falls back to the none
        // marker.
        x.chkTBLUse->setChecked(q.field(0).asString() == u"ENABLED");
        x.SelectText(x.cmbTBLComp, q.field(1).asString());
        x.SelectText(x.cmbTBLPriority, q.field(2).asString());
        x.SelectText(x.cmbTBLDistribute, q.field(3).asString());
        x.SelectText(x.cmbTBLDuplicate, q.field(4).asString());
      }
      q.close();
    } catch (const std::exception&) {
      // A missing privilege leaves the switch off and the lists unspecified.
    }
    // The table-level baseline is saved before the column overlay, so the overlay can change only
    // the column switch and the grid.
    x.chkTBLUse->Save();
    for (TkxComboBox* c : {x.cmbTBLComp, x.cmbTBLPriority, x.cmbTBLDistribute, x.cmbTBLDuplicate}) c->Save();
    // A column whose compression is not NO INMEMORY, with the table switch on, turns column level
    // on and sets its row. Any other listed column becomes excluded.
    if (x.ColumnObject() && x.CanReadImColumnLevel()) {
      db::Query q(&x.Owner()->dbsMain());
      q.options().paramCreate = true;
      q.setSQL(QStringLiteral("SELECT COLUMN_NAME AS COLNM, INMEMORY_COMPRESSION AS COLCOMP FROM V$IM_COLUMN_LEVEL "
                              "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"));
      q.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
      q.paramByName(QStringLiteral("NAME")).setAsWideString(objName);
      q.open();
      while (!q.eof()) {
        const QString name = q.field(0).asString(), comp = q.field(1).asString();
        // A linear name match, where the first matching row wins.
        for (int r = 1; r < x.grdColumn->RowCount(); ++r) {
          if (x.grdColumn->Cells(imcName, r) != name) continue;
          if (x.chkTBLUse->isChecked() && comp != u"NO INMEMORY") {
            x.chkCOLUse->setChecked(true);
            x.grdColumn->SetCells(imcUse, r, QStringLiteral("1"));
            x.grdColumn->SetCells(imcComp, r, comp);
          } else {
            x.grdColumn->SetCells(imcUse, r, QString());
            x.grdColumn->SetCells(imcComp, r, QStringLiteral("NO INMEMORY"));
          }
          break;
        }
        q.next();
      }
      q.close();
      x.chkCOLUse->Save();
      x.grdColumn->Save();
    }
    x.SetScreenCtrl();
  }
  // The model's baseline is taken again from the loaded widgets.
  x.Sync();
  x.m.Save();
}

// Syncs, then for a new object takes the final names from the host, then warns for a re-created
// view, and finally writes the model's statements.
void TfraInMemory::GetSource(QStringList& s) {
  Impl& x = *d;
  if (!x.Active()) return;
  x.Sync();
  if (x.m.newObj && x.nameSource) x.nameSource(x.m.schema, x.m.objName);
  if (x.m.NeedsDropCreateWarning()) {
    // The warning text differs when the source page is the active one.
    const bool sourcePage = x.sourcePageActive && x.sourcePageActive();
    AppMessageBox(sourcePage ? QStringLiteral("MATERIALIZED VIEW の Create 構文により、IM列設定の列情報は表示していません。\r\n"
                                              "このまま再作成する場合、再作成完了後にIM列設定の列情報を再設定して下さい。")
                             : QStringLiteral("MATERIALIZED VIEW の Drop → Create 処理により、IM列設定の列情報が初期化されます。\r\n"
                                              "処理完了後、IM列設定の列情報を再設定して下さい。"),
                  ui::MB_ICONWARNING);
  }
  x.m.GetSource(s);
}

void TfraInMemory::Check() {
  Impl& x = *d;
  if (!x.Active()) return;
  x.Sync();
  // Known names come from the host callback when it is set, otherwise from the grid's own names;
  // an empty entry is always added so blank rows pass.
  QStringList known;
  if (x.columnSource)
    for (const QStringList& r : x.columnSource()) known << r.value(0);
  known << QString();
  if (!x.columnSource)
    for (int r = 1; r < x.grdColumn->RowCount(); ++r) known << x.grdColumn->Cells(imcName, r);
  const StorageCheckResult r = x.m.Check(known);
  if (r.ok) return;
  AppMessageBox(r.message, ui::MB_ICONWARNING);
  x.grdColumn->setFocus();
  // r.row is the 1-based grid row and r.col the grid column of the failing cell.
  x.grdColumn->SetCurrent(r.col, r.row);
  Abort();
}

bool TfraInMemory::IsChange() {
  // Syncs first, so unsaved widget edits count as changes.
  d->Sync();
  return d->m.IsChange();
}

// true makes the current widget state the new baseline for both the widgets and the model; either
// value marks the frame as loaded.
void TfraInMemory::SetSave(bool value) {
  if (!d->Active()) return;
  if (value) {
    d->chkTBLUse->Save();
    d->chkCOLUse->Save();
    for (TkxComboBox* c : {d->cmbTBLComp, d->cmbTBLPriority, d->cmbTBLDistribute, d->cmbTBLDuplicate}) c->Save();
    d->grdColumn->Save();
    d->Sync();
    d->m.Save();
  }
  d->notLoaded = false;
}

void TfraInMemory::SetIsForce(bool value) {
  // These flags are ignored below the version threshold.
  if (d->Active()) d->m.force = value;
}
void TfraInMemory::SetIsNewObj(bool value) {
  if (d->Active()) d->m.newObj = value;
}
void TfraInMemory::SetIsDropCreate(bool value) {
  if (d->Active()) d->m.dropCreate = value;
}
void TfraInMemory::SetSourcePageActive(std::function<bool()> f) { d->sourcePageActive = std::move(f); }
void TfraInMemory::SetColumnSource(std::function<QList<QStringList>()> f) { d->columnSource = std::move(f); }
void TfraInMemory::SetNameSource(std::function<void(QString&, QString&)> f) { d->nameSource = std::move(f); }

const InMemoryClauseModel& TfraInMemory::Model() {
  // Syncs before returning, so the reference reflects the widgets as they are now.
  d->Sync();
  return d->m;
}

GTIMPTInf TfraInMemory::DialogResult() {
  d->Sync();
  return d->m.DialogResult();
}

TkxCheckBox* TfraInMemory::chkTBLUse() const { return d->chkTBLUse; }
TkxCheckBox* TfraInMemory::chkCOLUse() const { return d->chkCOLUse; }
TkxComboBox* TfraInMemory::cmbTBLComp() const { return d->cmbTBLComp; }
TkxComboBox* TfraInMemory::cmbTBLPriority() const { return d->cmbTBLPriority; }
TkxComboBox* TfraInMemory::cmbTBLDistribute() const { return d->cmbTBLDistribute; }
TkxComboBox* TfraInMemory::cmbTBLDuplicate() const { return d->cmbTBLDuplicate; }
TkxComboBox* TfraInMemory::cmbAllComp() const { return d->cmbAllComp; }
TkxStringGrid* TfraInMemory::grdColumn() const { return d->grdColumn; }
QGroupBox* TfraInMemory::grpSize() const { return d->grpSize; }
QGroupBox* TfraInMemory::grpColumn() const { return d->grpColumn; }
QLabel* TfraInMemory::lblGrant() const { return d->lblGrant; }
QPushButton* TfraInMemory::btnAllSelect() const { return d->btnAllSelect; }
QPushButton* TfraInMemory::btnAllRelease() const { return d->btnAllRelease; }
QPushButton* TfraInMemory::btnAllComp() const { return d->btnAllComp; }
QPushButton* TfraInMemory::btnCalcSize() const { return d->btnCalcSize; }
TkxNumEdit* TfraInMemory::txtDataLen() const { return d->txtDataLen; }
TkxNumEdit* TfraInMemory::txtRecCnt() const { return d->txtRecCnt; }
QLabel* TfraInMemory::lblImSize() const { return d->lblImSize; }

// ---- the dialog ----

bool TfrmInmemory::ShowWindow(TkxForm* owner, int callObjType, const QString& schema, const QString& objName,
                              const QString& ptName, const QString& subPtName, bool newObj, GTIMPTInf& imInf) {
  // A modal dialog around a fresh frame. It loads the partition's settings from imInf, and on OK
  // it writes DialogResult back into imInf; cancel leaves imInf as given and returns false.
  QDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("frmInmemory"));
  dlg.setWindowTitle(QStringLiteral("IM列ストアの設定"));
  dlg.resize(499, 356);
  auto* v = new QVBoxLayout(&dlg);
  auto* fra = new TfraInMemory(owner, &dlg);
  v->addWidget(fra, 1);
  auto* h = new QHBoxLayout;
  auto* btnOk = new QPushButton(QStringLiteral("OK"), &dlg);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  auto* btnCancel = new QPushButton(QStringLiteral("キャンセル"), &dlg);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOk->setFixedSize(75, 25);
  btnCancel->setFixedSize(75, 25);
  h->addStretch();
  h->addWidget(btnOk);
  h->addWidget(btnCancel);
  h->addStretch();
  v->addLayout(h);
  QObject::connect(btnOk, &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(btnCancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  (void)callObjType;
  // The size is restored before the dialog is shown, and the SaveSize guard saves it on every way
  // out, cancel included.
  StorageLoadDialogSize(&dlg, QStringLiteral("INMEMORY"));
  struct SaveSize {
    QDialog* d;
    ~SaveSize() { StorageSaveDialogSize(d, QStringLiteral("INMEMORY")); }
  } saveSize{&dlg};
  // An empty subpartition name means a partition.
  fra->ShowData(subPtName.isEmpty() ? TObjectType::PARTITION : TObjectType::SUBPARTITION, schema, objName, ptName,
                subPtName, imInf, newObj);
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  imInf = fra->DialogResult();
  return true;
}

}  // namespace kx
