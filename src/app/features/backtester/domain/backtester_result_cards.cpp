/*
 * Turns analysis results into display state: texts, chart points, tones and row lists that a view
 * can show without further arithmetic. Static factories take a report or result and fill a plain
 * state object; where the source is a pointer, null gives placeholder or empty state. Trade rows
 * and dialog items keep pointers into the trade vectors they were built from, so those vectors
 * must outlive the state and must not reallocate. The last part renders a strategy's entry and
 * exit rules as text in the chosen language.
 */
#include "app/features/backtester/domain/backtester_result_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/features/chart/domain/indicator_input_texts.h"
#include "app/features/strategy_editor/domain/composite_expression.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/domain/deal_ticket_texts.h"
#include "app/features/strategy_editor/domain/default_item_names.h"
#include "app/features/strategy_editor/domain/strategy_templates.h"
#include "domain/core/number_text.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/utils/chart_downsampler.h"

namespace zedevid {
namespace {

// x is the position in the series. It stays with the point through the reduction, which lets later
// code find the trade behind a point.
std::vector<ChartPoint> indexed(const std::vector<double>& values) {
  std::vector<ChartPoint> out;
  out.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out.push_back({static_cast<double>(i), values[i]});
  return out;
}

// Thins a series for drawing. The equity chart casts a kept point's x back to a trade index, so it
// relies on kept points carrying their original x.
std::vector<ChartPoint> reduced(const std::vector<ChartPoint>& points) {
  return ChartDownsampler::downsampleGeneric(
      points, [](const ChartPoint& p) { return p.x; }, [](const ChartPoint& p) { return p.y; });
}

// Pads but does not cut: 7 gives "07" and 12 stays "12". The buffer is sized for calendar fields.
std::string pad2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// A trade without a recorded profit counts as 0, so the tallies below treat it as neither a win
// nor a loss.
double profitOf(const Trade& t) { return t.profit.value_or(0.0); }

std::string fixed(double v, int digits) { return toStringAsFixed(v, digits); }

}  // namespace

// Adds just the plus sign, since a negative number brings its own minus. Zero counts as positive:
// 0 in USD reads "+0.00 USD".
std::string signedMoneyText(double value, const std::string& currency) {
  return std::string(value >= 0 ? "+" : "") + fixed(value, 2) + " " + currency;
}

// ---- Equity and drawdown ----

BacktesterEquityChartState BacktesterEquityChartState::fromReport(const BacktestReport* report,
                                                                  const std::string& currency) {
  BacktesterEquityChartState s;
  s.hasTrades = report != nullptr && !report->trades().empty();
  std::vector<ChartPoint> equity;
  std::vector<ChartPoint> benchmark;
  if (s.hasTrades) {
    equity = indexed(report->equityCurve());
    benchmark = indexed(report->benchmarkEquityCurve());
  } else {
    // Without trades the chart shows a flat line at the starting capital. Two points give the line
    // a width and keep the `front()` call below valid.
    const double c = report != nullptr ? report->initialCapital() : 50'000.0;
    equity = {{0, c}, {1, c}};
    benchmark = equity;
  }
  // Taken from the full curve before it is reduced, so 101 points give an axis end of 100 however
  // many are drawn. The floor of 1 avoids an axis of zero width.
  s.maxX = std::max(1.0, static_cast<double>(equity.size()) - 1.0);
  s.equityPoints = reduced(equity);
  s.benchmarkPoints = reduced(benchmark);

  if (s.hasTrades) {
    const std::vector<Trade>& trades = report->trades();
    for (const ChartPoint& p : s.equityPoints) {
      // Point 0 is the starting capital, so a point at x = 5 looks up trade 4. The start point
      // gets k = -1 and is flagged as a win, as is a point past the last trade.
      const auto k = static_cast<std::int64_t>(p.x) - 1;
      // The dot follows what the curve shows: the trade's net result.
      s.winFlags.push_back(k < 0 || k >= static_cast<std::int64_t>(trades.size()) ||
                           trades[static_cast<std::size_t>(k)].netProfit() >= 0.0);
    }
  } else {
    s.winFlags = {true, true};
  }

  // Pads the range by 5% on both sides: 9,000 to 11,000 becomes 8,900 to 11,100. A flat line has
  // no range to pad, so 100 is added on top: 50,000 gives 50,000 to 50,100 rather than an axis of
  // zero height.
  const auto bounds = [](double lo, double hi, double& minY, double& maxY) {
    const double pad = (hi - lo) * 0.05;
    // A losing account may fall below zero; the axis follows it.
    minY = lo - pad;
    maxY = hi - lo > 0 ? hi + pad : hi + 100.0;
  };
  double lo = s.equityPoints.front().y;
  double hi = lo;
  for (const ChartPoint& p : s.equityPoints) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  bounds(lo, hi, s.minY, s.maxY);
  s.yRange = s.maxY - s.minY;
  // `lo` and `hi` carry on from the equity scan instead of restarting, so this second range covers
  // both curves. It must come after the first `bounds` call, which needs the equity values alone.
  for (const ChartPoint& p : s.benchmarkPoints) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  bounds(lo, hi, s.minYWithBenchmark, s.maxYWithBenchmark);

  // Without a report the net is 0, which counts as profitable; the text still shows dashes,
  // because it depends on there being trades.
  const double net = report != nullptr ? report->netPnl() : 0.0;
  s.isProfitable = net >= 0;
  s.netPnlText = s.hasTrades ? signedMoneyText(net, currency) : "-- " + currency;
  s.alphaText = report != nullptr ? report->formattedAlpha() : "0.00%";
  s.betaText = report != nullptr ? report->formattedBeta() : "1.00";
  s.correlationText = report != nullptr ? report->formattedCorrelation() : "1.00";
  const double bh = report != nullptr ? report->benchmarkReturnPercent() : 0.0;
  s.benchmarkReturnText = std::string(bh >= 0 ? "+" : "") + fixed(bh, 2) + "%";
  if (s.hasTrades) {
    const std::vector<Trade>& trades = report->trades();
    // A trade still open has no close time, so its opening time stands in. Both are converted to
    // UTC, so the labels do not depend on the zone the times were stored in.
    const auto closed = [](const Trade& t) { return t.closeTime.value_or(t.openTime).toUtc(); };
    // Over more than a year a day and month say nothing of where on the axis one is: years then.
    const bool years = closed(trades.back()).difference(closed(trades.front())) > days(366);
    // The span runs from the first to the last trade in the list, so the choice assumes they are
    // in time order. A span of exactly 366 days still gets month/day labels.
    s.yearLabels = years;
    for (const Trade& t : trades) {
      // Point i is the account after trade i closed: it carries that close date.
      const DateTime d = closed(t);
      s.dateLabels.push_back(years ? std::to_string(d.year()) : pad2(d.month()) + "/" + pad2(d.day()));
    }
  }
  return s;
}

// Returns a copy that differs in the benchmark switch alone. The axis bounds for both cases were
// worked out in `fromReport`, so toggling needs no new scan of the points.
BacktesterEquityChartState BacktesterEquityChartState::copyWith(bool show) const {
  BacktesterEquityChartState s = *this;
  s.showBenchmark = show;
  return s;
}

// Maps a chart point to a trade's date, shifted by one because point 0 comes before the first
// trade. Index 0 and index 1 both give the first label, index 2 the second, and an index past the
// end gives the last. Without trades the text is empty.
std::string BacktesterEquityChartState::getDateLabel(int index) const {
  if (dateLabels.empty()) return "";
  if (index <= 0) return dateLabels.front();
  const auto i = std::min(static_cast<std::size_t>(index - 1), dateLabels.size() - 1);
  return dateLabels[i];
}

// Draws the fall from the running peak as a percentage at or below zero, while the summary figures
// are taken from the report and not from the reduced points.
BacktesterDrawdownChartState BacktesterDrawdownChartState::fromReport(const BacktestReport* report) {
  BacktesterDrawdownChartState s;
  s.hasTrades = report != nullptr && !report->trades().empty();
  std::vector<ChartPoint> points;
  if (s.hasTrades) {
    const std::vector<double> curve = report->equityCurve();
    double peak = curve.front();
    for (std::size_t i = 0; i < curve.size(); ++i) {
      // The peak is raised before the point is computed, so a new high gives 0 and never a
      // positive value. A curve of 100, 120, 90 gives 0, 0 and -25. A peak at or below zero has no
      // meaningful percentage and gives 0, which also avoids dividing by zero.
      peak = std::max(peak, curve[i]);
      points.push_back({static_cast<double>(i), peak > 0 ? -(peak - curve[i]) / peak * 100.0 : 0.0});
    }
  } else {
    points = {{0, 0}, {1, 0}};
  }
  s.maxX = std::max(1.0, static_cast<double>(points.size()) - 1.0);
  s.points = reduced(points);
  // Starting from 0 keeps the axis at zero for a curve that never falls below its peak.
  s.minY = 0.0;
  for (const ChartPoint& p : s.points) s.minY = std::min(s.minY, p.y);
  if (report != nullptr) {
    // Stored as a positive size, unlike the plotted points, which are negative.
    s.maxDrawdownPercent = std::abs(report->maxEquityDrawdownPercent());
    s.ulcerIndexText = report->formattedUlcerIndex();
    s.maxDrawdownDurationText = report->formattedMaxDrawdownDuration();
    s.maxDrawdownDurationSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(report->maxDrawdownDuration()).count();
  }
  return s;
}

// ---- Durations ----

std::string toLocalizedStatsDuration(std::int64_t seconds, Language language) {
  // Shows at most two units and cuts off the rest: 90,061 seconds reads "1d 1h" and 3,700 reads
  // "1h 1m" in English. A negative value passes none of the tests and is written in plain seconds.
  const std::int64_t m = seconds / 60;
  const std::int64_t h = m / 60;
  const std::int64_t d = h / 24;
  const bool ru = language == Language::ru;
  if (d > 0) {
    return std::to_string(d) + (ru ? "д " : language == Language::fr ? "j " : "d ") + std::to_string(h % 24) +
           (ru ? "ч" : "h");
  }
  if (h > 0) return std::to_string(h) + (ru ? "ч " : "h ") + std::to_string(m % 60) + (ru ? "мин" : "m");
  if (m > 0) return std::to_string(m) + (ru ? "мин" : "m");
  return std::to_string(seconds) + (ru ? "с" : "s");
}

std::string formatTradeDuration(std::int64_t seconds, Language language) {
  // Finer than the statistics format: 90,061 seconds reads "1d 1h 1m" and 125 reads "2m 5s".
  // Seconds are dropped once there is a full hour, so 3,725 reads "1h 2m".
  const std::int64_t m = seconds / 60;
  const std::int64_t h = m / 60;
  const std::int64_t d = h / 24;
  const bool ru = language == Language::ru;
  const std::string mu = ru ? "мин" : "m";
  if (d > 0) {
    return std::to_string(d) + (ru ? "д " : language == Language::fr ? "j " : "d ") + std::to_string(h % 24) +
           (ru ? "ч " : "h ") + std::to_string(m % 60) + mu;
  }
  if (h > 0) return std::to_string(h) + (ru ? "ч " : "h ") + std::to_string(m % 60) + mu;
  if (m > 0) return std::to_string(m) + (ru ? "мин " : "m ") + std::to_string(seconds % 60) + (ru ? "с" : "s");
  return std::to_string(seconds) + (ru ? "с" : "s");
}

// ---- Advanced statistics ----

BacktesterAdvancedStatsState BacktesterAdvancedStatsState::fromReport(const BacktestReport* report) {
  BacktesterAdvancedStatsState s;
  // `isEmpty` is cleared only past this check, so a null report and a report without trades give
  // the same default state.
  if (report == nullptr || report->trades().empty()) return s;
  s.isEmpty = false;
  double winSum = 0, lossSum = 0;
  int wins = 0, losses = 0, winRun = 0, lossRun = 0;
  std::int64_t closed = 0, secondsSum = 0;
  for (const Trade& t : report->trades()) {
    // Wins and losses go by the recorded profit, not the net result. A trade at exactly 0 joins
    // neither side and leaves both runs as they are, so win, zero, win is a winning streak of 2.
    const double p = profitOf(t);
    if (p > 0) {
      winSum += p;
      ++wins;
      s.largestWin = std::max(s.largestWin, p);
      ++winRun;
      lossRun = 0;
      s.longestWinStreak = std::max(s.longestWinStreak, winRun);
    } else if (p < 0) {
      // Losses are summed as positive sizes. The average and largest loss are therefore positive
      // too, and the ratio and expectancy below rely on that.
      lossSum += -p;
      ++losses;
      s.largestLoss = std::max(s.largestLoss, -p);
      ++lossRun;
      winRun = 0;
      s.longestLossStreak = std::max(s.longestLossStreak, lossRun);
    }
    // Open trades have no duration and stay out of the average. The division turns microseconds
    // into whole seconds.
    if (t.closeTime) {
      ++closed;
      secondsSum += t.closeTime->difference(t.openTime).count() / 1'000'000;
    }
  }
  s.averageWin = wins > 0 ? winSum / wins : 0.0;
  s.averageLoss = losses > 0 ? lossSum / losses : 0.0;
  // Without a losing trade the ratio has no divisor and is reported as 0, not as infinity.
  s.winLossRatio = s.averageLoss > 0 ? s.averageWin / s.averageLoss : 0.0;
  const double w = report->winRate();
  // The win rate is a fraction from 0 to 1. With 0.6, an average win of 100 and an average loss of
  // 50, the result is 60 - 20 = 40 per trade.
  s.expectancy = w * s.averageWin - (1 - w) * s.averageLoss;
  // Rounded to the nearest second: closed trades of 10 and 15 seconds average 12.5 and give 13.
  // The check on `closed` covers a run whose trades are all still open.
  s.averageTradeDurationSeconds =
      closed > 0 ? static_cast<std::int64_t>(std::llround(static_cast<double>(secondsSum) / static_cast<double>(closed)))
                 : 0;
  const double dd = report->maxEquityDrawdown();
  // Net profit divided by the largest fall in money; a run without a drawdown gives 0 instead of
  // dividing by zero.
  s.recoveryFactor = dd > 0 ? report->netPnl() / dd : 0.0;
  // Sessions without trades get no row.
  for (const SessionExecutionBreakdown& b : report->sessionTcaBreakdown()) {
    if (b.tradeCount() > 0) s.sessionRows.push_back(b);
  }
  s.maxDrawdownDurationSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(report->maxDrawdownDuration()).count();
  s.costDragText = report->formattedCostDragPercent();
  s.spreadCostText = report->formattedTotalSpreadCost();
  s.spreadPipsText = report->formattedTotalSpreadCostPips();
  s.commissionText = report->formattedTotalCommission();
  s.totalSwapCost = report->totalSwapCost();
  s.swapText = report->formattedTotalSwapCost();
  s.slippageText = report->formattedTotalSlippagePips();
  s.totalFrictionText = report->formattedTotalTransactionCost();
  s.grossPnlText = report->formattedTotalGrossPnl();
  // The chips appear in this order. Excess kurtosis subtracts 3, the kurtosis of a normal
  // distribution, so a normal shape reads 0.00. The "(K=10)" after the DSR is fixed text and is
  // not computed here.
  s.riskChips = {
      {"CAGR: ", report->formattedCagr()},
      {"PSR: ", report->formattedPsr()},
      {"Sortino: ", fixed(report->sortinoRatio(), 2)},
      {"Calmar: ", fixed(report->calmarRatio(), 2)},
      {"Skew: ", fixed(report->skewness(), 2)},
      {"Ex. Kurt: ", fixed(report->kurtosis() - 3.0, 2)},
      {"Tail Ratio: ", fixed(report->tailRatio(), 2)},
      {"Omega: ", fixed(report->omegaRatio(), 2)},
      {"VaR 95%: ", report->formattedVaR95()},
      {"CVaR 95%: ", report->formattedCVaR95()},
      {"Gain-to-Pain: ", report->formattedGainToPain()},
      {"UI: ", report->formattedUlcerIndex()},
      {"Martin: ", report->formattedMartinRatio()},
      {kMaxDrawdownDurationChip, report->formattedMaxDrawdownDuration()},
      {"DSR: ", report->formattedDsr() + " (K=10)"},
      {"Alpha: ", report->formattedAlpha()},
      {"Beta: ", fixed(report->beta(), 2)},
      {"Correl: ", fixed(report->correlationWithBenchmark(), 2)},
  };
  return s;
}

// ---- Monte Carlo ----

MonteCarloFanChartState MonteCarloFanChartState::fromResult(const MonteCarloResult* result) {
  MonteCarloFanChartState s;
  // The median path decides how many points there are. Without one the state stays empty, even if
  // the percentile paths have data.
  if (result == nullptr || result->equityPathMedian.empty()) return s;
  for (std::size_t i = 0; i < result->equityPathMedian.size(); ++i) {
    const auto x = static_cast<double>(i);
    s.median.push_back({x, result->equityPathMedian[i]});
    // Each band is checked against its own length, so a band shorter than the median ends early
    // instead of being read past its end.
    if (i < result->equityPathP95.size()) s.p95.push_back({x, result->equityPathP95[i]});
    if (i < result->equityPathP5.size()) s.p5.push_back({x, result->equityPathP5[i]});
  }
  // A path as long as the run's trades, three times over, took the chart's first paint past a frame.
  s.median = reduced(s.median);
  // The three paths are reduced separately and may keep different x positions, so their points
  // must be matched by x and not by index.
  s.p95 = reduced(s.p95);
  s.p5 = reduced(s.p5);
  return s;
}

MonteCarloPnlDistributionState MonteCarloPnlDistributionState::fromReport(const BacktestReport* report) {
  MonteCarloPnlDistributionState s;
  if (report != nullptr) s.items = report->pnlDistributionItems();
  return s;
}

MonteCarloLongShortSummary MonteCarloLongShortSummary::fromReport(const BacktestReport* report) {
  MonteCarloLongShortSummary s;
  if (report == nullptr) return s;
  std::int64_t longWins = 0, shortWins = 0;
  for (const Trade& t : report->trades()) {
    // Wins are counted here from the recorded profit, while the totals they are divided by come
    // from the report. A break-even trade is not a win: 3 winning longs out of 4 give 75.
    if (profitOf(t) <= 0) continue;
    if (t.direction == DealDirection::BUY) ++longWins;
    if (t.direction == DealDirection::SELL) ++shortWins;
  }
  s.longTrades = report->longTradesCount();
  s.shortTrades = report->shortTradesCount();
  s.longWinRate = s.longTrades > 0 ? static_cast<double>(longWins) / static_cast<double>(s.longTrades) * 100.0 : 0.0;
  s.shortWinRate =
      s.shortTrades > 0 ? static_cast<double>(shortWins) / static_cast<double>(s.shortTrades) * 100.0 : 0.0;
  s.longResultText = report->formattedNetPnlLong();
  s.shortResultText = report->formattedNetPnlShort();
  s.longNotNegative = report->netPnlLong() >= 0;
  s.shortNotNegative = report->netPnlShort() >= 0;
  return s;
}

std::vector<MonteCarloMetricBox> monteCarloMetricBoxes(const MonteCarloResult& result, const std::string& currency) {
  std::vector<MonteCarloMetricBox> boxes;
  // The bounds apply to the percentage as shown.
  const double ruin = tryParseDouble(fixed(result.ruinProbability * 100.0, 1)).value_or(result.ruinProbability * 100.0);
  // Starts as the middle case and moves to success up to 1.0 or to error above 5.0. Because the
  // rounded figure is tested, 1.04% shows as "1.0%" and is a success, and 5.04% shows as "5.0%"
  // and stays a warning. A value that is not a number fails both tests and also stays a warning.
  MonteCarloMetricBox r{0, fixed(result.ruinProbability * 100.0, 1) + "%", 1, CardTone::warning};
  if (ruin <= 1.0) {
    r.captionVariant = 0;
    r.tone = CardTone::success;
  } else if (ruin > 5.0) {
    r.captionVariant = 2;
    r.tone = CardTone::error;
  }
  boxes.push_back(r);
  boxes.push_back({1, fixed(result.drawdown95Percent, 1) + "%", 0,
                   result.drawdown95Percent >= 20.0 ? CardTone::error : CardTone::success});
  boxes.push_back({2, fixed(result.finalEquityMedian, 0) + " " + currency, 0, CardTone::neutral});
  boxes.push_back({3, fixed(result.finalEquityP5, 0) + " " + currency, 0, CardTone::warning});
  return boxes;
}

// ---- Walk-forward ----

WalkForwardCardState WalkForwardCardState::fromResult(const WalkForwardAnalysisResult& result,
                                                      const std::string& currency) {
  WalkForwardCardState s;
  s.isRobust = result.isRobust;
  s.wfeText = result.formattedWfe();
  s.consistencyText = result.formattedConsistency();
  s.windowCount = static_cast<int>(result.windows.size());
  for (const WalkForwardWindowResult& w : result.windows) {
    WalkForwardWindowRow row;
    row.windowIndex = w.windowIndex;
    // The in-sample figure belongs to the candidate chosen in this window; the out-of-sample
    // figures come from the window's separate report.
    row.inSamplePnl = signedMoneyText(w.bestCandidate.report.netPnl(), currency);
    const double oos = w.outOfSampleReport.netPnl();
    row.outOfSamplePnl = signedMoneyText(oos, currency);
    // Strictly above zero: a window that breaks even is not marked as a profit, although its text
    // carries a plus sign.
    row.outOfSampleProfit = oos > 0;
    row.outOfSampleWinRate = fixed(w.outOfSampleReport.winRate() * 100.0, 1) + "%";
    // The ratio is a fraction, so 0.625 reads "62.5%".
    row.efficiency = fixed(w.windowEfficiencyRatio() * 100.0, 1) + "%";
    row.parameters = parameterMapLabel(w.bestCandidate.parameters, ", ");
    s.rows.push_back(std::move(row));
  }
  // The totals come from the combined out-of-sample report and are not added up from the rows.
  const BacktestReport& c = result.combinedOosReport;
  s.combinedNetPnl = c.formattedNetPnl();
  s.combinedTrades = static_cast<std::int64_t>(c.trades().size());
  s.combinedSharpe = c.formattedSharpeRatio();
  s.combinedMaxDrawdown = c.formattedMaxEquityDrawdownPercent();
  return s;
}

// ---- Moment badges ----

std::string crisisMoneyText(double value) {
  // Uses a fixed dollar sign instead of the account currency. 12.5 reads "+$12.50" and -12.5 reads
  // "$-12.50", the minus coming from the number itself.
  return value >= 0 ? "+$" + fixed(value, 2) : "$" + fixed(value, 2);
}

std::vector<std::string> crisisScenarioParameters(const MacroCrisisScenario& sc) {
  // The order is fixed: price shock, spread, slippage, margin. Spread and slippage multipliers are
  // shown as whole numbers, the margin multiplier with one decimal.
  return {fixed(sc.priceShockPercent, 1) + "%", fixed(sc.spreadMultiplier, 0) + "x",
          fixed(sc.slippageMultiplier, 0) + "x", fixed(sc.marginRequirementMultiplier, 1) + "x"};
}

CrisisCardState CrisisCardState::fromReport(const MacroCrisisReport& r) {
  CrisisCardState s;
  s.survived = r.didSurviveShock;
  s.scenarioId = r.scenario.id;
  s.riskRating = r.riskRating;
  s.scoreText = fixed(r.capitalPreservationScore, 1);
  // A value that is not a number fails every "or more" and "below" test.
  s.badges.push_back({"preservation", s.scoreText + " / 100", r.riskRating,
                      r.capitalPreservationScore >= 70.0 ? CardTone::success : CardTone::warning});
  // The second text is the figure before the shock, so the badge sets the stressed value against
  // its baseline. The net and Sharpe badges below do the same.
  s.badges.push_back({"stressedDd", fixed(r.stressedMaxDrawdownPercent, 1) + "%",
                      fixed(r.originalMaxDrawdownPercent, 1) + "%", CardTone::error});
  // Exactly 15% is already severe. A value that is not a number fails the test and is severe too.
  const bool tolerable = r.marginCallProbabilityPercent < 15.0;
  s.badges.push_back({"marginCall", fixed(r.marginCallProbabilityPercent, 1) + "%", tolerable ? "tolerance" : "severe",
                      tolerable ? CardTone::success : CardTone::error});
  s.badges.push_back({"stressedNet", crisisMoneyText(r.stressedNetPnl), crisisMoneyText(r.originalNetPnl),
                      r.stressedNetPnl >= 0 ? CardTone::success : CardTone::error});
  s.badges.push_back({"stressedSharpe", fixed(r.stressedSharpeRatio, 2), fixed(r.originalSharpeRatio, 2),
                      r.stressedSharpeRatio >= 1.0 ? CardTone::success : CardTone::warning});
  s.badges.push_back({"recovery", std::to_string(r.recoveryDurationTrades), "", CardTone::primary});
  return s;
}

DistributionMomentsState DistributionMomentsState::fromReport(const BacktestReport& report) {
  DistributionMomentsState s;
  const double psr = report.probabilisticSharpeRatio();
  // The ratio is compared as a fraction: 0.95 and above counts as significant. The third entry of
  // a badge here is a key word, not a finished sentence.
  s.badges.push_back({"psr", report.formattedPsr(), psr >= 0.95 ? "significant" : "marginal",
                      psr >= 0.95 ? CardTone::success : CardTone::warning});
  const double skew = report.skewness();
  s.badges.push_back({"skew", report.formattedSkewness(), skew >= 0 ? "right" : "left",
                      skew >= 0 ? CardTone::success : CardTone::error});
  // This is already the excess over a normal distribution, so the comparison is with 0 and nothing
  // is subtracted. Exactly 0 falls on the "platy" side.
  const double kurt = report.excessKurtosis();
  s.badges.push_back({"kurtosis", report.formattedExcessKurtosis(), kurt > 0 ? "lepto" : "platy", CardTone::primary});
  const double tail = report.tailRatio();
  s.badges.push_back({"tail", report.formattedTailRatio(), "tail",
                      tail >= 1.0 ? CardTone::success : CardTone::warning});
  const double omega = report.omegaRatio();
  s.badges.push_back({"omega", report.formattedOmegaRatio(), "omega", omega >= 1.0 ? CardTone::success : CardTone::error});
  return s;
}

PortfolioBasketState PortfolioBasketState::fromReport(const PortfolioBacktestReport& r) {
  PortfolioBasketState s;
  // A ratio of exactly 1 means no gain from combining the assets and counts as concentrated.
  const bool diversified = r.diversificationRatio > 1.0;
  s.badges.push_back({"diversification", fixed(r.diversificationRatio, 2) + "x", diversified ? "reduced" : "concentrated",
                      diversified ? CardTone::success : CardTone::warning});
  s.badges.push_back({"sharpe", fixed(r.sharpeRatio, 2), "", r.sharpeRatio >= 1.0 ? CardTone::success : CardTone::warning});
  s.badges.push_back({"maxDd", fixed(r.maxDrawdownPercent, 1) + "%", "", CardTone::error});
  s.badges.push_back({"trades", std::to_string(r.totalTrades), "", CardTone::neutral});
  // The asset list must be complete before the second loop starts, because it supplies the columns
  // of each matrix row. Filling both in one loop would leave the early rows short.
  for (const auto& [epic, row] : r.correlationMatrix) s.assets.push_back(epic);
  for (const auto& [epic, row] : r.correlationMatrix) {
    std::vector<std::string> cells;
    for (const std::string& column : s.assets) {
      // Cells are found by name and not by position, so rows and columns share one order whatever
      // the order inside a row. A pair without an entry reads "0.00".
      const auto it = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == column; });
      cells.push_back(it != row.end() ? fixed(it->second, 2) : "0.00");
    }
    s.matrix.push_back(std::move(cells));
  }
  return s;
}

// ---- Trade log ----

std::string tradeTimeLabel(DateTime t, bool twoLines) {
  // Uses the time's fields as they stand, without the UTC conversion the equity chart labels make.
  // Nine hours and five minutes read "09:05".
  return std::to_string(t.year()) + "-" + pad2(t.month()) + "-" + pad2(t.day()) + (twoLines ? "\n" : " ") +
         pad2(t.hour()) + ":" + pad2(t.minute());
}

BacktesterTradeLogState BacktesterTradeLogState::fromData(const std::vector<Trade>* supplied,
                                                          const BacktestReport* report) {
  BacktesterTradeLogState s;
  // The report's count wins when both sources are given, so the total can differ from the number
  // of supplied trades.
  s.totalTradeCount = report != nullptr ? static_cast<std::int64_t>(report->trades().size())
                                        : (supplied != nullptr ? static_cast<std::int64_t>(supplied->size()) : 0);
  // The trade is taken by reference because the row stores its address; a copy here would leave
  // the row pointing at a dead local.
  const auto rowOf = [](const Trade& t, int number, bool active) {
    // The net result, as the trade's details show it.
    return TradeLogRowItem{tradeTimeLabel(t.openTime, true), t.direction == DealDirection::BUY, t.netProfit(), &t, number,
                           active};
  };
  if (supplied != nullptr) {
    int n = 0;
    for (const Trade& t : *supplied) s.rows.push_back(rowOf(t, ++n, true));
  }
  // Fills a short list up to five rows from the end of the report, newest first. With 2 supplied
  // trades and a report of 10, it adds trades 10, 9 and 8, marked as not active. Supplied trades
  // are not capped at five. The size check also keeps the unsigned subtraction below from
  // wrapping.
  if (report != nullptr && s.rows.size() < 5) {
    const std::vector<Trade>& r = report->trades();
    const std::size_t k = std::min(5 - s.rows.size(), r.size());
    for (std::size_t j = 0; j < k; ++j) {
      s.rows.push_back(rowOf(r[r.size() - 1 - j], static_cast<int>(r.size() - j), false));
    }
  }
  return s;
}

TradeHistoryDialogState TradeHistoryDialogState::fromTrades(const std::vector<Trade>& trades) {
  // `allItems` holds one item per trade in list order, and the four filter lists hold indices into
  // it, so its order must not change after they are built.
  TradeHistoryDialogState s;
  s.allItems.reserve(trades.size());
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const Trade& t = trades[i];
    // Wins and losses as the report counts them (before commission and financing); the net result is shown.
    const double pnl = profitOf(t);
    const double net = t.netProfit();
    s.allItems.push_back({&t, static_cast<int>(i + 1), t.direction == DealDirection::BUY, net, net >= 0,
                          tradeTimeLabel(t.openTime, false), !t.isClosed()});
    // A trade with a profit of 3 and costs of 5 is listed as a win although its shown net result
    // is -2. A profit of exactly 0 appears in neither list.
    if (pnl > 0) s.winItems.push_back(i);
    if (pnl < 0) s.lossItems.push_back(i);
    if (t.direction == DealDirection::BUY) s.longItems.push_back(i);
    if (t.direction == DealDirection::SELL) s.shortItems.push_back(i);
  }
  return s;
}

// Null means that no filter applies, which differs from a pointer to an empty list: that one means
// the filter matches nothing.
const std::vector<std::size_t>* TradeHistoryDialogState::listOf(TradeLogFilter f) const {
  switch (f) {
    case TradeLogFilter::wins: return &winItems;
    case TradeLogFilter::losses: return &lossItems;
    case TradeLogFilter::longs: return &longItems;
    case TradeLogFilter::shorts: return &shortItems;
    case TradeLogFilter::all: break;
  }
  return nullptr;
}

// The pointers refer to this object's own `allItems`, so they hold only while this state lives and
// its items are not changed. The trades keep their original order under every filter.
std::vector<const TradeDialogItem*> TradeHistoryDialogState::visibleItems() const {
  std::vector<const TradeDialogItem*> out;
  if (const auto* list = listOf(filter)) {
    for (const std::size_t i : *list) out.push_back(&allItems[i]);
  } else {
    for (const TradeDialogItem& item : allItems) out.push_back(&item);
  }
  return out;
}

// ---- Optimisation studio ----

OptimizationLeaderboardRow optimizationLeaderboardRow(const OptimizationResult& result, std::size_t index,
                                                      const std::string& currency) {
  double range = result.maxScore - result.minScore;
  // Equal scores would make the tint divide by zero. The negated test also catches a range that is
  // not a number.
  if (!(range > 0)) range = 1.0;
  // `at` throws `std::out_of_range` for an index past the last candidate.
  const OptimizationCandidate& c = result.candidates.at(index);
  OptimizationLeaderboardRow row;
  row.rank = c.rank;
  row.parameters = parameterMapLabel(c.parameters, ", ");
  row.bulletParameters = parameterMapLabel(c.parameters, " \u2022 ");
  // The tile has no room for names, so just the values are joined, in the map's own order.
  for (const auto& [key, value] : c.parameters) {
    if (!row.tileParameters.empty()) row.tileParameters += " / ";
    row.tileParameters += formatDouble(value);
  }
  row.score = fixed(c.objectiveScore, 2);
  row.scoreNotNegative = !(c.objectiveScore < 0.0);
  row.sharpe = fixed(c.report.sharpeRatio(), 2);
  row.maxDrawdown = fixed(c.report.maxEquityDrawdownPercent(), 1) + "%";
  const double net = c.report.netPnl();
  row.netPnl = signedMoneyText(net, currency);
  row.netPnlNotNegative = net >= 0;
  row.winRate = fixed(c.report.winRate() * 100.0, 1) + "%";
  // Places the score between worst and best: with scores from 1 to 3, a score of 2.5 gives 0.75. A
  // result that is not finite must be caught before the clamp and gives 0.
  const double t = (c.objectiveScore - result.minScore) / range;
  row.tint = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  row.tooltip = "Candidate #" + std::to_string(c.rank) + "\nParams: " + row.parameters + "\nScore: " + row.score +
                "\nSharpe: " + row.sharpe + "\nNet PnL: " + fixed(net, 2);
  return row;
}

std::vector<OptimizationLeaderboardRow> optimizationLeaderboard(const OptimizationResult& result,
                                                                const std::string& currency) {
  std::vector<OptimizationLeaderboardRow> rows;
  rows.reserve(result.candidates.size());
  for (std::size_t i = 0; i < result.candidates.size(); ++i) rows.push_back(optimizationLeaderboardRow(result, i, currency));
  return rows;
}

// Walks the enum itself, so a newly added objective appears here without a change; just `custom`
// is left out.
std::vector<OptimizationObjective> supportedOptimizationObjectives() {
  std::vector<OptimizationObjective> out;
  for (const OptimizationObjective o : enumValues<OptimizationObjective>()) {
    if (o != OptimizationObjective::custom) out.push_back(o);
  }
  return out;
}

// ---- Rules ----

namespace {

// A default name the editor gave a new item in some language ("New Reason", "Новая причина 2"), in
// `language`; any other name as it is.
std::string defaultItemNameIn(const std::string& name, const Tr& text, Language language) {
  for (const Language written : {Language::en, Language::fr, Language::ru}) {
    const std::string_view base = text.in(written);
    if (!name.starts_with(base)) continue;
    const std::string_view rest = std::string_view(name).substr(base.size());
    // After the default text there may be nothing, or one space and digits. "New Reason 2" is
    // translated and keeps its " 2", while "New Reason A" or "New Reasonable" is a name of the
    // trader's own and is returned unchanged.
    const bool numbered = rest.size() > 1 && rest.front() == ' ' &&
                          std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (rest.empty() || numbered) return std::string(text.in(language)) + std::string(rest);
  }
  return name;
}

// A composite by the name the trader gave it (a template's or the editor's own name in the
// language); unnamed, its expression with each condition by its title ("0 AND 1" tells nobody
// anything). A condition's label the trader typed stays as written; the one the program made is
// read in the language.
std::string compositeRuleText(const CompositeConditionString& c, Language language) {
  if (!c.name().empty()) {
    // The template names are tried first, then the editor's default name; a name that matches
    // neither comes back as written.
    return templateCompositeNameIn(c.name(), language).value_or(defaultItemNameIn(c.name(), kNewCompositeName, language));
  }
  std::string text;
  if (c.expressionString() && !c.expressionString()->empty()) {
    for (const Block& b : blockFromExpressionString(c.children(), *c.expressionString())) {
      std::string token;
      if (const AtomicConditionsString* condition = b.condition()) {
        const bool typed = condition->customLabel() && !condition->customLabel()->empty();
        // A label equal to the condition's name carries no wording of its own, so the title is
        // built from the name and its parameters.
        if (b.label() == condition->name()) {
          token = getLocalizedConditionName(condition->name(), condition->params() ? &*condition->params() : nullptr,
                                            language);
        } else {
          token = typed ? b.label() : localizedAutomaticLabel(b.label(), language);
        }
      } else {
        token = b.operatorValue();
      }
      // Puts a space between tokens except after "(" and before ")", giving "(A AND B) OR C". The
      // empty test must come first, since `back()` needs a character.
      if (!text.empty() && token != ")" && text.back() != '(') text += ' ';
      text += token;
    }
  }
  return text.empty() ? std::string(Tr{"Condition", "Condition", "Условие"}.in(language)) : text;
}

}  // namespace

std::string formatEntryConditions(const StrategyByMarket& strategy, Language language) {
  std::string out;
  std::vector<IndicatorName> kinds;
  for (const IndicatorSettings& s : strategy.indicatorSettings()) {
    // Lists each kind of indicator once, in order of first use, so two averages of the same kind
    // with different settings give one name.
    if (std::find(kinds.begin(), kinds.end(), s.indicatorName) == kinds.end()) kinds.push_back(s.indicatorName);
  }
  if (!kinds.empty()) {
    out += Tr{"// Active Indicators: ", "// Indicateurs actifs : ", "// Активные индикаторы: "}.in(language);
    for (std::size_t i = 0; i < kinds.size(); ++i) out += (i > 0 ? ", " : "") + std::string(indicatorFullName(kinds[i], language));
    out += "\n";
  }
  for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
    // A reason without composites is skipped, which avoids a line with a bare name and nothing
    // after it.
    if (composites.empty()) continue;
    out += "[" + defaultItemNameIn(reason.reason(), kNewReasonName, language) + "]: ";
    for (std::size_t i = 0; i < composites.size(); ++i) {
      out += (i > 0 ? " && " : "") + compositeRuleText(composites[i], language);
    }
    out += "\n";
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // The line breaks at the end were trimmed above, so an empty text here means there was neither
  // an indicator nor a reason with conditions.
  if (!out.empty()) return out;
  return std::string(Tr{"Default market signal conditions.", "Conditions de signal de marché par défaut.",
                        "Стандартные условия рыночного сигнала."}
                         .in(language));
}

std::string formatExitConditions(const StrategyByMarket& strategy, Language language) {
  const auto w = [language](const Tr& t) { return std::string(t.in(language)); };
  static constexpr Tr kTrailing{"Trailing Stop", "Stop suiveur", "Трейлинг-стоп"};
  static constexpr Tr kStop{"Stop Loss", "Stop loss", "Стоп-лосс"};
  static constexpr Tr kTarget{"Take Profit", "Take profit", "Тейк-профит"};
  static constexpr Tr kPartial{"Partial TP", "TP partiel", "Частичный TP"};
  static constexpr Tr kPips{" Pips", " pips", " пп"};
  static constexpr Tr kActive{"Active", "Actif", "Активен"};
  static constexpr Tr kNoStop{"None (Market)", "Aucun (marché)", "Нет (рынок)"};
  static constexpr Tr kRiskReward{"x Risk-Reward", "x risque-rendement", "x риск/прибыль"};
  static constexpr Tr kDynamic{"2.0x Dynamic R:R", "2.0x R:R dynamique", "2.0x динамический R:R"};
  const StrategyProperties& p = strategy.properties();
  const std::vector<DealTicketSettings>& tickets = p.dealTickets();
  DealTicketSettings::Fields builtIn;
  builtIn.id = "default";
  builtIn.name = "Default";
  // Stands in when the strategy has no tickets at all. It lives at function level because `ticket`
  // may point to it until the end.
  DealTicketSettings fallback(builtIn);
  const DealTicketSettings* ticket = &fallback;
  const auto it = std::find_if(tickets.begin(), tickets.end(),
                               [&](const DealTicketSettings& t) { return t.id() == p.defaultDealTicketId(); });
  // The ticket with the default id comes first, then the first ticket in the list, then the
  // built-in one, so `ticket` is never null below.
  if (it != tickets.end()) {
    ticket = &*it;
  } else if (!tickets.empty()) {
    ticket = &tickets.front();
  }
  std::string out;
  // A trailing stop switched on in either the ticket or the strategy hides the ticket's ordinary
  // stop. Its distance is read from the strategy alone; without one the text says it is active and
  // names the ticket's stop type.
  if (ticket->isTrailingStopEnabled() || p.isTrailingStopEnabled()) {
    out = p.trailingStopDistance() ? w(kTrailing) + " = " + formatDouble(*p.trailingStopDistance()) + w(kPips)
                                   : w(kTrailing) + " = " + w(kActive) + " (" + getStopLossTypeLabel(language, ticket->stopLossType()) + ")";
  } else if (ticket->stopLossType() == StopLossType::fixedPips) {
    out = w(kStop) + " = " + formatDouble(ticket->fixedStopLossPips()) + w(kPips);
  } else if (ticket->stopLossType() == StopLossType::none) {
    out = w(kStop) + " = " + w(kNoStop);
  } else {
    out = w(kStop) + " = " + getStopLossTypeLabel(language, ticket->stopLossType());
  }
  out += "\n" + w(kTarget) + " = ";
  switch (ticket->takeProfitType()) {
    case TakeProfitType::riskReward:
      out += formatDouble(ticket->riskRewardRatio()) + w(kRiskReward);
      break;
    case TakeProfitType::fixedPips:
      out += formatDouble(ticket->fixedTakeProfitPips()) + w(kPips);
      break;
    // A ticket without a target shows fixed text; its 2.0 is not read from the ticket.
    case TakeProfitType::none: out += w(kDynamic); break;
    default: out += getTakeProfitTypeLabel(language, ticket->takeProfitType()); break;
  }
  // The line needs both the share and the distance; with just one of them set it is left out.
  if (p.partialTpPercent() && p.partialTpPips()) {
    out += "\n" + w(kPartial) + " = " + formatDouble(*p.partialTpPercent()) + "% @ " + formatDouble(*p.partialTpPips()) + w(kPips);
  }
  return out;
}

}  // namespace zedevid
