#pragma once

// The community explorer's route (discovery); the hub's community mode shows the same explorer.

#include <memory>

#include "app/core/widgets/page_registry.h"
#include "app/features/community/presentation/community_actions.h"

namespace zedevid {

class Screen;

void registerCommunityPages(PageRegistry& pages, std::shared_ptr<CommunityActions> actions);

// The explorer for a route: its "strategyId" selects a followed strategy.
Screen* makeStrategiesTab(std::shared_ptr<CommunityActions> actions, const RouteMatch& match);

}  // namespace zedevid
