/*
 * Builds one small route table and checks it in both directions: locations are matched to routes
 * with their parameters, and route names are turned back into locations. The same table is then
 * driven through navigate(), where a global redirect, a route's own redirect, a loop and an
 * overlong chain each decide where navigation ends. The outcome carries the final match or an
 * error text, plus the list of redirects that were followed. The last test checks Location parsing
 * and writing on its own, without a table.
 */
#include "app/routing/route_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zedevid {
namespace {

// The shape of the program's table: root routes, branch roots of the home shell, children pushed
// over a branch root, and routes with path parameters.
RouteTable programLikeTable() {
  std::vector<RouteDefinition> routes;
  routes.push_back({"/login", "login", std::nullopt, {}, {}});
  routes.push_back({"/walkthrough", "walkthrough", std::nullopt, {}, {}});
  // The route guards itself: without a usable strategyId it sends the visitor to the hub. A
  // present but empty value counts as missing, so "?strategyId=" redirects while "?strategyId=s1"
  // stays.
  routes.push_back({"/strategy-builder", "strategyBuilder", std::nullopt, {}, [](const RouteMatch& m) {
                      const auto id = m.queryParameter("strategyId");
                      return id && !id->empty() ? std::nullopt : std::optional<std::string>("/strategy-hub");
                    }});
  routes.push_back({"/dashboard", "dashboard", 0, {}, {}});
  routes.push_back({"/strategy-hub", "strategyHub", 1, {}, {}});
  routes.push_back({"/discovery", "discovery", 1, {}, {}});
  routes.push_back({"/backtester", "backtester", 2, {}, {}});
  // Child paths are relative to the parent, so "risk" answers to /settings/risk. Each child names
  // branch 5 itself, and the cases below expect that value in its match.
  routes.push_back({"/settings",
                    "settings",
                    5,
                    {{"risk", "riskSettings", 5, {}, {}},
                     {"notifications", "notificationCenter", 5, {}, {}},
                     {"profile", "profile", 5, {}, {}}},
                    {}});
  // The two broker routes differ only in their number of segments: one value after the prefix
  // matches this route, two match the next. None or three match neither, as the unknown locations
  // below check.
  routes.push_back({"/broker-workspace/:broker", "brokerWorkspace", std::nullopt, {}, {}});
  routes.push_back({"/broker-workspace/:broker/:profileId", "brokerWorkspaceProfile", std::nullopt, {}, {}});
  return RouteTable(std::move(routes));
}

TEST(RouteTable, MatchesPathsToRoutesWithTheirParameters) {
  const auto table = programLikeTable();
  struct Case {
    std::string location;
    std::string name;
    std::optional<int> branch;
    std::map<std::string, std::string> path;
    std::vector<std::pair<std::string, std::string>> query;
  };
  // The cases cover a trailing slash, which is ignored, and query pairs, which keep their written
  // order because they are compared as a vector. Escapes are decoded in both places: "prof%201"
  // gives "prof 1" in the path, and "a+b%26c" gives "a b&c" in the query, where a plus sign stands
  // for a space.
  const std::vector<Case> cases = {
      {"/login?view=update-password", "login", std::nullopt, {}, {{"view", "update-password"}}},
      {"/dashboard", "dashboard", 0, {}, {}},
      {"/dashboard/", "dashboard", 0, {}, {}},
      {"/backtester?strategyId=42&epic=CS.D.EURUSD&resolution=HOUR_4",
       "backtester",
       2,
       {},
       {{"strategyId", "42"}, {"epic", "CS.D.EURUSD"}, {"resolution", "HOUR_4"}}},
      {"/settings/risk", "riskSettings", 5, {}, {}},
      {"/settings/notifications", "notificationCenter", 5, {}, {}},
      {"/settings/profile", "profile", 5, {}, {}},
      {"/broker-workspace/binance?isDemo=false", "brokerWorkspace", std::nullopt, {{"broker", "binance"}}, {{"isDemo", "false"}}},
      {"/broker-workspace/ig/prof%201", "brokerWorkspaceProfile", std::nullopt, {{"broker", "ig"}, {"profileId", "prof 1"}}, {}},
      {"/strategy-hub?mode=forge&x=a+b%26c", "strategyHub", 1, {}, {{"mode", "forge"}, {"x", "a b&c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    const auto match = table.match(c.location);
    // The assertion has to be fatal, since the lines after it dereference the match.
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->name(), c.name);
    EXPECT_EQ(match->branch, c.branch);
    EXPECT_EQ(match->pathParameters, c.path);
    EXPECT_EQ(match->location.query, c.query);
  }
  // The stack runs from the outermost page to the innermost, so the child is opened over its
  // parent.
  EXPECT_EQ(table.match("/settings/risk")->stack, (std::vector<std::string>{"settings", "riskSettings"}));
  // Paths are compared exactly, segment by segment.
  for (const char* unknown : {"/Dashboard", "/broker-workspace", "/broker-workspace/a/b/c", "/settingsrisk", "/"}) {
    EXPECT_FALSE(table.match(unknown).has_value()) << unknown;
  }
}

TEST(RouteTable, BuildsLocationsOfNamedRoutes) {
  const auto table = programLikeTable();
  // The slash inside the profile id must be written as %2F. Left as it is, it would split the
  // value into two segments, and the location would have four segments and match no route.
  EXPECT_EQ(table.locationOf("brokerWorkspaceProfile", {{"broker", "ig"}, {"profileId", "a/b"}}, {{"isDemo", "true"}}),
            "/broker-workspace/ig/a%2Fb?isDemo=true");
  EXPECT_EQ(table.locationOf("riskSettings"), "/settings/risk");
  EXPECT_EQ(table.locationOf("brokerWorkspace"), std::nullopt);  // the broker is required
  EXPECT_EQ(table.locationOf("nowhere"), std::nullopt);
  // What a location writes, it reads back.
  const auto written = *table.locationOf("strategyHub", {}, {{"mode", "a b&c=d"}});
  // The value holds a space, "&" and "=", which would break the query into other pairs if they
  // were not escaped on writing.
  EXPECT_EQ(table.match(written)->queryParameter("mode"), "a b&c=d");
}

TEST(Navigation, FollowsGlobalAndRouteRedirectsAndStopsAtLoopsAndTheLimit) {
  const auto table = programLikeTable();
  bool signedIn = false;
  // The lambda holds signedIn by reference, so changing the variable later in the test changes the
  // answers of this same redirect. It must let /login through while signed out, otherwise the
  // login page would redirect to itself.
  const GlobalRedirect auth = [&](const Location& location, const RouteMatch*) -> std::optional<std::string> {
    if (!signedIn) return location.path == "/login" ? std::nullopt : std::optional<std::string>("/login");
    if (location.path == "/login") return "/dashboard";
    return std::nullopt;
  };

  auto outcome = navigate(table, "/dashboard", auth);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.match->name(), "login");
  // The list holds the targets of the redirects, not the requested location: /dashboard was asked
  // for, and only /login is recorded.
  EXPECT_EQ(outcome.redirects, std::vector<std::string>{"/login"});

  signedIn = true;
  outcome = navigate(table, "/login", auth);
  EXPECT_EQ(outcome.match->name(), "dashboard");
  // The route's own redirect: an editor location without a strategy id.
  outcome = navigate(table, "/strategy-builder?strategyId=", auth);
  EXPECT_EQ(outcome.match->name(), "strategyHub");
  outcome = navigate(table, "/strategy-builder?strategyId=s1", auth);
  EXPECT_EQ(outcome.match->name(), "strategyBuilder");
  EXPECT_TRUE(outcome.redirects.empty());

  // Unknown locations end in an error (the not-found page), after the global redirect had its say.
  outcome = navigate(table, "/nowhere", auth);
  // The user is signed in here, so the global redirect lets the path pass and the table lookup is
  // what fails.
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, "No route for location: /nowhere");

  // A loop between two locations.
  const GlobalRedirect pingPong = [](const Location& location, const RouteMatch*) -> std::optional<std::string> {
    // Starting at /dashboard, the redirect leads to /discovery and from there back to /dashboard.
    // The error names the location that came up a second time.
    return location.path == "/dashboard" ? "/discovery" : "/dashboard";
  };
  outcome = navigate(table, "/dashboard", pingPong);
  EXPECT_EQ(outcome.error, "Redirect loop detected: /dashboard");

  // A chain longer than the limit; five in a row are allowed.
  const GlobalRedirect countdown = [](const Location& location, const RouteMatch*) -> std::optional<std::string> {
    // Each step lowers n by one, so "n=5" takes five redirects (4, 3, 2, 1, 0) before the chain
    // rests. The path stays the same throughout, so this also shows that a changed query makes a
    // different location and is not taken for a loop.
    const int n = std::stoi(location.queryValue("n").value_or("0"));
    if (n == 0) return std::nullopt;
    return "/dashboard?n=" + std::to_string(n - 1);
  };
  outcome = navigate(table, "/dashboard?n=5", countdown);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.redirects.size(), 5u);
  EXPECT_EQ(outcome.location.toString(), "/dashboard?n=0");
  outcome = navigate(table, "/dashboard?n=6", countdown);
  EXPECT_EQ(outcome.error, "Too many redirects (more than 5)");
  // The same chain of six passes once the last argument raises the limit from its default of five
  // to six.
  outcome = navigate(table, "/dashboard?n=6", countdown, 6);
  EXPECT_TRUE(outcome.ok());
}

TEST(Location, ParsesAndWritesPathQueryAndFragment) {
  const auto location = Location::parse("/user-strategies?x=1&mode=community#frag");
  EXPECT_EQ(location.path, "/user-strategies");
  EXPECT_EQ(location.fragment, "frag");
  // Replacing a value keeps the pair in its place and leaves the other pairs and the fragment
  // alone.
  EXPECT_EQ(location.withQueryValue("mode", "forge").toString(), "/user-strategies?x=1&mode=forge#frag");
  // A location written without a leading slash gets one.
  EXPECT_EQ(Location::parse("dashboard").path, "/dashboard");
  EXPECT_EQ(Location::parse("/a?flag").queryValue("flag"), "");
  EXPECT_EQ(Location::parse("/a?k=%zz").queryValue("k"), "%zz");  // a broken escape stays as it is
}

}  // namespace
}  // namespace zedevid
