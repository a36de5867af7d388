#include "domain/indicators/trend/donchian_trend_ribbon_indicator.h"

#include <array>

#include "domain/core/text.h"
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

// Row 0 draws nothing; row 1 + m * 1024 + bits is a drawn candle whose main trend is up (m = 0) or
// down (m = 1), bit i set where band i (from the top) agrees with the main trend.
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
  out.use(1 + (main == 1 ? 0U : 1024U) + agreeing);
  return true;
}

PlotList DonchianTrendRibbonIndicator::rowPlots(std::uint32_t row) const {
  const Settings& d = drawn_;
  const bool drawn = row != 0;
  const bool up = row <= 1024;
  const std::uint32_t agreeing = drawn ? (row - 1) & 1023U : 0;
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
