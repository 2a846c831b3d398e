#pragma once
// One window of a kind per connection: the list and the job history keep
// their open windows and bring the connection's one forward instead of
// opening another.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/mainwin.h"

namespace kx::sched {

// Brings forward the window of `open` on this connection; false when there is none.
template <class W, class Owner>
bool BringOpenWindowForward(const QList<QPointer<W>>& open, Owner* owner) {
  for (const QPointer<W>& w : open) {
    if (!w || w->OwnerLink() != owner) continue;
    if (auto* sub = qobject_cast<QWidget*>(w->parentWidget())) sub->show();
    w->show();
    w->raise();
    w->activateWindow();
    return true;
  }
  return false;
}

// A new window goes into the main window, or shows on its own without one.
inline void ShowNewWindow(QWidget* w) {
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(w);
  else
    w->show();
}

}  // namespace kx::sched
