#include <gtest/gtest.h>

#include <set>

#include "condition_probes.h"
#include "domain/conditions/atomic_condition_factory.h"
#include "domain/models/conditions/condition_catalogue.h"

namespace zedevid::testing {
namespace {

// The probes come from the factory's class lists; this holds them to the catalogue, so that a class
// the factory builds for a catalogue name cannot go unprobed.
TEST(ConditionCausality, EveryClassTheFactoryBuildsHasAProbe) {
  std::set<std::string, std::less<>> probed;
  for (const Probe& p : probes()) probed.insert(std::string(conditionClassName(p.row.name())));
  std::size_t built = 0;
  for (std::string_view name : atomicConditionNames()) {
    if (!AtomicConditionFactory::isBuiltCondition(name)) continue;
    ++built;
    EXPECT_TRUE(probed.contains(conditionClassName(name))) << name << " is built by the factory but has no probe";
  }
  EXPECT_GT(built, 0u);
}

// Answers at candle i on a feed cut at i equal the answers at i on the full feed, with and without a
// trade under evaluation.
TEST(ConditionCausality, EveryBuiltClassAnswersTheSameOnAFeedCutAtTheCandle) {
  const std::vector<Candle> candles = candlesWithVolumes();
  const auto n = static_cast<std::int64_t>(candles.size());
  const std::vector<Probe> list = probes();
  const Trade trade = makeTrade("t", DealDirection::SELL, 1.1, 1.103, 1.095);

  FakeConditionEngine full(candles);
  prepare(full, candles);
  std::vector<std::unique_ptr<AtomicCondition>> fullConditions;
  for (const auto& p : list) fullConditions.push_back(full.parser().getAtomicConditions(p.row));
  EXPECT_TRUE(full.parser().loadWarnings().empty());

  std::vector<int> metCount(list.size(), 0);
  for (std::int64_t i = 0; i < n; ++i) {
    const std::vector<Candle> prefix(candles.begin(), candles.begin() + (n - i));
    FakeConditionEngine cut(prefix);
    prepare(cut, prefix);
    for (std::size_t k = 0; k < list.size(); ++k) {
      auto condition = cut.parser().getAtomicConditions(list[k].row);
      for (const Trade* t : {static_cast<const Trade*>(nullptr), &trade}) {
        const bool there = condition->checkAt(0, nullptr, t);
        const bool here = fullConditions[k]->checkAt(i, nullptr, t);
        EXPECT_EQ(here, there) << list[k].label << " at candle " << i << (t ? " for a trade" : "");
        metCount[k] += here ? 1 : 0;
      }
    }
  }
  // The probes are not vacuous: most of them are met somewhere (fixed-answer classes aside).
  int silent = 0;
  for (std::size_t k = 0; k < list.size(); ++k) silent += metCount[k] == 0 ? 1 : 0;
  EXPECT_LT(silent, static_cast<int>(list.size()) / 3);
}

}  // namespace
}  // namespace zedevid::testing
