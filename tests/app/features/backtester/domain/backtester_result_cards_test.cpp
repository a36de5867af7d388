/*
 * Checks how the result cards of a backtest turn a report, or a Monte Carlo, walk-forward, crisis,
 * basket or optimization result, into display state: chart points, formatted texts, tones and row
 * lists. The trades come from small helpers with known profits, so most expected values can be
 * worked out by hand, and the rest are compared with the report's own formatters. Each state is a
 * snapshot built by a static factory or a free function, so a test that changes its input builds
 * the state again before checking it. The rules texts start from an example strategy file that is
 * edited as JSON and parsed again for each expectation. The last test runs the cards over seven
 * shapes of run, to show that they agree with one and the same report.
 */
#include "app/features/backtester/domain/backtester_result_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/features/strategy_editor/domain/strategy_templates.h"
#include "domain/core/json.h"

#include "domain/report/report_fixtures.h"

namespace zedevid {
namespace backtester_result_cards_test {

using zedevid::testing::closedTrade;

// Trade i opens on day i + 1 at 08:00 and closes five hours later with the given profit.
Trade dayTrade(int i, double profit, DealDirection direction = DealDirection::BUY, double commission = 0.0) {
  // i = 0 opens on 1 January 2024. A trade lasts five hours and the next opens a day later, so
  // trades with different i never overlap and their closing order is the order of i. The day
  // offsets also decide the date labels the equity test expects.
  const DateTime open = DateTime::utc(2024, 1, 1).add(days(i)).add(hours(8));
  return closedTrade({direction, open, open.add(hours(5)), 1.1, 1.1 + profit / 10'000, profit, commission}, i + 1);
}

// A profit's position in the list becomes its day and, plus one, its trade number: tradesOf({1, 2,
// 3}) gives the trades numbered 1, 2 and 3. All are buys without commission, so gross and net
// profit are the same.
std::vector<Trade> tradesOf(const std::vector<double>& profits) {
  std::vector<Trade> out;
  for (std::size_t i = 0; i < profits.size(); ++i) out.push_back(dayTrade(static_cast<int>(i), profits[i]));
  return out;
}

// Every third trade, starting with the first, loses 40 and the others win 25 + i: n = 6 gives -40,
// 26, 27, -40, 29, 30. The curve therefore rises and falls often, which gives the point reduction
// something to preserve.
std::vector<Trade> alternating(int n) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.push_back(i % 3 == 0 ? -40.0 : 25.0 + i);
  return tradesOf(p);
}

TEST(BacktesterEquityChartState, FollowsTheNetEquityAndReducesLongSeriesOnce) {
  // No report and an empty one: a flat pair at the capital, 100 of headroom, the neutral badge.
  const auto none = BacktesterEquityChartState::fromReport(nullptr);
  // The null report falls back to a capital of 50'000, while the empty report below brings its own
  // 10'000.
  EXPECT_FALSE(none.hasTrades);
  EXPECT_EQ(none.equityPoints, (std::vector<ChartPoint>{{0, 50'000}, {1, 50'000}}));
  EXPECT_EQ(none.netPnlText, "-- USD");
  // A flat curve has no range to pad, so the axis gets a fixed height of 100. The empty report's
  // minY, which equals its capital, shows that the room lies above the line and not around it.
  EXPECT_DOUBLE_EQ(none.maxY - none.minY, 100.0);
  // There is one flag for each point, not for each trade, so the starting point needs one too and
  // counts as a win.
  EXPECT_EQ(none.winFlags, (std::vector<bool>{true, true}));
  EXPECT_EQ(none.getDateLabel(3), "");
  const BacktestReport empty(10'000, {});
  EXPECT_DOUBLE_EQ(BacktesterEquityChartState::fromReport(&empty, "EUR").minY, 10'000.0);
  EXPECT_EQ(BacktesterEquityChartState::fromReport(&empty, "EUR").netPnlText, "-- EUR");

  // Two trades worked out by hand: a win of 100 that a commission of 130 turns into a net loss of
  // 30, then a win of 50. Equity 1000, 970, 1020; pad 5 % of 50.
  std::vector<Trade> two{dayTrade(0, 100, DealDirection::BUY, 130), dayTrade(1, 50)};
  const BacktestReport r2(1000, two);
  const auto s2 = BacktesterEquityChartState::fromReport(&r2);
  EXPECT_EQ(s2.equityPoints, (std::vector<ChartPoint>{{0, 1000}, {1, 970}, {2, 1020}}));
  // The range is 1020 - 970 = 50 and 5 % of it is 2.5, taken off below and added above.
  EXPECT_DOUBLE_EQ(s2.minY, 967.5);
  EXPECT_DOUBLE_EQ(s2.maxY, 1022.5);
  EXPECT_DOUBLE_EQ(s2.maxX, 2.0);
  // The dot follows the net result the curve shows, not the gross profit.
  EXPECT_EQ(s2.winFlags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(s2.netPnlText, r2.formattedNetPnl());
  EXPECT_EQ(s2.alphaText, r2.formattedAlpha());
  // Point i carries trade i's close date; point 0 the first trade's.
  EXPECT_EQ(s2.getDateLabel(0), "01/01");
  // Trade 0 closes on 1 January and trade 1 on 2 January, so points 0 and 1 share a label.
  EXPECT_EQ(s2.getDateLabel(1), "01/01");
  EXPECT_EQ(s2.getDateLabel(2), "01/02");
  // An index past the last point is answered with the last trade's date instead of reading out of
  // range.
  EXPECT_EQ(s2.getDateLabel(9), "01/02");
  // Over more than a year the axis names years; within one, days.
  for (const auto& [apart, last] : {std::pair{365, "12/31"}, std::pair{367, "2025"}, std::pair{7'670, "2044"}}) {
    // 2024 is a leap year, so 365 days after 1 January is still 31 December 2024 and 367 days
    // after is 2 January 2025. The distance of 7'670 days ends on 31 December 2044; counting years
    // as 365 days each would give 21 of them and the wrong label 2045.
    const BacktestReport spread(1000, {dayTrade(0, 10), dayTrade(apart, 10)});
    const auto ss = BacktesterEquityChartState::fromReport(&spread);
    EXPECT_EQ(ss.getDateLabel(2), last) << apart;
    // The span of the whole run picks the format, so the first trade's label changes to a year
    // together with the last one's.
    EXPECT_EQ(ss.getDateLabel(1), apart > 366 ? "2024" : "01/01") << apart;
  }
  EXPECT_FALSE(s2.showBenchmark);
  // copyWith returns a new state with the benchmark switched on. The points are carried over, so
  // toggling the benchmark does not alter the curve.
  EXPECT_TRUE(s2.copyWith(true).showBenchmark);
  EXPECT_EQ(s2.copyWith(true).equityPoints, s2.equityPoints);

  // A blown account: the axis goes below zero with the equity.
  const BacktestReport blown(100, tradesOf({-80, -90}));
  const auto sb = BacktesterEquityChartState::fromReport(&blown);
  // The equity runs 100, 20, -70. The lowest point lies at -70 and the pad must still fit below
  // it, hence strictly less. An axis clamped at zero would cut the end of the curve off.
  EXPECT_LT(sb.minY, -70.0);
  EXPECT_FALSE(sb.isProfitable);

  // 501 trades: 502 points reduced to 500, the ends kept, x still the unreduced index.
  const BacktestReport r501(10'000, alternating(501));
  const auto s501 = BacktesterEquityChartState::fromReport(&r501);
  // The three series are read by the same index, so they have to be reduced to the same length;
  // otherwise a dot or a benchmark value would belong to another point.
  EXPECT_EQ(s501.equityPoints.size(), 500u);
  EXPECT_EQ(s501.benchmarkPoints.size(), 500u);
  EXPECT_EQ(s501.winFlags.size(), 500u);
  // If the points were renumbered after the reduction, the last x would be 499. Keeping 501 lets x
  // still lead to the trade whose date is shown.
  EXPECT_DOUBLE_EQ(s501.equityPoints.back().x, 501.0);
  EXPECT_DOUBLE_EQ(s501.maxX, 501.0);
  // 499 trades plus the starting point are exactly 500 points, the largest series that needs no
  // reduction.
  const BacktestReport r499(10'000, alternating(499));
  EXPECT_EQ(BacktesterEquityChartState::fromReport(&r499).equityPoints.size(), 500u);

  // Dots on 60 points or fewer.
  const BacktestReport r59(10'000, alternating(59));
  const BacktestReport r60(10'000, alternating(60));
  // The limit counts points, not trades: 59 trades make 60 points and still show dots, 60 trades
  // make 61 and do not.
  EXPECT_TRUE(BacktesterEquityChartState::fromReport(&r59).showsDots());
  EXPECT_FALSE(BacktesterEquityChartState::fromReport(&r60).showsDots());
}

TEST(BacktesterDrawdownChartState, WalksBelowTheRunningPeak) {
  const auto none = BacktesterDrawdownChartState::fromReport(nullptr);
  EXPECT_EQ(none.points, (std::vector<ChartPoint>{{0, 0}, {1, 0}}));
  // A curve that stays at zero still gets an axis down to -10, so the chart keeps a height.
  EXPECT_DOUBLE_EQ(none.lowerBound(), -10.0);
  EXPECT_EQ(none.ulcerIndexText, "0.00%");
  EXPECT_EQ(none.maxDrawdownDurationText, "0s");

  // 1000 → 1250 (peak) → 1000 (−20 %) → 1100 (−12 %).
  const BacktestReport r(1000, tradesOf({250, -250, 100}));
  const auto s = BacktesterDrawdownChartState::fromReport(&r);
  ASSERT_EQ(s.points.size(), 4u);
  // Both falls are measured from the peak of 1250, not from the starting capital: -250 / 1250 =
  // -20 % and -150 / 1250 = -12 %. The partial recovery to 1100 does not set a new peak.
  EXPECT_DOUBLE_EQ(s.points[2].y, -20.0);
  EXPECT_DOUBLE_EQ(s.points[3].y, -12.0);
  EXPECT_DOUBLE_EQ(s.minY, -20.0);
  // The axis leaves a fifth of the deepest fall as room below it: -20 x 1.2 = -24.
  EXPECT_DOUBLE_EQ(s.lowerBound(), -24.0);
  // The points are negative but the headline figure is a magnitude, so the sign of the report's
  // value is dropped before comparing.
  EXPECT_DOUBLE_EQ(s.maxDrawdownPercent, std::abs(r.maxEquityDrawdownPercent()));
  EXPECT_EQ(s.ulcerIndexText, r.formattedUlcerIndex());
  // Winners only never fall below the peak.
  const BacktestReport winners(1000, tradesOf({5, 6, 7}));
  EXPECT_DOUBLE_EQ(BacktesterDrawdownChartState::fromReport(&winners).lowerBound(), -10.0);
}

TEST(BacktesterAdvancedStatsState, CountsStreaksAveragesAndDurations) {
  EXPECT_TRUE(BacktesterAdvancedStatsState::fromReport(nullptr).isEmpty);
  const BacktestReport empty(10'000, {});
  EXPECT_TRUE(BacktesterAdvancedStatsState::fromReport(&empty).isEmpty);

  // Zeros neither extend nor break a streak.
  const BacktestReport r(10'000, tradesOf({5, 0, 3, -2, 0, -4, -1}));
  const auto s = BacktesterAdvancedStatsState::fromReport(&r);
  EXPECT_FALSE(s.isEmpty);
  // The wins 5 and 3 form one streak across the zero between them. The losses -2, -4 and -1 do the
  // same across theirs, which gives 3.
  EXPECT_EQ(s.longestWinStreak, 2);
  EXPECT_EQ(s.longestLossStreak, 3);
  // The averages divide by the winning or the losing trades only: (5 + 3) / 2 = 4 and (2 + 4 + 1)
  // / 3. Dividing by all seven trades would let the zeros shrink both. Losses are reported as
  // positive amounts.
  EXPECT_DOUBLE_EQ(s.averageWin, 4.0);
  EXPECT_DOUBLE_EQ(s.averageLoss, 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.largestWin, 5.0);
  EXPECT_DOUBLE_EQ(s.largestLoss, 4.0);
  EXPECT_EQ(s.averageTradeDurationSeconds, 5 * 3600);
  // The win rate is a fraction here, not a percentage. The average loss is positive and therefore
  // has to be subtracted.
  EXPECT_DOUBLE_EQ(s.expectancy, r.winRate() * 4.0 - (1 - r.winRate()) * 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.recoveryFactor, r.netPnl() / r.maxEquityDrawdown());
  EXPECT_EQ(s.commissionText, r.formattedTotalCommission());
  EXPECT_EQ(s.riskChips.size(), 18u);
  // Chips are addressed by position, so inserting or reordering one means updating this index as
  // well as the count above. The suffix is added by the card to the report's own text.
  EXPECT_EQ(s.riskChips[14].second, r.formattedDsr() + " (K=10)");
  EXPECT_FALSE(s.sessionRows.empty());

  // Winners only: no loss, no ratio, no drawdown to recover from.
  const BacktestReport winners(10'000, tradesOf({10, 20}));
  const auto w = BacktesterAdvancedStatsState::fromReport(&winners);
  EXPECT_DOUBLE_EQ(w.averageLoss, 0.0);
  // With no losing trade the ratio's divisor would be zero, and so would the recovery factor's
  // without a drawdown. Both are shown as 0 instead of infinity. The expectancy is then simply the
  // average win, (10 + 20) / 2 = 15.
  EXPECT_DOUBLE_EQ(w.winLossRatio, 0.0);
  EXPECT_EQ(w.longestLossStreak, 0);
  EXPECT_DOUBLE_EQ(w.recoveryFactor, 0.0);
  EXPECT_DOUBLE_EQ(w.expectancy, 15.0);

  // An open trade counts everywhere but the durations.
  std::vector<Trade> withOpen = tradesOf({10});
  Trade open = dayTrade(1, 0);
  // Without a close time the trade has no duration. It has to be left out of the divisor as well
  // as the sum: counting it as zero seconds would halve the average of five hours.
  open.closeTime.reset();
  open.status = TradeStatus::running;
  withOpen.push_back(open);
  const BacktestReport ro(10'000, withOpen);
  EXPECT_EQ(BacktesterAdvancedStatsState::fromReport(&ro).averageTradeDurationSeconds, 5 * 3600);
}

TEST(BacktesterDurations, ReadInEachLanguage) {
  // One duration with the texts of both formatters. They differ in how much they keep: the
  // statistics text shows at most two units, the trade text goes one unit further in some ranges.
  struct Case {
    std::int64_t seconds;
    const char* stats;
    const char* trade;
  };
  // 90'061 seconds are one day, one hour, one minute and one second: the statistics text stops at
  // the hour, the trade text at the minute, and neither shows the second. Units of zero are kept
  // once a larger one is shown, as in "1h 0m", though the statistics text for 60 seconds is just
  // "1m".
  for (const Case& c : {Case{59, "59s", "59s"}, Case{60, "1m", "1m 0s"}, Case{3600, "1h 0m", "1h 0m"},
                        Case{90'061, "1d 1h", "1d 1h 1m"}, Case{303, "5m", "5m 3s"},
                        Case{86'400 + 7200 + 300, "1d 2h", "1d 2h 5m"}}) {
    EXPECT_EQ(toLocalizedStatsDuration(c.seconds, Language::en), c.stats) << c.seconds;
    EXPECT_EQ(formatTradeDuration(c.seconds, Language::en), c.trade) << c.seconds;
  }
  EXPECT_EQ(toLocalizedStatsDuration(90'061, Language::fr), "1j 1h");
  // 93'900 = 86'400 + 7'200 + 300, that is one day, two hours and five minutes. The unit letters
  // change with the language while the order and the spaces stay.
  EXPECT_EQ(formatTradeDuration(93'900, Language::fr), "1j 2h 5m");
  EXPECT_EQ(formatTradeDuration(93'900, Language::ru), "1д 2ч 5мин");
  EXPECT_EQ(toLocalizedStatsDuration(3600, Language::ru), "1ч 0мин");
  // Zero still prints a unit, so the field is never blank.
  EXPECT_EQ(formatTradeDuration(0, Language::ru), "0с");
}

TEST(MonteCarloCardStates, BuildTheFanTheBucketsTheSidesAndTheBoxes) {
  EXPECT_TRUE(MonteCarloFanChartState::fromResult(nullptr).isEmpty());
  MonteCarloResult result;
  result.equityPathMedian = {100, 110, 120};
  result.equityPathP95 = {100, 130};
  result.equityPathP5 = {100, 90, 80};
  const auto fan = MonteCarloFanChartState::fromResult(&result);
  // The paths may differ in length. Each line takes as many points as its own path has, and x is
  // the position in that path.
  EXPECT_EQ(fan.median.size(), 3u);
  EXPECT_EQ(fan.p95.size(), 2u);
  EXPECT_EQ(fan.p5[2], (ChartPoint{2, 80}));
  // A long run's paths are reduced, their ends and their spikes kept.
  MonteCarloResult long_;
  // The spikes lie outside everything else on their lines: the upper path otherwise ends at 5'000
  // and the lower one at 0. A reduction that only took evenly spaced points could step over 777 or
  // 1'234 and hide the extremes the fan is there to show.
  for (int i = 0; i <= 2'000; ++i) {
    long_.equityPathMedian.push_back(1000 + i);
    long_.equityPathP95.push_back(i == 777 ? 9'000 : 1000 + 2 * i);
    long_.equityPathP5.push_back(i == 1'234 ? -500 : 1000 - i / 2.0);
  }
  const auto reduced = MonteCarloFanChartState::fromResult(&long_);
  for (const auto* line : {&reduced.median, &reduced.p95, &reduced.p5}) {
    ASSERT_EQ(line->size(), 500u);
    EXPECT_DOUBLE_EQ(line->front().x, 0.0);
    EXPECT_DOUBLE_EQ(line->back().x, 2'000.0);
  }
  // The search is for the exact pair, so the spike has to keep both its value and its original
  // index.
  EXPECT_NE(std::find(reduced.p95.begin(), reduced.p95.end(), ChartPoint{777, 9'000}), reduced.p95.end());
  EXPECT_NE(std::find(reduced.p5.begin(), reduced.p5.end(), ChartPoint{1'234, -500}), reduced.p5.end());

  const BacktestReport r(10'000, {dayTrade(0, 10), dayTrade(1, -5, DealDirection::SELL), dayTrade(2, 7, DealDirection::SELL),
                                  dayTrade(3, 0)});
  const auto sides = MonteCarloLongShortSummary::fromReport(&r);
  // The trade with zero profit is a buy. It counts as a long trade but not as a win, so the long
  // side has one win in two, 50 %. The short side has one loss and one win.
  EXPECT_EQ(sides.longTrades, 2);
  EXPECT_EQ(sides.shortTrades, 2);
  EXPECT_DOUBLE_EQ(sides.longWinRate, 50.0);
  EXPECT_DOUBLE_EQ(sides.shortWinRate, 50.0);
  EXPECT_EQ(sides.shortResultText, r.formattedNetPnlShort());
  EXPECT_TRUE(MonteCarloLongShortSummary::fromReport(nullptr).longNotNegative);
  EXPECT_EQ(MonteCarloPnlDistributionState::fromReport(&r).items.size(), r.pnlDistributionItems().size());

  // The probability goes in as a fraction and comes out as a percentage with one decimal, together
  // with the tone its value earns.
  struct Case {
    double ruin;
    const char* text;
    CardTone tone;
  };
  // Both limits belong to the milder side: 0.01 is still success and 0.05 still warning, and the
  // error tone starts above that, as 0.051 shows.
  for (const Case& c : {Case{0.004, "0.4%", CardTone::success}, Case{0.01, "1.0%", CardTone::success},
                        Case{0.03, "3.0%", CardTone::warning}, Case{0.05, "5.0%", CardTone::warning},
                        Case{0.051, "5.1%", CardTone::error}, Case{0.2, "20.0%", CardTone::error}}) {
    result.ruinProbability = c.ruin;
    const auto boxes = monteCarloMetricBoxes(result, "USD");
    EXPECT_EQ(boxes[0].value, c.text);
    EXPECT_EQ(boxes[0].tone, c.tone) << c.ruin;
  }
  // Unlike the ruin probability this value is already a percentage, and here the limit itself
  // counts as an error.
  result.drawdown95Percent = 20.0;
  EXPECT_EQ(monteCarloMetricBoxes(result, "USD")[1].tone, CardTone::error);
  result.drawdown95Percent = 19.99;
  EXPECT_EQ(monteCarloMetricBoxes(result, "USD")[1].tone, CardTone::success);
  // 19.99 is printed as "20.0%" but keeps the success tone, because the tone is chosen from the
  // unrounded value and not from the text.
  EXPECT_EQ(monteCarloMetricBoxes(result, "USD")[1].value, "20.0%");
  result.finalEquityMedian = 10'432.6;
  // Final equity is rounded to whole units, 10'432.6 to 10433, and takes the currency passed in.
  EXPECT_EQ(monteCarloMetricBoxes(result, "EUR")[2].value, "10433 EUR");
}

TEST(WalkForwardCardState, ShowsTheVerdictOfTheEngine) {
  WalkForwardAnalysisResult result;
  // The efficiency is a ratio that the card multiplies by 100, while the consistency already is a
  // percentage. Treating the two alike would show 0.50% or 5000.0%.
  result.walkForwardEfficiencyRatio = 0.5;
  result.outOfSampleConsistencyPercent = 50.0;
  result.isRobust = true;
  // The candidate's report is the in-sample side, a loss of 12.50. The report after it is the
  // out-of-sample side, a single trade with no profit.
  WalkForwardWindowResult w{1,
                            OptimizationCandidate{{{"pyramiding", 2.0}}, BacktestReport(1000, tradesOf({-12.5})), 0, 1, "", ""},
                            BacktestReport(1000, tradesOf({0})), 0, 0};
  result.windows.push_back(w);
  const auto s = WalkForwardCardState::fromResult(result, "USD");
  EXPECT_TRUE(s.isRobust);
  EXPECT_EQ(s.wfeText, "50.00%");
  EXPECT_EQ(s.consistencyText, "50.0%");
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].inSamplePnl, "-12.50 USD");
  EXPECT_EQ(s.rows[0].outOfSamplePnl, "+0.00 USD");
  // A result of exactly zero carries a plus sign in the text but does not count as a profit, so
  // sign and flag follow different rules.
  EXPECT_FALSE(s.rows[0].outOfSampleProfit);
  EXPECT_EQ(s.rows[0].parameters, parameterMapLabel(w.bestCandidate.parameters, ", "));
  result.walkForwardEfficiencyRatio = 0.4999;
  // Two decimals keep a ratio just under one half from reading as 50 %.
  EXPECT_EQ(WalkForwardCardState::fromResult(result, "USD").wfeText, "49.99%");
}

TEST(MomentBadges, ApplyTheirThresholds) {
  MacroCrisisReport crisis;
  // The first values sit on the limits: a score of 70 is already a success and a margin call
  // probability of 15 already severe. The second set, 69.9 and 14.9, falls just on the other side
  // of each.
  crisis.capitalPreservationScore = 70.0;
  crisis.marginCallProbabilityPercent = 15.0;
  crisis.stressedSharpeRatio = 1.0;
  crisis.stressedNetPnl = -12.5;
  auto c = CrisisCardState::fromReport(crisis);
  EXPECT_EQ(c.badges[0].tone, CardTone::success);
  EXPECT_EQ(c.badges[2].note, "severe");
  // A negative amount has its sign after the dollar sign, one that is zero or more has a plus
  // before it.
  EXPECT_EQ(c.badges[3].value, "$-12.50");
  EXPECT_EQ(c.badges[4].tone, CardTone::success);
  crisis.capitalPreservationScore = 69.9;
  crisis.marginCallProbabilityPercent = 14.9;
  crisis.stressedNetPnl = 0;
  c = CrisisCardState::fromReport(crisis);
  EXPECT_EQ(c.badges[0].tone, CardTone::warning);
  EXPECT_EQ(c.badges[2].note, "tolerance");
  EXPECT_EQ(c.badges[3].value, "+$0.00");
  EXPECT_EQ(c.badges[3].tone, CardTone::success);
  // A NaN fails every ordered comparison. The note must therefore be "tolerance" only when the
  // value is proven to be below 15, so that an unknown probability falls through to the severe
  // wording.
  crisis.marginCallProbabilityPercent = std::nan("");
  EXPECT_EQ(CrisisCardState::fromReport(crisis).badges[2].note, "severe");
  EXPECT_EQ(crisisScenarioParameters(MacroCrisisScenario::rateDecisionShock()),
            (std::vector<std::string>{"-6.0%", "6x", "5x", "2.0x"}));

  PortfolioBacktestReport basket;
  basket.diversificationRatio = 1.0;
  // B has no entry for A. The missing pair is shown as "0.00"; it is not filled in from A's entry
  // for B, which is 0.25.
  basket.correlationMatrix = {{"A", {{"A", 1.0}, {"B", 0.25}}}, {"B", {{"B", 1.0}}}};
  const auto b = PortfolioBasketState::fromReport(basket);
  EXPECT_EQ(b.badges[0].value, "1.00x");
  EXPECT_EQ(b.badges[0].note, "concentrated");
  EXPECT_EQ(b.badges[0].tone, CardTone::warning);
  EXPECT_EQ(b.matrix, (std::vector<std::vector<std::string>>{{"1.00", "0.25"}, {"0.00", "1.00"}}));

  // Three assets whose hourly results do not move together: the card's matrix has 1.00 only on its
  // diagonal, and a diversified basket reads "reduced".
  const auto hourly = [](const std::string& epic, const std::vector<double>& profits) {
    // Trade h opens at hour h of the same day for every asset, so the three series line up hour by
    // hour. Entry and exit price are equal and the profit is given directly, which leaves the
    // profits as the only difference between the assets.
    std::vector<Trade> trades;
    for (std::size_t h = 0; h < profits.size(); ++h) {
      const DateTime open = DateTime::utc(2024, 1, 1).add(hours(static_cast<std::int64_t>(h)));
      Trade t = closedTrade({DealDirection::BUY, open, open.add(minutes(30)), 1.1, 1.1, profits[h]}, static_cast<int>(h) + 1);
      t.epic = epic;
      trades.push_back(std::move(t));
    }
    return BacktestReport(10'000, std::move(trades));
  };
  // The profits are equal in size, so the signs decide how far two assets move together: AAA and
  // BBB agree in three of six hours, BBB and CCC in three, AAA and CCC in two.
  const PortfolioBacktestReport three = PortfolioBacktester::aggregate(
      {{"AAA", hourly("AAA", {50, -50, 50, -50, 50, -50})},
       {"BBB", hourly("BBB", {50, 50, -50, -50, 50, 50})},
       {"CCC", hourly("CCC", {-50, 50, 50, -50, -50, 50})}},
      {{"AAA", 1}, {"BBB", 1}, {"CCC", 1}}, 10'000);
  const auto t = PortfolioBasketState::fromReport(three);
  ASSERT_EQ(t.matrix.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(t.matrix[r].size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
      if (r == c) {
        EXPECT_EQ(t.matrix[r][c], "1.00");
      } else {
        // The comparison is on the displayed text, so a value such as 0.996, which rounds to
        // "1.00", would fail here too.
        EXPECT_NE(t.matrix[r][c], "1.00") << r << "," << c;
      }
    }
  }
  // A ratio of exactly 1 was "concentrated" above; only more than 1 reads "reduced".
  EXPECT_GT(three.diversificationRatio, 1.0);
  EXPECT_EQ(t.badges[0].note, "reduced");

  const BacktestReport one(1000, tradesOf({10}));
  const auto m = DistributionMomentsState::fromReport(one);
  // The limit of 0.95 is inclusive. The expected note is derived from the report's own ratio, so
  // the test holds whichever side a single trade falls on.
  EXPECT_EQ(m.badges[0].note, one.probabilisticSharpeRatio() >= 0.95 ? "significant" : "marginal");
  EXPECT_EQ(m.badges[1].value, one.formattedSkewness());
  EXPECT_EQ(m.badges[3].note, "tail") << "a key the card words in the user's language";
}

TEST(BacktesterTradeLogState, ListsTheNewestTradesAndTheJournalCountsEachSide) {
  const auto none = BacktesterTradeLogState::fromData(nullptr, nullptr);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.totalTradeCount, 0);

  // Rows are reduced to their trade numbers, which shows in one comparison both which trades were
  // chosen and in what order.
  const auto numbers = [](const BacktesterTradeLogState& s) {
    std::vector<int> out;
    for (const auto& r : s.rows) out.push_back(r.number);
    return out;
  };
  const BacktestReport three(1000, tradesOf({1, 2, 3}));
  EXPECT_EQ(numbers(BacktesterTradeLogState::fromData(nullptr, &three)), (std::vector<int>{3, 2, 1}));
  const BacktestReport many(1000, alternating(120));
  const auto s120 = BacktesterTradeLogState::fromData(nullptr, &many);
  // Only the five newest trades are listed, yet the total still counts all 120.
  EXPECT_EQ(numbers(s120), (std::vector<int>{120, 119, 118, 117, 116}));
  EXPECT_EQ(s120.totalTradeCount, 120);
  EXPECT_EQ(s120.rows[0].timeLabel, tradeTimeLabel(many.trades().back().openTime, true));
  // The line break after ten characters splits the label into a date line and a time line.
  EXPECT_EQ(s120.rows[0].timeLabel.find('\n'), 10u);

  const std::vector<Trade> supplied = tradesOf({1, 2, 3, 4, 5, 6, 7});
  const BacktestReport fifty(1000, alternating(50));
  const auto mixed = BacktesterTradeLogState::fromData(&supplied, &fifty);
  // Trades passed in take the place of the report's. They keep the order they came in and are not
  // cut to five, while the total still comes from the report and stays 50.
  EXPECT_EQ(numbers(mixed), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(mixed.rows[0].isActive);
  EXPECT_EQ(mixed.totalTradeCount, 50);
  std::vector<Trade> journal = supplied;
  journal.insert(journal.end(), fifty.trades().begin(), fifty.trades().end());
  // The journal lists what it is given, 7 + 50 = 57, without merging trades whose numbers repeat:
  // 1 to 7 occur twice here.
  EXPECT_EQ(TradeHistoryDialogState::fromTrades(journal).allItems.size(), 57u);

  // A zero profit joins neither side of the result; NO_DEAL neither direction.
  std::vector<Trade> sides{dayTrade(0, 0), dayTrade(1, 5, DealDirection::SELL), dayTrade(2, -3),
                           dayTrade(3, 4, DealDirection::NO_DEAL)};
  auto d = TradeHistoryDialogState::fromTrades(sides);
  // The lists hold positions in allItems, not trade numbers, so position 1 is trade number 2.
  // Trade 3 wins and appears here, but with NO_DEAL it is missing from both direction lists below.
  EXPECT_EQ(d.winItems, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(d.lossItems, (std::vector<std::size_t>{2}));
  EXPECT_EQ(d.longItems, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(d.shortItems, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(d.allItems[0].isNonNegative);
  // Setting the filter is enough, since visibleItems is evaluated at the call. The one loss sits
  // at position 2 and so has number 3.
  d.filter = TradeLogFilter::losses;
  ASSERT_EQ(d.visibleItems().size(), 1u);
  EXPECT_EQ(d.visibleItems()[0]->number, 3);
  EXPECT_EQ(signedMoneyText(12.5, "USD"), "+12.50 USD");
  EXPECT_EQ(signedMoneyText(-3.456, "USD"), "-3.46 USD");
  EXPECT_EQ(signedMoneyText(0, "USD"), "+0.00 USD");
}

TEST(OptimizationLeaderboard, FormatsRowsAndTintsTiles) {
  OptimizationResult result;
  // The parameters are deliberately out of alphabetical order: the texts below must list them in
  // the order in which the candidate holds them.
  OptimizationCandidate a{{{"slippage", 2.0}, {"pyramiding", 1.0}}, BacktestReport(1000, tradesOf({-12.3})), 0, 0, "", ""};
  a.objectiveScore = 2.0;
  a.rank = 1;
  // b starts as a full copy of a, so only the score and the rank set the two rows apart.
  OptimizationCandidate b = a;
  b.objectiveScore = 1.0;
  b.rank = 2;
  result.candidates = {a, b};
  result.minScore = 1.0;
  result.maxScore = 2.0;
  const auto rows = optimizationLeaderboard(result, "USD");
  EXPECT_EQ(rows[0].parameters, "slippage: 2.0, pyramiding: 1.0");
  EXPECT_EQ(rows[0].bulletParameters, "slippage: 2.0 \u2022 pyramiding: 1.0");
  // The tile has room for the values only, in the same order as the named texts.
  EXPECT_EQ(rows[0].tileParameters, "2.0 / 1.0");
  EXPECT_EQ(rows[0].netPnl, "-12.30 USD");
  EXPECT_FALSE(rows[0].netPnlNotNegative);
  // The tint is the score's place between the lowest and the highest: (2 - 1) / (2 - 1) = 1 for
  // the best and 0 for the worst.
  EXPECT_DOUBLE_EQ(rows[0].tint, 1.0);
  EXPECT_DOUBLE_EQ(rows[1].tint, 0.0);
  // With equal limits the span is zero. The tint has to settle at 0 instead of becoming 0 / 0.
  result.maxScore = 1.0;
  result.candidates[0].objectiveScore = 1.0;
  EXPECT_DOUBLE_EQ(optimizationLeaderboard(result, "USD")[0].tint, 0.0);
  const auto offered = supportedOptimizationObjectives();
  EXPECT_EQ(offered.size(), 7u);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), OptimizationObjective::custom), 0);
}

TEST(BacktesterRulesTexts, NameTheIndicatorsTheReasonsAndTheDefaultTicketsExits) {
  // The path is built from the source directory macro, so the test finds the example whatever the
  // working directory is.
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  // This copy is edited step by step and parsed again after each step. The edits add up, so the
  // order of the blocks below matters.
  Json map = decodeJson(text.str());
  const StrategyByMarket ema = StrategyByMarket::fromMap(map);
  EXPECT_EQ(formatExitConditions(ema), "Stop Loss = ATR Bands\nTake Profit = 2.0x Risk-Reward");
  EXPECT_EQ(formatExitConditions(ema, Language::fr), "Stop loss = Bandes ATR\nTake profit = 2.0x risque-rendement");
  EXPECT_EQ(formatExitConditions(ema, Language::ru), "Стоп-лосс = Полосы ATR\nТейк-профит = 2.0x риск/прибыль");
  // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
  EXPECT_EQ(formatEntryConditions(ema, Language::ru).rfind("// Активные индикаторы: ", 0), 0u);
  const std::string entry = formatEntryConditions(ema, Language::en);
  EXPECT_EQ(entry.rfind("// Active Indicators: ", 0), 0u) << entry;
  EXPECT_EQ(entry.find("Exponential Moving Average"), entry.rfind("Exponential Moving Average")) << "each kind once: " << entry;
  // A reason's composite by the name the trader gave it, never by its operand numbers.
  EXPECT_NE(entry.find("\n[EMA cross up]: Fast EMA crosses above slow EMA\n"), std::string::npos) << entry;

  // A reference into the map, so changes to the ticket are seen by the next fromMap(map). It may
  // not be used once the deal_tickets array is replaced further down.
  Json& ticket = map["properties"]["deal_tickets"][0];
  ticket["stop_loss_type"] = "fixedPips";
  ticket["fixed_stop_loss_pips"] = 20.0;
  ticket["risk_reward_ratio"] = 2.5;
  map["properties"]["partial_tp_percent"] = 50.0;
  map["properties"]["partial_tp_pips"] = 15.0;
  EXPECT_EQ(formatExitConditions(StrategyByMarket::fromMap(map)),
            "Stop Loss = 20.0 Pips\nTake Profit = 2.5x Risk-Reward\nPartial TP = 50.0% @ 15.0 Pips");
  // The percentage is still 50, but a partial exit needs both figures, so its line disappears. The
  // trailing stop then takes the place of the stop loss line.
  map["properties"]["partial_tp_pips"] = nullptr;
  map["properties"]["is_trailing_stop_enabled"] = true;
  map["properties"]["trailing_stop_distance"] = 12.0;
  ticket["take_profit_type"] = "none";
  // The ticket still holds a ratio of 2.5, so the 2.0x in the dynamic line does not come from that
  // key.
  EXPECT_EQ(formatExitConditions(StrategyByMarket::fromMap(map)), "Trailing Stop = 12.0 Pips\nTake Profit = 2.0x Dynamic R:R");

  // Without indicators and composites: the default text of the language.
  map["indicator_settings"] = Json::array();
  map["strategy_reasons"] = Json::array();
  const StrategyByMarket bare = StrategyByMarket::fromMap(map);
  EXPECT_EQ(formatEntryConditions(bare, Language::fr), "Conditions de signal de marché par défaut.");
  // With no ticket left there are no exit settings to read, and both sides fall back to the ATR
  // bands. The trailing stop was switched on above and is switched off here so that the stop line
  // shows its default.
  map["properties"]["deal_tickets"] = Json::array();
  map["properties"]["is_trailing_stop_enabled"] = false;
  EXPECT_EQ(formatExitConditions(StrategyByMarket::fromMap(map)), "Stop Loss = ATR Bands\nTake Profit = ATR Bands");
  EXPECT_EQ(formatExitConditions(StrategyByMarket::fromMap(map), Language::fr), "Stop loss = Bandes ATR\nTake profit = Bandes ATR");
}

// What the program wrote into a strategy (a template's composite name, a compare's automatic
// label, the editor's default names, the kinds' names, the word for an empty composite) reads in
// the user's language; what the trader typed (reason, composite name, a condition's own label)
// stays as written, even when it starts like a default name.
TEST(BacktesterRulesTexts, TheProgramsOwnPhrasesReadInTheUsersLanguage) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  // The parsed file stays constant; edits go to copies, so each item starts from the original
  // values.
  const Json base = decodeJson(text.str());
  Json map = base;
  Json buy = base["strategy_reasons"][0];
  buy["key"]["reason"] = "New Reason for dips";
  const Json composite = buy["value"][0];
  // Five copies of one composite, each changed to show a different source for the text: template
  // name, automatic label, typed label, nothing at all, and the trader's own name.
  Json fromTemplate = composite, automatic = composite, typedLabel = composite, empty = composite, own = composite;
  fromTemplate["name"] = "RSI Oversold Level";
  // The name has to be emptied, as a composite's name would otherwise be shown in place of its
  // condition's label.
  automatic["name"] = "";
  automatic["children"]["0"]["params"]["autoLabel"] = "Close > EMA 200";
  typedLabel["name"] = "";
  typedLabel["children"]["0"]["params"]["autoLabel"] = "Close > EMA 200";
  // The automatic label is the same as in the copy before. That it does not appear shows that the
  // typed label wins over it.
  typedLabel["children"]["0"]["custom_label"] = "Close above my line";
  empty["name"] = "";
  empty["expression_string"] = "";
  empty["children"] = Json::object();
  // It begins like a generated phrase but has more after it. Only a complete match may be
  // translated, or half of the trader's own name would change language.
  own["name"] = "Moving Average Crossover at noon";
  buy["value"] = Json::array({fromTemplate, automatic, typedLabel, empty, own});
  // The editor's default names, given in French when the items were made.
  Json made = base["strategy_reasons"][1];
  // A default name is recognised whatever language it was saved in, and its number is kept:
  // "Nouvelle raison 2" reads "New Reason 2" in English.
  made["key"]["reason"] = "Nouvelle raison 2";
  made["value"][0]["name"] = "Nouvelle condition composite";
  map["strategy_reasons"] = Json::array({buy, made});
  const StrategyByMarket strategy = StrategyByMarket::fromMap(map);

  const std::string english = formatEntryConditions(strategy, Language::en);
  EXPECT_EQ(english,
            "// Active Indicators: Exponential Moving Average (EMA), Average True Range Bands (ATR)\n"
            "[New Reason for dips]: RSI Oversold Level && Close > EMA 200 && Close above my line && Condition && "
            "Moving Average Crossover at noon\n"
            "[New Reason 2]: New Composite Condition");
  const struct {
    Language language;
    const char* expected;
  } cases[] = {
      {Language::fr,
       "// Indicateurs actifs : Moyenne mobile exponentielle (EMA), Bandes de l'ATR (ATR)\n"
       "[New Reason for dips]: Niveau de survente RSI && Clôture > EMA 200 && Close above my line && Condition && "
       "Moving Average Crossover at noon\n"
       "[Nouvelle raison 2]: Nouvelle condition composite"},
      {Language::ru,
       "// Активные индикаторы: Экспоненциальная скользящая средняя (EMA), Полосы среднего истинного диапазона (ATR)\n"
       "[New Reason for dips]: Уровень перепроданности RSI && Закрытие > EMA 200 && Close above my line && Условие && "
       "Moving Average Crossover at noon\n"
       "[Новая причина 2]: Новое составное условие"},
  };
  // The English the program writes, none of which may remain in another language.
  const char* generated[] = {"Exponential Moving Average", "Average True Range", "Active Indicators",
                             "RSI Oversold Level", "Close >", "New Reason 2", "New Composite"};
  for (const auto& c : cases) {
    // Names the language in the message of any failure inside the loop.
    SCOPED_TRACE(std::string(languageCode(c.language)));
    const std::string entry = formatEntryConditions(strategy, c.language);
    EXPECT_EQ(entry, c.expected);
    // The exact comparison already covers this; the loop tells which phrase was left over. The
    // phrases are chosen so as not to hit the trader's words: "New Reason 2" and "Close >" are
    // searched because "New Reason for dips" and "Close above my line" stay in English in every
    // language.
    for (const char* phrase : generated) EXPECT_EQ(entry.find(phrase), std::string::npos) << phrase;
  }
}

// Each composite a template builds is named by the template in every language.
TEST(BacktesterRulesTexts, EveryTemplatesCompositeNameHasItsTranslations) {
  std::vector<CompositeConditionString> built;
  for (const auto& item : StrategyTemplatesLibrary::getCompositeTemplates(Language::en)) {
    // The loop binds to a member of the temporary that build returns, which keeps the whole
    // temporary alive until the loop ends. Its composites can therefore be moved out.
    for (auto& c : item.build({}).composites) built.push_back(std::move(c));
  }
  for (const auto& item : StrategyTemplatesLibrary::getReasonTemplates(Language::en)) {
    for (auto& c : item.build({}).composites) built.push_back(std::move(c));
  }
  // Without a minimum the loop below would pass on an empty list and prove nothing.
  ASSERT_GE(built.size(), 10u);
  for (const CompositeConditionString& c : built) {
    SCOPED_TRACE(c.name());
    // Looking a name up in English returns it unchanged, which also proves that the lookup knows
    // the name at all.
    EXPECT_EQ(templateCompositeNameIn(c.name(), Language::en), c.name());
    for (const Language l : {Language::fr, Language::ru}) {
      const auto name = templateCompositeNameIn(c.name(), l);
      // The result is optional and has to hold a value before it is dereferenced on the next line.
      ASSERT_TRUE(name);
      EXPECT_NE(*name, c.name());
    }
  }
  // A name that no template uses yields no value, which lets the caller keep the trader's text.
  EXPECT_FALSE(templateCompositeNameIn("My own cross", Language::fr));
}

TEST(BacktesterRulesTexts, EntryLinesJoinEachReasonsCompositesAndExitLinesNameTheStop) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  const Json base = decodeJson(text.str());
  // One buy reason with an unnamed composite over two conditions, an unnamed composite without an
  // expression and a named one; a second reason with no composite writes no line.
  Json map = base;
  Json reasons = Json::array();
  Json buy = base["strategy_reasons"][0];
  buy["key"]["reason"] = "Buy dip";
  const Json composite = buy["value"][0];
  Json first = composite, unnamed = composite, named = composite;
  // The numbers in an expression are the keys of the children. Child 0 is copied to key 1, so both
  // operands resolve to the same title and the line reads "Compare AND Compare".
  first["expression_string"] = "0 AND 1";
  first["name"] = "";
  first["children"]["1"] = first["children"]["0"];
  unnamed["expression_string"] = "";
  unnamed["name"] = "";
  unnamed["children"] = Json::object();
  // Here the expression is null instead of empty; the composite has a name, and the name is what
  // gets shown.
  named["expression_string"] = nullptr;
  named["name"] = "Breakout";
  named["children"] = Json::object();
  buy["value"] = Json::array({first, unnamed, named});
  reasons.push_back(buy);
  Json empty = base["strategy_reasons"][1];
  empty["value"] = Json::array();
  reasons.push_back(empty);
  map["strategy_reasons"] = reasons;
  // The two EMA settings name their kind once.
  EXPECT_EQ(formatEntryConditions(StrategyByMarket::fromMap(map), Language::en),
            "// Active Indicators: Exponential Moving Average (EMA), Average True Range Bands (ATR)\n"
            "[Buy dip]: Compare AND Compare && Condition && Breakout");
  // The kinds and the conditions' titles in the user's language; the trader's own names as written.
  EXPECT_EQ(formatEntryConditions(StrategyByMarket::fromMap(map), Language::ru),
            "// Активные индикаторы: Экспоненциальная скользящая средняя (EMA), Полосы среднего истинного "
            "диапазона (ATR)\n"
            "[Buy dip]: Сравнить AND Сравнить && Условие && Breakout");

  // One change to the example strategy and the exit text it must lead to; the name only serves the
  // failure message.
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    const char* exit;
  };
  const Case cases[] = {
      {"trailing on the ticket without a distance",
       [](Json& m) { m["properties"]["deal_tickets"][0]["is_trailing_stop_enabled"] = true; },
       "Trailing Stop = Active (ATR Bands)\nTake Profit = 2.0x Risk-Reward"},
      {"no stop",
       [](Json& m) { m["properties"]["deal_tickets"][0]["stop_loss_type"] = "none"; },
       "Stop Loss = None (Market)\nTake Profit = 2.0x Risk-Reward"},
      {"fixed pips both sides",
       [](Json& m) {
         Json& t = m["properties"]["deal_tickets"][0];
         t["stop_loss_type"] = "fixedPips";
         t["fixed_stop_loss_pips"] = 50.0;
         t["take_profit_type"] = "fixedPips";
         t["fixed_take_profit_pips"] = 75.5;
       },
       "Stop Loss = 50.0 Pips\nTake Profit = 75.5 Pips"},
      {"a partial percent without pips",
       [](Json& m) { m["properties"]["partial_tp_percent"] = 50.0; },
       "Stop Loss = ATR Bands\nTake Profit = 2.0x Risk-Reward"},
  };
  for (const Case& c : cases) {
    // Every case edits a fresh copy, so the changes of one cannot reach the next.
    Json m = base;
    c.edit(m);
    EXPECT_EQ(formatExitConditions(StrategyByMarket::fromMap(m)), c.exit) << c.name;
  }
}

// Every card of the overview and the Monte Carlo tab reads the report's own figures, as the report
// formats them, on each shape of run a trader meets.
TEST(BacktesterCards, ReadTheReportsOwnFiguresOnEveryShapeOfRun) {
  // The profits follow the pattern of alternating, but buys and sells take turns and each trade
  // costs 1.5, so both sides and the commission have figures to show.
  std::vector<Trade> mixed;
  for (int i = 0; i < 120; ++i) {
    mixed.push_back(dayTrade(i, i % 3 == 0 ? -40.0 : 25.0 + i, i % 2 == 0 ? DealDirection::BUY : DealDirection::SELL, 1.5));
  }
  const struct {
    const char* name;
    BacktestReport report;
  } cases[] = {
      {"no trade", BacktestReport(10'000, {})},
      {"one", BacktestReport(10'000, {dayTrade(0, 42, DealDirection::SELL, 2.0)})},
      {"two", BacktestReport(10'000, {dayTrade(0, 100, DealDirection::BUY, 130), dayTrade(1, -50)})},
      {"120 both ways", BacktestReport(10'000, mixed)},
      {"501", BacktestReport(10'000, alternating(501))},
      {"winners only", BacktestReport(10'000, tradesOf({5, 6, 7, 8}))},
      {"a blown account", BacktestReport(100, tradesOf({-80, -90, 10}))},
  };
  for (const auto& c : cases) {
    const BacktestReport& r = c.report;
    const std::size_t n = r.trades().size();
    SCOPED_TRACE(c.name);
    const auto equity = BacktesterEquityChartState::fromReport(&r);
    EXPECT_EQ(equity.hasTrades, n > 0);
    EXPECT_EQ(equity.netPnlText, n > 0 ? r.formattedNetPnl() : std::string("-- USD"));
    // A run without trades has a net result of 0 and counts as profitable, the neutral state.
    EXPECT_EQ(equity.isProfitable, r.netPnl() >= 0);
    EXPECT_EQ(equity.alphaText, r.formattedAlpha());
    EXPECT_EQ(equity.betaText, r.formattedBeta());
    EXPECT_EQ(equity.correlationText, r.formattedCorrelation());
    if (n > 0) {
      // The starting point adds one to the number of trades, and 500 is the cap: two trades give 3
      // points, 501 give 500.
      EXPECT_EQ(equity.equityPoints.size(), std::min<std::size_t>(n + 1, 500));
      // The curve has to end at the net result even after a reduction. In the case "two" that is
      // 10'000 + (100 - 130) - 50 = 9'920.
      EXPECT_DOUBLE_EQ(equity.equityPoints.back().y, r.initialCapital() + r.netPnl());
      EXPECT_LE(equity.minY, std::min(r.initialCapital(), r.initialCapital() + r.netPnl()));
    }
    const auto drawdown = BacktesterDrawdownChartState::fromReport(&r);
    EXPECT_EQ(drawdown.hasTrades, n > 0);
    EXPECT_DOUBLE_EQ(drawdown.maxDrawdownPercent, std::abs(r.maxEquityDrawdownPercent()));
    // Without trades the card shows fixed placeholders, so the report's own texts are compared
    // only when there is a trade.
    if (n > 0) {
      EXPECT_EQ(drawdown.ulcerIndexText, r.formattedUlcerIndex());
      EXPECT_EQ(drawdown.maxDrawdownDurationText, r.formattedMaxDrawdownDuration());
    }
    const auto stats = BacktesterAdvancedStatsState::fromReport(&r);
    EXPECT_EQ(stats.isEmpty, n == 0);
    if (n > 0) {
      EXPECT_EQ(stats.commissionText, r.formattedTotalCommission());
      EXPECT_EQ(stats.swapText, r.formattedTotalSwapCost());
      EXPECT_EQ(stats.grossPnlText, r.formattedTotalGrossPnl());
      EXPECT_EQ(stats.costDragText, r.formattedCostDragPercent());
      EXPECT_EQ(stats.totalFrictionText, r.formattedTotalTransactionCost());
      EXPECT_EQ(stats.riskChips.size(), 18u);
    }
    const auto sides = MonteCarloLongShortSummary::fromReport(&r);
    // The two sides add up to all trades because none of these cases contains a NO_DEAL trade.
    EXPECT_EQ(sides.longTrades + sides.shortTrades, static_cast<std::int64_t>(n));
    if (n > 0) {
      EXPECT_EQ(sides.longResultText, r.formattedNetPnlLong());
      EXPECT_EQ(sides.shortResultText, r.formattedNetPnlShort());
    }
    EXPECT_EQ(MonteCarloPnlDistributionState::fromReport(&r).items.size(), r.pnlDistributionItems().size());
    EXPECT_EQ(DistributionMomentsState::fromReport(r).badges[1].value, r.formattedSkewness());
    const auto log = BacktesterTradeLogState::fromData(nullptr, &r);
    EXPECT_EQ(log.totalTradeCount, r.totalTrades());
    EXPECT_EQ(log.rows.size(), std::min<std::size_t>(n, 5));
    const auto journal = TradeHistoryDialogState::fromTrades(r.trades());
    EXPECT_EQ(journal.allItems.size(), n);
    // The journal sorts the trades itself while the report keeps its own counts. Both must judge a
    // trade the same way, also one like the first of "two", where a commission of 130 outweighs a
    // profit of 100.
    EXPECT_EQ(static_cast<std::int64_t>(journal.winItems.size()), r.profitableTradesCount());
    EXPECT_EQ(static_cast<std::int64_t>(journal.lossItems.size()), r.losingTradesCount());
    EXPECT_EQ(static_cast<std::int64_t>(journal.longItems.size()), r.longTradesCount());
    EXPECT_EQ(static_cast<std::int64_t>(journal.shortItems.size()), r.shortTradesCount());
  }
}

}  // namespace backtester_result_cards_test
}  // namespace zedevid
