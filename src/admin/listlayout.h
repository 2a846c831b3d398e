#pragma once
// The stored size of an administration list window (GUI\<key>) and the width
// of its command buttons.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QMetaObject;
class QObject;
class QTabWidget;
class QToolBar;
class QWidget;

namespace kx {
class IObjectListWindow;
}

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
// A page of a list window's tabs, its list laid in without margins.
QWidget* AddListPage(QTabWidget* pages, const char* name, const QString& caption, int image);
// The tool bar's database chooser (the connection's own database and its
// pluggable ones), after its caption label named labelName.
QComboBox* AddDatabaseChooser(QToolBar* bar, const char* labelName, const QString& caption);

// Opens a connection's list window of kind W (W::CaptionFor names it) as a
// child of the main window; nullptr when an open one came forward instead.
bool ListWindowCameForward(const QMetaObject& kind, const QString& caption);
void ShowListChild(QWidget* w);
template <class W>
W* ShowListWindow(IObjectListWindow* owner, QObject* ownerObject) {
  if (!owner || ListWindowCameForward(W::staticMetaObject, W::CaptionFor(owner))) return nullptr;
  auto* w = new W(ownerObject);
  ShowListChild(w);
  return w;
}

}  // namespace kx::admin
