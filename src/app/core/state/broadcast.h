#pragma once

// A stream of values to the listeners present when a value is published; nothing is buffered.
// Loop thread only. A listener may cancel itself or others while being called.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace zedevid {

template <typename T>
class Broadcast {
 public:
  using Listener = std::function<void(const T&)>;

  std::uint64_t listen(Listener listener) {
    listeners_.emplace(++last_, std::move(listener));
    return last_;
  }
  void cancel(std::uint64_t id) { listeners_.erase(id); }
  void publish(const T& value) {
    if (closed_) return;
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
      if (listeners_.count(id) != 0) listener(value);
    }
  }
  void close() {
    closed_ = true;
    listeners_.clear();
  }
  bool isClosed() const { return closed_; }
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t last_ = 0;
  bool closed_ = false;
};

}  // namespace zedevid
