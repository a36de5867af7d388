#include "app/features/runner/presentation/runner_strategy_actions.h"

#include "app/features/runner/presentation/runner_dialogs.h"

namespace zedevid {

WindowRunnerActions::WindowRunnerActions(ProviderContainer& container, RunnerOpeners openers, std::function<QWidget*()> host,
                                         std::function<Language()> language)
    : container_(container), openers_(std::move(openers)), host_(std::move(host)), language_(std::move(language)) {}

void WindowRunnerActions::deployToVps(const StrategyByMarket& strategy) {
  QWidget* host = host_ ? host_() : nullptr;
  if (host == nullptr) return;
  RunnerScreenDeps deps;
  deps.container = &container_;
  deps.openers = openers_;
  deps.language = language_ ? language_() : Language::en;
  showVpsSelectNodeDialog(host, deps, strategy);
}

void WindowRunnerActions::openRunnerHealth(const std::string& strategyId) {
  if (openers_.healthDashboard) openers_.healthDashboard(strategyId);
}

}  // namespace zedevid
