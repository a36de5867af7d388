#include "app/features/dashboard/presentation/dashboard_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/dashboard/application/dashboard_providers.h"
#include "app/features/dashboard/presentation/dashboard_tab.h"
#include "app/features/runner/application/account_providers.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/strategies/application/community_providers.h"

namespace zedevid {

void registerDashboardPages(PageRegistry& pages, ProviderContainer& container, DashboardNavigation navigation) {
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
