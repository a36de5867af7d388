#pragma once

// The window's runner actions for the strategy screens below the runner feature: the node
// selection dialog over the window, the health dashboard's route, and the cards' runner menu.

#include <functional>
#include <optional>

#include "app/features/runner/presentation/runner_screen_deps.h"
#include "app/features/strategies/application/strategy_runner_actions.h"

class QWidget;

namespace zedevid {

// What the runner menu opens of the AI feature, which the window reaches and the runner does not.
struct StrategyAiOpeners {
  // Turning off asks first; turning on does not.
  std::function<void(QWidget* host, const StrategyByMarket& strategy)> toggleAutonomousAi;
  std::function<void(QWidget* host, const StrategyByMarket& strategy)> showThoughts;
};

class WindowRunnerActions final : public StrategyRunnerActions {
 public:
  // `host`: the window the dialogs cover; `language`: the window's language when asked.
  WindowRunnerActions(ProviderContainer& container, RunnerOpeners openers, std::function<QWidget*()> host,
                      std::function<Language()> language, StrategyAiOpeners ai = {});
  void deployToVps(const StrategyByMarket& strategy) override;
  void openRunnerHealth(const std::string& strategyId) override;
  std::optional<VpsMenuState> vpsMenuOf(const StrategyByMarket& strategy) const override;
  [[nodiscard]] Subscription listenVpsMenus(std::function<void()> changed) override;
  void chooseVpsMenuEntry(const std::string& value, const StrategyByMarket& strategy) override;

 private:
  std::optional<RunnerSession> sessionOf(const std::string& strategyId) const;
  RunnerScreenDeps deps() const;

  ProviderContainer& container_;
  RunnerOpeners openers_;
  std::function<QWidget*()> host_;
  std::function<Language()> language_;
  StrategyAiOpeners ai_;
};

}  // namespace zedevid
