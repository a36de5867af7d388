#pragma once

// The window's event loop as the application logic sees it, on top of Qt's loop: posted tasks run
// in order on the loop's thread, timers are single-shot Qt timers that `cancel` stops. An exception
// escaping a task is a platform error of the window that owns the loop's context.

#include <QObject>
#include <map>
#include <memory>

#include "domain/core/event_loop.h"

class QTimer;

namespace zedevid {

class QtEventLoop final : public EventLoop {
 public:
  // Tasks and timers live as long as `context` (the loop's thread is the context's thread).
  explicit QtEventLoop(QObject* context = nullptr);
  ~QtEventLoop() override;

  void post(Task task) override;
  TimerId schedule(Duration delay, Task task) override;
  void cancel(TimerId id) override;
  DateTime now() const override;

  std::size_t timerCount() const { return timers_.size(); }
  // The object tasks and timers run on; a window registers it for its error handlers.
  const QObject* context() const { return context_; }

 private:
  std::unique_ptr<QObject> ownContext_;
  QObject* context_;
  std::map<TimerId, QTimer*> timers_;
  TimerId lastTimer_ = 0;
};

}  // namespace zedevid
