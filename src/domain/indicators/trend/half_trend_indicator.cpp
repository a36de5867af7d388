/*
 * Turns the state of one rolling calculator into chart rows: a row number that says which plots a
 * candle has, and the values for them. `rowOfNewest` encodes both, `plotsOfRow` counts the plots
 * and `rowPlots` builds them, so the three must agree on number and order. The live path and the
 * whole-history path each feed the calculator first and then share `rowOfNewest`. The flags come
 * from `drawn_`, which is set together with a fresh calculator in `make` and `adoptAsCopy`, so
 * rows and values follow the same settings.
 */
#include "domain/indicators/trend/half_trend_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kBlue{0xFF2196F3};
constexpr SharedColor kRed{0xFFFF0000};
// Alpha 0, for plots that must exist by name but show nothing.
constexpr SharedColor kHalfTrendIndicatorNone{0x00000000};

}  // namespace

HalfTrendIndicator::HalfTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingHalfTrend> calculator)
    : IndicatorKind(IndicatorName::halfTrend, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

HalfTrendIndicator::Settings HalfTrendIndicator::checked(Settings s) {
  // The inputs clamp to these bounds already; this guards the settings of any other path.
  s.amplitude = setting_checks::atLeast(s.amplitude, 1, IndicatorName::halfTrend, "Amplitude");
  s.channelDeviation = setting_checks::atLeast(s.channelDeviation, 0, IndicatorName::halfTrend, "Channel Deviation");
  return s;
}

std::unique_ptr<HalfTrendIndicator> HalfTrendIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  // Looks at the saved inputs as given, before `create` passes them through inputs that clamp.
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::halfTrend);
  // The calculator built from these defaults is only a placeholder: no binding rebuilds it, so it
  // is replaced below once the saved values are known.
  const Settings defaults;
  auto k = Indicator::create<HalfTrendIndicator>(
      inputs, id, defaults, std::make_shared<RollingHalfTrend>(defaults.amplitude, defaults.channelDeviation));
  // The saved values reached the settings through the inputs; compute with what they show.
  k->settings_ = checked(k->settings_);
  // `drawn_` has to take the checked settings too, as the row encoding reads its flags from there.
  k->drawn_ = k->settings_;
  k->calculator_ = std::make_shared<RollingHalfTrend>(k->settings_.amplitude, k->settings_.channelDeviation);
  return k;
}

std::vector<InputIndicator> HalfTrendIndicator::defaultInputs() { return default_inputs::halfTrend(); }

const HalfTrendIndicator::Bindings& HalfTrendIndicator::inputBindings() {
  // Built on the first call and shared by all instances, so the entries hold member pointers and
  // no object. None has a callback: a changed input alters `settings_` alone.
  static const Bindings table{
      bind("Amplitude", &Settings::amplitude),
      bind("Channel Deviation", &Settings::channelDeviation),
      bind("Show Arrows", &Settings::showArrows),
      bind("Show Channels", &Settings::showChannels),
      bind("Show Buy/Sell Labels", &Settings::showLabels),
  };
  return table;
}

// Builds a calculator of its own, since a copied shared pointer would leave two indicators feeding
// one state.
void HalfTrendIndicator::adoptAsCopy(const HalfTrendIndicator&) {
  settings_ = checked(settings_);
  drawn_ = settings_;
  calculator_ = std::make_shared<RollingHalfTrend>(settings_.amplitude, settings_.channelDeviation);
}

std::vector<std::string> HalfTrendIndicator::availableCurveNames() const {
  return {"HalfTrend Line", "ATR High", "ATR Low", "Arrow Up", "Arrow Down", "Buy Label", "Sell Label"};
}

// The ribbons find their curves by plot title, so these names must match those in `rowPlots`.
// Alpha 0x26 is 38 of 255, about 15% opaque.
std::vector<Fill> HalfTrendIndicator::fills() const {
  return {Fill("HalfTrend Line", "ATR High", std::nullopt, SharedColor(0x26F44336), SharedColor(0x26F44336), false,
               true, "ATR High Ribbon"),
          Fill("HalfTrend Line", "ATR Low", std::nullopt, SharedColor(0x262196F3), SharedColor(0x262196F3), false, true,
               "ATR Low Ribbon")};
}

void HalfTrendIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

namespace {

// Rows: 0 before the first value; else 1 plus these bits.
constexpr std::uint32_t kHalfTrendUp = 1;
// The bits combine: trend 1 with a buy is row 1 + (1 | 2) = 4, and any other trend with a sell is
// row 1 + 4 = 5.
constexpr std::uint32_t kHalfTrendBuy = 2;
constexpr std::uint32_t kHalfTrendSell = 4;

}  // namespace

// Must count just what `rowPlots` builds. With arrows and labels both shown, row 4 has 3 + 2 = 5
// plots; with labels off it has 4.
std::size_t HalfTrendIndicator::plotsOfRow(std::uint32_t row) const {
  if (row == 0) return 1;
  const std::uint32_t bits = row - 1;
  const std::size_t marks = (drawn_.showArrows ? 1 : 0) + (drawn_.showLabels ? 1 : 0);
  return 3 + ((bits & kHalfTrendBuy) != 0 ? marks : 0) + ((bits & kHalfTrendSell) != 0 ? marks : 0);
}

std::uint32_t HalfTrendIndicator::rowOfNewest(RowBits& values) const {
  const RollingHalfTrend& ht = *calculator_;
  // `calculateRow` passes an uninitialised array and the history pass reuses one, so every slot is
  // made absent first.
  values.fill(PlotHistory::bitsOf(std::nullopt));
  if (!ht.isInitialized()) return 0;
  const bool buy = ht.isBuySignal();
  const bool sell = ht.isSellSignal();
  values[0] = PlotHistory::bitsOf(ht.ht());
  if (drawn_.showChannels) {
    values[1] = PlotHistory::bitsOf(ht.upperChannel());
    values[2] = PlotHistory::bitsOf(ht.lowerChannel());
  }
  // Marks are packed from slot 3 without gaps, in the order `rowPlots` adds them. With arrows off,
  // a buy label takes slot 3. All four marks would end at slot 6, the last of the array.
  std::size_t next = 3;
  // Marks sit on the channel values even when the channel dots are hidden.
  if (drawn_.showArrows && buy) values[next++] = PlotHistory::bitsOf(ht.lowerChannel());
  if (drawn_.showArrows && sell) values[next++] = PlotHistory::bitsOf(ht.upperChannel());
  if (drawn_.showLabels && buy) values[next++] = PlotHistory::bitsOf(ht.lowerChannel());
  if (drawn_.showLabels && sell) values[next] = PlotHistory::bitsOf(ht.upperChannel());
  return 1 + ((ht.trend() == 1 ? kHalfTrendUp : 0) | (buy ? kHalfTrendBuy : 0) | (sell ? kHalfTrendSell : 0));
}

bool HalfTrendIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  // The candle goes in first, because `rowOfNewest` reads nothing but the calculator's state.
  calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  RowBits values;
  const std::uint32_t row = rowOfNewest(values);
  out.setBits(row, values);
  return true;
}

// As `calculateRow` on every candle. The rows of a trend without a signal (three plots) gather into
// runs written at once; the warm-up and the signal candles go one by one.
bool HalfTrendIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RowRuns<3> runs(rows);
  RowBits values;
  calculator_->addHistory(feed, [&](const Candle&) {
    const std::uint32_t row = rowOfNewest(values);
    // Row 0 is tested first: 0 - 1 wraps to all bits set in an unsigned number and would look like
    // a signal.
    const bool signal = row != 0 && ((row - 1) & (kHalfTrendBuy | kHalfTrendSell)) != 0;
    if (row != 0 && !signal) {
      runs.add(row, {values[0], values[1], values[2]});
      return;
    }
    // The open run holds earlier candles, so it is written before this single row to keep the
    // order.
    runs.flush();
    rows.add(row, std::span<const std::uint64_t>(values).first(plotsOfRow(row)));
  });
  // Writes the run still open after the last candle.
  runs.flush();
  return true;
}

// Plot i receives the value in slot i of `rowOfNewest`, so the plots carry no value here.
PlotList HalfTrendIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) {
    plots.emplace_back(PlotLine("HalfTrend Line", std::nullopt, kHalfTrendIndicatorNone, 1.0));
    return plots;
  }
  const std::uint32_t bits = row - 1;
  const bool buy = (bits & kHalfTrendBuy) != 0;
  const bool sell = (bits & kHalfTrendSell) != 0;
  plots.reserve(5);
  // The first bit stands for `trend()` equal to 1 and draws red; any other trend draws blue.
  plots.emplace_back(PlotLine("HalfTrend Line", std::nullopt, (bits & kHalfTrendUp) != 0 ? kRed : kBlue, 1.0));
  if (drawn_.showChannels) {
    plots.emplace_back(PlotDot("ATR High", std::nullopt, kRed, 1.5));
    plots.emplace_back(PlotDot("ATR Low", std::nullopt, kBlue, 1.5));
  } else {
    // Still present, so that the fills find their plots.
    plots.emplace_back(PlotLine("ATR High", std::nullopt, kHalfTrendIndicatorNone, 1.0, PlotStyle::line, false));
    plots.emplace_back(PlotLine("ATR Low", std::nullopt, kHalfTrendIndicatorNone, 1.0, PlotStyle::line, false));
  }
  // Arrows pass no text and keep the shape's own; labels get theirs in white.
  const auto mark = [](SharedText title, LabelShape shape, SharedColor color, std::optional<SharedText> text) {
    PlotShape s(std::move(title), std::nullopt, shape, LabelPosition::absolute, color, 1.5);
    if (text) {
      s.text = std::move(*text);
      s.textColor = SharedColor(0xFFFFFFFF);
    }
    return s;
  };
  if (drawn_.showArrows && buy) plots.emplace_back(mark("Arrow Up", LabelShape::labelUp, kBlue, std::nullopt));
  if (drawn_.showArrows && sell) plots.emplace_back(mark("Arrow Down", LabelShape::labelDown, kRed, std::nullopt));
  if (drawn_.showLabels && buy) plots.emplace_back(mark("Buy Label", LabelShape::labelUp, kBlue, SharedText("Buy")));
  if (drawn_.showLabels && sell) {
    plots.emplace_back(mark("Sell Label", LabelShape::labelDown, kRed, SharedText("Sell")));
  }
  return plots;
}

}  // namespace zedevid
