#include "app/features/runner/application/runner_incidents_streams.h"

namespace zedevid {

RunnerIncidentsStreams::RunnerIncidentsStreams(RunnerCommandsRepository& repository)
    : watch_([&repository](const std::string& strategyId, std::function<void(std::vector<RunnerIncident>)> onData) {
        auto stream = std::make_shared<StreamSubscription>(repository.watchIncidents(strategyId, std::move(onData)));
        return Subscription([stream] { stream->cancel(); });
      }) {}

RunnerIncidentsStreams::Stream& RunnerIncidentsStreams::open(const std::string& strategyId) {
  auto& slot = streams_[strategyId];
  if (!slot) {
    slot = std::make_unique<Stream>();
    Stream* stream = slot.get();
    stream->subscription = watch_(strategyId, [stream](std::vector<RunnerIncident> list) {
      stream->latest = std::move(list);
      stream->changes.emit(*stream->latest);
    });
  }
  return *slot;
}

std::optional<std::vector<RunnerIncident>> RunnerIncidentsStreams::latest(const std::string& strategyId) {
  return open(strategyId).latest;
}

Subscription RunnerIncidentsStreams::watch(const std::string& strategyId,
                                           std::function<void(const std::vector<RunnerIncident>&)> onData) {
  return open(strategyId).changes.listen(std::move(onData));
}

}  // namespace zedevid
