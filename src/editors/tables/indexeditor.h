#pragma once
// TfrmIndex: the editor of one index (object type 46): kind (table,
// cluster, function-based), UNIQUE / BITMAP / REVERSE / VISIBLE, the indexed
// table or cluster, the key columns or expressions, and the index's storage.
// Every definition change re-creates the index; attribute and visibility
// changes alter it. Statements come from indexddl.
#include "editors/tables/indexbase.h"
#include "editors/tables/indexddl.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace kx {
class TfraMemo;
class TkxCheckBox;
class TkxStrEdit;
}  // namespace kx

namespace kx::tables {

class TfrmIndex : public TfrmKeyEditor {
  Q_OBJECT
 public:
  // Opens the editor; an empty name opens a new index on `tableName`. An
  // open window for the same index comes forward instead (nullptr).
  static TfrmIndex* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                         const QString& tableName = QString());
  // Writes the index's CREATE script (script options apply); no window stays.
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);
  // The CREATE script of an index as a list (for the table's script export).
  static QStringList ScriptLines(IObjectListWindow* owner, const QString& schema, const QString& name);

  TkxComboBox* cmbIndexType() const { return FcmbIndexType; }
  TkxCheckBox* chkUnique() const { return FchkUnique; }
  TkxCheckBox* chkBitmap() const { return FchkBitmap; }
  TkxCheckBox* chkReverse() const { return FchkReverse; }
  TkxCheckBox* chkVisibility() const { return FchkVisibility; }
  TkxComboBox* cmbTableOwner() const { return FcmbTableOwner; }
  TkxComboBox* cmbTableName() const { return FcmbTableName; }
  QLabel* lblTableName() const { return FlblTableName; }
  QStackedWidget* pagIndexType() const { return FpagIndexType; }
  QListWidget* lstIdxCol() const { return FlstIdxCol; }
  QListWidget* lstTabCol() const { return FlstTabCol; }
  TEditor* txtFunc() const { return FtxtFunc; }
  TkxStrEdit* txtTFind() const { return FtxtTFind; }
  QAction* actSave() const { return FactSave; }
  QAction* actPrint() const { return FactPrint; }

  int GetIndexType() const;
  // The definition the controls show, and the one loaded.
  IndexDef CurrentDef() const;
  const IndexDef& LoadedDef() const { return FLoaded; }

  // Handlers, as the controls run them.
  void cmbIndexTypeSelect(bool bySender);
  void chkUniqueClick();
  void chkBitmapClick();
  void cmbTableNameExit();
  void cmbTableOwnerExit();
  void btnInsClick();
  void btnDelClick();
  void btnTFindClick();
  void actSaveExecute();
  void actPrintExecute();

 protected:
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  void CheckInput() override;
  QString DeleteStatement() const override;

 private:
  explicit TfrmIndex(IObjectListWindow* owner);
  void buildDefine();
  void fillKinds();
  void ShowTabCol();
  IndexDdlContext ddlContext() const;
  void updateOutputActions();

  QString FTableName;
  QString FTabColOwner, FTabColName;  // last bound to the table column query
  IndexDef FLoaded;
  TkxComboBox* FcmbIndexType = nullptr;
  TkxCheckBox *FchkUnique = nullptr, *FchkBitmap = nullptr, *FchkReverse = nullptr, *FchkVisibility = nullptr;
  TkxComboBox *FcmbTableOwner = nullptr, *FcmbTableName = nullptr;
  QLabel* FlblTableName = nullptr;
  QStackedWidget* FpagIndexType = nullptr;
  QWidget *FtabNormal = nullptr, *FtabCluster = nullptr, *FtabFunc = nullptr, *FtabDomain = nullptr;
  QListWidget *FlstIdxCol = nullptr, *FlstTabCol = nullptr;
  TfraMemo* FfraFuncMemo = nullptr;
  TEditor* FtxtFunc = nullptr;
  TkxStrEdit* FtxtTFind = nullptr;
  QAction *FactSave = nullptr, *FactPrint = nullptr;
};

}  // namespace kx::tables
