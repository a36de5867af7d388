#pragma once

// The live incident lists of strategies, one stream per strategy, opened on first use and kept
// for the program's lifetime so that a sheet opened again shows the last list at once. Loop
// thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/runner/data/runner_commands_repository.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

class RunnerIncidentsStreams {
 public:
  using Watch = std::function<Subscription(const std::string& strategyId, std::function<void(std::vector<RunnerIncident>)> onData)>;
  // The backend's stream of runner_incidents, filtered by strategy on the backend.
  explicit RunnerIncidentsStreams(RunnerCommandsRepository& repository);
  explicit RunnerIncidentsStreams(Watch watch) : watch_(std::move(watch)) {}

  // The last list of the strategy; absent before the first delivery.
  std::optional<std::vector<RunnerIncident>> latest(const std::string& strategyId);
  // Told of every new list of the strategy; the stream opens if it is not open yet.
  [[nodiscard]] Subscription watch(const std::string& strategyId, std::function<void(const std::vector<RunnerIncident>&)> onData);

 private:
  struct Stream {
    Subscription subscription;
    std::optional<std::vector<RunnerIncident>> latest;
    Broadcast<std::vector<RunnerIncident>> changes;
  };
  Stream& open(const std::string& strategyId);

  Watch watch_;
  std::map<std::string, std::unique_ptr<Stream>> streams_;
};

}  // namespace zedevid
