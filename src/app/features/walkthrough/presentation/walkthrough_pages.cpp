/*
 * Registers a factory that builds a WalkthroughScreen for the walkthrough route.
 */
#include "app/features/walkthrough/presentation/walkthrough_pages.h"

#include "app/features/walkthrough/presentation/walkthrough_screen.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerWalkthroughPages(PageRegistry& pages, ProviderContainer& container, std::function<void()> leave) {
  // The container is captured by reference and must outlive the registered factory; leave is
  // copied into each screen.
  pages.addPage("walkthrough", [&container, leave = std::move(leave)](const RouteMatch&) -> QWidget* {
    return new WalkthroughScreen(container, leave);
  });
}

}  // namespace zedevid
