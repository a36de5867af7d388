/*
 * Registers the "portfolio" page with a factory that builds a new PortfolioTab on each call,
 * around the desk controller read from the container.
 */
#include "app/features/portfolio/presentation/portfolio_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/portfolio/application/portfolio_providers.h"
#include "app/features/portfolio/presentation/portfolio_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

// The factory keeps a reference to `container`, which must therefore outlive the registered page;
// `push` is copied.
void registerPortfolioPages(PageRegistry& pages, ProviderContainer& container, std::function<void(const std::string&)> push) {
  pages.addPage("portfolio", [&container, push](const RouteMatch&) -> QWidget* {
    PortfolioTab::Hooks hooks;
    // Without `push` the hook stays empty, and the tab then keeps its link button hidden.
    if (push) hooks.openBrokers = [push] { push("/broker-integration"); };
    EventLoop* loop = container.read(eventLoopProvider);
    hooks.now = [loop] { return loop != nullptr ? loop->now() : DateTime::now(); };
    auto controller = container.read(portfolioDeskControllerProvider);
    // Every visit reads the runner's figures again.
    controller->refresh();
    return new PortfolioTab(std::move(controller), std::move(hooks));
  });
}

}  // namespace zedevid
