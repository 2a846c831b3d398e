#pragma once
// TfrmMonitor: the base of the monitoring windows with a connection
// selector. It copies the main window's selector (CopyConnectionList),
// finds its connection again by session id after the set of connections
// changed and closes itself when that connection is gone, keeps one window
// per caption, turns an Oracle error while a list is read into the rights
// warning, and serves the kill routine its two connections.
#include <functional>

#include "app/kxforms.h"
#include "monitor/monitorsql.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace kx {
class TkxListView;
}

namespace kx::monitor {

inline const char* const kNoRightsWarning = "権限が不足している為、情報を表示する事が出来ません。";

class TfrmMonitor : public TkxForm {
  Q_OBJECT
 public:
  TfrmMonitor(QObject* owner, QWidget* parent = nullptr);
  ~TfrmMonitor() override;

  QToolBar* tolCmd = nullptr;
  QToolBar* tolOption = nullptr;
  QWidget* pnlName = nullptr;
  QComboBox* cmbDBName = nullptr;

  // user @ database of the bound connection.
  QString ConnectionKey() const;
  void cmbDBNameChange();
  void DBChange(QObject* sender) override;

  // Runs a reading; an error the server reported gives the rights warning
  // (false), anything else goes on to the caller.
  static bool ReadGuard(const std::function<void()>& reading);
  // The bound connection's statements for the kill and trace commands.
  KillServices Services();

  // The open window of that class and caption comes forward: true then.
  static bool BringForward(const QMetaObject& cls, const QString& caption);

 protected:
  // Builds the command tool bar, the option tool bar and the selector panel
  // into `layout`.
  void BuildHeader(QVBoxLayout* layout);
  QAction* AddCommand(const char* name, const QString& caption, const QString& hint, const QString& theme, int image);
  QToolButton* AddToggle(const char* name, const QString& hint, const QString& theme, int image, bool down);
  // A narrow vertical tool bar at the list's left with its Excel and
  // clipboard buttons; returns the row holding both.
  QWidget* WithSideBar(TkxListView* list, QAction* excel, QAction* clipboard);
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint, const QString& theme, int image);
  // The rest of the creation: base binding, task button, selector, rebind.
  void FinishCreate(int icon);
  // Shows the window as a child of the main window.
  void ShowChild();
  // After a rebind: statements of the new server version, then Reload.
  virtual void Bound() {}
  void LoadSize(const QString& key);
  void SaveSize(const QString& key);
  // A toggle pair of which one is always down.
  void KeepOneDown(QToolButton* clicked, QToolButton* other);
};

// The text of the list item's column, blanks trimmed.
QString TrimmedText(const QTreeWidgetItem* item, int column);

}  // namespace kx::monitor
