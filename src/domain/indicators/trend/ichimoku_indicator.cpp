/*
 * Computes the three midpoint lines, their average and the close for each candle, and stores them
 * at that candle; the shifts forward and back are left to `getOffsetForCurve`. Live candles go
 * through the rolling calculator. The history pass works out the same lines with its own window
 * extremes, then replays the newest candles into the calculator so that live updates can carry on
 * from there. All candles have the same five plots, so only row 0 is used.
 */
#include "domain/indicators/trend/ichimoku_indicator.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "domain/indicators/rolling/chunked_extreme.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

IchimokuIndicator::IchimokuIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingIchimoku> calculator)
    : IndicatorKind(IndicatorName::ichimoku, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<IchimokuIndicator> IchimokuIndicator::make(std::int64_t id,
                                                           const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::ichimoku);
  return Indicator::create<IchimokuIndicator>(inputs, id, Settings{}, std::make_shared<RollingIchimoku>(9, 26, 52));
}

std::vector<InputIndicator> IchimokuIndicator::defaultInputs() { return default_inputs::ichimoku(); }

const IchimokuIndicator::Bindings& IchimokuIndicator::inputBindings() {
  // Each change rechecks all three periods and writes them back. They must be at least 1, since
  // the history pass converts them to `std::size_t`, where a negative one would become a huge
  // window.
  const After reconfigure = [](IchimokuIndicator& k) {
    Settings& s = k.settings_;
    using setting_checks::atLeast;
    s.conversionPeriod = atLeast(s.conversionPeriod, 1, IndicatorName::ichimoku, "conversionPeriod");
    s.basePeriod = atLeast(s.basePeriod, 1, IndicatorName::ichimoku, "basePeriod");
    s.leadingSpanBPeriod = atLeast(s.leadingSpanBPeriod, 1, IndicatorName::ichimoku, "leadingSpanBPeriod");
    // The order here is base, conversion, span B. All three are plain periods, so a swap would
    // compile unnoticed.
    k.calculator_->reconfigure(IchimokuConfig{s.basePeriod, s.conversionPeriod, s.leadingSpanBPeriod});
  };
  // The cloud's styled fill is cached until a reset.
  const After restyleCloud = [](IchimokuIndicator& k) { k.resetState(); };
  // The line colours and widths need no callback, as `rowPlots` reads them when it builds the
  // plots. The lagging period needs no reconfiguration either: it changes an offset, not a value.
  static const Bindings table{
      bindVisibility(),
      bind("conversionPeriod", &Settings::conversionPeriod, reconfigure),
      bind("basePeriod", &Settings::basePeriod, reconfigure),
      bind("leadingSpanBPeriod", &Settings::leadingSpanBPeriod, reconfigure),
      // A shift of less than one bar back would put the lagging span on or ahead of its candle.
      bind("laggingSpanPeriod", &Settings::laggingSpanPeriod,
           [](IchimokuIndicator& k) {
             k.settings_.laggingSpanPeriod =
                 setting_checks::atLeast(k.settings_.laggingSpanPeriod, 1, IndicatorName::ichimoku, "laggingSpanPeriod");
           }),
      bind("conversionLineColor", &Settings::conversionLineColor),
      bind("baseLineColor", &Settings::baseLineColor),
      bind("laggingSpanColor", &Settings::laggingSpanColor),
      bind("leadingSpanAColor", &Settings::leadingSpanAColor),
      bind("leadingSpanBColor", &Settings::leadingSpanBColor),
      bind("conversionLineStrokeWidth", &Settings::conversionLineStrokeWidth),
      bind("baseLineStrokeWidth", &Settings::baseLineStrokeWidth),
      bind("laggingSpanStrokeWidth", &Settings::laggingSpanStrokeWidth),
      bind("leadingSpanAStrokeWidth", &Settings::leadingSpanAStrokeWidth),
      bind("leadingSpanBStrokeWidth", &Settings::leadingSpanBStrokeWidth),
      bind("cloudFillIsVisible", &Settings::cloudFillIsVisible, restyleCloud),
      bind("cloudFillTopColor", &Settings::cloudFillTopColor, restyleCloud),
      bind("cloudFillBottomColor", &Settings::cloudFillBottomColor, restyleCloud),
  };
  return table;
}

// Each colour here is also the replacement in the table of `migrateInputValue`; change the two
// together.
SharedColor IchimokuIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "conversionLine") return SharedColor(0xFF2962FF);
  if (curveName == "baseLine") return SharedColor(0xFFB71C1C);
  if (curveName == "laggingSpan") return SharedColor(0xFF43A047);
  if (curveName == "leadingSpanA") return SharedColor(0xFFA5D6A7);
  if (curveName == "leadingSpanB") return SharedColor(0xFFEF9A9A);
  return Indicator::getDefaultCurveColor(curveName);
}

// Positive offsets move a curve ahead, negative ones back. A base period of 26 puts both spans 25
// candles ahead, and a lagging period of 26 gives 1 - 26 = -25.
std::int64_t IchimokuIndicator::getOffsetForCurve(std::string_view curveName) const {
  if (curveName == "leadingSpanA" || curveName == "leadingSpanB") return settings_.basePeriod - 1;
  if (curveName == "laggingSpan") return 1 - settings_.laggingSpanPeriod;
  return 0;
}

std::vector<Fill> IchimokuIndicator::fills() const {
  const Settings& s = settings_;
  // The fill is returned even when hidden, with its visibility passed as a flag.
  return {Fill("leadingSpanA", "leadingSpanB", std::nullopt, s.cloudFillTopColor, s.cloudFillBottomColor, false,
               s.cloudFillIsVisible, "Cloud Fill")};
}

void IchimokuIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// The lagging span is the candle's own close, so an override for it is dropped and the others go
// on. The argument is const, hence the copy; erasing a missing key does nothing.
void IchimokuIndicator::overrideValueAt(std::int64_t index, const PlotValueOverrides& values) {
  PlotValueOverrides kept = values;
  kept.erase("laggingSpan");
  Indicator::overrideValueAt(index, kept);
}

// `migrateInputValue` compares against the canonical titles, so a colour saved as
// `conversionColor` must pass through here first to be recognised.
std::string IchimokuIndicator::translateInputTitle(const std::string& title) const {
  static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
      {"conversionColor", "conversionLineColor"},
      {"baseColor", "baseLineColor"},
      {"laggingColor", "laggingSpanColor"},
      {"conversionStrokeWidth", "conversionLineStrokeWidth"},
      {"baseStrokeWidth", "baseLineStrokeWidth"},
      {"laggingStrokeWidth", "laggingSpanStrokeWidth"},
  };
  for (const auto& [stored, canonical] : kTitles) {
    if (title == stored) return std::string(canonical);
  }
  return title;
}

// Replaces a line colour that equals a former default with the current default. A replacement is
// never a former colour of the same title, so a second run changes nothing.
InputValue IchimokuIndicator::migrateInputValue(const std::string& title, const InputValue& value) const {
  static constexpr std::string_view kLineColors[] = {"conversionLineColor", "baseLineColor", "laggingSpanColor",
                                                     "leadingSpanAColor", "leadingSpanBColor"};
  // Cloud colours, widths and periods leave here untouched.
  if (std::find(std::begin(kLineColors), std::end(kLineColors), title) == std::end(kLineColors)) return value;
  std::optional<std::uint32_t> argb;
  if (const auto* c = std::get_if<SharedColor>(&value)) argb = c->value;
  // The cast keeps the low 32 bits, so 4280391411 and its signed 32-bit form -14575885 both become
  // 0xFF2196F3.
  if (const auto* i = std::get_if<std::int64_t>(&value)) argb = static_cast<std::uint32_t>(*i);
  if (!argb) return value;
  struct Former {
    std::string_view title;
    std::uint32_t stored;
    std::uint32_t current;
  };
  // The title is part of the key: 0xFF4CAF50 becomes 0xFF43A047 for the lagging span but
  // 0xFFA5D6A7 for span A. The two leading spans each have two former colours.
  static constexpr Former kFormer[] = {
      {"conversionLineColor", 0xFF2196F3, 0xFF2962FF}, {"baseLineColor", 0xFFFF9800, 0xFFB71C1C},
      {"laggingSpanColor", 0xFF4CAF50, 0xFF43A047},    {"leadingSpanAColor", 0xFF4CAF50, 0xFFA5D6A7},
      {"leadingSpanAColor", 0xFF43A047, 0xFFA5D6A7},   {"leadingSpanBColor", 0xFFFF0000, 0xFFEF9A9A},
      {"leadingSpanBColor", 0xFFF44336, 0xFFEF9A9A},
  };
  for (const Former& f : kFormer) {
    if (title == f.title && *argb == f.stored) return SharedColor(f.current);
  }
  // Other colours come back as they were, as a colour.
  return SharedColor(*argb);
}

bool IchimokuIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                     RowValues& out) {
  RollingIchimoku& ichimoku = *calculator_;
  const Candle& c = feed[index];
  // The flag sits between high and low in this input. When it is false the call updates the
  // current candle instead of starting another.
  ichimoku.add(HighLowInput{c.high(), isNewCandle, c.low()});
  const RollingIchimoku::Lines lines = ichimoku.lines();
  // These positions must match the order of plots in `rowPlots`, with the close last as the
  // lagging span.
  out.set(0, {lines.conversion, lines.base, lines.spanA, lines.spanB, c.close()});
  return true;
}

bool IchimokuIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  RollingIchimoku& ichimoku = *calculator_;
  const auto window = [](int period) { return static_cast<std::size_t>(period); };
  // Periods come from the calculator, not the settings, so that both paths use the same windows.
  const std::size_t conversionWindow = window(ichimoku.conversionPeriod());
  const std::size_t baseWindow = window(ichimoku.basePeriod());
  const std::size_t spanBWindow = window(ichimoku.leadingSpanBPeriod());
  using rolling_detail::ChunkedExtreme;
  using rolling_detail::Greater;
  using rolling_detail::Less;
  // Each line needs its own highest high and lowest low, as the window lengths differ. They live
  // outside the block loop because a window may reach back into earlier blocks.
  ChunkedExtreme<Greater> conversionHigh(conversionWindow), baseHigh(baseWindow), spanBHigh(spanBWindow);
  ChunkedExtreme<Less> conversionLow(conversionWindow), baseLow(baseWindow), spanBLow(spanBWindow);

  // A block of candles at a time: its lines, then its rows in one run.
  constexpr std::size_t kBlock = 512;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  std::array<std::array<std::uint64_t, kBlock>, 5> block;
  const std::array<const std::uint64_t*, 5> cells{block[0].data(), block[1].data(), block[2].data(),
                                                  block[3].data(), block[4].data()};
  const std::size_t length = feed.length();
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    for (std::size_t k = 0; k < n; ++k) {
      const Candle& c = candles.next();
      readAheadOf(c);
      const double high = c.high(), low = c.low();
      // Counts candles from the oldest across blocks: `start` 512 with `k` 0 is the 513th.
      const std::size_t seen = start + k + 1;
      // A line once its window is full, as the calculator's midpoints.
      const double conversion = (conversionHigh.push(high) + conversionLow.push(low)) / 2;
      // Every extreme takes every candle, even before its window is full; only the storing below
      // waits. A highest high of 110 and a lowest low of 100 give 105.
      const double base = (baseHigh.push(high) + baseLow.push(low)) / 2;
      const double spanB = (spanBHigh.push(high) + spanBLow.push(low)) / 2;
      const bool hasConversion = seen >= conversionWindow;
      const bool hasBase = seen >= baseWindow;
      block[0][k] = hasConversion ? PlotHistory::bitsOf(conversion) : kAbsent;
      block[1][k] = hasBase ? PlotHistory::bitsOf(base) : kAbsent;
      // Needs both lines, so the longer window decides: with periods 9 and 26 span A starts at the
      // 26th candle. Midpoints 105 and 101 give 103.
      block[2][k] = hasConversion && hasBase ? PlotHistory::bitsOf((conversion + base) / 2) : kAbsent;
      block[3][k] = seen >= spanBWindow ? PlotHistory::bitsOf(spanB) : kAbsent;
      // The close needs no window, so the lagging span has a value from the first candle.
      block[4][k] = PlotHistory::bitsOf(c.close());
    }
    rows.addRun(0, n, cells);
  }
  // The calculator's windows as candle by candle: they hold the newest candles only.
  const std::size_t held = std::min(length, std::max({conversionWindow, baseWindow, spanBWindow}));
  // Index 0 is the newest candle, so starting at `held - 1` covers the last `held` candles, oldest
  // first.
  auto newest = feed.readFromOldest(static_cast<std::int64_t>(held) - 1);
  for (std::size_t k = 0; k < held; ++k) {
    const Candle& c = newest.next();
    // Each replayed candle is flagged as new; otherwise it would overwrite the one before it.
    ichimoku.add(HighLowInput{c.high(), true, c.low()});
  }
  return true;
}

// Ignores the row number, and absent lines still get their plot, so every value keeps its slot.
PlotList IchimokuIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(5);
  plots.emplace_back(
      PlotLine("conversionLine", std::nullopt, d.conversionLineColor, d.conversionLineStrokeWidth));
  plots.emplace_back(PlotLine("baseLine", std::nullopt, d.baseLineColor, d.baseLineStrokeWidth));
  plots.emplace_back(PlotLine("leadingSpanA", std::nullopt, d.leadingSpanAColor, d.leadingSpanAStrokeWidth));
  plots.emplace_back(PlotLine("leadingSpanB", std::nullopt, d.leadingSpanBColor, d.leadingSpanBStrokeWidth));
  plots.emplace_back(PlotLine("laggingSpan", std::nullopt, d.laggingSpanColor, d.laggingSpanStrokeWidth));
  return plots;
}

}  // namespace zedevid
