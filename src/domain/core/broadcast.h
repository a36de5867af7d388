#pragma once

// A synchronous broadcast stream: listeners run inside `emit`, in subscription order, before it
// returns. Listeners may subscribe or cancel during delivery; a listener added during delivery first
// hears the next event. Single-threaded, like the event loop that owns it.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zedevid {

using SubscriptionId = std::uint64_t;

template <typename T>
class Broadcast {
 public:
  using Listener = std::function<void(const T&)>;

  SubscriptionId subscribe(Listener listener) {
    const SubscriptionId id = ++lastId_;
    listeners_.push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }

  void cancel(SubscriptionId id) {
    for (auto& e : listeners_) {
      if (e.id == id) {
        e.listener.reset();
        needsCompaction_ = true;
      }
    }
    if (depth_ == 0) compact();
  }

  // Delivers to every current listener; nothing happens once closed.
  void emit(const T& value) {
    if (closed_) return;
    ++depth_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Hold the listener while it runs: it may subscribe (growing the vector) or cancel itself.
      std::shared_ptr<Listener> l = listeners_[i].listener;
      if (l) (*l)(value);
    }
    --depth_;
    if (depth_ == 0) compact();
  }

  void close() {
    closed_ = true;
    for (auto& e : listeners_) e.listener.reset();
    needsCompaction_ = true;
    if (depth_ == 0) compact();
  }

  bool isClosed() const { return closed_; }
  bool hasListeners() const {
    for (const auto& e : listeners_) {
      if (e.listener) return true;
    }
    return false;
  }

 private:
  struct Entry {
    SubscriptionId id;
    std::shared_ptr<Listener> listener;
  };

  void compact() {
    if (!needsCompaction_) return;
    std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
    needsCompaction_ = false;
  }

  std::vector<Entry> listeners_;
  SubscriptionId lastId_ = 0;
  int depth_ = 0;
  bool closed_ = false;
  bool needsCompaction_ = false;
};

}  // namespace zedevid
