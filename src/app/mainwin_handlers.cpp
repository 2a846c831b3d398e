// Execute handlers of the main window's commands and menu items.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/apphooks.h"
#include "app/editorlink.h"
#include "app/kxinfo.h"
#include "app/mainwin_p.h"
#include "app/objectlink.h"
#include "app/workspacepane.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

int warn(const QString& text) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = ui::MB_OK | ui::MB_ICONWARNING;
  return ui::show(r);
}

void tile(QMdiArea* mdi, bool vertical) {
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* s : mdi->subWindowList())
    if (!s->isMinimized() && s->isVisible()) subs << s;
  if (subs.isEmpty()) return;
  const QRect area = mdi->viewport()->rect();
  const int n = subs.size();
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* s = subs[i];
    if (s->isMaximized()) s->showNormal();
    if (vertical) {  // one above the other
      const int h = area.height() / n;
      s->setGeometry(0, i * h, area.width(), h);
    } else {         // side by side
      const int w = area.width() / n;
      s->setGeometry(i * w, 0, w, area.height());
    }
  }
}

}  // namespace

void TfrmMain::Private::connectHandlers() {
  auto on = [this](const char* name, std::function<void()> fn) {
    QAction* a = actions.value(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, q, [fn] { ui::guarded(fn); });
  };
  // Commands that need a connection do nothing without one.
  auto withConn = [this](const char* name, std::function<void(IObjectListWindow*)> fn) {
    QAction* a = actions.value(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, q, [this, fn] {
      ui::guarded([&] {
        if (IObjectListWindow* c = q->CurrentLink()) fn(c);
      });
    });
  };
  auto opener = [this, withConn](const char* name) {
    const QString n = QString::fromLatin1(name);
    withConn(name, [n](IObjectListWindow* c) { app::RunOpener(n, c); });
  };

  QObject::connect(cmbDBName, &QComboBox::currentIndexChanged, q,
                   [this](int) { ui::guarded([this] { q->cmbDBNameChange(); }); });

  auto commit = [this](IObjectListWindow* c, const QString& word) {
    c->ExecuteSQL(word);
    q->SetStatusText(2, QStringLiteral("現行データベース [ ") + c->UserName() + QStringLiteral(" @ ") +
                            c->DatabaseName() + QStringLiteral(" ] のトランザクションを ") + word +
                            QStringLiteral(" しました。"));
  };
  withConn("actDBCommit", [commit](IObjectListWindow* c) { commit(c, QStringLiteral("COMMIT")); });
  withConn("actDBRollback", [commit](IObjectListWindow* c) { commit(c, QStringLiteral("ROLLBACK")); });
  on("actDBLogon", [] { app::CallLogon(LogonParams{}); });
  withConn("actDBLogoff", [this](IObjectListWindow* c) {
    app::RunPerformAutoSave(c);  // Cancel: the silent abort keeps the connection open
    try {
      if (QWidget* w = c->Widget()) {
        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* s : mdi->subWindowList())
          if (s->widget() == w) sub = s;
        if (sub) {
          mdi->setActiveSubWindow(sub);
          sub->close();
        } else {
          w->show();
          w->close();
        }
      }
    } catch (...) {
    }
  });
  on("actFileExit", [this] { q->close(); });

  withConn("actViewSQL", [this](IObjectListWindow* c) {
    if (QToolBar* b = bar("pnlDB")) b->setFocus();
    app::RunOpener(QStringLiteral("actViewSQL"), c);
  });
  opener("actViewScript");
  withConn("actViewField", [](IObjectListWindow* c) {
    QString owner = c->UserName();
    QString table;
    QWidget* f = QApplication::focusWidget();
    // A program editor's selection "OWNER.TABLE" or "TABLE".
    if (auto* ed = f ? dynamic_cast<IEditorCommands*>(f) : nullptr) {
      const QString sel = ed->SelText().toUpper();
      const int dot = sel.indexOf(QLatin1Char('.'));
      if (dot >= 0) {
        owner = sel.left(dot);
        table = sel.mid(dot + 1);
      } else {
        table = sel;
      }
    }
    app::RunFieldWindow(c, owner, table);
  });
  opener("actViewTemplate");
  opener("actViewComp");
  opener("actViewSQLCatch");
  opener("actViewSQLCRUD");
  opener("actViewSQLMonitor");
  for (const char* n : {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminJob",
                        "actAdminDatabase", "actAdminCDB", "actAdminInMemory", "actAdminPerform",
                        "actAdminDustBox", "actAdminExport", "actAdminImport", "actAdminLoad",
                        "actAdminStatsPack", "actToolIndexAdviser", "actToolDBTest"})
    opener(n);
  for (const char* n : {"actAdminExportdp", "actAdminImportdp"}) {
    const QString name = QString::fromLatin1(n);
    withConn(n, [name](IObjectListWindow* c) {
      if (!app::HasOpener(name)) return;  // no window to open: nothing to check
      if (!c->chkDirObjGrant()) {
        warn(QStringLiteral("権限不足により機能を利用できません。"));
        Abort();
      }
      app::RunOpener(name, c);
    });
  }
  on("actToolCommandSetup", [this] {
    if (app::RunOpener(QStringLiteral("actToolCommandSetup"), q->CurrentLink())) q->SetCommandList();
  });
  on("actToolReportSetup", [this] {
    if (app::RunOpener(QStringLiteral("actToolReportSetup"), q->CurrentLink())) q->SetReportList();
  });
  for (const char* n : {"actToolOption", "actToolEditorOption", "actToolScriptOption", "actHelp",
                        "actHelpSupport"}) {
    const QString name = QString::fromLatin1(n);
    on(n, [this, name] { app::RunOpener(name, q->CurrentLink()); });
  }
  on("actHelpAbout", [] {
    ui::ModalRequest r;
    r.kind = ui::ModalRequest::Kind::MessageBox;
    r.caption = QStringLiteral("バージョン情報");
    r.text = ui::applicationTitle() + QStringLiteral("\nVersion 21.0 (Linux)");
    r.flags = ui::MB_OK | ui::MB_ICONINFORMATION;
    ui::show(r);
  });
  on("actHelpHomePageTop", [] {
    const QString url = app::HomePageAddress();
    if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
  });
  on("actHelpHomePageFAQ", [] {
    const QString url = app::FaqPageAddress();
    if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
  });

  on("actWindowCascade", [this] { mdi->cascadeSubWindows(); });
  on("actWindowTileH", [this] { tile(mdi, true); });
  on("actWindowTileV", [this] { tile(mdi, false); });
  on("actWindowMinimizeAll", [this] {
    const QList<QMdiSubWindow*> subs = mdi->subWindowList();
    for (int i = subs.size() - 1; i >= 0; --i) subs[i]->showMinimized();
  });
  on("actWindowArrange", [this] {
    // Minimised children in a row along the bottom edge.
    int x = 0;
    const int bottom = mdi->viewport()->height();
    for (QMdiSubWindow* s : mdi->subWindowList()) {
      if (!s->isMinimized()) continue;
      s->move(x, bottom - s->height());
      x += s->width();
    }
  });
  on("actWindowClose", [this] {
    if (QMdiSubWindow* s = mdi->activeSubWindow()) s->close();
  });
  QObject::connect(mnuCloseWindow, &QAction::triggered, q, [this] {
    ui::guarded([this] {
      if (QMdiSubWindow* s = mdi->activeSubWindow()) s->close();
    });
  });

  // New-object buttons.
  for (QAction* b : newButtonOrder) {
    QObject::connect(b, &QAction::triggered, q, [this, b] {
      IObjectListWindow* c = q->CurrentLink();
      if (!c) return;
      try {
        c->NewObject(b->data().toInt());
      } catch (...) {
      }
    });
  }

  // View menu.
  QObject::connect(mnuDisplay, &QMenu::aboutToShow, q, [this] { mnuDisplayClick(); });
  for (QAction* a : toolBarItems)
    QObject::connect(a, &QAction::triggered, q, [this, a] { ui::guarded([&] { mnuToolClick(a); }); });
  QObject::connect(mnuWorkSpace, &QAction::triggered, q,
                   [this](bool on) { ui::guarded([&] { setWorkSpaceVisible(on); }); });
  QObject::connect(mnuTaskBar, &QAction::triggered, q,
                   [this](bool on) { ui::guarded([&] { setTaskBarVisible(on); }); });
  QObject::connect(mnuStsbar, &QAction::triggered, q,
                   [this](bool on) { ui::guarded([&] { setStatusBarVisible(on); }); });
  auto listStyle = [this](bool details) {
    for (IObjectListWindow* l : q->ObjectWindows()) l->SetListStyle(details);
  };
  QObject::connect(mnuDispList, &QAction::triggered, q, [listStyle] { ui::guarded([&] { listStyle(false); }); });
  QObject::connect(mnuDispReport, &QAction::triggered, q, [listStyle] { ui::guarded([&] { listStyle(true); }); });
  QObject::connect(mnuReload, &QAction::triggered, q, [this] { ui::guarded([this] { q->mnuReloadClick(); }); });

  QObject::connect(mnuNewFeatures, &QAction::triggered, q,
                   [this] { ui::guarded([this] { app::RunOpener(QStringLiteral("mnuNewFeatures"), q->CurrentLink()); }); });
  QObject::connect(mnuKxInfo, &QAction::triggered, q, [this] { ui::guarded([this] { app::OpenInfoPage(q); }); });

  // Window list below the window commands.
  QObject::connect(mnuWindow, &QMenu::aboutToShow, q, [this] {
    for (QAction* a : windowListItems) delete a;
    windowListItems.clear();
    const QList<QMdiSubWindow*> subs = mdi->subWindowList();
    if (subs.isEmpty()) return;
    windowListItems << mnuWindow->addSeparator();
    int i = 1;
    for (QMdiSubWindow* s : subs) {
      QAction* a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(i++).arg(s->windowTitle()));
      a->setCheckable(true);
      a->setChecked(s == mdi->activeSubWindow());
      QObject::connect(a, &QAction::triggered, q, [this, s] { mdi->setActiveSubWindow(s); });
      windowListItems << a;
    }
  });

  // Task bar popup.
  tolTask->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tolTask, &QWidget::customContextMenuRequested, q, [this](const QPoint& pos) {
    if (auto* b = qobject_cast<QToolButton*>(tolTask->childAt(pos))) b->click();
    popTask->popup(tolTask->mapToGlobal(pos));
  });

  // Workspace placement from its popup.
  QObject::connect(lstWorkSpace, &TkxWorkSpacePane::alignRequested, q,
                   [this](int side) { ui::guarded([&] { placeWorkSpace(side); }); });
}

void TfrmMain::Private::mnuDisplayClick() {
  const bool any = q->ConnectionCount() > 0;
  mnuDispList->setEnabled(any);
  mnuDispReport->setEnabled(any);
  mnuReload->setEnabled(any);
  const struct {
    int tag;
    const char* bar;
  } map[] = {{1, "pnlDB"}, {2, "pnlEdit"}, {3, "pnlTool"}, {4, "pnlAdmin"}, {5, "pnlNewObj"}, {7, "pnlTool2"}};
  for (const auto& m : map) toolBarItems.value(m.tag)->setChecked(!bar(m.bar)->isHidden());
  mnuWorkSpace->setChecked(!lstWorkSpace->isHidden());
  mnuTaskBar->setChecked(!scrTask->isHidden());
  mnuStsbar->setChecked(!stsMain->isHidden());
}

void TfrmMain::Private::mnuToolClick(QAction* item) {
  const int tag = item->data().toInt();
  if (tag == 6) {
    item->setChecked(false);
    ui::ModalRequest r;
    r.kind = ui::ModalRequest::Kind::MessageBox;
    r.caption = ui::applicationTitle();
    r.text = QStringLiteral("ツールバーの位置を初期化します。よろしいですか？");
    r.flags = ui::MB_YESNO | ui::MB_ICONINFORMATION;
    if (ui::show(r) == ui::IDYES) ResetToolbarLayout();
    return;
  }
  const char* name = nullptr;
  switch (tag) {
    case 1: name = "pnlDB"; break;
    case 2: name = "pnlEdit"; break;
    case 3: name = "pnlTool"; break;
    case 4: name = "pnlAdmin"; break;
    case 5: name = "pnlNewObj"; break;
    case 7: name = "pnlTool2"; break;
    default: return;
  }
  bar(name)->setVisible(item->isChecked());
}

}  // namespace kx
