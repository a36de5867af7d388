#include "app/routing/app_routes.h"

#include "app/core/preferences/preferences.h"
#include "domain/logging/app_log.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

std::string userStrategiesTarget(const Location& location) {
  Location hub = location;
  hub.path = "/strategy-hub";
  hub.fragment.clear();
  return hub.withQueryValue("mode", "forge").toString();
}

}  // namespace

RouteTable appRouteTable() {
  std::vector<RouteDefinition> routes;
  routes.push_back({"/login", "login", std::nullopt, {}, {}});
  routes.push_back({"/walkthrough", "walkthrough", std::nullopt, {}, {}});
  routes.push_back({"/strategy-builder", "strategyBuilder", std::nullopt, {}, [](const RouteMatch& match) -> std::optional<std::string> {
                      const auto id = match.queryParameter("strategyId");
                      if (id && !id->empty()) return std::nullopt;
                      return std::string("/strategy-hub");
                    }});
  routes.push_back({"/dashboard", "dashboard", kDashboardBranch, {}, {}});
  routes.push_back({"/strategy-hub", "strategyHub", kDiscoveryBranch, {}, {}});
  routes.push_back({"/discovery", "discovery", kDiscoveryBranch, {}, {}});
  routes.push_back({"/backtester", "backtester", kBacktesterBranch, {}, {}});
  routes.push_back({"/portfolio", "portfolio", kPortfolioBranch, {}, {}});
  routes.push_back({"/vps", "vps", kVpsBranch, {}, {}});
  routes.push_back({"/settings",
                    "settings",
                    kSettingsBranch,
                    {{"risk", "riskSettings", kSettingsBranch, {}, {}},
                     {"notifications", "notificationCenter", kSettingsBranch, {}, {}},
                     {"profile", "profile", kSettingsBranch, {}, {}},
                     {"import-market-data", "importMarketData", kSettingsBranch, {}, {}}},
                    {}});
  routes.push_back({"/user-strategies", "userStrategies", std::nullopt, {},
                    [](const RouteMatch& match) -> std::optional<std::string> { return userStrategiesTarget(match.location); }});
  routes.push_back({"/broker-integration", "brokerIntegration", std::nullopt, {}, {}});
  routes.push_back({"/broker-workspace/:broker", "brokerWorkspace", std::nullopt, {}, {}});
  routes.push_back({"/broker-workspace/:broker/:profileId", "brokerWorkspaceProfile", std::nullopt, {}, {}});
  routes.push_back({"/runner-health", "runnerHealthDashboard", std::nullopt, {}, {}});
  // What a chart sub-window shows.
  routes.push_back({"/chart-window", "chartWindow", std::nullopt, {}, {}});
  return RouteTable(std::move(routes));
}

bool lastRouteEligible(std::string_view path) {
  for (const std::string_view excluded : {"/broker-workspace", "/following", "/copilot", "/strategy-builder", "/user-strategies"}) {
    if (startsWith(path, excluded)) return false;
  }
  return true;
}

std::optional<std::string> resumeLocation(const std::optional<std::string>& lastRoute) {
  if (!lastRoute || lastRoute->empty()) return std::nullopt;
  const std::string& stored = *lastRoute;
  if (stored == "/" || stored == "/login" || stored == "/walkthrough") return std::nullopt;
  // A location of this program: no scheme, no host, one leading slash, no slash-backslash.
  const bool hasScheme = [&] {
    const auto colon = stored.find(':');
    const auto firstSeparator = stored.find_first_of("/?#");
    return colon != std::string::npos && (firstSeparator == std::string::npos || colon < firstSeparator);
  }();
  if (hasScheme || stored.front() != '/' || startsWith(stored, "//") || startsWith(stored, "/\\")) return std::string("/dashboard");
  for (const char c : stored) {
    // Control characters and spaces do not belong in a stored location.
    if (static_cast<unsigned char>(c) <= 0x20) return std::string("/dashboard");
  }
  if (startsWith(stored, "/broker-workspace")) return std::string("/dashboard");
  for (const std::string_view editor : {"/following", "/copilot", "/strategy-builder", "/user-strategies"}) {
    if (startsWith(stored, editor)) return std::string("/discovery");
  }
  return stored;
}

RedirectDecision decideRedirect(const Location& location, const RedirectFacts& facts) {
  RedirectDecision decision;
  if (!location.fragment.empty() && location.fragment.front() == '/') {
    decision.redirect = Location::parse(location.fragment).toString();
    return decision;
  }
  const std::string& path = location.path;
  const bool recovery = facts.passwordRecovery || location.queryValue("view") == std::optional<std::string>("update-password");
  if (!facts.signedIn) {
    if (recovery) {
      decision.redirect = "/login?view=update-password";
    } else if (path != "/login") {
      decision.redirect = "/login";
    }
    return decision;
  }
  if (recovery) {
    if (path != "/login") decision.redirect = "/login?view=update-password";
    return decision;
  }
  if (path == "/following" || path == "/copilot") {
    decision.redirect = "/discovery";
    return decision;
  }
  if (startsWith(path, "/user-strategies")) {
    decision.redirect = userStrategiesTarget(location);
    return decision;
  }
  if (path == "/walkthrough") return decision;
  if (path != "/login" && path != "/") {
    decision.storeLastRoute = lastRouteEligible(path);
    decision.logPageView = true;
    return decision;
  }
  if (!facts.hasSeenWalkthrough) {
    decision.redirect = "/walkthrough";
    return decision;
  }
  decision.redirect = resumeLocation(facts.lastRoute).value_or("/dashboard");
  return decision;
}

GlobalRedirect appRedirect(AppRedirectHooks hooks) {
  return [hooks = std::move(hooks)](const Location& location, const RouteMatch*) -> std::optional<std::string> {
    RedirectFacts facts = hooks.facts ? hooks.facts() : RedirectFacts{};
    if (facts.signedIn && hooks.preferences && !facts.lastRoute) {
      try {
        facts.lastRoute = hooks.preferences->getString(kLastRouteKey);
      } catch (const std::exception& e) {
        AppLog::w(std::string("Failed to read last_route: ") + e.what(), "AppRouter");
      }
    }
    const RedirectDecision decision = decideRedirect(location, facts);
    if (decision.storeLastRoute && hooks.preferences) {
      try {
        hooks.preferences->setString(kLastRouteKey, location.toString());
      } catch (const std::exception& e) {
        AppLog::w(std::string("Failed to persist last_route: ") + e.what(), "AppRouter");
      }
    }
    if (decision.logPageView && hooks.pageView) hooks.pageView(location.path);
    return decision.redirect;
  };
}

}  // namespace zedevid
