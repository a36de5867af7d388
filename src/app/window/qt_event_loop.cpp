/*
 * Runs application tasks on the thread of a Qt context object, either queued at once or after a
 * delay. A scheduled timer sits in a map under its id until it fires or is cancelled; whichever
 * happens first removes the entry, so the other finds nothing left to do.
 */
#include "app/window/qt_event_loop.h"

#include "app/window/error_handling.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace zedevid {

QtEventLoop::QtEventLoop(QObject* context)
    : ownContext_(context ? nullptr : std::make_unique<QObject>()), context_(context ? context : ownContext_.get()) {}

QtEventLoop::~QtEventLoop() {
  // With an outside context the timers are its children and would outlive this object, while their
  // handlers use `this`; deleting them here prevents a late call.
  for (auto& [id, timer] : timers_) delete timer;
  timers_.clear();
}

void QtEventLoop::post(Task task) {
  // A queued call is safe from any thread and runs after the calls queued before it.
  QMetaObject::invokeMethod(
      context_, [context = context_, task = std::move(task)] { runGuarded(context, task); }, Qt::QueuedConnection);
}

TimerId QtEventLoop::schedule(Duration delay, Task task) {
  const TimerId id = ++lastTimer_;
  auto* timer = new QTimer(context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  // Rounded up so that a timer is not set shorter than asked: 1.2 ms becomes 2 ms, and a negative
  // delay becomes 0.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
  timer->setInterval(ms);
  QObject::connect(timer, &QTimer::timeout, context_, [this, id, task = std::move(task)] {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    found->second->deleteLater();
    // Removed before the task runs, so a task that cancels its own id finds no entry and does
    // nothing.
    timers_.erase(found);
    runGuarded(context_, task);
  });
  timers_.emplace(id, timer);
  timer->start();
  return id;
}

void QtEventLoop::cancel(TimerId id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->stop();
  found->second->deleteLater();
  timers_.erase(found);
}

DateTime QtEventLoop::now() const {
  const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return DateTime::fromMicrosecondsSinceEpoch(since.count(), true);
}

}  // namespace zedevid
