#pragma once

// The runner's latency probe as the screens share it: whether a probe is under way and the last
// round trip measured, which outlives the screens (the VPS tab's header and the health dashboard
// show it until the next probe). A failed probe keeps the previous figure. Loop thread only.

#include <cstdint>
#include <optional>

#include "app/features/runner/application/runner_operations_controller.h"

namespace zedevid {

class RunnerPing {
 public:
  explicit RunnerPing(RunnerOperationsController& operations) : operations_(operations) {}
  ~RunnerPing() { *alive_ = false; }
  RunnerPing(const RunnerPing&) = delete;
  RunnerPing& operator=(const RunnerPing&) = delete;

  // The caller shows the outcome (the screen that asked, while it is shown).
  void ping(const RunnerSession& session, Completion<std::int64_t> done);
  bool isPinging() const { return pinging_; }
  const std::optional<std::int64_t>& lastMeasuredMs() const { return last_; }
  Broadcast<int>& onChanged() { return changes_; }

 private:
  RunnerOperationsController& operations_;
  bool pinging_ = false;
  std::optional<std::int64_t> last_;
  Broadcast<int> changes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
