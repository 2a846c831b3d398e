#pragma once
// TfrmObjectEditor: the one skeleton of the windows that edit one database
// object: header (identification colour, tool bar, schema and name), one
// window per object and owner window, the definition and source pages, the
// privilege and dependency pages where a family uses them, and the load /
// compile / reload / delete / page-change / layout steps.
//
// Compile: name and schema checks, the family's checks, the script (DROP
// first when the object is re-created), the preview, the before-history, the
// execution window; the after-history, IsNew and the reload follow only when
// every block succeeded. A failure after the DROP shows the definition the
// object had, so it can be restored.
//
// A new editor family implements:
//   - Open: BringForward (the open window comes forward), construct, Start,
//     ShowChild; GetScript: construct, StartScript, WriteScript;
//   - a constructor passing its Kind, calling BuildFrame(), adding its
//     controls to tabDefine() (WatchChanges on each), its pages
//     (AddGrantPage / AddCrossPage or its own) and buttons (AddToolButtons,
//     InsertToolAction);
//   - the load: QuerySQL + ShowRow (+ AfterLoad for snapshots), or its own
//     ShowDefine() when one dictionary row is not enough;
//   - the statements, from a widget-free builder: BuildCreate, BuildAlter,
//     BuildDrop, BuildLoadedCreate, IsCreate, DeleteStatement;
//   - optionally CheckInput, DeleteOptions, IsNewChanged, PageShown,
//     UpdateEditorActions, FirstPage, BeforeStart, BuildGrants, BuildScriptEnd.
// A family whose statements are not one script (the table's re-create that
// keeps its rows) overrides Compile and uses CheckNameAndSchema. What a
// coming family needs beyond this (objects without a schema, a PL/SQL block
// per compile) goes here as a Kind setting or a seam, not into a copy.
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/kxforms.h"
#include "platform/text/encoding.h"

class QAction;
class QCloseEvent;
class QIODevice;
class QTabWidget;
class QToolBar;
class QWidget;

namespace kx {
class TEditor;
class TfraCross;
class TfraMemo;
class TfraGrant;
class TkxComboBox;
class TkxStrEdit;
namespace db {
class Connection;
class Query;
}  // namespace db

class TfrmObjectEditor : public TkxForm {
  Q_OBJECT
 public:
  ~TfrmObjectEditor() override;

  // The open editor of this kind for the object on this connection (the
  // owner window, so a second login never edits through the first).
  static TfrmObjectEditor* FindOpen(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                    const QString& name);
  // The open editor comes forward: true when there was one.
  static bool BringForward(const QString& kind, IObjectListWindow* owner, const QString& schema,
                           const QString& name);
  // Shows a started editor as a child of the main window.
  static void ShowChild(QWidget* w);

  // TkxForm operations.
  void ChangedIsNew() override;
  void Compile(QObject* sender = nullptr) override;
  void Reload(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;

  // Actions, as the buttons run them.
  virtual void actDeleteExecute();
  void actExitExecute();

  // Controls the pages and tests reach.
  TkxComboBox* cmbSchema() const { return FcmbSchema; }
  TkxStrEdit* txtName() const { return FtxtName; }
  QTabWidget* pagObject() const { return FpagObject; }
  QWidget* tabDefine() const { return FtabDefine; }
  QWidget* tabSource() const { return FtabSource; }
  TEditor* txtSQL() const { return FtxtSQL; }
  TfraMemo* fraMemo() const { return FfraMemo; }
  QAction* actCompile() const { return FactCompile; }
  QAction* actDelete() const { return FactDelete; }
  QAction* actRefresh() const { return FactRefresh; }
  QWidget* pnlPersonalColor() const { return FpnlPersonalColor; }
  QWidget* pnlName() const { return FpnlName; }
  // The privilege and dependency pages of the editors that have them.
  QWidget* tabGrant() const { return FtabGrant; }
  QWidget* tabCross() const { return FtabCross; }
  TfraGrant* fraGrant() const { return FfraGrant; }
  TfraCross* fraCross() const { return FfraCross; }

  QString SchemaText() const;
  QString NameText() const;
  // The object as statements name it: schema prefix (by SourceMode) + name.
  QString QualifiedName() const;
  db::Connection* Connection() const;
  int DBVer() const;
  bool DBAMode() const;

  // Writes the CREATE script of a loaded editor (text mode) to the device.
  void WriteScript(QIODevice& stream);
  void WriteScript(QIODevice& stream, text::Encoding encoding);
  // The CREATE script (BuildCreate) of an unchanged existing object to a
  // file the user names / to the printer (the 出力 actions).
  void SaveScriptAs();
  void PrintScript();

  // Availability of the actions (after every state change; also for an
  // embedded frame that set Modified itself).
  void UpdateActions();

 protected:
  struct Kind {
    QString captionWord;   // "SEQUENCE"
    QString layoutKey;     // "SEQ"
    int objType = 0;
    bool sourcePage = true;  // the source page is a tab
    QString formName{};      // the window's object name (default "frm" + layoutKey)
    bool schemaLess = false;  // users, roles, profiles: no schema box, names stand alone
    // No definition page: the source page is the window's main page, shown
    // for a new object too (the stored-program source editor).
    bool definePage = true;
    // A page change with unsaved edits asks whether to compile first (the
    // editors whose pages make one compile together keep the edits instead).
    bool askOnPageChange = true;
  };
  TfrmObjectEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent = nullptr);

  // Builds header and pages; call from the derived constructor before adding
  // definition controls, then call Start().
  void BuildFrame();
  // The rest of construction: caption, first page, IsNew, load.
  void Start(const QString& schema, const QString& name, int openMode);
  // Construction for script output: text mode, no task button, loaded.
  void StartScript(const QString& schema, const QString& name);

  // Seams of the load.
  virtual QString QuerySQL() const { return QString(); }
  // The whole load (wait cursor, controls, snapshots, source and frame
  // pages); the default reads the one row of QuerySQL through ShowRow.
  virtual void ShowDefine();
  // The dictionary read of an existing object (default: the one row of
  // QuerySQL through ShowRow; no row is an error).
  virtual void LoadDefinition();
  // Fills the controls from the open dictionary row.
  virtual void ShowRow(db::Query&) {}
  // After the load (existing or new): derived states and snapshots.
  virtual void AfterLoad() {}
  // Binds of the dictionary query (default :OWNER and :NAME).
  virtual void BindQuery(db::Query& q);
  // The family's tool bar buttons between 戻す(R) and 終了(X), made while
  // BuildFrame makes the tool bar (so they precede the name panel).
  virtual void AddToolButtons() {}
  // After the controls are made and the task button exists, before the
  // first page is chosen and the object loaded.
  virtual void BeforeStart() {}
  // The page a window opens on.
  virtual QWidget* FirstPage(int openMode) const;

  // Seams of the statements.
  virtual void BuildCreate(QStringList& s) = 0;
  // The script the source page shows (secrets masked there).
  virtual void BuildSourcePage(QStringList& s) { BuildCreate(s); }
  virtual void BuildAlter(QStringList& s) { BuildCreate(s); }
  // The DROP before a re-create (families whose Compile re-creates).
  virtual void BuildDrop(QStringList&) {}
  // The CREATE of the object as it was loaded, fully qualified: shown when a
  // re-create after its DROP fails.
  virtual void BuildLoadedCreate(QStringList&) {}
  // True when the compile creates (or drops and creates) instead of altering.
  virtual bool IsCreate() const { return true; }
  // Whether an existing object is dropped before its CREATE.
  virtual bool DropsBeforeCreate() const { return IsCreate(); }
  // Statements appended after a re-create (privileges given back).
  virtual void BuildGrants(QStringList&) {}
  // Statements that end every compile script (a COMMIT after package calls).
  virtual void BuildScriptEnd(QStringList&) {}
  // The finished script, before the preview: may warn and Abort() (nothing
  // runs) or ask before an existing object is dropped.
  virtual void CheckScript(const QStringList&, bool /*onSource*/) {}
  // After "変更箇所が見つかりませんでした。": mark existing and reload (true) or
  // just stop.
  virtual bool NoChangeReloads() const { return true; }
  // Edits leave the window unmodified (an object that can only be shown).
  virtual bool ChangesLocked() const { return false; }
  // Editor checks (after name and schema unless NameCheckedFirst is false);
  // warn, focus and Abort() on failure.
  virtual void CheckInput() {}
  virtual bool NameCheckedFirst() const { return true; }
  // "名前を入力して下さい。" / "スキーマ名を入力して下さい。" with focus and Abort().
  void CheckNameAndSchema();
  virtual QString DeleteStatement() const = 0;
  // The DROP's options, a check box each in the delete question ("CASCADE
  // CONSTRAINTS オプション"); a ticked one appends its clause. None: a plain
  // question.
  struct DeleteOption {
    QString caption;
    QString clause;
  };
  virtual QList<DeleteOption> DeleteOptions() const { return {}; }
  // After a successful compile, before IsNew := False and the reload.
  virtual void CompileSucceeded() {}
  // Editor rows of ChangedIsNew.
  virtual void IsNewChanged() {}
  // Availability of the editor's own actions (after every state change).
  virtual void UpdateEditorActions() {}
  // After every load of a page (data pages run their query here).
  virtual void PageShown() {}
  // The user answered No to the page-change question.
  virtual void ChangesDiscarded() {}
  // Whether Compile may run without an edit (the source page).
  bool OnSourcePage() const;

  // Fills the source editor with BuildSourcePage when the source page is
  // shown or in script mode (emptied first when `clear`).
  void FillSource(bool clear);
  // Loads again and refreshes the page.
  void pagObjectChange();
  void SetModifiedByUser();
  // From CompileSucceeded: the window closes instead of reloading.
  void CloseAfterCompile();
  bool Loading() const { return FLoading; }
  void SetLoading(bool on) { FLoading = on; }
  QToolBar* tolCmd() const { return FtolCmd; }
  QAction* AddAction(const char* name, const QString& caption, const QString& hint,
                     const std::function<void()>& run);
  // Adds a tool bar button before the delete button.
  void InsertToolAction(QAction* a);
  // Adds the privilege page "権限" / the dependency page "相関" at the end
  // (the privilege frame in a scroll area when `scrolled`).
  void AddGrantPage(bool scrolled = false);
  void AddCrossPage();
  // The page is the privilege page: Compile runs its statements alone.
  bool OnGrantPage() const;
  // Connects a control's change signal to Modified (buttons: toggled, or
  // clicked only when `byClick`).
  void WatchChanges(QWidget* w, bool byClick = false);
  // A query on the connection, parameters created, expansion off.
  std::unique_ptr<db::Query> NewQuery(const QString& sql) const;

  void closeEvent(QCloseEvent* e) override;

  Kind FKind;
  // The word of the one-window key when the name alone does not tell the
  // object (a chain's rules and steps: the chain goes in it); empty: the
  // caption word.
  QString FKeyWord;

 private:
  void pagObjectChanging(int newIndex);
  void registerOpen(const QString& key);

  TkxComboBox* FcmbSchema = nullptr;
  TkxStrEdit* FtxtName = nullptr;
  QTabWidget* FpagObject = nullptr;
  QWidget* FtabDefine = nullptr;
  QWidget* FtabSource = nullptr;
  TEditor* FtxtSQL = nullptr;
  TfraMemo* FfraMemo = nullptr;
  QToolBar* FtolCmd = nullptr;
  QWidget* FpnlPersonalColor = nullptr;
  QWidget* FpnlName = nullptr;
  QWidget* FtabGrant = nullptr;
  QWidget* FtabCross = nullptr;
  TfraGrant* FfraGrant = nullptr;
  TfraCross* FfraCross = nullptr;
  QAction* FactCompile = nullptr;
  QAction* FactDelete = nullptr;
  QAction* FactRefresh = nullptr;
  QAction* FactExit = nullptr;
  QString FOpenKey;
  int FCurrentPage = 0;
  bool FLoading = false;
  bool FPageGuard = false;
  bool FClosingAfterCompile = false;
};

}  // namespace kx
