/*
 * Press, hold and rest share the single timer slot: a press arms it, an early release cancels it,
 * and its expiry arms it again for the rest period.
 */
#include "app/features/dashboard/application/hold_to_confirm.h"

#include <algorithm>

namespace zedevid {

// A pending timer captures this, so it must not outlive the object.
HoldToConfirm::~HoldToConfirm() { cancelTimer(); }

void HoldToConfirm::cancelTimer() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
}

void HoldToConfirm::press() {
  if (triggered_ || pressedAt_) return;
  pressedAt_ = loop_.now();
  timer_ = loop_.schedule(kHold, [this] {
    timer_.reset();
    pressedAt_.reset();
    triggered_ = true;
    // The rest period starts before the action, which may take its time.
    timer_ = loop_.schedule(kRest, [this] {
      timer_.reset();
      triggered_ = false;
    });
    if (confirmed_) confirmed_();
  });
}

void HoldToConfirm::release() {
  // Once triggered, a release changes nothing; otherwise it would cancel the timer that ends the
  // rest.
  if (triggered_ || !pressedAt_) return;
  pressedAt_.reset();
  cancelTimer();
}

double HoldToConfirm::progress() const {
  if (triggered_) return 1.0;
  if (!pressedAt_) return 0.0;
  const double held = static_cast<double>(loop_.now().difference(*pressedAt_).count());
  return std::clamp(held / static_cast<double>(kHold.count()), 0.0, 1.0);
}

}  // namespace zedevid
