#include "domain/indicators/oscillators/macd_indicator.h"

#include <algorithm>
#include <array>
#include <limits>

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

// The row of a candle's histogram against the one before, in `histogramColor`'s order of cases;
// `previous` is NaN where the candle before has none.
std::uint32_t macdHistogramRow(bool present, double histogram, double previous) {
  // Worked out without branches: sign and growth change from candle to candle at random. No
  // previous bar compares as NaN, which is never exceeded.
  const bool falling = !(histogram > previous);
  const bool negative = !(histogram >= 0);
  const std::uint32_t row = 1U + static_cast<std::uint32_t>(falling) + 2U * static_cast<std::uint32_t>(negative);
  return present ? row : 0;
}

std::uint32_t macdHistogramRow(const std::optional<double>& histogram, const std::optional<double>& previous) {
  return macdHistogramRow(histogram.has_value(), histogram.value_or(0.0),
                          previous.value_or(std::numeric_limits<double>::quiet_NaN()));
}

// The histogram of the candle before the one being calculated: the newest stored list for a new
// candle, the one before it for a live update (the newest still holds this candle's old plots).
std::optional<double> previousHistogram(const PlotHistory& history, bool isNewCandle) {
  const std::size_t position = isNewCandle ? 0 : 1;
  if (history.length() <= position) return std::nullopt;
  const auto at = static_cast<std::int64_t>(position);
  return history.value(at, history.curveAt(at, "Histogram"));
}

}  // namespace

MACDIndicator::MACDIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMacd> calculator)
    : IndicatorKind(IndicatorName::macd, IndicatorPosition::notOnTheChart, id, settings, std::move(calculator)) {}

std::unique_ptr<MACDIndicator> MACDIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<MACDIndicator>(inputs, id, Settings{}, std::make_shared<RollingMacd>(12, 9, 26));
}

std::vector<InputIndicator> MACDIndicator::defaultInputs() { return default_inputs::macd(); }

const MACDIndicator::Bindings& MACDIndicator::inputBindings() {
  // The inputs have no bounds: a length below 1 is taken as 1, with the load warning.
  const After reconfigure = [](MACDIndicator& k) {
    using setting_checks::checkedLength;
    Settings& s = k.settings_;
    s.fastLength = checkedLength(s.fastLength, IndicatorName::macd, "fastLength");
    s.slowLength = checkedLength(s.slowLength, IndicatorName::macd, "slowLength");
    s.signalSmoothing = checkedLength(s.signalSmoothing, IndicatorName::macd, "signalSmoothing");
    k.calculator_->reconfigure(MacdConfig{s.fastLength, s.signalSmoothing, s.slowLength});
  };
  static const Bindings table{
      bindVisibility(),
      bind("fastLength", &Settings::fastLength, reconfigure),
      bind("slowLength", &Settings::slowLength, reconfigure),
      bind("signalSmoothing", &Settings::signalSmoothing, reconfigure),
      bind("Hist Growing Positive", &Settings::histGrowingPositiveColor),
      bind("Hist Falling Positive", &Settings::histFallingPositiveColor),
      bind("Hist Growing Negative", &Settings::histGrowingNegativeColor),
      bind("Hist Falling Negative", &Settings::histFallingNegativeColor),
      bind("histogramIsVisible", &Settings::histogramIsVisible),
      bind("Hist Stroke Width", &Settings::histStrokeWidth),
  };
  return table;
}

std::vector<std::string> MACDIndicator::availableCurveNames() const { return {"MACD", "Signal"}; }

std::vector<std::string> MACDIndicator::styleCurveNames() const { return {"MACD", "Signal", "Histogram"}; }

SharedColor MACDIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "MACD") return SharedColor(0xFF2196F3);
  if (curveName == "Signal") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(curveName);
}

void MACDIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

SharedColor MACDIndicator::histogramColor(const Settings& s, const std::optional<double>& histogram,
                                          const std::optional<double>& previous) {
  if (!histogram) return SharedColor(0xFF26A69A);
  // An equal bar counts as falling; NaN takes the negative side.
  const bool growing = previous && *histogram > *previous;
  if (*histogram >= 0) return growing ? s.histGrowingPositiveColor : s.histFallingPositiveColor;
  return growing ? s.histGrowingNegativeColor : s.histFallingNegativeColor;
}

bool MACDIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                                 RowValues& out) {
  RollingMacd& macd = *calculator_;
  macd.add(ValueInput{isNewCandle, feed[index].close()});
  const std::optional<double> histogram = macd.histogram();
  const std::optional<double> previous = previousHistogram(history, isNewCandle);
  out.set(macdHistogramRow(histogram, previous), {macd.macdLine(), macd.signalLine(), histogram});
  return true;
}

bool MACDIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  const std::size_t length = feed.length();
  const auto oldest = static_cast<std::int64_t>(length) - 1;
  auto candles = feed.readFromOldest(oldest);
  // The histogram of the candle written last, which `calculateRow` reads back from the history
  // (NaN for none).
  double previous = std::numeric_limits<double>::quiet_NaN();
  // A block at a time: the averages over it with each candle's histogram row, then its rows, whose
  // histogram colour changes from candle to candle. 512 candles: half the row writes of 256 (each
  // with its checks and its ask for the next block's slots), and the block with the averages' own
  // still within a first-level cache.
  constexpr std::size_t kBlock = 512;
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::array<std::uint64_t, kBlock>, 3> block;
  std::array<std::uint8_t, kBlock> rowOf;
  const std::array<const std::uint64_t*, 3> cells{block[0].data(), block[1].data(), block[2].data()};
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    // The block's first candle: the averages' loop asks for the candles ahead of it from there.
    auto peek = candles;
    const Candle& first = peek.next();
    calculator_->addNewBars(
        n, [&](std::size_t) { return candles.next().close(); },
        [&](std::size_t k, rolling_detail::Maybe line, rolling_detail::Maybe signal, rolling_detail::Maybe h) {
          readAheadOf(first, k);
          const double value = *h;
          const bool has = h.has_value();
          block[0][k] = PlotHistory::bitsOf(line.get());
          block[1][k] = PlotHistory::bitsOf(signal.get());
          block[2][k] = has ? PlotHistory::bitsOf(value) : absent;
          rowOf[k] = static_cast<std::uint8_t>(macdHistogramRow(has, value, previous));
          previous = has ? value : std::numeric_limits<double>::quiet_NaN();
        });
    rows.addRows(rowOf.data(), n, cells);
  }
  return true;
}

PlotList MACDIndicator::rowPlots(std::uint32_t row) const {
  const Settings& s = drawn_;
  const SharedColor colors[] = {SharedColor(0xFF26A69A), s.histGrowingPositiveColor, s.histFallingPositiveColor,
                                s.histGrowingNegativeColor, s.histFallingNegativeColor};
  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine("MACD", std::nullopt, SharedColor(0xFF2196F3), 1.0));
  plots.emplace_back(PlotLine("Signal", std::nullopt, SharedColor(0xFFFF6D00), 1.0));
  plots.emplace_back(PlotLine("Histogram", std::nullopt, colors[row], drawn_.histStrokeWidth, PlotStyle::histogram,
                              drawn_.histogramIsVisible));
  return plots;
}

}  // namespace zedevid
