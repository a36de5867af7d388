#pragma once

// The user's runners by server, as the VPS tab shows them. A server is no row of its own: it is the
// group of runner sessions that share a host id, else a server address, else a lone session. Also
// the grid's search, filter and sort over the strategies of a server, and its counts. Pure values;
// every "online" here is `isActuallyOnline` at the given time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/runner_session.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

struct VpsNode {
  std::string key;
  std::string name;
  std::optional<std::string> hostName;
  std::optional<std::string> serverIp;
  std::string cloudProvider = "digitalocean";
  std::optional<std::string> datacenterRegion;
  std::vector<RunnerSession> sessions;

  // `number` names an unnamed server "VPS#<number>".
  static VpsNode fromSessions(int number, std::string key, std::vector<RunnerSession> sessions);

  const RunnerSession* primarySession() const { return sessions.empty() ? nullptr : &sessions.front(); }
  bool isOnline(DateTime now) const;
  // Online sessions, paused ones included.
  int activeStrategiesCount(DateTime now) const;
  std::int64_t uptimeSeconds() const;
  // The smallest measured latency; without one the primary session's.
  std::int64_t latencyMs() const;
  double memoryRssMb() const;
  double cpuPercent() const;
  // Below an hour whole minutes alone ("2m"), where a session shows "2m 5s".
  std::string formattedUptime() const;
  std::string formattedRam() const;
  std::string formattedCpu() const;

  bool operator==(const VpsNode&) const = default;
};

// The servers in order of their keys' first appearance, numbered from 1.
std::vector<VpsNode> groupVpsNodes(const std::vector<RunnerSession>& sessions);
// The selected server while it exists, else the first; none without servers.
const VpsNode* activeVpsNode(const std::vector<VpsNode>& nodes, const std::optional<std::string>& selectedKey);

struct VpsTabData {
  std::vector<StrategyByMarket> myStrategies;
  // Online and not paused, over every server.
  int runningCount = 0;
  // The strategies of the active server's sessions, in the order of `myStrategies`.
  std::vector<StrategyByMarket> nodeStrategies;
  std::optional<RunnerSession> firstSession;
};
VpsTabData buildVpsTabData(const std::vector<RunnerSession>& sessions, const std::vector<StrategyByMarket>& strategies,
                           const VpsNode* activeNode, DateTime now);

enum class VpsStrategyFilter { all, running, stopped };
enum class VpsStrategySort { name, status };

struct VpsDashboardState {
  std::string searchQuery;
  VpsStrategyFilter filter = VpsStrategyFilter::all;
  VpsStrategySort sort = VpsStrategySort::name;
  bool operator==(const VpsDashboardState&) const = default;
};

struct VpsStrategyCounts {
  int all = 0;
  int running = 0;
  int stopped = 0;
  bool operator==(const VpsStrategyCounts&) const = default;
};

// A later session of the same strategy replaces an earlier one; running = that session is online.
std::vector<StrategyByMarket> filterVpsStrategies(const VpsDashboardState& state, const std::vector<RunnerSession>& sessions,
                                                  const std::vector<StrategyByMarket>& strategies, DateTime now);
// Ignores the search and the filter.
VpsStrategyCounts countVpsStrategies(const std::vector<RunnerSession>& sessions, const std::vector<StrategyByMarket>& strategies,
                                     DateTime now);

// Servers passing the node dialog's search: name or region (lower-cased) or address containing it.
std::vector<VpsNode> searchVpsNodes(const std::vector<VpsNode>& nodes, const std::string& query);
// The user's strategies not yet on the server, in their order.
std::vector<StrategyByMarket> strategiesNotOnNode(const std::vector<StrategyByMarket>& all,
                                                  const std::vector<StrategyByMarket>& onNode);

// The colour role of a latency: below 100 ms good, below 300 ms fair, else poor.
enum class LatencyGrade { good, fair, poor };
LatencyGrade latencyGrade(std::int64_t latencyMs);

}  // namespace zedevid
