#pragma once

// The community explorer, which the strategy hub shows on its library tab (the hub route with
// "?mode=community" and the discovery route).

#include <memory>

#include "app/features/community/presentation/community_actions.h"

namespace zedevid {

class Screen;
struct RouteMatch;

// The explorer for a route: its "strategyId" selects a followed strategy.
Screen* makeStrategiesTab(std::shared_ptr<CommunityActions> actions, const RouteMatch& match);

}  // namespace zedevid
