/*
 * Shows a trend-following stop as an up line or a down line, with a circle and a label where a
 * signal starts a side. A candle becomes a bitmask row plus its values; calculateRow and
 * calculateRowsPass build the same row one candle at a time or over the whole history, and
 * rowPlots turns the mask back into plots in the same order. Input callbacks push the settings
 * into the calculator, and older saved titles, groups and values are translated to the current
 * ones.
 */
#include "domain/indicators/trend/super_trend_indicator.h"

#include <array>
#include <cmath>

#include "domain/core/text.h"
#include "domain/indicators/trend/trailing_stop_marks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

using trailing_stop_marks::kLineWidth;
using trailing_stop_marks::label;
using trailing_stop_marks::marker;

constexpr std::string_view kGroup = "SuperTrend Settings";

}  // namespace

SuperTrendIndicator::SuperTrendIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingSuperTrend> calculator)
    : IndicatorKind(IndicatorName::superTrend, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<SuperTrendIndicator> SuperTrendIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  // The calculator has to exist before any input is applied, because the bindings' callback
  // dereferences it.
  return Indicator::create<SuperTrendIndicator>(inputs, id, Settings{}, std::make_shared<RollingSuperTrend>(2.5));
}

std::vector<InputIndicator> SuperTrendIndicator::defaultInputs() { return default_inputs::superTrend(); }

// Hands over the full set of four settings whichever one changed. When several saved inputs are
// applied in turn, the calculator may pass through mixed configurations, and the last call leaves
// it with the final values.
void SuperTrendIndicator::reconfigureCalculator() {
  calculator_->reconfigure(
      SuperTrendConfig{settings_.candleSource, settings_.changeATR, settings_.length, settings_.multiplier});
}

const SuperTrendIndicator::Bindings& SuperTrendIndicator::inputBindings() {
  // Captures nothing: the table is static and shared by all instances, so the indicator to
  // reconfigure arrives as the argument.
  const After reconfigure = [](SuperTrendIndicator& k) { k.reconfigureCalculator(); };
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length, reconfigure),
      bind("multiplier", &Settings::multiplier, reconfigure),
      bind("changeATR", &Settings::changeATR, reconfigure),
      bind("candleSource", &Settings::candleSource, reconfigure),
  };
  return table;
}

std::vector<std::string> SuperTrendIndicator::availableCurveNames() const {
  // "midPricePlot", "SuperTrend Trend" and "atr" are also plots of every row but are not offered
  // as curves.
  return {"Up Trend", "Down Trend", "UpTrend Begins", "Buy", "DownTrend Begins", "Sell"};
}

// Both fills start at the hidden mid price line. A candle has a value on one trend line at most,
// so only the fill on the current side has two edges.
std::vector<Fill> SuperTrendIndicator::fills() const {
  const SharedColor up(0x264CAF50);
  const SharedColor down(0x26F44336);
  return {Fill("midPricePlot", "Up Trend", std::nullopt, up, up, false, true, "UpTrend Highlighter"),
          Fill("midPricePlot", "Down Trend", std::nullopt, down, down, false, true, "DownTrend Highlighter")};
}

void SuperTrendIndicator::resetState() {
  Indicator::resetState();
  // The calculator carries trend and bands from candle to candle, so it is cleared with the rows
  // before a new run.
  calculator_->clear();
}

// A name without an alias is returned as the same view, so the result lives no longer than the
// caller's string in that case.
std::string_view SuperTrendIndicator::resolvePlotName(std::string_view name) const {
  if (name == "SuperTrend Upper") return "Up Trend";
  if (name == "SuperTrend Lower") return "Down Trend";
  return name;
}

std::string SuperTrendIndicator::translateInputTitle(const std::string& title) const {
  // Titles of older saved settings.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"period", "length"},         {"atrperiod", "length"},       {"atr_period", "length"},
      {"length", "length"},         {"factor", "multiplier"},      {"multiplier", "multiplier"},
      {"mult", "multiplier"},       {"changeatr", "changeATR"},    {"change_atr", "changeATR"},
      {"candlesource", "candleSource"}, {"candle_source", "candleSource"}, {"source", "candleSource"},
  };
  // The aliases are written in lower case to match. "ATR_Period" becomes "length", and the entries
  // that map a name to itself catch other spellings such as "Length". A title without an alias
  // keeps its original case.
  const std::string lower = toLowerAscii(title);
  for (const auto& [alias, canonical] : kAliases) {
    if (lower == alias) return std::string(canonical);
  }
  return title;
}

std::optional<std::string> SuperTrendIndicator::translateInputGroup(const std::optional<std::string>& group) const {
  // An absent group and an empty one are treated alike, so both end up under the same heading.
  if (!group || group->empty()) return std::string(kGroup);
  return group;
}

InputValue SuperTrendIndicator::migrateInputValue(const std::string& title, const InputValue& value) const {
  // A value that yields no number passes through untouched. A multiplier becomes a double, so a
  // saved integer 3 turns into 3.0, and a length becomes a 64-bit integer. The titles compared are
  // the current ones, not the aliases.
  const std::optional<double> n = inputValueNumber(value);
  if (!n) return value;
  if (title == "multiplier") return *n;
  if (title == "length") return static_cast<std::int64_t>(saved_inputs::lengthOf(value));
  return value;
}

namespace {

// The signal bits record what the calculator reports; the marks bits also require that the band
// has a value to place them at. A usual first candle of an up trend is 1 + 4 + 8 = 13.
constexpr std::uint32_t kBuySignal = 1;
constexpr std::uint32_t kSellSignal = 2;
constexpr std::uint32_t kUpTrend = 4;
constexpr std::uint32_t kBuyMarks = 8;
constexpr std::uint32_t kSellMarks = 16;

// The plots of a row: the mid price, both bands, the markers it has, the trend and the "atr" line.
std::size_t plotsOfRow(std::uint32_t row) {
  return 5 + ((row & kBuyMarks) != 0 ? 2 : 0) + ((row & kSellMarks) != 0 ? 2 : 0);
}

}  // namespace

bool SuperTrendIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                       RowValues& out) {
  RollingSuperTrend& st = *calculator_;
  st.add(FeedIndexInput{feed, index, isNewCandle});
  const Candle& candle = feed[index];
  const std::optional<double> up = trailing_stop_marks::warmValue(st.up());
  const std::optional<double> dn = trailing_stop_marks::warmValue(st.dn());
  // Any trend value other than 1 counts as down.
  const bool upTrend = st.trend() == 1;
  // Without a band there is no price for the marks, so the signal bit can be set while the marks
  // bit is not.
  const bool buy = st.isBuySignal() && up;
  const bool sell = st.isSellSignal() && dn;
  const std::uint32_t row = (st.isBuySignal() ? kBuySignal : 0) | (st.isSellSignal() ? kSellSignal : 0) |
                            (upTrend ? kUpTrend : 0) | (buy ? kBuyMarks : 0) | (sell ? kSellMarks : 0);
  out.use(row);
  // The mean of the four prices: 10, 14, 8 and 12 give 11.
  out.setValue(0, (candle.open() + candle.high() + candle.low() + candle.close()) / 4);
  // Only the line of the current side gets a value; the other is left without one, which breaks it
  // where the trend flips.
  if (upTrend) {
    out.setAt(1, up);
  } else {
    out.setAt(2, dn);
  }
  // Positions 0 to 2 are the mid price and the two trend lines. The marks follow in pairs, circle
  // then label at the same price, so sell marks take 3 and 4 alone, or 5 and 6 after buy marks.
  std::size_t next = 3;
  if (buy) {
    out.setValue(next++, *up);
    out.setValue(next++, *up);
  }
  if (sell) {
    out.setValue(next++, *dn);
    out.setValue(next++, *dn);
  }
  // The ATR travels as data attached to the last plot, not as a plotted value, and is left out
  // while it is NaN.
  if (!std::isnan(st.atr())) out.setData(0, st.atr());
  return true;
}

bool SuperTrendIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingSuperTrend& st = *calculator_;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  std::array<PlotData, 1> data;
  // The rows as `calculateRow` makes them, from the calculator's pass over the candles in order.
  st.addHistory(feed, [&](const Candle& candle) {
    // The bands are dereferenced unchecked, so they must hold a value inside this callback; one
    // that is not ready shows as NaN and is tested below.
    const double up = *st.up();
    const double dn = *st.dn();
    const bool hasUp = !std::isnan(up);
    const bool hasDn = !std::isnan(dn);
    const bool upTrend = st.trend() == 1;
    const bool buy = st.isBuySignal() && hasUp;
    const bool sell = st.isSellSignal() && hasDn;
    const std::uint32_t row = (st.isBuySignal() ? kBuySignal : 0) | (st.isSellSignal() ? kSellSignal : 0) |
                              (upTrend ? kUpTrend : 0) | (buy ? kBuyMarks : 0) | (sell ? kSellMarks : 0);
    // Nine places cover the largest row: five fixed plots and two pairs of marks. The trend and
    // "atr" plots have no value, so their places stay absent, as do unused ones at the end.
    std::array<std::uint64_t, 9> values;
    values.fill(kAbsent);
    values[0] = PlotHistory::bitsOf((candle.open() + candle.high() + candle.low() + candle.close()) / 4);
    if (upTrend) {
      if (hasUp) values[1] = PlotHistory::bitsOf(up);
    } else if (hasDn) {
      values[2] = PlotHistory::bitsOf(dn);
    }
    std::size_t next = 3;
    if (buy) {
      values[next++] = PlotHistory::bitsOf(up);
      values[next++] = PlotHistory::bitsOf(up);
    }
    if (sell) {
      values[next++] = PlotHistory::bitsOf(dn);
      values[next++] = PlotHistory::bitsOf(dn);
    }
    const double atr = st.atr();
    // Written on every candle because the array outlives the callback; skipping a NaN would repeat
    // the previous candle's ATR.
    data[0] = std::isnan(atr) ? PlotData() : PlotData(atr);
    rows.add(row, values, data);
  });
  return true;
}

PlotList SuperTrendIndicator::rowPlots(std::uint32_t row) const {
  const bool upTrend = (row & kUpTrend) != 0;
  PlotList plots;
  plots.reserve(plotsOfRow(row));
  plots.emplace_back(PlotLine("midPricePlot", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  PlotLine upLine("Up Trend", std::nullopt, colors::green, kLineWidth);
  // The signal is attached to the line itself, so it can be read from the row even when the marks
  // are missing.
  if ((row & kBuySignal) != 0) upLine.data = SuperTrendSignal::buySignal;
  plots.emplace_back(std::move(upLine));
  PlotLine downLine("Down Trend", std::nullopt, colors::red, kLineWidth);
  if ((row & kSellSignal) != 0) downLine.data = SuperTrendSignal::sellSignal;
  plots.emplace_back(std::move(downLine));
  // Buy marks come before sell marks, matching the order in which the values are written.
  if ((row & kBuyMarks) != 0) {
    plots.emplace_back(marker("UpTrend Begins", 0.0, LabelShape::circle, colors::green));
    plots.emplace_back(label("Buy", "Buy", 0.0, LabelShape::labelUp, colors::green));
  }
  if ((row & kSellMarks) != 0) {
    plots.emplace_back(marker("DownTrend Begins", 0.0, LabelShape::circle, colors::red));
    plots.emplace_back(label("Sell", "Sell", 0.0, LabelShape::labelDown, colors::red));
  }
  PlotLine trendLine("SuperTrend Trend", std::nullopt, colors::red, 1.0);
  // The direction is carried as data on a line that has no value of its own.
  trendLine.data = upTrend ? SuperTrendSignal::buyTrend : SuperTrendSignal::sellTrend;
  plots.emplace_back(std::move(trendLine));
  plots.emplace_back(PlotLine("atr", std::nullopt, colors::red, 1.0));
  return plots;
}

std::uint32_t SuperTrendIndicator::rowDataPerCandle(std::uint32_t row) const {
  // Selects the "atr" plot, which must therefore remain last. Row 13 has 7 plots, giving bit 6;
  // row 4 has 5, giving bit 4.
  return 1U << (plotsOfRow(row) - 1);
}

bool SuperTrendIndicator::wickCrossedAndBodyIsBelowLowerTrend(const CandlesFeed& candlesFeed,
                                                              std::int64_t index) const {
  // "Down Trend" has a value only on candles of a down trend, so the answer is false elsewhere.
  // The index is checked before the feed is read.
  const std::optional<double> v = getValue(index, "Down Trend");
  if (!v || index < 0 || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  const Candle& c = candlesFeed[index];
  // With the line at 100, a high of 101, an open of 98 and a close of 99 qualify. The comparisons
  // are strict, so a close at 100 does not.
  return c.high() > *v && c.close() < *v && c.open() < *v;
}

bool SuperTrendIndicator::wickCrossedAndBodyIsAboveUpperTrend(const CandlesFeed& candlesFeed,
                                                              std::int64_t index) const {
  const std::optional<double> v = getValue(index, "Up Trend");
  if (!v || index < 0 || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  const Candle& c = candlesFeed[index];
  // The mirror case: with the line at 100, a low of 99, an open of 102 and a close of 101 qualify,
  // while a low of exactly 100 does not.
  return c.low() < *v && c.close() > *v && c.open() > *v;
}

double SuperTrendIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  // Uses the same constant as rowPlots, so the default width and the drawn width stay equal.
  if (curveName == "Up Trend" || curveName == "Down Trend") return kLineWidth;
  return Indicator::getDefaultCurveStrokeWidth(curveName);
}

}  // namespace zedevid
