#pragma once
// The main image list (imgMain): one icon per index; the indexes are the
// object type codes and the fixed action image numbers.
#include <QIcon>

namespace kx::app {
// Drawn tiles with a short mark: object types and list images.
QIcon MainImage(int index);
// Command images: the desktop theme's icon of the command, else the tile.
QIcon ActionImage(int index);
// The desktop theme's icon of that name, else the tile of the image.
QIcon ThemeImage(const QString& themeName, int index);
// The mark drawn on a tile (a dot when the image has none of its own).
QString ImageMark(int index);
// Chooses an installed icon theme when the desktop names none.
void UseIconTheme();
}  // namespace kx::app
