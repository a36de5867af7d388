#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "condition_probes.h"
#include "domain/conditions/atomic_condition_factory.h"
#include "domain/models/conditions/condition_catalogue.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

// Every probe row is fed live the way a chart trades: the conditions are built once, each candle
// arrives as forming ticks (answered at every tick, so that caches fill) and ends as the closed bar.
// After every closed bar the answers at the newest candles are compared with a recompute.

constexpr std::size_t kTicksPerBar = 5;
constexpr std::int64_t kNewest = 3;

using Conditions = std::vector<std::unique_ptr<AtomicCondition>>;

Conditions build(FakeConditionEngine& engine, const std::vector<Probe>& list) {
  Conditions out;
  for (const Probe& p : list) out.push_back(engine.parser().getAtomicConditions(p.row));
  return out;
}

// Answers of one condition at the given candles, each without and with a trade under evaluation.
std::vector<bool> answers(const AtomicCondition& condition, const std::vector<std::int64_t>& indexes, const Trade& trade) {
  std::vector<bool> out;
  for (std::int64_t i : indexes) {
    out.push_back(condition.checkAt(i, nullptr, nullptr));
    out.push_back(condition.checkAt(i, nullptr, &trade));
  }
  return out;
}

std::vector<std::int64_t> newest(std::int64_t count) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i < count; ++i) out.push_back(i);
  return out;
}

// Records the first difference per probe, so that a faulty class reports once, with its bar.
class Differences {
 public:
  explicit Differences(std::string check) : check_(std::move(check)) {}

  void compare(const std::vector<Probe>& list, const Conditions& actual, const Conditions& expected,
               const std::vector<std::int64_t>& indexes, const Trade& trade, const std::string& where) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (first_.contains(k)) continue;
      std::vector<bool> a;
      std::vector<bool> e;
      // A class that throws on one side is a difference too.
      try {
        a = answers(*actual[k], indexes, trade);
      } catch (const std::exception& error) {
        first_[k] = where + ": the live conditions threw \"" + error.what() + "\"";
        continue;
      }
      try {
        e = answers(*expected[k], indexes, trade);
      } catch (const std::exception& error) {
        first_[k] = where + ": the recompute threw \"" + error.what() + "\"";
        continue;
      }
      for (bool met : a) metCount_[k] += met ? 1 : 0;
      for (std::size_t j = 0; j < a.size(); ++j) {
        if (a[j] == e[j]) continue;
        first_[k] = where + ", candle " + std::to_string(indexes[j / 2]) + (j % 2 ? " for a trade" : "") +
                    ": " + (a[j] ? "met" : "not met") + " live, " + (e[j] ? "met" : "not met") + " on the recompute";
        break;
      }
    }
  }
  void report(const std::vector<Probe>& list) const {
    for (const auto& [k, text] : first_) ADD_FAILURE() << check_ << ", " << list[k].label << ": " << text;
  }
  // Not vacuous: most probes are met somewhere (fixed-answer classes aside).
  void expectMostMet(const std::vector<Probe>& list) const {
    int silent = 0;
    for (std::size_t k = 0; k < list.size(); ++k) silent += metCount_.contains(k) && metCount_.at(k) > 0 ? 0 : 1;
    EXPECT_LT(silent, static_cast<int>(list.size()) / 3) << check_;
  }

 private:
  std::string check_;
  std::map<std::size_t, std::string> first_;
  std::map<std::size_t, int> metCount_;
};

// The forming ticks of `bar`, each answered by the live conditions, then the closed bar.
void feedBar(FakeConditionEngine& engine, const Conditions& conditions, const Candle& bar, std::size_t seed,
             const Trade& trade) {
  for (const Candle& tick : synthesiseTicks(bar, kTicksPerBar, 0x11u ^ (seed * 0x9e37u))) {
    engine.onNewCandle(tick);
    for (const auto& c : conditions) (void)answers(*c, newest(kNewest), trade);
  }
}

TEST(ConditionLiveFeed, EveryBuiltClassAnswersLiveAsARecomputeOverTheSameHistory) {
  const std::vector<Candle> candles = candlesWithVolumes();
  const std::size_t history = 30;
  const std::vector<Probe> list = probes();
  const Trade trade = makeTrade("t", DealDirection::SELL, 1.1, 1.103, 1.095);

  FakeConditionEngine live({candles.begin(), candles.begin() + history});
  live.followFeedLive();
  prepare(live, candles);
  const Conditions conditions = build(live, list);
  EXPECT_TRUE(live.parser().loadWarnings().empty());

  Differences differences("live against a fresh build");
  for (std::size_t bar = history; bar < candles.size(); ++bar) {
    feedBar(live, conditions, candles[bar], bar, trade);
    ASSERT_EQ(live.feed().length(), bar + 1);
    ASSERT_EQ(live.feed()[0], candles[bar]);
    const std::vector<Candle> seen(candles.begin(), candles.begin() + static_cast<std::ptrdiff_t>(bar) + 1);
    FakeConditionEngine fresh(seen);
    prepare(fresh, candles);
    differences.compare(list, conditions, build(fresh, list), newest(kNewest), trade, "bar " + std::to_string(bar));
  }

  // A recompute of the live engine (a bulk reload) equals a fresh build at every candle.
  live.setCandles(candles);
  FakeConditionEngine fresh(candles);
  prepare(fresh, candles);
  differences.compare(list, conditions, build(fresh, list), newest(static_cast<std::int64_t>(candles.size())), trade,
                      "after the reload");
  differences.report(list);
  differences.expectMostMet(list);
}

// A probe reads an indicator when its row names one by id or through an operand.
bool readsIndicator(const Probe& probe) {
  if (!fixedRelatedIndicators(conditionClassName(probe.row.name())).empty()) return true;
  if (!probe.row.params()) return false;
  for (const auto& [key, value] : probe.row.params()->entries()) {
    if (key.find("ndicatorId") != std::string::npos || value.find("\"indicator\"") != std::string::npos) return true;
  }
  return false;
}

// A full feed drops its oldest candle on every new bar. The live conditions then answer as a
// recompute over the kept window: conditions built afresh on the same engine at every kept candle;
// a fresh engine over the window for the rows that read candles only; and, for the rows that read an
// indicator (whose live values still carry the dropped candles' warm-up), a fresh engine over every
// candle seen, at the newest candles.
TEST(ConditionLiveFeed, EveryBuiltClassAtCapacityAnswersAsARecomputeOverTheKeptWindow) {
  const std::vector<Candle> candles = candlesWithVolumes();
  const std::size_t capacity = 40;
  const std::vector<Probe> all = probes();
  std::vector<Probe> candleOnly;
  std::vector<Probe> indicatorReading;
  for (const Probe& p : all) (readsIndicator(p) ? indicatorReading : candleOnly).push_back(p);
  ASSERT_FALSE(candleOnly.empty());
  ASSERT_FALSE(indicatorReading.empty());
  const Trade trade = makeTrade("t", DealDirection::SELL, 1.1, 1.103, 1.095);

  FakeConditionEngine live({candles.begin(), candles.begin() + capacity}, capacity);
  live.followFeedLive();
  prepare(live, candles);
  const Conditions conditions = build(live, all);
  // The same objects, split as the probes are.
  Conditions liveCandleOnly = build(live, candleOnly);
  Conditions liveIndicatorReading = build(live, indicatorReading);

  const std::vector<std::int64_t> kept{0, 1, 2, 10, 20, static_cast<std::int64_t>(capacity) - 1};
  Differences sameEngine("live against conditions built afresh on the same engine");
  Differences window("live against a fresh engine over the kept window");
  Differences seen("live against a fresh engine over every candle seen");
  for (std::size_t bar = capacity; bar < candles.size(); ++bar) {
    feedBar(live, conditions, candles[bar], bar, trade);
    for (const auto* set : {&liveCandleOnly, &liveIndicatorReading}) {
      for (const auto& c : *set) (void)answers(*c, newest(kNewest), trade);
    }
    ASSERT_EQ(live.feed().length(), capacity);
    ASSERT_EQ(live.feed()[static_cast<std::int64_t>(capacity) - 1], candles[bar + 1 - capacity]);
    const std::string where = "bar " + std::to_string(bar);

    const std::vector<Candle> keptCandles(candles.begin() + static_cast<std::ptrdiff_t>(bar + 1 - capacity),
                                          candles.begin() + static_cast<std::ptrdiff_t>(bar) + 1);
    FakeConditionEngine overWindow(keptCandles, capacity);
    prepare(overWindow, candles);
    window.compare(candleOnly, liveCandleOnly, build(overWindow, candleOnly), kept, trade, where);

    const std::vector<Candle> allSeen(candles.begin(), candles.begin() + static_cast<std::ptrdiff_t>(bar) + 1);
    FakeConditionEngine overAll(allSeen);
    prepare(overAll, candles);
    seen.compare(indicatorReading, liveIndicatorReading, build(overAll, indicatorReading), newest(kNewest), trade,
                 where);

    // Last, as it empties the live engine's caches.
    live.clearCaches();
    const Conditions rebuilt = build(live, all);
    sameEngine.compare(all, conditions, rebuilt, kept, trade, where);
  }
  sameEngine.report(all);
  window.report(candleOnly);
  seen.report(indicatorReading);
  sameEngine.expectMostMet(all);
}

// Both tests draw on the causality probes; this keeps them whole.
TEST(ConditionLiveFeed, EveryClassTheFactoryBuildsIsFedLive) {
  std::set<std::string, std::less<>> probed;
  for (const Probe& p : probes()) probed.insert(std::string(conditionClassName(p.row.name())));
  for (std::string_view name : atomicConditionNames()) {
    if (!AtomicConditionFactory::isBuiltCondition(name)) continue;
    EXPECT_TRUE(probed.contains(conditionClassName(name))) << name << " is built by the factory but is not fed live";
  }
}

}  // namespace
}  // namespace zedevid::testing
