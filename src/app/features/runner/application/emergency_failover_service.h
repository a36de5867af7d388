#pragma once

// The emergency stop of one strategy's runner, with the direct broker path as its safety net.
// First the acknowledged emergency stop (the strategy marked stopped and the session paused, then
// EMERGENCY_STOP {} with 3 seconds for the runner). When the runner did not execute it, the desktop
// reaches the broker itself with the key kept on this device for the session's broker and mode:
// Binance and Bybit cancel the open orders of each market of the strategy, IG signs in and lists the
// open positions; nothing closes a position. The outcome is recorded as a runner incident
// (FAILOVER_EXECUTED when every cancel was accepted, else FAILOVER_FAILED) and returned; it never
// throws. Each broker request has 4 seconds on the loop's clock. Keys and secrets never reach a log
// or an incident. Loop thread only.

#include <functional>
#include <string>
#include <vector>

#include "app/core/network/http_service.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/features/runner/application/runner_command_writer.h"
#include "app/features/runner/domain/emergency_failover.h"

namespace zedevid {

// The brokers' addresses (settings): live and test endpoints.
struct FailoverHosts {
  std::string binanceLive = "https://api.binance.com";
  std::string binanceTest = "https://testnet.binance.vision";
  std::string bybitLive = "https://api.bybit.com";
  std::string bybitTest = "https://api-testnet.bybit.com";
  std::string igLive = "https://api.ig.com/gateway/deal";
  std::string igDemo = "https://demo-api.ig.com/gateway/deal";
};

class EmergencyFailoverService {
 public:
  static constexpr Duration kBrokerTimeout = seconds(4);

  // Without `secrets` no device key is found, and the direct path asks for manual action.
  EmergencyFailoverService(RunnerCommandWriter& writer, RunnerCommandsRepository& incidents, SecureCredentialStore* secrets,
                           HttpSender& http, BackendClock& clock, FailoverHosts hosts = {});
  ~EmergencyFailoverService();
  EmergencyFailoverService(const EmergencyFailoverService&) = delete;
  EmergencyFailoverService& operator=(const EmergencyFailoverService&) = delete;

  // `markets`: the strategy's markets, whose open orders the direct path cancels.
  void executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                            std::function<void(FailoverExecutionResult)> done);

  const FailoverHosts& hosts() const { return hosts_; }

 private:
  struct Run;
  void directPath(const std::shared_ptr<Run>& run);
  void binanceStep(const std::shared_ptr<Run>& run, std::size_t index);
  void bybitStep(const std::shared_ptr<Run>& run, std::size_t index);
  void igSteps(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run);
  // One request with the broker time-out on the loop's clock; completes once.
  void send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> done);

  RunnerCommandWriter& writer_;
  RunnerCommandsRepository& incidents_;
  SecureCredentialStore* secrets_;
  HttpSender& http_;
  BackendClock& clock_;
  EventLoop& loop_;
  FailoverHosts hosts_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
