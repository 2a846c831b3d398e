// The UI thread's wait for a server call running on its connection's worker.
#include "platform/ui/kxui.h"

#include "platform/db/callwait.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace kx::ui {

namespace detail {
bool takeCallEscape();
}

namespace {

const char* const kCancelsCallProperty = "kxCancelsCall";
constexpr int kStatusAfterMs = 500;

std::function<void(const QString&)>& statusHook() {
  static std::function<void(const QString&)> h;
  return h;
}

// An Escape that cancelled a call also stops the loop that made the call:
// its next IsEscapePressed sees it. It lapses once control is back in the
// event loop that was running when the call started: a deferred delete
// armed by the caller goes exactly then.
struct CallEscapeLatch {
  bool set = false;
  quint64 generation = 0;

  static CallEscapeLatch& instance() {
    static CallEscapeLatch l;
    return l;
  }
  void raise() {
    set = true;
    ++generation;
  }
  // On the caller's side of the wait, outside any event loop of its own.
  void armExpiry() {
    auto* token = new QObject;
    const quint64 g = generation;
    QObject::connect(token, &QObject::destroyed, [g] {
      CallEscapeLatch& l = instance();
      if (l.generation == g) l.set = false;
    });
    token->deleteLater();
  }
};

bool isEscapeKey(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
    default:
      return false;
  }
}

bool isInput(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

QAbstractButton* cancelButtonAt(QEvent* e) {
  QPointF global;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      global = static_cast<QMouseEvent*>(e)->globalPosition();
      break;
    default:
      return nullptr;
  }
  for (QWidget* w = QApplication::widgetAt(global.toPoint()); w; w = w->parentWidget()) {
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->property(kCancelsCallProperty).toBool()) return b;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Drops user input while one call runs; Escape cancels it.
class CallInputFilter : public QObject {
 public:
  explicit CallInputFilter(db::PendingCall& call) : call_(call) {}

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::DeferredDelete) {
      // the caller's windows stay until it is done with them
      postponed.emplace_back(receiver);
      return true;
    }
    if (!isInput(e)) return false;
    if (isEscapeKey(e)) {
      if (e->type() == QEvent::KeyPress) stop();
      return true;
    }
    // a marked Cancel button works as a button
    auto* b = qobject_cast<QAbstractButton*>(receiver);
    if (b && b->property(kCancelsCallProperty).toBool()) {
      if (e->type() == QEvent::MouseButtonRelease && b->isEnabled()) stop();
      return false;
    }
    if (receiver->isWindowType() && cancelButtonAt(e)) return false;
    return true;
  }
  void stop() {
    call_.cancel();
    CallEscapeLatch::instance().raise();
    stopped = true;
  }
  bool stopped = false;
  std::vector<QPointer<QObject>> postponed;

 private:
  db::PendingCall& call_;
};

// The elapsed-time text of a call, in the running window when nobody else shows it.
class CallStatus {
 public:
  explicit CallStatus(QWidget* window) : window_(window) {}
  ~CallStatus() {
    if (shown_ && statusHook()) statusHook()(QString());
    delete label_;
  }
  void show(qint64 elapsedMs) {
    const QString text = callStatusText(elapsedMs);
    shown_ = true;
    if (statusHook()) {
      statusHook()(text);
      return;
    }
    if (!window_) return;
    if (!label_) {
      label_ = new QLabel(window_);
      label_->setObjectName(QStringLiteral("lblCallStatus"));
      label_->setAutoFillBackground(true);
      label_->setFrameShape(QFrame::Panel);
      label_->setFrameShadow(QFrame::Sunken);
      label_->setMargin(3);
    }
    label_->setText(text);
    label_->adjustSize();
    label_->move(2, window_->height() - label_->height() - 2);
    label_->show();
    label_->raise();
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QLabel> label_;
  bool shown_ = false;
};

int g_waitDepth = 0;

class UiCallWaiter : public db::CallWaiter {
 public:
  void wait(db::PendingCall& call) override {
    struct Depth {
      Depth() { ++g_waitDepth; }
      ~Depth() { --g_waitDepth; }
    } depth;
    QWidget* running = QApplication::activeWindow();
    if (!running && QApplication::focusWidget()) running = QApplication::focusWidget()->window();
    CallInputFilter filter(call);
    QCoreApplication::instance()->installEventFilter(&filter);
    CallStatus status(running);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 ms = call.elapsedMs();
      if (ms >= kStatusAfterMs) status.show(ms);
    });
    tick.start();
    // Events are processed here rather than in a loop of its own: objects
    // the caller's handler deletes later stay until it is done.
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    call.onFinished([dispatcher] {
      if (dispatcher) dispatcher->wakeUp();
    });
    while (!call.finished()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    call.onFinished(nullptr);
    QCoreApplication::instance()->removeEventFilter(&filter);
    for (const QPointer<QObject>& o : filter.postponed)
      if (o) o->deleteLater();
    if (filter.stopped) CallEscapeLatch::instance().armExpiry();
  }
};

UiCallWaiter& waiter() {
  static UiCallWaiter w;
  return w;
}

}  // namespace

namespace detail {
bool takeCallEscape() {
  if (!QCoreApplication::instance()) return false;
  auto& l = CallEscapeLatch::instance();
  const bool was = l.set;
  l.set = false;
  return was;
}
}  // namespace detail

bool InCallWait() { return g_waitDepth > 0; }

void installCallWaiter() { db::setCallWaiter(&waiter()); }
void uninstallCallWaiter() { db::setCallWaiter(nullptr); }

void setCallStatusHook(std::function<void(const QString&)> hook) { statusHook() = std::move(hook); }

QString callStatusText(qint64 elapsedMs) {
  return QStringLiteral("SQL 実行中... %1 秒経過 [ESC]キーを押すと処理を中断").arg(elapsedMs / 1000);
}

void markCallCancelButton(QWidget* button) {
  if (button) button->setProperty(kCancelsCallProperty, true);
}

}  // namespace kx::ui
