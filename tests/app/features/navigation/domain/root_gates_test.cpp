// The root application's two tables: which single screen the window shows for each combination of
// the guards, and which services each lifecycle event reaches.

#include "app/features/navigation/domain/root_gates.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

TEST(RootGates, ExactlyOneScreenInOrderOfPrecedence) {
  AppVersionGuardState update;
  update.isUpdateRequired = true;
  const AppVersionGuardState current;
  struct Case {
    const char* what;
    AppVersionGuardState version;
    std::optional<SecurityState> security;
    RootGate expected;
  };
  const std::vector<Case> cases = {
      {"all clear", current, SecurityState::active, RootGate::routedApplication},
      {"security still loading", current, std::nullopt, RootGate::routedApplication},
      {"update beats suspension", update, SecurityState::suspended, RootGate::forceUpdate},
      {"update beats maintenance", update, SecurityState::maintenance, RootGate::forceUpdate},
      {"update while loading", update, std::nullopt, RootGate::forceUpdate},
      {"suspended", current, SecurityState::suspended, RootGate::accountSuspended},
      {"maintenance", current, SecurityState::maintenance, RootGate::maintenance},
  };
  for (const auto& c : cases) EXPECT_EQ(chooseRootGate(c.version, c.security), c.expected) << c.what;
  // Suspension beats maintenance already in the security state itself.
  EXPECT_EQ(chooseRootGate(current, securityStateFor(true, {Json(true)})), RootGate::accountSuspended);
}

TEST(RootGates, LifecycleEventsReachTheirServices) {
  using C = LifecycleCall;
  struct Case {
    LifecycleEvent event;
    std::vector<C> calls;
  };
  const std::vector<Case> cases = {
      {LifecycleEvent::resume, {C::authResumed, C::sessionResumed, C::connectivityResumed}},
      // Focus loss pauses nothing: probes and streams go on while another window has the focus.
      {LifecycleEvent::inactive, {}},
      {LifecycleEvent::hide, {C::sessionPaused}},
      {LifecycleEvent::pause, {C::authPaused, C::sessionPaused, C::connectivityPaused}},
      {LifecycleEvent::detach, {C::authPaused, C::sessionPaused, C::connectivityPaused}},
  };
  for (const auto& c : cases) EXPECT_EQ(lifecycleCalls(c.event), c.calls) << static_cast<int>(c.event);
}

}  // namespace
}  // namespace zedevid
