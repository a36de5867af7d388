#pragma once

// The window's runner actions for the strategy screens below the runner feature: the node
// selection dialog over the window, and the health dashboard's route.

#include <functional>

#include "app/features/runner/presentation/runner_screen_deps.h"
#include "app/features/strategies/application/strategy_runner_actions.h"

class QWidget;

namespace zedevid {

class WindowRunnerActions final : public StrategyRunnerActions {
 public:
  // `host`: the window the dialogs cover; `language`: the window's language when asked.
  WindowRunnerActions(ProviderContainer& container, RunnerOpeners openers, std::function<QWidget*()> host,
                      std::function<Language()> language);
  void deployToVps(const StrategyByMarket& strategy) override;
  void openRunnerHealth(const std::string& strategyId) override;

 private:
  ProviderContainer& container_;
  RunnerOpeners openers_;
  std::function<QWidget*()> host_;
  std::function<Language()> language_;
};

}  // namespace zedevid
