/*
 * Registers the admin editors and windows with the object framework. Each editor type is wrapped
 * into an ObjectEditorEntry whose open and script callbacks forward to that type's static Open and
 * GetScript. Named actions are bound to the grant, user list, storage, container and dust box
 * windows. Openers receive the current window and object list tools receive the calling owner;
 * each callback does nothing when that pointer is null.
 */
#include "admin/registeradmin.h"

#include <QIODevice>

#include "admin/container.h"
#include "admin/dustbox.h"
#include "admin/grantwindow.h"
#include "admin/profileeditor.h"
#include "admin/rbseditor.h"
#include "admin/roleeditor.h"
#include "admin/storage.h"
#include "admin/usereditor.h"
#include "admin/userlist.h"
#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/objtypes.h"

namespace kx::admin {
namespace {

template <class T>
ObjectEditorEntry adminEntry() {
  ObjectEditorEntry e;
  e.open = [](TfrmObject* owner, const QString&, const QString& name, int mode, bool, int) -> QWidget* {
    return T::Open(owner, name, mode);
  };
  e.script = [](TfrmObject* owner, const QString&, const QString& name, QIODevice& stream, const QString&,
                const QString&) { T::GetScript(owner, name, stream); };
  return e;
}

}  // namespace

void RegisterAdminEditors() {
  RegisterObjectEditor(otUser, adminEntry<TfrmUser>());
  // Both user object codes open the same user editor.
  RegisterObjectEditor(otUser2, adminEntry<TfrmUser>());
  RegisterObjectEditor(otRole, adminEntry<TfrmRole>());
  RegisterObjectEditor(otProfile, adminEntry<TfrmProfile>());
  RegisterObjectEditor(otRollbackSegment, adminEntry<TfrmRBS>());
  RegisterObjectListTool(QStringLiteral("actGrant"), [](const ObjectListToolCall& call) {
    // The grant window opens only when the list has at least one selected object.
    if (call.owner && call.owner->SelectedObjectCount() > 0) TfrmGrant::Create(call.owner);
  });
  app::RegisterOpener(QStringLiteral("actAdminUser"), [](IObjectListWindow* current) {
    if (current) TfrmUserList::ShowWindow(current);
  });
  RegisterObjectListTool(QStringLiteral("actUser"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmUserList::ShowWindow(call.owner);
  });
  app::RegisterOpener(QStringLiteral("actAdminStorage"), [](IObjectListWindow* current) {
    if (current) TfrmStorage::ShowWindow(current);
  });
  RegisterObjectListTool(QStringLiteral("actStorage"), [](const ObjectListToolCall& call) {
    if (call.owner) TfrmStorage::ShowWindow(call.owner);
  });
  app::RegisterOpener(QStringLiteral("actAdminCDB"), [](IObjectListWindow* current) {
    if (current) TfrmContainer::ShowWindow(current);
  });
  app::RegisterOpener(QStringLiteral("actAdminDustBox"), [](IObjectListWindow* current) {
    if (current) TfrmDustBox::ShowWindow(current);
  });
}

}  // namespace kx::admin
