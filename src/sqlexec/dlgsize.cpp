#include "sqlexec/dlgsize.h"

#include <QWidget>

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

}  // namespace kx
