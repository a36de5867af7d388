#pragma once

// The event loop that a window's application logic runs on. The gateway and the analytics service
// never block and never call back from another thread: network results are posted here, and every
// pause (retries, reconnections, heartbeats) is a timer of this loop, so an owner that supplies a
// loop with its own clock decides how time passes.

#include <cstdint>
#include <functional>

#include "domain/core/date_time.h"

namespace zedevid {

using Task = std::function<void()>;
using TimerId = std::uint64_t;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Queues `task` to run on the loop, after the tasks queued before it. Callable from any thread.
  virtual void post(Task task) = 0;
  // Runs `task` on the loop once `delay` has passed on the loop's clock. Loop thread only.
  virtual TimerId schedule(Duration delay, Task task) = 0;
  // Forgets a timer; a timer that has fired or was cancelled before is ignored. Loop thread only.
  virtual void cancel(TimerId id) = 0;
  // The loop's clock, in UTC.
  virtual DateTime now() const = 0;
};

}  // namespace zedevid
