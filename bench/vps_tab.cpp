// The VPS tab's data at scale: 200 runner sessions on 50 servers grouped and turned into the tab's
// data with 200 strategies (what every new list of sessions costs), and the grid's search, filter
// and sort over 1,000 strategies (what each settled keystroke or filter change costs). Goals: a
// session change under 16 ms on one core, search/filter/sort under 2 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/features/runner/domain/vps_node.h"

namespace zedevid {
namespace {

const DateTime kNow = DateTime::utc(2026, 6, 1, 12);

std::vector<RunnerSession> sessions(int count, int servers) {
  std::vector<RunnerSession> out;
  for (int i = 0; i < count; ++i) {
    RunnerSession s;
    s.id = "session-" + std::to_string(i);
    s.strategyId = "strategy-" + std::to_string(i);
    s.hostId = "host-" + std::to_string(i % servers);
    s.hostName = "  fra-" + std::to_string(i % servers) + "  ";
    s.serverIp = "10.0." + std::to_string(i % servers) + ".1";
    s.status = i % 3 == 0 ? RunnerStatus::offline : i % 3 == 1 ? RunnerStatus::online : RunnerStatus::paused;
    s.lastHeartbeatAt = kNow.subtract(seconds(i % 120));
    s.latencyMs = i % 400;
    s.cpuPercent = i % 100;
    s.memoryRssMb = 100 + i;
    s.uptimeSeconds = i * 61;
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<StrategyByMarket> strategies(int count) {
  std::vector<StrategyByMarket> out;
  for (int i = 0; i < count; ++i) {
    StrategyByMarket::Fields f;
    f.id = "strategy-" + std::to_string(i);
    f.name = (i % 2 ? "Grid " : "ema trend ") + std::to_string(count - i);
    f.recommendedMarkets = {i % 5 ? "ETHUSDT" : "BTCUSDT", "EURUSD"};
    out.emplace_back(std::move(f));
  }
  return out;
}

void SessionChangeRebuildsTheTab(benchmark::State& state) {
  const auto list = sessions(200, 50);
  const auto mine = strategies(200);
  for (auto _ : state) {
    const auto nodes = groupVpsNodes(list);
    const VpsNode* active = activeVpsNode(nodes, std::string("host-7"));
    auto data = buildVpsTabData(list, mine, active, kNow);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(SessionChangeRebuildsTheTab)->Unit(benchmark::kMillisecond);

void SearchFilterAndSortOfAThousandStrategies(benchmark::State& state) {
  const auto list = sessions(1000, 50);
  const auto mine = strategies(1000);
  const VpsDashboardState query{"btc", VpsStrategyFilter::running, VpsStrategySort::name};
  const VpsDashboardState status{"", VpsStrategyFilter::all, VpsStrategySort::status};
  for (auto _ : state) {
    auto a = filterVpsStrategies(query, list, mine, kNow);
    auto b = filterVpsStrategies(status, list, mine, kNow);
    auto counts = countVpsStrategies(list, mine, kNow);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(SearchFilterAndSortOfAThousandStrategies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
