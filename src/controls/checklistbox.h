#pragma once
// A list box with two check boxes in front of every item: the right box
// qualifies the left one (a privilege and its admin option), so a click
// cannot leave the right box checked without the left one.
#include <QListWidget>
#include <functional>
#include <vector>

namespace kx {

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TkxCheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TkxCheckListBox(QWidget* parent = nullptr);

  bool AllowGrayed = false;
  bool AutoSave = false;
  bool Flat() const { return flat_; }
  void SetFlat(bool on);

  bool GetCheckedL(int index) const { return GetStateL(index) == cbChecked; }
  bool GetCheckedR(int index) const { return GetStateR(index) == cbChecked; }
  void SetCheckedL(int index, bool checked);
  void SetCheckedR(int index, bool checked);
  TCheckBoxState GetStateL(int index) const;
  TCheckBoxState GetStateR(int index) const;
  void SetStateL(int index, TCheckBoxState state);
  void SetStateR(int index, TCheckBoxState state);
  bool GetItemEnabledL(int index) const;
  bool GetItemEnabledR(int index) const;
  void SetItemEnabledL(int index, bool value);
  void SetItemEnabledR(int index, bool value);
  // The item's own data value.
  int ItemData(int index) const;
  void SetItemData(int index, int value);

  void Save();
  bool IsChanged() const;
  bool GetIsChangedLines(int index) const;

  // What a click on a box or Space does.
  void ToggleL(int index);
  void ToggleR(int index);
  // Width of one check column; the text starts at twice this.
  static int CheckColumnWidth();

  std::function<void(TkxCheckListBox*)> OnClickCheckL;
  std::function<void(TkxCheckListBox*)> OnClickCheckR;

  enum Roles { RoleStateL = Qt::UserRole + 1, RoleStateR, RoleDisabledL, RoleDisabledR };

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  QListWidgetItem* itemChecked(int index) const;  // throws the list index error
  int packed(int index) const;
  static TCheckBoxState next(TCheckBoxState s, bool allowGrayed);
  bool flat_ = true;
  std::vector<int> saved_;
};

}  // namespace kx
