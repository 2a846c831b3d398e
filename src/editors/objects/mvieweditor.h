#pragma once
// The materialized view editor: refresh method, mode and schedule, the
// updatable and real-time switches, the defining query, the data page. It
// alters what can be altered; otherwise it drops and creates the object
// and gives its privileges back in the same script.
#include "editors/objects/mviewddl.h"
#include "editors/tables/editorskeleton.h"
#include "sqlexec/resultframe.h"

class QTabWidget;

namespace kx {
class TfraInMemory;
class TkxCheckBox;
class TkxRadioButton;
class TfraStorage;
}  // namespace kx

namespace kx::objeditors {

class TfraWherePanel;

class TfrmMView : public TfrmObjectEditor, public IResultHost {
  Q_OBJECT
 public:
  static TfrmMView* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                         int defTopRecord = 0);
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  void actMVRefreshExecute();
  MViewDefinition Current() const;

  TkxComboBox* cmbType() const { return FcmbType; }
  TkxCheckBox* chkUpdate() const { return FchkUpdate; }
  TkxRadioButton* rdoCommit() const { return FrdoCommit; }
  TkxRadioButton* rdoDemand() const { return FrdoDemand; }
  TkxRadioButton* rdoStatement() const { return FrdoStatement; }
  TkxCheckBox* chkQueryComputation() const { return FchkQueryComputation; }
  TkxStrEdit* txtStartDate() const { return FtxtStartDate; }
  TkxStrEdit* txtNextDate() const { return FtxtNextDate; }
  TEditor* txtQuery() const { return FtxtQuery; }
  QAction* actMVRefresh() const { return FactMVRefresh; }
  QWidget* tabData() const { return FtabData; }
  TfraData* fraData() const { return FfraData; }
  TfraWherePanel* pnlWhere() const { return FpnlWhere; }
  QWidget* tabStorage() const { return FtabStorage; }
  TfraStorage* fraStorage() const { return FfraStorage; }
  QWidget* tabInMemory() const { return FtabInMemory; }
  TfraInMemory* fraInMemory() const { return FfraInMemory; }

  // IResultHost
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkMView; }
  QString RowLimitText() const override;
  void RereadResult() override { Reload(); }

 protected:
  explicit TfrmMView(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void LoadDefinition() override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  void BuildGrants(QStringList& s) override;
  void CheckInput() override;
  QString DeleteStatement() const override;
  void IsNewChanged() override;
  void UpdateEditorActions() override;
  void PageShown() override;
  void CompileSucceeded() override;

 private:
  void OnChange();
  QStringList storageLines();
  MViewFormats formats() const;
  bool InMemoryShown() const;
  void ShowInMemory();
  // The definition page's checks (query, dates).
  void CheckDefine();

  TkxComboBox* FcmbType = nullptr;
  TkxCheckBox* FchkUpdate = nullptr;
  TkxRadioButton* FrdoCommit = nullptr;
  TkxRadioButton* FrdoDemand = nullptr;
  TkxRadioButton* FrdoStatement = nullptr;
  TkxCheckBox* FchkQueryComputation = nullptr;
  TkxStrEdit* FtxtStartDate = nullptr;
  TkxStrEdit* FtxtNextDate = nullptr;
  TEditor* FtxtQuery = nullptr;
  QAction* FactMVRefresh = nullptr;
  QWidget* FtabData = nullptr;
  QWidget* FtabStorage = nullptr;
  TfraStorage* FfraStorage = nullptr;
  QWidget* FtabInMemory = nullptr;
  TfraInMemory* FfraInMemory = nullptr;
  TfraData* FfraData = nullptr;
  TfraWherePanel* FpnlWhere = nullptr;
  MViewDefinition FLoaded;
};

}  // namespace kx::objeditors
