/*
 * Turns a matched route into the explorer's screen, passing on the strategy to select.
 */
#include "app/features/community/presentation/community_pages.h"

#include "app/features/community/presentation/strategies_tab.h"
#include "app/routing/route_table.h"

namespace zedevid {

Screen* makeStrategiesTab(std::shared_ptr<CommunityActions> actions, const RouteMatch& match) {
  auto id = match.location.queryValue("strategyId");
  // An empty "strategyId=" counts as none given.
  if (id && id->empty()) id.reset();
  return new StrategiesTab(std::move(actions), std::move(id));
}

}  // namespace zedevid
