#pragma once
// The chosen-and-available list pair of the data movement windows: chosen
// entries on the left, the still available ones on the right, four buttons
// between them and a find box over the right list.
#include <QWidget>

class QLineEdit;
class QTreeWidgetItem;

namespace kx {
class TkxListView;
}

namespace kx::datamove {

class TSelectionLists : public QWidget {
  Q_OBJECT
 public:
  explicit TSelectionLists(QWidget* parent = nullptr);

  TkxListView* lstSelect = nullptr;
  TkxListView* lstAll = nullptr;
  QLineEdit* txtFind = nullptr;

  // Entries carry a caption and, in the two-column form, a name.
  void SetTwoColumns(bool two);
  bool TwoColumns() const { return two_; }
  void Clear();
  void AddAvailable(const QString& caption, const QString& name = QString());
  void AddSelected(const QString& caption, const QString& name = QString());
  // Removes the first available entry equal to caption (and name): false when none.
  bool TakeAvailable(const QString& caption, const QString& name = QString());
  QList<QPair<QString, QString>> Selected() const;

  void btnInsAllClick();
  void btnInsClick();
  void btnDelClick();
  void btnDelAllClick();
  // Selects the next available entry whose caption or name holds the find text.
  void btnFindClick();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void moveItems(TkxListView* from, TkxListView* to, bool all);
  void setWidths();
  bool two_ = false;
};

}  // namespace kx::datamove
