/*
 * A tool window that browses SQL template files from a folder: a version box picks the file, a
 * search box filters the tree of groups and titles, and a read-only editor shows the chosen
 * template's text along with the templates it refers to. ShowWindow builds the window, lists the
 * versions, loads the last one and restores the saved geometry. LoadTemplateFile hands the file's
 * lines to TemplateData, and ShowTemplateList refills the tree from the filtered nodes. Selection
 * changes reach the text pane through a short single-shot timer that FNotify mutes while the tree
 * is rebuilt.
 */
#include "editors/plsql/templatewindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::plsql {

QStringList TfrmTemplate::TemplateVersions(const QString& folder) {
  QStringList names;
  // A version name is the file name without its four-character ".tpl" suffix, and the list is
  // sorted so that its last entry is the one ShowWindow preselects.
  for (const QString& f : QDir(folder).entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name))
    names << f.left(f.size() - 4);
  names.sort();
  return names;
}

TfrmTemplate::TfrmTemplate(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmTemplate"));
  // The window deletes itself when closed and stays above other windows.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("SQL テンプレート"));
  resize(760, 520);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  Fspl1 = new QSplitter(Qt::Horizontal, this);
  Fspl1->setObjectName(QStringLiteral("spl1"));
  lay->addWidget(Fspl1);

  auto* left = new QWidget(Fspl1);
  left->setObjectName(QStringLiteral("pnlLeft"));
  left->setMinimumWidth(30);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(2, 2, 2, 2);
  auto* top = new QWidget(left);
  top->setObjectName(QStringLiteral("pnlTop"));
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  auto* lblVersion = new QLabel(QStringLiteral("Ver."), top);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  FcmbVersion = new TkxComboBox(top);
  FcmbVersion->setObjectName(QStringLiteral("cmbVersion"));
  auto* lblFind = new QLabel(QStringLiteral("検索"), top);
  lblFind->setObjectName(QStringLiteral("lblFind"));
  FtxtFind = new TkxStrEdit(top);
  FtxtFind->setObjectName(QStringLiteral("txtFind"));
  FtxtFind->SetCharCase(ecUpperCase);
  tl->addWidget(lblVersion);
  tl->addWidget(FcmbVersion, 1);
  tl->addWidget(lblFind);
  tl->addWidget(FtxtFind, 2);
  ll->addWidget(top);
  FlstTemplate = new QTreeWidget(left);
  FlstTemplate->setObjectName(QStringLiteral("lstTemplate"));
  FlstTemplate->setHeaderHidden(true);
  FlstTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FlstTemplate->setSelectionBehavior(QAbstractItemView::SelectRows);
  ll->addWidget(FlstTemplate, 1);

  FtxtSQL = new TkxMemo(Fspl1);
  FtxtSQL->setObjectName(QStringLiteral("txtSQL"));
  prpEditor().AssignTo(*FtxtSQL);
  FtxtSQL->SetReadOnly(true);
  FtxtSQL->SetWordWrap(false);
  FtxtSQL->Leftbar().SetVisible(false);
  {
    // Notes in the templates ("{ ... }") in the first bracket pair's colours,
    // the comment colours unless the settings gave that pair its own.
    TEditorBracketCollection& brackets = FtxtSQL->View().Brackets();
    // An empty bracket collection gets a new pair coloured like comments; an existing first pair
    // keeps its colour and only has its delimiters replaced.
    const bool fresh = brackets.Count() == 0;
    TSchemeBracketItem* pair = fresh ? brackets.Add() : brackets.Item(0);
    pair->LeftBracket = QStringLiteral("{ ");
    pair->RightBracket = QStringLiteral(" }");
    if (fresh) pair->ItemColor.Assign(FtxtSQL->View().Colors().Comment);
    TEditorBracketCollection copy;
    copy.Assign(brackets);
    brackets.Assign(copy);  // tells the editor the pairs changed
  }
  Fspl1->addWidget(left);
  Fspl1->addWidget(FtxtSQL);
  Fspl1->setSizes({260, 500});

  FChangeDelay = new QTimer(this);
  FChangeDelay->setSingleShot(true);
  // The text pane is refilled 50 ms after the last current-item change, so moving quickly through
  // the tree loads only the item where the selection stops.
  FChangeDelay->setInterval(50);
  connect(FChangeDelay, &QTimer::timeout, this, [this] { lstTemplateChange(); });
  connect(FlstTemplate, &QTreeWidget::currentItemChanged, this, [this] {
    // FNotify is false while ShowTemplateList clears and refills the tree, so those changes start
    // no refresh.
    if (FNotify) FChangeDelay->start();
  });
  connect(FcmbVersion, qOverload<int>(&QComboBox::activated), this, [this] {
    // A file that cannot be opened shows its message and leaves the previous tree and text in
    // place.
    ui::guarded([this] { LoadTemplateFile(); });
  });
  FtxtFind->installEventFilter(this);
  // The search is applied only once, whether through the focus-out filter or this call, because
  // txtFindExit compares the text with FFindSaved.
  connect(FtxtFind, &QLineEdit::returnPressed, this, [this] { FlstTemplate->setFocus(); txtFindExit(); });
}

TfrmTemplate* TfrmTemplate::ShowWindow(const QString& selectWord, const QString& folder) {
  // An empty folder argument means the program folder.
  const QString dir = folder.isEmpty() ? ProgramFolder() : folder;
  const QStringList versions = TemplateVersions(dir);
  // Without any template file no window is created and nullptr is returned.
  if (versions.isEmpty()) {
    AppMessageBox(QStringLiteral("テンプレートファイルが見つかりません。\n") + QDir(dir).filePath(QStringLiteral("*.tpl")),
                  ui::MB_ICONERROR);
    return nullptr;
  }
  auto* w = new TfrmTemplate(frmMain());
  w->FFolder = dir;
  w->FcmbVersion->addItems(versions);
  w->FcmbVersion->setCurrentIndex(int(versions.size()) - 1);
  w->FtxtFind->setText(selectWord.toUpper().trimmed());
  // FFindSaved starts equal to the initial text, so a first focus-out without edits does not
  // refill the tree again.
  w->FFindSaved = w->FtxtFind->text();
  // A file that cannot be read discards the new window, which has not been shown yet.
  if (!w->LoadTemplateFile()) {
    delete w;
    return nullptr;
  }
  w->FtxtFind->setFocus();
  w->LoadWindowLayout();
  w->show();
  return w;
}

bool TfrmTemplate::LoadTemplateFile() {
  const QString path = QDir(FFolder).filePath(FcmbVersion->currentText() + QStringLiteral(".tpl"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    AppMessageBox(QStringLiteral("ファイルを読み込めませんでした。\n") + path, ui::MB_ICONERROR);
    return false;
  }
  QString text = QString::fromUtf8(f.readAll());
  // The byte-order mark and CR-LF pairs are removed so that group and title marks are recognised
  // at the start of each line.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // Dropping the empty piece after a final line feed keeps an extra empty body line off the last
  // template.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  FData.SetLines(lines);
  ShowTemplateList();
  return true;
}

void TfrmTemplate::ShowTemplateList() {
  ui::WaitCursor wait;
  FNotify = false;
  FChangeDelay->stop();
  FlstTemplate->setUpdatesEnabled(false);
  // The End guard restores FNotify and screen updates on every return path, including the early
  // return for an empty tree.
  struct End {
    TfrmTemplate* w;
    ~End() {
      w->FNotify = true;
      w->FlstTemplate->setUpdatesEnabled(true);
    }
  } end{this};
  FlstTemplate->clear();
  const QList<TemplateData::Node> nodes = FData.Tree(FtxtFind->text());
  QList<QTreeWidgetItem*> items;
  for (const TemplateData::Node& n : nodes) {
    // Nodes come with each group ahead of its children, so items[n.parent] already exists when a
    // child is made.
    QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(FlstTemplate) : new QTreeWidgetItem(items[n.parent]);
    item->setText(0, n.caption);
    item->setData(0, Qt::UserRole, n.group);
    item->setIcon(0, style()->standardIcon(n.group ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    items << item;
  }
  FlstTemplate->expandAll();
  if (items.isEmpty()) return;
  FlstTemplate->scrollToItem(items.first());
  // The first item becomes current while FNotify is false, so this alone does not refresh the text
  // pane.
  FlstTemplate->setCurrentItem(items.first());
  const int sel = TemplateData::SelectedNode(nodes, FtxtFind->text());
  bool found = false;
  for (const auto& n : nodes) found = found || n.caption.contains(FtxtFind->text());
  // Only when some caption contains the search text is that node selected and its text shown at
  // once; an empty search text matches the first node.
  if (found && sel >= 0) {
    FlstTemplate->setCurrentItem(items[sel]);
    lstTemplateChange();
  }
}

QStringList TfrmTemplate::GetTemplateText(QTreeWidgetItem* node) const {
  // Group nodes and titles before the first group have no parent, so they show an empty text.
  if (!node || !node->parent()) return {};
  return FData.Text(node->text(0));
}

void TfrmTemplate::lstTemplateChange() {
  QTreeWidgetItem* node = FlstTemplate->currentItem();
  if (!node) return;
  FtxtSQL->SetText(GetTemplateText(node).join(QLatin1Char('\n')));
  FtxtSQL->SetRowCol(0, 0);
}

void TfrmTemplate::txtFindExit() {
  // Text unchanged since focus-in or the last applied search leaves the tree as it is.
  if (FtxtFind->text() == FFindSaved) return;
  FFindSaved = FtxtFind->text();
  ShowTemplateList();
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FtxtFind) {
    // Focus-in records the current text, so leaving the box without edits does nothing.
    if (e->type() == QEvent::FocusIn) FFindSaved = FtxtFind->text();
    if (e->type() == QEvent::FocusOut) ui::guarded([this] { txtFindExit(); });
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmTemplate::closeEvent(QCloseEvent* e) {
  SaveWindowLayout();
  QWidget::closeEvent(e);
}

void TfrmTemplate::LoadWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  // When the key cannot be opened, the window keeps its default position and size.
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TEMPLATE"), true)) return;
  // State 2 is what SaveWindowLayout writes for a maximised window; each other stored value falls
  // back to the current geometry when it is absent.
  if (r.GetInteger(QStringLiteral("WindowState"), 0) == 2) {
    setWindowState(Qt::WindowMaximized);
  } else {
    move(r.GetInteger(QStringLiteral("Left"), x()), r.GetInteger(QStringLiteral("Top"), y()));
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  }
  r.CloseKey();
}

void TfrmTemplate::SaveWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\TEMPLATE"), true)) return;
  const bool max = windowState() & Qt::WindowMaximized;
  r.WriteInteger(QStringLiteral("WindowState"), max ? 2 : 0);
  // A maximised window leaves the last normal geometry that was stored untouched.
  if (!max) {
    r.WriteInteger(QStringLiteral("Left"), x());
    r.WriteInteger(QStringLiteral("Top"), y());
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::plsql
