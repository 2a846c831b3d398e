#pragma once
// The cluster editor: index or hash cluster, key columns, key size and
// caching, and the tables stored in it. SIZE and CACHE alone are altered;
// other changes drop and create the cluster.
#include "editors/objects/clusterddl.h"
#include "editors/tables/editorskeleton.h"

class QTableWidget;
class QTreeWidget;

namespace kx {
class TkxCheckBox;
class TkxNumEdit;
class TkxRadioButton;
class TfraStorage;
}  // namespace kx

namespace kx::objeditors {

class TfrmCluster : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmCluster* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  ClusterDefinition Current() const;
  void SetKeyRow(int row, const ClusterKeyColumn& c);

  TkxRadioButton* rdoIndex() const { return FrdoIndex; }
  TkxRadioButton* rdoHash() const { return FrdoHash; }
  TkxNumEdit* txtHashKey() const { return FtxtHashKey; }
  TkxStrEdit* txtHashis() const { return FtxtHashis; }
  TkxNumEdit* txtSize() const { return FtxtSize; }
  TkxComboBox* cmbSize() const { return FcmbSize; }
  TkxCheckBox* chkCache() const { return FchkCache; }
  QTableWidget* grdColumn() const { return FgrdColumn; }
  QTreeWidget* lstTable() const { return FlstTable; }
  QWidget* tabTable() const { return FtabTable; }
  QWidget* tabStorage() const { return FtabStorage; }
  TfraStorage* fraStorage() const { return FfraStorage; }

 protected:
  explicit TfrmCluster(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void LoadDefinition() override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  void CheckInput() override;
  QString DeleteStatement() const override;
  QList<DeleteOption> DeleteOptions() const override;
  void IsNewChanged() override;
  void PageShown() override;

 private:
  std::vector<ClusterKeyColumn> keyRows() const;
  void ensureEntryRow();
  QStringList storageLines();
  QStringList storageAlter();

  TkxRadioButton* FrdoIndex = nullptr;
  TkxRadioButton* FrdoHash = nullptr;
  TkxNumEdit* FtxtHashKey = nullptr;
  TkxStrEdit* FtxtHashis = nullptr;
  TkxNumEdit* FtxtSize = nullptr;
  TkxComboBox* FcmbSize = nullptr;
  TkxCheckBox* FchkCache = nullptr;
  QTableWidget* FgrdColumn = nullptr;
  QWidget* FtabStorage = nullptr;
  TfraStorage* FfraStorage = nullptr;
  QWidget* FtabTable = nullptr;
  QTreeWidget* FlstTable = nullptr;
  ClusterDefinition FLoaded;
  QString FTablespace;
  bool FFilling = false;
};

}  // namespace kx::objeditors
