#pragma once

// A size that moves to a new target over a fixed time on the window's event loop, with the
// standard ease-in-out curve (the cubic Bézier through (0.42, 0) and (0.58, 1)). Frames are
// timers of the loop, so a test drives the animation with a manual clock.

#include <functional>

#include "domain/core/date_time.h"
#include "domain/core/event_loop.h"

namespace zedevid {

// The curve's value at progress `t` (clamped to 0 … 1).
double easeInOut(double t);

class SizeAnimation {
 public:
  static constexpr Duration kFrame = std::chrono::milliseconds(16);

  // `apply` receives every new size; without a loop every change is applied at once.
  SizeAnimation(EventLoop* loop, Duration duration, int initial, std::function<void(int)> apply);
  ~SizeAnimation();
  SizeAnimation(const SizeAnimation&) = delete;
  SizeAnimation& operator=(const SizeAnimation&) = delete;

  // Moves from the size shown now, also when a previous move is still running.
  void animateTo(int target);
  // Stops any move and shows `size` at once.
  void jumpTo(int size);

  int value() const { return value_; }
  int target() const { return target_; }
  bool running() const { return timer_ != 0; }

 private:
  void frame();
  void set(int size);

  EventLoop* loop_;
  Duration duration_;
  std::function<void(int)> apply_;
  int value_;
  int from_;
  int target_;
  DateTime start_;
  TimerId timer_ = 0;
};

}  // namespace zedevid
