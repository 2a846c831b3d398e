#pragma once
// The overflow button ("»") of tool bars that sit in a window's own layout
// rather than docked in a main window. There Qt offers what did not fit as a
// pop-up list, but it leaves out the buttons and lists placed on the bar as
// widgets, and disables the button when only those were cut off.
class QToolBar;

namespace kx::ui {

// Makes the bar's overflow button list every item that did not fit, in bar
// order: actions as themselves, a placed button as an entry that clicks it,
// a placed list as a sub-menu of its entries (named by the caption placed
// before it) that selects one as the user would.
void EnableToolBarOverflow(QToolBar* bar);

// Does the above for every tool bar of the application outside a main
// window's docks, as each is first shown.
void InstallToolBarOverflow();

}  // namespace kx::ui
