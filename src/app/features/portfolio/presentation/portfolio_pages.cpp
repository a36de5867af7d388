#include "app/features/portfolio/presentation/portfolio_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/portfolio/application/portfolio_providers.h"
#include "app/features/portfolio/presentation/portfolio_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerPortfolioPages(PageRegistry& pages, ProviderContainer& container) {
  pages.addPage("portfolio", [&container](const RouteMatch&) -> QWidget* {
    PortfolioTab::Hooks hooks;
    EventLoop* loop = container.read(eventLoopProvider);
    hooks.now = [loop] { return loop != nullptr ? loop->now() : DateTime::now(); };
    auto controller = container.read(portfolioDeskControllerProvider);
    // Every visit reads the runner's figures again.
    controller->refresh();
    return new PortfolioTab(std::move(controller), std::move(hooks));
  });
}

}  // namespace zedevid
