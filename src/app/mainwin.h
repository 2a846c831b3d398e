#pragma once
// The main window: the multiple-document frame with its connection
// selector, task bar, status bar and workspace pane, and the services every
// other window uses (current connection, one window per caption, status texts).
#include <QMainWindow>
#include <QString>
#include <QList>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QComboBox;
class QStatusBar;
struct QMetaObject;

namespace kx {

class TfrmObject;
class IObjectListWindow;
class TfrmMain;

// The one main window (nullptr before it is created and after it is gone).
TfrmMain* frmMain();

// Program-wide values the main window sets at start-up.
// "/V=": when above 0 every connection opened later takes it as DBVer and DBVerEx.
extern int ForcedServerVersion;
// "/D": the stored-program runner always shows its debug control.
extern bool DebugButtonAlways;
// The file-type filter of every Excel save dialog.
extern QString ExcelFileFilter;
// The option OracleHome, under which the Oracle client programs are found.
extern QString OracleHomePath;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // --- current connection ---------------------------------------------
  // The object list window of the selected selector entry; nullptr when none.
  TfrmObject* CurrentForm() const;
  IObjectListWindow* CurrentLink() const;
  // The connection whose key ("USER @ DB") equals serverName, case-sensitive.
  IObjectListWindow* GetDBForm(const QString& serverName) const;
  // Every open object list window, in selector order.
  QList<IObjectListWindow*> ObjectWindows() const;

  // --- connection selector cmbDBName ----------------------------------
  // Appends the entry "USER @ DB" for the window (the logon); returns its index.
  // Does not select it: call SelectConnection and cmbDBNameChange.
  int AddConnection(IObjectListWindow* form);
  // Deletes the window's entry and selects the last remaining one (or none).
  void RemoveConnection(IObjectListWindow* form);
  // Selects the window's entry without running the change handler.
  void SelectConnection(IObjectListWindow* form);
  int ConnectionCount() const;
  IObjectListWindow* ConnectionAt(int index) const;
  int ConnectionIndex() const;
  void SetConnectionIndex(int index);  // programmatic; no change handler
  QComboBox* cmbDBName() const;
  // The selector's change handler: enabling for CurrentForm, brings it forward.
  void cmbDBNameChange();
  // Enables the commands for the open connections and the given current one.
  void prcfObjectFrontShow(IObjectListWindow* currentForm);
  // Sends WM_DBCHANGE to every child window (the set of connections changed).
  void BroadcastDBChange();

  // --- child windows ---------------------------------------------------
  QMdiArea* MdiArea() const;
  // Puts a window into the frame and shows it.
  QMdiSubWindow* AddChildWindow(QWidget* window);
  // The open child window of that class (or a derived one) whose caption equals
  // caption exactly; shown and brought forward when showWindow.
  QWidget* FindWindow(const QMetaObject& cls, const QString& caption, bool showWindow);
  template <class T>
  T* FindWindow(const QString& caption, bool showWindow) {
    return static_cast<T*>(FindWindow(T::staticMetaObject, caption, showWindow));
  }
  // The child windows' contents, the active one first.
  QList<QWidget*> ChildWindows() const;
  QWidget* ActiveChild() const;

  // --- status bar ------------------------------------------------------
  void SetDefMessage();
  void SetLoopMessage(int NowCount, int MaxCount);
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;

  // --- workspace pane --------------------------------------------------
  // Refills the pane from the stored entries of the open connections,
  // leaving out eraseForm's connection (a window that is closing).
  void ShowWorkSpace(IObjectListWindow* eraseForm);

  // --- task bar and menus ---------------------------------------------
  QToolBar* tolTask() const;
  // An action of the main window by its name ("actViewSQL", "actOpen", ...).
  QAction* Action(const QString& name) const;
  QList<QAction*> Actions() const;
  QMenu* popEditor() const;
  QMenu* mnuCommandMenu() const;
  QAction* mnuTB1() const;   // separator below the user commands
  QMenu* mnuReportMenu() const;
  QAction* mnuTB2() const;   // separator below the reports
  // Checked state of "詳細(&D)": new object lists start in the details style.
  bool ListStyleDetails() const;

  void SetCommandList();
  void SetReportList();
  void SetShortCut();
  void SetHomePage();
  void SetExcelExt();
  // F5: WM_RELOAD to the active window.
  void mnuReloadClick();
  // Runs the update rules of the actions (done when the application is idle).
  void UpdateActions();

  // The first activation (layout, command line, logon) has run.
  bool Started() const;

  struct Private;
  Private* d() const { return d_.get(); }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<Private> d_;
};

}  // namespace kx
