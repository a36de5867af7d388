#pragma once

// What the main window shows, and which services each application lifecycle event reaches: the
// two decisions of the root application as plain functions, so that tables test them.
//
// The lifecycle table differs from a phone's in one place: on the desktop the window loses focus
// (inactive) whenever another window is used, so focus loss changes nothing but the recorded
// state; probes and stream reconnection go on until the window is hidden or paused.

#include <optional>
#include <vector>

#include "app/core/device/device_info_service.h"
#include "app/core/guards/app_guards.h"

namespace zedevid {

enum class RootGate { forceUpdate, accountSuspended, maintenance, routedApplication };

// The first that applies: update required, suspended, maintenance, else the routed application.
// A security state not known yet counts as active.
RootGate chooseRootGate(const AppVersionGuardState& version, const std::optional<SecurityState>& security);

enum class LifecycleEvent { resume, inactive, hide, pause, detach };

enum class LifecycleCall { authResumed, authPaused, sessionResumed, sessionPaused, connectivityResumed, connectivityPaused };

// The services' calls for one event, in the order they are made.
std::vector<LifecycleCall> lifecycleCalls(LifecycleEvent event);

}  // namespace zedevid
