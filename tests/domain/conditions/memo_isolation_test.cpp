/*
 * Checks that two evaluators built from one strategy do not share remembered answers. Each series
 * is first answered by an engine of its own, and those answers are the reference for two engines
 * asked in turns.
 */
#include <gtest/gtest.h>

#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Answers of one candle, one row each for the buy, sell and close reasons.
std::vector<std::vector<bool>> memoIsolationAnswers(FakeConditionEngine& engine, std::int64_t i) {
  std::vector<std::vector<bool>> out;
  for (const auto* list : {&engine.parser().buyReasons(), &engine.parser().sellReasons(), &engine.parser().closeReasons()}) {
    std::vector<bool> row;
    for (const auto& r : *list) row.push_back(r.isMetAt(i));
    out.push_back(row);
  }
  return out;
}

// The indicators go in before the reasons that refer to them by id.
void load(FakeConditionEngine& engine, const StrategyByMarket& strategy) {
  engine.setIndicators(strategy.indicatorSettings());
  engine.setReasons(strategy.strategyReasonStringAndCompositeList());
}

// Two evaluators holding the same strategy (same composite ids) on different series, asked in
// turns, answer as each does alone: their memos never mix.
TEST(MemoIsolation, TwoEvaluatorsOfOneStrategyInterleavedAnswerAsEachAlone) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  const auto seriesA = syntheticCandles(300, 3);
  const auto seriesB = syntheticCandles(300, 5);
  // Both series hold 300 candles, so one count serves both.
  const auto n = static_cast<std::int64_t>(seriesA.size());

  std::vector<std::vector<std::vector<bool>>> aloneA, aloneB;
  {
    FakeConditionEngine a(seriesA);
    load(a, strategy);
    for (std::int64_t i = 0; i < n; ++i) aloneA.push_back(memoIsolationAnswers(a, i));
    FakeConditionEngine b(seriesB);
    load(b, strategy);
    for (std::int64_t i = 0; i < n; ++i) aloneB.push_back(memoIsolationAnswers(b, i));
  }
  // Equal references would let a mixed-up memo pass unnoticed.
  ASSERT_NE(aloneA, aloneB);

  FakeConditionEngine a(seriesA);
  FakeConditionEngine b(seriesB);
  load(a, strategy);
  load(b, strategy);
  for (std::int64_t i = 0; i < n; ++i) {
    // B is asked first, so A would receive B's answer from a shared memo.
    EXPECT_EQ(memoIsolationAnswers(b, i), aloneB[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(memoIsolationAnswers(a, i), aloneA[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace
}  // namespace zedevid::testing
