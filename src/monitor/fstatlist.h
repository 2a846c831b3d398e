#pragma once
// TfrmStatList: the dialog that picks saved performance snapshots to delete.
#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace kx::monitor {

class TfrmPerform;

class TfrmStatList : public QDialog {
  Q_OBJECT
 public:
  // Shows the names (as their times); true when 削除 was pressed, with
  // chosen[i] telling whether names[i] was checked.
  static bool ShowWindow(TfrmPerform* owner, const QStringList& names, QList<bool>& chosen);

  QListWidget* lstLog = nullptr;
  QPushButton *btnDelete = nullptr, *btnExit = nullptr;

 private:
  explicit TfrmStatList(QWidget* parent);
};

}  // namespace kx::monitor
