/*
 * Checks the evaluator that turns a parameter map and a slice of candles into a backtest report.
 * One group of tests puts parameters on a copy of the strategy; another replays slices, either
 * from a stored run, whose earlier bars serve as warm-up, or from the bare strategy, which sees
 * the slice alone. The last test hands the evaluator to the optimiser and the walk-forward
 * analysis and expects equal answers whatever the thread count. The strategy comes from one
 * example JSON file and the slices are views into one daily series that is parsed once.
 */
#include "domain/analysis/strategy_replay_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/walk_forward_analyzer.h"
#include "domain/candles/csv_candle_parser.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

// Reads and decodes the file on each call, so two callers hold separately built strategies and one
// can serve as the untouched reference for another.
StrategyByMarket emaCross() {
  return StrategyByMarket::fromMap(
      decodeJson(testing::readTextFile(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json")));
}

// The static vector is filled on the first call and lives until the program ends. The spans from
// slice() point into it, so it must not become a local or be returned by value.
const std::vector<Candle>& history() {
  static const std::vector<Candle> candles =
      parseCsvCandles(testing::readTextFile(testing::dataPath("daily-composite.csv"))).candles;
  return candles;
}

// A view without a copy. from + count must stay within the series, since subspan does not check
// it; the furthest use here is 2'000 + 600.
std::span<const Candle> slice(std::size_t from, std::size_t count) {
  return std::span<const Candle>(history()).subspan(from, count);
}

TEST(StrategyReplayEvaluator, ParametersSetTheCopysProperties) {
  const StrategyByMarket original = emaCross();
  // Values arrive as doubles whatever the property's type: 2.0 becomes the count 2 and 1.0 becomes
  // true. Keys are accepted in snake case (hedging_enabled) as well as camel case (partialTpPips).
  const StrategyByMarket changed = StrategyReplayEvaluator::withParameters(
      original, {{"slippage", 3.0}, {"pyramiding", 2.0}, {"partialTpPips", 40.0}, {"hedging_enabled", 1.0},
                 {"initialCapital", 25'000.0}});
  EXPECT_EQ(changed.properties().slippage(), 3);
  EXPECT_EQ(changed.properties().pyramiding(), 2);
  EXPECT_EQ(changed.properties().partialTpPips(), 40.0);
  EXPECT_TRUE(changed.properties().hedgingEnabled());
  EXPECT_EQ(changed.properties().initialCapital(), 25'000.0);
  // Everything else, and the original, stay as they were.
  EXPECT_EQ(changed.properties().commission(), original.properties().commission());
  EXPECT_EQ(changed.toMap()["indicator_settings"], original.toMap()["indicator_settings"]);
  // Compared with a freshly loaded strategy, because a change leaking through state shared with
  // the copy would alter both objects at hand.
  EXPECT_EQ(original.properties(), emaCross().properties());

  // A name that cannot be set from a number raises an error instead of being ignored; otherwise a
  // grid over it would replay the same strategy for each of its values.
  for (const char* name : {"nonsense", "base_currency", "deal_tickets", "order_size_type"}) {
    EXPECT_THROW(StrategyReplayEvaluator::withParameters(original, {{name, 1.0}}), ArgumentError) << name;
  }
}

TEST(StrategyReplayEvaluator, TicketKeysSetTheDefaultTicketOnly) {
  const StrategyByMarket original = emaCross();
  const StrategyByMarket changed =
      StrategyReplayEvaluator::withParameters(original, {{"risk_reward_ratio", 3.5}, {"fixedStopLossPips", 20.0}});
  const DealTicketSettings* ticket = defaultDealTicketOf(changed.properties());
  // Fatal on null, as the lines below dereference the pointer.
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->id(), "atr-ticket");
  EXPECT_EQ(ticket->riskRewardRatio(), 3.5);
  EXPECT_EQ(ticket->fixedStopLossPips(), 20.0);
  EXPECT_EQ(ticket->contractSize(), defaultDealTicketOf(original.properties())->contractSize());
  EXPECT_EQ(defaultDealTicketOf(original.properties())->riskRewardRatio(), 2.0);
}

TEST(StrategyReplayEvaluator, AReplayOfARunTradesFromTheSlicesFirstBarAfterItsWarmUp) {
  // The run's input as the workbench keeps it: the whole series, warm-up included.
  auto run = std::make_shared<BacktestRunInput>(emaCross());
  run->resolution = Resolution::DAY;
  // Holds history bars 500 to 1'999. With the start date at bar 750, the first 250 of them are
  // warm-up.
  run->series[Resolution::DAY] = std::vector<Candle>(history().begin() + 500, history().begin() + 2'000);
  run->startDate = history()[750].openTime();
  run->endDate = history()[1'999].openTime();
  const StrategyReplayEvaluator evaluate(run);
  // Bars 1'200 to 1'499, so 700 bars of the run's series lie before the slice.
  const auto candles = slice(1'200, 300);
  const BacktestReport r = evaluate({}, candles);
  ASSERT_GT(r.totalTrades(), 0);
  for (const Trade& t : r.trades()) {
    EXPECT_FALSE(t.openTime.isBefore(candles.front().openTime()));
    // A trade without a close time would fail here, so a position still open at the slice's end
    // has to be closed by then. The assertion also guards the dereference below.
    ASSERT_TRUE(t.closeTime);
    EXPECT_FALSE(t.closeTime->isAfter(candles.back().closeTime()));
  }
  // Warmed up on the bars before the slice, it trades from the first bar on, unlike a cold replay
  // of the slice alone, whose indicators need bars of the slice to warm up.
  const BacktestReport cold = StrategyReplayEvaluator(emaCross())({}, candles);
  EXPECT_LE(r.trades().front().openTime.microsecondsSinceEpoch(), cold.trades().front().openTime.microsecondsSinceEpoch());
  // A single bar is a valid slice; it gives a report without trades.
  EXPECT_EQ(evaluate({}, slice(1'200, 1)).totalTrades(), 0);
}

// A series in open-time order gives each slice only the candles it keeps, found by search; an
// unordered one is copied whole and sorted. Both must replay the same candles: slices with fewer
// bars before them than the warm-up, with more, and at the series' end.
TEST(StrategyReplayEvaluator, AReplayOfARunCutsAnOrderedSeriesAsItCutsAShuffledOne) {
  const auto runOf = [](std::vector<Candle> series) {
    auto run = std::make_shared<BacktestRunInput>(emaCross());
    run->resolution = Resolution::DAY;
    run->series[Resolution::DAY] = std::move(series);
    run->startDate = history()[600].openTime();
    run->endDate = history()[1'999].openTime();
    return run;
  };
  const std::vector<Candle> ordered(history().begin() + 500, history().begin() + 2'000);
  std::vector<Candle> shuffled = ordered;
  // The swaps chain: the first candle is carried along in steps of 7 to position 1'498, while the
  // other candles at multiples of 7 up to there move 7 places forward in the list. The rest stay
  // put, so no candle is lost or doubled.
  for (std::size_t i = 0; i + 7 < shuffled.size(); i += 7) std::swap(shuffled[i], shuffled[i + 7]);
  const StrategyReplayEvaluator fromOrdered(runOf(ordered));
  const StrategyReplayEvaluator fromShuffled(runOf(shuffled));
  // Of the series, which begins at bar 500, 60 bars lie before the first slice and 700 before the
  // second; the third ends on its last bar, 1'999. The pairs deduce int, hence the casts below.
  for (const auto& [from, count] : {std::pair{560, 300}, std::pair{1'200, 300}, std::pair{1'700, 300}}) {
    const auto candles = slice(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    const BacktestReport a = fromOrdered({}, candles);
    const BacktestReport b = fromShuffled({}, candles);
    ASSERT_GT(a.totalTrades(), 0) << from;
    // Must be fatal: the loop indexes b's trades by a's count.
    ASSERT_EQ(a.totalTrades(), b.totalTrades()) << from;
    for (std::size_t i = 0; i < a.trades().size(); ++i) {
      EXPECT_EQ(a.trades()[i].openTime, b.trades()[i].openTime) << from << " trade " << i;
      EXPECT_EQ(a.trades()[i].netProfit(), b.trades()[i].netProfit()) << from << " trade " << i;
    }
  }
}

TEST(StrategyReplayEvaluator, ReplaysTheStrategyOverTheSliceOnly) {
  const StrategyReplayEvaluator evaluate(emaCross());
  const auto candles = slice(1'000, 400);
  const BacktestReport base = evaluate({}, candles);
  ASSERT_GT(base.totalTrades(), 3);
  ASSERT_TRUE(base.range());
  // The report's range runs from the first candle's open to the last candle's close, not from the
  // first trade to the last.
  EXPECT_EQ(base.range()->start, candles.front().openTime());
  EXPECT_EQ(base.range()->end, candles.back().closeTime());
  for (const auto& t : base.trades()) {
    EXPECT_FALSE(t.openTime.isBefore(candles.front().openTime()));
    ASSERT_TRUE(t.closeTime);
    EXPECT_FALSE(t.closeTime->isAfter(candles.back().closeTime()));
  }
  // A fresh build every call: the same answer twice.
  EXPECT_EQ(evaluate({}, candles).netPnl(), base.netPnl());

  // The override reaches the replay: every exit books the configured slippage.
  const BacktestReport slipped = evaluate({{"slippage", 7.0}}, candles);
  ASSERT_GT(slipped.totalTrades(), 0);
  for (const auto& t : slipped.trades()) EXPECT_GE(t.slippagePips, 7.0);
  EXPECT_NE(slipped.netPnl(), base.netPnl());

  // An empty slice is answered with an empty report, not an error.
  EXPECT_EQ(evaluate({}, {}).totalTrades(), 0);
}

TEST(StrategyReplayEvaluator, OptimiserAndWalkForwardGiveTheSameAnswerOnAnyNumberOfThreads) {
  const StrategyReplayEvaluator evaluate(emaCross());
  const std::vector<ParameterMap> grid = ParameterGrid::generate(
      {NumericParameterRange("slippage", 0, 3), NumericParameterRange("pyramiding", 1, 2)});
  const auto candles = slice(2'000, 600);

  OptimizeOptions one;
  one.maxConcurrency = 1;
  OptimizeOptions all;
  all.maxConcurrency = kAllCores;
  const OptimizationResult a = StrategyOptimizer::optimize(candles, evaluate, OptimizationObjective::netPnl, grid, one);
  // Differs from the run above in two ways at once: the strategy is passed without an evaluator,
  // and the work is spread over the cores. Scores are compared exactly below, so the ranking must
  // not depend on which thread finishes first.
  const OptimizationResult b = StrategyOptimizer::optimize(candles, emaCross(), OptimizationObjective::netPnl, grid, all);
  ASSERT_EQ(a.candidateCount(), grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(a.candidates[i].parameters, b.candidates[i].parameters) << i;
    EXPECT_EQ(a.candidates[i].objectiveScore, b.candidates[i].objectiveScore) << i;
  }
  // The first 15 characters cover just the slippage entry: the cheapest fills must win on net
  // profit, while the pyramiding value is left open.
  EXPECT_EQ(parameterMapLabel(a.bestCandidate().parameters, ", ").substr(0, 15), "slippage: 0.0, ");

  WalkForwardOptions wfOne;
  wfOne.maxConcurrency = 1;
  WalkForwardOptions wfAll;
  wfAll.maxConcurrency = kAllCores;
  const WalkForwardAnalysisResult x = WalkForwardAnalyzer::analyze(candles, evaluate, grid, wfOne);
  // The strategy alone stands for its replay.
  const WalkForwardAnalysisResult y = WalkForwardAnalyzer::analyze(candles, emaCross(), grid, wfAll);
  // Comparing the dumped text checks each written figure of the summary and the windows in one
  // step.
  EXPECT_EQ(x.toJson().dump(), y.toJson().dump());
  const auto windows = WalkForwardAnalyzer::partitionCandles(candles);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    for (const auto& t : x.windows[i].outOfSampleReport.trades()) {
      EXPECT_FALSE(t.openTime.isBefore(windows[i].outOfSampleCandles.front().openTime())) << "window " << i + 1;
    }
  }
}

}  // namespace
}  // namespace zedevid
