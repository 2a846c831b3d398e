#pragma once
// TfrmDustBox: the recycle bin of one connection: lists the dropped objects,
// restores tables, purges tables and indexes one by one, empties the bin.
#include "app/kxforms.h"

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

namespace kx {
class TkxListView;
}

namespace kx::admin {

class TfrmDustBox : public TkxForm {
  Q_OBJECT
 public:
  // Opens the window for the connection, or brings its open one forward
  // (nullptr then).
  static TfrmDustBox* ShowWindow(IObjectListWindow* owner);
  explicit TfrmDustBox(QObject* owner, QWidget* parent = nullptr);

  TkxListView* lstDustBox = nullptr;
  QToolBar* tolCmd = nullptr;
  QComboBox* cmbDBName = nullptr;
  QMenu* popDustBox = nullptr;
  QAction *actRefresh = nullptr, *actFlashBack = nullptr, *actPurge = nullptr, *actAllPurge = nullptr,
          *actExit = nullptr;

  void Reload(QObject* sender) override;
  void DBChange(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;
  void cmbDBNameChange();
  void UpdateActions();
  void FlashBack();
  void Purge();
  void AllPurge();

  static QString CaptionFor(IObjectListWindow* owner);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QTreeWidgetItem* firstSelected() const;
  QList<QTreeWidgetItem*> selectedInOrder() const;
  bool FShown = false;
};

}  // namespace kx::admin
