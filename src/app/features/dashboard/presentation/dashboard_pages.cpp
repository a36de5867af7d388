/*
 * Wires the dashboard's two screens to the provider container. The copilot tab gets a set of
 * callbacks that read repositories, services and notifiers when they are called, so the tab itself
 * knows nothing of the container. The "dashboard" route gets a factory that fills its dependencies
 * and builds a new tab each time it runs. Both hold the container by reference and pass on plain
 * pointers taken from it, so the container and those services must outlive the screens.
 */
#include "app/features/dashboard/presentation/dashboard_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/dashboard/application/dashboard_providers.h"
#include "app/features/dashboard/presentation/dashboard_copilot_tab.h"
#include "app/features/dashboard/presentation/dashboard_tab.h"
#include "app/core/errors/exception_text.h"
#include "app/core/l10n/app_locale.h"
#include "app/features/chart/application/active_workspace.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/json.h"
#include "app/features/runner/application/account_providers.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/strategies/application/community_providers.h"

namespace zedevid {

Screen* makeDashboardCopilotTab(ProviderContainer& container, DashboardCopilotChat chat,
                                std::function<void(const std::string&)> go, QWidget* parent) {
  DashboardCopilotDeps deps;
  deps.chat = std::move(chat.screen);
  deps.send = std::move(chat.send);
  deps.chatBusy = std::move(chat.busy);
  deps.strategies = container.read(strategyServiceProvider).get();
  auto mine = container.read(myStrategyRepositoryProvider);
  auto service = container.read(myStrategyServiceProvider);
  // The callbacks capture `mine` and `service` by value, so they keep their own handles after this
  // function has returned.
  deps.resources.myStrategies = [mine](std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) {
    mine->getMyStrategies(std::move(done));
  };
  // Only the "ai_manager" column is written. The answer follows the port's convention: none means
  // written, a text means failed. The language is read when the write ends, so the text fits the
  // locale of that moment.
  deps.resources.writeProfile = [service, &container](const std::string& id, const Json& profile,
                                                      std::function<void(std::optional<std::string>)> done) {
    service->updateStrategyByMarketByField(id, ColumnValue{"ai_manager", profile},
                                           [done = std::move(done), &container](Result<Unit> written) {
      if (written) return done(std::nullopt);
      done(getExceptionString(*written.error(), languageFromCode(container.read(appLocaleProvider))));
    });
  };
  // There is no lookup by id here: the whole list is fetched and searched. A failed fetch and an
  // id that is not in the list both end in none.
  deps.fullStrategy = [mine](const std::string& id, std::function<void(std::optional<StrategyByMarket>)> done) {
    mine->getMyStrategies([id, done = std::move(done)](Outcome<std::vector<StrategyByMarket>> all) {
      if (!all) return done(std::nullopt);
      for (const StrategyByMarket& s : all.value()) {
        if (s.id() == id) return done(s);
      }
      done(std::nullopt);
    });
  };
  deps.attach = [&container](const std::string& epic, const std::string& id) {
    container.notifier(activeStrategyIdProvider(epic)).setState(id);
  };
  deps.workspaceBroker = [&container]() -> std::optional<SupportedBroker> {
    const auto shown = container.read(activeBrokerWorkspaceProvider);
    if (!shown) return std::nullopt;
    return shown->broker;
  };
  deps.linkedBrokers = [&container] {
    std::vector<SupportedBroker> brokers;
    // The list stays empty when the provider has no value to give. Each key adds its broker,
    // whatever its demo flag is.
    const auto linked = container.read(linkedBrokersProvider);
    if (const auto* keys = linked.valueOrNull()) {
      for (const BrokerEnvKey& key : *keys) brokers.push_back(key.broker);
    }
    return brokers;
  };
  deps.go = std::move(go);
  return new DashboardCopilotTab(std::move(deps), parent);
}

void registerDashboardPages(PageRegistry& pages, ProviderContainer& container, DashboardNavigation navigation) {
  // `navigation` is copied into the factory because the factory runs long after this function has
  // returned.
  pages.addPage("dashboard", [&container, navigation](const RouteMatch&) -> QWidget* {
    DashboardDeps deps;
    deps.accounts = container.read(accountSnapshotServiceProvider).get();
    deps.safety = container.read(dashboardSafetyControllerProvider).get();
    deps.loop = container.read(eventLoopProvider);
    deps.strategies = container.read(strategyServiceProvider).get();
    deps.writer = container.read(runnerCommandWriterProvider).get();
    deps.go = navigation.go;
    deps.brokerAccounts = navigation.brokerAccounts;
    deps.mode = container.read(tradingModeControllerProvider).get();
    deps.aiLogs = container.read(aiStrategyRepositoryProvider).get();
    deps.showDisclaimer = navigation.showDisclaimer;
    return new DashboardTab(std::move(deps));
  });
}

}  // namespace zedevid
