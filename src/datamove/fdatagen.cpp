/*
 * Builds a modal dialog that generates rows for one table in one of three modes: plain inserts,
 * child rows inserted for each row of a parent table, or generated values written over existing
 * rows; it can also run a trial into a throwaway copy of the table. LoadColumns reads the table's
 * columns and constraints into ColParams and Keys. The rule editor moves the selected column's
 * rule between ColParams and the page widgets through ShowRule and StoreRule, and FChanging stops
 * the two from feeding each other. A run first passes InputCheck and saves the settings. It then
 * binds arrays of COLn parameters in qryExec, filled row by row by SetRowValues from gen_, from
 * the link queries and from the current parent row in qryMaster. qryAux is reused for the
 * data-dictionary lookups.
 */
#include "datamove/fdatagen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/dicthelpers.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbtypes.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

// Returns atLeast when the server version number dbVer is at or above ver, otherwise below.
// columnQuery uses it to swap in constant columns on older servers.
QString verStr(int dbVer, int ver, const QString& atLeast, const QString& below) {
  return dbVer >= ver ? atLeast : below;
}

// Closes a query when the scope ends, whatever happens.
struct QueryCloser {
  db::Query& q;
  // Errors from close are swallowed, so the destructor never throws, including while another
  // exception is unwinding the scope.
  ~QueryCloser() {
    try {
      q.close();
    } catch (...) {
    }
  }
};

// Every version branch yields the same twelve columns in the same order: name, type, type owner,
// length, precision, scale, not-null flag, default, comments, char length, char used and virtual
// flag. LoadColumns reads them by position. The DECODE maps NULLABLE 'Y' to ' ' and any other
// value to '1', so '1' marks a NOT NULL column. At version 110000 and above, hidden columns are
// filtered out.
QString columnQuery(int dbVer) {
  return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
         verStr(dbVer, 80000, QStringLiteral("A.DATA_TYPE_OWNER, "), QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
         QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
                        "DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
         verStr(dbVer, 90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, ")) +
         verStr(dbVer, 90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
         verStr(dbVer, 110000, QStringLiteral("A.VIRTUAL_COLUMN "), QStringLiteral("'NO' VIRTUAL_COLUMN ")) +
         QStringLiteral("FROM ") +
         verStr(dbVer, 110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
         QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = "
                        "B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
         verStr(dbVer, 110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
         QStringLiteral("ORDER BY A.COLUMN_ID");
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Turns CRLF into LF before splitting, so "a\r\nb" gives ["a", "b"]. A lone CR stays in the text,
// and an empty string gives one empty item; StoreRule checks isEmpty first to avoid that case.
QStringList linesOf(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split(u'\n');
}

// A box whose list is read when it drops down.
class DropDownBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Runs through ui::guarded just before the list opens, so the list shows whatever the callback
  // has just loaded.
  std::function<void()> onDropDown;
  void showPopup() override {
    if (onDropDown) ui::guarded(onDropDown);
    QComboBox::showPopup();
  }
};

// Refills a box's list, keeping what it shows.
void refill(QComboBox* box, const QStringList& items) {
  // The shown text is put back with setEditText after the list is rebuilt, so a typed name that is
  // not in the new list survives.
  const QString text = box->currentText();
  // Blocking signals keeps clear and addItems from firing editTextChanged. On the link boxes that
  // signal would store a rule from a half-rebuilt box.
  QSignalBlocker b(box);
  box->clear();
  box->addItems(items);
  box->setEditText(text);
}


}  // namespace

// Order matters here. buildUi creates every widget that the later steps touch, and the schema and
// name boxes must hold their values before LoadColumns reads them back through schema() and
// table(). All four queries share the owner's main connection.
TfrmDataGenerate::TfrmDataGenerate(TfrmObject* owner, const QString& schemaName, const QString& objectName,
                                   QWidget* parent)
    : QDialog(parent), FOwner(owner) {
  setObjectName(QStringLiteral("frmDataGenerate"));
  setWindowTitle(QStringLiteral("データ生成ツール"));
  setWindowIcon(app::MainImage(103));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // gen_ draws from *rnd_. SetRandom rebuilds it whenever the random source changes.
  gen_ = std::make_unique<TValueGen>(*rnd_);
  // Supplies the time that btnTestClick puts into the test table's name.
  clock_ = [] { return QDateTime::currentDateTime(); };
  db::Connection* conn = &owner->dbsMain();
  qryExec = std::make_unique<db::Query>(conn);
  qryMaster = std::make_unique<db::Query>(conn);
  qryUpdRec = std::make_unique<db::Query>(conn);
  qryAux = std::make_unique<db::Query>(conn);
  // Only the three run queries lose macro and escape processing, so the generated SQL they are
  // given is sent as built. qryAux instead sets expansion at each use.
  for (db::Query* q : {qryExec.get(), qryMaster.get(), qryUpdRec.get()}) {
    q->options().macroCreate = false;
    q->options().macroExpand = false;
    q->options().escapeExpand = false;
  }
  buildUi();
  cmbSchema->addItem(schemaName);
  cmbSchema->setCurrentIndex(0);
  txtName->setText(objectName);
  cmbMasterSchema->setEditText(schemaName);
  pagGenerate->setCurrentWidget(tabOption);
  // Both date pickers start at today's midnight, the same reset that ShowRule applies.
  const QDateTime today(QDate::currentDate(), QTime(0, 0));
  dtpDateFrom->setDateTime(today);
  dtpDateTo->setDateTime(today);
  PrepareQueries();
  LoadColumns();
}

TfrmDataGenerate::~TfrmDataGenerate() {
  // Empties ColParams and the list first, then closes any link queries left open by an interrupted
  // run.
  ClearColumns();
  CloseLinkQueries();
}

void TfrmDataGenerate::SetRandom(TRandom* rnd) {
  // A null rnd falls back to ownRandom_. gen_ is rebuilt around the new source, and IsSJIS is
  // copied across so the character-set flag set by FirstShow is kept.
  rnd_ = rnd ? rnd : &ownRandom_;
  const bool sjis = gen_->IsSJIS;
  gen_ = std::make_unique<TValueGen>(*rnd_);
  gen_->IsSJIS = sjis;
}

QString TfrmDataGenerate::schema() const { return cmbSchema->currentText(); }
QString TfrmDataGenerate::table() const { return txtName->text(); }

void TfrmDataGenerate::ShowWindow(IObjectListWindow* owner, const QString& schemaName, const QString& objectName) {
  // Does nothing without an owner. The dialog lives on the stack for one modal run: the saved size
  // overrides the 880×720 default before it opens, and the final size is written back after it
  // closes.
  if (!owner) return;
  TfrmDataGenerate w(owner->Self(), schemaName, objectName, frmMain());
  w.resize(880, 720);
  w.LoadLayout();
  ui::execDialog(w);
  w.SaveLayout();
}

// ---------------------------------------------------------------------------
// Layout

void TfrmDataGenerate::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  // When the key cannot be opened, the size stays as it is. Missing values fall back to the
  // current width and height.
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\DATAGENERATE"), true)) return;
  // While maximized or minimized the stored size is not applied, and SaveLayout writes nothing in
  // those states either. This keeps a temporary window state from becoming the saved size.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmDataGenerate::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\DATAGENERATE"), true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

void TfrmDataGenerate::buildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* top = new QHBoxLayout();
  top->setSpacing(4);
  pnlPersonalColor = new QWidget(this);
  pnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  pnlPersonalColor->setFixedWidth(6);
  pnlPersonalColor->setAutoFillBackground(true);
  {
    // The connection's colour; a system colour or none keeps the window's own.
    QPalette p = pnlPersonalColor->palette();
    // SessionColor is looked up by the owner's session id, and the strip is painted only when that
    // colour is valid.
    const QColor c = SessionColor(FOwner->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    pnlPersonalColor->setPalette(p);
  }
  top->addWidget(pnlPersonalColor);
  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnExec = tolCmd->addAction(app::ActionImage(28), QStringLiteral("実行(&E)"));
  btnExec->setObjectName(QStringLiteral("btnExec"));
  btnTest = tolCmd->addAction(app::ActionImage(43), QStringLiteral("テスト(&T)"));
  btnTest->setObjectName(QStringLiteral("btnTest"));
  btnExit = tolCmd->addAction(app::ActionImage(42), QStringLiteral("終了(&X)"));
  btnExit->setObjectName(QStringLiteral("btnExit"));
  for (QAction* a : {btnExec, btnTest, btnExit})
    if (QWidget* b = tolCmd->widgetForAction(a)) b->setMinimumWidth(78);
  // The run and test handlers are wrapped in ui::guarded. Exit just rejects the dialog.
  connect(btnExec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
  connect(btnTest, &QAction::triggered, this, [this] { ui::guarded([this] { btnTestClick(); }); });
  connect(btnExit, &QAction::triggered, this, &QDialog::reject);
  top->addWidget(tolCmd);
  auto* pnlName = new QWidget(this);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nl = new QHBoxLayout(pnlName);
  nl->setContentsMargins(8, 2, 8, 2);
  nl->addWidget(label(QStringLiteral("スキーマ"), pnlName));
  cmbSchema = new QComboBox(pnlName);
  cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
  cmbSchema->setMinimumWidth(120);
  nl->addWidget(cmbSchema);
  nl->addWidget(label(QStringLiteral("名前"), pnlName));
  txtName = new QLineEdit(pnlName);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->setMinimumWidth(200);
  nl->addWidget(txtName);
  // The schema and name are shown but cannot be edited, because the dialog works only on the table
  // it was opened for.
  pnlName->setEnabled(false);
  top->addWidget(pnlName);
  top->addStretch(1);
  root->addLayout(top);

  pagGenerate = new QTabWidget(this);
  pagGenerate->setObjectName(QStringLiteral("pagGenerate"));
  root->addWidget(pagGenerate, 1);

  // Options page
  tabOption = new QWidget(pagGenerate);
  tabOption->setObjectName(QStringLiteral("tabOption"));
  auto* ov = new QVBoxLayout(tabOption);
  auto* grp = new QGroupBox(QStringLiteral(" データ生成方法 "), tabOption);
  auto* g = new QGridLayout(grp);
  rdoNormal = new QRadioButton(QStringLiteral("通常のデータ生成"), grp);
  rdoNormal->setObjectName(QStringLiteral("rdoNormal"));
  rdoNormal->setChecked(true);
  lblCount = label(QStringLiteral("作成件数"), grp);
  txtCount = new TkxNumEdit(grp);
  txtCount->setObjectName(QStringLiteral("txtCount"));
  txtCount->setMaxLength(9);
  txtCount->setFixedWidth(90);
  g->addWidget(rdoNormal, 0, 0, 1, 2);
  g->addWidget(lblCount, 0, 2);
  g->addWidget(txtCount, 0, 3);
  rdoMaster = new QRadioButton(QStringLiteral("親テーブルのデータに従属するデータを作成"), grp);
  rdoMaster->setObjectName(QStringLiteral("rdoMaster"));
  g->addWidget(rdoMaster, 1, 0, 1, 4);
  lblMaster = label(QStringLiteral("親テーブル名"), grp);
  auto* masterSchema = new DropDownBox(grp);
  // The user list is fetched again each time the list opens, and refill keeps any name already
  // typed.
  masterSchema->onDropDown = [this] {
    QStringList users;
    FOwner->GetUser(users, false);
    refill(cmbMasterSchema, users);
  };
  cmbMasterSchema = masterSchema;
  cmbMasterSchema->setObjectName(QStringLiteral("cmbMasterSchema"));
  cmbMasterSchema->setEditable(true);
  cmbMasterSchema->setMinimumWidth(110);
  auto* masterTable = new DropDownBox(grp);
  // Lists the tables of whatever schema cmbMasterSchema shows at the moment the list opens.
  masterTable->onDropDown = [this] {
    QStringList tables;
    FOwner->GetObject(tables, cmbMasterSchema->currentText(), GetObjectTypeName(otTable));
    refill(cmbMasterTable, tables);
  };
  cmbMasterTable = masterTable;
  cmbMasterTable->setObjectName(QStringLiteral("cmbMasterTable"));
  cmbMasterTable->setEditable(true);
  cmbMasterTable->setMinimumWidth(160);
  auto* mrow = new QHBoxLayout();
  mrow->addWidget(lblMaster);
  mrow->addWidget(cmbMasterSchema);
  mrow->addWidget(cmbMasterTable);
  mrow->addSpacing(12);
  lblCount2 = label(QStringLiteral("親テーブル１件あたりの子テーブルの件数"), grp);
  txtCountFrom = new TkxNumEdit(grp);
  txtCountFrom->setObjectName(QStringLiteral("txtCountFrom"));
  txtCountFrom->setMaxLength(9);
  txtCountFrom->setFixedWidth(60);
  lblCount3 = label(QStringLiteral("～"), grp);
  txtCountTo = new TkxNumEdit(grp);
  txtCountTo->setObjectName(QStringLiteral("txtCountTo"));
  txtCountTo->setMaxLength(9);
  txtCountTo->setFixedWidth(60);
  mrow->addWidget(lblCount2);
  mrow->addWidget(txtCountFrom);
  mrow->addWidget(lblCount3);
  mrow->addWidget(txtCountTo);
  mrow->addStretch(1);
  g->addLayout(mrow, 2, 0, 1, 6);
  rdoUpdate = new QRadioButton(QStringLiteral("既存データのUPDATE(※主キーのないテーブルには行えません)"), grp);
  rdoUpdate->setObjectName(QStringLiteral("rdoUpdate"));
  g->addWidget(rdoUpdate, 3, 0, 1, 4);
  auto* note = label(QStringLiteral("※マスクデータを作成する場合、該当項目の設定値を「固定値」、内容を'*****'などとし、\n"
                                    "\u3000その他の項目の設定値は「未指定」としてください。"),
                     grp);
  g->addWidget(note, 4, 0, 1, 6);
  g->addWidget(label(QStringLiteral("条件指定(WHERE句以降を記述)"), grp), 5, 0, 1, 2);
  txtWhere = new QPlainTextEdit(grp);
  txtWhere->setObjectName(QStringLiteral("txtWhere"));
  txtWhere->setFixedHeight(44);
  g->addWidget(txtWhere, 6, 0, 1, 6);
  g->setColumnStretch(5, 1);
  ov->addWidget(grp);
  for (QRadioButton* r : {rdoNormal, rdoMaster, rdoUpdate})
    connect(r, &QRadioButton::clicked, this, [this] { rdoNormalClick(); });
  for (TkxNumEdit* e : {txtCount, txtCountFrom, txtCountTo}) {
    connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
      // A leading minus is cut off with the edit's signals blocked, so the change does not
      // re-enter this handler. For example, "-12" becomes "12".
      if (t.startsWith(u'-')) {
        QSignalBlocker b(e);
        e->setText(t.mid(1));
      }
    });
  }
  // Only picking an entry reloads the parent column list. Typing a schema or table name alone
  // leaves cmbColumn and Keys.masterColumns unchanged.
  connect(cmbMasterSchema, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbMasterTableSelect(); }); });
  connect(cmbMasterTable, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbMasterTableSelect(); }); });

  auto* split = new QSplitter(Qt::Vertical, tabOption);
  lstColumn = new QTreeWidget(split);
  lstColumn->setObjectName(QStringLiteral("lstColumn"));
  lstColumn->setRootIsDecorated(false);
  lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstColumn->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("データ型"), QStringLiteral("必須"),
                              QStringLiteral("設定値"), QStringLiteral("パラメータ")});
  lstColumn->setColumnWidth(0, 160);
  lstColumn->setColumnWidth(1, 120);
  lstColumn->setColumnWidth(2, 40);
  lstColumn->setColumnWidth(3, 140);
  connect(lstColumn, &QTreeWidget::currentItemChanged, this, [this] { ui::guarded([this] { lstColumnSelectItem(); }); });
  // The rule editor sits under the column list in a vertical splitter. Extra height goes to the
  // list, and neither pane can collapse.
  pnlBottom = buildRuleEditor(split);
  split->addWidget(lstColumn);
  split->addWidget(pnlBottom);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setChildrenCollapsible(false);
  lstColumn->setMinimumHeight(150);
  split->setSizes({320, 200});
  ov->addWidget(split, 1);
  pagGenerate->addTab(tabOption, QStringLiteral("オプション"));

  // Result page
  tabLog = new QWidget(pagGenerate);
  tabLog->setObjectName(QStringLiteral("tabLog"));
  auto* lv = new QVBoxLayout(tabLog);
  lv->setContentsMargins(0, 0, 0, 0);
  pnlResult = new QStackedWidget(tabLog);
  txtLog = new QPlainTextEdit(pnlResult);
  txtLog->setObjectName(QStringLiteral("txtLog"));
  txtLog->setReadOnly(true);
  // fraData shows the rows produced by a test run. Its editing and export buttons are hidden, and
  // its query reads 100-row rowsets in read-only mode on the owner's connection.
  fraData = new TfraData(pnlResult, this);
  fraData->setObjectName(QStringLiteral("fraData"));
  for (QToolButton* b : {fraData->btnUpdate, fraData->btnExcel, fraData->btnCopy, fraData->btnCSV, fraData->btnIns,
                         fraData->btnDel})
    if (b) b->setVisible(false);
  for (QAction* a : {fraData->btnS1, fraData->btnS2})
    if (a) a->setVisible(false);
  fraData->qryData->setConnection(&FOwner->dbsMain());
  fraData->qryData->options().rowsetSize = 100;
  fraData->qryData->options().readOnly = true;
  pnlResult->addWidget(txtLog);
  pnlResult->addWidget(fraData);
  lv->addWidget(pnlResult, 1);
  stsDatagen = new QStatusBar(tabLog);
  stsDatagen->setObjectName(QStringLiteral("stsDatagen"));
  stsDatagen->setSizeGripEnabled(false);
  // Escape is polled with ui::IsEscapePressed inside the run loops. This label is the only hint of
  // that on screen.
  stsDatagen->addPermanentWidget(new QLabel(QStringLiteral("[ESC]キーを押すと処理を中断"), stsDatagen));
  lv->addWidget(stsDatagen);
  pagGenerate->addTab(tabLog, QStringLiteral(" 結果"));
}

QWidget* TfrmDataGenerate::buildRuleEditor(QWidget* parent) {
  // Builds the null-ratio controls and one stacked page per rule kind; cmbSetTypeSelect chooses
  // the visible page. Each parameter widget ends in StoreRule, either directly or through
  // onChange, so the selected column's rule follows every edit unless FChanging is set.
  auto* p = new QWidget(parent);
  p->setObjectName(QStringLiteral("pnlBottom"));
  auto* v = new QVBoxLayout(p);
  v->setContentsMargins(0, 4, 0, 0);
  auto* head = new QHBoxLayout();
  lblSetType = label(QStringLiteral("設定値"), p);
  cmbSetType = new QComboBox(p);
  cmbSetType->setObjectName(QStringLiteral("cmbSetType"));
  cmbSetType->setMinimumWidth(150);
  lblNull = label(QStringLiteral("NULL比率(%)"), p);
  txtNull = new TkxNumEdit(p);
  txtNull->setObjectName(QStringLiteral("txtNull"));
  txtNull->setText(QStringLiteral("0"));
  txtNull->setFixedWidth(50);
  updNull = new QSpinBox(p);
  updNull->setObjectName(QStringLiteral("updNull"));
  updNull->setRange(0, 100);
  updNull->setFixedWidth(18);
  updNull->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  head->addWidget(lblSetType);
  head->addWidget(cmbSetType);
  head->addSpacing(20);
  head->addWidget(lblNull);
  head->addWidget(txtNull);
  head->addWidget(updNull);
  head->addStretch(1);
  v->addLayout(head);
  connect(cmbSetType, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbSetTypeSelect(); }); });
  connect(txtNull, &QLineEdit::textChanged, this, [this](const QString& t) {
    // The typed ratio is clamped to 0–100 and copied to the spin box with both widgets blocked, so
    // neither echoes back. Typing "150" sets the spin box to 100 and rewrites the text as "100".
    // Empty text sets the spin box to 0 but leaves the box empty.
    const int n = std::clamp(t.toInt(), 0, 100);
    {
      QSignalBlocker b1(updNull), b2(txtNull);
      updNull->setValue(n);
      if (!t.isEmpty() && t != QString::number(n)) txtNull->setText(QString::number(n));
    }
    StoreRule();
  });
  connect(updNull, &QSpinBox::valueChanged, this, [this](int n) {
    {
      // The text box is blocked while it follows the spin box, so its own handler does not run a
      // second StoreRule.
      QSignalBlocker b(txtNull);
      txtNull->setText(QString::number(n));
    }
    StoreRule();
  });

  pagSetType = new QStackedWidget(p);
  pagSetType->setObjectName(QStringLiteral("pagSetType"));
  // Each page is added to pagSetType in creation order and is later chosen by pointer, never by
  // index.
  auto page = [&](const char* name) {
    auto* w = new QWidget(pagSetType);
    w->setObjectName(QLatin1String(name));
    pagSetType->addWidget(w);
    return w;
  };
  // Shared by most parameter widgets: it first updates which dependent controls are visible or
  // enabled, then stores the rule.
  auto onChange = [this] {
    updateParamControls();
    StoreRule();
  };
  tabNone = page("tabNone");

  tabNumber = page("tabNumber");
  {
    auto* g = new QGridLayout(tabNumber);
    txtNumFrom = new TkxNumEdit(tabNumber);
    txtNumTo = new TkxNumEdit(tabNumber);
    txtMarume = new TkxNumEdit(tabNumber);
    // The range and Marume boxes accept a minus sign and up to 18 characters.
    for (auto [e, n] : {std::pair{txtNumFrom, "txtNumFrom"}, {txtNumTo, "txtNumTo"}, {txtMarume, "txtMarume"}}) {
      e->setObjectName(QLatin1String(n));
      e->SetAllowMinus(true);
      e->setMaxLength(18);
      e->setFixedWidth(130);
      connect(e, &QLineEdit::textChanged, this, onChange);
    }
    g->addWidget(label(QStringLiteral("値範囲"), tabNumber), 0, 0);
    g->addWidget(txtNumFrom, 0, 1);
    g->addWidget(label(QStringLiteral("～"), tabNumber), 0, 2);
    g->addWidget(txtNumTo, 0, 3);
    lblMarume = label(QStringLiteral("丸め単位"), tabNumber);
    g->addWidget(lblMarume, 1, 0);
    g->addWidget(txtMarume, 1, 1);
    chkZeros = new QCheckBox(QStringLiteral("全桁埋める ( 前ゼロを追加 )"), tabNumber);
    chkZeros->setObjectName(QStringLiteral("chkZeros"));
    g->addWidget(chkZeros, 2, 0, 1, 4);
    chkPrefix = new QCheckBox(QStringLiteral("接頭句をつける"), tabNumber);
    chkPrefix->setObjectName(QStringLiteral("chkPrefix"));
    txtPrefix = new TkxStrEdit(tabNumber);
    txtPrefix->setObjectName(QStringLiteral("txtPrefix"));
    g->addWidget(chkPrefix, 3, 0, 1, 2);
    g->addWidget(txtPrefix, 3, 2, 1, 2);
    g->setColumnStretch(4, 1);
    g->setRowStretch(4, 1);
    connect(chkZeros, &QCheckBox::toggled, this, onChange);
    connect(chkPrefix, &QCheckBox::toggled, this, onChange);
    connect(txtPrefix, &QLineEdit::textChanged, this, onChange);
  }

  tabStr = page("tabStr");
  {
    auto* g = new QGridLayout(tabStr);
    cmbStrType = new QComboBox(tabStr);
    cmbStrType->setObjectName(QStringLiteral("cmbStrType"));
    cmbStrType->addItems(StrTypeCaptions());
    lblStrDigit = label(QStringLiteral("最大桁数"), tabStr);
    txtStrDigit = new TkxNumEdit(tabStr);
    txtStrDigit->setObjectName(QStringLiteral("txtStrDigit"));
    txtStrDigit->setFixedWidth(80);
    chkStrFull = new QCheckBox(QStringLiteral("全桁埋める"), tabStr);
    chkStrFull->setObjectName(QStringLiteral("chkStrFull"));
    g->addWidget(label(QStringLiteral("設定内容"), tabStr), 0, 0);
    g->addWidget(cmbStrType, 0, 1);
    g->addWidget(lblStrDigit, 1, 0);
    g->addWidget(txtStrDigit, 1, 1, Qt::AlignLeft);
    g->addWidget(chkStrFull, 2, 0, 1, 2);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    connect(cmbStrType, &QComboBox::activated, this, onChange);
    connect(chkStrFull, &QCheckBox::toggled, this, onChange);
    connect(txtStrDigit, &QLineEdit::textChanged, this, [this](const QString& t) {
      // Zero is not accepted as a maximum digit count. The box is cleared instead, and the clear
      // fires this handler again with empty text, which then stores the rule.
      if (t == QLatin1String("0")) {
        txtStrDigit->clear();
        return;
      }
      StoreRule();
    });
  }

  tabDate = page("tabDate");
  {
    auto* g = new QGridLayout(tabDate);
    cmbDateType = new QComboBox(tabDate);
    cmbDateType->setObjectName(QStringLiteral("cmbDateType"));
    cmbDateType->addItems(DateTypeCaptions());
    dtpDateFrom = new QDateTimeEdit(tabDate);
    dtpDateFrom->setObjectName(QStringLiteral("dtpDateFrom"));
    dtpDateTo = new QDateTimeEdit(tabDate);
    dtpDateTo->setObjectName(QStringLiteral("dtpDateTo"));
    for (QDateTimeEdit* d : {dtpDateFrom, dtpDateTo}) {
      d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
      d->setCalendarPopup(true);
      connect(d, &QDateTimeEdit::dateTimeChanged, this, onChange);
    }
    g->addWidget(label(QStringLiteral("設定内容"), tabDate), 0, 0);
    g->addWidget(cmbDateType, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("値範囲"), tabDate), 1, 0);
    g->addWidget(dtpDateFrom, 1, 1);
    g->addWidget(label(QStringLiteral("～"), tabDate), 1, 2);
    g->addWidget(dtpDateTo, 1, 3);
    g->setColumnStretch(4, 1);
    g->setRowStretch(2, 1);
    connect(cmbDateType, &QComboBox::activated, this, [this] { StoreRule(); });
  }

  tabIn = page("tabIn");
  {
    auto* l = new QVBoxLayout(tabIn);
    l->addWidget(label(QStringLiteral("項目にセットする値の一覧を作成して下さい。"), tabIn));
    grdIn = new QTableWidget(1, 1, tabIn);
    grdIn->setObjectName(QStringLiteral("grdIn"));
    grdIn->horizontalHeader()->setVisible(false);
    grdIn->verticalHeader()->setVisible(false);
    grdIn->horizontalHeader()->setStretchLastSection(true);
    grdIn->verticalHeader()->setDefaultSectionSize(18);
    l->addWidget(grdIn, 1);
    // The grid always keeps a blank row at the bottom: editing the last row adds one more, with
    // signals blocked so the resize triggers nothing. While ShowRule fills the grid, FChanging
    // skips the handler altogether.
    connect(grdIn, &QTableWidget::cellChanged, this, [this](int row, int) {
      if (FChanging) return;
      if (row == grdIn->rowCount() - 1) {
        QSignalBlocker b(grdIn);
        grdIn->setRowCount(grdIn->rowCount() + 1);
      }
      StoreRule();
    });
  }

  tabVariable = page("tabVariable");
  {
    auto* l = new QVBoxLayout(tabVariable);
    l->addWidget(label(QStringLiteral("固定値・SELECT文・FUNCTION名を入力して下さい。"), tabVariable));
    l->addWidget(label(QStringLiteral("※１ 文字型の固定値を指定する場合は、値をシングルクォーテーション(')で囲む必要があります"), tabVariable));
    l->addWidget(label(QStringLiteral("※２ SELECT 文を指定する場合は、文を ( ) で囲む必要があります。"), tabVariable));
    txtVariable = new QPlainTextEdit(tabVariable);
    txtVariable->setObjectName(QStringLiteral("txtVariable"));
    txtVariable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->addWidget(txtVariable, 1);
    connect(txtVariable, &QPlainTextEdit::textChanged, this, onChange);
  }

  tabTemplate = page("tabTemplate");
  {
    auto* g = new QGridLayout(tabTemplate);
    cmbTemplate1 = new QComboBox(tabTemplate);
    cmbTemplate1->setObjectName(QStringLiteral("cmbTemplate1"));
    cmbTemplate2 = new QComboBox(tabTemplate);
    cmbTemplate2->setObjectName(QStringLiteral("cmbTemplate2"));
    txtTemplateSep = new QLineEdit(tabTemplate);
    txtTemplateSep->setObjectName(QStringLiteral("txtTemplateSep"));
    txtTemplateSep->setFixedWidth(60);
    g->addWidget(label(QStringLiteral("テンプレート1"), tabTemplate), 0, 0);
    g->addWidget(cmbTemplate1, 0, 1);
    g->addWidget(label(QStringLiteral("区切り文字"), tabTemplate), 1, 0);
    g->addWidget(txtTemplateSep, 1, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("テンプレート2"), tabTemplate), 2, 0);
    g->addWidget(cmbTemplate2, 2, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    for (QComboBox* c : {cmbTemplate1, cmbTemplate2}) {
      c->setMinimumWidth(180);
      connect(c, &QComboBox::activated, this, onChange);
    }
    connect(txtTemplateSep, &QLineEdit::textChanged, this, onChange);
  }

  tabLinkColumn = page("tabLinkColumn");
  {
    auto* g = new QGridLayout(tabLinkColumn);
    auto* linkOwner = new DropDownBox(tabLinkColumn);
    linkOwner->onDropDown = [this] {
      QStringList users;
      FOwner->GetUser(users, false);
      refill(cmbLinkOwner, users);
    };
    auto* linkTable = new DropDownBox(tabLinkColumn);
    // A link source may be a table or a view, so both lists are fetched for the owner shown and
    // joined.
    linkTable->onDropDown = [this] {
      QStringList tables, views;
      FOwner->GetObject(tables, cmbLinkOwner->currentText(), GetObjectTypeName(otTable));
      FOwner->GetObject(views, cmbLinkOwner->currentText(), GetObjectTypeName(otView));
      refill(cmbLinkTable, tables + views);
    };
    auto* linkColumn = new DropDownBox(tabLinkColumn);
    linkColumn->onDropDown = [this] {
      // Runs the same column query as LoadColumns against the typed owner and table. It then
      // stores the rule explicitly, because the refill itself emits no signals.
      QStringList columns;
      db::Query& q = *qryAux;
      QueryCloser c{q};
      q.setExpansion(true);
      q.setSQL(columnQuery(FOwner->DBVer()));
      q.paramByName(QStringLiteral("OWNER")).setAsString(cmbLinkOwner->currentText());
      q.paramByName(QStringLiteral("TABLENAME")).setAsString(cmbLinkTable->currentText());
      q.open();
      for (; !q.eof(); q.next()) columns << q.field(0).asString();
      refill(cmbLinkColumn, columns);
      StoreRule();
    };
    cmbLinkOwner = linkOwner;
    cmbLinkOwner->setObjectName(QStringLiteral("cmbLinkOwner"));
    cmbLinkTable = linkTable;
    cmbLinkTable->setObjectName(QStringLiteral("cmbLinkTable"));
    cmbLinkColumn = linkColumn;
    cmbLinkColumn->setObjectName(QStringLiteral("cmbLinkColumn"));
    // The three link boxes are editable, and they store the rule on each keystroke through
    // editTextChanged.
    for (QComboBox* c : {cmbLinkOwner, cmbLinkTable, cmbLinkColumn}) {
      c->setEditable(true);
      c->setMinimumWidth(140);
      connect(c, &QComboBox::editTextChanged, this, onChange);
    }
    g->addWidget(label(QStringLiteral("リンクテーブル名"), tabLinkColumn), 0, 0);
    g->addWidget(cmbLinkOwner, 0, 1);
    g->addWidget(cmbLinkTable, 0, 2);
    g->addWidget(label(QStringLiteral("項目名"), tabLinkColumn), 1, 0);
    g->addWidget(cmbLinkColumn, 1, 1, 1, 2);
    g->setColumnStretch(3, 1);
    g->setRowStretch(2, 1);
  }

  tabMasterColumn = page("tabMasterColumn");
  {
    auto* g = new QGridLayout(tabMasterColumn);
    // Its items come only from cmbMasterTableSelect, in the parent table's column order.
    cmbColumn = new QComboBox(tabMasterColumn);
    cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
    cmbColumn->setMinimumWidth(180);
    g->addWidget(label(QStringLiteral("項目名"), tabMasterColumn), 0, 0);
    g->addWidget(cmbColumn, 0, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 1);
    connect(cmbColumn, &QComboBox::activated, this, onChange);
  }
  v->addWidget(pagSetType, 1);
  // The editor pane height is kept between 190 and 230 pixels whatever the splitter is dragged to.
  p->setMinimumHeight(190);
  p->setMaximumHeight(230);
  return p;
}

// ---------------------------------------------------------------------------
// Columns and rules

void TfrmDataGenerate::PrepareQueries() {}

void TfrmDataGenerate::ClearColumns() {
  // Emptied together, because ColParams indices and list rows must stay aligned one to one.
  ColParams.clear();
  if (lstColumn) lstColumn->clear();
}

void TfrmDataGenerate::LoadColumns() {
  // Each column becomes a TColParams at the same index in ColParams as its row in lstColumn, and
  // that index is also stored as the item's UserRole data. refreshItem and selectedIndex both
  // depend on this match.
  ui::WaitCursor wait;
  ClearColumns();
  // Keys are rebuilt from scratch. A constraint that has disappeared since the last load does not
  // survive.
  Keys = TKeyInfo();
  db::Query& q = *qryAux;
  const QString semantics = GetNLSLengthSemantics(q);
  // The shared helpers leave the query without parameter creation.
  q.setExpansion(true);
  const int dbVer = FOwner->DBVer();
  {
    QueryCloser c{q};
    q.setSQL(columnQuery(dbVer));
    q.paramByName(QStringLiteral("OWNER")).setAsString(schema());
    q.paramByName(QStringLiteral("TABLENAME")).setAsString(table());
    q.open();
    // Fields 2 (type owner) and 8 (comments) are read by the query but not used here.
    for (; !q.eof(); q.next()) {
      TColumnRow r;
      r.name = q.field(0).asString();
      r.dataType = q.field(1).asString();
      r.dataLength = q.field(3).value();
      r.precision = q.field(4).value();
      r.scale = q.field(5).value();
      r.notNull = q.field(6).asString() == QLatin1String("1");
      r.dataDefault = q.field(7).asString();
      r.charLength = q.field(9).value();
      r.charUsed = q.field(10).asString();
      r.virtualColumn = q.field(11).asString();
      TColParams c = ColumnFromRow(r);
      const int index = int(ColParams.size());
      ColParams << c;
      auto* it = new QTreeWidgetItem(lstColumn);
      it->setText(0, c.ColumnName);
      QString type = c.DataType;
      // A VIRTUAL column shows its type alone. Other columns get the text from GetColumnSizeText
      // in parentheses, when that text is not empty.
      if (type != QLatin1String("VIRTUAL")) {
        const QString size = GetColumnSizeText(r.dataType, r.dataLength, r.precision, r.scale, r.charLength,
                                               r.charUsed, semantics);
        if (!size.isEmpty()) type += QLatin1Char('(') + size + QLatin1Char(')');
      }
      it->setText(1, type);
      it->setText(2, c.NotNull ? QStringLiteral("Y") : QString());
      it->setTextAlignment(2, Qt::AlignCenter);
      it->setData(0, Qt::UserRole, index);
    }
  }
  // Returns one constraint's columns in key position order. The table name is always this dialog's
  // table, so only this table's own constraints can be looked up this way.
  auto consColumns = [&](const QString& owner, const QString& name) {
    QStringList cols;
    QueryCloser c{q};
    q.setExpansion(true);
    q.setSQL(QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                            "AND CONSTRAINT_NAME = :CONST ORDER BY POSITION"));
    q.paramByName(QStringLiteral("OWNER")).setAsString(owner);
    q.paramByName(QStringLiteral("NAME")).setAsString(table());
    q.paramByName(QStringLiteral("CONST")).setAsString(name);
    q.open();
    for (; !q.eof(); q.next()) cols << q.field(0).asString();
    return cols;
  };
  struct Cons {
    QString name, type, rOwner, rName;
  };
  QList<Cons> cons;
  {
    QueryCloser c{q};
    q.setSQL(QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                            "DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
                            "ORDER BY CONSTRAINT_NAME"));
    q.paramByName(QStringLiteral("OWNER")).setAsString(schema());
    q.paramByName(QStringLiteral("TABLENAME")).setAsString(table());
    q.open();
    for (; !q.eof(); q.next())
      cons << Cons{q.field(0).asString(), q.field(1).asString(), q.field(3).asString(), q.field(4).asString()};
  }
  for (const Cons& k : cons) {
    if (k.type == QLatin1String("P")) {
      // Primary key columns get a key icon in the list. UPDATE mode uses this list both for its
      // KEYn parameters and to skip those columns.
      Keys.primary = consColumns(schema(), k.name);
      for (const QString& col : Keys.primary)
        if (QTreeWidgetItem* it = ColumnItem(col)) it->setIcon(0, app::MainImage(46));
    } else if (k.type == QLatin1String("U")) {
      // With several unique constraints, only the last one in name order is kept.
      Keys.unique = consColumns(schema(), k.name);
    } else if (k.type == QLatin1String("R") && !rdoMaster->isChecked()) {
      Keys.foreign1 = consColumns(schema(), k.name);
      Keys.foreign2.clear();
      QueryCloser c{q};
      q.setSQL(QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                              "CONSTRAINT_NAME = :NAME ORDER BY POSITION"));
      q.paramByName(QStringLiteral("OWNER")).setAsString(k.rOwner);
      q.paramByName(QStringLiteral("NAME")).setAsString(k.rName);
      q.open();
      // Only the first referenced column is read, so foreign2 holds at most one entry. The parent
      // schema and table boxes are set from that row even if the key is then rejected.
      if (!q.eof()) {
        cmbMasterSchema->setEditText(q.field(0).asString());
        cmbMasterTable->setEditText(q.field(1).asString());
        Keys.foreign2 << q.field(2).asString();
      }
      q.close();
      // A single-column key gives 1 and 1, so parent mode switches on and the parent's columns are
      // loaded. A two-column key gives 2 and 1, so both lists are cleared and the mode is left as
      // it was.
      if (Keys.foreign1.size() == Keys.foreign2.size()) {
        rdoMaster->setChecked(true);
        Keys.master = true;
        cmbMasterTableSelect();
      } else {
        Keys.foreign1.clear();
        Keys.foreign2.clear();
      }
    }
  }
  Keys.master = rdoMaster->isChecked();
  // Each template box starts with an empty entry, followed by the template names found in the
  // common data folder.
  for (QComboBox* b : {cmbTemplate1, cmbTemplate2}) {
    b->clear();
    b->addItem(QString());
    b->addItems(TemplateNames(CommonDataFolder()));
  }
}

QTreeWidgetItem* TfrmDataGenerate::ColumnItem(const QString& column) const {
  // Linear search by column name that returns the first match, or nullptr when the name is not
  // listed.
  for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
    if (lstColumn->topLevelItem(i)->text(0) == column) return lstColumn->topLevelItem(i);
  return nullptr;
}

void TfrmDataGenerate::SelectColumn(const QString& column) {
  if (QTreeWidgetItem* it = ColumnItem(column)) lstColumn->setCurrentItem(it);
}

int TfrmDataGenerate::selectedIndex() const {
  QTreeWidgetItem* it = lstColumn->currentItem();
  // Returns -1 when no row is current. Otherwise it returns the ColParams index stored in the item
  // by LoadColumns.
  return it ? it->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmDataGenerate::refreshItem(int index) {
  // An out-of-range index is ignored. The setting column shows nothing for stNone, and the
  // parameter column shows RuleParamText's summary.
  if (index < 0 || index >= ColParams.size()) return;
  QTreeWidgetItem* it = lstColumn->topLevelItem(index);
  const TColParams& c = ColParams.at(index);
  it->setText(3, c.SetType == TSetType::stNone ? QString() : SetTypeCaption(c.SetType));
  it->setText(4, RuleParamText(c));
}

void TfrmDataGenerate::SetDefaultRules() {
  const QDateTime now = QDateTime::currentDateTime();
  // Keys.master is refreshed first because ApplyDefaultRule receives Keys and decides each
  // column's default with it.
  Keys.master = rdoMaster->isChecked();
  for (TColParams& c : ColParams) ApplyDefaultRule(c, Keys, now);
}

void TfrmDataGenerate::cmbMasterTableSelect() {
  cmbColumn->clear();
  // Keys.masterColumns is emptied before the query, so if the query throws it stays empty rather
  // than stale. SetRowValues takes a name's position in this list as a field index into the
  // parent's SELECT *, so the list must keep column order.
  Keys.masterColumns.clear();
  db::Query& q = *qryAux;
  QueryCloser c{q};
  q.setExpansion(true);
  q.setSQL(columnQuery(FOwner->DBVer()));
  q.paramByName(QStringLiteral("OWNER")).setAsString(cmbMasterSchema->currentText());
  q.paramByName(QStringLiteral("TABLENAME")).setAsString(cmbMasterTable->currentText());
  q.open();
  for (; !q.eof(); q.next()) Keys.masterColumns << q.field(0).asString();
  cmbColumn->addItems(Keys.masterColumns);
}

void TfrmDataGenerate::rdoNormalClick() {
  // Enables the count box only in normal mode, the parent controls only in parent mode, and the
  // WHERE box only in UPDATE mode.
  lblCount->setEnabled(rdoNormal->isChecked());
  txtCount->setEnabled(rdoNormal->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{lblMaster, cmbMasterSchema, cmbMasterTable, lblCount2, lblCount3,
                                                    txtCountFrom, txtCountTo})
    w->setEnabled(rdoMaster->isChecked());
  txtWhere->setEnabled(rdoUpdate->isChecked());
  Keys.master = rdoMaster->isChecked();
  // Parent values exist only for child rows: the UPDATE mode has no parent
  // row either.
  if (!rdoMaster->isChecked()) {
    for (int i = 0; i < ColParams.size(); ++i) {
      if (ColParams[i].SetType != TSetType::stMaster) continue;
      ColParams[i].ResetRule();
      refreshItem(i);
    }
  }
  // The kinds offered for a column depend on Keys.master, so the editor is reloaded for the
  // selected column.
  const int sel = selectedIndex();
  if (sel >= 0) lstColumnSelectItem();
}

void TfrmDataGenerate::lstColumnSelectItem() {
  const int sel = selectedIndex();
  lblSetType->setEnabled(sel >= 0);
  cmbSetType->setEnabled(sel >= 0);
  {
    // The kind list is rebuilt with signals blocked, so clearing it does not fire activated and
    // store a blank rule.
    QSignalBlocker b(cmbSetType);
    cmbSetType->clear();
    if (sel >= 0) cmbSetType->addItems(OfferedKinds(ColParams.at(sel), Keys));
  }
  // The null-ratio controls start enabled only when NullRatioAllowed accepts the column.
  // cmbSetTypeSelect may narrow this again.
  const bool nullOk = sel >= 0 && NullRatioAllowed(ColParams.at(sel));
  for (QWidget* w : std::initializer_list<QWidget*>{lblNull, txtNull, updNull}) w->setEnabled(nullOk);
  ShowRule();
}

void TfrmDataGenerate::ShowRule() {
  // FChanging stays set while every page widget is reset and then loaded from the selected rule.
  // Without it, each widget change would call StoreRule and overwrite the rule with a partly
  // loaded state.
  FChanging = true;
  const int sel = selectedIndex();
  txtNumFrom->clear();
  txtNumTo->clear();
  txtMarume->clear();
  chkZeros->setChecked(false);
  txtVariable->clear();
  cmbColumn->setCurrentIndex(-1);
  cmbStrType->setCurrentIndex(0);
  chkStrFull->setChecked(false);
  chkPrefix->setChecked(false);
  txtPrefix->clear();
  txtStrDigit->clear();
  cmbDateType->setCurrentIndex(0);
  const QDateTime today(QDate::currentDate(), QTime(0, 0));
  dtpDateFrom->setDateTime(today);
  dtpDateTo->setDateTime(today);
  grdIn->clearContents();
  grdIn->setRowCount(1);
  cmbTemplate1->setCurrentIndex(-1);
  cmbTemplate2->setCurrentIndex(-1);
  txtTemplateSep->clear();
  cmbLinkOwner->setEditText(QString());
  cmbLinkTable->setEditText(QString());
  cmbLinkColumn->setEditText(QString());
  if (sel >= 0) {
    const TColParams& c = ColParams.at(sel);
    // A rule of stNone on a NOT NULL column shows a blank kind (index -1). Any other rule is
    // matched by its caption, and a caption that OfferedKinds did not list also gives -1.
    cmbSetType->setCurrentIndex(c.SetType == TSetType::stNone && c.NotNull ? -1
                                                                           : cmbSetType->findText(SetTypeCaption(c.SetType)));
    switch (c.SetType) {
      case TSetType::stSeqNum:
      case TSetType::stRandNum:
        txtNumFrom->setText(NumberBoxText(c.NumFrom));
        txtNumTo->setText(NumberBoxText(c.NumTo));
        txtMarume->setText(NumberBoxText(c.Marume));
        chkPrefix->setChecked(c.FlgPrefix);
        txtPrefix->setText(c.StrPrefix);
        chkZeros->setChecked(c.StrFull);
        // Zero filling is offered only when the column type is not a number type.
        chkZeros->setEnabled(!IsNumberType(c.DataType));
        break;
      case TSetType::stSeqDate:
      case TSetType::stRandDate:
        // A sequential date always shows date type 1. A random date shows its stored type.
        cmbDateType->setCurrentIndex(c.SetType == TSetType::stSeqDate ? 1 : c.DateType);
        if (c.DateFrom.isValid()) dtpDateFrom->setDateTime(c.DateFrom);
        if (c.DateTo.isValid()) dtpDateTo->setDateTime(c.DateTo);
        break;
      case TSetType::stRandStr:
        cmbStrType->setCurrentIndex(c.StrType);
        chkStrFull->setChecked(c.StrFull);
        txtStrDigit->setText(c.StrDigit);
        break;
      case TSetType::stIn:
        // For example, three stored values give four grid rows, the last one blank so the user can
        // add to it.
        grdIn->setRowCount(int(c.Variable.size()) + 1);
        for (int i = 0; i < c.Variable.size(); ++i) grdIn->setItem(i, 0, new QTableWidgetItem(c.Variable.at(i)));
        break;
      case TSetType::stVar: txtVariable->setPlainText(c.Variable.join(u'\n')); break;
      case TSetType::stTemplate:
        cmbTemplate1->setCurrentIndex(c.TemplateName1.isEmpty() ? -1 : cmbTemplate1->findText(c.TemplateName1));
        cmbTemplate2->setCurrentIndex(c.TemplateName2.isEmpty() ? -1 : cmbTemplate2->findText(c.TemplateName2));
        txtTemplateSep->setText(c.TemplateSep);
        break;
      case TSetType::stLink:
        cmbLinkOwner->setEditText(c.LinkOwner.isEmpty() ? schema() : c.LinkOwner);
        cmbLinkTable->setEditText(c.LinkTable);
        cmbLinkColumn->setEditText(c.LinkColumn);
        break;
      case TSetType::stMaster: cmbColumn->setCurrentIndex(cmbColumn->findText(c.LinkColumn)); break;
      default: break;
    }
    updNull->setValue(c.NullPar);
    txtNull->setText(QString::number(c.NullPar));
  } else {
    cmbSetType->setCurrentIndex(-1);
    updNull->setValue(0);
    txtNull->setText(QStringLiteral("0"));
  }
  // FChanging is cleared before cmbSetTypeSelect, so its closing StoreRule writes the displayed
  // rule back into ColParams. Anything the widgets could not show is dropped in that round trip.
  FChanging = false;
  cmbSetTypeSelect();
}

void TfrmDataGenerate::updateParamControls() {
  // Decides which controls of the number and string pages are visible or enabled from the current
  // selections. It clears text in boxes that have become disabled.
  const int sel = selectedIndex();
  const int kind = cmbStrType->currentIndex();
  // The digit box appears for string kinds 0 to 3 only.
  const bool digits = kind >= 0 && kind <= 3;
  lblStrDigit->setVisible(digits);
  txtStrDigit->setVisible(digits);
  lblStrDigit->setEnabled(!chkStrFull->isChecked());
  txtStrDigit->setEnabled(!chkStrFull->isChecked());
  // The prefix is offered only for character columns and only while the string kind is 0 or none
  // (-1).
  const bool prefixShown = kind <= 0 && sel >= 0 && IsCharType(ColParams.at(sel).DataType);
  chkPrefix->setVisible(prefixShown);
  txtPrefix->setVisible(prefixShown);
  txtPrefix->setEnabled(chkPrefix->isChecked());
  // Clearing a disabled box fires its textChanged handlers. The stored rule therefore loses the
  // value too, unless FChanging is set.
  if (!txtStrDigit->isEnabled() && !txtStrDigit->text().isEmpty()) txtStrDigit->clear();
  if (!txtPrefix->isEnabled() && !txtPrefix->text().isEmpty()) txtPrefix->clear();
}

void TfrmDataGenerate::cmbSetTypeSelect() {
  // The caller's FChanging is restored at the end. The widget changes below therefore store
  // nothing, and the single StoreRule at the end records the result.
  const bool was = FChanging;
  FChanging = true;
  // A blank kind selection counts as stNone.
  const TSetType t = cmbSetType->currentIndex() < 0 ? TSetType::stNone : SetTypeOfCaption(cmbSetType->currentText());
  const int sel = selectedIndex();
  // Null ratios start allowed only for nullable columns.
  bool nullOn = sel >= 0 && !ColParams.at(sel).NotNull;
  switch (t) {
    case TSetType::stNone:
      // stNone, and stVar below, force the ratio to 0 and disable it. StoreRule then records
      // NullPar 0 because the box is disabled.
      updNull->setValue(0);
      txtNull->setText(QStringLiteral("0"));
      nullOn = false;
      pagSetType->setCurrentWidget(tabNone);
      break;
    case TSetType::stSeqNum:
    case TSetType::stRandNum:
      pagSetType->setCurrentWidget(tabNumber);
      // A sequential number has no upper bound, so To is disabled and cleared, and the label above
      // the Marume box switches to its other caption.
      txtNumTo->setEnabled(t == TSetType::stRandNum);
      if (t == TSetType::stSeqNum) txtNumTo->clear();
      lblMarume->setText(t == TSetType::stSeqNum ? QStringLiteral("増分値") : QStringLiteral("丸め単位"));
      cmbStrType->setCurrentIndex(0);
      break;
    case TSetType::stSeqDate:
      pagSetType->setCurrentWidget(tabDate);
      // A sequential date uses date type 1, fixed, with no To picker.
      cmbDateType->setCurrentIndex(1);
      cmbDateType->setEnabled(false);
      dtpDateTo->setVisible(false);
      break;
    case TSetType::stRandDate:
      pagSetType->setCurrentWidget(tabDate);
      cmbDateType->setEnabled(true);
      dtpDateTo->setVisible(true);
      break;
    case TSetType::stRandStr:
      pagSetType->setCurrentWidget(tabStr);
      if (cmbStrType->currentIndex() < 0) cmbStrType->setCurrentIndex(0);
      break;
    case TSetType::stIn: pagSetType->setCurrentWidget(tabIn); break;
    case TSetType::stVar:
      pagSetType->setCurrentWidget(tabVariable);
      updNull->setValue(0);
      txtNull->setText(QStringLiteral("0"));
      nullOn = false;
      break;
    case TSetType::stTemplate: pagSetType->setCurrentWidget(tabTemplate); break;
    case TSetType::stLink:
      pagSetType->setCurrentWidget(tabLinkColumn);
      // A link rule with no owner defaults to the dialog's own schema.
      if (cmbLinkOwner->currentText().isEmpty()) cmbLinkOwner->setEditText(schema());
      break;
    case TSetType::stMaster: pagSetType->setCurrentWidget(tabMasterColumn); break;
  }
  // Kinds that do not use cmbStrType reset it to 0, so updateParamControls sees a known string
  // kind.
  if (t != TSetType::stSeqNum && t != TSetType::stRandNum && t != TSetType::stRandStr) cmbStrType->setCurrentIndex(0);
  for (QWidget* w : std::initializer_list<QWidget*>{lblNull, txtNull, updNull}) w->setEnabled(nullOn);
  updateParamControls();
  FChanging = was;
  StoreRule();
}

void TfrmDataGenerate::StoreRule() {
  // Does nothing while FChanging is set or when no column is selected.
  const int sel = selectedIndex();
  if (FChanging || sel < 0) return;
  TColParams& c = ColParams[sel];
  // ResetRule clears the rule first. Only the fields of the chosen kind are then filled, so values
  // from an earlier kind never linger.
  c.ResetRule();
  const TSetType t = cmbSetType->currentIndex() < 0 ? TSetType::stNone : SetTypeOfCaption(cmbSetType->currentText());
  c.SetType = t;
  switch (t) {
    case TSetType::stSeqNum:
    case TSetType::stRandNum:
      c.NumFrom = txtNumFrom->ValueFloat();
      // A sequential number stores NumTo as 0, whatever the disabled box shows.
      c.NumTo = t == TSetType::stRandNum ? txtNumTo->ValueFloat() : 0;
      c.Marume = txtMarume->ValueFloat();
      c.StrFull = chkZeros->isChecked() && !IsNumberType(c.DataType);
      // A prefix counts only while its checkbox is visible. On a non-character column a ticked but
      // hidden prefix is stored as off, with no text.
      c.FlgPrefix = chkPrefix->isChecked() && chkPrefix->isVisible();
      c.StrPrefix = c.FlgPrefix ? txtPrefix->text() : QString();
      // Re-applies the zero-fill restriction in case the number page was reached without passing
      // through ShowRule.
      chkZeros->setEnabled(!IsNumberType(c.DataType));
      break;
    case TSetType::stRandStr:
      c.StrType = cmbStrType->currentIndex();
      c.StrFull = chkStrFull->isChecked();
      c.StrDigit = txtStrDigit->text();
      break;
    case TSetType::stSeqDate:
    case TSetType::stRandDate:
      c.DateType = t == TSetType::stSeqDate ? 1 : cmbDateType->currentIndex();
      c.DateFrom = dtpDateFrom->dateTime();
      c.DateTo = dtpDateTo->dateTime();
      break;
    case TSetType::stIn: {
      QStringList values;
      for (int r = 0; r < grdIn->rowCount(); ++r) values << (grdIn->item(r, 0) ? grdIn->item(r, 0)->text() : QString());
      while (!values.isEmpty() && values.last().isEmpty()) values.removeLast();
      c.Variable = values;
      break;
    }
    case TSetType::stVar: {
      const QString text = txtVariable->toPlainText();
      // Empty text stores an empty list rather than one empty line.
      c.Variable = text.isEmpty() ? QStringList() : linesOf(text);
      break;
    }
    case TSetType::stTemplate:
      c.TemplateName1 = cmbTemplate1->currentText();
      c.TemplateName2 = cmbTemplate2->currentText();
      c.TemplateSep = txtTemplateSep->text();
      break;
    case TSetType::stMaster: c.LinkColumn = cmbColumn->currentText(); break;
    case TSetType::stLink:
      c.LinkOwner = cmbLinkOwner->currentText();
      c.LinkTable = cmbLinkTable->currentText();
      c.LinkColumn = cmbLinkColumn->currentText();
      break;
    default: break;
  }
  // While the ratio box is disabled, NullPar is stored as 0 whatever the spin box shows.
  c.NullPar = txtNull->isEnabled() ? updNull->value() : 0;
  refreshItem(sel);
}

void TfrmDataGenerate::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FirstShow is queued only on the first show. It then runs from the event loop after this show
  // event has returned.
  if (!FShown) {
    FShown = true;
    QMetaObject::invokeMethod(this, [this] { ui::guarded([this] { FirstShow(); }); }, Qt::QueuedConnection);
  }
}

void TfrmDataGenerate::FirstShow() {
  // Guarded by FLoaded, so a second call does nothing.
  if (FLoaded) return;
  FShown = FLoaded = true;
  IsSJIS = false;
  try {
    db::Query& q = *qryAux;
    QueryCloser c{q};
    q.setSQL(QStringLiteral("select * from nls_database_parameters where parameter ='NLS_CHARACTERSET'"));
    q.open();
    // IsSJIS is set when the NLS_CHARACTERSET value contains "SJIS" at an index above 0.
    if (!q.eof()) IsSJIS = q.field(1).asString().indexOf(QLatin1String("SJIS")) > 0;
  } catch (const db::EDbError&) {
    // If the lookup fails, the character set is treated as not SJIS.
    IsSJIS = false;
  }
  gen_->IsSJIS = IsSJIS;
  // Settings load only after gen_ knows the character set. rdoNormalClick then matches the enabled
  // controls to whichever mode was loaded.
  LoadSettings();
  rdoNormalClick();
}

// ---------------------------------------------------------------------------
// Settings

QString TfrmDataGenerate::SettingsFile() const { return DataGenFileName(CommonDataFolder(), table()); }

void TfrmDataGenerate::LoadSettings() {
  // The prompt appears only when a saved settings document exists for this table. Answering No
  // behaves like having no file: each column gets its default rule.
  const QString found = kxdoc::FindDocument(CommonDataFolder(), QStringLiteral("DATAGEN"),
                                            QFileInfo(SettingsFile()).completeBaseName(), QStringLiteral("prm"));
  if (!found.isEmpty() &&
      AppMessageBox(QStringLiteral("前回の設定値を読み込みますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
    const kxdoc::Document doc = kxdoc::Read(found, QStringLiteral("DATAGEN"));
    if (doc.ok()) {
      for (const kxdoc::Element& e : doc.contents) {
        TGenSettings s;
        // The mode is preset from the current buttons, so whatever ApplySettingsAttributes leaves
        // untouched keeps the mode shown.
        s.mode = rdoUpdate->isChecked() ? 2 : rdoMaster->isChecked() ? 1 : 0;
        ApplySettingsAttributes(e, s);
        (s.mode == 2 ? rdoUpdate : s.mode == 1 ? rdoMaster : rdoNormal)->setChecked(true);
        Keys.master = rdoMaster->isChecked();
        txtCount->setText(QString::number(s.count));
        cmbMasterSchema->setEditText(s.mastOwner);
        cmbMasterTable->setEditText(s.mastTable);
        txtCountFrom->setText(QString::number(s.countFrom));
        txtCountTo->setText(QString::number(s.countTo));
        txtWhere->setPlainText(s.where);
        try {
          cmbMasterTableSelect();
        } catch (const db::EDbError&) {
          // a parent table that is gone leaves the column list empty
        }
        ApplySettingsColumns(e, doc.version, ColParams);
      }
    }
  } else {
    SetDefaultRules();
  }
  Keys.master = rdoMaster->isChecked();
  // Walks each column from last to first through the editor. Selecting a row runs ShowRule,
  // cmbSetTypeSelect and StoreRule, which rebuild the rule from the widgets and refresh its row
  // text. The loop ends with the first column selected.
  for (int i = lstColumn->topLevelItemCount() - 1; i >= 0; --i) {
    lstColumn->setCurrentItem(lstColumn->topLevelItem(i));
    lstColumnSelectItem();
    StoreRule();
  }
}

void TfrmDataGenerate::SaveSettings() {
  TGenSettings s;
  // Stores the mode as 2 for UPDATE, 1 for parent and 0 for normal, matching LoadSettings.
  s.mode = rdoUpdate->isChecked() ? 2 : rdoMaster->isChecked() ? 1 : 0;
  s.count = txtCount->ValueInt();
  s.mastOwner = cmbMasterSchema->currentText();
  s.mastTable = cmbMasterTable->currentText();
  s.countFrom = txtCountFrom->ValueInt();
  s.countTo = txtCountTo->ValueInt();
  s.where = txtWhere->toPlainText();
  QString error;
  // A settings file that cannot be written does not stop the run.
  kxdoc::Write(SettingsFile(), SettingsElement(s, ColParams), &error);
}

// ---------------------------------------------------------------------------
// Checks

void TfrmDataGenerate::failCheck(const QString& message, QWidget* focus) {
  // Shows the warning and brings back the options page. When a widget is given, it gets the focus.
  AppMessageBox(message, ui::MB_OK | ui::MB_ICONWARNING);
  pagGenerate->setCurrentWidget(tabOption);
  if (focus) focus->setFocus();
}

bool TfrmDataGenerate::evaluateFixed(const TColParams& c) {
  // Tests a fixed-value rule by selecting its lines from DUAL inside savepoint SV1. For example,
  // ["'ABC'"] runs "SELECT 'ABC' FROM DUAL"; an error marks the rule invalid.
  bool ok = true;
  try {
    execSQL(QStringLiteral("SAVEPOINT SV1"));
    db::Query& q = *qryAux;
    QueryCloser closer{q};
    // Expansion is off so the expression is sent exactly as typed.
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT ") + c.Variable.join(u'\n') + QStringLiteral(" FROM DUAL"));
    q.open();
  } catch (const db::EDbError&) {
    ok = false;
  }
  try {
    // The rollback to SV1 runs whether or not the select failed, and its own errors are swallowed.
    // qryAux then gets expansion back on.
    execSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
  } catch (const db::EDbError&) {
  }
  qryAux->setExpansion(true);
  return ok;
}

bool TfrmDataGenerate::InputCheck() {
  // Checks run in order: the row count for the mode, the parent table, the primary key needed for
  // UPDATE, then each column's rule. The first failure stops with a message.
  if (rdoNormal->isChecked() && txtCount->ValueInt() < 1) {
    failCheck(QStringLiteral("作成件数を入力して下さい。"), txtCount);
    return false;
  }
  if (rdoMaster->isChecked()) {
    if (cmbMasterSchema->currentText().trimmed().isEmpty()) {
      failCheck(QStringLiteral("親テーブルを指定して下さい。"), cmbMasterSchema);
      return false;
    }
    if (cmbMasterTable->currentText().trimmed().isEmpty()) {
      failCheck(QStringLiteral("親テーブルを指定して下さい。"), cmbMasterTable);
      return false;
    }
    if (txtCountFrom->ValueInt() < 1) {
      failCheck(QStringLiteral("作成件数を入力して下さい。"), txtCountFrom);
      return false;
    }
    if (txtCountTo->ValueInt() < 1) {
      failCheck(QStringLiteral("作成件数を入力して下さい。"), txtCountTo);
      return false;
    }
  }
  if (rdoUpdate->isChecked() && Keys.primary.isEmpty()) {
    failCheck(QStringLiteral("主キーのないテーブルのUPDATEは行えません。"), nullptr);
    return false;
  }
  bool any = false;
  for (int i = 0; i < ColParams.size(); ++i) {
    const TColParams& c = ColParams.at(i);
    if (c.SetType == TSetType::stNone) continue;
    // In UPDATE mode, key columns are never written, so their rules are neither checked nor
    // counted.
    if (rdoUpdate->isChecked() && Keys.primary.contains(c.ColumnName)) continue;
    any = true;
    bool digits = false;
    QString message = CheckRule(c, &digits);
    // The fixed value is tried on the server only after CheckRule has passed it.
    if (message.isEmpty() && c.SetType == TSetType::stVar && !evaluateFixed(c))
      message = QStringLiteral("固定値として設定された値が無効です。");
    if (!message.isEmpty()) {
      lstColumn->setCurrentItem(lstColumn->topLevelItem(i));
      // Focus goes to the digit box when CheckRule flags a digit problem, otherwise to the column
      // list, with the failing column selected.
      failCheck(message, digits ? static_cast<QWidget*>(txtStrDigit) : lstColumn);
      return false;
    }
  }
  if (!any) {
    failCheck(QStringLiteral("いずれかの項目に設定値を指定して下さい。"), lstColumn);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Runs

int TfrmDataGenerate::batchSize() const { return kxOption.DataGenCommit > 0 ? kxOption.DataGenCommit : 1; }

void TfrmDataGenerate::log(const QString& line) {
  // Keeps the newest line in view.
  txtLog->appendPlainText(line);
  txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

void TfrmDataGenerate::logError(const QString& message) {
  // Logs a multi-line error message one line at a time, after normalizing CRLF.
  QString t = message;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& l : t.split(u'\n')) log(l);
}

bool TfrmDataGenerate::askContinue(const QString& text) {
  // Once the user ticks the ignore box, later errors in the run continue without asking. Each run
  // resets FIgnore.
  if (FIgnore) return true;
  bool ignore = false;
  const int r = MessageBoxWithChecks(text, ui::MB_YESNO | ui::MB_ICONWARNING,
                                     {TCheckItem{QStringLiteral("以降のエラーを無視する"), &ignore}});
  if (ignore) FIgnore = true;
  return r == ui::IDYES;
}

void TfrmDataGenerate::execSQL(const QString& sql) {
  // Through the connection, so that it knows its transaction has ended.
  if (sql == QLatin1String("COMMIT")) {
    FOwner->dbsMain().commit();
    return;
  }
  if (sql == QLatin1String("ROLLBACK")) {
    FOwner->dbsMain().rollback();
    return;
  }
  // Any other statement runs on a fresh query with expansion off.
  db::Query q(&FOwner->dbsMain());
  q.setExpansion(false);
  q.setSQL(sql);
  q.execute();
}

void TfrmDataGenerate::loadTemplates() {
  // Only template rules with a name set load a template, and a second name loads the second
  // template. Each run calls this before generating rows.
  for (TColParams& c : ColParams) {
    if (c.SetType != TSetType::stTemplate) continue;
    if (!c.TemplateName1.isEmpty()) ReadTemplate(CommonDataFolder(), c.TemplateName1, c.Template1);
    if (!c.TemplateName2.isEmpty()) ReadTemplate(CommonDataFolder(), c.TemplateName2, c.Template2);
  }
}

void TfrmDataGenerate::prepareExec(const QString& sql, int arraySize) {
  // Binds types for each COLn parameter, where n is the ColParams index. Columns with no such
  // parameter in the SQL are skipped, and so are UPDATE key columns, which get KEYn parameters
  // instead.
  qryExec->close();
  qryExec->params().clear();
  qryExec->setSQL(sql);
  const bool update = rdoUpdate->isChecked();
  for (int i = 0; i < ColParams.size(); ++i) {
    const TColParams& c = ColParams.at(i);
    db::Param* p = qryExec->params().findParam(QStringLiteral("COL%1").arg(i));
    if (!p) continue;
    if (update && Keys.primary.contains(c.ColumnName)) continue;
    // Date rules or date columns bind as date-time. Random numbers, and sequential numbers whose
    // bound SeqBoundAsNumber accepts, bind as BCD. Link and parent values are left untyped and
    // take the type of what is fetched. Anything else binds as a wide string.
    if (c.SetType == TSetType::stSeqDate || c.SetType == TSetType::stRandDate || IsDateType(c.DataType))
      p->setDataType(db::FieldType::ftDateTime);
    else if (c.SetType == TSetType::stRandNum || (c.SetType == TSetType::stSeqNum && SeqBoundAsNumber(c)))
      p->setDataType(db::FieldType::ftFMTBcd);
    else if (c.SetType == TSetType::stLink || c.SetType == TSetType::stMaster)
      p->setDataType(db::FieldType::ftUnknown);
    else
      p->setDataType(db::FieldType::ftWideString);
  }
  // The array size is how many rows one execute call sends.
  qryExec->params().setArraySize(arraySize);
}

void TfrmDataGenerate::OpenLinkQueries() {
  // Builds one SELECT for each distinct link source table and gives each link rule its query and
  // column position. For example, A and B from S.T1 and C from T2 produce "SELECT A, B" at
  // position 0 and "SELECT C" at position 1. A gets column 0, B gets column 1 (one comma so far,
  // plus one) and C gets column 0.
  CloseLinkQueries();
  QStringList keys, selects;
  for (TColParams& c : ColParams) {
    if (c.SetType != TSetType::stLink) continue;
    const QString key = TrimWhite(c.LinkOwner).isEmpty()
                            ? QuoteName(c.LinkTable)
                            : QuoteName(c.LinkOwner) + QLatin1Char('.') + QuoteName(c.LinkTable);
    int pos = int(keys.indexOf(key));
    if (pos < 0) {
      keys << key;
      selects << QStringLiteral("SELECT ") + QuoteName(c.LinkColumn);
      pos = int(keys.size()) - 1;
      c.LinkQueryColPos = 0;
    } else {
      c.LinkQueryColPos = int(selects[pos].count(u',')) + 1;
      selects[pos] += QStringLiteral(", ") + QuoteName(c.LinkColumn);
    }
    c.LinkQueryTabPos = pos;
  }
  for (int i = 0; i < keys.size(); ++i) {
    auto q = std::make_unique<db::Query>(&FOwner->dbsMain());
    q->setExpansion(false);
    q->setSQL(selects.at(i) + QStringLiteral(" FROM ") + keys.at(i));
    q->prepare();
    // Queries are only prepared here. AdvanceLinkQueries opens each one on the first row.
    FLinkQuery.push_back(std::move(q));
    // Each query starts with its empty flag at 0 (not empty).
    FLinkEmpty.push_back(0);
  }
}

void TfrmDataGenerate::CloseLinkQueries() {
  // Close errors are swallowed, so the destructor and finishRun can always clear the lists.
  for (auto& q : FLinkQuery) {
    try {
      q->close();
    } catch (...) {
    }
  }
  FLinkQuery.clear();
  FLinkEmpty.clear();
}

void TfrmDataGenerate::AdvanceLinkQueries() {
  // Runs once per generated row. Each open query moves forward by gen_->LinkAdvance() rows and is
  // reopened from the start when it runs out. A query still at end right after opening is marked
  // empty and skipped from then on.
  for (size_t i = 0; i < FLinkQuery.size(); ++i) {
    if (FLinkEmpty[i]) continue;
    db::Query& q = *FLinkQuery[i];
    if (q.active() && !q.eof()) {
      const int moves = gen_->LinkAdvance();
      for (int m = 0; m < moves && !q.eof(); ++m) q.next();
    }
    if (!q.active() || q.eof()) {
      q.close();
      q.open();
      if (q.eof()) FLinkEmpty[i] = 1;
    }
  }
}

void TfrmDataGenerate::SetRowValues(qint64 rowNo, int arrayIndex, bool update) {
  // Fills array slot arrayIndex with one row's values. rowNo is the row's number within the run,
  // or within its parent row in parent mode.
  AdvanceLinkQueries();
  std::vector<TGetStrByte> prefixes;
  // Sequential numbers that are zero-filled with a prefix need the prefix's length in bytes.
  // FillStrBytes works that out for all of them at once through qryAux, filling iByte.
  for (const TColParams& c : ColParams)
    if (c.SetType == TSetType::stSeqNum && c.FlgPrefix && c.StrFull && !c.StrPrefix.isEmpty())
      prefixes.push_back({c.StrPrefix, 0});
  if (!prefixes.empty()) FillStrBytes(*qryAux, prefixes);
  // The prefix size is counted in characters for NCHAR and NVARCHAR2, and for CHAR and VARCHAR2
  // whose length counts characters. Byte-length CHAR and VARCHAR2 columns use the byte count, and
  // any other type gives 0.
  auto prefixSize = [&](const TColParams& c) {
    if (c.DataType == QLatin1String("NCHAR") || c.DataType == QLatin1String("NVARCHAR2")) return int(c.StrPrefix.size());
    if (c.DataType != QLatin1String("CHAR") && c.DataType != QLatin1String("VARCHAR2")) return 0;
    // A column whose length counts characters is filled by characters.
    if (c.CharUsed) return int(c.StrPrefix.size());
    for (const TGetStrByte& p : prefixes)
      if (p.sValue == c.StrPrefix) return p.iByte;
    return 0;
  };
  for (int i = 0; i < ColParams.size(); ++i) {
    const TColParams& c = ColParams.at(i);
    if (update && Keys.primary.contains(c.ColumnName)) continue;
    // The null draw happens before stNone and stVar columns are skipped. Those two kinds never
    // receive a parameter value here.
    const bool isNull = gen_->DrawNull(c);
    if (c.SetType == TSetType::stNone || c.SetType == TSetType::stVar) continue;
    db::Param& p = qryExec->paramByName(QStringLiteral("COL%1").arg(i));
    if (isNull) {
      p.setValueAt(arrayIndex, QVariant());
      continue;
    }
    QVariant v;
    switch (c.SetType) {
      case TSetType::stSeqNum: v = gen_->SeqNum(c, rowNo, prefixSize(c)); break;
      case TSetType::stSeqDate: v = gen_->SeqDate(c, rowNo); break;
      case TSetType::stRandNum: v = gen_->RandNum(c); break;
      case TSetType::stRandStr: v = gen_->RandStr(c); break;
      case TSetType::stRandDate: v = gen_->RandDate(c); break;
      case TSetType::stIn: v = gen_->Pick(c.Variable); break;
      case TSetType::stTemplate: v = gen_->Template(c); break;
      case TSetType::stLink: {
        // When the link table is empty or the position is out of range, v stays null and the
        // column gets NULL.
        if (c.LinkQueryTabPos < int(FLinkQuery.size()) && !FLinkEmpty[size_t(c.LinkQueryTabPos)]) {
          db::Query& q = *FLinkQuery[size_t(c.LinkQueryTabPos)];
          v = q.field(c.LinkQueryColPos).value();
        }
        break;
      }
      case TSetType::stMaster: {
        // The column's position in Keys.masterColumns is used as the field index in the parent's
        // SELECT *. A name that is missing or beyond the parent's fields throws, which ends the
        // run through the caller's cleanup guard.
        const int pos = int(Keys.masterColumns.indexOf(c.LinkColumn));
        if (pos < 0 || pos >= qryMaster->fieldCount())
          throw db::EDbError(QStringLiteral("親テーブルに列 %1 がありません。").arg(c.LinkColumn));
        v = qryMaster->field(pos).value();
        break;
      }
      default: break;
    }
    p.setValueAt(arrayIndex, v);
  }
}

void TfrmDataGenerate::finishRun() {
  // Restores the main window's default status message and closes the link queries.
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  CloseLinkQueries();
}

void TfrmDataGenerate::btnExecClick() {
  if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
  // Nothing runs unless every check passes and the user confirms. Settings are saved before any
  // data is written.
  if (!InputCheck()) return;
  const QString q = rdoUpdate->isChecked() ? QStringLiteral("データを更新します。よろしいですか？")
                                           : QStringLiteral("データを生成します。よろしいですか？");
  if (AppMessageBox(q, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
  SaveSettings();
  pagGenerate->setCurrentWidget(tabLog);
  pnlResult->setCurrentWidget(txtLog);
  if (rdoUpdate->isChecked()) UpdateRows();
  else if (rdoMaster->isChecked()) InsertChildRows();
  else InsertRows();
}

// Both insert modes share one routine, which checks rdoMaster itself.
void TfrmDataGenerate::InsertRows() { InsertChildRows(); }

void TfrmDataGenerate::InsertChildRows() {
  // Inserts generated rows in batches of batchSize(). In parent mode it inserts between
  // txtCountFrom and txtCountTo child rows for each parent row.
  const bool child = rdoMaster->isChecked();
  ui::WaitCursor wait;
  txtLog->clear();
  FIgnore = false;
  log(QStringLiteral("SQL 文の生成中..."));
  qint64 n = 0;
  qryExec->close();
  loadTemplates();
  const QString sql = GetInsertSQL(ColParams, schema(), table());
  // The guard closes qryMaster and calls finishRun on every way out of the run, including Escape,
  // a declined error and a thrown error.
  struct Finish {
    TfrmDataGenerate* w;
    ~Finish() {
      try {
        w->qryMaster->close();
      } catch (...) {
      }
      w->finishRun();
    }
  } finish{this};
  OpenLinkQueries();
  log(QStringLiteral("データ生成開始"));
  if (TfrmMain* m = frmMain()) m->SetLoopMessage(0, 0);
  // For example, with DataGenCommit set to 500 and 1200 rows, full batches go out when the 501st
  // and 1001st rows are about to be filled. The last 200 rows go out after the loop. With
  // DataGenCommit at 0 or less, batches hold one row and only the final commit happens.
  const int B = batchSize();
  prepareExec(sql, B);
  QElapsedTimer timer;
  timer.start();
  int i = 0;
  bool stop = false;
  auto interrupted = [&] {
    // Rolls back only what has not been committed. Batches already committed stay in the table.
    execSQL(QStringLiteral("ROLLBACK"));
    log(QString());
    log(QStringLiteral("処理を中断しました。"));
    log(QString());
    log(QStringLiteral("データ作成処理が終了しました。"));
  };
  // A full batch: execute it, count it, commit it when batches commit.
  auto flushFull = [&]() -> bool {
    // Executes only when the array is exactly full, so most calls do nothing.
    if (i == 0 || i != B) return true;
    bool go = true;
    qint64 done = 0;
    try {
      qryExec->execute(i);
      done = i;
    } catch (const db::EDbError& e) {
      logError(e.message());
      // On a failed batch, rowsAffected is added to the total as the number of rows that went in
      // before the error.
      done = qryExec->rowsAffected();
      if (!askContinue(QStringLiteral("データ生成中にエラーが発生しました。\r\n処理を継続しますか？"))) go = false;
    }
    n += done;
    if (!go) {
      i = 0;
      return false;
    }
    // A batch commits only when batch commits are configured and it inserted at least one row.
    // prepareExec then rebinds a fresh array.
    if (done > 0 && kxOption.DataGenCommit > 0) {
      execSQL(QStringLiteral("COMMIT"));
      log(CommitLine(n, timer.elapsed()));
    }
    prepareExec(sql, B);
    i = 0;
    return true;
  };
  if (!child) {
    const int count = txtCount->ValueInt();
    for (int j = 0; j < count; ++j) {
      if (ui::IsEscapePressed()) {
        interrupted();
        return;
      }
      if (!flushFull()) {
        stop = true;
        break;
      }
      // The array is flushed before the row is filled, so slot i is always free here.
      SetRowValues(j, i, false);
      ++i;
    }
  } else {
    // The parent table is read in full with SELECT *, so field positions follow the parent's
    // column order.
    qryMaster->setSQL(QStringLiteral("SELECT * FROM ") + QuoteName(cmbMasterSchema->currentText()) + QLatin1Char('.') +
                      QuoteName(cmbMasterTable->currentText()));
    qryMaster->open();
    const int from = txtCountFrom->ValueInt(), to = txtCountTo->ValueInt();
    for (; !qryMaster->eof() && !stop; qryMaster->next()) {
      if (ui::IsEscapePressed()) {
        interrupted();
        return;
      }
      // With a from of 2 and a to of 5, rows 1 and 2 are always made, and rows 3 to 5 are each
      // subject to StopChildRows, which can end the run of child rows early. rowNo restarts at 0
      // for each parent.
      for (int k = 1; k <= to; ++k) {
        if (!flushFull()) {
          stop = true;
          break;
        }
        if (k > from && gen_->StopChildRows(to, k)) break;
        SetRowValues(k - 1, i, false);
        ++i;
      }
    }
    qryMaster->close();
  }
  // Sends whatever partial batch is left. Errors here are logged without asking.
  if (i > 0) {
    try {
      qryExec->execute(i);
      n += i;
    } catch (const db::EDbError& e) {
      logError(e.message());
      n += qryExec->rowsAffected();
    }
  }
  // The final commit covers every row not yet committed, whether or not batch commits are
  // configured.
  if (n > 0) {
    execSQL(QStringLiteral("COMMIT"));
    log(CommitLine(n, timer.elapsed()));
  }
  log(QString());
  log(QStringLiteral("データ作成処理が終了しました。"));
}

void TfrmDataGenerate::UpdateRows() {
  // Writes generated values over each row selected by the key query, one UPDATE per row. Commits
  // come every DataGenCommit successful rows and once more at the end.
  ui::WaitCursor wait;
  txtLog->clear();
  FIgnore = false;
  log(QStringLiteral("SQL 文の生成中..."));
  qint64 m = 0;
  qryExec->close();
  struct Finish {
    TfrmDataGenerate* w;
    ~Finish() {
      try {
        w->qryUpdRec->close();
      } catch (...) {
      }
      w->finishRun();
    }
  } finish{this};
  // The source name is always quoted for the key query, which selects the primary key columns
  // filtered by the typed WHERE text.
  const QString source = QuoteAlways(schema()) + QLatin1Char('.') + QuoteAlways(table());
  qryUpdRec->setSQL(UpdateKeyQuery(Keys.primary, source, txtWhere->toPlainText()));
  loadTemplates();
  // The UPDATE identifies each row through KEYn parameters, which are bound from the key query's
  // fields in primary key order.
  const QString sql = GetUpdateSQL(ColParams, Keys.primary, schema(), table()) + QLatin1Char('\n') +
                      UpdateKeyCondition(Keys.primary);
  OpenLinkQueries();
  log(QStringLiteral("データ更新開始"));
  if (TfrmMain* mw = frmMain()) mw->SetLoopMessage(0, 0);
  try {
    // A bad WHERE clause usually shows up here. The run stops before any row is touched, and the
    // guard still cleans up.
    qryUpdRec->open();
  } catch (const db::EDbError& e) {
    logError(e.message());
    AppMessageBox(QStringLiteral("エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"),
                  ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  QElapsedTimer timer;
  timer.start();
  const int commitEvery = kxOption.DataGenCommit;
  qint64 j = 0;
  for (; !qryUpdRec->eof(); qryUpdRec->next(), ++j) {
    if (ui::IsEscapePressed()) {
      execSQL(QStringLiteral("ROLLBACK"));
      // Only rows since the last commit are rolled back.
      log(QString());
      log(QStringLiteral("処理を中断しました。"));
      log(QString());
      log(QStringLiteral("データ更新処理が終了しました。"));
      return;
    }
    // Rebinds a one-row array for each row, since every UPDATE goes out alone.
    prepareExec(sql, 1);
    SetRowValues(j, 0, true);
    for (int k = 0; k < Keys.primary.size(); ++k)
      qryExec->paramByName(QStringLiteral("KEY%1").arg(k)).setValueAt(0, qryUpdRec->field(k).value());
    try {
      qryExec->execute(1);
      ++m;
    } catch (const db::EDbError& e) {
      logError(e.message());
      if (!askContinue(QStringLiteral("データ更新中にエラーが発生しました。\r\n処理を継続しますか？"))) break;
    }
    // For example, with commitEvery at 100 and 250 successful rows, commits happen at 100 and 200,
    // and the final commit covers 250.
    if (m > 0 && commitEvery > 0 && m % commitEvery == 0) {
      execSQL(QStringLiteral("COMMIT"));
      log(CommitLine(m, timer.elapsed()));
    }
  }
  // Skipped when the last in-loop commit already covered every row, as with exactly 200 rows at an
  // interval of 100.
  if (m > 0 && (commitEvery == 0 || m % commitEvery != 0)) {
    execSQL(QStringLiteral("COMMIT"));
    log(CommitLine(m, timer.elapsed()));
  }
  log(QString());
  log(QStringLiteral("データ更新処理が終了しました。"));
}

void TfrmDataGenerate::btnTestClick() {
  // Runs the chosen mode against a copy of the table named from clock_, then shows up to 100
  // resulting rows in fraData. The copy is dropped afterwards.
  if (!InputCheck()) return;
  if (AppMessageBox(QStringLiteral("データ生成のテストを行い、生成されるデータを表示します。\r\n"
                                   "(実際にテーブルにはデータは生成されません。)よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // The temporary table's DDL commits whatever the session has pending.
  if (FOwner->dbsMain().inTransaction() &&
      AppMessageBox(QStringLiteral("確定されていない変更があります。テスト用テーブルの作成時に確定されます。\r\n"
                                   "よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return;
  SaveSettings();
  pnlResult->setCurrentWidget(fraData);
  const QString cut = GetTmpTableName(table(), *qryAux);
  const QString T = TestTableName(cut, clock_());
  const QString source = QuoteAlways(schema()) + QLatin1Char('.') + QuoteAlways(table());
  fraData->CloseData();
  // Below version 80100 the copy is an ordinary table, created from the source and then truncated.
  // Otherwise it is a global temporary table whose rows vanish on commit.
  if (FOwner->DBVer() < 80100) {
    execSQL(QStringLiteral("CREATE TABLE ") + T + QStringLiteral("AS SELECT * FROM ") + source);
    execSQL(QStringLiteral("TRUNCATE TABLE ") + T);
  } else {
    execSQL(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + T + QStringLiteral(" ON COMMIT DELETE ROWS ") +
            QStringLiteral("AS SELECT * FROM ") + source);
  }
  // The guard drops the copy on every way out, and swallows errors from the drop.
  struct Drop {
    TfrmDataGenerate* w;
    QString T;
    ~Drop() {
      try {
        w->execSQL(QStringLiteral("DROP TABLE ") + T);
        // The DDL committed: the session has nothing pending any more.
        w->execSQL(QStringLiteral("COMMIT"));
      } catch (...) {
      }
    }
  } drop{this, T};
  bool showRows = true;
  qryExec->close();
  loadTemplates();
  OpenLinkQueries();
  if (rdoNormal->isChecked()) {
    prepareExec(GetInsertSQL(ColParams, schema(), table(), T), 100);
    // The trial is capped at 100 rows, the array size bound just above.
    const int count = std::min(txtCount->ValueInt(), 100);
    for (int i = 0; i < count; ++i) SetRowValues(i, i, false);
    if (count > 0) qryExec->execute(count);
  } else if (rdoMaster->isChecked()) {
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(0, 0);
    prepareExec(GetInsertSQL(ColParams, schema(), table(), T), 100);
    QueryCloser closeMaster{*qryMaster};
    qryMaster->setSQL(QStringLiteral("SELECT * FROM ") + QuoteName(cmbMasterSchema->currentText()) + QLatin1Char('.') +
                      QuoteName(cmbMasterTable->currentText()));
    qryMaster->open();
    const int from = txtCountFrom->ValueInt(), to = txtCountTo->ValueInt();
    int j = 0;
    // The parent rows are read until 100 child rows exist in total or Escape is pressed.
    for (; !qryMaster->eof() && j < 100 && !ui::IsEscapePressed(); qryMaster->next()) {
      for (int k = 1; k <= to && j < 100; ++k) {
        if (k > from && gen_->StopChildRows(to, k)) break;
        SetRowValues(k - 1, j, false);
        ++j;
      }
    }
    if (j > 0) {
      try {
        qryExec->execute(j);
      } catch (const db::EDbError& e) {
        AppMessageBox(e.message(), ui::MB_OK);
        if (TfrmMain* m = frmMain()) m->SetDefMessage();
        return;
      }
    }
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
  } else {
    QueryCloser closeKeys{*qryUpdRec};
    try {
      // Copies up to 100 source rows into the test table, then updates those copies with the same
      // key-by-key loop as UpdateRows.
      execSQL(QStringLiteral("INSERT INTO ") + T + QStringLiteral(" SELECT * FROM ") + QuoteName(schema()) +
              QLatin1Char('.') + QuoteName(table()) + QStringLiteral(" WHERE ROWNUM <= ") + QStringLiteral("100"));
      qryUpdRec->setSQL(UpdateKeyQuery(Keys.primary, T, txtWhere->toPlainText()));
      qryUpdRec->open();
      const QString sql = GetUpdateSQL(ColParams, Keys.primary, schema(), table(), T) + QLatin1Char('\n') +
                          UpdateKeyCondition(Keys.primary);
      for (int i = 0; !qryUpdRec->eof(); qryUpdRec->next(), ++i) {
        if (ui::IsEscapePressed()) {
          showRows = false;
          break;
        }
        prepareExec(sql, 1);
        SetRowValues(i, 0, true);
        for (int k = 0; k < Keys.primary.size(); ++k)
          qryExec->paramByName(QStringLiteral("KEY%1").arg(k)).setValueAt(0, qryUpdRec->field(k).value());
        qryExec->execute(1);
      }
    } catch (const db::EDbError&) {
      AppMessageBox(QStringLiteral("テストに失敗しました。"), ui::MB_OK | ui::MB_ICONERROR);
    }
    // Escape during the UPDATE test skips showing the rows. A failed test still shows whatever the
    // copy holds.
    if (!showRows) return;
  }
  fraData->qryData->close();
  // The result grid reads the test table, which the cleanup guard drops as soon as this method
  // returns.
  fraData->SetSQL(QStringLiteral("SELECT * FROM ") + T);
  fraData->Prepare();
  fraData->Open();
  // Every row is read before the table goes.
  fraData->qryData->fetchAll();
  fraData->qryDataAfterOpenClose();
  pagGenerate->setCurrentWidget(tabLog);
}

}  // namespace kx::datamove
