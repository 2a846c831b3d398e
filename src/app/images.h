#pragma once
// The main image list (imgMain): one icon per index; the indexes are the
// object type codes and the fixed action image numbers.
#include <QIcon>

namespace kx::app {
QIcon MainImage(int index);
}  // namespace kx::app
