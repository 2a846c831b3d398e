#pragma once
// The table editor window: the definition page (column grid, comment, the
// constraint, index and trigger tree), the source page, and the pages the
// frames of other parts fill (data, storage, privileges, dependencies,
// In-Memory). Its model and scripts come from tablemodel.h / tableddl.h;
// the load from tableload.h. Header, pages, lookup, page change, reload,
// delete and layout are the object-editor skeleton's; Compile is its own and
// keeps the rows of a table that has to be dropped and created again
// (tablecompile.cpp).
#include <QStringList>
#include <memory>

#include "editors/tables/editorskeleton.h"
#include "editors/tables/tablemodel.h"

class QAction;
class QMenu;
class QIODevice;
class QLabel;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;

namespace kx {
class TEditor;
class TkxComboBox;
class TkxStrEdit;
class TkxStringGrid;
class TkxTreeView;
class TkxTreeNode;
class StorageModel;
class TfraStorage;
class TfraMemo;
class TfraGrant;
class TfraCross;
class TfraTabData;
class TfraInMemory;
namespace db {
class Connection;
}
}  // namespace kx

namespace kx::tables {

class TfrmTable : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The editor of the table (an empty name: a new table); nullptr when the
  // table's editor of this connection is already open (it comes forward).
  static TfrmTable* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                         int defTopRecord = 0);
  // The CREATE script of the table, written without a window (a copy under
  // another schema and name when they are given).
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream,
                        const QString& newSchema = QString(), const QString& newName = QString());
  static TfrmTable* FindOpen(IObjectListWindow* owner, const QString& schema, const QString& name);

  ~TfrmTable() override;

  // TkxForm operations.
  void Compile(QObject* sender = nullptr) override;
  void LoadLayout() override;
  void SaveLayout() override;

  // The model as the controls hold it now (snapshots included).
  TableModel CurrentModel() const;
  bool IsCreate() const override;
  void ShowConst();

  // Commands, as the user runs them.
  void actMoveExecute();
  void actSaveExecute();
  // The table-definition reports of the report folder, as items of the
  // output menu; an item writes its report of the shown table to a chosen file.
  void SetReportList(QMenu* menu);
  void ReportClick(const QString& repName);
  void actPrintExecute();
  void btnColInsertClick();
  void btnColDeleteClick();
  void actColUpExecute();
  void actColDownExecute();
  void btnFindClick();
  // The tree's commands on the selected entry.
  void mnuConstOpenClick();
  void mnuConstNewClick();
  void mnuConstDeleteClick();
  void mnuConstEnableClick();
  void mnuConstDisableClick();
  // A cell edit as the grid reports it (typed text, check toggles).
  void grdColumnSetEditText(int col, int row, const QString& value);

  // Controls the tests and other parts reach.
  TkxStrEdit* txtComment() const { return FtxtComment; }
  TkxStrEdit* txtFind() const { return FtxtFind; }
  TkxStringGrid* grdColumn() const { return FgrdColumn; }
  TkxTreeView* lstConst() const { return FlstConst; }
  QWidget* tabData() const { return FtabData; }
  QWidget* tabStorage() const { return FtabStorage; }
  QWidget* tabInMemory() const { return FtabInMemory; }
  QAction* actSave() const { return FactSave; }
  QAction* actPrint() const { return FactPrint; }
  QAction* actMove() const { return FactMove; }
  QAction* actColUp() const { return FactColUp; }
  QAction* actColDown() const { return FactColDown; }
  QAction* mnuConstOpen() const { return FmnuConstOpen; }
  QAction* mnuConstNew() const { return FmnuConstNew; }
  QAction* mnuConstDelete() const { return FmnuConstDelete; }
  QAction* mnuConstEnable() const { return FmnuConstEnable; }
  QAction* mnuConstDisable() const { return FmnuConstDisable; }
  const QStringList& Primary() const { return FPrimary; }
  TfraStorage* fraStorage() const { return FfraStorage; }
  TfraTabData* fraTabData() const { return FfraTabData; }
  TfraInMemory* fraInMemory() const { return FfraInMemory; }
  // Warnings of the last CREATE script (constraints left out).
  const QStringList& ScriptWarnings() const { return FWarnings; }
  void popConstPopup();

 protected:
  explicit TfrmTable(IObjectListWindow* owner, QWidget* parent = nullptr);
  void resizeEvent(QResizeEvent* e) override;

  // The skeleton's seams.
  void AddToolButtons() override;
  void BeforeStart() override;
  QWidget* FirstPage(int openMode) const override;
  void ShowDefine() override;
  void PageShown() override;
  void IsNewChanged() override;
  void ChangesDiscarded() override;
  // Compile availability, the tree menu and the output actions.
  void UpdateEditorActions() override;
  void BuildCreate(QStringList& s) override;
  QString DeleteStatement() const override;
  QList<DeleteOption> DeleteOptions() const override;

 private:
  void buildWindow();
  void buildDefine();
  void buildLowerPages();
  void fillTree();
  void writeAttributes(const struct TableAttributes& a);
  const StorageModel& storage() const;
  void setGridFromModel(const TableModel& m);
  void copyGridToModel(TableModel& m) const;
  TableContext context() const;
  const TableTreeEntry* selectedEntry() const;
  void CompileRun();
  void checkColumnsOrAbort();
  void setEntryEnabled(bool on);
  void runTreeStatement(const QString& question, const QString& sql, const QString& done, bool defaultNo);

  TkxStrEdit* FtxtComment = nullptr;
  TkxStrEdit* FtxtFind = nullptr;
  TkxStringGrid* FgrdColumn = nullptr;
  TkxTreeView* FlstConst = nullptr;
  QWidget *FtabData = nullptr, *FtabStorage = nullptr, *FtabInMemory = nullptr;
  QWidget* FpnlConst = nullptr;
  class QSplitter* Fspl1 = nullptr;
  class QToolButton* FbtnOutput = nullptr;
  QAction *FactMove = nullptr, *FactDataGenerate = nullptr, *FactPrint = nullptr, *FactSave = nullptr,
          *FactColUp = nullptr, *FactColDown = nullptr;
  QAction *FmnuConstOpen = nullptr, *FmnuConstDelete = nullptr, *FmnuConstNew = nullptr,
          *FmnuConstEnable = nullptr, *FmnuConstDisable = nullptr;

  TfraStorage* FfraStorage = nullptr;
  TfraTabData* FfraTabData = nullptr;
  TfraInMemory* FfraInMemory = nullptr;
  void inMemorySource(QStringList& lines, bool create);
  TableTree FTree;
  QList<TableLob> FLobs;
  QList<TableNested> FNested;
  bool FNestedFlag = false;
  QStringList FPrimary;
  QStringList FDataType;
  QStringList FWarnings;
  QString FTypeSchema, FTypeName;
  QString FSavedComment;
  QList<QStringList> FSavedRows;
  QString CopySchema, CopyTable;
  bool CopyIndex = false;
  int FDefTopRecord = 0;
};

}  // namespace kx::tables
