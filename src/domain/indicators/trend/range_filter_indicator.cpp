/*
 * Codes each candle as a row number whose parts are the line's colour, the two labels and the
 * bar's colour, with the values of the lines and labels beside it. `calculateRow` builds the
 * number from the calculator's result and `rowPlots` takes it apart again, so the two must change
 * together. `make` reads the saved inputs itself to build the calculator with the right length and
 * multiplier, while later changes come through the binding table.
 */
#include "domain/indicators/trend/range_filter_indicator.h"

#include <algorithm>
#include <cmath>

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr int kLeastPeriod = 1;
constexpr int kMostPeriod = 1000;
constexpr double kLeastMultiplier = 0.1;
constexpr double kMostMultiplier = 20.0;

constexpr SharedColor kWhite{0xFFFFFFFF};
constexpr SharedColor kRangeFilterIndicatorBlue{0xFF2196F3};
constexpr SharedColor kPaleBlue{0xFF90BFF9};

}  // namespace

RangeFilterIndicator::RangeFilterIndicator(std::int64_t id, Settings settings,
                                           std::shared_ptr<RollingRangeFilter> calculator)
    : IndicatorKind(IndicatorName::rangeFilter, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<RangeFilterIndicator> RangeFilterIndicator::make(std::int64_t id,
                                                                 const std::vector<InputIndicator>& inputs) {
  // The warning names the stored value; the inputs clamp it to the same bounds afterwards.
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::rangeFilter);
  Settings s;
  // The first usable input of a title wins and later duplicates are ignored. "Color Bars" is
  // settled by the first input of that title even if it holds no bool; the default then stays.
  bool periodRead = false;
  bool multiplierRead = false;
  bool colorBarsRead = false;
  for (const InputIndicator& in : inputs) {
    const std::optional<double> n = inputValueNumber(in.value());
    // The period must be finite because it becomes an integer.
    if (!periodRead && in.title() == "Sampling Period" && n && std::isfinite(*n)) {
      s.samplingPeriod = std::clamp(saved_inputs::lengthOf(in.value()), kLeastPeriod, kMostPeriod);
      periodRead = true;
    } else if (!multiplierRead && in.title() == "Range Multiplier" && n && !std::isnan(*n)) {
      // Infinity is let through and ends at a bound, but NaN has to be kept out above: comparisons
      // with it are false, so the clamp would not bound it.
      s.rangeMultiplier = std::clamp(*n, kLeastMultiplier, kMostMultiplier);
      multiplierRead = true;
    } else if (!colorBarsRead && in.title() == "Color Bars") {
      if (const bool* b = std::get_if<bool>(&in.value())) s.colorBars = *b;
      colorBarsRead = true;
    }
  }
  // Built from the clamped values, so the calculator and the settings agree from the start.
  auto calculator = std::make_shared<RollingRangeFilter>(s.samplingPeriod, s.rangeMultiplier);
  return Indicator::create<RangeFilterIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> RangeFilterIndicator::defaultInputs() { return default_inputs::rangeFilter(); }

const RangeFilterIndicator::Bindings& RangeFilterIndicator::inputBindings() {
  const After reconfigure = [](RangeFilterIndicator& k) {
    Settings& s = k.settings_;
    s.samplingPeriod =
        setting_checks::within(s.samplingPeriod, kLeastPeriod, kMostPeriod, IndicatorName::rangeFilter, "Sampling Period");
    s.rangeMultiplier =
        setting_checks::atLeast(s.rangeMultiplier, kLeastMultiplier, IndicatorName::rangeFilter, "Range Multiplier");
    k.calculator_->reconfigure(RangeFilterConfig{s.samplingPeriod, s.rangeMultiplier});
  };
  // "Color Bars" has no callback because it alters only the drawing and not the calculator's
  // state.
  static const Bindings table{
      bind("Sampling Period", &Settings::samplingPeriod, reconfigure),
      bind("Range Multiplier", &Settings::rangeMultiplier, reconfigure),
      bind("Color Bars", &Settings::colorBars),
  };
  return table;
}

std::vector<std::string> RangeFilterIndicator::availableCurveNames() const {
  std::vector<std::string> names{"Range Filter", "High Target", "Low Target", "Buy Label", "Sell Label"};
  if (settings_.colorBars) names.emplace_back("Bar Color");
  return names;
}

SharedColor RangeFilterIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "Range Filter") return kWhite;
  if (curveName == "High Target") return SharedColor(0x4DFFFFFF);
  if (curveName == "Low Target") return SharedColor(0x4D2196F3);
  return Indicator::getDefaultCurveColor(curveName);
}

// The filter's and the bars' colours follow the trend candle by candle.
bool RangeFilterIndicator::isColorOverridden(std::string_view curveName) const {
  return curveName != "Range Filter" && curveName != "Bar Color";
}

std::vector<Fill> RangeFilterIndicator::fills() const {
  // Both fills name their edges by plot title, so a title changed in `rowPlots` must change here
  // too.
  return {Fill("High Target", "Range Filter", SharedColor(0x1AFFFFFF), std::nullopt, std::nullopt, false, true,
               "High Target Range"),
          Fill("Low Target", "Range Filter", SharedColor(0x1A2196F3), std::nullopt, std::nullopt, false, true,
               "Low Target Range")};
}

void RangeFilterIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

namespace {

// Rows: 0 before the first value (an empty list); else 1 + the line's colour (0 up, 1 down, 2
// neither) + 3 for a buy label + 6 for a sell label + 12 times the bar's colour plus one (0 no bar
// colour; then as the line's).
constexpr std::uint32_t kRangeFilterBuy = 3;
// Each factor is the number of combinations below it: three colours, then two buy states, then two
// sell states. Sums therefore never collide, and the highest row is 1 + 2 + 3 + 6 + 36 = 48.
constexpr std::uint32_t kRangeFilterSell = 6;
constexpr std::uint32_t kRangeFilterBar = 12;

// Serves the line and the bar alike; any code other than 0 and 1 is the pale colour.
SharedColor rangeFilterColor(std::uint32_t c) {
  return c == 0 ? kWhite : c == 1 ? kRangeFilterIndicatorBlue : kPaleBlue;
}

}  // namespace

bool RangeFilterIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                        PlotHistory&, RowValues& out) {
  RollingRangeFilter& rf = *calculator_;
  const Candle& candle = feed[index];
  rf.add(ValueInput{isNewCandle, candle.close()});
  const std::optional<RangeFilterValue> v = rf.currentValue();
  if (!v) {
    // No values are set, as row 0 has no plots to hold them.
    out.use(0);
    return true;
  }
  const bool up = rf.upward() > 0.0;
  const bool down = rf.downward() > 0.0;
  // Up is tested first and so wins if both were positive.
  std::uint32_t row = 1 + (up ? 0 : down ? 1 : 2);
  out.setValue(0, v->filter);
  out.setValue(1, v->highBand);
  out.setValue(2, v->lowBand);
  // Labels take the next free slot: a sell label is in slot 3 when alone and in slot 4 after a buy
  // label. `rowPlots` appends them in the same order, which keeps plots and values matched.
  std::size_t next = 3;
  if (v->buy) {
    row += kRangeFilterBuy;
    out.setValue(next++, candle.low());
  }
  if (v->sell) {
    row += kRangeFilterSell;
    out.setValue(next++, candle.high());
  }
  // Reads `drawn_` and not `settings_`, which is why a changed input shows only in the next copy.
  if (drawn_.colorBars) {
    const double close = candle.close();
    // Index + 1 is the next older candle. The oldest one is compared with itself, so its close
    // counts as unchanged and its bar turns pale.
    const double prevClose = index + 1 < static_cast<std::int64_t>(feed.length()) ? feed[index + 1].close() : close;
    // In an up trend with the filter at 100, a close of 105 after 104 gives 0, while a close of 98
    // gives 2, because the close and the trend disagree.
    const std::uint32_t bar = close > v->filter && close != prevClose && up     ? 0
                              : close < v->filter && close != prevClose && down ? 1
                                                                                : 2;
    // The added one keeps 0 free for "no bar colour". An up line with a buy label and bar 0 gives
    // 1 + 0 + 3 + 12 = 16.
    row += kRangeFilterBar * (bar + 1);
  }
  out.use(row);
  return true;
}

PlotList RangeFilterIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) return plots;
  // Row 16 leaves 15: 15 % 3 is colour 0, 15 / 3 = 5 is odd and so a buy, 15 / 6 = 2 is even and
  // so no sell, and 15 / 12 = 1 is bar colour 0.
  const std::uint32_t r = row - 1;
  plots.reserve(6);
  plots.emplace_back(PlotLine("Range Filter", std::nullopt, rangeFilterColor(r % 3), 2.0));
  plots.emplace_back(PlotLine("High Target", std::nullopt, SharedColor(0x4DFFFFFF), 1.0));
  plots.emplace_back(PlotLine("Low Target", std::nullopt, SharedColor(0x4D2196F3), 1.0));
  const auto label = [](SharedText title, LabelShape shape, LabelPosition location, SharedColor color,
                        SharedText text) {
    PlotShape s(std::move(title), std::nullopt, shape, location, color, 2.0);
    s.text = std::move(text);
    s.textColor = kWhite;
    return s;
  };
  if ((r / kRangeFilterBuy) % 2 != 0) {
    plots.emplace_back(
        label("Buy Label", LabelShape::labelUp, LabelPosition::belowBar, SharedColor(0xFFAAAAAA), "Buy"));
  }
  if ((r / kRangeFilterSell) % 2 != 0) {
    plots.emplace_back(
        label("Sell Label", LabelShape::labelDown, LabelPosition::aboveBar, kRangeFilterIndicatorBlue, "Sell"));
  }
  const std::uint32_t bar = r / kRangeFilterBar;
  if (bar != 0) {
    // Comes last because `calculateRow` sets no value for it; placed earlier, it would shift the
    // slots of the labels.
    plots.emplace_back(PlotLine("Bar Color", std::nullopt, rangeFilterColor(bar - 1), 1.0, PlotStyle::line, false));
  }
  return plots;
}

}  // namespace zedevid
