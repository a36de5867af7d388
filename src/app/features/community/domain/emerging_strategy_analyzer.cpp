/*
 * Compares strategies with the strongest one of their own market and picks a single winner over
 * all markets. findEmergingStrategy drives it: group by market, choose each group's benchmark,
 * score the others against it, and use the fallback ranking if none qualifies. Groups hold
 * pointers into the caller's list, which must stay unchanged during the call; the insight holds
 * copies. Ties go to the strategy met first, so the input order matters.
 */
#include "app/features/community/domain/emerging_strategy_analyzer.h"

#include <algorithm>
#include <limits>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {

std::string EmergingStrategyInsight::formattedPipsSpread() const {
  return (pipsSpread >= 0 ? "+" : "") + toStringAsFixed(pipsSpread, 1) + " Pips";
}

bool EmergingStrategyInsight::operator==(const EmergingStrategyInsight& other) const {
  // Benchmarks match when both are absent or both have the same id.
  const bool sameBenchmark = benchmark.has_value() == other.benchmark.has_value() &&
                             (!benchmark || benchmark->id() == other.benchmark->id());
  return strategy.id() == other.strategy.id() && sameBenchmark && market == other.market && isEmerging == other.isEmerging;
}

std::string EmergingStrategyAnalyzer::marketOf(const StrategyModel& s) {
  if (s.market()) return *s.market();
  if (!s.recommendedMarkets().empty()) return s.recommendedMarkets().front();
  switch (s.assetClass()) {
    case AssetClass::crypto: return "Crypto";
    case AssetClass::gold: return "Gold";
    default: return "Forex";
  }
}

long long EmergingStrategyAnalyzer::benchmarkScore(const StrategyModel& s) {
  long long score = 3 * s.activeCopiersCount() + 2 * s.followersCount();
  if (s.isVerified()) score += 10;
  if (s.activeDays() > 30) score += 10;
  if (s.tradesCount() > 50) score += 5;
  return score;
}

std::vector<EmergingStrategyAnalyzer::Group> EmergingStrategyAnalyzer::groupByMarket(const std::vector<StrategyModel>& strategies) {
  std::vector<Group> groups;
  for (const auto& s : strategies) {
    // Trimmed and upper-cased, so " gold" and "Gold" share the group "GOLD".
    const std::string key = toUpperAscii(trim(marketOf(s)));
    auto found = std::find_if(groups.begin(), groups.end(), [&key](const Group& g) { return g.first == key; });
    if (found == groups.end()) {
      groups.push_back({key, {}});
      // push_back may have moved the groups, so the iterator is taken anew.
      found = groups.end() - 1;
    }
    found->second.push_back(&s);
  }
  return groups;
}

// Needs a non-empty group, which groupByMarket guarantees by adding a strategy to each group it
// creates.
const StrategyModel& EmergingStrategyAnalyzer::identifyMarketBenchmark(const Group& group) {
  const StrategyModel* best = group.second.front();
  for (const auto* s : group.second) {
    if (benchmarkScore(*s) > benchmarkScore(*best)) best = s;
  }
  return *best;
}

std::optional<EmergingStrategyInsight> EmergingStrategyAnalyzer::findEmergingStrategy(
    const std::vector<StrategyModel>& strategies) const {
  if (strategies.empty()) return std::nullopt;
  std::optional<EmergingStrategyInsight> result;
  double bestScore = -std::numeric_limits<double>::infinity();
  for (const auto& group : groupByMarket(strategies)) {
    // A lone strategy would be its own benchmark, with nothing to compare.
    if (group.second.size() < 2) continue;
    const StrategyModel& b = identifyMarketBenchmark(group);
    for (const auto* s : group.second) {
      // Compared by id, so a second entry of the benchmark is skipped too.
      if (s->id() == b.id()) continue;
      const double dW = s->winRate() - b.winRate();
      const double dP = s->totalProfitPips() - b.totalProfitPips();
      const double dD = s->drawdown() - b.drawdown();
      // A win rate 0.05 higher, 100 more pips and a drawdown larger by 4 give 10 + 100 - 6 = 104.
      // A smaller drawdown raises the score.
      const double score = dW * 200 + dP - dD * 1.5;
      // Every comparison with NaN is false, so such a strategy never qualifies.
      const bool qualifies = score > 0 && (dP > 0 || dW > 0.02) && s->totalProfitPips() > 0 && dD < 20 && score > bestScore;
      if (!qualifies) continue;
      // Without a market of its own the strategy is shown under its group's key.
      const bool ownMarket = s->market() || !s->recommendedMarkets().empty();
      result = EmergingStrategyInsight{*s, b, ownMarket ? marketOf(*s) : group.first, dP, true};
      // Carried across groups, so a later market must beat the best of the earlier ones.
      bestScore = score;
    }
  }
  if (result) return result;
  return createFallbackInsight(strategies);
}

EmergingStrategyInsight EmergingStrategyAnalyzer::createFallbackInsight(const std::vector<StrategyModel>& strategies) {
  std::vector<const StrategyModel*> sorted;
  for (const auto& s : strategies) sorted.push_back(&s);
  // Verified first, then more pips, then the higher win rate, then the lower rank number. Full
  // ties keep their input order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const StrategyModel* a, const StrategyModel* b) {
    if (a->isVerified() != b->isVerified()) return a->isVerified();
    if (a->totalProfitPips() != b->totalProfitPips()) return a->totalProfitPips() > b->totalProfitPips();
    if (a->winRate() != b->winRate()) return a->winRate() > b->winRate();
    return a->rank() < b->rank();
  });
  // front() relies on the empty list having been turned away by findEmergingStrategy.
  const StrategyModel& f = *sorted.front();
  return EmergingStrategyInsight{f, std::nullopt, marketOf(f), 0.0, false};
}

}  // namespace zedevid
