#pragma once

// The cancel token of one download, shared by every request of it. Cancelling is immediate and
// final: listeners run at once, on the thread that cancels (the event loop's), in registration order.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zedevid {

class CancelToken {
 public:
  using Listener = std::function<void()>;
  using ListenerId = std::uint64_t;

  static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

  void cancel(std::string reason = {}) {
    if (cancelled_) return;
    cancelled_ = true;
    reason_ = std::move(reason);
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& [id, listener] : listeners) listener();
  }
  bool isCancelled() const { return cancelled_; }
  const std::string& reason() const { return reason_; }

  // Runs `listener` when the token is cancelled (at once when it already is; the answer is then 0).
  ListenerId onCancel(Listener listener) {
    if (cancelled_) {
      listener();
      return 0;
    }
    listeners_.emplace(++lastId_, std::move(listener));
    return lastId_;
  }
  void removeListener(ListenerId id) { listeners_.erase(id); }

 private:
  bool cancelled_ = false;
  std::string reason_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId lastId_ = 0;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;

}  // namespace zedevid
