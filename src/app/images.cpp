#include "app/images.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace kx::app {

namespace {
// Short marks of the images the tool bars and lists show most.
QString glyph(int index) {
  static const QHash<int, QString> g = {
      {1, "DB"},  {3, "人"},  {5, "セ"},  {6, "鍵"},  {7, "出"},  {8, "入"},  {9, "ロ"},
      {10, "S"},  {11, "ス"}, {12, "列"}, {13, "接"}, {14, "切"}, {15, "C"},  {16, "R"},
      {17, "開"}, {18, "出"}, {19, "↶"},  {20, "切"}, {21, "写"}, {22, "貼"}, {23, "検"},
      {24, "全"}, {25, "重"}, {26, "上"}, {27, "左"}, {28, "実"}, {41, "削"}, {45, "表"},
      {46, "索"}, {47, "ビ"}, {48, "JS"}, {49, "JC"}, {50, "JR"}, {51, "Pr"}, {52, "Fn"},
      {53, "Pk"}, {54, "Pb"}, {55, "Ty"}, {56, "Tb"}, {57, "ト"}, {58, "順"}, {59, "ク"},
      {60, "シ"}, {61, "MV"}, {62, "ML"}, {63, "RG"}, {64, "@"},  {65, "Li"}, {66, "制"},
      {67, "プ"}, {68, "ロ"}, {69, "領"}, {70, "RB"}, {72, "D"},  {87, "コ"}, {91, "権"},
      {92, "参"}, {94, "一"}, {98, "印"}, {105, "捕"}, {106, "表"}, {107, "性"}, {111, "ご"},
      {116, "SP"}, {118, "!"}, {119, "比"}, {120, "ア"}, {124, "出"}, {125, "入"}, {126, "C"},
      {131, "IM"}, {150, "設"}, {142, "エ"}, {157, "テ"}, {160, "ジ"}, {176, "監"}};
  return g.value(index, QString::number(index % 100));
}

// A drawn stand-in for an image without a picture in the resources: a
// coloured tile, distinct per index, so that lists and buttons stay readable.
QIcon drawn(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = QColor::fromHsv((index * 47) % 360, 150, 165);
  p.setBrush(c);
  p.setPen(c.darker(150));
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  const QString text = glyph(index);
  f.setPixelSize(text.size() > 1 && text[0].unicode() < 128 ? 8 : 11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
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
