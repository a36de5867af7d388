#pragma once

// The owner of one listen, whatever it listens to: the listen ends when the owner is destroyed,
// replaced or closed, so a holder cannot forget to end it. Move-only; loop thread only.

#include <functional>
#include <utility>

namespace zedevid {

class Subscription {
 public:
  Subscription() = default;
  // `close` ends the listen; it must be safe to call after the source is gone.
  explicit Subscription(std::function<void()> close) : close_(std::move(close)) {}
  Subscription(Subscription&& other) noexcept : close_(std::exchange(other.close_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      close();
      close_ = std::exchange(other.close_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { close(); }

  void close() {
    if (auto close = std::exchange(close_, nullptr)) close();
  }
  // Whether this owner still holds a listen it has not ended (the source may have ended it).
  bool active() const { return static_cast<bool>(close_); }

 private:
  std::function<void()> close_;
};

}  // namespace zedevid
