/*
 * Builds the comment-check window: for each program picked in an object list it reads the
 * program's source lines from ALL_SOURCE, passes them to CommentRows, and fills a four-column grid
 * with the rows that come back. FRows holds one CommentRow per grid row at the same index. The
 * custom delegate reads FRows to colour the comment column, and the source jump reads it to find
 * the program and line. Reload must clear and refill the grid and FRows together. A window is
 * built by Open, which sets it up, shows it and loads it. Output goes to an xlsx workbook or to
 * the clipboard, and the window size is kept in the registry.
 */
#include "editors/plsql/commentwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "editors/objects/triggereditor.h"
#include "editors/plsql/sourceeditor.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::plsql {
namespace {

enum { cmtRowRole = Qt::UserRole + 1 };

// The comment column: comment parts green over black code, the no-comment
// row in red, tabs to the editors' tab stops.
class CommentDelegate : public QStyledItemDelegate {
 public:
  CommentDelegate(TfrmComment* w) : QStyledItemDelegate(w), FWindow(w) {}
  // The style first draws the cell's background and selection with the text blanked. The text is
  // then drawn by hand, one character at a time, so each character can take its own pen. Drawing
  // stops at the first CR or LF, so a cell shows only one line.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const CommentRow& r = FWindow->RowData(index.row());
    p->save();
    p->setClipRect(option.rect);
    const QFontMetrics fm(o.font);
    int x = option.rect.left() + 2;
    const int y = option.rect.top() + 1 + fm.ascent();
    // A no-comment row is drawn as one red string, with no mask and no tab expansion.
    if (r.noComment) {
      p->setPen(Qt::red);
      p->drawText(x, y, text);
      p->restore();
      return;
    }
    // Any index past the end of the mask reads as false through QVector::value, so such characters
    // are drawn black.
    const QVector<bool> mask = CommentMask(text, r.startState);
    const int tab = std::max(1, prpEditor().Caret.TabSpaceCount());
    int col = 0;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) break;
      QString piece(c);
      // A tab fills up to the next tab stop. With 4 spaces per tab, a tab at column 1 becomes 3
      // spaces and a tab at column 4 becomes 4 spaces. col counts the expanded width, not the
      // index into text.
      if (c == QLatin1Char('\t')) piece = QString(tab - col % tab, QLatin1Char(' '));
      p->setPen(mask.value(i) ? QColor(0, 128, 0) : QColor(Qt::black));
      p->drawText(x, y, piece);
      x += fm.horizontalAdvance(piece);
      col += int(piece.size());
    }
    p->restore();
  }

 private:
  TfrmComment* FWindow;
};

// An invalid QColor means "no session colour", and Open then leaves the panel's palette as it is.
QColor commentSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  // The lowest byte of the converted value is red, then green, then blue. For example, 0x00FF8040
  // gives red 0x40, green 0x80 and blue 0xFF.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

TfrmComment::TfrmComment(IObjectListWindow* owner, const QList<ObjectListItem>& items)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr) {
  setObjectName(QStringLiteral("frmComment"));
  setWindowTitle(QStringLiteral("コメントチェック"));
  resize(820, 520);
  // FPrograms is fixed for the life of the window. Each Reload queries these same programs again.
  for (const ObjectListItem& it : items)
    FPrograms << CommentProgram{it.ObjectName, it.Schema, GetObjectTypeName(it.ObjectType), it.ObjectType};

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  FpnlPersonalColor = new QWidget(header);
  FpnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  FpnlPersonalColor->setFixedWidth(12);
  FpnlPersonalColor->setAutoFillBackground(true);
  hl->addWidget(FpnlPersonalColor);
  FtolCmd = new QToolBar(header);
  FtolCmd->setObjectName(QStringLiteral("tolCmd"));
  FtolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  hl->addWidget(FtolCmd, 1);
  lay->addWidget(header);
  auto* desc = new QLabel(
      QStringLiteral("ソースからコメント行のみ抽出し一覧表示します。※不要なコメントの消し忘れや、コメント規約の確認などに使用することができます。"),
      this);
  desc->setObjectName(QStringLiteral("lblDescription"));
  desc->setWordWrap(true);
  desc->setContentsMargins(6, 4, 6, 4);
  lay->addWidget(desc);

  // Builds a form action from a hint written as "tooltip|status text". With no '|' present,
  // indexOf gives -1, so left(-1) and mid(0) both give the whole hint. Each action's handler runs
  // through ui::guarded.
  auto action = [this](const char* name, const QString& caption, const QString& hint, auto run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    a->setToolTip(hint.left(bar));
    a->setStatusTip(hint.mid(bar + 1));
    connect(a, &QAction::triggered, this, [run] { ui::guarded(run); });
    addAction(a);
    return a;
  };
  FactRefresh = action("actRefresh", QStringLiteral("最新(&R)"),
                       QStringLiteral("一覧の内容を最新の状態に更新します。|一覧の内容を最新の状態に更新します。"),
                       [this] { Reload(); });
  // The Output action does nothing when run itself. Its menu, which holds the Excel and Copy
  // actions, is what the user chooses from.
  FactOutput = action("actOutput", QStringLiteral("出力(&P)"),
                      QStringLiteral("表の結果を外部に出力します。|表の結果を外部に出力します。"), [] {});
  FactExcel = action("actExcel", QStringLiteral("Excel出力(&E)"), QStringLiteral("エクセル出力|実行結果をEXCELに出力します。"),
                     [this] { actExcelExecute(); });
  FactCopy = action("actCopy", QStringLiteral("クリップボード出力(&C)"),
                    QStringLiteral("表の内容をクリップボードにコピーします。|表の内容をクリップボードにコピーします。"),
                    [this] { actCopyExecute(); });
  // Inside an MDI sub-window, the sub-window is closed instead of the form alone, so no empty
  // frame is left behind.
  FactExit = action("actExit", QStringLiteral("終了(&X)"), QStringLiteral("終了|画面を閉じます。"), [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
  FpopOutput = new QMenu(this);
  FpopOutput->addAction(FactExcel);
  FpopOutput->addAction(FactCopy);
  FactOutput->setMenu(FpopOutput);
  FtolCmd->addAction(FactRefresh);
  FtolCmd->addAction(FactOutput);
  FtolCmd->addAction(FactExit);
  // InstantPopup makes a click on the Output button open its menu at once, rather than needing the
  // arrow.
  if (auto* b = qobject_cast<QToolButton*>(FtolCmd->widgetForAction(FactOutput)))
    b->setPopupMode(QToolButton::InstantPopup);

  FgrdComment = new QTableWidget(0, 4, this);
  FgrdComment->setObjectName(QStringLiteral("grdComment"));
  FgrdComment->setHorizontalHeaderLabels(
      {QStringLiteral("プログラム名"), QStringLiteral("タイプ"), QStringLiteral("行番号"), QStringLiteral("コメント")});
  FgrdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FgrdComment->setSelectionBehavior(QAbstractItemView::SelectRows);
  FgrdComment->setSelectionMode(QAbstractItemView::SingleSelection);
  FgrdComment->verticalHeader()->hide();
  FgrdComment->verticalHeader()->setDefaultSectionSize(20);
  FgrdComment->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FgrdComment->setColumnWidth(0, 150);
  // "PACKAGE BODY" whole in the type column whatever the font.
  FgrdComment->setColumnWidth(1, std::max(100, FgrdComment->fontMetrics().horizontalAdvance(QStringLiteral("PACKAGE BODY")) + 12));
  FgrdComment->setColumnWidth(2, 50);
  // Only column 3 is painted by CommentDelegate. That delegate reads FRows by row, so every grid
  // row needs a matching FRows entry.
  FgrdComment->setItemDelegateForColumn(3, new CommentDelegate(this));
  FgrdComment->setContextMenuPolicy(Qt::CustomContextMenu);
  lay->addWidget(FgrdComment, 1);
  FpopGrid = new QMenu(this);
  QAction* src = FpopGrid->addAction(QStringLiteral("ソースを表示(&V)"));
  src->setObjectName(QStringLiteral("mnuSource"));
  src->setStatusTip(QStringLiteral("該当のソースを表示します。"));
  connect(src, &QAction::triggered, this, [this] { ui::guarded([this] { mnuSourceClick(); }); });
  // Clicks outside any cell get no menu. That keeps mnuSourceClick from acting on a stale current
  // row.
  connect(FgrdComment, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // A right click first selects the cell under the mouse.
    const QModelIndex i = FgrdComment->indexAt(pos);
    if (!i.isValid()) return;
    FgrdComment->setCurrentCell(i.row(), i.column());
    FpopGrid->popup(FgrdComment->viewport()->mapToGlobal(pos));
  });
  connect(FgrdComment, &QTableWidget::cellDoubleClicked, this,
          [this] { ui::guarded([this] { mnuSourceClick(); }); });
}

TfrmComment* TfrmComment::Open(IObjectListWindow* owner, const QList<ObjectListItem>& items) {
  // The unique_ptr deletes the window if InitForm or CreateTaskButton throws. Ownership is
  // released only once setup has finished.
  std::unique_ptr<TfrmComment> w(new TfrmComment(owner, items));
  w->InitForm();
  w->CreateTaskButton();
  if (owner) {
    QPalette p = w->FpnlPersonalColor->palette();
    const QColor c = commentSessionColor(owner->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    w->FpnlPersonalColor->setPalette(p);
  }
  TfrmComment* out = w.release();
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(out);
  else
    out->show();
  // The list loads after the window is shown or added as a child window, so the window is on
  // screen while the queries run.
  out->Reload();
  return out;
}

// Title and task caption are set before anything else, so they are updated even when no owner form
// exists and the grid stays empty.
void TfrmComment::Reload(QObject*) {
  IObjectListWindow* o = OwnerLink();
  const QString user = o ? o->UserName() : QString(), db = o ? o->DatabaseName() : QString();
  setWindowTitle(QStringLiteral("コメントチェック - ") + user + QStringLiteral(" @ ") + db);
  SetTaskCaption(user + QStringLiteral(" @ ") + db);
  ui::WaitCursor wait;
  // The grid and FRows are emptied together, keeping grid row n paired with FRows[n].
  FgrdComment->setRowCount(0);
  FRows.clear();
  fitCommentColumn();
  TfrmObject* owner = OwnerForm();
  if (!owner) return;
  const bool zeroBase = prpEditor().Leftbar.ZeroBase();
  const int dbVer = o->DBVer();
  for (const CommentProgram& p : FPrograms) {
    // Escape stops the load between programs. The rows already added stay in the list.
    if (ui::IsEscapePressed()) break;
    db::Query q(&owner->dbsMain());
    q.setExpansion(false);
    // The two branches build the same query. At or above this version the values go in as quoted
    // literals; below it they are bound as parameters.
    if (dbVer >= 120100) {
      q.setSQL(QStringLiteral("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = ") + QuoteLiteral(p.owner) +
               QStringLiteral(" AND NAME = ") + QuoteLiteral(p.name) + QStringLiteral(" AND TYPE = ") +
               QuoteLiteral(p.typeName) + QStringLiteral(" ORDER BY LINE"));
    } else {
      q.options().paramCreate = true;
      q.setSQL(QStringLiteral(
          "SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE"));
      q.paramByName(QStringLiteral("OWNER")).setAsWideString(p.owner);
      q.paramByName(QStringLiteral("NAME")).setAsWideString(p.name);
      q.paramByName(QStringLiteral("TYPE")).setAsWideString(p.typeName);
    }
    q.open();
    QList<QPair<QString, QString>> source;
    // Each pair is (LINE, TEXT) as strings, in line order because of the ORDER BY.
    for (; !q.eof(); q.next()) source << qMakePair(q.field(0).asString(), q.field(1).asString());
    q.close();
    for (const CommentRow& r : CommentRows(p, source, zeroBase)) {
      const int row = FgrdComment->rowCount();
      FgrdComment->insertRow(row);
      const QString cells[4] = {r.nameCell, r.typeCell, r.lineCell, r.text};
      for (int c = 0; c < 4; ++c) FgrdComment->setItem(row, c, new QTableWidgetItem(cells[c]));
      FRows << r;
    }
  }
}

// Gives the comment column the width left over from the first three columns, minus 3, and never
// less than 200. For example, an 800 px viewport with columns of 150, 100 and 50 gives 497. A 400
// px viewport gives 97, which is raised to 200.
void TfrmComment::fitCommentColumn() {
  const int rest = FgrdComment->viewport()->width() - FgrdComment->columnWidth(0) - FgrdComment->columnWidth(1) -
                   FgrdComment->columnWidth(2) - 3;
  FgrdComment->setColumnWidth(3, std::max(rest, 200));
}

void TfrmComment::resizeEvent(QResizeEvent* e) {
  TkxForm::resizeEvent(e);
  // FgrdComment stays null until the constructor creates it, so resize events that arrive earlier
  // skip the refit.
  if (FgrdComment) fitCommentColumn();
}

void TfrmComment::mnuSourceClick() {
  const int row = FgrdComment->currentRow();
  // Both checks are needed. currentRow is -1 when no row is selected, and FRows is the source of
  // truth for the row's program.
  if (row < 0 || row >= FRows.size()) return;
  const CommentRow r = FRows[row];
  IObjectListWindow* owner = OwnerLink();
  // A program already open in an editor is brought forward rather than opened a second time.
  TfrmObjectEditor* w = TfrmObjectEditor::FindOpen(GetObjectTypeName(r.objType), owner, r.owner, r.name);
  if (w) {
    w->show();
    w->raise();
  } else {
    try {
      // Triggers open in the trigger editor; every other type opens in the source editor. Both
      // open in source mode.
      if (r.objType == otTrigger)
        w = objeditors::TfrmTrigger::Open(owner, r.owner, r.name, omSource);
      else
        w = TfrmSource::Open(owner, r.owner, r.name, r.objType, omSource);
    } catch (...) {
      // A program that cannot be opened is not jumped to.
      w = nullptr;
    }
  }
  bool ok = false;
  // The jump happens only when the line cell parses as an integer and an editor was found or
  // opened. Otherwise the editor is just shown.
  const int line = r.lineCell.toInt(&ok);
  if (w && ok)
    if (auto* memo = qobject_cast<TkxMemo*>(w->txtSQL())) memo->Jump(line);
}

void TfrmComment::actExcelExecute() {
  const QString ext = QStringLiteral(".xlsx");
  // The proposed name starts from COMMENT.xlsx in the last Excel folder, and GetUniqueFileName
  // derives a name that does not clash with an existing file.
  const QString proposed = GetUniqueFileName(kxOption.ExcelDir + QStringLiteral("COMMENT") + ext);
  QString name = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed,
                                     QStringLiteral("Excelファイル(*.xlsx);;すべてのファイル(*.*)"));
  if (name.isEmpty()) return;
  // A name with an extension IsKnownFileExt rejects gets .xlsx appended, so "list" becomes
  // "list.xlsx".
  if (!IsKnownFileExt(name)) name += ext;
  if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ファイル名を入力して下さい。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // The destructor resets the main window's status message on every exit from here on: success,
  // the Excel error return, or any other exception that passes through.
  struct Status {
    ~Status() {
      if (TfrmMain* m = frmMain()) m->SetDefMessage();
    }
  } status;
  try {
    ui::WaitCursor wait;
    // Any old file is removed and the folder is created before the workbook is made at that path.
    QFile::remove(name);
    QDir().mkpath(QFileInfo(name).absolutePath());
    auto sheet = xlsx::CreateWorkbook(name, QString(), true);
    sheet->SetColumnWidth(3, 100);
    // Row 0 holds the grid headers, and each grid row r is written at sheet row r + 1.
    for (int c = 0; c < 4; ++c) sheet->WriteText(0, c, FgrdComment->horizontalHeaderItem(c)->text());
    for (int r = 0; r < FgrdComment->rowCount(); ++r)
      for (int c = 0; c < 4; ++c) {
        QString t = FgrdComment->item(r, c) ? FgrdComment->item(r, c)->text() : QString();
        // CRLF becomes one space, so each cell holds a single line.
        sheet->WriteText(r + 1, c, t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
      }
    sheet->Save();
  } catch (const xlsx::EXlsxError& e) {
    AppMessageBox(QStringLiteral("Microsoft Excel が必要です。\n") + e.message(), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  // The folder is remembered only after a successful save, so the next export proposes the same
  // place.
  kxOption.ExcelDir = QFileInfo(name).absolutePath() + QLatin1Char('/');
}

void TfrmComment::actCopyExecute() {
  if (kxOption.PasteDialog) {
    // PasteColumn 1 means comma-separated and 0 means tab-separated. The checkbox edits a local
    // copy, which is stored back only when the user answers Yes.
    bool comma = kxOption.PasteColumn == 1;
    TCheckList checks{TCheckItem{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
    if (MessageBoxWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"),
                             ui::MB_YESNO | ui::MB_ICONQUESTION, checks) != ui::IDYES)
      return;
    kxOption.PasteColumn = comma ? 1 : 0;
  }
  const QString sep = kxOption.PasteColumn == 1 ? QStringLiteral(",") : QStringLiteral("\t");
  QString text;
  const int n = FgrdComment->rowCount();
  for (int r = 0; r < n; ++r) {
    // Escape ends the loop early, but the rows built so far are still put on the clipboard.
    if (ui::IsEscapePressed()) break;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(r + 1, n);
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
      QString t = FgrdComment->item(r, c) ? FgrdComment->item(r, c)->text() : QString();
      cells << t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    // Each row ends with CRLF, including the last one.
    text += cells.join(sep) + QStringLiteral("\r\n");
  }
  QApplication::clipboard()->setText(text);
  // The user is told one of two ways: a dialog followed by a status reset, or a note in status
  // panel 2.
  if (kxOption.PasteCompDialog) {
    AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    if (TfrmMain* m = frmMain()) m->SetDefMessage();
  } else if (TfrmMain* m = frmMain()) {
    m->SetStatusText(2, QStringLiteral("クリップボードに出力しました。"));
  }
}

void TfrmComment::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\COMMENT"), true)) {
    // The stored size is applied only to a window in normal state. A missing value falls back to
    // the current width or height.
    if (windowState() == Qt::WindowNoState)
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    r.CloseKey();
  }
}

void TfrmComment::SaveLayout() {
  // A maximized or minimized size is never saved, so the stored size is always a normal-state one.
  if (windowState() != Qt::WindowNoState) return;
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\COMMENT"), true)) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
    r.CloseKey();
  }
}

}  // namespace kx::plsql
