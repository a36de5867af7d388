#include "domain/services/manual_event_loop.h"

#include <algorithm>

namespace zedevid {

ManualEventLoop::ManualEventLoop(DateTime start) : now_(start.toUtc()) {}

void ManualEventLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

TimerId ManualEventLoop::schedule(Duration delay, Task task) {
  const TimerId id = ++lastTimer_;
  const std::int64_t due = now_.microsecondsSinceEpoch() + std::max<std::int64_t>(0, delay.count());
  timers_.emplace(std::make_pair(due, id), std::move(task));
  timerDue_.emplace(id, due);
  scheduledDelays_.push_back(delay);
  return id;
}

void ManualEventLoop::cancel(TimerId id) {
  const auto it = timerDue_.find(id);
  if (it == timerDue_.end()) return;
  timers_.erase(std::make_pair(it->second, id));
  timerDue_.erase(it);
}

std::optional<Task> ManualEventLoop::takeTask() {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) return std::nullopt;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

std::size_t ManualEventLoop::runPending() {
  std::size_t count = 0;
  while (auto task = takeTask()) {
    (*task)();
    ++count;
  }
  return count;
}

bool ManualEventLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    runPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Wake at least every few milliseconds: `done` may watch state that changes without a task.
    const auto wakeAt = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, wakeAt, [this] { return !tasks_.empty(); });
  }
}

std::optional<Duration> ManualEventLoop::nextTimerDelay() const {
  if (timers_.empty()) return std::nullopt;
  return Duration(timers_.begin()->first.first - now_.microsecondsSinceEpoch());
}

std::optional<Duration> ManualEventLoop::fireNextTimer() {
  runPending();
  if (timers_.empty()) return std::nullopt;
  const std::int64_t due = timers_.begin()->first.first;
  const Duration step(due - now_.microsecondsSinceEpoch());
  now_ = DateTime::fromMicrosecondsSinceEpoch(due, true);
  while (!timers_.empty() && timers_.begin()->first.first <= due) {
    auto node = timers_.extract(timers_.begin());
    timerDue_.erase(node.key().second);
    node.mapped()();
    runPending();
  }
  return step;
}

void ManualEventLoop::advance(Duration step) {
  const std::int64_t target = now_.microsecondsSinceEpoch() + step.count();
  runPending();
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    const std::int64_t due = timers_.begin()->first.first;
    now_ = DateTime::fromMicrosecondsSinceEpoch(due, true);
    auto node = timers_.extract(timers_.begin());
    timerDue_.erase(node.key().second);
    node.mapped()();
    runPending();
  }
  now_ = DateTime::fromMicrosecondsSinceEpoch(target, true);
}

}  // namespace zedevid
