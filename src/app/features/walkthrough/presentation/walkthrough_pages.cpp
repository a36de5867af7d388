#include "app/routing/route_table.h"
#include "app//features/walkthrough/presentation/walkthrough_pages.h"

#include "app/features/walkthrough/presentation/walkthrough_page.h"

namespace zedevid {

void registerWalkthroughPages(PageRegistry& pages, std::function<void()> done) {
  pages.addPage("walkthrough", [done = std::move(done)](const RouteMatch&) -> QWidget* { return new WalkthroughPage(done); });
}

}  // namespace zedevid
