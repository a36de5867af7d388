#include "domain/indicators/trend/donchian_trend_ribbon_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/text.h"
#include "domain/indicators/rolling/chunked_extreme.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// Band titles from the top of the ribbon (50) down to 5.
const std::array<SharedText, 10>& bandTitles() {
  static const std::array<SharedText, 10> titles{
      SharedText("Trend Ribbon 50"), SharedText("Trend Ribbon 45"), SharedText("Trend Ribbon 40"),
      SharedText("Trend Ribbon 35"), SharedText("Trend Ribbon 30"), SharedText("Trend Ribbon 25"),
      SharedText("Trend Ribbon 20"), SharedText("Trend Ribbon 15"), SharedText("Trend Ribbon 10"),
      SharedText("Trend Ribbon 5")};
  return titles;
}

int checkedLength(int dlen) { return setting_checks::within(dlen, 10, 100, IndicatorName::donchianTrendRibbon, "dlen"); }

// Row 0 draws nothing; row 1 + m + 2 * bits is a drawn candle whose main trend is up (m = 0) or
// down (m = 1), bit i of `bits` set where band i (from the top) disagrees with the main trend. Most
// candles have every band agreeing, or only the shortest ones not yet turned: rows 1 to 8, which the
// history writes the fast way.
std::uint32_t drawnRow(int main, std::uint32_t agreeing) { return 1 + (main == 1 ? 0U : 1U) + 2 * (~agreeing & 1023U); }

}  // namespace

DonchianTrendRibbonIndicator::DonchianTrendRibbonIndicator(std::int64_t id, Settings settings,
                                                           std::shared_ptr<RollingDonchianTrendRibbon> calculator)
    : IndicatorKind(IndicatorName::donchianTrendRibbon, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<DonchianTrendRibbonIndicator> DonchianTrendRibbonIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs);
  s.dlen = checkedLength(s.dlen);
  auto calculator = std::make_shared<RollingDonchianTrendRibbon>(s.dlen);
  return Indicator::create<DonchianTrendRibbonIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> DonchianTrendRibbonIndicator::defaultInputs() {
  return default_inputs::donchianTrendRibbon();
}

const DonchianTrendRibbonIndicator::Bindings& DonchianTrendRibbonIndicator::inputBindings() {
  static const Bindings table{
      bind("dlen", &Settings::dlen,
           [](DonchianTrendRibbonIndicator& k) {
             k.settings_.dlen = checkedLength(k.settings_.dlen);
             k.calculator_->reconfigure(k.settings_.dlen);
           }),
      bind("Bar Width Ratio", &Settings::barWidthRatio),
      bind("Bullish Active", &Settings::bullishActive),
      bind("Bullish Inactive", &Settings::bullishInactive),
      bind("Bearish Active", &Settings::bearishActive),
      bind("Bearish Inactive", &Settings::bearishInactive),
  };
  return table;
}

std::vector<std::string> DonchianTrendRibbonIndicator::availableCurveNames() const {
  std::vector<std::string> out;
  for (const SharedText& t : bandTitles()) out.push_back(t.str());
  return out;
}

PlotStyle DonchianTrendRibbonIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  return startsWith(curveName, "Trend Ribbon") ? PlotStyle::histogram : PlotStyle::line;
}

bool DonchianTrendRibbonIndicator::isColorOverridden(std::string_view curveName) const {
  return !startsWith(curveName, "Trend Ribbon");
}

void DonchianTrendRibbonIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool DonchianTrendRibbonIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                PlotHistory&, RowValues& out) {
  RollingDonchianTrendRibbon& ribbon = *calculator_;
  const Candle& c = feed[index];
  ribbon.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  const int main = ribbon.maintrend();
  if (!ribbon.isInitialized() || main == 0) {
    out.use(0);
    return true;
  }
  std::uint32_t agreeing = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    const int band = 50 - 5 * static_cast<int>(i);
    if (ribbon.trends()[static_cast<std::size_t>(band / 5 - 1)] == main) agreeing |= 1U << i;
    out.setAt(i, static_cast<double>(band));
  }
  out.use(drawnRow(main, agreeing));
  return true;
}

bool DonchianTrendRibbonIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  RollingDonchianTrendRibbon& ribbon = *calculator_;
  using Trends = RollingDonchianTrendRibbon::Trends;
  constexpr std::size_t kLevels = RollingDonchianTrendRibbon::kLevels;
  const auto dlen = static_cast<std::size_t>(ribbon.length());
  const auto shortest = static_cast<std::size_t>(RollingDonchianTrendRibbon::shortestWindow(ribbon.length()));
  // The calculator's nested windows over plain arrays: the shortest one's extremes from chunked
  // extremes of the candles before each one (a NaN there never wins), each longer level one older
  // candle read from the arrays, which hold a block and the `dlen` candles before it.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  rolling_detail::ChunkedExtreme<rolling_detail::Greater> recentHighs(shortest);
  rolling_detail::ChunkedExtreme<rolling_detail::Less> recentLows(shortest);
  constexpr std::size_t kBlock = 512;
  std::vector<double> highs(dlen + kBlock);
  std::vector<double> lows(dlen + kBlock);
  Trends trends{};
  // The calculator takes the newest `replayed` candles again, the first `dlen` of them warming its
  // windows up: it restarts from the trends as of the candle before the first one it decides.
  const std::size_t replayed = std::min(length, dlen + 2);
  const std::size_t restartAfter = length - replayed + dlen;
  Trends restart{};
  std::array<std::uint64_t, 10> drawn;
  for (std::size_t i = 0; i < 10; ++i) {
    drawn[i] = PlotHistory::bitsOf(static_cast<double>(50 - 5 * static_cast<int>(i)));
  }
  constexpr std::array<std::uint64_t, 10> kNone{
      PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt),
      PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt),
      PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt), PlotHistory::bitsOf(std::nullopt),
      PlotHistory::bitsOf(std::nullopt)};
  // Runs of one row: every band agreeing lasts for stretches of candles.
  RowRuns<10> runs(rows);
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  double highest = 0.0;
  double lowest = 0.0;
  // Slot of candle t in the arrays: dlen + t - start.
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    if (start != 0) {
      std::copy(highs.end() - static_cast<std::ptrdiff_t>(dlen), highs.end(), highs.begin());
      std::copy(lows.end() - static_cast<std::ptrdiff_t>(dlen), lows.end(), lows.begin());
    }
    for (std::size_t k = 0; k < n; ++k) {
      const Candle& c = candles.next();
      readAheadOf(c);
      const std::size_t t = start + k;
      const std::size_t at = dlen + k;
      const double high = c.high();
      const double low = c.low();
      highs[at] = high;
      lows[at] = low;
      if (t != 0) {
        const double previousHigh = highs[at - 1];
        const double previousLow = lows[at - 1];
        highest = recentHighs.push(std::isnan(previousHigh) ? -kInfinity : previousHigh);
        lowest = recentLows.push(std::isnan(previousLow) ? kInfinity : previousLow);
      }
      if (t < dlen) {
        runs.add(0, kNone);
        continue;
      }
      const double close = c.close();
      // A NaN on the candle just before stays the extreme, as in a scan from the newest.
      double h = std::isnan(highs[at - 1]) ? highs[at - 1] : highest;
      double l = std::isnan(lows[at - 1]) ? lows[at - 1] : lowest;
      for (std::size_t back = shortest; back <= dlen; ++back) {
        if (back > shortest) {
          const double hi = highs[at - back];
          const double lo = lows[at - back];
          h = hi > h ? hi : h;
          l = lo < l ? lo : l;
        }
        const std::size_t level = dlen - back;
        if (level >= kLevels) continue;
        int& trend = trends[level];
        trend = close > h ? 1 : close < l ? -1 : trend;
      }
      if (t + 1 == restartAfter) restart = trends;
      const int main = trends[0];
      if (main == 0) {
        runs.add(0, kNone);
        continue;
      }
      std::uint32_t agreeing = 0;
      for (std::size_t i = 0; i < 10; ++i) agreeing |= (trends[9 - i] == main ? 1U : 0U) << i;
      runs.add(drawnRow(main, agreeing), drawn);
    }
  }
  runs.flush();
  // The calculator as candle by candle: its windows hold the newest candles only.
  ribbon.restartFrom(restart);
  auto newest = feed.readFromOldest(static_cast<std::int64_t>(replayed) - 1);
  for (std::size_t k = 0; k < replayed; ++k) {
    const Candle& c = newest.next();
    ribbon.add(HighLowCloseInput{c.close(), c.high(), true, c.low()});
  }
  return true;
}

PlotList DonchianTrendRibbonIndicator::rowPlots(std::uint32_t row) const {
  const Settings& d = drawn_;
  const bool drawn = row != 0;
  const bool up = drawn && (row - 1) % 2 == 0;
  const std::uint32_t agreeing = drawn ? ~((row - 1) / 2) & 1023U : 0;
  PlotList plots;
  plots.reserve(10);
  for (std::size_t i = 0; i < 10; ++i) {
    const int band = 50 - 5 * static_cast<int>(i);
    SharedColor color;
    if (drawn) {
      const bool agrees = (agreeing >> i & 1U) != 0;
      color = up ? (agrees ? d.bullishActive : d.bullishInactive) : (agrees ? d.bearishActive : d.bearishInactive);
    }
    PlotLine line(bandTitles()[i], std::nullopt, color, 1.0, PlotStyle::histogram);
    line.barWidthRatio = d.barWidthRatio;
    line.data = static_cast<double>(band - 5);
    plots.emplace_back(std::move(line));
  }
  return plots;
}

}  // namespace zedevid
