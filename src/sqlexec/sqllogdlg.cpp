#include "sqlexec/sqllogdlg.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxreg.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlhistory.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sqlexec {

namespace {
namespace sqllogdlg_impl {

const QString kSizeKey = kProductKey + QStringLiteral("\\GUI\\SQLLOG");

QString oneLine(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n')).join(QLatin1Char(' '));
}

}  // namespace sqllogdlg_impl
}  // namespace

TfrmSQLLog::TfrmSQLLog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSQLLog"));
  setWindowTitle(QStringLiteral("SQL 一覧"));
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
  resize(642, 446);
  auto* lay = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout();
  auto mk = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    bar->addWidget(b);
    return b;
  };
  FbtnSelect = mk("btnSelect", QStringLiteral("選択(&S)"));
  FbtnRegist = mk("btnRegist", QStringLiteral("登録(&R)"));
  FbtnDel = mk("btnDel", QStringLiteral("削除(&D)"));
  QPushButton* exit = mk("btnExit", QStringLiteral("終了(&X)"));
  FbtnUp = mk("btnUp", QStringLiteral("↑"));
  FbtnUp->setToolTip(QStringLiteral("上に移動"));
  FbtnDown = mk("btnDown", QStringLiteral("↓"));
  FbtnDown->setToolTip(QStringLiteral("下に移動"));
  QPushButton* find = mk("btnFind", QStringLiteral("検索"));
  find->setToolTip(QStringLiteral("検索"));
  FtxtFind = new QLineEdit(this);
  FtxtFind->setObjectName(QStringLiteral("txtFind"));
  connect(FtxtFind, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = FtxtFind->cursorPosition();
    FtxtFind->setText(t.toUpper());
    FtxtFind->setCursorPosition(pos);
  });
  connect(FtxtFind, &QLineEdit::returnPressed, this, [this] { btnFindClick(); });
  bar->addWidget(FtxtFind, 1);
  lay->addLayout(bar);

  auto* spl = new QSplitter(Qt::Vertical, this);
  FpagSQLList = new QTabWidget(spl);
  FpagSQLList->setObjectName(QStringLiteral("pagSQLList"));
  FpagSQLList->addTab(new QWidget, QStringLiteral("SQL履歴"));
  FpagSQLList->addTab(new QWidget, QStringLiteral("お気に入りSQL"));
  FlstSQL = new QTreeWidget(this);
  FlstSQL->setObjectName(QStringLiteral("lstSQL"));
  FlstSQL->setRootIsDecorated(false);
  FlstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstSQL->setSortingEnabled(false);
  FlstSQL->setEditTriggers(QAbstractItemView::EditKeyPressed);
  FtxtSQL = new TSqlMemo(spl);
  FtxtSQL->setObjectName(QStringLiteral("txtSQL"));
  FtxtSQL->SetReadOnly(true);
  FtxtSQL->setFixedHeight(120);
  lay->addWidget(spl, 1);

  connect(FbtnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(FbtnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(FbtnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
  connect(FbtnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
  connect(FbtnRegist, &QPushButton::clicked, this, [this] { btnRegistClick(); });
  connect(find, &QPushButton::clicked, this, [this] { btnFindClick(); });
  connect(FpagSQLList, &QTabWidget::currentChanged, this, [this] { pagSQLListChange(); });
  connect(FlstSQL, &QTreeWidget::itemSelectionChanged, this, [this] {
    preview();
    UpdateLogButtons();
  });
  connect(FlstSQL, &QTreeWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
  connect(FlstSQL, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
    if (!FFilling && col == 0) itemRenamed(FlstSQL->indexOfTopLevelItem(it), it->text(0));
  });
  pagSQLListChange();
}

TfrmSQLLog::~TfrmSQLLog() = default;

bool TfrmSQLLog::historyPage() const { return FpagSQLList->currentIndex() == 0; }
QStringList& TfrmSQLLog::activeList() const { return historyPage() ? SQLHistoryList : SQLFavoriteList; }

QString TfrmSQLLog::fileOf(int row) const {
  const QStringList& l = activeList();
  if (row < 0 || row >= l.size()) return {};
  return historyPage() ? l[row] : FavoriteFilePart(l[row]);
}

void TfrmSQLLog::pagSQLListChange() {
  QWidget* page = FpagSQLList->currentWidget();
  if (!page->layout()) new QVBoxLayout(page);
  page->layout()->addWidget(FlstSQL);
  FlstSQL->clear();
  FtxtSQL->ClearText();
  const bool hist = historyPage();
  FlstSQL->setHeaderLabels({hist ? QStringLiteral("発行日時") : QStringLiteral("SQL名"), QStringLiteral("SQL文")});
  TkxRegistry& r = SharedRegistry();
  int w0 = 160;
  if (r.OpenKey(kProductKey + (hist ? QStringLiteral("\\GUI\\SQLLOGHIS") : QStringLiteral("\\GUI\\SQLLOGFAV")), true)) {
    w0 = r.GetInteger(QStringLiteral("INDEX1"), 160);
    r.CloseKey();
  }
  FlstSQL->setColumnWidth(0, w0);
  UpdateLogButtons();
  FillSQLList();
}

void TfrmSQLLog::FillSQLList() {
  FFilling = true;
  const QString folder = HistoryFolder();
  const bool hist = historyPage();
  for (const QString& line : activeList()) {
    const QString file = hist ? line : FavoriteFilePart(line);
    QString text;
    if (!ReadEntryText(folder, file, &text)) {
      // The filling stops at an entry whose file is gone.
      AppMessageBox(QStringLiteral("ファイルを開けません。") + QStringLiteral("\r\n") + folder + file, ui::MB_ICONERROR);
      break;
    }
    QString caption = hist ? QFileInfo(folder + file).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                           : FavoriteDisplayName(line);
    auto* it = new QTreeWidgetItem(FlstSQL, {caption, sqllogdlg_impl::oneLine(text)});
    if (!hist) it->setFlags(it->flags() | Qt::ItemIsEditable);
  }
  FFilling = false;
  UpdateLogButtons();
}

void TfrmSQLLog::UpdateLogButtons() {
  const bool sel = FlstSQL->topLevelItemCount() > 0 && !FlstSQL->selectedItems().isEmpty();
  FbtnSelect->setEnabled(sel);
  FbtnDel->setEnabled(sel);
  FbtnUp->setEnabled(sel);
  FbtnDown->setEnabled(sel);
  FbtnRegist->setEnabled(sel && historyPage());
}

void TfrmSQLLog::preview() {
  FtxtSQL->ClearText();
  QTreeWidgetItem* it = FlstSQL->currentItem();
  if (!it || !it->isSelected()) it = FlstSQL->selectedItems().value(0);
  if (!it) return;
  QString text;
  if (ReadEntryText(HistoryFolder(), fileOf(FlstSQL->indexOfTopLevelItem(it)), &text)) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    FtxtSQL->SetPlainText(text);
    FtxtSQL->ClearUndo();
    FtxtSQL->CaretToStart();
  }
}

QString TfrmSQLLog::Result() const {
  return (historyPage() ? QStringLiteral("H") : QStringLiteral("F")) + QString::number(FIndex);
}

void TfrmSQLLog::btnSelectClick() {
  FIsSelect = true;
  QTreeWidgetItem* it = FlstSQL->currentItem();
  if (!it || !it->isSelected()) return;
  FIndex = FlstSQL->indexOfTopLevelItem(it);
  accept();
}

void TfrmSQLLog::btnExitClick() {
  FIsSelect = false;
  FIndex = -1;
  reject();
}

void TfrmSQLLog::writeFavorites() {
  const QString folder = HistoryFolder();
  if (EnsureHistoryFolder(folder)) WriteFavoriteIndex(folder, SQLFavoriteList);
}

void TfrmSQLLog::closeEvent(QCloseEvent* e) {
  if (!FIsSelect) FIndex = -1;
  writeFavorites();
  QDialog::closeEvent(e);
}

void TfrmSQLLog::btnDelClick() {
  QStringList& list = activeList();
  for (int i = FlstSQL->topLevelItemCount() - 1; i >= 0; --i) {
    if (!FlstSQL->topLevelItem(i)->isSelected()) continue;
    if (i < list.size()) list.removeAt(i);
    delete FlstSQL->takeTopLevelItem(i);
    FtxtSQL->ClearText();
    UpdateLogButtons();
  }
  const QString folder = HistoryFolder();
  if (!EnsureHistoryFolder(folder)) return;
  if (historyPage()) WriteHistoryIndex(folder, SQLHistoryList);
  else WriteFavoriteIndex(folder, SQLFavoriteList);
}

void TfrmSQLLog::moveRow(int delta) {
  const auto sel = FlstSQL->selectedItems();
  if (sel.size() > 1) {
    AppMessageBox(QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  if (sel.size() != 1) return;
  const int row = FlstSQL->indexOfTopLevelItem(sel.first());
  const int to = row + delta;
  QStringList& list = activeList();
  if (to < 0 || to >= FlstSQL->topLevelItemCount() || to >= list.size()) return;
  list.swapItemsAt(row, to);
  FFilling = true;
  QTreeWidgetItem* it = FlstSQL->takeTopLevelItem(row);
  FlstSQL->insertTopLevelItem(to, it);
  FFilling = false;
  FlstSQL->clearSelection();
  it->setSelected(true);
  FlstSQL->setCurrentItem(it);
  FlstSQL->setFocus();
}

void TfrmSQLLog::btnRegistClick() {
  if (!historyPage()) return;
  const QString folder = HistoryFolder();
  for (int i = FlstSQL->topLevelItemCount() - 1; i >= 0; --i) {
    if (!FlstSQL->topLevelItem(i)->isSelected()) continue;
    const int n = FreeFavoriteNumber(SQLFavoriteList);
    QString text;
    if (!EnsureHistoryFolder(folder) || !ReadEntryText(folder, fileOf(i), &text) ||
        !WriteUserFile(folder + FavoriteFileName(n), QByteArray("\xEF\xBB\xBF") + text.toUtf8())) {
      AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。"), ui::MB_ICONERROR);
      return;
    }
    // The index line goes in only once its file is there.
    SQLFavoriteList.insert(0, FavoriteFileName(n) + QStringLiteral(" お気に入りSQL"));
    writeFavorites();
  }
  AppMessageBox(QStringLiteral("お気に入りSQLに登録しました。"), ui::MB_ICONINFORMATION);
}

void TfrmSQLLog::itemRenamed(int row, const QString& text) {
  if (historyPage() || row < 0 || row >= SQLFavoriteList.size()) return;
  const QString file = FavoriteFilePart(SQLFavoriteList[row]);
  if (file.isEmpty()) return;
  SQLFavoriteList[row] = file + QLatin1Char(' ') + text.trimmed();
}

void TfrmSQLLog::btnFindClick() {
  if (FtxtFind->text().trimmed().isEmpty()) return;
  FindInSQLLogView(FtxtFind, FlstSQL, historyPage() ? 1 : 2);
}

void TfrmSQLLog::keyPressEvent(QKeyEvent* e) {
  if (FlstSQL->hasFocus()) {
    if (e->key() == Qt::Key_Delete) return btnDelClick();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return btnSelectClick();
    if (e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier) {
      FlstSQL->selectAll();
      return;
    }
    if (e->key() == Qt::Key_F2 && !historyPage() && FlstSQL->currentItem()) {
      FlstSQL->editItem(FlstSQL->currentItem(), 0);
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

QString TfrmSQLLog::ShowWindow(QWidget* AOwner) {
  TfrmSQLLog dlg(AOwner);
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(sqllogdlg_impl::kSizeKey, true)) {
    dlg.resize(r.GetInteger(QStringLiteral("Width"), dlg.width()), r.GetInteger(QStringLiteral("Height"), dlg.height()));
    r.CloseKey();
  }
  const int res = ui::execDialog(dlg);
  if (res != QDialog::Accepted && !dlg.FIsSelect) dlg.FIndex = -1;
  dlg.writeFavorites();
  if (r.OpenKey(sqllogdlg_impl::kSizeKey, true)) {
    r.WriteInteger(QStringLiteral("Width"), dlg.width());
    r.WriteInteger(QStringLiteral("Height"), dlg.height());
    r.CloseKey();
  }
  return dlg.Result();
}

}  // namespace kx::sqlexec
