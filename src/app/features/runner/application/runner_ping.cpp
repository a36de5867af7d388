/*
 * Runs one probe through the operations controller and updates the shared state before the
 * caller's optional callback, which is called even when this object is already gone.
 */
#include "app/features/runner/application/runner_ping.h"

namespace zedevid {

void RunnerPing::ping(const RunnerSession& session, Completion<std::int64_t> done) {
  pinging_ = true;
  changes_.emit(0);
  std::weak_ptr<bool> alive = alive_;
  operations_.pingRunner(session, [this, alive, done = std::move(done)](Outcome<std::int64_t> measured) {
    if (!alive.expired()) {
      pinging_ = false;
      if (measured) last_ = measured.value();
      changes_.emit(0);
    }
    if (done) done(std::move(measured));
  });
}

}  // namespace zedevid
