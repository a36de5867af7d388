#pragma once

// What the deployment, management, health, emergency and incident screens use, handed in by the
// window (each screen takes only what it reads; absent parts disable what needs them).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/market_data/domain/runner_session.h"
#include "domain/core/date_time.h"

namespace zedevid {

class AdvancedVpsCardControllers;
class EmergencyFailoverService;
class EventLoop;  // domain/core/event_loop.h
class InvisibleDeploymentController;
class RunnerCommandWriter;
class RunnerCommandsRepository;
class RunnerCredentialsStorage;
class RunnerIncidentsStreams;
class RunnerRepository;
struct DeploymentSettings;

struct RunnerScreenServices {
  ScreenContext context;
  EventLoop* loop = nullptr;
  // The backend's clock: every heartbeat age and online test.
  std::function<DateTime()> now;
  std::function<std::optional<std::string>()> userId;
  RunnerRepository* sessions = nullptr;
  RunnerCommandsRepository* commands = nullptr;
  RunnerCommandWriter* writer = nullptr;
  InvisibleDeploymentController* deployments = nullptr;
  RunnerCredentialsStorage* credentials = nullptr;
  AdvancedVpsCardControllers* installCards = nullptr;
  RunnerIncidentsStreams* incidents = nullptr;
  EmergencyFailoverService* failover = nullptr;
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
