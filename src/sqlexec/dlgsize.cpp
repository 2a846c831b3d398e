#include "sqlexec/dlgsize.h"

#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "app/images.h"
#include "common/objtypes.h"
#include "platform/ui/kxui.h"

#include "common/kxcommondata.h"
#include "common/kxreg.h"

namespace kx {

void LoadWindowSize(QWidget* w, const QString& key) {
  TkxRegistry& r = SharedRegistry();
  if (!r.KeyExists(key) || !r.OpenKey(key, false)) return;
  const int width = r.GetInteger(QStringLiteral("Width"), w->width());
  const int height = r.GetInteger(QStringLiteral("Height"), w->height());
  r.CloseKey();
  w->resize(width, height);
}

void SaveWindowPlace(const QWidget* w, const QString& key) {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(key, true)) return;
  r.WriteInteger(QStringLiteral("Left"), w->x());
  r.WriteInteger(QStringLiteral("Top"), w->y());
  r.WriteInteger(QStringLiteral("Width"), w->width());
  r.WriteInteger(QStringLiteral("Height"), w->height());
  r.CloseKey();
}

bool ReadWindowState(QWidget* w, TkxRegistry& r) {
  if (r.GetInteger(QStringLiteral("WindowState"), 0) != 2) return true;
  w->setWindowState(Qt::WindowMaximized);
  return false;
}

bool WriteWindowState(const QWidget* w, TkxRegistry& r, bool withPlace) {
  const bool maximized = w->windowState() & Qt::WindowMaximized;
  r.WriteInteger(QStringLiteral("WindowState"), maximized ? 2 : 0);
  if (maximized) return false;
  if (withPlace) {
    r.WriteInteger(QStringLiteral("Left"), w->x());
    r.WriteInteger(QStringLiteral("Top"), w->y());
  }
  r.WriteInteger(QStringLiteral("Width"), w->width());
  r.WriteInteger(QStringLiteral("Height"), w->height());
  return true;
}

QWidget* MakeSessionColorStrip(QWidget* parent, int sessionId) {
  auto* strip = new QWidget(parent);
  strip->setObjectName(QStringLiteral("pnlPersonalColor"));
  strip->setFixedWidth(12);
  if (const QColor c = SessionColor(sessionId); c.isValid()) {
    strip->setAutoFillBackground(true);
    QPalette p = strip->palette();
    p.setColor(QPalette::Window, c);
    strip->setPalette(p);
  }
  return strip;
}

ObjectKindButtons AddObjectKindButtons(QToolBar* bar, QWidget* owner, const std::function<void()>& clicked) {
  ObjectKindButtons k;
  auto toggle = [&](const char* name, int image, const QString& hint) {
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setIcon(app::MainImage(image));
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setChecked(true);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
  };
  k.Table = toggle("btnTable", otTable, QStringLiteral("テーブル表示"));
  k.View = toggle("btnView", otView, QStringLiteral("ビュー表示"));
  k.Synonym = toggle("btnSynonym", otSynonym, QStringLiteral("シノニム表示"));
  for (QToolButton* b : {k.Table, k.View, k.Synonym}) {
    QObject::connect(b, &QToolButton::clicked, owner, [k, b, clicked] {
      // at least one kind of object stays chosen
      if (!k.Table->isChecked() && !k.View->isChecked() && !k.Synonym->isChecked()) b->setChecked(true);
      ui::guarded(clicked);
    });
  }
  return k;
}

}  // namespace kx
