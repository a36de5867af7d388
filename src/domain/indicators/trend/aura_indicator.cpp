#include "domain/indicators/trend/aura_indicator.h"

#include <array>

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

// Rows: the trend plus one (0 down, 1 none, 2 up), + 3 for a buy label, + 6 for a sell label.
namespace {

// The row of the calculator's newest candle and its values, one per plot of the row in its order
// (absent where not set).
template <typename Values>
std::uint32_t auraRow(const RollingAuraV14& aura, const Candle& candle, Values& out) {
  const int trend = aura.trend();
  const bool buy = aura.isBuySignal();
  const bool sell = aura.isSellSignal();
  out.setValue(0, candle.close());
  if (trend == 1) {
    out.setValue(1, candle.high());
    out.setValue(2, candle.low());
  } else if (trend == -1) {
    out.setValue(1, candle.low());
    out.setValue(2, candle.high());
  }
  std::size_t next = 4;
  if (buy) out.setValue(next++, aura.trailingStop());
  if (sell) out.setValue(next, aura.trailingStop());
  return static_cast<std::uint32_t>(trend + 1) + (buy ? 3U : 0U) + (sell ? 6U : 0U);
}

}  // namespace

bool AuraIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                 RowValues& out) {
  RollingAuraV14& aura = *calculator_;
  aura.add(FeedIndexInput{feed, index, isNewCandle});
  out.use(auraRow(aura, feed[index], out));
  return true;
}

bool AuraIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingAuraV14& aura = *calculator_;
  // The trend's row holds for long runs; a signal is a row of one candle.
  RowRuns<6> runs(rows);
  struct Values {
    std::array<std::uint64_t, 6> bits;
    void setValue(std::size_t position, double v) { bits[position] = PlotHistory::bitsOf(v); }
  };
  Values values;
  aura.addHistory(feed, [&](const Candle& candle) {
    values.bits.fill(PlotHistory::bitsOf(std::nullopt));
    const std::uint32_t row = auraRow(aura, candle, values);
    runs.add(row, values.bits);
  });
  runs.flush();
  return true;
}

PlotList AuraIndicator::rowPlots(std::uint32_t row) const {
  const int trend = static_cast<int>(row % 3) - 1;
  PlotList plots;
  plots.reserve(5);
  plots.emplace_back(PlotLine("midPricePlot", std::nullopt, kNone, 1.0, PlotStyle::line, false));
  const SharedColor shade = trend == 1 ? SharedColor(0x1100FF00) : trend == -1 ? SharedColor(0x11FF0000) : kNone;
  PlotLine bgTop("bgTop", std::nullopt, kNone, 1.0, PlotStyle::line, false);
  bgTop.data = PlotData(shade);
  plots.emplace_back(std::move(bgTop));
  plots.emplace_back(PlotLine("bgBottom", std::nullopt, kNone, 1.0, PlotStyle::line, false));
  const SharedColor trendColor = trend == 1 ? SharedColor(0xFF4CAF50) : trend == -1 ? SharedColor(0xFFFF0000)
                                                                                    : SharedColor(0xFF9E9E9E);
  PlotLine line("Aura Trend", std::nullopt, trendColor, 1.0, PlotStyle::line, false);
  line.data = PlotData(trend);
  plots.emplace_back(std::move(line));
  const auto label = [](SharedText title, LabelShape shape, SharedColor color, SharedText text) {
    PlotShape s(std::move(title), std::nullopt, shape, LabelPosition::absolute, color, 2.0);
    s.text = std::move(text);
    s.textColor = SharedColor(0xFFFFFFFF);
    return s;
  };
  if ((row / 3) % 2 != 0) plots.emplace_back(label("BUY", LabelShape::labelUp, SharedColor(0xFF00FFBB), "BUY"));
  if ((row / 6) % 2 != 0) plots.emplace_back(label("SELL", LabelShape::labelDown, SharedColor(0xFFFF0055), "SELL"));
  return plots;
}

}  // namespace zedevid
