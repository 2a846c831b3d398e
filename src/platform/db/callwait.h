#pragma once
// Server calls made on the UI thread run on their connection's worker
// thread; the UI thread waits for them through a CallWaiter, which the UI
// layer installs (a local event loop that keeps windows painting and lets
// Escape stop the call). Without a waiter, and on any other thread, calls
// run where they are made.
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kx::db {

class Connection;

// One call handed to a worker. The waiter reads it on the UI thread while
// the worker runs the call.
class PendingCall {
 public:
  explicit PendingCall(Connection& conn);
  ~PendingCall();
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  Connection& connection() const { return conn_; }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  qint64 elapsedMs() const;
  // Asks the driver to break the call (once); the call then fails with ORA-01013.
  void cancel();
  bool cancelRequested() const { return cancelled_.load(std::memory_order_acquire); }

  // The waiter's wake-up, run on the worker thread when the call ends (at
  // once when it already has). Must be safe to run from another thread.
  void onFinished(std::function<void()> wake);
  // Waits up to the given time without events; true when the call ended.
  bool waitFor(std::chrono::microseconds spin, std::chrono::milliseconds block);

  // Worker side.
  void finish();

 private:
  Connection& conn_;
  std::chrono::steady_clock::time_point started_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::function<void()> wake_;
};

class CallWaiter {
 public:
  virtual ~CallWaiter() = default;
  // Runs on the waiter's thread; returns once call.finished().
  virtual void wait(PendingCall& call) = 0;
};

// Installs the waiter for calls made on the current thread (the UI thread);
// nullptr makes every call direct again.
void setCallWaiter(CallWaiter* waiter);
// The waiter for calls made on the current thread; null when calls here are direct.
CallWaiter* callWaiterHere();

}  // namespace kx::db
