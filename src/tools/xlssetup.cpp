/*
 * Edits the Excel report definitions kept as def documents in the xlsdef folder, one tab per
 * document, with header fields above and three grids (header, detail part 1, detail part 2) of
 * row, column and item. The item column's pick list depends on the selected kind, and a new kind
 * clears all three grids. FLoading suppresses change tracking while code fills the widgets, and
 * FChanged enables Save and Revert and triggers the save prompt on a tab click or on close.
 * LoadReportList rebuilds the tabs and calls LoadReport. SaveReport validates, writes the document
 * and then the list is reloaded.
 */
#include "tools/xlssetup.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "tools/reportdef.h"
#include "tools/xlsitems.h"

namespace kx::tools {

namespace {
// The item column's drop-down list, filled when it opens.
class XlsItemDelegate : public QStyledItemDelegate {
 public:
  XlsItemDelegate(TfrmXLSSetup* w, QTableWidget* grid) : QStyledItemDelegate(grid), w_(w), grid_(grid) {}
  // The empty first entry lets the user clear a cell's item.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* c = new QComboBox(parent);
    c->addItem(QString());
    c->addItems(w_->PickList(grid_));
    return c;
  }
  void setEditorData(QWidget* e, const QModelIndex& i) const override {
    static_cast<QComboBox*>(e)->setCurrentText(i.data().toString());
  }
  // The model argument is ignored: writing through SetCell keeps the trailing-row rule and marks
  // the definition changed.
  void setModelData(QWidget* e, QAbstractItemModel*, const QModelIndex& i) const override {
    w_->SetCell(grid_, i.row(), i.column(), static_cast<QComboBox*>(e)->currentText());
  }

 private:
  TfrmXLSSetup* w_;
  QTableWidget* grid_;
};

// Cells the user never touched have no item, so they read as empty text.
QString xlsCell(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  return it ? it->text() : QString();
}
}  // namespace

TfrmXLSSetup::TfrmXLSSetup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmXLSSetup"));
  setWindowTitle(QStringLiteral("レポート定義"));
  setWindowIcon(app::MainImage(44));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 4);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Builds one toolbar action with its icon, tooltip and a minimum button width.
  auto act = [this, bar](const char* name, const QString& text, const QString& hint, int image) {
    auto* a = new QAction(app::ActionImage(image), text, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    bar->addAction(a);
    if (QWidget* w = bar->widgetForAction(a)) w->setMinimumWidth(78);
    return a;
  };
  actOk = act("actOk", QStringLiteral("登録(&C)"), QStringLiteral("レポート定義を登録します。"), 15);
  actAdd = act("actAdd", QStringLiteral("追加(&A)"), QStringLiteral("レポートを追加します。"), 39);
  actDelete = act("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("選択中のレポートを削除します。"), 40);
  actRefresh = act("actRefresh", QStringLiteral("戻す(&R)"), QStringLiteral("編集前の状態に戻します。"), 16);
  actExit = act("actExit", QStringLiteral("終了(&X)"), QStringLiteral("編集を中断し画面を閉じます。"), 42);
  root->addWidget(bar);
  tabReport = new QTabBar(this);
  tabReport->setObjectName(QStringLiteral("tabReport"));
  tabReport->setExpanding(false);
  root->addWidget(tabReport);

  auto* upper = new QGridLayout;
  cmbDataType = new QComboBox(this);
  cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
  cmbDataType->setMaxVisibleItems(20);
  // Only the captions of rows 0 to 2 are offered as kinds. PickList and SaveReport map the caption
  // back to its row.
  for (int k = 0; k <= 2; ++k) cmbDataType->addItem(XlsItemCaption(k));
  txtName = new TkxStrEdit(this);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtXlsFile = new TkxStrEdit(this);
  txtXlsFile->setObjectName(QStringLiteral("txtXlsFile"));
  btnXLSFile = new QToolButton(this);
  btnXLSFile->setText(QStringLiteral("..."));
  txtBodyTop = new TkxNumEdit(this);
  txtBodyTop->setObjectName(QStringLiteral("txtBodyTop"));
  txtBodyCount = new TkxNumEdit(this);
  txtBodyCount->setObjectName(QStringLiteral("txtBodyCount"));
  grpOutputType = new QGroupBox(QStringLiteral(" 複数データ出力時 "), this);
  auto* og = new QHBoxLayout(grpOutputType);
  // The button ids 0 and 1 are the outputType values that are read and saved.
  rdoOutputType = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(i == 0 ? QStringLiteral("別ファイル") : QStringLiteral("別シート"), grpOutputType);
    rdoOutputType->addButton(r, i);
    og->addWidget(r);
  }
  upper->addWidget(new QLabel(QStringLiteral("定義タイプ")), 0, 0);
  upper->addWidget(cmbDataType, 0, 1);
  upper->addWidget(new QLabel(QStringLiteral("Excel定義名")), 0, 2);
  upper->addWidget(txtName, 0, 3);
  upper->addWidget(new QLabel(QStringLiteral("フォームファイル")), 1, 0);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(txtXlsFile, 1);
  fileRow->addWidget(btnXLSFile);
  upper->addLayout(fileRow, 1, 1, 1, 3);
  upper->addWidget(new QLabel(QStringLiteral("明細開始位置")), 2, 0);
  upper->addWidget(txtBodyTop, 2, 1, Qt::AlignLeft);
  upper->addWidget(new QLabel(QStringLiteral("明細行数")), 2, 2);
  upper->addWidget(txtBodyCount, 2, 3, Qt::AlignLeft);
  upper->addWidget(grpOutputType, 0, 4, 3, 1);
  upper->setColumnStretch(3, 1);
  auto* upperBox = new QWidget(this);
  upperBox->setLayout(upper);
  root->addWidget(upperBox);

  auto makeGrid = [this](const char* name, int itemWidth) {
    // Each grid starts with one empty trailing row, which SetCell and the grid actions keep in
    // place.
    auto* g = new QTableWidget(1, 3, this);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("桁"), QStringLiteral("表示項目")});
    g->setColumnWidth(0, 50);
    g->setColumnWidth(1, 50);
    g->setColumnWidth(2, itemWidth);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    g->setItemDelegateForColumn(2, new XlsItemDelegate(this, g));
    // Covers direct edits of the row and column cells. Writes made by code while FLoading is set
    // are ignored here, so they never count as user changes.
    connect(g, &QTableWidget::itemChanged, this, [this, g](QTableWidgetItem* it) {
      if (FLoading) return;
      SetCell(g, it->row(), it->column(), it->text());
    });
    return g;
  };
  grdHeaderCol = makeGrid("grdHeaderCol", 156);
  grdBodyCol1 = makeGrid("grdBodyCol1", 153);
  grdBodyCol2 = makeGrid("grdBodyCol2", 153);
  auto gridGroup = [this](const QString& title, QTableWidget* g) {
    auto* box = new QGroupBox(title, this);
    auto* l = new QVBoxLayout(box);
    auto* tb = new QToolBar(box);
    tb->setIconSize(QSize(16, 16));
    auto add = [this, tb](int image, const QString& text, std::function<void()> fn) {
      QAction* a = tb->addAction(app::MainImage(image), text);
      a->setToolTip(text);
      connect(a, &QAction::triggered, this, fn);
    };
    add(39, QStringLiteral("追加"), [this, g] { GridAdd(g); });
    add(40, QStringLiteral("削除"), [this, g] { GridDelete(g); });
    add(35, QStringLiteral("上に移動"), [this, g] { GridMove(g, -1); });
    add(36, QStringLiteral("下に移動"), [this, g] { GridMove(g, 1); });
    l->addWidget(tb);
    l->addWidget(g);
    return box;
  };
  auto* lower = new QHBoxLayout;
  lower->addWidget(gridGroup(QStringLiteral(" 見出部 "), grdHeaderCol), 1);
  auto* right = new QVBoxLayout;
  right->addWidget(gridGroup(QStringLiteral(" 明細部1 "), grdBodyCol1), 1);
  right->addWidget(gridGroup(QStringLiteral(" 明細部2 "), grdBodyCol2), 1);
  lower->addLayout(right, 1);
  root->addLayout(lower, 1);
  resize(760, 560);

  connect(cmbDataType, &QComboBox::activated, this, [this] { cmbDataTypeSelect(); });
  for (QLineEdit* e : {static_cast<QLineEdit*>(txtName), static_cast<QLineEdit*>(txtXlsFile),
                       static_cast<QLineEdit*>(txtBodyTop), static_cast<QLineEdit*>(txtBodyCount)})
    connect(e, &QLineEdit::textEdited, this, [this] { setChanged(); });
  connect(rdoOutputType, &QButtonGroup::idClicked, this, [this] { setChanged(); });
  connect(btnXLSFile, &QToolButton::clicked, this, [this] {
    const QString chosen = ui::getOpenFileName(this, QStringLiteral("フォームファイルの選択"), folder() + txtXlsFile->text(),
                                               ExcelFileFilter + QStringLiteral("|すべてのファイル(*.*)|*.*"));
    if (!chosen.isEmpty()) {
      txtXlsFile->setText(chosen);
      setChanged();
    }
  });
  connect(tabReport, &QTabBar::tabBarClicked, this, [this](int index) {
    // Only a click on another tab asks. The tab bar still switches by itself; tabChanging undoes
    // the switch with a queued call on Cancel or when a save fails.
    if (index != tabReport->currentIndex() && !tabChanging(index)) return;
  });
  connect(tabReport, &QTabBar::currentChanged, this, [this] {
    // LoadReportList and the Add action set FLoading and load the report themselves, so this
    // handles only a user's tab switch.
    if (FLoading) return;
    ui::guarded([this] { LoadReport(); });
  });
  connect(actOk, &QAction::triggered, this, [this] {
    ui::guarded([this] {
      // The list is reloaded so a renamed definition shows under its new tab name.
      if (SaveReport()) LoadReportList();
    });
  });
  connect(actAdd, &QAction::triggered, this, [this] {
    // With FLoading set, selecting the untitled tab does not trigger a load. LoadReport then only
    // clears the fields because the tab text is empty.
    FLoading = true;
    tabReport->setCurrentIndex(tabReport->addTab(QString()));
    FLoading = false;
    LoadReport();
    // The new tab counts as unsaved, which disables Add and Delete until it is saved or reverted.
    setChanged();
  });
  connect(actDelete, &QAction::triggered, this, [this] {
    if (tabReport->currentIndex() < 0) return;
    // The No button is the default, so pressing Enter keeps the definition.
    if (AppMessageBoxFmt(QStringLiteral("この%sを削除しますか？"), {QStringLiteral("Excel定義")},
                         ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
      return;
    // If no file is found for the tab name, nothing is removed, but the list is still reloaded.
    const QString path = kxdoc::FindFile(folder(), tabReport->tabText(tabReport->currentIndex()), QStringLiteral("def"));
    if (!path.isEmpty()) QFile::remove(path);
    LoadReportList();
  });
  connect(actRefresh, &QAction::triggered, this, [this] {
    if (AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
      LoadReportList();
  });
  connect(actExit, &QAction::triggered, this, &QDialog::reject);
}

TfrmXLSSetup::~TfrmXLSSetup() = default;

// The folder that definitions are saved to, and the folder the form file dialog starts in.
QString TfrmXLSSetup::folder() const { return kxdoc::WriteFolder(CommonDataFolder(), QStringLiteral("xlsdef")); }

QList<QTableWidget*> TfrmXLSSetup::grids() const { return {grdHeaderCol, grdBodyCol1, grdBodyCol2}; }

void TfrmXLSSetup::clearGrid(QTableWidget* g) {
  // The previous FLoading value is restored, so this works both inside and outside a load.
  const bool was = FLoading;
  FLoading = true;
  g->clearContents();
  g->setRowCount(1);
  FLoading = was;
}

void TfrmXLSSetup::updateActions() {
  // Add and Delete need a tab and no pending change, so an edit must be saved or reverted before
  // them.
  const bool tab = tabReport->currentIndex() >= 0;
  actOk->setEnabled(FChanged);
  actRefresh->setEnabled(FChanged);
  actAdd->setEnabled(tab && !FChanged);
  actDelete->setEnabled(tab && !FChanged);
}

QStringList TfrmXLSSetup::PickList(QTableWidget* grid) const {
  // With no kind selected, the item drop-down offers only its empty entry.
  if (cmbDataType->currentIndex() < 0) return {};
  const int kind = GetXlsItemIndex(cmbDataType->currentText(), 0);
  QStringList out;
  // The grid's position in grids() is the part number: 0 header, 1 detail part 1, 2 detail part 2.
  for (int row : XlsItemsOf(kind, grids().indexOf(grid))) out << XlsItemCaption(row);
  return out;
}

void TfrmXLSSetup::SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  const bool was = FLoading;
  FLoading = true;
  if (!grid->item(row, col)) grid->setItem(row, col, new QTableWidgetItem);
  grid->item(row, col)->setText(text);
  // Typing into the last row appends a fresh empty row, e.g. a grid of 1 row becomes 2 after cell
  // (0,2) gets text. Clearing a cell never removes a row.
  if (row == grid->rowCount() - 1 && !text.isEmpty()) grid->setRowCount(grid->rowCount() + 1);
  FLoading = was;
  // Only calls from outside a load mark the definition changed.
  if (!FLoading) setChanged();
}

void TfrmXLSSetup::GridAdd(QTableWidget* g) {
  const int r = g->currentRow();
  // Inserts an empty row above the current one. The trailing row is refused, e.g. with 3 rows only
  // rows 0 and 1 qualify.
  if (r < 0 || r >= g->rowCount() - 1) return;
  g->insertRow(r);
  g->setCurrentCell(r, g->currentColumn() < 0 ? 0 : g->currentColumn());
  setChanged();
}

void TfrmXLSSetup::GridDelete(QTableWidget* g) {
  const int r = g->currentRow();
  // Same guard as GridAdd, so the trailing empty row can never be deleted.
  if (r < 0 || r >= g->rowCount() - 1) return;
  g->removeRow(r);
  setChanged();
}

void TfrmXLSSetup::GridMove(QTableWidget* g, int delta) {
  const int r = g->currentRow();
  const int to = r + delta;
  // The trailing empty row never moves and nothing moves into it.
  if (r < 0 || r >= g->rowCount() - 1 || to < 0 || to >= g->rowCount() - 1) return;
  // Swapping items cell by cell fires itemChanged, which FLoading silences. The change is recorded
  // once at the end.
  FLoading = true;
  for (int c = 0; c < g->columnCount(); ++c) {
    QTableWidgetItem* a = g->takeItem(r, c);
    QTableWidgetItem* b = g->takeItem(to, c);
    g->setItem(r, c, b);
    g->setItem(to, c, a);
  }
  FLoading = false;
  g->setCurrentCell(to, std::max(0, g->currentColumn()));
  g->scrollToItem(g->item(to, 0));
  setChanged();
}

void TfrmXLSSetup::cmbDataTypeSelect() {
  const QString caption = cmbDataType->currentIndex() >= 0 ? cmbDataType->currentText() : QString();
  // Reselecting the shown kind keeps the grids. Any other kind clears them, because their items
  // belong to the old kind.
  if (caption == FLastKind) return;
  FChanged = true;
  for (QTableWidget* g : grids()) clearGrid(g);
  FLastKind = caption;
  // A name is proposed only when the name field is blank, using the existing tab names.
  if (!caption.isEmpty() && txtName->text().trimmed().isEmpty()) {
    QStringList tabs;
    for (int i = 0; i < tabReport->count(); ++i) tabs << tabReport->tabText(i);
    txtName->setText(ProposeXlsDefName(caption, tabs));
  }
  // The output type group is enabled only for kinds whose row is not 0.
  grpOutputType->setEnabled(!caption.isEmpty() && GetXlsItemIndex(caption, 0) != 0);
  updateActions();
}

bool TfrmXLSSetup::LoadReportList() {
  // FLoading keeps currentChanged from loading each tab as it is removed or added, so the first
  // definition is loaded exactly once at the end.
  FLoading = true;
  while (tabReport->count() > 0) tabReport->removeTab(0);
  for (const QString& p : kxdoc::ListDocuments(CommonDataFolder(), QStringLiteral("xlsdef"), QStringLiteral("def")))
    tabReport->addTab(kxdoc::DocumentName(p));
  if (tabReport->count() > 0) tabReport->setCurrentIndex(0);
  FLoading = false;
  return LoadReport();
}

bool TfrmXLSSetup::LoadReport() {
  FLoading = true;
  // The destructor runs on every return, including a failed read. It records the shown name and
  // tab, which SaveReport and a Cancel use later, and it clears FChanged, which cmbDataTypeSelect
  // sets below.
  struct Done {
    TfrmXLSSetup* w;
    ~Done() {
      w->FLoading = false;
      w->FLoadedName = w->txtName->text();
      w->FChanged = false;
      w->FShownTab = w->tabReport->currentIndex();
      w->updateActions();
    }
  } done{this};
  txtName->clear();
  txtXlsFile->clear();
  txtBodyTop->SetValueInt(0);
  txtBodyCount->SetValueInt(0);
  rdoOutputType->button(0)->setChecked(true);
  cmbDataType->setCurrentIndex(-1);
  // No caption equals this value, so the call below always runs: it clears the grids and disables
  // the output group, even though the combo is empty.
  FLastKind = QStringLiteral("\x01");
  cmbDataTypeSelect();
  const int tab = tabReport->currentIndex();
  // A tab with no file yet, such as one just added, stays with the cleared fields.
  if (tab < 0 || tabReport->tabText(tab).isEmpty()) return true;
  const QString name = tabReport->tabText(tab);
  XlsDefinition d;
  kxdoc::Status status;
  if (!ReadXlsDef(kxdoc::FindDocument(CommonDataFolder(), QStringLiteral("xlsdef"), name, QStringLiteral("def")), &d, &status)) {
    // An unsupported document gets the version message and any other failure gets the parse
    // message; the fields stay cleared.
    AppMessageBox(status == kxdoc::Status::Unsupported ? kxdoc::VersionMessage() : kxdoc::ParseMessage(), ui::MB_ICONERROR);
    return false;
  }
  txtName->setText(name);
  txtXlsFile->setText(d.xlsFile);
  txtBodyTop->SetValueInt(d.bodyTop);
  txtBodyCount->SetValueInt(d.bodyCount);
  // An outputType with no matching button leaves button 0 checked.
  if (QAbstractButton* b = rdoOutputType->button(d.outputType)) b->setChecked(true);
  // The kind's caption is looked for among the kinds offered (an unknown key
  // finds row 0, the object list; INDEX is not offered).
  cmbDataType->setCurrentIndex(cmbDataType->findText(XlsItemCaption(GetXlsItemIndex(d.type, 1))));
  // Clears the grids for the loaded kind. The name is already set, so no name is proposed.
  cmbDataTypeSelect();
  const QList<QList<XlsDefItem>> items{d.header, d.body, d.body2};
  for (int g = 0; g < 3; ++g) {
    QTableWidget* grid = grids()[g];
    for (const XlsDefItem& i : items[g]) {
      const int r = grid->rowCount() - 1;
      // Each item goes just above the trailing empty row, which keeps the rows in file order.
      grid->insertRow(r);
      grid->setItem(r, 0, new QTableWidgetItem(QString::number(i.row)));
      grid->setItem(r, 1, new QTableWidgetItem(QString::number(i.col)));
      grid->setItem(r, 2, new QTableWidgetItem(XlsItemCaption(GetXlsItemIndex(i.key, 1))));
    }
  }
  return true;
}

bool TfrmXLSSetup::SaveReport() {
  QList<QList<XlsGridRow>> rows;
  for (QTableWidget* g : grids()) {
    QList<XlsGridRow> list;
    // The trailing empty row is collected too. Rows with no item are skipped when the definition
    // is built below.
    for (int r = 0; r < g->rowCount(); ++r) list << XlsGridRow{xlsCell(g, r, 2), xlsCell(g, r, 0), xlsCell(g, r, 1)};
    rows << list;
  }
  QStringList others;
  // Names of the other tabs are passed to the check; the current tab's own name is left out.
  for (int i = 0; i < tabReport->count(); ++i)
    if (i != tabReport->currentIndex()) others << tabReport->tabText(i);
  const XlsDefCheck check = CheckXlsDef(cmbDataType->currentIndex() >= 0, txtName->text(), others, txtBodyTop->ValueInt(),
                                        txtBodyCount->ValueInt(), rows);
  if (check.failed()) {
    AppMessageBox(check.message, ui::MB_ICONWARNING);
    if (check.grid >= 0) {
      QTableWidget* g = grids()[check.grid];
      g->setFocus();
      // A grid error selects the cell in column 0 when the field is "row" and in column 1
      // otherwise. Any other field is found by object name, which is why the constructor names its
      // widgets.
      g->setCurrentCell(check.gridRow, check.field == QLatin1String("row") ? 0 : 1);
    } else if (QWidget* w = findChild<QWidget*>(check.field)) {
      w->setFocus();
    }
    return false;
  }
  XlsDefinition d;
  d.xlsFile = txtXlsFile->text();
  d.bodyTop = txtBodyTop->ValueInt();
  d.bodyCount = txtBodyCount->ValueInt();
  // checkedId gives -1 when no button is checked, which is stored as 0.
  d.outputType = std::max(0, rdoOutputType->checkedId());
  d.type = XlsItemKey(GetXlsItemIndex(cmbDataType->currentText(), 0));
  QList<XlsDefItem>* lists[] = {&d.header, &d.body, &d.body2};
  for (int g = 0; g < 3; ++g)
    for (const XlsGridRow& r : rows[g]) {
      if (r.item.trimmed().isEmpty()) continue;
      *lists[g] << XlsDefItem{XlsItemKey(GetXlsItemIndex(r.item, 0)), r.row.trimmed().toInt(), r.col.trimmed().toInt()};
    }
  QString error;
  // FLoadedName, the name the definition had when loaded or last saved, goes with the new name.
  if (!SaveXlsDef(folder(), txtName->text(), FLoadedName, d, &error)) {
    AppMessageBox(error, ui::MB_ICONERROR);
    return false;
  }
  FLoadedName = txtName->text();
  FChanged = false;
  updateActions();
  return true;
}

bool TfrmXLSSetup::tabChanging(int index) {
  if (!FChanged) return true;
  const int r = AppMessageBox(QStringLiteral("情報が変更されています。保存しますか？"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
  if (r == ui::IDCANCEL) {
    // The call is queued so the restore runs after the tab bar has finished its own switch for
    // this click.
    QMetaObject::invokeMethod(this, [this] { tabReport->setCurrentIndex(FShownTab); }, Qt::QueuedConnection);
    return false;
  }
  if (r == ui::IDYES) {
    if (SaveReport()) LoadReportList();
    else QMetaObject::invokeMethod(this, [this] { tabReport->setCurrentIndex(FShownTab); }, Qt::QueuedConnection);
    return false;
  }
  Q_UNUSED(index);
  // The answer No drops the edits, so the load that follows the switch goes ahead without asking
  // again.
  FChanged = false;
  return true;
}

void TfrmXLSSetup::done(int r) {
  // Every close, including Exit and the window's close button, ends here. Cancel or a failed save
  // keeps the dialog open, and a successful save turns the result into Accepted.
  if (FChanged) {
    const int a = AppMessageBox(QStringLiteral("情報が変更されています。保存しますか？"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (a == ui::IDCANCEL) return;
    if (a == ui::IDYES) {
      if (!SaveReport()) return;
      r = QDialog::Accepted;
    }
    FChanged = false;
  }
  QDialog::done(r);
}

namespace {
// The value name prefixes per grid, in grids() order. The column number is appended, e.g. grid 1,
// column 2 gives "BODY12".
const char* const kXlsGridKeys[] = {"HEADER", "BODY1", "BODY2"};
}

void TfrmXLSSetup::LoadWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  // The key is only read when it exists; opening it creates nothing.
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\XLSSETUP"), false)) return;
  // Each value defaults to the current one, so a missing value keeps the size set in the
  // constructor.
  move(r.GetInteger(QStringLiteral("Left"), x()), r.GetInteger(QStringLiteral("Top"), y()));
  resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 3; ++c)
      grids()[g]->setColumnWidth(
          c, r.GetInteger(QLatin1String(kXlsGridKeys[g]) + QString::number(c), grids()[g]->columnWidth(c)));
  r.CloseKey();
}

void TfrmXLSSetup::SaveWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  // Opening with true lets the key be created on the first save.
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\XLSSETUP"), true)) return;
  r.WriteInteger(QStringLiteral("Left"), x());
  r.WriteInteger(QStringLiteral("Top"), y());
  r.WriteInteger(QStringLiteral("Width"), width());
  r.WriteInteger(QStringLiteral("Height"), height());
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 3; ++c)
      r.WriteInteger(QLatin1String(kXlsGridKeys[g]) + QString::number(c), grids()[g]->columnWidth(c));
  r.CloseKey();
}

void TfrmXLSSetup::ShowWindow() {
  {
    // The inner scope destroys the dialog before the main window's report list is rebuilt; that
    // window may be absent.
    TfrmXLSSetup w(frmMain());
    w.LoadWindowLayout();
    // A broken first definition shows its message; the window opens all the
    // same, so the definition can be deleted.
    w.LoadReportList();
    ui::execDialog(w);
    w.SaveWindowLayout();
  }
  if (TfrmMain* m = frmMain()) m->SetReportList();
}

}  // namespace kx::tools
