#pragma once

// The candle chart of a finished run: every candle of the run's feed (warm-up included) with the
// strategy's visible indicator curves, a marker where each trade was entered and left, a line from
// entry to exit coloured by the outcome, the target and stop zones of each trade, and the account's
// equity (net of commission and swap, as the equity card counts it) in a panel below. It is built
// once per run in one pass and then owns everything it draws: it reads nothing of the engine after
// the build, so a run replaced meanwhile leaves it valid. No Qt.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/chart_model.h"
#include "domain/candles/candles_feed.h"
#include "domain/core/date_time.h"
#include "domain/indicators/indicator.h"
#include "domain/models/engine/trade.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

class BacktestRun;
class TradeController;

namespace backtest_chart {
inline constexpr const char* kPricePanel = "main_backtest_panel";
inline constexpr const char* kEquityPanel = "equity_panel";
// Accent colours of the markers, lines and zones.
inline constexpr std::uint32_t kBlueAccent = 0xFF448AFF;
inline constexpr std::uint32_t kOrangeAccent = 0xFFFFAB40;
inline constexpr std::uint32_t kGreenAccent = 0xFF69F0AE;
inline constexpr std::uint32_t kRedAccent = 0xFFFF5252;
// The capital an engine without properties starts from.
inline constexpr double kDefaultCapital = 10'000.0;
}  // namespace backtest_chart

// What the chart reads of an engine.
struct BacktestChartSource {
  const CandlesFeed* feed = nullptr;
  // The handler's indicators, in its order.
  std::vector<const Indicator*> indicators;
  std::optional<double> initialCapital;
  // The historical closed trades, then the closed ones.
  std::vector<const Trade*> trades;

  static BacktestChartSource of(const TradeController& engine);
};

// The plot title a chart curve's values are read under: a SuperTrend's "SuperTrend Upper" and
// "SuperTrend Lower" read its "Up Trend" and "Down Trend"; any other curve its own name.
std::string_view backtestChartPlotTitle(IndicatorName indicator, std::string_view curve);

// The position of the candle a time lands on among `pointValues` (open times in ms, oldest first):
// clamped to the first and last, the exact open, else the nearer neighbour (the earlier at equal
// distance); -1 without candles.
std::int64_t findCandleIndex(std::span<const std::int64_t> pointValues, DateTime time);

// The chart of `source`; `now` stands for a missing close time. Time labels use `language`.
std::shared_ptr<chart::Chart> buildBacktestChart(const BacktestChartSource& source, DateTime now,
                                                 Language language = Language::en);

// The chart of one run, keyed by the run's generation: it holds the run through its shared owner
// for as long as a view shows the chart.
class BacktestChartController {
 public:
  BacktestChartController(std::shared_ptr<const BacktestRun> run, DateTime now, Language language);
  std::uint64_t generation() const { return generation_; }
  const std::shared_ptr<const BacktestRun>& run() const { return run_; }
  const std::shared_ptr<chart::Chart>& chart() const { return chart_; }

 private:
  std::shared_ptr<const BacktestRun> run_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<chart::Chart> chart_;
};

}  // namespace zedevid
