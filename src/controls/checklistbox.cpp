#include "controls/checklistbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "controls/listerror.h"

namespace kx {

namespace {

QSize checkSize() {
  static const QSize s = [] {
    QStyle* st = QApplication::style();
    return QSize(st->pixelMetric(QStyle::PM_IndicatorWidth), st->pixelMetric(QStyle::PM_IndicatorHeight));
  }();
  return s;
}

class CheckListDelegate : public QStyledItemDelegate {
 public:
  explicit CheckListDelegate(TkxCheckListBox* box) : QStyledItemDelegate(box), box_(box) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int cw = TkxCheckListBox::CheckColumnWidth();
    const QSize cs = checkSize();
    const int row = index.row();
    auto drawBox = [&](int colLeft, TCheckBoxState st, bool enabled) {
      const int left = colLeft + (cw - cs.width()) / 2;
      const int top = option.rect.top() + (option.rect.height() - cs.width()) / 2;
      QStyleOptionButton o;
      o.rect = QRect(left, top, cs.width(), cs.height());
      o.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
      o.state |= st == cbChecked ? QStyle::State_On : st == cbGrayed ? QStyle::State_NoChange : QStyle::State_Off;
      box_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, p, box_);
      if (box_->Flat()) {
        p->save();
        p->setBrush(Qt::NoBrush);
        p->setPen(box_->palette().color(QPalette::Dark));
        p->drawRect(o.rect.adjusted(1, 1, -2, -2));
        p->restore();
      }
    };
    const bool en = box_->isEnabled();
    drawBox(option.rect.left() + cw, box_->GetStateR(row), en && box_->GetItemEnabledR(row));
    drawBox(option.rect.left(), box_->GetStateL(row), en && box_->GetItemEnabledL(row));
    QStyleOptionViewItem o(option);
    o.rect.setLeft(option.rect.left() + 2 * cw);
    if (!en || !box_->GetItemEnabledL(row)) o.palette.setColor(QPalette::Text, o.palette.color(QPalette::Disabled, QPalette::Text));
    QStyledItemDelegate::paint(p, o, index);
  }

 private:
  TkxCheckListBox* box_;
};

}  // namespace

TkxCheckListBox::TkxCheckListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new CheckListDelegate(this));
  setUniformItemSizes(true);
}

int TkxCheckListBox::CheckColumnWidth() { return checkSize().width() + 2; }

void TkxCheckListBox::SetFlat(bool on) {
  if (flat_ == on) return;
  flat_ = on;
  viewport()->update();
}

QListWidgetItem* TkxCheckListBox::itemChecked(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  if (!it) throw EListIndexError(index);
  return it;
}

TCheckBoxState TkxCheckListBox::GetStateL(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  return it ? static_cast<TCheckBoxState>(it->data(RoleStateL).toInt()) : cbUnchecked;
}

TCheckBoxState TkxCheckListBox::GetStateR(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  return it ? static_cast<TCheckBoxState>(it->data(RoleStateR).toInt()) : cbUnchecked;
}

void TkxCheckListBox::SetStateL(int index, TCheckBoxState state) {
  QListWidgetItem* it = itemChecked(index);
  if (GetStateL(index) != state) it->setData(RoleStateL, static_cast<int>(state));
}

void TkxCheckListBox::SetStateR(int index, TCheckBoxState state) {
  QListWidgetItem* it = itemChecked(index);
  if (GetStateR(index) != state) it->setData(RoleStateR, static_cast<int>(state));
}

void TkxCheckListBox::SetCheckedL(int index, bool checked) {
  if (checked != GetCheckedL(index)) SetStateL(index, checked ? cbChecked : cbUnchecked);
}

void TkxCheckListBox::SetCheckedR(int index, bool checked) {
  if (checked != GetCheckedR(index)) SetStateR(index, checked ? cbChecked : cbUnchecked);
}

bool TkxCheckListBox::GetItemEnabledL(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  return !(it && it->data(RoleDisabledL).toBool());
}

bool TkxCheckListBox::GetItemEnabledR(int index) const {
  QListWidgetItem* it = index >= 0 && index < count() ? item(index) : nullptr;
  return !(it && it->data(RoleDisabledR).toBool());
}

void TkxCheckListBox::SetItemEnabledL(int index, bool value) {
  QListWidgetItem* it = itemChecked(index);
  if (GetItemEnabledL(index) != value) it->setData(RoleDisabledL, !value);
}

void TkxCheckListBox::SetItemEnabledR(int index, bool value) {
  QListWidgetItem* it = itemChecked(index);
  if (GetItemEnabledR(index) != value) it->setData(RoleDisabledR, !value);
}

int TkxCheckListBox::ItemData(int index) const { return itemChecked(index)->data(Qt::UserRole).toInt(); }
void TkxCheckListBox::SetItemData(int index, int value) { itemChecked(index)->setData(Qt::UserRole, value); }

TCheckBoxState TkxCheckListBox::next(TCheckBoxState s, bool allowGrayed) {
  switch (s) {
    case cbUnchecked: return allowGrayed ? cbGrayed : cbChecked;
    case cbChecked: return cbUnchecked;
    case cbGrayed: return cbChecked;
  }
  return cbUnchecked;
}

void TkxCheckListBox::ToggleL(int index) {
  if (index < 0 || index >= count() || !GetItemEnabledL(index)) return;
  SetStateL(index, next(GetStateL(index), AllowGrayed));
  if (OnClickCheckL) OnClickCheckL(this);
  if (GetStateL(index) == cbUnchecked && GetStateR(index) != cbUnchecked) {
    SetStateR(index, cbUnchecked);
    if (OnClickCheckR) OnClickCheckR(this);
  }
}

void TkxCheckListBox::ToggleR(int index) {
  if (index < 0 || index >= count() || !GetItemEnabledR(index)) return;
  SetStateR(index, next(GetStateR(index), AllowGrayed));
  if (OnClickCheckR) OnClickCheckR(this);
  if (GetStateR(index) == cbChecked && GetStateL(index) != cbChecked) {
    SetStateL(index, cbChecked);
    if (OnClickCheckL) OnClickCheckL(this);
  }
}

int TkxCheckListBox::packed(int index) const { return (GetStateL(index) << 16) | GetStateR(index); }

void TkxCheckListBox::Save() {
  saved_.clear();
  for (int i = 0; i < count(); ++i) saved_.push_back(packed(i));
}

bool TkxCheckListBox::IsChanged() const {
  if (count() != static_cast<int>(saved_.size())) return true;
  for (int i = 0; i < count(); ++i)
    if (packed(i) != saved_[i]) return true;
  return false;
}

bool TkxCheckListBox::GetIsChangedLines(int index) const {
  if (index < 0 || index >= count() || index >= static_cast<int>(saved_.size())) return true;
  return packed(index) != saved_[index];
}

void TkxCheckListBox::mousePressEvent(QMouseEvent* e) {
  QListWidget::mousePressEvent(e);
  if (e->button() != Qt::LeftButton) return;
  QListWidgetItem* it = itemAt(e->position().toPoint());
  if (!it) return;
  const int index = row(it);
  const int x = e->position().toPoint().x() - visualItemRect(it).left();
  const int cw = CheckColumnWidth();
  if (x < cw) ToggleL(index);
  else if (x < 2 * cw) ToggleR(index);
}

void TkxCheckListBox::keyPressEvent(QKeyEvent* e) {
  QListWidget::keyPressEvent(e);
  if (e->key() == Qt::Key_Space && currentRow() >= 0 && currentItem()) ToggleL(currentRow());
}

void TkxCheckListBox::focusInEvent(QFocusEvent* e) {
  QListWidget::focusInEvent(e);
  if (AutoSave) Save();
}

}  // namespace kx
