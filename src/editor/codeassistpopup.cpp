#include "editor/codeassistpopup.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "common/kxutils.h"
#include "editor/core/columnmap.h"
#include "editor/core/memoscan.h"
#include "editor/kxmemo.h"

namespace kx {

namespace {

void popupSendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(target, &release);
}

int popupKeyOfChar(QChar c) {
  if (c == QLatin1Char('\t')) return Qt::Key_Tab;
  if (c == QLatin1Char('\r')) return Qt::Key_Return;
  return c.toUpper().unicode();
}

}  // namespace

TkxCodeAssist::TkxCodeAssist(TkxMemo* edit, QWidget* owner, int x, int y) : QTreeWidget(owner), FOwner(edit) {
  setObjectName(QStringLiteral("CodeAssist"));
  hide();
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setColumnCount(0);
  QFont f = edit->font();
  f.setPointSize(10);
  setFont(f);
  // Scroll-bar moves reach the rows not loaded yet.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
    for (int i = 0; i < 6; ++i) AddItems();
  });
  Buf = new QLineEdit(this);
  Buf->hide();

  setMinimumSize(200, 100);
  int w = std::max(200, edit->CASize.Width);
  int h = std::max(100, edit->CASize.Height);
  // Below the caret's row, in the owner's coordinates.
  const QPoint origin = owner && owner->isAncestorOf(edit) ? edit->mapTo(owner, QPoint(0, 0)) : QPoint(0, 0);
  int left = origin.x() + x;
  const int top = origin.y() + y + edit->RowHeight() + 2;
  if (w > edit->width()) w = std::max(200, edit->width());
  const int over = x + w - edit->width() + 30;
  if (over > 0) {
    left -= over;
    h = 150;
  }
  setGeometry(left, top, w, h);
}

void TkxCodeAssist::AddColumn(const QString& caption, int width, bool autoSize) {
  const int n = columnCount();
  setColumnCount(n + 1);
  QTreeWidgetItem* hdr = headerItem();
  hdr->setText(n, caption);
  setColumnWidth(n, width);
  Q_UNUSED(autoSize);
}

QString TkxCodeAssist::Buffer() const { return Buf->text(); }

void TkxCodeAssist::SetBuffer(const QString& text) {
  Buf->setText(text);
  Buf->setCursorPosition(int(text.size()));
}

void TkxCodeAssist::AddRow(int index) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, FCaptionListW.at(index));
  item->setText(1, FSubItemListW.at(index));
  item->setData(0, Qt::UserRole, size_t(index) < FImageListW.size() ? FImageListW[size_t(index)] : -1);
}

void TkxCodeAssist::ShowItems() {
  if (isVisible()) setFocus();
  clear();
  FCaptionListW.clear();
  FSubItemListW.clear();
  FImageListW.clear();
  const QString b = Buf->text().trimmed();
  if (b != Buf->text()) SetBuffer(b);
  for (int i : memoscan::FilterCandidates(FCaptionList, b)) {
    FCaptionListW.append(FCaptionList.at(i));
    FSubItemListW.append(i < FSubItemList.size() ? FSubItemList.at(i) : QString());
    FImageListW.push_back(size_t(i) < FImageList.size() ? FImageList[size_t(i)] : -1);
    if (topLevelItemCount() < ItemMax) AddRow(int(FCaptionListW.size()) - 1);
  }
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
}

void TkxCodeAssist::AddItems() {
  const int n = topLevelItemCount();
  if (n < FCaptionListW.size()) AddRow(n);
}

void TkxCodeAssist::ShowAndFocus() {
  show();
  raise();
  setFocus();
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
}

QString TkxCodeAssist::InsertText(const QString& caption) const {
  // Reserved words and the all-columns star go in as they are; every other
  // name goes in so that Oracle reads back exactly this name (mixed case,
  // blanks, "-" quoted), whatever the lower-case option says.
  if (caption == QLatin1String("*") || FRWTable.contains(caption) || FOwner->ReserveWordList().contains(caption))
    return caption;
  return QuoteName(caption, false);
}

void TkxCodeAssist::Accept(QChar c) {
  TkxMemo* memo = FOwner;
  QTreeWidgetItem* item = currentItem();
  if (item && item->isSelected()) {
    const QString line = memo->ListCount() > 0 ? memo->RowString(memo->Row()) : QString();
    const int caret = std::min<int>(CharIndexOfColumn(memo->ColumnMap(line), memo->Col()), int(line.size()));
    int left = 0, right = 0;
    memoscan::CandidateSpan(line, caret, left, right);
    for (int i = 0; i < right; ++i) popupSendKey(memo, Qt::Key_Delete, Qt::NoModifier, QString());
    for (int i = 0; i < left; ++i) popupSendKey(memo, Qt::Key_Backspace, Qt::NoModifier, QString());
    memo->PutStringToLine(InsertText(item->text(0)));
  }
  memo->CloseCodeAssist();
  if (c != QLatin1Char('\r')) popupSendKey(memo, popupKeyOfChar(c), Qt::NoModifier, QString(c));
}

void TkxCodeAssist::ForwardKey(QKeyEvent* e) {
  popupSendKey(FOwner, e->key(), e->modifiers(), e->text());
}

void TkxCodeAssist::keyPressEvent(QKeyEvent* e) {
  TkxMemo* memo = FOwner;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const int pos = Buf->cursorPosition();
  const bool atEnd = pos >= Buf->text().size();
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
      QTreeWidget::keyPressEvent(e);
      return;
    case Qt::Key_Down:
      AddItems();
      QTreeWidget::keyPressEvent(e);
      return;
    case Qt::Key_PageDown:
      for (int i = 0; i < 8; ++i) AddItems();
      QTreeWidget::keyPressEvent(e);
      return;
    case Qt::Key_End:
      while (topLevelItemCount() < FCaptionListW.size()) AddItems();
      QTreeWidget::keyPressEvent(e);
      return;
    case Qt::Key_Left:
      if (pos > 0) {
        Buf->cursorBackward(false);
        ForwardKey(e);
      } else {
        memo->CloseCodeAssist();
        ForwardKey(e);
      }
      return;
    case Qt::Key_Right:
      if (atEnd) {
        memo->CloseCodeAssist();
        ForwardKey(e);
      } else {
        Buf->cursorForward(false);
        ForwardKey(e);
      }
      return;
    case Qt::Key_Delete:
      Buf->del();
      ShowItems();
      ForwardKey(e);
      return;
    case Qt::Key_Escape:
      memo->CloseCodeAssist();
      return;
    case Qt::Key_Tab:
      Accept(QLatin1Char('\t'));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Accept(QLatin1Char('\r'));
      return;
    case Qt::Key_Backspace:
      if (pos == 0) {
        memo->CloseCodeAssist();
        ForwardKey(e);
      } else {
        Buf->backspace();
        ShowItems();
        ForwardKey(e);
      }
      return;
    default:
      break;
  }
  if (ctrl && e->key() == Qt::Key_V) {
    memo->Paste();
    return;
  }
  if (ctrl && e->key() == Qt::Key_X) {
    memo->Cut();
    return;
  }
  const QString t = e->text();
  if (t.isEmpty() || !t.at(0).isPrint()) {
    // Modifier presses and the like.
    if (!ctrl) ForwardKey(e);
    return;
  }
  const QChar c = t.at(0);
  if (c == QLatin1Char(' ') && ctrl) return;
  if (QStringLiteral(" %,.;").contains(c)) {
    Accept(c);
    return;
  }
  if (ctrl) return;
  Buf->insert(t);
  ShowItems();
  ForwardKey(e);
}

void TkxCodeAssist::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  QWidget* f = QApplication::focusWidget();
  if (f != FOwner && f != this && isEnabled() && FOwner->CodeAssistPopup() == this) FOwner->CloseCodeAssist();
}

void TkxCodeAssist::wheelEvent(QWheelEvent* e) {
  for (int i = 0; i < 8; ++i) AddItems();
  QTreeWidget::wheelEvent(e);
}

void TkxCodeAssist::mouseDoubleClickEvent(QMouseEvent*) { Accept(QLatin1Char('\r')); }

}  // namespace kx
