/*
 * Builds and drives the object privilege window: it lists users and roles, shows which privileges
 * the chosen grantee holds on the objects selected in the owning object list, and runs GRANT and
 * REVOKE statements for the changes. A static registry keyed by window caption keeps one window
 * per user and database pair, and each activation reloads the selection (GetSelectedObjects) and
 * the grant list (ShowGrant), which ends by recomputing the check states for the current grantee
 * (lstUserClick). forEachGrantRow is the one place that queries the dictionary, batching object
 * names per owner. Compile compares the check list against the states lstUserClick loaded to
 * decide which statements to run.
 */
#include "admin/grantwindow.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QMap>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/adminddl.h"
#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/core/names.h"

namespace kx::admin {
namespace {

// Open windows by caption. A QPointer reads as null once its window is destroyed, so a stale entry
// counts as no window even before the destructor removes it.
QHash<QString, QPointer<TfrmGrant>>& grantWindows() {
  static QHash<QString, QPointer<TfrmGrant>> h;
  return h;
}

// The caption doubles as the registry key, so there is one window per user and database name pair.
QString grantCaption(IObjectListWindow* o) {
  return QStringLiteral("権限付与 - ") + o->UserName() + QStringLiteral(" @ ") + o->DatabaseName();
}

// Owner and name of an entry, as the dictionary spells them.
QPair<QString, QString> grantSplit(const QString& entry) {
  const QStringList parts = SplitNameChain(entry);
  if (parts.size() < 2) return {QString(), UnquoteName(entry)};
  return {UnquoteName(parts[0]), UnquoteName(parts.mid(1).join(QLatin1Char('.')))};
}

// Gives an invalid color when there is no connection manager or the conversion fails. The packed
// value holds red in its lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor grantSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Title strip over each list, painted with the palette's mid and bright text colors.
QLabel* grantTitle(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Mid));
  p.setColor(QPalette::WindowText, p.color(QPalette::BrightText));
  l->setPalette(p);
  l->setContentsMargins(2, 2, 2, 2);
  return l;
}

}  // namespace

// owner may be null; the form then has no owner object, and the session color strip keeps its
// default palette.
TfrmGrant::TfrmGrant(IObjectListWindow* owner, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent) {
  setObjectName(QStringLiteral("frmGrant"));
  resize(760, 560);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* header = new QWidget(this);
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  auto* color = new QWidget(header);
  color->setObjectName(QStringLiteral("pnlPersonalColor"));
  color->setFixedWidth(12);
  color->setAutoFillBackground(true);
  if (owner) {
    const QColor c = grantSessionColor(owner->MYSID());
    if (c.isValid()) {
      QPalette p = color->palette();
      p.setColor(QPalette::Window, c);
      color->setPalette(p);
    }
  }
  hl->addWidget(color);
  auto* bar = new QToolBar(header);
  bar->setObjectName(QStringLiteral("tolCmd"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FactExec = new QAction(QStringLiteral("実行(&E)"), this);
  FactExec->setObjectName(QStringLiteral("actExec"));
  FactExec->setToolTip(QStringLiteral("権限の付与を行います。"));
  FactExit = new QAction(QStringLiteral("終了(&X)"), this);
  FactExit->setObjectName(QStringLiteral("actExit"));
  FactExit->setToolTip(QStringLiteral("画面を閉じます。"));
  // Compile runs only while the action is enabled, and updateActions enables it only while a
  // grantee is selected.
  connect(FactExec, &QAction::triggered, this, [this] {
    ui::guarded([this] {
      if (FactExec->isEnabled()) Compile();
    });
  });
  // Inside an MDI area the form sits in a QMdiSubWindow, so closing that frame is what removes the
  // window; otherwise the form closes itself.
  connect(FactExit, &QAction::triggered, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
  bar->addAction(FactExec);
  bar->addAction(FactExit);
  hl->addWidget(bar, 1);
  lay->addWidget(header);

  auto* split = new QSplitter(Qt::Vertical, this);
  auto* upper = new QWidget(split);
  auto* ul = new QHBoxLayout(upper);
  ul->setContentsMargins(0, 0, 0, 0);
  ul->setSpacing(2);
  auto* users = new QWidget(upper);
  auto* usl = new QVBoxLayout(users);
  usl->setContentsMargins(0, 0, 0, 0);
  usl->setSpacing(0);
  usl->addWidget(grantTitle(QStringLiteral(" ユーザー一覧"), users));
  FlstUser = new QTreeWidget(users);
  FlstUser->setObjectName(QStringLiteral("lstUser"));
  FlstUser->setRootIsDecorated(false);
  FlstUser->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ")});
  FlstUser->header()->setStretchLastSection(false);
  FlstUser->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FlstUser->setColumnWidth(1, 60);
  FlstUser->setSortingEnabled(true);
  FlstUser->sortByColumn(-1, Qt::AscendingOrder);
  usl->addWidget(FlstUser);
  ul->addWidget(users, 1);
  auto* privs = new QWidget(upper);
  privs->setFixedWidth(217);
  auto* pl = new QVBoxLayout(privs);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(0);
  pl->addWidget(grantTitle(QStringLiteral(" 権限一覧"), privs));
  FchkGrant = new TkxCheckListBox(privs);
  FchkGrant->setObjectName(QStringLiteral("chkGrant"));
  for (const GrantLine& l : GrantLines()) FchkGrant->addItem(l.text);
  pl->addWidget(FchkGrant);
  ul->addWidget(privs);
  auto* lower = new QWidget(split);
  auto* ll = new QVBoxLayout(lower);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(0);
  ll->addWidget(grantTitle(QStringLiteral(" 付与済みの権限"), lower));
  FlstGrant = new QTreeWidget(lower);
  FlstGrant->setObjectName(QStringLiteral("lstGrant"));
  FlstGrant->setRootIsDecorated(false);
  FlstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstGrant->setHeaderLabels(
      {QStringLiteral("権限付与先"), QStringLiteral("権限名"), QStringLiteral("GRANT"), QStringLiteral("オブジェクト名"),
       QStringLiteral("TYPE")});
  FlstGrant->setColumnWidth(0, 140);
  FlstGrant->setColumnWidth(1, 120);
  FlstGrant->setColumnWidth(2, 124);
  // The hidden TYPE column shows the type name, and its UserRole data holds the type code that
  // popRevokeClick needs.
  FlstGrant->setColumnHidden(4, true);
  FlstGrant->setSortingEnabled(true);
  FlstGrant->sortByColumn(0, Qt::AscendingOrder);
  FlstGrant->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* popRevoke = new QAction(QStringLiteral("権限の取消(&R)"), FlstGrant);
  popRevoke->setObjectName(QStringLiteral("popRevoke"));
  connect(popRevoke, &QAction::triggered, this, [this] { ui::guarded([this] { popRevokeClick(); }); });
  connect(FlstGrant, &QWidget::customContextMenuRequested, this, [this, popRevoke](const QPoint& pt) {
    QMenu m(FlstGrant);
    m.addAction(popRevoke);
    m.exec(FlstGrant->viewport()->mapToGlobal(pt));
  });
  // Delete also revokes the selected grants, but only while the grant list has focus, because of
  // the widget shortcut context.
  auto* del = new QAction(FlstGrant);
  del->setShortcut(QKeySequence::Delete);
  del->setShortcutContext(Qt::WidgetShortcut);
  connect(del, &QAction::triggered, this, [this] { ui::guarded([this] { popRevokeClick(); }); });
  FlstGrant->addAction(del);
  ll->addWidget(FlstGrant);
  split->addWidget(upper);
  split->addWidget(lower);
  lay->addWidget(split, 1);

  // Selecting a different grantee reloads its check states and re-enables or disables Exec.
  connect(FlstUser, &QTreeWidget::itemSelectionChanged, this, [this] {
    ui::guarded([this] { lstUserClick(); });
    updateActions();
  });
  connect(FlstUser, &QTreeWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { lstUserDblClick(); }); });
  // Any click on either column of the check list marks the form modified; lstUserClick clears the
  // flag after loading states.
  auto touched = [this](TkxCheckListBox*) { SetModified(true); };
  FchkGrant->OnClickCheckL = touched;
  FchkGrant->OnClickCheckR = touched;
  // No user is selected yet, so Exec starts disabled.
  updateActions();
}

TfrmGrant::~TfrmGrant() {
  // FKey is set only by Create, so a window that was never registered leaves the registry alone.
  if (!FKey.isEmpty()) grantWindows().remove(FKey);
}

TfrmGrant* TfrmGrant::Find(IObjectListWindow* owner) {
  return owner ? grantWindows().value(grantCaption(owner)).data() : nullptr;
}

// Returns null both when owner is null and when an existing window was brought forward, so callers
// get a pointer only for a new window.
TfrmGrant* TfrmGrant::Create(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = grantCaption(owner);
  if (TfrmGrant* w = grantWindows().value(caption)) {
    w->show();
    w->raise();
    w->activateWindow();
    // The window works on the selection as it is now.
    ui::guarded([w] {
      w->GetSelectedObjects();
      w->ShowGrant();
    });
    return nullptr;
  }
  auto* w = new TfrmGrant(owner);
  w->InitForm();
  w->CreateTaskButton();
  w->SetFormIcon(91);
  w->setWindowTitle(caption);
  w->SetTaskCaption(owner->UserName() + QStringLiteral(" @ ") + owner->DatabaseName());
  // FKey is set before the window is shown, so from its first activation event() reloads the
  // selection and grants.
  w->FKey = caption;
  grantWindows().insert(caption, w);
  w->ShowGrantee();
  w->GetSelectedObjects();
  w->ShowGrant();
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(w);
  else
    w->show();
  return w;
}

// The base class handles the event first. On each activation of a registered window (FKey
// non-empty), the owner's current selection and its grants are loaded again, so switching back
// after changing the selection in the object list shows the new objects.
bool TfrmGrant::event(QEvent* e) {
  const bool r = TkxForm::event(e);
  if (e->type() == QEvent::WindowActivate && FKey.size()) {
    ui::guarded([this] {
      GetSelectedObjects();
      ShowGrant();
    });
  }
  return r;
}

void TfrmGrant::updateActions() { FactExec->setEnabled(!FlstUser->selectedItems().isEmpty()); }

// First selected row's name, or empty when none; the user list keeps the default single selection,
// so at most one row counts.
QString TfrmGrant::grantee() const {
  const auto sel = FlstUser->selectedItems();
  return sel.isEmpty() ? QString() : sel.first()->text(0);
}

// Returns false and leaves the selection unchanged when no row has exactly that name. Changing the
// selection fires itemSelectionChanged, which loads the grantee's states.
bool TfrmGrant::SelectGrantee(const QString& name) {
  for (int i = 0; i < FlstUser->topLevelItemCount(); ++i)
    if (FlstUser->topLevelItem(i)->text(0) == name) {
      FlstUser->clearSelection();
      FlstUser->topLevelItem(i)->setSelected(true);
      FlstUser->setCurrentItem(FlstUser->topLevelItem(i));
      return true;
    }
  return false;
}

// Without an owner link FItems keeps its previous content. Otherwise it is rebuilt from the
// owner's selection, each name quoted part by part as statements need it.
void TfrmGrant::GetSelectedObjects() {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  FItems.clear();
  for (const ObjectListItem& it : o->SelectedObjects())
    FItems << qMakePair(QuoteName(it.Schema) + QStringLiteral(".") + QuoteName(it.ObjectName), it.ObjectType);
}

// Users come first, then roles. The row data is 3 for the connected user, 2 for other users and 68
// for roles; lstUserDblClick reads 68 to open a role instead of a user.
void TfrmGrant::ShowGrantee() {
  FlstUser->clear();
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList users, roles;
  o->GetUser(users, true);
  o->GetRole(roles);
  const QString me = o->UserName();
  for (const QString& u : users) {
    auto* it = new QTreeWidgetItem(FlstUser, {u, QStringLiteral("USER")});
    it->setData(0, Qt::UserRole, u == me ? 3 : 2);
  }
  for (const QString& r : roles) {
    auto* it = new QTreeWidgetItem(FlstUser, {r, QStringLiteral("ROLE")});
    it->setData(0, Qt::UserRole, 68);
  }
}

// Rebuilds the grant list for all grantees and resets the check list. Every privilege line starts
// disabled and unchecked. A line's left box is enabled when any selected object has a type the
// line applies to, and the right box follows the left.
void TfrmGrant::ShowGrant() {
  IObjectListWindow* o = OwnerLink();
  if (!o) return;
  ui::WaitCursor wait;
  const bool dba = o->DBAMODE();
  // Sorting is off while the rows are built and added in one call, so items are not re-sorted one
  // by one. End turns sorting and painting back on when the method leaves, even when a query
  // throws.
  FlstGrant->setUpdatesEnabled(false);
  FlstGrant->setSortingEnabled(false);
  FlstGrant->clear();
  struct End {
    QTreeWidget* l;
    ~End() {
      l->setSortingEnabled(true);
      l->setUpdatesEnabled(true);
    }
  } end{FlstGrant};
  const QList<GrantLine>& lines = GrantLines();
  for (int i = 0; i < lines.size(); ++i) {
    FchkGrant->SetItemEnabledL(i, false);
    FchkGrant->SetStateL(i, cbUnchecked);
    FchkGrant->SetStateR(i, cbUnchecked);
  }
  QList<QTreeWidgetItem*> rows;
  // With no grant name, forEachGrantRow binds only OWNER and the N parameters. Fields 1 to 3 fill
  // the first three columns as they come; field 0 has already tied the row to object k.
  forEachGrantRow([dba](int n) { return GrantAllBulkSQL(dba, n); }, QString(), [&](int k, db::Query& q) {
    const auto& entry = FItems[k];
    rows << new QTreeWidgetItem({q.field(1).asString(), q.field(2).asString(), q.field(3).asString(), entry.first,
                                 GetObjectTypeName(entry.second)});
    rows.last()->setData(4, Qt::UserRole, entry.second);
  });
  for (const auto& entry : FItems)
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].types.contains(entry.second)) FchkGrant->SetItemEnabledL(i, true);
  FlstGrant->addTopLevelItems(rows);
  for (int i = 0; i < lines.size(); ++i) FchkGrant->SetItemEnabledR(i, FchkGrant->GetItemEnabledL(i));
  // States for the selected grantee are recomputed on the fresh list. With no grantee selected
  // this returns at once and leaves the boxes unchecked.
  lstUserClick();
}

// Runs sql(n) once per chunk of up to kChunk objects of one owner. It binds OWNER, the plain names
// as N0 to N(n-1), and GRANTNAME when one is given, then hands each result row to row() with the
// FItems index named by its field 0. For example, 250 objects of one owner give chunks of 100, 100
// and 50, the last from qMin(100, 250 - 200). Rows whose field 0 matches no name in the chunk are
// skipped.
void TfrmGrant::forEachGrantRow(const std::function<QString(int)>& sql, const QString& grantName,
                                const std::function<void(int, db::Query&)>& row) {
  // The objects by owner, a hundred names a query: a selection of a thousand
  // objects takes a few queries, not two thousand.
  constexpr int kChunk = 100;
  QMap<QString, QList<int>> byOwner;
  QList<QString> names;
  for (int k = 0; k < FItems.size(); ++k) {
    const auto [owner, name] = grantSplit(FItems[k].first);
    byOwner[owner] << k;
    names << name;
  }
  db::Query q(&OwnerForm()->dbsMain());
  q.setExpansion(false);
  q.options().paramCreate = true;
  for (auto it = byOwner.constBegin(); it != byOwner.constEnd(); ++it) {
    const QList<int>& ks = it.value();
    for (int from = 0; from < ks.size(); from += kChunk) {
      const int n = int(qMin<qsizetype>(kChunk, ks.size() - from));
      q.setSQL(sql(n));
      if (!grantName.isEmpty()) q.paramByName(QStringLiteral("GRANTNAME")).setAsWideString(grantName);
      q.paramByName(QStringLiteral("OWNER")).setAsWideString(it.key());
      // The name index is built per owner and per chunk, so an object name shared by two owners
      // maps to the right entry.
      QHash<QString, int> index;
      for (int i = 0; i < n; ++i) {
        const int k = ks[from + i];
        q.paramByName(QStringLiteral("N%1").arg(i)).setAsWideString(names[k]);
        index.insert(names[k], k);
      }
      q.open();
      while (!q.eof()) {
        const auto f = index.constFind(q.field(0).asString());
        if (f != index.constEnd()) row(*f, q);
        q.next();
      }
      q.close();
    }
  }
}

// For each privilege line, counts the rows granted to the grantee and how many of them have field
// 2 "YES". A count equal to the number of selected objects checks the box, a smaller positive
// count grays it, and zero clears it. With three objects and SELECT granted on two, SELECT shows
// grayed.
void TfrmGrant::lstUserClick() {
  const QString who = grantee();
  if (who.isEmpty() || !OwnerForm()) return;
  ui::WaitCursor wait;
  const QList<GrantLine>& lines = GrantLines();
  std::vector<int> count(size_t(lines.size()), 0), option(size_t(lines.size()), 0);
  forEachGrantRow([this](int n) { return GrantRowsBulkSQL(OwnerLink()->DBAMODE(), n); }, who,
                  [&](int, db::Query& q) {
                    const QString priv = q.field(1).asString();
                    for (int j = 0; j < lines.size(); ++j)
                      if (lines[j].privilege == priv) {
                        ++count[size_t(j)];
                        if (q.field(2).asString() == QLatin1String("YES")) ++option[size_t(j)];
                      }
                  });
  const int n = int(FItems.size());
  auto state = [n](int c) { return c > 0 && c == n ? cbChecked : c > 0 ? cbGrayed : cbUnchecked; };
  for (int j = 0; j < lines.size(); ++j) {
    FchkGrant->SetStateL(j, state(count[size_t(j)]));
    FchkGrant->SetStateR(j, state(option[size_t(j)]));
  }
  // The right-hand states are copied into FSavedOption so that Compile can tell whether the grant
  // option was held when the states were loaded. Nothing has been edited yet, hence
  // SetModified(false).
  FchkGrant->Save();
  FSavedOption.clear();
  for (int j = 0; j < lines.size(); ++j) FSavedOption.push_back(FchkGrant->GetStateR(j));
  FchkGrant->viewport()->update();
  SetModified(false);
}

// Opens the grantee's own object window: a role when the row carries ShowGrantee's role value,
// otherwise a user.
void TfrmGrant::lstUserDblClick() {
  const auto sel = FlstUser->selectedItems();
  TfrmObject* o = OwnerForm();
  if (sel.isEmpty() || !o) return;
  const int image = sel.first()->data(0, Qt::UserRole).toInt();
  const int type = image == 68 ? otRole : otUser2;
  o->OpenObject(type, QString(), sel.first()->text(0), kxOption.OpenMode, false, 0);
}

// Works object by object. Escape ends the loop between objects, and the main window shows k+1 of
// n. A line is skipped for an object when it does not apply to the object's type, is unchanged, or
// is disabled. Statements run one by one through the owner link, and any error other than the one
// caught below propagates and stops the remaining statements. After the loop, ShowGrant reloads so
// the boxes show the result.
void TfrmGrant::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (grantee().isEmpty()) {
    AppMessageBox(QStringLiteral("ユーザーを選択して下さい。"), ui::MB_ICONWARNING);
    Abort();
  }
  if (AppMessageBox(QStringLiteral("権限を付与しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES) return;
  const QString who = QuoteName(grantee());
  const QList<GrantLine>& lines = GrantLines();
  const int n = int(FItems.size());
  for (int k = 0; k < n; ++k) {
    if (ui::IsEscapePressed()) break;
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(k + 1, n);
    const auto& entry = FItems[k];
    for (int i = 0; i < lines.size(); ++i) {
      if (!lines[i].types.contains(entry.second) || !FchkGrant->GetIsChangedLines(i) ||
          !FchkGrant->GetItemEnabledL(i))
        continue;
      const QString object = GrantObjectText(entry.first, entry.second);
      const TCheckBoxState left = FchkGrant->GetStateL(i);
      if (left == cbGrayed) continue;  // left as it was on some objects
      const QString grant = QStringLiteral("GRANT ") + lines[i].privilege + QStringLiteral(" ON ") + object +
                            QStringLiteral(" TO ") + who;
      const QString revoke = QStringLiteral("REVOKE ") + lines[i].privilege + QStringLiteral(" ON ") + object +
                             QStringLiteral(" FROM ") + who;
      QStringList sqls;
      // Unchecked revokes. Checked with the option checked grants WITH GRANT OPTION. Worked case:
      // left checked and right grayed, as loaded. The right state is not checked and FSavedOption
      // holds grayed, so revoke then grant runs, which leaves every selected object without the
      // grant option.
      if (left != cbChecked)
        sqls << revoke;
      else if (FchkGrant->GetStateR(i) == cbChecked)
        sqls << grant + QStringLiteral(" WITH GRANT OPTION");
      else if (size_t(i) < FSavedOption.size() && FSavedOption[size_t(i)] != cbUnchecked)
        // A GRANT keeps the grant option: taking it away is a revoke and a grant.
        sqls << revoke << grant;
      else
        sqls << grant;
      // Each statement stands alone: the caught error skips only that statement, so after a failed
      // revoke the grant that follows still runs.
      for (const QString& sql : sqls) {
        try {
          OwnerLink()->ExecuteSQL(sql);
        } catch (const db::EDbError& e) {
          // Not granted by this user on this object: nothing to revoke there.
          if (QString::fromUtf8(e.what()).contains(QLatin1String("ORA-01927"))) continue;
          throw;
        }
      }
    }
  }
  ShowGrant();
  AppMessageBox(QStringLiteral("権限を付与しました。"), ui::MB_ICONINFORMATION);
}

// Revokes each selected grant row with the chosen CASCADE CONSTRAINTS and FORCE clauses, and
// deletes each row right after its statement succeeds. If one statement throws, rows already
// revoked are gone from the list and the rest stay.
void TfrmGrant::popRevokeClick() {
  const QList<QTreeWidgetItem*> sel = FlstGrant->selectedItems();
  if (sel.isEmpty()) return;
  bool cascade = false;
  bool force = false;
  const TCheckList checks{TCheckItem{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade},
                          TCheckItem{QStringLiteral("FORCE オプション"), &force}};
  if (MessageBoxWithChecks(QStringLiteral("オブジェクト権限を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO,
                           checks) != ui::IDYES)
    return;
  // In list order, as the user sees them.
  QList<QTreeWidgetItem*> ordered;
  for (int i = 0; i < FlstGrant->topLevelItemCount(); ++i)
    if (FlstGrant->topLevelItem(i)->isSelected()) ordered << FlstGrant->topLevelItem(i);
  for (QTreeWidgetItem* it : ordered) {
    // The privilege column holds the name as displayed, and FullPrivilegeName gives the name the
    // statement uses. The type code from the hidden column shapes the object text.
    const QString priv = FullPrivilegeName(it->text(1));
    const QString object = GrantObjectText(it->text(3), it->data(4, Qt::UserRole).toInt());
    OwnerLink()->ExecuteSQL(QStringLiteral("REVOKE ") + priv + QStringLiteral(" ON ") + object +
                            QStringLiteral(" FROM ") + QuoteName(it->text(0)) +
                            (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
                            (force ? QStringLiteral(" FORCE") : QString()));
    delete it;
  }
  AppMessageBox(QStringLiteral("権限を取り消しました。"), ui::MB_ICONINFORMATION);
}

// Restores the saved size only in the normal window state, falling back to the current size for
// missing values.
void TfrmGrant::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\GRANT"), true)) {
    if (windowState() == Qt::WindowNoState)
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    r.CloseKey();
  }
}

void TfrmGrant::SaveLayout() {
  // A maximized or minimized size is not saved, so it never replaces the normal one.
  if (windowState() != Qt::WindowNoState) return;
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\GRANT"), true)) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
    r.CloseKey();
  }
}

}  // namespace kx::admin
