#include "app/routing/route_table.h"

#include <algorithm>

namespace zedevid {

namespace {

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

std::string joinPath(const std::string& prefix, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  if (prefix.empty() || prefix == "/") return "/" + path;
  return prefix + "/" + path;
}

}  // namespace

std::optional<std::string> RouteMatch::pathParameter(const std::string& key) const {
  const auto found = pathParameters.find(key);
  if (found == pathParameters.end()) return std::nullopt;
  return found->second;
}

RouteTable::RouteTable(std::vector<RouteDefinition> routes) : routes_(std::move(routes)) {
  flatten(routes_, "", {}, {});
}

void RouteTable::flatten(const std::vector<RouteDefinition>& routes, const std::string& prefix,
                         const std::vector<std::string>& stack, const std::vector<const RouteRedirect*>& redirects) {
  for (const auto& route : routes) {
    Flat flat;
    flat.pattern = joinPath(prefix, route.path);
    flat.segments = splitPath(flat.pattern);
    flat.stack = stack;
    flat.stack.push_back(route.name);
    flat.branch = route.branch;
    flat.redirects = redirects;
    if (route.redirect) flat.redirects.push_back(&route.redirect);
    flat_.push_back(flat);
    flatten(route.children, flat.pattern, flat.stack, flat.redirects);
  }
}

std::optional<RouteMatch> RouteTable::match(const Location& location) const {
  const auto segments = splitPath(location.path);
  for (const auto& flat : flat_) {
    if (flat.segments.size() != segments.size()) continue;
    std::map<std::string, std::string> parameters;
    bool matched = true;
    for (std::size_t i = 0; i < segments.size() && matched; ++i) {
      const auto& want = flat.segments[i];
      if (want.front() == ':') {
        parameters[want.substr(1)] = percentDecode(segments[i], false);
      } else {
        matched = want == segments[i];
      }
    }
    if (!matched) continue;
    RouteMatch match;
    match.location = location;
    match.stack = flat.stack;
    match.pattern = flat.pattern;
    match.pathParameters = std::move(parameters);
    match.branch = flat.branch;
    return match;
  }
  return std::nullopt;
}

std::optional<std::string> RouteTable::locationOf(std::string_view name,
                                                  const std::map<std::string, std::string>& pathParameters,
                                                  const std::vector<std::pair<std::string, std::string>>& query) const {
  for (const auto& flat : flat_) {
    if (flat.stack.back() != name) continue;
    Location location;
    location.path.clear();
    for (const auto& segment : flat.segments) {
      location.path += '/';
      if (segment.front() == ':') {
        const auto found = pathParameters.find(segment.substr(1));
        if (found == pathParameters.end() || found->second.empty()) return std::nullopt;
        location.path += percentEncode(found->second);
      } else {
        location.path += segment;
      }
    }
    if (location.path.empty()) location.path.push_back('/');
    location.query = query;
    return location.toString();
  }
  return std::nullopt;
}

std::optional<std::string> RouteTable::firstLocationOfBranch(int branch) const {
  for (const auto& flat : flat_) {
    if (flat.branch == branch && flat.stack.size() == 1) {
      if (auto location = locationOf(flat.stack.back())) return location;
    }
  }
  return std::nullopt;
}

struct Navigation {
  static std::vector<const RouteRedirect*> redirectsOf(const RouteTable& table, const RouteMatch& match) {
    for (const auto& flat : table.flat_) {
      if (flat.pattern == match.pattern && flat.stack == match.stack) return flat.redirects;
    }
    return {};
  }
};

NavigationOutcome navigate(const RouteTable& table, std::string_view target, const GlobalRedirect& redirect,
                           int redirectLimit) {
  NavigationOutcome outcome;
  outcome.location = Location::parse(target);
  std::vector<std::string> visited{outcome.location.toString()};

  // Follows one redirect; false when navigation must stop with an error.
  const auto follow = [&](const std::string& next) {
    const Location nextLocation = Location::parse(next);
    const std::string text = nextLocation.toString();
    if (std::find(visited.begin(), visited.end(), text) != visited.end()) {
      outcome.error = "Redirect loop detected: " + text;
      return false;
    }
    if (static_cast<int>(outcome.redirects.size()) >= redirectLimit) {
      outcome.error = "Too many redirects (more than " + std::to_string(redirectLimit) + ")";
      return false;
    }
    outcome.redirects.push_back(text);
    visited.push_back(text);
    outcome.location = nextLocation;
    return true;
  };

  for (;;) {
    auto match = table.match(outcome.location);
    if (redirect) {
      const auto next = redirect(outcome.location, match ? &*match : nullptr);
      if (next && Location::parse(*next).toString() != outcome.location.toString()) {
        if (!follow(*next)) return outcome;
        continue;
      }
    }
    if (!match) {
      outcome.error = "No route for location: " + outcome.location.toString();
      return outcome;
    }
    bool moved = false;
    for (const auto* routeRedirect : Navigation::redirectsOf(table, *match)) {
      const auto next = (*routeRedirect)(*match);
      if (next && Location::parse(*next).toString() != outcome.location.toString()) {
        if (!follow(*next)) return outcome;
        moved = true;
        break;
      }
    }
    if (moved) continue;
    outcome.match = std::move(match);
    return outcome;
  }
}

}  // namespace zedevid
