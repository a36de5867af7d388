#pragma once

// An event loop that its owner pumps, with a clock that moves only when the owner says so. Headless
// programs and tests use it: network results arrive in real time through `post`, while timers fire
// only when the clock is stepped, so a 14-second retry sequence runs in no time at all.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "domain/core/event_loop.h"

namespace zedevid {

class ManualEventLoop final : public EventLoop {
 public:
  explicit ManualEventLoop(DateTime start = DateTime::utc(2024, 1, 1));

  void post(Task task) override;
  TimerId schedule(Duration delay, Task task) override;
  void cancel(TimerId id) override;
  DateTime now() const override { return now_; }

  // Runs queued tasks, waiting up to `timeout` of real time for more, until `done` holds; timers do
  // not fire. Returns whether `done` held.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(30'000));
  // Runs the tasks queued so far (and those they queue), without waiting.
  std::size_t runPending();

  // Steps the clock to the earliest timer and runs every timer due then, in due order, with the
  // queued tasks after each. Returns the step, or absent when no timer is set.
  std::optional<Duration> fireNextTimer();
  // Steps the clock by `step`, firing the timers that fall due on the way.
  void advance(Duration step);

  std::size_t timerCount() const { return timers_.size(); }
  // Time from now to the earliest timer.
  std::optional<Duration> nextTimerDelay() const;
  // The delay of every timer ever scheduled, in scheduling order.
  const std::vector<Duration>& scheduledDelays() const { return scheduledDelays_; }

 private:
  std::optional<Task> takeTask();

  DateTime now_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  // Due time and id order the timers, so timers due together fire in scheduling order.
  std::map<std::pair<std::int64_t, TimerId>, Task> timers_;
  std::map<TimerId, std::int64_t> timerDue_;
  TimerId lastTimer_ = 0;
  std::vector<Duration> scheduledDelays_;
};

}  // namespace zedevid
