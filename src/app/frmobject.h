#pragma once
// TfrmObject: the object list window. One per logon; it owns the
// connection's main, background and trace connections, probes the server
// once, shows the tree of schemas and object types beside the list of
// objects, and serves every other window of the connection its SQL
// (ExecuteSQL, OpenSQL, the lookups) and the opening of objects.
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/objectlink.h"

class QAction;
class QComboBox;
class QIODevice;
class QMenu;
class QLabel;
class QSplitter;
class QTimer;
class QKeyEvent;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace kx {

namespace db {
class Connection;
class Query;
}  // namespace db

class TObjectListView;
class TkxTreeView;

enum TDBType { dbtNomal, dbtPDB, dbtCDB };

// Server version texts ("12.1.0.2.0") to DBVer (120100) and DBVerEx (12010002).
// An unreadable text gives 999999 and 99999999.
void ParseServerVersion(const QString& text, int* dbVer, int* dbVerEx);

// Editors register their opener and script writer by object type code at
// start-up. A code without an opener opens nothing.
struct ObjectEditorEntry {
  // (owner window, schema, name, open mode, show referenced object, row limit)
  std::function<QWidget*(TfrmObject*, const QString&, const QString&, int, bool, int)> open;
  // (owner window, schema, name, stream, new schema, new name)
  std::function<void(TfrmObject*, const QString&, const QString&, QIODevice&, const QString&,
                     const QString&)>
      script;
};
void RegisterObjectEditor(int objectType, ObjectEditorEntry entry);
void UnregisterObjectEditor(int objectType);

// The objects copied in any object list window, in copy order; emptied at
// every copy and when any object list window closes.
struct TCopyObjectList {
  QString Schema;
  QString ObjectName;
  int ObjectType = 0;
};
QList<TCopyObjectList>& CopiedObjects();

// Tool windows the object list hands its selection to, registered by name of
// the action ("actGrant", "actMatrix", "actExport", "actSynonym", "actCross", ...)
// as they are built. An action without a tool does nothing.
struct ObjectListToolCall {
  TfrmObject* owner = nullptr;
  QList<ObjectListItem> items;  // the entries concerned
  QString itemList;             // "OWNER.NAME" lines (export, loader)
  int mode = 0;                 // export mode; open mode of cross-references
  QString text;                 // a tree node's text
};
using ObjectListTool = std::function<void(const ObjectListToolCall&)>;
void RegisterObjectListTool(const QString& actionName, ObjectListTool tool);
void UnregisterObjectListTool(const QString& actionName);
bool RunObjectListTool(const QString& actionName, const ObjectListToolCall& call);

// Shows a generated script for review and runs it (the DDL preview and
// execution windows); returns the number of statements that failed, -1 when
// the user cancelled. Without one, the script runs block by block and every
// failure is reported.
using DdlScriptRunner =
    std::function<int(TfrmObject* owner, const QStringList& script, const QString& schema, const QString& name)>;
void SetDdlScriptRunner(DdlScriptRunner runner);
int RunDdlScript(TfrmObject* owner, const QStringList& script, const QString& schema, const QString& name);

// The script output options dialog: true on start, with the destination
// (a file with one-script output, else a folder ending in "/") and the name
// table. Without one, a file or folder picker asks for the destination.
using ScriptOptionDialog = std::function<bool(TfrmObject* owner, QString& destination, QString& nameTable)>;
void SetScriptOptionDialog(ScriptOptionDialog dialog);
// Asks for the script destination through that dialog, or the pickers.
bool AskScriptDestination(TfrmObject* owner, QString& destination, QString& nameTable);

class TfrmObject : public QWidget, public IObjectListWindow {
  Q_OBJECT
 public:
  // Connects (raising the connection's error when it cannot), probes the
  // server, registers the session and shows the window in the main window.
  // Mode: 0 normal, 1 SYSDBA, 2 SYSOPER; an empty UserID means operating-
  // system authentication. i_colorIndex: the identification colour.
  TfrmObject(QWidget* AOwner, const QString& SID, const QString& UserID, const QString& Password,
             int Mode, const QString& i_sCharSet, int p_nAcsPoint, quint32 i_colorIndex);
  ~TfrmObject() override;

  // Every object list window that is open, in creation order.
  static QList<TfrmObject*> Instances();

  // --- IObjectListWindow ---------------------------------------------------
  TfrmObject* Self() override { return this; }
  QWidget* Widget() override { return this; }
  QString UserName() const override;
  QString DatabaseName() const override;
  int MYSID() const override { return FMYSID; }
  int DBVer() const override { return FDBVer; }
  int DBVerEx() const override { return FDBVerEx; }
  bool DBAMODE() const override { return FDBAMODE; }
  int DBType() const override { return G_wDBType; }
  int AcsPoint() const override { return G_nAcsPoint; }
  QWidget* ObjectListWidget() override;
  int ObjectCount() const override;
  int SelectedObjectCount() const override;
  QList<ObjectListItem> SelectedObjects() const override;
  void SetListStyle(bool details) override;
  void ExecuteSQL(const QString& SQLText) override;
  bool chkDirObjGrant() override;
  QWidget* OpenObject(int ObjectType, const QString& Schema, const QString& ObjectName, int OpenMode,
                      bool ShowRefObject, int DefTopRecord) override;
  void NewObject(int objectType) override;
  void SetCommandList() override;
  void SetReportList() override;
  void SetShortCut() override;
  void UserCommandClick(QAction* Sender) override;
  void ReportClick(QAction* Sender) override;

  // --- connection and state ------------------------------------------------
  db::Connection& dbsMain() { return *FdbsMain; }
  db::Connection& dbsBG() { return *FdbsBG; }
  db::Connection& dbsTrace() { return *FdbsTrace; }
  db::Query& qryExec() { return *FqryExec; }
  db::Query& qryExecBG() { return *FqryExecBG; }
  db::Query& qryExecTrace() { return *FqryExecTrace; }
  db::Query& qryObject() { return *FqryObject; }
  db::Query& qryCodeAssist() { return *FqryCodeAssist; }
  QString Instance() const;
  QString G_sCharSet;
  int G_nAcsPoint = 0;
  TDBType G_wDBType = dbtNomal;
  int Disp = 0;              // tree user filter: 0 all, 1 login user, 2 configured list
  QString FViewType;         // layout of the list now shown
  QString TypedUser() const { return FTypedUser; }

  // --- services -------------------------------------------------------------
  void ExecuteSQL(const QStringList& SQLText, bool IgnoreError);
  void ExecuteSQL(const QString& SQLText, const QStringList& ParamData);
  db::Query& OpenSQL(const QString& SQLText);
  db::Query& OpenSQL(const QString& SQLText, const QStringList& ParamData);
  db::Query& OpenSQL(const QString& SQLText, bool p_blnBlobs);
  QString GetMyUserName();
  void GetUser(QStringList& ListData, bool AddPublic);
  void GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType);
  void GetObjectSchemaRequired(QStringList& ListData, const QString& Schema, const QString& ObjectType);
  void GetDBLink(QStringList& ListData);
  void GetTBS(QStringList& ListData);
  void GetRBS(QStringList& ListData);
  void GetProfile(QStringList& ListData);
  void GetRole(QStringList& ListData);
  void GetDirectory(QStringList& ListData);
  void GetDataType(QStringList& ListData, int ObjType);
  QString VerStr(int Version, const QString& S1, const QString& S2) const;

  // Writes the object's DDL to the stream; never raises.
  void OutputScript(int ObjectType, const QString& Schema, const QString& ObjectName, QIODevice& Stream,
                    const QString& NewSchema = QString(), const QString& NewObjectName = QString());
  // The same, telling a failed generation apart from an object that has no
  // DDL: false with the error's text when the generator raised.
  bool OutputScriptChecked(int ObjectType, const QString& Schema, const QString& ObjectName, QIODevice& Stream,
                           QString* Error);
  // The object privileges granted on an object, as GRANT statements. Owner
  // and name match exactly; a directory's grants name it as a directory.
  void OutputGrant(const QString& Schema, const QString& ObjectName, QIODevice& Stream, bool Directory = false);

  // --- tree and list ---------------------------------------------------------
  void ShowTree();
  void ShowObject(bool IsGrep);
  TkxTreeView* lstTree() const { return FlstTree; }
  TObjectListView* lstObject() const { return FlstObject; }
  QToolButton* btnTree1() const { return FbtnTree1; }
  QToolButton* btnTree2() const { return FbtnTree2; }
  QToolButton* btnLevel0() const { return FbtnLevel0; }
  QToolButton* btnLevel1() const { return FbtnLevel1; }
  QToolButton* btnShowFragment() const { return FbtnShowFragment; }
  QComboBox* cmbTree() const { return FcmbTree; }
  QComboBox* cmbFind() const { return FcmbFind; }
  QWidget* pnlFind() const { return FpnlFind; }
  QWidget* pnlObjectPersonalizeHeader() const { return FpnlHeader; }
  QToolButton* TaskButton() const { return FTaskButton; }
  // Registry key of this database's tree settings.
  QString ObjectTreeKey() const;

  // --- actions ---------------------------------------------------------------
  // An action of the object list by name ("actOpen", "actDelete", ...).
  QAction* Action(const QString& name) const;
  QMenu* mnuObject() const { return FmnuObject; }
  QMenu* mnuCommand() const { return FmnuCommand; }
  QMenu* mnuReport() const { return FmnuReport; }
  QMenu* popTree() const { return FpopTree; }
  // The availability update of the actions.
  void mnuObjectClick();
  // The tree pop-up's preparation for a node.
  void popTreePopup(QTreeWidgetItem* node);
  void actOpenExecute(int openMode);  // -1: the OpenMode option
  void actOpenDataTopExecute();
  void actNewExecute(int objectType);
  void actExecExecute();
  void actCompileExecute();
  void actSynonymExecute();
  void actCrossExecute();
  void actPrintExecute();
  // Prints the DDL of every selected object (the print dialog's procedure).
  void PrintObjectScripts();
  void actAddWorkSpaceExecute();
  void actCopyExecute();
  void actPasteExecute();
  void actDeleteExecute();
  void actRenameExecute();
  void actGrepExecute();
  void actScriptExecute();
  void actIndexMonitoringExecute(bool start);
  void actConstExecute(bool enable);
  void actIndexFragmentExecute();
  // Renames an entry of the list (the in-place edit's end).
  void lstObjectEdited(int row, const QString& newText);
  // Whether the row's caption may be edited (renamed).
  bool lstObjectEditing(int row) const;
  // Item list of the export and loader actions: "OWNER.NAME\r\n" per selected entry.
  QString SelectedItemList() const;

  // --- services of other Parts -----------------------------------------------
  void SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType);
  void SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType);
  QString GetTraceFileName(int SID, int Serial);
  QString GetConstraintType(const QString& Owner, const QString& Name);
  double GetIndexFragmentRatio(const QString& Owner, const QString& Name);
  int GetTablePartitionKind(const QString& Owner, const QString& Name);
  void SetOptionKeepAlive();
  QTimer* tmrConnect() const { return FtmrConnect; }
  // Runs one user command by name on this window's selection.
  void RunUserCommand(const QString& name);
  // The object list report (a report definition of the kind OBJECT).
  void RunObjectReport(const QString& reportName, const QString& outputPath);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildControls();
  void probeServer();
  void registerConnection(quint32 color);
  void createTaskButton();
  bool FormCloseQuery();
  void FormClose();
  void LoadLayout();
  void SaveLayout();
  void saveColumnWidths();
  void treeSelectionChanged();
  void FormActivate();
  void InitDBControls();
  QStringList configuredUsers() const;
  void fillList(const QString& type, const QString& ownerCondition, bool other, const QString& nameFilter);
  void lookup(QStringList& ListData, const QString& sql);
  void buildActions();
  void tmrConnectTimer();
  void saveSource(const QString& Schema, const QString& ObjectName, int ObjectType, bool after);
  // Runs `process` over the selected entries as the actions' selection loop;
  // false when Escape ended it.
  bool selectionLoop(const std::function<void(int row)>& process, bool scroll);
  QList<int> selectedEntries() const;
  // Opens the row's object in the given mode (row limit `top` for data).
  void openRow(int row, int mode, int top);
  int nextSelected(int after) const;
  void listKeyPress(QKeyEvent* e, bool* handled);
  bool eventFilter(QObject* o, QEvent* e) override;

  std::unique_ptr<db::Connection> FdbsMain, FdbsBG, FdbsTrace;
  std::unique_ptr<db::Query> FqryExec, FqryExecBG, FqryExecTrace, FqryObject, FqrySQL1, FqrySQL2,
      FqryKeepAlive, FqryCodeAssist;
  QString FTypedUser;   // the user name as typed at logon (the caption keeps it)
  QString FUser;        // the user name as the server spells it
  int FMYSID = 0;
  int FDBVer = 0;
  int FDBVerEx = 0;
  bool FDBAMODE = false;
  bool FRegistered = false;
  bool FClosed = false;
  bool FBuildingTree = false;
  bool FListChangeAttached = true;  // the list's change handler (status bar) is attached

  QSplitter* FSplitter = nullptr;
  TkxTreeView* FlstTree = nullptr;
  TObjectListView* FlstObject = nullptr;
  QToolButton *FbtnTree1 = nullptr, *FbtnTree2 = nullptr, *FbtnLevel0 = nullptr, *FbtnLevel1 = nullptr;
  QToolButton *FbtnWhere = nullptr, *FbtnGrep = nullptr, *FbtnShowFragment = nullptr;
  QComboBox* FcmbTree = nullptr;
  QComboBox* FcmbFind = nullptr;
  QWidget* FpnlFind = nullptr;
  QWidget* FpnlHeader = nullptr;
  QToolButton* FTaskButton = nullptr;
  QHash<QString, QAction*> FActions;
  QMenu* FmnuObject = nullptr;
  QMenu* FmnuNew1 = nullptr;
  QMenu* FmnuCommand = nullptr;
  QMenu* FmnuReport = nullptr;
  QMenu* FpopTree = nullptr;
  QTreeWidgetItem* FRSelected = nullptr;
  QTimer* FtmrConnect = nullptr;
  QString FEditingOldName;
};

}  // namespace kx
