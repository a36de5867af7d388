#include "app/features/runner/presentation/runner_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"
#include "app/features/runner/presentation/vps_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

void registerRunnerPages(PageRegistry& pages, ProviderContainer& container, RunnerOpeners openers) {
  pages.addPage("vps", [&container, openers](const RouteMatch&) -> QWidget* {
    RunnerScreenDeps deps;
    deps.container = &container;
    deps.openers = openers;
    return new VpsTab(std::move(deps));
  });
  addTitledPlaceholder(pages, "runnerHealthDashboard", navigation_texts::kRunnerHealth);
}

}  // namespace zedevid
