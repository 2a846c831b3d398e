#pragma once
// Settings objects that tell their owner about every change, with nested
// update brackets that signal once at the end.
#include <functional>
#include <utility>
#include <vector>

namespace kx {

class TNotifyPersistent {
 public:
  using TNotifyEvent = std::function<void(TNotifyPersistent* sender)>;
  virtual ~TNotifyPersistent() = default;

  TNotifyEvent OnChange;

  virtual void NotifyChange() {
    if (FUpdateCount == 0 && OnChange) OnChange(this);
  }
  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    NotifyChange();
  }
  // The handler an owner installs on the objects it owns.
  virtual void ChangedProc(TNotifyPersistent* sender) {
    if (sender != this) NotifyChange();
  }
  // An event that forwards changes of owned objects to this one.
  TNotifyEvent Forwarder() {
    return [this](TNotifyPersistent* s) { ChangedProc(s); };
  }
  int UpdateCount() const { return FUpdateCount; }

 protected:
  int FUpdateCount = 0;
};

// A change event with many listeners; every listener is called with the
// owner as sender, in subscription order.
class TNotifyEventList : public TNotifyPersistent {
 public:
  explicit TNotifyEventList(TNotifyPersistent* owner) : FOwner(owner) {}
  // The key identifies the subscriber for Remove.
  void Add(const void* key, TNotifyEvent ev) { FList.emplace_back(key, std::move(ev)); }
  // Removes the latest subscription of the key.
  void Remove(const void* key) {
    for (auto i = FList.size(); i-- > 0;)
      if (FList[i].first == key) {
        FList.erase(FList.begin() + static_cast<long>(i));
        return;
      }
  }
  int Count() const { return static_cast<int>(FList.size()); }
  void NotifyChange() override {
    if (FUpdateCount != 0) return;
    auto copy = FList;  // a listener may unsubscribe while called
    for (auto& e : copy)
      if (e.second) e.second(FOwner);
  }

 private:
  TNotifyPersistent* FOwner;
  std::vector<std::pair<const void*, TNotifyEvent>> FList;
};

}  // namespace kx
