#pragma once

// Which brokers are in trouble for the signed-in user, from the user's runner sessions: a broker
// whose runner reports an error is degraded, and the runner's message is the incident's title.
// Every new list of sessions rebuilds the state and restarts a passive latency probe that reads one
// row every 60 seconds and only republishes the same content. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/broadcast.h"
#include "app/features/runner/data/runner_repository.h"
#include "domain/core/event_loop.h"
#include "domain/core/json.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

struct PlatformStatusState {
  std::string overallStatus = "operational";
  bool allOperational = true;
  Json serviceStatus = Json{{"runner", "operational"}, {"supabase", "operational"}};
  // broker key → {"status": "operational", "latencyMs": …} or {"status": "degraded", "errorMessage": …}
  Json brokerStatus = Json::object();
  // {"affectedServices": [key], "title": …}, one per session in error, in session order
  Json activeIncidents = Json::array();

  static PlatformStatusState fromSessions(const std::vector<RunnerSession>& sessions);
  bool isBrokerDegraded(SupportedBroker broker) const;
  std::optional<std::string> getIncidentMessageForBroker(SupportedBroker broker) const;
  bool operator==(const PlatformStatusState&) const = default;
};

// The key a broker is looked up by: its value name in lower case ("iggroup").
std::string brokerStatusKey(std::string_view brokerText);

class SystemStatusController {
 public:
  static constexpr Duration kProbeInterval = seconds(60);

  // `userId` is read when the sessions stream starts.
  SystemStatusController(EventLoop& loop, SupabaseService& gateway, std::function<std::optional<std::string>()> userId);
  ~SystemStatusController();
  SystemStatusController(const SystemStatusController&) = delete;
  SystemStatusController& operator=(const SystemStatusController&) = delete;

  void start();
  // One list of sessions: the state is rebuilt and the probe timer restarts.
  void onSessions(std::vector<RunnerSession> sessions);
  const PlatformStatusState& state() const { return state_; }
  Broadcast<PlatformStatusState>& onChanged() { return changes_; }

 private:
  void scheduleProbe();
  void probe();

  EventLoop& loop_;
  SupabaseService& gateway_;
  RunnerRepository repository_;
  std::function<std::optional<std::string>()> userId_;
  StreamSubscription subscription_;
  std::optional<TimerId> probeTimer_;
  PlatformStatusState state_;
  Broadcast<PlatformStatusState> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
