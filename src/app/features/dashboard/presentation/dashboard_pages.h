#pragma once

// The dashboard's route: "/dashboard", the account overview.

#include <QWidget>
#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/core/widgets/screen.h"

namespace zedevid {

struct DashboardNavigation {
  std::function<void(const std::string&)> go;
  // The brokers' linked-accounts section, which the window builds.
  std::function<QWidget*()> brokerAccounts;
  // The live trading disclosure over `host`; true once the acceptance is recorded.
  std::function<void(QWidget* host, const ScreenContext& context, std::function<void(bool)> answered)> showDisclaimer;
};

// The conversation the copilot tab shows and the way to send it a prompt; the window builds both.
struct DashboardCopilotChat {
  std::function<Screen*(QWidget* parent, std::function<void(const std::string& strategyId)> openStrategy)> screen;
  std::function<void(const std::string& prompt)> send;
  std::function<bool()> busy;
};

// The copilot tab that the strategy hub shows, with one conversation of its own.
Screen* makeDashboardCopilotTab(ProviderContainer& container, DashboardCopilotChat chat,
                                std::function<void(const std::string&)> go, QWidget* parent);

void registerDashboardPages(PageRegistry& pages, ProviderContainer& container, DashboardNavigation navigation);

}  // namespace zedevid
