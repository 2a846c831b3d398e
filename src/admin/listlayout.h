#pragma once
// The stored size of an administration list window (GUI\<key>) and the width
// of its command buttons.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QObject;
class QToolBar;
class QWidget;

namespace kx::admin {

// Asks where to save a list's workbook (proposed: the Excel folder, the
// prefix, today's date and the option's extension) and writes what `collect`
// gathers there; `restoreStatus` runs before each closing message.
void SaveListWorkbook(QWidget* parent, const QString& prefix,
                      const std::function<void(QStringList& captions, QList<QStringList>& rows)>& collect,
                      const std::function<void()>& restoreStatus);
// Width and Height of the normal state; a maximised or minimised window keeps its state.
void LoadListLayout(QWidget* w, const QString& guiKey);
void SaveListLayout(const QWidget* w, const QString& guiKey);
// A command of a list window: its name, caption, hint (tool tip and status
// text, none when empty) and tool-bar image (none below 0).
QAction* MakeListAction(QObject* owner, const char* name, const QString& caption, const QString& hint, int image);
// Every button of the bar at least this wide, so captions line up.
void WidenToolButtons(QToolBar* bar, int minWidth);

}  // namespace kx::admin
