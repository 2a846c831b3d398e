#pragma once
// TfrmConst: the editor of one table constraint (object type 66): primary
// key, unique key, foreign key or check, its enabled state and, for keys,
// the storage of its index. A definition change drops the constraint and
// adds it again; a change of the enabled state alone is ENABLE / DISABLE
// CONSTRAINT. Statements come from constddl.
#include "editors/tables/constddl.h"
#include "editors/tables/indexbase.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace kx {
class TfraMemo;
class TkxCheckBox;
class TkxStrEdit;
}  // namespace kx

namespace kx::tables {

class TfrmConst : public TfrmKeyEditor {
  Q_OBJECT
 public:
  static TfrmConst* Open(IObjectListWindow* owner, const QString& schema, const QString& name,
                         const QString& tableName = QString());
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);
  // The index storage lines of a key for a table's CREATE TABLE script
  // (eight blanks in front, the ENABLE / DISABLE line last); none for a
  // foreign key or check, or when the ADD script has no USING INDEX.
  static QStringList GetStorageScript(IObjectListWindow* owner, bool scriptMode, const QString& schema,
                                      const QString& name);

  TkxComboBox* cmbTableName() const { return FcmbTableName; }
  TkxComboBox* cmbConstType() const { return FcmbConstType; }
  TkxCheckBox* chkEnabled() const { return FchkEnabled; }
  QStackedWidget* pagType() const { return FpagType; }
  QListWidget* lstIdxCol() const { return FlstIdxCol; }
  QListWidget* lstTabCol() const { return FlstTabCol; }
  TkxComboBox* cmbRefSchema() const { return FcmbRefSchema; }
  TkxComboBox* cmbRefTable() const { return FcmbRefTable; }
  TkxComboBox* cmbRefIndex() const { return FcmbRefIndex; }
  QRadioButton* rdoDeleteAction(int i) const;
  QTableWidget* grdForeign() const { return FgrdForeign; }
  TEditor* txtCheck() const { return FtxtCheck; }

  ConstDef CurrentDef() const;
  const ConstDef& LoadedDef() const { return FLoaded; }
  // Sets the table column chosen in a foreign-key grid row (column 1).
  void SetForeignColumn(int row, const QString& column);

  void cmbConstTypeChange(bool bySender);
  void cmbTableNameExit();
  void cmbRefSchemaExit();
  void btnInsAllClick();
  void btnInsClick();
  void btnDelClick();
  void btnDelAllClick();

 protected:
  void ShowDefine() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  void CheckInput() override;
  // The table and the reference are checked before name and schema.
  bool NameCheckedFirst() const override { return false; }
  QString DeleteStatement() const override;
  void IsNewChanged() override;

 private:
  explicit TfrmConst(IObjectListWindow* owner);
  void buildDefine();
  void ShowTabCol();
  void ShowConsCol();
  void fillForeignGrid(const QStringList& refColumns);
  ConstDdlContext ddlContext() const;
  QStringList storageLines() const;

  QString FTableName;
  QString FTabColName;
  ConstDef FLoaded;
  QStringList FLoadedStorage;
  QWidget* FpnlObj = nullptr;
  TkxComboBox *FcmbTableName = nullptr, *FcmbConstType = nullptr;
  TkxCheckBox* FchkEnabled = nullptr;
  QStackedWidget* FpagType = nullptr;
  QWidget *FtabKey = nullptr, *FtabForeign = nullptr, *FtabCheck = nullptr;
  QListWidget *FlstIdxCol = nullptr, *FlstTabCol = nullptr;
  TkxStrEdit* FtxtTFind = nullptr;
  TkxComboBox *FcmbRefSchema = nullptr, *FcmbRefTable = nullptr, *FcmbRefIndex = nullptr;
  QButtonGroup* FrdoDeleteAction = nullptr;
  QTableWidget* FgrdForeign = nullptr;
  TfraMemo* FfraMemo = nullptr;
  TEditor* FtxtCheck = nullptr;
};

}  // namespace kx::tables
