#include "app/images.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace kx::app {

namespace {
// A drawn stand-in for an image without a picture in the resources: a
// coloured tile, distinct per index, so that lists and buttons stay readable.
QIcon drawn(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = QColor::fromHsv((index * 47) % 360, 140, 200);
  p.setBrush(c);
  p.setPen(c.darker(150));
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(8);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(index % 100));
  return QIcon(pm);
}
}  // namespace

QIcon MainImage(int index) {
  static QHash<int, QIcon> cache;
  if (index < 0) return QIcon();
  auto it = cache.find(index);
  if (it != cache.end()) return *it;
  const QString path = QStringLiteral(":/images/main/%1.png").arg(index);
  QIcon icon = QFile::exists(path) ? QIcon(path) : drawn(index);
  cache.insert(index, icon);
  return icon;
}

}  // namespace kx::app
