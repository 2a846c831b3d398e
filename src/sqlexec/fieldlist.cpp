#include "sqlexec/fieldlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "common/findnext.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/dlgsize.h"
#include "sqltext/dictquery.h"

namespace kx::sqlexec {

namespace {
const QString kFieldListKey = kProductKey + QStringLiteral("\\GUI\\FIELDLIST");

bool fieldListNames(const QStringList& list, const QString& column) {
  return list.contains(column, Qt::CaseInsensitive) || list.contains(QuoteName(column), Qt::CaseInsensitive);
}

// Moves the selected items (or all) of one list to the end of the other.
void moveItems(QListWidget* from, QListWidget* to, bool all) {
  for (int i = 0; i < from->count();) {
    if (all || from->item(i)->isSelected()) {
      to->addItem(from->item(i)->text());
      delete from->takeItem(i);
    } else {
      ++i;
    }
  }
}
}  // namespace

FieldListSplit SplitFieldList(const QStringList& TableColumns, const QStringList& FieldList) {
  FieldListSplit s;
  for (const QString& c : TableColumns) (fieldListNames(FieldList, c) ? s.Select : s.All) << c;
  if (s.All.isEmpty()) {
    s.All = s.Select;
    s.Select.clear();
  }
  return s;
}

TfrmFieldList::TfrmFieldList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFieldList"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowIcon(app::MainImage(12));
  setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
  resize(480, 400);
  auto* lay = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  lay->addLayout(grid, 1);
  auto findRow = [this](const QString& title, const char* edit, const char* button, const QString& hint,
                        TkxStrEdit*& box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title, this));
    box = new TkxStrEdit(this);
    box->setObjectName(QLatin1String(edit));
    box->installEventFilter(this);
    row->addWidget(box, 1);
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(button));
    b->setToolTip(hint);
    b->setIcon(app::ActionImage(23));
    row->addWidget(b);
    return std::make_pair(row, b);
  };
  auto [sRow, sFind] = findRow(QStringLiteral(" 表示する項目"), "txtSFind", "btnSFind", QStringLiteral("表示する項目を検索"), txtSFind);
  auto [aRow, aFind] = findRow(QStringLiteral("選択可能な項目"), "txtAFind", "btnAFind", QStringLiteral("選択可能な項目を検索"), txtAFind);
  grid->addLayout(sRow, 0, 0);
  grid->addLayout(aRow, 0, 2);
  lstSelect = new QListWidget(this);
  lstSelect->setObjectName(QStringLiteral("lstSelect"));
  lstAll = new QListWidget(this);
  lstAll->setObjectName(QStringLiteral("lstAll"));
  for (QListWidget* l : {lstSelect, lstAll}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->installEventFilter(this);
  }
  grid->addWidget(lstSelect, 1, 0);
  grid->addWidget(lstAll, 1, 2);
  auto* tol = new QVBoxLayout;
  tol->setObjectName(QStringLiteral("tolInsDel"));
  tol->addStretch(1);
  auto tool = [this, tol](const char* name, const QString& hint, int image, void (TfrmFieldList::*fn)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(app::ActionImage(image));
    connect(b, &QToolButton::clicked, this, [this, fn] { (this->*fn)(); });
    tol->addWidget(b);
  };
  tool("btnInsAll", QStringLiteral("全て追加"), 31, &TfrmFieldList::btnInsAllClick);
  tool("btnIns", QStringLiteral("追加"), 32, &TfrmFieldList::btnInsClick);
  tool("btnDel", QStringLiteral("削除"), 33, &TfrmFieldList::btnDelClick);
  tool("btnDelAll", QStringLiteral("全て削除"), 34, &TfrmFieldList::btnDelAllClick);
  tol->addStretch(1);
  grid->addLayout(tol, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  connect(sFind, &QToolButton::clicked, this, [this] { FindInListBox(txtSFind, lstSelect); });
  connect(aFind, &QToolButton::clicked, this, [this] { FindInListBox(txtAFind, lstAll); });
  connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* sel = new QPushButton(QStringLiteral("選択(&S)"), this);
  sel->setObjectName(QStringLiteral("btnSelect"));
  auto* exit = new QPushButton(QStringLiteral("閉じる(&X)"), this);
  exit->setObjectName(QStringLiteral("btnExit"));
  buttons->addWidget(sel);
  buttons->addWidget(exit);
  buttons->addStretch(1);
  lay->addLayout(buttons);
  connect(sel, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFieldList::btnInsClick() { moveItems(lstAll, lstSelect, false); }
void TfrmFieldList::btnDelClick() { moveItems(lstSelect, lstAll, false); }
void TfrmFieldList::btnInsAllClick() { moveItems(lstAll, lstSelect, true); }
void TfrmFieldList::btnDelAllClick() { moveItems(lstSelect, lstAll, true); }

bool TfrmFieldList::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && o == txtSFind) return FindInListBox(txtSFind, lstSelect), true;
    if (enter && o == txtAFind) return FindInListBox(txtAFind, lstAll), true;
    if (enter && o == lstAll) return btnInsClick(), true;
    if (key == Qt::Key_Delete && o == lstSelect) return btnDelClick(), true;
  }
  return QDialog::eventFilter(o, e);
}

void TfrmFieldList::LoadLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kFieldListKey, true)) return;
  if (ReadWindowState(this, reg))
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
  reg.CloseKey();
}

void TfrmFieldList::SaveLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kFieldListKey, true)) return;
  WriteWindowState(this, reg, false);
  reg.CloseKey();
}

void TfrmFieldList::ShowWindow(TfrmObject* AOwner, const QString& Schema, const QString& TableName,
                               QStringList& FieldList) {
  TfrmFieldList dlg(AOwner);
  struct Save {
    TfrmFieldList& d;
    ~Save() { d.SaveLayout(); }
  } save{dlg};
  dlg.setWindowTitle(QStringLiteral("項目一覧 - ") + Schema + QLatin1Char('.') + TableName + QStringLiteral(" @ ") +
                     AOwner->dbsMain().params().value(QStringLiteral("Database")));
  if (QWidget* w = AOwner->Widget()) {
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    dlg.move(origin.x() + dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
  }
  db::Query q(&AOwner->dbsMain());
  QStringList columns;
  sqltext::OpenDictionary(q, QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"),
                          {{"OWNER", Schema}, {"NAME", TableName}});
  for (; !q.eof(); q.next()) columns << q.field(0).asString();
  q.close();
  const FieldListSplit split = SplitFieldList(columns, FieldList);
  dlg.lstSelect->addItems(split.Select);
  dlg.lstAll->addItems(split.All);
  dlg.LoadLayout();
  if (ui::execDialog(dlg) != QDialog::Accepted || dlg.lstSelect->count() == 0) return;
  FieldList.clear();
  for (int i = 0; i < dlg.lstSelect->count(); ++i) FieldList << dlg.lstSelect->item(i)->text();
}

}  // namespace kx::sqlexec
