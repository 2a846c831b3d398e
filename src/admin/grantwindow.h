#pragma once
// The object privilege window: grants and revokes object privileges on the
// objects selected in an object list window, to one user, role or PUBLIC at
// a time, and revokes single existing grants. One window per connection; it
// reads the selection again each time it becomes active.
#include <QList>
#include <QPair>
#include <functional>
#include <vector>

#include "app/kxforms.h"

class QAction;
class QTreeWidget;

namespace kx {
class TkxCheckListBox;
namespace db {
class Query;
}
}  // namespace kx

namespace kx::admin {

class TfrmGrant : public TkxForm {
  Q_OBJECT
 public:
  // The window of the connection (the open one comes forward: nullptr).
  static TfrmGrant* Create(IObjectListWindow* owner);
  // The open window of the connection, if any.
  static TfrmGrant* Find(IObjectListWindow* owner);
  ~TfrmGrant() override;

  // "OWNER.NAME" (each part quoted as statements need) and the type code.
  const QList<QPair<QString, int>>& Items() const { return FItems; }
  void GetSelectedObjects();
  void ShowGrantee();
  void ShowGrant();
  void lstUserClick();
  void lstUserDblClick();
  void Compile(QObject* sender = nullptr) override;
  void popRevokeClick();
  void LoadLayout() override;
  void SaveLayout() override;

  QTreeWidget* lstUser() const { return FlstUser; }
  TkxCheckListBox* chkGrant() const { return FchkGrant; }
  QTreeWidget* lstGrant() const { return FlstGrant; }
  QAction* actExec() const { return FactExec; }
  // Selects the grantee by name (as a click would) and loads its states.
  bool SelectGrantee(const QString& name);

 protected:
  explicit TfrmGrant(IObjectListWindow* owner, QWidget* parent = nullptr);
  bool event(QEvent* e) override;

 private:
  void forEachGrantRow(const std::function<QString(int)>& sql, const QString& grantName,
                       const std::function<void(int, db::Query&)>& row);
  QString grantee() const;
  void updateActions();

  QList<QPair<QString, int>> FItems;
  QTreeWidget* FlstUser = nullptr;
  TkxCheckListBox* FchkGrant = nullptr;
  QTreeWidget* FlstGrant = nullptr;
  QAction* FactExec = nullptr;
  QAction* FactExit = nullptr;
  QString FKey;
  std::vector<int> FSavedOption;
};

}  // namespace kx::admin
