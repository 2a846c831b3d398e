#pragma once
// The stored size of a DDL window under its registry key: Width and Height
// are read back, Left and Top are written as the saved layout keeps them.
#include <QString>

class QWidget;

namespace kx {

void LoadWindowSize(QWidget* w, const QString& key);
void SaveWindowPlace(const QWidget* w, const QString& key);

}  // namespace kx
