#include "domain/indicators/trend/alpha_trend_indicator.h"

#include <cmath>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

std::optional<double> unlessNaN(std::optional<double> v) { return v && std::isnan(*v) ? std::nullopt : v; }

}  // namespace

AlphaTrendIndicator::AlphaTrendIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingAlphaTrend> calculator)
    : IndicatorKind(IndicatorName::alphaTrend, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

AlphaTrendConfig AlphaTrendIndicator::configOf(const Settings& s) {
  return AlphaTrendConfig{s.commonPeriod, s.multiplier, s.noVolumeData};
}

std::unique_ptr<AlphaTrendIndicator> AlphaTrendIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::alphaTrend);
  const Settings defaults;
  auto k = Indicator::create<AlphaTrendIndicator>(inputs, id, defaults,
                                                  std::make_shared<RollingAlphaTrend>(configOf(defaults)));
  k->drawn_ = k->settings_;
  k->calculator_ = std::make_shared<RollingAlphaTrend>(configOf(k->settings_));
  return k;
}

std::vector<InputIndicator> AlphaTrendIndicator::defaultInputs() { return default_inputs::alphaTrend(); }

const AlphaTrendIndicator::Bindings& AlphaTrendIndicator::inputBindings() {
  const After reconfigure = [](AlphaTrendIndicator& k) {
    Settings& s = k.settings_;
    s.commonPeriod = setting_checks::atLeast(s.commonPeriod, 1, IndicatorName::alphaTrend, "Common Period");
    s.multiplier = setting_checks::atLeast(s.multiplier, 0.1, IndicatorName::alphaTrend, "Multiplier");
    k.calculator_->reconfigure(configOf(s));
  };
  static const Bindings table{
      bind("Multiplier", &Settings::multiplier, reconfigure),
      bind("Common Period", &Settings::commonPeriod, reconfigure),
      bind("Show Signals?", &Settings::showSignals),
      bind("Change calculation (no volume data)?", &Settings::noVolumeData, reconfigure),
      bind("Line 1 Color", &Settings::line1Color),
      bind("Line 2 Color", &Settings::line2Color),
  };
  return table;
}

void AlphaTrendIndicator::adoptAsCopy(const AlphaTrendIndicator&) {
  calculator_ = std::make_shared<RollingAlphaTrend>(configOf(settings_));
}

std::vector<Fill> AlphaTrendIndicator::fills() const {
  return {Fill("AlphaTrend", "AlphaTrendLag2", std::nullopt, std::nullopt, std::nullopt, false, true,
               "AlphaTrendFill")};
}

void AlphaTrendIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

namespace {

// Rows: 0 before the first value (an empty list); else 1 plus these bits.
constexpr std::uint32_t kAlphaBullish = 1;
constexpr std::uint32_t kAlphaBuy = 2;
constexpr std::uint32_t kAlphaSell = 4;

}  // namespace

bool AlphaTrendIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                       RowValues& out) {
  calculator_->add(feed[index], isNewCandle);
  fillRow(out);
  return true;
}

void AlphaTrendIndicator::fillRow(RowValues& out) const {
  const RollingAlphaTrend& at = *calculator_;
  if (!at.isInitialized()) {
    out.use(0);
    return;
  }
  const bool signals = drawn_.showSignals;
  const bool buy = signals && at.isBuySignal();
  const bool sell = signals && at.isSellSignal();
  out.use(1 + ((at.isBullish() ? kAlphaBullish : 0) | (buy ? kAlphaBuy : 0) | (sell ? kAlphaSell : 0)));
  const std::optional<double> lag = unlessNaN(at.alphaTrendLag2());
  out.setAt(0, unlessNaN(at.alphaTrend()));
  out.setAt(1, lag);
  std::size_t next = 2;
  if (buy) out.setAt(next++, lag ? std::optional<double>(*lag * 0.9999) : std::nullopt);
  if (sell) out.setAt(next, lag ? std::optional<double>(*lag * 1.0001) : std::nullopt);
}

bool AlphaTrendIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  RollingAlphaTrend& at = *calculator_;
  // A row sets every position it has; the history reads no further.
  RowValues out;
  for (std::size_t n = 0; n < length; ++n) {
    const Candle& c = candles.next();
    CandlesFeed::readAheadOf(c);
    at.add(c, true);
    fillRow(out);
    rows.add(out.row(), out.bits(RowValues::kMaxPlots));
  }
  return true;
}

PlotList AlphaTrendIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) return plots;
  const std::uint32_t bits = row - 1;
  plots.reserve(3);
  PlotLine line("AlphaTrend", std::nullopt, drawn_.line1Color, 3.0);
  line.data = PlotData(SharedColor((bits & kAlphaBullish) != 0 ? 0xFF00E60F : 0xFF80000B));
  plots.emplace_back(std::move(line));
  plots.emplace_back(PlotLine("AlphaTrendLag2", std::nullopt, drawn_.line2Color, 3.0));
  const auto label = [](SharedText title, LabelShape shape, SharedColor color, SharedText text) {
    PlotShape s(std::move(title), std::nullopt, shape, LabelPosition::absolute, color, 2.0);
    s.text = std::move(text);
    s.textColor = SharedColor(0xFFFFFFFF);
    return s;
  };
  if ((bits & kAlphaBuy) != 0) plots.emplace_back(label("Buy Label", LabelShape::labelUp, SharedColor(0xFF0022FC), "BUY"));
  if ((bits & kAlphaSell) != 0) {
    plots.emplace_back(label("Sell Label", LabelShape::labelDown, SharedColor(0xFF800000), "SELL"));
  }
  return plots;
}

}  // namespace zedevid
