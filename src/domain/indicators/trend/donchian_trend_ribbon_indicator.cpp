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

PlotList DonchianTrendRibbonIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                 PlotHistory&) {
  RollingDonchianTrendRibbon& ribbon = *calculator_;
  const Candle& c = feed[index];
  ribbon.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  const int main = ribbon.maintrend();
  const bool drawn = ribbon.isInitialized() && main != 0;
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(10);
  for (std::size_t i = 0; i < 10; ++i) {
    const int band = 50 - 5 * static_cast<int>(i);
    const int trend = ribbon.trends()[static_cast<std::size_t>(band / 5 - 1)];
    SharedColor color;
    if (drawn) {
      color = main == 1 ? (trend == 1 ? d.bullishActive : d.bullishInactive)
                        : (trend == -1 ? d.bearishActive : d.bearishInactive);
    }
    PlotLine line(bandTitles()[i], drawn ? std::optional<double>(band) : std::nullopt, color, 1.0,
                  PlotStyle::histogram);
    line.barWidthRatio = d.barWidthRatio;
    line.data = static_cast<double>(band - 5);
    plots.emplace_back(std::move(line));
  }
  return plots;
}

}  // namespace zedevid
