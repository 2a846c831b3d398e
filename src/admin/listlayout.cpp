#include "admin/listlayout.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "app/images.h"
#include "common/kxreg.h"

namespace kx::admin {

namespace {
QString layoutKey(const QString& guiKey) { return kProductKey + QStringLiteral("\\GUI\\") + guiKey; }
}  // namespace

void LoadListLayout(QWidget* w, const QString& guiKey) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(guiKey), true)) return;
  if (!w->isMaximized() && !w->isMinimized())
    w->resize(r.GetInteger(QStringLiteral("Width"), w->width()), r.GetInteger(QStringLiteral("Height"), w->height()));
  r.CloseKey();
}

void SaveListLayout(const QWidget* w, const QString& guiKey) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(guiKey), true)) return;
  if (!w->isMaximized() && !w->isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), w->width());
    r.WriteInteger(QStringLiteral("Height"), w->height());
  }
  r.CloseKey();
}

QAction* MakeListAction(QObject* owner, const char* name, const QString& caption, const QString& hint, int image) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(QLatin1String(name));
  if (!hint.isEmpty()) {
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
  if (image >= 0) a->setIcon(app::ActionImage(image));
  return a;
}

void WidenToolButtons(QToolBar* bar, int minWidth) {
  for (QAction* a : bar->actions())
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setMinimumWidth(minWidth);
}

}  // namespace kx::admin
