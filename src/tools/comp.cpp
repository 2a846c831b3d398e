/*
 * Compares database objects between two places, each a connection plus a schema or all schemas.
 * Running a comparison reads each place's object list with a query built from the checked kind
 * buttons, pairs the lists with PairObjects, and generates and compares a DDL script for every
 * pair. The rows are then filtered by the four result check boxes. Place 1 is the form's owner
 * link (set through SetOwnerForm) and place 2 is OwnerForm2; the database boxes update both. Each
 * row keeps its image code and result kind in item roles, so that opening objects and the workbook
 * and clipboard outputs can work from the list alone.
 */
#include "tools/comp.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/fileutils.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::tools {

namespace {

// Which result a row holds (kept beside its text, which may carry an error).
enum CompRowKind { rkEqual = 1, rkDifferent, rkOnly1, rkOnly2 };
// Qt::UserRole itself holds the image code in column 0, so the kind uses the next role. OpenRows
// reads it to decide which places hold the object.
constexpr int kRowKindRole = Qt::UserRole + 1;

// A schema box that fills its list when it drops down.
class CompSchemaBox : public TkxComboBox {
 public:
  using TkxComboBox::TkxComboBox;
  // Runs just before the list opens, so the user list is refreshed on every drop-down.
  std::function<void()> onDropDown;
  void showPopup() override {
    if (onDropDown) onDropDown();
    TkxComboBox::showPopup();
  }
};

// fillConnections stores each window pointer as an integer in the item data. With no current item,
// null is returned.
IObjectListWindow* compLinkOf(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return nullptr;
  return reinterpret_cast<IObjectListWindow*>(combo->currentData().value<quintptr>());
}

// The converted colour is packed with red in the low byte, then green, then blue. For example,
// 0x00336699 gives red 0x99, green 0x66 and blue 0x33. An invalid colour (no manager, or a failed
// conversion) leaves the strip's palette unchanged.
QColor compSessionColor(int sid) {
  quint32 rgb = 0;
  if (!ConectionMgr || !ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString compLayoutKey() { return kProductKey + QStringLiteral("\\GUI\\COMP"); }

}  // namespace

// Builds the widgets, restores the check boxes from CompOption, colours the strip with the owner
// session's colour, and points both database boxes at the owner's connection.
TfrmComp::TfrmComp(IObjectListWindow* owner, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent) {
  setObjectName(QStringLiteral("frmComp"));
  setWindowTitle(QStringLiteral("オブジェクト比較"));
  resize(900, 560);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Command bar with the owner session's colour at its left.
  auto* cmdRow = new QHBoxLayout;
  cmdRow->setSpacing(0);
  pnlPersonalColor = new QWidget(this);
  pnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  pnlPersonalColor->setFixedWidth(12);
  pnlPersonalColor->setAutoFillBackground(true);
  cmdRow->addWidget(pnlPersonalColor);
  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Makes one text-beside-icon command button on the bar and returns it so it can be connected.
  auto button = [this](const char* name, const QString& text, int image, const QString& hint) {
    auto* b = new QToolButton(tolCmd);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(app::ActionImage(image));
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(78);
    tolCmd->addWidget(b);
    return b;
  };
  btnExec = button("btnExec", QStringLiteral("実行(&E)"), 28, QStringLiteral("オブジェクト比較を実行します。"));
  btnOutput = button("btnOutput", QStringLiteral("出力(&P)"), 36, QStringLiteral("表の結果を外部に出力します。"));
  btnExit = button("btnExit", QStringLiteral("終了(&X)"), 42, QStringLiteral("画面を閉じます。"));
  cmdRow->addWidget(tolCmd, 1);
  root->addLayout(cmdRow);

  actOutput = new QAction(QStringLiteral("出力(&P)"), this);
  actOutput->setObjectName(QStringLiteral("actOutput"));
  actExcel = new QAction(app::ActionImage(44), QStringLiteral("Excel出力"), this);
  actExcel->setObjectName(QStringLiteral("actExcel"));
  actExcel->setToolTip(QStringLiteral("実行結果をExcelに出力します。"));
  actCopy = new QAction(app::ActionImage(21), QStringLiteral("クリップボード出力"), this);
  actCopy->setObjectName(QStringLiteral("actCopy"));
  actCopy->setToolTip(QStringLiteral("実行結果をクリップボードにコピーします。"));
  popOutput = new QMenu(this);
  popOutput->addAction(actExcel);
  popOutput->addAction(actCopy);
  btnOutput->setMenu(popOutput);
  // Instant popup: pressing Output only opens the menu of output kinds.
  btnOutput->setPopupMode(QToolButton::InstantPopup);

  // Filters and the two places.
  pnlComp = new QWidget(this);
  pnlComp->setObjectName(QStringLiteral("pnlComp"));
  pnlComp->setFixedHeight(85);
  pnlComp->installEventFilter(this);
  auto* compRow = new QHBoxLayout(pnlComp);
  compRow->setContentsMargins(2, 0, 2, 0);
  grpOption = new QGroupBox(QStringLiteral(" 表示するオブジェクトの条件 "), pnlComp);
  grpOption->setObjectName(QStringLiteral("grpOption"));
  grpOption->setFixedWidth(241);
  auto* optGrid = new QGridLayout(grpOption);
  optGrid->setContentsMargins(6, 2, 6, 2);
  optGrid->setVerticalSpacing(0);
  chkEqurl = new QCheckBox(QStringLiteral("内容一致"), grpOption);
  chkNotEqurl = new QCheckBox(QStringLiteral("内容不一致"), grpOption);
  chkOnly1 = new QCheckBox(QStringLiteral("比較先１にのみ存在する"), grpOption);
  chkOnly2 = new QCheckBox(QStringLiteral("比較先２にのみ存在する"), grpOption);
  chkEqurl->setObjectName(QStringLiteral("chkEqurl"));
  chkNotEqurl->setObjectName(QStringLiteral("chkNotEqurl"));
  chkOnly1->setObjectName(QStringLiteral("chkOnly1"));
  chkOnly2->setObjectName(QStringLiteral("chkOnly2"));
  optGrid->addWidget(chkEqurl, 0, 0);
  optGrid->addWidget(chkNotEqurl, 0, 1);
  optGrid->addWidget(chkOnly1, 1, 0, 1, 2);
  optGrid->addWidget(chkOnly2, 2, 0, 1, 2);
  compRow->addWidget(grpOption);
  // Builds one place group and returns the concrete schema box, because the constructor needs its
  // onDropDown, which the TkxComboBox reference does not expose.
  auto place = [this](const QString& title, QGroupBox*& grp, QComboBox*& db, TkxComboBox*& schema, const char* dbName,
                      const char* schemaName) {
    grp = new QGroupBox(title, pnlComp);
    auto* g = new QGridLayout(grp);
    g->setContentsMargins(6, 2, 6, 2);
    db = new QComboBox(grp);
    db->setObjectName(QLatin1String(dbName));
    auto* s = new CompSchemaBox(grp);
    s->setObjectName(QLatin1String(schemaName));
    s->SetEditable(true);
    s->SetCharCase(ecUpperCase);
    s->setMaxVisibleItems(20);
    schema = s;
    g->addWidget(new QLabel(QStringLiteral("DB"), grp), 0, 0);
    g->addWidget(db, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("スキーマ"), grp), 1, 0);
    g->addWidget(schema, 1, 1);
    g->setColumnStretch(1, 1);
    return s;
  };
  CompSchemaBox* s1 = place(QStringLiteral("比較先１"), grpComp1, cmbDBName1, cmbSchema1, "cmbDBName1", "cmbSchema1");
  CompSchemaBox* s2 = place(QStringLiteral("比較先２"), grpComp2, cmbDBName2, cmbSchema2, "cmbDBName2", "cmbSchema2");
  grpComp1->setObjectName(QStringLiteral("grpComp1"));
  grpComp2->setObjectName(QStringLiteral("grpComp2"));
  // Each schema box lists the users of its own place: box 1 of the owner link, box 2 of
  // OwnerForm2.
  s1->onDropDown = [this] { cmbSchema1DropDown(); };
  s2->onDropDown = [this] { cmbSchema2DropDown(); };
  compRow->addWidget(grpComp1, 1);
  compRow->addWidget(grpComp2);
  root->addWidget(pnlComp);

  // The object kinds.
  pnlNewObj = new QToolBar(QStringLiteral("オブジェクト"), this);
  pnlNewObj->setObjectName(QStringLiteral("pnlNewObj"));
  pnlNewObj->setIconSize(QSize(16, 16));
  // One checkable button per CompKinds entry. The typeCode property is read back by ReadObjects;
  // if no button is checked, an empty code list goes to BuildObjectQuery.
  for (const CompKind& k : CompKinds()) {
    auto* b = new QToolButton(pnlNewObj);
    b->setObjectName(QLatin1String(k.button));
    b->setCheckable(true);
    b->setIcon(app::MainImage(k.code));
    b->setToolTip(QString::fromUtf8(k.hint));
    b->setProperty("typeCode", k.code);
    pnlNewObj->addWidget(b);
    kindButtons << b;
  }
  root->addWidget(pnlNewObj);

  lstComp = new TkxListView(this);
  lstComp->setObjectName(QStringLiteral("lstComp"));
  lstComp->setHeaderLabels({QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"), QStringLiteral("タイプ"),
                            QStringLiteral("比較結果")});
  lstComp->setColumnWidth(0, 200);
  lstComp->setColumnWidth(1, 120);
  lstComp->setColumnWidth(2, 120);
  lstComp->header()->setStretchLastSection(true);
  lstComp->setSelectionMode(QAbstractItemView::SingleSelection);
  lstComp->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstComp->setContextMenuPolicy(Qt::CustomContextMenu);
  root->addWidget(lstComp, 1);
  popObject = new QMenu(this);
  mnuOpen = popObject->addAction(QStringLiteral("開く(&O)"));
  mnuOpen1 = popObject->addAction(QStringLiteral("比較先１のオブジェクトを開く"));
  mnuOpen2 = popObject->addAction(QStringLiteral("比較先２のオブジェクトを開く"));

  // Commands that reach the database run inside ui::guarded.
  connect(btnExec, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExecClick(); }); });
  connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(actExcel, &QAction::triggered, this, [this] { ui::guarded([this] { actExcelExecute(); }); });
  connect(actCopy, &QAction::triggered, this, [this] { ui::guarded([this] { actCopyExecute(); }); });
  connect(cmbDBName1, &QComboBox::currentIndexChanged, this, [this] { cmbDBName1Change(); });
  connect(cmbDBName2, &QComboBox::currentIndexChanged, this, [this] { cmbDBName2Change(); });
  // A double-click opens the selected rows in both places, like the first menu item.
  connect(lstComp, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { mnuOpenClick(); }); });
  // Menu items are enabled from the current selection just before the popup shows.
  connect(lstComp, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    popObjectPopup();
    popObject->popup(lstComp->viewport()->mapToGlobal(p));
  });
  connect(mnuOpen, &QAction::triggered, this, [this] { ui::guarded([this] { mnuOpenClick(); }); });
  connect(mnuOpen1, &QAction::triggered, this, [this] { ui::guarded([this] { mnuOpen1Click(); }); });
  connect(mnuOpen2, &QAction::triggered, this, [this] { ui::guarded([this] { mnuOpen2Click(); }); });
  // Keeps the output commands in step with the rows as they are added or removed.
  connect(lstComp->model(), &QAbstractItemModel::rowsInserted, this, [this] { updateActions(); });
  connect(lstComp->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateActions(); });

  InitForm();
  CreateTaskButton();
  SetFormIcon(1);
  SetTaskCaption(windowTitle());
  // Place 2 starts on the owner too, until the second database box applies its own selection.
  OwnerForm2 = OwnerLink();
  chkEqurl->setChecked(CompOption.Equrl);
  chkNotEqurl->setChecked(CompOption.NotEqurl);
  chkOnly1->setChecked(CompOption.Only1);
  chkOnly2->setChecked(CompOption.Only2);
  if (OwnerLink()) {
    const QColor c = compSessionColor(OwnerLink()->MYSID());
    if (c.isValid()) {
      QPalette pal = pnlPersonalColor->palette();
      pal.setColor(QPalette::Window, c);
      pnlPersonalColor->setPalette(pal);
    }
  }
  const QString key = OwnerLink() ? OwnerLink()->ConnectionKey() : QString();
  // fillConnections blocks signals, so each change handler is called by hand to apply the
  // selection. If the owner's key is absent, the index is -1 and the handler does nothing.
  fillConnections(cmbDBName1, key);
  cmbDBName1Change();
  fillConnections(cmbDBName2, key);
  cmbDBName2Change();
  updateActions();
}

TfrmComp::~TfrmComp() = default;

// A null owner gives no window. The form is docked in the main window when one exists, otherwise
// shown on its own.
TfrmComp* TfrmComp::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  auto* w = new TfrmComp(owner);
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
  return w;
}

// Signals are blocked so clearing and refilling do not run the change handlers. Item text is the
// connection key and item data the window pointer. findText returns -1 for an absent key, leaving
// no current item.
void TfrmComp::fillConnections(QComboBox* combo, const QString& select) {
  QSignalBlocker block(combo);
  combo->clear();
  TfrmMain* m = frmMain();
  if (!m) return;
  for (int i = 0; i < m->ConnectionCount(); ++i) {
    IObjectListWindow* l = m->ConnectionAt(i);
    combo->addItem(l->ConnectionKey(), QVariant::fromValue(reinterpret_cast<quintptr>(l)));
  }
  combo->setCurrentIndex(combo->findText(select, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Place 1 becomes the chosen connection through SetOwnerForm, and its schema goes back to all
// schemas.
void TfrmComp::cmbDBName1Change() {
  if (IObjectListWindow* l = compLinkOf(cmbDBName1)) {
    SetOwnerForm(l);
    cmbSchema1->setEditText(AllSchemasText());
  }
}

void TfrmComp::cmbDBName2Change() {
  if (IObjectListWindow* l = compLinkOf(cmbDBName2)) {
    OwnerForm2 = l;
    cmbSchema2->setEditText(AllSchemasText());
  }
}

namespace {
// The typed schema text survives the refill, and the all-schemas entry always heads the list. A
// null place leaves the box untouched.
void compFillUsers(IObjectListWindow* place, TkxComboBox* box) {
  if (!place) return;
  QStringList users;
  place->Self()->GetUser(users, false);
  users.prepend(AllSchemasText());
  const QString text = box->currentText();
  QSignalBlocker block(box);
  box->clear();
  box->addItems(users);
  box->setEditText(text);
}
}  // namespace

void TfrmComp::cmbSchema1DropDown() {
  ui::guarded([this] { compFillUsers(OwnerLink(), cmbSchema1); });
}

void TfrmComp::cmbSchema2DropDown() {
  ui::guarded([this] { compFillUsers(OwnerForm2, cmbSchema2); });
}

// Checks in order: at least one result filter, both schemas filled in, and not the same place
// twice. The last check compares database text and schema text, so all schemas on the same
// database is also refused.
void TfrmComp::btnExecClick() {
  if (!chkEqurl->isChecked() && !chkNotEqurl->isChecked() && !chkOnly1->isChecked() && !chkOnly2->isChecked()) {
    AppMessageBox(QStringLiteral("表示するオブジェクト条件を指定して下さい。"), ui::MB_ICONWARNING);
    chkEqurl->setFocus();
    return;
  }
  if (cmbSchema1->IsNull()) {
    AppMessageBox(QStringLiteral("比較先１のスキーマを指定して下さい。"), ui::MB_ICONWARNING);
    cmbSchema1->setFocus();
    return;
  }
  if (cmbSchema2->IsNull()) {
    AppMessageBox(QStringLiteral("比較先２のスキーマを指定して下さい。"), ui::MB_ICONWARNING);
    cmbSchema2->setFocus();
    return;
  }
  if (cmbDBName1->currentText() == cmbDBName2->currentText() && cmbSchema1->currentText() == cmbSchema2->currentText()) {
    AppMessageBox(QStringLiteral("比較先が同一の場所を示しています。"), ui::MB_ICONWARNING);
    cmbSchema1->setFocus();
    return;
  }
  RunCompare();
}

// The query combines the checked kinds, the schema and the place's DBA mode, its lines joined with
// CR LF. The shared stop flag means an Escape during the first read also empties the second.
QList<CompEntry> TfrmComp::ReadObjects(IObjectListWindow* place, const QString& schema, bool* stopped) {
  QList<CompEntry> list;
  const QStringList sql = BuildObjectQuery(
      [this] {
        QList<int> codes;
        for (QToolButton* b : kindButtons)
          if (b->isChecked()) codes << b->property("typeCode").toInt();
        return codes;
      }(),
      schema, place->DBAMODE());
  db::Query& q = place->Self()->OpenSQL(sql.join(QStringLiteral("\r\n")));
  struct Closer {
    db::Query& q;
    // Closes the query on every way out, including the early return and any exception while
    // reading fields.
    ~Closer() { q.close(); }
  } closer{q};
  while (!q.eof()) {
    if (*stopped || ui::IsEscapePressed()) {
      *stopped = true;
      // Stopping discards the rows already read.
      return {};
    }
    list << CompEntry{q.field(2).asString(), q.field(1).asString(), q.field(0).asString()};
    q.next();
  }
  return list;
}

// The image code goes in column 0's user role and the kind in column 3's kind role; Rows and
// OpenRows read them back. Scrolling to each new row shows progress.
void TfrmComp::addRow(const CompRow& row, int kind) {
  auto* it = new QTreeWidgetItem(lstComp, {row.name, row.schema, row.type, row.result});
  it->setIcon(0, app::MainImage(row.image));
  it->setData(0, Qt::UserRole, row.image);
  it->setData(3, kRowKindRole, kind);
  lstComp->scrollToItem(it);
}

void TfrmComp::RunCompare() {
  // The filter choices are kept before running, so they persist even if the run stops.
  CompOption.Equrl = chkEqurl->isChecked();
  CompOption.NotEqurl = chkNotEqurl->isChecked();
  CompOption.Only1 = chkOnly1->isChecked();
  CompOption.Only2 = chkOnly2->isChecked();
  IObjectListWindow* place1 = OwnerLink();
  IObjectListWindow* place2 = OwnerForm2;
  if (!place1 || !place2) return;
  const QString schema1 = cmbSchema1->currentText(), schema2 = cmbSchema2->currentText();
  // If either side is all schemas, pairing matches across owners, the script owner setting is left
  // alone, and rows show each object's own owner.
  const bool all = schema1 == AllSchemasText() || schema2 == AllSchemasText();

  // Every way out puts the script options, cursor and status text back.
  struct Restore {
    // Only Owner, Index and Insert are put back; these are the three fields changed below.
    TScriptOption saved = ScriptOption;
    ui::WaitCursor wait;
    ~Restore() {
      ScriptOption.Owner = saved.Owner;
      ScriptOption.Index = saved.Index;
      ScriptOption.Insert = saved.Insert;
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } restore;
  // The status hint and a repaint come before the slow reads so the user sees them.
  if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral(" 比較中... [ESC]キーを押すと処理を中断"));
    m->repaint();
  }
  bool stopped = false;
  const QList<CompEntry> list1 = ReadObjects(place1, schema1, &stopped);
  const QList<CompEntry> list2 = ReadObjects(place2, schema2, &stopped);
  // Script options change only for this run: the owner setting only when both sides name a schema,
  // and index and insert output always off.
  if (!all) ScriptOption.Owner = 2;
  ScriptOption.Index = false;
  ScriptOption.Insert = false;
  lstComp->clear();

  const CompPairing pairing = PairObjects(list1, list2, all);
  const bool showEqual = chkEqurl->isChecked(), showDifferent = chkNotEqurl->isChecked();
  // Generates one object's script into memory, decodes it with the file encoding, and reports
  // success plus any error text.
  auto ddlOf = [](IObjectListWindow* place, int type, const QString& owner, const QString& name, QString* raw,
                  QString* error) -> bool {
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    const bool ok = place->Self()->OutputScriptChecked(type, owner, name, buf, error);
    *raw = text::decode(buf.data(), GetFileEncoding());
    return ok;
  };
  for (const auto& [i, j] : pairing.pairs) {
    // Stopping returns with the rows added so far, skipping the sort and the final message;
    // Restore still runs.
    if (stopped || ui::IsEscapePressed()) return;
    const CompEntry& e1 = list1[i];
    const CompEntry& e2 = list2[j];
    // Name and type come from side 1, so place 2's script is asked for by side 2's owner with side
    // 1's name.
    const QString name = e1.name.trimmed(), type = e1.type.trimmed();
    const int code = GetObjectTypeNo(type);
    QString raw1, raw2, error1, error2;
    const bool ok2 = ddlOf(place2, code, e2.owner.trimmed(), name, &raw2, &error2);
    const bool ok1 = ddlOf(place1, code, e1.owner.trimmed(), name, &raw1, &error1);
    bool equal;
    // Index and sequence scripts are compared as produced. Other scripts have each side's own
    // owner stripped, so the same object in two schemas can compare equal.
    if (code == otIndex || code == otSequence) equal = raw1 == raw2;
    else equal = StripSchema(e1.owner.trimmed(), raw1) == StripSchema(e2.owner.trimmed(), raw2);
    QString result = ResultEqual();
    int kind = rkEqual;
    // A script that could not be made proves nothing equal.
    if (!ok1 || !ok2 || !equal) {
      kind = rkDifferent;
      result = ResultDifferent();
      QStringList errors;
      if (!ok1) errors << QStringLiteral("比較先１: ") + OneLine(error1);
      if (!ok2) errors << QStringLiteral("比較先２: ") + OneLine(error2);
      // Script errors are appended to the result text, for example `<different> (比較先１: message /
      // 比較先２: message)`.
      if (!errors.isEmpty()) result += QStringLiteral(" (") + errors.join(QStringLiteral(" / ")) + QLatin1Char(')');
    }
    // Pairs are always compared, but only the kinds whose check box is on are listed.
    if ((kind == rkEqual && showEqual) || (kind == rkDifferent && showDifferent))
      addRow(CompRow{code, name, e1.owner.trimmed(), type, result}, kind);
  }
  if (chkOnly1->isChecked())
    for (int i : pairing.only1) {
      if (stopped || ui::IsEscapePressed()) return;
      const CompEntry& e = list1[i];
      // With a named schema, the owner column shows that schema rather than the entry's own owner.
      addRow(CompRow{GetObjectTypeNo(e.type.trimmed()), e.name.trimmed(), all ? e.owner.trimmed() : schema1,
                     e.type.trimmed(), ResultOnly1()},
             rkOnly1);
    }
  if (chkOnly2->isChecked())
    for (int j : pairing.only2) {
      if (stopped || ui::IsEscapePressed()) return;
      const CompEntry& e = list2[j];
      addRow(CompRow{GetObjectTypeNo(e.type.trimmed()), e.name.trimmed(), all ? e.owner.trimmed() : schema2,
                     e.type.trimmed(), ResultOnly2()},
             rkOnly2);
    }
  // Rows arrive in pairing order, so they are sorted once at the end.
  lstComp->SortItems();
  AppMessageBox(QStringLiteral("オブジェクト比較を終了しました。"), ui::MB_ICONINFORMATION);
}

// Rebuilds the output rows from the list: image code plus the four column texts, without the kind.
QList<CompRow> TfrmComp::Rows() const {
  QList<CompRow> rows;
  for (int i = 0; i < lstComp->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = lstComp->topLevelItem(i);
    rows << CompRow{it->data(0, Qt::UserRole).toInt(), it->text(0), it->text(1), it->text(2), it->text(3)};
  }
  return rows;
}

void TfrmComp::popObjectPopup() {
  const bool any = !lstComp->selectedItems().isEmpty();
  mnuOpen->setEnabled(any);
  mnuOpen1->setEnabled(any);
  mnuOpen2->setEnabled(any);
}

// Each selected row opens only where its kind says the object exists, so an only-in-1 row never
// opens in place 2.
void TfrmComp::OpenRows(bool place1, bool place2) {
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < lstComp->topLevelItemCount(); ++i)
    if (lstComp->topLevelItem(i)->isSelected()) rows << lstComp->topLevelItem(i);
  if (rows.isEmpty()) return;
  TfrmMain* m = frmMain();
  struct Done {
    TfrmMain* m;
    ~Done() {
      if (m) m->SetDefMessage();
    }
  } done{m};
  const QString s1 = cmbSchema1->currentText(), s2 = cmbSchema2->currentText();
  // When both schemas are named and differ, each place opens from its own schema, because a paired
  // row's schema column shows place 1's owner. For example, with HR and HR2, place 2 opens the
  // object in HR2.
  const bool own = s1 != s2 && s1 != AllSchemasText() && s2 != AllSchemasText();
  int n = 0;
  for (QTreeWidgetItem* it : rows) {
    // Escape stops before the next row; Done resets the status text however the loop ends.
    if (ui::IsEscapePressed()) break;
    if (m) m->SetLoopMessage(++n, rows.size());
    const int kind = it->data(3, kRowKindRole).toInt();
    const int type = it->data(0, Qt::UserRole).toInt();
    if (place1 && OwnerLink() && (kind == rkEqual || kind == rkDifferent || kind == rkOnly1))
      OwnerLink()->OpenObject(type, own ? s1 : it->text(1), it->text(0), kxOption.OpenMode, false, 0);
    if (place2 && OwnerForm2 && (kind == rkEqual || kind == rkDifferent || kind == rkOnly2))
      OwnerForm2->OpenObject(type, own ? s2 : it->text(1), it->text(0), kxOption.OpenMode, false, 0);
  }
}

void TfrmComp::mnuOpenClick() { OpenRows(true, true); }
void TfrmComp::mnuOpen1Click() { OpenRows(true, false); }
void TfrmComp::mnuOpen2Click() { OpenRows(false, true); }

void TfrmComp::updateActions() {
  const bool any = lstComp->topLevelItemCount() > 0;
  actOutput->setEnabled(any);
  btnOutput->setEnabled(any);
  actExcel->setEnabled(any);
  actCopy->setEnabled(any);
}

void TfrmComp::actExcelExecute() {
  if (lstComp->topLevelItemCount() == 0) return;
  // An empty option gives `.XLSX`; either way it is lower-cased. The proposed name is unique
  // within the last-used folder.
  const QString ext = (kxOption.ExcelExt.isEmpty() ? QStringLiteral(".XLSX") : kxOption.ExcelExt).toLower();
  const QString proposed = GetUniqueFileName(kxOption.ExcelDir + QStringLiteral("OBJECTCOMP") + ext);
  QString chosen = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                       ExcelFileFilter + QStringLiteral("|すべてのファイル(*.*)|*.*"));
  if (chosen.isEmpty()) return;
  // An unrecognised extension gets the default appended: `result` becomes `result.xlsx`, while
  // `a.xlsx` stays as it is.
  if (!IsKnownFileExt(chosen)) chosen += ext;
  if (QFileInfo(chosen).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  struct Done {
    ~Done() {
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } done;
  {
    ui::WaitCursor wait;
    const QFileInfo fi(chosen);
    // The chosen folder is created if it does not exist.
    QDir().mkpath(fi.absolutePath());
    // Written beside the chosen name first, so a failure leaves an existing file whole.
    const QString temp = chosen + QStringLiteral(".part");
    QFile::remove(temp);
    try {
      WriteCompWorkbook(temp, Rows());
    } catch (const xlsx::EXlsxError&) {
      QFile::remove(temp);
      AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_ICONWARNING);
      return;
    }
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(chosen);
    if (!QFile::rename(temp, chosen)) {
      QFile::remove(temp);
      AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_ICONWARNING);
      return;
    }
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
  // The folder is remembered, with a trailing slash, only after a successful write.
  kxOption.ExcelDir = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
}

void TfrmComp::actCopyExecute() {
  if (lstComp->topLevelItemCount() == 0) return;
  // The comma choice starts from the saved option. When the dialog is enabled, its check box can
  // change it, and the choice is saved again.
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog &&
      MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                           {{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}}) != ui::IDYES)
    return;
  kxOption.PasteColumn = comma ? 1 : 0;
  TfrmMain* m = frmMain();
  QList<CompRow> rows;
  const QList<CompRow> all = Rows();
  for (int i = 0; i < all.size(); ++i) {
    // Escape truncates the copy to the rows gathered so far.
    if (ui::IsEscapePressed()) break;
    if (m) m->SetLoopMessage(i, all.size());
    rows << all[i];
  }
  QGuiApplication::clipboard()->setText(ClipboardText(rows, comma));
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    if (m) m->SetDefMessage();
  } else if (m) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

// Refills both boxes, keeping their current texts. The window closes when the first box is empty
// or either box has lost its selection, for example when its connection has gone.
void TfrmComp::DBChange(QObject*) {
  const QString t1 = cmbDBName1->currentText(), t2 = cmbDBName2->currentText();
  fillConnections(cmbDBName1, t1);
  fillConnections(cmbDBName2, t2);
  if (cmbDBName1->count() == 0 || cmbDBName1->currentIndex() < 0 || cmbDBName2->currentIndex() < 0) close();
}

// Resets the main window's status text before the base class decides on closing.
bool TfrmComp::CloseQuery() {
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  return TkxForm::CloseQuery();
}

void TfrmComp::resizeEvent(QResizeEvent* e) {
  TkxForm::resizeEvent(e);
  pnlCompResize();
}

void TfrmComp::pnlCompResize() {
  // Both places share what the filters leave.
  grpComp2->setFixedWidth(std::max(0, (pnlComp->contentsRect().width() - grpOption->width()) / 2));
}

// The saved size is applied only in the normal window state; a missing value keeps the current
// size.
void TfrmComp::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(compLayoutKey(), true)) return;
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

// A maximised or minimised size is not saved, so the stored size is always a normal-state one.
void TfrmComp::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(compLayoutKey(), true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::tools
