/*
 * Implements the dependency matrix window for the objects selected in a connection's object list.
 * The constructor tests once whether the SYS tables can be read, and ShowWindow then calls Reload.
 * Reload queries each selected object according to the tab shown and fills FMatrix, and every exit
 * from it ends in show_, which copies FMatrix into the grid. The tab bar and the refresh button
 * both call Reload, and the output menu writes FMatrix to the clipboard or to an Excel file.
 * LoadLayout and SaveLayout keep the window size in the registry.
 */
#include "tools/matrixwin.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::tools {

TfrmMatrix::TfrmMatrix(IObjectListWindow* owner, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent) {
  setObjectName(QStringLiteral("frmMatrix"));
  resize(760, 520);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new QToolBar(this);
  auto button = [bar](const QString& text, int image, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setIcon(app::ActionImage(image));
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(78);
    bar->addWidget(b);
    return b;
  };
  btnRefresh = button(QStringLiteral("最新(&R)"), 16, QStringLiteral("表の内容を最新の状態に更新します。"));
  btnOutput = button(QStringLiteral("出力(&O)"), 36, QStringLiteral("表の内容を外部に出力します。"));
  btnExit = button(QStringLiteral("終了(&X)"), 42, QStringLiteral("画面を閉じます。"));
  actExcel = new QAction(app::ActionImage(44), QStringLiteral("Excel出力(&E)"), this);
  actExcel->setToolTip(QStringLiteral("表の内容をExcelファイルに出力します。"));
  actCopy = new QAction(app::ActionImage(21), QStringLiteral("クリップボード出力(&C)"), this);
  actCopy->setToolTip(QStringLiteral("表の内容をクリップボードにコピーします。"));
  popOutput = new QMenu(this);
  popOutput->addAction(actExcel);
  popOutput->addAction(actCopy);
  btnOutput->setMenu(popOutput);
  // With InstantPopup, pressing the output button only opens its menu.
  btnOutput->setPopupMode(QToolButton::InstantPopup);
  root->addWidget(bar);
  pagMatrix = new QTabBar(this);
  pagMatrix->setObjectName(QStringLiteral("pagMatrix"));
  // The tab order decides what Page() returns: 0 is Referencing, 1 is Referenced and 2 is Columns.
  pagMatrix->addTab(QStringLiteral("OBJECT＼被参照"));
  pagMatrix->addTab(QStringLiteral("OBJECT＼参照"));
  pagMatrix->addTab(QStringLiteral("項目＼表"));
  pagMatrix->setExpanding(false);
  root->addWidget(pagMatrix);
  grdMatrix = new QTableWidget(this);
  grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
  grdMatrix->horizontalHeader()->setVisible(false);
  grdMatrix->verticalHeader()->setVisible(false);
  grdMatrix->horizontalHeader()->setDefaultSectionSize(18);
  grdMatrix->verticalHeader()->setDefaultSectionSize(18);
  grdMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(grdMatrix, 1);
  // Each handler runs through ui::guarded. Switching tabs reloads the whole matrix from the
  // database.
  connect(btnRefresh, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(nullptr); }); });
  connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(actExcel, &QAction::triggered, this, [this] { ui::guarded([this] { actExcelExecute(); }); });
  connect(actCopy, &QAction::triggered, this, [this] { ui::guarded([this] { actCopyExecute(); }); });
  connect(pagMatrix, &QTabBar::currentChanged, this, [this] { ui::guarded([this] { Reload(nullptr); }); });

  InitForm();
  CreateTaskButton();
  SetFormIcon(1);
  if (TfrmObject* o = OwnerForm()) {
    try {
      // The probe's rows are never read. Whether the statement opens without throwing sets
      // L_bAccessDbaTable, and any exception counts as no access.
      db::Query& q = o->OpenSQL(MatrixProbeSQL());
      q.close();
      L_bAccessDbaTable = true;
    } catch (...) {
      L_bAccessDbaTable = false;
    }
  }
}

TfrmMatrix::~TfrmMatrix() = default;

TfrmMatrix* TfrmMatrix::ShowWindow(IObjectListWindow* owner) {
  // Nothing is opened without an owner or when no objects are selected.
  if (!owner || owner->SelectedObjectCount() == 0) return nullptr;
  auto* w = new TfrmMatrix(owner);
  // Under the main window the form becomes a child window; otherwise it is shown on its own.
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
  // The first load runs after the window is shown.
  ui::guarded([w] { w->Reload(nullptr); });
  return w;
}

MatrixPage TfrmMatrix::Page() const {
  // Index 0, and any other unlisted index such as -1, gives Referencing.
  switch (pagMatrix->currentIndex()) {
    case 1: return MatrixPage::Referenced;
    case 2: return MatrixPage::Columns;
  }
  return MatrixPage::Referencing;
}

void TfrmMatrix::Reload(QObject*) {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  // The title and the task caption are set again on each reload from the owner's user and
  // database.
  const QString key = o->UserName() + QStringLiteral(" @ ") + o->DatabaseName();
  setWindowTitle(QStringLiteral("マトリックス表 - ") + key);
  SetTaskCaption(key);
  // The matrix is rebuilt from scratch on each reload.
  FMatrix = DependencyMatrix();
  TfrmMain* m = frmMain();
  // Done's destructor pads and shows the matrix and resets the status text on every exit from
  // Reload: a normal end, Escape, or an exception from a query. So a partial matrix is still
  // displayed. Done is declared before the wait cursor, so the cursor is restored first.
  struct Done {
    TfrmMatrix* w;
    TfrmMain* m;
    ~Done() {
      w->FMatrix.finish();
      w->show_();
      if (m) m->SetDefMessage();
    }
  } done{this, m};
  ui::WaitCursor wait;
  // The length semantics are read once per reload and passed to every column size text.
  const QString lengthSemantics = GetNLSLengthSemantics(o->qryExec());
  const QList<ObjectListItem> items = o->SelectedObjects();
  const MatrixPage page = Page();
  // The SYS-based statement is used only when the connection is in DBA mode and the constructor's
  // probe succeeded.
  const bool dictionary = o->DBAMODE() && L_bAccessDbaTable;
  int k = 0;
  for (const ObjectListItem& it : items) {
    // Escape stops the loop between objects; the objects already done stay in the matrix.
    if (ui::IsEscapePressed()) break;
    if (m) m->SetLoopMessage(++k, items.size());
    const QString typeName = GetObjectTypeName(it.ObjectType);
    if (page != MatrixPage::Columns) {
      const bool mview = it.ObjectType == otMView;
      // On the Referencing page a materialized view is looked up as TABLE. The materialized-view
      // flag then drops rows whose name is the object's own.
      const QString type = page == MatrixPage::Referencing && mview ? GetObjectTypeName(otTable) : typeName;
      // The parameters are given in :OWNER, :NAME, :TYPE order.
      db::Query& q = o->OpenSQL(MatrixDependencySQL(page, dictionary, mview), QStringList{it.Schema, it.ObjectName, type});
      QList<DependencyMatrix::Dep> deps;
      while (!q.eof()) {
        // Column 2 is RENAME_TYPE, so a table that has a materialized view is marked with the
        // materialized view's type code.
        deps << DependencyMatrix::Dep{q.field(0).asString(), q.field(1).asString(), GetObjectTypeNo(q.field(2).asString())};
        q.next();
      }
      q.close();
      FMatrix.addObjectRow(it.Schema, it.ObjectName, it.ObjectType, deps);
    } else {
      // The primary-key column names are read first, so each column can be flagged as it is read.
      QStringList keys;
      db::Query& kq = o->OpenSQL(MatrixKeySQL(), QStringList{it.Schema, it.ObjectName});
      while (!kq.eof()) {
        keys << kq.field(0).asString();
        kq.next();
      }
      kq.close();
      // For an index, the indexed table's column definitions are read.
      db::Query& q = o->OpenSQL(MatrixColumnSQL(it.ObjectType == otIndex, o->DBVer() >= 90000), QStringList{it.Schema, it.ObjectName});
      QList<DependencyMatrix::Column> cols;
      while (!q.eof()) {
        // NULL fields are passed on as an invalid QVariant.
        auto v = [&q](int i) { return q.field(i).isNull() ? QVariant() : q.field(i).value(); };
        const QString size =
            GetColumnSizeText(q.field(1).asString(), v(2), v(3), v(4), v(5), q.field(6).asString(), lengthSemantics);
        // The type text is the bare type when there is no size, and type(size) otherwise.
        const QString typeText = size.isEmpty() ? q.field(1).asString() : q.field(1).asString() + QLatin1Char('(') + size + QLatin1Char(')');
        const QString name = q.field(0).asString();
        bool isKey = false;
        // Key names are matched without regard to case.
        for (const QString& kname : keys) isKey = isKey || kname.compare(name, Qt::CaseInsensitive) == 0;
        cols << DependencyMatrix::Column{name, typeText, isKey};
        q.next();
      }
      q.close();
      FMatrix.addTableColumn(it.Schema, it.ObjectName, it.ObjectType, cols);
    }
  }
}

void TfrmMatrix::show_() {
  // clear() drops all items. The grid is then sized to the matrix, and each cell gets a new item.
  grdMatrix->clear();
  grdMatrix->setRowCount(FMatrix.rowCount());
  grdMatrix->setColumnCount(FMatrix.colCount());
  for (int r = 0; r < FMatrix.rowCount(); ++r)
    for (int c = 0; c < FMatrix.colCount(); ++c) {
      auto* it = new QTableWidgetItem(FMatrix.cell(c, r));
      // Object icons go in column 0 of data rows and in header row 1 of data columns, and only for
      // a positive type code.
      if (c == 0 && r >= 2 && FMatrix.rowType(r) > 0) it->setIcon(app::MainImage(FMatrix.rowType(r)));
      if (r == 1 && c >= 2 && FMatrix.colType(c) > 0) it->setIcon(app::MainImage(FMatrix.colType(c)));
      if (c >= 2 && r >= 2) it->setTextAlignment(Qt::AlignCenter);
      grdMatrix->setItem(r, c, it);
    }
  // Every column is fitted to its contents.
  grdMatrix->resizeColumnToContents(0);
  grdMatrix->resizeColumnToContents(1);
  for (int c = 2; c < FMatrix.colCount(); ++c) grdMatrix->resizeColumnToContents(c);
}

void TfrmMatrix::actCopyExecute() {
  // PasteColumn 1 means comma, and any other value means tab. The confirmation dialog can change
  // this choice, and declining the dialog copies nothing.
  bool comma = kxOption.PasteColumn == 1;
  if (kxOption.PasteDialog &&
      MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION,
                           {{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}}) != ui::IDYES)
    return;
  // The choice is kept for the next copy.
  kxOption.PasteColumn = comma ? 1 : 0;
  QString text;
  // Every line ends with CR LF, the last one included.
  for (const QString& l : FMatrix.lines(comma ? QStringLiteral(",") : QStringLiteral("\t"))) text += l + QStringLiteral("\r\n");
  QGuiApplication::clipboard()->setText(text);
  TfrmMain* m = frmMain();
  // Either a message box or status pane 2 reports that the copy is done.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
    if (m) m->SetDefMessage();
  } else if (m) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

void TfrmMatrix::actExcelExecute() {
  // The extension comes from the options, .XLSX by default, in lower case. The suggested name is a
  // unique MATRIX file in the last Excel folder.
  const QString ext = (kxOption.ExcelExt.isEmpty() ? QStringLiteral(".XLSX") : kxOption.ExcelExt).toLower();
  QString target = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"),
                                       GetUniqueFileName(kxOption.ExcelDir + QStringLiteral("MATRIX") + ext),
                                       ExcelFileFilter + QStringLiteral("|すべてのファイル(*.*)|*.*"));
  if (target.isEmpty()) return;
  // A name without a known extension gets the default extension added.
  if (!IsKnownFileExt(target)) target += ext;
  if (QFileInfo(target).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  // With no matrix form set in the options, the target itself serves as the form, so an existing
  // file is refilled.
  const QString form = kxOption.ExcelFormMatrix.isEmpty() ? target : kxOption.ExcelFormMatrix;
  // Only the default form can be created here. Its result is not used, because the existence
  // checks below decide which source is taken.
  EnsureMatrixForm(form);
  // A form with the same base name but the target's extension is preferred when it exists.
  // Example: with form kxmatrix.xlsx and target a.xls, kxmatrix.xls is used if it exists.
  QString sameExt = QFileInfo(form).path() + QLatin1Char('/') + QFileInfo(form).completeBaseName() + QLatin1Char('.') +
                    QFileInfo(target).suffix();
  const QString templ = QFileInfo::exists(sameExt) ? sameExt : form;
  QDir().mkpath(QFileInfo(target).absolutePath());
  // Output goes to a .part file first, so a failed write leaves the target as it was.
  const QString temp = target + QStringLiteral(".part");
  QFile::remove(temp);
  try {
    ui::WaitCursor wait;
    // An existing target is refilled first. Failing that, an existing form that differs from the
    // target is used; failing that, a new workbook is created. Block styles are copied only in the
    // form case.
    const bool fromTarget = QFileInfo::exists(target);
    const bool fromForm = !fromTarget && QFileInfo::exists(templ) && templ != target;
    std::unique_ptr<xlsx::SheetWriter> sheet = fromTarget ? xlsx::FillTemplate(target, temp, QString())
                                               : fromForm ? xlsx::FillTemplate(templ, temp, QString())
                                                          : xlsx::CreateWorkbook(temp, QString(), true);
    // The form's data block is repeated as far as the matrix reaches.
    if (fromForm)
      for (const BlockCopy& b : MatrixBlockCopies(FMatrix.rowCount(), FMatrix.colCount(), std::max(1, kxOption.ExcelMatrixRow),
                                                  std::max(1, kxOption.ExcelMatrixCol)))
        sheet->CopyBlockStyles(b.row, b.col, b.rows, b.cols, b.toRow, b.toCol);
    // The page's caption stands in the empty corner; rows go out in order.
    for (int r = 0; r < FMatrix.rowCount(); ++r)
      for (int c = 0; c < FMatrix.colCount(); ++c) {
        // Cell (0, 0) takes the current tab's caption. Empty cells are not written, so the source
        // workbook keeps whatever it has there.
        const QString v = r == 0 && c == 0 ? pagMatrix->tabText(pagMatrix->currentIndex()) : FMatrix.cell(c, r);
        if (!v.isEmpty()) sheet->WriteText(r, c, v);
      }
    sheet->Save();
  } catch (const xlsx::EXlsxError&) {
    QFile::remove(temp);
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。"), ui::MB_ICONWARNING);
    return;
  }
  QFile::remove(target);
  QFile::rename(temp, target);
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
  AppMessageBox(QStringLiteral("ファイルが出力されました。"), ui::MB_ICONINFORMATION);
  // The target's folder, with a trailing slash, becomes the folder of the next suggestion.
  kxOption.ExcelDir = QFileInfo(target).absolutePath() + QLatin1Char('/');
}

void TfrmMatrix::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\MATRIX"), true)) return;
  // The size is restored only for a normal window; a missing value keeps the current size.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmMatrix::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\MATRIX"), true)) return;
  // The size is saved only for a normal window, so a maximised or minimised size is never stored.
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::tools
