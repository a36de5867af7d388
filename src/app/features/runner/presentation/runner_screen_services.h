#pragma once

// What the deployment, management, health, emergency and incident screens use, handed in by the
// window (each screen takes only what it reads; absent parts disable what needs them).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/market_data/domain/runner_session.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "domain/core/date_time.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/subscription.h"
#include "domain/services/outcome.h"

namespace zedevid {

class AdvancedVpsCardControllers;
class EmergencyFailoverService;
class EventLoop;  // domain/core/event_loop.h
class InvisibleDeploymentController;
class RunnerCommandWriter;
class RunnerCommandsRepository;
class RunnerCredentialsStorage;
class RunnerIncidentsStreams;
struct DeploymentSettings;

struct RunnerScreenServices {
  ScreenContext context;
  EventLoop* loop = nullptr;
  // The backend's clock: every heartbeat age and online test.
  std::function<DateTime()> now;
  std::function<std::optional<std::string>()> userId;
  // The user's runner records, again after every change.
  std::function<Subscription(std::function<void(std::vector<RunnerSession>)> onData, std::function<void(std::exception_ptr)> onError)>
      watchSessions;
  // The strategy's record, created for the broker when it has none.
  std::function<void(const std::string& strategyId, const std::string& broker, std::function<void(Outcome<RunnerSession>)> done)>
      createOrGetSession;
  // A fresh one-time enrolment code of the record (the last one revoked).
  std::function<void(const std::string& sessionId, std::function<void(Outcome<std::string>)> done)> createEnrolment;
  // A fresh one-time code of a host's daemon (the multi-runner install text).
  std::function<void(const std::string& hostId, std::function<void(Outcome<std::string>)> done)> createHostEnrolment;
  // Writes the runner's broker key to the backend for a broker and mode ("demo"/"testnet" are the
  // test mode); a null error is success.
  std::function<void(const std::string& broker, const std::string& brokerEnv, const BrokerCredential& key,
                     std::function<void(AppExceptionPtr)> done)>
      writeBrokerKey;
  // Records the broker and mode ("demo" or "live") the record's runner trades.
  std::function<void(const std::string& sessionId, const std::string& broker, const std::string& brokerEnv,
                     std::function<void(std::exception_ptr)> done)>
      recordBroker;
  RunnerCommandsRepository* commands = nullptr;
  RunnerCommandWriter* writer = nullptr;
  InvisibleDeploymentController* deployments = nullptr;
  RunnerCredentialsStorage* credentials = nullptr;
  AdvancedVpsCardControllers* installCards = nullptr;
  RunnerIncidentsStreams* incidents = nullptr;
  // The emergency stop of a session: the runner first, then this device's direct broker path.
  std::function<void(const RunnerSession& session, const std::vector<std::string>& markets,
                     std::function<void(FailoverExecutionResult)> done)>
      emergencyStop;
  // The backend address, public key and runner image the install texts carry.
  const DeploymentSettings* install = nullptr;
  // The markets of a strategy (their open orders are what the safety net cancels).
  std::function<void(const std::string& strategyId, std::function<void(std::vector<std::string>)>)> strategyMarkets;
  // Opens a location of the program ("/runner-health?strategyId=...").
  std::function<void(const std::string& location)> openLocation;
  // Opens a link in the browser; false when it could not.
  std::function<bool(const std::string& url)> openUrl;
  // Moves the session to another server; the callback gets whether it moved.
  std::function<void(QWidget* host, const RunnerSession& session, std::function<void(bool)> moved)> openMigration;
};

}  // namespace zedevid
