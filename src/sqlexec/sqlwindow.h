#pragma once
// TfrmSQL: the SQL window. The user types SQL and PL/SQL and runs it on the
// window's connection: statements separated by "/" lines, each query in a
// result page of its own, bind variables in the grid at the right, the text
// kept in the SQL history, the plan of the first statement in explain mode,
// the text handed to SQL*Plus.
#include <memory>
#include <vector>

#include "app/kxforms.h"
#include "sqlexec/resultframe.h"

class QAction;
class QComboBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QMenu;

namespace kx::db { class Query; }
namespace kx { class TkxStringGrid; struct ObjectListItem; }

namespace kx::sqlexec {

class BindStore;
class TSqlMemo;
class TfraExplan;
class TkxSQLDesigner;
struct RunState;
struct StatementChunk;

// The window is the host of its first result frame; the frames of later
// results have hosts of their own (see RunStatement).
class TfrmSQL : public TkxForm, public IResultHost {
  Q_OBJECT
 public:
  // owner: a connection window, the main window or another TkxForm (see TkxForm).
  explicit TfrmSQL(QObject* owner, QWidget* parent = nullptr);
  ~TfrmSQL() override;

  // Opens a new window on the connection and puts it into the main window.
  static TfrmSQL* ShowWindow(IObjectListWindow* current);

  // Runs the editor text (or the selection with the partial-run option).
  void actExecExecute();
  void actPrevExecute();
  void actNextExecute();
  void actLogExecute();
  void actOpenExecute();
  void actSaveExecute();
  void actSQLPlusExecute();
  void btnExplanClick();
  void cmbDBNameSelect();
  // Reads history entry FLog (or favourite) into the editor.
  void ReadHistoryEntry(const QString& fileName);

  void LoadLayout() override;
  void SaveLayout() override;
  void DBChange(QObject* sender) override;

  TSqlMemo* txtSQL() const { return FtxtSQL; }
  QTableWidget* grdParam() const { return FgrdParam; }
  QTabWidget* pagData() const { return FpagData; }
  QTabWidget* pagExplan() const { return FpagExplan; }
  TfraExplan* fraExplan() const { return FfraExplan; }
  QToolButton* btnExplan() const { return FbtnExplan; }
  QComboBox* cmbDBName() const { return FcmbDBName; }
  QAction* Action(const QString& name) const;
  // The result frame of statement `index` of the last run.
  TfraData* ResultFrame(int index) const;
  TfraData* fraData() const { return FfraData; }
  int ResultFrameCount() const { return int(FfraDatas.size()); }
  int FLog = -1;
  BindStore& Binds() { return *FBinds; }

  void ShowResultPane(bool show);
  // The query designer pane above the editor.
  void ShowDesignPane(bool show);
  void btnShowDesignClick();
  // A statement kind chosen from the kind menu (SELECT, INSERT, UPDATE,
  // DELETE, CREATE VIEW).
  void mnuSQLSelectClick(int kind);
  void actInsTableExecute();
  void actDelTableExecute();
  void SQLDesignConnectDblClick(int join);
  // Tables and views dropped from the object list; other objects are ignored.
  void SQLDesignDragDrop(const QList<ObjectListItem>& objects);
  TkxSQLDesigner* SQLDesign() const { return FSQLDesign; }
  TkxStringGrid* grdColumn() const { return FgrdColumn; }
  QWidget* pnlBuild() const { return FpnlBuild; }
  QToolButton* btnShowDesign() const { return FbtnShowDesign; }
  void ShowBindGrid(bool show);

  // IResultHost
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkSQL; }
  void RereadResult() override;
  int HostDBVer() const override;

 protected:
  bool event(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  QWidget* buildDesignPane();
  void updateDesignActions();
  bool eventFilter(QObject* o, QEvent* e) override;
  void updateActions();
  void applyOwner();
  // One statement; true stops the run.
  bool RunStatement(const StatementChunk& chunk, RunState& st, int lineOffset, int lineCount);
  bool SetBindVariables(db::Query& q);
  void fillBindGrid(const QStringList& names);
  void bindGridEdited(int row, int col);
  void runExplain(const QStringList& lines);
  void clearPreviousRun();
  bool hasOpenResult(const TfraData* f) const;
  void loadFiles(const QStringList& files, bool appendEach);
  // The editor's code-assist request: candidates from the connection's
  // dictionary at the caret (client x, y of the editor).
  void CodeAssistRequest(int x, int y);

  TSqlMemo* FtxtSQL = nullptr;
  QTableWidget* FgrdParam = nullptr;
  QSplitter* FsplResult = nullptr;
  QSplitter* FsplParam = nullptr;
  QTabWidget* FpagData = nullptr;
  QTabWidget* FpagExplan = nullptr;
  TfraExplan* FfraExplan = nullptr;
  QToolButton* FbtnExplan = nullptr;
  QComboBox* FcmbDBName = nullptr;
  QWidget* FpnlBuild = nullptr;
  TkxSQLDesigner* FSQLDesign = nullptr;
  TkxStringGrid* FgrdColumn = nullptr;
  QToolButton* FbtnShowDesign = nullptr;
  QMenu* FpopSQLType = nullptr;
  TfraData* FfraData = nullptr;                        // the built-in frame, on page "結果"
  std::vector<TfraData*> FExtra;                       // frames of later statements
  std::vector<std::unique_ptr<IResultHost>> FExtraHosts;  // their hosts, outliving them
  std::vector<TfraData*> FfraDatas;
  std::unique_ptr<db::Query> FqrySQL;
  std::unique_ptr<BindStore> FBinds;
  bool FFillingGrid = false;
  bool FIsSelect = false;
  int FSQLCount = 0;
  int FTab = 0;
  int L_nResultTabHeight = 0;
};

}  // namespace kx::sqlexec
