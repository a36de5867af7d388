#pragma once

// A press that must be held, uninterrupted, for the whole hold time before its action runs; the
// action then runs once however long the press goes on, and presses are ignored for the rest
// period after it. Timed on the loop's clock. Loop thread only.

#include <functional>
#include <memory>
#include <optional>

#include "domain/core/event_loop.h"

namespace zedevid {

class HoldToConfirm {
 public:
  static constexpr Duration kHold = milliseconds(1500);
  static constexpr Duration kRest = seconds(2);

  HoldToConfirm(EventLoop& loop, std::function<void()> confirmed) : loop_(loop), confirmed_(std::move(confirmed)) {}
  ~HoldToConfirm();
  HoldToConfirm(const HoldToConfirm&) = delete;
  HoldToConfirm& operator=(const HoldToConfirm&) = delete;

  void press();
  void release();

  bool holding() const { return pressedAt_.has_value(); }
  bool triggered() const { return triggered_; }
  // The share of the hold time held so far, 0 to 1 (1 while triggered).
  double progress() const;

 private:
  void cancelTimer();

  EventLoop& loop_;
  std::function<void()> confirmed_;
  std::optional<DateTime> pressedAt_;
  std::optional<TimerId> timer_;
  bool triggered_ = false;
};

}  // namespace zedevid
