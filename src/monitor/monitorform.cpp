/*
 * Serves as the base of the monitoring windows. It builds their tool bars and connection selector,
 * binds the window to the connection chosen there and reloads. FinishCreate fills the selector and
 * runs cmbDBNameChange, which binds, calls Bound and then Reload; DBChange refills the selector
 * when the connections change. Services hands the kill and trace routines functions that run
 * statements on the owner form's main or trace connection. LoadSize and SaveSize keep the window
 * size in the registry.
 */
#include "monitor/monitorform.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::monitor {

QString TrimmedText(const QTreeWidgetItem* item, int column) {
  return item ? item->text(column).trimmed() : QString();
}

TfrmMonitor::TfrmMonitor(QObject* owner, QWidget* parent) : TkxForm(owner, parent) {}
TfrmMonitor::~TfrmMonitor() = default;

QString TfrmMonitor::ConnectionKey() const {
  IObjectListWindow* o = OwnerLink();
  // Empty when the window has no owner link.
  return o ? o->UserName() + QStringLiteral(" @ ") + o->DatabaseName() : QString();
}

QAction* TfrmMonitor::MakeAction(const char* name, const QString& caption, const QString& hint, const QString& theme,
                                 int image) {
  auto* a = new QAction(app::ThemeImage(theme, image), caption, this);
  a->setObjectName(QString::fromLatin1(name));
  // The hint splits at its first '|'. "Refresh|Reads the list again" gives the tool tip "Refresh"
  // and the status tip "Reads the list again"; without a bar, both get the whole hint.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  a->setToolTip(bar < 0 ? hint : hint.left(bar));
  a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
  return a;
}

QAction* TfrmMonitor::AddCommand(const char* name, const QString& caption, const QString& hint, const QString& theme,
                                 int image) {
  QAction* a = MakeAction(name, caption, hint, theme, image);
  tolCmd->addAction(a);
  // The width goes on the button the tool bar made for the action, so every command button is at
  // least 78 pixels wide.
  if (auto* b = qobject_cast<QToolButton*>(tolCmd->widgetForAction(a))) b->setMinimumWidth(78);
  return a;
}

QToolButton* TfrmMonitor::AddToggle(const char* name, const QString& hint, const QString& theme, int image, bool down) {
  auto* b = new QToolButton(tolOption);
  b->setObjectName(QString::fromLatin1(name));
  b->setCheckable(true);
  b->setChecked(down);
  b->setToolTip(hint);
  b->setIcon(app::ThemeImage(theme, image));
  b->setAutoRaise(true);
  tolOption->addWidget(b);
  return b;
}

void TfrmMonitor::BuildHeader(QVBoxLayout* layout) {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  tolCmd = new QToolBar(row);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tolOption = new QToolBar(row);
  tolOption->setObjectName(QStringLiteral("tolOption"));
  pnlName = new QWidget(row);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nh = new QHBoxLayout(pnlName);
  nh->setContentsMargins(6, 0, 4, 0);
  nh->addWidget(new QLabel(QStringLiteral("　データベース"), pnlName));
  cmbDBName = new QComboBox(pnlName);
  cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  cmbDBName->setMinimumWidth(200);
  nh->addWidget(cmbDBName);
  // activated fires only on a user's choice, not on programmatic index changes; the handler runs
  // through ui::guarded.
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  h->addWidget(tolCmd);
  h->addWidget(tolOption);
  h->addWidget(pnlName);
  h->addStretch(1);
  layout->addWidget(row);
}

QWidget* TfrmMonitor::WithSideBar(TkxListView* list, QAction* excel, QAction* clipboard) {
  auto* box = new QWidget(this);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* bar = new QToolBar(box);
  bar->setOrientation(Qt::Vertical);
  bar->setIconSize(QSize(16, 16));
  bar->addAction(excel);
  bar->addAction(clipboard);
  h->addWidget(bar);
  if (list) h->addWidget(list, 1);
  return box;
}

void TfrmMonitor::FinishCreate(int icon) {
  // The base form is set up before its task button. The selector must be filled before
  // cmbDBNameChange can bind to its current entry.
  InitForm();
  CreateTaskButton();
  SetFormIcon(icon);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

void TfrmMonitor::ShowChild() {
  if (TfrmMain* m = frmMain()) m->AddChildWindow(this);
  else show();
}

bool TfrmMonitor::BringForward(const QMetaObject& cls, const QString& caption) {
  TfrmMain* m = frmMain();
  return m && m->FindWindow(cls, caption, true);
}

void TfrmMonitor::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    // The item's data is read back as the owner window's pointer. A null pointer leaves the owner
    // as it was, but the connection is still selected.
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  // Bound and Reload run even when the selector has no current entry.
  Bound();
  Reload(this);
}

void TfrmMonitor::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  if (cmbDBName->currentIndex() < 0) close();
}

bool TfrmMonitor::ReadGuard(const std::function<void()>& reading) {
  try {
    reading();
    return true;
  } catch (const db::EOCINativeException&) {
    AppMessageBox(QString::fromUtf8(kNoRightsWarning), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
}

KillServices TfrmMonitor::Services() {
  KillServices s;
  TfrmObject* o = OwnerForm();
  // Without an owner form, all three functions stay empty. The functions hold the form's pointer,
  // so they are usable only while that form exists.
  if (!o) return s;
  s.execMain = [o](const QString& sql) { o->ExecuteSQL(sql); };
  s.execTrace = [o](const QString& sql) {
    // The trace connection is opened on first use. The query is closed before and after, so no
    // statement from an earlier call stays on it.
    if (!o->dbsTrace().connected()) o->dbsTrace().open();
    db::Query& q = o->qryExecTrace();
    q.close();
    q.setSQL(sql);
    q.execute();
    q.close();
  };
  s.closeTrace = [o] {
    if (o->dbsTrace().connected()) o->dbsTrace().close();
  };
  return s;
}

void TfrmMonitor::LoadSize(const QString& key) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + key, true)) return;
  // The stored size applies only to a window in normal state; missing values default to the
  // current size.
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmMonitor::SaveSize(const QString& key) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + key, true)) return;
  // A maximized or minimized size is not stored, so the last normal size stays in the registry.
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

void TfrmMonitor::KeepOneDown(QToolButton* clicked, QToolButton* other) {
  // Runs after a click has toggled one button: if that left both up, the clicked one is pressed
  // again.
  if (!clicked->isChecked() && !other->isChecked()) clicked->setChecked(true);
}

}  // namespace kx::monitor
