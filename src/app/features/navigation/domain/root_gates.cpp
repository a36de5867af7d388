/*
 * Maps guard states to one gate and a lifecycle event to an ordered call list; it keeps no state
 * and calls no service itself.
 */
#include "app/features/navigation/domain/root_gates.h"

namespace zedevid {

RootGate chooseRootGate(const AppVersionGuardState& version, const std::optional<SecurityState>& security) {
  // Tested before the security state, so a suspended account on an outdated version still gets
  // forceUpdate.
  if (version.isUpdateRequired) return RootGate::forceUpdate;
  switch (security.value_or(SecurityState::active)) {
    case SecurityState::suspended:
      return RootGate::accountSuspended;
    case SecurityState::maintenance:
      return RootGate::maintenance;
    case SecurityState::active:
      break;
  }
  return RootGate::routedApplication;
}

std::vector<LifecycleCall> lifecycleCalls(LifecycleEvent event) {
  using C = LifecycleCall;
  switch (event) {
    case LifecycleEvent::resume:
      return {C::authResumed, C::sessionResumed, C::connectivityResumed};
    case LifecycleEvent::inactive:
      return {};
    case LifecycleEvent::hide:
      // Hiding pauses the session alone; auth and connectivity are paused only by pause or detach.
      return {C::sessionPaused};
    case LifecycleEvent::pause:
    case LifecycleEvent::detach:
      return {C::authPaused, C::sessionPaused, C::connectivityPaused};
  }
  return {};
}

}  // namespace zedevid
