#include "app/routing/route_table.h"
#include "app//features/runner/presentation/runner_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerRunnerPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "vps", navigation_texts::kVps);
  addTitledPlaceholder(pages, "runnerHealthDashboard", navigation_texts::kRunnerHealth);
}

}  // namespace zedevid
