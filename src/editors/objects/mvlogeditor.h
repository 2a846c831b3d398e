#pragma once
// The materialized view log editor: the log of one master table, its key
// items, filter columns and new-values switch, and the log's rows. Named by
// its master table; any change drops and creates the log.
#include <memory>

#include "editors/objects/mvlogddl.h"
#include "editors/tables/editorskeleton.h"

class QListWidget;

namespace kx {
class TkxCheckBox;
class TkxDBGridV;
class TfraStorage;
}  // namespace kx

namespace kx::objeditors {

class TfrmMViewlog : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmMViewlog* Open(IObjectListWindow* owner, const QString& schema, const QString& table, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& table, QIODevice& stream);

  ~TfrmMViewlog() override;
  void Compile(QObject* sender = nullptr) override;
  MViewLogDefinition Current() const;

  TkxComboBox* cmbTableOwner() const { return FcmbTableOwner; }
  TkxComboBox* cmbTableName() const { return FcmbTableName; }
  TkxComboBox* cmbKey() const { return FcmbKey; }
  QListWidget* chkKey() const { return FchkKey; }
  TkxStrEdit* txtKeyColumn() const { return FtxtKeyColumn; }
  TkxCheckBox* chkNewValues() const { return FchkNewValues; }
  QWidget* tabLog() const { return FtabLog; }
  QWidget* tabStorage() const { return FtabStorage; }
  TfraStorage* fraStorage() const { return FfraStorage; }
  QString LogTable() const { return FLogTable; }
  db::Query* qryLog() const { return FqryLog.get(); }

 protected:
  explicit TfrmMViewlog(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void LoadDefinition() override;
  void BuildAlter(QStringList& s) override;
  bool IsCreate() const override;
  void CheckInput() override;
  void BindQuery(db::Query& q) override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  QString DeleteStatement() const override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  void PageShown() override;
  void CompileSucceeded() override;

 private:
  void setKeyItem(int i, bool on);
  bool keyItem(int i) const;

  TkxComboBox* FcmbTableOwner = nullptr;
  TkxComboBox* FcmbTableName = nullptr;
  TkxComboBox* FcmbKey = nullptr;
  QListWidget* FchkKey = nullptr;
  TkxStrEdit* FtxtKeyColumn = nullptr;
  TkxCheckBox* FchkNewValues = nullptr;
  QWidget* FtabLog = nullptr;
  QWidget* FtabStorage = nullptr;
  TfraStorage* FfraStorage = nullptr;
  TkxDBGridV* FgrdLog = nullptr;
  std::unique_ptr<db::Query> FqryLog;
  QString FSchema, FObjName, FLogTable, FTablespace;
  MViewLogDefinition FLoaded;
};

}  // namespace kx::objeditors
