#pragma once
// The three privilege panels of the user and role editors: the roles and
// system privileges the grantee holds (two boxes a line: held, with admin
// option; admin-option lines in red), and its object privileges (red: with
// grant option), which are only shown, scripted in CREATE and revoked at once.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "admin/adminddl.h"

class QListWidget;
class QLabel;

namespace kx {
class IObjectListWindow;
class TkxCheckListBox;
class TkxStrEdit;
namespace db {
class Connection;
}
}  // namespace kx

namespace kx::admin {

class TfraPrivPanels : public QWidget {
  Q_OBJECT
 public:
  explicit TfraPrivPanels(QWidget* parent = nullptr);

  // Fills the role and system privilege lists (once per window).
  void FillItemLists(db::Connection* c);
  // The grantee's roles and system privileges; then its object privileges.
  void LoadGrantee(db::Connection* c, int dbVer, const QString& name);
  // Unticks every line (a new grantee).
  void Clear();
  // Ticks both boxes of the system privilege line `name` (password file).
  void TickBoth(const QString& name);
  void ShowObjGrant(db::Connection* c, int dbVer, const QString& name);
  void Save();
  bool IsChanged() const;

  QList<PrivItem> Roles() const;
  QList<PrivItem> SysPrivs() const;
  QList<ObjPrivItem> ObjPrivs() const;
  // Whether the system privilege line `name` is held.
  bool HoldsSys(const QString& name) const;

  // The revoke of the selected object privileges (pop-up, Delete key):
  // runs through `exec`, reloads through `reload`.
  void popRevokeClick();
  std::function<void(const QString&)> ExecuteSQL;
  std::function<void()> ReloadObjGrant;
  std::function<QString()> Grantee;  // quoted
  // A double click on a role line.
  std::function<void(const QString& role)> OpenRole;

  TkxCheckListBox* chkRole() const { return FchkRole; }
  TkxCheckListBox* chkSys() const { return FchkSys; }
  QListWidget* lstObj() const { return FlstObj; }
  TkxStrEdit* txtRFind() const { return FtxtRFind; }
  TkxStrEdit* txtSFind() const { return FtxtSFind; }
  TkxStrEdit* txtOFind() const { return FtxtOFind; }

  // Paints lines held with the admin or grant option in red.
  void Recolor();

 signals:
  void changed();

 private:
  QWidget* panel(const QString& title, const char* name, TkxStrEdit** find, const char* findName,
                 const char* buttonName, const QString& hint, QWidget* list);
  QList<PrivItem> items(const TkxCheckListBox* box) const;

  TkxCheckListBox* FchkRole = nullptr;
  TkxCheckListBox* FchkSys = nullptr;
  QListWidget* FlstObj = nullptr;
  TkxStrEdit* FtxtRFind = nullptr;
  TkxStrEdit* FtxtSFind = nullptr;
  TkxStrEdit* FtxtOFind = nullptr;
  QWidget* FpnlRoleBack = nullptr;
  QWidget* FpnlSysBack = nullptr;
  QWidget* FpnlObjBack = nullptr;
  std::vector<std::pair<bool, bool>> FsavedRole, FsavedSys;
};

}  // namespace kx::admin
