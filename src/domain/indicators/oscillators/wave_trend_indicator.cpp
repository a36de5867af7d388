/*
 * Runs candles through the shared rolling calculator and files the results in one of two row
 * layouts for the pane. `calculateRow` serves one candle and `calculateRowsPass` a whole history;
 * both must give the same values, in the order in which `rowPlots` lists the plots. The fill finds
 * its edges by title, so the titles in `hlines`, `fills` and `rowPlots` have to agree.
 */
#include "domain/indicators/oscillators/wave_trend_indicator.h"

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

WaveTrendIndicator::WaveTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWaveTrend> calculator)
    : IndicatorKind(IndicatorName::waveTrend, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<WaveTrendIndicator> WaveTrendIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs,
                                                             const Settings& settings) {
  // The calculator takes the average length first, while the settings list the channel length
  // first. Both are plain ints, so a swap would compile and give other lines; the defaults pass
  // (21, 10).
  auto calculator = std::make_shared<RollingWaveTrend>(settings.averageLength, settings.channelLength);
  return Indicator::create<WaveTrendIndicator>(inputs, id, settings, std::move(calculator));
}

std::vector<InputIndicator> WaveTrendIndicator::defaultInputs() { return default_inputs::waveTrend(); }

const WaveTrendIndicator::Bindings& WaveTrendIndicator::inputBindings() {
  // The lengths have no bounds: one below 1 is taken as 1 (with the load warning) before a copy
  // sizes its averages.
  const After usableLengths = [](WaveTrendIndicator& k) {
    using setting_checks::checkedLength;
    // The one static table serves every instance, so the indicator comes in as `k`. Both lengths
    // are checked whichever of the two inputs was set.
    Settings& s = k.settings_;
    s.channelLength = checkedLength(s.channelLength, IndicatorName::waveTrend, "Channel Length");
    s.averageLength = checkedLength(s.averageLength, IndicatorName::waveTrend, "Average Length");
  };
  static const Bindings table{
      bindVisibility(),
      bind("Channel Length", &Settings::channelLength, usableLengths),
      bind("Average Length", &Settings::averageLength, usableLengths),
      bind("Over Bought Level 1", &Settings::obLevel1),
      bind("Over Bought Level 2", &Settings::obLevel2),
      bind("Over Sold Level 1", &Settings::osLevel1),
      bind("Over Sold Level 2", &Settings::osLevel2),
      bind("WT1 Color", &Settings::wt1Color),
      bind("WT2 Color", &Settings::wt2Color),
      bind("Area Color", &Settings::wtAreaColor),
  };
  return table;
}

std::vector<HLine> WaveTrendIndicator::hlines() const {
  const Settings& s = settings_;
  return {HLine(SharedColor(0xFF9E9E9E), "Zero Line", 0.0, true, HLineStyle::solid, 1),
          HLine(SharedColor(0xFFFF0000), "OB Level 1", s.obLevel1, true, HLineStyle::solid, 1),
          HLine(SharedColor(0xFF4CAF50), "OS Level 1", s.osLevel1, true, HLineStyle::solid, 1)};
}

std::vector<Fill> WaveTrendIndicator::fills() const {
  // The edges are the level at 0.0 and the curve of WT1 - WT2; renaming either of them elsewhere
  // would leave the fill without that edge.
  return {Fill("Zero Line", "WT Area Line", std::nullopt, settings_.wtAreaColor, settings_.wtAreaColor, false, true,
               "WT Area")};
}

// The calculator is emptied along with the base state, or the next candles would go on from the
// old averages. `clear` keeps its lengths.
void WaveTrendIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 before the first value, 1 after.
bool WaveTrendIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  RollingWaveTrend& wave = *calculator_;
  wave.add(FeedIndexInput{feed, index, isNewCandle});
  // Ready comes with the first WT2, the mean of four WT1 values, so the first three WT1 values are
  // not drawn.
  if (!wave.isReady()) {
    out.set(0, {std::nullopt, std::nullopt});
    return true;
  }
  const Settings& d = drawn_;
  const std::optional<double> wt1 = wave.wt1();
  const std::optional<double> wt2 = wave.wt2();
  // Readiness stays set, so a later candle without line values still gets row 1, with its level
  // dots. With the default levels, WT1 40 and WT2 35 give 53, -53, 5, 40, 35.
  out.set(1, {d.obLevel2, d.osLevel2, wt1 && wt2 ? std::optional<double>(*wt1 - *wt2) : std::nullopt, wt1, wt2});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool WaveTrendIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingWaveTrend& wave = *calculator_;
  const Settings& d = drawn_;
  candleRunsPass<5>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<5>& runs) {
    // A pass replaces no candle, so each one is added as new, which commits the averages of the
    // candle before it.
    wave.add(FeedIndexInput{feed, index, true});
    // Before the lines exist, row 0's two plots, without values (the row takes the first two).
    constexpr std::uint64_t kNone = PlotHistory::bitsOf(std::nullopt);
    if (!wave.isReady()) {
      runs.add(0, {kNone, kNone, kNone, kNone, kNone});
      return;
    }
    const std::optional<double> wt1 = wave.wt1();
    const std::optional<double> wt2 = wave.wt2();
    runs.add(1, {PlotHistory::bitsOf(d.obLevel2), PlotHistory::bitsOf(d.osLevel2),
                 PlotHistory::bitsOf(wt1 && wt2 ? std::optional<double>(*wt1 - *wt2) : std::nullopt),
                 PlotHistory::bitsOf(wt1), PlotHistory::bitsOf(wt2)});
  });
  return true;
}

PlotList WaveTrendIndicator::rowPlots(std::uint32_t row) const {
  const Settings& d = drawn_;
  PlotList plots;
  // The plots are templates with empty values: a plot's position decides which value of the row it
  // gets, so reordering them means reordering both writers too.
  if (row == 0) {
    plots.reserve(2);
    plots.emplace_back(PlotLine("WT1", std::nullopt, d.wt1Color));
    plots.emplace_back(PlotLine("WT2", std::nullopt, d.wt2Color));
    return plots;
  }
  plots.reserve(5);
  plots.emplace_back(PlotDot("OB Level 2", std::nullopt, SharedColor(0xFFFF0000), 1.5));
  plots.emplace_back(PlotDot("OS Level 2", std::nullopt, SharedColor(0xFF4CAF50), 1.5));
  plots.emplace_back(PlotLine("WT Area Line", std::nullopt, SharedColor(0xFF2196F3)));
  plots.emplace_back(PlotLine("WT1", std::nullopt, d.wt1Color));
  plots.emplace_back(PlotDot("WT2", std::nullopt, d.wt2Color, 1.5));
  return plots;
}

}  // namespace zedevid
