/*
 * Shows three side-by-side panels of one grantee's privileges: roles and system privileges as
 * two-column check lists (granted, admin option), and object grants as a plain list, each under
 * its own search bar. FillItemLists loads every role and system privilege name; LoadGrantee then
 * ticks those one grantee holds and lists their object grants, so it has to come after
 * FillItemLists. Save records the current ticks, which Roles and SysPrivs report beside the live
 * ones so callers can tell what changed. Lines with the admin or grant option are drawn red, and
 * object grants are revoked through callbacks the owner assigns.
 */
#include "admin/privpanels.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/findnext.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "controls/checklistbox.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

// Replaces the list with the first column of every row while painting is suspended; the End guard
// turns painting back on even if the query throws, and the names are added in one call after the
// query closes.
void privpanelsFill(db::Connection* c, const QString& sql, QListWidget* list) {
  list->setUpdatesEnabled(false);
  list->clear();
  struct End {
    QListWidget* l;
    ~End() { l->setUpdatesEnabled(true); }
  } end{list};
  db::Query q(c);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  QStringList names;
  while (!q.eof()) {
    names << q.field(0).asString();
    q.next();
  }
  q.close();
  list->addItems(names);
}

// Ticks the lines named by the rows (name, ADMIN_OPTION).
void privpanelsTick(db::Connection* c, const QString& sql, const QString& name, TkxCheckListBox* box) {
  // Clears both ticks on every line first, then matches rows to lines by exact text through this
  // hash; row names with no line are ignored, and the admin tick is set only for the text YES.
  QHash<QString, int> index;
  for (int i = 0; i < box->count(); ++i) {
    box->SetStateL(i, cbUnchecked);
    box->SetStateR(i, cbUnchecked);
    index.insert(box->item(i)->text(), i);
  }
  db::Query q(c);
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(sql);
  q.paramByName(QStringLiteral("NAME")).setAsWideString(name);
  q.open();
  while (!q.eof()) {
    const auto it = index.constFind(q.field(0).asString());
    if (it != index.constEnd()) {
      box->SetStateL(*it, cbChecked);
      box->SetStateR(*it, q.field(1).asString() == QLatin1String("YES") ? cbChecked : cbUnchecked);
    }
    q.next();
  }
  q.close();
}

}  // namespace

// Both check lists get the button colour as background and share one handler: any tick click
// repaints the lines and emits changed.
TfraPrivPanels::TfraPrivPanels(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fraPrivPanels"));
  auto makeBox = [this](const char* name) {
    auto* b = new TkxCheckListBox(this);
    b->setObjectName(QLatin1String(name));
    b->setFrameShape(QFrame::NoFrame);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    b->setPalette(p);
    auto touched = [this](TkxCheckListBox*) {
      Recolor();
      emit changed();
    };
    b->OnClickCheckL = touched;
    b->OnClickCheckR = touched;
    return b;
  };
  FchkRole = makeBox("chkRole");
  FchkSys = makeBox("chkSys");
  FlstObj = new QListWidget(this);
  FlstObj->setObjectName(QStringLiteral("lstObj"));
  FlstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstObj->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* popRevoke = new QAction(QStringLiteral("取消(&R)"), FlstObj);
  popRevoke->setObjectName(QStringLiteral("popRevoke"));
  connect(popRevoke, &QAction::triggered, this, [this] { ui::guarded([this] { popRevokeClick(); }); });
  // The menu offers the one popRevoke action, which acts on every selected line.
  connect(FlstObj, &QWidget::customContextMenuRequested, this, [this, popRevoke](const QPoint& pt) {
    QMenu m(FlstObj);
    m.setObjectName(QStringLiteral("popObj"));
    popRevoke->setEnabled(true);
    m.addAction(popRevoke);
    m.exec(FlstObj->viewport()->mapToGlobal(pt));
  });
  // The Delete key revokes as well, but only while the object list has the focus.
  auto* revokeKey = new QAction(FlstObj);
  revokeKey->setShortcut(QKeySequence::Delete);
  revokeKey->setShortcutContext(Qt::WidgetShortcut);
  connect(revokeKey, &QAction::triggered, this, [this] { ui::guarded([this] { popRevokeClick(); }); });
  FlstObj->addAction(revokeKey);
  // Opens the double-clicked role when the owner has set OpenRole.
  connect(FchkRole, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
    if (it && OpenRole) ui::guarded([this, it] { OpenRole(it->text()); });
  });

  FpnlRoleBack = panel(QStringLiteral("ロール / Admin Option"), "pnlRoleBack", &FtxtRFind, "txtRFind", "btnRFind",
                       QStringLiteral("ロールを検索"), FchkRole);
  FpnlSysBack = panel(QStringLiteral("システム権限 / Admin Option"), "pnlSysBack", &FtxtSFind, "txtSFind", "btnSFind",
                      QStringLiteral("システム権限を検索"), FchkSys);
  FpnlObjBack = panel(QStringLiteral("オブジェクト権限"), "pnlObjBack", &FtxtOFind, "txtOFind", "btnOFind",
                      QStringLiteral("オブジェクト権限を検索"), FlstObj);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  l->addWidget(FpnlRoleBack, 1);
  l->addWidget(FpnlSysBack, 1);
  l->addWidget(FpnlObjBack, 1);
}

// Builds one panel: a coloured caption bar with a search edit and button above the list. The edit
// is handed back through find; the button and Enter both search, with the check-list search when
// the list is a TkxCheckListBox and the plain list search otherwise.
QWidget* TfraPrivPanels::panel(const QString& title, const char* name, TkxStrEdit** find, const char* findName,
                               const char* buttonName, const QString& hint, QWidget* list) {
  auto* p = new QWidget(this);
  p->setObjectName(QLatin1String(name));
  auto* v = new QVBoxLayout(p);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* bar = new QWidget(p);
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Mid));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::BrightText));
  bar->setPalette(pal);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(4, 2, 2, 2);
  auto* caption = new QLabel(title, bar);
  caption->setMinimumWidth(166);
  h->addWidget(caption);
  auto* edit = new TkxStrEdit(bar);
  edit->setObjectName(QLatin1String(findName));
  h->addWidget(edit, 1);
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(buttonName));
  button->setText(QStringLiteral("検索"));
  button->setToolTip(hint);
  h->addWidget(button);
  v->addWidget(bar);
  v->addWidget(list, 1);
  *find = edit;
  auto run = [edit, list] {
    ui::guarded([edit, list] {
      if (auto* box = qobject_cast<TkxCheckListBox*>(list))
        FindInCheckListBox(edit, box);
      else
        FindInListBox(edit, qobject_cast<QListWidget*>(list));
    });
  };
  connect(button, &QToolButton::clicked, this, run);
  connect(edit, &QLineEdit::returnPressed, this, run);
  return p;
}

void TfraPrivPanels::FillItemLists(db::Connection* c) {
  privpanelsFill(c, QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY ROLE"), FchkRole);
  privpanelsFill(c, QStringLiteral("SELECT NAME FROM SYSTEM_PRIVILEGE_MAP ORDER BY NAME"), FchkSys);
}

void TfraPrivPanels::Clear() {
  for (TkxCheckListBox* b : {FchkRole, FchkSys})
    for (int i = 0; i < b->count(); ++i) {
      b->SetStateL(i, cbUnchecked);
      b->SetStateR(i, cbUnchecked);
    }
  FlstObj->clear();
  Recolor();
}

// The Repaint guard recolours even when a query throws midway. Only names already loaded by
// FillItemLists can be ticked.
void TfraPrivPanels::LoadGrantee(db::Connection* c, int dbVer, const QString& name) {
  struct Repaint {
    TfraPrivPanels* p;
    ~Repaint() { p->Recolor(); }
  } repaint{this};
  privpanelsTick(c,
                 QStringLiteral("SELECT GRANTED_ROLE, ADMIN_OPTION FROM DBA_ROLE_PRIVS WHERE GRANTEE = :NAME ORDER BY "
                                "GRANTED_ROLE"),
                 name, FchkRole);
  privpanelsTick(c,
                 QStringLiteral("SELECT PRIVILEGE, ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = :NAME ORDER BY "
                                "PRIVILEGE"),
                 name, FchkSys);
  ShowObjGrant(c, dbVer, name);
}

// Ticks both columns of the system privilege with that exact name; an unknown name changes nothing
// but still repaints. No changed signal is emitted.
void TfraPrivPanels::TickBoth(const QString& name) {
  for (int i = 0; i < FchkSys->count(); ++i)
    if (FchkSys->item(i)->text() == name) {
      FchkSys->SetStateL(i, cbChecked);
      FchkSys->SetStateR(i, cbChecked);
    }
  Recolor();
}

// Each row becomes one clause built by ObjPrivClause from columns 0, 1, 2 and 4; column 3 equal to
// YES is stored under UserRole as the grant-option flag. Items are collected first and then added
// with painting off.
void TfraPrivPanels::ShowObjGrant(db::Connection* c, int dbVer, const QString& name) {
  db::Query q(c);
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(UserObjPrivSQL(dbVer));
  q.paramByName(QStringLiteral("NAME")).setAsWideString(name);
  q.open();
  FlstObj->setUpdatesEnabled(false);
  FlstObj->clear();
  QList<QListWidgetItem*> rows;
  while (!q.eof()) {
    auto* it = new QListWidgetItem(
        ObjPrivClause(q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(4).asString()));
    it->setData(Qt::UserRole, q.field(3).asString() == QLatin1String("YES"));
    rows << it;
    q.next();
  }
  q.close();
  for (QListWidgetItem* it : rows) FlstObj->addItem(it);
  FlstObj->setUpdatesEnabled(true);
  Recolor();
}

// Red marks an admin tick or a stored grant-option flag; a foreground is only set when it differs,
// so unchanged items are left alone.
void TfraPrivPanels::Recolor() {
  auto paint = [](QListWidget* list, const std::function<bool(int)>& red) {
    const QBrush normal = list->palette().brush(QPalette::Text);
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* it = list->item(i);
      const QBrush want = red(i) ? QBrush(Qt::red) : normal;
      if (it->foreground() != want) it->setForeground(want);
    }
  };
  paint(FchkRole, [this](int i) { return FchkRole->GetStateR(i) == cbChecked; });
  paint(FchkSys, [this](int i) { return FchkSys->GetStateR(i) == cbChecked; });
  paint(FlstObj, [this](int i) { return FlstObj->item(i)->data(Qt::UserRole).toBool(); });
}

// Snapshots the ticks by line index; items pairs them with the live state by that same index, so a
// refill between Save and reading would pair lines with another line's saved state.
void TfraPrivPanels::Save() {
  FchkRole->Save();
  FchkSys->Save();
  auto keep = [](TkxCheckListBox* b, std::vector<std::pair<bool, bool>>& out) {
    out.clear();
    for (int i = 0; i < b->count(); ++i) out.emplace_back(b->GetCheckedL(i), b->GetCheckedR(i));
  };
  keep(FchkRole, FsavedRole);
  keep(FchkSys, FsavedSys);
}

bool TfraPrivPanels::IsChanged() const { return FchkRole->IsChanged() || FchkSys->IsChanged(); }

// Lines past the snapshot, as before any Save, keep PrivItem's default saved fields.
QList<PrivItem> TfraPrivPanels::items(const TkxCheckListBox* box) const {
  const auto& saved = box == FchkRole ? FsavedRole : FsavedSys;
  QList<PrivItem> out;
  out.reserve(box->count());
  for (int i = 0; i < box->count(); ++i) {
    PrivItem p;
    p.name = box->item(i)->text();
    p.granted = box->GetCheckedL(i);
    p.admin = box->GetCheckedR(i);
    if (size_t(i) < saved.size()) {
      p.savedGranted = saved[size_t(i)].first;
      p.savedAdmin = saved[size_t(i)].second;
    }
    out << p;
  }
  return out;
}

QList<PrivItem> TfraPrivPanels::Roles() const { return items(FchkRole); }
QList<PrivItem> TfraPrivPanels::SysPrivs() const { return items(FchkSys); }

QList<ObjPrivItem> TfraPrivPanels::ObjPrivs() const {
  QList<ObjPrivItem> out;
  for (int i = 0; i < FlstObj->count(); ++i)
    out << ObjPrivItem{FlstObj->item(i)->text(), FlstObj->item(i)->data(Qt::UserRole).toBool()};
  return out;
}

// The granted tick of the first line with that exact name; false when no line matches.
bool TfraPrivPanels::HoldsSys(const QString& name) const {
  for (int i = 0; i < FchkSys->count(); ++i)
    if (FchkSys->item(i)->text() == name) return FchkSys->GetCheckedL(i);
  return false;
}

// Revokes every selected object grant after a confirmation that offers CASCADE CONSTRAINTS and
// FORCE. Each line's text is the privilege clause, so REVOKE, the text, FROM and the grantee make
// one statement per line; two selected lines with FORCE ticked give two statements ending in
// FORCE. Nothing happens without a selection or an ExecuteSQL callback.
void TfraPrivPanels::popRevokeClick() {
  QList<QListWidgetItem*> chosen;
  for (int i = 0; i < FlstObj->count(); ++i)
    if (FlstObj->item(i)->isSelected()) chosen << FlstObj->item(i);
  if (chosen.isEmpty() || !ExecuteSQL) return;
  bool cascade = false;
  bool force = false;
  const TCheckList checks{TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade},
                          TCheckItem{QStringLiteral("FORCE オプション"), &force}};
  if (MessageBoxWithChecks(QStringLiteral("オブジェクト権限を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO,
                           checks) != ui::IDYES)
    return;
  const QString grantee = Grantee ? Grantee() : QString();
  QStringList statements;
  for (QListWidgetItem* it : chosen)
    statements << QStringLiteral("REVOKE ") + it->text() + QStringLiteral(" FROM ") + grantee +
                      (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
                      (force ? QStringLiteral(" FORCE") : QString());
  // Statements run one at a time, so a failure stops at that statement and the later ones never
  // run.
  for (const QString& sql : statements) {
    try {
      ExecuteSQL(sql);
    } catch (...) {
      // The revokes that ran stay; the list shows what is held now.
      if (ReloadObjGrant) ReloadObjGrant();
      throw;
    }
  }
  AppMessageBox(QStringLiteral("権限を取り消しました。"), ui::MB_ICONINFORMATION);
  // Rereads the grants so the revoked lines disappear.
  if (ReloadObjGrant) ReloadObjGrant();
}

}  // namespace kx::admin
