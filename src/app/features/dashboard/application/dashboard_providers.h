#pragma once

// The dashboard's safety actions, one for the window's lifetime, over the runner control plane.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/dashboard/application/dashboard_safety_controller.h"
#include "app/features/dashboard/application/trading_mode_controller.h"

namespace zedevid {

extern const Provider<std::shared_ptr<DashboardSafetyController>> dashboardSafetyControllerProvider;
// Demo or live for the window's lifetime (demo at start), over the user's profile.
extern const Provider<std::shared_ptr<TradingModeController>> tradingModeControllerProvider;

}  // namespace zedevid
