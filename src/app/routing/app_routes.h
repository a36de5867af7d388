#pragma once

// The program's route table and its redirect, as pure functions. `decideRedirect` answers, for a
// target location and what is known of the user, where to go instead and whether the visit is
// recorded (the last route kept in the preferences, a page view); `AppRedirect` wraps it with the
// preferences and analytics so the router can call it. The router follows at most a few redirects
// in a row and stops at a loop (route_table.h), so no rule here can keep it going round.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/routing/route_table.h"

namespace zedevid {

class Preferences;

inline constexpr const char* kLastRouteKey = "last_route";

// Branch indexes of the home shell.
enum ShellBranch : int { kDashboardBranch = 0, kDiscoveryBranch, kBacktesterBranch, kPortfolioBranch, kVpsBranch, kSettingsBranch };
inline constexpr int kShellBranchCount = 6;

// Every route of the program, in declaration order, with the route redirects of the editor and
// "/user-strategies".
RouteTable appRouteTable();

struct RedirectFacts {
  bool signedIn = false;
  bool passwordRecovery = false;  // the auth state says so
  bool hasSeenWalkthrough = false;
  std::optional<std::string> lastRoute;  // the stored "last_route"
};

struct RedirectDecision {
  std::optional<std::string> redirect;  // none: stay
  bool storeLastRoute = false;
  bool logPageView = false;
  bool operator==(const RedirectDecision&) const = default;
};

RedirectDecision decideRedirect(const Location& location, const RedirectFacts& facts);

// Where a stored last route resumes: itself, "/dashboard" when unsafe or a workspace location,
// "/discovery" for editor locations; absent when nothing usable is stored.
std::optional<std::string> resumeLocation(const std::optional<std::string>& lastRoute);

// Whether a visit of `path` may become the last route.
bool lastRouteEligible(std::string_view path);

// The router's redirect over live facts: `facts` is asked on every navigation (the stored last
// route is read through `preferences`), `pageView` is told the path of every recorded visit.
struct AppRedirectHooks {
  std::function<RedirectFacts()> facts;
  std::shared_ptr<Preferences> preferences;
  std::function<void(const std::string& path)> pageView;
};
GlobalRedirect appRedirect(AppRedirectHooks hooks);

}  // namespace zedevid
