#include "platform/ui/kxui.h"

#include "platform/ui/toolbaroverflow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCursor>
#include <QDebug>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <memory>
#include <vector>

namespace kx::ui {
namespace {
std::function<void(std::exception_ptr)> g_errorHandler;

// Input that arrived while a loop polled, delivered once the loop is over.
struct HeldInput {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

const QEvent::Type kxuiFlushHeldType = static_cast<QEvent::Type>(QEvent::User + 90);

class EscapePollFilter : public QObject {
 public:
  using QObject::QObject;
  int polling = 0;
  bool escape = false;
  bool flushPosted = false;
  std::vector<HeldInput> held;

  static EscapePollFilter& instance() {
    static EscapePollFilter* f = [] {
      auto* created = new EscapePollFilter(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(created);
      return created;
    }();
    return *f;
  }

  static bool isEscapeEvent(QEvent* e) {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
      case QEvent::Shortcut:
        return static_cast<QShortcutEvent*>(e)->key() == QKeySequence(Qt::Key_Escape);
      default:
        return false;
    }
  }

  // User input that could act on a window; everything else (paint, timers,
  // the program's own messages) passes.
  static bool isUserInput(QObject* receiver, QEvent* e) {
    switch (e->type()) {
      case QEvent::Shortcut:
        return true;
      case QEvent::MouseMove:
        return receiver->isWindowType() && static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::Drop:
        return receiver->isWindowType();
      default:
        return false;
    }
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (polling == 0 || !receiver || !isUserInput(receiver, e)) return false;
    if (isEscapeEvent(e) && held.empty()) {
      if (e->type() != QEvent::KeyRelease) escape = true;
      return false;
    }
    held.push_back(HeldInput{QPointer<QObject>(receiver), std::unique_ptr<QEvent>(e->clone())});
    return true;
  }

  bool event(QEvent* e) override {
    if (e->type() != kxuiFlushHeldType) return QObject::event(e);
    flushPosted = false;
    if (polling > 0) return true;  // the poll that delivered this posts again
    std::vector<HeldInput> out;
    out.swap(held);
    for (auto& h : out) {
      if (h.receiver) QCoreApplication::postEvent(h.receiver, h.event.release());
    }
    return true;
  }

  void afterPoll() {
    if (polling == 0 && !held.empty() && !flushPosted) {
      flushPosted = true;
      QCoreApplication::postEvent(this, new QEvent(kxuiFlushHeldType));
    }
  }
};
}  // namespace

bool sendMessage(QObject* target, QEvent::Type type, qintptr wParam, qintptr lParam) {
  if (!target) return false;
  MessageEvent ev(type, wParam, lParam);
  return QCoreApplication::sendEvent(target, &ev);
}

void postMessage(QObject* target, QEvent::Type type, qintptr wParam, qintptr lParam) {
  if (!target) return;
  QCoreApplication::postEvent(target, new MessageEvent(type, wParam, lParam));
}

WaitCursor::WaitCursor(Qt::CursorShape shape) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(QCursor(shape));
    active_ = true;
  }
}

WaitCursor::~WaitCursor() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}

namespace detail {
bool takeCallEscape();   // callwaiter.cpp
}

bool IsEscapePressed() {
  if (!QCoreApplication::instance()) return false;
  // an Escape that stopped a call of this loop counts too
  const bool stoppedCall = detail::takeCallEscape();
  auto& f = EscapePollFilter::instance();
  f.escape = false;
  ++f.polling;
  QCoreApplication::processEvents();
  --f.polling;
  const bool pressed = f.escape || stoppedCall;
  f.escape = false;
  f.afterPoll();
  return pressed;
}

KxApplication::KxApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installCallWaiter();
  InstallToolBarOverflow();
}
KxApplication::~KxApplication() { uninstallCallWaiter(); }
bool KxApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleException(std::current_exception());
  }
  return false;
}

void KxApplication::setErrorHandler(std::function<void(std::exception_ptr)> handler) {
  g_errorHandler = std::move(handler);
}

void KxApplication::handleException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    return;
  } catch (...) {
    if (g_errorHandler) {
      g_errorHandler(std::current_exception());
      return;
    }
    try {
      throw;
    } catch (const std::exception& ex) {
      qWarning() << "Unhandled exception:" << ex.what();
    } catch (...) {
      qWarning() << "Unhandled exception";
    }
  }
}

void guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    KxApplication::handleException(std::current_exception());
  }
}

}  // namespace kx::ui
