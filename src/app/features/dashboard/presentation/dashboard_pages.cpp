#include "app/routing/route_table.h"
#include "app//features/dashboard/presentation/dashboard_pages.h"

#include "app/features/navigation/domain/navigation_texts.h"

namespace zedevid {

void registerDashboardPages(PageRegistry& pages) {
  addTitledPlaceholder(pages, "dashboard", navigation_texts::kDashboard);
}

}  // namespace zedevid
