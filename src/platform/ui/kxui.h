#pragma once
// Window-message stand-ins, the silent cancel, the wait cursor and the Escape poll.
#include <QEvent>
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace kx {

// The silent cancel: thrown to end an action without a message; the event
// dispatcher swallows it.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

namespace ui {

// The program's own window messages (WM_APP+1 .. WM_APP+3).
inline const QEvent::Type WM_DBCHANGE = static_cast<QEvent::Type>(QEvent::User + 1);
inline const QEvent::Type WM_RELOAD = static_cast<QEvent::Type>(QEvent::User + 2);
inline const QEvent::Type WM_CODEASSIST = static_cast<QEvent::Type>(QEvent::User + 3);

// A message event carrying the two message parameters.
class MessageEvent : public QEvent {
 public:
  MessageEvent(QEvent::Type t, qintptr wParam = 0, qintptr lParam = 0)
      : QEvent(t), wParam(wParam), lParam(lParam) {}
  qintptr wParam;
  qintptr lParam;
};

// Sends synchronously (SendMessage) or posts (PostMessage).
bool sendMessage(QObject* target, QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0);
void postMessage(QObject* target, QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0);

// Sets a cursor for its lifetime and restores the previous one.
class WaitCursor {
 public:
  explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
 private:
  bool active_ = false;
};

// Long loops poll this between items. It delivers what is waiting and
// reports whether an Escape key press arrived during that poll; an Escape
// pressed before (e.g. to close a dialog) never counts. While it polls,
// other user input (clicks, keys, shortcuts, closing a window) is held and
// delivered in order once control is back in the event loop, so nothing
// re-enters the window in the middle of a loop. An Escape behind a held key
// is held too and not reported.
bool IsEscapePressed();

// Server calls made on the UI thread run on their connection's worker
// while this thread waits in a local event loop: windows repaint and timers
// fire, but user input is dropped (never delivered later) except Escape,
// which cancels the call (it then fails with ORA-01013), and clicks on a
// button marked with markCallCancelButton, which does the same. After half
// a second the status text says how long the call has run and how to stop
// it. KxApplication installs the waiter; tests may install it themselves.
void installCallWaiter();
void uninstallCallWaiter();
// The UI thread is waiting for a call (idle-time work waits too).
bool InCallWait();
// Where the status text goes: the main window shows it in its status bar
// (an empty text ends it). Without a hook, the running window shows it.
void setCallStatusHook(std::function<void(const QString& text)> hook);
// The text shown while a call has run for the given time.
QString callStatusText(qint64 elapsedMs);
// Clicks on this button stop the running call instead of being dropped.
void markCallCancelButton(QWidget* button);

// The application: stops exceptions at the event boundary. EAbort is silent; anything else goes to the error handler.
class KxApplication : public QApplication {
 public:
  KxApplication(int& argc, char** argv);
  ~KxApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;
  static void setErrorHandler(std::function<void(std::exception_ptr)> handler);
  static void handleException(std::exception_ptr e);
};

// Runs fn, stopping EAbort silently and passing other exceptions to the
// application's error handler. For slots and callbacks.
void guarded(const std::function<void()>& fn);

}  // namespace ui
}  // namespace kx
