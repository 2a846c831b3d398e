#pragma once
// The stored size of a DDL window under its registry key: Width and Height
// are read back, Left and Top are written as the saved layout keeps them.
#include <QString>

#include <functional>

class QToolBar;
class QToolButton;
class QWidget;

namespace kx {

class TkxRegistry;

// With the window's layout key open: "WindowState" (a stored minimised state
// opens normal). True when the window is to open in its normal state.
bool ReadWindowState(QWidget* w, TkxRegistry& r);
// With the key open: "WindowState" and, in the normal state, "Left" and
// "Top" (when withPlace), "Width" and "Height". True in the normal state.
bool WriteWindowState(const QWidget* w, TkxRegistry& r, bool withPlace);
// The 12-pixel strip painted in the identification colour of a session.
QWidget* MakeSessionColorStrip(QWidget* parent, int sessionId);

// The pressed-by-default table, view and synonym buttons of the object
// pickers, added to a tool bar. A click that would release the last pressed
// one presses it again before `clicked` runs.
struct ObjectKindButtons {
  QToolButton* Table = nullptr;
  QToolButton* View = nullptr;
  QToolButton* Synonym = nullptr;
};
ObjectKindButtons AddObjectKindButtons(QToolBar* bar, QWidget* owner, const std::function<void()>& clicked);

void LoadWindowSize(QWidget* w, const QString& key);
void SaveWindowPlace(const QWidget* w, const QString& key);

}  // namespace kx
