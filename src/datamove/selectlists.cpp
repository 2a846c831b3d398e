#include "datamove/selectlists.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "controls/listview.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

TkxListView* makeSelectList(QWidget* parent, const char* name) {
  auto* l = new TkxListView(parent);
  l->setObjectName(QLatin1String(name));
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setRootIsDecorated(false);
  l->setHeaderLabels({QStringLiteral("所有者"), QStringLiteral("オブジェクト名")});
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return l;
}

QTreeWidgetItem* makeEntry(const QString& caption, const QString& name) {
  auto* it = new QTreeWidgetItem();
  it->setText(0, caption);
  it->setText(1, name);
  return it;
}

}  // namespace

TSelectionLists::TSelectionLists(QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lstSelect = makeSelectList(this, "lstSelect");
  lay->addWidget(lstSelect, 1);
  auto* tol = new QVBoxLayout();
  tol->setObjectName(QStringLiteral("tolInsDel"));
  auto button = [&](const char* name, const QString& text, const QString& tip, void (TSelectionLists::*fn)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    connect(b, &QToolButton::clicked, this, fn);
    tol->addWidget(b);
  };
  tol->addStretch();
  button("btnInsAll", QStringLiteral("≪"), QStringLiteral("全て追加"), &TSelectionLists::btnInsAllClick);
  button("btnIns", QStringLiteral("＜"), QStringLiteral("追加"), &TSelectionLists::btnInsClick);
  button("btnDel", QStringLiteral("＞"), QStringLiteral("削除"), &TSelectionLists::btnDelClick);
  button("btnDelAll", QStringLiteral("≫"), QStringLiteral("全て削除"), &TSelectionLists::btnDelAllClick);
  tol->addStretch();
  lay->addLayout(tol);
  auto* right = new QVBoxLayout();
  auto* findRow = new QHBoxLayout();
  txtFind = new QLineEdit(this);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  auto* btnFind = new QToolButton(this);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setText(QStringLiteral("検索"));
  connect(btnFind, &QToolButton::clicked, this, &TSelectionLists::btnFindClick);
  connect(txtFind, &QLineEdit::returnPressed, this, &TSelectionLists::btnFindClick);
  findRow->addWidget(txtFind, 1);
  findRow->addWidget(btnFind);
  right->addLayout(findRow);
  lstAll = makeSelectList(this, "lstAll");
  right->addWidget(lstAll, 1);
  lay->addLayout(right, 1);
  connect(lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
  connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
  lstAll->installEventFilter(this);
  lstSelect->installEventFilter(this);
  SetTwoColumns(false);
}

void TSelectionLists::SetTwoColumns(bool two) {
  two_ = two;
  setWidths();
}

void TSelectionLists::setWidths() {
  for (TkxListView* l : {lstSelect, lstAll}) {
    const int w = l->viewport()->width();
    if (two_) {
      l->setColumnWidth(0, 120);
      l->setColumnWidth(1, qMax(0, w - 145));
      l->setColumnHidden(1, false);
    } else {
      l->setColumnWidth(0, qMax(0, w - 25));
      l->setColumnHidden(1, true);
    }
  }
}

void TSelectionLists::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  setWidths();
}

void TSelectionLists::Clear() {
  lstSelect->clear();
  lstAll->clear();
}

void TSelectionLists::AddAvailable(const QString& caption, const QString& name) {
  lstAll->addTopLevelItem(makeEntry(caption, name));
}

void TSelectionLists::AddSelected(const QString& caption, const QString& name) {
  lstSelect->addTopLevelItem(makeEntry(caption, name));
}

bool TSelectionLists::TakeAvailable(const QString& caption, const QString& name) {
  for (int i = 0; i < lstAll->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = lstAll->topLevelItem(i);
    if (it->text(0) == caption && (!two_ || it->text(1) == name)) {
      delete lstAll->takeTopLevelItem(i);
      return true;
    }
  }
  return false;
}

QList<QPair<QString, QString>> TSelectionLists::Selected() const {
  QList<QPair<QString, QString>> out;
  for (int i = 0; i < lstSelect->topLevelItemCount(); ++i)
    out.append({lstSelect->topLevelItem(i)->text(0), lstSelect->topLevelItem(i)->text(1)});
  return out;
}

void TSelectionLists::moveItems(TkxListView* from, TkxListView* to, bool all) {
  // From the last to the first, so the remaining rows keep their places.
  QList<QTreeWidgetItem*> moved;
  for (int i = from->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* it = from->topLevelItem(i);
    if (all || it->isSelected()) moved.prepend(from->takeTopLevelItem(i));
  }
  for (QTreeWidgetItem* it : moved) {
    it->setSelected(false);
    to->addTopLevelItem(it);
  }
  if (to == lstAll) lstAll->SortItems();
}

void TSelectionLists::btnInsAllClick() { moveItems(lstAll, lstSelect, true); }
void TSelectionLists::btnInsClick() { moveItems(lstAll, lstSelect, false); }
void TSelectionLists::btnDelClick() { moveItems(lstSelect, lstAll, false); }
void TSelectionLists::btnDelAllClick() { moveItems(lstSelect, lstAll, true); }

void TSelectionLists::btnFindClick() {
  const QString text = txtFind->text().toUpper();
  if (text.isEmpty()) return;
  const int n = lstAll->topLevelItemCount();
  const int start = lstAll->currentItem() ? lstAll->indexOfTopLevelItem(lstAll->currentItem()) : -1;
  for (int k = 1; k <= n; ++k) {
    QTreeWidgetItem* it = lstAll->topLevelItem((start + k) % n);
    if (it->text(0).toUpper().contains(text) || it->text(1).toUpper().contains(text)) {
      lstAll->clearSelection();
      lstAll->setCurrentItem(it);
      it->setSelected(true);
      lstAll->scrollToItem(it);
      return;
    }
  }
  AppMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), ui::MB_ICONWARNING);
}

bool TSelectionLists::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (o == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      btnInsClick();
      return true;
    }
    if (o == lstSelect && key == Qt::Key_Delete) {
      btnDelClick();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace kx::datamove
