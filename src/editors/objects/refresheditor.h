#pragma once
// The refresh group editor: schedule, options and members moved between
// the available materialized views and the group. A new group is made;
// an existing one is changed in place, so it is never destroyed by a
// failed change (the source page's text replaces it after a DESTROY).
#include "editors/tables/editorskeleton.h"
#include "editors/objects/refreshddl.h"

class QTreeWidget;

namespace kx {
class TkxCheckBox;
}

namespace kx::objeditors {

class TfrmRefresh : public TfrmObjectEditor {
  Q_OBJECT
 public:
  static TfrmRefresh* Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode);
  static void GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream);

  void btnInsAllClick();
  void btnInsClick();
  void btnDelClick();
  void btnDelAllClick();
  void actUpdateExecute();

  RefreshGroupDefinition Current() const;
  TkxStrEdit* txtStartDate() const { return FtxtStartDate; }
  TkxStrEdit* txtNextDate() const { return FtxtNextDate; }
  TkxCheckBox* chk1() const { return Fchk1; }
  TkxCheckBox* chk2() const { return Fchk2; }
  TkxComboBox* cmbRBS() const { return FcmbRBS; }
  QTreeWidget* lstChild() const { return FlstChild; }
  QTreeWidget* lstSnap() const { return FlstSnap; }
  QAction* actUpdate() const { return FactUpdate; }

 protected:
  explicit TfrmRefresh(IObjectListWindow* owner, QWidget* parent = nullptr);

  QString QuerySQL() const override;
  void ShowRow(db::Query& q) override;
  void AfterLoad() override;
  void BuildCreate(QStringList& s) override;
  void BuildAlter(QStringList& s) override;
  void BuildDrop(QStringList& s) override;
  void BuildLoadedCreate(QStringList& s) override;
  bool IsCreate() const override;
  bool DropsBeforeCreate() const override;
  void BuildScriptEnd(QStringList& s) override;
  QString DeleteStatement() const override;
  void UpdateEditorActions() override;

 private:
  void move(QTreeWidget* from, QTreeWidget* to, bool all);
  static QStringList membersOf(const QTreeWidget* list);

  TkxStrEdit* FtxtStartDate = nullptr;
  TkxStrEdit* FtxtNextDate = nullptr;
  TkxCheckBox* Fchk1 = nullptr;
  TkxCheckBox* Fchk2 = nullptr;
  TkxComboBox* FcmbRBS = nullptr;
  QTreeWidget* FlstChild = nullptr;
  QTreeWidget* FlstSnap = nullptr;
  QAction* FactUpdate = nullptr;
  QStringList FLoadedMembers;
  RefreshGroupDefinition FLoaded;
};

}  // namespace kx::objeditors
