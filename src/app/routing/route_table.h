#pragma once

// The route table and navigation as pure functions: which route a location names, its path and
// query parameters, where redirects send it (at most a few in a row), and the location of a named
// route. The widget host only maps the outcome onto screens.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/routing/location.h"

namespace zedevid {

struct RouteMatch;

// Another location to go to instead, or none to stay.
using RouteRedirect = std::function<std::optional<std::string>(const RouteMatch& match)>;

struct RouteDefinition {
  // Absolute ("/broker-workspace/:broker") at the top, relative ("risk") under a parent.
  std::string path;
  std::string name;
  // The branch of the home shell that the route belongs to; none for routes of the root navigator.
  std::optional<int> branch;
  std::vector<RouteDefinition> children;
  RouteRedirect redirect;
};

struct RouteMatch {
  Location location;
  // The names of the matched route and of its parents, outermost first.
  std::vector<std::string> stack;
  std::string pattern;
  std::map<std::string, std::string> pathParameters;
  std::optional<int> branch;

  const std::string& name() const { return stack.back(); }
  std::optional<std::string> pathParameter(const std::string& key) const;
  std::optional<std::string> queryParameter(std::string_view key) const { return location.queryValue(key); }
};

class RouteTable {
 public:
  explicit RouteTable(std::vector<RouteDefinition> routes);

  // The first route, in declaration order, whose pattern matches the whole path.
  std::optional<RouteMatch> match(const Location& location) const;
  std::optional<RouteMatch> match(std::string_view location) const { return match(Location::parse(location)); }

  // The location of the route named `name`; absent when there is no such route or a path
  // parameter is missing. Parameters are encoded.
  std::optional<std::string> locationOf(std::string_view name, const std::map<std::string, std::string>& pathParameters = {},
                                        const std::vector<std::pair<std::string, std::string>>& query = {}) const;
  // The location of the first route declared at the root of a shell branch.
  std::optional<std::string> firstLocationOfBranch(int branch) const;

 private:
  struct Flat {
    std::vector<std::string> segments;
    std::vector<std::string> stack;
    std::string pattern;
    std::optional<int> branch;
    std::vector<const RouteRedirect*> redirects;  // the route's own and its parents', outermost first
  };
  void flatten(const std::vector<RouteDefinition>& routes, const std::string& prefix, const std::vector<std::string>& stack,
               const std::vector<const RouteRedirect*>& redirects);

  friend struct Navigation;
  std::vector<RouteDefinition> routes_;
  std::vector<Flat> flat_;
};

// The outcome of going to a location: the route shown, the redirects taken, or an error (no
// route, a redirect loop, too many redirects).
struct NavigationOutcome {
  Location location;
  std::optional<RouteMatch> match;
  std::vector<std::string> redirects;
  std::optional<std::string> error;
  bool ok() const { return match.has_value() && !error; }
};

// Runs before every navigation, on the target location and its match (absent for unknown paths).
using GlobalRedirect = std::function<std::optional<std::string>(const Location& location, const RouteMatch* match)>;

inline constexpr int kDefaultRedirectLimit = 5;

// Resolves `target`: the global redirect, then the matched routes' own redirects, again for every
// new location. Returning the location being visited counts as staying.
NavigationOutcome navigate(const RouteTable& table, std::string_view target, const GlobalRedirect& redirect = {},
                           int redirectLimit = kDefaultRedirectLimit);

}  // namespace zedevid
