/*
 * Groups runner sessions into servers and derives from them the figures, lists and counts that the
 * VPS tab shows. `groupVpsNodes` builds the nodes, `activeVpsNode` picks one of them, and
 * `buildVpsTabData` uses that choice to select strategies. The filter and the counts work on
 * strategies instead, through a lookup from strategy id to session. Nothing is cached: the results
 * follow from the arguments, and the caller passes in the time wherever being online matters.
 */
#include "app/features/runner/domain/vps_node.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include <cctype>

namespace zedevid {

namespace {

std::string lowerText(std::string text) {
  // `std::tolower` is undefined for negative values, so each byte is taken as unsigned char. The
  // mapping goes byte by byte and does not fold multi-byte UTF-8 letters.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The map holds pointers into `sessions`, so it must not outlive that vector or be used after the
// vector changes. Assigning through the index lets the last session of a strategy win.
std::unordered_map<std::string, const RunnerSession*> sessionByStrategy(const std::vector<RunnerSession>& sessions) {
  std::unordered_map<std::string, const RunnerSession*> byStrategy;
  for (const auto& s : sessions) byStrategy[s.strategyId] = &s;
  return byStrategy;
}

// A strategy without a session counts as not running. The session's status is not looked at here,
// unlike in `runningCount`.
bool isRunning(const std::unordered_map<std::string, const RunnerSession*>& byStrategy, const StrategyByMarket& strategy, DateTime now) {
  const auto found = byStrategy.find(strategy.id());
  return found != byStrategy.end() && found->second->isActuallyOnline(now);
}

}  // namespace

// The server's identity comes from the first session alone; later sessions add only to the
// figures. With no sessions, the node keeps its default provider and gets a numbered name.
VpsNode VpsNode::fromSessions(int number, std::string key, std::vector<RunnerSession> sessions) {
  VpsNode node;
  node.key = std::move(key);
  if (!sessions.empty()) {
    const RunnerSession& first = sessions.front();
    if (first.hostName) node.hostName = trimmedText(*first.hostName);
    node.serverIp = first.serverIp;
    if (!first.cloudProvider.empty()) node.cloudProvider = first.cloudProvider;
    node.datacenterRegion = first.datacenterRegion;
  }
  // A host name of blanks was trimmed to an empty string: it stays set in `hostName`, but the name
  // falls back to the number, such as "VPS#2".
  node.name = node.hostName && !node.hostName->empty() ? *node.hostName : fmt::format("VPS#{}", number);
  node.sessions = std::move(sessions);
  return node;
}

bool VpsNode::isOnline(DateTime now) const {
  return std::any_of(sessions.begin(), sessions.end(), [now](const RunnerSession& s) { return s.isActuallyOnline(now); });
}

int VpsNode::activeStrategiesCount(DateTime now) const {
  return static_cast<int>(
      std::count_if(sessions.begin(), sessions.end(), [now](const RunnerSession& s) { return s.isActuallyOnline(now); }));
}

std::int64_t VpsNode::uptimeSeconds() const {
  std::int64_t most = 0;
  for (const auto& s : sessions) most = std::max(most, s.uptimeSeconds);
  return most;
}

// Zero and negative values count as unmeasured, so latencies of 0, 120 and 45 give 45. If none is
// positive, the first session's value is returned as it is.
std::int64_t VpsNode::latencyMs() const {
  std::optional<std::int64_t> least;
  for (const auto& s : sessions) {
    if (s.latencyMs > 0 && (!least || s.latencyMs < *least)) least = s.latencyMs;
  }
  if (least) return *least;
  return sessions.empty() ? 0 : sessions.front().latencyMs;
}

// Memory is added up over the sessions, while `cpuPercent` takes the highest single value:
// sessions with 100 MB at 20 % and 50 MB at 35 % give 150 MB and 35 %.
double VpsNode::memoryRssMb() const {
  double sum = 0;
  for (const auto& s : sessions) sum += s.memoryRssMb;
  return sum;
}

double VpsNode::cpuPercent() const {
  double most = 0;
  for (const auto& s : sessions) most = std::max(most, s.cpuPercent);
  return most;
}

std::string VpsNode::formattedUptime() const {
  const std::int64_t u = uptimeSeconds();
  if (u < 1) return "0s";
  // Each unit is the remainder of the larger one: 93784 seconds give 1 day, 2 hours and 3 minutes,
  // shown as "1d 2h 3m" with the last 4 seconds dropped. Zero parts below the leading unit stay,
  // so 7200 gives "2h 0m".
  const std::int64_t d = u / 86400, h = (u % 86400) / 3600, m = (u % 3600) / 60;
  if (d > 0) return fmt::format("{}d {}h {}m", d, h, m);
  if (h > 0) return fmt::format("{}h {}m", h, m);
  if (m > 0) return fmt::format("{}m", m);
  return fmt::format("{}s", u % 60);
}

std::string VpsNode::formattedRam() const { return fmt::format("{:.1f} MB", memoryRssMb()); }
std::string VpsNode::formattedCpu() const { return fmt::format("{:.1f} %", cpuPercent()); }

std::vector<VpsNode> groupVpsNodes(const std::vector<RunnerSession>& sessions) {
  // The map iterates in key order, so the order of first appearance is kept separately. The
  // numbers in fallback names depend on it.
  std::vector<std::string> order;
  std::map<std::string, std::vector<RunnerSession>> groups;
  for (const auto& s : sessions) {
    // Keys are not trimmed: a host id of blanks is a key of its own.
    std::string key = s.hostId && !s.hostId->empty() ? *s.hostId : s.serverIp && !s.serverIp->empty() ? *s.serverIp : s.id;
    auto [it, fresh] = groups.try_emplace(key);
    if (fresh) order.push_back(key);
    it->second.push_back(s);
  }
  std::vector<VpsNode> nodes;
  nodes.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Each key occurs once in `order`, so each group is moved out exactly once.
    nodes.push_back(VpsNode::fromSessions(static_cast<int>(i + 1), order[i], std::move(groups[order[i]])));
  }
  return nodes;
}

// The result points into `nodes` and is valid only while that vector is alive and unchanged. A
// selected key that no longer matches falls back to the first node.
const VpsNode* activeVpsNode(const std::vector<VpsNode>& nodes, const std::optional<std::string>& selectedKey) {
  if (nodes.empty()) return nullptr;
  if (selectedKey) {
    for (const auto& n : nodes) {
      if (n.key == *selectedKey) return &n;
    }
  }
  return &nodes.front();
}

VpsTabData buildVpsTabData(const std::vector<RunnerSession>& sessions, const std::vector<StrategyByMarket>& strategies,
                           const VpsNode* activeNode, DateTime now) {
  VpsTabData data;
  for (const auto& s : strategies) {
    // Strategies without an id are left out here, and so from `nodeStrategies` too.
    if (!s.id().empty()) data.myStrategies.push_back(s);
  }
  // This counts sessions, not strategies: two online sessions of one strategy add 2.
  data.runningCount = static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [now](const RunnerSession& s) {
    return s.isActuallyOnline(now) && s.status != RunnerStatus::paused;
  }));
  std::set<std::string> onNode;
  if (activeNode) {
    for (const auto& s : activeNode->sessions) onNode.insert(s.strategyId);
  }
  for (const auto& s : data.myStrategies) {
    if (onNode.count(s.id())) data.nodeStrategies.push_back(s);
  }
  if (!sessions.empty()) data.firstSession = sessions.front();
  return data;
}

std::vector<StrategyByMarket> filterVpsStrategies(const VpsDashboardState& state, const std::vector<RunnerSession>& sessions,
                                                  const std::vector<StrategyByMarket>& strategies, DateTime now) {
  const auto byStrategy = sessionByStrategy(sessions);
  // Trimming makes a query of blanks empty, and an empty query matches every strategy.
  const std::string q = lowerText(trimmedText(state.searchQuery));
  // Each strategy's lower-cased name and running flag once; the sort moves indices, not strategies.
  struct Kept {
    std::size_t index;
    std::string name;
    bool running;
  };
  std::vector<Kept> kept;
  kept.reserve(strategies.size());
  for (std::size_t i = 0; i < strategies.size(); ++i) {
    const StrategyByMarket& s = strategies[i];
    std::string name = lowerText(s.name());
    bool matches = q.empty() || name.find(q) != std::string::npos;
    // The markets are searched only if the name did not match; one matching market is enough.
    for (const auto& market : s.recommendedMarkets()) {
      if (matches) break;
      matches = lowerText(market).find(q) != std::string::npos;
    }
    if (!matches) continue;
    const bool running = isRunning(byStrategy, s, now);
    if (state.filter == VpsStrategyFilter::running && !running) continue;
    if (state.filter == VpsStrategyFilter::stopped && running) continue;
    kept.push_back({i, std::move(name), running});
  }
  if (state.sort == VpsStrategySort::name) {
    // Names compare by the bytes of their lower-cased form, and equal names keep their input
    // order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.name < b.name; });
  } else {
    // Sorting by status only moves the running strategies to the front; both groups keep their
    // input order.
    std::stable_partition(kept.begin(), kept.end(), [](const Kept& k) { return k.running; });
  }
  std::vector<StrategyByMarket> out;
  out.reserve(kept.size());
  for (const Kept& k : kept) out.push_back(strategies[k.index]);
  return out;
}

VpsStrategyCounts countVpsStrategies(const std::vector<RunnerSession>& sessions, const std::vector<StrategyByMarket>& strategies,
                                     DateTime now) {
  const auto byStrategy = sessionByStrategy(sessions);
  VpsStrategyCounts counts;
  counts.all = static_cast<int>(strategies.size());
  for (const auto& s : strategies) counts.running += isRunning(byStrategy, s, now) ? 1 : 0;
  // Taken as the remainder, so running and stopped always add up to all.
  counts.stopped = counts.all - counts.running;
  return counts;
}

std::vector<VpsNode> searchVpsNodes(const std::vector<VpsNode>& nodes, const std::string& query) {
  if (query.empty()) return nodes;
  // The query is lower-cased but not trimmed, so a blank in it has to match as well.
  const std::string q = lowerText(query);
  std::vector<VpsNode> kept;
  for (const auto& n : nodes) {
    if (lowerText(n.name).find(q) != std::string::npos || (n.serverIp && n.serverIp->find(q) != std::string::npos) ||
        (n.datacenterRegion && lowerText(*n.datacenterRegion).find(q) != std::string::npos)) {
      kept.push_back(n);
    }
  }
  return kept;
}

// Strategies are compared by id alone, so a differing name or market makes no difference.
std::vector<StrategyByMarket> strategiesNotOnNode(const std::vector<StrategyByMarket>& all,
                                                  const std::vector<StrategyByMarket>& onNode) {
  std::set<std::string> ids;
  for (const auto& s : onNode) ids.insert(s.id());
  std::vector<StrategyByMarket> rest;
  for (const auto& s : all) {
    if (!ids.count(s.id())) rest.push_back(s);
  }
  return rest;
}

// The limits belong to the slower grade: 99 is good, 100 fair, 299 fair and 300 poor. A latency of
// 0 also grades as good.
LatencyGrade latencyGrade(std::int64_t latencyMs) {
  if (latencyMs < 100) return LatencyGrade::good;
  if (latencyMs < 300) return LatencyGrade::fair;
  return LatencyGrade::poor;
}

}  // namespace zedevid
