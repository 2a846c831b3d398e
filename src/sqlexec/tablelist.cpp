#include "sqlexec/tablelist.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxcommondata.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/dlgsize.h"
#include "sqltext/dictquery.h"

namespace kx::sqlexec {

namespace {
const QString kTableListKey = kProductKey + QStringLiteral("\\GUI\\TABLELIST");
}  // namespace

int TableListVersion(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() < 4) return 999999;
  bool a = false, b = false, c = false;
  const int major = parts[0].toInt(&a), minor = parts[1].toInt(&b), patch = parts[2].toInt(&c);
  if (!a || !b || !c) return 999999;
  return major * 10000 + minor * 100 + patch;
}

TfrmTableList::TfrmTableList(TfrmObject* owner, QWidget* parent)
    : QDialog(parent), FOwner(owner), qryTable(std::make_unique<db::Query>(&owner->dbsMain())) {
  setObjectName(QStringLiteral("frmTableList"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowIcon(app::MainImage(12));
  setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
  resize(360, 420);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->addWidget(MakeSessionColorStrip(this, owner->MYSID()));
  auto* tol = new QToolBar(this);
  tol->setObjectName(QStringLiteral("tolCmd"));
  tol->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* ok = tol->addAction(app::ActionImage(28), QStringLiteral("選択(&O)"));
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setToolTip(QStringLiteral("選択"));
  auto* exit = tol->addAction(app::ActionImage(42), QStringLiteral("終了(&X)"));
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(ok, &QAction::triggered, this, &QDialog::accept);
  connect(exit, &QAction::triggered, this, &QDialog::reject);
  tol->addSeparator();
  const ObjectKindButtons kinds = AddObjectKindButtons(tol, this, [this] { RefreshList(); });
  btnTable = kinds.Table;
  btnView = kinds.View;
  btnSynonym = kinds.Synonym;
  top->addWidget(tol, 1);
  lay->addLayout(top);

  auto* ownerRow = new QHBoxLayout;
  ownerRow->setContentsMargins(4, 0, 4, 0);
  ownerRow->addWidget(new QLabel(QStringLiteral("所有者"), this));
  cmbOwner = new TkxComboBox(this);
  cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
  cmbOwner->setEditable(false);
  cmbOwner->setMaxVisibleItems(20);
  ownerRow->addWidget(cmbOwner, 1);
  lay->addLayout(ownerRow);
  auto* findRow = new QHBoxLayout;
  findRow->setContentsMargins(4, 0, 4, 0);
  findRow->addWidget(new QLabel(QStringLiteral("検　索"), this));
  txtFindTable = new TkxStrEdit(this);
  txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
  txtFindTable->installEventFilter(this);
  findRow->addWidget(txtFindTable, 1);
  lay->addLayout(findRow);
  lstTable = new QListWidget(this);
  lstTable->setObjectName(QStringLiteral("lstTable"));
  lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstTable->setSortingEnabled(true);
  lay->addWidget(lstTable, 1);
  connect(lstTable, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(cmbOwner, qOverload<int>(&QComboBox::activated), this,
          [this] { ui::guarded([this] { RefreshList(); }); });
}

TfrmTableList::~TfrmTableList() = default;

bool TfrmTableList::event(QEvent* e) {
  if (e->type() == ui::WM_RELOAD) {
    ui::guarded([this] { RefreshList(); });
    return true;
  }
  return QDialog::event(e);
}

bool TfrmTableList::eventFilter(QObject* o, QEvent* e) {
  if (o == txtFindTable && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::guarded([this] { RefreshList(); });
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

QString TfrmTableList::ListSQL() const {
  QString types;
  if (btnTable->isChecked()) types += QStringLiteral(",'TABLE'");
  if (btnView->isChecked()) types += QStringLiteral(",'VIEW'");
  if (btnSynonym->isChecked()) types += QStringLiteral(",'SYNONYM'");
  QString sql = QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN (") + types.mid(1) +
                QStringLiteral(") AND OWNER = :OWNER");
  if (DBVer > 99999)
    sql += DBAMODE ? QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                   : QStringLiteral("\r\nAND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
  return sql;
}

void TfrmTableList::RefreshList() {
  ui::WaitCursor wait;
  lstTable->setUpdatesEnabled(false);
  struct Resume {
    QListWidget* l;
    ~Resume() { l->setUpdatesEnabled(true); }
  } resume{lstTable};
  lstTable->clear();
  sqltext::OpenDictionary(*qryTable, ListSQL(), {{"OWNER", cmbOwner->currentText()}});
  const QString find = txtFindTable->text();
  for (; !qryTable->eof(); qryTable->next()) {
    const QString name = qryTable->field(0).asString();
    if (!find.trimmed().isEmpty() && !name.contains(find)) continue;
    const int type = GetObjectTypeNo(qryTable->field(1).asString());
    auto* it = new QListWidgetItem(app::MainImage(type), name);
    it->setData(Qt::UserRole, type);
    lstTable->addItem(it);
  }
  qryTable->close();
}

void TfrmTableList::LoadLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kTableListKey, true)) return;
  if (ReadWindowState(this, reg)) {
    // opens near the mouse pointer
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(QCursor::pos() - QPoint(caption, caption));
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    btnTable->setChecked(reg.GetBool(QStringLiteral("ShowTable"), btnTable->isChecked()));
    btnView->setChecked(reg.GetBool(QStringLiteral("ShowView"), btnView->isChecked()));
    btnSynonym->setChecked(reg.GetBool(QStringLiteral("ShowSynonym"), btnSynonym->isChecked()));
  }
  reg.CloseKey();
}

void TfrmTableList::SaveLayout() {
  TkxRegistry& reg = SharedRegistry();
  if (!reg.OpenKey(kTableListKey, true)) return;
  if (WriteWindowState(this, reg, true)) {
    reg.WriteInteger(QStringLiteral("TableWidth"), lstTable->width());
    reg.WriteBool(QStringLiteral("ShowTable"), btnTable->isChecked());
    reg.WriteBool(QStringLiteral("ShowView"), btnView->isChecked());
    reg.WriteBool(QStringLiteral("ShowSynonym"), btnSynonym->isChecked());
  }
  reg.CloseKey();
}

void TfrmTableList::ShowWindow(TfrmObject* owner, QStringList& TableList) {
  TfrmTableList dlg(owner, frmMain());
  struct Save {
    TfrmTableList& d;
    ~Save() { d.SaveLayout(); }
  } save{dlg};
  const db::ConnectionParams& params = owner->dbsMain().params();
  dlg.setWindowTitle(QStringLiteral("表の選択 - ") + params.value(QStringLiteral("User_Name")) + QStringLiteral(" @ ") +
                     params.value(QStringLiteral("Database")));
  dlg.LoadLayout();
  if (ForcedServerVersion > 0) {
    dlg.DBVer = ForcedServerVersion;
  } else {
    try {
      QString v = owner->OpenSQL(QStringLiteral(
                                     "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"))
                      .field(0)
                      .asString();
      if (v.section(QLatin1Char('.'), 0, 0).toInt() >= 18)
        v = owner->OpenSQL(QStringLiteral("SELECT MAX(VERSION_FULL) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"))
                .field(0)
                .asString();
      dlg.DBVer = TableListVersion(v);
    } catch (const std::exception&) {
      dlg.DBVer = 0;  // the probe never fails the picker
    }
  }
  try {
    dlg.DBAMODE = owner->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"))
                      .field(0)
                      .asString()
                      .toInt() >= 1;
  } catch (const std::exception&) {
    dlg.DBAMODE = false;
  }
  QStringList owners;
  owner->GetUser(owners, true);
  owners.sort();
  dlg.cmbOwner->addItems(owners);
  dlg.cmbOwner->setCurrentIndex(dlg.cmbOwner->findText(params.value(QStringLiteral("User_Name")),
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
  dlg.RefreshList();
  if (ui::execDialog(dlg) != QDialog::Accepted) return;
  const QString own = dlg.cmbOwner->currentText();
  for (int i = 0; i < dlg.lstTable->count(); ++i) {
    const QListWidgetItem* it = dlg.lstTable->item(i);
    if (!it->isSelected()) continue;
    TableList << (own.isEmpty() ? it->text() : own + QLatin1Char('.') + it->text());
  }
}

}  // namespace kx::sqlexec
