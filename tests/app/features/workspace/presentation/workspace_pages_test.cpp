// What a workspace location opens: the broker and saved layout of its path, and from its query the
// demo flag, market, strategy, resolution and strategy panels (the strategy editor's "open in the
// workspace" link writes all of them).

#include "app/features/workspace/presentation/workspace_pages.h"

#include <gtest/gtest.h>

#include "app/routing/app_routes.h"
#include "app/routing/route_table.h"

namespace zedevid {
namespace {

struct ParamsCase {
  const char* location;
  bool opens;
  bool isDemo;
  std::optional<std::string> profileId, epic, strategyId, resolution;
  bool showBuilder;
  std::optional<bool> showReport;
};

TEST(WorkspacePages, TheLocationsPathAndQueryMakeTheWorkspacesParams) {
  const RouteTable routes = appRouteTable();
  const ParamsCase cases[] = {
      {"/broker-workspace/binance", true, true, {}, {}, {}, {}, false, {}},
      {"/broker-workspace/binance?showBuilder=true", true, true, {}, {}, {}, {}, true, {}},
      {"/broker-workspace/bybit?isDemo=false&showBuilder=false&showReport=true", true, false, {}, {}, {}, {}, false, true},
      {"/broker-workspace/igGroup?demo=false", true, false, {}, {}, {}, {}, false, {}},
      {"/broker-workspace/binance?isDemo=true&epic=BTCUSDT&strategyId=s-1&resolution=1MINUTE&showBuilder=true&showReport=false",
       true, true, {}, "BTCUSDT", "s-1", "1MINUTE", true, false},
      {"/broker-workspace/binance/p-9?epic=&showReport=maybe", true, true, "p-9", {}, {}, {}, false, {}},
      {"/broker-workspace/nobody?showBuilder=true", false, true, {}, {}, {}, {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    const auto match = routes.match(c.location);
    ASSERT_TRUE(match.has_value());
    const auto params = brokerWorkspaceParamsOf(*match);
    ASSERT_EQ(params.has_value(), c.opens);
    if (!params) continue;
    EXPECT_EQ(params->isDemo, c.isDemo);
    EXPECT_EQ(params->profileId, c.profileId);
    EXPECT_EQ(params->epic, c.epic);
    EXPECT_EQ(params->strategyId, c.strategyId);
    EXPECT_EQ(params->resolution, c.resolution);
    EXPECT_EQ(params->showBuilder, c.showBuilder);
    EXPECT_EQ(params->showReport, c.showReport);
  }
}

}  // namespace
}  // namespace zedevid
