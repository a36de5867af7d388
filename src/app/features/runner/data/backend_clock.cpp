/*
 * Estimates how far the backend's clock is from the loop's and repeats this periodically, keeping
 * the last estimate when a read fails.
 */
#include "app/features/runner/data/backend_clock.h"

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"

namespace zedevid {

BackendClock::~BackendClock() {
  *alive_ = false;
  if (started_) gateway_.eventLoop().cancel(timer_);
}

void BackendClock::start() {
  if (started_) return;
  started_ = true;
  refresh();
}

void BackendClock::refresh() {
  EventLoop& loop = gateway_.eventLoop();
  // Armed before the early return, so a gateway that is not ready yet is tried again.
  timer_ = loop.schedule(kRefreshPeriod, [this] { refresh(); });
  if (!gateway_.isInitialized()) return;
  const DateTime asked = loop.now();
  std::weak_ptr<bool> alive = alive_;
  gateway_.rpcScalar<std::string>("backend_now", Json::object(), [this, alive, asked](Outcome<std::string> answer) {
    if (alive.expired()) return;
    if (!answer) {
      AppLog::d("Could not read the backend's clock", "BackendClock");
      return;
    }
    const auto backend = DateTime::tryParse(answer.value());
    if (!backend) return;
    const DateTime received = gateway_.eventLoop().now();
    // Takes the answer as stamped halfway: asked at 0 ms, received at 200, backend at 600 gives
    // 600 - 100 = 500 ms.
    const Duration halfTrip = received.difference(asked) / 2;
    offset_ = backend->difference(asked.add(halfTrip));
  });
}

}  // namespace zedevid
