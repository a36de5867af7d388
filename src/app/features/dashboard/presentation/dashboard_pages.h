#pragma once

// The dashboard's route: "/dashboard", the account overview.

#include <QWidget>
#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"

namespace zedevid {

struct DashboardNavigation {
  std::function<void(const std::string&)> go;
  // The brokers' linked-accounts section, which the window builds.
  std::function<QWidget*()> brokerAccounts;
};

void registerDashboardPages(PageRegistry& pages, ProviderContainer& container, DashboardNavigation navigation);

}  // namespace zedevid
