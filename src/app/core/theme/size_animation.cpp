/*
 * Moves an integer size to its target in timed frames. Each frame works out the size from the time
 * elapsed since the start, not from a count of frames, so a late frame lands where it should.
 * `timer_` holds the one pending frame and is 0 at rest.
 */
#include "app/core/theme/size_animation.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// One coordinate of the Bézier with end points 0 and 1 and control points a and b.
double bezier(double a, double b, double s) {
  const double r = 1.0 - s;
  // The start point's term is zero and drops out; the end point's leaves s cubed.
  return 3.0 * r * r * s * a + 3.0 * r * s * s * b + s * s * s;
}

}  // namespace

double easeInOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // x(s) rises monotonically, so bisection finds the parameter of progress t.
  double lo = 0.0, hi = 1.0;
  // Sixty halvings narrow the interval to about the precision of a double.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    (bezier(0.42, 0.58, mid) < t ? lo : hi) = mid;
  }
  return bezier(0.0, 1.0, (lo + hi) / 2.0);
}

SizeAnimation::SizeAnimation(EventLoop* loop, Duration duration, int initial, std::function<void(int)> apply)
    : loop_(loop), duration_(duration), apply_(std::move(apply)), value_(initial), from_(initial), target_(initial) {}

SizeAnimation::~SizeAnimation() {
  if (timer_ != 0 && loop_ != nullptr) loop_->cancel(timer_);
}

void SizeAnimation::animateTo(int target) {
  // Repeating the current target must not restart the clock of a running move.
  if (target == target_ && (running() || value_ == target)) return;
  target_ = target;
  if (loop_ == nullptr || duration_.count() <= 0) {
    jumpTo(target);
    return;
  }
  from_ = value_;
  start_ = loop_->now();
  // A frame already pending is kept, as it will read the new start values.
  if (timer_ == 0) timer_ = loop_->schedule(kFrame, [this] { frame(); });
}

void SizeAnimation::jumpTo(int size) {
  if (timer_ != 0 && loop_ != nullptr) loop_->cancel(timer_);
  timer_ = 0;
  target_ = size;
  from_ = size;
  set(size);
}

void SizeAnimation::frame() {
  // This timer has fired; cleared first, `running()` is already false when the last size is
  // applied.
  timer_ = 0;
  const double elapsed = static_cast<double>(loop_->now().microsecondsSinceEpoch() - start_.microsecondsSinceEpoch());
  const double progress = elapsed / static_cast<double>(duration_.count());
  if (progress >= 1.0) {
    set(target_);
    return;
  }
  set(static_cast<int>(std::lround(from_ + (target_ - from_) * easeInOut(progress))));
  timer_ = loop_->schedule(kFrame, [this] { frame(); });
}

void SizeAnimation::set(int size) {
  value_ = size;
  if (apply_) apply_(size);
}

}  // namespace zedevid
