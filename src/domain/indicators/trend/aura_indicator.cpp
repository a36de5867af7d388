#include "domain/indicators/trend/aura_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kNone{0x00000000};

}  // namespace

AuraIndicator::AuraIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAuraV14> calculator)
    : IndicatorKind(IndicatorName::aura, IndicatorPosition::overlayOnTheChart, id, settings, std::move(calculator)) {}

AuraIndicator::Settings AuraIndicator::checked(Settings s) {
  s.atrPeriod = setting_checks::atLeast(s.atrPeriod, 1, IndicatorName::aura, "ATR Period");
  s.alphaPeriod = setting_checks::atLeast(s.alphaPeriod, 1, IndicatorName::aura, "Alpha Period");
  s.magicPeriod = setting_checks::atLeast(s.magicPeriod, 1, IndicatorName::aura, "Magic Period");
  return s;
}

AuraConfig AuraIndicator::configOf(const Settings& s) {
  return AuraConfig{s.alphaMultiplier, s.alphaPeriod, s.atrMultiplier, s.atrPeriod, s.magicMultiplier, s.magicPeriod};
}

std::unique_ptr<AuraIndicator> AuraIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::aura);
  const Settings defaults;
  auto k = Indicator::create<AuraIndicator>(inputs, id, defaults, std::make_shared<RollingAuraV14>(configOf(defaults)));
  k->settings_ = checked(k->settings_);
  k->drawn_ = k->settings_;
  k->calculator_ = std::make_shared<RollingAuraV14>(configOf(k->settings_));
  return k;
}

std::vector<InputIndicator> AuraIndicator::defaultInputs() { return default_inputs::aura(); }

const AuraIndicator::Bindings& AuraIndicator::inputBindings() {
  static const Bindings table{
      bind("ATR Period", &Settings::atrPeriod),
      bind("ATR Multiplier", &Settings::atrMultiplier),
      bind("Alpha Period", &Settings::alphaPeriod),
      bind("Alpha Multiplier", &Settings::alphaMultiplier),
      bind("Magic Period", &Settings::magicPeriod),
      bind("Magic Multiplier", &Settings::magicMultiplier),
  };
  return table;
}

void AuraIndicator::adoptAsCopy(const AuraIndicator&) {
  settings_ = checked(settings_);
  drawn_ = settings_;
  calculator_ = std::make_shared<RollingAuraV14>(configOf(settings_));
}

std::vector<Fill> AuraIndicator::fills() const {
  return {Fill("bgBottom", "bgTop", std::nullopt, std::nullopt, std::nullopt, false, true, "Aura bg")};
}

void AuraIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

PlotList AuraIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  RollingAuraV14& aura = *calculator_;
  aura.add(FeedIndexInput{feed, index, isNewCandle});
  const Candle& candle = feed[index];
  const int trend = aura.trend();
  PlotList plots;
  plots.reserve(5);
  plots.emplace_back(PlotLine("midPricePlot", candle.close(), kNone, 1.0, PlotStyle::line, false));
  std::optional<double> top;
  std::optional<double> bottom;
  SharedColor shade = kNone;
  if (trend == 1) {
    top = candle.high();
    bottom = candle.low();
    shade = SharedColor(0x1100FF00);
  } else if (trend == -1) {
    top = candle.low();
    bottom = candle.high();
    shade = SharedColor(0x11FF0000);
  }
  PlotLine bgTop("bgTop", top, kNone, 1.0, PlotStyle::line, false);
  bgTop.data = PlotData(shade);
  plots.emplace_back(std::move(bgTop));
  plots.emplace_back(PlotLine("bgBottom", bottom, kNone, 1.0, PlotStyle::line, false));
  const SharedColor trendColor = trend == 1 ? SharedColor(0xFF4CAF50) : trend == -1 ? SharedColor(0xFFFF0000)
                                                                                    : SharedColor(0xFF9E9E9E);
  PlotLine line("Aura Trend", std::nullopt, trendColor, 1.0, PlotStyle::line, false);
  line.data = PlotData(trend);
  plots.emplace_back(std::move(line));
  const auto label = [&](SharedText title, LabelShape shape, SharedColor color, SharedText text) {
    PlotShape s(std::move(title), aura.trailingStop(), shape, LabelPosition::absolute, color, 2.0);
    s.text = std::move(text);
    s.textColor = SharedColor(0xFFFFFFFF);
    return s;
  };
  if (aura.isBuySignal()) plots.emplace_back(label("BUY", LabelShape::labelUp, SharedColor(0xFF00FFBB), "BUY"));
  if (aura.isSellSignal()) plots.emplace_back(label("SELL", LabelShape::labelDown, SharedColor(0xFFFF0055), "SELL"));
  return plots;
}

}  // namespace zedevid
