#pragma once

// The dashboard's safety actions, each reported by what the runners did rather than by what was
// asked. Halting pauses every running strategy's runner and says how many confirmed ("2 of 3
// paused"); it fails when any did not. The emergency liquidation is the acknowledged emergency stop
// of every runner, reported runner by runner; it never counts positions it did not read. An
// account's execution switch queues PAUSE or RESUME for all of the user's runners of that account
// and reads its position back from the newest such command, so it survives a restart.
// Loop thread only; the controller must outlive the actions it runs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/runner/application/account_snapshot_service.h"
#include "app/features/runner/application/runner_command_writer.h"

namespace zedevid {

struct SafetyReport {
  int succeeded = 0;
  int total = 0;
  // "<strategy>: <reason>" for each runner that did not confirm, in the order they answered.
  std::vector<std::string> failures;
  // Runner by runner: "<strategy>: stopped" or "<strategy>: <reason>" (the liquidation).
  std::vector<std::string> lines;
  // Set when the action could not start (the sessions could not be read).
  std::optional<std::string> error;

  bool ok() const { return !error && succeeded == total; }
  // "2 of 3 paused", "1 of 1 stopped".
  std::string summary(const std::string& verb) const;
};

class DashboardSafetyController {
 public:
  DashboardSafetyController(AccountSnapshotService& accounts, RunnerCommandWriter& writer, RunnerCommandsRepository& commands,
                            std::function<std::optional<std::string>()> userId);
  ~DashboardSafetyController() { *alive_ = false; }
  DashboardSafetyController(const DashboardSafetyController&) = delete;
  DashboardSafetyController& operator=(const DashboardSafetyController&) = delete;

  void haltAll(std::function<void(SafetyReport)> done);
  void liquidateAll(std::function<void(SafetyReport)> done);

  // Whether execution is switched off for the account: the newest PAUSE or RESUME to all runners
  // naming it that was not refused; on when there is none.
  void readExecutionDisabled(const BrokerEnvKey& key, std::function<void(Outcome<bool>)> done);
  // Succeeds once a runner executed the command; fails when none is live, it failed or timed out.
  void setExecutionDisabled(const BrokerEnvKey& key, bool disabled, std::function<void(std::exception_ptr)> done);

 private:
  void everyRunner(bool runningOnly, RunnerControlAction action, std::function<void(SafetyReport)> done);

  AccountSnapshotService& accounts_;
  RunnerCommandWriter& writer_;
  RunnerCommandsRepository& commands_;
  std::function<std::optional<std::string>()> userId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
