#include "app/features/dashboard/presentation/dashboard_pages.h"

namespace zedevid {

void registerDashboardPages(PageRegistry&) {
  // Until the dashboard's own screen comes, its route shows the linked broker accounts, which the
  // brokers feature below registers; a placeholder here would replace them.
}

}  // namespace zedevid
