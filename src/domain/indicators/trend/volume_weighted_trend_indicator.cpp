/*
 * Draws a volume-weighted average and its envelope as seven lines, with values from the calculator
 * and colours from a row number that stands for the trend direction. For each candle the
 * calculator is fed first; `rowOfNewest` then reads its newest state, and the values are written
 * in the order in which `rowPlots` builds the lines. A changed input is checked and handed to the
 * calculator at once by the binding callback.
 */
#include "domain/indicators/trend/volume_weighted_trend_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// Opaque green for up, red for down and grey for no direction; `rowPlots` lays the opacity of the
// glow and the bands over it.
SharedColor baseColorOf(int direction) {
  if (direction == 1) return SharedColor(0xFF4CAF50);
  if (direction == -1) return SharedColor(0xFFFF0000);
  return SharedColor(0xFF9E9E9E);
}

// Absent as soon as either side is, so an inner line has no value until both its neighbours do. An
// upper band of 110 and a basis of 100 give 105.
std::optional<double> midpoint(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  return (*a + *b) / 2;
}

}  // namespace

VolumeWeightedTrendIndicator::VolumeWeightedTrendIndicator(std::int64_t id, Settings settings,
                                                           std::shared_ptr<RollingVolumeWeightedTrend> calculator)
    : IndicatorKind(IndicatorName::volumeWeightedTrend, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

VolumeWeightedTrendIndicator::Settings VolumeWeightedTrendIndicator::checked(Settings s) {
  s.vwmaLength = setting_checks::atLeast(s.vwmaLength, 1, IndicatorName::volumeWeightedTrend, "vwmaLength");
  s.atrMultiplier =
      setting_checks::atLeast(s.atrMultiplier, 0.0, IndicatorName::volumeWeightedTrend, "atrMultiplier");
  return s;
}

std::unique_ptr<VolumeWeightedTrendIndicator> VolumeWeightedTrendIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs);
  // An integer multiplier is a type error here: only a real number is taken.
  for (const InputIndicator& in : inputs) {
    // Every input under this title is checked, duplicates included: 2.0 passes, while 2 held as an
    // integer goes to `wrongKind`.
    if (in.title() == "atrMultiplier" && !std::holds_alternative<double>(in.value())) {
      saved_inputs::wrongKind(in, "a real number");
    }
  }
  s = checked(s);
  auto calculator = std::make_shared<RollingVolumeWeightedTrend>(s.vwmaLength, s.atrMultiplier);
  return Indicator::create<VolumeWeightedTrendIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> VolumeWeightedTrendIndicator::defaultInputs() {
  return default_inputs::volumeWeightedTrend();
}

const VolumeWeightedTrendIndicator::Bindings& VolumeWeightedTrendIndicator::inputBindings() {
  // Either input passes both figures on. The checked settings are stored back first, so they agree
  // with what the calculator receives. The config takes the multiplier before the length, the
  // reverse of the calculator's constructor in `make`.
  const After reconfigure = [](VolumeWeightedTrendIndicator& k) {
    k.settings_ = checked(k.settings_);
    k.calculator_->reconfigure(VolumeWeightedTrendConfig{k.settings_.atrMultiplier, k.settings_.vwmaLength});
  };
  static const Bindings table{
      bind("vwmaLength", &Settings::vwmaLength, reconfigure),
      bind("atrMultiplier", &Settings::atrMultiplier, reconfigure),
  };
  return table;
}

// The names are those of the lines in `rowPlots`. Each fill joins two neighbouring lines, so the
// four together cover the envelope from the upper band to the lower one.
std::vector<Fill> VolumeWeightedTrendIndicator::fills() const {
  return {Fill("Upper Band", "Upper Mid"), Fill("Upper Mid", "VWMA Line"), Fill("VWMA Line", "Lower Mid"),
          Fill("Lower Mid", "Lower Band")};
}

double VolumeWeightedTrendIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  if (curveName == "VWMA Glow Outer") return 8.0;
  if (curveName == "VWMA Glow Inner") return 4.0;
  return 1.0;
}

void VolumeWeightedTrendIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// One row per trend direction (none, up, down): the colours and the signal follow it.
std::uint32_t VolumeWeightedTrendIndicator::rowOfNewest(RowBits& values) const {
  const RollingVolumeWeightedTrend& vwt = *calculator_;
  const std::optional<double> basis = vwt.vwmaBasis();
  const std::optional<double> upper = vwt.upperBand();
  const std::optional<double> lower = vwt.lowerBand();
  const auto bits = [](const std::optional<double>& v) { return PlotHistory::bitsOf(v); };
  // The order is that of the lines in `rowPlots`. The basis fills slots 0, 1 and 4, so both glow
  // lines lie under the same path as "VWMA Line". Upper 110, basis 100 and lower 90 give 100, 100,
  // 110, 105, 100, 95, 90.
  values = {bits(basis), bits(basis), bits(upper), bits(midpoint(upper, basis)), bits(basis),
            bits(midpoint(lower, basis)), bits(lower)};
  const int direction = vwt.trendDirection();
  return direction == 1 ? 1 : direction == -1 ? 2 : 0;
}

bool VolumeWeightedTrendIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                PlotHistory&, RowValues& out) {
  // The candle must be taken before `rowOfNewest` runs, or the row would show the state left by
  // the previous call.
  calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  RowBits values;
  const std::uint32_t row = rowOfNewest(values);
  out.setBits(row, values);
  return true;
}

// As `calculateRow` on every candle, in runs of one trend written at once.
bool VolumeWeightedTrendIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RowRuns<kRowPlots> runs(rows);
  RowBits values;
  // Index 0 is the newest candle, so counting down feeds the calculator from the oldest on. The
  // index is signed: an empty feed starts at -1 and skips the loop.
  for (auto index = static_cast<std::int64_t>(feed.length()) - 1; index >= 0; --index) {
    calculator_->add(FeedIndexInput{feed, index, true});
    const std::uint32_t row = rowOfNewest(values);
    runs.add(row, values);
  }
  runs.flush();
  return true;
}

PlotList VolumeWeightedTrendIndicator::rowPlots(std::uint32_t row) const {
  // Undoes the mapping in `rowOfNewest`: row numbers are unsigned, so direction -1 travels as 2.
  const int direction = row == 1 ? 1 : row == 2 ? -1 : 0;
  const SharedColor base = baseColorOf(direction);
  PlotList plots;
  plots.reserve(kRowPlots);
  plots.emplace_back(PlotLine("VWMA Glow Outer", std::nullopt, base.withOpacity(0.2), 8.0));
  plots.emplace_back(PlotLine("VWMA Glow Inner", std::nullopt, base.withOpacity(0.5), 4.0));
  plots.emplace_back(PlotLine("Upper Band", std::nullopt, base.withOpacity(0.15), 1.0));
  plots.emplace_back(PlotLine("Upper Mid", std::nullopt, base.withOpacity(0.05), 1.0));
  PlotLine line("VWMA Line", std::nullopt, base, 2.0);
  if (direction == 1) line.data = VolumeWeightedTrendSignal::buyTrend;
  if (direction == -1) line.data = VolumeWeightedTrendSignal::sellTrend;
  plots.emplace_back(std::move(line));
  plots.emplace_back(PlotLine("Lower Mid", std::nullopt, base.withOpacity(0.05), 1.0));
  plots.emplace_back(PlotLine("Lower Band", std::nullopt, base.withOpacity(0.15), 1.0));
  return plots;
}

}  // namespace zedevid
