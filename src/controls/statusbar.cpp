#include "controls/statusbar.h"

#include <QEvent>

namespace kx {

TkxStatusBar::TkxStatusBar(QWidget* parent) : QStatusBar(parent) { watchWindow(); }

void TkxStatusBar::watchWindow() {
  QWidget* w = parentWidget();
  if (w == watched_) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = w;
  if (w) w->installEventFilter(this);
}

bool TkxStatusBar::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) watchWindow();
  if (e->type() == QEvent::StatusTip) return true;
  return QStatusBar::event(e);
}

bool TkxStatusBar::eventFilter(QObject* o, QEvent* e) {
  // The hint notification the window would pass to its status bar.
  if (o == watched_ && e->type() == QEvent::StatusTip) return true;
  return QStatusBar::eventFilter(o, e);
}

}  // namespace kx
