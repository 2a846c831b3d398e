#include "app/images.h"

#include <QFile>
#include <QFileInfo>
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
  // Images without a mark of their own get a neutral dot, never a number.
  return g.value(index, QStringLiteral("•"));
}

// Icons of the desktop's freedesktop theme for the command images.
QString themeName(int index) {
  static const QHash<int, QString> names = {
      {1, "server-database"},      {3, "user-identity"},          {5, "system-users"},
      {6, "object-locked"},        {7, "document-export"},        {8, "document-import"},
      {9, "archive-insert"},       {10, "utilities-terminal"},    {11, "text-x-script"},
      {12, "table"},               {13, "network-connect"},       {14, "network-disconnect"},
      {15, "dialog-ok-apply"},     {16, "document-revert"},       {17, "document-open"},
      {18, "document-save-as"},    {19, "edit-undo"},             {20, "edit-cut"},
      {21, "edit-copy"},           {22, "edit-paste"},            {23, "edit-find"},
      {24, "search"},              {25, "window-duplicate"},      {26, "view-split-top-bottom"},
      {27, "view-split-left-right"}, {28, "media-playback-start"}, {35, "go-up"},
      {36, "go-down"},             {41, "edit-delete"},           {60, "edit-link"},
      {69, "drive-harddisk"},      {87, "edit-comment"},          {91, "security-high"},
      {92, "link"},                {98, "document-print"},        {105, "view-process-system"},
      {106, "table"},              {107, "office-chart-line"},    {111, "user-trash"},
      {116, "office-chart-bar"},   {119, "kompare"},              {120, "help-hint"},
      {124, "document-export"},    {125, "document-import"},      {126, "server-database"},
      {131, "view-process-system"}, {133, "edit-find-replace"},   {134, "go-down-search"},
      {135, "go-up-search"},       {136, "edit-clear"},           {137, "edit-redo"},
      {139, "format-justify-left"}, {141, "format-text-code"},    {142, "preferences-desktop-font"},
      {143, "edit-select-all"},    {144, "select-rectangular"},   {145, "format-indent-more"},
      {146, "format-indent-less"}, {147, "media-playback-start"}, {148, "media-record"},
      {150, "configure"},          {151, "go-jump"},              {152, "go-jump-definition"},
      {153, "format-font-size-less"}, {154, "format-text-lowercase"}, {155, "format-text-uppercase"},
      {156, "format-font-size-more"}, {157, "document-new-from-template"}, {158, "document-save"},
      {159, "document-open"},      {160, "chronometer"},          {176, "utilities-system-monitor"}};
  return names.value(index);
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

QString ImageMark(int index) { return glyph(index); }

namespace {
QHash<int, QIcon>& actionImageCache() {
  static QHash<int, QIcon> cache;
  return cache;
}
}  // namespace

QIcon ActionImage(int index) {
  QHash<int, QIcon>& cache = actionImageCache();
  if (index < 0) return QIcon();
  auto it = cache.find(index);
  if (it != cache.end()) return *it;
  const QString name = themeName(index);
  QIcon icon = !name.isEmpty() && QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : MainImage(index);
  cache.insert(index, icon);
  return icon;
}

QIcon ThemeImage(const QString& themeName, int index) {
  return QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : MainImage(index);
}

void UseIconTheme() {
  // A bare X display (no desktop session) names no theme: take one that the
  // set-up script installs, when it is there.
  // Platforms without a desktop theme (offscreen, say) know no icon folders.
  QStringList paths = QIcon::themeSearchPaths();
  const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
  for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString icons = d + QStringLiteral("/icons");
    if (!paths.contains(icons) && QFileInfo(icons).isDir()) paths << icons;
  }
  if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
  actionImageCache().clear();
  const QString current = QIcon::themeName();
  if (!current.isEmpty() && current != QLatin1String("hicolor") && QIcon::hasThemeIcon(QStringLiteral("edit-copy")))
    return;
  for (const char* theme : {"breeze", "Adwaita"}) {
    QIcon::setThemeName(QString::fromLatin1(theme));
    if (QIcon::hasThemeIcon(QStringLiteral("edit-copy"))) return;
  }
  QIcon::setThemeName(current);
}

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
