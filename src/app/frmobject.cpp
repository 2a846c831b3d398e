#include "app/frmobject.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/images.h"
#include "app/kxforms.h"
#include "app/mainwin.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/fileutils.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "common/oraclient.h"
#include "app/objlistview.h"
#include "controls/treeview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

QList<TfrmObject*>& instanceList() {
  static QList<TfrmObject*> list;
  return list;
}

const QString kObjectGuiKey = kProductKey + QStringLiteral("\\GUI\\OBJECT");

// One component of a version text: the integer before the next ".".
bool takeComponent(QString& rest, int* value) {
  const int dot = rest.indexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  bool ok = false;
  *value = rest.left(dot).trimmed().toInt(&ok);
  rest = rest.mid(dot + 1);
  return ok && *value >= 0;
}

}  // namespace

void ParseServerVersion(const QString& text, int* dbVer, int* dbVerEx) {
  QString rest = text;
  int c[4] = {0, 0, 0, 0};
  for (int& v : c)
    if (!takeComponent(rest, &v)) {
      *dbVer = 999999;
      *dbVerEx = 99999999;
      return;
    }
  *dbVer = c[0] * 10000 + c[1] * 100 + c[2];
  *dbVerEx = c[0] * 1000000 + c[1] * 10000 + c[2] * 100 + c[3];
}

QList<TfrmObject*> TfrmObject::Instances() { return instanceList(); }

TfrmObject::TfrmObject(QWidget* AOwner, const QString& SID, const QString& UserID,
                       const QString& Password, int Mode, const QString& i_sCharSet, int p_nAcsPoint,
                       quint32 i_colorIndex)
    : QWidget(nullptr) {
  Q_UNUSED(AOwner);
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetStatusText(2, QStringLiteral("データベースに接続中です．．．"));
  struct DefMessage {
    ~DefMessage() {
      if (TfrmMain* mm = frmMain()) mm->SetDefMessage();
    }
  } defMessage;

  setObjectName(QStringLiteral("frmObject"));
  setWindowIcon(app::MainImage(94));
  buildControls();
  buildActions();
  FTypedUser = UserID;
  FUser = UserID;
  setWindowTitle(QStringLiteral("オブジェクトリスト - ") + UserID + QStringLiteral(" @ ") + SID);

  FdbsMain = std::make_unique<db::Connection>();
  FdbsBG = std::make_unique<db::Connection>();
  FdbsTrace = std::make_unique<db::Connection>();
  FqryExec = std::make_unique<db::Query>(FdbsMain.get());
  FqryExecBG = std::make_unique<db::Query>(FdbsBG.get());
  FqryExecTrace = std::make_unique<db::Query>();
  FqryObject = std::make_unique<db::Query>(FdbsMain.get());
  FqrySQL1 = std::make_unique<db::Query>(FdbsMain.get());
  FqrySQL2 = std::make_unique<db::Query>(FdbsMain.get());
  FqryKeepAlive = std::make_unique<db::Query>(FdbsMain.get());
  FqryCodeAssist = std::make_unique<db::Query>(FdbsMain.get());
  InitDBControls();

  const QString authMode = Mode == 1   ? QStringLiteral("SysDBA")
                           : Mode == 2 ? QStringLiteral("SysOper")
                                       : QStringLiteral("Normal");
  const bool passCharSet = OCIVersion >= 902000000;
  db::ConnectionParams& p = FdbsMain->params();
  p.add(QStringLiteral("User_Name=") + UserID);
  p.add(QStringLiteral("Password=") + Password);
  p.add(QStringLiteral("Database=") + SID);
  p.add(QStringLiteral("AuthMode=") + authMode);
  p.add(QStringLiteral("OSAuthent=No"));
  if (passCharSet) p.add(QStringLiteral("CharacterSet=") + i_sCharSet);
  p.add(QStringLiteral("MetadefSchema=") + UserID);
  p.add(QStringLiteral("MonitorBy=Custom"));
  if (p_nAcsPoint == 1) {
    FdbsMain->setAutoReconnect(true);
    FdbsBG->setAutoReconnect(true);
    FdbsTrace->setAutoReconnect(true);
  }
  FdbsMain->setOnRestored([](db::Connection&) {
    if (!kxOption.UpdateToCommit)
      ui::guarded([] {
        AppMessageBox(QStringLiteral("Amazon RDSへの接続が切断され再接続されました。\r\n"
                                     "[オプション]-[データ]-[データ編集時に自動的に COMMIT する]を\r\n"
                                     "有効にするのを推奨します。"),
                      ui::MB_OK | ui::MB_ICONWARNING);
      });
  });

  FdbsMain->open();  // a failure leaves the constructor; nothing is registered yet

  for (db::Connection* c : {FdbsBG.get(), FdbsTrace.get()}) {
    db::ConnectionParams& q = c->params();
    q.add(QStringLiteral("User_Name=") + UserID);
    q.add(QStringLiteral("Password=") + Password);
    q.add(QStringLiteral("Database=") + SID);
    if (c == FdbsBG.get()) {
      q.add(QStringLiteral("AuthMode=Default"));
      q.setValue(QStringLiteral("AuthMode"), p.value(QStringLiteral("AuthMode")));
    } else {
      q.add(QStringLiteral("AuthMode=SysDBA"));
    }
    q.add(QStringLiteral("OSAuthent=No"));
    if (passCharSet) q.add(QStringLiteral("CharacterSet=") + i_sCharSet);
  }
  FqryExecTrace->setConnection(FdbsTrace.get());

  G_sCharSet = i_sCharSet;
  G_nAcsPoint = p_nAcsPoint;
  probeServer();

  FpnlHeader->setAutoFillBackground(true);
  {
    quint32 rgb = 0;
    if (ColorToRGB(i_colorIndex, &rgb)) {
      QPalette pal = FpnlHeader->palette();
      pal.setColor(QPalette::Window, QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
      FpnlHeader->setPalette(pal);
    }
  }
  registerConnection(i_colorIndex);

  // Tree order, user filter, tree.
  (kxOption.TreeSort == 1 ? FbtnTree2 : FbtnTree1)->setChecked(true);
  Disp = 0;
  {
    TkxRegistry reg;
    if (reg.OpenKeyReadOnly(ObjectTreeKey())) Disp = reg.GetInteger(QStringLiteral("Disp"), 0);
  }
  if (Disp < 0 || Disp > 2) Disp = 0;
  FcmbTree->setCurrentIndex(Disp);
  ShowTree();
  FbtnLevel0->setChecked(kxOption.ShowLevel0);
  FbtnLevel1->setChecked(kxOption.ShowLevel1);
  LoadLayout();
  if (m) SetListStyle(m->ListStyleDetails());
  FpnlFind->setVisible(kxOption.Find);
  FlstObject->setSelectionBehavior(kxOption.RowSelect ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
  FbtnShowFragment->setChecked(kxOption.ShowFragment);
  try {
    QStringList history;
    LoadWhereHistory(QStringLiteral("%"), QStringLiteral("%"), history);
    FcmbFind->addItems(history);
    FcmbFind->setCurrentIndex(-1);
  } catch (const std::exception&) {
  }
  createTaskButton();
  if (m) m->ShowWorkSpace(nullptr);
  instanceList().append(this);
  SetCommandList();
  SetReportList();
  SetShortCut();
  SetOptionKeepAlive();
  // The list of the node selected after logon is shown at once; a
  // dictionary error here must not undo the logon.
  try {
    ShowObject(false);
  } catch (const db::EDbError&) {
  }
}

TfrmObject::~TfrmObject() {
  instanceList().removeAll(this);
  if (FtmrConnect) FtmrConnect->stop();
  if (!FClosed) {
    // Destroyed without a close (the main window going away): give the
    // session and the registry entries back, leave the main window alone.
    FClosed = true;
    for (db::Connection* c : {FdbsMain.get(), FdbsBG.get(), FdbsTrace.get()})
      if (c) {
        try {
          c->close();
        } catch (...) {
        }
      }
    if (FRegistered && ConectionMgr) {
      ConectionMgr->L_prcRemoveHandle(WindowKey(this));
      ConectionMgr->L_prcRemoveConnection(FMYSID);
    }
  }
}

QString TfrmObject::UserName() const { return FdbsMain->params().value(QStringLiteral("User_Name")); }
QString TfrmObject::DatabaseName() const { return FdbsMain->params().value(QStringLiteral("Database")); }
QString TfrmObject::Instance() const { return FdbsMain->params().value(QStringLiteral("Instance")); }
QString TfrmObject::ObjectTreeKey() const {
  return kProductKey + QStringLiteral("\\OBJECTTREE\\") + DatabaseName();
}

void TfrmObject::InitDBControls() {
  for (db::Query* q : {FqryExec.get(), FqryExecBG.get(), FqryExecTrace.get(), FqryObject.get(),
                       FqrySQL1.get(), FqrySQL2.get(), FqryKeepAlive.get(), FqryCodeAssist.get()})
    q->setExpansion(false);
}

void TfrmObject::probeServer() {
  db::ConnectionParams& p = FdbsMain->params();
  try {
    db::Query& q = OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
    if (!q.eof()) p.add(QStringLiteral("Instance=") + q.field(0).asString());
    q.close();
  } catch (const db::EDbError&) {
  }

  if (ForcedServerVersion > 0) {
    FDBVer = FDBVerEx = ForcedServerVersion;
  } else {
    FDBVer = FDBVerEx = 0;
    try {
      db::Query& q = OpenSQL(QStringLiteral(
          "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
      QString text = q.eof() || q.field(0).isNull() ? QString() : q.field(0).asString();
      bool ok = false;
      const int major = text.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
      if (ok && major >= 18) {
        db::Query& f = OpenSQL(QStringLiteral("SELECT MAX(VERSION_FULL) FROM PRODUCT_COMPONENT_VERSION "
                                              "WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
        text = f.eof() || f.field(0).isNull() ? QString() : f.field(0).asString();
      }
      qryExec().close();
      ParseServerVersion(text, &FDBVer, &FDBVerEx);
    } catch (const db::EDbError&) {
      FDBVer = FDBVerEx = 0;
    }
  }

  FDBAMODE = false;
  try {
    db::Query& q = OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
    FDBAMODE = !q.eof() && q.field(0).asString().trimmed() >= QLatin1String("1");
    q.close();
  } catch (const db::EDbError&) {
  }

  FMYSID = 0;
  try {
    db::Query& q = OpenSQL(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') USER_ID FROM DUAL"));
    if (!q.eof()) FMYSID = q.field(0).asString().trimmed().toInt();
    q.close();
  } catch (const db::EDbError&) {
  }

  if (kxOption.NLSDateFormat == 1 || kxOption.NLSDateFormat == 2) {
    const QString fmt = kxOption.NLSDateFormat == 1 ? kxOption.DateFormat + QLatin1Char(' ') + kxOption.TimeOracle
                                                    : kxOption.DateFormat;
    try {
      ExecuteSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = ") + QuoteLiteral(fmt));
    } catch (const db::EDbError&) {
    }
  }

  QString serverUser;
  try {
    serverUser = GetMyUserName();
  } catch (const db::EDbError&) {
  }
  if (p.value(QStringLiteral("User_Name")).isEmpty()) p.setValue(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
  if (!serverUser.isEmpty() && serverUser != p.value(QStringLiteral("User_Name"))) {
    p.setValue(QStringLiteral("User_Name"), serverUser);
  }
  FUser = p.value(QStringLiteral("User_Name"));

  if ((FDBVer < 90000 || FDBVer >= 110000) && p.value(QStringLiteral("CharacterSet")) != QLatin1String("UTF8"))
    FdbsMain->setMapHugeMemoToWideMemo(true);

  G_wDBType = dbtNomal;
  if (FDBVerEx >= 12000000) {
    try {
      FqrySQL1->close();
      FqrySQL1->setSQL(QStringLiteral(
          "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"));
      FqrySQL1->open();
      if (!FqrySQL1->eof() && FqrySQL1->field(0).asString() == QLatin1String("YES"))
        G_wDBType = FqrySQL1->field(1).asString().isEmpty() ? dbtCDB : dbtPDB;
      FqrySQL1->close();
    } catch (const db::EDbError&) {
      FqrySQL1->close();
    }
  }
}

void TfrmObject::registerConnection(quint32 color) {
  if (ConectionMgr) {
    try {
      ConectionMgr->L_fncAddConnection(FUser, DatabaseName(), color, FMYSID);
      ConectionMgr->L_prcAddHandle(WindowKey(this), FMYSID);
    } catch (const std::invalid_argument&) {
    }
  }
  FRegistered = true;
  if (TfrmMain* m = frmMain()) {
    m->AddChildWindow(this);
    m->AddConnection(this);
    m->SelectConnection(this);
    m->cmbDBNameChange();
    m->BroadcastDBChange();
  } else {
    show();
  }
}

void TfrmObject::createTaskButton() {
  TfrmMain* m = frmMain();
  if (!m || !m->tolTask()) return;
  FTaskButton = new QToolButton();
  QString caption = FUser + QStringLiteral("@") + DatabaseName();
  if (caption.size() > 12) caption = caption.left(10) + QStringLiteral("…");
  FTaskButton->setText(caption);
  FTaskButton->setIcon(app::MainImage(94));
  FTaskButton->setToolTip(windowTitle());
  FTaskButton->setProperty("Tag", WindowKey(this));
  FTaskButton->setCheckable(true);
  FTaskButton->setAutoExclusive(true);
  FTaskButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FTaskButton->setChecked(true);
  connect(FTaskButton, &QToolButton::clicked, this, [this] {
    if (TfrmMain* mm = frmMain())
      for (QMdiSubWindow* s : mm->MdiArea()->subWindowList())
        if (s->widget() == this) {
          if (s->isMinimized()) s->showNormal();
          mm->MdiArea()->setActiveSubWindow(s);
        }
  });
  m->tolTask()->addWidget(FTaskButton);
}

void TfrmObject::LoadLayout() {
  TkxRegistry reg;
  if (!reg.OpenKey(kObjectGuiKey, true)) return;
  QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  TfrmMain* m = frmMain();
  const bool only = m && m->MdiArea()->subWindowList().size() == 1;
  int state = 0;
  if (only) {
    state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    if (state == 1) state = 0;  // a minimised window opens normal
    if (sub && state == 2) sub->showMaximized();
  }
  if (state == 0 && sub) {
    // The first time, a size that shows the tree and several columns of the
    // list, within the frame.
    const QSize area = m ? m->MdiArea()->viewport()->size() : QSize(1024, 700);
    const int defW = std::max(std::min(area.width() * 3 / 4, 960), std::min(area.width(), 760));
    const int defH = std::max(std::min(area.height() * 3 / 4, 640), std::min(area.height(), 480));
    const int w = reg.GetInteger(QStringLiteral("Width"), defW);
    const int h = reg.GetInteger(QStringLiteral("Height"), defH);
    sub->resize(w, h);
  }
  const int tree = reg.GetInteger(QStringLiteral("TreeWidth"), FlstTree->parentWidget()->width());
  QList<int> sizes = FSplitter->sizes();
  if (sizes.size() == 2) {
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::max(tree, 30);
    sizes[1] = std::max(total - sizes[0], 30);
    FSplitter->setSizes(sizes);
  }
}

void TfrmObject::SaveLayout() {
  TkxRegistry reg;
  if (!reg.OpenKey(kObjectGuiKey, true)) return;
  QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // The frame shows only the window in front maximised and the others normal
  // behind it; while any child is maximised, this one is as well.
  bool maximised = sub && sub->isMaximized();
  if (sub && !maximised && !sub->isMinimized() && sub->mdiArea())
    for (QMdiSubWindow* s : sub->mdiArea()->subWindowList())
      if (s->isMaximized()) maximised = true;
  const int state = maximised ? 2 : sub && sub->isMinimized() ? 1 : 0;
  reg.WriteInteger(QStringLiteral("WindowState"), state);
  if (state == 0 && sub) {
    reg.WriteInteger(QStringLiteral("Width"), sub->width());
    reg.WriteInteger(QStringLiteral("Height"), sub->height());
  }
  reg.WriteInteger(QStringLiteral("TreeWidth"), FSplitter->sizes().value(0));
}

void TfrmObject::saveColumnWidths() {
  if (FlstObject->ColumnCount() == 0 || FViewType.isEmpty()) return;
  TkxRegistry reg;
  if (!reg.OpenKey(kObjectGuiKey, true)) return;
  for (int i = 0; i < FlstObject->ColumnCount(); ++i)
    reg.WriteInteger(FViewType + QString::number(i), FlstObject->columnWidth(i));
}

bool TfrmObject::FormCloseQuery() {
  TfrmMain* m = frmMain();
  if (!m) return true;
  const QList<QWidget*> children = m->ChildWindows();
  for (int i = children.size() - 1; i >= 0; --i) {
    auto* f = qobject_cast<TkxForm*>(children[i]);
    if (f && f->OwnerLink() == this && !f->CloseQuery()) return false;
  }
  return true;
}

void TfrmObject::FormClose() {
  if (FClosed) return;
  FClosed = true;
  if (FtmrConnect) FtmrConnect->stop();
  CopiedObjects().clear();
  TfrmMain* m = frmMain();
  if (m) {
    m->SetStatusText(2, QString());
    m->ShowWorkSpace(this);
  }
  if (FRegistered) {
    SaveLayout();
    saveColumnWidths();
    TkxRegistry reg;
    if (reg.OpenKey(ObjectTreeKey(), true)) reg.WriteInteger(QStringLiteral("Disp"), Disp);
  }
  for (db::Query* q : {FqryExec.get(), FqryExecBG.get(), FqryExecTrace.get(), FqryObject.get(),
                       FqrySQL1.get(), FqrySQL2.get(), FqryKeepAlive.get(), FqryCodeAssist.get()})
    if (q) q->close();
  for (db::Connection* c : {FdbsMain.get(), FdbsBG.get(), FdbsTrace.get()})
    if (c) c->close();
  if (FRegistered) {
    if (ConectionMgr) {
      ConectionMgr->L_prcRemoveHandle(WindowKey(this));
      ConectionMgr->L_prcRemoveConnection(FMYSID);
    }
    if (m) {
      m->RemoveConnection(this);
      m->cmbDBNameChange();
      // Editors of this connection go with it.
      for (QWidget* w : m->ChildWindows()) {
        auto* f = qobject_cast<TkxForm*>(w);
        if (f && f->OwnerLink() == this) {
          if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget())) sub->deleteLater();
          else f->deleteLater();
        }
      }
      m->BroadcastDBChange();
    }
  }
  if (FTaskButton) {
    FTaskButton->deleteLater();
    FTaskButton = nullptr;
  }
}

void TfrmObject::closeEvent(QCloseEvent* e) {
  if (!FClosed && !FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TfrmObject::FormActivate() {
  TfrmMain* m = frmMain();
  if (!m) return;
  m->SelectConnection(this);
  if (FTaskButton) FTaskButton->setChecked(true);
  m->prcfObjectFrontShow(this);
}

bool TfrmObject::event(QEvent* e) {
  if (e->type() == ui::WM_RELOAD) {
    ui::guarded([this] { ShowObject(false); });
    return true;
  }
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

void TfrmObject::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowTitleChange && FTaskButton) FTaskButton->setText(windowTitle());
  QWidget::changeEvent(e);
}

// --- IObjectListWindow: the list ----------------------------------------------

QWidget* TfrmObject::ObjectListWidget() { return FlstObject; }
int TfrmObject::ObjectCount() const { return FlstObject->RowCount(); }
int TfrmObject::SelectedObjectCount() const { return FlstObject->SelectedCount(); }

QList<ObjectListItem> TfrmObject::SelectedObjects() const {
  QList<ObjectListItem> out;
  for (int row : FlstObject->SelectedRows()) out << FlstObject->RowObject(row);
  return out;
}

void TfrmObject::SetListStyle(bool details) {
  FlstObject->setHeaderHidden(!details);
}

void TfrmObject::NewObject(int objectType) {
  OpenObject(objectType, FUser, QString(), omDefine, false, 0);
}

}  // namespace kx
