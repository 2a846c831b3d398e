#include "platform/ui/kxui.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCursor>
#include <QDebug>

namespace kx::ui {
namespace {
bool g_escape = false;
std::function<void(std::exception_ptr)> g_errorHandler;

class EscapeFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
      g_escape = true;
    return false;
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

bool IsEscapePressed() {
  QCoreApplication::processEvents();
  return g_escape;
}
void ClearEscapePressed() { g_escape = false; }
void SetEscapePressed() { g_escape = true; }

KxApplication::KxApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installEventFilter(new EscapeFilter(this));
}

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
