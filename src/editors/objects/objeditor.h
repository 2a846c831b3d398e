#pragma once
// The shared skeleton of the schema object editors: header (identification
// colour, tool bar, schema and name), the definition and source pages, the
// load / compile / reload / delete / page-change steps and the script
// writer. An editor adds its definition controls and fills the seams below;
// its statements come from its widget-free builder.
//
// Compile never loses the object: the after-history, IsNew and the reload
// happen only when every block of the script succeeded; a failure after a
// DROP of the object shows the definition the object had.
#include <QStringList>
#include <functional>

#include "app/kxforms.h"

class QAction;
class QIODevice;
class QLabel;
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
}
}  // namespace kx

namespace kx::objeditors {

class TfrmObjectEditor : public TkxForm {
  Q_OBJECT
 public:
  ~TfrmObjectEditor() override;

  // The open editor of this kind for the object on this connection (the
  // owner window, so a second login never edits through the first).
  static TfrmObjectEditor* FindOpen(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                    const QString& name);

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

  // Writes the CREATE script of a loaded editor (text mode) to the device.
  void WriteScript(QIODevice& stream);

 protected:
  struct Kind {
    QString captionWord;   // "SEQUENCE"
    QString layoutKey;     // "SEQ"
    int objType = 0;
  };
  TfrmObjectEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent = nullptr);

  // Builds header and pages; call from the derived constructor before adding
  // definition controls, then call Start().
  void BuildFrame();
  // The rest of construction: caption, first page, IsNew, load.
  void Start(const QString& schema, const QString& name, int openMode);
  // Construction for script output: text mode, no task button, loaded.
  void StartScript(const QString& schema, const QString& name);

  // Seams.
  virtual QString QuerySQL() const = 0;
  // The dictionary read of an existing object (default: the one row of
  // QuerySQL through ShowRow; no row is an error).
  virtual void LoadDefinition();
  // Fills the controls from the open dictionary row.
  virtual void ShowRow(db::Query& q) = 0;
  // After the load (existing or new): derived states and snapshots.
  virtual void AfterLoad() {}
  virtual void BuildCreate(QStringList& s) = 0;
  // The script the source page shows (secrets masked there).
  virtual void BuildSourcePage(QStringList& s) { BuildCreate(s); }
  virtual void BuildAlter(QStringList& s) { BuildCreate(s); }
  virtual void BuildDrop(QStringList& s) = 0;
  // The CREATE of the object as it was loaded, fully qualified: shown when a
  // re-create after its DROP fails.
  virtual void BuildLoadedCreate(QStringList& s) = 0;
  // True when the compile creates (or drops and creates) instead of altering.
  virtual bool IsCreate() const { return true; }
  // Whether an existing object is dropped before its CREATE.
  virtual bool DropsBeforeCreate() const { return IsCreate(); }
  // Statements appended after a re-create (privileges given back).
  virtual void BuildGrants(QStringList&) {}
  // GRANT statements giving back the object privileges the object holds now
  // (read before its DROP runs).
  QStringList HeldGrantsScript();
  // Statements that end every compile script (a COMMIT after package calls).
  virtual void BuildScriptEnd(QStringList&) {}
  // Editor checks after name and schema; warn, focus and Abort() on failure.
  virtual void CheckInput() {}
  virtual QString DeleteStatement() const = 0;
  // After a successful compile, before IsNew := False and the reload.
  virtual void CompileSucceeded() {}
  // Editor rows of ChangedIsNew.
  virtual void IsNewChanged() {}
  // Availability of the editor's own actions (after every state change).
  virtual void UpdateEditorActions() {}
  // After every load of a page (data pages run their query here).
  virtual void PageShown() {}
  // Binds of the dictionary query (default :OWNER and :NAME).
  virtual void BindQuery(db::Query& q);

  // The load: the dictionary row, controls, snapshots, the source page.
  void ShowDefine();
  // Loads again and refreshes the page.
  void pagObjectChange();
  void SetModifiedByUser();
  // From CompileSucceeded: the window closes instead of reloading.
  void CloseAfterCompile();
  bool Loading() const { return FLoading; }
  QToolBar* tolCmd() const { return FtolCmd; }
  QAction* AddAction(const char* name, const QString& caption, const QString& hint,
                     const std::function<void()>& run);
  // Adds a tool bar button before the delete button.
  void InsertToolAction(QAction* a);
  // Adds the privilege page "権限" / the dependency page "相関" at the end.
  void AddGrantPage();
  void AddCrossPage();
  // The page is the privilege page: Compile runs its statements alone.
  bool OnGrantPage() const;
  // Connects a control's change signal to Modified.
  void WatchChanges(QWidget* w);
  // Availability of the actions after a state change made outside the
  // watched controls (an embedded frame that sets Modified itself).
  void UpdateActions();

  Kind FKind;

 private:
  void pagObjectChanging(int newIndex);
  QString OpenKey() const;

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
  QAction* FsepAfterCompile = nullptr;
  QString FOpenKey;
  int FCurrentPage = 0;
  bool FLoading = false;
  bool FPageGuard = false;
  bool FClosingAfterCompile = false;
};

}  // namespace kx::objeditors
