#pragma once

// The runner's routes (the VPS tab on "/vps", the health dashboard), and the services and openers of
// the runner screens, built from the window's entries. `openers` are the screens the VPS tab opens.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/runner/presentation/runner_deployment_dialog.h"
#include "app/features/runner/presentation/runner_screen_deps.h"
#include "app/features/runner/presentation/runner_screen_services.h"

namespace zedevid {

void registerRunnerPages(PageRegistry& pages, ProviderContainer& container, RunnerOpeners openers);

// What the window gives the runner screens besides its entries.
struct RunnerScreenHooks {
  std::function<ScreenContext()> context;
  std::function<void(const std::string& location)> openLocation;
  std::function<void(const std::string& strategyId, std::function<void(std::vector<std::string>)>)> strategyMarkets;
  std::function<bool(const std::string& url)> openUrl;
  std::function<void(QWidget* host, const RunnerSession& session, std::function<void(bool)> moved)> openMigration;
};

RunnerScreenServices runnerScreenServices(ProviderContainer& container, const RunnerScreenHooks& hooks);

// The dialogs other screens open (the VPS tab, the status chip, the strategy cards).
struct RunnerScreenOpeners {
  std::function<void(QWidget* host, RunnerDeploymentParams params)> openDeployment;
  std::function<void(QWidget* host, const RunnerSession& session, const std::string& subtitle)> openEmergencyStop;
  std::function<void(QWidget* host, const std::string& strategyId, const std::string& subtitle)> openIncidents;
};
RunnerScreenOpeners runnerScreenOpeners(ProviderContainer& container, RunnerScreenHooks hooks);

// "/runner-health?strategyId=...": the health dashboard of the strategy's runner.
void registerRunnerHealthPage(PageRegistry& pages, ProviderContainer& container, RunnerScreenHooks hooks);

}  // namespace zedevid
