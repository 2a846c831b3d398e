// The main window's layout in the settings store (GUI\MAIN): window state and
// bounds, task bar, status bar, workspace pane and tool bars.
#include <QAction>
#include <QDataStream>
#include <QIODevice>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/mainwin_p.h"
#include "app/workspacepane.h"
#include "platform/registry/registry.h"

namespace kx {

namespace {
const QString kMainKey = QStringLiteral("\\Software\\Quellmark\\KXO21\\GUI\\MAIN");

int readInt(const TRegistry& r, const QString& name, int def) {
  try {
    if (r.GetDataType(name) != RegDataType::rdInteger) return def;
    return r.ReadInteger(name);
  } catch (...) {
    return def;
  }
}
bool readBool(const TRegistry& r, const QString& name, bool def) { return readInt(r, name, def ? 1 : 0) != 0; }

// A stored rectangle: four 32-bit little-endian integers. Anything else
// counts as missing.
bool readRect(const TRegistry& r, const QString& name, QRect* rect) {
  try {
    if (r.GetDataType(name) != RegDataType::rdBinary) return false;
    const QByteArray b = r.ReadBinaryData(name);
    if (b.size() != 16) return false;
    QDataStream s(b);
    s.setByteOrder(QDataStream::LittleEndian);
    qint32 l, t, rr, bb;
    s >> l >> t >> rr >> bb;
    if (rr < l || bb < t) return false;
    *rect = QRect(QPoint(l, t), QPoint(rr - 1, bb - 1));
    return true;
  } catch (...) {
    return false;
  }
}

QByteArray rectBytes(const QRect& rc) {
  QByteArray b;
  QDataStream s(&b, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s << qint32(rc.left()) << qint32(rc.top()) << qint32(rc.left() + rc.width())
    << qint32(rc.top() + rc.height());
  return b;
}
}  // namespace

void TfrmMain::Private::placeWorkSpace(int align) {
  workSpaceAlign = align;
  lstWorkSpace->setProperty("align", align);
  if (lstWorkSpace->isHidden()) return;
  if (align < 1 || align > 4) return;
  const QList<int> old = splWorkSpace->sizes();
  int paneOld = old.value(splWorkSpace->indexOf(lstWorkSpace), 0);
  // A pane just shown again has no size in the splitter yet: it takes the
  // size it had before it was hidden.
  if (paneOld <= 1) {
    const QVariant wanted = lstWorkSpace->property("wantedSize");
    paneOld = wanted.isValid() && wanted.toInt() > 1 ? wanted.toInt() : 46;
  }
  splWorkSpace->setOrientation(align <= 2 ? Qt::Vertical : Qt::Horizontal);
  const bool first = align == 1 || align == 3;
  splWorkSpace->insertWidget(first ? 0 : 1, lstWorkSpace);
  splWorkSpace->setStretchFactor(splWorkSpace->indexOf(mdi), 1);
  splWorkSpace->setStretchFactor(splWorkSpace->indexOf(lstWorkSpace), 0);
  const int total = align <= 2 ? splWorkSpace->height() : splWorkSpace->width();
  const int pane = std::max(1, std::min(paneOld, std::max(1, total - 1)));
  splWorkSpace->setSizes(first ? QList<int>{pane, total - pane} : QList<int>{total - pane, pane});
  if (!mdi->subWindowList().isEmpty()) q->ShowWorkSpace(nullptr);
}

void TfrmMain::Private::setWorkSpaceVisible(bool visible) {
  if (!visible && !lstWorkSpace->isHidden()) {
    const int size = splWorkSpace->sizes().value(splWorkSpace->indexOf(lstWorkSpace), 0);
    if (size > 1) lstWorkSpace->setProperty("wantedSize", size);
  }
  mnuWorkSpace->setChecked(visible);
  lstWorkSpace->setVisible(visible);
  if (visible) placeWorkSpace(workSpaceAlign);
}

void TfrmMain::Private::setTaskBarVisible(bool visible) {
  mnuTaskBar->setChecked(visible);
  scrTask->setVisible(visible);
}

void TfrmMain::Private::setStatusBarVisible(bool visible) {
  mnuStsbar->setChecked(visible);
  stsMain->setVisible(visible);
}

void TfrmMain::Private::LoadMainLayout() {
  TRegistry reg;
  if (!reg.KeyExists(kMainKey)) return;
  if (!reg.OpenKeyReadOnly(kMainKey)) return;
  int state = readInt(reg, QStringLiteral("WindowState"), 0);
  if (state == 1) state = 0;
  if (state == 2) {
    q->showMaximized();
  } else {
    if (q->isMaximized() || q->isMinimized()) q->showNormal();
    // Left and Top are the client area's position (what is saved), so a
    // window frame never shifts the window from one start to the next.
    const QRect g = q->geometry();
    int left = readInt(reg, QStringLiteral("Left"), g.x());
    int top = readInt(reg, QStringLiteral("Top"), g.y());
    const int width = std::max(readInt(reg, QStringLiteral("Width"), g.width()), 100);
    const int height = std::max(readInt(reg, QStringLiteral("Height"), g.height()), 100);
    const int monitors = QGuiApplication::screens().size();
    const QRect scr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    if (monitors != readInt(reg, QStringLiteral("MonitorCount"), 1)) {
      if (top < 0 || top > scr.height()) top = 0;
      if (left < 0 || left > scr.width()) left = 0;
    }
    // The top of the window (where it is grabbed) must lie on some screen;
    // otherwise it comes back on the primary screen.
    const QRect grip(QPoint(left, top), QSize(std::min(width, 120), 24));
    bool reachable = false;
    for (QScreen* s : QGuiApplication::screens())
      if (s->availableGeometry().intersects(grip)) reachable = true;
    q->setGeometry(left, top, width, height);
    // The frame, title bar included, goes to the primary screen's corner.
    if (!reachable && QGuiApplication::primaryScreen())
      q->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
  }

  const bool ws = readBool(reg, QStringLiteral("WorkSpace"), true);
  lstWorkSpace->setVisible(ws);
  mnuWorkSpace->setChecked(ws);
  lstWorkSpace->SetViewStyle(readInt(reg, QStringLiteral("WorkSpaceStyle"), 0));
  const int align = readInt(reg, QStringLiteral("WorkSpaceAlign"), 2);
  workSpaceAlign = align;
  lstWorkSpace->setProperty("align", align);

  setTaskBarVisible(readBool(reg, QStringLiteral("TaskBar"), true));
  setStatusBarVisible(readBool(reg, QStringLiteral("StatusBar"), true));

  if (ws && align >= 1 && align <= 4) {
    placeWorkSpace(align);
    if (q->layout()) q->layout()->activate();
    q->centralWidget()->layout()->activate();
    const bool vertical = align <= 2;
    const int client = vertical ? q->centralWidget()->height() : q->centralWidget()->width();
    const int cur = vertical ? lstWorkSpace->height() : lstWorkSpace->width();
    int size = readInt(reg, QStringLiteral("WorkSpaceSize"), cur);
    if (size < 1) size = 1;
    size = std::min(size, client / 2);
    const int total = vertical ? splWorkSpace->height() : splWorkSpace->width();
    const bool first = align == 1 || align == 3;
    splWorkSpace->setSizes(first ? QList<int>{size, std::max(0, total - size)}
                                 : QList<int>{std::max(0, total - size), size});
    lstWorkSpace->setProperty("wantedSize", size);
  }

  // Docking arrangement and floating bars, then each bar's own values.
  try {
    if (reg.GetDataType(QStringLiteral("ToolbarState")) == RegDataType::rdBinary)
      q->restoreState(reg.ReadBinaryData(QStringLiteral("ToolbarState")));
  } catch (...) {
  }
  for (MainBar& b : bars) {
    const QString n = QString::fromLatin1(b.name);
    QRect rc;
    const bool haveRect = readRect(reg, n + QStringLiteral("Rect"), &rc);
    const bool fl = readBool(reg, n + QStringLiteral("Float"), false);
    if (fl && b.bar->isFloating() && haveRect) b.bar->window()->move(rc.topLeft());
    b.bar->setVisible(readBool(reg, n + QStringLiteral("Visible"), true));
  }
  reg.CloseKey();
}

void TfrmMain::Private::SaveMainLayout() {
  TRegistry reg;
  if (!reg.OpenKey(kMainKey, true)) return;
  const int state = q->isMinimized() ? 1 : q->isMaximized() ? 2 : 0;
  reg.WriteInteger(QStringLiteral("WindowState"), state);
  if (state == 0) {
    const QRect g = q->geometry();
    reg.WriteInteger(QStringLiteral("Left"), g.x());
    reg.WriteInteger(QStringLiteral("Top"), g.y());
    reg.WriteInteger(QStringLiteral("Width"), g.width());
    reg.WriteInteger(QStringLiteral("Height"), g.height());
  }
  reg.WriteBool(QStringLiteral("TaskBar"), !scrTask->isHidden());
  reg.WriteBool(QStringLiteral("StatusBar"), !stsMain->isHidden());
  reg.WriteBool(QStringLiteral("WorkSpace"), !lstWorkSpace->isHidden());
  reg.WriteInteger(QStringLiteral("WorkSpaceStyle"), lstWorkSpace->ViewStyleValue());
  reg.WriteInteger(QStringLiteral("WorkSpaceAlign"), workSpaceAlign);
  if (workSpaceAlign >= 1 && workSpaceAlign <= 4) {
    const int idx = splWorkSpace->indexOf(lstWorkSpace);
    int size = splWorkSpace->sizes().value(idx, 0);
    if (lstWorkSpace->isHidden() || size <= 1)
      size = lstWorkSpace->property("wantedSize").isValid() ? lstWorkSpace->property("wantedSize").toInt()
                                                             : (workSpaceAlign <= 2 ? lstWorkSpace->height()
                                                                                    : lstWorkSpace->width());
    reg.WriteInteger(QStringLiteral("WorkSpaceSize"), size);
  }
  for (const char* name : {"pnlDB", "pnlEdit", "pnlTool", "pnlTool2", "pnlAdmin", "pnlNewObj"}) {
    QToolBar* b = bar(name);
    const QString n = QString::fromLatin1(name);
    QRect rc = b->geometry();
    if (b->isFloating()) rc.moveTopLeft(b->window()->pos());
    reg.WriteBinaryData(n + QStringLiteral("Rect"), rectBytes(rc));
    reg.WriteBool(n + QStringLiteral("Visible"), !b->isHidden());
    reg.WriteBool(n + QStringLiteral("Float"), b->isFloating());
  }
  reg.WriteBinaryData(QStringLiteral("ToolbarState"), q->saveState());
  reg.WriteInteger(QStringLiteral("MonitorCount"), QGuiApplication::screens().size());
  reg.CloseKey();
}

void TfrmMain::Private::ResetToolbarLayout() {
  for (MainBar& b : bars) q->removeToolBar(b.bar);
  q->addToolBar(Qt::TopToolBarArea, bar("pnlDB"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlEdit"));
  q->addToolBarBreak(Qt::TopToolBarArea);
  q->addToolBar(Qt::TopToolBarArea, bar("pnlTool"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlAdmin"));
  q->addToolBar(Qt::TopToolBarArea, bar("pnlTool2"));
  q->addToolBarBreak(Qt::TopToolBarArea);
  q->addToolBar(Qt::TopToolBarArea, bar("pnlNewObj"));
  for (MainBar& b : bars) b.bar->show();
}

}  // namespace kx
