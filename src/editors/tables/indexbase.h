#pragma once
// The shared skeleton of the index and constraint editors: header
// (identification colour, tool bar, schema and name), the definition,
// source and storage pages, the load / compile / reload / delete / page-change
// steps and the script writer. The storage page is the storage frame.
//
// Compile never loses the object: the after-history, IsNew and the reload
// happen only when every block of the script succeeded; a failure after the
// DROP shows the definition the object had, so it can be restored.
#include <QStringList>
#include <functional>
#include <memory>

#include "app/kxforms.h"

class QAction;
class QIODevice;
class QTabWidget;
class QToolBar;
class QWidget;

namespace kx {
class StorageModel;
class TEditor;
class TfraMemo;
class TfraStorage;
class TkxComboBox;
class TkxStrEdit;
namespace db {
class Connection;
class Query;
}  // namespace db
}  // namespace kx

namespace kx::tables {

class TfrmKeyEditor : public TkxForm {
  Q_OBJECT
 public:
  ~TfrmKeyEditor() override;

  // The open editor of this kind for the object on this connection.
  static TfrmKeyEditor* FindOpen(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                 const QString& name);

  void ChangedIsNew() override;
  void Compile(QObject* sender = nullptr) override;
  void Reload(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;

  void actDeleteExecute();
  void actExitExecute();

  TkxComboBox* cmbSchema() const { return FcmbSchema; }
  TkxStrEdit* txtName() const { return FtxtName; }
  QTabWidget* pagObject() const { return FpagObject; }
  QWidget* tabDefine() const { return FtabDefine; }
  QWidget* tabSource() const { return FtabSource; }
  QWidget* tabStorage() const { return FtabStorage; }
  TEditor* txtSQL() const { return FtxtSQL; }
  TfraStorage* fraStorage() const { return FfraStorage; }
  // The storage clauses as the editor runs them: every changed attribute is
  // written, whatever the display option says.
  StorageModel DdlStorage() const;
  QAction* actCompile() const { return FactCompile; }
  QAction* actDelete() const { return FactDelete; }
  QAction* actRefresh() const { return FactRefresh; }
  QWidget* pnlPersonalColor() const { return FpnlPersonalColor; }
  QWidget* pnlName() const { return FpnlName; }

  QString SchemaText() const;
  QString NameText() const;
  db::Connection* Connection() const;
  int DBVer() const;
  bool DBAMode() const;

  // Writes the lines of the source editor (script mode) to the device.
  void WriteScript(QIODevice& stream);

 protected:
  struct Kind {
    QString captionWord;  // "INDEX"
    QString layoutKey;    // "INDEX"
    int objType = 0;
    bool sourcePage = true;
  };
  TfrmKeyEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent = nullptr);

  // Header and pages; the derived constructor then adds its definition
  // controls to tabDefine and calls Start() or StartScript().
  void BuildFrame();
  void Start(const QString& schema, const QString& name, int openMode);
  void StartScript(const QString& schema, const QString& name);

  // Seams.
  virtual void ShowDefine() = 0;          // the whole load (wait cursor, controls, snapshots)
  virtual void BuildCreate(QStringList& s) = 0;
  virtual void BuildAlter(QStringList& s) { BuildCreate(s); }
  virtual void BuildDrop(QStringList& s) = 0;
  virtual void BuildLoadedCreate(QStringList& s) = 0;  // the definition as loaded
  virtual bool IsCreate() const = 0;
  virtual bool DropsBeforeCreate() const { return IsCreate(); }
  virtual void CheckInput() {}
  virtual QString DeleteStatement() const = 0;
  virtual void IsNewChanged() {}
  // Whether Compile may run without an edit (the index's source page).
  virtual bool CompileWithoutEdit() const;

  // Fills the source editor with BuildCreate when the source page is shown
  // or in script mode.
  void FillSource();
  void pagObjectChange();
  void SetModifiedByUser();
  bool Loading() const { return FLoading; }
  void SetLoading(bool on) { FLoading = on; }
  QToolBar* tolCmd() const { return FtolCmd; }
  QAction* AddAction(const char* name, const QString& caption, const QString& hint,
                     const std::function<void()>& run);
  void WatchChanges(QWidget* w);
  void UpdateActions();
  // A query on the connection, parameters created, expansion off.
  std::unique_ptr<db::Query> NewQuery(const QString& sql) const;

  Kind FKind;

 private:
  void pagObjectChanging(int newIndex);

  TkxComboBox* FcmbSchema = nullptr;
  TkxStrEdit* FtxtName = nullptr;
  QTabWidget* FpagObject = nullptr;
  QWidget* FtabDefine = nullptr;
  QWidget* FtabSource = nullptr;
  QWidget* FtabStorage = nullptr;
  TfraMemo* FfraSourceMemo = nullptr;
  TEditor* FtxtSQL = nullptr;
  TfraStorage* FfraStorage = nullptr;
  QToolBar* FtolCmd = nullptr;
  QWidget* FpnlPersonalColor = nullptr;
  QWidget* FpnlName = nullptr;
  QAction* FactCompile = nullptr;
  QAction* FactDelete = nullptr;
  QAction* FactRefresh = nullptr;
  QAction* FactExit = nullptr;
  QString FOpenKey;
  int FCurrentPage = 0;
  bool FLoading = false;
  bool FPageGuard = false;
};

}  // namespace kx::tables
