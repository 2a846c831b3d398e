#pragma once
// Inside of the main window: its widgets, actions and state. Only the main
// window's own files and its tests include this.
#include <QHash>
#include <QPointer>
#include <QString>
#include <array>
#include <optional>
#include <QStringList>

#include "app/mainwin.h"

class QLabel;
class QScrollArea;
class QSplitter;
class QTimer;
class QMenuBar;

namespace kx {

class TkxWorkSpacePane;

// One tool bar of the control bar.
struct MainBar {
  const char* name;     // pnlDB, ...
  const char* caption;
  QToolBar* bar = nullptr;
};

struct TfrmMain::Private {
  TfrmMain* q = nullptr;
  QMdiArea* mdi = nullptr;
  QComboBox* cmbDBName = nullptr;
  bool inDBNameChange = false;

  std::array<MainBar, 6> bars{{{"pnlDB", "データベース"},
                              {"pnlEdit", "編集"},
                              {"pnlTool", "ツール"},
                              {"pnlAdmin", "管理"},
                              {"pnlNewObj", "新規オブジェクト"},
                              {"pnlTool2", "ツール"}}};
  QToolBar* bar(const char* name) const;

  QScrollArea* scrTask = nullptr;
  QToolBar* tolTask = nullptr;
  QStatusBar* stsMain = nullptr;
  std::array<QLabel*, 3> panels{};
  QSplitter* splWorkSpace = nullptr;
  QWidget* workArea = nullptr;   // holds the splitter and the task bar
  TkxWorkSpacePane* lstWorkSpace = nullptr;
  int workSpaceAlign = 2;        // 1 top, 2 bottom, 3 left, 4 right

  QHash<QString, QAction*> actions;
  QList<QAction*> actionOrder;
  // The 22 new-object buttons (their object type code is data()).
  QHash<QString, QAction*> newButtons;
  QList<QAction*> newButtonOrder;

  QMenu* mnuFile = nullptr;
  QMenu* mnuEdit = nullptr;
  QMenu* mnuDisplay = nullptr;
  QMenu* mnuAdmin = nullptr;
  QMenu* mnuTool = nullptr;
  QMenu* mnuWindow = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* mnuNewFeatures = nullptr;
  QAction* mnuKxInfo = nullptr;
  QMenu* mnuCommandMenu = nullptr;
  QAction* mnuTB1 = nullptr;
  QAction* mnuCommandSetup = nullptr;
  QMenu* mnuReportMenu = nullptr;
  QAction* mnuTB2 = nullptr;
  QAction* mnuReportSetup = nullptr;
  QMenu* mnuHelpHomePage = nullptr;
  QMenu* mnuToolBar = nullptr;
  QHash<int, QAction*> toolBarItems;  // by tag
  QAction* mnuWorkSpace = nullptr;
  QAction* mnuTaskBar = nullptr;
  QAction* mnuStsbar = nullptr;
  QAction* mnuDispList = nullptr;
  QAction* mnuDispReport = nullptr;
  QAction* mnuReload = nullptr;
  QMenu* popEditor = nullptr;
  QMenu* popTask = nullptr;
  QAction* mnuCloseWindow = nullptr;
  QList<QAction*> windowListItems;

  QTimer* idleTimer = nullptr;
  // The command line read at the first activation (the program's arguments
  // unless set before).
  std::optional<QStringList> commandLine;
  bool started = false;
  bool closing = false;
  bool closeDone = false;

  // Information-notice check.
  bool L_bKxInfoInitCheck = true;
  bool L_bCheckingKxInfo = false;
  bool L_bExistNewKxInfo = false;
  bool L_bInternetConnected = false;
  bool L_bExistKxInfoUpFlg = false;

  // Building (mainwin_actions.cpp).
  void createActions();
  void createMenus();
  void createToolBars();
  void connectHandlers();
  // Enabling rules of the edit actions (mainwin_edit.cpp).
  void updateEditActions();
  void connectEditHandlers();
  // Layout (mainwin_layout.cpp).
  void LoadMainLayout();
  void SaveMainLayout();
  void ResetToolbarLayout();
  void placeWorkSpace(int align);
  void setWorkSpaceVisible(bool visible);
  void setTaskBarVisible(bool visible);
  void setStatusBarVisible(bool visible);

  // Start-up and shut-down (mainwin.cpp).
  void FormCreate();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();

  // Session colours on the task buttons and selector entries.
  void paintTaskButtons();
  // Commands whose window is not registered (yet) are greyed; registering
  // one later brings its command back to its own enabled state.
  void greyMissingWindows();
  void colourSelector();

  // View menu.
  void mnuDisplayClick();
  void mnuToolClick(QAction* item);
};

}  // namespace kx
