// The program's redirect as a pure function (one table of the rules), the resume of a stored last
// route, and the redirect hooked to a real preferences file: which visits are kept as the last
// route, which log a page view, and that chains of redirects end.

#include "app/routing/app_routes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/preferences/preferences.h"
#include "domain/core/crypto.h"

namespace zedevid {
namespace {

// Checks the routing rules at three levels. Table rows go straight to decideRedirect, which maps a
// parsed location and a set of facts to a decision. Then navigate runs the same rules through
// appRedirect, where facts come from a callback, the last route lives in a preferences file and
// page views go to another callback. Hand-written redirects test how navigate ends endless chains,
// and the last test queries the route table by name, location and branch.
struct RedirectCase {
  // Printed when a row fails, since the rows share one loop and one expectation.
  const char* what;
  std::string location;
  RedirectFacts facts;
  RedirectDecision expected;
};

// Default facts stand for a signed-out user with no recovery under way and no last route.
RedirectFacts signedOut() { return {}; }
// The defaults describe a user past the walkthrough with nothing to resume, so a row names only
// the fact it is about.
RedirectFacts signedIn(bool seen = true, std::optional<std::string> last = std::nullopt) {
  RedirectFacts f;
  f.signedIn = true;
  f.hasSeenWalkthrough = seen;
  f.lastRoute = std::move(last);
  return f;
}
// Recovery is tested with and without a session. The session variant has the walkthrough behind
// it, so that rule cannot be the one that decides the row.
RedirectFacts recovering(bool session) {
  RedirectFacts f = session ? signedIn() : signedOut();
  f.passwordRecovery = true;
  return f;
}
// A redirect neither stores nor logs the location being left; the location finally reached gets
// its own decision.
RedirectDecision to(std::string where) { return {std::move(where), false, false}; }
RedirectDecision stay() { return {}; }
// The visit stays where it is and is always logged; store tells whether it also becomes the last
// route.
RedirectDecision recorded(bool store) { return {std::nullopt, store, true}; }

TEST(AppRedirect, EveryRuleInOneTable) {
  // Rows fix the precedence as well as the rules. With "/user-strategies?x=1&mode=community" the
  // path changes, x=1 survives and mode is overwritten with forge. A last route is resumed only if
  // it starts with a single slash that no slash or backslash follows; otherwise the user lands on
  // /dashboard. A stored workspace resumes at /dashboard and a stored editor at /discovery, while
  // the backtester returns with its full query.
  const std::vector<RedirectCase> cases = {
      {"signed out, login stays", "/login", signedOut(), stay()},
      {"signed out, root", "/", signedOut(), to("/login")},
      {"signed out, dashboard", "/dashboard", signedOut(), to("/login")},
      {"signed out, recovery link", "/login?view=update-password", signedOut(), to("/login?view=update-password")},
      {"signed out, recovery state", "/dashboard", recovering(false), to("/login?view=update-password")},
      {"fragment with a location", "/x#/portfolio", signedOut(), to("/portfolio")},
      {"fragment signed in", "/login#/portfolio", signedIn(), to("/portfolio")},
      {"fragment without a slash is ignored", "/dashboard#top", signedIn(), recorded(true)},
      {"recovery session away from login", "/dashboard", recovering(true), to("/login?view=update-password")},
      {"recovery session at login", "/login", recovering(true), stay()},
      {"following", "/following", signedIn(), to("/discovery")},
      {"copilot", "/copilot", signedIn(), to("/discovery")},
      {"user strategies keep their query", "/user-strategies?x=1&mode=community", signedIn(),
       to("/strategy-hub?x=1&mode=forge")},
      {"walkthrough always stays", "/walkthrough", signedIn(false), stay()},
      {"login before the walkthrough", "/login", signedIn(false), to("/walkthrough")},
      {"root before the walkthrough", "/", signedIn(false), to("/walkthrough")},
      {"no last route", "/login", signedIn(true), to("/dashboard")},
      {"resume the backtester exactly", "/", signedIn(true, "/backtester?strategyId=s1&resolution=HOUR_4"),
       to("/backtester?strategyId=s1&resolution=HOUR_4")},
      {"resume a workspace at the dashboard", "/login", signedIn(true, "/broker-workspace/ig?isDemo=true"), to("/dashboard")},
      {"resume an editor at discovery", "/login", signedIn(true, "/strategy-builder?strategyId=1"), to("/discovery")},
      {"resume with a scheme", "/login", signedIn(true, "https://evil.example/x"), to("/dashboard")},
      {"resume protocol-relative", "/login", signedIn(true, "//evil.example/x"), to("/dashboard")},
      {"resume slash-backslash", "/login", signedIn(true, "/\\evil.example"), to("/dashboard")},
      {"resume without a slash", "/login", signedIn(true, "dashboard"), to("/dashboard")},
      {"stored login is not a resume", "/login", signedIn(true, "/login"), to("/dashboard")},
      {"stored walkthrough is not a resume", "/login", signedIn(true, "/walkthrough"), to("/dashboard")},
      {"settings child is kept", "/settings/risk", signedIn(), recorded(true)},
      {"workspace visit logs but is not kept", "/broker-workspace/ig", signedIn(), recorded(false)},
      {"editor visit logs but is not kept", "/strategy-builder?strategyId=1", signedIn(), recorded(false)},
  };
  // The whole decision is compared, so a right target with a wrong store or log flag still fails.
  // EXPECT lets the remaining rows run after a failure.
  for (const auto& c : cases) {
    EXPECT_EQ(decideRedirect(Location::parse(c.location), c.facts), c.expected) << c.what;
  }
}

class PreferencesFile {
 public:
  // The random name keeps runs from sharing a file.
  PreferencesFile()
      : path_(std::filesystem::temp_directory_path() / ("zedevid-routes-" + uuidV4() + ".json")),
        preferences_(std::make_shared<Preferences>(path_)) {}
  ~PreferencesFile() { std::filesystem::remove(path_); }
  const std::shared_ptr<Preferences>& get() const { return preferences_; }

 private:
  // Must stay declared before preferences_, whose initializer reads it; members are built in
  // declaration order.
  std::filesystem::path path_;
  std::shared_ptr<Preferences> preferences_;
};

TEST(AppRedirect, NavigationKeepsTheLastRouteAndLogsPageViews) {
  PreferencesFile file;
  // Captured by reference below, so assigning to it later changes what the existing redirect sees.
  // It holds no last route, which means any resume must come from the preferences.
  RedirectFacts facts = signedIn();
  std::vector<std::string> views;
  const auto redirect = appRedirect({[&] { return facts; }, file.get(), [&](const std::string& p) { views.push_back(p); }});
  const RouteTable table = appRouteTable();

  auto outcome = navigate(table, "/backtester?strategyId=s1&resolution=HOUR_4", redirect);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(file.get()->getString(kLastRouteKey), "/backtester?strategyId=s1&resolution=HOUR_4");

  // Excluded visits log a page view and leave the stored route alone; the editor then moves on.
  outcome = navigate(table, "/broker-workspace/ig", redirect);
  ASSERT_TRUE(outcome.ok());
  outcome = navigate(table, "/strategy-builder", redirect);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.location.toString(), "/strategy-hub");
  // The editor's own visit was not kept, but /strategy-hub, where it led, is an ordinary visit and
  // replaces the backtester route.
  EXPECT_EQ(file.get()->getString(kLastRouteKey), "/strategy-hub");
  // Login, root and walkthrough neither log nor store.
  views.clear();
  outcome = navigate(table, "/login", redirect);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.location.toString(), "/strategy-hub") << "resumes the kept route";
  // One entry shows that passing through /login logged nothing and that the resumed page was
  // logged once.
  EXPECT_EQ(views, std::vector<std::string>{"/strategy-hub"});
  views.clear();
  navigate(table, "/walkthrough", redirect);
  EXPECT_TRUE(views.empty());

  // A second run resumes where the first stopped.
  PreferencesFile* same = &file;
  std::vector<std::string> secondViews;
  // These facts carry no last route either, so /strategy-hub can only come from the shared
  // preferences.
  const auto secondRun =
      appRedirect({[&] { return signedIn(); }, same->get(), [&](const std::string& p) { secondViews.push_back(p); }});
  EXPECT_EQ(navigate(table, "/login", secondRun).location.toString(), "/strategy-hub");

  // Two rules chain here: the fragment gives /portfolio, then the signed-out rule sends that to
  // /login, which stays. The list holds each target in order, without the starting location.
  facts = signedOut();
  outcome = navigate(table, "/x#/portfolio", redirect);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.redirects, (std::vector<std::string>{"/portfolio", "/login"}));
}

TEST(AppRedirect, ChainsOfRedirectsAreBounded) {
  const RouteTable table = appRouteTable();
  // A stored route that redirects onwards forever would be cut by the router's limit.
  const GlobalRedirect pingPong = [](const Location& location, const RouteMatch*) -> std::optional<std::string> {
    return location.path == "/dashboard" ? "/portfolio" : "/dashboard";
  };
  const auto loop = navigate(table, "/dashboard", pingPong);
  EXPECT_FALSE(loop.ok());
  ASSERT_TRUE(loop.error.has_value());
  // Every target is new (n=1, n=2 and so on), so spotting a repeated location cannot end this
  // chain; only the limit can. The lambda is mutable because it advances its own n.
  GlobalRedirect counting = [n = 0](const Location&, const RouteMatch*) mutable -> std::optional<std::string> {
    return "/settings?n=" + std::to_string(++n);
  };
  const auto tooMany = navigate(table, "/dashboard", counting);
  EXPECT_FALSE(tooMany.ok());
  EXPECT_EQ(tooMany.redirects.size(), static_cast<std::size_t>(kDefaultRedirectLimit));
}

TEST(AppRoutes, TableHoldsEveryRouteOfTheProgram) {
  const RouteTable table = appRouteTable();
  for (const auto* name : {"login", "walkthrough", "strategyBuilder", "dashboard", "strategyHub", "discovery", "backtester",
                           "portfolio", "vps", "settings", "riskSettings", "notificationCenter", "profile",
                           "importMarketData", "userStrategies", "brokerIntegration", "runnerHealthDashboard"}) {
    EXPECT_TRUE(table.locationOf(name).has_value()) << name;
  }
  // Path parameters are filled in by name: broker "ig" and profileId "p" become the last two
  // segments.
  EXPECT_EQ(table.locationOf("brokerWorkspaceProfile", {{"broker", "ig"}, {"profileId", "p"}}), "/broker-workspace/ig/p");
  EXPECT_EQ(table.locationOf("riskSettings"), "/settings/risk");
  // The settings tab's account and notification entries push children of the settings branch.
  for (const auto& [name, location] : {std::pair<const char*, const char*>{"profile", "/settings/profile"},
                                       {"notificationCenter", "/settings/notifications"}}) {
    EXPECT_EQ(table.locationOf(name), std::optional<std::string>(location)) << name;
    const auto match = table.match(location);
    // Fatal, because the match is dereferenced next.
    ASSERT_TRUE(match.has_value()) << location;
    EXPECT_EQ(match->branch, std::optional<int>(kSettingsBranch)) << location;
    // The stack runs from the bottom up: the settings page lies beneath the child.
    EXPECT_EQ(match->stack, (std::vector<std::string>{"settings", name})) << location;
  }
  // Branches are numbered from 0 without gaps, and each needs a location to open at.
  for (int branch = 0; branch < kShellBranchCount; ++branch) {
    EXPECT_TRUE(table.firstLocationOfBranch(branch).has_value()) << branch;
  }
  // Ties the constant to the branch index the table really gives this route.
  EXPECT_EQ(table.match("/discovery")->branch, std::optional<int>(kDiscoveryBranch));
}

}  // namespace
}  // namespace zedevid
