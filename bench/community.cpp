// The community's rules at their sizes: 5,000 published listings through the advanced filters,
// the collective order and one page; the originality of a fork (10 indicators, 12 reasons, 30
// composites) against 1,000 parents, and a rebuild that changed no hash. Goals: a page at most
// 5 ms median, 1,000 comparisons at most 100 ms, an unchanged rebuild at most 0.2 ms, one core.

#include <benchmark/benchmark.h>

#include <random>

#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/domain/originality.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

std::vector<StrategyModel> listings(int n) {
  // The fixed seed gives every run with the same standard library the same listings. The draws
  // below are taken in statement order, so reordering the fields changes the data.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<StrategyModel> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    StrategyModel::Fields f;
    f.id = "s" + std::to_string(i);
    f.name = "Strategy " + std::to_string(i);
    // Spans -1000 up to 3000, so that losing strategies are among the listings too.
    f.totalProfitPips = unit(random) * 4000 - 1000;
    f.winRate = unit(random) * 100;
    f.drawdown = unit(random) * 40;
    f.activeCopiersCount = static_cast<std::int64_t>(unit(random) * 50);
    f.rank = i + 1;
    // Every third listing names a parent at a third of its index: listing 9 is a fork of s3,
    // listings 10 and 11 have no parent.
    if (i % 3 == 0) f.parentId = "s" + std::to_string(i / 3);
    out.push_back(StrategyModel(f));
  }
  return out;
}

void BM_LeaderboardPageOfFiveThousand(benchmark::State& state) {
  const auto all = listings(5000);
  const StrategiesFilter filter = StrategiesFilter().copyWith(StrategiesFilterChanges{
      .sortBy = std::string("collective_pips"), .onlyOriginalBlueprints = true, .minWinRate = 40.0, .maxDrawdown = 25.0});
  std::size_t shown = 0;
  for (auto _ : state) {
    auto list = filter.apply(all);
    // Paged over the filtered count, not the 5,000, so filter, order and page are all timed
    // together.
    const auto page = TablePaginationData::compute(3, static_cast<int>(list.size()));
    auto rows = page.slice(list);
    shown = list.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_LeaderboardPageOfFiveThousand)->Unit(benchmark::kMillisecond);

// A strategy with 10 indicators and 12 reasons holding 30 composites, `shift` moving its numbers.
StrategyByMarket sizeable(const std::string& id, int shift) {
  Json indicators = Json::array();
  for (int i = 0; i < 10; ++i) {
    // The modulo binds before the sums, so lengths run from 10 + i to 16 + i: with shift 9, the
    // indicator at i = 4 gets 10 + 4 + 2 = 16.
    indicators.push_back(Json{{"id", i + 1},
                              {"indicatorName", i % 2 == 0 ? "relativeStrengthIndex" : "exponentialMovingAverage"},
                              {"inputIndicators", Json::array({Json{{"title", "length"}, {"value", 10 + i + shift % 7}, {"type", "integer"}}})}});
  }
  Json reasons = Json::array();
  int composite = 0;
  for (int r = 0; r < 12; ++r) {
    Json composites = Json::array();
    // Six reasons of three and six of two make the 30 composites: 6 * 3 + 6 * 2.
    const int count = r < 6 ? 3 : 2;
    // The composite number runs on across the reasons, which keeps the ids unique within a
    // strategy; the seventh reason starts at 18.
    for (int c = 0; c < count; ++c, ++composite) {
      // The operator follows the parity of composite plus shift, so an odd change of shift flips
      // it in every composite. Together with the lengths' cycle of 7, the numbers repeat every 14
      // shifts, and only the ids and the name still differ.
      composites.push_back(Json{{"id", id + "-c" + std::to_string(composite)},
                                {"name", "Logic " + std::to_string(composite)},
                                {"expression_string", "(0 AND 1)"},
                                {"children",
                                 Json{{"0", Json{{"name", "CompareValuesCondition"},
                                                 {"params", Json{{"source1", "a"}, {"operator", (composite + shift) % 2 ? "crossover" : "above"}}}}},
                                      {"1", Json{{"name", "CandleIsBullish"}}}}}});
    }
    reasons.push_back(Json{{"key", Json{{"id", id + "-r" + std::to_string(r)}, {"reason", "R" + std::to_string(r)},
                                        {"category", r % 3 == 0 ? "buy" : r % 3 == 1 ? "sell" : "close"}}},
                           {"value", composites}});
  }
  return StrategyByMarket::fromMap(Json{{"id", id}, {"name", id}, {"indicator_settings", indicators}, {"strategy_reasons", reasons}});
}

void BM_OriginalityAgainstAThousandParents(benchmark::State& state) {
  // The parents' hashes are stored with their rows; the fork's is digested once per pass.
  std::vector<StrategyByMarket> parents;
  std::vector<std::string> hashes;
  for (int i = 0; i < 1000; ++i) {
    // Parents 3, 17, 31 and so on carry the fork's own lengths and operators, so the comparisons
    // cover near copies as well as changed strategies.
    parents.push_back(sizeable("p" + std::to_string(i), i));
    hashes.push_back(StrategySimilarityService::computeStructuralHash(parents.back()));
  }
  const StrategyByMarket fork = sizeable("fork", 3);
  for (auto _ : state) {
    const std::string forkHash = StrategySimilarityService::computeStructuralHash(fork);
    double sum = 0;
    for (std::size_t i = 0; i < parents.size(); ++i) {
      // Both hashes are handed in, and hashes[i] must belong to parents[i]. Summing the results
      // and keeping the sum stops the optimizer from dropping the comparisons.
      sum += StrategySimilarityService::compare(parents[i], hashes[i], fork, forkHash).overallSimilarity;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OriginalityAgainstAThousandParents)->Unit(benchmark::kMillisecond);

void BM_OriginalityUnchangedRebuild(benchmark::State& state) {
  const StrategyByMarket parent = sizeable("parent", 0);
  const StrategyByMarket fork = sizeable("fork", 3);
  OriginalityComparer comparer;
  // Measured once before the timing starts, so the first comparison of the pair stays out of the
  // result and each timed pass repeats a known pair.
  comparer.measure(parent, fork);
  for (auto _ : state) benchmark::DoNotOptimize(comparer.measure(parent, fork).overallSimilarity);
  // Read after the loop: a count that grows with the iterations would show that unchanged passes
  // are comparing again.
  state.counters["compares"] = static_cast<double>(comparer.compareCount());
}
BENCHMARK(BM_OriginalityUnchangedRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zedevid
