#include "app/features/runner/application/runner_incidents_streams.h"

namespace zedevid {

RunnerIncidentsStreams::Stream& RunnerIncidentsStreams::open(const std::string& strategyId) {
  auto& slot = streams_[strategyId];
  if (!slot) {
    slot = std::make_unique<Stream>();
    Stream* stream = slot.get();
    stream->subscription = repository_.watchIncidents(strategyId, [stream](std::vector<RunnerIncident> list) {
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
