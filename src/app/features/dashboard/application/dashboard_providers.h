#pragma once

// The dashboard's safety actions, one for the window's lifetime, over the runner control plane.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/dashboard/application/dashboard_safety_controller.h"

namespace zedevid {

extern const Provider<std::shared_ptr<DashboardSafetyController>> dashboardSafetyControllerProvider;

}  // namespace zedevid
