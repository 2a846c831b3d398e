/*
 * The editor window of one view. The define page shows its columns and comments, the source page
 * its script, the data and plan pages run a SELECT built from a condition panel that moves between
 * those two pages, and grant and cross pages are added by the base. Scripts come from BuildCreate,
 * which reads SourceMode and the current page. Text output (save, print, documents) sets
 * SourceMode to smText around the call and restores it afterwards, even on exceptions.
 * LoadDefinition fills the grid, and AfterLoad snapshots the comments so that scriptInput can mark
 * changed ones. Compile runs the current page's script, followed by the view's triggers.
 */
#include "editors/objects/vieweditor.h"

#include "app/apphooks.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "controls/printdlg.h"
#include "editor/editor.h"
#include "editors/tables/grantframe.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/xlsx/xlsxbook.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/fieldlist.h"
#include "sqlexec/longtextdlg.h"

namespace kx::objeditors {
namespace {

// Grid column indexes in the order of the header labels set in buildDefine.
enum ViewGridCol { vgcName, vgcType, vgcSize, vgcRequired, vgcDefault, vgcComment };

// Cells are always selectable. LoadDefinition makes only the comment column editable.
QTableWidgetItem* vieweditorCell(const QString& text, bool editable) {
  auto* it = new QTableWidgetItem(text);
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) f |= Qt::ItemIsEditable;
  it->setFlags(f);
  return it;
}

// A missing item reads as an empty string, so loops over rows need no null checks.
QString vieweditorText(const QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

// The comment cell's editor: the text and a button that takes it to the
// long-text dialog (as Ctrl+F2 does).
class ViewEditorCommentDelegate : public QStyledItemDelegate {
 public:
  // openDialog receives the row the editor was opened on. Here it is grdColumnEditComment, wrapped
  // in ui::guarded.
  ViewEditorCommentDelegate(QObject* parent, std::function<void(int row)> openDialog)
      : QStyledItemDelegate(parent), FOpenDialog(std::move(openDialog)) {}

  // The line edit is the box's focus proxy, so typing into the cell goes to the text. The row is
  // captured when the editor is created, for the ellipsis button.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("txtCell"));
    edit->setFrame(false);
    auto* btn = new QToolButton(box);
    btn->setObjectName(QStringLiteral("btnEllipsis"));
    btn->setText(QStringLiteral("…"));
    btn->setFocusPolicy(Qt::NoFocus);
    l->addWidget(edit, 1);
    l->addWidget(btn);
    box->setFocusProxy(edit);
    const int row = index.row();
    auto* self = const_cast<ViewEditorCommentDelegate*>(this);
    connect(btn, &QToolButton::clicked, box, [self, box, row] {
      // The typed text goes to the cell first; the dialog edits the cell.
      const std::function<void(int)> open = self->FOpenDialog;
      const int r = row;
      emit self->commitData(box);
      emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
      open(r);
    });
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* e = editor->findChild<QLineEdit*>(QStringLiteral("txtCell"))) e->setText(index.data(Qt::EditRole).toString());
  }
  // The model is written only when the text differs, so opening and leaving a cell unchanged fires
  // no itemChanged and leaves the window unmodified.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* e = editor->findChild<QLineEdit*>(QStringLiteral("txtCell"));
    if (e && e->text() != index.data(Qt::EditRole).toString()) model->setData(index, e->text(), Qt::EditRole);
  }

 private:
  std::function<void(int)> FOpenDialog;
};

}  // namespace

// The output menu gets one entry for each VIEW definition found when the window is built.
// actOutput does nothing itself and only opens that menu. UpdateActions runs last, so the new
// actions start with the right enabled state.
TfrmView::TfrmView(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("VIEW"), QStringLiteral("VIEW"), otView}, parent) {
  BuildFrame();
  resize(937, 480);
  buildDefine();
  buildDataPages();
  // Output: save the script, and the definition documents.
  auto* popOutput = new QMenu(this);
  popOutput->setObjectName(QStringLiteral("popOutput"));
  FactPrint = AddAction("actPrint", QStringLiteral("印刷(&P)"),
                        QStringLiteral("印刷|オブジェクトの情報を印刷します。"), [this] { actPrintExecute(); });
  popOutput->addAction(FactPrint);
  popOutput->addAction(QStringLiteral("ファイル保存(&S)"), this, [this] { ui::guarded([this] { actSaveExecute(); }); });
  FReportNames = ViewDocDefinitionNames(ViewDocFolder());
  for (const QString& name : FReportNames)
    popOutput->addAction(name, this, [this, name] { ui::guarded([this, name] { ReportClick(name); }); });
  FactOutput = AddAction("actOutput", QStringLiteral("出力(&P)"),
                         QStringLiteral("オブジェクトの情報を外部に出力します。|オブジェクトの情報を外部に出力します。"),
                         [] {});
  FactOutput->setMenu(popOutput);
  InsertToolAction(FactOutput);
  FactDataGenerate = AddAction("actDataGenerate", QStringLiteral("生成(&W)"), QStringLiteral("テストデータを生成します。"),
                               [this] { app::RunDataGenerate(OwnerLink(), SchemaText(), NameText()); });
  InsertToolAction(FactDataGenerate);
  UpdateActions();
}

// The required flag is false when the item is missing. The DDL is built in smText mode, so it is
// the stored view's script whatever page is active. SourceMode is put back on every path.
ViewDocData TfrmView::DocumentData() {
  ViewDocData d;
  d.schema = SchemaText();
  d.name = NameText();
  d.comment = FtxtComment->text();
  for (int r = 0; r < FgrdColumn->rowCount(); ++r) {
    ViewDocColumn c;
    c.name = vieweditorText(FgrdColumn, r, vgcName);
    c.type = vieweditorText(FgrdColumn, r, vgcType);
    c.size = vieweditorText(FgrdColumn, r, vgcSize);
    c.required = FgrdColumn->item(r, vgcRequired) && FgrdColumn->item(r, vgcRequired)->checkState() == Qt::Checked;
    c.deflt = vieweditorText(FgrdColumn, r, vgcDefault);
    c.comment = vieweditorText(FgrdColumn, r, vgcComment);
    d.columns.push_back(c);
  }
  // The script as text output writes it, whatever page is active.
  const TSourceMode mode = SourceMode;
  SourceMode = smText;
  QStringList ddl;
  try {
    BuildCreate(ddl);
  } catch (...) {
    SourceMode = mode;
    throw;
  }
  SourceMode = mode;
  d.ddl = ddl.join(QStringLiteral("\r\n"));
  return d;
}

// Nothing is written for a new view or an empty report name. The file name proposed is the view's
// name with the configured Excel extension, or ".xlsx" if none is set.
void TfrmView::ReportClick(const QString& repName) {
  if (repName.isEmpty() || IsNew()) return;
  const QString ext = kxOption.ExcelExt.isEmpty() ? QStringLiteral(".xlsx") : kxOption.ExcelExt.toLower();
  const QString proposed = GetUniqueFileName(kxOption.ExcelDir + QLatin1Char('/') + NameText() + ext);
  QString file = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                     QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (file.isEmpty()) return;
  // A name without an extension that IsKnownFileExt accepts gets the default one, so "spec"
  // becomes "spec.xlsx".
  if (!IsKnownFileExt(file)) file += ext;
  // A name such as ".xlsx" alone has an empty complete base name and is refused before any work is
  // done.
  if (QFileInfo(file).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  ui::WaitCursor wait;
  const QString folder = ViewDocFolder();
  try {
    const ViewDocDefinition def = ReadViewDocDefinition(folder + repName + QStringLiteral(".def"));
    // The template is chosen by the output file's extension, and DocumentData may raise from
    // BuildCreate, which is the reason for the try.
    WriteViewDocument(def, DocumentData(), ViewDocTemplatePath(folder, def.templateFile, file), file);
  } catch (const EViewDoc& e) {
    AppMessageBox(e.message(), ui::MB_ICONERROR);
    return;
  } catch (const xlsx::EXlsxError& e) {
    AppMessageBox(e.message(), ui::MB_ICONERROR);
    return;
  }
  // Said only once the file is written.
  AppMessageBox(QStringLiteral("ファイルが出力されました。"), ui::MB_ICONINFORMATION);
  // The folder is remembered only after a successful write.
  kxOption.ExcelDir = QFileInfo(file).absolutePath();
}

// Only a stored, unmodified view is saved. Lines are joined with CRLF, a final CRLF is added, and
// the text is encoded with the configured file encoding. A failed open or a failed write both show
// the error.
void TfrmView::actSaveExecute() {
  if (IsNew() || Modified()) return;
  QString file = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"),
                                     kxOption.FileDir + QLatin1Char('/') + SchemaText() + QLatin1Char('.') + NameText() +
                                         QStringLiteral(".sql"),
                                     QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
  if (file.isEmpty()) return;
  if (!IsKnownFileExt(file)) file += QStringLiteral(".sql");
  const TSourceMode mode = SourceMode;
  SourceMode = smText;
  QStringList lines;
  try {
    BuildCreate(lines);
  } catch (...) {
    SourceMode = mode;
    throw;
  }
  SourceMode = mode;
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), GetFileEncoding())) < 0) {
    AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + file, ui::MB_ICONERROR);
    return;
  }
  f.close();
  AppMessageBox(QStringLiteral("スクリプトが出力されました。"), ui::MB_ICONINFORMATION);
  kxOption.FileDir = QFileInfo(file).absolutePath();
}

void TfrmView::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("コメント"), page));
  auto* comment = new TkxStrEdit(page);
  comment->setObjectName(QStringLiteral("txtComment"));
  FtxtComment = comment;
  top->addWidget(FtxtComment, 1);
  auto* find = new TkxStrEdit(page);
  find->setObjectName(QStringLiteral("txtFind"));
  find->setMaximumWidth(160);
  auto* btnFind = new QToolButton(page);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setText(QStringLiteral("検索"));
  btnFind->setToolTip(QStringLiteral("項目名を検索"));
  top->addWidget(find);
  top->addWidget(btnFind);
  v->addLayout(top);
  // The search wraps and starts after the current row. For example, with 5 rows and row 3 current,
  // rows 4, 0, 1, 2 and 3 are checked. With no current row (-1) the search starts at row 0. qMax
  // only keeps the modulo off zero.
  auto findNext = [this, find] {
    const QString t = find->text().trimmed();
    if (t.isEmpty()) return;
    const int rows = FgrdColumn->rowCount();
    for (int k = 1; k <= rows; ++k) {
      const int r = (FgrdColumn->currentRow() + k) % qMax(1, rows);
      if (vieweditorText(FgrdColumn, r, vgcName).contains(t, Qt::CaseInsensitive)) {
        FgrdColumn->setCurrentCell(r, vgcName);
        return;
      }
    }
    AppMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), ui::MB_ICONWARNING);
  };
  connect(btnFind, &QToolButton::clicked, this, [findNext] { ui::guarded(findNext); });
  connect(find, &QLineEdit::returnPressed, this, [findNext] { ui::guarded(findNext); });

  // Widths are set for the first five columns, and the comment column stretches to fill the rest.
  FgrdColumn = new QTableWidget(0, 6, page);
  FgrdColumn->setObjectName(QStringLiteral("grdColumn"));
  FgrdColumn->setHorizontalHeaderLabels({QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"),
                                         QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント")});
  FgrdColumn->verticalHeader()->setVisible(false);
  FgrdColumn->verticalHeader()->setDefaultSectionSize(19);
  const int widths[] = {180, 100, 100, 60, 100};
  for (int i = 0; i < 5; ++i) FgrdColumn->setColumnWidth(i, widths[i]);
  FgrdColumn->horizontalHeader()->setStretchLastSection(true);
  FgrdColumn->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  v->addWidget(FgrdColumn, 1);
  // Only comment edits mark the window modified. The other cells are read-only, and LoadDefinition
  // blocks signals while filling the grid.
  connect(FgrdColumn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (it->column() == vgcComment) SetModifiedByUser();
  });
  // The window's eventFilter catches Ctrl+F2 on the grid.
  FgrdColumn->installEventFilter(this);
  FgrdColumn->setItemDelegateForColumn(
      vgcComment, new ViewEditorCommentDelegate(FgrdColumn, [this](int row) {
        ui::guarded([this, row] { grdColumnEditComment(row); });
      }));
  WatchChanges(FtxtComment);
}

void TfrmView::buildDataPages() {
  FtabData = new QWidget;
  FtabData->setObjectName(QStringLiteral("tabData"));
  FtabExplan = new QWidget;
  FtabExplan->setObjectName(QStringLiteral("tabExplan"));
  pagObject()->addTab(FtabData, QStringLiteral("データ"));
  pagObject()->addTab(FtabExplan, QStringLiteral("実行計画"));
  AddGrantPage();
  AddCrossPage();

  // The condition panel: shared by the data and plan pages.
  FpnlWhere = new TfraWherePanel(FtabData, [this] { pagObjectChange(); });
  connect(FpnlWhere->btnExecSQL(), &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExecSQLClick(); }); });
  connect(FpnlWhere->btnField(), &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFieldClick(); }); });

  auto* dataLay = new QVBoxLayout(FtabData);
  dataLay->setContentsMargins(0, 0, 0, 0);
  auto* splWhere = new QSplitter(Qt::Vertical, FtabData);
  splWhere->setObjectName(QStringLiteral("splWhere"));
  splWhere->addWidget(FpnlWhere);
  FfraData = new TfraData(this, this);
  FfraData->setObjectName(QStringLiteral("fraData"));
  splWhere->addWidget(FfraData);
  splWhere->setStretchFactor(1, 1);
  dataLay->addWidget(splWhere);

  auto* planLay = new QVBoxLayout(FtabExplan);
  planLay->setContentsMargins(0, 0, 0, 0);
  auto* splExplan = new QSplitter(Qt::Vertical, FtabExplan);
  splExplan->setObjectName(QStringLiteral("splExplan"));
  FfraExplan = new sqlexec::TfraExplan(this, splExplan);
  FfraExplan->setObjectName(QStringLiteral("fraExplan"));
  splExplan->addWidget(FfraExplan);
  splExplan->setStretchFactor(0, 1);
  planLay->addWidget(splExplan);

}

bool TfrmView::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Ctrl must be the only modifier, and the current column must be the comment column. Otherwise
    // the key goes to the base filter.
    if (o == FgrdColumn && k->key() == Qt::Key_F2 && k->modifiers() == Qt::ControlModifier &&
        FgrdColumn->currentColumn() == vgcComment) {
      ui::guarded([this] { grdColumnEditComment(FgrdColumn->currentRow()); });
      return true;
    }
  }
  return TfrmObjectEditor::eventFilter(o, e);
}

void TfrmView::grdColumnEditComment(int row) {
  QTableWidgetItem* it = FgrdColumn->item(row, vgcComment);
  if (!it) return;
  QString text = it->text();
  // The cell is rewritten only when the dialog returns 1 and the text actually changed.
  if (TfrmMemo::ShowWindow(text, false) == 1 && text != it->text()) {
    it->setText(text);  // itemChanged marks the window modified
  }
}

void TfrmView::btnGrdWhereClearClick() { FpnlWhere->btnGrdWhereClearClick(); }

void TfrmView::btnFieldClick() {
  // Changing the shown fields re-runs the page change, so the data page's SELECT is rebuilt with
  // them.
  sqlexec::TfrmFieldList::ShowWindow(OwnerForm(), SchemaText(), NameText(), FpnlWhere->ShowFld());
  pagObjectChange();
}

QTableWidget* TfrmView::grdWhere() const { return FpnlWhere->grdWhere(); }
QTableWidget* TfrmView::grdParam() const { return FpnlWhere->grdParam(); }
TkxComboBox* TfrmView::cmbWhere() const { return FpnlWhere->cmbWhere(); }
TkxNumEdit* TfrmView::txtRecord() const { return FpnlWhere->txtRecord(); }
QStringList& TfrmView::ShowFld() { return FpnlWhere->ShowFld(); }

QString TfrmView::RowLimitText() const { return FpnlWhere->RowLimitText(); }

// The first row whose name matches exactly, case included. The result is empty when no row
// matches.
QString TfrmView::ColumnComment(const QString& column) const {
  for (int r = 0; r < FgrdColumn->rowCount(); ++r)
    if (vieweditorText(FgrdColumn, r, vgcName) == column) return vieweditorText(FgrdColumn, r, vgcComment);
  return {};
}

QString TfrmView::ColumnDataType(const QString& column) const {
  for (int r = 0; r < FgrdColumn->rowCount(); ++r)
    if (vieweditorText(FgrdColumn, r, vgcName) == column) return vieweditorText(FgrdColumn, r, vgcType);
  return {};
}

// 0 when the window has no owner link.
int TfrmView::HostDBVer() const { return OwnerLink() ? OwnerLink()->DBVer() : 0; }

QString TfrmView::qualified() const { return GetSchemaPrefix(SchemaText()) + QuoteName(NameText()); }

void TfrmView::LoadDefinition() {
  // The length semantics are read with their own query before the columns query, and they are
  // passed to GetColumnSizeText for each row.
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  QString semantics;
  {
    db::Query q(Connection());
    semantics = GetNLSLengthSemantics(q);
  }
  // Signals stay blocked until the function returns, so filling the comment cells never marks the
  // window modified.
  QSignalBlocker block(FgrdColumn);
  FgrdColumn->setRowCount(0);
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(ViewColumnsQuerySQL(ver));
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q.paramByName(QStringLiteral("TABLENAME")).setAsWideString(NameText());
  q.open();
  for (; !q.eof(); q.next()) {
    const int r = FgrdColumn->rowCount();
    FgrdColumn->insertRow(r);
    QString type;
    // Field 11 is the virtual flag, and such columns show the type VIRTUAL. Otherwise field 2, the
    // type owner, prefixes field 1 through GetSchemaPrefix with the view's schema.
    if (q.field(11).asString() == QLatin1String("YES")) {
      type = QStringLiteral("VIRTUAL");
    } else {
      const QString owner = q.field(2).asString().trimmed();
      type = (owner.isEmpty() ? QString() : GetSchemaPrefix(owner, SchemaText())) + q.field(1).asString();
    }
    FgrdColumn->setItem(r, vgcName, vieweditorCell(q.field(0).asString(), false));
    FgrdColumn->setItem(r, vgcType, vieweditorCell(type, false));
    FgrdColumn->setItem(r, vgcSize,
                        vieweditorCell(GetColumnSizeText(type, q.field(3).value(), q.field(4).value(),
                                                         q.field(5).value(), q.field(9).value(),
                                                         q.field(10).asString(), semantics),
                                       false));
    auto* req = vieweditorCell(QString(), false);
    // Field 6 holds the required flag, which is checked only when it reads "1".
    req->setCheckState(q.field(6).asString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    FgrdColumn->setItem(r, vgcRequired, req);
    FgrdColumn->setItem(r, vgcDefault, vieweditorCell(q.field(7).asString(), false));
    FgrdColumn->setItem(r, vgcComment, vieweditorCell(q.field(8).asString(), true));
  }
  q.close();
  db::Query c(Connection());
  c.setExpansion(false);
  c.options().paramCreate = true;
  c.setSQL(ViewCommentQuerySQL());
  BindQuery(c);
  c.open();
  // A view with no comment row gets an empty comment box.
  FtxtComment->setText(c.eof() ? QString() : c.field(0).asString());
  c.close();
}

// The loaded comments are kept by row index for scriptInput's change flags. A new view keeps its
// condition panel columns unset.
void TfrmView::AfterLoad() {
  FLoadedComment = FtxtComment->text();
  FLoadedColumnComments.clear();
  QStringList names, types;
  for (int r = 0; r < FgrdColumn->rowCount(); ++r) {
    FLoadedColumnComments << vieweditorText(FgrdColumn, r, vgcComment);
    names << vieweditorText(FgrdColumn, r, vgcName);
    types << vieweditorText(FgrdColumn, r, vgcType);
  }
  if (IsNew()) return;
  FpnlWhere->SetColumns(names, types);
}

// FORCE is used only in text mode. The column list option comes from the script options in text
// mode and from the display option otherwise. A row past the snapshot compares against an empty
// string, so any non-empty comment there counts as changed.
ViewScriptInput TfrmView::scriptInput() const {
  ViewScriptInput in;
  in.qualifiedName = qualified();
  in.force = SourceMode == smText && ScriptOption.ViewForce;
  in.columnList = SourceMode == smText ? ScriptOption.ViewCol : kxOption.ShowColumnSource;
  in.comment = FtxtComment->text();
  in.commentChanged = FtxtComment->text() != FLoadedComment;
  for (int r = 0; r < FgrdColumn->rowCount(); ++r) {
    ViewColumnComment c;
    c.column = vieweditorText(FgrdColumn, r, vgcName);
    c.comment = vieweditorText(FgrdColumn, r, vgcComment);
    c.changed = c.comment != FLoadedColumnComments.value(r);
    in.columns << c.column;
    in.columnComments.push_back(c);
  }
  return in;
}

void TfrmView::BuildCreate(QStringList& s) {
  // Outside text mode and off the source page, such as when compiling from the define page, only
  // the changed COMMENT statements are produced, and the stored text is not read.
  if (!(SourceMode == smText || pagObject()->currentWidget() == tabSource())) {
    s << ViewCommentScript(scriptInput());
    return;
  }
  // The copy's names for every statement; the view itself is read.
  ViewScriptInput in = scriptInput();
  // The copy names replace the view's only when both are given. The stored text is still read
  // under the original schema and name.
  if (!FCopySchema.isEmpty() && !FCopyView.isEmpty())
    in.qualifiedName = GetSchemaPrefix(FCopySchema) + QuoteName(FCopyView);
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  db::Query q(Connection());
  q.setExpansion(false);
  // From version 12.1 (120100) the query carries the names as literals and needs no parameters.
  // Below that, BindQuery supplies them.
  q.options().paramCreate = ver < 120100;
  q.setSQL(ViewTextQuerySQL(ver, SchemaText(), NameText()));
  if (ver < 120100) BindQuery(q);
  q.open();
  if (q.eof()) {
    q.close();
    // The message is shown only for on-screen scripts. Text output relies on Abort alone.
    if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  in.text = q.field(0).asString();
  q.close();
  s << ViewCreateScript(in);
}

QString TfrmView::DeleteStatement() const {
  // Schema and name are quoted separately here, not with GetSchemaPrefix.
  return QStringLiteral("DROP VIEW ") + QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
}

void TfrmView::IsNewChanged() {
  QTabWidget* p = pagObject();
  p->setTabVisible(p->indexOf(tabSource()), true);
  // The source page stays visible for a new view. All other pages are hidden until the view
  // exists.
  for (QWidget* t : {tabDefine(), FtabData, FtabExplan, tabGrant(), tabCross()}) p->setTabVisible(p->indexOf(t), !IsNew());
}

void TfrmView::UpdateEditorActions() {
  // Delete is disabled while the data page is showing.
  if (actDelete()) actDelete()->setEnabled(!IsNew() && pagObject()->currentWidget() != FtabData);
  // Output writes the view as stored: not while edits are pending.
  for (QAction* a : {FactPrint, FactOutput})
    if (a) a->setEnabled(!IsNew() && !Modified());
  // Test data generation also needs app::HasDataGenerate to report that it is available.
  if (FactDataGenerate) FactDataGenerate->setEnabled(!IsNew() && !Modified() && app::HasDataGenerate());
}

void TfrmView::actPrintExecute() {
  if (IsNew() || Modified()) return;
  const QString title = SchemaText() + QLatin1Char('.') + NameText();
  TfrmPrint::ShowWindow(title, [this, title] {
    const TSourceMode mode = SourceMode;
    SourceMode = smText;
    struct Restore {
      TfrmView* w;
      TSourceMode mode;
      ~Restore() {
        TfrmPrint::EndPrint();
        w->SourceMode = mode;
      }
    };
    // BeginPrint runs before Restore exists, so EndPrint runs exactly once for it, and SourceMode
    // is reset even if BuildCreate throws.
    TfrmPrint::BeginPrint();
    Restore restore{this, mode};
    QStringList lines;
    BuildCreate(lines);
    TfrmPrint::PrintSource(title, lines, true);
  });
}

// Only for a new view. An empty script gets the template. Otherwise, leaving the schema box
// rewrites the quoted old schema followed by ".", and leaving the name box rewrites "." followed
// by the quoted old name. The saved names are updated afterwards, so the next rename starts from
// the current ones.
void TfrmView::txtNameExit(bool schemaBox) {
  if (!IsNew()) return;
  QStringList lines = txtSQL()->Lines();
  if (TrimWhite(lines.join(QLatin1Char('\n'))).isEmpty()) {
    txtSQL()->SetText(ViewTemplate(qualified()).join(QLatin1Char('\n')));
  } else if (schemaBox) {
    if (ViewRenameInTemplate(lines, QuoteName(FSavedSchema) + QLatin1Char('.'), QuoteName(SchemaText()) + QLatin1Char('.')))
      txtSQL()->SetText(lines.join(QLatin1Char('\n')));
  } else {
    if (ViewRenameInTemplate(lines, QLatin1Char('.') + QuoteName(FSavedName), QLatin1Char('.') + QuoteName(NameText())))
      txtSQL()->SetText(lines.join(QLatin1Char('\n')));
  }
  FSavedSchema = SchemaText();
  FSavedName = NameText();
}

QString TfrmView::GetDataSQL() { return FpnlWhere->GetDataSQL(SchemaText(), NameText()); }

void TfrmView::btnExecSQLClick() { FpnlWhere->btnExecSQLClick(SchemaText(), NameText()); }

void TfrmView::PageShown() {
  QWidget* page = pagObject()->currentWidget();
  // Only the data and plan pages run a query, and showing either clears the modified flag.
  if (page != FtabData && page != FtabExplan) return;
  SetModified(false);
  // The condition panel goes where the query runs.
  if (page == FtabData) {
    auto* spl = FtabData->findChild<QSplitter*>(QStringLiteral("splWhere"));
    if (FpnlWhere->parentWidget() != spl) spl->insertWidget(0, FpnlWhere);
  } else {
    auto* spl = FtabExplan->findChild<QSplitter*>(QStringLiteral("splExplan"));
    if (FpnlWhere->parentWidget() != spl) spl->insertWidget(0, FpnlWhere);
  }
  const QString sql = GetDataSQL();
  if (page == FtabData) {
    FfraData->SetTableName(SchemaText() + QStringLiteral(".") + NameText());
    FfraData->SetSQL(sql);
    // An empty SELECT leaves the grid unopened. A failed parameter binding aborts before Open.
    if (!sql.isEmpty()) {
      FfraData->qryData->setConnection(Connection());
      FfraData->Prepare();
      if (!FpnlWhere->SetBindParams(*FfraData->qryData)) Abort();
      FfraData->Open();
    }
  } else {
    FfraExplan->SetConnection(Connection());
    FfraExplan->SetSQL(sql);
    if (!sql.isEmpty()) FfraExplan->ShowData();
  }
}

void TfrmView::Compile(QObject*) {
  // Clearing focus ends any edit in progress before the script is read.
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (txtName()->IsNull()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    txtName()->setFocus();
    Abort();
  }
  if (SchemaText().isEmpty()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    cmbSchema()->setFocus();
    Abort();
  }
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList triggers;
  if (!IsNew()) {
    QStringList names;
    {
      // The triggers query returns owner and name in pairs. The pair loop below stops before an
      // unpaired last entry.
      db::Query& q = o->OpenSQL(ViewTriggersQuerySQL(), QStringList{SchemaText(), NameText()});
      for (; !q.eof(); q.next()) names << q.field(0).asString() << q.field(1).asString();
      q.close();
    }
    for (int i = 0; i + 1 < names.size(); i += 2) {
      QBuffer buf;
      buf.open(QIODevice::WriteOnly);
      try {
        o->OutputScript(otTrigger, names[i], names[i + 1], buf);
      } catch (const std::exception&) {
        continue;  // that trigger is left out
      }
      // Each trigger's script is decoded with the file encoding, its CRLF line endings are turned
      // into LF, and it is split into lines for ViewCompileScript.
      QString text = text::decode(buf.data(), GetFileEncoding());
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      triggers << text.split(QLatin1Char('\n'));
    }
  }
  QStringList script;
  QWidget* page = pagObject()->currentWidget();
  // The script comes from the current page. Any other page leaves it empty, which is handled as
  // "no changes".
  if (page == tabDefine())
    BuildCreate(script);
  else if (page == tabSource())
    script = txtSQL()->Lines();
  else if (page == tabGrant())
    fraGrant()->GetSource(script);
  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    // Even with nothing to run, the window is treated as an existing view and the pages are
    // refreshed.
    SetIsNew(false);
    ShowFld().clear();
    pagObjectChange();
    return;
  }
  script = ViewCompileScript(script, triggers);
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;
  // SaveBeforeSource runs only for an existing view. SaveAfterSource runs only after a successful
  // execution.
  if (!IsNew()) o->SaveBeforeSource(SchemaText(), NameText(), otView);
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script);
  if (!r.ok()) {
    AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。変更は保存されていません。"), ui::MB_ICONERROR);
    return;
  }
  o->SaveAfterSource(SchemaText(), NameText(), otView);
  SetIsNew(false);
  ShowFld().clear();
  pagObjectChange();
}

TfrmView* TfrmView::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                         int defTopRecord) {
  // If a window for this view is already open, it is brought forward and nullptr is returned.
  if (BringForward(QStringLiteral("VIEW"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmView> w(new TfrmView(owner));
  if (defTopRecord > 0) w->txtRecord()->setText(QString::number(defTopRecord));
  // The condition history is loaded before Start, so the panel holds it when the pages first show.
  w->FpnlWhere->LoadHistory(schema, name);
  // omData 2, omCross 3, omGrant 4 open their pages; a new view is text.
  w->Start(schema, name, name.isEmpty() ? 1 : openMode);
  QWidget* page = nullptr;
  if (!name.isEmpty()) {
    if (openMode == 2) page = w->FtabData;
    if (openMode == 3) page = w->tabCross();
    if (openMode == 4) page = w->tabGrant();
  } else {
    page = w->tabSource();
    w->FSavedSchema = schema;
  }
  if (page) w->pagObject()->setCurrentWidget(page);
  // Ownership passes to the window system here. The signals are connected to the released window
  // before it is shown.
  TfrmView* out = w.release();
  // Leaving the name boxes of a new view fills or renames the template.
  connect(out->txtName(), &QLineEdit::editingFinished, out, [out] { ui::guarded([out] { out->txtNameExit(false); }); });
  if (QLineEdit* e = out->cmbSchema()->lineEdit())
    connect(e, &QLineEdit::editingFinished, out, [out] { ui::guarded([out] { out->txtNameExit(true); }); });
  ShowChild(out);
  return out;
}

// The window is never shown. It is built only to write the script and is deleted when the function
// returns. Copy names are used only when both are given.
void TfrmView::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream,
                         const QString& newSchema, const QString& newName) {
  std::unique_ptr<TfrmView> w(new TfrmView(owner));
  if (!newSchema.isEmpty() && !newName.isEmpty()) {
    w->FCopySchema = newSchema;
    w->FCopyView = newName;
  }
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
