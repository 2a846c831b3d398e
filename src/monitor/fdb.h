/*
 * Declares the database information window for one connection, built on TfrmMonitor and reached
 * only through the static ShowWindow, since the constructor is private. Its widget members start
 * as null and are declared in the order of the pages; the private build helpers each return one
 * page widget. The Load methods refill the pages; the click and execute methods are the handlers
 * for the buttons, menus and actions. The window owns its PDB status object and keeps its
 * memory-page edit and combo pairs, with their saved snapshots, in private vectors.
 */
#pragma once
// TfrmDB: the database information window. For one connection: the SGA
// with its tuning indicators, the memory settings with their advisors, the
// initialization parameters, the redo log groups, the version banner, the
// alert log and a pluggable database's logging; each page is read again
// when it becomes active.
#include <memory>

#include "monitor/dbinfosql.h"
#include "monitor/monitorform.h"

// Forward declarations are enough here because every Qt widget member below is held by pointer.
class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace kx::monitor {

// Window class derived from TfrmMonitor; the Reload, LoadLayout, SaveLayout and Bound overrides
// tie it into the monitor framework's refresh and layout cycle.
class TfrmDB : public TfrmMonitor {
  Q_OBJECT
 public:
  // The only way to create the window, because the constructor below is private.
  static TfrmDB* ShowWindow(IObjectListWindow* owner);
  ~TfrmDB() override;

  TSgaFigures F;
  // Owned by the window through unique_ptr, so the PDB status object is destroyed with the window
  // and is never shared.
  std::unique_ptr<TclsPdbStatusBase> L_wPdbStatus;

  // Action pointers stay null until the window builds its widgets, so they must not be used before
  // then.
  QAction *actRefresh = nullptr, *actSelectFolder = nullptr, *actOutput = nullptr, *actOutputExcel = nullptr,
          *actOutputClipboard = nullptr, *actExit = nullptr;
  QTabWidget* pagDB = nullptr;
  QWidget *tabSGA = nullptr, *tabMemory = nullptr, *tabParam = nullptr, *tabLogFile = nullptr, *tabVersion = nullptr,
          *tabAlertLog = nullptr, *tabPdb = nullptr;

  // SGA board: size panels, indicator panels, hints
  QLabel *pnlFixed = nullptr, *pnlLibrary = nullptr, *pnlDictionary = nullptr, *pnlJava = nullptr, *pnlOther = nullptr,
         *pnlFree = nullptr, *pnlVariable = nullptr, *pnlDBBuffer = nullptr, *pnlRedo = nullptr,
         *pnlInMemory = nullptr, *pnlTotal = nullptr;
  QLabel *pnlLCRequests = nullptr, *pnlLCReloads = nullptr, *pnlLCRate = nullptr, *pnlDCGets = nullptr,
         *pnlDCMisses = nullptr, *pnlDCRate = nullptr, *pnlJavaUsed = nullptr, *pnlJavaFree = nullptr,
         *pnlJavaRate = nullptr, *pnlFreeRate = nullptr, *pnlDBLogical = nullptr, *pnlDBPhysical = nullptr,
         *pnlDBRate = nullptr, *pnlRedoRetries = nullptr, *lblDBHint = nullptr;

  // memory page
  QLineEdit *txtSharedPoolSize = nullptr, *txtBufferCacheSize = nullptr, *txtLargePoolSize = nullptr,
            *txtJavaPoolSize = nullptr, *txtSGASize2 = nullptr, *txtIMSize = nullptr,
            *txtPGAAggregateTarget = nullptr, *txtMemorySize = nullptr, *txtMemoryMaxSize = nullptr;
  QComboBox *cmbSharedPoolSize = nullptr, *cmbBufferCacheSize = nullptr, *cmbLargePoolSize = nullptr,
            *cmbJavaPoolSize = nullptr, *cmbSGASize2 = nullptr, *cmbIMSize = nullptr,
            *cmbPGAAggregateTarget = nullptr, *cmbMemorySize = nullptr, *cmbMemoryMaxSize = nullptr;
  QLabel *pnlSharedPoolSize3 = nullptr, *pnlBufferCacheSize3 = nullptr, *pnlLargePoolSize3 = nullptr,
         *pnlJavaPoolSize3 = nullptr, *pnlSGAUsed2 = nullptr;
  QPushButton *btnSharedPoolSize = nullptr, *btnBufferCacheSize = nullptr, *btnSGASize = nullptr,
              *btnPGAAggregateTarget = nullptr, *btnCommit = nullptr;
  QButtonGroup* rdoKind = nullptr;

  // parameter page
  QLineEdit* txtFind = nullptr;
  QToolButton* btnFind = nullptr;
  TkxListView* lstParameter = nullptr;

  // redo log page
  QTreeWidget* lstLogFile = nullptr;
  QMenu* popLogFile = nullptr;
  QAction *mnuAddGroup = nullptr, *mnuAddMember = nullptr, *mnuDropGroup = nullptr, *mnuDropMember = nullptr,
          *mnuSwitch = nullptr;

  QListWidget* lstVersion = nullptr;
  QPlainTextEdit* txtLog = nullptr;

  // pluggable page
  QWidget *pnlStatus = nullptr, *pnlLogging = nullptr, *pnlForceLogging = nullptr, *pnlForceNoLogging = nullptr,
          *pnlMessage = nullptr;
  QLabel* lblPdbOpenModeValue = nullptr;
  QRadioButton *rdoPdbLogging = nullptr, *rdoPdbNoLogging = nullptr, *rdoPdbForceLoggingYes = nullptr,
               *rdoPdbForceLoggingNo = nullptr, *rdoPdbForceNoLoggingYes = nullptr, *rdoPdbForceNoLoggingNo = nullptr;
  QPushButton* btnPdbCommit = nullptr;

  // Override of the monitor refresh entry point; the sender is the object that triggered the
  // reload.
  void Reload(QObject* sender) override;
  void LoadLayout() override;
  void SaveLayout() override;

  void LoadSga();
  void cmbSizeChange();
  void LoadMemory();
  void rdoKindClick();
  void btnCommitClick();
  void btnSharedPoolSizeClick();
  void btnBufferCacheSizeClick();
  void btnPGAAggregateTargetClick();
  void btnSGASizeClick();
  void LoadParameters();
  void lstParameterDblClick();
  void actOutputClipboardExecute();
  void actOutputExcelExecute();
  void LoadLogFiles();
  void popLogFilePopup();
  void mnuAddGroupClick();
  void mnuAddMemberClick();
  void mnuDropGroupClick();
  void mnuDropMemberClick();
  void mnuSwitchClick();
  void LoadVersion();
  void GetAlertLog();
  void actSelectFolderExecute();
  void LoadCurrentPdb();
  void ShowPdbLogging();
  // Reads the PDB radio choices without changing the window, since it is const.
  TPdbSelection PdbSelection() const;
  void btnPdbCommitClick();
  void UpdateActions();

  // The colour an indicator panel is painted in.
  static QColor IndicatorBackground(TIndicatorColour c);

 protected:
  // Overrides of TfrmMonitor and QObject; eventFilter returns true when it consumes the event.
  void Bound() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // Private, so instances come only from ShowWindow.
  explicit TfrmDB(IObjectListWindow* owner);
  // Each build helper returns its page widget to the caller that assembles the tab set.
  void build();
  QWidget* buildSga();
  QWidget* buildMemory();
  QWidget* buildParam();
  QWidget* buildLogFile();
  QWidget* buildPdb();
  void paintIndicator(QLabel* panel, TIndicatorColour c);
  // Const accessor that returns a TMemoryPage value instead of a pointer into the window.
  TMemoryPage memoryPage() const;
  void snapshotMemory();
  QString groupOfSelection() const;

  // One saved text together with its unit string.
  struct Snapshot {
    QString text, unit;
  };
  // Each entry couples one line edit with one combo box.
  std::vector<std::pair<QLineEdit*, QComboBox*>> FPairs;
  std::vector<Snapshot> FSnapshots;
  QString FAlertText;
  // True from construction onward until code outside this header clears it.
  bool FCreating = true;
};

}  // namespace kx::monitor
