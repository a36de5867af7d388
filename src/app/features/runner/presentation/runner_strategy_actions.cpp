/*
 * Carries out the runner entries of a strategy's menu and tells the menu what to show. The host
 * widget and language are asked for at each action, so dialogs open over the current host, and
 * without one the menu entries do nothing. Whether a strategy has a runner is looked up in the
 * current value of the sessions stream; listenVpsMenus signals when that or the AI state changes,
 * after which vpsMenuOf has to be asked again.
 */
#include "app/features/runner/presentation/runner_strategy_actions.h"

#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/presentation/runner_dialogs.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

WindowRunnerActions::WindowRunnerActions(ProviderContainer& container, RunnerOpeners openers, std::function<QWidget*()> host,
                                         std::function<Language()> language, StrategyAiOpeners ai)
    : container_(container), openers_(std::move(openers)), host_(std::move(host)), language_(std::move(language)), ai_(std::move(ai)) {}

RunnerScreenDeps WindowRunnerActions::deps() const {
  RunnerScreenDeps deps;
  deps.container = &container_;
  deps.openers = openers_;
  deps.language = language_ ? language_() : Language::en;
  return deps;
}

void WindowRunnerActions::deployToVps(const StrategyByMarket& strategy) {
  QWidget* host = host_ ? host_() : nullptr;
  if (host == nullptr) return;
  showVpsSelectNodeDialog(host, deps(), strategy);
}

void WindowRunnerActions::openRunnerHealth(const std::string& strategyId) {
  if (openers_.healthDashboard) openers_.healthDashboard(strategyId);
}

// Takes the first match in the stream's current value; a stream without data yet reads the same as
// having no session.
std::optional<RunnerSession> WindowRunnerActions::sessionOf(const std::string& strategyId) const {
  const auto sessions = container_.read(userRunnerSessionsStreamProvider);
  if (const auto* list = sessions.valueOrNull()) {
    for (const auto& s : *list) {
      if (s.strategyId == strategyId) return s;
    }
  }
  return std::nullopt;
}

std::optional<VpsMenuState> WindowRunnerActions::vpsMenuOf(const StrategyByMarket& strategy) const {
  if (!sessionOf(strategy.id())) return std::nullopt;
  return VpsMenuState{container_.read(autonomousAiControllerProvider)->state().resolveAiEnabled(strategy)};
}

// Watches both inputs of vpsMenuOf: the sessions decide whether there is a menu, the AI state what
// it holds. The shared pointers keep both listeners alive inside the one Subscription returned,
// and closing it closes both.
Subscription WindowRunnerActions::listenVpsMenus(std::function<void()> changed) {
  auto sessions = std::make_shared<Subscription>(container_.listen(
      userRunnerSessionsStreamProvider,
      [changed](const AsyncValue<std::vector<RunnerSession>>*, const AsyncValue<std::vector<RunnerSession>>&) { changed(); }, false));
  auto ai = std::make_shared<Subscription>(
      container_.read(autonomousAiControllerProvider)->listen([changed](const AutonomousAiState&) { changed(); }));
  return Subscription([sessions, ai] {
    sessions->close();
    ai->close();
  });
}

// Values outside this chain, and entries whose opener is empty, do nothing.
void WindowRunnerActions::chooseVpsMenuEntry(const std::string& value, const StrategyByMarket& strategy) {
  QWidget* host = host_ ? host_() : nullptr;
  if (host == nullptr) return;
  const RunnerScreenDeps d = deps();
  const std::string id = strategy.id();
  const std::string name = strategy.name();
  if (value == "switch_vps") {
    showVpsSelectNodeDialog(host, d, strategy);
  } else if (value == "config") {
    std::optional<std::string> broker;
    if (strategy.broker()) broker = std::string(enumName(*strategy.broker()));
    if (openers_.deployment) openers_.deployment(host, {id, name, broker, false});
  } else if (value == "incidents") {
    if (openers_.incidents) openers_.incidents(host, id, name);
  } else if (value == "toggle_ai") {
    if (ai_.toggleAutonomousAi) ai_.toggleAutonomousAi(host, strategy);
  } else if (value == "ai_thoughts") {
    if (ai_.showThoughts) ai_.showThoughts(host, strategy);
  } else if (value == "emergency") {
    // The session is looked up at the moment of choice, so one that ended while the menu was open
    // opens no dialog.
    if (const auto session = sessionOf(id); session && openers_.emergency) openers_.emergency(host, *session, id, name);
  } else if (value == "unload") {
    const auto session = sessionOf(id);
    if (!session) return;
    auto operations = container_.read(runnerOperationsControllerProvider);
    // No message follows: the card changes with the sessions stream, where the strategy then has none.
    askRunnerConfirmation(host, d.language, RunnerConfirmation::unloadStrategy, name, 0,
                          [operations, s = *session, id](std::optional<bool> answer) {
                            if (!answer || !*answer) return;
                            operations->startAction(id, kLoadUnloadAction);
                            // startAction comes before this call and stopAction in its callback,
                            // whatever the outcome, so an error doesn't leave the action marked as
                            // running.
                            operations->unloadStrategyFromVps(s, [operations, id](std::exception_ptr) {
                              operations->stopAction(id, kLoadUnloadAction);
                            });
                          });
  }
}

}  // namespace zedevid
